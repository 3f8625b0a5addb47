// The node of one course file under a course list.  It owns the course
// object and, while the course is open, the list nodes that show its content;
// at most one course is open at a time (pLastSelected).  Selecting a course
// closes the open one (saved, unlocked, its subtree pruned) and opens the new
// one under its lock file or read-only.  The node also turns model changes
// into tree changes (imports, rebuilding one list, renumbering) and tree
// order into model order (the Sort family), which the course file stores.
//
// The members of the element families are defined in their own files:
// nav/LUMNavCourseTask.cpp (tasks, students, student sets, segments,
// training plans), nav/LUMNavCourseCurr.cpp (curriculum, assignments,
// rules), nav/LUMNavCourseGap.cpp (gap analysis, mastery grid,
// articulation).  Each family creates its list through its ...ListCreate;
// RefreshCourse builds the lists through one table, in the tree's order.
#pragma once

#include <functional>
#include <string>

#include "nav/LUMNavItem.h"

class LUMTRAKArtic;
class LUMTRAKAsgnElem;
class LUMTRAKCourse;
class LUMTRAKCurrElem;
class LUMTRAKStudent;
class LUMTRAKTask;

// The course's list slots, in the order of the node's fields.
enum class LUMNavCourseSlot {
    TaskCategoryList,
    StudentList,
    StudSetList,
    SegList,
    TrainList,
    CurrCategoryList,
    AsgnCategoryList,
    RuleItemList,
    GapCategoryList,
    GridCategoryList,
    ArticCategoryList,
    ReportList,
    Count
};

class LUMNavCourse : public LUMNavItem {
public:
    // The node owns the course object.
    LUMNavCourse(LUMNavTreeView* pTreeView, LUMNavCourseList* pCourseList, LUMTRAKCourse* pCourse);
    ~LUMNavCourse() override;

    const TCHAR* Label() override;
    void Delete() override;
    using LUMNavItem::Delete;
    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override;
    bool NewAllowed() override;
    bool HasRecord() override;
    bool IsCourse() override;
    void ItemNew() override;
    LUMNavPtr NavPtr() override;

    // The open course, or null ("No course selected" when required).
    static LUMTRAKCourse* CurrentCourse(bool bRequired);
    // Opens pCourse and closes the open one; null only closes.
    static void Select(LUMNavCourse* pCourse);
    // The Save command on the open course.
    static void SaveSelected();

    LUMTRAKCourse* Course() const noexcept { return pCourse; }
    // "pLUMNavCourseList==NULL" without one.
    LUMNavCourseList* CourseList() const;
    QLXString PathName() const;
    // The year above the course list (always true in the teacher edition).
    bool IsCurrentYear();

    LUMNavTaskCategoryList* TaskCategoryList() const;
    LUMNavStudentList* StudentList() const;
    LUMNavStudSetList* StudSetList() const;
    LUMNavSegList* SegList() const;
    LUMNavTrainList* TrainList() const;
    LUMNavCurrCategoryList* CurrCategoryList() const;
    LUMNavAsgnCategoryList* AsgnCategoryList() const;
    LUMNavRuleItemList* RuleItemList() const;
    LUMNavGapCategoryList* GapCategoryList() const;
    LUMNavGridCategoryList* GridCategoryList() const;
    LUMNavArticCategoryList* ArticCategoryList() const;
    LUMNavReportList* ReportList() const;
    // A list slot as its handle (empty when the list does not exist).
    LUMNavPtr List(LUMNavCourseSlot eSlot) const { return aLists[static_cast<int>(eSlot)]; }
    LUMNavItem* ListItem(LUMNavCourseSlot eSlot) const { return List(eSlot).Item(); }

    // Closes the subtree: clipboard images, the course's records, every list.
    void Prune();
    // Builds the lists of an open course; nothing when it has children.
    void RefreshCourse();
    void RefreshTask();
    void RefreshAsgn();
    void RefreshRule();
    void RefreshArtic();
    void RefreshCurriculumFrameworks();
    void RefreshSeg();
    void RefreshTrain();
    void RefreshGap();
    void RefreshGrid();
    // The Refresh steps for one slot: with bSelect the list is selected before
    // and after when the tree's selection lies in it (a node selected
    // elsewhere stays selected); an existing list keeps its expanded state, is
    // pruned with fPrune and refilled; a missing one is made with fCreate and
    // attached last, collapsed.
    void RefreshList(LUMNavCourseSlot eSlot, bool bSelect, const std::function<void(LUMNavItem*)>& fPrune,
                     const std::function<LUMNavPtr(LUMNavCourse&)>& fCreate);
    // The tree's selection is pList or lies below it (or nothing is selected,
    // or the tree has no window yet).
    bool SelectionWithin(LUMNavItem* pList) const;

    void AssignTaskNumbers();
    void AssignArticNumbers();
    void AssignCurrNumbers();
    void AssignAsgnNumbers();
    void AssignGapNumbers();
    void AssignGridNumbers();
    void AssignRuleNumbers();

    void SortTasks();
    void SortCurrElems();
    void SortGapElems();
    void SortGridElems();
    void SortArtics();
    void SortAsgnElems();
    void SortRuleElems();
    void SortStudents();
    void SortStudSets();
    void SortSegs();
    void SortTrains();

    void Add(LUMTRAKStudent* pStudent);
    LUMNavItem* Add(LUMTRAKAsgnElem* pElem, LUMNavAsgnHeading* pHeading);
    void Import(LUMTRAKTask* pTask);
    void Import(LUMTRAKCurrElem* pElem);
    void Import(LUMTRAKArtic* pElem);
    void ItemSelect(const LUMTRAKAsgnElem* pElem);
    using LUMNavItem::ItemSelect;
    void SelectNone();
    // Set or clear the write-protect bit; each answers the previous state.
    bool WriteProtectTaskList(bool bProtect);
    bool WriteProtectAsgnList(bool bProtect);

    // The list makers of the families, one per slot: construct the list
    // with the tree view and the course node and answer its NavPtr, or an
    // empty handle while the family has none.  RefreshCourse stores,
    // attaches and fills what they answer.
    static LUMNavPtr TaskCategoryListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr StudentListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr StudSetListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr SegListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr TrainListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr CurrCategoryListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr AsgnCategoryListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr RuleItemListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr GapCategoryListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr GridCategoryListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr ArticCategoryListCreate(LUMNavCourse& rCourse);
    static LUMNavPtr ReportListCreate(LUMNavCourse& rCourse);
    // Forgets the cross-walk clipboard images of the context menus (Prune).
    static void ContextImagesClear();

    // The notifier's edit flag, held from the opening of the first course
    // until the last one is closed, on every path.  Begin asks the notifier
    // (skipped without one) and answers whether it granted; Sync releases a
    // flag held while no course is open.
    static bool EditFlagBegin(const TCHAR* pMessage);
    static void EditFlagSync() noexcept;
    static bool EditFlagHeld() noexcept;

    // The open course's node, null when none.
    static LUMNavCourse* pLastSelected;

private:
    void Close(bool bSave);
    void Open();
    void SlotSet(LUMNavCourseSlot eSlot, LUMNavPtr t) { aLists[static_cast<int>(eSlot)] = t; }
    void SlotPrune(LUMNavCourseSlot eSlot);
    static void TitleUpdate();

    LUMNavCourseList* pLUMNavCourseList;
    LUMTRAKCourse* pCourse;
    LUMNavPtr aLists[static_cast<int>(LUMNavCourseSlot::Count)];
    std::wstring tLabel;

    friend class LUMNavCourseOpen;
};
