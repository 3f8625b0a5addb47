// A student of a course: names, ids, dates and comments, an assessment of
// every task and a grade for every assignment element.
#pragma once

#include "model/LUMTRAKAssess.h"
#include "model/LUMTRAKHeader.h"
#include "model/LUMTRAKRecord.h"

class LUMTRAKTask;
class QLXDate;

class LUMTRAKStudent : public LUMTRAKRecord {
public:
#pragma pack(push, 1)
    // Record type 12.
    struct Data {
        LUMTRAKRecordHeader h;
        LUMTRAKWText<48> tName;
        LUMTRAKWText<10> tIdOld;
        uint32_t dtEntry;
        uint32_t dtExit;
        uint32_t eAttend;
        uint32_t uAssessCount;
        uint32_t uRecordId;
        LUMTRAKWText<32> tCommentPrivate;
        uint32_t uHours;
        LUMTRAKWText<32> tCommentPublic;
        uint8_t tReserved[28];
        uint32_t dtLastImported;
        LUMTRAKWText<32> tUIC;
        LUMTRAKWText<32> tId;
        uint8_t bInactive;
    };
    // Record type 3, 8-bit texts.
    struct DataV1 {
        LUMTRAKRecordHeader h;
        LUMTRAKAText<48> tName;
        LUMTRAKAText<10> tIdOld;
        uint32_t dtEntry;
        uint32_t dtExit;
        uint32_t eAttend;
        uint32_t uAssessCount;
        uint32_t uRecordId;
        LUMTRAKAText<32> tCommentPrivate;
        uint32_t uHours;
        LUMTRAKAText<19> tCommentPublic;
        uint32_t dtLastImported;
        LUMTRAKAText<32> tUIC;
        LUMTRAKAText<32> tId;
        uint8_t bInactive;
    };
#pragma pack(pop)

    // "Last imported" becomes today whenever a student is constructed, so a
    // student loaded on a later day carries that day and the next save stores it.
    LUMTRAKStudent(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData,
                   uint32_t uVarLength);
    ~LUMTRAKStudent() override;

    static LUMTRAKStudent* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                const LUMTRAKRecordCourse& rCourse);
    static Data Widen(const DataV1& rOld);
    // The other way, for the handheld: without the public comment and the
    // import date, which it does not carry.
    static DataV1 Narrow(const Data& rNew);
    // The fixed data of a student record of either version, its variable part
    // (the assessments and grades) read past.
    static Data ReadFixed(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader);
    void Write(LUMTRAKRecordStream& rStream, const LUMTRAKRecordCourse& rCourse);
    uint32_t RecordId() const override { return d.uRecordId; }
    std::wstring KeyString(wchar_t cSeparator) const override;
    LUMTRAKStudent* Clone(const LUMTRAKRecordCourse& rNewCourse, const LUMTRAKRecordCourse& rOldCourse) const;

    // The clock that dates constructed students; tests set their own day.
    // Returns the clock it replaces.
    using Clock = QLXDate (*)();
    static Clock ClockSet(Clock pToday);

    LUMTRAKAssess* Assess(uint32_t uTaskId) const;
    LUMTRAKGrade* Grade(uint32_t uAsgnId) const;
    LUMTRAKGrade* AssessGrade(uint32_t uAsgnId) const { return Grade(uAsgnId); }
    void Add(const LUMTRAKTask& rTask);
    // The same for tasks joining together, their ids rising.
    void Add(const std::vector<uint32_t>& vTaskIds);
    void AddGrade(uint32_t uAsgnId);
    void Delete(const LUMTRAKTask& rTask);
    void DeleteGrade(uint32_t uAsgnId);
    void AssessInit(const LUMTRAKRecordCourse& rCourse);
    void GradesInit(const LUMTRAKRecordCourse& rCourse);
    // Raw assessments in task order, then raw grades in element order; the
    // caller frees the buffer with delete[].
    void AssessSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void AssessRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize);

    static void DataCopy(Data& rTo, const Data& rFrom);
    static std::wstring AttendanceToString(uint32_t eAttend);
    // The variable-part length a course expects of a student.
    static uint64_t VarLength(const LUMTRAKRecordCourse& rCourse);

    Data d;
    uint8_t bMark = 0;
    LUMTRAKAssessMap mapAssess;
    LUMTRAKGradeMap mapGrade;
};

// A student found by the search across courses: the course's header and the student.
class LUMTRAKStudentRef {
public:
    LUMTRAKStudentRef(const LUMTRAKHeader::Data& rHeader, const LUMTRAKStudent::Data& rStudent);
    virtual ~LUMTRAKStudentRef();

    LUMTRAKHeader::Data h;
    LUMTRAKStudent::Data d;
};

static_assert(sizeof(LUMTRAKStudent::Data) == 437);
static_assert(offsetof(LUMTRAKStudent::Data, tName) == 8);
static_assert(offsetof(LUMTRAKStudent::Data, tIdOld) == 104);
static_assert(offsetof(LUMTRAKStudent::Data, dtEntry) == 124);
static_assert(offsetof(LUMTRAKStudent::Data, dtExit) == 128);
static_assert(offsetof(LUMTRAKStudent::Data, eAttend) == 132);
static_assert(offsetof(LUMTRAKStudent::Data, uAssessCount) == 136);
static_assert(offsetof(LUMTRAKStudent::Data, uRecordId) == 140);
static_assert(offsetof(LUMTRAKStudent::Data, tCommentPrivate) == 144);
static_assert(offsetof(LUMTRAKStudent::Data, uHours) == 208);
static_assert(offsetof(LUMTRAKStudent::Data, tCommentPublic) == 212);
static_assert(offsetof(LUMTRAKStudent::Data, tReserved) == 276);
static_assert(offsetof(LUMTRAKStudent::Data, dtLastImported) == 304);
static_assert(offsetof(LUMTRAKStudent::Data, tUIC) == 308);
static_assert(offsetof(LUMTRAKStudent::Data, tId) == 372);
static_assert(offsetof(LUMTRAKStudent::Data, bInactive) == 436);

static_assert(sizeof(LUMTRAKStudent::DataV1) == 210);
static_assert(offsetof(LUMTRAKStudent::DataV1, tName) == 8);
static_assert(offsetof(LUMTRAKStudent::DataV1, tIdOld) == 56);
static_assert(offsetof(LUMTRAKStudent::DataV1, dtEntry) == 66);
static_assert(offsetof(LUMTRAKStudent::DataV1, dtExit) == 70);
static_assert(offsetof(LUMTRAKStudent::DataV1, eAttend) == 74);
static_assert(offsetof(LUMTRAKStudent::DataV1, uAssessCount) == 78);
static_assert(offsetof(LUMTRAKStudent::DataV1, uRecordId) == 82);
static_assert(offsetof(LUMTRAKStudent::DataV1, tCommentPrivate) == 86);
static_assert(offsetof(LUMTRAKStudent::DataV1, uHours) == 118);
static_assert(offsetof(LUMTRAKStudent::DataV1, tCommentPublic) == 122);
static_assert(offsetof(LUMTRAKStudent::DataV1, dtLastImported) == 141);
static_assert(offsetof(LUMTRAKStudent::DataV1, tUIC) == 145);
static_assert(offsetof(LUMTRAKStudent::DataV1, tId) == 177);
static_assert(offsetof(LUMTRAKStudent::DataV1, bInactive) == 209);
