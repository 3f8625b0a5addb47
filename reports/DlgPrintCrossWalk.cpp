// The cross-walk builders: the curriculum cross-walk by standard, by task and
// by segment, its summary over course files, the cross-walk quality line,
// the assignment cross-walks and the gap cross-walks.
//
// A parent row and its sub-report rows share one "Link" number; the parent's
// "SubReportItems" says how many there are.  Sub-report rows are shaded
// alternately ("BackColor" 1, 0, 1 ...); a category row is never shaded and
// starts the alternation over.
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrint.h"
#include "reports/ReportClasses.h"
#include "reports/ReportSummaries.h"
#include "reports/SegmentTaskFilter.h"

// What the by-task rows share with the other builders.
namespace lumxwalk {

// Whether the page's framework choice passes the element.
class Subjects {
public:
    // The set is borrowed, so it must outlive this object and its copies. With bAll true the set
    // is never looked at and may be null; with bAll false a null or empty set passes nothing.
    Subjects(bool bAll, const std::set<QLXString>* pSet) : bAll(bAll), pSet(pSet) {}
    bool Pass(const LUMTRAKCurrElem& r) const
    {
        // The match is on the subject's abbreviation, while the report rows print the full
        // tSubject. A set filled with full subject names would therefore not match here.
        return bAll || (pSet != nullptr && pSet->count(QLXStringFromW(r.d.tSubjectAbbrev.Get())) != 0);
    }

private:
    bool bAll;
    const std::set<QLXString>* pSet;
};

// The alternating shade of sub-report rows.
class Shade {
public:
    // Sets the value the next non-category row will get. Builders that start a new parent call
    // Set(1), so its first sub-report row is shaded.
    void Set(long i) noexcept { iFlag = i; }
    // A category row: unshaded, and the next row is unshaded too.
    long Row(bool bCategory) noexcept
    {
        if (bCategory) {
            iFlag = 0;
            return 0;
        }
        return Next();
    }
    // Returns the current flag and then flips it between 0 and 1. Rows that can't be categories,
    // such as rule and summary rows, call this directly, so they continue the same alternation.
    long Next() noexcept
    {
        const long i = iFlag;
        iFlag = 1 - iFlag;
        return i;
    }

private:
    long iFlag = 0;
};

} // namespace lumxwalk

namespace {

using SetPtr = std::unique_ptr<QLXCDORecordSet>;

const wchar_t* const kOnlyAsgn = L"Only Assignments Not Cross-Walked To Any Tasks";
const wchar_t* const kOnlyTasks = L"Only Tasks Not Cross-Walked To Any Assignments";

// An element's type letters: category, heading, standard without children, standard.
template <class Elem>
const TCHAR* ElemType(const Elem& r)
{
    return r.IsCategory() ? TEXT("C") : r.IsHeading() ? TEXT("H") : r.NoChildren() ? TEXT("ST") : TEXT("T");
}

// Reset comes before any field is added, so each builder starts its column list on an empty set.
SetPtr NewSet()
{
    auto p = std::make_unique<QLXCDORecordSet>();
    p->Reset();
    return p;
}

// Rows are filled by position, not by field name, so these five columns must stay in the order in
// which ElemColumns adds its values. Each builder appends its own extra columns after them.
void ElemFields(QLXCDORecordSet& r)
{
    r.FieldAdd(TEXT("Link"), 0L);
    r.FieldAdd(TEXT("CurrSubject"), TEXT(""));
    r.FieldAdd(TEXT("CurrType"), TEXT(""));
    r.FieldAdd(TEXT("CurrId"), TEXT(""));
    r.FieldAdd(TEXT("CurrDesc"), TEXT(""));
}

// The by-task reports' task set: "Link", "Type", "NoChildren",
// "TaskItemNumber", "Description", ["CurrRef"], "BackColor", "SubReportItems".
SetPtr ByTaskSet(bool bCurrRef)
{
    SetPtr p = NewSet();
    p->FieldAdd(TEXT("Link"), 0L);
    p->FieldAdd(TEXT("Type"), TEXT(""));
    p->FieldAdd(TEXT("NoChildren"), false);
    p->FieldAdd(TEXT("TaskItemNumber"), TEXT(""));
    p->FieldAdd(TEXT("Description"), TEXT(""));
    if (bCurrRef)
        p->FieldAdd(TEXT("CurrRef"), TEXT(""));
    p->FieldAdd(TEXT("BackColor"), 0L);
    p->FieldAdd(TEXT("SubReportItems"), 0L);
    return p;
}

// The by-task reports' element set: the element columns, ["Weight"], "BackColor".
SetPtr ByTaskElemSet(bool bWeight)
{
    SetPtr p = NewSet();
    ElemFields(*p);
    if (bWeight)
        p->FieldAdd(TEXT("Weight"), 0L);
    p->FieldAdd(TEXT("BackColor"), 0L);
    return p;
}

// Adds the five values that match ElemFields and leaves the row open. The caller must have cleared
// the row first and must add the values of its remaining columns afterwards.
void ElemColumns(QLXCDORow& row, long iLink, const std::wstring& tSubject, const TCHAR* pType,
                 const std::wstring& tId, const std::wstring& tDescription)
{
    row.Add(iLink);
    row.Add(QLXStringFromW(tSubject).c_str());
    row.Add(pType);
    row.Add(QLXStringFromW(tId).c_str());
    row.Add(QLXStringFromW(tDescription).c_str());
}

void CurrElemColumns(QLXCDORow& row, long iLink, const LUMTRAKCurrElem& r)
{
    ElemColumns(row, iLink, r.d.tSubject.Get(), ElemType(r), r.PrintedId(true), r.d.tDescription.Get());
}

// Any nonzero reference value counts as an alignment; the size of the value plays no part in the
// curriculum reports.
bool Aligned(const LUMTRAKCurrElem& rElem, const LUMTRAKTask& rTask)
{
    return rElem.CurrRef(rTask.Id())->Value() != 0;
}

// A task's number column and description: its outline number, or its
// sequential number ("%4d"), which categories and headings do not have.
void NumberAndDescription(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask, std::wstring& tNumber,
                          std::wstring& tDescription)
{
    const uint8_t eNumbering = rCourse.hdr.Course.eTaskNumbering;
    // The split call takes the description before the number, the reverse of this function's own
    // parameter order. Both are wide strings, so a swap would compile and print the two in each
    // other's column.
    rTask.NumberAndDescriptionSplit(eNumbering, tDescription, tNumber);
    // Numberings 1 and 2 keep whatever number the split returned, for categories and headings as
    // well. Under any other numbering those two kinds get an empty number and plain tasks keep
    // theirs.
    if (eNumbering != 1 && eNumbering != 2 && (rTask.IsCategory() || rTask.IsHeading()))
        tNumber.clear();
}

void TaskColumns(QLXCDORow& row, const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    std::wstring tDescription;
    std::wstring tNumber;
    NumberAndDescription(rCourse, rTask, tNumber, tDescription);
    row.Add(QLXStringFromW(tNumber).c_str());
    row.Add(QLXStringFromW(tDescription).c_str());
}

// The progress window of a builder, closed on every way out.
class Progress {
public:
    explicit Progress(const TCHAR* pTitle)
    {
        // The title goes in as an argument of "%s", so a percent sign in it is printed rather than
        // read as a format. bOpen is set after the call, when there is a window to close.
        QLXProgressTitle(TEXT("%s"), pTitle);
        bOpen = true;
    }
    // An exception leaving a destructor would terminate the program, so the closing call goes
    // through QLXRunLogged instead of being made directly.
    ~Progress()
    {
        QLXRunLogged(TEXT("Progress::~Progress()"), [this] { Done(); });
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void Done()
    {
        if (bOpen) {
            // Cleared before the call, so the window is closed at most once: an explicit Done
            // followed by the destructor, or a Done that throws, does not lead to a second
            // QLXProgressDone.
            bOpen = false;
            QLXProgressDone();
        }
    }

private:
    bool bOpen = false;
};

// The tasks' parent links for a builder that needs them, and their report
// marks as they were: both put back on every way out.
class TaskParents {
public:
    // The marks are copied before the parents are assigned, one per task in list order. The
    // destructor puts them back by index, so the task list must not be reordered, grown or shrunk
    // while this object lives.
    explicit TaskParents(LUMTRAKCourse& rCourse) : rCourse(rCourse)
    {
        vMarks.reserve(rCourse.vTasks.size());
        for (const LUMTRAKTask* p : rCourse.vTasks)
            vMarks.push_back(p->bMark);
        rCourse.AssignParentsTask();
    }
    // Parent links are set to null rather than to earlier values, so code that runs after this
    // scope can't follow pParent. Anything that walks up the tree has to finish inside the scope.
    ~TaskParents()
    {
        for (size_t i = 0; i < vMarks.size() && i < rCourse.vTasks.size(); i++)
            rCourse.vTasks[i]->bMark = vMarks[i];
        for (LUMTRAKTask* p : rCourse.vTasks)
            p->pParent = nullptr;
    }
    TaskParents(const TaskParents&) = delete;
    TaskParents& operator=(const TaskParents&) = delete;

private:
    LUMTRAKCourse& rCourse;
    std::vector<uint8_t> vMarks;
};

// Called before a builder first dereferences the course. The error is thrown as a pointer, so a
// handler has to catch a pointer type; pLocation tells it which report was being built.
void Required(const void* pCourse, const TCHAR* pLocation)
{
    if (pCourse == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pCourse==NULL"));
}

} // namespace

// ---- the by-task rows of the curriculum and gap cross-walks

// One by-task report's rows: the link counter, the count of task rows and
// one shade over task and element rows, all running over the whole report.
class CrossWalkTaskRows {
public:
    // The course is held by reference and must outlive the rows. The subject filter is copied, so
    // callers can pass a temporary, but the set it points to must still live. bTrim strips the
    // description's outer blanks, and bCurrRef adds the CurrRef column to both the set and its
    // rows.
    CrossWalkTaskRows(const LUMTRAKCourse& rCourse, const lumxwalk::Subjects& rSubjects, bool bTrim, bool bCurrRef)
        : rCourse(rCourse), subjects(rSubjects), bTrim(bTrim), bCurrRef(bCurrRef), pTasks(ByTaskSet(bCurrRef)),
          pElems(ByTaskElemSet(false))
    {
    }

    // Writes one task row and, before it, a row for each passing element aligned with it. The
    // shade runs on through both: after a category, a task with two elements gets 0 and its
    // elements 1 and 0, and the next task gets 1. bElements false skips the scan of the elements.
    void Task(const LUMTRAKTask& rTask, bool bElements = true)
    {
        const bool bCategory = rTask.IsCategory();
        // From the second category on, a blank category row goes in first as a spacer. It takes a
        // link number of its own with 0 items, so no elements attach to it. Category, task,
        // category thus get links 0, 1 and 3, with the spacer at 2.
        if (bCategory && iRows > 0) {
            row.Clear();
            row.Add(iLink);
            row.Add(TEXT("C"));
            row.Add(false);
            row.Add(TEXT(""));
            row.Add(TEXT(""));
            if (bCurrRef)
                row.Add(TEXT(""));
            row.Add(0L);
            row.Add(0L);
            pTasks->Add(row);
            iLink++;
        }
        row.Clear();
        row.Add(iLink);
        row.Add(rTask.KindLetter());
        row.Add(rTask.NoChildren());
        std::wstring tDescription;
        std::wstring tNumber;
        NumberAndDescription(rCourse, rTask, tNumber, tDescription);
        QLXString t = QLXStringFromW(tDescription);
        if (bTrim)
            QLXStr::Trim(t);
        row.Add(QLXStringFromW(tNumber).c_str());
        row.Add(t.c_str());
        if (bCurrRef)
            row.Add(QLXStringFromW(rTask.d.wCurrRef.Get()).c_str());
        // The task takes its shade before its elements take theirs, because they draw on the same
        // alternation. Moving this line below the loop would change the shades of all of them.
        row.Add(shade.Row(bCategory));
        long iItems = 0;
        if (bElements) {
            // A separate row object is needed here, since the member row is already half filled
            // with the task's values and waits for its item count.
            QLXCDORow elem;
            for (const LUMTRAKCurrElem* p : rCourse.vCurrElems) {
                if (!subjects.Pass(*p) || !Aligned(*p, rTask))
                    continue;
                elem.Clear();
                CurrElemColumns(elem, iLink, *p);
                elem.Add(shade.Next());
                pElems->Add(elem);
                iItems++;
            }
        }
        // SubReportItems is the last column and its value is known after the scan, which is why
        // the task row is stored after its elements. The link number moves on after that, so that
        // parent and elements share it.
        row.Add(iItems);
        pTasks->Add(row);
        iLink++;
        // Counts real rows, not spacers, and is used to tell whether a category is the first row
        // of the report.
        iRows++;
    }

    // A segment's heading, a task row of a category made for it.
    void SegmentHeading(const LUMTRAKSeg& rSeg)
    {
        // The heading is a temporary task that is not in the course's list. Its data is zeroed and
        // given just the flags and text a category row needs, so that Task can print it like any
        // other category, spacer included.
        auto d = std::make_unique<LUMTRAKTask::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->bHeading = 1;
        d->bIsCategory = 1;
        d->bNoChildren = 1;
        QLXString tTitle = rSeg.Title();
        QLXStr::Trim(tTitle);
        d->tDescription.Set(L"Segment " + QLXStringToW(tTitle));
        const LUMTRAKTask heading(0, *d);
        shade.Set(0);
        // No element scan is wanted for a made-up task. The shade is reset before and after, so
        // each segment's rows start the alternation afresh.
        Task(heading, false);
        shade.Set(0);
    }

    void ShadeClear() noexcept { shade.Set(0); }
    const LUMTRAKCourse& Course() const noexcept { return rCourse; }
    QLXCDORecordSet* TaskSet() noexcept { return pTasks.get(); }
    QLXCDORecordSet* ElemSet() noexcept { return pElems.get(); }
    // The sets, now the caller's.
    QLXCDORecordSet* TakeTasks() noexcept { return pTasks.release(); }
    QLXCDORecordSet* TakeElems() noexcept { return pElems.release(); }

private:
    const LUMTRAKCourse& rCourse;
    lumxwalk::Subjects subjects;
    const bool bTrim;
    const bool bCurrRef;
    SetPtr pTasks;
    SetPtr pElems;
    QLXCDORow row;
    lumxwalk::Shade shade;
    long iLink = 0;
    long iRows = 0;
};

namespace {

// Holds back categories and headings until a task of the segment below them is released.
class CrossWalkSegmentFilter : public SegmentTaskFilter {
public:
    CrossWalkSegmentFilter(CrossWalkTaskRows& rRows, const LUMTRAKSeg& rSeg)
        : SegmentTaskFilter(rRows.Course(), nullptr), rRows(rRows), rSeg(rSeg)
    {
    }

protected:
    // The base class hands back an index, not a task, and it is looked up in the course's full
    // task list. The index given to Add must therefore be the position in that same list, as
    // ExecuteCrossWalkTaskListSegmented0 does.
    void AppendRow(size_t iIndex) override
    {
        DlgPrint::ExecuteCrossWalkTaskListSegmented2(rRows, *rRows.Course().vTasks[iIndex]);
    }
    // A task belongs to the report when this segment assesses it; the base class asks this for the
    // tasks it is given.
    bool Passes(const LUMTRAKTask& rTask) const override { return rSeg.IsTaskAssessed(rTask); }

private:
    CrossWalkTaskRows& rRows;
    const LUMTRAKSeg& rSeg;
};

// Runs a by-task report of the rows.
void RunByTask(CrossWalkTaskRows& rRows, const LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
               const TCHAR* pLocation, bool bGap)
{
    // Both sets are taken out of the rows at once, so they are freed here if creating the report
    // throws. The rows object can take no more tasks after this point.
    SetPtr pTasks(rRows.TakeTasks());
    SetPtr pElems(rRows.TakeElems());
    LUMReport* pReport = nullptr;
    if (bGap)
        pReport = new ReportCrossWalkGapTaskList(pCourse, pTasks.get(), pElems.get(), pOutput);
    else
        pReport = new ReportCrossWalkTaskList(pCourse, pTasks.get(), pElems.get(), pOutput);
    // Let go after the constructor has succeeded, so that the task set has one owner at a time.
    // The element set stays owned here and lives until Run has returned.
    pTasks.release();
    DlgPrint::Run(pReport, pLocation, pCancelled);
}

} // namespace

// ---- the curriculum cross-walk by standard and its summary

QLXCDORecordSet* DlgPrint::CrossWalkElemSet()
{
    SetPtr p = NewSet();
    ElemFields(*p);
    p->FieldAdd(TEXT("SubReportItems"), 0L);
    return p.release();
}

QLXCDORecordSet* DlgPrint::CrossWalkTaskSet()
{
    SetPtr p = NewSet();
    p->FieldAdd(TEXT("Link"), 0L);
    p->FieldAdd(TEXT("Type"), TEXT(""));
    p->FieldAdd(TEXT("TaskItemNumber"), TEXT(""));
    p->FieldAdd(TEXT("Description"), TEXT(""));
    p->FieldAdd(TEXT("BackColor"), 0L);
    return p.release();
}

// bProgram puts a Program column in front, for the summary over several courses. It must agree
// with the Generate call: a set with the column is given a program name, a set without it is given
// null.
QLXCDORecordSet* DlgPrint::CrossWalkSummarySet(bool bProgram)
{
    SetPtr p = NewSet();
    if (bProgram)
        p->FieldAdd(TEXT("Program"), TEXT(""));
    p->FieldAdd(TEXT("Subject"), TEXT(""));
    p->FieldAdd(TEXT("Items"), 0L);
    p->FieldAdd(TEXT("ItemsAligned"), 0L);
    p->FieldAdd(TEXT("TotalAlignments"), 0L);
    p->FieldAdd(TEXT("TotalItemsAlignable"), 0L);
    p->FieldAdd(TEXT("Headings"), TEXT(""));
    p->FieldAdd(TEXT("Standards"), TEXT(""));
    p->FieldAdd(TEXT("TotalStandards"), 0L);
    p->FieldAdd(TEXT("TotalStandardsAligned"), 0L);
    return p.release();
}

// Walks the elements that pass the filter, tallies each one and, if asked, writes its row and the
// rows of its aligned tasks. The tallies are filled whatever the print flags say, so the summary
// also covers elements that are left out of the detail. Either set may be null when its rows are
// not wanted. The caller starts rLink and decides how far the tallies accumulate.
void DlgPrint::CrossWalkRows(const LUMTRAKCourse& rCourse, bool bAllSubjects, const std::set<QLXString>* pSubjects,
                             bool bIncludeUnaligned, bool bDetail, bool bTasks, QLXCDORecordSet* pElems,
                             QLXCDORecordSet* pTasks, CrossWalkSummary& rTallies, long& rLink)
{
    const lumxwalk::Subjects subjects(bAllSubjects, pSubjects);
    const auto& v = rCourse.vCurrElems;
    QLXCDORow elem;
    QLXCDORow task;
    lumxwalk::Shade shade;
    for (size_t i = 0; i < v.size(); i++) {
        const LUMTRAKCurrElem& r = *v[i];
        if (!subjects.Pass(r))
            continue;
        QLXProgress(static_cast<int>(i), static_cast<int>(v.size()), TEXT("%s %s"),
                    QLXStringFromW(r.d.tSubjectAbbrev.Get()).c_str(), QLXStringFromW(r.d.tDescription.Get()).c_str());
        const std::wstring tSubject = r.d.tSubject.Get();
        // Counted before the print test, so that an unaligned element still enters the total
        // against which alignment is measured.
        rTallies.AddAlignable(tSubject, r);
        const bool bPrinted = bIncludeUnaligned || !r.IsCurrRefEmpty(rCourse);
        const bool bRow = bDetail && bPrinted && pElems != nullptr;
        if (bRow) {
            elem.Clear();
            CurrElemColumns(elem, rLink, r);
        }
        shade.Set(1);
        long iAligned = 0;
        // The loop runs to the end even when no task row is to be written, because the aligned
        // count is needed for the tallies. The print flags are tested after the count is raised.
        for (const LUMTRAKTask* p : rCourse.vTasks) {
            if (!Aligned(r, *p))
                continue;
            iAligned++;
            if (!bTasks || !bDetail || !bPrinted || pTasks == nullptr)
                continue;
            task.Clear();
            task.Add(rLink);
            task.Add(p->KindLetter());
            TaskColumns(task, rCourse, *p);
            task.Add(shade.Row(p->IsCategory()));
            pTasks->Add(task);
        }
        // The number moves on for elements that are not printed too, so links can have gaps: with
        // the second of three elements left out, the printed ones have links 0 and 2. Links pair
        // rows and are not a running count of them.
        rLink++;
        if (bRow) {
            // When task rows are not wanted the parent states 0 items, however many tasks are
            // aligned, because no sub-report rows carry its link. The tallies still get the real
            // count.
            elem.Add(bTasks ? iAligned : 0L);
            pElems->Add(elem);
        }
        rTallies.AddAligned(tSubject, static_cast<int32_t>(iAligned), r);
    }
}

void DlgPrint::ExecuteCrossWalk(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled, bool bAllSubjects,
                                const std::set<QLXString>* pSubjects, bool bIncludeUnaligned, bool bDetail,
                                bool bTasks)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalk()");
    Required(pCourse, kLocation);
    SetPtr pElems(CrossWalkElemSet());
    SetPtr pTasks(CrossWalkTaskSet());
    SetPtr pSummary(CrossWalkSummarySet(false));
    {
        Progress progress(TEXT("Generate Curriculum Cross Walk Report ..."));
        CrossWalkSummary tallies;
        long iLink = 0;
        CrossWalkRows(*pCourse, bAllSubjects, pSubjects, bIncludeUnaligned, bDetail, bTasks, pElems.get(),
                      pTasks.get(), tallies, iLink);
        tallies.Generate(*pSummary, nullptr);
    }
    auto* pReport = new ReportCrossWalk(pCourse, pElems.get(), pTasks.get(), pSummary.get(), pOutput);
    // The report was built with the element set as its first set, and this function gives that one
    // up. The task and summary sets stay owned here and must last until Run returns, so they can't
    // be freed earlier.
    pElems.release();
    Run(pReport, kLocation, pCancelled);
}

void DlgPrint::ExecuteCrossWalkSummary(const std::vector<QLXString>& vCourses, const TCHAR* pOutput,
                                       bool* pCancelled, bool bAllSubjects, const std::set<QLXString>* pSubjects)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalkSummary()");
    SetPtr pSummary(CrossWalkSummarySet(true));
    {
        Progress progress(TEXT("Generate Curriculum Cross Walk Report ..."));
        for (const QLXString& tPath : vCourses) {
            // Fresh tallies for each course keep the programs apart; each pass of the loop adds
            // its own lines to the shared summary set.
            CrossWalkSummary tallies;
            auto pCourse = std::make_unique<LUMTRAKCourse>(tPath.c_str());
            // Declared after pCourse, so it is destroyed first and Prune still works on a living
            // course. It also runs when Load or the tallying throws, in which case the remaining
            // courses are not read.
            struct PruneOnExit {
                LUMTRAKCourse& r;
                ~PruneOnExit() { r.Prune(); }
            } prune{*pCourse};
            pCourse->Load(true, true);
            // CrossWalkRows needs a link counter, but with both sets null no row uses it.
            long iLink = 0;
            CrossWalkRows(*pCourse, bAllSubjects, pSubjects, false, false, false, nullptr, nullptr, tallies, iLink);
            // The program name is the file name without folder and last extension:
            // "C:\Work\Shop.A.dat" becomes "Shop.A". The colon covers a path such as "C:Shop.dat".
            // A name without a dot is kept whole.
            const size_t iSlash = tPath.find_last_of(TEXT("\\/:"));
            QLXString tProgram = iSlash == QLXString::npos ? tPath : tPath.substr(iSlash + 1);
            const size_t iDot = tProgram.find_last_of(TEXT('.'));
            if (iDot != QLXString::npos)
                tProgram.resize(iDot);
            tallies.Generate(*pSummary, QLXStringToW(tProgram).c_str());
        }
    }
    auto* pReport = new ReportCrossWalkSummary(nullptr, pSummary.get(), pOutput);
    pSummary.release();
    Run(pReport, kLocation, pCancelled);
}

// ---- the curriculum cross-walk by task

void DlgPrint::ExecuteCrossWalkTaskList(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                        bool bAllSubjects, const std::set<QLXString>* pSubjects)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalkTaskList()");
    Required(pCourse, kLocation);
    // This report trims its descriptions and has no CurrRef column; the gap version passes the
    // opposite of both flags.
    CrossWalkTaskRows rows(*pCourse, lumxwalk::Subjects(bAllSubjects, pSubjects), true, false);
    {
        Progress progress(TEXT("Generate Curriculum Cross Walk by Task Report ..."));
        const auto& v = pCourse->vTasks;
        for (size_t i = 0; i < v.size(); i++) {
            QLXProgress(static_cast<int>(i), static_cast<int>(v.size()), TEXT("%s"),
                        QLXStringFromW(v[i]->NumberAndDescription(pCourse->hdr.Course.eTaskNumbering)).c_str());
            rows.Task(*v[i]);
        }
    }
    RunByTask(rows, pCourse, pOutput, pCancelled, kLocation, false);
}

void DlgPrint::ExecuteCrossWalkTaskListSegmented0(CrossWalkTaskRows& rRows, const LUMTRAKSeg& rSeg)
{
    // One filter per segment, so a category or heading held back for one segment can't turn up
    // under the next. Every task goes through it with its position in the course list, which
    // AppendRow needs to find it again.
    CrossWalkSegmentFilter filter(rRows, rSeg);
    const auto& v = rRows.Course().vTasks;
    for (size_t i = 0; i < v.size(); i++)
        filter.Add(i, *v[i]);
}

// The filter calls this for each task it releases, and the row gets its aligned elements as in the
// unsegmented report.
void DlgPrint::ExecuteCrossWalkTaskListSegmented2(CrossWalkTaskRows& rRows, const LUMTRAKTask& rTask)
{
    rRows.Task(rTask);
}

void DlgPrint::ExecuteCrossWalkTaskListSegmented(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                                 bool bAllSubjects, const std::set<QLXString>* pSubjects,
                                                 const std::vector<LUMTRAKSeg*>* pSegments)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalkTaskListSegmented()");
    Required(pCourse, kLocation);
    std::vector<LUMTRAKSeg*> vMarked;
    // A null list means the segments marked as included in the course. A list that is given is
    // used as it stands, marked or not, and an empty one yields a report without rows.
    if (pSegments == nullptr) {
        for (LUMTRAKSeg* p : pCourse->vSegs)
            if (p->d.bIncluded)
                vMarked.push_back(p);
        pSegments = &vMarked;
    }
    CrossWalkTaskRows rows(*pCourse, lumxwalk::Subjects(bAllSubjects, pSubjects), false, false);
    for (const LUMTRAKSeg* p : *pSegments) {
        rows.ShadeClear();
        rows.SegmentHeading(*p);
        ExecuteCrossWalkTaskListSegmented0(rows, *p);
    }
    RunByTask(rows, pCourse, pOutput, pCancelled, kLocation, false);
}

// ---- quality

QLXCDORecordSet* DlgPrint::CrossWalkQualitySet()
{
    SetPtr pSet = NewSet();
    pSet->FieldAdd(TEXT("Instructor"), TEXT(""));
    pSet->FieldAdd(TEXT("Course"), TEXT(""));
    pSet->FieldAdd(TEXT("TaskCount"), 0L);
    pSet->FieldAdd(TEXT("TaskAligned"), TEXT(""));
    pSet->FieldAdd(TEXT("AsgnCount"), 0L);
    pSet->FieldAdd(TEXT("AsgnAligned"), TEXT(""));
    pSet->FieldAdd(TEXT("ArticCount"), 0L);
    pSet->FieldAdd(TEXT("ArticAligned"), TEXT(""));
    return pSet.release();
}

// Fills one row in the column order of CrossWalkQualitySet: two texts, then a count and a
// percentage text for tasks, assignments and articulations. The caller's row is cleared first and
// can be reused.
void DlgPrint::CrossWalkQualityRow(LUMTRAKCourse& rCourse, const TCHAR* pInstructor, QLXCDORow& rRow)
{
    CrossWalkQualityTasks tasks;
    CrossWalkQualityAsgn asgn;
    CrossWalkQualityArtic artic;
    {
        // Parent links are in place while the three counters run and are gone before the row is
        // built. The counters keep their totals, so they can be read after the block.
        const TaskParents parents(rCourse);
        for (const LUMTRAKTask* p : rCourse.vTasks)
            tasks.Add(rCourse, *p);
        for (const LUMTRAKAsgnElem* p : rCourse.vAsgnElems)
            asgn.Add(rCourse, *p);
        for (const LUMTRAKArtic* p : rCourse.vArtics)
            artic.Add(rCourse, *p);
    }
    rRow.Clear();
    rRow.Add(pInstructor);
    rRow.Add(rCourse.TitleString());
    // The braced list needs one common element type, hence the casts to the base class. The order
    // of the three pointers is the order of the columns.
    for (const CrossWalkQualityCount* p : {static_cast<const CrossWalkQualityCount*>(&tasks),
                                           static_cast<const CrossWalkQualityCount*>(&asgn),
                                           static_cast<const CrossWalkQualityCount*>(&artic)}) {
        rRow.Add(static_cast<long>(p->uItems));
        rRow.Add(QLXStringFromW(p->PercentText()).c_str());
    }
}

void DlgPrint::ExecuteCrossWalkQuality(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalkQuality()");
    Required(pCourse, kLocation);
    SetPtr pSet(CrossWalkQualitySet());
    QLXCDORow row;
    {
        Progress progress(TEXT("Cross Walk Quality Report ..."));
        CrossWalkQualityRow(*pCourse, TEXT(""), row);
    }
    pSet->Add(row);
    auto* pReport = new ReportCrossWalkQuality(pCourse, pSet.get(), pOutput);
    pSet.release();
    Run(pReport, kLocation, pCancelled);
}

// ---- the assignment cross-walks

void DlgPrint::ExecuteCrossWalkAsgn(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                    bool bOnlyUnlinked)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalkAsgn()");
    Required(pCourse, kLocation);
    const LUMTRAKCourse& c = *pCourse;
    SetPtr pElems(CrossWalkElemSet());
    SetPtr pTasks = NewSet();
    pTasks->FieldAdd(TEXT("Link"), 0L);
    pTasks->FieldAdd(TEXT("Type"), TEXT(""));
    pTasks->FieldAdd(TEXT("TaskItemNumber"), TEXT(""));
    pTasks->FieldAdd(TEXT("Description"), TEXT(""));
    pTasks->FieldAdd(TEXT("Weight"), 0L);
    pTasks->FieldAdd(TEXT("WeightText"), TEXT(""));
    pTasks->FieldAdd(TEXT("BackColor"), 0L);
    SetPtr pSummary(CrossWalkSummarySet(false));
    CrossWalkSummary tallies;
    QLXCDORow elem;
    QLXCDORow task;
    lumxwalk::Shade shade;
    long iLink = 0;
    // iLink and shade are captured by reference, so each call uses the link of the current parent
    // and carries on its alternation. Both loops below, over assignments and over rules, write
    // their task rows through it.
    auto taskRow = [&](const LUMTRAKTask& r, long iWeight, const std::wstring& tWeight) {
        task.Clear();
        task.Add(iLink);
        task.Add(r.KindLetter());
        TaskColumns(task, c, r);
        task.Add(iWeight);
        task.Add(QLXStringFromW(tWeight).c_str());
        task.Add(shade.Row(r.IsCategory()));
        pTasks->Add(task);
    };
    for (const LUMTRAKAsgnElem* p : c.vAsgnElems) {
        const LUMTRAKAsgnElem& r = *p;
        // In the unlinked report categories and headings stay in, whether linked or not, so the
        // assignments left over keep their place in the outline.
        if (bOnlyUnlinked && !r.IsCategory() && !r.IsHeading() && !r.IsAsgnRefEmpty(c))
            continue;
        const std::wstring tCategory = r.d.tCategory.Get();
        tallies.AddAlignableAsgn(tCategory, r, c);
        elem.Clear();
        ElemColumns(elem, iLink, tCategory, ElemType(r), r.d.tId.Get(), r.d.tDescription.Get());
        shade.Set(1);
        long iItems = 0;
        for (const LUMTRAKTask* t : c.vTasks) {
            const LUMTRAKAsgnRef* pRef = r.AsgnRef(t->Id());
            // A weight that a rule set is listed with the rule's own row.
            if (pRef->Value() == 0 || pRef->Flag())
                continue;
            taskRow(*t, static_cast<long>(pRef->Value()), pRef->ValueToString());
            iItems++;
        }
        for (const LUMTRAKRuleElem* q : c.vRuleElems) {
            if (!q->IsMatch(r))
                continue;
            // A matching rule is listed as one sub-report row in the task columns, with weight 0
            // and dashes as its text. It counts as an item: two direct tasks and one matching rule
            // give 3 items, shaded 1, 0, 1.
            task.Clear();
            task.Add(iLink);
            task.Add(TEXT("T"));
            task.Add(TEXT("Rule"));
            task.Add(QLXStringFromW(L"Rule Match: " + q->Description()).c_str());
            task.Add(0L);
            task.Add(TEXT("----"));
            task.Add(shade.Next());
            pTasks->Add(task);
            iItems++;
        }
        iLink++;
        elem.Add(iItems);
        pElems->Add(elem);
        tallies.AddAlignedAsgn(tCategory, static_cast<int32_t>(iItems), r);
    }
    for (const LUMTRAKRuleElem* q : c.vRuleElems) {
        if (bOnlyUnlinked && !q->IsRuleRefEmpty(c))
            continue;
        tallies.AddAlignableRule(L"Rule", *q);
        elem.Clear();
        // Rules follow the assignments as parent rows of their own, under the subject "Rule", with
        // the rule's type in the id column and its expression as description. The link numbers run
        // on from the assignments, so they can't collide in the shared task set.
        ElemColumns(elem, iLink, L"Rule", TEXT("T"), q->TypeText(), q->d.tExpr.Get());
        shade.Set(1);
        long iItems = 0;
        for (const LUMTRAKTask* t : c.vTasks) {
            const LUMTRAKRuleRef* pRef = q->RuleRef(t->Id());
            if (pRef->Value() == 0)
                continue;
            taskRow(*t, static_cast<long>(pRef->Value()), pRef->ValueToString());
            iItems++;
        }
        iLink++;
        elem.Add(iItems);
        pElems->Add(elem);
        tallies.AddAlignedRule(L"Rule", static_cast<int32_t>(iItems), *q);
    }
    // The unlinked report passes on an empty summary set, because tallies over the leftovers alone
    // would not describe the course.
    if (!bOnlyUnlinked)
        tallies.Generate(*pSummary, nullptr);
    auto* pReport = new ReportCrossWalkAsgn(pCourse, pElems.get(), pTasks.get(), pSummary.get(), pOutput,
                                            bOnlyUnlinked ? kOnlyAsgn : L"");
    pElems.release();
    Run(pReport, kLocation, pCancelled);
}

// Lists each task with the assignments that carry weight for it. In the unlinked case the tasks
// are first marked in three passes and unmarked ones are left out. The marks are the tasks' own
// bMark fields, which TaskParents restores before the report is created.
void DlgPrint::ExecuteCrossWalkAsgnTaskList(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                            bool bOnlyUnlinked)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalkAsgnTaskList()");
    Required(pCourse, kLocation);
    LUMTRAKCourse& c = *pCourse;
    SetPtr pTasks(ByTaskSet(false));
    SetPtr pElems(ByTaskElemSet(true));
    {
        const TaskParents parents(c);
        if (bOnlyUnlinked) {
            for (LUMTRAKTask* p : c.vTasks)
                p->bMark = 0;
            // Starts from all marks cleared and marks the assessable tasks without any assignment
            // reference. Their parents come in a pass of their own, so this test is made on every
            // task first.
            for (LUMTRAKTask* p : c.vTasks)
                if (p->IsAssessable(c) && p->IsAsgnRefEmpty(c))
                    p->bMark = 1;
            for (LUMTRAKTask* p : c.vTasks)
                if (p->bMark)
                    for (LUMTRAKTask* q = p->pParent; q != nullptr && !q->bMark; q = q->pParent)
                        q->bMark = 1;
        }
        enum class Kind { LeafCategory, Category, LeafHeading, Heading, Task };
        QLXCDORow row;
        QLXCDORow elem;
        lumxwalk::Shade shade;
        AsgnElemSumm summ;
        long iLink = 0;
        long iWritten = 0;
        bool bSkip = false;
        for (const LUMTRAKTask* p : c.vTasks) {
            const LUMTRAKTask& t = *p;
            const Kind e = t.IsCategory() ? (t.NoChildren() ? Kind::LeafCategory : Kind::Category)
                           : t.IsHeading() ? (t.NoChildren() ? Kind::LeafHeading : Kind::Heading)
                                           : Kind::Task;
            // Skipping applies to plain tasks; a category or heading is still looked at and, once
            // written, sets bSkip anew.
            if ((bOnlyUnlinked && !t.bMark) || (e == Kind::Task && bSkip))
                continue;
            if (t.IsCategory() && iWritten > 0) {
                row.Clear();
                row.Add(iLink);
                row.Add(TEXT("C"));
                row.Add(false);
                row.Add(TEXT(""));
                row.Add(TEXT(""));
                row.Add(0L);
                row.Add(0L);
                pTasks->Add(row);
                iLink++;
            }
            row.Clear();
            row.Add(iLink);
            row.Add(t.KindLetter());
            row.Add(t.NoChildren());
            TaskColumns(row, c, t);
            row.Add(shade.Row(t.IsCategory()));
            long iItems = 0;
            summ.Init();
            for (const LUMTRAKAsgnElem* a : c.vAsgnElems) {
                const LUMTRAKAsgnRef* pRef = a->AsgnRef(t.Id());
                if (pRef->Value() == 0)
                    continue;
                // Assignments flagged for summarizing get no row of their own. They are gathered
                // in summ and written after the ordinary ones, one row for each summary item, so
                // two ordinary assignments and one summary item make 3 items.
                if (a->IsSummarize()) {
                    summ.Summarize(*a, pRef, nullptr);
                    continue;
                }
                elem.Clear();
                ElemColumns(elem, iLink, a->d.tCategory.Get(), ElemType(*a), a->d.tId.Get(), a->d.tDescription.Get());
                elem.Add(static_cast<long>(pRef->Value()));
                elem.Add(shade.Next());
                pElems->Add(elem);
                iItems++;
            }
            for (size_t i = 0; i < summ.ItemCount(); i++) {
                AsgnElemSummItem& s = summ.Item(i);
                elem.Clear();
                // A summary row has no category and carries "Summary" in the id column. Its shade
                // and link continue those of the ordinary rows above it.
                ElemColumns(elem, iLink, std::wstring(), TEXT("T"), std::wstring(L"Summary"), s.Title());
                elem.Add(static_cast<long>(s.WeightValue()));
                elem.Add(shade.Next());
                pElems->Add(elem);
                iItems++;
            }
            summ.Term();
            // A heading that has children, is assessed itself and has at least one assignment row
            // stands for its tasks, so the plain tasks after it are skipped. The flag is set again
            // at each written row, so the next category or heading written ends the skipping
            // unless it meets the same test.
            bSkip = e == Kind::Heading && iItems > 0 && t.d.bAssessHeading != 0;
            row.Add(iItems);
            pTasks->Add(row);
            iLink++;
            iWritten++;
        }
    }
    auto* pReport = new ReportCrossWalkAsgnTaskList(pCourse, pTasks.get(), pElems.get(), pOutput,
                                                    bOnlyUnlinked ? kOnlyTasks : L"");
    pTasks.release();
    Run(pReport, kLocation, pCancelled);
}

// ---- the gap cross-walks

void DlgPrint::ExecuteCrossWalkGap(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                   bool bAllSubjects, const std::set<QLXString>* pSubjects)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalkGap()");
    Required(pCourse, kLocation);
    const LUMTRAKCourse& c = *pCourse;
    const lumxwalk::Subjects subjects(bAllSubjects, pSubjects);
    SetPtr pElems = NewSet();
    ElemFields(*pElems);
    pElems->FieldAdd(TEXT("IsCrossRefable"), false);
    pElems->FieldAdd(TEXT("MaxMasteryLevel"), 0L);
    pElems->FieldAdd(TEXT("MaxMasteryLevelSec"), 0L);
    pElems->FieldAdd(TEXT("MaxMasteryLevelPS"), 0L);
    pElems->FieldAdd(TEXT("MaxMasteryLevelOth"), 0L);
    pElems->FieldAdd(TEXT("SubReportItems"), 0L);
    SetPtr pTasks = NewSet();
    pTasks->FieldAdd(TEXT("Link"), 0L);
    pTasks->FieldAdd(TEXT("Type"), TEXT(""));
    pTasks->FieldAdd(TEXT("TaskItemNumber"), TEXT(""));
    pTasks->FieldAdd(TEXT("Description"), TEXT(""));
    pTasks->FieldAdd(TEXT("CurrRef"), TEXT(""));
    pTasks->FieldAdd(TEXT("MasteryLevel"), 0L);
    pTasks->FieldAdd(TEXT("MasteryLevelPS"), 0L);
    pTasks->FieldAdd(TEXT("MasteryLevelOth"), 0L);
    pTasks->FieldAdd(TEXT("BackColor"), 0L);
    SetPtr pSummary(CrossWalkSummarySet(false));
    CrossWalkSummary tallies;
    QLXCDORow elem;
    QLXCDORow task;
    lumxwalk::Shade shade;
    long iLink = 0;
    for (const LUMTRAKCurrElem* p : c.vCurrElems) {
        const LUMTRAKCurrElem& r = *p;
        if (!subjects.Pass(r))
            continue;
        const std::wstring tSubject = r.d.tSubject.Get();
        tallies.AddAlignable(tSubject, r);
        elem.Clear();
        CurrElemColumns(elem, iLink, r);
        shade.Set(1);
        // The maxima start at 0, so an element without a listed task gets level 0 throughout and 0
        // items.
        long iSec = 0, iPS = 0, iOth = 0, iItems = 0;
        for (const LUMTRAKTask* t : c.vTasks) {
            // An alignment counts here when some segment assesses the task as well. An element
            // aligned just to unassessed tasks is still printed, with 0 items, and is tallied as
            // having no aligned task.
            if (!Aligned(r, *t) || !c.IsTaskAssessedInSeg(*t))
                continue;
            task.Clear();
            task.Add(iLink);
            task.Add(t->KindLetter());
            TaskColumns(task, c, *t);
            task.Add(QLXStringFromW(t->d.wCurrRef.Get()).c_str());
            task.Add(static_cast<long>(t->d.iMasteryLevel));
            task.Add(static_cast<long>(t->d.iMasteryLevelPostSecondary));
            task.Add(static_cast<long>(t->d.iMasteryLevelOther));
            task.Add(shade.Row(t->IsCategory()));
            pTasks->Add(task);
            iSec = std::max(iSec, static_cast<long>(t->d.iMasteryLevel));
            iPS = std::max(iPS, static_cast<long>(t->d.iMasteryLevelPostSecondary));
            iOth = std::max(iOth, static_cast<long>(t->d.iMasteryLevelOther));
            iItems++;
        }
        elem.Add(r.IsCrossRefable());
        // The overall level is the highest of the three. Tasks with levels 2, 0, 1 and 1, 3, 0
        // give 2, 3 and 1 for the separate columns and 3 here. The values must follow the column
        // order set up above.
        elem.Add(std::max({iSec, iPS, iOth}));
        elem.Add(iSec);
        elem.Add(iPS);
        elem.Add(iOth);
        elem.Add(iItems);
        pElems->Add(elem);
        iLink++;
        tallies.AddAligned(tSubject, static_cast<int32_t>(iItems), r);
    }
    tallies.Generate(*pSummary, nullptr);
    auto* pReport = new ReportCrossWalkGap(pCourse, pElems.get(), pTasks.get(), pSummary.get(), pOutput);
    pElems.release();
    Run(pReport, kLocation, pCancelled);
}

void DlgPrint::ExecuteCrossWalkGapTaskList(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                           bool bAllSubjects, const std::set<QLXString>* pSubjects)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCrossWalkGapTaskList()");
    Required(pCourse, kLocation);
    // No trimming, but with the CurrRef column, which the gap report's task rows carry. Every task
    // in the course goes in, whether or not it has an aligned element; one without any shows 0
    // items.
    CrossWalkTaskRows rows(*pCourse, lumxwalk::Subjects(bAllSubjects, pSubjects), false, true);
    for (const LUMTRAKTask* p : pCourse->vTasks)
        rows.Task(*p);
    RunByTask(rows, pCourse, pOutput, pCancelled, kLocation, true);
}
