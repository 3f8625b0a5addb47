/*
 * Implements the run-time side of the typed node handle: names, checked conversions and
 * comparison, all generated from or steered by the selection table. A conversion to a node class
 * goes through Typed, which demands the exact selection type, while the conversion to LUMNavItem*
 * and the comparison look up their permission in kRows. Since kRows is indexed by selection type,
 * a compile-time check holds the table's rows to the order of their numbers. A refused use throws
 * a QLXFatalError by pointer.
 */
#include "nav/LUMNavSelection.h"

#include "framework/core/QLXError.h"

namespace {

struct Row {
    const TCHAR* pName;
    bool bToItem;
    bool bCompare;
};

// Row 0 stands for selNone, so a type is its own index. Its bCompare is false, which makes
// comparing two empty handles an error.
const Row kRows[kLUMNavSelectionTypes + 1] = {
    {TEXT("selNone"), true, false},
#define LUMNAV_ROW(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) {TEXT("sel") TEXT(#c), item != 0, eq != 0},
    LUMNAV_SELECTION_TABLE(LUMNAV_ROW)
#undef LUMNAV_ROW
};

// The tables indexed by selection type take the rows in their order.
constexpr bool RowsInOrder() noexcept
{
    // If rows 4 and 5 changed places, aValue[4] would be 5 and the build would stop, instead of
    // each kind silently taking the other's name and permissions.
    constexpr int aValue[] = {
        0,
#define LUMNAV_VALUE(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) v,
        LUMNAV_SELECTION_TABLE(LUMNAV_VALUE)
#undef LUMNAV_VALUE
    };
    for (int i = 0; i <= kLUMNavSelectionTypes; ++i)
        if (aValue[i] != i)
            return false;
    return true;
}
static_assert(RowsInOrder(), "the selection table's rows stand in the order of their values");

bool Known(int e) noexcept
{
    // Guards every index into kRows; needed because FromParts accepts any number as a type.
    return e >= 0 && e <= kLUMNavSelectionTypes;
}

} // namespace

const TCHAR* LUMNavSelectionName(int eType) noexcept
{
    return Known(eType) ? kRows[eType].pName : nullptr;
}

void* LUMNavPtr::Typed(SelectionType eWanted, const TCHAR* pLocation, const TCHAR* pName) const
{
    // The match is exact, with no regard to base classes: a Task List handle (74) does not convert
    // to LUMNavReport* (72). This keeps the cast from void* valid, as pNode was stored as a
    // pointer to exactly that class. An empty handle throws here too.
    if (eSelectionType != eWanted)
        throw new QLXFatalError(pLocation, TEXT("eSelectionType!=%s"), pName);
    return pNode;
}

// Four location texts carry no asterisk; the others name the class and "*()".
#define LUMNAV_LOCATION(c) TEXT("LUMNavPtr::") TEXT(#c) TEXT("*()")
#define LUMNAV_LOCATION_BARE(c) TEXT("LUMNavPtr::") TEXT(#c) TEXT("()")
// Pastes the conv column onto the macro name: 1 defines an operator, 0 expands to nothing,
// matching the declarations in the header.
#define LUMNAV_DEFINE(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) LUMNAV_DEFINE_##conv(c)
#define LUMNAV_DEFINE_0(c)
#define LUMNAV_DEFINE_1(c)                                                                         \
    LUMNavPtr::operator c*() const                                                                 \
    {                                                                                              \
        return static_cast<c*>(Typed(sel##c, LUMNavLocationOf(TEXT(#c), LUMNAV_LOCATION(c),        \
                                                              LUMNAV_LOCATION_BARE(c)),            \
                                     TEXT("sel") TEXT(#c)));                                       \
    }

namespace {

// LUMNavSeg gives "LUMNavPtr::LUMNavSeg*()", LUMNavRuleItem gives "LUMNavPtr::LUMNavRuleItem()".
// It must be defined before the table is expanded below, where the operators call it.
const TCHAR* LUMNavLocationOf(const TCHAR* pClass, const TCHAR* pStarred, const TCHAR* pBare) noexcept
{
    static const TCHAR* const kBare[] = {TEXT("LUMNavRuleItem"), TEXT("LUMNavRuleItemList"),
                                         TEXT("LUMNavRuleItemNew"), TEXT("LUMNavReportGapAnalysis")};
    for (const TCHAR* p : kBare)
        if (::lstrcmp(p, pClass) == 0)
            return pBare;
    return pStarred;
}

} // namespace

LUMNAV_SELECTION_TABLE(LUMNAV_DEFINE)
#undef LUMNAV_DEFINE_1
#undef LUMNAV_DEFINE_0
#undef LUMNAV_DEFINE

LUMNavPtr::operator LUMNavItem*() const
{
    if (eSelectionType == selNone)
        return nullptr;
    // Known has to be tested first, as it protects the index. A LUMNavTaskCategoryList handle ends
    // here with "Illegal Type: 5".
    if (!Known(eSelectionType) || !kRows[eSelectionType].bToItem)
        throw new QLXFatalError(TEXT("LUMNavPtr::operator LUMNavItem *()"), TEXT("Illegal Type: %d"),
                                static_cast<int>(eSelectionType));
    return pItem;
}

bool LUMNavPtr::operator==(const LUMNavPtr& rOther) const
{
    // Different types are unequal before any permission is looked up. Two LUMNavStudentNew handles
    // throw "Illegal Types: 15", but one compared with a LUMNavStudent handle is just false.
    if (eSelectionType != rOther.eSelectionType)
        return false;
    if (!Known(eSelectionType) || !kRows[eSelectionType].bCompare)
        throw new QLXFatalError(TEXT("LUMNavPtr::operator=="), TEXT("Illegal Types: %d"),
                                static_cast<int>(eSelectionType));
    return pNode == rOther.pNode;
}

bool LUMNavPtr::operator!=(LUMNavPtr tOther) const
{
    // Throws in the same cases as operator==.
    return !(*this == tOther);
}
