// The data-warehouse commands and the course files' states met from the real
// windows: a damaged course file in an instructor's folder, a course open
// read-only, the instructor course sets of the cross-program chooser, and
// the Generate menu's course list.
#include "tests/session/SessionTest.h"

#include <fstream>

using namespace session;
using namespace sample;

namespace {

bool Contains(const QLXString& t, const QLXString& tPart)
{
    return t.find(tPart) != QLXString::npos;
}

} // namespace

// One box per damaged file and session; the instructor's other courses
// open as before.
TEST_F(SessionTest, ADamagedCourseFileIsReportedOnceAndTheOthersOpen)
{
    const QLXString tDamaged = CoursePath(TEXT("jones"), TEXT("10198.lum"));
    {
        std::ofstream f(QLXTestNarrow(tDamaged), std::ios::binary);
        f << std::string(4096, '\x5a');
    }
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    pTree->Select(pTree->Child(pTree->Child(pTree->Root(), kYear), kJones));
    const Box b = Expect(TEXT("This course file is damaged and cannot be opened: ") + tDamaged);
    EXPECT_TRUE(Contains(b.tText, TEXT("() - "))) << "the technical text follows: " << b.tText;
    Settle();
    // The list built again: no box.
    ASSERT_NE(nullptr, Go({kYear, kSmith}));
    ASSERT_NE(nullptr, Go({kYear, kJones}));
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding)));
    Settle();
    EXPECT_EQ(kWelding, pTree->Label(pTree->Selected()));
    Exit();
}

// Started with -ReadOnly every course opens read-only: its fields take no
// typing, so nothing typed is lost on leaving without a word.
TEST_F(SessionTest, AReadOnlyCourseTakesNoEdits)
{
    tStartArguments = TEXT("-ReadOnly");
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding)));
    Settle();
    EXPECT_TRUE(Contains(WindowText(hMain), TEXT("(Read Only)"))) << WindowText(hMain);
    EXPECT_FALSE(pCommands->ToolBarEnabled(TEXT("Save")));
    // The course's page, then a student's.
    const struct {
        std::vector<QLXString> vBelow;
        const TCHAR* pTab;
        const TCHAR* pTyped;
    } rows[] = {
        {{}, nullptr, TEXT("Renamed while read-only")},
        {{TEXT("Students"), TEXT("Ann Lee")}, TEXT("Edit Student"), TEXT("Ann Renamed")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.pTyped);
        ASSERT_NE(nullptr, Go(Course(kJones, kWelding, r.vBelow)));
        if (r.pTab != nullptr)
            ChooseTab(r.pTab);
        HWND hName = Field(TEXT("Name: "));
        ASSERT_NE(nullptr, hName);
        const QLXString tBefore = WindowText(hName);
        Type(hMain, hName, r.pTyped);
        Settle();
        EXPECT_EQ(tBefore, WindowText(hName)) << "the field took the typing";
        Picture(r.pTab != nullptr ? TEXT("read_only_student") : TEXT("read_only_course"));
    }
    Exit();
}

// A segment's weeks typed out of order and another segment chosen: one box,
// and the selection stays where the weeks are to be put right.
TEST_F(SessionTest, WeeksOutOfOrderKeepTheSelectionAfterOneBox)
{
    ASSERT_TRUE(Start());
    const HTREEITEM hFirst = Go(Course(kJones, kWelding, {TEXT("Segments"), TEXT(" 1 - First term")}));
    ASSERT_NE(nullptr, hFirst);
    HWND hLast = Field(TEXT("Last Week: "));
    ASSERT_NE(nullptr, hLast);
    Type(hMain, hLast, TEXT("0"));
    const HTREEITEM hSecond = pTree->Child(pTree->Parent(hFirst), TEXT(" 2 - Second term"));
    ASSERT_NE(nullptr, hSecond);
    pTree->Select(hSecond);
    Expect(TEXT("Last Week 0 Precedes First Week"));
    // A second box would fail here as unexpected.
    Settle();
    ::Sleep(300);
    Settle();
    EXPECT_EQ(TEXT(" 1 - First term"), pTree->Label(pTree->Selected()));
    EXPECT_EQ(TEXT("9"), WindowText(hLast)) << "the stored week comes back";
    Exit();
}

// The cross-program chooser saves a set under a name of sixteen characters.
TEST_F(SessionTest, ACourseSetIsSavedUnderItsWholeName)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    ASSERT_TRUE(MenuKeys(hMain, {'F', 'G'}, TEXT("Generate Cross Walk Quality Report Across Programs")));
    HWND h = pProgram->Window(TEXT("Generate Cross Walk Quality Across Programs"), 8000);
    ASSERT_NE(nullptr, h) << "no chooser: greyed?";
    tKeptOpen = TEXT("Generate Cross Walk Quality Across Programs ...");
    pProgram->Idle();
    PictureOf(h, TEXT("course_set_chooser"));
    Click(ChildByText(h, TEXT("Save Instructor Program Set ..."), TEXT("Button")));
    HWND hName = pProgram->Window(TEXT("Instructor Course Set Name"), 8000);
    ASSERT_NE(nullptr, hName);
    pProgram->Idle();
    std::vector<HWND> vEdits = Children(hName, TEXT("Edit"));
    ASSERT_FALSE(vEdits.empty());
    Type(hMain, vEdits.front(), TEXT("Welding and Wood"));
    EXPECT_EQ(TEXT("Welding and Wood"), WindowText(vEdits.front()));
    Click(ChildByText(hName, TEXT("Save"), TEXT("Button")));
    Settle();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              ::GetFileAttributes((DataFolder() + TEXT("\\InstructorCourseSets\\Welding and Wood")).c_str()))
        << "the set is saved under its whole name";
    Click(ChildByText(h, TEXT("Cancel"), TEXT("Button")));
    Settle();
    Exit();
}

// Generate > Course List from the year: the report of the year's courses
// shows, and closes.
TEST_F(SessionTest, TheYearsCourseListIsGenerated)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    ASSERT_TRUE(MenuKeys(hMain, {'F', 'G'}, TEXT("Generate Course List Report")));
    // The report's window, under the report's title: the progress and
    // status windows of its making come and go before it.
    HWND hReport = nullptr;
    for (int i = 0; i < 300 && hReport == nullptr; ++i) {
        for (HWND h : pProgram->Others())
            if (WindowText(h) == TEXT("Course List") && !pProgram->IsProgress(h) && !pProgram->IsPassing(h, 300))
                hReport = h;
        if (hReport == nullptr)
            ::Sleep(100);
    }
    ASSERT_NE(nullptr, hReport) << "no report shows: greyed?";
    tKeptOpen = WindowText(hReport);
    EXPECT_FALSE(pProgram->Read(hReport).tCaption.find(TEXT("QLXFatalError")) != QLXString::npos)
        << pProgram->Read(hReport).Describe();
    pProgram->Idle();
    PictureOf(hReport, TEXT("course_list_report"));
    ::PostMessage(hReport, WM_CLOSE, 0, 0);
    tKeptOpen.clear();
    Settle();
    Exit();
}
