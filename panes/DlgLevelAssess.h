// The level panes under a course: the mastery levels for inclusion on the
// TRAK report, the levels taught to, and the assignment, gap and grid
// mastery levels.  Each shows one list in which the level of every task or
// element is typed in place; one visit undoes as one step.
#pragma once

#include "lists/AssessLevelLists.h"
#include "panes/DlgPaneFrame.h"

// The list's window is there, in its dialog, with its columns: the
// widening of a column can be asked of it (not before the columns are made
// nor while the main window goes).
bool DlgListColumnsLive(QLXDlgListView* pList);

class DlgLevelAssess : public DlgPaneFrame {
public:
    // bMastery: the levels-taught-to pane (the four-column list and the legend).
    DlgLevelAssess(DlgPaneMain pMain, const TCHAR* pClassName, LevelListKind eKind, bool bMastery);
    ~DlgLevelAssess() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    void UndoRefresh(bool bBefore) override;

    AssessLevelList* List() const noexcept { return pList; }
    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    // The status text the levels-taught-to pane shows for a course legend.
    static QLXString LegendText(const std::wstring& tLegend);

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    void WidenDescription();

    const LevelListKind eKind;
    const bool bMastery;
    TCHAR tDescription[2080] = {};
    QLXDlgItem* pDescription = nullptr;
    AssessLevelList* pList = nullptr;
    int iUndoRow = -1;
};

class DlgTaskLevelAssess : public DlgLevelAssess {
public:
    explicit DlgTaskLevelAssess(DlgPaneMain pMain)
        : DlgLevelAssess(pMain, TEXT("DlgTaskLevelAssess"), LevelListKind::Task, false) {}
};
class DlgTaskMasteryAssess : public DlgLevelAssess {
public:
    explicit DlgTaskMasteryAssess(DlgPaneMain pMain)
        : DlgLevelAssess(pMain, TEXT("DlgTaskMasteryAssess"), LevelListKind::Task, true) {}
};
class DlgAsgnLevelAssess : public DlgLevelAssess {
public:
    explicit DlgAsgnLevelAssess(DlgPaneMain pMain)
        : DlgLevelAssess(pMain, TEXT("DlgAsgnLevelAssess"), LevelListKind::Asgn, false) {}
};
class DlgGapLevelAssess : public DlgLevelAssess {
public:
    explicit DlgGapLevelAssess(DlgPaneMain pMain)
        : DlgLevelAssess(pMain, TEXT("DlgGapLevelAssess"), LevelListKind::Gap, false) {}
};
class DlgGridLevelAssess : public DlgLevelAssess {
public:
    explicit DlgGridLevelAssess(DlgPaneMain pMain)
        : DlgLevelAssess(pMain, TEXT("DlgGridLevelAssess"), LevelListKind::Grid, false) {}
};
