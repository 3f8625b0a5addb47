// The socket classes on loopback: members of a set, their callbacks, the
// handle limit of a set, client ports and refused connections, server
// operations, the local network rule.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/QLXTestSupport.h"
#include "tests/web/QLXWebStandIn.h"
#include "web/QLXWinSocket.h"

namespace QLXWinSocketTestFile {

// A client member that records its callbacks; with bCloseEarly its Data
// takes one byte and sets closed (and stop) while bytes are still buffered.
class Member : public QLXWinSocketClientTCP {
public:
    Member(int iPort, bool bEarly, std::vector<std::string>& rLog)
        : QLXWinSocketClientTCP(TEXT("127.0.0.1"), nullptr, iPort, AF_INET, 64, true), bCloseEarly(bEarly), rSeen(rLog)
    {
    }
    uint8_t* Data(uint8_t* p, uint32_t& uUsed, bool& bClosed, const sockaddr_in&, bool& bStop) override
    {
        const uint32_t n = bCloseEarly ? 1 : uUsed;
        rSeen.push_back("data " + std::string(reinterpret_cast<char*>(p), n) + " left " + std::to_string(uUsed - n));
        uUsed -= n;
        if (bCloseEarly)
            bClosed = bStop = true;
        return p + n;
    }
    void Disconnect() override { rSeen.push_back("disconnect"); }
    void Error(bool, int iCode) override { rSeen.push_back("error " + std::to_string(iCode)); }

private:
    bool bCloseEarly;
    std::vector<std::string>& rSeen;
};

// A loopback peer that accepts one connection, sends a text and closes.
class Peer {
public:
    explicit Peer(std::string tSend) : tText(std::move(tSend))
    {
        s = QLXWebStandIn::ListenLoopback(iPort);
    }
    ~Peer()
    {
        if (t.joinable())
            t.join();
        ::closesocket(s);
    }
    void Serve()
    {
        t = std::thread([this] {
            SOCKET c = ::accept(s, nullptr, nullptr);
            if (!tText.empty())
                ::send(c, tText.data(), static_cast<int>(tText.size()), 0);
            ::shutdown(c, SD_SEND);
            DWORD iWait = 2000;
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&iWait), sizeof(iWait));
            char b[64];
            ::recv(c, b, sizeof(b), 0);
            ::closesocket(c);
        });
    }
    unsigned short iPort = 0;

private:
    std::string tText;
    SOCKET s;
    std::thread t;
};

void Pump(QLXWinSocketSet& set, int iRounds = 20)
{
    for (int i = 0; i < iRounds && set.Count() != 0; ++i)
        set.ProcessData(1);
}

TEST(QLXWinSocket, MembersOfASetGetTheirDataAndDisconnect)
{
    struct Case {
        const char* pName;
        std::string tSend;
        bool bEarly;
        std::vector<std::string> vExpected;
    } cases[] = {
        {"peer closes without data", "", false, {"disconnect"}},
        {"data then close", "abc", false, {"data abc left 0", "disconnect"}},
        {"member closes with bytes left", "xyz", true, {"data x left 2", "disconnect"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pName);
        Peer peer(k.tSend);
        peer.Serve();
        std::vector<std::string> vSeen;
        QLXWinSocketSet set;
        set.Add(new Member(peer.iPort, k.bEarly, vSeen), false);
        EXPECT_EQ(1u, set.Count());
        Pump(set);
        // The member left the set in the call that disconnected it.
        EXPECT_EQ(0u, set.Count());
        EXPECT_EQ(k.vExpected, vSeen);
    }
}

TEST(QLXWinSocket, ASetWatchesAtMost1024Handles)
{
    QLXWinSocketSet set;
    std::vector<std::string> vSeen;
    std::vector<std::unique_ptr<Peer>> vPeers;
    // 1024 members on one listening peer that never answers, then one more
    // whose peer sends: select() never reports the last one.
    unsigned short iPort = 0;
    SOCKET sListen = QLXWebStandIn::ListenLoopback(iPort);
    std::atomic<bool> bStop{false};
    std::vector<SOCKET> vAccepted;
    std::thread acceptor([&] {
        while (!bStop) {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(sListen, &fds);
            timeval tv{0, 20000};
            if (::select(0, &fds, nullptr, nullptr, &tv) > 0) {
                SOCKET c = ::accept(sListen, nullptr, nullptr);
                if (c != INVALID_SOCKET)
                    vAccepted.push_back(c);
            }
        }
    });
    // Ends the acceptor and closes its ends, so the members' closing drains end at once.
    struct Stop {
        std::atomic<bool>& b;
        std::thread& t;
        std::vector<SOCKET>& v;
        SOCKET s;
        ~Stop()
        {
            b = true;
            t.join();
            for (SOCKET c : v)
                ::closesocket(c);
            ::closesocket(s);
        }
    } stop{bStop, acceptor, vAccepted, sListen};
    for (int i = 0; i < 1024; ++i) {
        auto* p = new Member(iPort, false, vSeen);
        if (!p->OpenClientTCP(std::nothrow)) {
            delete p;
            GTEST_SKIP() << "the system gives no more loopback connections: " << i;
        }
        set.Add(p, true);
    }
    Peer last("late");
    last.Serve();
    set.Add(new Member(last.iPort, false, vSeen), false);
    EXPECT_EQ(1025u, set.Count());
    set.ProcessData(1);
    set.ProcessData(1);
    EXPECT_TRUE(vSeen.empty()) << vSeen.front();
    EXPECT_EQ(1025u, set.Count());
}

TEST(QLXWinSocket, ClientPortsAndRefusedConnections)
{
    QLXWinSocket::InitModule();
    sockaddr_in a{};
    QLXWinSocket::NameToAddress(a, TEXT("127.0.0.1"));
    EXPECT_EQ(std::wstring(L"127.0.0.1"), QLXWinSocket::AddressToName(a));

    const unsigned short iClosed = QLXWebStandIn::ClosedPort();
    // Port 80 with no service is the port connected to (nothing listens: refused).
    QLXWinSocket s80(TEXT("127.0.0.1"), nullptr, 80, AF_INET);
    EXPECT_FALSE(s80.OpenClientTCP(std::nothrow));
    QLXWinSocket refused(TEXT("127.0.0.1"), nullptr, iClosed, AF_INET);
    EXPECT_FALSE(refused.OpenClientTCP(std::nothrow));
    EXPECT_FALSE(refused.IsOpen());
    QLXTestError e = QLXTestCatch([&] { refused.OpenClientTCP(); });
    EXPECT_EQ(std::wstring(L"QLXWinSocket::OpenClientTCP()"), e.tLocation);
    EXPECT_EQ(L"Unable to connect to port: 127.0.0.1:" + std::to_wstring(iClosed), e.tMessage);

    struct Case {
        const TCHAR* pService;
        int iPort;
        const wchar_t* pMessage;
    } cases[] = {
        {nullptr, 0, L"No port or service specified"},
        {TEXT("no-such-service"), 0, L"Unknown Service"},
        {TEXT("http"), -1, L"Reserved Port"},
    };
    for (const Case& k : cases) {
        QLXWinSocket s(TEXT("127.0.0.1"), k.pService, k.iPort, AF_INET);
        QLXTestError r = QLXTestCatch([&] { s.OpenClientTCP(std::nothrow); });
        EXPECT_EQ(std::wstring(L"OpenClientTCP()"), r.tLocation);
        EXPECT_EQ(std::wstring(k.pMessage), r.tMessage);
    }
    QLXWinSocket none(nullptr, nullptr, 80, AF_INET);
    EXPECT_EQ(std::wstring(L"Host required"), QLXTestCatch([&] { none.OpenClientTCP(std::nothrow); }).tMessage);
    QLXWinSocket family(TEXT("127.0.0.1"), nullptr, 80, 23);
    EXPECT_EQ(std::wstring(L"Illegal Address Family: 23"),
              QLXTestCatch([&] { family.OpenClientTCP(std::nothrow); }).tMessage);

    // Port 0 with a service takes the service's port: "http" is 80, refused here.
    QLXWinSocket service(TEXT("127.0.0.1"), TEXT("http"), 0, AF_INET);
    EXPECT_FALSE(service.OpenClientTCP(std::nothrow));
}

TEST(QLXWinSocket, ServerAcceptsAClientFromLoopback)
{
    const unsigned short iPort = QLXWebStandIn::ClosedPort();
    QLXWinSocket server(nullptr, nullptr, iPort, AF_INET);
    server.OpenServerTCP();
    EXPECT_EQ(std::wstring(L"Socket already open"), QLXTestCatch([&] { server.OpenServerTCP(); }).tMessage);
    QLXWinSocket client(TEXT("127.0.0.1"), nullptr, iPort, AF_INET);
    client.OpenClientTCP();
    std::unique_ptr<QLXWinSocket> pAccepted(server.AcceptServerTCP());
    EXPECT_EQ(std::wstring(L"127.0.0.1"), QLXWinSocket::AddressToName(pAccepted->RemoteAddress()));
    bool bClosed = false;
    client.Write("ping", 4, bClosed);
    char b[8] = {};
    int n = sizeof(b);
    pAccepted->Read(b, n, bClosed);
    EXPECT_EQ(std::string("ping"), std::string(b, static_cast<size_t>(n)));
    client.Close();
    n = sizeof(b);
    pAccepted->Read(b, n, bClosed);
    EXPECT_EQ(0, n);

    QLXWinSocket udp(TEXT("127.0.0.1"), nullptr, iPort, AF_INET);
    udp.OpenClientUDP();
    EXPECT_EQ(std::wstring(L"No remote address for !TCP"), QLXTestCatch([&] { udp.RemoteAddress(); }).tMessage);
}

TEST(QLXWinSocket, LocalNetworkKeepsTheNetworkPartOfItsClass)
{
    struct Case {
        uint32_t uAddress, uNetwork;
    } cases[] = {
        {0x0A010203, 0x0A000000}, {0xAC100506, 0xAC100000}, {0xC0A80107, 0xC0A80100}, {0xE0000001, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.uNetwork, QLXWinSocket::NetworkOf(k.uAddress)) << std::hex << k.uAddress;
}

} // namespace QLXWinSocketTestFile
