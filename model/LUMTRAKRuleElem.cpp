/*
 * Loads rules, tests them against assignments and merges their per-task weights into the
 * assignments. Read hands ReadElem a length check, and Widen converts the old 8-bit layout, so the
 * matching code deals with one layout only. IsMatch joins the id and category tests, and
 * MatchesAny asks it over a list. Apply does no matching itself, so a caller has to ask IsMatch
 * first. An unknown type value ends in a thrown QLXFatalError pointer, not in a failed match.
 */
#include "model/LUMTRAKRuleElem.h"

#include <algorithm>
#include <cwctype>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXErrorLog.h"
#include "model/LUMTRAKAsgnElem.h"

// The texts are assigned by position, so their order must follow the members of LUMTRAKElemTexts.
const LUMTRAKElemTexts LUMTRAKRuleElem::kTexts = {
    TEXT("LUMTRAKRuleElem"),
    TEXT("RuleRef"),
    TEXT("Unable to find rule element reference for task: %u"),
    TEXT("RuleRef doubly assigned: %u"),
    TEXT("RuleRef already exists: %u"),
    TEXT("p==mapRuleRef.end()"),
    TEXT("iBufferSize!=pCourse->vTasks.size()*sizeof(LUMTRAKRuleRef::RULEREF)"),
    TEXT("pRuleRef==NULL"),
    TEXT("pCourse->vTasks.size()*sizeof(LUMTRAKRuleRef::RULEREF)!=uVarDataLength"),
    TEXT("Illegal RuleElem Format: %d"),
};

LUMTRAKRuleElem::~LUMTRAKRuleElem() = default;

LUMTRAKRuleElem::Data LUMTRAKRuleElem::Widen(const DataOld& o)
{
    Data n;
    // tReserved is not copied below, so this clearing is what gives it defined bytes.
    std::memset(&n, 0, sizeof(n));
    // The header is taken over as it is and still describes the old record.
    n.h = o.h;
    n.uRuleRefCount = o.uRuleRefCount;
    n.uRecordId = o.uRecordId;
    n.bIsModified = o.bIsModified;
    n.bIsInactive = o.bIsInactive;
    n.uType = o.uType;
    TextFromANSI(n.tExpr, o.tExpr);
    n.uCatType = o.uCatType;
    TextFromANSI(n.tCatExpr, o.tCatExpr);
    n.bSummarize = o.bSummarize;
    TextFromANSI(n.tSummarizeTitle, o.tSummarizeTitle);
    return n;
}

LUMTRAKRuleElem* LUMTRAKRuleElem::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                       const LUMTRAKRecordCourse& rCourse)
{
    size_t iTasks = rCourse.vTasks.size();
    auto check = [iTasks](const Data& n, uint32_t uLength) {
        // The references must fill the variable part exactly, one RULEREF per course task; a
        // single byte more or less refuses the record.
        if (uLength != iTasks * sizeof(LUMTRAKRuleRef::RULEREF))
            throw new QLXFatalError(TEXT("LUMTRAKRuleElem::Read()"),
                                    TEXT("Not enough references for rule element: %d.%s, %d.%s, %d, %d"),
                                    static_cast<int>(n.uType), QLXStringFromW(n.tExpr.Get()).c_str(), static_cast<int>(n.uCatType),
                                    QLXStringFromW(n.tCatExpr.Get()).c_str(), static_cast<int>(uLength), static_cast<int>(iTasks));
    };
    return ReadElem(rStream, rHeader, rCourse, check);
}

// The summarize title and the weights stay out of the key, so rules that differ only there get
// equal keys.
std::wstring LUMTRAKRuleElem::KeyString(wchar_t s) const
{
    std::wstring t = L"re";
    t += s;
    KeyAppendNumber(t, static_cast<int32_t>(d.uType), s);
    KeyAppendText(t, d.tExpr, s);
    KeyAppendNumber(t, static_cast<int32_t>(d.uCatType), s);
    KeyAppendText(t, d.tCatExpr, s);
    KeyAppendBool(t, d.bSummarize != 0, s);
    return t;
}

// The cheap state tests come first and cut the rest short: an unknown rule type throws only for an
// active assignment that is neither category nor heading.
bool LUMTRAKRuleElem::IsMatch(const LUMTRAKAsgnElem& rAsgn) const
{
    return !rAsgn.IsCategory() && !rAsgn.IsHeading() && rAsgn.IsActive() && IsMatchId(rAsgn) &&
           IsMatchCategory(rAsgn);
}

bool LUMTRAKRuleElem::IsMatchId(const LUMTRAKAsgnElem& rAsgn) const
{
    std::wstring tId = rAsgn.d.tId.Get();
    std::wstring tExpr = d.tExpr.Get();
    switch (d.uType) {
    case TypeExactly:
        return TextCompareNoCase(tId, tExpr) == 0;
    case TypeBeginsWith:
        // The length test keeps a short id from matching: id "AB" with "ABC" fails at 2 >= 3.
        return tId.size() >= tExpr.size() && TextCompareNoCaseN(tId.c_str(), tExpr.c_str(), tExpr.size()) == 0;
    case TypeContains:
        // Both sides are lowered because find is case-sensitive. An empty expression is found at
        // position 0 and so matches.
        return QLXStringLowered(tId).find(QLXStringLowered(tExpr)) != std::wstring::npos;
    case TypeEndsWith:
        // Compares the tail only: for "MATH101" and "101" it starts at 7 - 3 = 4. Without the
        // length test the subtraction would point before the text.
        return tId.size() >= tExpr.size() && TextCompareNoCase(tId.c_str() + tId.size() - tExpr.size(), tExpr.c_str()) == 0;
    case TypeRegularExpression:
        // IsMatchId runs once per assignment, so without this flag one rule would log a line for
        // each of them. The flag is per object.
        if (!bRegexReported) {
            bRegexReported = true;
            QLXErrorLogQuiet(TEXT("LUMTRAKRuleElem::IsMatchId()"),
                             TEXT("Rule not applied, regular expressions are not supported: %s"),
                             QLXStringFromW(Description()).c_str());
        }
        return false;
    case TypeAny:
        return true;
    default:
        throw new QLXFatalError(TEXT("LUMTRAKRuleElem::IsMatchId()"), TEXT("Unexpected Rule Type: %d, %s, %d, %s"),
                                static_cast<int>(d.uType), QLXStringFromW(tExpr).c_str(), static_cast<int>(d.uCatType),
                                QLXStringFromW(d.tCatExpr.Get()).c_str());
    }
}

// Type 0 ignores tCatExpr; type 1 wants the whole category text to be equal, ignoring case.
bool LUMTRAKRuleElem::IsMatchCategory(const LUMTRAKAsgnElem& rAsgn) const
{
    switch (d.uCatType) {
    case 0:
        return true;
    case 1:
        return TextCompareNoCase(rAsgn.d.tCategory.Get(), d.tCatExpr.Get()) == 0;
    default:
        throw new QLXFatalError(TEXT("LUMTRAKRuleElem::IsMatchCategory()"),
                                TEXT("Unexpected Rule Category Type: %d, %s, %d, %s"), static_cast<int>(d.uType),
                                QLXStringFromW(d.tExpr.Get()).c_str(), static_cast<int>(d.uCatType), QLXStringFromW(d.tCatExpr.Get()).c_str());
    }
}

// Stops at the first match and gives false for an empty list. The pointers must not be null.
bool LUMTRAKRuleElem::MatchesAny(const std::vector<LUMTRAKAsgnElem*>& vAsgnElems) const
{
    return std::any_of(vAsgnElems.begin(), vAsgnElems.end(), [this](const LUMTRAKAsgnElem* p) { return IsMatch(*p); });
}

void LUMTRAKRuleElem::Apply(const LUMTRAKRecordCourse& rCourse, LUMTRAKAsgnElem& rAsgn) const
{
    for (const LUMTRAKTask* pTask : rCourse.vTasks) {
        // Each course task needs a reference in the rule and, for nonzero weights, in the
        // assignment, since both results are used untested.
        uint32_t uRule = RuleRef(pTask->Id())->Value();
        // A zero weight leaves the assignment's value and flag as they were, so it cannot undo
        // another rule.
        if (uRule == 0)
            continue;
        LUMTRAKAsgnRef* pRef = rAsgn.AsgnRef(pTask->Id());
        pRef->ValueSet(std::max(pRef->Value(), uRule));
        // Set even when the old value wins: a rule weight of 5 against 8 keeps 8 and still sets
        // the flag.
        pRef->FlagSet(true);
    }
}

wchar_t* LUMTRAKRuleElem::TypeString(uint32_t uTypeValue, wchar_t* pBuffer, size_t iSize)
{
    // Indexed by the Type values of the enum, so 2 gives "Id Contains"; both must change together,
    // along with the limit of 6 below.
    static const wchar_t* aTexts[] = {L"Id Is Exactly", L"Id Begins With",        L"Id Contains",
                                      L"Id Ends With",  L"Id Regular Expression", L"Id Is Any Value"};
    if (uTypeValue < 6) {
        QLXFormatW(pBuffer, iSize, L"%s", aTexts[uTypeValue]);
        return pBuffer;
    }
    // The buffer is filled before the throw because the message quotes it.
    QLXFormatW(pBuffer, iSize, L"?(%d)", static_cast<int>(uTypeValue));
    throw new QLXFatalError(TEXT("LUMTRAKRuleElem::TypeString()"), TEXT("Illegal Type: %d, %s"),
                            static_cast<int>(uTypeValue), QLXStringFromW(pBuffer).c_str());
}

std::wstring LUMTRAKRuleElem::TypeText() const
{
    // The longest text, "Id Regular Expression", needs 22 characters with its terminator. The
    // return value is copied into a string before this array goes away.
    wchar_t a[32];
    return TypeString(d.uType, a, 32);
}

std::wstring LUMTRAKRuleElem::Description() const
{
    return TypeText() + L":" + d.tExpr.Get();
}

// Null gives false. Unlike KeyString, this leaves bSummarize out, so two rules can share a path
// and still have different keys.
bool LUMTRAKRuleElem::IsSamePath(const LUMTRAKRuleElem* p) const
{
    return p && d.uType == p->d.uType && TextCompareNoCase(d.tExpr.Get(), p->d.tExpr.Get()) == 0 &&
           d.uCatType == p->d.uCatType && TextCompareNoCase(d.tCatExpr.Get(), p->d.tCatExpr.Get()) == 0;
}
