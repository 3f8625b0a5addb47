// The activity trace: one time-stamped line per user action and per message
// shown, in "logtest.txt" in the current folder.  Off until enabled; every
// call but QLXLogTestEnable returns at once while it is off.  Tracing never
// throws to its caller: after its first failure it switches itself off.
#pragma once

#include <atomic>
#include <cstdarg>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXString.h"
#include "framework/core/QLXToolkit.h"

class QLXLogTest {
public:
    static constexpr size_t MessageMax = 4095;

    QLXLogTest() noexcept;
    virtual ~QLXLogTest();
    QLXLogTest(const QLXLogTest&) = delete;
    QLXLogTest& operator=(const QLXLogTest&) = delete;

    // On: creates (truncates) the file the first time, reopens it for
    // appending when it was closed since, and writes "Create:"/"Open:" and
    // "Enable:true".  Off: stops tracing; the file stays open.
    void Enable(bool bOn) noexcept;
    bool Enabled() const noexcept { return bEnabled.load(); }

    void Trace(const TCHAR* pFormat, va_list args) noexcept;
    // A line built in pieces (user-interface thread only): Begin, Append
    // (comma-separated), End writes it.
    void LineBegin(const TCHAR* pFormat, va_list args) noexcept;
    void LineAppend(const TCHAR* pFormat, va_list args) noexcept;
    void LineEnd(const TCHAR* pFormat, va_list args) noexcept;
    void Menu(const QLXToolkitMenuItem* pItem) noexcept;

    const QLXString& FileName() const noexcept { return tFileName; }

private:
    void Line(const TCHAR* pFormat, ...) noexcept;
    void Write(const QLXString& tMessage) noexcept;
    void Fail(const TCHAR* pWhat, DWORD dwError) noexcept;

    QLXString tPending;
    bool bFirstEnable = true;
    std::atomic<bool> bEnabled{false};
    HANDLE hFile = INVALID_HANDLE_VALUE;
    QLXString tFileName;
    bool bLineBegin = true;
    QLXCriticalSection csWrite;
};

// The process-wide trace the free functions use.
QLXLogTest& QLXLogTestObject() noexcept;

void QLXLogTestEnable(bool bOn) noexcept;
bool QLXLogTestEnabled() noexcept;
void QLXLogTestTrace(const TCHAR* pFormat, ...) noexcept;
void QLXLogTestLineBegin(const TCHAR* pFormat, ...) noexcept;
void QLXLogTestLineAppend(const TCHAR* pFormat, ...) noexcept;
void QLXLogTestLineEnd(const TCHAR* pFormat, ...) noexcept;
void QLXLogTestMenu(const QLXToolkitMenuItem* pItem) noexcept;
