/*
 * Runs a tab control whose tabs each carry a pointer to their item in lParam. That pointer links
 * the two sides: FindItem turns an item into its tab's index, and Notify turns the current tab
 * back into an item to ask or tell it about a selection. The vector of items serves ownership and
 * the search by label, not tab order. Calls that touch tabs need the control's window and throw
 * without it.
 */
#include "framework/ui/QLXDlgTabControl.h"

#include <algorithm>

#include "framework/core/QLXError.h"
#include "framework/core/QLXLogTest.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"
#include "framework/ui/QLXDlgSuperclass.h"

namespace {

// Building this object only stores its arguments; the class itself is registered by InitModule.
QLXDlgSuperclass gTabClass(TEXT("qlxtabctrl"), WC_TABCONTROL, &QLXDlgTabControl::WindowProc, sizeof(LONG_PTR),
                           TEXT("QLXDlgTabControl::InitModule()"), TEXT("Unable to get tab-control class information"),
                           TEXT("Unable to register new qlxtabctrl class"));

} // namespace

QLXDlgTabControlItem::QLXDlgTabControlItem(const TCHAR* pLabel)
    : pLabelText(QLXStrDup(pLabel))
{
}

QLXDlgTabControlItem::~QLXDlgTabControlItem()
{
    // Matches the array that QLXStrDup returned, so a replacement label has to come from new[]
    // too.
    delete[] pLabelText;
}

void QLXDlgTabControlItem::ReservedA() {}
void QLXDlgTabControlItem::ReservedB() {}
// Add, ItemUpdate and FindByLabel all read the label through this virtual. An override whose text
// changes needs ItemUpdate before the tab shows the new text.
const TCHAR* QLXDlgTabControlItem::Label() { return pLabelText; }
void QLXDlgTabControlItem::Select(bool) {}
// True lets the user leave the tab. Notify passes a null new item, so an override must not
// dereference it unchecked.
bool QLXDlgTabControlItem::SelectChanging(QLXDlgTabControlItem*) { return true; }

void QLXDlgTabControl::InitModule()
{
    QLXDlgItem::InitModule();
    gTabClass.Register();
}

QLXDlgTabControl::QLXDlgTabControl(int cx, int cy, const TCHAR* pTip, DWORD iHelp, bool bUnitsAsGiven)
    : iWidth(cx), iHeight(cy)
{
    // Done by every constructor, since the class must exist before a dialog creates the control;
    // after the first attempt Register returns at once.
    InitModule();
    Place(TEXT("QLXDlgTabControl"), TEXT("qlxtabctrl"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, cx, cy,
          bUnitsAsGiven, pTip, iHelp);
}

void QLXDlgTabControl::Init()
{
    QLXDlgSuperclassItem::Init();
    // The flags leave position, size and activation alone and draw nothing; only the stacking
    // order changes.
    if (HWND h = LiveHandle(); h != nullptr)
        ::SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

QLXDlgTabControl::~QLXDlgTabControl()
{
    // Also frees the items whose tabs DeleteAll removed. Each item must come from new and be in
    // the list once.
    for (QLXDlgTabControlItem* p : vItems)
        delete p;
    vItems.clear();
}

bool QLXDlgTabControl::IsANSIControl()
{
    return false;
}

void QLXDlgTabControl::SelectionChanged(QLXDlgTabControlItem* pItem)
{
    if (pItem != nullptr)
        pItem->Select(true);
}

LRESULT QLXDlgTabControl::SelectionChanging(QLXDlgTabControlItem* pItem, QLXDlgTabControlItem* pNewItem)
{
    if (pItem == nullptr)
        return 0;
    // The sense turns round here: the item's true means go ahead, which the control expects as 0,
    // and false becomes 1.
    return pItem->SelectChanging(pNewItem) ? 0 : 1;
}

QLXDlgTabControlItem* QLXDlgTabControl::Add(void* pOwner, QLXDlgTabControlItem* pItem, int iPosition)
{
    const TCHAR* pLocation = TEXT("QLXDlgTabControl::Add()");
    HWND h = Window(pLocation);
    pItem->pOwner = pOwner;
    // With three tabs a negative position becomes 3, the index just past the last one.
    if (iPosition < 0)
        iPosition = TabCtrl_GetItemCount(h);
    TCITEM tTab{};
    tTab.mask = TCIF_TEXT | TCIF_PARAM;
    tTab.pszText = const_cast<TCHAR*>(pItem->Label());
    tTab.iImage = 0;
    tTab.lParam = reinterpret_cast<LPARAM>(pItem);
    if (TabCtrl_InsertItem(h, iPosition, &tTab) < 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to add item: %s,%d"), pItem->Label(), e.Int());
    }
    // Reached only once the tab exists; if the insertion throws, the item is not in the list and
    // still belongs to the caller.
    vItems.push_back(pItem);
    return pItem;
}

void QLXDlgTabControl::Delete(QLXDlgTabControlItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTabControl::Delete()");
    // Throws for an item without a tab, so after DeleteAll the remaining items can go only with
    // the control. The tab is removed before its item is freed, because its lParam points there.
    int iIndex = FindItem(pItem);
    if (!TabCtrl_DeleteItem(Window(pLocation), iIndex)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to delete item: %d, %d"), iIndex, e.Int());
    }
    std::vector<QLXDlgTabControlItem*> vKept;
    for (QLXDlgTabControlItem* p : vItems)
        if (p != pItem)
            vKept.push_back(p);
    // Exactly one entry must have dropped out: of 4 items 3 stay, and 3 + 1 is 4. An item that was
    // not listed leaves 4, and 5 differs from 4, so nothing is freed.
    if (vKept.size() + 1 != vItems.size())
        throw new QLXFatalError(pLocation, TEXT("Unable to find item: %d, %d"), static_cast<int>(vKept.size()),
                                static_cast<int>(vItems.size()));
    vItems.swap(vKept);
    delete pItem;
}

void QLXDlgTabControl::DeleteAll()
{
    HWND h = Window(TEXT("QLXDlgTabControl::DeleteAll()"));
    // Backwards, because deleting a tab moves the later ones down: three tabs go as 2, 1, 0.
    for (int i = TabCtrl_GetItemCount(h) - 1; i >= 0; --i)
        TabCtrl_DeleteItem(h, i);
}

int QLXDlgTabControl::FindItem(QLXDlgTabControlItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTabControl::FindItem()");
    // The control is searched, not the vector, whose order can differ: after A and B, adding C at
    // position 0 gives the tabs C, A, B but the list A, B, C, and A has index 1.
    HWND h = Window(pLocation);
    // Reads on until the control refuses an index: an item without a tab ends
    // with the index one past the last tab.
    for (int i = 0; i >= 0; ++i) {
        TCITEM tTab{};
        tTab.mask = TCIF_PARAM;
        if (!TabCtrl_GetItem(h, i, &tTab)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, pLocation, TEXT("Unable to Get Item: %d,%d"), i, e.Int());
        }
        if (reinterpret_cast<QLXDlgTabControlItem*>(tTab.lParam) == pItem)
            return i;
    }
    const QLXOSCode e = QLXLastError();
    throw new QLXFatalError(e, pLocation, TEXT("Unable to find item: %d, %d"), TabCtrl_GetItemCount(h), e.Int());
}

void QLXDlgTabControl::FindItem(int iIndex, TCITEM* pRecord)
{
    // The whole record is overwritten, whatever the caller had put in it. Notify needs only lParam
    // from it.
    const TCHAR* pLocation = TEXT("QLXDlgTabControl::FindItem()");
    *pRecord = TCITEM{};
    pRecord->mask = TCIF_TEXT | TCIF_IMAGE | TCIF_RTLREADING | TCIF_PARAM | TCIF_STATE;
    if (!TabCtrl_GetItem(Window(pLocation), iIndex, pRecord)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to find item: %d, %d"), iIndex, e.Int());
    }
}

QLXDlgTabControlItem* QLXDlgTabControl::FindByLabel(const TCHAR* pText)
{
    // Compares exactly, case included; of equal labels the one added first wins. Items whose tabs
    // DeleteAll removed are still found.
    for (QLXDlgTabControlItem* p : vItems)
        if (_tcscmp(p->Label(), pText) == 0)
            return p;
    return nullptr;
}

void QLXDlgTabControl::ItemUpdate(QLXDlgTabControlItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTabControl::ItemUpdate()");
    int iIndex = FindItem(pItem);
    TCITEM tTab{};
    // Only the text is named in the mask, so the item pointer in lParam stays as it is.
    tTab.mask = TCIF_TEXT;
    tTab.pszText = const_cast<TCHAR*>(pItem->Label());
    if (!TabCtrl_SetItem(Window(pLocation), iIndex, &tTab))
        throw new QLXFatalError(QLXLastError(), pLocation, TEXT("!TabCtrl_SetItem(Handle(),iItemIndex,&tcItem)"));
}

bool QLXDlgTabControl::Select(QLXDlgTabControlItem* pItem)
{
    int iIndex = FindItem(pItem);
    // TabCtrl_SetCurSel returns the index of the tab selected before, not that of the new one.
    return TabCtrl_SetCurSel(Window(TEXT("QLXDlgTabControl::Select()")), iIndex) >= 0;
}

void QLXDlgTabControl::SelectNone()
{
    TabCtrl_DeselectAll(Window(TEXT("QLXDlgTabControl::SelectNone()")), FALSE);
}

LRESULT QLXDlgTabControl::Notify(HWND, UINT, WPARAM, LPARAM lParam, bool* pHandled)
{
    const TCHAR* pLocation = TEXT("QLXDlgTabControl::Notify()");
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr)
        return 0;
    switch (pHeader->code) {
    case TCN_SELCHANGING: {
        *pHandled = true;
        // The control still reports the old tab at this point and does not name the one to come,
        // hence the null new item.
        HWND h = Window(pLocation);
        int iCurrent = TabCtrl_GetCurSel(h);
        QLXDlgTabControlItem* pCurrent = nullptr;
        if (iCurrent >= 0) {
            TCITEM tTab{};
            FindItem(iCurrent, &tTab);
            pCurrent = reinterpret_cast<QLXDlgTabControlItem*>(tTab.lParam);
        }
        return SelectionChanging(pCurrent, nullptr);
    }
    case TCN_SELCHANGE: {
        // By now the control has switched, so the current index is that of the new tab.
        int iCurrent = TabCtrl_GetCurSel(Window(pLocation));
        if (iCurrent < 0)
            throw new QLXFatalError(pLocation, TEXT("iCurrentItemIndex<0"));
        TCITEM tTab{};
        FindItem(iCurrent, &tTab);
        auto* pItem = reinterpret_cast<QLXDlgTabControlItem*>(tTab.lParam);
        QLXLogTestTrace(TEXT("QLXDlgTabControl::Notify(TCS_SELCHANGE,%s)"), pItem != nullptr ? pItem->Label() : TEXT(""));
        SelectionChanged(pItem);
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT QLXDlgTabControl::Command(HWND, UINT, WPARAM, LPARAM)
{
    // Zero sends the message on to the system class in WindowProc; an override that returns
    // anything else ends it there with that result.
    return 0;
}

LRESULT CALLBACK QLXDlgTabControl::WindowProc(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return QLXWinBarrier(TEXT("QLXDlgTabControl::WindowProc()"), 0, [&]() -> LRESULT {
        auto* pTab = dynamic_cast<QLXDlgTabControl*>(QLXWinBoundGet(h));
        // A window without a bound tab control, and the last message of each window, go straight
        // to the system procedure.
        if (pTab != nullptr && uMsg != WM_NCDESTROY) {
            LRESULT r = pTab->Command(h, uMsg, wParam, lParam);
            if (r != 0)
                return r;
        }
        return gTabClass.CallBase(h, uMsg, wParam, lParam);
    });
}
