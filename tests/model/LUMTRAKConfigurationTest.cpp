/*
 * Tests how the settings object merges its sources and stores itself back. The fixture puts its
 * own settings object behind the global pointer, while a sandbox supplies the ini files, registry
 * values, folders and login name, and a recorder holds the message boxes shown. A test lays out
 * those sources first, then calls Read, Write or SetValue, and compares members, stored values and
 * boxes. Order matters: the sources must exist before Read. Tests that read with the registry in
 * use mostly create the task list folder too, because Read shows a box when it finds none.
 */
#include "model/LUMTRAKConfiguration.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/files/QLXWinFile.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"

namespace lumtrak_configuration_test {

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Functions such as lumtrakPathToReports() take no settings argument, so the global has to
        // point at this object for a test's values to reach them.
        pSaved = pLUMTRAKConfiguration;
        pLUMTRAKConfiguration = &settings;
    }
    // The settings object dies with the fixture, so leaving the global on it would hand the next
    // user a dangling pointer.
    void TearDown() override { pLUMTRAKConfiguration = pSaved; }

    QLXString Ini() const { return world.Program() + TEXT("\\LUMTRAKUsers.ini"); }
    // The default text (absent) tells a missing key from one stored empty, which would come back
    // as an empty string. Values longer than 299 characters would be cut.
    QLXString IniValue(const TCHAR* pSection, const TCHAR* pKey)
    {
        TCHAR buffer[300];
        ::GetPrivateProfileString(pSection, pKey, TEXT("(absent)"), buffer, 300, Ini().c_str());
        return buffer;
    }
    // Keeps the texts in the order shown and drops the box styles, so comparing the whole vector
    // checks number, order and wording at once.
    std::vector<QLXString> Texts()
    {
        std::vector<QLXString> v;
        for (const auto& r : boxes.Shown())
            v.push_back(r.tText);
        return v;
    }

    // Declared first so that the sandbox is built before the settings object and destroyed after
    // it.
    LUMTRAKSettingsSandbox world;
    QLXTestBoxes boxes;
    LUMTRAKConfiguration settings;
    LUMTRAKConfiguration* pSaved = nullptr;
};

TEST_F(ConfigurationTest, NothingStoredGivesTheDefaultsAndTheProgramTaskListFolder)
{
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    settings.Read();
    EXPECT_EQ(1, settings.iNextCourseId);
    EXPECT_EQ(1, settings.bShowThresholdField);
    // A sum lets one check cover several flags: it is 0 when all of them are 0, and a single flag
    // set to 1 makes it fail.
    EXPECT_EQ(0, settings.bIsConfigured + settings.bEnableGap + settings.bShowLegendField + settings.bIgnoreRegistry);
    EXPECT_EQ(0u, settings.uFontSize + settings.eTaskNumbering + settings.uForceWidth);
    EXPECT_STREQ(TEXT(""), settings.tSite);
    EXPECT_EQ(world.Program() + TEXT("\\Data\\TaskList"), QLXString(settings.tPathToTaskList));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(ConfigurationTest, TaskListFallsBackToTheFilesFolderThenComplains)
{
    // Only the application data folder is made here, so the program's own folder cannot be the one
    // found.
    world.MakeFolder(world.AppData() + TEXT("\\QLX\\LUMTRAK\\TaskList"));
    settings.Read();
    EXPECT_EQ(world.AppData() + TEXT("\\QLX\\LUMTRAK\\TaskList"), QLXString(settings.tPathToTaskList));

    QLXWinFile::DeleteDirectory((world.AppData() + TEXT("\\QLX\\LUMTRAK\\TaskList")).c_str());
    settings.Read();
    // The same object held a valid path after the first Read, so this also shows that a second
    // Read does not keep a stale one.
    EXPECT_STREQ(TEXT(""), settings.tPathToTaskList);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(TEXT("Unable to find path to task list database.  Consultyour system administrator.")),
              boxes.Shown()[0].tText);
}

TEST_F(ConfigurationTest, EachSourceOverridesTheOneBeforeKeyByKey)
{
    // Three layers apply in turn: [Default], then the section named after the login, then the
    // registry. FontSize goes 10, 12, 14 and ends at 14; Director stops at the user's section;
    // Site comes from [Default] because neither later layer has it. The [other] section belongs to
    // another login and must have no effect.
    world.WriteText(Ini(), "[Default]\r\nSite=DefaultSite\r\nDirector=DefaultDirector\r\nFontSize=10\r\n"
                           "EnableGap=true\r\nDatabase=DefaultDb\r\n"
                           "[tester]\r\nDirector=UserDirector\r\nFontSize=12\r\nShowThresholdField=false\r\n"
                           "PathToReportFile=C:\\reports\r\nEnableGap=\r\nEnableGrid=1\r\n"
                           "[other]\r\nSite=NotMine\r\n");
    world.User().ValueSet(TEXT("FontSize"), 14u);
    world.User().ValueSet(TEXT("PathToReportFile"), TEXT("~"));
    world.User().ValueSet(TEXT("Database"), TEXT("RegistryDb"));
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    settings.Read();
    EXPECT_STREQ(TEXT("DefaultSite"), settings.tSite);
    EXPECT_STREQ(TEXT("UserDirector"), settings.tDirector);
    EXPECT_EQ(14u, settings.uFontSize);
    EXPECT_STREQ(TEXT("RegistryDb"), settings.tDatabase);
    EXPECT_EQ(1, settings.bEnableGap) << "an empty boolean leaves the earlier value";
    // Read takes 1 as true for a boolean in the ini file, whereas SetValue refuses the same text.
    EXPECT_EQ(1, settings.bEnableGrid);
    EXPECT_EQ(1, settings.bShowThresholdField) << "a stored false still reads as true";
    EXPECT_STREQ(TEXT(""), settings.tPathToReportFile) << "the registry's ~ clears the user's folder";
    // With the report folder cleared, the reports path falls back to the desktop.
    EXPECT_EQ(world.Desktop(), QLXString(lumtrakPathToReports()));
}

TEST_F(ConfigurationTest, IgnoreRegistrySkipsTheRegistryTheTaskListDefaultAndTheRegistryWrite)
{
    world.WriteText(Ini(), "[Default]\r\nIgnoreRegistry=TRUE\r\nFontSize=12\r\n");
    // This 14 must lose to the file's 12, which shows that the flag read from the ini file takes
    // effect before the registry is consulted.
    world.User().ValueSet(TEXT("FontSize"), 14u);
    // The folder exists, so the empty path below means the default was skipped, not that the
    // search failed.
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    settings.Read();
    EXPECT_EQ(1, settings.bIgnoreRegistry);
    EXPECT_EQ(12u, settings.uFontSize);
    EXPECT_STREQ(TEXT(""), settings.tPathToTaskList);

    settings.tSite[0] = TEXT('S');
    settings.tSite[1] = 0;
    settings.Write();
    EXPECT_FALSE(world.UserHas(TEXT("Site")));
    // The file held only [Default]; the write adds the login's own section.
    EXPECT_EQ(QLXString(TEXT("S")), IniValue(TEXT("tester"), TEXT("Site")));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(ConfigurationTest, TildeMeansUnsetForTheMarkedTexts)
{
    // IgnoreRegistry keeps the task list path from being filled in from a default folder, so its ~
    // can be seen to end as empty.
    world.WriteText(Ini(), "[Default]\r\nPathToInternet=~\r\nPathToStudents=~\r\nPathToReportFile=~\r\n"
                           "PathToTaskList=~\r\nDatabase=~\r\nDefaultHostSchool=~\r\nFormatCourse=~\r\n"
                           "FormatStudent=~\r\nSite=~\r\nPathToFiles=~\r\nIgnoreRegistry=true\r\n");
    settings.Read();
    for (const TCHAR* p : {settings.tPathToInternet, settings.tPathToStudents, settings.tPathToReportFile,
                             settings.tPathToTaskList, settings.tDatabase, settings.tDefaultHostSchool,
                             settings.tFormatCourse, settings.tFormatStudent})
        EXPECT_STREQ(TEXT(""), p);
    EXPECT_STREQ(TEXT("~"), settings.tSite) << "only the marked keys";
    EXPECT_STREQ(TEXT("~"), settings.tPathToFiles);
    // The member still holds ~, yet the path function treats it as unset and uses the application
    // data folder.
    EXPECT_EQ(world.AppData() + TEXT("\\QLX\\LUMTRAK\\x.lum"), QLXString(lumtrakPathToFiles(TEXT("x.lum"))));
    EXPECT_TRUE(QLXWinFile::IsDirectory((world.AppData() + TEXT("\\QLX\\LUMTRAK")).c_str()));
}

TEST_F(ConfigurationTest, MainWindowPositionOutsideTheScreenReadsAsZero)
{
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    int w = QLXApp::ScreenWidth(), h = QLXApp::ScreenHeight();
    // Each axis is judged alone: 5000 and 10 give 0 and 10. The limits are exclusive, so a
    // position equal to the width becomes 0 while width - 1 is kept. The first case relies on a
    // screen no wider than 5000.
    struct Case {
        int iX, iY, iExpectX, iExpectY;
    } cases[] = {{5000, 10, 0, 10}, {-1, -1, 0, 0}, {w, h, 0, 0}, {w - 1, h - 1, w - 1, h - 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        // The registry holds unsigned numbers, so -1 is stored as 0xFFFFFFFF and has to come back
        // as the signed -1.
        world.User().ValueSet(TEXT("LUMTRAKPositionX"), static_cast<unsigned int>(c.iX));
        world.User().ValueSet(TEXT("LUMTRAKPositionY"), static_cast<unsigned int>(c.iY));
        world.User().ValueSet(TEXT("FindPosX"), static_cast<unsigned int>(c.iX));
        settings.Read();
        EXPECT_EQ(c.iExpectX, settings.iPositionX) << c.iX;
        EXPECT_EQ(c.iExpectY, settings.iPositionY) << c.iY;
        EXPECT_EQ(c.iX, settings.iFindPosX) << "other positions are kept as stored";
    }
}

TEST_F(ConfigurationTest, UserNamePlaceholdersExpand)
{
    ::SetEnvironmentVariable(TEXT("USERNAME"), TEXT("envuser"));
    ::SetEnvironmentVariable(TEXT("NWUSERNAME"), nullptr);
    // %USERNAME% comes from the environment and %USER% from the login name, both in any letter
    // case. An unset variable expands to nothing and shows a box; a lone % or an unknown name
    // stays as typed without one. A null pBox means that no box is expected.
    struct Case {
        const TCHAR* pIn;
        size_t iSize;
        const TCHAR* pOut;
        const TCHAR* pBox;
    } cases[] = {
        {TEXT("%username%\\Courses"), 64, TEXT("envuser\\Courses"), nullptr},
        {TEXT("C:\\%User%\\x"), 64, TEXT("C:\\tester\\x"), nullptr},
        {TEXT("%USER%%USERNAME%"), 64, TEXT("testerenvuser"), nullptr},
        {TEXT("a%NWUSERNAME%b"), 64, TEXT("ab"), TEXT("Unable to get environment variable: NWUSERNAME")},
        {TEXT("100%"), 64, TEXT("100%"), nullptr},
        {TEXT("%USERX%"), 64, TEXT("%USERX%"), nullptr},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        TCHAR buffer[64];
        // Expansion works in place, so each literal is copied into a writable buffer first.
        _tcscpy(buffer, c.pIn);
        lumtrakExpandUser(buffer, c.iSize);
        EXPECT_STREQ(c.pOut, buffer) << c.pIn;
        EXPECT_EQ(c.pBox != nullptr ? 1u : 0u, boxes.Count()) << c.pIn;
        // The count check above does not stop the test on failure, so this guard avoids indexing
        // an empty list.
        if (c.pBox != nullptr && boxes.Count() == 1) {
            EXPECT_EQ(QLXString(c.pBox), boxes.Shown()[0].tText);
        }
    }

    // The result is cut to the buffer's size.
    LUMTRAKSettingsSandbox::LoginSet(TEXT("longlogin"));
    // The 12 characters and the terminator fill the array exactly. Two 9-letter names would need
    // 18 characters, so the second is cut after 3: 9 + 3 = 12, with room left for the terminator.
    TCHAR cut[13] = TEXT("%USER%%USER%");
    lumtrakExpandUser(cut, QLXCount(cut));
    EXPECT_STREQ(TEXT("longloginlon"), cut);

    // When the login name cannot be had, the placeholder is removed, the text around it stays and
    // one box is shown.
    LUMTRAKSettingsSandbox::LoginSet(TEXT(""), ERROR_ACCESS_DENIED);
    boxes.Clear();
    TCHAR buffer[64] = TEXT("x%USER%y");
    lumtrakExpandUser(buffer, 64);
    EXPECT_STREQ(TEXT("xy"), buffer);
    EXPECT_EQ(std::vector<QLXString>{TEXT("Unable to determine network login name")}, Texts());
}

TEST_F(ConfigurationTest, PathsExpandUserNamesWhenRead)
{
    ::SetEnvironmentVariable(TEXT("USERNAME"), TEXT("envuser"));
    world.WriteText(Ini(), "[Default]\r\nIgnoreRegistry=true\r\nPathToFiles=%username%\\Courses\r\n"
                           "PathToReportFile=R\\%USER%\r\nSite=%USER%\r\n");
    settings.Read();
    EXPECT_STREQ(TEXT("envuser\\Courses"), settings.tPathToFiles);
    EXPECT_STREQ(TEXT("R\\tester"), settings.tPathToReportFile);
    // Site is not a path, so its placeholder is left unexpanded.
    EXPECT_STREQ(TEXT("%USER%"), settings.tSite);
}

TEST_F(ConfigurationTest, LoginNameDecidesTheSection)
{
    world.WriteText(Ini(), "[Default]\r\nIgnoreRegistry=true\r\n[NotLoggedOn]\r\nSite=nobody\r\n");
    // Error 1245 makes Read use the [NotLoggedOn] section; the access error further down makes it
    // throw instead.
    LUMTRAKSettingsSandbox::LoginSet(TEXT(""), 1245);
    settings.Read();
    EXPECT_STREQ(TEXT("nobody"), settings.tSite);

    LUMTRAKSettingsSandbox::LoginSet(TEXT(""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(QLXString(TEXT("LUMTRAKConfiguration::Read()|Unable to get user name: 5")),
              QLXTestThrown([&] { settings.Read(); }));
}

TEST_F(ConfigurationTest, RegEditSetsOneKeyAndWritesIt)
{
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    struct Case {
        const TCHAR* pKey;
        const TCHAR* pValue;
        // Returns the member under test as an int, so flags, an enum and a number can share one
        // table.
        std::function<int(const LUMTRAKConfiguration&)> member;
        int iExpect;
        const TCHAR* pStored;  // the text the registry then holds for pKey, null for none, "*" a number
    } cases[] = {
        {TEXT("ShowLegendField"), TEXT("TRUE"), [](auto& s) { return s.bShowLegendField; }, 1, TEXT("true")},
        {TEXT("showmaxassessfield"), TEXT("true"), [](auto& s) { return s.bShowMaxAssessField; }, 1, TEXT("true")},
        {TEXT("ShowThresholdField"), TEXT("false"), [](auto& s) { return s.bShowThresholdField; }, 0, TEXT("false")},
        {TEXT("StudentIdOnCertificate"), TEXT("True"), [](auto& s) { return s.bStudentIdOnCertificate; }, 1, TEXT("true")},
        {TEXT("EnableGap"), TEXT("true"), [](auto& s) { return s.bEnableGap; }, 1, TEXT("true")},
        {TEXT("EnableGrid"), TEXT("true"), [](auto& s) { return s.bEnableGrid; }, 1, TEXT("true")},
        {TEXT("EnableSendTo"), TEXT("true"), [](auto& s) { return s.bEnableSendTo; }, 1, TEXT("true")},
        {TEXT("ViewInactive"), TEXT("true"), [](auto& s) { return s.bViewInactive; }, 1, TEXT("true")},
        {TEXT("AddDemoHighSchool"), TEXT("true"), [](auto& s) { return s.bAddDemoHighSchool; }, 1, nullptr},
        {TEXT("Director"), TEXT("Dr. Who"), [](auto& s) { return s.tDirector[0] == TEXT('D') ? 1 : 0; }, 1, TEXT("Dr. Who")},
        {TEXT("TaskNumbering"), TEXT("01.02.03"), [](auto& s) { return static_cast<int>(s.eTaskNumbering); }, 1, TEXT("*")},
        {TEXT("TaskNumbering"), TEXT("sequential"), [](auto& s) { return static_cast<int>(s.eTaskNumbering); }, 0, TEXT("*")},
        {TEXT("ForceWidth"), TEXT("640"), [](auto& s) { return static_cast<int>(s.uForceWidth); }, 640, TEXT("*")},
        {TEXT("ForceWidth"), TEXT("wide"), [](auto& s) { return static_cast<int>(s.uForceWidth); }, 0, TEXT("*")},
    };
    for (const Case& c : cases) {
        // Some keys appear twice in the table; deleting the value first keeps an earlier case's
        // result from satisfying the check.
        world.User().ValueDelete(c.pKey);
        settings.SetValue(c.pKey, c.pValue);
        EXPECT_EQ(c.iExpect, c.member(settings)) << c.pKey << TEXT(" ") << c.pValue;
        // Cases marked * are stored as numbers, so the text comparison is skipped and their type
        // is checked after the loop.
        if (c.pStored == nullptr || c.pStored[0] != TEXT('*')) {
            EXPECT_EQ(QLXString(c.pStored != nullptr ? c.pStored : TEXT("(absent)")), world.UserText(c.pKey)) << c.pKey;
        }
        EXPECT_EQ(nullptr, settings.pEditedKey);
    }
    EXPECT_EQ(0u, boxes.Count());

    std::unique_ptr<QLXRegValue> p(world.User().ValueGet(TEXT("TaskNumbering")));
    ASSERT_TRUE(p);
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), p->Type());
    p.reset(world.User().ValueGet(TEXT("ForceWidth")));
    ASSERT_TRUE(p);
    // The last ForceWidth case was the text wide, which is no number, so 0 has replaced the
    // earlier 640.
    EXPECT_EQ(0u, p->Number());
}

TEST_F(ConfigurationTest, RegEditWithABadPairComplainsAndWritesTheRestUnchanged)
{
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    world.User().ValueSet(TEXT("Site"), TEXT("Kept"));
    struct Case {
        const TCHAR* pKey;
        const TCHAR* pValue;
        const TCHAR* pMessage;
    } cases[] = {
        {TEXT("ShowLegendField"), TEXT("maybe"), TEXT("Bad Field/Value: 'ShowLegendField', 'maybe'")},
        {TEXT("TaskNumbering"), TEXT("1.2.3"), TEXT("Bad Field/Value: 'TaskNumbering', '1.2.3'")},
        {TEXT("Colour"), TEXT("red"), TEXT("Bad Field/Value: 'Colour', 'red'")},
        {TEXT("EnableGap"), TEXT("1"), TEXT("Bad Field/Value: 'EnableGap', '1'")},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        // Removed before each call so that finding it afterwards proves this call wrote, even
        // though the pair was refused.
        world.User().ValueDelete(TEXT("NextCourseId"));
        settings.SetValue(c.pKey, c.pValue);
        EXPECT_EQ(std::vector<QLXString>{c.pMessage}, Texts());
        EXPECT_EQ(QLXString(TEXT("Kept")), world.UserText(TEXT("Site")));
        EXPECT_TRUE(world.UserHas(TEXT("NextCourseId"))) << "written anyway";
    }
    EXPECT_EQ(0, settings.bShowLegendField);
    // A plain Write leaves this key out when it was not edited, so the stored false comes from the
    // case that named it.
    EXPECT_EQ(QLXString(TEXT("false")), world.UserText(TEXT("ShowLegendField"))) << "the named key keeps its value";
}

TEST_F(ConfigurationTest, RegEditSwitchTakesTwoFollowingArguments)
{
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    TCHAR a0[] = TEXT("lumtrak.exe"), a1[] = TEXT("-REGEDIT"), a2[] = TEXT("Director"), a3[] = TEXT("Boss"), a4[] = TEXT("-regedit"),
            a5[] = TEXT("ShowLegendField");
    // The second switch sits at index 4 and would need indexes 5 and 6, but the count of 6 ends at
    // index 5.
    TCHAR* args[] = {a0, a1, a2, a3, a4, a5};
    EXPECT_EQ(1, lumtrakRegEditArgs(settings, 6, args));
    EXPECT_EQ(QLXString(TEXT("Boss")), world.UserText(TEXT("Director")));
    EXPECT_FALSE(world.UserHas(TEXT("ShowLegendField"))) << "too few arguments after the second switch";
}

TEST_F(ConfigurationTest, WriteWithoutUsersFileTouchesOnlyTheRegistry)
{
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    settings.Read();
    _tcscpy(settings.tSite, TEXT("North"));
    _tcscpy(settings.tPathToFiles, TEXT("C:\\notwritten"));
    settings.iNextCourseId = 7;
    settings.Write();
    EXPECT_EQ(QLXString(TEXT("North")), world.UserText(TEXT("Site")));
    EXPECT_FALSE(world.UserHas(TEXT("PathToFiles"))) << "only when changed in the dialog";
    EXPECT_FALSE(world.UserHas(TEXT("AddDemoHighSchool")));
    EXPECT_FALSE(world.UserHas(TEXT("ShowLegendField")));
    EXPECT_FALSE(QLXTestFileExists(Ini()));
    EXPECT_FALSE(QLXTestFileExists(world.Program() + TEXT("\\Data\\LUMTRAKUsers.ini")));

    // The path was already changed in memory before the first Write; this flag is what lets the
    // second one store it.
    settings.bPathToFilesChanged = 1;
    settings.Write();
    EXPECT_EQ(QLXString(TEXT("C:\\notwritten")), world.UserText(TEXT("PathToFiles")));
    // A fresh object has none of the values set above, so what it reads must come from the
    // registry.
    LUMTRAKConfiguration again;
    again.Read();
    EXPECT_EQ(7, again.iNextCourseId);
    EXPECT_STREQ(TEXT("North"), again.tSite);
}

TEST_F(ConfigurationTest, WriteGoesToTheUsersSectionNeverToDefault)
{
    // Both files exist with different sites, so the value read shows which one was chosen, and
    // Write must go to that same file.
    world.WriteText(world.Program() + TEXT("\\Data\\LUMTRAKUsers.ini"), "[Default]\r\nSite=Shared\r\n");
    world.WriteText(Ini(), "[Default]\r\nSite=Ignored\r\n");
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    settings.Read();
    EXPECT_STREQ(TEXT("Shared"), settings.tSite) << "the Data folder's file is preferred";
    _tcscpy(settings.tSite, TEXT("Mine"));
    settings.Write();
    TCHAR buffer[64];
    QLXString tData = world.Program() + TEXT("\\Data\\LUMTRAKUsers.ini");
    ::GetPrivateProfileString(TEXT("Default"), TEXT("Site"), TEXT(""), buffer, 64, tData.c_str());
    EXPECT_STREQ(TEXT("Shared"), buffer);
    ::GetPrivateProfileString(TEXT("tester"), TEXT("Site"), TEXT(""), buffer, 64, tData.c_str());
    EXPECT_STREQ(TEXT("Mine"), buffer);
    EXPECT_EQ(QLXString(TEXT("(absent)")), IniValue(TEXT("tester"), TEXT("Site"))) << "the other file is left alone";
    EXPECT_EQ(QLXString(TEXT("Mine")), world.UserText(TEXT("Site")));
}

TEST_F(ConfigurationTest, WriteFailureIsShownOnceAndNeverThrows)
{
    world.WriteText(Ini(), "[Default]\r\nIgnoreRegistry=true\r\n");
    settings.Read();
    LUMTRAKSettingsSandbox::LoginSet(TEXT(""), ERROR_ACCESS_DENIED);
    settings.Write();
    // Fails the same way as the first call, but must not add a second box.
    settings.Write();
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(TEXT("Unable to get user name: 5")));
    // The mask drops the button bits so that only the icon is compared.
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes.Shown()[0].uType & MB_ICONMASK);
}

TEST_F(ConfigurationTest, TrueFalseValues)
{
    struct Case {
        const TCHAR* p;
        int iExpect;  // -1: refused
    } cases[] = {{TEXT("true"), 1}, {TEXT("FALSE"), 0}, {TEXT("True"), 1}, {TEXT("1"), -1}, {TEXT(""), -1}, {TEXT("yes"), -1}};
    for (const Case& c : cases) {
        // IsTrueFalse is the check to make before TrueFalseValue, which throws on any text it
        // refuses, the empty string included.
        EXPECT_EQ(c.iExpect >= 0, LUMTRAKConfiguration::IsTrueFalse(c.p)) << c.p;
        if (c.iExpect >= 0) {
            EXPECT_EQ(c.iExpect == 1, LUMTRAKConfiguration::TrueFalseValue(c.p));
        } else {
            EXPECT_EQ(QLXString(TEXT("LUMTRAKConfiguration::TrueFalseValue()|Illegal True/False Value: '")) + c.p + TEXT("'"),
                      QLXTestThrown([&] { LUMTRAKConfiguration::TrueFalseValue(c.p); }));
        }
    }
}

} // namespace lumtrak_configuration_test

using namespace lumtrak_configuration_test;
