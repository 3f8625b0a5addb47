// Adding new elements in the real main dialog over the test data folder:
// every add button's element lands where the tree wants it (bold, with its
// own placeholder, counted by the header), makes one undo step named after
// the kind, and one Undo per step gives back the course file as it was
// (leaving out the header's record counter: an add uses up its id for good);
// made again after the undo, with the counter wound back, the chain gives the
// same file as the first time.  Every kind goes through its real New pane.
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
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"
#include "panes/DlgAdd.h"
#include "panes/DlgAsgnItem.h"
#include "panes/DlgAsgnPanes.h"
#include "panes/DlgCourse.h"
#include "panes/DlgElemNew.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPaneFrame.h"
#include "panes/DlgPanesInstall.h"
#include "panes/DlgSegTrain.h"
#include "panes/DlgStudSet.h"
#include "panes/DlgStudentPanes.h"
#include "panes/DlgRuleItem.h"
#include "panes/DlgTaskCategory.h"
#include "panes/DlgTaskHeadingItem.h"
#include "panes/DlgYear.h"
#include "shell/services/LUMTRAKNotifierLink.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "nav/LUMUndo.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace panesaddtest {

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
    }
    void TearDown() override
    {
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
    // The add button and the description to type.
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
        // The segment's and the plan's name, the student set's course id.
        if (auto* p = dynamic_cast<DlgSegNew*>(pPane)) {
            rDescription = p->NameField();
            return p->AddButton();
        }
        if (auto* p = dynamic_cast<DlgTrainNew*>(pPane)) {
            rDescription = p->NameField();
            return p->AddButton();
        }
        if (auto* p = dynamic_cast<DlgStudSetNew*>(pPane)) {
            rDescription = p->CourseIdField();
            return p->AddButton();
        }
        if (auto* p = dynamic_cast<DlgElemNewPane*>(pPane)) {
            rDescription = p->DescriptionField();
            return p->AddButton();
        }
        // The assignment panes; an item also needs its id.
        if (auto* p = dynamic_cast<DlgAsgnLevelNew*>(pPane)) {
            rDescription = p->DescriptionField();
            return p->AddButton();
        }
        if (auto* p = dynamic_cast<DlgAsgnItemNew*>(pPane)) {
            ::SetWindowText(p->IdField()->Handle(), TEXT("Added-1"));
            rDescription = p->DescriptionField();
            return p->AddButton();
        }
        if (auto* p = dynamic_cast<DlgStudentNew*>(pPane)) {
            // The name is typed by the caller; a new student needs a free id too.
            rDescription = p->NameField();
            ::SetWindowText(p->IdField()->Handle(), TEXT("123456789"));
            return p->AddButton();
        }
        if (auto* p = dynamic_cast<DlgRuleItemNew*>(pPane)) {
            rDescription = p->ExpressionField();
            return p->AddButton();
        }
        return nullptr;
    }
    // The record's take-no-children flag, typed in no pane.
    static void NoChildrenSet(DlgPane* pPane)
    {
        if (auto* p = dynamic_cast<DlgGridItemNew*>(pPane))
            p->Record().bNoChildren = 1;
    }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<DataFolder> pData;
};

// One add: the placeholder under the current parent, the pane that serves
// it, the step's name, how the new node shows and its own placeholder.
// Each row after the first of a chain adds under the node its row before
// added.  The element lists show no category placeholder of their own: the
// chain makes one, as a list's tail is made.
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
    {nullptr, TEXT("New Assignment Item ..."), pgDlgAsgnItemNew, TEXT("Add Assignment Item"), false, nullptr},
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
    {TEXT("Curriculum Frameworks"), TEXT("New Curriculum Category ..."), pgDlgCurrCategoryNew,
     TEXT("Add Curriculum Category"), true, TEXT("New Curriculum Heading ..."), false,
     &MakePlaceholder<LUMNavCurrCategoryNew, LUMNavCurrCategoryList>},
    {nullptr, TEXT("New Curriculum Heading ..."), pgDlgCurrHeadingNew, TEXT("Add Curriculum Heading"), true,
     TEXT("New Curriculum Item ...")},
    {nullptr, TEXT("New Curriculum Item ..."), pgDlgCurrItemNew, TEXT("Add Curriculum Item"), false, nullptr},
    {TEXT("Articulation Curriculum"), TEXT("New Articulation Category ..."), pgDlgArticCategoryNew,
     TEXT("Add Articulation Category"), true, TEXT("New Articulation Heading ..."), false,
     &MakePlaceholder<LUMNavArticCategoryNew, LUMNavArticCategoryList>},
    {nullptr, TEXT("New Articulation Heading ..."), pgDlgArticHeadingNew, TEXT("Add Articulation Heading"), true,
     TEXT("New Articulation Item ...")},
    {nullptr, TEXT("New Articulation Item ..."), pgDlgArticItemNew, TEXT("Add Articulation Item"), false, nullptr},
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
                // The articulation list is built by its own refresh.
                LUMNavCourse::pLastSelected->RefreshArtic();
                for (size_t i = 0; i < n;) {
                    // One chain: its rows added in turn, then undone in turn;
                    // then the chain made again, with the record counter wound
                    // back as the undo left it: the same file as the first time.
                    SCOPED_TRACE(QLXTestNarrow(pRows[i].pList));
                    const uint32_t uCounter = pCourse->hdr.Course.uNextRecordId;
                    const size_t nRecords = pCourse->vRecords.size();
                    const std::string sBefore = Saved(pCourse);
                    size_t iEnd = i + 1;
                    while (iEnd < n && pRows[iEnd].pList == nullptr)
                        iEnd++;
                    std::string sAdded;
                    const std::vector<LUMTRAKTask*> vOldTasks = pCourse->vTasks;
                    for (int iPass = 0; iPass < 2; iPass++) {
                        SCOPED_TRACE(iPass == 0 ? "added" : "added again after the undo");
                        LUMNavItem* pParent = Child(pCourseNode, pRows[i].pList);
                        ASSERT_NE(pParent, nullptr);
                        // A list builds its children when it is first shown.
                        dlg.ItemSelect(pParent);
                        size_t nSteps = 0;
                        for (size_t j = i; j < iEnd; j++) {
                            const AddRow& r = pRows[j];
                            SCOPED_TRACE(QLXTestNarrow(r.pUndo));
                            LUMNavItem* pNew = nullptr;
                            if (r.pMake != nullptr)
                                for (LUMNavItem* p : TreeChildren(pParent))
                                    if (QLXString(p->Label()) == r.pPlaceholder)
                                        pNew = p;
                            if (pNew == nullptr)
                                pNew = r.pMake != nullptr ? r.pMake(pParent) : Child(pParent, r.pPlaceholder);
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
                                NoChildrenSet(pPane);
                            if (r.pMake != nullptr) {
                                EXPECT_EQ(QLXString(pNew->Label()), r.pPlaceholder);
                            }
                            const std::vector<LUMNavItem*> vBefore = TreeChildren(pParent);
                            const size_t nUndo = dlg.UndoCount();
                            ::SendMessage(pButton->Handle(), BM_CLICK, 0, 0);
                            nSteps++;
                            ASSERT_EQ(dlg.UndoCount(), nUndo + 1);
                            EXPECT_EQ(dlg.UndoStack().UndoTop()->Description(), r.pUndo);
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
                            if (pDescription != nullptr) {
                                EXPECT_EQ(qlxui::WindowText(pDescription->Handle()), TEXT("")) << "the pane is cleared";
                            }
                            pParent = pAdded;
                        }
                        // A new task draws a GUID of its own, which the
                        // comparison leaves out.
                        for (LUMTRAKTask* p : pCourse->vTasks)
                            if (std::find(vOldTasks.begin(), vOldTasks.end(), p) == vOldTasks.end())
                                p->d.wGUIDLocal.Set(L"{00000000-0000-0000-0000-000000000000}");
                        if (iPass == 0)
                            sAdded = Saved(pCourse);
                        else
                            EXPECT_TRUE(Saved(pCourse) == sAdded) << "made again, the same file as the first time";
                        for (size_t k = 0; k < nSteps; k++)
                            dlg.Undo();
                        EXPECT_EQ(dlg.UndoCount(), 0u) << "undoing an add leaves no delete step";
                        EXPECT_EQ(pCourse->vRecords.size(), nRecords);
                        pCourse->hdr.Course.uNextRecordId = uCounter;
                        EXPECT_TRUE(Saved(pCourse) == sBefore);
                    }
                    i = iEnd;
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
// added node (the pane being left refused): the pane's message is the only
// box, the record stays on the stack, and once the pane lets go, it runs.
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
            ASSERT_EQ(boxes.Count(), 1u) << "no fatal box follows the pane's refusal";
            EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Measurement Criteria Description Required,\nTo Delete "
                                                   "Measurement Criteria, Use the Delete Button"));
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
        EXPECT_EQ(dlg.UndoStack().UndoTop()->Description(), TEXT("Edit Measurement Criteria"));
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
        EXPECT_EQ(dlg.UndoStack().UndoTop()->Description(), TEXT("Edit Performance Element"));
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


// "Add New Student" keeps the dates and the attendance for the next student
// of a group; the comments typed for one student are his alone: the pane
// shows them empty after the add and the next student added has none.
TEST_F(PanesAddTest, ANewStudentsCommentsAreHisAloneAndTheNextStartsWithout)
{
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const CloseAtEnd close{hWnd};
            ToCourse(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            LUMNavItem* pStudents = Child(LUMNavCourse::pLastSelected, TEXT("Students"));
            ASSERT_NE(pStudents, nullptr);
            dlg.ItemSelect(pStudents);
            LUMNavItem* pNew = Child(pStudents, TEXT("New Student ..."));
            ASSERT_NE(pNew, nullptr);
            dlg.ItemSelect(pNew);
            auto* pPane = dynamic_cast<DlgStudentNew*>(dlg.CurrentPane());
            ASSERT_NE(pPane, nullptr);
            // The comment fields by their tips.
            HWND hPrivate = nullptr, hPublic = nullptr;
            for (QLXDlgItem* p : pPane->Items())
                if (p->ToolTip() != nullptr && p->Handle() != nullptr) {
                    if (QLXString(p->ToolTip()) == TEXT("Non-Printing Student Comment"))
                        hPrivate = p->Handle();
                    if (QLXString(p->ToolTip()) == TEXT("Printing Student Comment"))
                        hPublic = p->Handle();
                }
            ASSERT_TRUE(hPrivate != nullptr && hPublic != nullptr);
            struct Add {
                const TCHAR* pName;
                const TCHAR* pId;
                const TCHAR* pPrivate; // typed, or null: left as the pane shows it
                const TCHAR* pPublic;
            };
            const Add vAdds[] = {
                {TEXT("Nguyễn Thị Ánh"), TEXT("123456789"), TEXT("Łukasz: needs goggles"), TEXT("Ольга: fine welds")},
                {TEXT("José Peña"), TEXT("223456789"), nullptr, nullptr},
                {TEXT("王芳"), TEXT("323456789"), TEXT("Oğuz Çelik's cousin"), nullptr},
            };
            for (const Add& a : vAdds) {
                SCOPED_TRACE(QLXTestNarrow(a.pName));
                ::SetWindowText(pPane->NameField()->Handle(), a.pName);
                ::SetWindowText(pPane->IdField()->Handle(), a.pId);
                if (a.pPrivate != nullptr)
                    ::SetWindowText(hPrivate, a.pPrivate);
                if (a.pPublic != nullptr)
                    ::SetWindowText(hPublic, a.pPublic);
                const size_t nBefore = pCourse->vStudents.size();
                ::SendMessage(pPane->AddButton()->Handle(), BM_CLICK, 0, 0);
                ASSERT_EQ(pCourse->vStudents.size(), nBefore + 1);
                const LUMTRAKStudent* pAdded = nullptr;
                for (const LUMTRAKStudent* p : pCourse->vStudents)
                    if (p->d.tName.Get() == QLXStringToW(a.pName))
                        pAdded = p;
                ASSERT_NE(pAdded, nullptr);
                EXPECT_EQ(pAdded->d.tCommentPrivate.Get(), QLXStringToW(a.pPrivate != nullptr ? a.pPrivate : TEXT("")));
                EXPECT_EQ(pAdded->d.tCommentPublic.Get(), QLXStringToW(a.pPublic != nullptr ? a.pPublic : TEXT("")));
                EXPECT_EQ(qlxui::WindowText(hPrivate), TEXT("")) << "the pane offers no comment to the next";
                EXPECT_EQ(qlxui::WindowText(hPublic), TEXT(""));
                EXPECT_EQ(qlxui::WindowText(pPane->NameField()->Handle()), TEXT(""));
                EXPECT_EQ(pPane->Fields().tCommentPrivate[0], 0);
                EXPECT_EQ(pPane->Fields().tCommentPublic[0], 0);
            }
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

} // namespace panesaddtest
