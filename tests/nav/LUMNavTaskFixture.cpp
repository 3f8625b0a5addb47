/*
 * Writes small course files through the model, opens them in a test main window and reads back the
 * tree or the stored file for comparison. A test normally calls Open, which writes the file,
 * builds the window over the data folder and selects the course node; pWindow and pCourse then
 * hold the state the tests work on. The file has to be written before the window is made, and
 * TearDown lets go in the opposite order. TreeDump and NodeNamed look at the tree, while
 * StoredTasks loads the file into a course of its own.
 */
#include "tests/nav/LUMNavTaskFixture.h"

#include <cstring>

#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavTask.h"

namespace lumnavtest {

// The list is flat: a row belongs to the nearest row of a higher level before it, so the order of
// the rows makes the tree.
const std::vector<TaskRow>& TaskRowsDefault()
{
    static const std::vector<TaskRow> v = {
        {'C', L"Safety"},          {'H', L"Shop safety"}, {'I', L"Wear goggles"},
        {'I', L"Clear the bench", "~"}, {'H', L"Fire"},        {'I', L"Use the extinguisher"},
        {'C', L"Welding"},         {'H', L"Arc welding"}, {'I', L"Strike an arc"},
        {'C', L"Reference", "!"},
    };
    return v;
}

void TaskCourseWrite(const QLXString& tPath, const std::vector<TaskRow>& vRows,
                     const std::function<void(CrossWalkTestCourse&)>& fMore, const wchar_t* pName,
                     const wchar_t* pId)
{
    CrossWalkTestCourse c(tPath.c_str());
    c.hdr.Course.tName.Set(pName);
    c.hdr.Course.tId.Set(pId);
    for (const TaskRow& r : vRows) {
        // Any kind other than 'C' or 'H' becomes an item.
        LUMTRAKTask* p = c.Task(r.pText, r.cKind == 'C' ? LevelCategory : r.cKind == 'H' ? LevelHeading : LevelItem);
        // The flags are looked for separately, so "!~" would set both. pFlags must not be null;
        // its default is the empty text.
        p->d.bNoChildren = std::strchr(r.pFlags, '!') != nullptr;
        p->d.bInactive = std::strchr(r.pFlags, '~') != nullptr;
    }
    // Runs after the tasks exist, so it can look them up, and before Save, so what it adds reaches
    // the file.
    if (fMore)
        fMore(c);
    c.Save();
}

void PeopleAdd(CrossWalkTestCourse& c)
{
    c.Student(L"B1", L"Bob");
    c.Student(L"C2", L"Carl");
    // Value-initialised, so the fields not set here are zero.
    LUMTRAKStudSet::Data d{};
    d.tCourseId.Set(L"WELD-1");
    d.eYear = 1;
    d.iAcadYear = 2008;
    c.Add(new LUMTRAKStudSet(c, d));
    LUMTRAKSeg* pSeg = c.Levels<LUMTRAKSeg>(L"Fall");
    pSeg->d.uNumber = 1;
    c.Levels<LUMTRAKTrain>(L"Plan A");
}

LUMNavTaskCategory* FamilyWindow::CurrentCategory()
{
    // Errors are thrown as pointers, so a handler has to catch a QLXFatalError pointer. The
    // selected node itself says which topic it implies; having none is an error too, never a null
    // result.
    if (pSelected == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CurrentCategory()"), TEXT("No Item Selected"));
    if (LUMNavTaskCategory* p = pSelected->TaskCategory())
        return p;
    throw new QLXFatalError(TEXT("DlgLUMTRAK::CurrentCategory()"), TEXT("No category selection implied"));
}

LUMNavTaskHeading* FamilyWindow::CurrentHeading()
{
    if (pSelected == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CurrentHeading()"), TEXT("No item selected"));
    if (LUMNavTaskHeading* p = pSelected->TaskHeading())
        return p;
    throw new QLXFatalError(TEXT("DlgLUMTRAK::CurrentHeading()"), TEXT("No heading selection implied: %s"),
                            pSelected->Label());
}

void FamilyWindow::UndoPush(LUMUndo* pRecord)
{
    // The base class sees every call, null included; a record that is not null is then owned by
    // vUndo and lives as long as the window.
    TestWindow::UndoPush(pRecord);
    if (pRecord != nullptr)
        vUndo.emplace_back(pRecord);
}

// Walks the items of the tree control and not the nodes' child lists, so placeholders and the
// order shown on screen are part of the result.
std::vector<QLXString> TreeDump(LUMNavTreeView* pTree, LUMNavItem* pNode)
{
    std::vector<QLXString> v;
    std::function<void(QLXDlgTreeViewItem*, int)> fWalk = [&](QLXDlgTreeViewItem* pParent, int iDepth) {
        for (QLXDlgTreeViewItem* p = pTree->FirstChild(pParent); p != nullptr; p = pTree->Next(p)) {
            const bool bBold = (TreeView_GetItemState(pTree->Handle(), p->Handle(), TVIS_BOLD) & TVIS_BOLD) != 0;
            // Direct children of pNode have depth 0. A criteria two levels further down gets four
            // blanks, as in "    1. Wear goggles".
            v.push_back(QLXString(static_cast<size_t>(iDepth) * 2, TEXT(' ')) + p->Label() + (bBold ? TEXT(" *") : TEXT("")));
            fWalk(p, iDepth + 1);
        }
    };
    fWalk(pNode, 0);
    return v;
}

LUMNavItem* NodeNamed(LUMNavItem* pParent, const TCHAR* pLabel)
{
    // A child's whole subtree is searched before its next sibling, so of several equal labels the
    // first in tree order wins. To reach a later topic's placeholder, start from that topic.
    for (LUMNavItem* p : pParent->Children()) {
        if (QLXString(p->Label()) == pLabel)
            return p;
        if (LUMNavItem* pFound = NodeNamed(p, pLabel))
            return pFound;
    }
    return nullptr;
}

void FamilyTest::SetUp()
{
    qlxui::UiTest::SetUp();
    LUMNavWarehouseSet(0);
    pData = std::make_unique<DataFolder>();
}

void FamilyTest::TearDown()
{
    // Points into the window's tree, so it is cleared before the window goes. The window in turn
    // goes before the folder it shows. Some tests call TearDown and SetUp in a loop, so nothing
    // may be left over.
    pCourse = nullptr;
    pWindow.reset();
    pData.reset();
    LUMNavWarehouseSet(-1);
    qlxui::UiTest::TearDown();
}

void FamilyTest::Show()
{
    pWindow = std::make_unique<FamilyWindow>();
}

LUMNavCourse* FamilyTest::CourseNamed(const TCHAR* pLabel)
{
    LUMNavItem* p = TestWindow::ChildNamed(pWindow->Root(), pLabel);
    return p != nullptr ? static_cast<LUMNavCourse*>(p->NavPtr()) : nullptr;
}

LUMNavCourse* FamilyTest::Open(const std::vector<TaskRow>& vRows, const std::function<void(CrossWalkTestCourse&)>& fMore)
{
    TaskCourseWrite(Path(TEXT("test.lum")), vRows, fMore);
    Show();
    pCourse = CourseNamed(TEXT("Test - T1"));
    if (pCourse == nullptr) {
        // Records the failure but cannot end the test from here, which is why callers check the
        // result with ASSERT_NE.
        ADD_FAILURE() << "no course node \"Test - T1\"";
        return nullptr;
    }
    // From the course list, as a user comes: leaving it pre-locks the course.
    pWindow->Pick(pWindow->Root());
    pWindow->Pick(pCourse);
    EXPECT_EQ(pCourse, LUMNavCourse::pLastSelected);
    EXPECT_TRUE(pCourse->Course()->HoldsWriteLock());
    return pCourse;
}

std::vector<QLXString> FamilyTest::StoredTasks(const TCHAR* pFile)
{
    // A separate course object reads the file, so the result shows what was saved and not what the
    // open course holds in memory.
    LUMTRAKCourse c(Path(pFile).c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    std::vector<QLXString> v;
    for (const LUMTRAKTask* p : c.vTasks)
        v.push_back(QLXString(p->IsCategory() ? TEXT("C ") : p->IsHeading() ? TEXT("H ") : TEXT("I ")) +
                    p->Description());
    c.Prune();
    return v;
}

} // namespace lumnavtest
