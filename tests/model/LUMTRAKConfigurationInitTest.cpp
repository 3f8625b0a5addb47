/*
 * Plays the first start after an install: Init compares the folder the installer wrote with the
 * one used before, asks whether to copy the files, and records the new folder. Each test sets
 * registry values and files in a sandbox, calls Init or one of its helpers, and reads back the
 * values, files, log events and message boxes. The value PathToFilesInstall is what sets this work
 * going, and it is gone once the work is done. CANCEL ends the process, so that case runs in a
 * child that shares the sandbox.
 */
#include "model/LUMTRAKConfigurationInit.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/QLXLog.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"

namespace lumtrak_configuration_init_test {

// Global because Recorder is a free function with no way to reach the fixture. SetUp empties it
// for each test.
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
        // The old reporter and log are kept and put back in TearDown; the global would otherwise
        // point at a log that dies with the fixture.
        pSavedReporter = QLXLogReporterSet(&Recorder);
        pSavedLog = pQLXLog;
        pQLXLog = &log;
        world.WriteText(Old() + TEXT("\\a.lum"), "old a");
        // The extension in capitals makes sure course files are matched without regard to case.
        world.WriteText(Old() + TEXT("\\b.LUM"), "old b");
    }
    void TearDown() override
    {
        pQLXLog = pSavedLog;
        QLXLogReporterSet(pSavedReporter);
    }

    QLXString Old() const { return world.Path(TEXT("old")); }
    QLXString New() const { return world.Path(TEXT("new")); }
    bool Logged(const TCHAR* pText) const
    {
        for (const QLXString& t : gEvents)
            if (t == pText)
                return true;
        return false;
    }
    // Counts by caption, so boxes shown for other reasons, such as those about single files, are
    // not taken for the folder question.
    size_t Questions() const
    {
        size_t n = 0;
        for (const auto& r : boxes.Shown())
            n += r.tCaption == TEXT("LUMTRAK Configuration") ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the sandbox, declared first, outlives the
    // settings and the log.
    LUMTRAKSettingsSandbox world;
    QLXTestBoxes boxes{IDYES};
    QLXLog log{TEXT("LUMTrak")};
    QLXLog* pSavedLog = nullptr;
    QLXLogReporter pSavedReporter = nullptr;
    LUMTRAKConfiguration settings;
};

TEST_F(InstallTest, EachConditionIsHandledOnce)
{
    // An old path in the user key alone means an old MSI, or a new install if a last version is
    // recorded as well. In the machine key alone it means an old SETUP, and in both keys the
    // combined event, last version or not. With IgnoreHKLMPathToFiles set to true, in capitals or
    // not, the machine path is treated as absent and is left in place.
    struct Case {
        const TCHAR* pEvent;
        bool bUser, bMachine, bLast;
        const TCHAR* pIgnore;  // IgnoreHKLMPathToFiles, or null
        bool bAsked;
        const TCHAR* pIgnoreAfter;
        bool bMachineAfter;
    } cases[] = {
        {TEXT("New Install Over Old MSI"), true, false, false, nullptr, true, TEXT("(absent)"), false},
        {TEXT("New Install Over New Install"), true, false, true, nullptr, true, TEXT("(absent)"), false},
        {TEXT("New Install Over Old SETUP"), false, true, false, nullptr, true, TEXT("(absent)"), false},
        {TEXT("New Install Over Old MSI and Old SETUP"), true, true, true, nullptr, true, TEXT("(absent)"), false},
        {TEXT("New Install with No Prior Installation"), false, false, false, nullptr, false, TEXT("(absent)"), false},
        {TEXT("New Install with No Prior Installation"), false, true, false, TEXT("TRUE"), false, TEXT("TRUE"), true},
        {TEXT("New Install Over New Install"), true, true, true, TEXT("true"), true, TEXT("true"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pEvent);
        gEvents.clear();
        boxes.Clear();
        // Init fills the new folder and changes the values in each round, so both are reset here
        // before the next row sets its own.
        if (QLXWinFile::Exists(New().c_str()))
            QLXWinFile::DeleteDirectory(New().c_str());
        for (const TCHAR* p : {TEXT("PathToFiles"), TEXT("LastInstalledVersion"), TEXT("IgnoreHKLMPathToFiles")})
            world.User().ValueDelete(p);
        world.Machine().ValueDelete(TEXT("PathToFiles"));
        // Needed in every round, because a finished Init deletes it.
        world.User().ValueSet(TEXT("PathToFilesInstall"), New().c_str());
        if (c.bUser)
            world.User().ValueSet(TEXT("PathToFiles"), Old().c_str());
        if (c.bMachine)
            world.Machine().ValueSet(TEXT("PathToFiles"), Old().c_str());
        if (c.bLast)
            world.User().ValueSet(TEXT("LastInstalledVersion"), TEXT("2.6b"));
        if (c.pIgnore != nullptr)
            world.User().ValueSet(TEXT("IgnoreHKLMPathToFiles"), c.pIgnore);

        ASSERT_EQ(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { settings.Init(true); }));

        EXPECT_TRUE(Logged(c.pEvent));
        EXPECT_EQ(c.bAsked ? 1u : 0u, Questions());
        // YES must bring over both files; where nothing was asked, nothing may have been copied.
        EXPECT_EQ(c.bAsked, QLXTestFileExists(New() + TEXT("\\a.lum")) && QLXTestFileExists(New() + TEXT("\\b.LUM")));
        EXPECT_EQ(New(), world.UserText(TEXT("PathToFiles")));
        EXPECT_FALSE(world.UserHas(TEXT("PathToFilesInstall")));
        // The version is recorded in every row, whether or not one was there before.
        EXPECT_EQ(QLXString(TEXT("2.6b")), world.UserText(TEXT("LastInstalledVersion")));
        EXPECT_EQ(QLXString(c.pIgnoreAfter), world.UserText(TEXT("IgnoreHKLMPathToFiles")));
        std::unique_ptr<QLXRegValue> pMachine(world.Machine().ValueGet(TEXT("PathToFiles")));
        // The machine value is deleted once it has been dealt with, and stays only where the user
        // key says to ignore it.
        EXPECT_EQ(c.bMachineAfter, pMachine != nullptr);
        EXPECT_TRUE(QLXTestFileExists(Old() + TEXT("\\a.lum"))) << "copied, never moved";

        // Handled: the next start asks nothing.
        boxes.Clear();
        // PathToFilesInstall is gone by now, so a second start has nothing to reconcile.
        settings.Init(true);
        EXPECT_EQ(0u, boxes.Count());
    }
}

TEST_F(InstallTest, NoLeavesTheFilesAndStillRecordsTheNewFolder)
{
    world.User().ValueSet(TEXT("PathToFilesInstall"), New().c_str());
    world.User().ValueSet(TEXT("PathToFiles"), Old().c_str());
    // NO turns down the copying alone; the switch to the new folder goes ahead.
    boxes.Script({IDNO});
    settings.Init(true);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST), boxes.Shown()[0].uType);
    // The box shows both folders by their short names. The expected text is built with the same
    // function, since short names differ from one machine to the next.
    EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(TEXT("stored from:\n\n\t") + QLXWinFile::GetShortPathNameEx(Old().c_str()) +
                                                        TEXT("\n\n\t\tto\n\n\t") +
                                                        QLXWinFile::GetShortPathNameEx(New().c_str()) + TEXT("\n\n")));
    EXPECT_FALSE(QLXTestFileExists(New() + TEXT("\\a.lum")));
    EXPECT_EQ(New(), world.UserText(TEXT("PathToFiles")));
}

TEST_F(InstallTest, TheSameFolderNamedTwiceAsksNothing)
{
    // The folder has to exist before its short name can be looked up.
    world.MakeFolder(world.Path(TEXT("LongFolderName")));
    QLXString tLong = world.Path(TEXT("LongFolderName"));
    QLXString tUpper = tLong;
    QLXStringUpper(tUpper);
    QLXString tShort = QLXWinFile::GetShortPathNameEx(tLong.c_str());
    // Three other spellings of one folder: capitals, the short name and a trailing backslash. A
    // plain comparison of the texts would offer to copy the folder onto itself.
    for (const QLXString& tOther : {tUpper, tShort, tLong + TEXT("\\")}) {
        SCOPED_TRACE(tOther.c_str());
        world.User().ValueSet(TEXT("PathToFilesInstall"), tLong.c_str());
        world.User().ValueSet(TEXT("PathToFiles"), tOther.c_str());
        // The round before recorded a version, and with it this start would count as an install
        // over a new install.
        world.User().ValueDelete(TEXT("LastInstalledVersion"));
        boxes.Clear();
        settings.Init(true);
        EXPECT_EQ(0u, boxes.Count());
        EXPECT_TRUE(Logged(TEXT("New Install Over Old MSI")));
    }
}

TEST_F(InstallTest, BadOrOversizedValuesEndInit)
{
    world.User().ValueSet(TEXT("PathToFilesInstall"), New().c_str());
    world.User().ValueSet(TEXT("IgnoreHKLMPathToFiles"), TEXT("yes"));
    EXPECT_EQ(QLXString(TEXT("LUMTRAKConfiguration::Init()|Illegal 'IgnoreHKLMPathToFiles' Value: 'yes'")),
              QLXTestThrown([&] { settings.Init(true); }));
    // The illegal value would end Init again before the overlong path is reached.
    world.User().ValueDelete(TEXT("IgnoreHKLMPathToFiles"));
    // A path of 260 characters is refused as an overflow, not cut to fit.
    world.User().ValueSet(TEXT("PathToFiles"), QLXString(260, TEXT('x')).c_str());
    EXPECT_EQ(QLXString(TEXT("QLXRegKey::ValueGet()|Value overflow 'PathToFiles'")),
              QLXTestThrown([&] { settings.Init(true); }));
    // Neither failure used up the install value, so a later start can take the work up again.
    EXPECT_TRUE(world.UserHas(TEXT("PathToFilesInstall")));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(InstallTest, NonInteractiveStartChangesNothing)
{
    world.User().ValueSet(TEXT("PathToFilesInstall"), New().c_str());
    world.User().ValueSet(TEXT("PathToFiles"), Old().c_str());
    // With false there is nobody to answer a question, so Init shows and logs one message and
    // leaves the work to an interactive start. Both paths stay, and neither the new folder nor the
    // one under the application data is created.
    settings.Init(false);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(TEXT("Invoke LUMTRAK Before Synchronization")), boxes.Shown()[0].tText);
    EXPECT_TRUE(Logged(TEXT("Invoke LUMTRAK Before Synchronization")));
    EXPECT_EQ(New(), world.UserText(TEXT("PathToFilesInstall")));
    EXPECT_EQ(Old(), world.UserText(TEXT("PathToFiles")));
    EXPECT_FALSE(world.UserHas(TEXT("LastInstalledVersion")));
    EXPECT_FALSE(QLXWinFile::Exists(New().c_str()));
    EXPECT_FALSE(QLXWinFile::Exists((world.AppData() + TEXT("\\QLX")).c_str()));
}

TEST_F(InstallTest, UsersFileTurnsTheReconciliationOff)
{
    // The mere presence of this file in the program folder is enough: the install value stays and
    // not even an event is logged.
    world.WriteText(world.Program() + TEXT("\\LUMTRAKUsers.ini"), "[Default]\r\n");
    world.User().ValueSet(TEXT("PathToFilesInstall"), New().c_str());
    settings.Init(true);
    EXPECT_TRUE(world.UserHas(TEXT("PathToFilesInstall")));
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(InstallTest, StoredFolderValuesResolve)
{
    // An empty value and a tilde both stand for this folder under the application data, for old
    // and new locations alike.
    QLXString tFiles = world.AppData() + TEXT("\\QLX\\LUMTRAK");
    struct Case {
        const TCHAR* pPath;
        bool bNew;
        QLXString tExpect;
    } cases[] = {
        {TEXT(""), false, tFiles}, {TEXT("~"), false, tFiles}, {TEXT(""), true, tFiles},
        {TEXT("~"), true, tFiles}, {TEXT("Z:\\nowhere\\made"), false, TEXT("Z:\\nowhere\\made")},
    };
    for (const Case& c : cases) {
        QLXString t = c.bNew ? lumtrakNewFilesLocation(c.pPath) : lumtrakOldFilesLocation(c.pPath);
        EXPECT_EQ(c.tExpect, t) << c.pPath << c.bNew;
    }
    EXPECT_TRUE(QLXWinFile::IsDirectory(tFiles.c_str()));
    EXPECT_FALSE(QLXWinFile::Exists(TEXT("Z:\\nowhere\\made"))) << "an old folder is never created";
    // Two levels that do not exist yet, so the parent has to be created too.
    QLXString tMade = world.Path(TEXT("made\\deeper"));
    EXPECT_EQ(tMade, QLXString(lumtrakNewFilesLocation(tMade.c_str())));
    EXPECT_TRUE(QLXWinFile::IsDirectory(tMade.c_str()));
}

TEST_F(InstallTest, ExistingDestinationFilesAreAskedAboutOneByOne)
{
    world.WriteText(New() + TEXT("\\a.lum"), "new a");
    world.WriteText(New() + TEXT("\\b.LUM"), "new b");
    world.WriteText(Old() + TEXT("\\c.lum"), "old c");
    // The order in which the files come up is not fixed, so the checks below count one kept and
    // one replaced file without saying which. c.lum has no counterpart in the new folder and is
    // copied without a question.
    boxes.Script({IDNO, IDYES});
    // MoveFiles takes the destination first and the source second.
    EXPECT_EQ(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { MoveFiles(New().c_str(), Old().c_str()); }));
    ASSERT_EQ(2u, boxes.Count());
    for (const auto& r : boxes.Shown()) {
        EXPECT_EQ(QLXString(TEXT("LUMTRAK File Movement")), r.tCaption);
        EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING), r.uType);
    }
    std::string sA = QLXTestReadFile(New() + TEXT("\\a.lum")), sB = QLXTestReadFile(New() + TEXT("\\b.LUM"));
    EXPECT_EQ(1, (sA == "new a") + (sB == "new b")) << "NO kept one destination";
    EXPECT_EQ(1, (sA == "old a") + (sB == "old b")) << "YES replaced the other";
    EXPECT_EQ("old c", QLXTestReadFile(New() + TEXT("\\c.lum")));
}

TEST_F(InstallTest, WhatIsNotCarriedOverIsToldAndTheSameFileIsSkipped)
{
    world.WriteText(Old() + TEXT("\\instruct.ini"), "x");
    world.WriteText(Old() + TEXT("\\a.lum.001"), "backup");
    world.WriteText(Old() + TEXT("\\Archive\\z.lum"), "deep");
    // The added dot makes the two texts differ although they name one folder, so the folders must
    // be compared by what they refer to.
    MoveFiles(Old().c_str(), (Old() + TEXT("\\.")).c_str());
    ASSERT_EQ(1u, boxes.Count()) << "the same folder copies nothing and asks nothing per file";
    QLXString t = boxes.Shown()[0].tText;
    // Files that are not course files, numbered backups and subfolders are listed, a subfolder
    // with a backslash at its end.
    for (const TCHAR* p : {TEXT("\tinstruct.ini\n"), TEXT("\ta.lum.001\n"), TEXT("\tArchive\\\n")})
        EXPECT_NE(QLXString::npos, t.find(p)) << p;
    // The tab and the line end around the name keep a.lum.001 from matching here.
    EXPECT_EQ(QLXString::npos, t.find(TEXT("\ta.lum\n")));
    EXPECT_EQ("old a", QLXTestReadFile(Old() + TEXT("\\a.lum")));
}

TEST_F(InstallTest, MachineValueIsMarkedIgnoredWhenItCannotBeDeleted)
{
    // No machine key to open with full access, as for a user without the rights.
    lumtrakRemoveHKLMPathToFiles(world.User());
    // The fallback is a mark in the user key; the table of conditions above shows that a later
    // start then passes over the machine value.
    EXPECT_EQ(QLXString(TEXT("true")), world.UserText(TEXT("IgnoreHKLMPathToFiles")));
}

// The hook's callbacks capture nothing, so they write to a global list.
std::vector<QLXString> gProgress;

TEST_F(InstallTest, CopyingReportsEachFileInTheProgressWindow)
{
    gProgress.clear();
    QLXFileProgressHook hook;
    hook.pShow = [](const TCHAR* pTitle, bool) { gProgress.push_back(QLXString(TEXT("show ")) + pTitle); };
    hook.pStep = [](int i, int n, const TCHAR* pText) {
        gProgress.push_back(QLXString(QLXStringFromW(std::to_wstring(i) + L"/" + std::to_wstring(n) + L" ")) + pText);
    };
    hook.pClose = [] { gProgress.push_back(TEXT("close")); };
    // The hook is a local variable, so the previous one is put back right after the copying,
    // before an ASSERT can leave the test early.
    QLXFileProgressHook saved = QLXFileProgressHookSet(&hook);
    world.MakeFolder(New());
    ::DeleteFile((Old() + TEXT("\b.LUM")).c_str());
    MoveFiles(New().c_str(), Old().c_str());
    QLXFileProgressHookSet(&saved);
    // One entry for opening, two for each of the two files and one for closing.
    ASSERT_EQ(6u, gProgress.size());
    EXPECT_EQ(TEXT("show File Move To: '") + New() + TEXT("', From: '") + Old() + TEXT("'"), gProgress[0]);
    // Either file may be listed first, so the expected names follow from the first step seen.
    bool bListedFirst = gProgress[1] == TEXT("1/2 File: a.lum");
    EXPECT_EQ(bListedFirst ? TEXT("1/2 File: a.lum") : TEXT("1/2 File: b.LUM"), gProgress[1]);
    // After each file a step with the same count and an empty name follows.
    EXPECT_EQ(QLXString(TEXT("1/2 File: ")), gProgress[2]);
    EXPECT_EQ(bListedFirst ? TEXT("2/2 File: b.LUM") : TEXT("2/2 File: a.lum"), gProgress[3]);
    EXPECT_EQ(QLXString(TEXT("2/2 File: ")), gProgress[4]);
    EXPECT_EQ(QLXString(TEXT("close")), gProgress[5]);
}

QLXTEST_CHILD(install_cancel)
{
    // The first two arguments lead to the sandbox the parent made, so both processes work on the
    // same keys and folders.
    LUMTRAKSettingsSandbox world(vArgs.at(0), vArgs.at(1));
    QLXTestBoxes boxes(IDYES);
    // With "first" the folder question is cancelled. Otherwise it gets YES and the CANCEL goes to
    // the question about a.lum, which already exists in the new folder.
    boxes.Script({vArgs.at(2) == "first" ? IDCANCEL : IDYES, IDCANCEL});
    LUMTRAKConfiguration settings;
    settings.Init(true);
    return 7;  // not reached: CANCEL ends the process
}

TEST_F(InstallTest, CancelEndsTheProcessAndLeavesTheInstallValues)
{
    world.WriteText(New() + TEXT("\\a.lum"), "new a");
    world.User().ValueSet(TEXT("PathToFilesInstall"), New().c_str());
    world.User().ValueSet(TEXT("PathToFiles"), Old().c_str());
    for (const char* pWhich : {"first", "file"}) {
        SCOPED_TRACE(pWhich);
        std::vector<std::string> vArgs = world.Arguments();
        vArgs.push_back(pWhich);
        QLXTestChild child("install_cancel", vArgs);
        // Ending by CANCEL gives exit code 0, so the 7 after Init would show up here.
        EXPECT_EQ(0u, child.Wait());
        // The install value must outlive a cancel for the next start to ask again. The second
        // round relies on this too, as the values are set only once before the loop.
        EXPECT_EQ(New(), world.UserText(TEXT("PathToFilesInstall")));
        EXPECT_EQ(Old(), world.UserText(TEXT("PathToFiles")));
        EXPECT_FALSE(world.UserHas(TEXT("LastInstalledVersion")));
        EXPECT_EQ("new a", QLXTestReadFile(New() + TEXT("\\a.lum")));
    }
}

} // namespace lumtrak_configuration_init_test

using namespace lumtrak_configuration_init_test;
