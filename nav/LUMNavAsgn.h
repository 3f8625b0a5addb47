// The assignments of a course in the navigation tree: what students are
// graded on, "Assignments" with its categories, headings and items.  An empty
// course is seeded with a category and a heading for manual entry; the only
// placeholder is "New Assignment Item ..." under the last heading; nothing
// moves.  Only the items carry a cross-walk buffer of their own.  While a
// database plug-in supplies the grading (lumtrak7FlagBit3) items are made
// and removed there: the tree creates none and deletes only inactive ones.
// Nothing is offered that would change a list that cannot be written.  The
// tree's order is the course's element order (LUMNavCourse::SortAsgnElems).
#pragma once

#include <string>
#include <vector>

#include "model/LUMTRAKAsgnElem.h"
#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavFamily.h"
#include "nav/LUMNavLevelAssess.h"

class LUMNavAsgnCategoryList;
class LUMNavAsgnCategoryNew;
class LUMNavAsgnCategory;
class LUMNavAsgnHeadingNew;
class LUMNavAsgnHeading;
class LUMNavAsgnItemNew;
class LUMNavAsgnItem;
class LUMNavAsgnLevelAssess;

template <>
struct LUMNavCrossWalkKind<LUMTRAKAsgnElem> {
    static constexpr uint32_t eType = CrossWalkImageType::TypeAsgn;
    static const TCHAR* const pDeleteName;
    static const TCHAR* const aTexts[4];
    static void Parents(LUMTRAKCourse& rCourse);
    static bool HasLinks(LUMTRAKCourse& rCourse, LUMTRAKAsgnElem& rElem);
    static void Copy(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem);
    static void Cut(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem);
    static void Delete(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem);
    static void Paste(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem);
};

struct LUMNavAsgnFamily {
    using Record = LUMTRAKAsgnElem;
    using List = LUMNavAsgnCategoryList;
    using CategoryNew = LUMNavAsgnCategoryNew;
    using Category = LUMNavAsgnCategory;
    using HeadingNew = LUMNavAsgnHeadingNew;
    using Heading = LUMNavAsgnHeading;
    using ItemNew = LUMNavAsgnItemNew;
    using Item = LUMNavAsgnItem;
    using HeadingMenu = void;
    using ItemMenu = LUMNavContextMenu<LUMTRAKAsgnElem>;
    static constexpr SelectionType selList = selLUMNavAsgnCategoryList;
    static constexpr SelectionType selCategoryNew = selLUMNavAsgnCategoryNew;
    static constexpr SelectionType selCategory = selLUMNavAsgnCategory;
    static constexpr SelectionType selHeadingNew = selLUMNavAsgnHeadingNew;
    static constexpr SelectionType selHeading = selLUMNavAsgnHeading;
    static constexpr SelectionType selItemNew = selLUMNavAsgnItemNew;
    static constexpr SelectionType selItem = selLUMNavAsgnItem;
    // Categories and headings go after their owner's last tree item; items
    // have their own placement (LUMNavAsgnHeading::Add).
    static constexpr bool kBeforeTail = false;

    static std::vector<LUMTRAKAsgnElem*>& Records(LUMTRAKCourse& rCourse);
    static bool IsCategory(const LUMTRAKAsgnElem& r) noexcept { return r.IsCategory(); }
    static bool IsHeading(const LUMTRAKAsgnElem& r) noexcept { return r.IsHeading() && !r.IsCategory(); }
    // No assignment node reports the record's no-children flag.
    static bool NoChildren(const LUMTRAKAsgnElem&) noexcept { return false; }
    // An item whose cross-walk is incomplete or was truncated stands out.
    static bool ItemBold(const LUMTRAKAsgnElem& r) noexcept { return !r.IsRefCountComplete() || r.d.bTruncated != 0; }
    static bool Placeholders(LUMTRAKCourse&) noexcept { return false; }
    static LUMTRAKAsgnElem* Forced(LUMTRAKCourse& rCourse, bool bCategory);
    // Categories and headings: the description; items: the id string, " , "
    // and the description; then " - Inactive" for an inactive element.
    static std::wstring Label(const LUMTRAKAsgnElem& r);
};

// A database plug-in supplies the grading.
bool LUMNavAsgnPlugInGrading();
// The assignment list of the open course is write-protected now (the course
// read-only, or its assignment-list bit set).
bool LUMNavAsgnListProtected();

class LUMNavAsgnCategoryList : public LUMNavFamilyList<LUMNavAsgnFamily> {
public:
    LUMNavAsgnCategoryList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse);
    ~LUMNavAsgnCategoryList() override;

    // After an undo of grades: the node of pElem again.  A heading or item
    // whose grading pane shows (pane mode 8) has its list redrawn in place;
    // another is selected.  A category: nothing.  None: an error.
    void SelectAndRefresh(const LUMTRAKAsgnElem* pElem);
    // The category, heading or item node of pElem, or null.
    LUMNavItem* Find(const LUMTRAKAsgnElem* pElem) const;
    LUMNavAsgnCategoryNew* New() const noexcept { return pNew; }
    LUMNavAsgnLevelAssess* AsgnLevelAssess() const noexcept { return pAsgnLevelAssess; }

    const TCHAR* Label() override { return TEXT("Assignments"); }
    // An empty course without plug-in grading gets a category and a heading
    // for manual entry first; then the subtree.
    void InitFields() override;
    // The list has no pane.
    void Select(bool bSelected) override;
    // Selects the category placeholder, which the tree never makes: the
    // tree's selection is cleared.
    void ItemNew() override;

protected:
    // "New Assignment Item ..." under the last heading, without plug-in grading.
    void TailBuild() override;
    void TailPrune() override;

    LUMNavAsgnCategoryNew* pNew = nullptr;
    // The list's level node: declared like the task list's, made by nothing.
    LUMNavAsgnLevelAssess* pAsgnLevelAssess = nullptr;
};

class LUMNavAsgnCategoryNew
    : public LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnCategoryList, LUMNavAsgnCategoryNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    // "pAsgnCategoryList==NULL" without one.
    LUMNavAsgnCategoryList* AsgnCategoryList() const;
    const TCHAR* Label() override { return TEXT("New Assignment Category ..."); }
};

class LUMNavAsgnCategory : public LUMNavFamilyCategory<LUMNavAsgnFamily> {
public:
    using LUMNavFamilyCategory::LUMNavFamilyCategory;

    LUMTRAKAsgnElem* AsgnElem() const noexcept { return pRecord; }
    LUMNavAsgnCategoryList* AsgnCategoryList() const noexcept { return pList; }

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override { return !LUMNavAsgnListProtected(); }
    LUMNavAsgnCategory* AsgnCategory() override { return this; }
    void ItemNew() override;
};

class LUMNavAsgnHeadingNew
    : public LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnCategory, LUMNavAsgnHeadingNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    const TCHAR* Label() override { return TEXT("New Assignment Heading ..."); }
    // "pAsgnCategory==NULL" without one.
    LUMNavAsgnCategory* AsgnCategory() override;
};

class LUMNavAsgnHeading : public LUMNavFamilyHeading<LUMNavAsgnFamily> {
public:
    using LUMNavFamilyHeading::LUMNavFamilyHeading;
    using LUMNavFamilyHeading::Add;

    // A new item: before the heading's last tree item (its placeholder,
    // when it has one), or last while a plug-in supplies the grading.
    void Add(LUMNavAsgnItem* pItem);
    LUMTRAKAsgnElem* AsgnElem() const noexcept { return pRecord; }

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    LUMNavAsgnCategory* AsgnCategory() override { return pCategory; }
    LUMNavAsgnHeading* AsgnHeading() override { return this; }
    void ItemNew() override;
};

class LUMNavAsgnItemNew : public LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnHeading, LUMNavAsgnItemNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    const TCHAR* Label() override { return TEXT("New Assignment Item ..."); }
    LUMNavAsgnHeading* AsgnHeading() override { return pOwnerNode; }
};

class LUMNavAsgnItem : public LUMNavFamilyItem<LUMNavAsgnFamily> {
public:
    using LUMNavFamilyItem::LUMNavFamilyItem;

    LUMTRAKAsgnElem* AsgnElem() const noexcept { return pRecord; }

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    // A writable list; with plug-in grading only an inactive item.
    bool DeleteAllowed() override;
    // A writable list, no plug-in grading, and a placeholder in the heading.
    bool NewAllowed() override;
    LUMNavAsgnCategory* AsgnCategory() override;
    LUMNavAsgnHeading* AsgnHeading() override { return pHeading; }
    LUMNavAsgnItem* AsgnItem() override { return this; }
    // Selects the heading's "New Assignment Item ...".
    void ItemNew() override;
};

// The assignments' level node: the levels of every assignment at once.
class LUMNavAsgnLevelAssess : public LUMNavLevelAssess {
public:
    LUMNavAsgnLevelAssess(LUMNavTreeView* pTreeView, LUMNavAsgnCategoryList* pList)
        : LUMNavLevelAssess(pTreeView, pList), pAsgnCategoryList(pList)
    {
    }
    LUMNavAsgnCategoryList* AsgnCategoryList() const noexcept { return pAsgnCategoryList; }
    const TCHAR* Label() override { return TEXT("Asgn Mastery Levels"); }
    LUMNavPtr NavPtr() override;

private:
    LUMNavAsgnCategoryList* pAsgnCategoryList;
};

extern template class LUMNavContextMenu<LUMTRAKAsgnElem>;
extern template class LUMNavFamilyList<LUMNavAsgnFamily>;
extern template class LUMNavFamilyCategory<LUMNavAsgnFamily>;
extern template class LUMNavFamilyHeading<LUMNavAsgnFamily>;
extern template class LUMNavFamilyItem<LUMNavAsgnFamily>;
extern template class LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnCategoryList, LUMNavAsgnCategoryNew>;
extern template class LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnCategory, LUMNavAsgnHeadingNew>;
extern template class LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnHeading, LUMNavAsgnItemNew>;
