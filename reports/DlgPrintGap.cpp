// The gap analysis, the mastery-level grid, the academic competencies (full
// and summary) and the articulated transcript: their rows, and the report
// each runs.  The builders that renumber the tasks or link their parents
// give the course its own numbering, parents and marks back on every path.
#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXRoman.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrint.h"
#include "reports/ReportClasses.h"
#include "reports/ReportSummaries.h"
#include "reports/TaskSummary.h"

namespace {

// Compares by the rules of the user's locale, ignoring case. Both strings go in as C strings, so
// text after an embedded null character takes no part.
bool SameNoCase(const std::wstring& a, const std::wstring& b)
{
    return ::lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// Separates by whether text has been collected so far, not by position: {"a", "b"} gives "a, b",
// an empty list gives "", and empty strings at the front leave no separator behind.
std::wstring Joined(const std::vector<std::wstring>& v)
{
    std::wstring t;
    for (const std::wstring& s : v) {
        if (!t.empty())
            t += L", ";
        t += s;
    }
    return t;
}

std::wstring Decimal(long i)
{
    return QLXStringFormatW(16, L"%d", static_cast<int>(i));
}

// What the builders change on the tasks (numbers, number texts, parents,
// marks), put back when the builder ends, however it ends.
class TaskStateKeep {
public:
    // Takes its copy in the constructor, so it has to be declared before the course call that
    // renumbers or links the tasks.
    explicit TaskStateKeep(LUMTRAKCourse& rCourse) : rTasks(rCourse.vTasks)
    {
        v.reserve(rTasks.size());
        for (const LUMTRAKTask* p : rTasks)
            v.push_back({p->d.uNumber, p->tNumberText, p->pParent, p->bMark});
    }
    // Restores by position: the value at index i goes back to whatever task stands at index i now.
    // Nothing may reorder, insert or remove tasks while this object lives. The second bound only
    // keeps the loop inside a list that became shorter.
    ~TaskStateKeep()
    {
        for (size_t i = 0; i < v.size() && i < rTasks.size(); i++) {
            LUMTRAKTask& r = *rTasks[i];
            r.d.uNumber = v[i].uNumber;
            // Swaps instead of copying, so no memory is needed here; the builder's text goes away
            // together with the kept state.
            r.tNumberText.swap(v[i].tNumberText);
            r.pParent = v[i].pParent;
            r.bMark = v[i].bMark;
        }
    }
    TaskStateKeep(const TaskStateKeep&) = delete;
    TaskStateKeep& operator=(const TaskStateKeep&) = delete;

private:
    struct State {
        uint32_t uNumber;
        std::wstring tNumberText;
        // A plain pointer to another task of the course, not owned. It is valid again after the
        // restore only if that task still exists.
        LUMTRAKTask* pParent;
        uint8_t bMark;
    };
    // Refers to the course's own list, so the course must outlive this object.
    std::vector<LUMTRAKTask*>& rTasks;
    std::vector<State> v;
};

// The wait cursor and the progress window of one builder call.
class BuilderBusy {
public:
    explicit BuilderBusy(const TCHAR* pTitle)
    {
        QLXApp::WaitCursor();
        QLXProgressTitle(TEXT("%s"), pTitle);
    }
    ~BuilderBusy()
    {
        // This also runs while an exception unwinds the builder, where a second exception leaving
        // the destructor would end the program. Both closing calls are therefore made inside the
        // QLXRunLogged() call.
        QLXRunLogged(TEXT("DlgPrint::BuilderBusy()"), [] {
            QLXProgressDone();
            QLXApp::WaitCursorRestore();
        });
    }
    BuilderBusy(const BuilderBusy&) = delete;
    BuilderBusy& operator=(const BuilderBusy&) = delete;
};

// Messages answered between a builder's rows: on the first row, then at
// most every few hundredths of a second (a look at the queue costs more than
// a row under some systems).
class RowPump {
public:
    void Row()
    {
        // The tick count wraps around after about 49.7 days; the unsigned subtraction below still
        // gives the right distance across the wrap.
        const DWORD u = ::GetTickCount();
        // The flag lets the first row through whatever the tick count is. After a pump at tick
        // 1000, a row at 1015 returns here and a row at 1020 pumps again, since 20 is not less
        // than the interval.
        if (bPumped && u - uLast < kInterval)
            return;
        bPumped = true;
        uLast = u;
        QLXApp::ExecMessageAvailEx(0, false);
    }

private:
    // In milliseconds, the unit of GetTickCount().
    static constexpr DWORD kInterval = 20;
    DWORD uLast = 0;
    bool bPumped = false;
};

// The caller owns the returned set. The callers here put it into a unique_ptr at once, so that an
// exception while the rows are built still frees it.
QLXCDORecordSet* NewSet()
{
    auto* p = new QLXCDORecordSet();
    p->Reset();
    return p;
}

// Adds text columns in the order of the list. The builders fill their rows by position, so this
// order has to agree with their Add() calls.
void TextFields(QLXCDORecordSet& r, std::initializer_list<const TCHAR*> l)
{
    for (const TCHAR* p : l)
        r.FieldAdd(p, TEXT(""));
}

const wchar_t* TaskType(const LUMTRAKTask& r)
{
    // Category is tested before heading, so a task that answers yes to both is typed "C".
    return r.IsCategory() ? L"C" : r.IsHeading() ? L"H" : L"T";
}

// "TaskItemNumber" of the competency and transcript rows.
std::wstring TaskNumber(const LUMTRAKCourse& rCourse, const LUMTRAKTask& r)
{
    const uint8_t e = rCourse.hdr.Course.eTaskNumbering;
    // Modes 1 and 2 print the number text held by the task; other modes print the plain number
    // right-aligned in four places, so 7 becomes three spaces and "7".
    if (e == 1 || e == 2)
        return r.tNumberText;
    return QLXStringFormatW(16, L"%4d", static_cast<int>(r.Number()));
}

std::wstring TrimmedDescription(const LUMTRAKTask& r)
{
    // Trims a local string, so the task keeps its description as it was entered.
    QLXString t = r.Description();
    QLXStr::Trim(t);
    return t;
}

// The stripe of one element's item rows: 1 first, a category 0 (and the
// next row 1), alternating otherwise.
class Stripe {
public:
    void Restart() noexcept { i = 1; }
    long Category() noexcept
    {
        i = 0;
        return 0;
    }
    // Hands out the held value and flips it for the following row: three calls on a fresh object
    // give 1, 0, 1.
    long Next() noexcept
    {
        const long r = i;
        i = 1 - i;
        return r;
    }
    long Row(const LUMTRAKTask& rTask) noexcept { return rTask.IsCategory() ? Category() : Next(); }

private:
    long i = 1;
};

} // namespace

// The task alignment of curriculum elements with each heading's tasks
// found once.
class DlgPrintAlignment {
public:
    // Reads the parent links of the tasks once, so the parents must have been assigned before this
    // object is made. The child lists are a snapshot: later changes to pParent, including the
    // restore by TaskStateKeep, do not reach them.
    explicit DlgPrintAlignment(const LUMTRAKCourse& rCourse) : rCourse(rCourse)
    {
        for (size_t i = 0; i < rCourse.vTasks.size(); i++)
            mIndex[rCourse.vTasks[i]] = i;
        vChildren.resize(rCourse.vTasks.size());
        for (LUMTRAKTask* p : rCourse.vTasks) {
            // A task without a parent, or whose parent is not in the course's list, goes into no
            // child list.
            auto it = p->pParent != nullptr ? mIndex.find(p->pParent) : mIndex.end();
            if (it != mIndex.end())
                vChildren[it->second].push_back(p);
        }
        vAssessable.reserve(rCourse.vTasks.size());
        for (const LUMTRAKTask* p : rCourse.vTasks)
            vAssessable.push_back(p->IsAssessable(rCourse));
        // Sized now but left empty; Number() and Description() fill an entry when it is first
        // asked for.
        vNumbers.resize(rCourse.vTasks.size());
        vDescriptions.resize(rCourse.vTasks.size());
    }

    // The assignment elements with a weight for the task, in course order, found once.
    const std::vector<const LUMTRAKAsgnElem*>& Assignments(size_t iTask)
    {
        // Both lists get their size on the first call. The outer list is not resized after that,
        // so references returned earlier stay valid while other tasks are looked up.
        if (vAsgnFound.empty())
            vAsgnFound.assign(rCourse.vTasks.size(), false);
        if (vAsgn.empty())
            vAsgn.resize(rCourse.vTasks.size());
        // The flag is separate from the list because an empty list is a valid result: a task
        // without weighted assignments would otherwise be searched again for each student.
        if (!vAsgnFound[iTask]) {
            const uint32_t uId = rCourse.vTasks[iTask]->Id();
            for (const LUMTRAKAsgnElem* p : rCourse.vAsgnElems)
                if (p->AsgnRef(uId)->Value() != 0)
                    vAsgn[iTask].push_back(p);
            vAsgnFound[iTask] = true;
        }
        return vAsgn[iTask];
    }

    // A task's "TaskItemNumber" and trimmed description, made once.
    const std::wstring& Number(size_t iTask)
    {
        std::wstring& r = vNumbers[iTask];
        // Empty text means "not made yet". A task whose text really is empty is simply worked out
        // again on each call, with the same result.
        if (r.empty())
            r = TaskNumber(rCourse, *rCourse.vTasks[iTask]);
        return r;
    }
    const std::wstring& Description(size_t iTask)
    {
        std::wstring& r = vDescriptions[iTask];
        if (r.empty())
            r = TrimmedDescription(*rCourse.vTasks[iTask]);
        return r;
    }

    bool Assessable(size_t iTask) const { return vAssessable[iTask]; }

    bool Aligned(size_t iTask, const LUMTRAKCurrElem& rElem) const
    {
        const LUMTRAKTask& r = *rCourse.vTasks[iTask];
        // A direct reference is enough for every kind of task, assessable or not.
        if (rElem.CurrRef(r.Id())->Value() != 0)
            return true;
        // Only an assessable heading that is not a category can be aligned through its children.
        // For other tasks the direct reference above decides alone.
        if (!r.IsHeading() || r.IsCategory() || !vAssessable[iTask])
            return false;
        // Looks one level down only; a reference held by a grandchild does not align the heading.
        for (const LUMTRAKTask* p : vChildren[iTask])
            if (rElem.CurrRef(p->Id())->Value() != 0)
                return true;
        return false;
    }

    // The indices of the tasks aligned with the element, found on the first call.
    const std::vector<size_t>& AlignedTasks(const LUMTRAKCurrElem& rElem)
    {
        // Keyed by the element's address, so the elements must stay where they are while this
        // object lives. The result does not depend on the student, which lets the builders reuse
        // it for each student in turn.
        auto it = mAligned.find(&rElem);
        if (it != mAligned.end())
            return it->second;
        std::vector<size_t> v;
        for (size_t i = 0; i < rCourse.vTasks.size(); i++)
            if (Aligned(i, rElem))
                v.push_back(i);
        // A map does not move its entries when others are added, so the returned reference stays
        // valid across later calls.
        return mAligned.emplace(&rElem, std::move(v)).first->second;
    }

private:
    const LUMTRAKCourse& rCourse;
    std::map<const LUMTRAKCurrElem*, std::vector<size_t>> mAligned;
    std::map<const LUMTRAKTask*, size_t> mIndex;
    std::vector<std::vector<LUMTRAKTask*>> vChildren;
    std::vector<bool> vAssessable;
    std::vector<std::wstring> vNumbers;
    std::vector<std::wstring> vDescriptions;
    std::vector<std::vector<const LUMTRAKAsgnElem*>> vAsgn;
    std::vector<bool> vAsgnFound;
};

// ---- the gap analysis

void DlgPrint::ExecuteGapAnalysis(LUMTRAKCourse* pCourse, bool bWithoutAcademic, const TCHAR* pOutput,
                                  bool* pCancelled)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteGapAnalysis()");
    // The error is thrown as a pointer, so a handler has to catch a pointer type; catching by
    // reference would miss it.
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    // The first 14 segments, matching the 14 "Seg" columns below. Later segments have no column of
    // their own and end up in "SegOverflow".
    std::vector<LUMTRAKSeg*> vNamed(c.vSegs.begin(), c.vSegs.begin() + std::min<size_t>(c.vSegs.size(), 14));
    std::unique_ptr<QLXCDORecordSet> pSet(NewSet());
    QLXCDORecordSet& s = *pSet;
    // The columns are declared here in the order in which the task loop adds its values. A column
    // added, removed or moved here needs the same change in the loop, or the values after it land
    // in the wrong columns.
    s.FieldAdd(TEXT("Link"), 0L);
    s.FieldAdd(TEXT("ItemType"), TEXT(""));
    s.FieldAdd(TEXT("NoChildren"), false);
    s.FieldAdd(TEXT("BackColor"), 0L);
    TextFields(s, {TEXT("Id1"), TEXT("Id2"), TEXT("Id3"), TEXT("Id4"), TEXT("Desc"), TEXT("ACELA"), TEXT("ACMTH"),
                   TEXT("ACSCI"), TEXT("ACOTH"), TEXT("DeliverySec"), TEXT("DeliveryPostSec"), TEXT("DeliveryOther"),
                   TEXT("DeliveryPoint"), TEXT("DeliveryNational"), TEXT("Type")});
    s.FieldAdd(TEXT("SegInclCount"), 0L);
    // Makes "Seg00" to "Seg13", numbered by position in the course's segment list, not by the
    // segment's own number.
    for (int i = 0; i < 14; i++)
        s.FieldAdd(QLXStringFormat(16, TEXT("Seg%02d"), i).c_str(), TEXT(""));
    s.FieldAdd(TEXT("SegOverflow"), TEXT(""));
    s.FieldAdd(TEXT("Assessable"), false);
    {
        static const wchar_t* const kAreas[4] = {L"ELA", L"MTH", L"SCI", L"OTH"};
        std::vector<const LUMTRAKCurrElem*> vAreas[4];
        // Sorts the curriculum elements by area once, before the loop over the tasks. An element
        // whose category is none of the four names goes into no area and does not appear in the
        // report.
        for (const LUMTRAKCurrElem* p : c.vCurrElems) {
            const std::wstring t = p->CurrCategory();
            for (int a = 0; a < 4; a++)
                if (SameNoCase(t, kAreas[a]))
                    vAreas[a].push_back(p);
        }
        // The enclosing block ends before the report is created. Objects go in reverse order, so
        // the tasks get their old state back first and the progress window closes afterwards.
        BuilderBusy busy(TEXT("Gap Analysis Report Generation ..."));
        // Must come before the renumbering on the next line; otherwise the gap numbering would be
        // what is kept and put back.
        TaskStateKeep keep(c);
        c.AssignTaskNumbersGap();
        QLXCDORow row;
        AsgnElemSumm summ;
        RowPump pump;
        long iShade = 0;
        const size_t n = c.vTasks.size();
        for (size_t i = 0; i < n; i++) {
            const LUMTRAKTask& t = *c.vTasks[i];
            QLXProgress(static_cast<int>(i), static_cast<int>(n), TEXT("%s"),
                        t.NumberAndDescription(c.hdr.Course.eTaskNumbering).c_str());
            const bool bAssessable = t.IsAssessable(c);
            // Categories are "CH" without children and "TP" with them, headings "KS" without and
            // "PE" with them, and a task that is neither is "MC". The number format and the
            // shading below depend on these codes.
            const wchar_t* pType = t.IsCategory() ? (t.NoChildren() ? L"CH" : L"TP")
                                   : t.IsHeading() ? (t.NoChildren() ? L"KS" : L"PE")
                                                   : L"MC";
            const std::wstring tType = pType;
            row.Clear();
            row.Add(static_cast<long>(i));
            row.Add(pType);
            row.Add(t.NoChildren());
            row.Add(iShade);
            // One slot per outline level, at most one of them filled, so the number appears in the
            // column of its level. A "CH" row leaves all four blank.
            std::wstring aId[4];
            if (tType == L"TP")
                aId[0] = QLXRomanNumerals(t.Number());
            else if (tType == L"KS" && t.Number() > 0)
                aId[1] = QLXNumeralsLetters(t.Number() - 1);
            else if (tType == L"PE")
                aId[2] = QLXNumeralsDecimal(t.Number());
            else if (tType == L"MC" && t.Number() > 0)
                aId[3] = QLXNumeralsLettersLower(t.Number() - 1);
            for (const std::wstring& r : aId)
                row.Add(r.c_str());
            // The row already holds its own shade; this sets the shade of the next one. After a
            // heading-like row the value becomes 1 and is flipped to 0, so the rows below start at
            // 0 and go on 0, 1, 0, whatever came before.
            if (tType == L"CH" || tType == L"TP" || tType == L"KS" || (tType == L"PE" && !bAssessable))
                iShade = 1;
            iShade = 1 - iShade;
            row.Add(t.Description().c_str());
            for (int a = 0; a < 4; a++) {
                std::vector<std::wstring> v;
                // Without academics the four area columns are still added, as empty text, so that
                // the columns after them keep their places.
                if (!bWithoutAcademic) {
                    for (const LUMTRAKCurrElem* p : vAreas[a]) {
                        if (p->CurrRef(t.Id())->Value() == 0)
                            continue;
                        std::wstring tId = p->PrintedId(true);
                        // The first column holds ELA elements only, so the prefix is dropped
                        // there: "ELA.5" prints as "5". The comparison ignores case, and the other
                        // areas keep their full ids.
                        if (a == 0 && tId.size() >= 4 && ::_wcsnicmp(tId.c_str(), L"ELA.", 4) == 0)
                            tId.erase(0, 4);
                        v.push_back(tId);
                    }
                }
                row.Add(Joined(v).c_str());
            }
            // A task that is not assessable gets blank levels. For an assessable one, the first
            // two levels print even when they are 0, while the third is left blank at 0.
            row.Add(bAssessable ? Decimal(t.d.iMasteryLevel).c_str() : TEXT(""));
            row.Add(bAssessable ? Decimal(t.d.iMasteryLevelPostSecondary).c_str() : TEXT(""));
            row.Add(bAssessable && t.d.iMasteryLevelOther != 0 ? Decimal(t.d.iMasteryLevelOther).c_str() : TEXT(""));
            // Collects the points in a fixed order: the task's own reference text, then the ids of
            // the single assignments in course order, then the titles of the summarized ones.
            std::vector<std::wstring> vPoints;
            if (!t.d.wCurrRef.IsEmpty())
                vPoints.push_back(t.d.wCurrRef.Get());
            // The summary object is shared by all tasks, so each task brackets its use with Init()
            // and Term(); its items are read in between.
            summ.Init();
            for (const LUMTRAKAsgnElem* p : c.vAsgnElems) {
                const LUMTRAKAsgnRef* pRef = p->AsgnRef(t.Id());
                if (pRef->Value() == 0)
                    continue;
                // Assignments marked for summarizing are gathered into shared items and named by
                // title after the loop, instead of adding one id each. No student is passed,
                // because this report is about the course alone.
                if (p->IsSummarize())
                    summ.Summarize(*p, pRef, nullptr);
                else
                    vPoints.push_back(p->d.tId.Get());
            }
            for (size_t k = 0; k < summ.ItemCount(); k++)
                vPoints.push_back(summ.Item(k).tTitle);
            summ.Term();
            row.Add(Joined(vPoints).c_str());
            row.Add(t.d.tSourceId.Get().c_str());
            row.Add(t.d.tSubject.Get().c_str());
            long iIncluded = 0;
            std::vector<std::wstring> vOverflow;
            std::wstring aSeg[14];
            for (size_t k = 0; k < c.vSegs.size(); k++) {
                const LUMTRAKSeg& rSeg = *c.vSegs[k];
                if (!rSeg.IsTaskAssessed(t))
                    continue;
                // Counts every segment that assesses the task, including those without a column.
                // With 16 segments and a task assessed in the first and the last, the count is 2,
                // "Seg00" holds one number and "SegOverflow" the other.
                iIncluded++;
                const std::wstring tNumber = QLXStringFormatW(16, L"%u", rSeg.d.uNumber);
                // The position picks the column, but the text in it is the segment's own number.
                if (k < 14)
                    aSeg[k] = tNumber;
                else
                    vOverflow.push_back(tNumber);
            }
            row.Add(iIncluded);
            for (const std::wstring& r : aSeg)
                row.Add(r.c_str());
            row.Add(Joined(vOverflow).c_str());
            row.Add(bAssessable);
            s.Add(row);
            pump.Row();
        }
    }
    // The set stays owned here until the constructor has returned, so a constructor that throws
    // does not leak it; only then is it released. The report also gets the address of the local
    // vNamed, which lives until Run() has returned.
    auto* pReport = new ReportGapAnalysisNew(pCourse, pSet.get(), &vNamed, pOutput);
    pSet.release();
    Run(pReport, kLocation, pCancelled);
}

// ---- the mastery-level grid

void DlgPrint::ExecuteMasteryLevelGrid(const LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                       const LUMTRAKCourse* pCourse1, const LUMTRAKCourse* pCourse2,
                                       const LUMTRAKCourse* pCourse3, const LUMTRAKCourse* pCourse4)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteMasteryLevelGrid()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    const LUMTRAKCourse& c = *pCourse;
    // The comparison courses are optional. A null entry keeps its column and gives level 0.
    const LUMTRAKCourse* aOthers[4] = {pCourse1, pCourse2, pCourse3, pCourse4};
    static const TCHAR* const kMastery[6] = {TEXT("Mastery"),  TEXT("Mastery1"), TEXT("Mastery2"),
                                             TEXT("Mastery3"), TEXT("Mastery4"), TEXT("Mastery5")};
    // Two sets joined by "Link": one row per grid element here, and the tasks that belong to it in
    // pTasks.
    std::unique_ptr<QLXCDORecordSet> pMain(NewSet());
    pMain->FieldAdd(TEXT("Link"), 0L);
    TextFields(*pMain, {TEXT("CurrSubject"), TEXT("CurrType"), TEXT("CurrId"), TEXT("CurrDesc"), TEXT("CurrDispId")});
    pMain->FieldAdd(TEXT("SubReportItems"), 0L);
    for (const TCHAR* p : kMastery)
        pMain->FieldAdd(p, 0L);
    std::unique_ptr<QLXCDORecordSet> pTasks(NewSet());
    pTasks->FieldAdd(TEXT("Link"), 0L);
    TextFields(*pTasks, {TEXT("Type"), TEXT("TaskItemNumber"), TEXT("Description")});
    pTasks->FieldAdd(TEXT("BackColor"), 0L);
    for (const TCHAR* p : kMastery)
        pTasks->FieldAdd(p, 0L);
    {
        const uint8_t e = c.hdr.Course.eTaskNumbering;
        QLXCDORow row;
        QLXCDORow task;
        long iLink = 0;
        // Nothing is renumbered or linked in this builder, so the course can be const and the
        // tasks print with the numbers they have now.
        for (const LUMTRAKGridElem* pElem : c.vGridElems) {
            const LUMTRAKGridElem& g = *pElem;
            Stripe stripe;
            long iItems = 0;
            for (const LUMTRAKTask* p : c.vTasks) {
                if (g.GridRef(p->Id())->Value() == 0)
                    continue;
                task.Clear();
                task.Add(iLink);
                task.Add(TaskType(*p));
                // Here the plain number carries a period, unlike TaskNumber(): 7 prints as three
                // spaces and "7.". The formatted string is a temporary that lives until Add()
                // returns, so its pointer must not be stored in a variable for later use.
                task.Add(e == 1 || e == 2 ? p->tNumberText.c_str()
                                          : QLXStringFormatW(16, L"%4d.", static_cast<int>(p->Number())).c_str());
                task.Add(p->Description().c_str());
                task.Add(stripe.Row(*p));
                // The task rows carry the same six mastery columns as the element rows, filled
                // with 0, because levels belong to the elements.
                for (int i = 0; i < 6; i++)
                    task.Add(0L);
                pTasks->Add(task);
                iItems++;
            }
            row.Clear();
            row.Add(iLink);
            row.Add(g.d.tSubject.Get().c_str());
            row.Add(g.IsCategory() ? TEXT("DV") : g.IsHeading() ? TEXT("TP") : g.NoChildren() ? TEXT("ST") : TEXT("PE"));
            row.Add(g.IdString().c_str());
            row.Add(g.d.tDescription.Get().c_str());
            row.Add(g.d.tDisplayNumber.Get().c_str());
            // Advances only after the task rows and the element row have both used the value;
            // moving it up would part the element from its tasks.
            iLink++;
            row.Add(iItems);
            // The first level is this course's own and the other four follow the order of the
            // course parameters. "Mastery" gets the highest of the five: levels 2, 0, 3, 0, 0 give
            // "Mastery" 3, "Mastery1" 2 and "Mastery3" 3.
            long aLevels[5] = {static_cast<long>(g.d.iMasteryLevel)};
            for (int i = 0; i < 4; i++)
                aLevels[i + 1] = aOthers[i] != nullptr ? static_cast<long>(aOthers[i]->GridLevel(g)) : 0L;
            long iMax = 0;
            for (long l : aLevels)
                iMax = std::max(iMax, l);
            row.Add(iMax);
            for (long l : aLevels)
                row.Add(l);
            pMain->Add(row);
        }
    }
    auto* pReport = new ReportMasteryLevelGrid(pCourse, pMain.get(), pTasks.get(), pOutput, pCourse1, pCourse2,
                                               pCourse3, pCourse4, nullptr);
    // Only the main set is given up here. The task set stays owned by this function and is deleted
    // after Run() has returned.
    pMain.release();
    Run(pReport, kLocation, pCancelled);
}

// ---- alignment

bool DlgPrint::IsTaskAligned(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask, const LUMTRAKCurrElem& rElem)
{
    if (rElem.CurrRef(rTask.Id())->Value() != 0)
        return true;
    if (!rTask.IsHeading() || rTask.IsCategory() || !rTask.IsAssessable(rCourse))
        return false;
    for (const LUMTRAKTask* p : rCourse.vTasks)
        if (p->pParent == &rTask && rElem.CurrRef(p->Id())->Value() != 0)
            return true;
    return false;
}

// ---- academic competencies

// One competency or transcript builder call: its sets, rows, counters and
// the task alignment, found once.
struct DlgPrintAcadRows {
    DlgPrintAcadRows(LUMTRAKCourse& rCourse, bool bAllItems, bool bAssignments)
        : rCourse(rCourse), bAllItems(bAllItems), bAssignments(bAssignments)
    {
    }

    LUMTRAKCourse& rCourse;
    bool bAllItems;
    bool bAssignments;
    // Stays null until EachStudentAndSubject() has linked the parents. The transcript builder does
    // not use it.
    std::unique_ptr<DlgPrintAlignment> pAlignment;
    // The five sets are made by the builder that needs them and are null in the others. What is
    // still held here when the object goes is deleted with it, which for the functions below is
    // after Run() has returned.
    std::unique_ptr<QLXCDORecordSet> pElements;
    std::unique_ptr<QLXCDORecordSet> pItems;
    std::unique_ptr<QLXCDORecordSet> pTallies;
    std::unique_ptr<QLXCDORecordSet> pAverages;
    std::unique_ptr<QLXCDORecordSet> pAverages2;
    // Row buffers that are cleared and refilled for each record instead of being made anew.
    QLXCDORow element;
    QLXCDORow item;
    QLXCDORow tally;
    QLXCDORow average;
    QLXCDORow average2;
    // Joins an element row to its item rows. It runs on across students and subjects, so that no
    // two elements share a value.
    long iLink = 0;
    // Joins the element and tally rows of one student; it has the same value for all of that
    // student's subjects.
    long iStudentLink = 0;
    // The report gets the address of this counter, so the object has to live until the report has
    // run.
    StudentCount count;
};

namespace {

// Twelve columns, in the order in which TallyValues() adds them; the two have to change together.
void TallyFields(QLXCDORecordSet& r)
{
    TextFields(r, {TEXT("B0"), TEXT("B1"), TEXT("B2"), TEXT("B3"), TEXT("B4"), TEXT("B5"), TEXT("Count"), TEXT("Avg"),
                   TEXT("StdDev"), TEXT("CountNZ"), TEXT("AvgNZ"), TEXT("StdDevNZ")});
}

// "B0" to "B5" and the six statistics of a tally row.
void TallyValues(QLXCDORow& row, const TaskSummary& sum, uint32_t uLevels)
{
    uint32_t uWritten = 0;
    // Starts at 0 and includes uLevels itself. With uLevels 4 this writes five values, "B0" to
    // "B4", and the next loop fills the remaining bands with blanks. uLevels must stay below
    // TaskSummary::Bands, or the statistics would slide out of their columns.
    for (uint32_t u = 0; u <= uLevels; u++, uWritten++)
        row.Add(Decimal(static_cast<long>(sum.AssessTotal(u))).c_str());
    for (; uWritten < TaskSummary::Bands; uWritten++)
        row.Add(TEXT(""));
    row.Add(Decimal(static_cast<long>(sum.Count())).c_str());
    // With nothing counted there is no mean or deviation, so both print blank, which keeps them
    // apart from a real 0.
    if (sum.Count() > 0) {
        row.Add(Decimal(sum.Mean()).c_str());
        row.Add(QLXStringFormatW(32, L"%.1f", sum.Deviation()).c_str());
    } else {
        row.Add(TEXT(""));
        row.Add(TEXT(""));
    }
    row.Add(Decimal(static_cast<long>(sum.CountNonZero())).c_str());
    if (sum.CountNonZero() > 0) {
        row.Add(Decimal(sum.MeanNonZero()).c_str());
        row.Add(QLXStringFormatW(32, L"%1.f", sum.DeviationNonZero()).c_str());
    } else {
        row.Add(TEXT(""));
        row.Add(TEXT(""));
    }
}

std::wstring Assessed(const LUMTRAKTask& rTask, uint32_t uValue)
{
    // A value of 0 prints as a dash. Otherwise a graded task shows a percentage and another task
    // the bare level: 85 becomes "85%", 3 stays "3".
    if (uValue == 0)
        return L"-";
    std::wstring t = QLXStringFormatW(32, rTask.IsGraded() ? L"%d%%" : L"%d", static_cast<int>(uValue));
    if (t.size() > 32)
        t.resize(32);
    return t;
}

const TCHAR* ElemType(bool bCategory, bool bHeading, bool bNoChildren)
{
    // The first match wins: category, then heading, then an element without children. "T" is what
    // remains.
    return bCategory ? TEXT("C") : bHeading ? TEXT("H") : bNoChildren ? TEXT("ST") : TEXT("T");
}

bool Chosen(const std::set<QLXString>* pStudents, const LUMTRAKStudent& r)
{
    // A null set means that everybody is chosen; an empty set chooses nobody.
    return pStudents == nullptr || pStudents->count(r.d.tId.Get()) != 0;
}

} // namespace

void DlgPrint::ExecuteAcademicCompetencies1(DlgPrintAcadRows& r, const LUMTRAKStudent& rStudent,
                                            const QLXString& tSubject)
{
    LUMTRAKCourse& c = r.rCourse;
    // Gathers over all elements of the subject, for the one tally row at the end. A task aligned
    // with two of the elements is assessed into it twice.
    TaskSummary sum;
    AsgnElemSumm summ;
    const std::wstring tName = rStudent.d.tName.Get();
    const std::wstring tId = rStudent.d.tId.Get();
    const std::wstring tComment = rStudent.d.tCommentPublic.Get();
    for (const LUMTRAKCurrElem* pElem : c.vCurrElems) {
        const LUMTRAKCurrElem& e = *pElem;
        if (!SameNoCase(e.d.tSubjectAbbrev.Get(), tSubject))
            continue;
        long iItems = 0;
        Stripe stripe;
        // Item rows are written before the element row, because the element row carries their
        // number. Both use the same r.iLink.
        for (size_t i : r.pAlignment->AlignedTasks(e)) {
            const LUMTRAKTask& t = *c.vTasks[i];
            iItems++;
            r.item.Clear();
            r.item.Add(r.iLink);
            r.item.Add(TaskType(t));
            r.item.Add(r.pAlignment->Number(i).c_str());
            r.item.Add(r.pAlignment->Description(i).c_str());
            r.item.Add(stripe.Row(t));
            // A task that cannot be assessed is still listed, with a blank in place of a value,
            // and stays out of the tally and the count.
            if (!r.pAlignment->Assessable(i)) {
                r.item.Add(TEXT(""));
            } else {
                const uint32_t u = rStudent.Assess(t.Id())->Value();
                r.item.Add(Assessed(t, u).c_str());
                // The tally takes the value even when it is 0, as it keeps separate figures with
                // and without zeros. The count for the report below takes only tasks with a value.
                sum.Assess(u, t);
                if (u != 0)
                    r.count.Add(t);
            }
            // "Weight" belongs to the assignment rows; a task row leaves it blank to fill the
            // column.
            r.item.Add(TEXT(""));
            r.pItems->Add(r.item);
            if (!r.bAssignments)
                continue;
            summ.Init();
            for (const LUMTRAKAsgnElem* pAsgn : r.pAlignment->Assignments(i)) {
                const LUMTRAKAsgnRef* pRef = pAsgn->AsgnRef(t.Id());
                // Summarized assignments get no row of their own. They are gathered for this
                // student and written as rows after the single ones, so within a task the single
                // assignments come first.
                if (pAsgn->IsSummarize()) {
                    summ.Summarize(*pAsgn, pRef, &rStudent);
                    continue;
                }
                iItems++;
                r.item.Clear();
                r.item.Add(r.iLink);
                // The "X" codes set assignment rows apart from the task rows, which share this set
                // and use "C", "H" and "T".
                r.item.Add(pAsgn->IsCategory() ? TEXT("XC") : pAsgn->IsHeading() ? TEXT("XH") : TEXT("XI"));
                r.item.Add(pAsgn->IdString().c_str());
                r.item.Add(pAsgn->d.tDescription.Get().c_str());
                r.item.Add(stripe.Next());
                r.item.Add(rStudent.AssessGrade(pAsgn->Id())->ToString().c_str());
                r.item.Add(pRef->ValueToString().c_str());
                r.pItems->Add(r.item);
            }
            for (size_t k = 0; k < summ.ItemCount(); k++) {
                AsgnElemSummItem& s = summ.Item(k);
                iItems++;
                r.item.Clear();
                r.item.Add(r.iLink);
                r.item.Add(TEXT("XI"));
                // A summary row stands for a group of assignments and has no number to show.
                r.item.Add(TEXT(""));
                r.item.Add(s.Title().c_str());
                r.item.Add(stripe.Next());
                r.item.Add(s.GradeText().c_str());
                r.item.Add(s.WeightText().c_str());
                r.pItems->Add(r.item);
            }
            summ.Term();
        }
        r.element.Clear();
        r.element.Add(r.iLink);
        r.element.Add(r.iStudentLink);
        r.element.Add(tName.c_str());
        r.element.Add(tId.c_str());
        r.element.Add(e.d.tSubject.Get().c_str());
        r.element.Add(ElemType(e.IsCategory(), e.IsHeading(), e.NoChildren()));
        r.element.Add(e.PrintedId(true).c_str());
        r.element.Add(e.d.tDescription.Get().c_str());
        r.element.Add(TEXT(""));
        r.element.Add(iItems);
        r.element.Add(tComment.c_str());
        // Tells the report to suppress the comment section when the student has no public comment.
        r.element.Add(tComment.empty());
        // Advances even if the element row is then left out, so links can have gaps but are not
        // used twice. An element that is left out has no item rows, so none are orphaned.
        r.iLink++;
        if (r.bAllItems || iItems > 0)
            r.pElements->Add(r.element);
    }
    // Written for each student and subject, also when no element matched; the counts are then 0
    // and the statistics blank.
    r.tally.Clear();
    r.tally.Add(r.iStudentLink);
    r.tally.Add(tName.c_str());
    r.tally.Add(tId.c_str());
    r.tally.Add(tSubject.c_str());
    TallyValues(r.tally, sum, c.AcademicLevelCount());
    r.pTallies->Add(r.tally);
}

namespace {

// The chosen students in course order, each with the chosen subjects in
// ascending order, tasks linked to their parents meanwhile.
void EachStudentAndSubject(DlgPrintAcadRows& r, const TCHAR* pTitle, const std::set<QLXString>* pStudents,
                           const std::set<QLXString>& rSubjects,
                           void (*pOne)(DlgPrintAcadRows&, const LUMTRAKStudent&, const QLXString&))
{
    LUMTRAKCourse& c = r.rCourse;
    BuilderBusy busy(pTitle);
    TaskStateKeep keep(c);
    c.AssignParentsTask();
    r.pAlignment = std::make_unique<DlgPrintAlignment>(c);
    const int n = static_cast<int>(c.vStudents.size());
    for (int i = 0; i < n; i++) {
        const LUMTRAKStudent& s = *c.vStudents[static_cast<size_t>(i)];
        // Progress runs over all students of the course, so it jumps ahead where students are
        // skipped.
        if (!Chosen(pStudents, s))
            continue;
        for (const QLXString& tSubject : rSubjects) {
            QLXProgress(i, n, TEXT("%s,%s"), tSubject.c_str(), s.d.tName.Get().c_str());
            pOne(r, s, tSubject);
        }
        // Only chosen students use up a link, and only after their last subject.
        r.iStudentLink++;
    }
}

// The three sets of the full form, filled for the chosen students and subjects.
void AcademicCompetenciesFill(DlgPrintAcadRows& r, const std::set<QLXString>* pStudents,
                              const std::set<QLXString>& rSubjects)
{
    r.pElements.reset(NewSet());
    r.pElements->FieldAdd(TEXT("Link"), 0L);
    r.pElements->FieldAdd(TEXT("LinkStudent"), 0L);
    TextFields(*r.pElements, {TEXT("StudentName"), TEXT("StudentId"), TEXT("ArticSubject"), TEXT("ArticType"),
                              TEXT("ArticId"), TEXT("ArticDesc"), TEXT("ArticAssess")});
    r.pElements->FieldAdd(TEXT("SubReportItems"), 0L);
    r.pElements->FieldAdd(TEXT("StudentComments"), TEXT(""));
    r.pElements->FieldAdd(TEXT("StudentCommentsSuppress"), false);
    r.pItems.reset(NewSet());
    r.pItems->FieldAdd(TEXT("Link"), 0L);
    TextFields(*r.pItems, {TEXT("Type"), TEXT("TaskItemNumber"), TEXT("Description")});
    r.pItems->FieldAdd(TEXT("BackColor"), 0L);
    TextFields(*r.pItems, {TEXT("Assess"), TEXT("Weight")});
    r.pTallies.reset(NewSet());
    r.pTallies->FieldAdd(TEXT("LinkStudent"), 0L);
    TextFields(*r.pTallies, {TEXT("Student"), TEXT("StudentId"), TEXT("Subject")});
    TallyFields(*r.pTallies);
    // The builder is passed as an ordinary function pointer, so it has to remain a static member.
    EachStudentAndSubject(r, TEXT("Generate Academic Competencies Report Data ..."), pStudents, rSubjects,
                          &DlgPrint::ExecuteAcademicCompetencies1);
}

} // namespace

void DlgPrint::ExecuteAcademicCompetencies(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                           const std::set<QLXString>* pStudents, const std::set<QLXString>& rSubjects,
                                           bool bAllItems, bool bAssignments)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteAcademicCompetencies()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    DlgPrintAcadRows r(*pCourse, bAllItems, bAssignments);
    // By the time this returns, the tasks have their own parents and numbers back; the report is
    // built from the rows alone and the course as it was.
    AcademicCompetenciesFill(r, pStudents, rSubjects);
    auto* pReport = new ReportAcademicCompetencies(pCourse, r.pElements.get(), r.pItems.get(), r.pTallies.get(),
                                                   pOutput, &r.count);
    // The report takes over the element set only. Items and tallies remain owned by r, which lives
    // until Run() has returned.
    r.pElements.release();
    Run(pReport, kLocation, pCancelled);
}

// Builds the complete data without a report and returns how many element links were handed out:
// one for each matching element, per subject and chosen student. Elements without items take a
// link too, and item rows are not counted. It costs as much time as building the report's data.
size_t DlgPrint::AcademicCompetenciesRowCount(LUMTRAKCourse& rCourse, const std::set<QLXString>* pStudents,
                                              const std::set<QLXString>& rSubjects, bool bAllItems,
                                              bool bAssignments)
{
    DlgPrintAcadRows r(rCourse, bAllItems, bAssignments);
    AcademicCompetenciesFill(r, pStudents, rSubjects);
    return static_cast<size_t>(r.iLink);
}

void DlgPrint::ExecuteAcademicCompetenciesSummary1(DlgPrintAcadRows& r, const LUMTRAKStudent& rStudent,
                                                   const QLXString& tSubject)
{
    LUMTRAKCourse& c = r.rCourse;
    TaskSummary sum;
    // Visits the same elements and aligned tasks as the full form but writes no rows for them;
    // only the one tally row per student and subject comes out.
    for (const LUMTRAKCurrElem* pElem : c.vCurrElems) {
        if (!SameNoCase(pElem->d.tSubjectAbbrev.Get(), tSubject))
            continue;
        for (size_t i : r.pAlignment->AlignedTasks(*pElem)) {
            if (!r.pAlignment->Assessable(i))
                continue;
            const LUMTRAKTask& t = *c.vTasks[i];
            sum.Assess(rStudent.Assess(t.Id())->Value(), t);
            // Counts the task whatever its value is, whereas the full form skips values of 0.
            r.count.Add(t);
        }
    }
    r.tally.Clear();
    // Fills the "FakeGroup" column, which comes first in this form's tallies and has the same
    // empty text in each row.
    r.tally.Add(TEXT(""));
    r.tally.Add(r.iStudentLink);
    r.tally.Add(rStudent.d.tName.Get().c_str());
    r.tally.Add(rStudent.d.tId.Get().c_str());
    r.tally.Add(tSubject.c_str());
    TallyValues(r.tally, sum, c.AcademicLevelCount());
    r.pTallies->Add(r.tally);
}

void DlgPrint::ExecuteAcademicCompetenciesSummary(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                                  const std::set<QLXString>* pStudents,
                                                  const std::set<QLXString>& rSubjects)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteAcademicCompetenciesSummary()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    // The two flags are not read by the summary builder, and the element and item sets stay null.
    DlgPrintAcadRows r(c, false, false);
    r.pTallies.reset(NewSet());
    r.pTallies->FieldAdd(TEXT("FakeGroup"), TEXT(""));
    r.pTallies->FieldAdd(TEXT("LinkStudent"), 0L);
    TextFields(*r.pTallies, {TEXT("Student"), TEXT("StudentId"), TEXT("Subject")});
    TallyFields(*r.pTallies);
    EachStudentAndSubject(r, TEXT("Generate Academic Competency Summary Report Data ..."), pStudents, rSubjects,
                          &DlgPrint::ExecuteAcademicCompetenciesSummary1);
    auto* pReport = new ReportAcademicCompetenciesSummary(pCourse, r.pTallies.get(), pOutput, &r.count);
    // Here the tallies are the main set, so they are the one the report takes over.
    r.pTallies.release();
    Run(pReport, kLocation, pCancelled);
}

// ---- the articulated transcript

void DlgPrint::ExecuteArticulatedTranscriptArtic1(DlgPrintAcadRows& r, const LUMTRAKStudent* pStudent,
                                                  const QLXString& tInstitution)
{
    LUMTRAKCourse& c = r.rCourse;
    // Collects the student's results task by task, grouped by element, until the outcome or the
    // institution changes. The local function below then writes the collected outcome.
    ArticGradeAverage avg;
    std::wstring tOutcome;
    std::wstring tCurrentInstitution;
    const std::wstring tName = pStudent != nullptr ? pStudent->d.tName.Get() : std::wstring();
    const std::wstring tId = pStudent != nullptr ? pStudent->d.tId.Get() : std::wstring();
    const std::wstring tComment = pStudent != nullptr ? pStudent->d.tCommentPublic.Get() : std::wstring();
    // Captures by reference and describes the outcome just finished. It therefore has to be called
    // before tOutcome and tCurrentInstitution move on to the next element. It writes one heading
    // row to the elements and the same values to both average sets.
    auto outcomeRows = [&] {
        const std::wstring tText = avg.Text();
        const long iAverage = static_cast<long>(avg.Average());
        r.element.Clear();
        r.element.Add(r.iLink);
        r.element.Add(tName.c_str());
        r.element.Add(tId.c_str());
        r.element.Add(tCurrentInstitution.c_str());
        r.element.Add(TEXT("H"));
        r.element.Add((tOutcome + L".Average").c_str());
        r.element.Add((L"OUTCOME AVERAGE: " + tOutcome).c_str());
        r.element.Add(TEXT(""));
        r.element.Add(tText.c_str());
        r.element.Add(iAverage);
        // An outcome row has no item rows, yet it takes a link of its own, which the caller
        // advances afterwards.
        r.element.Add(0L);
        r.element.Add(tComment.c_str());
        r.element.Add(tComment.empty());
        r.pElements->Add(r.element);
        for (auto* p : {&r.average, &r.average2}) {
            p->Clear();
            p->Add(tName.c_str());
            p->Add(tId.c_str());
            p->Add(tOutcome.c_str());
            p->Add(tText.c_str());
            p->Add(iAverage);
        }
        r.pAverages->Add(r.average);
        r.pAverages2->Add(r.average2);
    };
    for (const LUMTRAKArtic* pElem : c.vArtics) {
        const LUMTRAKArtic& e = *pElem;
        const std::wstring tElemId = e.d.tId.Get();
        // The outcome is the part of the id before the first period: "3.1.2" belongs to outcome
        // "3". An id without a period is its own outcome, since find() then returns npos and
        // substr() takes the whole text.
        std::wstring tElemOutcome = tElemId.substr(0, tElemId.find(L'.'));
        if (tElemOutcome.size() > 32)
            tElemOutcome.resize(32);
        const std::wstring tElemInstitution = e.d.tInstitution.Get();
        // Relies on the elements of one outcome standing together in the course's list; if they
        // are split up, each run gets its own average. Nothing is written without a student or
        // while no task has been added to the average.
        if (pStudent != nullptr && !tOutcome.empty() && !avg.IsEmpty() &&
            (!SameNoCase(tElemOutcome, tOutcome) || !SameNoCase(tElemInstitution, tCurrentInstitution))) {
            // The last element's group is still open at this point and has to be closed to count
            // in the outcome's average.
            avg.CloseGroup();
            outcomeRows();
            // Starts the next outcome from nothing; without this the averages would run on from
            // one outcome to the next.
            avg.uGroups = avg.uGroupSum = avg.uItems = avg.uItemSum = 0;
            r.iLink++;
        }
        // Set for elements of other institutions as well, before they are skipped, so that leaving
        // the wanted institution also ends an outcome.
        tOutcome = tElemOutcome;
        tCurrentInstitution = tElemInstitution;
        if (tElemInstitution != tInstitution)
            continue;
        // Closes the group of the element before, so that the group figures read for this
        // element's row cover its own tasks only.
        avg.CloseGroup();
        // The pass mark starts as given and is taken away by the first task that falls short.
        // Without a student it is empty from the start.
        std::wstring tPass = pStudent != nullptr ? L"*" : L"";
        long iItems = 0;
        Stripe stripe;
        for (size_t i = 0; i < c.vTasks.size(); i++) {
            const LUMTRAKTask& t = *c.vTasks[i];
            if (e.Assess(t.Id())->Value() == 0)
                continue;
            iItems++;
            r.count.Add(t);
            r.item.Clear();
            r.item.Add(r.iLink);
            r.item.Add(TaskType(t));
            r.item.Add(TaskNumber(c, t).c_str());
            r.item.Add(TrimmedDescription(t).c_str());
            r.item.Add(stripe.Row(t));
            uint32_t u = 0;
            if (pStudent != nullptr) {
                u = pStudent->Assess(t.Id())->Value();
                r.item.Add(Assessed(t, u).c_str());
            } else {
                r.item.Add(TEXT(""));
            }
            r.item.Add(t.IsAssessable(c));
            r.pItems->Add(r.item);
            if (pStudent != nullptr) {
                avg.Add(t, u);
                // A graded task needs at least 75 and any other at least 3. A graded 75 and a
                // level 3 keep the mark; a single 74 or a task with no value removes it for the
                // whole element.
                if (t.IsGraded() ? u < 75 : u < 3)
                    tPass.clear();
            }
            if (!r.bAssignments)
                continue;
            for (const LUMTRAKAsgnElem* pAsgn : c.vAsgnElems) {
                const LUMTRAKAsgnRef* pRef = pAsgn->AsgnRef(t.Id());
                if (pRef->Value() == 0)
                    continue;
                std::wstring tDescription = pAsgn->d.tId.Get() + L" - " + pAsgn->d.tDescription.Get();
                // The reference counts are shown only when they differ, and the weight only when
                // it is partial. An assignment with counts 2 and 3 and a full weight gets "
                // (R:2/E:3)" added; one with neither gets no brackets at all.
                const bool bCounts = pAsgn->d.uRefCount != pAsgn->d.uRefCountExp;
                const bool bWeight = pRef->IsPartial();
                if (bCounts || bWeight) {
                    tDescription += L" (";
                    if (bCounts)
                        tDescription += QLXStringFormatW(48, L"R:%d/E:%d", static_cast<int>(pAsgn->d.uRefCount),
                                                         static_cast<int>(pAsgn->d.uRefCountExp));
                    if (bCounts && bWeight)
                        tDescription += L", ";
                    if (bWeight)
                        tDescription += L"Wt:" + pRef->ValueToString();
                    tDescription += L")";
                }
                iItems++;
                r.item.Clear();
                r.item.Add(r.iLink);
                // Assignments use the same type codes as tasks here, unlike the "X" codes of the
                // competency rows. The number column stays blank, as the id is part of the
                // description.
                r.item.Add(pAsgn->IsCategory() ? TEXT("C") : pAsgn->IsHeading() ? TEXT("H") : TEXT("T"));
                r.item.Add(TEXT(""));
                r.item.Add(tDescription.c_str());
                r.item.Add(stripe.Next());
                r.item.Add(pStudent != nullptr ? pStudent->Grade(pAsgn->Id())->ToString().c_str() : TEXT(""));
                r.item.Add(true);
                r.pItems->Add(r.item);
            }
        }
        r.iLink++;
        // An element without tasks has nothing to fail, so the mark that was never taken away is
        // removed here.
        if (iItems == 0)
            tPass.clear();
        r.element.Clear();
        // The link was already advanced above; one less is the value that this element's item rows
        // carry.
        r.element.Add(r.iLink - 1);
        r.element.Add(tName.c_str());
        r.element.Add(tId.c_str());
        r.element.Add(tInstitution.c_str());
        // The childless flag is passed as false, so an element that is neither category nor
        // heading is always "T" in the transcript.
        r.element.Add(ElemType(e.IsCategory(), e.IsHeading(), false));
        r.element.Add(tElemId.c_str());
        r.element.Add(e.d.tDescription.Get().c_str());
        r.element.Add(tPass.c_str());
        r.element.Add(avg.GroupText());
        r.element.Add(static_cast<long>(avg.GroupAverage()));
        r.element.Add(iItems);
        r.element.Add(tComment.c_str());
        r.element.Add(tComment.empty());
        r.pElements->Add(r.element);
    }
    // The last outcome has no following element to end it, so it is closed and written here.
    avg.CloseGroup();
    if (pStudent != nullptr && !avg.IsEmpty()) {
        outcomeRows();
        r.iLink++;
    }
}

void DlgPrint::ExecuteArticulatedTranscriptArtic(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                                 const std::set<QLXString>* pStudents, const TCHAR* pInstitution,
                                                 bool bAssignments)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteArticulatedTranscriptArtic()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    // A null institution is treated as the empty one, so it lists the elements that name no
    // institution.
    const QLXString tInstitution = pInstitution != nullptr ? pInstitution : TEXT("");
    DlgPrintAcadRows r(c, true, bAssignments);
    r.pElements.reset(NewSet());
    r.pElements->FieldAdd(TEXT("Link"), 0L);
    TextFields(*r.pElements, {TEXT("StudentName"), TEXT("StudentId"), TEXT("ArticSubject"), TEXT("ArticType"),
                              TEXT("ArticId"), TEXT("ArticDesc"), TEXT("ArticAssess"), TEXT("ArticAvgText")});
    r.pElements->FieldAdd(TEXT("ArticAvgLong"), 0L);
    r.pElements->FieldAdd(TEXT("SubReportItems"), 0L);
    r.pElements->FieldAdd(TEXT("StudentComments"), TEXT(""));
    r.pElements->FieldAdd(TEXT("StudentCommentsSuppress"), false);
    r.pItems.reset(NewSet());
    r.pItems->FieldAdd(TEXT("Link"), 0L);
    TextFields(*r.pItems, {TEXT("Type"), TEXT("TaskItemNumber"), TEXT("Description")});
    r.pItems->FieldAdd(TEXT("BackColor"), 0L);
    r.pItems->FieldAdd(TEXT("Assess"), TEXT(""));
    r.pItems->FieldAdd(TEXT("Assessable"), false);
    // Two sets with equal columns and rows, but separate objects, because the report takes both.
    for (auto* p : {&r.pAverages, &r.pAverages2}) {
        p->reset(NewSet());
        TextFields(**p, {TEXT("StudentName"), TEXT("StudentId"), TEXT("Course"), TEXT("AvgText")});
        (*p)->FieldAdd(TEXT("AvgLong"), 0L);
    }
    {
        // The block puts the tasks back before the report is created, as in the other builders.
        TaskStateKeep keep(c);
        c.AssignParentsTask();
        bool bAny = false;
        for (const LUMTRAKStudent* p : c.vStudents) {
            if (!Chosen(pStudents, *p))
                continue;
            bAny = true;
            ExecuteArticulatedTranscriptArtic1(r, p, tInstitution);
        }
        // When no student was chosen, or the course has none, one pass without a student gives a
        // blank form: the elements and their tasks, with no names, values, pass marks or averages.
        if (!bAny)
            ExecuteArticulatedTranscriptArtic1(r, nullptr, tInstitution);
    }
    auto* pReport = new ReportArticulatedTranscriptArtic(pCourse, r.pElements.get(), r.pItems.get(),
                                                         r.pAverages.get(), r.pAverages2.get(), pOutput, &r.count);
    // Only the element set changes hands; the items and both average sets stay with r until Run()
    // has returned.
    r.pElements.release();
    Run(pReport, kLocation, pCancelled);
}
