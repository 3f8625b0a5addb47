// The Edit panes of the curriculum standards: a category's, a heading's and
// an item's text, shown read-only (the text comes from the framework the
// standards were imported from), with its source id and "Modified" box.
// Their move buttons stay disabled.  An empty description refuses leaving
// the node with the level's message.
#pragma once

#include "model/LUMTRAKCurrElem.h"
#include "panes/DlgPaneFrame.h"

class QLXDlgButton;

// Node is LUMNavCurrCategory, LUMNavCurrHeading or LUMNavCurrItem.
template <class Node>
class DlgCurrEdit : public DlgPaneFrame {
public:
    DlgCurrEdit(DlgLUMTRAK* pMain, const TCHAR* pClassName);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;

    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    QLXDlgButton* MoveUpButton() const noexcept { return pMoveUp; }
    QLXDlgButton* MoveDownButton() const noexcept { return pMoveDown; }
    const TCHAR* Description() const noexcept { return tDescription; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    TCHAR tDescription[2049] = {};
    TCHAR tSourceId[33] = {};
    bool bIsModified = false;
    QLXDlgItem* pDescription = nullptr;
    QLXDlgItem* pSourceId = nullptr;
    QLXDlgItem* pModified = nullptr;
    QLXDlgButton* pMoveUp = nullptr;
    QLXDlgButton* pMoveDown = nullptr;
    Node* pNode = nullptr;
};

class LUMNavCurrCategory;
class LUMNavCurrHeading;
class LUMNavCurrItem;

class DlgCurrCategoryEdit : public DlgCurrEdit<LUMNavCurrCategory> {
public:
    explicit DlgCurrCategoryEdit(DlgLUMTRAK* pMain);
};

class DlgCurrHeadingEdit : public DlgCurrEdit<LUMNavCurrHeading> {
public:
    explicit DlgCurrHeadingEdit(DlgLUMTRAK* pMain);
};

class DlgCurrItemEdit : public DlgCurrEdit<LUMNavCurrItem> {
public:
    explicit DlgCurrItemEdit(DlgLUMTRAK* pMain);
};
