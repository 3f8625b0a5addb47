// The Edit panes of the imported element trees (curriculum standards, gap
// analysis, mastery grid, articulation): a category's, a heading's or an
// item's text, shown read-only (it comes from the framework or agreement the
// elements were imported from), with its source id and "Modified" box.  Gap
// and grid items also show their mastery level, which the user may change.
// Their move buttons stay disabled.  An empty description refuses leaving
// the node with the level's message.
//
// The pane holds a copy of the element's whole fixed data; the controls
// show it, and leaving the node compares it with the element, records the
// old values for undo when the text or the category flag differ, and copies
// it back.
#pragma once

#include "panes/DlgPaneFrame.h"

class QLXDlgButton;

// Node is the category, heading or item node of one tree; Elem its record.
template <class Node, class Elem>
class DlgElemEdit : public DlgPaneFrame {
public:
    using Data = typename Elem::Data;

    DlgElemEdit(DlgPaneMain pMain, const TCHAR* pClassName);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;

    // Whether the pane's copy differs from the element's data in the fields
    // the pane compares (the mastery level is not one of them).
    static bool Changed(const Data& a, const Data& b) noexcept;

    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    QLXDlgItem* SourceIdField() const noexcept { return pSourceId; }
    QLXDlgItem* ModifiedBox() const noexcept { return pModified; }
    QLXDlgButton* MoveUpButton() const noexcept { return pMoveUp; }
    QLXDlgButton* MoveDownButton() const noexcept { return pMoveDown; }
    // Gap and grid items only, else null.
    QLXDlgItem* MasteryField() const noexcept { return pMastery; }
    // The articulation category only, else null.
    QLXDlgButton* MatchButton() const noexcept { return pMatch; }
    const TCHAR* Description() const noexcept { return tDescription; }
    const Data& Buffer() const noexcept { return sData; }
    Node* Shown() const noexcept { return pNode; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    void FieldsIn() noexcept;
    void FieldsOut() noexcept;

    Data sData{};
    TCHAR tDescription[2049] = {};
    TCHAR tSourceId[33] = {};
    bool bIsModified = false;
    ULONG uMastery = 0;
    QLXDlgItem* pDescription = nullptr;
    QLXDlgItem* pSourceId = nullptr;
    QLXDlgItem* pModified = nullptr;
    QLXDlgItem* pMastery = nullptr;
    QLXDlgButton* pMoveUp = nullptr;
    QLXDlgButton* pMoveDown = nullptr;
    QLXDlgButton* pMatch = nullptr;
    Node* pNode = nullptr;
};
