#include "model/LUMTRAKConfiguration.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/files/QLXWinFile.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pSaved = pLUMTRAKConfiguration;
        pLUMTRAKConfiguration = &settings;
    }
    void TearDown() override { pLUMTRAKConfiguration = pSaved; }

    QLXString Ini() const { return world.Program() + L"\\LUMTRAKUsers.ini"; }
    QLXString IniValue(const wchar_t* pSection, const wchar_t* pKey)
    {
        wchar_t buffer[300];
        ::GetPrivateProfileStringW(pSection, pKey, L"(absent)", buffer, 300, Ini().c_str());
        return buffer;
    }
    std::vector<QLXString> Texts()
    {
        std::vector<QLXString> v;
        for (const auto& r : boxes.Shown())
            v.push_back(r.tText);
        return v;
    }

    LUMTRAKSettingsSandbox world;
    QLXTestBoxes boxes;
    LUMTRAKConfiguration settings;
    LUMTRAKConfiguration* pSaved = nullptr;
};

TEST_F(ConfigurationTest, NothingStoredGivesTheDefaultsAndTheProgramTaskListFolder)
{
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    settings.Read();
    EXPECT_EQ(1, settings.iNextCourseId);
    EXPECT_EQ(1, settings.bShowThresholdField);
    EXPECT_EQ(0, settings.bIsConfigured + settings.bEnableGap + settings.bShowLegendField + settings.bIgnoreRegistry);
    EXPECT_EQ(0u, settings.uFontSize + settings.eTaskNumbering + settings.uForceWidth);
    EXPECT_STREQ(L"", settings.tSite);
    EXPECT_EQ(world.Program() + L"\\Data\\TaskList", QLXString(settings.tPathToTaskList));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(ConfigurationTest, TaskListFallsBackToTheFilesFolderThenComplains)
{
    world.MakeFolder(world.AppData() + L"\\QLX\\LUMTRAK\\TaskList");
    settings.Read();
    EXPECT_EQ(world.AppData() + L"\\QLX\\LUMTRAK\\TaskList", QLXString(settings.tPathToTaskList));

    QLXWinFile::DeleteDirectory((world.AppData() + L"\\QLX\\LUMTRAK\\TaskList").c_str());
    settings.Read();
    EXPECT_STREQ(L"", settings.tPathToTaskList);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(L"Unable to find path to task list database.  Consultyour system administrator."),
              boxes.Shown()[0].tText);
}

TEST_F(ConfigurationTest, EachSourceOverridesTheOneBeforeKeyByKey)
{
    world.WriteText(Ini(), "[Default]\r\nSite=DefaultSite\r\nDirector=DefaultDirector\r\nFontSize=10\r\n"
                           "EnableGap=true\r\nDatabase=DefaultDb\r\n"
                           "[tester]\r\nDirector=UserDirector\r\nFontSize=12\r\nShowThresholdField=false\r\n"
                           "PathToReportFile=C:\\reports\r\nEnableGap=\r\nEnableGrid=1\r\n"
                           "[other]\r\nSite=NotMine\r\n");
    world.User().ValueSet(L"FontSize", 14u);
    world.User().ValueSet(L"PathToReportFile", L"~");
    world.User().ValueSet(L"Database", L"RegistryDb");
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    settings.Read();
    EXPECT_STREQ(L"DefaultSite", settings.tSite);
    EXPECT_STREQ(L"UserDirector", settings.tDirector);
    EXPECT_EQ(14u, settings.uFontSize);
    EXPECT_STREQ(L"RegistryDb", settings.tDatabase);
    EXPECT_EQ(1, settings.bEnableGap) << "an empty boolean leaves the earlier value";
    EXPECT_EQ(1, settings.bEnableGrid);
    EXPECT_EQ(1, settings.bShowThresholdField) << "a stored false still reads as true";
    EXPECT_STREQ(L"", settings.tPathToReportFile) << "the registry's ~ clears the user's folder";
    EXPECT_EQ(world.Desktop(), QLXString(lumtrakPathToReports()));
}

TEST_F(ConfigurationTest, IgnoreRegistrySkipsTheRegistryTheTaskListDefaultAndTheRegistryWrite)
{
    world.WriteText(Ini(), "[Default]\r\nIgnoreRegistry=TRUE\r\nFontSize=12\r\n");
    world.User().ValueSet(L"FontSize", 14u);
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    settings.Read();
    EXPECT_EQ(1, settings.bIgnoreRegistry);
    EXPECT_EQ(12u, settings.uFontSize);
    EXPECT_STREQ(L"", settings.tPathToTaskList);

    settings.tSite[0] = L'S';
    settings.tSite[1] = 0;
    settings.Write();
    EXPECT_FALSE(world.UserHas(L"Site"));
    EXPECT_EQ(QLXString(L"S"), IniValue(L"tester", L"Site"));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(ConfigurationTest, TildeMeansUnsetForTheMarkedTexts)
{
    world.WriteText(Ini(), "[Default]\r\nPathToInternet=~\r\nPathToStudents=~\r\nPathToReportFile=~\r\n"
                           "PathToTaskList=~\r\nDatabase=~\r\nDefaultHostSchool=~\r\nFormatCourse=~\r\n"
                           "FormatStudent=~\r\nSite=~\r\nPathToFiles=~\r\nIgnoreRegistry=true\r\n");
    settings.Read();
    for (const wchar_t* p : {settings.tPathToInternet, settings.tPathToStudents, settings.tPathToReportFile,
                             settings.tPathToTaskList, settings.tDatabase, settings.tDefaultHostSchool,
                             settings.tFormatCourse, settings.tFormatStudent})
        EXPECT_STREQ(L"", p);
    EXPECT_STREQ(L"~", settings.tSite) << "only the marked keys";
    EXPECT_STREQ(L"~", settings.tPathToFiles);
    EXPECT_EQ(world.AppData() + L"\\QLX\\LUMTRAK\\x.lum", QLXString(lumtrakPathToFiles(L"x.lum")));
    EXPECT_TRUE(QLXWinFile::IsDirectory((world.AppData() + L"\\QLX\\LUMTRAK").c_str()));
}

TEST_F(ConfigurationTest, MainWindowPositionOutsideTheScreenReadsAsZero)
{
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    int w = QLXApp::ScreenWidth(), h = QLXApp::ScreenHeight();
    struct Case {
        int iX, iY, iExpectX, iExpectY;
    } cases[] = {{5000, 10, 0, 10}, {-1, -1, 0, 0}, {w, h, 0, 0}, {w - 1, h - 1, w - 1, h - 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        world.User().ValueSet(L"LUMTRAKPositionX", static_cast<unsigned int>(c.iX));
        world.User().ValueSet(L"LUMTRAKPositionY", static_cast<unsigned int>(c.iY));
        world.User().ValueSet(L"FindPosX", static_cast<unsigned int>(c.iX));
        settings.Read();
        EXPECT_EQ(c.iExpectX, settings.iPositionX) << c.iX;
        EXPECT_EQ(c.iExpectY, settings.iPositionY) << c.iY;
        EXPECT_EQ(c.iX, settings.iFindPosX) << "other positions are kept as stored";
    }
}

TEST_F(ConfigurationTest, UserNamePlaceholdersExpand)
{
    ::SetEnvironmentVariableW(L"USERNAME", L"envuser");
    ::SetEnvironmentVariableW(L"NWUSERNAME", nullptr);
    struct Case {
        const wchar_t* pIn;
        size_t iSize;
        const wchar_t* pOut;
        const wchar_t* pBox;
    } cases[] = {
        {L"%username%\\Courses", 64, L"envuser\\Courses", nullptr},
        {L"C:\\%User%\\x", 64, L"C:\\tester\\x", nullptr},
        {L"%USER%%USERNAME%", 64, L"testerenvuser", nullptr},
        {L"a%NWUSERNAME%b", 64, L"ab", L"Unable to get environment variable: NWUSERNAME"},
        {L"100%", 64, L"100%", nullptr},
        {L"%USERX%", 64, L"%USERX%", nullptr},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        wchar_t buffer[64];
        wcscpy(buffer, c.pIn);
        lumtrakExpandUser(buffer, c.iSize);
        EXPECT_STREQ(c.pOut, buffer) << c.pIn;
        EXPECT_EQ(c.pBox != nullptr ? 1u : 0u, boxes.Count()) << c.pIn;
        if (c.pBox != nullptr && boxes.Count() == 1) {
            EXPECT_EQ(QLXString(c.pBox), boxes.Shown()[0].tText);
        }
    }

    // The result is cut to the buffer's size.
    LUMTRAKSettingsSandbox::LoginSet(L"longlogin");
    wchar_t cut[13] = L"%USER%%USER%";
    lumtrakExpandUser(cut, QLXCount(cut));
    EXPECT_STREQ(L"longloginlon", cut);

    LUMTRAKSettingsSandbox::LoginSet(L"", ERROR_ACCESS_DENIED);
    boxes.Clear();
    wchar_t buffer[64] = L"x%USER%y";
    lumtrakExpandUser(buffer, 64);
    EXPECT_STREQ(L"xy", buffer);
    EXPECT_EQ(std::vector<QLXString>{L"Unable to determine network login name"}, Texts());
}

TEST_F(ConfigurationTest, PathsExpandUserNamesWhenRead)
{
    ::SetEnvironmentVariableW(L"USERNAME", L"envuser");
    world.WriteText(Ini(), "[Default]\r\nIgnoreRegistry=true\r\nPathToFiles=%username%\\Courses\r\n"
                           "PathToReportFile=R\\%USER%\r\nSite=%USER%\r\n");
    settings.Read();
    EXPECT_STREQ(L"envuser\\Courses", settings.tPathToFiles);
    EXPECT_STREQ(L"R\\tester", settings.tPathToReportFile);
    EXPECT_STREQ(L"%USER%", settings.tSite);
}

TEST_F(ConfigurationTest, LoginNameDecidesTheSection)
{
    world.WriteText(Ini(), "[Default]\r\nIgnoreRegistry=true\r\n[NotLoggedOn]\r\nSite=nobody\r\n");
    LUMTRAKSettingsSandbox::LoginSet(L"", 1245);
    settings.Read();
    EXPECT_STREQ(L"nobody", settings.tSite);

    LUMTRAKSettingsSandbox::LoginSet(L"", ERROR_ACCESS_DENIED);
    EXPECT_EQ(QLXString(L"LUMTRAKConfiguration::Read()|Unable to get user name: 5"),
              QLXTestThrown([&] { settings.Read(); }));
}

TEST_F(ConfigurationTest, RegEditSetsOneKeyAndWritesIt)
{
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    struct Case {
        const wchar_t* pKey;
        const wchar_t* pValue;
        std::function<int(const LUMTRAKConfiguration&)> member;
        int iExpect;
        const wchar_t* pStored;  // the text the registry then holds for pKey, null for none, "*" a number
    } cases[] = {
        {L"ShowLegendField", L"TRUE", [](auto& s) { return s.bShowLegendField; }, 1, L"true"},
        {L"showmaxassessfield", L"true", [](auto& s) { return s.bShowMaxAssessField; }, 1, L"true"},
        {L"ShowThresholdField", L"false", [](auto& s) { return s.bShowThresholdField; }, 0, L"false"},
        {L"StudentIdOnCertificate", L"True", [](auto& s) { return s.bStudentIdOnCertificate; }, 1, L"true"},
        {L"EnableGap", L"true", [](auto& s) { return s.bEnableGap; }, 1, L"true"},
        {L"EnableGrid", L"true", [](auto& s) { return s.bEnableGrid; }, 1, L"true"},
        {L"EnableSendTo", L"true", [](auto& s) { return s.bEnableSendTo; }, 1, L"true"},
        {L"ViewInactive", L"true", [](auto& s) { return s.bViewInactive; }, 1, L"true"},
        {L"AddDemoHighSchool", L"true", [](auto& s) { return s.bAddDemoHighSchool; }, 1, nullptr},
        {L"Director", L"Dr. Who", [](auto& s) { return s.tDirector[0] == L'D' ? 1 : 0; }, 1, L"Dr. Who"},
        {L"TaskNumbering", L"01.02.03", [](auto& s) { return static_cast<int>(s.eTaskNumbering); }, 1, L"*"},
        {L"TaskNumbering", L"sequential", [](auto& s) { return static_cast<int>(s.eTaskNumbering); }, 0, L"*"},
        {L"ForceWidth", L"640", [](auto& s) { return static_cast<int>(s.uForceWidth); }, 640, L"*"},
        {L"ForceWidth", L"wide", [](auto& s) { return static_cast<int>(s.uForceWidth); }, 0, L"*"},
    };
    for (const Case& c : cases) {
        world.User().ValueDelete(c.pKey);
        settings.SetValue(c.pKey, c.pValue);
        EXPECT_EQ(c.iExpect, c.member(settings)) << c.pKey << L" " << c.pValue;
        if (c.pStored == nullptr || c.pStored[0] != L'*') {
            EXPECT_EQ(QLXString(c.pStored != nullptr ? c.pStored : L"(absent)"), world.UserText(c.pKey)) << c.pKey;
        }
        EXPECT_EQ(nullptr, settings.pEditedKey);
    }
    EXPECT_EQ(0u, boxes.Count());

    std::unique_ptr<QLXRegValue> p(world.User().ValueGet(L"TaskNumbering"));
    ASSERT_TRUE(p);
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), p->Type());
    p.reset(world.User().ValueGet(L"ForceWidth"));
    ASSERT_TRUE(p);
    EXPECT_EQ(0u, p->Number());
}

TEST_F(ConfigurationTest, RegEditWithABadPairComplainsAndWritesTheRestUnchanged)
{
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    world.User().ValueSet(L"Site", L"Kept");
    struct Case {
        const wchar_t* pKey;
        const wchar_t* pValue;
        const wchar_t* pMessage;
    } cases[] = {
        {L"ShowLegendField", L"maybe", L"Bad Field/Value: 'ShowLegendField', 'maybe'"},
        {L"TaskNumbering", L"1.2.3", L"Bad Field/Value: 'TaskNumbering', '1.2.3'"},
        {L"Colour", L"red", L"Bad Field/Value: 'Colour', 'red'"},
        {L"EnableGap", L"1", L"Bad Field/Value: 'EnableGap', '1'"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        world.User().ValueDelete(L"NextCourseId");
        settings.SetValue(c.pKey, c.pValue);
        EXPECT_EQ(std::vector<QLXString>{c.pMessage}, Texts());
        EXPECT_EQ(QLXString(L"Kept"), world.UserText(L"Site"));
        EXPECT_TRUE(world.UserHas(L"NextCourseId")) << "written anyway";
    }
    EXPECT_EQ(0, settings.bShowLegendField);
    EXPECT_EQ(QLXString(L"false"), world.UserText(L"ShowLegendField")) << "the named key keeps its value";
}

TEST_F(ConfigurationTest, RegEditSwitchTakesTwoFollowingArguments)
{
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    wchar_t a0[] = L"lumtrak.exe", a1[] = L"-REGEDIT", a2[] = L"Director", a3[] = L"Boss", a4[] = L"-regedit",
            a5[] = L"ShowLegendField";
    wchar_t* args[] = {a0, a1, a2, a3, a4, a5};
    EXPECT_EQ(1, lumtrakRegEditArgs(settings, 6, args));
    EXPECT_EQ(QLXString(L"Boss"), world.UserText(L"Director"));
    EXPECT_FALSE(world.UserHas(L"ShowLegendField")) << "too few arguments after the second switch";
}

TEST_F(ConfigurationTest, WriteWithoutUsersFileTouchesOnlyTheRegistry)
{
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    settings.Read();
    wcscpy(settings.tSite, L"North");
    wcscpy(settings.tPathToFiles, L"C:\\notwritten");
    settings.iNextCourseId = 7;
    settings.Write();
    EXPECT_EQ(QLXString(L"North"), world.UserText(L"Site"));
    EXPECT_FALSE(world.UserHas(L"PathToFiles")) << "only when changed in the dialog";
    EXPECT_FALSE(world.UserHas(L"AddDemoHighSchool"));
    EXPECT_FALSE(world.UserHas(L"ShowLegendField"));
    EXPECT_FALSE(QLXTestFileExists(Ini()));
    EXPECT_FALSE(QLXTestFileExists(world.Program() + L"\\Data\\LUMTRAKUsers.ini"));

    settings.bPathToFilesChanged = 1;
    settings.Write();
    EXPECT_EQ(QLXString(L"C:\\notwritten"), world.UserText(L"PathToFiles"));
    LUMTRAKConfiguration again;
    again.Read();
    EXPECT_EQ(7, again.iNextCourseId);
    EXPECT_STREQ(L"North", again.tSite);
}

TEST_F(ConfigurationTest, WriteGoesToTheUsersSectionNeverToDefault)
{
    world.WriteText(world.Program() + L"\\Data\\LUMTRAKUsers.ini", "[Default]\r\nSite=Shared\r\n");
    world.WriteText(Ini(), "[Default]\r\nSite=Ignored\r\n");
    world.MakeFolder(world.Program() + L"\\Data\\TaskList");
    settings.Read();
    EXPECT_STREQ(L"Shared", settings.tSite) << "the Data folder's file is preferred";
    wcscpy(settings.tSite, L"Mine");
    settings.Write();
    wchar_t buffer[64];
    QLXString tData = world.Program() + L"\\Data\\LUMTRAKUsers.ini";
    ::GetPrivateProfileStringW(L"Default", L"Site", L"", buffer, 64, tData.c_str());
    EXPECT_STREQ(L"Shared", buffer);
    ::GetPrivateProfileStringW(L"tester", L"Site", L"", buffer, 64, tData.c_str());
    EXPECT_STREQ(L"Mine", buffer);
    EXPECT_EQ(QLXString(L"(absent)"), IniValue(L"tester", L"Site")) << "the other file is left alone";
    EXPECT_EQ(QLXString(L"Mine"), world.UserText(L"Site"));
}

TEST_F(ConfigurationTest, WriteFailureIsShownOnceAndNeverThrows)
{
    world.WriteText(Ini(), "[Default]\r\nIgnoreRegistry=true\r\n");
    settings.Read();
    LUMTRAKSettingsSandbox::LoginSet(L"", ERROR_ACCESS_DENIED);
    settings.Write();
    settings.Write();
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(L"Unable to get user name: 5"));
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes.Shown()[0].uType & MB_ICONMASK);
}

TEST_F(ConfigurationTest, TrueFalseValues)
{
    struct Case {
        const wchar_t* p;
        int iExpect;  // -1: refused
    } cases[] = {{L"true", 1}, {L"FALSE", 0}, {L"True", 1}, {L"1", -1}, {L"", -1}, {L"yes", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.iExpect >= 0, LUMTRAKConfiguration::IsTrueFalse(c.p)) << c.p;
        if (c.iExpect >= 0) {
            EXPECT_EQ(c.iExpect == 1, LUMTRAKConfiguration::TrueFalseValue(c.p));
        } else {
            EXPECT_EQ(QLXString(L"LUMTRAKConfiguration::TrueFalseValue()|Illegal True/False Value: '") + c.p + L"'",
                      QLXTestThrown([&] { LUMTRAKConfiguration::TrueFalseValue(c.p); }));
        }
    }
}

} // namespace
