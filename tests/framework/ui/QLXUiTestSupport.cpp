#include "tests/framework/ui/QLXUiTest.h"

namespace qlxui {

namespace {

std::mutex gLogLock;
std::vector<QLXString> gLog;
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

void UiTest::SetUp()
{
    if (pQLXApp == nullptr) {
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
    const int iEnded = QLXDlgWatchdogCount() - iWatchdogBefore;
    EXPECT_EQ(0, iEnded) << "the watchdog had to end " << iEnded << " dialog(s) this test left open";
}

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

void TestEdit::ValueGet()
{
    ::GetWindowText(Handle(), pValue, static_cast<int>(iValueSize));
}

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
    pDlg->ValueGet();
    if (iResult != 0 && !pDlg->Validate(true))
        return 0;
    if (pDlg->IsModal())
        pDlg->Term();
    pDlg->EndDialog(hWnd, iResult);
    return 0;
}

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
    if (iRefuseClose > 0) {
        --iRefuseClose;
        CloseCancel();
        return;
    }
    QLXDlg::Term();
}

bool TestDlg::EndDialog(HWND hWnd, INT_PTR iValue)
{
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
    const QLXString tThrown = QLXTestThrown([&] { pShown->Destroy(); }, TEXT(""));
    EXPECT_EQ(tThrown, TEXT("")) << "ending the dialog";
    DrainQueue();
}

} // namespace qlxui
