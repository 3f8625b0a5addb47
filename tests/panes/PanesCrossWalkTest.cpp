// The cross-walk panes in the real main dialog over the fixture course with
// its standards: what a curriculum item's pane and a task item's
// "Curr. Cross-Walk" pane list under their filters, that one visit undoes as
// one step restoring the file, that Filter between two ticks makes two
// steps, and that a visit without a change pushes nothing.
#include <algorithm>
#include <cstring>
#include <memory>

#include "lists/CurrRefList.h"
#include "lists/LUMListView.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavTask.h"
#include "panes/DlgCurrCategoryEdit.h"
#include "panes/DlgCurrItemAssess.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPanesInstall.h"
#include "panes/DlgTaskItemCrossWalkCurr.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/panes/CrossWalkFixture.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"

using namespace qlxui;
using crosswalkfixture::NodeFind;

namespace panescrosswalk {

class CrossWalkPaneTest : public dlgshelltest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        panefixture::PaneCourseWrite(CourseFile());
        crosswalkfixture::CrossWalkElemsAdd(CourseFile());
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
            fBody(hWnd);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        main.Run();
        pDlgLUMTRAK = nullptr;
        pMain = nullptr;
    }
    LUMNavItem* CourseNode() const { return LUMNavCourse::pLastSelected; }
    LUMTRAKCurrElem* Curr(const wchar_t* pText) const
    {
        for (LUMTRAKCurrElem* p : pCourse->vCurrElems)
            if (p->d.tDescription.Get() == pText)
                return p;
        ADD_FAILURE() << "no such element";
        return nullptr;
    }
    static std::string Saved(LUMTRAKCourse* p) { return crosswalkfixture::CourseSaved(p); }
    // Ticks (or clears) the check box of a row and leaves it: one commit.
    static void Tick(LUMListView* pList, int iRow, bool bOn)
    {
        pList->ItemSelect(iRow);
        DrainQueue();
        ASSERT_NE(pList->Field(), nullptr) << "row " << iRow;
        ::SendMessage(pList->Field()->Handle(), BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0);
        pList->ItemSelectNone();
        DrainQueue();
    }
    static std::vector<LPARAM> Rows(LUMListView* pList)
    {
        std::vector<LPARAM> v;
        for (int i = 0; i < pList->ItemCount(); ++i)
            v.push_back(pList->Item(i));
        return v;
    }

    DlgLUMTRAK* pMain = nullptr;
    LUMTRAKCourse* pCourse = nullptr;
};

TEST_F(CrossWalkPaneTest, ACurriculumItemVisitUndoesAsOneStep)
{
    InCourse([&](HWND hWnd) {
        LUMTRAKCurrElem* pElem = Curr(L"Read a drawing");
        auto* pNode = NodeFind<LUMNavCurrItem>(CourseNode(), [&](LUMNavCurrItem* n) { return n->CurrElem() == pElem; });
        ASSERT_NE(pNode, nullptr);
        auto* pPane = dynamic_cast<DlgCurrItemAssess*>(pMain->Page(pgDlgCurrItemAssess));
        ASSERT_NE(pPane, nullptr);
        const std::string sBefore = Saved(pCourse);
        pMain->ItemSelect(pNode);
        ASSERT_EQ(pMain->CurrentPane(), pPane);
        LUMListView* pList = pPane->List();
        EXPECT_EQ(pList->ItemCount(), 10) << "every task, categories and headings included";
        EXPECT_EQ(QLXString(pPane->OwnTab()->Label()), TEXT("Cross-Walk Curriculum"));
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_curr_item_crosswalk.bmp"));

        // A visit without a change pushes nothing.
        pMain->ItemSelect(CourseNode());
        EXPECT_EQ(pMain->UndoCount(), 0u);

        // Two ticks and an untick in one visit: one step.
        pMain->ItemSelect(pNode);
        Tick(pList, 2, true);
        Tick(pList, 3, true);
        Tick(pList, 3, false);
        ASSERT_EQ(pMain->UndoCount(), 1u);
        EXPECT_EQ(pMain->UndoItemText(), TEXT("&Undo Cross-Walk Curriculum Element"));
        const std::string sFirst = Saved(pCourse);
        // Filter between two ticks: a second step.
        pPane->Filter()->Click();
        DrainQueue();
        Tick(pList, 7, true);
        EXPECT_EQ(pMain->UndoCount(), 2u);

        // The only-linked box lists exactly the aligned tasks.
        ::SendMessage(pPane->OnlyListBox()->LiveHandle(), BM_CLICK, 0, 0);
        DrainQueue();
        EXPECT_EQ(Rows(pList), (std::vector<LPARAM>{2, 7}));
        ::SendMessage(pPane->OnlyListBox()->LiveHandle(), BM_CLICK, 0, 0);
        DrainQueue();
        EXPECT_EQ(pList->ItemCount(), 10);

        pMain->Undo();
        EXPECT_EQ(Saved(pCourse), sFirst);
        pMain->Undo();
        EXPECT_EQ(Saved(pCourse), sBefore) << "modified bits cleared again";
        EXPECT_EQ(pMain->UndoCount(), 0u);
    });
}

TEST_F(CrossWalkPaneTest, TheTaskItemsCurriculumPaneFiltersBySubjectKeyWordsAndLinks)
{
    InCourse([&](HWND hWnd) {
        LUMTRAKTask* pTask = pCourse->vTasks[2];
        auto* pNode = NodeFind<LUMNavTaskItem>(CourseNode(), [&](LUMNavTaskItem* n) { return n->Task() == pTask; });
        ASSERT_NE(pNode, nullptr);
        auto* pPane = dynamic_cast<DlgTaskItemCrossWalkCurr*>(pMain->Page(pgDlgTaskItemCrossWalkCurr));
        ASSERT_NE(pPane, nullptr);
        pMain->SelectSuspendedSet(2);
        pMain->ItemSelect(pNode);
        ASSERT_EQ(pMain->CurrentPane(), pPane);
        LUMListView* pList = pPane->List();
        // The fixture's own standards come first, this test's four after them.
        const int iAll = static_cast<int>(pCourse->vCurrElems.size());
        std::vector<LPARAM> vAll;
        for (int i = 0; i < iAll; ++i)
            vAll.push_back(i);
        EXPECT_EQ(pList->ItemCount(), iAll);
        EXPECT_EQ(QLXString(pPane->Subject()), TEXT("All"));
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_task_curr_crosswalk.bmp"));

        // One table over the filters: key words, subject, only-linked.
        const size_t b = static_cast<size_t>(iAll) - 4;
        const LPARAM r0 = static_cast<LPARAM>(b), r1 = r0 + 1, r2 = r0 + 2, r3 = r0 + 3;
        const struct {
            const TCHAR* pKeys;
            const TCHAR* pSubject;
            std::vector<LPARAM> vRows;
        } k[] = {
            {TEXT("read"), TEXT("All"), {r0, r2}},        {TEXT("DRAW"), TEXT("All"), {r1, r2}},
            {TEXT("!!! ,,"), TEXT("All"), vAll}, {TEXT("rawing"), TEXT("All"), {}},
            {TEXT(""), TEXT("Welding"), {r3}},              {TEXT("views"), TEXT("Math"), {}},
            {TEXT("views"), TEXT("All"), {r3}},
        };
        for (const auto& c : k) {
            SCOPED_TRACE(QLXTestNarrow(c.pKeys) + " / " + QLXTestNarrow(c.pSubject));
            ::SetWindowText(pPane->KeyWordsField()->LiveHandle(), c.pKeys);
            ::SendMessage(pPane->SubjectBox()->LiveHandle(), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(c.pSubject));
            pPane->Filter()->Click();
            DrainQueue();
            EXPECT_EQ(Rows(pList), c.vRows);
        }
        // The remembered subject falls back to "All" once no element has it.
        ::SetWindowText(pPane->KeyWordsField()->LiveHandle(), TEXT(""));
        ::SendMessage(pPane->SubjectBox()->LiveHandle(), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(TEXT("Welding")));
        pPane->Filter()->Click();
        DrainQueue();
        EXPECT_EQ(QLXString(pPane->Subject()), TEXT("Welding"));
        LUMTRAKCurrElem* pViews = Curr(L"Name the views");
        pViews->d.tSubject.Set(L"Math");
        pPane->Filter()->Click();
        DrainQueue();
        EXPECT_EQ(QLXString(pPane->Subject()), TEXT("All"));
        EXPECT_EQ(pList->ItemCount(), iAll);
        pViews->d.tSubject.Set(L"Welding");

        // A tick from the task's side is one step that undoes exactly.
        const std::string sBefore = Saved(pCourse);
        Tick(pList, static_cast<int>(r2), true);
        EXPECT_EQ(Curr(L"Read a drawing")->CurrRef(pTask->Id())->Value(), 1u);
        ASSERT_EQ(pMain->UndoCount(), 1u);
        EXPECT_EQ(pMain->UndoItemText(), TEXT("&Undo Cross-Walk Measurement Criteria"));
        ::SendMessage(pPane->OnlyListBox()->LiveHandle(), BM_CLICK, 0, 0);
        DrainQueue();
        EXPECT_EQ(Rows(pList), (std::vector<LPARAM>{r2}));
        pMain->Undo();
        EXPECT_EQ(Saved(pCourse), sBefore);

        // The remembered row comes back on return, not with fewer rows.
        pMain->ItemSelect(CourseNode());
        pMain->ItemSelect(pNode);
        EXPECT_EQ(pList->ItemFindSelected(), -1) << "only-linked left no row 2";
    });
}

// The curriculum Edit panes show the imported text read-only, keep their
// move buttons disabled and push nothing when left; an empty description
// keeps the node selected with the level's message.
TEST_F(CrossWalkPaneTest, CurriculumEditPanesShowTheTextAndRefuseAnEmptyOne)
{
    InCourse([&](HWND) {
        LUMTRAKCurrElem* pItemElem = Curr(L"Read a drawing");
        LUMTRAKCurrElem* pCategoryElem = Curr(L"Reading");
        auto* pItem = NodeFind<LUMNavCurrItem>(CourseNode(), [&](LUMNavCurrItem* n) { return n->CurrElem() == pItemElem; });
        auto* pCategory =
            NodeFind<LUMNavCurrCategory>(CourseNode(), [&](LUMNavCurrCategory* n) { return n->CurrElem() == pCategoryElem; });
        ASSERT_NE(pItem, nullptr);
        ASSERT_NE(pCategory, nullptr);
        auto* pItemPane = dynamic_cast<DlgCurrItemEdit*>(pMain->Page(pgDlgCurrItemEdit));
        auto* pCategoryPane = dynamic_cast<DlgCurrCategoryEdit*>(pMain->Page(pgDlgCurrCategoryEdit));
        ASSERT_NE(pItemPane, nullptr);
        ASSERT_NE(pCategoryPane, nullptr);
        const std::string sBefore = Saved(pCourse);

        pMain->SelectSuspendedSet(1);
        pMain->ItemSelect(pItem);
        ASSERT_EQ(pMain->CurrentPane(), pItemPane);
        EXPECT_EQ(QLXString(pItemPane->OwnTab()->Label()), TEXT("Edit Curriculum Element"));
        EXPECT_EQ(WindowText(pItemPane->DescriptionField()->LiveHandle()), TEXT("Read a drawing"));
        EXPECT_FALSE(::IsWindowEnabled(pItemPane->MoveUpButton()->LiveHandle()));
        EXPECT_FALSE(::IsWindowEnabled(pItemPane->MoveDownButton()->LiveHandle()));

        pMain->ItemSelect(pCategory);
        ASSERT_EQ(pMain->CurrentPane(), pCategoryPane);
        EXPECT_EQ(pMain->UndoCount(), 0u);

        // An empty description: leaving the category is refused with its message.
        pMain->ItemSelect(pItem);
        pCategoryElem->d.tDescription.Set(L"");
        pMain->ItemSelect(pCategory);
        {
            QLXTestBoxes boxes;
            EXPECT_TRUE(pCategoryPane->Invalid(pCategory));
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_NE(boxes.Shown()[0].tText.find(TEXT("Curriculum Element Category Description Required")),
                      QLXString::npos);
        }
        // The text back in the element and in the field the pane stores.
        pCategoryElem->d.tDescription.Set(L"Reading");
        ::SetWindowText(pCategoryPane->DescriptionField()->Handle(), TEXT("Reading"));
        pCategoryPane->FieldsStore();
        EXPECT_FALSE(pCategoryPane->Invalid(pCategory));
        pMain->ItemSelect(pItem);
        EXPECT_EQ(Saved(pCourse), sBefore) << "nothing written";
        pMain->SelectSuspendedSet(-1);
    });
}

// A topic whose first task is no heading shows it under a "Forced Heading"
// that is no record of the course.  Its panes read every standard and
// assignment as not cross-walked to it, and the course saves and loads
// as it was.
TEST_F(CrossWalkPaneTest, AForcedHeadingsPanesReadItsCrossWalksAsNone)
{
    {
        LUMTRAKCourse c(CourseFile().c_str());
        c.ShowProgressSet(false);
        c.Load(true, true);
        for (bool bCategory : {true, false}) {
            auto d = std::make_unique<LUMTRAKTask::Data>();
            std::memset(d.get(), 0, sizeof(*d));
            d->bIsCategory = bCategory;
            d->bHeading = bCategory;
            d->tDescription.Set(bCategory ? L"Cutting" : L"Cut a bevel");
            c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
        }
        c.Save();
        c.Prune();
    }
    InCourse([&](HWND) {
        const size_t nTasks = pCourse->vTasks.size();
        auto* pForced = NodeFind<LUMNavTaskHeading>(CourseNode(), [](LUMNavTaskHeading* n) { return n->IsForced(); });
        ASSERT_NE(pForced, nullptr);
        const std::string sBefore = Saved(pCourse);
        const struct {
            LUMNavPaneMode eMode;
            DlgPageId ePage;
            size_t nRows;
        } k[] = {
            {pmCrossWalkCurr, pgDlgTaskHeadingCrossWalkCurr, pCourse->vCurrElems.size()},
            {pmCrossWalkAsgn, pgDlgTaskHeadingCrossWalkAsgn, pCourse->vAsgnElems.size()},
            {pmEdit, pgDlgTaskHeadingEdit, 0},
            // No task under it is assessed as a whole: its own page is the edit page.
            {pmAssess, pgDlgTaskHeadingEdit, 0},
        };
        for (const auto& c : k) {
            SCOPED_TRACE(static_cast<int>(c.eMode));
            pMain->SelectSuspendedSet(c.eMode);
            pMain->ItemSelect(pForced);
            DrainQueue();
            ASSERT_EQ(pMain->CurrentPane(), pMain->Page(c.ePage));
            if (c.nRows != 0) {
                auto* pPane = dynamic_cast<DlgTaskCrossWalk*>(pMain->CurrentPane());
                ASSERT_NE(pPane, nullptr);
                LUMListView* pList = pPane->List();
                ASSERT_EQ(static_cast<size_t>(pList->ItemCount()), c.nRows);
                for (int i = 0; i < pList->ItemCount(); ++i) {
                    TCHAR a[3][4096] = {};
                    TCHAR* p[3] = {a[0], a[1], a[2]};
                    pList->DisplayFields(p, pList->Item(i), i);
                    EXPECT_TRUE(a[2] == QLXString() || a[2] == QLXString(TEXT("-"))) << "row " << i;
                }
                ::SendMessage(pPane->OnlyListBox()->LiveHandle(), BM_CLICK, 0, 0);
                DrainQueue();
                EXPECT_EQ(pList->ItemCount(), 0) << "nothing cross-walked to it";
                ::SendMessage(pPane->OnlyListBox()->LiveHandle(), BM_CLICK, 0, 0);
                DrainQueue();
            }
            pMain->ItemSelect(CourseNode());
        }
        pMain->SelectSuspendedSet(pmDefault);
        EXPECT_EQ(pCourse->vTasks.size(), nTasks) << "the forced record never joins the course";
        EXPECT_EQ(Saved(pCourse), sBefore);

        // Deleting the topic, or the forced heading alone, undoes to the
        // course as it was, the forced heading forced again.
        auto topic = [&] {
            return NodeFind<LUMNavTaskCategory>(
                CourseNode(), [](LUMNavTaskCategory* n) { return n->Task()->Description() == L"Cutting"; });
        };
        auto forced = [&] {
            return NodeFind<LUMNavTaskHeading>(CourseNode(), [](LUMNavTaskHeading* n) { return n->IsForced(); });
        };
        const QLXString tItem = forced()->Children().front()->Label();
        for (bool bTopic : {true, false}) {
            SCOPED_TRACE(bTopic ? "the topic" : "the forced heading");
            LUMNavItem* pDeleted = bTopic ? static_cast<LUMNavItem*>(topic()) : forced();
            ASSERT_NE(pDeleted, nullptr);
            pMain->ItemSelect(pDeleted);
            pMain->ItemDelete();
            ASSERT_EQ(pMain->UndoCount(), 1u);
            EXPECT_EQ(pCourse->vTasks.size(), nTasks - (bTopic ? 2 : 1)) << "the item goes, the forced record was none";
            pMain->Undo();
            EXPECT_EQ(pMain->UndoCount(), 0u);
            EXPECT_EQ(Saved(pCourse), sBefore);
            EXPECT_EQ(pCourse->vTasks.size(), nTasks);
            ASSERT_NE(topic(), nullptr);
            ASSERT_NE(forced(), nullptr);
            EXPECT_EQ(QLXString(forced()->Label()), TEXT("Forced Heading"));
            EXPECT_EQ(QLXString(forced()->Children().front()->Label()), tItem) << "its item under it again";
        }
    });
}

// A course whose task list begins with an item shows it under a "Forced
// Category" and a "Forced Heading": deleting the forced topic undoes to the
// course as it was, both forced again.
TEST_F(CrossWalkPaneTest, AForcedTopicsDeleteUndoesToTheCourseAsItWas)
{
    {
        LUMTRAKCourse c(CourseFile().c_str());
        c.ShowProgressSet(false);
        c.Load(true, true);
        auto d = std::make_unique<LUMTRAKTask::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->tDescription.Set(L"Sweep the shop");
        c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
        std::rotate(c.vTasks.begin(), c.vTasks.end() - 1, c.vTasks.end());
        c.Save();
        c.Prune();
    }
    InCourse([&](HWND) {
        auto forced = [&] {
            return NodeFind<LUMNavTaskCategory>(CourseNode(), [](LUMNavTaskCategory* n) { return n->IsForced(); });
        };
        ASSERT_NE(forced(), nullptr);
        const size_t nTasks = pCourse->vTasks.size();
        const std::string sBefore = Saved(pCourse);
        pMain->ItemSelect(forced());
        pMain->ItemDelete();
        ASSERT_EQ(pMain->UndoCount(), 1u);
        EXPECT_EQ(pCourse->vTasks.size(), nTasks - 1) << "its item goes, the forced records were none";
        pMain->Undo();
        EXPECT_EQ(Saved(pCourse), sBefore);
        ASSERT_NE(forced(), nullptr);
        EXPECT_EQ(QLXString(forced()->Label()), TEXT("Forced Category"));
        ASSERT_FALSE(forced()->Children().empty());
        EXPECT_EQ(QLXString(forced()->Children().front()->Label()), TEXT("Forced Heading"));
    });
}

} // namespace panescrosswalk
