// The toolkit's tab control and the objects behind its tabs.  The control
// owns the items added to it.  Only a click or key of the user runs the
// selection protocol: the current tab's item may refuse to be left
// (SelectChanging, asked with no new item), and the new tab's item hears
// Select(true); the tab being left hears nothing.  Select by program tells nobody.
#pragma once

#include <vector>

#include "framework/ui/QLXDlgSuperclass.h"

#include <commctrl.h>

class QLXDlgTabControlItem {
public:
    explicit QLXDlgTabControlItem(const TCHAR* pLabel);
    virtual ~QLXDlgTabControlItem();
    QLXDlgTabControlItem(const QLXDlgTabControlItem&) = delete;
    QLXDlgTabControlItem& operator=(const QLXDlgTabControlItem&) = delete;

    virtual void ReservedA();
    virtual void ReservedB();
    virtual const TCHAR* Label();
    virtual void Select(bool bSelected);
    virtual bool SelectChanging(QLXDlgTabControlItem* pNewItem);

    void* Owner() const noexcept { return pOwner; }

protected:
    TCHAR* pLabelText = nullptr;
    void* pOwner = nullptr;

    friend class QLXDlgTabControl;
};

class QLXDlgTabControl : public QLXDlgSuperclassItem {
public:
    QLXDlgTabControl(int iWidth, int iHeight, const TCHAR* pToolTipText = nullptr, DWORD iHelpId = 0,
                     bool bUnitsAsGiven = false);
    ~QLXDlgTabControl() override;

    static void InitModule();

    // The tab control frames the controls of its page, its siblings: once
    // they all exist it goes below them, and it is clipped by them, so that
    // its own repainting (a tab chosen, its border set) never paints over
    // them.
    void Init() override;

    virtual void SelectionChanged(QLXDlgTabControlItem* pItem);
    // 1 keeps the current tab.
    virtual LRESULT SelectionChanging(QLXDlgTabControlItem* pItem, QLXDlgTabControlItem* pNewItem);

    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool IsANSIControl() override;

    // A negative position: after the last tab.  The item is appended to Items
    // whatever its position.
    QLXDlgTabControlItem* Add(void* pOwner, QLXDlgTabControlItem* pItem, int iPosition);
    // Removes the tab and deletes the item.
    void Delete(QLXDlgTabControlItem* pItem);
    // Removes every tab; the items stay.
    void DeleteAll();
    int FindItem(QLXDlgTabControlItem* pItem);
    void FindItem(int iIndex, TCITEM* pRecord);
    QLXDlgTabControlItem* FindByLabel(const TCHAR* pText);
    void ItemUpdate(QLXDlgTabControlItem* pItem);
    bool Select(QLXDlgTabControlItem* pItem);
    void SelectNone();
    const std::vector<QLXDlgTabControlItem*>& Items() const noexcept { return vItems; }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:

    int iWidth;
    int iHeight;
    bool bButtons = false;
    bool bFixedWidth = false;
    std::vector<QLXDlgTabControlItem*> vItems;
};
