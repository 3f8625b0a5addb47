/*
 * Holds the undo record for an edit: it keeps the values a node had when the record was made and
 * writes them back on Execute. A constructor stores the node's kind and, for nodes inside a
 * course, its location rather than a pointer, plus a copy of the model record's data. Execute
 * first lets the open pane commit, then finds the node again from that location or, for a year or
 * instructor, from the current one. The saved kind selects the code that writes the fields back,
 * and each of those paths ends by selecting the node anew.
 */
#include "undo/LUMUndoEdit.h"

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavYear.h"

namespace {

const TCHAR kExecute[] = TEXT("LUMUndoEdit::Execute()");

// Lets the three task constructors dereference in one expression: a node without a task throws
// here, so no record with an empty task image is ever completed.
LUMTRAKTask* TaskOf(LUMTRAKTask* pTask)
{
    if (pTask == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoEdit::LUMUndoEdit()"), TEXT("pTask==NULL"));
    return pTask;
}

// The pane on screen writes back what it holds before the record writes
// (the record it pushes meanwhile is discarded, as every push while an undo
// runs); afterwards Reselect shows the node's pane afresh with the restored
// values, also when the node stayed selected.
void PaneCommit()
{
    LUMNavMainWindow& rMain = LUMNavMain();
    const LUMNavPtr p = rMain.CurrentSelection();
    if (!p.IsNone())
        rMain.Enable(false, p);
}

// Call this last, once the model holds the restored values, because it is what brings them to the
// screen.
void Reselect(LUMNavItem* pNode)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ItemSelect(pNode);
    pNode->ItemUpdate();
    // Enabling by hand is needed only when the selection still reads as none after ItemSelect;
    // otherwise the selection is already in place and is left alone.
    if (rMain.CurrentSelection().IsNone())
        rMain.Enable(true, pNode->NavPtr());
}

// The model record a node shows (the rule item names its accessor apart).
template <class Node>
auto* RecordOf(Node* pNode)
{
    // The choice is made at compile time for each node type, so a node class needs only one of the
    // two accessors; RuleElem is tried first.
    if constexpr (requires { pNode->RuleElem(); })
        return pNode->RuleElem();
    else
        return pNode->Rec();
}

// Hands the same pointer back so it can wrap an accessor call. The location text tells a failure
// while saving from one while executing.
template <class Record>
Record* Checked(Record* pRecord, const TCHAR* pLocation)
{
    if (pRecord == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pRecord==NULL"));
    return pRecord;
}

// What each kind writes back: the fields its edit pane compares and the
// modified flag it sets; record ids, reference counts and the other fields
// stay as they are.
void WriteStudent(LUMTRAKStudent::Data& d, const LUMTRAKStudent::Data& s)
{
    // The fields are copied one by one, so a field that the student pane starts to edit must be
    // added here too or undo will leave it changed.
    d.tName = s.tName;
    d.tId = s.tId;
    d.dtEntry = s.dtEntry;
    d.dtExit = s.dtExit;
    d.eAttend = s.eAttend;
    d.uHours = s.uHours;
    d.bInactive = s.bInactive;
}

void WriteStudSet(LUMTRAKStudSet::Data& d, const LUMTRAKStudSet::Data& s)
{
    d.tCourseId = s.tCourseId;
    d.eYear = s.eYear;
    d.iAcadYear = s.iAcadYear;
}

void WriteSeg(LUMTRAKSeg::Data& d, const LUMTRAKSeg::Data& s)
{
    d.uNumber = s.uNumber;
    d.tName = s.tName;
    d.uFirstWeek = s.uFirstWeek;
    d.uLastWeek = s.uLastWeek;
    d.bIncluded = s.bIncluded;
    d.byReserved2 = s.byReserved2;
}

void WriteTrain(LUMTRAKTrain::Data& d, const LUMTRAKTrain::Data& s)
{
    d.tName = s.tName;
}

// Curriculum, gap and grid elements: the category flag only above the items.
template <class Data>
void WriteOutlineParent(Data& d, const Data& s)
{
    d.tDescription = s.tDescription;
    d.bIsCategory = s.bIsCategory;
    d.bIsModified = s.bIsModified;
}

// An item's bIsCategory is not written, so it keeps whatever the live record holds.
template <class Data>
void WriteOutlineItem(Data& d, const Data& s)
{
    d.tDescription = s.tDescription;
    d.bIsModified = s.bIsModified;
}

// Serves category, heading and item alike, which is why the flags that tell the levels apart are
// written back as well.
void WriteAsgn(LUMTRAKAsgnElem::Data& d, const LUMTRAKAsgnElem::Data& s)
{
    d.bIsHeading = s.bIsHeading;
    d.bIsCategory = s.bIsCategory;
    d.bIsCrossRefable = s.bIsCrossRefable;
    d.bIsModified = s.bIsModified;
    d.tId = s.tId;
    d.tCategory = s.tCategory;
    d.tDescription = s.tDescription;
    d.tSourceId = s.tSourceId;
    d.bNoChildren = s.bNoChildren;
    d.tDisplayNumber = s.tDisplayNumber;
    d.iMasteryLevel = s.iMasteryLevel;
    d.bInactive = s.bInactive;
    d.bAssessHeading = s.bAssessHeading;
    d.dtDueDate = s.dtDueDate;
    d.uOrder = s.uOrder;
    d.uRefCount = s.uRefCount;
    d.uRefCountExp = s.uRefCountExp;
    d.bTruncated = s.bTruncated;
    d.bSummarize = s.bSummarize;
    d.tSummarizeTitle = s.tSummarizeTitle;
    d.bManual = s.bManual;
}

void WriteRule(LUMTRAKRuleElem::Data& d, const LUMTRAKRuleElem::Data& s)
{
    d.uType = s.uType;
    d.tExpr = s.tExpr;
    d.uCatType = s.uCatType;
    d.tCatExpr = s.tCatExpr;
    d.bSummarize = s.bSummarize;
    d.tSummarizeTitle = s.tSummarizeTitle;
    d.bIsModified = s.bIsModified;
    d.bIsInactive = s.bIsInactive;
}

// The articulation panes store the element's whole fixed data.
void WriteArtic(LUMTRAKArtic::Data& d, const LUMTRAKArtic::Data& s)
{
    // This also overwrites the record id, which changes nothing because Restore has already found
    // both ids equal.
    d = s;
}

} // namespace

// The type of the record's data decides which alternative vData holds; ExecuteRecord must later
// ask for that same type for this kind of node.
template <class Node>
void LUMUndoEdit::Saved(Node* pNode)
{
    Located(pNode->NavPtr());
    const auto* pRecord = Checked(RecordOf(pNode), TEXT("LUMUndoEdit::LUMUndoEdit()"));
    // A student's data is read out through the record type's own DataCopy; the other kinds are
    // assigned directly.
    if constexpr (std::is_same_v<Node, LUMNavStudent>) {
        LUMTRAKStudent::Data d;
        LUMTRAKStudent::DataCopy(d, pRecord->d);
        vData = d;
    } else {
        vData = pRecord->d;
    }
}

// The node of the saved kind at the saved place, holding the same record,
// gets the saved fields back and is selected afresh.
template <class Node, class Data, class Write>
void LUMUndoEdit::Restore(LUMNavPtr p, Write fWrite)
{
    Node* pNode = p;
    auto* pRecord = Checked(RecordOf(pNode), kExecute);
    // std::get throws if vData holds another type, so a wrong pairing of node and data type in
    // ExecuteRecord fails here, before anything is written.
    const Data& rSaved = std::get<Data>(vData);
    // The location only says where the node stood. If record 12 was saved and record 15 now stands
    // there, this throws before any field of 15 is touched.
    if (pRecord->d.uRecordId != rSaved.uRecordId)
        throw new QLXFatalError(kExecute, TEXT("Mismatched Id's: %u, %u"), pRecord->d.uRecordId, rSaved.uRecordId);
    fWrite(pRecord->d, rSaved);
    Reselect(pNode);
}

// The overload is chosen by the static node type, which also fixes the description and the data
// type saved. A new kind needs a constructor here and a matching branch in ExecuteRecord.
LUMUndoEdit::LUMUndoEdit(LUMNavStudent* pNode) : LUMUndo(TEXT("Edit Student")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavStudSet* pNode) : LUMUndo(TEXT("Edit Student Set")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavSeg* pNode) : LUMUndo(TEXT("Edit Segment")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavTrain* pNode) : LUMUndo(TEXT("Edit Training Plan")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavCurrCategory* pNode) : LUMUndo(TEXT("Edit Curriculum Category")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavCurrHeading* pNode) : LUMUndo(TEXT("Edit Curriculum Heading")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavCurrItem* pNode) : LUMUndo(TEXT("Edit Curriculum Item")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavAsgnCategory* pNode) : LUMUndo(TEXT("Edit Assignment Category")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavAsgnHeading* pNode) : LUMUndo(TEXT("Edit Assignment Heading")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavAsgnItem* pNode) : LUMUndo(TEXT("Edit Assignment Item")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavRuleItem* pNode) : LUMUndo(TEXT("Edit Rule Item")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavGapCategory* pNode) : LUMUndo(TEXT("Edit Gap Analysis Category")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavGapHeading* pNode) : LUMUndo(TEXT("Edit Gap Analysis Heading")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavGapItem* pNode) : LUMUndo(TEXT("Edit Gap Analysis Item")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavGridCategory* pNode) : LUMUndo(TEXT("Edit Grid Category")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavGridHeading* pNode) : LUMUndo(TEXT("Edit Grid Heading")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavGridItem* pNode) : LUMUndo(TEXT("Edit Grid Item")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavArticCategory* pNode) : LUMUndo(TEXT("Edit Articulation Category")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavArticHeading* pNode) : LUMUndo(TEXT("Edit Articulation Heading")) { Saved(pNode); }
LUMUndoEdit::LUMUndoEdit(LUMNavArticItem* pNode) : LUMUndo(TEXT("Edit Articulation Item")) { Saved(pNode); }

// A node of the family's category, heading or item level gets its fields
// back through its level's writer; false for a node of another kind.
template <class Fam, class Data>
bool LUMUndoEdit::RestoreFamily(LUMNavPtr p, void (*fParent)(Data&, const Data&), void (*fItem)(Data&, const Data&))
{
    // False means only that the kind belongs elsewhere and that nothing was touched; a restore
    // that fails throws instead, so the caller can safely try the next family.
    if (eSavedType == Fam::selCategory)
        Restore<typename Fam::Category, Data>(p, fParent);
    else if (eSavedType == Fam::selHeading)
        Restore<typename Fam::Heading, Data>(p, fParent);
    else if (eSavedType == Fam::selItem)
        Restore<typename Fam::Item, Data>(p, fItem);
    else
        return false;
    return true;
}

void LUMUndoEdit::ExecuteRecord(LUMNavPtr p)
{
    using Curr = LUMTRAKCurrElem::Data;
    using Gap = LUMTRAKGapGridData;
    // A people family and the rules have one edited kind each (the record is
    // made only for it); the outline families restore by level below.
    switch (LUMNavFamilyOf(eSavedType)) {
    case famStudent: return Restore<LUMNavStudent, LUMTRAKStudent::Data>(p, WriteStudent);
    case famStudSet: return Restore<LUMNavStudSet, LUMTRAKStudSet::Data>(p, WriteStudSet);
    case famSeg: return Restore<LUMNavSeg, LUMTRAKSeg::Data>(p, WriteSeg);
    case famTrain: return Restore<LUMNavTrain, LUMTRAKTrain::Data>(p, WriteTrain);
    case famRule: return Restore<LUMNavRuleItem, LUMTRAKRuleElem::Data>(p, WriteRule);
    default: break;
    }
    // The chain stops at the first family that matches. For a gap heading, the curriculum and
    // assignment calls return false, the gap call restores and returns true, and grid and
    // articulation are never asked.
    if (RestoreFamily<LUMNavCurrFamily, Curr>(p, WriteOutlineParent<Curr>, WriteOutlineItem<Curr>) ||
        RestoreFamily<LUMNavAsgnFamily, LUMTRAKAsgnElem::Data>(p, WriteAsgn, WriteAsgn) ||
        RestoreFamily<LUMNavGapFamily, Gap>(p, WriteOutlineParent<Gap>, WriteOutlineItem<Gap>) ||
        RestoreFamily<LUMNavGridFamily, Gap>(p, WriteOutlineParent<Gap>, WriteOutlineItem<Gap>) ||
        RestoreFamily<LUMNavArticFamily, LUMTRAKArtic::Data>(p, WriteArtic, WriteArtic))
        return;
    throw new QLXFatalError(kExecute, TEXT("Unexpected Type: %d"), static_cast<int>(eSavedType));
}

// Keeps a location instead of the node pointer, since the node object may have been deleted and
// re-created by the time Execute runs.
void LUMUndoEdit::Located(LUMNavPtr p)
{
    locItem = p.NavLoc();
    eSavedType = p.eSelectionType;
}

LUMUndoEdit::LUMUndoEdit(LUMNavCourse* pNode) : LUMUndo(TEXT("Edit Course"))
{
    Located(pNode->NavPtr());
    LUMTRAKCourse* pCourse = pNode->Course();
    if (pCourse == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoEdit::LUMUndoEdit()"), TEXT("pCourse==NULL"));
    // Both blocks are copied whole, though ExecuteCourse writes back only selected fields of them.
    dHeader = pCourse->hdr;
    dHeading = pCourse->heading;
}

LUMUndoEdit::LUMUndoEdit(LUMNavTaskCategory* pNode) : LUMUndo(TEXT("Edit Topic"))
{
    Located(pNode->NavPtr());
    // The copy is by value, so later changes to the live task do not reach the saved image.
    dTask = TaskOf(pNode->Task())->d;
}

LUMUndoEdit::LUMUndoEdit(LUMNavTaskHeading* pNode) : LUMUndo(TEXT("Edit Performance Element"))
{
    Located(pNode->NavPtr());
    dTask = TaskOf(pNode->Task())->d;
}

LUMUndoEdit::LUMUndoEdit(LUMNavTaskItem* pNode) : LUMUndo(TEXT("Edit Measurement Criteria"))
{
    Located(pNode->NavPtr());
    dTask = TaskOf(pNode->Task())->d;
}

LUMUndoEdit::LUMUndoEdit(LUMNavYear* pNode) : LUMUndo(TEXT("Edit Academic Year"))
{
    // No location is stored: Execute works on the year that is current at that time, and the
    // folder name is all that is needed to move it back.
    eSavedType = selLUMNavYear;
    tYearFolder = pNode->FileNameYear();
}

LUMUndoEdit::LUMUndoEdit(LUMNavInstructor* pNode) : LUMUndo(TEXT("Edit Instructor"))
{
    // Folder and display name are kept apart because an edit may change either one alone, and
    // ExecuteInstructor compares each separately.
    eSavedType = selLUMNavInstructor;
    tInstructorFolder = pNode->Folder();
    tInstructorName = pNode->Name();
}

LUMUndoEdit::~LUMUndoEdit() = default;

void LUMUndoEdit::Execute()
{
    // Must come before any restore; a pane that wrote its pending values afterwards would
    // overwrite the restored ones.
    PaneCommit();
    // Year and instructor are handled before the course lookup, as they must work even when no
    // course has been selected.
    switch (eSavedType) {
    case selLUMNavYear:
        ExecuteYear();
        return;
    case selLUMNavInstructor:
        ExecuteInstructor();
        return;
    default:
        break;
    }
    LUMNavCourse* pCourse = LUMNavCourse::pLastSelected;
    if (pCourse == nullptr)
        throw new QLXFatalError(kExecute, TEXT("pLUMNavCourse==NULL"));
    // The location is resolved inside the last selected course, whichever that is now; the id
    // checks further on catch a different record at the same place.
    const LUMNavPtr p = locItem.ItemPtr(pCourse);
    if (eSavedType == selLUMNavCourse)
        ExecuteCourse(static_cast<LUMNavCourse*>(p));
    else if (LUMNavFamilyOf(eSavedType) == famTask)
        ExecuteTask(p);
    else
        ExecuteRecord(p);
}

void LUMUndoEdit::ExecuteCourse(LUMNavCourse* pNode)
{
    LUMTRAKCourse* pCourse = pNode->Course();
    if (pCourse == nullptr)
        throw new QLXFatalError(kExecute, TEXT("pCourse==NULL"));
    LUMTRAKHeader::Data& h = pCourse->hdr;
    // The file is named after the number: put the old name back first, and
    // only when nothing holds it, so a record that cannot apply changes nothing.
    const std::wstring tOld = dHeader.Course.tId.Get();
    // The comparison ignores case, as Windows file names do. Going from "bio101" back to "BIO101"
    // renames no file, yet the exact spelling still returns with tId below.
    if (_wcsicmp(h.Course.tId.Get().c_str(), tOld.c_str()) != 0) {
        const QLXString tTarget =
            QLXWinFile::PathSplice(pNode->CourseList()->Path().c_str(), tOld.c_str()) + TEXT(".lum");
        if (QLXWinFile::Exists(tTarget.c_str()))
            throw new QLXFatalError(kExecute, TEXT("Duplicate File Name: %s"), tTarget.c_str());
        pCourse->Rename(tTarget.c_str());
    }
    // Has to be worked out before eTaskNumbering is overwritten below, or the two values would
    // always be equal and the tasks would never be renumbered.
    const bool bRenumber = h.Course.eTaskNumbering != dHeader.Course.eTaskNumbering;
    h.Pathway = dHeader.Pathway;
    h.Course.tName = dHeader.Course.tName;
    h.Course.tSection = dHeader.Course.tSection;
    h.Course.tInstructor = dHeader.Course.tInstructor;
    h.Course.tHostSchool = dHeader.Course.tHostSchool;
    h.Course.tFacility = dHeader.Course.tFacility;
    h.Course.eMiscFlags = dHeader.Course.eMiscFlags;
    h.Course.uRecordId = dHeader.Course.uRecordId;
    h.Course.eTaskNumbering = dHeader.Course.eTaskNumbering;
    h.Course.bInactivePlacement = dHeader.Course.bInactivePlacement;
    h.Course.tId = dHeader.Course.tId;
    pCourse->heading.uHeadingValue = dHeading.uHeadingValue;
    pCourse->heading.uAcadLevelCount = dHeading.uAcadLevelCount;
    // Runs after the old numbering scheme is back in the header, and only when the scheme really
    // changed.
    if (bRenumber)
        pNode->AssignTaskNumbers();
    Reselect(pNode);
}

void LUMUndoEdit::ExecuteTask(LUMNavPtr p)
{
    LUMNavItem* pNode = nullptr;
    LUMTRAKTask* pTask = nullptr;
    switch (eSavedType) {
    case selLUMNavTaskCategory: {
        LUMNavTaskCategory* pCategory = p;
        pNode = pCategory;
        pTask = pCategory->Task();
        break;
    }
    case selLUMNavTaskHeading: {
        LUMNavTaskHeading* pHeading = p;
        pNode = pHeading;
        pTask = pHeading->Task();
        break;
    }
    // Any task kind other than topic and heading is taken as an item; the constructors save just
    // these three.
    default: {
        LUMNavTaskItem* pItem = p;
        pNode = pItem;
        pTask = pItem->Task();
        break;
    }
    }
    if (pTask == nullptr)
        throw new QLXFatalError(kExecute, TEXT("pTask==NULL"));
    // As in Restore, a different record at the saved place stops the undo before the first field
    // is written.
    if (pTask->d.uRecordId != dTask.uRecordId)
        throw new QLXFatalError(kExecute, TEXT("Mismatched Id's: %u, %u"), pTask->d.uRecordId, dTask.uRecordId);
    LUMTRAKTask::Data& d = pTask->d;
    d.tDescription = dTask.tDescription;
    d.wCurrRef = dTask.wCurrRef;
    d.bIsModified = dTask.bIsModified;
    d.iProficiencyThreshold = dTask.iProficiencyThreshold;
    d.iMasteryLevel = dTask.iMasteryLevel;
    // The flags depend on the level: a topic gets back bIsCategory only, an item bAssessHeading
    // and bGraded only, and a heading all three.
    if (eSavedType != selLUMNavTaskItem)
        d.bIsCategory = dTask.bIsCategory;
    if (eSavedType != selLUMNavTaskCategory) {
        d.bAssessHeading = dTask.bAssessHeading;
        d.bGraded = dTask.bGraded;
    }
    Reselect(pNode);
}

void LUMUndoEdit::ExecuteYear()
{
    LUMNavYear* pYear = LUMNavYear::CurrentYear(true);
    const QLXString tPath = pYear->Path();
    // Replaces just the last part of the path: with the year now at "Data\2025" and "2024" saved,
    // the target is "Data\2024".
    const QLXString tTarget =
        QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(tPath.c_str()).c_str(), tYearFolder.c_str());
    // Move takes the destination first and the source second. The node's path is set only after
    // the move, and the instructors' paths are updated last, once the year has its new one.
    QLXWinFile::Move(tTarget.c_str(), tPath.c_str());
    pYear->PathSet(tTarget.c_str());
    pYear->InstructorPathsUpdate();
    Reselect(pYear);
}

void LUMUndoEdit::ExecuteInstructor()
{
    LUMNavInstructor* pInstructor = LUMNavInstructor::CurrentInstructor(true);
    bool bChanged = false;
    // A folder name that differs only in case counts as unchanged, so nothing is moved. If only
    // the display name was edited, this block is skipped and the files stay where they are.
    if (_tcsicmp(tInstructorFolder.c_str(), pInstructor->Folder().c_str()) != 0) {
        const QLXString tPath = pInstructor->Path();
        const QLXString tTarget = QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(tPath.c_str()).c_str(),
                                                         tInstructorFolder.c_str());
        QLXWinFile::Move(tTarget.c_str(), tPath.c_str());
        pInstructor->PathToFilesSet(tTarget.c_str());
        pInstructor->CoursePathsUpdate();
        bChanged = true;
    }
    if (_tcsicmp(tInstructorName.c_str(), pInstructor->Name()) != 0) {
        pInstructor->NameSet(tInstructorName.c_str());
        bChanged = true;
    }
    // The list is saved once, after both parts are restored, and not at all when neither differed.
    if (bChanged)
        pInstructor->InstructorList()->Save();
    Reselect(pInstructor);
}
