/*
 * Keeps a tree of menu objects beside the Win32 menus they describe. A menu owns its items and an
 * item owns its sub-menu, so deleting the top menu deletes the tree; each change is recorded in
 * the object and passed to Win32 only while there is a handle. A chosen command comes in by id
 * through Command(), is looked up depth first and runs the item's callback, while ContextPopUp()
 * shows a menu and runs the choice itself. The selection handlers use the same lookup to put an
 * item's help text in the window's status line.
 */
#include "framework/ui/QLXMenu.h"

#include <cstring>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXLogTest.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXWin.h"
#include "framework/ui/QLXWinBarrier.h"

// Copies both texts, so the caller's strings need not live on; the destructor frees the copies.
QLXMenuItem::QLXMenuItem(const TCHAR* pText, int iVal, const TCHAR* pHelpText, QLXMenuCallback pFn)
    : pName(QLXStrDup(pText)), iValue(iVal), pHelp(QLXStrDup(pHelpText)), uId(QLXWinNextID()), pCallback(pFn)
{
}

// Leaves uId at 0, which keeps Find() from matching this item itself and makes Enable() and
// Check() skip their Win32 call for it.
QLXMenuItem::QLXMenuItem(const TCHAR* pText, int iVal, const TCHAR* pHelpText, QLXMenu* pSub)
    : pName(QLXStrDup(pText)), iValue(iVal), pHelp(QLXStrDup(pHelpText))
{
    pSubMenu = pSub != nullptr ? pSub : new QLXMenu(true, true, pText);
    // A copy for comparing and appending; the sub-menu object remains the owner of the handle.
    hSubMenu = pSubMenu->Handle();
}

QLXMenuItem::~QLXMenuItem()
{
    // The sub-menu object destroys its own handle.
    delete pSubMenu;
    delete[] pName;
    delete[] pHelp;
}

// Returns the earlier state so a caller can restore it. An item with a sub-menu has no id to grey,
// so its state is passed down to the items inside instead.
bool QLXMenuItem::Enable(bool bEnable)
{
    bool bPrevious = bEnabled;
    if (pQLXApp != nullptr)
        pQLXApp->WindowsDebugString(TEXT("%s: %d"), TEXT("QLXMenuItem::Enable()"), bEnable ? 1 : 0);
    bEnabled = bEnable;
    UINT uFlag = bEnable ? MF_ENABLED : MF_GRAYED;
    if (pParent != nullptr && pParent->hMenu != nullptr && uId != 0)
        ::EnableMenuItem(pParent->hMenu, uId, MF_BYCOMMAND | uFlag);
    if (uId == 1024 && pQLXApp != nullptr)
        pQLXApp->WindowsDebugString(TEXT("%s: %s,%d,0x%08x,%d"), TEXT("QLXMenuItem::Enable()"), pHelp, uFlag, uId,
                                    bEnable ? 1 : 0);
    if (pSubMenu != nullptr)
        pSubMenu->EnableAll(bEnable);
    return bPrevious;
}

bool QLXMenuItem::Check(bool bCheck)
{
    bool bPrevious = bChecked;
    bChecked = bCheck;
    if (pParent != nullptr && pParent->hMenu != nullptr && uId != 0)
        ::CheckMenuItem(pParent->hMenu, uId, MF_BYCOMMAND | (bCheck ? MF_CHECKED : MF_UNCHECKED));
    return bPrevious;
}

// Changes the shown text only; Name(), ToolkitPath() and Dump() keep the text given at
// construction.
void QLXMenuItem::TextSet(const TCHAR* pText)
{
    if (pParent != nullptr && pParent->hMenu != nullptr && uId != 0)
        ::ModifyMenu(pParent->hMenu, uId, MF_BYCOMMAND | MF_STRING, uId, pText);
}

// Climbs from the innermost menu and puts each name in front, preferring the owner to the parent.
// For "Open" in "File" under "Main" the path grows from "File\" to "Main\File\" and ends as
// "\Main\File\Open".
QLXString QLXMenuItem::ToolkitPath() const
{
    QLXString tPath;
    for (QLXMenu* pMenu = Menu(); pMenu != nullptr; pMenu = pMenu->Owner() != nullptr ? pMenu->Owner() : pMenu->Parent())
        tPath = pMenu->Name() + TEXT("\\") + tPath;
    return TEXT("\\") + tPath + (Name() != nullptr ? Name() : TEXT(""));
}

void QLXMenuItem::Invoke()
{
    if (pCallback != nullptr)
        pCallback(this);
}

// Compares the low 16 bits because WM_COMMAND carries no more of the id: 0x00010005 is found by
// 0x0005.
QLXMenuItem* QLXMenuItem::Find(UINT uFind)
{
    if (uId != 0 && LOWORD(uId) == LOWORD(uFind))
        return this;
    return pSubMenu != nullptr ? pSubMenu->Find(uFind) : nullptr;
}

// Without a handle the menu still collects items, but adds nothing to a Win32 menu.
QLXMenu::QLXMenu(bool bPopup, bool bCreateHandle, const TCHAR* pText) : tName(pText != nullptr ? pText : TEXT(""))
{
    if (bCreateHandle)
        hMenu = bPopup ? ::CreatePopupMenu() : ::CreateMenu();
}

QLXMenu::~QLXMenu()
{
    // Detach the sub-menus first: DestroyMenu would take them with it, and
    // each sub-menu object destroys its own handle.
    if (hMenu != nullptr) {
        // Backwards, since each removal shifts the positions after it. RemoveMenu detaches a
        // sub-menu without destroying it.
        for (int i = ::GetMenuItemCount(hMenu) - 1; i >= 0; --i)
            if (::GetSubMenu(hMenu, i) != nullptr)
                ::RemoveMenu(hMenu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    for (QLXMenuItem* pItem : vItems)
        delete pItem;
    vItems.clear();
    if (hMenu != nullptr)
        ::DestroyMenu(hMenu);
    hMenu = nullptr;
}

QLXMenuItem* QLXMenu::ItemAdd(const TCHAR* pText, int iVal, const TCHAR* pHelpText, QLXMenuCallback pFn)
{
    return ItemAppend(new QLXMenuItem(pText, iVal, pHelpText, pFn));
}

// Takes ownership: the item must come from new and belong to no other menu, or it would be deleted
// twice.
QLXMenuItem* QLXMenu::ItemAppend(QLXMenuItem* pItem)
{
    pItem->pParent = this;
    vItems.push_back(pItem);
    if (hMenu != nullptr)
        ::AppendMenu(hMenu, MF_STRING, pItem->uId, pItem->pName);
    return pItem;
}

// A separator has no entry in vItems, so after one the index for MenuItem() no longer equals the
// position in the Win32 menu.
void QLXMenu::SeparatorAdd()
{
    if (hMenu != nullptr)
        ::AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
}

// Returns the sub-menu, not the item, ready to be filled. A sub-menu that already has a parent
// keeps it.
QLXMenu* QLXMenu::PopupAdd(const TCHAR* pText, int iVal, const TCHAR* pHelpText, QLXMenu* pSub)
{
    auto* pItem = new QLXMenuItem(pText, iVal, pHelpText, pSub);
    pItem->pParent = this;
    vItems.push_back(pItem);
    // With MF_POPUP the id argument carries the sub-menu's handle.
    if (hMenu != nullptr)
        ::AppendMenu(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(pItem->hSubMenu), pItem->pName);
    if (pItem->pSubMenu->pParent == nullptr)
        pItem->pSubMenu->pParent = this;
    return pItem->pSubMenu;
}

QLXMenuItem* QLXMenu::PopupItemAdd(const TCHAR* pText, int iVal, const TCHAR* pHelpText, QLXMenu* pSub)
{
    auto* pItem = new QLXMenuItem(pText, iVal, pHelpText, pSub);
    if (pItem->pSubMenu->pParent == nullptr)
        pItem->pSubMenu->pParent = this;
    return ItemAppend(pItem);
}

QLXMenuItem* QLXMenu::Find(UINT uId)
{
    for (QLXMenuItem* pItem : vItems)
        if (QLXMenuItem* pFound = pItem->Find(uId))
            return pFound;
    return nullptr;
}

QLXMenuItem* QLXMenu::FindHandle(HMENU hPopup)
{
    for (QLXMenuItem* pItem : vItems) {
        // The tests against null and 0 keep ordinary items, which have no sub-menu handle, and
        // popup items, which have no id, from matching a null hPopup.
        if ((pItem->hSubMenu != nullptr && pItem->hSubMenu == hPopup) ||
            (pItem->uId != 0 && reinterpret_cast<HMENU>(static_cast<UINT_PTR>(pItem->uId)) == hPopup))
            return pItem;
        if (pItem->pSubMenu != nullptr)
            if (QLXMenuItem* pFound = pItem->pSubMenu->FindHandle(hPopup))
                return pFound;
    }
    return nullptr;
}

// An item without a callback counts as handled and gives 0. The catches keep exceptions of the
// callback from travelling into the code that delivered the command.
int QLXMenu::Command(int, UINT uId, LPARAM)
{
    QLXMenuItem* pItem = Find(uId);
    if (pItem == nullptr)
        return 1;
    if (pItem->pCallback == nullptr)
        return 0;
    try {
        // Traced before the call, so the item is named even if its callback fails.
        QLXLogTestMenu(pItem);
        pItem->pCallback(pItem);
    } catch (QLXError* pError) {
        if (pQLXLog != nullptr)
            pQLXLog->Error(TEXT("%s: %s"), pError->Location(), pError->Message());
        else
            QLXErrorLogQuiet(pError->Location(), TEXT("%s"), pError->Message());
        QLXErrorDisplay(pError);
        // Comes last, because the lines above still read the error's location and message.
        QLXErrorEnd(pError);
    } catch (...) {
        // The log and the application object may each be absent, so both reports have a substitute
        // that needs neither.
        if (pQLXLog != nullptr)
            pQLXLog->Error(TEXT("Uncaught Exception"));
        else
            QLXErrorLogQuiet(TEXT("QLXMenu::Command()"), TEXT("Uncaught Exception"));
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("Uncaught Exception"));
        else
            QLXMessageBox(nullptr, TEXT("Uncaught Exception"), TEXT("Debug"), MB_TASKMODAL);
    }
    return 0;
}

void QLXMenu::ContextPopUp(int x, int y, UINT uFlags, HWND hOwner)
{
    if (hMenu == nullptr)
        return;
    // TPM_RETURNCMD makes TrackPopupMenuEx return the chosen id instead of sending a command,
    // which is why the item is run here.
    uFlags |= TPM_RETURNCMD | TPM_NONOTIFY;
    if (::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0)
        uFlags |= TPM_RIGHTALIGN;
    UINT uId = static_cast<UINT>(::TrackPopupMenuEx(hMenu, uFlags, x, y, hOwner, nullptr));
    // 0 means that the user chose nothing or the menu could not be shown.
    if (uId == 0)
        return;
    if (QLXMenuItem* pItem = Find(uId))
        pItem->Invoke();
}

void QLXMenu::EnableAll(bool bEnable)
{
    for (QLXMenuItem* pItem : vItems)
        pItem->Enable(bEnable);
}

// Afterwards Enable() and Check() still record their state but call nothing in Win32, and the
// destructor has no handle left to destroy.
void QLXMenu::HandlesForget() noexcept
{
    hMenu = nullptr;
    for (QLXMenuItem* pItem : vItems) {
        if (pItem->pSubMenu != nullptr) {
            pItem->hSubMenu = nullptr;
            pItem->pSubMenu->HandlesForget();
        }
    }
}

int QLXMenu::InitMenu()
{
    return 0;
}

// An unknown popup clears the status line, so no help of an earlier item remains.
int QLXMenu::InitMenuPopup(QLXWin* pWindow, HMENU hPopup)
{
    QLXMenuItem* pItem = FindHandle(hPopup);
    if (pWindow != nullptr)
        pWindow->StatusTextSet(pItem != nullptr ? pItem->pHelp : TEXT(""));
    return 0;
}

int QLXMenu::MenuSelect(QLXWin* pWindow, UINT uId, bool bPopup)
{
    QLXMenuItem* pItem = Find(uId);
    // For a popup the value may be a handle and not an id, so it is tried as one only after the id
    // search fails.
    if (pItem == nullptr && bPopup)
        pItem = FindHandle(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(uId)));
    if (pWindow != nullptr)
        pWindow->StatusTextSet(pItem != nullptr ? pItem->pHelp : TEXT(""));
    return 0;
}

int QLXMenu::MenuLoopEnter()
{
    return 0;
}

int QLXMenu::MenuLoopExit(QLXWin* pWindow)
{
    if (pWindow != nullptr)
        pWindow->StatusTextSet(TEXT(""));
    return 0;
}

// The index is unsigned, so a negative value passed in becomes huge and is refused too. The error
// is thrown as a pointer.
QLXMenuItem* QLXMenu::MenuItem(size_t iIndex)
{
    if (iIndex >= vItems.size())
        throw new QLXFatalError(TEXT("QLXMenu::MenuItem()"), TEXT("Bad MenuItem Index: %d, %d"),
                                static_cast<int>(iIndex), static_cast<int>(vItems.size()));
    return vItems[iIndex];
}

void QLXMenu::Dump(int iIndent) const
{
    for (const QLXMenuItem* pItem : vItems) {
        TCHAR line[1024];
        // "%*s" with an empty string prints iIndent blanks; each level of sub-menus adds 2, giving
        // 0, 2, 4 from a start at 0.
        QLXFormat(line, QLXCount(line), TEXT("%*s%s, %d, %s, Checked=%d, Enabled=%d\n"), iIndent, TEXT(""),
                  pItem->pName, pItem->iValue, pItem->pHelp, pItem->bChecked ? 1 : 0, pItem->bEnabled ? 1 : 0);
        ::OutputDebugString(line);
        if (pItem->pSubMenu != nullptr)
            pItem->pSubMenu->Dump(iIndent + 2);
    }
}
