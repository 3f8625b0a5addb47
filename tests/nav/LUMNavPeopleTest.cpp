// Students, student sets, segments and training plans under a course: the
// order a new node takes, the placeholder and the New command, the set
// labels by the plug-in's flags, and the refresh after an undo.
#include "framework/core/QLXStr.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "tests/nav/LUMNavTaskFixture.h"

using namespace lumnavtest;

namespace lum_nav_people_test {

// A database plug-in host that answers only its flags.
class FlagsHost : public LUMTRAKPlugInHost {
public:
    // Installs itself as the host and keeps what the call returns, which the destructor puts back.
    // Two hosts alive at once must therefore be destroyed in the reverse of the order they were
    // made.
    explicit FlagsHost(unsigned u) : uFlags(u) { pPrevious = lumtrakPlugInHostSet(this); }
    ~FlagsHost() override { lumtrakPlugInHostSet(pPrevious); }
    unsigned Flags7() override { return uFlags; }
    // Read at each Flags7 call, so a test can change the flags while the host is installed.
    unsigned uFlags;
    LUMTRAKPlugInHost* pPrevious;
};

class CountingPane : public LUMNavRefreshPane {
public:
    void Refresh() override { iRefreshes++; }
    int iRefreshes = 0;
};

// Makes a student record that is not yet in the course's list; the tests hand the result to the
// course node's Add. The data is zeroed first so that every field but the name starts at zero.
LUMTRAKStudent* NewStudent(LUMTRAKCourse& c, const wchar_t* pName)
{
    LUMTRAKStudent::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tName.Set(pName);
    auto* p = new LUMTRAKStudent(c, d, nullptr, 0);
    p->AssessInit(c);
    return p;
}

class NavPeopleTest : public FamilyTest {
protected:
    // These labels include the "New Student ..." placeholder, while TestWindow::Labels on the same
    // list gives the students without it.
    std::vector<QLXString> Students() { return pWindow->TreeLabels(pCourse->StudentList()); }
};

} // namespace lum_nav_people_test

using namespace lum_nav_people_test;

TEST_F(NavPeopleTest, ANewStudentGoesInByLabel)
{
    // Written Carl first: the built list is sorted.
    ASSERT_NE(nullptr, Open({}, [](CrossWalkTestCourse& c) {
        c.Student(L"C2", L"Carl");
        c.Student(L"B1", L"Bob");
    }));
    LUMNavStudentList* pList = pCourse->StudentList();
    EXPECT_EQ((std::vector<QLXString>{TEXT("Bob"), TEXT("Carl"), TEXT("New Student ...")}), Students());
    struct Case {
        const wchar_t* pName;
        std::vector<QLXString> vAfter;
    };
    // The rows build on one another: the course is not reopened, so vAfter holds the names added
    // by the rows before. Names equal but for case have a fixed place too: "bob" lands after
    // "Bob", "carl" before "Carl".
    const std::vector<Case> vCases = {
        {L"bob", {TEXT("Bob"), TEXT("bob"), TEXT("Carl")}},
        {L"carl", {TEXT("Bob"), TEXT("bob"), TEXT("carl"), TEXT("Carl")}},
        {L"Al", {TEXT("Al"), TEXT("Bob"), TEXT("bob"), TEXT("carl"), TEXT("Carl")}},
        {L"Zed", {TEXT("Al"), TEXT("Bob"), TEXT("bob"), TEXT("carl"), TEXT("Carl"), TEXT("Zed")}},
    };
    for (const Case& r : vCases) {
        SCOPED_TRACE(QLXStringToANSI(r.pName));
        pCourse->Add(NewStudent(*pCourse->Course(), r.pName));
        std::vector<QLXString> vTree = r.vAfter;
        vTree.push_back(TEXT("New Student ..."));
        EXPECT_EQ(vTree, Students());
        EXPECT_EQ(r.vAfter, TestWindow::Labels(pList));
        EXPECT_EQ(r.vAfter.size(), pCourse->Course()->vStudents.size());
        // ItemCount includes the placeholder, hence one more than the number of students.
        EXPECT_EQ(r.vAfter.size() + 1, pList->ItemCount());
    }
    // Deleting a student takes its record out of the course.
    LUMNavItem* pBob = TestWindow::ChildNamed(pList, TEXT("bob"));
    // Delete takes the record out of the course; the node itself stays valid until Retire, which
    // needs it as its argument.
    pBob->Delete();
    pWindow->Tree()->Retire(pBob);
    // Two students written to the file and four added make six, less the one deleted.
    EXPECT_EQ(5u, pCourse->Course()->vStudents.size());
    EXPECT_EQ(nullptr, TestWindow::ChildNamed(pList, TEXT("bob")));
}

TEST_F(NavPeopleTest, AnEmptyListTakesTheFirstStudentBeforeItsPlaceholder)
{
    ASSERT_NE(nullptr, Open({}));
    EXPECT_EQ((std::vector<QLXString>{TEXT("New Student ...")}), Students());
    pCourse->Add(NewStudent(*pCourse->Course(), L"Ann"));
    EXPECT_EQ((std::vector<QLXString>{TEXT("Ann"), TEXT("New Student ...")}), Students());
    // An empty segment list ends in a placeholder as well; its label and its last line are
    // compared in one go.
    EXPECT_EQ((std::vector<QLXString>{TEXT("Segments"), TEXT("New Segment ...")}),
              (std::vector<QLXString>{pCourse->SegList()->Label(), pWindow->TreeLabels(pCourse->SegList()).back()}));
}

TEST_F(NavPeopleTest, NoPlaceholderMeansNoNew)
{
    struct Case {
        const char* pName;
        bool bProtected;
        unsigned uFlags;
    };
    // Two separate causes give the same list: the course's own protection with no plug-in flag,
    // and flag 4 with an unprotected course.
    for (const Case& r : {Case{"write-protected", true, 0}, Case{"managed by the plug-in", false, 4}}) {
        SCOPED_TRACE(r.pName);
        // Every case needs its own folder and window, so the fixture is taken down and set up
        // again inside the test.
        TearDown();
        SetUp();
        // Must be installed before Open, so that the flags are in force while the tree is built.
        FlagsHost tHost(r.uFlags);
        ASSERT_NE(nullptr, Open({}, [&](CrossWalkTestCourse& c) {
            PeopleAdd(c);
            if (r.bProtected)
                c.hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectStudentList;
        }));
        LUMNavStudentList* pList = pCourse->StudentList();
        EXPECT_EQ(nullptr, pList->New());
        EXPECT_EQ((std::vector<QLXString>{TEXT("Bob"), TEXT("Carl")}), Students());
        EXPECT_EQ(2u, pList->ItemCount());
        LUMNavItem* pBob = TestWindow::ChildNamed(pList, TEXT("Bob"));
        // Bob is selected first so that ItemNew has a selection to leave alone: with no
        // placeholder to go to, it stays on Bob.
        pWindow->Pick(pBob);
        EXPECT_FALSE(pList->NewAllowed());
        EXPECT_FALSE(pBob->NewAllowed());
        pBob->ItemNew();
        EXPECT_EQ(pBob, pWindow->pSelected);
        // Delete does not follow New here: the write-protected course still lets Bob be deleted,
        // the plug-in's flag does not.
        EXPECT_EQ(r.uFlags == 0, pBob->DeleteAllowed());
    }
}

TEST_F(NavPeopleTest, StudentSetLabelsFollowThePlugInFlags)
{
    // Flag 4 is set from the start and in every row below, since the student set list has to exist
    // for its labels to be read.
    FlagsHost tHost(4);
    ASSERT_NE(nullptr, Open({}, PeopleAdd));
    ASSERT_NE(nullptr, pCourse->StudSetList());
    LUMNavItem* pSet = pCourse->StudSetList()->Item(0);
    const QLXString tYear = LUMTRAKStudSet::YearToString(1);
    // Flag 1 adds the year text and flag 2 the academic year, in that order. 5 is 4 + 1 and gives
    // the year alone, 6 is 4 + 2 and gives 2008 alone, 7 gives both. The year 1 and 2008 come from
    // PeopleAdd.
    const std::vector<std::pair<unsigned, QLXString>> vCases = {
        {4, TEXT("WELD-1")},
        {5, TEXT("WELD-1 - ") + tYear},
        {6, TEXT("WELD-1 - 2008")},
        {7, TEXT("WELD-1 - ") + tYear + TEXT(" - 2008")},
    };
    for (const auto& r : vCases) {
        // The same node is asked again without rebuilding the tree, so the label has to be worked
        // out from the flags at the time of the call.
        tHost.uFlags = r.first;
        EXPECT_EQ(r.second, QLXString(pSet->Label())) << r.first;
    }
    EXPECT_STREQ(TEXT("Student Sets (Grade Books)"), pCourse->StudSetList()->Label());
    EXPECT_EQ(1u, pCourse->StudSetList()->ItemCount());
}

TEST_F(NavPeopleTest, SelectAndRefreshRedrawsInPlaceOnlyInModesZeroAndMinusOne)
{
    ASSERT_NE(nullptr, Open({}, PeopleAdd));
    LUMNavSegList* pSegs = pCourse->SegList();
    LUMTRAKSeg* pFall = pCourse->Course()->vSegs.front();
    LUMNavStudentList* pStudents = pCourse->StudentList();
    LUMTRAKStudent* pBob = pCourse->Course()->vStudents.front();
    pWindow->Pick(pSegs->Find(pFall));
    struct Case {
        int iMode;
        bool bInPlace;
    };
    for (const Case& r : {Case{0, true}, Case{-1, true}, Case{8, false}, Case{1, false}}) {
        SCOPED_TRACE(r.iMode);
        // FamilyWindow answers SelectSuspended with this value, which is how the mode reaches the
        // list.
        pWindow->iPaneMode = r.iMode;
        // The round before ended with Bob selected, so the segment has to be selected again for
        // the in-place case to apply.
        pWindow->Pick(pSegs->Find(pFall));
        // Drops the calls logged by the Pick above; otherwise its selection could be taken for one
        // made by SelectAndRefresh.
        pWindow->vCalls.clear();
        CountingPane tPane;
        pSegs->SelectAndRefresh(pFall, &tPane);
        // The two outcomes exclude each other: either the pane is refreshed once and no selection
        // is logged, or the segment is selected again and the pane is left alone.
        EXPECT_EQ(r.bInPlace ? 1 : 0, tPane.iRefreshes);
        EXPECT_EQ(!r.bInPlace, pWindow->Called(QLXString(TEXT("ItemSelect(")) + pFall->Title() + TEXT(")")));
        // A student that is not shown is selected, whatever the mode.
        CountingPane tStudentPane;
        pStudents->SelectAndRefresh(pBob, &tStudentPane);
        EXPECT_EQ(0, tStudentPane.iRefreshes);
        EXPECT_EQ(pStudents->Find(pBob), pWindow->pSelected);
    }
    // With its node gone the record can no longer be found in the list, which has to end in the
    // error and not in a null node being selected.
    LUMNavSeg* pNode = pSegs->Find(pFall);
    pNode->Delete();
    pWindow->Tree()->Retire(pNode);
    EXPECT_EQ(TEXT("LUMNavPeopleList::SelectAndRefresh()|pLUMNavSeg==NULL"),
              QLXTestThrown([&] { pSegs->SelectAndRefresh(pFall, nullptr); }));
    // Deleting the node took the record out of the course but did not free it. It is freed here,
    // after its last use as an argument.
    delete pFall;
}

TEST_F(NavPeopleTest, SortingKeepsNamesThatDifferOnlyInCaseInTheirOrder)
{
    // "bob" is written before "Bob" although its id B2 is the higher one. Sorting by id or by
    // character code would put "Bob" first, so the expected order shows that neither breaks the
    // tie.
    ASSERT_NE(nullptr, Open({}, [](CrossWalkTestCourse& c) {
        c.Student(L"Z9", L"Zoe");
        c.Student(L"B2", L"bob");
        c.Student(L"B1", L"Bob");
    }));
    EXPECT_EQ((std::vector<QLXString>{TEXT("bob"), TEXT("Bob"), TEXT("Zoe"), TEXT("New Student ...")}), Students());
    // The tree was in order already; what is checked below is the course's own vector after the
    // sort.
    pCourse->SortStudents();
    std::vector<std::wstring> vNames;
    for (const LUMTRAKStudent* p : pCourse->Course()->vStudents)
        vNames.push_back(p->d.tName.Get());
    EXPECT_EQ((std::vector<std::wstring>{L"bob", L"Bob", L"Zoe"}), vNames);
}
