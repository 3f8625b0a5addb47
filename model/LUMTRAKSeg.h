// Segments (numbered parts of a course over a range of weeks) and training
// plans (a named selection of tasks between a preamble and a suffix text).
// Both hold one level per task of the course.
#pragma once

#include "model/LUMTRAKAssess.h"
#include "model/LUMTRAKRecord.h"

class LUMTRAKTask;

// What segments and training plans share: one LUMTRAKAssess per task.
class LUMTRAKTaskLevels : public LUMTRAKRecord {
public:
    ~LUMTRAKTaskLevels() override;

    // The pointer leads into mapAssess, so writing through it changes this object's level.
    LUMTRAKAssess* Assess(uint32_t uTaskId) const;
    void Add(const LUMTRAKTask& rTask);
    // The same for tasks joining together, their ids rising.
    void Add(const std::vector<uint32_t>& vTaskIds);
    void Delete(const LUMTRAKTask& rTask);
    void AssessInit(const LUMTRAKRecordCourse& rCourse);
    // One raw byte per task in course order; the caller frees it with delete[].
    void AssessSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    // Expects the bytes of AssessSave, for a course with the same tasks in the same order.
    void AssessRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize);
    LUMTRAKTask* AssessToTask(const LUMTRAKRecordCourse& rCourse, const LUMTRAKAssess& rAssess) const;
    bool IsEmpty(const LUMTRAKRecordCourse& rCourse) const;

    // Keyed by task id. Assess, AssessSave and IsEmpty expect an entry for each course task;
    // AssessInit provides them, and Add and Delete keep step when the course's tasks change.
    LUMTRAKAssessMap mapAssess;

protected:
    // Only the pointer is kept, so the name must outlive the object; both derived classes pass
    // literals.
    explicit LUMTRAKTaskLevels(const TCHAR* pClassName) : pClass(pClassName) {}
    QLXString Location(const TCHAR* pOperation) const;
    // The task bytes for the file: the raw level of each task, 0 where there is none.
    std::vector<uint8_t> TaskBytes(const LUMTRAKRecordCourse& rCourse) const;
    // Replaces the whole map and does not merge.
    void LevelsFrom(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBytes, size_t iCount);

    const TCHAR* pClass;
};

class LUMTRAKSeg : public LUMTRAKTaskLevels {
public:
#pragma pack(push, 1)
    // Record type 19.
    struct Data {
        LUMTRAKRecordHeader h;
        uint32_t uNumber;
        // 64 units of 16 bits take 128 bytes, from offset 12 up to 140.
        LUMTRAKWText<64> tName;
        uint32_t uFirstWeek;
        uint32_t uLastWeek;
        uint8_t bIncluded;
        // Reserved bytes stay in d from loading on and are handed back by Write, so their content
        // is not lost on the way.
        uint8_t byReserved1[4];
        uint32_t uRecordId;
        // This single byte puts uiItemLength at 153 + 4 + 1 = 158, which is not a multiple of 4
        // and holds only because of the packing.
        uint8_t byReserved2;
        // The number of level bytes after the fixed part, one per task. Between writes it can lag
        // behind the map.
        uint32_t uiItemLength;
        uint8_t byReserved3[512];
    };
#pragma pack(pop)

    // Passing null and 0 builds a segment without levels.
    LUMTRAKSeg(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData, uint32_t uVarLength);
    ~LUMTRAKSeg() override;

    static LUMTRAKSeg* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                            const LUMTRAKRecordCourse& rCourse);
    void Write(LUMTRAKRecordStream& rStream, const LUMTRAKRecordCourse& rCourse);
    uint32_t RecordId() const override { return d.uRecordId; }
    std::wstring KeyString(wchar_t cSeparator) const override;

    bool IsTaskAssessed(const LUMTRAKTask& rTask) const;
    std::wstring Title() const;
    bool IsEqual(const LUMTRAKSeg& rOther) const;
    // Null compares as unequal, so a caller need not test first.
    bool IsEqualSafe(const LUMTRAKSeg* pOther) const { return pOther && IsEqual(*pOther); }
    LUMTRAKSeg* Clone(const LUMTRAKRecordCourse& rNewCourse, const LUMTRAKRecordCourse& rOldCourse) const;
    // The result has no level entries; call AssessInit or AssessRestore on it before asking for
    // levels.
    LUMTRAKSeg* CloneBare(const LUMTRAKRecordCourse& rNewCourse) const;

    Data d;
};

class LUMTRAKTrain : public LUMTRAKTaskLevels {
public:
#pragma pack(push, 1)
    // Record type 9.
    struct Data {
        LUMTRAKRecordHeader h;
        // 66 units take 132 bytes, so uRecordId follows at 8 + 132 = 140.
        LUMTRAKWText<66> tName;
        uint32_t uRecordId;
        uint8_t byReserved1;
        // In bytes with the terminator, so a stored text has at least 2. The three lengths also
        // locate the parts, which follow each other in this order.
        uint32_t uiPreambleLength;
        uint32_t uiItemLength;
        uint32_t uiSuffixLength;
        uint8_t byReserved2[512];
    };
#pragma pack(pop)
    // Two below the 66 units of tName, so a name of this length leaves room for its terminator.
    static constexpr size_t NameMax = 64;

    LUMTRAKTrain(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData,
                 uint32_t uVarLength);
    ~LUMTRAKTrain() override;

    static LUMTRAKTrain* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                              const LUMTRAKRecordCourse& rCourse);
    // Not const: it recomputes all three lengths in d from the texts and the course.
    void Write(LUMTRAKRecordStream& rStream, const LUMTRAKRecordCourse& rCourse);
    uint32_t RecordId() const override { return d.uRecordId; }
    std::wstring KeyString(wchar_t cSeparator) const override;

    bool IsEqual(const LUMTRAKTrain& rOther) const;
    bool IsEqualSafe(const LUMTRAKTrain* pOther) const { return pOther && IsEqual(*pOther); }
    LUMTRAKTrain* Clone(const LUMTRAKRecordCourse& rNewCourse, const LUMTRAKRecordCourse& rOldCourse) const;
    LUMTRAKTrain* CloneBare(const LUMTRAKRecordCourse& rNewCourse) const;

    Data d;
    // Held without a terminator, which Write adds. A zero inside the text would end it there at
    // the next load.
    std::wstring tPreamble;
    std::wstring tSuffix;
};

// The default text of a new plan's preamble ("PlanPrefix") and suffix ("PlanSuffix").
std::wstring lumtrakTextDefault(const wchar_t* pName, const wchar_t* pText);

// Read fills this struct straight from the stream by its size, so each offset has to match the
// stored record; the asserts stop the build when one moves.
static_assert(sizeof(LUMTRAKSeg::Data) == 674);
static_assert(offsetof(LUMTRAKSeg::Data, uNumber) == 8);
static_assert(offsetof(LUMTRAKSeg::Data, tName) == 12);
static_assert(offsetof(LUMTRAKSeg::Data, uFirstWeek) == 140);
static_assert(offsetof(LUMTRAKSeg::Data, uLastWeek) == 144);
static_assert(offsetof(LUMTRAKSeg::Data, bIncluded) == 148);
static_assert(offsetof(LUMTRAKSeg::Data, byReserved1) == 149);
static_assert(offsetof(LUMTRAKSeg::Data, uRecordId) == 153);
static_assert(offsetof(LUMTRAKSeg::Data, byReserved2) == 157);
static_assert(offsetof(LUMTRAKSeg::Data, uiItemLength) == 158);
static_assert(offsetof(LUMTRAKSeg::Data, byReserved3) == 162);

// 157 + 512 = 669; a field added later has to come out of byReserved2 to keep this size.
static_assert(sizeof(LUMTRAKTrain::Data) == 669);
static_assert(offsetof(LUMTRAKTrain::Data, tName) == 8);
static_assert(offsetof(LUMTRAKTrain::Data, uRecordId) == 140);
static_assert(offsetof(LUMTRAKTrain::Data, byReserved1) == 144);
static_assert(offsetof(LUMTRAKTrain::Data, uiPreambleLength) == 145);
static_assert(offsetof(LUMTRAKTrain::Data, uiItemLength) == 149);
static_assert(offsetof(LUMTRAKTrain::Data, uiSuffixLength) == 153);
static_assert(offsetof(LUMTRAKTrain::Data, byReserved2) == 157);
