// The two-course snapshot the student move records: made through the undo
// factory and given the target course through the shell's seam.
#include "panes/DlgImportUndoInstall.h"

#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/LUMUndoPairSeam.h"
#include "undo/LUMUndoCourse.h"

namespace {

LUMUndo* MakePair(const TCHAR* pDescription)
{
    return new LUMUndoCoursePair(pDescription);
}

void PairSecondCourse(LUMUndo* pRecord, LUMTRAKCourse* pTarget)
{
    if (auto* p = dynamic_cast<LUMUndoCoursePair*>(pRecord))
        p->SecondCourseSave(pTarget);
}

} // namespace

void DlgImportUndoInstall()
{
    LUMUndoCoursePairFactory::Set(&MakePair);
    LUMUndoPairCourseSetSeam(&PairSecondCourse);
}

void DlgImportUndoUninstall()
{
    LUMUndoCoursePairFactory::Set(nullptr);
    LUMUndoPairCourseSetSeam(nullptr);
}
