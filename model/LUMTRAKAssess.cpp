/*
 * Turns grades, task weights and rule values into display text; weights and rule values share one
 * formatter that scales by 100.
 */
#include "model/LUMTRAKAssess.h"

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXSCLI.h"
#include "framework/core/QLXStr.h"


std::wstring LUMTRAKGrade::ToString() const
{
    // Value drops the modified bit, so an edited grade still matches the special values; 85 gives
    // "85%".
    uint32_t v = Value();
    if (v == ValueEx())
        return L"Ex";
    if (v == ValueNG())
        return L"NG";
    return QLXStringFormatW(16, L"%u%%", v);
}

namespace {

std::wstring Hundredths(uint32_t uValue)
{
    TCHAR t[QLXSCLI::TextChars];
    return QLXStringToW(QLXSCLI(static_cast<LONG>(uValue), LUMTRAKAsgnRef::ASGNREFSCALE).Text(t));
}

} // namespace

std::wstring LUMTRAKAsgnRef::ValueToString() const
{
    return Hundredths(Value());
}

std::wstring LUMTRAKAsgnRef::ValueText() const
{
    return Flag() ? ValueToString() + L"r" : ValueToString();
}

std::wstring LUMTRAKRuleRef::ValueToString() const
{
    return Hundredths(Value());
}
