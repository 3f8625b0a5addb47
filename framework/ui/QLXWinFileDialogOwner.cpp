// The file dialogs owned by a dialog or window object.
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXWin.h"

namespace {
// A null object gives a null owner, so the file dialog opens without an owner window instead of
// the call failing here.
HWND OwnerOf(QLXDlg* p) { return p ? p->Handle() : nullptr; }
HWND OwnerOf(QLXWin* p) { return p ? p->Handle() : nullptr; }
} // namespace

// Each use defines two members, one for a QLXDlg owner and one for a QLXWin owner. The inner call
// passes an HWND, which converts to neither class pointer, so it picks the overload taking a
// handle and does not call itself.
#define QLX_OWNED_OPEN(name)                                                                   \
    QLXString QLXWinFile::name(QLXDlg* p, const TCHAR* pInitial, const TCHAR* pTitle)          \
    {                                                                                          \
        return name(OwnerOf(p), pInitial, pTitle);                                             \
    }                                                                                          \
    QLXString QLXWinFile::name(QLXWin* p, const TCHAR* pInitial, const TCHAR* pTitle)          \
    {                                                                                          \
        return name(OwnerOf(p), pInitial, pTitle);                                             \
    }

// The macro expands to complete function bodies, so no semicolon follows its uses.
QLX_OWNED_OPEN(GetOpenFileNameAll)
QLX_OWNED_OPEN(GetOpenFileNameCSV)
QLX_OWNED_OPEN(GetOpenFileNameTXT)
QLX_OWNED_OPEN(GetOpenFileNameXML)
QLX_OWNED_OPEN(GetSaveFileNameCSV)

QLXString QLXWinFile::GetOpenFileNameXXX(QLXDlg* p, const TCHAR* pInitial, const TCHAR* pTitle, const TCHAR* pFilter,
                                         const TCHAR* pDefaultExtension)
{
    // Here the initial name comes before the title.
    return GetOpenFileNameXXX(OwnerOf(p), pInitial, pTitle, pFilter, pDefaultExtension);
}

QLXString QLXWinFile::GetOpenFileNameXXX(QLXWin* p, const TCHAR* pInitial, const TCHAR* pTitle, const TCHAR* pFilter,
                                         const TCHAR* pDefaultExtension)
{
    return GetOpenFileNameXXX(OwnerOf(p), pInitial, pTitle, pFilter, pDefaultExtension);
}

QLXString QLXWinFile::GetSaveFileNameTXT(QLXWin* p, const TCHAR* pInitial)
{
    return QLXWinFileSaveTXT(OwnerOf(p), pInitial);
}

QLXString QLXWinFile::GetSaveFileNameXXX(QLXWin* p, const TCHAR* pTitle, const TCHAR* pInitial, const TCHAR* pFilter,
                                         const TCHAR* pDefaultExtension)
{
    // Title and initial name are in the opposite order to GetOpenFileNameXXX. Both are const
    // TCHAR*, so swapped arguments would compile without a warning.
    return QLXWinFileSaveXXX(OwnerOf(p), pTitle, pInitial, pFilter, pDefaultExtension);
}
