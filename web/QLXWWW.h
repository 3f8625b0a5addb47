// Web access over WinINet: whole-file downloads and one-shot HTTP requests.
// All calls are synchronous on the calling thread; no status callback.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "framework/core/QLXString.h"
#include "web/request/QLXWWWRequest.h"

// Copies a URL, or a local file, into a file on disk.  Errors are shown with
// the application's error box and the operation returns normally; the caller
// judges the result by the file.
class QLXWWWDownload {
public:
    explicit QLXWWWDownload(HWND hOwner);
    virtual ~QLXWWWDownload();
    QLXWWWDownload(const QLXWWWDownload&) = delete;
    QLXWWWDownload& operator=(const QLXWWWDownload&) = delete;

    void Read(const wchar_t* pSource, const wchar_t* pFile) noexcept;
    void ReadFile(const wchar_t* pSource, const wchar_t* pFile) noexcept;
    void ReadWWW(const wchar_t* pURL, const wchar_t* pFile) noexcept;

    HINTERNET OpenURL(const wchar_t* pURL);
    // The status text and code of a URL handle; code -1 (and an error box) when unknown.
    int Status(HINTERNET hURL, std::wstring& tStatus) noexcept;

    std::wstring QueryValue(HINTERNET hURL, DWORD iInfoLevel);
    std::wstring ProxyAuthenticate(HINTERNET hURL) { return QueryValue(hURL, HTTP_QUERY_PROXY_AUTHENTICATE); }
    std::wstring ProxyAuthorization(HINTERNET hURL) { return QueryValue(hURL, HTTP_QUERY_PROXY_AUTHORIZATION); }
    std::wstring ProxyConnection(HINTERNET hURL) { return QueryValue(hURL, HTTP_QUERY_PROXY_CONNECTION); }
    void EnumHeaders(HINTERNET hURL);
    std::wstring VersionGet();
    // On the internet handle, or on the given request, where the library
    // looks for them when it answers a proxy's challenge.
    void AuthenticateProxy(const wchar_t* pUserName, const wchar_t* pPassword, HINTERNET hOn = nullptr);

    static std::wstring FixInternetFileName(const wchar_t* pName);

private:
    HINTERNET hInternet = nullptr;
    HWND hOwner = nullptr;
};
