// Opens the first course of the running program's tree and prints where its
// main window is on the screen, as ImageMagick's crop geometry (WxH+X+Y),
// for tools/run's picture.  It drives the program from outside through
// window messages only.  The box a first start shows ("4 Demo Course(s)
// Installed") is answered, and said on a line "answered: TEXT" before the
// geometry; when another box shows instead of the main window, it prints
// "box: CAPTION: TEXT" and the box's geometry and ends with 2, and with 1
// when nothing shows.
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
    HWND hBox = nullptr;
};

// A message box: a dialog with a static text and a button.
bool IsBox(HWND h)
{
    wchar_t name[64] = {};
    ::GetClassNameW(h, name, 64);
    return std::wcscmp(name, L"#32770") == 0 && ::GetDlgItem(h, IDOK) != nullptr;
}

// The box's words: its static texts, joined by spaces.
std::wstring BoxText(HWND hBox)
{
    std::wstring t;
    for (HWND c = ::GetWindow(hBox, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t name[64] = {}, text[512] = {};
        ::GetClassNameW(c, name, 64);
        if (::_wcsicmp(name, L"Static") != 0 || ::GetWindowTextW(c, text, 512) == 0)
            continue;
        t += (t.empty() ? L"" : L" ") + std::wstring(text);
    }
    return t;
}

// The box a first start of the teacher edition shows once it has copied its
// demonstration courses: expected, and answered.
bool IsFirstStartBox(HWND hBox)
{
    const std::wstring t = BoxText(hBox);
    const std::wstring kEnd = L"Demo Course(s) Installed";
    return t.size() >= kEnd.size() && t.compare(t.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
}

BOOL CALLBACK TopLevel(HWND h, LPARAM l)
{
    auto* p = reinterpret_cast<Found*>(l);
    wchar_t title[256] = {};
    ::GetWindowTextW(h, title, 256);
    // The splash is titled "LUMTRAK Splash"; the main window "LUMTRAK...: ...".
    if (!::IsWindowVisible(h))
        return TRUE;
    if (IsBox(h)) {
        p->hBox = h;
        return TRUE;
    }
    if (std::wcsncmp(title, p->pPrefix, std::wcslen(p->pPrefix)) == 0 && std::wcsstr(title, L"Splash") == nullptr &&
        std::wcschr(title, L':') != nullptr) {
        p->hMain = h;
        return FALSE;
    }
    return TRUE;
}

void PrintGeometry(HWND h)
{
    RECT r{};
    ::GetWindowRect(h, &r);
    std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
}

// Text for a line of standard output, in UTF-8.
std::string Utf8(const std::wstring& t)
{
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, t.c_str(), static_cast<int>(t.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, t.c_str(), static_cast<int>(t.size()), s.data(), n, nullptr, nullptr);
    return s;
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
        f.hBox = nullptr;
        ::EnumWindows(&TopLevel, reinterpret_cast<LPARAM>(&f));
        if (f.hMain == nullptr && f.hBox != nullptr && IsFirstStartBox(f.hBox)) {
            std::printf("answered: %s\n", Utf8(BoxText(f.hBox)).c_str());
            std::fflush(stdout);
            ::PostMessageW(f.hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(f.hBox, IDOK)));
            for (int k = 0; k < 50 && ::IsWindow(f.hBox) && ::IsWindowVisible(f.hBox); ++k)
                ::Sleep(100);
            f.hBox = nullptr;
        }
        if (f.hMain == nullptr)
            ::Sleep(100);
    }
    if (f.hMain == nullptr && f.hBox != nullptr) {
        wchar_t caption[256] = {};
        ::GetWindowTextW(f.hBox, caption, 256);
        std::printf("box: %s: %s\n", Utf8(caption).c_str(), Utf8(BoxText(f.hBox)).c_str());
        PrintGeometry(f.hBox);
        return 2;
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
    PrintGeometry(f.hMain);
    return 0;
}
