// The task list of a course in the navigation tree: "Task List Topics" with
// its topics (categories), performance elements (headings) and measurement
// criteria (items), the placeholders "New Topic ...", "New Performance
// Element ..." and "New Measurement Criteria ...", and after the topics the
// two mastery-level nodes.  The tree's order is the course's task order
// (LUMNavCourse::SortTasks).
#pragma once

#include <string>
#include <vector>

#include "model/LUMTRAKTask.h"
#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavFamily.h"

class QLXDlgItem;
class LUMNavTaskCategoryList;
class LUMNavTaskCategoryNew;
class LUMNavTaskCategory;
class LUMNavTaskHeadingNew;
class LUMNavTaskHeading;
class LUMNavTaskItemNew;
class LUMNavTaskItem;
class LUMNavTaskCategoryLevelAssess;
class LUMNavTaskMasteryLevelAssess;

template <>
struct LUMNavCrossWalkKind<LUMTRAKTask> {
    static constexpr uint32_t eType = CrossWalkImageType::TypeTask;
    static const TCHAR* const pDeleteName;
    static const TCHAR* const aTexts[4];
    static void Parents(LUMTRAKCourse& rCourse);
    static bool HasLinks(LUMTRAKCourse& rCourse, LUMTRAKTask& rTask);
    static void Copy(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask);
    static void Cut(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask);
    static void Delete(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask);
    static void Paste(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask);
};

struct LUMNavTaskFamily {
    using Record = LUMTRAKTask;
    using List = LUMNavTaskCategoryList;
    using CategoryNew = LUMNavTaskCategoryNew;
    using Category = LUMNavTaskCategory;
    using HeadingNew = LUMNavTaskHeadingNew;
    using Heading = LUMNavTaskHeading;
    using ItemNew = LUMNavTaskItemNew;
    using Item = LUMNavTaskItem;
    using HeadingMenu = LUMNavContextMenu<LUMTRAKTask>;
    using ItemMenu = LUMNavContextMenu<LUMTRAKTask>;
    static constexpr SelectionType selList = selLUMNavTaskCategoryList;
    static constexpr SelectionType selCategoryNew = selLUMNavTaskCategoryNew;
    static constexpr SelectionType selCategory = selLUMNavTaskCategory;
    static constexpr SelectionType selHeadingNew = selLUMNavTaskHeadingNew;
    static constexpr SelectionType selHeading = selLUMNavTaskHeading;
    static constexpr SelectionType selItemNew = selLUMNavTaskItemNew;
    static constexpr SelectionType selItem = selLUMNavTaskItem;
    static constexpr bool kBeforeTail = true;

    static std::vector<LUMTRAKTask*>& Records(LUMTRAKCourse& rCourse);
    static bool IsCategory(const LUMTRAKTask& r) noexcept { return r.IsCategory(); }
    static bool IsHeading(const LUMTRAKTask& r) noexcept { return r.IsHeading() && !r.IsCategory(); }
    static bool NoChildren(const LUMTRAKTask& r) noexcept { return r.NoChildren(); }
    static bool ItemBold(const LUMTRAKTask& r) noexcept { return r.IsInactive(); }
    static bool Placeholders(LUMTRAKCourse& rCourse);
    static LUMTRAKTask* Forced(LUMTRAKCourse& rCourse, bool bCategory);
    // Number and description in the open course's numbering, then " - Inactive".
    static std::wstring Label(const LUMTRAKTask& r);
    // A new task record image (zero-filled, not yet in any course).
    static LUMTRAKTask* NewRecord(LUMTRAKCourse& rCourse, bool bCategory, bool bHeading, const wchar_t* pDescription);
};

// Where a heading or item that moves past the end of its parent lands: the
// nearest earlier (later) topic that takes children (with bNeedHeading: that
// has a performance element taking children, returned in rHeading), and the
// nearest sibling performance element that takes children.  The main
// window's move commands and the move buttons use them.
LUMNavTaskCategory* LUMNavTaskPrevAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                                 LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading);
LUMNavTaskCategory* LUMNavTaskNextAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                                 LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading);
LUMNavTaskHeading* LUMNavTaskPrevAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist);
LUMNavTaskHeading* LUMNavTaskNextAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist);

// The course's task list is write-protected now (the open course read-only,
// or its task-list bit set).
bool LUMNavTaskListProtected();

class LUMNavTaskCategoryList : public LUMNavFamilyList<LUMNavTaskFamily> {
public:
    LUMNavTaskCategoryList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse);
    ~LUMNavTaskCategoryList() override;

    // With true drops "New Topic ..."; false changes nothing until a rebuild.
    void WriteProtectTaskList(bool bProtect);
    // Another topic that takes children has the description of p's, in any case.
    bool HasDuplicateCategory(const LUMNavPtr& p) const;
    LUMNavTaskCategoryNew* New() const noexcept { return pNew; }
    LUMNavTaskCategoryLevelAssess* CategoryLevelAssess() const noexcept { return pTaskCategoryLevelAssess; }
    LUMNavTaskMasteryLevelAssess* MasteryLevelAssess() const noexcept { return pTaskMasteryLevelAssess; }

    unsigned ItemCount() override { return 1; }
    const TCHAR* Label() override { return TEXT("Task List Topics"); }
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool NewAllowed() override;
    void ItemNew() override;

protected:
    void TailBuild() override;
    void TailPrune() override;

    LUMNavTaskCategoryNew* pNew = nullptr;
    LUMNavTaskCategoryLevelAssess* pTaskCategoryLevelAssess = nullptr;
    LUMNavTaskMasteryLevelAssess* pTaskMasteryLevelAssess = nullptr;
};

class LUMNavTaskCategoryNew
    : public LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskCategoryList, LUMNavTaskCategoryNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    LUMNavTaskCategoryList* TaskCategoryList() const;
    const TCHAR* Label() override { return TEXT("New Topic ..."); }
};

class LUMNavTaskCategory : public LUMNavFamilyCategory<LUMNavTaskFamily> {
public:
    using LUMNavFamilyCategory::LUMNavFamilyCategory;

    LUMTRAKTask* Task() const noexcept { return pRecord; }
    LUMNavTaskCategoryList* TaskCategoryList() const noexcept { return pList; }
    // Headings moved here: bold, their items shown again, vItems resorted.
    void AddBold(LUMNavTaskHeading* pHeading);
    void AddFirstBold(LUMNavTaskHeading* pHeading);
    bool IsFirstInList(const LUMNavPtr& p) const;
    bool IsLastInList(const LUMNavPtr& p) const;
    LUMNavTaskHeading* LastHeading() const;
    bool HasUnflaggedHeading() const;
    void MoveCombineTest(QLXDlgItem* pUp, QLXDlgItem* pDown, QLXDlgItem* pCombine);

    using LUMNavItem::Delete;
    // Renumbers the tasks and their labels after the cascade.
    void Delete() override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override;
    bool NewAllowed() override;
    LUMNavTaskCategory* TaskCategory() override { return this; }
    void ItemNew() override;

private:
    void AddMoved(LUMNavTaskHeading* pHeading, bool bFirst);
};

class LUMNavTaskHeadingNew
    : public LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskCategory, LUMNavTaskHeadingNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    const TCHAR* Label() override { return TEXT("New Performance Element ..."); }
    LUMNavTaskCategory* TaskCategory() override;
};

class LUMNavTaskHeading : public LUMNavFamilyHeading<LUMNavTaskFamily> {
public:
    using LUMNavFamilyHeading::LUMNavFamilyHeading;

    LUMTRAKTask* Task() const noexcept { return pRecord; }
    void TaskCategorySet(LUMNavTaskCategory* pCategoryNode) { CategorySet(pCategoryNode); }
    // Items moved here, before the placeholder or first; no record change.
    void AddLastMoved(LUMNavTaskItem* pItem);
    void AddFirstMoved(LUMNavTaskItem* pItem);

    using LUMNavItem::Delete;
    // Renumbers the model (not the labels) after the cascade.
    void Delete() override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override;
    void MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown) override;
    bool NewAllowed() override;
    LUMNavTaskCategory* TaskCategory() override { return pCategory; }
    LUMNavTaskHeading* TaskHeading() override { return this; }
    void ItemNew() override;
};

class LUMNavTaskItemNew : public LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskHeading, LUMNavTaskItemNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    const TCHAR* Label() override { return TEXT("New Measurement Criteria ..."); }
    LUMNavTaskHeading* TaskHeading() override { return pOwnerNode; }
};

class LUMNavTaskItem : public LUMNavFamilyItem<LUMNavTaskFamily> {
public:
    using LUMNavFamilyItem::LUMNavFamilyItem;

    LUMTRAKTask* Task() const noexcept { return pRecord; }
    void TaskHeadingSet(LUMNavTaskHeading* pHeadingNode) { HeadingSet(pHeadingNode); }

    using LUMNavItem::Delete;
    // Renumbers the tasks and their labels.
    void Delete() override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override;
    void MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown) override;
    bool NewAllowed() override;
    LUMNavTaskCategory* TaskCategory() override;
    LUMNavTaskHeading* TaskHeading() override { return pHeading; }
    LUMNavTaskItem* TaskItem() override { return this; }
    void ItemNew() override;
};

extern template class LUMNavContextMenu<LUMTRAKTask>;
extern template class LUMNavFamilyList<LUMNavTaskFamily>;
extern template class LUMNavFamilyCategory<LUMNavTaskFamily>;
extern template class LUMNavFamilyHeading<LUMNavTaskFamily>;
extern template class LUMNavFamilyItem<LUMNavTaskFamily>;
extern template class LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskCategoryList, LUMNavTaskCategoryNew>;
extern template class LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskCategory, LUMNavTaskHeadingNew>;
extern template class LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskHeading, LUMNavTaskItemNew>;
