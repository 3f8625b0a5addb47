// The articulation list of a course ("Articulation Curriculum"): the
// categories, headings and items of an articulation agreement's outline.
// Like the gap and grid lists it shows, and deletes only whole categories;
// its headings as well as its items have an assess pane, and its items
// carry the articulation instance of the cross-walk menu, with a buffer of
// their own.  The course node builds the list in RefreshArtic.
#pragma once

#include <string>
#include <vector>

#include "model/LUMTRAKArtic.h"
#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavFixedFamily.h"

class LUMTRAKCourse;

template <>
struct LUMNavCrossWalkKind<LUMTRAKArtic> {
    static constexpr uint32_t eType = CrossWalkImageType::TypeArtic;
    static const TCHAR* const pDeleteName;
    static const TCHAR* const aTexts[4];
    // Only the tasks' parent links.
    static void Parents(LUMTRAKCourse& rCourse);
    // A non-zero articulation value for some task.
    static bool HasLinks(LUMTRAKCourse& rCourse, LUMTRAKArtic& rElem);
    static void Copy(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem);
    static void Cut(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem);
    static void Delete(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem);
    static void Paste(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem);
};

struct LUMNavArticFamily {
    using Record = LUMTRAKArtic;
    using List = LUMNavArticCategoryList;
    using CategoryNew = LUMNavArticCategoryNew;
    using Category = LUMNavArticCategory;
    using HeadingNew = LUMNavArticHeadingNew;
    using Heading = LUMNavArticHeading;
    using ItemNew = LUMNavArticItemNew;
    using Item = LUMNavArticItem;
    using HeadingMenu = void;
    using ItemMenu = LUMNavContextMenu<LUMTRAKArtic>;
    static constexpr SelectionType selList = selLUMNavArticCategoryList;
    static constexpr SelectionType selCategoryNew = selLUMNavArticCategoryNew;
    static constexpr SelectionType selCategory = selLUMNavArticCategory;
    static constexpr SelectionType selHeadingNew = selLUMNavArticHeadingNew;
    static constexpr SelectionType selHeading = selLUMNavArticHeading;
    static constexpr SelectionType selItemNew = selLUMNavArticItemNew;
    static constexpr SelectionType selItem = selLUMNavArticItem;
    static constexpr bool kBeforeTail = false;
    // A heading's assess pane may be left with an empty description.
    static constexpr bool kHeadingAlwaysChecked = false;
    static const TCHAR* const pItemNewLocation;
    static const TCHAR* const pItemNewMissing;

    static std::vector<LUMTRAKArtic*>& Records(LUMTRAKCourse& rCourse);
    static bool IsCategory(const LUMTRAKArtic& r) noexcept { return r.IsCategory(); }
    static bool IsHeading(const LUMTRAKArtic& r) noexcept { return r.IsHeading() && !r.IsCategory(); }
    static bool NoChildren(const LUMTRAKArtic&) noexcept { return false; }
    static bool ItemBold(const LUMTRAKArtic&) noexcept { return false; }
    static bool Placeholders(LUMTRAKCourse&) noexcept { return false; }
    static LUMTRAKArtic* Forced(LUMTRAKCourse& rCourse, bool bCategory);
    // Categories and headings: the description.  Items: the element's own
    // id text (no prefix), two blanks and the description.
    static std::wstring Label(const LUMTRAKArtic& r);
    // Not while the open course is read-only, as for gap categories.
    static bool CategoryDeletable();
};

class LUMNavArticCategoryList : public LUMNavFixedList<LUMNavArticFamily> {
public:
    using LUMNavFixedList::LUMNavFixedList;
    const TCHAR* Label() override { return TEXT("Articulation Curriculum"); }
};

class LUMNavArticCategoryNew
    : public LUMNavFixedNew<LUMNavArticFamily, LUMNavArticCategoryList, LUMNavArticCategoryNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    LUMNavArticCategoryList* ArticCategoryList() const;
    const TCHAR* Label() override { return TEXT("New Articulation Category ..."); }
};

class LUMNavArticCategory : public LUMNavFixedCategory<LUMNavArticFamily> {
public:
    using LUMNavFixedCategory::LUMNavFixedCategory;
    LUMNavArticCategoryList* ArticCategoryList() const noexcept { return pList; }
    LUMTRAKArtic* ArticElem() const noexcept { return pRecord; }
    LUMNavArticCategory* ArticCategory() override { return this; }
};

class LUMNavArticHeadingNew
    : public LUMNavFixedNew<LUMNavArticFamily, LUMNavArticCategory, LUMNavArticHeadingNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    const TCHAR* Label() override { return TEXT("New Articulation Heading ..."); }
    LUMNavArticCategory* ArticCategory() override;
};

class LUMNavArticHeading : public LUMNavFixedHeading<LUMNavArticFamily> {
public:
    using LUMNavFixedHeading::LUMNavFixedHeading;
    LUMTRAKArtic* ArticElem() const noexcept { return pRecord; }
    LUMNavArticCategory* ArticCategory() override { return pCategory; }
    LUMNavArticHeading* ArticHeading() override { return this; }
};

class LUMNavArticItemNew : public LUMNavFixedNew<LUMNavArticFamily, LUMNavArticHeading, LUMNavArticItemNew> {
public:
    using LUMNavFixedNew::LUMNavFixedNew;
    const TCHAR* Label() override { return TEXT("New Articulation Item ..."); }
    LUMNavArticHeading* ArticHeading() override { return pOwnerNode; }
};

class LUMNavArticItem : public LUMNavFixedItem<LUMNavArticFamily> {
public:
    using LUMNavFixedItem::LUMNavFixedItem;
    LUMTRAKArtic* ArticElem() const noexcept { return pRecord; }
    LUMNavArticCategory* ArticCategory() override { return pHeading->ArticCategory(); }
    LUMNavArticHeading* ArticHeading() override { return pHeading; }
    LUMNavArticItem* ArticItem() override { return this; }
};

extern template class LUMNavContextMenu<LUMTRAKArtic>;
extern template class LUMNavFamilyList<LUMNavArticFamily>;
extern template class LUMNavFamilyCategory<LUMNavArticFamily>;
extern template class LUMNavFamilyHeading<LUMNavArticFamily>;
extern template class LUMNavFamilyItem<LUMNavArticFamily>;
extern template class LUMNavFamilyNew<LUMNavArticFamily, LUMNavArticCategoryList, LUMNavArticCategoryNew>;
extern template class LUMNavFamilyNew<LUMNavArticFamily, LUMNavArticCategory, LUMNavArticHeadingNew>;
extern template class LUMNavFamilyNew<LUMNavArticFamily, LUMNavArticHeading, LUMNavArticItemNew>;
