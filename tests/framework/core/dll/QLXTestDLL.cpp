// A small library for the loader tests.  Built in several variants (see
// tests/CMakeLists.txt); every entry call is appended to the process
// environment variable QLX_TESTDLL_CALLS as "<variant>:<entry>;", which
// outlives the library.
#include <windows.h>
#include <shlwapi.h>

#include <cwchar>

namespace {

void Record(const wchar_t* pEntry)
{
    wchar_t calls[2048] = L"";
    DWORD n = ::GetEnvironmentVariableW(L"QLX_TESTDLL_CALLS", calls, 2048);
    if (n >= 2048)
        calls[0] = 0;
    std::wcsncat(calls, QLXTESTDLL_VARIANT, 2047 - std::wcslen(calls));
    std::wcsncat(calls, L":", 2047 - std::wcslen(calls));
    std::wcsncat(calls, pEntry, 2047 - std::wcslen(calls));
    std::wcsncat(calls, L";", 2047 - std::wcslen(calls));
    ::SetEnvironmentVariableW(L"QLX_TESTDLL_CALLS", calls);
}

} // namespace

extern "C" {

__declspec(dllexport) void TestInit(void*)
{
    Record(L"init");
}

#ifdef QLXTESTDLL_HAS_VERSION
__declspec(dllexport) int TestVersion()
{
    Record(L"version");
    return QLXTESTDLL_HAS_VERSION;
}
#endif

__declspec(dllexport) void TestTerm()
{
    Record(L"term");
}

#ifdef QLXTESTDLL_DLLVERSION_MAJOR
__declspec(dllexport) HRESULT CALLBACK DllGetVersion(DLLVERSIONINFO* pInfo)
{
    if (pInfo == nullptr || pInfo->cbSize < sizeof(DLLVERSIONINFO))
        return E_INVALIDARG;
    pInfo->dwMajorVersion = QLXTESTDLL_DLLVERSION_MAJOR;
    pInfo->dwMinorVersion = QLXTESTDLL_DLLVERSION_MINOR;
    pInfo->dwBuildNumber = 0;
    pInfo->dwPlatformID = DLLVER_PLATFORM_WINDOWS;
    return S_OK;
}
#endif
}
