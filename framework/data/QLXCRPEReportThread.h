// One report run on a worker thread of its own: engine, template, main
// record set, the report class's parameters, output to an export file or a
// preview window, the run, and the release of everything.
//
// A builder on the user-interface thread constructs the report object,
// optionally sets GroupTreeSet, then Start, WasCancelled and
// WaitForFileCreation (after WaitForSetUp, the builder may fill the next
// report's rows first).  An export's object is deleted by
// WaitForFileCreation; a preview's object is kept and deleted on the
// user-interface thread once its thread is done (or by PreviewsEnd).
#pragma once

#include <atomic>

#include "framework/core/QLXString.h"
#include "framework/core/QLXThread.h"

class QLXCDORecordSet;
class QLXCRPEJob;

class QLXCRPEReportThread : public QLXThread {
public:
    QLXCRPEReportThread(const TCHAR* pTemplate, const TCHAR* pTitle, QLXCDORecordSet* pRecordSet, bool bOwned,
                        const TCHAR* pOutput);
    ~QLXCRPEReportThread() override;

    // An export runs on a parked worker (QLXThread::StartParked), a preview
    // on a thread of its own (its window's messages end it).
    void Start() override;
    void Run() override;
    // The report class's setup hook: parameters and sub-reports.
    virtual void ParamInit(QLXCRPEJob* pJob);
    // Called at the end of a run that did not fail.
    virtual void RunDone();

    bool ExportButtonSet(bool b) noexcept;
    bool GroupTreeSet(bool b) noexcept;

    // User-interface thread: waits until the job has started or the thread
    // is done, answering only the messages other threads send meanwhile;
    // true when the user cancelled the report.
    bool WasCancelled();
    // User-interface thread: waits, as WasCancelled does, until the job is
    // set up (its template, its rows, the report class's parameters and its
    // output) or the thread is done; true when it was set up.  From then on
    // the run reads nothing but what its job holds, so what the builder
    // lent it may go while the job lays out and writes its file.
    bool WaitForSetUp();
    // User-interface thread: for an export, waits for the thread's end,
    // puts the failed flag in *pFailed, deletes this object and returns
    // true; for a preview returns false and keeps the object until its
    // thread is done.
    bool WaitForFileCreation(HWND hOwner, bool* pFailed = nullptr);

    // Without waiting: the run is over and its thread no longer touches this
    // object, so WaitForFileCreation returns at once.
    bool IsRunOver() const noexcept;
    bool IsStarted() const noexcept { return bStarted.load(); }
    bool IsCancelled() const noexcept { return bCancelled.load(); }
    bool IsFailed() const noexcept { return bFailed.load(); }
    const QLXString& Output() const noexcept { return tOutput; }

    // Deletes every kept preview whose thread is done; with bAll first asks
    // the running ones to end (their windows close).  User-interface thread.
    static void PreviewsReap(bool bAll) noexcept;
    static void PreviewsEnd() noexcept { PreviewsReap(true); }
    static size_t PreviewsKept() noexcept;

    // The extension of a path's file-name part: the text after its last
    // ".", empty without one.
    static QLXString Extension(const QLXString& tPath);

private:
    void RunSteps(class QLXCRPE*& rEngine, QLXCRPEJob*& rJob);
    // What is set when the run has ended: its thread, or its parked run's event.
    HANDLE EndHandle() const noexcept { return Handle() != nullptr ? Handle() : EndedEvent(); }
    void Signal(std::atomic<bool>& rFlag, HANDLE hEvent) noexcept;
    void WaitFor(const std::atomic<bool>& rFlag, HANDLE hEvent);

    QLXString tTemplate;
    QLXString tTitle;
    QLXCDORecordSet* pRecordSet = nullptr;
    unsigned char bOwned = 0;
    QLXString tOutput;
    unsigned char bExportButton = 0;
    unsigned char bGroupTree = 0;
    unsigned char bSearchButton = 0;
    std::atomic<bool> bCancelled{false};
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bSetUp{false};
    std::atomic<bool> bFailed{false};
    // Set with bStarted and bSetUp: the waiter wakes as the job starts, not a poll later.
    HANDLE hStarted = nullptr;
    HANDLE hSetUp = nullptr;
};
