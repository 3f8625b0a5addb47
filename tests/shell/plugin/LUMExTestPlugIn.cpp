// A library built apart from the program, as an extension plug-in is: it
// knows the host only by its header and reaches every service through the
// object it is given.  LUMExTestRun calls each service once, in the order of
// the host's operations, and hands back what each answered.
#include "shell/mainwindow/LUMExHost.h"
#include "tests/shell/plugin/LUMExTestPlugIn.h"

extern "C" __declspec(dllexport) void LUMExTestRun(LUMExHost* pHost, LUMNavCourse* pCourse, QLXMenu* pPopup,
                                                   QLXMenuCallback pCallback, LUMExTestAnswers* pAnswers)
{
    pAnswers->pConfiguration = pHost->Configuration();
    pAnswers->bTaskListProtected = pHost->TaskListWriteProtected(pCourse);
    pAnswers->bCurrListProtected = pHost->CurrListWriteProtected(pCourse);
    pAnswers->pItem = pHost->MenuItemAdd(pPopup, TEXT("Plug-in Item"), 4711, TEXT("Help of the item"), pCallback);
    pAnswers->pMainWindow = pHost->MainWindow();
    pHost->Reselect();
    pHost->UndoPush(pHost->CourseSnapshot(TEXT("Pushed by the plug-in")));
    pAnswers->pSnapshot = pHost->CourseSnapshot(TEXT("Dropped by the plug-in"));
    pHost->Delete(pAnswers->pSnapshot);
}
