// The tab strip across the top of every pane and the tabs on it.  Each tab
// carries the pane mode it selects; choosing a tab asks the shown node
// whether it may be left, then shows that node's pane for the new mode.
// The mode keeps its value across selections.
#pragma once

#include "framework/ui/QLXDlgTabControl.h"
#include "nav/LUMNavPaneMode.h"

class DlgTabControl : public QLXDlgTabControl {
public:
    DlgTabControl(int iWidth, int iHeight);

    // A tab's room around its caption, narrower than the control's own so
    // that two rows of tabs stay above the page's first row of fields.
    void PaddingSet();
    static constexpr int kPaddingX = 4;
    static constexpr int kPaddingY = 1;
};

class TabControlItem : public QLXDlgTabControlItem {
public:
    TabControlItem(const TCHAR* pCaption, int iValue);

    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTabControlItem* pNewItem) override;
    int Value() const noexcept { return iValue; }

    // One tab of a pane's set: caption, pane mode (LUMNavPaneMode), and
    // whether it is the pane's own.
    struct Spec {
        const TCHAR* pCaption;
        int iValue;
        bool bOwn;
    };

private:
    int iValue;
};
