// An extension plug-in for the tests, built apart from the program: it adds
// one item at each of its two places through the host's services and sends
// its script's request when an item is chosen.
#include <windows.h>

#include <cwchar>

#include "shell/mainwindow/LUMExHost.h"
#include "tests/exchange/plugins/dll/LUMTestPlugIns.h"

#define LUMEX_EXPORT extern "C" __declspec(dllexport)

namespace {
LUMExTestScript gScript;
// Both callbacks stay null until the host has its menu items added; the handlers below test for
// that.
LUMExTaskListCallback fTaskList = nullptr;
LUMExFrameworkCallback fFramework = nullptr;

void TaskListChosen(QLXMenuItem*)
{
    // The request is built when the item is chosen, so the test can still change tPath and bUpdate
    // after the menu has been set up.
    if (fTaskList != nullptr)
        fTaskList(LUMExTaskListRequest{gScript.tPath, gScript.bUpdate});
}

void FrameworkChosen(QLXMenuItem*)
{
    if (fFramework != nullptr)
        fFramework(LUMExFrameworkRequest{gScript.tPath});
}
} // namespace

LUMEX_EXPORT LUMExTestScript* lumextestScript() { return &gScript; }

LUMEX_EXPORT void lumexInit(QLXApp*) {}
LUMEX_EXPORT unsigned lumexVersion()
{
    wchar_t t[16] = L"2";
    ::GetEnvironmentVariableW(L"LUMEXTEST_VERSION", t, 16);
    return static_cast<unsigned>(std::wcstoul(t, nullptr, 10));
}
LUMEX_EXPORT void lumexTerm()
{
    wchar_t t[32] = L"0";
    ::GetEnvironmentVariableW(L"LUMEXTEST_TERMS", t, 32);
    // The old number is parsed before swprintf starts to write, so t can serve as both source and
    // target.
    std::swprintf(t, 32, L"%ld", std::wcstol(t, nullptr, 10) + 1);
    ::SetEnvironmentVariableW(L"LUMEXTEST_TERMS", t);
}
LUMEX_EXPORT void lumexInfoGet() {}
LUMEX_EXPORT const wchar_t* lumexDesc() { return gScript.tDesc.c_str(); }
LUMEX_EXPORT const wchar_t* lumexCalc(bool, LUMExHost* pServices)
{
    // The host must call this before either MenuAdd entry, because both add their item through
    // pServices without testing it for null.
    gScript.pServices = pServices;
    return L"";
}
LUMEX_EXPORT QLXDlg* lumexConfig(QLXWin* pMain)
{
    ++gScript.nConfig;
    return gScript.fConfig != nullptr ? gScript.fConfig(pMain) : nullptr;
}
LUMEX_EXPORT void lumexConnectionReset() {}
LUMEX_EXPORT uint32_t lumexFlags() { return gScript.uFlags; }
LUMEX_EXPORT void lumexIsConnected() {}
LUMEX_EXPORT void lumexMenuAddImportTaskList(QLXMenu* pImport, LUMExTaskListCallback fCallback)
{
    // Stored outside the script because the item's handler receives nothing but the menu item and
    // has to find the callback by itself.
    fTaskList = fCallback;
    // The item is kept in the script so that the test can get at it without searching the menu.
    gScript.pTaskListItem = gScript.pServices->MenuItemAdd(pImport, gScript.tTaskListItem.c_str(), 0,
                                                           L"Import a Task List from the Test Extension",
                                                           &TaskListChosen);
}
LUMEX_EXPORT void lumexMenuAddImportTaskListAsFramework(QLXMenu* pImport, LUMExFrameworkCallback fCallback)
{
    fFramework = fCallback;
    // Same steps as for the task list, but with a handler whose request carries the path alone,
    // without the update flag.
    gScript.pFrameworkItem = gScript.pServices->MenuItemAdd(pImport, gScript.tFrameworkItem.c_str(), 0,
                                                            L"Import a Framework from the Test Extension",
                                                            &FrameworkChosen);
}
LUMEX_EXPORT void lumexMenuEnableImportTaskList(LUMNavCourse* pCourse)
{
    ++gScript.nEnableTaskList;
    // Shared by both enable entries, so it holds the course of whichever ran last; the two
    // counters tell which of them were called.
    gScript.pLastEnabled = pCourse;
}
LUMEX_EXPORT void lumexMenuEnableImportTaskListAsFramework(LUMNavCourse* pCourse)
{
    ++gScript.nEnableFramework;
    gScript.pLastEnabled = pCourse;
}
LUMEX_EXPORT void lumexStudentSetCourse() {}
LUMEX_EXPORT void lumexStudentSetSection() {}
LUMEX_EXPORT void lumexUpdateOnOpen() {}
LUMEX_EXPORT void lumexWrite() { ++gScript.nWrite; }
