// Web pages in a browser window of their own: the program drives the
// Internet Explorer application object through automation and receives its
// events.  QLXHTMLViewEx owns the browser object, QLXHTMLViewEvents receives
// its DWebBrowserEvents2 events, and QLXHTMLView ties the two together and
// turns the events into virtual operations that subclasses override.
//
// Everything runs on the user-interface thread (an apartment-threaded COM
// apartment); events arrive while that thread dispatches messages.  Every
// failure throws a QLXFatalError with the operation as its location.
#pragma once

#include <windows.h>

#include <exdisp.h>
#include <oaidl.h>

#include "framework/core/QLXString.h"

// Where the browser objects come from: null (the default) asks COM for
// Internet Explorer; a library path creates them from that in-process
// library's class factory instead (the tests' stand-in).  The library stays
// loaded for the rest of the process.  Returns the previous path.
const TCHAR* QLXHTMLViewServerSet(const TCHAR* pLibrary) noexcept;

// The browser application object.
class QLXHTMLViewEx {
public:
    // Creates the browser (its window hidden); "Unable to Instantiate
    // QLXHTMLViewEx: 0x%08x" when it cannot.
    QLXHTMLViewEx();
    // Quits the browser (closing its window) and releases it.
    virtual ~QLXHTMLViewEx();
    QLXHTMLViewEx(const QLXHTMLViewEx&) = delete;
    QLXHTMLViewEx& operator=(const QLXHTMLViewEx&) = delete;

    void AddressBarSet(bool bOn);
    void FullScreenSet(bool bOn);
    void MenuBarSet(bool bOn);
    void ToolBarSet(bool bOn);
    void VisibleSet(bool bOn);
    bool VisibleGet();
    // The browser's top-level window.
    HWND Window();
    // Navigates to the URL; pHeaders (null: none) go with the request.
    void Navigate(const TCHAR* pURL, const TCHAR* pHeaders = nullptr);
    // The browser continues in another process: pBrowser becomes the
    // current browser, the old one is kept as the previous.
    void NewProcessSet(IUnknown* pBrowser);
    // Connects pSink to the browser's connection point for riid; answers the
    // first failure or the result of the advise.
    HRESULT Advise(IUnknown* pSink, REFIID riid, DWORD* pCookie);
    HRESULT UnAdvise(REFIID riid, DWORD iCookie);

    IWebBrowser2* Browser() const noexcept { return pBrowser; }
    IWebBrowser2* PreviousBrowser() const noexcept { return pPrevious; }
    HRESULT LastResult() const noexcept { return hrLast; }

private:
    HRESULT hrLast = S_OK;
    IWebBrowser2* pBrowser = nullptr;
    IWebBrowser2* pPrevious = nullptr;
};

class QLXHTMLView;

// The event sink: a COM object of its own whose dispatch part receives
// DWebBrowserEvents2.  It deletes itself with its last reference.
class QLXHTMLViewEvents : public IUnknown {
public:
    QLXHTMLViewEvents() noexcept;
    QLXHTMLViewEvents(const QLXHTMLViewEvents&) = delete;
    QLXHTMLViewEvents& operator=(const QLXHTMLViewEvents&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    void Advise(QLXHTMLViewEx& rBrowser);
    void UnAdvise(QLXHTMLViewEx& rBrowser);
    void View(QLXHTMLView* pView) noexcept { pTarget = pView; }

    // How many sinks are alive in the process.
    static LONG Objects() noexcept;

    class QLXHTMLViewEvents1 : public IDispatch {
    public:
        explicit QLXHTMLViewEvents1(QLXHTMLViewEvents& rOwner) noexcept : rOuter(rOwner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pCount) override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iInfo, LCID lcid, ITypeInfo** ppInfo) override;
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* pNames, UINT cNames, LCID lcid,
                                                DISPID* pIds) override;
        // Hands the events of the table to the view; an event whose
        // arguments are not laid out as the table says is ignored.  S_OK always.
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pParams,
                                         VARIANT* pResult, EXCEPINFO* pException, UINT* pArgError) override;

    private:
        QLXHTMLViewEvents& rOuter;
    };

private:
    virtual ~QLXHTMLViewEvents();

    LONG lRefs = 0;
    IUnknown* pControlling;
    DWORD iCookie = 0;
    QLXHTMLViewEvents1 tDispatch;
    QLXHTMLView* pTarget = nullptr;
};

// A browser window and its events as virtual operations.  The window is
// created hidden; users set its bars and title, navigate and show it.
class QLXHTMLView {
public:
    // A browser that cannot be made leaves a view without one: each
    // forwarder then throws the creation's "Unable to Instantiate
    // QLXHTMLViewEx: 0x%08x".
    QLXHTMLView();
    // Disconnects the sink and quits the browser.
    virtual ~QLXHTMLView();
    QLXHTMLView(const QLXHTMLView&) = delete;
    QLXHTMLView& operator=(const QLXHTMLView&) = delete;

    // The events; the defaults show what arrived with QLXApp::Debug and
    // leave the cancel value alone.  NewProcess moves the sink to the new
    // browser.
    virtual void BeforeNavigate2(IDispatch* pFrame, const TCHAR* pURL, long iFlags, const TCHAR* pTargetFrame,
                                 VARIANT* pPostData, const TCHAR* pHeaders, VARIANT_BOOL* pCancel);
    virtual void DocumentComplete(IDispatch* pFrame, const TCHAR* pURL);
    virtual void NavigateComplete2(IDispatch* pFrame, const TCHAR* pURL);
    virtual void NewProcess(long iCause, IUnknown* pNewBrowser, VARIANT_BOOL* pCancel);
    virtual void NewWindow(IDispatch** ppNewWindow, VARIANT_BOOL* pCancel, DWORD iFlags, const TCHAR* pURLContext,
                           const TCHAR* pURL);
    virtual void OnQuit();

    void AddressBarSet(bool bOn);
    void FullScreenSet(bool bOn);
    void MenuBarSet(bool bOn);
    void ToolBarSet(bool bOn);
    void VisibleSet(bool bOn);
    bool VisibleGet();
    void Navigate(const TCHAR* pURL, const TCHAR* pHeaders = nullptr);
    // The browser window's title.
    void TitleSet(const TCHAR* pText);
    // Raises the browser window to the top of the z-order (not topmost).
    void WindowTopMost();
    IWebBrowser2* Browser();
    // The browser object; null when its creation failed.
    QLXHTMLViewEx* BrowserObject() const noexcept { return pBrowser; }

private:
    QLXHTMLViewEx& Ex();

    QLXHTMLViewEx* pBrowser = nullptr;
    QLXHTMLViewEvents* pSink = nullptr;
    HRESULT hrCreate = S_OK;
};
