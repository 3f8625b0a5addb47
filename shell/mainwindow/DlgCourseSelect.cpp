/*
 * Lets the user pick another course and hands the choice back through pointers bound to the owning
 * dialog. Choosing an instructor refills the course chooser, whose ValueGet copies the entry's
 * node, path and name into the dialog. The command button reads the values first and ends the
 * dialog only when the path is not empty. Course() then turns the choice into a course object,
 * either the tree node's own or a new one made from the path. The choosers keep their vectors
 * parallel to the combo box strings, so a box index is also a vector index.
 */
#include "shell/mainwindow/DlgCourseSelect.h"

#include <cwchar>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlgButton.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavTreeView.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

namespace {

// Ends the dialog with the command's result, unless the empty entry is
// chosen: then the user is told and the dialog stays.
class DlgCourseSelectCommand : public QLXDlgButtonEnd {
public:
    DlgCourseSelectCommand(DlgCourseSelectBase* pOwner, const TCHAR* pCaption)
        : QLXDlgButtonEnd(pCaption, 1), pDialog(pOwner)
    {
    }
    void Click() override
    {
        pDialog->ValueGet();
        // An empty path marks the placeholder entry that DlgCourseSelectList::Fill adds when it
        // finds no course. The node can't serve as this test, because it is also null for another
        // instructor's real courses.
        if (pDialog->CoursePath().empty()) {
            pQLXApp->Error(TEXT("%s"), pDialog->Refusal());
            return;
        }
        QLXDlgButtonEnd::Click();
    }

private:
    DlgCourseSelectBase* pDialog;
};

bool IsOpenCourse(LUMNavCourse* pNode)
{
    return pNode == LUMNavCourse::pLastSelected;
}

} // namespace

// Climbs from the open course to the nearest ancestor that is a course list. Without an open
// course, or without such an ancestor, it falls back to the selected instructor, which is itself a
// course list.
LUMNavCourseList* DlgCourseSelectCurrentList()
{
    if (LUMNavCourse* pOpen = LUMNavCourse::pLastSelected) {
        for (LUMNavItem* p = pOpen->Parent(); p != nullptr; p = p->Parent())
            if (p->IsCourseList())
                return static_cast<LUMNavCourseList*>(p->NavPtr().Item());
    }
    if (LUMNavInstructor* pInstructor = LUMNavInstructor::CurrentInstructor(false))
        return pInstructor;
    return nullptr;
}

void DlgCenterOverMain(QLXDlg* pDialog)
{
    if (pLUMTRAKMainWindow == nullptr || pLUMTRAKMainWindow->Handle() == nullptr || pDialog->Handle() == nullptr)
        return;
    RECT rMain{}, rDialog{};
    ::GetWindowRect(pLUMTRAKMainWindow->Handle(), &rMain);
    ::GetWindowRect(pDialog->Handle(), &rDialog);
    // Half the difference in size is added to the main window's corner. With a main window from
    // 100 to 1100 and a dialog 400 wide, x is 100 + (1000 - 400) / 2 = 400. A dialog wider than
    // the main window gives a negative offset and sticks out equally on both sides.
    const int x = rMain.left + ((rMain.right - rMain.left) - (rDialog.right - rDialog.left)) / 2;
    const int y = rMain.top + ((rMain.bottom - rMain.top) - (rDialog.bottom - rDialog.top)) / 2;
    ::SetWindowPos(pDialog->Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- course chooser

DlgCourseSelectList::DlgCourseSelectList(LUMNavCourse** ppCourseOut, QLXString* pPathOut, QLXString* pNameOut)
    : QLXDlgComboBox(2, &iIndex, 50, 5), ppCourse(ppCourseOut), pPath(pPathOut), pName(pNameOut)
{
    Fill(DlgCourseSelectCurrentList(), false);
}

void DlgCourseSelectList::Fill(LUMNavCourseList* pList, bool bClear, bool bKeepNodes)
{
    if (bClear) {
        StringsClear();
        vCourses.clear();
        vPaths.clear();
        vNames.clear();
    }
    if (pList != nullptr) {
        for (LUMNavItem* p : pList->Children()) {
            if (!p->IsCourse())
                continue;
            auto* pCourse = static_cast<LUMNavCourse*>(p->NavPtr());
            if (IsOpenCourse(pCourse))
                continue;
            // A null node is still pushed, so that the three vectors and the box strings stay the
            // same length.
            vCourses.push_back(bKeepNodes ? pCourse : nullptr);
            vPaths.push_back(pCourse->PathName());
            vNames.push_back(pCourse->Label());
            StringAdd(pCourse->Label());
        }
    }
    // Keeps at least one entry in the box, so index 0 is valid for SelectionReset and ValueGet
    // even when the list is null or holds only the open course.
    if (vPaths.empty()) {
        vCourses.push_back(nullptr);
        vPaths.emplace_back();
        vNames.emplace_back();
        StringAdd(TEXT(""));
    }
    iIndex = 0;
}

void DlgCourseSelectList::SelectionReset()
{
    iIndex = 0;
    // Before the window exists only the index is reset; there is no control to update yet.
    if (Handle() != nullptr)
        ValueSet(false);
}

void DlgCourseSelectList::ValueGet()
{
    QLXDlgComboBox::ValueGet();
    // The negative test has to come before the cast, since -1 as size_t would become a huge
    // number. The placeholder entry passes this check and yields a null node and an empty path.
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= vPaths.size())
        throw new QLXFatalError(TEXT("DlgCourseSelectList::ValueGet()"), TEXT("Invalid element selection: %d, %d"),
                                iIndex, static_cast<int>(vPaths.size()));
    const size_t i = static_cast<size_t>(iIndex);
    *ppCourse = vCourses[i];
    *pPath = vPaths[i];
    *pName = vNames[i];
}

// ---- course chooser with an empty first entry

DlgCourseSelectList2::DlgCourseSelectList2(LUMNavCourse** ppCourseOut)
    : QLXDlgComboBox(2, &iIndex, 28, 5), ppCourse(ppCourseOut)
{
    vCourses.push_back(nullptr);
    StringAdd(TEXT(""));
}

void DlgCourseSelectList2::Fill(bool bIncludeOpen)
{
    StringsClear();
    vCourses.assign(1, nullptr);
    StringAdd(TEXT(""));
    iIndex = 0;
    if (LUMNavCourseList* pList = DlgCourseSelectCurrentList()) {
        for (LUMNavItem* p : pList->Children()) {
            if (!p->IsCourse())
                continue;
            auto* pCourse = static_cast<LUMNavCourse*>(p->NavPtr());
            if (!bIncludeOpen && IsOpenCourse(pCourse))
                continue;
            // The size is taken before the push, so it is the index this course is about to get:
            // the first course after the empty entry gets 1. If the bound course is not listed,
            // index 0 stays chosen.
            if (pCourse == *ppCourse)
                iIndex = static_cast<int>(vCourses.size());
            vCourses.push_back(pCourse);
            StringAdd(pCourse->Label());
        }
    }
}

// Index 0, a negative index and one past the end all give null, so this chooser treats a missing
// selection as "no course" instead of throwing.
void DlgCourseSelectList2::ValueGet()
{
    QLXDlgComboBox::ValueGet();
    *ppCourse = iIndex > 0 && static_cast<size_t>(iIndex) < vCourses.size() ? vCourses[static_cast<size_t>(iIndex)]
                                                                           : nullptr;
}

// ---- instructor chooser

DlgCourseSelectUser::DlgCourseSelectUser(DlgCourseSelectList* pCourseChooser)
    : QLXDlgComboBox(2, aText, static_cast<int>(QLXCount(aText)), 30, 5), pCourses(pCourseChooser)
{
}

void DlgCourseSelectUser::TextSet(const TCHAR* pText)
{
    _tcsncpy(aText, pText != nullptr ? pText : TEXT(""), 256);
    // _tcsncpy writes no terminator when the text has 256 characters or more, so the last of the
    // 257 elements is set here.
    aText[256] = 0;
}

void DlgCourseSelectUser::Init()
{
    LUMNavInstructor* pSelected = LUMNavInstructor::CurrentInstructor(false);
    LUMNavItem* pList = pSelected != nullptr ? pSelected->Parent() : nullptr;
    // Also covers a missing instructor, since pList is null then too; pSelected can be used freely
    // below.
    if (pList == nullptr)
        throw new QLXFatalError(TEXT("DlgCourseSelectUser::Init()"), TEXT("pLUMNavInstructorList==NULL"));
    StringsClear();
    vInstructors.clear();
    for (LUMNavItem* p : pList->Children()) {
        if (p->SelectionType() != selLUMNavInstructor)
            continue;
        auto* pInstructorNode = static_cast<LUMNavInstructor*>(p->NavPtr());
        vInstructors.push_back(pInstructorNode);
        StringAdd(pInstructorNode->Name());
    }
    TextSet(pSelected->Name());
    pInstructor = pSelected;
    pCourses->SelectionSet(pSelected);
}

// Finds the instructor by the box text, ignoring case, then refills the course chooser. Where two
// names match, the first one in the list wins.
void DlgCourseSelectUser::ChangeSelection()
{
    const TCHAR* pLocation = TEXT("DlgCourseSelectUser::ChangeSelection()");
    QLXDlgComboBox::ValueGet();
    size_t i = 0;
    while (i < vInstructors.size() && _wcsicmp(vInstructors[i]->Name(), aText) != 0)
        ++i;
    if (i >= vInstructors.size())
        throw new QLXFatalError(pLocation, TEXT("i>=vInstructors.size()"));
    LUMNavInstructor* pChosen = vInstructors[i];
    if (pChosen == LUMNavInstructor::CurrentInstructor(false)) {
        pCourses->Fill(pChosen, true);
    } else {
        // Another instructor's course nodes exist only while they are read
        // (unless its expand button filled them): the chooser keeps their
        // paths and names, not the nodes.
        const bool bFilled = pChosen->ChildCount() != 0;
        auto fPrune = [&] {
            if (bFilled)
                return;
            pChosen->Prune();
            if (pChosen->TreeView() != nullptr)
                pChosen->TreeView()->CollapseEmptied(pChosen);
        };
        if (!bFilled)
            pChosen->InitFields();
        try {
            pCourses->Fill(pChosen, true, false);
        } catch (...) {
            // Removes the temporarily read nodes on failure as well, then passes the exception on.
            fPrune();
            throw;
        }
        fPrune();
    }
    pCourses->SelectionReset();
    pInstructor = pChosen;
    pCourses->SelectionSet(pChosen);
}

// ---- the dialogs

DlgCourseSelectBase::DlgCourseSelectBase(const TCHAR* pCaption, const TCHAR* pCommand, const TCHAR* pWhere,
                                         const TCHAR* pRefusalText, int iCancelAt)
    : QLXDlg(pCaption, pLUMTRAKMainWindow), tCommand(pCommand != nullptr ? pCommand : TEXT("")), pLocation(pWhere),
      pRefusal(pRefusalText), iCancelColumn(iCancelAt)
{
    // A close box and Esc cancel, as the Cancel button does.
    SystemMenu = true;
}

DlgCourseSelectBase::~DlgCourseSelectBase()
{
    if (bOwned)
        delete pCourse;
}

// The course chooser is created first because the instructor chooser keeps a pointer to it. The
// instructor row appears only when an instructor is selected, which DlgCourseSelectUser::Init
// requires; otherwise the course row moves up to row 0.
void DlgCourseSelectBase::Init()
{
    pList = new DlgCourseSelectList(&pCourseNode, &tPath, &tName);
    int iRow = 0;
    if (LUMNavInstructor::CurrentInstructor(false) != nullptr) {
        pUser = new DlgCourseSelectUser(pList);
        AddLabeled(iRow++, 12, TEXT("Instructor: "), pUser);
        pUser->Init();
    }
    AddLabeled(iRow++, 12, TEXT("Course: "), pList);
    Add(iRow, 0, new DlgCourseSelectCommand(this, tCommand.c_str()));
    // A negative column means "four past the caption's length": a caption of 6 characters puts
    // Cancel at column 10.
    const int iCancel = iCancelColumn >= 0 ? iCancelColumn : static_cast<int>(tCommand.size()) + 4;
    Add(iRow, iCancel, new QLXDlgButtonEnd(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

void DlgCourseSelectBase::InitFields()
{
    QLXDlg::InitFields();
    // Runs after the base call because centring needs the dialog's window handle and does nothing
    // without one.
    DlgCenterOverMain(this);
}

// The first successful call fixes the result, and later calls return the same object. The
// destructor therefore has at most one course to delete, and callers must not delete it or use an
// owned one after the dialog is gone.
LUMTRAKCourse* DlgCourseSelectBase::Course()
{
    if (pCourse != nullptr)
        return pCourse;
    if (tPath.empty())
        return nullptr;
    LUMNavInstructor* pChosen = pUser != nullptr ? pUser->Instructor() : nullptr;
    // A null node means that the chooser kept only the path, as it does for another instructor's
    // courses, so the object is built from the path. Without an instructor chooser both sides of
    // the comparison are normally null, and the node decides.
    if (pChosen != LUMNavInstructor::CurrentInstructor(false) || pCourseNode == nullptr) {
        pCourse = new LUMTRAKCourse(tPath.c_str());
        bOwned = 1;
    } else {
        pCourse = pCourseNode->Course();
        // The tree node's course is only borrowed, so the destructor must leave it alone.
        bOwned = 0;
    }
    if (pCourse == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pCourse==NULL"));
    return pCourse;
}

DlgCourseSelectImport::DlgCourseSelectImport(const TCHAR* pCommand)
    : DlgCourseSelectBase(TEXT("Select an Existing Course"), pCommand, TEXT("DlgCourseSelectImport::Course()"),
                          TEXT("No Other Courses to Import From"), -1)
{
}

DlgCourseSelectImportCrossWalk::DlgCourseSelectImportCrossWalk(const TCHAR* pCaption, const TCHAR* pCommand)
    : DlgCourseSelectBase(pCaption, pCommand, TEXT("DlgCourseSelectImportCrossWalk::Course()"),
                          TEXT("No Other Courses to Import From"), -1)
{
}

DlgCourseSelectMoveStudent::DlgCourseSelectMoveStudent()
    : DlgCourseSelectBase(TEXT("Select an Existing Course"), TEXT("Move Student"),
                          TEXT("DlgCourseSelectMoveStudent::Course()"), TEXT("No Other Courses to Move Student To"), 16)
{
}
