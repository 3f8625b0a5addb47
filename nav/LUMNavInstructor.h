// The level between academic years and courses: the instructors named in
// the folder's instruct.ini, each a course list over its own folder, then the
// "New Instructor ..." placeholder.  In the data-warehouse edition every
// instructor list is a year.  At most one instructor is open at a time.
//
// instruct.ini: UTF-16 little endian with a byte-order mark, CR LF lines,
// "[Instructors]" with "Folder%d=%s" lines (numbered from 1), then one
// "[folder]" section per instructor with "Name=%s".
#pragma once

#include "nav/LUMNavCourseList.h"

class LUMNavInstructorList : public LUMNavItem {
public:
    LUMNavInstructorList(LUMNavTreeView* pTreeView, LUMNavItem* pParent, const TCHAR* pPath);
    ~LUMNavInstructorList() override;

    unsigned ItemCount() override;
    const TCHAR* Label() override;
    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    // Reads instruct.ini, creating it from the folders when it is missing.
    void InitFields() override;
    bool NewAllowed() override;
    bool IsInstructorList() override;
    void ItemNew() override;
    LUMNavPtr NavPtr() override;

    // "Unble to find child item: %d" outside the children.
    LUMNavInstructor* Child(int i);
    void Add(LUMNavInstructor* pInstructor);
    void Append(LUMNavInstructor* pInstructor);
    QLXString Path() const { return tPath; }
    void PathSet(const TCHAR* pPath) { tPath = pPath; }
    // The last component is four decimal digits.
    static bool IsYearFolder(const TCHAR* pPath);
    // Writes instruct.ini whole (temporary file, flushed, moved over the old
    // one); a name or folder holding CR or LF refuses before anything is written.
    void Save();
    // A folder value of instruct.ini that is one plain path component.
    static bool IsFolderName(const TCHAR* pFolder);
    LUMNavInstructorNew* Placeholder() const noexcept { return pInstructorNew; }

protected:
    QLXString tPath;
    LUMNavInstructorNew* pInstructorNew = nullptr;
};

class LUMNavInstructor : public LUMNavCourseList {
public:
    LUMNavInstructor(LUMNavTreeView* pTreeView, LUMNavInstructorList* pList, const TCHAR* pPathToFiles,
                     const TCHAR* pName);
    ~LUMNavInstructor() override;

    const TCHAR* Label() override;
    // An open instructor always holds at least its "New Course ..." node, so
    // a closed one shows its expand button too; expanding it fills it.
    unsigned ItemCount() override;
    bool Expanding(bool bExpand) override;
    // Instructors are not deleted from the tree: "true".
    void Delete() override;
    using LUMNavItem::Delete;
    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override;
    LUMNavPtr NavPtr() override;

    // "pLastSelected==NULL" when required and none is open.
    static LUMNavInstructor* CurrentInstructor(bool bRequired);
    // Opens an instructor (null closes it and the course).
    static void Select(LUMNavInstructor* pInstructor);
    QLXString Folder() const { return tFolder; }
    const TCHAR* Name() const noexcept { return tName.c_str(); }
    void NameSet(const TCHAR* pName) { tName = pName; }
    void PathToFilesSet(const TCHAR* pPath);
    QLXString PathToFiles() const { return tPathToFiles; }
    void Prune();
    LUMNavInstructorList* InstructorList() const noexcept { return pInstructorList; }

    static LUMNavInstructor* pLastSelected;

private:
    QLXString tFolder;
    QLXString tName;
    QLXString tPathToFiles;
    LUMNavInstructorList* pInstructorList;
};

class LUMNavInstructorNew : public LUMNavItem {
public:
    LUMNavInstructorNew(LUMNavTreeView* pTreeView, LUMNavInstructorList* pList);
    const TCHAR* Label() override;
    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;
    LUMNavInstructorList* InstructorList() const noexcept { return pInstructorList; }

private:
    LUMNavInstructorList* pInstructorList;
};
