// Driving a main program (LUMTRAKW.exe or LUMTRAK.exe of the build) from
// this test process: the prefix's settings pointed at a folder, one run of
// the program, its windows, menus and tree read from outside.
#pragma once

#include <commctrl.h>

#include <vector>

#include "tests/support/QLXTestSupport.h"

namespace lumtrakprogramtest {


inline const TCHAR* const kKey = TEXT("Software\\Quillfeather Software\\LUMTRAK\\4.0\\Installation");

// The values of the settings key while alive; the previous ones come back
// after, of the kind they were (the window place is a number).
class SettingsPointed {
public:
    explicit SettingsPointed(const QLXString& tData)
        : kept(kKey, {TEXT("PathToFiles"), TEXT("PathToTaskList"), TEXT("IsConfigured"), TEXT("LUMTRAKPositionX"),
                      TEXT("LUMTRAKPositionY")})
    {
        kept.Set(TEXT("PathToFiles"), tData);
        kept.Set(TEXT("PathToTaskList"), tData);
        kept.Set(TEXT("IsConfigured"), TEXT("true"));
    }

private:
    QLXTestValuesKept kept;
};

// One run of the program; killed when the test leaves it running.
class Program {
public:
    explicit Program(const TCHAR* pArguments = TEXT(""), const TCHAR* pProgram = TEXT("LUMTRAKW.exe"))
    {
        const QLXString tExe = QLXApp::Directory() + TEXT("\\..\\bin\\") + pProgram;
        QLXString tLine = TEXT("\"") + tExe + TEXT("\" ") + pArguments;
        STARTUPINFO si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(::CreateProcess(tExe.c_str(), tLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            << "error " << ::GetLastError();
        hProcess = pi.hProcess;
        dwId = pi.dwProcessId;
        if (pi.hThread != nullptr)
            ::CloseHandle(pi.hThread);
    }
    ~Program()
    {
        if (hProcess != nullptr && ::WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(hProcess, 99);
            ::WaitForSingleObject(hProcess, 10000);
        }
        if (hProcess != nullptr)
            ::CloseHandle(hProcess);
    }
    DWORD Wait(DWORD iMs)
    {
        if (::WaitForSingleObject(hProcess, iMs) != WAIT_OBJECT_0)
            return STILL_ACTIVE;
        DWORD dw = 0;
        ::GetExitCodeProcess(hProcess, &dw);
        return dw;
    }
    void Kill()
    {
        ::TerminateProcess(hProcess, 99);
        ::WaitForSingleObject(hProcess, 10000);
    }
    // A top-level window of this process whose title begins with pPrefix, waiting up to iMs.
    HWND Window(const TCHAR* pPrefix, DWORD iMs = 20000) const
    {
        struct Find {
            DWORD dwId;
            const TCHAR* pPrefix;
            HWND hFound;
        } f{dwId, pPrefix, nullptr};
        const DWORD dwStart = ::GetTickCount();
        do {
            ::EnumWindows(
                [](HWND h, LPARAM l) -> BOOL {
                    auto* p = reinterpret_cast<Find*>(l);
                    DWORD dw = 0;
                    ::GetWindowThreadProcessId(h, &dw);
                    TCHAR t[256] = {};
                    ::GetWindowText(h, t, 256);
                    if (dw == p->dwId && ::IsWindowVisible(h) && _tcsncmp(t, p->pPrefix, _tcslen(p->pPrefix)) == 0) {
                        p->hFound = h;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&f));
            if (f.hFound != nullptr || iMs == 0)
                break;
            ::Sleep(100);
        } while (::GetTickCount() - dwStart < iMs);
        return f.hFound;
    }
    HANDLE Process() const { return hProcess; }

private:
    HANDLE hProcess = nullptr;
    DWORD dwId = 0;
};

// The command id of the item captioned pCaption in the menu bar's popup pPopup (0: none).
inline UINT MenuItemId(HWND hMain, const TCHAR* pPopup, const TCHAR* pCaption)
{
    HMENU hBar = ::GetMenu(hMain);
    for (int i = 0; hBar != nullptr && i < ::GetMenuItemCount(hBar); ++i) {
        TCHAR a[128] = {};
        ::GetMenuString(hBar, static_cast<UINT>(i), a, 128, MF_BYPOSITION);
        if (_tcscmp(a, pPopup) != 0)
            continue;
        HMENU hPopup = ::GetSubMenu(hBar, i);
        for (int j = 0; hPopup != nullptr && j < ::GetMenuItemCount(hPopup); ++j) {
            ::GetMenuString(hPopup, static_cast<UINT>(j), a, 128, MF_BYPOSITION);
            if (_tcscmp(a, pCaption) == 0)
                return ::GetMenuItemID(hPopup, j);
        }
    }
    return 0;
}

// File > Exit, as the user chooses it.  Wine keeps a menu inside its own
// process, so another process may not read the item; the window's close box
// (the same end through the dialog's termination) stands in then.
inline void ChooseExit(HWND hMain)
{
    const UINT uExit = MenuItemId(hMain, TEXT("&File"), TEXT("E&xit"));
    if (uExit != 0)
        ::PostMessage(hMain, WM_COMMAND, MAKEWPARAM(uExit, 0), 0);
    else
        ::PostMessage(hMain, WM_CLOSE, 0, 0);
}

inline QLXString WindowTitle(HWND h)
{
    TCHAR t[256] = {};
    ::GetWindowText(h, t, 256);
    return t;
}

// The tree control among the window's children (its class may be a superclass of the tree view's).
inline HWND TreeOf(HWND hParent)
{
    HWND hFound = nullptr;
    ::EnumChildWindows(
        hParent,
        [](HWND h, LPARAM l) -> BOOL {
            TCHAR a[128] = {};
            ::GetClassName(h, a, 128);
            if (_tcsstr(a, TEXT("Tree")) != nullptr || _tcsstr(a, TEXT("tree")) != nullptr) {
                *reinterpret_cast<HWND*>(l) = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&hFound));
    return hFound;
}

// The tree of another process, read through memory allocated in it.
class RemoteTree {
public:
    RemoteTree(HANDLE hProcess, HWND hTree) : hProc(hProcess), hTree(hTree)
    {
        pRemote = static_cast<BYTE*>(
            ::VirtualAllocEx(hProc, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteTree()
    {
        if (pRemote != nullptr)
            ::VirtualFreeEx(hProc, pRemote, 0, MEM_RELEASE);
    }
    QLXString Label(HTREEITEM h) const
    {
        TVITEM tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = h;
        tv.pszText = reinterpret_cast<TCHAR*>(pRemote + 512);
        tv.cchTextMax = 256;
        SIZE_T n = 0;
        ::WriteProcessMemory(hProc, pRemote, &tv, sizeof(tv), &n);
        ::SendMessage(hTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pRemote));
        TCHAR a[257] = {};
        ::ReadProcessMemory(hProc, pRemote + 512, a, 256 * sizeof(TCHAR), &n);
        return a;
    }
    // The child of h labelled pLabel, waiting for the tree to fill it.
    HTREEITEM Child(HTREEITEM h, const TCHAR* pLabel) const
    {
        for (int iTry = 0; iTry < 100; ++iTry) {
            HTREEITEM c = TreeView_GetChild(hTree, h);
            for (; c != nullptr; c = TreeView_GetNextSibling(hTree, c))
                if (Label(c) == pLabel)
                    return c;
            ::Sleep(100);
        }
        return nullptr;
    }
    void Select(HTREEITEM h) const { TreeView_SelectItem(hTree, h); }
    HTREEITEM Root() const
    {
        HTREEITEM h = nullptr;
        for (int iTry = 0; iTry < 100 && (h = TreeView_GetRoot(hTree)) == nullptr; ++iTry)
            ::Sleep(100);
        return h;
    }

private:
    HANDLE hProc;
    HWND hTree;
    BYTE* pRemote = nullptr;
};

} // namespace lumtrakprogramtest
