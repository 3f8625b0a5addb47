// The student achievement report, the certificate, the training plan and
// the training agreement.
#include <map>
#include <memory>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDate.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXCDORecordSet.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrint.h"
#include "reports/DlgPrintRows.h"
#include "reports/ReportClasses.h"
#include "reports/SegmentTaskFilter.h"
#include "reports/TrainRowWriter.h"
#include "shell/services/TrainingAgreementInfo.h"

namespace {

using StudentIds = std::set<QLXString>;

// An inactive student is left out even when the set names it. A null set takes all active
// students, while an empty one takes nobody; ExecuteTrainingPlan builds its blank plan on that
// difference.
bool Chosen(const LUMTRAKStudent& rStudent, const StudentIds* pStudents)
{
    if (rStudent.d.bInactive)
        return false;
    return pStudents == nullptr || pStudents->count(rStudent.d.tId.Get()) != 0;
}

QLXString DateText(uint32_t uDay)
{
    return QLXDate::FromValue(uDay).Text();
}

// What every student's rows of the achievement report repeat: each task's
// cells and the assessment texts, made once for the whole report.
class AchievementTexts {
public:
    // Lays out one empty slot per task, so the course's task list must not change while this
    // object is in use.
    explicit AchievementTexts(const LUMTRAKCourse& rCourse) : rCourse(rCourse), vTasks(rCourse.vTasks.size()) {}

    // Fills the task's slot on the first request and returns the same texts afterwards. iIndex is
    // the position in rCourse.vTasks and isn't range-checked. The vector isn't resized, so a
    // returned reference holds for the object's life.
    const LUMTaskCellTexts& Task(size_t iIndex)
    {
        std::unique_ptr<LUMTaskCellTexts>& p = vTasks[iIndex];
        if (!p)
            p = std::make_unique<LUMTaskCellTexts>(lumtrakTaskCellTexts(rCourse, *rCourse.vTasks[iIndex]));
        return *p;
    }

    // Two maps are needed because the same number prints differently: 85 gives "85%" when graded
    // and "85" otherwise. AppendRow keeps a c_str() of the result, which works because a std::map
    // doesn't move its entries when others are inserted.
    const std::wstring& Assess(uint32_t v, bool bGraded)
    {
        auto [it, bNew] = (bGraded ? graded : plain).try_emplace(v);
        if (bNew)
            it->second = QLXStringFormatW(32, bGraded ? L"%d%%" : L"%d", static_cast<int>(v));
        return it->second;
    }

private:
    const LUMTRAKCourse& rCourse;
    std::vector<std::unique_ptr<LUMTaskCellTexts>> vTasks;
    std::map<uint32_t, std::wstring> graded;
    std::map<uint32_t, std::wstring> plain;
};

// One student's rows of the achievement report: the achieved tasks with the
// categories and headings above them.  The shading counter is the builder's,
// shared by every student.
class AchievementRows : public SegmentTaskFilter {
public:
    // The attendance text goes into a string of its own, since the next lumtrakAttendanceText call
    // overwrites the shared buffer. The references belong to ExecuteTRAK and must outlive this
    // object.
    AchievementRows(const LUMTRAKCourse& rCourse, const LUMTRAKStudent& rStudent, QLXCDORecordSet& rSet,
                    QLXCDORow& rRow, long& iShade, StudentCount& rCount, AchievementTexts& rTexts)
        : SegmentTaskFilter(rCourse, nullptr), rCourse(rCourse), rStudent(rStudent), rSet(rSet), rRow(rRow),
          iShade(iShade), rCount(rCount), rTexts(rTexts), tName(rStudent.d.tName.Get()), tId(rStudent.d.tId.Get()),
          tEntry(DateText(rStudent.d.dtEntry)), tExit(DateText(rStudent.d.dtExit)),
          tAttendance(lumtrakAttendanceText(rStudent.d.eAttend)), tComments(rStudent.d.tCommentPublic.Get())
    {
    }

    void Offer()
    {
        for (size_t i = 0; i < rCourse.vTasks.size(); i++)
            Add(i, *rCourse.vTasks[i]);
    }

protected:
    // An assessable task passes when the student's value reaches its threshold: with a threshold
    // of 3, a 3 passes and a 2 doesn't. A missing assessment counts as 0, so it passes only
    // against a threshold of 0.
    bool Passes(const LUMTRAKTask& rTask) const override
    {
        if (!rCourse.IsTaskAssessedInSeg(rTask))
            return false;
        if (rTask.IsAssessable(rCourse))
            return lumtrakAssessValue(rStudent, rTask) >= rTask.d.iProficiencyThreshold;
        // A task that isn't assessable goes by its parent: with 4 against the parent's threshold
        // of 3, the child passes too. This reads pParent, so it has to run inside the
        // LUMTaskParents block of ExecuteTRAK.
        if (rTask.pParent != nullptr)
            return lumtrakAssessValue(rStudent, *rTask.pParent) >= rTask.pParent->d.iProficiencyThreshold;
        return false;
    }

    // Cells are added in the order of the FieldAdd calls in ExecuteTRAK: five from Person, four
    // for the task, then Assess, BackColor and the two from Comments. A new field needs a cell at
    // the same place here and in the blank row.
    void AppendRow(size_t iIndex) override
    {
        const LUMTRAKTask& t = *rCourse.vTasks[iIndex];
        if (t.IsCategory()) {
            iShade = -1;
            // A category that isn't the student's first row gets an empty row of type "C" above
            // it, with the same thirteen cells as the others.
            if (bWroteRow) {
                Person();
                rRow.Add(TEXT("C"));
                rRow.Add(false);
                rRow.Add(TEXT(""));
                rRow.Add(TEXT(""));
                rRow.Add(TEXT(""));
                rRow.Add(0L);
                Comments();
            }
        }
        Person();
        lumtrakTaskCellsAdd(rTexts.Task(iIndex), rRow);
        const wchar_t* pAssess = L"";
        // A task that isn't assessable leaves the cell empty and stays out of the count. A value
        // of 0 means no assessment and prints as a dash, a wider one for graded tasks.
        if (t.IsAssessable(rCourse)) {
            const uint32_t v = lumtrakAssessValue(rStudent, t);
            if (v != 0)
                pAssess = rTexts.Assess(v, t.IsGraded()).c_str();
            else
                pAssess = t.IsGraded() ? L" -- " : L"-";
            rCount.Add(t);
        }
        rRow.Add(pAssess);
        // After a category the counter runs 0, 1, 2, 3 and gives BackColor 0, 1, 0, 1. The
        // category row itself sees -1; without the test for a negative value it would be shaded,
        // because -1 & 1 is 1.
        rRow.Add(iShade >= 0 && (iShade & 1) != 0 ? 1L : 0L);
        Comments();
        iShade++;
        bWroteRow = true;
    }

private:
    // Has to come first for a new row, since one row object serves the whole report and Clear
    // removes the cells of the row before.
    void Person()
    {
        rRow.Clear();
        rRow.Add(tName.c_str());
        rRow.Add(tId.c_str());
        rRow.Add(tEntry.c_str());
        rRow.Add(tExit.c_str());
        rRow.Add(tAttendance.c_str());
    }

    // Ends the row and adds it.
    void Comments()
    {
        rRow.Add(tComments.c_str());
        rRow.Add(tComments.empty());
        rSet.Add(rRow);
    }

    const LUMTRAKCourse& rCourse;
    const LUMTRAKStudent& rStudent;
    QLXCDORecordSet& rSet;
    QLXCDORow& rRow;
    long& iShade;
    StudentCount& rCount;
    AchievementTexts& rTexts;
    const QLXString tName, tId, tEntry, tExit, tAttendance, tComments;
    // Whether the student has a row yet.
    bool bWroteRow = false;
};

} // namespace

// ---- the small texts

std::wstring DlgPrint::NameReadingOrder(const std::wstring& tName)
{
    // Reorders a name by its commas: "Last, First, Middle" gives "First Last Middle". Missing
    // parts stay empty but the joining spaces remain, so "Last" alone gives " Last ".
    std::wstring aParts[3];
    size_t i = 0;
    for (int k = 0; k < 3; k++) {
        while (i < tName.size() && tName[i] == L' ')
            i++;
        // Only the first two parts end at a comma; the third takes the rest, further commas
        // included. Blanks before a part are skipped, blanks before a comma are kept.
        const size_t e = k < 2 ? tName.find(L',', i) : std::wstring::npos;
        aParts[k] = tName.substr(i, e == std::wstring::npos ? std::wstring::npos : e - i);
        if (e == std::wstring::npos) {
            // With no comma left, the later parts start at the end of the text, where substr still
            // allows a start and returns an empty string.
            i = tName.size();
            continue;
        }
        i = e + 1;
    }
    return aParts[1] + L" " + aParts[0] + L" " + aParts[2];
}

const wchar_t* DlgPrint::AttendanceText(uint32_t eAttend)
{
    return lumtrakAttendanceText(eAttend);
}

// ---- the student achievement report

void DlgPrint::ExecuteTRAK(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                           const std::set<QLXString>* pStudents)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteTRAK()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    StudentCount count;
    auto pSet = std::make_unique<QLXCDORecordSet>();
    {
        // The parents are needed while the rows are chosen, and they are cleared at the end of
        // this block, before the report runs.
        const LUMTaskParents parents(c);
        pSet->Reset();
        pSet->FieldAdd(TEXT("Name"), TEXT(""));
        pSet->FieldAdd(TEXT("Id"), TEXT(""));
        pSet->FieldAdd(TEXT("DateEntry"), TEXT(""));
        pSet->FieldAdd(TEXT("DateExit"), TEXT(""));
        pSet->FieldAdd(TEXT("Attendance"), TEXT(""));
        pSet->FieldAdd(TEXT("Type"), TEXT(""));
        pSet->FieldAdd(TEXT("NoChildren"), false);
        pSet->FieldAdd(TEXT("TaskItemNumber"), TEXT(""));
        pSet->FieldAdd(TEXT("Description"), TEXT(""));
        pSet->FieldAdd(TEXT("Assess"), TEXT(""));
        pSet->FieldAdd(TEXT("BackColor"), 0L);
        pSet->FieldAdd(TEXT("StudentComments"), TEXT(""));
        pSet->FieldAdd(TEXT("StudentCommentsSuppress"), false);
        QLXCDORow row;
        // Declared outside the loop, so a student whose first row isn't a category goes on with
        // the previous student's shading.
        long iShade = -1;
        AchievementTexts texts(c);
        for (const LUMTRAKStudent* pStudent : c.vStudents)
            if (Chosen(*pStudent, pStudents))
                AchievementRows(c, *pStudent, *pSet, row, iShade, count, texts).Offer();
    }
    // The release waits until the constructor has returned: if that throws, pSet still frees the
    // set. Afterwards nothing here deletes it, as it belongs to the report.
    auto* pReport = new ReportTRAK(pCourse, pSet.get(), pOutput, count);
    pSet.release();
    Run(pReport, kLocation, pCancelled, true);
}

// ---- the certificate

void DlgPrint::CopyWaterMark(const LUMTRAKCourse& rCourse)
{
    static const TCHAR* const kPictures[] = {TEXT("wmdef.jpg"),  TEXT("arts.jpg"),  TEXT("bus.jpg"),
                                             TEXT("eng.jpg"),    TEXT("health.jpg"), TEXT("human.jpg"),
                                             TEXT("nat.jpg")};
    const uint32_t e = rCourse.hdr.Pathway.ePathway;
    // Values 1 to 6 have a picture of their own: 4 gives health.jpg, while 0 or 9 falls back to
    // wmdef.jpg.
    const TCHAR* pPicture = e >= 1 && e <= 6 ? kPictures[e] : kPictures[0];
    // The certificates draw no picture: the two paths are formed and nothing
    // is copied, so no report writes into the program's folder.
    try {
        const QLXString tFrom = lumtrakReportFile(pPicture);
        const QLXString tTo = lumtrakReportFile(TEXT("Pathway.jpg"));
        (void)tFrom;
        (void)tTo;
    } catch (QLXError* pError) {
        // The error is logged and shown but goes no further, so ExecuteCertificate still builds
        // its report.
        QLXErrorLogQuiet(pError);
        QLXAppErrorBox(TEXT("Error copying watermark file"));
    }
}

void DlgPrint::ExecuteCertificate(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                  const std::set<QLXString>* pStudents)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteCertificate()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    const LUMTRAKCourse& c = *pCourse;
    const bool bShortId = pLUMTRAKConfiguration != nullptr && pLUMTRAKConfiguration->bStudentIdOnCertificate != 0;
    auto pSet = std::make_unique<QLXCDORecordSet>();
    pSet->Reset();
    pSet->FieldAdd(TEXT("Name"), TEXT(""));
    pSet->FieldAdd(TEXT("Name2"), TEXT(""));
    pSet->FieldAdd(TEXT("Id"), TEXT(""));
    pSet->FieldAdd(TEXT("DateEntry"), TEXT(""));
    pSet->FieldAdd(TEXT("DateExit"), TEXT(""));
    pSet->FieldAdd(TEXT("Attendance"), TEXT(""));
    {
        QLXCDORow row;
        for (const LUMTRAKStudent* pStudent : c.vStudents) {
            if (!Chosen(*pStudent, pStudents))
                continue;
            const LUMTRAKStudent& s = *pStudent;
            const std::wstring tName = s.d.tName.Get();
            const std::wstring tId = s.d.tId.Get();
            row.Clear();
            row.Add(tName.c_str());
            row.Add(NameReadingOrder(tName).c_str());
            // The id is cut to its last two characters: "104877" becomes "77". A shorter id is
            // used whole, since stepping back two would start before the text. With the option off
            // or no configuration the cell is empty, but it is still added so that the dates stay
            // in their columns.
            row.Add(!bShortId ? TEXT("") : tId.size() < 2 ? tId.c_str() : tId.c_str() + tId.size() - 2);
            row.Add(DateText(s.d.dtEntry).c_str());
            row.Add(DateText(s.d.dtExit).c_str());
            row.Add(lumtrakAttendanceText(s.d.eAttend));
            pSet->Add(row);
        }
    }
    CopyWaterMark(c);
    auto* pReport = new ReportCertificate(c.hdr, pSet.get(), pOutput);
    pSet.release();
    Run(pReport, kLocation, pCancelled, true);
}

// ---- training plans and agreements

namespace {

// The main, preamble and suffix record sets of a plan or an agreement.
struct PlanSets {
    // The order of the fields is the order in which a row's cells must be added. The loops break
    // off where the default value changes from text to a flag or a number. The sets already exist
    // here, because the member initialisers below run before this body.
    PlanSets()
    {
        pMain->Reset();
        for (const TCHAR* p : {TEXT("Name"), TEXT("Id"), TEXT("DateEntry"), TEXT("DateExit"), TEXT("Attendance"),
                               TEXT("Type")})
            pMain->FieldAdd(p, TEXT(""));
        pMain->FieldAdd(TEXT("NoChildren"), false);
        for (const TCHAR* p : {TEXT("TaskItemNumber"), TEXT("Description"), TEXT("Assess")})
            pMain->FieldAdd(p, TEXT(""));
        pMain->FieldAdd(TEXT("BackColor"), 0L);
        pMain->FieldAdd(TEXT("Assessable"), false);
        for (const TCHAR* p : {TEXT("HomeSchool"), TEXT("Organization"), TEXT("AgreementId"), TEXT("Preamble"),
                               TEXT("Suffix")})
            pMain->FieldAdd(p, TEXT(""));
        pPreamble->Reset();
        pPreamble->FieldAdd(TEXT("Name"), TEXT(""));
        pPreamble->FieldAdd(TEXT("Id"), TEXT(""));
        pPreamble->FieldAdd(TEXT("Preamble"), TEXT(""));
        pSuffix->Reset();
        pSuffix->FieldAdd(TEXT("Name"), TEXT(""));
        pSuffix->FieldAdd(TEXT("Id"), TEXT(""));
        pSuffix->FieldAdd(TEXT("Suffix"), TEXT(""));
    }

    // The plan's rows for one student (or none); the preamble and suffix rows when it wrote any.
    void Plan(const LUMTRAKCourse& rCourse, const LUMTRAKStudent* pStudent, const LUMTRAKTrain& rPlan,
              const TrainingAgreementInfo* pInfo, const TCHAR* pName, const TCHAR* pId)
    {
        // Made anew on each call, so Written can't carry over from the student before.
        TrainRowWriter writer(row, *pMain, rCourse, pStudent, rPlan, pInfo);
        for (const LUMTRAKTask* pTask : rCourse.vTasks)
            writer.Offer(*pTask);
        if (!writer.Written())
            return;
        // The writer has used this same row object, so it is cleared before the three cells of
        // each side set go in.
        row.Clear();
        row.Add(pName);
        row.Add(pId);
        row.Add(rPlan.tPreamble.c_str());
        pPreamble->Add(row);
        row.Clear();
        row.Add(pName);
        row.Add(pId);
        row.Add(rPlan.tSuffix.c_str());
        pSuffix->Add(row);
    }

    QLXCDORow row;
    // The builders release this set to their report. The preamble and suffix sets stay owned here
    // and are freed when the builder returns, after Run.
    std::unique_ptr<QLXCDORecordSet> pMain = std::make_unique<QLXCDORecordSet>();
    std::unique_ptr<QLXCDORecordSet> pPreamble = std::make_unique<QLXCDORecordSet>();
    std::unique_ptr<QLXCDORecordSet> pSuffix = std::make_unique<QLXCDORecordSet>();
};

} // namespace

void DlgPrint::ExecuteTrainingPlan(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                   const std::set<QLXString>* pStudents, LUMTRAKTrain* pPlan)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteTrainingPlan()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    if (pPlan == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pTrain==NULL"));
    LUMTRAKCourse& c = *pCourse;
    PlanSets sets;
    {
        const LUMTaskParents parents(c);
        for (const LUMTRAKStudent* pStudent : c.vStudents) {
            if (!Chosen(*pStudent, pStudents))
                continue;
            // The name and id are temporaries that live until this call ends, so Plan must not
            // keep the pointers.
            sets.Plan(c, pStudent, *pPlan, nullptr, pStudent->d.tName.Get().c_str(), pStudent->d.tId.Get().c_str());
        }
        // An empty set, unlike a null one, asks for a blank plan: the loop above has taken nobody,
        // and this adds the plan without a student, name or id.
        if (pStudents != nullptr && pStudents->empty())
            sets.Plan(c, nullptr, *pPlan, nullptr, TEXT(""), TEXT(""));
    }
    auto* pReport =
        new ReportTrainingPlan(pCourse, pPlan, sets.pMain.get(), sets.pPreamble.get(), sets.pSuffix.get(), pOutput);
    sets.pMain.release();
    Run(pReport, kLocation, pCancelled, true);
}

void DlgPrint::ExecuteTrainingAgreement(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                        const std::set<QLXString>* pStudents, LUMTRAKTrain* pPlan,
                                        const TrainingAgreementInfo* pInfo)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteTrainingAgreement()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    if (pPlan == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pTrain==NULL"));
    if (pInfo == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pInfo==NULL"));
    // An agreement is for the one person described in pInfo, so a set with ids in it is refused;
    // null and empty both pass.
    if (pStudents != nullptr && !pStudents->empty())
        throw new QLXFatalError(kLocation, TEXT("Invalid student set"));
    LUMTRAKCourse& c = *pCourse;
    PlanSets sets;
    // Stays without fields and rows. The report gets only its pointer, and it is freed here after
    // Run has returned.
    auto pNone = std::make_unique<QLXCDORecordSet>();
    pNone->Reset();
    {
        const LUMTaskParents parents(c);
        // There is no loop over the course's students: the writer gets no student, and the name
        // and id come from pInfo.
        sets.Plan(c, nullptr, *pPlan, pInfo, pInfo->tStudentName, pInfo->tStudentId);
    }
    auto* pReport = new ReportTrainingAgreement(pCourse, pPlan, sets.pMain.get(), sets.pPreamble.get(),
                                                sets.pSuffix.get(), pNone.get(), pOutput);
    sets.pMain.release();
    Run(pReport, kLocation, pCancelled, true);
}
