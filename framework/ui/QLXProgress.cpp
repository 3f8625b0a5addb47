#include "framework/ui/QLXProgress.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgModule.h"
#include "framework/ui/QLXLogErr.h"

namespace {

std::atomic<HWND> gOwner{nullptr};
std::atomic<DWORD> gUiThread{0};
std::atomic<QLXThrWindowBuildHook> gBuildHook{nullptr};
int gStatusWidth = 40;
// A progress window opened for a wait the user may give up (the file layer's
// open-ended retries) carries a Cancel button; its click is read by the waiter.
std::atomic<bool> gCancelOffered{false};
std::atomic<bool> gCancelled{false};

class CancelButton : public QLXDlgButton {
public:
    CancelButton() : QLXDlgButton(TEXT("Cancel")) {}
    void Click() override { gCancelled = true; }
};

// Answers only what other threads send this one (a window thread that builds
// or destroys a window owned by ours sends some), for at most iMilliseconds
// or until h is signalled.  Posted messages and input stay queued: a window
// opened or closed in the middle of the caller's work must not run a command
// the user gave meanwhile, such as opening another course during a load.
// False when h is signalled or cannot be waited for.
bool AnswerSent(HANDLE h, DWORD iMilliseconds) noexcept
{
    if (h == nullptr)
        return false;
    MSG msg;
    ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    const DWORD dw = ::MsgWaitForMultipleObjects(1, &h, FALSE, iMilliseconds, QS_SENDMESSAGE);
    return dw != WAIT_OBJECT_0 && dw != WAIT_FAILED;
}

} // namespace

void QLXThrWindowOwnerSet(HWND hOwner) noexcept
{
    gOwner = hOwner;
}

HWND QLXThrWindowOwner() noexcept
{
    return gOwner.load();
}

QLXThrWindowBuildHook QLXThrWindowBuildHookSet(QLXThrWindowBuildHook pHook) noexcept
{
    return gBuildHook.exchange(pHook);
}

// ---- the window thread ----

QLXThrWindow::QLXThrWindow(const QLXString& tText, const TCHAR* pWhere, const TCHAR* pAlloc, const TCHAR* pFree,
                           bool bQuit)
    : tTitle(tText), pLocation(pWhere), pTimerAlloc(pAlloc), pTimerFree(pFree), bQuitEnds(bQuit),
      hWake(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), hReady(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // Without the event the thread still sees the flag, a quiet interval later.
    if (hWake == nullptr)
        QLXErrorLogQuiet(new QLXFatalError(QLXLastError(), pLocation, TEXT("Unable to create the window's wake event")));
    // Without this one the caller finds the window ready a wait later.
    if (hReady == nullptr)
        QLXErrorLogQuiet(new QLXFatalError(QLXLastError(), pLocation, TEXT("Unable to create the window's ready event")));
}

QLXThrWindow::~QLXThrWindow()
{
    bClosing = true;
    for (HANDLE h : {hWake, hReady})
        if (h != nullptr)
            ::CloseHandle(h);
}

void QLXThrWindow::ReadyWait(DWORD iMilliseconds, DWORD uWake) noexcept
{
    HANDLE v[2];
    DWORD n = 0;
    if (hReady != nullptr)
        v[n++] = hReady;
    if (Handle() != nullptr)
        v[n++] = Handle();
    if (n == 0) {
        ::Sleep(iMilliseconds);
        return;
    }
    if (::MsgWaitForMultipleObjects(n, v, FALSE, iMilliseconds, uWake) == WAIT_FAILED)
        ::Sleep(iMilliseconds);
}

void QLXThrWindow::Close(bool bFlag)
{
    bClosing = bFlag;
    if (hWake != nullptr && bFlag)
        ::SetEvent(hWake);
    else if (hWake != nullptr)
        ::ResetEvent(hWake);
    HWND h = WindowHandle();
    if (h != nullptr && h != reinterpret_cast<HWND>(-1))
        ::SetFocus(h);
}

void QLXThrWindow::TitleSet(const TCHAR* pText)
{
    WithDialog([&](QLXDlg* p) {
        if (auto* pThr = dynamic_cast<QLXThrDlg*>(p))
            pThr->TitleChange(pText);
        else if (p->Handle() != nullptr)
            ::SetWindowText(p->Handle(), pText);
    });
}

HWND QLXThrWindow::WindowHandle() noexcept
{
    QLXDlg* p = pDialog.load();
    return p == nullptr ? reinterpret_cast<HWND>(-1) : p->Handle();
}

void QLXThrWindow::DropDialog() noexcept
{
    // The caller may hold the lock while it waits for this thread to answer a
    // sent message: take it while pumping.
    while (!mDialog.try_lock()) {
        bool bQuit = false;
        try {
            QLXApp::ExecmessageAvailEx3(10, nullptr, bQuit, 1);
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(pLocation, TEXT("Uncaught exception")));
        }
    }
    QLXDlg* p = pDialog.exchange(nullptr);
    mDialog.unlock();
    if (p == nullptr)
        return;
    try {
        p->Close();
        delete p;
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(pLocation, TEXT("Uncaught exception")));
    }
}

void QLXThrWindow::Pump(HWND h, bool& bQuitSeen)
{
    // The window's messages, then a wait for the next one or for Close.
    MSG msg{};
    while (::PeekMessage(&msg, h, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            bQuitSeen = true;
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        if (bClosing.load())
            return;
    }
    if (hWake != nullptr)
        ::MsgWaitForMultipleObjects(1, &hWake, FALSE, 50, QS_ALLINPUT);
    else
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
}

void QLXThrWindow::Run()
{
    QLXDlg* p = MakeDialog();
    pDialog = p;
    try {
        if (QLXThrWindowBuildHook pHook = gBuildHook.load())
            pHook(p);
        p->Show();
    } catch (...) {
        DropDialog();
        throw;
    }
    bReady = true;
    if (hReady != nullptr && !::SetEvent(hReady))
        QLXErrorLogQuiet(pLocation, TEXT("Unable to set the window's ready event: %d"),
                         static_cast<int>(::GetLastError()));
    HWND h = p->Handle();
    if (::SetTimer(h, 0, 100, nullptr) == 0) {
        int iError = static_cast<int>(::GetLastError());
        DropDialog();
        throw new QLXFatalError(QLXCode(iError), pLocation, pTimerAlloc, iError);
    }
    bool bQuit = false;
    while (!bClosing.load() && !(bQuitEnds && bQuit))
        Pump(h, bQuit);
    LoopDone();
    int iKillError = ::KillTimer(h, 0) ? 0 : static_cast<int>(::GetLastError());
    DropDialog();
    if (iKillError != 0)
        throw new QLXFatalError(QLXCode(iKillError), pLocation, pTimerFree, iKillError);
}

QLXThrDlg::QLXThrDlg(const QLXString& tTitle) : QLXDlg(nullptr), tTitleKept(tTitle)
{
    pTitle = tTitleKept.c_str();
    ModalSet(false);
}

HWND QLXThrDlg::CreateNonModal(const void* pData, HWND, QLXDlg* pDialog)
{
    const HWND hOwner = gOwner.load();
    HWND h = QLXDlg::CreateNonModal(pData, hOwner, pDialog);
    // With no main window to stand over (the conduit inside HotSync), the
    // window stands in the middle of the screen, not at its top left.
    if (h != nullptr && hOwner == nullptr)
        QLXDlgCentreOver(h, ::GetDesktopWindow());
    return h;
}

namespace {
// The caller's changes are stored: the window's thread puts them into the controls.
constexpr UINT kChangesApply = WM_APP + 0x51;
} // namespace

INT_PTR QLXThrDlg::DialogProc(HWND hTarget, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kChangesApply && hTarget == Handle()) {
        bChangesPosted = false;
        ChangesShow();
        return TRUE;
    }
    return QLXDlg::DialogProc(hTarget, uMsg, wParam, lParam);
}

void QLXThrDlg::TitleChange(const TCHAR* pText)
{
    {
        std::lock_guard<std::mutex> lock(mChanges);
        tTitleNew = pText != nullptr ? pText : TEXT("");
        bTitleNew = true;
    }
    ChangesPost();
}

void QLXThrDlg::ChangesPost() noexcept
{
    HWND h = Handle();
    if (h == nullptr || bChangesPosted.exchange(true))
        return;
    // Sent without waiting: it comes before any message the caller sends the window later.
    if (!::SendNotifyMessage(h, kChangesApply, 0, 0))
        bChangesPosted = false;
}

void QLXThrDlg::ChangesShow()
{
    std::lock_guard<std::mutex> lock(mChanges);
    ChangesApply();
}

void QLXThrDlg::ChangesApply()
{
    if (bTitleNew && Handle() != nullptr) {
        bTitleNew = false;
        ::SetWindowText(Handle(), tTitleNew.c_str());
    }
}

// ---- progress ----

DlgProgress::DlgProgress(const QLXString& tTitle) : QLXThrDlg(tTitle) {}

void DlgProgress::Init()
{
    pText = new QLXDlgText(text, 1, 40);
    pText->StyleSet(SS_NOPREFIX, 0);
    Add(0, 0, pText);
    pBar = new QLXDlgProgressBar(0, 0, 40, 1);
    Add(2, 0, pBar);
    if (gCancelOffered)
        Add(4, 0, new CancelButton());
    QLXDlg::Init();
}

void DlgProgress::InitFields()
{
    QLXDlg::InitFields();
    bInitialised = true;
    ChangesShow();
}

void DlgProgress::Set(int iPosition, int iTotal, const TCHAR* pNew)
{
    {
        std::lock_guard<std::mutex> lock(mChanges);
        if (pBar != nullptr) {
            pBar->MaximumSet(iTotal);
            pBar->PositionSet(iPosition);
        }
        QLXStrCopy(text, QLXCount(text), pNew);
    }
    if (bInitialised)
        ChangesPost();
}

void DlgProgress::ChangesApply()
{
    QLXThrDlg::ChangesApply();
    if (!bInitialised)
        return;
    if (pBar != nullptr)
        pBar->ValueSet(false);
    // The bar has its values already: only the text goes to its control.
    if (pText != nullptr)
        ::SetWindowText(pText->Handle(), text);
}

ThrProgress::ThrProgress(const QLXString& tTitle)
    : QLXThrWindow(tTitle, TEXT("ThrProgress::Run()"), TEXT("Unable to allocate Timer: %d"),
                   TEXT("Unable to destroy timer: %d"), true)
{
}

QLXDlg* ThrProgress::MakeDialog()
{
    return new DlgProgress(tTitle);
}

void ThrProgress::Set(int iPosition, int iTotal, const TCHAR* pText)
{
    WithDialog([&](QLXDlg* p) { static_cast<DlgProgress*>(p)->Set(iPosition, iTotal, pText); });
}

// ---- status ----

DlgStatus::DlgStatus(const QLXString& tTitle) : QLXThrDlg(tTitle) {}

void DlgStatus::Init()
{
    Add(0, 0, new QLXDlgString(text, static_cast<int>(QLXCount(text)), QLXStatusWidth(-1)));
    QLXDlg::Init();
}

void DlgStatus::InitFields()
{
    QLXDlg::InitFields();
    bInitialised = true;
    ChangesShow();
}

void DlgStatus::Set(const TCHAR* pNew)
{
    {
        std::lock_guard<std::mutex> lock(mChanges);
        QLXStrCopy(text, QLXCount(text), pNew);
    }
    if (bInitialised)
        ChangesPost();
}

void DlgStatus::ChangesApply()
{
    QLXThrDlg::ChangesApply();
    if (bInitialised)
        ValueSetAll(false);
}

ThrStatus::ThrStatus(const QLXString& tTitle)
    : QLXThrWindow(tTitle, TEXT("ThrStatus::Run()"), TEXT("Unable to allocate timer: %d"),
                   TEXT("Unable to delete timer: %d"), true)
{
}

QLXDlg* ThrStatus::MakeDialog()
{
    return new DlgStatus(tTitle);
}

void ThrStatus::Set(const TCHAR* pText)
{
    WithDialog([&](QLXDlg* p) { static_cast<DlgStatus*>(p)->Set(pText); });
}

// ---- two fields ----

DlgProgress2::DlgProgress2(const QLXString& tTitle) : QLXThrDlg(tTitle) {}

void DlgProgress2::Init()
{
    for (int i = 0; i < 2; ++i) {
        pText[i] = new QLXDlgText(text[i], 1, 40);
        Add(3 * i, 0, pText[i]);
        pBar[i] = new QLXDlgProgressBar(0, 0, 40, 1);
        Add(3 * i + 1, 0, pBar[i]);
    }
    QLXDlg::Init();
}

void DlgProgress2::InitFields()
{
    QLXDlg::InitFields();
    bInitialised = true;
}

void DlgProgress2::ProgressSet(UINT uIndex, int iPosition, int iTotal, const TCHAR* pNew)
{
    if (uIndex >= iFields)
        throw new QLXFatalError(TEXT("DlgProgress2::ProgressSet()"), TEXT("uiIndex>=iFields"));
    if (pBar[uIndex] != nullptr) {
        pBar[uIndex]->MaximumSet(iTotal);
        pBar[uIndex]->PositionSet(iPosition);
        if (bInitialised)
            pBar[uIndex]->ValueSet(false);
    }
    QLXStrCopy(text[uIndex], QLXCount(text[uIndex]), pNew);
    if (bInitialised && pText[uIndex] != nullptr) {
        ::SetWindowText(pText[uIndex]->Handle(), text[uIndex]);
        ValueSetAll(false);
    }
}

ThrProgress2::ThrProgress2(const QLXString& tTitle)
    : QLXThrWindow(tTitle, TEXT("ThrProgress2::Run()"), TEXT("Unable to allocate Timer: %d"),
                   TEXT("Unable to destroy timer: %d"), true)
{
}

QLXDlg* ThrProgress2::MakeDialog()
{
    return new DlgProgress2(tTitle);
}

void ThrProgress2::Set(UINT uIndex, int iPosition, int iTotal, const TCHAR* pText)
{
    WithDialog([&](QLXDlg* p) { static_cast<DlgProgress2*>(p)->ProgressSet(uIndex, iPosition, iTotal, pText); });
}

// ---- front ends ----

QLXThrFront::QLXThrFront(const TCHAR* pDefaultTitle) noexcept : tTitle(pDefaultTitle), pDefault(pDefaultTitle) {}

QLXThrFront::~QLXThrFront()
{
    iNest = 0;
    Shut();
}

bool QLXThrFront::CallerOk(const TCHAR* pLocation) noexcept
{
    DWORD uThis = ::GetCurrentThreadId();
    DWORD uExpected = 0;
    if (gUiThread.compare_exchange_strong(uExpected, uThis) || uExpected == uThis)
        return true;
    // Report threads keep windows of their own; this one is not theirs.
    QLXErrorLogQuiet(pLocation, TEXT("Called from thread %u, not the user-interface thread %u"),
                     static_cast<unsigned>(uThis), static_cast<unsigned>(uExpected));
    return false;
}

bool QLXThrFront::Open(QLXThrWindow* (*pMake)(const QLXString& tTitle), bool bTrace, bool bPumpAvail)
{
    if (tTitle.empty())
        tTitle = pDefault;
    if (pThread != nullptr)
        return true;
    pThread = pMake(tTitle);
    try {
        pThread->Start();
    } catch (...) {
        delete pThread;
        pThread = nullptr;
        throw;
    }
    if (bTrace && pQLXApp != nullptr)
        pQLXApp->WindowsDebugString(TEXT("%s"), TEXT("qlxprog:212"));
    while (!pThread->IsReady()) {
        if (pThread->IsEnded()) {
            // The window could not be made: the caller goes on without it.
            QLXErrorLogQuiet(TEXT("QLXThrFront::Open()"), TEXT("The window thread of '%s' ended before its window"),
                             tTitle.c_str());
            QLXThrWindow* p = pThread;
            pThread = nullptr;
            delete p;
            return false;
        }
        if (bPumpAvail) {
            // what has come is answered, then the wait ends as the window is shown
            QLXApp::ExecMessageAvail(0);
            pThread->ReadyWait(100, QS_ALLINPUT);
        } else {
            // only sent messages are answered meanwhile
            MSG msg;
            ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            pThread->ReadyWait(10, QS_SENDMESSAGE);
        }
    }
    if (bTrace && pQLXApp != nullptr)
        pQLXApp->WindowsDebugString(TEXT("%s"), TEXT("qlxprog:221"));
    return true;
}

int QLXThrFront::Nest(bool bRaise) noexcept
{
    iNest += bRaise ? 1 : -1;
    if (iNest < 0)
        iNest = 0;
    return iNest;
}

void QLXThrFront::Shut() noexcept
{
    if (pThread != nullptr) {
        // The window had the foreground while it showed: when it goes, its
        // owner is the active window again (unless another took it).
        QLXActiveKeep keep(QLXThrWindowOwner());
        QLXThrWindow* p = pThread;
        pThread = nullptr;
        try {
            p->Close(true);
            // Stop pumps every message while the thread runs: it finds the
            // thread ended already.
            while (AnswerSent(p->Handle(), 50)) {
            }
            p->Stop();
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXThrFront::Shut()"), TEXT("Uncaught exception")));
        }
        delete p;
    }
    tTitle = pDefault;
}

int QLXThrFront::Done() noexcept
{
    if (iNest > 0)
        return iNest;
    Shut();
    return iNest;
}

namespace {

QLXThrFront& ProgressFront()
{
    static QLXThrFront tFront(TEXT("Progress"));
    return tFront;
}

QLXThrFront& StatusFront()
{
    static QLXThrFront tFront(TEXT("Status"));
    return tFront;
}

QLXThrFront& Progress2Front()
{
    static QLXThrFront tFront(TEXT("Progress2"));
    return tFront;
}

QLXThrWindow* MakeProgress(const QLXString& t)
{
    return new ThrProgress(t);
}

QLXThrWindow* MakeStatus(const QLXString& t)
{
    return new ThrStatus(t);
}

QLXThrWindow* MakeProgress2(const QLXString& t)
{
    return new ThrProgress2(t);
}

HWND OpenWindow(QLXThrFront& f) noexcept
{
    if (f.pThread == nullptr)
        return nullptr;
    HWND h = f.pThread->WindowHandle();
    return h == reinterpret_cast<HWND>(-1) ? nullptr : h;
}

} // namespace

namespace {

// Each step that reaches the window waits for its thread several times (the
// bar, then the text), which costs more than a report builder's work on a
// row: steps that come in a run show at most two in kBurstMs, and the first
// step of a window and the first and the last of a run (position 0, the end
// of the bar) always.  A lone step always shows at once.
constexpr DWORD kBurstMs = 40;
DWORD gShownAt[2] = {0, 0};  // the last two steps shown, the latest first
bool gShownBefore[2] = {false, false};

bool StepShows(bool bNewWindow, int iPosition, int iTotal) noexcept
{
    const DWORD dwNow = ::GetTickCount();
    // A new window starts a new run.
    if (bNewWindow)
        gShownBefore[0] = gShownBefore[1] = false;
    const bool bEdge = iPosition <= 0 || iPosition + 1 >= iTotal;
    if (!bEdge && gShownBefore[1] && dwNow - gShownAt[1] < kBurstMs)
        return false;
    gShownAt[1] = gShownAt[0];
    gShownBefore[1] = gShownBefore[0];
    gShownAt[0] = dwNow;
    gShownBefore[0] = true;
    return true;
}

} // namespace

void QLXProgressVA(int iPosition, int iTotal, const TCHAR* pFormat, va_list args)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXProgressVA()")))
        return;
    QLXThrFront& f = ProgressFront();
    const bool bNew = f.pThread == nullptr;
    if (!f.Open(&MakeProgress, true, false))
        return;
    if (!StepShows(bNew, iPosition, iTotal))
        return;
    TCHAR text[4096];
    QLXFormatV(text, QLXCount(text), pFormat != nullptr ? pFormat : TEXT(""), args);
    static_cast<ThrProgress*>(f.pThread)->Set(iPosition, iTotal, text);
}

void QLXProgress(int iPosition, int iTotal, const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    try {
        QLXProgressVA(iPosition, iTotal, pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void QLXProgressTitle(const TCHAR* pFormat, ...)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXProgressTitle()")))
        return;
    QLXThrFront& f = ProgressFront();
    va_list args;
    va_start(args, pFormat);
    f.tTitle = QLXStringFormatV(4095, pFormat != nullptr ? pFormat : TEXT(""), args);
    va_end(args);
    QLXProgress(0, 0, TEXT(""));
    if (f.pThread != nullptr)
        f.pThread->TitleSet(f.tTitle.c_str());
}

int QLXProgressNest(bool bRaise)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXProgressNest()")))
        return 0;
    int i = ProgressFront().Nest(bRaise);
    if (!bRaise && i <= 0)
        QLXProgressDone();
    return i;
}

int QLXProgressDone()
{
    if (!QLXThrFront::CallerOk(TEXT("QLXProgressDone()")))
        return 0;
    return ProgressFront().Done();
}

QLXProgressScope::QLXProgressScope() noexcept : bOpenBefore(ProgressFront().pThread != nullptr) {}

QLXProgressScope::~QLXProgressScope()
{
    QLXThrFront& f = ProgressFront();
    if (!bOpenBefore && f.pThread != nullptr && f.iNest <= 0)
        QLXRunLogged(TEXT("QLXProgressScope::~QLXProgressScope()"), [] { QLXProgressDone(); });
}

HWND QLXProgressWindow() noexcept
{
    return OpenWindow(ProgressFront());
}

void QLXStatus(const TCHAR* pFormat, ...)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXStatus()")))
        return;
    QLXThrFront& f = StatusFront();
    if (!f.Open(&MakeStatus, false, true))
        return;
    TCHAR text[4096];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat != nullptr ? pFormat : TEXT(""), args);
    va_end(args);
    static_cast<ThrStatus*>(f.pThread)->Set(text);
}

void QLXStatusTitle(const TCHAR* pFormat, ...)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXStatusTitle()")))
        return;
    QLXThrFront& f = StatusFront();
    va_list args;
    va_start(args, pFormat);
    f.tTitle = QLXStringFormatV(4095, pFormat != nullptr ? pFormat : TEXT(""), args);
    va_end(args);
    QLXStatus(TEXT(""));
    if (f.pThread != nullptr)
        f.pThread->TitleSet(f.tTitle.c_str());
}

int QLXStatusNest(bool bRaise)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXStatusNest()")))
        return 0;
    int i = StatusFront().Nest(bRaise);
    if (!bRaise && i <= 0)
        QLXStatusDone();
    return i;
}

int QLXStatusDone()
{
    if (!QLXThrFront::CallerOk(TEXT("QLXStatusDone()")))
        return 0;
    return StatusFront().Done();
}

int QLXStatusWidth(int iWidth)
{
    int i = gStatusWidth;
    if (iWidth > 0)
        gStatusWidth = iWidth;
    return i;
}

HWND QLXStatusWindow() noexcept
{
    return OpenWindow(StatusFront());
}

void QLXProgress2VA(UINT uField, int iPosition, int iTotal, const TCHAR* pFormat, va_list args)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXProgress2VA()")))
        return;
    QLXThrFront& f = Progress2Front();
    if (!f.Open(&MakeProgress2, false, true))
        return;
    TCHAR text[4096];
    QLXFormatV(text, QLXCount(text), pFormat != nullptr ? pFormat : TEXT(""), args);
    static_cast<ThrProgress2*>(f.pThread)->Set(uField, iPosition, iTotal, text);
}

void QLXProgress2(UINT uField, int iPosition, int iTotal, const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    try {
        QLXProgress2VA(uField, iPosition, iTotal, pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void QLXProgress2Title(const TCHAR* pFormat, ...)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXProgress2Title()")))
        return;
    QLXThrFront& f = Progress2Front();
    va_list args;
    va_start(args, pFormat);
    f.tTitle = QLXStringFormatV(4095, pFormat != nullptr ? pFormat : TEXT(""), args);
    va_end(args);
    QLXProgress2(0, 0, 0, TEXT(""));
    QLXProgress2(1, 0, 0, TEXT(""));
    if (f.pThread != nullptr)
        f.pThread->TitleSet(f.tTitle.c_str());
}

int QLXProgress2Nest(bool bRaise)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXProgress2Nest()")))
        return 0;
    int i = Progress2Front().Nest(bRaise);
    if (!bRaise && i <= 0)
        QLXProgress2Done();
    return i;
}

int QLXProgress2Done()
{
    if (!QLXThrFront::CallerOk(TEXT("QLXProgress2Done()")))
        return 0;
    return Progress2Front().Done();
}

HWND QLXProgress2Window() noexcept
{
    return OpenWindow(Progress2Front());
}

// ---- start-up ----

namespace {

// The file layer steps once a record (a large course has thousands), and
// every step that reaches the window waits twice for its thread (the bar,
// then the text): a step shows when kStepMs have passed since the last one
// shown, and the first and the last always.  The window still moves as often
// as an eye can follow it.
constexpr DWORD kStepMs = 40;
DWORD gStepShownAt = 0;
bool gStepShown = false;

void HookShow(const TCHAR* pTitle, bool bCancel)
{
    gCancelled = false;
    gCancelOffered = bCancel;
    gStepShown = false;
    QLXProgressTitle(TEXT("%s"), pTitle);
}

bool HookCancelled()
{
    return gCancelled.load();
}

void HookStep(int iDone, int iTotal, const TCHAR* pText)
{
    const DWORD dwNow = ::GetTickCount();
    const bool bEdge = iDone <= 0 || iDone + 1 >= iTotal;
    if (!bEdge && gStepShown && QLXProgressWindow() != nullptr && dwNow - gStepShownAt < kStepMs)
        return;
    gStepShown = true;
    gStepShownAt = dwNow;
    QLXProgress(iDone, iTotal, TEXT("%s"), pText != nullptr ? pText : TEXT(""));
}

void HookClose()
{
    QLXProgressDone();
    gCancelOffered = false;
    gCancelled = false;
}

void LogErrTitle(const TCHAR* pTitle)
{
    QLXLogErrTitle(TEXT("%s"), pTitle);
}

void LogErrLine(const TCHAR* pLine)
{
    QLXLogErr(TEXT("%s"), pLine);
}

} // namespace

void QLXThrWindowsInstall(HWND hMainWindow)
{
    gUiThread = ::GetCurrentThreadId();
    gOwner = hMainWindow;
    QLXFileProgressHook tHook;
    tHook.pShow = &HookShow;
    tHook.pStep = &HookStep;
    tHook.pCancelled = &HookCancelled;
    tHook.pClose = &HookClose;
    tHook.pNest = &QLXProgressNest;
    QLXFileProgressHookSet(&tHook);
    QLXFileLogErrHook tLogErr;
    tLogErr.pTitle = &LogErrTitle;
    tLogErr.pLine = &LogErrLine;
    tLogErr.pWriteEnable = &QLXLogErrWriteEnable;
    tLogErr.pDone = &QLXLogErrDone;
    QLXFileLogErrHookSet(&tLogErr);
}
