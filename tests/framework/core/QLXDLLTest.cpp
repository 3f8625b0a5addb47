/*
 * Tests how QLXDLL finds, loads, calls and unloads a library, using small test libraries that
 * write their entry calls to an environment variable. A test clears that variable, creates a
 * QLXDLL, and then compares the recorded calls, the module path or the exception text. Whether a
 * library is still loaded is asked of Windows itself. The variable and the loaded modules belong
 * to the process, so each test that looks at calls starts with CallsClear.
 */
#include <gtest/gtest.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// The test libraries record their entry calls in this variable.
std::wstring Calls()
{
    wchar_t buf[2048] = L"";
    DWORD n = ::GetEnvironmentVariableW(L"QLX_TESTDLL_CALLS", buf, 2048);
    // A missing variable leaves buf empty. If the text doesn't fit, Windows returns the size it
    // needs, which is 2048 or more, and buf can't be used.
    return n < 2048 ? std::wstring(buf) : std::wstring();
}

void CallsClear()
{
    ::SetEnvironmentVariableW(L"QLX_TESTDLL_CALLS", nullptr);
}

bool Loaded(const TCHAR* pName)
{
    // GetModuleHandle doesn't raise the reference count, so asking doesn't keep the library
    // loaded.
    return ::GetModuleHandle(pName) != nullptr;
}

QLXString ModulePath(HMODULE h)
{
    TCHAR path[MAX_PATH * 2];
    DWORD n = ::GetModuleFileName(h, path, MAX_PATH * 2);
    return QLXString(path, n);
}


// Runs the test with a temporary folder as the current folder.
class InTempFolder {
public:
    InTempFolder()
    {
        ::GetCurrentDirectory(MAX_PATH, old);
        ::SetCurrentDirectory(dir.Path().c_str());
    }
    // The destructor body runs before dir is destroyed, so the process has left the folder by
    // then; Windows won't delete a folder that is someone's current one.
    ~InTempFolder() { ::SetCurrentDirectory(old); }
    QLXTestTempDir dir;

private:
    TCHAR old[MAX_PATH];
};

} // namespace

TEST(QLXDLL, BindsEntriesCallsInitAndTermOnce)
{
    CallsClear();
    {
        QLXDLL dll(TEXT("qlxtestdll_full.dll"), L"TestInit", L"TestVersion", L"TestTerm");
        // The constructor has already called the first entry; the second runs only on Version, and
        // the third when dll leaves the block.
        EXPECT_EQ(L"full:init;", Calls());
        EXPECT_EQ(1, dll.Version());
        EXPECT_EQ(QLXApp::Directory() + TEXT("\\qlxtestdll_full.dll"), ModulePath(dll.Handle()));
        EXPECT_NE(nullptr, dll.GetEntry(L"DllGetVersion"));
    }
    EXPECT_EQ(L"full:init;full:version;full:term;", Calls());
    EXPECT_FALSE(Loaded(TEXT("qlxtestdll_full.dll")));
}

TEST(QLXDLL, MissingEntryFailsBeforeInitRuns)
{
    CallsClear();
    EXPECT_EQ(QLXString(TEXT("QLXDLL::GetEntry()|Unable to load function address, File: 'qlxtestdll_old.dll', "
                             "Entry: 'TestVersion'")),
              QLXTestThrown([] { QLXDLL dll(TEXT("qlxtestdll_old.dll"), L"TestInit", L"TestVersion", L"TestTerm"); }));
    // All names are looked up before the first call. The failure over TestVersion therefore comes
    // before TestInit could run.
    EXPECT_EQ(L"", Calls());
    // No destructor runs for an object whose constructor threw, so the constructor has to unload
    // the library itself.
    EXPECT_FALSE(Loaded(TEXT("qlxtestdll_old.dll")));

    EXPECT_EQ(QLXString(TEXT("QLXDLL::Load()|Unable to load DLL: qlxnotthere.dll,126")),
              QLXTestThrown([] { QLXDLL dll(TEXT("qlxnotthere.dll"), L"TestInit"); }));
}

TEST(QLXDLL, WithoutEntryNamesOnlyLoadsAndUnloads)
{
    CallsClear();
    {
        QLXDLL dll(TEXT("qlxtestdll_full.dll"));
        EXPECT_TRUE(Loaded(TEXT("qlxtestdll_full.dll")));
        EXPECT_EQ(QLXString(TEXT("QLXDLL::Version()|pSecondEntry==NULL")), QLXTestThrown([&] { dll.Version(); }));
    }
    EXPECT_EQ(L"", Calls());
    EXPECT_FALSE(Loaded(TEXT("qlxtestdll_full.dll")));
}

TEST(QLXDLL, UnloadTwiceIsHarmless)
{
    QLXDLL dll(TEXT("qlxtestdll_bare.dll"));
    dll.Unload();
    EXPECT_EQ(nullptr, dll.Handle());
    EXPECT_NO_THROW(dll.Unload());
    EXPECT_FALSE(Loaded(TEXT("qlxtestdll_bare.dll")));
    // With no library, an entry is not looked up in the program itself.
    EXPECT_EQ(QLXString(TEXT("QLXDLL::GetEntry()|Unable to load function address, File: 'qlxtestdll_bare.dll', "
                             "Entry: 'main'")),
              QLXTestThrown([&] { dll.GetEntry(L"main"); }));
    // The object still knows its file name and can load the library again after Unload.
    dll.Load();
    EXPECT_NE(nullptr, dll.Handle());
}

TEST(QLXDLL, LibraryPlantedInTheCurrentFolderIsNeverPicked)
{
    InTempFolder cwd;
    QLXString tBare = QLXApp::Directory() + TEXT("\\qlxtestdll_bare.dll");
    // Named like one of ours, like a system library, and like nothing else.
    for (const TCHAR* pName : {TEXT("qlxtestdll_full.dll"), TEXT("uxtheme.dll"), TEXT("qlxplanted.dll")})
        ASSERT_TRUE(::CopyFile(tBare.c_str(), (cwd.dir / pName).c_str(), FALSE)) << ::GetLastError();
    CallsClear();
    {
        // No init or term name is given, so full:version; is the only call that may be recorded.
        QLXDLL ours(TEXT("qlxtestdll_full.dll"), nullptr, L"TestVersion");
        EXPECT_EQ(1, ours.Version());
        EXPECT_EQ(QLXApp::Directory() + TEXT("\\qlxtestdll_full.dll"), ModulePath(ours.Handle()));

        QLXDLL system(TEXT("uxtheme.dll"));
        TCHAR sys[MAX_PATH];
        ::GetSystemDirectory(sys, MAX_PATH);
        // Compared without regard to case, as Windows may spell the system folder differently in
        // the two paths.
        EXPECT_EQ(0, lstrcmpi((QLXString(sys) + TEXT("\\uxtheme.dll")).c_str(), ModulePath(system.Handle()).c_str()));
    }
    EXPECT_EQ(L"full:version;", Calls());
    // This name exists only in the current folder, so the load has to fail as if there were no
    // such file.
    EXPECT_EQ(QLXString(TEXT("QLXDLL::Load()|Unable to load DLL: qlxplanted.dll,126")),
              QLXTestThrown([] { QLXDLL dll(TEXT("qlxplanted.dll")); }));

    // The process-wide setting keeps plain loads out of the current folder too.
    QLXDLLSearchPathHarden();
    HMODULE h = ::LoadLibrary(TEXT("qlxplanted.dll"));
    EXPECT_EQ(nullptr, h);
    if (h != nullptr)
        ::FreeLibrary(h);
    EXPECT_EQ(L"full:version;", Calls());
}

TEST(QLXDLL, FullPathRules)
{
    QLXString tProgram = QLXApp::Directory();
    TCHAR sys[MAX_PATH];
    ::GetSystemDirectory(sys, MAX_PATH);
    struct Case {
        const TCHAR* pName;
        QLXString tPath;
    } cases[] = {
        {TEXT("kernel32.dll"), QLXString(sys) + TEXT("\\kernel32.dll")},
        {TEXT("LUMNotif.dll"), tProgram + TEXT("\\LUMNotif.dll")},
        {TEXT("Zuvi\\LUMNotif.dll"), tProgram + TEXT("\\Zuvi\\LUMNotif.dll")},
        {TEXT(".\\plug.dll"), tProgram + TEXT("\\plug.dll")},
        {TEXT("C:\\x\\y.dll"), TEXT("C:\\x\\y.dll")},
        {TEXT("\\\\server\\share\\y.dll"), TEXT("\\\\server\\share\\y.dll")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tPath, QLXDLLFullPath(c.pName)) << c.pName;
}
