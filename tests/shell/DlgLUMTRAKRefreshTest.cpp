// The main window's refreshes and record selections over an open course:
// which list each rebuild follows, which page each refresh reaches, which
// node a record selects, and the record flags that choose a page.
#include <functional>
#include <memory>
#include <set>

#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavReport.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavYear.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/nav/LUMNavElemFixture.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"

namespace dlgrefreshtest {

using namespace lumnavtest;

// The texts of the tree control's items below pNode, as the control shows them.
std::vector<QLXString> Shown(LUMNavTreeView* pTree, LUMNavItem* pNode)
{
    // Preorder: an item's text comes before the texts of its descendants, and pNode's own text is
    // not in the result.
    std::vector<QLXString> v;
    // Held in a std::function so that the lambda can call itself by name for the next level down.
    std::function<void(QLXDlgTreeViewItem*)> fWalk = [&](QLXDlgTreeViewItem* pParent) {
        for (QLXDlgTreeViewItem* p = pTree->FirstChild(pParent); p != nullptr; p = pTree->Next(p)) {
            // Zeroed afresh for each item, so an item whose text cannot be read adds an empty
            // string and not the text of the one before.
            TCHAR t[600] = {};
            TVITEM tItem{};
            tItem.mask = TVIF_HANDLE | TVIF_TEXT;
            tItem.hItem = p->Handle();
            tItem.pszText = t;
            tItem.cchTextMax = static_cast<int>(QLXCount(t));
            // Asks the control itself through the item's handle, so a test sees what is on screen
            // and not what the node would answer.
            TreeView_GetItem(pTree->Handle(), &tItem);
            v.push_back(t);
            fWalk(p);
        }
    };
    fWalk(pNode);
    return v;
}

// Every node below pNode.
std::set<LUMNavItem*> Below(LUMNavItem* pNode)
{
    std::set<LUMNavItem*> s;
    // A missing list counts as an empty one. EachRebuildShowsItsListAsTheCourseHoldsItNow needs
    // this for the articulation list, which is not there before its first refresh.
    if (pNode == nullptr)
        return s;
    for (LUMNavItem* p : pNode->Children()) {
        s.insert(p);
        // Takes over the pointers of the child's set. Callers may keep the set across a rebuild as
        // long as they only compare its pointers and do not follow them.
        s.merge(Below(p));
    }
    return s;
}

// Looks for t anywhere inside a text, so a label that shows a number or other text around the
// description still matches.
bool Contains(const std::vector<QLXString>& v, const QLXString& t)
{
    for (const QLXString& s : v)
        if (s.find(t) != QLXString::npos)
            return true;
    return false;
}

// What each page placeholder was asked to refresh, or to close the cell
// editors of its lists, since the last clear.
std::vector<int> Refreshed(DlgLUMTRAK& rDlg)
{
    // The result is in ascending page id, not in the order of the calls, and has one entry per
    // call. A page refreshed twice is listed twice, so comparing with an expected list also
    // catches a refresh too many.
    std::vector<int> v;
    for (int i = 0; i < pgCount; ++i) {
        // Relies on each page id being served by a DlgPagePlaceholder or a class derived from it,
        // because only that records its calls.
        auto* p = dynamic_cast<DlgPagePlaceholder*>(rDlg.Page(static_cast<DlgPageId>(i)));
        for (const DlgPageCall& c : p->Calls())
            if (c.eKind == DlgPageCall::Refresh || c.eKind == DlgPageCall::EditClose)
                v.push_back(i);
    }
    return v;
}

// "Shop safety" (depth 2) and "Wear goggles" (depth 3): the first node at that depth.
LUMNavItem* FirstTask(LUMNavCourse& rCourse, int iDepth)
{
    // Goes down through the first child iDepth times. Depth 0 is the category list itself, depth 2
    // is its Item(0)->Item(0), and a level without children gives null.
    LUMNavItem* p = rCourse.TaskCategoryList();
    for (int i = 0; i < iDepth && p != nullptr; ++i)
        p = p->ChildCount() > 0 ? p->Item(0) : nullptr;
    return p;
}

// Call this after the selection that sets up a case and before the action under test. Otherwise
// the calls made while selecting would show up in Refreshed().
void CallsClear(DlgLUMTRAK& rDlg)
{
    for (int i = 0; i < pgCount; ++i)
        dynamic_cast<DlgPagePlaceholder*>(rDlg.Page(static_cast<DlgPageId>(i)))->CallsClear();
}

// "Test - T1" under Mary Jones: the default tasks, Bob and Carl, a segment,
// a plan, curriculum, assignments and rules, and a gap, a grid and an
// articulation category.
class RefreshTest : public dlgshelltest::MainWindowFixture {
protected:
    void SetUp() override
    {
        dlgshelltest::MainWindowFixture::SetUp();
        // The file has to be written before WithCourse() opens a window, which then finds it under
        // "2007-2008" and "Mary Jones". The tests address records by their index in the course's
        // vectors, so adding elements ahead of these shifts what vAsgnElems[2] and the like mean.
        TaskCourseWrite(*pData / TEXT("2007\\jones\\40404.lum"), TaskRowsDefault(), [](CrossWalkTestCourse& c) {
            PeopleAdd(c);
            ElemsAdd(c);
            c.Elem<LUMTRAKGapElem>(L"Gap one", LevelCategory);
            c.Elem<LUMTRAKGridElem>(L"Grid one", LevelCategory);
            c.Elem<LUMTRAKArtic>(L"Artic one", LevelCategory);
        });
    }

    // Runs f inside the main window's loop with the course open.
    void WithCourse(const std::function<void(DlgLUMTRAK&, LUMNavCourse&)>& f)
    {
        DlgLUMTRAK dlg;
        // Code outside the window reaches it through this global, so it is set before the loop
        // starts and cleared after Run() returns, while dlg still exists.
        pDlgLUMTRAK = &dlg;
        // Must stand before Run(), which does not return until the window closes. The WM_CLOSE
        // sent at the end of the lambda is what ends the loop.
        qlxui::ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            // Each level's children exist once it is selected.
            LUMNavItem* p = dlg.NavTree()->Root();
            // Opens year, instructor and course in turn. A label that is not found leaves p null,
            // and the remaining levels are then skipped.
            for (const TCHAR* pLabel : {TEXT("2007-2008"), TEXT("Mary Jones"), TEXT("Test - T1")}) {
                p = p != nullptr ? TestWindow::ChildNamed(p, pLabel) : nullptr;
                if (p != nullptr)
                    dlg.ItemSelect(p);
            }
            // Reports with ADD_FAILURE and goes on, so the window is still closed. An ASSERT
            // inside f likewise returns only from f, and the close message is sent all the same.
            if (LUMNavCourse::pLastSelected != nullptr)
                f(dlg, *LUMNavCourse::pLastSelected);
            else
                ADD_FAILURE() << "the course did not open";
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        pDlgLUMTRAK = nullptr;
    }
};

} // namespace dlgrefreshtest

using namespace dlgrefreshtest;

TEST(DlgLUMTRAKRefresh, EachNeedsTheOpenCourseOrSaysWhatIsMissing)
{
    // Declared before the dialog so that it is destroyed after it, and covers the dialog's whole
    // lifetime.
    LUMTRAKSettingsSandbox sandbox;
    // Neither run nor stored in pDlgLUMTRAK. There is thus no open course, and the
    // lumtrakAsgnErrorType row meets the null global that its expected text names.
    DlgLUMTRAK dlg;
    // Shared by the four overloads that insist on a course. The task overload returns silently
    // instead. The casts of nullptr in the rows do nothing but choose the overload.
    const QLXString tSelect = TEXT("DlgLUMTRAK::SelectAndRefresh()|LUMNavCourse::pLastSelected==NULL");
    // Each row holds a call and the text it must throw, or "(nothing thrown)". AsgnElemSelect is
    // expected to report FindAsgnElem's text, because it looks the element up through that method
    // and the lookup throws first.
    const struct {
        const char* pName;
        std::function<void()> f;
        QLXString tThrown;
    } kRows[] = {
        {"RefreshArtic", [&] { dlg.RefreshArtic(); }, TEXT("DlgLUMTRAK::RefreshArtic()|pLUMNavCourse==NULL")},
        {"RefreshAsgn", [&] { dlg.RefreshAsgn(); }, TEXT("DlgLUMTRAK::RefreshAsgn()|pLUMNavCourse==NULL")},
        {"RefreshCurriculumFrameworks", [&] { dlg.RefreshCurriculumFrameworks(); },
         TEXT("DlgLUMTRAK::RefreshCurriculumFrameworks()|pLUMNavCourse==NULL")},
        {"RefreshGap", [&] { dlg.RefreshGap(); }, TEXT("DlgLUMTRAK::RefreshGap()|pLUMNavCourse==NULL")},
        {"RefreshGrid", [&] { dlg.RefreshGrid(); }, TEXT("DlgLUMTRAK::RefreshGrid()|pLUMNavCourse==NULL")},
        {"RefreshRules", [&] { dlg.RefreshRules(); }, TEXT("DlgLUMTRAK::RefreshRules()|pLUMNavCourse==NULL")},
        {"RefreshSeg", [&] { dlg.RefreshSeg(); }, TEXT("DlgLUMTRAK::RefreshSeg()|pLUMNavCourse==NULL")},
        {"RefreshTask", [&] { dlg.RefreshTask(); }, TEXT("DlgLUMTRAK::RefreshTask()|pLUMNavCourse==NULL")},
        {"RefreshTrain", [&] { dlg.RefreshTrain(); }, TEXT("DlgLUMTRAK::RefreshTrain()|pLUMNavCourse==NULL")},
        {"SelectAndRefresh(asgn)", [&] { dlg.SelectAndRefresh(static_cast<LUMTRAKAsgnElem*>(nullptr)); }, tSelect},
        {"SelectAndRefresh(student)", [&] { dlg.SelectAndRefresh(static_cast<LUMTRAKStudent*>(nullptr)); }, tSelect},
        {"SelectAndRefresh(seg)", [&] { dlg.SelectAndRefresh(static_cast<LUMTRAKSeg*>(nullptr)); }, tSelect},
        {"SelectAndRefresh(train)", [&] { dlg.SelectAndRefresh(static_cast<LUMTRAKTrain*>(nullptr)); }, tSelect},
        {"StudentSelect", [&] { dlg.StudentSelect(nullptr); }, TEXT("DlgLUMTRAK::StudentSelect()|pLUMNavCourse==NULL")},
        {"FindAsgnElem", [&] { dlg.FindAsgnElem(nullptr); }, TEXT("DlgLUMTRAK::FindAsgnElem()|pLUMNavCourse==NULL")},
        {"AsgnElemSelect", [&] { dlg.AsgnElemSelect(nullptr); }, TEXT("DlgLUMTRAK::FindAsgnElem()|pLUMNavCourse==NULL")},
        {"CurrentCourseList", [&] { dlg.CurrentCourseList(true); },
         TEXT("DlgLUMTRAK::CurrentCourseList()|No Current Course List")},
        {"CurrentYear", [&] { dlg.CurrentYear(true); }, TEXT("LUMNavYear::CurrentYear()|pLastSelected==NULL")},
        // Without an open course these have nothing to do.
        {"ReportListSelect", [&] { dlg.ReportListSelect(); }, TEXT("(nothing thrown)")},
        {"SelectAndRefresh(task)", [&] { dlg.SelectAndRefresh(static_cast<LUMTRAKTask*>(nullptr)); },
         TEXT("(nothing thrown)")},
        {"CurrentCourseList(false)", [&] { EXPECT_EQ(dlg.CurrentCourseList(false), nullptr); }, TEXT("(nothing thrown)")},
        {"CurrentYear(false)", [&] { EXPECT_EQ(dlg.CurrentYear(false), nullptr); }, TEXT("(nothing thrown)")},
        // The panes these forward to are placeholders here.
        {"WriteProtectTaskList", [&] { dlg.WriteProtectTaskList(true); },
         TEXT("DlgLUMTRAK::WriteProtectTaskList()|pDlgCourseEdit==NULL")},
        {"WriteProtectAssignmentList", [&] { dlg.WriteProtectAssignmentList(true); },
         TEXT("DlgLUMTRAK::WriteProtectAssignmentList()|pDlgCourseEdit==NULL")},
        {"AsgnErrorType", [&] { dlg.AsgnErrorType(false); }, TEXT("DlgLUMTRAK::AsgnErrorType()|pDlgAsgnItemEdit==NULL")},
        {"lumtrakAsgnErrorType", [&] { lumtrakAsgnErrorType(false); },
         TEXT("lumtrakAsgnErrorType()|pDlgLUMTRAK==NULL")},
    };
    // EXPECT and not ASSERT, so one wrong row does not hide the others; the name tells which row
    // failed.
    for (const auto& r : kRows)
        EXPECT_EQ(QLXTestThrown(r.f), r.tThrown) << r.pName;
}

namespace dlgrefreshtest {

// An assignment item edit page that only keeps its error type.
class ErrorTypePage : public DlgPagePlaceholder, public DlgAsgnErrorType {
public:
    // Takes the place of the plain placeholder for this page id. The placeholder does not
    // implement DlgAsgnErrorType, and with it the AsgnErrorType row of the test above ends in a
    // throw.
    explicit ErrorTypePage(DlgLUMTRAK* pMain) : DlgPagePlaceholder(pMain, pgDlgAsgnItemEdit) {}
    // An exchange: stores the new value and returns the one it replaced, which lets a caller put
    // the old setting back later.
    bool ErrorType(bool bValue) override
    {
        const bool bOld = bErrorType;
        bErrorType = bValue;
        return bOld;
    }
    // Starts as true so that the first call, which passes false, has a different value to return.
    bool bErrorType = true;
};

DlgPane* MakeErrorTypePage(DlgLUMTRAK* pMain) { return new ErrorTypePage(pMain); }

} // namespace dlgrefreshtest

TEST(DlgLUMTRAKRefresh, ThePlugInSetsTheAssignmentPanesErrorTypeAndGetsThePreviousOne)
{
    LUMTRAKSettingsSandbox sandbox;
    // Set before the window is constructed, so that the window gets its page from this factory.
    const DlgPageFactory pOld = DlgPageFactorySet(pgDlgAsgnItemEdit, &MakeErrorTypePage);
    {
        // The inner block destroys the window before the old factory is put back below.
        DlgLUMTRAK dlg;
        pDlgLUMTRAK = &dlg;
        // The field starts true. Passing false returns true, then passing true returns false, and
        // the field ends as true, which the third check reads from the page itself.
        EXPECT_TRUE(lumtrakAsgnErrorType(false));
        EXPECT_FALSE(lumtrakAsgnErrorType(true));
        EXPECT_TRUE(dynamic_cast<ErrorTypePage*>(dlg.Page(pgDlgAsgnItemEdit))->bErrorType);
        pDlgLUMTRAK = nullptr;
    }
    // The factory setting outlives the test, so without this later windows would get an
    // ErrorTypePage here.
    DlgPageFactorySet(pgDlgAsgnItemEdit, pOld);
}

// The lists that select themselves over a rebuild do so only when the
// selection lies in them: a course selected while an import puts its pane
// away and rebuilds them stays selected, and its pane comes back.  A
// selection inside the list ends on the list, and no pane is left showing.
TEST_F(RefreshTest, ARebuildUnderThePaneKeepsTheTreeAndThePaneTogether)
{
    // Rows call the refresh through a member pointer, so all three lists go through exactly the
    // same steps.
    const struct {
        const char* pName;
        void (DlgLUMTRAK::*pRefresh)();
        LUMNavCourseSlot eSlot;
    } kRows[] = {
        {"Asgn", &DlgLUMTRAK::RefreshAsgn, LUMNavCourseSlot::AsgnCategoryList},
        {"Rule", &DlgLUMTRAK::RefreshRules, LUMNavCourseSlot::RuleItemList},
        {"Artic", &DlgLUMTRAK::RefreshArtic, LUMNavCourseSlot::ArticCategoryList},
    };
    WithCourse([&](DlgLUMTRAK& dlg, LUMNavCourse& rCourse) {
        DlgPane* pCoursePane = dlg.Page(pgDlgCourseEdit);
        for (const auto& r : kRows) {
            SCOPED_TRACE(r.pName);
            // First half: the selection is the course, which lies above the list being rebuilt and
            // must not move.
            dlg.ItemSelect(&rCourse);
            ASSERT_TRUE(dlg.IsCurrentPane(pCoursePane));
            // Puts the pane away for the time of the rebuild; EnableCurrent(true) brings back the
            // pane of whatever is selected by then.
            dlg.EnableCurrent(false);
            (dlg.*r.pRefresh)();
            dlg.EnableCurrent(true);
            // The tree's selection and the window's own record of it are checked separately, as a
            // rebuild could move one without the other.
            EXPECT_EQ(static_cast<QLXDlgTreeViewItem*>(&rCourse), dlg.NavTree()->Selected());
            EXPECT_EQ(static_cast<LUMNavItem*>(&rCourse), dlg.CurrentSelection().Item());
            EXPECT_TRUE(dlg.IsCurrentPane(pCoursePane));

            // Second half: the selection lies inside the list. The order of the halves matters for
            // the Artic row, since the refresh in the first half is what creates that list.
            LUMNavItem* pList = rCourse.ListItem(r.eSlot);
            ASSERT_NE(nullptr, pList);
            ASSERT_GT(pList->ChildCount(), 0u);
            // Selects a node that the rebuild is going to replace, so the selection cannot stay
            // where it is.
            dlg.ItemSelect(pList->Item(0));
            dlg.EnableCurrent(false);
            (dlg.*r.pRefresh)();
            dlg.EnableCurrent(true);
            // Read from the course again, so the checks hold even if the rebuild put a different
            // node in the slot.
            pList = rCourse.ListItem(r.eSlot);
            // The tree ends on the list, while the window has no current selection and no pane, so
            // nothing on show still belongs to the replaced node.
            EXPECT_EQ(static_cast<QLXDlgTreeViewItem*>(pList), dlg.NavTree()->Selected());
            EXPECT_TRUE(dlg.CurrentSelection().IsNone());
            EXPECT_EQ(nullptr, dlg.CurrentPane());
        }
    });
}

TEST_F(RefreshTest, EachRebuildShowsItsListAsTheCourseHoldsItNow)
{
    using Rename = void (*)(LUMTRAKCourse&, const wchar_t*);
    // Each rename changes a record that its list displays. The lambdas capture nothing, which is
    // what lets them convert to the plain function pointer Rename.
    const struct {
        const char* pName;
        void (DlgLUMTRAK::*pRefresh)();
        LUMNavCourseSlot eSlot;
        Rename fRename;
    } kRows[] = {
        {"Task", &DlgLUMTRAK::RefreshTask, LUMNavCourseSlot::TaskCategoryList, [](LUMTRAKCourse& c, const wchar_t* t) { c.vTasks[2]->d.tDescription.Set(t); }},
        {"Curr", &DlgLUMTRAK::RefreshCurriculumFrameworks, LUMNavCourseSlot::CurrCategoryList,
         [](LUMTRAKCourse& c, const wchar_t* t) { c.vCurrElems[0]->d.tDescription.Set(t); }},
        {"Asgn", &DlgLUMTRAK::RefreshAsgn, LUMNavCourseSlot::AsgnCategoryList,
         [](LUMTRAKCourse& c, const wchar_t* t) { c.vAsgnElems[0]->d.tDescription.Set(t); }},
        {"Rule", &DlgLUMTRAK::RefreshRules, LUMNavCourseSlot::RuleItemList, [](LUMTRAKCourse& c, const wchar_t* t) { c.vRuleElems[0]->d.tExpr.Set(t); }},
        {"Seg", &DlgLUMTRAK::RefreshSeg, LUMNavCourseSlot::SegList, [](LUMTRAKCourse& c, const wchar_t* t) { c.vSegs[0]->d.tName.Set(t); }},
        {"Train", &DlgLUMTRAK::RefreshTrain, LUMNavCourseSlot::TrainList, [](LUMTRAKCourse& c, const wchar_t* t) { c.vTrains[0]->d.tName.Set(t); }},
        {"Gap", &DlgLUMTRAK::RefreshGap, LUMNavCourseSlot::GapCategoryList, [](LUMTRAKCourse& c, const wchar_t* t) { c.vGapElems[0]->d.tDescription.Set(t); }},
        {"Grid", &DlgLUMTRAK::RefreshGrid, LUMNavCourseSlot::GridCategoryList,
         [](LUMTRAKCourse& c, const wchar_t* t) { c.vGridElems[0]->d.tDescription.Set(t); }},
        // The articulation list exists only once it is refreshed.
        {"Artic", &DlgLUMTRAK::RefreshArtic, LUMNavCourseSlot::ArticCategoryList, [](LUMTRAKCourse& c, const wchar_t* t) { c.vArtics[0]->d.tDescription.Set(t); }},
    };
    WithCourse([&](DlgLUMTRAK& dlg, LUMNavCourse& rCourse) {
        for (const auto& r : kRows) {
            const std::string tName = r.pName;
            // Gives each row its own text, such as "Now Task" or "Now Seg", so a match cannot come
            // from another row's rename. The copy widens character by character, which is enough
            // for these ASCII names.
            const QLXString tText = TEXT("Now ") + QLXString(tName.begin(), tName.end());
            // Changes only the record; the refresh that follows has to carry the new text to the
            // tree.
            r.fRename(*rCourse.Course(), tText.c_str());
            // Retired nodes live on until the tree reaps them, so a rebuilt
            // list has no node of the old one.
            const std::set<LUMNavItem*> sBefore = Below(rCourse.ListItem(r.eSlot));
            (dlg.*r.pRefresh)();
            LUMNavItem* pList = rCourse.ListItem(r.eSlot);
            ASSERT_NE(pList, nullptr) << tName;
            const std::set<LUMNavItem*> sAfter = Below(pList);
            // Without this an empty list would pass the loop below with nothing compared.
            EXPECT_FALSE(sAfter.empty()) << tName;
            for (LUMNavItem* p : sAfter)
                EXPECT_EQ(sBefore.count(p), 0u) << tName;
            // Reads the texts from the control, so a rebuild that made new nodes but never
            // displayed them would fail here.
            EXPECT_TRUE(Contains(Shown(dlg.NavTree(), pList), tText)) << tName;
            EXPECT_EQ(LUMNavCourse::pLastSelected, &rCourse) << tName;
        }
    });
}

TEST_F(RefreshTest, ARecordSelectsItsNodeAndTheListsAnswerTheCurrentCourse)
{
    WithCourse([&](DlgLUMTRAK& dlg, LUMNavCourse& rCourse) {
        LUMTRAKCourse& c = *rCourse.Course();
        // A second course that is not in the tree. Its student and assignment are real records
        // that the open course does not hold, for the lookups that must fail.
        CrossWalkTestCourse other;
        LUMTRAKStudent* pStranger = other.Student(L"Z9", L"Zed");
        LUMTRAKAsgnElem* pForeign = other.Elem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(L"Elsewhere");

        dlg.StudentSelect(c.vStudents[1]);
        EXPECT_EQ(dlg.SelectedItem(), rCourse.StudentList()->Find(c.vStudents[1]));
        // A course is open here, so the throw comes from the search and not from the missing
        // course that the first test covers.
        EXPECT_EQ(QLXTestThrown([&] { dlg.StudentSelect(pStranger); }), TEXT("DlgLUMTRAK::StudentSelect()|!bFound"));

        // Category, heading and item nodes are found alike, depth first.
        const struct {
            size_t iElem;
            SelectionType eType;
        } kFind[] = {{0, selLUMNavAsgnCategory}, {1, selLUMNavAsgnHeading}, {3, selLUMNavAsgnItem}, {5, selLUMNavAsgnItem}};
        // The indices cover a category (0), a heading (1) and two items (3 and 5). Each answer is
        // also compared with the list's own Find().
        for (const auto& r : kFind) {
            LUMNavItem* p = dlg.FindAsgnElem(c.vAsgnElems[r.iElem]);
            EXPECT_TRUE(p != nullptr && p->SelectionType() == r.eType) << r.iElem;
            EXPECT_EQ(p, rCourse.AsgnCategoryList()->Find(c.vAsgnElems[r.iElem])) << r.iElem;
        }
        // Not finding an element is no error for FindAsgnElem, which returns null. AsgnElemSelect
        // turns that null into a throw, as checked below.
        EXPECT_EQ(dlg.FindAsgnElem(pForeign), nullptr);
        dlg.AsgnElemSelect(c.vAsgnElems[2]);
        EXPECT_EQ(dlg.SelectedItem(), dlg.FindAsgnElem(c.vAsgnElems[2]));
        EXPECT_EQ(QLXTestThrown([&] { dlg.AsgnElemSelect(pForeign); }), TEXT("DlgLUMTRAK::AsgnElemSelect()|p==NULL"));

        dlg.ReportListSelect();
        EXPECT_EQ(dlg.SelectedItem(), rCourse.ReportList());
        EXPECT_TRUE(rCourse.ReportList()->Expanded());

        // The course's parent node is the course list and the parent of that is the year. Passing
        // true asks for a throw when there is none; with false the first test gets null.
        EXPECT_EQ(static_cast<LUMNavItem*>(dlg.CurrentCourseList(true)), rCourse.Parent());
        EXPECT_EQ(static_cast<LUMNavItem*>(dlg.CurrentYear(true)), rCourse.Parent()->Parent());
    });
}

TEST_F(RefreshTest, ARefreshReachesThePageThatShowsTheRecordOrSelectsItsNode)
{
    using Pick = LUMNavItem* (*)(LUMNavCourse&);
    using Act = void (*)(DlgLUMTRAK&, LUMTRAKCourse&);
    // These look the node up when a row runs, not when the table is built, because the table
    // exists before any course is open.
    auto bob = [](LUMNavCourse& r) -> LUMNavItem* { return r.StudentList()->Find(r.Course()->vStudents[0]); };
    auto fall = [](LUMNavCourse& r) -> LUMNavItem* { return r.SegList()->Find(r.Course()->vSegs[0]); };
    auto plan = [](LUMNavCourse& r) -> LUMNavItem* { return r.TrainList()->Find(r.Course()->vTrains[0]); };
    auto quiz = [](LUMNavCourse& r) -> LUMNavItem* { return r.AsgnCategoryList()->Find(r.Course()->vAsgnElems[2]); };
    auto goggles = [](LUMNavCourse& r) -> LUMNavItem* { return FirstTask(r, 3); };
    // The student list has no page of its own, so it serves as the case where nothing is shown.
    auto students = [](LUMNavCourse& r) -> LUMNavItem* { return r.StudentList(); };
    // Shared by the rows whose names begin with "course": they ask for the whole course and not
    // for one record.
    const Act kCurrent = [](DlgLUMTRAK& d, LUMTRAKCourse&) { d.SelectCurrentCourse(); };
    // An empty vRefreshed covers two outcomes. In "segment elsewhere" the selection moves from Bob
    // to the segment; in "plan in another mode" it stays on the plan and its page is left alone.
    const struct {
        const char* pName;
        Pick fShown;  // the node shown before
        // Goes to SelectSuspendedSet() and decides which of a node's pages comes up. For the plan,
        // 0 gives the page that is refreshed and 5 gives one that is not.
        int iMode;
        Act fAct;
        // In page id order, to match Refreshed(). SelectCurrentCourse may reach more pages than
        // the one shown: the task item row expects five.
        std::vector<int> vRefreshed;
        SelectionType eAfter;  // the selection afterwards
    } kRows[] = {
        {"student shown", bob, -1, [](DlgLUMTRAK& d, LUMTRAKCourse& c) { d.SelectAndRefresh(c.vStudents[0]); },
         {pgDlgStudentAssess}, selLUMNavStudent},
        {"segment shown", fall, -1, [](DlgLUMTRAK& d, LUMTRAKCourse& c) { d.SelectAndRefresh(c.vSegs[0]); },
         {pgDlgSegItems}, selLUMNavSeg},
        {"segment elsewhere", bob, -1, [](DlgLUMTRAK& d, LUMTRAKCourse& c) { d.SelectAndRefresh(c.vSegs[0]); }, {},
         selLUMNavSeg},
        {"plan shown", plan, 0, [](DlgLUMTRAK& d, LUMTRAKCourse& c) { d.SelectAndRefresh(c.vTrains[0]); },
         {pgDlgTrainItems}, selLUMNavTrain},
        {"plan in another mode", plan, 5, [](DlgLUMTRAK& d, LUMTRAKCourse& c) { d.SelectAndRefresh(c.vTrains[0]); },
         {}, selLUMNavTrain},
        {"grades shown", quiz, 8, [](DlgLUMTRAK& d, LUMTRAKCourse& c) { d.SelectAndRefresh(c.vAsgnElems[2]); },
         {pgDlgAsgnItemAssessGrade}, selLUMNavAsgnItem},
        {"course, task item", goggles, -1, kCurrent,
         {pgDlgTaskItemAssess, pgDlgTaskItemCrossWalkCurr, pgDlgTaskItemCrossWalkAsgn, pgDlgTaskItemCrossWalkGap,
          pgDlgTaskItemCrossWalkGrid},
         selLUMNavTaskItem},
        {"course, student", bob, 8, kCurrent, {pgDlgStudentAssess, pgDlgStudentGrade}, selLUMNavStudent},
        {"course, segment", fall, -1, kCurrent, {pgDlgSegItems}, selLUMNavSeg},
        {"course, plan", plan, -1, kCurrent, {pgDlgTrainItems}, selLUMNavTrain},
        {"course, edit page", bob, 1, kCurrent, {}, selLUMNavStudent},
        {"course, nothing shown", students, -1, kCurrent, {}, selLUMNavCourse},
    };
    WithCourse([&](DlgLUMTRAK& dlg, LUMNavCourse& rCourse) {
        for (const auto& r : kRows) {
            // From a node without a page, so the mode holds from the start.
            dlg.ItemSelect(rCourse.StudentList());
            dlg.SelectSuspendedSet(r.iMode);
            // Comes after the mode is set, because selecting the node is what chooses its page.
            dlg.ItemSelect(r.fShown(rCourse));
            CallsClear(dlg);
            r.fAct(dlg, *rCourse.Course());
            EXPECT_EQ(Refreshed(dlg), r.vRefreshed) << r.pName;
            EXPECT_EQ(dlg.CurrentSelection().eSelectionType, r.eAfter) << r.pName;
        }
        dlg.SelectSuspendedSet(-1);
    });
}

TEST_F(RefreshTest, HeadingsAssessedOrGradedAsAWholeChooseTheEditPagesOfTheirItems)
{
    WithCourse([&](DlgLUMTRAK& dlg, LUMNavCourse& rCourse) {
        LUMTRAKCourse& c = *rCourse.Course();
        // The node of vTasks[1], and pItem is the first item below it. The flag is set on the
        // heading's record but changes the page of both.
        LUMNavItem* pHeading = FirstTask(rCourse, 2);
        LUMNavItem* pItem = FirstTask(rCourse, 3);
        LUMNavItem* pQuiz = rCourse.AsgnCategoryList()->Find(c.vAsgnElems[2]);
        LUMNavItem* pLab = rCourse.AsgnCategoryList()->Find(c.vAsgnElems[5]);
        // The flags sit on the heading records: vTasks[1] over the task item, and vAsgnElems[1]
        // over the quiz.
        LUMTRAKTask* pShopSafety = c.vTasks[1];
        LUMTRAKAsgnElem* pWeek1 = c.vAsgnElems[1];
        // Checked by hand before the table is built, as the rows store these pointers and the loop
        // selects them.
        if (pHeading == nullptr || pItem == nullptr || pQuiz == nullptr || pLab == nullptr) {
            ADD_FAILURE() << "a node is missing";
            return;
        }
        // The flag counts only with numbering 1. Then the heading gets its assess page and the
        // item its edit page; with 1 and no flag, or 0 with the flag, it is the other way round.
        // The quiz in mode 8 follows the item: numbering 1 with the flag gives the edit page,
        // numbering 2 with the flag the grade page.
        const struct {
            const char* pName;
            uint8_t eNumbering;
            bool bFlagged;  // the heading's record flag
            bool bGrading;  // a database plug-in grades
            LUMNavItem* pNode;
            int iMode;
            DlgPageId ePage;
            // Does not simply follow the page. The quiz's edit page allows deleting in mode 1, but
            // not when reached through the flag in mode 8, nor while a plug-in grades, unless the
            // assignment is inactive.
            bool bDelete;
        } kRows[] = {
            {"heading, padded, flagged", 1, true, false, pHeading, -1, pgDlgTaskHeadingAssess, false},
            {"heading, padded", 1, false, false, pHeading, -1, pgDlgTaskHeadingEdit, true},
            {"heading, flagged", 0, true, false, pHeading, -1, pgDlgTaskHeadingEdit, true},
            {"item, padded, flagged", 1, true, false, pItem, -1, pgDlgTaskItemEdit, true},
            {"item, padded", 1, false, false, pItem, -1, pgDlgTaskItemAssess, false},
            {"item, flagged", 0, true, false, pItem, -1, pgDlgTaskItemAssess, false},
            {"assignment, padded, flagged", 1, true, false, pQuiz, 8, pgDlgAsgnItemEdit, false},
            {"assignment, padded", 1, false, false, pQuiz, 8, pgDlgAsgnItemAssessGrade, false},
            {"assignment, flagged", 2, true, false, pQuiz, 8, pgDlgAsgnItemAssessGrade, false},
            {"assignment edit", 0, false, false, pQuiz, 1, pgDlgAsgnItemEdit, true},
            {"assignment edit, graded by the plug-in", 0, false, true, pQuiz, 1, pgDlgAsgnItemEdit, false},
            {"inactive assignment edit, graded by the plug-in", 0, false, true, pLab, 1, pgDlgAsgnItemEdit, true},
        };
        for (const auto& r : kRows) {
            // Lives for one pass of the loop, so a row's grading plug-in is gone before the next
            // row starts.
            GradingHost host(r.bGrading);
            // Numbering and both flags are written for every row, so none inherits them from the
            // row before, and they are in place before the selection that reads them.
            c.hdr.Course.eTaskNumbering = r.eNumbering;
            pShopSafety->d.bAssessHeading = r.bFlagged;
            pWeek1->d.bAssessHeading = r.bFlagged;
            // Neighbouring rows often name the same node. Leaving it first makes the later
            // ItemSelect a real change, so the page is chosen anew under this row's settings.
            dlg.ItemSelect(rCourse.StudentList());
            dlg.SelectSuspendedSet(r.iMode);
            dlg.ItemSelect(r.pNode);
            EXPECT_EQ(dlg.CurrentPane(), dlg.Page(r.ePage)) << r.pName;
            EXPECT_EQ(dlg.DeleteEnabled(), r.bDelete) << r.pName;
        }
        // Only the numbering and the mode need putting back; the last row has already left both
        // heading flags false.
        c.hdr.Course.eTaskNumbering = 0;
        dlg.SelectSuspendedSet(-1);
    });
}
