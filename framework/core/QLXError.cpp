/*
 * Builds the heap-allocated error objects that the program throws by pointer, and takes them
 * through display and deletion. Each constructor gathers its variable arguments and lets Set
 * format them into the base class. A handler gets the object through QLXErrorCurrent, may show it
 * with QLXErrorDisplay, and ends it with QLXErrorEnd. Running out of memory on the way leaves an
 * error with less text, or a null pointer, instead of a second exception.
 */
#include "framework/core/QLXError.h"

#include <exception>

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXStr.h"

namespace {

// Errors are made where memory may be short: no copy rather than a second error.
TCHAR* Duplicate(const QLXString& s) noexcept
{
    try {
        return QLXStrDup(s.c_str());
    } catch (...) {
        return nullptr;
    }
}

} // namespace

QLXError::QLXError() noexcept = default;

QLXError::~QLXError() = default;

void QLXError::Set(const TCHAR* pLocation, size_t iMaxChars, const TCHAR* pFormat, va_list args) noexcept
{
    try {
        // The location is stored first, so it survives when formatting the message fails.
        tLocation = pLocation != nullptr ? pLocation : TEXT("");
        tMessage = QLXStringFormatV(iMaxChars, pFormat, args);
    } catch (...) {
        // out of memory: keep whatever was stored
    }
}

QLXFatalError::QLXFatalError(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    Init(pLocation, pFormat, args);
    va_end(args);
}

QLXFatalError::QLXFatalError(QLXOSCode code, const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept
{
    // The code arrives as its own type, which also selects this overload over the one that starts
    // with a location.
    iCode = code.iCode;
    va_list args;
    va_start(args, pFormat);
    Init(pLocation, pFormat, args);
    va_end(args);
}

void QLXFatalError::Init(const TCHAR* pLocation, const TCHAR* pFormat, va_list args) noexcept
{
    Set(pLocation, MessageMax, pFormat, args);
    // Old copies go first, so Init may run again on a filled object; on a new one both pointers
    // are null and delete[] does nothing. Clearing bDisplayed lets the new message be shown.
    delete[] pLocationCopy;
    delete[] pMessageCopy;
    pLocationCopy = Duplicate(tLocation);
    pMessageCopy = Duplicate(tMessage);
    bDisplayed = 0;
}

QLXFatalError::~QLXFatalError()
{
    delete[] pLocationCopy;
    delete[] pMessageCopy;
}

void QLXFatalError::Display() noexcept
{
    if (bDisplayed != 0)
        return;
    try {
        TCHAR path[4096];
        DWORD n = ::GetModuleFileName(nullptr, path, static_cast<DWORD>(QLXCount(path)));
        // A result equal to the buffer size means the path was cut; the caption then goes without
        // it.
        if (n == 0 || n >= QLXCount(path))
            path[0] = 0;
        QLXString caption = QLXString(path) + TEXT(" QLXFatalError Exception");
        QLXString text = tLocation + TEXT(" - ") + tMessage;
        QLXMessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONWARNING | MB_OK);
    } catch (...) {
        // a box that cannot be shown is ignored
    }
    // Also reached after a failed attempt, so an error is not tried a second time.
    bDisplayed = 1;
}

// Variable arguments cannot be handed on to another "..." constructor, so the base starts empty
// and Init receives the va_list.
QLXFatalErrorUnknown::QLXFatalErrorUnknown(const TCHAR* pFormat, ...) noexcept
    : QLXFatalError(EmptyTag{})
{
    va_list args;
    va_start(args, pFormat);
    Init(TEXT("Unknown Function"), pFormat, args);
    va_end(args);
}

QLXLogError::QLXLogError(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    Set(pLocation, MessageMax, pFormat, args);
    va_end(args);
    pLocationCopy = Duplicate(tLocation);
    pMessageCopy = Duplicate(tMessage);
}

QLXLogError::QLXLogError(QLXOSCode code, const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept
{
    iCode = code.iCode;
    va_list args;
    va_start(args, pFormat);
    Set(pLocation, MessageMax, pFormat, args);
    va_end(args);
    pLocationCopy = Duplicate(tLocation);
    pMessageCopy = Duplicate(tMessage);
}

QLXLogError::~QLXLogError()
{
    delete[] pLocationCopy;
    delete[] pMessageCopy;
}

QLXRegError::QLXRegError(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    Set(pLocation, MessageMax, pFormat, args);
    va_end(args);
}

QLXRegError::QLXRegError(QLXOSCode code, const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept
{
    iCode = code.iCode;
    va_list args;
    va_start(args, pFormat);
    Set(pLocation, MessageMax, pFormat, args);
    va_end(args);
}

QLXServiceError::QLXServiceError(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    // This class has no limit of its own and borrows the 4095 characters of QLXFatalError.
    Set(pLocation, QLXFatalError::MessageMax, pFormat, args);
    va_end(args);
}

QLXError* QLXErrorCurrent(const TCHAR* pLocation, const TCHAR* pOtherMessage) noexcept
{
    try {
        // Rethrowing is how the type of the current exception is found, so this must run inside a
        // catch block: with no exception active, throw ends the program.
        throw;
    } catch (QLXError* pError) {
        return pError;
    } catch (...) {
        // The "%s" keeps percent signs in the text from being read as a format. The result is null
        // when memory runs out, which QLXErrorDisplay and QLXErrorEnd accept.
        return new (std::nothrow) QLXFatalError(pLocation, TEXT("%s"), pOtherMessage);
    }
}

void QLXErrorDisplay(QLXError* pError) noexcept
{
    if (auto* pFatal = dynamic_cast<QLXFatalError*>(pError))
        pFatal->Display();
}

void QLXErrorEnd(QLXError* pError) noexcept
{
    delete pError;
}
