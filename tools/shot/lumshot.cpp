// Opens the first course of the running program's tree and prints where its
// main window is on the screen, as ImageMagick's crop geometry (WxH+X+Y),
// for tools/run's picture.  It drives the program from outside through
// window messages only, and ends with 1 when no main window shows.
//   lumshot [TITLE_PREFIX]   default: "LUMTRAK"
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

namespace {

struct Found {
    const wchar_t* pPrefix;
    HWND hMain = nullptr;
};

BOOL CALLBACK TopLevel(HWND h, LPARAM l)
{
    auto* p = reinterpret_cast<Found*>(l);
    wchar_t title[256] = {};
    ::GetWindowTextW(h, title, 256);
    // The splash is titled "LUMTRAK Splash"; the main window "LUMTRAK...: ...".
    if (::IsWindowVisible(h) && std::wcsncmp(title, p->pPrefix, std::wcslen(p->pPrefix)) == 0 &&
        std::wcsstr(title, L"Splash") == nullptr && std::wcschr(title, L':') != nullptr) {
        p->hMain = h;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK TreeChild(HWND h, LPARAM l)
{
    wchar_t name[64] = {};
    ::GetClassNameW(h, name, 64);
    for (wchar_t* c = name; *c != 0; ++c)
        *c = static_cast<wchar_t>(std::towlower(*c));
    if (std::wcsstr(name, L"tree") != nullptr) {
        *reinterpret_cast<HWND*>(l) = h;
        return FALSE;
    }
    return TRUE;
}

LRESULT Send(HWND h, UINT u, WPARAM w, LPARAM l)
{
    DWORD_PTR r = 0;
    ::SendMessageTimeoutW(h, u, w, l, SMTO_NORMAL, 10000, &r);
    return static_cast<LRESULT>(r);
}

// Waits until the program has taken its messages (it answers at once, twice).
void Idle(HWND hMain)
{
    for (int i = 0, iQuick = 0; i < 200 && iQuick < 2; ++i) {
        const DWORD t = ::GetTickCount();
        Send(hMain, WM_NULL, 0, 0);
        iQuick = ::GetTickCount() - t < 10 ? iQuick + 1 : 0;
        ::Sleep(50);
    }
}

// The first child of the item, waiting for the tree to fill it once selected.
HTREEITEM FirstChild(HWND hTree, HTREEITEM h)
{
    for (int i = 0; i < 100; ++i) {
        auto c = reinterpret_cast<HTREEITEM>(Send(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(h)));
        if (c != nullptr)
            return c;
        ::Sleep(100);
    }
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    Found f{argc > 1 ? argv[1] : L"LUMTRAK"};
    for (int i = 0; i < 300 && f.hMain == nullptr; ++i) {
        ::EnumWindows(&TopLevel, reinterpret_cast<LPARAM>(&f));
        if (f.hMain == nullptr)
            ::Sleep(100);
    }
    if (f.hMain == nullptr) {
        std::fprintf(stderr, "lumshot: no main window shows\n");
        return 1;
    }
    Idle(f.hMain);
    HWND hTree = nullptr;
    ::EnumChildWindows(f.hMain, &TreeChild, reinterpret_cast<LPARAM>(&hTree));
    if (hTree != nullptr) {
        // Year list, year, instructor, course: each selected fills the next.
        HTREEITEM h = reinterpret_cast<HTREEITEM>(Send(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (int iLevel = 0; h != nullptr; ++iLevel) {
            Send(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
            Send(hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(h));
            Idle(f.hMain);
            if (iLevel == 3)
                break;
            h = FirstChild(hTree, h);
        }
    }
    RECT r{};
    ::GetWindowRect(f.hMain, &r);
    std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    return 0;
}
