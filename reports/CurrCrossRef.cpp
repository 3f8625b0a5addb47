/*
 * Builds the two tables of a printed cross-reference and prints task lists in batch to PDF. Both
 * jobs walk folders through Scanner, which calls back into the owning object to read a file. The
 * task-list pass fills one table and collects source ids; the course pass counts assessments only
 * for tasks with a collected id, so it has to come second. The finished tables then pass to the
 * report. Guard objects free the records of courses read for one step, even when an exception ends
 * it.
 */
#include "reports/CurrCrossRef.h"

#include <functional>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKAssess.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "reports/DlgPrint.h"
#include "reports/DlgPrintRows.h"
#include "reports/ReportClasses.h"
#include "shell/mainwindow/DlgSelection.h"

namespace {

const TCHAR* const kClustersCombined = TEXT("16 Clusters Combined");

// A course read from a file for one step: its records freed however the step ends.
class CourseReadOnce {
public:
    explicit CourseReadOnce(const QLXString& tPath) : course(tPath.c_str())
    {
        course.ShowProgressSet(false);
        course.Load(true, true);
    }
    ~CourseReadOnce() { course.Prune(); }
    CourseReadOnce(const CourseReadOnce&) = delete;
    CourseReadOnce& operator=(const CourseReadOnce&) = delete;

    LUMTRAKCourse course;
};

// The tasks' parents linked for a course's rows, each as it was afterwards.
class ParentsLinked {
public:
    // Copies each parent pointer by position before AssignParentsTask overwrites it. vTasks must
    // keep its order while this object lives, since the destructor puts the pointers back by
    // index.
    explicit ParentsLinked(LUMTRAKCourse& rCourse) : r(rCourse)
    {
        v.reserve(r.vTasks.size());
        for (const LUMTRAKTask* p : r.vTasks)
            v.push_back(p->pParent);
        r.AssignParentsTask();
    }
    ~ParentsLinked()
    {
        for (size_t i = 0; i < v.size() && i < r.vTasks.size(); i++)
            r.vTasks[i]->pParent = v[i];
    }
    ParentsLinked(const ParentsLinked&) = delete;
    ParentsLinked& operator=(const ParentsLinked&) = delete;

private:
    LUMTRAKCourse& r;
    std::vector<LUMTRAKTask*> v;
};

// The category test comes first, so a row that answers yes to both tests is typed C.
const TCHAR* TypeText(const LUMTRAKTask& r)
{
    return r.IsCategory() ? TEXT("C") : r.IsHeading() ? TEXT("H") : TEXT("T");
}

// The number text of a row: the outline number cut at iChars for the two
// outline numberings, else the number of a task and nothing for a heading.
std::wstring NumberText(const LUMTRAKTask& r, uint8_t eNumbering, size_t iChars)
{
    if (eNumbering == 1 || eNumbering == 2)
        return r.tNumberText.substr(0, iChars);
    if (r.IsCategory() || r.IsHeading())
        return std::wstring();
    return QLXStringFormatW(16, L"%d", static_cast<int>(r.Number()));
}

// The scan both runs share.  A folder's entries are read in name order:
// ".lum" files with fRead, subfolders in turn; a path that is no folder is
// read whatever its extension.  Nothing more once *pStop is set.
struct Scanner {
    const std::set<QLXString>& setExcluded;
    int32_t& iRootLength;
    const bool* pStop;
    bool* pProgressShown;
    std::function<void(const QLXString&)> fRead;

    bool Stopped() const { return pStop != nullptr && *pStop; }

    void Progress(int i, int n, const TCHAR* pText) const
    {
        QLXProgress(i, n, TEXT("%s"), pText);
        if (pProgressShown != nullptr)
            *pProgressShown = true;
    }

    void Scan(const QLXString& tPath) const
    {
        if (Stopped())
            return;
        if (!QLXWinFile::IsDirectory(tPath.c_str())) {
            Progress(0, 1, tPath.c_str());
            fRead(tPath);
            return;
        }
        // The 1 is for the separator: under C:\Lists (8 characters, length 9) the entry
        // C:\Lists\Health\a.lum is shown as Health\a.lum. It is set only while still 0, so the
        // scans of subfolders keep the outermost folder's length.
        if (iRootLength == 0)
            iRootLength = static_cast<int32_t>(tPath.size()) + 1;
        // Leaving before the folder is listed keeps everything beneath it out as well.
        if (setExcluded.count(tPath) != 0)
            return;
        QLXFileList list(QLXWinFile::PathSplice(tPath, TEXT("*")).c_str(), false, true);
        list.Rebuild();
        list.Sort();
        const int n = list.Count();
        // Testing the flag before each entry lets a cancellation deep in the tree end the loops of
        // the folders above it too.
        for (int i = 0; i < n && !Stopped(); i++) {
            const QLXString tEntry = list.Element(i);
            const size_t iRoot = static_cast<size_t>(iRootLength);
            Progress(i, n, tEntry.size() > iRoot ? tEntry.c_str() + iRoot : TEXT(""));
            if (QLXWinFile::IsDirectory(tEntry.c_str()))
                Scan(tEntry);
            else if (_tcsicmp(QLXWinFile::Extension(tEntry.c_str()), TEXT("lum")) == 0)
                fRead(tEntry);
            // A subfolder's scan reports its own counts, so this call also brings the display back
            // to this folder's: after the third of five entries it reports 3 of 5.
            Progress(i + 1, n, TEXT(""));
        }
    }
};

} // namespace

// ---- the curriculum cross-reference

CurrCrossRef::CurrCrossRef()
    : pTaskListRow(std::make_unique<QLXCDORow>()), pCourseRow(std::make_unique<QLXCDORow>()),
      pTaskLists(std::make_unique<QLXCDORecordSet>()), pCourses(std::make_unique<QLXCDORecordSet>())
{
    // Curriculum1 and CourseRows add their values by position, not by field name, so the order and
    // value types here have to change together with the row.Add calls there.
    QLXCDORecordSet& t = *pTaskLists;
    t.Reset();
    for (const TCHAR* p : {TEXT("Type"), TEXT("TaskItemNumber"), TEXT("Description")})
        t.FieldAdd(p, TEXT(""));
    t.FieldAdd(TEXT("BackColor"), 0L);
    for (const TCHAR* p : {TEXT("SourceId"), TEXT("DescriptionText"), TEXT("TaskListFile")})
        t.FieldAdd(p, TEXT(""));
    t.FieldAdd(TEXT("Assesssable"), false);
    QLXCDORecordSet& c = *pCourses;
    c.Reset();
    for (const TCHAR* p : {TEXT("SourceFile"), TEXT("SourceId"), TEXT("Type"), TEXT("Number"), TEXT("Description"),
                           TEXT("DescriptionText"), TEXT("Teacher")})
        c.FieldAdd(p, TEXT(""));
    for (const TCHAR* p : {TEXT("Assess4"), TEXT("Assess3"), TEXT("Assess2"), TEXT("Assess1"), TEXT("Assess0")})
        c.FieldAdd(p, 0L);
}

CurrCrossRef::~CurrCrossRef() = default;

void CurrCrossRef::TablesRelease() noexcept
{
    // Gives up the pointers without deleting the tables. Afterwards both getters return null and
    // the row methods have no table to write to, so this belongs after the last scan and after the
    // pointers have been fetched.
    static_cast<void>(pTaskLists.release());
    static_cast<void>(pCourses.release());
}

void CurrCrossRef::Exclude(const QLXString& tPath)
{
    setExcluded.insert(tPath);
}

void CurrCrossRef::Scan(const QLXString& tPath)
{
    Scanner{setExcluded, iRootLength, nullptr, nullptr, [this](const QLXString& t) { Curriculum1(t); }}.Scan(tPath);
}

void CurrCrossRef::Curriculum1(const QLXString& tPath)
{
    // Scanner tests only folders against the exclusions, so an excluded file is caught here,
    // before it is loaded.
    if (setExcluded.count(tPath) != 0)
        return;
    CourseReadOnce once(tPath);
    LUMTRAKCourse& c = once.course;
    // Replaces the numbering read from the file before the numbers are assigned, so that all task
    // lists are numbered alike. Without a configuration it is 0, for which NumberText gives plain
    // task numbers.
    c.hdr.Course.eTaskNumbering =
        static_cast<uint8_t>(pLUMTRAKConfiguration != nullptr ? pLUMTRAKConfiguration->eTaskNumbering : 0);
    c.AssignTaskNumbers();
    c.AssignParentsTask();
    const uint8_t e = c.hdr.Course.eTaskNumbering;
    QLXCDORow& row = *pTaskListRow;
    for (const LUMTRAKTask* p : c.vTasks) {
        const LUMTRAKTask& t = *p;
        const std::wstring tDescription = t.Description();
        const std::wstring tSourceId = t.d.tSourceId.Get();
        row.Clear();
        row.Add(TypeText(t));
        row.Add(NumberText(t, e, 16).c_str());
        row.Add(tDescription.c_str());
        row.Add(0L);
        row.Add(tSourceId.c_str());
        row.Add(tDescription.c_str());
        row.Add(tPath.c_str());
        row.Add(t.IsAssessable(c));
        pTaskLists->Add(row);
        // Ids of categories and headings are collected as well; CourseRows asks the course's own
        // task whether it is assessable.
        setSourceIds.insert(tSourceId);
    }
}

void CurrCrossRef::CourseRows(LUMTRAKCourse& rCourse)
{
    static const TCHAR* const kLocation = TEXT("CurrCrossRef::Course()");
    LUMTRAKCourse& c = rCourse;
    // The links are put back on every way out, including the throws below, which matters because
    // this may be the course open in the main window.
    ParentsLinked parents(c);
    const QLXString tSourceFile = QLXWinFile::RemoveExtension(QLXWinFile::RemovePath(c.PathName().c_str()).c_str());
    const std::wstring tTeacher = c.hdr.Course.tInstructor.Get();
    const uint8_t e = c.hdr.Course.eTaskNumbering;
    QLXCDORow& row = *pCourseRow;
    for (const LUMTRAKTask* p : c.vTasks) {
        const LUMTRAKTask& t = *p;
        const std::wstring tSourceId = t.d.tSourceId.Get();
        // A graded task's values are percentages, which the counts do not hold.
        if (setSourceIds.count(tSourceId) == 0 || !t.IsAssessable(c) || t.IsGraded())
            continue;
        // Indexed by assessment value. Active students with 4, 4, 3, 2, 0 and 0 give 2, 0, 1, 1, 2
        // for indexes 0 to 4, and the row receives them reversed, from Assess4 down to Assess0: 2,
        // 1, 1, 0, 2.
        long aCounts[5] = {};
        for (const LUMTRAKStudent* pStudent : c.vStudents) {
            if (pStudent->d.bInactive != 0)
                continue;
            // An active student without a record for the task raises an error instead of being
            // left out, so the five counts of a row add up to the number of active students.
            const LUMTRAKAssess* pAssess = pStudent->Assess(t.Id());
            if (pAssess == nullptr)
                throw new QLXFatalError(kLocation, TEXT("Assessment Not Found: %s"),
                                        t.Description().c_str());
            const uint32_t u = pAssess->Value();
            if (u > 4)
                throw new QLXFatalError(kLocation, TEXT("Illegal Assessment Value: %s, %d"),
                                        t.Description().c_str(), static_cast<int>(u));
            aCounts[u]++;
        }
        const std::wstring tDescription = t.Description();
        row.Clear();
        row.Add(tSourceFile.c_str());
        row.Add(tSourceId.c_str());
        row.Add(TypeText(t));
        row.Add(NumberText(t, e, 32).c_str());
        row.Add(tDescription.c_str());
        row.Add(tDescription.c_str());
        row.Add(tTeacher.c_str());
        for (int u = 4; u >= 0; u--)
            row.Add(aCounts[u]);
        pCourses->Add(row);
    }
}

void CurrCrossRef::Course(LUMNavCourse* pNode, bool*)
{
    if (pNode == nullptr)
        throw new QLXFatalError(TEXT("CurrCrossRef::Course()"), TEXT("pCourse==NULL"));
    LUMTRAKCourse* pCourse = pNode->Course();
    if (pCourse == nullptr)
        throw new QLXFatalError(TEXT("CurrCrossRef::Course()"), TEXT("pCourse==NULL"));
    // The course open in the main window is counted as it stands, unsaved
    // changes included, and stays loaded.
    if (pCourse == LUMNavCourse::CurrentCourse(false)) {
        CourseRows(*pCourse);
        return;
    }
    // Declared before the load so that its destructor runs however Load or CourseRows ends. It
    // takes the progress setting before that is turned off below, and so restores the earlier
    // value.
    struct Pruned {
        LUMTRAKCourse& r;
        bool bShow;
        ~Pruned()
        {
            r.Prune();
            r.ShowProgressSet(bShow);
        }
    } pruned{*pCourse, pCourse->ShowProgress()};
    pCourse->ShowProgressSet(false);
    pCourse->Load(true, true);
    CourseRows(*pCourse);
}

void CurrCrossRef::Run(bool bAllTaskLists, const TCHAR* pTaskList)
{
    static const TCHAR* const kLocation = TEXT("CurrCrossRef::Run()");
    std::unique_ptr<CurrCrossRef> p = std::make_unique<CurrCrossRef>();
    {
        // The inner block ends the life of this object before the report is built, so its
        // destructor runs ahead of the preview.
        LUMProgressClose close;
        if (bAllTaskLists) {
            const QLXString tFolder = lumtrakPathToTaskList();
            p->Exclude(QLXWinFile::PathSplice(tFolder, kClustersCombined));
            p->Scan(tFolder);
        } else {
            p->Scan(pTaskList != nullptr ? pTaskList : TEXT(""));
        }
        LUMNavCourseList* pList =
            DlgCurrentCourseList(DlgMainSelection() != nullptr ? DlgMainSelection()->NavTree() : nullptr, true);
        std::vector<LUMNavCourse*> vCourses;
        for (LUMNavItem* pItem : pList->Children())
            if (pItem->IsCourse())
                vCourses.push_back(static_cast<LUMNavCourse*>(pItem->NavPtr()));
        bool bCancelled = false;
        for (size_t i = 0; i < vCourses.size(); i++) {
            QLXProgress(static_cast<int>(i), static_cast<int>(vCourses.size()), TEXT("Cross Reference Course: %s"),
                        QLXWinFile::RemovePath(vCourses[i]->PathName().c_str()).c_str());
            p->Course(vCourses[i], &bCancelled);
        }
    }
    // The pointers have to be read before TablesRelease sets them to null. Should the report's
    // constructor throw, p still owns both tables.
    auto* pReport = new ReportCurrCrossRef(p->TaskListTable(), p->CourseTable());
    p->TablesRelease();
    p.reset();
    DlgPrint::Run(pReport, kLocation, nullptr);
}

// ---- the task lists' reports

TaskListReports::~TaskListReports() = default;

void TaskListReports::Exclude(const QLXString& tPath)
{
    setExcluded.insert(tPath);
}

void TaskListReports::Scan(const QLXString& tPath, bool bSegmentHeadings, const std::vector<LUMTRAKSeg*>* pSegments)
{
    // ExecuteTaskList is handed the address of bCancelled, and once that is set the Scanner reads
    // no further file. The flag is not reset, so a later Scan on the same object reads nothing
    // either.
    Scanner{setExcluded, iRootLength, &bCancelled, &bProgressShown,
            [&](const QLXString& t) { Curriculum1(t, bSegmentHeadings, pSegments); }}
        .Scan(tPath);
    if (bCancelled && bProgressShown)
        QLXProgressDone();
}

void TaskListReports::Curriculum1(const QLXString& tPath, bool bSegmentHeadings,
                                  const std::vector<LUMTRAKSeg*>* pSegments)
{
    if (setExcluded.count(tPath) != 0)
        return;
    // Only the last extension is replaced: Health.v2.lum gives Health.v2.pdf in the same folder.
    const QLXString tOutput = QLXWinFile::RemoveExtension(tPath.c_str()) + TEXT(".pdf");
    CourseReadOnce once(tPath);
    DlgPrint::ExecuteTaskList(&once.course, tOutput.c_str(), bSegmentHeadings, &bCancelled, pSegments);
}

void TaskListReports::Run()
{
    TaskListReports r;
    LUMProgressClose close;
    const QLXString tFolder = lumtrakPathToTaskList();
    r.Exclude(QLXWinFile::PathSplice(tFolder, kClustersCombined));
    r.Scan(tFolder, false, nullptr);
}
