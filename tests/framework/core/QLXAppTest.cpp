/*
 * Tests the general services of QLXApp and the free functions beside it: identifiers, message
 * boxes, library versions, resources, paths, names and command lines. Most tests run a table of
 * inputs and compare the result, or the text of the exception caught by QLXTestThrown, with a
 * fixed answer. Message boxes are caught and answered by a QLXTestBoxes object that must exist
 * before the call. LibraryApp supplies a loaded test library where a module other than the program
 * is needed.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "tests/support/QLXTestSupport.h"

namespace {


// A test library as the application's module, for its resources.
class LibraryApp {
public:
    explicit LibraryApp(const TCHAR* pName) : dll(pName), app(dll.Handle(), nullptr, SW_SHOW) {}
    // Must stay ahead of app: members are built in this order, so the handle is valid when app
    // takes it, and app is destroyed before the library goes.
    QLXDLL dll;
    QLXApp app;
};

} // namespace

// A fresh process draws the first identifiers.
QLXTEST_CHILD(next_ids)
{
    UINT a = QLXApp::NextID(), b = QLXApp::NextID(), c = QLXApp::NextID();
    // The exit code is 0 on success and otherwise the first identifier, which makes a failure
    // visible in the parent's comparison.
    return a == 1024 && b == 1025 && c == 1026 ? 0 : static_cast<int>(a);
}

TEST(QLXApp, NextIDStartsAt1024AndCountsUp)
{
    // Other tests in this process may already have drawn identifiers, so the exact start can be
    // checked only in a child process. Here just the lower bound and the step of one are certain.
    QLXTestChild child("next_ids");
    EXPECT_EQ(0u, child.Wait());
    UINT a = QLXApp::NextID();
    EXPECT_GE(a, 1024u);
    EXPECT_EQ(a + 1, QLXApp::NextID());
}

TEST(QLXApp, MessageBoxCaptionsFlagsAndAnswers)
{
    QLXApp app(::GetModuleHandle(nullptr), nullptr, SW_SHOW);
    struct Case {
        const TCHAR* pTitle;
        int iKind;  // 0 Error, 1 Info, 2 AreYouSure, 3 Debug
        const TCHAR* pCaption;
        // The title and a space go ahead of the word for the kind. Without a title the space
        // disappears, except for AreYouSure, whose caption is then " Message" with the space.
        UINT uType;
    } cases[] = {
        {nullptr, 0, TEXT("Error"), MB_TASKMODAL},
        {TEXT("LUMTrak"), 0, TEXT("LUMTrak Error"), MB_TASKMODAL},
        {nullptr, 1, TEXT("Information"), MB_TASKMODAL},
        {TEXT("LUMTrak"), 1, TEXT("LUMTrak Information"), MB_TASKMODAL},
        {nullptr, 2, TEXT(" Message"), MB_TASKMODAL | MB_YESNO},
        {TEXT("LUMTrak"), 2, TEXT("LUMTrak Message"), MB_TASKMODAL | MB_YESNO},
        {nullptr, 3, TEXT("Debug"), MB_TASKMODAL},
        {TEXT("LUMTrak"), 3, TEXT("LUMTrak Debug"), MB_TASKMODAL},
    };
    for (const auto& c : cases) {
        // A new recorder for each row, so the count below is 1. IDYES is the answer that makes
        // AreYouSure return true.
        QLXTestBoxes boxes(IDYES);
        // Also called for a null title, which has to remove the one set by the row before.
        app.TitleSet(c.pTitle);
        switch (c.iKind) {
        case 0: app.Error(TEXT("%s %d"), TEXT("code"), 7); break;
        case 1: app.Info(TEXT("%s %d"), TEXT("code"), 7); break;
        case 2: EXPECT_TRUE(app.AreYouSure(TEXT("%s %d"), TEXT("code"), 7)); break;
        case 3: app.Debug(TEXT("%s %d"), TEXT("code"), 7); break;
        }
        auto shown = boxes.Shown();
        // An ASSERT, because shown[0] below doesn't exist if no box appeared.
        ASSERT_EQ(1u, shown.size()) << c.pCaption;
        EXPECT_EQ(QLXString(c.pCaption), shown[0].tCaption);
        EXPECT_EQ(QLXString(TEXT("code 7")), shown[0].tText);
        EXPECT_EQ(c.uType, shown[0].uType) << c.pCaption;
        EXPECT_EQ(nullptr, shown[0].hOwner);
    }

    QLXTestBoxes boxes;
    boxes.Script({IDNO});
    EXPECT_FALSE(app.AreYouSure(TEXT("sure?")));
    // Must not open a box: the count stays at the one from AreYouSure.
    app.WindowsDebugString(TEXT("not shown"));
    EXPECT_EQ(1u, boxes.Count());

    // Long text is cut at 1023 characters, and still shown.
    boxes.Clear();
    QLXString tLong(3000, TEXT('x'));
    app.Error(TEXT("%s"), tLong.c_str());
    EXPECT_EQ(QLXString(1023, TEXT('x')), boxes.Shown().at(0).tText);
    boxes.Clear();
    // The title is still LUMTrak from the last table row, but MessageBoxF takes its caption as
    // given and adds nothing.
    EXPECT_EQ(IDOK, QLXApp::MessageBoxF(nullptr, MB_OK, TEXT("Own caption"), TEXT("%s"), tLong.c_str()));
    EXPECT_EQ(QLXString(TEXT("Own caption")), boxes.Shown().at(0).tCaption);
    EXPECT_EQ(1023u, boxes.Shown().at(0).tText.size());
}

TEST(QLXApp, DLLVersionComparesMajorThenMinor)
{
    struct Case {
        const TCHAR* pLibrary;
        DWORD dwMajor, dwMinor;
        bool bExpected;
    } cases[] = {
        {TEXT("qlxtestdll_full.dll"), 5, 0, true},  // 5.81
        {TEXT("qlxtestdll_full.dll"), 5, 81, true},
        {TEXT("qlxtestdll_full.dll"), 5, 82, false},
        {TEXT("qlxtestdll_full.dll"), 4, 99, true},
        {TEXT("qlxtestdll_full.dll"), 6, 0, false},
        {TEXT("qlxtestdll_old.dll"), 5, 0, false},  // 4.72
        {TEXT("qlxtestdll_old.dll"), 4, 72, true},
        {TEXT("qlxtestdll_bare.dll"), 0, 0, false},  // no DllGetVersion
        {TEXT("comctl32.dll"), 5, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bExpected, QLXApp::DLLVersion(c.pLibrary, c.dwMajor, c.dwMinor))
            << c.pLibrary << " " << c.dwMajor << "." << c.dwMinor;
    // The query must release the library it loaded, or it would still be found here.
    EXPECT_EQ(nullptr, ::GetModuleHandle(TEXT("qlxtestdll_full.dll")));
    // 126 is the Windows code for a module that can't be found.
    EXPECT_EQ(QLXString(TEXT("QLXAPP::DLLVersion|Unable to load DLL: qlxnotthere.dll, 126")),
              QLXTestThrown([] { QLXApp::DLLVersion(TEXT("qlxnotthere.dll"), 5, 0); }));
}

TEST(QLXApp, ExtractResource)
{
    LibraryApp lib(TEXT("qlxtestdll_full.dll"));
    const void* pData = nullptr;
    DWORD dwSize = 0;
    lib.app.ExtractResource(TEXT("QLXDATA"), RT_RCDATA, &pData, &dwSize);
    // The size is that of the data alone, with no terminating null, hence memcmp with a length
    // below.
    ASSERT_EQ(5u, dwSize);
    EXPECT_EQ(0, std::memcmp(pData, "hello", 5));

    struct Case {
        const TCHAR* pName;
        const TCHAR* pType;
        const TCHAR* pMessage;
    } cases[] = {
        {TEXT("NOPE"), RT_RCDATA, TEXT("Unable to find resource: 1814 NOPE")},
        {TEXT("QLXDATA"), RT_BITMAP, TEXT("Unable to find resource: 1813 QLXDATA")},
        {MAKEINTRESOURCE(77), RT_RCDATA, TEXT("Unable to find resource: 1814 #77")},
        {TEXT("EMPTY"), RT_RCDATA, TEXT("Unable to get resource size: 0 EMPTY")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QLXString(TEXT("QLXApp::ExtractResource()|")) + c.pMessage,
                  QLXTestThrown([&] { lib.app.ExtractResource(c.pName, c.pType, &pData, &dwSize); }));
}

TEST(QLXApp, PathsOfTheModule)
{
    TCHAR exe[MAX_PATH];
    DWORD n = ::GetModuleFileName(nullptr, exe, MAX_PATH);
    QLXString tExe(exe, n);
    // Everything before the last backslash, so Directory gives the folder without a trailing one
    // and callers add their own.
    EXPECT_EQ(tExe.substr(0, tExe.find_last_of(TEXT('\\'))), QLXApp::Directory());

    QLXApp app(::GetModuleHandle(nullptr), nullptr, SW_SHOW);
    EXPECT_EQ(tExe, app.DLLPathName());
    // With the library's handle the path is that of the DLL, no longer that of the program.
    LibraryApp lib(TEXT("qlxtestdll_bare.dll"));
    EXPECT_EQ(QLXApp::Directory() + TEXT("\\qlxtestdll_bare.dll"), lib.app.DLLPathName());
}

TEST(QLXApp, CreateGUIDGivesDistinctStandardTexts)
{
    QLXString a = QLXApp::CreateGUID(), b = QLXApp::CreateGUID();
    // 32 hexadecimal digits and 4 hyphens in groups of 8-4-4-4-12, with no braces; that puts the
    // hyphens at 8, 13, 18 and 23.
    ASSERT_EQ(36u, a.size());
    for (size_t i : {8, 13, 18, 23})
        EXPECT_EQ(TEXT('-'), a[i]);
    EXPECT_NE(a, b);
}

TEST(QLXApp, NamesOfComputerAndUser)
{
    TCHAR netbios[64];
    // Holds the buffer size on entry and the length of the name afterwards, which is why each call
    // has its own variable.
    DWORD n = 64;
    ASSERT_TRUE(::GetComputerName(netbios, &n));
    TCHAR dns[256];
    DWORD m = 256;
    ASSERT_TRUE(::GetComputerNameEx(ComputerNameDnsHostname, dns, &m));
    TCHAR user[256];
    DWORD u = 256;
    ASSERT_TRUE(::GetUserName(user, &u));

    struct Case {
        DWORD dwPlatform, dwMajor, dwMinor;
        QLXString tComputer;
    } cases[] = {
        {2, 6, 1, netbios},   // 7: the NetBIOS name
        {2, 5, 1, dns},       // XP: the DNS host name
        {1, 4, 20, netbios},  // a version the check refuses: still no error
    };
    for (const auto& c : cases) {
        QLXTestVersionInject(c.dwPlatform, c.dwMajor, c.dwMinor);
        EXPECT_EQ(c.tComputer, QLXApp::GetComputerName()) << c.dwMajor << "." << c.dwMinor;
        EXPECT_EQ(QLXString(user), QLXApp::GetUserNameExType(2));
        EXPECT_EQ(QLXString(user), QLXApp::GetUserNameDisplay());
        EXPECT_FALSE(QLXApp::GetUserName().empty());
    }
    // Back to the system's record before the last check, and so that later tests don't see an
    // injected version.
    QLXAppVersionInject(nullptr);
    EXPECT_EQ(QLXString(user), QLXApp::GetUserName());
}

TEST(QLXApp, FreeFunctionsOfTheModule)
{
    HMODULE hKernel = ::GetModuleHandle(TEXT("kernel32.dll"));
    // The Windows function takes narrow names only, so this shows that the wide name is converted
    // on the way. An unknown name gives null and no exception.
    EXPECT_EQ(reinterpret_cast<void*>(::GetProcAddress(hKernel, "GetTickCount")),
              reinterpret_cast<void*>(QLXGetProcAddress(hKernel, L"GetTickCount")));
    EXPECT_EQ(nullptr, QLXGetProcAddress(hKernel, L"NoSuchEntry"));

    TCHAR path[MAX_PATH] = {};
    EXPECT_TRUE(QLXShellGetSpecialFolderPath(nullptr, path, CSIDL_APPDATA, false));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(path));

    EXPECT_EQ(L'\xE4', QLXCharANSIToUnicode('\xE4'));
    EXPECT_EQ('\xE4', QLXCharUnicodetoANSI(L'\xE4'));
    // Characters without an ANSI counterpart become a question mark. Merely cutting off the high
    // byte would give 0x16 for U+0416 and a null for U+0100.
    EXPECT_EQ('?', QLXCharUnicodetoANSI(L'\x0416'));
    EXPECT_EQ('?', QLXCharUnicodetoANSI(L'\x0100'));
}

TEST(QLXApp, CommandLineSplitting)
{
    struct Case {
        const TCHAR* pLine;
        std::vector<QLXString> vArgs;
    } cases[] = {
        {TEXT("\"C:\\Program Files\\LUMTrak\\LUMTRAKW.exe\" -ReadOnly  -regedit"),
         {TEXT("C:\\Program Files\\LUMTrak\\LUMTRAKW.exe"), TEXT("-ReadOnly"), TEXT("-regedit")}},
        {TEXT("prog.exe -regedit Key \"a value\""), {TEXT("prog.exe"), TEXT("-regedit"), TEXT("Key"), TEXT("a value")}},
        {TEXT("prog \"unterminated rest"), {TEXT("prog"), TEXT("unterminated rest")}},
        {TEXT("prog \"\" x"), {TEXT("prog"), TEXT(""), TEXT("x")}},
        {TEXT("prog a\\\"b"), {TEXT("prog"), TEXT("a\\\"b")}},  // no escape character
        {TEXT("  \t "), {}},
        {TEXT(""), {}},
    };
    for (const auto& c : cases) {
        // Starts at -1, so a count of 0 for an empty line must have been written by the call.
        int n = -1;
        TCHAR** ppArgv = QLXCommandLineToArgv(c.pLine, &n);
        ASSERT_EQ(static_cast<int>(c.vArgs.size()), n) << c.pLine;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(c.vArgs[i], ppArgv[i]) << c.pLine;
        // The array ends with a null pointer after the last argument, also when there are no
        // arguments.
        EXPECT_EQ(nullptr, ppArgv[n]);
        QLXCommandLineFree(ppArgv);
    }

    struct CaseA {
        const wchar_t* pLine;
        std::vector<std::string> vArgs;
    } casesA[] = {
        {L"prog -a  -b", {"prog", "-a", "", "-b"}},
        {L"\"quoted arg\" M\xFCller", {"\"quoted", "arg\"", "M\xFC" "ller"}},
        {L"one", {"one"}},
        {L"", {}},
    };
    for (const auto& c : casesA) {
        int n = -1;
        char** ppArgv = QLXCommandLineToArgvA(c.pLine, &n);
        ASSERT_EQ(static_cast<int>(c.vArgs.size()), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(c.vArgs[i], ppArgv[i]);
        // This array is released with its count, unlike the one above; the two release functions
        // aren't interchangeable.
        QLXArgvFree(n, ppArgv);
    }
}
