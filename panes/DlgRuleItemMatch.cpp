/*
 * Shows a rule beside the course's assignment elements so the user can see which ones it picks.
 * Enable(true) copies the rule into display fields, gives the list the rule to test against and
 * adds a row for each element that passes Match(). Leaving stores just the pane's own key words,
 * only-list box and selected row, which shape the next showing. The layout and list handling come
 * from the helpers shared with the rule edit pane, so the two tabs line up.
 */
#include "panes/DlgRuleItemMatch.h"

#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "lists/KeyWordFilter.h"
#include "lists/RuleMatchAsgnList.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "nav/EnumTypeDlgComboBox.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavRule.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPaneUnbind.h"
#include "shell/mainwindow/DlgWindowFrame.h"

// The filter is built on tKeyWords, which is declared ahead of pFilter and so is already
// initialised here.
DlgRuleItemMatch::DlgRuleItemMatch(DlgPaneMain pMain)
    : DlgPaneFrame(pMain, TEXT("DlgRuleItemMatch")), pFilter(std::make_unique<KeyWordFilter>(tKeyWords))
{
}

// KeyWordFilter is complete here but only declared in the header, where the unique_ptr could not
// delete it.
DlgRuleItemMatch::~DlgRuleItemMatch() = default;

std::vector<TabControlItem::Spec> DlgRuleItemMatch::Tabs() const
{
    // The same two tabs in the same order as the edit pane, with the other one marked as current.
    return {{TEXT("Edit Rule Element"), pmEdit, false}, {TEXT("Assignments Matching Rule"), pmRuleMatch, true}};
}

void DlgRuleItemMatch::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                            int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int S = iFieldChars;
    // The rule's three rows as the Edit pane places them, shown only.
    const DlgRuleColumns c = DlgRuleColumnsFor(iFieldChars);
    const int xRight = iColumn + CharsToDU(c.iExpressionAt) + 4;
    auto* pType = new EnumTypeDlgComboBoxDO<uint32_t>(&fields.uType, kEnumRuleType, nullptr, 0, c.iChooserChars);
    auto* pExpr = new QLXDlgStringDO(fields.tExpr, 257, c.iExpressionChars, 1, TEXT("Rule Item Description"));
    // Added ahead of the labelled chooser, because Row() moves iRow to the next line.
    Add(xRight, iRow, pExpr);
    Row(iRow, iColumn, 1, TEXT("Asmt. Id: "), pType);
    auto* pCatType =
        new EnumTypeDlgComboBoxDO<uint32_t>(&fields.uCatType, kEnumRuleCategory, nullptr, 0, c.iChooserChars);
    auto* pCatExpr = new QLXDlgStringDO(fields.tCatExpr, 49, c.iExpressionChars, 1, TEXT("Category Match Expression"));
    Add(xRight, iRow, pCatExpr);
    Row(iRow, iColumn, 1, TEXT("Category: "), pCatType);
    auto* pTitle = new QLXDlgStringDO(fields.tSummarizeTitle, 49, c.iExpressionChars, 1, TEXT("Summarization Title"));
    Add(xRight, iRow, pTitle);
    // Unlike the other five controls this is the ordinary check box, not a display-only kind, so
    // EditableSet(vControls, false) is what keeps the user from changing it.
    auto* pSummarize = new QLXDlgCheckBox(&fields.bSummarize, TEXT("Summarize"));
    Row(iRow, iColumn, 1, nullptr, pSummarize);
    // Keep the order of the edit pane's controls: the shared resize stretches positions 1, 3 and
    // 5.
    vControls = {pType, pExpr, pCatType, pCatExpr, pSummarize, pTitle};

    // There is no segment box here, so the key words start at the field column. With S = 60 they
    // run to 63 and the Filter button starts at 64, where the edit pane has it.
    auto* pWords = new KeyWordsString(tKeyWords, 257, S + 3);
    pKeyWords = pWords;
    Add(iColumn, iRow, pWords);
    pFilterButton = Row(iRow, iColumn + CharsToDU(S + 4), 1, nullptr, new FilterButton(this));
    pOnlyList = Row(iRow, iColumn, 1, nullptr,
                    new OnlyListCheckBox(this, &bOnlyList, TEXT("Only List Matching Assignments")));
    pList = new RuleMatchAsgnList(S + 13, iRows - 9);
    pWords->ListSet(pList);
    Row(iRow, iColumn, iRows - 9, nullptr, pList);
}

void DlgRuleItemMatch::InitFieldsAfterShow()
{
    DlgPaneFrame::InitFieldsAfterShow();
    EditableSet(vControls, false);
    if (!DlgRuleListLive(pList, false))
        return;
    QLXString tId = TEXT("Id");
    tId.resize(30, TEXT(' '));
    QLXString tDescription = TEXT("Description");
    tDescription.resize(30, TEXT(' '));
    pList->ColAppend(tId.c_str());
    pList->ColAppend(TEXT("Category"));
    pList->ColAppend(tDescription.c_str());
    pList->ColAppend(TEXT("Match"));
    Widths();
    DlgRuleListShown(pList, *pFilter);
}

void DlgRuleItemMatch::Widths()
{
    // Column 2 is Description, counting from 0 in the order the columns are appended; a column put
    // in before it changes this number.
    DlgRuleListWidths(pList, 2);
}

void DlgRuleItemMatch::Resize()
{
    if (!DlgRuleListLive(pList, false))
        return;
    // The null stands for the segment box this pane does not have.
    DlgRuleListResize(*this, vControls, nullptr, pKeyWords, pFilterButton, pOnlyList, pList);
    Widths();
}

// With the box clear, elements the rule does not pick are listed too. The rule is asked last, once
// the key words and the active test have let the element through.
bool DlgRuleItemMatch::Match(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKRuleElem& rRule) const
{
    const LUMTRAKAsgnElem& rElem = *rCourse.vAsgnElems[iElem];
    if (!pFilter->Match(rElem.IdStringAndDescription().c_str()))
        return false;
    if (!rElem.IsActive())
        return false;
    return !bOnlyList || rRule.IsMatch(rElem);
}

// Needs a node with a rule in both directions, and one Enable(false) for each successful
// Enable(true).
void DlgRuleItemMatch::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgRuleItemMatch::Enable()");
    LUMNavRuleItem* pItem = p;
    if (pItem == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavRuleItem==NULL"));
    LUMTRAKRuleElem* pRule = pItem->RuleElem();
    if (pRule == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pRule==NULL"));
    if (bEnable) {
        if (pNode != nullptr)
            throw new QLXFatalError(kLocation, TEXT("this->pLUMNavRuleItem!=NULL"));
        sData = pRule->d;
        fields.From(sData);
        pNode = pItem;
        // Releases the node if anything below throws before Keep(), so that the pane can be shown
        // again.
        DlgPaneUnbind<LUMNavRuleItem> hold(pNode, bLoaded);
        Show(p);
        // Applied again after Show(), so the rule's controls are display-only at each showing.
        EditableSet(vControls, false);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        // The list gets the rule before any row is added, as its rows are about that rule.
        pList->TaskSet(pRule);
        {
            QLXRedrawHold tRedraw(pList->LiveHandle());
            pList->ItemClear(false);
            pFilter->Parse();
            // A row holds the element's index in vAsgnElems, so it is valid only while that vector
            // keeps its order.
            for (size_t i = 0; i < pCourse->vAsgnElems.size(); ++i)
                if (Match(*pCourse, i, *pRule))
                    pList->ItemAppend(static_cast<LPARAM>(i));
        }
        // A remembered position past the end of a shorter list is ignored, as is the initial -1.
        if (iRemembered >= 0 && iRemembered < pList->ItemCount())
            pList->ItemSelect(iRemembered);
        hold.Keep();
        return;
    }
    // Not bound (a refused selection change already put the pane away).
    if (pNode == nullptr) {
        Hide();
        return;
    }
    if (pNode != pItem)
        throw new QLXFatalError(kLocation, TEXT("this->pLUMNavRuleItem!=pLUMNavRuleItem"));
    DlgPaneUnbind<LUMNavRuleItem> unbind(pNode, bLoaded);
    // The key words and the only-list box are the pane's own; the rule's
    // fields are shown only and nothing is written back.
    FieldsStore();
    iRemembered = pList->ItemFindSelected();
    Hide();
    pItem->ItemUpdate();
}
