// The cross-program reports of the chooser: the curriculum cross-walk across
// programs (the framework elements, and under each the tasks of every chosen
// course whose matching element cross-walks them), the cross-walk quality of
// each chosen course, and the inventory of each chosen course file with its
// numbered backups.  Every course is read into a private object that is
// freed before the next one; nothing is written to a course file.
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgInstructorProgramSelect.h"
#include "reports/DlgPrint.h"
#include "reports/ReportClasses.h"
#include "reports/ReportSummaries.h"
#include "shell/services/LUMTRAKCourseProgress2.h"

namespace {

using SetPtr = std::unique_ptr<QLXCDORecordSet>;

// The second progress window, nested once, closed on every way out.
class CrossProgramProgress {
public:
    explicit CrossProgramProgress(const TCHAR* pTitle)
    {
        // Nesting comes before the title, and the destructor undoes it in reverse: the window is
        // finished first, then the nesting is taken back.
        QLXProgress2Nest(true);
        QLXProgress2Title(TEXT("%s"), pTitle);
    }
    ~CrossProgramProgress()
    {
        // Destructors are noexcept by default, so an exception leaving this body would end the
        // program; both closing calls therefore run inside QLXRunLogged.
        QLXRunLogged(TEXT("CrossProgramProgress::~CrossProgramProgress()"), [] {
            QLXProgress2Done();
            QLXProgress2Nest(false);
        });
    }
    CrossProgramProgress(const CrossProgramProgress&) = delete;
    CrossProgramProgress& operator=(const CrossProgramProgress&) = delete;
};

// The wait cursor while the rows are written.
class CrossProgramWait {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back. Declare it in a
    // scope that ends before the preview is shown, or the wait cursor outlasts the work.
    CrossProgramWait() : hOld(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~CrossProgramWait() { ::SetCursor(hOld); }
    CrossProgramWait(const CrossProgramWait&) = delete;
    CrossProgramWait& operator=(const CrossProgramWait&) = delete;

private:
    HCURSOR hOld;
};

// A course read for one step of a report: loaded as asked, never held open,
// its records freed with it.
class CrossProgramCourse {
public:
    CrossProgramCourse(const TCHAR* pPath, bool bProgress) : p(std::make_unique<LUMTRAKCourseProgress2>(pPath))
    {
        p->ShowProgressSet(bProgress);
    }
    // Prune runs while the course object still exists; the unique_ptr deletes the object after
    // this body has ended.
    ~CrossProgramCourse() { p->Prune(); }
    CrossProgramCourse(const CrossProgramCourse&) = delete;
    CrossProgramCourse& operator=(const CrossProgramCourse&) = delete;
    LUMTRAKCourseProgress2& operator*() const noexcept { return *p; }
    LUMTRAKCourseProgress2* operator->() const noexcept { return p.get(); }

private:
    std::unique_ptr<LUMTRAKCourseProgress2> p;
};

QLXString CrossProgramFile(const TCHAR* pPath)
{
    return QLXWinFile::RemovePath(pPath);
}

// The progress line of one chosen course: instructor, " - ", file name.
void CrossProgramEntry(const StringPair& r, int iPosition, int iTotal)
{
    // The temporary file name lives until the end of the full expression, so its c_str() is good
    // for the length of the call.
    QLXProgress2(0, iPosition, iTotal, TEXT("%s - %s"), r.First(), CrossProgramFile(r.Second()).c_str());
}

// Category is tested first, so an item that is both a category and a heading gets pCategory.
const TCHAR* CrossProgramKind(bool bCategory, bool bHeading, const TCHAR* pCategory, const TCHAR* pHeading,
                      const TCHAR* pOther)
{
    return bCategory ? pCategory : bHeading ? pHeading : pOther;
}

// The set comes back without fields. The caller adds them in the order in which its rows add their
// cells, since a row's cells carry no names.
SetPtr CrossProgramSet()
{
    auto p = std::make_unique<QLXCDORecordSet>();
    p->Reset();
    return p;
}

// Shows the report in its preview window; a cancel is told, a failure thrown.
void CrossProgramPreview(LUMReport* pReport, const TCHAR* pLocation)
{
    // The null means that a cancel is not passed back to the caller. Run takes the report, so it
    // must not be used afterwards.
    DlgPrint::Run(pReport, pLocation, nullptr);
}

} // namespace

// ---- the curriculum cross-walk across programs

void DlgInstructorProgramSelect::ExecuteCrossWalkCrossProgram()
{
    // Works in two passes. The first loads the frameworks, writes one row per element and notes
    // its link number and stripe in mapMarks. The second loads the chosen courses one after
    // another and hangs their tasks under those links. The frameworks stay loaded through both
    // passes, because the marks are keyed by the addresses of their elements.
    static const TCHAR* const kLocation = TEXT("DlgInstructorProgramSelect::ExecuteCrossWalkCrossProgram()");
    QLXCDORow aRows[3];
    SetPtr pElems(DlgPrint::CrossWalkElemSet());
    SetPtr pItems = CrossProgramSet();
    pItems->FieldAdd(TEXT("Link"), 0L);
    pItems->FieldAdd(TEXT("Type"), TEXT(""));
    pItems->FieldAdd(TEXT("TaskItemNumber"), TEXT(""));
    pItems->FieldAdd(TEXT("Description"), TEXT(""));
    pItems->FieldAdd(TEXT("BackColor"), 0L);
    pItems->FieldAdd(TEXT("CourseNumber"), TEXT(""));
    pItems->FieldAdd(TEXT("CourseName"), TEXT(""));
    SetPtr pSummary(DlgPrint::CrossWalkSummarySet(false));
    CrossWalkCounts counts;
    // With bAssignments set, the assignments of a task are listed below it; with bNoSummarize at
    // 0, those marked for summarizing are gathered into summary rows instead of getting a row of
    // their own.
    counts.bAssignments = 1;
    counts.bNoSummarize = 0;
    for (int i = 0; i < 3; ++i)
        counts.apRows[i] = &aRows[i];
    counts.apSets[0] = pElems.get();
    counts.apSets[1] = pItems.get();
    counts.apSets[2] = pSummary.get();
    counts.iLink = 0;
    mapMarks.clear();
    try {
        // Declared inside the try, so the progress window is closed before the catch block runs
        // and, on success, before the preview opens.
        CrossProgramProgress progress(TEXT("Generate Curriculum Cross Walk Across Programs ..."));
        const int iFrameworks = static_cast<int>(vFrameworks.size());
        // Frameworks and courses share one scale. With 2 frameworks and 3 courses the total is 5:
        // the frameworks take positions 0 and 1, the courses 2 to 4.
        const int iTotal = iFrameworks + static_cast<int>(set.Count());
        for (int i = 0; i < iFrameworks; ++i) {
            LUMTRAKCourseProgress2& r = *vFrameworks[static_cast<size_t>(i)];
            QLXProgress2(0, i, iTotal, TEXT("%s"), CrossProgramFile(r.PathName().c_str()).c_str());
            r.ShowProgressSet(true);
            r.Load(true, true);
            QLXCDORow& row = aRows[0];
            for (const LUMTRAKCurrElem* p : r.vCurrElems) {
                row.Clear();
                row.Add(counts.iLink);
                row.Add(QLXStringFromW(p->d.tSubject.Get()).c_str());
                // The first match wins: category, heading, then an element without children as
                // "ST", and the rest as "T".
                row.Add(p->IsCategory() ? TEXT("C") : p->IsHeading() ? TEXT("H") : p->NoChildren() ? TEXT("ST") : TEXT("T"));
                row.Add(QLXStringFromW(p->PrintedId(true)).c_str());
                row.Add(QLXStringFromW(p->d.tDescription.Get()).c_str());
                row.Add(1L);
                pElems->Add(row);
                // The link runs on across frameworks, so it is unique in the whole report: if the
                // first framework has 3 elements they get 0 to 2, and the next framework starts at
                // 3. The 1 is the stripe for the element's first task.
                mapMarks[p] = ElemMark{counts.iLink, 1};
                counts.iLink++;
            }
        }
        for (size_t i = 0; i < set.Count(); ++i) {
            const StringPair& r = set.Item(i);
            CrossProgramEntry(r, iFrameworks + static_cast<int>(i), iTotal);
            counts.pInstructorCourse = &r;
            ExecuteCrossWalkCrossProgram1(counts);
        }
    } catch (...) {
        // The marks go before the frameworks, since their keys point at elements the frameworks
        // own. The success path below keeps the same order.
        mapMarks.clear();
        FrameworksFree();
        throw;
    }
    mapMarks.clear();
    FrameworksFree();
    auto* pReport = new ReportCrossWalkCrossProgram(nullptr, pElems.get(), pItems.get(), pSummary.get(), nullptr);
    pElems.release();
    CrossProgramPreview(pReport, kLocation);
}

// Adds the rows of one course. Each framework element is compared with the course's own elements
// by text, and a match brings in the tasks cross-walked to it. The course is freed on return,
// while the marks carry the stripes on to the next course.
void DlgInstructorProgramSelect::ExecuteCrossWalkCrossProgram1(CrossWalkCounts& rCounts)
{
    CrossProgramCourse course(rCounts.pInstructorCourse->Second(), true);
    course->Load(true, true);
    const LUMTRAKCourse& c = *course;
    const QLXString tCourseId = QLXStringFromW(c.hdr.Course.tId.Get());
    const QLXString tCourseName = QLXStringFromW(c.hdr.Course.tName.Get());
    QLXCDORow& row = *rCounts.apRows[1];
    QLXCDORecordSet& rItems = *rCounts.apSets[1];
    AsgnElemSumm summ;
    // Fills the seven cells in the field order of the item set. The last two differ by row: a task
    // gives the course's id and name, while an assignment leaves the number empty and puts its
    // value or weight text in the "CourseName" cell.
    auto add = [&](long iLink, const TCHAR* pType, const std::wstring& tNumber, const std::wstring& tDescription,
                   long iStripe, const QLXString& tCourseNumber, const QLXString& tLast) {
        row.Clear();
        row.Add(iLink);
        row.Add(pType);
        row.Add(QLXStringFromW(tNumber).c_str());
        row.Add(QLXStringFromW(tDescription).c_str());
        row.Add(iStripe);
        row.Add(tCourseNumber.c_str());
        row.Add(tLast.c_str());
        rItems.Add(row);
    };
    for (const LUMTRAKCourseProgress2* pFramework : vFrameworks)
        for (const LUMTRAKCurrElem* pElem : pFramework->vCurrElems) {
            // A reference, so flipping the stripe below changes the stored mark. If one course
            // adds 3 tasks under an element with stripes 1, 0, 1, the next course's first task
            // there gets 0.
            ElemMark& mark = mapMarks[pElem];
            for (const LUMTRAKCurrElem* pMine : c.vCurrElems) {
                // The search goes on after a match: when two of the course's elements have the
                // same text and both cross-walk a task, the task is listed twice.
                if (!pElem->IsSameText(pMine))
                    continue;
                for (const LUMTRAKTask* pTask : c.vTasks) {
                    if (pMine->CurrRef(pTask->Id())->Value() == 0)
                        continue;
                    // Taken before the flip, so the assignment rows below share the stripe of
                    // their task and the next task gets the other one.
                    const long iStripe = mark.iStripe;
                    mark.iStripe = 1 - mark.iStripe;
                    add(mark.iLink, CrossProgramKind(pTask->IsCategory(), pTask->IsHeading(), TEXT("C"), TEXT("H"), TEXT("T")),
                        pTask->NumberString(c.hdr.Course.eTaskNumbering), pTask->d.tDescription.Get(), iStripe,
                        tCourseId, tCourseName);
                    if (rCounts.bAssignments == 0)
                        continue;
                    // One summary object serves all tasks. Init starts it for this task, and Term
                    // comes after its items have been written, because the loop below reads them
                    // by reference.
                    summ.Init();
                    for (const LUMTRAKAsgnElem* pAsgn : c.vAsgnElems) {
                        const LUMTRAKAsgnRef* pRef = pAsgn->AsgnRef(pTask->Id());
                        if (pRef->Value() == 0)
                            continue;
                        if (pAsgn->IsSummarize() && rCounts.bNoSummarize == 0) {
                            // Summarized assignments give no row here; their items follow after
                            // the assignments listed singly, as "XI" rows with an empty number.
                            summ.Summarize(*pAsgn, pRef, nullptr);
                            continue;
                        }
                        add(mark.iLink,
                            CrossProgramKind(pAsgn->IsCategory(), pAsgn->IsHeading(), TEXT("XC"), TEXT("XH"), TEXT("XI")),
                            pAsgn->IdString(), pAsgn->d.tDescription.Get(), iStripe, QLXString(),
                            QLXStringFromW(pRef->ValueToString()));
                    }
                    for (size_t i = 0; i < summ.ItemCount(); ++i) {
                        AsgnElemSummItem& s = summ.Item(i);
                        add(mark.iLink, TEXT("XI"), std::wstring(), s.Title(), iStripe, QLXString(),
                            QLXStringFromW(s.WeightText()));
                    }
                    summ.Term();
                }
            }
        }
}

// ---- the cross-walk quality across programs

void DlgInstructorProgramSelect::ExecuteCrossWalkQuality()
{
    // One row per chosen course, all through the same row object. The inner block ends the wait
    // cursor and the progress window before the report is shown.
    static const TCHAR* const kLocation = TEXT("DlgInstructorProgramSelect::ExecuteCrossWalkQuality()");
    QLXCDORow row;
    SetPtr pSet(DlgPrint::CrossWalkQualitySet());
    CrossWalkCounts counts;
    counts.apRows[0] = &row;
    counts.apSets[0] = pSet.get();
    {
        CrossProgramWait cursor;
        CrossProgramProgress progress(TEXT("Generate Cross Walk Quality Across Programs ..."));
        for (size_t i = 0; i < set.Count(); ++i) {
            const StringPair& r = set.Item(i);
            CrossProgramEntry(r, static_cast<int>(i), static_cast<int>(set.Count()));
            counts.pInstructorCourse = &r;
            ExecuteCrossWalkQuality1(counts);
        }
    }
    auto* pReport = new ReportCrossWalkQuality(nullptr, pSet.get(), nullptr);
    // The constructor has returned by now, so the set is left to the report; before that a throw
    // would free it here.
    pSet.release();
    CrossProgramPreview(pReport, kLocation);
}

void DlgInstructorProgramSelect::ExecuteCrossWalkQuality1(CrossWalkCounts& rCounts)
{
    CrossProgramCourse course(rCounts.pInstructorCourse->Second(), true);
    course->Load(true, true);
    // The course is passed as changeable because the count links its task parents and clears them
    // again. It is a private copy in memory, freed on return.
    DlgPrint::CrossWalkQualityRow(*course, rCounts.pInstructorCourse->First(), *rCounts.apRows[0]);
    rCounts.apSets[0]->Add(*rCounts.apRows[0]);
}

// ---- the recent activity across programs: the course inventory

QLXStrings DlgInstructorProgramSelect::InventoryFiles(const TCHAR* pCoursePath)
{
    // Lists the files of the course's folder that share its base name, then keeps the course file
    // itself and those ending in a dot and five digits. For "Weld.abc" it keeps "Weld.abc" and
    // "Weld.00012", and drops "Weld.txt" and "Weld.0012". Names are compared without regard to
    // case.
    const QLXString tCourse = QLXWinFile::RemovePath(pCoursePath);
    const QLXString tBase = QLXWinFile::RemoveExtension(tCourse.c_str());
    QLXFileList list((QLXWinFile::RemoveExtension(pCoursePath) + TEXT(".*")).c_str());
    list.Rebuild();
    QLXStrings v;
    for (int i = 0; i < list.Count(); ++i) {
        const QLXString tPath = list.Element(i);
        const QLXString tName = QLXWinFile::RemovePath(tPath.c_str());
        bool bTaken = ::CompareStringOrdinal(tName.c_str(), -1, tCourse.c_str(), -1, TRUE) == CSTR_EQUAL;
        // The length is tested first: the 6 stands for the dot and five digits, and it guarantees
        // that the prefix compare and the index of the dot stay inside the name.
        if (!bTaken && tName.size() == tBase.size() + 6 &&
            ::CompareStringOrdinal(tName.c_str(), static_cast<int>(tBase.size()), tBase.c_str(), -1, TRUE) ==
                CSTR_EQUAL &&
            tName[tBase.size()] == TEXT('.')) {
            bTaken = true;
            for (size_t k = tBase.size() + 1; k < tName.size(); ++k)
                bTaken = bTaken && tName[k] >= TEXT('0') && tName[k] <= TEXT('9');
        }
        if (bTaken)
            v.push_back(tPath);
    }
    return v;
}

void DlgInstructorProgramSelect::ExecuteRecentActivity()
{
    // Writes one row per file: the chosen course and its numbered backups, each loaded in turn and
    // freed before the next. A course for which InventoryFiles finds nothing adds no row.
    static const TCHAR* const kLocation = TEXT("DlgInstructorProgramSelect::ExecuteRecentActivity()");
    SetPtr pSet = CrossProgramSet();
    for (const TCHAR* p : {TEXT("Instructor"), TEXT("Course"), TEXT("FileName"), TEXT("FileExt"), TEXT("WindowsId"),
                           TEXT("AuthId"), TEXT("FileDate"), TEXT("FileTime")})
        pSet->FieldAdd(p, TEXT(""));
    // Nine record counts, then six counts of task links. The two loops that fill the row below
    // must keep this order, as nothing else ties a number to its field.
    for (const TCHAR* p : {TEXT("Tasks"), TEXT("Students"), TEXT("CurrElems"), TEXT("Segs"), TEXT("Trains"),
                           TEXT("Artics"), TEXT("AsgnElems"), TEXT("RuleElems"), TEXT("StudSets"), TEXT("TaskAsgn"),
                           TEXT("TaskSeg"), TEXT("TaskTrain"), TEXT("TaskCurrElem"), TEXT("TaskArtic"),
                           TEXT("TaskRule")})
        pSet->FieldAdd(p, 0L);
    QLXCDORow row;
    {
        CrossProgramWait cursor;
        CrossProgramProgress progress(TEXT("Generate Recent Activity Across Programs ..."));
        for (size_t i = 0; i < set.Count(); ++i) {
            const StringPair& r = set.Item(i);
            CrossProgramEntry(r, static_cast<int>(i), static_cast<int>(set.Count()));
            // Read from the chosen file in a scope of its own, so that course is freed before its
            // files are opened again. All rows of the group carry this title, even where a backup
            // holds a different one.
            QLXString tTitle;
            {
                CrossProgramCourse course(r.Second(), false);
                course->Load(true, true);
                tTitle = course->TitleString();
            }
            for (const QLXString& tFile : InventoryFiles(r.Second())) {
                QLXWinFileInfo info;
                QLXWinFile::FileInfo(tFile.c_str(), info);
                CrossProgramCourse course(tFile.c_str(), true);
                course->LockAccessReadOnlyRetry(true);
                course->Load(true, true);
                const LUMTRAKCourse& c = *course;
                // Counts links, not linked tasks: a task with a nonzero value in two segments adds
                // 2 to aPairs[1]. The indices follow the fields from "TaskAsgn" to "TaskRule".
                // Each task is tested against every record of the six kinds, so the work grows
                // with tasks times records.
                long aPairs[6] = {};
                for (const LUMTRAKTask* t : c.vTasks) {
                    const uint32_t u = t->Id();
                    for (const LUMTRAKAsgnElem* p : c.vAsgnElems)
                        aPairs[0] += p->AsgnRef(u)->Value() != 0 ? 1 : 0;
                    for (const LUMTRAKSeg* p : c.vSegs)
                        aPairs[1] += p->Assess(u)->Value() != 0 ? 1 : 0;
                    for (const LUMTRAKTrain* p : c.vTrains)
                        aPairs[2] += p->Assess(u)->Value() != 0 ? 1 : 0;
                    for (const LUMTRAKCurrElem* p : c.vCurrElems)
                        aPairs[3] += p->CurrRef(u)->Value() != 0 ? 1 : 0;
                    for (const LUMTRAKArtic* p : c.vArtics)
                        aPairs[4] += p->Assess(u)->Value() != 0 ? 1 : 0;
                    for (const LUMTRAKRuleElem* p : c.vRuleElems)
                        aPairs[5] += p->RuleRef(u)->Value() != 0 ? 1 : 0;
                }
                const QLXString tDate = info.dtLastWrite.Date().Text();
                const QLXString tTime = info.dtLastWrite.Time().Text();
                row.Clear();
                row.Add(r.First());
                row.Add(tTitle.c_str());
                row.Add(tFile.c_str());
                row.Add(QLXWinFile::Extension(tFile.c_str()));
                row.Add(QLXStringFromW(c.heading.WindowsId.Get()).c_str());
                row.Add(QLXStringFromW(c.heading.AuthId.Get()).c_str());
                row.Add(tDate.c_str());
                row.Add(tTime.c_str());
                for (size_t n : {c.vTasks.size(), c.vStudents.size(), c.vCurrElems.size(), c.vSegs.size(),
                                 c.vTrains.size(), c.vArtics.size(), c.vAsgnElems.size(), c.vRuleElems.size(),
                                 c.vStudSets.size()})
                    row.Add(static_cast<long>(n));
                for (long n : aPairs)
                    row.Add(n);
                pSet->Add(row);
                // Gives back the access taken before the load, once the row no longer needs the
                // course.
                course->UnlockAccess();
            }
        }
    }
    auto* pReport = new ReportRecentActivity(nullptr, pSet.get(), nullptr);
    pSet.release();
    CrossProgramPreview(pReport, kLocation);
}
