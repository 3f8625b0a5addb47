/*
 * Lists a course's curriculum, assignment, gap or grid elements, one per row, with each one's link
 * to a single task in the third column. CrossWalkList does the shared work: it looks up the open
 * course and, where needed, the current task, checks the row index, and then asks the subclass
 * hooks for text, font, protection and editor. The hooks index the element vectors unchecked, so
 * Index must have passed first. The gap and grid lists share a further base class and differ here
 * in their vector, cell text, protection and editor.
 */
#include "lists/CrossWalkAsgnList.h"

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "lists/CurrRefList.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "nav/LUMNavCourse.h"

namespace {

// Made on first use and then shared by all callers, so a caller must not delete it.
HFONT hBoldItalicFont = nullptr;

// Carries the wanted height into the font enumeration and the findings back out, through the
// callback's lParam.
struct BoldItalicSearch {
    LONG iHeight;
    bool bFound = false;
    bool bFallback = false;
    LOGFONT tFound{};
    LOGFONT tFallback{};
};

// Takes the first bold italic font of the face; any other font no taller
// than the context's becomes the fallback, a later one replacing an earlier.
int CALLBACK FindBoldItalicFont1(const LOGFONT* pFont, const TEXTMETRIC*, DWORD, LPARAM lParam)
{
    auto* p = reinterpret_cast<BoldItalicSearch*>(lParam);
    if (pFont->lfWeight == FW_BOLD && pFont->lfItalic) {
        p->tFound = *pFont;
        p->bFound = true;
        // Returning 0 ends the enumeration; 1 asks for the next font.
        return 0;
    }
    // The unsigned comparison also drops negative heights: with a context height of 16, a font of
    // 13 qualifies, while -13 turns into 4294967283 and does not.
    if (static_cast<ULONG>(pFont->lfHeight) <= static_cast<ULONG>(p->iHeight)) {
        p->tFallback = *pFont;
        p->bFallback = true;
    }
    return 1;
}

const TCHAR kWalkNo[] = TEXT("-");

} // namespace

HFONT lumtrakFindBoldItalicFont(HDC hDC)
{
    // The cached font is returned whatever hDC is: the face and height of the context that first
    // asked stay in force.
    if (hBoldItalicFont != nullptr)
        return hBoldItalicFont;
    const TCHAR* pLocation = TEXT("lumtrak:FindBoldItalicFont()");
    TCHAR aFace[LF_FACESIZE] = {};
    if (::GetTextFace(hDC, LF_FACESIZE, aFace) == 0)
        lstrcpyn(aFace, TEXT("MS Sans Serif"), LF_FACESIZE);
    TEXTMETRIC tMetrics{};
    if (!::GetTextMetrics(hDC, &tMetrics)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to get text metrics: %d"), e.Int());
    }
    // Zeroed so that only face and character set narrow the enumeration, and so that the pitch
    // field is 0 as EnumFontFamiliesEx requires.
    LOGFONT tWanted{};
    lstrcpyn(tWanted.lfFaceName, aFace, LF_FACESIZE);
    tWanted.lfCharSet = tMetrics.tmCharSet;
    BoldItalicSearch s;
    s.iHeight = tMetrics.tmHeight;
    ::EnumFontFamiliesEx(hDC, &tWanted, &FindBoldItalicFont1, reinterpret_cast<LPARAM>(&s), 0);
    // Exact match first, then the fallback, then the bare request, so there is something to create
    // from even if no font was enumerated.
    LOGFONT tFont = s.bFound ? s.tFound : (s.bFallback ? s.tFallback : tWanted);
    // A fallback may have any weight and the bare request has none, so bold is forced; an exact
    // match is bold already.
    if (!s.bFound)
        tFont.lfWeight = FW_BOLD;
    // tmHeight is a cell height, and a positive lfHeight asks for exactly that, so the new font is
    // matched to the context's height. Width 0 leaves the width to the system.
    tFont.lfHeight = tMetrics.tmHeight;
    tFont.lfWidth = 0;
    tFont.lfItalic = TRUE;
    HFONT h = ::CreateFontIndirect(&tFont);
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to create bold font: %d"), e.Int());
    }
    // Cached only after success: a failed creation throws, and the next call starts again from the
    // beginning.
    hBoldItalicFont = h;
    return h;
}

CrossWalkList::CrossWalkList(int iWidth, int iHeight, const TCHAR* pClass, TaskFn fTaskIn)
    : LUMListView(iWidth, iHeight, pClass), fTask(std::move(fTaskIn))
{
}

QLXString CrossWalkList::Location(const TCHAR* pOperation) const
{
    return QLXStringFormat(256, TEXT("%s::%s()"), pListClass, pOperation);
}

LUMTRAKTask* CrossWalkList::TaskNow(const TCHAR* pOperation) const
{
    // An empty function and a null answer both end in the exception, so callers can use the result
    // without testing it.
    LUMTRAKTask* p = fTask ? fTask() : nullptr;
    if (p == nullptr)
        throw new QLXFatalError(Location(pOperation).c_str(), TEXT("pTask==NULL"));
    return p;
}

// Turns row data into a vector index. On failure i is left as it was, so it may be used only after
// true.
bool CrossWalkList::Index(const LUMTRAKCourse& rCourse, LPARAM iData, size_t& i)
{
    if (iData < 0 || static_cast<size_t>(iData) >= ElemCount(rCourse))
        return false;
    i = static_cast<size_t>(iData);
    return true;
}

TCHAR** CrossWalkList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    ppText[0][0] = 0;
    ppText[1][0] = 0;
    ppText[2][0] = 0;
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // Fetched before the index is checked: without a task this throws for any row, even one out of
    // range.
    const LUMTRAKTask* pTask = TaskNow(TEXT("DisplayFields"));
    size_t i = 0;
    if (!Index(*pCourse, iData, i))
        return ppText;
    QLXStrCopy(ppText[0], 4096, IdText(*pCourse, i).c_str());
    // The cell's text is limited by kShownDescription, while TipFor hands out the whole
    // description.
    QLXStrCopy(ppText[1], kShownDescription + 1, Description(*pCourse, i).c_str());
    QLXStrCopy(ppText[2], 4096, CellText(*pCourse, i, *pTask).c_str());
    return ppText;
}

void CrossWalkList::FontSelect(HDC hDC, LPARAM iData, int iRow, int iColumn)
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    size_t i = 0;
    // Without a course or a matching element, the font already selected in the context stays.
    if (pCourse == nullptr || !Index(*pCourse, iData, i))
        return;
    // RowFont answers 1 for bold and 2 for bold italic; any other number gets the normal font.
    switch (RowFont(*pCourse, i)) {
    case 1:
        ::SelectObject(hDC, lumtrakFindBoldFont(hDC));
        break;
    case 2:
        ::SelectObject(hDC, lumtrakFindBoldItalicFont(hDC));
        break;
    default:
        LUMListView::FontSelect(hDC, iData, iRow, iColumn);
        break;
    }
}

bool CrossWalkList::Editable(int, LPARAM iData)
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // Called only for its exception; the decision below does not use the task.
    TaskNow(TEXT("Select"));
    size_t i = 0;
    // Index has to come first because RowEditable reads the vector at i. For the gap list, whose
    // WriteProtected answers false, IsReadOnly is the only course-wide bar to editing.
    return Index(*pCourse, iData, i) && RowEditable(*pCourse, i) && !WriteProtected(*pCourse) &&
           !pCourse->IsReadOnly();
}

QLXDlgListViewField* CrossWalkList::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const LUMTRAKTask* pTask = TaskNow(TEXT("Select"));
    size_t i = 0;
    // A row out of range gives null; otherwise the new editor passes to the caller.
    return Index(*pCourse, iData, i) ? Editor(rCell, *pCourse, i, *pTask) : nullptr;
}

bool CrossWalkList::TipFor(LPARAM iData, QLXString& rText)
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (iData < 0)
        throw new QLXFatalError(Location(TEXT("ToolTipText")).c_str(), TEXT("iItem<0"));
    size_t i = 0;
    // The message is passed as an argument and not as the format, so a percent sign in it would be
    // printed as it stands.
    if (!Index(*pCourse, iData, i))
        throw new QLXFatalError(Location(TEXT("ToolTipText")).c_str(), TEXT("%s"), SizeMessage());
    rText = Description(*pCourse, i);
    return true;
}

// ---- curriculum

CrossWalkCurrList::CrossWalkCurrList(int iWidth, int iHeight, bool bForHeadingIn, TaskFn fTaskIn)
    : CrossWalkList(iWidth, iHeight, TEXT("CrossWalkCurrList"), std::move(fTaskIn)), bForHeading(bForHeadingIn)
{
}

size_t CrossWalkCurrList::ElemCount(const LUMTRAKCourse& rCourse)
{
    return rCourse.vCurrElems.size();
}

QLXString CrossWalkCurrList::IdText(const LUMTRAKCourse& rCourse, size_t i)
{
    return rCourse.vCurrElems[i]->PrintedId(false);
}

QLXString CrossWalkCurrList::Description(const LUMTRAKCourse& rCourse, size_t i)
{
    return rCourse.vCurrElems[i]->d.tDescription.Get();
}

QLXString CrossWalkCurrList::CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask)
{
    const LUMTRAKCurrElem* e = rCourse.vCurrElems[i];
    // An empty cell means that no link can be made, "-" that none is set. RowEditable applies the
    // same test, so the empty cells are the ones that cannot be edited.
    if (!e->IsCrossRefable())
        return QLXString();
    return e->CurrRef(rTask.Id())->Value() != 0 ? QLXString(TEXT("yes")) : QLXString(kWalkNo);
}

bool CrossWalkCurrList::RowEditable(const LUMTRAKCourse& rCourse, size_t i)
{
    return rCourse.vCurrElems[i]->IsCrossRefable();
}

bool CrossWalkCurrList::WriteProtected(const LUMTRAKCourse& rCourse)
{
    return rCourse.IsCurrCrossWalkWriteProtected();
}

int CrossWalkCurrList::RowFont(const LUMTRAKCourse& rCourse, size_t i)
{
    const auto& d = rCourse.vCurrElems[i]->d;
    // The conditional binds last, so any one of the three flags gives bold. Childless elements are
    // bold here, not bold italic as in the assignment list.
    return d.bIsCategory || d.bIsHeading || d.bNoChildren ? 1 : 0;
}

QLXDlgListViewField* CrossWalkCurrList::Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                               const LUMTRAKTask& rTask)
{
    // The editor gets the same record of element and task that CellText reads.
    return new CurrRefList(this, rCell, rCourse.vCurrElems[i]->CurrRef(rTask.Id()), DlgUndoSlot::General);
}

// ---- assignments

CrossWalkAsgnList::CrossWalkAsgnList(int iWidth, int iHeight)
    : CrossWalkList(iWidth, iHeight, TEXT("CrossWalkAsgnList"), nullptr)
{
    // Reads pTask at each call, so a later change of task is seen at once. It captures this
    // object's address, so a copy of the list would go on reading the task of the original.
    fTask = [this] { return pTask; };
}

size_t CrossWalkAsgnList::ElemCount(const LUMTRAKCourse& rCourse)
{
    return rCourse.vAsgnElems.size();
}

QLXString CrossWalkAsgnList::IdText(const LUMTRAKCourse& rCourse, size_t i)
{
    return rCourse.vAsgnElems[i]->d.tId.Get();
}

QLXString CrossWalkAsgnList::Description(const LUMTRAKCourse& rCourse, size_t i)
{
    return rCourse.vAsgnElems[i]->d.tDescription.Get();
}

QLXString CrossWalkAsgnList::CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask)
{
    const LUMTRAKAsgnElem* e = rCourse.vAsgnElems[i];
    if (e->d.bIsCategory || e->d.bIsHeading || e->d.bNoChildren)
        return QLXString();
    const LUMTRAKAsgnRef* p = e->AsgnRef(rTask.Id());
    // A set link shows the record's own text, where the curriculum list has a fixed "yes".
    return p->Value() != 0 ? QLXString(p->ValueText()) : QLXString(kWalkNo);
}

bool CrossWalkAsgnList::RowEditable(const LUMTRAKCourse& rCourse, size_t i)
{
    const auto& d = rCourse.vAsgnElems[i]->d;
    return !d.bIsHeading && !d.bNoChildren;
}

bool CrossWalkAsgnList::WriteProtected(const LUMTRAKCourse& rCourse)
{
    return rCourse.IsAsgnCrossWalkWriteProtected();
}

int CrossWalkAsgnList::RowFont(const LUMTRAKCourse& rCourse, size_t i)
{
    const auto& d = rCourse.vAsgnElems[i]->d;
    // Tested first, so a childless heading is bold; bold italic is left for childless elements
    // that are neither category nor heading.
    if (d.bIsCategory || d.bIsHeading)
        return 1;
    return d.bNoChildren ? 2 : 0;
}

QLXDlgListViewField* CrossWalkAsgnList::Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                               const LUMTRAKTask& rTask)
{
    return new AsgnRefList(this, rCell, rCourse.vAsgnElems[i]->AsgnRef(rTask.Id()), DlgUndoSlot::General);
}

// ---- gap analysis

CrossWalkGapList::CrossWalkGapList(int iWidth, int iHeight, TaskFn fTaskIn)
    : CrossWalkGapGridList(iWidth, iHeight, TEXT("CrossWalkGapList"), std::move(fTaskIn))
{
}

// Hands out the course's own vector by reference, not a copy, so the result holds only as long as
// the course does.
const std::vector<LUMTRAKGapElem*>& CrossWalkGapList::Elems(const LUMTRAKCourse& rCourse) const
{
    return rCourse.vGapElems;
}

QLXString CrossWalkGapList::CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask)
{
    // Asked before the link is looked up, so such a row gets a blank cell and not "-".
    if (Empty(rCourse, i))
        return QLXString();
    const uint32_t v = rCourse.vGapElems[i]->GapRef(rTask.Id())->Value();
    // A value of 3 shows as "yes(3)". The longest text, "yes(4294967295)", has 15 characters and
    // fits the limit of 32.
    return v != 0 ? QLXStringFormat(32, TEXT("%s(%u)"), TEXT("yes"), v) : QLXString(kWalkNo);
}

bool CrossWalkGapList::WriteProtected(const LUMTRAKCourse&)
{
    // Gap links have no protection of their own; Editable still refuses a read-only course.
    return false;
}

QLXDlgListViewField* CrossWalkGapList::Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                              const LUMTRAKTask& rTask)
{
    return new GapRefList(this, rCell, rCourse.vGapElems[i]->GapRef(rTask.Id()), DlgUndoSlot::General);
}

// ---- mastery grid

CrossWalkGridList::CrossWalkGridList(int iWidth, int iHeight, TaskFn fTaskIn)
    : CrossWalkGapGridList(iWidth, iHeight, TEXT("CrossWalkGridList"), std::move(fTaskIn))
{
}

const std::vector<LUMTRAKGridElem*>& CrossWalkGridList::Elems(const LUMTRAKCourse& rCourse) const
{
    return rCourse.vGridElems;
}

QLXString CrossWalkGridList::CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask)
{
    if (Empty(rCourse, i))
        return QLXString();
    // Unlike the gap list, the number is not shown: 1 and 3 both read "yes".
    return rCourse.vGridElems[i]->GridRef(rTask.Id())->Value() != 0 ? QLXString(TEXT("yes")) : QLXString(kWalkNo);
}

bool CrossWalkGridList::WriteProtected(const LUMTRAKCourse& rCourse)
{
    return rCourse.IsGridCrossWalkWriteProtected();
}

QLXDlgListViewField* CrossWalkGridList::Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                               const LUMTRAKTask& rTask)
{
    // The index is used unchecked, as in the other Editor hooks: EditorMake calls them only after
    // Index has accepted the row.
    return new GridRefList(this, rCell, rCourse.vGridElems[i]->GridRef(rTask.Id()), DlgUndoSlot::General);
}
