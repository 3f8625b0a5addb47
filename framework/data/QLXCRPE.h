// The print engine, bound by ordinal: the engine itself, one open report
// template (a print job) and a sub-report of a job.  Used on report threads
// only; every failure throws a QLXFatalError carrying the engine's code.
#pragma once

#include <vector>

#include "framework/core/QLXString.h"
#include "framework/data/abi/QLXCRPEAbi.h"

class QLXCDORecordSet;
class QLXCRPEJob;

class QLXCRPE {
public:
    QLXCRPE() = default;
    virtual ~QLXCRPE() = default;
    QLXCRPE(const QLXCRPE&) = delete;
    QLXCRPE& operator=(const QLXCRPE&) = delete;

    void Open();
    // Pumps the calling thread's messages until the engine may close.
    void Close();
    // A new job owned by the caller, or null when the engine refuses the template.
    QLXCRPEJob* OpenJob(const TCHAR* pPath);
};

class QLXCRPEJob {
public:
    QLXCRPEJob(const TCHAR* pPath, short iJob);
    virtual ~QLXCRPEJob();
    QLXCRPEJob(const QLXCRPEJob&) = delete;
    QLXCRPEJob& operator=(const QLXCRPEJob&) = delete;

    // Called by the engine's callback; sets the window-closed flag on event 1.
    virtual bool EventHandler(short iEvent, void* pParam);

    void AttachData(short iTable, QLXCDORecordSet* pRecordSet);
    // The index of the named parameter with its record filled, or -1.
    short ParameterGet(const TCHAR* pName, qlxcrpe::ParameterField& rField);
    void ParameterSet(const TCHAR* pName, const TCHAR* pValue);
    void ParameterSet(const TCHAR* pName, bool bValue);

    static short SectionDetail() noexcept { return 4; }
    static short SectionGroupHeader() noexcept { return 3; }
    static short SectionGroupFooter() noexcept { return 5; }
    static short SectionReportFooter() noexcept { return 8; }
    static int SectionCode(int iArea, int iGroup, int iSection) noexcept
    {
        return iArea * 1000 + iGroup % 25 + (iSection % 40) * 25;
    }
    class QLXCREPSubReport* SectionSubReport(short iArea, short iGroup, short iSection, short iSubReport);

    bool ExportButtonSet(bool b) noexcept;
    bool GroupTreeSet(bool b) noexcept;
    bool SearchButtonSet(bool b) noexcept;

    void OutputToWindow(const TCHAR* pTitle);
    void OutputToExport(qlxcrpe::ExportOptions* pExport);
    void OutputToPDF(const TCHAR* pPath);
    void OutputToRTF(const TCHAR* pPath);
    void OutputToDOC(const TCHAR* pPath);
    void OutputToRPT(const TCHAR* pPath);

    void Start(bool& rCancelled);
    bool JobEnded();
    // False when the thread's loop met a quit before the window closed.
    bool WindowClosedWait();
    void Stop();

    short Handle() const noexcept { return iJob; }
    const QLXString& Path() const noexcept { return tPath; }

protected:
    // Attaches to data table iTable with pLocation as the errors' location.
    void AttachTo(short iTable, QLXCDORecordSet* pRecordSet, const TCHAR* pLocation);
    friend class QLXCRPEReportThread;

private:
    struct Export;
    void ExportTo(const char* pFormatLibrary, bool bPdf, const TCHAR* pPath);

    Export* pExport = nullptr;
    QLXString tPath;
    short iJob = 0;
    unsigned char bExportButton = 0;
    unsigned char bGroupTree = 0;
    unsigned char bSearchButton = 0;
    unsigned char bEnded = 0;
    unsigned char bWindowClosed = 0;
    // The references handed to the engine, released when the job goes.
    std::vector<IUnknown*> vData;
};

class QLXCREPSubReport : public QLXCRPEJob {
public:
    QLXCREPSubReport(const TCHAR* pName, short iJob) : QLXCRPEJob(pName, iJob) {}
    void AttachData(QLXCDORecordSet* pRecordSet);
};

// Shows the engine's last error of a job ("CRPE Error: %d, %s").
void qlxcrpeDisplayErrorMessage(const TCHAR* pLocation, short iJob);
