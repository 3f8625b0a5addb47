/*
 * Builds a submenu from the entries of the Send To folder and delivers a file to the entry chosen,
 * by Simple MAPI or by a shell drop. The menu reads the folder as files on disk, while delivery
 * walks it as a shell folder and compares display names. A drop joins two COM objects, the target
 * and a data object for the file, both found through the same enumeration helper. Two override
 * strings, empty by default, decide which folder and mail library are used. Failing shell lookups
 * throw, whereas a missing target or file ends in a message box.
 */
#include "framework/ui/QLXSendTo.h"

#include <windows.h>
#include <mapi.h>
#include <ole2.h>
#include <shlobj.h>

#include <string>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"

namespace {

// Empty means the system's own. Both the menu and the drop lookup read the folder override, so the
// two keep working on the same folder.
QLXString tFolderOverride;
QLXString tLibraryOverride;

// An empty result means the shell could not name the folder; QLXAddSendTo then leaves the menu as
// it is.
QLXString SendToFolder()
{
    if (!tFolderOverride.empty())
        return tFolderOverride;
    TCHAR a[MAX_PATH] = {};
    if (!QLXShellGetSpecialFolderPath(nullptr, a, CSIDL_SENDTO, false))
        return QLXString();
    return a;
}

// Gives back one COM reference when the scope ends, also when an exception leaves it. Hand on p
// and never copy the holder: a copy would release the same reference twice.
template <class T>
struct Released {
    T* p = nullptr;
    ~Released() { if (p) p->Release(); }
};

// Owns a shell item list. To pass the list on, take p and set it to null, as FindItem does;
// otherwise the destructor frees it.
struct ItemList {
    LPITEMIDLIST p = nullptr;
    ~ItemList() { if (p) CoTaskMemFree(p); }
};

// Compares a shell name with a text; false for names given as an offset.
bool NameMatches(STRRET& sr, const TCHAR* pText, const TCHAR* pLocation, bool bReportOffset)
{
    switch (sr.uType) {
    // The shell allocated this string for the caller, so it is freed here, but only after the
    // comparison has read it.
    case STRRET_WSTR: {
        const bool b = lstrcmpiW(sr.pOleStr, QLXStringToW(pText).c_str()) == 0;
        CoTaskMemFree(sr.pOleStr);
        return b;
    }
    // The 8-bit name lies inside the STRRET itself: nothing to free, and the wanted text is
    // converted to match it.
    case STRRET_CSTR: {
#ifdef UNICODE
        const std::string s = QLXStringToANSI(pText);
#else
        const std::string s = pText;
#endif
        return lstrcmpiA(sr.cStr, s.c_str()) == 0;
    }
    // Such a name lies inside the item list, which this function does not receive, so the item
    // counts as not matching.
    case STRRET_OFFSET:
        if (bReportOffset && pQLXApp)
            pQLXApp->Debug(TEXT("%s: 1"), pLocation);
        return false;
    default:
        throw new QLXFatalError(pLocation, TEXT("Illegal 'StrRet.uType': %d"), static_cast<int>(sr.uType));
    }
}

// Enumerates a shell folder; the last item whose name matches is kept in rMatch.
HRESULT FindItem(IShellFolder* pFolder, const TCHAR* pName, DWORD dwNameFlags, const TCHAR* pLocation,
                 bool bReportOffset, ItemList& rMatch, const TCHAR* pEnumFailure)
{
    Released<IEnumIDList> pEnum;
    HRESULT hr = pFolder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &pEnum.p);
    // EnumObjects can succeed with S_FALSE and still give no enumerator, hence the test of the
    // pointer as well.
    if (FAILED(hr) || !pEnum.p)
        throw new QLXFatalError(QLXCode(hr), pLocation, pEnumFailure, static_cast<unsigned>(hr));
    for (;;) {
        // Declared inside the loop so that an item that does not match is freed before the next
        // one is fetched.
        ItemList item;
        ULONG n = 0;
        hr = pEnum.p->Next(1, &item.p, &n);
        // The end of the list gives S_FALSE, which FAILED does not count as an error. The value is
        // returned so that a caller can tell a normal end from a broken enumeration.
        if (hr != S_OK)
            break;
        STRRET sr{};
        if (SUCCEEDED(pFolder->GetDisplayNameOf(item.p, dwNameFlags, &sr)) &&
            NameMatches(sr, pName, pLocation, bReportOffset)) {
            // Of two items with the same name the first is freed here and the second kept.
            // Clearing item.p moves the ownership; without it the list would be freed at the end
            // of this pass while rMatch still points to it.
            if (rMatch.p)
                CoTaskMemFree(rMatch.p);
            rMatch.p = item.p;
            item.p = nullptr;
        }
    }
    return hr;
}

// Binds to the folder by way of the desktop, looks the file up by name and asks the folder for its
// data object. Returns null when no item matches; otherwise the caller owns the reference and must
// release it.
IDataObject* FindDataFile(const TCHAR* pFolder, const TCHAR* pFile)
{
    static const TCHAR* const kLocation = TEXT("qlxapp5:FindDataFile()");
    Released<IMalloc> pMalloc;
    HRESULT hr = SHGetMalloc(&pMalloc.p);
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get IMalloc: 0x%08x"),
                                static_cast<unsigned>(hr));
    Released<IShellFolder> pFolderObject;
    {
        Released<IShellFolder> pDesktop;
        hr = SHGetDesktopFolder(&pDesktop.p);
        if (FAILED(hr))
            throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get desktop folder: 0x%08x"),
                                    static_cast<unsigned>(hr));
        ItemList list;
        // ParseDisplayName takes a writable string, so it gets a copy of its own.
        std::wstring wFolder = QLXStringToW(pFolder);
        hr = pDesktop.p->ParseDisplayName(nullptr, nullptr, wFolder.data(), nullptr, &list.p, nullptr);
        if (FAILED(hr))
            throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to parse display name: 0x%08x, %s"),
                                    static_cast<unsigned>(hr), pFolder);
        hr = pDesktop.p->BindToObject(list.p, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&pFolderObject.p));
        if (FAILED(hr))
            throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to bind to object: 0x%08x"),
                                    static_cast<unsigned>(hr));
    }
    ItemList match;
    // The parsing name within the folder keeps the extension even where Explorer hides it, so
    // "report.txt" is found under exactly that name.
    FindItem(pFolderObject.p, pFile, SHGDN_INFOLDER | SHGDN_FORPARSING, kLocation, true, match,
             TEXT("Unable to retrieve object enumerator: 0x%08x"));
    if (!match.p)
        return nullptr;
    IDataObject* pData = nullptr;
    // The item list is relative to the folder it was enumerated from, so that same folder has to
    // be asked for the object.
    LPCITEMIDLIST aList[1] = {match.p};
    hr = pFolderObject.p->GetUIObjectOf(nullptr, 1, aList, IID_IDataObject, nullptr, reinterpret_cast<void**>(&pData));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get UI Object for file: 0x%08x, %s"),
                                static_cast<unsigned>(hr), pFile);
    return pData;
}

// The 8-bit path the mail library opens: the short form when the long one does
// not survive the code page.
std::string MailPath(const TCHAR* pFile)
{
#ifdef UNICODE
    // Only measures the text and learns whether a character is lost. Without WC_NO_BEST_FIT_CHARS
    // a letter missing from the code page could turn into a lookalike without being reported, and
    // the path would name another file. A failed call gives 0 and also leads to the short form.
    BOOL bLost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, pFile, -1, nullptr, 0, nullptr, &bLost);
    if (n > 0 && !bLost)
        return QLXStringToANSI(pFile);
    const QLXString tShort = QLXWinFile::GetShortPathNameEx(pFile);
    return QLXStringToANSI(tShort.c_str());
#else
    return pFile;
#endif
}

} // namespace

// The old value is copied before it is overwritten. An empty text has the same effect as null, so
// the returned setting can be handed back as it is.
QLXString QLXSendToFolderSet(const TCHAR* pFolder)
{
    QLXString tOld = tFolderOverride;
    tFolderOverride = pFolder ? pFolder : TEXT("");
    return tOld;
}

// Takes effect at the next QLXSendMail, which loads the library anew on each call.
QLXString QLXSendMailLibrarySet(const TCHAR* pLibrary)
{
    QLXString tOld = tLibraryOverride;
    tLibraryOverride = pLibrary ? pLibrary : TEXT("");
    return tOld;
}

QLXMenu* QLXAddSendTo(QLXMenu* pMenu, QLXMenuCallback pHandler)
{
    const QLXString tFolder = SendToFolder();
    if (tFolder.empty())
        return pMenu;
    QLXFileList list((tFolder + TEXT("\\*")).c_str());
    if (list.Rebuild() == 0)
        return pMenu;
    QLXMenu* pPopup = pMenu->PopupAdd(TEXT("Send To"), 0, TEXT("Send to Course Files to a Destination"), nullptr);
    for (int i = 0; i < list.Count(); ++i) {
        const QLXString tName = QLXWinFile::RemovePath(list.Element(i));
        // Explorer keeps a folder's view settings in this file; it is no destination.
        if (lstrcmpi(tName.c_str(), TEXT("desktop.ini")) == 0)
            continue;
        // The label ends at the first dot: "Mail Recipient.MAPIMail" becomes "Mail Recipient", the
        // text QLXSendToFile sends by mail. A name without a dot is taken whole.
        const QLXString tText = tName.substr(0, tName.find(TEXT('.')));
        pPopup->ItemAdd(tText.c_str(), 0, (TEXT("Send To ") + tText).c_str(), pHandler);
    }
    return pPopup;
}

void QLXSendToFile(const TCHAR* pEntry, const TCHAR* pFile)
{
    if (lstrcmpi(pEntry, TEXT("Mail Recipient")) == 0)
        QLXSendMail(pFile);
    else
        QLXSendToDrop(pEntry, pFile);
}

// Only looks the target up; nothing is dropped here. The caller owns the returned reference.
IDropTarget* DropFileOnSendTo(const TCHAR* pTarget)
{
    static const TCHAR* const kLocation = TEXT("DropFileOnSendTo()");
    Released<IShellFolder> pDesktop;
    HRESULT hr = SHGetDesktopFolder(&pDesktop.p);
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve desktop folder: 0x%08x"),
                                static_cast<unsigned>(hr));
    ItemList folder;
    // Either branch leaves an item list counted from the desktop, so one error test and one bind
    // serve both.
    if (!tFolderOverride.empty()) {
        std::wstring w = QLXStringToW(tFolderOverride);
        hr = pDesktop.p->ParseDisplayName(nullptr, nullptr, w.data(), nullptr, &folder.p, nullptr);
    } else {
        hr = SHGetSpecialFolderLocation(nullptr, CSIDL_SENDTO, &folder.p);
    }
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve 'SendTo' folder: 0x%08x"),
                                static_cast<unsigned>(hr));
    Released<IShellFolder> pSendTo;
    hr = pDesktop.p->BindToObject(folder.p, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&pSendTo.p));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to bind to 'SendTo' folder: 0x%08x"),
                                static_cast<unsigned>(hr));
    ItemList match;
    // Here the name is the one shown to the user, unlike the parsing name FindDataFile asks for,
    // because pTarget is a display text.
    hr = FindItem(pSendTo.p, pTarget, SHGDN_NORMAL, kLocation, false, match,
                  TEXT("Unable to retrieve object enumerator: 0x%08x"));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unexpected error enumerating 'SendTo' folder: 0x%08x"),
                                static_cast<unsigned>(hr));
    if (!match.p)
        return nullptr;
    IDropTarget* pDrop = nullptr;
    LPCITEMIDLIST aList[1] = {match.p};
    hr = pSendTo.p->GetUIObjectOf(nullptr, 1, aList, IID_IDropTarget, nullptr, reinterpret_cast<void**>(&pDrop));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get target object: 0x%08x"),
                                static_cast<unsigned>(hr));
    return pDrop;
}

// Splits the path into folder and name, finds both ends of the drop and joins them. Failures of
// the two lookups are thrown to the caller; failures of the drop itself are logged and shown here.
void QLXSendToDrop(const TCHAR* pTarget, const TCHAR* pFile)
{
    QLXString tFolder = QLXWinFile::RemoveLastFileName(pFile);
    // "C:" alone means the current folder of that drive, so it becomes "C:\" to name the root.
    if (!tFolder.empty() && tFolder.back() == TEXT(':'))
        tFolder += TEXT("\\");
    const QLXString tName = QLXWinFile::RemovePath(pFile);
    Released<IDropTarget> pDrop;
    pDrop.p = DropFileOnSendTo(pTarget);
    Released<IDataObject> pData;
    pData.p = FindDataFile(tFolder.c_str(), tName.c_str());
    // Both lookups are done by now, so when target and file are both missing it is the target that
    // is reported.
    if (!pDrop.p) {
        QLXAppErrorBox(TEXT("Unable to send file: '%s', Target Not Found: '%s'"), pFile, pTarget);
        return;
    }
    if (!pData.p) {
        QLXAppErrorBox(TEXT("Unable to send file: '%s', File Not Found: '%s', '%s'"), pFile, tFolder.c_str(),
                       tName.c_str());
        return;
    }
    try {
        // Copying is the only effect offered to the target, not moving or linking.
        DWORD dwEffect = DROPEFFECT_COPY;
        POINTL pt{0, 0};
        const HRESULT hr = pDrop.p->Drop(pData.p, 0, pt, &dwEffect);
        if (FAILED(hr))
            throw new QLXFatalError(QLXCode(hr), TEXT("QLXSendToDrop()"), TEXT("Unable to drop file on target: 0x%08x"),
                                    static_cast<unsigned>(hr));
    } catch (...) {
        // The error goes to the log and the user gets a short message; nothing is thrown on, so a
        // failing target does not end the caller's work.
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXSendToDrop()"), TEXT("Unexpected error")));
        QLXAppErrorBox(TEXT("Unable to send file: '%s'"), pFile);
    }
}

// Logs on, sends one message with the file attached and logs off again. The three calls share the
// session handle, so their order is fixed.
void QLXSendMail(const TCHAR* pFile)
{
    QLXDLL dll(tLibraryOverride.empty() ? TEXT("MAPI32.DLL") : tLibraryOverride.c_str());
    auto pLogon = reinterpret_cast<LPMAPILOGON>(reinterpret_cast<void*>(dll.GetEntry(L"MAPILogon")));
    auto pLogoff = reinterpret_cast<LPMAPILOGOFF>(reinterpret_cast<void*>(dll.GetEntry(L"MAPILogoff")));
    auto pSend = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(dll.GetEntry(L"MAPISendMail")));

    LHANDLE hSession = 0;
    ULONG ul = pLogon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &hSession);
    if (ul != SUCCESS_SUCCESS) {
        // Closing the logon dialog is the user's choice and no error. No session exists on this
        // path, so there is nothing to log off.
        if (ul != MAPI_E_USER_ABORT)
            QLXAppErrorBox(TEXT("Unable to log on to mail: %d"), static_cast<int>(ul));
        return;
    }
    // The MAPI structures only point into these two strings, so both must live, unchanged, until
    // the send call has returned.
    std::string sPath = MailPath(pFile);
    // The name starts after the last separator: in "C:\docs\a.txt" that is position 7, so the text
    // from 8 on, "a.txt", is used. Without a separator the whole path is the name.
    std::string sName = sPath.substr(sPath.find_last_of("\\/:") == std::string::npos ? 0 : sPath.find_last_of("\\/:") + 1);
    MapiFileDesc file{};
    file.ulReserved = 0;
    file.flFlags = 0;
    // All bits set tells MAPI that the attachment has no place within the message text.
    file.nPosition = static_cast<ULONG>(-1);
    file.lpszPathName = sPath.data();
    file.lpszFileName = sName.data();
    file.lpFileType = nullptr;
    MapiMessage message{};
    message.nFileCount = 1;
    message.lpFiles = &file;
    // The message has no recipient, subject or text; MAPI_DIALOG lets the user fill these in.
    // Giving up there is not reported.
    ul = pSend(hSession, 0, &message, MAPI_DIALOG, 0);
    if (ul != SUCCESS_SUCCESS && ul != MAPI_E_USER_ABORT)
        QLXAppErrorBox(TEXT("Unable to send mail: %d"), static_cast<int>(ul));
    // Reached after a failed or abandoned send too, so that the session is closed on each path
    // that opened one.
    ul = pLogoff(hSession, 0, 0, 0);
    if (ul != SUCCESS_SUCCESS)
        QLXAppErrorBox(TEXT("Unable to log off from mail: %d"), static_cast<int>(ul));
}
