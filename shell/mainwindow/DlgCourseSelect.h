// Choosing another course of the installation: the course choosers (combo
// boxes over a course list), the instructor chooser placed above a course
// chooser, and the three course-selection dialogs of the import and move
// commands.  None of them loads or locks a course: the command does.
//
// A course list without another course than the open one offers one empty
// entry; the dialogs refuse to end with it chosen.
#pragma once

#include <vector>

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgComboBox.h"

class LUMNavCourse;
class LUMNavCourseList;
class LUMNavInstructor;
class LUMTRAKCourse;

// The course list the shell's choosers start from: the one holding the open
// course, else the selected instructor's; null when there is none.
LUMNavCourseList* DlgCourseSelectCurrentList();

class DlgCourseSelectList : public QLXDlgComboBox {
public:
    // The bound values of the owner: set from the chosen entry by ValueGet.
    DlgCourseSelectList(LUMNavCourse** ppCourse, QLXString* pPath, QLXString* pName);

    // Optionally empties the box; then every course of the list but the open
    // one, or one empty entry when there is none.  With bKeepNodes false
    // the entries keep no node (the list's nodes are about to go).
    void Fill(LUMNavCourseList* pList, bool bClear, bool bKeepNodes = true);
    void SelectionSet(LUMNavCourseList* pList) noexcept { pCourseList = pList; }
    void SelectionReset();
    void ValueGet() override;

    LUMNavCourseList* CourseList() const noexcept { return pCourseList; }
    size_t Count() const noexcept { return vPaths.size(); }
    LUMNavCourse* Node(size_t i) const { return vCourses.at(i); }
    const QLXString& Path(size_t i) const { return vPaths.at(i); }
    const QLXString& Name(size_t i) const { return vNames.at(i); }

private:
    int iIndex = 0;
    LUMNavCourse** ppCourse;
    QLXString* pPath;
    QLXString* pName;
    std::vector<LUMNavCourse*> vCourses;
    std::vector<QLXString> vPaths;
    std::vector<QLXString> vNames;
    LUMNavCourseList* pCourseList = nullptr;
};

class DlgCourseSelectList2 : public QLXDlgComboBox {
public:
    explicit DlgCourseSelectList2(LUMNavCourse** ppCourse);

    // The empty entry, then every course of the current course list (the
    // open one only with bIncludeOpen); the bound course is chosen.
    void Fill(bool bIncludeOpen);
    void ValueGet() override;
    size_t Count() const noexcept { return vCourses.size(); }
    int Index() const noexcept { return iIndex; }
    void IndexSet(int i) noexcept { iIndex = i; }

private:
    int iIndex = 0;
    LUMNavCourse** ppCourse;
    std::vector<LUMNavCourse*> vCourses;
};

// The instructors of the selected year; choosing one shows that
// instructor's courses in the dialog's course chooser.
class DlgCourseSelectUser : public QLXDlgComboBox {
public:
    explicit DlgCourseSelectUser(DlgCourseSelectList* pCourses);

    void Init();
    void ChangeSelection() override;
    LUMNavInstructor* Instructor() const noexcept { return pInstructor; }
    const TCHAR* Text() const noexcept { return aText; }
    void TextSet(const TCHAR* pText);
    const std::vector<LUMNavInstructor*>& Instructors() const noexcept { return vInstructors; }

private:
    std::vector<LUMNavInstructor*> vInstructors;
    TCHAR aText[257] = {};
    LUMNavInstructor* pInstructor = nullptr;
    DlgCourseSelectList* pCourses;
};

// "Select an Existing Course": an instructor chooser (data-warehouse
// edition), a course chooser and the command button.
class DlgCourseSelectBase : public QLXDlg {
public:
    ~DlgCourseSelectBase() override;

    void Init() override;
    void InitFields() override;
    // The course chosen: the tree node's own course object for a course of
    // the selected instructor, else a course object of its file (not
    // loaded) that the dialog deletes; null for the empty entry.
    LUMTRAKCourse* Course();
    const TCHAR* CourseName() const noexcept { return tName.c_str(); }
    const QLXString& CoursePath() const noexcept { return tPath; }
    LUMNavCourse* CourseNode() const noexcept { return pCourseNode; }
    DlgCourseSelectUser* UserChooser() const noexcept { return pUser; }
    DlgCourseSelectList* CourseChooser() const noexcept { return pList; }
    const TCHAR* Refusal() const noexcept { return pRefusal; }

protected:
    DlgCourseSelectBase(const TCHAR* pCaption, const TCHAR* pCommand, const TCHAR* pLocation, const TCHAR* pRefusal,
                        int iCancelColumn);

    QLXString tCommand;
    DlgCourseSelectUser* pUser = nullptr;
    DlgCourseSelectList* pList = nullptr;
    LUMNavCourse* pCourseNode = nullptr;
    QLXString tPath;
    QLXString tName;
    LUMTRAKCourse* pCourse = nullptr;
    unsigned char bOwned = 0;

private:
    const TCHAR* pLocation;
    const TCHAR* pRefusal;
    int iCancelColumn;
};

class DlgCourseSelectImport : public DlgCourseSelectBase {
public:
    explicit DlgCourseSelectImport(const TCHAR* pCommand);
};

class DlgCourseSelectImportCrossWalk : public DlgCourseSelectBase {
public:
    DlgCourseSelectImportCrossWalk(const TCHAR* pCaption, const TCHAR* pCommand);
};

class DlgCourseSelectMoveStudent : public DlgCourseSelectBase {
public:
    DlgCourseSelectMoveStudent();
};

// Centres the dialog over the main window (nothing without one).
void DlgCenterOverMain(QLXDlg* pDialog);
