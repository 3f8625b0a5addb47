/*
 * Follows the dialog boxes of another process by polling the desktop's top-level windows. Open
 * lists the dialogs visible at the moment, and vSeen holds the handles already dealt with; Next,
 * ExpectNone and the destructor act on the difference between the two. Handles are only added to
 * vSeen, so a box is handed out by Next or reported by ExpectNone once. Press takes a box that
 * Next returned.
 */
#include "tests/support/QLXTestBoxWatcher.h"

#include <algorithm>

namespace {

// EnumWindows passes one value to its callback, so the process id and the result list travel
// together. The list belongs to Open and outlives the enumeration.
struct BoxSearch {
    DWORD dwProcess;
    std::vector<HWND>* pFound;
};

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    auto* p = reinterpret_cast<BoxSearch*>(lParam);
    DWORD dwOwner = 0;
    ::GetWindowThreadProcessId(hWnd, &dwOwner);
    TCHAR vClass[32] = {};
    ::GetClassName(hWnd, vClass, 32);
    // #32770 is the window class of standard Windows dialogs, message boxes included.
    if (dwOwner == p->dwProcess && ::IsWindowVisible(hWnd) && QLXString(vClass) == TEXT("#32770"))
        p->pFound->push_back(hWnd);
    return TRUE;
}

BOOL CALLBACK CollectStatic(HWND hWnd, LPARAM lParam)
{
    TCHAR vClass[32] = {};
    ::GetClassName(hWnd, vClass, 32);
    if (QLXString(vClass) != TEXT("Static"))
        return TRUE;
    TCHAR vText[2048] = {};
    ::GetWindowText(hWnd, vText, 2048);
    if (vText[0] != 0) {
        auto* p = reinterpret_cast<QLXString*>(lParam);
        // Empty texts are skipped and the break goes only between texts: "Save?" and "Name" give
        // two lines with no blank one.
        if (!p->empty())
            *p += TEXT("\n");
        *p += vText;
    }
    return TRUE;
}

} // namespace

QLXTestBoxWatcher::~QLXTestBoxWatcher()
{
    // A box that Next returned but nobody closed is in vSeen and is not reported here.
    for (HWND h : Open())
        if (std::find(vSeen.begin(), vSeen.end(), h) == vSeen.end()) {
            TCHAR vCaption[256] = {};
            ::GetWindowText(h, vCaption, 256);
            ADD_FAILURE() << "a box that no test waited for stays open: " << QLXString(vCaption);
        }
}

std::vector<HWND> QLXTestBoxWatcher::Open() const
{
    std::vector<HWND> v;
    BoxSearch s{dwProcess, &v};
    ::EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&s));
    return v;
}

QLXTestBoxWatcher::Box QLXTestBoxWatcher::Next(DWORD iMilliseconds)
{
    const ULONGLONG tEnd = ::GetTickCount64() + iMilliseconds;
    // The test comes after the search, so even a wait of 0 looks once.
    do {
        for (HWND h : Open()) {
            if (std::find(vSeen.begin(), vSeen.end(), h) != vSeen.end())
                continue;
            // let the box finish building its controls
            ::Sleep(100);
            vSeen.push_back(h);
            Box b;
            b.hWnd = h;
            TCHAR vCaption[256] = {};
            ::GetWindowText(h, vCaption, 256);
            b.tCaption = vCaption;
            ::EnumChildWindows(h, &CollectStatic, reinterpret_cast<LPARAM>(&b.tText));
            return b;
        }
        ::Sleep(50);
    } while (::GetTickCount64() < tEnd);
    ADD_FAILURE() << "no box of process " << dwProcess << " within " << iMilliseconds << " ms";
    // The null handle makes a following Press return at once, without a second failure.
    return {};
}

void QLXTestBoxWatcher::Press(const Box& rBox, int iId)
{
    if (rBox.hWnd == nullptr)
        return;
    ::PostMessage(rBox.hWnd, WM_COMMAND, MAKEWPARAM(iId, BN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(rBox.hWnd, iId)));
    // Waits at most 200 times 50 ms, about ten seconds; a box that is merely hidden counts as
    // gone.
    for (int i = 0; i < 200 && ::IsWindow(rBox.hWnd) && ::IsWindowVisible(rBox.hWnd); ++i)
        ::Sleep(50);
    EXPECT_FALSE(::IsWindow(rBox.hWnd) && ::IsWindowVisible(rBox.hWnd)) << "the box stays after button " << iId;
}

void QLXTestBoxWatcher::ExpectNone(DWORD iMilliseconds)
{
    const ULONGLONG tEnd = ::GetTickCount64() + iMilliseconds;
    do {
        for (HWND h : Open())
            if (std::find(vSeen.begin(), vSeen.end(), h) == vSeen.end()) {
                // Marked as seen so that later rounds and the destructor don't report it again;
                // the IDOK posted below asks it to close.
                vSeen.push_back(h);
                TCHAR vCaption[256] = {};
                ::GetWindowText(h, vCaption, 256);
                ADD_FAILURE() << "unexpected box of process " << dwProcess << ": " << QLXString(vCaption);
                ::PostMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
        ::Sleep(50);
    } while (::GetTickCount64() < tEnd);
}
