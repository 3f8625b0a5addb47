/*
 * Answers plug-in calls by passing them to the program's globals, the course behind a node or the
 * main dialog. HostMain and HostCourse turn a missing target into a QLXFatalError that names the
 * called operation, thrown as a pointer. Configuration and MainWindow return their pointer
 * unchecked, so it can be null.
 */
#include "shell/mainwindow/LUMExHost.h"

#include "framework/core/QLXError.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "nav/LUMUndo.h"

namespace {

DlgLUMTRAK& HostMain(const TCHAR* pLocation)
{
    if (pDlgLUMTRAK == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pDlgLUMTRAK==NULL"));
    return *pDlgLUMTRAK;
}

LUMTRAKCourse& HostCourse(LUMNavCourse* pCourse, const TCHAR* pLocation)
{
    // A node without a course fails with the same message as a null node.
    if (pCourse == nullptr || pCourse->Course() == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pLUMNavCourse==NULL"));
    return *pCourse->Course();
}

} // namespace

LUMExHost::~LUMExHost() = default;

LUMTRAKConfiguration* LUMExHost::Configuration()
{
    return pLUMTRAKConfiguration;
}

bool LUMExHost::TaskListWriteProtected(LUMNavCourse* pCourse)
{
    return HostCourse(pCourse, TEXT("LUMExHost::TaskListWriteProtected()")).IsTaskListWriteProtected();
}

bool LUMExHost::CurrListWriteProtected(LUMNavCourse* pCourse)
{
    return HostCourse(pCourse, TEXT("LUMExHost::CurrListWriteProtected()")).IsCurrListWriteProtected();
}

QLXMenuItem* LUMExHost::MenuItemAdd(QLXMenu* pPopup, const TCHAR* pCaption, int iId, const TCHAR* pHelp,
                                    QLXMenuCallback pCallback)
{
    if (pPopup == nullptr)
        throw new QLXFatalError(TEXT("LUMExHost::MenuItemAdd()"), TEXT("pMenu==NULL"));
    return pPopup->ItemAdd(pCaption, iId, pHelp, pCallback);
}

QLXDlg* LUMExHost::MainWindow()
{
    return pMainWindow;
}

void LUMExHost::Reselect()
{
    HostMain(TEXT("LUMExHost::Reselect()")).ItemReselect();
}

void LUMExHost::UndoPush(LUMUndo* pRecord)
{
    // Without a main dialog this throws before the record is handed over, so the caller still owns
    // it.
    HostMain(TEXT("LUMExHost::UndoPush()")).UndoPush(pRecord);
}

LUMUndo* LUMExHost::CourseSnapshot(const TCHAR* pDescription)
{
    return LUMUndoCourseFactory::Make(pDescription);
}

void LUMExHost::Delete(LUMUndo* pObject)
{
    // The delete runs in the program's code, not in the plug-in's, which may use another heap.
    // Null does nothing.
    delete pObject;
}
