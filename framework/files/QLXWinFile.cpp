// QLXWinFile: the open file object (opening, reading, writing, position).
#include "framework/files/QLXWinFile.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXTextLine.h"

namespace {

constexpr size_t kPrintfMax = 4096;

// The error code arrives by value, read right after the failed open, so building the message
// cannot change it. The exception is thrown as a pointer, and handlers must catch it as one.
[[noreturn]] void ThrowOpen(const TCHAR* pLocation, const QLXString& tPath, DWORD dwError, DWORD dwAccess,
                            DWORD dwDisposition, DWORD dwAttributes)
{
    throw new QLXFatalError(QLXCode(dwError), pLocation, TEXT("Unable to create file: %s, %d, %d,%d,%d"), tPath.c_str(),
                            static_cast<int>(dwError), static_cast<int>(dwAccess), static_cast<int>(dwDisposition),
                            static_cast<int>(dwAttributes));
}

} // namespace

QLXWinFile::QLXWinFile() noexcept = default;

// A failed close is logged, not thrown, because an exception leaving a destructor would end the
// program.
QLXWinFile::~QLXWinFile()
{
    if (!IsOpen())
        return;
    if (!::CloseHandle(hFile))
        QLXErrorLogQuiet(TEXT("QLXWinFile::~QLXWinFile()"), TEXT("Unable to close file: %s, %d"), tPath.c_str(),
                         static_cast<int>(::GetLastError()));
    hFile = INVALID_HANDLE_VALUE;
}

bool QLXWinFile::OpenTry(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes)
{
    // Share mode 0: nobody else can open the file while this handle is open. Use OpenShareTry to
    // allow other readers or writers.
    return OpenShareTry(pName, dwAccess, 0, dwDisposition, dwAttributes);
}

// False means that CreateFile failed, and GetLastError then holds the reason. A file still open is
// closed first, and a failure of that close is thrown even from here. The path is stored before
// the attempt so that the messages of Open and OpenShare can name it.
bool QLXWinFile::OpenShareTry(const TCHAR* pName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition,
                              DWORD dwAttributes)
{
    if (IsOpen())
        Close();
    tPath = pName != nullptr ? pName : TEXT("");
    hFile = ::CreateFile(tPath.c_str(), dwAccess, dwShare, nullptr, dwDisposition, dwAttributes, nullptr);
    return IsOpen();
}

void QLXWinFile::Open(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes)
{
    if (!OpenTry(pName, dwAccess, dwDisposition, dwAttributes))
        ThrowOpen(TEXT("QLXWinFile::Open()"), tPath, ::GetLastError(), dwAccess, dwDisposition, dwAttributes);
}

void QLXWinFile::OpenShare(const TCHAR* pName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition,
                           DWORD dwAttributes)
{
    if (!OpenShareTry(pName, dwAccess, dwShare, dwDisposition, dwAttributes))
        ThrowOpen(TEXT("QLXWinFile::OpenShare()"), tPath, ::GetLastError(), dwAccess, dwDisposition, dwAttributes);
}

void QLXWinFile::Close()
{
    if (!::CloseHandle(hFile)) {
        // The code is saved before the message is built, since later calls could overwrite the
        // thread's last error. The other methods follow the same order.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Close()"), TEXT("Unable to close file: %s, %d"), tPath.c_str(),
                                e.Int());
    }
    hFile = INVALID_HANDLE_VALUE;
    tPath.clear();
}

// Fewer bytes than asked for is not an error here: near the end of the file the count is smaller,
// and at the end it is 0. The caller must check the returned count.
DWORD QLXWinFile::Read(void* pBuffer, DWORD dwCount)
{
    DWORD dwRead = 0;
    if (!::ReadFile(hFile, pBuffer, dwCount, &dwRead, nullptr)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Read()"), TEXT("Unable to read data: %d, '%s'"),
                                e.Int(), tPath.c_str());
    }
    return dwRead;
}

BYTE QLXWinFile::ReadByte(bool& bEof)
{
    BYTE b = 0;
    DWORD dwRead = 0;
    bEof = false;
    if (!::ReadFile(hFile, &b, 1, &dwRead, nullptr)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::ReadByte()"), TEXT("Unexpected error reading from file: %d, %s"),
                                e.Int(), tPath.c_str());
    }
    // A successful read of no bytes is how ReadFile reports the end of a file. The returned 0 is
    // then only a filler; a real zero byte comes with bEof false.
    if (dwRead == 0) {
        bEof = true;
        return 0;
    }
    if (dwRead != 1)
        throw new QLXFatalError(TEXT("QLXWinFile::ReadByte()"), TEXT("Unexpected return count reading file: %d, %s"),
                                static_cast<int>(dwRead), tPath.c_str());
    return b;
}

// Reads the byte and moves the file position back by one, so the file must be seekable. At the end
// nothing was taken, so nothing is moved.
BYTE QLXWinFile::PeekByte(bool& bEof)
{
    BYTE b = ReadByte(bEof);
    if (!bEof) {
        LARGE_INTEGER back;
        back.QuadPart = -1;
        if (!::SetFilePointerEx(hFile, back, nullptr, FILE_CURRENT)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("QLXWinFile::PeekByte()"), TEXT("Unexpected SetFilePointer() error: %d"),
                                    e.Int());
        }
    }
    return b;
}

void QLXWinFile::ReadLine(TCHAR* pBuffer, size_t cch, bool& bEof)
{
    // Reads ahead in blocks, then gives back what the line did not take: the
    // file position ends right after the line, as with reading byte by byte.
    BYTE block[512];
    // The unread bytes of the block are those from dwNext up to dwHave. Both start at 0, so the
    // first get fills the block, and a call with cch 0 reads nothing.
    DWORD dwHave = 0;
    DWORD dwNext = 0;
    auto get = [&](bool& bEnd) -> TCHAR {
        bEnd = false;
        if (dwNext == dwHave) {
            dwNext = 0;
            dwHave = 0;
            if (!::ReadFile(hFile, block, sizeof(block), &dwHave, nullptr)) {
                const QLXOSCode e = QLXLastError();
                throw new QLXFatalError(e, TEXT("QLXWinFile::ReadByte()"),
                                        TEXT("Unexpected error reading from file: %d, %s"), e.Int(), tPath.c_str());
            }
            if (dwHave == 0) {
                bEnd = true;
                return 0;
            }
        }
        // Each byte becomes one character, with no code page or UTF-16 conversion.
        return static_cast<TCHAR>(block[dwNext++]);
    };
    // Stepping back one place is enough even across blocks: if get had to refill, dwNext is 1
    // afterwards and returns to 0. At the end of the data get leaves both counters at 0, so there
    // must be no step back.
    auto peek = [&](bool& bEnd) -> TCHAR {
        TCHAR c = get(bEnd);
        if (!bEnd)
            --dwNext;
        return c;
    };
    QLXTextLineRead(pBuffer, cch, bEof, get, peek);
    // For a file holding "ab\r\ncd", the block has 6 bytes and the line takes 4, so the position
    // moves back by 2 and the next call starts at "cd". Without this, ReadByte, Read or the next
    // ReadLine would skip whatever had been read ahead.
    if (dwNext < dwHave) {
        LARGE_INTEGER back;
        back.QuadPart = -static_cast<LONGLONG>(dwHave - dwNext);
        if (!::SetFilePointerEx(hFile, back, nullptr, FILE_CURRENT)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("QLXWinFile::ReadLine()"), TEXT("Unexpected SetFilePointer() error: %d"),
                                    e.Int());
        }
    }
}

// Returns only when the full count was written; a short write throws, unlike a short Read.
void QLXWinFile::Write(const void* pBuffer, DWORD dwCount)
{
    DWORD dwWritten = 0;
    if (!::WriteFile(hFile, pBuffer, dwCount, &dwWritten, nullptr)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Write()"), TEXT("Unable to write to file: %s, %d"), tPath.c_str(),
                                e.Int());
    }
    // A write that succeeds with fewer bytes leaves no error code: say how short it was instead of "0".
    if (dwWritten != dwCount)
        throw new QLXFatalError(TEXT("QLXWinFile::Write()"),
                                TEXT("Unable to write to file: %s, short write of %lu of %lu bytes"), tPath.c_str(),
                                static_cast<unsigned long>(dwWritten), static_cast<unsigned long>(dwCount));
}

void QLXWinFile::WriteByte(BYTE b)
{
    Write(&b, 1);
}

void QLXWinFile::WriteChar(TCHAR c)
{
    Write(&c, sizeof(TCHAR));
}

// Writes the characters in the build's own width and without the terminator. Null and empty text
// write nothing.
void QLXWinFile::Write(const TCHAR* pText)
{
    size_t n = pText != nullptr ? _tcslen(pText) : 0;
    if (n > 0)
        Write(static_cast<const void*>(pText), static_cast<DWORD>(n * sizeof(TCHAR)));
}

void QLXWinFile::WriteLine(const TCHAR* pText)
{
    Write(pText);
    Write(TEXT("\r\n"));
}

// The catch block is there so that va_end also runs when formatting or writing throws; the
// exception then goes on unchanged.
void QLXWinFile::Printf(const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    try {
        vPrintf(pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Formats into a fixed buffer of kPrintfMax characters, then writes up to the terminator. Longer
// output should be passed to Write in pieces.
void QLXWinFile::vPrintf(const TCHAR* pFormat, va_list args)
{
    TCHAR text[kPrintfMax];
    QLXFormatV(text, QLXCount(text), pFormat, args);
    Write(text);
}

// FF FE is the UTF-16LE mark. It is written at the current position, so call this before any other
// output to a new file.
void QLXWinFile::WriteUnicodeBOM()
{
    static const BYTE bom[2] = {0xFF, 0xFE};
    Write(bom, 2);
}

void QLXWinFile::Seek(DWORD dwPosition)
{
    if (::SetFilePointer(hFile, static_cast<LONG>(dwPosition), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Seek()"), TEXT("Unable to seek in file: %s, %d"), tPath.c_str(),
                                e.Int());
    }
}

// Splits the position into two 32-bit halves: 0x100000005 gives high 1 and low 5. A low half of
// 0xFFFFFFFF can be a valid result as well as the failure value, so the last error decides between
// them.
void QLXWinFile::Seek(LONGLONG iPosition)
{
    LONG iHigh = static_cast<LONG>(iPosition >> 32);
    DWORD dwLow = ::SetFilePointer(hFile, static_cast<LONG>(iPosition & 0xFFFFFFFF), &iHigh, FILE_BEGIN);
    DWORD dwError = dwLow == INVALID_SET_FILE_POINTER ? ::GetLastError() : NO_ERROR;
    if (dwError != NO_ERROR)
        throw new QLXFatalError(QLXCode(dwError), TEXT("QLXWinFile::Seek(int64)"),
                                TEXT("Unable to seek in file: %s, %d"),
                                tPath.c_str(), static_cast<int>(dwError));
}

void QLXWinFile::SeekToBeginning()
{
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(hFile, zero, nullptr, FILE_BEGIN)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::SeekToBeginning()"),
                                TEXT("Unable to position to beginning of file: %d"),
                                e.Int());
    }
}

// Moving by zero from the end yields the new position, which is also the file size in bytes.
ULONGLONG QLXWinFile::SeekToEnd()
{
    LARGE_INTEGER zero{};
    LARGE_INTEGER pos{};
    if (!::SetFilePointerEx(hFile, zero, &pos, FILE_END)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::SeekToEnd()"), TEXT("Unable to position to end of file: %d"),
                                e.Int());
    }
    return static_cast<ULONGLONG>(pos.QuadPart);
}

// Moves by zero to learn the position. The check below looks at the last error whatever value was
// returned, so it is cleared first; a code left by an earlier call would otherwise be thrown as a
// failure.
DWORD QLXWinFile::FilePosition()
{
    ::SetLastError(NO_ERROR);
    DWORD dwPosition = ::SetFilePointer(hFile, 0, nullptr, FILE_CURRENT);
    DWORD dwError = ::GetLastError();
    if (dwError != NO_ERROR)
        throw new QLXFatalError(QLXCode(dwError), TEXT("QLXWinFile::FilePosition()"),
                                TEXT("Unable to set file pointer: %d"),
                                static_cast<int>(dwError));
    return dwPosition;
}

void QLXWinFile::Size(DWORD& dwLow, DWORD& dwHigh)
{
    dwHigh = 0;
    dwLow = ::GetFileSize(hFile, &dwHigh);
    // 0xFFFFFFFF is also the low half of some real sizes, such as 4294967295 bytes, so only a last
    // error beside it means failure.
    DWORD dwError = dwLow == INVALID_FILE_SIZE ? ::GetLastError() : NO_ERROR;
    if (dwError != NO_ERROR)
        throw new QLXFatalError(QLXCode(dwError), TEXT("QLXWinFile::Size()"), TEXT("Unable to get file size: %d"),
                                static_cast<int>(dwError));
}

ULONGLONG QLXWinFile::Size()
{
    DWORD dwLow = 0;
    DWORD dwHigh = 0;
    Size(dwLow, dwHigh);
    // The cast comes before the shift, since a 32-bit value cannot be shifted by 32. High 1 and
    // low 5 give 4294967301.
    return (static_cast<ULONGLONG>(dwHigh) << 32) | dwLow;
}

// Cuts or extends the file at iSize, because SetEndOfFile works at the current position. The
// position stays there afterwards, so seek again before reading or writing elsewhere.
void QLXWinFile::SizeSet(LONGLONG iSize)
{
    Seek(iSize);
    if (!::SetEndOfFile(hFile)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::SizeSet()"), TEXT("Unable to set file size: %d"), e.Int());
    }
}

// Asks Windows to send its cached data for this file to the device. The handle needs write access.
void QLXWinFile::Flush()
{
    if (!::FlushFileBuffers(hFile)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Flush()"), TEXT("Unable to flush file: %d"), e.Int());
    }
}

// Lock and Unlock both take their length from here, because UnlockFile must be given exactly the
// range that was locked.
void QLXWinFile::LockRange(DWORD& dwLow, DWORD& dwHigh) const
{
    // Windows 9x refuses a length whose high part is set.
    dwLow = 0xFFFFFFFF;
    dwHigh = QLXApp::IsWin9x() ? 0 : 0xFFFFFFFF;
}

// Locks from offset 0 over the largest length, so bytes appended later are covered too. LockFile
// does not wait: if another process holds part of the range, this throws at once.
void QLXWinFile::Lock()
{
    DWORD dwLow = 0;
    DWORD dwHigh = 0;
    LockRange(dwLow, dwHigh);
    if (!::LockFile(hFile, 0, 0, dwLow, dwHigh)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Lock()"), TEXT("Unable to lock file: %s"), tPath.c_str());
    }
}

void QLXWinFile::Unlock()
{
    DWORD dwLow = 0;
    DWORD dwHigh = 0;
    LockRange(dwLow, dwHigh);
    if (!::UnlockFile(hFile, 0, 0, dwLow, dwHigh)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Unlock()"), TEXT("Unable to unlock file: %s"), tPath.c_str());
    }
}

// The result is reversed from the usual sense: false means success, true means that an exception
// was caught and logged. It uses only the stored path, which Close clears, so call it before
// Close.
bool QLXWinFile::ShellFileOpen(HWND hOwner, const TCHAR* pViewer) noexcept
{
    try {
        dsp::ShellFileOpen(hOwner, pViewer, tPath.c_str());
        return false;
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXWinFile::ShellFileOpen()"), TEXT("Uncaught exception")));
        return true;
    }
}
