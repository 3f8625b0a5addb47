// The curriculum frameworks of a course in the navigation tree: the state
// standards its tasks are cross-walked to, "Curriculum Frameworks" with its
// categories, headings and items (academic standards).  The tree offers no
// New and no move; only a category can be deleted, with everything below
// it.  A subtree built from the course has no placeholder; the new-element
// panes add them.  Headings and items share one cross-walk buffer of their
// own.  The tree's order is the course's element order
// (LUMNavCourse::SortCurrElems).
#pragma once

#include <string>
#include <vector>

#include "model/LUMTRAKCurrElem.h"
#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavFamily.h"

class QLXDlgItem;
class LUMNavCurrCategoryList;
class LUMNavCurrCategoryNew;
class LUMNavCurrCategory;
class LUMNavCurrHeadingNew;
class LUMNavCurrHeading;
class LUMNavCurrItemNew;
class LUMNavCurrItem;

template <>
struct LUMNavCrossWalkKind<LUMTRAKCurrElem> {
    static constexpr uint32_t eType = CrossWalkImageType::TypeCurr;
    static const TCHAR* const pDeleteName;
    static const TCHAR* const aTexts[4];
    static void Parents(LUMTRAKCourse& rCourse);
    static bool HasLinks(LUMTRAKCourse& rCourse, LUMTRAKCurrElem& rElem);
    static void Copy(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem);
    static void Cut(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem);
    static void Delete(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem);
    static void Paste(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem);
};

struct LUMNavCurrFamily {
    using Record = LUMTRAKCurrElem;
    using List = LUMNavCurrCategoryList;
    using CategoryNew = LUMNavCurrCategoryNew;
    using Category = LUMNavCurrCategory;
    using HeadingNew = LUMNavCurrHeadingNew;
    using Heading = LUMNavCurrHeading;
    using ItemNew = LUMNavCurrItemNew;
    using Item = LUMNavCurrItem;
    using HeadingMenu = LUMNavContextMenu<LUMTRAKCurrElem>;
    using ItemMenu = LUMNavContextMenu<LUMTRAKCurrElem>;
    static constexpr SelectionType selList = selLUMNavCurrCategoryList;
    static constexpr SelectionType selCategoryNew = selLUMNavCurrCategoryNew;
    static constexpr SelectionType selCategory = selLUMNavCurrCategory;
    static constexpr SelectionType selHeadingNew = selLUMNavCurrHeadingNew;
    static constexpr SelectionType selHeading = selLUMNavCurrHeading;
    static constexpr SelectionType selItemNew = selLUMNavCurrItemNew;
    static constexpr SelectionType selItem = selLUMNavCurrItem;
    // A new node goes after its owner's last tree item, placeholder or not.
    static constexpr bool kBeforeTail = false;

    static std::vector<LUMTRAKCurrElem*>& Records(LUMTRAKCourse& rCourse);
    static bool IsCategory(const LUMTRAKCurrElem& r) noexcept { return r.IsCategory(); }
    static bool IsHeading(const LUMTRAKCurrElem& r) noexcept { return r.IsHeading() && !r.IsCategory(); }
    // No curriculum node reports the record's no-children flag.
    static bool NoChildren(const LUMTRAKCurrElem&) noexcept { return false; }
    static bool ItemBold(const LUMTRAKCurrElem&) noexcept { return false; }
    static bool Placeholders(LUMTRAKCourse&) noexcept { return false; }
    static LUMTRAKCurrElem* Forced(LUMTRAKCourse& rCourse, bool bCategory);
    // Categories and headings: the description; items: the printed id, one
    // blank and the description.
    static std::wstring Label(const LUMTRAKCurrElem& r);
};

// The curriculum list of the open course is write-protected now (the course
// read-only, or its curriculum bit set).
bool LUMNavCurrListProtected();

class LUMNavCurrCategoryList : public LUMNavFamilyList<LUMNavCurrFamily> {
public:
    LUMNavCurrCategoryList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse);
    ~LUMNavCurrCategoryList() override;

    LUMNavCurrCategoryNew* New() const noexcept { return pNew; }

    const TCHAR* Label() override { return TEXT("Curriculum Frameworks"); }
    // The list has no pane.
    void Select(bool bSelected) override;
    // Selects the category placeholder, which the tree never makes: the
    // tree's selection is cleared.
    void ItemNew() override;

protected:
    void TailPrune() override;

    LUMNavCurrCategoryNew* pNew = nullptr;
};

class LUMNavCurrCategoryNew
    : public LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrCategoryList, LUMNavCurrCategoryNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    // "pCurrCategoryList==NULL" without one.
    LUMNavCurrCategoryList* CurrCategoryList() const;
    const TCHAR* Label() override { return TEXT("New Curriculum Category ..."); }
};

class LUMNavCurrCategory : public LUMNavFamilyCategory<LUMNavCurrFamily> {
public:
    using LUMNavFamilyCategory::LUMNavFamilyCategory;

    LUMTRAKCurrElem* CurrElem() const noexcept { return pRecord; }
    LUMNavCurrCategoryList* CurrCategoryList() const noexcept { return pList; }

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override { return !LUMNavCurrListProtected(); }
    void MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown) override;
    LUMNavCurrCategory* CurrCategory() override { return this; }
    void ItemNew() override;
};

class LUMNavCurrHeadingNew
    : public LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrCategory, LUMNavCurrHeadingNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    const TCHAR* Label() override { return TEXT("New Curriculum Heading ..."); }
    // "pCurrCategory==NULL" without one.
    LUMNavCurrCategory* CurrCategory() override;
};

class LUMNavCurrHeading : public LUMNavFamilyHeading<LUMNavCurrFamily> {
public:
    using LUMNavFamilyHeading::LUMNavFamilyHeading;

    LUMTRAKCurrElem* CurrElem() const noexcept { return pRecord; }

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    void MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown) override;
    LUMNavCurrCategory* CurrCategory() override { return pCategory; }
    LUMNavCurrHeading* CurrHeading() override { return this; }
    void ItemNew() override;
};

class LUMNavCurrItemNew : public LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrHeading, LUMNavCurrItemNew> {
public:
    using LUMNavFamilyNew::LUMNavFamilyNew;
    const TCHAR* Label() override { return TEXT("New Curriculum Item ..."); }
    LUMNavCurrHeading* CurrHeading() override { return pOwnerNode; }
};

class LUMNavCurrItem : public LUMNavFamilyItem<LUMNavCurrFamily> {
public:
    using LUMNavFamilyItem::LUMNavFamilyItem;

    LUMTRAKCurrElem* CurrElem() const noexcept { return pRecord; }

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    void MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown) override;
    LUMNavCurrCategory* CurrCategory() override;
    LUMNavCurrHeading* CurrHeading() override { return pHeading; }
    LUMNavCurrItem* CurrItem() override { return this; }
    // Selects the heading's "New Curriculum Item ...".
    void ItemNew() override;
};

extern template class LUMNavContextMenu<LUMTRAKCurrElem>;
extern template class LUMNavFamilyList<LUMNavCurrFamily>;
extern template class LUMNavFamilyCategory<LUMNavCurrFamily>;
extern template class LUMNavFamilyHeading<LUMNavCurrFamily>;
extern template class LUMNavFamilyItem<LUMNavCurrFamily>;
extern template class LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrCategoryList, LUMNavCurrCategoryNew>;
extern template class LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrCategory, LUMNavCurrHeadingNew>;
extern template class LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrHeading, LUMNavCurrItemNew>;
