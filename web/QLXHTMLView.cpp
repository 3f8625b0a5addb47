/*
 * Creates an Internet Explorer object, drives it through IWebBrowser2 and turns its events into
 * virtual calls on a view. A view's commands pass through Ex() to the QLXHTMLViewEx that holds the
 * browser pointer, where a failed HRESULT becomes a thrown QLXFatalError. Events take the other
 * way: the browser calls Invoke on the sink's dispatch part, which checks the arguments, unpacks
 * them and calls the view. The sink lives by reference count, held by the browser's connection
 * point, so the view cuts the sink's back pointer before it disconnects, and only then quits the
 * browser.
 */
#include "web/QLXHTMLView.h"

#include <exdispid.h>
#include <ocidl.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

namespace {

// Only the pointer is kept, so the caller's path text must stay valid while it is set. Views that
// already exist keep the browser they have.
const TCHAR* pBrowserServer = nullptr;
LONG iSinks = 0;

const TCHAR* const kCreate = TEXT("QLXHTMLViewEx::QLXHTMLViewEx()");

HRESULT BrowserCreate(IWebBrowser2** ppBrowser)
{
    *ppBrowser = nullptr;
    void* pObject = nullptr;
    HRESULT hr = E_FAIL;
    if (pBrowserServer == nullptr) {
        const DWORD iContext = QLXApp::IsWinVista()
                                   ? CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_ACTIVATE_32_BIT_SERVER
                                   : CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
        hr = ::CoCreateInstance(CLSID_InternetExplorer, nullptr, iContext, IID_IWebBrowser2, &pObject);
    } else {
        // kept loaded: its window class and objects may outlive any one view
        HMODULE hServer = QLXDLLLoadLibrary(pBrowserServer);
        if (hServer == nullptr) {
            // The loader's error is wrapped so that callers see one kind of code: error 126,
            // module not found, becomes 0x8007007E.
            const QLXOSCode e = QLXLastError();
            return HRESULT_FROM_WIN32(e.iCode);
        }
        using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        auto pGet =
            reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(::GetProcAddress(hServer, "DllGetClassObject")));
        IClassFactory* pFactory = nullptr;
        // Calling DllGetClassObject directly takes the class from this library without asking the
        // registry. A library that does not export it gives 0x8007007F instead of a call through
        // null.
        hr = pGet != nullptr ? pGet(CLSID_InternetExplorer, IID_IClassFactory, reinterpret_cast<void**>(&pFactory))
                             : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
        if (SUCCEEDED(hr)) {
            hr = pFactory->CreateInstance(nullptr, IID_IWebBrowser2, &pObject);
            pFactory->Release();
        }
    }
    if (SUCCEEDED(hr) && pObject == nullptr)
        hr = E_NOINTERFACE;
    *ppBrowser = static_cast<IWebBrowser2*>(pObject);
    return hr;
}

// Automation's true is -1, with all 16 bits set, not 1, so a C++ bool must not be passed as it is.
VARIANT_BOOL Bool(bool b) noexcept
{
    return b ? VARIANT_TRUE : VARIANT_FALSE;
}

// pFormat must take exactly one unsigned value, the HRESULT. Success codes other than S_OK, such
// as S_FALSE, pass without a throw. Callers must free what they hold first, since this may not
// return.
void Check(HRESULT hr, const TCHAR* pLocation, const TCHAR* pFormat)
{
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), pLocation, pFormat, static_cast<unsigned>(hr));
}

// The text a by-reference argument refers to; empty when it holds none.
QLXString RefText(const VARIANT& rArg)
{
    // Call this only after Laid has accepted the argument, since pvarVal is followed unchecked.
    // The conversion writes to a local variant, which leaves the browser's own value as it was.
    VARIANT v;
    ::VariantInit(&v);
    QLXString t;
    if (SUCCEEDED(::VariantChangeType(&v, rArg.pvarVal, 0, VT_BSTR)) && v.bstrVal != nullptr)
        t = v.bstrVal;
    ::VariantClear(&v);
    return t;
}

long RefLong(const VARIANT& rArg)
{
    VARIANT v;
    ::VariantInit(&v);
    long i = 0;
    if (SUCCEEDED(::VariantChangeType(&v, rArg.pvarVal, 0, VT_I4)))
        i = v.lVal;
    ::VariantClear(&v);
    return i;
}

// The layout of one event's arguments, last argument first.
bool Laid(const DISPPARAMS* p, std::initializer_list<VARTYPE> vTypes)
{
    if (p == nullptr || p->cArgs != vTypes.size() || (p->cArgs > 0 && p->rgvarg == nullptr))
        return false;
    UINT i = 0;
    for (VARTYPE t : vTypes) {
        // The types are listed in rgvarg's order, the reverse of the event's declaration:
        // NavigateComplete2 with object and URL must match {kRef, VT_DISPATCH}, the URL at index 0
        // and the object at 1.
        const VARIANT& r = p->rgvarg[i++];
        if (r.vt != t)
            return false;
        // every reference must lead somewhere
        if ((t & VT_BYREF) != 0 && r.byref == nullptr)
            return false;
    }
    // Pointers passed by value are not tested: a VT_BSTR or VT_DISPATCH may still be null, and the
    // code that uses them has to expect it.
    return true;
}

constexpr VARTYPE kRef = VT_BYREF | VT_VARIANT;
constexpr VARTYPE kCancel = VT_BYREF | VT_BOOL;

} // namespace

const TCHAR* QLXHTMLViewServerSet(const TCHAR* pLibrary) noexcept
{
    const TCHAR* p = pBrowserServer;
    pBrowserServer = pLibrary;
    return p;
}

// ---- QLXHTMLViewEx

QLXHTMLViewEx::QLXHTMLViewEx()
{
    hrLast = BrowserCreate(&pBrowser);
    if (FAILED(hrLast)) {
        // A constructor that throws gets no destructor call, so a pointer that came back along
        // with a failure has to be released here.
        if (pBrowser != nullptr)
            pBrowser->Release();
        pBrowser = nullptr;
        Check(hrLast, kCreate, TEXT("Unable to Instantiate QLXHTMLViewEx: 0x%08x"));
    }
}

QLXHTMLViewEx::~QLXHTMLViewEx()
{
    if (pBrowser != nullptr) {
        // Quit goes to the current browser only; the previous one is merely released. A failure is
        // logged, not thrown, as an exception leaving this destructor would end the program.
        const HRESULT hr = pBrowser->Quit();
        if (FAILED(hr))
            QLXErrorLogQuiet(TEXT("QLXHTMLViewEx::~QLXHTMLViewEx()"), TEXT("Unable to quit browser: 0x%08x"),
                             static_cast<unsigned>(hr));
        pBrowser->Release();
        pBrowser = nullptr;
    }
    if (pPrevious != nullptr)
        pPrevious->Release();
    pPrevious = nullptr;
}

void QLXHTMLViewEx::AddressBarSet(bool bOn)
{
    // The result goes into hrLast before the check, so LastResult() still tells it after a throw.
    // The other setters work the same way.
    hrLast = pBrowser->put_AddressBar(Bool(bOn));
    Check(hrLast, TEXT("QLXHTMLViewEx::AddressBarSet()"), TEXT("Unable to set AddressBar State: 0x%08x"));
}

void QLXHTMLViewEx::FullScreenSet(bool bOn)
{
    hrLast = pBrowser->put_FullScreen(Bool(bOn));
    Check(hrLast, TEXT("QLXHTMLViewEx::FullScreenSet()"), TEXT("Unable to set FullScreen State: 0x%08x"));
}

void QLXHTMLViewEx::MenuBarSet(bool bOn)
{
    hrLast = pBrowser->put_MenuBar(Bool(bOn));
    Check(hrLast, TEXT("QLXHTMLViewEx::MenuBarSet()"), TEXT("Unable to set MenuBar State: 0x%08x"));
}

void QLXHTMLViewEx::ToolBarSet(bool bOn)
{
    hrLast = pBrowser->put_ToolBar(Bool(bOn));
    Check(hrLast, TEXT("QLXHTMLViewEx::ToolBarSet()"), TEXT("Unable to set tool-bar state: 0x%08x"));
}

void QLXHTMLViewEx::VisibleSet(bool bOn)
{
    hrLast = pBrowser->put_Visible(Bool(bOn));
    Check(hrLast, TEXT("QLXHTMLViewEx::VisibleSet()"), TEXT("Unable to set visible state: 0x%08x"));
}

bool QLXHTMLViewEx::VisibleGet()
{
    VARIANT_BOOL b = VARIANT_FALSE;
    hrLast = pBrowser->get_Visible(&b);
    Check(hrLast, TEXT("QLXHTMLViewEx::VisibleGet()"), TEXT("Unable to get visibility: 0x%08x"));
    return b != VARIANT_FALSE;
}

HWND QLXHTMLViewEx::Window()
{
    SHANDLE_PTR h = 0;
    hrLast = pBrowser->get_HWND(&h);
    Check(hrLast, TEXT("QLXHTMLViewEx::Window()"), TEXT("Unable to get hWnd: 0x%08x"));
    return reinterpret_cast<HWND>(h);
}

void QLXHTMLViewEx::Navigate(const TCHAR* pURL, const TCHAR* pHeaders)
{
    BSTR bURL = ::SysAllocString(pURL != nullptr ? pURL : TEXT(""));
    VARIANT vEmpty, vHeaders;
    ::VariantInit(&vEmpty);
    ::VariantInit(&vHeaders);
    if (pHeaders != nullptr) {
        vHeaders.vt = VT_BSTR;
        vHeaders.bstrVal = ::SysAllocString(pHeaders);
    }
    // An empty variant owns nothing, so plain copies are enough and only vHeaders needs clearing.
    // VT_EMPTY tells the browser that the argument was left out.
    VARIANT vFlags = vEmpty, vTarget = vEmpty, vPost = vEmpty;
    hrLast = pBrowser->Navigate(bURL, &vFlags, &vTarget, &vPost, &vHeaders);
    ::SysFreeString(bURL);
    ::VariantClear(&vHeaders);
    Check(hrLast, TEXT("QLXHTMLViewEx::Navigate()"), TEXT("Unable to Navigate to URL: 0x%08x"));
}

void QLXHTMLViewEx::NewProcessSet(IUnknown* pNew)
{
    IWebBrowser2* p = nullptr;
    // The new pointer is fetched before anything is swapped, so a failure leaves both browser
    // members as they were. A null pNew counts as E_POINTER.
    hrLast = pNew != nullptr ? pNew->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&p)) : E_POINTER;
    if (FAILED(hrLast) || p == nullptr) {
        if (SUCCEEDED(hrLast))
            hrLast = E_NOINTERFACE;
        throw new QLXFatalError(QLXCode(hrLast), TEXT("QLXHTMLViewEx::NewProcessSet()"), TEXT("Unsupported Interface: %d"),
                                static_cast<int>(hrLast));
    }
    if (pPrevious != nullptr)
        pPrevious->Release();
    // The old browser's reference moves to pPrevious without an AddRef, and pBrowser takes the one
    // QueryInterface gave. Only one predecessor is kept: going from A to B to C releases A and
    // keeps B.
    pPrevious = pBrowser;
    pBrowser = p;
}

HRESULT QLXHTMLViewEx::Advise(IUnknown* pSink, REFIID riid, DWORD* pCookie)
{
    IConnectionPointContainer* pContainer = nullptr;
    // Each interface is released before the result of the next call is tested, so no return path
    // leaks one. Failures are returned, not thrown; the sink's Advise turns them into errors.
    hrLast = pBrowser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&pContainer));
    if (FAILED(hrLast))
        return hrLast;
    IConnectionPoint* pPoint = nullptr;
    hrLast = pContainer->FindConnectionPoint(riid, &pPoint);
    pContainer->Release();
    if (FAILED(hrLast))
        return hrLast;
    hrLast = pPoint->Advise(pSink, pCookie);
    pPoint->Release();
    return hrLast;
}

// The cookie means something only to the connection point that issued it, so this must run while
// pBrowser is still the browser that was advised.
HRESULT QLXHTMLViewEx::UnAdvise(REFIID riid, DWORD iCookie)
{
    IConnectionPointContainer* pContainer = nullptr;
    hrLast = pBrowser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&pContainer));
    if (FAILED(hrLast))
        return hrLast;
    IConnectionPoint* pPoint = nullptr;
    hrLast = pContainer->FindConnectionPoint(riid, &pPoint);
    pContainer->Release();
    if (FAILED(hrLast))
        return hrLast;
    hrLast = pPoint->Unadvise(iCookie);
    pPoint->Release();
    return hrLast;
}

// ---- QLXHTMLViewEvents

QLXHTMLViewEvents::QLXHTMLViewEvents() noexcept : pControlling(this), tDispatch(*this)
{
    ::InterlockedIncrement(&iSinks);
}

QLXHTMLViewEvents::~QLXHTMLViewEvents()
{
    ::InterlockedDecrement(&iSinks);
}

LONG QLXHTMLViewEvents::Objects() noexcept
{
    return iSinks;
}

// The dispatch part is a separate object but shares this count and sends queries back here, so
// asking either for IUnknown gives the same pointer, as COM identity demands.
HRESULT QLXHTMLViewEvents::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (::IsEqualIID(riid, IID_IUnknown))
        *ppv = static_cast<IUnknown*>(this);
    else if (::IsEqualIID(riid, IID_IDispatch) || ::IsEqualIID(riid, DIID_DWebBrowserEvents2))
        *ppv = static_cast<IDispatch*>(&tDispatch);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG QLXHTMLViewEvents::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&lRefs));
}

ULONG QLXHTMLViewEvents::Release()
{
    // The count is held in n because lRefs is gone once the object has deleted itself. Since lRefs
    // starts at 0, a creator must AddRef before handing the sink to others.
    const LONG n = ::InterlockedDecrement(&lRefs);
    if (n == 0)
        delete this;
    return static_cast<ULONG>(n);
}

void QLXHTMLViewEvents::Advise(QLXHTMLViewEx& rBrowser)
{
    const HRESULT hr = rBrowser.Advise(pControlling, DIID_DWebBrowserEvents2, &iCookie);
    Check(hr, TEXT("QLXHTMLViewEvents::Advise()"), TEXT("Unable to advise: 0x%08x"));
}

void QLXHTMLViewEvents::UnAdvise(QLXHTMLViewEx& rBrowser)
{
    // The browser may drop the last reference during this call and so delete the sink. Nothing
    // after it may touch a member; Check gets only the local hr and constant texts.
    const HRESULT hr = rBrowser.UnAdvise(DIID_DWebBrowserEvents2, iCookie);
    Check(hr, TEXT("QLXHTMLViewEvents::UnAdvise()"), TEXT("Unable to unadvise: 0x%08x"));
}

HRESULT QLXHTMLViewEvents::QLXHTMLViewEvents1::QueryInterface(REFIID riid, void** ppv)
{
    return rOuter.QueryInterface(riid, ppv);
}

ULONG QLXHTMLViewEvents::QLXHTMLViewEvents1::AddRef()
{
    return rOuter.AddRef();
}

ULONG QLXHTMLViewEvents::QLXHTMLViewEvents1::Release()
{
    return rOuter.Release();
}

HRESULT QLXHTMLViewEvents::QLXHTMLViewEvents1::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT QLXHTMLViewEvents::QLXHTMLViewEvents1::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT QLXHTMLViewEvents::QLXHTMLViewEvents1::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return S_OK;
}

HRESULT QLXHTMLViewEvents::QLXHTMLViewEvents1::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*,
                                                      EXCEPINFO*, UINT*)
{
    QLXHTMLView* pView = rOuter.pTarget;
    if (pView == nullptr)
        return S_OK;
    // the sink stays while the view handles the event, even when it moves
    rOuter.AddRef();
    try {
        switch (id) {
        case DISPID_BEFORENAVIGATE2:
            if (Laid(p, {kCancel, kRef, kRef, kRef, kRef, kRef, VT_DISPATCH})) {
                // Indexes count back from the last argument: 6 is the frame, 5 the URL, 4 the
                // flags, 3 the target, 2 the post data, 1 the headers and 0 the cancel flag.
                const VARIANT* a = p->rgvarg;
                const QLXString tURL = RefText(a[5]), tTarget = RefText(a[3]), tHeaders = RefText(a[1]);
                pView->BeforeNavigate2(a[6].pdispVal, tURL.c_str(), RefLong(a[4]), tTarget.c_str(), a[2].pvarVal,
                                       tHeaders.c_str(), a[0].pboolVal);
            }
            break;
        case DISPID_NEWWINDOW2:
            // This event carries no flags or addresses, so the view gets 0xffffffff and two nulls
            // in their place.
            if (Laid(p, {kCancel, VT_BYREF | VT_DISPATCH}))
                pView->NewWindow(p->rgvarg[1].ppdispVal, p->rgvarg[0].pboolVal, static_cast<DWORD>(-1), nullptr,
                                 nullptr);
            break;
        case DISPID_NAVIGATECOMPLETE2:
        case DISPID_DOCUMENTCOMPLETE:
            if (Laid(p, {kRef, VT_DISPATCH})) {
                const QLXString tURL = RefText(p->rgvarg[0]);
                if (id == DISPID_NAVIGATECOMPLETE2)
                    pView->NavigateComplete2(p->rgvarg[1].pdispVal, tURL.c_str());
                else
                    pView->DocumentComplete(p->rgvarg[1].pdispVal, tURL.c_str());
            }
            break;
        case DISPID_ONQUIT:
            pView->OnQuit();
            break;
        case DISPID_NEWWINDOW3:
            // The flags are accepted as unsigned or signed; both hold the same 32 bits, and ulVal
            // reads them either way.
            if (Laid(p, {VT_BSTR, VT_BSTR, VT_UI4, kCancel, VT_BYREF | VT_DISPATCH}) ||
                Laid(p, {VT_BSTR, VT_BSTR, VT_I4, kCancel, VT_BYREF | VT_DISPATCH})) {
                const VARIANT* a = p->rgvarg;
                const QLXString tContext = a[1].bstrVal != nullptr ? a[1].bstrVal : TEXT("");
                const QLXString tURL = a[0].bstrVal != nullptr ? a[0].bstrVal : TEXT("");
                pView->NewWindow(a[4].ppdispVal, a[3].pboolVal, a[2].ulVal, tContext.c_str(), tURL.c_str());
            }
            break;
        case DISPID_NEWPROCESS:
            if (Laid(p, {kCancel, VT_DISPATCH, VT_I4}) || Laid(p, {kCancel, VT_UNKNOWN, VT_I4}))
                pView->NewProcess(p->rgvarg[2].lVal, p->rgvarg[1].punkVal, p->rgvarg[0].pboolVal);
            break;
        default:
            break;
        }
    } catch (...) {
        // no exception goes back into the browser: the user sees it once
        QLXError* pError = QLXErrorCurrent(TEXT("QLXHTMLViewEvents::Invoke()"), TEXT("Uncaught exception"));
        QLXErrorDisplay(pError);
        QLXErrorLogQuiet(pError);
    }
    // tDispatch is part of the sink, so this object may be gone after the call; only a constant is
    // returned.
    rOuter.Release();
    return S_OK;
}

// ---- QLXHTMLView

QLXHTMLView::QLXHTMLView()
{
    try {
        pBrowser = new QLXHTMLViewEx();
        pSink = new QLXHTMLViewEvents();
        // The count rises from 0 to 1 before Advise; otherwise a query and release by the browser
        // could bring it back to 0 and delete the sink while it connects.
        pSink->AddRef();
        pSink->View(this);
        pSink->Advise(*pBrowser);
        // from here the connection point keeps it
        pSink->Release();
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(kCreate, TEXT("Uncaught exception"));
        hrCreate = pError != nullptr && pError->Code() != 0 ? static_cast<HRESULT>(pError->Code()) : E_FAIL;
        QLXErrorLogQuiet(pError);
        if (pSink != nullptr) {
            pSink->View(nullptr);
            pSink->Release();
            pSink = nullptr;
        }
        delete pBrowser;
        pBrowser = nullptr;
    }
}

// UnAdvise is not followed by a Release: the view gave up its own reference in the constructor,
// and the disconnect drops the connection point's. The browser is deleted last because UnAdvise
// still needs it.
QLXHTMLView::~QLXHTMLView()
{
    if (pSink != nullptr) {
        // a browser that keeps the sink anyway reaches no view
        pSink->View(nullptr);
        if (pBrowser != nullptr)
            QLXRunLogged(TEXT("QLXHTMLView::~QLXHTMLView()"), [&] { pSink->UnAdvise(*pBrowser); });
        pSink = nullptr;
    }
    delete pBrowser;
    pBrowser = nullptr;
}

// The view's commands all reach the browser through here, so a view without one throws instead of
// following null.
QLXHTMLViewEx& QLXHTMLView::Ex()
{
    if (pBrowser == nullptr)
        throw new QLXFatalError(QLXCode(hrCreate), kCreate, TEXT("Unable to Instantiate QLXHTMLViewEx: 0x%08x"),
                                static_cast<unsigned>(hrCreate));
    return *pBrowser;
}

void QLXHTMLView::BeforeNavigate2(IDispatch*, const TCHAR* pURL, long iFlags, const TCHAR* pTargetFrame, VARIANT*,
                                  const TCHAR* pHeaders, VARIANT_BOOL* pCancel)
{
    QLXAppDebug(TEXT("BeforeNavigate2(%s,%d,%s,,%s,%d)"), pURL, static_cast<int>(iFlags), pTargetFrame, pHeaders,
                   pCancel != nullptr ? static_cast<int>(*pCancel) : 0);
}

void QLXHTMLView::DocumentComplete(IDispatch*, const TCHAR* pURL)
{
    QLXAppDebug(TEXT("%s: %s"), TEXT("QLXHTMLView::DocumentComplete()"), pURL);
}

void QLXHTMLView::NavigateComplete2(IDispatch*, const TCHAR* pURL)
{
    QLXAppDebug(TEXT("%s: %s"), TEXT("QLXHTMLView::NavigateComplete2()"), pURL);
}

void QLXHTMLView::NewProcess(long, IUnknown* pNewBrowser, VARIANT_BOOL* pCancel)
{
    QLXHTMLViewEx& r = Ex();
    if (pSink != nullptr) {
        // the sink must survive the moment between the two connection points
        pSink->AddRef();
        try {
            // The order matters: disconnect while the old browser is current, swap, then connect
            // to the new one. Starting from the connection's reference alone, the count runs 1, 2,
            // 1, 2, 1; without the extra reference it would reach 0 at the disconnect.
            pSink->UnAdvise(r);
            r.NewProcessSet(pNewBrowser);
            pSink->Advise(r);
        } catch (...) {
            pSink->Release();
            throw;
        }
        pSink->Release();
    } else {
        r.NewProcessSet(pNewBrowser);
    }
    if (pCancel != nullptr)
        *pCancel = VARIANT_FALSE;
}

// Leaving both out parameters untouched lets the browser open the window itself. The nulls sent
// for DISPID_NEWWINDOW2 print as empty text.
void QLXHTMLView::NewWindow(IDispatch**, VARIANT_BOOL*, DWORD iFlags, const TCHAR* pURLContext, const TCHAR* pURL)
{
    QLXAppDebug(TEXT("%s:%s, %s, 0x%08x"), TEXT("QLXHTMLView::NewWindow()"),
                pURLContext != nullptr ? pURLContext : TEXT(""), pURL != nullptr ? pURL : TEXT(""),
                   static_cast<unsigned>(iFlags));
}

void QLXHTMLView::OnQuit()
{
    QLXAppDebug(TEXT("%s"), TEXT("QLXHTMLView::OnQuit()"));
}

void QLXHTMLView::AddressBarSet(bool bOn)
{
    Ex().AddressBarSet(bOn);
}

void QLXHTMLView::FullScreenSet(bool bOn)
{
    Ex().FullScreenSet(bOn);
}

void QLXHTMLView::MenuBarSet(bool bOn)
{
    Ex().MenuBarSet(bOn);
}

void QLXHTMLView::ToolBarSet(bool bOn)
{
    Ex().ToolBarSet(bOn);
}

void QLXHTMLView::VisibleSet(bool bOn)
{
    Ex().VisibleSet(bOn);
}

bool QLXHTMLView::VisibleGet()
{
    return Ex().VisibleGet();
}

void QLXHTMLView::Navigate(const TCHAR* pURL, const TCHAR* pHeaders)
{
    Ex().Navigate(pURL, pHeaders);
}

IWebBrowser2* QLXHTMLView::Browser()
{
    return Ex().Browser();
}

void QLXHTMLView::TitleSet(const TCHAR* pText)
{
    const HWND h = Ex().Window();
    if (!::SetWindowTextW(h, pText != nullptr ? pText : TEXT(""))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXHTMLView::TitleSet()"), TEXT("Unable to set window text: %d"), e.Int());
    }
}

void QLXHTMLView::WindowTopMost()
{
    const HWND h = Ex().Window();
    // The two flags make the zero position and size ignored, so only the stacking order changes.
    if (!::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXHTMLView::WindowTopMost()"), TEXT("Unable to set window to top: %d"),
                                e.Int());
    }
}
