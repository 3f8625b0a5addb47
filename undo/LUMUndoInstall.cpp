/*
 * Connects the undo factories used by the main window to the classes that build course, move and
 * delete records. LUMUndoUninstall sets all three makers back to null, so they must be installed
 * again before further use.
 */
#include "undo/LUMUndoInstall.h"

#include "nav/LUMUndoFactory.h"
#include "nav/LUMNavLoc.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoCourse.h"
#include "undo/LUMUndoDelete.h"
#include "undo/LUMUndoMove.h"

namespace {

LUMUndo* MakeCourse(const TCHAR* pDescription)
{
    return new LUMUndoCourse(pDescription);
}

} // namespace

void LUMUndoInstall()
{
    LUMUndoCourseFactory::Set(&MakeCourse);
    LUMUndoMoveFactory::Set(&LUMUndoMove::Make);
    DlgUndoDeleteFactory::Set(&LUMUndoDelete::Make);
}

void LUMUndoUninstall()
{
    LUMUndoCourseFactory::Set(nullptr);
    LUMUndoMoveFactory::Set(nullptr);
    DlgUndoDeleteFactory::Set(nullptr);
}
