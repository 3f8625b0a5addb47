// A small HTTP server for the web tests: listens on 127.0.0.1 on a port the
// system picks, answers task-id requests in one of a few ways, and stops by
// itself after a number of requests or seconds.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QLXWebStandIn {
public:
    enum class Mode {
        Good,        // "LUMGUID:" + id + CR LF
        PrefixOnly,  // "lumguid:" + id, nothing after
        NoPrefix,    // id + CR LF
        Empty,       // a reply without a body
        NoAnswer,    // reads the request and drops the connection
        Split,       // the body in two parts, the second after a pause
        NotFound,    // status 404 with a short body
        ProxyAuth,   // 407 asking for Basic credentials until a request
                     // carries Proxy-Authorization, then as NoPrefix
        Files,       // the files given to Serve by their paths, 404 for others
    };

    QLXWebStandIn(Mode eMode, int iMaxRequests = 32, int iMaxSeconds = 20);
    ~QLXWebStandIn();
    QLXWebStandIn(const QLXWebStandIn&) = delete;
    QLXWebStandIn& operator=(const QLXWebStandIn&) = delete;

    unsigned short Port() const noexcept { return iPort; }
    int Requests() const noexcept { return iRequests.load(); }
    // The body of the last request, and the request line and headers.
    std::string LastBody() const;
    std::string LastHead() const;
    // Every request line and headers, in order.
    std::vector<std::string> Heads() const;
    void SetMode(Mode e) noexcept { eMode.store(e); }
    // What Files mode answers for a path ("/tasks/a.lum").
    void Serve(const std::string& tPath, const std::string& tBytes);

    static const wchar_t* Id() noexcept { return L"0123abcd-4567-89ef-0123-456789abcdef"; }
    // A port on 127.0.0.1 that nothing listens on.
    static unsigned short ClosedPort();
    // A socket listening on 127.0.0.1 on a port the system picks.
    static SOCKET ListenLoopback(unsigned short& iPort);
    // One request of a connection: its head (request line and headers) and
    // its body of Content-Length bytes; false when no whole head came.
    static bool ReadRequest(SOCKET s, std::string& tHead, std::string& tBody);

private:
    void Serve() noexcept;
    void Answer(SOCKET s) noexcept;

    SOCKET sListen = INVALID_SOCKET;
    unsigned short iPort = 0;
    std::atomic<Mode> eMode;
    std::atomic<int> iRequests{0};
    std::atomic<bool> bStop{false};
    int iMaxRequests;
    int iMaxSeconds;
    mutable std::mutex mLock;
    std::string tLastBody;
    std::string tLastHead;
    std::vector<std::string> vHeads;
    std::vector<std::pair<std::string, std::string>> vFiles;
    std::thread tThread;
};
