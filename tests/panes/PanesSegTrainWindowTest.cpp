// The segment, training-plan, level and mastery panes and the switches in
// the real main dialog over the fixture course: what a click, a Shift-click
// and leaving a row store, what the plan's text panes keep, what the level
// cells take, where the mastery editor goes, and which tasks a switch
// changes.  Messages go through the test boxes.
#include "framework/ui/QLXDlgStringRTF.h"
#include "lists/AssessMembers.h"
#include "lists/AssessTaskMasteryList.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavLevelAssess.h"
#include "panes/DlgLevelAssess.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgSegTrain.h"
#include "panes/DlgStudSet.h"
#include "panes/DlgTaskCategory.h"
#include "tests/panes/PaneWindowFixture.h"

using panestest::PanesWindowTest;
using panestest::RecordingMain;
using qlxui::ModalAnswer;
using qlxui::WindowText;

namespace panessegtrain {

// A null parent is accepted, so lookups can be chained. A missing child records a failure with its
// label and returns null, so a caller that goes on to use the node has to assert on it first.
LUMNavItem* Named(LUMNavItem* pParent, const TCHAR* pLabel)
{
    LUMNavItem* p = pParent != nullptr ? lumnavtest::TestWindow::ChildNamed(pParent, pLabel) : nullptr;
    EXPECT_NE(p, nullptr) << QLXTestNarrow(pLabel);
    return p;
}

// Compares the whole description, case included. When nothing matches the test is marked as failed
// and 0 comes back, so the index means something only if no failure was recorded.
size_t TaskIndex(const LUMTRAKCourse& c, const wchar_t* pText)
{
    for (size_t i = 0; i < c.vTasks.size(); ++i)
        if (c.vTasks[i]->d.tDescription.Get() == pText)
            return i;
    ADD_FAILURE() << "no task";
    return 0;
}

// Each row carries its task's index in the course as item data. Row and index differ as soon as a
// filter hides tasks, so rows are looked up through here; -1 means the task is not listed.
int RowOf(QLXDlgListView* pList, size_t iTask)
{
    for (int i = 0; i < pList->ItemCount(); ++i)
        if (pList->Item(i) == static_cast<LPARAM>(iTask))
            return i;
    return -1;
}

// Any value other than 0 counts as membership, so a task holding 3 is in the set just like one
// holding 1. The result holds course indexes, not rows, and so does not depend on what the list
// shows.
std::set<size_t> Members(const LUMTRAKCourse& c, const LUMTRAKTaskLevels& r)
{
    std::set<size_t> s;
    for (size_t i = 0; i < c.vTasks.size(); ++i)
        if (r.Assess(c.vTasks[i]->Id())->Value() != 0)
            s.insert(i);
    return s;
}

// Reads the first part of the status bar. Without a status bar the text is empty, the same as for
// a cleared one.
QLXString StatusText(DlgLUMTRAK& dlg)
{
    TCHAR t[512] = {};
    if (dlg.StatusHandle() != nullptr)
        ::SendMessage(dlg.StatusHandle(), SB_GETTEXT, 0, reinterpret_cast<LPARAM>(t));
    return t;
}

// Clicks the open box of the selected row to bChecked, with Shift or not.
void ClickBox(AssessMembers* pList, bool bChecked, bool bShift)
{
    // The box exists only while a row is selected, so the caller selects the row first. The
    // assertion leaves only this helper, not the calling test.
    auto* pBox = dynamic_cast<AssessMemberItem*>(pList->Field());
    ASSERT_NE(pBox, nullptr);
    ::SendMessage(pBox->Handle(), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    // BM_SETCHECK changes the box without sending a click notification, so the click is made by
    // hand. The keys have to be set before it, because Clicked has no argument to tell a
    // Shift-click from a plain one.
    pBox->MouseKeysSet(bShift ? MK_SHIFT | MK_LBUTTON : MK_LBUTTON);
    pBox->Clicked();
}

} // namespace panessegtrain

using namespace panessegtrain;

TEST_F(PanesWindowTest, SegmentMembershipChangesByClickAndShiftClickOnly)
{
    RecordingMain dlg;
    // The global has to point at this dialog while it runs. It is set to null after Run, since the
    // dialog is a local and ends with the test.
    pDlgLUMTRAK = &dlg;
    auto* pPane = dynamic_cast<DlgSegItems*>(dlg.Page(pgDlgSegItems));
    ASSERT_NE(pPane, nullptr);
    // The steps run while Run is showing the dialog, so the answer has to be in place before that
    // call. The last step sends WM_CLOSE, which lets Run return.
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            ToCourse(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            LUMNavItem* pSegs = Named(Course(dlg), TEXT("Segments"));
            LUMNavItem* pSegNode = Named(pSegs, TEXT(" 1 - First term"));
            ASSERT_NE(pSegNode, nullptr);
            LUMTRAKSeg* pSeg = static_cast<LUMNavSeg*>(pSegNode->NavPtr())->Seg();
            const size_t iSafety = TaskIndex(*pCourse, L"Safety");
            const size_t iShop = TaskIndex(*pCourse, L"Shop safety");
            const size_t iGoggles = TaskIndex(*pCourse, L"Wear goggles");
            const size_t iWelding = TaskIndex(*pCourse, L"Welding");
            // A topic holding 3 from elsewhere: leaving its row stores 1 there and nothing else.
            pSeg->Assess(pCourse->vTasks[iWelding]->Id())->ValueSet(3);
            // Selecting a node in the tree is what brings up its pane. Going to another node
            // leaves the pane again, and the tests use that to make it store its fields.
            dlg.ItemSelect(pSegNode);
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            AssessMembers* pList = pPane->List();
            EXPECT_EQ(pList->ItemCount(), static_cast<int>(pCourse->vTasks.size()));
            EXPECT_EQ(StatusText(dlg), TEXT("Shift-Click to set descendant tasks"));
            // Taken while Welding still holds 3, so Welding is already in the starting set.
            // Storing 1 there later does not change the set.
            const std::set<size_t> sStart = Members(*pCourse, *pSeg);
            pList->ItemSelect(RowOf(pList, iWelding));
            ASSERT_NE(pList->Field(), nullptr);
            // Moving to Safety is what leaves the Welding row and stores its box. The value goes
            // from 3 to 1, because a box knows only in or out. The open box now belongs to Safety,
            // and the next two clicks act on it.
            pList->ItemSelect(RowOf(pList, iSafety));
            EXPECT_EQ(pSeg->Assess(pCourse->vTasks[iWelding]->Id())->Value(), 1u);
            EXPECT_EQ(Members(*pCourse, *pSeg), sStart) << "walking past changes no other row";
            QLXTestSaveWindowPicture(hWnd, TEXT("panes_segment_items.bmp"));

            // A plain click on the topic changes its row only; a Shift-click
            // its whole topic; a Shift-click on the element up to the next one.
            ClickBox(pList, true, false);
            std::set<size_t> sNow = sStart;
            // The plain click adds Safety alone, although there are tasks below it.
            sNow.insert(iSafety);
            EXPECT_EQ(Members(*pCourse, *pSeg), sNow);
            ClickBox(pList, false, true);
            // Clearing the topic with Shift takes out Safety and all its members. Welding stays
            // because it is the next topic, where the reach ends.
            EXPECT_EQ(Members(*pCourse, *pSeg), (std::set<size_t>{iWelding}));
            pList->ItemSelect(RowOf(pList, iShop));
            ClickBox(pList, true, true);
            // The Shift-click reaches down from the element and not up: the three tasks below Shop
            // safety come in with it, but the Safety topic above stays out. Welding was a member
            // before.
            EXPECT_EQ(Members(*pCourse, *pSeg), (std::set<size_t>{iShop, iGoggles, iShop + 2, iShop + 3, iWelding}));
            EXPECT_EQ(pList->ItemCount(), static_cast<int>(pCourse->vTasks.size()));
            TCHAR aText[4096] = {}, aInclude[4096] = {};
            TCHAR* apText[2] = {aText, aInclude};
            // DisplayFields is given the task's course index, the same value a row carries as item
            // data. It fills one buffer for each column, and the second tells whether the task is
            // in the segment.
            pList->DisplayFields(apText, static_cast<LPARAM>(iGoggles), 0);
            EXPECT_EQ(QLXString(aInclude), TEXT("yes"));

            // Key words narrow the list: a Shift-click changes one row.
            _tcscpy(pPane->KeyWords(), TEXT("safety"));
            ::SetWindowText(pPane->KeyWordsField()->Handle(), TEXT("safety"));
            // The pane's key-word buffer and its edit field hold the same text by now, so the
            // refilled list cannot depend on which of them is read. Safety and Shop safety are the
            // two rows left.
            DlgPaneReenable(pPane);
            ASSERT_EQ(pList->ItemCount(), 2);
            pList->ItemSelect(RowOf(pList, iShop));
            ClickBox(pList, false, true);
            // Only Shop safety goes. Its three tasks are hidden by the key word and keep their
            // membership despite the Shift key.
            EXPECT_EQ(Members(*pCourse, *pSeg), (std::set<size_t>{iGoggles, iShop + 2, iShop + 3, iWelding}));

            // Only members listed, no key words: the hidden rows change too.
            ::SetWindowText(pPane->KeyWordsField()->Handle(), TEXT(""));
            ::SendMessage(pPane->OnlyListBox()->Handle(), BM_SETCHECK, BST_CHECKED, 0);
            // The list is filled again with the field emptied and the box set. Its four rows are
            // the four members left by the last click: Wear goggles, the two tasks after it and
            // Welding.
            DlgPaneReenable(pPane);
            ASSERT_TRUE(pPane->OnlyListed());
            EXPECT_EQ(pList->ItemCount(), 4);
            pList->ItemSelect(RowOf(pList, iWelding));
            ClickBox(pList, false, true);
            // Only Welding leaves the set, since the other three members lie under Safety and so
            // outside the topic that was clicked.
            EXPECT_EQ(Members(*pCourse, *pSeg), (std::set<size_t>{iGoggles, iShop + 2, iShop + 3}));
            ::SendMessage(pPane->OnlyListBox()->Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
            // The box for members only was cleared just before, so the list is whole again on the
            // next visit. Leaving the pane also has to take its hint off the status bar.
            dlg.ItemSelect(Topics(dlg));
            EXPECT_EQ(StatusText(dlg), TEXT(""));

            // Protected segment assessments: no box, no hint.
            pCourse->hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectSegAssess;
            // The flag was set while another pane was showing, so the segment pane meets it on
            // entry. Selecting a row then opens no field.
            dlg.ItemSelect(pSegNode);
            pList->ItemSelect(0);
            EXPECT_EQ(pList->Field(), nullptr);
            EXPECT_NE(StatusText(dlg), TEXT("Shift-Click to set descendant tasks"));
            dlg.ItemSelect(Topics(dlg));
            // Clears this one bit and leaves the other flags as they are. The value is widened to
            // 32 bits before it is inverted, so that the mask covers the whole field.
            pCourse->hdr.Course.eMiscFlags2 &= ~static_cast<uint32_t>(LUMTRAKHeader::ProtectSegAssess);

            // The segment's own fields: a case-only name change writes no record
            // and leaves the modified flag; a week change pushes "Edit Segment".
            dlg.vRecords.clear();
            dlg.ItemSelect(pSegNode);
            // This byte serves as the segment's modified flag: the week change below sets it to 1.
            // Its value is kept here because the name change must leave it as it was, whatever it
            // was.
            const uint8_t byModified = pSeg->d.byReserved2;
            ::SetWindowText(pPane->Editable()[3]->Handle(), TEXT("FIRST TERM"));
            // Leaving the pane stores the name even though no record is written, so the new
            // spelling has to be found in the segment afterwards.
            dlg.ItemSelect(Topics(dlg));
            EXPECT_TRUE(dlg.vRecords.empty());
            EXPECT_EQ(pSeg->d.tName.Get(), L"FIRST TERM");
            EXPECT_EQ(pSeg->d.byReserved2, byModified);
            dlg.ItemSelect(pSegNode);
            ::SetWindowText(pPane->Editable()[1]->Handle(), TEXT("2"));
            dlg.ItemSelect(Topics(dlg));
            // The list was empty after the name change, so this one record comes from the week
            // alone.
            ASSERT_EQ(dlg.vRecords.size(), 1u);
            EXPECT_EQ(QLXString(dlg.vRecords[0]->Description()), TEXT("Edit Segment"));
            EXPECT_EQ(pSeg->d.uFirstWeek, 2u);
            EXPECT_EQ(pSeg->d.byReserved2, 1);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

TEST_F(PanesWindowTest, APlansTextsKeepWhatWasTypedAndItsNameIsChecked)
{
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    auto* pPreamble = dynamic_cast<DlgTrainText*>(dlg.Page(pgDlgTrainPreamble));
    ASSERT_NE(pPreamble, nullptr);
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            ToCourse(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            LUMNavItem* pPlans = Named(Course(dlg), TEXT("Training Plans"));
            LUMNavItem* pPlanNode = Named(pPlans, TEXT("Shop plan"));
            ASSERT_NE(pPlanNode, nullptr);
            LUMTRAKTrain* pPlan = static_cast<LUMNavTrain*>(pPlanNode->NavPtr())->Train();
            // A copy, not a reference, so that it still shows the old suffix after the preamble
            // has been stored.
            const std::wstring tSuffix = pPlan->tSuffix;
            // Set before the plan is selected, because the plan then has to open in the preamble
            // pane. It is set to -1 before the window closes.
            dlg.SelectSuspendedSet(5);
            dlg.ItemSelect(pPlanNode);
            ASSERT_EQ(dlg.CurrentPane(), pPreamble);
            QLXTestSaveWindowPicture(hWnd, TEXT("panes_plan_preamble.bmp"));

            // Typed text comes back as typed; the suffix is not touched.
            ::SetWindowText(pPreamble->TextField()->Handle(), TEXT("Typed preamble"));
            dlg.ItemSelect(Topics(dlg));
            dlg.ItemSelect(pPlanNode);
            // The text is read from the window after leaving and coming back, so this covers both
            // storing it and loading it again.
            EXPECT_EQ(WindowText(pPreamble->TextField()->Handle()), TEXT("Typed preamble"));
            EXPECT_EQ(pPlan->tSuffix, tSuffix);
            EXPECT_TRUE(dlg.vRecords.empty()) << "a text alone is stored without a record";
            dlg.ItemSelect(Topics(dlg));

            // A text longer than the field holds survives a visit whole.
            const std::wstring tLong(100000, L'a');
            pPlan->tPreamble = tLong;
            {
                // Takes any message the visit may raise, so that the test does not stop at a box.
                // Whether one appears is not checked.
                QLXTestBoxes boxes;
                dlg.ItemSelect(pPlanNode);
                dlg.ItemSelect(Topics(dlg));
            }
            EXPECT_EQ(pPlan->tPreamble, tLong);

            // The name: empty and another plan's name (any case) keep the plan selected.
            LUMTRAKTrain::Data d{};
            d.tName.Set(L"Other plan");
            d.uRecordId = pCourse->NextRecordId();
            // The second plan is made by hand and needs AssessInit before it joins the course. It
            // is pushed straight onto the vector, which is enough for the check on duplicate names
            // to find it.
            auto* pOther = new LUMTRAKTrain(*pCourse, d, nullptr, 0);
            pOther->AssessInit(*pCourse);
            pCourse->vTrains.push_back(pOther);
            for (const TCHAR* pName : {TEXT(""), TEXT("OTHER PLAN")}) {
                dlg.ItemSelect(pPlanNode);
                // New boxes for each name, so the count starts at 0 and the first message shown
                // belongs to this name.
                QLXTestBoxes boxes;
                ::SetWindowText(pPreamble->NameField()->Handle(), pName);
                dlg.ItemSelect(Topics(dlg));
                // The attempt to leave has to fail and keep the tree on the plan, not merely show
                // a message.
                EXPECT_EQ(dlg.CurrentSelection().Item(), pPlanNode) << QLXTestNarrow(pName);
                ASSERT_EQ(boxes.Count(), 1u);
                // The duplicate message repeats the name as typed, in capitals, not as the other
                // plan spells it.
                EXPECT_EQ(boxes.Shown()[0].tText, pName[0] == 0 ? QLXString(TEXT("Training Plan Name Required"))
                                                                : QLXString(TEXT("Duplicate Training Plan Name: OTHER PLAN")));
                ::SetWindowText(pPreamble->NameField()->Handle(), TEXT("Shop plan"));
                // With its own name back the plan can be left. Otherwise the next round would
                // start on a pane that still refuses to close.
                dlg.ItemSelect(Topics(dlg));
            }
            // The added plan is the last entry, so pop_back takes out the right one. It has to
            // leave the vector before it is deleted, or the course would hold a dead pointer.
            pCourse->vTrains.pop_back();
            delete pOther;
            EXPECT_EQ(pPlan->d.tName.Get(), L"Shop plan");
            dlg.SelectSuspendedSet(-1);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

TEST_F(PanesWindowTest, LevelCellsTakeDigitsOfTheScaleAndTheMasteryEditorMovesByTab)
{
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    // Both pages are of the same class and differ in their page id and in the list they hold, so
    // each is fetched and compared on its own.
    auto* pLevel = dynamic_cast<DlgLevelAssess*>(dlg.Page(pgDlgTaskLevelAssess));
    auto* pMastery = dynamic_cast<DlgLevelAssess*>(dlg.Page(pgDlgTaskMasteryAssess));
    ASSERT_NE(pLevel, nullptr);
    ASSERT_NE(pMastery, nullptr);
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            ToCourse(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            // Past the course pane, which writes its copy of the heading back.
            dlg.ItemSelect(Topics(dlg));
            // With three levels the cells take digits up to 3. That makes 4 the first digit
            // refused below.
            pCourse->heading.uAcadLevelCount = 3;
            dlg.vRecords.clear();
            LUMNavItem* pLevelNode = dynamic_cast<LUMNavTaskCategoryList*>(Topics(dlg))->CategoryLevelAssess();
            dlg.ItemSelect(pLevelNode);
            ASSERT_EQ(dlg.CurrentPane(), pLevel);
            AssessLevelList* pList = pLevel->List();
            const size_t iGoggles = TaskIndex(*pCourse, L"Wear goggles");
            LUMTRAKTask* pGoggles = pCourse->vTasks[iGoggles];
            pList->ItemSelect(RowOf(pList, iGoggles));
            ASSERT_NE(pList->Field(), nullptr);
            QLXTestSaveWindowPicture(hWnd, TEXT("panes_level.bmp"));
            // Keys: beyond the scale and letters change nothing.
            const struct {
                TCHAR c;
                const TCHAR* pShown;
            } kKeys[] = {{TEXT('4'), TEXT("")}, {TEXT('9'), TEXT("")}, {TEXT('A'), TEXT("")}, {TEXT('3'), TEXT("3")}};
            for (const auto& k : kKeys) {
                // Messages sent directly do not pass through TranslateMessage, so no WM_CHAR
                // follows from the key press and all three are sent by hand. One value serves for
                // both, since the key codes of digits and capital letters equal their characters.
                // The field is emptied first, so a refused key shows as an empty text.
                HWND hEdit = pList->Field()->Handle();
                ::SetWindowText(hEdit, TEXT(""));
                ::SendMessage(hEdit, WM_KEYDOWN, k.c, 0);
                ::SendMessage(hEdit, WM_CHAR, k.c, 0);
                ::SendMessage(hEdit, WM_KEYUP, k.c, 0);
                EXPECT_EQ(WindowText(hEdit), k.pShown) << static_cast<char>(k.c);
            }
            // Closing the field stores it. The last key left 3 there, and that has to arrive in
            // the task.
            pList->ItemSelectNone();
            EXPECT_EQ(pGoggles->d.iProficiencyThreshold, 3u);
            dlg.ItemSelect(Topics(dlg));

            // The mastery pane: the legend, then Tab round the four columns.
            pCourse->hdr.Course.tLegend.Set(L"0-None, 1-Some");
            LUMNavItem* pMasteryNode = dynamic_cast<LUMNavTaskCategoryList*>(Topics(dlg))->MasteryLevelAssess();
            dlg.ItemSelect(pMasteryNode);
            ASSERT_EQ(dlg.CurrentPane(), pMastery);
            // The legend in the course writes level zero as 0, but the status bar shows it as
            // Dash. The rest of the text passes through unchanged.
            EXPECT_EQ(StatusText(dlg), TEXT("Dash-None, 1-Some"));
            auto* pTaught = dynamic_cast<AssessTaskMasteryList*>(pMastery->List());
            ASSERT_NE(pTaught, nullptr);
            pTaught->ItemSelect(RowOf(pTaught, iGoggles));
            EXPECT_EQ(pTaught->EditColumn(), AssessTaskMasteryList::ColLevel);
            QLXTestSaveWindowPicture(hWnd, TEXT("panes_mastery.bmp"));
            // The editor opens on the level column, so the order starts with the column after it.
            // The fourth Tab has to come back round to the level.
            const int kForward[] = {AssessTaskMasteryList::ColPS, AssessTaskMasteryList::ColOther,
                                    AssessTaskMasteryList::ColCurrRef, AssessTaskMasteryList::ColLevel};
            for (int iColumn : kForward) {
                ::SendMessage(pTaught->Field()->Handle(), WM_CHAR, VK_TAB, 0);
                // Waiting messages are handled before the column is read, so that a move put off
                // by the Tab has taken place. The field is fetched anew for the next Tab, as the
                // editor may have moved.
                QLXApp::ExecMessageAvailEx(50, false);
                EXPECT_EQ(pTaught->EditColumn(), iColumn);
            }
            pTaught->ItemSelectNone();
            dlg.ItemSelect(Topics(dlg));
            EXPECT_EQ(StatusText(dlg), TEXT(""));
            pCourse->hdr.Course.tLegend.Set(L"");
            // An empty course legend gives the built-in scale, which also ends with the entry for
            // Dash.
            EXPECT_EQ(DlgLevelAssess::LegendText(L""),
                      TEXT("1-Aware of Task, 2-Completes with Help, 3-Completes without Help, 4-Can Demonstrate to "
                           "Others, Dash-Not Covered"));
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

TEST_F(PanesWindowTest, TheSwitchesAskFirstAndSetTheirTopicsTasks)
{
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    auto* pPane = dynamic_cast<DlgTaskCategoryEdit*>(dlg.Page(pgDlgTaskCategoryEdit));
    ASSERT_NE(pPane, nullptr);
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            ToCourse(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            LUMNavItem* pSafety = Named(Topics(dlg), TEXT("Safety"));
            dlg.ItemSelect(pSafety);
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            // Reads the flags afresh on each call through pCourse, so it can be used only while
            // that course object is alive.
            auto graded = [&] {
                std::set<size_t> s;
                for (size_t i = 0; i < pCourse->vTasks.size(); ++i)
                    if (pCourse->vTasks[i]->d.bGraded)
                        s.insert(i);
                return s;
            };
            const std::set<size_t> sBefore = graded();
            // The saved bytes are kept as well as the flags, so the undo below is checked against
            // the whole file and not just the grades.
            const std::string sFileBefore = Saved(pCourse);
            {
                // The No answer has to leave the grades as they are. It pushes no record either,
                // since the list holds just one after the Yes answer.
                QLXTestBoxes boxes(IDNO);
                DlgPaneClickRun(DlgPaneClick::DlgGradeAll, pPane, 1);
                EXPECT_EQ(boxes.Count(), 1u);
            }
            EXPECT_EQ(graded(), sBefore) << "No changes nothing";
            {
                QLXTestBoxes boxes(IDYES);
                DlgPaneClickRun(DlgPaneClick::DlgGradeAll, pPane, 1);
                ASSERT_EQ(boxes.Count(), 1u);
                EXPECT_EQ(boxes.Shown()[0].tText,
                          TEXT("Change the setting of all contained Performance Elements and Measurement Criteria?"));
            }
            const size_t iShop = TaskIndex(*pCourse, L"Shop safety");
            // Shop safety and the three tasks below it are graded. The Safety topic itself is not,
            // though the switch was used on it.
            EXPECT_EQ(graded(), (std::set<size_t>{iShop, iShop + 1, iShop + 2, iShop + 3}));
            // The switch needs the parent links only while it works out which tasks lie under the
            // topic.
            for (LUMTRAKTask* t : pCourse->vTasks)
                EXPECT_EQ(t->pParent, nullptr) << "the parent links are cleared again";
            // One step, a whole-course snapshot: its undo gives the file back.
            ASSERT_EQ(dlg.vRecords.size(), 1u);
            EXPECT_EQ(QLXString(dlg.vRecords[0]->Description()), TEXT("Assess Category with Grades: Safety"));
            EXPECT_NE(Saved(pCourse), sFileBefore);
            dlg.UndoLast();
            // The undo restores a snapshot of the whole course, so the course is asked for again
            // and the older pointer is not used from here on.
            EXPECT_EQ(Saved(LUMNavCourse::CurrentCourse(true)), sFileBefore);
            // A course without performance elements is asked and still pushes one step.
            dlg.ItemSelect(Topics(dlg));
            {
                QLXTestBoxes boxes(IDYES);
                auto* pList = dynamic_cast<DlgTaskCategoryList*>(dlg.Page(pgDlgTaskCategoryList));
                ASSERT_NE(pList, nullptr);
                DlgPaneClickRun(DlgPaneClick::DlgAssessPETopics, pList, 1);
                EXPECT_EQ(boxes.Count(), 1u);
            }
            // The undo took the first record away, so this one belongs to the second switch.
            EXPECT_EQ(dlg.vRecords.size(), 1u);
            EXPECT_EQ(QLXString(dlg.vRecords.back()->Description()), TEXT("Assess All Performance Elements"));
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

namespace panessegtrain {

// Replaces the plug-in host so that a test can choose the flags. Only Flags7 is overridden, and
// its value can be changed through uFlags.
class SetsHost : public LUMTRAKPlugInHost {
public:
    unsigned Flags7() override { return uFlags; }
    unsigned uFlags = 1u << 2;
};

} // namespace panessegtrain

TEST_F(PanesWindowTest, StudentSetFieldsFollowThePlugInsFlagsAndAreChecked)
{
    // Bit 2 alone gives one field and leaves the year 2007 unchecked. Bit 0 adds a field and a
    // check that refuses 2007 but takes 2008, and bit 1 adds the third field.
    const struct {
        unsigned uFlags;
        unsigned long uAcadYear;
        bool bRefused;
        size_t iFields;
    } kCases[] = {
        {1u << 2, 2007, false, 1},
        {(1u << 2) | 1u, 2007, true, 2},
        {(1u << 2) | 1u, 2008, false, 2},
        {(1u << 2) | 3u, 2008, false, 3},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.uFlags);
        SetsHost host;
        host.uFlags = k.uFlags;
        // Installed before the dialog is made, so that its pane is built with these flags. The
        // host lives for one round only, so the old one is put back at the end of the round.
        LUMTRAKPlugInHost* pOld = lumtrakPlugInHostSet(&host);
        RecordingMain dlg;
        pDlgLUMTRAK = &dlg;
        auto* pPane = dynamic_cast<DlgStudSetEdit*>(dlg.Page(pgDlgStudSetEdit));
        ASSERT_NE(pPane, nullptr);
        ModalAnswer answer(
            [&](QLXDlg*, HWND hWnd) {
                EXPECT_EQ(pPane->Editable().size(), k.iFields);
                ToCourse(dlg);
                LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
                ASSERT_FALSE(pCourse->vStudSets.empty());
                LUMTRAKStudSet* pSet = pCourse->vStudSets[0];
                // Written into the set directly, past the pane's check, so that the pane first
                // meets the year when it is left.
                pSet->d.iAcadYear = static_cast<int32_t>(k.uAcadYear);
                LUMNavItem* pSets = Named(Course(dlg), TEXT("Student Sets (Grade Books)"));
                auto* pSetList = dynamic_cast<LUMNavStudSetList*>(pSets);
                // Finds the node by the set itself, so the test does not depend on how the node is
                // labelled.
                LUMNavItem* pSetNode = pSetList != nullptr ? pSetList->Find(pSet) : nullptr;
                ASSERT_NE(pSetNode, nullptr);
                dlg.SelectSuspendedSet(1);
                dlg.ItemSelect(pSetNode);
                ASSERT_EQ(dlg.CurrentPane(), pPane);
                {
                    QLXTestBoxes boxes;
                    dlg.ItemSelect(Topics(dlg));
                    EXPECT_EQ(boxes.Count(), k.bRefused ? 1u : 0u);
                    // A refusal shows as one message and a selection that stays. An accepted year
                    // gives neither.
                    EXPECT_EQ(dlg.CurrentSelection().Item() == pSetNode, k.bRefused);
                }
                if (k.bRefused) {
                    // The year is changed in the pane's fields, and FieldsLoad carries it to the
                    // controls. Without an accepted year the set could not be left and the next
                    // check could not start.
                    pPane->Fields().uAcadYear = 2008;
                    pPane->FieldsLoad();
                    dlg.ItemSelect(Topics(dlg));
                }
                // An empty course id is refused in pane mode 1; a case-only change has no record.
                dlg.ItemSelect(pSetNode);
                ::SetWindowText(pPane->Editable()[0]->Handle(), TEXT(""));
                {
                    QLXTestBoxes boxes;
                    dlg.ItemSelect(Topics(dlg));
                    ASSERT_EQ(boxes.Count(), 1u);
                    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Course Id Required"));
                }
                EXPECT_EQ(dlg.CurrentSelection().Item(), pSetNode);
                dlg.vRecords.clear();
                const std::wstring tId = pSet->d.tCourseId.Get();
                std::wstring tUpper = tId;
                for (wchar_t& c : tUpper)
                    c = static_cast<wchar_t>(::towupper(c));
                tUpper += L"x";
                tUpper.pop_back();
                ::SetWindowText(pPane->Editable()[0]->Handle(), (tId + L"A").c_str());
                ::SetWindowText(pPane->Editable()[0]->Handle(), tUpper.c_str());
                // The field was set twice and only the last text counts: the old id in capitals.
                // It is stored without a record, as for a segment name.
                dlg.ItemSelect(Topics(dlg));
                EXPECT_TRUE(dlg.vRecords.empty());
                EXPECT_EQ(pSet->d.tCourseId.Get(), tUpper);
                dlg.SelectSuspendedSet(-1);
                ::SendMessage(hWnd, WM_CLOSE, 0, 0);
            },
            60000);
        dlg.Run();
        pDlgLUMTRAK = nullptr;
        lumtrakPlugInHostSet(pOld);
    }
}
