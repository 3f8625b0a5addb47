/*
 * Writes time-stamped trace lines to one file that stays open between lines. The free functions
 * forward to a single shared object, whose methods format their text and end in Write, which alone
 * writes to the file. csWrite guards the handle, while bEnabled is atomic so that callers can test
 * it without the lock. A line in pieces gathers in tPending, which has no lock and so belongs to
 * one thread.
 */
#include "framework/core/QLXLogTest.h"

#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"

namespace {

// Cuts the text to 4095 characters and may throw when memory runs out, so the callers wrap it in a
// try block.
QLXString Formatted(const TCHAR* pFormat, va_list args)
{
    return QLXStringFormatV(QLXLogTest::MessageMax, pFormat != nullptr ? pFormat : TEXT(""), args);
}

} // namespace

QLXLogTest::QLXLogTest() noexcept
{
    try {
        tFileName = TEXT("logtest.txt");
    } catch (...) {
    }
}

QLXLogTest::~QLXLogTest()
{
    bEnabled = false;
    if (hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(hFile);
    hFile = INVALID_HANDLE_VALUE;
}

// Called with csWrite held. The flag and handle are reset before the report, so anything traced
// while reporting is dropped. bFirstEnable is left as it is: after a failed create the next Enable
// creates again, after a failed write it reopens and appends.
void QLXLogTest::Fail(const TCHAR* pWhat, DWORD dwError) noexcept
{
    bEnabled = false;
    if (hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(hFile);
    hFile = INVALID_HANDLE_VALUE;
    QLXErrorLogQuiet(TEXT("QLXLogTest::Write()"), TEXT("%s '%s': %d; trace off"), pWhat, tFileName.c_str(),
                     static_cast<int>(dwError));
}

void QLXLogTest::Enable(bool bOn) noexcept
{
    if (!bOn) {
        bEnabled = false;
        return;
    }
    // Line ends in Write, which takes csWrite again on this thread, so the lock has to be
    // re-entrant.
    QLXCriticalSectionLock hold(csWrite);
    if (bFirstEnable) {
        hFile = ::CreateFile(tFileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE) {
            Fail(TEXT("Unable to create"), ::GetLastError());
            return;
        }
        bFirstEnable = false;
        // Must come before the calls to Line, because Write drops text while the flag is off.
        bEnabled = true;
        Line(TEXT("Create:%s"), tFileName.c_str());
        Line(TEXT("Enable:true"));
    } else if (hFile == INVALID_HANDLE_VALUE) {
        hFile = ::CreateFile(tFileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE) {
            Fail(TEXT("Unable to open"), ::GetLastError());
            return;
        }
        // A reopened file starts at position 0; without the move to the end, new lines would
        // overwrite the old ones.
        LARGE_INTEGER zero{};
        if (!::SetFilePointerEx(hFile, zero, nullptr, FILE_END)) {
            Fail(TEXT("Unable to seek"), ::GetLastError());
            return;
        }
        bEnabled = true;
        Line(TEXT("Open:%s"), tFileName.c_str());
        Line(TEXT("Enable:true"));
    } else {
        // The file was only paused, so tracing goes on without a marker line.
        bEnabled = true;
    }
}

void QLXLogTest::Line(const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    try {
        Write(Formatted(pFormat, args));
    } catch (...) {
    }
    va_end(args);
}

// One line: "mm/dd/yy hh:mm:ss message" CR LF, in one write, under the lock.
void QLXLogTest::Write(const QLXString& tMessage) noexcept
{
    QLXCriticalSectionLock hold(csWrite);
    // Tested again under the lock, since another thread may have switched the trace off or closed
    // the file after the caller's own test.
    if (!bEnabled || hFile == INVALID_HANDLE_VALUE)
        return;
    try {
        SYSTEMTIME st;
        ::GetLocalTime(&st);
        TCHAR prefix[64];
        // 5 March 2024, 9:07:02 gives "03/05/24 09:07:02 ".
        QLXFormat(prefix, QLXCount(prefix), TEXT("%02d/%02d/%02d %02d:%02d:%02d "), st.wMonth, st.wDay, st.wYear % 100,
                  st.wHour, st.wMinute, st.wSecond);
        std::wstring wLine = QLXStringToW(QLXString(prefix) + tMessage + TEXT("\r\n"));
        DWORD nBytes = static_cast<DWORD>(wLine.size() * sizeof(wchar_t));
        DWORD nWritten = 0;
        if (!::WriteFile(hFile, wLine.data(), nBytes, &nWritten, nullptr) || nWritten != nBytes)
            Fail(TEXT("Unable to write"), ::GetLastError());
    } catch (...) {
        Fail(TEXT("Unable to build a line for"), ERROR_NOT_ENOUGH_MEMORY);
    }
}

void QLXLogTest::Trace(const TCHAR* pFormat, va_list args) noexcept
{
    if (!bEnabled)
        return;
    try {
        Write(Formatted(pFormat, args));
    } catch (...) {
    }
}

// Replaces what an earlier line left behind. Begin "A", Append "x", Append "y", End "." writes
// "Ax,y.": bLineBegin spares the first appended piece its comma.
void QLXLogTest::LineBegin(const TCHAR* pFormat, va_list args) noexcept
{
    if (!bEnabled)
        return;
    try {
        tPending = Formatted(pFormat, args);
    } catch (...) {
    }
    bLineBegin = true;
}

void QLXLogTest::LineAppend(const TCHAR* pFormat, va_list args) noexcept
{
    if (!bEnabled)
        return;
    try {
        if (!bLineBegin)
            tPending += TEXT(",");
        tPending += Formatted(pFormat, args);
    } catch (...) {
    }
    bLineBegin = false;
}

void QLXLogTest::LineEnd(const TCHAR* pFormat, va_list args) noexcept
{
    if (!bEnabled)
        return;
    try {
        tPending += Formatted(pFormat, args);
        // Each piece is bounded by itself, but their sum is not, so the joined line is cut here.
        if (tPending.size() > MessageMax)
            tPending.resize(MessageMax);
        Write(tPending);
    } catch (...) {
    }
}

void QLXLogTest::Menu(const QLXToolkitMenuItem* pItem) noexcept
{
    if (!bEnabled)
        return;
    try {
        QLXString tPath = pItem != nullptr ? pItem->ToolkitPath() : QLXString(TEXT("?"));
        // The path is passed as an argument and not as the format, so a percent sign in a menu
        // name stays plain text.
        Line(TEXT("Menu: %s"), tPath.c_str());
    } catch (...) {
    }
}

QLXLogTest& QLXLogTestObject() noexcept
{
    // Never destroyed: static destructors elsewhere may still trace.
    static QLXLogTest* p = new QLXLogTest();
    return *p;
}

void QLXLogTestEnable(bool bOn) noexcept
{
    QLXLogTestObject().Enable(bOn);
}

bool QLXLogTestEnabled() noexcept
{
    return QLXLogTestObject().Enabled();
}

// Tests the flag before touching the arguments, so a call costs little while the trace is off.
#define QLXLOGTEST_FORWARD(Function, Method)                   \
    void Function(const TCHAR* pFormat, ...) noexcept          \
    {                                                          \
        QLXLogTest& r = QLXLogTestObject();                    \
        if (!r.Enabled())                                      \
            return;                                            \
        va_list args;                                          \
        va_start(args, pFormat);                               \
        r.Method(pFormat, args);                               \
        va_end(args);                                          \
    }

QLXLOGTEST_FORWARD(QLXLogTestTrace, Trace)
QLXLOGTEST_FORWARD(QLXLogTestLineBegin, LineBegin)
QLXLOGTEST_FORWARD(QLXLogTestLineAppend, LineAppend)
QLXLOGTEST_FORWARD(QLXLogTestLineEnd, LineEnd)

#undef QLXLOGTEST_FORWARD

void QLXLogTestMenu(const QLXToolkitMenuItem* pItem) noexcept
{
    QLXLogTestObject().Menu(pItem);
}
