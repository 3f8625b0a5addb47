// The notifier's gate in this process (its flags ours, its boxes through the
// seam), and the built library shared by two processes.
#include <gtest/gtest.h>

#include <windows.h>

#include <future>
#include <string>

#include "framework/core/QLXApp.h"
#include "tests/support/QLXTestBoxWatcher.h"
#include "tests/support/QLXTestSupport.h"
#include "zuvi/notifier/LUMNotifier.h"

namespace {

constexpr const wchar_t* kOpen = L"Wait for HotSync to Finish Before Selecting Course";

// The flags as one number: 1 a synchronisation, 2 an edit, 4 a successful synchronisation.
int FlagBits(const LUMNotifFlags& f)
{
    return (f.bHotSyncInProgress ? 1 : 0) | (f.bLUMTRAKEditInProgress ? 2 : 0) | (f.bHotSyncSuccessful ? 4 : 0);
}

TEST(Notifier, EventsAndGateCallsInTurn)
{
    struct Step {
        enum Kind { Event, Begin, End } kind;
        int iEvent;
        int iResult;
        int iFlags;
        const wchar_t* pBox;
    };
    const Step vSteps[] = {
        // events that mean nothing here
        {Step::Event, 1, 1, 0, nullptr},
        {Step::Event, 4, 1, 0, nullptr},
        {Step::Event, 5, 1, 0, nullptr},
        {Step::Event, -1, 1, 0, nullptr},
        // two begins and one end leave no edit
        {Step::Begin, 0, 1, 2, nullptr},
        {Step::Begin, 0, 1, 2, nullptr},
        {Step::End, 0, 0, 0, nullptr},
        // a synchronisation while an edit runs is refused, and may run after it
        {Step::Begin, 0, 1, 2, nullptr},
        {Step::Event, 0, 0, 2, LUMNotifier::kRefusal},
        {Step::Event, 1, 1, 2, nullptr},
        {Step::End, 0, 0, 0, nullptr},
        {Step::Event, 0, 1, 1, nullptr},
        // a begin during a synchronisation is refused with the caller's message
        {Step::Begin, 0, 0, 1, kOpen},
        // an end during a synchronisation answers false and shows nothing
        {Step::End, 0, 0, 1, nullptr},
        {Step::Event, 4, 1, 1, nullptr},
        {Step::Event, -1, 1, 1, nullptr},
        // two event 0 and one event 3 leave no synchronisation
        {Step::Event, 0, 1, 1, nullptr},
        {Step::Event, 3, 1, 0, nullptr},
        {Step::Begin, 0, 1, 2, nullptr},
        {Step::End, 0, 0, 0, nullptr},
        // a successful end is kept
        {Step::Event, 0, 1, 1, nullptr},
        {Step::Event, 2, 1, 4, nullptr},
        {Step::Event, 3, 1, 4, nullptr},
        {Step::Begin, 0, 1, 6, nullptr},
        {Step::End, 0, 0, 4, nullptr},
    };
    LUMNotifFlags flags{};
    LUMNotifier notifier(flags);
    notifier.Attach();
    QLXTestBoxes boxes;
    int i = 0;
    for (const Step& s : vSteps) {
        SCOPED_TRACE(testing::Message() << "step " << i++);
        boxes.Clear();
        const int iResult = s.kind == Step::Event   ? notifier.Notify(s.iEvent)
                            : s.kind == Step::Begin ? (notifier.Edit(true, kOpen) ? 1 : 0)
                                                    : (notifier.Edit(false, nullptr) ? 1 : 0);
        EXPECT_EQ(s.iResult, iResult);
        EXPECT_EQ(s.iFlags, FlagBits(flags));
        ASSERT_EQ(s.pBox != nullptr ? 1u : 0u, boxes.Count());
        if (s.pBox != nullptr) {
            const auto b = boxes.Shown()[0];
            EXPECT_EQ(QLXString(s.pBox), b.tText);
            EXPECT_EQ(QLXString(TEXT("LUMTRAK")), b.tCaption);
            EXPECT_EQ(nullptr, b.hOwner);
            EXPECT_EQ(static_cast<UINT>(MB_OK), b.uType & 0xF);
        }
    }
}

TEST(Notifier, WithoutItsMutexesNoSynchronisationOrEditBegins)
{
    // never attached: the locks do not exist
    LUMNotifFlags flags{};
    LUMNotifier notifier(flags);
    QLXTestBoxes boxes;
    EXPECT_EQ(0, notifier.Notify(0));
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_FALSE(notifier.Edit(true, kOpen));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(kOpen), boxes.Shown()[0].tText);
    EXPECT_FALSE(notifier.Edit(false, nullptr));
    EXPECT_EQ(1, notifier.Notify(3));
    EXPECT_EQ(0, FlagBits(flags));
}

// The built library, where the main programs look for it beside them.
std::wstring BuiltNotifier()
{
    return QLXApp::Directory() + L"\\..\\bin\\Zuvi\\LUMNotif.dll";
}

// The library's shared flags in a loaded image: its section ".lumshr".
const LUMNotifFlags* SharedFlags(HMODULE h)
{
    auto* pBase = reinterpret_cast<const unsigned char*>(h);
    auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection)
        if (std::string(reinterpret_cast<const char*>(pSection->Name), 7) == ".lumshr")
            return reinterpret_cast<const LUMNotifFlags*>(pBase + pSection->VirtualAddress);
    return nullptr;
}

struct Library {
    using NotifyFn = int (*)(int);
    using EditFn = unsigned char (*)(unsigned char, const wchar_t*);
    using VersionFn = int (*)();

    explicit Library(const std::wstring& tPath) : h(::LoadLibraryW(tPath.c_str()))
    {
        if (h == nullptr)
            return;
        pNotify = reinterpret_cast<NotifyFn>(reinterpret_cast<void*>(::GetProcAddress(h, "HS_Notify")));
        pEdit = reinterpret_cast<EditFn>(reinterpret_cast<void*>(::GetProcAddress(h, "QLXLUMTRAKEdit")));
        pVersion = reinterpret_cast<VersionFn>(reinterpret_cast<void*>(::GetProcAddress(h, "GetNotifierVersion")));
    }
    ~Library()
    {
        if (h != nullptr)
            ::FreeLibrary(h);
    }
    bool Ready() const { return h != nullptr && pNotify && pEdit && pVersion && SharedFlags(h) != nullptr; }
    int Flags() const { return FlagBits(*SharedFlags(h)); }

    HMODULE h;
    NotifyFn pNotify = nullptr;
    EditFn pEdit = nullptr;
    VersionFn pVersion = nullptr;
};

// The child: loads the library named by the first argument and runs the
// steps that follow; exits with the flags it saw first, 16 more for every
// step that answered otherwise than written.
//   "hold"            the HotSync mutex must stay taken by the parent
//   "notify=E:R"      HS_Notify(E) answers R
//   "set=NAME"        sets the test event NAME
QLXTEST_CHILD(notifier_steps)
{
    Library lib(std::wstring(vArgs[0].begin(), vArgs[0].end()));
    if (!lib.Ready())
        return 99;
    int iExit = lib.Flags();
    for (size_t i = 1; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        if (s == "hold") {
            HANDLE hMutex = ::OpenMutexW(SYNCHRONIZE, FALSE, LUMNotifier::kHotSyncMutex);
            if (hMutex == nullptr || ::WaitForSingleObject(hMutex, 200) != WAIT_TIMEOUT)
                iExit += 16;
            if (hMutex != nullptr)
                ::CloseHandle(hMutex);
        } else if (s.rfind("notify=", 0) == 0) {
            const int iEvent = std::stoi(s.substr(7));
            const int iWant = std::stoi(s.substr(s.find(':') + 1));
            if (lib.pNotify(iEvent) != iWant)
                iExit += 16;
        } else if (s.rfind("set=", 0) == 0) {
            QLXTestEvent(QLXString(s.begin() + 4, s.end())).Set();
        }
    }
    return iExit;
}

std::string Narrow(const std::wstring& t)
{
    return QLXTestNarrow(t);
}

TEST(NotifierLibrary, ProcessesOfOneFileShareTheFlagsAndACopyKeepsItsOwn)
{
    Library lib(BuiltNotifier());
    ASSERT_TRUE(lib.Ready()) << Narrow(BuiltNotifier());
    EXPECT_EQ(0, lib.pVersion());
    ASSERT_EQ(1, lib.pNotify(0));
    {
        // the child sees the synchronisation and ends it; the mutexes made
        // by this process are free for it
        QLXTestChild child("notifier_steps", {Narrow(BuiltNotifier()), "notify=3:1"});
        EXPECT_EQ(1u, child.Wait());
    }
    EXPECT_EQ(0, lib.Flags());
    ASSERT_EQ(1, lib.pEdit(1, kOpen));
    QLXTestTempDir dir;
    ASSERT_TRUE(::CopyFileW(BuiltNotifier().c_str(), (dir / L"LUMNotif.dll").c_str(), FALSE));
    {
        // a copy elsewhere: flags of its own, so its synchronisation begins
        QLXTestChild child("notifier_steps", {Narrow(dir / L"LUMNotif.dll"), "notify=0:1", "notify=3:1"});
        EXPECT_EQ(0u, child.Wait());
    }
    {
        // the same file: the edit is seen; a mutex held here stays held
        HANDLE hMutex = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, LUMNotifier::kHotSyncMutex);
        ASSERT_NE(nullptr, hMutex);
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hMutex, 5000));
        QLXTestChild child("notifier_steps", {Narrow(BuiltNotifier()), "hold"});
        EXPECT_EQ(2u, child.Wait());
        ::ReleaseMutex(hMutex);
        ::CloseHandle(hMutex);
    }
    EXPECT_EQ(0, lib.pEdit(0, nullptr));
    EXPECT_EQ(0, lib.Flags() & 3);
}

TEST(NotifierLibrary, ARefusalBoxOpenInOneProcessLeavesTheOtherFree)
{
    Library lib(BuiltNotifier());
    ASSERT_TRUE(lib.Ready());
    ASSERT_EQ(1, lib.pEdit(1, kOpen));
    const QLXString tShown = QLXTestUniqueName(TEXT("notifier-shown"));
    QLXTestEvent shown(tShown);
    QLXTestChild child("notifier_steps", {Narrow(BuiltNotifier()), "notify=0:0", "set=" + Narrow(tShown)});
    QLXTestBoxWatcher watcher(::GetProcessId(child.Process()));
    const QLXTestBoxWatcher::Box box = watcher.Next();
    EXPECT_EQ(QLXString(TEXT("LUMTRAK")), box.tCaption);
    EXPECT_EQ(QLXString(LUMNotifier::kRefusal), box.tText);
    if (box.hWnd != nullptr) {
        // beside the tests, where the run's pictures go
        if (QLXTestSaveWindowPicture(box.hWnd, TEXT("notifier_refused.bmp")))
            QLXTestPngFromBitmap(TEXT("notifier_refused.bmp"), TEXT("notifier_refused.png"));
    }
    // while the box waits, this side's calls answer at once
    auto calls = std::async(std::launch::async, [&] { return lib.pEdit(0, nullptr) * 10 + lib.pEdit(1, kOpen); });
    ASSERT_EQ(std::future_status::ready, calls.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(1, calls.get());
    EXPECT_FALSE(shown.Wait(0));
    watcher.Press(box, IDOK);
    EXPECT_TRUE(shown.Wait(20000));
    EXPECT_EQ(2u, child.Wait());
    EXPECT_EQ(0, lib.pEdit(0, nullptr));
}

TEST(NotifierLibrary, ASynchronisationWhoseProcessEndedWithoutItsEndEventHoldsNobodyOff)
{
    Library lib(BuiltNotifier());
    ASSERT_TRUE(lib.Ready());
    {
        // HotSync Manager begins and is killed before its end event
        QLXTestChild child("notifier_steps", {Narrow(BuiltNotifier()), "notify=0:1"});
        EXPECT_GT(16u, child.Wait());
    }
    EXPECT_EQ(1, lib.Flags() & 1) << "left set by the process that ended";
    EXPECT_EQ(1, lib.pEdit(1, kOpen));
    EXPECT_EQ(2, lib.Flags() & 3);
    EXPECT_EQ(0, lib.pEdit(0, nullptr));
    // a synchronisation of a living process still holds the desktop off
    ASSERT_EQ(1, lib.pNotify(0));
    LUMNotifFlags flags = *SharedFlags(lib.h);
    EXPECT_EQ(::GetCurrentProcessId(), flags.dwHotSyncProcess);
    LUMNotifier notifier(flags);
    notifier.Attach();
    QLXTestBoxes boxes;
    EXPECT_FALSE(notifier.Edit(true, kOpen));
    EXPECT_EQ(1u, boxes.Count());
    EXPECT_EQ(1, lib.pNotify(3));
}

} // namespace
