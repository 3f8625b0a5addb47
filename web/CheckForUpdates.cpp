/*
 * Asks an update server over HTTP for a list of items and fetches the wanted ones into the update
 * folders. Run drives each pass: ConfBegin gets a handle, ConfNext puts one item record into item,
 * FileOpen and FileRead bring its chunks, and ConfEnd ends the conversation. Each step sends a
 * fixed-size record through Request and has the answer judged by ParseResponse.
 * CheckForUpdatesSocket gathers the answer, Measure finds its parts and Disconnect decodes its
 * "r=" line. The file methods work on the shared item and pFile, so a transfer must be finished or
 * abandoned before the next ConfNext.
 */
#include "web/CheckForUpdates.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXRandom.h"
#include "framework/core/QLXStr.h"
#include "framework/core/QLXTime.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFile3.h"
#include "framework/files/QLXWinMemSerial.h"
#include "framework/ui/QLXProgress.h"

namespace {

using Stack = QLXWinFile3<QLXWinMemSerial>;

// These settings are shared by all checks and are atomic, so they can be set while a check runs on
// another thread. gHost holds just the pointer: the text it points to must outlive its use.
std::atomic<const TCHAR*> gHost{QLXUpdateServerHost};
std::atomic<int> gPort{80};
std::atomic<DWORD> gExchangeLimit{CheckForUpdates::ExchangeMilliseconds};

// Indexed by error code in Summary, so the order must follow the enum up to ueBadHandle.
const TCHAR* const kCodeNames[] = {
    TEXT("ueNone"),       TEXT("ueBadRequestLength"),      TEXT("ueBadRequest"),
    TEXT("ueBadRequestParameters"), TEXT("ueBadResponseLength"), TEXT("ueBadResponse"),
    TEXT("ueBadResponseParameters"), TEXT("ueNoResponse"),  TEXT("ueBadHandle"),
};

// Record fields need not lie on aligned addresses, so they are copied with memcpy; the byte order
// is the machine's own, little-endian on Windows.
uint32_t U32(const uint8_t* p, size_t i)
{
    uint32_t u;
    std::memcpy(&u, p + i, 4);
    return u;
}

int32_t I32(const uint8_t* p, size_t i)
{
    return static_cast<int32_t>(U32(p, i));
}

// Used for the item size at offset 76, which is not a multiple of 8.
uint64_t U64(const uint8_t* p, size_t i)
{
    uint64_t u;
    std::memcpy(&u, p + i, 8);
    return u;
}

void PutU32(uint8_t* p, size_t i, uint32_t u)
{
    std::memcpy(p + i, &u, 4);
}

size_t FindNoCase(const std::wstring& t, const wchar_t* pWhat, size_t iFrom = 0)
{
    const size_t n = std::wcslen(pWhat);
    // Written as i + n <= size so that a text shorter than pWhat skips the loop; size - n would
    // wrap around to a huge number.
    for (size_t i = iFrom; i + n <= t.size(); ++i)
        if (::_wcsnicmp(t.c_str() + i, pWhat, n) == 0)
            return i;
    return std::wstring::npos;
}

// Compares plain ASCII ranges, so the result does not change with the locale.
bool IsLetterOrDigit(uint8_t b) noexcept
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
}

// URLDecode asks this before it calls HexInt, which throws on any other character.
bool IsHex(TCHAR c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

const TCHAR* Folder(uint32_t uDestination) noexcept
{
    switch (uDestination) {
    case 1: return TEXT(".\\Update");
    case 2: return TEXT(".\\Update\\Data\\TaskList");
    // An unknown destination gives no folder. With an empty name as well, ItemPath is then empty,
    // which ConfNext takes as the end of the list.
    default: return TEXT("");
    }
}

} // namespace

// The conversation.

CheckForUpdates::CheckForUpdates() : pSet(std::make_unique<QLXWinSocketSet>()) {}

// The sockets hold a raw pointer to the trace file, so the set goes before the file is closed and
// freed. FileAbandon then removes a half-written download.
CheckForUpdates::~CheckForUpdates()
{
    pSet.reset();
    if (pTrace)
        pTrace->Close();
    pTrace.reset();
    FileAbandon();
}

void CheckForUpdates::ServerSet(const TCHAR* pHost) noexcept
{
    // Null brings back the built-in host. The new value applies from the next request on, because
    // each socket reads it when it is constructed.
    gHost = pHost != nullptr ? pHost : QLXUpdateServerHost;
}

const TCHAR* CheckForUpdates::Server() noexcept
{
    return gHost.load();
}

void CheckForUpdates::PortSet(int iPort) noexcept
{
    gPort = iPort;
}

int CheckForUpdates::Port() noexcept
{
    return gPort.load();
}

void CheckForUpdates::ExchangeLimitSet(DWORD iMilliseconds) noexcept
{
    // Zero brings back the default limit. Request reads the value on every turn of its wait loop,
    // so a change reaches an exchange already under way.
    gExchangeLimit = iMilliseconds != 0 ? iMilliseconds : ExchangeMilliseconds;
}

void CheckForUpdates::Trace(const TCHAR* pFormat, ...)
{
    // Without an open trace this does nothing, so the other methods need not test for one.
    if (!pTrace || !pTrace->IsOpen())
        return;
    va_list args;
    va_start(args, pFormat);
    pTrace->vPrintf(pFormat, args);
    va_end(args);
}

void CheckForUpdates::TraceBytes(const void* pBytes, uint32_t uCount)
{
    if (pTrace && pTrace->IsOpen() && uCount != 0)
        pTrace->Write(pBytes, uCount);
}

uint32_t CheckForUpdates::Counter(uint32_t uCode) const
{
    // A lookup with find adds no entry for a code that has not occurred, which operator[] would
    // do.
    auto it = mapErrors.find(uCode);
    return it != mapErrors.end() ? it->second : 0;
}

QLXString CheckForUpdates::Summary() const
{
    QLXString tLines;
    uint32_t uRequests = 0, uErrors = 0;
    // ParseResponse counts successes under code 0, so the sum of all counters is the number of
    // requests. With 10 under code 0 and 2 under ueNoResponse, the line reads 12 requests and 2
    // errors.
    for (uint32_t u = 0; u <= ueBadHandle; ++u) {
        const uint32_t n = Counter(u);
        uRequests += n;
        if (u != 0)
            uErrors += n;
        tLines += QLXStringFormat(256, TEXT("%d: %d,%s\n"), static_cast<int>(u), static_cast<int>(n), kCodeNames[u]);
    }
    return QLXStringFormat(4096, TEXT("Repeat: %d, Requests: %d, Errors: %d\n%s"), Repeat, static_cast<int>(uRequests),
                           static_cast<int>(uErrors), tLines.c_str());
}

// Makes Repeat passes over the whole conversation and traces them to a file that is started afresh
// each time. A file that fails is abandoned and the pass goes on with the next item; a failed
// ConfNext ends the item loop but still reaches ConfEnd.
void CheckForUpdates::Run()
{
    pTrace = std::make_unique<QLXWinFile>();
    pTrace->Open(TEXT("CheckUpdate.txt"), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    for (int iPass = 0; iPass < Repeat; ++iPass) {
        const int32_t iHandle = ConfBegin();
        // No conversation was opened, so there is neither a handle to end nor a progress display
        // to close.
        if (iHandle < 0)
            continue;
        try {
            QLXProgress2Title(TEXT("Check for Updates %d/%d ..."), iPass, Repeat);
            bool bDone = false;
            int32_t iResult = ConfNext(iHandle, bDone);
            while (iResult == 0 && !bDone) {
                if (ItemWanted(item)) {
                    // FileOpen tests the path again, but asking here spares the server a transfer
                    // that would be thrown away.
                    if (ItemPathAllowed(item).empty()) {
                        Trace(TEXT("*****Item Refused: %s\r\n"), ItemName(item).c_str());
                    } else {
                        bool bFileDone = false;
                        int32_t iFile = FileOpen(iHandle, bFileDone);
                        while (iFile == 0 && !bFileDone)
                            iFile = FileRead(iHandle, bFileDone);
                        // Covers a refused open as well as a transfer that broke off, so no
                        // temporary file is left when the next item starts.
                        if (iFile != 0)
                            FileAbandon();
                    }
                }
                iResult = ConfNext(iHandle, bDone);
            }
            ConfEnd(iHandle);
        } catch (...) {
            // Any failure ends this pass, not the check: a registry or log
            // error and a failed allocation are reported like a fatal one.
            std::unique_ptr<QLXError> pError(QLXErrorCurrent(TEXT("CheckForUpdates::Run()"), TEXT("Uncaught exception")));
            // An exception may have come in the middle of a transfer, so the open file and its
            // temporary name are dropped before the next pass.
            FileAbandon();
            if (pQLXApp != nullptr)
                pQLXApp->Error(TEXT("%s - %s"), pError->Location(), pError->Message());
            else
                QLXErrorLogQuiet(pError.release());
        }
        QLXProgress2Done();
    }
    const QLXString tSummary = Summary();
    if (pQLXApp != nullptr)
        pQLXApp->Debug(TEXT("%s"), tSummary.c_str());
    pTrace->Close();
    pTrace.reset();
    if (pQLXApp != nullptr)
        pQLXApp->Debug(TEXT("Done checking for updates"));
}

int32_t CheckForUpdates::ConfBegin()
{
    const TCHAR* pLocation = TEXT("CheckForUpdates::ConfBegin()");
    Trace(TEXT("*****%s-Begin\r\n"), pLocation);
    uint8_t r[ConfBeginRequestSize] = {};
    // The record starts with its own size, has its kind at 36 and its arguments from 40 on. Bytes
    // 4 to 35 are left to Request, which overwrites them.
    PutU32(r, 0, ConfBeginRequestSize);
    PutU32(r, 36, kConfBegin);
    PutU32(r, 40, 1);
    const wchar_t* pVersion = L"2.6b";
    // Stores the version as 16-bit characters, low byte first: '2' becomes 0x32, 0x00 at offsets
    // 52 and 53. The four characters fill 52 to 59, and the zeroed array supplies what follows.
    for (size_t i = 0; pVersion[i] != 0; ++i) {
        r[52 + 2 * i] = static_cast<uint8_t>(pVersion[i] & 0xFF);
        r[53 + 2 * i] = static_cast<uint8_t>(pVersion[i] >> 8);
    }
    std::vector<uint8_t> v;
    Request(r, sizeof(r), v);
    // A failed exchange gives -1, and Run treats any negative handle as a failure, including one
    // the server sent.
    const int32_t iHandle = ParseResponse(v, ConfBeginReplySize, kConfBegin) ? I32(v.data(), 40) : -1;
    Trace(TEXT("*****%s-End\r\n"), pLocation);
    return iHandle;
}

int32_t CheckForUpdates::ConfNext(int32_t iHandle, bool& bDone)
{
    const TCHAR* pLocation = TEXT("CheckForUpdates::ConfNext()");
    // Set to true first, so that a failed reply leaves it true and the caller's loop stops.
    bDone = true;
    Trace(TEXT("*****%s-Begin\r\n"), pLocation);
    std::vector<uint8_t> v;
    HandleRequest(kConfNext, iHandle, v);
    int32_t iResult = -1;
    if (ParseResponse(v, ItemSize, kConfNext)) {
        const QLXString tName = ItemName(v.data());
        const int iNumber = I32(v.data(), 40), iCount = I32(v.data(), 44);
        Trace(TEXT("*****ConfNext: %d,%d,%s\r\n"), iNumber, iCount, tName.c_str());
        QLXProgress2(0, iNumber, iCount, TEXT("%s"), tName.c_str());
        // A record with neither a known destination nor a name marks the end of the list.
        if (!ItemPath(v.data()).empty())
            bDone = false;
        // From here on the file methods take name, destination and size from item. ParseResponse
        // has already made sure that the reply is exactly ItemSize bytes long.
        std::memcpy(item, v.data(), ItemSize);
        iResult = 0;
    }
    Trace(TEXT("*****%s-End\r\n"), pLocation);
    return iResult;
}

void CheckForUpdates::ConfEnd(int32_t iHandle)
{
    const TCHAR* pLocation = TEXT("CheckForUpdates::ConfEnd()");
    Trace(TEXT("*****%s-Begin\r\n"), pLocation);
    std::vector<uint8_t> v;
    HandleRequest(kConfEnd, iHandle, v);
    if (ParseResponse(v, ConfEndReplySize, kConfEnd))
        Trace(TEXT("*****ConfEnd\r\n"));
    Trace(TEXT("*****%s-End\r\n"), pLocation);
}

// Takes the payload of a FileOpen or FileRead reply: its length is at 40, its bytes start at
// ChunkOffset and a non-zero byte at 48 marks the last chunk. ParseResponse has held the length to
// ChunkRoom, and pFile must be open.
int32_t CheckForUpdates::Chunk(const std::vector<uint8_t>& v, bool& bDone)
{
    const uint32_t n = U32(v.data(), 40);
    pFile->Write(v.data() + ChunkOffset, n);
    // Counted before FileClose, which compares the total with the size the item announced.
    uFileWritten += n;
    if (v[48] != 0) {
        FileClose();
        bDone = true;
    }
    return 0;
}

// Sends the handle alone, so the item meant is the one the server last gave out for it. The reply
// already carries the first chunk, and a small item can be complete when this returns. Any failure
// leaves the result at -1, and Run then abandons the file.
int32_t CheckForUpdates::FileOpen(int32_t iHandle, bool& bDone)
{
    const TCHAR* pLocation = TEXT("CheckForUpdates::FileOpen()");
    bDone = false;
    Trace(TEXT("*****%s-Begin\r\n"), pLocation);
    std::vector<uint8_t> v;
    HandleRequest(kFileOpen, iHandle, v);
    int32_t iResult = -1;
    if (ParseResponse(v, ChunkReplySize, kFileOpen)) {
        // Clears leftovers of an earlier transfer before the names and the counter are set anew.
        FileAbandon();
        const QLXString tPath = ItemPathAllowed(item);
        if (tPath.empty()) {
            Trace(TEXT("*****Item Refused: %s\r\n"), ItemName(item).c_str());
        } else {
            // The chunks go to a file beside the target, which is replaced
            // only when the whole item has arrived.
            QLXWinFile::CreateDirectoryPath(tPath.c_str());
            // The temporary file lies in the target's own folder, so the final replacement stays
            // within one folder.
            const QLXString tFolder = QLXWinFile::RemoveLastFileName(tPath.c_str());
            try {
                tFileTemp = QLXWinFile::TempFileNameInPath(tFolder.c_str(), TEXT("upd"), 0);
            } catch (QLXFatalError* p) {
                // A file that cannot be made skips the item.
                QLXErrorLogQuiet(p);
                tFileTemp.clear();
            }
            tFileTarget = tPath;
            uFileWritten = 0;
            pFile = std::make_unique<QLXWinFile>();
            // The empty name is tested first, so no open is tried when no temporary name could be
            // made.
            if (tFileTemp.empty() ||
                !pFile->OpenTry(tFileTemp.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL))
                FileAbandon();
            else
                iResult = Chunk(v, bDone);
        }
    }
    Trace(TEXT("*****%s-End\r\n"), pLocation);
    return iResult;
}

// Rounds down: 999 of 1000 bytes gives 99. A size of 0 means unknown and gives 0 instead of a
// division by zero.
int64_t CheckForUpdates::Percent(uint64_t uPosition, uint64_t uSize) noexcept
{
    return uSize == 0 ? 0 : static_cast<int64_t>(uPosition * 100 / uSize);
}

int32_t CheckForUpdates::FileRead(int32_t iHandle, bool& bDone)
{
    const TCHAR* pLocation = TEXT("CheckForUpdates::FileRead()");
    bDone = false;
    Trace(TEXT("*****%s-Begin\r\n"), pLocation);
    // Reading on is valid only after a FileOpen that returned 0 without finishing the item.
    if (!pFile)
        throw new QLXFatalError(pLocation, TEXT("No Open File"));
    std::vector<uint8_t> v;
    HandleRequest(kFileRead, iHandle, v);
    int32_t iResult = -1;
    if (ParseResponse(v, ChunkReplySize, kFileRead)) {
        const uint64_t uSize = U64(item, 76);
        // Chunk has not yet added this reply to uFileWritten, so its length is added here to show
        // the position after it.
        const uint64_t uPosition = uFileWritten + U32(v.data(), 40);
        if (uSize != 0)
            QLXProgress2(1, static_cast<int>(static_cast<uint32_t>(uPosition)), static_cast<int>(static_cast<uint32_t>(uSize)),
                         TEXT("File Transfer (%lld%%)"), static_cast<long long>(Percent(uPosition, uSize)));
        iResult = Chunk(v, bDone);
    }
    Trace(TEXT("*****%s-End\r\n"), pLocation);
    return iResult;
}

// Completes a download: the size is checked, then the temporary file takes the target's place. On
// a mismatch the temporary file is deleted and the old target stays as it was.
void CheckForUpdates::FileClose()
{
    Trace(TEXT("*****%s\n"), TEXT("CheckForUpdates::FileClose()"));
    if (!pFile)
        return;
    // Windows does not normally let an open file be moved or deleted, so the handle is closed
    // first.
    pFile->Close();
    pFile.reset();
    const uint64_t uSize = U64(item, 76);
    // A size of 0 in the item means there is nothing to compare with, and the file is accepted as
    // it came.
    if (uSize != 0 && uFileWritten != uSize) {
        Trace(TEXT("*****Item Size Mismatch: %s, %llu, %llu\r\n"), tFileTarget.c_str(),
              static_cast<unsigned long long>(uFileWritten), static_cast<unsigned long long>(uSize));
        FileAbandon();
        return;
    }
    QLXWinFile::MoveReplace(tFileTarget.c_str(), tFileTemp.c_str());
    // The temporary name no longer stands for a file of ours; clearing it keeps a later
    // FileAbandon from trying to delete it.
    tFileTemp.clear();
    tFileTarget.clear();
}

// Can be called at any time and more than once, since it clears what it has dealt with. As it is
// noexcept, an exception escaping from it would end the program, so Close runs inside
// QLXRunLogged.
void CheckForUpdates::FileAbandon() noexcept
{
    if (pFile) {
        QLXRunLogged(TEXT("CheckForUpdates::FileAbandon()"), [this] { pFile->Close(); });
        pFile.reset();
    }
    // A file that is already gone is what was wanted and is not logged.
    if (!tFileTemp.empty() && !::DeleteFile(tFileTemp.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        QLXErrorLogQuiet(TEXT("CheckForUpdates::FileAbandon()"), TEXT("Unable to delete file %d %s"),
                         static_cast<int>(::GetLastError()), tFileTemp.c_str());
    tFileTemp.clear();
    tFileTarget.clear();
}

// Builds the record shared by every step after ConfBegin: size, kind and handle, with the rest
// zero until Request fills bytes 4 to 35.
void CheckForUpdates::HandleRequest(uint32_t uKind, int32_t iHandle, std::vector<uint8_t>& vReply)
{
    uint8_t r[HandleRequestSize] = {};
    PutU32(r, 0, HandleRequestSize);
    PutU32(r, 36, uKind);
    PutU32(r, 40, static_cast<uint32_t>(iHandle));
    Request(r, sizeof(r), vReply);
}

// Sorts a reply into one error code, testing from the outside in: nothing there, wrong stated
// length, wrong size for this step, wrong kind, chunk too long. The order matters, because the
// fields at 36 and 40 may be read only once the size is known to match. Each call counts under
// exactly one code, which Summary relies on.
bool CheckForUpdates::ParseResponse(const std::vector<uint8_t>& v, uint32_t uExpectedSize, uint32_t uExpectedKind)
{
    uint32_t uCode = ueNone;
    if (v.empty())
        uCode = ueNoResponse;
    else if (v.size() < 4 || U32(v.data(), 0) != v.size())
        uCode = ueBadResponseLength;
    else if (U32(v.data(), 0) != uExpectedSize)
        uCode = ueBadResponse;
    else if (U32(v.data(), 36) != uExpectedKind)
        uCode = ueBadResponseParameters;
    else if ((uExpectedKind == kFileOpen || uExpectedKind == kFileRead) && U32(v.data(), 40) > ChunkRoom)
        uCode = ueBadResponse; // a chunk never reaches past its reply
    if (uCode != ueNone)
        Trace(TEXT("*****iLastError = %d\r\n"), static_cast<int>(uCode));
    uLastError = uCode;
    ++mapErrors[uCode];
    return uCode == ueNone;
}

bool CheckForUpdates::ItemWanted(const uint8_t* pItem)
{
    return pItem[112] == 0;
}

QLXString CheckForUpdates::ItemName(const uint8_t* pItem)
{
    QLXString t;
    for (uint32_t i = 0; i < ItemNameChars; ++i) {
        // Joins two bytes, low one first: 0x41, 0x00 gives 'A'. The loop ends at a zero or after
        // ItemNameChars, so a name that fills its field needs no terminator.
        const auto c = static_cast<wchar_t>(pItem[ItemNameOffset + 2 * i] | (pItem[ItemNameOffset + 2 * i + 1] << 8));
        if (c == 0)
            break;
        t += static_cast<TCHAR>(c);
    }
    return t;
}

QLXString CheckForUpdates::ItemPath(const uint8_t* pItem)
{
    // No separator is put between the two parts, so the name has to bring its own leading
    // backslash.
    return QLXString(Folder(U32(pItem, 48))) + ItemName(pItem);
}

// Returns the full target path, or an empty string if the item may not be written. The path is
// resolved first and compared afterwards, so ".." steps have already taken effect. With the
// program running in C:\App and destination 1, "\a.dat" gives C:\App\Update\a.dat and is accepted,
// while "\..\a.dat" gives C:\App\a.dat and is refused.
QLXString CheckForUpdates::ItemPathAllowed(const uint8_t* pItem)
{
    const uint32_t uDestination = U32(pItem, 48);
    const QLXString tName = ItemName(pItem);
    // A colon could name a drive or, on NTFS, an alternate stream of a file.
    if ((uDestination != 1 && uDestination != 2) || tName.empty() || tName.find(TEXT(':')) != QLXString::npos)
        return QLXString();
    try {
        QLXString tFolder = QLXWinFile::GetFullPathNameEx(Folder(uDestination));
        // With the closing backslash in the comparison, a sibling such as C:\App\Updatea.dat does
        // not pass as lying inside C:\App\Update.
        if (!QLXWinFile::EndsWithSeparator(tFolder.c_str()))
            tFolder += TEXT('\\');
        const QLXString tPath = QLXWinFile::GetFullPathNameEx(ItemPath(pItem).c_str());
        // The length test comes first because the comparison reads tFolder.size() characters of
        // tPath. It also refuses the folder itself, and a trailing separator would name a folder
        // and not a file.
        if (tPath.size() <= tFolder.size() || QLXWinFile::EndsWithSeparator(tPath.c_str()) ||
            ::CompareString(LOCALE_INVARIANT, NORM_IGNORECASE, tPath.c_str(), static_cast<int>(tFolder.size()),
                            tFolder.c_str(), static_cast<int>(tFolder.size())) != CSTR_EQUAL)
            return QLXString();
        return tPath;
    } catch (QLXFatalError* p) {
        // A path the system cannot resolve is refused; why goes to the log.
        QLXErrorLogQuiet(p);
        return QLXString();
    }
}

// The exchange.

TCHAR CheckForUpdates::HexDigit(int iValue)
{
    if (iValue < 0 || iValue > 15)
        throw new QLXFatalError(TEXT("CheckForUpdates::HexDigit()"), TEXT("Illegal Number: %d"), iValue);
    // For 15 this is 'A' + 15 - 10, which is 'F'.
    return static_cast<TCHAR>(iValue < 10 ? TEXT('0') + iValue : TEXT('A') + iValue - 10);
}

int CheckForUpdates::HexInt(TCHAR c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw new QLXFatalError(TEXT("CheckForUpdates::HexInt()"), TEXT("Illegal Character: %c"), c);
}

QLXString CheckForUpdates::URLEncode(const uint8_t* pBytes, uint32_t uCount)
{
    QLXString t;
    // In the worst case each byte becomes three characters, so the text never has to grow.
    t.reserve(static_cast<size_t>(uCount) * 3);
    for (uint32_t i = 0; i < uCount; ++i) {
        const uint8_t b = pBytes[i];
        // Everything but ASCII letters and digits is escaped: 0x41 stays "A", 0x2F becomes "%2F".
        if (IsLetterOrDigit(b)) {
            t += static_cast<TCHAR>(b);
        } else {
            t += TEXT('%');
            t += HexDigit(b >> 4);
            t += HexDigit(b & 15);
        }
    }
    return t;
}

std::vector<uint8_t> CheckForUpdates::URLDecode(const TCHAR* pText, uint32_t uChars)
{
    std::vector<uint8_t> v;
    v.reserve(uChars);
    for (uint32_t i = 0; i < uChars;) {
        // Needs both digits inside the text: "%41" has i + 2 = 2 < 3 and gives 0x41. With just one
        // hex digit the next branch takes that digit alone, so "%4G" gives 0x04 and then 'G'. A
        // '%' with no digit behind it is kept as it is.
        if (pText[i] == TEXT('%') && i + 2 < uChars && IsHex(pText[i + 1]) && IsHex(pText[i + 2])) {
            v.push_back(static_cast<uint8_t>(HexInt(pText[i + 1]) * 16 + HexInt(pText[i + 2])));
            i += 3;
        } else if (pText[i] == TEXT('%') && i + 1 < uChars && IsHex(pText[i + 1])) {
            v.push_back(static_cast<uint8_t>(HexInt(pText[i + 1])));
            i += 2;
        } else {
            v.push_back(static_cast<uint8_t>(pText[i] & 0xFF));
            i += 1;
        }
    }
    return v;
}

// Runs one complete exchange: it fills bytes 4 to 35 of the caller's record, encodes it, posts it
// and waits until the socket is done or the time is up. Failures in the exchange are not thrown
// on: vReply is then empty, and ParseResponse reports ueNoResponse.
void CheckForUpdates::Request(uint8_t* pRecord, uint32_t uSize, std::vector<uint8_t>& vReply)
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    Trace(TEXT("*****sran2(%d)\r\n"), static_cast<int>(st.wMilliseconds));
    sran2(st.wMilliseconds);
    for (uint32_t i = 4; i < 36 && i < uSize; ++i)
        pRecord[i] = static_cast<uint8_t>(ran2() * 256);

    std::string tBody;
    {
        Stack s;
        s.Open(TEXT("x"), false);
        s.KeySet(QLXWinFileKeyUpdate);
        for (uint32_t i = 0; i < uSize; ++i)
            s.WriteByte(pRecord[i]);
        s.Flush();
        uint32_t n = 0;
        // The pointer leads into the stack's own buffer, so the bytes are turned into text before
        // Close.
        const uint8_t* p = s.Buffer(n);
        tBody = "r=" + QLXStringToANSI(URLEncode(p, n)) + "\r\n";
        s.Close();
    }
    // Content-Length counts the whole of tBody, including its closing line break. The Host line
    // names the built-in host even when ServerSet has chosen another one to connect to.
    const std::string tRequest = "POST /webupd.dll/UpdateCheck.htm HTTP/1.1\r\nHost: " +
                                 QLXStringToANSI(QLXUpdateServerHost) +
                                 "\r\nUser-Agent: LUMTRAK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(tBody.size()) + "\r\nConnection: Keep-Alive\r\n\r\n" + tBody;

    vReply.clear();
    std::unique_ptr<CheckForUpdatesSocket> pSocket;
    try {
        pSocket = std::make_unique<CheckForUpdatesSocket>(&vReply, pTrace.get());
        if (!pSocket->OpenClientTCP(std::nothrow))
            return;
        Trace(TEXT("*****Write\r\n"));
        TraceBytes(tRequest.data(), static_cast<uint32_t>(tRequest.size()));
        bool bClosed = false;
        pSocket->Write(tRequest.data(), static_cast<int>(tRequest.size()), bClosed);
        // release() gives up the socket, so from here on only the set refers to it.
        pSet->Add(pSocket.release(), true);
        const DWORD tStart = ::GetTickCount();
        while (pSet->Count() != 0) {
            // The subtraction is unsigned and stays right when the tick counter wraps: from
            // 0xFFFFFFF0 to 0x10 gives 32 ms.
            if (::GetTickCount() - tStart >= gExchangeLimit.load()) {
                // A stalled server: the answer so far is dropped, no reply.
                Trace(TEXT("*****Exchange Timed Out\r\n"));
                pSet = std::make_unique<QLXWinSocketSet>();
                vReply.clear();
                break;
            }
            pSet->ProcessData(1);
        }
    } catch (QLXFatalError* p) {
        std::unique_ptr<QLXFatalError> pOwned(p);
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("%s: %s"), p->Location(), p->Message());
        // The set is replaced before vReply is cleared, because its sockets hold a pointer to
        // vReply; whatever one of them might still deliver on the way out is cleared too.
        pSet = std::make_unique<QLXWinSocketSet>();
        vReply.clear();
    } catch (...) {
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("Exception Checking for Updates"));
        pSet = std::make_unique<QLXWinSocketSet>();
        vReply.clear();
    }
}

// The connection.

CheckForUpdatesSocket::CheckForUpdatesSocket(std::vector<uint8_t>* pReply, QLXWinFile* pTrace)
    : QLXWinSocketClientTCP(CheckForUpdates::Server(), nullptr, CheckForUpdates::Port(), AF_INET, BufferSize, true),
      pReplyOut(pReply), pTraceFile(pTrace)
{
}

CheckForUpdatesSocket::~CheckForUpdatesSocket() = default;

// Takes all the bytes offered, adds them to the answer and closes the connection once the
// announced body is complete. uUsed is set to 0 and the end of the data returned, so nothing is
// left to be offered again.
uint8_t* CheckForUpdatesSocket::Data(uint8_t* pPosition, uint32_t& uUsed, bool& bClosed, const sockaddr_in&,
                                     bool&)
{
    uint8_t* pEnd = pPosition + uUsed;
    const uint32_t n = uUsed;
    uUsed = 0;
    if (pTraceFile != nullptr && pTraceFile->IsOpen()) {
        pTraceFile->Printf(TEXT("*****CheckForUpdatesSocket::Data(%d)\r\n"), static_cast<int>(n));
        pTraceFile->Write(pPosition, n);
    }
    if (bTooLong)
        return pEnd;
    if (tAnswer.size() + n > CheckForUpdates::AnswerMax) {
        // A server that keeps sending gets no further: there is no reply.
        bTooLong = true;
        tAnswer.clear();
        // bTooLong is already set here, so a Disconnect that follows returns at once and leaves
        // the reply empty.
        Close();
        bClosed = true;
        return pEnd;
    }
    try {
        // Each byte becomes one wide character from 0 to 255, so positions in tAnswer count bytes
        // and the body can later be turned back without loss.
        tAnswer.append(pPosition, pEnd);
    } catch (const std::bad_alloc&) {
        throw new QLXFatalError(TEXT("CheckForUpdatesSocket::Data()"), TEXT("Unable to allocate buffer"));
    }
    Measure();
    // The request asks for Keep-Alive, so the server may leave the connection open, and without
    // this test the exchange could wait for its time limit. A body offset of 120 and a length of
    // 300 close it at 420 bytes.
    if (bLengthSeen && bBodyOffsetKnown && tAnswer.size() >= static_cast<uint64_t>(iBodyOffset) + uBodyLength) {
        Close();
        bClosed = true;
    }
    return pEnd;
}

// Called after each arrival. It looks for the status, the body length and the end of the header,
// and remembers by flags what it has found, since each may come in a different piece. The loop
// goes round again only after an interim answer was removed.
void CheckForUpdatesSocket::Measure()
{
    for (;;) {
        // Waits for the whole first line, or a piece ending in "HTTP/1.1 20" would be read as
        // status 20. The format skips the first word and reads the number after it.
        if (!bStatusSeen && tAnswer.find(L"\r\n") != std::wstring::npos) {
            int iStatus = 0;
            if (std::swscanf(tAnswer.c_str(), L"%*ls %d", &iStatus) == 1) {
                uStatus = static_cast<uint32_t>(iStatus);
                bStatusSeen = true;
            }
        }
        if (!bLengthSeen) {
            const size_t i = FindNoCase(tAnswer, L"Content-Length:");
            // The field name is 15 characters long. The carriage return must have arrived, or "12"
            // of a split "1234" would pass for the length; it also stops the skipping of blanks
            // below.
            if (i != std::wstring::npos && tAnswer.find(L'\r', i + 15) != std::wstring::npos) {
                // Only a number from 0 up counts; anything else is no length.
                size_t j = i + 15;
                while (tAnswer[j] == L' ' || tAnswer[j] == L'\t')
                    ++j;
                uint64_t u = 0;
                size_t iDigits = 0;
                // The loop stops as soon as u passes the 32-bit limit, so the 64-bit value cannot
                // overflow however many digits come.
                while (j < tAnswer.size() && tAnswer[j] >= L'0' && tAnswer[j] <= L'9' && u <= UINT32_MAX) {
                    u = u * 10 + static_cast<uint64_t>(tAnswer[j] - L'0');
                    ++j;
                    ++iDigits;
                }
                // The number must be followed by a blank or the line's end, so "12x" counts as no
                // length.
                if (iDigits > 0 && u <= UINT32_MAX && (tAnswer[j] == L'\r' || tAnswer[j] == L' ' || tAnswer[j] == L'\t')) {
                    uBodyLength = static_cast<uint32_t>(u);
                    bLengthSeen = true;
                    iLengthPosition = i;
                }
            }
        }
        if (!bHeaderEndSeen) {
            const size_t i = tAnswer.find(L"\r\n\r\n");
            if (i != std::wstring::npos) {
                // The blank line that ends the header takes four characters, and the body begins
                // right behind them.
                iBodyOffset = i + 4;
                bHeaderEndSeen = true;
                bBodyOffsetKnown = true;
            }
        }
        if (bStatusSeen && uStatus == 100 && bHeaderEndSeen) {
            // An interim answer: the final one is measured from its own header.
            tAnswer.erase(0, iBodyOffset);
            // What was found belonged to the erased text. For "HTTP/1.1 100 Continue" and its
            // blank line, 25 characters go and the search starts anew at the next status line.
            bStatusSeen = bLengthSeen = bHeaderEndSeen = bBodyOffsetKnown = false;
            iBodyOffset = 0;
            continue;
        }
        if (!bBodyOffsetKnown && bLengthSeen) {
            const size_t i = tAnswer.find(L"\r\n\r\n", iLengthPosition);
            if (i != std::wstring::npos) {
                iBodyOffset = i + 4;
                bBodyOffsetKnown = true;
            }
        }
        return;
    }
}

// Turns the collected answer into the reply record. The encoded line is looked for at the very
// start or after any line break, cut at its end, decoded and unpacked into *pReplyOut. Exceptions
// stop here; the reply then stays empty.
void CheckForUpdatesSocket::Disconnect()
{
    const TCHAR* pLocation = TEXT("CheckForUpdatesSocket::Disconnect()");
    if (bTooLong)
        return;
    try {
        size_t iStart = std::wstring::npos;
        if (::_wcsnicmp(tAnswer.c_str(), L"r=", 2) == 0) {
            iStart = 2;
        } else {
            const size_t i = FindNoCase(tAnswer, L"\r\nr=");
            if (i != std::wstring::npos)
                iStart = i + 4;
        }
        if (iStart != std::wstring::npos) {
            // Without a line break find_first_of gives npos, and the minimum makes the line run to
            // the end of the answer.
            const size_t iEnd = std::min(tAnswer.find_first_of(L"\r\n", iStart), tAnswer.size());
            tReplyLine = tAnswer.substr(iStart, iEnd - iStart);
            const QLXString tLine(tReplyLine.begin(), tReplyLine.end());
            const std::vector<uint8_t> vDecoded =
                CheckForUpdates::URLDecode(tLine.c_str(), static_cast<uint32_t>(tLine.size()));
            // Starts with room for four times the packed size, up to ReplyMax: 100 bytes ask for
            // 400. Decompress enlarges it when needed.
            std::vector<uint8_t> v = Decompress(vDecoded, static_cast<uint32_t>(std::min<uint64_t>(
                                                               4ull * vDecoded.size(), CheckForUpdates::ReplyMax)));
            if (pReplyOut != nullptr)
                *pReplyOut = std::move(v);
            return;
        }
        // No reply line (an error page, say): the body goes to "response.html"
        // for the user, never more of it than arrived.
        size_t iOffset = bBodyOffsetKnown ? std::min(iBodyOffset, tAnswer.size()) : 0;
        uint64_t uLength = bLengthSeen ? uBodyLength : (bHeaderEndSeen ? tAnswer.size() - iOffset : 0);
        // A server may announce 500 bytes and send 320; 320 are then written.
        uLength = std::min<uint64_t>(uLength, tAnswer.size() - iOffset);
        QLXWinFile f;
        f.Open(TEXT("response.html"), GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        // The file is opened without being emptied, so each page is added after the earlier ones,
        // headed by date and time.
        f.SeekToEnd();
        const QLXDateTime dtNow = QLXDateTime::Now();
        TCHAR tDate[QLXDate::TextChars];
        const QLXString tTime = dtNow.Time().Text();
        f.Printf(TEXT("%s %s "), dtNow.Date().Text(tDate), tTime.c_str());
        std::string tBody(static_cast<size_t>(uLength), '\0');
        // Undoes the widening done in Data, one character back to one byte.
        for (size_t i = 0; i < tBody.size(); ++i)
            tBody[i] = static_cast<char>(tAnswer[iOffset + i] & 0xFF);
        if (!tBody.empty())
            f.Write(tBody.data(), static_cast<DWORD>(tBody.size()));
        f.Write(TEXT("<br>"));
        f.Close();
        dsp::ShellFileOpen(nullptr, nullptr, QLXWinFile::GetFullPathNameEx(TEXT("response.html")).c_str());
    } catch (QLXFatalError* p) {
        std::unique_ptr<QLXFatalError> pOwned(p);
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("%s %s-%s"), pLocation, p->Location(), p->Message());
    } catch (...) {
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("%s Uncaught Exception"), pLocation);
    }
}

// Only reports the error; the wait in Request ends when the set is empty or the time is up.
void CheckForUpdatesSocket::Error(bool bPending, int iCode)
{
    if (pQLXApp != nullptr)
        pQLXApp->Debug(TEXT("%s: %d,%d"), TEXT("CheckForUpdatesSocket::Error()"), bPending ? 1 : 0, iCode);
}

// Reads the packed bytes back through the same kind of stack, opened for reading and with the same
// key as in Request. The result grows by doubling up to ReplyMax and is cut to the true length at
// the end.
std::vector<uint8_t> CheckForUpdatesSocket::Decompress(const std::vector<uint8_t>& vData, uint32_t uInitial)
{
    const TCHAR* pLocation = TEXT("CheckForUpdatesSocket::Decompress()");
    Stack s;
    s.Open(TEXT("x"), true);
    s.KeySet(QLXWinFileKeyUpdate);
    // malloc(0) may return null, which would look like a failed allocation, so empty data asks for
    // one byte.
    auto* pBlock = static_cast<uint8_t*>(std::malloc(vData.empty() ? 1 : vData.size()));
    if (pBlock == nullptr)
        throw new QLXFatalError(pLocation, TEXT("Unable to allocate initial buffer"));
    if (!vData.empty())
        std::memcpy(pBlock, vData.data(), vData.size());
    s.BufferSet(pBlock, static_cast<uint32_t>(vData.size()));
    std::vector<uint8_t> v;
    try {
        v.resize(uInitial);
    } catch (const std::bad_alloc&) {
        throw new QLXFatalError(pLocation, TEXT("Unable to allocate initial buffer"));
    }
    size_t n = 0;
    bool bEof = false;
    uint8_t b = s.ReadByte(bEof);
    while (!bEof && n < v.size()) {
        v[n++] = b;
        // Reads one byte ahead, so the buffer grows only if another byte really follows: 400 bytes
        // fit a room of 400, and a 401st makes it 800.
        b = s.ReadByte(bEof);
        if (!bEof && n == v.size()) {
            // A reply is a record of a few hundred bytes: one that keeps
            // growing is no reply.
            if (v.size() >= CheckForUpdates::ReplyMax)
                throw new QLXFatalError(pLocation, TEXT("Reply too long: %u"), static_cast<unsigned>(v.size()));
            const size_t uNew = std::min<size_t>(v.size() * 2, CheckForUpdates::ReplyMax);
            try {
                v.resize(uNew);
            } catch (const std::bad_alloc&) {
                throw new QLXFatalError(pLocation, TEXT("Unable to reallocate buffer: %d"), static_cast<int>(uNew));
            }
        }
    }
    s.Close();
    // As the loop enlarges a full buffer, this is reached with a byte still waiting only when
    // uInitial was 0.
    if (!bEof)
        throw new QLXFatalError(pLocation, TEXT("Buffer Overflow"));
    v.resize(n);
    return v;
}

// The main routine's hooks.

void lumtrakCheckForUpdatesRun()
{
    CheckForUpdates c;
    c.Run();
}

void lumtrakUpdateServerSet(const TCHAR* pHost)
{
    // The pointer is passed on without a copy, so a caller's temporary buffer will not do; null
    // selects the built-in host.
    CheckForUpdates::ServerSet(pHost);
}
