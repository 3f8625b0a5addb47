/*
 * Formats a message once and delivers it to the event log or to a text file. LogEvent reads the
 * process-wide file flag and calls Log, which hands a report to the current reporter and, when
 * that returns an error, passes the same text on to ToFile. The first QLXLog made also installs
 * LogSink, which sends quiet errors to whichever object pQLXLog points to. The flag must be
 * decided before it is read, and the constructor sees to that.
 */
#include "framework/core/QLXLog.h"

#include <shlobj.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXReg.h"

QLXLog* pQLXLog = nullptr;

namespace {

// True once gUseFile has been chosen, by Decide or by FileModeSet; from then on Decide leaves the
// flag alone.
std::atomic<bool> gDecided{false};
std::atomic<bool> gUseFile{false};

// Picks the default mode once: the file when the system is not NT or when asking for the version
// throws. If FileModeSet marks the choice as made while the version is being read, the exchange
// fails and the explicit choice stands.
void Decide() noexcept
{
    if (gDecided.load())
        return;
    bool bFile = false;
    try {
        bFile = !QLXApp::IsWinNT();
    } catch (...) {
        bFile = true;
    }
    bool bExpected = false;
    if (gDecided.compare_exchange_strong(bExpected, true))
        gUseFile = bFile;
}

void Debugger(const TCHAR* pText) noexcept
{
    ::OutputDebugString(pText);
}

// The log's own troubles go to the debugger, never back into the log.
void Trouble(const TCHAR* pFormat, ...) noexcept
{
    TCHAR text[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    Debugger(text);
}

// Set while this thread is inside LogSink. A quiet error raised by the logging itself then goes to
// the debugger instead of calling LogSink's logging again without end.
thread_local bool tInSink = false;

void LogSink(const TCHAR* pLocation, const TCHAR* pMessage)
{
    QLXLog* pLog = pQLXLog;
    if (pLog == nullptr || tInSink) {
        Trouble(TEXT("%s: %s\n"), pLocation, pMessage);
        return;
    }
    tInSink = true;
    pLog->Error(TEXT("%s: %s"), pLocation, pMessage);
    tInSink = false;
}

// Returns a calloc'ed copy of the SID of the token's user, which the caller releases with
// std::free. Failures are thrown as QLXFatalError pointers.
PSID TokenLogonSID(HANDLE hToken)
{
    static const TCHAR* const kLocation = TEXT("qlxlog:TokenLogonSID()");
    DWORD nNeeded = 0;
    // The call without a buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and to set
    // nNeeded; success or another error leaves no usable size.
    if (::GetTokenInformation(hToken, TokenUser, nullptr, 0, &nNeeded) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unexpected Error: %d"), e.Int());
    }
    void* pBlock = std::calloc(nNeeded, 1);
    if (pBlock == nullptr)
        throw new QLXFatalError(kLocation, TEXT("Unable to allocate token user buffer"));
    if (!::GetTokenInformation(hToken, TokenUser, pBlock, nNeeded, &nNeeded)) {
        // The error code is read before std::free, which could change it.
        DWORD dwError = ::GetLastError();
        std::free(pBlock);
        throw new QLXFatalError(QLXCode(dwError), kLocation, TEXT("Unable to get token information: %d"),
                                static_cast<int>(dwError));
    }
    // This pointer leads into pBlock, so the SID must be copied before the block is freed.
    PSID pUser = static_cast<TOKEN_USER*>(pBlock)->User.Sid;
    DWORD nSid = ::GetLengthSid(pUser);
    PSID pCopy = std::calloc(nSid, 1);
    if (pCopy == nullptr) {
        std::free(pBlock);
        throw new QLXFatalError(kLocation, TEXT("Unable to allocate memory for sid"));
    }
    ::CopySid(nSid, pCopy, pUser);
    std::free(pBlock);
    return pCopy;
}

// A heap copy of the user's SID, or null: the event then goes without one.
PSID CurrentUserSID() noexcept
{
    HANDLE hToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return nullptr;
    PSID pSid = nullptr;
    try {
        pSid = TokenLogonSID(hToken);
    } catch (QLXError* pError) {
        Trouble(TEXT("qlxlog:CurrentUserSID(): %s: %s\n"), pError->Location(), pError->Message());
        QLXErrorEnd(pError);
    } catch (...) {
    }
    ::CloseHandle(hToken);
    return pSid;
}

// Zero means success to Log, so a failed call whose last error reads 0 is turned into
// ERROR_GEN_FAILURE.
DWORD SystemReporter(const QLXLogReport& r)
{
    HANDLE hSource = ::RegisterEventSource(nullptr, r.pSource);
    if (hSource == nullptr) {
        DWORD dwError = ::GetLastError();
        return dwError != 0 ? dwError : ERROR_GEN_FAILURE;
    }
    LPCTSTR strings[1] = {r.pText};
    DWORD dwResult = 0;
    if (!::ReportEvent(hSource, r.wType, r.wCategory, r.dwEventId, r.pSid, 1, 0, strings, nullptr)) {
        dwResult = ::GetLastError();
        if (dwResult == 0)
            dwResult = ERROR_GEN_FAILURE;
    }
    // A failure to deregister counts only when the report itself went through; otherwise the
    // earlier code is kept.
    if (!::DeregisterEventSource(hSource) && dwResult == 0) {
        dwResult = ::GetLastError();
        if (dwResult == 0)
            dwResult = ERROR_GEN_FAILURE;
    }
    return dwResult;
}

// Never null, since QLXLogReporterSet turns null into SystemReporter; Log can therefore call it
// unchecked.
std::atomic<QLXLogReporter> gReporter{&SystemReporter};

// Appends one line with one write, sharing the file with other writers.
// Wine's appending handles do not keep two writers apart, so writers hold a
// lock: a critical section between threads and a byte-range lock far past
// any content between processes.
bool Append(const QLXString& tPath, const std::wstring& wLine) noexcept
{
    // Never deleted, so a line logged from a static destructor still finds its lock.
    static QLXCriticalSection* pcs = new QLXCriticalSection();
    QLXCriticalSectionLock hold(*pcs);
    // Append access without general write access makes the system place each write at the current
    // end of the file.
    HANDLE h = ::CreateFile(tPath.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED ov{};
    // With the low half zero, the locked byte is at 0x7FFFFFFF00000000. The unlock must name the
    // same offset, so ov is reused.
    ov.OffsetHigh = 0x7FFFFFFF;
    // Without the lock the line is still written; bLocked only decides whether there is something
    // to unlock.
    bool bLocked = ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov) != FALSE;
    // The file receives UTF-16 code units, so a line of 40 characters is 80 bytes.
    DWORD nBytes = static_cast<DWORD>(wLine.size() * sizeof(wchar_t));
    DWORD nWritten = 0;
    bool bOk = ::WriteFile(h, wLine.data(), nBytes, &nWritten, nullptr) && nWritten == nBytes;
    if (bLocked)
        ::UnlockFileEx(h, 0, 1, 0, &ov);
    if (!::CloseHandle(h))
        bOk = false;
    return bOk;
}

} // namespace

QLXLogReporter QLXLogReporterSet(QLXLogReporter pReporter) noexcept
{
    return gReporter.exchange(pReporter != nullptr ? pReporter : &SystemReporter);
}

QLXLog::QLXLog(const TCHAR* pName) noexcept
{
    if (pName != nullptr) {
        size_t n = (_tcslen(pName) + 1) * sizeof(TCHAR);
        // A failed allocation leaves pSource null, and the users of the field take null as an
        // empty source name.
        pSource = static_cast<TCHAR*>(std::malloc(n));
        if (pSource != nullptr)
            std::memcpy(pSource, pName, n);
    }
    Decide();
    static std::atomic<bool> bSinkSet{false};
    if (!bSinkSet.exchange(true))
        QLXErrorLogSinkSet(&LogSink);
}

QLXLog::~QLXLog()
{
    Decide();
    // The global is cleared before the name is freed, so later quiet errors go to the debugger and
    // not to a dead object.
    if (pQLXLog == this)
        pQLXLog = nullptr;
    std::free(pSource);
}

bool QLXLog::FileModeSet(bool bUseFile) noexcept
{
    gDecided = true;
    return gUseFile.exchange(bUseFile);
}

// Creates the folders on the way and ignores the results, because CreateDirectory also fails for a
// folder that exists. Source "Abc" gives "\QLX\Abc\error.log" below the application data folder;
// an empty source leaves that level out. An empty result means the data folder could not be had.
QLXString QLXLog::FallbackPath() const
{
    TCHAR folder[MAX_PATH + 1] = TEXT("");
    if (FAILED(::SHGetFolderPath(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)) ||
        folder[0] == 0)
        return QLXString();
    QLXString t = folder;
    t += TEXT("\\QLX");
    ::CreateDirectory(t.c_str(), nullptr);
    if (pSource != nullptr && pSource[0] != 0) {
        t += TEXT("\\");
        t += pSource;
        ::CreateDirectory(t.c_str(), nullptr);
    }
    return t + TEXT("\\error.log");
}

void QLXLog::ToFile(const TCHAR* pMessage) noexcept
{
    try {
        SYSTEMTIME st;
        ::GetLocalTime(&st);
        TCHAR date[128], time[128];
        DWORD dwFlags = LOCALE_NOUSEROVERRIDE;
        bool bDate = ::GetDateFormat(LOCALE_SYSTEM_DEFAULT, dwFlags | DATE_SHORTDATE, &st, nullptr, date,
                                     static_cast<int>(QLXCount(date))) > 0;
        bool bTime = ::GetTimeFormat(LOCALE_SYSTEM_DEFAULT, dwFlags, &st, nullptr, time,
                                     static_cast<int>(QLXCount(time))) > 0;
        // A date or time that cannot be formatted is left out together with its comma, so a line
        // may have fewer fields.
        QLXString tLine = pSource != nullptr ? pSource : TEXT("");
        if (bDate)
            (tLine += TEXT(",")) += date;
        if (bTime)
            (tLine += TEXT(",")) += time;
        tLine += TEXT(",");
        // The whole line, its line feed included, holds at most 1023 characters.
        const size_t iLineMax = 1023;
        // One character is kept back for the line feed: a prefix of 40 characters leaves 1022 - 40
        // = 982 for the message, and the line ends at 1023.
        size_t iRoom = tLine.size() < iLineMax - 1 ? iLineMax - 1 - tLine.size() : 0;
        QLXString tMessage = pMessage;
        if (tMessage.size() > iRoom)
            tMessage.resize(iRoom);
        tLine += tMessage;
        // Takes effect only when the prefix alone, with a very long source name, is over 1022
        // characters.
        if (tLine.size() > iLineMax - 1)
            tLine.resize(iLineMax - 1);
        tLine += TEXT("\n");
        std::wstring wLine = QLXStringToW(tLine);
        if (Append(TEXT("error.log"), wLine))
            return;
        QLXString tFallback = FallbackPath();
        if (!tFallback.empty() && Append(tFallback, wLine))
            return;
        Debugger(tLine.c_str());
    } catch (...) {
        Debugger(pMessage);
    }
}

void QLXLog::Log(WORD wType, bool bToFile, const TCHAR* pFormat, va_list args) noexcept
{
    TCHAR message[MessageMax + 1];
    QLXFormatV(message, QLXCount(message), pFormat != nullptr ? pFormat : TEXT(""), args);
    if (bToFile) {
        ToFile(message);
        return;
    }
    PSID pSid = CurrentUserSID();
    // The report points at the stack buffer and at the SID freed below, so a reporter must not
    // keep these pointers after it returns.
    QLXLogReport report{pSource != nullptr ? pSource : TEXT(""), wType, 0, EventId, pSid, message};
    DWORD dwError = 0;
    try {
        // Log is noexcept, so a reporter's exception has to become an error code here; it then
        // takes the same route to the file.
        dwError = gReporter.load()(report);
    } catch (...) {
        dwError = ERROR_GEN_FAILURE;
    }
    std::free(pSid);
    if (dwError == 0)
        return;
    // The system box waits for an answer, so in these two cases the line reaches the file only
    // after the user closes it.
    if (dwError == ERROR_LOG_FILE_FULL)
        QLXMessageBox(nullptr, TEXT("Error Log File is Full"), TEXT("qlxlog"), MB_OK);
    else if (dwError == ERROR_EVENTLOG_FILE_CORRUPT)
        QLXMessageBox(nullptr, TEXT("Error Log File is Corrupt"), TEXT("qlxlog"), MB_OK);
    Trouble(TEXT("QLXLog::LogEvent(): Unable to report event '%s': %d\n"), report.pSource, static_cast<int>(dwError));
    ToFile(message);
}

void QLXLog::LogEvent(WORD wType, const TCHAR* pFormat, va_list args) noexcept
{
    Log(wType, gUseFile.load(), pFormat, args);
}

// Defines each event type twice. The variadic form opens and closes its own va_list; the V form
// uses the caller's, who remains responsible for va_end.
#define QLXLOG_TYPED(Name, Type)                                          \
    void QLXLog::Name(const TCHAR* pFormat, ...) noexcept                 \
    {                                                                     \
        va_list args;                                                     \
        va_start(args, pFormat);                                          \
        LogEvent(Type, pFormat, args);                                    \
        va_end(args);                                                     \
    }                                                                     \
    void QLXLog::Name##V(const TCHAR* pFormat, va_list args) noexcept     \
    {                                                                     \
        LogEvent(Type, pFormat, args);                                    \
    }

QLXLOG_TYPED(AuditFailure, TypeAuditFailure)
QLXLOG_TYPED(AuditSuccess, TypeAuditSuccess)
QLXLOG_TYPED(Error, TypeError)
QLXLOG_TYPED(Information, TypeInformation)
QLXLOG_TYPED(Warning, TypeWarning)

#undef QLXLOG_TYPED

void QLXLog::InformationToFile(const TCHAR* pFormat, ...) noexcept
{
    // Goes to the file without touching the process-wide flag other threads read.
    va_list args;
    va_start(args, pFormat);
    Log(TypeInformation, true, pFormat, args);
    va_end(args);
}

// Names the running executable as the source's message file. Unlike the logging methods it throws,
// and it needs full access to the key under HKLM.
void QLXLog::CreateLogEventSource()
{
    QLXString tKey = TEXT("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\");
    tKey += pSource != nullptr ? pSource : TEXT("");
    QLXRegKey* pKey = QLXRegKey::pLocalMachine->Create(tKey.c_str(), KEY_ALL_ACCESS);
    TCHAR path[1024];
    DWORD n = ::GetModuleFileName(nullptr, path, static_cast<DWORD>(QLXCount(path)));
    // GetModuleFileName returns the buffer size when it cuts the path, so n equal to 1024 is a
    // failure as well as 0.
    if (n == 0 || n >= QLXCount(path)) {
        const QLXOSCode e = n == 0 ? QLXLastError() : QLXCode(ERROR_INSUFFICIENT_BUFFER);
        delete pKey;
        throw new QLXLogError(e, TEXT("QLXLog::CreateLogEventSource"), TEXT("Unable to get module name"));
    }
    try {
        pKey->ValueSet(TEXT("EventMessageFile"), path);
        // 7 is 1 + 2 + 4: error, warning and information.
        pKey->ValueSet(TEXT("TypesSupported"), 7u);
    } catch (...) {
        delete pKey;
        throw;
    }
    delete pKey;
}
