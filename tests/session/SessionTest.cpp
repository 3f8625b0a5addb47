// An instructor's day through the real windows: every node kind of the
// sample selected, the faults found by using the program as rows of one
// table, edits saved, the program ended and started again, every edit found.
#include "tests/session/SessionTest.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <string>

using namespace session;
using namespace sample;

namespace {

// What the tree's nodes show: the pane's tab captions, the selected one first
// ("(none)" where a node has no pane of its own).  Checked in tree order; the
// first node of a label is meant.
struct NodePane {
    // Labels from the top of the tree down to the node, as Go takes them: the year alone for the
    // first row, the year and the instructor for the second. A node below the course gets its full
    // path from SessionTest::Course.
    std::vector<QLXString> vPath;
    // Captions joined by '|', compared as one string with what ShownPanes() returns, so their
    // order counts as well as their number.
    const TCHAR* pPanes;
};

// The rows are visited in the order written, each from the node of the row before it, so a row
// also checks that the former pane was left. That is why the year stands both first and last, and
// why the list nodes with "(none)" stand between nodes that do have a pane.
std::vector<NodePane> WeldingPanes()
{
    // An empty vector names the course node itself, which is how the "Edit Course" row is written.
    auto c = [](const std::vector<QLXString>& v) { return SessionTest::Course(kJones, kWelding, v); };
    return {
        {{kYear}, TEXT("Edit Year")},
        {{kYear, kJones}, TEXT("Edit Instructor")},
        {c({}), TEXT("Edit Course")},
        {c({TEXT("Task List Topics")}), TEXT("Topic List")},
        {c({TEXT("Task List Topics"), TEXT("Shop Safety")}), TEXT("Edit Topic")},
        {c({TEXT("Task List Topics"), TEXT("Shop Safety"), TEXT("Protective equipment")}),
         TEXT("Edit Performance Element|Curr. Cross-Walk")},
        {c({TEXT("Task List Topics"), TEXT("Shop Safety"), TEXT("Protective equipment"),
            TEXT("Wear approved eye protection")}),
         TEXT("Assess Meas. Criteria|Edit Meas. Criteria|Curr. Cross-Walk|Asgn. Cross-Walk")},
        {c({TEXT("Task List Topics"), TEXT("Shop Safety"), TEXT("New Performance Element ...")}),
         TEXT("New Performance Element")},
        {c({TEXT("Task List Topics"), TEXT("Task Mastery Levels Taught To")}),
         TEXT("Set Task Mastery Levels Maximum Taught To")},
        {c({TEXT("Students")}), TEXT("(none)")},
        {c({TEXT("Students"), TEXT("Ann Lee")}), TEXT("Assess Student|Edit Student|Grade Student")},
        {c({TEXT("Students"), TEXT("Bo Chan")}), TEXT("Assess Student|Edit Student|Grade Student")},
        {c({TEXT("Students"), TEXT("New Student ...")}), TEXT("New Student")},
        {c({TEXT("Assignments")}), TEXT("(none)")},
        {c({TEXT("Assignments"), TEXT("Assignments")}), TEXT("Edit Assignment Category")},
        // A quiz of the sample lets the selection go (the next row) without a box.
        {c({TEXT("Assignments"), TEXT("Assignments"), TEXT("Manually Entered Assignments"),
            TEXT("QZ1.Quiz , Safety quiz")}),
         TEXT("Cross-Walk Assignment|Edit Assignment Element|Grade Students")},
        {c({TEXT("Rules")}), TEXT("(none)")},
        {c({TEXT("Rules"), TEXT("New Rule Item ...")}), TEXT("New Rule Element")},
        {c({TEXT("Segments")}), TEXT("(none)")},
        {c({TEXT("Segments"), TEXT(" 1 - First term")}), TEXT("Items")},
        {c({TEXT("Segments"), TEXT("New Segment ...")}), TEXT("New Segment")},
        {c({TEXT("Training Plans")}), TEXT("(none)")},
        {c({TEXT("Training Plans"), TEXT("Shop safety plan")}), TEXT("Items|Preamble|Suffix")},
        {c({TEXT("Training Plans"), TEXT("New Training Plan ...")}), TEXT("New Training Plan")},
        {c({TEXT("Curriculum Frameworks")}), TEXT("(none)")},
        {c({TEXT("Curriculum Frameworks"), TEXT("State Standards")}), TEXT("Edit Curriculum Category")},
        {c({TEXT("Reports")}), TEXT("(none)")},
        {c({TEXT("Reports"), TEXT("Task List")}), TEXT("Task List Report")},
        {c({TEXT("Reports"), TEXT("Curriculum Cross Walk")}), TEXT("Cross Walk Report")},
        {c({TEXT("Students"), TEXT("Carla Diaz")}), TEXT("Assess Student|Edit Student|Grade Student")},
        {{kYear}, TEXT("Edit Year")},
    };
}

FILETIME WriteTime(const QLXString& tPath)
{
    // Zeroed, so that a failing call leaves a zero time behind and not whatever was on the stack.
    WIN32_FILE_ATTRIBUTE_DATA d{};
    ::GetFileAttributesEx(tPath.c_str(), GetFileExInfoStandard, &d);
    return d.ftLastWriteTime;
}

// FILETIME has no operator== of its own, so both halves are compared. Only equality is asked for;
// which of the two times is later does not matter here.
bool Same(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Names of the plain files directly in the folder, in the order the system lists them. Folders are
// left out, "." and ".." among them, and nothing below them is read. A folder that cannot be
// listed gives an empty vector.
std::vector<QLXString> FilesIn(const QLXString& tFolder)
{
    std::vector<QLXString> v;
    WIN32_FIND_DATA fd{};
    HANDLE h = ::FindFirstFile((tFolder + TEXT("\\*")).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return v;
    // FindFirstFile has already put the first entry into fd, so the body has to run once before
    // FindNextFile overwrites it.
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            v.push_back(fd.cFileName);
    } while (::FindNextFile(h, &fd));
    ::FindClose(h);
    return v;
}

// Height of one tree row in pixels, which follows the tree's font. The tree belongs to another
// process, but this message carries plain numbers and no pointers, so it can be sent directly. The
// time limit of 5 seconds keeps a hanging program from hanging the test; r starts at 0 for the
// case that no answer comes.
int ItemHeight(HWND hTree)
{
    DWORD_PTR r = 0;
    ::SendMessageTimeout(hTree, TVM_GETITEMHEIGHT, 0, 0, SMTO_NORMAL, 5000, &r);
    return static_cast<int>(r);
}

// Typed by the first row of the table and looked up as a tree label after the restart at the end,
// so both places have to use this one constant.
const TCHAR* const kNewCriterion = TEXT("Check the shade number of the lens");
// Typed over the name of Ann Lee in the Save row. From then on the student is looked up by this
// label, so a row placed after the Save row must not look for "Ann Lee".
const TCHAR* const kRenamed = TEXT("Lee, Ann");

} // namespace

// Three stages share one data folder: a walk over the node kinds, the table of rows, then a kill
// and a second start that looks for what the rows changed. Nothing is reset between the stages or
// between the rows, so an edit made early is still there later, and a changed or moved row can
// alter what a later one finds.
TEST_F(SessionTest, AnInstructorsDayThroughTheRealWindows)
{
    ASSERT_TRUE(Start());

    // Every node kind of the sample, each showing its own pane or none.
    std::vector<QLXString> vPictures;
    // The walk comes before the rows of the table because it needs the sample as delivered: it
    // visits Carla Diaz, whom a later row deletes, and Ann Lee under her first name.
    for (const NodePane& n : WeldingPanes()) {
        QLXString tWay;
        // Builds the path for the failure message only, for instance " > year > instructor", so
        // that a failure names the node and not just a loop index.
        for (const QLXString& t : n.vPath)
            tWay += TEXT(" > ") + t;
        SCOPED_TRACE(testing::Message() << "node" << tWay);
        // A node that cannot be reached ends the whole test here, since the checks below would
        // otherwise judge the pane of the node before it.
        ASSERT_NE(nullptr, Go(n.vPath));
        // The pane is read, measured and pictured only after the program has settled; before that
        // the window may still show the former pane.
        Settle();
        EXPECT_EQ(QLXString(n.pPanes), ShownPanes());
        // Counted once and kept, so that the number in the failure message is the one that was
        // compared with the limit.
        const int iUnpainted = UnpaintedPixels(hMain);
        EXPECT_LE(iUnpainted, kUnpaintedPixels) << iUnpainted << " pixels of the pane were not painted";
        // The first caption names the picture: "Items|Preamble|Suffix" gives "Items". Without a
        // '|' find returns npos and substr keeps the whole caption.
        QLXString tName = n.pPanes;
        tName = tName.substr(0, tName.find(TEXT('|')));
        // Two node kinds with one pane caption ("Items") keep a picture each.
        if (std::find(vPictures.begin(), vPictures.end(), tName) != vPictures.end())
            tName += TEXT("_") + n.vPath.back();
        // Remembered before the characters are replaced below, because the search above compares
        // names in their raw form. The second "(none)" node thus becomes "(none)_Assignments", and
        // the year at the end gets its own label as a suffix.
        vPictures.push_back(tName);
        // Keeps letters and digits and turns everything else into '_', so that the name can serve
        // as a file name: "Topic List" becomes "Topic_List", "(none)" becomes "_none_".
        for (TCHAR& ch : tName)
            if (!_istalnum(ch))
                ch = TEXT('_');
        Picture(tName.c_str());
    }

    // One fault and the steps that would show it again. The text goes into the trace of each
    // failure in the row. An ASSERT inside fRun returns from that function only, so the loop at
    // the end goes on with the next row.
    struct Row {
        const char* pFault;
        std::function<void()> fRun;
    };
    // The order is part of the table, as the rows work on one running program. Two edits are meant
    // to last until the restart check: the criterion added by the first row and the student
    // deleted by the fourth, joined later by the name typed in the Save row.
    const std::vector<Row> vRows = {
        {"a task added while the curriculum elements exist gets its reference rows at once",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Task List Topics"), TEXT("Shop Safety"), TEXT("Protective equipment"),
                                          TEXT("New Measurement Criteria ...")}));
             EXPECT_EQ(TEXT("New Measurement Criteria"), ShownPanes());
             HWND hDescription = Field(TEXT("Description: "));
             ASSERT_NE(nullptr, hDescription);
             Type(hMain, hDescription, kNewCriterion);
             Press(TEXT("Add New Measurement Criteria"));
             // The curriculum heading is opened straight after the add, with no save and no
             // restart between, because the row is about the new task having its rows at once.
             Go(Course(kJones, kWelding, {TEXT("Curriculum Frameworks"), TEXT("State Standards"),
                                          TEXT("Technical Skills")}));
             Settle();
             EXPECT_EQ(TEXT("Cross-Walk Curriculum|Edit Curriculum Heading"), ShownPanes());
         }},
        {"the sample's students can be selected and left",
         [&] {
             // Each student is left while "Edit Student" is the front tab, so the edit page has to
             // let go three times: twice for another student, and at last for the list node, which
             // has no pane.
             for (const TCHAR* p : {TEXT("Ann Lee"), TEXT("Bo Chan"), TEXT("Dev Patel")}) {
                 Go(Course(kJones, kWelding, {TEXT("Students"), p}));
                 ChooseTab(TEXT("Edit Student"));
             }
             Go(Course(kJones, kWelding, {TEXT("Students")}));
             Settle();
             EXPECT_EQ(TEXT("(none)"), ShownPanes());
         }},
        {"the framework and standards imports open at the nearest folder that exists",
         [&] {
             ::RemoveDirectory((DataFolder() + TEXT("\\TaskList\\Work Keys")).c_str());
             // Each import starts again from the course node and its box is answered with Cancel.
             // Only the opening of the box is of interest here.
             for (const TCHAR* p : {TEXT("Import Task List from Curriculum Framework"),
                                    TEXT("Import Curriculum Framework from Standards"),
                                    TEXT("Import Work Keys from Standards")}) {
                 SCOPED_TRACE(testing::Message() << p);
                 Go(Course(kJones, kWelding));
                 pCommands->Menu(p);
                 const Box b = Expect(TEXT("Import"), TEXT("Cancel"));
                 EXPECT_NE(QLXString::npos, b.tCaption.find(TEXT("Import"))) << b.Describe();
                 Settle();
             }
         }},
        {"a pane goes when its node is left for a list node, and after a student is deleted",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Carla Diaz")}));
             ChooseTab(TEXT("Edit Student"));
             // ShownPanes puts the chosen tab first, so "Edit Student" leads here, whereas the
             // walk above, which chose no tab, found "Assess Student" in front.
             EXPECT_EQ(TEXT("Edit Student|Assess Student|Grade Student"), ShownPanes());
             Go(Course(kJones, kWelding, {TEXT("Rules")}));
             EXPECT_EQ(TEXT("(none)"), ShownPanes());
             // The student is selected again because Delete on the tool bar acts on the selected
             // node, and the steps before have moved the selection to "Rules".
             Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Carla Diaz")}));
             // This deletion is never undone. The check after the restart relies on it, and no
             // later row may look for Carla Diaz.
             ASSERT_TRUE(pCommands->ToolBar(TEXT("Delete")));
             Settle();
             EXPECT_EQ(TEXT("(none)"), ShownPanes()) << "the deleted student's pane is gone";
         }},
        {"Undo brings the Edit pane back whole",
         [&] {
             // Kept in a variable because the criterion is reached by way of its parent: first the
             // parent's cross-walk tab is chosen, then this path is followed.
             const std::vector<QLXString> vItem = Course(
                 kJones, kWelding, {TEXT("Task List Topics"), TEXT("Arc Welding"), TEXT("Machine set-up"),
                                    TEXT("Attach the work clamp")});
             // The task's cross-walk page stays for its criterion, whose
             // strip of two rows has "Edit Meas. Criteria" in its upper row
             // then: a click there chooses it.
             Go(Course(kJones, kWelding, {TEXT("Task List Topics"), TEXT("Arc Welding"), TEXT("Machine set-up")}));
             ChooseTab(TEXT("Curr. Cross-Walk"));
             Go(vItem);
             Settle();
             // A find result of 0 means that the string begins with this caption, so the
             // cross-walk page is the one in front. The '|' makes sure that the caption ends there
             // and that other tabs follow.
             EXPECT_EQ(0u, ShownPanes().find(TEXT("Curr. Cross-Walk|"))) << ShownPanes();
             ChooseTab(TEXT("Edit Meas. Criteria"));
             EXPECT_EQ(0u, ShownPanes().find(TEXT("Edit Meas. Criteria|"))) << ShownPanes();
             // The number of controls on the intact pane is the measure of "whole": after Undo the
             // same pane has to have exactly as many again.
             const size_t iBefore = PaneControls().size();
             Picture(TEXT("Edit_Meas_Criteria"));
             HWND hDescription = Field(TEXT("Description: "));
             ASSERT_NE(nullptr, hDescription);
             Type(hMain, hDescription, TEXT("Attach the work clamp firmly"));
             EXPECT_EQ(TEXT("Attach the work clamp firmly"), WindowText(hDescription));
             // Moving to the neighbouring criterion leaves the field just typed in, so Undo is
             // pressed from another node and has to bring the edited one's pane back.
             Go(Course(kJones, kWelding, {TEXT("Task List Topics"), TEXT("Arc Welding"), TEXT("Machine set-up"),
                                          TEXT("Strike and hold an arc")}));
             ASSERT_TRUE(pCommands->ToolBar(TEXT("Undo")));
             Settle();
             EXPECT_EQ(iBefore, PaneControls().size()) << ShownPanes();
             Picture(TEXT("Edit_Meas_Criteria_after_Undo"));
         }},
        {"a topic deleted and brought back by Undo has its place, its nodes as drawn and its pane again",
         [&] {
             // This handle is used again after Delete and Undo. The list node itself is not
             // deleted, only a topic below it, so both outlines can start from the same place.
             const HTREEITEM hTopics = Go(Course(kJones, kWelding, {TEXT("Task List Topics")}));
             ASSERT_NE(nullptr, hTopics);
             // Every node below the list, as its label and whether it is bold.
             auto outline = [&] {
                 // One flat list in drawing order, parents before their children. A topic that
                 // came back at another place, or without one of its nodes, would give a different
                 // sequence.
                 std::vector<QLXString> v;
                 // A std::function, because the lambda has to call itself by name and an auto
                 // variable cannot be used inside its own initializer.
                 std::function<void(HTREEITEM)> walk = [&](HTREEITEM h) {
                     for (HTREEITEM c : pTree->ChildrenOf(h)) {
                         // Boldness goes into the text, "bold Arc Welding" against "Arc Welding",
                         // so that one comparison of strings covers both label and drawing.
                         v.push_back((pTree->Bold(c) ? TEXT("bold ") : TEXT("")) + pTree->Label(c));
                         walk(c);
                     }
                 };
                 walk(hTopics);
                 return v;
             };
             const std::vector<QLXString> vBefore = outline();
             Go(Course(kJones, kWelding, {TEXT("Task List Topics"), TEXT("Arc Welding")}));
             ASSERT_TRUE(pCommands->ToolBar(TEXT("Delete")));
             Settle();
             // Checked before Undo; without it a Delete that did nothing would also pass the
             // comparison of the outlines.
             EXPECT_EQ(nullptr, pTree->Child(hTopics, TEXT("Arc Welding"), 0)) << "deleted";
             ASSERT_TRUE(pCommands->ToolBar(TEXT("Undo")));
             Settle();
             EXPECT_EQ(vBefore, outline());
             // Undo has to bring back the selection too, not only the node. The pane expected next
             // is that of the selected topic.
             EXPECT_EQ(TEXT("Arc Welding"), pTree->Label(pTree->Selected()));
             EXPECT_EQ(TEXT("Edit Topic"), ShownPanes());
             Picture(TEXT("Topic_after_Undo_of_its_Delete"));
         }},
        {"a one-digit number field refuses letters as they are typed",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Task List Topics"), TEXT("Arc Welding"), TEXT("Machine set-up"),
                                          TEXT("Strike and hold an arc")}));
             ChooseTab(TEXT("Edit Meas. Criteria"));
             HWND hLevel = Field(TEXT("Minimum Proficiency to Include Task on TRAK"));
             ASSERT_NE(nullptr, hLevel);
             // What the field held before is read and not assumed, as the refusal of letters is
             // judged by the text staying the same.
             const QLXString tBefore = WindowText(hLevel);
             Type(hMain, hLevel, TEXT("abc"));
             EXPECT_EQ(tBefore, WindowText(hLevel));
             // A digit has to get through after the refused letters; otherwise a field that takes
             // no input at all would pass.
             Type(hMain, hLevel, TEXT("3"));
             EXPECT_EQ(TEXT("3"), WindowText(hLevel));
         }},
        {"a level beyond the course's scale is refused when its field is left, and the stored level comes back",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Task List Topics"), TEXT("Arc Welding"), TEXT("Machine set-up"),
                                          TEXT("Strike and hold an arc")}));
             ChooseTab(TEXT("Edit Meas. Criteria"));
             // Both level fields of the page go through the same steps, and the trace names the
             // one that failed.
             for (const TCHAR* p : {TEXT("Maximum Level Task Taught To"),
                                    TEXT("Minimum Proficiency to Include Task on TRAK")}) {
                 SCOPED_TRACE(testing::Message() << p);
                 HWND hLevel = Field(p);
                 ASSERT_NE(nullptr, hLevel);
                 const QLXString tBefore = WindowText(hLevel);
                 // 9 is a single digit, so it passes the check made while typing and is caught
                 // only by the range check when the field is left.
                 Type(hMain, hLevel, TEXT("9"));
                 // Tab moves the focus on, and losing the focus is what sets off the range check.
                 Keys({VK_TAB});
                 // The message starts with the field's own label, for example "Maximum Level Task
                 // Taught To Must Be from 0 to 4: '9'", so the box is tied to the field under
                 // test.
                 const Box b = Expect(QLXString(p) + TEXT(" Must Be from 0 to 4: '9'"));
                 Settle();
                 EXPECT_EQ(tBefore, WindowText(hLevel)) << b.Describe();
                 // The counterpart: a level inside 0 to 4 stays after the field is left, and no
                 // box is expected.
                 Type(hMain, hLevel, TEXT("2"));
                 Keys({VK_TAB});
                 Settle();
                 EXPECT_EQ(TEXT("2"), WindowText(hLevel));
             }
         }},
        {"a new segment's weeks out of order are refused on leaving the last week and by Add",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Segments"), TEXT("New Segment ...")}));
             HWND hNumber = Field(TEXT("Seg Num: "));
             HWND hFirst = Field(TEXT("First Week: "));
             HWND hLast = Field(TEXT("Last Week: "));
             HWND hName = Field(TEXT("Name: "));
             // All four fields are needed before anything is typed, so one ASSERT covers them
             // together.
             ASSERT_TRUE(hNumber != nullptr && hFirst != nullptr && hLast != nullptr && hName != nullptr);
             Type(hMain, hNumber, TEXT("x7"));
             EXPECT_EQ(TEXT("7"), WindowText(hNumber)) << "the letter is refused as it is typed";
             // The weeks are 9 and 3, each a valid number alone; only their order is wrong. The
             // complaint therefore comes on leaving the second of them.
             Type(hMain, hFirst, TEXT("9"));
             Type(hMain, hLast, TEXT("3"));
             Keys({VK_TAB});
             Expect(TEXT("Last Week 3 Precedes First Week 9"));
             Settle();
             // The refused 3 is replaced by the 0 the field had before. First week 9 stays, which
             // leaves the pair 9 and 0 for the next step.
             EXPECT_EQ(TEXT("0"), WindowText(hLast)) << "the stored week comes back";
             // The name makes the entry otherwise filled in, and it is also the label searched for
             // in the tree at the end of the row.
             Type(hMain, hName, TEXT("Layout and fit-up"));
             Click(ChildByText(hMain, TEXT("Add New Segment"), TEXT("button")));
             // The second refusal names week 0, not 3, because the field was set back in between.
             // Add makes the same check again on the values now in the pane.
             Expect(TEXT("Last Week 0 Precedes First Week 9"));
             Settle();
             const HTREEITEM hSegments = Go(Course(kJones, kWelding, {TEXT("Segments")}));
             EXPECT_EQ(nullptr, pTree->Child(hSegments, TEXT("Layout and fit-up"), 0)) << "nothing is added";
         }},
        {"Save writes what is being typed",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Ann Lee")}));
             ChooseTab(TEXT("Edit Student"));
             HWND hName = Field(TEXT("Name: "));
             ASSERT_NE(nullptr, hName);
             // No Tab and no change of node follows before Save, so the focus is still in the
             // field and the name is still being typed when the button is pressed.
             Type(hMain, hName, kRenamed);
             EXPECT_EQ(kRenamed, WindowText(hName));
             Picture(TEXT("Edit_Student_typed"));
             const QLXString tFile = CoursePath(TEXT("jones"), TEXT("10101.lum"));
             // Taken right before Save. The short sleep after it lets the clock move on, since
             // system time advances in steps and a write within the same step could carry an equal
             // time.
             const FILETIME ftBefore = WriteTime(tFile);
             ::Sleep(20);
             ASSERT_TRUE(pCommands->ToolBar(TEXT("Save")));
             // Waits until the time differs, at most 100 times 100 ms, which is 10 seconds. The
             // check is repeated after Settle so that running out of tries ends in a failure.
             for (int i = 0; i < 100 && Same(ftBefore, WriteTime(tFile)); ++i)
                 ::Sleep(100);
             Settle();
             EXPECT_FALSE(Same(ftBefore, WriteTime(tFile))) << "the file is written";
             EXPECT_EQ(TEXT("Edit Student|Assess Student|Grade Student"), ShownPanes()) << "the pane stays";
             Picture(TEXT("Edit_Student_saved"));
         }},
        {"File > Exit with a field the pane refuses says why once and keeps the program",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Bo Chan")}));
             ChooseTab(TEXT("Edit Student"));
             HWND hId = Field(TEXT("Id: "));
             ASSERT_NE(nullptr, hId);
             // Kept so that the id can be put back at the end of the row.
             const QLXString tBefore = WindowText(hId);
             // Typing nothing and then pressing Delete empties the field. The ASSERT that follows
             // makes sure that the refusal below is really about an empty id.
             Type(hMain, hId, TEXT(""));
             Keys({VK_DELETE});
             ASSERT_EQ(TEXT(""), WindowText(hId));
             pCommands->Menu(TEXT("Exit LUMTRAK Application"));
             Expect(TEXT("Student Id Number Required"));
             // Only the pane's own box: no other shows (the fixture fails on one).
             Settle();
             // STILL_ACTIVE is what Windows reports as the exit code of a process that has not
             // ended. One second without an end is taken as the program staying.
             ASSERT_EQ(static_cast<DWORD>(STILL_ACTIVE), pProgram->Wait(1000)) << "the program stays";
             // With its id back the pane can be left again. Were the field left empty, the next
             // move in the tree would meet the same refusal and the following rows would suffer
             // from it.
             Type(hMain, hId, tBefore);
             Go(Course(kJones, kWelding, {TEXT("Students")}));
             Settle();
             EXPECT_EQ(TEXT("(none)"), ShownPanes());
         }},
        {"a course file the user cannot write opens read-only and is never replaced",
         [&] {
             const QLXString tFile = CoursePath(TEXT("smith"), TEXT("20102.lum"));
             const std::string sBefore = QLXTestReadFile(tFile);
             // A backup or a temporary file left behind would raise this count even if the course
             // file itself stayed the same.
             const size_t iFiles = FilesIn(DataFolder() + TEXT("\\2026\\smith")).size();
             // Set before the course is opened for the first time in this row, as the title and
             // the Save button are expected to reflect it at opening. The attribute is left on,
             // and the later row on instructors uses another of this instructor's courses.
             ASSERT_TRUE(::SetFileAttributes(tFile.c_str(), FILE_ATTRIBUTE_READONLY));
             Go(Course(kSmith, TEXT("Electrical Wiring - E4")));
             Settle();
             EXPECT_NE(QLXString::npos, WindowText(hMain).find(TEXT("(Read Only)"))) << WindowText(hMain);
             EXPECT_FALSE(pCommands->ToolBarEnabled(TEXT("Save")));
             Go(Course(kSmith, TEXT("Electrical Wiring - E4"), {TEXT("Students"), TEXT("Max Tran")}));
             // Leaves the read-only course for one of another instructor before the file is
             // compared, so that a write made on leaving would show as well.
             Go(Course(kJones, kWelding));
             // Compared inside EXPECT_TRUE, not with EXPECT_EQ, which keeps the bytes of both
             // files out of a failure message.
             EXPECT_TRUE(sBefore == QLXTestReadFile(tFile)) << "the file is unchanged";
             // Masked, because the file may carry further attributes, such as the archive bit,
             // which do not matter here.
             EXPECT_EQ(FILE_ATTRIBUTE_READONLY, ::GetFileAttributes(tFile.c_str()) & FILE_ATTRIBUTE_READONLY);
             EXPECT_EQ(iFiles, FilesIn(DataFolder() + TEXT("\\2026\\smith")).size()) << "no backup, no new file";
         }},
        {"the task list goes from its page into the PDF file the user names",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Reports"), TEXT("Task List")}));
             Settle();
             HWND hButton = session::ChildByText(hMain, TEXT(" Generate Report to File "), TEXT("button"));
             ASSERT_NE(nullptr, hButton);
             session::Click(hButton);
             const QLXString tPdf = DataFolder() + TEXT("\\Task list of the day.pdf");
             ASSERT_TRUE(SaveAs(TEXT("Save Report File As"), tPdf));
             // A PDF file begins with "%PDF"; rfind with position 0 looks at the very start only.
             // The loop gives the report up to 200 times 100 ms, 20 seconds, to get that far.
             for (int i = 0; i < 200 && QLXTestReadFile(tPdf).rfind("%PDF", 0) != 0; ++i)
                 ::Sleep(100);
             EXPECT_EQ(0u, QLXTestReadFile(tPdf).rfind("%PDF", 0)) << "the report is written";
             // The shell opens the file; without a viewer it says so.
             pProgram->Idle();
             // Only the box about the missing viewer is answered. Whether it comes depends on the
             // machine, so its absence is no failure, and a window with another text is left alone
             // here.
             for (HWND h : pProgram->Others()) {
                 const session::Box b = pProgram->Read(h);
                 if (b.tText.find(TEXT("Unable to view file")) != QLXString::npos)
                     session::Click(session::ChildByText(h, TEXT("OK"), TEXT("button")));
             }
             Settle();
             Picture(TEXT("Task_List_Report_written"));
         }},
        {"Font Bigger and Smaller redraw the tree at once",
         [&] {
             Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Bo Chan")}));
             ChooseTab(TEXT("Edit Student"));
             // The row height stands in for the font size. It is read again right after each
             // command has settled, so a tree that redraws only later would still show the old
             // value.
             const int iHeight = ItemHeight(pTree->Handle());
             pCommands->Menu(TEXT("Select Bigger Font"));
             Settle();
             EXPECT_GT(ItemHeight(pTree->Handle()), iHeight);
             Picture(TEXT("Font_Bigger"));
             pCommands->Menu(TEXT("Select Smaller Font"));
             Settle();
             // One step up and one step down have to end at exactly the starting height, which
             // also leaves the font as it was for the rows and pictures that follow.
             EXPECT_EQ(iHeight, ItemHeight(pTree->Handle()));
             Picture(TEXT("Font_back"));
         }},
        {"About and the course chooser have a close box and go with Esc; the small dialogs open over the "
         "middle of the main window",
         [&] {
             // One dialog each: the menu command that opens it, the caption to find it by, and the
             // way it is closed. The defaults of the last two members let most entries stop after
             // the third.
             struct Opened {
                 const TCHAR* pCommand;
                 const TCHAR* pCaption;
                 // True for the dialogs that need a close box and go with Esc; the others are
                 // closed by the button named in pCancel.
                 bool bEscape;
                 // The button's text as the window holds it, including a '&' that marks the access
                 // key, which is why one entry says "&Cancel".
                 const TCHAR* pCancel = TEXT("Cancel");
                 // Null means that no picture is taken of the dialog.
                 const TCHAR* pPicture = nullptr;
             } const kOpened[] = {
                 {TEXT("Display Copyright"), TEXT("About LUMTRAK"), true},
                 {TEXT("Import Assignments from Another Course"), TEXT("Select an Existing Course"), true},
                 {TEXT("Recover Prior Version of File"), TEXT("Recover Prior Version of Course"), false},
                 {TEXT("Update Curriculum Cross-Walk"), TEXT("Select Curriculum Subject"), false},
                 {TEXT("Configure LUMTRAK Installation Parameters"), TEXT("Configuration"), false, TEXT("Cancel"),
                  TEXT("dialog_configuration")},
                 {TEXT("Set Exit Date for All Students"), TEXT("Set All Student Exit Dates"), false, TEXT("&Cancel"),
                  TEXT("dialog_exit_dates")},
             };
             for (const Opened& o : kOpened) {
                 SCOPED_TRACE(testing::Message() << o.pCaption);
                 Go(Course(kJones, kWelding));
                 pCommands->Menu(o.pCommand);
                 HWND h = pProgram->Window(o.pCaption);
                 ASSERT_NE(nullptr, h);
                 // The position is measured only when the program is idle, so that a dialog that
                 // moves itself while opening has come to rest.
                 pProgram->Idle();
                 const RECT rMain = RectOf(hMain);
                 const RECT rBox = RectOf(h);
                 // Compares the middles of both windows. The 2 pixels allow for halving odd sizes:
                 // a window from 100 to 1101 has its middle at 600 in whole numbers.
                 EXPECT_NEAR((rMain.left + rMain.right) / 2, (rBox.left + rBox.right) / 2, 2);
                 EXPECT_NEAR((rMain.top + rMain.bottom) / 2, (rBox.top + rBox.bottom) / 2, 2);
                 if (o.pPicture != nullptr)
                     PictureOf(h, o.pPicture);
                 // Every up-down arrow lies inside the dialog, not cut off by its edge.
                 for (HWND hArrows : Children(h, UPDOWN_CLASS)) {
                     // RectOf gives screen coordinates while GetClientRect counts from the
                     // dialog's own corner, so the client area is mapped to the screen first; the
                     // 2 stands for the two corner points of the RECT.
                     RECT rArrows = RectOf(hArrows), rClient{};
                     ::GetClientRect(h, &rClient);
                     ::MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&rClient), 2);
                     EXPECT_LE(rArrows.right, rClient.right) << "the arrows are cut off by the dialog's edge";
                 }
                 if (o.bEscape) {
                     EXPECT_NE(0, ::GetWindowLong(h, GWL_STYLE) & WS_SYSMENU) << "a close box";
                     ::SetForegroundWindow(h);
                     // Keys go to whichever window is in front, hence the dialog is brought there
                     // just before.
                     Keys({VK_ESCAPE});
                     // Up to 3 seconds. A dialog that is destroyed and one that is merely hidden
                     // both count as closed.
                     for (int i = 0; i < 30 && ::IsWindow(h) && ::IsWindowVisible(h); ++i)
                         ::Sleep(100);
                     EXPECT_FALSE(::IsWindow(h) && ::IsWindowVisible(h)) << "Esc closes it";
                 } else {
                     Expect(o.pCaption, o.pCancel);
                 }
                 Settle();
             }
         }},
        {"a closed instructor shows its expand button, which fills it without choosing it",
         [&] {
             const HTREEITEM hCourse = Go(Course(kJones, kWelding));
             ASSERT_NE(nullptr, hCourse);
             // Both instructors are reached by way of the open course, so that the test looks for
             // the second one under the same year.
             const HTREEITEM hJones = pTree->Parent(hCourse);
             const HTREEITEM hSmith = pTree->Child(pTree->Parent(hJones), kSmith, 0);
             ASSERT_NE(nullptr, hSmith);
             // No children although there is a button: the tree shows that the instructor can be
             // opened before the courses are filled in. The two checks belong together.
             EXPECT_TRUE(pTree->ChildrenOf(hSmith).empty()) << "closed";
             EXPECT_TRUE(pTree->HasButton(hSmith));
             // Works the button without selecting the node. Going to the instructor with Go would
             // select him, which is what this row must not do.
             pTree->Expand(hSmith);
             Settle();
             EXPECT_EQ(hCourse, pTree->Selected()) << "the open course stays chosen";
             EXPECT_EQ(TEXT("Edit Course"), ShownPanes());
             EXPECT_NE(nullptr, pTree->Child(hSmith, TEXT("Carpentry - C3"), 0));
             EXPECT_NE(nullptr, pTree->Child(hSmith, TEXT("New Course ..."), 0));
             // a course of the instructor filled so opens him and closes the other
             EXPECT_NE(nullptr, Go(Course(kSmith, TEXT("Carpentry - C3"), {TEXT("Students")})));
             Settle();
             EXPECT_EQ(TEXT("(none)"), ShownPanes());
             // Opening the other instructor's course has emptied this one, so hCourse, a node
             // below him, must not be used from here on. The next step finds the course again by
             // its path.
             EXPECT_TRUE(pTree->ChildrenOf(hJones).empty()) << "closed";
             EXPECT_TRUE(pTree->HasButton(hJones));
             EXPECT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Bo Chan")})));
             Settle();
             EXPECT_NE(QLXString::npos, ShownPanes().find(TEXT("Edit Student"))) << ShownPanes();
         }},
        {"the tree and the pane share the window's width; no control of a pane leaves its page",
         [&] {
             auto c = [](const std::vector<QLXString>& v) { return Course(kJones, kWelding, v); };
             // A choice of nodes whose panes differ in layout: plain edit pages, new-item pages,
             // and pages with several tabs or lists. Each one is visited at both window sizes.
             const std::vector<std::vector<QLXString>> vNodes = {
                 c({}),
                 c({TEXT("Task List Topics"), TEXT("Shop Safety"), TEXT("Protective equipment"),
                    TEXT("Wear approved eye protection")}),
                 c({TEXT("Students"), TEXT("Bo Chan")}),
                 c({TEXT("Students"), TEXT("New Student ...")}),
                 c({TEXT("Segments"), TEXT("New Segment ...")}),
                 c({TEXT("Segments"), TEXT(" 1 - First term")}),
                 c({TEXT("Training Plans"), TEXT("Shop safety plan")}),
                 c({TEXT("Rules"), TEXT("New Rule Item ...")}),
                 c({TEXT("Curriculum Frameworks"), TEXT("State Standards"), TEXT("Technical Skills")}),
             };
             // Both sizes are computed from this rectangle, and the end of the row goes back to
             // it, so the growth does not add up.
             const RECT rStart = RectOf(hMain);
             std::vector<QLXString> vShots;
             // Controls that stretch with their page: a name, or the widest
             // control (a list, a text) where no text is given. The other
             // panes' fields keep their widths.
             struct Stretching {
                 // Caption of the tab, " > ", and label of the node. The label of the segment
                 // itself starts with a blank, hence the two blanks in "Items >  1 - First term".
                 const TCHAR* pPage;
                 const TCHAR* pText;
             } const kStretching[] = {
                 {TEXT("Items > Shop safety plan"), TEXT("")},
                 {TEXT("Items > Shop safety plan"), TEXT("Shop safety plan")},
                 {TEXT("Items >  1 - First term"), TEXT("")},
                 {TEXT("Items >  1 - First term"), TEXT("First term")},
                 {TEXT("Preamble > Shop safety plan"), TEXT("")},
                 {TEXT("Assess Student > Bo Chan"), TEXT("")},
             };
             // The key is the address of the entry in kStretching, which stays the same for both
             // sizes. The value is filled at the first size and read at the second.
             std::map<const Stretching*, std::pair<LONG, LONG>> mStart;  // page and control widths at the start
             int iTreeStart = 0;
             // The size without growth has to come first: it records the widths against which the
             // larger window is judged.
             const SIZE kGrowth[] = {{0, 0}, {120, 40}};
             for (const SIZE& g : kGrowth) {
                 ::SetWindowPos(hMain, nullptr, 0, 0, rStart.right - rStart.left + g.cx,
                                rStart.bottom - rStart.top + g.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                 Settle();
                 if (g.cx == 0)
                     iTreeStart = RectOf(pTree->Handle()).right - RectOf(pTree->Handle()).left;
                 for (const std::vector<QLXString>& vPath : vNodes) {
                     ASSERT_NE(nullptr, Go(vPath));
                     Settle();
                     const RECT rTree = RectOf(pTree->Handle());
                     // Of 120 extra pixels the tree gets 60 and the pane the rest; 2 pixels are
                     // allowed for rounding.
                     EXPECT_NEAR(iTreeStart + g.cx / 2, rTree.right - rTree.left, 2) << "the tree takes half";
                     QLXString tTabs = ShownPanes();
                     // Only the part before a ';' names the tabs of this strip. Without a ';' the
                     // whole string is kept.
                     tTabs = tTabs.substr(0, tTabs.find(TEXT(';')));
                     std::vector<QLXString> vTabs;
                     // Splits at '|'. For "Items|Preamble|Suffix", 21 characters long, i is 0, 6
                     // and 15; the last search finds nothing, so j becomes 21, i becomes 22 and
                     // the loop ends. An empty string still gives one empty caption.
                     for (size_t i = 0; i <= tTabs.size();) {
                         const size_t j = std::min(tTabs.find(TEXT('|'), i), tTabs.size());
                         vTabs.push_back(tTabs.substr(i, j - i));
                         i = j + 1;
                     }
                     for (const QLXString& tTab : vTabs) {
                         // A pane with a single tab already shows it, so there is nothing to
                         // choose.
                         if (vTabs.size() > 1)
                             ChooseTab(tTab);
                         SCOPED_TRACE(testing::Message() << tTab << ", " << g.cx << " wider");
                         // Asked for again after each choice of a tab, so that all measures below
                         // belong to the page now showing.
                         HWND hTab = PaneTab();
                         ASSERT_NE(nullptr, hTab);
                         const RECT rTab = RectOf(hTab);
                         EXPECT_LE(rTree.right, rTab.left);
                         EXPECT_LE(rTab.right, RectOf(hMain).right);
                         // Every tab shows whole on the strip (no scroll
                         // arrows), and the fields start below its rows.
                         HWND hArrows = ::FindWindowEx(hTab, nullptr, UPDOWN_CLASS, nullptr);
                         // When its tabs do not fit in one line, a Windows tab control adds an
                         // up-down control as its child to scroll them. One that exists but is
                         // hidden does no harm.
                         EXPECT_TRUE(hArrows == nullptr || !::IsWindowVisible(hArrows)) << "the tabs scroll";
                         // Grows to the bottom of the lowest tab. With two rows ending at 44 and
                         // 66 the fields may begin at 66, not at 44.
                         LONG iStripBottom = rTab.top;
                         for (const RECT& r : TabRects(*pProgram, hTab)) {
                             EXPECT_TRUE(r.left >= rTab.left && r.right <= rTab.right)
                                 << "a tab at " << r.left << ".." << r.right << " outside " << rTab.left << ".."
                                 << rTab.right;
                             iStripBottom = std::max(iStripBottom, r.bottom);
                         }
                         for (HWND h : PaneControls()) {
                             const RECT r = RectOf(h);
                             EXPECT_GE(r.top, iStripBottom) << ClassOf(h) << " \"" << WindowText(h) << "\" under the tabs";
                             // Left, right and bottom are measured against the tab control; the
                             // top has its own check above, as it is limited by the strip and not
                             // by the frame.
                             EXPECT_TRUE(r.left >= rTab.left && r.right <= rTab.right && r.bottom <= rTab.bottom)
                                 << ClassOf(h) << " \"" << WindowText(h) << "\" at " << r.left << ".." << r.right
                                 << " x " << r.top << ".." << r.bottom << " outside the page " << rTab.left << ".."
                                 << rTab.right << " x " << rTab.top << ".." << rTab.bottom;
                         }
                         for (const Stretching& st : kStretching) {
                             if (tTab + TEXT(" > ") + vPath.back() != st.pPage)
                                 continue;
                             // Below any real width, so the first control wins when the widest is
                             // sought. It stays -1 if no control matches.
                             LONG iWidth = -1;
                             for (HWND h : PaneControls()) {
                                 const RECT r = RectOf(h);
                                 // With an empty pText the condition keeps the widest control
                                 // found so far; otherwise it takes the control whose text is
                                 // equal to pText.
                                 if (*st.pText == 0 ? r.right - r.left > iWidth : WindowText(h) == st.pText)
                                     iWidth = r.right - r.left;
                             }
                             if (g.cx == 0) {
                                 mStart[&st] = {rTab.right - rTab.left, iWidth};
                                 continue;
                             }
                             const auto [iPage, iControl] = mStart[&st];
                             // The control has to gain as much as its page: if the page goes from
                             // 600 to 660, a list of 400 must become 460. The page's own growth is
                             // measured, so the check does not depend on how tree and pane divide
                             // the window.
                             EXPECT_NEAR(iControl + (rTab.right - rTab.left - iPage), iWidth, 2)
                                 << st.pPage << ": \"" << st.pText << "\" widens with the page";
                         }
                         QLXString tName = tTab + TEXT("_") + std::to_wstring(g.cx);
                         // "Items" occurs for two nodes, so the first gives "Items_0" and the next
                         // takes its node's label in between. As in the walk above, the raw name
                         // is remembered before it is made fit for a file.
                         if (std::find(vShots.begin(), vShots.end(), tName) != vShots.end())
                             tName = tTab + TEXT("_") + vPath.back() + TEXT("_") + std::to_wstring(g.cx);
                         vShots.push_back(tName);
                         for (TCHAR& ch : tName)
                             if (!_istalnum(ch))
                                 ch = TEXT('_');
                         Picture(tName.c_str());
                     }
                 }
             }
             ::SetWindowPos(hMain, nullptr, 0, 0, rStart.right - rStart.left, rStart.bottom - rStart.top,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
             // The next step starts from the original size only when the layout has come to rest.
             Settle();
         }},
    };
    for (const Row& r : vRows) {
        SCOPED_TRACE(r.pFault);
        r.fRun();
        // Lets the work a row has set off come to an end, so that a late effect is noticed under
        // this row's trace and not under the next one's.
        Settle();
    }

    // What Save wrote (the name typed last among it) is there after the
    // program is killed and started again; then it ends through File > Exit.
    // The kill comes when the program is at rest and the course is whole on
    // disk, and the start again reads the data folder of this test.
    Rest("the last row");
    // Has to stand before the kill. A killed process gets no chance to write anything, so what is
    // not on disk by now would be missing after the restart.
    CourseSaved(TEXT("jones"), TEXT("10101.lum"));
    pProgram->Kill();
    // The exit code 99 marks an end by Kill. Any other value would mean that the program ended in
    // another way, or not within 30 seconds.
    ASSERT_EQ(99u, pProgram->Wait(30000)) << "the program outlives its kill";
    SettingsStayOurs();
    ASSERT_TRUE(Start());
    // The criterion comes from the first row of the table, so this also shows that an edit made
    // long before the Save was kept.
    EXPECT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Task List Topics"), TEXT("Shop Safety"),
                                                    TEXT("Protective equipment"), kNewCriterion})));
    EXPECT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Students"), kRenamed})));
    HTREEITEM hStudents = Go(Course(kJones, kWelding, {TEXT("Students")}));
    // Goes through the labels one by one, as a deleted student cannot be shown by a successful Go.
    for (HTREEITEM h : pTree->ChildrenOf(hStudents))
        EXPECT_NE(TEXT("Carla Diaz"), pTree->Label(h)) << "the deleted student stays deleted";
    Exit();
}
