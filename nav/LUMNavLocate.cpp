// LUMNavPtr::NavLoc and its searches: the node's index among its parent's
// children and, for headings and items, the indexes of the nodes above it.
#include "framework/core/QLXError.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavLocSupport.h"

namespace {

using Member = int32_t LUMNavLoc::*;

// One search: the class it accepts, the search of the level above (none at
// the top), the members it fills into a location and its not-found text.
// Every node's parent is the owner that made it (a list, a category or a
// heading), which the typed accessors and owning-list pointers also name.
struct Search {
    SelectionType eType;
    // Throws for a node of another class, so a search does not go on with a node of the wrong
    // level.
    void (*pAccept)(const LUMNavPtr&);
    // Chains an item search to its heading search and that one to its category search, where the
    // chain ends.
    const Search* pUpper;
    // Topmost level first. The number of entries must equal the length of the pUpper chain
    // including this search, because Find works out its own slot from it; entries left out are
    // null.
    Member aLevel[3];
    const TCHAR* pLocation;
    const TCHAR* pNotFound;
};

// cls gives both the enumerator, such as selLUMNavTaskItem, and the accepting test; the trailing
// arguments become aLevel.
#define LUMNAV_SEARCH(name, cls, upper, notfound, ...) \
    const Search k##name = {sel##cls, LUMNavLocAs<cls>, upper, {__VA_ARGS__}, TEXT("LUMNavPtr::") TEXT(#name) TEXT("()"), TEXT(notfound)};

// Each three-level family goes from category to item, because a search takes the address of the
// one above it, which has to be declared by then.
LUMNAV_SEARCH(FindCategory, LUMNavTaskCategory, nullptr, "Unable to find category", &LUMNavLoc::iCategory)
LUMNAV_SEARCH(FindHeading, LUMNavTaskHeading, &kFindCategory, "Unable to find heading within category",
              &LUMNavLoc::iCategory, &LUMNavLoc::iHeading)
LUMNAV_SEARCH(FindItem, LUMNavTaskItem, &kFindHeading, "Unable to find item within heading", &LUMNavLoc::iCategory,
              &LUMNavLoc::iHeading, &LUMNavLoc::iItem)
LUMNAV_SEARCH(FindStudent, LUMNavStudent, nullptr, "Unable to find student", &LUMNavLoc::iStudent)
LUMNAV_SEARCH(FindStudSet, LUMNavStudSet, nullptr, "Unable to find student set", &LUMNavLoc::iStudSet)
LUMNAV_SEARCH(FindSeg, LUMNavSeg, nullptr, "Unable to find segment", &LUMNavLoc::iSeg)
LUMNAV_SEARCH(FindTrain, LUMNavTrain, nullptr, "Unable to find training agreement", &LUMNavLoc::iTrain)
LUMNAV_SEARCH(FindCurrCategory, LUMNavCurrCategory, nullptr, "Unable to find curriculum category",
              &LUMNavLoc::iCurrCategory)
LUMNAV_SEARCH(FindCurrHeading, LUMNavCurrHeading, &kFindCurrCategory,
              "Unable to find curriculum heading within category", &LUMNavLoc::iCurrCategory,
              &LUMNavLoc::iCurrHeading)
LUMNAV_SEARCH(FindCurrItem, LUMNavCurrItem, &kFindCurrHeading,
              "Unable to find curriculum item within curriculum heading", &LUMNavLoc::iCurrCategory,
              &LUMNavLoc::iCurrHeading, &LUMNavLoc::iCurrItem)
LUMNAV_SEARCH(FindAsgnCategory, LUMNavAsgnCategory, nullptr, "Unable to find assignment category",
              &LUMNavLoc::iAsgnCategory)
LUMNAV_SEARCH(FindAsgnHeading, LUMNavAsgnHeading, &kFindAsgnCategory,
              "Unable to find assignment heading within category", &LUMNavLoc::iAsgnCategory,
              &LUMNavLoc::iAsgnHeading)
LUMNAV_SEARCH(FindAsgnItem, LUMNavAsgnItem, &kFindAsgnHeading,
              "Unable to find assignment item within assignment heading", &LUMNavLoc::iAsgnCategory,
              &LUMNavLoc::iAsgnHeading, &LUMNavLoc::iAsgnItem)
LUMNAV_SEARCH(FindRuleItem, LUMNavRuleItem, nullptr, "Unable to find rule item within rule item list",
              &LUMNavLoc::iRuleItem)
LUMNAV_SEARCH(FindGapCategory, LUMNavGapCategory, nullptr, "Unable to find gap category", &LUMNavLoc::iGapCategory)
LUMNAV_SEARCH(FindGapHeading, LUMNavGapHeading, &kFindGapCategory, "Unable to find gap heading within category",
              &LUMNavLoc::iGapCategory, &LUMNavLoc::iGapHeading)
LUMNAV_SEARCH(FindGapItem, LUMNavGapItem, &kFindGapHeading, "Unable to find gap item within gap heading",
              &LUMNavLoc::iGapCategory, &LUMNavLoc::iGapHeading, &LUMNavLoc::iGapItem)
LUMNAV_SEARCH(FindGridCategory, LUMNavGridCategory, nullptr, "Unable to find grid category",
              &LUMNavLoc::iGridCategory)
LUMNAV_SEARCH(FindGridHeading, LUMNavGridHeading, &kFindGridCategory, "Unable to find grid heading within category",
              &LUMNavLoc::iGridCategory, &LUMNavLoc::iGridHeading)
LUMNAV_SEARCH(FindGridItem, LUMNavGridItem, &kFindGridHeading, "Unable to find grid item within grid heading",
              &LUMNavLoc::iGridCategory, &LUMNavLoc::iGridHeading, &LUMNavLoc::iGridItem)
LUMNAV_SEARCH(FindArticCategory, LUMNavArticCategory, nullptr, "Unable to find articulation category",
              &LUMNavLoc::iArticCategory)
LUMNAV_SEARCH(FindArticHeading, LUMNavArticHeading, &kFindArticCategory,
              "Unable to find articulation heading within category", &LUMNavLoc::iArticCategory,
              &LUMNavLoc::iArticHeading)
LUMNAV_SEARCH(FindArticItem, LUMNavArticItem, &kFindArticHeading,
              "Unable to find articulation item within articulation heading", &LUMNavLoc::iArticCategory,
              &LUMNavLoc::iArticHeading, &LUMNavLoc::iArticItem)
LUMNAV_SEARCH(FindYear, LUMNavYear, nullptr, "Unable to find year", &LUMNavLoc::iYear)
LUMNAV_SEARCH(FindInstructor, LUMNavInstructor, nullptr, "Unable to find instructor", &LUMNavLoc::iInstructor)
LUMNAV_SEARCH(FindReport, LUMNavReport, nullptr, "iReport>=pReportList->ItemCount()", &LUMNavLoc::iReport)
#undef LUMNAV_SEARCH

const Search* const kSearches[] = {
    &kFindCategory,     &kFindHeading,     &kFindItem,         &kFindStudent,      &kFindStudSet,
    &kFindSeg,          &kFindTrain,       &kFindCurrCategory, &kFindCurrHeading,  &kFindCurrItem,
    &kFindAsgnCategory, &kFindAsgnHeading, &kFindAsgnItem,     &kFindRuleItem,     &kFindGapCategory,
    &kFindGapHeading,   &kFindGapItem,     &kFindGridCategory, &kFindGridHeading,  &kFindGridItem,
    &kFindArticCategory, &kFindArticHeading, &kFindArticItem,  &kFindYear,         &kFindInstructor,
};

// Takes the enumerators from selLUMNavReportTaskList to selLUMNavReportArtic as one unbroken run:
// a new report kind must be placed inside it, and any other kind of node placed there would be
// treated as a report.
bool IsReport(SelectionType e) noexcept
{
    return e == selLUMNavReport || (e >= selLUMNavReportTaskList && e <= selLUMNavReportArtic);
}

// Fills pIndex[0] up to the search's own level for the node t: first the
// levels above from its parent's handle, then its own index among the
// parent's children.  Children of other kinds (placeholders) never match.
void Find(const LUMNavPtr& t, const Search& s, int32_t* const* pIndex)
{
    // Every report kind is a report node of its list.
    if (!(s.eType == selLUMNavReport && IsReport(t.eSelectionType)))
        s.pAccept(t);
    // A node without a parent has no index, so it fails with the same text as a node its parent
    // does not list.
    LUMNavItem* pParent = t.Item()->Parent();
    if (pParent == nullptr)
        throw new QLXFatalError(s.pLocation, TEXT("%s"), s.pNotFound);
    int iLevel = 0;
    // For the third item of heading 0 in category 1, the calls go item, heading, category, and the
    // slots then fill from the top: 1, then 0, then 2.
    if (s.pUpper != nullptr) {
        // Checks the ancestry as well: the upper search's pAccept throws when the parent is not of
        // the class that the level above needs.
        Find(pParent->NavPtr(), *s.pUpper, pIndex);
        // Three members mean an item, which fills slot 2; any other search with one above it fills
        // slot 1. A top search keeps slot 0.
        iLevel = s.aLevel[2] != nullptr ? 2 : 1;
    }
    // Counts directly in the caller's variable, so a match leaves the index there. If no child
    // matches, the variable is left at the child count when the error is thrown.
    int32_t& i = *pIndex[iLevel];
    // Placeholders do not match but still count: with one in front, the first real node gets index
    // 1. ItemPtr passes the same number to Item, so both directions agree.
    for (i = 0; static_cast<unsigned>(i) < pParent->ChildCount(); ++i)
        if (!(pParent->Item(static_cast<unsigned>(i))->NavPtr() != t))
            return;
    throw new QLXFatalError(s.pLocation, TEXT("%s"), s.pNotFound);
}

const Search* SearchOf(SelectionType e) noexcept
{
    // Must be tested separately, since kFindReport is not listed in kSearches; all report kinds
    // share it.
    if (IsReport(e))
        return &kFindReport;
    for (const Search* p : kSearches)
        if (p->eType == e)
            return p;
    return nullptr;
}

} // namespace

LUMNavLoc LUMNavPtr::NavLoc() const
{
    LUMNavLoc r;
    // Returned with every member at -1, which ItemPtr resolves to the course node.
    if (LUMNavCourseLevel(eSelectionType))
        return r;
    const Search* p = SearchOf(eSelectionType);
    if (p == nullptr)
        throw new QLXFatalError(TEXT("LUMNavPtr::NavLoc()"), TEXT("Uninterpreted Type: %d"),
                                static_cast<int>(eSelectionType));
    // Find writes through pointers, so the same code can fill a location here and separate
    // integers in the methods below. Slots beyond the search's levels stay null and are not
    // touched.
    int32_t* aIndex[3] = {};
    for (int i = 0; i < 3 && p->aLevel[i] != nullptr; ++i)
        aIndex[i] = &(r.*(p->aLevel[i]));
    // Fills r through aIndex; when Find throws, r is dropped and no half-filled location gets out.
    Find(*this, *p, aIndex);
    return r;
}

// The array must have as many entries as the search has levels: Find does not know its size and
// would write past the end of a shorter one.
#define LUMNAV_FIND1(name)                                  \
    void LUMNavPtr::name(int32_t& i0) const                 \
    {                                                       \
        int32_t* a[] = {&i0};                               \
        Find(*this, k##name, a);                            \
    }
#define LUMNAV_FIND2(name)                                  \
    void LUMNavPtr::name(int32_t& i0, int32_t& i1) const    \
    {                                                       \
        int32_t* a[] = {&i0, &i1};                          \
        Find(*this, k##name, a);                            \
    }
// i0, i1 and i2 take the category, heading and item index. When only the last search fails, i0 and
// i1 have already been overwritten.
#define LUMNAV_FIND3(name)                                             \
    void LUMNavPtr::name(int32_t& i0, int32_t& i1, int32_t& i2) const  \
    {                                                                  \
        int32_t* a[] = {&i0, &i1, &i2};                                \
        Find(*this, k##name, a);                                       \
    }
// The digit has to match the number of members given to the search of the same name above; the
// compiler does not check it.
LUMNAV_FIND1(FindCategory)
LUMNAV_FIND2(FindHeading)
LUMNAV_FIND3(FindItem)
LUMNAV_FIND1(FindStudent)
LUMNAV_FIND1(FindStudSet)
LUMNAV_FIND1(FindSeg)
LUMNAV_FIND1(FindTrain)
LUMNAV_FIND1(FindCurrCategory)
LUMNAV_FIND2(FindCurrHeading)
LUMNAV_FIND3(FindCurrItem)
LUMNAV_FIND1(FindAsgnCategory)
LUMNAV_FIND2(FindAsgnHeading)
LUMNAV_FIND3(FindAsgnItem)
LUMNAV_FIND1(FindRuleItem)
LUMNAV_FIND1(FindGapCategory)
LUMNAV_FIND2(FindGapHeading)
LUMNAV_FIND3(FindGapItem)
LUMNAV_FIND1(FindGridCategory)
LUMNAV_FIND2(FindGridHeading)
LUMNAV_FIND3(FindGridItem)
LUMNAV_FIND1(FindArticCategory)
LUMNAV_FIND2(FindArticHeading)
LUMNAV_FIND3(FindArticItem)
LUMNAV_FIND1(FindYear)
LUMNAV_FIND1(FindInstructor)
LUMNAV_FIND1(FindReport)
#undef LUMNAV_FIND1
#undef LUMNAV_FIND2
#undef LUMNAV_FIND3
