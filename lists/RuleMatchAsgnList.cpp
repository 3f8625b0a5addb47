/*
 * Draws rows whose item data is an index into the course's vAsgnElems, the last column telling
 * whether pCurrentRule matches the element. Drawing, selection and tips all turn the index back
 * through RuleMatchElem. pCurrentRule must be set before a row with an element is drawn. Selecting
 * a row only scrolls it into view; no editor is opened.
 */
#include "lists/RuleMatchAsgnList.h"

#include "framework/core/QLXStr.h"
#include "lists/CrossWalkAsgnList.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKRuleElem.h"
#include "nav/LUMNavCourse.h"

namespace {

// The element of a row's item data, or null when the data names none.
const LUMTRAKAsgnElem* RuleMatchElem(const LUMTRAKCourse& rCourse, LPARAM iData)
{
    // With 10 elements, 0 to 9 are accepted, while -1 and 10 give null.
    if (iData < 0 || static_cast<size_t>(iData) >= rCourse.vAsgnElems.size())
        return nullptr;
    return rCourse.vAsgnElems[static_cast<size_t>(iData)];
}

} // namespace

RuleMatchAsgnList::RuleMatchAsgnList(int iWidth, int iHeight)
    : LUMListView(iWidth, iHeight, TEXT("RuleMatchAsgnList"))
{
}

TCHAR** RuleMatchAsgnList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    // Emptied first, so a row whose data names no element shows blank cells rather than leftover
    // text.
    for (int j = 0; j < 4; ++j)
        ppText[j][0] = 0;
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const LUMTRAKAsgnElem* pElem = RuleMatchElem(*pCourse, iData);
    if (pElem == nullptr)
        return ppText;
    if (pCurrentRule == nullptr)
        throw new QLXFatalError(TEXT("RuleMatchAsgnList::DisplayFields()"), TEXT("pCurrentRule==NULL"));
    QLXStrCopy(ppText[0], kShownChars + 1, pElem->d.tId.Get().c_str());
    QLXStrCopy(ppText[1], kShownChars + 1, pElem->d.tCategory.Get().c_str());
    QLXStrCopy(ppText[2], kShownChars + 1, pElem->d.tDescription.Get().c_str());
    QLXStrCopy(ppText[3], kShownChars + 1, pCurrentRule->IsMatch(*pElem) ? TEXT("yes") : TEXT("-"));
    return ppText;
}

void RuleMatchAsgnList::FontSelect(HDC hDC, LPARAM iData, int iRow, int iColumn)
{
    // Both fonts exist before the first row is drawn with either.
    lumtrakFindBoldFont(hDC);
    lumtrakFindBoldItalicFont(hDC);
    // Passing false lets the course be null here; the row then gets the font the base class
    // chooses.
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    const LUMTRAKAsgnElem* pElem = pCourse != nullptr ? RuleMatchElem(*pCourse, iData) : nullptr;
    // Category rows are bold too, yet unlike the other two kinds Select does not turn them away.
    if (pElem != nullptr && (pElem->IsCategory() || pElem->IsHeading() || pElem->NoChildren())) {
        ::SelectObject(hDC, lumtrakFindBoldFont(hDC));
        return;
    }
    LUMListView::FontSelect(hDC, iData, iRow, iColumn);
}

bool RuleMatchAsgnList::Editable(int, LPARAM)
{
    return false;
}

// Replaces the base version entirely, so EditorMake is not reached from here.
void RuleMatchAsgnList::Select(NMLISTVIEW* pNotify, bool bSelected)
{
    if (!bSelected || pNotify == nullptr) {
        EditorClose();
        return;
    }
    const int iRow = pNotify->iItem;
    if (iRow < 0)
        return;
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const LUMTRAKAsgnElem* pElem = RuleMatchElem(*pCourse, Item(iRow));
    if (pElem == nullptr)
        return;
    // Headings and elements without children are never picked: nothing to check.
    if (pElem->IsHeading() || pElem->NoChildren())
        return;
    EnsureVisible(iRow, false);
    if (pCurrentRule == nullptr)
        throw new QLXFatalError(TEXT("RuleMatchAsgnList::Select()"), TEXT("pRule==NULL"));
}

bool RuleMatchAsgnList::TipFor(LPARAM iData, QLXString& rText)
{
    static const TCHAR kLocation[] = TEXT("RuleMatchAsgnList::ToolTipText()");
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // Unlike drawing, a tip request with a bad index throws; LUMListView::ToolTipText releases its
    // lock and passes the exception on.
    if (iData < 0)
        throw new QLXFatalError(kLocation, TEXT("iItem<0"));
    const LUMTRAKAsgnElem* pElem = RuleMatchElem(*pCourse, iData);
    if (pElem == nullptr)
        throw new QLXFatalError(kLocation, TEXT("iItem>=pCourse->vAsgnElems.size()"));
    rText = pElem->d.tDescription.Get();
    return true;
}
