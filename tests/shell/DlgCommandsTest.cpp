// The menu bar: its tree as the window shows it, the items that exist only
// under a condition, and every item reaching its command's entry.
#include <windows.h>

#include <array>
#include <map>
#include <utility>
#include <memory>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXSendTo.h"
#include "model/LUMTRAKConfiguration.h"
#include "shell/mainwindow/DlgCommands.h"
#include "tests/framework/ui/QLXUiTest.h"

namespace DlgCommandsTestFile {

namespace dlg_commands_test {

// One line per entry of the window menu: separators as "-", items as
// "caption | status text", popups followed by their entries indented; a
// greyed entry ends in " (off)".  The texts are the window menu's own, the
// status texts the items'.
void Walk(HMENU h, QLXMenu* pMenu, int iDepth, QLXString& rOut)
{
    // Two counters run side by side: i is the position in the window menu, where separators count,
    // and iItem the index into pMenu, where they do not. Under File, Configuration is 0 in both,
    // the separator is position 1, and Export is then position 2 but item 1.
    size_t iItem = 0;
    // GetMenuItemCount returns -1 on failure, in which case the loop does not run and nothing is
    // added to rOut.
    const int n = ::GetMenuItemCount(h);
    for (int i = 0; i < n; ++i) {
        // Buffer and structure are made anew for each entry, because GetMenuItemInfo overwrites
        // cch with the length of the text it found; reusing that value would cut the next caption
        // short.
        TCHAR aText[256] = {};
        MENUITEMINFO mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU | MIIM_STATE | MIIM_ID;
        mii.dwTypeData = aText;
        // The size is in characters and includes the terminating null, so a caption of more than
        // 255 characters would be cut.
        mii.cch = static_cast<UINT>(QLXCount(aText));
        ::GetMenuItemInfo(h, static_cast<UINT>(i), TRUE, &mii);
        rOut.append(static_cast<size_t>(iDepth) * 2, TEXT(' '));
        if (mii.fType & MFT_SEPARATOR) {
            rOut += TEXT("-\n");
            continue;
        }
        // Advances only here, after the separators have been skipped; moving the increment above
        // that test would pair captions with the status texts of other items.
        QLXMenuItem* pItem = pMenu->MenuItem(iItem++);
        rOut += aText;
        rOut += TEXT(" | ");
        // The caption comes from the window and the status text from the item object, so one
        // output line also shows that the two structures are in step.
        rOut += pItem->Help();
        if (mii.fState & MFS_GRAYED)
            rOut += TEXT(" (off)");
        rOut += TEXT("\n");
        // The window menu decides whether to descend, and the item must then have a submenu of its
        // own. The nested call starts its own iItem at 0 and indents by two more spaces.
        if (mii.hSubMenu != nullptr)
            Walk(mii.hSubMenu, pItem->SubMenu(), iDepth + 1, rOut);
    }
}

// The expected output of Walk for default options and settings. The Course Files line needs
// bWarehouse, so the default options must have it on, while entries such as Send To are absent. No
// line ends in " (off)", so a newly built menu must have nothing greyed. The final newline belongs
// to the text, since Walk ends each entry with one.
const TCHAR* const kMenuSnapshot = TEXT(R"(&File | File Commands
  &Configuration ... | Configure LUMTRAK Installation Parameters
  -
  &Export | File Export Functions
    Course(s) to &Floppy/Removable | Export Course Database(s) to Floppy or Other Removable Media
    &Articulation Curriculum | Task List as Articulation Curriculum
  &Generate | Report Generation Functions
    &End-Of-Year Reports | Generate End-Of-Year Report Image
    &Curriculum Cross Walk Cross Program | Generate Curriculum Cross Walk Report Across Programs
    Cross Walk &Quality Cross Program | Generate Cross Walk Quality Report Across Programs
    Recent &Activity Cross Program | Generate Recent Activity Report Across Programs
    &Course List | Generate Course List Report
    &Course Files | Generate Course Files from Import File
  &Import | File Import Functions
    Course(s) from &Floppy/Removable | Import Course Database(s) from Floppy or Other Removable Media
    Students | Import Student Records from ISD Data File (CSV)
    -
    Tasks from Course | Import Tasks from LUMTRAK Course
    Tasks from Task List | Import Task List from Standard Task Lists
    Tasks from Internet | Import Task List from Task Lists on Internet
    Tasks from Internet as Update | Import Task List from Internet as an Update to Task List
    Tasks from Framework | Import Task List from Curriculum Framework
    Tasks from File (CSV,LUM,TXT,XLS) | Import Task List from File
    -
    Import Segments from Course | Import Segments from LUMTRAK Course
    Import Segments from Database | Import Segments from Database
    Import Training Plans from Course | Import Training Plans from LUMTRAK Course
    Import Training Plans from Database | Import Training Plans from Database
    -
    Curriculum Framework from Standards | Import Curriculum Framework from Standards
    Curriculum Framework from Internet | Import Curriculum Framework from Internet
    Work Keys from Standards | Import Work Keys from Standards
    Task List from Internet as Framework | Import Task List from Internet as Curriculum Framework
    -
    Cross-Walk from Course | Import Curriculum Cross-Walk
    Cross-Walk from Task List | Import Curriculum Cross-Walk from Standard Task Lists
    Assignments from Course | Import Assignments from Another Course
    Assignment Cross-Walk from Course | Import Assignment Cross-Walk from Another Course
  &Move | Move Functions
    &Student(s) | Move Student(s) Between Classes
  &Set | Set All Student Functions
    E&xit Date | Set Exit Date for All Students
  &Update | Update Commands
    &Curriculum Cross-Walk | Update Curriculum Cross-Walk
  &Apply | Apply Commands
    Assignment &Rules | Apply Assignment Rules to LUM Standards (Task List)
    Assignment &Grades | Apply Assignment Grades to LUM Standards (Task List)
  -
  &Recover | Recover Prior Version of File
  -
  E&xit | Exit LUMTRAK Application
&Edit | Edit Commands
  &Undo | Undo Last Command
  -
  &Delete Curriculum Cross-Walk Mappings | &Delete Curriculum Cross-Walk Mappings
  -
  &Convert to Rules | Convert Assignment Cross Walk to Rules
  Convert from Rules | Convert Rules to Assignment Cross Walk
  Item Cross Walk Copy | Copy Item Cross Walk to Buffer
  Item Cross Walk Cut | Cut Item Cross Walk to Buffer
  Item Cross Walk Delete | Delete Item Cross Walk
  Item Cross Walk Paste | Paste Item Cross Walk from Buffer to Item
&Font | Font Size Commands
  &Bigger | Select Bigger Font
  &Smaller | Select Smaller Font
&Help | Help Commands
  &Help | View Help Document
  -
  &About | Display Copyright
)");

// The settings the menu reads while it is built, and a Send To folder with
// one entry, for the time of a test.
class MenuTest : public qlxui::UiTest {
protected:
    // Everything here has to be in place before a test calls DlgMenuBarBuild: the global
    // configuration pointer is turned to the fixture's own settings, and the Send To folder to a
    // temporary one holding a single file.
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSaved = pLUMTRAKConfiguration;
        pLUMTRAKConfiguration = &settings;
        QLXTestWriteFile(sendTo.Path() + TEXT("\\Mail Recipient.MAPIMail"), "");
        // Setting the folder returns the previous one, which TearDown hands back.
        tOldFolder = QLXSendToFolderSet(sendTo.Path().c_str());
    }
    // Undoes SetUp in reverse order. The global pointer must be restored here, because settings is
    // a member and dies with the fixture.
    void TearDown() override
    {
        QLXSendToFolderSet(tOldFolder.c_str());
        pLUMTRAKConfiguration = pSaved;
        qlxui::UiTest::TearDown();
    }
    // Owns a built menu bar for one scope. As a local of the test body it is destroyed before
    // TearDown runs, so the menu goes while the test's settings are still in place. It must not be
    // copied, or both copies would delete the same menu.
    struct Built {
        QLXMenu* p;
        ~Built() { DlgMenuBarDelete(p); }
    };

    // googletest creates a new fixture object for each test, so flags set in one test do not carry
    // over to the next.
    LUMTRAKConfiguration settings;
    LUMTRAKConfiguration* pSaved = nullptr;
    QLXTestTempDir sendTo;
    QLXString tOldFolder;
};

// What a recording handler saw.
std::vector<std::pair<DlgCommand, QLXMenuItem*>> gRouted;
// A handler is given only the item, not the command it was called for, so the command is fixed as
// a template argument and each one gets a function of its own.
template <DlgCommand e>
void Record(QLXMenuItem* pItem)
{
    gRouted.emplace_back(e, pItem);
}
// Expands the indices 0 to n-1 into an array whose element i records command i. This relies on the
// enumerators of DlgCommand running from 0 without gaps.
template <size_t... I>
constexpr std::array<DlgCommandFn, sizeof...(I)> Recorders(std::index_sequence<I...>)
{
    return {&Record<static_cast<DlgCommand>(I)>...};
}

} // namespace dlg_commands_test

using namespace dlg_commands_test;

TEST_F(MenuTest, TheMenuBarAsTheWindowShowsIt)
{
    Built menu{DlgMenuBarBuild(DlgMenuBarOptions{})};
    QLXString t;
    Walk(menu.p->Handle(), menu.p, 0, t);
    EXPECT_EQ(QLXString(kMenuSnapshot), t) << QLXTestNarrow(t);
}

TEST_F(MenuTest, ConditionalItemsExistOnlyWhenTheirConditionHoldsAtBuildTime)
{
    struct Row {
        const char* pName;
        bool bBurner, bWarehouse, bSendTo, bGap, bGrid;
    } rows[] = {
        {"none", false, true, false, false, false},
        {"burner", true, true, false, false, false},
        {"send to", false, true, true, false, false},
        {"gap", false, true, false, true, false},
        {"grid", false, true, false, false, true},
        {"teacher edition", false, false, false, false, false},
        {"all", true, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pName);
        // The flags must be set before the build below, as the condition is judged when the menu
        // is built and not when it is shown.
        settings.bEnableSendTo = r.bSendTo ? 1 : 0;
        settings.bEnableGap = r.bGap ? 1 : 0;
        settings.bEnableGrid = r.bGrid ? 1 : 0;
        DlgMenuBarOptions o;
        o.bBurner = r.bBurner;
        o.bWarehouse = r.bWarehouse;
        // Scoped to the row: the menu is deleted before the next one is built, so DlgMenuSlot
        // answers for the current row only.
        Built menu{DlgMenuBarBuild(o)};
        // ExportFloppy is the control, expected in every row; it shows that an absent item is due
        // to its condition and not to an empty menu.
        const std::pair<DlgCommand, bool> expected[] = {
            {DlgCommand::BurnToCD, r.bBurner},
            {DlgCommand::ExportArticulation, r.bWarehouse},
            {DlgCommand::GenerateEndOfYearReports, r.bWarehouse},
            {DlgCommand::GenerateCourseFiles, r.bWarehouse},
            {DlgCommand::SendTo, r.bSendTo},
            {DlgCommand::ImportGapCrossWalkCourse, r.bGap},
            {DlgCommand::ImportGapCrossWalkWeb, r.bGap},
            {DlgCommand::ImportGridCrossWalkCourse, r.bGrid},
            {DlgCommand::ImportGridCrossWalkList, r.bGrid},
            {DlgCommand::ExportFloppy, true},
        };
        for (const auto& [e, bPresent] : expected)
            EXPECT_EQ(bPresent, DlgMenuSlot(e) != nullptr) << static_cast<int>(e);
        if (QLXMenuItem* pSendTo = DlgMenuSlot(DlgCommand::SendTo)) {
            ASSERT_NE(nullptr, pSendTo->SubMenu());
            // Asserted, not just expected, because the next lines read entry 0. The one file in
            // the folder gives one entry, named without its extension.
            ASSERT_EQ(1u, pSendTo->SubMenu()->Count());
            EXPECT_EQ(QLXString(TEXT("Mail Recipient")), pSendTo->SubMenu()->MenuItem(0)->Name());
            EXPECT_EQ(&QLXSendToMenuItem, pSendTo->SubMenu()->MenuItem(0)->Callback());
        }
    }
    // The slots go with the menu.
    EXPECT_EQ(nullptr, DlgMenuSlot(DlgCommand::ExportFloppy));
}

// Switches on the optional items, swaps the whole command table for recorders, sends each item's
// id through the menu bar and compares what arrived. It then empties the table to check the
// message for a command without a handler, and finally restores it.
TEST_F(MenuTest, EveryItemReachesTheEntryOfItsCommand)
{
    settings.bEnableGap = 1;
    settings.bEnableGrid = 1;
    DlgMenuBarOptions o;
    o.bBurner = true;
    Built menu{DlgMenuBarBuild(o)};

    // The shell's own commands are in the table from the start.
    const std::pair<DlgCommand, DlgCommandFn> own[] = {
        {DlgCommand::Configuration, &menuConfiguration},
        {DlgCommand::Exit, &menuExit},
        {DlgCommand::Help, &menuHelp},
        {DlgCommand::Undo, &menuUndo},
        {DlgCommand::Delete, &menuDelete},
        {DlgCommand::DeleteCurrCrossWalkMappings, &menuDeleteCurrCrossWalkMappings},
        {DlgCommand::CrossWalkCopy, &menuEditCrossWalkCopy},
        {DlgCommand::CrossWalkCut, &menuEditCrossWalkCut},
        {DlgCommand::CrossWalkDelete, &menuEditCrossWalkDelete},
        {DlgCommand::CrossWalkPaste, &menuEditCrossWalkPaste},
    };
    // Has to come before the recorders are installed, as they replace these entries.
    for (const auto& [e, p] : own)
        EXPECT_EQ(p, DlgCommandHandler(e)) << static_cast<int>(e);

    constexpr size_t n = static_cast<size_t>(DlgCommand::Count);
    const auto aRecorders = Recorders(std::make_index_sequence<n>());
    std::array<DlgCommandFn, n> aSaved{};
    // The call returns the entry it replaces; aSaved keeps it for the last loop.
    for (size_t i = 0; i < n; ++i)
        aSaved[i] = DlgCommandSeamSet(static_cast<DlgCommand>(i), aRecorders[i]);
    gRouted.clear();
    size_t iItems = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto e = static_cast<DlgCommand>(i);
        QLXMenuItem* pItem = DlgMenuSlot(e);
        // Send To is a popup whose entries carry a callback of their own, so it has no command to
        // route.
        if (pItem == nullptr || e == DlgCommand::SendTo)
            continue;
        ++iItems;
        EXPECT_EQ(0, menu.p->Command(0, pItem->Id(), 0));
        // Equal counts prove that each command ran exactly one handler. It is an assert because
        // back() on an empty vector is undefined.
        ASSERT_EQ(iItems, gRouted.size());
        EXPECT_EQ(e, gRouted.back().first);
        EXPECT_EQ(pItem, gRouted.back().second);
    }
    // Every command but the toolbar's own two and the Send To popup has an item.
    EXPECT_EQ(n - 3, iItems);

    // The toolbar asks the same table, with no item.
    gRouted.clear();
    DlgCommandRun(DlgCommand::Print, nullptr);
    ASSERT_EQ(1u, gRouted.size());
    EXPECT_EQ(DlgCommand::Print, gRouted[0].first);
    EXPECT_EQ(nullptr, gRouted[0].second);

    // An empty entry says so, with the caption the user reads.
    for (size_t i = 0; i < n; ++i)
        DlgCommandSeamSet(static_cast<DlgCommand>(i), nullptr);
    {
        // Collects the message boxes raised in this scope, in order, so the three texts below
        // match the three calls.
        QLXTestBoxes boxes;
        // The message uses the item's caption without its ampersand: "&Course Files" is reported
        // as "Course Files". Print has no item, yet is still named.
        menu.p->Command(0, DlgMenuSlot(DlgCommand::GenerateCourseFiles)->Id(), 0);
        menu.p->Command(0, DlgMenuSlot(DlgCommand::ImportTasksFile)->Id(), 0);
        DlgCommandRun(DlgCommand::Print, nullptr);
        const auto v = boxes.Shown();
        ASSERT_EQ(3u, v.size());
        EXPECT_EQ(QLXString(TEXT("Course Files is not available yet")), v[0].tText);
        EXPECT_EQ(QLXString(TEXT("Tasks from File (CSV,LUM,TXT,XLS) is not available yet")), v[1].tText);
        EXPECT_EQ(QLXString(TEXT("Print is not available yet")), v[2].tText);
    }
    // Puts the real handlers back, so that later tests in this process do not meet an empty table.
    for (size_t i = 0; i < n; ++i)
        DlgCommandSeamSet(static_cast<DlgCommand>(i), aSaved[i]);
}

TEST_F(MenuTest, AHandleWithoutANodeTurnsTheItemCrossWalkItemsOff)
{
    Built menu{DlgMenuBarBuild(DlgMenuBarOptions{})};
    const DlgCommand four[] = {DlgCommand::CrossWalkCopy, DlgCommand::CrossWalkCut, DlgCommand::CrossWalkDelete,
                               DlgCommand::CrossWalkPaste};
    int iDummy = 0;
    // An empty handle, and one with a non-null pointer whose selection type is not one the item
    // cross walk commands work on. The address of iDummy only serves to make the pointer non-null.
    const LUMNavPtr handles[] = {LUMNavPtr(), LUMNavPtr::FromParts(selLUMNavCourseNew, &iDummy, nullptr)};
    for (const LUMNavPtr& p : handles) {
        SCOPED_TRACE(static_cast<int>(p.eSelectionType));
        // Enabled anew for each handle; otherwise the second pass would find the items still off
        // from the first and prove nothing.
        for (DlgCommand e : four)
            DlgMenuSlot(e)->Enable(true);
        lumtrakCrossWalkMenuUpdate(p);
        for (DlgCommand e : four) {
            // Checks the item's own flag and then the state of the window menu, since the two are
            // stored separately and the user sees only the second.
            EXPECT_FALSE(DlgMenuSlot(e)->Enabled()) << static_cast<int>(e);
            EXPECT_TRUE(::GetMenuState(DlgMenuSlot(e)->Menu()->Handle(), DlgMenuSlot(e)->Id(), MF_BYCOMMAND) &
                        MF_GRAYED);
        }
        // And the commands find no node to act on.
        menuEditCrossWalkPaste(DlgMenuSlot(DlgCommand::CrossWalkPaste));
    }
}

} // namespace DlgCommandsTestFile
