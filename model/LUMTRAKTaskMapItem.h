// Task map items: one pair of a task mapping between a source and a master
// task list, kept so the mapping can be read back next time.
#pragma once

#include "model/LUMTRAKRecord.h"

// Holds a pair of tasks as one fixed-size packed record, each side described by value through
// flags and a text, not by a pointer to a task. There are two layouts: Data with two-byte texts,
// which is what the object keeps in d, and DataV1 with 8-bit texts. The constructor takes a Data,
// so a DataV1 has to go through Widen before an item can be made from it. The asserts after the
// class pin both layouts byte for byte, because a shifted field would make stored records read
// wrongly.
class LUMTRAKTaskMapItem : public LUMTRAKRecord {
public:
#pragma pack(push, 1)
    // One side of a pair: the identity LUMTRAKTask::Matches compares.
    struct Task {
        uint8_t bIsCategory;
        uint8_t bHeading;
        uint8_t bNoChildren;
        // Room for 2048 two-byte units, so 4096 bytes, which puts byReserved 4099 bytes into the
        // struct.
        LUMTRAKWText<2048> tDescription;
        uint8_t byReserved[16];
    };
    // Record type 27.
    struct Data {
        LUMTRAKRecordHeader h;
        uint32_t uRecordId;
        uint8_t byReserved1;
        uint8_t byReserved2;
        // Sits at offset 14, which is no multiple of four. Without the one-byte packing it would
        // move to 16 and push both tasks along with it.
        uint32_t uReserved3;
        Task Source;
        Task Master;
        LUMTRAKWText<40> tCarried;
        uint8_t byReserved[256];
    };
    // Record type 26, 8-bit texts.
    struct TaskV1 {
        uint8_t bIsCategory;
        uint8_t bHeading;
        uint8_t bNoChildren;
        // One byte a character, yet 16 characters more than the 2048 units of the wide field, so
        // the two capacities differ when a text is widened.
        LUMTRAKAText<2064> tDescription;
    };
    struct DataV1 {
        LUMTRAKRecordHeader h;
        uint32_t uRecordId;
        uint8_t byReserved1;
        uint8_t byReserved2;
        uint32_t uReserved3;
        TaskV1 Source;
        TaskV1 Master;
        LUMTRAKAText<40> tCarried;
        uint8_t byUnused[256];
    };
#pragma pack(pop)

    LUMTRAKTaskMapItem(const LUMTRAKRecordCourse& rCourse, const Data& rData);
    ~LUMTRAKTaskMapItem() override;

    static LUMTRAKTaskMapItem* Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                    const LUMTRAKRecordCourse& rCourse);
    // The layouts share their offsets only up to 21, where the source description begins. From
    // there the fields lie apart (Master at 2085 in the old, 4133 in the new), so a block copy of
    // the whole record cannot do this.
    static void Widen(Data& rNew, const DataV1& rOld);
    void Write(LUMTRAKRecordStream& rStream) override;
    uint32_t RecordId() const override { return d.uRecordId; }
    std::wstring KeyString(wchar_t cSeparator) const override;
    LUMTRAKTaskMapItem* Clone(const LUMTRAKRecordCourse& rNewCourse, const LUMTRAKRecordCourse& rOldCourse) const;

    Data d;
};

static_assert(sizeof(LUMTRAKTaskMapItem::Task) == 4115);
// 18 bytes before Source, two tasks of 4115, 80 for the carried text and 256 reserved: 18 + 8230 +
// 80 + 256 = 8584.
static_assert(sizeof(LUMTRAKTaskMapItem::Data) == 8584);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, uRecordId) == 8);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, byReserved1) == 12);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, byReserved2) == 13);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, uReserved3) == 14);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Source.bIsCategory) == 18);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Source.bHeading) == 19);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Source.bNoChildren) == 20);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Source.tDescription) == 21);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Source.byReserved) == 4117);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Master.bIsCategory) == 4133);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Master.bHeading) == 4134);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Master.bNoChildren) == 4135);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Master.tDescription) == 4136);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, Master.byReserved) == 8232);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, tCarried) == 8248);
static_assert(offsetof(LUMTRAKTaskMapItem::Data, byReserved) == 8328);

// The same sum with tasks of 3 + 2064 = 2067 bytes and a carried text of 40: 18 + 4134 + 40 + 256
// = 4448.
static_assert(sizeof(LUMTRAKTaskMapItem::DataV1) == 4448);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, uRecordId) == 8);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, byReserved1) == 12);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, byReserved2) == 13);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, uReserved3) == 14);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, Source.bIsCategory) == 18);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, Source.bHeading) == 19);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, Source.bNoChildren) == 20);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, Source.tDescription) == 21);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, Master.bIsCategory) == 2085);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, Master.bHeading) == 2086);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, Master.bNoChildren) == 2087);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, Master.tDescription) == 2088);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, tCarried) == 4152);
static_assert(offsetof(LUMTRAKTaskMapItem::DataV1, byUnused) == 4192);
