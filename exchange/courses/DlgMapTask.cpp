/*
 * Runs the dialog that pairs tasks of an original course with tasks of a master course. Init
 * builds the two trees and InitFields fills both from the courses, then prunes the master tree by
 * the pairs already held in the original tasks' vChildren. Selecting an item goes through
 * DlgMapTaskItem::Select to the dialog, which moves the check marks; Map only adds to mTaskMaps,
 * so the trees and labels stay as they were filled. Done and Repeat end the dialog with 1 and 0,
 * and bButton lets Run tell a button from a closed window.
 */
#include "exchange/courses/DlgMapTask.h"

#include <algorithm>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXDlgText.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKTask.h"

namespace {

constexpr int TreeChars = 38;
// The trees start at row 2 and take rows 2 to 21, which puts ButtonRow at 23 with one row free
// between.
constexpr int TreeRows = 20;
// The buttons' row, below the trees.
constexpr int ButtonRow = 2 + TreeRows + 1;

QLXString OriginalLabel(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    const uint8_t eMode = rCourse.TaskNumbering();
    // vChildren holds the master tasks paired with this one, not its subtasks. With two partners
    // numbered 3 and 5 the label starts with "(2) " and ends with " {Mapped To:3;5}".
    QLXString t = QLXStringFormat(16, TEXT("(%u) "), static_cast<unsigned>(rTask.vChildren.size()));
    t += QLXStringFromW(rTask.NumberAndDescription(eMode));
    if (!rTask.vChildren.empty()) {
        t += TEXT(" {Mapped To:");
        for (size_t i = 0; i < rTask.vChildren.size(); i++) {
            if (i > 0)
                t += TEXT(";");
            t += QLXStringFromW(rTask.vChildren[i]->NumberString(eMode));
        }
        t += TEXT("}");
    }
    return t;
}

QLXString MasterLabel(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    // Counts the elements with a non-zero reference to the task: with one at 2, one at 0 and one
    // without a reference, the label says 1.
    unsigned n = 0;
    for (const LUMTRAKCurrElem* e : rCourse.vCurrElems)
        if (const LUMTRAKCurrRef* r = e->CurrRef(rTask.Id()); r != nullptr && r->Value() != 0)
            n++;
    return QLXStringFromW(rTask.NumberAndDescription(rCourse.TaskNumbering())) +
           QLXStringFormat(32, TEXT(" (X-Walked Items:%u)"), n);
}

// A button of the dialog: tells it that it ended through a button.
class MapTaskButtonEnd : public QLXDlgButtonEnd {
public:
    MapTaskButtonEnd(DlgMapTask* pOwner, const TCHAR* pCaption, int iResult)
        : QLXDlgButtonEnd(pCaption, iResult), pMap(pOwner)
    {
    }
    void Click() override
    {
        pMap->ButtonPressed();
        QLXDlgButtonEnd::Click();
    }

private:
    DlgMapTask* pMap;
};

class MapTaskButtonMap : public QLXDlgButton {
public:
    explicit MapTaskButtonMap(DlgMapTask* pOwner) : QLXDlgButton(TEXT("Map")), pMap(pOwner) {}
    void Click() override { pMap->Map(); }

private:
    DlgMapTask* pMap;
};

class MapTaskButtonErase : public QLXDlgButton {
public:
    explicit MapTaskButtonErase(DlgMapTask* pOwner) : QLXDlgButton(TEXT("Erase")), pMap(pOwner) {}
    void Click() override { pMap->Erase(); }

private:
    DlgMapTask* pMap;
};

} // namespace

DlgMapTaskItem::DlgMapTaskItem(DlgMapTask* pOwner, LUMTRAKTask* pTaskIn, bool bOriginalIn, QLXString tLabelIn)
    : pTask(pTaskIn), bOriginal(bOriginalIn), tLabel(std::move(tLabelIn)), pDialog(pOwner)
{
}

unsigned DlgMapTaskItem::ItemCount()
{
    return pTask->pChild != nullptr ? 1u : 0u;
}

void DlgMapTaskItem::Select(bool bSelected)
{
    if (bSelected)
        pDialog->Select(this);
}

DlgMapTaskTree::DlgMapTaskTree(DlgMapTask* pOwner, LUMTRAKCourse* pCourseIn, bool bMasterIn)
    : QLXDlgTreeView(TreeChars, TreeRows), pCourse(pCourseIn), bMaster(bMasterIn), pDialog(pOwner)
{
    HasButtonsSet(true);
    HasLinesSet(true);
    LinesAtRootSet(true);
    ShowSelAlwaysSet(true);
    CheckBoxesSet(bMaster);
}

// A parent is looked up among the items made so far, so vTasks must list a parent before its
// subtasks; otherwise the subtask is appended with a null parent.
void DlgMapTaskTree::Fill()
{
    for (LUMTRAKTask* t : pCourse->vTasks) {
        QLXString tLabel = bMaster ? MasterLabel(*pCourse, *t) : OriginalLabel(*pCourse, *t);
        auto* pItem = new DlgMapTaskItem(pDialog, t, !bMaster, std::move(tLabel));
        DlgMapTaskItem* pParent = nullptr;
        if (t->pParent != nullptr)
            for (DlgMapTaskItem* p : vItems)
                if (p->pTask == t->pParent)
                    pParent = p;
        // the tree owns the item once it holds it
        vItems.push_back(pItem);
        Append(pDialog, pItem, pParent);
    }
}

// Each pass removes at most one childless item and then starts over, because erase invalidates the
// iterator and a removed leaf can leave its parent childless. With A over B over C and none
// offered, the passes remove C, then B, then A, and a fourth finds nothing. Every repeat follows
// an erase, so the loop ends.
void DlgMapTaskTree::Prune()
{
    for (bool bRemoved = true; bRemoved;) {
        bRemoved = false;
        for (auto it = vItems.begin(); it != vItems.end(); ++it) {
            DlgMapTaskItem* p = *it;
            const bool bOffered = !p->pTask->IsCurrRefEmpty(*pCourse) && !pDialog->IsMapped(p->pTask);
            if (bOffered) {
                p->bBox = true;
                CheckBoxEnable(p, true, 0);
                continue;
            }
            // An item not offered but with items below it stays as their outline, without a box; a
            // later pass looks at it again if something goes.
            if (ItemHasChildrenInTree(p)) {
                CheckBoxEnable(p, false, 0);
                continue;
            }
            // Taken out of vItems first, so that a failing Delete cannot bring the loop back to
            // the same item. In that case p is not deleted, since the control still holds it.
            vItems.erase(it);
            try {
                Delete(p);
                delete p;
            } catch (QLXError* e) {
                // the item stays in the control; pruning goes on without it
                QLXErrorLogQuiet(e);
            }
            bRemoved = true;
            break;
        }
    }
}

DlgMapTask::DlgMapTask(LUMTRAKCourse* pOriginalIn, LUMTRAKCourse* pMasterIn, const TCHAR* pSummary)
    : QLXDlg(TEXT("Map Tasks Between Task Lists")), pOriginal(pOriginalIn), pMaster(pMasterIn)
{
    QLXStrCopy(tSummary, QLXCount(tSummary), pSummary != nullptr ? pSummary : TEXT(""));
}

DlgMapTask::~DlgMapTask() = default;

void DlgMapTask::Init()
{
    Add(0, 0, new QLXDlgStringDO(tSummary, SummaryChars, 80));
    Add(1, 0, new QLXDlgText(TEXT("Original")));
    Add(1, 40, new QLXDlgText(TEXT("Master")));
    pOriginalTree = new DlgMapTaskTree(this, pOriginal, false);
    pMasterTree = new DlgMapTaskTree(this, pMaster, true);
    Add(2, 0, pOriginalTree);
    Add(2, 40, pMasterTree);
    Add(ButtonRow, 13, new MapTaskButtonEnd(this, TEXT("Done"), 1));
    Add(ButtonRow, 20, new MapTaskButtonEnd(this, TEXT("Repeat"), 0));
    Add(ButtonRow, 30, new MapTaskButtonMap(this));
    Add(ButtonRow, 37, new MapTaskButtonErase(this));
    QLXDlg::Init();
}

void DlgMapTask::InitFields()
{
    QLXDlg::InitFields();
    pOriginalTree->Fill();
    pMasterTree->Fill();
    pMasterTree->Prune();
    for (DlgMapTaskTree* pTree : {pOriginalTree, pMasterTree})
        for (DlgMapTaskItem* p : pTree->vItems)
            if (pTree->ItemHasChildrenInTree(p))
                pTree->Expand(p, true);
}

INT_PTR DlgMapTask::Run(bool bDisplayOnly)
{
    // Reset for each run, or a button of an earlier run would count for this one.
    bButton = false;
    const INT_PTR r = QLXDlg::Run(bDisplayOnly);
    // Closing the window is "Done": otherwise only a button would end the cycle.
    return bButton ? r : 1;
}

bool DlgMapTask::IsMapped(const LUMTRAKTask* pTask) const
{
    return std::any_of(pOriginal->vTasks.begin(), pOriginal->vTasks.end(), [pTask](const LUMTRAKTask* t) {
        return std::find(t->vChildren.begin(), t->vChildren.end(), pTask) != t->vChildren.end();
    });
}

DlgMapTaskItem* DlgMapTask::ItemPtr(const LUMTRAKTask* pTask) const
{
    if (pMasterTree == nullptr)
        return nullptr;
    for (DlgMapTaskItem* p : pMasterTree->vItems)
        if (p->pTask == pTask)
            return p;
    return nullptr;
}

void DlgMapTask::Select(DlgMapTaskItem* pItem)
{
    if (pMasterTree == nullptr)
        return;
    // Marks of the previous selection go first, so a selected master item ends with them cleared
    // and adds none.
    CheckedClear();
    if (!pItem->bOriginal)
        return;
    pMasterTree->SelectNone();
    for (LUMTRAKTask* m : pItem->pTask->vChildren)
        if (DlgMapTaskItem* p = ItemPtr(m)) {
            vChecked.push_back(p);
            pMasterTree->EnsureVisible(p);
            pMasterTree->CheckStateSet(p, 1);
        }
}

void DlgMapTask::CheckedClear()
{
    for (DlgMapTaskItem* p : vChecked) {
        // An offered item keeps its box and loses only the check; an outline item goes back to
        // having no box, as Prune left it.
        if (p->bBox)
            pMasterTree->CheckStateSet(p, 0);
        else
            pMasterTree->CheckBoxEnable(p, false, 0);
    }
    vChecked.clear();
}

void DlgMapTask::Map()
{
    auto* pSelected = dynamic_cast<DlgMapTaskItem*>(pOriginalTree->Selected());
    if (pSelected == nullptr) {
        pQLXApp->Error(TEXT("No Original Item Selected"));
        return;
    }
    // Marks set by Select count like the user's own: one partner shown plus one box ticked by hand
    // makes two, and the pair is refused.
    std::vector<DlgMapTaskItem*> vOn;
    for (DlgMapTaskItem* p : pMasterTree->vItems)
        if (pMasterTree->CheckStateGet(p) == 1)
            vOn.push_back(p);
    if (vOn.empty()) {
        pQLXApp->Error(TEXT("No Mapped Item Checked"));
        return;
    }
    if (vOn.size() > 1) {
        pQLXApp->Error(TEXT("Too Many Mapped Items Checked: %d"), static_cast<int>(vOn.size()));
        return;
    }
    mTaskMaps.emplace_back(std::make_unique<TaskMapItem>(*pSelected->pTask), std::make_unique<TaskMapItem>(*vOn.front()->pTask));
    pQLXApp->Debug(TEXT("%s -> %s"), QLXStringFromW(pSelected->pTask->Description()).c_str(),
                   QLXStringFromW(vOn.front()->pTask->Description()).c_str());
}

void DlgMapTask::Erase()
{
    pOriginal->DeleteTaskMapItems();
    pOriginal->TaskMapClear();
    mTaskMaps.clear();
    // Without this mark Run would turn the 0 passed to EndDialog into 1, the answer for Done.
    ButtonPressed();
    ValueGet();
    Term();
    EndDialog(Handle(), 0);
}
