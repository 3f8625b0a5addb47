/*
 * Sets one assessment or grading flag on many tasks at once, for the selected category or for the
 * whole course. Each click handler passes its texts, flag and scope to Switch, which asks for
 * confirmation, makes an undo record and lets DlgSwitchApply walk the course's task list. A null
 * topic stands for the whole course throughout. For a category the tasks' parent links must be set
 * during the walk, so Switch assigns them before and clears them after. DlgSwitchesInstall
 * connects the handlers to the panes.
 */
#include "panes/DlgSwitches.h"

#include "framework/core/QLXApp.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMUndoFactory.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"

namespace {

// A heading that may not have children is neither this nor a measurement criterion, so no switch
// touches it.
bool IsPerformanceElement(const LUMTRAKTask& t) noexcept
{
    return t.IsHeading() && !t.IsCategory() && !t.NoChildren();
}

bool IsMeasurementCriterion(const LUMTRAKTask& t) noexcept
{
    return !t.IsCategory() && !t.IsHeading();
}

// Up to iDepth parent links above t reach pTopic.
bool IsUnder(const LUMTRAKTask& t, const LUMTRAKTask* pTopic, int iDepth) noexcept
{
    // The walk starts at the parent, so a task does not count as being under itself. It depends on
    // pParent being assigned; with null links it finds nothing.
    const LUMTRAKTask* p = t.pParent;
    for (int i = 0; i < iDepth && p != nullptr; ++i, p = p->pParent)
        if (p == pTopic)
            return true;
    return false;
}

// Decides whether a switch changes t. Performance elements take either flag, measurement criteria
// just the graded one. Criteria may lie one level deeper: with the chain criterion, element,
// subcategory, topic, the topic is the third parent, which the depth of 3 still reaches. A null
// pTopic accepts them without looking at parents.
bool Reached(const LUMTRAKTask& t, const LUMTRAKTask* pTopic, DlgSwitchFlag eFlag) noexcept
{
    if (IsPerformanceElement(t))
        return pTopic == nullptr || IsUnder(t, pTopic, 2);
    if (eFlag == DlgSwitchFlag::Graded && IsMeasurementCriterion(t))
        return pTopic == nullptr || IsUnder(t, pTopic, 3);
    return false;
}

// The texts of one switch. pTrue and pFalse become the undo description; the category versions end
// in a colon and a space because the category's own description is appended.
struct SwitchText {
    const TCHAR* pQuestion;
    const TCHAR* pTrue;   // description when the value is true
    const TCHAR* pFalse;
    const TCHAR* pProgress;
};

const SwitchText kAssessPE = {TEXT("Change the setting of all contained Performance Elements?"),
                              TEXT("Assess Performance Elements for Category: "),
                              TEXT("Assess Measurement Criteria for Category: "),
                              TEXT("Set Performance Element Assessment")};
const SwitchText kAssessPETopics = {TEXT("Change the setting of all Performance Elements?"),
                                    TEXT("Assess All Performance Elements"), TEXT("Assess All Measurement Criteria"),
                                    TEXT("Set Performance Element Assessment")};
const SwitchText kGradeAll = {
    TEXT("Change the setting of all contained Performance Elements and Measurement Criteria?"),
    TEXT("Assess Category with Grades: "), TEXT("Assess Category with Competencies: "),
    TEXT("Set Grading/Assessment")};
const SwitchText kGradeAllTopics = {TEXT("Change the setting of all Performance Elements and Measurement Criteria?"),
                                    TEXT("Assess All Categories with Grades"),
                                    TEXT("Assess All Categories with Competencies"),
                                    TEXT("Set Grading/Assessment")};

// A null record (no snapshot maker installed) must not reach UndoPush, which
// would take it for "empty the stack".
void Push(LUMUndo* pRecord)
{
    if (pRecord != nullptr)
        DlgMainUndoSink()->UndoPush(pRecord);
}

void Switch(const TCHAR* pLocation, const SwitchText& rText, DlgSwitchFlag eFlag, bool bTopic, bool bValue)
{
    LUMTRAKTask* pTopic = nullptr;
    if (bTopic) {
        // The category is taken from the current selection, not from the pane that was clicked.
        // Any other kind of node is a fatal error here.
        LUMNavTaskCategory* pNode = DlgMainSelection()->CurrentSelection();
        if (pNode == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pLUMNavTaskCategory==NULL"));
        pTopic = pNode->Task();
        if (pTopic == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pCategory==NULL"));
    }
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // A course opened read-only keeps its flags: changing them would be lost
    // at the next save and the undo step could not write the file back.
    if (pCourse->IsReadOnly()) {
        pQLXApp->Error(TEXT("Course is Open Read-Only, Settings Cannot be Changed"));
        return;
    }
    // Declining leaves before the undo record is made, so nothing has to be taken back.
    if (!pQLXApp->AreYouSure(TEXT("%s"), rText.pQuestion))
        return;
    // Switching a category off performance elements gives "Assess Measurement Criteria for
    // Category: " followed by the category's description.
    QLXString tDescription = bValue ? rText.pTrue : rText.pFalse;
    if (pTopic != nullptr)
        tDescription += pTopic->d.tDescription.Get();
    // The snapshot is written before any flag changes: a failing write ends the click here.
    LUMUndo* pRecord = LUMUndoCourseFactory::Make(tDescription.c_str());
    try {
        QLXProgressTitle(TEXT("%s"), rText.pProgress);
        // IsUnder needs the parent links, and they are set just for this walk. The whole-course
        // case never follows them and skips the step.
        if (pTopic != nullptr)
            pCourse->AssignParentsTask();
        DlgSwitchApply(*pCourse, pTopic, eFlag, bValue, true);
        if (pTopic != nullptr)
            pCourse->AssignParentsTaskNull();
        QLXProgressDone();
    } catch (...) {
        // An exception can leave some flags changed and others not. The links are cleared and the
        // progress display is closed, then the undo record is still pushed so that the partial
        // change can be undone, and the error goes on to the caller.
        pCourse->AssignParentsTaskNull();
        QLXProgressDone();
        Push(pRecord);
        throw;
    }
    Push(pRecord);
}

// The handlers differ in their texts, flag and scope. Any nonzero iFlag counts as true, and the
// location string appears in fatal errors.
void ClickAssessPE(DlgPane*, int iFlag)
{
    Switch(TEXT("DlgAssessPE::Click()"), kAssessPE, DlgSwitchFlag::AssessHeading, true, iFlag != 0);
}
void ClickAssessPETopics(DlgPane*, int iFlag)
{
    Switch(TEXT("DlgAssessPETopics::Click()"), kAssessPETopics, DlgSwitchFlag::AssessHeading, false, iFlag != 0);
}
void ClickGradeAll(DlgPane*, int iFlag)
{
    Switch(TEXT("DlgGradeAll::Click()"), kGradeAll, DlgSwitchFlag::Graded, true, iFlag != 0);
}
void ClickGradeAllTopics(DlgPane*, int iFlag)
{
    Switch(TEXT("DlgGradeAllTopics::Click()"), kGradeAllTopics, DlgSwitchFlag::Graded, false, iFlag != 0);
}

} // namespace

// Does the bare change: confirmation, the read-only test and undo are left to the caller. With a
// non-null pTopic, the caller must also have run AssignParentsTask.
void DlgSwitchApply(LUMTRAKCourse& rCourse, const LUMTRAKTask* pTopic, DlgSwitchFlag eFlag, bool bValue,
                    bool bProgress)
{
    const int n = static_cast<int>(rCourse.vTasks.size());
    for (int i = 0; i < n; ++i) {
        LUMTRAKTask& t = *rCourse.vTasks[static_cast<size_t>(i)];
        if (!Reached(t, pTopic, eFlag))
            continue;
        // Progress counts positions in the full task list, so it jumps over tasks that are not
        // reached. If tasks 0 and 40 of 100 qualify, it reports 0 and then 40.
        if (bProgress)
            QLXProgress(i, n, TEXT("%s"), t.NumberString(rCourse.hdr.Course.eTaskNumbering).c_str());
        if (eFlag == DlgSwitchFlag::AssessHeading)
            t.d.bAssessHeading = bValue ? 1 : 0;
        else
            t.d.bGraded = bValue ? 1 : 0;
    }
}

void DlgSwitchesInstall(bool bInstall)
{
    // Passing false replaces the handlers with null, which takes the four switches out again.
    DlgPaneClickSet(DlgPaneClick::DlgAssessPE, bInstall ? &ClickAssessPE : nullptr);
    DlgPaneClickSet(DlgPaneClick::DlgAssessPETopics, bInstall ? &ClickAssessPETopics : nullptr);
    DlgPaneClickSet(DlgPaneClick::DlgGradeAll, bInstall ? &ClickGradeAll : nullptr);
    DlgPaneClickSet(DlgPaneClick::DlgGradeAllTopics, bInstall ? &ClickGradeAllTopics : nullptr);
}
