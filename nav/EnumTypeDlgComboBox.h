// Drop-down lists of the editing panes for the small enumerations of the
// course records (a course's career pathway, a student's attendance, a student
// set's year, a rule's two matching kinds).  Items are (value, text) pairs in
// display order; loading selects the item of the bound field's value and
// storing writes the chosen item's value back.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlgComboBox.h"

struct EnumTypeItem {
    uint32_t uValue;
    // Null: the text is the course header's name of the pathway.
    const wchar_t* pText;
};

struct EnumTypeTable {
    const EnumTypeItem* pItems;
    size_t iCount;
    int iWidth;
    const wchar_t* pToolTip;
};

extern const EnumTypeTable kEnumPathway;     // course header Pathway.ePathway
extern const EnumTypeTable kEnumAttendance;  // student eAttend
extern const EnumTypeTable kEnumStudentYear; // student set eYear
extern const EnumTypeTable kEnumRuleType;    // rule uType
extern const EnumTypeTable kEnumRuleCategory; // rule uCatType

// The text of a table's item (the pathway names come from the course header).
QLXString EnumTypeText(const EnumTypeItem& rItem);
// The width in characters that shows the table's longest text whole in the
// controls' font, and never less than the table's own width.
int EnumTypeFitChars(const EnumTypeTable& rTable);

template <class T, class Base>
class EnumTypeDlgComboBoxOf : public Base {
public:
    // The table's tool tip is taken when pToolTip is null, and its width
    // when iChars is 0.
    EnumTypeDlgComboBoxOf(T* pBound, const EnumTypeTable& rTable, const TCHAR* pToolTip = nullptr, DWORD iHelp = 0,
                          int iChars = 0)
        : Base(2, &iIndex, iChars > 0 ? iChars : rTable.iWidth, 5, pToolTip != nullptr ? pToolTip : rTable.pToolTip,
               iHelp),
          pValue(pBound), pTable(&rTable)
    {
    }

    void ItemsClear()
    {
        Base::StringsClear();
        vValues.clear();
    }
    void ItemAdd(T uValue, const TCHAR* pText)
    {
        vValues.push_back(uValue);
        Base::StringAdd(pText);
    }
    void Init() override
    {
        Base::Init();
        ItemsClear();
        for (size_t i = 0; i < pTable->iCount; ++i)
            ItemAdd(static_cast<T>(pTable->pItems[i].uValue), EnumTypeText(pTable->pItems[i]).c_str());
    }
    bool ValueSet(bool bFlag) override
    {
        const uint32_t uWanted = static_cast<uint32_t>(*pValue);
        for (size_t i = 0; i < vValues.size(); ++i)
            if (static_cast<uint32_t>(vValues[i]) == uWanted) {
                iIndex = static_cast<int>(i);
                return Base::ValueSet(bFlag);
            }
        throw new QLXFatalError(Location(), TEXT("Unknown Value: %d"), static_cast<int>(uWanted));
    }
    // Nothing chosen leaves the bound field as it was.
    void ValueGet() override
    {
        Base::ValueGet();
        if (iIndex >= 0 && static_cast<size_t>(iIndex) < vValues.size())
            *pValue = vValues[static_cast<size_t>(iIndex)];
    }

    int Index() const noexcept { return iIndex; }
    const std::vector<T>& Values() const noexcept { return vValues; }

private:
    static const TCHAR* Location() noexcept
    {
        return std::is_same_v<Base, QLXDlgComboBoxColor> ? TEXT("EnumTypeDlgComboBoxDO::ValueSet()")
                                                         : TEXT("EnumTypeDlgComboBox::ValueSet()");
    }

    int iIndex = -1;
    T* pValue;
    std::vector<T> vValues;
    const EnumTypeTable* pTable;
};

template <class T>
using EnumTypeDlgComboBox = EnumTypeDlgComboBoxOf<T, QLXDlgComboBox>;
// Shown in the display-only manner: the coloured combo box.
template <class T>
using EnumTypeDlgComboBoxDO = EnumTypeDlgComboBoxOf<T, QLXDlgComboBoxColor>;
