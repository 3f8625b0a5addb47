// The services the shell offers extension plug-ins: one object, made by the
// extension host before the plug-ins load and handed to each.  A plug-in is
// built apart from the program and calls these through the object it
// receives, so the order of the virtual operations is part of the contract:
// never reorder them, only append.
#pragma once

#include "framework/ui/QLXMenu.h"

class LUMNavCourse;
class LUMTRAKConfiguration;
class LUMUndo;
class QLXDlg;

class LUMExHost {
public:
    virtual ~LUMExHost();
    // 1: the installation settings.
    virtual LUMTRAKConfiguration* Configuration();
    // 2, 3: the write protection of the course behind the course node.
    virtual bool TaskListWriteProtected(LUMNavCourse* pCourse);
    virtual bool CurrListWriteProtected(LUMNavCourse* pCourse);
    // 4: an item of the popup; returns it.
    virtual QLXMenuItem* MenuItemAdd(QLXMenu* pPopup, const TCHAR* pCaption, int iId, const TCHAR* pHelp,
                                     QLXMenuCallback pCallback);
    // 5: the main dialog as recorded by MainWindowSet (null before there is one).
    virtual QLXDlg* MainWindow();
    // 6: the current node selected again, its pane reloaded.
    virtual void Reselect();
    // 7: a record for the main dialog's undo stack, which owns it.
    virtual void UndoPush(LUMUndo* pRecord);
    // 8: a whole-course snapshot with the description, owned by the caller
    // until pushed (null while snapshots cannot be made).
    virtual LUMUndo* CourseSnapshot(const TCHAR* pDescription);
    // 9: deletes an object made through the host and never pushed.
    virtual void Delete(LUMUndo* pObject);

    void MainWindowSet(QLXDlg* pMain) noexcept { pMainWindow = pMain; }

private:
    QLXDlg* pMainWindow = nullptr;
};
