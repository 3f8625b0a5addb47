// The framework's Windows Sockets layer: one socket with client and server
// opening for TCP and UDP, reading, writing and name lookups; a member socket
// with a receive buffer and callbacks; and a set that polls its members with
// select() and hands each what happened.  Sockets block; texts are wide and
// go to the Windows Sockets calls as 8-bit text.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <new>
#include <vector>

#include "framework/core/QLXString.h"
#include "framework/core/QLXAppMutex.h"

// Makes sure Windows Sockets is initialised for as long as the process runs.
class QLXWinSocketModule {
public:
    QLXWinSocketModule();
    virtual ~QLXWinSocketModule();
};

class QLXWinSocket : public QLXWinSocketModule {
public:
    // Texts are copied; a null text stays none.  A port of 0 or less takes the
    // port of the service; a negative port is refused when a client opens.
    QLXWinSocket(const TCHAR* pHost, const TCHAR* pService, int iPort, int iAddressFamily);
    // An accepted connection.
    QLXWinSocket(SOCKET hSocket, const sockaddr_in& rPeer);
    ~QLXWinSocket() override;
    QLXWinSocket(const QLXWinSocket&) = delete;
    QLXWinSocket& operator=(const QLXWinSocket&) = delete;

    // Shuts the sending side down, drains what the peer still sends (for a
    // few seconds at most) and closes the handle.
    virtual void Close();

    static void InitModule();
    static void ExitModule();

    // False when the socket cannot be created or connected.
    bool OpenClientTCP(std::nothrow_t);
    // Raises "Unable to connect to port: %s:%d" instead of answering false.
    void OpenClientTCP();
    void OpenClientUDP();
    void OpenServerTCP();
    void OpenServerUDP();
    // A new plain socket, owned by the caller.
    QLXWinSocket* AcceptServerTCP();

    void Read(void* pBuffer, int& iSize, bool& bClosed);
    void ReadFrom(void* pBuffer, int& iSize, sockaddr_in& rFrom, bool& bClosed);
    void Write(const void* pData, int iLength, bool& bClosed);
    void Write(const void* pData, int iLength, const sockaddr_in& rTo, bool& bClosed);

    int SetOption(int iLevel, int iOption, const char* pValue, int iLength) noexcept;
    int AsyncSelect(HWND hWnd, UINT uMessage, long lEvents) noexcept;

    static void NameToAddress(sockaddr_in& rAddress, const TCHAR* pName);
    // The texts live in a process-wide buffer that the next call overwrites.
    static const TCHAR* AddressToName(const sockaddr& rAddress);
    static const TCHAR* AddressToName(const sockaddr_in& rAddress);
    sockaddr_in RemoteAddress() const;
    // This computer's IPv4 address, first octet in the high byte; 0 when unknown.
    static uint32_t LocalAddress();
    static uint32_t LocalNetwork();
    // The network part of an address by its class (A, B, C); 0 for any other.
    static uint32_t NetworkOf(uint32_t uAddress) noexcept;
    static int MaxUdpDatagram() noexcept;

    SOCKET Handle() const noexcept { return hSocket; }
    bool IsOpen() const noexcept { return bOpen; }
    int Port() const noexcept { return iPort; }

    // How long Close waits for the peer to close.
    static constexpr DWORD CloseDrainMilliseconds = 2000;

protected:
    // Sends every byte (to the address for a datagram socket).
    void SendAll(const void* pData, int iLength, const sockaddr_in* pTo, bool& bClosed);
    // Port and address of a client: from the service or the port, and the host.
    void ClientAddress(const TCHAR* pLocation, const char* pProtocol, bool bHostRequired);

    QLXString* pHost = nullptr;
    QLXString* pService = nullptr;
    int iPort;
    int iAddressFamily;
    bool bOpen = false;
    bool bTCP = false;
    SOCKET hSocket = INVALID_SOCKET;
    sockaddr_in saAddress{};
    bool bDestinationSet = false;
    servent seService{};
    hostent heHost{};
    sockaddr_in saPeer{};
};

class QLXWinSocketSet;

// A socket that lives in a socket set: the set reads into its buffer and
// hands the bytes to Data.
class QLXWinSocketSetSocket : public QLXWinSocket {
public:
    QLXWinSocketSetSocket(const TCHAR* pHost, const TCHAR* pService, int iPort, int iAddressFamily,
                          uint32_t uBufferSize, bool bAutoDelete);
    ~QLXWinSocketSetSocket() override;

    void Close() override;
    // A member for a connection accepted on a listening member.
    virtual QLXWinSocketSetSocket* Connect(SOCKET hSocket, const sockaddr_in& rPeer) = 0;
    // Consumes bytes of the buffer from position; lowers used by what it took.
    virtual uint8_t* Data(uint8_t* pPosition, uint32_t& uUsed, bool& bClosed, const sockaddr_in& rPeer,
                          bool& bStop) = 0;
    // The connection has ended; the set closes the socket after it.
    virtual void Disconnect() = 0;
    virtual void Error(bool bPending, int iCode) = 0;
    virtual void Open() = 0;

    QLXWinSocketSetSocket* AcceptServerTCP();

    bool AutoDelete() const noexcept { return bAutoDelete; }
    bool Listening() const noexcept { return bListening; }

protected:
    friend class QLXWinSocketSet;
    uint8_t* pBuffer = nullptr;
    uint32_t uUsed = 0;
    uint32_t uSize;
    bool bAutoDelete;
    bool bListening = false;
    QLXWinSocketSet* pSet = nullptr;
};

// The ready-made client TCP member: Open connects (raising on failure).
class QLXWinSocketClientTCP : public QLXWinSocketSetSocket {
public:
    using QLXWinSocketSetSocket::QLXWinSocketSetSocket;
    QLXWinSocketSetSocket* Connect(SOCKET hSocket, const sockaddr_in& rPeer) override;
    void Disconnect() override {}
    void Open() override;
};

class QLXWinSocketSet : public QLXWinSocketModule {
public:
    static constexpr u_int HandlesMax = 1024;
    // The fd_set layout with room for 1024 handles.
    struct Handles {
        u_int fd_count = 0;
        SOCKET fd_array[HandlesMax];
        bool Has(SOCKET h) const noexcept;
        void Add(SOCKET h) noexcept;
        void Remove(SOCKET h) noexcept;
        fd_set* Fd() noexcept { return reinterpret_cast<fd_set*>(this); }
    };

    QLXWinSocketSet();
    ~QLXWinSocketSet() override;
    QLXWinSocketSet(const QLXWinSocketSet&) = delete;
    QLXWinSocketSet& operator=(const QLXWinSocketSet&) = delete;

    void Add(QLXWinSocketSetSocket* pMember, bool bAlreadyOpen);
    uint32_t Count();
    // One read for a member; true when the connection has ended.
    bool Data(QLXWinSocketSetSocket* pMember);
    // One select() of at most the timeout and its dispatch.
    void ProcessData(int iSeconds);

private:
    friend class QLXWinSocketSetSocket;
    std::vector<QLXWinSocketSetSocket*> vMembers;
    QLXCriticalSection csMembers;
    Handles hsRead;
    Handles hsExceptWork;
    Handles hsReadWork;
    Handles hsWriteWork;
    Handles hsWrite;
};
