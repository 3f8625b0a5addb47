#include "tests/web/QLXWebStandIn.h"

#include <ws2tcpip.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {
struct WinsockUp {
    WinsockUp()
    {
        WSADATA d;
        ::WSAStartup(MAKEWORD(2, 2), &d);
    }
};

void SendAll(SOCKET s, const std::string& t)
{
    size_t i = 0;
    while (i < t.size()) {
        int n = ::send(s, t.data() + i, static_cast<int>(t.size() - i), 0);
        if (n <= 0)
            return;
        i += static_cast<size_t>(n);
    }
}

std::string Utf16(const std::wstring& t)
{
    std::string b;
    for (wchar_t c : t) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>((c >> 8) & 0xFF);
    }
    return b;
}

SOCKET BindLoopback(unsigned short& iPort)
{
    static WinsockUp tUp;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        throw std::runtime_error("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::closesocket(s);
        throw std::runtime_error("bind");
    }
    int iLen = sizeof(a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &iLen);
    iPort = ntohs(a.sin_port);
    return s;
}
} // namespace

QLXWebStandIn::QLXWebStandIn(Mode e, int iMax, int iSeconds) : eMode(e), iMaxRequests(iMax), iMaxSeconds(iSeconds)
{
    sListen = ListenLoopback(iPort);
    tThread = std::thread([this] { Serve(); });
}

QLXWebStandIn::~QLXWebStandIn()
{
    bStop = true;
    if (tThread.joinable())
        tThread.join();
    ::closesocket(sListen);
}

SOCKET QLXWebStandIn::ListenLoopback(unsigned short& iPort)
{
    SOCKET s = BindLoopback(iPort);
    ::listen(s, 8);
    return s;
}

unsigned short QLXWebStandIn::ClosedPort()
{
    unsigned short iPort = 0;
    SOCKET s = BindLoopback(iPort);
    ::closesocket(s);
    return iPort;
}

std::string QLXWebStandIn::LastBody() const
{
    std::lock_guard<std::mutex> g(mLock);
    return tLastBody;
}

std::string QLXWebStandIn::LastHead() const
{
    std::lock_guard<std::mutex> g(mLock);
    return tLastHead;
}

std::vector<std::string> QLXWebStandIn::Heads() const
{
    std::lock_guard<std::mutex> g(mLock);
    return vHeads;
}

void QLXWebStandIn::Serve() noexcept
{
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(iMaxSeconds);
    while (!bStop && iRequests < iMaxRequests && std::chrono::steady_clock::now() < tEnd) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(sListen, &fds);
        timeval tv{0, 50000};
        if (::select(0, &fds, nullptr, nullptr, &tv) <= 0)
            continue;
        SOCKET s = ::accept(sListen, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            continue;
        Answer(s);
        ::closesocket(s);
    }
}

bool QLXWebStandIn::ReadRequest(SOCKET s, std::string& tHead, std::string& tBody)
{
    // One request per connection: read the head, then Content-Length bytes.
    DWORD iTimeout = 3000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&iTimeout), sizeof(iTimeout));
    std::string tData;
    size_t iHeadEnd = std::string::npos;
    char vBuf[4096];
    while (iHeadEnd == std::string::npos && tData.size() < 65536) {
        int n = ::recv(s, vBuf, sizeof(vBuf), 0);
        if (n <= 0)
            return false;
        tData.append(vBuf, static_cast<size_t>(n));
        iHeadEnd = tData.find("\r\n\r\n");
    }
    if (iHeadEnd == std::string::npos)
        return false;
    tHead = tData.substr(0, iHeadEnd);
    size_t iLength = 0;
    for (size_t i = 0; i + 15 <= tHead.size(); ++i)
        if (_strnicmp(tHead.c_str() + i, "content-length:", 15) == 0) {
            iLength = std::strtoul(tHead.c_str() + i + 15, nullptr, 10);
            break;
        }
    tBody = tData.substr(iHeadEnd + 4);
    while (tBody.size() < iLength && tBody.size() < 65536) {
        int n = ::recv(s, vBuf, sizeof(vBuf), 0);
        if (n <= 0)
            break;
        tBody.append(vBuf, static_cast<size_t>(n));
    }
    return true;
}

void QLXWebStandIn::Serve(const std::string& tPath, const std::string& tBytes)
{
    std::lock_guard<std::mutex> g(mLock);
    vFiles.emplace_back(tPath, tBytes);
}

void QLXWebStandIn::Answer(SOCKET s) noexcept
{
    std::string tHead, tBody;
    if (!ReadRequest(s, tHead, tBody))
        return;
    char vBuf[4096];
    {
        std::lock_guard<std::mutex> g(mLock);
        tLastHead = tHead;
        tLastBody = tBody;
        vHeads.push_back(tHead);
    }
    ++iRequests;

    std::wstring tId = Id();
    std::string tReply;
    Mode e = eMode.load();
    switch (e) {
    case Mode::Good: tReply = Utf16(L"LUMGUID:" + tId + L"\r\n"); break;
    case Mode::PrefixOnly: tReply = Utf16(L"lumguid:" + tId); break;
    case Mode::NoPrefix: tReply = Utf16(tId + L"\r\n"); break;
    case Mode::Split: tReply = Utf16(L"LUMGUID:" + tId + L"\r\n"); break;
    case Mode::Empty: break;
    case Mode::NoAnswer: return;
    case Mode::NotFound: tReply = "not here"; break;
    case Mode::ProxyAuth: break;
    case Mode::Files: break;
    }
    std::string tLine = e == Mode::NotFound ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK";
    if (e == Mode::Files) {
        // "GET /path HTTP/1.1"
        const size_t iFrom = tHead.find(' ') + 1;
        const std::string tPath = tHead.substr(iFrom, tHead.find(' ', iFrom) - iFrom);
        tLine = "HTTP/1.1 404 Not Found";
        tReply = "not here";
        std::lock_guard<std::mutex> g(mLock);
        for (const auto& r : vFiles)
            if (r.first == tPath) {
                tLine = "HTTP/1.1 200 OK";
                tReply = r.second;
            }
    }
    if (e == Mode::ProxyAuth) {
        bool bCredentials = false;
        for (size_t i = 0; i + 20 <= tHead.size(); ++i)
            bCredentials = bCredentials || _strnicmp(tHead.c_str() + i, "proxy-authorization:", 20) == 0;
        if (bCredentials) {
            tReply = Utf16(tId + L"\r\n");
        } else {
            tLine = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"stand-in\"";
            tReply = "credentials wanted";
        }
    }
    std::string tStatus = tLine + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          std::to_string(tReply.size()) + "\r\nConnection: close\r\n\r\n";
    if (e == Mode::Split) {
        SendAll(s, tStatus + tReply.substr(0, 8));
        ::Sleep(300);
        SendAll(s, tReply.substr(8));
    } else {
        SendAll(s, tStatus + tReply);
    }
    ::shutdown(s, SD_SEND);
    // Let the client read everything before the socket goes away.
    ::recv(s, vBuf, sizeof(vBuf), 0);
}
