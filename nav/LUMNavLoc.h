// Where a node of a course's tree stands, as child indexes instead of a node
// pointer: tree nodes are destroyed and made again whenever a course is
// reloaded, a list rebuilt or a deleted node restored, so whatever outlives
// one state of the tree (an undo record) keeps a location.  -1 marks a level
// the location does not use; all -1 stands for the course node itself.
//
// LUMNavPtr::NavLoc makes a location from a node; ItemPtr turns it back into
// the node below a course.  The family and predecessor lookups serve the
// delete undo, which puts a re-created node back after its old predecessor.
#pragma once

#include <cstdint>

#include "framework/core/QLXString.h"
#include "nav/LUMNavSelection.h"

class LUMNavCourse;

class LUMNavLoc {
public:
    LUMNavLoc() noexcept = default;
    // Segment and training-plan indexes come last, out of member order.
    LUMNavLoc(int32_t iCategory, int32_t iHeading, int32_t iItem, int32_t iStudent, int32_t iStudSet,
              int32_t iYear, int32_t iInstructor, int32_t iCurrCategory, int32_t iCurrHeading, int32_t iCurrItem,
              int32_t iAsgnCategory, int32_t iAsgnHeading, int32_t iAsgnItem, int32_t iRuleItem,
              int32_t iGapCategory, int32_t iGapHeading, int32_t iGapItem, int32_t iGridCategory,
              int32_t iGridHeading, int32_t iGridItem, int32_t iArticCategory, int32_t iArticHeading,
              int32_t iArticItem, int32_t iReport, int32_t iSeg, int32_t iTrain) noexcept;
    LUMNavLoc(const LUMNavLoc&) noexcept = default;
    LUMNavLoc& operator=(const LUMNavLoc&) noexcept = default;
    virtual ~LUMNavLoc();

    // The node at this location below pLUMNavCourse (the selected course).
    LUMNavPtr ItemPtr(LUMNavCourse* pLUMNavCourse) const;
    // Task, student, segment, plan, year, instructor and report indexes in
    // that order; the element families take no part.
    bool operator<(LUMNavLoc other) const;

    // The category or heading of the location's family, or null when the
    // location does not use that level.
    LUMNavTaskCategory* TaskCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavTaskHeading* TaskHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavCurrCategory* CurrCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavCurrHeading* CurrHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavAsgnHeading* AsgnHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavGapCategory* GapCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavGapHeading* GapHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavGridCategory* GridCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavGridHeading* GridHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavArticCategory* ArticCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavArticHeading* ArticHeading(LUMNavCourse* pLUMNavCourse) const;

    // The sibling before the location's node, or null when the node is first.
    LUMNavTaskCategory* AntecedentTaskCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavTaskHeading* AntecedentTaskHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavTaskItem* AntecedentTaskItem(LUMNavCourse* pLUMNavCourse, LUMNavTaskHeading* pHeading) const;
    LUMNavCurrCategory* AntecedentCurrCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavCurrHeading* AntecedentCurrHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavCurrItem* AntecedentCurrItem(LUMNavCourse* pLUMNavCourse, LUMNavCurrHeading* pHeading) const;
    LUMNavAsgnItem* AntecedentAsgnItem(LUMNavCourse* pLUMNavCourse, LUMNavAsgnHeading* pHeading) const;
    LUMNavGapCategory* AntecedentGapCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavGapHeading* AntecedentGapHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavGapItem* AntecedentGapItem(LUMNavCourse* pLUMNavCourse, LUMNavGapHeading* pHeading) const;
    LUMNavGridCategory* AntecedentGridCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavGridHeading* AntecedentGridHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavGridItem* AntecedentGridItem(LUMNavCourse* pLUMNavCourse, LUMNavGridHeading* pHeading) const;
    LUMNavArticCategory* AntecedentArticCategory(LUMNavCourse* pLUMNavCourse) const;
    LUMNavArticHeading* AntecedentArticHeading(LUMNavCourse* pLUMNavCourse) const;
    LUMNavArticItem* AntecedentArticItem(LUMNavCourse* pLUMNavCourse, LUMNavArticHeading* pHeading) const;
    LUMNavRuleItem* AntecedentRuleItem(LUMNavCourse* pLUMNavCourse) const;

    void Debug(const TCHAR* pTitle) const;
    int32_t Heading() const noexcept { return iHeading; }
    int32_t Item() const noexcept { return iItem; }

    int32_t iCategory = -1;
    int32_t iHeading = -1;
    int32_t iItem = -1;
    int32_t iStudent = -1;
    int32_t iStudSet = -1;
    int32_t iSeg = -1;
    int32_t iTrain = -1;
    int32_t iYear = -1;
    int32_t iInstructor = -1;
    int32_t iCurrCategory = -1;
    int32_t iCurrHeading = -1;
    int32_t iCurrItem = -1;
    int32_t iAsgnCategory = -1;
    int32_t iAsgnHeading = -1;
    int32_t iAsgnItem = -1;
    int32_t iRuleItem = -1;
    int32_t iGapCategory = -1;
    int32_t iGapHeading = -1;
    int32_t iGapItem = -1;
    int32_t iGridCategory = -1;
    int32_t iGridHeading = -1;
    int32_t iGridItem = -1;
    int32_t iArticCategory = -1;
    int32_t iArticHeading = -1;
    int32_t iArticItem = -1;
    int32_t iReport = -1;
};
