/*
 * Drives a two-column task list whose second column says whether a segment or training plan
 * includes the task, and edits that answer through a check box. The open course is looked up on
 * each use, while the record is set by the pane and may be missing. A click reaches Command, which
 * hands it to the editor's Clicked; that stores the state, flushes the undo record and, with Shift
 * held, calls Propagate. The clicked value must be stored before Propagate runs, since the walk
 * reads it back from the record.
 */
#include "lists/AssessMembers.h"

#include "framework/core/QLXFormat.h"
#include "lists/AssessLevelLists.h"
#include "lists/KeyWordFilter.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeople.h"
#include "nav/LUMNavPeopleNodes.h"
#include "shell/mainwindow/DlgUndoSink.h"

namespace assessmembers {

void PendingFlush()
{
    // Without an undo sink this does nothing, so a value can still be stored where none is
    // present.
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoStack().UndoPendingFlush();
}

} // namespace assessmembers

AssessMembers::AssessMembers(int iWidth, int iHeight, KeyWordFilter* pKeyWords, bool bTrain)
    : LUMListView(iWidth, iHeight, bTrain ? TEXT("AssessTrain") : TEXT("AssessSeg")), pKeyWords(pKeyWords),
      bTrain(bTrain)
{
}

AssessMembers::~AssessMembers() = default;

const TCHAR* AssessMembers::Location(const TCHAR* pOperation) const
{
    // One buffer per thread: the pointer holds only until the next Location call on the same
    // thread, so use or copy it at once.
    static thread_local QLXString t;
    t = QLXString(pListClass) + TEXT("::") + pOperation + TEXT("()");
    return t.c_str();
}

LUMTRAKTaskLevels* AssessMembers::Record() const
{
    if (pRecord == nullptr)
        throw new QLXFatalError(Location(TEXT("Record")), bTrain ? TEXT("pTrain==NULL") : TEXT("pSeg==NULL"));
    return pRecord;
}

bool AssessMembers::Refused(const LUMTRAKCourse& rCourse) const
{
    return bTrain ? rCourse.IsTrainAssessWriteProtected() : rCourse.IsSegAssessWriteProtected();
}

bool AssessMembers::PropagateAllowed() const
{
    // A list built without a key word filter counts as not narrowed.
    return pKeyWords == nullptr || pKeyWords->Count() == 0;
}

LRESULT AssessMembers::Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Only a click from the open editor's own window counts. The cast holds because EditorMake
    // makes nothing but AssessMemberItem.
    if (uMsg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && pField != nullptr &&
        reinterpret_cast<HWND>(lParam) == pField->Handle())
        static_cast<AssessMemberItem*>(pField)->Clicked();
    return LUMListView::Command(hWnd, uMsg, wParam, lParam);
}

TCHAR** AssessMembers::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    ppText[0][0] = 0;
    ppText[1][0] = 0;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // A missing record is caught here and gives empty cells; Record() below would throw instead.
    if (iData < 0 || static_cast<size_t>(iData) >= pCourse->vTasks.size() || pRecord == nullptr)
        return ppText;
    const LUMTRAKTask& t = *pCourse->vTasks[static_cast<size_t>(iData)];
    QLXFormat(ppText[0], 4096, TEXT("%s"), t.NumberAndDescription(pCourse->hdr.Course.eTaskNumbering).c_str());
    const bool bIn = Record()->Assess(t.Id())->Value() != 0;
    QLXFormat(ppText[1], 4096, TEXT("%s"), bIn ? TEXT("yes") : TEXT("-"));
    return ppText;
}

void AssessMembers::FontSelect(HDC hDC, LPARAM iData, int, int iColumn)
{
    // Asks with false and tests for null, so a row drawn without a course gets the normal font.
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    if (iColumn == 0 && pCourse != nullptr && iData >= 0 && static_cast<size_t>(iData) < pCourse->vTasks.size() &&
        pCourse->vTasks[static_cast<size_t>(iData)]->IsHeading())
        ::SelectObject(hDC, lumtrakFindBoldFont(hDC));
    else
        LUMListFontNormal(this, hDC);
}

bool AssessMembers::Editable(int, LPARAM iData)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    return iData >= 0 && static_cast<size_t>(iData) < pCourse->vTasks.size() && !Refused(*pCourse);
}

QLXDlgListViewField* AssessMembers::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // The index is not checked here: iData must be a row that Editable has accepted.
    LUMTRAKAssess* pAssess = Record()->Assess(pCourse->vTasks[static_cast<size_t>(iData)]->Id());
    auto* p = new AssessMemberItem(this, rCell, pAssess);
    try {
        p->Create();
    } catch (...) {
        // Until Create succeeds the editor belongs to this method; after that it passes to the
        // caller.
        delete p;
        throw;
    }
    return p;
}

bool AssessMembers::TipFor(LPARAM iData, QLXString& rText)
{
    if (iData < 0)
        throw new QLXFatalError(Location(TEXT("ToolTipText")), TEXT("iItem<0"));
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (static_cast<size_t>(iData) >= pCourse->vTasks.size())
        throw new QLXFatalError(Location(TEXT("ToolTipText")), TEXT("iItem>=pCourse->vTasks.size()"));
    rText = pCourse->vTasks[static_cast<size_t>(iData)]->d.tDescription.Get();
    return true;
}

// Walks the whole task vector in order, remembering the category and heading the current task
// falls under. With C1, H1, a, H2, b, C2, all headings and categories having children, a click on
// C1 reaches indices 0 to 4 and a click on H1 reaches 1 and 2; the clicked task is in the answer.
// A plain or childless task is never remembered, so clicking one reaches nothing. The comparison
// is by address, so rClicked must be an element of rCourse.vTasks.
std::vector<size_t> AssessMembers::PropagateTo(const LUMTRAKCourse& rCourse, LUMTRAKTaskLevels& rRecord,
                                               const LUMTRAKTask& rClicked)
{
    const uint32_t v = rRecord.Assess(rClicked.Id())->Value();
    const LUMTRAKTask* pCategory = nullptr;
    const LUMTRAKTask* pHeading = nullptr;
    std::vector<size_t> vReached;
    for (size_t i = 0; i < rCourse.vTasks.size(); ++i) {
        const LUMTRAKTask* t = rCourse.vTasks[i];
        if (t->IsCategory() && t->NoChildren()) {
            // A childless category still ends the range before it but opens none of its own.
            pCategory = nullptr;
            pHeading = nullptr;
        } else if (t->IsCategory()) {
            pCategory = t;
            pHeading = nullptr;
        } else if (t->IsHeading() && t->NoChildren()) {
            // Ends the heading's range only: the category above still covers this row and those
            // after it.
            pHeading = nullptr;
        } else if (t->IsHeading()) {
            pHeading = t;
        }
        if (pCategory != &rClicked && pHeading != &rClicked)
            continue;
        rRecord.Assess(t->Id())->ValueSet(v);
        vReached.push_back(i);
    }
    return vReached;
}

void AssessMembers::Propagate(AssessMemberItem& rEditor)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    LUMTRAKTaskLevels* pRecord = Record();
    const LUMTRAKTask* pClicked = pRecord->AssessToTask(*pCourse, *rEditor.Assess());
    if (pClicked == nullptr)
        throw new QLXFatalError(Location(TEXT("Propagate")), TEXT("Unable to find Task for Assessment"));
    bool bRepainted = false;
    // Values change even for tasks that have no row in the list; only the rows found here are
    // redrawn.
    for (size_t i : PropagateTo(*pCourse, *pRecord, *pClicked)) {
        const int n = ItemCount();
        for (int iRow = 0; iRow < n; ++iRow)
            if (Item(iRow) == static_cast<LPARAM>(i)) {
                ItemUpdate(iRow);
                bRepainted = true;
                break;
            }
    }
    if (bRepainted)
        QLXApp::ExecMessageAvailEx(100, false);
}

// Cell editor ---------------------------------------------------------------

AssessMemberItem::AssessMemberItem(AssessMembers* pOwner, const RECT& rCell, LUMTRAKAssess* pAssess)
    : QLXDlgListViewCheckBox(pOwner, rCell, &bChecked, 0, 0), pAssess(pAssess), bChecked(pAssess->Value() != 0),
      pOwner(pOwner)
{
}

bool AssessMemberItem::Store()
{
    const uint32_t v = bChecked ? 1 : 0;
    // Compares with the exact 0 or 1 to be written, so a 3 under a checked box counts as a change
    // and answers true.
    if (pAssess->Value() == v)
        return false;
    pAssess->ValueSet(v);
    assessmembers::PendingFlush();
    return true;
}

void AssessMemberItem::Clicked()
{
    if (hWnd == nullptr)
        return;
    bChecked = ::SendMessage(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // An unchanged value ends here, so nothing is propagated even with Shift held.
    if (!Store())
        return;
    if (pOwner->PropagateAllowed() && (iMouseKeys & MK_SHIFT) != 0)
        pOwner->Propagate(*this);
}

void AssessMemberItem::Term()
{
    // Leaving the row stores this row only: the tasks below change by a
    // Shift-click alone.  A stored 3 becomes 1 here.
    QLXDlgListViewCheckBox::Term();
    Store();
}
