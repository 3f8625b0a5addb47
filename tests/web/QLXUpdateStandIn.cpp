/*
 * Runs a small HTTP server on a loopback port in its own thread and plays the answering side of an
 * update download, with faults on demand. Serve accepts one connection at a time; Answer reads the
 * request, logs it, gets a record from Reply and sends it compressed and percent-encoded. Reply
 * keeps the current item and chunk between requests, so the client's order of requests decides
 * what it gets. A fault set for a request number, counted from 0, overrides the general one. Data
 * shared with the test's thread is guarded by mLock or read atomically.
 */
#include "tests/web/QLXUpdateStandIn.h"

#include <chrono>
#include <cstring>

#include "framework/files/QLXWinFile3.h"
#include "framework/files/QLXWinMemSerial.h"
#include "tests/web/QLXWebStandIn.h"

namespace QLXUpdateStandInFile {
namespace {

using Stack = QLXWinFile3<QLXWinMemSerial>;

// Writes in the machine's byte order and does not check the range. The caller must leave four
// bytes from i on.
void Put32(std::vector<uint8_t>& v, size_t i, uint32_t u)
{
    std::memcpy(v.data() + i, &u, 4);
}

// Gives 0 when the field does not fit, so an empty request reads as kind 0 and falls to the
// default branch of Reply.
uint32_t Get32(const std::vector<uint8_t>& v, size_t i)
{
    uint32_t u = 0;
    if (i + 4 <= v.size())
        std::memcpy(&u, v.data() + i, 4);
    return u;
}

// send may take only part of the data, so the rest is offered again until all is gone. False means
// the connection failed or was closed.
bool Send(SOCKET s, const std::string& t)
{
    size_t i = 0;
    while (i < t.size()) {
        int n = ::send(s, t.data() + i, static_cast<int>(t.size() - i), 0);
        if (n <= 0)
            return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

// Zero-filled, with its own size at offset 0 and the kind at 36. The kind ends at byte 40, so
// uSize must be at least 40.
std::vector<uint8_t> Record(uint32_t uSize, uint32_t uKind)
{
    std::vector<uint8_t> v(uSize, 0);
    Put32(v, 0, uSize);
    Put32(v, 36, uKind);
    return v;
}

} // namespace
} // namespace QLXUpdateStandInFile

using namespace QLXUpdateStandInFile;

QLXUpdateStandIn::QLXUpdateStandIn(std::vector<Item> v, int iMax, int iSeconds)
    : vItems(std::move(v)), iMaxRequests(iMax), iMaxSeconds(iSeconds)
{
    // The socket must be listening and iPort set before the thread starts, because Serve uses the
    // socket at once. A client may connect as soon as the constructor returns.
    sListen = QLXWebStandIn::ListenLoopback(iPort);
    tThread = std::thread([this] { Serve(); });
}

QLXUpdateStandIn::~QLXUpdateStandIn()
{
    // Stop, join, then close: the thread may still be waiting on sListen, so the socket is closed
    // only after it has ended.
    bStop = true;
    if (tThread.joinable())
        tThread.join();
    ::closesocket(sListen);
}

void QLXUpdateStandIn::FaultAt(int iRequest, Fault e)
{
    std::lock_guard<std::mutex> g(mLock);
    mapFaults[iRequest] = e;
}

// Returns a copy made under the lock, so the caller can read it while the server adds more. The
// same index in Records, Heads and Bodies means the same request.
std::vector<std::vector<uint8_t>> QLXUpdateStandIn::Records() const
{
    std::lock_guard<std::mutex> g(mLock);
    return vRecords;
}

std::vector<std::string> QLXUpdateStandIn::Heads() const
{
    std::lock_guard<std::mutex> g(mLock);
    return vHeads;
}

std::vector<std::string> QLXUpdateStandIn::Bodies() const
{
    std::lock_guard<std::mutex> g(mLock);
    return vBodies;
}

std::vector<uint8_t> QLXUpdateStandIn::Compress(const std::vector<uint8_t>& v)
{
    Stack s;
    s.Open(TEXT("x"), false);
    s.KeySet(QLXWinFileKeyUpdate);
    for (uint8_t b : v)
        s.WriteByte(b);
    // Flushed before the buffer is fetched, and copied before Close, since p points into memory of
    // the stack.
    s.Flush();
    uint32_t n = 0;
    const uint8_t* p = s.Buffer(n);
    std::vector<uint8_t> w(p, p + n);
    s.Close();
    return w;
}

std::vector<uint8_t> QLXUpdateStandIn::Expand(const std::vector<uint8_t>& v)
{
    Stack s;
    s.Open(TEXT("x"), true);
    s.KeySet(QLXWinFileKeyUpdate);
    // One byte extra, so an empty input does not ask malloc for zero bytes. The block is handed to
    // BufferSet and not freed here.
    auto* p = static_cast<uint8_t*>(std::malloc(v.size() + 1));
    if (!v.empty())
        std::memcpy(p, v.data(), v.size());
    s.BufferSet(p, static_cast<uint32_t>(v.size()));
    std::vector<uint8_t> w;
    for (;;) {
        bool bEof = false;
        uint8_t b = s.ReadByte(bEof);
        // The size check bounds the loop for input that never reports its end: it stops at
        // 1,048,577 bytes.
        if (bEof || w.size() > (1u << 20))
            break;
        w.push_back(b);
    }
    s.Close();
    return w;
}

std::string QLXUpdateStandIn::Encode(const std::vector<uint8_t>& v)
{
    static const char* const pHex = "0123456789ABCDEF";
    std::string t;
    for (uint8_t b : v) {
        // Only ASCII letters and digits stay as they are; 0x2F becomes "%2F". The encoded text
        // therefore contains no line break, which lets "\r\n" mark its end.
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            t += static_cast<char>(b);
        } else {
            t += '%';
            t += pHex[b >> 4];
            t += pHex[b & 15];
        }
    }
    return t;
}

std::vector<uint8_t> QLXUpdateStandIn::Decode(const std::string& t)
{
    std::vector<uint8_t> v;
    for (size_t i = 0; i < t.size(); ++i) {
        // Needs two characters after the percent sign; a cut-off "%2" at the end is taken
        // literally. Digits that are not hexadecimal make stoi throw, which Answer catches.
        if (t[i] == '%' && i + 2 < t.size()) {
            v.push_back(static_cast<uint8_t>(std::stoi(t.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            v.push_back(static_cast<uint8_t>(t[i]));
        }
    }
    return v;
}

void QLXUpdateStandIn::Serve() noexcept
{
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(iMaxSeconds);
    std::vector<SOCKET> vHeld;
    while (!bStop && iRequests < iMaxRequests && std::chrono::steady_clock::now() < tEnd) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(sListen, &fds);
        // Waits at most 50 ms at a time, so that bStop and the time limit are noticed without a
        // connection.
        timeval tv{0, 50000};
        if (::select(0, &fds, nullptr, nullptr, &tv) <= 0)
            continue;
        SOCKET s = ::accept(sListen, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            continue;
        // Answer raises iRequests, so the number is taken first to look up the same fault that
        // Answer applied.
        const int iBefore = iRequests.load();
        Answer(s);
        Fault e = eAll.load();
        {
            std::lock_guard<std::mutex> g(mLock);
            auto it = mapFaults.find(iBefore);
            if (it != mapFaults.end())
                e = it->second;
        }
        // Held connections stay open until the stand-in ends.
        if (e == Fault::NoClose || e == Fault::Stall)
            vHeld.push_back(s);
        else
            ::closesocket(s);
    }
    // After the request or time limit the thread stays until the destructor sets bStop, which
    // keeps the held connections open that long.
    while (!bStop)
        ::Sleep(20);
    for (SOCKET s : vHeld)
        ::closesocket(s);
}

std::vector<uint8_t> QLXUpdateStandIn::Reply(const std::vector<uint8_t>& vRequest, Fault e)
{
    const uint32_t uKind = Get32(vRequest, 36);
    std::vector<uint8_t> v;
    // iItem counts from 1; 0 means that no item has been asked for yet.
    const Item* pItem = iItem > 0 && iItem <= vItems.size() ? &vItems[iItem - 1] : nullptr;
    switch (uKind) {
    case 1:
        v = Record(48, 1);
        Put32(v, 40, e == Fault::NegativeHandle ? 0xFFFFFFFFu : 7u);
        iItem = 0;
        break;
    case 2: {
        v = Record(761, 2);
        // Each request of this kind moves to the next item. With two items, a third request
        // answers number 3 of 2 and leaves the item's fields zero.
        ++iItem;
        pItem = iItem <= vItems.size() ? &vItems[iItem - 1] : nullptr;
        Put32(v, 40, static_cast<uint32_t>(iItem));
        Put32(v, 44, static_cast<uint32_t>(vItems.size()));
        if (pItem != nullptr) {
            Put32(v, 48, pItem->uDestination);
            std::memcpy(v.data() + 76, &pItem->uSize, 8);
            v[112] = pItem->bSkip ? 1 : 0;
            // Cut at the record's end: a name of 324 characters has no terminator.
            for (size_t i = 0; i < pItem->tName.size() && 113 + 2 * i + 1 < v.size(); ++i) {
                v[113 + 2 * i] = static_cast<uint8_t>(pItem->tName[i] & 0xFF);
                v[114 + 2 * i] = static_cast<uint8_t>(pItem->tName[i] >> 8);
            }
        }
        break;
    }
    case 3:
        v = Record(40, 3);
        break;
    case 4:
    case 5: {
        // Kind 4 starts an item at its first chunk and kind 5 goes on to the next.
        iChunk = uKind == 4 ? 0 : iChunk + 1;
        v = Record(1145, uKind);
        if (pItem != nullptr && iChunk < pItem->vChunks.size()) {
            const std::string& t = pItem->vChunks[iChunk];
            // 57 + 1088 is 1145, the record's size. A longer chunk is cut here, while the size
            // field below still gives its full length.
            std::memcpy(v.data() + 57, t.data(), std::min<size_t>(t.size(), 1088));
            Put32(v, 40, static_cast<uint32_t>(t.size()));
            v[48] = iChunk + 1 >= pItem->vChunks.size() ? 1 : 0;
        } else {
            // With no item or no chunk left, the reply is empty and marked as last.
            v[48] = 1;
        }
        if (e == Fault::OversizedChunk)
            Put32(v, 40, 2000);
        break;
    }
    default:
        v = Record(40, uKind);
        break;
    }
    if (e == Fault::WrongSize) {
        // The result is consistent in itself, with size field and length both 761, but wrong for
        // the kind. Of a 48-byte reply, the 8 bytes after the header are carried over.
        std::vector<uint8_t> w = Record(761, uKind);
        std::memcpy(w.data() + 40, v.data() + 40, std::min<size_t>(v.size(), 761) - 40);
        v = w;
    } else if (e == Fault::WrongKind) {
        Put32(v, 36, uKind + 1);
    } else if (e == Fault::WrongSizeField) {
        Put32(v, 0, static_cast<uint32_t>(v.size() - 4));
    }
    return v;
}

void QLXUpdateStandIn::Answer(SOCKET s) noexcept
{
    try {
        std::string tHead, tBody;
        // A connection without a complete request is neither logged nor counted, so the next one
        // gets the same number.
        if (!QLXWebStandIn::ReadRequest(s, tHead, tBody))
            return;
        char vBuf[4096];
        std::vector<uint8_t> vRequest;
        if (tBody.compare(0, 2, "r=") == 0) {
            const size_t iEnd = tBody.find("\r\n");
            // The length is iEnd - 2 because the "r=" is skipped: in "r=AB\r\n" iEnd is 4 and two
            // characters remain.
            vRequest = Expand(Decode(tBody.substr(2, iEnd == std::string::npos ? std::string::npos : iEnd - 2)));
        }
        Fault e = eAll.load();
        {
            std::lock_guard<std::mutex> g(mLock);
            auto it = mapFaults.find(iRequests.load());
            if (it != mapFaults.end())
                e = it->second;
            vHeads.push_back(tHead);
            vBodies.push_back(tBody);
            vRecords.push_back(vRequest);
        }
        // Raised only after the fault lookup, so the first request is number 0.
        ++iRequests;

        std::vector<uint8_t> vReply = Reply(vRequest, e);
        if (e == Fault::Bomb)
            vReply.assign(4u << 20, 0);
        std::string tReply = "r=" + Encode(Compress(vReply)) + (e == Fault::AtTextEnd ? "" : "\r\n");
        std::string tStatus = "HTTP/1.1 200 OK";
        if (e == Fault::NoReplyLine) {
            tStatus = "HTTP/1.1 500 Server Error";
            tReply = "<html><body>Update server error</body></html>";
        }
        // Measured after the body may have been replaced, so it is right unless a fault below
        // changes it.
        std::string tLength = "Content-Length: " + std::to_string(tReply.size());
        if (e == Fault::LowerCaseLength)
            tLength = "content-length: " + std::to_string(tReply.size());
        else if (e == Fault::ShortByOne || e == Fault::Stall)
            tLength = "Content-Length: " + std::to_string(tReply.size() + (e == Fault::Stall ? 100 : 1));
        else if (e == Fault::NegativeLength)
            tLength = "Content-Length: -5";
        else if (e == Fault::LengthPastText)
            tLength = "Content-Length: 99999";
        // Without a length, only the closing of the connection tells the client where the body
        // ends.
        std::string tAnswer = tStatus + "\r\nContent-Type: text/html\r\n" +
                              (e == Fault::NoLength || e == Fault::Flood ? std::string() : tLength + "\r\n") + "\r\n" +
                              tReply;
        if (e == Fault::Interim100)
            tAnswer = "HTTP/1.1 100 Continue\r\n\r\n" + tAnswer;

        switch (e) {
        case Fault::Batches:
            // Ten small pieces with pauses (the head split anywhere), then the rest.
            for (size_t i = 0; i < 70 && i < tAnswer.size(); i += 7) {
                if (!Send(s, tAnswer.substr(i, 7)))
                    return;
                ::Sleep(30);
            }
            if (tAnswer.size() > 70)
                Send(s, tAnswer.substr(70));
            break;
        case Fault::EarlyClose:
            Send(s, tAnswer.substr(0, tAnswer.size() / 2));
            return;
        case Fault::Stall:
            Send(s, tAnswer);
            // Returns without shutdown; Serve holds the socket open while the client waits for 100
            // bytes that never come.
            return;
        case Fault::Flood: {
            Send(s, tStatus + "\r\n\r\n");
            const std::string tJunk(65536, 'x');
            for (int i = 0; i < 256 && !bStop; ++i)
                if (!Send(s, tJunk))
                    break;
            return;
        }
        case Fault::ShortByOne:
            Send(s, tAnswer);
            ::Sleep(600);
            break;
        default:
            Send(s, tAnswer);
            break;
        }
        // Otherwise the sending side is shut down first, and recv waits for the client's data or
        // close before Serve closes the socket.
        if (e == Fault::NoClose)
            return;
        ::shutdown(s, SD_SEND);
        ::recv(s, vBuf, sizeof(vBuf), 0);
    } catch (...) {
    }
}
