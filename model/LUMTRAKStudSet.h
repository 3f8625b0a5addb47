// A student set of a course: a named group, its programme year and academic year.
#pragma once

#include "model/LUMTRAKRecord.h"

// Keeps the whole record in d and reads and writes it as raw bytes, so the layout of Data is the
// stored format.
class LUMTRAKStudSet : public LUMTRAKRecord {
public:
#pragma pack(push, 1)
    // Record type 20.
    struct Data {
        LUMTRAKRecordHeader h;
        uint32_t uRecordId;
        LUMTRAKWText<64> tCourseId;
        // Index into the year names, 0 to 4; YearToString throws for anything higher.
        uint32_t eYear;
        int32_t iAcadYear;
        // Goes back out as it came in, since Write stores the whole image.
        uint8_t byReserved[512];
    };
#pragma pack(pop)

    LUMTRAKStudSet(const LUMTRAKRecordCourse& rCourse, const Data& rData);
    ~LUMTRAKStudSet() override;

    static LUMTRAKStudSet* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                const LUMTRAKRecordCourse& rCourse);
    void Write(LUMTRAKRecordStream& rStream) override;
    uint32_t RecordId() const override { return d.uRecordId; }
    std::wstring KeyString(wchar_t cSeparator) const override;
    std::wstring SortKey() const;

    static std::wstring YearToString(uint32_t eYear);
    static uint32_t StringToYear(const wchar_t* pText);

    Data d;
};

// Packing leaves no gaps: 148 bytes before the reserve plus 512 make 660. A moved field would
// misread saved records, so it stops the build here.
static_assert(sizeof(LUMTRAKStudSet::Data) == 660);
static_assert(offsetof(LUMTRAKStudSet::Data, uRecordId) == 8);
static_assert(offsetof(LUMTRAKStudSet::Data, tCourseId) == 12);
static_assert(offsetof(LUMTRAKStudSet::Data, eYear) == 140);
static_assert(offsetof(LUMTRAKStudSet::Data, iAcadYear) == 144);
static_assert(offsetof(LUMTRAKStudSet::Data, byReserved) == 148);
