/*
 * Moves weights between a course's assignments and its rules, in either direction. Each entry
 * point asks RuleConvertRefusal first. The menu conversions then select the rule list, so that the
 * pane on screen gives up its edits, and take a snapshot of the course before changing records;
 * ConvertToRule instead adds one node and pushes an undo record for that. After a menu conversion
 * the tree is rebuilt from the course and the count goes to the status bar. RuleConvertInstall
 * connects all this to the menu and the button.
 */
#include "panes/RuleConvert.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXLogErr.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMUndoFactory.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgPageRefresh.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "nav/LUMUndo.h"
#include "undo/LUMUndoAdd.h"

namespace {

using RuleSnapshotFactory = LUMUndoCourseFactory;

// The snapshot of the course before a conversion, pushed when it is done
// (also when a step failed half-way, so the user can undo what happened).
class RuleConvertStep {
public:
    // The snapshot is taken on construction, so the object must exist before the first record
    // changes.
    explicit RuleConvertStep(const TCHAR* pDescription) : pRecord(RuleSnapshotFactory::Make(pDescription)) {}
    // The snapshot is pushed once the conversion changed something.
    ~RuleConvertStep()
    {
        // Ownership goes to the undo sink or ends here: with nothing changed, or no sink to take
        // it, the snapshot is deleted.
        if (bChanged && pRecord != nullptr && DlgMainUndoSink() != nullptr)
            DlgMainUndoSink()->UndoPush(pRecord);
        else
            delete pRecord;
    }
    void Changed() noexcept { bChanged = true; }
    // A copy would push or delete the same record a second time.
    RuleConvertStep(const RuleConvertStep&) = delete;
    RuleConvertStep& operator=(const RuleConvertStep&) = delete;

private:
    LUMUndo* pRecord;
    bool bChanged = false;
};

// What a conversion did, on the status bar.
void ConvertedSay(const TCHAR* pFormat, int iCount)
{
    if (DlgMainWindowFrame() == nullptr)
        return;
    TCHAR tText[128];
    QLXFormat(tText, QLXCount(tText), pFormat, iCount);
    DlgMainWindowFrame()->StatusTextSet(tText);
}

// The type and the category type 1 are the ones RuleFromAsgn sets, so a rule made there is found
// again here. Change them together.
LUMTRAKRuleElem* FindExactRule(const LUMTRAKCourse& rCourse, const LUMTRAKAsgnElem::Data& d)
{
    return rCourse.FindRuleElem(LUMTRAKRuleElem::TypeExactly, d.tId.Get().c_str(), 1, d.tCategory.Get().c_str());
}

// The pane on screen writes back what it holds before a menu conversion
// changes the records: the rule list is selected first (where the rebuilt
// rules are shown afterwards).  False when the node shown refused to be left.
bool RuleListSelect()
{
    LUMNavCourse* pNavCourse = LUMNavCourse::pLastSelected;
    LUMNavRuleItemList* pList = pNavCourse != nullptr ? pNavCourse->RuleItemList() : nullptr;
    // Without a selection or a rule list there is no node to leave, and the conversion goes on.
    if (DlgMainSelection() == nullptr || pList == nullptr)
        return true;
    DlgMainSelection()->ItemSelect(pList);
    // The selection is read again because ItemSelect can be turned down by the node being left.
    return DlgMainSelection()->SelectedItem() == pList;
}

} // namespace

const TCHAR* RuleConvertRefusal(bool bAsgnListToo)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (pCourse->IsReadOnly())
        return TEXT("Course Is Read-Only, Rules NOT Converted");
    if (pCourse->IsRuleWriteProtected())
        return TEXT("Rules Are Write-Protected, Rules NOT Converted");
    // Asked only by the conversion that writes weights into the assignments.
    if (bAsgnListToo && (pCourse->IsAsgnListWriteProtected() || pCourse->AsgnListWriteProtectFlag()))
        return TEXT("Assignment List Is Write-Protected, Rules NOT Converted");
    return nullptr;
}

// The caller owns the result until it puts the rule into the course or the tree.
LUMTRAKRuleElem* RuleFromAsgn(LUMTRAKCourse& rCourse, const LUMTRAKAsgnElem::Data& rAsgn)
{
    LUMTRAKRuleElem::Data d;
    std::memset(&d, 0, sizeof(d));
    d.uType = LUMTRAKRuleElem::TypeExactly;
    d.tExpr.Set(rAsgn.tId.Get().c_str());
    d.uCatType = 1;
    d.tCatExpr.Set(rAsgn.tCategory.Get().c_str());
    auto* pRule = new LUMTRAKRuleElem(rCourse, rCourse.NextRecordIdRuleElem(), d);
    // Zero is not given out as a record id: with the counter at 0 the rule gets 1 and the counter
    // is left at 2. This id replaces any in the data passed to the constructor.
    if (rCourse.hdr.Course.uNextRecordId == 0)
        rCourse.hdr.Course.uNextRecordId = 1;
    pRule->d.uRecordId = rCourse.hdr.Course.uNextRecordId++;
    return pRule;
}

// A missing item or rule list is a fatal error, while a protected course or a duplicate rule shows
// a message and returns false with nothing changed.
bool ConvertToRule(LUMNavAsgnItem* pItem)
{
    static const TCHAR kLocation[] = TEXT("DlgConvertToRule::Click()");
    if (pItem == nullptr || pItem->AsgnElem() == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavAsgnItem==NULL"));
    if (const TCHAR* pRefusal = RuleConvertRefusal(false)) {
        QLXAppErrorBox(TEXT("%s"), pRefusal);
        return false;
    }
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const LUMTRAKAsgnElem& rAsgn = *pItem->AsgnElem();
    if (FindExactRule(*pCourse, rAsgn.d) != nullptr) {
        QLXAppErrorBox(TEXT("Duplicate Rule Already Exists, Rule NOT Created or Updated"));
        return false;
    }
    LUMNavCourse* pNavCourse = LUMNavCourse::pLastSelected;
    LUMNavRuleItemList* pList = pNavCourse != nullptr ? pNavCourse->RuleItemList() : nullptr;
    if (pList == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavRuleItemList==NULL"));
    LUMTRAKRuleElem* pRule = RuleFromAsgn(*pCourse, rAsgn.d);
    auto* pNode = new LUMNavRuleItem(pList->TreeView(), pList, pRule);
    pList->Add(pNode);
    // Sorted first, so that the numbers follow the final order.
    pNavCourse->SortRuleElems();
    pNavCourse->AssignRuleNumbers();
    // One step: its undo deletes the rule node with the weights copied below.
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoPush(new LUMUndoAdd(pNode));
    for (const LUMTRAKTask* pTask : pCourse->vTasks) {
        const LUMTRAKAsgnRef* pFrom = rAsgn.AsgnRef(pTask->Id());
        LUMTRAKRuleRef* pTo = pRule->RuleRef(pTask->Id());
        // Zero weights need no copy, as a new rule starts with zero for every task. A task without
        // a rule entry is passed over here, whereas menuConvertToRules treats it as fatal.
        if (pFrom != nullptr && pFrom->Value() != 0 && pTo != nullptr)
            pTo->ValueSet(pFrom->Value());
    }
    return true;
}

// Unlike ConvertToRule, this merges into an exact rule that already exists, and it leaves the
// assignments' weights in place.
void menuConvertToRules()
{
    if (const TCHAR* pRefusal = RuleConvertRefusal(false)) {
        QLXAppErrorBox(TEXT("%s"), pRefusal);
        return;
    }
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (!RuleListSelect())
        return;
    int iConverted = 0;
    {
        // The inner block ends the step before the tree is refreshed, so the undo record is pushed
        // first.
        RuleConvertStep step(TEXT("Convert to Rules"));
        // Index loop: rules join the course while the assignments are walked.
        for (size_t i = 0; i < pCourse->vAsgnElems.size(); ++i) {
            const LUMTRAKAsgnElem& rAsgn = *pCourse->vAsgnElems[i];
            // Of the weights 3, a flagged 2 and 0, just the 3 counts. An assignment with none that
            // count gets no rule.
            auto ownWeight = [&](const LUMTRAKTask* pTask) {
                const LUMTRAKAsgnRef* p = rAsgn.AsgnRef(pTask->Id());
                return p != nullptr && p->Value() != 0 && !p->Flag();
            };
            bool bAny = false;
            for (const LUMTRAKTask* pTask : pCourse->vTasks)
                if (ownWeight(pTask)) {
                    bAny = true;
                    break;
                }
            if (!bAny)
                continue;
            // Marked before the course is touched, so that an error in the lines below still
            // leaves an undo record.
            step.Changed();
            ++iConverted;
            // Assignments with the same id and category share one rule. The count goes up for each
            // of them, so it can exceed the number of new rules.
            LUMTRAKRuleElem* pRule = FindExactRule(*pCourse, rAsgn.d);
            if (pRule == nullptr) {
                pRule = RuleFromAsgn(*pCourse, rAsgn.d);
                pCourse->Add(pRule);
            }
            for (const LUMTRAKTask* pTask : pCourse->vTasks) {
                if (!ownWeight(pTask))
                    continue;
                LUMTRAKRuleRef* pTo = pRule->RuleRef(pTask->Id());
                if (pTo == nullptr)
                    throw new QLXFatalError(TEXT("menuConvertToRules()"), TEXT("pRuleRef==NULL"));
                pTo->ValueSet(rAsgn.AsgnRef(pTask->Id())->Value());
            }
        }
    }
    if (DlgMainPageRefresh() != nullptr)
        DlgMainPageRefresh()->RefreshRules();
    ConvertedSay(TEXT("Assignments Converted to Rules: %d"), iConverted);
}

// Copies the weights of each rule to the assignments it matches, then deletes the rules it
// converted. Rules that match nothing, have no weights or are marked to summarize stay in the
// course.
void menuConvertFromRules()
{
    if (const TCHAR* pRefusal = RuleConvertRefusal(true)) {
        QLXAppErrorBox(TEXT("%s"), pRefusal);
        return;
    }
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (!RuleListSelect())
        return;
    // No click may reach a node while the error list waits.
    if (DlgMainCommandState() != nullptr)
        DlgMainCommandState()->EnableUI(false);
    // A local destructor turns the interface on again on every way out, exceptions included.
    struct Restore {
        ~Restore()
        {
            if (DlgMainCommandState() != nullptr)
                DlgMainCommandState()->EnableUI(true);
        }
    } restore;
    // Declared after restore and so destroyed before it: the undo record is pushed while the
    // interface is still disabled.
    RuleConvertStep step(TEXT("Convert from Rules"));
    QLXLogErrTitle(TEXT("Converting Rules to Assignment Cross Walk ..."));
    QLXLogErrWriteEnable(true);
    std::vector<LUMTRAKRuleElem*> vConverted;
    int iConverted = 0;
    // The count stays valid throughout the loop because deletion waits until it has ended;
    // deleting inside would shift the rules under the index.
    const size_t n = pCourse->vRuleElems.size();
    try {
        for (size_t i = 0; i < n; ++i) {
            LUMTRAKRuleElem* pRule = pCourse->vRuleElems[i];
            const QLXString tDescription = QLXStringFromW(pRule->Description());
            QLXLogErrProgress(static_cast<int>(i), static_cast<int>(n), TEXT("%s"), tDescription.c_str());
            if (!pRule->MatchesAny(pCourse->vAsgnElems)) {
                QLXLogErr(TEXT("Rule Does Not Match Any Assignment, Not Converted or Appended: %s"),
                          tDescription.c_str());
                continue;
            }
            if (pRule->IsRuleRefEmpty(*pCourse)) {
                QLXLogErr(TEXT("Rule Is Not Cross Walked to Any Tasks: %s"), tDescription.c_str());
                continue;
            }
            // Skipped without a log entry, unlike the two cases above.
            if (pRule->d.bSummarize != 0)
                continue;
            for (LUMTRAKAsgnElem* pAsgn : pCourse->vAsgnElems) {
                if (!pRule->IsMatch(*pAsgn))
                    continue;
                for (const LUMTRAKTask* pTask : pCourse->vTasks) {
                    const LUMTRAKRuleRef* pFrom = pRule->RuleRef(pTask->Id());
                    LUMTRAKAsgnRef* pTo = pAsgn->AsgnRef(pTask->Id());
                    if (pFrom == nullptr || pFrom->Value() == 0 || pTo == nullptr)
                        continue;
                    // Where several rules match one assignment and task, the last in list order
                    // wins. Zero weights are not copied, so they do not erase an earlier value.
                    pTo->ValueSet(pFrom->Value());
                    // With the flag cleared, menuConvertToRules counts the weight as the
                    // assignment's own and can turn it back into a rule.
                    pTo->FlagSet(false);
                    pTo->ConvertedSet(true);
                }
            }
            vConverted.push_back(pRule);
        }
        // The tree's rule nodes name these rules: it is rebuilt before the
        // error list may wait for the user.
        if (!vConverted.empty())
            step.Changed();
        // Taken now, because the list is emptied before the status text is written.
        iConverted = static_cast<int>(vConverted.size());
        for (LUMTRAKRuleElem* pRule : vConverted) {
            // Taken out of the course first and freed afterwards, so the course does not hold a
            // pointer to a freed rule.
            pCourse->Delete(pRule);
            delete pRule;
        }
        vConverted.clear();
        if (DlgMainPageRefresh() != nullptr)
            DlgMainPageRefresh()->RefreshRules();
    } catch (...) {
        // The log was opened for this run and is closed before the error travels on; the normal
        // path ends with QLXLogErrDone instead.
        QLXLogErrClose();
        throw;
    }
    QLXLogErrDone();
    ConvertedSay(TEXT("Rules Converted to Assignment Cross Walk: %d"), iConverted);
}

namespace {

void ConvertToRulesCommand(QLXMenuItem*)
{
    menuConvertToRules();
}

void ConvertFromRulesCommand(QLXMenuItem*)
{
    menuConvertFromRules();
}

// The cross-walk pane shows the selected assignment item.
void ConvertToRuleClick(DlgPane*, int)
{
    if (DlgMainSelection() == nullptr)
        return;
    LUMNavAsgnItem* pItem = DlgMainSelection()->CurrentSelection();
    // The result is not needed, since ConvertToRule has shown its own message when it returns
    // false.
    ConvertToRule(pItem);
}

} // namespace

// With false, all three entries are set back to null, so that no command or click leads here any
// longer.
void RuleConvertInstall(bool bInstall)
{
    DlgCommandSeamSet(DlgCommand::ConvertToRules, bInstall ? &ConvertToRulesCommand : nullptr);
    DlgCommandSeamSet(DlgCommand::ConvertFromRules, bInstall ? &ConvertFromRulesCommand : nullptr);
    DlgPaneClickSet(DlgPaneClick::DlgConvertToRule, bInstall ? &ConvertToRuleClick : nullptr);
}
