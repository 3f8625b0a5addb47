/*
 * Pumps the test thread's messages, swaps hooks in and out, and supplies small controls that end a
 * dialog the way a user would. Log capture, modal answers and the error list answerer install
 * their hooks in a constructor and put the former ones back when they end, so guards of one kind
 * have to end in reverse order. A button's click goes to the dialog as WM_COMMAND, and the
 * button's Command then stores, validates and ends the dialog. The error list is answered from a
 * second thread, which shares a stop flag and a file name with the test's thread.
 */
#include "tests/framework/ui/QLXUiTest.h"

#include <atomic>
#include <thread>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXLogErr.h"

namespace qlxui {

namespace {

// Held for every access to gLog, since lines may be logged from a thread other than the test's.
std::mutex gLogLock;
std::vector<QLXString> gLog;
// One slot for the former sink, so one LogCapture may live at a time.
QLXErrorLogSink gPreviousSink = nullptr;

void Sink(const TCHAR* pLocation, const TCHAR* pMessage)
{
    std::lock_guard<std::mutex> guard(gLogLock);
    gLog.push_back(QLXString(pLocation) + TEXT(": ") + pMessage);
}

} // namespace

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> guard(gLogLock);
    gLog.clear();
    gPreviousSink = QLXErrorLogSinkSet(&Sink);
}

LogCapture::~LogCapture()
{
    QLXErrorLogSinkSet(gPreviousSink);
}

std::vector<QLXString> LogCapture::Lines() const
{
    std::lock_guard<std::mutex> guard(gLogLock);
    return gLog;
}

// WM_QUIT is taken off the queue and reported, not dispatched, so it cannot end a later message
// loop. Keys are not translated, so a posted WM_KEYDOWN yields no WM_CHAR.
bool DrainQueue()
{
    bool bQuit = false;
    MSG tMsg;
    while (::PeekMessage(&tMsg, nullptr, 0, 0, PM_REMOVE)) {
        if (tMsg.message == WM_QUIT)
            bQuit = true;
        else
            ::DispatchMessage(&tMsg);
    }
    return bQuit;
}

// The condition is tested before the clock, so it is asked at least once even with a time of 0.
// Between rounds the thread sleeps until input comes, 10 ms at most.
bool PumpUntil(const std::function<bool()>& fDone, DWORD iMilliseconds)
{
    const ULONGLONG tEnd = ::GetTickCount64() + iMilliseconds;
    for (;;) {
        DrainQueue();
        if (fDone())
            return true;
        if (::GetTickCount64() >= tEnd)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void UiTest::SetUp()
{
    if (pQLXApp == nullptr) {
        // Static, so the buffer lasts as long as the application object that was given it.
        static TCHAR empty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
        pQLXApp->TitleSet(TEXT("Toolkit Test"));
    }
    DrainQueue();
    QLXDlgModalSeam tSeam;
    tSeam.iWatchdogMs = 15000;
    QLXDlgModalSeamSet(tSeam);
    iWatchdogBefore = QLXDlgWatchdogCount();
}

void UiTest::TearDown()
{
    DrainQueue();
    QLXDlgModalSeamSet(QLXDlgModalSeam{});
    // The watchdog's count runs on across tests, so the difference belongs to this one: 2 before
    // and 3 now means one dialog.
    const int iEnded = QLXDlgWatchdogCount() - iWatchdogBefore;
    EXPECT_EQ(0, iEnded) << "the watchdog had to end " << iEnded << " dialog(s) this test left open";
}

// The seam carries this object's address, which is why the class cannot be copied. The seam in
// force before, such as the fixture's, is kept for the destructor.
ModalAnswer::ModalAnswer(Fn fFn, UINT iWatchdogMs) : fAnswer(std::move(fFn))
{
    QLXDlgModalSeam tSeam;
    tSeam.pHook = &ModalAnswer::Thunk;
    tSeam.pContext = this;
    tSeam.iWatchdogMs = iWatchdogMs;
    tPrevious = QLXDlgModalSeamSet(tSeam);
}

ModalAnswer::~ModalAnswer()
{
    QLXDlgModalSeamSet(tPrevious);
}

// Static because the seam takes a plain function pointer; the context leads back to the object.
void ModalAnswer::Thunk(QLXDlg* pDialog, HWND hWnd, void* pContext)
{
    static_cast<ModalAnswer*>(pContext)->fAnswer(pDialog, hWnd);
}

TestEdit::TestEdit(TCHAR* pBuffer, size_t iSize, short cx) : pValue(pBuffer), iValueSize(iSize)
{
    pClassName = TEXT("qlxedit");
    tItem.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    tItem.cx = cx;
    tItem.cy = 12;
}

bool TestEdit::ValueSet(bool bFlag)
{
    ::SetWindowText(Handle(), pValue);
    return bFlag;
}

// The size counts characters with the closing null, so a buffer of 8 takes 7 and longer text is
// cut.
void TestEdit::ValueGet()
{
    ::GetWindowText(Handle(), pValue, static_cast<int>(iValueSize));
}

// Looks at the buffer, not at the window, so ValueGet has to run first, as TestButton::Command
// does.
bool TestEdit::Validate(bool)
{
    if (pValue[0] != 0)
        return true;
    ++iValidateFails;
    return false;
}

TestButton::TestButton(const TCHAR* pCaption, std::function<void()> fOnClick, bool bEndsDialog, INT_PTR iEndResult)
    : fClick(std::move(fOnClick)), bEnds(bEndsDialog), iResult(iEndResult)
{
    pClassName = TEXT("qlxbutton");
    pTitle = pCaption;
    tItem.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    tItem.cx = 40;
    tItem.cy = 14;
}

LRESULT TestButton::Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM)
{
    if (uMsg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return 0;
    if (fClick)
        fClick();
    if (!bEnds)
        return 0;
    // Stored even for result 0, which skips just the validation. With IDOK an empty edit fails
    // here and the dialog stays open.
    pDlg->ValueGet();
    if (iResult != 0 && !pDlg->Validate(true))
        return 0;
    if (pDlg->IsModal())
        pDlg->Term();
    pDlg->EndDialog(hWnd, iResult);
    return 0;
}

// Sent, not posted, so the button's work is done when this returns.
void TestButton::Click(HWND hDialog)
{
    ::SendMessage(hDialog, WM_COMMAND, MAKEWPARAM(Id(), BN_CLICKED), reinterpret_cast<LPARAM>(Handle()));
}

void TestDlg::InitFields()
{
    if (fInitFields)
        fInitFields();
}

void TestDlg::Term()
{
    // With iRefuseClose at 2, the first two calls cancel the close and the third goes through.
    if (iRefuseClose > 0) {
        --iRefuseClose;
        CloseCancel();
        return;
    }
    QLXDlg::Term();
}

bool TestDlg::EndDialog(HWND hWnd, INT_PTR iValue)
{
    // Counts the calls, whatever the base class answers.
    ++iEnded;
    return QLXDlg::EndDialog(hWnd, iValue);
}

QLXString WindowText(HWND hWnd)
{
    TCHAR text[512];
    ::GetWindowText(hWnd, text, static_cast<int>(QLXCount(text)));
    return text;
}

ShownDialog::ShownDialog(QLXDlg* pDialog) : pShown(pDialog)
{
    pShown->Show();
    EXPECT_NE(pShown->Handle(), nullptr) << "the dialog is up";
    DrainQueue();
}

ShownDialog::~ShownDialog()
{
    // A destructor must not let an exception out, so it is caught and reported as a test failure.
    // The dialog object itself is not deleted here.
    const QLXString tThrown = QLXTestThrown([&] { pShown->Destroy(); }, TEXT(""));
    EXPECT_EQ(tThrown, TEXT("")) << "ending the dialog";
    DrainQueue();
}

} // namespace qlxui

namespace qlxui {

namespace {

// Kept outside the class because the save hook's lambda captures nothing.
QLXString tErrorListFile;

HWND ChildWithText(HWND h, const TCHAR* pText)
{
    struct Want {
        const TCHAR* pText;
        HWND hFound;
    } want{pText, nullptr};
    ::EnumChildWindows(
        h,
        [](HWND hChild, LPARAM l) -> BOOL {
            auto* pWant = reinterpret_cast<Want*>(l);
            if (WindowText(hChild) == pWant->pText) {
                pWant->hFound = hChild;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&want));
    return want.hFound;
}

// The written list: UTF-16 after its byte-order mark, else 8-bit text.
QLXString ListText(const std::string& bytes)
{
    std::wstring text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // Low byte first: after the mark FF FE, the bytes 41 00 give 0x0041, "A". An odd byte at
        // the end is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return QLXStringFromW(text);
    }
    return QLXString(bytes.begin(), bytes.end());
}

} // namespace

struct ErrorListAnswer::State {
    QLXLogErrSaveNameHook pOldSave = nullptr;
    QLXLogErrShellOpenHook pOldOpen = nullptr;
    std::atomic<bool> bStop{false};
    std::thread t;
};

ErrorListAnswer::ErrorListAnswer() : p(new State)
{
    tErrorListFile = QLXWinFile::TempFileName(TEXT("lel"), 0);
    ::DeleteFile(tErrorListFile.c_str());
    p->pOldSave = QLXLogErrSaveNameHookSet([](HWND, const TCHAR*) { return tErrorListFile; });
    // ShellExecute reports success with a value above 32, so 33 passes for an opened file while
    // nothing is started.
    p->pOldOpen = QLXLogErrShellOpenHookSet([](HWND, const TCHAR*, const TCHAR*, const TCHAR*, const TCHAR*, INT) {
        return reinterpret_cast<HINSTANCE>(33);
    });
    p->t = std::thread([s = p] {
        while (!s->bStop) {
            HWND h = QLXLogErrWindow();
            HWND hDone = h != nullptr ? ChildWithText(h, TEXT("Done")) : nullptr;
            // "Write ..." is sent, so the file is saved before "Done" is pressed. "Done" is
            // posted, so this thread does not wait on a closing window, and the pause gives the
            // list time to go.
            if (hDone != nullptr && ::IsWindowEnabled(hDone)) {
                ::SendMessage(ChildWithText(h, TEXT("Write ...")), BM_CLICK, 0, 0);
                ::PostMessage(hDone, BM_CLICK, 0, 0);
                ::Sleep(100);
            }
            ::Sleep(25);
        }
    });
}

ErrorListAnswer::~ErrorListAnswer()
{
    Stop();
    delete p;
}

std::vector<QLXString> ErrorListAnswer::Stop()
{
    // The thread is joined before the hooks are put back, because its click on "Write ..." relies
    // on them. The destructor calls this again, when there is nothing left to join.
    p->bStop = true;
    if (p->t.joinable())
        p->t.join();
    if (p->pOldSave != nullptr || p->pOldOpen != nullptr) {
        QLXLogErrSaveNameHookSet(p->pOldSave);
        QLXLogErrShellOpenHookSet(p->pOldOpen);
        p->pOldSave = nullptr;
        p->pOldOpen = nullptr;
    }
    std::vector<QLXString> v;
    const QLXString text = ListText(QLXTestReadFile(tErrorListFile));
    ::DeleteFile(tErrorListFile.c_str());
    for (size_t i = 0; i < text.size();) {
        size_t j = text.find(TEXT("\r\n"), i);
        if (j == QLXString::npos)
            j = text.size();
        const QLXString line = text.substr(i, j - i);
        // Drops the text up to the first comma: "3,Bad score" gives "Bad score". A line without a
        // comma is kept whole.
        const size_t iComma = line.find(TEXT(','));
        if (!line.empty())
            v.push_back(line.substr(iComma == QLXString::npos ? 0 : iComma + 1));
        i = j + 2;
    }
    return v;
}

} // namespace qlxui
