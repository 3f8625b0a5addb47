// Rule elements: standing instructions that give every matching active
// assignment the rule's per-task weights.
#pragma once

#include <string>

#include "model/LUMTRAKElemRefs.h"
#include "model/LUMTRAKOutline.h"

// A declaration is enough here, as the class appears only behind references and pointers.
class LUMTRAKAsgnElem;

#pragma pack(push, 1)
// Record type 25.
struct LUMTRAKRuleElemData {
    LUMTRAKRecordHeader h;
    uint32_t uRuleRefCount;
    uint32_t uRecordId;
    uint8_t bIsModified;
    // With 8 + 4 + 4 + 1 + 1 bytes before it, uType falls on offset 18; without the packing it
    // would be padded to 20.
    uint8_t bIsInactive;
    // Holds one of the Type values below, but as a plain number, so a record can carry others;
    // IsMatchId throws on those.
    uint32_t uType;
    // 256 units of 16 bits take 512 bytes, which puts uCatType at 22 + 512 = 534.
    LUMTRAKWText<256> tExpr;
    // 0 accepts any category, 1 compares with tCatExpr, and other values make IsMatchCategory
    // throw.
    uint32_t uCatType;
    LUMTRAKWText<48> tCatExpr;
    uint8_t bSummarize;
    LUMTRAKWText<48> tSummarizeTitle;
    // A new field has to be taken out of these bytes so that the record stays at 731 + 59 = 790.
    uint8_t tReserved[59];
};
// Record type 24, 8-bit texts.
struct LUMTRAKRuleElemDataOld {
    LUMTRAKRecordHeader h;
    uint32_t uRuleRefCount;
    uint32_t uRecordId;
    uint8_t bIsModified;
    uint8_t bIsInactive;
    uint32_t uType;
    // The same number of characters as in the new layout at half the bytes, so offsets part from
    // here on: uCatType is at 278 instead of 534.
    LUMTRAKAText<256> tExpr;
    uint32_t uCatType;
    LUMTRAKAText<48> tCatExpr;
    uint8_t bSummarize;
    LUMTRAKAText<48> tSummarizeTitle;
    uint8_t tReserved[155];
};
#pragma pack(pop)

// The class passes itself to its base template, so the base can reach static members such as
// kTexts and Widen without virtual calls.
class LUMTRAKRuleElem : public LUMTRAKElem<LUMTRAKRuleElem, LUMTRAKRuleRef, uint32_t, LUMTRAKRuleElemData> {
public:
    using DataOld = LUMTRAKRuleElemDataOld;
    static constexpr uint32_t kRecordType = LUMTRAKRecordRuleElem;
    static constexpr uint32_t kRecordTypeOld = LUMTRAKRecordRuleElemOld;
    static const LUMTRAKElemTexts kTexts;

    using LUMTRAKElem::LUMTRAKElem;

    // These numbers are stored in uType and index the texts in TypeString, so existing ones must
    // not be renumbered.
    enum : uint32_t {
        TypeExactly = 0,
        TypeBeginsWith = 1,
        TypeContains = 2,
        TypeEndsWith = 3,
        TypeRegularExpression = 4,
        TypeAny = 5,
    };

    ~LUMTRAKRuleElem() override;

    static LUMTRAKRuleElem* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                 const LUMTRAKRecordCourse& rCourse);
    static Data Widen(const DataOld& rOld);
    std::wstring KeyString(wchar_t cSeparator) const override;

    // The result is writable although the method is const, so weights can be changed through a
    // const rule.
    LUMTRAKRuleRef* RuleRef(uint32_t uTaskId) const { return Find(uTaskId); }
    void RuleRefInit(const LUMTRAKRecordCourse& rCourse) { RefInit(rCourse); }
    void RuleRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iSize) const
    {
        RefSave(rCourse, pBuffer, iSize);
    }
    void RuleRefRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iSize)
    {
        RefRestore(rCourse, pBuffer, iSize);
    }
    bool IsRuleRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse); }

    bool IsMatch(const LUMTRAKAsgnElem& rAsgn) const;
    bool IsMatchId(const LUMTRAKAsgnElem& rAsgn) const;
    bool IsMatchCategory(const LUMTRAKAsgnElem& rAsgn) const;
    bool MatchesAny(const std::vector<LUMTRAKAsgnElem*>& vAsgnElems) const;
    // Weights combine by the larger value; the rule bit marks each one set.
    void Apply(const LUMTRAKRecordCourse& rCourse, LUMTRAKAsgnElem& rAsgn) const;
    // iSize counts characters, not bytes. The result is pBuffer itself, so it lives only as long
    // as the caller's buffer.
    static wchar_t* TypeString(uint32_t uTypeValue, wchar_t* pBuffer, size_t iSize);
    std::wstring TypeText() const;
    std::wstring Description() const;
    bool IsSamePath(const LUMTRAKRuleElem* pOther) const;

    // Not deleted by the destructor, so the parent's lifetime is managed elsewhere.
    LUMTRAKRuleElem* pParent = nullptr;

private:
    // Patterns of that type are not supported: such a rule matches nothing
    // and says so once.
    mutable bool bRegexReported = false;
};

// Pins the record layout at build time: a moved or resized field stops the build instead of
// shifting what is read from existing records.
static_assert(sizeof(LUMTRAKRuleElem::Data) == 790);
static_assert(offsetof(LUMTRAKRuleElem::Data, uRuleRefCount) == 8);
static_assert(offsetof(LUMTRAKRuleElem::Data, uRecordId) == 12);
static_assert(offsetof(LUMTRAKRuleElem::Data, bIsModified) == 16);
static_assert(offsetof(LUMTRAKRuleElem::Data, bIsInactive) == 17);
static_assert(offsetof(LUMTRAKRuleElem::Data, uType) == 18);
static_assert(offsetof(LUMTRAKRuleElem::Data, tExpr) == 22);
static_assert(offsetof(LUMTRAKRuleElem::Data, uCatType) == 534);
static_assert(offsetof(LUMTRAKRuleElem::Data, tCatExpr) == 538);
static_assert(offsetof(LUMTRAKRuleElem::Data, bSummarize) == 634);
static_assert(offsetof(LUMTRAKRuleElem::Data, tSummarizeTitle) == 635);
static_assert(offsetof(LUMTRAKRuleElem::Data, tReserved) == 731);

// The new record is 256 bytes larger: its three texts grew by 352 bytes while the reserved tail
// shrank by 155 - 59 = 96.
static_assert(sizeof(LUMTRAKRuleElem::DataOld) == 534);
static_assert(offsetof(LUMTRAKRuleElem::DataOld, uType) == 18);
static_assert(offsetof(LUMTRAKRuleElem::DataOld, tExpr) == 22);
static_assert(offsetof(LUMTRAKRuleElem::DataOld, uCatType) == 278);
static_assert(offsetof(LUMTRAKRuleElem::DataOld, tCatExpr) == 282);
static_assert(offsetof(LUMTRAKRuleElem::DataOld, bSummarize) == 330);
static_assert(offsetof(LUMTRAKRuleElem::DataOld, tSummarizeTitle) == 331);
static_assert(offsetof(LUMTRAKRuleElem::DataOld, tReserved) == 379);
