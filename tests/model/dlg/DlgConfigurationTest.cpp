/*
 * These tests show the program's settings dialog for real and judge it by what it leaves behind. A
 * test hands `ModalAnswer` a callback, then calls `settings.Edit()`; while the dialog is up the
 * callback types, browses and presses a button, and the checks on memory and the sandboxed
 * registry follow once `Edit` returns. A fake plug-in host adds a page and a database chooser, and
 * logs the order in which its hooks run. The first-run tests start child processes on the same
 * sandbox instead, and read the outcome from the exit code.
 */
#include "model/dlg/DlgConfiguration.h"

#include <shlobj.h>

#include <cwchar>

#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgText.h"
#include "model/dlg/LUMTRAKPlugInSettings.h"
#include "model/dlg/DatabaseSelect.h"
#include "tests/support/QLXTestFolderPicker.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"

#include <commctrl.h>

using namespace qlxui;

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace DlgConfigurationTestFile {

namespace dlg_configuration_test {

// A plug-in page editing one more setting.
class FakePage : public QLXDlg {
public:
    explicit FakePage(LUMTRAKConfiguration& r) : QLXDlg(L"Fake Plug-in"), rSettings(r) {}
    void Init() override
    {
        // The item is kept so that a test can reach its window and type into it; the field edits
        // the settings object handed to the page.
        pField = AddString(1, 16, L"Host School ", rSettings.tDefaultHostSchool, 30,
                           static_cast<int>(LUMTRAKConfiguration::TextChars));
    }
    LUMTRAKConfiguration& rSettings;
    QLXDlgItem* pField = nullptr;
};

// A host with one database plug-in loaded: a page, a chooser, and hooks that
// record what the registry held when they ran.
class FakeHost : public LUMTRAKPlugInSettings {
public:
    // Installs itself as the plug-in host and keeps the one it replaces, which the destructor puts
    // back. Nested hosts must therefore go in the reverse order of their creation.
    explicit FakeHost(LUMTRAKSettingsSandbox& r) : rWorld(r) { pPrevious = lumtrakPlugInSettingsSet(this); }
    ~FakeHost() override { lumtrakPlugInSettingsSet(pPrevious); }
    void Change7() override { Record(L"change7"); }
    void ChangeX() override { Record(L"changex"); }
    void Write7(LUMTRAKConfiguration&) override { Record(L"write7"); }
    void WriteX(LUMTRAKConfiguration&) override { Record(L"writex"); }
    // Each call makes a new page, so `pPage` is the page of the latest dialog. The tests use it
    // only inside the callback, while that dialog is up.
    QLXDlg* ConfigPage7(QLXWin*, LUMTRAKConfiguration& r) override { return pPage = new FakePage(r); }
    QLXDlgItem* DatabaseSelect(TCHAR* p, size_t n) override
    {
        // Null stands for a plug-in without a chooser, and the page then has no Database row. The
        // `::` is needed because this method hides the class of the same name.
        return bChooser ? new ::DatabaseSelect(p, n, {L"Fake Database"}) : nullptr;
    }
    // Joins the hook's name with the Site the registry holds at that moment, so "change7:Stored"
    // means the hook ran before the new Site was written and "write7:New" after it.
    void Record(const wchar_t* p) { vOrder.push_back(QLXString(p) + L":" + rWorld.UserText(L"Site")); }

    LUMTRAKSettingsSandbox& rWorld;
    LUMTRAKPlugInSettings* pPrevious;
    bool bChooser = true;
    FakePage* pPage = nullptr;
    std::vector<QLXString> vOrder;
};

// Finds an item by its label's exact text, so the trailing space in "File Path " counts. Items
// without a label are passed over. Null means there is no such field, which the layout test uses
// to check that the Database row is absent.
QLXDlgItem* FieldLabelled(QLXDlg* pPage, const wchar_t* pLabel)
{
    for (QLXDlgItem* p : pPage->Items())
        if (p->Label() != nullptr && QLXString(p->Label()->Title()) == pLabel)
            return p;
    return nullptr;
}

// The cast limits the search to browse buttons, so another item with the same title cannot be
// taken for one.
QLXDlgItem* ButtonCaptioned(QLXDlg* pPage, const wchar_t* pCaption)
{
    for (QLXDlgItem* p : pPage->Items())
        if (dynamic_cast<DlgDirectoryBrowse*>(p) != nullptr && QLXString(p->Title()) == pCaption)
            return p;
    return nullptr;
}

// `iButton` is a PSBTN_ index of the property sheet, not a control id.
void Press(HWND hFrame, int iButton)
{
    ::SendMessage(hFrame, PSM_PRESSBUTTON, static_cast<WPARAM>(iButton), 0);
}

// Replaces the text in the edit window only; the settings see it when the dialog stores its
// fields. The label must exist on the page, as the result is used without a check for null.
void Type(QLXDlg* pPage, const wchar_t* pLabel, const wchar_t* pText)
{
    ::SetWindowTextW(FieldLabelled(pPage, pLabel)->Handle(), pText);
}

class DlgConfigurationTest : public UiTest {
protected:
    // Points the global at this test's settings, then leaves "Stored" as Site in both memory and
    // registry. The Cancel and OK tests measure against that starting point.
    void SetUp() override
    {
        UiTest::SetUp();
        pSaved = pLUMTRAKConfiguration;
        pLUMTRAKConfiguration = &settings;
        world.MakeFolder(world.Program() + L"\\Data\\TaskList");
        settings.Read();
        std::wcscpy(settings.tSite, L"Stored");
        settings.Write();
    }
    void TearDown() override
    {
        // The global must stop pointing at `settings` before the fixture, and the member with it,
        // is destroyed.
        pLUMTRAKConfiguration = pSaved;
        UiTest::TearDown();
    }

    // Declared first so that the sandbox exists before `settings` and outlives it.
    LUMTRAKSettingsSandbox world;
    QLXTestBoxes boxes;
    LUMTRAKConfiguration settings;
    LUMTRAKConfiguration* pSaved = nullptr;
};

} // namespace dlg_configuration_test

using namespace dlg_configuration_test;

TEST_F(DlgConfigurationTest, TheInstallationPageShowsItsRowsInOrderAndThePlugInPageFollows)
{
    // `iRow` counts from 1 at the Site field, and `iChars` is the visible width of the field in
    // characters.
    struct Row {
        const wchar_t* pLabel;
        int iRow;
        int iChars;  // 0: not an edit field
    };
    const Row rows[] = {{L"Site", 1, 32},           {L"File Path ", 3, 40},        {L"Task List Path ", 6, 40},
                        {L"Path to Report Output ", 9, 40}, {L"Student File Path ", 12, 40}, {L"Director ", 14, 40},
                        {L"Database ", 16, 0}};
    const Row buttons[] = {{L"Browse for Path to Files", 4, 0},
                           {L"Browse for Path to Task List Files", 7, 0},
                           {L"Browse for Path to Report File Output", 10, 0}};
    // Runs the layout once without and once with the chooser; only the Database row and what
    // follows it may differ.
    for (bool bChooser : {false, true}) {
        FakeHost host(world);
        host.bChooser = bChooser;
        QLXString tCaption;
        std::vector<QLXString> vTabs;
        ModalAnswer answer([&](QLXDlg* pPage, HWND hFrame) {
            tCaption = WindowText(hFrame);
            HWND hTabs = reinterpret_cast<HWND>(::SendMessage(hFrame, PSM_GETTABCONTROL, 0, 0));
            int n = static_cast<int>(::SendMessage(hTabs, TCM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                wchar_t text[64] = {};
                TCITEMW tItem{};
                // The tab control copies text only into a buffer the caller supplies, so mask,
                // pointer and size must all be set before the message is sent.
                tItem.mask = TCIF_TEXT;
                tItem.pszText = text;
                tItem.cchTextMax = 64;
                ::SendMessageW(hTabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tItem));
                vTabs.push_back(text);
            }
            // Rows are worked out from the distance to Site: an item two units below it is 2 / 1 +
            // 1 = row 3, as "File Path " should be.
            const int iUnit = QLXDlgItem::RowUnit();
            const int ySite = FieldLabelled(pPage, L"Site")->Item().y;
            int iRight = 0;
            for (const Row& r : rows) {
                QLXDlgItem* p = FieldLabelled(pPage, r.pLabel);
                bool bExpected = r.iChars != 0 || bChooser;
                ASSERT_EQ(bExpected, p != nullptr) << r.pLabel;
                if (p == nullptr)
                    continue;
                EXPECT_EQ(r.iRow, (p->Item().y - ySite) / iUnit + 1) << r.pLabel;
                // The division above drops any remainder, so a field half a row too low would pass
                // it; this check catches that.
                EXPECT_EQ(0, (p->Item().y - ySite) % iUnit) << r.pLabel;
                EXPECT_EQ(FieldLabelled(pPage, L"Site")->Item().x, p->Item().x) << "one column: " << r.pLabel;
                // An edit field is four units wide per character plus a border on each side: Site
                // with 32 characters gives 128, or 130 with one-pixel borders. The chooser has no
                // such width and is checked by its type.
                if (r.iChars != 0)
                    EXPECT_EQ(r.iChars * 4 + 2 * ::GetSystemMetrics(SM_CXBORDER), p->Item().cx) << r.pLabel;
                else
                    EXPECT_NE(nullptr, dynamic_cast<QLXDlgComboBox*>(p));
                iRight = std::max(iRight, p->Item().x + p->Item().cx);
            }
            for (const Row& r : buttons) {
                QLXDlgItem* p = ButtonCaptioned(pPage, r.pLabel);
                ASSERT_NE(nullptr, p) << r.pLabel;
                EXPECT_EQ(r.iRow, (p->Item().y - ySite) / iUnit + 1) << r.pLabel;
            }
            // The page ends with an empty text below the rows and right of the widest field.
            // Database takes row 16 when present, which moves this text from row 16 to 17.
            QLXDlgItem* pLast = pPage->Items().back();
            EXPECT_NE(nullptr, dynamic_cast<QLXDlgText*>(pLast));
            EXPECT_EQ(QLXString(L""), QLXString(pLast->Title()));
            EXPECT_EQ(bChooser ? 17 : 16, (pLast->Item().y - ySite) / iUnit + 1) << "the next free row";
            EXPECT_GT(pLast->Item().x, iRight) << "right of the fields";
            if (bChooser)
                QLXTestSaveWindowPicture(hFrame, L"settings_dialog.bmp");
            Press(hFrame, PSBTN_CANCEL);
        });
        settings.Edit();
        EXPECT_EQ(QLXString(L"Configuration"), tCaption);
        EXPECT_EQ((std::vector<QLXString>{L"Installation", L"Fake Plug-in"}), vTabs);
    }
}

TEST_F(DlgConfigurationTest, CancelKeepsTheStoredSettingsWhateverPageWasVisitedAndStillWrites)
{
    for (bool bVisitPlugIn : {false, true}) {
        FakeHost host(world);
        // This value is put in memory only, never written. Finding it empty afterwards shows that
        // Cancel reads the stored settings again, and the value deleted next must come back if
        // they are also written.
        std::wcscpy(settings.tDefaultHostSchool, L"Host");
        ::RegDeleteValueW(world.User().Handle(), L"NextCourseId");
        ModalAnswer answer([&](QLXDlg* pPage, HWND hFrame) {
            Type(pPage, L"Site", L"Edited");
            if (bVisitPlugIn) {
                ::SendMessage(hFrame, PSM_SETCURSEL, 1, 0);
                ::SetWindowTextW(host.pPage->pField->Handle(), L"Other");
            }
            Press(hFrame, PSBTN_CANCEL);
        });
        settings.Edit();
        EXPECT_STREQ(L"Stored", settings.tSite) << bVisitPlugIn;
        EXPECT_EQ(QLXString(L"Stored"), world.UserText(L"Site"));
        EXPECT_STREQ(L"", settings.tDefaultHostSchool) << "the stored value, read again";
        EXPECT_TRUE(world.UserHas(L"NextCourseId")) << "the settings are written on Cancel too";
        EXPECT_TRUE(host.vOrder.empty());
        // The flag is 1 here just as it is after OK, so it does not tell which button closed the
        // dialog.
        EXPECT_EQ(1, settings.bDialogAccepted);
    }
}

TEST_F(DlgConfigurationTest, OKRunsTheChangeHooksThenWritesThenTheWriteHooks)
{
    FakeHost host(world);
    ModalAnswer answer([&](QLXDlg* pPage, HWND hFrame) {
        Type(pPage, L"Site", L"New");
        Press(hFrame, PSBTN_OK);
    });
    settings.Edit();
    EXPECT_STREQ(L"New", settings.tSite);
    // Both change hooks still see the old Site and both write hooks the new one, so the write
    // falls between the two pairs.
    EXPECT_EQ((std::vector<QLXString>{L"change7:Stored", L"changex:Stored", L"write7:New", L"writex:New"}),
              host.vOrder);
    EXPECT_EQ(1, settings.bDialogAccepted);
}

TEST_F(DlgConfigurationTest, AFilePathIsStoredWithItsPlaceholderOnlyWhenChangedAndExpandedInMemory)
{
    ::SetEnvironmentVariableW(L"USERNAME", L"pat");
    // The first case stores the placeholder as typed and holds "pat\Courses" in memory. The second
    // types nothing, and the deleted value must stay deleted.
    struct Case {
        const wchar_t* pTyped;  // null: left alone
        const wchar_t* pStored;
        const wchar_t* pMemory;
    } cases[] = {{L"%USERNAME%\\Courses", L"%USERNAME%\\Courses", L"pat\\Courses"}, {nullptr, L"(absent)", L""}};
    for (const Case& c : cases) {
        ::RegDeleteValueW(world.User().Handle(), L"PathToFiles");
        ModalAnswer answer([&](QLXDlg* pPage, HWND hFrame) {
            if (c.pTyped != nullptr)
                Type(pPage, L"File Path ", c.pTyped);
            Press(hFrame, PSBTN_OK);
        });
        settings.Edit();
        EXPECT_EQ(QLXString(c.pStored), world.UserText(L"PathToFiles"));
        // In the second case memory still held "pat\Courses" from the first when the dialog
        // opened, so an empty path shows that it was refreshed.
        EXPECT_STREQ(c.pMemory, settings.tPathToFiles);
        EXPECT_EQ(0, settings.bPathToFilesChanged);
    }
}

using qlxtestpicker::gPicks;

TEST_F(DlgConfigurationTest, BrowsingRefusesAFolderNameTooLongAndTakesOneThatFits)
{
    // Builds a path of exactly 255 characters, with a backslash at each multiple of 60 so that no
    // single folder name passes 59. `tFits` is the same path one character shorter, which puts the
    // limit between 254 and 255.
    QLXString tLong = L"C:\\";
    while (tLong.size() < 255)
        tLong += tLong.size() % 60 == 0 ? L'\\' : L'f';
    QLXString tFits = tLong.substr(0, 254);
    QLXWinFileDialogSeam tSeam;
    tSeam.pBrowseForFolder = &qlxtestpicker::Pick;
    QLXWinFileDialogSeam tPrevious = QLXWinFileDialogSeamSet(tSeam);
    qlxtestpicker::gTitles.clear();
    QLXString tShownAfterPick, tShownAfterCancel;
    ModalAnswer answer([&](QLXDlg* pPage, HWND hFrame) {
        auto* pButton = ButtonCaptioned(pPage, L"Browse for Path to Files");
        // `SendMessage` returns only when the click has been handled, so the field can be read
        // straight after it.
        auto Click = [&] {
            ::SendMessage(pPage->Handle(), WM_COMMAND, MAKEWPARAM(pButton->Id(), BN_CLICKED),
                          reinterpret_cast<LPARAM>(pButton->Handle()));
        };
        // One click uses up both picks: the long one is refused with a box, the chooser opens
        // again, and the second is taken.
        gPicks = {tLong, tFits};
        Click();
        tShownAfterPick = WindowText(FieldLabelled(pPage, L"File Path ")->Handle());
        gPicks = {L""};
        Click();
        tShownAfterCancel = WindowText(FieldLabelled(pPage, L"File Path ")->Handle());
        Press(hFrame, PSBTN_OK);
    });
    settings.Edit();
    // Put back before the assertion below, which would leave the test early on failure and keep
    // the fake picker installed.
    QLXWinFileDialogSeamSet(tPrevious);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(L"Directory Name is Too Long"), boxes.Shown()[0].tText);
    EXPECT_EQ(3u, qlxtestpicker::gTitles.size()) << "refused, taken, cancelled";
    EXPECT_EQ(QLXString(L"Browse for Path to Files"), qlxtestpicker::gTitles[0]);
    EXPECT_EQ(tFits, tShownAfterPick);
    EXPECT_EQ(tFits, tShownAfterCancel);
    EXPECT_EQ(tFits, QLXString(settings.tPathToFiles));
}

namespace dlg_configuration_test {
// One start of the program in a fresh process: reads the settings and runs the
// first-run step; answers the number of settings dialogs shown * 10 plus the
// message boxes shown.
QLXTEST_CHILD(settings_first_run)
{
    // The sandbox is built from the parent's arguments, so parent and child see the same settings.
    LUMTRAKSettingsSandbox world(vArgs.at(0), vArgs.at(1));
    // Only the presence of a third argument counts; its text is not read.
    if (vArgs.size() > 2)
        LUMTRAKSettingsSandbox::LoginSet(L"", 1245);
    QLXTestBoxes boxes;
    LUMTRAKConfiguration settings;
    pLUMTRAKConfiguration = &settings;
    settings.Read();
    int iDialogs = 0;
    ModalAnswer answer([&](QLXDlg*, HWND hFrame) {
        ++iDialogs;
        Press(hFrame, PSBTN_OK);
    });
    lumtrakFirstRun(settings);
    // Adds 100 when configured, so 110 means configured, one dialog and no box. The digits stay
    // apart only while each count is below ten.
    return iDialogs * 10 + static_cast<int>(boxes.Count()) + (settings.bIsConfigured ? 100 : 0);
}
} // namespace dlg_configuration_test

// Apart from the fixture: the fresh settings must not sit inside another sandbox.
TEST(DlgConfigurationFirstRun, ShowsTheDialogOnceAndTheNextStartNone)
{
    LUMTRAKSettingsSandbox fresh;
    fresh.MakeFolder(fresh.Program() + L"\\Data\\TaskList");
    {
        QLXTestChild child("settings_first_run", fresh.Arguments());
        EXPECT_EQ(110u, child.Wait()) << "configured, one dialog, no box";
    }
    // This stored flag is what carries over to the second process, which then shows no dialog and
    // ends with 100.
    EXPECT_EQ(QLXString(L"true"), fresh.UserText(L"IsConfigured"));
    QLXTestChild again("settings_first_run", fresh.Arguments());
    EXPECT_EQ(100u, again.Wait()) << "no dialog at the next start";
}

TEST(DlgConfigurationFirstRun, AFailingWriteIsWarnedOnceAndTheDialogStillCloses)
{
    LUMTRAKSettingsSandbox fresh;
    fresh.MakeFolder(fresh.Program() + L"\\Data\\TaskList");
    fresh.WriteText(fresh.Program() + L"\\LUMTRAKUsers.ini", "[Default]\r\nSite=Here\r\n");
    std::vector<std::string> vArgs = fresh.Arguments();
    vArgs.push_back("login-fails");
    QLXTestChild child("settings_first_run", vArgs);
    // 100 for configured, 10 for the one dialog, 1 for the one warning.
    EXPECT_EQ(111u, child.Wait()) << "one dialog, closed, one warning for two failed writes";
}

} // namespace DlgConfigurationTestFile
