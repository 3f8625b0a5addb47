// The segment, plan, student-set and level panes and the switches in the real
// main dialog over the fixture course: each change made through its pane is
// undone to the same course file and made again to the same changed file;
// the level cells take only digits of the scale; the numbering mode decides
// what the first column shows and which rows open an editor; the protection
// bits and a read-only course keep the levels and the switches as they are.
#include <functional>
#include <set>

#include "framework/ui/QLXDlgFieldValue.h"
#include "lists/AssessMembers.h"
#include "lists/AssessTaskMasteryList.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKGapElem.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavLevelAssess.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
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

namespace paneslevelundo {

LUMNavItem* LevelNamed(LUMNavItem* pParent, const TCHAR* pLabel)
{
    LUMNavItem* p = pParent != nullptr ? lumnavtest::TestWindow::ChildNamed(pParent, pLabel) : nullptr;
    EXPECT_NE(p, nullptr) << QLXTestNarrow(pLabel);
    return p;
}

template <class V>
size_t LevelIndexOf(const V& v, const wchar_t* pText)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i]->d.tDescription.Get() == pText)
            return i;
    ADD_FAILURE() << "no record " << QLXTestNarrow(pText);
    return 0;
}

int LevelRowOf(QLXDlgListView* pList, size_t iData)
{
    for (int i = 0; i < pList->ItemCount(); ++i)
        if (pList->Item(i) == static_cast<LPARAM>(iData))
            return i;
    ADD_FAILURE() << "no row for " << iData;
    return -1;
}

void LevelClipboard(const TCHAR* pText)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    const size_t n = (lstrlen(pText) + 1) * sizeof(TCHAR);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(::GlobalLock(h), pText, n);
    ::GlobalUnlock(h);
    ::SetClipboardData(CF_UNICODETEXT, h);
    ::CloseClipboard();
}

// Holds Shift down for GetKeyState while alive.
class LevelShiftHeld {
public:
    LevelShiftHeld()
    {
        ::GetKeyboardState(aKeys);
        BYTE a[256];
        std::memcpy(a, aKeys, sizeof(a));
        a[VK_SHIFT] |= 0x80;
        ::SetKeyboardState(a);
    }
    ~LevelShiftHeld() { ::SetKeyboardState(aKeys); }

private:
    BYTE aKeys[256] = {};
};

// Clicks the open include box of the selected row to bChecked.
void LevelClickBox(AssessMembers* pList, bool bChecked)
{
    auto* pBox = dynamic_cast<AssessMemberItem*>(pList->Field());
    ASSERT_NE(pBox, nullptr);
    ::SendMessage(pBox->Handle(), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    pBox->MouseKeysSet(MK_LBUTTON);
    pBox->Clicked();
}

// One of the five level nodes: how the test reaches it and the record of its
// row under test (item data), with that record's level.
enum class LevelForm { Inclusion, TaughtTo, Asgn, Gap, Grid };

struct LevelFormRow {
    const char* pName;
    LevelForm eForm;
    DlgPageId ePage;
    const wchar_t* pRecord;
};

const LevelFormRow kLevelForms[] = {
    {"inclusion", LevelForm::Inclusion, pgDlgTaskLevelAssess, L"Wear goggles"},
    {"taught to", LevelForm::TaughtTo, pgDlgTaskMasteryAssess, L"Wear goggles"},
    {"assignment", LevelForm::Asgn, pgDlgAsgnLevelAssess, L"Goggles quiz"},
    {"gap", LevelForm::Gap, pgDlgGapLevelAssess, L"Gap item"},
    {"grid", LevelForm::Grid, pgDlgGridLevelAssess, L"Grid item"},
};

// The tests' main dialog with the level nodes at hand.
class LevelPanesTest : public PanesWindowTest {
protected:
    LUMNavItem* LevelNode(RecordingMain& dlg, LevelForm e)
    {
        switch (e) {
        case LevelForm::Inclusion:
        case LevelForm::TaughtTo: {
            auto* pTopics = dynamic_cast<LUMNavTaskCategoryList*>(Topics(dlg));
            if (pTopics == nullptr)
                return nullptr;
            return e == LevelForm::Inclusion ? static_cast<LUMNavItem*>(pTopics->CategoryLevelAssess())
                                             : static_cast<LUMNavItem*>(pTopics->MasteryLevelAssess());
        }
        case LevelForm::Asgn: {
            // The tree makes no assignment or gap level node of its own: one
            // in the tree under the list, as the family's tail would be.
            if (pAsgnLevel != nullptr)
                return pAsgnLevel;
            auto* pList = dynamic_cast<LUMNavAsgnCategoryList*>(LevelNamed(Course(dlg), TEXT("Assignments")));
            if (pList == nullptr)
                return nullptr;
            dlg.ItemSelect(pList);
            pAsgnLevel = new LUMNavAsgnLevelAssess(pList->TreeView(), pList);
            pList->TreeView()->AddLast(pAsgnLevel);
            return pAsgnLevel;
        }
        case LevelForm::Grid: {
            auto* pList = dynamic_cast<LUMNavGridCategoryList*>(LevelNamed(Course(dlg), TEXT("Mastery Level Grid")));
            if (pList == nullptr)
                return nullptr;
            dlg.ItemSelect(pList);
            return pList->GridLevelAssess();
        }
        default: {
            if (pGapLevel != nullptr)
                return pGapLevel;
            auto* pList = dynamic_cast<LUMNavGapCategoryList*>(LevelNamed(Course(dlg), TEXT("Gap Analysis")));
            if (pList == nullptr)
                return nullptr;
            dlg.ItemSelect(pList);
            pGapLevel = new LUMNavGapLevelAssess(pList->TreeView(), pList);
            pList->TreeView()->AddLast(pGapLevel);
            return pGapLevel;
        }
        }
    }
    static size_t LevelRecord(const LUMTRAKCourse& c, const LevelFormRow& r)
    {
        switch (r.eForm) {
        case LevelForm::Asgn:
            return LevelIndexOf(c.vAsgnElems, r.pRecord);
        case LevelForm::Gap:
            return LevelIndexOf(c.vGapElems, r.pRecord);
        case LevelForm::Grid:
            return LevelIndexOf(c.vGridElems, r.pRecord);
        default:
            return LevelIndexOf(c.vTasks, r.pRecord);
        }
    }
    static uint32_t LevelValue(const LUMTRAKCourse& c, const LevelFormRow& r)
    {
        const size_t i = LevelRecord(c, r);
        switch (r.eForm) {
        case LevelForm::Inclusion:
            return c.vTasks[i]->d.iProficiencyThreshold;
        case LevelForm::TaughtTo:
            return c.vTasks[i]->d.iMasteryLevel;
        case LevelForm::Asgn:
            return c.vAsgnElems[i]->d.iMasteryLevel;
        case LevelForm::Gap:
            return c.vGapElems[i]->d.iMasteryLevel;
        default:
            return c.vGridElems[i]->d.iMasteryLevel;
        }
    }
    // Shows the form's node and selects the record's row; the pane's list.
    AssessLevelList* LevelShow(RecordingMain& dlg, const LevelFormRow& r)
    {
        LUMNavItem* pNode = LevelNode(dlg, r.eForm);
        EXPECT_NE(pNode, nullptr);
        if (pNode == nullptr)
            return nullptr;
        if (dlg.CurrentSelection().Item() != pNode)
            dlg.ItemSelect(pNode);
        auto* pPane = dynamic_cast<DlgLevelAssess*>(dlg.Page(r.ePage));
        EXPECT_EQ(dlg.CurrentPane(), pPane);
        if (pPane == nullptr || dlg.CurrentPane() != pPane)
            return nullptr;
        AssessLevelList* pList = pPane->List();
        pList->ItemSelect(LevelRowOf(pList, LevelRecord(*LUMNavCourse::CurrentCourse(true), r)));
        return pList;
    }
    // The course heading after the course pane, which writes its copy back
    // when it is left.
    void LevelToTopics(RecordingMain& dlg)
    {
        ToCourse(dlg);
        dlg.ItemSelect(Topics(dlg));
    }

    LUMNavAsgnLevelAssess* pAsgnLevel = nullptr;
    LUMNavGapLevelAssess* pGapLevel = nullptr;
};

// Closes the main dialog however the answer ends (an ASSERT returns early).
struct LevelCloseAtEnd {
    HWND h;
    ~LevelCloseAtEnd() { ::PostMessage(h, WM_CLOSE, 0, 0); }
};

// Types a digit into the open editor, and for the levels taught to a value
// into each of the four cells in turn (Tab moves on; the fourth Tab comes
// back to the first cell).
void LevelTypeAll(AssessLevelList* pList, bool bTaught, const TCHAR* pDigit)
{
    ASSERT_NE(pList->Field(), nullptr);
    if (!bTaught) {
        ::SetWindowText(pList->Field()->Handle(), pDigit);
        return;
    }
    auto* pTaught = dynamic_cast<AssessTaskMasteryList*>(pList);
    ASSERT_NE(pTaught, nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pTaught->Field(), nullptr);
        ::SetWindowText(pTaught->Field()->Handle(),
                        pTaught->EditColumn() == AssessTaskMasteryList::ColCurrRef ? TEXT("CR-7") : pDigit);
        ::SendMessage(pTaught->Field()->Handle(), WM_CHAR, VK_TAB, 0);
        QLXApp::ExecMessageAvailEx(50, false);
    }
}

} // namespace paneslevelundo

using namespace paneslevelundo;

// Undoing a visit while its node is shown gives the file back, keeps the row
// selected and arms a fresh record for the next change of the same visit.
TEST_F(LevelPanesTest, EachLevelVisitUndoesToTheSameFileAndKeepsItsRow)
{
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            for (const LevelFormRow& r : kLevelForms) {
                SCOPED_TRACE(r.pName);
                dlg.vRecords.clear();
                AssessLevelList* pList = LevelShow(dlg, r);
                ASSERT_NE(pList, nullptr);
                const int iRow = pList->ItemFindSelected();
                ASSERT_GE(iRow, 0);
                const bool bTaught = r.eForm == LevelForm::TaughtTo;
                const TCHAR* pDigit = LevelValue(*pCourse, r) == 1 ? TEXT("2") : TEXT("1");
                auto change = [&] {
                    LevelTypeAll(pList, bTaught, pDigit);
                    // Committed by leaving the row, then the row again.
                    pList->ItemSelectNone();
                    pList->ItemSelect(iRow);
                    ASSERT_EQ(dlg.vRecords.size(), 1u) << "one record for the visit";
                };
                paneundo::UndoOracle oracle(*pCourse);
                oracle.Check(change, [&] {
                    dlg.UndoLast();
                    EXPECT_EQ(pList->ItemFindSelected(), iRow);
                    EXPECT_NE(pList->Field(), nullptr) << "the row's editor is open again";
                    EXPECT_NE(dlg.UndoStack().UndoPending(DlgUndoSlot::General), nullptr) << "a fresh record is armed";
                });
                dlg.ItemSelect(Topics(dlg));
            }
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

// A course whose highest level is 3: one table of keys and pastes for every
// level cell.  The assignment cell takes any pasted digit; no cell takes a
// pasted letter.
TEST_F(LevelPanesTest, LevelCellsTakeKeysAndPastesOfTheScaleOnly)
{
    const struct {
        bool bPaste;
        const TCHAR* pInput;
        bool bAsgnTakes;  // the assignment cell
        bool bOtherTakes; // every other level cell
    } kInputs[] = {
        {false, TEXT("3"), true, true},   {false, TEXT("0"), true, true},   {false, TEXT("4"), false, false},
        {false, TEXT("9"), false, false}, {false, TEXT("A"), false, false}, {true, TEXT("2"), true, true},
        {true, TEXT("4"), true, false},   {true, TEXT("x"), false, false},  {true, TEXT("12"), false, false},
    };
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            pCourse->heading.uAcadLevelCount = 3;
            for (const LevelFormRow& r : kLevelForms) {
                SCOPED_TRACE(r.pName);
                AssessLevelList* pList = LevelShow(dlg, r);
                ASSERT_NE(pList, nullptr);
                for (const auto& k : kInputs) {
                    SCOPED_TRACE(QLXTestNarrow(k.pInput));
                    ASSERT_NE(pList->Field(), nullptr);
                    HWND hEdit = pList->Field()->Handle();
                    ::SetWindowText(hEdit, TEXT(""));
                    if (k.bPaste) {
                        LevelClipboard(k.pInput);
                        ::SendMessage(hEdit, WM_PASTE, 0, 0);
                    } else {
                        const TCHAR c = k.pInput[0];
                        ::SendMessage(hEdit, WM_KEYDOWN, c, 0);
                        ::SendMessage(hEdit, WM_CHAR, c, 0);
                        ::SendMessage(hEdit, WM_KEYUP, c, 0);
                    }
                    const bool bTakes = r.eForm == LevelForm::Asgn ? k.bAsgnTakes : k.bOtherTakes;
                    EXPECT_EQ(WindowText(hEdit), bTakes ? QLXString(k.pInput) : QLXString());
                }
                // An emptied cell stores 0.
                ::SetWindowText(pList->Field()->Handle(), TEXT(""));
                pList->ItemSelectNone();
                EXPECT_EQ(LevelValue(*pCourse, r), 0u);
                dlg.ItemSelect(Topics(dlg));
            }
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

// The numbering mode: what the number column shows and which rows open an
// editor, in the inclusion list and in the levels-taught-to list alike.
TEST_F(LevelPanesTest, TheNumberingModeDecidesTheNumberColumnAndTheEditedRows)
{
    const struct {
        uint8_t eMode;
        const wchar_t* pTask;
        const TCHAR* pNumber;
        bool bEditor;
    } kRows[] = {
        {0, L"Safety", TEXT(""), false},          {0, L"Shop safety", TEXT(""), false},
        {0, L"Wear goggles", TEXT("1"), true},    {0, L"Light the torch", TEXT("5"), true},
        {1, L"Safety", TEXT("01"), false},        {1, L"Shop safety", TEXT("01.01"), false},
        {1, L"Wear goggles", TEXT("01.01.01"), true}, {1, L"Gas welding", TEXT("02.02"), true},
        {1, L"Light the torch", TEXT("02.02.01"), false},
        {2, L"Welding", TEXT("2"), false},        {2, L"Gas welding", TEXT("2.2"), false},
        {2, L"Light the torch", TEXT("2.2.1"), true},
    };
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            // Every task in the course's one segment, so that every task is listed.
            ASSERT_FALSE(pCourse->vSegs.empty());
            for (LUMTRAKTask* t : pCourse->vTasks)
                pCourse->vSegs[0]->Assess(t->Id())->ValueSet(1);
            for (LevelForm eForm : {LevelForm::Inclusion, LevelForm::TaughtTo}) {
                const LevelFormRow& rForm = kLevelForms[eForm == LevelForm::Inclusion ? 0 : 1];
                SCOPED_TRACE(rForm.pName);
                uint8_t eShown = 0xFF;
                for (const auto& k : kRows) {
                    SCOPED_TRACE(testing::Message() << static_cast<int>(k.eMode) << " " << QLXTestNarrow(k.pTask));
                    if (k.eMode != eShown) {
                        dlg.ItemSelect(Topics(dlg));
                        pCourse->hdr.Course.eTaskNumbering = k.eMode;
                        pCourse->AssignTaskNumbers();
                        eShown = k.eMode;
                    }
                    const LevelFormRow r{rForm.pName, rForm.eForm, rForm.ePage, k.pTask};
                    AssessLevelList* pList = LevelShow(dlg, r);
                    ASSERT_NE(pList, nullptr);
                    ASSERT_EQ(pList->ItemCount(), static_cast<int>(pCourse->vTasks.size()));
                    TCHAR aText[6][4096] = {};
                    TCHAR* apText[6] = {aText[0], aText[1], aText[2], aText[3], aText[4], aText[5]};
                    pList->DisplayFields(apText, static_cast<LPARAM>(LevelRecord(*pCourse, r)), 0);
                    EXPECT_EQ(QLXString(aText[0]), k.pNumber);
                    // The level column (the taught-to list's third column) is shown exactly where an editor opens.
                    EXPECT_EQ(aText[eForm == LevelForm::Inclusion ? 2 : 3][0] != 0, k.bEditor);
                    EXPECT_EQ(pList->Field() != nullptr, k.bEditor);
                    pList->ItemSelectNone();
                }
                dlg.ItemSelect(Topics(dlg));
            }
            pCourse->hdr.Course.eTaskNumbering = 0;
            pCourse->AssignTaskNumbers();
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

// Bit 0x20 of the second flag word keeps the levels for inclusion, bit 0x10
// the levels taught to; the element lists follow neither.
TEST_F(LevelPanesTest, TheProtectionBitsKeepTheirOwnLevelListOnly)
{
    const struct {
        uint32_t uBits;
        bool bInclusion, bTaughtTo;
    } kBits[] = {{0, true, true}, {0x20, false, true}, {0x10, true, false}, {0x30, false, false}};
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            const uint32_t uFlags = pCourse->hdr.Course.eMiscFlags2;
            for (const auto& k : kBits) {
                SCOPED_TRACE(k.uBits);
                pCourse->hdr.Course.eMiscFlags2 = (uFlags & ~0x30u) | k.uBits;
                EXPECT_EQ(pCourse->IsMasteryInclusionWriteProtected(), !k.bInclusion);
                EXPECT_EQ(pCourse->IsMasteryTaughtToWriteProtected(), !k.bTaughtTo);
                for (const LevelFormRow& r : kLevelForms) {
                    // The element lists once, with both bits set.
                    const bool bTask = r.eForm == LevelForm::Inclusion || r.eForm == LevelForm::TaughtTo;
                    if (!bTask && k.uBits != 0x30)
                        continue;
                    SCOPED_TRACE(r.pName);
                    AssessLevelList* pList = LevelShow(dlg, r);
                    ASSERT_NE(pList, nullptr);
                    const bool bOpen = r.eForm == LevelForm::Inclusion  ? k.bInclusion
                                       : r.eForm == LevelForm::TaughtTo ? k.bTaughtTo
                                                                        : true;
                    EXPECT_EQ(pList->Field() != nullptr, bOpen);
                    dlg.ItemSelect(Topics(dlg));
                }
            }
            pCourse->hdr.Course.eMiscFlags2 = uFlags;
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

// Another program holds the course's lock: no level list opens an editor,
// and the switches change nothing and say why.
TEST_F(LevelPanesTest, AReadOnlyCourseKeepsItsLevelsAndItsSwitches)
{
    LUMTRAKCourse holder(CourseFile().c_str());
    ASSERT_TRUE(holder.LockAccessRetry(0));
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            ASSERT_TRUE(pCourse->IsReadOnly());
            for (const LevelFormRow& r : kLevelForms) {
                SCOPED_TRACE(r.pName);
                AssessLevelList* pList = LevelShow(dlg, r);
                ASSERT_NE(pList, nullptr);
                EXPECT_EQ(pList->Field(), nullptr);
                dlg.ItemSelect(Topics(dlg));
            }
            auto flags = [&] {
                std::vector<int> v;
                for (const LUMTRAKTask* t : pCourse->vTasks)
                    v.push_back(t->d.bGraded * 2 + t->d.bAssessHeading);
                return v;
            };
            const std::vector<int> vBefore = flags();
            auto* pTopicList = dynamic_cast<DlgTaskCategoryList*>(dlg.Page(pgDlgTaskCategoryList));
            auto* pTopicEdit = dynamic_cast<DlgTaskCategoryEdit*>(dlg.Page(pgDlgTaskCategoryEdit));
            ASSERT_NE(pTopicList, nullptr);
            ASSERT_NE(pTopicEdit, nullptr);
            const struct {
                DlgPaneClick e;
                bool bTopic;
            } kSwitches[] = {{DlgPaneClick::DlgAssessPE, true},
                             {DlgPaneClick::DlgGradeAll, true},
                             {DlgPaneClick::DlgAssessPETopics, false},
                             {DlgPaneClick::DlgGradeAllTopics, false}};
            for (const auto& s : kSwitches) {
                SCOPED_TRACE(static_cast<int>(s.e));
                dlg.ItemSelect(s.bTopic ? LevelNamed(Topics(dlg), TEXT("Safety")) : Topics(dlg));
                QLXTestBoxes boxes(IDYES);
                DlgPaneClickRun(s.e, s.bTopic ? static_cast<DlgPane*>(pTopicEdit) : pTopicList, 1);
                ASSERT_EQ(boxes.Count(), 1u);
                EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Course is Open Read-Only, Settings Cannot be Changed"));
                EXPECT_EQ(flags(), vBefore);
                EXPECT_TRUE(dlg.vRecords.empty());
            }
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    holder.UnlockAccess();
}

// The levels-taught-to editor: Shift+Tab goes round the four cells the
// other way, a click on a cell moves the editor there and the next row
// opens in the same column; a click on the description reopens "Level".
TEST_F(LevelPanesTest, TheTaughtToEditorGoesBackByShiftTabAndFollowsAClick)
{
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            // Every task in the course's one segment, so that the next row is listed.
            ASSERT_FALSE(pCourse->vSegs.empty());
            for (LUMTRAKTask* t : pCourse->vTasks)
                pCourse->vSegs[0]->Assess(t->Id())->ValueSet(1);
            auto* pTaught = dynamic_cast<AssessTaskMasteryList*>(LevelShow(dlg, kLevelForms[1]));
            ASSERT_NE(pTaught, nullptr);
            ASSERT_EQ(pTaught->EditColumn(), AssessTaskMasteryList::ColLevel);
            const int kBackward[] = {AssessTaskMasteryList::ColCurrRef, AssessTaskMasteryList::ColOther,
                                     AssessTaskMasteryList::ColPS, AssessTaskMasteryList::ColLevel};
            {
                LevelShiftHeld shift;
                for (int iColumn : kBackward) {
                    ASSERT_NE(pTaught->Field(), nullptr);
                    ::SendMessage(pTaught->Field()->Handle(), WM_CHAR, VK_TAB, 0);
                    QLXApp::ExecMessageAvailEx(50, false);
                    EXPECT_EQ(pTaught->EditColumn(), iColumn);
                }
            }
            const int iRow = pTaught->ItemFindSelected();
            auto clickOn = [&](int iColumn) {
                // The cell scrolled into view first, as the user sees it.
                HWND hList = pTaught->Handle();
                RECT rc{}, rClient{};
                ::GetClientRect(hList, &rClient);
                if (rClient.bottom < 200) {
                    // Room for the rows whatever size the pane's layout gave the list.
                    ::SetWindowPos(hList, nullptr, 0, 0, rClient.right, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                    ::GetClientRect(hList, &rClient);
                }
                ListView_EnsureVisible(hList, iRow, FALSE);
                ListView_GetSubItemRect(hList, iRow, iColumn, LVIR_BOUNDS, &rc);
                if (rc.right > rClient.right || rc.left < 0) {
                    ListView_Scroll(hList, rc.left - rClient.right / 2, 0);
                    ListView_GetSubItemRect(hList, iRow, iColumn, LVIR_BOUNDS, &rc);
                }
                const POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
                LVHITTESTINFO tHit{};
                tHit.pt = pt;
                EXPECT_EQ(ListView_SubItemHitTest(hList, &tHit), iRow);
                pTaught->ClickAt(pt);
            };
            clickOn(AssessTaskMasteryList::ColOther);
            EXPECT_EQ(pTaught->EditColumn(), AssessTaskMasteryList::ColOther);
            ASSERT_NE(pTaught->Field(), nullptr);
            ::SetWindowText(pTaught->Field()->Handle(), TEXT("2"));
            clickOn(AssessTaskMasteryList::ColDescription);
            EXPECT_EQ(pTaught->EditColumn(), AssessTaskMasteryList::ColLevel);
            EXPECT_EQ(pCourse->vTasks[LevelRecord(*pCourse, kLevelForms[1])]->d.iMasteryLevelOther, 2u)
                << "the cell left is committed";
            clickOn(AssessTaskMasteryList::ColOther);
            // The column chosen stays for the next row.
            const int iNext = LevelRowOf(pTaught, LevelIndexOf(pCourse->vTasks, L"Clear the bench"));
            pTaught->ItemSelect(iNext);
            EXPECT_EQ(pTaught->EditColumn(), AssessTaskMasteryList::ColOther);
            dlg.ItemSelect(Topics(dlg));
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

TEST(LevelLegendTest, ZeroAndHyphenShowAsDash)
{
    const struct {
        const wchar_t* pLegend;
        const TCHAR* pShown;
    } kLegends[] = {
        {L"0-Not shown, 1-Aware", TEXT("Dash-Not shown, 1-Aware")},
        {L"1-Aware, 0-None, 10-Ten", TEXT("1-Aware, Dash-None, 1Dash-Ten")},
        {L"0 - spaced", TEXT("0 - spaced")},
    };
    for (const auto& k : kLegends)
        EXPECT_EQ(DlgLevelAssess::LegendText(k.pLegend), k.pShown) << QLXTestNarrow(k.pLegend);
}

namespace paneslevelundo {

// The plug-in flag under which the tree shows student sets.
class LevelSetsHost : public LUMTRAKPlugInHost {
public:
    unsigned Flags7() override { return 1u << 2; }
};

// One change made through a pane, its undo and the same change again.
struct PaneOracleRow {
    const char* pName;
    const TCHAR* pRecord; // the description of the one record the change pushes
    std::function<void()> fChange;
};

} // namespace paneslevelundo

// The segment and plan memberships, the four switches and the segment, plan
// and student-set edits, each made through its pane: save, change, undo,
// save (the same bytes), change again (the same changed bytes).
TEST_F(LevelPanesTest, EveryPaneChangeUndoesToTheSameFile)
{
    LevelSetsHost host;
    LUMTRAKPlugInHost* pOld = lumtrakPlugInHostSet(&host);
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            auto segNode = [&] { return LevelNamed(LevelNamed(Course(dlg), TEXT("Segments")), TEXT(" 1 - First term")); };
            auto planNode = [&] { return LevelNamed(LevelNamed(Course(dlg), TEXT("Training Plans")), TEXT("Shop plan")); };
            auto topic = [&] { return LevelNamed(Topics(dlg), TEXT("Safety")); };
            const size_t iBench = LevelIndexOf(pCourse->vTasks, L"Clear the bench");
            auto member = [&](DlgPageId ePage, LUMNavItem* pNode) {
                dlg.ItemSelect(pNode);
                auto* pPane = dynamic_cast<DlgMemberItems*>(dlg.Page(ePage));
                ASSERT_NE(pPane, nullptr);
                ASSERT_EQ(dlg.CurrentPane(), pPane);
                pPane->List()->ItemSelect(LevelRowOf(pPane->List(), iBench));
                LevelClickBox(pPane->List(), true);
                dlg.ItemSelect(Topics(dlg));
            };
            auto switched = [&](DlgPaneClick e, bool bTopic, int iValue) {
                dlg.ItemSelect(bTopic ? topic() : Topics(dlg));
                QLXTestBoxes boxes(IDYES);
                DlgPaneClickRun(e, dlg.CurrentPane(), iValue);
                EXPECT_EQ(boxes.Count(), 1u);
            };
            auto typed = [&](LUMNavItem* pNode, int iMode, auto fField, const TCHAR* pText) {
                dlg.SelectSuspendedSet(iMode);
                dlg.ItemSelect(pNode);
                QLXDlgItem* pField = fField();
                ASSERT_NE(pField, nullptr);
                ::SetWindowText(pField->Handle(), pText);
                dlg.ItemSelect(Topics(dlg));
                dlg.SelectSuspendedSet(-1);
            };
            auto* pSegItems = dynamic_cast<DlgSegItems*>(dlg.Page(pgDlgSegItems));
            auto* pPreamble = dynamic_cast<DlgTrainText*>(dlg.Page(pgDlgTrainPreamble));
            auto* pSetEdit = dynamic_cast<DlgStudSetEdit*>(dlg.Page(pgDlgStudSetEdit));
            ASSERT_NE(pSegItems, nullptr);
            ASSERT_NE(pPreamble, nullptr);
            ASSERT_NE(pSetEdit, nullptr);
            ASSERT_FALSE(pCourse->vStudSets.empty());
            auto setNode = [&]() -> LUMNavItem* {
                auto* pList = dynamic_cast<LUMNavStudSetList*>(LevelNamed(Course(dlg), TEXT("Student Sets (Grade Books)")));
                return pList != nullptr ? pList->Find(pCourse->vStudSets[0]) : nullptr;
            };
            const PaneOracleRow kRows[] = {
                {"segment membership", TEXT("Assess Segment"), [&] { member(pgDlgSegItems, segNode()); }},
                {"plan membership", TEXT("Assess Training Plan"), [&] { member(pgDlgTrainItems, planNode()); }},
                {"assess PE", TEXT("Assess Performance Elements for Category: Safety"),
                 [&] { switched(DlgPaneClick::DlgAssessPE, true, 1); }},
                {"grade all", TEXT("Assess Category with Grades: Safety"),
                 [&] { switched(DlgPaneClick::DlgGradeAll, true, 1); }},
                {"assess MC everywhere", TEXT("Assess All Measurement Criteria"),
                 [&] { switched(DlgPaneClick::DlgAssessPETopics, false, 0); }},
                {"grade all topics", TEXT("Assess All Categories with Grades"),
                 [&] { switched(DlgPaneClick::DlgGradeAllTopics, false, 1); }},
                {"segment edit", TEXT("Edit Segment"),
                 [&] { typed(segNode(), -1, [&] { return pSegItems->Editable()[1]; }, TEXT("4")); }},
                {"plan edit", TEXT("Edit Training Plan"),
                 [&] { typed(planNode(), 5, [&] { return pPreamble->NameField(); }, TEXT("Shop plan B")); }},
                {"student set edit", TEXT("Edit Student Set"),
                 [&] { typed(setNode(), -1, [&] { return pSetEdit->Editable()[0]; }, TEXT("40405")); }},
            };
            for (const PaneOracleRow& r : kRows) {
                SCOPED_TRACE(r.pName);
                dlg.vRecords.clear();
                // The course object stays; a snapshot's undo reloads it in place.
                paneundo::UndoOracle oracle(*LUMNavCourse::CurrentCourse(true));
                oracle.Check(
                    [&] {
                        r.fChange();
                        ASSERT_EQ(dlg.vRecords.size(), 1u);
                        EXPECT_EQ(QLXString(dlg.vRecords[0]->Description()), r.pRecord);
                    },
                    [&] {
                        dlg.UndoLast();
                        // Away from whatever node the undo selected, writing nothing back.
                        dlg.ItemSelect(Topics(dlg));
                    });
                // Back to the fixture for the next row: the change made again is undone.
                ASSERT_EQ(dlg.vRecords.size(), 1u);
                dlg.UndoLast();
                dlg.ItemSelect(Topics(dlg));
            }
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        120000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    lumtrakPlugInHostSet(pOld);
}

namespace paneslevelundo {

// A database plug-in that supplies the course-id control and, with it, an
// academic-year control; flag bit 2 shows the student sets.
class LevelCourseIdHost : public LUMTRAKPlugInHost {
public:
    unsigned Flags7() override { return uFlags; }
    QLXDlgItem* StudentSetCourse(TCHAR* pCourseId, int iMax, int iWidth, unsigned long* pAcadYear,
                                 QLXDlgItem** ppAcadYear) override
    {
        if (ppAcadYear != nullptr)
            *ppAcadYear = new QLXDlgULong(pAcadYear, 4, TEXT("Plug-in Year"));
        return new QLXDlgString(pCourseId, iMax + 1, iWidth, 1, TEXT("Plug-in Course"));
    }
    unsigned uFlags = 1u << 2;
};

} // namespace paneslevelundo

// The plug-in's controls take the course id's place, the academic year one
// row above it; an empty course id is refused only in pane mode 1 and adds
// no set; an academic year before 2008 is refused only with flag bit 0.
TEST_F(LevelPanesTest, StudentSetsTakeThePlugInsControlsAndCheckTheirFields)
{
    LevelCourseIdHost host;
    host.uFlags = (1u << 2) | 1u;
    LUMTRAKPlugInHost* pOld = lumtrakPlugInHostSet(&host);
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    auto* pEdit = dynamic_cast<DlgStudSetEdit*>(dlg.Page(pgDlgStudSetEdit));
    auto* pNew = dynamic_cast<DlgStudSetNew*>(dlg.Page(pgDlgStudSetNew));
    ASSERT_NE(pEdit, nullptr);
    ASSERT_NE(pNew, nullptr);
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            ASSERT_FALSE(pCourse->vStudSets.empty());
            LUMTRAKStudSet* pSet = pCourse->vStudSets[0];
            auto* pSetList = dynamic_cast<LUMNavStudSetList*>(LevelNamed(Course(dlg), TEXT("Student Sets (Grade Books)")));
            ASSERT_NE(pSetList, nullptr);
            LUMNavItem* pSetNode = pSetList->Find(pSet);
            ASSERT_NE(pSetNode, nullptr);
            pSet->d.iAcadYear = 2008;
            dlg.ItemSelect(pSetNode);
            ASSERT_EQ(dlg.CurrentPane(), pEdit);
            // Academic year, course id, academic year again (the number row of bit 0).
            ASSERT_EQ(pEdit->Editable().size(), 3u);
            QLXDlgItem* pAcad = pEdit->Editable()[0];
            QLXDlgItem* pCourseId = pEdit->Editable()[1];
            EXPECT_TRUE(::IsWindowVisible(pCourseId->Handle()));
            RECT rAcad{}, rCourseId{};
            ::GetWindowRect(pAcad->Handle(), &rAcad);
            ::GetWindowRect(pCourseId->Handle(), &rCourseId);
            EXPECT_GT(rCourseId.top, rAcad.top) << "the course id one row below the academic year";
            EXPECT_EQ(WindowText(pCourseId->Handle()), QLXString(pSet->d.tCourseId.Get().c_str()));

            // An empty course id: refused in pane mode 1, stored in another.
            const struct {
                int iMode;
                bool bRefused;
            } kModes[] = {{1, true}, {-1, false}};
            for (const auto& k : kModes) {
                SCOPED_TRACE(k.iMode);
                dlg.SelectSuspendedSet(k.iMode);
                dlg.ItemSelect(pSetNode);
                ::SetWindowText(pCourseId->Handle(), TEXT(""));
                QLXTestBoxes boxes;
                dlg.ItemSelect(Topics(dlg));
                EXPECT_EQ(boxes.Count(), k.bRefused ? 1u : 0u);
                EXPECT_EQ(dlg.CurrentSelection().Item() == pSetNode, k.bRefused);
                if (k.bRefused) {
                    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Course Id Required"));
                    ::SetWindowText(pCourseId->Handle(), TEXT("40404"));
                    dlg.ItemSelect(Topics(dlg));
                }
            }
            EXPECT_EQ(pSet->d.tCourseId.Get(), L"");
            dlg.SelectSuspendedSet(-1);

            // The New pane: an empty course id adds nothing and says nothing;
            // 2007 is refused, 2008 adds one set.
            LUMNavItem* pPlaceholder = pSetList->New();
            ASSERT_NE(pPlaceholder, nullptr);
            const struct {
                const TCHAR* pCourseId;
                unsigned long uAcadYear;
                size_t nBoxes;
                bool bAdded;
            } kAdds[] = {{TEXT(""), 2008, 0, false}, {TEXT("50505"), 2007, 1, false}, {TEXT("50505"), 2008, 0, true}};
            for (const auto& k : kAdds) {
                SCOPED_TRACE(k.uAcadYear);
                dlg.ItemSelect(pPlaceholder);
                ASSERT_EQ(dlg.CurrentPane(), pNew);
                ASSERT_NE(pNew->CourseIdField(), nullptr);
                _tcscpy(pNew->Fields().tCourseId, k.pCourseId);
                pNew->Fields().uAcadYear = k.uAcadYear;
                pNew->FieldsLoad();
                const size_t nSets = pCourse->vStudSets.size();
                QLXTestBoxes boxes;
                ::SendMessage(pNew->AddButton()->Handle(), BM_CLICK, 0, 0);
                EXPECT_EQ(boxes.Count(), k.nBoxes);
                if (k.nBoxes > 0) {
                    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Academic Year Required"));
                }
                EXPECT_EQ(pCourse->vStudSets.size(), nSets + (k.bAdded ? 1u : 0u));
            }
            dlg.ItemSelect(Topics(dlg));
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    lumtrakPlugInHostSet(pOld);
}

// A new segment or plan needs a name no other of its kind has in any case;
// an empty name adds nothing and says nothing.
TEST_F(LevelPanesTest, NewSegmentsAndPlansRefuseEmptyAndDuplicateNames)
{
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    auto* pSegNew = dynamic_cast<DlgSegNew*>(dlg.Page(pgDlgSegNew));
    auto* pTrainNew = dynamic_cast<DlgTrainNew*>(dlg.Page(pgDlgTrainNew));
    ASSERT_NE(pSegNew, nullptr);
    ASSERT_NE(pTrainNew, nullptr);
    ModalAnswer answer(
        [&](QLXDlg*, HWND hWnd) {
            const LevelCloseAtEnd close{hWnd};
            LevelToTopics(dlg);
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            const struct {
                const TCHAR* pList;
                bool bPlan;
                const TCHAR* pName;
                const TCHAR* pMessage; // null: no message
                bool bAdded;
            } kNames[] = {
                {TEXT("Segments"), false, TEXT(""), nullptr, false},
                {TEXT("Segments"), false, TEXT("FIRST term"),
                 TEXT("Duplicate Segment Name: FIRST term"), false},
                {TEXT("Segments"), false, TEXT("Second term"), nullptr, true},
                {TEXT("Training Plans"), true, TEXT(""), nullptr, false},
                {TEXT("Training Plans"), true, TEXT("shop PLAN"),
                 TEXT("Duplicate Training Plan Name: shop PLAN"), false},
                {TEXT("Training Plans"), true, TEXT("Bench plan"), nullptr, true},
            };
            for (const auto& k : kNames) {
                SCOPED_TRACE(QLXTestNarrow(k.pName));
                LUMNavItem* pList = LevelNamed(Course(dlg), k.pList);
                ASSERT_NE(pList, nullptr);
                dlg.ItemSelect(pList);
                LUMNavItem* pPlaceholder = nullptr;
                if (auto* pSegs = dynamic_cast<LUMNavSegList*>(pList))
                    pPlaceholder = pSegs->New();
                else if (auto* pPlans = dynamic_cast<LUMNavTrainList*>(pList))
                    pPlaceholder = pPlans->New();
                ASSERT_NE(pPlaceholder, nullptr);
                dlg.ItemSelect(pPlaceholder);
                ASSERT_EQ(dlg.CurrentPane(), k.bPlan ? static_cast<DlgPane*>(pTrainNew) : pSegNew);
                QLXDlgItem* pName = k.bPlan ? pTrainNew->NameField() : pSegNew->NameField();
                QLXDlgItem* pButton = k.bPlan ? pTrainNew->AddButton() : pSegNew->AddButton();
                ASSERT_NE(pName, nullptr);
                ASSERT_NE(pButton, nullptr);
                ::SetWindowText(pName->Handle(), k.pName);
                const size_t n = k.bPlan ? pCourse->vTrains.size() : pCourse->vSegs.size();
                const size_t nRecords = dlg.vRecords.size();
                QLXTestBoxes boxes;
                ::SendMessage(pButton->Handle(), BM_CLICK, 0, 0);
                ASSERT_EQ(boxes.Count(), k.pMessage != nullptr ? 1u : 0u);
                if (k.pMessage != nullptr) {
                    EXPECT_EQ(boxes.Shown()[0].tText, k.pMessage);
                }
                EXPECT_EQ(k.bPlan ? pCourse->vTrains.size() : pCourse->vSegs.size(), n + (k.bAdded ? 1u : 0u));
                EXPECT_EQ(dlg.vRecords.size(), nRecords + (k.bAdded ? 1u : 0u));
            }
            dlg.ItemSelect(Topics(dlg));
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        },
        60000);
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}
