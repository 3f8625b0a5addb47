/*
 * Performs synchronous HTTP exchanges through WinINet and returns each answer as one memory block.
 * The constructor opens the session handle, Connect adds a server connection under it, and Request
 * opens a request handle on that connection for a single exchange. Connect must therefore come
 * before Request, and ConnectClose before another Connect. Outside the destructor, failures are
 * thrown as pointers to QLXFatalError.
 */
#include "web/request/QLXWWWRequest.h"

#include <cstdlib>
#include <cstring>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

namespace {
const wchar_t kRequestAgent[] = L"Microsoft Internet Explorer";
}

QLXWWWRequest::QLXWWWRequest()
{
    HINTERNET h = ::InternetOpenW(kRequestAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWWWRequest::QLXWWWRequest()"), TEXT("Unable to open handle to internet: 0x%08x"),
                                e.Int());
    }
    hInternet = h;
}

QLXWWWRequest::~QLXWWWRequest()
{
    // The connection is closed before the session it was opened from. ConnectClose can throw,
    // which must not leave a destructor, and it keeps hConnect when it does, so the field is
    // cleared here.
    if (hConnect != nullptr) {
        QLXRunLogged(TEXT("QLXWWWRequest::~QLXWWWRequest()"), [&] { ConnectClose(); });
        hConnect = nullptr;
    }
    if (hInternet != reinterpret_cast<HINTERNET>(-1)) {
        if (!::InternetCloseHandle(hInternet))
            QLXErrorLogQuiet(TEXT("QLXWWWRequest::~QLXWWWRequest()"), TEXT("Unable to close internet handle: 0x%08x"),
                             ::GetLastError());
        hInternet = reinterpret_cast<HINTERNET>(-1);
    }
}

void QLXWWWRequest::Connect(const wchar_t* pServer, INTERNET_PORT iPort, const wchar_t* pUserName,
                            const wchar_t* pPassword)
{
    // Overwriting an open handle would lose the only reference to it.
    if (hConnect != nullptr)
        throw new QLXFatalError(TEXT("QLXWWWRequest::Connect()"), TEXT("hConnect!=NULL"));
    // Not tested here: a failed connection shows up at the next request.
    hConnect = ::InternetConnectW(hInternet, pServer, iPort, pUserName, pPassword, INTERNET_SERVICE_HTTP, 0,
                                  reinterpret_cast<DWORD_PTR>(this));
}

void QLXWWWRequest::ConnectClose()
{
    // Without a connection this does nothing. When closing fails, hConnect stays set, so Connected
    // still answers true and Connect still refuses.
    if (hConnect != nullptr && !::InternetCloseHandle(hConnect)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWWWRequest::ConnectClose()"),
                                TEXT("Unable to close internet connection handle: 0x%08x"),
                                e.Int());
    }
    hConnect = nullptr;
}

bool QLXWWWRequest::InternetAvailable() noexcept
{
    // The call needs a place for its flags, but only its yes or no is used.
    DWORD iFlags = 0;
    return ::InternetGetConnectedState(&iFlags, 0) != FALSE;
}

void QLXWWWRequest::Request(const wchar_t* pVerb, const wchar_t* pObjectName, const wchar_t* pVersion,
                            const wchar_t* pReferrer, const void* pBody, DWORD iBodyLength,
                            unsigned char** ppResponse, DWORD* pResponseLength)
{
    static const TCHAR kLocation[] = TEXT("QLXWWWRequest::Request()");
    // WinINet reads this list up to the null entry.
    const wchar_t* vAccept[] = {L"*/*", nullptr};
    HINTERNET hRequest = ::HttpOpenRequestW(hConnect, pVerb, pObjectName, pVersion, pReferrer, vAccept,
                                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT |
                                                INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION,
                                            0);
    if (hRequest == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to create request: 0x%08x"), e.Int());
    }

    // The code is read by the caller, before closing the handle can change it.
    auto fail = [&](const TCHAR* pFormat, QLXOSCode e) -> QLXFatalError* {
        ::InternetCloseHandle(hRequest);
        // Returned rather than thrown, so that each failing step shows its own throw. The request
        // handle is closed by then and must not be used again.
        return new QLXFatalError(e, kLocation, pFormat, e.Int());
    };

    // The whole body goes out with the send call: length and total are equal, so no
    // InternetWriteFile is needed before HttpEndRequestW.
    INTERNET_BUFFERSW tIn{};
    tIn.dwStructSize = sizeof(tIn);
    tIn.lpvBuffer = const_cast<void*>(pBody);
    tIn.dwBufferLength = iBodyLength;
    tIn.dwBufferTotal = iBodyLength;
    if (!::HttpSendRequestExW(hRequest, &tIn, nullptr, 0, 0))
        throw fail(TEXT("Unable to send request: 0x%08x"), QLXLastError());
    // A connection closed without a status line is no answer at all, even
    // where the library lets it pass as an empty one.
    static const TCHAR kNoAnswer[] = TEXT("Connection closed before the server answered: 0x%08x");
    if (!::HttpEndRequestW(hRequest, nullptr, 0, 0)) {
        const QLXOSCode e = QLXLastError();
        throw fail(e.iCode == ERROR_HTTP_INVALID_SERVER_RESPONSE ? kNoAnswer : TEXT("Unable to end request: 0x%08x"), e);
    }
    // Any nonzero status passes: the page of a 404 is returned just like a 200 answer, and the
    // status itself is not reported. The error code is given explicitly because a query that
    // succeeds with status 0 leaves no meaningful last error.
    DWORD iStatus = 0;
    DWORD iStatusSize = sizeof(iStatus);
    if (!::HttpQueryInfoW(hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &iStatus, &iStatusSize, nullptr) ||
        iStatus == 0)
        throw fail(kNoAnswer, QLXCode(ERROR_HTTP_INVALID_SERVER_RESPONSE));

    DWORD n = 0;
    if (!::InternetQueryDataAvailable(hRequest, &n, 0, 0))
        throw fail(TEXT("Unable to query data available: 0x%08x"), QLXLastError());

    // For n = 10 this makes 48 bytes. Adding 2 to n leaves room for the two terminating zero bytes
    // even for an empty answer, where n = 0 still gives 8 bytes.
    size_t iSize = (static_cast<size_t>(n) + 2) * 4;
    unsigned char* pBuffer = static_cast<unsigned char*>(std::malloc(iSize));
    *ppResponse = pBuffer;
    if (pBuffer == nullptr)
        throw new QLXFatalError(kLocation, TEXT("*pResponse==NULL"));
    std::memset(pBuffer, 0, iSize);

    DWORD iTotal = 0;
    while (iTotal < n) {
        INTERNET_BUFFERSA tOut{};
        tOut.dwStructSize = sizeof(tOut);
        tOut.lpvBuffer = pBuffer + iTotal;
        tOut.dwBufferLength = n - iTotal;
        if (!::InternetReadFileExA(hRequest, &tOut, 0, 0))
            throw fail(TEXT("Unable to read response from request: 0x%08x"), QLXLastError());
        // The call replaces dwBufferLength with the bytes actually read, and 0 means the data has
        // ended. With n = 10 and a first read of 6, the next pass asks for 4 bytes at offset 6.
        if (tOut.dwBufferLength == 0)
            break;
        iTotal += tOut.dwBufferLength;
    }
    // A terminated wide string when the answer is UTF-16 text.
    pBuffer[iTotal] = 0;
    pBuffer[iTotal + 1] = 0;

    if (iTotal != n) {
        ::InternetCloseHandle(hRequest);
        throw new QLXFatalError(kLocation, TEXT("Incorrect number of bytes read, %d,%d"), static_cast<int>(iTotal),
                                static_cast<int>(n));
    }
    *pResponseLength = n;

    // n came from a single query, so a probe of two bytes checks that nothing follows; more data
    // is refused instead of being cut off unnoticed. The length is already stored here, so callers
    // can rely on it only after a normal return.
    unsigned char vScratch[2];
    DWORD iExtra = 0;
    if (!::InternetReadFile(hRequest, vScratch, sizeof(vScratch), &iExtra))
        throw fail(TEXT("Error checking for end of response: 0x%08x"), QLXLastError());
    if (iExtra != 0) {
        ::InternetCloseHandle(hRequest);
        throw new QLXFatalError(kLocation, TEXT("Extra response data available"));
    }
    if (!::InternetCloseHandle(hRequest)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to close request handle: 0x%08x"), e.Int());
    }
}
