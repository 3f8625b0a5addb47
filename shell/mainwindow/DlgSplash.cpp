#include "shell/mainwindow/DlgSplash.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXTime.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXTimer.h"
#include "framework/files/QLXBitMap.h"
#include "framework/files/QLXGraphicsFileGIFMemory.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXProgress.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

DlgSplash::DlgSplash(HWND hMainWindow) : QLXDlg(TEXT("LUMTRAK Splash"), nullptr), hMain(hMainWindow)
{
    Caption = false;
    Border = false;
}

DlgSplash::~DlgSplash()
{
    if (hPattern != nullptr)
        ::DeleteObject(hPattern);
    pBitMap.reset();
    if (hMemoryDC != nullptr)
        ::DeleteDC(hMemoryDC);
}

void DlgSplash::Init()
{
    const void* pData = nullptr;
    DWORD iLength = 0;
    pQLXApp->ExtractResource(TEXT("lumtrak.gif"), TEXT("BINRES"), &pData, &iLength);
    pPicture = AddText(0, 0, TEXT(""), 0);
    hMemoryDC = ::CreateCompatibleDC(nullptr);
    {
        QLXGraphicsFileGIFMemory gif(L"lumtrak.gif", pData, iLength, L"lumtrak.gif", hMemoryDC);
        gif.Parse();
        hBitMap = gif.Handle();
    }
    if (hBitMap == nullptr)
        throw new QLXFatalError(TEXT("DlgSplash::Init()"), TEXT("hBitMap==NULL"));
    pBitMap = std::make_unique<QLXBitMap>(hBitMap);
    pBitMap->DimensionGetBits(&iWidth, &iHeight);
    hPattern = ::CreatePatternBrush(hBitMap);
    if (hPattern != nullptr)
        BackgroundBrushSet(hPattern);
    QLXDlg::Init();
}

void DlgSplash::InitFields()
{
    QLXDlg::InitFields();
    HWND h = Handle();
    if (pPicture != nullptr && pPicture->Handle() != nullptr)
        ::ShowWindow(pPicture->Handle(), SW_HIDE);
    // An owned window without WS_EX_APPWINDOW gets no task-bar button.
    StyleSet(StyleGet() & ~static_cast<DWORD>(WS_POPUP | WS_CLIPSIBLINGS | WS_MINIMIZEBOX));
    ExStyleSet(ExStyleGet() & ~static_cast<DWORD>(WS_EX_APPWINDOW));
    const int cx = static_cast<int>(iWidth) + 2 * ::GetSystemMetrics(SM_CXDLGFRAME);
    const int cy = static_cast<int>(iHeight) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
    RECT rMain{};
    if (hMain == nullptr || !::GetWindowRect(hMain, &rMain))
        ::SetRect(&rMain, 0, 0, QLXApp::ScreenWidth(), QLXApp::ScreenHeight());
    const int x = rMain.left + (rMain.right - rMain.left - cx) / 2;
    const int y = rMain.top + (rMain.bottom - rMain.top - cy) / 2;
    ::SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Owned by the main window.  That window is another thread's and may close
// while the splash is being made, and a creation owned by a window that has
// gone fails: the splash is then made without an owner, and ThrSplash
// closes it at once.
HWND DlgSplash::CreateNonModal(const void* pTemplate, HWND, QLXDlg* pDialog)
{
    HWND h = QLXDlg::CreateNonModal(pTemplate, hMain, pDialog);
    if (h == nullptr && OwnerGone())
        h = QLXDlg::CreateNonModal(pTemplate, nullptr, pDialog);
    return h;
}

bool DlgSplash::OwnerGone() const noexcept
{
    return hMain != nullptr && !::IsWindow(hMain);
}

LRESULT DlgSplash::MesgEraseBackground(const QLXMesg& rMsg)
{
    if (hPattern != nullptr)
        return 0;
    if (pBitMap != nullptr)
        pBitMap->Draw(reinterpret_cast<HDC>(rMsg.wParam), 0, 0);
    return 1;
}

ThrSplash::ThrSplash() noexcept = default;

ThrSplash::~ThrSplash()
{
    if (IsRunning() && !IsFinished()) {
        QLXRunLogged(TEXT("ThrSplash::~ThrSplash()"), [&] { Stop(); });
    }
}

void ThrSplash::Run()
{
    while (!bLUMTRAKMainWindowShown) {
        if (!KeepRunning())
            return;
        ::Sleep(100);
    }
    // The main window by its handle, as it was published when it showed: the
    // window object is the main thread's, and may be gone by now.  None: it
    // has closed already.
    const HWND hMain = QLXThrWindowOwner();
    if (hMain == nullptr)
        return;
    pSplash = new DlgSplash(hMain);
    try {
        pSplash->ModalSet(false);
        pSplash->Show();
        hSplash = pSplash->Handle();
        QLXTimer timer(hSplash, 1, 100);
        const QLXDateTime tStart = QLXDateTime::Now();
        bool bTimeUp = false;
        // A main window closed before its splash showed leaves nothing to show it over.
        while (KeepRunning() && !bTimeUp && !pSplash->OwnerGone()) {
            if (!QLXApp::ExecMessage(true, hSplash))
                break;
            const QLXDateTime tNow = QLXDateTime::Now();
            if ((tNow - tStart) / 100 > 5)
                bTimeUp = true;
            ::Sleep(100);
        }
    } catch (...) {
        hSplash = nullptr;
        pSplash->Close();
        delete pSplash;
        pSplash = nullptr;
        throw;
    }
    hSplash = nullptr;
    pSplash->Close();
    delete pSplash;
    pSplash = nullptr;
}
