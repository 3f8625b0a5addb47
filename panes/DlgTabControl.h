// The tab strip across the top of every pane and the tabs on it.  Each tab
// carries the pane mode it selects; choosing a tab asks the shown node
// whether it may be left, then shows that node's pane for the new mode.
// The mode keeps its value across selections.
#pragma once

#include "framework/ui/QLXDlgTabControl.h"

class DlgTabControl : public QLXDlgTabControl {
public:
    DlgTabControl(int iWidth, int iHeight);
};

class TabControlItem : public QLXDlgTabControlItem {
public:
    TabControlItem(const TCHAR* pCaption, int iValue);

    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTabControlItem* pNewItem) override;
    int Value() const noexcept { return iValue; }

    // One tab of a pane's set: caption, mode, and whether it is the pane's own.
    struct Spec {
        const TCHAR* pCaption;
        int iValue;
        bool bOwn;
    };

private:
    int iValue;
};
