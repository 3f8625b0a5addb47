/*
 * Fills, draws and edits lists that show one level per row for the tasks, assignment, gap or grid
 * elements of the current course. A row's iData is an index into the vector that eKind selects,
 * and the course is fetched anew on each request. Tasks are read directly; the other three kinds
 * go through Elem, which turns them into a common ElemView. Editable must accept a row before
 * EditorMake builds its cell editor. That editor reads and writes the course through two
 * callbacks, and Store then flushes the pending undo.
 */
#include "lists/AssessLevelLists.h"

#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgUndoSink.h"

namespace assesslevels {

// Grid is the default case here, as in MissingText and RecordCount, so a newly added kind would be
// treated as Grid until it gets its own case.
const TCHAR* LevelClassName(LevelListKind e) noexcept
{
    switch (e) {
    case LevelListKind::Task:
        return TEXT("AssessTaskLevelList");
    case LevelListKind::Asgn:
        return TEXT("AssessAsgnLevelList");
    case LevelListKind::Gap:
        return TEXT("AssessGapLevelList");
    default:
        return TEXT("AssessGridLevelList");
    }
}

// The element of a row, with what the lists ask of it.
struct ElemView {
    bool bHeading = false, bCategory = false, bNoChildren = false;
    std::wstring tId, tDescription;
    uint32_t uLevel = 0;
    // Holds a raw pointer to the element, so it may be called only while the course still has that
    // element. The other fields are copies; changing uLevel alone does not reach the course.
    std::function<void(uint32_t)> fSet;
};

// A template because it needs only the same member names in each element class, not a common base.
template <class E>
ElemView ViewOf(E* p)
{
    ElemView v;
    v.bHeading = p->IsHeading();
    v.bCategory = p->IsCategory();
    v.bNoChildren = p->NoChildren();
    v.tId = p->IdString();
    v.tDescription = p->d.tDescription.Get();
    v.uLevel = p->d.iMasteryLevel;
    v.fSet = [p](uint32_t u) { p->d.iMasteryLevel = u; };
    return v;
}

// Gives false for an index past the end, a null entry and the Task kind, which has no ElemView.
// rView is left untouched then, so callers must test the result before using it.
bool Elem(const LUMTRAKCourse& c, LevelListKind e, size_t i, ElemView& rView)
{
    switch (e) {
    case LevelListKind::Asgn:
        if (i >= c.vAsgnElems.size() || c.vAsgnElems[i] == nullptr)
            return false;
        rView = ViewOf(c.vAsgnElems[i]);
        return true;
    case LevelListKind::Gap:
        if (i >= c.vGapElems.size() || c.vGapElems[i] == nullptr)
            return false;
        rView = ViewOf(c.vGapElems[i]);
        return true;
    case LevelListKind::Grid:
        if (i >= c.vGridElems.size() || c.vGridElems[i] == nullptr)
            return false;
        rView = ViewOf(c.vGridElems[i]);
        return true;
    default:
        return false;
    }
}

const TCHAR* MissingText(LevelListKind e) noexcept
{
    switch (e) {
    case LevelListKind::Task:
        return TEXT("pTaskElem==NULL");
    case LevelListKind::Asgn:
        return TEXT("pAsgnElem==NULL");
    case LevelListKind::Gap:
        return TEXT("pGapElem==NULL");
    default:
        return TEXT("pGridElem==NULL");
    }
}

} // namespace assesslevels

using namespace assesslevels;

std::wstring AssessLevelText(uint32_t uValue)
{
    // The largest value, 4294967295, has ten digits and fits the 16 characters.
    return QLXStringFormatW(16, L"%u", uValue);
}

AssessLevelList::AssessLevelList(int iWidth, int iHeight, LevelListKind eKind)
    : LUMListView(iWidth, iHeight, LevelClassName(eKind)), eKind(eKind)
{
}

AssessLevelList::~AssessLevelList() = default;

const TCHAR* AssessLevelList::Location(const TCHAR* pOperation) const
{
    // The text lives in one buffer per thread, so the pointer is good only until the next Location
    // call on that thread. With pListClass "AssessTaskLevelList" and the operation "Select" it
    // reads "AssessTaskLevelList::Select()".
    static thread_local QLXString t;
    t = QLXString(pListClass) + TEXT("::") + pOperation + TEXT("()");
    return t.c_str();
}

size_t AssessLevelList::RecordCount(const LUMTRAKCourse& rCourse, LevelListKind eKind)
{
    switch (eKind) {
    case LevelListKind::Task:
        return rCourse.vTasks.size();
    case LevelListKind::Asgn:
        return rCourse.vAsgnElems.size();
    case LevelListKind::Gap:
        return rCourse.vGapElems.size();
    default:
        return rCourse.vGridElems.size();
    }
}

std::wstring AssessLevelList::TaskNumberText(const LUMTRAKTask& rTask, uint8_t eNumbering)
{
    // Numberings 1 and 2 leave the text to the task, even for headings. With any other value a
    // task whose Number() is 7 shows "7", while headings, categories and tasks for which
    // NoChildren() holds show nothing.
    if (eNumbering == 1 || eNumbering == 2)
        return rTask.NumberString(eNumbering);
    if (rTask.IsCategory() || rTask.IsHeading() || rTask.NoChildren())
        return {};
    return QLXStringFormatW(16, L"%d", static_cast<int>(rTask.Number()));
}

TCHAR** AssessLevelList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    // Emptied first because the early returns and the skipped level column below would otherwise
    // leave old text in the buffers.
    for (int i = 0; i < 3; ++i)
        ppText[i][0] = 0;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // The sign is tested before the cast: -1 as size_t would be a huge index.
    if (iData < 0 || static_cast<size_t>(iData) >= RecordCount(*pCourse, eKind))
        return ppText;
    const size_t i = static_cast<size_t>(iData);
    if (eKind == LevelListKind::Task) {
        const LUMTRAKTask& t = *pCourse->vTasks[i];
        QLXFormat(ppText[0], 4096, TEXT("%s"), TaskNumberText(t, pCourse->hdr.Course.eTaskNumbering).c_str());
        // Each buffer must hold 4096 characters. The description is passed as an argument, so
        // percent signs in it stay plain text.
        QLXFormat(ppText[1], 4096, TEXT("%s"), t.d.tDescription.Get().c_str());
        if (t.IsAssessable(*pCourse))
            QLXFormat(ppText[2], 4096, TEXT("%u"), static_cast<unsigned>(t.d.iProficiencyThreshold));
        return ppText;
    }
    ElemView v;
    if (!Elem(*pCourse, eKind, i, v))
        return ppText;
    QLXFormat(ppText[0], 4096, TEXT("%s"), v.tId.c_str());
    QLXFormat(ppText[1], 4096, TEXT("%s"), v.tDescription.c_str());
    // The same three flags make a row bold in BoldRow and refuse editing in Editable; keep the
    // three places in step.
    if (!v.bHeading && !v.bCategory && !v.bNoChildren)
        QLXFormat(ppText[2], 4096, TEXT("%u"), static_cast<unsigned>(v.uLevel));
    return ppText;
}

void LUMListFontNormal(QLXDlgListView* pList, HDC hDC)
{
    // WM_GETFONT gives null when the control uses the system font; the device context then keeps
    // the font it has.
    if (HWND h = pList->LiveHandle())
        if (auto hFont = reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT, 0, 0)))
            ::SelectObject(hDC, hFont);
}

void AssessLevelList::FontSelect(HDC hDC, LPARAM iData, int, int)
{
    // Normal rows select their font explicitly too, since a bold font chosen for an earlier row
    // would stay in the device context.
    if (BoldRow(iData))
        ::SelectObject(hDC, lumtrakFindBoldFont(hDC));
    else
        LUMListFontNormal(this, hDC);
}

bool AssessLevelList::BoldRow(LPARAM iData)
{
    // Asked with false and checked for null, so drawing without a course falls back to the normal
    // font.
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    if (pCourse == nullptr || iData < 0 || static_cast<size_t>(iData) >= RecordCount(*pCourse, eKind))
        return false;
    const size_t i = static_cast<size_t>(iData);
    if (eKind == LevelListKind::Task) {
        const LUMTRAKTask& t = *pCourse->vTasks[i];
        return t.IsHeading() || t.IsCategory() || t.NoChildren();
    }
    ElemView v;
    return Elem(*pCourse, eKind, i, v) && (v.bHeading || v.bCategory || v.bNoChildren);
}

bool AssessLevelList::Editable(int, LPARAM iData)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const size_t i = static_cast<size_t>(iData);
    // The range test must come first, because the null test after it indexes vTasks. Null entries
    // of the other kinds are caught by Elem further down.
    if (iData < 0 || i >= RecordCount(*pCourse, eKind) ||
        (eKind == LevelListKind::Task ? pCourse->vTasks[i] == nullptr : false))
        throw new QLXFatalError(Location(TEXT("Select")), MissingText(eKind));
    // Tasks follow the write protection of mastery inclusion, whereas the element kinds below
    // follow the read-only state of the course.
    if (eKind == LevelListKind::Task)
        return pCourse->vTasks[i]->IsAssessable(*pCourse) && !pCourse->IsMasteryInclusionWriteProtected();
    ElemView v;
    if (!Elem(*pCourse, eKind, i, v))
        throw new QLXFatalError(Location(TEXT("Select")), MissingText(eKind));
    // A course opened read-only keeps its element levels too.
    return !v.bHeading && !v.bCategory && !v.bNoChildren && !pCourse->IsReadOnly();
}

QLXDlgListViewField* AssessLevelList::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const size_t i = static_cast<size_t>(iData);
    AssessLevelListItem* p = nullptr;
    if (eKind == LevelListKind::Task) {
        // The index is not checked here, so Editable must have accepted the row. Both callbacks
        // keep this task pointer, and the editor must not outlive the task.
        LUMTRAKTask* t = pCourse->vTasks[i];
        // The setter narrows to 16 bits: 65535 is the largest value kept, and 65536 would be
        // stored as 0.
        p = new AssessLevelListItem(
            this, rCell, pCourse, [t] { return static_cast<uint32_t>(t->d.iProficiencyThreshold); },
            [t](uint32_t u) { t->d.iProficiencyThreshold = static_cast<uint16_t>(u); }, false);
    } else {
        // A local copy lets the callbacks capture the kind without capturing the list. They look
        // the element up again at each call, so one that has gone reads as 0 and ignores a write.
        const LevelListKind e = eKind;
        auto fGet = [pCourse, e, i] {
            ElemView v;
            return Elem(*pCourse, e, i, v) ? v.uLevel : 0u;
        };
        auto fSet = [pCourse, e, i](uint32_t u) {
            ElemView v;
            if (Elem(*pCourse, e, i, v))
                v.fSet(u);
        };
        p = new AssessLevelListItem(this, rCell, pCourse, fGet, fSet, eKind == LevelListKind::Asgn);
    }
    // Until Create succeeds nobody else has been given the editor, so a failure must delete it
    // here before the exception goes on.
    try {
        p->Create();
    } catch (...) {
        delete p;
        throw;
    }
    return p;
}

bool AssessLevelList::TipFor(LPARAM iData, QLXString& rText)
{
    // A bad index is an error here, while DisplayFields answers it with blank cells.
    if (iData < 0)
        throw new QLXFatalError(Location(TEXT("ToolTipText")), TEXT("iItem<0"));
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const size_t i = static_cast<size_t>(iData);
    if (eKind == LevelListKind::Task) {
        if (i >= pCourse->vTasks.size())
            throw new QLXFatalError(Location(TEXT("ToolTipText")), TEXT("iItem>=pCourse->vTasks.size()"));
        rText = pCourse->vTasks[i]->d.tDescription.Get();
        return true;
    }
    ElemView v;
    if (!Elem(*pCourse, eKind, i, v))
        throw new QLXFatalError(Location(TEXT("ToolTipText")), TEXT("iItem>=ItemCount()"));
    rText = v.tDescription;
    return true;
}

// Cell editor ---------------------------------------------------------------

AssessLevelListItem::AssessLevelListItem(QLXDlgListView* pList, const RECT& rCell, LUMTRAKCourse* pCourse,
                                         Getter fGet, Setter fSet, bool bAnyDigitPasted)
    : LUMValueEditor(pList, rCell, 1, AssessLevelText(fGet()).c_str()), fGet(std::move(fGet)), fSet(std::move(fSet)),
      bAnyDigitPasted(bAnyDigitPasted), cMax(pCourse->MaxAssessChar())
{
}

bool AssessLevelListItem::PasteAllowed() const
{
    // A pasted letter would be stored as 0: the assignment cell takes any
    // single digit, the others one within the scale.
    return bAnyDigitPasted ? AssessPasteDigits(1) : AssessPasteAllowed(cMax);
}

void AssessLevelListItem::Store(uint32_t uValue)
{
    fSet(uValue);
    // The value is stored even when there is no undo sink. With one, the flush follows the write,
    // so it runs with the new value already in the course.
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoStack().UndoPendingFlush();
}
