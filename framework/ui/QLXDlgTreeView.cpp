/*
 * Puts the Win32 tree-view control behind a C++ dialog item, with an object standing for each
 * node. Add() stores the item's address in the node's lParam and records it in a registry and a
 * handle map; notifications come back from that address to the item's virtual methods. Messages
 * pass from WindowProc() to Command(), and WM_NOTIFY goes on to Notify(), which drives selection,
 * expansion, labels, drawing and tips. Style options alter the dialog template, so they must be
 * set before the dialog makes the window; Init() then finishes the live control. Moving an item
 * gives its siblings new order keys and has the control sort them.
 */
#include "framework/ui/QLXDlgTreeView.h"

#include <algorithm>
#include <set>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXLogTest.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"
#include "framework/ui/QLXDlgSuperclass.h"
#include "framework/ui/QLXMenu.h"

namespace {

// The class name here must match the one the constructor gives to Place(), or a new tree's
// messages would not reach WindowProc(). Messages that WindowProc() leaves alone go to the
// control's own procedure through CallBase().
QLXDlgSuperclass gTreeClass(TEXT("qlxtreeview"), WC_TREEVIEW, &QLXDlgTreeView::WindowProc, sizeof(LONG_PTR),
                            TEXT("QLXDlgTreeView::InitModule()"), TEXT("Unable to get tree-view class information"),
                            TEXT("Unable to register new qlxtreeview class"));

// The handle of an item not yet added.
const HTREEITEM kNoHandle = reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-1));

// For error texts. On a 64-bit build the cast keeps the low 32 bits, so the number cannot be
// turned back into a handle.
int HandleInt(HTREEITEM h) noexcept
{
    return static_cast<int>(reinterpret_cast<INT_PTR>(h));
}

// A null item and a null label both give an empty string, so callers can copy, compare and print
// the result without a test.
const TCHAR* LabelOf(QLXDlgTreeViewItem* pItem)
{
    const TCHAR* p = pItem != nullptr ? pItem->Label() : nullptr;
    return p != nullptr ? p : TEXT("");
}

// Holds good for a TVITEM filled with TVIF_PARAM: the lParam is the address Add() put there, or
// null if none was given.
QLXDlgTreeViewItem* ItemOf(const TVITEM& rItem) noexcept
{
    return reinterpret_cast<QLXDlgTreeViewItem*>(rItem.lParam);
}

} // namespace

// Finds the function at run time, in COMCTL32 on Windows 95 and in USER32 elsewhere.
// GetModuleHandle() does not load a DLL, so the module must already be in the process; a missing
// module or function throws, the latter with pNone as its text.
QLXTrackMouseEventFn QLXTrackMouseEventBind(const TCHAR* pLocation, const TCHAR* pNone)
{
    FARPROC p = nullptr;
    if (QLXApp::IsWin95()) {
        HMODULE h = ::GetModuleHandle(TEXT("COMCTL32.DLL"));
        if (h == nullptr)
            throw new QLXFatalError(QLXLastError(), pLocation, TEXT("hComCtl32==NULL"));
        p = QLXGetProcAddress(h, L"_TrackMouseEvent");
    } else {
        HMODULE h = ::GetModuleHandle(TEXT("USER32.DLL"));
        if (h == nullptr)
            throw new QLXFatalError(QLXLastError(), pLocation, TEXT("hUser32==NULL"));
        p = QLXGetProcAddress(h, L"TrackMouseEvent");
    }
    if (p == nullptr)
        throw new QLXFatalError(pLocation, pNone);
    return reinterpret_cast<QLXTrackMouseEventFn>(reinterpret_cast<void*>(p));
}

// ---- items

QLXDlgTreeViewItem::~QLXDlgTreeViewItem() = default;
// Turned into the expand-button flag by Add(), ChildrenFlagSet() and ItemUpdate(): 0 means no
// button, any other count means one.
unsigned QLXDlgTreeViewItem::ItemCount() { return 0; }
const TCHAR* QLXDlgTreeViewItem::Label() { return TEXT("?"); }
// Null means no menu: ContextMenuShow() then returns without showing anything.
QLXMenu* QLXDlgTreeViewItem::ContextMenu() { return nullptr; }
void QLXDlgTreeViewItem::Delete() {}
bool QLXDlgTreeViewItem::Expanding(bool) { return true; }
bool QLXDlgTreeViewItem::ReservedA() { return true; }
bool QLXDlgTreeViewItem::ReservedB() { return true; }

// The base matches its own handle alone. The tree puts the question to its registered items in
// turn, so an override can answer for further handles.
QLXDlgTreeViewItem* QLXDlgTreeViewItem::FindByParam(HTREEITEM hFind)
{
    return hItem == hFind ? this : nullptr;
}

bool QLXDlgTreeViewItem::ReservedC() { return true; }
bool QLXDlgTreeViewItem::ReservedD() { return true; }
QLXDlgTreeViewItem* QLXDlgTreeViewItem::NavItem() { return this; }
// Called after the selection has moved: first with false on the item left, then with true on the
// item entered.
void QLXDlgTreeViewItem::Select(bool) {}
// Asked of the item about to lose the selection, with the item about to gain it, or null if there
// is none. False keeps the selection where it is.
bool QLXDlgTreeViewItem::SelectChanging(QLXDlgTreeViewItem*) { return true; }

// ---- the tree

void QLXDlgTreeView::InitModule()
{
    QLXDlgItem::InitModule();
    INITCOMMONCONTROLSEX tInit{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&tInit);
    // Comes after InitCommonControlsEx(), because the superclass is built from WC_TREEVIEW, which
    // must be registered before its class information can be read.
    gTreeClass.Register();
}

// No window exists yet: this describes the control for the dialog that will make it. The style
// setters can still change the description until then.
QLXDlgTreeView::QLXDlgTreeView(int cx, int cy, const TCHAR* pTip, DWORD iHelp, bool bUnitsAsGiven)
    : iWidth(cx), iHeight(cy)
{
    InitModule();
    Place(TEXT("QLXDlgTreeView"), TEXT("qlxtreeview"), WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP,
          cx, cy, bUnitsAsGiven, pTip, iHelp);
    // Looked up once per tree, so TrackMouseEvent() need only call through the pointer. If the
    // lookup fails, the constructor throws.
    pTrackMouseEvent = QLXTrackMouseEventBind(TEXT("QLXDlgTreeView::QLXDlgTreeView()"),
                                              TEXT("ToolTip.pTrackMouseEvent==NULL"));
}

// The tree owns the items in its registry, so they must come from new and be registered once, or
// they would be deleted twice. Items taken out by Delete() have left the registry and are not
// freed here.
QLXDlgTreeView::~QLXDlgTreeView()
{
    for (QLXDlgTreeViewItem* p : vRegistry)
        delete p;
    vRegistry.clear();
    mByHandle.clear();
}

bool QLXDlgTreeView::IsANSIControl()
{
    return false;
}

void QLXDlgTreeView::Init()
{
    QLXDlgItem::Init();
    // What the class would do at WM_CREATE: the window is bound to this
    // object only after the dialog has made it.
    HWND h = Window(TEXT("QLXDlgTreeView::Init()"));
    if (bVersion5)
        ::SendMessage(h, CCM_SETVERSION, 5, 0);
    // The control makes its check-box images at the first paint, and then
    // resets every item's box; setting the style again now makes them at once,
    // so states set before the first paint stay (the documented remedy).
    if (bCheckBoxes) {
        // The template has already set the bit, so it is taken off and put back: the control acts
        // on the change. Both calls start from the same saved style, which leaves the other bits
        // as they were.
        LONG_PTR iStyle = ::GetWindowLongPtr(h, GWL_STYLE);
        ::SetWindowLongPtr(h, GWL_STYLE, iStyle & ~static_cast<LONG_PTR>(TVS_CHECKBOXES));
        ::SetWindowLongPtr(h, GWL_STYLE, iStyle | TVS_CHECKBOXES);
    }
    // Notifications in the build's own character form.
    ::SendMessage(h, CCM_SETUNICODEFORMAT, sizeof(TCHAR) == sizeof(wchar_t) ? TRUE : FALSE, 0);
}

// Slower than ItemFromHandle(), which looks in the map: this asks the items through a virtual
// call, in the order they were added, and the first answer wins.
QLXDlgTreeViewItem* QLXDlgTreeView::FindByParam(HTREEITEM hFind)
{
    for (QLXDlgTreeViewItem* p : vRegistry)
        if (QLXDlgTreeViewItem* pFound = p->FindByParam(hFind))
            return pFound;
    return nullptr;
}

bool QLXDlgTreeView::ReservedA() { return true; }
bool QLXDlgTreeView::ReservedB() { return true; }
bool QLXDlgTreeView::ReservedC() { return true; }
bool QLXDlgTreeView::ReservedD() { return true; }
LRESULT QLXDlgTreeView::CustomDraw(NMTVCUSTOMDRAW*) { return 0; }

// Adds to the answer r that CustomDraw() gave and takes no bits away from it. If CustomDraw() has
// drawn the item itself (CDRF_SKIPDEFAULT), the font no longer matters and r goes back untouched.
LRESULT QLXDlgTreeView::LabelFaceDraw(NMTVCUSTOMDRAW* pDraw, LRESULT r)
{
    if (pDraw == nullptr || (r & CDRF_SKIPDEFAULT) != 0)
        return r;
    switch (pDraw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Without this bit the control sends no CDDS_ITEMPREPAINT, and the font choice below would
        // not run.
        return r | CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        // The control has selected the item's font, or CustomDraw its own.
        QLXDlgTreeViewItem* pItem = ItemFromHandle(reinterpret_cast<HTREEITEM>(pDraw->nmcd.dwItemSpec));
        if (pItem == nullptr)
            return r;
        // In a text-callback tree tShown is empty until the control first asks for the text, so
        // the item's label stands in for it.
        const TCHAR* pLabel = !pItem->tShown.empty() ? pItem->tShown.c_str() : LabelOf(pItem);
        if (HFONT hFont = tLabelFaces.For(pDraw->nmcd.hdc, pLabel)) {
            ::SelectObject(pDraw->nmcd.hdc, hFont);
            // Tells the control that the device context now holds another font, so that it
            // measures and draws the label with that one.
            r |= CDRF_NEWFONT;
        }
        return r;
    }
    default:
        return r;
    }
}
void QLXDlgTreeView::ItemExpanded(UINT, TVITEM*) {}

// Passes the question to the item and returns 0 for yes and 1 for no. An item without an object is
// allowed to open and close.
LRESULT QLXDlgTreeView::Expanding(UINT uAction, TVITEM* pItemNew)
{
    QLXDlgTreeViewItem* pItem = pItemNew != nullptr ? ItemOf(*pItemNew) : nullptr;
    bool bAllowed = true;
    switch (uAction) {
    case TVE_COLLAPSE:
        bAllowed = pItem == nullptr || pItem->Expanding(false);
        break;
    case TVE_EXPAND:
        bAllowed = pItem == nullptr || pItem->Expanding(true);
        break;
    // The action is compared whole, so a combined one such as TVE_EXPAND | TVE_EXPANDPARTIAL lands
    // here and throws.
    default:
        throw new QLXFatalError(TEXT("QLXDlgTreeView::Expanding()"), TEXT("Unexpected Expanding Flag: %d"),
                                static_cast<int>(uAction));
    }
    return bAllowed ? 0 : 1;
}

// Returns 0 to let the selection move and 1 to hold it.
LRESULT QLXDlgTreeView::SelectionChanging(NMTREEVIEW* pNotify)
{
    // ItemOf() needs the parameter. A null old handle is no error: it means that nothing was
    // selected before.
    if ((pNotify->itemOld.mask & TVIF_PARAM) == 0 && pNotify->itemOld.hItem != nullptr)
        throw new QLXFatalError(TEXT("QLXDlgTreeView::SelectionChanging()"), TEXT("Unable to find old item param"));
    QLXDlgTreeViewItem* pOld = pNotify->itemOld.hItem != nullptr ? ItemOf(pNotify->itemOld) : nullptr;
    QLXDlgTreeViewItem* pNew = pNotify->itemNew.hItem != nullptr ? ItemOf(pNotify->itemNew) : nullptr;
    // With no old item there is nobody to ask. While Delete() moves the selection out of a doomed
    // subtree, the item is not asked either, as a refusal would leave the selection on a node
    // about to go.
    if (pOld == nullptr || bLeavingDeleted)
        return 0;
    // A disabled tree takes no selection from the mouse or the keyboard,
    // even when such input reaches it as a message.
    if ((pNotify->action == TVC_BYMOUSE || pNotify->action == TVC_BYKEYBOARD) &&
        !::IsWindowEnabled(pNotify->hdr.hwndFrom))
        return 1;
    if (pOld->SelectChanging(pNew))
        return 0;
    // Set for a refusal by the item, not for the disabled-tree case above. Select() and
    // SelectNone() clear it first, so after them it tells whether their own move was refused.
    bSelectRefused = true;
    return 1;
}

// Runs once the control has moved the selection, so nothing can be refused here. The old item
// hears of its loss before the new one hears of its gain; a null handle on either side skips that
// half.
void QLXDlgTreeView::SelectionChanged(NMTREEVIEW* pNotify)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::SelectionChanged()");
    if ((pNotify->itemOld.mask & TVIF_PARAM) == 0 && pNotify->itemOld.hItem != nullptr)
        throw new QLXFatalError(pLocation, TEXT("Unable to find old item param"));
    if (QLXDlgTreeViewItem* pOld = pNotify->itemOld.hItem != nullptr ? ItemOf(pNotify->itemOld) : nullptr) {
        QLXLogTestTrace(TEXT("%s-Deselect(%s)"), pLocation, LabelOf(pOld));
        pOld->Select(false);
    }
    if ((pNotify->itemNew.mask & TVIF_PARAM) == 0 && pNotify->itemNew.hItem != nullptr)
        throw new QLXFatalError(pLocation, TEXT("Unable to find new item param"));
    if (QLXDlgTreeViewItem* pNew = pNotify->itemNew.hItem != nullptr ? ItemOf(pNotify->itemNew) : nullptr) {
        QLXLogTestTrace(TEXT("%s-Select(%s)"), pLocation, LabelOf(pNew));
        pNew->Select(true);
    }
}

void QLXDlgTreeView::MouseLeave() {}

// Kept because a tool-tip request carries no position: Notify() hands these two values to
// ToolTipText().
void QLXDlgTreeView::MouseMove(int x, int y)
{
    iMouseX = x;
    iMouseY = y;
}

void QLXDlgTreeView::ToolTipText(NMTTDISPINFO* pRequest, int, int)
{
    if (pRequest != nullptr)
        pRequest->szText[0] = 0;
}

LRESULT QLXDlgTreeView::ToolTipCustomDraw(NMTTCUSTOMDRAW*) { return 0; }
void QLXDlgTreeView::ToolTipShow(bool) {}

// ---- options

namespace {

// Changes the template from which the dialog makes the control. A window that already exists does
// not see the change.
void StyleBit(DLGITEMTEMPLATE& rItem, DWORD iBit, bool bOn) noexcept
{
    if (bOn)
        rItem.style |= iBit;
    else
        rItem.style &= ~iBit;
}

} // namespace

void QLXDlgTreeView::HasButtonsSet(bool bOn)
{
    bHasButtons = bOn;
    StyleBit(tItem, TVS_HASBUTTONS, bOn);
}

void QLXDlgTreeView::HasLinesSet(bool bOn)
{
    bHasLines = bOn;
    StyleBit(tItem, TVS_HASLINES, bOn);
}

void QLXDlgTreeView::LinesAtRootSet(bool bOn)
{
    bLinesAtRoot = bOn;
    StyleBit(tItem, TVS_LINESATROOT, bOn);
}

void QLXDlgTreeView::ShowSelAlwaysSet(bool bOn)
{
    bShowSelAlways = bOn;
    StyleBit(tItem, TVS_SHOWSELALWAYS, bOn);
}

// Init() reads bCheckBoxes to make the check-box images early, so this must be called before it.
void QLXDlgTreeView::CheckBoxesSet(bool bOn)
{
    bCheckBoxes = bOn;
    StyleBit(tItem, TVS_CHECKBOXES, bOn);
}

// ---- adding and removing

void QLXDlgTreeView::ChildrenFlagSet(QLXDlgTreeViewItem* pParent, const TCHAR* pLocation)
{
    // A top-level item has no parent whose button could change.
    if (pParent == nullptr)
        return;
    // Taken from what the item reports, not from the nodes in the control, so a parent can show a
    // button before its children are added. A count of 7 gives 1, a count of 0 gives 0.
    const int iChildren = pParent->ItemCount() != 0 ? 1 : 0;
    // What this tree last gave the control stands until the control clears it
    // (a removal, after which the flag is read again): no message per add.
    if (pParent->iChildrenShown == iChildren)
        return;
    HWND h = Window(pLocation);
    TVITEM tRead{};
    tRead.mask = TVIF_HANDLE | TVIF_CHILDREN;
    tRead.hItem = pParent->Handle();
    if (!TreeView_GetItem(h, &tRead))
        throw new QLXFatalError(QLXLastError(), pLocation, TEXT("!TreeView_GetItem(Handle(),&tvItem)"));
    // A parent that shows its button already (every add after its first) is left as it is.
    if (tRead.cChildren != iChildren) {
        tRead.mask = TVIF_HANDLE | TVIF_CHILDREN;
        tRead.cChildren = iChildren;
        if (!TreeView_SetItem(h, &tRead))
            throw new QLXFatalError(QLXLastError(), pLocation, TEXT("!TreeView_SetItem(Handle(),&tvItem)"));
    }
    // Holds 0 or 1 once known, and -1 when the control must be read again, which matches neither
    // value in the test above. It is written after the messages have succeeded, so after a throw
    // the next call tries again.
    pParent->iChildrenShown = static_cast<signed char>(iChildren);
}

// The other adding methods end here. The parent must already be in the tree, since its handle
// places the new node. If the insertion fails, the item is not registered and still belongs to the
// caller.
QLXDlgTreeViewItem* QLXDlgTreeView::Add(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent,
                                        HTREEITEM hInsertAfter)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Add()");
    HWND h = Window(pLocation);
    pItem->pOwner = pOwner;
    TVINSERTSTRUCT tInsert{};
    tInsert.hParent = pParent != nullptr ? pParent->Handle() : TVI_ROOT;
    tInsert.hInsertAfter = hInsertAfter;
    tInsert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    tInsert.item.state = pItem->bBold ? TVIS_BOLD : 0;
    tInsert.item.stateMask = TVIS_SELECTED | TVIS_EXPANDED | TVIS_BOLD;
    // Notifications find the object through this address, so the item must stay where it is in
    // memory while its node exists.
    tInsert.item.lParam = reinterpret_cast<LPARAM>(pItem);
    // A text-callback tree asks for the label only when it draws the item.
    pItem->tShown = bTextCallback ? QLXString() : QLXString(LabelOf(pItem));
    tInsert.item.pszText = bTextCallback ? LPSTR_TEXTCALLBACK : const_cast<TCHAR*>(pItem->tShown.c_str());
    tInsert.item.cChildren = pItem->ItemCount() != 0 ? 1 : 0;
    // Cleared before the insertion, because a sorted insertion into a text-callback tree can ask
    // for the text inside the call. Notify() then finds the item through its lParam, as the handle
    // map does not hold it yet.
    pItem->bTextAsked = false;
    HTREEITEM hNew = TreeView_InsertItem(h, &tInsert);
    if (hNew == nullptr) {
        // Read at once, before the calls that build the message can change the system's last
        // error.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to add item: %d,%d,%d,%p"), HandleInt(pItem->Handle()),
                                e.Int(), HandleInt(tInsert.hParent), static_cast<void*>(pParent));
    }
    // A handle the control hands out again can only belong to an item that is gone.
    auto itOld = mByHandle.find(hNew);
    // The pointer is dropped from the registry without being read or deleted. The map needs no
    // erase, since the new item overwrites the entry below.
    if (itOld != mByHandle.end()) {
        QLXDlgTreeViewItem* pOld = itOld->second;
        vRegistry.erase(std::remove(vRegistry.begin(), vRegistry.end(), pOld), vRegistry.end());
    }
    // The item takes its handle once the control has accepted it, and then joins both the registry
    // and the map. Delete(), Selected() and the drawing code rely on the two agreeing.
    pItem->hItem = hNew;
    pItem->iChildrenShown = static_cast<signed char>(tInsert.item.cChildren);
    vRegistry.push_back(pItem);
    mByHandle[hNew] = pItem;
    // A first child may set a parent's cleared flag in the control (Wine's does).
    if (pParent != nullptr && pParent->iChildrenShown == 0)
        pParent->iChildrenShown = -1;
    ChildrenFlagSet(pParent, pLocation);
    return pItem;
}

QLXDlgTreeViewItem* QLXDlgTreeView::Insert(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent,
                                           QLXDlgTreeViewItem* pAfter)
{
    // A null pAfter puts the item last among its siblings.
    return Add(pOwner, pItem, pParent, pAfter != nullptr ? pAfter->Handle() : TVI_LAST);
}

QLXDlgTreeViewItem* QLXDlgTreeView::Append(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent)
{
    return Add(pOwner, pItem, pParent, TVI_LAST);
}

QLXDlgTreeViewItem* QLXDlgTreeView::AddFirst(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent)
{
    return Add(pOwner, pItem, pParent, TVI_FIRST);
}

QLXDlgTreeViewItem* QLXDlgTreeView::AddSorted(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent)
{
    // The control places the new item by its text among its siblings; the siblings already there
    // are not sorted again.
    return Add(pOwner, pItem, pParent, TVI_SORT);
}

// Takes the item and its whole subtree out of the control, the registry and the map. The objects
// are not deleted: their handles are cleared, and from then on the tree no longer owns them.
void QLXDlgTreeView::Delete(QLXDlgTreeViewItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Delete()");
    HWND h = Window(pLocation);
    HTREEITEM hRoot = pItem->Handle();
    // A null handle would name the whole tree to the control.
    if (hRoot == nullptr || hRoot == kNoHandle)
        throw new QLXFatalError(pLocation, TEXT("Unable to find item: %d, %d, %s"), static_cast<int>(vRegistry.size()),
                                static_cast<int>(vRegistry.size()), LabelOf(pItem));
    // Every handle of the subtree, read before the control forgets them.
    std::set<HTREEITEM> sSubtree;
    // Walks the subtree with a list of its own instead of recursion. For A with children B and C,
    // and D under B, it takes A, C, B, D, and the set ends with all four handles.
    std::vector<HTREEITEM> vWalk{hRoot};
    while (!vWalk.empty()) {
        HTREEITEM hAt = vWalk.back();
        vWalk.pop_back();
        sSubtree.insert(hAt);
        for (HTREEITEM c = TreeView_GetChild(h, hAt); c != nullptr; c = TreeView_GetNextSibling(h, c))
            vWalk.push_back(c);
    }
    // Asked while the node still exists, as the control cannot name the parent of a removed one.
    QLXDlgTreeViewItem* pParent = Parent(pItem);
    // A selection inside the subtree goes to the parent through the usual
    // protocol first, so the control never moves it in the middle of the removal.
    HTREEITEM hSelected = TreeView_GetSelection(h);
    if (hSelected != nullptr && sSubtree.count(hSelected) != 0) {
        // Makes SelectionChanging() agree to the move at once. It must be put back on both ways
        // out: left set, it would keep items from being asked about later moves.
        bLeavingDeleted = true;
        try {
            if (pParent != nullptr)
                Select(pParent);
            else
                SelectNone();
        } catch (...) {
            bLeavingDeleted = false;
            throw;
        }
        bLeavingDeleted = false;
    }
    if (!TreeView_DeleteItem(h, hRoot)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to delete item: %d"), e.Int());
    }
    size_t iOld = vRegistry.size();
    // The item must stand in the registry exactly once; a count of 0 means this tree does not hold
    // it.
    size_t iSelf = static_cast<size_t>(std::count(vRegistry.begin(), vRegistry.end(), pItem));
    std::vector<QLXDlgTreeViewItem*> vKept;
    vKept.reserve(iOld);
    // The new list is built beside the old one, because the loop after it still needs the removed
    // items to clear their handles.
    for (QLXDlgTreeViewItem* p : vRegistry)
        if (p != pItem && sSubtree.count(p->Handle()) == 0)
            vKept.push_back(p);
    if (iSelf != 1)
        throw new QLXFatalError(pLocation, TEXT("Unable to find item: %d, %d, %s"), static_cast<int>(vKept.size()),
                                static_cast<int>(iOld), LabelOf(pItem));
    for (QLXDlgTreeViewItem* p : vRegistry)
        if (p == pItem || sSubtree.count(p->Handle()) != 0) {
            // The entry goes only if it still names this item. Both the lookup and the erase need
            // the handle, so HandleClear() comes last.
            if (auto it = mByHandle.find(p->Handle()); it != mByHandle.end() && it->second == p)
                mByHandle.erase(it);
            p->HandleClear();
        }
    vRegistry.swap(vKept);
    // The control may have cleared the button along with the last child, so the flag must be read
    // afresh. The parent's ItemCount() decides the result: it should already leave out the removed
    // item, or the button comes back.
    if (pParent != nullptr)
        pParent->iChildrenShown = -1;
    ChildrenFlagSet(pParent, pLocation);
}

// ---- navigation

QLXDlgTreeViewItem* QLXDlgTreeView::ParamOf(HTREEITEM hFound, const TCHAR* pLocation, const TCHAR* pNoParam)
{
    // The control gives a null handle when there is no such neighbour, and callers use the null
    // result to end their loops.
    if (hFound == nullptr)
        return nullptr;
    TVITEM tRead{};
    tRead.mask = TVIF_HANDLE | TVIF_PARAM;
    tRead.hItem = hFound;
    // A failed read also gives null, so callers cannot tell it from a missing neighbour.
    if (!TreeView_GetItem(Window(pLocation), &tRead))
        return nullptr;
    // Add() stores an item's address in the node, so a zero parameter means the node was not made
    // by it.
    if (tRead.lParam == 0)
        throw new QLXFatalError(pLocation, pNoParam);
    return ItemOf(tRead);
}

// Gives the first top-level item; the others are reached from it with Next().
QLXDlgTreeViewItem* QLXDlgTreeView::Root()
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Root()");
    return ParamOf(TreeView_GetRoot(Window(pLocation)), pLocation, TEXT("No parameter for root"));
}

QLXDlgTreeViewItem* QLXDlgTreeView::FirstChild(QLXDlgTreeViewItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::FirstChild()");
    return ParamOf(TreeView_GetChild(Window(pLocation), pItem->Handle()), pLocation,
                   TEXT("No parameter for first child"));
}

QLXDlgTreeViewItem* QLXDlgTreeView::Next(QLXDlgTreeViewItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Next()");
    return ParamOf(TreeView_GetNextSibling(Window(pLocation), pItem->Handle()), pLocation,
                   TEXT("No parameter for next"));
}

QLXDlgTreeViewItem* QLXDlgTreeView::Prev(QLXDlgTreeViewItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Prev()");
    return ParamOf(TreeView_GetPrevSibling(Window(pLocation), pItem->Handle()), pLocation,
                   TEXT("No parameter for prev"));
}

QLXDlgTreeViewItem* QLXDlgTreeView::Parent(QLXDlgTreeViewItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Parent()");
    return ParamOf(TreeView_GetParent(Window(pLocation), pItem->Handle()), pLocation,
                   TEXT("No parameter for parent"));
}

// Returns pItem itself when nothing follows it, so the result is not null for an item given.
QLXDlgTreeViewItem* QLXDlgTreeView::LastSibling(QLXDlgTreeViewItem* pItem)
{
    for (QLXDlgTreeViewItem* p = Next(pItem); p != nullptr; p = Next(p))
        pItem = p;
    return pItem;
}

// Null means nothing is selected. A selected handle missing from the map throws, as the control
// and the tree's own records no longer agree.
QLXDlgTreeViewItem* QLXDlgTreeView::Selected()
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Selected()");
    HTREEITEM hSelected = TreeView_GetSelection(Window(pLocation));
    if (hSelected == nullptr)
        return nullptr;
    QLXDlgTreeViewItem* p = ItemFromHandle(hSelected);
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("Selected Item Not Found"));
    return p;
}

QLXDlgTreeViewItem* QLXDlgTreeView::ItemFromHandle(HTREEITEM hFind) const noexcept
{
    auto it = mByHandle.find(hFind);
    return it != mByHandle.end() ? it->second : nullptr;
}

// Asks the control for real child nodes, whereas ItemCount() is what the item claims to have. The
// two differ for a parent whose children have not been added yet.
bool QLXDlgTreeView::ItemHasChildrenInTree(QLXDlgTreeViewItem* pItem)
{
    return TreeView_GetChild(Window(TEXT("QLXDlgTreeView::ItemHasChildrenInTree()")), pItem->Handle()) != nullptr;
}

// ---- changing items

void QLXDlgTreeView::Select(QLXDlgTreeViewItem* pItem)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Select()");
    HWND h = Window(pLocation);
    bSelectRefused = false;
    // The control sends its selection notifications inside this call, so the items'
    // SelectChanging() and Select() run before it returns. A null item clears the selection.
    if (!TreeView_Select(h, pItem != nullptr ? pItem->Handle() : nullptr, TVGN_CARET)) {
        const QLXOSCode e = QLXLastError();
        if (pItem == nullptr)
            throw new QLXFatalError(e, pLocation, TEXT("!TreeView_Select(Handle(),NULL,TVGN_CARET)"));
        throw new QLXFatalError(e, pLocation, TEXT("Unable to select: %d"), e.Int());
    }
}

void QLXDlgTreeView::SelectNone()
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::SelectNone()");
    bSelectRefused = false;
    if (!TreeView_Select(Window(pLocation), nullptr, TVGN_CARET)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to select: %d"), e.Int());
    }
}

void QLXDlgTreeView::Expand(QLXDlgTreeViewItem* pItem, bool bExpand)
{
    // The result is not looked at, so an item that cannot be opened or closed raises no error.
    TreeView_Expand(Window(TEXT("QLXDlgTreeView::Expand()")), pItem->Handle(), bExpand ? TVE_EXPAND : TVE_COLLAPSE);
}

void QLXDlgTreeView::EnsureVisible(QLXDlgTreeViewItem* pItem)
{
    TreeView_EnsureVisible(Window(TEXT("QLXDlgTreeView::EnsureVisible()")), pItem->Handle());
}

UINT QLXDlgTreeView::StateRead(QLXDlgTreeViewItem* pItem, UINT uMask, const TCHAR* pLocation)
{
    TVITEM tRead{};
    tRead.mask = TVIF_HANDLE | TVIF_STATE;
    tRead.hItem = pItem->Handle();
    tRead.stateMask = uMask;
    if (!TreeView_GetItem(Window(pLocation), &tRead))
        throw new QLXFatalError(QLXLastError(), pLocation, TEXT("!TreeView_GetItem(Handle(),&tvItem)"));
    if ((tRead.mask & TVIF_STATE) == 0)
        throw new QLXFatalError(pLocation, TEXT("(tvItemEx.mask&TVIF_STATE)==0"));
    // Masked again, since the control may fill in more state bits than were asked for.
    return tRead.state & uMask;
}

// Bits outside uMask stay as they are in the control, so a caller can change bold or the check box
// without reading the rest first.
void QLXDlgTreeView::StateWrite(QLXDlgTreeViewItem* pItem, UINT uState, UINT uMask, const TCHAR* pLocation)
{
    TVITEM tWrite{};
    tWrite.mask = TVIF_HANDLE | TVIF_STATE;
    tWrite.hItem = pItem->Handle();
    tWrite.stateMask = uMask;
    tWrite.state = uState;
    if (!TreeView_SetItem(Window(pLocation), &tWrite))
        throw new QLXFatalError(QLXLastError(), pLocation, TEXT("!TreeView_SetItem(Handle(),&tvItem)"));
}

// Sends the label again and, with bChildren, the button flag too, which also rules out the early
// returns. An item not in the control is not skipped either: it goes on to the control, and a
// failure there throws.
void QLXDlgTreeView::ItemUpdate(QLXDlgTreeViewItem* pItem, bool bChildren)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::ItemUpdate()");
    HWND h = Window(pLocation);
    // The control holds the text it was given last: an unchanged label
    // (a renumbering that left the item's number as it was) asks nothing of
    // it.  A text-callback tree is told to ask again when it draws the item.
    const bool bInControl = pItem->Handle() != nullptr && pItem->Handle() != kNoHandle;
    if (!bTextCallback) {
        const TCHAR* pLabel = LabelOf(pItem);
        if (!bChildren && bInControl && pItem->tShown == pLabel)
            return;
        // Stored before the message, because pszText below points into this string.
        pItem->tShown = pLabel;
    } else if (!bChildren && bInControl && (!pItem->bTextAsked || pItem->tShown == LabelOf(pItem))) {
        // The control holds no text of its own: it asks again when it draws
        // the item, and an item it never asked for has nothing to refresh.
        return;
    }
    TVITEM tItemData{};
    tItemData.hItem = pItem->Handle();
    tItemData.mask = TVIF_HANDLE | TVIF_TEXT;
    tItemData.pszText = bTextCallback ? LPSTR_TEXTCALLBACK : const_cast<TCHAR*>(pItem->tShown.c_str());
    if (bChildren) {
        tItemData.mask |= TVIF_CHILDREN;
        tItemData.cChildren = pItem->ItemCount() != 0 ? 1 : 0;
    }
    // Cleared first: the control may ask for the text again inside the call.
    pItem->bTextAsked = false;
    if (!TreeView_SetItem(h, &tItemData))
        throw new QLXFatalError(QLXLastError(), pLocation, TEXT("!TreeView_SetItem(Handle(),&tvItem)"));
    if (bChildren)
        pItem->iChildrenShown = static_cast<signed char>(tItemData.cChildren);
    // Wine's control repaints an item only when its text pointer changes,
    // and a callback item's stays LPSTR_TEXTCALLBACK: the old label would
    // stay on screen until something else paints over it.
    RECT r{};
    // The call fails for an item hidden under a closed parent, which has nothing on screen to
    // repaint.
    if (bTextCallback && TreeView_GetItemRect(h, pItem->Handle(), &r, FALSE))
        ::InvalidateRect(h, &r, TRUE);
}

void QLXDlgTreeView::ItemBold(QLXDlgTreeViewItem* pItem, bool bBold)
{
    // Only this call sets the bold state: the item knows what the control shows.
    const bool bInControl = pItem->Handle() != nullptr && pItem->Handle() != kNoHandle;
    // Before the item is added, the wish is just remembered: Add() puts TVIS_BOLD into the
    // insertion.
    if (!bInControl) {
        pItem->bBold = bBold;
        return;
    }
    if (pItem->bBold == bBold)
        return;
    StateWrite(pItem, bBold ? TVIS_BOLD : 0, TVIS_BOLD, TEXT("QLXDlgTreeView::ItemBold()"));
    // Set after the write, so that if the write throws, the item still says what the control
    // shows.
    pItem->bBold = bBold;
}

// The box is a state-image number in bits 12 to 15: 0 is no box, 1 unchecked, 2 checked. Taking 1
// away gives -1, 0 and 1; a state of 0x2000, for example, becomes 2 and then 1.
int QLXDlgTreeView::CheckStateGet(QLXDlgTreeViewItem* pItem)
{
    return static_cast<int>(StateRead(pItem, 0xF000, TEXT("QLXDlgTreeView::CheckStateGet()")) >> 12) - 1;
}

// Takes the numbers CheckStateGet() gives and returns the state before the change. For iChecked 1
// the image number is 2 and the bits are 0x2000; for -1 it is 0, which removes the box. The 0xF
// mask keeps the number within its four bits.
int QLXDlgTreeView::CheckStateSet(QLXDlgTreeViewItem* pItem, int iChecked)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::CheckStateSet()");
    UINT uOld = StateRead(pItem, 0xF000, pLocation);
    StateWrite(pItem, INDEXTOSTATEIMAGEMASK(static_cast<UINT>(iChecked + 1) & 0xF), 0xF000, pLocation);
    return static_cast<int>(uOld >> 12) - 1;
}

// Without bEnable, iChecked is ignored and the box goes. The mask 0xFF00 also covers the
// overlay-image bits 8 to 11, so unlike CheckStateSet() this clears an overlay. The result is the
// old check state, -1 if there was no box.
int QLXDlgTreeView::CheckBoxEnable(QLXDlgTreeViewItem* pItem, bool bEnable, int iChecked)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::CheckBoxEnable()");
    UINT uOld = StateRead(pItem, 0xFF00, pLocation);
    UINT uNew = bEnable ? INDEXTOSTATEIMAGEMASK(static_cast<UINT>(iChecked + 1) & 0xF) : 0;
    StateWrite(pItem, uNew, 0xFF00, pLocation);
    return static_cast<int>((uOld & 0xF000) >> 12) - 1;
}

// ---- reordering

void QLXDlgTreeView::Renumber(QLXDlgTreeViewItem* pItem)
{
    // Without a parent the item is at the top level, so the walk starts at Root().
    QLXDlgTreeViewItem* pParent = Parent(pItem);
    int iKey = 0;
    for (QLXDlgTreeViewItem* p = pParent != nullptr ? FirstChild(pParent) : Root(); p != nullptr; p = Next(p)) {
        p->OrderSet(iKey);
        // Steps of two leave a free odd key after each sibling, where Move() can put an item
        // without touching the others.
        iKey += 2;
    }
}

// Gives the siblings fresh keys, changes the key of the moved item and sorts. With A=0, B=2, C=4,
// moving C after A gives it 0+1=1, and the sort yields A, C, B. The node named by hInsertAfter
// must be a sibling, as the keys of other levels are not renumbered here. Orders set earlier on
// these siblings are lost.
void QLXDlgTreeView::Move(QLXDlgTreeViewItem* pItem, HTREEITEM hInsertAfter)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::Move()");
    Renumber(pItem);
    if (hInsertAfter == TVI_FIRST) {
        // Below and above the keys Renumber() gives, so the item sorts to the very start, or with
        // INT_MAX to the very end.
        pItem->OrderSet(INT_MIN);
    } else if (hInsertAfter == TVI_LAST) {
        pItem->OrderSet(INT_MAX);
    } else {
        TVITEM tRead{};
        tRead.mask = TVIF_HANDLE | TVIF_PARAM;
        tRead.hItem = hInsertAfter;
        if (!TreeView_GetItem(Window(pLocation), &tRead) || tRead.lParam == 0)
            throw new QLXFatalError(QLXLastError(), pLocation, TEXT("Unable to get antecedent"));
        pItem->OrderSet(ItemOf(tRead)->Order() + 1);
    }
    OrderSort(Parent(pItem));
}

// Goes behind the item two places up. In A, B, C, moving C up puts it after A; moving B up finds
// nothing before A and uses TVI_FIRST. The first item throws.
void QLXDlgTreeView::MoveUp(QLXDlgTreeViewItem* pItem)
{
    QLXDlgTreeViewItem* pPrev = Prev(pItem);
    if (pPrev == nullptr)
        throw new QLXFatalError(TEXT("QLXDlgTreeView::MoveUp()"), TEXT("Unable to move up"));
    QLXDlgTreeViewItem* pBefore = Prev(pPrev);
    Move(pItem, pBefore != nullptr ? pBefore->Handle() : TVI_FIRST);
}

// Unlike MoveUp(), this does not throw at the end: the last item is moved to the end again and
// stays where it is.
void QLXDlgTreeView::MoveDown(QLXDlgTreeViewItem* pItem)
{
    QLXDlgTreeViewItem* pNext = Next(pItem);
    Move(pItem, pNext != nullptr ? pNext->Handle() : TVI_LAST);
}

int CALLBACK QLXDlgTreeView::OrderCompare(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    int a = reinterpret_cast<QLXDlgTreeViewItem*>(lParam1)->Order();
    int b = reinterpret_cast<QLXDlgTreeViewItem*>(lParam2)->Order();
    // Compared rather than subtracted: Move() uses INT_MIN and INT_MAX as keys, and a difference
    // such as INT_MIN - 2 would overflow.
    return a < b ? -1 : a > b ? 1 : 0;
}

// Sorts the direct children of pParent, or the top level when it is null; deeper levels keep their
// order.
void QLXDlgTreeView::OrderSort(QLXDlgTreeViewItem* pParent)
{
    const TCHAR* pLocation = TEXT("QLXDlgTreeView::OrderSort()");
    TVSORTCB tSort{};
    tSort.hParent = pParent != nullptr ? pParent->Handle() : TVI_ROOT;
    tSort.lpfnCompare = &QLXDlgTreeView::OrderCompare;
    tSort.lParam = 0;
    if (!TreeView_SortChildrenCB(Window(pLocation), &tSort, FALSE))
        throw new QLXFatalError(QLXLastError(), pLocation, TEXT("Unable to sort tree-view"));
}

// ---- tool tips

bool QLXDlgTreeView::ToolTipEnable(bool bOn) noexcept
{
    // The old setting is returned so that a caller can put it back. Switched off, Notify() stops
    // asking for tip text and tip drawing but still reports a tip's showing and hiding.
    bool b = bToolTipsOn;
    bToolTipsOn = bOn;
    return b;
}

HWND QLXDlgTreeView::ToolTips()
{
    return TreeView_GetToolTips(Window(TEXT("QLXDlgTreeView::ToolTips()")));
}

void QLXDlgTreeView::ToolTipsSet(HWND hToolTip)
{
    TreeView_SetToolTips(Window(TEXT("QLXDlgTreeView::ToolTipsSet()")), hToolTip);
}

// A WM_MOUSELEAVE requested here for the tree's window comes back through Command() to
// MouseLeave().
BOOL QLXDlgTreeView::TrackMouseEvent(TRACKMOUSEEVENT* pEvent)
{
    return pTrackMouseEvent != nullptr ? pTrackMouseEvent(pEvent) : FALSE;
}

// ---- messages

LRESULT QLXDlgTreeView::Notify(HWND, UINT, WPARAM, LPARAM lParam, bool* pHandled)
{
    // Setting *pHandled makes Command() hand the result on as the answer to the notification. The
    // cases that leave it alone just observe, and the value they return is not used.
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr)
        return 0;
    switch (pHeader->code) {
    case TVN_SELCHANGING:
        *pHandled = true;
        return SelectionChanging(reinterpret_cast<NMTREEVIEW*>(lParam));
    case TVN_SELCHANGED:
        SelectionChanged(reinterpret_cast<NMTREEVIEW*>(lParam));
        return 0;
    case TVN_ITEMEXPANDING: {
        auto* p = reinterpret_cast<NMTREEVIEW*>(lParam);
        // The answer is not handed back: an item cannot stop the control.
        Expanding(p->action, &p->itemNew);
        return 0;
    }
    case TVN_ITEMEXPANDED: {
        auto* p = reinterpret_cast<NMTREEVIEW*>(lParam);
        // An expansion that found no children may clear the button: read the flag again at the next add.
        if (QLXDlgTreeViewItem* pExpanded = ItemOf(p->itemNew))
            pExpanded->iChildrenShown = -1;
        ItemExpanded(p->action, &p->itemNew);
        return 0;
    }
    case TVN_GETDISPINFO: {
        auto* p = reinterpret_cast<NMTVDISPINFO*>(lParam);
        QLXDlgTreeViewItem* pItem = ItemOf(p->item);
        if (bTextCallback && pItem != nullptr && (p->item.mask & TVIF_TEXT) != 0 && p->item.pszText != nullptr &&
            p->item.cchTextMax > 0) {
            // The text handed out is kept with a mark that the control asked for it. ItemUpdate()
            // compares against it later and can leave an unchanged label alone.
            pItem->tShown = LabelOf(pItem);
            pItem->bTextAsked = true;
            QLXFormat(p->item.pszText, static_cast<size_t>(p->item.cchTextMax), TEXT("%s"), pItem->tShown.c_str());
        }
        return 0;
    }
    case NM_CUSTOMDRAW:
        *pHandled = true;
        // The tree and its tool tip send the same code with different structures, so the sender
        // must be known before lParam is cast.
        if (pHeader->hwndFrom != nullptr && pHeader->hwndFrom == ToolTips())
            return bToolTipsOn ? ToolTipCustomDraw(reinterpret_cast<NMTTCUSTOMDRAW*>(lParam)) : 0;
        return LabelFaceDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(lParam),
                             CustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(lParam)));
    case NM_RCLICK: {
        *pHandled = true;
        // The message position is in screen coordinates, packed as WM_CONTEXTMENU expects. The
        // message returns through WindowProc() to ContextMenuShow(), so the mouse and the keyboard
        // share one path; the 1 returned tells the control that the click is dealt with.
        DWORD iPos = ::GetMessagePos();
        ::SendMessage(Window(TEXT("QLXDlgTreeView::Notify()")), WM_CONTEXTMENU,
                      reinterpret_cast<WPARAM>(pHeader->hwndFrom), static_cast<LPARAM>(iPos));
        return 1;
    }
    case TTN_GETDISPINFO:
        if (bToolTipsOn)
            ToolTipText(reinterpret_cast<NMTTDISPINFO*>(lParam), iMouseX, iMouseY);
        return 0;
    case TTN_SHOW:
        ToolTipShow(true);
        return 0;
    case TTN_POP:
        ToolTipShow(false);
        return 0;
    default:
        return 0;
    }
}

void QLXDlgTreeView::ContextMenuShow(HWND h, LPARAM lParam)
{
    // Cast through short to keep the sign: on a screen left of the main one, 0xFFF6 must read as
    // -10, not 65526.
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    QLXDlgTreeViewItem* pItem = nullptr;
    // Both at -1 means that the menu was asked for from the keyboard, so it belongs to the
    // selected item instead of a point.
    if (x == -1 && y == -1) {
        pItem = Selected();
        if (pItem != nullptr) {
            EnsureVisible(pItem);
            RECT r{};
            x = y = 0;
            if (TreeView_GetItemRect(h, pItem->Handle(), &r, TRUE)) {
                // The middle of the label: with left 20 and right 100, x becomes 20 + 80 / 2 = 60,
                // then it is turned into screen coordinates for the menu. If the rectangle cannot
                // be read, the menu opens at 0,0.
                POINT pt{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
                ::ClientToScreen(h, &pt);
                x = pt.x;
                y = pt.y;
            }
        }
    } else {
        TVHITTESTINFO tHit{};
        tHit.pt = POINT{x, y};
        ::ScreenToClient(h, &tHit.pt);
        // A point on no item gives a null handle, which the map does not hold, so no menu appears.
        pItem = ItemFromHandle(TreeView_HitTest(h, &tHit));
    }
    QLXMenu* pMenu = pItem != nullptr ? pItem->ContextMenu() : nullptr;
    if (pMenu == nullptr)
        return;
    // pContextItem names the clicked item while the menu is up. The former value is put back on
    // both ways out, so a menu opened from within another leaves the outer one's item in place.
    QLXDlgTreeViewItem* pSaved = pContextItem;
    pContextItem = pItem;
    try {
        pMenu->ContextPopUp(x, y, TPM_VCENTERALIGN | TPM_NOANIMATION, h);
    } catch (...) {
        pContextItem = pSaved;
        throw;
    }
    pContextItem = pSaved;
}

// A nonzero result keeps the message from the control's own procedure; 0 lets the control have it
// as well, as with mouse moves.
LRESULT QLXDlgTreeView::Command(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CHAR:
        return QLXDlgItemProcessTab(static_cast<TCHAR>(wParam), this) ? 1 : 0;
    case WM_NOTIFY: {
        bool bHandled = false;
        LRESULT r = Notify(h, uMsg, wParam, lParam, &bHandled);
        // The answer travels through the dialog's return value, apart from the 1 that says it was
        // handled. That is how a handled answer of 0, such as allowing a selection to move, is
        // told from no answer.
        if (bHandled && pDlg != nullptr && pDlg->Handle() != nullptr)
            SetReturnValue(pDlg->Handle(), r);
        return bHandled ? 1 : 0;
    }
    case WM_MOUSEMOVE:
        MouseMove(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOUSELEAVE:
        MouseLeave();
        return 0;
    case WM_CONTEXTMENU:
        ContextMenuShow(h, lParam);
        return 0;
    default:
        return 0;
    }
}

LRESULT CALLBACK QLXDlgTreeView::WindowProc(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The control's own messages (inserting, reading, walking items) are
    // answered by the control alone: finding the bound object costs a
    // property read, a server round trip under Wine, five times what an
    // insert costs the control, and a course sends thousands of them.
    if (IsControlMessage(uMsg))
        return gTreeClass.CallBase(h, uMsg, wParam, lParam);
    // The handlers below throw, and an exception must not unwind through the system code that
    // calls a window procedure, so they run inside the barrier.
    return QLXWinBarrier(TEXT("QLXDlgTreeView::WindowProc()"), 0, [&]() -> LRESULT {
        auto* pTree = dynamic_cast<QLXDlgTreeView*>(QLXWinBoundGet(h));
        // Messages that arrive before the window is bound to its object go straight to the
        // control, and so does WM_NCDESTROY, the last message of a window.
        if (pTree == nullptr || uMsg == WM_NCDESTROY)
            return gTreeClass.CallBase(h, uMsg, wParam, lParam);
        // Command() runs on the hook target, which need not be the tree bound to this window. A
        // target that is null or no tree leaves the message to the control.
        auto* pTarget = dynamic_cast<QLXDlgTreeView*>(pTree->pHookTarget);
        if (pTarget == nullptr)
            return gTreeClass.CallBase(h, uMsg, wParam, lParam);
        LRESULT r = pTarget->Command(h, uMsg, wParam, lParam);
        return r != 0 ? r : gTreeClass.CallBase(h, uMsg, wParam, lParam);
    });
}
