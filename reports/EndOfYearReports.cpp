#include "reports/EndOfYearReports.h"

#include <windows.h>

#include <iterator>
#include <memory>
#include <set>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"
#include "reports/DlgPrint.h"
#include "reports/DlgPrintOverlap.h"
#include "reports/DlgReportBuilders.h"
#include "reports/ReportBase.h"
#include "reports/ReportClasses.h"
#include "shell/mainwindow/DlgPaneHost.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "shell/mainwindow/DlgMedia.h"

namespace {

const TCHAR kGateText[] = TEXT("Wait for HotSync to Finish Before Generating");

// The reports of every course, in the order they are produced; the training
// plans follow, once per plan.
struct ArchiveReport {
    DlgReportBuilder eBuilder;
    const TCHAR* pStatus;   // after "instructor, course, "
    const TCHAR* pCode;
    const TCHAR* pCaption;  // the link text
};

// The reports laying out and writing their files at once, besides the one
// whose rows are being filled (of this course or the one before): each holds
// its rows and its pages until it ends, and more at once only wait for each
// other under some systems.
constexpr size_t kReportsRunning = 3;

const ArchiveReport kReports[] = {
    {DlgReportBuilder::TaskList, TEXT("Task List"), TEXT("tl"), TEXT("Task List")},
    {DlgReportBuilder::Progress, TEXT("Progress"), TEXT("pg"), TEXT("Progress")},
    {DlgReportBuilder::ProgressWithoutNames, TEXT("Progress-No Names"), TEXT("pg1"), TEXT("Progress-No Names")},
    {DlgReportBuilder::TRAK, TEXT("TRAK"), TEXT("tq"), TEXT("TRAK")},
    {DlgReportBuilder::Certificate, TEXT("Certificate"), TEXT("ct"), TEXT("Certificate")},
    {DlgReportBuilder::Summary, TEXT("Summary"), TEXT("sm"), TEXT("Summary")},
    {DlgReportBuilder::CrossWalk, TEXT("Cross-Walk"), TEXT("cw"), TEXT("Cross-Walk")},
    {DlgReportBuilder::GapAnalysis, TEXT("Gap Analysis"), TEXT("ga"), TEXT("Gap Analysis")},
    {DlgReportBuilder::MasteryLevelGrid, TEXT("Mastery Level Grid"), TEXT("ml"), TEXT("Mastery Level Grid")},
    {DlgReportBuilder::Segmentation, TEXT("Segmentation"), TEXT("sg"), TEXT("Segmentation")},
};

// What each builder gets besides the course, the path and the cancellation
// byte: no segments, every student, every framework with unaligned
// elements, detail and tasks, the gap analysis with its academic columns,
// no comparison courses; a training plan as one blank plan.
DlgReportArgs Args(LUMTRAKCourse* pCourse, const TCHAR* pPath, bool* pCancelled, DlgReportBuilder e)
{
    static const std::set<QLXString> kNoStudents;
    DlgReportArgs a;
    a.pCourse = pCourse;
    a.pPath = pPath;
    a.pCancelled = pCancelled;
    switch (e) {
    case DlgReportBuilder::TaskList: a.vFlags = {false}; break;
    case DlgReportBuilder::CrossWalk: a.vFlags = {true, true, true, true}; break;
    case DlgReportBuilder::GapAnalysis: a.vFlags = {false}; break;
    case DlgReportBuilder::TrainingPlan: a.pStudents = &kNoStudents; break;
    default: break;
    }
    return a;
}

// The undo recording of the main window, suspended while alive.
class UndoSuspended {
public:
    UndoSuspended()
    {
        if (DlgMainUndoSink() != nullptr)
            DlgMainUndoSink()->UndoEnable(false);
    }
    ~UndoSuspended()
    {
        if (DlgMainUndoSink() != nullptr)
            DlgMainUndoSink()->UndoEnable(true);
    }
    UndoSuspended(const UndoSuspended&) = delete;
    UndoSuspended& operator=(const UndoSuspended&) = delete;
};

// The progress window held open over a whole run: every builder opens and
// closes one of its own, which under some systems costs more than the
// builder's work (a window and its thread made and ended a dozen times a
// course).  Held, the first builder opens the window, the others retitle
// and step it, and their Done leaves it standing; the release closes it.
class ProgressHeld {
public:
    ProgressHeld() { QLXProgressNest(true); }
    ~ProgressHeld()
    {
        QLXRunLogged(TEXT("EndOfYearReports ProgressHeld"), [] { QLXProgressNest(false); });
    }
    ProgressHeld(const ProgressHeld&) = delete;
    ProgressHeld& operator=(const ProgressHeld&) = delete;
};

// An instructor's course nodes for a walk: the nodes the tree holds already
// (the selected or expanded instructor) are used as they are; otherwise they
// are built here and deleted again when the walk leaves the instructor.
class InstructorCourses {
public:
    explicit InstructorCourses(LUMNavInstructor* p) : pInstructor(p)
    {
        if (pInstructor->ChildCount() == 0) {
            bBuilt = true;
            pInstructor->InitFields();
        }
    }
    ~InstructorCourses()
    {
        if (bBuilt)
            QLXRunLogged(TEXT("EndOfYearReports::GenerateInstructor()"), [this] {
                pInstructor->Prune();
                pInstructor->TreeView()->CollapseEmptied(pInstructor);
            });
    }
    InstructorCourses(const InstructorCourses&) = delete;
    InstructorCourses& operator=(const InstructorCourses&) = delete;

    std::vector<LUMNavCourse*> Courses() const
    {
        std::vector<LUMNavCourse*> v;
        for (LUMNavItem* p : pInstructor->Children())
            if (auto* pCourse = dynamic_cast<LUMNavCourse*>(p))
                if (pCourse->Course() != nullptr)
                    v.push_back(pCourse);
        return v;
    }

private:
    LUMNavInstructor* pInstructor;
    bool bBuilt = false;
};

// A value still being typed in a pane of the open course belongs to its
// reports: that pane is committed, as leaving it would commit it, and shown
// again.  Storing the controls alone would fill only the pane's own copy of
// the records.  A pane of anything else is left as it is.
void OpenCoursePaneCommit()
{
    DlgPaneHost* pHost = DlgMainPaneHost();
    DlgSelection* pSelection = DlgMainSelection();
    const LUMTRAKCourse* pOpen = LUMNavCourse::CurrentCourse(false);
    if (pHost == nullptr || pSelection == nullptr || pOpen == nullptr)
        return;
    for (LUMNavItem* p = pSelection->CurrentSelection().Item(); p != nullptr; p = p->Parent()) {
        if (auto* pNode = dynamic_cast<LUMNavCourse*>(p)) {
            if (pNode->Course() == pOpen) {
                pHost->EnableCurrent(false);
                pHost->EnableCurrent(true);
            }
            return;
        }
    }
}

// A course's records for one use: the open course as the main window holds
// it (its pane committed before the walk), any other course loaded from its
// file into a course object of its own and freed again.
class CourseRecords {
public:
    explicit CourseRecords(const LUMTRAKCourse& rNodeCourse)
    {
        LUMTRAKCourse* pOpen = LUMNavCourse::CurrentCourse(false);
        if (pOpen != nullptr && ::lstrcmpi(pOpen->PathName().c_str(), rNodeCourse.PathName().c_str()) == 0) {
            pCourse = pOpen;
            return;
        }
        pOwn = std::make_unique<LUMTRAKCourse>(rNodeCourse.PathName().c_str());
        pOwn->ShowProgressSet(false);
        try {
            pOwn->Load(true, true);
        } catch (...) {
            pOwn->Prune();
            throw;
        }
        pCourse = pOwn.get();
    }
    ~CourseRecords()
    {
        if (pOwn)
            pOwn->Prune();
    }
    CourseRecords(const CourseRecords&) = delete;
    CourseRecords& operator=(const CourseRecords&) = delete;
    LUMTRAKCourse* Course() const noexcept { return pCourse; }

private:
    std::unique_ptr<LUMTRAKCourse> pOwn;
    LUMTRAKCourse* pCourse = nullptr;
};

QLXString Format(const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    QLXString t = QLXStringFormatVW(8192, pFormat, args);
    va_end(args);
    return t;
}

// The instructor as the index and the status texts name it: the tree label,
// or the folder name when the label is empty.
QLXString InstructorName(LUMNavInstructor* pInstructor)
{
    const TCHAR* p = pInstructor->Label();
    return p != nullptr && p[0] != 0 ? QLXString(p) : pInstructor->Folder();
}

} // namespace

EndOfYearReports::EndOfYearReports(const TCHAR* pTarget) : tTarget(pTarget != nullptr ? pTarget : TEXT(""))
{
    if (!tTarget.empty() && !QLXWinFile::EndsWithSeparator(tTarget.c_str()))
        tTarget += TEXT("\\");
}

EndOfYearReports::~EndOfYearReports() = default;

QLXString EndOfYearReports::ReportPath(const TCHAR* pFolder, const TCHAR* pBase, const TCHAR* pCode,
                                       const TCHAR* pExtension) const
{
    return tTarget + pFolder + TEXT("\\") + pBase + pCode + pExtension;
}

QLXString EndOfYearReports::ReportLink(const TCHAR* pFolder, const TCHAR* pPath)
{
    return QLXString(pFolder) + TEXT("\\") + QLXWinFile::RemovePath(pPath);
}

QLXString EndOfYearReports::HtmlEscape(const TCHAR* pText)
{
    QLXString t;
    for (const TCHAR* p = pText != nullptr ? pText : TEXT(""); *p != 0; p++) {
        switch (*p) {
        case TEXT('&'): t += TEXT("&amp;"); break;
        case TEXT('<'): t += TEXT("&lt;"); break;
        case TEXT('>'): t += TEXT("&gt;"); break;
        case TEXT('"'): t += TEXT("&quot;"); break;
        case TEXT('\''): t += TEXT("&#39;"); break;
        default: t += *p; break;
        }
    }
    return t;
}

QLXString EndOfYearReports::HtmlText(const TCHAR* pText)
{
    if (pText == nullptr || pText[0] == 0)
        return TEXT("&nbsp;");
    return HtmlEscape(pText);
}

QLXString EndOfYearReports::FileNamePart(const TCHAR* pText)
{
    QLXString t;
    for (const TCHAR* p = pText != nullptr ? pText : TEXT(""); *p != 0; p++) {
        const TCHAR c = *p;
        if (c < 32 || QLXString(TEXT("\\/:*?\"<>|")).find(c) != QLXString::npos)
            t += TEXT('_');
        else if (c == TEXT('.') && p[1] == TEXT('.')) {
            t += TEXT('_');
            while (p[1] == TEXT('.'))
                p++;
        } else
            t += c;
    }
    return t;
}

void EndOfYearReports::Write(QLXWinFile& rIndex, const QLXString& t)
{
    rIndex.Write(t.data(), static_cast<DWORD>(t.size() * sizeof(wchar_t)));
}

void EndOfYearReports::Generate()
{
    static const TCHAR kLocation[] = TEXT("EndOfYearReports::Generate()");
    LUMNavYear* pYear = DlgMainSelection() != nullptr ? DlgMainSelection()->CurrentYear(true) : nullptr;
    if (pYear == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavYear==NULL"));
    vFolders.clear();
    vFailures.clear();
    bCancelled = false;
    std::vector<QLXString> vWritten;
    const QLXString tIndex = tTarget + TEXT("lumtrak.htm");
    {
        DlgMediaEditGate gate(kGateText);
        if (!gate.Granted())
            return;
        // before the undo recording stops: the committed edit can be undone
        OpenCoursePaneCommit();
        UndoSuspended undo;
        struct StatusClose {
            ~StatusClose() { QLXStatusDone(); }
        } status;
        QLXStatusTitle(TEXT("Generate End-Of-Year Reports ..."));
        ProgressHeld progress;
        // each course's reports run on while the next course's are started
        DlgPrintOverlap overlap(kReportsRunning);
        struct OverlapUse {
            EndOfYearReports& r;
            OverlapUse(EndOfYearReports& rArchive, DlgPrintOverlap& rOverlap) : r(rArchive) { r.pOverlap = &rOverlap; }
            ~OverlapUse()
            {
                r.pPending.reset();
                r.pOverlap = nullptr;
            }
            OverlapUse(const OverlapUse&) = delete;
            OverlapUse& operator=(const OverlapUse&) = delete;
        } overlapUse(*this, overlap);
        QLXWinFile htm;
        try {
            htm.Open(tIndex.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
            Write(htm, Format(TEXT("<h1>LUMTRAK Report Archive: %s</h1>"), HtmlEscape(pYear->Label()).c_str()));
            Write(htm, TEXT("<table border>\r\n<tr><td>Instructor</td><td>Course</td><td>Name</td>"
                            "<td>Instructor</td><td>Section</td><td>Task List</td><td>Progress</td>"
                            "<td>Progress-No Names</td><td>TRAK</td><td>Certificate</td><td>Summary</td>"
                            "<td>Cross-Walk</td><td>Gap</td><td>Grid</td><td>Segmentation</td>"
                            "<td>Training Plans</td></tr>"));
            // the year's children as they are now: a walk adds none
            const std::vector<LUMNavItem*> vChildren = pYear->Children();
            for (LUMNavItem* p : vChildren) {
                if (bCancelled)
                    break;
                if (auto* pInstructor = dynamic_cast<LUMNavInstructor*>(p))
                    GenerateInstructor(htm, pInstructor, &bCancelled, vWritten);
            }
            if (!bCancelled)
                CourseEnd(htm, &bCancelled);
            Write(htm, TEXT("</table>\r\n"));
            htm.Close();
            if (!bCancelled) {
                QLXWinFile autorun;
                autorun.Open((tTarget + TEXT("AutoRun.inf")).c_str(), GENERIC_WRITE, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL);
                Write(autorun, TEXT("[AutoRun]\r\nshellexecute=lumtrak.htm\r\n"));
                autorun.Close();
            }
        } catch (...) {
            // the index is closed and the gate and undo released before the error is shown
            QLXRunLogged(kLocation, [&] { htm.Close(); });
            throw;
        }
    }
    if (bCancelled) {
        // exactly this run's files: the index, the reports, the folders it made
        QLXRunLogged(kLocation, [&] { QLXWinFile::Delete(tIndex.c_str()); });
        for (const QLXString& t : vWritten)
            if (QLXWinFile::Exists(t.c_str()))
                QLXRunLogged(kLocation, [&] { QLXWinFile::Delete(t.c_str()); });
        for (auto it = vFolders.rbegin(); it != vFolders.rend(); ++it)
            ::RemoveDirectory(it->c_str());
        return;
    }
    if (!vFailures.empty()) {
        QLXString tList;
        for (const QLXString& t : vFailures)
            tList += TEXT("\r\n") + t;
        QLXAppErrorBox(TEXT("These reports could not be generated and are not in the archive:%s"), tList.c_str());
    }
    dsp::ShellFileOpen(DlgMainHandle(), nullptr, tIndex.c_str());
}

void EndOfYearReports::GenerateInstructor(QLXWinFile& rIndex, LUMNavInstructor* pInstructor, bool* pCancelled,
                                          std::vector<QLXString>& vWritten)
{
    InstructorCourses courses(pInstructor);
    const QLXString tFolder = pInstructor->Folder();
    for (LUMNavCourse* pCourse : courses.Courses()) {
        if (*pCancelled)
            break;
        const QLXString tPath = tTarget + tFolder;
        if (!QLXWinFile::IsDirectory(tPath.c_str())) {
            if (!::CreateDirectory(tPath.c_str(), nullptr))
                throw new QLXFatalError(QLXLastError(), TEXT("EndOfYearReports::GenerateInstructor()"),
                                        TEXT("Unable to create directory: %s"), tPath.c_str());
            vFolders.push_back(tPath);
        }
        GenerateCourse(rIndex, pInstructor, pCourse, tFolder, pCancelled, vWritten);
    }
}

// A course whose reports were started: its index row, written once they have ended.
struct EndOfYearReports::CourseRun {
    struct Report {
        QLXString tStatus;
        QLXString tPath;
        QLXString tLink;  // a training plan's name; empty for the plain reports
        int iTag = 0;
        QLXError* pError = nullptr;  // its builder's, when it failed before its report ran on
    };
    QLXString tInstructor;
    QLXString tBase;
    QLXString tFolder;
    QLXString tRow;  // the row's course cells
    std::vector<Report> vReports;

    CourseRun() = default;
    CourseRun(const CourseRun&) = delete;
    CourseRun& operator=(const CourseRun&) = delete;
    ~CourseRun()
    {
        for (Report& r : vReports)
            QLXErrorLogQuiet(r.pError);
    }
};

void EndOfYearReports::GenerateCourse(QLXWinFile& rIndex, LUMNavInstructor* pInstructor, LUMNavCourse* pNode,
                                      const QLXString& tFolder, bool* pCancelled, std::vector<QLXString>& vWritten)
{
    auto pRun = std::make_unique<CourseRun>();
    pRun->tInstructor = InstructorName(pInstructor);
    pRun->tBase = QLXWinFile::RemoveExtension(QLXWinFile::RemovePath(pNode->Course()->PathName().c_str()).c_str());
    pRun->tFolder = tFolder;
    const QLXString& tInstructor = pRun->tInstructor;
    const QLXString& tBase = pRun->tBase;
    std::unique_ptr<CourseRecords> pRecords;
    try {
        pRecords = std::make_unique<CourseRecords>(*pNode->Course());
    } catch (QLXError* pError) {
        // listed after the courses before it
        CourseEnd(rIndex, pCancelled);
        vFailures.push_back(Format(TEXT("%s, %s: %s"), tInstructor.c_str(), tBase.c_str(), pError->Message()));
        QLXErrorLogQuiet(pError);
        return;
    }
    LUMTRAKCourse* pCourse = pRecords->Course();
    const auto& c = pCourse->hdr.Course;
    pRun->tRow = Format(TEXT("<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td>"),
                        HtmlEscape(tInstructor.c_str()).c_str(), HtmlEscape(tBase.c_str()).c_str(),
                        HtmlText(c.tName.Get().c_str()).c_str(), HtmlText(c.tInstructor.Get().c_str()).c_str(),
                        HtmlText(c.tSection.Get().c_str()).c_str());
    // One report started: its status, its builder to its file.  The report
    // goes on with its layout and file while the next one's rows are filled.
    auto Start = [&](DlgReportBuilder e, const QLXString& tStatus, const QLXString& tPath, LUMTRAKTrain* pPlan,
                     const QLXString& tLink) {
        QLXStatus(TEXT("%s, %s, %s"), tInstructor.c_str(), tBase.c_str(), tStatus.c_str());
        DlgReportArgs a = Args(pCourse, tPath.c_str(), pCancelled, e);
        a.pPlan = pPlan;
        vWritten.push_back(tPath);
        pRun->vReports.push_back(CourseRun::Report{tStatus, tPath, tLink, ++iTag});
        if (pOverlap != nullptr)
            pOverlap->TagSet(iTag);
        try {
            DlgReportBuild(e, a, tStatus.c_str());
        } catch (QLXError* pError) {
            pRun->vReports.back().pError = pError;
        }
    };
    for (const ArchiveReport& r : kReports) {
        Start(r.eBuilder, r.pStatus, ReportPath(tFolder.c_str(), tBase.c_str(), r.pCode, TEXT(".pdf")), nullptr,
              QLXString());
        if (*pCancelled)
            return;
    }
    std::vector<QLXString> vNames;
    for (LUMTRAKTrain* pPlan : pCourse->vTrains) {
        const std::wstring tName = pPlan->d.tName.Get();
        // a second plan of one name gets " 2", a third " 3"
        QLXString tPart = FileNamePart(tName.c_str());
        const QLXString tFirst = tPart;
        for (int n = 2;; n++) {
            bool bTaken = false;
            for (const QLXString& t : vNames)
                bTaken = bTaken || ::lstrcmpi(t.c_str(), tPart.c_str()) == 0;
            if (!bTaken)
                break;
            tPart = Format(TEXT("%s %d"), tFirst.c_str(), n);
        }
        vNames.push_back(tPart);
        Start(DlgReportBuilder::TrainingPlan, Format(TEXT("Training Plan: %s"), tName.c_str()),
              ReportPath(tFolder.c_str(), (tBase + tPart).c_str(), TEXT("ta"), TEXT(".pdf")), pPlan, tName);
        if (*pCancelled)
            return;
    }
    // The course before this one ends while this one's reports run.
    CourseEnd(rIndex, pCancelled);
    if (!*pCancelled)
        pPending = std::move(pRun);
}

void EndOfYearReports::CourseEnd(QLXWinFile& rIndex, bool* pCancelled)
{
    const std::unique_ptr<CourseRun> pRun = std::move(pPending);
    if (pRun == nullptr)
        return;
    const QLXString& tInstructor = pRun->tInstructor;
    const QLXString& tBase = pRun->tBase;
    // One report's end: true when it was written.
    auto End = [&](CourseRun::Report& r) {
        QLXError* pError = pOverlap != nullptr ? pOverlap->Wait(r.iTag) : nullptr;
        if (r.pError == nullptr)
            r.pError = pError;
        else
            QLXErrorLogQuiet(pError);
        if (r.pError != nullptr) {
            // left out of the index and listed at the end; the run goes on
            vFailures.push_back(Format(TEXT("%s, %s, %s: %s"), tInstructor.c_str(), tBase.c_str(),
                                       r.tStatus.c_str(), r.pError->Message()));
            QLXErrorLogQuiet(r.pError);
            r.pError = nullptr;
            // what a failed export left is not part of the archive
            if (QLXWinFile::Exists(r.tPath.c_str()))
                QLXRunLogged(TEXT("EndOfYearReports::CourseEnd()"), [&] { QLXWinFile::Delete(r.tPath.c_str()); });
            return false;
        }
        if (*pCancelled)
            return false;
        if (!QLXWinFile::Exists(r.tPath.c_str())) {
            vFailures.push_back(Format(TEXT("%s, %s, %s: no file was written"), tInstructor.c_str(), tBase.c_str(),
                                       r.tStatus.c_str()));
            return false;
        }
        return true;
    };
    QLXString tRow = pRun->tRow;
    for (size_t i = 0; i < pRun->vReports.size(); i++) {
        CourseRun::Report& r = pRun->vReports[i];
        const bool bWritten = End(r);
        if (*pCancelled)
            return;
        const QLXString tHref = HtmlEscape(ReportLink(pRun->tFolder.c_str(), r.tPath.c_str()).c_str());
        if (i < std::size(kReports)) {
            if (bWritten)
                tRow += Format(TEXT("<td><a href=\"%s\">%s</a></td>"), tHref.c_str(), kReports[i].pCaption);
            else
                tRow += TEXT("<td></td>");
            if (i + 1 == std::size(kReports))
                tRow += TEXT("<td>");
        } else if (bWritten) {
            tRow += Format(TEXT("<a href=\"%s\">%s</a><br>"), tHref.c_str(), HtmlEscape(r.tLink.c_str()).c_str());
        }
    }
    Write(rIndex, tRow + TEXT("</td></tr>\r\n"));
}

void EndOfYearReportsRecordSets(LUMTRAKCourse& rCourse, void (*pEach)(const TCHAR* pReport))
{
    const bool bOld = DlgPrint::RecordSetsOnlySet(true);
    struct Restore {
        bool b;
        ~Restore() { DlgPrint::RecordSetsOnlySet(b); }
    } restore{bOld};
    ProgressHeld progress;
    bool bCancelled = false;
    for (const ArchiveReport& r : kReports) {
        DlgReportBuild(r.eBuilder, Args(&rCourse, TEXT("bench.pdf"), &bCancelled, r.eBuilder), r.pStatus);
        if (pEach != nullptr)
            pEach(r.pStatus);
    }
    for (LUMTRAKTrain* pPlan : rCourse.vTrains) {
        DlgReportArgs a = Args(&rCourse, TEXT("bench.pdf"), &bCancelled, DlgReportBuilder::TrainingPlan);
        a.pPlan = pPlan;
        DlgReportBuild(DlgReportBuilder::TrainingPlan, a, TEXT("Training Plan"));
        if (pEach != nullptr)
            pEach(TEXT("Training Plan"));
    }
}

// The Generate menu ----------------------------------------------------------------

void menuGenerateEndOfYearReports(QLXMenuItem*)
{
    if (QLXApp::IsWin95() || QLXApp::IsWin98()) {
        QLXAppInfoBox(TEXT("Generating End-Of-Year Reports is NOT supported on Microsoft Windows 95 or Microsoft "
                           "Windows 98"));
        return;
    }
    const QLXString tFolder = QLXWinFile::BrowseForDirectory(DlgMainHandle(),
                                                             true, TEXT("Select Target Directory for Report Image"),
                                                             nullptr);
    if (tFolder.empty())
        return;
    auto pArchive = std::make_unique<EndOfYearReports>(tFolder.c_str());
    pArchive->Generate();
}

namespace {
const TCHAR* gCourseListOutput = nullptr;
} // namespace

const TCHAR* GenerateCourseListOutputSet(const TCHAR* pPath) noexcept
{
    const TCHAR* pOld = gCourseListOutput;
    gCourseListOutput = pPath;
    return pOld;
}

void menuGenerateCourseList(QLXMenuItem*)
{
    static const TCHAR kLocation[] = TEXT("menuGenerateCourseList()");
    LUMNavYear* pYear = DlgMainSelection() != nullptr ? DlgMainSelection()->CurrentYear(true) : nullptr;
    if (pYear == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavYear==NULL"));
    auto pSet = std::make_unique<QLXCDORecordSet>();
    {
        DlgMediaEditGate gate(kGateText);
        if (!gate.Granted())
            return;
        pSet->Reset();
        for (const TCHAR* p : {TEXT("FileName"), TEXT("Name"), TEXT("Id"), TEXT("Section"), TEXT("Instructor"),
                               TEXT("HostSchool"), TEXT("Facility"), TEXT("Pathway")})
            pSet->FieldAdd(p, TEXT(""));
        UndoSuspended undo;
        struct ProgressClose {
            ~ProgressClose() { QLXProgressDone(); }
        } progress;
        QLXProgressTitle(TEXT("Generate Course List Report"));
        QLXCDORow row;
        const std::vector<LUMNavItem*> vChildren = pYear->Children();
        for (LUMNavItem* p : vChildren) {
            auto* pInstructor = dynamic_cast<LUMNavInstructor*>(p);
            if (pInstructor == nullptr)
                continue;
            InstructorCourses courses(pInstructor);
            const std::vector<LUMNavCourse*> v = courses.Courses();
            const int iTotal = static_cast<int>(pInstructor->ChildCount());
            for (size_t i = 0; i < v.size(); i++) {
                const LUMTRAKCourse& rCourse = *v[i]->Course();
                const QLXString tBase =
                    QLXWinFile::RemoveExtension(QLXWinFile::RemovePath(rCourse.PathName().c_str()).c_str());
                QLXProgress(static_cast<int>(i), iTotal, TEXT("Course List: %s"), tBase.c_str());
                const auto& c = rCourse.hdr.Course;
                row.Clear();
                row.Add(rCourse.PathName().c_str());
                row.Add(c.tName.Get().c_str());
                row.Add(c.tId.Get().c_str());
                row.Add(c.tSection.Get().c_str());
                row.Add(c.tInstructor.Get().c_str());
                row.Add(c.tHostSchool.Get().c_str());
                row.Add(c.tFacility.Get().c_str());
                row.Add(lumtrakReportPathway(rCourse.hdr.Pathway.ePathway).c_str());
                pSet->Add(row);
                QLXProgress(static_cast<int>(i) + 1, iTotal, TEXT(""));
            }
        }
    }
    auto* pReport = new ReportCourseList(pSet.get(), gCourseListOutput);
    pSet.release();
    DlgPrint::Run(pReport, kLocation, nullptr);
}
