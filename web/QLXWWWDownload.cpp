#include "web/QLXWWW.h"

#include <cstdio>
#include <cwctype>
#include <memory>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"

namespace {
const wchar_t kAgent[] = L"Microsoft Internet Explorer";

void ShowError(const TCHAR* pFormat, ...) noexcept
{
    if (pQLXApp == nullptr)
        return;
    TCHAR vText[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(vText, 1024, pFormat, args);
    va_end(args);
    pQLXApp->Error(TEXT("%s"), vText);
}

void ShowDebug(const TCHAR* pFormat, ...) noexcept
{
    if (pQLXApp == nullptr)
        return;
    va_list args;
    va_start(args, pFormat);
    pQLXApp->DebugVA(pFormat, args);
    va_end(args);
}

bool StartsWithNoCase(const wchar_t* pText, const wchar_t* pPrefix, size_t n)
{
    return ::_wcsnicmp(pText, pPrefix, n) == 0;
}
} // namespace

QLXWWWDownload::QLXWWWDownload(HWND hOwnerWindow) : hOwner(hOwnerWindow)
{
    hInternet = ::InternetOpenW(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (hInternet == nullptr)
        throw new QLXFatalError(TEXT("QLXWWWDownload::QLXWWWDownload()"), TEXT("Unable to open internet handle: 0x%08x"),
                                ::GetLastError());
}

QLXWWWDownload::~QLXWWWDownload()
{
    if (hInternet != nullptr && !::InternetCloseHandle(hInternet))
        QLXErrorLogQuiet(TEXT("QLXWWWDownload::~QLXWWWDownload()"), TEXT("Unable to close hInternet: 0x%08x"), ::GetLastError());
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

void QLXWWWDownload::ReadFile(const wchar_t* pSource, const wchar_t* pFile) noexcept
{
    try {
        QLXWinFile tIn;
        QLXWinFile tOut;
        tIn.Open(QLXStringFromW(pSource).c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        tOut.Open(QLXStringFromW(pFile).c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        std::vector<unsigned char> vBlock(4096);
        for (;;) {
            DWORD n = tIn.Read(vBlock.data(), static_cast<DWORD>(vBlock.size()));
            if (n == 0)
                break;
            tOut.Write(vBlock.data(), n);
        }
        tOut.Close();
        tIn.Close();
    } catch (...) {
        QLXErrorEnd(QLXErrorCurrent(TEXT("QLXWWWDownload::ReadFile()"), TEXT("Uncaught exception")));
        ShowError(TEXT("Unable to read file: %s"), QLXStringFromW(pSource).c_str());
    }
}

HINTERNET QLXWWWDownload::OpenURL(const wchar_t* pURL)
{
    HINTERNET hURL = ::InternetOpenUrlW(hInternet, pURL, nullptr, 0,
                                        INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_KEEP_CONNECTION, 0);
    if (hURL == nullptr)
        throw new QLXFatalError(TEXT("QLXWWWDownload::OpenURL()"), TEXT("Unable to open URL: %s, %d"), QLXStringFromW(pURL).c_str(),
                                static_cast<int>(::GetLastError()));
    std::wstring tStatus;
    if (Status(hURL, tStatus) == 404) {
        ::InternetCloseHandle(hURL);
        throw new QLXFatalError(TEXT("QLXWWWDownload::OpenURL()"), TEXT("File Not Found: %s"), QLXStringFromW(pURL).c_str());
    }
    return hURL;
}

int QLXWWWDownload::Status(HINTERNET hURL, std::wstring& tStatus) noexcept
{
    wchar_t vBuffer[8192 / sizeof(wchar_t)] = {};
    DWORD iLength = sizeof(vBuffer);
    DWORD iIndex = 0;
    if (!::HttpQueryInfoW(hURL, HTTP_QUERY_STATUS_CODE, vBuffer, &iLength, &iIndex)) {
        ShowError(TEXT("%s: Unable to Read Query Request Status: 0x%08x"), TEXT("QLXWWWDownload::Status()"), ::GetLastError());
        tStatus.clear();
        return -1;
    }
    vBuffer[std::size(vBuffer) - 1] = 0;
    tStatus = vBuffer;
    return static_cast<int>(std::wcstol(vBuffer, nullptr, 10));
}

void QLXWWWDownload::ReadWWW(const wchar_t* pURL, const wchar_t* pFile) noexcept
{
    static const TCHAR kLocation[] = TEXT("QLXWWWDownload::ReadWWW()");
    FILE* pStream = nullptr;
    HINTERNET hURL = nullptr;
    try {
        pStream = ::_wfopen(pFile, L"w+b");
        if (pStream == nullptr)
            throw new QLXFatalError(kLocation, TEXT("Unable to open file: %s, %s"), QLXStringFromW(pFile).c_str(), QLXStringFromW(pURL).c_str());
        hURL = OpenURL(pURL);
        std::wstring tStatus;
        if (Status(hURL, tStatus) == 404)
            throw new QLXFatalError(kLocation, TEXT("File Not Found: %s"), QLXStringFromW(pURL).c_str());
        if (::_wcsicmp(tStatus.c_str(), L"407") == 0) {
            DWORD r = ::InternetErrorDlg(hOwner, hURL, ERROR_INTERNET_INCORRECT_PASSWORD,
                                         FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS |
                                             FLAGS_ERROR_UI_FLAGS_GENERATE_DATA,
                                         nullptr);
            if (r == ERROR_INTERNET_FORCE_RETRY && !::HttpSendRequestW(hURL, nullptr, 0, nullptr, 0))
                throw new QLXFatalError(kLocation, TEXT("Unable to resend request with authen: 0x%08x"), ::GetLastError());
            Status(hURL, tStatus);
        }
        std::unique_ptr<unsigned char[]> pBuffer(new (std::nothrow) unsigned char[4096]);
        if (!pBuffer)
            throw new QLXFatalError(kLocation, TEXT("Unable to allocate buffer"));
        for (;;) {
            DWORD n = 0;
            if (!::InternetReadFile(hURL, pBuffer.get(), 4096, &n))
                throw new QLXFatalError(kLocation, TEXT("Unable to read from URL: %s, %d"), QLXStringFromW(pURL).c_str(),
                                        static_cast<int>(::GetLastError()));
            if (n == 0)
                break;
            if (std::fwrite(pBuffer.get(), 1, n, pStream) < n)
                throw new QLXFatalError(kLocation, TEXT("Unable to write to file: %s"), QLXStringFromW(pFile).c_str());
        }
        HINTERNET h = hURL;
        hURL = nullptr;
        if (!::InternetCloseHandle(h))
            throw new QLXFatalError(kLocation, TEXT("Unable to close URL: %s, %d"), QLXStringFromW(pURL).c_str(),
                                    static_cast<int>(::GetLastError()));
        FILE* p = pStream;
        pStream = nullptr;
        if (std::fclose(p) != 0)
            throw new QLXFatalError(kLocation, TEXT("Unable to close file: %s"), QLXStringFromW(pFile).c_str());
    } catch (...) {
        // Close what an early stop left open, then report.
        if (hURL != nullptr)
            ::InternetCloseHandle(hURL);
        if (pStream != nullptr)
            std::fclose(pStream);
        QLXError* pError = QLXErrorCurrent(kLocation, TEXT("Uncaught exception"));
        if (dynamic_cast<QLXFatalError*>(pError) != nullptr)
            ShowError(TEXT("Unable to read file from internet: %s, '%s', '%s'"), QLXStringFromW(pURL).c_str(), pError->Location(),
                      pError->Message());
        else
            ShowError(TEXT("Unable to read file from internet: %s"), QLXStringFromW(pURL).c_str());
        QLXErrorEnd(pError);
    }
}

std::wstring QLXWWWDownload::QueryValue(HINTERNET hURL, DWORD iInfoLevel)
{
    static const TCHAR kLocation[] = TEXT("QLXWWWDownload::QueryValue()");
    DWORD iLength = 0;
    if (::HttpQueryInfoW(hURL, iInfoLevel, nullptr, &iLength, nullptr))
        throw new QLXFatalError(kLocation, TEXT("Expecting Failure"));
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        throw new QLXFatalError(kLocation, TEXT("Expecting Insufficient Buffer: 0x%08x"), ::GetLastError());
    std::vector<wchar_t> vBuffer(iLength / sizeof(wchar_t) + 1, 0);
    if (!::HttpQueryInfoW(hURL, iInfoLevel, vBuffer.data(), &iLength, nullptr))
        throw new QLXFatalError(kLocation, TEXT("Unable to Query Value, dwValue: 0x%08x, Error: 0x%08x"), iInfoLevel,
                                ::GetLastError());
    std::wstring tValue(vBuffer.data());
    ShowDebug(TEXT("%s: %s"), kLocation, QLXStringFromW(tValue).c_str());
    return tValue;
}

void QLXWWWDownload::EnumHeaders(HINTERNET hURL)
{
    static const TCHAR kLocation[] = TEXT("QLXWWWDownload::EnumHeaders()");
    DWORD iLength = 0;
    if (::HttpQueryInfoW(hURL, HTTP_QUERY_RAW_HEADERS, nullptr, &iLength, nullptr))
        throw new QLXFatalError(kLocation, TEXT("Expecting Failure"));
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        throw new QLXFatalError(kLocation, TEXT("Expecting Insufficient Buffer: 0x%08x"), ::GetLastError());
    std::vector<wchar_t> vBuffer(iLength / sizeof(wchar_t) + 2, 0);
    if (!::HttpQueryInfoW(hURL, HTTP_QUERY_RAW_HEADERS, vBuffer.data(), &iLength, nullptr))
        throw new QLXFatalError(kLocation, TEXT("Unable to Query Raw Headers: 0x%08x"), ::GetLastError());
    size_t iEnd = iLength / sizeof(wchar_t);
    for (size_t i = 0; i < iEnd && vBuffer[i] != 0;) {
        const wchar_t* p = &vBuffer[i];
        ShowDebug(TEXT("%s: %s"), kLocation, QLXStringFromW(p).c_str());
        i += std::wcslen(p) + 1;
    }
}

std::wstring QLXWWWDownload::VersionGet()
{
    HTTP_VERSION_INFO tInfo{};
    DWORD iLength = sizeof(tInfo);
    if (!::InternetQueryOptionW(nullptr, INTERNET_OPTION_HTTP_VERSION, &tInfo, &iLength))
        throw new QLXFatalError(TEXT("QLXWWWDownload::VersionGet()"), TEXT("Unable to get HTTP Version: 0x%08x"),
                                ::GetLastError());
    return QLXStringFormatW(32, L"%d.%d", static_cast<int>(tInfo.dwMajorVersion), static_cast<int>(tInfo.dwMinorVersion));
}

void QLXWWWDownload::AuthenticateProxy(const wchar_t* pUserName, const wchar_t* pPassword)
{
    static const TCHAR kLocation[] = TEXT("QLXWWWDownload::AuthenticateProxy()");
    ShowDebug(TEXT("%s: %s"), kLocation, QLXStringFromW(pUserName).c_str());
    if (!::InternetSetOptionW(hInternet, INTERNET_OPTION_PROXY_USERNAME, const_cast<wchar_t*>(pUserName),
                              static_cast<DWORD>(std::wcslen(pUserName))))
        throw new QLXFatalError(kLocation, TEXT("Unable to set proxy user name: 0x%08x"), ::GetLastError());
    if (!::InternetSetOptionW(hInternet, INTERNET_OPTION_PROXY_PASSWORD, const_cast<wchar_t*>(pPassword),
                              static_cast<DWORD>(std::wcslen(pPassword))))
        throw new QLXFatalError(kLocation, TEXT("Unable to set proxy password: 0x%08x"), ::GetLastError());
}

std::wstring QLXWWWDownload::FixInternetFileName(const wchar_t* pName)
{
    std::wstring tResult;
    for (const wchar_t* p = pName; *p != 0; ++p) {
        wchar_t c = *p;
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
        ShowDebug(TEXT("%s: '%s'<-'%s'"), TEXT("QLXWWWDownload::FixInternetFileName()"),
                  QLXStringFromW(tResult).c_str(), QLXStringFromW(pName).c_str());
    return tResult;
}
