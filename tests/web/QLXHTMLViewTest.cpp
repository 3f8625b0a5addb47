// The browser window view over the browser stand-in: its events as laid out
// by the browser and malformed, the process change, the sink's lifetime, the
// failures of the browser's calls, and the help popup with its button.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <exdispid.h>

#include "framework/core/QLXFormat.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/web/QLXBrowserTestSupport.h"
#include "tests/web/QLXWebTestApp.h"
#include "web/QLXDlgButtonWWW.h"
#include "web/QLXHTMLView.h"
#include "web/QLXHTMLViewPopup.h"

namespace htmlviewtest {

// A null pointer turns into the visible text "(null)", so a record tells a missing string from an
// empty one.
std::wstring Text(const TCHAR* p)
{
    return p != nullptr ? std::wstring(p) : std::wstring(L"(null)");
}

// A view that writes down every event with its arguments and leaves the
// cancel values alone; NewProcess goes on to the view's own.
class Recorder : public QLXHTMLView {
public:
    void BeforeNavigate2(IDispatch* pFrame, const TCHAR* pURL, long iFlags, const TCHAR* pTarget, VARIANT* pPost,
                         const TCHAR* pHeaders, VARIANT_BOOL* pCancel) override
    {
        // Pointers are recorded only as 1 or 0 for present or null, so the expected strings don't
        // depend on addresses.
        v.push_back(L"BeforeNavigate2 " + Text(pURL) + L" " + std::to_wstring(iFlags) + L" " + Text(pTarget) + L" " +
                    Text(pHeaders) + L" frame=" + std::to_wstring(pFrame != nullptr) +
                    L" post=" + std::to_wstring(pPost != nullptr) + L" cancel=" + std::to_wstring(pCancel != nullptr));
    }
    void DocumentComplete(IDispatch* pFrame, const TCHAR* pURL) override
    {
        v.push_back(L"DocumentComplete " + Text(pURL) + L" frame=" + std::to_wstring(pFrame != nullptr));
    }
    void NavigateComplete2(IDispatch* pFrame, const TCHAR* pURL) override
    {
        v.push_back(L"NavigateComplete2 " + Text(pURL) + L" frame=" + std::to_wstring(pFrame != nullptr));
    }
    void NewProcess(long iCause, IUnknown* pNew, VARIANT_BOOL* pCancel) override
    {
        v.push_back(L"NewProcess " + std::to_wstring(iCause) + L" browser=" + std::to_wstring(pNew != nullptr));
        // Left false, the base operation is not called and the view keeps its browser while the
        // table's NewProcess row is fired. The process-change test sets it to true.
        if (bChangeProcess)
            QLXHTMLView::NewProcess(iCause, pNew, pCancel);
    }
    void NewWindow(IDispatch** ppNew, VARIANT_BOOL* pCancel, DWORD iFlags, const TCHAR* pContext,
                   const TCHAR* pURL) override
    {
        // The flags are written as eight hex digits. DISPID_NEWWINDOW2 carries no flags, context
        // or URL, and its row expects 0xffffffff and two "(null)" texts in their place.
        v.push_back(L"NewWindow " + QLXStringFormatW(16, L"0x%08x", static_cast<unsigned>(iFlags)) + L" " + Text(pContext) +
                    L" " + Text(pURL) + L" window=" + std::to_wstring(ppNew != nullptr) +
                    L" cancel=" + std::to_wstring(pCancel != nullptr));
    }
    void OnQuit() override { v.push_back(L"OnQuit"); }

    // Records in order of arrival; the tests clear it between events so that a size check counts
    // one event only.
    std::vector<std::wstring> v;
    bool bChangeProcess = false;
};

// One event's arguments, written first parameter first as the event
// declares them; Params lays them out last first, as the browser does.
class Event {
public:
    // Frees only what the event allocated: the variants behind references and the texts passed by
    // value. The variants in vArgs and vLaid are not cleared, because they borrow their pointers;
    // clearing them would release interfaces that were never AddRef'd and free strings twice.
    ~Event()
    {
        for (VARIANT& r : qTargets)
            ::VariantClear(&r);
        for (BSTR b : vTexts)
            ::SysFreeString(b);
    }
    // The pointer is stored without AddRef, so the caller keeps the object alive until the event
    // has been fired.
    Event& Dispatch(IDispatch* p) { return Add(VT_DISPATCH, [p](VARIANT& r) { r.pdispVal = p; }); }
    Event& Unknown(IUnknown* p) { return Add(VT_UNKNOWN, [p](VARIANT& r) { r.punkVal = p; }); }
    // The argument is a reference to a variant holding the string, not the string itself. The
    // string belongs to the target and goes with it in the destructor.
    Event& RefText(const wchar_t* p)
    {
        VARIANT& t = Target();
        t.vt = VT_BSTR;
        t.bstrVal = ::SysAllocString(p);
        return Add(VT_BYREF | VT_VARIANT, [&t](VARIANT& r) { r.pvarVal = &t; });
    }
    Event& RefLong(long i)
    {
        VARIANT& t = Target();
        t.vt = VT_I4;
        t.lVal = i;
        return Add(VT_BYREF | VT_VARIANT, [&t](VARIANT& r) { r.pvarVal = &t; });
    }
    // The target keeps the VT_EMPTY that VariantInit gave it. The reference itself is valid, so
    // the recorder reports post=1 for such an argument.
    Event& RefEmpty()
    {
        VARIANT& t = Target();
        return Add(VT_BYREF | VT_VARIANT, [&t](VARIANT& r) { r.pvarVal = &t; });
    }
    // The type promises a reference to a variant but the pointer is null, so a check of the type
    // alone would not catch it.
    Event& NullRef() { return Add(VT_BYREF | VT_VARIANT, [](VARIANT& r) { r.pvarVal = nullptr; }); }
    // Points at this event's own bCancel, so whatever a handler writes can be read after the call.
    // The event must not be copied or moved once this is added.
    Event& Cancel() { return Add(VT_BYREF | VT_BOOL, [this](VARIANT& r) { r.pboolVal = &bCancel; }); }
    Event& DispatchRef() { return Add(VT_BYREF | VT_DISPATCH, [this](VARIANT& r) { r.ppdispVal = &pNewWindow; }); }
    // The same BSTR pointer goes into the argument and into vTexts, and vTexts is the one that
    // frees it.
    Event& Text(const wchar_t* p)
    {
        BSTR b = ::SysAllocString(p);
        vTexts.push_back(b);
        return Add(VT_BSTR, [b](VARIANT& r) { r.bstrVal = b; });
    }
    Event& UI4(ULONG i) { return Add(VT_UI4, [i](VARIANT& r) { r.ulVal = i; }); }
    Event& I4(long i) { return Add(VT_I4, [i](VARIANT& r) { r.lVal = i; }); }
    // A boolean by value, used where cancel should be a reference; it gives a handler nowhere to
    // write its answer.
    Event& Bool() { return Add(VT_BOOL, [](VARIANT& r) { r.boolVal = VARIANT_FALSE; }); }

    // DISPPARAMS holds the last parameter at index 0. For the seven arguments of BeforeNavigate2,
    // vLaid[0] is the cancel reference and vLaid[6] the frame. The result points into vLaid, so it
    // is valid only while the event lives and until the next call of Params.
    DISPPARAMS& Params()
    {
        vLaid.assign(vArgs.rbegin(), vArgs.rend());
        // An event without arguments, such as DISPID_ONQUIT, passes a null array and a count of 0.
        // No named arguments are given.
        tParams = DISPPARAMS{vLaid.empty() ? nullptr : vLaid.data(), nullptr, static_cast<UINT>(vLaid.size()), 0};
        return tParams;
    }

    VARIANT_BOOL bCancel = VARIANT_FALSE;
    IDispatch* pNewWindow = nullptr;

private:
    // Arguments keep the address of the returned variant, so it must not move. Appending to a
    // deque leaves references to its elements valid; a vector could reallocate and leave earlier
    // arguments dangling.
    VARIANT& Target()
    {
        qTargets.emplace_back();
        ::VariantInit(&qTargets.back());
        return qTargets.back();
    }
    // Sets the type tag first, then lets f fill the union member that belongs to it. Both must
    // agree, as a reader picks the member by vt. Returns the event so that calls can be chained in
    // parameter order.
    template <class F>
    Event& Add(VARTYPE t, F&& f)
    {
        VARIANT v;
        ::VariantInit(&v);
        v.vt = t;
        f(v);
        vArgs.push_back(v);
        return *this;
    }
    // Owns the variants that by-reference arguments point to.
    std::deque<VARIANT> qTargets;
    std::vector<BSTR> vTexts;
    // Arguments in declared order, holding borrowed pointers.
    std::vector<VARIANT> vArgs;
    // The reversed bitwise copy that tParams points into; it owns nothing either.
    std::vector<VARIANT> vLaid;
    DISPPARAMS tParams{};
};

// The events of the table with well-formed arguments.
struct Row {
    DISPID id;
    // Fills the event. The second argument is the view's browser, which serves as the frame or as
    // the new browser where a row needs one.
    std::function<void(Event&, IDispatch*)> fArgs;
    std::wstring tRecorded;  // what the recorder sees; empty: nothing
    std::wstring tDebug;     // the base operation's Debug text; empty: no box
};

// Used by two tests, one comparing tRecorded and the other tDebug. The last two rows expect
// neither: 999 comes with complete navigation arguments, so it must be turned down by its id and
// not by its shape, and the status text event is well formed but has no operation.
std::vector<Row> Rows()
{
    const auto navigate = [](Event& e, IDispatch* pFrame) {
        e.Dispatch(pFrame).RefText(L"http://x/a.htm").RefLong(5).RefText(L"main").RefEmpty().RefText(L"H: 1").Cancel();
    };
    const auto complete = [](Event& e, IDispatch* pFrame) { e.Dispatch(pFrame).RefText(L"http://x/a.htm"); };
    // In the DISPID_NEWWINDOW3 row the context comes before the URL: a.htm is the page that asked,
    // b.htm the one to open. The two differ so that swapped arguments would be noticed.
    return {
        {DISPID_BEFORENAVIGATE2, navigate, L"BeforeNavigate2 http://x/a.htm 5 main H: 1 frame=1 post=1 cancel=1",
         L"BeforeNavigate2(http://x/a.htm,5,main,,H: 1,0)"},
        {DISPID_NEWWINDOW2, [](Event& e, IDispatch*) { e.DispatchRef().Cancel(); },
         L"NewWindow 0xffffffff (null) (null) window=1 cancel=1", L"QLXHTMLView::NewWindow():, , 0xffffffff"},
        {DISPID_NAVIGATECOMPLETE2, complete, L"NavigateComplete2 http://x/a.htm frame=1",
         L"QLXHTMLView::NavigateComplete2(): http://x/a.htm"},
        {DISPID_ONQUIT, [](Event&, IDispatch*) {}, L"OnQuit", L"QLXHTMLView::OnQuit()"},
        {DISPID_DOCUMENTCOMPLETE, complete, L"DocumentComplete http://x/a.htm frame=1",
         L"QLXHTMLView::DocumentComplete(): http://x/a.htm"},
        {DISPID_NEWWINDOW3,
         [](Event& e, IDispatch*) { e.DispatchRef().Cancel().UI4(6).Text(L"http://x/a.htm").Text(L"http://x/b.htm"); },
         L"NewWindow 0x00000006 http://x/a.htm http://x/b.htm window=1 cancel=1",
         L"QLXHTMLView::NewWindow():http://x/a.htm, http://x/b.htm, 0x00000006"},
        {DISPID_NEWPROCESS, [](Event& e, IDispatch* pFrame) { e.I4(1).Dispatch(pFrame).Cancel(); },
         L"NewProcess 1 browser=1", L""},
        {999, navigate, L"", L""},
        {DISPID_STATUSTEXTCHANGE, [](Event& e, IDispatch*) { e.Text(L"Done"); }, L"", L""},
    };
}

// GoogleTest builds a new fixture for each test, so every test has its own browser scope. As a
// member it is constructed before SetUp runs and outlives the views declared in the test body.
class HTMLViewTest : public ::testing::Test {
protected:
    void SetUp() override { QLXWebTestApp(); }
    QLXBrowserScope browser;
};

} // namespace htmlviewtest

using namespace htmlviewtest;

// Fires each row at a recording view and compares the single record. An id without an operation
// must still return S_OK and leave no record.
TEST_F(HTMLViewTest, EachEventReachesItsOperationWithItsArguments)
{
    Recorder view;
    // Checked first, since the later calls on the view need a browser.
    ASSERT_NE(nullptr, view.BrowserObject());
    IWebBrowser2* pBrowser = view.Browser();
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.id);
        view.v.clear();
        Event e;
        r.fArgs(e, pBrowser);
        ASSERT_EQ(S_OK, browser.Fire(pBrowser, r.id, e.Params()));
        if (r.tRecorded.empty()) {
            EXPECT_TRUE(view.v.empty()) << QLXTestNarrow(view.v.empty() ? L"" : view.v[0]);
        } else {
            ASSERT_EQ(1u, view.v.size());
            EXPECT_EQ(r.tRecorded, view.v[0]);
        }
        // The recorder never writes to cancel, so a changed value here would come from the code
        // between the browser and the view.
        EXPECT_EQ(VARIANT_FALSE, e.bCancel);
    }
}

// Uses a plain QLXHTMLView, so the base operations run and their Debug boxes are caught and
// compared.
TEST_F(HTMLViewTest, TheBaseOperationsShowWhatArrivedAndLetItGoAhead)
{
    QLXHTMLView view;
    IWebBrowser2* pBrowser = view.Browser();
    for (const Row& r : Rows()) {
        // The base NewProcess makes the view take up another browser, which would disturb the
        // remaining rows; the process-change test covers it.
        if (r.id == DISPID_NEWPROCESS)
            continue;
        SCOPED_TRACE(r.id);
        // Created anew for each row, so the count of boxes covers one event.
        QLXTestBoxes boxes;
        Event e;
        r.fArgs(e, pBrowser);
        browser.Fire(pBrowser, r.id, e.Params());
        if (r.tDebug.empty()) {
            EXPECT_EQ(0u, boxes.Count());
        } else {
            ASSERT_EQ(1u, boxes.Count());
            EXPECT_EQ(r.tDebug, boxes.Shown()[0].tText);
            EXPECT_EQ(L"Web Test Debug", boxes.Shown()[0].tCaption);
        }
        EXPECT_EQ(VARIANT_FALSE, e.bCancel) << "the navigation or window goes ahead";
    }
}

// An event with a wrong count or a wrong argument type must reach no operation at all, rather than
// arrive with partly filled arguments.
TEST_F(HTMLViewTest, MalformedEventsAreIgnored)
{
    Recorder view;
    IWebBrowser2* pBrowser = view.Browser();
    // Each row departs from the proper layout in one way. After the commented ones come a missing
    // URL, a URL by value, no arguments, a window by value where a reference belongs (for both
    // window events), a missing last text, a cancel by value and a cause given as text.
    const std::vector<std::pair<DISPID, std::function<void(Event&)>>> rows = {
        // one argument fewer
        {DISPID_BEFORENAVIGATE2,
         [&](Event& e) { e.Dispatch(pBrowser).RefText(L"a.lum").RefLong(0).RefText(L"").RefEmpty().RefText(L""); }},
        // the URL as a value where a reference belongs
        {DISPID_BEFORENAVIGATE2,
         [&](Event& e) {
             e.Dispatch(pBrowser).Text(L"a.lum").RefLong(0).RefText(L"").RefEmpty().RefText(L"").Cancel();
         }},
        // a reference to nothing
        {DISPID_BEFORENAVIGATE2,
         [&](Event& e) { e.Dispatch(pBrowser).NullRef().RefLong(0).RefText(L"").RefEmpty().RefText(L"").Cancel(); }},
        // cancel as a value
        {DISPID_BEFORENAVIGATE2,
         [&](Event& e) { e.Dispatch(pBrowser).RefText(L"a.lum").RefLong(0).RefText(L"").RefEmpty().RefText(L"").Bool(); }},
        {DISPID_NAVIGATECOMPLETE2, [&](Event& e) { e.Dispatch(pBrowser); }},
        {DISPID_DOCUMENTCOMPLETE, [&](Event& e) { e.Dispatch(pBrowser).Text(L"http://x/a.htm"); }},
        {DISPID_NEWWINDOW2, [&](Event&) {}},
        {DISPID_NEWWINDOW2, [&](Event& e) { e.Dispatch(pBrowser).Cancel(); }},
        {DISPID_NEWWINDOW3, [&](Event& e) { e.Dispatch(pBrowser).Cancel().UI4(0).Text(L"").Text(L""); }},
        {DISPID_NEWWINDOW3, [&](Event& e) { e.DispatchRef().Cancel().UI4(0).Text(L""); }},
        {DISPID_NEWPROCESS, [&](Event& e) { e.I4(1).Dispatch(pBrowser).Bool(); }},
        {DISPID_NEWPROCESS, [&](Event& e) { e.Text(L"1").Dispatch(pBrowser).Cancel(); }},
    };
    // Several rows share an id, so the trace shows the row's index instead: 3 is the row with
    // cancel as a value.
    int i = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(i++);
        Event e;
        r.second(e);
        // The browser gets S_OK here too; a malformed event is dropped without being reported as
        // an error.
        EXPECT_EQ(S_OK, browser.Fire(pBrowser, r.first, e.Params()));
        EXPECT_TRUE(view.v.empty()) << QLXTestNarrow(view.v.empty() ? L"" : view.v[0]);
        // Keeps a stray record of one row from failing the rows after it.
        view.v.clear();
    }
}

// Lets the base NewProcess run, then checks that the view has moved to the new browser, that
// events from there still arrive and that property calls go there.
TEST_F(HTMLViewTest, AfterAProcessChangeTheEventsStillReachTheSameView)
{
    Recorder view;
    view.bChangeProcess = true;
    IWebBrowser2* pFirst = view.Browser();
    // Taken before the change and used again for the click afterwards, so the test relies on the
    // window staying the same.
    const HWND hWindow = view.BrowserObject()->Window();
    QLXBrowserScope::Control(hWindow, QLXBrowserNewProcess);
    QLXBrowserScope::Pump();
    // The recorder writes its line before handing over to the base operation, so the record is
    // there whatever the base does.
    ASSERT_EQ(std::vector<std::wstring>{L"NewProcess 1 browser=1"}, view.v);
    EXPECT_EQ(pFirst, view.BrowserObject()->PreviousBrowser()) << "the old browser is kept";
    EXPECT_NE(pFirst, view.Browser());
    // The number at the start of a logged call names the browser: 1 is the first, 2 the one that
    // replaced it.
    EXPECT_EQ(1u, browser.Calls({"1 NewProcess continued"}).size()) << "the change went ahead";
    view.v.clear();
    QLXBrowserScope::Control(hWindow, QLXBrowserClick, L"http://x/b.htm");
    QLXBrowserScope::Pump();
    // The second of the three records is counted, but its text is not compared.
    ASSERT_EQ(3u, view.v.size());
    // Target and headers are empty but not null, which leaves three spaces in a row between the 0
    // and "frame".
    EXPECT_EQ(L"BeforeNavigate2 http://x/b.htm 0   frame=1 post=1 cancel=1", view.v[0]);
    EXPECT_EQ(L"DocumentComplete http://x/b.htm frame=1", view.v[2]);
    // the second browser sent them, to the sink advised on it
    EXPECT_EQ(1u, browser.Calls({"2 Advise"}).size());
    EXPECT_EQ(1u, browser.Calls({"2 BeforeNavigate2 http://x/b.htm followed"}).size());
    // True reaches the browser as VARIANT_TRUE, which is logged as -1.
    view.BrowserObject()->VisibleSet(true);
    EXPECT_EQ(1u, browser.Calls({"2 put_Visible -1"}).size()) << "property calls reach the new browser";
}

// Objects() is not tied to one view, so the counts are compared with the value at the start and
// not with fixed numbers. The inner block ends the view's life before the second half is checked.
TEST_F(HTMLViewTest, TheSinkGoesWithTheViewAndDeletingTheViewQuitsItsBrowser)
{
    const LONG iBefore = QLXHTMLViewEvents::Objects();
    {
        QLXHTMLView view;
        EXPECT_EQ(iBefore + 1, QLXHTMLViewEvents::Objects());
        EXPECT_TRUE(browser.Calls({"1 Quit"}).empty());
    }
    EXPECT_EQ(iBefore, QLXHTMLViewEvents::Objects());
    // The order matters: the sink is taken off before the browser is told to quit, so quitting
    // sends no events to a view that is being destroyed.
    EXPECT_EQ((std::vector<std::string>{"1 Advise", "1 Unadvise 1", "1 Quit"}),
              browser.Calls({"1 Advise", "1 Unadvise", "1 Quit"}));
    EXPECT_TRUE(QLXBrowserScope::Windows().empty());
}

// Two kinds of failure: a single call refused by a working browser, and a browser that could not
// be created.
TEST_F(HTMLViewTest, FailedCallsThrowTheirMessagesAndAViewWithoutBrowserSaysWhy)
{
    {
        // Takes a comma-separated list of call names, each with the result it is to return.
        // MenuBar is not listed, so MenuBarSet below must go through.
        QLXBrowserScope::Fail("put_AddressBar=0x80004001,put_Visible=0x80004005");
        QLXHTMLView view;
        EXPECT_EQ(TEXT("QLXHTMLViewEx::AddressBarSet()|Unable to set AddressBar State: 0x80004001"),
                  QLXTestThrown([&] { view.AddressBarSet(false); }));
        EXPECT_EQ(TEXT("QLXHTMLViewEx::VisibleSet()|Unable to set visible state: 0x80004005"),
                  QLXTestThrown([&] { view.VisibleSet(true); }));
        EXPECT_EQ(TEXT("(nothing thrown)"), QLXTestThrown([&] { view.MenuBarSet(false); }));
    }
    QLXBrowserScope::Fail("create=0x80040154");
    const LONG iBefore = QLXHTMLViewEvents::Objects();
    // The constructor does not throw when creation fails. The view keeps the reason, and each
    // operation listed below throws it when used.
    QLXHTMLView view;
    // BrowserObject answers null here, whereas Browser() is among the calls that throw.
    EXPECT_EQ(nullptr, view.BrowserObject());
    EXPECT_EQ(iBefore, QLXHTMLViewEvents::Objects()) << "no sink without a browser";
    const QLXString tWhy = TEXT("QLXHTMLViewEx::QLXHTMLViewEx()|Unable to Instantiate QLXHTMLViewEx: 0x80040154");
    // One function per call, because a throw ends the function it happens in and would hide the
    // calls behind it.
    const std::vector<std::function<void()>> vCalls = {
        [&] { view.AddressBarSet(false); }, [&] { view.MenuBarSet(false); }, [&] { view.ToolBarSet(false); },
        [&] { view.FullScreenSet(false); }, [&] { view.VisibleSet(true); },  [&] { view.VisibleGet(); },
        [&] { view.Navigate(TEXT("http://x/")); }, [&] { view.TitleSet(TEXT("t")); },
        [&] { view.WindowTopMost(); }, [&] { view.Browser(); },
    };
    for (const auto& f : vCalls)
        EXPECT_EQ(tWhy, QLXTestThrown(f));
}

// Follows popup windows from the click through the loaded page to the user closing one, and checks
// when the view behind a closed window is freed.
TEST_F(HTMLViewTest, TheHelpButtonOpensAWindowPerClickInTheOrderOfItsCalls)
{
    const TCHAR* pURL = TEXT("http://127.0.0.1/help/Reports.htm");
    QLXDlgButtonWWW button(TEXT("LUMTRAK Help"), TEXT("Help"), pURL);
    button.Click();
    // at once: shown without waiting for the user
    ASSERT_EQ(1u, QLXBrowserScope::Windows().size());
    // Calls picks by the start of the entry and answers in the order the calls were made, not in
    // the order of the filters: "1 put_" also matches put_Visible, which comes after Navigate.
    EXPECT_EQ((std::vector<std::string>{"1 put_AddressBar 0", "1 put_MenuBar 0", "1 title LUMTRAK Help",
                                        "1 Navigate http://127.0.0.1/help/Reports.htm", "1 put_Visible -1", "1 raise"}),
              browser.Calls({"1 put_", "1 title", "1 Navigate", "1 raise"}));
    EXPECT_TRUE(browser.Calls({"1 put_ToolBar"}).empty()) << "the tool bar keeps the browser's setting";
    // A second click opens another window and does not reuse the first.
    button.Click();
    const std::vector<HWND> v = QLXBrowserScope::Windows();
    ASSERT_EQ(2u, v.size());
    EXPECT_NE(v[0], v[1]);
    for (HWND h : v)
        EXPECT_EQ(L"LUMTRAK Help", QLXBrowserScope::Title(h));
    // the page, once shown, gives the window its own title
    QLXBrowserScope::Pump();
    EXPECT_EQ(L"http://127.0.0.1/help/Reports.htm", QLXBrowserScope::Title(v[0]));
    // closed by the user: the window goes, the next click frees its view
    QLXBrowserScope::Control(v[0], QLXBrowserClose);
    QLXBrowserScope::Pump();
    EXPECT_EQ(1u, QLXBrowserScope::Windows().size());
    button.Click();
    EXPECT_EQ(2u, QLXBrowserScope::Windows().size());
    // One Quit in total for both browsers. The filter names both, so the test does not depend on
    // which of them owned v[0].
    EXPECT_EQ(1u, browser.Calls({"1 Quit", "2 Quit"}).size()) << "the closed window's view was freed";
}

// Setting the bars is optional for the popup: the same failure that AddressBarSet throws on a
// plain view must not leave the click.
TEST_F(HTMLViewTest, ABrowserWithoutBarsToHideStillShowsTheHelpPage)
{
    // as Wine's browser answers
    QLXBrowserScope::Fail("put_AddressBar=0x80004001,put_MenuBar=0x80004001");
    QLXDlgButtonWWW button(TEXT("LUMTRAK Help"), TEXT("Help"), TEXT("http://127.0.0.1/help/Reports.htm"));
    EXPECT_EQ(TEXT("(nothing thrown)"), QLXTestThrown([&] { button.Click(); }));
    ASSERT_EQ(1u, QLXBrowserScope::Windows().size());
    // The refused bar calls are left out of the filter; what counts is that title, navigation,
    // showing and raising still follow.
    EXPECT_EQ((std::vector<std::string>{"1 title LUMTRAK Help", "1 Navigate http://127.0.0.1/help/Reports.htm",
                                        "1 put_Visible -1", "1 raise"}),
              browser.Calls({"1 title", "1 Navigate", "1 put_Visible", "1 raise"}));
    // Popups outlive the button that opened them, so they are closed explicitly.
    QLXHTMLViewPopup::CloseAll();
}

// Covers both ends of Open: without a title no title call is made, and a navigation that fails is
// passed on to the caller.
TEST_F(HTMLViewTest, AnEmptyTitleLeavesThePagesOwnAndAFailedCallIsThrownFromTheClick)
{
    QLXHTMLViewPopup::Open(TEXT(""), TEXT("http://127.0.0.1/help/a.htm"));
    QLXBrowserScope::Pump();
    ASSERT_EQ(1u, QLXBrowserScope::Windows().size());
    EXPECT_EQ(L"http://127.0.0.1/help/a.htm", QLXBrowserScope::Title(QLXBrowserScope::Windows()[0]));
    // The only title entry is the one set when the page was shown; Open itself added none.
    EXPECT_TRUE(browser.Calls({"1 title"}) == std::vector<std::string>{"1 title http://127.0.0.1/help/a.htm"});
    // Closes the first popup so that the final check for no windows speaks only of the failed one.
    QLXHTMLViewPopup::CloseAll();
    QLXBrowserScope::Fail("Navigate=0x800c0005");
    QLXDlgButtonWWW button(TEXT("LUMTRAK Help"), TEXT("Help"), TEXT("http://127.0.0.1/help/b.htm"));
    // Unlike a refused bar, a refused navigation leaves nothing to show, so it is thrown through
    // Click.
    EXPECT_EQ(TEXT("QLXHTMLViewEx::Navigate()|Unable to Navigate to URL: 0x800c0005"),
              QLXTestThrown([&] { button.Click(); }));
    EXPECT_TRUE(QLXBrowserScope::Windows().empty()) << "the failed window is not left behind";
}
