// The cross-walk panes of the gap-analysis, mastery-grid and articulation
// elements in the real main dialog over the fixture course, and the
// articulation category's "Match Outcomes by Text": which tasks get a row
// under the key words and the only-list box, the articulation list scrolled
// back on return, one visit or one match undoing as one step with the file
// given back byte for byte, the read-only refusal, and no input reaching the
// main window while the match's list waits.
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "framework/core/QLXStr.h"
#include "framework/ui/QLXLogErr.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "lists/LUMListView.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKFile.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavGap.h"
#include "panes/DlgArticMatch.h"
#include "panes/DlgElemAssess.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPanesInstall.h"
#include "panes/DlgTabControl.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/panes/CrossWalkFixture.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/panes/PaneUndoOracle.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"

using namespace qlxui;
using crosswalkfixture::NodeFind;

namespace paneselemcrosswalk {

// Articulation elements the match tests add after the fixture's own
// "Welding agreement" outline: more outcomes of that category, whose texts
// differ from task descriptions in case and surrounding blanks, and a second
// category with an outcome that reads exactly like a task.
struct MatchRow {
    const wchar_t* pId;
    const wchar_t* pText;
    int iLevel; // 0 category, 1 heading, 2 item
};
const MatchRow kMatchRows[] = {
    {L"WLD 2", L"  SHOP SAFETY ", 1},          // a performance element not assessed as a whole
    {L"WLD 201", L"\u00A0wear GOGGLES\t", 2},  // a measurement criterion
    {L"WLD 202", L"Light the torch", 2},       // not assessable
    {L"WLD 203", L"safety", 2},                // a topic
    {L"WLD 3", L"Gas Welding", 1},             // assessed as a whole: a heading links to it
    {L"OTH", L"Other agreement", 0},
    {L"OTH 1", L"Other year", 1},
    {L"OTH 101", L"Wear goggles", 2},
};

void MatchElemsAdd(const QLXString& tPath)
{
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    // Numbered by performance element: "Gas welding" is assessed as a whole,
    // so "Light the torch" cannot be, nor "Shop safety" itself.
    c.hdr.Course.eTaskNumbering = 1;
    auto d = std::make_unique<LUMTRAKArtic::Data>();
    for (const MatchRow& r : kMatchRows) {
        std::memset(d.get(), 0, sizeof(*d));
        d->tId.Set(r.pId);
        d->tDescription.Set(r.pText);
        d->bIsCategory = r.iLevel == 0;
        d->bIsHeading = r.iLevel < 2;
        d->tIdPrefix.Set(L"WLD");
        c.Add(new LUMTRAKArtic(c, c.NextRecordId(), *d));
    }
    c.Save();
    c.Prune();
}

// Presses "Done" on the error list once its work is finished; first runs
// fWhileWaiting on this thread, while the command still waits.
class MatchListAnswer {
public:
    explicit MatchListAnswer(std::function<void()> fWhileWaitingIn) : fWhileWaiting(std::move(fWhileWaitingIn))
    {
        t = std::thread([this] {
            for (int i = 0; i < 400 && !bStop; ++i) {
                HWND h = QLXLogErrWindow();
                HWND hDone = h != nullptr ? Done(h) : nullptr;
                if (hDone != nullptr) {
                    if (!bRan) {
                        bRan = true;
                        if (fWhileWaiting)
                            fWhileWaiting();
                    }
                    ::PostMessage(hDone, BM_CLICK, 0, 0);
                    ::Sleep(100);
                    continue;
                }
                ::Sleep(25);
            }
        });
    }
    ~MatchListAnswer()
    {
        bStop = true;
        t.join();
    }
    bool Ran() const { return bRan; }

private:
    static HWND Done(HWND h)
    {
        HWND hFound = nullptr;
        ::EnumChildWindows(
            h,
            [](HWND hChild, LPARAM l) -> BOOL {
                if (WindowText(hChild) == TEXT("Done")) {
                    *reinterpret_cast<HWND*>(l) = hChild;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&hFound));
        return hFound;
    }
    std::function<void()> fWhileWaiting;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bRan{false};
    std::thread t;
};

class ElemCrossWalkTest : public dlgshelltest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        panefixture::PaneCourseWrite(CourseFile());
        MatchElemsAdd(CourseFile());
        DlgPanesInstall();
    }
    void TearDown() override
    {
        DlgPanesUninstall();
        MainWindowFixture::TearDown();
    }
    QLXString CourseFile() const { return *pData / panefixture::kRelative; }

    // Runs fBody with the fixture course open in the real main dialog.
    void InCourse(const std::function<void(HWND)>& fBody)
    {
        DlgLUMTRAK main;
        pMain = &main;
        pDlgLUMTRAK = &main;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            main.ItemSelect(Year(main));
            main.ItemSelect(Jones(main));
            main.ItemSelect(Child(Jones(main), panefixture::kLabel));
            pCourse = LUMNavCourse::CurrentCourse(true);
            // The articulation list, as the import of the elements shows it.
            main.RefreshArtic();
            fBody(hWnd);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        main.Run();
        pDlgLUMTRAK = nullptr;
        pMain = nullptr;
    }
    LUMNavItem* CourseNode() const { return LUMNavCourse::pLastSelected; }
    template <class N>
    N* ArticNode(const wchar_t* pText) const
    {
        N* p = NodeFind<N>(CourseNode(), [&](N* n) { return n->ArticElem()->d.tDescription.Get() == pText; });
        EXPECT_NE(p, nullptr);
        return p;
    }
    LUMTRAKArtic* Artic(const wchar_t* pText) const
    {
        for (LUMTRAKArtic* p : pCourse->vArtics)
            if (p->d.tDescription.Get() == pText)
                return p;
        ADD_FAILURE() << "no such element";
        return nullptr;
    }
    // The tasks (by index) the element is linked to.
    std::vector<size_t> Linked(const LUMTRAKArtic* p) const
    {
        std::vector<size_t> v;
        for (size_t i = 0; i < pCourse->vTasks.size(); ++i)
            if (p->Assess(pCourse->vTasks[i]->Id())->Value() != 0)
                v.push_back(i);
        return v;
    }
    // The pane's tabs in order, each with the pane mode it leads to.
    static std::vector<std::pair<QLXString, int>> Tabs(DlgPane* pPane)
    {
        std::vector<std::pair<QLXString, int>> v;
        for (QLXDlgTabControlItem* p : pPane->TabControl()->Items())
            v.emplace_back(p->Label(), static_cast<TabControlItem*>(p)->Value());
        return v;
    }
    static std::vector<LPARAM> Rows(LUMListView* pList)
    {
        std::vector<LPARAM> v;
        for (int i = 0; i < pList->ItemCount(); ++i)
            v.push_back(pList->Item(i));
        return v;
    }
    // Sets a row's cell (a check box, or the text of a level field) and leaves it: one commit.
    static void Set(LUMListView* pList, int iRow, const TCHAR* pLevel)
    {
        pList->ItemSelect(iRow);
        DrainQueue();
        ASSERT_NE(pList->Field(), nullptr) << "row " << iRow;
        HWND h = pList->Field()->Handle();
        if (pLevel == nullptr) {
            ::SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
        } else {
            ::SendMessage(h, EM_SETSEL, 0, -1);
            ::SendMessage(h, WM_CLEAR, 0, 0);
            ::SendMessage(h, WM_KEYDOWN, static_cast<WPARAM>(*pLevel), 0);
            ::SendMessage(h, WM_CHAR, static_cast<WPARAM>(*pLevel), 0);
            ::SendMessage(h, WM_KEYUP, static_cast<WPARAM>(*pLevel), 0xC0000001);
        }
        pList->ItemSelectNone();
        DrainQueue();
    }
    void Filter(DlgCrossWalkPane* pPane, const TCHAR* pWords)
    {
        ::SetWindowText(pPane->KeyWordsField()->Handle(), pWords);
        pPane->Filter()->Click();
        DrainQueue();
    }
    static void OnlyList(DlgCrossWalkPane* pPane)
    {
        ::SendMessage(pPane->OnlyListBox()->LiveHandle(), BM_CLICK, 0, 0);
        DrainQueue();
    }
    std::string Saved() const { return crosswalkfixture::CourseSaved(pCourse); }
    // The category pane's button pressed.
    static void Press()
    {
        DlgArticCategoryEditMatch tButton;
        tButton.Click();
    }
    void Match()
    {
        Press();
        DrainQueue();
    }

    DlgLUMTRAK* pMain = nullptr;
    LUMTRAKCourse* pCourse = nullptr;
};

// Task indices of the fixture course: 0 "Safety" (topic), 1 "Shop safety",
// 2 "Wear goggles", 3 "Clear the bench", 4 "Fire drill", 5 "Welding" (topic),
// 6 "Arc welding", 7 "Strike an arc", 8 "Gas welding" (assessed as a whole),
// 9 "Light the torch" (so not assessable).
TEST_F(ElemCrossWalkTest, GapAndGridItemPanesFilterListAndUndoAVisitAsOneStep)
{
    struct Case {
        const char* pName;
        DlgPageId ePage;
        const TCHAR* pOwnTab;
        const TCHAR* pEditTab;
        std::vector<LPARAM> vOnlyLinked; // null box: empty
        const TCHAR* pLevel;              // the value typed into rows 3 and 4, or a tick
        const TCHAR* pPicture;
    };
    const Case kCases[] = {
        {"gap", pgDlgGapItemAssess, TEXT("Cross-Walk Gap Analysis"), TEXT("Edit Gap Analysis Element"), {},
         TEXT("1"), TEXT("panes_gap_item_crosswalk.bmp")},
        {"grid", pgDlgGridItemAssess, TEXT("Cross-Walk Grid"), TEXT("Edit Grid Element"), {7}, nullptr, nullptr},
    };
    InCourse([&](HWND hWnd) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.pName);
            LUMNavItem* pNode = c.ePage == pgDlgGapItemAssess
                                    ? static_cast<LUMNavItem*>(NodeFind<LUMNavGapItem>(
                                          CourseNode(), [](LUMNavGapItem* n) { return n->GapElem()->d.tDescription.Get() == L"Gap item"; }))
                                    : NodeFind<LUMNavGridItem>(CourseNode(), [](LUMNavGridItem* n) {
                                          return n->GridElem()->d.tDescription.Get() == L"Grid item";
                                      });
            ASSERT_NE(pNode, nullptr);
            auto* pPane = dynamic_cast<DlgCrossWalkPane*>(pMain->Page(c.ePage));
            ASSERT_NE(pPane, nullptr);
            pMain->ItemSelect(pNode);
            ASSERT_EQ(pMain->CurrentPane(), pPane);
            EXPECT_EQ(QLXString(pPane->OwnTab()->Label()), c.pOwnTab);
            EXPECT_EQ(Tabs(pPane), (std::vector<std::pair<QLXString, int>>{{c.pOwnTab, -1}, {c.pEditTab, 1}}));
            EXPECT_EQ(WindowText(pPane->LabelField()->Handle()), QLXString(pNode->Label()));
            EXPECT_EQ(::SendMessage(pMain->ToolBarHandle(), TB_GETSTATE, 3, 0) & TBSTATE_ENABLED, 0)
                << "no Delete on a gap or grid item";
            LUMListView* pList = pPane->List();
            EXPECT_EQ(pList->ItemCount(), 10) << "every task, topics and headings included";
            Filter(pPane, TEXT("goggles"));
            EXPECT_EQ(Rows(pList), (std::vector<LPARAM>{2}));
            Filter(pPane, TEXT(""));
            EXPECT_EQ(pList->ItemCount(), 10);
            if (c.vOnlyLinked.empty()) {
                EXPECT_EQ(pPane->OnlyListBox(), nullptr);
            } else {
                EXPECT_EQ(WindowText(pPane->OnlyListBox()->LiveHandle()), TEXT("Only List Cross-Walked Tasks"));
                OnlyList(pPane);
                EXPECT_EQ(Rows(pList), c.vOnlyLinked);
                Filter(pPane, TEXT("goggles"));
                EXPECT_TRUE(Rows(pList).empty()) << "the key words apply on top";
                Filter(pPane, TEXT(""));
                OnlyList(pPane);
                EXPECT_EQ(pList->ItemCount(), 10);
            }
            pPane->Resize();
            DrainQueue();
            RECT rList{};
            ::GetWindowRect(pList->LiveHandle(), &rList);
            EXPECT_GT(rList.bottom - rList.top, 100) << "the list fills the pane below the filters";
            if (c.pPicture != nullptr)
                QLXTestSaveWindowPicture(hWnd, c.pPicture);

            paneundo::UndoOracle oracle(*pCourse);
            const auto change = [&] {
                pMain->ItemSelect(pNode);
                Set(pList, 3, c.pLevel);
                Set(pList, 4, c.pLevel);
                pMain->ItemSelect(CourseNode());
            };
            oracle.Check(change, [&] {
                EXPECT_EQ(pMain->UndoCount(), 1u) << "one visit, one step";
                pMain->Undo();
            });
            while (pMain->UndoCount() > 0)
                pMain->Undo();
        }
    });
}

TEST_F(ElemCrossWalkTest, ArticulationPanesListAssessableTasksFilterAndScrollBack)
{
    InCourse([&](HWND hWnd) {
        auto* pHeading = ArticNode<LUMNavArticHeading>(L"First year");
        auto* pOther = ArticNode<LUMNavArticHeading>(L"Other year");
        auto* pItem = ArticNode<LUMNavArticItem>(L"Welding basics");
        ASSERT_TRUE(pHeading != nullptr && pOther != nullptr && pItem != nullptr);
        auto* pHeadingPane = dynamic_cast<DlgArticHeadingAssess*>(pMain->Page(pgDlgArticHeadingAssess));
        auto* pItemPane = dynamic_cast<DlgArticItemAssess*>(pMain->Page(pgDlgArticItemAssess));
        ASSERT_TRUE(pHeadingPane != nullptr && pItemPane != nullptr);
        const std::vector<LPARAM> vAssessable = {0, 1, 2, 3, 4, 5, 6, 7, 8};

        struct Case {
            LUMNavItem* pNode;
            DlgCrossWalkPane* pPane;
            const TCHAR* pEditTab;
            std::vector<LPARAM> vOnlyLinked;
        };
        const Case kCases[] = {
            {pHeading, pHeadingPane, TEXT("Edit Articulation Heading"), {}},
            {pItem, pItemPane, TEXT("Edit Articulation Item"), {7}},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(QLXTestNarrow(c.pEditTab));
            pMain->ItemSelect(c.pNode);
            ASSERT_EQ(pMain->CurrentPane(), c.pPane);
            EXPECT_EQ(QLXString(c.pPane->OwnTab()->Label()), TEXT("Cross-Walk Articulation"));
            EXPECT_EQ(Tabs(c.pPane),
                      (std::vector<std::pair<QLXString, int>>{{TEXT("Cross-Walk Articulation"), -1}, {c.pEditTab, 1}}));
            LUMListView* pList = c.pPane->List();
            EXPECT_EQ(Rows(pList), vAssessable) << "no row for a task that cannot be assessed";
            EXPECT_EQ(WindowText(c.pPane->OnlyListBox()->LiveHandle()), TEXT("Only List Articulated Tasks"));
            OnlyList(c.pPane);
            EXPECT_EQ(Rows(pList), c.vOnlyLinked);
            Filter(c.pPane, TEXT("goggles"));
            EXPECT_TRUE(Rows(pList).empty()) << "the key words apply on top";
            OnlyList(c.pPane);
            EXPECT_EQ(Rows(pList), (std::vector<LPARAM>{2}));
            Filter(c.pPane, TEXT(""));
            EXPECT_EQ(Rows(pList), vAssessable);
        }
        // The heading pane as a user first sees it.
        pMain->ItemSelect(pHeading);
        pHeadingPane->Resize();
        DrainQueue();
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_artic_heading_crosswalk.bmp"));

        // A list three rows high, scrolled to the middle and left: another
        // heading shows the same rows in view and the same row selected.
        LUMListView* pList = pHeadingPane->List();
        HWND hList = pList->LiveHandle();
        RECT r{};
        ::GetWindowRect(hList, &r);
        RECT rRow{};
        ListView_GetItemRect(hList, 0, &rRow, LVIR_BOUNDS);
        const int iHeader = rRow.top;
        ::SetWindowPos(hList, nullptr, 0, 0, r.right - r.left, iHeader + 3 * (rRow.bottom - rRow.top) + 6,
                       SWP_NOMOVE | SWP_NOZORDER);
        pList->ItemRangeDisplay(5, 7);
        pList->ItemSelect(6);
        int iTop = -1, iBottom = -1;
        pList->ItemRange(&iTop, &iBottom);
        ASSERT_GT(iTop, 0) << "the list scrolled";
        pMain->ItemSelect(CourseNode());
        EXPECT_EQ(pHeadingPane->TopRow(), iTop);
        EXPECT_EQ(pHeadingPane->BottomRow(), iBottom);
        pMain->ItemSelect(pOther);
        int iTopAgain = -1, iBottomAgain = -1;
        pList->ItemRange(&iTopAgain, &iBottomAgain);
        EXPECT_EQ(iTopAgain, iTop);
        EXPECT_EQ(iBottomAgain, iBottom);
        EXPECT_EQ(pList->ItemFindSelected(), 6);
        pHeadingPane->Resize();
        DrainQueue();

        // One visit of the item pane undoes as one step.
        paneundo::UndoOracle oracle(*pCourse);
        const auto change = [&] {
            pMain->ItemSelect(pItem);
            Set(pItemPane->List(), 2, nullptr);
            Set(pItemPane->List(), 8, nullptr);
            pMain->ItemSelect(CourseNode());
        };
        oracle.Check(change, [&] {
            EXPECT_EQ(pMain->UndoCount(), 1u);
            EXPECT_EQ(Linked(Artic(L"Welding basics")), (std::vector<size_t>{2, 7, 8}));
            pMain->Undo();
        });
    });
}

TEST_F(ElemCrossWalkTest, MatchingByTextLinksOnlyTheCategorysAssessableTasksAndUndoesInOneStep)
{
    InCourse([&](HWND) {
        LUMNavArticCategory* pCategory = ArticNode<LUMNavArticCategory>(L"Welding agreement");
        ASSERT_NE(pCategory, nullptr);
        pMain->ItemSelect(pCategory);
        const std::string sBefore = Saved();
        paneundo::UndoOracle oracle(*pCourse);
        std::string sFirst;
        oracle.Check(
            [&] {
                MatchListAnswer answer(nullptr);
                Match();
            },
            [&] {
                ASSERT_EQ(pMain->UndoCount(), 1u);
                EXPECT_EQ(pMain->UndoItemText(),
                          TEXT("&Undo Match Articulation Course by Task Description: Welding agreement"));
                struct Expect {
                    const wchar_t* pText;
                    std::vector<size_t> vLinked;
                };
                const Expect kExpected[] = {
                    {L"\u00A0wear GOGGLES\t", {2}},  // case, a no-break space and a tab aside
                    {L"Gas Welding", {8}},            // a heading takes part like an item
                    {L"  SHOP SAFETY ", {}},          // that performance element is not assessable
                    {L"Light the torch", {}},         // not assessable
                    {L"safety", {}},                  // topics are never linked
                    {L"Welding basics", {7}},         // nothing cleared
                    {L"Welding agreement", {}},       // categories never take part
                    {L"Wear goggles", {}},            // another category's outcome
                };
                for (const Expect& e : kExpected)
                    EXPECT_EQ(Linked(Artic(e.pText)), e.vLinked) << QLXTestNarrow(QLXStringFromW(e.pText));
                sFirst = Saved();
                // Again: nothing changes, and still a step of its own.
                {
                    MatchListAnswer answer(nullptr);
                    Match();
                }
                EXPECT_EQ(pMain->UndoCount(), 2u);
                EXPECT_EQ(Saved(), sFirst);
                pMain->Undo();
                EXPECT_EQ(Saved(), sFirst);
                pMain->Undo();
                EXPECT_EQ(pMain->UndoCount(), 0u);
                pCourse = LUMNavCourse::CurrentCourse(true);
                pMain->ItemSelect(ArticNode<LUMNavArticCategory>(L"Welding agreement"));
            });
        EXPECT_NE(sFirst, sBefore);
    });
}

TEST_F(ElemCrossWalkTest, MatchingTakesNoInputWhileItsListWaitsAndRefusesAReadOnlyCourse)
{
    InCourse([&](HWND hWnd) {
        LUMNavArticCategory* pCategory = ArticNode<LUMNavArticCategory>(L"Welding agreement");
        ASSERT_NE(pCategory, nullptr);
        pMain->ItemSelect(pCategory);
        HWND hTree = pMain->NavTree()->Handle();
        std::atomic<bool> bTreeOff{false};
        std::atomic<bool> bUndoOff{false};
        {
            // A line already in the list makes the match wait for "Done".
            QLXLogErrTitle(TEXT("Articulate Matching Tasks ..."));
            QLXLogErr(TEXT("%s"), TEXT("An earlier line"));
            MatchListAnswer answer([&] {
                bTreeOff = ::IsWindowEnabled(hTree) == FALSE;
                bUndoOff = (::SendMessage(pMain->ToolBarHandle(), TB_GETSTATE, 4, 0) & TBSTATE_ENABLED) == 0;
                // A key that moves the tree's selection, and the toolbar's Undo.
                ::PostMessage(hTree, WM_KEYDOWN, VK_DOWN, 0);
                ::PostMessage(hTree, WM_KEYUP, VK_DOWN, 0xC0000001);
                ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED),
                              reinterpret_cast<LPARAM>(pMain->ToolBarHandle()));
                ::Sleep(400);
            });
            Press();
            EXPECT_TRUE(answer.Ran());
            // Checked before anything else is pumped.
            EXPECT_EQ(pMain->SelectedItem(), pCategory);
            EXPECT_EQ(pMain->UndoCount(), 1u) << "the match's own step, not undone";
            EXPECT_EQ(Linked(Artic(L"\u00A0wear GOGGLES\t")), (std::vector<size_t>{2}));
        }
        EXPECT_TRUE(bTreeOff);
        EXPECT_TRUE(bUndoOff) << "the push before the wait leaves the button off";
        EXPECT_NE(::SendMessage(pMain->ToolBarHandle(), TB_GETSTATE, 4, 0) & TBSTATE_ENABLED, 0)
            << "and on again afterwards";
        EXPECT_EQ(pMain->EnableDepth(), 0u);
        EXPECT_NE(::IsWindowEnabled(hTree), FALSE);
        DrainQueue();
        while (pMain->UndoCount() > 0)
            pMain->Undo();

        // On a course opened read-only: a message, and nothing changes.
        pMain->ItemSelect(Welding(*pMain));
        LUMTRAKFile::OpenReadOnlySet(true);
        pMain->ItemSelect(Child(Jones(*pMain), panefixture::kLabel));
        LUMTRAKFile::OpenReadOnlySet(false);
        pCourse = LUMNavCourse::CurrentCourse(true);
        ASSERT_TRUE(pCourse->IsReadOnly());
        pMain->RefreshArtic();
        pMain->ItemSelect(ArticNode<LUMNavArticCategory>(L"Welding agreement"));
        const std::string sFile = QLXTestReadFile(CourseFile());
        QLXTestBoxes boxes;
        Match();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Course is Open Read-Only, Outcomes Cannot be Matched"));
        EXPECT_EQ(QLXTestReadFile(CourseFile()), sFile);
        EXPECT_EQ(pMain->UndoCount(), 0u);
        EXPECT_TRUE(Linked(Artic(L"\u00A0wear GOGGLES\t")).empty());
    });
}

} // namespace paneselemcrosswalk
