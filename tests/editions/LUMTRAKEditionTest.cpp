// Each main program carries its own edition: the flag the program reads,
// taken from the program file beside the tests.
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
        // mapped as an image, nothing run: not even its static objects
        HMODULE h = ::LoadLibraryExW(ProgramPath(c.pProgram).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(nullptr, h) << "error " << ::GetLastError();
        const auto* pFlag = reinterpret_cast<const bool*>(::GetProcAddress(h, "lumtrakDataWarehouse"));
        ASSERT_NE(nullptr, pFlag) << "error " << ::GetLastError();
        EXPECT_EQ(c.bDataWarehouse, *pFlag);
        ::FreeLibrary(h);
    }
}
