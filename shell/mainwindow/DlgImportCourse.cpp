// File > Import from another course of the installation: its assignments or
// its task list (merged after the write-protect refusals), or one of its
// cross-walks, segments or training plans (merged when the source has any).
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavLoc.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "shell/mainwindow/DlgImportSteps.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"

using namespace dlgimport;

namespace {

// Frees the records of a loaded source course on every way out.
class SourcePrune {
public:
    // The pointer is only borrowed, so the course must outlive this object.
    explicit SourcePrune(LUMTRAKCourse* pSource) : p(pSource) {}
    // Destructors are noexcept by default: an exception that got out of Prune() here would end the
    // program, so the call is not made bare.
    ~SourcePrune()
    {
        QLXRunLogged(TEXT("SourcePrune::~SourcePrune()"), [&] { p->Prune(); });
    }
    // A copy would prune the same course a second time.
    SourcePrune(const SourcePrune&) = delete;
    SourcePrune& operator=(const SourcePrune&) = delete;

private:
    LUMTRAKCourse* p;
};

// The selection as a place in the tree, so that it can be found again after
// the subtree it lies in was rebuilt.
class SelectionPlace {
public:
    // Reads the selection as it stands at construction, so the object has to be made before
    // anything rebuilds the tree. Without a main dialog or a selection the place stays unknown.
    SelectionPlace()
    {
        if (pDlgLUMTRAK == nullptr || pDlgLUMTRAK->CurrentSelection().IsNone())
            return;
        QLXRunLogged(TEXT("SelectionPlace::SelectionPlace()"), [&] {
            // The flag is set after the location: if NavLoc() throws, bKnown stays false and
            // SelectAgain() does not use a half-made place.
            tLoc = pDlgLUMTRAK->CurrentSelection().NavLoc();
            bKnown = true;
        });
    }
    // Looks the remembered place up below pNode and falls back to the course node itself when no
    // place is known or nothing is found there. It uses pDlgLUMTRAK unchecked, so the caller must
    // have tested it.
    void SelectAgain(LUMNavCourse* pNode) const
    {
        LUMNavItem* p = bKnown ? tLoc.ItemPtr(pNode).Item() : nullptr;
        pDlgLUMTRAK->ItemSelect(p != nullptr ? p : static_cast<LUMNavItem*>(pNode));
    }

private:
    LUMNavLoc tLoc;
    bool bKnown = false;
};

// ---- assignments and task list

void ImportFromCourse(bool bTasks)
{
    const TCHAR* pLocation = bTasks ? TEXT("lumtrak:menuImportTasksCourse()") : TEXT("lumtrakm:menuImportAsgn()");
    UndoStep step(bTasks ? TEXT("Import Tasks from Course") : TEXT("Import Assignments from Course"));
    LUMNavCourse* pNode = OpenNode(pLocation);
    LUMTRAKCourse* pOpen = pNode->Course();
    // The data-warehouse dialog also offers other instructors' courses.
    if (!LUMNavWarehouse() && pDlgLUMTRAK != nullptr) {
        // With no list, or no course in it besides the selected one, the dialog would have nothing
        // to offer, so the command ends with a message instead.
        LUMNavCourseList* pList = pDlgLUMTRAK->CurrentCourseList(false);
        if (pList == nullptr || pList->UnselectedCourseCount() == 0) {
            pQLXApp->Error(TEXT("No Other Courses to Import From"));
            return;
        }
    }
    auto pDialog = std::make_unique<DlgCourseSelectImport>(bTasks ? TEXT("Import Task List") : TEXT("Import Assignments"));
    if (pDialog->Run() != 1)
        return;
    LUMTRAKCourse* pSource = pDialog->Course();
    if (pSource == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pCourse==NULL"));
    // A course object made from the file knows nothing of it yet.
    if (pDialog->CourseNode() == nullptr || pDialog->CourseNode()->Course() != pSource) {
        // Reached when the dialog gives no tree node, or a node that holds a different course
        // object. A source that is the tree node's own course is used as it is.
        pSource->ShowProgressSet(false);
        pSource->Load(false, true);
    }

    // The source's flag is noted before the import and acted on after it, when the open course's
    // list is filled.
    bool bProtectAfter = false;
    if (bTasks) {
        if (pOpen->IsTaskListWriteProtected()) {
            pQLXApp->Error(TEXT("Task List is Write-Protected"));
            return;
        }
        // A course that is not open keeps the read-only mark of the
        // header read that listed it: its flag is what it says of itself.
        if (!pOpen->vTasks.empty() && pSource->TaskListWriteProtectFlag()) {
            pQLXApp->Error(TEXT("Unable to merge write-protected task list with existing task list"));
            return;
        }
        // After the refusal above this can be true only when the open course has no tasks at all.
        bProtectAfter = pSource->TaskListWriteProtectFlag();
    } else {
        if (pOpen->IsAsgnListWriteProtected()) {
            pQLXApp->Error(TEXT("Assignment List is Write-Protected"));
            return;
        }
        // One or two elements count as an empty list.
        if (pOpen->AsgnElemCount() > 2 && pSource->AsgnListWriteProtectFlag()) {
            pQLXApp->Error(TEXT("Unable to merge write-protected assignment list with existing assignment list"));
            return;
        }
        // With 2 elements in the open course and a flagged source the import goes on and this
        // becomes true; with 3 the refusal above has already returned.
        bProtectAfter = pSource->AsgnListWriteProtectFlag();
    }

    // Taken after the write-protect refusals, so a refused import never asks for the lock, and
    // held until Release() below.
    SourceLock lock(pSource);
    if (!lock.Held()) {
        pQLXApp->Error(TEXT("Course In Use: %s\n%s"), pDialog->CourseName(), lock.HolderText().c_str());
        return;
    }
    // Changing() comes before the first call that can alter the open course, Imported() only when
    // the import and the protecting are through. An exception in between leaves the step told of a
    // change but not of a finished import.
    step.Changing();
    // The task import gets a path and loads its own copy of the source from the file; the
    // assignment import works on the course object itself.
    if (bTasks)
        lumtrakMenuImportTasksListEx(pSource->PathName(), false);
    else
        lumtrakImportAssignmentsCourse(pSource);
    // Released here and not at the end of the scope, because what follows concerns the open course
    // only.
    lock.Release();
    // Protected only once something was imported under the source's lock.
    if (bProtectAfter) {
        if (bTasks)
            ProtectTaskList(pNode);
        else
            ProtectAsgnList(pNode);
    }
    step.Imported();
    // pSource came from this dialog, so nothing below may use it.
    pDialog.reset();
    if (step.Finish() && pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->ItemReselect();
}

// ---- cross-walks, segments and training plans

enum class Merge { Asgn, Curr, Gap, Grid, Seg, Train };

// One row for each cross-walk command: its texts, and the kind that SourceEmpty(), MergeInto() and
// SubtreeRefresh() switch on.
struct FromCourse {
    Merge eMerge;
    const TCHAR* pLocation;
    const TCHAR* pUndo;
    const TCHAR* pCaption;
    const TCHAR* pCommand;
    // Shown when SourceEmpty() finds nothing to merge.
    const TCHAR* pEmpty;
};

// Rows stand in the order of Merge, because ImportFromCourse() uses the enum value as the index:
// Merge::Seg is 4 and picks the fifth row. A new kind needs its row in the same position and a
// case in each of the three switches below.
const FromCourse kFromCourse[] = {
    {Merge::Asgn, TEXT("menuImportAsgnCrossWalkCourse()"), TEXT("Import Assignment Cross-Walk from Course"),
     TEXT("Select an Existing Course to Import Assignment Cross-Walk From"), TEXT("Import Assignment Cross-Walk"),
     TEXT("No assignment cross-walk in course, or cross-walk references no tasks")},
    {Merge::Curr, TEXT("menuImportCurrCrossWalkCourse()"), TEXT("Import Curriculum Cross-Walk from Course"),
     TEXT("Select an Existing Course to Import Curriculum Cross-Walk From"), TEXT("Import Cross-Walk"),
     TEXT("No cross-walk in course, or cross-walk refrences no tasks")},
    {Merge::Gap, TEXT("menuImportGapCrossWalkCourse()"), TEXT("Import Gap Analysis from Course"),
     TEXT("Select an Existing Course to Import Gap Analysis Cross-Walk From"), TEXT("Import Gap Analysis Cross-Walk"),
     TEXT("No gap analysis in course, or gap analysis refrences no tasks")},
    {Merge::Grid, TEXT("menuImportGridCrossWalkCourse()"), TEXT("Import Grid from Course"),
     TEXT("Select an Existing Course to Import Grid Cross-Walk From"), TEXT("Import Grid Cross-Walk"),
     TEXT("No grid in course, or grid refrences no tasks")},
    {Merge::Seg, TEXT("menuImportSegCourse()"), TEXT("Import Segments from Course"),
     TEXT("Select an Existing Course to Import Segments From"), TEXT("Import Segments"),
     TEXT("No segments in course, or segments refrence no tasks")},
    {Merge::Train, TEXT("menuImportTrainingPlansCourse()"), TEXT("Import Training Plans from Course"),
     TEXT("Select an Existing Course to Import Training Plans From"), TEXT("Import Training Plans"),
     TEXT("No training agreements in course, or training agreements refrence no tasks")},
};

// Answers for the one part the command would merge; the source must be loaded first.
bool SourceEmpty(Merge e, const LUMTRAKCourse& r)
{
    switch (e) {
    case Merge::Asgn: return r.IsAsgnRefEmpty();
    case Merge::Curr: return r.IsCurrRefEmpty();
    case Merge::Gap: return r.IsGapRefEmpty(false);
    case Merge::Grid: return r.IsGridRefEmpty();
    case Merge::Seg: return r.IsSegEmpty();
    case Merge::Train: return r.IsTrainEmpty();
    }
    // Only a value outside the enum gets here; calling it empty keeps the merge from running.
    return true;
}

// The open course is the one changed. The curriculum cross-walk goes through a helper, the other
// kinds through the open course's own merge methods.
void MergeInto(Merge e, LUMTRAKCourse& rOpen, LUMTRAKCourse& rSource)
{
    switch (e) {
    case Merge::Asgn: rOpen.MergeAsgnCrossWalk(rSource); break;
    case Merge::Curr: MergeCurrByMappedTasks(rOpen, rSource); break;
    case Merge::Gap: rOpen.MergeGapCrossWalk(rSource, false); break;
    case Merge::Grid: rOpen.MergeGridCrossWalk(rSource); break;
    case Merge::Seg: rOpen.MergeSegs(rSource); break;
    case Merge::Train: rOpen.MergeTrains(rSource); break;
    }
}

// Refreshes just the part of the tree that the merge touched. It also runs after a source that was
// empty, when the tree has nothing new to show.
void SubtreeRefresh(Merge e)
{
    if (pDlgLUMTRAK == nullptr)
        return;
    switch (e) {
    case Merge::Asgn: pDlgLUMTRAK->RefreshRules(); break;
    case Merge::Curr: pDlgLUMTRAK->RefreshCurriculumFrameworks(); break;
    case Merge::Gap: pDlgLUMTRAK->RefreshGap(); break;
    case Merge::Grid: pDlgLUMTRAK->RefreshGrid(); break;
    case Merge::Seg: pDlgLUMTRAK->RefreshSeg(); break;
    case Merge::Train: pDlgLUMTRAK->RefreshTrain(); break;
    }
}

// A Merge value does not convert to bool, so this overload and the bool one above cannot be mixed
// up by a caller.
void ImportFromCourse(Merge eMerge)
{
    const FromCourse& r = kFromCourse[static_cast<int>(eMerge)];
    // Must stay ahead of the merge and SubtreeRefresh(), which can replace the node that is
    // selected now.
    SelectionPlace tRemembered;
    UndoStep step(r.pUndo);
    LUMNavCourse* pNode = OpenNode(r.pLocation);
    LUMTRAKCourse* pOpen = pNode->Course();
    auto pDialog = std::make_unique<DlgCourseSelectImportCrossWalk>(r.pCaption, r.pCommand);
    if (pDialog->Run() != 1)
        return;
    LUMTRAKCourse* pSource = pDialog->Course();
    if (pSource == nullptr)
        throw new QLXFatalError(r.pLocation, TEXT("pCourse==NULL"));
    {
        // The lock covers the load alone. Once the records are in memory the merge needs no access
        // to the source, so the lock ends with this block.
        SourceLock lock(pSource);
        if (!lock.Held()) {
            pQLXApp->Error(TEXT("Course In Use: %s\n%s"), pDialog->CourseName(), lock.HolderText().c_str());
            return;
        }
        pSource->ShowProgressSet(false);
        pSource->Load(true, true);
    }
    {
        // Made only after the load has succeeded. Its block closes before pDialog.reset(), so the
        // records are freed while the dialog the course came from still exists.
        SourcePrune prune(pSource);
        if (SourceEmpty(eMerge, *pSource)) {
            pQLXApp->Error(TEXT("%s"), r.pEmpty);
        } else {
            // Not reached for an empty source, so Finish() is then asked about a step that was
            // told of no import.
            step.Imported();
            MergeInto(eMerge, *pOpen, *pSource);
        }
    }
    SubtreeRefresh(eMerge);
    pDialog.reset();
    if (!step.Finish() || pDlgLUMTRAK == nullptr)
        return;
    // The assignment merge goes back to the place remembered at the start; for the other kinds
    // reselecting the current item is enough. The test above has made sure of the dialog that
    // SelectAgain() uses.
    if (eMerge == Merge::Asgn)
        tRemembered.SelectAgain(pNode);
    else
        pDlgLUMTRAK->ItemReselect();
}

} // namespace

void menuImportAsgn(QLXMenuItem*)
{
    // The bool picks the overload for whole lists: false takes the assignments, true the task
    // list.
    ImportFromCourse(false);
}

void menuImportTasksCourse(QLXMenuItem*)
{
    ImportFromCourse(true);
}

void menuImportAsgnCrossWalkCourse(QLXMenuItem*)
{
    ImportFromCourse(Merge::Asgn);
}

void menuImportCurrCrossWalkCourse(QLXMenuItem*)
{
    ImportFromCourse(Merge::Curr);
}

void menuImportGapCrossWalkCourse(QLXMenuItem*)
{
    ImportFromCourse(Merge::Gap);
}

void menuImportGridCrossWalkCourse(QLXMenuItem*)
{
    ImportFromCourse(Merge::Grid);
}

void menuImportSegCourse(QLXMenuItem*)
{
    ImportFromCourse(Merge::Seg);
}

void menuImportTrainingPlansCourse(QLXMenuItem*)
{
    // Merge::Train is 5, the last row of kFromCourse.
    ImportFromCourse(Merge::Train);
}
