// The HotSync stand-in: hshost driving the notifier and a recording conduit,
// and the Sync Manager's own results and scripts, which the conduit's tests
// rely on.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/QLXApp.h"
#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXHotSync.h"
#include "tests/support/QLXTestBoxWatcher.h"
#include "tests/support/QLXTestSupport.h"

namespace {

std::string Build()
{
    return QLXTestNarrow(QLXApp::Directory()) + "\\..";
}

std::string Host()
{
    return Build() + "\\hotsync\\hshost.exe";
}

std::string RecordingConduit()
{
    return Build() + "\\tests\\hotsync\\QLXRecCond.dll";
}

// Splits at line feeds and drops one carriage return before each, so "a\r\nb\r\n" gives "a" and
// "b". The final line end adds no empty element, because the loop stops once the position reaches
// the size; empty lines in between are kept.
std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> v;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find('\n', at);
        // A last line without a line feed runs to the end of the text; the position then becomes
        // size + 1, which also ends the loop.
        if (end == std::string::npos)
            end = s.size();
        std::string line = s.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        v.push_back(line);
        at = end + 1;
    }
    return v;
}

// Takes two digits per byte, so "4c55" gives 0x4C 0x55. An odd last digit is dropped, and
// std::stoi throws when a pair does not start with a hex digit.
std::string FromHex(const std::string& s)
{
    std::string b;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        b += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
    return b;
}

// Reads from the highest byte down, so the stored bytes 2A 4D 55 4C give 0x4C554D2A. The four
// bytes must lie inside the string, which is why the tests assert a block's size before they read
// from it.
DWORD Le32(const std::string& b, size_t at)
{
    DWORD v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// An empty string removes the variable instead of setting it to nothing.
void SetEnv(const char* pName, const std::string& s)
{
    ::SetEnvironmentVariableA(pName, s.empty() ? nullptr : s.c_str());
}

// One state folder with the user Ann, the recording conduit and, when asked,
// a copy of the built notifier of its own (its flags are this folder's).
class HotSyncRoot {
public:
    // The variables belong to the whole process, so two roots must not live at the same time: the
    // second would redirect the first, and whichever is destroyed first clears them for both.
    explicit HotSyncRoot(bool bNotifier = true)
    {
        sRoot = QLXTestNarrow(dir.Path());
        std::string sIni = "[Users]\r\nAnn=4711\r\n[User Ann]\r\nDefault=0\r\n[Conduits]\r\nLUM*=" + RecordingConduit() +
                           "\r\n[Conduit LUM*]\r\nDirectory=LUMTRAK\r\n";
        if (bNotifier) {
            EXPECT_TRUE(::CopyFileA((Build() + "\\bin\\Zuvi\\LUMNotif.dll").c_str(), Notifier().c_str(), FALSE));
            sIni += "[Notifiers]\r\nLUMNotif=" + Notifier() + "\r\n";
        }
        Write("hotsync.ini", sIni);
        SetEnv("QLX_HOTSYNC_ROOT", sRoot);
        SetEnv("QLX_HOTSYNC_USER", "Ann");
        SetEnv("QLX_CONDUIT_LOG", sRoot + "\\conduit.log");
    }
    ~HotSyncRoot()
    {
        // Also clears the answer and the choice, which single tests set for themselves, so that
        // they do not reach the next test's conduit.
        for (const char* p : {"QLX_HOTSYNC_ROOT", "QLX_HOTSYNC_USER", "QLX_CONDUIT_LOG", "QLX_CONDUIT_ANSWER",
                              "QLX_CONDUIT_CHOICE"})
            ::SetEnvironmentVariableA(p, nullptr);
    }
    std::string Path(const std::string& sRelative) const { return sRoot + "\\" + sRelative; }
    std::string Notifier() const { return Path("LUMNotif.dll"); }
    void Write(const std::string& sRelative, const std::string& s) const { QLXTestWriteFile(Path(sRelative), s); }
    // A missing file reads as empty text, which lets a test compare with "" to show that nothing
    // was logged.
    std::string Read(const std::string& sRelative) const
    {
        return QLXTestFileExists(Path(sRelative)) ? QLXTestReadFile(Path(sRelative)) : "";
    }
    // The default "(none)" tells a key that is absent from one that is present with an empty
    // value.
    std::string Setting(const char* pSection, const char* pKey) const
    {
        char a[256] = {};
        ::GetPrivateProfileStringA(pSection, pKey, "(none)", a, sizeof(a), Path("hotsync.ini").c_str());
        return a;
    }
    // calls.log without the results' arguments: "library entry ... -> result".
    std::vector<std::string> Calls() const { return Lines(Read("calls.log")); }
    // The block the recording conduit was given at its entry (the first such call).
    std::string Block(const std::string& sEntry) const
    {
        // The added space makes the entry match as whole words: "GetConduitInfo 1 4" does not
        // match a line for size 40. The hex text is the last word of the line; an entry recorded
        // without a block has no such word and yields "".
        for (const std::string& s : Lines(Read("conduit.log")))
            if (s.rfind(sEntry + " ", 0) == 0)
                return FromHex(s.substr(s.find_last_of(' ') + 1));
        return "";
    }

private:
    // Destroyed after the destructor's body has run, so the environment no longer names the folder
    // by then.
    QLXTestTempDir dir;
    std::string sRoot;
};

class HostRun {
public:
    // Starts the host and returns without waiting, so that a test can press a message box or set
    // an event while it runs.
    explicit HostRun(const std::string& sArguments)
    {
        STARTUPINFOA si{};
        si.cb = sizeof(si);
        // The quotes keep a path with spaces together as the first argument. The string is a local
        // copy because CreateProcessA takes the command line as a writable buffer.
        std::string sCommand = "\"" + Host() + "\" " + sArguments;
        PROCESS_INFORMATION pi{};
        if (::CreateProcessA(Host().c_str(), sCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ::CloseHandle(pi.hThread);
            // The process handle is kept for Id, Wait and the destructor.
            hProcess = pi.hProcess;
        } else {
            // The failure does not stop the test: the handle stays null, Id then gives 0 and Wait
            // gives STILL_ACTIVE.
            ADD_FAILURE() << "cannot start " << Host() << ": error " << ::GetLastError();
        }
    }
    ~HostRun()
    {
        if (hProcess != nullptr) {
            // A host that still runs here, after an early return from the test or a wait that
            // timed out, is ended so that it does not outlive the test.
            if (::WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT)
                ::TerminateProcess(hProcess, 1);
            ::CloseHandle(hProcess);
        }
    }
    DWORD Id() const { return hProcess != nullptr ? ::GetProcessId(hProcess) : 0; }
    // Gives the exit code, or STILL_ACTIVE when the time runs out or the host did not start. A
    // hanging host therefore shows up as a wrong exit code after the time limit.
    DWORD Wait(DWORD iMilliseconds = 60000)
    {
        DWORD dw = STILL_ACTIVE;
        if (hProcess != nullptr && ::WaitForSingleObject(hProcess, iMilliseconds) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(hProcess, &dw);
        return dw;
    }

private:
    HANDLE hProcess = nullptr;
};

DWORD RunHost(const std::string& sArguments)
{
    // The temporary lives until the end of the full expression, so its destructor runs after Wait
    // has fetched the exit code.
    return HostRun(sArguments).Wait();
}

// Library and entry of each line of calls.log, with the words that follow
// up to the result for the host's own lines.
std::vector<std::string> Entries(const std::vector<std::string>& vCalls)
{
    std::vector<std::string> v;
    for (const std::string& s : vCalls) {
        if (s.empty())
            continue;
        // Cutting at the second space drops the arguments, whose values may differ between runs:
        // "SYNC20 QLXSyncUnregisterConduit 0x0051 -> exit" becomes "SYNC20
        // QLXSyncUnregisterConduit -> exit".
        const size_t iFirst = s.find(' '), iSecond = s.find(' ', iFirst + 1);
        std::string e = s.substr(0, iSecond);
        // These two are told apart by their first argument, so a third word is kept:
        // GetConduitInfo 0 "Recording Conduit" -> 0x0000 becomes GetConduitInfo 0 -> 0x0000.
        if (e == "hshost HS_Notify" || e == "hshost GetConduitInfo")
            e = s.substr(0, s.find(' ', iSecond + 1));
        // The result is whatever follows the last space, so spaces inside quoted arguments do no
        // harm.
        v.push_back(e + " -> " + s.substr(s.rfind(' ') + 1));
    }
    return v;
}

// Compares the whole call sequence of one good run, then the exact bytes of the request and of the
// properties. Next is set to 3 while Default stays 0, so the action that arrives shows which of
// the two was used.
TEST(HotSyncHost, SyncDrivesTheNotifierAndTheConduitInOrder)
{
    HotSyncRoot root;
    ::WritePrivateProfileStringA("User Ann", "Next", "3", root.Path("hotsync.ini").c_str());
    ASSERT_EQ(0u, RunHost("sync Ann"));
    const std::vector<std::string> vExpected = {
        "hshost LoadNotifier -> 0x0000",
        "hshost HS_Notify 0 -> 0x0001",
        "hshost LoadConduit -> 0x0000",
        "hshost BindConduit -> 0x0000",
        "hshost GetConduitInfo 0 -> 0x0000",
        "hshost GetConduitInfo 1 -> 0x0000",
        "hshost GetConduitInfo 2 -> 0x0000",
        "hshost GetConduitVersion -> 0x0100",
        "SYNC20 QLXSyncRegisterConduit -> 0x0000",
        "SYNC20 QLXSyncUnregisterConduit -> 0x0000",
        "hshost OpenConduit -> 0x0000",
        "hshost HS_Notify 2 -> 0x0001",
    };
    EXPECT_EQ(vExpected, Entries(root.Calls()));
    EXPECT_NE(std::string::npos, root.Read("calls.log").find("GetConduitInfo 0 \"Recording Conduit\""));

    // The recorder writes the size it was given into the entry, so this lookup also checks that
    // the host offers 255 bytes for the name.
    const std::string sRequest = root.Block("GetConduitInfo 0 255");
    ASSERT_EQ(80u, sRequest.size());
    EXPECT_EQ(1u, Le32(sRequest, 0));
    EXPECT_EQ(80u, Le32(sRequest, 4));
    // The characters LUM* as one number, with L in the highest byte; the 4711 below is Ann's
    // number from hotsync.ini.
    EXPECT_EQ(0x4C554D2Au, Le32(sRequest, 8));
    EXPECT_EQ(4711u, Le32(sRequest, 12));
    // The length 4 includes the terminating zero. With the 60 zero bytes that follow, the name
    // field fills 64 bytes, from 16 to the block's end at 80.
    EXPECT_EQ(std::string("Ann", 4), sRequest.substr(16, 4));
    EXPECT_EQ(std::string(60, '\0'), sRequest.substr(20));
    EXPECT_EQ(80u, root.Block("GetConduitInfo 1 4").size());

    const std::string sProperties = root.Block("OpenConduit");
    ASSERT_EQ(1198u, sProperties.size());
    EXPECT_EQ(3u, Le32(sProperties, 0));
    const std::string sFolder = root.Path("users\\Ann\\LUMTRAK\\");
    EXPECT_EQ(sFolder, std::string(sProperties.c_str() + 4));
    // The folder field spans 256 bytes from offset 4, so the rest starts at 260 and 260 + 938 =
    // 1198. All unused bytes must be zero, so leftovers in the host's buffer would fail here.
    EXPECT_EQ(std::string(256 - sFolder.size(), '\0'), sProperties.substr(4 + sFolder.size(), 256 - sFolder.size()));
    EXPECT_EQ(std::string(938, '\0'), sProperties.substr(260));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(sFolder.c_str()));

    EXPECT_EQ("Recording: first\r\nRecording: second\r\n", root.Read("users\\Ann\\progress.log"));
    // the next action was for this synchronisation only
    EXPECT_EQ("(none)", root.Setting("User Ann", "Next"));
    EXPECT_EQ("0", root.Setting("User Ann", "Default"));
}

// Sets the flag through the test's own load of the root's notifier. The host loads the same file,
// finds the flag set and refuses.
TEST(HotSyncHost, ANotifierThatRefusesEndsTheRunBeforeAnyConduit)
{
    HotSyncRoot root;
    HMODULE h = ::LoadLibraryA(root.Notifier().c_str());
    ASSERT_NE(nullptr, h);
    using EditFn = unsigned char (*)(unsigned char, const wchar_t*);
    auto pEdit = reinterpret_cast<EditFn>(reinterpret_cast<void*>(::GetProcAddress(h, "QLXLUMTRAKEdit")));
    ASSERT_EQ(1, pEdit(1, L"unused"));
    {
        // The host stays in the message box until it is pressed, so this needs a HostRun that runs
        // alongside the watcher; RunHost would wait out its whole time limit.
        HostRun run("sync Ann");
        QLXTestBoxWatcher watcher(run.Id());
        const QLXTestBoxWatcher::Box box = watcher.Next();
        EXPECT_EQ("LUMTRAK", box.tCaption);
        EXPECT_EQ("Close Open Course or Complete Import/Export Before Attempting HotSync", box.tText);
        watcher.Press(box, IDOK);
        EXPECT_EQ(2u, run.Wait());
    }
    EXPECT_EQ(0, pEdit(0, nullptr));
    ::FreeLibrary(h);
    // The log stops at the refusal: no conduit is loaded, and neither event 2 nor event 3 follows.
    EXPECT_EQ((std::vector<std::string>{"hshost LoadNotifier -> 0x0000", "hshost HS_Notify 0 -> 0x0000"}),
              Entries(root.Calls()));
    EXPECT_EQ("", root.Read("conduit.log"));
}

// The conduit's own result becomes the host's exit code, and event 3 takes the place of event 2.
// The Next action is used up even though the synchronisation failed.
TEST(HotSyncHost, AFailedSynchronisationEndsWithEventThree)
{
    HotSyncRoot root;
    ::WritePrivateProfileStringA("User Ann", "Next", "2", root.Path("hotsync.ini").c_str());
    SetEnv("QLX_CONDUIT_ANSWER", "0x4005");
    EXPECT_EQ(0x4005u, RunHost("sync Ann"));
    const auto v = Entries(root.Calls());
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(v.empty());
    EXPECT_EQ("hshost HS_Notify 3 -> 0x0001", v.back());
    EXPECT_EQ("(none)", root.Setting("User Ann", "Next"));
}

TEST(HotSyncHost, TheActionsChosenInTheConduitAreKept)
{
    struct Case {
        const char* pCommand;
        const char* pChoice;
        const char* pDefault;
        const char* pNext;
    };
    // The choice reads "action,preference": preference 1 stores the action as Default, preference
    // 2 stores it as Next and leaves Default at 0. An empty choice changes neither. The command
    // config reaches CfgConduit, and configure reaches ConfigureConduit.
    for (const Case& c : {Case{"config", "3,1", "3", "(none)"}, Case{"config", "2,2", "0", "2"},
                          Case{"configure", "6,1", "6", "(none)"}, Case{"configure", "3,2", "0", "3"},
                          Case{"config", "", "0", "(none)"}}) {
        SCOPED_TRACE(testing::Message() << c.pCommand << " " << c.pChoice);
        // A new folder for each case, since a stored action would otherwise still be there for the
        // next one.
        HotSyncRoot root(false);
        SetEnv("QLX_CONDUIT_CHOICE", c.pChoice);
        EXPECT_EQ(0u, RunHost(std::string(c.pCommand) + " Ann"));
        EXPECT_EQ(c.pDefault, root.Setting("User Ann", "Default"));
        EXPECT_EQ(c.pNext, root.Setting("User Ann", "Next"));
    }
    // Now the other direction: the stored settings must reach the conduit. No choice is set any
    // more, so the config run leaves both values as they are for the configure run below.
    HotSyncRoot root(false);
    ::WritePrivateProfileStringA("User Ann", "Default", "3", root.Path("hotsync.ini").c_str());
    ::WritePrivateProfileStringA("User Ann", "Next", "2", root.Path("hotsync.ini").c_str());
    ASSERT_EQ(0u, RunHost("config Ann"));
    const std::string b = root.Block("CfgConduit");
    // The fields lie end to end: the name takes 64 bytes from 16 to 80, the folder 256 bytes from
    // 80 to 336, and Default and Next follow at 336 and 340.
    ASSERT_EQ(352u, b.size());
    EXPECT_EQ(1u, Le32(b, 0));
    EXPECT_EQ(352u, Le32(b, 4));
    EXPECT_EQ(0x4C554D2Au, Le32(b, 8));
    EXPECT_EQ(4711u, Le32(b, 12));
    EXPECT_EQ("Ann", std::string(b.c_str() + 16));
    EXPECT_EQ(root.Path("users\\Ann\\LUMTRAK\\"), std::string(b.c_str() + 80));
    EXPECT_EQ(3u, Le32(b, 336));
    EXPECT_EQ(2u, Le32(b, 340));
    ASSERT_EQ(0u, RunHost("configure Ann"));
    const std::string p = root.Block("ConfigureConduit");
    ASSERT_EQ(sizeof(CSyncPreference), p.size());
    EXPECT_EQ(root.Path("users\\Ann\\LUMTRAK\\"), std::string(p.c_str()));
    // ConfigureConduit is handed one current action, and Next (2) takes precedence over Default
    // (3).
    EXPECT_EQ(2u, Le32(p, offsetof(CSyncPreference, m_SyncType)));
}

// A section of script.ini named after a Sync Manager call changes how that call behaves: "result"
// replaces its answer, "exit" ends the process inside it, and "wait" holds it until a named event
// is set.
TEST(HotSyncHost, ScriptedCallsAnswerWaitOrEndTheProcess)
{
    {
        HotSyncRoot root;
        // The conduit returns the failed registration at once, so the scripted code passes through
        // it to the host's exit code.
        root.Write("script.ini", "[QLXSyncRegisterConduit]\r\n1=result 0x4005\r\n");
        EXPECT_EQ(0x4005u, RunHost("sync Ann"));
        const std::string sCalls = root.Read("calls.log");
        EXPECT_NE(std::string::npos, sCalls.find("SYNC20 QLXSyncRegisterConduit -> 0x4005"));
        EXPECT_EQ("hshost HS_Notify 3 -> 0x0001", Entries(root.Calls()).back());
    }
    {
        // a pulled cable: the process ends inside the call
        HotSyncRoot root;
        root.Write("script.ini", "[QLXSyncUnregisterConduit]\r\n1=exit\r\n");
        EXPECT_EQ(99u, RunHost("sync Ann"));
        const auto v = root.Calls();
        ASSERT_GE(v.size(), 2u);
        EXPECT_EQ("SYNC20 QLXSyncUnregisterConduit 0x0051 -> exit", v.back());
        // The conduit sends both texts before it unregisters, so they are already on disk when the
        // process ends.
        EXPECT_EQ("Recording: first\r\nRecording: second\r\n", root.Read("users\\Ann\\progress.log"));
    }
    {
        HotSyncRoot root;
        const std::string sEvent = QLXTestNarrow(QLXTestUniqueName(TEXT("hotsync-wait")));
        root.Write("script.ini", "[QLXSyncRegisterConduit]\r\n1=wait " + sEvent + "\r\n");
        HANDLE hReached = ::CreateEventA(nullptr, TRUE, FALSE, (sEvent + " reached").c_str());
        HANDLE hGo = ::CreateEventA(nullptr, TRUE, FALSE, sEvent.c_str());
        HostRun run("sync Ann");
        // Waiting for this first gives the next check its meaning; without it, a host that is
        // merely slow to start would also still be running after 300 ms.
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hReached, 30000));
        EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), run.Wait(300));
        // The line in calls.log carries the result, so it is absent as long as the call is held.
        EXPECT_EQ(std::string::npos, root.Read("calls.log").find("QLXSyncRegisterConduit"));
        ::SetEvent(hGo);
        EXPECT_EQ(0u, run.Wait());
        EXPECT_NE(std::string::npos, root.Read("calls.log").find("SYNC20 QLXSyncRegisterConduit -> 0x0000"));
        ::CloseHandle(hReached);
        ::CloseHandle(hGo);
    }
}

// Exit code 1 stands for a user or a command the host does not know, 3 for a conduit that cannot
// be loaded. The notifier still hears of the latter as event 3.
TEST(HotSyncHost, AnUnknownUserOrAMissingConduitEndsTheRun)
{
    HotSyncRoot root;
    EXPECT_EQ(1u, RunHost("sync Bob"));
    EXPECT_EQ(1u, RunHost("dance Ann"));
    ::WritePrivateProfileStringA("Conduits", "LUM*", (root.Path("none.dll")).c_str(), root.Path("hotsync.ini").c_str());
    EXPECT_EQ(3u, RunHost("sync Ann"));
    EXPECT_EQ("hshost HS_Notify 3 -> 0x0001", Entries(root.Calls()).back());
}

// The Sync Manager and its neighbours loaded into this process, as the
// conduit loads them.
struct StandIns {
    StandIns()
    {
        hSync = ::LoadLibraryA((Build() + "\\hotsync\\SYNC20.dll").c_str());
        hLog = ::LoadLibraryA((Build() + "\\hotsync\\HSLOG20.dll").c_str());
        hCondMgr = ::LoadLibraryA((Build() + "\\hotsync\\CondMgr.dll").c_str());
        // A number wrapped by MAKEINTRESOURCEA makes GetProcAddress look up an ordinal instead of
        // a name. Ordinals 22 and 23 are the ones the recording conduit uses too.
        Bind(hSync, MAKEINTRESOURCEA(22), pRegister);
        Bind(hSync, MAKEINTRESOURCEA(23), pUnregister);
        Bind(hSync, "SyncFindDbByTypeCreator", pFind);
        Bind(hSync, MAKEINTRESOURCEA(26), pOpen);
        Bind(hSync, MAKEINTRESOURCEA(27), pCreate);
        Bind(hSync, MAKEINTRESOURCEA(29), pDelete);
        Bind(hSync, MAKEINTRESOURCEA(32), pWrite);
        Bind(hSync, MAKEINTRESOURCEA(36), pRead);
        Bind(hSync, "SyncCloseDBEx", pClose);
        Bind(hSync, "SyncReadOpenDbInfo", pInfo);
        Bind(hLog, "LogAddFormattedEntry", pLog);
        Bind(hCondMgr, MAKEINTRESOURCEA(101), pCode);
    }
    // The function pointers dangle once the libraries are freed, so they must not be used after
    // this object is gone.
    ~StandIns()
    {
        for (HMODULE h : {hSync, hLog, hCondMgr})
            if (h != nullptr)
                ::FreeLibrary(h);
    }
    template <class T>
    void Bind(HMODULE h, const char* pName, T& rFn)
    {
        // A missing library or export leaves a null pointer and a failure that does not stop the
        // test, so a test has to check a pointer before calling through it.
        rFn = h != nullptr ? reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(h, pName))) : nullptr;
        EXPECT_NE(nullptr, rFn);
    }

    // The handle starts as 0xFF, so a call that succeeds without filling it in can be noticed. It
    // is copied out on failure as well.
    long Create(const char* pName, DWORD dwCreator, DWORD dwType, unsigned char& rHandle)
    {
        QLXSyncCreateBlock b{};
        b.bHandle = 0xFF;
        b.dwCreator = dwCreator;
        b.dwType = dwType;
        b.dwAttributes = 0x140;
        b.wVersion = 1;
        // The block is zeroed and the copy is limited to the field, so a shorter name ends with a
        // zero while one that fills the field has no terminator.
        std::memcpy(b.szName, pName, strnlen(pName, sizeof(b.szName)));
        const long r = pCreate(&b);
        rHandle = b.bHandle;
        return r;
    }
    // The attributes are fixed at 0x40, which the test later finds again in the database file.
    long Write(unsigned char bHandle, short sCategory, const std::string& s)
    {
        QLXSyncRecordBlock b{};
        b.bHandle = bHandle;
        b.sCategory = sCategory;
        b.bAttributes = 0x40;
        b.dwSize = static_cast<DWORD>(s.size());
        b.pBytes = reinterpret_cast<unsigned char*>(const_cast<char*>(s.data()));
        return pWrite(&b);
    }
    // Puts the record's bytes in rOut and the size the call reported in iLastSize. The two differ
    // when the buffer is short: a 100-byte record read with a capacity of 10 gives 10 bytes and a
    // size of 100. On failure rOut is emptied.
    long Read(unsigned char bHandle, WORD wIndex, std::string& rOut, WORD wCapacity = 64)
    {
        std::string buffer(wCapacity, '\0');
        QLXSyncRecordBlock b{};
        b.bHandle = bHandle;
        b.wIndex = wIndex;
        b.wCapacity = wCapacity;
        b.pBytes = reinterpret_cast<unsigned char*>(buffer.data());
        const long r = pRead(&b);
        rOut = r == 0 ? buffer.substr(0, std::min<size_t>(b.dwSize, wCapacity)) : "";
        iLastSize = b.dwSize;
        return r;
    }
    // Searches until a call fails and returns the names found. pResults also receives the failing
    // result, so three databases give four results.
    std::vector<std::string> List(std::vector<long>* pResults = nullptr)
    {
        std::vector<std::string> v;
        QLXSyncSearchBlock s{};
        s.bOptionFlags = 0x80;
        s.bSearchFlags = 0x80;
        s.dwType = qlxhh::Code("data");
        s.dwCreator = qlxhh::Code("LUM*");
        for (;;) {
            QLXSyncDbInfoBlock info{};
            const long r = pFind(&s, &info);
            if (pResults != nullptr)
                pResults->push_back(r);
            if (r != 0)
                return v;
            v.push_back(info.szName);
            // The flag 0x80 starts a new search; clearing it makes the next call with the same
            // block go on from the last match.
            s.bSearchFlags = 0;
        }
    }

    HMODULE hSync = nullptr, hLog = nullptr, hCondMgr = nullptr;
    // These types must match the exports exactly, because the cast in Bind keeps the compiler from
    // checking them.
    long (*pRegister)(DWORD*) = nullptr;
    long (*pUnregister)(DWORD) = nullptr;
    long (*pFind)(QLXSyncSearchBlock*, QLXSyncDbInfoBlock*) = nullptr;
    long (*pOpen)(const char*, int, unsigned char*, unsigned char) = nullptr;
    long (*pCreate)(QLXSyncCreateBlock*) = nullptr;
    long (*pDelete)(const char*, int) = nullptr;
    long (*pWrite)(QLXSyncRecordBlock*) = nullptr;
    long (*pRead)(QLXSyncRecordBlock*) = nullptr;
    long (*pClose)(unsigned char, unsigned char) = nullptr;
    long (*pInfo)(QLXSyncDbInfoRequest*, QLXSyncDbInfoBlock*) = nullptr;
    long (*pLog)(int, int, const char*) = nullptr;
    long (*pCode)(const char*, DWORD*) = nullptr;
    DWORD iLastSize = 0;
};

TEST(SyncManagerStandIn, ResultsOfRegistrationDatabasesAndRecords)
{
    // No host runs here, so no notifier is needed; the root serves to give the libraries their
    // folder and user. It is declared before the libraries are loaded and so outlives them.
    HotSyncRoot root(false);
    StandIns s;
    ASSERT_NE(nullptr, s.pRead);
    const DWORD dwLum = qlxhh::Code("LUM*"), dwData = qlxhh::Code("data");
    DWORD dwCode = 0;
    EXPECT_EQ(0, s.pCode("LUM*", &dwCode));
    EXPECT_EQ(0x4C554D2Au, dwCode);

    // registration: once at a time
    DWORD dwHandle = 0, dwSecond = 0;
    ASSERT_EQ(0, s.pRegister(&dwHandle));
    EXPECT_EQ(QLXSYNC_REGISTERED, s.pRegister(&dwSecond));
    // A wrong handle must leave the registration in place, which the successful call on the next
    // line shows.
    EXPECT_EQ(QLXSYNC_NOT_REGISTERED, s.pUnregister(dwHandle + 1));
    EXPECT_EQ(0, s.pUnregister(dwHandle));
    EXPECT_EQ(QLXSYNC_NOT_REGISTERED, s.pUnregister(dwHandle));

    // an empty handheld lists nothing
    std::vector<long> vResults;
    EXPECT_TRUE(s.List(&vResults).empty());
    EXPECT_EQ(std::vector<long>{QLXSYNC_NOT_FOUND}, vResults);

    // the handheld application's own databases, ours and foreign ones
    const std::string sFolder = qlxhh::HandheldFolder("Ann");
    ASSERT_TRUE(qlxhh::MakeFolders(sFolder));
    qlxhh::Database db;
    db.header = {dwLum, dwData, 0, 1, 0, 0};
    // The second record is longer than the 10-byte buffer used below and also sets the largest
    // record size reported later.
    db.vRecords = {{1, 0, 7, "abc"}, {2, 0x80, 8, std::string(100, 'x')}};
    ASSERT_TRUE(qlxhh::Write(sFolder + "\\Zeta.pdb", db));
    ASSERT_TRUE(qlxhh::Write(sFolder + "\\alpha.pdb", db));
    // Foreign.pdb differs from ours only in its creator, Info.pdb only in its type, so each tests
    // one of the two search conditions.
    db.header.dwCreator = qlxhh::Code("XYZ1");
    ASSERT_TRUE(qlxhh::Write(sFolder + "\\Foreign.pdb", db));
    db.header = {dwLum, qlxhh::Code("info"), 0, 1, 0, 0};
    ASSERT_TRUE(qlxhh::Write(sFolder + "\\Info.pdb", db));

    // created, written through, refused a second time in any letter case
    unsigned char bHandle = 0;
    ASSERT_EQ(0, s.Create("Mid.pdb", dwLum, dwData, bHandle));
    EXPECT_NE(0xFF, bHandle);
    EXPECT_EQ(0, s.Write(bHandle, 3, "first"));
    EXPECT_EQ(0, s.Write(bHandle, 4, ""));
    // The file is read while the database is still open, which shows that records reach the disk
    // with each write and not just at the close. The empty record counts as a record.
    qlxhh::Database written;
    ASSERT_TRUE(qlxhh::Read(sFolder + "\\Mid.pdb", written));
    ASSERT_EQ(2u, written.vRecords.size());
    EXPECT_EQ("first", written.vRecords[0].bytes);
    EXPECT_EQ(3, written.vRecords[0].sCategory);
    EXPECT_EQ(0x40, written.vRecords[0].bAttributes);
    EXPECT_EQ(dwLum, written.header.dwCreator);
    EXPECT_EQ(0x140u, written.header.dwAttributes);
    EXPECT_EQ(0, s.pClose(bHandle, 0x40));
    EXPECT_EQ(QLXSYNC_BAD_HANDLE, s.pClose(bHandle, 0x40));
    unsigned char bOther = 0;
    EXPECT_EQ(QLXSYNC_EXISTS, s.Create("MID.PDB", dwLum, dwData, bOther));
    // These are names with a path separator, the parent folder, a reserved device name, nothing at
    // all or a colon, none of which can be a plain file name in the user's folder.
    for (const char* pBad : {"a\\b", "..", "con.pdb", "", "x:y"})
        EXPECT_EQ(QLXSYNC_BAD_NAME, s.Create(pBad, dwLum, dwData, bOther)) << pBad;
    EXPECT_EQ(QLXSYNC_BAD_ARGUMENT, s.pCreate(nullptr));

    // a stable order, foreign creators and types never listed, 0x4003 at the end
    vResults.clear();
    // The order ignores letter case; comparing plain bytes would put alpha.pdb after Zeta.pdb.
    EXPECT_EQ((std::vector<std::string>{"alpha.pdb", "Mid.pdb", "Zeta.pdb"}), s.List(&vResults));
    EXPECT_EQ((std::vector<long>{0, 0, 0, QLXSYNC_NOT_FOUND}), vResults);
    EXPECT_EQ((std::vector<std::string>{"alpha.pdb", "Mid.pdb", "Zeta.pdb"}), s.List());

    // records by index, 0x4003 past the last; the size told when the buffer is short
    ASSERT_EQ(0, s.pOpen("Zeta.pdb", 0, &bHandle, 0xE0));
    EXPECT_EQ(QLXSYNC_OPEN, s.pOpen("Zeta.pdb", 0, &bOther, 0xE0));
    std::string sRecord;
    EXPECT_EQ(0, s.Read(bHandle, 0, sRecord));
    EXPECT_EQ("abc", sRecord);
    EXPECT_EQ(0, s.Read(bHandle, 1, sRecord, 10));
    EXPECT_EQ(100u, s.iLastSize);
    EXPECT_EQ(QLXSYNC_NOT_FOUND, s.Read(bHandle, 2, sRecord));
    QLXSyncDbInfoRequest request{0xE0, bHandle};
    QLXSyncDbInfoBlock info{};
    EXPECT_EQ(0, s.pInfo(&request, &info));
    EXPECT_EQ(100u, info.dwMaxRecordSize);
    EXPECT_EQ(QLXSYNC_BAD_ARGUMENT, s.pRead(nullptr));
    // An open database can't be deleted; the same call succeeds further down, after the close.
    EXPECT_EQ(QLXSYNC_OPEN, s.pDelete("Zeta.pdb", 0));
    EXPECT_EQ(0, s.pClose(bHandle, 0x40));
    EXPECT_EQ(QLXSYNC_BAD_HANDLE, s.Read(bHandle, 0, sRecord));
    EXPECT_EQ(QLXSYNC_BAD_HANDLE, s.Write(bHandle, 0, "x"));
    request.bHandle = bHandle;
    EXPECT_EQ(QLXSYNC_BAD_HANDLE, s.pInfo(&request, &info));
    // Zeta.pdb exists, so it is the second argument, 1 instead of 0, that makes this open fail.
    EXPECT_EQ(QLXSYNC_NO_DATABASE, s.pOpen("Zeta.pdb", 1, &bHandle, 0xE0));
    EXPECT_EQ(QLXSYNC_NO_DATABASE, s.pOpen("None.pdb", 0, &bHandle, 0xE0));

    // a file cut inside a record reads as damaged at that record
    std::string sCut = QLXTestReadFile(sFolder + "\\alpha.pdb");
    // The ten bytes are missing from the 100-byte second record, so opening the file and reading
    // record 0 still work.
    QLXTestWriteFile(sFolder + "\\alpha.pdb", sCut.substr(0, sCut.size() - 10));
    ASSERT_EQ(0, s.pOpen("alpha.pdb", 0, &bHandle, 0xE0));
    EXPECT_EQ(0, s.Read(bHandle, 0, sRecord));
    EXPECT_EQ(QLXSYNC_FILE_ERROR, s.Read(bHandle, 1, sRecord));
    EXPECT_EQ(0, s.pClose(bHandle, 0x40));

    // deleted once
    EXPECT_EQ(0, s.pDelete("Zeta.pdb", 0));
    EXPECT_FALSE(QLXTestFileExists(sFolder + "\\Zeta.pdb"));
    EXPECT_EQ(QLXSYNC_NO_DATABASE, s.pDelete("Zeta.pdb", 0));

    // the HotSync log, and a line of calls.log for every call
    EXPECT_EQ(0, s.pLog(-1, 0, "  -- one entry"));
    EXPECT_EQ("  -- one entry\r\n", root.Read("users\\Ann\\HotSync.log"));
    const std::string sCalls = root.Read("calls.log");
    EXPECT_NE(std::string::npos, sCalls.find("SYNC20 QLXSyncOpenDb \"Zeta.pdb\" 0 0x00e0 -> 0x0000\r\n"));
    EXPECT_NE(std::string::npos, sCalls.find("HSLOG20 LogAddFormattedEntry -1 0 \"  -- one entry\" -> 0x0000\r\n"));
    EXPECT_NE(std::string::npos, sCalls.find("CondMgr QLXCmStringToCode \"LUM*\" -> 0x0000\r\n"));
}

} // namespace
