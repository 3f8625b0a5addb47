// Per-task values: the small value that relates a task (or, for a grade, an
// assignment element) to another record of the course.  Each holds the key of
// what it relates to and one raw word whose top bit of the stored width marks
// a change not yet taken to the handheld.  Files and undo buffers carry the
// raw word, modified bit included.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Shared by the seven value classes; Mask and Modified are the value and
// modified bits of the class's word.  A value keeps only its stored width
// (one byte for the levels, four for grades and cross-walks): a large course
// holds tens of millions of them.
template <uint32_t Mask, uint32_t Modified>
class __attribute__((packed)) LUMTRAKValueWord {
public:
    static constexpr uint32_t ValueMask = Mask;
    static constexpr uint32_t ModifiedBit = Modified;
    using Word = std::conditional_t<((Mask | Modified) <= 0xFFu), uint8_t, uint32_t>;

    explicit LUMTRAKValueWord(uint32_t uRaw) noexcept : uValue(static_cast<Word>(uRaw)) {}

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
    Word uValue;
};

// A value with the key of what it relates to, packed beside it.
template <uint32_t Mask, uint32_t Modified>
class __attribute__((packed)) LUMTRAKValue : public LUMTRAKValueWord<Mask, Modified> {
public:
    LUMTRAKValue(uint32_t uKeyValue, uint32_t uRaw) noexcept : LUMTRAKValueWord<Mask, Modified>(uRaw), uKey(uKeyValue)
    {
    }

    uint32_t Key() const noexcept { return uKey; }

protected:
    uint32_t uKey;
};

// A student's assessment of a task, a segment's, training plan's or
// articulation element's level for a task.
class LUMTRAKAssess : public LUMTRAKValue<0x7F, 0x80> {
public:
    using ASSESSREF = uint8_t;
    using LUMTRAKValue::LUMTRAKValue;
    uint32_t TaskId() const noexcept { return uKey; }
};

// A curriculum element's cross-walk level for a task.  It holds no key: an
// element has one for every task of the course, and its map keeps the task
// ids once for each run of consecutive ids (LUMTRAKRunMap).
class LUMTRAKCurrRef : public LUMTRAKValueWord<0x7F, 0x80> {
public:
    using CURRREF = uint8_t;
    using LUMTRAKValueWord::LUMTRAKValueWord;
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

static_assert(sizeof(LUMTRAKCurrRef) == 1);
static_assert(sizeof(LUMTRAKAssess) == 5 && sizeof(LUMTRAKGapRef) == 5 &&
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
    // A value of uRaw for each of the rising keys, in one pass over the
    // owner's values from the end, in the room a delete left (no new block
    // when the owner held them before).  False, with the first key already
    // here, when one is: nothing is inserted then.
    bool InsertEach(const std::vector<uint32_t>& vKeys, uint32_t uRaw, uint32_t& uPresent)
    {
        for (uint32_t k : vKeys) {
            if (Contains(k)) {
                uPresent = k;
                return false;
            }
        }
        size_t i = v.size(), j = vKeys.size();
        v.resize(i + j, V(0, 0));
        for (size_t o = v.size(); j > 0;) {
            if (i > 0 && v[i - 1].Key() > vKeys[j - 1])
                v[--o] = v[--i];
            else
                v[--o] = V(vKeys[--j], uRaw);
        }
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

// The same for values that hold no key of their own (one byte each where a
// keyed value takes five): the keys are kept as runs of consecutive numbers,
// each with the position of its first value.  An owner with a value for each
// task of the course, whose in-memory ids mostly follow one another, keeps a
// few runs beside its bytes.  A pointer to a value stays good until a value
// is inserted into or erased from the same owner.
template <class V>
class LUMTRAKRunMap {
public:
    using iterator = typename std::vector<V>::iterator;
    using const_iterator = typename std::vector<V>::const_iterator;

    V* Find(uint32_t uKey) noexcept
    {
        size_t i = 0;
        return Locate(uKey, i) >= 0 ? &v[i] : nullptr;
    }
    const V* Find(uint32_t uKey) const noexcept { return const_cast<LUMTRAKRunMap*>(this)->Find(uKey); }
    bool Contains(uint32_t uKey) const noexcept { return Find(uKey) != nullptr; }
    // False when the key is there already.
    bool Insert(uint32_t uKey, uint32_t uRaw)
    {
        size_t i = 0;
        const ptrdiff_t r = Locate(uKey, i);
        if (r >= 0)
            return false;
        // The run before the key (-1: none) and the one after it.
        const ptrdiff_t b = -r - 2;
        const size_t a = static_cast<size_t>(b + 1);
        const bool bEndsBefore = b >= 0 && RunEnd(static_cast<size_t>(b)) == uKey;
        const bool bStartsAfter = a < vRun.size() && vRun[a].uFirst == uKey + 1ull;
        v.insert(v.begin() + static_cast<ptrdiff_t>(i), V(uRaw));
        if (bEndsBefore) {
            Shift(a, 1);
            if (bStartsAfter)
                vRun.erase(vRun.begin() + static_cast<ptrdiff_t>(a));
        } else if (bStartsAfter) {
            vRun[a].uFirst = uKey;
            Shift(a + 1, 1);
        } else {
            vRun.insert(vRun.begin() + static_cast<ptrdiff_t>(a), Run{uKey, static_cast<uint32_t>(i)});
            Shift(a + 1, 1);
        }
        return true;
    }
    // A value of uRaw for each of the rising keys: the runs are built again
    // in one pass, and the values move along once each, from the end, in
    // the room a delete left (no new block when the owner held them
    // before).  A new key never falls inside a run (its keys are all here),
    // only between runs.  False, with the first key already here, when one
    // is: nothing is inserted then.
    bool InsertEach(const std::vector<uint32_t>& vKeys, uint32_t uRaw, uint32_t& uPresent)
    {
        // Where each new value goes among the old ones.
        std::vector<size_t> vAt(vKeys.size());
        for (size_t k = 0; k < vKeys.size(); ++k) {
            if (Locate(vKeys[k], vAt[k]) >= 0) {
                uPresent = vKeys[k];
                return false;
            }
        }
        if (!vPending.empty()) {
            for (uint32_t k : vKeys)
                Insert(k, uRaw);
            return true;
        }
        std::vector<Run> vr;
        vr.reserve(vRun.size() + vKeys.size());
        size_t n = 0;
        // Keys from uFirst on, iCount of them: a run of their own unless they follow the last.
        auto add = [&](uint32_t uFirst, size_t iCount) {
            if (vr.empty() || uint64_t(vr.back().uFirst) + (n - vr.back().uIndex) != uFirst)
                vr.push_back(Run{uFirst, static_cast<uint32_t>(n)});
            n += iCount;
        };
        size_t j = 0;
        for (size_t r = 0; r < vRun.size(); ++r) {
            for (; j < vKeys.size() && vKeys[j] < vRun[r].uFirst; ++j)
                add(vKeys[j], 1);
            add(vRun[r].uFirst, static_cast<size_t>(RunEnd(r) - vRun[r].uFirst));
        }
        for (; j < vKeys.size(); ++j)
            add(vKeys[j], 1);
        size_t iEnd = v.size();
        v.resize(v.size() + vKeys.size(), V(0));
        for (size_t k = vKeys.size(); k-- > 0;) {
            std::move_backward(v.begin() + static_cast<ptrdiff_t>(vAt[k]), v.begin() + static_cast<ptrdiff_t>(iEnd),
                               v.begin() + static_cast<ptrdiff_t>(iEnd + k + 1));
            v[vAt[k] + k] = V(uRaw);
            iEnd = vAt[k];
        }
        vRun.swap(vr);
        return true;
    }
    bool Erase(uint32_t uKey)
    {
        size_t i = 0;
        const ptrdiff_t r = Locate(uKey, i);
        if (r < 0)
            return false;
        const size_t k = static_cast<size_t>(r);
        const uint64_t uEnd = RunEnd(k);
        v.erase(v.begin() + static_cast<ptrdiff_t>(i));
        if (uEnd - vRun[k].uFirst == 1) {
            vRun.erase(vRun.begin() + r);
            Shift(k, -1);
        } else if (uKey == vRun[k].uFirst) {
            ++vRun[k].uFirst;
            Shift(k + 1, -1);
        } else if (uKey + 1ull == uEnd) {
            Shift(k + 1, -1);
        } else {
            vRun.insert(vRun.begin() + r + 1, Run{uKey + 1, static_cast<uint32_t>(i)});
            Shift(k + 2, -1);
        }
        return true;
    }
    void Clear() noexcept
    {
        v.clear();
        vRun.clear();
        vPending.clear();
    }
    void Reserve(size_t n) { v.reserve(n); }
    size_t Size() const noexcept { return v.size() + vPending.size(); }
    bool Empty() const noexcept { return Size() == 0; }

    // Filling from a record: Append in any key order, then Order once.
    void Append(uint32_t uKey, uint32_t uRaw)
    {
        if (vPending.empty() && (vRun.empty() || uKey >= RunEnd(vRun.size() - 1))) {
            if (vRun.empty() || uKey != RunEnd(vRun.size() - 1))
                vRun.push_back(Run{uKey, static_cast<uint32_t>(v.size())});
            v.emplace_back(uRaw);
            return;
        }
        // A key out of order: the pairs wait for Order.
        if (vPending.empty()) {
            vPending.reserve(v.capacity());
            EachKey([&](uint32_t k, const V& r) { vPending.emplace_back(k, r.ValueRaw()); });
            v.clear();
            vRun.clear();
        }
        vPending.emplace_back(uKey, uRaw);
    }
    // Puts the appended values in key order.  False, with the first such key,
    // when a key came twice; the store then keeps the value appended first.
    bool Order(uint32_t& uDuplicate)
    {
        if (vPending.empty())
            return true;
        std::vector<std::pair<uint32_t, uint32_t>> w;
        w.swap(vPending);
        auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
        auto same = [](const auto& a, const auto& b) { return a.first == b.first; };
        std::stable_sort(w.begin(), w.end(), less);
        auto it = std::adjacent_find(w.begin(), w.end(), same);
        const bool bUnique = it == w.end();
        if (!bUnique) {
            uDuplicate = it->first;
            w.erase(std::unique(w.begin(), w.end(), same), w.end());
        }
        v.reserve(w.size());
        for (const auto& p : w)
            Append(p.first, p.second);
        return bUnique;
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
        size_t r = 0;
        for (size_t i = 0; i < n && r < vRun.size(); i++) {
            const uint32_t uKey = keys[i];
            while (r < vRun.size() && RunEnd(r) <= uKey)
                ++r;
            if (r < vRun.size() && uKey >= vRun[r].uFirst)
                f(i, v[vRun[r].uIndex + (uKey - vRun[r].uFirst)]);
        }
    }

    iterator begin() noexcept { return v.begin(); }
    iterator end() noexcept { return v.end(); }
    const_iterator begin() const noexcept { return v.begin(); }
    const_iterator end() const noexcept { return v.end(); }

private:
    // Keys uFirst, uFirst + 1, ... up to the next run, at the values from uIndex.
    struct Run {
        uint32_t uFirst;
        uint32_t uIndex;
    };

    // One past the last key of run r.
    uint64_t RunEnd(size_t r) const noexcept
    {
        const size_t uNext = r + 1 < vRun.size() ? vRun[r + 1].uIndex : v.size();
        return uint64_t(vRun[r].uFirst) + (uNext - vRun[r].uIndex);
    }
    // The run holding uKey (its value at i), or -2 - the run before it (-1:
    // none) with i where the key's value would go.
    ptrdiff_t Locate(uint32_t uKey, size_t& i) const noexcept
    {
        auto it = std::upper_bound(vRun.begin(), vRun.end(), uKey,
                                   [](uint32_t k, const Run& a) { return k < a.uFirst; });
        if (it == vRun.begin()) {
            i = 0;
            return -1;
        }
        const size_t r = static_cast<size_t>(it - vRun.begin()) - 1;
        if (uKey < RunEnd(r)) {
            i = vRun[r].uIndex + (uKey - vRun[r].uFirst);
            return static_cast<ptrdiff_t>(r);
        }
        i = r + 1 < vRun.size() ? vRun[r + 1].uIndex : v.size();
        return -2 - static_cast<ptrdiff_t>(r);
    }
    // Moves the first positions of the runs from r on.
    void Shift(size_t r, int d) noexcept
    {
        for (; r < vRun.size(); ++r)
            vRun[r].uIndex = static_cast<uint32_t>(int64_t(vRun[r].uIndex) + d);
    }
    template <class F>
    void EachKey(F f) const
    {
        for (size_t r = 0; r < vRun.size(); ++r) {
            const uint64_t uEnd = RunEnd(r);
            for (uint64_t k = vRun[r].uFirst; k < uEnd; ++k)
                f(static_cast<uint32_t>(k), v[vRun[r].uIndex + (k - vRun[r].uFirst)]);
        }
    }

    std::vector<Run> vRun;
    std::vector<V> v;
    // Keys appended out of order, with their raw words, until Order.
    std::vector<std::pair<uint32_t, uint32_t>> vPending;
};

// The map an owner keeps its values in: one without keys for values that
// hold none.
template <class V>
using LUMTRAKMapOf = std::conditional_t<sizeof(V) == 1, LUMTRAKRunMap<V>, LUMTRAKValueMap<V>>;

using LUMTRAKAssessMap = LUMTRAKValueMap<LUMTRAKAssess>;
using LUMTRAKGradeMap = LUMTRAKValueMap<LUMTRAKGrade>;
