// An update server for the update-check tests: listens on 127.0.0.1 on a
// port the system picks, decodes each request's "r=" body with the
// framework's own stream and key, records the request records and the
// headers, and answers from a script of items and faults.  It stops by itself
// after a number of requests or seconds.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QLXUpdateStandIn {
public:
    struct Item {
        uint32_t uDestination = 1;
        std::wstring tName;
        uint64_t uSize = 0;  // 0: not given
        bool bSkip = false;
        std::vector<std::string> vChunks;
    };

    // What one answer does instead of the plain reply.
    enum class Fault {
        None,
        WrongSize,        // a 761-byte record where another size is due
        WrongKind,        // the kind of the next request
        WrongSizeField,   // the size field 4 below the bytes sent
        NegativeHandle,   // ConfBegin's handle -1
        NoReplyLine,      // an error page without "r="
        Interim100,       // "100 Continue" and its blank line first
        LowerCaseLength,  // "content-length:"
        Batches,          // the answer in pieces with pauses
        EarlyClose,       // half the answer, then the connection closes
        NoClose,          // the answer, then the connection stays open
        ShortByOne,       // a length one above the body; closes after a pause
        NegativeLength,   // "Content-Length: -5"
        LengthPastText,   // a length far beyond the body
        NoLength,         // no Content-Length; closes after the body
        OversizedChunk,   // a chunk length of 2000
        Stall,            // the head and part of the body, then nothing
        Flood,            // keeps sending
        Bomb,             // a reply that decompresses to megabytes
        AtTextEnd,        // the reply line without CR LF, the length fitting
    };

    explicit QLXUpdateStandIn(std::vector<Item> vItems = {}, int iMaxRequests = 64, int iMaxSeconds = 60);
    ~QLXUpdateStandIn();
    QLXUpdateStandIn(const QLXUpdateStandIn&) = delete;
    QLXUpdateStandIn& operator=(const QLXUpdateStandIn&) = delete;

    // The fault of the request with this number (0 the first).
    void FaultAt(int iRequest, Fault e);
    // Every request answered with this fault (after those set by number).
    void FaultAll(Fault e) { eAll = e; }
    unsigned short Port() const noexcept { return iPort; }
    int Requests() const noexcept { return iRequests.load(); }
    // The decoded request records and the request heads, in order.
    std::vector<std::vector<uint8_t>> Records() const;
    std::vector<std::string> Heads() const;
    std::vector<std::string> Bodies() const;

    // The framework's stream and key over memory, both ways.
    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& v);
    static std::vector<uint8_t> Expand(const std::vector<uint8_t>& v);
    static std::string Encode(const std::vector<uint8_t>& v);
    static std::vector<uint8_t> Decode(const std::string& t);

private:
    void Serve() noexcept;
    void Answer(SOCKET s) noexcept;
    std::vector<uint8_t> Reply(const std::vector<uint8_t>& vRequest, Fault e);

    SOCKET sListen = INVALID_SOCKET;
    unsigned short iPort = 0;
    std::vector<Item> vItems;
    size_t iItem = 0;
    bool bBegun = false;
    size_t iChunk = 0;
    std::map<int, Fault> mapFaults;
    std::atomic<Fault> eAll{Fault::None};
    std::atomic<int> iRequests{0};
    std::atomic<bool> bStop{false};
    int iMaxRequests;
    int iMaxSeconds;
    mutable std::mutex mLock;
    std::vector<std::vector<uint8_t>> vRecords;
    std::vector<std::string> vHeads;
    std::vector<std::string> vBodies;
    std::thread tThread;
};
