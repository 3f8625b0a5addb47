#include "model/LUMTRAKConfigurationInit.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/QLXLog.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"

namespace {

std::vector<QLXString> gEvents;

DWORD Recorder(const QLXLogReport& r)
{
    gEvents.push_back(r.pText);
    return 0;
}

// Events and boxes of one run, with the old and new folders ready.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gEvents.clear();
        pSavedReporter = QLXLogReporterSet(&Recorder);
        pSavedLog = pQLXLog;
        pQLXLog = &log;
        world.WriteText(Old() + L"\\a.lum", "old a");
        world.WriteText(Old() + L"\\b.LUM", "old b");
    }
    void TearDown() override
    {
        pQLXLog = pSavedLog;
        QLXLogReporterSet(pSavedReporter);
    }

    QLXString Old() const { return world.Path(L"old"); }
    QLXString New() const { return world.Path(L"new"); }
    bool Logged(const wchar_t* pText) const
    {
        for (const QLXString& t : gEvents)
            if (t == pText)
                return true;
        return false;
    }
    size_t Questions() const
    {
        size_t n = 0;
        for (const auto& r : boxes.Shown())
            n += r.tCaption == L"LUMTRAK Configuration" ? 1 : 0;
        return n;
    }

    LUMTRAKSettingsSandbox world;
    QLXTestBoxes boxes{IDYES};
    QLXLog log{L"LUMTrak"};
    QLXLog* pSavedLog = nullptr;
    QLXLogReporter pSavedReporter = nullptr;
    LUMTRAKConfiguration settings;
};

TEST_F(InstallTest, EachConditionIsHandledOnce)
{
    struct Case {
        const wchar_t* pEvent;
        bool bUser, bMachine, bLast;
        const wchar_t* pIgnore;  // IgnoreHKLMPathToFiles, or null
        bool bAsked;
        const wchar_t* pIgnoreAfter;
        bool bMachineAfter;
    } cases[] = {
        {L"New Install Over Old MSI", true, false, false, nullptr, true, L"(absent)", false},
        {L"New Install Over New Install", true, false, true, nullptr, true, L"(absent)", false},
        {L"New Install Over Old SETUP", false, true, false, nullptr, true, L"(absent)", false},
        {L"New Install Over Old MSI and Old SETUP", true, true, true, nullptr, true, L"(absent)", false},
        {L"New Install with No Prior Installation", false, false, false, nullptr, false, L"(absent)", false},
        {L"New Install with No Prior Installation", false, true, false, L"TRUE", false, L"TRUE", true},
        {L"New Install Over New Install", true, true, true, L"true", true, L"true", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pEvent);
        gEvents.clear();
        boxes.Clear();
        if (QLXWinFile::Exists(New().c_str()))
            QLXWinFile::DeleteDirectory(New().c_str());
        for (const wchar_t* p : {L"PathToFiles", L"LastInstalledVersion", L"IgnoreHKLMPathToFiles"})
            world.User().ValueDelete(p);
        world.Machine().ValueDelete(L"PathToFiles");
        world.User().ValueSet(L"PathToFilesInstall", New().c_str());
        if (c.bUser)
            world.User().ValueSet(L"PathToFiles", Old().c_str());
        if (c.bMachine)
            world.Machine().ValueSet(L"PathToFiles", Old().c_str());
        if (c.bLast)
            world.User().ValueSet(L"LastInstalledVersion", L"2.6b");
        if (c.pIgnore != nullptr)
            world.User().ValueSet(L"IgnoreHKLMPathToFiles", c.pIgnore);

        ASSERT_EQ(QLXString(L"(nothing thrown)"), QLXTestThrown([&] { settings.Init(true); }));

        EXPECT_TRUE(Logged(c.pEvent));
        EXPECT_EQ(c.bAsked ? 1u : 0u, Questions());
        EXPECT_EQ(c.bAsked, QLXTestFileExists(New() + L"\\a.lum") && QLXTestFileExists(New() + L"\\b.LUM"));
        EXPECT_EQ(New(), world.UserText(L"PathToFiles"));
        EXPECT_FALSE(world.UserHas(L"PathToFilesInstall"));
        EXPECT_EQ(QLXString(L"2.6b"), world.UserText(L"LastInstalledVersion"));
        EXPECT_EQ(QLXString(c.pIgnoreAfter), world.UserText(L"IgnoreHKLMPathToFiles"));
        std::unique_ptr<QLXRegValue> pMachine(world.Machine().ValueGet(L"PathToFiles"));
        EXPECT_EQ(c.bMachineAfter, pMachine != nullptr);
        EXPECT_TRUE(QLXTestFileExists(Old() + L"\\a.lum")) << "copied, never moved";

        // Handled: the next start asks nothing.
        boxes.Clear();
        settings.Init(true);
        EXPECT_EQ(0u, boxes.Count());
    }
}

TEST_F(InstallTest, NoLeavesTheFilesAndStillRecordsTheNewFolder)
{
    world.User().ValueSet(L"PathToFilesInstall", New().c_str());
    world.User().ValueSet(L"PathToFiles", Old().c_str());
    boxes.Script({IDNO});
    settings.Init(true);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST), boxes.Shown()[0].uType);
    EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(L"stored from:\n\n\t" + QLXWinFile::GetShortPathNameEx(Old().c_str()) +
                                                        L"\n\n\t\tto\n\n\t" +
                                                        QLXWinFile::GetShortPathNameEx(New().c_str()) + L"\n\n"));
    EXPECT_FALSE(QLXTestFileExists(New() + L"\\a.lum"));
    EXPECT_EQ(New(), world.UserText(L"PathToFiles"));
}

TEST_F(InstallTest, TheSameFolderNamedTwiceAsksNothing)
{
    world.MakeFolder(world.Path(L"LongFolderName"));
    QLXString tLong = world.Path(L"LongFolderName");
    QLXString tUpper = tLong;
    QLXStringUpper(tUpper);
    QLXString tShort = QLXWinFile::GetShortPathNameEx(tLong.c_str());
    for (const QLXString& tOther : {tUpper, tShort, tLong + L"\\"}) {
        SCOPED_TRACE(tOther.c_str());
        world.User().ValueSet(L"PathToFilesInstall", tLong.c_str());
        world.User().ValueSet(L"PathToFiles", tOther.c_str());
        world.User().ValueDelete(L"LastInstalledVersion");
        boxes.Clear();
        settings.Init(true);
        EXPECT_EQ(0u, boxes.Count());
        EXPECT_TRUE(Logged(L"New Install Over Old MSI"));
    }
}

TEST_F(InstallTest, BadOrOversizedValuesEndInit)
{
    world.User().ValueSet(L"PathToFilesInstall", New().c_str());
    world.User().ValueSet(L"IgnoreHKLMPathToFiles", L"yes");
    EXPECT_EQ(QLXString(L"LUMTRAKConfiguration::Init()|Illegal 'IgnoreHKLMPathToFiles' Value: 'yes'"),
              QLXTestThrown([&] { settings.Init(true); }));
    world.User().ValueDelete(L"IgnoreHKLMPathToFiles");
    world.User().ValueSet(L"PathToFiles", QLXString(260, L'x').c_str());
    EXPECT_EQ(QLXString(L"QLXRegKey::ValueGet()|Value overflow 'PathToFiles'"),
              QLXTestThrown([&] { settings.Init(true); }));
    EXPECT_TRUE(world.UserHas(L"PathToFilesInstall"));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(InstallTest, NonInteractiveStartChangesNothing)
{
    world.User().ValueSet(L"PathToFilesInstall", New().c_str());
    world.User().ValueSet(L"PathToFiles", Old().c_str());
    settings.Init(false);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(L"Invoke LUMTRAK Before Synchronization"), boxes.Shown()[0].tText);
    EXPECT_TRUE(Logged(L"Invoke LUMTRAK Before Synchronization"));
    EXPECT_EQ(New(), world.UserText(L"PathToFilesInstall"));
    EXPECT_EQ(Old(), world.UserText(L"PathToFiles"));
    EXPECT_FALSE(world.UserHas(L"LastInstalledVersion"));
    EXPECT_FALSE(QLXWinFile::Exists(New().c_str()));
    EXPECT_FALSE(QLXWinFile::Exists((world.AppData() + L"\\QLX").c_str()));
}

TEST_F(InstallTest, UsersFileTurnsTheReconciliationOff)
{
    world.WriteText(world.Program() + L"\\LUMTRAKUsers.ini", "[Default]\r\n");
    world.User().ValueSet(L"PathToFilesInstall", New().c_str());
    settings.Init(true);
    EXPECT_TRUE(world.UserHas(L"PathToFilesInstall"));
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(InstallTest, StoredFolderValuesResolve)
{
    QLXString tFiles = world.AppData() + L"\\QLX\\LUMTRAK";
    struct Case {
        const wchar_t* pPath;
        bool bNew;
        QLXString tExpect;
    } cases[] = {
        {L"", false, tFiles}, {L"~", false, tFiles}, {L"", true, tFiles},
        {L"~", true, tFiles}, {L"Z:\\nowhere\\made", false, L"Z:\\nowhere\\made"},
    };
    for (const Case& c : cases) {
        QLXString t = c.bNew ? lumtrakNewFilesLocation(c.pPath) : lumtrakOldFilesLocation(c.pPath);
        EXPECT_EQ(c.tExpect, t) << c.pPath << c.bNew;
    }
    EXPECT_TRUE(QLXWinFile::IsDirectory(tFiles.c_str()));
    EXPECT_FALSE(QLXWinFile::Exists(L"Z:\\nowhere\\made")) << "an old folder is never created";
    QLXString tMade = world.Path(L"made\\deeper");
    EXPECT_EQ(tMade, QLXString(lumtrakNewFilesLocation(tMade.c_str())));
    EXPECT_TRUE(QLXWinFile::IsDirectory(tMade.c_str()));
}

TEST_F(InstallTest, ExistingDestinationFilesAreAskedAboutOneByOne)
{
    world.WriteText(New() + L"\\a.lum", "new a");
    world.WriteText(New() + L"\\b.LUM", "new b");
    world.WriteText(Old() + L"\\c.lum", "old c");
    boxes.Script({IDNO, IDYES});
    EXPECT_EQ(QLXString(L"(nothing thrown)"), QLXTestThrown([&] { MoveFiles(New().c_str(), Old().c_str()); }));
    ASSERT_EQ(2u, boxes.Count());
    for (const auto& r : boxes.Shown()) {
        EXPECT_EQ(QLXString(L"LUMTRAK File Movement"), r.tCaption);
        EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING), r.uType);
    }
    std::string sA = QLXTestReadFile(New() + L"\\a.lum"), sB = QLXTestReadFile(New() + L"\\b.LUM");
    EXPECT_EQ(1, (sA == "new a") + (sB == "new b")) << "NO kept one destination";
    EXPECT_EQ(1, (sA == "old a") + (sB == "old b")) << "YES replaced the other";
    EXPECT_EQ("old c", QLXTestReadFile(New() + L"\\c.lum"));
}

TEST_F(InstallTest, WhatIsNotCarriedOverIsToldAndTheSameFileIsSkipped)
{
    world.WriteText(Old() + L"\\instruct.ini", "x");
    world.WriteText(Old() + L"\\a.lum.001", "backup");
    world.WriteText(Old() + L"\\Archive\\z.lum", "deep");
    MoveFiles(Old().c_str(), (Old() + L"\\.").c_str());
    ASSERT_EQ(1u, boxes.Count()) << "the same folder copies nothing and asks nothing per file";
    QLXString t = boxes.Shown()[0].tText;
    for (const wchar_t* p : {L"\tinstruct.ini\n", L"\ta.lum.001\n", L"\tArchive\\\n"})
        EXPECT_NE(QLXString::npos, t.find(p)) << p;
    EXPECT_EQ(QLXString::npos, t.find(L"\ta.lum\n"));
    EXPECT_EQ("old a", QLXTestReadFile(Old() + L"\\a.lum"));
}

TEST_F(InstallTest, MachineValueIsMarkedIgnoredWhenItCannotBeDeleted)
{
    // No machine key to open with full access, as for a user without the rights.
    lumtrakRemoveHKLMPathToFiles(world.User());
    EXPECT_EQ(QLXString(L"true"), world.UserText(L"IgnoreHKLMPathToFiles"));
}

std::vector<QLXString> gProgress;

TEST_F(InstallTest, CopyingReportsEachFileInTheProgressWindow)
{
    gProgress.clear();
    QLXFileProgressHook hook;
    hook.pShow = [](const TCHAR* pTitle, bool) { gProgress.push_back(QLXString(L"show ") + pTitle); };
    hook.pStep = [](int i, int n, const TCHAR* pText) {
        gProgress.push_back(std::to_wstring(i) + L"/" + std::to_wstring(n) + L" " + pText);
    };
    hook.pClose = [] { gProgress.push_back(L"close"); };
    QLXFileProgressHook saved = QLXFileProgressHookSet(&hook);
    world.MakeFolder(New());
    ::DeleteFileW((Old() + L"\b.LUM").c_str());
    MoveFiles(New().c_str(), Old().c_str());
    QLXFileProgressHookSet(&saved);
    ASSERT_EQ(6u, gProgress.size());
    EXPECT_EQ(L"show File Move To: '" + New() + L"', From: '" + Old() + L"'", gProgress[0]);
    bool bListedFirst = gProgress[1] == L"1/2 File: a.lum";
    EXPECT_EQ(bListedFirst ? L"1/2 File: a.lum" : L"1/2 File: b.LUM", gProgress[1]);
    EXPECT_EQ(QLXString(L"1/2 File: "), gProgress[2]);
    EXPECT_EQ(bListedFirst ? L"2/2 File: b.LUM" : L"2/2 File: a.lum", gProgress[3]);
    EXPECT_EQ(QLXString(L"2/2 File: "), gProgress[4]);
    EXPECT_EQ(QLXString(L"close"), gProgress[5]);
}

QLXTEST_CHILD(install_cancel)
{
    LUMTRAKSettingsSandbox world(vArgs.at(0), vArgs.at(1));
    QLXTestBoxes boxes(IDYES);
    boxes.Script({vArgs.at(2) == "first" ? IDCANCEL : IDYES, IDCANCEL});
    LUMTRAKConfiguration settings;
    settings.Init(true);
    return 7;  // not reached: CANCEL ends the process
}

TEST_F(InstallTest, CancelEndsTheProcessAndLeavesTheInstallValues)
{
    world.WriteText(New() + L"\\a.lum", "new a");
    world.User().ValueSet(L"PathToFilesInstall", New().c_str());
    world.User().ValueSet(L"PathToFiles", Old().c_str());
    for (const char* pWhich : {"first", "file"}) {
        SCOPED_TRACE(pWhich);
        std::vector<std::string> vArgs = world.Arguments();
        vArgs.push_back(pWhich);
        QLXTestChild child("install_cancel", vArgs);
        EXPECT_EQ(0u, child.Wait());
        EXPECT_EQ(New(), world.UserText(L"PathToFilesInstall"));
        EXPECT_EQ(Old(), world.UserText(L"PathToFiles"));
        EXPECT_FALSE(world.UserHas(L"LastInstalledVersion"));
        EXPECT_EQ("new a", QLXTestReadFile(New() + L"\\a.lum"));
    }
}

} // namespace
