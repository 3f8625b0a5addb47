// A support library of the report engine as the registration tests need it:
// DllRegisterServer and DllUnregisterServer each append one line with this
// library's own path to the file named by QLX_REGSVR_LOG.
#include <windows.h>

#include <string>

namespace {

HMODULE gSelf = nullptr;

void Record(const char* pCall)
{
    char a[1024];
    DWORD n = GetEnvironmentVariableA("QLX_REGSVR_LOG", a, sizeof(a));
    if (n == 0 || n >= sizeof(a))
        return;
    char self[MAX_PATH * 2] = {};
    GetModuleFileNameA(gSelf, self, sizeof(self) - 1);
    HANDLE h = CreateFileA(a, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    const std::string s = std::string(pCall) + " " + self + "\n";
    DWORD dw = 0;
    WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &dw, nullptr);
    CloseHandle(h);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        gSelf = hInstance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer()
{
    Record("register");
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer()
{
    Record("unregister");
    return S_OK;
}
