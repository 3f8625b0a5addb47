// What the settings dialog asks of the database and extension plug-in hosts.
// While no plug-in is loaded the hooks do nothing and the pages and chooser are
// none; a stand-in host (tests) answers in their place.
#pragma once

#include <cstddef>

#include "framework/core/QLXString.h"

class LUMTRAKConfiguration;
class QLXDlg;
class QLXDlgItem;
class QLXWin;

void lumtrak7Change() noexcept;
void lumtrakxChange() noexcept;
void lumtrak7Write(LUMTRAKConfiguration& rSettings) noexcept;
void lumtrakxWrite(LUMTRAKConfiguration& rSettings) noexcept;
// The configuration page the database (extension) plug-in named by tDatabase
// supplies, or null.  The caller owns the page.
QLXDlg* lumtrak7ConfigPage(QLXWin* pParent, LUMTRAKConfiguration& rSettings);
QLXDlg* lumtrakxConfigPage(QLXWin* pParent, LUMTRAKConfiguration& rSettings);
// A chooser bound to the buffer (iSize characters) offering an empty entry and
// every loaded database plug-in, or null when none is loaded.  The caller owns it.
QLXDlgItem* lumtrak7DatabaseSelect(TCHAR* pDatabase, size_t iSize);

// The answers of a host that has plug-ins loaded.
class LUMTRAKPlugInSettings {
public:
    virtual ~LUMTRAKPlugInSettings();
    virtual void Change7() {}
    virtual void ChangeX() {}
    virtual void Write7(LUMTRAKConfiguration&) {}
    virtual void WriteX(LUMTRAKConfiguration&) {}
    virtual QLXDlg* ConfigPage7(QLXWin*, LUMTRAKConfiguration&) { return nullptr; }
    virtual QLXDlg* ConfigPageX(QLXWin*, LUMTRAKConfiguration&) { return nullptr; }
    virtual QLXDlgItem* DatabaseSelect(TCHAR*, size_t) { return nullptr; }
};
// Installs a host (null: no plug-in loaded) and returns the previous one; not owned.
LUMTRAKPlugInSettings* lumtrakPlugInSettingsSet(LUMTRAKPlugInSettings* pHost) noexcept;
