// Curriculum standards: one element of a course's curriculum outline, with a
// one-byte cross-walk value for every task of the course.
#pragma once

#include <string>

#include "model/LUMTRAKElemRefs.h"
#include "model/LUMTRAKOutline.h"

#pragma pack(push, 1)
// Record type 13.
struct LUMTRAKCurrElemData {
    // Takes 8 bytes, as the asserted offset of uCurrRefCount shows.
    LUMTRAKRecordHeader h;
    uint32_t uCurrRefCount;
    // Becomes uId when the element is built from a record.
    uint32_t uRecordId;
    uint8_t bIsHeading;
    uint8_t bIsCategory;
    // Counts only if bIsCrossRefableValid is nonzero and the element is no heading; see
    // IsCrossRefable.
    uint8_t bIsCrossRefable;
    uint8_t bIsModified;
    // Sizes are in characters of two bytes, so this field covers 64 bytes, from offset 20 to 84.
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
    // Has an effect only when PrintedId is called with bPrinting true.
    uint8_t bExcludeAbbrevFromPrintedId;
    // With 0, bIsCrossRefable is disregarded: a category then counts as not cross-refable,
    // anything else as cross-refable.
    uint8_t bIsCrossRefableValid;
    // Fills the block up to its fixed size, 4823 + 125 = 4948. A new field has to take its bytes
    // from here, or the size changes.
    uint8_t tReserved[125];
};
// Record type 6, 8-bit texts.
struct LUMTRAKCurrElemDataOld {
    LUMTRAKRecordHeader h;
    uint32_t uCurrRefCount;
    uint32_t uRecordId;
    uint8_t bIsHeading;
    uint8_t bIsCategory;
    uint8_t bIsCrossRefable;
    uint8_t bIsModified;
    // The first field whose width differs from the wide block: 32 bytes against 64. Offsets agree
    // up to here and part from tSubject on, 52 against 84.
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
    uint8_t bExcludeAbbrevFromPrintedId;
    uint8_t bIsCrossRefableValid;
    // Fills the old block up to 2423 + 125 = 2548 bytes.
    uint8_t tReserved[125];
};
#pragma pack(pop)

// Binds the shared element template to one-byte values and the wide image. Cloning, writing and
// the value map come from the template; this class adds the conversions, the comparisons and the
// place in the outline.
class LUMTRAKCurrElem : public LUMTRAKElem<LUMTRAKCurrElem, LUMTRAKCurrRef, uint8_t, LUMTRAKCurrElemData> {
public:
    using DataOld = LUMTRAKCurrElemDataOld;
    // Write stores this type; the old one below is accepted by Read but not produced by Write.
    static constexpr uint32_t kRecordType = LUMTRAKRecordCurrElem;
    static constexpr uint32_t kRecordTypeOld = LUMTRAKRecordCurrElemOld;
    // The base keeps a reference to these texts, so they must outlive every element.
    static const LUMTRAKElemTexts kTexts;

    using LUMTRAKElem::LUMTRAKElem;

    // The element a task becomes when a task list is imported as a framework.
    LUMTRAKCurrElem(const LUMTRAKRecordCourse& rCourse, uint32_t uIdValue, const LUMTRAKTask& rTask,
                    bool bCrossRefable);
    ~LUMTRAKCurrElem() override;

    // Returns a new element that the caller owns. A foreign record type or a wrong variable length
    // throws.
    static LUMTRAKCurrElem* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                 const LUMTRAKRecordCourse& rCourse);
    static Data Widen(const DataOld& rOld);
    // The other way, for the handheld.
    static DataOld Narrow(const Data& rNew);
    std::wstring KeyString(wchar_t cSeparator) const override;

    // Does not return null: a task without a value throws. The value can be changed through the
    // pointer although the method is const.
    LUMTRAKCurrRef* CurrRef(uint32_t uTaskId) const { return Find(uTaskId); }
    // Discards the present values, leaving 0 for the course's tasks.
    void CurrRefInit(const LUMTRAKRecordCourse& rCourse) { RefInit(rCourse); }
    // The buffer holds values by position and no task ids, so the course must have the same tasks
    // in the same order when it is restored.
    void CurrRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iSize) const
    {
        RefSave(rCourse, pBuffer, iSize);
    }
    // A wrong size throws before anything is cleared, so the present values survive that failure.
    void CurrRefRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iSize)
    {
        RefRestore(rCourse, pBuffer, iSize);
    }
    // True for a course without tasks; a task missing from the map throws.
    bool IsCurrRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse); }
    void CheckIntegrity(const LUMTRAKRecordCourse& rCourse) const;

    bool IsHeading() const noexcept { return d.bIsHeading != 0; }
    bool IsCategory() const noexcept { return d.bIsCategory != 0; }
    bool NoChildren() const noexcept { return d.bNoChildren != 0; }
    bool IsCrossRefable() const noexcept;
    std::wstring CurrCategory() const;
    std::wstring PrintedId(bool bPrinting) const;
    std::wstring PrintedIdAndDescription(bool bPrinting) const;
    bool IsSameText(const LUMTRAKCurrElem* pOther) const;
    bool IsSamePath(const LUMTRAKCurrElem* pOther) const;
    bool IsSameAsTask(const LUMTRAKTask& rTask) const;

    // Not owned. Null marks a root, where IsSamePath stops climbing; the constructors leave it
    // null.
    LUMTRAKCurrElem* pParent = nullptr;
    uint32_t uReportKey = 0;
    uint8_t bReported = 0;
};

// Equal ignoring case (A to Z only), as every element comparison asks.
template <size_t N>
bool LUMTRAKSameText(const LUMTRAKWText<N>& a, const LUMTRAKWText<N>& b)
{
    return TextCompareNoCase(a.Get(), b.Get()) == 0;
}

// Records are read straight into the struct, so a shifted field would misread existing files;
// these checks stop the build instead.
static_assert(sizeof(LUMTRAKCurrElem::Data) == 4948);
static_assert(offsetof(LUMTRAKCurrElem::Data, uCurrRefCount) == 8);
static_assert(offsetof(LUMTRAKCurrElem::Data, uRecordId) == 12);
static_assert(offsetof(LUMTRAKCurrElem::Data, bIsHeading) == 16);
static_assert(offsetof(LUMTRAKCurrElem::Data, bIsCategory) == 17);
static_assert(offsetof(LUMTRAKCurrElem::Data, bIsCrossRefable) == 18);
static_assert(offsetof(LUMTRAKCurrElem::Data, bIsModified) == 19);
static_assert(offsetof(LUMTRAKCurrElem::Data, tId) == 20);
static_assert(offsetof(LUMTRAKCurrElem::Data, tSubject) == 84);
static_assert(offsetof(LUMTRAKCurrElem::Data, tSubjectAbbrev) == 148);
static_assert(offsetof(LUMTRAKCurrElem::Data, tStrand) == 212);
// 212 + 128 characters of two bytes = 468.
static_assert(offsetof(LUMTRAKCurrElem::Data, tStandard) == 468);
static_assert(offsetof(LUMTRAKCurrElem::Data, tLevel) == 532);
static_assert(offsetof(LUMTRAKCurrElem::Data, tBenchmark) == 596);
static_assert(offsetof(LUMTRAKCurrElem::Data, tDescription) == 660);
static_assert(offsetof(LUMTRAKCurrElem::Data, tSourceId) == 4756);
static_assert(offsetof(LUMTRAKCurrElem::Data, bNoChildren) == 4820);
static_assert(offsetof(LUMTRAKCurrElem::Data, bExcludeAbbrevFromPrintedId) == 4821);
static_assert(offsetof(LUMTRAKCurrElem::Data, bIsCrossRefableValid) == 4822);
static_assert(offsetof(LUMTRAKCurrElem::Data, tReserved) == 4823);

// The same guard for the 8-bit block, where a character is one byte: 340 + 2048 = 2388 for
// tSourceId.
static_assert(sizeof(LUMTRAKCurrElem::DataOld) == 2548);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tId) == 20);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tSubject) == 52);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tSubjectAbbrev) == 84);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tStrand) == 116);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tStandard) == 244);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tLevel) == 276);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tBenchmark) == 308);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tDescription) == 340);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tSourceId) == 2388);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, bNoChildren) == 2420);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, bIsCrossRefableValid) == 2422);
static_assert(offsetof(LUMTRAKCurrElem::DataOld, tReserved) == 2423);
