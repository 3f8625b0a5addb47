// The cross-instructor find window ("LUMTRAK Find"): the students of every
// course of the selected year (or of the selected instructor) whose names
// begin with the text typed, listed with instructor and course; choosing a
// match selects its instructor, course and student in the navigation tree.
//
// The search never touches the course open in the main window: the open
// pane is committed and that course is searched in its records in memory;
// every other course's header and students are read from its file into a
// course object of its own.  The search builds and deletes no course nodes:
// an instructor whose nodes the tree holds is searched course node by
// course node, any other through the course files of its folder.
#pragma once

#include <vector>

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgListView.h"
#include "model/LUMTRAKStudent.h"

class DlgFind;
class LUMNavCourse;
class LUMNavInstructor;

// The result list: one row per match, "Instructor", "Student", "Course".
class DlgFindList : public QLXDlgListView {
public:
    explicit DlgFindList(DlgFind* pOwner);
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    // The list reports its selected row each time it draws it: the first
    // report of a row selects its match in the tree (after the drawing).
    void Selected(LPARAM iData, int iRow) override;

private:
    DlgFind* pFind;
};

// "Find": runs the search.
class DlgFindSearch : public QLXDlgButton {
public:
    explicit DlgFindSearch(DlgFind* pOwner);
    void Click() override;

private:
    DlgFind* pFind;
};

// The name typed to find; every change of its text is the dialog's.
class DlgFindName : public QLXDlgString {
public:
    DlgFindName(DlgFind* pOwner, TCHAR* pBuffer, int iLength, int iWidth);
    LRESULT EditChange() override;

private:
    DlgFind* pFind;
};

class DlgFind : public QLXDlg {
public:
    // The longest name typed.
    static constexpr int NameChars = 16;

    DlgFind();
    ~DlgFind() override;

    void Init() override;
    // The columns, the saved place, "Find" enabled.
    void InitFields() override;
    void InitAfterShow();
    // Keeps the place in the settings and writes them, then ends the controls.
    void Term() override;
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Enables or disables "Find" (the main window disables it whenever a
    // course is selected).
    void FindEnable(bool bEnable);
    // Shows the search fields again.
    void Refresh();

    // The matches: each student found, with the instructor it was found under.
    void AddInstructor(LUMNavInstructor* pInstructor);
    LUMNavInstructor* Instructor(size_t iIndex) const;
    const LUMTRAKStudentRef& StudentRef(size_t iIndex) const;
    size_t Matches() const noexcept { return vStudentRef.size(); }
    void ResultsClear();
    void ResultsShow();

    // The search over the year or the selected instructor (DlgFindSearch).
    void Search();
    // Selects the match of the row in the navigation tree (DlgFindList).
    void Choose(int iRow);
    // The name was changed: no results, the year selected, "Find" enabled.
    void NameChanged();
    // The texts of a result row.
    void RowText(int iRow, TCHAR** ppText) const;

    const LUMTRAKStudent::Data& SearchRecord() const noexcept { return tSearch; }
    const TCHAR* Name() const noexcept { return tName; }
    DlgFindList* List() const noexcept { return pList; }
    DlgFindSearch* SearchButton() const noexcept { return pSearch; }
    DlgFindName* NameField() const noexcept { return pName; }
    // The row whose match was chosen last (-1: none since the last results).
    int ChosenRow() const noexcept { return iChosen; }

private:
    friend class DlgFindList;
    void SearchInstructor(LUMNavInstructor* pInstructor, const wchar_t* pText);

    // The search record: the name typed, as a student's fixed data.
    LUMTRAKStudent::Data tSearch{};
    std::vector<LUMTRAKStudentRef> vStudentRef;
    std::vector<LUMNavInstructor*> vInstructors;
    TCHAR tName[NameChars + 1] = {};
    int iChosen = -1;
    DlgFindName* pName = nullptr;
    DlgFindList* pList = nullptr;
    DlgFindSearch* pSearch = nullptr;
    QLXDlgButton* pClose = nullptr;
};

// The students of a course whose names begin with pText (any letter case),
// appended to rFound; each true when any was.  DlgFindCourse: the course
// open in the main window is searched in memory, any other course node's
// file read as DlgFindCourseFile reads one (its header and students only,
// no lock, no progress of its own).  DlgFindFolder: every course file of an
// instructor's folder, in the order the tree gives their nodes.
bool DlgFindCourse(LUMNavCourse& rNode, const wchar_t* pText, std::vector<LUMTRAKStudentRef>& rFound);
bool DlgFindCourseFile(const TCHAR* pPath, const wchar_t* pText, std::vector<LUMTRAKStudentRef>& rFound);
bool DlgFindFolder(const TCHAR* pFolder, const wchar_t* pText, std::vector<LUMTRAKStudentRef>& rFound);
