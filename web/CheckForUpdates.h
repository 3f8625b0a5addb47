// The update check: one conversation with the update server, item by item,
// fetching each wanted item in chunks into the update folder ".\Update" (or
// its task-list folder) below the current directory.  Every step is one
// binary request record posted over plain HTTP and answered by one reply
// record; the records pass the compressed stream over memory, keyed with
// QLXWinFileKeyUpdate, and travel URL-encoded.
//
// The exchange is neither private nor authenticated, and the records carry no
// digest: a fetched file is checked for its place (inside its folder) and its
// size only.  Nothing here runs, loads or installs what it fetched.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/QLXString.h"
#include "web/QLXWinSocket.h"

class QLXWinFile;

// The product web server's host: where the update check connects unless
// "-UpdateServer" names another host.
inline constexpr TCHAR QLXUpdateServerHost[] = TEXT("www.lumtrak.com");

class CheckForUpdates {
public:
    // Reply check codes; their names are the summary's texts.
    enum Code : uint32_t {
        ueNone = 0,
        ueBadRequestLength = 1,
        ueBadRequest = 2,
        ueBadRequestParameters = 3,
        ueBadResponseLength = 4,
        ueBadResponse = 5,
        ueBadResponseParameters = 6,
        ueNoResponse = 7,
        ueBadHandle = 8,
    };
    enum Kind : uint32_t { kConfBegin = 1, kConfNext = 2, kConfEnd = 3, kFileOpen = 4, kFileRead = 5 };

    static constexpr uint32_t HeadSize = 40;
    static constexpr uint32_t ConfBeginRequestSize = 308;
    static constexpr uint32_t HandleRequestSize = 44;
    static constexpr uint32_t ConfBeginReplySize = 48;
    static constexpr uint32_t ItemSize = 761;
    static constexpr uint32_t ConfEndReplySize = 40;
    static constexpr uint32_t ChunkReplySize = 1145;
    static constexpr uint32_t ChunkOffset = 57;
    static constexpr uint32_t ChunkRoom = ChunkReplySize - ChunkOffset;
    static constexpr uint32_t ItemNameOffset = 113;
    static constexpr uint32_t ItemNameChars = (ItemSize - ItemNameOffset) / 2;
    static constexpr int Repeat = 1;
    // Bounds on one answer: far above any reply or error page.
    static constexpr uint32_t AnswerMax = 1024 * 1024;
    static constexpr uint32_t ReplyMax = 1024 * 1024;
    // One exchange ends after this long without a complete answer.
    static constexpr DWORD ExchangeMilliseconds = 30000;

    CheckForUpdates();
    virtual ~CheckForUpdates();
    CheckForUpdates(const CheckForUpdates&) = delete;
    CheckForUpdates& operator=(const CheckForUpdates&) = delete;

    // The whole check: trace file, one pass of the conversation, the summary.
    void Run();

    int32_t ConfBegin();
    int32_t ConfNext(int32_t iHandle, bool& bDone);
    void ConfEnd(int32_t iHandle);
    int32_t FileOpen(int32_t iHandle, bool& bDone);
    int32_t FileRead(int32_t iHandle, bool& bDone);
    // Closes the item's file; a complete transfer replaces the target.
    void FileClose();

    void HandleRequest(uint32_t uKind, int32_t iHandle, std::vector<uint8_t>& vReply);
    bool ParseResponse(const std::vector<uint8_t>& vReply, uint32_t uExpectedSize, uint32_t uExpectedKind);
    static bool ItemWanted(const uint8_t* pItem);
    // The destination folder text followed by the item name, as the server
    // gives them; FileOpen fetches only into a path ItemPathAllowed accepts.
    static QLXString ItemPath(const uint8_t* pItem);
    // The full path of an item when it lies inside its destination folder
    // (destination 1 or 2), else empty.
    static QLXString ItemPathAllowed(const uint8_t* pItem);
    static QLXString ItemName(const uint8_t* pItem);

    // One request record to the update server; the reply's bytes, or none.
    void Request(uint8_t* pRecord, uint32_t uSize, std::vector<uint8_t>& vReply);

    static QLXString URLEncode(const uint8_t* pBytes, uint32_t uCount);
    static std::vector<uint8_t> URLDecode(const TCHAR* pText, uint32_t uChars);
    static TCHAR HexDigit(int iValue);
    static int HexInt(TCHAR c);

    // The whole percentage of a transfer, in 64-bit arithmetic; 0 without a size.
    static int64_t Percent(uint64_t uPosition, uint64_t uSize) noexcept;

    uint32_t Counter(uint32_t uCode) const;
    uint32_t LastError() const noexcept { return uLastError; }
    // The summary's text, "Repeat: ..." and the nine code lines.
    QLXString Summary() const;

    // The process-wide host ("-UpdateServer"); the text must outlive the process's use.
    static void ServerSet(const TCHAR* pHost) noexcept;
    static const TCHAR* Server() noexcept;
    // For tests: the port to connect to (80 unless set) and the exchange's time limit.
    static void PortSet(int iPort) noexcept;
    static int Port() noexcept;
    static void ExchangeLimitSet(DWORD iMilliseconds) noexcept;

private:
    void Trace(const TCHAR* pFormat, ...);
    void TraceBytes(const void* pBytes, uint32_t uCount);
    int32_t Chunk(const std::vector<uint8_t>& vReply, bool& bDone);
    // Drops a transfer that did not complete: its temporary file goes.
    void FileAbandon() noexcept;

    std::map<uint32_t, uint32_t> mapErrors;
    std::unique_ptr<QLXWinFile> pFile;
    QLXString tFileTemp;
    QLXString tFileTarget;
    uint64_t uFileWritten = 0;
    uint8_t item[ItemSize] = {};
    uint32_t uLastError = 0;
    std::unique_ptr<QLXWinFile> pTrace;
    std::unique_ptr<QLXWinSocketSet> pSet;

    friend class CheckForUpdatesSocket;
};

// One request's connection: collects the HTTP answer, finds the "r=" line,
// decodes and decompresses it; an answer without one goes to "response.html".
class CheckForUpdatesSocket : public QLXWinSocketClientTCP {
public:
    static constexpr uint32_t BufferSize = 5120;

    CheckForUpdatesSocket(std::vector<uint8_t>* pReply, QLXWinFile* pTrace);
    ~CheckForUpdatesSocket() override;

    uint8_t* Data(uint8_t* pPosition, uint32_t& uUsed, bool& bClosed, const sockaddr_in& rPeer,
                  bool& bStop) override;
    void Disconnect() override;
    void Error(bool bPending, int iCode) override;

    static std::vector<uint8_t> Decompress(const std::vector<uint8_t>& vData, uint32_t uInitial);

private:
    void Measure();

    std::vector<uint8_t>* pReplyOut;
    QLXWinFile* pTraceFile;
    uint32_t uBodyLength = 0;
    bool bLengthSeen = false;
    size_t iLengthPosition = 0;
    size_t iBodyOffset = 0;
    bool bBodyOffsetKnown = false;
    bool bHeaderEndSeen = false;
    uint32_t uStatus = 0;
    bool bStatusSeen = false;
    bool bTooLong = false;
    std::wstring tAnswer;
    std::wstring tReplyLine;
};

// The main routine's update hooks: one check, and the host for it.
void lumtrakCheckForUpdatesRun();
void lumtrakUpdateServerSet(const TCHAR* pHost);
