// Assignment elements: what students are graded on, grouped under headings and
// categories, with a 32-bit weight for every task of the course.  Every
// student holds one grade per element, keyed by the element's uId.
#pragma once

#include <string>

#include "model/LUMTRAKElemRefs.h"
#include "model/LUMTRAKOutline.h"

#pragma pack(push, 1)
// Record type 22.
struct LUMTRAKAsgnElemData {
    // The structure is the record's byte image, so a field's place and width are fixed; the
    // assertions below hold each offset that later fields depend on.
    LUMTRAKRecordHeader h;
    uint32_t uAsgnRefCount;
    uint32_t uRecordId;
    uint8_t bIsHeading;
    uint8_t bIsCategory;
    uint8_t bIsCrossRefable;
    uint8_t bIsModified;
    LUMTRAKWText<32> tId;
    LUMTRAKWText<48> tCategory;
    // Twice the size of the old record's field; Widen fills only the first 240 bytes.
    uint8_t tReserved1[480];
    LUMTRAKWText<2048> tDescription;
    LUMTRAKWText<32> tSourceId;
    // Part of what IsSamePath compares, beside the heading and category flags.
    uint8_t bNoChildren;
    LUMTRAKWText<32> tDisplayNumber;
    uint32_t iMasteryLevel;
    uint8_t bInactive;
    // Widen does not fill this from an old record, where the byte at this place is byUnread; it is
    // 0 after a conversion.
    uint8_t bAssessHeading;
    // Lies at the odd offset 4891, so it is unaligned: read it through the packed structure, not
    // through a plain uint32_t pointer.
    uint32_t dtDueDate;
    uint32_t uOrder;
    // IsRefCountComplete compares this with uRefCountExp for equality, so a count above the
    // expected one is not complete either.
    uint32_t uRefCount;
    uint32_t uRefCountExp;
    uint8_t bTruncated;
    uint8_t bSummarize;
    LUMTRAKWText<48> tSummarizeTitle;
    uint8_t bManual;
    // Shorter than the old record's 188 bytes, whose last 48 are dropped by Widen.
    uint8_t tReserved[140];
};
// Record type 21, 8-bit texts.
struct LUMTRAKAsgnElemDataOld {
    // Has the same fields in the same order as the wide record, but one-byte characters and other
    // reserved sizes move everything after tId, so the bytes cannot be copied as one block.
    LUMTRAKRecordHeader h;
    uint32_t uAsgnRefCount;
    uint32_t uRecordId;
    uint8_t bIsHeading;
    uint8_t bIsCategory;
    uint8_t bIsCrossRefable;
    uint8_t bIsModified;
    LUMTRAKAText<32> tId;
    LUMTRAKAText<48> tCategory;
    uint8_t tReserved1[240];
    LUMTRAKAText<2048> tDescription;
    LUMTRAKAText<32> tSourceId;
    uint8_t bNoChildren;
    LUMTRAKAText<32> tDisplayNumber;
    uint32_t iMasteryLevel;
    uint8_t bInactive;
    // Keeps dtDueDate at offset 2459; removing it would shift every later field by one byte.
    uint8_t byUnread;
    uint32_t dtDueDate;
    uint32_t uOrder;
    uint32_t uRefCount;
    uint32_t uRefCountExp;
    uint8_t bTruncated;
    uint8_t bSummarize;
    LUMTRAKAText<48> tSummarizeTitle;
    uint8_t bManual;
    uint8_t tReserved[188];
};
#pragma pack(pop)

// The uint32_t argument is the stored width of one task's weight, so a record carries four bytes
// per task where an articulation element has one.
class LUMTRAKAsgnElem : public LUMTRAKElem<LUMTRAKAsgnElem, LUMTRAKAsgnRef, uint32_t, LUMTRAKAsgnElemData> {
public:
    using DATA = Data;
    using DataOld = LUMTRAKAsgnElemDataOld;
    using DATAOLD = DataOld;
    static constexpr uint32_t kRecordType = LUMTRAKRecordAsgnElem;
    static constexpr uint32_t kRecordTypeOld = LUMTRAKRecordAsgnElemOld;
    static const LUMTRAKElemTexts kTexts;

    // From a record uId is the record id, the key of every student's grade; a
    // new element gets its record id (and so its uId) from the course as it joins.
    using LUMTRAKElem::LUMTRAKElem;

    ~LUMTRAKAsgnElem() override;

    // Throws a QLXFatalError by pointer unless the record has exactly one weight for each task of
    // rCourse, so the tasks must be there first.
    static LUMTRAKAsgnElem* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                 const LUMTRAKRecordCourse& rCourse);
    // Copies the header unchanged, so the result still carries the header values of the old
    // record.
    static DATA Widen(const DATAOLD& rOld);
    // The key includes the inactive flag, the due date and the reference counts, so editing one of
    // these changes the key although the element keeps its uId.
    std::wstring KeyString(wchar_t cSeparator) const override;

    // The pointer leads into the element's sorted array of values and is good only until a weight
    // is inserted or erased.
    LUMTRAKAsgnRef* AsgnRef(uint32_t uTaskId) const { return Find(uTaskId); }
    void AsgnRefInit(const LUMTRAKRecordCourse& rCourse) { RefInit(rCourse); }
    // Looks at the weights alone; the students' grades for the element are not passed in.
    bool IsAsgnRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse); }
    // Weights in task order, then every student's raw grade for this element.
    void AsgnRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    // Takes a buffer laid out by AsgnRefSave and throws when its size does not fit the course's
    // present tasks and students. The buffer is only read, so the caller still has to free it.
    void AsgnRefRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize);

    bool IsHeading() const noexcept { return d.bIsHeading != 0; }
    bool IsCategory() const noexcept { return d.bIsCategory != 0; }
    bool NoChildren() const noexcept { return d.bNoChildren != 0; }
    // An inactive element still counts as assessable; callers that want only active ones must ask
    // IsActive as well.
    bool IsAssessable(const LUMTRAKRecordCourse&) const noexcept { return !IsCategory() && !IsHeading(); }
    bool IsActive() const noexcept { return d.bInactive == 0; }
    bool IsSummarize() const noexcept { return d.bSummarize != 0; }
    bool IsRefCountComplete() const noexcept { return d.uRefCount == d.uRefCountExp; }
    static constexpr uint8_t GradeFlag() noexcept { return 0; }
    std::wstring IdString() const;
    // Includes the category, as in "3.A Essay", where IdAndDescription gives "3 Essay".
    std::wstring IdStringAndDescription() const { return IdString() + L" " + d.tDescription.Get(); }
    std::wstring IdAndDescription() const { return d.tId.Get() + L" " + d.tDescription.Get(); }
    bool IsSamePath(const LUMTRAKAsgnElem* pOther) const;

    uint8_t bUpdateMark = 0;
    // Null at the top of the outline, which ends the climb in IsSamePath. The destructor does not
    // delete it.
    LUMTRAKAsgnElem* pParent = nullptr;
};

// 20 bytes of header, counts and flags come first, and 5006 + 140 reserved bytes make 5146.
static_assert(sizeof(LUMTRAKAsgnElem::DATA) == 5146);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, uAsgnRefCount) == 8);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, uRecordId) == 12);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, bIsHeading) == 16);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, bIsModified) == 19);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, tId) == 20);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, tCategory) == 84);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, tReserved1) == 180);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, tDescription) == 660);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, tSourceId) == 4756);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, bNoChildren) == 4820);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, tDisplayNumber) == 4821);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, iMasteryLevel) == 4885);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, bInactive) == 4889);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, bAssessHeading) == 4890);
// The four 32-bit fields from here take 16 bytes, which puts bTruncated at 4907.
static_assert(offsetof(LUMTRAKAsgnElem::DATA, dtDueDate) == 4891);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, uOrder) == 4895);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, uRefCount) == 4899);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, uRefCountExp) == 4903);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, bTruncated) == 4907);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, bSummarize) == 4908);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, tSummarizeTitle) == 4909);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, bManual) == 5005);
static_assert(offsetof(LUMTRAKAsgnElem::DATA, tReserved) == 5006);

// 2526 + 188 reserved bytes make 2714.
static_assert(sizeof(LUMTRAKAsgnElem::DATAOLD) == 2714);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, tId) == 20);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, tCategory) == 52);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, tReserved1) == 100);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, tDescription) == 340);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, tSourceId) == 2388);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, bNoChildren) == 2420);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, tDisplayNumber) == 2421);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, iMasteryLevel) == 2453);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, bInactive) == 2457);
// 2457 plus the two single bytes bInactive and byUnread.
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, dtDueDate) == 2459);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, uOrder) == 2463);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, uRefCount) == 2467);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, uRefCountExp) == 2471);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, bTruncated) == 2475);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, bSummarize) == 2476);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, tSummarizeTitle) == 2477);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, bManual) == 2525);
static_assert(offsetof(LUMTRAKAsgnElem::DATAOLD, tReserved) == 2526);
