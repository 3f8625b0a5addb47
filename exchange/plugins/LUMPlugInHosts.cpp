/*
 * Connects the settings, the tree and the course model to the two plug-in hosts through one shared
 * object. Start-up runs LUMPlugInHostsSetUp, which stores callbacks that the main routine, the
 * menus and the Apply Grades command call later. lumtrakPlugInHostsInstall then puts a PlugInHosts
 * object behind three seams and keeps what each held before, and lumtrakPlugInHostsRemove puts
 * those back. Between the two, each call through a seam is forwarded to the matching lumtrak7 or
 * lumtrakx function.
 */
#include "exchange/plugins/LUMPlugInHosts.h"

#include "exchange/plugins/LUMDbHost.h"
#include "exchange/plugins/LUMExPlugInHost.h"
#include "framework/core/QLXError.h"
#include "model/LUMTRAKAuthId.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/dlg/LUMTRAKPlugInSettings.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImports.h"

namespace {

// One host answers the settings, the tree and the course model.
class PlugInHosts : public LUMTRAKPlugInHost, public LUMTRAKPlugInSettings, public LUMTRAKAuthIdSource {
public:
    // Only the address is kept, so the settings must outlive the installed host.
    explicit PlugInHosts(LUMTRAKConfiguration& rSettings) : pSettings(&rSettings) {}

    void Write7(LUMTRAKConfiguration& rSettings) override
    {
        if (LUMDbDLL* p = lumtrak7Active(rSettings))
            p->Write();
    }
    void WriteX(LUMTRAKConfiguration& rSettings) override
    {
        if (LUMExDLL* p = lumtrakxActive(rSettings))
            p->Write();
    }
    QLXDlg* ConfigPage7(QLXWin* pParent, LUMTRAKConfiguration& rSettings) override
    {
        return lumtrak7Config(pParent, rSettings);
    }
    QLXDlg* ConfigPageX(QLXWin* pParent, LUMTRAKConfiguration& rSettings) override
    {
        return lumtrakxConfig(pParent, rSettings);
    }
    QLXDlgItem* DatabaseSelect(TCHAR* pBuffer, size_t iSize) override
    {
        return lumtrak7DatabaseSelectMake(pBuffer, iSize);
    }
    unsigned Flags7() override
    {
        // The active plug-in is looked up anew at each call, and no pointer to it is kept here.
        // Without one the answer is 0, the same as a plug-in with no flags set.
        LUMDbDLL* p = lumtrak7Active(*pSettings);
        return p != nullptr ? p->Flags() : 0;
    }
    QLXDlgItem* StudentSetCourse(TCHAR* pCourseId, int iMax, int iWidth, unsigned long*,
                                 QLXDlgItem** ppAcadYear) override
    {
        LUMDbDLL* p = lumtrak7Active(*pSettings);
        return p != nullptr ? p->StudentSetCourse(pCourseId, iMax, iWidth, ppAcadYear) : nullptr;
    }
    void Update7(LUMNavCourse* pNode, bool bInteractive) override
    {
        lumtrak7UpdateOnOpen(*pSettings, pNode, bInteractive);
    }
    void ApplyRules7(LUMNavCourse*) override { lumtrak7ApplyRulesRun(); }
    std::wstring AuthId7() override { return lumtrak7AuthIdOf(*pSettings); }

private:
    LUMTRAKConfiguration* pSettings;
};

PlugInHosts* pHosts = nullptr;
LUMTRAKPlugInHost* pBefore = nullptr;
LUMTRAKPlugInSettings* pSettingsBefore = nullptr;
LUMTRAKAuthIdSource* pAuthIdBefore = nullptr;

void ApplyGrades(LUMNavCourse* pNode)
{
    lumtrak7UpdateGradesCalculations(pNode);
}

} // namespace

void lumtrakPlugInHostsInstall(LUMTRAKConfiguration& rSettings)
{
    // A second install changes nothing: the host goes on using the settings object given by the
    // first call.
    if (pHosts != nullptr)
        return;
    pHosts = new PlugInHosts(rSettings);
    // One object goes into three seams, each taking it as a different base class. Each setter's
    // result is kept so that removal can put it back.
    pBefore = lumtrakPlugInHostSet(pHosts);
    pSettingsBefore = lumtrakPlugInSettingsSet(pHosts);
    pAuthIdBefore = lumtrakAuthIdSourceSet(pHosts);
}

void lumtrakPlugInHostsRemove() noexcept
{
    if (pHosts == nullptr)
        return;
    // The seams get their former holders back before the delete, so none of them is left pointing
    // at the freed host.
    lumtrakPlugInHostSet(pBefore);
    lumtrakPlugInSettingsSet(pSettingsBefore);
    lumtrakAuthIdSourceSet(pAuthIdBefore);
    pBefore = nullptr;
    pSettingsBefore = nullptr;
    pAuthIdBefore = nullptr;
    delete pHosts;
    pHosts = nullptr;
}

void lumtrakPlugInErrorShow(const TCHAR* pLocation) noexcept
{
    QLXError* p = QLXErrorCurrent(pLocation, TEXT("Uncaught exception"));
    QLXErrorDisplay(p);
    QLXErrorEnd(p);
}

void LUMPlugInHostsSetUp()
{
    LUMTRAKMainHooks& rHooks = lumtrakMainHooks();
    rHooks.f7Init = [](LUMTRAKConfiguration& rSettings) { lumtrak7Init(rSettings, true); };
    rHooks.f7Term = [] { lumtrak7Term(); };
    rHooks.fxInit = [](LUMTRAKConfiguration& rSettings, bool bFlag) { lumtrakxInit(rSettings, bFlag); };
    rHooks.fxTerm = [] { lumtrakxTerm(); };
    // The seams are read, changed in one member and written back, so members filled by other
    // modules, such as the task file imports, survive whichever runs first.
    DlgImportSeams tSeams = DlgImportSeamsGet();
    tSeams.pUpdateGrades = &ApplyGrades;
    DlgImportSeamsSet(tSeams);
    DlgMenuPlugInHooks tMenu;
    // The hook passes only the menu, so the lambda supplies the callback that the extension's item
    // will run.
    tMenu.pAddTaskList = [](QLXMenu* p) { lumtrakxMenuAddImportTaskList(p, &lumtrakxImportTaskList); };
    tMenu.pAddTaskListAsFramework = [](QLXMenu* p) {
        lumtrakxMenuAddImportTaskListAsFramework(p, &lumtrakxImportTaskListAsFramework);
    };
    tMenu.pEnableTaskList = &lumtrakxMenuEnableImportTaskList;
    tMenu.pEnableTaskListAsFramework = &lumtrakxMenuEnableImportTaskListAsFramework;
    DlgMenuPlugInHooksSet(tMenu);
}
