// Errors of the framework and the program.
//
// Every failing operation creates a new error on the heap and throws the
// pointer.  Handlers that show and rethrow it leave it alone; the handler that
// ends its propagation owns it and deletes it (QLXErrorEnd).
#pragma once

#include <cstdarg>
#include "framework/core/QLXString.h"

// The operating system's result code that an error carries as data: a Win32
// error, a registry result, a WinINet or socket code, or an HRESULT.  It is
// read into a local right after the failing call, before anything (an
// allocation, a formatting call, a trace line) can change the thread's last
// error:
//     const QLXOSCode e = QLXLastError();
//     throw new QLXFatalError(e, kLocation, TEXT("Unable to open: %s, %d"), name, e.Int());
struct QLXOSCode {
    DWORD iCode = 0;
    int Int() const noexcept { return static_cast<int>(iCode); }
};

inline QLXOSCode QLXLastError() noexcept { return QLXOSCode{::GetLastError()}; }
// A code returned rather than left in the last error (registry results, HRESULTs, WSA codes).
template <class T>
constexpr QLXOSCode QLXCode(T iCode) noexcept { return QLXOSCode{static_cast<DWORD>(iCode)}; }

class QLXError {
public:
    virtual ~QLXError();

    const TCHAR* Location() const noexcept { return tLocation.c_str(); }
    const TCHAR* Message() const noexcept { return tMessage.c_str(); }
    // The OS code of the failure, 0 where the failure has none.
    DWORD Code() const noexcept { return iCode; }

protected:
    QLXError() noexcept;
    // Stores location and the formatted message (cut at iMaxChars); never throws.
    void Set(const TCHAR* pLocation, size_t iMaxChars, const TCHAR* pFormat, va_list args) noexcept;

    QLXString tLocation;
    QLXString tMessage;
    DWORD iCode = 0;
};

class QLXFatalError : public QLXError {
public:
    static constexpr size_t MessageMax = 4095;

    QLXFatalError(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
    QLXFatalError(QLXOSCode code, const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
    ~QLXFatalError() override;

    // Shows the error once: a task-modal warning box captioned with the
    // program's path and " QLXFatalError Exception".
    void Display() noexcept;
    bool Displayed() const noexcept { return bDisplayed != 0; }

protected:
    // For derived errors that format their own message: construct empty, then Init.
    struct EmptyTag {};
    explicit QLXFatalError(EmptyTag) noexcept {}
    void Init(const TCHAR* pLocation, const TCHAR* pFormat, va_list args) noexcept;

private:

    unsigned char bDisplayed = 0;
    TCHAR* pLocationCopy = nullptr;
    TCHAR* pMessageCopy = nullptr;
};

// A fatal error whose location is always "Unknown Function".
class QLXFatalErrorUnknown : public QLXFatalError {
public:
    explicit QLXFatalErrorUnknown(const TCHAR* pFormat, ...) noexcept;
};

// Raised only by the event-log writer; message at most 1023 characters.
class QLXLogError : public QLXError {
public:
    static constexpr size_t MessageMax = 1023;
    QLXLogError(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
    QLXLogError(QLXOSCode code, const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
    ~QLXLogError() override;

private:
    TCHAR* pLocationCopy = nullptr;
    TCHAR* pMessageCopy = nullptr;
};

// Raised by the registry classes.
class QLXRegError : public QLXError {
public:
    static constexpr size_t MessageMax = 1023;
    QLXRegError(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
    QLXRegError(QLXOSCode code, const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
};

// Caught by the main routine; this program never throws one.
class QLXServiceError : public QLXError {
public:
    QLXServiceError(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
};

// Inside a catch block: the error being handled as a QLXError the caller now
// owns.  A QLXError pointer is passed through; anything else becomes a new
// QLXFatalError with pLocation and pOtherMessage ("Uncaught exception").
QLXError* QLXErrorCurrent(const TCHAR* pLocation, const TCHAR* pOtherMessage) noexcept;

// Shows an error once when it can show itself (QLXFatalError).
void QLXErrorDisplay(QLXError* pError) noexcept;

// Ends an error's propagation: the one owner deletes it.
void QLXErrorEnd(QLXError* pError) noexcept;
