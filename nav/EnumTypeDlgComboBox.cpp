/*
 * Supplies the value and text tables behind the enumeration drop-downs, and works out their texts
 * and widths. The position in a table is the display order, while uValue is what goes into the
 * bound field, so rows may be reordered without changing stored data.
 */
#include "nav/EnumTypeDlgComboBox.h"

#include <algorithm>

#include "framework/ui/QLXDlgText.h"
#include "model/LUMTRAKHeader.h"

namespace {

// The null texts are looked up by EnumTypeText. Value 6 is shown second, right after the empty
// entry for 0.
const EnumTypeItem kPathwayItems[] = {{0, nullptr}, {6, nullptr}, {1, nullptr}, {2, nullptr},
                                      {3, nullptr}, {4, nullptr}, {5, nullptr}};
const EnumTypeItem kAttendanceItems[] = {
    {1, L"Excellent"}, {2, L"Good"}, {3, L"Fair"}, {4, L"Poor"}, {0, L"Non-Assessed"}};
const EnumTypeItem kStudentYearItems[] = {{0, L"Any"}, {1, L"First"}, {2, L"Second"}, {3, L"Third"}, {4, L"Fourth"}};
// 4 is not a matching kind.
const EnumTypeItem kRuleTypeItems[] = {{0, L"Id Is Exactly"},
                                       {1, L"Id Begins With ..."},
                                       {2, L"Id Contains ..."},
                                       {3, L"Id Ends With ..."},
                                       {5, L"Id Is Any Value"}};
const EnumTypeItem kRuleCategoryItems[] = {{0, L"Category Is Any Value"}, {1, L"Category Is Exactly"}};

} // namespace

const EnumTypeTable kEnumPathway{kPathwayItems, QLXCount(kPathwayItems), 27, L"Career Pathway for Course"};
const EnumTypeTable kEnumAttendance{kAttendanceItems, QLXCount(kAttendanceItems), 15, L"Student Attendance"};
const EnumTypeTable kEnumStudentYear{kStudentYearItems, QLXCount(kStudentYearItems), 15, L"Student Year"};
const EnumTypeTable kEnumRuleType{kRuleTypeItems, QLXCount(kRuleTypeItems), 15, nullptr};
const EnumTypeTable kEnumRuleCategory{kRuleCategoryItems, QLXCount(kRuleCategoryItems), 15, nullptr};

QLXString EnumTypeText(const EnumTypeItem& rItem)
{
    if (rItem.pText != nullptr)
        return rItem.pText;
    // Zero gives an empty text without asking the course header for a name.
    return rItem.uValue == 0 ? QLXString() : LUMTRAKHeader::PathwayToString(rItem.uValue);
}

// Takes four dialog units to a character and adds four on each side of the text. A widest text of
// 100 units gives (100 + 8 + 3) / 4 = 27 characters, which beats a table width of 15; at 101 units
// it becomes 28.
int EnumTypeFitChars(const EnumTypeTable& rTable)
{
    int iWidest = 0;
    for (size_t i = 0; i < rTable.iCount; ++i)
        iWidest = std::max(iWidest, QLXDlgText::MeasureDU(EnumTypeText(rTable.pItems[i]).c_str()));
    // A character's room beside the text inside the box, rounded up.
    return std::max(rTable.iWidth, (iWidest + 2 * 4 + 3) / 4);
}
