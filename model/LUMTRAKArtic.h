// Articulation elements: an agreement's outline of five levels, with a
// one-byte level for every task of the course.
#pragma once

#include <string>

#include "model/LUMTRAKCurrElem.h"

#pragma pack(push, 1)
// Record type 16.
struct LUMTRAKArticData {
    // The structure is the record's byte image: packing removes all padding, so inserting,
    // resizing or reordering a field shifts what follows. The assertions at the end of the header
    // catch that.
    LUMTRAKRecordHeader h;
    uint32_t uAssessCount;
    uint32_t uRecordId;
    uint8_t bIsHeading;
    uint8_t bIsCategory;
    // Splits categories and headings into two levels each. TypeCode gives CH or CT for an upper or
    // lower category, KS or PE for an upper or lower heading, and MC when neither flag is set.
    uint8_t bIsUpper;
    uint8_t byReserved;
    uint8_t bIsModified;
    // Each character takes two bytes here, so 32 characters fill offsets 21 to 84.
    LUMTRAKWText<32> tId;
    LUMTRAKWText<64> tInstitution;
    LUMTRAKWText<32> tIdPrefix;
    LUMTRAKWText<2048> tDescription;
    LUMTRAKWText<32> tSourceId;
    uint8_t tReserved[256];
};
// Record type 15, 8-bit texts.
struct LUMTRAKArticDataOld {
    // Matches the wide record up to tId at offset 21; from there the offsets part, because each
    // character takes one byte. Widen therefore copies field by field.
    LUMTRAKRecordHeader h;
    uint32_t uAssessCount;
    uint32_t uRecordId;
    uint8_t bIsHeading;
    uint8_t bIsCategory;
    uint8_t bIsUpper;
    uint8_t byReserved;
    uint8_t bIsModified;
    LUMTRAKAText<32> tId;
    LUMTRAKAText<64> tInstitution;
    LUMTRAKAText<32> tIdPrefix;
    LUMTRAKAText<2048> tDescription;
    LUMTRAKAText<32> tSourceId;
    uint8_t tReserved[256];
};
#pragma pack(pop)

// The uint8_t argument is the stored width of one task's level, which is why Read compares the
// record's data length directly with the number of tasks.
class LUMTRAKArtic : public LUMTRAKElem<LUMTRAKArtic, LUMTRAKAssess, uint8_t, LUMTRAKArticData> {
public:
    using DataOld = LUMTRAKArticDataOld;
    static constexpr uint32_t kRecordType = LUMTRAKRecordArtic;
    static constexpr uint32_t kRecordTypeOld = LUMTRAKRecordArticOld;
    static const LUMTRAKElemTexts kTexts;

    using LUMTRAKElem::LUMTRAKElem;

    ~LUMTRAKArtic() override;

    // Throws a QLXFatalError by pointer when the number of levels does not match the course's
    // tasks, so the tasks must be in rCourse before this is called.
    static LUMTRAKArtic* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                              const LUMTRAKRecordCourse& rCourse);
    // The header is copied unchanged, so the result still carries the header values of the old
    // record.
    static Data Widen(const DataOld& rOld);
    std::wstring KeyString(wchar_t cSeparator) const override;

    LUMTRAKAssess* Assess(uint32_t uTaskId) const { return Find(uTaskId); }
    void AssessInit(const LUMTRAKRecordCourse& rCourse) { RefInit(rCourse); }
    void AssessSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iSize) const
    {
        RefSave(rCourse, pBuffer, iSize);
    }
    // The buffer holds levels by position and no task ids, so the course needs the same tasks in
    // the same order as when it was saved.
    void AssessRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iSize)
    {
        RefRestore(rCourse, pBuffer, iSize);
    }
    bool IsAssessEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse); }

    bool IsHeading() const noexcept { return d.bIsHeading != 0; }
    bool IsCategory() const noexcept { return d.bIsCategory != 0; }
    bool IsUpper() const noexcept { return d.bIsUpper != 0; }
    std::wstring IdString() const;
    std::wstring IdFirstPart() const;
    const wchar_t* TypeCode() const noexcept;
    bool IsDescendantOf(const LUMTRAKArtic* pElement) const noexcept;
    bool IsSameText(const LUMTRAKArtic* pOther) const;
    bool IsSamePath(const LUMTRAKArtic* pOther) const;

    // Null at the top of the outline, which ends the climbs in IsDescendantOf and IsSamePath. The
    // destructor does not delete it.
    LUMTRAKArtic* pParent = nullptr;
};

// 21 bytes of header, counts and flags, 4416 of text and 256 reserved make 4693.
static_assert(sizeof(LUMTRAKArtic::Data) == 4693);
static_assert(offsetof(LUMTRAKArtic::Data, uAssessCount) == 8);
static_assert(offsetof(LUMTRAKArtic::Data, uRecordId) == 12);
static_assert(offsetof(LUMTRAKArtic::Data, bIsUpper) == 18);
static_assert(offsetof(LUMTRAKArtic::Data, byReserved) == 19);
static_assert(offsetof(LUMTRAKArtic::Data, bIsModified) == 20);
static_assert(offsetof(LUMTRAKArtic::Data, tId) == 21);
static_assert(offsetof(LUMTRAKArtic::Data, tInstitution) == 85);
static_assert(offsetof(LUMTRAKArtic::Data, tIdPrefix) == 213);
static_assert(offsetof(LUMTRAKArtic::Data, tDescription) == 277);
static_assert(offsetof(LUMTRAKArtic::Data, tSourceId) == 4373);
static_assert(offsetof(LUMTRAKArtic::Data, tReserved) == 4437);

// The same 21 and 256 bytes around texts of half the size, 2208, make 2485.
static_assert(sizeof(LUMTRAKArtic::DataOld) == 2485);
static_assert(offsetof(LUMTRAKArtic::DataOld, tId) == 21);
static_assert(offsetof(LUMTRAKArtic::DataOld, tInstitution) == 53);
static_assert(offsetof(LUMTRAKArtic::DataOld, tIdPrefix) == 117);
static_assert(offsetof(LUMTRAKArtic::DataOld, tDescription) == 149);
static_assert(offsetof(LUMTRAKArtic::DataOld, tSourceId) == 2197);
static_assert(offsetof(LUMTRAKArtic::DataOld, tReserved) == 2229);
