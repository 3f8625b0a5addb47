/*
 * Formats a message into a stack buffer and passes it with its location to one process-wide sink,
 * the debugger output until another is installed.
 */
#include "framework/core/QLXErrorLog.h"

#include <atomic>

#include "framework/core/QLXFormat.h"

namespace {

void DebuggerSink(const TCHAR* pLocation, const TCHAR* pMessage)
{
    TCHAR line[1024];
    QLXFormat(line, QLXCount(line), TEXT("%s: %s\n"), pLocation, pMessage);
    ::OutputDebugString(line);
}

std::atomic<QLXErrorLogSink> gSink{&DebuggerSink};

} // namespace

void QLXErrorLogQuiet(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept
{
    TCHAR message[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(message, QLXCount(message), pFormat, args);
    va_end(args);
    try {
        // The message lives on this stack frame, so a sink must copy what it keeps.
        gSink.load()(pLocation != nullptr ? pLocation : TEXT(""), message);
    } catch (...) {
        // nothing more we can do
    }
}

void QLXErrorLogQuiet(QLXError* pError) noexcept
{
    if (pError == nullptr)
        return;
    // Logging comes before the deletion because both strings belong to pError.
    QLXErrorLogQuiet(pError->Location(), TEXT("%s"), pError->Message());
    QLXErrorEnd(pError);
}

QLXErrorLogSink QLXErrorLogSinkSet(QLXErrorLogSink pSink) noexcept
{
    return gSink.exchange(pSink != nullptr ? pSink : &DebuggerSink);
}
