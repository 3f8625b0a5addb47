/*
 * Wraps the chooser's Run and Execute as plain functions and sets or clears them among the
 * import's seams.
 */
#include "panes/DlgFeaturesInstall.h"

#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgShellSmall.h"

namespace {

bool FeaturesRun(DlgFeatures& rDialog)
{
    return rDialog.Run() == 1;
}

void FeaturesExecute(DlgFeatures& rDialog)
{
    rDialog.Execute();
}

} // namespace

void DlgFeaturesInstall(bool bOn) noexcept
{
    // Read first so that the other seams keep their values.
    DlgImportSeams s = DlgImportSeamsGet();
    s.pFeaturesRun = bOn ? &FeaturesRun : nullptr;
    s.pFeaturesExecute = bOn ? &FeaturesExecute : nullptr;
    DlgImportSeamsSet(s);
}
