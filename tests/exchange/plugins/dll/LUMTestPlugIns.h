// What the tests script in the two test plug-ins: each exports one function
// that hands out its script, which the test fills before it makes the host
// call and reads afterwards.  The plug-ins read the interface version from
// the environment ("LUMDBTEST_VERSION", "LUMEXTEST_VERSION") since it is
// asked while the library loads; each term entry adds one to
// "LUMDBTEST_TERMS" (or "LUMEXTEST_TERMS") for the same reason.
#pragma once

#include <string>
#include <vector>

#include "exchange/plugins/LUMDbInterface.h"
#include "exchange/plugins/LUMExInterface.h"

class QLXMenuItem;

struct LUMDbTestScript {
    std::wstring tDesc = L"Test Database";
    std::wstring tAuthId;      // returned as is (scrambled)
    uint32_t uFlags = 0;
    uint32_t uOnOpen = 0;
    bool bConnected = true;
    bool bConnectOnReset = true;  // ConnectionReset(true) connects
    // 1: the students Build throws, 2: the grades Build, 3: the curriculum
    // Build, 4: the Config entry.
    int iThrowIn = 0;
    std::vector<LUMDbStudentRecord> vStudents;
    std::vector<LUMDbCurrRecord> vCurr;
    std::vector<LUMDbGrade> vGrades;
    // Reported through the callback while the grades Build runs.
    std::vector<LUMDbGrade> vCallbackGrades;
    std::vector<bool> vCallbackResults;
    // The index an Enum entry answers with null (-1: none).
    int iNullIndex = -1;
    // What the host did.
    std::vector<int> vResets;           // 1: ConnectionReset(true), 0: (false)
    std::vector<std::wstring> vSections; // "course/year/academic year" per Build
    int nConfig = 0;
    int nWrite = 0;
    int nFree = 0;
    bool bCalcFlag = false;
    // The settings page Config answers (made by the test; null: none).
    QLXDlg* (*fConfig)(QLXWin* pMain) = nullptr;
};

struct LUMExTestScript {
    std::wstring tDesc = L"Test Extension";
    uint32_t uFlags = kLUMExTaskList | kLUMExTaskListAsFramework;
    // The captions of the items added, once each.
    std::wstring tTaskListItem = L"Tasks from Test Extension";
    std::wstring tFrameworkItem = L"Framework from Test Extension";
    // The request a chosen item sends.
    QLXString tPath;
    bool bUpdate = false;
    // What the host did.
    LUMExHost* pServices = nullptr;
    QLXMenuItem* pTaskListItem = nullptr;
    QLXMenuItem* pFrameworkItem = nullptr;
    int nEnableTaskList = 0;
    int nEnableFramework = 0;
    LUMNavCourse* pLastEnabled = nullptr;
    int nConfig = 0;
    int nWrite = 0;
    QLXDlg* (*fConfig)(QLXWin* pMain) = nullptr;
};

extern "C" {
using LUMDbTestScriptFn = LUMDbTestScript* (*)();
using LUMExTestScriptFn = LUMExTestScript* (*)();
}
