/*
 * Copies built test plug-ins into a temporary folder, lets both hosts load them from there, and
 * hands out the script inside a loaded library. Db and Ex look in the hosts' lists of loaded
 * libraries, so Load must come first. A script lives in its library's own memory, so its reference
 * must not be used after the destructor has unloaded the libraries.
 */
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
    // Runs before the member dir is destroyed, since Windows refuses to delete a library that is
    // still loaded.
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
