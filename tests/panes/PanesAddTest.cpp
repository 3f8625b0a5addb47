// Adding new elements in the real main dialog over the test data folder:
// every add button's element lands where the tree wants it (bold, with its
// own placeholder, counted by the header), makes one undo step named after
// the kind, and one Undo per step gives back the course file as it was
// (leaving out the header's record counter: an add uses up its id for good).
// Kinds whose New panes come later are served by a test pane holding the
// buffer and the placeholder; each later pane replaces its row's test pane.
#include <algorithm>
#include <memory>

#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavTreeView.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPaneFrame.h"
#include "panes/DlgPanesInstall.h"
#include "panes/DlgTaskCategory.h"
#include "panes/DlgTaskHeadingItem.h"
#include "panes/DlgYear.h"
#include "shell/dlg/DlgLUMTRAK.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "undo/LUMUndo.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace panesaddtest {

// A New pane of a kind whose own pane comes later: the record image and the
// placeholder, and the kind's add button.
class TestNewPaneBase : public DlgPaneFrame {
public:
    using DlgPaneFrame::DlgPaneFrame;
    virtual QLXDlgItem* Button() const = 0;
    // Sets the record's take-no-children flag where the kind has one.
    virtual void NoChildrenSet() {}
};

template <class Data, class AddButton>
class TestNewPane : public TestNewPaneBase, public DlgAddSource<Data> {
public:
    explicit TestNewPane(DlgLUMTRAK* pMain) : TestNewPaneBase(pMain, TEXT("TestNewPane")) {}
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows) override
    {
        FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
        pButton = Row(iRow, iColumn, 1, nullptr, new AddButton(this));
    }
    void Enable(bool bEnable, LUMNavPtr p) override
    {
        if (bEnable)
            pPlaceholder = p.Item();
        ShowPlaceholder(bEnable, p);
    }
    using DlgPane::Enable;
    Data& AddRecord() override { return d; }
    LUMNavItem* AddPlaceholder() const override { return pPlaceholder; }
    QLXDlgItem* Button() const override { return pButton; }
    void NoChildrenSet() override
    {
        if constexpr (requires(Data& r) { r.bNoChildren; })
            d.bNoChildren = 1;
    }
    std::vector<TabControlItem::Spec> Tabs() const override { return {{TEXT("Test New"), -1, true}}; }

    Data d{};

private:
    QLXDlgItem* pButton = nullptr;
    LUMNavItem* pPlaceholder = nullptr;
};

template <class Pane>
DlgPane* MakeTestPane(DlgLUMTRAK* pMain)
{
    return new Pane(pMain);
}

struct TestPaneRow {
    DlgPageId ePage;
    DlgPageFactory pMake;
};

// One row per New pane that comes with a later module.
const TestPaneRow kTestPanes[] = {
    {pgDlgStudentNew, &MakeTestPane<TestNewPane<LUMTRAKStudent::Data, StudentNewAdd>>},
    {pgDlgStudSetNew, &MakeTestPane<TestNewPane<LUMTRAKStudSet::Data, StudSetNewAdd>>},
    {pgDlgSegNew, &MakeTestPane<TestNewPane<LUMTRAKSeg::Data, SegNewAdd>>},
    {pgDlgTrainNew, &MakeTestPane<TestNewPane<LUMTRAKTrain::Data, TrainNewAdd>>},
    {pgDlgCurrCategoryNew, &MakeTestPane<TestNewPane<LUMTRAKCurrElem::Data, CurrCategoryNewAdd>>},
    {pgDlgCurrHeadingNew, &MakeTestPane<TestNewPane<LUMTRAKCurrElem::Data, CurrHeadingNewAdd>>},
    {pgDlgCurrItemNew, &MakeTestPane<TestNewPane<LUMTRAKCurrElem::Data, CurrItemNewAdd>>},
    {pgDlgAsgnCategoryNew, &MakeTestPane<TestNewPane<LUMTRAKAsgnElem::Data, AsgnCategoryNewAdd>>},
    {pgDlgAsgnHeadingNew, &MakeTestPane<TestNewPane<LUMTRAKAsgnElem::Data, AsgnHeadingNewAdd>>},
    {pgDlgAsgnItemNew, &MakeTestPane<TestNewPane<LUMTRAKAsgnElem::Data, AsgnItemNewAdd>>},
    {pgDlgRuleItemNew, &MakeTestPane<TestNewPane<LUMTRAKRuleElem::Data, RuleItemNewAdd>>},
    {pgDlgGapCategoryNew, &MakeTestPane<TestNewPane<LUMTRAKGapElem::Data, GapCategoryNewAdd>>},
    {pgDlgGapHeadingNew, &MakeTestPane<TestNewPane<LUMTRAKGapElem::Data, GapHeadingNewAdd>>},
    {pgDlgGapItemNew, &MakeTestPane<TestNewPane<LUMTRAKGapElem::Data, GapItemNewAdd>>},
    {pgDlgGridCategoryNew, &MakeTestPane<TestNewPane<LUMTRAKGridElem::Data, GridCategoryNewAdd>>},
    {pgDlgGridHeadingNew, &MakeTestPane<TestNewPane<LUMTRAKGridElem::Data, GridHeadingNewAdd>>},
    {pgDlgGridItemNew, &MakeTestPane<TestNewPane<LUMTRAKGridElem::Data, GridItemNewAdd>>},
    {pgDlgArticCategoryNew, &MakeTestPane<TestNewPane<LUMTRAKArtic::Data, ArticCategoryNewAdd>>},
    {pgDlgArticHeadingNew, &MakeTestPane<TestNewPane<LUMTRAKArtic::Data, ArticHeadingNewAdd>>},
    {pgDlgArticItemNew, &MakeTestPane<TestNewPane<LUMTRAKArtic::Data, ArticItemNewAdd>>},
};

class PanesAddTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<DataFolder>();
        panefixture::PaneCourseWrite(*pData / panefixture::kRelative);
        DlgLUMTRAK::OnceFlagsReset();
        DlgPanesInstall();
        for (const TestPaneRow& r : kTestPanes)
            DlgPageFactorySet(r.ePage, r.pMake);
    }
    void TearDown() override
    {
        for (const TestPaneRow& r : kTestPanes)
            DlgPageFactorySet(r.ePage, nullptr);
        DlgPanesUninstall();
        pDlgLUMTRAK = nullptr;
        pData.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }

    // The node's children as the tree shows them: the lists keep their
    // placeholders in the tree only.
    static std::vector<LUMNavItem*> TreeChildren(LUMNavItem* pParent)
    {
        std::vector<LUMNavItem*> v;
        LUMNavTreeView* pTree = pParent->TreeView();
        for (QLXDlgTreeViewItem* p = pTree->FirstChild(pParent); p != nullptr; p = pTree->Next(p))
            if (auto* pNode = dynamic_cast<LUMNavItem*>(p))
                v.push_back(pNode);
        return v;
    }
    static LUMNavItem* Child(LUMNavItem* pParent, const TCHAR* pLabel)
    {
        LUMNavItem* pFound = nullptr;
        if (pParent != nullptr)
            for (LUMNavItem* p : TreeChildren(pParent))
                if (QLXString(p->Label()) == pLabel)
                    pFound = p;
        EXPECT_NE(pFound, nullptr) << QLXTestNarrow(pLabel);
        return pFound;
    }
    LUMNavItem* Year(DlgLUMTRAK& r) { return Child(r.NavTree()->Root(), TEXT("2007-2008")); }
    LUMNavItem* Jones(DlgLUMTRAK& r) { return Child(Year(r), TEXT("Mary Jones")); }
    void ToCourse(DlgLUMTRAK& r)
    {
        r.ItemSelect(Year(r));
        r.ItemSelect(Jones(r));
        r.ItemSelect(Child(Jones(r), panefixture::kLabel));
    }
    static std::string Saved(LUMTRAKCourse* pCourse)
    {
        pCourse->CloseFileHeldOpen();
        pCourse->Save();
        std::string s = QLXTestReadFile(pCourse->PathName());
        pCourse->StreamCreate();
        return s;
    }
    static bool Bold(LUMNavItem* pNode)
    {
        return (TreeView_GetItemState(pNode->TreeView()->Handle(), pNode->Handle(), TVIS_BOLD) & TVIS_BOLD) != 0;
    }
    // The add button and the description to type (none for a test pane).
    static QLXDlgItem* AddButtonOf(DlgPane* pPane, QLXDlgItem*& rDescription)
    {
        rDescription = nullptr;
        if (auto* p = dynamic_cast<DlgTaskCategoryNew*>(pPane)) {
            rDescription = p->DescriptionField();
            return p->AddButton();
        }
        if (auto* p = dynamic_cast<DlgTaskLevelPane*>(pPane)) {
            rDescription = p->DescriptionField();
            return p->AddButton();
        }
        if (auto* p = dynamic_cast<TestNewPaneBase*>(pPane))
            return p->Button();
        return nullptr;
    }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<DataFolder> pData;
};

// One add: the placeholder under the current parent, the pane that serves
// it, the step's name, how the new node shows and its own placeholder.
// Each row after the first of a chain adds under the node its row before
// added.  The fixture course shows no student sets (they come with a
// database plug-in that manages the students) and no articulation list
// (built on its own refresh), and the curriculum frameworks list has no
// placeholders (its elements come from frameworks): those kinds share the list and family
// code of the rows here.
using MakePlaceholderFn = LUMNavItem* (*)(LUMNavItem* pList);

// A list that shows no placeholder of its own (the element lists are built
// without): one in the tree under it, as a list's tail is made.
template <class New, class List>
LUMNavItem* MakePlaceholder(LUMNavItem* pListNode)
{
    auto* pList = dynamic_cast<List*>(pListNode);
    if (pList == nullptr)
        return nullptr;
    auto* pNew = new New(pList->TreeView(), pList);
    pList->TreeView()->AddLast(pNew);
    return pNew;
}

struct AddRow {
    const TCHAR* pList;  // starts a chain: the course's list node
    const TCHAR* pPlaceholder;
    DlgPageId ePage;
    const TCHAR* pUndo;
    bool bBold;
    const TCHAR* pChild;
    bool bNoChildren = false;
    MakePlaceholderFn pMake = nullptr;
};

const AddRow kAddRows[] = {
    {TEXT("Task List Topics"), TEXT("New Topic ..."), pgDlgTaskCategoryNew, TEXT("Add Topic"), true,
     TEXT("New Performance Element ...")},
    {nullptr, TEXT("New Performance Element ..."), pgDlgTaskHeadingNew, TEXT("Add Performance Element"), true,
     TEXT("New Measurement Criteria ...")},
    {nullptr, TEXT("New Measurement Criteria ..."), pgDlgTaskItemNew, TEXT("Add Measurement Criteria"), false,
     nullptr},
    {TEXT("Students"), TEXT("New Student ..."), pgDlgStudentNew, TEXT("Add Student"), false, nullptr},
    {TEXT("Segments"), TEXT("New Segment ..."), pgDlgSegNew, TEXT("Add Segment"), false, nullptr},
    {TEXT("Training Plans"), TEXT("New Training Plan ..."), pgDlgTrainNew, TEXT("Add Training Plan"), false,
     nullptr},
    {TEXT("Assignments"), TEXT("New Assignment Category ..."), pgDlgAsgnCategoryNew,
     TEXT("Add Assignment Category"), true, TEXT("New Assignment Heading ..."), false,
     &MakePlaceholder<LUMNavAsgnCategoryNew, LUMNavAsgnCategoryList>},
    {nullptr, TEXT("New Assignment Heading ..."), pgDlgAsgnHeadingNew, TEXT("Add Assignment Heading"), true,
     TEXT("New Assignment Item ...")},
    {nullptr, TEXT("New Assignment Item ..."), pgDlgAsgnItemNew, TEXT("Add Assignment Item"), true, nullptr, true},
    {TEXT("Rules"), TEXT("New Rule Item ..."), pgDlgRuleItemNew, TEXT("Add Rule Item"), false, nullptr},
    {TEXT("Gap Analysis"), TEXT("New Gap Analysis Category ..."), pgDlgGapCategoryNew,
     TEXT("Add Gap Analysis Category"), true, TEXT("New Gap Analysis Heading ..."), false,
     &MakePlaceholder<LUMNavGapCategoryNew, LUMNavGapCategoryList>},
    {nullptr, TEXT("New Gap Analysis Heading ..."), pgDlgGapHeadingNew, TEXT("Add Gap Analysis Heading"), true,
     TEXT("New Gap Analysis Item ...")},
    {nullptr, TEXT("New Gap Analysis Item ..."), pgDlgGapItemNew, TEXT("Add Gap Analysis Item"), false, nullptr},
    {TEXT("Mastery Level Grid"), TEXT("New Grid Category ..."), pgDlgGridCategoryNew, TEXT("Add Grid Category"),
     true, TEXT("New Grid Heading ..."), false, &MakePlaceholder<LUMNavGridCategoryNew, LUMNavGridCategoryList>},
    {nullptr, TEXT("New Grid Heading ..."), pgDlgGridHeadingNew, TEXT("Add Grid Heading"), true,
     TEXT("New Grid Item ...")},
    {nullptr, TEXT("New Grid Item ..."), pgDlgGridItemNew, TEXT("Add Grid Item"), true, nullptr, true},
};

TEST_F(PanesAddTest, EveryAddButtonAddsOneUndoStepAndUndoGivesBackTheFile)
{
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            struct Close {
                HWND h;
                ~Close() { ::PostMessage(h, WM_CLOSE, 0, 0); }
            } close{hWnd};
            ToCourse(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            LUMNavItem* pCourseNode = LUMNavCourse::pLastSelected;
            const size_t n = std::size(kAddRows);
            for (size_t i = 0; i < n;) {
                // One chain: its rows added in turn, then undone in turn.
                SCOPED_TRACE(QLXTestNarrow(kAddRows[i].pList));
                const uint32_t uCounter = pCourse->hdr.Course.uNextRecordId;
                const size_t nRecords = pCourse->vRecords.size();
                const std::string sBefore = Saved(pCourse);
                LUMNavItem* pParent = Child(pCourseNode, kAddRows[i].pList);
                ASSERT_NE(pParent, nullptr);
                // A list builds its children when it is first shown.
                dlg.ItemSelect(pParent);
                size_t nSteps = 0;
                do {
                    const AddRow& r = kAddRows[i];
                    SCOPED_TRACE(QLXTestNarrow(r.pUndo));
                    LUMNavItem* pNew = r.pMake != nullptr ? r.pMake(pParent) : Child(pParent, r.pPlaceholder);
                    ASSERT_NE(pNew, nullptr);
                    dlg.ItemSelect(pNew);
                    DlgPane* pPane = dlg.Page(r.ePage);
                    ASSERT_EQ(dlg.CurrentPane(), pPane);
                    QLXDlgItem* pDescription = nullptr;
                    QLXDlgItem* pButton = AddButtonOf(pPane, pDescription);
                    ASSERT_NE(pButton, nullptr);
                    if (pDescription != nullptr)
                        ::SetWindowText(pDescription->Handle(), r.pUndo);
                    if (r.bNoChildren)
                        dynamic_cast<TestNewPaneBase*>(pPane)->NoChildrenSet();
                    if (r.pMake != nullptr)
                        EXPECT_EQ(QLXString(pNew->Label()), r.pPlaceholder);
                    const std::vector<LUMNavItem*> vBefore = TreeChildren(pParent);
                    const size_t nUndo = dlg.UndoCount();
                    ::SendMessage(pButton->Handle(), BM_CLICK, 0, 0);
                    nSteps++;
                    ASSERT_EQ(dlg.UndoCount(), nUndo + 1);
                    EXPECT_EQ(dlg.UndoTop()->Description(), r.pUndo);
                    EXPECT_EQ(pCourse->hdr.Course.uNextRecordId, uCounter + nSteps);
                    EXPECT_EQ(pCourse->vRecords.size(), nRecords + nSteps);
                    EXPECT_EQ(dlg.SelectedItem(), pNew) << "the pane stays ready for the next element";
                    LUMNavItem* pAdded = nullptr;
                    for (LUMNavItem* p : TreeChildren(pParent))
                        if (std::find(vBefore.begin(), vBefore.end(), p) == vBefore.end())
                            pAdded = p;
                    ASSERT_NE(pAdded, nullptr);
                    EXPECT_EQ(Bold(pAdded), r.bBold);
                    if (r.pChild != nullptr)
                        Child(pAdded, r.pChild);
                    if (pDescription != nullptr)
                        EXPECT_EQ(qlxui::WindowText(pDescription->Handle()), TEXT("")) << "the pane is cleared";
                    pParent = pAdded;
                    i++;
                } while (i < n && kAddRows[i].pList == nullptr);
                for (size_t k = 0; k < nSteps; k++)
                    dlg.Undo();
                EXPECT_EQ(dlg.UndoCount(), 0u) << "undoing an add leaves no delete step";
                EXPECT_EQ(pCourse->vRecords.size(), nRecords);
                pCourse->hdr.Course.uNextRecordId = uCounter;
                EXPECT_TRUE(Saved(pCourse) == sBefore);
            }
        },
        60000);
    dlg.Run();
}

} // namespace panesaddtest
