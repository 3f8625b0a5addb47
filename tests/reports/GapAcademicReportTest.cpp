// The gap analysis, the mastery-level grid, the academic competencies and
// the articulated transcript over one small course: the rows the engine
// receives (the text image of a ".rpt" export), the course's own numbering
// afterwards, the failures, and the PDFs kept beside the tests.
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrint.h"
#include "tests/reports/ReportPlaces.h"
#include "tests/reports/ReportTestSupport.h"

// Named, so that its helpers hide those of the other files of its unity batch.
namespace gapacademic {

using Row = std::map<std::string, std::string>;
using Table = std::vector<Row>;

// The values of one image row: quoted texts (a doubled quote inside), numbers.
std::vector<std::string> Values(const std::string& s)
{
    std::vector<std::string> v;
    size_t i = 0;
    // The index i never passes s.size(): a quoted value stops just after its closing quote, or at
    // the end of the line if no quote closes it. That matters for the separator check below, since
    // std::string::compare throws only when its position is beyond the end.
    while (i < s.size()) {
        std::string t;
        if (s[i] == '"') {
            for (++i; i < s.size(); ++i) {
                if (s[i] != '"') {
                    t += s[i];
                } else if (i + 1 < s.size() && s[i + 1] == '"') {
                    t += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            // The last number on a line has no ", " after it, so find answers npos and std::min
            // turns that into the end of the text. For "12, 7" the first pass takes "12" with j at
            // 2 and the second takes "7" with j at 5.
            const size_t j = std::min(s.find(", ", i), s.size());
            t = s.substr(i, j - i);
            i = j;
        }
        v.push_back(t);
        // Anything but a comma and a blank after a value ends the list, so trailing text is
        // dropped without an error.
        if (s.compare(i, 2, ", ") != 0)
            break;
        i += 2;
    }
    return v;
}

// The rows of the main table (pSub null) or of one sub-report, by field.
Table Rows(const std::string& sImage, const char* pSub = nullptr)
{
    Table r;
    std::vector<std::string> vFields;
    // The main table comes before the sub-reports in the image: with pSub null the reading starts
    // switched on, and the first "SubReport " line switches it off for good. With a name given it
    // starts off and is switched on at each heading that carries the name.
    bool bIn = pSub == nullptr;
    for (const std::string& s : reporttest::ImageLines(sImage)) {
        if (s.rfind("SubReport ", 0) == 0) {
            // The name is matched with its leading ": " and its trailing comma, so that "Averages"
            // does not also pick up "AveragesHeader". Rows of several sub-reports with the same
            // name run together in one table; tests tell them apart by their Link or student
            // column.
            bIn = pSub != nullptr && s.find(std::string(": ") + pSub + ",") != std::string::npos;
            continue;
        }
        const size_t k = s.find_first_not_of(' ');
        if (!bIn || k == std::string::npos)
            continue;
        if (s.compare(k, 8, "Fields: ") == 0) {
            // A new field list replaces the previous one, so the rows that follow are read by the
            // columns of their own table. Each entry holds the name, a blank and more, and only
            // the part before the blank becomes the key.
            vFields.clear();
            for (const std::string& f : Values(s.substr(k + 8)))
                vFields.push_back(f.substr(0, f.find(' ')));
        } else if (s.compare(k, 4, "Row ") == 0) {
            const size_t c = s.find(": ");
            const std::vector<std::string> v = c == std::string::npos ? std::vector<std::string>() : Values(s.substr(c + 2));
            Row row;
            // The shorter of the two lists decides. A row with too few values lacks its last
            // fields altogether, which Columns shows as "?", and a "Row " line without ": "
            // becomes an empty Row that still counts as a row.
            for (size_t i = 0; i < vFields.size() && i < v.size(); i++)
                row[vFields[i]] = v[i];
            r.push_back(row);
        }
    }
    return r;
}

// The chosen columns of each row, joined by "|".
std::vector<std::string> Columns(const Table& t, const std::vector<std::string>& vNames)
{
    std::vector<std::string> v;
    for (const Row& r : t) {
        std::string s;
        for (size_t i = 0; i < vNames.size(); i++) {
            // A column the row does not have gives "?", while an empty value gives nothing between
            // the bars. A misspelt or vanished field therefore fails a comparison instead of
            // passing for a blank one.
            auto it = r.find(vNames[i]);
            s += (i ? "|" : "") + (it == r.end() ? std::string("?") : it->second);
        }
        v.push_back(s);
    }
    return v;
}

// Clears every byte, padding included. This is valid only for plain records that can be copied
// byte by byte; a member such as std::string in T would be wrecked by it.
template <class T>
void Zero(T& r)
{
    std::memset(&r, 0, sizeof(r));
}

// One element as the fixture describes it, whatever its kind. The first number of each pair in
// vRefs is a position in the course's vTasks, not a record id, and the second is the value stored
// for that task: 1 or 2 for a standard, a percentage such as 50 for an assignment.
struct Elem {
    const wchar_t* pId;
    const wchar_t* pText;
    int iLevel; // 0 category, 1 heading, 2 item
    std::vector<std::pair<size_t, uint32_t>> vRefs;
};

// Fixture with one course that holds all the kinds of element the four reports read, and helpers
// that add them by task position. The expected rows in the tests are worked out from these
// figures, so changing a value, a reference or the order of the calls in SetUp shifts several
// tests at once. Students have to be added before graded assignments, because Asgn hands out its
// grades by student position.
class GapAcademicTest : public reporttest::ReportTest {
protected:
    // Tasks: 0 C Safety, 1 H Shop safety, 2 T Wear goggles, 3 T Clear the
    // bench (graded), 4 c Notes, 5 C Welding, 6 h Arc basics, 7 H Gas welding
    // (assessed as a whole in outline numbering), 8 T Light the torch, 9 T
    // Weld a joint (graded).
    void SetUp() override
    {
        reporttest::ReportTest::SetUp();
        pCourse = reporttest::TinyCourse(dir / TEXT("fixture.lum"),
                                         {L"C Safety", L"H Shop safety", L"T Wear goggles", L"T Clear the bench",
                                          L"c Notes", L"C Welding", L"h Arc basics", L"H Gas welding",
                                          L"T Light the torch", L"T Weld a joint"});
        LUMTRAKCourse& c = *pCourse;
        // With four levels the tallies use the bands B0 to B4, and B5 stays blank in the expected
        // rows. The figures test relies on it too: its own count has an array of five bands.
        c.heading.uAcadLevelCount = 4;
        auto& t = c.vTasks;
        // Each mastery field feeds a delivery column of its own in the gap analysis. The 2 and 3
        // here come out as DeliverySec and DeliveryPostSec of "Wear goggles", and the 4 set on
        // task 8 as DeliveryOther of "Light the torch".
        t[2]->d.iMasteryLevel = 2;
        t[2]->d.iMasteryLevelPostSecondary = 3;
        t[2]->d.wCurrRef.Set(L"CR-7");
        t[2]->d.tSourceId.Set(L"N.2");
        t[8]->d.iMasteryLevelOther = 4;
        t[3]->d.bGraded = 1;
        t[9]->d.bGraded = 1;
        t[7]->d.bAssessHeading = 1;
        // The pairs are task position and value. Tasks 3 and 9 are graded, so 70 and 75 are
        // percentages, while the others are levels. Position 7 is the heading "Gas welding", whose
        // value counts only where the heading is assessed as a whole. Bo Chan has one value, which
        // leaves zeros to tally.
        Student(L"Ann Lee", L"A1", L"Keeps at it", {{2, 3}, {3, 70}, {7, 1}, {8, 4}, {9, 75}});
        Student(L"Bo Chan", L"B2", L"", {{2, 2}});
        Curr(L"ela", L"English", L"", L"", false, {L"", L"English", 0, {}});
        // Reading has to stay at position 1 of vCurrElems, where the alignment test takes it. It
        // references tasks 2 and 8, the second lying under the assessed heading 7.
        Curr(L"ela", L"English", L"RL", L"1", false, {L"", L"Reading", 2, {{2, 1}, {8, 2}}});
        Curr(L"ela", L"English", L"W", L"2", false, {L"", L"Writing", 2, {{3, 1}}});
        // Its printed id begins "ela." too, but it is of the MTH area.
        Curr(L"Alg1", L"Algebra", L"ela", L"2", true, {L"", L"Equations", 2, {{2, 1}, {9, 1}}});
        // This standard has to stay the last one: the test of the failure halfway takes
        // vCurrElems.back() and erases its value for task 8.
        Curr(L"Bio", L"Biology", L"LS", L"1", false, {L"", L"Life", 2, {{8, 1}}});
        Asgn(L"QZ", L"Quizzes", 0, nullptr, {}, {});
        // The 50 for task 9 is a partial weight, printed as "(Wt:0.50)" in the transcript, and the
        // 100 for task 2 is a full one, printed as 1.00. The grades are those of Ann Lee and Bo
        // Chan in that order.
        Asgn(L"QZ.1", L"Goggles quiz", 2, nullptr, {{2, 100}, {9, 50}}, {88, 0});
        Asgn(L"HW.1", L"Goggles homework", 2, L"Homework", {{2, 100}}, {90, 0});
        Grid(c, {L"GR", L"Grid category", 0, {}}, 0);
        Grid(c, {L"GR.1", L"Grid item", 2, {{2, 1}, {8, 1}}}, 2);
        Grid(c, {L"GR.2", L"Other item", 2, {}}, 1);
        // The outcomes of two institutions interleave.
        Artic(L"County College", {L"CC", L"College", 0, {}});
        // ENG.1 joins an ungraded task (2) with a graded one (9), so it shows that only the graded
        // task enters the average: Ann Lee's 3 and 75% give 75%, not 39%.
        Artic(L"County College", {L"ENG.1", L"Reading", 2, {{2, 1}, {9, 1}}});
        Artic(L"County College", {L"ENG.2", L"Writing", 2, {{3, 1}}});
        Artic(L"State Tech", {L"ENG.3", L"Speaking", 2, {{2, 1}}});
        Artic(L"County College", {L"ENG.4", L"Listening", 2, {{9, 1}}});
        Artic(L"County College", {L"MTH.1", L"Measuring", 2, {{8, 1}}});
        // Sixteen segments hold "Wear goggles"; the first and the fifteenth "Light the torch".
        for (uint32_t u = 1; u <= 16; u++) {
            // The gap analysis has fourteen segment columns, and these two tasks fill both sides
            // of that limit. Task 2 is in segments 1 to 16, so its overflow reads "15, 16". Task 8
            // is in 1 and 15, so it has a mark in the first column and "15" in the overflow.
            std::vector<size_t> v = {2};
            if (u == 1 || u == 15)
                v.push_back(8);
            reporttest::SegmentAdd(c, u, (L"Term " + std::to_wstring(u)).c_str(), true, v);
        }
    }

    void TearDown() override
    {
        // The courses are released before the base class takes down its part. pOther1 and pOther2
        // are null except in the mastery grid test and go through the same call.
        for (auto* p : {&pCourse, &pOther1, &pOther2})
            reporttest::CourseFree(*p);
        reporttest::ReportTest::TearDown();
    }

    // Values and references are kept by record id, while the fixture speaks of tasks by position;
    // this is the bridge between the two.
    uint32_t TaskId(size_t i) const { return pCourse->vTasks[i]->Id(); }

    void Student(const wchar_t* pName, const wchar_t* pId, const wchar_t* pComment,
                 const std::vector<std::pair<size_t, uint32_t>>& vValues)
    {
        auto d = std::make_unique<LUMTRAKStudent::Data>();
        Zero(*d);
        d->tName.Set(pName);
        d->tId.Set(pId);
        d->tCommentPublic.Set(pComment);
        auto* p = new LUMTRAKStudent(*pCourse, *d, nullptr, 0);
        // The values are prepared for the course's tasks before the loop reads them, because the
        // result of Assess is used without a null check. The tasks must therefore be in the course
        // already.
        p->AssessInit(*pCourse);
        for (const auto& v : vValues)
            p->Assess(TaskId(v.first))->ValueSet(v.second);
        pCourse->Add(p);
    }

    // Common part of the element helpers: fills in what every Data record has, creates the element
    // under the course's next record id and sets its task values. The caller sets the fields of
    // its own kind in d beforehand, since the constructor is given d here, and adds the result to
    // the course itself.
    template <class E, class D>
    E* Make(LUMTRAKCourse& c, D& d, const Elem& e)
    {
        d.tId.Set(e.pId);
        d.tDescription.Set(e.pText);
        d.bIsCategory = e.iLevel == 0;
        // A category is a heading as well: level 0 sets both flags, level 1 the heading alone and
        // level 2 neither.
        d.bIsHeading = e.iLevel < 2;
        auto* p = new E(c, c.NextRecordId(), d);
        // The positions index the tasks of c, so an element for a course without tasks must come
        // with empty vRefs, as those for the comparison courses do. Tasks that are not listed keep
        // the value the constructor gave them.
        for (const auto& r : e.vRefs)
            p->Find(c.vTasks[r.first]->Id())->ValueSet(r.second);
        return p;
    }

    void Curr(const wchar_t* pAbbrev, const wchar_t* pSubject, const wchar_t* pStrand, const wchar_t* pStandard,
              bool bExclude, const Elem& e)
    {
        auto d = std::make_unique<LUMTRAKCurrElem::Data>();
        Zero(*d);
        d->tSubjectAbbrev.Set(pAbbrev);
        d->tSubject.Set(pSubject);
        d->tStrand.Set(pStrand);
        d->tStandard.Set(pStandard);
        // Decides whether the abbreviation leads the printed id. Strand "RL" and standard "1" of
        // "ela" print as "ela.RL.1", but "ela" and "2" of "Alg1", with the flag set, print as
        // plain "ela.2".
        d->bExcludeAbbrevFromPrintedId = bExclude;
        pCourse->Add(Make<LUMTRAKCurrElem>(*pCourse, *d, e));
    }

    void Asgn(const wchar_t* pId, const wchar_t* pText, int iLevel, const wchar_t* pSummarize,
              const std::vector<std::pair<size_t, uint32_t>>& vRefs, const std::vector<uint32_t>& vGrades)
    {
        auto d = std::make_unique<LUMTRAKAsgnElem::DATA>();
        Zero(*d);
        // Null means an assignment listed under its own id. With a title, the reports show the
        // title in place of the id: HW.1 appears as "Homework" in the delivery point column.
        if (pSummarize != nullptr) {
            d->bSummarize = 1;
            d->tSummarizeTitle.Set(pSummarize);
        }
        d->uRefCount = d->uRefCountExp = 1;
        auto* p = Make<LUMTRAKAsgnElem>(*pCourse, *d, {pId, pText, iLevel, vRefs});
        // The assignment joins the course before the grades are set, because each student's grade
        // is looked up by its id. vGrades must not be longer than the list of students; an empty
        // list leaves the grades alone.
        pCourse->Add(p);
        for (size_t i = 0; i < vGrades.size(); i++)
            pCourse->vStudents[i]->Grade(p->Id())->ValueSet(vGrades[i]);
    }

    // Takes the course as a parameter, unlike the helpers around it, because the mastery grid test
    // also fills the comparison courses. The id serves as display number too.
    void Grid(LUMTRAKCourse& c, const Elem& e, uint32_t uLevel)
    {
        auto d = std::make_unique<LUMTRAKGridElem::Data>();
        Zero(*d);
        d->tSubjectAbbrev.Set(L"WLD");
        d->tSubject.Set(L"Welding");
        d->iMasteryLevel = uLevel;
        d->tDisplayNumber.Set(e.pId);
        c.Add(Make<LUMTRAKGridElem>(c, *d, e));
    }

    void Artic(const wchar_t* pInstitution, const Elem& e)
    {
        auto d = std::make_unique<LUMTRAKArtic::Data>();
        Zero(*d);
        d->tInstitution.Set(pInstitution);
        pCourse->Add(Make<LUMTRAKArtic>(*pCourse, *d, e));
    }

    // Runs a builder to ".rpt" and answers the image ("" when it threw).
    template <class F>
    std::string Export(F f, QLXString* pError = nullptr)
    {
        // Every export goes to the same file, so the old one is deleted first. Otherwise a builder
        // that wrote nothing would be judged by the image of the run before it.
        const QLXString tOut = dir / TEXT("report.rpt");
        ::DeleteFile(tOut.c_str());
        // Starts as true so that the check below proves the builder has cleared it, not merely
        // left it alone.
        bool bCancelled = true;
        const QLXTestError e = QLXTestCatch([&] { f(tOut.c_str(), &bCancelled); });
        // With pError given, a throw is an answer and not a test failure: the text goes to the
        // caller, who compares it, and the cancel flag is not looked at.
        if (pError != nullptr) {
            *pError = e.Text();
            return e.bThrown ? std::string() : QLXTestReadFile(tOut);
        }
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_FALSE(bCancelled);
        return QLXTestReadFile(tOut);
    }

    std::string Gap(bool bWithoutAcademic)
    {
        return Export([&](const TCHAR* p, bool* pCancelled) {
            DlgPrint::ExecuteGapAnalysis(pCourse.get(), bWithoutAcademic, p, pCancelled);
        });
    }

    // What the builders must leave as they found it.
    std::vector<std::string> TaskState() const
    {
        // One line per task with its number, its number text and whether it has a parent. The
        // tests take it before and after a report and compare the two, so a builder that renumbers
        // or links the tasks for its own use has to undo that.
        std::vector<std::string> v;
        for (const LUMTRAKTask* p : pCourse->vTasks)
            v.push_back(std::to_string(p->Number()) + " " + QLXTestNarrow(p->tNumberText) + " " +
                        (p->pParent != nullptr ? "parent" : "none"));
        return v;
    }

    void Outline()
    {
        // The numbering kind is set both in the course header and on the course object, and only
        // then are the numbers worked out anew. Afterwards "Gas welding" is 02.01 and "Light the
        // torch" 02.01.01; the lower-case "h Arc basics" takes no number at that level.
        pCourse->hdr.Course.eTaskNumbering = 1;
        pCourse->eTaskNumbering = 1;
        pCourse->AssignTaskNumbers();
    }

    std::unique_ptr<LUMTRAKCourse> pCourse;
    std::unique_ptr<LUMTRAKCourse> pOther1;
    std::unique_ptr<LUMTRAKCourse> pOther2;
};

// A selection of the report's fields. Seg00 and Seg13 are the first and the last segment column,
// so an error at either end of the range shows without listing all fourteen.
const std::vector<std::string> kGapColumns = {"Link",  "ItemType", "BackColor", "Id1",   "Id2",
                                              "Id3",   "Id4",      "Desc",      "ACELA", "ACMTH",
                                              "ACSCI", "ACOTH",    "DeliverySec", "DeliveryPostSec",
                                              "DeliveryOther", "DeliveryPoint", "DeliveryNational",
                                              "SegInclCount", "Seg00", "Seg13", "SegOverflow", "Assessable"};

// The expected ids restart below each level: Roman numerals for categories, then a capital letter,
// a number and a small letter. "Gas welding" is 1 again under "Arc basics", and its tasks begin
// again at a. The shading also restarts with the first task below a heading.
TEST_F(GapAcademicTest, GapAnalysisNumbersLevelByLevelAndGivesTheCourseItsNumberingBack)
{
    const std::vector<std::string> vBefore = TaskState();
    const std::string sImage = Gap(false);
    EXPECT_EQ(vBefore, TaskState());
    EXPECT_EQ((std::vector<std::string>{
                  "0|TP|0|I||||Safety||||||||||0||||0",
                  "1|PE|0|||1||Shop safety||||||||||0||||0",
                  "2|MC|0||||a|Wear goggles|RL.1|ela.2|||2|3||CR-7, QZ.1, Homework|N.2|16|1|14|15, 16|-1",
                  "3|MC|1||||b|Clear the bench|W.2||||0|0||||0||||-1",
                  "4|CH|0|||||Notes||||||||||0||||0",
                  "5|TP|0|II||||Welding||||||||||0||||0",
                  "6|KS|0||A|||Arc basics||||||||||0||||0",
                  "7|PE|0|||1||Gas welding||||||||||0||||0",
                  "8|MC|0||||a|Light the torch|RL.1||Bio.LS.1||0|0|4|||2|1||15|-1",
                  "9|MC|1||||b|Weld a joint||ela.2|||0|0||QZ.1||0||||-1"}),
              Columns(Rows(sImage), kGapColumns));
    // The segment columns are named from the first fourteen segments.
    EXPECT_NE(std::string::npos, sImage.find("Seg13 String = \"14 - Term 14\""));
    EXPECT_NE(std::string::npos, sImage.find("Report: " + QLXTestNarrow(reporttest::TestFolder()) + "\\lumgap2.rpt"));
    // Leaving out the academic part empties the four standards columns, but the curriculum
    // reference, the assignments and the number of rows stay.
    const Table vWithout = Rows(Gap(true));
    ASSERT_EQ(10u, vWithout.size());
    EXPECT_EQ((std::vector<std::string>{"||||CR-7, QZ.1, Homework"}),
              Columns({vWithout[2]}, {"ACELA", "ACMTH", "ACSCI", "ACOTH", "DeliveryPoint"}));
}

// A failure inside the row loop (a standard that has lost its value for a
// task) leaves the course as it was: saved afterwards, it reads back with
// the tasks of the course saved before.
TEST_F(GapAcademicTest, GapAnalysisFailingHalfwayLeavesTheCourseNumbering)
{
    pCourse->ShowProgressSet(false);
    pCourse->Save();
    // Keeps a copy of the course as saved before the failing report, because the later Save writes
    // to the same path again.
    ASSERT_TRUE(::CopyFile((dir / TEXT("fixture.lum")).c_str(), (dir / TEXT("before.lum")).c_str(), FALSE));
    const std::vector<std::string> vBefore = TaskState();
    LUMTRAKCurrElem* pBio = pCourse->vCurrElems.back();
    // Without this value the report gets through the rows of tasks 0 to 7 and fails at task 8,
    // when the course is already numbered for the report. A failure at the first row would not
    // show whether the numbering is given back.
    ASSERT_TRUE(pBio->mapRef.Erase(TaskId(8)));
    QLXString tError;
    EXPECT_EQ("", Export([&](const TCHAR* p, bool* pCancelled) {
                  DlgPrint::ExecuteGapAnalysis(pCourse.get(), false, p, pCancelled);
              }, &tError));
    EXPECT_NE(QLXString::npos, tError.find(TEXT("CurrRef"))) << QLXTestNarrow(tError);
    EXPECT_EQ(vBefore, TaskState());
    // Puts back the value 1 that SetUp gave, so that the second Save writes the same standards as
    // the first and only an effect of the failed report could make a difference.
    ASSERT_TRUE(pBio->mapRef.Insert(TaskId(8), 1));
    pCourse->Save();
    LUMTRAKCourse before((dir / TEXT("before.lum")).c_str());
    LUMTRAKCourse after((dir / TEXT("fixture.lum")).c_str());
    for (LUMTRAKCourse* p : {&before, &after}) {
        p->ShowProgressSet(false);
        const QLXTestError e = QLXTestCatch([&] { p->Load(true, true); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    }
    // The sizes are compared first and end the test when they differ, since the loop indexes both
    // lists by the same position. The records are then compared byte by byte, which covers every
    // field of a task and not only the numbers.
    ASSERT_EQ(before.vTasks.size(), after.vTasks.size());
    for (size_t i = 0; i < before.vTasks.size(); i++)
        EXPECT_EQ(0, std::memcmp(&before.vTasks[i]->d, &after.vTasks[i]->d, sizeof(LUMTRAKTask::Data))) << i;
    before.Prune();
    after.Prune();
}

TEST_F(GapAcademicTest, MasteryGridTakesTheHighestLevelOfTheComparisonCourses)
{
    // The comparison courses have no tasks, only grid elements. other2 holds GR.1 twice, at levels
    // 1 and 4, and the higher one counts. GR.9 has the text of GR.1 and level 9, which must not
    // reach GR.1: equal text alone makes no match.
    pOther1 = reporttest::TinyCourse(dir / TEXT("other1.lum"), {});
    pOther2 = reporttest::TinyCourse(dir / TEXT("other2.lum"), {});
    Grid(*pOther1, {L"GR.1", L"Grid item", 2, {}}, 3);
    Grid(*pOther1, {L"GR.2", L"Other item", 2, {}}, 1);
    Grid(*pOther2, {L"GR.1", L"Grid item", 2, {}}, 1);
    Grid(*pOther2, {L"GR.1", L"Grid item", 2, {}}, 4);
    Grid(*pOther2, {L"GR.2", L"Other item", 2, {}}, 5);
    Grid(*pOther2, {L"GR.9", L"Grid item", 2, {}}, 9);
    // The four comparison courses of the call in order; places not given are null. Mastery1 is the
    // course's own level, Mastery2 to Mastery5 belong to ap[0] to ap[3], and Mastery is the
    // highest of them. For GR.1 with both courses that is 2, 3 and 4, hence 4.
    struct Case {
        const char* pName;
        const LUMTRAKCourse* ap[4];
        std::vector<std::string> vRows;
    };
    const std::vector<std::string> vColumns = {"Link", "CurrType", "CurrId", "CurrDispId", "SubReportItems", "Mastery",
                                               "Mastery1", "Mastery2", "Mastery3", "Mastery4", "Mastery5"};
    for (const Case& c : {Case{"none", {}, {"0|DV|WLD|GR|0|0|0|0|0|0|0", "1|PE|WLD|GR.1|2|2|2|0|0|0|0",
                                            "2|PE|WLD|GR.2|0|1|1|0|0|0|0"}},
                          Case{"courses 1 and 2",
                               {pOther1.get(), pOther2.get()},
                               {"0|DV|WLD|GR|0|0|0|0|0|0|0", "1|PE|WLD|GR.1|2|4|2|3|4|0|0",
                                "2|PE|WLD|GR.2|0|5|1|1|5|0|0"}},
                          Case{"the fourth course counts too",
                               {nullptr, nullptr, nullptr, pOther2.get()},
                               {"0|DV|WLD|GR|0|0|0|0|0|0|0", "1|PE|WLD|GR.1|2|4|2|0|0|0|4",
                                "2|PE|WLD|GR.2|0|5|1|0|0|0|5"}}}) {
        SCOPED_TRACE(c.pName);
        const std::string sImage = Export([&](const TCHAR* p, bool* pCancelled) {
            DlgPrint::ExecuteMasteryLevelGrid(pCourse.get(), p, pCancelled, c.ap[0], c.ap[1], c.ap[2], c.ap[3]);
        });
        EXPECT_EQ(c.vRows, Columns(Rows(sImage), vColumns));
        // The task rows are the same in all three cases: they carry no levels, and only the rows
        // of the grid elements change with the comparison courses.
        EXPECT_EQ((std::vector<std::string>{"1|T|   1.|Wear goggles|1|0|0|0|0|0|0",
                                            "1|T|   3.|Light the torch|0|0|0|0|0|0|0"}),
                  Columns(Rows(sImage, "Tasks"), {"Link", "Type", "TaskItemNumber", "Description", "BackColor",
                                                  "Mastery", "Mastery1", "Mastery2", "Mastery3", "Mastery4",
                                                  "Mastery5"}));
    }
}

TEST_F(GapAcademicTest, IsTaskAlignedReachesAnAssessableHeadingThroughItsTasks)
{
    // A heading is reached through its tasks, so the parent links must be set before the questions
    // are asked, and they are cleared again at the end. The outline numbering is what makes the
    // heading "Gas welding" assessable as a whole.
    Outline();
    pCourse->AssignParentsTask();
    const LUMTRAKCurrElem& rReading = *pCourse->vCurrElems[1];
    const auto& t = pCourse->vTasks;
    EXPECT_TRUE(DlgPrint::IsTaskAligned(*pCourse, *t[2], rReading));
    EXPECT_TRUE(DlgPrint::IsTaskAligned(*pCourse, *t[7], rReading)) << "through Light the torch";
    EXPECT_FALSE(DlgPrint::IsTaskAligned(*pCourse, *t[1], rReading)) << "Shop safety is not assessed as a whole";
    EXPECT_FALSE(DlgPrint::IsTaskAligned(*pCourse, *t[5], rReading)) << "a category";
    EXPECT_FALSE(DlgPrint::IsTaskAligned(*pCourse, *t[3], rReading));
    pCourse->AssignParentsTaskNull();
}

TEST_F(GapAcademicTest, AcademicCompetenciesTallyEachStudentAndSubject)
{
    Outline();
    const std::vector<std::string> vBefore = TaskState();
    // "ELA" is written in capitals although the standards carry "ela": the choice of subjects
    // ignores case. Subjects not named here, such as Bio, stay out of the report.
    const std::set<QLXString> setSubjects = {TEXT("ELA"), TEXT("Alg1")};
    const std::string sImage = Export([&](const TCHAR* p, bool* pCancelled) {
        DlgPrint::ExecuteAcademicCompetencies(pCourse.get(), p, pCancelled, nullptr, setSubjects, false, true);
    });
    EXPECT_EQ(vBefore, TaskState());
    // "English" itself has no aligned task and is left out; its link is used all the same.
    EXPECT_EQ((std::vector<std::string>{"0|0|A1|T|ela.2|6|Keeps at it|0", "2|0|A1|T|ela.RL.1|5|Keeps at it|0",
                                        "3|0|A1|T|ela.W.2|1|Keeps at it|0", "4|1|B2|T|ela.2|6||-1",
                                        "6|1|B2|T|ela.RL.1|5||-1", "7|1|B2|T|ela.W.2|1||-1"}),
              Columns(Rows(sImage), {"Link", "LinkStudent", "StudentId", "ArticType", "ArticId", "SubReportItems",
                                     "StudentComments", "StudentCommentsSuppress"}));
    const Table vItems = Rows(sImage, "Items");
    Table vReading;
    for (const Row& r : vItems)
        if (r.at("Link") == "2")
            vReading.push_back(r);
    // The assignments follow the task they reference, the summarized one as its summary.
    EXPECT_EQ((std::vector<std::string>{"T|01.01.01|Wear goggles|1|3|", "XI|QZ.1|Goggles quiz|0|88%|1.00",
                                        "XI||Homework ( x 1 )|1|90%|1.00", "H|02.01|Gas welding|0|1|",
                                        "T|02.01.01|Light the torch|1||"}),
              Columns(vReading, {"Type", "TaskItemNumber", "Description", "BackColor", "Assess", "Weight"}));
    // Ann Lee's ELA line: goggles 3 is in B3, heading "Gas welding" 1 in B1 and the bench's 70% in
    // B2. The mean of 3, 1 and 70 is 24.67, printed as 25, with a deviation of 32.1 over all three
    // values. The NZ columns leave out zeros: Bo Chan's 2, 0 and 0 average 1 over three values,
    // but 2 over the single one that is not zero.
    EXPECT_EQ((std::vector<std::string>{
                  "0|A1|Alg1|0|1|0|1|0||2|2|1.0|2|2|1", "0|A1|ELA|0|1|1|1|0||3|25|32.1|3|25|32",
                  "1|B2|Alg1|1|0|1|0|0||2|1|1.0|1|2|0", "1|B2|ELA|2|0|1|0|0||3|1|0.9|1|2|0"}),
              Columns(Rows(sImage, "Tallies"), {"LinkStudent", "StudentId", "Subject", "B0", "B1", "B2", "B3", "B4",
                                                "B5", "Count", "Avg", "StdDev", "CountNZ", "AvgNZ", "StdDevNZ"}));
    // The summary: the same tallies alone.
    const std::set<QLXString> setBo = {TEXT("B2")};
    // With only B2 chosen, Bo Chan's student link is 0 and not 1: the links count the students
    // printed, not those in the course.
    const std::string sSummary = Export([&](const TCHAR* p, bool* pCancelled) {
        DlgPrint::ExecuteAcademicCompetenciesSummary(pCourse.get(), p, pCancelled, &setBo, setSubjects);
    });
    EXPECT_EQ((std::vector<std::string>{"|0|B2|Alg1|1|0|1|0|0||2|1|1.0|1|2|0", "|0|B2|ELA|2|0|1|0|0||3|1|0.9|1|2|0"}),
              Columns(Rows(sSummary), {"FakeGroup", "LinkStudent", "StudentId", "Subject", "B0", "B1", "B2", "B3",
                                       "B4", "B5", "Count", "Avg", "StdDev", "CountNZ", "AvgNZ", "StdDevNZ"}));
    EXPECT_NE(std::string::npos, sSummary.find("LegendSummary String = \"B0 - Tasks with Proficiency 0"));
}

TEST_F(GapAcademicTest, ALevelCountAboveFiveFailsBeforeAnyReport)
{
    // Seven levels lead to a value of 6, one past B5, the last band a tally has. The full report
    // and the summary must both stop with the same message.
    pCourse->heading.uAcadLevelCount = 7;
    const std::set<QLXString> setSubjects = {TEXT("ELA")};
    const std::vector<std::string> vBefore = TaskState();
    for (bool bSummary : {false, true}) {
        SCOPED_TRACE(bSummary ? "summary" : "full");
        QLXString tError;
        EXPECT_EQ("", Export([&](const TCHAR* p, bool* pCancelled) {
                      if (bSummary)
                          DlgPrint::ExecuteAcademicCompetenciesSummary(pCourse.get(), p, pCancelled, nullptr,
                                                                       setSubjects);
                      else
                          DlgPrint::ExecuteAcademicCompetencies(pCourse.get(), p, pCancelled, nullptr, setSubjects,
                                                                true, false);
                  }, &tError));
        EXPECT_EQ(TEXT("TaskSummary::AssessTotal()|Illegal Assessment: 6, 0-5"), tError);
        // Export deletes the file before each run, so one found here could only have been written
        // by the failing builder.
        EXPECT_FALSE(QLXTestFileExists(dir / TEXT("report.rpt")));
        EXPECT_EQ(vBefore, TaskState());
    }
}

TEST_F(GapAcademicTest, TranscriptBreaksOutcomesAcrossInstitutionsAndMarksPasses)
{
    const std::vector<std::string> vColumns = {"Link", "StudentId", "ArticSubject", "ArticType", "ArticId",
                                               "ArticDesc", "ArticAssess", "ArticAvgText", "ArticAvgLong",
                                               "SubReportItems"};
    const std::set<QLXString> setAnn = {TEXT("A1")};
    // The last argument, false here and true for the blank form below, adds the assignments to the
    // items. ENG.1 thus has 2 items here and 5 there: its two tasks, the quiz and the homework
    // after the first, and the quiz again after the second.
    const std::string sImage = Export([&](const TCHAR* p, bool* pCancelled) {
        DlgPrint::ExecuteArticulatedTranscriptArtic(pCourse.get(), p, pCancelled, &setAnn, TEXT("County College"),
                                                     false);
    });
    // Passed at 3 and at 75%; "Writing" fails at 70%.  "ENG.3" of State Tech
    // breaks the outcome; its average is that of the rounded element averages.
    EXPECT_EQ((std::vector<std::string>{
                  "0|A1|County College|C|CC|College|||0|0",
                  "1|A1|County College|T|ENG.1|Reading|*|75%|75|2",
                  "2|A1|County College|T|ENG.2|Writing||70%|70|1",
                  "3|A1|County College|H|ENG.Average|OUTCOME AVERAGE: ENG||73%|73|0",
                  "4|A1|County College|T|ENG.4|Listening|*|75%|75|1",
                  "5|A1|County College|H|ENG.Average|OUTCOME AVERAGE: ENG||75%|75|0",
                  "6|A1|County College|T|MTH.1|Measuring|*||0|1"}),
              Columns(Rows(sImage), vColumns));
    // Links 3 and 5 are missing because the outcome average rows have used them up, and an average
    // row has no items.
    EXPECT_EQ((std::vector<std::string>{"1|T|   1|Wear goggles|1|3|-1", "1|T|   4|Weld a joint|0|75%|-1",
                                        "2|T|   2|Clear the bench|1|70%|-1", "4|T|   4|Weld a joint|1|75%|-1",
                                        "6|T|   3|Light the torch|1|4|-1"}),
              Columns(Rows(sImage, "Items"),
                      {"Link", "Type", "TaskItemNumber", "Description", "BackColor", "Assess", "Assessable"}));
    for (const char* p : {"Averages", "AveragesHeader"})
        EXPECT_EQ((std::vector<std::string>{"A1|ENG|73%|73", "A1|ENG|75%|75"}),
                  Columns(Rows(sImage, p), {"StudentId", "Course", "AvgText", "AvgLong"}))
            << p;
    // No chosen student: the institution's elements, blank.
    const std::set<QLXString> setNobody = {TEXT("ZZ")};
    // When no student matches the choice, one form without student, marks or averages is expected,
    // not an empty report. The links then run from 0 to 4 without gaps, as there are no average
    // rows.
    const std::string sBlank = Export([&](const TCHAR* p, bool* pCancelled) {
        DlgPrint::ExecuteArticulatedTranscriptArtic(pCourse.get(), p, pCancelled, &setNobody, TEXT("County College"),
                                                    true);
    });
    EXPECT_EQ((std::vector<std::string>{"0||County College|C|CC|College|||0|0",
                                        "1||County College|T|ENG.1|Reading|||0|5",
                                        "2||County College|T|ENG.2|Writing|||0|1",
                                        "3||County College|T|ENG.4|Listening|||0|2",
                                        "4||County College|T|MTH.1|Measuring|||0|1"}),
              Columns(Rows(sBlank), vColumns));
    // The partial weight shows with the assignment.
    bool bWeight = false;
    // The at call throws if the image has no Description column, so a renamed field shows up as an
    // error and not just as a weight that was not found.
    for (const Row& r : Rows(sBlank, "Items"))
        bWeight = bWeight || r.at("Description") == "QZ.1 - Goggles quiz (Wt:0.50)";
    EXPECT_TRUE(bWeight);
}

// The three reports as the instructor prints them, kept beside the tests
// for the read-back check (gap.pdf, grid.pdf, transcript.pdf).
TEST_F(GapAcademicTest, TheReportsGoToPdfs)
{
    const std::set<QLXString> setAll = {TEXT("A1"), TEXT("B2")};
    const struct {
        const TCHAR* pName;
        std::function<void(const TCHAR*, bool*)> f;
    } kReports[] = {
        {TEXT("gap.pdf"),
         [&](const TCHAR* p, bool* pC) { DlgPrint::ExecuteGapAnalysis(pCourse.get(), false, p, pC); }},
        {TEXT("grid.pdf"),
         [&](const TCHAR* p, bool* pC) {
             DlgPrint::ExecuteMasteryLevelGrid(pCourse.get(), p, pC, pCourse.get(), nullptr, nullptr, nullptr);
         }},
        {TEXT("transcript.pdf"),
         [&](const TCHAR* p, bool* pC) {
             DlgPrint::ExecuteArticulatedTranscriptArtic(pCourse.get(), p, pC, &setAll, TEXT("County College"), true);
         }},
    };
    for (const auto& r : kReports) {
        // These files go to the test folder, not to the fixture's own directory, and any earlier
        // one is deleted first so that the check of the header reads fresh output.
        const QLXString tOut = reporttest::TestFolder() + TEXT("\\") + r.pName;
        ::DeleteFile(tOut.c_str());
        bool bCancelled = true;
        const QLXTestError e = QLXTestCatch([&] { r.f(tOut.c_str(), &bCancelled); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_FALSE(bCancelled);
        EXPECT_EQ(0u, QLXTestReadFile(tOut).rfind("%PDF-1.4", 0)) << QLXTestNarrow(tOut);
    }
}

// The gap analysis to the screen: the preview on its own thread, kept as a
// picture beside the tests (gap_preview.png).
TEST_F(GapAcademicTest, GapAnalysisPreview)
{
    QLXTestBoxes boxes;
    bool bCancelled = true;
    // A null path sends the report to the screen. The call returns while the window is still open,
    // so everything from here on works on a live preview.
    const QLXTestError e =
        QLXTestCatch([&] { DlgPrint::ExecuteGapAnalysis(pCourse.get(), false, nullptr, &bCancelled); });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_FALSE(bCancelled);
    HWND h = ::FindWindowA("QLXCrpePreview", "Gap Analysis");
    ASSERT_NE(nullptr, h) << "the builder returns with the preview up";
    EXPECT_TRUE(QLXTestSaveWindowPicture(h, TEXT("gap_preview.bmp")));
    QLXTestPngFromBitmap(TEXT("gap_preview.bmp"), TEXT("gap_preview.png"));
    ::PostMessage(h, WM_CLOSE, 0, 0);
    // The close message is only posted, so messages are pumped until the preview is gone. The
    // number of rounds is limited, so that a preview that stays open fails the check below instead
    // of hanging the test.
    for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
        QLXApp::ExecMessageAvail(50);
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_EQ(0u, boxes.Count());
}

// Each academic report's PDF holds the figures counted here from the course:
// the tallies per student and subject (full form with and without all
// framework items, the summary), the transcript's outcome averages; the
// patterns go beside the PDFs for the figures check.
TEST_F(GapAcademicTest, PdfFiguresComeFromTheCourse)
{
    LUMTRAKCourse& c = *pCourse;
    const std::vector<std::wstring> vSubjects = {L"Alg1", L"ELA"};
    const std::set<QLXString> setSubjects(vSubjects.begin(), vSubjects.end());
    // The tally line of a student and subject: bands of the levels and percentages of the aligned tasks.
    c.AssignParentsTask();
    // Counts the bands without the report's own tally code, though alignment still comes from
    // IsTaskAligned, which needs the parent links set above. A task is counted once for each
    // standard of the subject it is aligned to. Ann Lee's ELA has 3, 4 and 70%, giving one each in
    // B3, B4 and B2 and a count of 3.
    auto tally = [&](const LUMTRAKStudent& rStudent, const std::wstring& tSubject) {
        int vBand[5] = {};
        int n = 0;
        for (const LUMTRAKCurrElem* e : c.vCurrElems) {
            // Compared without regard to case, as "ELA" has to find the standards marked "ela".
            if (::lstrcmpi(e->d.tSubjectAbbrev.Get().c_str(), tSubject.c_str()) != 0)
                continue;
            for (const LUMTRAKTask* t : c.vTasks) {
                if (!DlgPrint::IsTaskAligned(c, *t, *e) || !t->IsAssessable(c))
                    continue;
                const uint32_t u = rStudent.Assess(t->Id())->Value();
                // The level of an ungraded task is its band, so it must be 0 to 4 to stay inside
                // vBand. Percentages are sorted by their limits: 70 falls in band 2 and 69 in band
                // 1, while 0 counts as not assessed.
                const int iBand = !t->IsGraded() ? static_cast<int>(u)
                                  : u == 0       ? 0
                                  : u < 70       ? 1
                                  : u < 80       ? 2
                                  : u < 90       ? 3
                                                 : 4;
                ++vBand[iBand];
                ++n;
            }
        }
        // The same figures in two layouts: with band labels for the full report, and as bare
        // numbers in column order for the summary.
        std::pair<std::string, std::string> r;
        for (int i = 0; i < 5; ++i) {
            r.first += "B" + std::to_string(i) + " " + std::to_string(vBand[i]) + "  ";
            r.second += std::to_string(vBand[i]) + " ";
        }
        r.first += " Count " + std::to_string(n);
        r.second += std::to_string(n);
        return r;
    };
    std::vector<std::string> vFull, vSummary;
    for (const LUMTRAKStudent* p : c.vStudents) {
        vFull.push_back(reporttest::PdfWords(QLXTestNarrow(p->d.tName.Get())));
        for (const std::wstring& t : vSubjects) {
            const auto r = tally(*p, t);
            vFull.push_back(reporttest::PdfWords(QLXTestNarrow(t) + " " + r.first));
            vSummary.push_back(
                reporttest::PdfWords(QLXTestNarrow(p->d.tName.Get()) + " " + QLXTestNarrow(t) + " " + r.second));
        }
    }
    // The transcript: a student's outcome averages (mean of the elements' rounded
    // averages of graded tasks) over each run of one outcome of the institution.
    std::vector<std::string> vTranscript;
    for (const LUMTRAKStudent* p : c.vStudents) {
        std::vector<std::pair<std::wstring, std::vector<int>>> vRuns;
        std::wstring tOutcome, tInstitution;
        for (const LUMTRAKArtic* e : c.vArtics) {
            const std::wstring tId = e->d.tId.Get();
            const std::wstring tThis = tId.substr(0, tId.find(L'.'));
            // Another outcome or another institution opens a new run, even for elements that are
            // skipped below. State Tech's ENG.3 thus leaves an empty run between ENG.1 and ENG.2
            // on one side and ENG.4 on the other, and the two County College parts are averaged
            // apart.
            if (vRuns.empty() || tThis != tOutcome || e->d.tInstitution.Get() != tInstitution)
                vRuns.push_back({tThis, {}});
            tOutcome = tThis;
            tInstitution = e->d.tInstitution.Get();
            if (tInstitution != L"County College")
                continue;
            int iSum = 0, n = 0;
            for (const LUMTRAKTask* t : c.vTasks)
                if (e->Assess(t->Id())->Value() != 0 && t->IsGraded()) {
                    // Every graded task the element references counts, assessed or not. Bo Chan
                    // has no percentages, so his elements average 0, and his runs still print a
                    // line with 0%.
                    iSum += static_cast<int>(p->Assess(t->Id())->Value());
                    ++n;
                }
            // Rounds halves up in whole numbers. The elements are rounded first and their mean is
            // rounded again below: 75 and 70 give (2 * 145 + 2) / (2 * 2) = 73. An element without
            // graded tasks adds nothing to its run, which also avoids a division by zero.
            if (n > 0)
                vRuns.back().second.push_back((2 * iSum + n) / (2 * n));
        }
        vTranscript.push_back(reporttest::PdfWords(QLXTestNarrow(p->d.tName.Get())));
        for (const auto& r : vRuns) {
            if (r.second.empty())
                continue;
            int iSum = 0;
            for (int i : r.second)
                iSum += i;
            const int n = static_cast<int>(r.second.size());
            const std::string sAverage = std::to_string((2 * iSum + n) / (2 * n)) + "%";
            vTranscript.push_back(reporttest::PdfWords("OUTCOME AVERAGE: " + QLXTestNarrow(r.first) + " " + sAverage));
            vTranscript.push_back(reporttest::PdfWords("Outcome average: " + QLXTestNarrow(r.first) + " " + sAverage));
        }
    }
    // The expected figures are complete, so the parent links are removed before the builders run
    // and the reports start from a course without them.
    c.AssignParentsTaskNull();
    const std::set<QLXString> setAll = {TEXT("A1"), TEXT("B2")};
    // Both full forms share the patterns of vFull, because listing all framework items or only the
    // aligned ones must not change the tallies.
    const struct {
        const TCHAR* pName;
        std::vector<std::string> vPatterns;
        std::function<void(const TCHAR*, bool*)> f;
    } kReports[] = {
        {TEXT("figures_academic"), vFull,
         [&](const TCHAR* p, bool* pC) {
             DlgPrint::ExecuteAcademicCompetencies(pCourse.get(), p, pC, nullptr, setSubjects, true, true);
         }},
        {TEXT("figures_academic_aligned"), vFull,
         [&](const TCHAR* p, bool* pC) {
             DlgPrint::ExecuteAcademicCompetencies(pCourse.get(), p, pC, nullptr, setSubjects, false, false);
         }},
        {TEXT("figures_academic_summary"), vSummary,
         [&](const TCHAR* p, bool* pC) {
             DlgPrint::ExecuteAcademicCompetenciesSummary(pCourse.get(), p, pC, nullptr, setSubjects);
         }},
        {TEXT("figures_transcript"), vTranscript,
         [&](const TCHAR* p, bool* pC) {
             DlgPrint::ExecuteArticulatedTranscriptArtic(pCourse.get(), p, pC, &setAll, TEXT("County College"), false);
         }},
    };
    for (const auto& r : kReports)
        reporttest::PdfWithPatterns(r.pName, r.f, r.vPatterns);

    // Every element row prints its subject whole, the bold category row too:
    // "State Standards" fits its column in bold as well as in plain type.
    for (LUMTRAKCurrElem* e : c.vCurrElems) {
        // This changes the course itself, so it has to follow the reports above. Only the printed
        // subject changes; the choice in setSubjects goes by the abbreviation and still finds the
        // same standards.
        if (::lstrcmpi(e->d.tSubjectAbbrev.Get().c_str(), L"ela") == 0)
            e->d.tSubject.Set(L"State Standards");
        else if (e->d.tSubjectAbbrev.Get() == L"Alg1")
            e->d.tSubject.Set(L"Álgebra Básica");
    }
    // The patterns with a leading "!" are the subjects short of their last letter. The blank or
    // line end required after them keeps them from matching the whole word, so they fit only a
    // subject that was cut off.
    reporttest::PdfWithPatterns(
        TEXT("figures_academic_subjects"),
        [&](const TCHAR* p, bool* pC) {
            DlgPrint::ExecuteAcademicCompetencies(pCourse.get(), p, pC, nullptr, setSubjects, true, false);
        },
        {"^ *State Standards( |$)", "^ *Álgebra Básica( |$)", "!State Standard( |$)",
         "!Álgebra Básic( |$)"});
}

// The preview paints every character where the PDF of the same report puts
// it, and its group tree names the students, for the academic competencies,
// the transcript and the gap analysis.
TEST_F(GapAcademicTest, PreviewsDrawWhereThePdfDraws)
{
    const std::set<QLXString> setSubjects = {TEXT("ELA"), TEXT("Alg1")};
    const std::set<QLXString> setAll = {TEXT("A1"), TEXT("B2")};
    // The students' names are expected in the tree of the academic competencies alone; the other
    // two reports must answer an empty tree. The gap analysis gives no picture name here, as its
    // own preview test keeps one.
    const struct {
        const char* pTitle;
        const TCHAR* pPicture;
        std::vector<std::string> vTree;
        std::function<void(const TCHAR*, bool*)> f;
    } kReports[] = {
        {"Academic Competencies", TEXT("academic_preview"), {"Ann Lee", "Bo Chan"},
         [&](const TCHAR* p, bool* pC) {
             DlgPrint::ExecuteAcademicCompetencies(pCourse.get(), p, pC, nullptr, setSubjects, true, true);
         }},
        {"Articulated Transcript", TEXT("transcript_preview"), {},
         [&](const TCHAR* p, bool* pC) {
             DlgPrint::ExecuteArticulatedTranscriptArtic(pCourse.get(), p, pC, &setAll, TEXT("County College"), true);
         }},
        {"Gap Analysis", nullptr, {},
         [&](const TCHAR* p, bool* pC) { DlgPrint::ExecuteGapAnalysis(pCourse.get(), false, p, pC); }},
    };
    for (const auto& r : kReports)
        EXPECT_EQ(r.vTree, reporttest::PreviewAsPdf(r.pTitle, r.f, dir.Path(), r.pPicture)) << r.pTitle;
}

} // namespace gapacademic
