// The database updates on course open: students, grades and curriculum
// brought up to date with the school system through the active plug-in.
// An update changes the course only with what the plug-in delivered: a
// failed Build or Count leaves the grades, orders and summary titles as
// they were.
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "exchange/plugins/LUMDbHost.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXLogErr.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPaneMode.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgPaneHost.h"

namespace {

// The course grades are applied to, set only while a grades update runs.
LUMTRAKCourse* pGradeCourse = nullptr;
// The progress of grade records that bring none of their own.
uint32_t uGradeCount = 0;
uint32_t uGradeTotal = 0;
// The highest grade a grade cell takes.
constexpr double kGradeMax = 99999;

class WaitCursor {
public:
    WaitCursor() : hBefore(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(hBefore); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR hBefore;
};

// One section per student set, deleted with the list.
class Sections {
public:
    // Writes the school year in the caller's format: 987 becomes "0987" with %04d and "987" with
    // %d. The object owns the sections and List only lends them, so it has to outlive the
    // plug-in's use of the list.
    Sections(const LUMTRAKCourse& rCourse, const wchar_t* pAcadFormat)
    {
        for (const LUMTRAKStudSet* p : rCourse.vStudSets) {
            wchar_t tAcad[16];
            QLXFormatW(tAcad, 16, pAcadFormat, p->d.iAcadYear);
            v.push_back(new LUMDbSection(p->d.tCourseId.Get(), p->d.eYear, tAcad));
        }
    }
    ~Sections()
    {
        for (LUMDbSection* p : v)
            delete p;
    }
    Sections(const Sections&) = delete;
    Sections& operator=(const Sections&) = delete;
    LUMDbSections* List() noexcept { return &v; }

private:
    LUMDbSections v;
};

// Ends the error list on every way out.
struct ErrorListScope {
    ErrorListScope() = default;
    ~ErrorListScope() { QLXRunLogged(TEXT("ErrorListScope"), [] { QLXLogErrDone(); }); }
    ErrorListScope(const ErrorListScope&) = delete;
    ErrorListScope& operator=(const ErrorListScope&) = delete;
};

// The header's counter of stored record ids.
uint32_t StoredRecordId(LUMTRAKCourse& r) noexcept
{
    // A counter at zero is moved to 1 first, so a new course hands out 1 and then 2, and zero is
    // not given to a record at the start.
    if (r.hdr.Course.uNextRecordId == 0)
        r.hdr.Course.uNextRecordId = 1;
    return r.hdr.Course.uNextRecordId++;
}

bool FileReadOnly(LUMTRAKCourse& r)
{
    // The qualified call runs the LUMTRAKFile version of the test, even where the course class has
    // an IsReadOnly of its own.
    return r.LUMTRAKFile::IsReadOnly();
}

void MissingRecord(int i, int n)
{
    QLXLogErr(TEXT("Record %d of %d not delivered by the database"), i + 1, n);
}

} // namespace

// Runs up to three updates, each only when the plug-in asks for it in its bit mask, the matching
// flag function agrees, the part of the course it writes is not protected, and the file is
// writable and of the current year. Students come before grades because lumtrak7UpdateGrade cannot
// store a grade whose student it does not find.
void lumtrak7UpdateOnOpen(LUMTRAKConfiguration& rSettings, LUMNavCourse* pNode, bool bInteractive)
{
    LUMDbDLL* pDLL = lumtrak7Active(rSettings);
    if (pDLL == nullptr || pNode == nullptr || pNode->Course() == nullptr)
        return;
    const uint32_t uWhat = pDLL->UpdateOnOpen();
    LUMTRAKCourse& r = *pNode->Course();
    const bool bOpenable = !FileReadOnly(r) && pNode->IsCurrentYear();
    if ((uWhat & kLUMDbUpdateStudents) != 0 && lumtrak7FlagBit2() && !r.IsStudentListWriteProtected() && bOpenable)
        lumtrak7UpdateStudents(rSettings, pNode, bInteractive);
    if ((uWhat & kLUMDbUpdateGrades) != 0 && lumtrak7FlagBit4() && !r.IsReadOnly() && bOpenable)
        lumtrak7UpdateGrades(rSettings, pNode);
    if ((uWhat & kLUMDbUpdateCurriculum) != 0 && lumtrak7FlagBit3() && !r.IsAsgnListWriteProtected() && bOpenable)
        lumtrak7UpdateCurriculum(rSettings, pNode);
}

// Matches the plug-in's records to the course by student id: a known student is refreshed, an
// unknown one is created, and one without a record is marked inactive rather than deleted. The
// node must have a course, which lumtrak7UpdateOnOpen checks before the call. When not
// interactive, a missing connection ends the update without a message.
void lumtrak7UpdateStudents(LUMTRAKConfiguration& rSettings, LUMNavCourse* pNode, bool bInteractive)
{
    LUMDbDLL* pDLL = lumtrak7Active(rSettings);
    if (pDLL == nullptr)
        return;
    if (!pDLL->IsConnected() && bInteractive)
        pDLL->ConnectionReset(true);
    if (!pDLL->IsConnected()) {
        if (bInteractive)
            pQLXApp->Error(TEXT("Server connection unavailable"));
        pDLL->ConnectionReset(false);
        return;
    }
    LUMTRAKCourse& rCourse = *pNode->Course();
    WaitCursor cursor;
    Sections sections(rCourse, L"%04d");
    // Starts with all students of the course. Each record that finds its student takes that
    // student out, and whoever is left at the end becomes inactive.
    std::unordered_set<const LUMTRAKStudent*> sNotReported(rCourse.vStudents.begin(), rCourse.vStudents.end());
    uint32_t nStudents = 0;
    uint32_t nAsgn = 0;
    for (const LUMTRAKStudent* p : rCourse.vStudents)
        nStudents += p->d.bInactive == 0 ? 1 : 0;
    for (const LUMTRAKAsgnElem* p : rCourse.vAsgnElems)
        nAsgn += p->d.bInactive == 0 ? 1 : 0;
    uGradeCount = 0;
    // A first guess of one grade per active student and active element: 30 students and 20
    // elements give 600. lumtrak7UpdateGrade raises it when more arrive.
    uGradeTotal = nStudents * nAsgn;
    QLXProgressTitle(TEXT("Update Students ..."));
    int n = 0;
    bool bFailed = false;
    try {
        pDLL->UpdateStudentsBuild(sections.List());
        n = pDLL->UpdateStudentsCount();
    } catch (QLXFatalError* pError) {
        pError->Display();
        QLXErrorLogQuiet(pError);
        if (bInteractive)
            pQLXApp->Error(TEXT("Unable to update students"));
        // With n at 0 the record loop is skipped, while the Free call below still runs. bFailed
        // keeps the inactive flags from being rewritten.
        n = 0;
        bFailed = true;
        pDLL->ConnectionReset(false);
    }
    for (int i = 0; i < n; ++i) {
        const LUMDbStudentRecord* pRecord = pDLL->UpdateStudentsEnum(i);
        QLXProgress(i, n, TEXT("%s"), pRecord != nullptr ? pRecord->tName.Get().c_str() : L"");
        if (pRecord == nullptr) {
            MissingRecord(i, n);
            continue;
        }
        const std::wstring tId = pRecord->tId.Get();
        if (LUMTRAKStudent* pStudent = rCourse.FindStudent(tId.c_str())) {
            sNotReported.erase(pStudent);
            pStudent->d.tName = pRecord->tName;
            pStudent->d.dtEntry = pRecord->dtEntry;
            pStudent->d.dtExit = pRecord->dtExit;
            // The import time only moves forward, so an older record cannot set it back.
            if (pRecord->dtLastImported > pStudent->d.dtLastImported)
                pStudent->d.dtLastImported = pRecord->dtLastImported;
            continue;
        }
        LUMTRAKStudent::Data d;
        // Fields the record does not supply start at zero, bInactive among them, which makes the
        // new student active.
        std::memset(&d, 0, sizeof(d));
        d.tName = pRecord->tName;
        d.tId = pRecord->tId;
        d.dtEntry = pRecord->dtEntry;
        d.dtExit = pRecord->dtExit;
        d.dtLastImported = pRecord->dtLastImported;
        d.uRecordId = StoredRecordId(rCourse);
        auto* pStudent = new LUMTRAKStudent(rCourse, d, nullptr, 0);
        pStudent->d.dtLastImported = pRecord->dtLastImported;
        // Assessments and grades are set up before the student joins the course, because
        // lumtrak7UpdateGradesCalculations treats a missing one as fatal.
        pStudent->AssessInit(rCourse);
        pStudent->GradesInit(rCourse);
        pNode->Add(pStudent);
    }
    pDLL->UpdateStudentsFree();
    QLXProgressDone();
    // A student who is reported again turns active, and one created above was never in the set, so
    // counts as reported. An update that succeeds with no records marks the existing students
    // inactive.
    for (LUMTRAKStudent* p : rCourse.vStudents)
        if (!bFailed)
            p->d.bInactive = sNotReported.count(p) != 0 ? 1 : 0;
}

// Stores one grade record. It serves both as the callback handed to UpdateGradesBuild and for the
// records lumtrak7UpdateGrades enumerates, and it works only while pGradeCourse is set. The result
// is true only when a grade was stored; an unknown student or element gives false. Exceptions are
// caught here, since one leaving a noexcept function would end the program.
bool lumtrak7UpdateGrade(LUMDbGrade* pRecord) noexcept
{
    static const TCHAR* const kLocation = TEXT("lumtrak7:UpdateGrade()");
    if (pGradeCourse == nullptr || pRecord == nullptr)
        return false;
    bool bStored = false;
    try {
        LUMTRAKAsgnElem* pAsgn = pGradeCourse->FindAsgnElem(pRecord->tAsgnId.c_str());
        LUMTRAKStudent* pStudent = pGradeCourse->FindStudent(pRecord->tStudentId.c_str());
        if (pRecord->pTrace != nullptr && (pAsgn == nullptr || pStudent == nullptr))
            pRecord->pTrace->Printf(TEXT(",%p(%s),%p(%s)"), static_cast<void*>(pAsgn), pRecord->tAsgnId.c_str(),
                                    static_cast<void*>(pStudent), pRecord->tStudentId.c_str());
        if (pAsgn != nullptr && pStudent != nullptr) {
            uint32_t uValue = 0;
            bool bValid = true;
            // Excused takes precedence over no grade, and both over the number. The range is
            // tested before the cast, because converting a double that does not fit the integer is
            // undefined. 87.9 is stored as 87 and 99999.5 as 99999, while 100000, -1 and NaN are
            // refused and logged.
            if (pRecord->bExcused != 0)
                uValue = LUMTRAKGrade::ValueEx();
            else if (pRecord->bNoGrade != 0)
                uValue = LUMTRAKGrade::ValueNG();
            else if (std::isfinite(pRecord->dGrade) && pRecord->dGrade >= 0 && pRecord->dGrade < kGradeMax + 1)
                uValue = static_cast<uint32_t>(pRecord->dGrade);
            else
                bValid = false;
            LUMTRAKGrade* pGrade = pStudent->AssessGrade(pAsgn->Id());
            if (!bValid) {
                QLXLogErr(TEXT("Grade not stored, Student: '%s', Assignment: '%s'"), pRecord->tStudentId.c_str(),
                          pRecord->tAsgnId.c_str());
            } else if (pGrade != nullptr) {
                pGrade->ValueSet(uValue);
                bStored = true;
            }
        }
        if (!pRecord->tMessage.empty())
            QLXLogErr(TEXT("%s"), pRecord->tMessage.c_str());
        // An iTotal of 0 or -1 means the record brings no progress of its own; then only stored
        // grades advance the shared counter.
        if (pRecord->iTotal != 0 && pRecord->iTotal != -1) {
            QLXLogErrProgress(pRecord->iPosition, pRecord->iTotal, TEXT(""));
        } else if (bStored) {
            ++uGradeCount;
            // A guess that proves too low is doubled, so the progress does not sit at its end: at
            // grade 601 a total of 600 becomes 1200. Doubling a total of 0 changes nothing, hence
            // the second test, which sets it to the count.
            if (uGradeTotal < uGradeCount)
                uGradeTotal *= 2;
            if (uGradeTotal < uGradeCount)
                uGradeTotal = uGradeCount;
            QLXLogErrProgress(static_cast<int>(uGradeCount), static_cast<int>(uGradeTotal), TEXT(""));
        }
    } catch (QLXFatalError* pError) {
        pQLXApp->Debug(TEXT("%s: QLXFatalError: %s, %s"), kLocation, pError->Location(), pError->Message());
        QLXErrorEnd(pError);
    } catch (...) {
        QLXError* p = QLXErrorCurrent(kLocation, TEXT("Uncaught exception"));
        pQLXApp->Debug(TEXT("%s: Uncaught Exception"), kLocation);
        QLXErrorEnd(p);
    }
    return bStored;
}

// Sets the grades of active students and elements to NG, lets the plug-in fill them in, then
// recalculates the assessments. Grades can arrive through the callback handed to Build or as
// records enumerated afterwards; both ways end in lumtrak7UpdateGrade. The recalculation also runs
// when there is no plug-in or no connection.
void lumtrak7UpdateGrades(LUMTRAKConfiguration& rSettings, LUMNavCourse* pNode)
{
    LUMTRAKCourse& rCourse = *pNode->Course();
    pGradeCourse = &rCourse;
    // Resets the course pointer also when an exception leaves the function, so that a late
    // callback finds null and stores nothing.
    struct GradeCourseScope {
        ~GradeCourseScope() { pGradeCourse = nullptr; }
    } gradeScope;
    LUMDbDLL* pDLL = lumtrak7Active(rSettings);
    if (pDLL != nullptr && !pDLL->IsConnected())
        pDLL->ConnectionReset(true);
    if (pDLL != nullptr && pDLL->IsConnected()) {
        WaitCursor cursor;
        // The grades the update replaces by "NG", kept until the plug-in's
        // Build and Count have succeeded.
        struct Kept {
            LUMTRAKGrade* pGrade;
            uint32_t uRaw;
        };
        std::vector<Kept> vKept;
        // This reset has to come before Build, since the callback may already store grades while
        // Build runs. A grade for which the plug-in then sends nothing ends as NG.
        for (LUMTRAKStudent* pStudent : rCourse.vStudents) {
            if (pStudent->d.bInactive != 0)
                continue;
            for (const LUMTRAKAsgnElem* pAsgn : rCourse.vAsgnElems)
                if (pAsgn->IsActive())
                    if (LUMTRAKGrade* pGrade = pStudent->AssessGrade(pAsgn->Id())) {
                        vKept.push_back({pGrade, pGrade->ValueRaw()});
                        pGrade->ValueSet(LUMTRAKGrade::ValueNG());
                    }
        }
        Sections sections(rCourse, L"%d");
        QLXLogErrTitle(TEXT("Update Grades ..."));
        ErrorListScope errors;
        int n = 0;
        try {
            pDLL->UpdateGradesBuild(sections.List(), &lumtrak7UpdateGrade);
            n = pDLL->UpdateGradesCount();
        } catch (QLXFatalError* pError) {
            QLXErrorLogQuiet(pError);
            pQLXApp->Error(TEXT("Unable to update grades"));
            // No records are read after a failure. The kept values go back over whatever the
            // callback stored in those grades before it.
            n = 0;
            for (const Kept& k : vKept)
                k.pGrade->ValueSetRaw(k.uRaw);
            pDLL->ConnectionReset(false);
        }
        for (int i = 0; i < n; ++i) {
            LUMDbGrade* pRecord = pDLL->UpdateGradesEnum(i);
            QLXLogErrProgress(i, n, TEXT("%s"), pRecord != nullptr ? pRecord->tStudentId.c_str() : L"");
            if (pRecord == nullptr) {
                MissingRecord(i, n);
                continue;
            }
            lumtrak7UpdateGrade(pRecord);
        }
        pDLL->UpdateGradesFree();
    } else if (pDLL != nullptr) {
        pQLXApp->Error(TEXT("Connection to server unavailable"));
        pDLL->ConnectionReset(false);
    }
    pGradeCourse = nullptr;
    lumtrak7UpdateGradesCalculations(pNode);
}

namespace {

// What the curriculum update resets before it takes the plug-in's
// records, kept until its Build and Count have succeeded.
struct AsgnKept {
    LUMTRAKAsgnElem* pAsgn;
    uint32_t uOrder, uRefCount, uRefCountExp;
    uint8_t bSummarize, bManual;
    decltype(LUMTRAKAsgnElem::Data::tSummarizeTitle) tTitle;
};

// Brings the records into the course's elements: a known id updates its element and takes it out
// of sNotReported, an unknown id adds one. An id may come several times, and uRefCount goes up
// with each record: two records in a course of three student sets give uRefCount 2 against
// uRefCountExp 3. The caller must have zeroed uRefCount first.
void CurriculumRecords(LUMDbDLL& rDLL, LUMNavCourse& rNode, LUMTRAKCourse& rCourse, int n,
                       std::unordered_set<const LUMTRAKAsgnElem*>& sNotReported)
{
    const uint32_t nSets = static_cast<uint32_t>(rCourse.vStudSets.size());
    for (int i = 0; i < n; ++i) {
        const LUMDbCurrRecord* pRecord = rDLL.UpdateCurriculumEnum(i);
        QLXLogErrProgress(i, n, TEXT("%s"), pRecord != nullptr ? pRecord->tId.Get().c_str() : L"");
        if (pRecord == nullptr) {
            MissingRecord(i, n);
            continue;
        }
        QLXRunLogged(TEXT("lumtrak7UpdateCurriculum()"), [&] { rNode.SelectNone(); });
        const std::wstring tId = pRecord->tId.Get();
        LUMTRAKAsgnElem* pAsgn = rCourse.FindAsgnElem(tId.c_str());
        if (pAsgn != nullptr) {
            sNotReported.erase(pAsgn);
            pAsgn->d.tDescription = pRecord->tDescription;
            pAsgn->d.tCategory = pRecord->tCategory;
            // The first record for an element decides its due date and order, while description,
            // category and bTruncated come from the last one.
            if (pAsgn->d.uRefCount == 0) {
                pAsgn->d.dtDueDate = pRecord->dtDueDate;
                pAsgn->d.uOrder = pRecord->uOrder;
            }
            ++pAsgn->d.uRefCount;
            pAsgn->d.bTruncated = pRecord->bTruncated;
        } else {
            LUMTRAKAsgnElem::Data d;
            std::memset(&d, 0, sizeof(d));
            d.tId = pRecord->tId;
            d.tDescription = pRecord->tDescription;
            d.tCategory = pRecord->tCategory;
            d.dtDueDate = pRecord->dtDueDate;
            d.uOrder = pRecord->uOrder;
            d.uRefCount = 1;
            d.uRefCountExp = nSets;
            d.uRecordId = StoredRecordId(rCourse);
            d.bIsCategory = pRecord->bIsCategory;
            d.bIsHeading = pRecord->bIsHeading;
            d.bTruncated = pRecord->bTruncated;
            // The smart pointer deletes the element if AsgnRefInit or Add throws. Once Add has
            // returned, release leaves the element to the course.
            auto pNew = std::make_unique<LUMTRAKAsgnElem>(rCourse, d, nullptr, 0);
            pNew->AsgnRefInit(rCourse);
            // The course grades it for every student; the order pass rebuilds the subtree.
            rCourse.Add(pNew.get());
            pAsgn = pNew.release();
        }
        QLXRunLogged(TEXT("lumtrak7UpdateCurriculum()"), [&] { rNode.ItemSelect(pAsgn); });
    }
}

// Puts the elements in the order of the records and appends the unreported ones in their old
// order. With A, B, C, D in the course and records C, A, C the result is C, A, B, D, as sIn drops
// the second C. The records are enumerated again here, so the plug-in must not have freed them
// yet.
void CurriculumOrder(LUMDbDLL& rDLL, LUMNavCourse& rNode, LUMTRAKCourse& rCourse, int n,
                     const std::unordered_set<const LUMTRAKAsgnElem*>& sNotReported)
{
    static const TCHAR* const kLocation = TEXT("lumtrak7UpdateCurriculum()");
    std::vector<LUMTRAKAsgnElem*> vNew;
    std::unordered_set<const LUMTRAKAsgnElem*> sIn;
    for (int i = 0; i < n; ++i) {
        const LUMDbCurrRecord* pRecord = rDLL.UpdateCurriculumEnum(i);
        if (pRecord == nullptr)
            continue;
        const std::wstring tId = pRecord->tId.Get();
        LUMTRAKAsgnElem* pFound = rCourse.FindAsgnElem(tId.c_str());
        if (pFound == nullptr)
            throw new QLXFatalError(kLocation, TEXT("pAsgnFound==NULL, Id:'%s'"), tId.c_str());
        if (sIn.insert(pFound).second)
            vNew.push_back(pFound);
    }
    for (LUMTRAKAsgnElem* p : rCourse.vAsgnElems)
        if (sNotReported.count(p) != 0 && sIn.insert(p).second)
            vNew.push_back(p);
    // Each element must be in the new list exactly once, or the assignment below would lose some.
    // The check comes before the list is replaced, so a mismatch leaves the old order in place.
    if (vNew.size() != rCourse.vAsgnElems.size())
        throw new QLXFatalError(kLocation, TEXT("vNewAsgnElems.size()!=pCourse->vAsgnElems.size()"));
    rCourse.vAsgnElems = vNew;
    // The subtree is rebuilt from the new order (it holds the new elements
    // too), then the list takes the tree's order of headings and items.
    rNode.RefreshAsgn();
    rNode.SortAsgnElems();
}

// The assignment pane's error reporting, off for the scope.
class AsgnErrorsOff {
public:
    AsgnErrorsOff()
    {
        // Without a command state nothing is switched off, and bSet stays false so that the
        // destructor restores nothing.
        if (DlgMainCommandState() != nullptr) {
            bBefore = lumtrakAsgnErrorType(false);
            bSet = true;
        }
    }
    ~AsgnErrorsOff()
    {
        if (bSet)
            QLXRunLogged(TEXT("lumtrak7UpdateCurriculum()"), [&] { lumtrakAsgnErrorType(bBefore); });
    }
    AsgnErrorsOff(const AsgnErrorsOff&) = delete;
    AsgnErrorsOff& operator=(const AsgnErrorsOff&) = delete;

private:
    bool bBefore = false;
    bool bSet = false;
};

} // namespace

// Resets the fields an update fills, takes the plug-in's records into the course, reorders the
// list, marks unreported elements inactive and applies the rules again. The error list is opened
// before the first return, so that its scope closes it on each way out.
void lumtrak7UpdateCurriculum(LUMTRAKConfiguration& rSettings, LUMNavCourse* pNode)
{
    LUMDbDLL* pDLL = lumtrak7Active(rSettings);
    if (pDLL != nullptr && !pDLL->IsConnected())
        pDLL->ConnectionReset(true);
    QLXLogErrTitle(TEXT("Update Curriculum (Assignments) ..."));
    ErrorListScope errors;
    if (pDLL == nullptr)
        return;
    if (!pDLL->IsConnected()) {
        pQLXApp->Error(TEXT("Server connection unavailable"));
        pDLL->ConnectionReset(false);
        return;
    }
    LUMTRAKCourse& rCourse = *pNode->Course();
    WaitCursor cursor;
    Sections sections(rCourse, L"%d");
    std::unordered_set<const LUMTRAKAsgnElem*> sNotReported(rCourse.vAsgnElems.begin(), rCourse.vAsgnElems.end());
    std::vector<AsgnKept> vKept;
    const uint32_t nSets = static_cast<uint32_t>(rCourse.vStudSets.size());
    // The counts start from 0 so that CurriculumRecords can tell an element's first record, and
    // the cleared bSummarize lets the rules set the summary anew.
    for (LUMTRAKAsgnElem* p : rCourse.vAsgnElems) {
        vKept.push_back({p, p->d.uOrder, p->d.uRefCount, p->d.uRefCountExp, p->d.bSummarize, p->d.bManual,
                         p->d.tSummarizeTitle});
        p->d.uOrder = 0;
        p->d.uRefCount = 0;
        p->d.uRefCountExp = nSets;
        p->d.bSummarize = 0;
        p->d.tSummarizeTitle = decltype(p->d.tSummarizeTitle)();
        p->d.bManual = 0;
    }
    if (DlgMainPaneHost() != nullptr)
        DlgMainPaneHost()->SelectSuspendedSet(pmEdit);
    int n = 0;
    bool bFailed = false;
    try {
        pDLL->UpdateCurriculumBuild(sections.List());
        n = pDLL->UpdateCurriculumCount();
    } catch (QLXFatalError* pError) {
        QLXErrorLogQuiet(pError);
        pQLXApp->Error(TEXT("Unable to update curriculum-1"));
        bFailed = true;
        pDLL->ConnectionReset(false);
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrak7UpdateCurriculum()"), TEXT("Uncaught exception")));
        bFailed = true;
        pQLXApp->Error(TEXT("Unable to update curriculum-2"));
    }
    if (bFailed) {
        // Nothing was delivered: the course stays as it was.
        for (const AsgnKept& k : vKept) {
            k.pAsgn->d.uOrder = k.uOrder;
            k.pAsgn->d.uRefCount = k.uRefCount;
            k.pAsgn->d.uRefCountExp = k.uRefCountExp;
            k.pAsgn->d.bSummarize = k.bSummarize;
            k.pAsgn->d.bManual = k.bManual;
            k.pAsgn->d.tSummarizeTitle = k.tTitle;
        }
        // The plug-in is told to free even after a failed Build. Returning here also skips the
        // inactive flags below, which would mark the whole list inactive because no element was
        // reported.
        QLXRunLogged(TEXT("lumtrak7UpdateCurriculum()"), [&] { pDLL->UpdateCurriculumFree(); });
        return;
    }
    try {
        {
            AsgnErrorsOff errorsOff;
            CurriculumRecords(*pDLL, *pNode, rCourse, n, sNotReported);
        }
        CurriculumOrder(*pDLL, *pNode, rCourse, n, sNotReported);
        // Only now may the records go, because CurriculumOrder enumerates them a second time.
        pDLL->UpdateCurriculumFree();
        // Elements added by this update were never in the set and come out active, as does one
        // reported again after an absence.
        for (LUMTRAKAsgnElem* p : rCourse.vAsgnElems)
            p->d.bInactive = sNotReported.count(p) != 0 ? 1 : 0;
        lumtrak7ApplyRulesRun();
    } catch (QLXFatalError* pError) {
        // Records may already have changed the course by now, so the error is shown and passed on
        // to the caller.
        pQLXApp->Error(TEXT("Error Updating Curriculum: %s, %s"), pError->Location(), pError->Message());
        throw;
    } catch (...) {
        pQLXApp->Error(TEXT("Uncaught Exception Updating Curriculum"));
        throw;
    }
}
