// The update switch through the data-warehouse edition's argument
// processing, in a second process: the check runs against the update-server
// stand-in on 127.0.0.1 and the process ends with exit code 0.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/QLXApp.h"
#include "framework/files/QLXWinFile.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/LUMTRAKMainRoutine.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/web/QLXUpdateStandIn.h"
#include "web/CheckForUpdates.h"

namespace LUMTRAKUpdateRoutineTestFile {

// Arguments: the folder to run in, the stand-in's port.
QLXTEST_CHILD(UpdateSwitch)
{
    if (pQLXApp == nullptr) {
        static TCHAR empty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
    }
    QLXTestBoxes boxes;
    QLXWinFile::CurrentDirectorySet(QLXString(vArgs.at(0).begin(), vArgs.at(0).end()).c_str());
    CheckForUpdates::PortSet(std::stoi(vArgs.at(1)));
    lumtrakMainHooksReset();
    const int iExit = lumtrakProcessArgs(*pQLXApp, TEXT("LUMTRAKW.exe -UpdateServer 127.0.0.1"));
    // Both boxes were shown: the summary and the closing one.
    return boxes.Count() == 2 ? iExit : 10 + static_cast<int>(boxes.Count());
}

TEST(LUMTRAKUpdateRoutine, UpdateServerSwitchFetchesAndEndsWithZero)
{
    QLXTestTempDir d;
    QLXUpdateStandIn server({{1, L"\\program.txt", 5, false, {"fresh"}}, {2, L"\\list.lum", 0, false, {"tasks"}}});
    QLXTestChild child("UpdateSwitch", {QLXTestNarrow(d.Path()), std::to_string(server.Port())});
    EXPECT_EQ(0u, child.Wait(60000));
    EXPECT_TRUE(QLXTestFileExists(d / TEXT("CheckUpdate.txt")));
    EXPECT_EQ("fresh", QLXTestReadFile(d / TEXT("Update\\program.txt")));
    EXPECT_EQ("tasks", QLXTestReadFile(d / TEXT("Update\\Data\\TaskList\\list.lum")));
    EXPECT_EQ(7, server.Requests());
}

} // namespace LUMTRAKUpdateRoutineTestFile
