// Gap-analysis and mastery-grid elements: one record layout, a one-byte value
// per task (a level for gap elements).
#pragma once

#include <string>

#include "model/LUMTRAKCurrElem.h"

#pragma pack(push, 1)
// Record types 18 and 14.
struct LUMTRAKGapGridData {
    // The struct is packed to one byte, so members follow each other without gaps and their order
    // and sizes are the record format. Adding, moving or resizing one shifts what comes after it;
    // the asserts at the end of the file stop the build when that happens.
    LUMTRAKRecordHeader h;
    uint32_t uRefCount;
    uint32_t uRecordId;
    uint8_t bIsHeading;
    uint8_t bIsCategory;
    uint8_t bIsCrossRefable;
    uint8_t bIsModified;
    // A character takes two bytes here: 32 of them fill 64 bytes, so tId runs from offset 20 to 84
    // and tSubject starts there.
    LUMTRAKWText<32> tId;
    LUMTRAKWText<32> tSubject;
    LUMTRAKWText<32> tSubjectAbbrev;
    LUMTRAKWText<128> tStrand;
    LUMTRAKWText<32> tStandard;
    LUMTRAKWText<32> tLevel;
    LUMTRAKWText<32> tBenchmark;
    LUMTRAKWText<2048> tDescription;
    LUMTRAKWText<32> tSourceId;
    uint8_t bNoChildren;
    LUMTRAKWText<32> tDisplayNumber;
    // Packing puts this at the odd offset 4885. Read and write it through the struct, since a
    // plain uint32_t pointer to it would be misaligned.
    uint32_t iMasteryLevel;
    // Fills the record up to its fixed size: 4889 + 128 = 5017.
    uint8_t tReserved[128];
};
// Record types 17 and 7, 8-bit texts.
struct LUMTRAKGapGridDataOld {
    // The members have the order and character counts of LUMTRAKGapGridData, but a character takes
    // one byte, which puts tDescription at 340 instead of 660. A member changed here also needs
    // its line in LUMTRAKGapGridWiden.
    LUMTRAKRecordHeader h;
    uint32_t uRefCount;
    uint32_t uRecordId;
    uint8_t bIsHeading;
    uint8_t bIsCategory;
    uint8_t bIsCrossRefable;
    uint8_t bIsModified;
    LUMTRAKAText<32> tId;
    LUMTRAKAText<32> tSubject;
    LUMTRAKAText<32> tSubjectAbbrev;
    LUMTRAKAText<128> tStrand;
    LUMTRAKAText<32> tStandard;
    LUMTRAKAText<32> tLevel;
    LUMTRAKAText<32> tBenchmark;
    LUMTRAKAText<2048> tDescription;
    LUMTRAKAText<32> tSourceId;
    uint8_t bNoChildren;
    LUMTRAKAText<32> tDisplayNumber;
    uint32_t iMasteryLevel;
    uint8_t tReserved[128];
};
#pragma pack(pop)

LUMTRAKGapGridData LUMTRAKGapGridWiden(const LUMTRAKGapGridDataOld& rOld);

// What gap and grid elements share: id building, comparison and the parent link. Self is the
// deriving class itself, so parents and comparison partners have the full element type. The base
// depends on the template arguments, and the using declaration for d is what lets the methods name
// it without this->.
template <class Ref, class Self>
class LUMTRAKGapGridElem : public LUMTRAKElem<Self, Ref, uint8_t, LUMTRAKGapGridData> {
public:
    using Data = LUMTRAKGapGridData;
    using DataOld = LUMTRAKGapGridDataOld;
    using LUMTRAKElem<Self, Ref, uint8_t, LUMTRAKGapGridData>::LUMTRAKElem;
    using LUMTRAKElem<Self, Ref, uint8_t, LUMTRAKGapGridData>::d;

    static Data Widen(const DataOld& rOld) { return LUMTRAKGapGridWiden(rOld); }

    bool IsHeading() const noexcept { return d.bIsHeading != 0; }
    bool IsCategory() const noexcept { return d.bIsCategory != 0; }
    bool NoChildren() const noexcept { return d.bNoChildren != 0; }
    // Subject abbreviation, then "." and each of strand and standard that is set.
    std::wstring IdStringFrom(std::wstring t) const
    {
        // "MA" with strand "2" and standard "3" gives "MA.2.3". An empty part drops its dot too,
        // so "MA.3" may come from a strand or from a standard alone; the id does not tell which.
        if (!d.tStrand.IsEmpty())
            t += L"." + d.tStrand.Get();
        if (!d.tStandard.IsEmpty())
            t += L"." + d.tStandard.Get();
        return t;
    }
    // Compares what the element says, not its values per task. Source id, display number, mastery
    // level and the no-children flag are left out as well, so elements that differ only there
    // count as the same. A null p is never the same.
    bool IsSameText(const Self* p) const
    {
        return p && d.bIsHeading == p->d.bIsHeading && d.bIsCategory == p->d.bIsCategory &&
               LUMTRAKSameText(d.tId, p->d.tId) && LUMTRAKSameText(d.tSubject, p->d.tSubject) &&
               LUMTRAKSameText(d.tSubjectAbbrev, p->d.tSubjectAbbrev) && LUMTRAKSameText(d.tStrand, p->d.tStrand) &&
               LUMTRAKSameText(d.tStandard, p->d.tStandard) && LUMTRAKSameText(d.tLevel, p->d.tLevel) &&
               LUMTRAKSameText(d.tBenchmark, p->d.tBenchmark) &&
               LUMTRAKSameText(d.tDescription, p->d.tDescription);
    }
    // Compares the two elements, then their parents, level by level, and stops at the first pair
    // that differs. Unlike IsSameText it ignores tId, so elements whose ids alone differ still
    // match.
    bool IsSamePath(const Self* pOther) const
    {
        // The cast holds because Self derives from this template with itself as the argument; a
        // class naming another Self would break it.
        const Self* pThis = static_cast<const Self*>(this);
        for (;;) {
            // Reached with null when the caller passes none, or when the other chain ends first:
            // an element with a parent does not match one without.
            if (!pOther)
                return false;
            const Data& a = pThis->d;
            const Data& b = pOther->d;
            if (!LUMTRAKSameText(a.tSubject, b.tSubject) || !LUMTRAKSameText(a.tSubjectAbbrev, b.tSubjectAbbrev) ||
                !LUMTRAKSameText(a.tStrand, b.tStrand) || !LUMTRAKSameText(a.tStandard, b.tStandard) ||
                !LUMTRAKSameText(a.tLevel, b.tLevel) || !LUMTRAKSameText(a.tBenchmark, b.tBenchmark) ||
                !LUMTRAKSameText(a.tDescription, b.tDescription) || a.bIsHeading != b.bIsHeading ||
                a.bIsCategory != b.bIsCategory)
                return false;
            if (!pThis->pParent)
                return true;
            pThis = pThis->pParent;
            pOther = pOther->pParent;
        }
    }

    // Null for an element without a parent. The link is not part of the record, and the destructor
    // does not delete it, so a parent must stay alive as long as IsSamePath may walk through it.
    Self* pParent = nullptr;

protected:
    // Lets the constructor of LUMTRAKGapElem that takes a task start with an empty base and fill d
    // itself.
    LUMTRAKGapGridElem() = default;
};

// Gives the base's reference methods gap names and passes the arguments on unchanged, so a change
// in behaviour belongs in the base. It adds construction from a task and an id that can do without
// a subject abbreviation.
class LUMTRAKGapElem : public LUMTRAKGapGridElem<LUMTRAKGapRef, LUMTRAKGapElem> {
public:
    // The type tells the layout: kRecordType goes with Data, kRecordTypeOld with DataOld, which
    // Widen converts.
    static constexpr uint32_t kRecordType = LUMTRAKRecordGapElem;
    static constexpr uint32_t kRecordTypeOld = LUMTRAKRecordGapElemOld;
    static const LUMTRAKElemTexts kTexts;

    using LUMTRAKGapGridElem::LUMTRAKGapGridElem;
    // The element a task of another course's list becomes when gap elements merge.
    LUMTRAKGapElem(const LUMTRAKRecordCourse& rCourse, const LUMTRAKTask& rTask);
    ~LUMTRAKGapElem() override;

    static LUMTRAKGapElem* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                const LUMTRAKRecordCourse& rCourse);
    std::wstring KeyString(wchar_t cSeparator) const override;

    LUMTRAKGapRef* GapRef(uint32_t uTaskId) const { return Find(uTaskId); }
    void GapRefInit(const LUMTRAKRecordCourse& rCourse) { RefInit(rCourse); }
    // Buffer and size are passed by reference, so RefSave can hand both back to the caller for a
    // later GapRefRestore.
    void GapRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iSize) const
    {
        RefSave(rCourse, pBuffer, iSize);
    }
    void GapRefRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iSize)
    {
        RefRestore(rCourse, pBuffer, iSize);
    }
    bool IsGapRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse); }

    std::wstring IdString() const
    {
        // Without an abbreviation the full subject leads: subject "Math" and strand "2" give
        // "Math.2".
        return IdStringFrom(d.tSubjectAbbrev.IsEmpty() ? d.tSubject.Get() : d.tSubjectAbbrev.Get());
    }
    std::wstring IdStringAndDescription() const { return IdString() + L" " + d.tDescription.Get(); }
    std::wstring IdStringFirstWord() const;
    // Goes by the stored flag, not by a search for elements whose pParent points here.
    bool IsCategoryNoChildren() const noexcept { return IsCategory() && NoChildren(); }
    bool IsHeadingNoChildren() const noexcept { return IsHeading() && NoChildren(); }
};

// Shares layout and reference handling with the gap element under its own record types and
// reference class. It cannot be built from a task.
class LUMTRAKGridElem : public LUMTRAKGapGridElem<LUMTRAKGridRef, LUMTRAKGridElem> {
public:
    static constexpr uint32_t kRecordType = LUMTRAKRecordGridElem;
    static constexpr uint32_t kRecordTypeOld = LUMTRAKRecordGridElemOld;
    static const LUMTRAKElemTexts kTexts;

    using LUMTRAKGapGridElem::LUMTRAKGapGridElem;
    ~LUMTRAKGridElem() override;

    static LUMTRAKGridElem* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                 const LUMTRAKRecordCourse& rCourse);
    std::wstring KeyString(wchar_t cSeparator) const override;

    LUMTRAKGridRef* GridRef(uint32_t uTaskId) const { return Find(uTaskId); }
    void GridRefInit(const LUMTRAKRecordCourse& rCourse) { RefInit(rCourse); }
    void GridRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iSize) const
    {
        RefSave(rCourse, pBuffer, iSize);
    }
    void GridRefRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iSize)
    {
        RefRestore(rCourse, pBuffer, iSize);
    }
    bool IsGridRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse); }

    // Uses the abbreviation only, with no fallback to the subject as in LUMTRAKGapElem.
    std::wstring IdString() const { return IdStringFrom(d.tSubjectAbbrev.Get()); }
    std::wstring IdStringAndDescription() const { return IdString() + L" " + d.tDescription.Get(); }
};

// These fix the layout at compile time. For example, three 64-byte texts after offset 20 put
// tStrand at 212, and its 256 bytes put tStandard at 468.
static_assert(sizeof(LUMTRAKGapGridData) == 5017);
static_assert(offsetof(LUMTRAKGapGridData, uRefCount) == 8);
static_assert(offsetof(LUMTRAKGapGridData, uRecordId) == 12);
static_assert(offsetof(LUMTRAKGapGridData, bIsCrossRefable) == 18);
static_assert(offsetof(LUMTRAKGapGridData, tId) == 20);
static_assert(offsetof(LUMTRAKGapGridData, tSubjectAbbrev) == 148);
static_assert(offsetof(LUMTRAKGapGridData, tStrand) == 212);
static_assert(offsetof(LUMTRAKGapGridData, tStandard) == 468);
static_assert(offsetof(LUMTRAKGapGridData, tDescription) == 660);
static_assert(offsetof(LUMTRAKGapGridData, tSourceId) == 4756);
static_assert(offsetof(LUMTRAKGapGridData, bNoChildren) == 4820);
static_assert(offsetof(LUMTRAKGapGridData, tDisplayNumber) == 4821);
static_assert(offsetof(LUMTRAKGapGridData, iMasteryLevel) == 4885);
static_assert(offsetof(LUMTRAKGapGridData, tReserved) == 4889);

// The texts hold 2432 characters in all, each one byte shorter than in the current record: 5017 -
// 2432 = 2585.
static_assert(sizeof(LUMTRAKGapGridDataOld) == 2585);
static_assert(offsetof(LUMTRAKGapGridDataOld, tDescription) == 340);
static_assert(offsetof(LUMTRAKGapGridDataOld, tSourceId) == 2388);
static_assert(offsetof(LUMTRAKGapGridDataOld, bNoChildren) == 2420);
static_assert(offsetof(LUMTRAKGapGridDataOld, tDisplayNumber) == 2421);
static_assert(offsetof(LUMTRAKGapGridDataOld, iMasteryLevel) == 2453);
static_assert(offsetof(LUMTRAKGapGridDataOld, tReserved) == 2457);
