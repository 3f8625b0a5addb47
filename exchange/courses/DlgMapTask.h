// The dialog "Map Tasks Between Task Lists": the original course's tasks on
// the left, on the right the master's cross-walked tasks that nobody maps
// yet (with the outline above them), each with a check box.  Selecting a
// task checks the master tasks it is paired with; "Map" pairs the selected
// original task with the one checked master task.
#pragma once

#include <vector>

#include "exchange/courses/LUMTaskMapping.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgTreeView.h"

class DlgMapTask;
class DlgMapTaskTree;

// One task in one of the two trees.
class DlgMapTaskItem : public QLXDlgTreeViewItem {
public:
    DlgMapTaskItem(DlgMapTask* pOwner, LUMTRAKTask* pTaskIn, bool bOriginalIn, QLXString tLabelIn);
    unsigned ItemCount() override;
    const TCHAR* Label() override { return tLabel.c_str(); }
    // Checks, in the master tree, the partners of the selected task.
    void Select(bool bSelected) override;

    LUMTRAKTask* pTask;
    bool bOriginal;
    QLXString tLabel;
    // A master item offered for mapping (the others show no box).
    bool bBox = false;

private:
    DlgMapTask* pDialog;
};

class DlgMapTaskTree : public QLXDlgTreeView {
public:
    DlgMapTaskTree(DlgMapTask* pOwner, LUMTRAKCourse* pCourseIn, bool bMasterIn);
    // One item per task, nested by the matching walk's parents.
    void Fill();
    // Leaves in the master tree only the cross-walked tasks nobody maps yet,
    // with the items above them (those without a check box).
    void Prune();

    LUMTRAKCourse* pCourse;
    bool bMaster;
    std::vector<DlgMapTaskItem*> vItems;

private:
    DlgMapTask* pDialog;
};

class DlgMapTask : public QLXDlg {
public:
    static constexpr int SummaryChars = 255;

    DlgMapTask(LUMTRAKCourse* pOriginalIn, LUMTRAKCourse* pMasterIn, const TCHAR* pSummary);
    ~DlgMapTask() override;
    void Init() override;
    // Fills and prunes the trees once their windows exist.
    void InitFields() override;
    // 1 for "Done" and for a window closed without a button, 0 for "Repeat"
    // and "Erase".
    INT_PTR Run(bool bDisplayOnly = false) override;

    void LoadMaps(LUMTRAKCourse& rCourse) { TaskMapItem::TaskMapLoad(mTaskMaps, rCourse); }
    void SaveMaps(LUMTRAKCourse& rCourse) { TaskMapItem::TaskMapSave(mTaskMaps, rCourse); }
    // Pairs the selected original task with the one checked master task.
    void Map();
    // Forgets every pair, saved and automatic, and ends the dialog with 0.
    void Erase();
    // Whether some original task is paired with the master task.
    bool IsMapped(const LUMTRAKTask* pTask) const;
    // The master tree's item of a task, or null when it is not in the tree.
    DlgMapTaskItem* ItemPtr(const LUMTRAKTask* pTask) const;
    // The selection's partners, checked in the master tree.
    void Select(DlgMapTaskItem* pItem);
    // The partners checked for the last selection back as they were.
    void CheckedClear();
    void ButtonPressed() noexcept { bButton = true; }

    LUMTRAKCourse* pOriginal;
    LUMTRAKCourse* pMaster;
    TCHAR tSummary[SummaryChars + 1] = {};
    DlgMapTaskTree* pOriginalTree = nullptr;
    DlgMapTaskTree* pMasterTree = nullptr;
    std::vector<DlgMapTaskItem*> vChecked;
    TaskMapItem::Pairs mTaskMaps;

private:
    bool bButton = false;
};
