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
    LUMUndoFactory<LUMUndoCourse, const TCHAR*>::Set(&MakeCourse);
    LUMUndoFactory<LUMUndoMove, LUMNavPtr, LUMNavLoc>::Set(&LUMUndoMove::Make);
    DlgUndoDeleteFactory::Set(&LUMUndoDelete::Make);
}

void LUMUndoUninstall()
{
    LUMUndoFactory<LUMUndoCourse, const TCHAR*>::Set(nullptr);
    LUMUndoFactory<LUMUndoMove, LUMNavPtr, LUMNavLoc>::Set(nullptr);
    DlgUndoDeleteFactory::Set(nullptr);
}
