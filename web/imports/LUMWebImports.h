// File > Import's commands from the product web server: a page of
// published task lists or curriculum frameworks shows in a browser window,
// the user picks a course file, and what the command is about is imported
// from it into the open course as one undo step.  Above the main window,
// whose import operations they call; the programs install them.
#pragma once

#include "framework/core/QLXString.h"

class QLXMenuItem;

// The product web server, without a trailing slash: the pages' base when
// the setting PathToInternet is empty.
extern const TCHAR* const kLUMWebServerBase;

// The page address of a command: PathToInternet, or the server's base,
// followed by the page path unchanged.
QLXString LUMWebPageURL(const TCHAR* pPage);

void menuImportTasksWeb(bool bUpdate, const TCHAR* pUndoDescription);
void menuImportCurrsWeb(QLXMenuItem* pItem);
void menuImportTaskListAsFrameworkWeb(QLXMenuItem* pItem);
void menuImportGapCrossWalkWeb(QLXMenuItem* pItem);

// Fills the Import menu's web entries.
void LUMWebImportsInstall();
