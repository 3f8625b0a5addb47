// The toolkit's tree control and the objects shown in it.
//
// An item never talks to the control: it answers questions (its label,
// whether it has children, whether the selection may leave it, its context
// menu) and is told of events (selected, deselected, expanding); the tree
// view does all the talking.  The tree keeps a registry of the items in the
// control, in the order they were added, and deletes those still registered
// when it is deleted.  Removing an item (Delete) forgets its whole subtree:
// the registry then holds exactly the items in the control.
//
// Selection order, which the navigation tree relies on: only the item being
// left is asked (SelectChanging); when it agrees the old item hears
// Select(false) before the new one hears Select(true).
#pragma once

#include <unordered_map>
#include <vector>

#include "framework/ui/QLXDlgSuperclass.h"
#include "framework/ui/QLXFontFallback.h"

#include <commctrl.h>

class QLXMenu;
class QLXDlgTreeView;

class QLXDlgTreeViewItem {
public:
    QLXDlgTreeViewItem() = default;
    virtual ~QLXDlgTreeViewItem();
    QLXDlgTreeViewItem(const QLXDlgTreeViewItem&) = delete;
    QLXDlgTreeViewItem& operator=(const QLXDlgTreeViewItem&) = delete;

    // Children it has or will have: the tree shows an expand button when nonzero.
    virtual unsigned ItemCount();
    // Copied by the tree at once.
    virtual const TCHAR* Label();
    virtual QLXMenu* ContextMenu();
    // Deletes what the item stands for; the application calls it, never the tree.
    virtual void Delete();
    // Told before the control expands (true) or collapses (false) the item;
    // the answer does not stop the control.
    virtual bool Expanding(bool bExpand);
    virtual bool ReservedA();
    virtual bool ReservedB();
    virtual QLXDlgTreeViewItem* FindByParam(HTREEITEM hItem);
    virtual bool ReservedC();
    virtual bool ReservedD();
    // The item as its own class sees it.
    virtual QLXDlgTreeViewItem* NavItem();
    virtual void Select(bool bSelected);
    // May the selection move from this item to pNewItem (null: to none)?
    virtual bool SelectChanging(QLXDlgTreeViewItem* pNewItem);

    // The control's handle: -1 before Add, 0 once removed from the control.
    HTREEITEM Handle() const noexcept { return hItem; }
    // Out of the control: what it was shown is forgotten with the handle.
    void HandleClear() noexcept
    {
        hItem = nullptr;
        bTextAsked = false;
        bBold = false;
        iChildrenShown = -1;
    }
    int Order() const noexcept { return iOrder; }
    void OrderSet(int iKey) noexcept { iOrder = iKey; }
    bool Expanded() const noexcept { return bExpanded; }
    void* Owner() const noexcept { return pOwner; }
    // Shown bold: what the control shows, or will show once the item is added.
    bool Bold() const noexcept { return bBold; }

protected:
    HTREEITEM hItem = reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-1));
    int iOrder = 0;
    bool bExpanded = false;
    void* pOwner = nullptr;
    // The label the control was given last (a text-callback tree: the label
    // it asked for last, bTextAsked once it asked).
    QLXString tShown;
    bool bTextAsked = false;
    bool bBold = false;
    // The has-children flag the control was given last; -1 unknown (the
    // control clears it itself when the last child goes).
    signed char iChildrenShown = -1;

    friend class QLXDlgTreeView;
};

using QLXTrackMouseEventFn = BOOL(WINAPI*)(LPTRACKMOUSEEVENT);

class QLXDlgTreeView : public QLXDlgSuperclassItem {
public:
    // Sizes in characters and rows, or in dialog units when bUnitsAsGiven.
    QLXDlgTreeView(int iWidth, int iHeight, const TCHAR* pToolTipText = nullptr, DWORD iHelpId = 0,
                   bool bUnitsAsGiven = false);
    // Deletes every item still registered, in registry order.
    ~QLXDlgTreeView() override;

    static void InitModule();

    virtual QLXDlgTreeViewItem* FindByParam(HTREEITEM hItem);
    virtual bool ReservedA();
    virtual bool ReservedB();
    virtual bool ReservedC();
    virtual bool ReservedD();
    virtual LRESULT CustomDraw(NMTVCUSTOMDRAW* pDraw);
    // What the control is told for a custom-draw step, after CustomDraw
    // answered r: a label the selected font lacks characters of is drawn in
    // a fallback face that has them (QLXFontFallback), as the edit controls
    // draw it.
    LRESULT LabelFaceDraw(NMTVCUSTOMDRAW* pDraw, LRESULT r);
    virtual void ItemExpanded(UINT uAction, TVITEM* pItemNew);
    virtual LRESULT Expanding(UINT uAction, TVITEM* pItemNew);
    virtual void SelectionChanged(NMTREEVIEW* pNotify);
    virtual LRESULT SelectionChanging(NMTREEVIEW* pNotify);
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    // The text of the tool tip for the client point (x, y).
    virtual void ToolTipText(NMTTDISPINFO* pRequest, int x, int y);
    virtual LRESULT ToolTipCustomDraw(NMTTCUSTOMDRAW* pDraw);
    virtual void ToolTipShow(bool bShown);

    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool IsANSIControl() override;
    void Init() override;

    // Options: before the window is made.
    void HasButtonsSet(bool bOn);
    void HasLinesSet(bool bOn);
    void LinesAtRootSet(bool bOn);
    void ShowSelAlwaysSet(bool bOn);
    void CheckBoxesSet(bool bOn);
    void TextCallbackSet(bool bOn) noexcept { bTextCallback = bOn; }
    void FlagSet(bool bOn) noexcept { bVersion5 = bOn; }

    // Adding and removing.  pParent null: top level.  The item is returned.
    QLXDlgTreeViewItem* Add(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent,
                            HTREEITEM hInsertAfter);
    QLXDlgTreeViewItem* Insert(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent,
                               QLXDlgTreeViewItem* pAfter);
    QLXDlgTreeViewItem* Append(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent);
    QLXDlgTreeViewItem* AddFirst(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent);
    QLXDlgTreeViewItem* AddSorted(void* pOwner, QLXDlgTreeViewItem* pItem, QLXDlgTreeViewItem* pParent);
    // Removes the item and its subtree from the control and the registry; the
    // objects are not deleted.  A selection inside the subtree first moves to
    // the item's parent (to none at the top level), without asking the item.
    void Delete(QLXDlgTreeViewItem* pItem);

    // Navigation: null when there is no such item.
    QLXDlgTreeViewItem* Root();
    QLXDlgTreeViewItem* FirstChild(QLXDlgTreeViewItem* pItem);
    QLXDlgTreeViewItem* Next(QLXDlgTreeViewItem* pItem);
    QLXDlgTreeViewItem* Prev(QLXDlgTreeViewItem* pItem);
    QLXDlgTreeViewItem* Parent(QLXDlgTreeViewItem* pItem);
    QLXDlgTreeViewItem* LastSibling(QLXDlgTreeViewItem* pItem);
    QLXDlgTreeViewItem* Selected();
    QLXDlgTreeViewItem* ItemFromHandle(HTREEITEM hItem) const noexcept;
    bool ItemHasChildrenInTree(QLXDlgTreeViewItem* pItem);
    QLXDlgTreeViewItem* ContextItem() const noexcept { return pContextItem; }
    const std::vector<QLXDlgTreeViewItem*>& Registry() const noexcept { return vRegistry; }

    // Changing items.
    void Select(QLXDlgTreeViewItem* pItem);
    void SelectNone();
    // The last change of selection asked for by Select or SelectNone was
    // refused by the item that had it (its SelectChanging answered false).
    bool SelectRefused() const noexcept { return bSelectRefused; }
    void Expand(QLXDlgTreeViewItem* pItem, bool bExpand);
    void EnsureVisible(QLXDlgTreeViewItem* pItem);
    // The label again (text on demand again with the text callback); with
    // bChildren also the has-children flag from ItemCount.  A text-callback
    // item the control never asked for its text, or whose label is the one
    // it asked for last, needs no message: the control asks when it draws.
    void ItemUpdate(QLXDlgTreeViewItem* pItem, bool bChildren = false);
    // An item not in the control yet is added in that state.
    void ItemBold(QLXDlgTreeViewItem* pItem, bool bBold);
    // Check states: -1 no box, 0 unchecked, 1 checked.  Each answers the old state.
    int CheckBoxEnable(QLXDlgTreeViewItem* pItem, bool bEnable, int iChecked);
    int CheckStateGet(QLXDlgTreeViewItem* pItem);
    int CheckStateSet(QLXDlgTreeViewItem* pItem, int iChecked);
    // Reordering among siblings by order keys.
    void Move(QLXDlgTreeViewItem* pItem, HTREEITEM hInsertAfter);
    void MoveUp(QLXDlgTreeViewItem* pItem);
    void MoveDown(QLXDlgTreeViewItem* pItem);
    void OrderSort(QLXDlgTreeViewItem* pParent);

    bool ToolTipEnable(bool bOn) noexcept;
    HWND ToolTips();
    void ToolTipsSet(HWND hToolTip);
    BOOL TrackMouseEvent(TRACKMOUSEEVENT* pEvent);

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The tree control's own messages (TVM_...): Command handles none of
    // them, so WindowProc hands them to the control without finding the
    // object bound to the window.
    static constexpr bool IsControlMessage(UINT uMsg) noexcept { return uMsg >= TV_FIRST && uMsg < TV_FIRST + 0x100; }

protected:
    QLXDlgTreeViewItem* ParamOf(HTREEITEM hFound, const TCHAR* pLocation, const TCHAR* pNoParam);
    void ChildrenFlagSet(QLXDlgTreeViewItem* pParent, const TCHAR* pLocation);
    void Renumber(QLXDlgTreeViewItem* pItem);
    void ContextMenuShow(HWND hWnd, LPARAM lParam);
    UINT StateRead(QLXDlgTreeViewItem* pItem, UINT uMask, const TCHAR* pLocation);
    void StateWrite(QLXDlgTreeViewItem* pItem, UINT uState, UINT uMask, const TCHAR* pLocation);
    static int CALLBACK OrderCompare(LPARAM lParam1, LPARAM lParam2, LPARAM lSort);

    int iWidth;
    int iHeight;
    bool bHasButtons = false;
    bool bCheckBoxes = false;
    bool bHasLines = false;
    bool bLinesAtRoot = false;
    bool bShowSelAlways = false;
    bool bTextCallback = false;
    QLXFontFallback tLabelFaces;
    bool bVersion5 = false;
    QLXDlgTreeViewItem* pContextItem = nullptr;
    std::vector<QLXDlgTreeViewItem*> vRegistry;
    // The registry by handle: the control asks for an item's text, and its
    // notifications name items, by handle, thousands of times over a course.
    std::unordered_map<HTREEITEM, QLXDlgTreeViewItem*> mByHandle;
    bool bToolTipsOn = false;
    int iMouseX = 0;
    int iMouseY = 0;
    QLXTrackMouseEventFn pTrackMouseEvent = nullptr;
    // While Delete moves the selection out of the subtree being removed.
    bool bLeavingDeleted = false;
    bool bSelectRefused = false;
};

// The TrackMouseEvent entry point: "_TrackMouseEvent" of COMCTL32.DLL on
// Windows 95, "TrackMouseEvent" of USER32.DLL elsewhere, from the modules
// already loaded.  pNone is the text thrown when the entry is missing.
QLXTrackMouseEventFn QLXTrackMouseEventBind(const TCHAR* pLocation, const TCHAR* pNone);
