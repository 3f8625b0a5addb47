// The node that lists the course files of one folder, one course node per
// file sorted by label, then the "New Course ..." placeholder.  In the
// data-warehouse edition every course list is an instructor; the teacher
// edition's root is a course list over the data folder.
#pragma once

#include <string>

#include "nav/LUMNavItem.h"

class LUMTRAKCourse;
class QLXError;

class LUMNavCourseList : public LUMNavItem {
public:
    LUMNavCourseList(LUMNavTreeView* pTreeView, LUMNavItem* pParent, const TCHAR* pPath);
    ~LUMNavCourseList() override;

    unsigned ItemCount() override;
    const TCHAR* Label() override;
    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    void InitFields() override;
    bool IsCourseList() override;
    bool NewAllowed() override;
    void ItemNew() override;
    LUMNavPtr NavPtr() override;

    // A new course: after the courses, before the placeholder.
    void Add(LUMNavCourse* pCourse);
    // "Unable to find child item: %d" outside the children.
    LUMNavCourse* Child(int i);
    int UnselectedCourseCount();
    // Every course's file moves into the list's folder (after the folder moved).
    void CoursePathsUpdate();
    QLXString Path() const { return tPath; }
    // Points the list at another folder; InitFields lists it.
    void PathSet(const TCHAR* pPath) { tPath = pPath != nullptr ? pPath : TEXT(""); }
    // "p==NULL" without a parent, "pLUMNavYear==NULL" when it is no year.
    LUMNavYear* Year();
    LUMNavCourseNew* Placeholder() const noexcept { return pCourseNew; }

    // The gate of the move from a list level to a course: no notifier, no
    // course, or the notifier grants "Wait for HotSync ...".
    static bool SelectChangingGate(QLXDlgTreeViewItem* pNewItem);
    // Every course node below pTop whose file was found damaged this session
    // (LUMNavCourseKnownDamaged) leaves its list; the open course stays.
    static void DropDamaged(LUMNavItem* pTop);

protected:
    // Removes the children and the placeholder (retired).
    void PruneList();

    LUMNavCourseNew* pCourseNew = nullptr;
    QLXString tPath;
};

class LUMNavCourseNew : public LUMNavItem {
public:
    LUMNavCourseNew(LUMNavTreeView* pTreeView, LUMNavCourseList* pCourseList);

    const TCHAR* Label() override;
    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;
    // "pLUMNavCourseList==NULL" without one.
    LUMNavCourseList* CourseList() const;

private:
    LUMNavCourseList* pLUMNavCourseList;
};

// A course file's header as a course list shows it: read under read-only
// access, or " FILE IN USE!!! " and the file name while another user holds it.
// The caller owns the course.  A header that cannot be read throws.
LUMTRAKCourse* LUMNavCourseHeaderRead(const TCHAR* pPath);
// A course file that cannot be read (its header, or the rest when the course
// opens): the user is told once per file and session, in a box the main
// window owns, with the technical text after; the error is logged and ended.
// The lists leave the file out from then on, until it changes on disk.
// hOwner: the window the box stays in front of instead (a dialog of the
// program that found the damage, such as the find window).
void LUMNavCourseDamaged(const TCHAR* pPath, QLXError* pError, HWND hOwner = nullptr) noexcept;
// The file was found damaged this session and has not changed since.
bool LUMNavCourseKnownDamaged(const TCHAR* pPath) noexcept;
// The course label: name, ", " and section when there is one, " - ", id.
std::wstring LUMNavCourseLabel(const LUMTRAKCourse& rCourse);
