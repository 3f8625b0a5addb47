/*
 * Copies a web address or a local path into a local file, showing an error box instead of throwing
 * when the copy fails. Read() picks the route by prefix: http, https and ftp go to ReadWWW(),
 * which works through WinINet, and the rest go to ReadFile(). The session handle hInternet lives
 * from constructor to destructor; OpenURL() makes a request handle from it, and ReadWWW() closes
 * that handle again. The helpers for headers, version and proxy report a failed WinINet call by
 * throwing QLXFatalError as a pointer, so their callers need a handler.
 */
#include "web/QLXWWW.h"

#include <cstdio>
#include <cwctype>
#include <memory>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXWinBarrier.h"
#include "web/QLXDlgProxyAuthenticate.h"

namespace {
const wchar_t kAgent[] = L"Microsoft Internet Explorer";

// A zeroed buffer of n characters for a header query.
std::unique_ptr<wchar_t[]> QueryBuffer(const wchar_t* pLocation, size_t n)
{
    // The nothrow form yields null on failure, so callers get a QLXFatalError as they do from
    // failed WinINet calls, not std::bad_alloc.
    std::unique_ptr<wchar_t[]> p(new (std::nothrow) wchar_t[n]());
    if (!p) {
        // The code is given by hand because operator new makes no promise about GetLastError().
        const QLXOSCode e = QLXCode(ERROR_NOT_ENOUGH_MEMORY);
        throw new QLXFatalError(e, pLocation, L"Unable to allocate memory: 0x%08x", e.Int());
    }
    return p;
}

// n must be the length of pPrefix without its terminator; a larger n would compare the terminator
// too and match only the bare prefix.
bool StartsWithNoCase(const wchar_t* pText, const wchar_t* pPrefix, size_t n)
{
    return ::_wcsnicmp(pText, pPrefix, n) == 0;
}
} // namespace

QLXWWWDownload::QLXWWWDownload(HWND hOwnerWindow) : hOwner(hOwnerWindow)
{
    // PRECONFIG takes the proxy settings from the system configuration. If this fails the
    // constructor throws, so the destructor does not run and there is no handle to close.
    hInternet = ::InternetOpenW(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (hInternet == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, L"QLXWWWDownload::QLXWWWDownload()", L"Unable to open internet handle: 0x%08x",
                                e.Int());
    }
}

QLXWWWDownload::~QLXWWWDownload()
{
    if (hInternet != nullptr && !::InternetCloseHandle(hInternet))
        QLXErrorLogQuiet(L"QLXWWWDownload::~QLXWWWDownload()", L"Unable to close hInternet: 0x%08x", ::GetLastError());
    hInternet = nullptr;
}

void QLXWWWDownload::Read(const wchar_t* pSource, const wchar_t* pFile) noexcept
{
    if (StartsWithNoCase(pSource, L"http:", 5) || StartsWithNoCase(pSource, L"https:", 6) ||
        StartsWithNoCase(pSource, L"ftp:", 4))
        ReadWWW(pSource, pFile);
    else
        ReadFile(pSource, pFile);
}

// Copies in blocks until a read returns no bytes. Exceptions must not leave this function, since
// it is noexcept, so the handler logs them and tells the user.
void QLXWWWDownload::ReadFile(const wchar_t* pSource, const wchar_t* pFile) noexcept
{
    try {
        QLXWinFile tIn;
        QLXWinFile tOut;
        // The source is opened first: if that throws, CREATE_ALWAYS has not yet emptied an
        // existing target.
        tIn.Open(pSource, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        tOut.Open(pFile, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        std::vector<unsigned char> vBlock(4096);
        for (;;) {
            // n is the count really read, and only that much is written. A file of 10000 bytes
            // goes through as 4096, 4096 and 1808.
            DWORD n = tIn.Read(vBlock.data(), static_cast<DWORD>(vBlock.size()));
            if (n == 0)
                break;
            tOut.Write(vBlock.data(), n);
        }
        // Closing inside the try lets an exception from it reach the same report as a failed
        // write.
        tOut.Close();
        tIn.Close();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(L"QLXWWWDownload::ReadFile()", L"Uncaught exception"));
        QLXAppErrorBox(L"Unable to read file: %s", pSource);
    }
}

// Returns an open request handle that the caller must close. On a throw there is nothing left for
// the caller to close.
HINTERNET QLXWWWDownload::OpenURL(const wchar_t* pURL)
{
    HINTERNET hURL = ::InternetOpenUrlW(hInternet, pURL, nullptr, 0,
                                        INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_KEEP_CONNECTION, 0);
    if (hURL == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, L"QLXWWWDownload::OpenURL()", L"Unable to open URL: %s, %d", pURL, e.Int());
    }
    std::wstring tStatus;
    // Only 404 is refused here. Other codes are passed on with the handle, including the 407 that
    // ReadWWW() answers by asking for proxy credentials.
    if (Status(hURL, tStatus) == 404) {
        ::InternetCloseHandle(hURL);
        throw new QLXFatalError(L"QLXWWWDownload::OpenURL()", L"File Not Found: %s", pURL);
    }
    return hURL;
}

// Delivers the status twice: as text in tStatus and as a number. If the query fails it shows an
// error box, empties tStatus and returns -1, which matches none of the codes that callers test
// for.
int QLXWWWDownload::Status(HINTERNET hURL, std::wstring& tStatus) noexcept
{
    wchar_t vBuffer[8192 / sizeof(wchar_t)] = {};
    // The length is in bytes, not characters: 8192 bytes hold 4096 wide characters.
    DWORD iLength = sizeof(vBuffer);
    DWORD iIndex = 0;
    if (!::HttpQueryInfoW(hURL, HTTP_QUERY_STATUS_CODE, vBuffer, &iLength, &iIndex)) {
        QLXAppErrorBox(L"%s: Unable to Read Query Request Status: 0x%08x", L"QLXWWWDownload::Status()", ::GetLastError());
        tStatus.clear();
        return -1;
    }
    // Guarantees a terminator for the string copy and for wcstol, however much the query filled
    // in.
    vBuffer[std::size(vBuffer) - 1] = 0;
    tStatus = vBuffer;
    return static_cast<int>(std::wcstol(vBuffer, nullptr, 10));
}

// hURL and pStream double as cleanup flags: while one is not null, the catch block still has to
// close it. Nothing may be thrown out of here, because the function is noexcept.
void QLXWWWDownload::ReadWWW(const wchar_t* pURL, const wchar_t* pFile) noexcept
{
    static const wchar_t kLocation[] = L"QLXWWWDownload::ReadWWW()";
    FILE* pStream = nullptr;
    HINTERNET hURL = nullptr;
    try {
        // Opening the target before the request means an unwritable path fails without any network
        // traffic.
        pStream = ::_wfopen(pFile, L"w+b");
        if (pStream == nullptr)
            throw new QLXFatalError(kLocation, L"Unable to open file: %s, %s", pFile, pURL);
        hURL = OpenURL(pURL);
        std::wstring tStatus;
        if (Status(hURL, tStatus) == 404)
            throw new QLXFatalError(kLocation, L"File Not Found: %s", pURL);
        if (::_wcsicmp(tStatus.c_str(), L"407") == 0) {
            // Our own dialog rather than the library's, so the one modal seam
            // answers it; the library then answers the proxy's challenge with
            // the credentials set on the request.
            QLXDlgProxyAuthenticate tAsk(QLXWinWindowGet(hOwner));
            if (tAsk.Run() == 1) {
                AuthenticateProxy(tAsk.UserName(), tAsk.Password(), hURL);
                if (!::HttpSendRequestW(hURL, nullptr, 0, nullptr, 0)) {
                    const QLXOSCode e = QLXLastError();
                    throw new QLXFatalError(e, kLocation, L"Unable to resend request with authen: 0x%08x", e.Int());
                }
            }
            Status(hURL, tStatus);
        }
        std::unique_ptr<unsigned char[]> pBuffer(new (std::nothrow) unsigned char[4096]);
        if (!pBuffer)
            throw new QLXFatalError(kLocation, L"Unable to allocate buffer");
        for (;;) {
            DWORD n = 0;
            // A successful call with n at 0 marks the end of the data; a false return is a real
            // error. Both must be checked.
            if (!::InternetReadFile(hURL, pBuffer.get(), 4096, &n)) {
                const QLXOSCode e = QLXLastError();
                throw new QLXFatalError(e, kLocation, L"Unable to read from URL: %s, %d", pURL, e.Int());
            }
            if (n == 0)
                break;
            if (std::fwrite(pBuffer.get(), 1, n, pStream) < n)
                throw new QLXFatalError(kLocation, L"Unable to write to file: %s", pFile);
        }
        // The member of the pair is cleared before closing, so a throw from here does not make the
        // catch block close the same handle again. The stream below follows the same pattern.
        HINTERNET h = hURL;
        hURL = nullptr;
        if (!::InternetCloseHandle(h)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, kLocation, L"Unable to close URL: %s, %d", pURL, e.Int());
        }
        FILE* p = pStream;
        pStream = nullptr;
        // Buffered bytes may reach the disk only now, so a failed fclose means an incomplete file
        // and is reported like a failed write.
        if (std::fclose(p) != 0)
            throw new QLXFatalError(kLocation, L"Unable to close file: %s", pFile);
    } catch (...) {
        // Close what an early stop left open, then report.
        if (hURL != nullptr)
            ::InternetCloseHandle(hURL);
        if (pStream != nullptr)
            std::fclose(pStream);
        QLXError* pError = QLXErrorCurrent(kLocation, L"Uncaught exception");
        if (dynamic_cast<QLXFatalError*>(pError) != nullptr)
            QLXAppErrorBox(L"Unable to read file from internet: %s, '%s', '%s'", pURL, pError->Location(),
                      pError->Message());
        else
            QLXAppErrorBox(L"Unable to read file from internet: %s", pURL);
        // Must come last, after Location() and Message() have been used for the box.
        QLXErrorEnd(pError);
    }
}

// Asks twice: the first call passes no buffer and must fail with ERROR_INSUFFICIENT_BUFFER, which
// leaves the needed byte count in iLength. A success or another error there throws.
std::wstring QLXWWWDownload::QueryValue(HINTERNET hURL, DWORD iInfoLevel)
{
    static const wchar_t kLocation[] = L"QLXWWWDownload::QueryValue()";
    DWORD iLength = 0;
    if (::HttpQueryInfoW(hURL, iInfoLevel, nullptr, &iLength, nullptr))
        throw new QLXFatalError(kLocation, L"Expecting Failure");
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, L"Expecting Insufficient Buffer: 0x%08x", e.Int());
    }
    // Bytes become characters, plus one spare that stays zero as terminator. With iLength at 20
    // the buffer has 11 characters.
    std::unique_ptr<wchar_t[]> vBuffer = QueryBuffer(kLocation, iLength / sizeof(wchar_t) + 1);
    if (!::HttpQueryInfoW(hURL, iInfoLevel, vBuffer.get(), &iLength, nullptr)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, L"Unable to Query Value, dwValue: 0x%08x, Error: 0x%08x", iInfoLevel,
                                e.Int());
    }
    std::wstring tValue(vBuffer.get());
    QLXAppDebug(L"%s: %s", kLocation, tValue.c_str());
    return tValue;
}

// Writes each response header to the debug output, using the same two-step size query as
// QueryValue().
void QLXWWWDownload::EnumHeaders(HINTERNET hURL)
{
    static const wchar_t kLocation[] = L"QLXWWWDownload::EnumHeaders()";
    DWORD iLength = 0;
    if (::HttpQueryInfoW(hURL, HTTP_QUERY_RAW_HEADERS, nullptr, &iLength, nullptr))
        throw new QLXFatalError(kLocation, L"Expecting Failure");
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, L"Expecting Insufficient Buffer: 0x%08x", e.Int());
    }
    // The raw form is a run of zero-terminated strings closed by an empty one; two spare zero
    // characters make sure the walk below finds that end.
    std::unique_ptr<wchar_t[]> vBuffer = QueryBuffer(kLocation, iLength / sizeof(wchar_t) + 2);
    if (!::HttpQueryInfoW(hURL, HTTP_QUERY_RAW_HEADERS, vBuffer.get(), &iLength, nullptr)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, L"Unable to Query Raw Headers: 0x%08x", e.Int());
    }
    size_t iEnd = iLength / sizeof(wchar_t);
    // Each step skips one string and its terminator. For "ab", "c" and the closing empty string, i
    // goes 0, 3, 5 and stops on the zero there.
    for (size_t i = 0; i < iEnd && vBuffer[i] != 0;) {
        const wchar_t* p = &vBuffer[i];
        QLXAppDebug(L"%s: %s", kLocation, p);
        i += std::wcslen(p) + 1;
    }
}

// The null handle asks for the setting of the library as a whole, so no session is needed. Major 1
// and minor 1 give "1.1".
std::wstring QLXWWWDownload::VersionGet()
{
    HTTP_VERSION_INFO tInfo{};
    DWORD iLength = sizeof(tInfo);
    if (!::InternetQueryOptionW(nullptr, INTERNET_OPTION_HTTP_VERSION, &tInfo, &iLength)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, L"QLXWWWDownload::VersionGet()", L"Unable to get HTTP Version: 0x%08x", e.Int());
    }
    return QLXStringFormatW(32, L"%d.%d", static_cast<int>(tInfo.dwMajorVersion), static_cast<int>(tInfo.dwMinorVersion));
}

// Stores the credentials as options on a handle; it sends nothing, so the caller has to send the
// request again, as ReadWWW() does.
void QLXWWWDownload::AuthenticateProxy(const wchar_t* pUserName, const wchar_t* pPassword, HINTERNET hOn)
{
    static const wchar_t kLocation[] = L"QLXWWWDownload::AuthenticateProxy()";
    // Without a request handle the credentials go on the session instead.
    HINTERNET h = hOn != nullptr ? hOn : hInternet;
    QLXAppDebug(L"%s: %s", kLocation, pUserName);
    // The wide form takes the length in characters, without the terminator.
    if (!::InternetSetOptionW(h, INTERNET_OPTION_PROXY_USERNAME, const_cast<wchar_t*>(pUserName),
                              static_cast<DWORD>(std::wcslen(pUserName)))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, L"Unable to set proxy user name: 0x%08x", e.Int());
    }
    if (!::InternetSetOptionW(h, INTERNET_OPTION_PROXY_PASSWORD, const_cast<wchar_t*>(pPassword),
                              static_cast<DWORD>(std::wcslen(pPassword)))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, L"Unable to set proxy password: 0x%08x", e.Int());
    }
}

// Builds a name fit for a URL: letters, digits and a few marks stay, a backslash becomes a slash,
// and other characters become a percent sign and hex digits. "C:\a b" turns into "C:/a%20b".
std::wstring QLXWWWDownload::FixInternetFileName(const wchar_t* pName)
{
    std::wstring tResult;
    for (const wchar_t* p = pName; *p != 0; ++p) {
        wchar_t c = *p;
        // wcschr would also find the terminator, but the loop ends before c can be zero.
        bool bPass = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                     std::wcschr(L"_/.-():", c) != nullptr;
        if (bPass)
            tResult += c;
        else if (c == L'\\')
            tResult += L'/';
        else
            tResult += QLXStringFormatW(16, L"%%%02x", static_cast<unsigned>(c));
    }
    if (::_wcsicmp(tResult.c_str(), pName) != 0)
        QLXAppDebug(L"%s: '%s'<-'%s'", L"QLXWWWDownload::FixInternetFileName()", tResult.c_str(), pName);
    return tResult;
}
