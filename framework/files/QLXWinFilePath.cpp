// QLXWinFile: path texts and full, long and short path names.
#include <windows.h>
#include <shlobj.h>

#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"

namespace {

// Counted in characters including the terminator, so results of up to 1039 characters fit.
constexpr size_t kPathNameMax = 1040;
constexpr size_t kSplitPartMax = 255;

// Position of the last '\', '/' or ':', or npos.
size_t LastStop(const QLXString& t) noexcept
{
    // Counting ':' as a stop makes "C:a.txt" split after the drive.
    return t.find_last_of(TEXT("\\/:"));
}

QLXString Text(const TCHAR* p)
{
    // Lets the callers treat a null path as an empty one, as a string must not be built from null.
    return p != nullptr ? QLXString(p) : QLXString();
}

} // namespace

QLXString QLXWinFile::PathSplice(const TCHAR* pFolder, const TCHAR* pName)
{
    // Checked here because the conversion to QLXString below must not see null.
    if (pFolder == nullptr)
        throw new QLXFatalError(TEXT("QLXWinFile::PathSplice()"), TEXT("pPath==NULL"));
    return PathSplice(QLXString(pFolder), pName);
}

QLXString QLXWinFile::PathSplice(const QLXString& tFolder, const TCHAR* pName)
{
    if (pName == nullptr)
        throw new QLXFatalError(TEXT("QLXWinFile::PathSplice()"), TEXT("pName==NULL"));
    QLXString t = tFolder;
    // Adds a backslash when neither side brings a separator: "C:\Data" and "a.txt" give
    // "C:\Data\a.txt". With an empty folder the name stays as it is, so a relative name does not
    // become a rooted one.
    if (!t.empty() && !IsSeparator(t.back()) && !IsSeparator(pName[0]))
        t += TEXT('\\');
    t += pName;
    return t;
}

QLXString QLXWinFile::RemovePath(const TCHAR* pPath)
{
    QLXString t = Text(pPath);
    size_t i = LastStop(t);
    // A path that ends in a stop gives an empty name; one without a stop is returned whole.
    return i == QLXString::npos ? t : t.substr(i + 1);
}

QLXString QLXWinFile::RemoveLastFileName(const TCHAR* pPath)
{
    QLXString t = Text(pPath);
    size_t i = LastStop(t);
    // The stop itself is dropped: "C:\Data\a.txt" gives "C:\Data", but "C:\a.txt" gives "C:" with
    // no backslash. FileNameParse keeps the separator instead.
    return i == QLXString::npos ? QLXString() : t.substr(0, i);
}

// Returns a pointer into pName, without the dot, valid as long as that text is. With no dot it
// points at the terminator, so the result is never null.
const TCHAR* QLXWinFile::Extension(const TCHAR* pName) noexcept
{
    if (pName == nullptr)
        return TEXT("");
    const TCHAR* pDot = _tcsrchr(pName, TEXT('.'));
    return pDot != nullptr ? pDot + 1 : pName + _tcslen(pName);
}

QLXString QLXWinFile::RemoveExtension(const TCHAR* pName)
{
    QLXString t = Text(pName);
    size_t iDot = t.find_last_of(TEXT('.'));
    size_t iSep = t.find_last_of(TEXT("\\/"));
    // A dot before the last separator belongs to a folder: "C:\v1.2\readme" stays whole, while
    // "a.tar.gz" loses just ".gz".
    if (iDot == QLXString::npos || (iSep != QLXString::npos && iDot < iSep))
        return t;
    return t.substr(0, iDot);
}

QLXString QLXWinFile::FileExtensionRemove(const TCHAR* pPath, const TCHAR* pEnding)
{
    QLXString t = Text(pPath);
    size_t n = pEnding != nullptr ? _tcslen(pEnding) : 0;
    // Ignores case, so "Report.CSV" with ".csv" gives "Report". The text must be longer than the
    // ending, so a file named just ".csv" is kept. A null or empty ending leaves the text
    // unchanged.
    if (t.size() > n && ::lstrcmpi(t.c_str() + (t.size() - n), pEnding) == 0)
        return t.substr(0, t.size() - n);
    return t;
}

// The folder keeps its separators and the extension its dot: "C:\Data\a.b.txt" gives "C:",
// "\Data\", "a.b" and ".txt". Folder, name and extension are cut to 255 characters without notice,
// so joining them need not restore a long path.
void QLXWinFile::SplitPath(const TCHAR* pPath, QLXString& tDrive, QLXString& tFolder, QLXString& tName,
                           QLXString& tExtension)
{
    // Copied before the outputs are written, so pPath may point into one of them.
    QLXString t = Text(pPath);
    tDrive.clear();
    size_t iStart = 0;
    if (t.size() >= 2 && t[1] == TEXT(':')) {
        tDrive = t.substr(0, 2);
        iStart = 2;
    }
    size_t iSep = t.find_last_of(TEXT("\\/"));
    size_t iNameStart = iStart;
    // A separator in front of iStart, as in "\:abc", is ignored; otherwise iNameStart would be 1
    // and the length 1 - 2 below would wrap around.
    if (iSep != QLXString::npos && iSep >= iStart)
        iNameStart = iSep + 1;
    tFolder = t.substr(iStart, iNameStart - iStart).substr(0, kSplitPartMax);
    QLXString tLast = t.substr(iNameStart);
    size_t iDot = tLast.find_last_of(TEXT('.'));
    if (iDot == QLXString::npos) {
        tName = tLast.substr(0, kSplitPartMax);
        tExtension.clear();
    } else {
        tName = tLast.substr(0, iDot).substr(0, kSplitPartMax);
        tExtension = tLast.substr(iDot).substr(0, kSplitPartMax);
    }
}

// Flattens a path into a single name of the same length; different paths can end up with the same
// name.
QLXString QLXWinFile::NameFromPath(const TCHAR* pPath)
{
    QLXString t = Text(pPath);
    for (TCHAR& c : t)
        if (IsSeparator(c))
            c = TEXT('-');
    return t;
}

bool QLXWinFile::EndsWithSeparator(const TCHAR* pText) noexcept
{
    // The empty text must be caught here, or the index below would lie before its start.
    if (pText == nullptr || pText[0] == 0)
        return false;
    return IsSeparator(pText[_tcslen(pText) - 1]);
}

bool QLXWinFile::IsPathRelative(const TCHAR* pPath)
{
    QLXString tDrive, tFolder, tName, tExtension;
    SplitPath(pPath, tDrive, tFolder, tName, tExtension);
    // The drive plays no part: "C:Data\a.txt" is relative, since its folder is "Data\", while
    // "\Data\a.txt" is not. A bare name, an empty text and null count as relative.
    return tFolder.empty() || !IsSeparator(tFolder[0]);
}

// Stricter than Windows: only ASCII letters, digits, space, '_' and '.' pass, so hyphens, accented
// letters and anything with a path separator are refused.
bool QLXWinFile::IsLegalFileName(const TCHAR* pName) noexcept
{
    static const TCHAR* const devices[] = {
        TEXT("CON"),  TEXT("PRN"),  TEXT("AUX"),  TEXT("NUL"),  TEXT("COM1"), TEXT("COM2"), TEXT("COM3"), TEXT("COM4"),
        TEXT("COM5"), TEXT("COM6"), TEXT("COM7"), TEXT("COM8"), TEXT("COM9"), TEXT("LPT1"), TEXT("LPT2"), TEXT("LPT3"),
        TEXT("LPT4"), TEXT("LPT5"), TEXT("LPT6"), TEXT("LPT7"), TEXT("LPT8"), TEXT("LPT9"),
    };
    if (pName == nullptr)
        return false;
    size_t n = _tcslen(pName);
    if (n < 1 || n > 259)
        return false;
    // Windows drops a trailing space or dot, so the file would get another name than the one asked
    // for.
    if (pName[n - 1] == TEXT(' ') || pName[n - 1] == TEXT('.'))
        return false;
    for (const TCHAR* pDevice : devices) {
        size_t d = _tcslen(pDevice);
        // Device names are reserved with an extension too: "con.txt" is refused, "console" passes.
        // After a match of d characters, pName[d] is at worst the terminator, so the read stays
        // inside the text.
        if (_tcsnicmp(pName, pDevice, d) == 0 && (pName[d] == 0 || pName[d] == TEXT('.')))
            return false;
    }
    for (size_t i = 0; i < n; ++i) {
        TCHAR c = pName[i];
        bool bLegal = (c >= TEXT('A') && c <= TEXT('Z')) || (c >= TEXT('a') && c <= TEXT('z')) ||
                      (c >= TEXT('0') && c <= TEXT('9')) || c == TEXT(' ') || c == TEXT('_') || c == TEXT('.');
        if (!bLegal)
            return false;
    }
    return true;
}

QLXString QLXWinFile::GetFullPathNameEx(const TCHAR* pName)
{
    TCHAR buffer[kPathNameMax];
    DWORD n = ::GetFullPathName(pName, static_cast<DWORD>(QLXCount(buffer)), buffer, nullptr);
    // A result that does not fit is reported as the size needed, so a large count is a failure
    // just like 0. The name is resolved against the current directory; the file need not exist.
    if (n == 0 || n >= QLXCount(buffer)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::GetFullPathNameEx()"),
                                TEXT("Unable to get full path name: %s, %d"),
                                pName, e.Int());
    }
    return QLXString(buffer, n);
}

namespace {

using GetLongPathNameFn = DWORD(WINAPI*)(LPCTSTR, LPTSTR, DWORD);

// For systems without GetLongPathName: let the desktop folder parse the full
// path and turn the item list back into a path.
DWORD WINAPI LongPathNameByShell(LPCTSTR pShort, LPTSTR pLong, DWORD cchLong)
{
    // GetLongPathName fails for a missing file, and this keeps to that. GetFileAttributes has
    // already set the last error for the caller.
    if (::GetFileAttributes(pShort) == INVALID_FILE_ATTRIBUTES)
        return 0;
    TCHAR full[MAX_PATH];
    DWORD n = ::GetFullPathName(pShort, MAX_PATH, full, nullptr);
    if (n == 0)
        return 0;
    // A buffer that is too small is signalled by the count, so the error code is set by hand for
    // callers that read it after a 0.
    if (n >= MAX_PATH) {
        ::SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    WCHAR wide[MAX_PATH];
#ifdef UNICODE
    QLXStrCopy(wide, MAX_PATH, full);
#else
    if (::MultiByteToWideChar(CP_ACP, 0, full, -1, wide, MAX_PATH) == 0)
        return 0;
#endif
    IShellFolder* pDesktop = nullptr;
    HRESULT hr = ::SHGetDesktopFolder(&pDesktop);
    PIDLIST_RELATIVE pItems = nullptr;
    if (SUCCEEDED(hr)) {
        hr = pDesktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &pItems, nullptr);
        // Released whether or not parsing worked; the item list does not depend on it.
        pDesktop->Release();
    }
    // Unpacks a wrapped Win32 code: 0x80070002 has the Win32 facility and yields 2. Other
    // facilities have no such code and become ERROR_INVALID_DATA.
    if (FAILED(hr)) {
        ::SetLastError(HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : ERROR_INVALID_DATA);
        return 0;
    }
    TCHAR result[MAX_PATH];
    // A list relative to the desktop is also an absolute one, as the desktop is the shell's root;
    // hence the cast.
    BOOL bOk = ::SHGetPathFromIDList(reinterpret_cast<PCIDLIST_ABSOLUTE>(pItems), result);
    ::CoTaskMemFree(pItems);
    if (!bOk) {
        ::SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    DWORD len = static_cast<DWORD>(_tcslen(result));
    // Follows the system function: a path of 20 characters needs room for 21, and that size is
    // returned with nothing written to pLong.
    if (len + 1 > cchLong) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return len + 1;
    }
    QLXStrCopy(pLong, cchLong, result);
    return len;
}

// Set once, without a lock: every thread stores the same value.
GetLongPathNameFn pGetLongPathName = nullptr;

} // namespace

QLXString QLXWinFile::GetLongPathNameEx(const TCHAR* pName)
{
    if (pGetLongPathName == nullptr) {
        HMODULE hKernel = ::GetModuleHandle(TEXT("KERNEL32"));
#ifdef UNICODE
        // GetProcAddress looks up the exact exported name, so the suffix must match the character
        // type of GetLongPathNameFn.
        const char* pEntry = "GetLongPathNameW";
#else
        const char* pEntry = "GetLongPathNameA";
#endif
        auto pFound = hKernel != nullptr ? reinterpret_cast<GetLongPathNameFn>(
                                                reinterpret_cast<void*>(::GetProcAddress(hKernel, pEntry)))
                                          : nullptr;
        pGetLongPathName = pFound != nullptr ? pFound : &LongPathNameByShell;
    }
    TCHAR buffer[kPathNameMax];
    DWORD n = pGetLongPathName(pName, buffer, static_cast<DWORD>(QLXCount(buffer)));
    // The entry may exist yet be a stub. The shell version then takes over, for this call and for
    // later ones.
    if (n == 0 && ::GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
        pGetLongPathName = &LongPathNameByShell;
        n = pGetLongPathName(pName, buffer, static_cast<DWORD>(QLXCount(buffer)));
    }
    if (n == 0 || n >= QLXCount(buffer)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::GetLongPathNameEx()"),
                                TEXT("Unable to get long path name: %s, %d"),
                                pName, e.Int());
    }
    return QLXString(buffer, n);
}

// The path must exist, or this throws. Where the volume holds no short name, the long one can come
// back.
QLXString QLXWinFile::GetShortPathNameEx(const TCHAR* pName)
{
    TCHAR buffer[kPathNameMax];
    DWORD n = ::GetShortPathName(pName, buffer, static_cast<DWORD>(QLXCount(buffer)));
    if (n == 0 || n >= QLXCount(buffer)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::GetShortPathNameEx()"),
                                TEXT("Unable to get short path name: %s, %d"),
                                pName, e.Int());
    }
    return QLXString(buffer, n);
}

// Folder and file joined again give the full path: with "C:\Data" current, "a.txt" becomes
// "C:\Data\" and "a.txt". Full names above 261 characters throw, well below the limit of the
// methods above.
void QLXWinFile::FileNameParse(const TCHAR* pName, QLXString& tFolder, QLXString& tFile)
{
    TCHAR buffer[262];
    DWORD n = ::GetFullPathName(pName, static_cast<DWORD>(QLXCount(buffer)), buffer, nullptr);
    if (n < 1 || n >= QLXCount(buffer)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::FileNameParse()"), TEXT("Unable to get full name: %d"), e.Int());
    }
    QLXString tFull(buffer, n);
    size_t i = tFull.find_last_of(TEXT("\\/"));
    if (i == QLXString::npos) {
        tFolder.clear();
        tFile = tFull;
    } else {
        tFolder = tFull.substr(0, i + 1);
        tFile = tFull.substr(i + 1);
    }
}
