#include "framework/data/QLXCRPEReportThread.h"

#include <objbase.h>

#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/data/QLXCRPE.h"

namespace {

// Previews whose builder has returned; user-interface thread only.
std::vector<QLXCRPEReportThread*> vKept;
UINT_PTR uReapTimer = 0;

void CALLBACK ReapTimer(HWND, UINT, UINT_PTR, DWORD) noexcept
{
    QLXCRPEReportThread::PreviewsReap(false);
}

bool Same(const QLXString& a, const TCHAR* b)
{
    return ::lstrcmpi(a.c_str(), b) == 0;
}

} // namespace

QLXCRPEReportThread::QLXCRPEReportThread(const TCHAR* pTemplate, const TCHAR* pTitle, QLXCDORecordSet* pSet,
                                         bool bOwnedSet, const TCHAR* pOutput)
    : tTemplate(pTemplate != nullptr ? pTemplate : TEXT("")), tTitle(pTitle != nullptr ? pTitle : TEXT("")),
      pRecordSet(pSet), bOwned(bOwnedSet ? 1 : 0), tOutput(pOutput != nullptr ? pOutput : TEXT(""))
{
    hStarted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hSetUp = hStarted != nullptr ? ::CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr;
    if (hSetUp == nullptr) {
        // the rows stay the caller's: a report that was never made does not own them
        const QLXOSCode e = QLXLastError();
        if (hStarted != nullptr)
            ::CloseHandle(hStarted);
        throw new QLXFatalError(e, TEXT("QLXCRPEReportThread::QLXCRPEReportThread()"),
                                TEXT("Unable to create event: %d"), e.Int());
    }
}

QLXCRPEReportThread::~QLXCRPEReportThread()
{
    // A report whose thread never ran still holds the rows it was given.
    if (bOwned)
        delete pRecordSet;
    for (HANDLE h : {hStarted, hSetUp})
        if (h != nullptr && !::CloseHandle(h))
            QLXErrorLogQuiet(TEXT("QLXCRPEReportThread::~QLXCRPEReportThread()"), TEXT("Unable to close event: %d"),
                             static_cast<int>(::GetLastError()));
}

void QLXCRPEReportThread::Signal(std::atomic<bool>& rFlag, HANDLE hEvent) noexcept
{
    rFlag = true;
    if (!::SetEvent(hEvent))
        QLXErrorLogQuiet(TEXT("QLXCRPEReportThread::Run()"), TEXT("Unable to set event: %d"),
                         static_cast<int>(::GetLastError()));
}

void QLXCRPEReportThread::ParamInit(QLXCRPEJob*) {}

void QLXCRPEReportThread::RunDone() {}

bool QLXCRPEReportThread::ExportButtonSet(bool b) noexcept
{
    const bool bOld = bExportButton != 0;
    bExportButton = b ? 1 : 0;
    return bOld;
}

bool QLXCRPEReportThread::GroupTreeSet(bool b) noexcept
{
    const bool bOld = bGroupTree != 0;
    bGroupTree = b ? 1 : 0;
    return bOld;
}

QLXString QLXCRPEReportThread::Extension(const QLXString& tPath)
{
    const size_t iSlash = tPath.find_last_of(TEXT("\\/:"));
    const QLXString tName = iSlash == QLXString::npos ? tPath : tPath.substr(iSlash + 1);
    const size_t iDot = tName.rfind(TEXT('.'));
    return iDot == QLXString::npos ? QLXString() : tName.substr(iDot + 1);
}

void QLXCRPEReportThread::Start()
{
    if (tOutput.empty())
        QLXThread::Start();
    else
        StartParked();
}

void QLXCRPEReportThread::Run()
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEReportThread::Run()");
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        bFailed = true;
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to initialize COM: 0x%08x"),
                                static_cast<unsigned>(hr));
    }
    QLXCRPE* pEngine = nullptr;
    QLXCRPEJob* pJob = nullptr;
    try {
        RunSteps(pEngine, pJob);
    } catch (...) {
        // A failed run releases what it holds too, and says so to its waiter.
        bFailed = true;
        bool bJobClosed = pJob == nullptr;
        if (pJob != nullptr) {
            try {
                pJob->Stop();
                bJobClosed = true;
            } catch (...) {
                QLXErrorLogQuiet(QLXErrorCurrent(kLocation, TEXT("Uncaught exception")));
            }
        }
        if (pEngine != nullptr && bJobClosed) {
            try {
                pEngine->Close();
            } catch (...) {
                QLXErrorLogQuiet(QLXErrorCurrent(kLocation, TEXT("Uncaught exception")));
            }
        }
        delete pJob;
        delete pEngine;
        if (bOwned) {
            delete pRecordSet;
            pRecordSet = nullptr;
        }
        ::CoUninitialize();
        throw;
    }
    RunDone();
    ::CoUninitialize();
}

void QLXCRPEReportThread::RunSteps(QLXCRPE*& rEngine, QLXCRPEJob*& rJob)
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEReportThread::Run()");
    rEngine = new QLXCRPE;
    QLXCRPE* pOpening = rEngine;
    rEngine = nullptr;
    try {
        pOpening->Open();
    } catch (...) {
        delete pOpening;
        throw;
    }
    rEngine = pOpening;
    rJob = rEngine->OpenJob(tTemplate.c_str());
    if (rJob == nullptr)
        throw new QLXFatalError(kLocation, TEXT("Unable to create job: %s"), tTemplate.c_str());
    if (pRecordSet != nullptr)
        rJob->AttachTo(0, pRecordSet, kLocation);
    ParamInit(rJob);
    rJob->ExportButtonSet(bExportButton != 0);
    rJob->GroupTreeSet(bGroupTree != 0);
    rJob->SearchButtonSet(bSearchButton != 0);
    bool bPreview = false;
    if (!tOutput.empty()) {
        const QLXString tExtension = Extension(tOutput);
        if (Same(tExtension, TEXT("doc")))
            rJob->OutputToDOC(tOutput.c_str());
        else if (Same(tExtension, TEXT("pdf")))
            rJob->OutputToPDF(tOutput.c_str());
        else if (Same(tExtension, TEXT("rpt")))
            rJob->OutputToRPT(tOutput.c_str());
        else if (Same(tExtension, TEXT("rtf")))
            rJob->OutputToRTF(tOutput.c_str());
        else
            throw new QLXFatalError(kLocation, TEXT("Unexpected Extension: %s"), tExtension.c_str());
    } else {
        rJob->OutputToWindow(tTitle.c_str());
        bPreview = true;
    }
    // From here on the run reads only what the job holds.
    Signal(bSetUp, hSetUp);
    bool bWasCancelled = false;
    rJob->Start(bWasCancelled);
    bCancelled = bWasCancelled;
    Signal(bStarted, hStarted);
    if (bPreview) {
        rJob->WindowClosedWait();
    } else {
        while (!rJob->JobEnded())
            QLXApp::ExecMessage(true);
    }
    rJob->Stop();
    QLXCRPEJob* pJob = rJob;
    rJob = nullptr;
    delete pJob;
    rEngine->Close();
    QLXCRPE* pEngine = rEngine;
    rEngine = nullptr;
    delete pEngine;
    if (pRecordSet != nullptr && bOwned) {
        QLXCDORecordSet* p = pRecordSet;
        pRecordSet = nullptr;
        delete p;
    }
}

void QLXCRPEReportThread::WaitFor(const std::atomic<bool>& rFlag, HANDLE hEvent)
{
    // Woken by the event or by the thread's end (a run that failed before
    // it).  Only sent messages are answered: a thread that sends to a
    // window of this one is not held, and no input is handled meanwhile.
    while (!rFlag.load() && !IsFinished()) {
        HANDLE v[2] = {hEvent, EndHandle()};
        const DWORD n = v[1] != nullptr ? 2 : 1;
        const DWORD r = ::MsgWaitForMultipleObjects(n, v, FALSE, 100, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0 + n) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else if (r == WAIT_FAILED) {
            QLXErrorLogQuiet(TEXT("QLXCRPEReportThread::WaitFor()"), TEXT("Unable to wait: %d"),
                             static_cast<int>(::GetLastError()));
            ::Sleep(10);
        }
    }
}

bool QLXCRPEReportThread::WasCancelled()
{
    WaitFor(bStarted, hStarted);
    return bCancelled.load();
}

bool QLXCRPEReportThread::WaitForSetUp()
{
    WaitFor(bSetUp, hSetUp);
    return bSetUp.load();
}

bool QLXCRPEReportThread::IsRunOver() const noexcept
{
    HANDLE h = EndHandle();
    return IsEnded() && (h == nullptr || ::WaitForSingleObject(h, 0) != WAIT_TIMEOUT);
}

bool QLXCRPEReportThread::WaitForFileCreation(HWND, bool* pFailed)
{
    if (tOutput.empty()) {
        vKept.push_back(this);
        if (uReapTimer == 0)
            uReapTimer = ::SetTimer(nullptr, 0, 250, &ReapTimer);
        return false;
    }
    // Messages are answered while the report runs, and the wait ends as the
    // thread does: a pause between polls would hold every report (a dozen a
    // course in the end-of-year archive) for up to that long after its file.
    // It waits for the thread's exit, not only for its run's end: the delete
    // below would otherwise wait for it, a pump interval at a time.
    for (;;) {
        if (IsRunOver())
            break;
        HANDLE h = EndHandle();
        if (h != nullptr)
            ::MsgWaitForMultipleObjects(1, &h, FALSE, 100, QS_ALLINPUT);
        else
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        QLXApp::ExecMessageAvail(0);
    }
    if (pFailed != nullptr)
        *pFailed = bFailed.load();
    delete this;
    return true;
}

void QLXCRPEReportThread::PreviewsReap(bool bAll) noexcept
{
    std::vector<QLXCRPEReportThread*> vDone;
    std::vector<QLXCRPEReportThread*> vLeft;
    for (QLXCRPEReportThread* p : vKept) {
        if (bAll && !p->IsFinished() && p->ThreadId() != 0)
            ::PostThreadMessage(p->ThreadId(), WM_QUIT, 0, 0);
        (bAll || p->IsFinished() ? vDone : vLeft).push_back(p);
    }
    vKept = vLeft;
    if (vKept.empty() && uReapTimer != 0) {
        ::KillTimer(nullptr, uReapTimer);
        uReapTimer = 0;
    }
    for (QLXCRPEReportThread* p : vDone) {
        try {
            // The thread ends before the object goes: its run still calls the report class.
            if (p->Handle() != nullptr)
                p->Stop();
            delete p;
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXCRPEReportThread::PreviewsReap()"), TEXT("Uncaught exception")));
        }
    }
}

size_t QLXCRPEReportThread::PreviewsKept() noexcept
{
    return vKept.size();
}
