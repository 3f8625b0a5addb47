// The File menu's "Send To" submenu: the user's Send To folder, with mail
// through Simple MAPI and every other target reached by a shell drop.
#pragma once

#include "framework/core/QLXString.h"
#include "framework/ui/QLXMenu.h"

struct IDropTarget;

// Adds "Send To" with one item per entry of the Send To folder, each calling
// pHandler; returns the new submenu, or pMenu when nothing was added.
QLXMenu* QLXAddSendTo(QLXMenu* pMenu, QLXMenuCallback pHandler);

// Sends the file to the entry of that text: "Mail Recipient" (any case) by mail.
void QLXSendToFile(const TCHAR* pEntry, const TCHAR* pFile);
void QLXSendToDrop(const TCHAR* pTarget, const TCHAR* pFile);
// The drop target of the Send To item of that display name, or null.
IDropTarget* DropFileOnSendTo(const TCHAR* pTarget);
// Opens the mail client's new message with the file attached.
void QLXSendMail(const TCHAR* pFile);

// Seams: another Send To folder, another mail library (full path); null
// restores the system's.  Each returns the previous setting.
QLXString QLXSendToFolderSet(const TCHAR* pFolder);
QLXString QLXSendMailLibrarySet(const TCHAR* pLibrary);
