// The main dialog: what it holds, how it is built and torn down, and what
// happens around its modal loop.
#include "shell/mainwindow/DlgLUMTRAK.h"

#include <algorithm>

#include "framework/core/QLXDebugString.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "framework/ui/QLXDlgText.h"
#include "framework/ui/QLXProgress.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "model/LUMTRAKConfiguration.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgFind.h"
#include "shell/mainwindow/DlgMainFace.h"
#include "shell/services/TrainingAgreementInfo.h"

DlgLUMTRAK* pDlgLUMTRAK = nullptr;
QLXWin* pLUMTRAKMainWindow = nullptr;
QLXToolTipTrack* pLUMTRAKToolTipTrack = nullptr;
bool bLUMTRAKMainWindowShown = false;

namespace {

// The installed stand-in of each face (DlgMainFace.h); null for none.
template <class Face>
Face* pFaceStandIn = nullptr;

} // namespace

template <class Face>
Face* DlgMainFaceStandInSet(Face* pFace) noexcept
{
    Face* pBefore = pFaceStandIn<Face>;
    pFaceStandIn<Face> = pFace;
    return pBefore;
}

// Each face's accessor: its stand-in when one is installed, else the one main
// dialog seen as that face.
#define DLG_MAIN_FACE(Face, Accessor)                                                     \
    template Face* DlgMainFaceStandInSet<Face>(Face * pFace) noexcept;                    \
    Face* Accessor() noexcept                                                             \
    {                                                                                     \
        return pFaceStandIn<Face> != nullptr ? pFaceStandIn<Face> : pDlgLUMTRAK;          \
    }
DLG_MAIN_FACE(DlgUndoSink, DlgMainUndoSink)
DLG_MAIN_FACE(DlgSelection, DlgMainSelection)
DLG_MAIN_FACE(DlgPaneHost, DlgMainPaneHost)
DLG_MAIN_FACE(DlgPageRefresh, DlgMainPageRefresh)
DLG_MAIN_FACE(DlgCommandState, DlgMainCommandState)
DLG_MAIN_FACE(DlgWindowFrame, DlgMainWindowFrame)
#undef DLG_MAIN_FACE

QLXWin* DlgMainOwner() noexcept
{
    return pDlgLUMTRAK;
}

HWND DlgMainHandle() noexcept
{
    return pDlgLUMTRAK != nullptr ? pDlgLUMTRAK->Handle() : nullptr;
}

namespace {

// Stop and Term run once per process.
unsigned char bStopped = 0;
unsigned char bTerminated = 0;

} // namespace

void DlgLUMTRAK::OnceFlagsReset() noexcept
{
    bStopped = 0;
    bTerminated = 0;
    bLUMTRAKMainWindowShown = false;
}

DlgLUMTRAK::DlgLUMTRAK()
    : QLXDlgWin(LUMNavWarehouse() ? TEXT("LUMTRAK-DW: Data-Warehouse") : TEXT("LUMTRAK: Learner Unit Mastery Tracking Record"))
{
    HasToolBar = true;
    HasStatusBar = true;
    pLUMNavMainWindow = this;
    vPages.reserve(pgCount);
    try {
        for (int i = 0; i < pgCount; ++i)
            vPages.push_back(DlgPageMake(static_cast<DlgPageId>(i), this));
    } catch (...) {
        PanesDelete();
        throw;
    }
}

DlgLUMTRAK::~DlgLUMTRAK()
{
    bDestroying = 1;
    UndoPush(nullptr);
    tUndo.UndoPendingDelete();
    ToolBarDelete();
    PageBrushDelete();
    if (pLUMNavMainWindow == this)
        pLUMNavMainWindow = nullptr;
    PanesDelete();
    if (pDlgLUMTRAK == this) {
        pDlgLUMTRAK = nullptr;
        pLUMTRAKMainWindow = nullptr;
    }
    bLUMTRAKMainWindowShown = false;
}

void DlgLUMTRAK::PanesDelete() noexcept
{
    for (DlgPane* p : vPages) {
        try {
            delete p;
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("DlgLUMTRAK::~DlgLUMTRAK()"), TEXT("Uncaught exception")));
        }
    }
    vPages.clear();
    vPanes.clear();
}

void DlgLUMTRAK::Init()
{
    int iScreen = ::GetSystemMetrics(SM_CXSCREEN);
    uint32_t uForce = pLUMTRAKConfiguration != nullptr ? pLUMTRAKConfiguration->uForceWidth : 0;
    tTier = DlgLUMTRAKTierFor(iScreen, uForce);
    DlgLUMTRAKTextRowsSet(tTier.iTextRows);

    const int iTreeHeight = RowsToDU(tTier.iRows) + RowsToDU(1) + 4;
    const int iTreeWidth = CharsToDU(tTier.iTreeChars);
    AddressTypeSet(1);
    Margin(0, 0, 0, 0);

    pNavTree = new LUMNavTreeView(tTier.iTreeChars, tTier.iRows + 1);
    pNavTree->SizeSetDU(iTreeHeight, iTreeWidth);
    Add(0, 0, pNavTree);
    pNavTree->ExStyleSet(WS_EX_CLIENTEDGE, 0);

    int iLowest = 0;
    for (DlgPageId e : kDlgPageInitOrder) {
        DlgPane* p = vPages[static_cast<size_t>(e)];
        int iRow = 0;
        int iColumn = CharsToDU(tTier.iTreeChars + 13);
        p->Init(iRow, iColumn, tTier.iTreeChars, 4, 4, tTier.iFieldChars, tTier.iRows);
        if (e != pgDlgPrint)
            p->TreeViewSet(pNavTree);
        iLowest = std::max(iLowest, iRow);
        vPanes.push_back(p);
    }

    pStatusText = new QLXDlgText(TEXT(""));
    Add(iLowest + RowsToDU(1), CharsToDU(tTier.iFieldChars + 15 + tTier.iTreeChars) + 4, pStatusText);
    QLXDlgWin::Init();
}

void DlgLUMTRAK::InitFields()
{
    // The toolbar grows with its buttons: measure the band once they are in,
    // or the toolbar covers the top of the tree and of the panes' tabs.
    ToolBarCreate();
    if (hToolBar != nullptr) {
        ::SendMessage(hToolBar, TB_AUTOSIZE, 0, 0);
        ::GetClientRect(hToolBar, &rToolBar);
    }
    const int iBand = RectHeight(rToolBar) + 1;
    for (QLXDlgItem* p : vItems)
        p->MoveWindowRel(0, iBand);
    if (pNavTree != nullptr)
        pNavTree->RootCreate();
    for (DlgPane* p : vPages)
        p->Enable(false);
    iPaneMode = -1;
    SelectRoot();
    LUMNavYear::Select(nullptr);
    LUMNavCourse::Select(nullptr);
    if (pLUMTRAKConfiguration != nullptr)
        ::SetWindowPos(WindowHandle(), nullptr, pLUMTRAKConfiguration->iPositionX, pLUMTRAKConfiguration->iPositionY,
                       0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UndoItemSet(TEXT("&Undo"), false);
}

void DlgLUMTRAK::InitFieldsAfterShow()
{
    int iFont = pLUMTRAKConfiguration != nullptr ? static_cast<int>(pLUMTRAKConfiguration->uFontSize) : 0;
    delete pLUMTRAKToolTipTrack;
    pLUMTRAKToolTipTrack = new QLXToolTipTrack(WindowHandle(), iFont);
    // The smallest font cannot shrink further.
    if (iFont == 0)
        if (QLXMenuItem* pSmaller = DlgMenuSlot(DlgCommand::FontSmaller))
            pSmaller->Enable(false);
    ::SendMessage(pLUMTRAKToolTipTrack->Handle(), CCM_SETUNICODEFORMAT, 1, 0);
    if (pNavTree != nullptr)
        ::SendMessage(pNavTree->Handle(), CCM_SETUNICODEFORMAT, 1, 0);

    // The window grows until the status bar sits just below the tree and the
    // panes, whatever the menu and the toolbar took from the client area.
    RECT r{};
    ::GetWindowRect(WindowHandle(), &r);
    RECT rClient{};
    ::GetClientRect(WindowHandle(), &rClient);
    LONG iLowest = 0;
    for (QLXDlgItem* p : {static_cast<QLXDlgItem*>(pNavTree), static_cast<QLXDlgItem*>(Page(pgDlgCourseEdit)->TabControl())}) {
        if (p == nullptr || p->LiveHandle() == nullptr)
            continue;
        RECT rItem = ItemRect(p);
        POINT pt{rItem.left, rItem.bottom};
        ::ScreenToClient(WindowHandle(), &pt);
        iLowest = std::max(iLowest, pt.y);
    }
    RECT rBar{};
    if (hStatus != nullptr)
        ::GetWindowRect(hStatus, &rBar);
    const int iGrow = iLowest > 0 ? static_cast<int>(iLowest) + RectHeight(rBar) + 2 - RectHeight(rClient)
                                  : RectHeight(rToolBar) + RectHeight(rStatus);
    ::SetWindowPos(WindowHandle(), nullptr, 0, 0, RectWidth(r), RectHeight(r) + iGrow,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    for (DlgPageId e : kDlgPageAfterShowOrder)
        vPages[static_cast<size_t>(e)]->InitFieldsAfterShow();

    if (pStatusText != nullptr)
        pStatusText->Show(false);
    WindowPosCapture();
    // From here on the progress, status and error-list windows belong to the main window.
    QLXThrWindowOwnerSet(WindowHandle());
    bLUMTRAKMainWindowShown = true;
    // Every size the window took while it was built came before the
    // capture: the tree and the panes take the window's size now, not at
    // the first later move (a course's first opening).
    WindowPosRelayout();
    CommandLineCourseOpen();
}

void DlgLUMTRAK::CommandLineCourseOpen()
{
    if (lumtrakSelectedFile == nullptr || LUMNavWarehouse() || pNavTree == nullptr)
        return;
    // The root lists the command-line course alone; selecting it opens and
    // locks it.  A course that does not open ends the program (the selection
    // has shown why).
    LUMNavItem* pRoot = pNavTree->Root();
    LUMNavItem* pCourse = pRoot != nullptr && pRoot->ChildCount() > 0 ? pRoot->Item(0) : nullptr;
    if (pCourse != nullptr && pCourse->IsCourse())
        ItemSelect(pCourse);
    if (pCourse == nullptr || LUMNavCourse::pLastSelected != pCourse)
        menuExit(nullptr);
}

void DlgLUMTRAK::ModalEnd()
{
    LUMNavCourse::Select(nullptr);
    if (pNavTree != nullptr && pNavTree->CachedHandle() != nullptr)
        QLXWinUnbind(pNavTree->CachedHandle());
}

LRESULT DlgLUMTRAK::MesgDestroy(const QLXMesg& rMsg)
{
    // Worker windows made after this one is gone have no owner.
    if (QLXThrWindowOwner() == WindowHandle())
        QLXThrWindowOwnerSet(nullptr);
    LRESULT r = QLXDlgWin::MesgDestroy(rMsg);
    hToolBar = nullptr;
    hStatus = nullptr;
    return r;
}

void DlgLUMTRAK::Stop()
{
    if (bStopped)
        return;
    bStopped = 1;
    QLXDebugString(TEXT("DlgLUMTRAK::Stop()"));
    delete pLUMTRAKToolTipTrack;
    pLUMTRAKToolTipTrack = nullptr;
    QLXDlgWin::Stop();
}

void DlgLUMTRAK::Term()
{
    if (bTerminated)
        return;
    bTerminated = 1;
    try {
        SelectRoot();
    } catch (...) {
        // The window stays open and the next close tries again; the user
        // learns why, from the pane that would not let go or from here.
        CloseCancel();
        bTerminated = 0;
        QLXError* pError = QLXErrorCurrent(TEXT("DlgLUMTRAK::Term()"), TEXT("Uncaught exception"));
        if (!RootRefused())
            QLXErrorDisplay(pError);
        QLXErrorLogQuiet(pError);
    }
    if (pLUMTRAKConfiguration != nullptr) {
        int x = 0, y = 0;
        PositionGet(&x, &y);
        pLUMTRAKConfiguration->iPositionX = x;
        pLUMTRAKConfiguration->iPositionY = y;
        pLUMTRAKConfiguration->Write();
    }
    if (auto* pPage = dynamic_cast<DlgTrainingAgreementHolder*>(Page(pgDlgReportTrainAgreement)))
        pPage->Info().Reset();
}
