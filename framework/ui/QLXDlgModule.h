// Small functions of the dialog module that dialogs, controls and lists share,
// and the seam through which tests answer modal dialogs.
#pragma once

#include "framework/core/QLXString.h"

class QLXDlg;
class QLXDlgItem;

// Tab (9) moves the focus to the next tab stop of the control's dialog, to the
// previous one with Shift down; true when it moved.  Any other character: false.
bool QLXDlgItemProcessTab(TCHAR cChar, QLXDlgItem* pItem);
// Draws one list cell, shortened with "..." at the end (left-justified) or at
// the beginning (right-justified) when it does not fit.
void DisplayListViewItem(HDC hDC, const TCHAR* pText, const RECT* pCell, bool bRight);
bool QLXDlgIsDigit(TCHAR c) noexcept;
// Width and height of a window border, in pixels.
int QLXDlgBorderX() noexcept;
int QLXDlgBorderY() noexcept;
size_t QLXDlgCountNoAmpersand(const TCHAR* pText) noexcept;
size_t QLXDlgRoundUp4(size_t iBytes) noexcept;
// One template item: header, class and title (always UTF-16), no creation data.
BYTE* QLXDlgItemTemplateWrite(BYTE* pBuffer, const DLGITEMTEMPLATE* pItem, const TCHAR* pClass, const TCHAR* pTitle);
int QLXDlgItemTemplateSize(const TCHAR* pClass, const TCHAR* pTitle);
// A top-level window of the calling thread with this class, also searched
// inside every dialog met; null when there is none.
HWND QLXDlgFindWindowByClass(const TCHAR* pClass, const TCHAR* pSecond);
int CALLBACK QLXDlgPropSheetCallback(HWND hSheet, UINT uEvent, LPARAM lParam);
// The innermost open dialog of the calling thread, or null.
HWND QLXDlgTop() noexcept;
// Moves a window over the middle of another (nothing when either is missing
// or the other is not shown).
void QLXDlgCentreOver(HWND hWnd, HWND hOver) noexcept;

// Modal seam.  While a hook is installed, every modal dialog and dialog
// window calls it once it is up (from inside its own loop), and a watchdog
// ends any such dialog with -1 iWatchdogMs after the hook has returned, so no
// test waits on a window.
using QLXDlgModalHook = void (*)(QLXDlg* pDialog, HWND hWnd, void* pContext);
struct QLXDlgModalSeam {
    QLXDlgModalHook pHook = nullptr;
    void* pContext = nullptr;
    UINT iWatchdogMs = 0;
};
// Installs the seam (a zero seam removes it); returns the previous one.
QLXDlgModalSeam QLXDlgModalSeamSet(const QLXDlgModalSeam& tSeam) noexcept;
// How many dialogs the watchdog has ended in this process.
int QLXDlgWatchdogCount() noexcept;
// Called by the toolkit once a modal dialog is up, and for each of its
// messages; true when the message was the seam's own.
void QLXDlgSeamStart(HWND hWnd) noexcept;
bool QLXDlgSeamMessage(QLXDlg* pDialog, HWND hWnd, UINT uMsg, WPARAM wParam) noexcept;
// The same for a property sheet's frame, whose hook gets the first page shown;
// the watchdog cancels the sheet.
bool QLXDlgSeamSheetMessage(QLXDlg* pPage, HWND hFrame, UINT uMsg, WPARAM wParam) noexcept;
