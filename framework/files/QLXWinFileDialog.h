// The seam of the common file dialogs and the folder picker: tests answer
// them here instead of waiting on a window.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include "framework/core/QLXString.h"

struct QLXWinFileDialogSeam {
    BOOL (*pGetOpenFileName)(OPENFILENAME* pOfn) = nullptr;
    BOOL (*pGetSaveFileName)(OPENFILENAME* pOfn) = nullptr;
    // The item list returned is released by the caller with CoTaskMemFree.
    PIDLIST_ABSOLUTE (*pBrowseForFolder)(BROWSEINFO* pInfo) = nullptr;
};

// Installs the seam (null members: the real dialogs); returns the previous one.
QLXWinFileDialogSeam QLXWinFileDialogSeamSet(const QLXWinFileDialogSeam& tSeam) noexcept;

// The open dialog through the seam: for callers that fill OPENFILENAME themselves.
BOOL QLXWinFileOpenDialog(OPENFILENAME* pOfn);

// The folder picker's callback: selects the initial folder (lpData) once the
// dialog is up and keeps the dialog open after a bad typed name.
int CALLBACK QLXWinFileBrowseCallback(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM lpData) noexcept;

// A picked folder with the separator rule applied.
QLXString QLXWinFileFolderWithSeparator(const QLXString& tPath, bool bAddSeparator);

// While alive, the first window of this thread activated under the window
// hOwner belongs to (the top of its owner chain: the program's main window)
// opens centred over that window: the common file dialogs and the folder
// picker, which the system places at the desktop's corner.  Nothing without
// an owner.
class QLXWinCentreNext {
public:
    explicit QLXWinCentreNext(HWND hOwner) noexcept;
    ~QLXWinCentreNext();
    QLXWinCentreNext(const QLXWinCentreNext&) = delete;
    QLXWinCentreNext& operator=(const QLXWinCentreNext&) = delete;
    // hWnd centred over hOver, kept on hOver's monitor's work area.
    static void Centre(HWND hWnd, HWND hOver) noexcept;

private:
    HHOOK hHook = nullptr;
    HWND hOverPrevious = nullptr;
};
