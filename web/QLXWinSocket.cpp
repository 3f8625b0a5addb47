/*
 * Wraps IPv4 sockets over Winsock for TCP and UDP, and serves a group of them from one select()
 * call. The Open functions check the setup, prepare an address and store the handle only after the
 * socket calls they test have succeeded; reads and writes then report a reset or aborted
 * connection through bClosed. QLXWinSocketSet holds the member sockets and the handle lists for
 * select(). Its ProcessData() receives into each member's buffer, passes the bytes to the member's
 * own Data(), accepts new connections and drops closed members. Winsock has to be started with
 * InitModule() first; starts and stops are counted under one lock.
 */
#include "web/QLXWinSocket.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"

namespace {

// Guards the start flag and the user count, which have to change together.
std::mutex gModuleLock;
bool gModuleUp = false;
int gModuleUsers = 0;
// Stays 0 until the first successful InitModule().
int gMaxUdpDatagram = 0;

std::string Narrow(const QLXString* p)
{
    return p != nullptr ? QLXStringToANSI(*p) : std::string();
}

bool IsDotted(const std::string& t)
{
    return !t.empty() && ::inet_addr(t.c_str()) != INADDR_NONE;
}

// These two codes mean that the connection has ended, so callers report it as closed instead of
// throwing.
bool IsResetOrAbort(int e) noexcept
{
    return e == WSAECONNRESET || e == WSAECONNABORTED;
}

} // namespace

QLXWinSocketModule::QLXWinSocketModule()
{
    QLXWinSocket::InitModule();
}

QLXWinSocketModule::~QLXWinSocketModule() = default;

// Starts Winsock for the first user and merely counts later ones. The count rises after the start,
// so a failed start throws without adding a user.
void QLXWinSocket::InitModule()
{
    std::lock_guard<std::mutex> g(gModuleLock);
    if (!gModuleUp) {
        WSADATA d;
        // Asks for version 1.1. The iMaxUdpDg field saved below is meaningful for version 1
        // callers; version 2 tells programs to ignore it.
        const int iResult = ::WSAStartup(MAKEWORD(1, 1), &d);
        if (iResult != 0)
            throw new QLXFatalError(QLXCode(iResult), TEXT("QLXWinSocket::InitModule()"), TEXT("WSAStartup(): %d"),
                                    iResult);
        gModuleUp = true;
        gMaxUdpDatagram = d.iMaxUdpDg;
    }
    ++gModuleUsers;
}

// Undoes one InitModule(). After two starts, the first exit leaves Winsock running and the second
// stops it; a surplus call finds the count at 0 and does nothing.
void QLXWinSocket::ExitModule()
{
    std::lock_guard<std::mutex> g(gModuleLock);
    if (gModuleUsers > 0 && --gModuleUsers == 0 && gModuleUp) {
        ::WSACleanup();
        gModuleUp = false;
    }
}

int QLXWinSocket::MaxUdpDatagram() noexcept
{
    return gMaxUdpDatagram;
}

QLXWinSocket::QLXWinSocket(const TCHAR* pHostName, const TCHAR* pServiceName, int iPortNumber, int iFamily)
    : pHost(pHostName != nullptr ? new QLXString(pHostName) : nullptr),
      pService(pServiceName != nullptr ? new QLXString(pServiceName) : nullptr), iPort(iPortNumber),
      iAddressFamily(iFamily)
{
}

// Wraps a handle that accept() has already connected, and takes over closing it. With the family
// at -1 the object cannot pass the AF_INET checks of the Open functions.
QLXWinSocket::QLXWinSocket(SOCKET h, const sockaddr_in& rPeer)
    : iPort(-1), iAddressFamily(-1), bOpen(true), bTCP(true), hSocket(h), saPeer(rPeer)
{
}

QLXWinSocket::~QLXWinSocket()
{
    // Not the virtual Close: a derived member is already gone here.
    QLXRunLogged(TEXT("QLXWinSocket::~QLXWinSocket()"), [this] { QLXWinSocket::Close(); });
    delete pHost;
    delete pService;
}

// Safe to repeat, since a closed socket returns at once. TCP first ends its sending side and then
// reads and discards until the peer closes, an error or timeout occurs, or the time is up; closing
// with unread data could reset the connection and lose what was just sent.
void QLXWinSocket::Close()
{
    if (!bOpen)
        return;
    if (bTCP && hSocket != INVALID_SOCKET) {
        ::shutdown(hSocket, SD_SEND);
        // A peer that keeps the connection open must not hold the program:
        // each receive waits a little, the whole drain a few seconds.
        DWORD iWait = 500;
        ::setsockopt(hSocket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&iWait), sizeof(iWait));
        // The end time may wrap past zero. The signed difference below still works: with tEnd at
        // 0x100 and the clock at 0xFFFFFF00 it gives 512, so time remains.
        const DWORD tEnd = ::GetTickCount() + CloseDrainMilliseconds;
        char scratch[1024];
        while (static_cast<int>(tEnd - ::GetTickCount()) > 0) {
            // Zero means the peer has finished, and a negative result covers errors as well as the
            // 500 ms timeout. A silent peer therefore costs one wait, not the whole drain.
            int n = ::recv(hSocket, scratch, sizeof(scratch), 0);
            if (n <= 0)
                break;
            ::Sleep(0);
        }
    }
    if (hSocket != INVALID_SOCKET)
        ::closesocket(hSocket);
    hSocket = INVALID_SOCKET;
    bOpen = false;
}

// Fills saAddress from the service, port and host given to the constructor. With a service, a
// positive port overrides the one looked up and 0 accepts it; without a service the port must be
// positive. Errors are thrown under the caller's pLocation.
void QLXWinSocket::ClientAddress(const TCHAR* pLocation, const char* pProtocol, bool bHostRequired)
{
    std::memset(&saAddress, 0, sizeof(saAddress));
    if (iAddressFamily != AF_INET)
        throw new QLXFatalError(pLocation, TEXT("Illegal Address Family: %d"), iAddressFamily);
    saAddress.sin_family = AF_INET;
    if (pService != nullptr) {
        const servent* p = ::getservbyname(Narrow(pService).c_str(), pProtocol);
        if (p == nullptr)
            throw new QLXFatalError(pLocation, TEXT("Unknown Service"));
        std::memcpy(&seService, p, sizeof(seService));
        // s_port is already in network byte order, so only our own number goes through htons.
        saAddress.sin_port = iPort > 0 ? ::htons(static_cast<u_short>(iPort)) : p->s_port;
    } else if (iPort <= 0) {
        throw new QLXFatalError(pLocation, TEXT("No port or service specified"));
    } else {
        saAddress.sin_port = ::htons(static_cast<u_short>(iPort));
    }
    if (pHost == nullptr) {
        if (bHostRequired)
            throw new QLXFatalError(pLocation, TEXT("Host required"));
    } else {
        const std::string t = Narrow(pHost);
        if (IsDotted(t)) {
            // Dotted text is converted directly, which spares a name lookup.
            saAddress.sin_addr.s_addr = ::inet_addr(t.c_str());
        } else {
            const hostent* p = ::gethostbyname(t.c_str());
            if (p == nullptr || p->h_addrtype != AF_INET || p->h_addr_list[0] == nullptr) {
                QLXString tLocation(pLocation);
                // Drops the trailing brackets from the location: "OpenClientTCP()" becomes
                // "OpenClientTCP".
                tLocation.resize(tLocation.size() > 2 ? tLocation.size() - 2 : 0);
                throw new QLXFatalError(tLocation.c_str(), TEXT("Host name not found"));
            }
            std::memcpy(&heHost, p, sizeof(heHost));
            // An IPv4 address is 4 bytes, already in network order; the check for AF_INET above
            // makes that size certain.
            std::memcpy(&saAddress.sin_addr, p->h_addr_list[0], 4);
        }
        // Allows the UDP Write() without an address, which sends to saAddress.
        bDestinationSet = true;
    }
    // Reached with a negative port only when a service was named, because the branch without a
    // service has already refused it.
    if (iPort < 0)
        throw new QLXFatalError(pLocation, TEXT("Reserved Port"));
}

// Returns false when the socket cannot be created or connected. Mistakes in the setup, such as an
// open socket, a missing host or an unknown name, still throw in spite of the nothrow tag.
bool QLXWinSocket::OpenClientTCP(std::nothrow_t)
{
    const TCHAR* pLocation = TEXT("OpenClientTCP()");
    bTCP = true;
    if (bOpen)
        throw new QLXFatalError(pLocation, TEXT("Socket already open"));
    ClientAddress(pLocation, "tcp", true);
    SOCKET h = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (h == INVALID_SOCKET)
        return false;
    // saPeer is filled from the live connection, and RemoteAddress() and ReadFrom() answer from it
    // later.
    int iLength = sizeof(saPeer);
    if (::connect(h, reinterpret_cast<const sockaddr*>(&saAddress), sizeof(saAddress)) != 0 ||
        ::getpeername(h, reinterpret_cast<sockaddr*>(&saPeer), &iLength) != 0) {
        ::closesocket(h);
        return false;
    }
    // The members change only after success, so a failed attempt leaves the object closed and
    // ready for another try.
    hSocket = h;
    bOpen = true;
    return true;
}

void QLXWinSocket::OpenClientTCP()
{
    if (!OpenClientTCP(std::nothrow))
        throw new QLXFatalError(TEXT("QLXWinSocket::OpenClientTCP()"), TEXT("Unable to connect to port: %s:%d"),
                                pHost != nullptr ? pHost->c_str() : TEXT(""), iPort);
}

// A host is optional here. Without one the socket can receive, and can send through the Write()
// that takes an address.
void QLXWinSocket::OpenClientUDP()
{
    const TCHAR* pLocation = TEXT("OpenClientUDP()");
    bTCP = false;
    if (bOpen)
        throw new QLXFatalError(pLocation, TEXT("Socket already open"));
    ClientAddress(pLocation, "udp", false);
    SOCKET h = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (h == INVALID_SOCKET)
        throw new QLXFatalError(pLocation, TEXT("Unable to create socket"));
    // The port stays 0, which lets the system choose a free local one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ::htonl(INADDR_ANY);
    if (::bind(h, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0) {
        ::closesocket(h);
        throw new QLXFatalError(pLocation, TEXT("Bind Error"));
    }
    // For UDP, saPeer receives our own bound address, not that of a peer; RemoteAddress() refuses
    // to return it when bTCP is false.
    int iLength = sizeof(saPeer);
    ::getsockname(h, reinterpret_cast<sockaddr*>(&saPeer), &iLength);
    hSocket = h;
    bOpen = true;
}

namespace {

// Shared by both server functions: returns a socket bound to iPort on all local interfaces, or
// throws with nothing left open. The caller stores the handle.
SOCKET ServerSocket(const TCHAR* pLocation, bool bOpen, int iFamily, int iType, int iPort, sockaddr_in& rAddress)
{
    if (bOpen)
        throw new QLXFatalError(pLocation, TEXT("Socket already open"));
    if (iFamily != AF_INET)
        throw new QLXFatalError(pLocation, TEXT("Illegal Address Family: %d"), iFamily);
    SOCKET h = ::socket(AF_INET, iType, 0);
    if (h == INVALID_SOCKET)
        throw new QLXFatalError(pLocation, TEXT("Unable to create socket"));
    std::memset(&rAddress, 0, sizeof(rAddress));
    rAddress.sin_family = AF_INET;
    rAddress.sin_addr.s_addr = ::htonl(INADDR_ANY);
    rAddress.sin_port = ::htons(static_cast<u_short>(iPort));
    if (::bind(h, reinterpret_cast<const sockaddr*>(&rAddress), sizeof(rAddress)) != 0) {
        ::closesocket(h);
        throw new QLXFatalError(pLocation, TEXT("Unable to bind socket"));
    }
    return h;
}

} // namespace

// The handle goes into the object only once listen() has worked; before that, this function must
// close it itself on failure.
void QLXWinSocket::OpenServerTCP()
{
    const TCHAR* pLocation = TEXT("OpenServerTCP()");
    SOCKET h = ServerSocket(pLocation, bOpen, iAddressFamily, SOCK_STREAM, iPort, saAddress);
    if (::listen(h, 5) != 0) {
        ::closesocket(h);
        throw new QLXFatalError(pLocation, TEXT("listen() error"));
    }
    hSocket = h;
    bTCP = true;
    bOpen = true;
}

void QLXWinSocket::OpenServerUDP()
{
    hSocket = ServerSocket(TEXT("OpenServerUDP()"), bOpen, iAddressFamily, SOCK_DGRAM, iPort, saAddress);
    bTCP = false;
    bOpen = true;
}

// Blocks on a blocking socket until a client connects. The caller owns the returned object and
// must delete it.
QLXWinSocket* QLXWinSocket::AcceptServerTCP()
{
    const TCHAR* pLocation = TEXT("QLXWinSocket::AcceptServerTCP()");
    if (!bOpen)
        throw new QLXFatalError(pLocation, TEXT("Socket is not open"));
    sockaddr_in a{};
    int iLength = sizeof(a);
    SOCKET h = ::accept(hSocket, reinterpret_cast<sockaddr*>(&a), &iLength);
    if (h == INVALID_SOCKET)
        throw new QLXFatalError(pLocation, TEXT("Invalid hClientSocket"));
    // A failed allocation gives null instead of throwing, so the accepted handle can still be
    // closed.
    auto* p = new (std::nothrow) QLXWinSocket(h, a);
    if (p == nullptr) {
        ::closesocket(h);
        throw new QLXFatalError(pLocation, TEXT("Unable to allocate socket"));
    }
    return p;
}

// iSize is the buffer size on entry and the byte count on return. When the peer ends the
// connection in good order, recv returns 0, so the caller sees iSize at 0 with bClosed still
// false; bClosed covers resets and aborts.
void QLXWinSocket::Read(void* pBuffer, int& iSize, bool& bClosed)
{
    bClosed = false;
    int n = ::recv(hSocket, static_cast<char*>(pBuffer), iSize, 0);
    if (n == SOCKET_ERROR) {
        const int e = ::WSAGetLastError();
        if (IsResetOrAbort(e)) {
            iSize = 0;
            bClosed = true;
            Close();
            return;
        }
        throw new QLXFatalError(QLXCode(e), TEXT("QLXWinSocket::Read()"), TEXT("Unable to read data"));
    }
    iSize = n;
}

// Like Read(), but also tells who sent the data. TCP has one fixed peer, so rFrom is copied from
// saPeer; UDP gets the sender of this datagram.
void QLXWinSocket::ReadFrom(void* pBuffer, int& iSize, sockaddr_in& rFrom, bool& bClosed)
{
    bClosed = false;
    int n;
    if (bTCP) {
        n = ::recv(hSocket, static_cast<char*>(pBuffer), iSize, 0);
        rFrom = saPeer;
    } else {
        int iLength = sizeof(rFrom);
        n = ::recvfrom(hSocket, static_cast<char*>(pBuffer), iSize, 0, reinterpret_cast<sockaddr*>(&rFrom), &iLength);
    }
    if (n == SOCKET_ERROR) {
        const int e = ::WSAGetLastError();
        iSize = 0;
        if (IsResetOrAbort(e)) {
            bClosed = true;
            // Close() is virtual, so a member of a set also leaves the set's handle lists here.
            Close();
            return;
        }
        // A non-blocking socket with nothing waiting is no error; the caller gets iSize at 0.
        if (e == WSAEWOULDBLOCK)
            return;
        throw new QLXFatalError(QLXCode(e), TEXT("QLXWinSocket::ReadFrom()"), TEXT("Unable to read data: %d"), e);
    }
    iSize = n;
}

// For UDP this needs the destination that ClientAddress() records when a host was given. A socket
// from OpenServerUDP() has its own bound address in saAddress, so it has to use the overload with
// rTo.
void QLXWinSocket::Write(const void* pData, int iLength, bool& bClosed)
{
    if (!bTCP) {
        if (!bDestinationSet)
            throw new QLXFatalError(TEXT("QLXWinSocket::Write()"), TEXT("Destination Address Required"));
        Write(pData, iLength, saAddress, bClosed);
        return;
    }
    SendAll(pData, iLength, nullptr, bClosed);
}

// Repeats until all bytes are taken, because send() may accept only part. A length of 0 sends
// nothing. With pTo null the connected peer is the target.
void QLXWinSocket::SendAll(const void* pData, int iLength, const sockaddr_in* pTo, bool& bClosed)
{
    bClosed = false;
    const char* p = static_cast<const char*>(pData);
    while (iLength > 0) {
        int n = pTo != nullptr
                    ? ::sendto(hSocket, p, iLength, 0, reinterpret_cast<const sockaddr*>(pTo), sizeof(*pTo))
                    : ::send(hSocket, p, iLength, 0);
        if (n == SOCKET_ERROR || n == 0) {
            // A result of 0 sets no error code, so 0 is used instead of a stale one, and the code
            // below throws.
            const int e = n == 0 ? 0 : ::WSAGetLastError();
            // Close() leaves hSocket at INVALID_SOCKET, and sending on that gives WSAENOTSOCK. A
            // write after closing is thus reported through bClosed and does not throw.
            if (IsResetOrAbort(e) || e == WSAENOTSOCK) {
                bClosed = true;
                Close();
                return;
            }
            throw new QLXFatalError(QLXCode(e), TEXT("QLXWinSocket::Write()"), TEXT("Unable to send data: %d"), e);
        }
        p += n;
        iLength -= n;
    }
}

void QLXWinSocket::Write(const void* pData, int iLength, const sockaddr_in& rTo, bool& bClosed)
{
    if (bTCP)
        throw new QLXFatalError(TEXT("QLXWinSocket::Write()"), TEXT("Destination address not allowed"));
    SendAll(pData, iLength, &rTo, bClosed);
}

int QLXWinSocket::SetOption(int iLevel, int iOption, const char* pValue, int iLength) noexcept
{
    return ::setsockopt(hSocket, iLevel, iOption, pValue, iLength);
}

// Winsock switches the socket to non-blocking mode as part of this call, so later reads can meet
// WSAEWOULDBLOCK.
int QLXWinSocket::AsyncSelect(HWND hWnd, UINT uMessage, long lEvents) noexcept
{
    return ::WSAAsyncSelect(hSocket, hWnd, uMessage, lEvents);
}

// Sets the family and the address, and leaves the port at 0 for the caller to fill in. A null or
// empty name throws, as does one that does not resolve to IPv4.
void QLXWinSocket::NameToAddress(sockaddr_in& rAddress, const TCHAR* pName)
{
    InitModule();
    std::memset(&rAddress, 0, sizeof(rAddress));
    rAddress.sin_family = AF_INET;
    const std::string t = QLXStringToANSI(pName != nullptr ? pName : TEXT(""));
    if (IsDotted(t)) {
        rAddress.sin_addr.s_addr = ::inet_addr(t.c_str());
        return;
    }
    const hostent* p = t.empty() ? nullptr : ::gethostbyname(t.c_str());
    if (p == nullptr || p->h_addrtype != AF_INET || p->h_addr_list[0] == nullptr)
        throw new QLXFatalError(TEXT("QLXWinSocket::NameToAddress"), TEXT("Name not found: %s"),
                                pName != nullptr ? pName : TEXT(""));
    std::memcpy(&rAddress.sin_addr, p->h_addr_list[0], 4);
}

namespace {
// Both AddressToName() overloads return this one buffer, so a caller must copy the text before the
// next call. Longer names are cut to 255 characters.
TCHAR gNameBuffer[256];
} // namespace

// Looks up the host name and falls back to the dotted form when there is none.
const TCHAR* QLXWinSocket::AddressToName(const sockaddr& rAddress)
{
    if (rAddress.sa_family != AF_INET)
        throw new QLXFatalError(TEXT("QLXWinSocket::AddressToName()"), TEXT("Illegal Address Type"));
    const auto& a = reinterpret_cast<const sockaddr_in&>(rAddress);
    InitModule();
    const hostent* p = ::gethostbyaddr(reinterpret_cast<const char*>(&a.sin_addr), 4, AF_INET);
    if (p == nullptr || p->h_name == nullptr)
        return AddressToName(a);
    const QLXString t = QLXStringFromANSI(p->h_name);
    lstrcpyn(gNameBuffer, t.c_str(), static_cast<int>(std::size(gNameBuffer)));
    return gNameBuffer;
}

const TCHAR* QLXWinSocket::AddressToName(const sockaddr_in& rAddress)
{
    if (rAddress.sin_family != AF_INET)
        throw new QLXFatalError(TEXT("QLXWinSocket::AddressToName()"), TEXT("Illegal Address Type"));
    const QLXString t = QLXStringFromANSI(::inet_ntoa(rAddress.sin_addr));
    lstrcpyn(gNameBuffer, t.c_str(), static_cast<int>(std::size(gNameBuffer)));
    return gNameBuffer;
}

sockaddr_in QLXWinSocket::RemoteAddress() const
{
    if (!bTCP)
        throw new QLXFatalError(TEXT("QLXWinSocket::RemoteAddress()"), TEXT("No remote address for !TCP"));
    return saPeer;
}

// Returns the address in host byte order, or 0 if neither way finds one. The first way resolves
// our own host name and takes its first address.
uint32_t QLXWinSocket::LocalAddress()
{
    InitModule();
    uint32_t uAddress = 0;
    char name[256];
    if (::gethostname(name, sizeof(name)) == 0) {
        const hostent* p = ::gethostbyname(name);
        if (p != nullptr && p->h_addrtype == AF_INET && p->h_addr_list[0] != nullptr) {
            in_addr a;
            std::memcpy(&a, p->h_addr_list[0], 4);
            uAddress = ::ntohl(a.s_addr);
        }
    }
    if (uAddress == 0) {
        SOCKET h = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (h != INVALID_SOCKET) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = ::inet_addr("127.0.0.1");
            a.sin_port = ::htons(7);
            int iLength = sizeof(a);
            if (::connect(h, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0 &&
                ::getsockname(h, reinterpret_cast<sockaddr*>(&a), &iLength) == 0)
                uAddress = ::ntohl(a.sin_addr.s_addr);
            ::closesocket(h);
        }
    }
    // Pairs with the InitModule() above, so the count ends where it began.
    ExitModule();
    return uAddress;
}

uint32_t QLXWinSocket::NetworkOf(uint32_t u) noexcept
{
    if ((u & 0x80000000u) == 0)
        return u & 0xFF000000u;
    if ((u & 0xC0000000u) == 0x80000000u)
        return u & 0xFFFF0000u;
    if ((u & 0xE0000000u) == 0xC0000000u)
        return u & 0xFFFFFF00u;
    // Leading bits 111 are multicast and reserved addresses, which have no network part.
    return 0;
}

uint32_t QLXWinSocket::LocalNetwork()
{
    return NetworkOf(LocalAddress());
}

// Member sockets.

QLXWinSocketSetSocket::QLXWinSocketSetSocket(const TCHAR* pHostName, const TCHAR* pServiceName, int iPortNumber,
                                             int iFamily, uint32_t uBufferSize, bool bDelete)
    : QLXWinSocket(pHostName, pServiceName, iPortNumber, iFamily), uSize(uBufferSize), bAutoDelete(bDelete)
{
    // With a size of 0 there is no buffer, and QLXWinSocketSet::Data() throws for such a member if
    // it is asked to receive.
    if (uBufferSize != 0) {
        pBuffer = new (std::nothrow) uint8_t[uBufferSize];
        if (pBuffer == nullptr)
            throw new QLXFatalError(TEXT("QLXWinSocketSetSocket::QLXWinSocketSetSocket()"),
                                    TEXT("Unable to allocate memory"));
    }
}

// The base destructor closes the handle but cannot take it out of the set's lists, so the set
// calls Close() before it deletes a member.
QLXWinSocketSetSocket::~QLXWinSocketSetSocket()
{
    delete[] pBuffer;
}

// The lists must be cleaned first, because the base Close() resets hSocket. Clearing hsReadWork
// too keeps a ProcessData() pass in progress from reading a member that was closed meanwhile.
void QLXWinSocketSetSocket::Close()
{
    if (pSet != nullptr && hSocket != INVALID_SOCKET) {
        pSet->hsRead.Remove(hSocket);
        pSet->hsReadWork.Remove(hSocket);
    }
    QLXWinSocket::Close();
}

// Accepts the connection and leaves it to Connect() to build the member object for the new handle.
QLXWinSocketSetSocket* QLXWinSocketSetSocket::AcceptServerTCP()
{
    const TCHAR* pLocation = TEXT("QLXWinSocketSetSocket::AcceptServerTCP()");
    if (!bListening)
        throw new QLXFatalError(pLocation, TEXT("Socket is not TCP server"));
    sockaddr_in a{};
    int iLength = sizeof(a);
    SOCKET h = ::accept(hSocket, reinterpret_cast<sockaddr*>(&a), &iLength);
    if (h == INVALID_SOCKET)
        throw new QLXFatalError(pLocation, TEXT("accept() error"));
    return Connect(h, a);
}

// A client member has no accepted connections to wrap, so a call here is a programming error.
QLXWinSocketSetSocket* QLXWinSocketClientTCP::Connect(SOCKET, const sockaddr_in&)
{
    throw new QLXFatalError(TEXT("QLXWinSocketClientTCP::Connect()"), TEXT("Illegal Invocation"));
}

void QLXWinSocketClientTCP::Open()
{
    OpenClientTCP();
}

// The set.

bool QLXWinSocketSet::Handles::Has(SOCKET h) const noexcept
{
    return std::find(fd_array, fd_array + fd_count, h) != fd_array + fd_count;
}

// Does not look for duplicates and does nothing when the array is full; the set tests for both
// before calling.
void QLXWinSocketSet::Handles::Add(SOCKET h) noexcept
{
    if (fd_count < HandlesMax)
        fd_array[fd_count++] = h;
}

void QLXWinSocketSet::Handles::Remove(SOCKET h) noexcept
{
    SOCKET* pEnd = fd_array + fd_count;
    SOCKET* p = std::find(fd_array, pEnd, h);
    if (p == pEnd)
        return;
    // Moves the later handles down by one, since select() expects the first fd_count entries
    // without gaps. Removing 7 from 5, 7, 9 leaves 5, 9.
    std::move(p + 1, pEnd, p);
    --fd_count;
}

QLXWinSocketSet::QLXWinSocketSet() = default;

// Members still in the set are closed and deleted here whatever their AutoDelete() says, so nobody
// else may delete them.
QLXWinSocketSet::~QLXWinSocketSet()
{
    QLXCriticalSectionLock g(csMembers);
    for (QLXWinSocketSetSocket* p : vMembers) {
        QLXRunLogged(TEXT("QLXWinSocketSet::~QLXWinSocketSet()"), [p] { p->Close(); });
        delete p;
    }
    vMembers.clear();
}

// Opening comes before the lock, so a slow connect does not hold up other threads, and a throw
// from Open() leaves the set unchanged. ProcessData() passes true for connections that are already
// accepted.
void QLXWinSocketSet::Add(QLXWinSocketSetSocket* pMember, bool bAlreadyOpen)
{
    if (!bAlreadyOpen)
        pMember->Open();
    QLXCriticalSectionLock g(csMembers);
    vMembers.push_back(pMember);
    const SOCKET h = pMember->Handle();
    if (!hsRead.Has(h) && hsRead.fd_count < HandlesMax)
        hsRead.Add(h);
    pMember->pSet = this;
}

uint32_t QLXWinSocketSet::Count()
{
    QLXCriticalSectionLock g(csMembers);
    return static_cast<uint32_t>(vMembers.size());
}

// Receives once into the free part of p's buffer and lets p->Data() work through it. Returns true
// when the connection has ended; removing the member is then up to ProcessData().
bool QLXWinSocketSet::Data(QLXWinSocketSetSocket* p)
{
    // uUsed counts bytes kept from earlier calls. If the member has left the buffer full, nothing
    // more could be received, hence the throw.
    const uint32_t uRoom = p->uSize - p->uUsed;
    if (uRoom == 0)
        throw new QLXFatalError(TEXT("QLXWinSocketSet::Data()"), TEXT("No room in buffer for data"));
    int n = static_cast<int>(uRoom);
    sockaddr_in aFrom{};
    bool bClosed = false;
    p->ReadFrom(p->pBuffer + p->uUsed, n, aFrom, bClosed);
    p->uUsed += static_cast<uint32_t>(n);
    // An orderly end arrives as zero bytes without bClosed, so it is turned into one here.
    if (!bClosed && n == 0)
        bClosed = true;
    uint8_t* pPosition = p->pBuffer;
    bool bStop = false;
    // p->Data() returns where it stopped and has to lower uUsed or set bStop, or this loop would
    // not end.
    while (p->uUsed > 0 && !bStop)
        pPosition = p->Data(pPosition, p->uUsed, bClosed, aFrom, bStop);
    // Moves the unfinished rest to the front, where the next receive appends to it. If 60 of 100
    // bytes are used, the other 40 move down; the ranges may overlap, so it has to be memmove.
    if (p->uUsed > 0 && pPosition != p->pBuffer)
        std::memmove(p->pBuffer, pPosition, p->uUsed);
    return bClosed;
}

// Runs one round: waits up to iSeconds, then handles errors, data, new connections and removals in
// that order. The lock is held throughout, so Add() and Count() from other threads wait as well.
void QLXWinSocketSet::ProcessData(int iSeconds)
{
    QLXCriticalSectionLock g(csMembers);
    // Additions and removals are collected and applied after the loops, because changing vMembers
    // inside them would invalidate their iterators. For the same reason a member's callbacks must
    // not call Add() on this set.
    std::vector<QLXWinSocketSetSocket*> vAdd, vRemove;
    // select() overwrites its sets with the ready handles, so it is given copies.
    hsReadWork = hsRead;
    hsWriteWork = hsWrite;
    hsExceptWork = hsRead;
    timeval tv{iSeconds, 0};
    if (hsReadWork.fd_count == 0) {
        // select() refuses three empty sets; the call still waits its time.
        ::Sleep(static_cast<DWORD>(iSeconds) * 1000);
        return;
    }
    int iReady = ::select(0, hsReadWork.Fd(), hsWriteWork.Fd(), hsExceptWork.Fd(), &tv);
    if (iReady == SOCKET_ERROR) {
        const int e = ::WSAGetLastError();
        throw new QLXFatalError(QLXCode(e), TEXT("QLXWinSocketSet::ProcessData()"), TEXT("select() error %d"), e);
    }
    if (iReady == 0)
        return;
    for (QLXWinSocketSetSocket* p : vMembers) {
        const SOCKET h = p->Handle();
        if (h == INVALID_SOCKET || !hsExceptWork.Has(h))
            continue;
        hsExceptWork.Remove(h);
        int iCode = 0;
        int iLength = sizeof(iCode);
        // The flag passed to Error() tells whether the code is the socket's own pending error or
        // the reason why the query failed.
        if (::getsockopt(h, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&iCode), &iLength) == 0)
            p->Error(true, iCode);
        else
            p->Error(false, ::WSAGetLastError());
    }
    auto read = [&](QLXWinSocketSetSocket* p) {
        // The handle is saved first because Data() may close the member, after which Handle() no
        // longer gives the value to remove.
        const SOCKET h = p->Handle();
        const bool bClosed = Data(p);
        hsReadWork.Remove(h);
        if (bClosed) {
            hsRead.Remove(h);
            p->Disconnect();
            p->Close();
            vRemove.push_back(p);
        }
    };
    // Data on existing connections is handled before any listener accepts a new one.
    for (QLXWinSocketSetSocket* p : vMembers) {
        const SOCKET h = p->Handle();
        if (h != INVALID_SOCKET && hsReadWork.Has(h) && !p->Listening())
            read(p);
    }
    for (QLXWinSocketSetSocket* p : vMembers) {
        const SOCKET h = p->Handle();
        if (h == INVALID_SOCKET || !hsReadWork.Has(h))
            continue;
        if (!p->Listening()) {
            read(p);
            continue;
        }
        hsReadWork.Remove(h);
        QLXWinSocketSetSocket* pNew = p->AcceptServerTCP();
        // A new member that is not open is discarded at once and does not enter the set.
        if (pNew->IsOpen()) {
            vAdd.push_back(pNew);
        } else {
            pNew->Disconnect();
            pNew->Close();
            delete pNew;
        }
    }
    // Add() takes csMembers again on the same thread, so that lock must allow repeated entry. The
    // new members are first waited on in the next call.
    for (QLXWinSocketSetSocket* p : vAdd)
        Add(p, true);
    while (!vRemove.empty()) {
        QLXWinSocketSetSocket* p = vRemove.front();
        auto it = std::find(vMembers.begin(), vMembers.end(), p);
        if (it == vMembers.end())
            throw new QLXFatalError(TEXT("QLXWinSocketSet::ProcessData()"), TEXT("Socket not found"));
        vMembers.erase(it);
        // Without AutoDelete() the closed object is only dropped from the set, and deleting it is
        // left to its owner.
        if (p->AutoDelete())
            delete p;
        vRemove.erase(vRemove.begin());
    }
}
