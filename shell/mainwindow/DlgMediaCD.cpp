// File > Export > courses to CD: the current course list's course files and
// backups copied into the shell's CD staging folder, then the shell's burn.
#include <shellapi.h>

#include <vector>

#include "exchange/cdburn/QLXCDBurn.h"
#include "framework/core/QLXApp.h"
#include "framework/files/QLXWinFile.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavMain.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/DlgMedia.h"

namespace {

int SystemShellCopy(SHFILEOPSTRUCT* pOperation)
{
    return ::SHFileOperation(pOperation);
}

DlgMediaShellCopyFn pShellCopy = &SystemShellCopy;

} // namespace

DlgMediaShellCopyFn DlgMediaShellCopySet(DlgMediaShellCopyFn pFn) noexcept
{
    DlgMediaShellCopyFn pOld = pShellCopy;
    pShellCopy = pFn != nullptr ? pFn : &SystemShellCopy;
    return pOld;
}

void menuBurnToCDROM()
{
    if (pLUMTRAKCDBurn == nullptr) {
        pQLXApp->Error(TEXT("Unable to Burn CD-R or CD-RW"));
        return;
    }
    const QLXString tArea = pLUMTRAKCDBurn->BurnArea();
    if (tArea.empty())
        return;
    // The list that enables the command: its folder holds the course files.
    const QLXString tFolder = DlgMediaCourseList(true)->Path();
    // Two terminated patterns and the empty one that ends the list.
    std::vector<TCHAR> vFrom;
    for (const TCHAR* pPattern : {TEXT("*.lum"), TEXT("*.bak")}) {
        const QLXString t = QLXWinFile::PathSplice(tFolder, pPattern);
        vFrom.insert(vFrom.end(), t.begin(), t.end());
        vFrom.push_back(0);
    }
    vFrom.push_back(0);
    std::vector<TCHAR> vTo(tArea.begin(), tArea.end());
    vTo.push_back(0);
    vTo.push_back(0);
    SHFILEOPSTRUCT op{};
    op.hwnd = nullptr;
    op.wFunc = FO_COPY;
    op.pFrom = vFrom.data();
    op.pTo = vTo.data();
    op.fFlags = 0;
    op.lpszProgressTitle = TEXT("Course(s) File Copy to CD Burn Area");
    if (pShellCopy(&op) != 0 || op.fAnyOperationsAborted) {
        pQLXApp->Error(TEXT("Error Copying Course Data, CD-R or CD-RW Not Burned"));
        return;
    }
    pLUMTRAKCDBurn->Burn(pLUMNavMainWindow != nullptr ? pLUMNavMainWindow->Window() : nullptr);
}
