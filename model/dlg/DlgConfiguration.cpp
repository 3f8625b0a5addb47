/*
 * Runs the settings sheet and carries its result back into the settings object. The
 * DlgConfiguration constructor rereads the stored settings and copies them into tEdited; the pages
 * and their browse buttons write straight into that copy. Edit takes the copy over on OK, then
 * writes the settings and tells the plug-ins. The pages hold pointers into tEdited, so the sheet
 * must outlive them.
 */
#include "model/dlg/DlgConfiguration.h"

#include <cstring>

#include "framework/core/QLXApp.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "model/dlg/LUMTRAKPlugInSettings.h"

DlgDirectoryBrowse::DlgDirectoryBrowse(const TCHAR* pCaption, TCHAR* pText, size_t iChars, QLXDlgString* pShown)
    : QLXDlgButton(pCaption), pMember(pText), iSize(iChars), pField(pShown)
{
    pName = TEXT("DlgDirectoryBrowse");
}

void DlgDirectoryBrowse::Click()
{
    HWND hOwner = pDlg != nullptr ? pDlg->Handle() : nullptr;
    // Loops until a folder fits or the picker returns an empty name, which leaves the text and the
    // field untouched.
    for (;;) {
        QLXString tFolder = QLXWinFile::BrowseForDirectory(hOwner, false, pTitle, pMember);
        if (tFolder.empty())
            return;
        // The longest name taken is iSize - 2 characters: with an iSize of 100, 98 pass and 99 are
        // refused, so at least two zeros end the text.
        if (tFolder.size() >= iSize - 1) {
            if (pQLXApp != nullptr)
                pQLXApp->Error(TEXT("Directory Name is Too Long"));
            continue;
        }
        // Clearing the whole buffer supplies the terminator and removes the tail of a longer
        // earlier path.
        std::memset(pMember, 0, iSize * sizeof(TCHAR));
        std::memcpy(pMember, tFolder.c_str(), tFolder.size() * sizeof(TCHAR));
        if (pField != nullptr)
            pField->ValueSet(false);
        return;
    }
}

DlgInstallation::DlgInstallation(LUMTRAKConfiguration* pEdited) : QLXDlg(TEXT("Installation")), pSettings(pEdited)
{
}

void DlgInstallation::Init()
{
    constexpr int n = static_cast<int>(LUMTRAKConfiguration::TextChars);
    LUMTRAKConfiguration& s = *pSettings;
    AddString(1, Column, TEXT("Site"), s.tSite, 32, n);
    struct Folder {
        int iRow;
        const TCHAR* pLabel;
        TCHAR* pMember;
        const TCHAR* pBrowse;
    } const folders[] = {
        {3, TEXT("File Path "), s.tPathToFiles, TEXT("Browse for Path to Files")},
        {6, TEXT("Task List Path "), s.tPathToTaskList, TEXT("Browse for Path to Task List Files")},
        {9, TEXT("Path to Report Output "), s.tPathToReportFile, TEXT("Browse for Path to Report File Output")},
    };
    for (const Folder& f : folders) {
        // The field is made before its button because the button keeps a pointer to it for
        // refreshing. Each button sits one row below its field: 3 and 4, 6 and 7, 9 and 10.
        auto* pField = static_cast<QLXDlgString*>(AddString(f.iRow, Column, f.pLabel, f.pMember, 40, n));
        Add(f.iRow + 1, Column, new DlgDirectoryBrowse(f.pBrowse, f.pMember, LUMTRAKConfiguration::TextChars, pField));
    }
    AddString(12, Column, TEXT("Student File Path "), s.tPathToStudents, 40, n);
    AddString(14, Column, TEXT("Director "), s.tDirector, 40, n);
    int iNextRow = 16;
    pDatabaseSelect = lumtrak7DatabaseSelect(s.tDatabase, LUMTRAKConfiguration::TextChars);
    if (pDatabaseSelect != nullptr) {
        AddLabeled(16, Column, TEXT("Database "), pDatabaseSelect);
        iNextRow = 17;
    }
    AddText(iNextRow, Column + 52, TEXT(""), 0);
}

DlgConfiguration::DlgConfiguration(LUMTRAKConfiguration* pTarget, QLXWin* pOwner)
    : QLXTDlg(TEXT("Configuration"), pOwner), pSettings(pTarget)
{
    CentreOnOwner = true;
    pSettings->Read();
    // Cleared before the copy is taken, so tEdited starts with the flag at 0 as well.
    pSettings->bPathToFilesChanged = 0;
    tEdited = *pSettings;
    std::memcpy(tPathToFiles, pSettings->tPathToFiles, sizeof(tPathToFiles));
}

void DlgConfiguration::Init()
{
    PageAttach(new DlgInstallation(&tEdited));
    if (QLXDlg* pPage = lumtrak7ConfigPage(pParent, tEdited))
        PageAttach(pPage);
    if (QLXDlg* pPage = lumtrakxConfigPage(pParent, tEdited))
        PageAttach(pPage);
    // Comes last, once the pages are attached; a plug-in page that is null has been left out.
    QLXTDlg::Init();
}

void LUMTRAKConfiguration::Edit()
{
    DlgConfiguration dlg(this, nullptr);
    bool bAccepted = false;
    QLXError* pFailure = nullptr;
    try {
        bAccepted = dlg.Run(false);
    } catch (...) {
        // A failed sheet counts as cancelled; the settings are still closed as usual.
        pFailure = QLXErrorCurrent(TEXT("LUMTRAKConfiguration::Edit()"), TEXT("Uncaught exception"));
    }
    bDialogAccepted = bAccepted ? 1 : 0;
    if (bDialogAccepted) {
        *this = dlg.Edited();
        // The assignment above also overwrote this flag with the copy's value, so it is set again
        // before the plug-ins are called.
        bDialogAccepted = 1;
        lumtrak7Change();
        lumtrakxChange();
    }
    // Closing, for OK and Cancel alike.
    if (_tcscmp(tPathToFiles, dlg.PathToFilesAtStart()) != 0)
        bPathToFilesChanged = 1;
    Write();
    if (bDialogAccepted) {
        lumtrak7Write(*this);
        lumtrakxWrite(*this);
    }
    bDialogAccepted = 1;
    if (bPathToFilesChanged) {
        // Runs after the Write above, so that Write stores the path as the user entered it.
        lumtrakExpandUser(tPathToFiles, TextChars);
        bPathToFilesChanged = 0;
    }
    if (pFailure != nullptr)
        throw pFailure;
}

bool lumtrakFirstRun(LUMTRAKConfiguration& rSettings)
{
    if (rSettings.bIsConfigured)
        return false;
    rSettings.Edit();
    // Has to follow Edit, which rereads the stored settings and may replace the whole object,
    // losing a flag set earlier. The second Write is needed because the one inside Edit ran before
    // the flag was set.
    rSettings.bIsConfigured = 1;
    rSettings.Write();
    return true;
}
