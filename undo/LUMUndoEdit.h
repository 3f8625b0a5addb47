// The undo record of one edit made in an Edit pane: the node's location and
// kind and the record (or, for an academic year or an instructor, the folder
// and name) as it was before the edit.  Execute checks that the saved state
// still fits before it writes anything, writes back at least every field the
// kind's pane compares and the modified flag it sets, renames the course
// file or moves the folder back, then selects and relabels the node.
#pragma once

#include <string>
#include <variant>

#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKHeader.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMUndo.h"

class LUMNavArticCategory;
class LUMNavArticHeading;
class LUMNavArticItem;
class LUMNavAsgnCategory;
class LUMNavAsgnHeading;
class LUMNavAsgnItem;
class LUMNavCourse;
class LUMNavCurrCategory;
class LUMNavCurrHeading;
class LUMNavCurrItem;
class LUMNavGapCategory;
class LUMNavGapHeading;
class LUMNavGapItem;
class LUMNavGridCategory;
class LUMNavGridHeading;
class LUMNavGridItem;
class LUMNavInstructor;
class LUMNavRuleItem;
class LUMNavSeg;
class LUMNavStudent;
class LUMNavStudSet;
class LUMNavTrain;
class LUMNavTaskCategory;
class LUMNavTaskHeading;
class LUMNavTaskItem;
class LUMNavYear;

class LUMUndoEdit : public LUMUndo {
public:
    explicit LUMUndoEdit(LUMNavCourse* pNode);
    explicit LUMUndoEdit(LUMNavTaskCategory* pNode);
    explicit LUMUndoEdit(LUMNavTaskHeading* pNode);
    explicit LUMUndoEdit(LUMNavTaskItem* pNode);
    explicit LUMUndoEdit(LUMNavYear* pNode);
    explicit LUMUndoEdit(LUMNavInstructor* pNode);
    // The element and people kinds: the record's fixed data before the edit.
    explicit LUMUndoEdit(LUMNavStudent* pNode);
    explicit LUMUndoEdit(LUMNavStudSet* pNode);
    explicit LUMUndoEdit(LUMNavSeg* pNode);
    explicit LUMUndoEdit(LUMNavTrain* pNode);
    explicit LUMUndoEdit(LUMNavCurrCategory* pNode);
    explicit LUMUndoEdit(LUMNavCurrHeading* pNode);
    explicit LUMUndoEdit(LUMNavCurrItem* pNode);
    explicit LUMUndoEdit(LUMNavAsgnCategory* pNode);
    explicit LUMUndoEdit(LUMNavAsgnHeading* pNode);
    explicit LUMUndoEdit(LUMNavAsgnItem* pNode);
    explicit LUMUndoEdit(LUMNavRuleItem* pNode);
    explicit LUMUndoEdit(LUMNavGapCategory* pNode);
    explicit LUMUndoEdit(LUMNavGapHeading* pNode);
    explicit LUMUndoEdit(LUMNavGapItem* pNode);
    explicit LUMUndoEdit(LUMNavGridCategory* pNode);
    explicit LUMUndoEdit(LUMNavGridHeading* pNode);
    explicit LUMUndoEdit(LUMNavGridItem* pNode);
    explicit LUMUndoEdit(LUMNavArticCategory* pNode);
    explicit LUMUndoEdit(LUMNavArticHeading* pNode);
    explicit LUMUndoEdit(LUMNavArticItem* pNode);
    ~LUMUndoEdit() override;

    void Execute() override;
    SelectionType SavedType() const noexcept { return eSavedType; }

private:
    void Located(LUMNavPtr p);
    void ExecuteCourse(LUMNavCourse* pNode);
    void ExecuteTask(LUMNavPtr p);
    void ExecuteYear();
    void ExecuteInstructor();
    template <class Node>
    void Saved(Node* pNode);
    template <class Node, class Data, class Write>
    void Restore(LUMNavPtr p, Write fWrite);
    template <class Fam, class Data>
    bool RestoreFamily(LUMNavPtr p, void (*fParent)(Data&, const Data&), void (*fItem)(Data&, const Data&));
    void ExecuteRecord(LUMNavPtr p);

    LUMNavLoc locItem;
    SelectionType eSavedType = selNone;
    LUMTRAKHeader::Data dHeader{};
    LUMTRAKHeader::Heading dHeading{};
    LUMTRAKTask::Data dTask{};
    // The one copy of the other kinds (gap and grid elements share a layout);
    // eSavedType says which it is.
    std::variant<std::monostate, LUMTRAKStudent::Data, LUMTRAKStudSet::Data, LUMTRAKSeg::Data, LUMTRAKTrain::Data,
                 LUMTRAKCurrElem::Data, LUMTRAKAsgnElem::Data, LUMTRAKRuleElem::Data, LUMTRAKGapGridData,
                 LUMTRAKArtic::Data>
        vData;
    QLXString tInstructorFolder;
    QLXString tInstructorName;
    QLXString tYearFolder;
};
