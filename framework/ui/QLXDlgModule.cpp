/*
 * Collects the helpers that dialogs, controls and lists share: tab moves, cell drawing, dialog
 * template bytes, a window search and centring. The rest is the modal seam, one process-wide
 * record behind a lock. QLXDlgModalSeamSet installs it, and QLXDlgSeamStart then arms a timer and
 * posts a registered message to the opened dialog. That dialog's messages come back through
 * QLXDlgSeamMessage or QLXDlgSeamSheetMessage to SeamHandle, which calls the hook and ends the
 * dialog when the timer runs out.
 */
#include "framework/ui/QLXDlgModule.h"

#include <commctrl.h>
#include <prsht.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgItem.h"

namespace {

constexpr UINT_PTR kWatchdogTimer = 0x51A7;

std::mutex gSeamLock;
QLXDlgModalSeam gSeam;
std::atomic<int> gWatchdogCount{0};

// Hands out a copy, so the lock is free again before a hook runs and the hook may itself call
// QLXDlgModalSeamSet without deadlock.
QLXDlgModalSeam SeamGet() noexcept
{
    std::lock_guard<std::mutex> guard(gSeamLock);
    return gSeam;
}

UINT SeamMessage() noexcept
{
    static const UINT u = ::RegisterWindowMessage(TEXT("QLXDlgModalSeam"));
    return u;
}

struct FindState {
    QLXString tClass;
    HWND hFound = nullptr;
};

bool ClassIs(HWND hWnd, const QLXString& tClass)
{
    TCHAR name[256];
    int n = ::GetClassName(hWnd, name, static_cast<int>(QLXCount(name)));
    return n > 0 && tClass == name;
}

BOOL CALLBACK FindChild(HWND hWnd, LPARAM lParam)
{
    auto* pState = reinterpret_cast<FindState*>(lParam);
    if (ClassIs(hWnd, pState->tClass)) {
        pState->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindTop(HWND hWnd, LPARAM lParam)
{
    auto* pState = reinterpret_cast<FindState*>(lParam);
    if (ClassIs(hWnd, pState->tClass)) {
        pState->hFound = hWnd;
        return FALSE;
    }
    // #32770 is the system's class for dialog boxes. Only there are the child windows searched
    // too, with the same state, so a match inside ends the outer enumeration as well.
    if (ClassIs(hWnd, TEXT("#32770"))) {
        ::EnumChildWindows(hWnd, &FindChild, lParam);
        if (pState->hFound != nullptr)
            return FALSE;
    }
    return TRUE;
}

// Ends the control module at program exit when it was set up.
class QLXDlgModuleGuard {
public:
    ~QLXDlgModuleGuard() { QLXDlgItem::TermModule(); }
};
QLXDlgModuleGuard gModuleGuard;

} // namespace

bool QLXDlgItemProcessTab(TCHAR cChar, QLXDlgItem* pItem)
{
    if (cChar != TEXT('\t') || pItem == nullptr || pItem->Dialog() == nullptr)
        return false;
    HWND hDialog = pItem->Dialog()->Handle();
    if (hDialog == nullptr)
        return false;
    bool bBack = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND hNext = ::GetNextDlgTabItem(hDialog, pItem->Handle(), bBack ? TRUE : FALSE);
    if (hNext == nullptr)
        return false;
    ::SetFocus(hNext);
    return true;
}

void DisplayListViewItem(HDC hDC, const TCHAR* pText, const RECT* pCell, bool bRight)
{
    // Text beyond 4095 characters is left out before measuring. The spare places take the dots and
    // the final zero.
    constexpr int kMax = 4095;
    TCHAR buffer[kMax + 4];
    int n = 0;
    if (pText != nullptr)
        while (n < kMax && pText[n] != 0) {
            buffer[n] = pText[n];
            ++n;
        }
    buffer[n] = 0;
    SIZE tDots{};
    if (!::GetTextExtentPoint32(hDC, TEXT("..."), 3, &tDots)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("qlxdlg::DisplayListViewItem()"), TEXT("Unable to get size of ellipses"));
    }
    int iAvailable = pCell->right - pCell->left;
    const TCHAR* pStart = buffer;
    bool bShort = false;
    int iWidth = 0;
    // One measurement of every prefix, so a long text costs one pass, not one
    // measurement per dropped character.
    static thread_local int widths[kMax + 4];
    SIZE tText{};
    // Without a fit pointer the extent limit of 0 is ignored, and widths[i] receives the width of
    // the first i + 1 characters.
    if (n > 0 && !::GetTextExtentExPoint(hDC, buffer, n, 0, nullptr, widths, &tText)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("qlxdlg::DisplayListViewItem()"), TEXT("Unable to get size of text"));
    }
    iWidth = n > 0 ? tText.cx : 0;
    if (iWidth > iAvailable && n > 0) {
        bShort = true;
        int iKept = 0;
        if (bRight) {
            // Drops characters from the front until the rest and the dots fit. With five
            // characters of 10 pixels, dots of 9 and a cell of 45, one dropped gives 50 - 10 + 9 =
            // 49 and two give 39, so three stay. When nothing fits, only the dots are drawn.
            int iSkip = 1;
            while (iSkip < n && tText.cx - widths[iSkip - 1] + tDots.cx > iAvailable)
                ++iSkip;
            iKept = n - iSkip;
            pStart = buffer + iSkip;
        } else {
            // The same numbers from the other end: widths[3] + 9 = 49 is too wide, widths[2] + 9 =
            // 39 fits, so three stay.
            iKept = n - 1;
            while (iKept > 0 && widths[iKept - 1] + tDots.cx > iAvailable)
                --iKept;
        }
        n = iKept;
        SIZE tKept{};
        if (n > 0 && !::GetTextExtentPoint32(hDC, pStart, n, &tKept)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("qlxdlg::DisplayListViewItem()"), TEXT("Unable to get size of text"));
        }
        iWidth = (n > 0 ? tKept.cx : 0) + tDots.cx;
    }
    TCHAR shown[kMax + 4];
    if (bShort && bRight) {
        std::memcpy(shown, TEXT("..."), 3 * sizeof(TCHAR));
        std::memcpy(shown + 3, pStart, static_cast<size_t>(n) * sizeof(TCHAR));
    } else {
        std::memcpy(shown, pStart, static_cast<size_t>(n) * sizeof(TCHAR));
        if (bShort)
            std::memcpy(shown + n, TEXT("..."), 3 * sizeof(TCHAR));
    }
    if (bShort)
        n += 3;
    shown[n] = 0;
    // ETO_OPAQUE fills the whole cell with the background colour, so earlier content vanishes even
    // beside a short text, and ETO_CLIPPED holds the output inside the cell.
    int x = bRight ? pCell->right - iWidth : pCell->left + 2;
    ::ExtTextOut(hDC, x, pCell->top + 1, ETO_CLIPPED | ETO_OPAQUE, pCell, shown, static_cast<UINT>(n), nullptr);
}

bool QLXDlgIsDigit(TCHAR c) noexcept
{
    return c >= TEXT('0') && c <= TEXT('9');
}

// Every ampersand is left out, also both of a doubled one: "&Open" counts 4 and "A&&B" counts 2. A
// null text counts 0.
size_t QLXDlgCountNoAmpersand(const TCHAR* pText) noexcept
{
    size_t n = 0;
    for (; pText != nullptr && *pText != 0; ++pText)
        if (*pText != TEXT('&'))
            ++n;
    return n;
}

size_t QLXDlgRoundUp4(size_t iBytes) noexcept
{
    return (iBytes + 3) & ~static_cast<size_t>(3);
}

// Returns the position just past the item. The buffer needs QLXDlgItemTemplateSize bytes for the
// same class and title; no padding is added, so aligning the next item to 4 bytes is left to the
// caller.
BYTE* QLXDlgItemTemplateWrite(BYTE* pBuffer, const DLGITEMTEMPLATE* pItem, const TCHAR* pClass, const TCHAR* pTitle)
{
    std::memcpy(pBuffer, pItem, sizeof(DLGITEMTEMPLATE));
    pBuffer += sizeof(DLGITEMTEMPLATE);
    for (const TCHAR* p : {pClass, pTitle}) {
        std::wstring w = QLXStringToW(p);
        size_t cb = (w.size() + 1) * sizeof(wchar_t);
        std::memcpy(pBuffer, w.c_str(), cb);
        pBuffer += cb;
    }
    const WORD iNoData = 0;
    std::memcpy(pBuffer, &iNoData, sizeof(iNoData));
    return pBuffer + sizeof(iNoData);
}

// Must add up exactly what QLXDlgItemTemplateWrite stores. For class "edit" and an empty title
// that is 18 for the header, 10, 2, and 2 for the creation-data count, 32 bytes in all.
int QLXDlgItemTemplateSize(const TCHAR* pClass, const TCHAR* pTitle)
{
    return static_cast<int>(sizeof(DLGITEMTEMPLATE) + (QLXStringToW(pClass).size() + 1) * sizeof(wchar_t) +
                            (QLXStringToW(pTitle).size() + 1) * sizeof(wchar_t) + sizeof(WORD));
}

HWND QLXDlgFindWindowByClass(const TCHAR* pClass, const TCHAR*)
{
    if (pClass == nullptr)
        return nullptr;
    FindState tState;
    tState.tClass = pClass;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindTop, reinterpret_cast<LPARAM>(&tState));
    return tState.hFound;
}

void QLXDlgCentreOver(HWND hWnd, HWND hOver) noexcept
{
    RECT rOver{}, rSelf{};
    if (hWnd == nullptr || hOver == nullptr || !::IsWindowVisible(hOver) || !::GetWindowRect(hOver, &rOver) ||
        !::GetWindowRect(hWnd, &rSelf))
        return;
    // A target from 100 to 500 and a window 200 wide give 100 + (400 - 200) / 2 = 200. A wider
    // window gets a negative offset and sticks out on both sides.
    const int x = rOver.left + ((rOver.right - rOver.left) - (rSelf.right - rSelf.left)) / 2;
    const int y = rOver.top + ((rOver.bottom - rOver.top) - (rSelf.bottom - rSelf.top)) / 2;
    ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK QLXDlgPropSheetCallback(HWND hSheet, UINT uEvent, LPARAM)
{
#ifdef UNICODE
    if (uEvent == PSCB_INITIALIZED && hSheet != nullptr)
        ::SendMessage(hSheet, CCM_SETUNICODEFORMAT, TRUE, 0);
#else
    (void)hSheet;
    (void)uEvent;
#endif
    return 0;
}

QLXDlgModalSeam QLXDlgModalSeamSet(const QLXDlgModalSeam& tSeam) noexcept
{
    std::lock_guard<std::mutex> guard(gSeamLock);
    QLXDlgModalSeam tPrevious = gSeam;
    gSeam = tSeam;
    return tPrevious;
}

int QLXDlgWatchdogCount() noexcept
{
    return gWatchdogCount.load();
}

void QLXDlgSeamStart(HWND hWnd) noexcept
{
    QLXDlgModalSeam tSeam = SeamGet();
    if (tSeam.pHook == nullptr && tSeam.iWatchdogMs == 0)
        return;
    // The timer starts before the hook message is handled, so a dialog whose hook is never reached
    // is still ended.
    if (tSeam.iWatchdogMs != 0)
        ::SetTimer(hWnd, kWatchdogTimer, tSeam.iWatchdogMs, nullptr);
    if (tSeam.pHook != nullptr)
        ::PostMessage(hWnd, SeamMessage(), 0, 0);
}

namespace {

bool SeamHandle(QLXDlg* pDialog, HWND hWnd, UINT uMsg, WPARAM wParam, bool bSheet) noexcept
{
    if (uMsg == WM_TIMER && wParam == kWatchdogTimer) {
        ::KillTimer(hWnd, kWatchdogTimer);
        ++gWatchdogCount;
        QLXErrorLogQuiet(TEXT("QLXDlgSeamMessage()"), TEXT("watchdog ended a dialog left open"));
        // A sheet is closed through its Cancel button, posted so that the frame handles it after
        // this message, where a plain dialog is ended directly with -1.
        if (bSheet) {
            ::PostMessage(hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            return true;
        }
        try {
            pDialog->EndDialog(hWnd, -1);
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXDlgSeamMessage()"), TEXT("Uncaught exception")));
        }
        return true;
    }
    // A failed registration gives 0, which is also WM_NULL, so 0 must not pass for the seam's
    // message.
    if (uMsg != SeamMessage() || uMsg == 0)
        return false;
    QLXDlgModalSeam tSeam = SeamGet();
    if (tSeam.pHook != nullptr) {
        // The watchdog is for a dialog left open, so it counts from the
        // moment the hook is done with it: a long answer on a loaded machine
        // is not a dialog left open.
        ::KillTimer(hWnd, kWatchdogTimer);
        try {
            tSeam.pHook(pDialog, hWnd, tSeam.pContext);
        } catch (...) {
            QLXWinBarrierCaught(TEXT("QLXDlgSeamMessage()"));
        }
        // The hook may have closed the dialog, so the timer is set again only for a window that
        // still exists.
        if (tSeam.iWatchdogMs != 0 && ::IsWindow(hWnd))
            ::SetTimer(hWnd, kWatchdogTimer, tSeam.iWatchdogMs, nullptr);
    }
    return true;
}

} // namespace

bool QLXDlgSeamMessage(QLXDlg* pDialog, HWND hWnd, UINT uMsg, WPARAM wParam) noexcept
{
    return SeamHandle(pDialog, hWnd, uMsg, wParam, false);
}

bool QLXDlgSeamSheetMessage(QLXDlg* pPage, HWND hFrame, UINT uMsg, WPARAM wParam) noexcept
{
    return SeamHandle(pPage, hFrame, uMsg, wParam, true);
}
