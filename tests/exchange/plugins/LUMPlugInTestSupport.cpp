#include "tests/exchange/plugins/LUMPlugInTestSupport.h"

#include <cwchar>

#include <atomic>

#include "framework/core/QLXApp.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXLogErr.h"

namespace plugintest {

QLXString Built(const TCHAR* pName)
{
    return QLXApp::Directory() + TEXT("\\plugins\\") + pName;
}

PlugIns::PlugIns(const Copies& vCopies)
{
    for (const auto& [pBuilt, pCopy] : vCopies)
        if (!::CopyFile(Built(pBuilt).c_str(), (dir / pCopy).c_str(), FALSE))
            ADD_FAILURE() << "cannot copy " << QLXTestNarrow(pBuilt);
}

PlugIns::~PlugIns()
{
    lumtrakxTerm();
    lumtrak7Term();
}

void PlugIns::Load(LUMTRAKConfiguration& rSettings)
{
    lumtrakxInitFrom(dir.Path(), rSettings, true);
    lumtrak7InitFrom(dir.Path(), rSettings, true);
}

LUMDbTestScript& PlugIns::Db(size_t i)
{
    auto f = reinterpret_cast<LUMDbTestScriptFn>(
        reinterpret_cast<void*>(::GetProcAddress(lumtrak7DLLs().at(i)->Handle(), "lumdbtestScript")));
    return *f();
}

LUMExTestScript& PlugIns::Ex(size_t i)
{
    auto f = reinterpret_cast<LUMExTestScriptFn>(
        reinterpret_cast<void*>(::GetProcAddress(lumtrakxDLLs().at(i)->Handle(), "lumextestScript")));
    return *f();
}

int Terms(const wchar_t* pVariable)
{
    wchar_t t[32] = L"0";
    ::GetEnvironmentVariableW(pVariable, t, 32);
    return static_cast<int>(std::wcstol(t, nullptr, 10));
}

} // namespace plugintest

namespace plugintest {

namespace {

QLXString tWritten;

HWND Child(HWND h, const TCHAR* pText)
{
    struct Want {
        const TCHAR* pText;
        HWND hFound;
    } want{pText, nullptr};
    ::EnumChildWindows(
        h,
        [](HWND hChild, LPARAM l) -> BOOL {
            auto* pWant = reinterpret_cast<Want*>(l);
            TCHAR a[256] = {};
            ::GetWindowText(hChild, a, 255);
            if (lstrcmp(a, pWant->pText) == 0) {
                pWant->hFound = hChild;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&want));
    return want.hFound;
}

} // namespace

struct ErrorListAnswer::State {
    QLXLogErrSaveNameHook pOldSave = nullptr;
    QLXLogErrShellOpenHook pOldOpen = nullptr;
    std::atomic<bool> bStop{false};
    std::thread t;
};

ErrorListAnswer::ErrorListAnswer() : p(new State)
{
    tWritten = QLXWinFile::TempFileName(TEXT("lel"), 0);
    ::DeleteFile(tWritten.c_str());
    p->pOldSave = QLXLogErrSaveNameHookSet([](HWND, const TCHAR*) { return tWritten; });
    p->pOldOpen = QLXLogErrShellOpenHookSet([](HWND, const TCHAR*, const TCHAR*, const TCHAR*, const TCHAR*, INT) {
        return reinterpret_cast<HINSTANCE>(33);
    });
    p->t = std::thread([s = p] {
        while (!s->bStop) {
            HWND h = QLXLogErrWindow();
            HWND hDone = h != nullptr ? Child(h, TEXT("Done")) : nullptr;
            if (hDone != nullptr && ::IsWindowEnabled(hDone)) {
                ::SendMessage(Child(h, TEXT("Write ...")), BM_CLICK, 0, 0);
                ::PostMessage(hDone, BM_CLICK, 0, 0);
                ::Sleep(100);
            }
            ::Sleep(25);
        }
    });
}

ErrorListAnswer::~ErrorListAnswer()
{
    Stop();
    delete p;
}

std::vector<std::wstring> ErrorListAnswer::Stop()
{
    p->bStop = true;
    if (p->t.joinable())
        p->t.join();
    if (p->pOldSave != nullptr || p->pOldOpen != nullptr) {
        QLXLogErrSaveNameHookSet(p->pOldSave);
        QLXLogErrShellOpenHookSet(p->pOldOpen);
        p->pOldSave = nullptr;
        p->pOldOpen = nullptr;
    }
    std::vector<std::wstring> v;
    const std::string bytes = QLXTestReadFile(tWritten);
    ::DeleteFile(tWritten.c_str());
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    for (size_t i = 0; i < text.size();) {
        size_t j = text.find(L"\r\n", i);
        if (j == std::wstring::npos)
            j = text.size();
        const std::wstring line = text.substr(i, j - i);
        const size_t iComma = line.find(L',');
        if (!line.empty())
            v.push_back(line.substr(iComma == std::wstring::npos ? 0 : iComma + 1));
        i = j + 2;
    }
    return v;
}

} // namespace plugintest
