// The settings dialog: a property sheet "Configuration" with the page
// "Installation" and the configuration pages of the loaded plug-ins.
//
// The pages edit a copy of the settings, taken right after the stored
// settings were read again; the copy goes back into the settings object only
// when the user accepts the sheet, so Cancel leaves the settings as stored
// whatever page the user visited.  LUMTRAKConfiguration::Edit runs it and then
// writes the settings, for OK and Cancel alike.
#pragma once

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXTDlg.h"
#include "model/LUMTRAKConfiguration.h"

class QLXDlgString;

// A push button whose caption is also the folder picker's title; it fills a
// settings text of iSize characters and the field that shows it.
class DlgDirectoryBrowse : public QLXDlgButton {
public:
    DlgDirectoryBrowse(const TCHAR* pCaption, TCHAR* pMember, size_t iSize, QLXDlgString* pField);
    void Click() override;

protected:
    TCHAR* pMember;
    size_t iSize;
    QLXDlgString* pField;
};

class DlgInstallation : public QLXDlg {
public:
    explicit DlgInstallation(LUMTRAKConfiguration* pSettings);
    // Adds the rows; the sheet builds the page from them.
    void Init() override;

    // Where the fields sit, in characters; the labels end there.
    static constexpr int Column = 24;

protected:
    LUMTRAKConfiguration* pSettings;
    QLXDlgItem* pDatabaseSelect = nullptr;
};

class DlgConfiguration : public QLXTDlg {
public:
    // Reads the stored settings into the object first: changes made only in
    // memory are dropped.
    DlgConfiguration(LUMTRAKConfiguration* pSettings, QLXWin* pParent);
    void Init() override;

    // What the pages edit.
    LUMTRAKConfiguration& Edited() noexcept { return tEdited; }
    const TCHAR* PathToFilesAtStart() const noexcept { return tPathToFiles; }

protected:
    LUMTRAKConfiguration* pSettings;
    LUMTRAKConfiguration tEdited;
    TCHAR tPathToFiles[LUMTRAKConfiguration::TextChars];
};

// The start-up step right after the settings are read: on first run (never
// configured) the settings dialog, then the program counts as configured and
// the settings are written, whatever the user chose.  True when it ran.
bool lumtrakFirstRun(LUMTRAKConfiguration& rSettings);
