#include "model/LUMTRAKAssess.h"

#include "framework/core/QLXFormat.h"

LUMTRAKAssess::~LUMTRAKAssess() = default;
LUMTRAKCurrRef::~LUMTRAKCurrRef() = default;
LUMTRAKGapRef::~LUMTRAKGapRef() = default;
LUMTRAKGridRef::~LUMTRAKGridRef() = default;
LUMTRAKGrade::~LUMTRAKGrade() = default;
LUMTRAKAsgnRef::~LUMTRAKAsgnRef() = default;
LUMTRAKRuleRef::~LUMTRAKRuleRef() = default;

std::wstring LUMTRAKGrade::ToString() const
{
    uint32_t v = Value();
    if (v == ValueEx())
        return L"Ex";
    if (v == ValueNG())
        return L"NG";
    return QLXStringFormatW(16, L"%u%%", v);
}
