/*
 * Offers the extra features a source course carries beside its task list and merges the chosen
 * ones into the current course. Init() builds one check box for each kind the source has, tied to
 * a flag member; Execute() later reads those flags and, kind by kind, merges from the source and
 * refreshes the matching part of the main dialog. Both dereference pSourceCourse untested, so it
 * must be set before Init() and still exist when Execute() runs.
 */
#include "framework/ui/QLXDlgButton.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgShellSmall.h"

void DlgFeatures::Init()
{
    const LUMTRAKCourse& r = *pSourceCourse;
    const struct {
        bool bHas;
        bool* pFlag;
        const TCHAR* pCaption;
    } aKinds[] = {
        {!r.vCurrElems.empty(), &bImportCurr, TEXT("Curriculum Cross-Walks")},
        {!r.vGapElems.empty(), &bImportGap, TEXT("Gap Analysis Reports")},
        {!r.vGridElems.empty(), &bImportGrid, TEXT("Mastery Level Grid")},
        {!r.vSegs.empty(), &bImportSegs, TEXT("Segments")},
        {!r.vTrains.empty(), &bImportTrains, TEXT("Training Plans")},
        {!r.vArtics.empty(), &bImportArtics, TEXT("Articulation Transcripts")},
        {!r.vAsgnElems.empty(), &bImportAsgns, TEXT("Assignments")},
    };
    AddText(0, 0, TEXT("The selected task list also includes the following feature(s):"), 0);
    int iRow = 2;
    // Every flag is overwritten, so a box starts ticked, and a kind the source lacks stays false
    // with no box to turn it on.
    for (const auto& k : aKinds) {
        *k.pFlag = k.bHas;
        if (k.bHas)
            AddCheckBox(iRow++, 4, k.pFlag, k.pCaption);
    }
    // iRow is now one past the last box: with two kinds the boxes take rows 2 and 3, these texts
    // rows 6 and 7, the buttons row 9.
    AddText(iRow + 2, 0, TEXT("Check the additional feature(s) that you would like to import"), 0);
    AddText(iRow + 3, 0, TEXT("and click the 'Import' button"), 0);
    Add(iRow + 5, 0, new QLXDlgButtonClose(TEXT("Import"), 1));
    Add(iRow + 5, 13, new QLXDlgButtonEnd(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

void DlgFeatures::InitFields()
{
    QLXDlg::InitFields();
    // Over the main window and active: the import's progress window was
    // the active one when it opened.
    DlgCenterOverMain(this);
    if (HWND h = Handle())
        ::SetForegroundWindow(h);
}

// Looks only at the flags, not at which button ended the dialog. Each kind is refreshed before the
// next is merged, so an exception leaves the earlier kinds merged and shown.
void DlgFeatures::Execute()
{
    LUMTRAKCourse& rSource = *pSourceCourse;
    // Without a main dialog the merges still happen; only the redisplay is skipped.
    const auto fRefresh = [](void (DlgLUMTRAK::*fPart)()) {
        if (pDlgLUMTRAK != nullptr)
            (pDlgLUMTRAK->*fPart)();
    };
    if (bImportCurr) {
        LUMNavCourse::CurrentCourse(true)->MergeCurrCrossWalk(rSource, true);
        fRefresh(&DlgLUMTRAK::RefreshCurriculumFrameworks);
    }
    if (bImportGap) {
        LUMNavCourse::CurrentCourse(true)->MergeGapCrossWalk(rSource, false);
        fRefresh(&DlgLUMTRAK::RefreshGap);
    }
    if (bImportGrid) {
        LUMNavCourse::CurrentCourse(true)->MergeGridCrossWalk(rSource);
        fRefresh(&DlgLUMTRAK::RefreshGrid);
    }
    if (bImportSegs) {
        LUMNavCourse::CurrentCourse(true)->MergeSegs(rSource);
        fRefresh(&DlgLUMTRAK::RefreshSeg);
    }
    if (bImportTrains) {
        LUMNavCourse::CurrentCourse(true)->MergeTrains(rSource);
        fRefresh(&DlgLUMTRAK::RefreshTrain);
    }
    if (bImportArtics) {
        LUMNavCourse::CurrentCourse(true)->MergeArtics(rSource);
        fRefresh(&DlgLUMTRAK::RefreshArtic);
    }
    if (bImportAsgns) {
        // The elements the course lacks first, so that their task references
        // find them.
        LUMNavCourse::CurrentCourse(true)->MergeAsgnElems(rSource);
        LUMNavCourse::CurrentCourse(true)->MergeAsgnCrossWalk(rSource);
        fRefresh(&DlgLUMTRAK::RefreshAsgn);
    }
}
