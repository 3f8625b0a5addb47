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
#include "framework/ui/QLXToolBar.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"
#include "panes/DlgAdd.h"
#include "panes/DlgCourse.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPaneFrame.h"
#include "panes/DlgPanesInstall.h"
#include "panes/DlgRuleItem.h"
#include "panes/DlgTaskCategory.h"
#include "panes/DlgTaskHeadingItem.h"
#include "panes/DlgYear.h"
#include "shell/LUMTRAKNotifierLink.h"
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

// Closes the main dialog however the answer ends (an ASSERT returns early).
struct CloseAtEnd {
    HWND h;
    ~CloseAtEnd() { ::PostMessage(h, WM_CLOSE, 0, 0); }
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

public:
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

protected:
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
        if (auto* p = dynamic_cast<DlgRuleItemNew*>(pPane)) {
            rDescription = p->ExpressionField();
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
// added.  The fixture course shows no articulation list (built on its own
// refresh), and the curriculum frameworks list has no placeholders (its
// elements come from frameworks): those kinds share the list and family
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

// While alive, a database plug-in whose flags are settable (bit 4: tasks
// can be marked graded).
class FlagsHost : public LUMTRAKPlugInHost {
public:
    explicit FlagsHost(unsigned uFlags) : uFlags(uFlags), pPrevious(lumtrakPlugInHostSet(this)) {}
    ~FlagsHost() override { lumtrakPlugInHostSet(pPrevious); }
    unsigned Flags7() override { return uFlags; }

private:
    unsigned uFlags;
    LUMTRAKPlugInHost* pPrevious;
};

// Student sets show only with a database plug-in that manages the students
// (which then keeps the student list without its placeholder).
const AddRow kAddRowsManaged[] = {
    {TEXT("Student Sets (Grade Books)"), TEXT("New Student Set ..."), pgDlgStudSetNew, TEXT("Add Student Set"),
     false, nullptr},
};

TEST_F(PanesAddTest, EveryAddButtonAddsOneUndoStepAndUndoGivesBackTheFile)
{
    auto run = [&](const AddRow* pRows, size_t n, unsigned uFlags) {
        FlagsHost host(uFlags);
        DlgLUMTRAK dlg;
        pDlgLUMTRAK = &dlg;
        ModalAnswer answer(
            [&](QLXDlg*, HWND hWnd) {
                const CloseAtEnd close{hWnd};
                ToCourse(dlg);
                LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
                LUMNavItem* pCourseNode = LUMNavCourse::pLastSelected;
                for (size_t i = 0; i < n;) {
                    // One chain: its rows added in turn, then undone in turn.
                    SCOPED_TRACE(QLXTestNarrow(pRows[i].pList));
                    const uint32_t uCounter = pCourse->hdr.Course.uNextRecordId;
                    const size_t nRecords = pCourse->vRecords.size();
                    const std::string sBefore = Saved(pCourse);
                    LUMNavItem* pParent = Child(pCourseNode, pRows[i].pList);
                    ASSERT_NE(pParent, nullptr);
                    // A list builds its children when it is first shown.
                    dlg.ItemSelect(pParent);
                    size_t nSteps = 0;
                    do {
                        const AddRow& r = pRows[i];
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
                    } while (i < n && pRows[i].pList == nullptr);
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
        pDlgLUMTRAK = nullptr;
    };
    run(kAddRows, std::size(kAddRows), 0);
    run(kAddRowsManaged, std::size(kAddRowsManaged), 0x04);
}

// The notifier's gate, recorded: each call's begin flag and message.
class GateRecorder : public LUMTRAKNotifierLink {
public:
    GateRecorder() : pPrevious(pLUMTRAKNotification) { pLUMTRAKNotification = this; }
    ~GateRecorder() override { pLUMTRAKNotification = pPrevious; }
    bool QLXLUMTRAKEdit(bool bBegin, const TCHAR* pMessage) override
    {
        vCalls.push_back(QLXString(bBegin ? TEXT("begin ") : TEXT("end ")) +
                         (pMessage != nullptr ? pMessage : TEXT("")));
        return true;
    }
    std::vector<QLXString> vCalls;

private:
    LUMTRAKNotifierLink* pPrevious;
};

// A step of its own, to see the stack emptied.
class NoteRecord : public LUMUndo {
public:
    NoteRecord() : LUMUndo(TEXT("Note")) {}
    void Execute() override {}
};

// A course, a year or an instructor cannot be taken back: their adds empty
// the undo stack.  The course's number comes from the installation's
// counter, used up even when the add fails; a year whose folder exists is
// refused before any folder is made.
TEST_F(PanesAddTest, CoursesYearsAndInstructorsEmptyTheUndoStack)
{
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        const CloseAtEnd close{hWnd};
        ToCourse(dlg);
        ASSERT_NE(pLUMTRAKConfiguration, nullptr);
        const int32_t iNext = pLUMTRAKConfiguration->iNextCourseId;

        // Two courses in a row: consecutive numbers from the counter.
        dlg.ItemSelect(Jones(dlg));
        dlg.ItemSelect(Child(Jones(dlg), TEXT("New Course ...")));
        auto* pCourseNew = dynamic_cast<DlgCourseNew*>(dlg.CurrentPane());
        ASSERT_NE(pCourseNew, nullptr);
        for (const TCHAR* pNumber : {TEXT("50505"), TEXT("50506")}) {
            _tcscpy(pCourseNew->Fields().tId, pNumber);
            _tcscpy(pCourseNew->Fields().tName, TEXT("Added Course"));
            pCourseNew->FieldsLoad();
            dlg.UndoPush(new NoteRecord);
            DlgPaneClickRun(DlgPaneClick::CourseNewAdd, pCourseNew, 0);
            const QLXString tPath = *pData / (QLXString(TEXT("2007\\jones\\")) + pNumber + TEXT(".lum")).c_str();
            EXPECT_TRUE(QLXWinFile::Exists(tPath.c_str())) << QLXTestNarrow(tPath);
            EXPECT_EQ(dlg.UndoCount(), 0u);
            EXPECT_EQ(pCourseNew->Fields().tId[0], 0) << "the pane keeps all but the number";
            EXPECT_EQ(QLXString(pCourseNew->Fields().tName), TEXT("Added Course"));
        }
        EXPECT_EQ(pLUMTRAKConfiguration->iNextCourseId, iNext + 2);

        // A year whose folder exists is refused by its pane.
        LUMNavItem* pRoot = dlg.NavTree()->Root();
        dlg.ItemSelect(pRoot);
        dlg.ItemSelect(Child(pRoot, TEXT("New Year ...")));
        auto* pYearNew = dynamic_cast<DlgYearNew*>(dlg.CurrentPane());
        ASSERT_NE(pYearNew, nullptr);
        {
            QLXTestBoxes boxes;
            _tcscpy(pYearNew->Year(), TEXT("2007"));
            pYearNew->FieldsLoad();
            DlgPaneClickRun(DlgPaneClick::YearNewAdd, pYearNew, 0);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Shown()[0].tText.rfind(TEXT("Year Sub-Directory Already Exists: "), 0), 0u)
                << QLXTestNarrow(boxes.Shown()[0].tText);
        }
        const QLXString tYear = *pData / TEXT("2010");
        _tcscpy(pYearNew->Year(), TEXT("2010"));
        pYearNew->FieldsLoad();
        dlg.UndoPush(new NoteRecord);
        DlgPaneClickRun(DlgPaneClick::YearNewAdd, pYearNew, 0);
        EXPECT_TRUE(QLXWinFile::Exists(tYear.c_str()));
        EXPECT_EQ(dlg.UndoCount(), 0u);

        // An instructor's folder, then a course into it once the folder is gone:
        // the message names the folder and the number is used up all the same.
        dlg.ItemSelect(Year(dlg));
        dlg.ItemSelect(Child(Year(dlg), TEXT("New Instructor ...")));
        auto* pInstructorNew = dynamic_cast<DlgInstructorNew*>(dlg.CurrentPane());
        ASSERT_NE(pInstructorNew, nullptr);
        _tcscpy(pInstructorNew->Folder(), TEXT("zorn"));
        _tcscpy(pInstructorNew->Name(), TEXT("Zed Zorn"));
        pInstructorNew->FieldsLoad();
        dlg.UndoPush(new NoteRecord);
        DlgPaneClickRun(DlgPaneClick::InstructorNewAdd, pInstructorNew, 0);
        const QLXString tSmith = *pData / TEXT("2007\\zorn");
        EXPECT_TRUE(QLXWinFile::Exists(tSmith.c_str()));
        LUMNavItem* pSmith = Child(Year(dlg), TEXT("Zed Zorn"));
        ASSERT_NE(pSmith, nullptr);
        EXPECT_EQ(dlg.UndoCount(), 0u);
        dlg.ItemSelect(pSmith);
        dlg.ItemSelect(Child(pSmith, TEXT("New Course ...")));
        ASSERT_EQ(dlg.CurrentPane(), pCourseNew);
        ASSERT_TRUE(::RemoveDirectory(tSmith.c_str()));
        QLXTestBoxes boxes;
        GateRecorder gate;
        _tcscpy(pCourseNew->Fields().tId, TEXT("60606"));
        pCourseNew->FieldsLoad();
        DlgPaneClickRun(DlgPaneClick::CourseNewAdd, pCourseNew, 0);
        EXPECT_EQ(gate.vCalls, (std::vector<QLXString>{TEXT("begin Wait for HotSync to Finish Before Adding Course"),
                                                        TEXT("end ")}))
            << "the gate is open again for a HotSync";
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Shown()[0].tText,
                  QLXString(TEXT("Unable to Create New Course, Check Access Rights to Destination Folder: ")) + tSmith);
        EXPECT_EQ(pLUMTRAKConfiguration->iNextCourseId, iNext + 3);
    });
    dlg.Run();
}

// The undo of an add deletes nothing when the selection could not reach the
// added node (the pane being left refused): it fails once through the
// message boxes and stays on the stack; once the pane lets go, it runs.
TEST_F(PanesAddTest, AnAddUndoThatCannotSelectItsNodeDeletesNothingAndStays)
{
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        const CloseAtEnd close{hWnd};
        ToCourse(dlg);
        LUMNavItem* pTopics = Child(LUMNavCourse::pLastSelected, TEXT("Task List Topics"));
        dlg.ItemSelect(pTopics);
        LUMNavItem* pHeading = TreeChildren(TreeChildren(pTopics).front()).front();
        ASSERT_EQ(pHeading->SelectionType(), selLUMNavTaskHeading);
        dlg.ItemSelect(pHeading);
        LUMNavItem* pOther = TreeChildren(pHeading).front();
        ASSERT_EQ(pOther->SelectionType(), selLUMNavTaskItem);
        dlg.ItemSelect(Child(pHeading, TEXT("New Measurement Criteria ...")));
        auto* pNew = dynamic_cast<DlgTaskItemNew*>(dlg.CurrentPane());
        ASSERT_NE(pNew, nullptr);
        ::SetWindowText(pNew->DescriptionField()->Handle(), TEXT("Added criteria"));
        ::SendMessage(pNew->AddButton()->Handle(), BM_CLICK, 0, 0);
        ASSERT_EQ(dlg.UndoCount(), 1u);
        const size_t nChildren = TreeChildren(pHeading).size();

        dlg.SelectSuspendedSet(1);
        dlg.ItemSelect(pOther);
        auto* pEdit = dynamic_cast<DlgTaskItemEdit*>(dlg.CurrentPane());
        ASSERT_NE(pEdit, nullptr);
        ::SetWindowText(pEdit->DescriptionField()->Handle(), TEXT(""));
        // The toolbar's Undo, as the user gives it (the fourth button).
        auto undo = [&] {
            ::SendMessage(dlg.WindowHandle(), WM_COMMAND, MAKEWPARAM(4, BN_CLICKED),
                          reinterpret_cast<LPARAM>(dlg.ToolBar()->Window()));
        };
        {
            QLXTestBoxes boxes;
            undo();
            ASSERT_EQ(boxes.Count(), 2u);
            EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Measurement Criteria Description Required,\nTo Delete "
                                                   "Measurement Criteria, Use the Delete Button"));
            EXPECT_NE(boxes.Shown()[1].tText.find(TEXT("Unable to select the added item")), QLXString::npos)
                << QLXTestNarrow(boxes.Shown()[1].tText);
        }
        EXPECT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(dlg.SelectedItem(), pOther);
        EXPECT_EQ(static_cast<LUMNavTaskItem*>(pOther->NavPtr())->Task()->d.tDescription.Get(), L"Wear goggles")
            << "the refused pane wrote nothing back";
        EXPECT_TRUE(pEdit->Loaded()) << "the pane still holds what was typed";
        EXPECT_EQ(TreeChildren(pHeading).size(), nChildren);

        ::SetWindowText(pEdit->DescriptionField()->Handle(), TEXT("Wear goggles again"));
        undo();
        EXPECT_EQ(dlg.UndoCount(), 0u) << "the edit's own record was discarded while the undo ran";
        EXPECT_EQ(TreeChildren(pHeading).size(), nChildren - 1);
    });
    dlg.Run();
}

std::vector<QLXString> TabLabels(DlgPane* pPane)
{
    std::vector<QLXString> v;
    for (QLXDlgTabControlItem* p : pPane->TabControl()->Items())
        v.push_back(p->Label());
    return v;
}

bool Visible(QLXDlgItem* p)
{
    return p != nullptr && ::IsWindowVisible(p->Handle()) != FALSE;
}

// The child whose label ends with the description (labels begin with the
// task number).
LUMNavItem* Task(LUMNavItem* pParent, const TCHAR* pDescription)
{
    const QLXString t = pDescription;
    for (LUMNavItem* p : PanesAddTest::TreeChildren(pParent)) {
        const QLXString tLabel = p->Label();
        if (tLabel.size() >= t.size() && tLabel.compare(tLabel.size() - t.size(), t.size(), t) == 0)
            return p;
    }
    ADD_FAILURE() << QLXTestNarrow(pDescription);
    return nullptr;
}

// The performance element and measurement criteria panes: the tabs by
// numbering and assessment flag, the mastery rows and the Graded box, the
// display-only texts of a protected task list, and the one edit record a
// committed change makes (marking the task Modified).
TEST_F(PanesAddTest, HeadingAndItemPanesShowTheirFieldsAndTabsAndCommitOneRecord)
{
    FlagsHost host(0x10);
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        const CloseAtEnd close{hWnd};
        ToCourse(dlg);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        LUMNavItem* pTopics = Child(LUMNavCourse::pLastSelected, TEXT("Task List Topics"));
        dlg.ItemSelect(pTopics);
        LUMNavItem* pSafety = Task(pTopics, TEXT("Safety"));
        LUMNavItem* pShop = Task(pSafety, TEXT("Shop safety"));
        LUMNavItem* pGoggles = Task(pShop, TEXT("Wear goggles"));
        ASSERT_NE(pGoggles, nullptr);
        dlg.SelectSuspendedSet(1);

        auto* pHeadingEdit = dynamic_cast<DlgTaskHeadingEdit*>(dlg.Page(pgDlgTaskHeadingEdit));
        auto* pItemEdit = dynamic_cast<DlgTaskItemEdit*>(dlg.Page(pgDlgTaskItemEdit));
        ASSERT_NE(pHeadingEdit, nullptr);
        ASSERT_NE(pItemEdit, nullptr);
        dlg.ItemSelect(pShop);
        ASSERT_EQ(dlg.CurrentPane(), pHeadingEdit);
        EXPECT_EQ(TabLabels(pHeadingEdit),
                  (std::vector<QLXString>{TEXT("Edit Performance Element"), TEXT("Curr. Cross-Walk")}));
        EXPECT_FALSE(Visible(pHeadingEdit->AssessHeadingBox())) << "only a course numbered 01.02.03 assesses PEs";
        ASSERT_NE(pHeadingEdit->GradedBox(), nullptr) << "the plug-in's flag bit 4";
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_heading_edit.bmp"));
        const LUMTRAKTask::Data before = static_cast<LUMNavTaskHeading*>(pShop->NavPtr())->Task()->d;
        dlg.ItemSelect(pTopics);
        EXPECT_EQ(dlg.UndoCount(), 0u) << "leaving without a change pushes nothing";
        EXPECT_EQ(std::memcmp(&before, &static_cast<LUMNavTaskHeading*>(pShop->NavPtr())->Task()->d, sizeof(before)),
                  0);

        // Only the Graded box of an item: one record, the task marked Modified.
        LUMTRAKTask* pTask = static_cast<LUMNavTaskItem*>(pGoggles->NavPtr())->Task();
        ASSERT_EQ(pTask->d.bIsModified, 0);
        dlg.ItemSelect(pGoggles);
        ASSERT_EQ(dlg.CurrentPane(), pItemEdit);
        EXPECT_EQ(TabLabels(pItemEdit),
                  (std::vector<QLXString>{TEXT("Assess Meas. Criteria"), TEXT("Edit Meas. Criteria"),
                                          TEXT("Curr. Cross-Walk"), TEXT("Asgn. Cross-Walk"), TEXT("Gap Cross-Walk"),
                                          TEXT("Grid Cross-Walk")}));
        EXPECT_TRUE(Visible(pItemEdit->LevelField()));
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_item_edit.bmp"));
        ::SendMessage(pItemEdit->GradedBox()->Handle(), BM_CLICK, 0, 0);
        dlg.ItemSelect(pShop);
        ASSERT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(dlg.UndoTop()->Description(), TEXT("Edit Measurement Criteria"));
        EXPECT_EQ(pTask->d.bGraded, 1);
        EXPECT_EQ(pTask->d.bIsModified, 1);

        // A protected task list: the texts display-only, the mastery rows
        // still editable and committed.
        dlg.WriteProtectTaskList(true);
        dlg.ItemSelect(pGoggles);
        EXPECT_TRUE(Visible(pItemEdit->DescriptionDisplay()));
        EXPECT_FALSE(Visible(pItemEdit->DescriptionField()));
        ::SetWindowText(pItemEdit->LevelField()->Handle(), TEXT("3"));
        dlg.ItemSelect(pShop);
        EXPECT_EQ(pTask->d.iMasteryLevel, 3);
        EXPECT_EQ(pTask->d.tDescription.Get(), L"Wear goggles");
        EXPECT_EQ(dlg.UndoCount(), 2u);
        dlg.WriteProtectTaskList(false);

        // Numbered 01.02.03: a heading assessed as a whole hides its items'
        // mastery rows and tabs; the heading pane's box switches its own at once.
        pCourse->hdr.Course.eTaskNumbering = 1;
        LUMNavItem* pWelding = Task(pTopics, TEXT("Welding"));
        LUMNavItem* pGas = Task(pWelding, TEXT("Gas welding"));
        LUMNavItem* pTorch = Task(pGas, TEXT("Light the torch"));
        ASSERT_NE(pTorch, nullptr);
        dlg.ItemSelect(pTorch);
        ASSERT_EQ(dlg.CurrentPane(), pItemEdit);
        EXPECT_EQ(TabLabels(pItemEdit), (std::vector<QLXString>{TEXT("Edit Meas. Criteria"), TEXT("Curr. Cross-Walk"),
                                                                TEXT("Gap Cross-Walk"), TEXT("Grid Cross-Walk")}));
        EXPECT_FALSE(Visible(pItemEdit->LevelField()));
        EXPECT_FALSE(Visible(pItemEdit->GradedBox()));
        dlg.ItemSelect(pGas);
        ASSERT_EQ(dlg.CurrentPane(), pHeadingEdit);
        EXPECT_EQ(TabLabels(pHeadingEdit),
                  (std::vector<QLXString>{TEXT("Assess Performance Element"), TEXT("Edit Performance Element"),
                                          TEXT("Curr. Cross-Walk"), TEXT("Asgn. Cross-Walk")}));
        EXPECT_TRUE(Visible(pHeadingEdit->AssessHeadingBox()));
        EXPECT_TRUE(Visible(pHeadingEdit->LevelField()));
        ::SendMessage(pHeadingEdit->AssessHeadingBox()->Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(TabLabels(pHeadingEdit),
                  (std::vector<QLXString>{TEXT("Edit Performance Element"), TEXT("Curr. Cross-Walk")}));
        EXPECT_FALSE(Visible(pHeadingEdit->LevelField()));
        dlg.ItemSelect(pTorch);
        EXPECT_EQ(dlg.UndoTop()->Description(), TEXT("Edit Performance Element"));
        EXPECT_TRUE(Visible(pItemEdit->LevelField())) << "the heading is no longer assessed as a whole";

        // The New pane: its add button, ready.
        dlg.ItemSelect(Child(pShop, TEXT("New Measurement Criteria ...")));
        auto* pItemNew = dynamic_cast<DlgTaskItemNew*>(dlg.CurrentPane());
        ASSERT_NE(pItemNew, nullptr);
        EXPECT_TRUE(Visible(pItemNew->AddButton()));
        EXPECT_NE(::IsWindowEnabled(pItemNew->AddButton()->Handle()), FALSE);
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_item_new.bmp"));
    });
    dlg.Run();
}

} // namespace panesaddtest
