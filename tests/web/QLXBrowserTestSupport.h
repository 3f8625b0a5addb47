// The browser stand-in (platform/browser) for the tests: while a scope is
// alive, browser views are made from build/tests/browser/QLXBROWSER.DLL in
// this process, every call they make is logged, and the test acts as the
// user through the stand-in's window.
#pragma once

#include <windows.h>

#include <exdisp.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "platform/browser/QLXBrowserStandIn.h"
#include "tests/support/QLXTestSupport.h"
#include "web/QLXHTMLView.h"
#include "web/QLXHTMLViewPopup.h"

class QLXBrowserScope {
public:
    explicit QLXBrowserScope(const char* pFail = nullptr)
    {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        tServer = QLXWinFile::GetFullPathNameEx(TEXT("browser\\QLXBROWSER.DLL"));
        pPrevious = QLXHTMLViewServerSet(tServer.c_str());
        // loaded here already, so that every test numbers its browsers from 1
        if (::LoadLibraryW(tServer.c_str()) == nullptr)
            ADD_FAILURE() << "no browser stand-in at " << QLXTestNarrow(tServer);
        Renumber();
        tLog = tDir / TEXT("browser.log");
        ::SetEnvironmentVariableA("QLX_BROWSER_LOG", QLXTestNarrow(tLog).c_str());
        Fail(pFail);
    }
    ~QLXBrowserScope()
    {
        QLXHTMLViewPopup::CloseAll();
        ::SetEnvironmentVariableA("QLX_BROWSER_FAIL", nullptr);
        ::SetEnvironmentVariableA("QLX_BROWSER_LOG", nullptr);
        QLXHTMLViewServerSet(pPrevious);
        ::CoUninitialize();
    }
    QLXBrowserScope(const QLXBrowserScope&) = delete;
    QLXBrowserScope& operator=(const QLXBrowserScope&) = delete;

    // "<call>=<HRESULT>,..." fails those calls from now on (null: none).
    static void Fail(const char* pFail) { ::SetEnvironmentVariableA("QLX_BROWSER_FAIL", pFail); }

    // The log so far, one entry a call: "<browser number> <call> [<argument>]".
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> v;
        std::istringstream in(QLXTestFileExists(tLog) ? QLXTestReadFile(tLog) : std::string());
        for (std::string s; std::getline(in, s);)
            v.push_back(s);
        return v;
    }
    // The entries that begin with one of the prefixes, in order.
    std::vector<std::string> Calls(const std::vector<std::string>& vPrefixes) const
    {
        std::vector<std::string> v;
        for (const std::string& s : Calls())
            for (const std::string& p : vPrefixes)
                if (s.compare(0, p.size(), p) == 0) {
                    v.push_back(s);
                    break;
                }
        return v;
    }
    // A fresh log, and the next browser numbered 1 again.
    void ClearCalls() const
    {
        ::DeleteFileW(tLog.c_str());
        Renumber();
    }
    static void Renumber()
    {
        using ResetFn = void(WINAPI*)();
        HMODULE h = ::GetModuleHandleW(L"QLXBROWSER.DLL");
        if (auto p = h != nullptr ? reinterpret_cast<ResetFn>(
                                        reinterpret_cast<void*>(::GetProcAddress(h, "QLXBrowserStandInReset")))
                                  : nullptr)
            p();
    }

    // Acts as the user or the page on a stand-in window; the events follow
    // through the window's queue.
    static void Control(HWND hBrowser, QLXBrowserControl e, const std::wstring& tText = std::wstring())
    {
        COPYDATASTRUCT c{};
        c.dwData = e;
        c.cbData = static_cast<DWORD>((tText.size() + 1) * sizeof(wchar_t));
        c.lpData = const_cast<wchar_t*>(tText.c_str());
        ::SendMessageW(hBrowser, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&c));
    }
    // Sends one event as laid out to the sinks of a stand-in browser at once.
    HRESULT Fire(IUnknown* pBrowser, DISPID id, DISPPARAMS& rParams) const
    {
        using FireFn = HRESULT(WINAPI*)(IUnknown*, DISPID, DISPPARAMS*);
        HMODULE h = ::GetModuleHandleW(L"QLXBROWSER.DLL");
        auto p = h != nullptr
                     ? reinterpret_cast<FireFn>(reinterpret_cast<void*>(::GetProcAddress(h, "QLXBrowserStandInFire")))
                     : nullptr;
        return p != nullptr ? p(pBrowser, id, &rParams) : E_FAIL;
    }
    // Pumps this thread's messages for a while, so posted events arrive.
    static void Pump(DWORD iMs = 150)
    {
        const DWORD iEnd = ::GetTickCount() + iMs;
        do {
            MSG m;
            while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&m);
                ::DispatchMessageW(&m);
            }
            ::Sleep(10);
        } while (static_cast<LONG>(::GetTickCount() - iEnd) < 0);
    }
    // The visible stand-in windows of this process, newest first.
    static std::vector<HWND> Windows()
    {
        std::vector<HWND> v;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND h, LPARAM l) -> BOOL {
                wchar_t a[64] = {};
                ::GetClassNameW(h, a, 63);
                if (::lstrcmpW(a, QLX_BROWSER_WINDOW_CLASS) == 0 && ::IsWindowVisible(h))
                    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&v));
        return v;
    }
    static std::wstring Title(HWND h)
    {
        wchar_t a[256] = {};
        ::GetWindowTextW(h, a, 255);
        return a;
    }

private:
    QLXTestTempDir tDir;
    QLXString tServer;
    QLXString tLog;
    const TCHAR* pPrevious = nullptr;
};
