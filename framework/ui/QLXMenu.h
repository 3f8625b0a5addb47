// A Win32 menu (menu bar or popup) and the items shown in it.  Each item
// carries a plain callback that runs when the user chooses it by command id.
#pragma once

#include <vector>

#include "framework/core/QLXString.h"
#include "framework/core/QLXToolkit.h"

class QLXMenu;
class QLXMenuItem;
class QLXWin;

using QLXMenuCallback = void (*)(QLXMenuItem* pItem);

class QLXMenuItem : public QLXToolkitMenuItem {
public:
    QLXMenuItem(const TCHAR* pName, int iValue, const TCHAR* pHelp, QLXMenuCallback pCallback);
    // An item that opens a sub-menu (command id 0); the item owns the sub-menu,
    // which is made when none is given.
    QLXMenuItem(const TCHAR* pName, int iValue, const TCHAR* pHelp, QLXMenu* pSubMenu);
    virtual ~QLXMenuItem();
    QLXMenuItem(const QLXMenuItem&) = delete;
    QLXMenuItem& operator=(const QLXMenuItem&) = delete;

    bool Enable(bool bEnable);
    bool Check(bool bCheck);
    void TextSet(const TCHAR* pText);
    void Invoke();
    QLXMenuItem* Find(UINT uId);

    UINT Id() const noexcept { return uId; }
    const TCHAR* Name() const noexcept { return pName; }
    const TCHAR* Help() const noexcept { return pHelp; }
    int Value() const noexcept { return iValue; }
    bool Enabled() const noexcept { return bEnabled; }
    bool Checked() const noexcept { return bChecked; }
    QLXMenuCallback Callback() const noexcept { return pCallback; }
    QLXMenu* Menu() const noexcept { return pParent; }
    QLXMenu* SubMenu() const noexcept { return pSubMenu; }
    HMENU SubMenuHandle() const noexcept { return hSubMenu; }
    // "\", each containing menu's name and "\", the item's text: how the
    // activity trace names the item.
    QLXString ToolkitPath() const override;

private:
    friend class QLXMenu;
    TCHAR* pName = nullptr;
    int iValue = 0;
    TCHAR* pHelp = nullptr;
    bool bEnabled = true;
    bool bChecked = false;
    UINT uId = 0;
    QLXMenuCallback pCallback = nullptr;
    QLXMenu* pSubMenu = nullptr;
    HMENU hSubMenu = nullptr;
    QLXMenu* pParent = nullptr;
};

class QLXMenu {
public:
    QLXMenu(bool bPopup, bool bCreateHandle, const TCHAR* pName = nullptr);
    // Deletes the items (and their sub-menus), then destroys its own handle:
    // each handle is destroyed once, by the menu object that made it.
    virtual ~QLXMenu();
    QLXMenu(const QLXMenu&) = delete;
    QLXMenu& operator=(const QLXMenu&) = delete;

    QLXMenuItem* ItemAdd(const TCHAR* pName, int iValue, const TCHAR* pHelp, QLXMenuCallback pCallback);
    QLXMenuItem* ItemAppend(QLXMenuItem* pItem);
    void SeparatorAdd();
    QLXMenu* PopupAdd(const TCHAR* pName, int iValue, const TCHAR* pHelp, QLXMenu* pSubMenu);
    QLXMenuItem* PopupItemAdd(const TCHAR* pName, int iValue, const TCHAR* pHelp, QLXMenu* pSubMenu);

    // Runs the item with this id (low 16 bits compared): 1 when there is none,
    // else 0.  A failing callback is logged and shown and goes no further.
    int Command(int iCode, UINT uId, LPARAM lParam);
    void ContextPopUp(int x, int y, UINT uFlags, HWND hOwner);
    void EnableAll(bool bEnable);
    // The window that showed the menu destroyed its handles with it.
    void HandlesForget() noexcept;

    int InitMenu();
    int InitMenuPopup(QLXWin* pWindow, HMENU hPopup);
    int MenuSelect(QLXWin* pWindow, UINT uId, bool bPopup);
    int MenuLoopEnter();
    int MenuLoopExit(QLXWin* pWindow);

    QLXMenuItem* MenuItem(size_t iIndex);
    QLXMenuItem* Find(UINT uId);
    size_t Count() const noexcept { return vItems.size(); }
    QLXString Name() const { return tName; }
    QLXMenu* Parent() const noexcept { return pParent; }
    QLXMenu* Owner() const noexcept { return pOwner; }
    HMENU Handle() const noexcept { return hMenu; }
    void Dump(int iIndent) const;

private:
    friend class QLXMenuItem;
    QLXMenuItem* FindHandle(HMENU hPopup);

    HMENU hMenu = nullptr;
    std::vector<QLXMenuItem*> vItems;
    QLXMenu* pOwner = nullptr;
    QLXString tName;
    QLXMenu* pParent = nullptr;
};
