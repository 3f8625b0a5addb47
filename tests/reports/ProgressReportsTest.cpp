// The progress, achievement, certificate, summary, segment and training-plan
// builders below the user interface: their rows as the engine receives them
// (the text image of a ".rpt" export), compared with rows written by hand.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrint.h"
#include "shell/services/TrainingAgreementInfo.h"
#include "platform/crpe/QLXCrpeTrueType.h"
#include "tests/reports/ReportPlaces.h"
#include "tests/reports/ReportTestSupport.h"

namespace progress_reports_test {

using reporttest::ImageLines;
using reporttest::ImageRows;
using Rows = std::vector<std::string>;

// 0 "Orientation" (1) before any category; "Safety" > "Shop safety" > "Wear
// goggles" (2), "Clear the bench" (3); "Welding" > "Arc basics" > "Strike an
// arc" (4), "Light the torch" (5).
const std::vector<std::wstring> kTasks = {L"T Orientation",  L"C Safety",     L"H Shop safety",
                                          L"T Wear goggles", L"T Clear the bench", L"C Welding",
                                          L"H Arc basics",   L"T Strike an arc",   L"T Light the torch"};

// Plain data for one test student; Course() turns each entry into a LUMTRAKStudent. The entry's
// position in the list matters, because the shading expected in the progress rows depends on it.
struct StudentSpec {
    const wchar_t* pName;
    const wchar_t* pId;
    // An inactive student is still added to the course and still takes up an index. The expected
    // rows just hold no line for him.
    bool bInactive;
    const wchar_t* pComment;
    // The achievement and plan rows show this as a word: 1 comes out as "Excellent", 2 as "Good"
    // and 0 as an empty text.
    uint32_t eAttend;
    // The index counts categories and headings too, so {1, 3} in kStudents puts a 3 on the
    // category "Safety" and not on a task. Tasks not listed keep the value AssessInit gives them.
    std::map<size_t, uint32_t> values;  // task index -> value
};

// Five students: one inactive, one with a nine-character id, one with a public comment.
const std::vector<StudentSpec> kStudents = {
    {L"Lee, Ann", L"A1", false, L"", 1, {{0, 2}, {3, 3}, {7, 4}, {8, 12}}},
    {L"Chan, Bo, Jr.", L"123456789", false, L"", 0, {{1, 3}}},
    {L"Diaz, Cy", L"C3", true, L"", 0, {{0, 4}, {3, 4}}},
    {L"Eve Fox", L"E4", false, L"Works safely", 2, {{0, 3}}},
    {L"Gus Hall", L"G5", false, L"", 0, {}},
};

// Adds the quotes only. A quote or comma inside the text is not escaped, so "Lee, Ann" keeps its
// comma within the quotes.
std::string Quote(const std::string& s)
{
    return "\"" + s + "\"";
}

std::string Join(const std::vector<std::string>& v)
{
    std::string r;
    // The separator goes before each element but the first, so an empty list gives an empty string
    // and there is no trailing comma. Empty elements still get their separator.
    for (size_t i = 0; i < v.size(); i++)
        r += (i ? ", " : "") + v[i];
    return r;
}

// The rows of sub-report sName in the image.
Rows SubRows(const std::string& sImage, const std::string& sName)
{
    Rows v;
    // Tells whether the lines now read belong to the wanted sub-report. It is set afresh at each
    // "SubReport " line, so rows of the main report or of another sub-report are passed over.
    bool bIn = false;
    for (const std::string& s : ImageLines(sImage)) {
        if (s.rfind("SubReport ", 0) == 0) {
            // The name has to stand between ": " and a comma, so a longer name that only begins
            // with sName does not match.
            bIn = s.find(": " + sName + ",") != std::string::npos;
            continue;
        }
        if (bIn && s.rfind("    Row ", 0) == 0) {
            const size_t i = s.find(':');
            // The fields start after the colon and one blank, hence the 2. A row line that ends at
            // its colon gives an empty row instead of a substr beyond the end, which would throw.
            v.push_back(i + 1 < s.size() ? s.substr(i + 2) : std::string());
        }
    }
    return v;
}

// Holds one small course for each test. A test calls Course() first, adjusts the tasks or adds
// segments if it needs to, and then runs a builder through Export(), whose text image is compared
// with the hand-written rows.
class ProgressReportsTest : public reporttest::ReportTest {
protected:
    void TearDown() override
    {
        // The course goes first, while the base fixture is still set up. Left to the member's own
        // destructor it would go only after the base's TearDown had run.
        reporttest::CourseFree(pCourse);
        reporttest::ReportTest::TearDown();
    }

    // Builds pCourse from the task texts and students. A test that calls it a second time frees
    // the old course with CourseFree beforehand.
    void Course(const std::vector<std::wstring>& vTasks = kTasks, const std::vector<StudentSpec>& vStudents = kStudents,
                uint8_t eNumbering = 0)
    {
        pCourse = reporttest::TinyCourse(dir / TEXT("fx.lum"), vTasks, eNumbering);
        LUMTRAKCourse& c = *pCourse;
        // Four levels are what make the summary test expect the bands 4, 3, 2, 1 and "-".
        c.heading.uAcadLevelCount = 4;
        uint32_t n = 0;
        for (LUMTRAKTask* p : c.vTasks) {
            // The threshold goes on categories and headings as well as on tasks. That is why a 3
            // on the category "Safety" counts as reached in the achievement report.
            p->d.iProficiencyThreshold = 3;
            // Headings use up no number, so the numbers run on over the tasks alone: in kTasks
            // "Wear goggles" is 2 and "Strike an arc" is 4, although their indexes are 3 and 7.
            if (!p->IsHeading())
                p->NumberSet(++n);
        }
        for (const StudentSpec& s : vStudents) {
            auto d = std::make_unique<LUMTRAKStudent::Data>();
            // Every field the spec has no value for starts as zero bytes.
            std::memset(d.get(), 0, sizeof(*d));
            d->tName.Set(s.pName);
            d->tId.Set(s.pId);
            d->bInactive = s.bInactive;
            d->tCommentPublic.Set(s.pComment);
            d->eAttend = s.eAttend;
            auto* p = new LUMTRAKStudent(c, *d, nullptr, 0);
            // This has to come before the loop below, which dereferences what Find returns for a
            // task's id without a check.
            p->AssessInit(c);
            for (const auto& [i, v] : s.values)
                p->mapAssess.Find(c.vTasks[i]->Id())->ValueSetRaw(v);
            c.Add(p);
        }
    }

    // The image of a builder's report exported to ".rpt"; the error text when it threw.
    std::string Export(const std::function<void(const TCHAR*, bool*)>& fBuild, std::string* pError = nullptr)
    {
        // Each call writes to the same name, so the file of an earlier call is deleted first.
        // Otherwise a builder that wrote nothing could pass with the rows of the one before.
        const QLXString tOut = dir / TEXT("out.rpt");
        ::DeleteFile(tOut.c_str());
        bool bCancelled = false;
        const QLXTestError e = QLXTestCatch([&] { fBuild(tOut.c_str(), &bCancelled); });
        if (pError != nullptr)
            *pError = e.bThrown ? QLXTestNarrow(e.Text()) : std::string();
        else
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        // Checked after a throw as well: a builder that fails must not report itself as cancelled.
        EXPECT_FALSE(bCancelled);
        return e.bThrown ? std::string() : QLXTestReadFile(tOut);
    }

    // The builders get this as a bare pointer, so it has to stay in place until Export() returns.
    std::unique_ptr<LUMTRAKCourse> pCourse;
};

// A progress row: name, masked id, cells, shading, page, then the nine titles.
std::string ProgressRow(const std::string& sName, const std::string& sId, const std::string& sCells, int iBack,
                        int iPage, const std::vector<std::string>& vTitles)
{
    // Name, id and cells are texts and get quotes; shading and page are numbers and stand bare.
    std::vector<std::string> v = {Quote(sName), Quote(sId), Quote(sCells), std::to_string(iBack),
                                  std::to_string(iPage)};
    for (const std::string& t : vTitles)
        v.push_back(Quote(t));
    return Join(v);
}

TEST_F(ProgressReportsTest, ProgressRowsMapEveryCellToItsTaskColumn)
{
    Course();
    // Columns: Orientation, gap, goggles, bench, gap, arc, torch; numbers 1, 2, 3, 4, 5 downwards.
    const std::string b7(7, ' ');
    // A number is set as three characters, right-aligned and written downwards, so a one-digit
    // number appears in the third title line. The blanks at the second and fifth places are the
    // gap columns, and the other six lines are blank throughout.
    const std::vector<std::string> vTitles = {b7, b7, "1 23 45", b7, b7, b7, b7, b7, b7};
    // Ann's values 2, 3, 0, 4 and 12 become "2", "3", "-", "4" and "*", with a blank at each gap.
    // Bo's only value sits on a category, which has no column, so his cells are all "-". The
    // shading is the student's index modulo 2, and the nine-character id shows only its last two
    // characters.
    const Rows vExpected = {
        // Ann Lee's 12 on an ungraded task does not fit its cell.
        ProgressRow("Lee, Ann", "A1", "2 3- 4*", 0, 1, vTitles),
        ProgressRow("Chan, Bo, Jr.", "*******89", "- -- --", 1, 1, vTitles),
        // Cy Diaz (index 2) is inactive; Eve Fox keeps her own odd index.
        ProgressRow("Eve Fox", "E4", "3 -- --", 1, 1, vTitles),
        ProgressRow("Gus Hall", "G5", "- -- --", 0, 1, vTitles),
    };
    EXPECT_EQ(vExpected, ImageRows(Export([&](const TCHAR* p, bool* b) {
                  DlgPrint::ExecuteProgress(pCourse.get(), p, b, nullptr);
              })));
    const std::string sImage = Export([&](const TCHAR* p, bool* b) {
        DlgPrint::ExecuteProgressWithoutNames(pCourse.get(), p, b, nullptr);
    });
    EXPECT_EQ(vExpected, ImageRows(sImage)) << "the same rows for the template without names";
    // The rows are equal for both builders, so the template's name is what shows that the other
    // layout was used.
    EXPECT_NE(std::string::npos, sImage.find("lumprog1.rpt"));
    EXPECT_NE(std::string::npos, sImage.find("Legend String = \"1-Aware of Task")) << sImage;
}

// A page takes 40 columns of one character or 20 columns of four. The cases stand right at these
// limits, and one goes a single column beyond.
TEST_F(ProgressReportsTest, ProgressPagesSplitAtTheColumnsPerPage)
{
    struct Case {
        const char* pName;
        bool bGraded;
        size_t iTasks;
        Rows vRows;
    };
    const std::string s40(40, '-');
    // The first cell is the graded 85, right-aligned in four characters. The other 19 tasks are
    // ungraded and unassessed, but take four characters as well, since one graded task widens
    // every column.
    const std::string s20 = [] {
        std::string s;
        for (int i = 0; i < 20; i++)
            s += i == 0 ? " 85%" : "----";
        return s;
    }();
    // Sequential numbers 1 to 41 written downwards, one character a column.
    std::string t1, t2, t1b, t2b;
    // In "%3d" the characters 1 and 2 are the tens and the units: 7 adds a blank to t1 and "7" to
    // t2. Number 41 starts the second page, so its "4" and "1" go to t1b and t2b.
    for (int i = 1; i <= 41; i++) {
        const std::string n = QLXTestNarrow(QLXStringFormat(8, TEXT("%3d"), i));
        (i <= 40 ? t1 : t1b) += n[1];
        (i <= 40 ? t2 : t2b) += n[2];
    }
    // Builds nine title lines of n blanks and replaces the second and third, which hold the tens
    // and units. The hundreds line stays blank, as no number here reaches 100.
    const auto titles = [](size_t n, const std::string& a, const std::string& b) {
        std::vector<std::string> v(9, std::string(n, ' '));
        v[1] = a;
        v[2] = b;
        return v;
    };
    // The second page repeats the student's name, id and shading and carries only the columns left
    // over, here one "-" under number 41.
    const std::vector<Case> vCases = {
        {"40 columns fill one page", false, 40,
         {ProgressRow("Lee, Ann", "A1", s40, 0, 1, titles(40, t1, t2))}},
        {"41 columns give a second page of one column", false, 41,
         {ProgressRow("Lee, Ann", "A1", s40, 0, 1, titles(40, t1, t2)),
          ProgressRow("Lee, Ann", "A1", "-", 0, 2, titles(1, t1b, t2b))}},
        {"a graded task makes 20 columns of four", true, 20,
         {ProgressRow("Lee, Ann", "A1", s20, 0, 1, titles(20, t1.substr(0, 20), t2.substr(0, 20)))}},
    };
    for (const Case& c : vCases) {
        // On the first pass there is no course yet; on later ones this frees the course of the
        // case before.
        reporttest::CourseFree(pCourse);
        // All tasks are plain ones with no category between them, so there are no gap columns and
        // the column count equals the task count.
        Course(std::vector<std::wstring>(c.iTasks, L"T Task"),
               {{L"Lee, Ann", L"A1", false, L"", 0, c.bGraded ? std::map<size_t, uint32_t>{{0, 85}}
                                                               : std::map<size_t, uint32_t>{}}});
        // Course() sets no graded flag, so it is set here, before the export. Only the first task
        // gets it, also in the 20-column case.
        pCourse->vTasks[0]->d.bGraded = c.bGraded;
        const std::string sImage = Export([&](const TCHAR* p, bool* b) {
            DlgPrint::ExecuteProgress(pCourse.get(), p, b, nullptr);
        });
        EXPECT_EQ(c.vRows, ImageRows(sImage)) << c.pName;
        EXPECT_NE(std::string::npos, sImage.find(c.bGraded ? "lumprgg0.rpt" : "lumprog.rpt")) << c.pName;
        if (c.bGraded) {
            EXPECT_NE(std::string::npos, sImage.find("\"Proficiencies are expressed as percentages.\"")) << sImage;
        }
    }
}

// Checks the column list itself, which holds indexes into vTasks with -1 for a gap, and then the
// titles built from outline numbers.
TEST_F(ProgressReportsTest, ColumnsFollowRunsOfAssessableTasksBySegment)
{
    Course();
    std::vector<int32_t> v;
    DlgPrint::ColumnTasks(*pCourse, v, nullptr);
    // The categories and headings at 1, 2, 5 and 6 have no columns; a single -1 stands where they
    // interrupt the tasks. There is no -1 at the end.
    EXPECT_EQ((std::vector<int32_t>{0, -1, 3, 4, -1, 7, 8}), v);
    // Two segments sharing "Clear the bench": it is listed once in each.
    LUMTRAKSeg* pA = reporttest::SegmentAdd(*pCourse, 1, L"First", true, {3, 4});
    LUMTRAKSeg* pB = reporttest::SegmentAdd(*pCourse, 2, L"Second", true, {4, 7});
    const std::vector<LUMTRAKSeg*> vSegs = {pA, pB};
    v.clear();
    DlgPrint::ColumnTasks(*pCourse, v, &vSegs);
    // With segments, each one is closed by a -1, the last included. The second segment has another
    // gap inside, because "Clear the bench" (4) and "Strike an arc" (7) lie in different
    // categories.
    EXPECT_EQ((std::vector<int32_t>{3, 4, -1, 4, -1, 7, -1}), v);
    EXPECT_FALSE(DlgPrint::ColumnTasksGraded(*pCourse, &vSegs));
    // Task 7 belongs to the second segment. One graded task among the segments' columns is enough
    // to turn the answer.
    pCourse->vTasks[7]->d.bGraded = 1;
    EXPECT_TRUE(DlgPrint::ColumnTasksGraded(*pCourse, &vSegs));
    // Outline numbering: the number text downwards, padded to nine lines.
    reporttest::CourseFree(pCourse);
    Course(kTasks, {{L"Lee, Ann", L"A1", false, L"", 0, {}}}, 2);
    const Rows vRows = ImageRows(Export([&](const TCHAR* p, bool* b) {
        DlgPrint::ExecuteProgress(pCourse.get(), p, b, nullptr);
    }));
    ASSERT_EQ(1u, vRows.size());
    std::vector<std::string> vTitles(9, std::string(7, ' '));
    const int aColumns[] = {0, -1, 3, 4, -1, 7, 8};
    // Turns the texts on their side: k is the column across and i the line down, so character i of
    // a task's number text lands in title i at place k. Outline texts start at the first line,
    // unlike the right-aligned sequential numbers. A gap gives an empty text and so nine blanks.
    for (size_t k = 0; k < 7; k++) {
        const std::string t =
            aColumns[k] < 0 ? std::string() : QLXTestNarrow(pCourse->vTasks[static_cast<size_t>(aColumns[k])]->tNumberText);
        for (size_t i = 0; i < 9; i++)
            vTitles[i][k] = i < t.size() ? t[i] : ' ';
    }
    EXPECT_EQ(ProgressRow("Lee, Ann", "A1", "- -- --", 0, 1, vTitles), vRows[0]);
}

// An achievement row: the student's five fields, the task's four, the mark, the shading, the comment.
std::string TrakRow(const std::string& sStudent, const std::string& sTask, const std::string& sAssess, int iBack,
                    const std::string& sComment = "")
{
    // The last field is -1 when there is no comment and 0 when there is one, so a row with "Works
    // safely" ends in 0.
    return sStudent + ", " + sTask + ", " + Quote(sAssess) + ", " + std::to_string(iBack) + ", " + Quote(sComment) +
           ", " + (sComment.empty() ? "-1" : "0");
}

TEST_F(ProgressReportsTest, AchievementRowsShowWhatEachStudentReached)
{
    Course();
    const std::string ann = "\"Lee, Ann\", \"A1\", \"00/00/00\", \"00/00/00\", \"Excellent\"";
    const std::string bo = "\"Chan, Bo, Jr.\", \"123456789\", \"00/00/00\", \"00/00/00\", \"\"";
    const std::string eve = "\"Eve Fox\", \"E4\", \"00/00/00\", \"00/00/00\", \"Good\"";
    // The separator row is written as a category without number or text, so it can be told from a
    // real category only by its empty description.
    const std::string blank = "\"C\", 0, \"\", \"\"";
    // A mark is listed when it is at or above the threshold of 3. The 12 appears in full here,
    // while the progress report has to show it as "*". Bo's 3 lies on "Safety" itself, so his
    // category and heading are printed but no task line.
    const Rows vExpected = {
        // Ann: Orientation 2 is below 3; goggles 3 equals it; the bench (0) is left out.
        TrakRow(ann, "\"C\", 0, \"\", \"Safety\"", "", 0),
        TrakRow(ann, "\"H\", 0, \"\", \"Shop safety\"", "", 0),
        TrakRow(ann, "\"T\", 0, \"   2.\", \"Wear goggles\"", "3", 1),
        // A later category of the same student comes after a separator row.
        TrakRow(ann, blank, "", 0),
        TrakRow(ann, "\"C\", 0, \"\", \"Welding\"", "", 0),
        TrakRow(ann, "\"H\", 0, \"\", \"Arc basics\"", "", 0),
        TrakRow(ann, "\"T\", 0, \"   4.\", \"Strike an arc\"", "4", 1),
        TrakRow(ann, "\"T\", 0, \"   5.\", \"Light the torch\"", "12", 0),
        // Bo reached his category's threshold: its heading is printed by the parent rule.
        TrakRow(bo, "\"C\", 0, \"\", \"Safety\"", "", 0),
        TrakRow(bo, "\"H\", 0, \"\", \"Shop safety\"", "", 0),
        // Eve's first row is no category: the shading goes on from Bo's rows.
        TrakRow(eve, "\"T\", 0, \"   1.\", \"Orientation\"", "3", 1, "Works safely"),
        // Gus reached nothing and has no rows.
    };
    const std::string sImage = Export([&](const TCHAR* p, bool* b) {
        DlgPrint::ExecuteTRAK(pCourse.get(), p, b, nullptr);
    });
    EXPECT_EQ(vExpected, ImageRows(sImage));
    // The set holds full ids, not the masked form that the progress report prints.
    const std::set<QLXString> setBo = {TEXT("123456789")};
    // Rows 8 and 9 of the list above are Bo's two. These offsets must be moved if rows are added
    // or removed before them.
    EXPECT_EQ(Rows(vExpected.begin() + 8, vExpected.begin() + 10), ImageRows(Export([&](const TCHAR* p, bool* b) {
                  DlgPrint::ExecuteTRAK(pCourse.get(), p, b, &setBo);
              })));
}

TEST_F(ProgressReportsTest, CertificatesGiveTheNameInReadingOrderAndTheShortId)
{
    Course();
    struct Name {
        const wchar_t* pStored;
        const wchar_t* pReading;
    };
    // The stored name is split at its first two commas into last name, first name and suffix,
    // which are joined as first, last, suffix with a blank between. An absent part leaves its
    // blank behind: "Lee, Ann" ends in one and "Eve Fox" also begins with one. Blanks after a
    // comma are dropped, a blank before one stays, and a third comma belongs to the suffix.
    for (const Name& n : {Name{L"Lee, Ann", L"Ann Lee "}, Name{L"Chan, Bo, Jr.", L"Bo Chan Jr."},
                          Name{L"Chan,  Bo ,Jr, II", L"Bo  Chan Jr, II"}, Name{L"Eve Fox", L" Eve Fox "}})
        EXPECT_EQ(std::wstring(n.pReading), DlgPrint::NameReadingOrder(n.pStored)) << QLXTestNarrow(n.pStored);
    LUMTRAKConfiguration settings;
    LUMTRAKConfiguration* pSaved = pLUMTRAKConfiguration;
    // The global pointer refers to a local object from here until it is put back at the end. The
    // checks in between have to be EXPECTs, since a failing ASSERT would return and leave the
    // pointer dangling.
    pLUMTRAKConfiguration = &settings;
    for (bool bShortId : {false, true}) {
        settings.bStudentIdOnCertificate = bShortId;
        // With the setting off the id field is still written, but empty. With it on, a long id is
        // cut to its last two characters, "123456789" to "89", while "A1" stays whole.
        const auto id = [&](const char* p) { return Quote(bShortId ? p : ""); };
        // Each active student gets a certificate, whatever was achieved: Gus has no assessments
        // and is listed all the same.
        const Rows vExpected = {
            Join({Quote("Lee, Ann"), Quote("Ann Lee "), id("A1"), Quote("00/00/00"), Quote("00/00/00"),
                  Quote("Excellent")}),
            Join({Quote("Chan, Bo, Jr."), Quote("Bo Chan Jr."), id("89"), Quote("00/00/00"), Quote("00/00/00"),
                  Quote("")}),
            Join({Quote("Eve Fox"), Quote(" Eve Fox "), id("E4"), Quote("00/00/00"), Quote("00/00/00"),
                  Quote("Good")}),
            Join({Quote("Gus Hall"), Quote(" Gus Hall "), id("G5"), Quote("00/00/00"), Quote("00/00/00"),
                  Quote("")}),
        };
        const std::string sImage = Export([&](const TCHAR* p, bool* b) {
            DlgPrint::ExecuteCertificate(pCourse.get(), p, b, nullptr);
        });
        EXPECT_EQ(vExpected, ImageRows(sImage)) << bShortId;
        EXPECT_NE(std::string::npos, sImage.find("lumcert3.rpt"));
    }
    pLUMTRAKConfiguration = pSaved;
}

// The installation's default settings for as long as it lives.
struct DefaultSettings {
    LUMTRAKConfiguration settings;
    // Members are initialised before the constructor's body runs, so this keeps the old pointer
    // before the body replaces it. Setting the pointer in an initialiser above this one would lose
    // the old value.
    LUMTRAKConfiguration* pSaved = pLUMTRAKConfiguration;
    DefaultSettings() { pLUMTRAKConfiguration = &settings; }
    // Runs on every way out of the test, also after a failed ASSERT, so the global does not
    // outlive the settings it points to.
    ~DefaultSettings() { pLUMTRAKConfiguration = pSaved; }
};

// The certificate, the progress report and the achievement report in their
// previews place every text where their PDFs do (the certificate's centred
// names, the progress report's columns of task numbers); the certificates'
// group tree names the students.
TEST_F(ProgressReportsTest, PreviewsDrawWhereThePdfDraws)
{
    Course();
    DefaultSettings settings;
    using Build = std::function<void(const TCHAR*, bool*)>;
    const Build fCertificate = [&](const TCHAR* p, bool* b) {
        DlgPrint::ExecuteCertificate(pCourse.get(), p, b, nullptr);
    };
    const Build fProgress = [&](const TCHAR* p, bool* b) { DlgPrint::ExecuteProgress(pCourse.get(), p, b, nullptr); };
    const Build fTRAK = [&](const TCHAR* p, bool* b) { DlgPrint::ExecuteTRAK(pCourse.get(), p, b, nullptr); };
    // The list is compared in order here: the tree follows the order of the students in the course
    // and leaves out the inactive one.
    EXPECT_EQ((std::vector<std::string>{"Lee, Ann", "Chan, Bo, Jr.", "Eve Fox", "Gus Hall"}),
              reporttest::PreviewAsPdf("Certificate Report", fCertificate, dir.Path(), TEXT("certificate_preview")))
        << "the group tree: a certificate a student";
    reporttest::PreviewAsPdf("Progress Report", fProgress, dir.Path(), TEXT("progress_preview"));
    reporttest::PreviewAsPdf("Student Achievement Report", fTRAK, dir.Path(), nullptr);
}

// Names in many scripts and tasks with signs: the certificate and the
// progress report print them as typed, their previews at the PDF's places
// (the faces beyond WinAnsi included), and the certificates' group tree
// names every student as typed.
TEST_F(ProgressReportsTest, NamesInEveryScriptPrintAsTyped)
{
    const std::vector<std::wstring> vTasks = {L"C Métallurgie – Sécurité", L"H Shop’s safety", L"T Cut 1½ in at 90°",
                                              L"T Budget €5", L"T Lắp ráp mối hàn"};
    const wchar_t* const kNames[] = {L"Nguyễn Thị Ánh", L"Trần Văn Đức", L"José Peña", L"Łukasz Wiśniewski",
                                     L"Oğuz Çelik", L"Ольга Петрова", L"王芳"};
    const wchar_t* const kIds[] = {L"N1", L"N2", L"N3", L"N4", L"N5", L"N6", L"N7"};
    std::vector<StudentSpec> vStudents;
    // Indexes 2 and 4 are tasks in this course's list; 0 and 1 are the category and the heading.
    // Each student gets the same two values, as only the texts matter.
    for (size_t i = 0; i < 7; ++i)
        vStudents.push_back({kNames[i], kIds[i], false, L"", 0, {{2, 3}, {4, 2}}});
    Course(vTasks, vStudents);
    DefaultSettings settings;
    using Build = std::function<void(const TCHAR*, bool*)>;
    const Build fCertificate = [&](const TCHAR* p, bool* b) {
        DlgPrint::ExecuteCertificate(pCourse.get(), p, b, nullptr);
    };
    const Build fProgress = [&](const TCHAR* p, bool* b) { DlgPrint::ExecuteProgress(pCourse.get(), p, b, nullptr); };
    const std::vector<std::string> vTree =
        reporttest::PreviewAsPdf("Certificate Report", fCertificate, dir.Path(), TEXT("certificate_names_preview"));
    std::vector<std::string> vExpected;
    // The expected names are converted to UTF-8 to match the tree's texts. The length of -1 makes
    // the call convert the terminating null too.
    for (const wchar_t* p : kNames) {
        char a[256] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, p, -1, a, sizeof(a), nullptr, nullptr);
        vExpected.push_back(a);
    }
    // Both lists are sorted, so this test checks which names the tree holds and not their order.
    std::sort(vExpected.begin(), vExpected.end());
    std::vector<std::string> vSorted = vTree;
    std::sort(vSorted.begin(), vSorted.end());
    EXPECT_EQ(vExpected, vSorted) << "the group tree: a certificate a student";
    reporttest::PreviewAsPdf("Progress Report", fProgress, dir.Path(), TEXT("progress_names_preview"));
    // Every name on the certificates' pages as typed (the Chinese one where a face has it).
    const QLXString tPdf = dir / TEXT("names.pdf");
    bool bCancelled = false;
    const QLXTestError e = QLXTestCatch([&] { fCertificate(tPdf.c_str(), &bCancelled); });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    const std::string sPdf = QLXTestReadFile(tPdf);
    // Kept beside the tests, for a look at its pages.
    ::CopyFile(tPdf.c_str(), (reporttest::TestFolder() + TEXT("\\certificate_names.pdf")).c_str(), FALSE);
    // The text of seven pages, one certificate a student, is gathered first. A name may therefore
    // be found on whichever page it stands.
    std::string sAll;
    for (size_t i = 0; i < 7; ++i)
        for (const reporttest::PlacedText& t : reporttest::PdfPageTexts(sPdf, i))
            sAll += t.sText + "\n";
    for (std::string s : vExpected) {
        // When no face has a glyph for the first character of the Chinese name, the PDF is
        // expected to give two replacement characters, one for each character of the name. Only
        // the first character is asked for.
        if (s == "\xE7\x8E\x8B\xE8\x8A\xB3" && !QLXCrpeHasGlyph(0x738B))
            s = "\xEF\xBF\xBD\xEF\xBF\xBD";
        EXPECT_NE(std::string::npos, sAll.find(s)) << s << "\n" << sAll;
    }
    // Looks for the names with their marks stripped from the letters. A PDF that replaced a letter
    // by its plain look-alike would fail here.
    for (const char* pLookAlike : {"Lukasz", "Wisniewski", "Oguz", "Duc"})
        EXPECT_EQ(std::string::npos, sAll.find(pLookAlike)) << pLookAlike;
}

// The progress report, the certificates and the achievement report hold
// what the course says of each active student (names, ids, the progress
// cells of the assessable tasks, the tasks achieved); the patterns go beside
// the PDFs for the figures check.
TEST_F(ProgressReportsTest, PdfFiguresComeFromTheCourse)
{
    Course();
    DefaultSettings settings;
    const std::string sCourse = "^ *" + reporttest::PdfWords("Welding I, B - W-101") + "$";
    // These lists are filled for each student below and handed over at the end. A pattern
    // beginning with "!" is for text that the PDF must not hold.
    std::vector<std::string> vProgress = {sCourse}, vCertificate = {"!Welding I,  ", "!Illegal"}, vTRAK = {sCourse};
    for (const LUMTRAKStudent* p : pCourse->vStudents) {
        const std::string sName = QLXTestNarrow(p->d.tName.Get());
        if (p->d.bInactive) {
            // An inactive student is expected in none of the three reports, so the name is ruled
            // out in each list.
            for (auto* v : {&vProgress, &vCertificate, &vTRAK})
                v->push_back("!" + reporttest::PdfWords(sName));
            continue;
        }
        // A cell a task column: the level's digit, "-" when not assessed, "*" when it is wider than its cell.
        std::string sCells;
        for (const LUMTRAKTask* t : pCourse->vTasks) {
            if (t->IsCategory() || t->IsHeading())
                continue;
            const uint32_t u = p->Assess(t->Id())->Value();
            // The cell rule is worked out again from the course's values, not taken from a
            // builder: 0 gives "-", 4 gives "4" and 12 gives "*".
            sCells += u == 0 ? std::string("-") : u < 10 ? std::to_string(u) : std::string("*");
            sCells += ' ';
        }
        vProgress.push_back(reporttest::PdfWords(sName) + " .* " + reporttest::PdfWords(sCells, " *") + "$");
        // Puts the name in reading order without DlgPrint::NameReadingOrder, so that the check
        // does not rest on the code under test. "Chan, Bo, Jr." leaves the rest "Bo, Jr." and
        // becomes "Bo Chan Jr."; a name without a comma is taken as it is.
        const size_t c = sName.find(", ");
        std::string sReading = sName;
        if (c != std::string::npos) {
            const std::string sRest = sName.substr(c + 2);
            const size_t d = sRest.find(", ");
            sReading = sRest.substr(0, d) + " " + sName.substr(0, c) +
                       (d != std::string::npos ? " " + sRest.substr(d + 2) : "");
        }
        vCertificate.push_back("^ *" + reporttest::PdfWords(sReading) + "$");
        // The achievement report: the tasks at or above their threshold, a student without one left out.
        bool bAchieved = false;
        for (const LUMTRAKTask* t : pCourse->vTasks) {
            const uint32_t u = p->Assess(t->Id())->Value();
            // Categories and headings count here, though they add no task pattern below. Bo has
            // reached only the category "Safety", and this is what makes his name expected in the
            // report.
            bAchieved = bAchieved || u >= static_cast<uint32_t>(t->d.iProficiencyThreshold);
            if (!t->IsCategory() && !t->IsHeading() && u >= static_cast<uint32_t>(t->d.iProficiencyThreshold))
                vTRAK.push_back(reporttest::PdfWords(std::to_string(t->Number()) + ". " +
                                                     QLXTestNarrow(t->d.tDescription.Get()) + " " + std::to_string(u)) +
                                "$");
        }
        // For a student who reached nothing, such as Gus, the same pattern is turned round by a
        // leading "!".
        vTRAK.push_back((bAchieved ? "" : "!") + reporttest::PdfWords(sName) + " +" +
                        reporttest::PdfWords(QLXTestNarrow(p->d.tId.Get())) + "$");
    }
    // The patterns are held by reference, so the three lists must live as long as this array. The
    // loop above has already filled them.
    const struct {
        const TCHAR* pName;
        const std::vector<std::string>& vPatterns;
        std::function<void(const TCHAR*, bool*)> f;
    } kReports[] = {
        {TEXT("figures_progress"), vProgress,
         [&](const TCHAR* p, bool* b) { DlgPrint::ExecuteProgress(pCourse.get(), p, b, nullptr); }},
        {TEXT("figures_certificate"), vCertificate,
         [&](const TCHAR* p, bool* b) { DlgPrint::ExecuteCertificate(pCourse.get(), p, b, nullptr); }},
        {TEXT("figures_achievement"), vTRAK,
         [&](const TCHAR* p, bool* b) { DlgPrint::ExecuteTRAK(pCourse.get(), p, b, nullptr); }},
    };
    for (const auto& r : kReports)
        reporttest::PdfWithPatterns(r.pName, r.f, r.vPatterns);
}

// A summary row: band text, total, then the values of columns 1 to 40 (empty unless given).
std::string SummaryRow(const std::string& sAssess, const std::vector<std::string>& vTitles, const std::string& sTotal,
                       const std::map<int, std::string>& values, int iPage)
{
    std::vector<std::string> v = {Quote("W-101"), Quote(sAssess)};
    for (const std::string& t : vTitles)
        v.push_back(Quote(t));
    v.push_back(Quote(sTotal));
    // Columns are counted from 1. One without an entry gives an empty text, not "0", and this
    // holds for gaps and for places beyond the last task alike.
    for (int k = 1; k <= 40; k++) {
        auto it = values.find(k);
        v.push_back(Quote(it != values.end() ? it->second : ""));
    }
    // Unlike the progress row, the page is a quoted text of three characters, so page 1 reads "
    // 1".
    v.push_back(Quote(QLXTestNarrow(QLXStringFormat(8, TEXT("%3d"), iPage))));
    return Join(v);
}

TEST_F(ProgressReportsTest, SummaryCountsEveryBandFromTheLevelCountDown)
{
    std::vector<StudentSpec> v = kStudents;
    // Replaces Ann's 12 by 4, so that each mark falls into one of the bands from 4 down to 1.
    v[0].values[8] = 4;
    Course(kTasks, v);
    const std::string b7(7, ' ');
    const std::vector<std::string> t = {b7, b7, "1 23 45", b7, b7, b7, b7, b7, b7};
    // Columns: 1 Orientation, 2 gap, 3 goggles, 4 bench, 5 gap, 6 arc, 7 torch; four active students.
    const Rows vExpected = {
        SummaryRow("4", t, "2", {{6, "1"}, {7, "1"}}, 1),
        SummaryRow("3", t, "2", {{1, "1"}, {3, "1"}}, 1),
        SummaryRow("2", t, "1", {{1, "1"}}, 1),
        SummaryRow("1", t, "0", {}, 1),
        SummaryRow("-", t, "15", {{1, "2"}, {3, "3"}, {4, "4"}, {6, "3"}, {7, "3"}}, 1),
    };
    EXPECT_EQ(vExpected, ImageRows(Export([&](const TCHAR* p, bool* b) {
                  DlgPrint::ExecuteSummary(pCourse.get(), p, b, nullptr);
              })));
    // A level count of 7 asks for a band the summary has not: no report starts.
    pCourse->heading.uAcadLevelCount = 7;
    std::string sError;
    Export([&](const TCHAR* p, bool* b) { DlgPrint::ExecuteSummary(pCourse.get(), p, b, nullptr); }, &sError);
    EXPECT_NE(std::string::npos, sError.find("TaskSummary::Legend()")) << sError;
    // The failed build must not leave a print job open in the engine.
    EXPECT_EQ(0, reporttest::Engine("jobs"));
}

TEST_F(ProgressReportsTest, SummaryOfGradedColumnsAddsTheStatisticsAndASecondPage)
{
    std::vector<StudentSpec> v = {{L"Lee, Ann", L"A1", false, L"", 0, {{0, 80}, {40, 100}}},
                                  {L"Chan, Bo", L"B2", false, L"", 0, {{0, 90}}},
                                  {L"Diaz, Cy", L"C3", false, L"", 0, {}}};
    // 41 tasks in a row without categories: 40 fill the first page, and the last one becomes
    // column 1 of the second.
    Course(std::vector<std::wstring>(41, L"T Task"), v);
    pCourse->vTasks[0]->d.bGraded = 1;
    pCourse->vTasks[40]->d.bGraded = 1;
    std::string t1, t2;
    for (int i = 1; i <= 40; i++) {
        const std::string n = QLXTestNarrow(QLXStringFormat(8, TEXT("%3d"), i));
        t1 += n[1];
        t2 += n[2];
    }
    const std::vector<std::string> p1 = {std::string(40, ' '), t1, t2, std::string(40, ' '), std::string(40, ' '),
                                         std::string(40, ' '), std::string(40, ' '), std::string(40, ' '),
                                         std::string(40, ' ')};
    const std::vector<std::string> p2 = {" ", "4", "1", " ", " ", " ", " ", " ", " "};
    // Columns 2 to 40 are ungraded tasks that none of the three students has a mark for, so each
    // counts 3 in the lowest band. In column 1 only Cy has none, hence the "1" in zeros1.
    std::map<int, std::string> zeros;
    for (int k = 2; k <= 40; k++)
        zeros[k] = "3";
    std::map<int, std::string> zeros1 = zeros;
    zeros1[1] = "1";
    // Mixed counts (graded and digits) give the mixed legend.
    const Rows vExpected = {
        SummaryRow("90-100% or 4", p1, "2", {{1, "1"}}, 1),
        SummaryRow("80-89% or 3", p1, "1", {{1, "1"}}, 1),
        SummaryRow("70-79% or 2", p1, "0", {}, 1),
        SummaryRow("1-69% or 1", p1, "0", {}, 1),
        SummaryRow("0% or -", p1, "120", zeros1, 1),
        SummaryRow("Avg", p1, "", {{1, "57"}}, 1),
        SummaryRow("Std Dev", p1, "", {{1, "40"}}, 1),
        SummaryRow("Avg NZ", p1, "", {{1, "85"}}, 1),
        SummaryRow("Std Dev NZ", p1, "", {{1, "5"}}, 1),
        SummaryRow("90-100% or 4", p2, "2", {{1, "1"}}, 2),
        SummaryRow("80-89% or 3", p2, "1", {}, 2),
        SummaryRow("70-79% or 2", p2, "0", {}, 2),
        SummaryRow("1-69% or 1", p2, "0", {}, 2),
        SummaryRow("0% or -", p2, "120", {{1, "2"}}, 2),
        SummaryRow("Avg", p2, "", {{1, "33"}}, 2),
        SummaryRow("Std Dev", p2, "", {{1, "47"}}, 2),
        SummaryRow("Avg NZ", p2, "", {{1, "100"}}, 2),
        SummaryRow("Std Dev NZ", p2, "", {{1, "0"}}, 2),
    };
    EXPECT_EQ(vExpected, ImageRows(Export([&](const TCHAR* p, bool* b) {
                  DlgPrint::ExecuteSummary(pCourse.get(), p, b, nullptr);
              })));
}

// Sixteen segments, numbered 1 to 16, the first two marked for reports;
// segment k holds "Orientation" when k is odd, segment 15 holds "Strike an arc".
std::vector<LUMTRAKSeg*> SixteenSegments(LUMTRAKCourse& c)
{
    std::vector<LUMTRAKSeg*> v;
    for (uint32_t k = 1; k <= 16; k++) {
        std::vector<size_t> vTasks;
        if (k % 2 == 1)
            vTasks.push_back(0);
        // "Wear goggles" is in the two neighbouring segments 1 and 2, which fills the first two
        // named columns of its row.
        if (k == 1 || k == 2)
            vTasks.push_back(3);
        // "Strike an arc" is in segment 2 as well as in 15, so its row has one segment in a named
        // column and one past them.
        if (k == 2)
            vTasks.push_back(7);
        if (k == 15)
            vTasks.push_back(7);
        v.push_back(reporttest::SegmentAdd(c, k, (L"Part " + std::to_wstring(k)).c_str(), k <= 2, vTasks));
    }
    return v;
}

// The keys of named count from 0, so segment k stands at k - 1. There are 14 named columns;
// segments beyond them go into sOverflow as text.
std::string SegRow(const std::string& sTask, int iBack, int iCount, const std::map<int, std::string>& named,
                   const std::string& sOverflow)
{
    std::vector<std::string> v = {sTask, std::to_string(iBack), std::to_string(iCount)};
    for (int k = 0; k < 14; k++) {
        auto it = named.find(k);
        v.push_back(Quote(it != named.end() ? it->second : ""));
    }
    v.push_back(Quote(sOverflow));
    return Join(v);
}

TEST_F(ProgressReportsTest, SegmentationListsTheSegmentsOfEveryTask)
{
    Course();
    const std::vector<LUMTRAKSeg*> vSegs = SixteenSegments(*pCourse);
    // The separator row carries a count of 1 although it names no segment, whereas categories and
    // headings carry 0.
    const std::string blank = SegRow("\"C\", 0, \"\", \"\"", 0, 1, {}, "");
    // "Orientation" is in the eight odd segments from 1 to 15. Seven of them have named columns,
    // 15 goes to the last field, and the count is 8.
    const Rows vExpected = {
        SegRow("\"T\", 0, \"   1.\", \"Orientation\"", 0, 8,
               {{0, "1"}, {2, "3"}, {4, "5"}, {6, "7"}, {8, "9"}, {10, "11"}, {12, "13"}}, "15"),
        blank,
        SegRow("\"C\", 0, \"\", \"Safety\"", 0, 0, {}, ""),
        SegRow("\"H\", 0, \"\", \"Shop safety\"", 0, 0, {}, ""),
        SegRow("\"T\", 0, \"   2.\", \"Wear goggles\"", 1, 2, {{0, "1"}, {1, "2"}}, ""),
        SegRow("\"T\", 0, \"   3.\", \"Clear the bench\"", 0, 0, {}, ""),
        blank,
        SegRow("\"C\", 0, \"\", \"Welding\"", 0, 0, {}, ""),
        SegRow("\"H\", 0, \"\", \"Arc basics\"", 0, 0, {}, ""),
        // The 15th segment is past the named columns but counts.
        SegRow("\"T\", 0, \"   4.\", \"Strike an arc\"", 1, 2, {{1, "2"}}, "15"),
        SegRow("\"T\", 0, \"   5.\", \"Light the torch\"", 0, 0, {}, ""),
    };
    EXPECT_EQ(vExpected, ImageRows(Export([&](const TCHAR* p, bool* b) {
                  DlgPrint::ExecuteSegmentation(pCourse.get(), p, b, &vSegs);
              })));
}

TEST_F(ProgressReportsTest, SegmentedProgressSumsEachSegmentWithTheOnesBefore)
{
    std::vector<StudentSpec> v = {{L"Lee, Ann", L"A1", false, L"", 0, {{0, 80}, {3, 90}, {7, 0}}},
                                  {L"Diaz, Cy", L"C3", true, L"", 0, {}},
                                  {L"Gus Hall", L"G5", false, L"", 0, {}}};
    Course(kTasks, v);
    // Tasks 0, 3 and 7 are graded. Task 4 stays ungraded, so it adds nothing to the figures
    // although the second segment holds it.
    for (size_t i : {0, 3, 7})
        pCourse->vTasks[i]->d.bGraded = 1;
    LUMTRAKSeg* pA = reporttest::SegmentAdd(*pCourse, 1, L"First", true, {0, 3});
    LUMTRAKSeg* pB = reporttest::SegmentAdd(*pCourse, 2, L"Second", true, {7, 4});
    const std::vector<LUMTRAKSeg*> vSegs = {pA, pB};
    // Each segment takes two texts, the average and the assessed count out of all. The 28 places
    // are 14 such pairs, and those not given are empty, as are the two texts after them.
    const auto row = [](const std::string& sStudent, int iBack, const std::vector<std::string>& vPairs) {
        std::vector<std::string> r = {sStudent, std::to_string(iBack), "1"};
        for (size_t k = 0; k < 28; k++)
            r.push_back(Quote(k < vPairs.size() ? vPairs[k] : ""));
        r.push_back(Quote(""));
        r.push_back(Quote(""));
        return Join(r);
    };
    // Ann's average stays at 85% in the second column: her 0 on task 7 counts as not assessed, so
    // it raises only the total, from "2/2" to "2/3". Gus is shaded 1 although his index is 2, so
    // here the inactive student does not count for the stripes.
    const Rows vExpected = {
        // The second column counts both segments: 80 and 90 of three graded tasks.
        row("\"Lee, Ann\", \"A1\"", 0, {" 85%", "2/2", " 85%", "2/3"}),
        row("\"Gus Hall\", \"G5\"", 1, {"---", "0/2", "---", "0/3"}),
    };
    EXPECT_EQ(vExpected, ImageRows(Export([&](const TCHAR* p, bool* b) {
                  DlgPrint::ExecuteSegmentedProgress(pCourse.get(), p, b, &vSegs);
              })));
}

// A plan row: the person's five fields, the task's four, then shading, assessable and the five texts.
std::string PlanRow(const std::string& sPerson, const std::string& sTask, int iBack, bool bAssessable,
                    const std::string& sTexts = "\"\", \"\", \"\", \"\", \"\"")
{
    // Here -1 means that the row can be assessed, while the last field of TrakRow is -1 when there
    // is no comment.
    return sPerson + ", " + sTask + ", \"\", " + std::to_string(iBack) + ", " + (bAssessable ? "-1" : "0") + ", " +
           sTexts;
}

// A lower-case "h" makes a heading without tasks below it. The rows give such a heading -1 where
// an ordinary one has 0.
const std::vector<std::wstring> kPlanTasks = {L"C Safety",    L"H Shop safety", L"T Wear goggles", L"h Tool care",
                                              L"h Storage",   L"C Welding",     L"H Arc basics",   L"T Strike an arc",
                                              L"T Light the torch"};

TEST_F(ProgressReportsTest, TrainingPlanRowsHoldBackWhatThePlanDoesNotInclude)
{
    Course(kPlanTasks, {{L"Lee, Ann", L"A1", false, L"", 1, {}}, {L"Gus Hall", L"G5", false, L"", 0, {}}});
    LUMTRAKTrain::Data t;
    std::memset(&t, 0, sizeof(t));
    t.tName.Set(L"Shop plan");
    auto* pPlan = new LUMTRAKTrain(*pCourse, t, nullptr, 0);
    // Needed before the plan's Assess() is used below, where its result is dereferenced without a
    // check.
    pPlan->AssessInit(*pCourse);
    pPlan->tPreamble = L"Before the plan";
    pPlan->tSuffix = L"After the plan";
    pCourse->Add(pPlan);
    const auto plan = [&](const std::set<QLXString>* pSet) {
        return Export([&](const TCHAR* p, bool* b) {
            DlgPrint::ExecuteTrainingPlan(pCourse.get(), p, b, pSet, pPlan);
        });
    };
    // A plan including no task writes nothing, and no preamble.
    std::string sImage = plan(nullptr);
    EXPECT_EQ(Rows{}, ImageRows(sImage));
    EXPECT_EQ(Rows{}, SubRows(sImage, "Preamble"));
    // A plan includes an entry when its own assessment of it is 1. These are "Wear goggles", the
    // leaf heading "Tool care" and "Strike an arc"; "Storage" (4) and "Light the torch" (8) stay
    // out.
    for (size_t i : {2, 3, 7})
        pPlan->Assess(pCourse->vTasks[i]->Id())->ValueSet(1);
    const std::set<QLXString> setAnn = {TEXT("A1")};
    sImage = plan(&setAnn);
    const std::string ann = "\"Lee, Ann\", \"A1\", \"\", \"\", \"Excellent\"";
    // Categories and headings that were not marked appear because a marked task lies below them.
    // "Strike an arc" has number 2, as the headings between the two tasks use up none.
    const Rows vExpected = {
        // One task under a heading under a category: stripes 0, 0, 1.
        PlanRow(ann, "\"C\", 0, \"\", \"Safety\"", 0, false),
        PlanRow(ann, "\"H\", 0, \"\", \"Shop safety\"", 0, false),
        PlanRow(ann, "\"T\", 0, \"   1.\", \"Wear goggles\"", 1, true),
        // The included leaf heading is written; "Storage" is dropped.
        PlanRow(ann, "\"H\", -1, \"\", \"Tool care\"", 0, false),
        // A spacer before the second category.
        ann + ", \"C\", 0, \"\", \"\", \"\", 0, 0, \"\", \"\", \"\", \"\", \"\"",
        PlanRow(ann, "\"C\", 0, \"\", \"Welding\"", 0, false),
        PlanRow(ann, "\"H\", 0, \"\", \"Arc basics\"", 0, false),
        PlanRow(ann, "\"T\", 0, \"   2.\", \"Strike an arc\"", 1, true),
    };
    EXPECT_EQ(vExpected, ImageRows(sImage));
    // The preamble and suffix come once for a person, with the name and id in front.
    EXPECT_EQ(Rows{"\"Lee, Ann\", \"A1\", \"Before the plan\""}, SubRows(sImage, "Preamble"));
    EXPECT_EQ(Rows{"\"Lee, Ann\", \"A1\", \"After the plan\""}, SubRows(sImage, "Suffix"));
    // An empty choice prints one blank plan.
    const std::set<QLXString> none;
    // An empty set is not the same as a null one: null sets no limit on the students, while the
    // empty set gives the same task rows once with the person's fields blank.
    sImage = plan(&none);
    const Rows vRows = ImageRows(sImage);
    // An ASSERT, because the next check reads vRows[0].
    ASSERT_EQ(vExpected.size(), vRows.size());
    EXPECT_EQ(PlanRow("\"\", \"\", \"\", \"\", \"\"", "\"C\", 0, \"\", \"Safety\"", 0, false), vRows[0]);
    EXPECT_EQ(Rows{"\"\", \"\", \"Before the plan\""}, SubRows(sImage, "Preamble"));

    // The agreement: once, with the details' texts; a student set is refused.
    TrainingAgreementInfo info;
    _tcscpy(info.tStudentName, TEXT("Lee, Ann"));
    _tcscpy(info.tStudentId, TEXT("A1"));
    // The date is given with a four-digit year and comes out in the row as "09/04/07".
    info.dtBegin = QLXDate::FromValue(QLXDate(TEXT("09/04/2007"), false).Value());
    _tcscpy(info.tAttendance, TEXT("Good"));
    _tcscpy(info.tHomeSchool, TEXT("Central High"));
    _tcscpy(info.tOrganization, TEXT("Acme Welding"));
    _tcscpy(info.tAgreementId, TEXT("TA-7"));
    sImage = Export([&](const TCHAR* p, bool* b) {
        // The agreement takes its person from info and not from the course's students, so it is
        // called with the empty set. The call with setAnn further down is refused even though it
        // names the same student.
        DlgPrint::ExecuteTrainingAgreement(pCourse.get(), p, b, &none, pPlan, &info);
    });
    const std::string person = "\"Lee, Ann\", \"A1\", \"09/04/07\", \"\", \"Good\"";
    const Rows vRowsAgreement = ImageRows(sImage);
    ASSERT_EQ(vExpected.size(), vRowsAgreement.size());
    // Row 2 is the first task, at the same place as in the plan's rows. Its first three texts are
    // the home school, organization and agreement id set above, and the other two are empty.
    EXPECT_EQ(PlanRow(person, "\"T\", 0, \"   1.\", \"Wear goggles\"", 1, true,
                      "\"Central High\", \"Acme Welding\", \"TA-7\", \"\", \"\""),
              vRowsAgreement[2]);
    EXPECT_EQ(Rows{"\"Lee, Ann\", \"A1\", \"Before the plan\""}, SubRows(sImage, "Preamble"));
    EXPECT_NE(std::string::npos, sImage.find("lumtragr.rpt"));
    std::string sError;
    Export([&](const TCHAR* p, bool* b) {
        DlgPrint::ExecuteTrainingAgreement(pCourse.get(), p, b, &setAnn, pPlan, &info);
    }, &sError);
    EXPECT_NE(std::string::npos, sError.find("Invalid student set")) << sError;
}

} // namespace progress_reports_test
