// The extension plug-in host: the "lumex*.dll" libraries beside the program,
// each handed the services object, asked for its File > Import items while
// the menu bar is built and to enable them at every menu update.
#pragma once

#include <vector>

#include "exchange/plugins/LUMExInterface.h"
#include "framework/core/QLXDLL.h"

class LUMTRAKConfiguration;

class LUMExDLL : public LUMExInterface, public QLXDLL {
public:
    LUMExDLL(const TCHAR* pPath, bool bFlag, LUMExHost* pServices);
    ~LUMExDLL() override;

    std::wstring Desc() override;
    std::wstring Calc(bool bFlag, LUMExHost* pServices) override;
    QLXDlg* Config(QLXWin* pMain) override;
    void ConnectionReset() override;
    uint32_t Flags() override;
    void IsConnected() override;
    void Unused1() override {}
    void MenuAddImportTaskList(QLXMenu* pImport, LUMExTaskListCallback fCallback) override;
    void MenuAddImportTaskListAsFramework(QLXMenu* pImport, LUMExFrameworkCallback fCallback) override;
    void Unused2() override {}
    void MenuEnableImportTaskList(LUMNavCourse* pCourse) override;
    void MenuEnableImportTaskListAsFramework(LUMNavCourse* pCourse) override;
    void StudentSetCourse() override;
    void StudentSetSection() override;
    void UpdateOnOpen() override;
    void Write() override;

private:
    LUMExVoidFn pInfoGet = nullptr;
    LUMExTextFn pDesc = nullptr;
    LUMExCalcFn pCalc = nullptr;
    LUMExConfigFn pConfig = nullptr;
    LUMExVoidFn pConnectionReset = nullptr;
    LUMExFlagsFn pFlags = nullptr;
    LUMExVoidFn pIsConnected = nullptr;
    LUMExMenuAddTaskListFn pMenuAddTaskList = nullptr;
    LUMExMenuAddFrameworkFn pMenuAddFramework = nullptr;
    LUMExMenuEnableFn pMenuEnableTaskList = nullptr;
    LUMExMenuEnableFn pMenuEnableFramework = nullptr;
    LUMExVoidFn pStudentSetCourse = nullptr;
    LUMExVoidFn pStudentSetSection = nullptr;
    LUMExVoidFn pUpdateOnOpen = nullptr;
    LUMExVoidFn pWrite = nullptr;
};

// Makes the services object and loads every "lumex*.dll" beside the program;
// a failure stops the launch.
void lumtrakxInit(LUMTRAKConfiguration& rSettings, bool bFlag = true);
void lumtrakxInitFrom(const QLXString& tFolder, LUMTRAKConfiguration& rSettings, bool bFlag = true);
void lumtrakxTerm() noexcept;
const std::vector<LUMExDLL*>& lumtrakxDLLs() noexcept;
// The services object handed to the extensions (null before lumtrakxInit).
LUMExHost* lumtrakxServices() noexcept;
// The first loaded extension whose description equals the Database setting ignoring case.
LUMExDLL* lumtrakxActive(LUMTRAKConfiguration& rSettings);
QLXDlg* lumtrakxConfig(QLXWin* pParent, LUMTRAKConfiguration& rSettings);
void lumtrakxMenuAddImportTaskList(QLXMenu* pImport, LUMExTaskListCallback fCallback);
void lumtrakxMenuAddImportTaskListAsFramework(QLXMenu* pImport, LUMExFrameworkCallback fCallback);
void lumtrakxMenuEnableImportTaskList(LUMNavCourse* pCourse);
void lumtrakxMenuEnableImportTaskListAsFramework(LUMNavCourse* pCourse);
// The callbacks handed to the extensions' import items.
void lumtrakxImportTaskList(LUMExTaskListRequest tRequest);
void lumtrakxImportTaskListAsFramework(LUMExFrameworkRequest tRequest);
