/*
 * Shows six columns per task and keeps one editor that moves between four of them. Three fields
 * carry a move: iColumnToEdit is the column asked for by a click or Tab, iTarget the one Select
 * settles on, and iEditColumn the one whose editor is open, or -1. ClickAt reselects the row
 * directly, while NextField posts a message that Command turns into the same reselection. That
 * runs Select again, which closes an editor standing in the wrong place before the one for iTarget
 * is made.
 */
#include "lists/AssessTaskMasteryList.h"

#include <windowsx.h>

#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgUndoSink.h"

AssessTaskMasteryList::AssessTaskMasteryList(int iWidth, int iHeight)
    : AssessLevelList(iWidth, iHeight, LevelListKind::Task)
{
    pListClass = TEXT("AssessTaskMasteryList");
}

AssessTaskMasteryList::~AssessTaskMasteryList() = default;

UINT AssessTaskMasteryList::MoveMessage()
{
    // Registered once, on the first call. The system answers 0 if the registration fails.
    static const UINT uMessage = ::RegisterWindowMessage(TEXT("Quillfeather Software LUMTRAK.EditorMove"));
    return uMessage;
}

LRESULT AssessTaskMasteryList::Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The test for 0 keeps a failed registration from matching WM_NULL, whose number is also 0.
    if (uMsg == MoveMessage() && uMsg != 0) {
        Reselect();
        return 1;
    }
    return AssessLevelList::Command(hWnd, uMsg, wParam, lParam);
}

TCHAR** AssessTaskMasteryList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    for (int i = 0; i < ColCount; ++i)
        ppText[i][0] = 0;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (iData < 0 || static_cast<size_t>(iData) >= pCourse->vTasks.size())
        return ppText;
    const LUMTRAKTask& t = *pCourse->vTasks[static_cast<size_t>(iData)];
    QLXFormat(ppText[ColNumber], 4096, TEXT("%s"), TaskNumberText(t, pCourse->hdr.Course.eTaskNumbering).c_str());
    QLXFormat(ppText[ColDescription], 4096, TEXT("%s"), t.d.tDescription.Get().c_str());
    QLXFormat(ppText[ColCurrRef], 4096, TEXT("%s"), t.d.wCurrRef.Get().c_str());
    // Tasks that are not assessable keep blank level cells instead of showing 0; their reference
    // is still shown.
    if (t.IsAssessable(*pCourse)) {
        QLXFormat(ppText[ColLevel], 4096, TEXT("%u"), static_cast<unsigned>(t.d.iMasteryLevel));
        QLXFormat(ppText[ColPS], 4096, TEXT("%u"), static_cast<unsigned>(t.d.iMasteryLevelPostSecondary));
        QLXFormat(ppText[ColOther], 4096, TEXT("%u"), static_cast<unsigned>(t.d.iMasteryLevelOther));
    }
    return ppText;
}

bool AssessTaskMasteryList::Editable(int iRow, LPARAM iData)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // A row out of range throws here rather than answering false, and the exception names Select()
    // as its place.
    if (iData < 0 || static_cast<size_t>(iData) >= pCourse->vTasks.size())
        throw new QLXFatalError(TEXT("AssessTaskMasteryList::Select()"), TEXT("pTaskElem==NULL"));
    (void)iRow;
    return pCourse->vTasks[static_cast<size_t>(iData)]->IsAssessable(*pCourse) &&
           !pCourse->IsMasteryTaughtToWriteProtected();
}

QLXDlgListViewField* AssessTaskMasteryList::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    LUMTRAKTask* t = pCourse->vTasks[static_cast<size_t>(iData)];
    QLXDlgListViewField* p = nullptr;
    switch (iTarget) {
    case ColCurrRef:
        p = new AssessTaskMasteryListItemCR(this, rCell, t);
        break;
    case ColPS:
        // The two functions tie the shared level editor to one field of the task. They hold the
        // task's pointer, so the task must outlive the editor. The field takes 16 bits: the cast
        // would drop the upper bits of a value above 65535.
        p = new AssessLevelListItem(
            this, rCell, pCourse, [t] { return static_cast<uint32_t>(t->d.iMasteryLevelPostSecondary); },
            [t](uint32_t u) { t->d.iMasteryLevelPostSecondary = static_cast<uint16_t>(u); }, false);
        break;
    case ColOther:
        p = new AssessLevelListItem(
            this, rCell, pCourse, [t] { return static_cast<uint32_t>(t->d.iMasteryLevelOther); },
            [t](uint32_t u) { t->d.iMasteryLevelOther = static_cast<uint16_t>(u); }, false);
        break;
    // Select keeps iTarget within the four editable columns, so this branch serves ColLevel.
    default:
        p = new AssessLevelListItem(
            this, rCell, pCourse, [t] { return static_cast<uint32_t>(t->d.iMasteryLevel); },
            [t](uint32_t u) { t->d.iMasteryLevel = static_cast<uint16_t>(u); }, false);
        break;
    }
    try {
        p->Create();
    } catch (...) {
        delete p;
        throw;
    }
    return p;
}

void AssessTaskMasteryList::Select(NMLISTVIEW* pNotify, bool bSelected)
{
    if (!bSelected) {
        AssessLevelList::Select(pNotify, false);
        iEditColumn = -1;
        return;
    }
    // Columns 2 to 5 are editable. Anything else, such as the description (1) or no request (-1),
    // opens ColLevel (3).
    iTarget = iColumnToEdit >= ColCurrRef && iColumnToEdit <= ColOther ? iColumnToEdit : ColLevel;
    if (pField != nullptr && (iFieldItem != pNotify->iItem || iEditColumn != iTarget)) {
        // Closed while iEditColumn still names the old column, since ValueColumn goes by it as
        // long as pField is set. Clearing it first would make ValueColumn answer the new iTarget
        // during the close.
        EditorClose();
        iEditColumn = -1;
    }
    AssessLevelList::Select(pNotify, true);
    // If no editor was opened, no column is recorded.
    iEditColumn = pField != nullptr ? iTarget : -1;
}

void AssessTaskMasteryList::ValueGet()
{
    AssessLevelList::ValueGet();
    iEditColumn = -1;
}

bool AssessTaskMasteryList::ItemClipColumn(int iColumn, RECT*)
{
    // The cell under the open editor answers false, after the editor has been told to update;
    // every other cell answers true.
    if (pField != nullptr && iColumn == iEditColumn) {
        pField->UpdateWindow();
        return false;
    }
    return true;
}

void AssessTaskMasteryList::Reselect()
{
    // Taken before ItemSelectNone, after which there would be no selected row to find.
    const int iRow = ItemFindSelected();
    if (iRow < 0)
        return;
    ItemSelectNone();
    ItemSelect(iRow);
}

void AssessTaskMasteryList::ClickAt(POINT pt)
{
    ptLastClick = pt;
    // The row and its cell together: without full-row selection a plain
    // hit test finds the row only over its first column.
    LVHITTESTINFO tHit{};
    tHit.pt = pt;
    iLastClickItem = ListView_SubItemHitTest(Handle(), &tHit);
    iColumnToEdit = iLastClickItem >= 0 ? tHit.iSubItem : -1;
    // With the editor in column 3, a click in column 4 reopens it there and a click in column 3
    // leaves it alone. Without an editor EditColumn is -1, so a click on any cell reselects.
    if (iColumnToEdit >= 0 && iColumnToEdit != EditColumn())
        Reselect();
}

void AssessTaskMasteryList::Click(NMHDR* pNotify)
{
    POINT pt{};
    if (pNotify != nullptr && pNotify->code == NM_CLICK) {
        pt = reinterpret_cast<NMITEMACTIVATE*>(pNotify)->ptAction;
    } else {
        // The last message's position is in screen coordinates. The signed macros matter on a
        // monitor left of or above the primary one, where coordinates are negative.
        const DWORD dw = ::GetMessagePos();
        pt = POINT{GET_X_LPARAM(dw), GET_Y_LPARAM(dw)};
        ::ScreenToClient(Handle(), &pt);
    }
    ClickAt(pt);
}

LRESULT AssessTaskMasteryList::NextField(const QLXMesg& rMsg)
{
    if (rMsg.uMsg != WM_KEYDOWN && rMsg.uMsg != WM_KEYUP && rMsg.uMsg != WM_CHAR)
        throw new QLXFatalError(TEXT("AssessTaskMasteryList::NextField()"), TEXT("Illegal Message: %d"),
                                static_cast<int>(rMsg.uMsg));
    // VK_TAB and the tab character are both 9, so one test serves the key messages and WM_CHAR.
    if (rMsg.wParam != VK_TAB)
        return AssessLevelList::NextField(rMsg);
    // A Tab press brings key and character messages; acting on the character alone moves one
    // column per press instead of several.
    if (rMsg.uMsg != WM_CHAR)
        return 0;
    const int iFrom = EditColumn() >= 0 ? EditColumn() : iTarget;
    // Shift+Tab goes 5, 4, 3, 2 and wraps to 5; Tab goes 2, 3, 4, 5 and wraps to 2.
    if (::GetKeyState(VK_SHIFT) < 0)
        iColumnToEdit = iFrom >= ColLevel && iFrom <= ColOther ? iFrom - 1 : ColOther;
    else
        iColumnToEdit = iFrom >= ColCurrRef && iFrom <= ColPS ? iFrom + 1 : ColCurrRef;
    // The editor that sent the Tab is still inside its own message.
    ::PostMessage(Handle(), MoveMessage(), 0, 0);
    return 0;
}

// Curr-Ref editor -----------------------------------------------------------

AssessTaskMasteryListItemCR::AssessTaskMasteryListItemCR(QLXDlgListView* pList, const RECT& rCell, LUMTRAKTask* pTask)
    : QLXDlgListViewString(pList, rCell, aText, 48, 0, 0, 0, 0), pTask(pTask)
{
    lstrcpyn(aText, pTask->d.wCurrRef.Get().c_str(), 48);
}

void AssessTaskMasteryListItemCR::Term()
{
    QLXDlgListViewString::Term();
    // Unchanged text returns before Set, so passing through the cell touches neither the task nor
    // the undo stack.
    if (pTask->d.wCurrRef.Get() == aText)
        return;
    pTask->d.wCurrRef.Set(aText, 48);
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoStack().UndoPendingFlush();
}
