// The conduit installer's routine in this 8-bit process against the HotSync
// stand-in: its folder is a temporary one holding the conduit manager and the
// handheld application, HotSync Manager's folder is the stand-in's, boxes go
// through the seam and the user chooser through the modal seam.  Whole
// installer runs go through CONDINST.exe in a child process.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "framework/core/QLXApp.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/support/QLXTestBoxWatcher.h"
#include "tests/support/QLXTestProcess.h"
#include "tests/support/QLXTestSupport.h"
#include "zuvi/installer/CondInst.h"

using namespace qlxui;

namespace {

// GetFullPathNameA folds the trailing ".." away, so "C:\b\tests\.." becomes "C:\b". The folded
// form matters because the tests compare paths as text with log lines and box texts. It returns 0
// on failure and the needed size when the buffer is too small, so both cases fall back to the
// unfolded path.
std::string Build()
{
    char a[MAX_PATH] = {};
    const std::string s = QLXTestNarrow(QLXApp::Directory()) + "\\..";
    const DWORD n = ::GetFullPathNameA(s.c_str(), MAX_PATH, a, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(a, n) : s;
}

std::string StandIn()
{
    return Build() + "\\hotsync";
}

// FALSE lets the copy overwrite an existing target, so a file left at the destination does not
// make it fail.
bool Copy(const std::string& sFrom, const std::string& sTo)
{
    return ::CopyFileA(sFrom.c_str(), sTo.c_str(), FALSE) != 0;
}

// Accepts both CRLF and LF endings and drops empty lines, so "a\r\n\r\nb" gives {"a", "b"}. A last
// line without an ending still counts.
std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> v;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find('\n', at);
        if (end == std::string::npos)
            end = s.size();
        std::string line = s.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            v.push_back(line);
        // Steps over the newline. When the last line had none, end is s.size(), so at goes one
        // past it and the loop ends.
        at = end + 1;
    }
    return v;
}

bool Has(const std::string& s, const std::string& sPart)
{
    return s.find(sPart) != std::string::npos;
}

// A stand-in root of the test's own (users Ann, and Bob when asked) and an
// installer folder holding a copy of the conduit manager and "LUMTRAK.prc";
// HotSync Manager's folder is the stand-in's build folder.
class Installer : public UiTest {
protected:
    // An ASSERT that fails in here returns from SetUp and the test body is skipped, but TearDown
    // still runs and undoes the environment variable and the directory override.
    void SetUp() override
    {
        UiTest::SetUp();
        ::SetEnvironmentVariableA("QLX_HOTSYNC_ROOT", Root().c_str());
        ASSERT_TRUE(Copy(StandIn() + "\\CondMgr.dll", Folder() + "\\CondMgr.dll"));
        QLXTestWriteFile(Folder() + "\\LUMTRAK.prc", "prc");
        // The Exec entry decides which folder the installer takes as HotSync Manager's and loads
        // its libraries from. Tests rewrite the entry to point at folders that lack some or all of
        // them.
        Ini("[Users]\r\nAnn=0x1001\r\n[HotSync]\r\nExec=" + StandIn() + "\\hshost.exe\r\n");
        condinstDirectorySet(Folder().c_str());
    }
    // The variable and the directory override belong to the whole process, so both are taken back
    // here; otherwise the next test would run against this test's temporary folders.
    void TearDown() override
    {
        condinstDirectorySet(nullptr);
        ::SetEnvironmentVariableA("QLX_HOTSYNC_ROOT", nullptr);
        UiTest::TearDown();
    }

    std::string Root() const { return QLXTestNarrow(root.Path()); }
    std::string Folder() const { return QLXTestNarrow(folder.Path()); }
    // Writes the complete hotsync.ini, so it also serves to reset registrations, queued files and
    // counters between cases. Registered() adds to that file and therefore has to come after it.
    void Ini(const std::string& s) const { QLXTestWriteFile(Root() + "\\hotsync.ini", s); }
    // Lines of script.ini: "[entry]", "1=result -7" and so on.
    void Script(const std::vector<std::string>& v) const
    {
        std::string s;
        for (const std::string& t : v)
            s += t + "\r\n";
        QLXTestWriteFile(Root() + "\\script.ini", s);
    }
    // The default "(none)" tells a missing key from one that is present but empty, which reads as
    // "". Expectations rely on this difference, for instance for creator fields that are set to an
    // empty text.
    std::string Setting(const std::string& sSection, const std::string& sKey) const
    {
        char a[1024] = {};
        ::GetPrivateProfileStringA(sSection.c_str(), sKey.c_str(), "(none)", a, sizeof(a),
                                   (Root() + "\\hotsync.ini").c_str());
        return a;
    }
    std::string Calls() const
    {
        return QLXTestFileExists(Root() + "\\calls.log") ? QLXTestReadFile(Root() + "\\calls.log") : "";
    }
    // The entries called, in order, without the stand-in's own conversions.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> v;
        for (const std::string& s : Lines(Calls())) {
            const size_t i = s.find(' ');
            // Without a second blank, find returns npos and the count becomes huge; substr then
            // cuts it to the end of the line.
            v.push_back(s.substr(i + 1, s.find(' ', i + 1) - i - 1));
        }
        return v;
    }
    // Whether a conduit or a notifier of this installer's folder is registered.
    bool ConduitRegistered() const
    {
        return Setting("Conduit LUM*", "Kind") != "(none)" || Setting("Conduits", "LUM*") != "(none)";
    }
    bool NotifierRegistered() const { return Setting("Notifiers", Folder() + "\\LUMNotif.dll") != "(none)"; }
    // An earlier installation of the creator and the notifier.
    void Registered() const
    {
        const std::string sNotifier = Folder() + "\\LUMNotif.dll";
        ::WritePrivateProfileStringA("Conduit LUM*", "Kind", "1", (Root() + "\\hotsync.ini").c_str());
        ::WritePrivateProfileStringA("Conduit LUM*", "Name", "old", (Root() + "\\hotsync.ini").c_str());
        ::WritePrivateProfileStringA("Conduits", "LUM*", "old", (Root() + "\\hotsync.ini").c_str());
        ::WritePrivateProfileStringA("Notifiers", sNotifier.c_str(), sNotifier.c_str(),
                                     (Root() + "\\hotsync.ini").c_str());
    }
    // Calls the installer's main routine in this process and returns its exit code, 0 or 1 in
    // these tests. No child is started, so the directory override, the box seam and the modal seam
    // take effect.
    int Run(const char* pCommandLine) { return condinstMain(pCommandLine); }
    // The texts of the boxes shown, "caption|text".
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> v;
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            v.push_back(b.tCaption + "|" + b.tText);
        return v;
    }
    // Joins the boxes for failure messages and for searches that do not care which box holds a
    // text. The newline after each keeps a single-line part from matching across two boxes.
    std::string AllShown() const
    {
        std::string s;
        for (const std::string& t : Shown())
            s += t + "\n";
        return s;
    }

    // Plays the HotSync side: hotsync.ini with users and registrations, script.ini with forced
    // results and calls.log with the calls made.
    QLXTestTempDir root;
    // The installer's own folder, kept apart from root so that a path in the log shows which side
    // a library was loaded from.
    QLXTestTempDir folder;
    // Records the boxes a run shows. It collects over several runs, so tests that run the
    // installer more than once call Clear() in between.
    QLXTestBoxes boxes;
};

TEST_F(Installer, TheCommandLineChoosesTheRunAndItsTraces)
{
    struct Case {
        const char* pArgs;
        bool bInstall;
        std::vector<std::string> vShown;    // parts of box texts that must be there, in order
        std::vector<std::string> vNotShown;
    };
    const std::string sHs = StandIn() + "\\";
    const std::string sUser = QLXApp::GetUserName();
    // The rows fix these rules: no argument means uninstall, case is ignored, and of -Install and
    // -Uninstall the later one wins. An unknown switch such as -bogus is reported in a box but
    // does not stop the run. The trace of Install::Exec() appears when -msi and -debug come
    // together, and not with -debug alone.
    const std::vector<Case> vCases = {
        {"", false, {"Unable to remove conduit: LUM*, 0", "Unable to unregister notifier: "}, {"Debug|"}},
        {"-INSTALL", true, {}, {"Debug|"}},
        {"-install -Uninstall", false, {}, {}},
        {"-uninstall -Install", true, {}, {}},
        {"Automatic custom REPAIR -Install", true, {}, {"Illegal Argument"}},
        {"-bogus -Install", true, {"CONDINST Debug|Illegal Argument: -bogus"}, {}},
        {"-msi -Install", true, {}, {"Debug|"}},
        {"-Install -DEBUG",
         true,
         {"|Install::FindDLLs() ...", "|Install::FindDLLs(): condmgr: " + sHs + "CondMgr.dll",
          "|Install::FindDLLs(): hsapi: " + sHs + "HSAPI.DLL", "|Install::FindDLLs(): instaide: " + sHs + "InstAide.dll",
          "|Install::FindDLLs(): userdata: " + sHs + "UserData.dll", "|... Install::FindDLLs()",
          "|Install::InstallConduitNotifier() ...", "|Install::InstallConduitNotifier(): Current Directory: " + Folder(),
          "|... Install::InstallConduitNotifier()", "|Install::InstallPrc() ...", "|... Install::InstallPrc()"},
         {"Install::Exec()"}},
        {"-msi -debug -Install", true, {"CONDINST Debug|Install::Exec(): '" + sUser + "'"}, {}},
        {"-debug", false, {"|Install::UninstallConduitNotifier(): ...", "|Install::UninstallConduitNotifier(): "
                           "CmRemoveConduit: 0", "|... Install::UninstallConduitNotifier()"}, {}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pArgs);
        // Each row starts without a registration. An install therefore has nothing to remove, and
        // an uninstall reports that it removed 0 conduits and still ends with 0.
        Ini("[Users]\r\nAnn=0x1001\r\n[HotSync]\r\nExec=" + StandIn() + "\\hshost.exe\r\n");
        ::DeleteFileA((Root() + "\\calls.log").c_str());
        boxes.Clear();
        EXPECT_EQ(0, Run(c.pArgs));
        const std::vector<std::string> v = Entries();
        // Install and uninstall are told apart by the calls as well as by the result: one creates
        // a creator, the other removes by creator ID, and neither run may contain the other's
        // call.
        EXPECT_EQ(c.bInstall, std::find(v.begin(), v.end(), "CmInstallCreator") != v.end());
        EXPECT_EQ(!c.bInstall, std::find(v.begin(), v.end(), "CmRemoveConduitByCreatorID") != v.end());
        EXPECT_EQ(c.bInstall, ConduitRegistered());
        // The position only moves forward, which is what checks the order. It stays on a matching
        // box, so two expected parts may be found in the same box. Once a part is missing the
        // position is at the end, and the parts after it fail too.
        size_t at = 0;
        const std::vector<std::string> vShown = Shown();
        for (const std::string& s : c.vShown) {
            while (at < vShown.size() && !Has(vShown[at], s))
                ++at;
            EXPECT_LT(at, vShown.size()) << "missing or out of order: " << s << "\n" << AllShown();
        }
        for (const std::string& s : c.vNotShown)
            EXPECT_FALSE(Has(AllShown(), s)) << s << "\n" << AllShown();
    }
    EXPECT_STREQ("CONDINST", pQLXApp->Title());
}

TEST_F(Installer, InstallRegistersTheConduitAndTheNotifierAndQueuesTheApplication)
{
    EXPECT_EQ(0, Run("-Install"));
    EXPECT_EQ(0u, boxes.Count()) << AllShown();
    // The order carries meaning. The path and version are asked first, then the user is settled,
    // then the API is checked, and only after that does anything get registered. HsSetAppStatus
    // follows NmRegister, and the application is queued last.
    const std::vector<std::string> vExpected = {
        "CmGetHotSyncExecPath", "CmGetLibVersion", "UmGetUserID", "UmGetUserName", "UmGetUserID",
        "HsCheckApiStatus", "CmInstallCreator", "CmSetCreatorName", "CmSetCreatorDirectory", "CmSetCreatorFile",
        "CmSetCreatorRemote", "CmSetCreatorTitle", "CmSetCreatorUser", "CmSetCreatorPriority", "CmSetCreatorInfo",
        "NmRegister", "HsSetAppStatus", "PltInstallFile"};
    EXPECT_EQ(vExpected, Entries()) << Calls();
    // the first conduit manager is ours, every later call is answered in HotSync Manager's folder
    const std::vector<std::string> vLines = Lines(Calls());
    // An ASSERT, because vLines[0] below must exist and the EXPECT above lets the test go on after
    // a mismatch.
    ASSERT_EQ(vExpected.size(), vLines.size());
    // HotSync Manager's folder is unknown until this first call has answered, so it has to go to
    // the copy beside the installer. The blank at the end of the searched text closes the file
    // name.
    EXPECT_TRUE(Has(vLines[0], "@" + Folder() + "\\CondMgr.dll ")) << vLines[0];
    for (size_t i = 1; i < vLines.size(); i++)
        EXPECT_TRUE(Has(vLines[i], "@" + StandIn() + "\\")) << vLines[i];
    EXPECT_TRUE(Has(Calls(), "CmInstallCreator \"LUM*\" 1 -> 0x0000"));
    EXPECT_TRUE(Has(Calls(), "HsSetAppStatus 2 0 -> 0x0000"));
    // The entry must exist in HSAPI.DLL for the installer to start, as the test with the older
    // library shows, yet a plain install makes no call to it.
    EXPECT_FALSE(Has(Calls(), "HsRefreshConduitInfo"));
    EXPECT_EQ(Folder() + "\\LUMCond.dll", Setting("Conduit LUM*", "Name"));
    EXPECT_EQ(Folder() + "\\LUMCond.dll", Setting("Conduits", "LUM*"));
    EXPECT_EQ("LUMTRAK", Setting("Conduit LUM*", "Directory"));
    EXPECT_EQ("LUMTRAK Files", Setting("Conduit LUM*", "Title"));
    EXPECT_EQ("2", Setting("Conduit LUM*", "Priority"));
    // Empty and not "(none)": the setters were called with an empty text, so the keys exist.
    for (const char* p : {"File", "Remote", "User", "Info"})
        EXPECT_EQ("", Setting("Conduit LUM*", p)) << p;
    EXPECT_TRUE(NotifierRegistered());
    EXPECT_EQ("1", Setting("HotSync", "Restarts"));
    // The application is queued for Ann without a question, because she is the sole user in the
    // file.
    EXPECT_EQ("1", Setting("Install Ann", Folder() + "\\LUMTRAK.prc"));
}

TEST_F(Installer, EachResultGivesItsMessageAndAFailedInstallLeavesTheRegistrationAsItFoundIt)
{
    struct Case {
        std::vector<std::string> vScript;
        bool bEarlier;          // an earlier installation is there
        std::string sMessage;   // part of the box shown, "" none
        int iExit;
        bool bConduitAfter;
        bool bNotifierAfter;
    };
    // Scripts a failure of the first call of one entry. The number before "=" picks the call
    // within the run, so later calls of the same entry are not forced to fail. That leaves room
    // for putting an earlier installation back after CmSetCreatorTitle has failed once.
    auto fail = [](const char* pEntry) {
        return std::vector<std::string>{std::string("[") + pEntry + "]", "1=result -7"};
    };
    const std::string sNotifier = Folder() + "\\LUMNotif.dll";
    // Two results are no failures. NmRegister with -1019 passes without a box, though the notifier
    // is not written since the forced result takes the place of the work. PltInstallFile with -512
    // shows a plain error box, keeps the registration and ends with 0. A failure after
    // registering, such as a refused restart or a failed queueing, takes conduit and notifier out
    // again.
    const std::vector<Case> vCases = {
        {{}, true, "", 0, true, true},
        // the earlier one removed, the new one failing: no half-set creator
        // stays, the earlier installation is registered again
        {{"[CmInstallCreator]", "2=result -1005"}, true, "Creator Id Already In Use: LUM*", 1, true, true},
        {fail("CmSetCreatorTitle"), true, "Unable to set cretor title: LUM*, -7", 1, true, true},
        {fail("CmInstallCreator"), false, "Error Installing Creator: LUM*, -7", 1, false, false},
        {fail("CmSetCreatorName"), false, "Unable to set creator name: LUM*, -7", 1, false, false},
        {fail("CmSetCreatorDirectory"), false, "Unable to set creator directory: LUM*, -7", 1, false, false},
        {fail("CmSetCreatorFile"), false, "Unable to set creator file: LUM*, -7", 1, false, false},
        {fail("CmSetCreatorRemote"), false, "Unable to set creator remote: LUM*, -7", 1, false, false},
        {fail("CmSetCreatorTitle"), false, "Unable to set cretor title: LUM*, -7", 1, false, false},
        {fail("CmSetCreatorUser"), false, "Unable to set creator user: LUM*, -7", 1, false, false},
        {fail("CmSetCreatorPriority"), false, "Unable to set creator priority: LUM*, -7", 1, false, false},
        {fail("CmSetCreatorInfo"), false, "Unable to set creator info: LUM*, -7", 1, false, false},
        {{"[NmRegister]", "1=result -1019"}, false, "", 0, true, false},
        {fail("NmRegister"), false, "Unable to install notifier: " + sNotifier + ", -7", 1, false, false},
        {{"[HsSetAppStatus]", "1=result 5"}, false, "Unable to restart HotSync Manager: LUM*, 5", 1, false, false},
        {{"[HsCheckApiStatus]", "1=result 0x10000001"}, false, "Unable to find HotSync Manager", 1, false, false},
        {{"[HsCheckApiStatus]", "1=result 9"}, false, "Error Checking HotSync Manager API: 9", 1, false, false},
        {{"[CmGetHotSyncExecPath]", "1=result -1"}, false, "Unable to determine HotSync path", 1, false, false},
        {{"[CmGetLibVersion]", "1=result 1"}, false,
         "Please upgrade to version 4.0.1, or later, of Zuvi Desktop Software", 1, false, false},
        {{"[UmGetUserID]", "1=result -500"}, false, "No Zuvi Users Registered", 1, false, false},
        {{"[UmGetUserID]", "2=result -9"}, false, "Error Building User List: LUM*, -9", 1, false, false},
        {{"[UmGetUserName]", "1=result -4"}, false, "Unable to read user name: LUM*, -4, 0x00001001", 1, false, false},
        {{"[PltInstallFile]", "1=result -512"}, false, "CONDINST Error|Program already set for download", 0, true,
         true},
        {fail("PltInstallFile"), false,
         "Unable to Install Program for Download: LUM*, -7, 'Ann', '" + Folder() + "\\LUMTRAK.prc'", 1, false, false},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.sMessage.empty() ? "success" : c.sMessage);
        Ini("[Users]\r\nAnn=0x1001\r\n[HotSync]\r\nExec=" + StandIn() + "\\hshost.exe\r\n");
        if (c.bEarlier)
            Registered();
        // Written for each row, also with no lines, so that the results forced by the previous row
        // do not carry over.
        Script(c.vScript);
        ::DeleteFileA((Root() + "\\calls.log").c_str());
        boxes.Clear();
        EXPECT_EQ(c.iExit, Run("-Install"));
        const std::vector<std::string> vShown = Shown();
        if (c.sMessage.empty()) {
            EXPECT_EQ(0u, vShown.size()) << AllShown();
        } else {
            // Exactly one box: undoing a registration after a failure must not add a message of
            // its own. The ASSERT also guards vShown[0] below.
            ASSERT_EQ(1u, vShown.size()) << AllShown();
            EXPECT_TRUE(Has(vShown[0], c.sMessage)) << vShown[0];
        }
        // Rows that end with 1 need a message, since this reads vShown[0] and only the branch for
        // a message has checked that it exists.
        if (c.iExit == 1) {
            EXPECT_TRUE(Has(vShown[0], " QLXFatalError Exception|")) << vShown[0];
        }
        EXPECT_EQ(c.bConduitAfter, ConduitRegistered());
        EXPECT_EQ(c.bNotifierAfter, NotifierRegistered());
        // Also holds for the rows with an earlier installation: whether the install succeeded or
        // was rolled back, the value is this folder's LUMCond.dll and no longer "old".
        if (c.bConduitAfter) {
            EXPECT_EQ(Folder() + "\\LUMCond.dll", Setting("Conduits", "LUM*"));
        }
        // rfind with position 0 tests for a beginning. A version that is too low must stop the run
        // before it touches the creator.
        if (c.sMessage.rfind("Please upgrade", 0) == 0) {
            EXPECT_FALSE(Has(Calls(), "CmInstallCreator"));
        }
    }
}

TEST_F(Installer, AnInterfaceWithoutAnEntryFailsBeforeAnythingIsRegistered)
{
    // HotSync Manager's folder holds only the older HSAPI.dll: the conduit
    // manager stays the one of the installer's folder
    Ini("[Users]\r\nAnn=0x1001\r\n[HotSync]\r\nExec=" + StandIn() + "\\bare\\hshost.exe\r\n");
    EXPECT_EQ(1, Run("-Install"));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_TRUE(Has(AllShown(), "Unable to load function address: HsRefreshConduitInfo, File: " + StandIn() +
                                    "\\bare\\HSAPI.DLL"))
        << AllShown();
    // The run ends while addresses are being looked up, after the path and version calls and
    // before the user list is read.
    EXPECT_EQ((std::vector<std::string>{"CmGetHotSyncExecPath", "CmGetLibVersion"}), Entries());
    EXPECT_TRUE(Has(Calls(), "@" + Folder() + "\\CondMgr.dll CmGetLibVersion"));
    EXPECT_FALSE(ConduitRegistered());

    // with none of its own, the installer's folder is searched, and there it lacks HSAPI.DLL
    Ini("[Users]\r\nAnn=0x1001\r\n[HotSync]\r\nExec=" + Root() + "\\hshost.exe\r\n");
    boxes.Clear();
    EXPECT_EQ(1, Run("-Install"));
    EXPECT_TRUE(Has(AllShown(), "Unable to load DLL: " + Folder() + "\\HSAPI.DLL")) << AllShown();
}

TEST_F(Installer, AChosenUserIsQueuedAndACancelledChoiceChangesNoRegistration)
{
    struct Case {
        bool bOk;
        int iExit;
        bool bEarlier;  // an earlier installation is there
    };
    // Outside the loop so that the picture is taken once, by the first case. The check at the end
    // then also proves that the dialog came up.
    bool bPicture = false;
    for (const Case& c : {Case{true, 0, false}, Case{false, 1, false}, Case{false, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.bOk << c.bEarlier);
        // Two users make the installer ask. Rewriting the file also drops what the previous case
        // registered and queued, so Bob's entry from the first case cannot show up in the
        // cancelled ones.
        Ini("[Users]\r\nAnn=0x1001\r\nBob=0x1002\r\n[HotSync]\r\nExec=" + StandIn() + "\\hshost.exe\r\n");
        ::DeleteFileA((Root() + "\\calls.log").c_str());
        if (c.bEarlier)
            Registered();
        boxes.Clear();
        std::string sTitle;
        std::vector<std::string> vItems;
        // Neither an index nor CB_ERR, which is -1, so a value still at -2 shows that the handler
        // never got as far as reading the selection.
        LRESULT iSelected = -2;
        // Called while the dialog is up inside Run(), so it has to end the dialog itself by
        // pressing a button. What it reads goes into the locals above and is checked after Run()
        // has returned.
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            char a[128] = {};
            ::GetWindowTextA(hWnd, a, sizeof(a));
            sTitle = a;
            // Looks for the system's combo box class first and then for the framework's own class
            // name; either one is accepted.
            HWND hCombo = ::FindWindowExA(hWnd, nullptr, "ComboBox", nullptr);
            if (hCombo == nullptr)
                hCombo = ::FindWindowExA(hWnd, nullptr, "qlxcombobox", nullptr);
            ASSERT_NE(nullptr, hCombo);
            for (LRESULT i = 0; i < ::SendMessageA(hCombo, CB_GETCOUNT, 0, 0); i++) {
                char aItem[64] = {};
                ::SendMessageA(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(aItem));
                vItems.push_back(aItem);
            }
            iSelected = ::SendMessageA(hCombo, CB_GETCURSEL, 0, 0);
            EXPECT_NE(nullptr, ::FindWindowExA(hWnd, nullptr, nullptr, "User: "));
            RECT r{};
            ::GetWindowRect(hWnd, &r);
            // Centred on the screen, with 2 pixels of tolerance for the halving of odd sizes.
            EXPECT_NEAR(QLXApp::ScreenWidth() / 2, (r.left + r.right) / 2, 2);
            EXPECT_NEAR(QLXApp::ScreenHeight() / 2, (r.top + r.bottom) / 2, 2);
            if (!bPicture) {
                bPicture = true;
                EXPECT_TRUE(QLXTestSaveWindowPicture(hWnd, "condinst_select_user.bmp"));
                QLXTestPngFromBitmap("condinst_select_user.bmp", "condinst_select_user.png");
            }
            // Index 1 is Bob, while Ann at 0 is preselected. CB_SETCURSEL sends no notification to
            // the parent, so the CBN_SELCHANGE that a user's choice would cause is sent by hand;
            // without it the dialog would not be told.
            if (c.bOk) {
                ::SendMessageA(hCombo, CB_SETCURSEL, 1, 0);
                ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hCombo), CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(hCombo));
            }
            ::SendMessageA(::FindWindowExA(hWnd, nullptr, nullptr, c.bOk ? "Ok" : "Cancel"), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(c.iExit, Run("-Install"));
        EXPECT_EQ("Select Zuvi OS User", sTitle);
        EXPECT_EQ((std::vector<std::string>{"Ann", "Bob"}), vItems);
        EXPECT_EQ(0, iSelected);
        EXPECT_EQ(c.bOk || c.bEarlier, ConduitRegistered());
        EXPECT_EQ(c.bOk || c.bEarlier, NotifierRegistered());
        // The marker is still there and CmInstallCreator was not called, so the question comes
        // before the earlier installation is touched. Cancelling has nothing to restore.
        if (c.bEarlier) {
            EXPECT_EQ("old", Setting("Conduits", "LUM*"));
            EXPECT_FALSE(Has(Calls(), "CmInstallCreator")) << Calls();
        }
        // Ann is preselected, so this would catch an installer that ignored the new choice or
        // queued her after a cancel.
        EXPECT_EQ("(none)", Setting("Install Ann", Folder() + "\\LUMTRAK.prc"));
        EXPECT_EQ(c.bOk ? "1" : "(none)", Setting("Install Bob", Folder() + "\\LUMTRAK.prc"));
        if (c.bOk) {
            EXPECT_EQ(0u, boxes.Count()) << AllShown();
        } else {
            EXPECT_TRUE(Has(AllShown(), "No User Selected for Zuvi OS App")) << AllShown();
        }
    }
    EXPECT_TRUE(bPicture);
}

TEST_F(Installer, UninstallRemovesReportsWhatItCouldNotAndRestoresAfterAFailure)
{
    // a clean removal
    Registered();
    EXPECT_EQ(0, Run("-Uninstall"));
    EXPECT_EQ(0u, boxes.Count()) << AllShown();
    EXPECT_FALSE(ConduitRegistered());
    EXPECT_FALSE(NotifierRegistered());
    EXPECT_EQ("1", Setting("HotSync", "Restarts"));

    // what could not be removed is shown, and the run still succeeds
    Registered();
    // The result 0 stands for no conduit removed, the -5 for a refused notifier. Both boxes are
    // expected, so the first problem does not keep the second step from being tried.
    Script({"[CmRemoveConduitByCreatorID]", "1=result 0", "[NmUnregister]", "1=result -5"});
    boxes.Clear();
    EXPECT_EQ(0, Run("-Uninstall"));
    EXPECT_EQ((std::vector<std::string>{"CONDINST Error|Unable to remove conduit: LUM*, 0",
                                        "CONDINST Error|Unable to unregister notifier: " + Folder() +
                                            "\\LUMNotif.dll, -5"}),
              Shown());

    // a failed uninstall registers again what it had removed
    Ini("[Users]\r\nAnn=0x1001\r\n[HotSync]\r\nExec=" + StandIn() + "\\hshost.exe\r\n");
    Registered();
    Script({"[HsSetAppStatus]", "1=result 5"});
    boxes.Clear();
    EXPECT_EQ(1, Run("-Uninstall"));
    EXPECT_TRUE(Has(AllShown(), "Unable to restart HotSync Manager: LUM*, 5")) << AllShown();
    EXPECT_TRUE(ConduitRegistered());
    EXPECT_TRUE(NotifierRegistered());
    // The value is the path of LUMCond.dll and not "old": the entry was really removed and then
    // written again, not just left in place.
    EXPECT_EQ(Folder() + "\\LUMCond.dll", Setting("Conduits", "LUM*"));
}

TEST_F(Installer, ALibraryPlantedInTheCurrentFolderAnswersNoCall)
{
    // A complete set of the four libraries, so that any search through the current folder would
    // succeed and show up in the log with this path.
    QLXTestTempDir planted;
    const std::string sPlanted = QLXTestNarrow(planted.Path());
    for (const char* p : {"CondMgr.dll", "HSAPI.dll", "InstAide.dll", "UserData.dll"})
        ASSERT_TRUE(Copy(StandIn() + "\\" + p, sPlanted + "\\" + p)) << p;
    // HotSync Manager's folder lacks the libraries: the installer's own folder
    // is the only other place searched
    Ini("[Users]\r\nAnn=0x1001\r\n[HotSync]\r\nExec=" + Root() + "\\hshost.exe\r\n");
    // With CondMgr.dll from SetUp the installer's folder now holds the full set, so the run can
    // succeed without HotSync Manager's folder.
    for (const char* p : {"HSAPI.dll", "InstAide.dll", "UserData.dll"})
        ASSERT_TRUE(Copy(StandIn() + "\\" + p, Folder() + "\\" + p)) << p;
    char aBefore[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, aBefore);
    ASSERT_TRUE(::SetCurrentDirectoryA(sPlanted.c_str()));
    // The result is kept and the current folder put back before anything is checked, so a failed
    // expectation cannot leave the process in the planted folder. Windows also refuses to delete a
    // folder that is still some process's current one.
    const int iExit = Run("-Install");
    ::SetCurrentDirectoryA(aBefore);
    EXPECT_EQ(0, iExit) << AllShown();
    // Without this an empty log would let the loop below pass with nothing checked.
    ASSERT_FALSE(Calls().empty());
    for (const std::string& s : Lines(Calls())) {
        EXPECT_FALSE(Has(s, sPlanted)) << s;
        EXPECT_TRUE(Has(s, "@" + Folder() + "\\")) << s;
    }
}

// CONDINST.exe from an assembled installer folder, and hshost from a host
// folder of its own over a course folder, in child processes.
class InstallerProgram : public ::testing::Test {
protected:
    // The child processes inherit the environment variable, which is how they find this test's
    // root; it therefore has to be set before the first Start().
    void SetUp() override
    {
        ::SetEnvironmentVariableA("QLX_HOTSYNC_ROOT", QLXTestNarrow(root.Path()).c_str());
        const std::string sFolder = QLXTestNarrow(folder.Path()), sHost = QLXTestNarrow(host.Path());
        for (const char* p : {"CONDINST.exe", "LUMCond.dll", "LUMNotif.dll"})
            ASSERT_TRUE(Copy(Build() + "\\bin\\Zuvi\\" + p, sFolder + "\\" + p)) << p;
        ASSERT_TRUE(Copy(StandIn() + "\\CondMgr.dll", sFolder + "\\CondMgr.dll"));
        QLXTestWriteFile(sFolder + "\\LUMTRAK.prc", "prc");
        for (const char* p : {"hshost.exe", "SYNC20.dll", "HSLOG20.dll", "CondMgr.dll", "HSAPI.dll", "InstAide.dll",
                              "UserData.dll"})
            ASSERT_TRUE(Copy(StandIn() + "\\" + p, sHost + "\\" + p)) << p;
        // Lies beside the copied hshost.exe and points at the temporary course folder, so a
        // synchronisation works on this test's files.
        QLXTestWriteFile(sHost + "\\LUMTRAKUsers.ini", "[Default]\r\nIgnoreRegistry=true\r\nPathToFiles=" +
                                                           QLXTestNarrow(courses.Path()) + "\r\n");
        QLXTestWriteFile(root / "hotsync.ini",
                         "[Users]\r\nAnn=4711\r\n[User Ann]\r\nDefault=0\r\n[HotSync]\r\nExec=" + sHost +
                             "\\hshost.exe\r\n");
    }
    void TearDown() override { ::SetEnvironmentVariableA("QLX_HOTSYNC_ROOT", nullptr); }

    // Returns the process without waiting for it, so that a test can answer its boxes before it
    // calls Wait().
    HANDLE Start(const std::string& sExe, const std::string& sArguments) const
    {
        return QLXTestProcessStart(sExe, sArguments);
    }
    // Blocks until the child has ended and gives its exit code. A child that still shows a box
    // does not get there, so the box must be answered first.
    static DWORD Wait(HANDLE h) { return QLXTestProcessWait(h); }
    std::string Installer() const { return QLXTestNarrow(folder / "CONDINST.exe"); }
    std::string Setting(const std::string& sSection, const std::string& sKey) const
    {
        char a[1024] = {};
        ::GetPrivateProfileStringA(sSection.c_str(), sKey.c_str(), "(none)", a, sizeof(a),
                                   QLXTestNarrow(root / "hotsync.ini").c_str());
        return a;
    }
    std::string Calls() const
    {
        return QLXTestFileExists(root / "calls.log") ? QLXTestReadFile(root / "calls.log") : "";
    }

    QLXTestTempDir root;
    QLXTestTempDir folder;
    QLXTestTempDir host;
    QLXTestTempDir courses;
};

TEST_F(InstallerProgram, AnInstalledConduitAndNotifierSynchronise)
{
    // ASSERT, since the synchronisation below can only load what this run has registered.
    ASSERT_EQ(0u, Wait(Start(Installer(), "-Install")));
    const std::string sFolder = QLXTestNarrow(folder.Path());
    EXPECT_EQ(0u, Wait(Start(QLXTestNarrow(host / "hshost.exe"), "sync Ann"))) << Calls();
    // The host loads both libraries from the paths the installer stored, so this checks the
    // registration by using it and not just by reading it back.
    EXPECT_TRUE(Has(Calls(), "hshost LoadConduit \"" + sFolder + "\\LUMCond.dll\" -> 0x0000")) << Calls();
    EXPECT_TRUE(Has(Calls(), "hshost LoadNotifier \"" + sFolder + "\\LUMNotif.dll\" -> 0x0000")) << Calls();
    EXPECT_TRUE(Has(Calls(), "hshost OpenConduit ")) << Calls();
    EXPECT_TRUE(Has(Calls(), "hshost HS_Notify 2 ")) << Calls();
}

TEST_F(InstallerProgram, WithoutHotSyncManagerTheInstallerEndsWithOneAfterItsBox)
{
    QLXTestWriteFile(root / "script.ini", "[HsCheckApiStatus]\r\n1=result 0x10000001\r\n");
    HANDLE h = Start(Installer(), "-Install");
    ASSERT_NE(nullptr, h);
    {
        // Limited to the child's process ID, so boxes of other programs are not taken for the
        // installer's.
        QLXTestBoxWatcher watcher(::GetProcessId(h));
        const QLXTestBoxWatcher::Box box = watcher.Next();
        EXPECT_TRUE(Has(box.tText, "Unable to find HotSync Manager")) << box.tText;
        EXPECT_TRUE(Has(box.tCaption, "CONDINST.exe QLXFatalError Exception")) << box.tCaption;
        // The installer waits in this box. Pressing it has to come before Wait(h), which would
        // otherwise wait for a process that cannot end.
        watcher.Press(box, IDOK);
    }
    EXPECT_EQ(1u, Wait(h));
    EXPECT_FALSE(Has(Calls(), "CmInstallCreator"));
}

// As shipped: CONDINST.exe in the built tree's Zuvi folder, with the conduit
// manager and the placeholder application beside it, finds the stand-in
// HotSync installation of the build on its own; the queued application
// goes at the next synchronisation, so a second install queues it again.
// The synchronisation runs hshost from the host folder, whose settings name
// the test's course folder (the built one would read the prefix's own).
TEST_F(InstallerProgram, TheBuiltInstallerInstallsSynchronisesAndUninstallsTwiceInARow)
{
    // Replaces the file from SetUp by one without an Exec entry and without a user. The installer
    // has to find the HotSync folder unaided, and the next line lets hshost create Ann.
    QLXTestWriteFile(root / "hotsync.ini", "[User Ann]\r\nDefault=0\r\n");
    ASSERT_EQ(0u, Wait(Start(StandIn() + "\\hshost.exe", "user Ann")));
    EXPECT_EQ("1001", Setting("Users", "Ann"));
    const std::string sZuvi = Build() + "\\bin\\Zuvi";
    const std::string sPrc = QLXTestReadFile(sZuvi + "\\LUMTRAK.prc");
    // Also guards the substr calls below, which throw when their start lies beyond the end.
    ASSERT_EQ(80u, sPrc.size());
    EXPECT_EQ("LUMTRAK", sPrc.substr(0, 7));
    // The length is given because the text begins with a zero byte, which would otherwise end it
    // at once.
    EXPECT_EQ(std::string("\0\x01", 2), sPrc.substr(32, 2)) << "a resource database";
    // Type "appl" at offset 60 and creator "LUM*" at 64, the same creator ID that the conduit is
    // registered under.
    EXPECT_EQ("applLUM*", sPrc.substr(60, 8));
    EXPECT_EQ(std::string(2, '\0'), sPrc.substr(76, 2)) << "no resources";
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        ::DeleteFileA((root / "calls.log").c_str());
        ASSERT_EQ(0u, Wait(Start(sZuvi + "\\CONDINST.exe", "-Install"))) << Calls();
        // Both copies of the conduit manager are used in turn: the one beside CONDINST.exe answers
        // where HotSync is, the one found there does the registering.
        EXPECT_TRUE(Has(Calls(), "CondMgr@" + sZuvi + "\\CondMgr.dll CmGetHotSyncExecPath")) << Calls();
        EXPECT_TRUE(Has(Calls(), "CondMgr@" + StandIn() + "\\CondMgr.dll CmInstallCreator")) << Calls();
        EXPECT_EQ(sZuvi + "\\LUMCond.dll", Setting("Conduits", "LUM*"));
        EXPECT_EQ(sZuvi + "\\LUMNotif.dll", Setting("Notifiers", sZuvi + "\\LUMNotif.dll"));
        EXPECT_EQ("1", Setting("Install Ann", sZuvi + "\\LUMTRAK.prc"));

        EXPECT_EQ(0u, Wait(Start(QLXTestNarrow(host / "hshost.exe"), "sync Ann"))) << Calls();
        EXPECT_TRUE(Has(Calls(), "hshost InstallFile \"" + sZuvi + "\\LUMTRAK.prc\" -> 0x0000")) << Calls();
        EXPECT_TRUE(Has(Calls(), "hshost LoadConduit \"" + sZuvi + "\\LUMCond.dll\" -> 0x0000")) << Calls();
        EXPECT_TRUE(Has(Calls(), "hshost HS_Notify 2 ")) << Calls();
        // The synchronisation has used up the queue entry. The "1" expected in the second pass is
        // therefore a new entry and not a leftover.
        EXPECT_EQ("(none)", Setting("Install Ann", sZuvi + "\\LUMTRAK.prc"));

        // Ends the pass with nothing registered, so the second install starts from the same state
        // as the first.
        ASSERT_EQ(0u, Wait(Start(sZuvi + "\\CONDINST.exe", "-Uninstall"))) << Calls();
        EXPECT_EQ("(none)", Setting("Conduits", "LUM*"));
        EXPECT_EQ("(none)", Setting("Notifiers", sZuvi + "\\LUMNotif.dll"));
    }
}

} // namespace
