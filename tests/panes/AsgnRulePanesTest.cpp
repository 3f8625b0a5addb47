// The assignment item and rule panes in the real main dialog over the test
// data folder, and the conversions between assignment weights and rules:
// the checks made on leaving or adding (in their order, messages through the
// test boxes), the read-only layouts, and what each conversion writes.
#include <atomic>
#include <memory>
#include <thread>

#include "exchange/plugins/LUMPlugInHosts.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXLogErr.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavRule.h"
#include "panes/DlgAsgnItem.h"
#include "panes/DlgAsgnItemAssess.h"
#include "panes/DlgPaneControls.h"
#include "lists/CurrRefTaskList.h"
#include "framework/ui/QLXDlgButton.h"
#include "panes/DlgPanesInstall.h"
#include "panes/DlgRuleItem.h"
#include "panes/DlgRuleItemMatch.h"
#include "lists/RuleMatchAsgnList.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "framework/core/QLXApp.h"
#include "panes/RuleConvert.h"
#include "reports/DlgReportSegmentComboBox.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/panes/PaneUndoOracle.h"
#include "nav/LUMUndo.h"
#include "shell/mainwindow/DlgCommands.h"
#include <functional>

using namespace lumnavtest;
using qlxui::ModalAnswer;
using qlxui::WindowText;

namespace asgnrulepanestest {

// Tests the assignment item and rule panes, and the conversions between weights and rules, over a
// fixture course to which a few assignments are added. SetUp makes a settings sandbox and a data
// folder, writes the course and installs the panes; InMain then opens that course in the modal
// main dialog and hands control to the test's body. A raw weight holds its value in the low bits
// and two marks above them, this one for a weight that a rule has set. The marks decide which
// weights the menu conversion takes and which ones Apply Rules resets.
constexpr uint32_t kRuleMark = 0x40000000;
// Marks a weight copied out of a rule by the conversion from rules. A converted 70 is stored as 70
// | kConverted, and a later Apply Rules leaves it alone.
constexpr uint32_t kConverted = 0x20000000;

// One assignment to be added to the fixture course. Rows are added in table order, and the match
// pane's test expects its rows in that same order.
struct AsgnRow {
    const wchar_t* pId;
    const wchar_t* pCategory;
    int iLevel; // 0 category, 1 heading, 2 item
    bool bInactive;
    // Raw weights of tasks 2, 3 and 7.
    uint32_t aWeights[3];
};

// The ids differ in case so that a rule beginning with "quiz" has to find both quizzes. Quiz-1 has
// two plain weights and one with the rule mark, quiz-2 starts without any, and Lab-3 has a weight
// but is inactive.
const AsgnRow kAsgns[] = {
    {L"HW", L"", 0, false, {}},
    {L"HW.1", L"", 1, false, {}},
    {L"Quiz-1", L"Quizzes", 2, false, {100, 50, 25 | kRuleMark}},
    {L"quiz-2", L"Quizzes", 2, false, {0, 0, 0}},
    {L"Lab-3", L"Labs", 2, true, {10, 0, 0}},
};
// Indexes into the course's tasks, in step with AsgnRow::aWeights.
const size_t kWeighted[] = {2, 3, 7};

// The fixture course with three assignment items under one heading.
void AsgnCourseWrite(const QLXString& tPath)
{
    // The standard fixture is written first, then loaded again and extended, so its own elements
    // stand before the ones added here.
    panefixture::PaneCourseWrite(tPath);
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    for (const AsgnRow& r : kAsgns) {
        LUMTRAKAsgnElem::Data d;
        // Clears the whole record, so that fields not set below, such as the summary flag and
        // title, start as zero and not as stack contents.
        std::memset(&d, 0, sizeof(d));
        d.tId.Set(r.pId);
        d.tCategory.Set(r.pCategory);
        d.tDescription.Set((std::wstring(L"About ") + r.pId).c_str());
        d.bIsCategory = r.iLevel == 0;
        // A category counts as a heading too: level 0 sets both flags, level 1 the heading flag
        // alone, level 2 neither.
        d.bIsHeading = r.iLevel < 2;
        d.bInactive = r.bInactive;
        d.bManual = 1;
        d.dtDueDate = QLXDate(2008, 1, 15).Value();
        auto* p = new LUMTRAKAsgnElem(c, c.NextRecordIdAsgnElem(), d);
        c.Add(p);
        // The references are asked for once the element has joined the course. For Quiz-1 the loop
        // writes 100 to task 2, 50 to task 3 and 25 with the rule mark to task 7; zeros are
        // skipped.
        for (size_t i = 0; i < 3; ++i)
            if (r.aWeights[i] != 0)
                p->AsgnRef(c.vTasks[kWeighted[i]]->Id())->ValueSetRaw(r.aWeights[i]);
    }
    c.Save();
    c.Prune();
}

// Reports bit 3 alone as the plug-in's flags, for which the item edit pane is expected to take its
// layout of ten display-only fields.
class FlagBit3Host : public LUMTRAKPlugInHost {
public:
    unsigned Flags7() override { return 8; }
};

using qlxui::ErrorListAnswer;

// Owns the settings sandbox and the data folder through pointers, so that TearDown can end them in
// a chosen order, the reverse of SetUp, instead of leaving it to the destructor.
class AsgnRulePanesTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<DataFolder>();
        // The course has to be on disk before a test starts the dialog, because InMain looks for
        // its node in the tree.
        AsgnCourseWrite(*pData / panefixture::kRelative);
        // These flags belong to the class and not to one dialog, so they would otherwise carry
        // over from a test run earlier in the same process.
        DlgLUMTRAK::OnceFlagsReset();
        DlgPanesInstall();
    }
    void TearDown() override
    {
        // A host set by a test is a local of that test and is gone by now, so the global pointer
        // to it is cleared before anything else is taken down.
        lumtrakPlugInHostSet(nullptr);
        DlgPanesUninstall();
        pData.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }
    // Runs fBody inside the main dialog with the fixture course open.
    template <class Body>
    void InMain(Body fBody)
    {
        DlgLUMTRAK dlg;
        pDlgLUMTRAK = &dlg;
        ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
            // Acts for the main dialog alone; if another dialog reaches this answer, it is left as
            // it is.
            if (pDialog != &dlg)
                return;
            // Goes down the tree one level at a time, selecting the parent before looking for its
            // child, until the course is open and can be reached through Course().
            LUMNavItem* pYear = TestWindow::ChildNamed(dlg.NavTree()->Root(), TEXT("2007-2008"));
            ASSERT_NE(pYear, nullptr);
            dlg.ItemSelect(pYear);
            LUMNavItem* pJones = TestWindow::ChildNamed(pYear, TEXT("Mary Jones"));
            ASSERT_NE(pJones, nullptr);
            dlg.ItemSelect(pJones);
            LUMNavItem* pCourse = TestWindow::ChildNamed(pJones, panefixture::kLabel);
            ASSERT_NE(pCourse, nullptr);
            dlg.ItemSelect(pCourse);
            // A fatal assertion in fBody ends fBody only, so the close below is still sent and
            // Run() returns.
            fBody(dlg, hWnd);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        pDlgLUMTRAK = nullptr;
    }
    static LUMTRAKCourse* Course() { return LUMNavCourse::CurrentCourse(true); }
    // Matches the exact id, case included, and gives null when there is none. After a test has
    // renamed Quiz-1 to QUIZ-1, the old spelling no longer finds it.
    static LUMTRAKAsgnElem* Asgn(const wchar_t* pId)
    {
        for (LUMTRAKAsgnElem* p : Course()->vAsgnElems)
            if (p->d.tId.Get() == pId)
                return p;
        return nullptr;
    }
    static LUMNavItem* AsgnNode(DlgLUMTRAK& r, const wchar_t* pId) { return r.FindAsgnElem(Asgn(pId)); }
    // Needs an open course, since it goes through the last selected one. It is asked anew at each
    // use, so no list pointer is kept across a rebuild of the tree.
    static LUMNavRuleItemList* Rules() { return LUMNavCourse::pLastSelected->RuleItemList(); }
    // Gives the node of rule number i, counting rule items alone. The count goes up just for
    // children of that type, because the test on the left of && comes first; a child of another
    // kind does not shift the numbers. Past the last rule the result is null.
    static LUMNavItem* RuleNode(size_t i)
    {
        size_t n = 0;
        for (unsigned j = 0; j < Rules()->ChildCount(); ++j)
            if (Rules()->Item(j)->SelectionType() == selLUMNavRuleItem && n++ == i)
                return Rules()->Item(j);
        return nullptr;
    }
    // Makes a rule the way the conversion does, from an assignment record that holds just an id
    // and a category, and then sets type and summary over it. vWeights pairs a task index with a
    // raw weight: {{2, 70}, {5, 30}} gives task 2 a weight of 70 and task 5 one of 30. The tree
    // does not know the rule until RefreshRules is called.
    static LUMTRAKRuleElem* RuleAdd(const wchar_t* pExpr, uint32_t uType, const wchar_t* pCat, bool bSummarize,
                                    std::vector<std::pair<size_t, uint32_t>> vWeights)
    {
        LUMTRAKAsgnElem::Data a;
        std::memset(&a, 0, sizeof(a));
        a.tId.Set(pExpr);
        a.tCategory.Set(pCat);
        LUMTRAKRuleElem* p = RuleFromAsgn(*Course(), a);
        p->d.uType = uType;
        // A rule without a category expression must not test the category, so the category type is
        // 0 then and 1 otherwise.
        p->d.uCatType = pCat[0] != 0 ? 1 : 0;
        p->d.bSummarize = bSummarize ? 1 : 0;
        if (bSummarize)
            p->d.tSummarizeTitle.Set(L"Total");
        for (const auto& w : vWeights)
            p->RuleRef(Course()->vTasks[w.first]->Id())->ValueSetRaw(w.second);
        Course()->Add(p);
        return p;
    }
    // The test's own rules only: the fixture's are dropped first.
    static void RulesClear(DlgLUMTRAK& dlg)
    {
        // Delete takes the rule out of the course but does not free it, so the pointer is kept and
        // deleted afterwards. The loop ends because the vector shrinks with each Delete. The
        // refresh comes last, so that no node is left naming a freed rule.
        LUMTRAKCourse* pCourse = Course();
        while (!pCourse->vRuleElems.empty()) {
            LUMTRAKRuleElem* p = pCourse->vRuleElems.back();
            pCourse->Delete(p);
            delete p;
        }
        dlg.RefreshRules();
    }
    // Counts by expression alone and by exact case, so two rules for the same id but different
    // categories count as 2.
    static size_t RulesFor(const wchar_t* pExpr)
    {
        size_t n = 0;
        for (const LUMTRAKRuleElem* p : Course()->vRuleElems)
            n += p->d.tExpr.Get() == pExpr ? 1 : 0;
        return n;
    }
    // Masks off the top bit and keeps both marks, so one comparison checks value and origin
    // together, as in 70 | kConverted.
    static uint32_t Weight(const LUMTRAKAsgnElem* p, size_t iTask)
    {
        return p->AsgnRef(Course()->vTasks[iTask]->Id())->ValueRaw() & 0x7FFFFFFF;
    }
    // Replaces the whole text in one go, without key messages; the pane reads it when the node is
    // left or a button is pressed.
    static void Type(QLXDlgItem* pField, const TCHAR* pText) { ::SetWindowText(pField->Handle(), pText); }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<DataFolder> pData;
};

} // namespace asgnrulepanestest

using namespace asgnrulepanestest;

TEST_F(AsgnRulePanesTest, TheItemEditPaneChecksInItsOrderAndHoldsTheSelectionOnlyWhileTheErrorTypeIsSet)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        auto* pPane = dynamic_cast<DlgAsgnItemEdit*>(dlg.Page(pgDlgAsgnItemEdit));
        ASSERT_NE(pPane, nullptr);
        EXPECT_FALSE(pPane->PlugInLayout());
        // The controls are used by position below: 0 is the id and 1 the description.
        ASSERT_EQ(pPane->Controls().size(), 4u);
        dlg.SelectSuspendedSet(1);
        LUMNavItem* pNode = AsgnNode(dlg, L"Quiz-1");
        ASSERT_NE(pNode, nullptr);
        LUMNavItem* pElsewhere = LUMNavCourse::pLastSelected;
        struct Case {
            const char* pName;
            const TCHAR* pId;
            const TCHAR* pDescription;
            // Changes the stored record before the pane shows it, for the states that are not
            // typed into a field here, such as a missing due date.
            void (*fStored)(LUMTRAKAsgnElem::Data& d);
            const TCHAR* pMessage;
        };
        // Some cases break two rules at once to fix the order of the checks. With id and
        // description both empty, the id is reported; with a trailing blank and no due date, the
        // blank is. The last case is the accepted one: an item is not a duplicate of itself when
        // just the case of its id changes.
        const Case kCases[] = {
            {"empty id", TEXT(""), TEXT(""), nullptr,
             TEXT("Assignment Id Required,\nTo Delete Assignment, Use the Delete Button")},
            {"empty description", nullptr, TEXT(""), nullptr,
             TEXT("Assignment Description Required,\nTo Delete Assignment, Use the Delete Button")},
            {"trailing blank", TEXT("Quiz-1 "), nullptr, [](LUMTRAKAsgnElem::Data& d) { d.dtDueDate = 0; },
             TEXT("Assignment Id Contains Leading or Trailing White Space: 'Quiz-1 '")},
            {"no due date", nullptr, nullptr, [](LUMTRAKAsgnElem::Data& d) { d.dtDueDate = 0; },
             TEXT("Assignment Due Date Required")},
            {"summary without a title", nullptr, nullptr,
             [](LUMTRAKAsgnElem::Data& d) {
                 d.bSummarize = 1;
                 d.tSummarizeTitle.Set(L"  ");
             },
             TEXT("Summarization Title Required to Summarize Assignments")},
            {"title without a summary", nullptr, nullptr, [](LUMTRAKAsgnElem::Data& d) { d.tSummarizeTitle.Set(L" T"); },
             TEXT("Summarization Title Specified for Non-Summarized Assignments")},
            {"a later item's id in other case", TEXT("QUIZ-2"), nullptr, nullptr, TEXT("Duplicate Assignment Id: QUIZ-2")},
            {"the category's id", TEXT("hw"), nullptr, nullptr, TEXT("Duplicate Assignment Id: hw")},
            {"its own id in other case", TEXT("QUIZ-1"), nullptr, nullptr, nullptr},
        };
        for (const Case& c : kCases) {
            LUMTRAKAsgnElem* pElem = Asgn(L"Quiz-1");
            if (pElem == nullptr)
                pElem = Asgn(L"QUIZ-1");
            ASSERT_NE(pElem, nullptr) << c.pName;
            const LUMTRAKAsgnElem::Data saved = pElem->d;
            // The stored change comes before the selection, because the pane fills its fields from
            // the record when the node is selected.
            if (c.fStored != nullptr)
                c.fStored(pElem->d);
            dlg.ItemSelect(pNode);
            ASSERT_EQ(dlg.CurrentPane(), pPane) << c.pName;
            // A null text leaves the field as the pane filled it, while an empty text clears it.
            if (c.pId != nullptr)
                Type(pPane->Controls()[0], c.pId);
            if (c.pDescription != nullptr)
                Type(pPane->Controls()[1], c.pDescription);
            // Created after the typing and just before the leave, so the counts below belong to
            // the attempts to leave this one item.
            QLXTestBoxes boxes;
            dlg.ItemSelect(pElsewhere);
            if (c.pMessage == nullptr) {
                EXPECT_EQ(boxes.Count(), 0u) << c.pName;
                EXPECT_EQ(dlg.SelectedItem(), pElsewhere) << c.pName;
                EXPECT_EQ(pElem->d.tId.Get(), L"QUIZ-1");
                continue;
            }
            ASSERT_EQ(boxes.Count(), 1u) << c.pName;
            EXPECT_EQ(boxes.Shown()[0].tText, c.pMessage) << c.pName;
            EXPECT_EQ(dlg.SelectedItem(), pNode) << c.pName << ": the selection stays";
            if (c.pId != nullptr && c.pId[0] == 0) {
                EXPECT_EQ(WindowText(pPane->Controls()[0]->Handle()), TEXT("Quiz-1")) << "the old id is shown again";
            }
            // With the error type false the message is still told, the
            // selection moves on and the values are written back as stored.
            // An emptied id or description was restored: what is left is told.
            EXPECT_TRUE(pPane->ErrorType(false));
            dlg.ItemSelect(pElsewhere);
            // Works out what the second attempt reports. After an empty id the pane has put the
            // old id back, so the description, still empty, is named next. After an empty
            // description alone that text is restored and nothing is left to report, so the count
            // stays 1. The other faults are still there and give the same message again.
            const bool bDescriptionRestored = c.pId == nullptr && c.pDescription != nullptr;
            const TCHAR* pAgain = bDescriptionRestored ? nullptr
                                  : c.pId != nullptr && c.pId[0] == 0 ? kCases[1].pMessage
                                                                      : c.pMessage;
            ASSERT_EQ(boxes.Count(), pAgain != nullptr ? 2u : 1u) << c.pName;
            if (pAgain != nullptr) {
                EXPECT_EQ(boxes.Shown()[1].tText, pAgain) << c.pName;
            }
            EXPECT_EQ(dlg.SelectedItem(), pElsewhere) << c.pName;
            // The id goes into the record as typed although it was complained about, even a
            // duplicate such as "hw". That is why the saved record is put back at the end of the
            // pass.
            if (c.pId != nullptr && c.pId[0] != 0) {
                EXPECT_EQ(pElem->d.tId.Get(), QLXStringToW(c.pId)) << c.pName;
            }
            // The setter returns the value it replaces: it gave true when the type was switched
            // off, and gives false here, where it is switched on again for the next case.
            EXPECT_FALSE(pPane->ErrorType(true));
            pElem->d = saved;
        }
        // In another mode the cross-walk tab shows the item: nothing is checked.
        dlg.SelectSuspendedSet(-1);
        dlg.ItemSelect(pNode);
        EXPECT_NE(dlg.CurrentPane(), pPane);
    });
}

TEST_F(AsgnRulePanesTest, WithPlugInGradingTheItemEditPaneShowsTenReadOnlyFields)
{
    FlagBit3Host host;
    // The host is set before the dialog is built, since the pane already reports its plug-in
    // layout and its ten controls before any node has been selected.
    lumtrakPlugInHostSet(&host);
    InMain([&](DlgLUMTRAK& dlg, HWND hWnd) {
        auto* pPane = dynamic_cast<DlgAsgnItemEdit*>(dlg.Page(pgDlgAsgnItemEdit));
        ASSERT_NE(pPane, nullptr);
        EXPECT_TRUE(pPane->PlugInLayout());
        ASSERT_EQ(pPane->Controls().size(), 10u);
        for (QLXDlgItem* p : pPane->Controls())
            EXPECT_TRUE(p->DisplayOnly());
        dlg.SelectSuspendedSet(1);
        LUMNavItem* pNode = AsgnNode(dlg, L"Quiz-1");
        ASSERT_NE(pNode, nullptr);
        dlg.ItemSelect(pNode);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        EXPECT_EQ(WindowText(pPane->IdField()->Handle()), TEXT("Quiz-1"));
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_asgn_item_plugin.bmp"));
        // The whole record is kept and compared byte for byte, so a write of any field on leaving
        // would be noticed, not just of those on display.
        const LUMTRAKAsgnElem::Data before = Asgn(L"Quiz-1")->d;
        dlg.ItemSelect(LUMNavCourse::pLastSelected);
        EXPECT_EQ(dlg.SelectedItem(), LUMNavCourse::pLastSelected);
        EXPECT_EQ(std::memcmp(&before, &Asgn(L"Quiz-1")->d, sizeof(before)), 0) << "nothing is written back";
    });
}

TEST_F(AsgnRulePanesTest, TheItemNewPaneChecksInItsOrderAndKeepsDateAndCategoryAfterClear)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        auto* pPane = dynamic_cast<DlgAsgnItemNew*>(dlg.Page(pgDlgAsgnItemNew));
        ASSERT_NE(pPane, nullptr);
        EXPECT_EQ(pPane->Fields().dtDueDate, QLXDate::Today()) << "the day the program started";
        LUMNavItem* pHeading = AsgnNode(dlg, L"HW.1");
        ASSERT_NE(pHeading, nullptr);
        dlg.ItemSelect(pHeading);
        LUMNavItem* pNew = nullptr;
        // The entry for a new item is told from its siblings by its selection type, not by its
        // label.
        for (LUMNavItem* p : pHeading->Children())
            if (p->SelectionType() == selLUMNavAsgnItemNew)
                pNew = p;
        ASSERT_NE(pNew, nullptr);
        dlg.ItemSelect(pNew);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        // The text fields are collected in the pane's own order, which the loop below relies on:
        // id, description, category.
        std::vector<QLXDlgItem*> vFields;
        for (int i = 0; i < pPane->ItemCount(); ++i)
            if (dynamic_cast<QLXDlgString*>(pPane->Item(i)) != nullptr)
                vFields.push_back(pPane->Item(i));
        ASSERT_GE(vFields.size(), 3u);
        // With id and description both empty, the pane refuses without a message; as soon as one
        // is filled, the missing one is named. The case "LAB-3" shows that ids are compared
        // without regard to case and that an inactive item still occupies its id.
        const struct {
            const TCHAR* pId;
            const TCHAR* pDescription;
            bool bRefused;
            const TCHAR* pMessage;
            bool bNoDate = false;
        } kCases[] = {
            {TEXT(""), TEXT(""), true, nullptr},
            {TEXT(""), TEXT("A quiz"), true, TEXT("Assignment Id Required")},
            {TEXT("Quiz-9"), TEXT(""), true, TEXT("Assignment Description Required")},
            {TEXT(" Quiz-9"), TEXT("A quiz"), true, TEXT("Assignment Id Contains Leading or Trailing White Space: ' Quiz-9'")},
            {TEXT("Quiz-9"), TEXT("A quiz"), true, TEXT("Assignment Due Date Required"), true},
            {TEXT("LAB-3"), TEXT("A quiz"), true, TEXT("Duplicate Assignment Id: LAB-3")},
            {TEXT("Quiz-9"), TEXT("A quiz"), false, nullptr},
        };
        for (const auto& c : kCases) {
            // The date field shows what the buffer holds: empty, or the day before.
            pPane->Fields().dtDueDate = c.bNoDate ? QLXDate() : QLXDate(2008, 1, 15);
            // Loading shows the buffer in the fields, so it has to come before the typing, which
            // it would otherwise overwrite.
            pPane->FieldsLoad();
            Type(vFields[0], c.pId);
            Type(vFields[1], c.pDescription);
            Type(vFields[2], TEXT("Labs"));
            QLXTestBoxes boxes;
            // Validate returns true when it refuses the values, so bRefused is the expected result
            // as it stands.
            EXPECT_EQ(pPane->Validate(), c.bRefused) << QLXTestNarrow(c.pId);
            ASSERT_EQ(boxes.Count(), c.pMessage != nullptr ? 1u : 0u) << QLXTestNarrow(c.pId);
            if (c.pMessage != nullptr) {
                EXPECT_EQ(boxes.Shown()[0].tText, c.pMessage);
            }
        }
        // What is likely to be the same for the next item survives: the category last typed,
        // "Labs", and a due date. Id and description are emptied.
        pPane->Clear();
        EXPECT_EQ(QLXString(pPane->Fields().tId), TEXT(""));
        EXPECT_EQ(QLXString(pPane->Fields().tDescription), TEXT(""));
        EXPECT_EQ(QLXString(pPane->Fields().tCategory), TEXT("Labs"));
        EXPECT_EQ(pPane->Data().bManual, 1);
        EXPECT_FALSE(QLXDate::FromValue(pPane->Data().dtDueDate).IsEmpty());
    });
}

TEST_F(AsgnRulePanesTest, RulePanesRefuseAnEmptyExpressionAndAMismatchedSummaryWhateverTheMode)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        auto* pEdit = dynamic_cast<DlgRuleItemEdit*>(dlg.Page(pgDlgRuleItemEdit));
        auto* pNew = dynamic_cast<DlgRuleItemNew*>(dlg.Page(pgDlgRuleItemNew));
        ASSERT_NE(pEdit, nullptr);
        ASSERT_NE(pNew, nullptr);
        RulesClear(dlg);
        RuleAdd(L"Quiz", LUMTRAKRuleElem::TypeAny, L"", false, {});
        dlg.RefreshRules();
        LUMNavItem* pRule = RuleNode(0);
        ASSERT_NE(pRule, nullptr);
        LUMNavItem* pElsewhere = Rules();
        struct Case {
            const TCHAR* pExpr;
            bool bSummarize;
            const TCHAR* pTitle;
            const TCHAR* pMessage;
        };
        // Entry 3 is the valid one. Besides being a case itself, it serves below to repair the
        // pane after a refusal.
        const Case kCases[] = {
            {TEXT(""), false, TEXT(""), TEXT("Rule Element Item Expression Required,\nTo Delete Item, Use the Delete Button")},
            {TEXT("Quiz"), true, TEXT("  "), TEXT("Summarization Title Required to Summarize Assignments")},
            {TEXT("Quiz"), false, TEXT("Total"), TEXT("Summarization Title Specified for Non-Summarized Assignments")},
            {TEXT("Quiz"), true, TEXT("Total"), nullptr},
        };
        // Positions in the pane: 1 is the expression, 4 the summary box, 5 the title. BM_SETCHECK
        // sets the box without a click notification, so the pane has to read the box's state when
        // it checks.
        auto fill = [](const std::vector<QLXDlgItem*>& v, const Case& c) {
            Type(v[1], c.pExpr);
            ::SendMessage(v[4]->Handle(), BM_SETCHECK, c.bSummarize ? BST_CHECKED : BST_UNCHECKED, 0);
            Type(v[5], c.pTitle);
        };
        // The edit tab chosen, and another kind's default tab: the edit pane
        // shows the rule either way and checks it either way.
        for (int iMode : {1, -1}) {
            dlg.SelectSuspendedSet(iMode);
            for (const Case& c : kCases) {
                dlg.ItemSelect(pRule);
                ASSERT_EQ(dlg.CurrentPane(), pEdit) << iMode;
                ASSERT_EQ(pEdit->Controls().size(), 6u);
                fill(pEdit->Controls(), c);
                QLXTestBoxes boxes;
                dlg.ItemSelect(pElsewhere);
                ASSERT_EQ(boxes.Count(), c.pMessage != nullptr ? 1u : 0u) << iMode << QLXTestNarrow(c.pExpr);
                if (c.pMessage == nullptr) {
                    EXPECT_EQ(dlg.SelectedItem(), pElsewhere);
                    continue;
                }
                EXPECT_EQ(boxes.Shown()[0].tText, c.pMessage);
                EXPECT_EQ(dlg.SelectedItem(), pRule) << "refused";
                // A refused rule holds the selection, so valid values have to be entered before
                // the node can be left; otherwise the next pass would start on a pane that is
                // still refusing.
                fill(pEdit->Controls(), kCases[3]);
                dlg.ItemSelect(pElsewhere);
            }
        }
        // The last values accepted in the loop were the valid ones, so the rule itself must now
        // summarize.
        EXPECT_EQ(RuleNode(0) != nullptr ? static_cast<LUMNavRuleItem*>(RuleNode(0))->RuleElem()->d.bSummarize : 0, 1);

        // The New pane's add button refuses the same values silently.
        dlg.ItemSelect(Rules()->New());
        ASSERT_EQ(dlg.CurrentPane(), pNew);
        // Its texts in row order (expression, category, title) and its box.
        std::vector<QLXDlgItem*> vText;
        QLXDlgItem* pBox = nullptr;
        for (int i = 0; i < pNew->ItemCount(); ++i) {
            QLXDlgItem* p = pNew->Item(i);
            if (dynamic_cast<QLXDlgString*>(p) != nullptr)
                vText.push_back(p);
            else if (dynamic_cast<QLXDlgCheckBox*>(p) != nullptr)
                pBox = p;
        }
        // The texts are used by position, so the count is fixed first: 0 is the expression, 1 the
        // category, 2 the title.
        ASSERT_EQ(vText.size(), 3u);
        ASSERT_NE(pBox, nullptr);
        for (const Case& c : kCases) {
            Type(vText[0], c.pExpr);
            ::SendMessage(pBox->Handle(), BM_SETCHECK, c.bSummarize ? BST_CHECKED : BST_UNCHECKED, 0);
            Type(vText[2], c.pTitle);
            QLXTestBoxes boxes;
            // The same table applies, again with true for refused, but here even the refused cases
            // must show no box.
            EXPECT_EQ(pNew->Validate(), c.pMessage != nullptr) << QLXTestNarrow(c.pExpr);
            if (c.pMessage != nullptr) {
                // The add button itself: nothing added, nothing pushed, nothing said.
                const size_t nRules = Course()->vRuleElems.size();
                // The button is pressed for refused values alone, so neither count may move. The
                // valid case stops at Validate and adds no rule either.
                const size_t nUndo = dlg.UndoCount();
                ASSERT_NE(pNew->AddButton(), nullptr);
                ::SendMessage(pNew->AddButton()->Handle(), BM_CLICK, 0, 0);
                EXPECT_EQ(Course()->vRuleElems.size(), nRules);
                EXPECT_EQ(dlg.UndoCount(), nUndo);
            }
            EXPECT_EQ(boxes.Count(), 0u);
        }
        // A type other than the one a cleared pane might fall back to is set first, so that its
        // survival can be seen.
        pNew->Fields().uType = LUMTRAKRuleElem::TypeEndsWith;
        pNew->Clear();
        EXPECT_EQ(pNew->Fields().uType, LUMTRAKRuleElem::TypeEndsWith) << "the match types stay";
        EXPECT_FALSE(pNew->Fields().bSummarize);

        // Write-protected rules show read-only, decided at every showing.
        LUMTRAKCourse* pCourse = Course();
        dlg.SelectSuspendedSet(1);
        dlg.ItemSelect(pRule);
        EXPECT_FALSE(pEdit->ReadOnly());
        dlg.ItemSelect(pElsewhere);
        // The flag is changed in the course header while another node is selected, so the next
        // showing of the rule is the first to see it.
        pCourse->hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectRule;
        dlg.ItemSelect(pRule);
        EXPECT_TRUE(pEdit->ReadOnly());
        EXPECT_TRUE(pEdit->Controls()[1]->DisplayOnly());
        dlg.ItemSelect(pElsewhere);
        pCourse->hdr.Course.eMiscFlags2 &= ~static_cast<uint32_t>(LUMTRAKHeader::ProtectRule);
        dlg.ItemSelect(pRule);
        EXPECT_FALSE(pEdit->ReadOnly());
        dlg.ItemSelect(pElsewhere);
    });
}

TEST_F(AsgnRulePanesTest, ConvertToRuleBuildsTheMatchingRuleOnceAndTheMenuConversionsSkipRuleWeights)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        RulesClear(dlg);
        LUMTRAKCourse* pCourse = Course();
        auto* pItem = static_cast<LUMNavAsgnItem*>(AsgnNode(dlg, L"Quiz-1"));
        ASSERT_NE(pItem, nullptr);
        QLXTestBoxes boxes;
        // The return value says whether a rule was made: true here, false for the duplicate
        // further down.
        ASSERT_TRUE(ConvertToRule(pItem));
        ASSERT_EQ(pCourse->vRuleElems.size(), 1u);
        const LUMTRAKRuleElem& r = *pCourse->vRuleElems[0];
        EXPECT_EQ(r.d.uType, LUMTRAKRuleElem::TypeExactly);
        EXPECT_EQ(r.d.tExpr.Get(), L"Quiz-1");
        EXPECT_EQ(r.d.uCatType, 1u);
        EXPECT_EQ(r.d.tCatExpr.Get(), L"Quizzes");
        EXPECT_EQ(r.d.bSummarize, 0);
        for (size_t i = 0; i < pCourse->vTasks.size(); ++i) {
            // Task 7 is expected at 25 although its weight carries the rule mark: converting a
            // single item takes each weight by value, marked or not. The menu conversion tested
            // below skips marked weights.
            const uint32_t uExpected = i == 2 ? 100 : i == 3 ? 50 : i == 7 ? 25 : 0;
            EXPECT_EQ(r.RuleRef(pCourse->vTasks[i]->Id())->Value(), uExpected) << i;
        }
        EXPECT_NE(RuleNode(0), nullptr) << "the rule has its node";
        EXPECT_EQ(boxes.Count(), 0u);

        EXPECT_FALSE(ConvertToRule(pItem));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Duplicate Rule Already Exists, Rule NOT Created or Updated"));
        EXPECT_EQ(pCourse->vRuleElems.size(), 1u);
        // Expression and category together make a rule a duplicate. With the item moved to
        // "Tests", the rule for "Quizzes" no longer matches it and a second one is made.
        Asgn(L"Quiz-1")->d.tCategory.Set(L"Tests");
        EXPECT_TRUE(ConvertToRule(pItem)) << "another category is another rule";
        EXPECT_EQ(pCourse->vRuleElems.size(), 2u);

        // The menu's conversion: weights Apply Rules set (the rule mark) are
        // not turned into rules; an existing rule is reused.
        boxes.Clear();
        LUMTRAKAsgnElem* pQuiz2 = Asgn(L"quiz-2");
        // Gives quiz-2 one plain weight and one that looks as if a rule had set it, so the rule
        // made from it must hold 20 for task 2 and 0 for task 3.
        pQuiz2->AsgnRef(pCourse->vTasks[2]->Id())->ValueSetRaw(20);
        pQuiz2->AsgnRef(pCourse->vTasks[3]->Id())->ValueSetRaw(30 | kRuleMark);
        menuConvertToRules();
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(RulesFor(L"Quiz-1"), 2u) << "the rule of its category now is reused";
        ASSERT_EQ(RulesFor(L"quiz-2"), 1u);
        // Lab-3 is inactive, yet its weight of 10 still makes a rule: this direction does not skip
        // inactive items.
        ASSERT_EQ(RulesFor(L"Lab-3"), 1u);
        const LUMTRAKRuleElem* pLab = nullptr;
        for (const LUMTRAKRuleElem* p : pCourse->vRuleElems)
            if (p->d.tExpr.Get() == L"Lab-3")
                pLab = p;
        EXPECT_EQ(pLab->RuleRef(pCourse->vTasks[2]->Id())->Value(), 10u);
        for (const LUMTRAKRuleElem* p : pCourse->vRuleElems) {
            if (p->d.tExpr.Get() != L"quiz-2")
                continue;
            EXPECT_EQ(p->RuleRef(pCourse->vTasks[2]->Id())->Value(), 20u);
            EXPECT_EQ(p->RuleRef(pCourse->vTasks[3]->Id())->Value(), 0u) << "the weight Apply Rules set is not taken";
        }
        EXPECT_NE(RuleNode(pCourse->vRuleElems.size() - 1), nullptr) << "the tree was rebuilt";

        // A course whose every weight Apply Rules set makes no rule.
        while (!pCourse->vRuleElems.empty()) {
            LUMTRAKRuleElem* p = pCourse->vRuleElems.back();
            pCourse->Delete(p);
            delete p;
        }
        dlg.RefreshRules();
        // Puts the rule mark on each weight that is not zero, so nothing is left for the menu
        // conversion to take. A task may have no reference for an element, hence the null test.
        for (LUMTRAKAsgnElem* p : pCourse->vAsgnElems)
            for (const LUMTRAKTask* t : pCourse->vTasks)
                if (LUMTRAKAsgnRef* w = p->AsgnRef(t->Id()); w != nullptr && w->Value() != 0)
                    w->FlagSet(true);
        menuConvertToRules();
        EXPECT_TRUE(pCourse->vRuleElems.empty());
    });
}

TEST_F(AsgnRulePanesTest, ConvertFromRulesCopiesWeightsKeepsTheRulesItCannotConvertAndRefusesProtectedCourses)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        RulesClear(dlg);
        LUMTRAKCourse* pCourse = Course();
        // Both this rule and the next match Quiz-1 and set task 5, to 30 and then to 40, so their
        // order decides the result: 40 must remain. The second rule is written in lower case and
        // has to match Quiz-1 as well as quiz-2.
        RuleAdd(L"Quiz-1", LUMTRAKRuleElem::TypeExactly, L"Quizzes", false, {{2, 70}, {5, 30}});
        RuleAdd(L"quiz", LUMTRAKRuleElem::TypeBeginsWith, L"", false, {{5, 40}});
        // A second rule for Quiz-1, this one summarizing. It cannot be turned into plain weights,
        // so it must stay, and its 10 for task 4 must not be copied.
        RuleAdd(L"Quiz-1", LUMTRAKRuleElem::TypeExactly, L"", true, {{4, 10}});
        RuleAdd(L"Nope", LUMTRAKRuleElem::TypeExactly, L"", false, {{4, 10}});
        RuleAdd(L"quiz-2", LUMTRAKRuleElem::TypeExactly, L"", false, {});
        RuleAdd(L"Lab-3", LUMTRAKRuleElem::TypeExactly, L"", false, {{4, 10}});
        dlg.RefreshRules();
        dlg.ItemSelect(RuleNode(0));

        // Protected rules, or a protected assignment list, are refused with
        // a message and nothing changes.
        {
            QLXTestBoxes boxes;
            pCourse->hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectRule;
            menuConvertFromRules();
            menuConvertToRules();
            EXPECT_FALSE(ConvertToRule(static_cast<LUMNavAsgnItem*>(AsgnNode(dlg, L"Quiz-1"))));
            pCourse->hdr.Course.eMiscFlags2 &= ~static_cast<uint32_t>(LUMTRAKHeader::ProtectRule);
            pCourse->hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectAsgnList;
            menuConvertFromRules();
            pCourse->hdr.Course.eMiscFlags2 &= ~static_cast<uint32_t>(LUMTRAKHeader::ProtectAsgnList);
            // Three refusals come from the protected rules, one for each conversion tried, and the
            // fourth from the protected assignment list. The rule flag was cleared before the list
            // flag was set, so each is tested alone.
            ASSERT_EQ(boxes.Count(), 4u);
            EXPECT_EQ(boxes.Shown()[3].tText, TEXT("Assignment List Is Write-Protected, Rules NOT Converted"));
            EXPECT_EQ(pCourse->vRuleElems.size(), 6u);
        }
        {
            // The answer has to be alive while the conversion runs, as some rules cannot be
            // converted and are reported; its scope ends right after.
            ErrorListAnswer answer;
            menuConvertFromRules();
        }
        // Kept: the summarising rule, the one matching nothing (Lab-3 is
        // inactive, "Nope" names no item) and the weightless one.
        std::vector<std::wstring> vLeft;
        // The "+" tells the summarizing rule from the plain one with the same expression, so the
        // list shows which of the two Quiz-1 rules was kept.
        for (const LUMTRAKRuleElem* p : pCourse->vRuleElems)
            vLeft.push_back(p->d.tExpr.Get() + (p->d.bSummarize ? L"+" : L""));
        EXPECT_EQ(vLeft, (std::vector<std::wstring>{L"Quiz-1+", L"Nope", L"quiz-2", L"Lab-3"}));
        EXPECT_EQ(Rules()->ChildCount(), 4u) << "no node names a deleted rule";
        const LUMTRAKAsgnElem* pQuiz1 = Asgn(L"Quiz-1");
        const LUMTRAKAsgnElem* pQuiz2 = Asgn(L"quiz-2");
        // Task 2 held a plain 100 before. The rule's 70 replaces it and takes the converted mark
        // instead of the rule mark.
        EXPECT_EQ(Weight(pQuiz1, 2), 70u | kConverted);
        EXPECT_EQ(Weight(pQuiz1, 5), 40u | kConverted) << "the later rule wins";
        EXPECT_EQ(Weight(pQuiz1, 3), 50u) << "a weight no rule sets stays";
        EXPECT_EQ(Weight(pQuiz1, 7), 25u | kRuleMark);
        EXPECT_EQ(Weight(pQuiz2, 5), 40u | kConverted);
        EXPECT_EQ(Weight(pQuiz1, 4), 0u) << "the summarising rule copies nothing";

        // Apply Rules afterwards (the program's own, through the plug-in
        // hosts without plug-ins) keeps the copied weights, drops what rules
        // had set and sets what the rules left set.
        lumtrakPlugInHostsInstall(*pLUMTRAKConfiguration);
        // The hosts are installed for this one command and removed again. What follows depends on
        // the marks: the converted 70 and 40 stay, the plain 50 stays, the rule-marked 25 falls to
        // 0, and the summarizing rule that was kept now sets its 10.
        DlgCommandRun(DlgCommand::ApplyRules, nullptr);
        lumtrakPlugInHostsRemove();
        EXPECT_EQ(Weight(pQuiz1, 2), 70u | kConverted);
        EXPECT_EQ(Weight(pQuiz1, 5), 40u | kConverted);
        EXPECT_EQ(Weight(pQuiz2, 5), 40u | kConverted);
        EXPECT_EQ(Weight(pQuiz1, 3), 50u);
        EXPECT_EQ(Weight(pQuiz1, 7), 0u) << "a weight a rule had set falls back";
        EXPECT_EQ(Weight(pQuiz1, 4), 10u | kRuleMark) << "the summarising rule still applies";
        EXPECT_EQ(pQuiz1->d.tSummarizeTitle.Get(), L"Total");
    });
}

TEST_F(AsgnRulePanesTest, EachConversionIsOneUndoStepThatGivesBackTheFile)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        RulesClear(dlg);
        LUMTRAKCourse* pCourse = Course();
        auto* pPane = dynamic_cast<DlgAsgnItemAssess*>(dlg.Page(pgDlgAsgnItemAssess));
        ASSERT_NE(pPane, nullptr);
        // In this mode an item is shown in the weight pane, which holds the button that the first
        // step presses.
        dlg.SelectSuspendedSet(-1);
        // Finds the button by its caption at each use. The return type is written out because one
        // return gives a button pointer and the other a plain nullptr.
        auto convertButton = [&]() -> QLXDlgButton* {
            for (int i = 0; i < pPane->ItemCount(); ++i)
                if (auto* b = dynamic_cast<QLXDlgButton*>(pPane->Item(i));
                    b != nullptr && QLXString(b->Caption()) == TEXT("Convert to Rule"))
                    return b;
            return nullptr;
        };
        auto fromRules = [] {
            ErrorListAnswer answer;
            DlgCommandRun(DlgCommand::ConvertFromRules, nullptr);
        };
        struct Step {
            const char* pName;
            const TCHAR* pUndo;
            std::function<void()> fChange;
        };
        // The steps build on one another: the button makes Quiz-1's rule, the menu adds the
        // missing ones to it, and the last step converts them back. Each step therefore has to end
        // with its change in place, not undone.
        const Step kSteps[] = {
            {"the pane's button", TEXT("Add Rule Item"),
             [&] {
                 dlg.ItemSelect(AsgnNode(dlg, L"Quiz-1"));
                 ASSERT_EQ(dlg.CurrentPane(), pPane);
                 ASSERT_NE(convertButton(), nullptr);
                 convertButton()->Click();
                 EXPECT_EQ(pCourse->vRuleElems.size(), 1u);
             }},
            {"to rules", TEXT("Convert to Rules"),
             [&] {
                 DlgCommandRun(DlgCommand::ConvertToRules, nullptr);
                 EXPECT_GT(pCourse->vRuleElems.size(), 1u) << "Lab-3's rule joins Quiz-1's";
             }},
            {"from rules", TEXT("Convert from Rules"), fromRules},
        };
        for (const Step& c : kSteps) {
            SCOPED_TRACE(c.pName);
            dlg.UndoPush(nullptr);
            paneundo::UndoOracle oracle(*pCourse, true);
            // The change draws new record ids from this counter. It is noted beforehand and set
            // back before the change runs again, so that the second run hands out the same ids as
            // the first and the results can be compared.
            const uint32_t uCounter = pCourse->hdr.Course.uNextRecordId;
            oracle.Check(c.fChange,
                         [&] {
                             ASSERT_EQ(dlg.UndoCount(), 1u);
                             EXPECT_EQ(dlg.UndoStack().UndoTop()->Description(), c.pUndo);
                             // The single undo must leave an empty stack, so the many rules and
                             // weights of one conversion cannot have been recorded as several
                             // steps.
                             dlg.Undo();
                             EXPECT_EQ(dlg.UndoCount(), 0u);
                         },
                         [&] {
                             pCourse->hdr.Course.uNextRecordId = uCounter;
                             c.fChange();
                         });
            dlg.UndoPush(nullptr);
        }
    });
}

TEST_F(AsgnRulePanesTest, AnItemEditAndARuleEditAreOneUndoStepEachThatRestoresTheFile)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        auto* pAsgnPane = dynamic_cast<DlgAsgnItemEdit*>(dlg.Page(pgDlgAsgnItemEdit));
        auto* pRulePane = dynamic_cast<DlgRuleItemEdit*>(dlg.Page(pgDlgRuleItemEdit));
        ASSERT_NE(pAsgnPane, nullptr);
        ASSERT_NE(pRulePane, nullptr);
        dlg.SelectSuspendedSet(1);
        LUMNavItem* pElsewhere = LUMNavCourse::pLastSelected;
        struct Step {
            const char* pName;
            LUMNavItem* pNode;
            QLXDlgItem* pField;
            const TCHAR* pText;
        };
        ASSERT_NE(RuleNode(0), nullptr);
        dlg.ItemSelect(RuleNode(0));
        ASSERT_EQ(dlg.CurrentPane(), pRulePane);
        dlg.ItemSelect(pElsewhere);
        // Node and field pointers are taken once and used through all steps, so neither an edit
        // nor its undo may replace these nodes or controls.
        const Step kSteps[] = {
            {"item description", AsgnNode(dlg, L"Quiz-1"), pAsgnPane->Controls()[1], TEXT("Changed quiz")},
            {"item id", AsgnNode(dlg, L"Quiz-1"), pAsgnPane->Controls()[0], TEXT("Quiz-9")},
            {"rule expression", RuleNode(0), pRulePane->Controls()[1], TEXT("QZ.2")},
        };
        for (const Step& c : kSteps) {
            SCOPED_TRACE(c.pName);
            ASSERT_NE(c.pNode, nullptr);
            paneundo::UndoOracle oracle(*Course());
            // Typing alone stores nothing; the value is written when the node is left, which is
            // also the moment the undo step appears.
            auto change = [&] {
                dlg.ItemSelect(c.pNode);
                Type(c.pField, c.pText);
                dlg.ItemSelect(pElsewhere);
                EXPECT_EQ(dlg.SelectedItem(), pElsewhere);
            };
            oracle.Check(change, [&] {
                ASSERT_EQ(dlg.UndoCount(), 1u);
                dlg.Undo();
                EXPECT_EQ(dlg.UndoCount(), 0u);
            });
            dlg.UndoPush(nullptr);
        }
        // A weight typed in the rule's list: the reference record the visit armed.
        RuleRefTaskList* pList = pRulePane->List();
        ASSERT_NE(pList, nullptr);
        paneundo::UndoOracle oracle(*Course());
        oracle.Check(
            [&] {
                dlg.ItemSelect(RuleNode(0));
                ASSERT_EQ(dlg.CurrentPane(), pRulePane);
                // The record is armed when the pane is shown and waits in its own slot. It becomes
                // a step on leaving if a weight was changed; the visits further down that change
                // none leave the count at 0.
                EXPECT_NE(dlg.UndoStack().UndoPending(DlgUndoSlot::Rule), nullptr) << "the visit armed its record";
                ASSERT_GE(pList->ItemCount(), 2);
                pList->ItemSelect(0);
                ASSERT_NE(pList->Field(), nullptr);
                ::SetWindowText(pList->Field()->Handle(), TEXT("7.25"));
                // Moving to another row commits the 7.25 typed in row 0, which is why the list
                // must have at least two rows.
                pList->ItemSelect(1);
                dlg.ItemSelect(pElsewhere);
                ASSERT_EQ(dlg.UndoCount(), 1u);
                EXPECT_EQ(dlg.UndoStack().UndoTop()->Description(), TEXT("Cross-Walk Rule Element"));
            },
            [&] {
                dlg.Undo();
                EXPECT_EQ(dlg.UndoCount(), 0u);
            });
        dlg.UndoPush(nullptr);

        // The segment box narrows the weights to the segment's tasks and keeps its choice.
        dlg.ItemSelect(RuleNode(0));
        ASSERT_EQ(dlg.CurrentPane(), pRulePane);
        DlgReportSegmentComboBox* pBox = pRulePane->SegmentBox();
        ASSERT_NE(pBox, nullptr);
        ASSERT_EQ(pBox->StringCount(), 2) << "one segment: no (all) entry";
        // The full row count is noted before filtering, so that choosing the blank entry at the
        // end can be shown to bring all rows back.
        const int nAll = pList->ItemCount();
        ::SendMessage(pBox->Handle(), CB_SETCURSEL, 1, 0);
        pBox->ChangeSelection();
        ASSERT_EQ(dlg.CurrentPane(), pRulePane);
        ASSERT_NE(pRulePane->Segment(), nullptr);
        ASSERT_EQ(pList->ItemCount(), 1);
        EXPECT_EQ(Course()->vTasks[static_cast<size_t>(pList->Item(0))]->Description(), L"Wear goggles");
        // Leaves the rule and comes back to it, to show that the segment choice belongs to the
        // pane and not to one visit.
        dlg.ItemSelect(pElsewhere);
        dlg.ItemSelect(RuleNode(0));
        EXPECT_EQ(pList->ItemCount(), 1) << "the choice is kept between visits";
        ::SendMessage(pBox->Handle(), CB_SETCURSEL, 0, 0);
        pBox->ChangeSelection();
        EXPECT_EQ(pRulePane->Segment(), nullptr);
        EXPECT_EQ(pList->ItemCount(), nAll);
        dlg.ItemSelect(pElsewhere);
        EXPECT_EQ(dlg.UndoCount(), 0u) << "choosing a segment changes nothing";
    });
}

TEST_F(AsgnRulePanesTest, TheWeightPaneListsAssessableTasksByKeyWordsAndWeightsAndConvertsToARule)
{
    InMain([&](DlgLUMTRAK& dlg, HWND hWnd) {
        auto* pPane = dynamic_cast<DlgAsgnItemAssess*>(dlg.Page(pgDlgAsgnItemAssess));
        ASSERT_NE(pPane, nullptr);
        RulesClear(dlg);
        dlg.SelectSuspendedSet(-1);
        LUMNavItem* pNode = AsgnNode(dlg, L"Quiz-1");
        ASSERT_NE(pNode, nullptr);
        LUMTRAKCourse* pCourse = Course();
        // Each row gives an index into the course's tasks, so the result can be compared directly
        // with the task numbers in the table below.
        auto rows = [&] {
            std::vector<size_t> v;
            for (int i = 0; i < pPane->List()->ItemCount(); ++i)
                v.push_back(static_cast<size_t>(pPane->List()->Item(i)));
            return v;
        };
        std::vector<size_t> vAssessable;
        for (size_t i = 0; i < pCourse->vTasks.size(); ++i)
            if (pCourse->vTasks[i]->IsAssessable(*pCourse))
                vAssessable.push_back(i);
        // Without a task that cannot be assessed, the first case would pass even if the list left
        // nothing out.
        ASSERT_LT(vAssessable.size(), pCourse->vTasks.size()) << "the fixture has tasks that cannot be assessed";
        // With the box ticked just the tasks that Quiz-1 gives a weight remain: 2, 3 and 7, the
        // last one although a rule is marked as having set it. Key words and box work together, so
        // "bench" with the box ticked leaves task 3.
        const struct {
            const TCHAR* pKeyWords;
            bool bOnly;
            std::vector<size_t> vRows;
        } kCases[] = {
            {TEXT(""), false, vAssessable},
            {TEXT(""), true, {2, 3, 7}},
            {TEXT("goggles"), false, {2}},
            {TEXT("bench"), true, {3}},
        };
        dlg.ItemSelect(pNode);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        // What the user types and ticks takes effect with the Filter button.
        QLXDlgItem* pKeyWords = nullptr;
        QLXDlgItem* pOnly = nullptr;
        QLXDlgButton* pFilter = nullptr;
        // The three controls are told apart by their classes, so the search does not depend on
        // their order in the pane.
        for (int i = 0; i < pPane->ItemCount(); ++i) {
            QLXDlgItem* p = pPane->Item(i);
            if (dynamic_cast<KeyWordsString*>(p) != nullptr)
                pKeyWords = p;
            else if (dynamic_cast<OnlyListCheckBox*>(p) != nullptr)
                pOnly = p;
            else if (dynamic_cast<FilterButton*>(p) != nullptr)
                pFilter = static_cast<QLXDlgButton*>(p);
        }
        ASSERT_TRUE(pKeyWords != nullptr && pOnly != nullptr && pFilter != nullptr);
        for (const auto& c : kCases) {
            Type(pKeyWords, c.pKeyWords);
            ::SendMessage(pOnly->Handle(), BM_SETCHECK, c.bOnly ? BST_CHECKED : BST_UNCHECKED, 0);
            pFilter->Click();
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            EXPECT_EQ(rows(), c.vRows) << QLXTestNarrow(c.pKeyWords) << c.bOnly;
        }
        EXPECT_NE(dlg.UndoStack().UndoPending(DlgUndoSlot::Asgn), nullptr) << "a weight record is armed";
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_asgn_item_weights.bmp"));
        // The pane's button converts the item shown.
        QLXDlgButton* pConvert = nullptr;
        for (int i = 0; i < pPane->ItemCount(); ++i)
            if (auto* b = dynamic_cast<QLXDlgButton*>(pPane->Item(i)); b != nullptr && QLXString(b->Caption()) == TEXT("Convert to Rule"))
                pConvert = b;
        ASSERT_NE(pConvert, nullptr);
        // Quiz-1 is still the item shown, whatever the filter was last set to, so the button must
        // make exactly one rule, and for that item.
        pConvert->Click();
        ASSERT_EQ(pCourse->vRuleElems.size(), 1u);
        EXPECT_EQ(pCourse->vRuleElems[0]->d.tExpr.Get(), L"Quiz-1");
        EXPECT_EQ(dlg.CurrentPane(), pPane) << "the selection and the pane stay";
    });
}

TEST_F(AsgnRulePanesTest, TheMatchPaneListsActiveElementsWithTheRulesPicksAndKeepsItsColumns)
{
    InMain([&](DlgLUMTRAK& dlg, HWND hWnd) {
        auto* pPane = dynamic_cast<DlgRuleItemMatch*>(dlg.Page(pgDlgRuleItemMatch));
        ASSERT_NE(pPane, nullptr);
        RulesClear(dlg);
        // The rule has no weights and no category; this pane shows just which assignments its
        // expression picks. Refreshing afterwards gives it the node that is selected below.
        RuleAdd(L"quiz", LUMTRAKRuleElem::TypeBeginsWith, L"", false, {});
        dlg.RefreshRules();
        LUMNavItem* pRule = RuleNode(0);
        ASSERT_NE(pRule, nullptr);
        LUMTRAKCourse* pCourse = Course();
        dlg.SelectSuspendedSet(9);
        dlg.ItemSelect(pRule);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        RuleMatchAsgnList* pList = pPane->List();
        EXPECT_EQ(dlg.UndoStack().UndoPending(DlgUndoSlot::Rule), nullptr) << "nothing here can be changed";
        for (QLXDlgItem* p : pPane->Controls())
            EXPECT_TRUE(p->DisplayOnly());
        auto rows = [&] {
            std::vector<size_t> v;
            for (int i = 0; i < pList->ItemCount(); ++i)
                v.push_back(static_cast<size_t>(pList->Item(i)));
            return v;
        };
        // The fixture's own elements come first, then the test's: HW
        // (category), HW.1 (heading), Quiz-1, quiz-2, Lab-3 (inactive).
        auto at = [&](const wchar_t* pId) {
            // Turns an id into its place in the course's element list, by exact case. The failure
            // does not stop the test, so an index still has to be returned.
            for (size_t i = 0; i < pCourse->vAsgnElems.size(); ++i)
                if (pCourse->vAsgnElems[i]->d.tId.Get() == pId)
                    return i;
            ADD_FAILURE() << "no element " << QLXTestNarrow(QLXStringFromW(pId));
            return size_t{0};
        };
        std::vector<size_t> vActive;
        for (size_t i = 0; i < pCourse->vAsgnElems.size(); ++i)
            if (pCourse->vAsgnElems[i]->IsActive())
                vActive.push_back(i);
        // Exactly one element is inactive, Lab-3, so the list must be one row shorter than the
        // course.
        EXPECT_EQ(vActive.size() + 1, pCourse->vAsgnElems.size());
        EXPECT_EQ(rows(), vActive) << "inactive elements are not listed";

        // Each element's texts, whatever the filter: "yes" only for active items.
        const struct {
            const wchar_t* pId;
            const TCHAR* pMatch;
            bool bBold;
        } kShown[] = {
            {L"HW", TEXT("-"), true}, {L"HW.1", TEXT("-"), true}, {L"Quiz-1", TEXT("yes"), false},
            {L"quiz-2", TEXT("yes"), false}, {L"Lab-3", TEXT("-"), false}, {L"QZ.1.1", TEXT("-"), false},
        };
        // DisplayFields fills four columns in one call: 0 is the id, 2 the description, 3 the
        // match mark.
        std::vector<std::vector<TCHAR>> vBuffers(4, std::vector<TCHAR>(4096));
        TCHAR* aText[4] = {vBuffers[0].data(), vBuffers[1].data(), vBuffers[2].data(), vBuffers[3].data()};
        HDC hDC = ::GetDC(pList->Handle());
        HFONT hBold = lumtrakFindBoldFont(hDC);
        for (const auto& k : kShown) {
            SCOPED_TRACE(QLXTestNarrow(QLXStringFromW(k.pId)));
            const LPARAM i = static_cast<LPARAM>(at(k.pId));
            pList->DisplayFields(aText, i, 0);
            EXPECT_EQ(QLXStringToW(aText[0]), k.pId);
            EXPECT_EQ(QLXStringToW(aText[2]), pCourse->vAsgnElems[static_cast<size_t>(i)]->d.tDescription.Get());
            EXPECT_EQ(QLXString(aText[3]), k.pMatch);
            ::SelectObject(hDC, ::GetStockObject(SYSTEM_FONT));
            // The stock font selected just above clears what the element before left in the device
            // context, so a bold font found afterwards was chosen for this one.
            pList->FontSelect(hDC, i, 0, 0);
            EXPECT_EQ(::GetCurrentObject(hDC, OBJ_FONT) == hBold, k.bBold);
        }
        ::ReleaseDC(pList->Handle(), hDC);

        // Key words and the only-list box take effect with the Filter button.
        QLXDlgItem* pKeyWords = nullptr;
        QLXDlgItem* pOnly = nullptr;
        QLXDlgButton* pFilter = nullptr;
        for (int i = 0; i < pPane->ItemCount(); ++i) {
            QLXDlgItem* p = pPane->Item(i);
            if (dynamic_cast<KeyWordsString*>(p) != nullptr)
                pKeyWords = p;
            else if (dynamic_cast<OnlyListCheckBox*>(p) != nullptr)
                pOnly = p;
            else if (dynamic_cast<FilterButton*>(p) != nullptr)
                pFilter = static_cast<QLXDlgButton*>(p);
        }
        ASSERT_TRUE(pKeyWords != nullptr && pOnly != nullptr && pFilter != nullptr);
        // One matching word is enough: "goggles about" finds the quizzes through "About" although
        // neither mentions goggles. "about" leaves out Lab-3, whose description has the word too,
        // because it is inactive. The box keeps the elements that the rule picks.
        const struct {
            const TCHAR* pKeyWords;
            bool bOnly;
            std::vector<size_t> vRows;
        } kCases[] = {
            {TEXT("hw"), false, {at(L"HW"), at(L"HW.1")}},
            {TEXT(""), true, {at(L"Quiz-1"), at(L"quiz-2")}},
            {TEXT("about"), false, {at(L"HW"), at(L"HW.1"), at(L"Quiz-1"), at(L"quiz-2")}},
            {TEXT("goggles about"), true, {at(L"Quiz-1"), at(L"quiz-2")}},
        };
        for (const auto& c : kCases) {
            Type(pKeyWords, c.pKeyWords);
            ::SendMessage(pOnly->Handle(), BM_SETCHECK, c.bOnly ? BST_CHECKED : BST_UNCHECKED, 0);
            pFilter->Click();
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            EXPECT_EQ(rows(), c.vRows) << QLXTestNarrow(c.pKeyWords) << c.bOnly;
        }

        // Giving the list the focus with nothing selected selects row 0.
        pList->ItemSelectNone();
        ::SetFocus(pKeyWords->Handle());
        ::SetFocus(pList->Handle());
        // The focus went to the key words first, so the list really gains it and does not merely
        // keep it.
        EXPECT_EQ(pList->ItemFindSelected(), 0);

        // The tip: the whole description (not cut to the column's 250
        // characters).
        pCourse->vAsgnElems[at(L"Quiz-1")]->d.tDescription.Set(std::wstring(300, L'd').c_str());
        QLXString tTip;
        EXPECT_TRUE(pList->TipFor(static_cast<LPARAM>(at(L"Quiz-1")), tTip));
        // A description of 300 characters is longer than the column shows, so a tip taken from the
        // cell's text would come out shorter.
        EXPECT_EQ(tTip.size(), 300u);
        // Valid indexes run from 0 to the element count less one. Both neighbours of that range
        // are tried, and the thrown text must name the condition that was broken.
        EXPECT_NE(QLXTestThrown([&] { pList->TipFor(-1, tTip); }).find(TEXT("iItem<0")), QLXString::npos);
        EXPECT_NE(QLXTestThrown([&] { pList->TipFor(static_cast<LPARAM>(pCourse->vAsgnElems.size()), tTip); })
                      .find(TEXT("iItem>=pCourse->vAsgnElems.size()")),
                  QLXString::npos);
        // Hovering: the row's whole description, wrapped at half the screen;
        // below the last row no tip.
        RECT r{};
        RECT rList{};
        ::GetClientRect(pList->Handle(), &rList);
        pList->ItemRect(0, &r, LVIR_BOUNDS);
        NMTTDISPINFO tRequest{};
        // Asks for the tip at a point inside row 0, halfway down the row and slightly in from its
        // left edge.
        pList->ToolTipText(&tRequest, r.left + 4, (r.top + r.bottom) / 2);
        ASSERT_NE(tRequest.lpszText, nullptr);
        EXPECT_EQ(QLXStringToW(tRequest.lpszText),
                  pCourse->vAsgnElems[static_cast<size_t>(pList->Item(0))]->d.tDescription.Get());
        // The tip window may not exist, in which case the wrapping width is not checked.
        if (pLUMTRAKToolTipTrack != nullptr && pLUMTRAKToolTipTrack->Handle() != nullptr) {
            EXPECT_EQ(::SendMessage(pLUMTRAKToolTipTrack->Handle(), TTM_GETMAXTIPWIDTH, 0, 0),
                      QLXApp::ScreenWidth() / 2);
        }
        pList->ItemRect(pList->ItemCount() - 1, &r, LVIR_BOUNDS);
        // The point tested next lies 2 pixels below the last row. It has to be within the client
        // area, or the empty tip would say nothing about the space under the rows.
        ASSERT_LT(r.bottom + 2, rList.bottom) << "the list has room below its rows";
        NMTTDISPINFO tBelow{};
        pList->ToolTipText(&tBelow, r.left + 4, r.bottom + 2);
        EXPECT_EQ(tBelow.lpszText, nullptr);

        // Dragging or double-clicking a divider, told in wide or 8-bit form,
        // leaves every width; the pane's own stretching still works.
        std::vector<int> vWidths;
        for (int j = 0; j < 4; ++j)
            vWidths.push_back(pList->ColWidth(j));
        // A header control reports in wide or 8-bit form, so both codes of each pair are tried.
        // The first six announce a change that can still be refused; the other six merely tell of
        // something done.
        const UINT kCodes[] = {HDN_BEGINTRACKW, HDN_BEGINTRACKA, HDN_TRACKW, HDN_TRACKA, HDN_ITEMCHANGINGW,
                               HDN_ITEMCHANGINGA, HDN_DIVIDERDBLCLICKW, HDN_DIVIDERDBLCLICKA, HDN_ITEMDBLCLICKW,
                               HDN_ITEMDBLCLICKA, HDN_ENDTRACKW, HDN_ENDTRACKA};
        for (UINT uCode : kCodes) {
            for (int j = 0; j < 4; ++j) {
                // Proposes a width of 5 pixels, which would show in the comparison after the loop
                // if any column took it.
                HDITEM tItem{};
                tItem.mask = HDI_WIDTH;
                tItem.cxy = 5;
                NMHEADER tNotify{};
                tNotify.hdr.hwndFrom = pList->Header();
                tNotify.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(pList->Header()));
                tNotify.hdr.code = uCode;
                tNotify.iItem = j;
                tNotify.pitem = &tItem;
                const LRESULT lr = ::SendMessage(pList->Handle(), WM_NOTIFY, tNotify.hdr.idFrom,
                                                 reinterpret_cast<LPARAM>(&tNotify));
                // Returning nonzero to these notifications is how a list's header is told not to
                // begin the drag or make the change. The remaining codes have nothing to refuse
                // and must return 0.
                const bool bRefusing = uCode == HDN_BEGINTRACKW || uCode == HDN_BEGINTRACKA || uCode == HDN_TRACKW ||
                                       uCode == HDN_TRACKA || uCode == HDN_ITEMCHANGINGW ||
                                       uCode == HDN_ITEMCHANGINGA;
                EXPECT_EQ(lr, bRefusing ? 1 : 0) << uCode;
            }
        }
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(pList->ColWidth(j), vWidths[static_cast<size_t>(j)]) << j;
        // The pane may set widths itself when it resizes. Column 0 must come out as before, and
        // the guard against the user's dragging has to be on once Resize returns.
        pPane->Resize();
        EXPECT_EQ(pList->ColWidth(0), vWidths[0]);
        EXPECT_TRUE(bLUMListColumnGuard);

        // The filter is cleared first, as the last case left just two rows and row 2 would not
        // exist.
        Type(pKeyWords, TEXT(""));
        ::SendMessage(pOnly->Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
        pFilter->Click();
        pList->ItemSelect(2);
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_rule_match.bmp"));
        // The row chosen is chosen again at the next visit.
        dlg.ItemSelect(Rules());
        dlg.ItemSelect(pRule);
        EXPECT_EQ(pList->ItemFindSelected(), 2);
        dlg.SelectSuspendedSet(1);
    });
}
