// The two plug-in hosts over test plug-ins copied into a folder of the
// test's own: what loads and what stops the launch, the active plug-in, the
// flags, the user id, the settings hooks and the extensions' Import items.
#include <memory>
#include <string>
#include <vector>

#include "exchange/plugins/LUMDbHost.h"
#include "exchange/plugins/LUMExPlugInHost.h"
#include "exchange/plugins/LUMPlugInHosts.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKAuthId.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/dlg/LUMTRAKPlugInSettings.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/LUMExHost.h"
#include "tests/exchange/plugins/LUMPlugInTestSupport.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"

using plugintest::Copies;
using plugintest::PlugIns;

// The two environment variables steer which version the test libraries report. The settings object
// belongs to the test, and a test makes a setting active by writing a plug-in's description into
// tDatabase.
class PlugInLoadTest : public ::testing::Test {
protected:
    // A null value deletes the variable. The variables belong to the process, so a "1" left by a
    // test that stopped early would make later loads fail; that is why TearDown runs the same
    // code.
    void SetUp() override
    {
        ::SetEnvironmentVariableW(L"LUMDBTEST_VERSION", nullptr);
        ::SetEnvironmentVariableW(L"LUMEXTEST_VERSION", nullptr);
    }
    void TearDown() override { SetUp(); }

    // Declared before the settings, so it is built first and destroyed last, and the settings live
    // entirely inside the sandbox.
    LUMTRAKSettingsSandbox sandbox;
    LUMTRAKConfiguration settings;
};

namespace {

// The names of a popup's items, the popup found by its caption along the path.
std::vector<std::wstring> Items(QLXMenu* pBar, const std::vector<const TCHAR*>& vPath)
{
    QLXMenu* p = pBar;
    for (const TCHAR* pName : vPath) {
        QLXMenu* pNext = nullptr;
        // Goes on until a matching caption has a submenu. The null check comes first because an
        // item can be without a name.
        for (size_t i = 0; i < p->Count() && pNext == nullptr; ++i)
            if (QLXMenuItem* pItem = p->MenuItem(i); pItem->Name() != nullptr && QLXString(pItem->Name()) == pName)
                pNext = pItem->SubMenu();
        // A missing step gives an empty list instead of a crash. IndexOf then returns 0, which is
        // also the size, so the caller sees "not found".
        if (pNext == nullptr)
            return {};
        p = pNext;
    }
    // Entries without a name are left out, so positions in the result count named items and two
    // items parted by such an entry become neighbours.
    std::vector<std::wstring> v;
    for (size_t i = 0; i < p->Count(); ++i)
        if (const TCHAR* pName = p->MenuItem(i)->Name(); pName != nullptr && pName[0] != 0)
            v.push_back(QLXStringToW(pName));
    return v;
}

// Returns the size when the name is missing, as end() would, so callers compare with v.size().
size_t IndexOf(const std::vector<std::wstring>& v, const wchar_t* p)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == p)
            return i;
    return v.size();
}

} // namespace

TEST_F(PlugInLoadTest, WhatLoadsAndWhatStopsTheLaunch)
{
    struct Case {
        const char* pName;
        std::vector<std::pair<const TCHAR*, const TCHAR*>> vCopies;
        const wchar_t* pVersion;
        // This is a format: the "%s" in the "missing entry" row takes the folder of the copies,
        // and the rows without it ignore that argument.
        const TCHAR* pThrown;  // "" when the libraries load
        size_t nLoaded;
        int nTerms;            // term entries run before the hosts end
    } cases[] = {
        {"none", {}, nullptr, TEXT(""), 0, 0},
        {"good", {{TEXT("lumdbtest.dll"), TEXT("lumdbtest.dll")}}, nullptr, TEXT(""), 1, 0},
        {"missing entry", {{TEXT("lumdbnowrite.dll"), TEXT("lumdbnowrite.dll")}}, nullptr,
         TEXT("QLXDLL::GetEntry()|Unable to load function address, File: '%s\\lumdbnowrite.dll', Entry: 'lumdbWrite'"),
         0, 1},
        {"version 1", {{TEXT("lumdbtest.dll"), TEXT("lumdbtest.dll")}}, L"1",
         TEXT("LUMDbDLL::LUMDbDLL()|Mismatched Versions: 1 / 2"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Lives for one pass of the loop, so the next case starts with a folder of its own.
        PlugIns plugIns(c.vCopies);
        ::SetEnvironmentVariableW(L"LUMDBTEST_VERSION", c.pVersion);
        // The count runs on from case to case, so the check uses the difference.
        const int nTermsBefore = plugintest::Terms(L"LUMDBTEST_TERMS");
        const QLXTestError e = QLXTestCatch([&] { plugIns.Load(settings); });
        TCHAR aExpected[1024];
        _sntprintf(aExpected, 1024, c.pThrown, plugIns.Folder().c_str());
        // A load that throws nothing compares two empty texts, so the rows that load and those
        // that fail share one check.
        EXPECT_EQ(QLXString(aExpected), e.bThrown ? e.Text(TEXT("")) : QLXString());
        EXPECT_EQ(c.nLoaded, lumtrak7DLLs().size());
        // A library that fails still has its term entry run once, both for the missing entry and
        // for the wrong version. In "1 / 2" the library's version comes first and the host's
        // second.
        EXPECT_EQ(c.nTerms, plugintest::Terms(L"LUMDBTEST_TERMS") - nTermsBefore);
        if (e.bThrown) {
            // The full path names exactly this copy. GetModuleHandle returns null for a module
            // that is not loaded.
            const QLXString tCopy = plugIns.Folder() + TEXT("\\") + c.vCopies[0].second;
            EXPECT_EQ(::GetModuleHandle(tCopy.c_str()), nullptr) << "the failed library is unloaded";
        }
        // The script is read only when a library is loaded, as it belongs to the library.
        if (c.nLoaded == 1) {
            EXPECT_TRUE(PlugIns::Db().bCalcFlag) << "lumdbCalc ran with the flag";
        }
    }
}

TEST_F(PlugInLoadTest, WithoutAPlugInEveryFlagIsFalseAndNothingIsOffered)
{
    PlugIns plugIns(Copies{});
    plugIns.Load(settings);
    // Callers can therefore ask for a flag without finding out first whether there is a plug-in.
    for (bool (*f)() : {&lumtrak7FlagBit0, &lumtrak7FlagBit1, &lumtrak7FlagBit2, &lumtrak7FlagBit3, &lumtrak7FlagBit4})
        EXPECT_FALSE(f());
    EXPECT_EQ(std::wstring(lumtrak7AuthId()), L"");
    TCHAR aDatabase[LUMTRAKConfiguration::TextChars] = {};
    EXPECT_EQ(lumtrak7DatabaseSelect(aDatabase, LUMTRAKConfiguration::TextChars), nullptr) << "no Database row";
    EXPECT_EQ(lumtrak7ConfigPage(nullptr, settings), nullptr);
    EXPECT_EQ(lumtrakxConfigPage(nullptr, settings), nullptr);
}

TEST_F(PlugInLoadTest, TheActivePlugInIsTheFirstWhoseDescriptionMatchesIgnoringCase)
{
    // One library copied under two names loads as two modules, each with its own script, so the
    // two can be given different descriptions and flags.
    PlugIns plugIns(Copies{{TEXT("lumdbtest.dll"), TEXT("lumdbone.dll")}, {TEXT("lumdbtest.dll"), TEXT("lumdbtwo.dll")}});
    plugIns.Load(settings);
    ASSERT_EQ(lumtrak7DLLs().size(), 2u);
    PlugIns::Db(0).tDesc = L"School Server";
    PlugIns::Db(1).tDesc = L"SCHOOL server";
    PlugIns::Db(0).uFlags = 1u << 2;
    PlugIns::Db(1).uFlags = 1u << 3;
    // "SCHOOL server" is letter for letter the description of the second library, yet the first
    // one still wins: load order decides, not the closer match. Bit 2 belongs to the first and bit
    // 3 to the second, so the flags show which one was asked.
    for (const TCHAR* pSetting : {TEXT("school SERVER"), TEXT("SCHOOL server")}) {
        ::lstrcpy(settings.tDatabase, pSetting);
        EXPECT_EQ(lumtrak7FindDLL(settings.tDatabase), lumtrak7DLLs()[0]);
        EXPECT_TRUE(lumtrak7FlagBit2());
        EXPECT_FALSE(lumtrak7FlagBit3());
    }
    ::lstrcpy(settings.tDatabase, TEXT("Another Server"));
    EXPECT_EQ(lumtrak7FindDLL(settings.tDatabase), nullptr);
    EXPECT_FALSE(lumtrak7FlagBit2()) << "a setting naming none: as without a plug-in";
}

TEST_F(PlugInLoadTest, EachFlagBitSwitchesItsOwnTest)
{
    PlugIns plugIns(Copies{{TEXT("lumdbtest.dll"), TEXT("lumdbtest.dll")}});
    plugIns.Load(settings);
    ::lstrcpy(settings.tDatabase, TEXT("Test Database"));
    bool (*const tests[])() = {&lumtrak7FlagBit0, &lumtrak7FlagBit1, &lumtrak7FlagBit2, &lumtrak7FlagBit3,
                               &lumtrak7FlagBit4};
    // Five settings against five tests, 25 checks in all. The flags change after the load and
    // still take effect, so they are read again at each call.
    for (unsigned uBit = 0; uBit < 5; ++uBit) {
        PlugIns::Db().uFlags = 1u << uBit;
        for (unsigned u = 0; u < 5; ++u)
            EXPECT_EQ(tests[u](), u == uBit) << "bit " << uBit << ", test " << u;
    }
}

TEST_F(PlugInLoadTest, TheUserIdIsUnscrambledIntoASavedCoursesHeading)
{
    PlugIns plugIns(Copies{{TEXT("lumdbtest.dll"), TEXT("lumdbtest.dll")}});
    plugIns.Load(settings);
    ::lstrcpy(settings.tDatabase, TEXT("Test Database"));
    EXPECT_EQ(std::wstring(settings.tAuthIdKey), L"Qx7Lm2Rk9T") << "the program's key";
    // The same function scrambles and unscrambles: run twice with the same key, it gives back the
    // text. That is how the test gets its scrambled id.
    const std::wstring tScrambled = lumtrak7Unscramble(L"jdoe.4711@district", settings.tAuthIdKey);
    // Without this check an unscramble that changed nothing would pass the test as well.
    EXPECT_NE(tScrambled, L"jdoe.4711@district");
    PlugIns::Db().tAuthId = tScrambled;
    EXPECT_EQ(std::wstring(lumtrak7AuthId()), L"jdoe.4711@district");

    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("auth.lum");
    {
        // The block ends this course before the file is opened again, so the heading checked below
        // can come only from the file.
        LUMTRAKCourse c(tPath.c_str());
        c.ShowProgressSet(false);
        c.hdr.Course.tName.Set(L"Auth");
        c.Save();
        c.Prune();
    }
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    EXPECT_EQ(c.heading.AuthId.Get(), L"jdoe.4711@district");
    c.Prune();
}

TEST_F(PlugInLoadTest, TheSettingsHooksReachOnlyTheActivePlugIns)
{
    PlugIns plugIns(Copies{{TEXT("lumdbtest.dll"), TEXT("lumdbtest.dll")}, {TEXT("lumextest.dll"), TEXT("lumextest.dll")}});
    plugIns.Load(settings);
    // Static so that the lambda, which captures nothing, can return it. The address just has to be
    // recognizable and not null; it points to no dialog and must not be used as one.
    static QLXDlg* pPage = reinterpret_cast<QLXDlg*>(&settings);  // never shown: only handed back
    PlugIns::Db().fConfig = [](QLXWin*) { return pPage; };
    ::lstrcpy(settings.tDatabase, TEXT("Another"));
    // The setting names neither library, so there is no page, and the sum of both write counters
    // below has to stay 0.
    EXPECT_EQ(lumtrak7ConfigPage(nullptr, settings), nullptr);
    lumtrak7Write(settings);
    lumtrakxWrite(settings);
    EXPECT_EQ(PlugIns::Db().nWrite + PlugIns::Ex().nWrite, 0);
    ::lstrcpy(settings.tDatabase, TEXT("test database"));
    EXPECT_EQ(lumtrak7ConfigPage(nullptr, settings), pPage);
    lumtrak7Write(settings);
    EXPECT_EQ(PlugIns::Db().nWrite, 1);
    ::lstrcpy(settings.tDatabase, TEXT("Test Extension"));
    // The extension gives no page of its own, so the null alone would not show that it was asked;
    // its counter does.
    EXPECT_EQ(lumtrakxConfigPage(nullptr, settings), nullptr);
    EXPECT_EQ(PlugIns::Ex().nConfig, 1);
    lumtrakxWrite(settings);
    EXPECT_EQ(PlugIns::Ex().nWrite, 1);
    PlugIns::Db().fConfig = nullptr;

    TCHAR aDatabase[LUMTRAKConfiguration::TextChars] = {};
    // The row is offered although the setting names the extension at this point: it depends on the
    // loaded database plug-ins and not on the active one. The caller owns the returned row.
    std::unique_ptr<QLXDlgItem> pChooser(lumtrak7DatabaseSelect(aDatabase, LUMTRAKConfiguration::TextChars));
    auto* pCombo = dynamic_cast<QLXDlgComboBox*>(pChooser.get());
    ASSERT_NE(pCombo, nullptr) << "the Database row";
    // One empty entry and one for the database plug-in. The extension is not listed.
    ASSERT_EQ(pCombo->StringCount(), 2);
    EXPECT_EQ(pCombo->String(0), QLXString());
    EXPECT_EQ(pCombo->String(1), QLXString(TEXT("Test Database")));
}

TEST_F(PlugInLoadTest, ExtensionsAddTheirImportItemsAtTheirTwoPlacesAndAreAskedAtEachUpdate)
{
    PlugIns plugIns(Copies{{TEXT("lumextest.dll"), TEXT("lumexone.dll")}, {TEXT("lumextest.dll"), TEXT("lumextwo.dll")},
                     {TEXT("lumextest.dll"), TEXT("lumexnone.dll")}});
    ::SetEnvironmentVariableW(L"LUMEXTEST_VERSION", L"1");
    {
        // With the version forced to 1 the load has to fail, before the variable is deleted and
        // the real load follows.
        const QLXTestError e = QLXTestCatch([&] { lumtrakxInitFrom(plugIns.Folder(), settings, true); });
        EXPECT_EQ(e.Text(TEXT("")), QLXString(TEXT("LUMExDLL::LUMExDLL()|Mismatched Versions: 1 / 2")));
    }
    ::SetEnvironmentVariableW(L"LUMEXTEST_VERSION", nullptr);
    // Ends what the failed start left behind, so that exactly three extensions are counted after
    // the second load.
    lumtrakxTerm();
    LUMPlugInHostsSetUp();
    plugIns.Load(settings);
    ASSERT_EQ(lumtrakxDLLs().size(), 3u);
    // Load order is the listing's: name the items by the library they come from.
    for (size_t i = 0; i < 3; ++i) {
        // Ex(i) and lumtrakxDLLs()[i] are taken as the same library, so both must keep the load
        // order.
        LUMExTestScript& r = PlugIns::Ex(i);
        EXPECT_EQ(r.pServices, lumtrakxServices());
        EXPECT_EQ(r.pServices->MainWindow(), nullptr) << "no main window at load";
        const std::wstring tFile = QLXStringToW(lumtrakxDLLs()[i]->File());
        // Takes what follows the last backslash. Without one, npos + 1 wraps to 0 and the whole
        // text is the name.
        const std::wstring tName = tFile.substr(tFile.rfind(L'\\') + 1);
        r.tTaskListItem = L"Tasks " + tName;
        r.tFrameworkItem = L"Framework " + tName;
        if (tName == L"lumexnone.dll")
            r.uFlags = 0;
    }
    // The extensions are asked for their items while the bar is built, so names and flags have to
    // be set before this line.
    QLXMenu* pBar = DlgMenuBarBuild(DlgMenuBarOptions{});
    const std::vector<std::wstring> v = Items(pBar, {TEXT("&File"), TEXT("&Import")});
    // The bar can go here because Items has copied the names into strings.
    DlgMenuBarDelete(pBar);
    std::vector<std::wstring> vAfterTasks, vAfterFramework;
    for (size_t i = 0; i < 3; ++i) {
        const std::wstring tFile = QLXStringToW(lumtrakxDLLs()[i]->File());
        const std::wstring tName = tFile.substr(tFile.rfind(L'\\') + 1);
        if (tName != L"lumexnone.dll") {
            vAfterTasks.push_back(L"Tasks " + tName);
            vAfterFramework.push_back(L"Framework " + tName);
        }
    }
    const size_t iTasks = IndexOf(v, L"Tasks from File (CSV,LUM,TXT,XLS)");
    const size_t iFramework = IndexOf(v, L"Task List from Internet as Framework");
    // A missing caption gives v.size() and fails this check too. It also keeps the slice after the
    // framework caption, which reads two more items, inside the list.
    ASSERT_LT(iFramework + 2, v.size());
    // The two items right after the caption, positions i + 1 and i + 2, must be those of the two
    // extensions with flags, in load order.
    EXPECT_EQ(std::vector<std::wstring>(v.begin() + iTasks + 1, v.begin() + iTasks + 3), vAfterTasks);
    EXPECT_EQ(std::vector<std::wstring>(v.begin() + iFramework + 1, v.begin() + iFramework + 3), vAfterFramework);
    EXPECT_EQ(IndexOf(v, L"Tasks lumexnone.dll"), v.size()) << "flags without bits 0 and 1: no items";

    const DlgMenuPlugInHooks& r = DlgMenuPlugInHooksGet();
    ASSERT_NE(r.pEnableTaskList, nullptr);
    r.pEnableTaskList(nullptr);
    r.pEnableTaskListAsFramework(nullptr);
    for (size_t i = 0; i < 3; ++i) {
        // The extension whose flags are 0 added no items and must not be asked when the menu is
        // updated.
        const int n = PlugIns::Ex(i).uFlags != 0 ? 1 : 0;
        EXPECT_EQ(PlugIns::Ex(i).nEnableTaskList, n);
        EXPECT_EQ(PlugIns::Ex(i).nEnableFramework, n);
    }
    // The hooks are shared by the whole program. Setting empty ones keeps a later test's menu from
    // calling into extensions that are gone by then.
    DlgMenuPlugInHooksSet(DlgMenuPlugInHooks{});
}
