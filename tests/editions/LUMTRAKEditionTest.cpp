// Each main program carries its own edition, read from the program file
// beside the tests.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/QLXTestSupport.h"

namespace {

// build/bin/<name>, from this executable's folder build/tests.
std::wstring ProgramPath(const wchar_t* pName)
{
    wchar_t self[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    std::wstring t(self, n);
    t.erase(t.find_last_of(L'\\') + 1);
    return t + L"..\\bin\\" + pName;
}

} // namespace

TEST(Editions, EachProgramReportsItsOwnEdition)
{
    struct Case {
        const wchar_t* pProgram;
        bool bDataWarehouse;
    };
    for (const Case& c : {Case{L"LUMTRAKW.exe", true}, Case{L"LUMTRAK.exe", false}}) {
        SCOPED_TRACE(testing::Message() << c.pProgram);
        // mapped as data, nothing run: not even its static objects
        HMODULE h = ::LoadLibraryExW(ProgramPath(c.pProgram).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, h) << "error " << ::GetLastError();
        wchar_t vFlag[8] = {};
        const int n = ::LoadStringW(h, 32001, vFlag, 8);
        ::FreeLibrary(h);
        ASSERT_EQ(1, n);
        EXPECT_EQ(c.bDataWarehouse ? L'1' : L'0', vFlag[0]);
    }
}
