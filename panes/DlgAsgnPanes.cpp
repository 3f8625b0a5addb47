/*
 * Implements the edit and new panes for assignment categories and headings, and the grade pane
 * shared by headings and items. An edit pane copies the element's data into its own buffers on
 * entry and writes them back on leaving, pushing an undo record first if something changed. A new
 * pane gathers a description and hands it over as a record through AddRecord(). The grade pane
 * lists active students by their index in the course, leaves the storing of grades to the list,
 * and fits its columns through a message posted to itself. Enable() drives both directions in each
 * of them and throws when an edit or grade pane is given no matching node or element.
 */
#include "panes/DlgAsgnPanes.h"

#include <type_traits>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "lists/AssessLists.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPaneUnbind.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "undo/LUMUndoAssess.h"
#include "undo/LUMUndoEdit.h"

namespace {

// Holds what differs between the category and heading edit panes, so one template can serve both.
// pLocation and pMissing go into the thrown error, pRequired is shown for an empty description,
// and eType is what Invalid() compares the node against.
struct AsgnLevelTexts {
    const TCHAR* pTip;
    const TCHAR* pMissing;
    const TCHAR* pRequired;
    const TCHAR* pTab;
    const TCHAR* pLocation;
    SelectionType eType;
};

// Any Node other than LUMNavAsgnCategory gets the heading texts, so a further level would need its
// own branch here. The sets are static, so the returned reference stays valid.
template <class Node>
const AsgnLevelTexts& AsgnLevelOf()
{
    static const AsgnLevelTexts kCategory = {
        TEXT("Assignment Category Description"), TEXT("pLUMNavAsgnCategory==NULL"),
        TEXT("Asgn Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
        TEXT("Edit Assignment Category"), TEXT("DlgAsgnCategoryEdit::Enable()"), selLUMNavAsgnCategory};
    static const AsgnLevelTexts kHeading = {
        TEXT("Assignment Heading Description"), TEXT("pLUMNavAsgnHeading==NULL"),
        TEXT("Asgn Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
        TEXT("Edit Assignment Heading"), TEXT("DlgAsgnHeadingEdit::Enable()"), selLUMNavAsgnHeading};
    if constexpr (std::is_same_v<Node, LUMNavAsgnCategory>)
        return kCategory;
    else
        return kHeading;
}

// The grade list of a grade pane: the column fit arrives as a posted
// message, so nothing waiting is dispatched while the pane is enabled.
class AsgnGradeList : public GradeStudentList {
public:
    // Keeps a plain pointer to the pane without owning it; the pane has to outlive the list's
    // window, since Command() calls back into it.
    AsgnGradeList(int iWidth, int iHeight, bool bHeading, DlgAsgnGradePane* pOwner)
        : GradeStudentList(iWidth, iHeight, bHeading), pPane(pOwner)
    {
    }
    // Windows returns the same number for the same string during a session, so registering once
    // and keeping the result in a static is enough.
    static UINT FitMessage()
    {
        static const UINT uMessage = ::RegisterWindowMessage(TEXT("Quillfeather Software LUMTRAK.GradeColumnsFit"));
        return uMessage;
    }
    // Posts instead of calling ColumnsFit(), so the caller finishes first. Without a window there
    // is nothing to post to and the request is dropped.
    void FitPost()
    {
        if (HWND h = LiveHandle())
            ::PostMessage(h, FitMessage(), 0, 0);
    }
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // Registration returns 0 on failure, and 0 is also WM_NULL; the first test keeps such a
        // message from being taken for a fit request.
        if (uMsg != 0 && uMsg == FitMessage()) {
            pPane->ColumnsFit();
            return 0;
        }
        return GradeStudentList::Command(hWnd, uMsg, wParam, lParam);
    }

private:
    DlgAsgnGradePane* pPane;
};

} // namespace

// Stretches a list down to 6 pixels above the bottom of the pane's tab control, keeping its top
// left corner. Call it after the tab control has its new size. It does no more than the width step
// when either window does not exist yet.
void DlgAsgnListFill(DlgPane* pPane, QLXDlgListView* pList)
{
    if (pPane == nullptr || pList == nullptr)
        return;
    // The width is settled first, because the rectangle read below supplies the width passed to
    // SetWindowPos.
    pPane->WindowPosResize(pList, true);
    HWND hList = pList->LiveHandle();
    HWND hTab = pPane->TabControl() != nullptr ? pPane->TabControl()->LiveHandle() : nullptr;
    if (hList == nullptr || hTab == nullptr)
        return;
    RECT rList{}, rTab{};
    ::GetWindowRect(hList, &rList);
    ::GetWindowRect(hTab, &rTab);
    // Both rectangles arrive in screen coordinates and are mapped to the list's parent so that
    // they can be compared; the 2 treats each RECT as two points.
    HWND hParent = ::GetParent(hList);
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rList), 2);
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rTab), 2);
    // With the tab's bottom at 500 and the list's top at 120, the height is 500 - 6 - 120 = 374. A
    // result of zero or less leaves the list's height alone.
    const int iHeight = rTab.bottom - 6 - rList.top;
    if (iHeight > 0)
        ::SetWindowPos(hList, nullptr, 0, 0, rList.right - rList.left, iHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- category and heading Edit panes

template <class Node>
DlgAsgnLevelEdit<Node>::DlgAsgnLevelEdit(DlgPaneMain pMain, const TCHAR* pClassName) : DlgPaneFrame(pMain, pClassName)
{
}

template <class Node>
std::vector<TabControlItem::Spec> DlgAsgnLevelEdit<Node>::Tabs() const
{
    return {{AsgnLevelOf<Node>().pTab, pmDefault, true}};
}

template <class Node>
void DlgAsgnLevelEdit<Node>::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                                  int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int R = DlgDescriptionRows(iRows);
    pDescription = Row(iRow, iColumn, R, TEXT("Description: "),
                       new QLXDlgStringDO(tDescription, 2049, iFieldChars, R, AsgnLevelOf<Node>().pTip));
}

template <class Node>
void DlgAsgnLevelEdit<Node>::InitFieldsAfterShow()
{
    DlgPaneFrame::InitFieldsAfterShow();
    if (pDescription != nullptr)
        pDescription->DisplayOnlySet(true);
}

// Entry loads the node's element into sData and the text buffer; leaving takes the reverse path,
// from the controls to the buffer, to sData, to the element. The node and element are checked in
// both directions, and the errors are thrown as pointers, so a handler has to catch them as such.
template <class Node>
void DlgAsgnLevelEdit<Node>::Enable(bool bEnable, LUMNavPtr p)
{
    const AsgnLevelTexts& r = AsgnLevelOf<Node>();
    Node* pShown = p;
    if (pShown == nullptr)
        throw new QLXFatalError(r.pLocation, r.pMissing);
    LUMTRAKAsgnElem* pAsgn = pShown->AsgnElem();
    if (pAsgn == nullptr)
        throw new QLXFatalError(r.pLocation, TEXT("pAsgn==NULL"));
    if (bEnable) {
        sData = pAsgn->d;
        DlgTextIn(tDescription, sData.tDescription);
        pNode = pShown;
        // Keep() is reached only when Show() returns, so if Show() throws, the guard is destroyed
        // without having been told to keep the binding.
        DlgPaneUnbind<Node> hold(pNode, bLoaded);
        Show(p);
        hold.Keep();
        return;
    }
    // No Keep() follows on leaving, so the guard ends the binding on the early return as well as
    // on the normal one.
    DlgPaneUnbind<Node> unbind(pNode, bLoaded);
    // If the pane was not loaded, or holds another node, its buffers do not belong to this
    // element, so it is hidden without writing anything back.
    if (!bLoaded || pNode != pShown) {
        Hide();
        pShown->ItemUpdate();
        return;
    }
    // FieldsStore() has to come before the copy into sData, or the comparison below would miss the
    // latest typing.
    FieldsStore();
    DlgTextOut(sData.tDescription, tDescription);
    if (Changed(sData, pAsgn->d)) {
        // The record keeps the values before the edit.
        UndoSink()->UndoPush(new LUMUndoEdit(pShown));
        // The flag is set on sData, since the assignment below overwrites the element's whole
        // record. An unchanged record keeps the flag value it was loaded with.
        sData.bIsModified = 1;
    }
    pAsgn->d = sData;
    pShown->ItemUpdate();
    Hide();
}

// Compares the texts over their full size, so characters after the terminator count too.
// bIsModified is left out, so the flag alone does not make a record differ.
template <class Node>
bool DlgAsgnLevelEdit<Node>::Changed(const LUMTRAKAsgnElem::Data& a, const LUMTRAKAsgnElem::Data& b) noexcept
{
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    return !same(a.tDescription, b.tDescription) || a.bIsCategory != b.bIsCategory || a.bSummarize != b.bSummarize ||
           !same(a.tSummarizeTitle, b.tSummarizeTitle) || a.bManual != b.bManual;
}

// Reports an empty description only when the node is of this pane's level and the pane is loaded,
// so it can be asked about other nodes without complaint. True means an error was shown.
template <class Node>
bool DlgAsgnLevelEdit<Node>::Invalid(LUMNavItem* pItem)
{
    if (pItem == nullptr || pItem->SelectionType() != AsgnLevelOf<Node>().eType || !bLoaded || tDescription[0] != 0)
        return false;
    Error(TEXT("%s"), AsgnLevelOf<Node>().pRequired);
    return true;
}

// The template's members are defined in this file, so other files can link only to the versions
// instantiated here; another Node type needs its own line.
template class DlgAsgnLevelEdit<LUMNavAsgnCategory>;
template class DlgAsgnLevelEdit<LUMNavAsgnHeading>;

DlgAsgnCategoryEdit::DlgAsgnCategoryEdit(DlgPaneMain pMain) : DlgAsgnLevelEdit(pMain, TEXT("DlgAsgnCategoryEdit")) {}

DlgAsgnHeadingEdit::DlgAsgnHeadingEdit(DlgPaneMain pMain) : DlgAsgnLevelEdit(pMain, TEXT("DlgAsgnHeadingEdit")) {}

// ---- category and heading New panes

DlgAsgnLevelNew::DlgAsgnLevelNew(DlgPaneMain pMain, bool bCategory)
    : DlgPaneFrame(pMain, bCategory ? TEXT("DlgAsgnCategoryNew") : TEXT("DlgAsgnHeadingNew")), bForCategory(bCategory)
{
}

std::vector<TabControlItem::Spec> DlgAsgnLevelNew::Tabs() const
{
    return {{bForCategory ? TEXT("New Assignment Category") : TEXT("New Assignment Heading"), pmDefault, true}};
}

void DlgAsgnLevelNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int R = DlgDescriptionRows(iRows);
    const TCHAR* pTip = bForCategory ? TEXT("Assignment Category Description") : TEXT("Assignment Heading Description");
    pDescription = FocusItemSet(
        Row(iRow, iColumn, R, TEXT("Description: "), new QLXDlgString(tDescription, 2049, iFieldChars, R, pTip)));
    // The two button classes are cast to their common base because the conditional operator needs
    // one type for both branches.
    QLXDlgItem* pButton = bForCategory ? static_cast<QLXDlgItem*>(new AsgnCategoryNewAdd(this))
                                       : static_cast<QLXDlgItem*>(new AsgnHeadingNewAdd(this));
    pAdd = Row(iRow, iColumn, 1, nullptr, pButton);
}

// The placeholder is taken on leaving as well as on entry, while the add button is brought up to
// date on entry only.
void DlgAsgnLevelNew::Enable(bool bEnable, LUMNavPtr p)
{
    // The placeholders convert to no node class of their own.
    pPlaceholder = p.Item();
    ShowPlaceholder(bEnable, p);
    if (bEnable)
        DlgAddButtonEnable(pAdd);
}

// Returns true when the description is empty. Only the first character of the buffer is looked at,
// so a single space already counts as text.
bool DlgAsgnLevelNew::Validate()
{
    return tDescription[0] == 0;
}

void DlgAsgnLevelNew::Clear()
{
    std::memset(tDescription, 0, sizeof(tDescription));
}

// Writes only the description; the other fields of sData stay as they were. The result refers to
// the pane's own member, so it lasts no longer than the pane and changes with the next call.
LUMTRAKAsgnElem::Data& DlgAsgnLevelNew::AddRecord()
{
    DlgTextOut(sData.tDescription, tDescription);
    return sData;
}

// ---- grade panes

DlgAsgnGradePane::DlgAsgnGradePane(DlgPaneMain pMain, bool bForHeading)
    : DlgPaneFrame(pMain, bForHeading ? TEXT("DlgAsgnHeadingAssessGrade") : TEXT("DlgAsgnItemAssessGrade")),
      bHeading(bForHeading)
{
}

std::vector<TabControlItem::Spec> DlgAsgnGradePane::Tabs() const
{
    // A heading has no cross-walk tab, so its grade pane is the default mode, while for an item it
    // is the pmGrade one.
    if (bHeading)
        return {{TEXT("Grade Students"), pmDefault, true}, {TEXT("Edit Assignment Heading"), pmEdit, false}};
    return {{TEXT("Cross-Walk Assignment"), pmDefault, false},
            {TEXT("Edit Assignment Element"), pmEdit, false},
            {TEXT("Grade Students"), pmGrade, true}};
}

GradeStudentList* DlgAsgnGradePane::List() const noexcept
{
    return pList;
}

void DlgAsgnGradePane::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int xLeft = CharsToDU(iTreeWidth) + iGapX + 4;
    pLabelField = new QLXDlgStringDO(tLabel, 2064, iFieldChars + 13, 1,
                                     bHeading ? TEXT("Assignment Heading Description")
                                              : TEXT("Assignment Item Description"));
    AddBordered(xLeft, iRow, pLabelField);
    iRow += RowsToDU(1) + iGap;
    // The list is always made as an AsgnGradeList, which is what makes the static_casts to that
    // class elsewhere in this pane valid.
    pList = new AsgnGradeList(iFieldChars + 13, iRows - 3, bHeading, this);
    AddBordered(xLeft, iRow, pList);
    iRow += RowsToDU(iRows - 3) + iGap;
}

// Gives the spare width to column 1, the student, and right-justifies column 2, the assessment.
// Being reached from both Resize() and a posted message, it may run before the columns exist,
// hence the test for three of them.
void DlgAsgnGradePane::ColumnsFit()
{
    if (pList == nullptr || pList->LiveHandle() == nullptr || pList->Columns() < 3)
        return;
    LUMColumnGuardOff tOff;
    QLXRunLogged(TEXT("DlgAsgnGradePane::ColumnsFit()"), [&] {
        pList->ColWidthSetMax(1);
        pList->ColJustifyRight(2);
    });
}

void DlgAsgnGradePane::InitFieldsAfterShow()
{
    if (pList != nullptr && pList->LiveHandle() != nullptr) {
        QLXString tId = TEXT("Id");
        // Padding sets the headings' proportions: Id is filled out to 16 characters and Student to
        // 59.
        tId.resize(16, TEXT(' '));
        QLXString tStudent = TEXT("Student");
        tStudent.resize(59, TEXT(' '));
        pList->ColAppend(tId.c_str());
        pList->ColAppend(tStudent.c_str());
        pList->ColAppend(TEXT("Assessment"), true);
        static_cast<AsgnGradeList*>(pList)->FitPost();
    }
    if (pLabelField != nullptr)
        pLabelField->DisplayOnlySet(true);
    DlgPaneFrame::InitFieldsAfterShow();
    // Above the tab control, which covers the whole pane.
    if (pList != nullptr && pList->LiveHandle() != nullptr)
        ::SetWindowPos(pList->LiveHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void DlgAsgnGradePane::Resize()
{
    WindowPosResize(pLabelField, true);
    WindowPosResizeTab(pTabControl);
    DlgAsgnListFill(this, pList);
    ColumnsFit();
}

// Converts the node to the class this kind of pane expects and returns its element. It throws
// instead of returning null, so Enable() uses the result unchecked. rNode is set before the
// element is tested.
LUMTRAKAsgnElem* DlgAsgnGradePane::ElemOf(LUMNavPtr p, LUMNavItem*& rNode) const
{
    const TCHAR* pLocation =
        bHeading ? TEXT("DlgAsgnHeadingAssessGrade::Enable()") : TEXT("DlgAsgnItemAssessGrade::Enable()");
    LUMTRAKAsgnElem* pElem = nullptr;
    if (bHeading) {
        LUMNavAsgnHeading* pHeadingNode = p;
        if (pHeadingNode == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pLUMNavAsgnHeading==NULL"));
        rNode = pHeadingNode;
        pElem = pHeadingNode->AsgnElem();
    } else {
        LUMNavAsgnItem* pItemNode = p;
        if (pItemNode == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pLUMNavAsgnItem==NULL"));
        rNode = pItemNode;
        pElem = pItemNode->AsgnElem();
    }
    if (pElem == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pAsgnElem==NULL"));
    return pElem;
}

void DlgAsgnGradePane::Enable(bool bEnable, LUMNavPtr p)
{
    LUMNavItem* pShown = nullptr;
    LUMTRAKAsgnElem* pElem = ElemOf(p, pShown);
    if (!bEnable) {
        // Grades are committed by the list itself; storing the fields ends
        // an open cell edit.
        FieldsStore();
        Hide();
        MainFrame()->StatusTextSet(TEXT(""));
        return;
    }
    pNode = pShown;
    QLXStrCopy(tLabel, QLXCount(tLabel), pShown->Label());
    sData = pElem->d;
    // The list is given its element before the rows are added, so no row of the new item is drawn
    // against the previous one.
    pList->AsgnSet(pElem);
    Show(p);
    DlgAsgnListFill(this, pList);
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    {
        QLXRedrawHold tRedraw(pList->LiveHandle());
        pList->ItemClear(true);
        // Inactive students are skipped but keep their index: with student 2 of 0 to 3 inactive,
        // rows 0, 1 and 2 carry 0, 1 and 3.
        for (size_t i = 0; i < pCourse->vStudents.size(); ++i)
            if (pCourse->vStudents[i]->d.bInactive == 0)
                pList->ItemAppend(static_cast<LPARAM>(i));
    }
    // The fit waits its turn in the queue: a click queued before it reaches
    // a pane that is already whole.
    if (!bHeading)
        static_cast<AsgnGradeList*>(pList)->FitPost();
    // The undo record is prepared on entry, before a grade can be edited here, and is passed to
    // the undo stack without the pane keeping a pointer.
    UndoSink()->UndoStack().UndoPendingSet(new LUMUndoAssess(p));
    // The shortcut hint appears only for items whose grades can be edited; leaving the pane clears
    // the status text.
    if (!bHeading && AssessGradesEditable(pCourse))
        MainFrame()->StatusTextSet(TEXT("ALT-0, ALT-1, ALT-2, ALT-3, ALT-4, ALT-5, ALT-6, ALT-7, ALT-8, ALT-9 to Set All ")
                                   TEXT("Grades for Assignment"));
}

// Called around an undo: the call before closes an open cell editor, so it does not stay open over
// a grade that is about to change, and the call after repaints. The rows themselves are not
// rebuilt.
void DlgAsgnGradePane::UndoRefresh(bool bBefore)
{
    if (pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    if (bBefore)
        pList->EditClose();
    else
        ::InvalidateRect(pList->LiveHandle(), nullptr, TRUE);
}

// Does both halves of UndoRefresh() in one call, closing the editor before the repaint.
void DlgAsgnGradePane::Refresh()
{
    if (pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    pList->EditClose();
    ::InvalidateRect(pList->LiveHandle(), nullptr, TRUE);
}
