// Student-information files: the reader's conversions and checks on small
// LUMIS files, course generation into the course list of the test data
// folder, and the student import into the open course ("Test - T1").
#include <string>
#include <vector>

#include "exchange/courses/DlgStudentFile.h"
#include "exchange/courses/LUMStudentFile.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "tests/exchange/LUMExchangeCoursesFixture.h"
#include "nav/LUMUndo.h"
#include "undo/LUMUndoInstall.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

using namespace lumnavtest;
using exchangetest::Press;

namespace {

// The column order here fixes how the data lines of the tests are laid out: last, first, middle,
// id, entry date, exit date, course number, course name. An empty field still needs its comma, as
// in "Smith,Ann,,13,,,102,Carpentry".
const char kHeading[] =
    "StudentNameLast,StudentNameFirst,StudentNameMiddle,StudentId,EntryDate,ExitDate,CourseNumber,CourseName\r\n";

// What the tests compare of a record handed on. The default equality lets whole vectors be
// compared, order included; dtEntry is the plain value of the date, 0 where the record has none.
struct Seen {
    std::wstring tId;
    std::wstring tName;
    DWORD dtEntry;
    bool operator==(const Seen&) const = default;
};
// Global because the reader takes Record as a plain function pointer, which can carry no state.
// Read clears it before each run, so it holds the students of the latest file only.
std::vector<Seen> gSeen;

// Copies the fields out during the call, so no test depends on how long the reader keeps its
// entry.
bool Record(const StudentFileEntry& r)
{
    gSeen.push_back({r.tId, r.tName, r.dtEntry.Value()});
    return true;
}

// Fixture for the reader alone, without the main window. Each test writes its bytes to the one
// file of its temporary folder and looks at gSeen, sKeys and e afterwards.
class StudentFileTest : public qlxui::UiTest {
protected:
    // Reads the file's bytes with the filter; keeps the keys, the students
    // handed on and what was thrown.
    void Read(const std::string& bytes, const TCHAR* pFilter = TEXT(""))
    {
        // The file has to be written before the reader gets its path; a further Read in the same
        // test replaces the content.
        QLXTestWriteFile(tFile, bytes);
        gSeen.clear();
        StudentFile2 file(tFile.c_str(), nullptr, &Record, pFilter);
        // A throw from Run ends up in e instead of ending the test, and the keys are fetched
        // afterwards in either case. A test that expects success must therefore check e.bThrown
        // itself.
        e = QLXTestCatch([&] { file.Run(); });
        sKeys = file.Keys();
    }

    QLXTestTempDir dir;
    // Built from dir, so it must stay declared after it: members are initialized in the order of
    // declaration.
    QLXString tFile = dir / TEXT("LUMIS.TXT");
    QLXTestError e;
    std::set<QLXString> sKeys;
};

// Takes month and day as people count them and passes them on counted from zero: Day(2007, 3, 15)
// becomes QLXDate(2007, 2, 14).
DWORD Day(int y, int m, int d)
{
    return QLXDate(y, m - 1, d - 1).Value();
}

TEST_F(StudentFileTest, RecordsBecomeNamesPaddedIdsDatesAndCourseKeys)
{
    // The filter "101" takes the numbers 101 and 1010 but not 102, so two of the three students
    // are handed on. The lines also vary the forms of a value: blanks after the last name, a
    // middle initial against a middle name, and years of two and of four digits.
    Read(std::string(kHeading) +
             "Smith,Ann,B,4711,03/15/07,,101,Welding\r\n"
             "Smith  ,Ann,Beth,12,08/20/2007,,1010,Welding I\r\n"
             "Smith,Ann,,13,,,102,Carpentry\r\n",
         TEXT("101"));
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    // A single middle letter gets a period ("B" gives "Ann B."), a longer middle name gets none,
    // and the blanks after "Smith" are gone. Ids are filled with zeros to nine digits, and the
    // year 07 is read as 2007.
    const std::vector<Seen> vExpect = {{L"000004711", L"Smith, Ann B.", Day(2007, 3, 15)},
                                       {L"000000012", L"Smith, Ann Beth", Day(2007, 8, 20)}};
    EXPECT_EQ(gSeen, vExpect) << "the filter takes the numbers it begins";
    // The keys are gathered from all records, also from those the filter leaves out: 102 is here
    // although its student was not handed on.
    EXPECT_EQ(sKeys, (std::set<QLXString>{TEXT("101 - Welding"), TEXT("1010 - Welding I"), TEXT("102 - Carpentry")}));
    // A whole key serves as the filter just as a bare number does. This record has neither middle
    // name nor entry date, so the name ends after "Ann" and the date is 0.
    Read(std::string(kHeading) + "Smith,Ann,,13,,,102,Carpentry\r\n", TEXT("102 - Carpentry"));
    EXPECT_EQ(gSeen, (std::vector<Seen>{{L"000000013", L"Smith, Ann", 0}}));
    // With "StudentName" in the heading its value is the name.
    Read("StudentName,StudentNameLast,StudentNameFirst,StudentNameMiddle,StudentId,EntryDate,ExitDate,CourseNumber,"
         "CourseName\r\nDoe - John,Smith,Ann,B,1,,,7,Art\r\n",
         TEXT("7"));
    // The whole name wins over the last, first and middle columns, and the " - " inside it is left
    // alone, though the same characters separate number and name in a course key.
    EXPECT_EQ(gSeen, (std::vector<Seen>{{L"000000001", L"Doe - John", 0}}));

    QLXString tNumber, tName;
    // The cut falls at the first " - ", so a course name may contain the separator itself.
    StudentFileCourseKeySplit(TEXT("101 - Welding - Advanced"), tNumber, tName);
    EXPECT_EQ(tNumber + TEXT("|") + tName, QLXString(TEXT("101|Welding - Advanced")));
    // Without a separator the split goes by position: the first 14 characters are the number, the
    // next three are dropped, as many as " - " has, and the rest is the name.
    StudentFileCourseKeySplit(TEXT("12345678901234xxxName"), tNumber, tName);
    EXPECT_EQ(tNumber + TEXT("|") + tName, QLXString(TEXT("12345678901234|Name")));
}

TEST_F(StudentFileTest, BadValuesEndTheReading)
{
    // Each row is one record and the message it must throw, or nullptr where it must be read. The
    // limits show in the values: ten digits are too many for an id, fifteen characters too many
    // for a course number, and 3/15/2007 has neither the eight nor the ten characters of the dates
    // that are read. Path characters, ".." and device names are refused because generation turns
    // the number into a file name, 101 into 101.lum.
    const struct {
        const char* pLine;
        const TCHAR* pThrown;
    } rows[] = {
        {"Smith,Ann,B,1234567890,,,101,Welding", TEXT("Id Overflow: 1234567890, Smith, Ann B.")},
        {"Smith,Ann,B,1,3/15/2007,,101,Welding", TEXT("Bad Date String: '3/15/2007'")},
        {"Smith,Ann,B,1,13/01/2007,,101,Welding", TEXT("Illegal Month: 13, 13/01/2007")},
        {"Smith,Ann,B,1,01/32/2007,,101,Welding", TEXT("Illegal Day: 32, 01/32/2007")},
        {"Smith,Ann,B,1,01-01-2007,,101,Welding", TEXT("Bad Date Format: 01-01-2007")},
        {"Smith,Ann,B,1,,,123456789012345,Welding", TEXT("Illegal Course Number: 123456789012345")},
        {"Smith,Ann,B,1,,,..\\..\\x,Welding", TEXT("Illegal Course Number: ..\\..\\x")},
        {"Smith,Ann,B,1,,,a/b,Welding", TEXT("Illegal Course Number: a/b")},
        {"Smith,Ann,B,1,,,C:x,Welding", TEXT("Illegal Course Number: C:x")},
        {"Smith,Ann,B,1,,,..,Welding", TEXT("Illegal Course Number: ..")},
        {"Smith,Ann,B,1,,,Com1,Welding", TEXT("Illegal Course Number: Com1")},
        {"Smith,Ann,B,1,,,nul.txt,Welding", TEXT("Illegal Course Number: nul.txt")},
        {"Smith,Ann,B,1,,,\"a*?<>|\",Welding", TEXT("Illegal Course Number: a*?<>|")},
        {"Smith,Ann,B,1,,,,Welding", TEXT("Illegal Course Number: ")},
        {"Smith,Ann,B,1,,,CTE-101.2,Welding", nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pLine);
        // The filter "CTE" fits only the last row. The other rows throw although their numbers do
        // not match it, so a record is checked even when its student would not be handed on.
        Read(std::string(kHeading) + r.pLine + "\r\n", TEXT("CTE"));
        if (r.pThrown == nullptr) {
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
            // The accepted number holds a hyphen and a dot within the text, so neither character
            // is refused as such.
            EXPECT_EQ(gSeen.size(), 1u);
        } else {
            // Only the message is compared here; e.Text() is used just for the output of an
            // unexpected throw.
            EXPECT_EQ(e.tMessage, QLXString(r.pThrown));
        }
    }
    // The day is not held against the month: it counts on.
    EXPECT_EQ(StudentFile2::ConvertDate(TEXT("02/31/2007")).Value(), Day(2007, 3, 3));
    // An empty date is no error: it gives the value 0 that records without an entry date carry.
    EXPECT_EQ(StudentFile2::ConvertDate(TEXT("")).Value(), 0u);
}

TEST_F(StudentFileTest, TheFormatCheckNamesTheFirstFault)
{
    const struct {
        std::string bytes;
        const TCHAR* pBox;
    } rows[] = {
        {"StudentName,StudentNameLast,StudentNameFirst,StudentId,EntryDate,ExitDate,CourseNumber,CourseName\r\n",
         TEXT("Invalid File Format, Missing Field: StudentNameMiddle")},
        {std::string(kHeading) + "Smith,Ann,B,1,,,101,Welding\r\nM\xe9nard,Ann,B,1,,,101,Welding\r\nx\x01\r\n",
         TEXT("Invalid File Format, Illegal Characters in File, Line: 4,0x01")},
        {"\xEF\xBB\xBF" + std::string(kHeading) + "Nguy\xE1\xBB\x85n,\x7F\r\n",
         TEXT("Invalid File Format, Illegal Characters in File, Line: 2,0x7f")},
        {std::string(kHeading) + "Nguy\xE1\xBB\x85n,Th\xE1\xBB\x8B \xC3\x81nh,,1,,,101,Welding\r\n", nullptr},
        {std::string(kHeading) + "Smith,Ann,B,1,,,101,Welding\r\n", nullptr},
    };
    for (const auto& r : rows) {
        QLXTestWriteFile(tFile, r.bytes);
        // A fresh collector for each row, so that the boxes compared below belong to this file
        // alone.
        QLXTestBoxes boxes;
        // Validate needs no callback, so nullptr is passed where Read passes Record.
        StudentFile2 file(tFile.c_str(), nullptr, nullptr, TEXT(""));
        EXPECT_EQ(file.Validate(), r.pBox == nullptr);
        std::vector<QLXString> v;
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            v.push_back(b.tText);
        // Comparing the whole list also fails on a second box: the check has to stop at the first
        // fault it names.
        EXPECT_EQ(v, r.pBox != nullptr ? std::vector<QLXString>{r.pBox} : std::vector<QLXString>{});
    }
    // A file that cannot be opened is told in a box and by the return value. Nothing catches here,
    // so a throw would fail the test.
    QLXTestBoxes boxes;
    StudentFile2 missing((dir / TEXT("none.txt")).c_str(), nullptr, nullptr, TEXT(""));
    EXPECT_FALSE(missing.Validate());
    // Stops the test before the first box is read from an empty list.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Unable to open CSV file: ") + (dir / TEXT("none.txt")));
}

// Student files the reader once misread: a record broken over lines is one
// box naming the file and the line; a marked file reads in its encoding;
// empty and binary files are refused for what they are.
TEST_F(StudentFileTest, BrokenRecordsMarksAndRefusals)
{
    // Good records placed before and after the broken one: Jones among the names shows that the
    // reading goes on after the box.
    const std::string ann = "Smith,Ann,B,1,,,101,Welding\r\n";
    const std::string bob = "Jones,Bob,,2,,,101,Welding\r\n";
    const struct {
        const char* pName;
        std::string bytes;
        std::vector<std::wstring> vNames; // of the students handed on
        const TCHAR* pBox;                // followed by the path, then pAfter
        const TCHAR* pAfter;
    } rows[] = {
        {"a line break inside a quoted name", std::string(kHeading) + ann + "\"Lee\r\nAnn\",C,3,,,101,Welding\r\n" + bob,
         {L"Smith, Ann B.", L"Jones, Bob"}, TEXT("Error reading file: "), TEXT(", Line: 3, No Terminating Double-Quote")},
        {"a line over 4095 characters", std::string(kHeading) + ann + "Long," + std::string(5000, 'x') + ",,3,,,101,W\r\n" + bob,
         {L"Smith, Ann B.", L"Jones, Bob"}, TEXT("Error reading file: "), TEXT(", Line: 3, Line Too Long")},
        {"a UTF-8 mark", "\xEF\xBB\xBF" + std::string(kHeading) + ann, {L"Smith, Ann B."}, nullptr, nullptr},
        {"an empty file", "", {}, TEXT("The file is empty: "), TEXT("")},
        {"a binary file", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}, TEXT("The file is not a text file: "), TEXT("")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pName);
        QLXTestBoxes boxes;
        Read(r.bytes, TEXT("101"));
        // These faults are told in a box and do not throw, unlike the bad values of the test
        // before.
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        std::vector<std::wstring> vNames;
        for (const Seen& x : gSeen)
            vNames.push_back(x.tName);
        EXPECT_EQ(vNames, r.vNames);
        std::vector<QLXString> v;
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            v.push_back(b.tText);
        // The path is known only at run time, so the expected text is put together here from its
        // two halves. Rows without a box must show none.
        EXPECT_EQ(v, r.pBox != nullptr ? std::vector<QLXString>{r.pBox + tFile + r.pAfter} : std::vector<QLXString>{});
    }
    // the format check passes a marked file
    QLXTestWriteFile(tFile, "\xEF\xBB\xBF" + std::string(kHeading) + ann);
    QLXTestBoxes boxes;
    StudentFile2 marked(tFile.c_str(), nullptr, nullptr, TEXT(""));
    EXPECT_TRUE(marked.Validate());
    EXPECT_EQ(boxes.Count(), 0u);
}

// Names of every script come back as written, in every encoding a student
// file comes in; the format check passes them.
TEST_F(StudentFileTest, NamesOfEveryScriptInEveryEncoding)
{
    // Holds accented letters and a long dash. The dash is not the hyphen of the " - " separator,
    // so the key must come back with the name whole.
    const std::wstring tCourse = L"Métallurgie – Sécurité";
    // The same texts go through each encoding, with and without a mark for UTF-8. ANSI comes with
    // fewer names, since it can hold only those of the code page.
    for (const QLXTestEncoding enc : {QLXTestEncoding::UTF8Mark, QLXTestEncoding::UTF8, QLXTestEncoding::UTF16LE,
                                      QLXTestEncoding::UTF16BE, QLXTestEncoding::ANSI}) {
        SCOPED_TRACE(QLXTestEncodingName(enc));
        // the whole name in StudentName; last and first split at the first blank
        std::wstring tText = L"StudentName," + QLXStringFromANSI(kHeading);
        // Filled along with the text, one entry for each record written, so both sides stay in the
        // same order.
        std::vector<Seen> vExpect;
        int iId = 0;
        for (const std::wstring& t : QLXTestNamesBeyondASCII()) {
            // Skipped before the id is counted up, so the ids of the names that remain still run
            // 1, 2, 3 without a gap.
            if (enc == QLXTestEncoding::ANSI && !QLXTestFitsANSI(t))
                continue;
            // A name without a blank goes whole into the last name: substr up to npos takes
            // everything, and the first name stays empty.
            const size_t iBlank = t.find(L' ');
            const std::wstring tLast = t.substr(0, iBlank), tFirst = iBlank == std::wstring::npos ? L"" : t.substr(iBlank + 1);
            tText += t + L"," + tLast + L"," + tFirst + L",," + std::to_wstring(++iId) + L",,,101,\"" + tCourse + L"\"\r\n";
            // Eight zeros before a one-digit id make up the nine digits of the reader, so this
            // expectation holds for up to nine names. The name expected is the whole one from
            // StudentName, not one joined from last and first.
            vExpect.push_back({std::wstring(8, L'0') + std::to_wstring(iId), t, 0});
        }
        // Under ANSI the skipping could leave no name at all, and the comparison of two empty
        // lists would then prove nothing.
        ASSERT_GE(vExpect.size(), 1u);
        const bool bCourseFits = enc != QLXTestEncoding::ANSI || QLXTestFitsANSI(tCourse);
        if (!bCourseFits)
            tText = tText.substr(0, tText.find(L"\"")) + L"Welding\r\n";
        QLXTestWriteFile(tFile, QLXTestEncode(tText, enc));
        {
            // The block ends the checking reader and its box collector before Read writes to the
            // same path again.
            QLXTestBoxes boxes;
            StudentFile2 check(tFile.c_str(), nullptr, nullptr, TEXT(""));
            EXPECT_TRUE(check.Validate());
            EXPECT_EQ(boxes.Count(), 0u) << QLXTestNarrow(boxes.Count() != 0 ? boxes.Shown()[0].tText : QLXString());
        }
        Read(QLXTestEncode(tText, enc), TEXT("101"));
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_EQ(gSeen, vExpect);
        if (bCourseFits) {
            EXPECT_EQ(sKeys, std::set<QLXString>{L"101 - " + tCourse});
        }
    }
    // Without the whole-name column the name is "last, first" of the same texts.
    Read(QLXTestEncode(QLXStringFromANSI(kHeading) + L"Wiśniewski,Łukasz,,7,,,101,Spawanie\r\n",
                       QLXTestEncoding::UTF8),
         TEXT("101"));
    // Here the heading has no StudentName, so the name is joined with a comma, and the empty
    // middle name adds nothing.
    EXPECT_EQ(gSeen, (std::vector<Seen>{{L"000000007", L"Wiśniewski, Łukasz", 0}}));
}

// The open-file dialog answered with one path.
struct OpenAnswer {
    // Static, since the seam takes a plain function pointer. SetUp gives the path afresh and
    // empties the titles for each test.
    static inline QLXString tPath;
    static inline std::vector<QLXString> vTitles;
    // Stands in for the system's open dialog. It notes the title asked for and copies the path
    // into the caller's buffer, cut to nMaxFile with its ending zero.
    static BOOL Open(OPENFILENAME* pOfn)
    {
        vTitles.push_back(pOfn->lpstrTitle != nullptr ? pOfn->lpstrTitle : TEXT(""));
        ::lstrcpyn(pOfn->lpstrFile, tPath.c_str(), static_cast<int>(pOfn->nMaxFile));
        // TRUE is what the real function returns when the user has chosen a file; FALSE would mean
        // cancel.
        return TRUE;
    }
};

// Fixture for the two menu commands in the main window. A test writes the student file to
// OpenAnswer::tPath, and the dialog's "Browse ..." button finds it there.
class StudentCommandTest : public dlgtest::MainWindowCourseTest {
protected:
    void SetUp() override
    {
        // The base goes first: the data folder used for the path below is its own.
        dlgtest::MainWindowCourseTest::SetUp();
        pInstalled = std::make_unique<exchangetest::CoursesInstalled>();
        QLXWinFileDialogSeam s;
        s.pGetOpenFileName = &OpenAnswer::Open;
        // Setting a seam returns the one before it, which is kept so that TearDown can put it back
        // for later tests.
        tOldSeam = QLXWinFileDialogSeamSet(s);
        OpenAnswer::tPath = *pData / TEXT("LUMIS.TXT");
        OpenAnswer::vTitles.clear();
    }
    // Undoes SetUp in reverse, the base last.
    void TearDown() override
    {
        QLXWinFileDialogSeamSet(tOldSeam);
        pInstalled.reset();
        dlgtest::MainWindowCourseTest::TearDown();
    }
    // Saves the window as a bitmap and makes a PNG from it, so the bitmap has to be written first.
    // No check depends on the pictures.
    static void Picture(HWND hWnd, const TCHAR* pName)
    {
        const QLXString tBitmap = QLXString(pName) + TEXT(".bmp");
        QLXTestSaveWindowPicture(hWnd, tBitmap);
        QLXTestPngFromBitmap(tBitmap, QLXString(pName) + TEXT(".png"));
    }

    std::unique_ptr<exchangetest::CoursesInstalled> pInstalled;
    QLXWinFileDialogSeam tOldSeam;
};

TEST_F(StudentCommandTest, GenerateMakesOneCourseFilePerNumberWithItsStudentsInTheList)
{
    // Number 101 comes under two names, with Ann in both; 202 is a plain second course; 50505 is
    // the name of the file the open course is stored in, so generating it would write over that
    // course.
    QLXTestWriteFile(OpenAnswer::tPath, std::string(kHeading) +
                                            "Smith,Ann,B,4711,03/15/07,,101,Welding\r\n"
                                            "Jones,Bob,,22,,,101,Welding I\r\n"
                                            "Smith,Ann,B,4711,03/15/07,,101,Welding I\r\n"
                                            "Brown,Cy,,33,,,202,Carpentry\r\n"
                                            "Doe,Di,,44,,,50505,Test\r\n");
    TaskCourseWrite(*pData / TEXT("2007\\jones\\50505.lum"), TaskRowsDefault());
    // the host school is the setting's, not the site's
    ::lstrcpyn(pLUMTRAKConfiguration->tDefaultHostSchool, TEXT("  Central High"), LUMTRAKConfiguration::TextChars);
    ::lstrcpyn(pLUMTRAKConfiguration->tSite, TEXT("Not the Host"), LUMTRAKConfiguration::TextChars);
    // The two courses generated take 500 and 501, which leaves 502; the refused 50505 uses up no
    // number.
    pLUMTRAKConfiguration->iNextCourseId = 500;
    std::vector<QLXString> vLabels;
    bool bLastIsNew = false;
    QLXString tTitle;
    QLXTestError e;
    bool bOpenUnchanged = false;
    QLXTestBoxes boxes;
    // The first function runs with the course open, the second answers the dialogs that come up
    // meanwhile. What they find is kept in the variables above and checked after the window is
    // done.
    WithCourse(
        TEXT("Mary Jones"), TEXT("Test - T1"),
        [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            // The file's bytes before the command, to compare with those after it.
            const std::string before = QLXTestReadFile(pNode->Course()->PathName());
            e = QLXTestCatch([] { DlgCommandRun(DlgCommand::GenerateCourseFiles, nullptr); });
            bOpenUnchanged = QLXTestReadFile(pNode->Course()->PathName()) == before;
            // Labels are copied as text, since the nodes belong to the window's list.
            LUMNavCourseList* pList = dlg.CurrentCourseList(true);
            for (LUMNavItem* p : pList->Children())
                vLabels.push_back(p->Label());
            bLastIsNew = dynamic_cast<LUMNavCourseNew*>(pList->Children().back()) != nullptr;
        },
        [&](QLXDlg* pDialog, HWND hWnd) {
            auto* p = dynamic_cast<DlgStudentFile*>(pDialog);
            // A dialog that is not expected is closed, so that it cannot hold up the test.
            if (p == nullptr) {
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return;
            }
            tTitle = qlxui::WindowText(hWnd);
            // Browse has to come first: it is what gives the dialog the file that "Generate" works
            // on.
            Press(*p, TEXT("Browse ..."));
            Picture(hWnd, TEXT("generate_course_files"));
            Press(*p, TEXT("Generate"));
        });
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_TRUE(bOpenUnchanged) << "the open course is not generated over";
    // Only 50505 is refused; the box does not keep the other two courses from being made.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Course In Use: ") + *pData / TEXT("2007\\jones\\50505.lum"));
    EXPECT_EQ(tTitle, QLXString(TEXT("Generate Course Files")));
    EXPECT_EQ(OpenAnswer::vTitles, std::vector<QLXString>{TEXT("Select LUMIS Import File")});
    // The counter in memory first; the same number is then read back from the stored settings.
    EXPECT_EQ(pLUMTRAKConfiguration->iNextCourseId, 502);
    LUMTRAKConfiguration stored;
    {
        // the sandbox has no task-list folder to complain of
        QLXTestBoxes quiet;
        stored.Read();
    }
    EXPECT_EQ(stored.iNextCourseId, 502) << "the counter is written at once";
    const QLXString tFolder = *pData / TEXT("2007\\jones");
    CrossWalkTestCourse c101((tFolder + TEXT("\\101.lum")).c_str());
    c101.Load(true, true);
    // The keys are sorted, so "101 - Welding" comes before "101 - Welding I" and names the course.
    EXPECT_EQ(c101.hdr.Course.tName.Get(), L"Welding") << "the first key of the number";
    EXPECT_EQ(c101.hdr.Course.tId.Get(), L"101");
    // The setting was given with two leading blanks, which do not reach the course.
    EXPECT_EQ(c101.hdr.Course.tHostSchool.Get(), L"Central High");
    EXPECT_EQ(c101.hdr.Course.uRecordId, 500u);
    // Three records carry 101, but two of them have the id 4711, which leaves Ann and Bob.
    ASSERT_EQ(c101.vStudents.size(), 2u) << "each id once, from both keys of the number";
    EXPECT_EQ(c101.vStudents[0]->d.tId.Get(), L"000004711");
    EXPECT_EQ(c101.vStudents[0]->d.dtEntry, Day(2007, 3, 15));
    EXPECT_EQ(c101.vStudents[0]->d.dtLastImported, QLXDate::Today().Value());
    EXPECT_EQ(c101.vStudents[1]->d.tName.Get(), L"Jones, Bob");
    CrossWalkTestCourse c202((tFolder + TEXT("\\202.lum")).c_str());
    c202.Load(true, true);
    EXPECT_EQ(c202.vStudents.size(), 1u);
    EXPECT_EQ(c202.hdr.Course.uRecordId, 501u);
    EXPECT_TRUE(bLastIsNew) << "new nodes go before \"New Course ...\"";
    // Guards the subtractions below. The last label is that of "New Course ...", so the two new
    // courses are third and second from the end. Labels put the name first, the reverse of a
    // course key.
    ASSERT_GE(vLabels.size(), 3u);
    EXPECT_EQ(vLabels[vLabels.size() - 3], QLXString(TEXT("Welding - 101")));
    EXPECT_EQ(vLabels[vLabels.size() - 2], QLXString(TEXT("Carpentry - 202")));
}

TEST_F(StudentCommandTest, ImportStudentsTakesTheChosenCourseAsOneUndoStep)
{
    TaskCourseWrite(*pData / TEXT("2007\\jones\\50505.lum"), TaskRowsDefault());
    // Three records in two courses. Al belongs to A2 and must stay out when T1 is imported.
    QLXTestWriteFile(OpenAnswer::tPath, std::string(kHeading) +
                                            "Able,Al,,1,,,A2,Other\r\n"
                                            "Smith,Ann,B,4711,03/15/07,,T1,Test\r\n"
                                            "Jones,Bob,,22,,,T1,Test\r\n");
    std::vector<QLXString> vKeys;
    QLXString tPreselected;
    std::vector<QLXString> vBoxes;
    size_t iStudents = 0, iUndo = 0;
    QLXString tUndo;
    // Undo is installed before the course is opened and taken away again after the window's part
    // is over, so the other tests are not touched by it.
    LUMUndoInstall();
    {
        QLXTestBoxes boxes;
        WithCourse(
            TEXT("Mary Jones"), TEXT("Test - T1"),
            [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
                // Only the growth is counted, so the check does not depend on students the course
                // may already have.
                const size_t iBefore = pNode->Course()->vStudents.size();
                const QLXTestError e = QLXTestCatch([] { DlgCommandRun(DlgCommand::ImportStudents, nullptr); });
                EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
                iStudents = pNode->Course()->vStudents.size() - iBefore;
                iUndo = dlg.UndoCount();
                // UndoTop may be null when nothing was recorded; the empty text then fails the
                // comparison below instead of crashing.
                tUndo = dlg.UndoStack().UndoTop() != nullptr ? dlg.UndoStack().UndoTop()->Description() : QLXString();
            },
            [&](QLXDlg* pDialog, HWND hWnd) {
                auto* p = dynamic_cast<DlgStudentFile*>(pDialog);
                if (p == nullptr) {
                    ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return;
                }
                Press(*p, TEXT("Browse ..."));
                // Keys and preselection are copied before the selection is changed and while the
                // dialog still exists.
                vKeys.assign(p->Keys().begin(), p->Keys().end());
                tPreselected = p->SelectedKey();
                Picture(hWnd, TEXT("import_students"));
                // nothing chosen: the dialog stays
                for (QLXDlgItem* pItem : p->Items())
                    if (auto* c = dynamic_cast<QLXDlgComboBox*>(pItem))
                        ::SendMessage(c->Handle(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                // With the selection taken away, Import must show its box and leave the dialog
                // open; otherwise the second press below would have no dialog to act on.
                Press(*p, TEXT("Import"));
                for (QLXDlgItem* pItem : p->Items())
                    if (auto* c = dynamic_cast<QLXDlgComboBox*>(pItem))
                        ::SendMessage(c->Handle(), CB_SETCURSEL, 1, 0);
                // Entry 1 is "T1 - Test", since the sorted keys begin with "A2 - Other". This
                // press does the import.
                Press(*p, TEXT("Import"));
            });
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            vBoxes.push_back(b.tText);
    }
    LUMUndoUninstall();
    EXPECT_EQ(vKeys, (std::vector<QLXString>{TEXT("A2 - Other"), TEXT("T1 - Test")}));
    EXPECT_EQ(tPreselected, QLXString(TEXT("T1 - Test"))) << "the key that begins with the course's id";
    EXPECT_EQ(vBoxes, std::vector<QLXString>{TEXT("Please Select a Course, or Click CANCEL")});
    EXPECT_EQ(iStudents, 2u);
    // Two students came in, but the user takes them back in one step.
    EXPECT_EQ(iUndo, 1u);
    EXPECT_EQ(tUndo, QLXString(TEXT("Import Students")));
}

TEST_F(StudentCommandTest, AFailedImportIsShownWithTheFile)
{
    TaskCourseWrite(*pData / TEXT("2007\\jones\\50505.lum"), TaskRowsDefault());
    // The first content is sound, so that Browse succeeds and "T1 - Test" can be offered.
    QLXTestWriteFile(OpenAnswer::tPath, std::string(kHeading) + "Smith,Ann,B,4711,,,T1,Test\r\n");
    std::vector<QLXString> vBoxes;
    {
        QLXTestBoxes boxes;
        // The command is run without a catch: it has to deal with the reader's throw itself and
        // show it.
        WithCourse(
            TEXT("Mary Jones"), TEXT("Test - T1"),
            [&](DlgLUMTRAK&, LUMNavCourse*) { DlgCommandRun(DlgCommand::ImportStudents, nullptr); },
            [&](QLXDlg* pDialog, HWND hWnd) {
                auto* p = dynamic_cast<DlgStudentFile*>(pDialog);
                if (p == nullptr) {
                    ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return;
                }
                // Must come before the file is rewritten, or the bad date would already be met
                // while browsing.
                Press(*p, TEXT("Browse ..."));
                // the file changes between reading and importing
                QLXTestWriteFile(OpenAnswer::tPath, std::string(kHeading) + "Smith,Ann,B,4711,99/99/99,,T1,Test\r\n");
                Press(*p, TEXT("Import"));
            });
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            vBoxes.push_back(b.tText);
    }
    // The box joins the path and the reader's message. 99/99/99 has the right length and slashes,
    // and of its two bad parts the month is named, being checked before the day.
    EXPECT_EQ(vBoxes, std::vector<QLXString>{TEXT("Error Importing From Text File: ") + OpenAnswer::tPath +
                                             TEXT(", Illegal Month: 99, 99/99/99")});
}

} // namespace
