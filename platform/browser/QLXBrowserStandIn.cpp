// The Internet Explorer application object for machines without a browser
// that draws pages (Wine's needs an add-on that is not installed here): an
// in-process object with the IWebBrowser2 members the program calls (the
// others answer E_NOTIMPL) and one DWebBrowserEvents2 connection point.
// Each object has a real top-level window, hidden until Visible, that shows
// the URL it was sent to.  The controls of QLXBrowserStandIn.h and the
// export QLXBrowserStandInFire let the tests act as the user and the pages.
#include <windows.h>

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/QLXStandInFactory.h"
#include "platform/QLXStandInLog.h"
#include "platform/browser/QLXBrowserStandIn.h"

namespace {

// Navigations and the window controls take one path: Post puts an Event on the window's queue,
// WindowProc takes it off, and Run fires the matching events at the advised sinks and logs their
// answers. GWLP_USERDATA of the window names the browser that drives it at the moment; a process
// change moves that mark to a second Browser on the same window. Calls from the program pass
// through Planned, which can turn them into failures. DllMain must have stored gModule before
// gFactory creates a browser, since the window class is registered under it, and gObjects keeps
// the library loaded while a browser lives.
LONG gObjects = 0;
LONG gNumber = 0;
HMODULE gModule = nullptr;

// Private message whose lParam carries an Event allocated by Post; WindowProc takes ownership and
// deletes it.
constexpr UINT kEvent = WM_APP + 1;
// Child id of the static that shows the URL, so Run can find it with SetDlgItemTextW even in a
// window taken over from another browser.
constexpr int kUrlId = 100;

std::string Narrow(const std::wstring& t)
{
    // WideCharToMultiByte treats a length of 0 as an error, so the empty text is answered before
    // it is called.
    if (t.empty())
        return std::string();
    // The first call only measures. As the length is passed explicitly, n counts no terminating
    // zero and the string gets exactly the converted bytes.
    const int n = WideCharToMultiByte(CP_UTF8, 0, t.c_str(), static_cast<int>(t.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, t.c_str(), static_cast<int>(t.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The result QLX_BROWSER_FAIL gives the call, S_OK when it names none.
HRESULT Planned(const char* pCall)
{
    // Read afresh on each call, so a test can change the plan while a browser is alive. With
    // "Quit=0x80004005,create=0x80070005", a search for "create" skips the first item (0 to 15),
    // goes on at 16 and answers 0x80070005.
    const std::string s = QLXStandInEnv("QLX_BROWSER_FAIL");
    // The equals sign belongs to the key, so an item for "Navigate2" does not match a search for
    // "Navigate".
    const std::string sCall = std::string(pCall) + "=";
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(',', i);
        if (j == std::string::npos)
            j = s.size();
        const std::string sItem = s.substr(i, j - i);
        // The first matching item wins. Spaces are not trimmed, so an item written after ", " does
        // not match.
        if (sItem.compare(0, sCall.size(), sCall) == 0)
            return static_cast<HRESULT>(std::strtoul(sItem.c_str() + sCall.size(), nullptr, 0));
        // Base 0 accepts both hexadecimal with 0x and decimal. Text that is no number gives 0,
        // which is S_OK.
        i = j + 1;
    }
    return S_OK;
}

class Browser;

// One event on its way through the window's queue.
struct Event {
    // One of the QLXBrowserControl codes, kept as a plain number because it may arrive from
    // another process; Run ignores codes it does not know.
    unsigned uControl;
    std::wstring tText;
};

// Declared ahead because the constructor of Browser needs it, while the window procedure it
// registers needs the complete Browser.
void RegisterClassOnce();

class Browser : public IWebBrowser2, public IConnectionPointContainer, public IConnectionPoint {
public:
    // A new browser with a hidden window of its own, or one that takes over
    // the window of the browser it continues (a process change).
    explicit Browser(HWND hAdopt = nullptr) : iNumber(InterlockedIncrement(&gNumber))
    {
        InterlockedIncrement(&gObjects);
        if (hAdopt != nullptr) {
            hWnd = hAdopt;
        } else {
            RegisterClassOnce();
            // Messages sent during creation reach WindowProc before GWLP_USERDATA is set, which is
            // why its handlers check for a null browser.
            hWnd = CreateWindowExW(0, QLX_BROWSER_WINDOW_CLASS, L"about:blank", WS_OVERLAPPEDWINDOW, 80, 60, 640, 360,
                                   nullptr, nullptr, gModule, nullptr);
            if (hWnd != nullptr) {
                HWND hUrl = CreateWindowExW(0, L"STATIC", L"about:blank", WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 12,
                                            600, 60, hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUrlId)),
                                            gModule, nullptr);
                SendMessageW(hUrl, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
                CreateWindowExW(0, L"STATIC", L"(a stand-in browser: no page is drawn)", WS_CHILD | WS_VISIBLE | SS_LEFT,
                                12, 80, 600, 20, hWnd, nullptr, gModule, nullptr);
            }
        }
        if (hWnd != nullptr)
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        Record("created");
    }
    // Unadvised sinks have left null entries. The window is destroyed only by the browser that
    // still drives it, so the old browser of a process change can go without closing the window
    // its successor uses.
    virtual ~Browser()
    {
        for (IDispatch* p : vSinks)
            if (p != nullptr)
                p->Release();
        if (hWnd != nullptr && reinterpret_cast<Browser*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA)) == this) {
            // Cleared first, so that messages sent while the window is being destroyed do not
            // reach an object already in its destructor.
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            DestroyWindow(hWnd);
        }
        InterlockedDecrement(&gObjects);
    }

    HWND Window() const noexcept { return hWnd; }
    // False once another browser has taken the window over, although hWnd still holds the handle.
    bool Driving() const noexcept
    {
        return hWnd != nullptr && reinterpret_cast<Browser*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA)) == this;
    }

    void Record(const std::string& sLine) const
    {
        // The number in front tells the browsers of one log apart: "1 created", then "2 created"
        // after a process change.
        QLXStandInRecord("QLX_BROWSER_LOG", std::to_string(iNumber) + " " + sLine);
    }
    // Logs the call before looking up its planned result, so a call made to fail still leaves its
    // line, followed by one such as "1 failed 0x80004005". The caller must stop when the result is
    // a failure.
    HRESULT Call(const char* pCall, const std::string& sArgument = std::string()) const
    {
        Record(sArgument.empty() ? std::string(pCall) : std::string(pCall) + " " + sArgument);
        const HRESULT hr = Planned(pCall);
        if (FAILED(hr)) {
            char a[32];
            std::snprintf(a, sizeof(a), "0x%08lx", static_cast<unsigned long>(hr));
            Record(std::string("failed ") + a);
        }
        return hr;
    }

    // Calls every advised sink; the list is copied first, since a sink may
    // leave (a process change) while it handles the event.
    void Fire(DISPID id, DISPPARAMS& rParams)
    {
        // Each sink in the copy gets a reference of its own, so one that is unadvised by an
        // earlier sink stays alive and still receives this event.
        std::vector<IDispatch*> v;
        for (IDispatch* p : vSinks)
            if (p != nullptr) {
                p->AddRef();
                v.push_back(p);
            }
        for (IDispatch* p : v) {
            // The sinks share one parameter block: a cancel flag set by one is seen and can be
            // changed by the next. What Invoke returns is ignored.
            p->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &rParams, nullptr, nullptr, nullptr);
            p->Release();
        }
    }

    void Post(unsigned uControl, const std::wstring& tText)
    {
        // The queue owns the event once it is posted and WindowProc deletes it; if there is no
        // window or posting fails, it is freed here.
        auto* p = new Event{uControl, tText};
        if (hWnd == nullptr || !PostMessageW(hWnd, kEvent, 0, reinterpret_cast<LPARAM>(p)))
            delete p;
    }

    void Run(const Event& r);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IWebBrowser) ||
            IsEqualIID(riid, IID_IWebBrowserApp) || IsEqualIID(riid, IID_IWebBrowser2))
            *ppv = static_cast<IWebBrowser2*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&lRefs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because lRefs is gone after the delete.
        const LONG n = InterlockedDecrement(&lRefs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Late-bound callers get nothing here: the members work only through the interface's own
    // methods.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IWebBrowser: what the program calls.
    HRESULT STDMETHODCALLTYPE Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT* Headers) override
    {
        std::wstring tHeaders;
        // Headers are taken only from a plain text variant; any other kind counts as no headers.
        // They appear in the log but are not passed on to the event.
        if (Headers != nullptr && Headers->vt == VT_BSTR && Headers->bstrVal != nullptr)
            tHeaders = Headers->bstrVal;
        const std::wstring tURL = URL != nullptr ? URL : L"";
        const HRESULT hr = Call("Navigate", Narrow(tURL) + (tHeaders.empty() ? "" : " headers=" + Narrow(tHeaders)));
        if (SUCCEEDED(hr))
            Post(QLXBrowserClick, tURL);
        return hr;
    }
// Commas within a parameter list sit inside its parentheses, so the macro still receives a single
// argument. Calls defined this way leave no log line and ignore QLX_BROWSER_FAIL.
#define QLX_NOTIMPL(decl) \
    HRESULT STDMETHODCALLTYPE decl override { return E_NOTIMPL; }
    QLX_NOTIMPL(GoBack())
    QLX_NOTIMPL(GoForward())
    QLX_NOTIMPL(GoHome())
    QLX_NOTIMPL(GoSearch())
    QLX_NOTIMPL(Refresh())
    QLX_NOTIMPL(Refresh2(VARIANT*))
    QLX_NOTIMPL(Stop())
    QLX_NOTIMPL(get_Application(IDispatch**))
    QLX_NOTIMPL(get_Parent(IDispatch**))
    QLX_NOTIMPL(get_Container(IDispatch**))
    QLX_NOTIMPL(get_Document(IDispatch**))
    QLX_NOTIMPL(get_TopLevelContainer(VARIANT_BOOL*))
    QLX_NOTIMPL(get_Type(BSTR*))
    QLX_NOTIMPL(get_Left(LONG*))
    QLX_NOTIMPL(put_Left(LONG))
    QLX_NOTIMPL(get_Top(LONG*))
    QLX_NOTIMPL(put_Top(LONG))
    QLX_NOTIMPL(get_Width(LONG*))
    QLX_NOTIMPL(put_Width(LONG))
    QLX_NOTIMPL(get_Height(LONG*))
    QLX_NOTIMPL(put_Height(LONG))
    QLX_NOTIMPL(get_LocationName(BSTR*))
    QLX_NOTIMPL(get_LocationURL(BSTR*))
    QLX_NOTIMPL(get_Busy(VARIANT_BOOL*))

    // IWebBrowserApp
    HRESULT STDMETHODCALLTYPE Quit() override
    {
        const HRESULT hr = Call("Quit");
        if (SUCCEEDED(hr) && Driving())
            ShowWindow(hWnd, SW_HIDE);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* pHWND) override
    {
        if (pHWND == nullptr)
            return E_POINTER;
        // Planned is used directly instead of Call, so this query can be made to fail but adds no
        // line to the log.
        const HRESULT hr = Planned("get_HWND");
        if (FAILED(hr))
            return hr;
        *pHWND = reinterpret_cast<SHANDLE_PTR>(hWnd);
        return S_OK;
    }
    // Asks the window itself, so the answer also follows a hide by Quit, QLXBrowserClose or
    // QLXBrowserHide.
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* pBool) override
    {
        if (pBool == nullptr)
            return E_POINTER;
        const HRESULT hr = Planned("get_Visible");
        if (FAILED(hr))
            return hr;
        *pBool = hWnd != nullptr && IsWindowVisible(hWnd) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // VARIANT_TRUE is -1, so showing the browser is logged as "put_Visible -1" and hiding it as
    // "put_Visible 0". Any other value than 0 shows the window.
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL Value) override
    {
        const HRESULT hr = Call("put_Visible", std::to_string(Value));
        if (SUCCEEDED(hr) && hWnd != nullptr) {
            ShowWindow(hWnd, Value != VARIANT_FALSE ? SW_SHOW : SW_HIDE);
            // Paints at once instead of waiting for the program's next message loop.
            if (Value != VARIANT_FALSE)
                UpdateWindow(hWnd);
        }
        return hr;
    }
    // Like the menu bar, full screen and address bar setters, this records the value and leaves
    // the window as it is.
    HRESULT STDMETHODCALLTYPE put_ToolBar(int Value) override { return Call("put_ToolBar", std::to_string(Value)); }
    HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL Value) override
    {
        return Call("put_MenuBar", std::to_string(Value));
    }
    HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL Value) override
    {
        return Call("put_FullScreen", std::to_string(Value));
    }
    QLX_NOTIMPL(ClientToWindow(int*, int*))
    QLX_NOTIMPL(PutProperty(BSTR, VARIANT))
    QLX_NOTIMPL(GetProperty(BSTR, VARIANT*))
    QLX_NOTIMPL(get_Name(BSTR*))
    QLX_NOTIMPL(get_FullName(BSTR*))
    QLX_NOTIMPL(get_Path(BSTR*))
    QLX_NOTIMPL(get_StatusBar(VARIANT_BOOL*))
    QLX_NOTIMPL(put_StatusBar(VARIANT_BOOL))
    QLX_NOTIMPL(get_StatusText(BSTR*))
    QLX_NOTIMPL(put_StatusText(BSTR))
    QLX_NOTIMPL(get_ToolBar(int*))
    QLX_NOTIMPL(get_MenuBar(VARIANT_BOOL*))
    QLX_NOTIMPL(get_FullScreen(VARIANT_BOOL*))

    // IWebBrowser2
    HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL Value) override
    {
        return Call("put_AddressBar", std::to_string(Value));
    }
    QLX_NOTIMPL(Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*))
    QLX_NOTIMPL(QueryStatusWB(OLECMDID, OLECMDF*))
    QLX_NOTIMPL(ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*))
    QLX_NOTIMPL(ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*))
    QLX_NOTIMPL(get_ReadyState(READYSTATE*))
    QLX_NOTIMPL(get_Offline(VARIANT_BOOL*))
    QLX_NOTIMPL(put_Offline(VARIANT_BOOL))
    QLX_NOTIMPL(get_Silent(VARIANT_BOOL*))
    QLX_NOTIMPL(put_Silent(VARIANT_BOOL))
    QLX_NOTIMPL(get_RegisterAsBrowser(VARIANT_BOOL*))
    QLX_NOTIMPL(put_RegisterAsBrowser(VARIANT_BOOL))
    QLX_NOTIMPL(get_RegisterAsDropTarget(VARIANT_BOOL*))
    QLX_NOTIMPL(put_RegisterAsDropTarget(VARIANT_BOOL))
    QLX_NOTIMPL(get_TheaterMode(VARIANT_BOOL*))
    QLX_NOTIMPL(put_TheaterMode(VARIANT_BOOL))
    QLX_NOTIMPL(get_AddressBar(VARIANT_BOOL*))
    QLX_NOTIMPL(get_Resizable(VARIANT_BOOL*))
    QLX_NOTIMPL(put_Resizable(VARIANT_BOOL))
#undef QLX_NOTIMPL

    // IConnectionPointContainer: the one events point.
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    // The browser is its own connection point, so the caller gets a further reference to the same
    // object.
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (ppCP == nullptr)
            return E_POINTER;
        *ppCP = nullptr;
        if (!IsEqualIID(riid, DIID_DWebBrowserEvents2))
            return CONNECT_E_NOCONNECTION;
        *ppCP = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }

    // IConnectionPoint (its IUnknown is the browser's)
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override
    {
        if (pIID == nullptr)
            return E_POINTER;
        *pIID = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** pp) override
    {
        if (pp == nullptr)
            return E_POINTER;
        *pp = static_cast<IConnectionPointContainer*>(this);
        AddRef();
        return S_OK;
    }
    // The cookie is the sink's place in vSinks plus one: the first sink gets 1 and the second 2,
    // and 0 stays free to mean none.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (pUnkSink == nullptr || pdwCookie == nullptr)
            return E_POINTER;
        *pdwCookie = 0;
        HRESULT hr = Call("Advise");
        if (FAILED(hr))
            return hr;
        IDispatch* p = nullptr;
        // The sink must answer for the events interface itself; offering only IDispatch is
        // refused. The reference gained here is the one vSinks keeps.
        hr = pUnkSink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&p));
        if (FAILED(hr) || p == nullptr)
            return CONNECT_E_CANNOTCONNECT;
        vSinks.push_back(p);
        *pdwCookie = static_cast<DWORD>(vSinks.size());
        Record("cookie " + std::to_string(*pdwCookie));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override
    {
        HRESULT hr = Call("Unadvise", std::to_string(dwCookie));
        if (FAILED(hr))
            return hr;
        // Tested for 0 before 1 is subtracted, which would otherwise wrap around. Unadvising the
        // same cookie twice gives CONNECT_E_NOCONNECTION the second time.
        if (dwCookie == 0 || dwCookie > vSinks.size() || vSinks[dwCookie - 1] == nullptr)
            return CONNECT_E_NOCONNECTION;
        IDispatch* p = vSinks[dwCookie - 1];
        // The entry is emptied, not erased, so the other sinks' cookies stay right and no cookie
        // is given out twice. This happens before Release, which may run code that calls back into
        // the browser.
        vSinks[dwCookie - 1] = nullptr;
        p->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    // Starts at 0: the creator takes the first reference itself.
    LONG lRefs = 0;
    const LONG iNumber;
    HWND hWnd = nullptr;
    std::vector<IDispatch*> vSinks;  // by cookie - 1; null once unadvised
};

// A by-reference variant argument holding a text.
struct TextArg {
    explicit TextArg(const std::wstring& t)
    {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(t.c_str());
    }
    ~TextArg() { VariantClear(&v); }
    VARIANT v;
};

// The argument only points at the target and owns nothing, so it needs no VariantClear, but the
// target must outlive the Fire call.
void ByRef(VARIANT& rArg, VARIANT* pTarget)
{
    VariantInit(&rArg);
    rArg.vt = VT_BYREF | VT_VARIANT;
    rArg.pvarVal = pTarget;
}

// Takes no reference of its own: the object has to stay alive through the event by other means.
void Dispatch(VARIANT& rArg, IDispatch* p)
{
    VariantInit(&rArg);
    rArg.vt = VT_DISPATCH;
    rArg.pdispVal = p;
}

// The sinks write their answer through this pointer, and Run reads it after Fire returns.
void Cancel(VARIANT& rArg, VARIANT_BOOL* p)
{
    VariantInit(&rArg);
    rArg.vt = VT_BYREF | VT_BOOL;
    rArg.pboolVal = p;
}

// Runs on the window's thread. The caller must hold a reference, since a sink may release the
// browser in the middle of an event.
void Browser::Run(const Event& r)
{
    IDispatch* pFrame = static_cast<IWebBrowser2*>(this);
    switch (r.uControl) {
    case QLXBrowserClick: {
        TextArg url(r.tText), target(L""), headers(L"");
        VARIANT flags, post;
        VariantInit(&flags);
        flags.vt = VT_I4;
        flags.lVal = 0;
        VariantInit(&post);
        VARIANT_BOOL bCancel = VARIANT_FALSE;
        // DISPPARAMS lists arguments from last to first: a[0] is the cancel flag, the last
        // parameter, and a[6] the browser object, the first.
        VARIANT a[7];
        Cancel(a[0], &bCancel);
        ByRef(a[1], &headers.v);
        ByRef(a[2], &post);
        ByRef(a[3], &target.v);
        ByRef(a[4], &flags);
        ByRef(a[5], &url.v);
        Dispatch(a[6], pFrame);
        DISPPARAMS dp{a, nullptr, 7, 0};
        Fire(DISPID_BEFORENAVIGATE2, dp);
        Record(std::string("BeforeNavigate2 ") + Narrow(r.tText) + (bCancel != VARIANT_FALSE ? " cancelled" : " followed"));
        if (bCancel != VARIANT_FALSE)
            break;
        // Changes the child control, whose messages do not pass through WindowProc, so no title
        // line is logged for it.
        SetDlgItemTextW(hWnd, kUrlId, r.tText.c_str());
        VARIANT b[2];
        ByRef(b[0], &url.v);
        Dispatch(b[1], pFrame);
        DISPPARAMS dp2{b, nullptr, 2, 0};
        Fire(DISPID_NAVIGATECOMPLETE2, dp2);
        // the page's own title, which the browser shows on every navigation
        SetWindowTextW(hWnd, r.tText.c_str());
        Fire(DISPID_DOCUMENTCOMPLETE, dp2);
        break;
    }
    case QLXBrowserClose: {
        // Hidden before the event goes out, so a sink that asks get_Visible during OnQuit is told
        // false.
        ShowWindow(hWnd, SW_HIDE);
        DISPPARAMS dp{nullptr, nullptr, 0, 0};
        Fire(DISPID_ONQUIT, dp);
        break;
    }
    case QLXBrowserHide:
        ShowWindow(hWnd, SW_HIDE);
        break;
    case QLXBrowserNewWindow: {
        // A sink may put a browser of its own here; the reference it hands over is released at the
        // end of the case.
        IDispatch* pNew = nullptr;
        VARIANT_BOOL bCancel = VARIANT_FALSE;
        VARIANT a[5];
        VariantInit(&a[1]);
        a[1].vt = VT_BYREF | VT_DISPATCH;
        a[1].ppdispVal = &pNew;
        Cancel(a[0], &bCancel);
        DISPPARAMS dp{a, nullptr, 2, 0};
        Fire(DISPID_NEWWINDOW2, dp);
        Record(std::string("NewWindow2 ") + (bCancel != VARIANT_FALSE ? "cancelled" : "opened"));
        // Reset so that the answer to NewWindow3 is logged on its own, whatever NewWindow2 was
        // told.
        bCancel = VARIANT_FALSE;
        TextArg context(L"about:blank"), url(r.tText);
        VARIANT b[5];
        // These are plain copies of the variants; the strings still belong to url and context,
        // which free them, so b must not be cleared.
        b[0] = url.v;
        b[1] = context.v;
        VariantInit(&b[2]);
        b[2].vt = VT_UI4;
        b[2].ulVal = 0x6;
        Cancel(b[3], &bCancel);
        // Points at the same pNew, so a NewWindow3 sink sees what a NewWindow2 sink stored there.
        b[4] = a[1];
        DISPPARAMS dp3{b, nullptr, 5, 0};
        Fire(DISPID_NEWWINDOW3, dp3);
        Record(std::string("NewWindow3 ") + (bCancel != VARIANT_FALSE ? "cancelled" : "opened"));
        if (pNew != nullptr)
            pNew->Release();
        break;
    }
    case QLXBrowserNewProcess: {
        // The constructor already moves the window to pNext, so a sink that uses the new browser
        // during the event finds it working.
        auto* pNext = new Browser(hWnd);
        pNext->AddRef();
        // Starts as cancelled: the change goes through only if a sink sets the flag to false.
        VARIANT_BOOL bCancel = VARIANT_TRUE;
        VARIANT a[3];
        Cancel(a[0], &bCancel);
        Dispatch(a[1], static_cast<IWebBrowser2*>(pNext));
        VariantInit(&a[2]);
        a[2].vt = VT_I4;
        a[2].lVal = 1;
        DISPPARAMS dp{a, nullptr, 3, 0};
        Fire(DISPID_NEWPROCESS, dp);
        Record(std::string("NewProcess ") + (bCancel != VARIANT_FALSE ? "cancelled" : "continued"));
        // the window now belongs to the new browser unless the change was refused
        if (bCancel != VARIANT_FALSE)
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // A sink that goes on with the new browser must hold a reference by now. After a refusal
        // with none held, pNext is deleted here, and as the window is marked as this browser's
        // again, its destructor leaves the window alone.
        pNext->Release();
        break;
    }
    default:
        break;
    }
}

LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Looked up for each message, because a process change can put another browser behind the same
    // window.
    auto* pBrowser = reinterpret_cast<Browser*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    switch (uMsg) {
    case kEvent: {
        auto* p = reinterpret_cast<Event*>(lParam);
        if (pBrowser != nullptr && p != nullptr) {
            // Keeps the browser alive until Run has returned, even if a sink drops the program's
            // last reference.
            pBrowser->AddRef();
            pBrowser->Run(*p);
            pBrowser->Release();
        }
        // Freed even when no browser is left to run it.
        delete p;
        return 0;
    }
    case WM_COPYDATA: {
        const auto* pData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (pBrowser == nullptr || pData == nullptr)
            return FALSE;
        std::wstring t;
        // The sender's buffer is valid only during this message, so the text is copied and the
        // event runs later from the queue. cbData counts bytes: "ab" with its zero is 6 bytes, so
        // 3 characters are taken and the loop below leaves 2.
        if (pData->lpData != nullptr && pData->cbData >= sizeof(wchar_t))
            t.assign(static_cast<const wchar_t*>(pData->lpData), pData->cbData / sizeof(wchar_t));
        while (!t.empty() && t.back() == 0)
            t.pop_back();
        pBrowser->Post(static_cast<unsigned>(pData->dwData), t);
        return TRUE;
    }
    case WM_CLOSE:
        // closing the window by hand ends the browser, as Internet Explorer does
        if (pBrowser != nullptr)
            pBrowser->Post(QLXBrowserClose, std::wstring());
        // DefWindowProcW would destroy the window here; returning 0 leaves it to the browser's
        // destructor.
        return 0;
    case WM_SETTEXT:
        // Logged before DefWindowProcW, called after the switch, really sets the title.
        if (pBrowser != nullptr && lParam != 0)
            pBrowser->Record("title " + Narrow(reinterpret_cast<const wchar_t*>(lParam)));
        break;
    case WM_WINDOWPOSCHANGING: {
        const auto* pPos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // A raise is a move to the top of the z-order that changes neither place nor size. Showing
        // and hiding also pass through this message and are left out by their own flags, so
        // put_Visible does not log a raise.
        const UINT uRaise = SWP_NOMOVE | SWP_NOSIZE;
        if (pBrowser != nullptr && pPos != nullptr && (pPos->flags & SWP_NOZORDER) == 0 &&
            (pPos->flags & uRaise) == uRaise && (pPos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) == 0 &&
            pPos->hwndInsertAfter == HWND_TOP)
            pBrowser->Record("raise");
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void RegisterClassOnce()
{
    WNDCLASSW c{};
    // The class stays registered after the first browser, and later ones find it here.
    if (GetClassInfoW(gModule, QLX_BROWSER_WINDOW_CLASS, &c))
        return;
    c.lpfnWndProc = &WindowProc;
    c.hInstance = gModule;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The window class convention for a system colour is its index plus one, so that index 0 is
    // not taken for no brush.
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    c.lpszClassName = QLX_BROWSER_WINDOW_CLASS;
    RegisterClassW(&c);
}

class Factory : public QLXStandInFactory {
protected:
    HRESULT Create(REFIID riid, void** ppv) override
    {
        // There is no browser yet, and so no number: a planned failure of "create" leaves no log
        // line.
        const HRESULT hrPlanned = Planned("create");
        if (FAILED(hrPlanned))
            return hrPlanned;
        auto* p = new Browser();
        // Counts go 0, 1 here, 2 after a successful QueryInterface and 1 after Release, which is
        // the caller's. If the interface is refused, Release brings the count to 0 and deletes the
        // browser.
        p->AddRef();
        const HRESULT hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }
};

Factory gFactory;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hModule, DWORD dwReason, LPVOID)
{
    // The constructor and RegisterClassOnce both use this handle, so that the class is found under
    // the module that registered it.
    if (dwReason == DLL_PROCESS_ATTACH)
        gModule = hModule;
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_InternetExplorer))
        return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(riid, ppv);
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    return gObjects == 0 ? S_OK : S_FALSE;
}

// Sends one event, as the tests lay it out, to every sink advised on the
// browser (an object of this library), at once.
extern "C" HRESULT WINAPI QLXBrowserStandInFire(IUnknown* pBrowser, DISPID id, DISPPARAMS* pParams)
{
    if (pBrowser == nullptr || pParams == nullptr)
        return E_POINTER;
    IWebBrowser2* p = nullptr;
    if (FAILED(pBrowser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&p))) || p == nullptr)
        return E_NOINTERFACE;
    // Unlike Post this skips the queue, so the sinks run on the caller's thread before the
    // function returns, and nothing is logged. The cast holds only for an object made by this
    // library in the same process.
    static_cast<Browser*>(p)->Fire(id, *pParams);
    p->Release();
    return S_OK;
}

// Numbers the next browser 1 again (each test starts its log afresh).
extern "C" void WINAPI QLXBrowserStandInReset()
{
    // Browsers still alive keep their numbers, so one of them can share a number with a new
    // browser in the log.
    InterlockedExchange(&gNumber, 0);
}
