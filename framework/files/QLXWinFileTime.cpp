// QLXWinFile: file times as local date-times.
#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"

namespace {

// A zero time stands for no time known; callers turn it into a default QLXDateTime rather than a
// date in 1601.
bool IsZero(const FILETIME& ft) noexcept
{
    return ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0;
}

// Milliseconds are dropped; months and days count from 0 in QLXDate.
QLXDateTime FromSystemTime(const SYSTEMTIME& st)
{
    // SYSTEMTIME counts months and days from 1, hence the subtractions: 5 March is passed as month
    // 2, day 4.
    return QLXDateTime(QLXDate(st.wYear, st.wMonth - 1, st.wDay - 1), QLXTime(st.wHour, st.wMinute, st.wSecond));
}

// Goes from UTC to local time and then to calendar fields. pLocalFailure is printed as plain text,
// while pSplitFailure is itself the format and must contain exactly one %d for the error code.
QLXDateTime Convert(FILETIME ft, const TCHAR* pLocalFailure, const TCHAR* pSplitFailure)
{
    if (IsZero(ft))
        return QLXDateTime();
    FILETIME local;
    // The offset applied is the one in force now, not the one at the file's date.
    if (!::FileTimeToLocalFileTime(&ft, &local)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Time()"), TEXT("%s"), pLocalFailure);
    }
    SYSTEMTIME st;
    if (!::FileTimeToSystemTime(&local, &st)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Time()"), pSplitFailure, e.Int());
    }
    return FromSystemTime(st);
}

} // namespace

void QLXWinFile::Time(QLXDateTime& dtCreation, QLXDateTime& dtLastAccess, QLXDateTime& dtLastWrite)
{
    FILETIME ftCreation, ftLastAccess, ftLastWrite;
    if (!::GetFileTime(hFile, &ftCreation, &ftLastAccess, &ftLastWrite)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Time()"), TEXT("GetFileTime() error: %d"), e.Int());
    }
    // The results are set one after another, so if a later conversion throws, the earlier ones
    // have already changed.
    dtCreation = Convert(ftCreation, TEXT("!FileTimeToLocalFileTime(&ftCreation,&ftCreation)"),
                         TEXT("Unable to convert creation time: %d"));
    dtLastAccess = Convert(ftLastAccess, TEXT("!FileTimeToLocalFileTime(&ftLastAccess,&ftLastAccess)"),
                           TEXT("Unable to convert last access time: %d"));
    dtLastWrite = Convert(ftLastWrite, TEXT("!FileTimeToLocalFileTime(&ftLastWrite,&ftLastWrite)"),
                          TEXT("Unable to convert last write time: %d"));
}

QLXDateTime QLXWinFile::FileTimeLocal(const FILETIME& ft)
{
    // A failure is reported in the words for the last write time, whichever time ft holds.
    return Convert(ft, TEXT("!FileTimeToLocalFileTime(&ftLastWrite,&ftLastWrite)"),
                   TEXT("Unable to convert last write time: %d"));
}

// Attributes, size and times come from separate accesses by name, so a file changed meanwhile can
// give values of different moments. Sharing is for reading only: the open is refused while another
// handle has write access.
void QLXWinFile::FileInfo(const TCHAR* pName, QLXWinFileInfo& rInfo)
{
    rInfo.tName = pName != nullptr ? pName : TEXT("");
    rInfo.dwAttributes = ::GetFileAttributes(pName);
    rInfo.uSize = FileSize(pName);
    QLXWinFile file;
    file.OpenShare(pName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    file.Time(rInfo.dtCreation, rInfo.dtLastAccess, rInfo.dtLastWrite);
    file.Close();
}

QLXDateTime QLXWinFile::DateMod(const TCHAR* pName)
{
    const TCHAR* pLocation = TEXT("QLXWinFile::DateMod()");
    // Unlike FileInfo this also shares writing, so the time of a file that is being written can be
    // read.
    HANDLE h = ::CreateFile(pName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to open file: %s"), pName);
    }
    FILETIME ftCreation, ftLastAccess, ftLastWrite;
    BOOL bTimes = ::GetFileTime(h, &ftCreation, &ftLastAccess, &ftLastWrite);
    if (!bTimes) {
        // Read before the close, which sets its own last error.
        const QLXOSCode e = QLXLastError();
        ::CloseHandle(h);
        throw new QLXFatalError(e, pLocation, TEXT("Unable to get file time: %s"), pName);
    }
    // Closed before the conversions, so that their exceptions cannot leave the handle open.
    if (!::CloseHandle(h)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to close file: %s"), pName);
    }
    // As in Convert, a zero time gives the default value; the steps are repeated here so that the
    // messages can name the file.
    if (IsZero(ftLastWrite))
        return QLXDateTime();
    FILETIME local;
    if (!::FileTimeToLocalFileTime(&ftLastWrite, &local)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Datemod()"), TEXT("Unable to convert time to local: %s"), pName);
    }
    SYSTEMTIME st;
    if (!::FileTimeToSystemTime(&local, &st)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to convert to system time: %s"), pName);
    }
    return FromSystemTime(st);
}
