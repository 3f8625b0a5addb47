// The selection types: one number per node class of the navigation tree,
// and the typed handle of one node (its selection type and the node).
//
// The one table below names every node class with its number and what
// differs by kind: what the handle accepts for it (a typed conversion (1) or
// none (0); a conversion to LUMNavItem* (1) or "Illegal Type: %d" (0); a
// comparison (1) or "Illegal Types: %d" (0)), the page the main window shows
// for it, the undo records its add and its delete make, its family, the
// commands it always allows, its assessment record and whether it stands at
// the course's own location.  Adding a kind is one row here plus its classes.
//
// The page column names the main window's page (a DlgPageId, read where the
// pages are known), or kNoPage (nothing is shown: a list's own node), a "vp"
// name (the kind's choice of page by the pane mode and the course, defined
// with the pages: shell/mainwindow/DlgPages.cpp) or kIllegal (the kind's
// nodes have no page).  The add column is the undo step's name
// of adding a node of the kind, or null where adding makes no record; the
// delete column says whether deleting one makes an undo record (1) or not.
//
// The family column names the family a kind belongs to (its list, its new
// node and its levels; the course with its course list; every report).  The
// menu column gives the commands a kind's node always allows whatever the
// course (LUMNavMenu bits: Save, Print, Find, the course commands); the
// permissions that depend on the course (new, delete, move) stay each node
// class's own.
//
// The assessment column names the form of the undo record of one visit to
// the kind's assessing, grading or level pane (an "as" name, defined where
// the records are: undo/LUMUndoAssess.cpp), or asNone.  The location column
// says whether a node's location is the course's own (1: every index -1).
//
// The handle keeps the node as its own class and as its LUMNavItem part,
// taken when it is made from a complete class (a node's NavPtr), so this
// header needs no node class defined.
#pragma once

#include <cstdint>

#include "framework/core/QLXString.h"

class LUMNavItem;

// X(value, class, typed conversion, to LUMNavItem*, operator==, page, add record, delete record, family,
//   menu permissions, assessment record, course-level location)
#define LUMNAV_SELECTION_TABLE(X)                                                                                                  \
    X(1, LUMNavCourse, 1, 1, 0, pgDlgCourseEdit, nullptr, 0, famCourse, mnSave | mnPrint | mnCourse, asNone, 1)                    \
    X(2, LUMNavCourseList, 0, 1, 0, kNoPage, nullptr, 0, famCourse, mnNone, asNone, 0)                                             \
    X(3, LUMNavCourseNew, 1, 0, 0, pgDlgCourseNew, nullptr, 0, famCourse, mnNone, asNone, 0)                                       \
    X(4, LUMNavTaskCategory, 1, 1, 1, pgDlgTaskCategoryEdit, TEXT("Add Topic"), 1, famTask, mnSave, asNone, 0)                     \
    X(5, LUMNavTaskCategoryList, 1, 0, 1, pgDlgTaskCategoryList, nullptr, 0, famTask, mnSave, asNone, 1)                           \
    X(6, LUMNavTaskCategoryNew, 1, 0, 1, pgDlgTaskCategoryNew, nullptr, 0, famTask, mnSave, asNone, 0)                             \
    X(7, LUMNavTaskCategoryLevelAssess, 1, 1, 1, pgDlgTaskLevelAssess, nullptr, 0, famTask, mnSave, asTaskThreshold, 1)            \
    X(8, LUMNavTaskMasteryLevelAssess, 1, 1, 1, pgDlgTaskMasteryAssess, nullptr, 0, famTask, mnSave, asTaskMastery, 1)             \
    X(9, LUMNavTaskHeading, 1, 1, 1, vpTaskHeading, TEXT("Add Performance Element"), 1, famTask, mnSave, asTaskHeading, 0)         \
    X(10, LUMNavTaskHeadingNew, 1, 0, 1, pgDlgTaskHeadingNew, nullptr, 0, famTask, mnSave, asNone, 0)                              \
    X(11, LUMNavTaskItem, 1, 1, 1, vpTaskItem, TEXT("Add Measurement Criteria"), 1, famTask, mnSave, asTaskItem, 0)                \
    X(12, LUMNavTaskItemNew, 1, 0, 1, pgDlgTaskItemNew, nullptr, 0, famTask, mnSave, asNone, 0)                                    \
    X(13, LUMNavStudent, 1, 1, 1, vpStudent, TEXT("Add Student"), 1, famStudent, mnSave, asStudent, 0)                             \
    X(14, LUMNavStudentList, 1, 0, 1, kNoPage, nullptr, 0, famStudent, mnSave, asNone, 0)                                          \
    X(15, LUMNavStudentNew, 1, 0, 0, pgDlgStudentNew, nullptr, 0, famStudent, mnSave, asNone, 0)                                   \
    X(16, LUMNavStudSet, 1, 1, 1, pgDlgStudSetEdit, TEXT("Add Student Set"), 1, famStudSet, mnSave, asNone, 0)                     \
    X(17, LUMNavStudSetList, 1, 1, 1, kNoPage, nullptr, 0, famStudSet, mnSave, asNone, 0)                                          \
    X(18, LUMNavStudSetNew, 1, 1, 1, pgDlgStudSetNew, nullptr, 0, famStudSet, mnSave, asNone, 0)                                   \
    X(19, LUMNavSeg, 1, 1, 1, pgDlgSegItems, TEXT("Add Segment"), 1, famSeg, mnSave, asSeg, 0)                                     \
    X(20, LUMNavSegList, 1, 0, 1, kNoPage, nullptr, 0, famSeg, mnSave, asNone, 0)                                                  \
    X(21, LUMNavSegNew, 1, 1, 0, pgDlgSegNew, nullptr, 0, famSeg, mnSave, asNone, 0)                                               \
    X(22, LUMNavTrain, 1, 1, 1, vpTrain, TEXT("Add Training Plan"), 1, famTrain, mnSave, asTrain, 0)                               \
    X(23, LUMNavTrainList, 1, 0, 1, kNoPage, nullptr, 0, famTrain, mnSave, asNone, 0)                                              \
    X(24, LUMNavTrainNew, 1, 1, 0, pgDlgTrainNew, nullptr, 0, famTrain, mnSave, asNone, 0)                                         \
    X(25, LUMNavCurrCategory, 1, 1, 1, pgDlgCurrCategoryEdit, TEXT("Add Curriculum Category"), 1, famCurr, mnSave, asNone, 0)      \
    X(26, LUMNavCurrCategoryList, 1, 0, 1, kNoPage, nullptr, 0, famCurr, mnSave, asNone, 0)                                        \
    X(27, LUMNavCurrCategoryNew, 1, 0, 1, pgDlgCurrCategoryNew, nullptr, 0, famCurr, mnSave, asNone, 0)                            \
    X(28, LUMNavCurrHeading, 1, 1, 1, vpCurrHeading, TEXT("Add Curriculum Heading"), 1, famCurr, mnSave, asNone, 0)                \
    X(29, LUMNavCurrHeadingNew, 1, 0, 1, pgDlgCurrHeadingNew, nullptr, 0, famCurr, mnSave, asNone, 0)                              \
    X(30, LUMNavCurrItem, 1, 1, 1, vpCurrItem, TEXT("Add Curriculum Item"), 1, famCurr, mnSave, asNone, 0)                         \
    X(31, LUMNavCurrItemNew, 1, 0, 1, pgDlgCurrItemNew, nullptr, 0, famCurr, mnSave, asNone, 0)                                    \
    X(32, LUMNavAsgnCategory, 1, 1, 1, pgDlgAsgnCategoryEdit, TEXT("Add Assignment Category"), 0, famAsgn, mnSave, asNone, 0)      \
    X(33, LUMNavAsgnCategoryList, 1, 0, 1, kNoPage, nullptr, 0, famAsgn, mnSave, asNone, 0)                                        \
    X(34, LUMNavAsgnCategoryNew, 1, 0, 1, pgDlgAsgnCategoryNew, nullptr, 0, famAsgn, mnSave, asNone, 0)                            \
    X(35, LUMNavAsgnHeading, 1, 1, 1, vpAsgnHeading, TEXT("Add Assignment Heading"), 0, famAsgn, mnSave, asAsgnHeading, 0)         \
    X(36, LUMNavAsgnHeadingNew, 1, 0, 1, pgDlgAsgnHeadingNew, nullptr, 0, famAsgn, mnSave, asNone, 0)                              \
    X(37, LUMNavAsgnItem, 1, 1, 1, vpAsgnItem, TEXT("Add Assignment Item"), 1, famAsgn, mnSave, asAsgnItem, 0)                     \
    X(38, LUMNavAsgnItemNew, 1, 0, 1, pgDlgAsgnItemNew, nullptr, 0, famAsgn, mnSave, asNone, 0)                                    \
    X(39, LUMNavAsgnLevelAssess, 1, 0, 1, pgDlgAsgnLevelAssess, nullptr, 0, famAsgn, mnSave, asAsgnLevels, 0)                      \
    X(40, LUMNavRuleItem, 1, 1, 1, vpRuleItem, TEXT("Add Rule Item"), 1, famRule, mnSave, asNone, 0)                               \
    X(41, LUMNavRuleItemList, 1, 1, 1, kIllegal, nullptr, 0, famRule, mnSave, asNone, 0)                                           \
    X(42, LUMNavRuleItemNew, 1, 1, 1, pgDlgRuleItemNew, nullptr, 0, famRule, mnSave, asNone, 0)                                    \
    X(43, LUMNavGapCategory, 1, 1, 1, pgDlgGapCategoryEdit, TEXT("Add Gap Analysis Category"), 1, famGap, mnSave, asNone, 0)       \
    X(44, LUMNavGapCategoryList, 1, 0, 1, kNoPage, nullptr, 0, famGap, mnSave, asNone, 0)                                          \
    X(45, LUMNavGapCategoryNew, 1, 0, 1, pgDlgGapCategoryNew, nullptr, 0, famGap, mnSave, asNone, 0)                               \
    X(46, LUMNavGapHeading, 1, 1, 1, pgDlgGapHeadingEdit, TEXT("Add Gap Analysis Heading"), 1, famGap, mnSave, asNone, 0)          \
    X(47, LUMNavGapHeadingNew, 1, 0, 1, pgDlgGapHeadingNew, nullptr, 0, famGap, mnSave, asNone, 0)                                 \
    X(48, LUMNavGapItem, 1, 1, 1, vpGapItem, TEXT("Add Gap Analysis Item"), 1, famGap, mnSave, asNone, 0)                          \
    X(49, LUMNavGapItemNew, 1, 0, 1, pgDlgGapItemNew, nullptr, 0, famGap, mnSave, asNone, 0)                                       \
    X(50, LUMNavGapLevelAssess, 1, 0, 1, pgDlgGapLevelAssess, nullptr, 0, famGap, mnSave, asGapLevels, 1)                          \
    X(51, LUMNavGridCategory, 1, 1, 1, pgDlgGridCategoryEdit, TEXT("Add Grid Category"), 1, famGrid, mnSave, asNone, 0)            \
    X(52, LUMNavGridCategoryList, 1, 0, 1, kNoPage, nullptr, 0, famGrid, mnSave, asNone, 0)                                        \
    X(53, LUMNavGridCategoryNew, 1, 0, 1, pgDlgGridCategoryNew, nullptr, 0, famGrid, mnSave, asNone, 0)                            \
    X(54, LUMNavGridHeading, 1, 1, 1, pgDlgGridHeadingEdit, TEXT("Add Grid Heading"), 1, famGrid, mnSave, asNone, 0)               \
    X(55, LUMNavGridHeadingNew, 1, 0, 1, pgDlgGridHeadingNew, nullptr, 0, famGrid, mnSave, asNone, 0)                              \
    X(56, LUMNavGridItem, 1, 1, 1, vpGridItem, TEXT("Add Grid Item"), 1, famGrid, mnSave, asNone, 0)                               \
    X(57, LUMNavGridItemNew, 1, 0, 1, pgDlgGridItemNew, nullptr, 0, famGrid, mnSave, asNone, 0)                                    \
    X(58, LUMNavGridLevelAssess, 1, 0, 1, pgDlgGridLevelAssess, nullptr, 0, famGrid, mnSave, asGridLevels, 1)                      \
    X(59, LUMNavArticCategory, 1, 1, 1, pgDlgArticCategoryEdit, TEXT("Add Articulation Category"), 1, famArtic, mnSave, asNone, 0) \
    X(60, LUMNavArticCategoryList, 1, 0, 1, kNoPage, nullptr, 0, famArtic, mnSave, asNone, 0)                                      \
    X(61, LUMNavArticCategoryNew, 1, 0, 1, pgDlgArticCategoryNew, nullptr, 0, famArtic, mnSave, asNone, 0)                         \
    X(62, LUMNavArticHeading, 1, 1, 1, vpArticHeading, TEXT("Add Articulation Heading"), 1, famArtic, mnSave, asNone, 0)           \
    X(63, LUMNavArticHeadingNew, 1, 0, 1, pgDlgArticHeadingNew, nullptr, 0, famArtic, mnSave, asNone, 0)                           \
    X(64, LUMNavArticItem, 1, 1, 1, vpArticItem, TEXT("Add Articulation Item"), 1, famArtic, mnSave, asNone, 0)                    \
    X(65, LUMNavArticItemNew, 1, 0, 1, pgDlgArticItemNew, nullptr, 0, famArtic, mnSave, asNone, 0)                                 \
    X(66, LUMNavYear, 1, 1, 1, pgDlgYearEdit, nullptr, 0, famYear, mnFind, asNone, 0)                                              \
    X(67, LUMNavYearList, 0, 0, 0, kIllegal, nullptr, 0, famYear, mnNone, asNone, 0)                                               \
    X(68, LUMNavYearNew, 1, 0, 1, pgDlgYearNew, nullptr, 0, famYear, mnNone, asNone, 0)                                            \
    X(69, LUMNavInstructor, 1, 1, 1, pgDlgInstructorEdit, nullptr, 0, famInstructor, mnNone, asNone, 0)                            \
    X(70, LUMNavInstructorList, 0, 0, 0, kIllegal, nullptr, 0, famInstructor, mnNone, asNone, 0)                                   \
    X(71, LUMNavInstructorNew, 1, 0, 1, pgDlgInstructorNew, nullptr, 0, famInstructor, mnNone, asNone, 0)                          \
    X(72, LUMNavReport, 1, 1, 1, kIllegal, nullptr, 0, famReport, mnNone, asNone, 0)                                               \
    X(73, LUMNavReportList, 1, 1, 1, kIllegal, nullptr, 0, famReport, mnSave, asNone, 0)                                           \
    X(74, LUMNavReportTaskList, 1, 1, 1, pgDlgReportTaskList, nullptr, 0, famReport, mnNone, asNone, 0)                            \
    X(75, LUMNavReportProgress, 1, 1, 1, pgDlgReportProgress, nullptr, 0, famReport, mnNone, asNone, 0)                            \
    X(76, LUMNavReportTRAK, 1, 1, 1, pgDlgReportTRAK, nullptr, 0, famReport, mnNone, asNone, 0)                                    \
    X(77, LUMNavReportCertificate, 1, 1, 1, pgDlgReportCertificate, nullptr, 0, famReport, mnNone, asNone, 0)                      \
    X(78, LUMNavReportSummary, 1, 1, 1, pgDlgReportSummary, nullptr, 0, famReport, mnNone, asNone, 0)                              \
    X(79, LUMNavReportCrossWalk, 1, 1, 1, pgDlgReportCrossWalk, nullptr, 0, famReport, mnNone, asNone, 0)                          \
    X(80, LUMNavReportCrossWalkAsgn, 1, 1, 1, pgDlgReportCrossWalkAsgn, nullptr, 0, famReport, mnNone, asNone, 0)                  \
    X(81, LUMNavReportCrossWalkGap, 1, 1, 1, pgDlgReportCrossWalkGap, nullptr, 0, famReport, mnNone, asNone, 0)                    \
    X(82, LUMNavReportCrossWalkQuality, 1, 1, 1, pgDlgReportCrossWalkQuality, nullptr, 0, famReport, mnNone, asNone, 0)            \
    X(83, LUMNavReportGapAnalysis, 1, 1, 1, pgDlgReportGapAnalysis, nullptr, 0, famReport, mnNone, asNone, 0)                      \
    X(84, LUMNavReportMastery, 1, 1, 1, pgDlgReportMastery, nullptr, 0, famReport, mnNone, asNone, 0)                              \
    X(85, LUMNavReportSegmentation, 1, 1, 1, pgDlgReportSegmentation, nullptr, 0, famReport, mnNone, asNone, 0)                    \
    X(86, LUMNavReportTrainPlan, 1, 1, 1, pgDlgReportTrainPlan, nullptr, 0, famReport, mnNone, asNone, 0)                          \
    X(87, LUMNavReportTrainAgreement, 1, 1, 1, pgDlgReportTrainAgreement, nullptr, 0, famReport, mnNone, asNone, 0)                \
    X(88, LUMNavReportAcadComp, 1, 1, 1, pgDlgReportAcadComp, nullptr, 0, famReport, mnNone, asNone, 0)                            \
    X(89, LUMNavReportArtic, 1, 1, 1, pgDlgReportArtic, nullptr, 0, famReport, mnNone, asNone, 0)

// The families of the family column.
enum LUMNavFamilyId : int {
    famNone = 0,
    famCourse,
    famTask,
    famStudent,
    famStudSet,
    famSeg,
    famTrain,
    famCurr,
    famAsgn,
    famRule,
    famGap,
    famGrid,
    famArtic,
    famYear,
    famInstructor,
    famReport,
};

// The bits of the menu column.
enum LUMNavMenu : unsigned {
    mnNone = 0,
    mnSave = 1,
    mnPrint = 2,
    mnFind = 4,
    mnCourse = 8,
};

#define LUMNAV_DECLARE_CLASS(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) class c;
LUMNAV_SELECTION_TABLE(LUMNAV_DECLARE_CLASS)
#undef LUMNAV_DECLARE_CLASS

enum SelectionType : int {
    selNone = 0,
#define LUMNAV_ENUM(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) sel##c = v,
    LUMNAV_SELECTION_TABLE(LUMNAV_ENUM)
#undef LUMNAV_ENUM
};

constexpr int kLUMNavSelectionTypes = 89;

// "selLUMNavTaskCategory" and so on; "selNone" for 0, null beyond 89.
const TCHAR* LUMNavSelectionName(int eType) noexcept;

// The undo step's name of adding a node of the type ("Add Topic"); null for
// the types whose add makes no record, selNone and numbers beyond the table.
inline constexpr const TCHAR* kLUMNavAddRecordNames[] = {
    nullptr,
#define LUMNAV_ADD_NAME(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) add,
    LUMNAV_SELECTION_TABLE(LUMNAV_ADD_NAME)
#undef LUMNAV_ADD_NAME
};
static_assert(sizeof(kLUMNavAddRecordNames) / sizeof(kLUMNavAddRecordNames[0]) == kLUMNavSelectionTypes + 1);
constexpr const TCHAR* LUMNavAddRecordName(int eType) noexcept
{
    return eType > 0 && eType <= kLUMNavSelectionTypes ? kLUMNavAddRecordNames[eType] : nullptr;
}

// The family of a selection type; famNone for selNone and numbers beyond the
// table.
inline constexpr LUMNavFamilyId kLUMNavFamilies[] = {
    famNone,
#define LUMNAV_FAMILY(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) fam,
    LUMNAV_SELECTION_TABLE(LUMNAV_FAMILY)
#undef LUMNAV_FAMILY
};
constexpr LUMNavFamilyId LUMNavFamilyOf(int eType) noexcept
{
    return eType > 0 && eType <= kLUMNavSelectionTypes ? kLUMNavFamilies[eType] : famNone;
}

// Whether a node of the type always allows the command of the menu bit;
// false for selNone and numbers beyond the table.
inline constexpr unsigned kLUMNavMenus[] = {
    mnNone,
#define LUMNAV_MENU(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) (menu),
    LUMNAV_SELECTION_TABLE(LUMNAV_MENU)
#undef LUMNAV_MENU
};
constexpr bool LUMNavMenuAllows(int eType, LUMNavMenu eCommand) noexcept
{
    return eType > 0 && eType <= kLUMNavSelectionTypes && (kLUMNavMenus[eType] & eCommand) != 0;
}

// Whether deleting a node of the type makes an undo record.
inline constexpr bool kLUMNavDeleteRecords[] = {
    false,
#define LUMNAV_DELETE(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) del != 0,
    LUMNAV_SELECTION_TABLE(LUMNAV_DELETE)
#undef LUMNAV_DELETE
};
constexpr bool LUMNavDeleteMakesRecord(int eType) noexcept
{
    return eType > 0 && eType <= kLUMNavSelectionTypes && kLUMNavDeleteRecords[eType];
}

// Whether the location of a node of the type is the course's own (every
// index -1); true for selNone.
inline constexpr bool kLUMNavCourseLevels[] = {
    true,
#define LUMNAV_COURSE_LEVEL(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) loc != 0,
    LUMNAV_SELECTION_TABLE(LUMNAV_COURSE_LEVEL)
#undef LUMNAV_COURSE_LEVEL
};
constexpr bool LUMNavCourseLevel(int eType) noexcept
{
    return eType >= 0 && eType <= kLUMNavSelectionTypes && kLUMNavCourseLevels[eType];
}

// The selection type of a node class.
template <class T>
struct LUMNavSelectionOf;
#define LUMNAV_TRAIT(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc)  \
    template <>                                        \
    struct LUMNavSelectionOf<c> {                      \
        static constexpr SelectionType value = sel##c; \
    };
LUMNAV_SELECTION_TABLE(LUMNAV_TRAIT)
#undef LUMNAV_TRAIT

class LUMNavLoc;

class LUMNavPtr {
public:
    LUMNavPtr() noexcept = default;
    LUMNavPtr(const LUMNavPtr&) noexcept = default;
    LUMNavPtr& operator=(const LUMNavPtr&) noexcept = default;
    virtual ~LUMNavPtr() = default;

    // The converting constructor of every node class: instantiated where the
    // class is complete (the node's NavPtr), so the LUMNavItem part is the
    // class's own conversion, never the stored address reinterpreted.
    template <class T, SelectionType = LUMNavSelectionOf<T>::value>
    LUMNavPtr(T* pNode) noexcept
        : eSelectionType(LUMNavSelectionOf<T>::value), pNode(pNode), pItem(ItemPart(pNode))
    {
    }

    // Typed conversions: the node when the type is that of the class, else
    // "eSelectionType!=sel<Class>".
#define LUMNAV_CONVERSION(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) LUMNAV_CONVERSION_##conv(c)
#define LUMNAV_CONVERSION_1(c) operator c*() const;
#define LUMNAV_CONVERSION_0(c)
    LUMNAV_SELECTION_TABLE(LUMNAV_CONVERSION)
#undef LUMNAV_CONVERSION_1
#undef LUMNAV_CONVERSION_0
#undef LUMNAV_CONVERSION

    // A handle from its stored parts, unchecked: for tables of every type
    // (tests) and code that keeps the parts apart.
    static LUMNavPtr FromParts(SelectionType eType, void* pNode, LUMNavItem* pItem) noexcept
    {
        LUMNavPtr t;
        t.eSelectionType = eType;
        t.pNode = pNode;
        t.pItem = pItem;
        return t;
    }

    // Null for selNone; "Illegal Type: %d" for the types without it.
    operator LUMNavItem*() const;
    bool operator==(const LUMNavPtr& rOther) const;
    bool operator!=(LUMNavPtr tOther) const;

    // The LUMNavItem part whatever the type (null for selNone); for code
    // that keeps nodes of any class, such as the course's list slots.
    LUMNavItem* Item() const noexcept { return eSelectionType == selNone ? nullptr : pItem; }
    bool IsNone() const noexcept { return eSelectionType == selNone; }

    // The node's location (nav/LUMNavLocate.cpp): its index among its
    // parent's children and the indexes of the nodes above it in its family.
    LUMNavLoc NavLoc() const;
    // One search per kind of node that has a location; each fills its level
    // and the levels above (category, heading, item), or throws its text.
    void FindCategory(int32_t& iCategory) const;
    void FindHeading(int32_t& iCategory, int32_t& iHeading) const;
    void FindItem(int32_t& iCategory, int32_t& iHeading, int32_t& iItem) const;
    void FindStudent(int32_t& iStudent) const;
    void FindStudSet(int32_t& iStudSet) const;
    void FindSeg(int32_t& iSeg) const;
    void FindTrain(int32_t& iTrain) const;
    void FindCurrCategory(int32_t& iCategory) const;
    void FindCurrHeading(int32_t& iCategory, int32_t& iHeading) const;
    void FindCurrItem(int32_t& iCategory, int32_t& iHeading, int32_t& iItem) const;
    void FindAsgnCategory(int32_t& iCategory) const;
    void FindAsgnHeading(int32_t& iCategory, int32_t& iHeading) const;
    void FindAsgnItem(int32_t& iCategory, int32_t& iHeading, int32_t& iItem) const;
    void FindRuleItem(int32_t& iRuleItem) const;
    void FindGapCategory(int32_t& iCategory) const;
    void FindGapHeading(int32_t& iCategory, int32_t& iHeading) const;
    void FindGapItem(int32_t& iCategory, int32_t& iHeading, int32_t& iItem) const;
    void FindGridCategory(int32_t& iCategory) const;
    void FindGridHeading(int32_t& iCategory, int32_t& iHeading) const;
    void FindGridItem(int32_t& iCategory, int32_t& iHeading, int32_t& iItem) const;
    void FindArticCategory(int32_t& iCategory) const;
    void FindArticHeading(int32_t& iCategory, int32_t& iHeading) const;
    void FindArticItem(int32_t& iCategory, int32_t& iHeading, int32_t& iItem) const;
    void FindYear(int32_t& iYear) const;
    void FindInstructor(int32_t& iInstructor) const;
    void FindReport(int32_t& iReport) const;

    SelectionType eSelectionType = selNone;

private:
    template <class T>
    static LUMNavItem* ItemPart(T* p) noexcept
    {
        return p ? static_cast<LUMNavItem*>(p) : nullptr;
    }
    void* Typed(SelectionType eWanted, const TCHAR* pLocation, const TCHAR* pName) const;

    void* pNode = nullptr;
    LUMNavItem* pItem = nullptr;
};
