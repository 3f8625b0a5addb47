// A folder of test plug-ins for one test: copies of lumdbtest.dll,
// lumdbnowrite.dll and lumextest.dll under the names the test gives, loaded
// from there by the hosts and unloaded when the scope ends.
#pragma once

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "exchange/plugins/LUMDbHost.h"
#include "exchange/plugins/LUMExPlugInHost.h"
#include "model/LUMTRAKConfiguration.h"
#include "tests/exchange/plugins/dll/LUMTestPlugIns.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/support/QLXTestSupport.h"

namespace plugintest {

// Copies of built test plug-ins: the built library, the name of its copy.
using Copies = std::vector<std::pair<const TCHAR*, const TCHAR*>>;

// The built test plug-in of that name (build/tests/plugins).
QLXString Built(const TCHAR* pName);

class PlugIns {
public:
    // Each pair: the built library, the name of its copy.
    explicit PlugIns(const Copies& vCopies);
    ~PlugIns();
    PlugIns(const PlugIns&) = delete;
    PlugIns& operator=(const PlugIns&) = delete;

    const QLXString& Folder() const { return dir.Path(); }
    // Both hosts over the folder, with these settings.
    void Load(LUMTRAKConfiguration& rSettings);
    // The script of the i-th loaded database (extension) plug-in.
    static LUMDbTestScript& Db(size_t i = 0);
    static LUMExTestScript& Ex(size_t i = 0);

private:
    QLXTestTempDir dir;
};

// The number the term entries counted so far.
int Terms(const wchar_t* pVariable);

using qlxui::ErrorListAnswer;

} // namespace plugintest
