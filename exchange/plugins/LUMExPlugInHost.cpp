/*
 * Loads extension libraries from a folder, binds their exported entries to function pointers and
 * passes the program's calls on to them. Starting up builds one LUMExDLL per library found and
 * hands it the shared services object; the lookup, configuration and menu functions then walk the
 * list of loaded extensions until lumtrakxTerm deletes them. The active extension is the one whose
 * description matches the database name in the settings, while the menu functions go by the flag
 * bits an extension reports. The two import functions run the other way, from an extension into
 * the program.
 */
#include "exchange/plugins/LUMExPlugInHost.h"

#include <cwchar>

#include "exchange/plugins/LUMPlugInHosts.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/LUMExHost.h"

namespace {

// Owns the loaded extensions; lumtrakxTerm deletes them.
std::vector<LUMExDLL*> vExLoaded;
// Made once and never deleted: an extension may keep it to the end.
LUMExHost* pServices = nullptr;

// The compiler cannot check F against the library's export, so the type given must match the
// entry's real signature and calling convention.
template <class F>
F ExEntry(QLXDLL& rLibrary, const wchar_t* pName)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(rLibrary.GetEntry(pName)));
}

std::wstring ExText(const wchar_t* p)
{
    return p != nullptr ? std::wstring(p) : std::wstring();
}

} // namespace

// An interface version below 2 is refused before the entries are bound; 2 and higher are accepted.
// Calc comes last and its text is dropped, as the call serves to hand the extension the flag and
// the services object.
LUMExDLL::LUMExDLL(const TCHAR* pPath, bool bFlag, LUMExHost* pHost)
    : QLXDLL(pPath, L"lumexInit", L"lumexVersion", L"lumexTerm")
{
    const unsigned uVersion = static_cast<unsigned>(Version());
    if (uVersion < kLUMExVersion)
        throw new QLXFatalError(TEXT("LUMExDLL::LUMExDLL()"), TEXT("Mismatched Versions: %u / %u"), uVersion,
                                kLUMExVersion);
    pInfoGet = ExEntry<LUMExVoidFn>(*this, L"lumexInfoGet");
    pDesc = ExEntry<LUMExTextFn>(*this, L"lumexDesc");
    pCalc = ExEntry<LUMExCalcFn>(*this, L"lumexCalc");
    pConfig = ExEntry<LUMExConfigFn>(*this, L"lumexConfig");
    pConnectionReset = ExEntry<LUMExVoidFn>(*this, L"lumexConnectionReset");
    pFlags = ExEntry<LUMExFlagsFn>(*this, L"lumexFlags");
    pIsConnected = ExEntry<LUMExVoidFn>(*this, L"lumexIsConnected");
    pMenuAddTaskList = ExEntry<LUMExMenuAddTaskListFn>(*this, L"lumexMenuAddImportTaskList");
    pMenuAddFramework = ExEntry<LUMExMenuAddFrameworkFn>(*this, L"lumexMenuAddImportTaskListAsFramework");
    pMenuEnableTaskList = ExEntry<LUMExMenuEnableFn>(*this, L"lumexMenuEnableImportTaskList");
    pMenuEnableFramework = ExEntry<LUMExMenuEnableFn>(*this, L"lumexMenuEnableImportTaskListAsFramework");
    pStudentSetCourse = ExEntry<LUMExVoidFn>(*this, L"lumexStudentSetCourse");
    pStudentSetSection = ExEntry<LUMExVoidFn>(*this, L"lumexStudentSetSection");
    pUpdateOnOpen = ExEntry<LUMExVoidFn>(*this, L"lumexUpdateOnOpen");
    pWrite = ExEntry<LUMExVoidFn>(*this, L"lumexWrite");
    Calc(bFlag, pHost);
}

// The pointers are cleared before the base class destructor runs, which follows this body.
LUMExDLL::~LUMExDLL()
{
    pInfoGet = pConnectionReset = pIsConnected = pStudentSetCourse = pStudentSetSection = pUpdateOnOpen = pWrite =
        nullptr;
    pDesc = nullptr;
    pCalc = nullptr;
    pConfig = nullptr;
    pFlags = nullptr;
    pMenuAddTaskList = nullptr;
    pMenuAddFramework = nullptr;
    pMenuEnableTaskList = pMenuEnableFramework = nullptr;
}

// The text is copied at once, so the caller holds no pointer into the extension. A null text
// becomes an empty string.
std::wstring LUMExDLL::Desc() { return ExText(pDesc()); }
std::wstring LUMExDLL::Calc(bool bFlag, LUMExHost* pHost) { return ExText(pCalc(bFlag, pHost)); }
QLXDlg* LUMExDLL::Config(QLXWin* pMain) { return pConfig(pMain); }
void LUMExDLL::ConnectionReset() { pConnectionReset(); }
uint32_t LUMExDLL::Flags() { return pFlags(); }
void LUMExDLL::IsConnected() { pIsConnected(); }
void LUMExDLL::MenuAddImportTaskList(QLXMenu* pImport, LUMExTaskListCallback fCallback)
{
    pMenuAddTaskList(pImport, fCallback);
}
void LUMExDLL::MenuAddImportTaskListAsFramework(QLXMenu* pImport, LUMExFrameworkCallback fCallback)
{
    pMenuAddFramework(pImport, fCallback);
}
void LUMExDLL::MenuEnableImportTaskList(LUMNavCourse* pCourse) { pMenuEnableTaskList(pCourse); }
void LUMExDLL::MenuEnableImportTaskListAsFramework(LUMNavCourse* pCourse) { pMenuEnableFramework(pCourse); }
void LUMExDLL::StudentSetCourse() { pStudentSetCourse(); }
void LUMExDLL::StudentSetSection() { pStudentSetSection(); }
void LUMExDLL::UpdateOnOpen() { pUpdateOnOpen(); }
void LUMExDLL::Write() { pWrite(); }

// The hosts are installed and the services object exists before the first library is loaded,
// because the LUMExDLL constructor passes that object on. An error from one library ends the loop
// and goes to the caller; those loaded earlier stay in the list.
void lumtrakxInitFrom(const QLXString& tFolder, LUMTRAKConfiguration& rSettings, bool bFlag)
{
    lumtrakPlugInHostsInstall(rSettings);
    if (pServices == nullptr)
        pServices = new LUMExHost;
    QLXFileList files(QLXWinFile::PathSplice(tFolder, TEXT("lumex*.dll")).c_str(), false, false);
    files.Rebuild();
    for (int i = 0; i < files.Count(); ++i) {
        const QLXString tPath = files.Element(i);
        auto* p = new LUMExDLL(tPath.c_str(), bFlag, pServices);
        vExLoaded.push_back(p);
    }
}

void lumtrakxInit(LUMTRAKConfiguration& rSettings, bool bFlag)
{
    lumtrakxInitFrom(QLXWinFile::RemoveLastFileName(pQLXApp->DLLPathName().c_str()), rSettings, bFlag);
}

void lumtrakxTerm() noexcept
{
    // The swap empties the shared list first, so that while the extensions are being deleted the
    // functions here find none of them.
    std::vector<LUMExDLL*> v;
    v.swap(vExLoaded);
    for (LUMExDLL* p : v)
        delete p;
}

const std::vector<LUMExDLL*>& lumtrakxDLLs() noexcept
{
    return vExLoaded;
}

// Null until the first lumtrakxInitFrom. lumtrakxTerm does not reset it, so a later start uses the
// same object.
LUMExHost* lumtrakxServices() noexcept
{
    return pServices;
}

// Compares without regard to case and takes the first match; null when no extension describes
// itself by the name in tDatabase.
LUMExDLL* lumtrakxActive(LUMTRAKConfiguration& rSettings)
{
    const std::wstring tName = QLXStringToW(rSettings.tDatabase);
    for (LUMExDLL* p : vExLoaded)
        if (_wcsicmp(p->Desc().c_str(), tName.c_str()) == 0)
            return p;
    return nullptr;
}

QLXDlg* lumtrakxConfig(QLXWin* pParent, LUMTRAKConfiguration& rSettings)
{
    LUMExDLL* p = lumtrakxActive(rSettings);
    return p != nullptr ? p->Config(pParent) : nullptr;
}

// Flags of 3 put an extension into both import menus, 2 only into the framework one.
void lumtrakxMenuAddImportTaskList(QLXMenu* pImport, LUMExTaskListCallback fCallback)
{
    for (LUMExDLL* p : vExLoaded)
        if ((p->Flags() & kLUMExTaskList) != 0)
            p->MenuAddImportTaskList(pImport, fCallback);
}

void lumtrakxMenuAddImportTaskListAsFramework(QLXMenu* pImport, LUMExFrameworkCallback fCallback)
{
    for (LUMExDLL* p : vExLoaded)
        if ((p->Flags() & kLUMExTaskListAsFramework) != 0)
            p->MenuAddImportTaskListAsFramework(pImport, fCallback);
}

// Has to use the same flag test as lumtrakxMenuAddImportTaskList, or an extension would be asked
// to enable an item it was never asked to add.
void lumtrakxMenuEnableImportTaskList(LUMNavCourse* pCourse)
{
    for (LUMExDLL* p : vExLoaded)
        if ((p->Flags() & kLUMExTaskList) != 0)
            p->MenuEnableImportTaskList(pCourse);
}

void lumtrakxMenuEnableImportTaskListAsFramework(LUMNavCourse* pCourse)
{
    for (LUMExDLL* p : vExLoaded)
        if ((p->Flags() & kLUMExTaskListAsFramework) != 0)
            p->MenuEnableImportTaskListAsFramework(pCourse);
}

// The extension's menu callback calls these from its own code: nothing may
// unwind back into it, so an error is shown here.
void lumtrakxImportTaskList(LUMExTaskListRequest tRequest)
{
    try {
        lumtrakMenuImportTasksListEx(tRequest.tPath, tRequest.bUpdate);
    } catch (...) {
        lumtrakPlugInErrorShow(TEXT("lumtrak:menuImportTasksListEx()"));
    }
}

void lumtrakxImportTaskListAsFramework(LUMExFrameworkRequest tRequest)
{
    try {
        menuImportTaskListAsFrameworkEx(tRequest.tPath);
    } catch (...) {
        lumtrakPlugInErrorShow(TEXT("menuImportTaskListAsFrameworkEx()"));
    }
}
