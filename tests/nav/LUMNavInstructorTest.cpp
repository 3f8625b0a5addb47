// instruct.ini: created when missing, read with its bad entries skipped,
// written whole (and never half, even when the writer is killed); the course
// lists of instructors, and the teacher edition's one course list.
#include <cwctype>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavYear.h"
#include "tests/nav/LUMNavTestWindow.h"

using namespace lumnavtest;

namespace lum_nav_instructor_test {

// The window starts when the test has arranged the folder.
class NavInstructorTest : public WarehouseTest {
protected:
    NavInstructorTest() : WarehouseTest(false) {}
    void TearDown() override
    {
        // The window goes first, while the edition setting and the data folder it was started with
        // are still in place. The teacher edition test sets 0, and the -1 keeps that choice from
        // reaching the next test.
        pWindow.reset();
        LUMNavWarehouseSet(-1);
        WarehouseTest::TearDown();
    }
    // Selects the year as well as finding it: the selection makes it the current year and fills in
    // its instructors, which callers then read from the returned node.
    LUMNavItem* Year(const TCHAR* pLabel)
    {
        LUMNavItem* p = TestWindow::ChildNamed(pWindow->Root(), pLabel);
        pWindow->Pick(p);
        return p;
    }
};

// An instructor list whose children are set without a tree (a second program).
struct BareList : LUMNavInstructorList {
    using LUMNavInstructorList::LUMNavInstructorList;
    void Set(const std::vector<LUMNavItem*>& v) { ChildrenSet(v); }
};

// Saves the same 200 instructors, f0 to f199, over and over and does not return; the parent test
// ends it by killing the process. The two names have 27 and 23 characters, so the file shrinks by
// 800 characters on every other save, and a file overwritten in place would show a mixture. The
// list gets plain pointers, while v owns the instructors.
void SaveForever(const QLXString& tFolder)
{
    BareList list(nullptr, nullptr, tFolder.c_str());
    std::vector<std::unique_ptr<LUMNavInstructor>> v;
    std::vector<LUMNavItem*> vItems;
    for (int i = 0; i < 200; i++) {
        v.push_back(std::make_unique<LUMNavInstructor>(
            nullptr, &list, (tFolder + TEXT("\\f") + std::to_wstring(i)).c_str(), TEXT("A rather long name to write")));
        vItems.push_back(v.back().get());
    }
    list.Set(vItems);
    for (int n = 0;; n++) {
        for (auto& p : v)
            p->NameSet(n % 2 ? TEXT("Odd name of some length") : TEXT("A rather long name to write"));
        list.Save();
    }
}

} // namespace lum_nav_instructor_test

using namespace lum_nav_instructor_test;

// Runs in the child process started by KilledWriterLeavesAWholeFile, with the folder to write to
// as its one argument. The return is not reached, because SaveForever has no way out of its loop.
QLXTEST_CHILD(nav_ini_writer)
{
    SaveForever(QLXStringFromW(QLXStringFromANSI(vArgs.at(0))));
    return 0;
}

// Without an instruct.ini, the subfolders of the year become its instructors. Of the four
// directories made here, 2008 is the year itself and 2008\2006 is passed over as an instructor, as
// is the plain file notes.txt. Smith is created before Jones, yet Jones gets Folder1. The new file
// has no name sections, so the labels are the folder names.
TEST_F(NavInstructorTest, MissingFileIsMadeFromTheFolders)
{
    for (const TCHAR* p : {TEXT("2008"), TEXT("2008\\Smith"), TEXT("2008\\2006"), TEXT("2008\\Jones")})
        QLXWinFile::CreateDirectory((*pData / p).c_str());
    QLXTestWriteFile(*pData / TEXT("2008\\notes.txt"), "a file");
    Start();
    LUMNavItem* pYear = Year(TEXT("2008-2009"));
    EXPECT_EQ((std::vector<QLXString>{TEXT("Jones"), TEXT("Smith"), TEXT("New Instructor ...")}),
              TestWindow::Labels(pYear));
    EXPECT_EQ(L"\xFEFF[Instructors]\r\nFolder1=Jones\r\nFolder2=Smith\r\n", IniRead(*pData / TEXT("2008\\instruct.ini")));
    // The file is written under a temporary name first, and none of that may be left once the list
    // is shown.
    EXPECT_FALSE(QLXWinFile::Exists((*pData / TEXT("2008\\instruct.ini.tmp")).c_str()));
}

// Of ten entries two survive: lee (Folder2) and kim (Folder9). The empty Folder1 is skipped
// without ending the read, and entries with a separator, a drive colon, dots only or the year-like
// name 2005 are dropped, so an instructor's path stays directly below its year. The order is that
// of the Folder entries, not of the sections. The empty Name of lee falls back to the folder name.
TEST_F(NavInstructorTest, BadEntriesAreSkipped)
{
    QLXWinFile::CreateDirectory((*pData / TEXT("2009")).c_str());
    IniWrite(*pData / TEXT("2009\\instruct.ini"),
             L"[Instructors]\r\nFolder1=\r\nFolder2=lee\r\nFolder3=..\\..\r\nFolder4=a/b\r\nFolder5=c:\r\n"
             L"Folder6=.\r\nFolder7=..\r\nFolder8=2005\r\nFolder9=kim\r\nFolder10=a\\b\r\n"
             L"[kim]\r\nName=Kim Park\r\n[lee]\r\nName=\r\n");
    Start();
    LUMNavItem* pYear = Year(TEXT("2009-2010"));
    EXPECT_EQ((std::vector<QLXString>{TEXT("lee"), TEXT("Kim Park"), TEXT("New Instructor ...")}),
              TestWindow::Labels(pYear));
    // The label comes from the Name entry but the path from the folder, so changing a displayed
    // name does not move the courses.
    auto* pKim = static_cast<LUMNavInstructor*>(TestWindow::ChildNamed(pYear, TEXT("Kim Park"))->NavPtr());
    EXPECT_EQ(*pData / TEXT("2009\\kim"), pKim->Path());
    EXPECT_EQ(TEXT("kim"), pKim->Folder());
    // a folder named in the file that does not exist: an empty course list
    pWindow->Pick(pKim);
    EXPECT_EQ((std::vector<QLXString>{TEXT("New Course ...")}), TestWindow::Labels(pKim));
}

// Changing the name alters only the Name line; the folder smith keeps its entry and its section
// heading.
TEST_F(NavInstructorTest, SaveWritesFoldersThenSectionsAndRefusesLineBreaks)
{
    Start();
    LUMNavItem* pYear = Year(TEXT("2007-2008"));
    auto* pList = static_cast<LUMNavYear*>(pYear->NavPtr());
    auto* pSmith = static_cast<LUMNavInstructor*>(TestWindow::ChildNamed(pYear, TEXT("Tom Smith"))->NavPtr());
    pSmith->NameSet(TEXT("Thomas Smith"));
    pList->Save();
    const std::wstring tExpected = L"\xFEFF[Instructors]\r\nFolder1=jones\r\nFolder2=smith\r\n"
                                   L"[jones]\r\nName=Mary Jones\r\n[smith]\r\nName=Thomas Smith\r\n";
    EXPECT_EQ(tExpected, IniRead(*pData / TEXT("2007\\instruct.ini")));
    // Written as it stands, this name would put a second [jones] heading into the file. Save must
    // throw before it replaces anything, which the last comparison shows: the file still holds the
    // text of the earlier save.
    pSmith->NameSet(TEXT("Tom\r\n[jones]"));
    EXPECT_EQ(TEXT("LUMNavInstructorList::Save()|Bad Instructor: Tom\r\n[jones]"),
              QLXTestThrown([&] { pList->Save(); }));
    EXPECT_EQ(tExpected, IniRead(*pData / TEXT("2007\\instruct.ini")));
}

// The waits of 300, 470 and 640 ms let the kill fall at different points of the writer's loop. The
// rounds share one folder, so a later round may also find the file an earlier one left, and that
// must be whole too.
TEST_F(NavInstructorTest, KilledWriterLeavesAWholeFile)
{
    const QLXString tFolder = *pData / TEXT("2010");
    QLXWinFile::CreateDirectory(tFolder.c_str());
    for (int i = 0; i < 3; i++) {
        QLXTestChild child("nav_ini_writer", {QLXStringToANSI(tFolder)});
        ::Sleep(300 + 170 * i);
        child.Kill();
        // The file is read after the child has ended, so that nothing can still be writing to it.
        child.Wait();
        const std::wstring t = IniRead(tFolder + TEXT("\\instruct.ini"));
        if (t.empty())
            continue; // killed before the first save ended: no file yet
        // The section of f199 is the last one written, so finding it together with a closing line
        // break means that the text was not cut off. Searching for the heading with its Name line,
        // and not just for f199, keeps the Folder200 entry near the top from counting.
        const bool bWhole = t.size() > 2 && t.substr(t.size() - 2) == L"\r\n" &&
                            t.find(L"[f199]\r\nName=") != std::wstring::npos;
        EXPECT_TRUE(bWhole) << "round " << i << ": " << t.size() << " characters";
    }
}

TEST_F(NavInstructorTest, UnreadableCourseIsReportedOnceAndLeftOut)
{
    // Placed before Start, so the damaged file is already there when the course list of jones is
    // read.
    QLXTestWriteFile(*pData / TEXT("2007\\jones\\99999.lum"), "not a course at all");
    Start();
    Year(TEXT("2007-2008"));
    LUMNavItem* pJones = TestWindow::ChildNamed(LUMNavYear::CurrentYear(true), TEXT("Mary Jones"));
    // Must exist before the pick, because picking the instructor builds the course list and that
    // raises the box.
    QLXTestBoxes boxes;
    pWindow->Pick(pJones);
    EXPECT_EQ(1u, boxes.Count());
    EXPECT_EQ((std::vector<QLXString>{TEXT("Auto Body - AB2"), TEXT("Welding I, AM - W1"), TEXT("New Course ...")}),
              TestWindow::Labels(pJones));
    // In the user's words first, the technical text after; in front of the
    // main window, which owns it.
    ASSERT_EQ(1u, boxes.Count());
    const QLXTestBoxes::Box box = boxes.Shown()[0];
    const QLXString tPath = *pData / TEXT("2007\\jones\\99999.lum");
    // Position 0 means that the box begins with this text, path included, and that the technical
    // part starts after an empty line.
    EXPECT_EQ(0u, box.tText.find(TEXT("This course file is damaged and cannot be opened: ") + tPath + TEXT("\r\n\r\n")))
        << box.tText;
    EXPECT_NE(QLXString::npos, box.tText.find(TEXT("() - "))) << box.tText;
    EXPECT_EQ(pLUMNavMainWindow->Window(), box.hOwner);
    // The list built again, and the file named again (another spelling of
    // its path): no second box this session.
    Year(TEXT("2007-2008"));
    pWindow->Pick(pJones);
    QLXError* pError = new QLXFatalError(TEXT("here"), TEXT("again"));
    QLXString tUpper = tPath;
    for (TCHAR& c : tUpper)
        c = static_cast<TCHAR>(::towupper(c));
    LUMNavCourseDamaged(tUpper.c_str(), pError);
    EXPECT_EQ(1u, boxes.Count());
}

// A save that stopped between its two moves left the Welding course as its
// temporary file only: the course list offers it back before it is read.
TEST_F(NavInstructorTest, ACourseLeftAsItsSaveTemporaryIsOfferedBack)
{
    // One way a save can have left the course. uBoxes is the number of questions expected, and
    // bListed tells whether 10101.lum is back, both on disk and in the list.
    struct Case {
        const char* pName;
        const TCHAR* pLeft;  // what stands in for 10101.lum
        int iAnswer;
        size_t uBoxes;
        bool bListed;
    };
    // With 10101.tmp and IDYES, one box appears, the file becomes 10101.lum and Welding is listed;
    // with IDNO the box appears but the file keeps its name and the course is left out. A numbered
    // backup raises no question, so its IDYES goes unused: a course deleted on purpose must not be
    // offered back.
    const Case kCases[] = {
        {"temporary, taken back", TEXT("10101.tmp"), IDYES, 1, true},
        {"second temporary, taken back", TEXT("10101.t0"), IDYES, 1, true},
        {"temporary, declined", TEXT("10101.tmp"), IDNO, 1, false},
        {"deleted course (a backup only)", TEXT("10101.00001"), IDYES, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        // The old folder is released before the new one is made; assigning alone would construct
        // the second while the first still exists. Each case thus starts from a fresh set of
        // courses.
        pData.reset();
        pData = std::make_unique<DataFolder>();
        const QLXString tJones = *pData / TEXT("2007\\jones");
        ASSERT_TRUE(::MoveFile((tJones + TEXT("\\10101.lum")).c_str(), (tJones + TEXT("\\") + c.pLeft).c_str()));
        Start();
        Year(TEXT("2007-2008"));
        LUMNavItem* pJones = TestWindow::ChildNamed(LUMNavYear::CurrentYear(true), TEXT("Mary Jones"));
        QLXTestBoxes boxes(c.iAnswer);
        pWindow->Pick(pJones);
        ASSERT_EQ(c.uBoxes, boxes.Count());
        if (c.uBoxes != 0) {
            EXPECT_EQ(0u, boxes.Shown()[0].tText.find(TEXT("The course file ") + tJones + TEXT("\\10101.lum is missing.")))
                << boxes.Shown()[0].tText;
        }
        const std::vector<QLXString> vListed{TEXT("Auto Body - AB2"), TEXT("Welding I, AM - W1"), TEXT("New Course ...")};
        const std::vector<QLXString> vWithout{TEXT("Auto Body - AB2"), TEXT("New Course ...")};
        EXPECT_EQ(c.bListed ? vListed : vWithout, TestWindow::Labels(pJones));
        EXPECT_EQ(c.bListed, QLXWinFile::Exists((tJones + TEXT("\\10101.lum")).c_str()));
        // A temporary taken back is moved; one declined and a backup stay.
        EXPECT_EQ(!c.bListed, QLXWinFile::Exists((tJones + TEXT("\\") + c.pLeft).c_str()));
        // Closed here because the next round replaces the data folder the window is working on.
        pWindow.reset();
    }
}

// The move has three steps, and their order matters: the directory is renamed on disk, the
// instructor gets the new path, and CoursePathsUpdate carries it to the courses already loaded.
// Here 2007\smith\30303.lum becomes 2007\tsmith\30303.lum. The pick at the start loads the course
// under its old path, so there is something to update.
TEST_F(NavInstructorTest, InstructorFolderMovesWithItsCourses)
{
    Start();
    LUMNavItem* pYear = Year(TEXT("2007-2008"));
    auto* pSmith = static_cast<LUMNavInstructor*>(TestWindow::ChildNamed(pYear, TEXT("Tom Smith"))->NavPtr());
    pWindow->Pick(pSmith);
    ASSERT_TRUE(::MoveFile((*pData / TEXT("2007\\smith")).c_str(), (*pData / TEXT("2007\\tsmith")).c_str()));
    pSmith->PathToFilesSet((*pData / TEXT("2007\\tsmith")).c_str());
    pSmith->CoursePathsUpdate();
    EXPECT_EQ(TEXT("tsmith"), pSmith->Folder());
    LUMNavCourse* pCourse = pSmith->Child(0);
    EXPECT_EQ(*pData / TEXT("2007\\tsmith\\30303.lum"), pCourse->PathName());
    // Smith has one course and it is not selected yet, which gives 1; picking it below gives 0.
    // The "New Course ..." placeholder is not counted.
    EXPECT_EQ(1, pSmith->UnselectedCourseCount());
    pWindow->Pick(pCourse);
    EXPECT_EQ(0, pSmith->UnselectedCourseCount());
    EXPECT_EQ(TEXT("LUMNavCourseList::Child()|Unable to find child item: -1"), QLXTestThrown([&] { pSmith->Child(-1); }));
}

TEST_F(NavInstructorTest, TeacherEditionListsTheDataFolder)
{
    // The edition and the folder must both be set before Start, which builds the root from them.
    // In this edition the root is itself the course list of the configured folder, with no years
    // or instructors above the courses.
    LUMNavWarehouseSet(0);
    const QLXString tFolder = *pData / TEXT("2007\\jones");
    ::lstrcpyn(pLUMTRAKConfiguration->tPathToFiles, tFolder.c_str(), LUMTRAKConfiguration::TextChars);
    Start();
    EXPECT_STREQ(TEXT("Course List"), pWindow->Root()->Label());
    EXPECT_EQ((std::vector<QLXString>{TEXT("Auto Body - AB2"), TEXT("Welding I, AM - W1"), TEXT("New Course ...")}),
              TestWindow::Labels(pWindow->Root()));
    auto* pCourse = static_cast<LUMNavCourse*>(TestWindow::ChildNamed(pWindow->Root(), TEXT("Auto Body - AB2"))->NavPtr());
    // the program starts with its root selected: the main window pre-locks from there
    pWindow->Pick(pWindow->Root());
    pWindow->Pick(pCourse);
    // The title names the course without a year, unlike the "LUMTRAK-DW: 2007-2008: ..." form of
    // the warehouse edition. The course counts as current although its folder lies below 2007.
    EXPECT_EQ(TEXT("LUMTRAK: Auto Body - AB2"), pWindow->tTitle);
    EXPECT_TRUE(pCourse->IsCurrentYear());
    pWindow->Pick(pWindow->Root());
    EXPECT_EQ(TEXT("LUMTRAK: Learner Unit Mastery Tracking Record"), pWindow->tTitle);
}

// A closed year or instructor shows its expand button; the button fills it
// without selecting it, and choosing a node below it opens the year and the
// instructor above, closing the ones open before.
TEST_F(NavInstructorTest, ExpandButtonFillsAClosedNodeAndAChoiceBelowOpensIt)
{
    Start();
    LUMNavTreeView* pTree = pWindow->Tree();
    HWND hTree = pTree->LiveHandle();
    ASSERT_NE(nullptr, hTree);
    // Asks the tree control itself, not the nodes, and returns two flags: whether the item has an
    // expand button, and whether it is expanded. A closed, unfilled node is expected to give
    // (true, false).
    auto button = [&](LUMNavItem* p) {
        TVITEM tv{};
        tv.mask = TVIF_CHILDREN | TVIF_HANDLE | TVIF_STATE;
        tv.stateMask = TVIS_EXPANDED;
        tv.hItem = p->Handle();
        EXPECT_TRUE(TreeView_GetItem(hTree, &tv));
        return std::make_pair(tv.cChildren != 0, (tv.state & TVIS_EXPANDED) != 0);
    };
    LUMNavItem* p2006 = Year(TEXT("2006-2007"));
    LUMNavItem* p2007 = TestWindow::ChildNamed(pWindow->Root(), TEXT("2007-2008"));
    ASSERT_NE(nullptr, p2007);
    // The year has no child nodes yet but must still show a button, or the user could not open it
    // without selecting it.
    EXPECT_EQ(0u, p2007->ChildCount());
    EXPECT_EQ(std::make_pair(true, false), button(p2007));

    const std::vector<QLXString> vInstructors{TEXT("Mary Jones"), TEXT("Tom Smith"), TEXT("New Instructor ...")};
    // Emptied so that any window call recorded from here on comes from the expansion; the check
    // below expects none, since a selection would have left some.
    pWindow->vCalls.clear();
    pTree->Expand(p2007, true);
    // The nodes and the tree control are compared separately, because each keeps its own list of
    // children and the two must agree.
    EXPECT_EQ(vInstructors, TestWindow::Labels(p2007));
    EXPECT_EQ(vInstructors, pWindow->TreeLabels(p2007));
    EXPECT_EQ(std::make_pair(true, true), button(p2007));
    EXPECT_EQ(p2006, pTree->Selected());
    EXPECT_EQ(p2006, LUMNavYear::CurrentYear(false));
    EXPECT_TRUE(pWindow->vCalls.empty()) << pWindow->vCalls.front();

    LUMNavItem* pJones = TestWindow::ChildNamed(p2007, TEXT("Mary Jones"));
    LUMNavItem* pSmith = TestWindow::ChildNamed(p2007, TEXT("Tom Smith"));
    EXPECT_EQ(std::make_pair(true, false), button(pJones));
    pTree->Expand(pJones, true);
    const std::vector<QLXString> vCourses{TEXT("Auto Body - AB2"), TEXT("Welding I, AM - W1"), TEXT("New Course ...")};
    EXPECT_EQ(vCourses, TestWindow::Labels(pJones));
    EXPECT_EQ(nullptr, LUMNavInstructor::CurrentInstructor(false));
    // Smith is filled now, while nothing below 2007 is selected, so that its placeholder can be
    // picked later without Smith having been opened first.
    pTree->Expand(pSmith, true);

    // a course of the filled instructor: its year and instructor open, the
    // other year closes, and nothing is filled twice
    pWindow->Pick(TestWindow::ChildNamed(pJones, TEXT("Welding I, AM - W1")));
    EXPECT_EQ(p2007, LUMNavYear::CurrentYear(false));
    EXPECT_EQ(pJones, LUMNavInstructor::CurrentInstructor(false));
    ASSERT_NE(nullptr, LUMNavCourse::CurrentCourse(false));
    EXPECT_EQ(TEXT("LUMTRAK-DW: 2007-2008: Welding I, AM - W1"), pWindow->tTitle);
    // Closing a year drops its children, which is why the next step has to fill 2006 again before
    // Adams can be found.
    EXPECT_EQ(0u, p2006->ChildCount());
    EXPECT_EQ(vInstructors, pWindow->TreeLabels(p2007));
    EXPECT_EQ(vCourses, pWindow->TreeLabels(pJones));

    // expanding the closed year again leaves the open course alone
    pTree->Expand(p2006, true);
    EXPECT_EQ((std::vector<QLXString>{TEXT("Adams"), TEXT("New Instructor ...")}), TestWindow::Labels(p2006));
    ASSERT_NE(nullptr, LUMNavCourse::CurrentCourse(false));
    EXPECT_EQ(p2007, LUMNavYear::CurrentYear(false));

    // the other instructor's placeholder: that instructor opens, the course closes
    pWindow->Pick(TestWindow::ChildNamed(pSmith, TEXT("New Course ...")));
    // Both instructors belong to 2007, so only the instructor changes: Jones is emptied and its
    // course closed, while Smith keeps the children its button gave it.
    EXPECT_EQ(pSmith, LUMNavInstructor::CurrentInstructor(false));
    EXPECT_EQ(nullptr, LUMNavCourse::CurrentCourse(false));
    EXPECT_EQ(0u, pJones->ChildCount());
    EXPECT_EQ((std::vector<QLXString>{TEXT("Carpentry - C3"), TEXT("New Course ...")}), pWindow->TreeLabels(pSmith));

    // an instructor of the year filled by its button
    LUMNavItem* pAdams = TestWindow::ChildNamed(p2006, TEXT("Adams"));
    // This choice crosses from 2007 to 2006. The year filled by its button becomes current with
    // its two entries intact, not doubled, and 2007 loses its children, so pJones and pSmith must
    // not be used after this.
    pWindow->Pick(pAdams);
    EXPECT_EQ(p2006, LUMNavYear::CurrentYear(false));
    EXPECT_EQ(pAdams, LUMNavInstructor::CurrentInstructor(false));
    EXPECT_EQ(0u, p2007->ChildCount());
    EXPECT_EQ((std::vector<QLXString>{TEXT("Adams"), TEXT("New Instructor ...")}), pWindow->TreeLabels(p2006));
}
