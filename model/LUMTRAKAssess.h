// Per-task values: the small value that relates a task (or, for a grade, an
// assignment element) to another record of the course.  Each holds the key of
// what it relates to and one raw word whose top bit of the stored width marks
// a change not yet taken to the handheld.  Files and undo buffers carry the
// raw word, modified bit included.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// Shared by the seven value classes; Mask and Modified are the value and
// modified bits of the class's word.  A value keeps only its stored width
// (one byte for the levels, four for grades and cross-walks), packed beside
// its key: a large course holds tens of millions of them.
template <uint32_t Mask, uint32_t Modified>
class __attribute__((packed)) LUMTRAKValue {
public:
    static constexpr uint32_t ValueMask = Mask;
    static constexpr uint32_t ModifiedBit = Modified;
    using Word = std::conditional_t<((Mask | Modified) <= 0xFFu), uint8_t, uint32_t>;

    LUMTRAKValue(uint32_t uKeyValue, uint32_t uRaw) noexcept : uKey(uKeyValue), uValue(static_cast<Word>(uRaw)) {}

    uint32_t Key() const noexcept { return uKey; }
    uint32_t Value() const noexcept { return uValue & Mask; }
    uint32_t ValueRaw() const noexcept { return uValue; }
    void ValueSetRaw(uint32_t uRaw) noexcept { uValue = static_cast<Word>(uRaw); }
    // An edit: a different word is stored with the modified bit set.
    void ValueSet(uint32_t v) noexcept
    {
        if (static_cast<Word>(v) != uValue)
            uValue = static_cast<Word>(v | Modified);
    }
    bool ModifiedClear() noexcept
    {
        if (!(uValue & Modified))
            return false;
        uValue = static_cast<Word>(uValue & ~Modified);
        return true;
    }
    bool IsModified() const noexcept { return (uValue & Modified) != 0; }

protected:
    uint32_t uKey;
    Word uValue;
};

// A student's assessment of a task, a segment's, training plan's or
// articulation element's level for a task.
class LUMTRAKAssess : public LUMTRAKValue<0x7F, 0x80> {
public:
    using ASSESSREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    uint32_t TaskId() const noexcept { return uKey; }
};

class LUMTRAKCurrRef : public LUMTRAKValue<0x7F, 0x80> {
public:
    using CURRREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    uint32_t TaskId() const noexcept { return uKey; }
};

class LUMTRAKGapRef : public LUMTRAKValue<0x7F, 0x80> {
public:
    using GAPREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    uint32_t TaskId() const noexcept { return uKey; }
};

class LUMTRAKGridRef : public LUMTRAKValue<0x7F, 0x80> {
public:
    using GRIDREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    uint32_t TaskId() const noexcept { return uKey; }
};

// A student's grade for an assignment element: a whole percentage or one of
// the two special values.
class LUMTRAKGrade : public LUMTRAKValue<0x7FFFFFFF, 0x80000000> {
public:
    using GRADE = uint32_t;
    using LUMTRAKValue::LUMTRAKValue;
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
    // The converted-from-rule mark: Apply Rules leaves such a value alone.
    bool Converted() const noexcept { return (uValue & 0x20000000) != 0; }
    void ConvertedSet(bool b) noexcept { uValue = b ? (uValue | 0x20000000) : (uValue & ~0x20000000u); }
    bool IsPartial() const noexcept { return Value() != 0 && Value() != static_cast<uint32_t>(ASGNREFSCALE); }
    // The value in hundredths as decimal text; ValueText marks rule-derived values with "r".
    std::wstring ValueToString() const;
    std::wstring ValueText() const;
};

class LUMTRAKRuleRef : public LUMTRAKValue<0x7FFFFFFF, 0x80000000> {
public:
    using RULEREF = uint32_t;
    using LUMTRAKValue::LUMTRAKValue;
    uint32_t TaskId() const noexcept { return uKey; }
    std::wstring ValueToString() const;
};

static_assert(sizeof(LUMTRAKAssess) == 5 && sizeof(LUMTRAKCurrRef) == 5 && sizeof(LUMTRAKGapRef) == 5 &&
              sizeof(LUMTRAKGridRef) == 5);
static_assert(sizeof(LUMTRAKGrade) == 8 && sizeof(LUMTRAKAsgnRef) == 8 && sizeof(LUMTRAKRuleRef) == 8);

// An owner's values, one per key, in key order.  A course holds one value
// per task for every student and element (millions in a large course), so
// they live side by side in one sorted array rather than one heap block
// each.  A pointer to a value stays good until a value is inserted into or
// erased from the same owner.
template <class V>
class LUMTRAKValueMap {
public:
    using iterator = typename std::vector<V>::iterator;
    using const_iterator = typename std::vector<V>::const_iterator;

    V* Find(uint32_t uKey) noexcept
    {
        auto it = LowerBound(uKey);
        return it != v.end() && it->Key() == uKey ? &*it : nullptr;
    }
    const V* Find(uint32_t uKey) const noexcept { return const_cast<LUMTRAKValueMap*>(this)->Find(uKey); }
    bool Contains(uint32_t uKey) const noexcept { return Find(uKey) != nullptr; }
    // False when the key is there already.
    bool Insert(uint32_t uKey, uint32_t uRaw)
    {
        auto it = LowerBound(uKey);
        if (it != v.end() && it->Key() == uKey)
            return false;
        v.insert(it, V(uKey, uRaw));
        return true;
    }
    bool Erase(uint32_t uKey) noexcept
    {
        auto it = LowerBound(uKey);
        if (it == v.end() || it->Key() != uKey)
            return false;
        v.erase(it);
        return true;
    }
    void Clear() noexcept { v.clear(); }
    void Reserve(size_t n) { v.reserve(n); }
    size_t Size() const noexcept { return v.size(); }
    bool Empty() const noexcept { return v.empty(); }

    // Filling from a record: Append in any key order, then Order once.
    void Append(uint32_t uKey, uint32_t uRaw) { v.emplace_back(uKey, uRaw); }
    // Puts the appended values in key order.  False, with the first such key,
    // when a key came twice; the store then keeps the value appended first.
    bool Order(uint32_t& uDuplicate)
    {
        auto less = [](const V& a, const V& b) { return a.Key() < b.Key(); };
        auto same = [](const V& a, const V& b) { return a.Key() == b.Key(); };
        // Keys mostly come rising: one pass finds them ordered and unique.
        if (std::adjacent_find(v.begin(), v.end(), [](const V& a, const V& b) { return !(a.Key() < b.Key()); }) ==
            v.end())
            return true;
        if (!std::is_sorted(v.begin(), v.end(), less))
            std::stable_sort(v.begin(), v.end(), less);
        auto it = std::adjacent_find(v.begin(), v.end(), same);
        if (it == v.end())
            return true;
        uDuplicate = it->Key();
        v.erase(std::unique(v.begin(), v.end(), same), v.end());
        return false;
    }

    // Calls f(i, value) for each position i of keys (Size() and [i]) whose
    // key has a value here: one walk when the keys never fall, a search
    // for each otherwise.
    template <class Keys, class F>
    void EachOf(const Keys& keys, bool bRising, F f) const
    {
        const size_t n = keys.Size();
        if (!bRising) {
            for (size_t i = 0; i < n; i++)
                if (const V* p = Find(keys[i]))
                    f(i, *p);
            return;
        }
        auto it = v.begin();
        for (size_t i = 0; i < n && it != v.end(); i++) {
            const uint32_t uKey = keys[i];
            while (it != v.end() && it->Key() < uKey)
                ++it;
            if (it != v.end() && it->Key() == uKey)
                f(i, *it);
        }
    }

    iterator begin() noexcept { return v.begin(); }
    iterator end() noexcept { return v.end(); }
    const_iterator begin() const noexcept { return v.begin(); }
    const_iterator end() const noexcept { return v.end(); }

private:
    iterator LowerBound(uint32_t uKey) noexcept
    {
        return std::lower_bound(v.begin(), v.end(), uKey, [](const V& a, uint32_t k) { return a.Key() < k; });
    }

    std::vector<V> v;
};

using LUMTRAKAssessMap = LUMTRAKValueMap<LUMTRAKAssess>;
using LUMTRAKGradeMap = LUMTRAKValueMap<LUMTRAKGrade>;
