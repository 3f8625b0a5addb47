// The driver's own checks against windows whose faults are known: a window
// of a thread of this process that paints red, one that skips its first
// paint (what it shows is whatever lay under it), one left invalid behind a
// thread that is busy.  The idle and painted checks must tell them apart,
// or a row timed or pictured through them proves nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/session/SessionDriver.h"

using namespace session;

namespace {

// A window on a thread of its own, as another program's would be.
class Painter {
public:
    explicit Painter(bool bSkipFirstPaint) : bSkip(bSkipFirstPaint)
    {
        thread = std::thread([this] { Run(); });
        while (hWnd.load() == nullptr)
            ::Sleep(5);
    }
    ~Painter()
    {
        ::PostMessage(hWnd.load(), WM_CLOSE, 0, 0);
        thread.join();
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    HWND Handle() const { return hWnd.load(); }
    // The thread does nothing but sleep for iMs: what it was asked to paint
    // waits.  Returns once the thread sleeps, so that nothing asked after
    // the call is painted before the time is up.
    void Busy(DWORD iMs)
    {
        bSleeping = false;
        ::PostMessage(hWnd.load(), WM_APP, iMs, 0);
        for (int i = 0; i < 5000 && !bSleeping.load(); ++i)
            ::Sleep(1);
    }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* p = reinterpret_cast<Painter*>(::GetWindowLongPtr(h, GWLP_USERDATA));
        switch (uMsg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = ::BeginPaint(h, &ps);
            if (p != nullptr && p->bSkip)
                p->bSkip = false;
            else
                ::FillRect(hdc, &ps.rcPaint, p != nullptr ? p->hRed : static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            ::EndPaint(h, &ps);
            return 0;
        }
        case WM_APP:
            if (p != nullptr)
                p->bSleeping = true;
            ::Sleep(static_cast<DWORD>(wParam));
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProc(h, uMsg, wParam, lParam);
        }
    }

    void Run()
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandle(nullptr);
        wc.lpszClassName = TEXT("SessionDriverTestPainter");
        ::RegisterClass(&wc);
        HWND h = ::CreateWindowEx(WS_EX_TOPMOST, wc.lpszClassName, TEXT("Painter"), WS_POPUP, 100, 100, 200, 120,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::ShowWindow(h, SW_SHOWNOACTIVATE);
        hWnd.store(h);
        MSG msg;
        while (::GetMessage(&msg, nullptr, 0, 0) > 0)
            ::DispatchMessage(&msg);
        ::DeleteObject(hRed);
    }

    std::atomic<HWND> hWnd{nullptr};
    std::atomic<bool> bSleeping{false};
    HBRUSH hRed = ::CreateSolidBrush(RGB(220, 0, 0));
    bool bSkip;
    std::thread thread;
};

} // namespace

TEST(SessionDriver, TellsAPaneDrawnWholeFromOneLeftUnpainted)
{
    const struct {
        bool bSkipFirstPaint;
        bool bPainted;
    } aCases[] = {{false, true}, {true, false}};
    for (const auto& c : aCases) {
        Painter p(c.bSkipFirstPaint);
        ASSERT_TRUE(WaitIdle(p.Handle())) << "skips its first paint: " << c.bSkipFirstPaint;
        const int n = UnpaintedPixels(p.Handle());
        ASSERT_GE(n, 0) << "the screen is read";
        EXPECT_EQ(c.bPainted, n <= kUnpaintedPixels) << n << " pixels changed on a redraw; first paint skipped: "
                                                     << c.bSkipFirstPaint;
    }
}

TEST(SessionDriver, IsIdleOnlyOnceWhatWasAskedIsPainted)
{
    Painter p(false);
    ASSERT_TRUE(WaitIdle(p.Handle()));
    // The thread held busy, then its window invalidated: it answers nothing
    // meanwhile, and once it answers again the part left to paint still
    // counts.  (Invalidated first, an idle thread could paint it at once.)
    const double dAsked = NowMs();
    p.Busy(400);
    ::InvalidateRect(p.Handle(), nullptr, FALSE);
    EXPECT_FALSE(WithUpdateRegion(::GetCurrentProcessId()).empty()) << "an invalidated window has an update region";
    double dSince = 0;
    ASSERT_TRUE(WaitIdle(p.Handle(), 5000, &dSince));
    EXPECT_GE(dSince - dAsked, 350.0) << "idle while the thread was still busy";
    EXPECT_TRUE(WithUpdateRegion(::GetCurrentProcessId()).empty()) << "idle with something left to paint";
}
