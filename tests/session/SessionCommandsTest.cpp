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
    HWND hName = Field(TEXT("Name: "));
    ASSERT_NE(nullptr, hName);
    const QLXString tBefore = WindowText(hName);
    Type(hMain, hName, TEXT("Renamed while read-only"));
    Settle();
    EXPECT_EQ(tBefore, WindowText(hName)) << "the field took the typing";
    Picture(TEXT("read_only_course"));
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Students")})));
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Ann Lee")})));
    ChooseTab(TEXT("Edit Student"));
    HWND hStudent = Field(TEXT("Name: "));
    ASSERT_NE(nullptr, hStudent);
    const QLXString tStudent = WindowText(hStudent);
    Type(hMain, hStudent, TEXT("Ann Renamed"));
    Settle();
    EXPECT_EQ(tStudent, WindowText(hStudent)) << "the student's field took the typing";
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
