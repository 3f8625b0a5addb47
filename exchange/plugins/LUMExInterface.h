// What crosses the boundary between the program and an extension plug-in:
// the import requests, the entries an extension library exports and the
// interface the host binds them to.  The extension reaches the program
// through the services object (LUMExHost) it is handed at load.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/QLXString.h"

class LUMExHost;
class LUMNavCourse;
class QLXApp;
class QLXDlg;
class QLXMenu;
class QLXWin;

// A task list to import from a course file; bUpdate: as an update of the open course's task list.
struct LUMExTaskListRequest {
    QLXString tPath;
    bool bUpdate = false;
};
// A task list to import as a curriculum framework.
struct LUMExFrameworkRequest {
    QLXString tPath;
};
using LUMExTaskListCallback = void (*)(LUMExTaskListRequest tRequest);
using LUMExFrameworkCallback = void (*)(LUMExFrameworkRequest tRequest);

constexpr unsigned kLUMExVersion = 2;
// Bits of lumexFlags.
constexpr uint32_t kLUMExTaskList = 1u << 0;
constexpr uint32_t kLUMExTaskListAsFramework = 1u << 1;

extern "C" {
using LUMExInitFn = void (*)(QLXApp* pApp);
using LUMExVersionFn = unsigned (*)();
using LUMExTermFn = void (*)();
using LUMExVoidFn = void (*)();
using LUMExTextFn = const wchar_t* (*)();
using LUMExCalcFn = const wchar_t* (*)(bool bFlag, LUMExHost* pServices);
using LUMExConfigFn = QLXDlg* (*)(QLXWin* pMain);
using LUMExFlagsFn = uint32_t (*)();
using LUMExMenuAddTaskListFn = void (*)(QLXMenu* pImport, LUMExTaskListCallback fCallback);
using LUMExMenuAddFrameworkFn = void (*)(QLXMenu* pImport, LUMExFrameworkCallback fCallback);
using LUMExMenuEnableFn = void (*)(LUMNavCourse* pCourse);
}

class LUMExInterface {
public:
    virtual ~LUMExInterface() = default;
    virtual std::wstring Desc() = 0;
    virtual std::wstring Calc(bool bFlag, LUMExHost* pServices) = 0;
    virtual QLXDlg* Config(QLXWin* pMain) = 0;
    virtual void ConnectionReset() = 0;
    virtual uint32_t Flags() = 0;
    virtual void IsConnected() = 0;
    virtual void Unused1() = 0;
    virtual void MenuAddImportTaskList(QLXMenu* pImport, LUMExTaskListCallback fCallback) = 0;
    virtual void MenuAddImportTaskListAsFramework(QLXMenu* pImport, LUMExFrameworkCallback fCallback) = 0;
    virtual void Unused2() = 0;
    virtual void MenuEnableImportTaskList(LUMNavCourse* pCourse) = 0;
    virtual void MenuEnableImportTaskListAsFramework(LUMNavCourse* pCourse) = 0;
    virtual void StudentSetCourse() = 0;
    virtual void StudentSetSection() = 0;
    virtual void UpdateOnOpen() = 0;
    virtual void Write() = 0;
};
