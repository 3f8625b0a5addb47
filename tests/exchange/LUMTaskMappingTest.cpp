// The task mapping of the curriculum cross-walk imports, run on courses in
// memory with the mapping dialog answered through the modal seam, and once
// from the Import menu in the main window.
#include <functional>
#include <string>
#include <vector>

#include "exchange/courses/DlgMapTask.h"
#include "exchange/courses/LUMTaskMapping.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgButton.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKTaskMapItem.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "tests/exchange/LUMExchangeCoursesFixture.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/model/CrossWalkTestCourse.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

namespace {

using exchangetest::Press;

// One task of a test's list. The level alone places it: a task belongs to the nearest heading and
// category before it.
struct Row {
    TestLevel e;
    const wchar_t* pText;
    bool bCrossWalked = false;
};

// Tasks by level and text; each master task marked cross-walked gets a
// reference of one curriculum element; every task gets a GUID of its text.
void Fill(CrossWalkTestCourse& c, const std::vector<Row>& vRows)
{
    // Made at the first cross-walked row and shared by the rest, so a list without such rows gets
    // no element at all.
    LUMTRAKCurrElem* pElem = nullptr;
    for (const Row& r : vRows) {
        LUMTRAKTask* t = c.Task(r.pText, r.e);
        // The prefix and text show in a later check which master task a GUID was taken from. Tasks
        // of equal text get equal GUIDs.
        t->d.wGUID.Set(std::wstring(L"G-") + r.pText);
    }
    for (size_t i = 0; i < vRows.size(); i++)
        if (vRows[i].bCrossWalked) {
            if (pElem == nullptr)
                pElem = c.Elem<LUMTRAKCurrElem>(L"Standard");
            // Row i is matched with task i, which is true only if the course was empty before.
            // Tests that fill a course a second time call Prune first.
            pElem->CurrRef(c.vTasks[i]->Id())->ValueSet(2);
        }
    // the walk structure rests on the no-children flags being right
    for (size_t i = 0; i < c.vTasks.size(); i++) {
        LUMTRAKTask* t = c.vTasks[i];
        // A category or heading at the very end has nothing after it and so counts as having no
        // children. In kList "Safety" is followed by a heading, which makes its flag false.
        const bool bNext = i + 1 < c.vTasks.size();
        if (t->IsCategory())
            t->d.bNoChildren = !bNext || c.vTasks[i + 1]->IsCategory();
        else if (t->IsHeading())
            t->d.bNoChildren = !bNext || c.vTasks[i + 1]->IsHeading();
    }
    // the numbers a loaded course has
    c.AssignTaskNumbers();
}

// Fixture for the mapping on two courses in memory. Map runs it and notes what each dialog showed;
// the pairs found are then read from vChildren of the original tasks.
class TaskMappingTest : public qlxui::UiTest {
protected:
    // Runs the mapping; fDialog answers each mapping dialog (n counts from 0).
    void Map(const std::function<void(DlgMapTask&, HWND, int n)>& fDialog = {})
    {
        // The seam's answer lasts as long as this object, that is for this one call of Map. Other
        // dialogs than the mapping are closed.
        qlxui::ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
            auto* p = dynamic_cast<DlgMapTask*>(pDialog);
            if (p == nullptr) {
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return;
            }
            // Summaries and original labels pile up over the dialogs, so index 0 is from the first
            // one. vMasterShown is cleared each time and ends up with the last.
            vSummaries.push_back(p->tSummary);
            const int n = iDialogs++;
            // the tree selects its first task when it takes the focus
            p->pOriginalTree->SelectNone();
            // Selecting a task also checks its partners, so the checks are cleared along with the
            // selection and each answer starts from nothing chosen.
            p->CheckedClear();
            for (DlgMapTaskItem* pItem : p->pOriginalTree->vItems)
                vOriginalLabels.push_back(pItem->tLabel);
            vMasterShown.clear();
            // The number is the state of the box: -1 for an item without one, 0 for unchecked, 1
            // for checked.
            for (DlgMapTaskItem* pItem : p->pMasterTree->vItems)
                vMasterShown.push_back({QLXStringFromW(pItem->pTask->Description()), p->pMasterTree->CheckStateGet(pItem)});
            // An answer passed in has to end the dialog itself; without one, "Done" does it.
            if (fDialog)
                fDialog(*p, hWnd, n);
            else
                Press(*p, TEXT("Done"));
        });
        // A throw is kept in e, and the boxes are copied in either case.
        e = QLXTestCatch([&] { lumtrakyMapTasks(original, master); });
        // Takes all boxes shown since the collector was last cleared. A test that calls Map again
        // and compares the boxes has to clear both the collector and vBoxes.
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            vBoxes.push_back(b.tText);
    }
    // Looks among the items the tree shows now, by the exact text, and takes the first. A master
    // task that is already mapped may be gone from its tree; then the test is marked as failed and
    // nullptr comes back.
    static DlgMapTaskItem* Item(DlgMapTaskTree* pTree, const wchar_t* pText)
    {
        for (DlgMapTaskItem* p : pTree->vItems)
            if (p->pTask->Description() == pText)
                return p;
        ADD_FAILURE() << "no item " << QLXTestNarrow(QLXStringFromW(pText));
        return nullptr;
    }
    // The texts of the master tasks paired with original task i, joined by semicolons in the order
    // they were paired. An empty text means no partner.
    std::wstring Partners(size_t i) const
    {
        std::wstring t;
        for (const LUMTRAKTask* m : original.vTasks[i]->vChildren)
            t += (t.empty() ? L"" : L";") + m->Description();
        return t;
    }

    // Both stay in memory: the file names are given, but nothing here saves them.
    CrossWalkTestCourse original{TEXT("original.lum")};
    CrossWalkTestCourse master{TEXT("master.lum")};
    QLXTestBoxes boxes;
    QLXTestError e;
    int iDialogs = 0;
    std::vector<QLXString> vSummaries;
    std::vector<QLXString> vOriginalLabels;
    std::vector<std::pair<QLXString, int>> vMasterShown;
    std::vector<QLXString> vBoxes;
};

// Both courses can be filled from this one list, and its index is then the index of the task in
// either.
const std::vector<Row> kList = {
    {LevelCategory, L"Safety"}, {LevelHeading, L"Shop"}, {LevelItem, L"Wear goggles", true},
    {LevelItem, L"Sweep floor", true}, {LevelCategory, L"Welding"}, {LevelHeading, L"Arc"}, {LevelItem, L"Strike arc", true},
};

TEST_F(TaskMappingTest, AnIdenticalMasterMapsEveryTaskWithoutTheDialogAndHandsOverItsGUIDs)
{
    Fill(original, kList);
    Fill(master, kList);
    // Replaces the GUIDs Fill has given, which would equal the master's, so that any "G-" found
    // afterwards must have come from the master.
    for (LUMTRAKTask* t : original.vTasks)
        t->d.wGUID.Set(L"old");
    Map();
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    // Every cross-walked master task found its partner, so nothing is left to ask.
    EXPECT_EQ(iDialogs, 0);
    EXPECT_TRUE(vBoxes.empty());
    for (size_t i = 0; i < original.vTasks.size(); i++) {
        ASSERT_EQ(original.vTasks[i]->vChildren.size(), 1u) << i;
        // The pairs are pointers to the master's own tasks. Comparing them, not the texts, shows
        // that task i went to task i.
        EXPECT_EQ(original.vTasks[i]->vChildren[0], master.vTasks[i]);
        EXPECT_EQ(original.vTasks[i]->d.wGUID.Get(), std::wstring(L"G-") + kList[i].pText);
        EXPECT_TRUE(original.vTasks[i]->d.wGUIDLocal.IsEmpty());
    }
    EXPECT_EQ(master.hdr.Course.eTaskNumbering, 1) << "the master shows padded outline numbers";
    // Takes the pairs off again; vChildren is used here for the mapping only while it lasts.
    lumtrakyClearTaskMaps(original, master);
    EXPECT_TRUE(original.vTasks[0]->vChildren.empty());
}

TEST_F(TaskMappingTest, CaseMattersOnlyOutsideTheWalkAndTheDialogOffersTheUnmappedCrossWalk)
{
    // "Safety" and "wear goggles" differ from the master in case alone. The one is a category met
    // by the walk; the other has its counterpart under another heading, where only the text pass
    // could find it.
    Fill(original, {{LevelCategory, L"Safety"}, {LevelHeading, L"Shop"}, {LevelItem, L"wear goggles"},
                    {LevelHeading, L"Yard"}, {LevelItem, L"Rake"}});
    Fill(master, {{LevelCategory, L"SAFETY"}, {LevelHeading, L"Shop"}, {LevelItem, L"Sweep"},
                  {LevelHeading, L"Lab"}, {LevelItem, L"Wear Goggles", true}, {LevelItem, L"Idle"}});
    Map();
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_EQ(Partners(0), L"SAFETY") << "a category differing in case is paired by the walk";
    EXPECT_EQ(Partners(1), L"Shop");
    EXPECT_EQ(Partners(2), L"") << "the text pass compares with case";
    // Without this stop, the summary below would be read from an empty vector when no dialog came.
    ASSERT_EQ(iDialogs, 1);
    // Safety and Shop are the two mapped on either side. The one cross-walked task without a
    // partner is "Wear Goggles", and it is the reason the dialog opens.
    EXPECT_EQ(vSummaries[0], QLXString(TEXT("Original Mapped: 2/5, Master Mapped: 2/6, Master Cross-Walked Unmapped: 1")));
    // Only the cross-walked unmapped task is offered, under its heading and
    // category (which keep no box); the task without references is gone.
    const std::vector<std::pair<QLXString, int>> vExpect = {
        {TEXT("SAFETY"), -1}, {TEXT("Lab"), -1}, {TEXT("Wear Goggles"), 0}};
    EXPECT_EQ(vMasterShown, vExpect);
    // The labels of both trees are put together with the original's numbering mode, so the
    // expected numbers use it too.
    const uint8_t eMode = original.TaskNumbering();
    // A label is the count of partners in brackets, the number and text, and then the partners'
    // numbers. Without a partner the count is 0 and the braces are left out, as the next check
    // shows.
    EXPECT_EQ(vOriginalLabels[0], TEXT("(1) ") + QLXStringFromW(original.vTasks[0]->NumberAndDescription(eMode)) +
                                      TEXT(" {Mapped To:") + QLXStringFromW(master.vTasks[0]->NumberString(eMode)) + TEXT("}"));
    EXPECT_EQ(vOriginalLabels[2], TEXT("(0) ") + QLXStringFromW(original.vTasks[2]->NumberAndDescription(eMode)));
    // unmapped tasks lose the GUID and get a local one
    EXPECT_TRUE(original.vTasks[2]->d.wGUID.IsEmpty());
    EXPECT_FALSE(original.vTasks[2]->d.wGUIDLocal.IsEmpty());
    // The GUID comes from the master's task, in the master's spelling, though the texts differ in
    // case.
    EXPECT_EQ(original.vTasks[0]->d.wGUID.Get(), L"G-SAFETY");
}

// The master has "Head" with an "Item" below it twice, and nothing tells the two apart, so both
// pairs are kept.
TEST_F(TaskMappingTest, AHeadingAgreeingWithTwoKeepsBothAndItsDoublyPairedTaskCountsUnmapped)
{
    Fill(original, {{LevelCategory, L"Cat"}, {LevelHeading, L"Head"}, {LevelItem, L"Item"},
                    {LevelHeading, L"Other"}, {LevelItem, L"Only"}});
    Fill(master, {{LevelCategory, L"Cat"}, {LevelHeading, L"Head"}, {LevelItem, L"Item"}, {LevelHeading, L"Head"},
                  {LevelItem, L"Item"}, {LevelHeading, L"Other"}, {LevelItem, L"Only", true}, {LevelItem, L"Spare", true}});
    Map();
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_EQ(Partners(1), L"Head;Head");
    EXPECT_EQ(Partners(2), L"Item;Item");
    ASSERT_EQ(iDialogs, 1);
    const uint8_t eMode = original.TaskNumbering();
    // With two partners the count is 2, and their numbers are joined by a semicolon in master
    // order.
    EXPECT_EQ(vOriginalLabels[2], TEXT("(2) ") + QLXStringFromW(original.vTasks[2]->NumberAndDescription(eMode)) +
                                      TEXT(" {Mapped To:") + QLXStringFromW(master.vTasks[2]->NumberString(eMode)) +
                                      TEXT(";") + QLXStringFromW(master.vTasks[4]->NumberString(eMode)) + TEXT("}"));
    // An original task counts as mapped with exactly one partner: Cat, Other and Only do, Head and
    // Item with two each do not. On the master's side having a partner is enough, so all but
    // "Spare" count, 7 of 8.
    EXPECT_EQ(vSummaries[0], QLXString(TEXT("Original Mapped: 3/5, Master Mapped: 7/8, Master Cross-Walked Unmapped: 1")));
    // Two partners give no single GUID to take over, so the task is treated like an unmapped one.
    EXPECT_TRUE(original.vTasks[2]->d.wGUID.IsEmpty());
    EXPECT_FALSE(original.vTasks[2]->d.wGUIDLocal.IsEmpty());

    // Under a category paired twice, a heading's partners are narrowed by its
    // tasks' partners, and the category by the heading's.
    original.Prune();
    master.Prune();
    // "Item" occurs once in the master, below the first "Head". That settles the heading on the
    // first, and the heading in turn settles the category on the first "Cat".
    Fill(original, {{LevelCategory, L"Cat"}, {LevelHeading, L"Head"}, {LevelItem, L"Item"}});
    Fill(master, {{LevelCategory, L"Cat"}, {LevelHeading, L"Head"}, {LevelItem, L"Item"}, {LevelHeading, L"Head"},
                  {LevelItem, L"Else", true}, {LevelCategory, L"Cat"}, {LevelHeading, L"Misc"}, {LevelItem, L"Thing", true}});
    iDialogs = 0;
    Map();
    ASSERT_EQ(original.vTasks[1]->vChildren.size(), 1u);
    // Compared as pointers, since both headings have the same text and Partners could not tell
    // them apart.
    EXPECT_EQ(original.vTasks[1]->vChildren[0], master.vTasks[1]);
    ASSERT_EQ(original.vTasks[0]->vChildren.size(), 1u);
    EXPECT_EQ(original.vTasks[0]->vChildren[0], master.vTasks[0]);
}

// The master task "Goggles" is what the user pairs "Eye care" with.
const std::vector<Row> kOriginalHand = {{LevelCategory, L"Safety"}, {LevelHeading, L"Shop"}, {LevelItem, L"Eye care"}};
// Neither cross-walked task has a counterpart by text, so the dialog opens. After "Goggles" is
// paired by hand, "Gloves" is still unmapped and opens it again in a repeated run.
const std::vector<Row> kMasterHand = {{LevelCategory, L"Safety"}, {LevelHeading, L"Shop"}, {LevelItem, L"Goggles", true},
                                      {LevelItem, L"Gloves", true}};

TEST_F(TaskMappingTest, MapThenRepeatPairsAtOnceMapThenDoneAtTheNextRunAndThePairsAreStored)
{
    // The two ways to end the dialog after a pair was made. "Repeat" runs the mapping again with
    // the pair applied, so a second dialog comes and the partner is there at the end; "Done" ends
    // with the pair stored but not yet applied.
    struct Case {
        const TCHAR* pEnd;
        int iDialogs;
        const wchar_t* pPartner;
    } cases[] = {{TEXT("Repeat"), 2, L"Goggles"}, {TEXT("Done"), 1, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QLXTestNarrow(c.pEnd));
        // Both courses are emptied first, so that the indexes of the rows and tasks agree again in
        // Fill.
        original.Prune();
        master.Prune();
        Fill(original, kOriginalHand);
        Fill(master, kMasterHand);
        iDialogs = 0;
        vSummaries.clear();
        boxes.Clear();
        vBoxes.clear();
        Map([&](DlgMapTask& r, HWND, int n) {
            if (n == 0) {
                // The original task is selected before the box is set, because a selection changes
                // the checks itself.
                r.pOriginalTree->Select(Item(r.pOriginalTree, L"Eye care"));
                r.pMasterTree->CheckStateSet(Item(r.pMasterTree, L"Goggles"), 1);
                // Notes the pair and shows it in a box; the box comes once in both cases.
                r.Map();
                Press(r, c.pEnd);
                return;
            }
            // the next cycle: the pair applies, the partner is checked on selection
            r.pOriginalTree->Select(Item(r.pOriginalTree, L"Eye care"));
            EXPECT_EQ(r.vChecked.size(), 0u) << "the partner is mapped now and left the master tree";
            Press(r, TEXT("Done"));
        });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_EQ(iDialogs, c.iDialogs);
        EXPECT_EQ(vBoxes, std::vector<QLXString>{TEXT("Eye care -> Goggles")});
        EXPECT_EQ(Partners(2), c.pPartner);
        ASSERT_EQ(original.vTaskMapItems.size(), 1u);
        // Looks at the stored record as raw bytes, because its layout must stay as it is for the
        // pairs in course files to remain readable.
        const auto* pBytes = reinterpret_cast<const uint8_t*>(&original.vTaskMapItems[0]->d);
        EXPECT_EQ(pBytes[18], 0);
        EXPECT_EQ(pBytes[19], 0);
        std::wstring tOriginal(4, L'\0');
        // Offset 21 is odd, so the text is copied out instead of being read through a wchar_t
        // pointer. Eight bytes are four characters, "Eye "; the 14 bytes below are the seven of
        // "Goggles".
        std::memcpy(tOriginal.data(), pBytes + 21, 8);
        std::wstring tMaster(7, L'\0');
        std::memcpy(tMaster.data(), pBytes + 4136, 14);
        EXPECT_EQ(tOriginal, L"Eye ");
        EXPECT_EQ(tMaster, L"Goggles");
        EXPECT_NE(original.vTaskMapItems[0]->d.uRecordId, 0u);
    }
}

TEST_F(TaskMappingTest, SavedPairsSurviveTheCourseFileAndEraseForgetsThem)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("original.lum");
    {
        CrossWalkTestCourse saved(tPath.c_str());
        Fill(saved, kOriginalHand);
        TaskMapItem::Pairs v;
        // The same pair is put in twice on purpose: saving and loading must not merge them. Each
        // pair owns its two items.
        v.emplace_back(std::make_unique<TaskMapItem>(0, 0, 0, L"Eye care"), std::make_unique<TaskMapItem>(0, 0, 0, L"Goggles"));
        v.emplace_back(std::make_unique<TaskMapItem>(0, 0, 0, L"Eye care"), std::make_unique<TaskMapItem>(0, 0, 0, L"Goggles"));
        // Puts the pairs into the course only; the file is written by Save after it.
        TaskMapItem::TaskMapSave(v, saved);
        saved.Save();
    }
    // A second course object on the same path, so what is found came from the file and not from
    // memory.
    CrossWalkTestCourse loaded(tPath.c_str());
    loaded.Load(true, true);
    TaskMapItem::Pairs v;
    TaskMapItem::TaskMapLoad(v, loaded);
    ASSERT_EQ(v.size(), 2u) << "equal pairs coexist";
    EXPECT_EQ(v[1].first->tText, L"Eye care");
    EXPECT_EQ(v[1].second->tText, L"Goggles");

    // The saved pair maps at once; "Erase" then shows the automatic counts.
    for (LUMTRAKTask* t : loaded.vTasks)
        original.Task(t->Description(), t->IsCategory() ? LevelCategory : t->IsHeading() ? LevelHeading : LevelItem);
    // The pairs go into the course before Map runs, as if they had been made in an earlier
    // session.
    TaskMapItem::TaskMapSave(v, original);
    Fill(master, kMasterHand);
    // "Erase" leads to another run and so to a second dialog, which is then closed by its window
    // command.
    Map([&](DlgMapTask& r, HWND hWnd, int n) {
        if (n == 0)
            Press(r, TEXT("Erase"));
        else
            ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    ASSERT_EQ(iDialogs, 2) << "closing the window counts as Done";
    // The saved pair adds "Eye care" and "Goggles" to the two tasks that match by text, and the
    // doubled pair counts once. After the erase both fall away, and "Goggles" is unmapped again
    // beside "Gloves".
    EXPECT_EQ(vSummaries[0], QLXString(TEXT("Original Mapped: 3/3, Master Mapped: 3/4, Master Cross-Walked Unmapped: 1")));
    EXPECT_EQ(vSummaries[1], QLXString(TEXT("Original Mapped: 2/3, Master Mapped: 2/4, Master Cross-Walked Unmapped: 2")));
    EXPECT_TRUE(original.vTaskMapItems.empty());
}

TEST_F(TaskMappingTest, MapRefusesWithoutOneOriginalAndOneMasterTask)
{
    Fill(original, kOriginalHand);
    Fill(master, kMasterHand);
    // Three tries in a row, each one step further: nothing selected, a task selected without a
    // partner checked, and two partners checked. Each is refused with its own box.
    Map([&](DlgMapTask& r, HWND, int) {
        r.Map();
        r.pOriginalTree->Select(Item(r.pOriginalTree, L"Eye care"));
        r.Map();
        r.pMasterTree->CheckStateSet(Item(r.pMasterTree, L"Goggles"), 1);
        r.pMasterTree->CheckStateSet(Item(r.pMasterTree, L"Gloves"), 1);
        r.Map();
        // Checked while the dialog is open: none of the refused tries may leave a pair behind.
        EXPECT_TRUE(r.mTaskMaps.empty());
        Press(r, TEXT("Done"));
    });
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    const std::vector<QLXString> vExpect = {TEXT("No Original Item Selected"), TEXT("No Mapped Item Checked"),
                                            TEXT("Too Many Mapped Items Checked: 2")};
    EXPECT_EQ(vBoxes, vExpect);
    EXPECT_TRUE(original.vTaskMapItems.empty());
}

TEST_F(TaskMappingTest, EmptyListsEndWithoutPairs)
{
    Fill(original, kOriginalHand);
    // The master is still empty here. No dialog comes, and the original tasks get their local
    // GUIDs all the same.
    Map();
    EXPECT_EQ(iDialogs, 0) << "a master without tasks counts as mapped";
    for (LUMTRAKTask* t : original.vTasks)
        EXPECT_FALSE(t->d.wGUIDLocal.IsEmpty());
    // Now the other way round: no original task, but two cross-walked master tasks without a
    // partner, so the dialog does open.
    original.Prune();
    Fill(master, kMasterHand);
    Map();
    ASSERT_EQ(iDialogs, 1);
    EXPECT_EQ(vSummaries[0], QLXString(TEXT("Original Mapped: 0/0, Master Mapped: 0/4, Master Cross-Walked Unmapped: 2")));
}

} // namespace

// The dialog as an instructor meets it from Import > "Import Curriculum
// Cross-Walk from Course": the open course "Test - T1" and the source
// "Source - S1", whose renamed task is cross-walked.
namespace {

using lumnavtest::TaskRow;

// Uses the main window fixture as it is; the class only gives these tests their own name.
class TaskMappingWindowTest : public dlgtest::MainWindowCourseTest {};

TEST_F(TaskMappingWindowTest, CrossWalkFromCourseShowsThePrunedMasterAndChecksTheSelectionsPartners)
{
    exchangetest::CoursesInstalled installed;
    lumnavtest::TaskCourseWrite(*pData / TEXT("2007\\jones\\50505.lum"), lumnavtest::TaskRowsDefault());
    // The source starts as the same list, so every task but the one renamed here finds its partner
    // by text.
    std::vector<TaskRow> vSource = lumnavtest::TaskRowsDefault();
    vSource[2].pText = L"Wear safety goggles";
    lumnavtest::TaskCourseWrite(
        *pData / TEXT("2007\\jones\\60606.lum"), vSource,
        [](CrossWalkTestCourse& c) {
            c.Elem<LUMTRAKCurrElem>(L"Strand", LevelCategory);
            LUMTRAKCurrElem* p = c.Elem<LUMTRAKCurrElem>(L"Standard");
            // Two tasks are cross-walked. Task 8 has the same text in both courses and is paired
            // without help; only the renamed task 2 is left for the dialog.
            p->CurrRef(c.vTasks[2]->Id())->ValueSet(3);
            p->CurrRef(c.vTasks[8]->Id())->ValueSet(2);
        },
        L"Source", L"S1");
    std::vector<QLXString> vMaster;
    // Starts at -2, which is not among the states a box can have, so a selection that checks
    // nothing is told apart from an unchecked partner.
    int iPartnerChecked = -2;
    QLXString tCaption;
    QLXTestBoxes boxes;
    size_t iElems = 0;
    WithCourse(
        TEXT("Mary Jones"), TEXT("Test - T1"),
        [&](DlgLUMTRAK&, LUMNavCourse* pNode) {
            // The whole import runs within this call, both dialogs included, so the elements can
            // be counted right after it.
            const QLXTestError e = QLXTestCatch([] { DlgCommandRun(DlgCommand::ImportCurrCrossWalkCourse, nullptr); });
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
            iElems = pNode->Course()->vCurrElems.size();
        },
        [&](QLXDlg* pDialog, HWND hWnd) {
            // The first of two dialogs, where the source course is chosen. The -1 lets the search
            // cover the list from its start.
            if (auto* p = dynamic_cast<DlgCourseSelectBase*>(pDialog)) {
                ::SendMessage(p->CourseChooser()->Handle(), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(TEXT("Source - S1")));
                for (QLXDlgItem* pItem : p->Items())
                    if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(pItem); b != nullptr && b->Result() == 1) {
                        // The button with result 1 ends the dialog, so the function returns at
                        // once and does not touch it again.
                        b->Click();
                        return;
                    }
            }
            auto* pMap = dynamic_cast<DlgMapTask*>(pDialog);
            if (pMap == nullptr) {
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return;
            }
            tCaption = qlxui::WindowText(hWnd);
            pMap->pOriginalTree->SelectNone();
            pMap->CheckedClear();
            // The box state is added to each label, so one list of texts checks both.
            for (DlgMapTaskItem* p : pMap->pMasterTree->vItems)
                vMaster.push_back(p->tLabel + QLXStringFormat(8, TEXT(" [%d]"), pMap->pMasterTree->CheckStateGet(p)));
            for (DlgMapTaskItem* p : pMap->pOriginalTree->vItems)
                if (p->pTask->Description() == L"Shop safety")
                    pMap->pOriginalTree->Select(p);
            // "Shop safety" is paired already, so selecting it must check its partner although the
            // user did nothing in the master tree.
            for (DlgMapTaskItem* p : pMap->vChecked)
                iPartnerChecked = pMap->pMasterTree->CheckStateGet(p);
            QLXTestSaveWindowPicture(hWnd, TEXT("map_tasks.bmp"));
            QLXTestPngFromBitmap(TEXT("map_tasks.bmp"), TEXT("map_tasks.png"));
            ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
    EXPECT_EQ(tCaption, QLXString(TEXT("Map Tasks Between Task Lists")));
    // The renamed task is offered with its heading and category, which only show where it belongs
    // and have no box. The numbers are the master's padded outline numbers.
    const std::vector<QLXString> vExpect = {TEXT("01 Safety (X-Walked Items:0) [-1]"),
                                            TEXT("01.01 Shop safety (X-Walked Items:0) [-1]"),
                                            TEXT("01.01.01 Wear safety goggles (X-Walked Items:1) [0]")};
    EXPECT_EQ(vMaster, vExpect);
    EXPECT_EQ(iPartnerChecked, 1) << "selecting an original task checks its partner";
    EXPECT_EQ(iElems, 2u) << "the cross-walk is copied along the pairs";
    // Neither the mapping nor the import that follows it may have anything to report.
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
