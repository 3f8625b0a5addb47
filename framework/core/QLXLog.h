// The event log of one source: on NT-family Windows each event goes to the
// Application event log (id 1000, the user's SID, one string); otherwise, or
// when asked, one line "source,date,time,message" is appended to "error.log".
//
// Logging never throws: it is called from error handlers.  When the event
// log refuses an event the line goes to "error.log"; when that cannot be
// written in the current folder, to "error.log" in the per-user data folder
// (application data\QLX\<source>); failing that, to the debugger output.
#pragma once

#include <cstdarg>

#include "framework/core/QLXString.h"

// What is told to the event log for one event.
struct QLXLogReport {
    const TCHAR* pSource;
    WORD wType;
    WORD wCategory;
    DWORD dwEventId;
    PSID pSid;  // null when the user's SID could not be read
    const TCHAR* pText;
};

// Reports one event; returns 0 or the Windows error code of the failure.
// The default registers the source, reports and deregisters; tests replace it.
using QLXLogReporter = DWORD (*)(const QLXLogReport& rReport);
QLXLogReporter QLXLogReporterSet(QLXLogReporter pReporter) noexcept;

class QLXLog {
public:
    static constexpr WORD TypeError = EVENTLOG_ERROR_TYPE;
    static constexpr WORD TypeWarning = EVENTLOG_WARNING_TYPE;
    static constexpr WORD TypeInformation = EVENTLOG_INFORMATION_TYPE;
    static constexpr WORD TypeAuditSuccess = EVENTLOG_AUDIT_SUCCESS;
    static constexpr WORD TypeAuditFailure = EVENTLOG_AUDIT_FAILURE;
    static constexpr DWORD EventId = 1000;
    static constexpr size_t MessageMax = 1023;

    explicit QLXLog(const TCHAR* pSource) noexcept;
    virtual ~QLXLog();
    QLXLog(const QLXLog&) = delete;
    QLXLog& operator=(const QLXLog&) = delete;

    void LogEvent(WORD wType, const TCHAR* pFormat, va_list args) noexcept;

    void AuditFailure(const TCHAR* pFormat, ...) noexcept;
    void AuditFailureV(const TCHAR* pFormat, va_list args) noexcept;
    void AuditSuccess(const TCHAR* pFormat, ...) noexcept;
    void AuditSuccessV(const TCHAR* pFormat, va_list args) noexcept;
    void Error(const TCHAR* pFormat, ...) noexcept;
    void ErrorV(const TCHAR* pFormat, va_list args) noexcept;
    void Information(const TCHAR* pFormat, ...) noexcept;
    void InformationV(const TCHAR* pFormat, va_list args) noexcept;
    void Warning(const TCHAR* pFormat, ...) noexcept;
    void WarningV(const TCHAR* pFormat, va_list args) noexcept;

    // An information event that goes to "error.log" on every system.
    void InformationToFile(const TCHAR* pFormat, ...) noexcept;

    // Sets the process-wide use-file flag; returns the previous one.
    static bool FileModeSet(bool bUseFile) noexcept;

    // Registers the source under HKLM's Application event log.
    void CreateLogEventSource();

    const TCHAR* Source() const noexcept { return pSource; }
    // Where "error.log" goes when the current folder cannot take it.
    QLXString FallbackPath() const;

private:
    void Log(WORD wType, bool bToFile, const TCHAR* pFormat, va_list args) noexcept;
    void ToFile(const TCHAR* pMessage) noexcept;

    TCHAR* pSource = nullptr;
};

// The program's one log object (source "LUMTrak"), made during static
// initialisation by the program; null until then.  QLXErrorLogQuiet reports
// through it as errors "location: message" once it is set.
extern QLXLog* pQLXLog;
