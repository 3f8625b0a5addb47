// Per-task values: the small value that relates a task (or, for a grade, an
// assignment element) to another record of the course.  Each holds the key of
// what it relates to and one raw word whose top bit of the stored width marks
// a change not yet taken to the handheld.  Files and undo buffers carry the
// raw word, modified bit included.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Shared by the seven value classes; Mask and Modified are the value and
// modified bits of the class's word.
template <uint32_t Mask, uint32_t Modified>
class LUMTRAKValue {
public:
    static constexpr uint32_t ValueMask = Mask;
    static constexpr uint32_t ModifiedBit = Modified;

    LUMTRAKValue(uint32_t uKeyValue, uint32_t uRaw) noexcept : uKey(uKeyValue), uValue(uRaw) {}
    virtual ~LUMTRAKValue() = default;

    uint32_t Key() const noexcept { return uKey; }
    uint32_t Value() const noexcept { return uValue & Mask; }
    uint32_t ValueRaw() const noexcept { return uValue; }
    void ValueSetRaw(uint32_t uRaw) noexcept { uValue = uRaw; }
    // An edit: a different word is stored with the modified bit set.
    void ValueSet(uint32_t v) noexcept
    {
        if (v != uValue)
            uValue = v | Modified;
    }
    bool ModifiedClear() noexcept
    {
        if (!(uValue & Modified))
            return false;
        uValue &= ~Modified;
        return true;
    }
    bool IsModified() const noexcept { return (uValue & Modified) != 0; }

protected:
    uint32_t uKey;
    uint32_t uValue;
};

// A student's assessment of a task, a segment's, training plan's or
// articulation element's level for a task.
class LUMTRAKAssess : public LUMTRAKValue<0x7F, 0x80> {
public:
    using ASSESSREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    ~LUMTRAKAssess() override;
    uint32_t TaskId() const noexcept { return uKey; }
};

class LUMTRAKCurrRef : public LUMTRAKValue<0x7F, 0x80> {
public:
    using CURRREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    ~LUMTRAKCurrRef() override;
    uint32_t TaskId() const noexcept { return uKey; }
};

class LUMTRAKGapRef : public LUMTRAKValue<0x7F, 0x80> {
public:
    using GAPREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    ~LUMTRAKGapRef() override;
    uint32_t TaskId() const noexcept { return uKey; }
};

class LUMTRAKGridRef : public LUMTRAKValue<0x7F, 0x80> {
public:
    using GRIDREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    ~LUMTRAKGridRef() override;
    uint32_t TaskId() const noexcept { return uKey; }
};

// A student's grade for an assignment element: a whole percentage or one of
// the two special values.
class LUMTRAKGrade : public LUMTRAKValue<0x7FFFFFFF, 0x80000000> {
public:
    using GRADE = uint32_t;
    using LUMTRAKValue::LUMTRAKValue;
    ~LUMTRAKGrade() override;
    uint32_t AsgnId() const noexcept { return uKey; }

    static constexpr uint32_t ValueEx() noexcept { return 0x40000001; }
    static constexpr uint32_t ValueNG() noexcept { return 0x40000002; }
    void SetNG() noexcept { ValueSet(ValueNG()); }
    std::wstring ToString() const;
};

// A cross-walk from an assignment element to a task, in hundredths; bit 30
// marks a value the rules put there, bit 29 one converted from the rules.
class LUMTRAKAsgnRef : public LUMTRAKValue<0x00FFFFFF, 0x80000000> {
public:
    using ASGNREF = uint32_t;
    static constexpr int32_t ASGNREFSCALE = 100;
    using LUMTRAKValue::LUMTRAKValue;
    ~LUMTRAKAsgnRef() override;
    uint32_t TaskId() const noexcept { return uKey; }

    // Bits 24 to 30 survive an edit.
    void ValueSet(uint32_t v) noexcept
    {
        v &= 0x00FFFFFF;
        if (v == (uValue & 0x00FFFFFF))
            return;
        uValue = (uValue & 0x7F000000) | v | 0x80000000;
    }
    bool Flag() const noexcept { return (uValue & 0x40000000) != 0; }
    void FlagSet(bool b) noexcept { uValue = b ? (uValue | 0x40000000) : (uValue & ~0x40000000u); }
    bool Flag2() const noexcept { return (uValue & 0x20000000) != 0; }
    void Flag2Set(bool b) noexcept { uValue = b ? (uValue | 0x20000000) : (uValue & ~0x20000000u); }
    bool IsPartial() const noexcept { return Value() != 0 && Value() != static_cast<uint32_t>(ASGNREFSCALE); }
    // The value in hundredths as decimal text; ValueText marks rule-derived values with "r".
    std::wstring ValueToString() const;
    std::wstring ValueText() const;
};

class LUMTRAKRuleRef : public LUMTRAKValue<0x7FFFFFFF, 0x80000000> {
public:
    using RULEREF = uint32_t;
    using LUMTRAKValue::LUMTRAKValue;
    ~LUMTRAKRuleRef() override;
    uint32_t TaskId() const noexcept { return uKey; }
    std::wstring ValueToString() const;
};

// An owner's values, one per key.
using LUMTRAKAssessMap = std::map<uint32_t, std::unique_ptr<LUMTRAKAssess>>;
using LUMTRAKGradeMap = std::map<uint32_t, std::unique_ptr<LUMTRAKGrade>>;
