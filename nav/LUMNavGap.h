// The gap-analysis ("Gap Analysis") and mastery-level grid ("Mastery Level
// Grid") lists of a course: categories, headings and items of gap and grid
// elements.  The two are one implementation (LUMNavGapGrid<Rec>) that
// differs in names, texts, types and panes, and in two points of the grid:
// its "Grid Mastery Levels" node after the categories and the protection of
// the grid list, which keeps Delete off its categories.  The course node
// makes a list only when the course holds elements of its kind.
#pragma once

#include <string>
#include <vector>

#include "model/LUMTRAKGapElem.h"
#include "nav/LUMNavFixedFamily.h"
#include "nav/LUMNavLevelAssess.h"

class LUMTRAKCourse;

// What gap and grid elements share as a family.
template <class Rec>
struct LUMNavGapGrid {
    using Record = Rec;
    using HeadingMenu = void;
    using ItemMenu = void;
    // Passed to Place when a category is added: the new one goes behind the tail nodes, not before
    // them.
    static constexpr bool kBeforeTail = false;
    // LUMNavFixedHeading hands this to LUMNavFixedLeave, so the description check runs on leaving
    // a heading in every pane mode. Items pass false there and are checked in edit mode only.
    static constexpr bool kHeadingAlwaysChecked = true;

    static bool IsCategory(const Rec& r) noexcept { return r.IsCategory(); }
    // A category may carry the heading flag as well, as the ones made by Forced do. Excluding it
    // here keeps an element from counting as both.
    static bool IsHeading(const Rec& r) noexcept { return r.IsHeading() && !r.IsCategory(); }
    static bool NoChildren(const Rec& r) noexcept { return r.NoChildren(); }
    // An item is bold when it can have no children. Categories and headings do not use this: they
    // are bold unless forced.
    static bool ItemBold(const Rec& r) noexcept { return r.NoChildren(); }
    // With false, the build adds no "New ..." node under a category or heading, whatever
    // NoChildren says.
    static bool Placeholders(LUMTRAKCourse&) noexcept { return false; }
    // Categories and headings: the description.  Items: the whole id text,
    // one blank and the description.
    static std::wstring Label(const Rec& r)
    {
        return r.IsHeading() || r.IsCategory() ? r.d.tDescription.Get() : r.IdStringAndDescription();
    }
    // A zero-filled element with the heading flag (and the category flag),
    // not in the course.
    static Rec* Forced(LUMTRAKCourse& rCourse, bool bCategory);
};

// Ties the shared templates to the gap classes. The templates compare a child's SelectionType with
// the constants below and then cast it to the class of the same level, so each constant has to
// belong to its class; a mismatch would cast a node to the wrong type.
struct LUMNavGapFamily : LUMNavGapGrid<LUMTRAKGapElem> {
    using List = LUMNavGapCategoryList;
    using CategoryNew = LUMNavGapCategoryNew;
    using Category = LUMNavGapCategory;
    using HeadingNew = LUMNavGapHeadingNew;
    using Heading = LUMNavGapHeading;
    using ItemNew = LUMNavGapItemNew;
    using Item = LUMNavGapItem;
    static constexpr SelectionType selList = selLUMNavGapCategoryList;
    static constexpr SelectionType selCategoryNew = selLUMNavGapCategoryNew;
    static constexpr SelectionType selCategory = selLUMNavGapCategory;
    static constexpr SelectionType selHeadingNew = selLUMNavGapHeadingNew;
    static constexpr SelectionType selHeading = selLUMNavGapHeading;
    static constexpr SelectionType selItemNew = selLUMNavGapItemNew;
    static constexpr SelectionType selItem = selLUMNavGapItem;
    // Location and text of the error that ItemNew throws when the heading has no item placeholder,
    // which is the case after a plain build.
    static const TCHAR* const pItemNewLocation;
    static const TCHAR* const pItemNewMissing;

    // Returns the course's own vector, not a copy: a change of order made through it changes the
    // course. The build reads it front to back, so its order decides which heading an item lands
    // under.
    static std::vector<LUMTRAKGapElem*>& Records(LUMTRAKCourse& rCourse);
    // Not while the open course is read-only: the list has no protection
    // of its own, and a delete there would be lost when the course closes.
    static bool CategoryDeletable();
};

// The grid's counterpart of LUMNavGapFamily, with the same rule that constants and classes must
// agree level by level.
struct LUMNavGridFamily : LUMNavGapGrid<LUMTRAKGridElem> {
    using List = LUMNavGridCategoryList;
    using CategoryNew = LUMNavGridCategoryNew;
    using Category = LUMNavGridCategory;
    using HeadingNew = LUMNavGridHeadingNew;
    using Heading = LUMNavGridHeading;
    using ItemNew = LUMNavGridItemNew;
    using Item = LUMNavGridItem;
    static constexpr SelectionType selList = selLUMNavGridCategoryList;
    static constexpr SelectionType selCategoryNew = selLUMNavGridCategoryNew;
    static constexpr SelectionType selCategory = selLUMNavGridCategory;
    static constexpr SelectionType selHeadingNew = selLUMNavGridHeadingNew;
    static constexpr SelectionType selHeading = selLUMNavGridHeading;
    static constexpr SelectionType selItemNew = selLUMNavGridItemNew;
    static constexpr SelectionType selItem = selLUMNavGridItem;
    static const TCHAR* const pItemNewLocation;
    static const TCHAR* const pItemNewMissing;

    // The course's own vector again, so the reference is valid only as long as the course is.
    static std::vector<LUMTRAKGridElem*>& Records(LUMTRAKCourse& rCourse);
    // Not while the grid list is write-protected (a read-only course is).
    static bool CategoryDeletable();
};

// ---- gap analysis

class LUMNavGapCategoryList : public LUMNavFixedList<LUMNavGapFamily> {
public:
    using LUMNavFixedList::LUMNavFixedList;
    // A fixed text, so it needs no stored string as the record-based labels do, and the pointer
    // stays valid.
    const TCHAR* Label() override { return TEXT("Gap Analysis"); }
};

// The class passes itself as the last argument so that the template's NavPtr can cast to it.
class LUMNavGapCategoryNew : public LUMNavFixedNew<LUMNavGapFamily, LUMNavGapCategoryList, LUMNavGapCategoryNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    // Never returns null: a placeholder without an owner throws a QLXFatalError instead.
    LUMNavGapCategoryList* GapCategoryList() const;
    const TCHAR* Label() override { return TEXT("New Gap Analysis Category ..."); }
};

class LUMNavGapCategory : public LUMNavFixedCategory<LUMNavGapFamily> {
public:
    using LUMNavFixedCategory::LUMNavFixedCategory;
    LUMNavGapCategoryList* GapCategoryList() const noexcept { return pList; }
    // May be a forced element, which is not among the course's records. Test IsForced before
    // treating it as one of them.
    LUMTRAKGapElem* GapElem() const noexcept { return pRecord; }
    // The overrides of this name let a caller start from different levels: a category answers with
    // itself, a heading with its parent, an item by way of its heading.
    LUMNavGapCategory* GapCategory() override { return this; }
};

class LUMNavGapHeadingNew : public LUMNavFixedNew<LUMNavGapFamily, LUMNavGapCategory, LUMNavGapHeadingNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    const TCHAR* Label() override { return TEXT("New Gap Analysis Heading ..."); }
    // Throws when the owner is missing, as GapCategoryList does for the category placeholder.
    LUMNavGapCategory* GapCategory() override;
};

class LUMNavGapHeading : public LUMNavFixedHeading<LUMNavGapFamily> {
public:
    using LUMNavFixedHeading::LUMNavFixedHeading;
    LUMTRAKGapElem* GapElem() const noexcept { return pRecord; }
    // Follows CategorySet, so after a move it gives the new category.
    LUMNavGapCategory* GapCategory() override { return pCategory; }
    LUMNavGapHeading* GapHeading() override { return this; }
};

class LUMNavGapItemNew : public LUMNavFixedNew<LUMNavGapFamily, LUMNavGapHeading, LUMNavGapItemNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    const TCHAR* Label() override { return TEXT("New Gap Analysis Item ..."); }
    // Gives the owner as it stands, without the check in Owner(), so the result is null for a
    // placeholder that has none.
    LUMNavGapHeading* GapHeading() override { return pOwnerNode; }
};

class LUMNavGapItem : public LUMNavFixedItem<LUMNavGapFamily> {
public:
    using LUMNavFixedItem::LUMNavFixedItem;
    LUMTRAKGapElem* GapElem() const noexcept { return pRecord; }
    // Goes through the heading and stores no category of its own, so the answer stays right when
    // the heading changes category.
    LUMNavGapCategory* GapCategory() override { return pHeading->GapCategory(); }
    LUMNavGapHeading* GapHeading() override { return pHeading; }
    LUMNavGapItem* GapItem() override { return this; }
};

// The gap family's level node: declared like the grid's, made by nothing.
class LUMNavGapLevelAssess : public LUMNavLevelAssess {
public:
    LUMNavGapLevelAssess(LUMNavTreeView* pTreeView, LUMNavGapCategoryList* pList) : LUMNavLevelAssess(pTreeView, pList) {}
    const TCHAR* Label() override { return TEXT("Gap Mastery Levels"); }
    LUMNavPtr NavPtr() override;
};

// ---- mastery grid

class LUMNavGridCategoryList : public LUMNavFixedList<LUMNavGridFamily> {
public:
    using LUMNavFixedList::LUMNavFixedList;
    // Needed because the level node is no child in vItems and the base class knows only its own
    // pNew.
    ~LUMNavGridCategoryList() override;
    const TCHAR* Label() override { return TEXT("Mastery Level Grid"); }
    // Null before the list is built and again after it is pruned, so test it before use.
    LUMNavGridLevelAssess* GridLevelAssess() const noexcept { return pGridLevelAssess; }

protected:
    // "Grid Mastery Levels" after the categories, a tree item only.
    void TailBuild() override;
    // Drops both the placeholder and the level node; the fields are null afterwards, and a later
    // TailBuild can start afresh.
    void TailPrune() override;

    // Set by TailBuild and cleared by TailDrop. The list is responsible for this node until one of
    // its clean-up steps has run.
    LUMNavGridLevelAssess* pGridLevelAssess = nullptr;
};

class LUMNavGridCategoryNew
    : public LUMNavFixedNew<LUMNavGridFamily, LUMNavGridCategoryList, LUMNavGridCategoryNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    // Throws on a missing owner and so never returns null.
    LUMNavGridCategoryList* GridCategoryList() const;
    const TCHAR* Label() override { return TEXT("New Grid Category ..."); }
};

class LUMNavGridCategory : public LUMNavFixedCategory<LUMNavGridFamily> {
public:
    using LUMNavFixedCategory::LUMNavFixedCategory;
    LUMNavGridCategoryList* GridCategoryList() const noexcept { return pList; }
    // As with gap elements, this may be a forced element that the course does not hold.
    LUMTRAKGridElem* GridElem() const noexcept { return pRecord; }
    LUMNavGridCategory* GridCategory() override { return this; }
};

class LUMNavGridHeadingNew : public LUMNavFixedNew<LUMNavGridFamily, LUMNavGridCategory, LUMNavGridHeadingNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    const TCHAR* Label() override { return TEXT("New Grid Heading ..."); }
    // Resolves the category through the owner, so a pane for a new heading can learn where it
    // belongs; a missing owner throws.
    LUMNavGridCategory* GridCategory() override;
};

class LUMNavGridHeading : public LUMNavFixedHeading<LUMNavGridFamily> {
public:
    using LUMNavFixedHeading::LUMNavFixedHeading;
    LUMTRAKGridElem* GridElem() const noexcept { return pRecord; }
    // The direct parent, updated by CategorySet.
    LUMNavGridCategory* GridCategory() override { return pCategory; }
    LUMNavGridHeading* GridHeading() override { return this; }
};

class LUMNavGridItemNew : public LUMNavFixedNew<LUMNavGridFamily, LUMNavGridHeading, LUMNavGridItemNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    const TCHAR* Label() override { return TEXT("New Grid Item ..."); }
    // Unchecked, like the gap item placeholder: null when there is no owner.
    LUMNavGridHeading* GridHeading() override { return pOwnerNode; }
};

class LUMNavGridItem : public LUMNavFixedItem<LUMNavGridFamily> {
public:
    using LUMNavFixedItem::LUMNavFixedItem;
    LUMTRAKGridElem* GridElem() const noexcept { return pRecord; }
    // Asks the heading each time, so no second link has to be kept up to date.
    LUMNavGridCategory* GridCategory() override { return pHeading->GridCategory(); }
    LUMNavGridHeading* GridHeading() override { return pHeading; }
    LUMNavGridItem* GridItem() override { return this; }
};

// The tail node of the grid list. It has no element record, and LUMNavFamilySort passes over what
// is not a category, so it does not affect the order of the course's elements.
class LUMNavGridLevelAssess : public LUMNavLevelAssess {
public:
    LUMNavGridLevelAssess(LUMNavTreeView* pTreeView, LUMNavGridCategoryList* pList)
        : LUMNavLevelAssess(pTreeView, pList)
    {
    }
    const TCHAR* Label() override { return TEXT("Grid Mastery Levels"); }
    // Defined in the source file and passes this with its exact type, so the main window can tell
    // this node from other level nodes.
    LUMNavPtr NavPtr() override;
};

// Keeps files that include this header from instantiating these classes themselves: the bodies are
// compiled once, in the family's source file. A new placeholder or node template needs a line here
// and its partner there.
extern template class LUMNavFamilyList<LUMNavGapFamily>;
extern template class LUMNavFamilyCategory<LUMNavGapFamily>;
extern template class LUMNavFamilyHeading<LUMNavGapFamily>;
extern template class LUMNavFamilyItem<LUMNavGapFamily>;
extern template class LUMNavFamilyNew<LUMNavGapFamily, LUMNavGapCategoryList, LUMNavGapCategoryNew>;
extern template class LUMNavFamilyNew<LUMNavGapFamily, LUMNavGapCategory, LUMNavGapHeadingNew>;
extern template class LUMNavFamilyNew<LUMNavGapFamily, LUMNavGapHeading, LUMNavGapItemNew>;

// The same arrangement for the grid's seven classes.
extern template class LUMNavFamilyList<LUMNavGridFamily>;
extern template class LUMNavFamilyCategory<LUMNavGridFamily>;
extern template class LUMNavFamilyHeading<LUMNavGridFamily>;
extern template class LUMNavFamilyItem<LUMNavGridFamily>;
extern template class LUMNavFamilyNew<LUMNavGridFamily, LUMNavGridCategoryList, LUMNavGridCategoryNew>;
extern template class LUMNavFamilyNew<LUMNavGridFamily, LUMNavGridCategory, LUMNavGridHeadingNew>;
extern template class LUMNavFamilyNew<LUMNavGridFamily, LUMNavGridHeading, LUMNavGridItemNew>;
