// One-shot HTTP requests over WinINet, synchronous on the calling thread.
// No window code: the model's task-id client uses it in both character modes.
#pragma once

#include <windows.h>
#include <wininet.h>

// Sends one HTTP request with a body to one server and returns the whole
// answer in memory.
class QLXWWWRequest {
public:
    QLXWWWRequest();
    virtual ~QLXWWWRequest();
    QLXWWWRequest(const QLXWWWRequest&) = delete;
    QLXWWWRequest& operator=(const QLXWWWRequest&) = delete;

    void Connect(const wchar_t* pServer, INTERNET_PORT iPort, const wchar_t* pUserName, const wchar_t* pPassword);
    void ConnectHTTP(const wchar_t* pServer, const wchar_t* pUserName, const wchar_t* pPassword)
    {
        Connect(pServer, INTERNET_DEFAULT_HTTP_PORT, pUserName, pPassword);
    }
    void ConnectHTTPS(const wchar_t* pServer, const wchar_t* pUserName, const wchar_t* pPassword)
    {
        Connect(pServer, INTERNET_DEFAULT_HTTPS_PORT, pUserName, pPassword);
    }
    void ConnectClose();
    bool Connected() const noexcept { return hConnect != nullptr; }

    static bool InternetAvailable() noexcept;

    // *ppResponse is a malloc'd, zero-filled buffer handed over as soon as it
    // exists: the caller frees it, also when Request throws afterwards.  The
    // answer is followed by a 16-bit zero.  *pResponseLength is set on success.
    void Request(const wchar_t* pVerb, const wchar_t* pObjectName, const wchar_t* pVersion,
                 const wchar_t* pReferrer, const void* pBody, DWORD iBodyLength,
                 unsigned char** ppResponse, DWORD* pResponseLength);

private:
    HINTERNET hInternet = reinterpret_cast<HINTERNET>(-1);
    HINTERNET hConnect = nullptr;
};
