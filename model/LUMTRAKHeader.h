// The course header record that begins every course file and the optional
// course heading record after it.  The course object holds both images.
#pragma once

#include "model/LUMTRAKRecord.h"

// Holds the two record images as public members and offers reading, writing and protection queries
// on them. The nested structs are the stored layouts themselves, so a changed field size or order
// breaks existing files; the assertions after the class guard against that. A derived class can
// override IsReadOnly to protect everything at once.
class LUMTRAKHeader : public LUMTRAKRecord {
public:
#pragma pack(push, 1)
    // Record type 10.
    struct Data {
        LUMTRAKRecordHeader h;
        struct {
            // Index into the pathway name table; PathwayToString throws for a value beyond its
            // end.
            uint32_t ePathway;
            LUMTRAKWText<60> tName;
        } Pathway;
        struct {
            LUMTRAKWText<48> tName;
            LUMTRAKWText<32> tId;
            LUMTRAKWText<16> tSection;
            LUMTRAKWText<48> tInstructor;
            LUMTRAKWText<48> tHostSchool;
            LUMTRAKWText<48> tFacility;
            uint32_t uRecordId;
            // Counter for new record ids. The next free value is stored with the course so that
            // ids stay distinct across sessions.
            uint32_t uNextRecordId;
            uint8_t bDeleteFromPDA;
            // The 234 bytes of this text start at the odd offset 621, which only the one-byte
            // packing allows.
            LUMTRAKWText<117> tLegend;
            // 1 numbers tasks with padded parts, 2 with plain dotted parts, and other values
            // sequentially.
            uint8_t eTaskNumbering;
            uint8_t eMiscFlags;
            LUMTRAKWText<16> tReserved;
            // Second flag group, added behind the fields shared with type 1, which has no
            // counterpart for it. It lies at offset 889, so a pointer to it would be misaligned.
            uint32_t eMiscFlags2;
            uint8_t bInactivePlacement;
            // Fills the record up to its fixed size of 1881 bytes: 894 + 987. A new field must be
            // taken out of this area, not added to it.
            uint8_t byReserved[987];
        } Course;
    };
    // Record type 1, 8-bit texts.
    struct DataV1 {
        // The fields run in the same order as in Data, but each text takes one byte per character,
        // so neither struct can be read through the other; Widen and Narrow copy field by field.
        LUMTRAKRecordHeader h;
        uint32_t ePathway;
        LUMTRAKAText<60> tPathwayName;
        LUMTRAKAText<48> tName;
        LUMTRAKAText<32> tId;
        LUMTRAKAText<16> tSection;
        LUMTRAKAText<48> tInstructor;
        LUMTRAKAText<48> tHostSchool;
        LUMTRAKAText<48> tFacility;
        uint32_t uRecordId;
        uint32_t uNextRecordId;
        uint8_t bDeleteFromPDA;
        LUMTRAKAText<117> tLegend;
        uint8_t eTaskNumbering;
        uint8_t eMiscFlags;
    };
    // Record type 8.
    struct Heading {
        LUMTRAKRecordHeader h;
        uint32_t uHeadingValue;
        // Raw stored value, possibly out of range; AcadLevelCount turns it into a usable count.
        uint32_t uAcadLevelCount;
        // WriteHeader overwrites this and AuthId on each save, so values read from a file last
        // only until then.
        LUMTRAKWText<128> WindowsId;
        LUMTRAKWText<128> AuthId;
        uint8_t byReserved[508];
    };
#pragma pack(pop)

    // Write-protection bits of Course.eMiscFlags and Course.eMiscFlags2.
    enum : uint32_t {
        // These bits must stay below 0x100, because eMiscFlags is a single byte.
        ProtectTaskList = 0x01,
        ProtectStudentList = 0x02,
        ProtectAssess = 0x04,
        ProtectCurrList = 0x08,
        ProtectCurrCrossWalk = 0x10,
        ProtectTrain = 0x20,
        ProtectTrainAssess = 0x40,
    };
    enum : uint32_t {
        // The values start again at 0x01, so a bit means something only together with its own flag
        // field: 0x01 is the task list in eMiscFlags but the grid list here.
        ProtectGridList = 0x01,
        ProtectGridCrossWalk = 0x02,
        ProtectSeg = 0x04,
        ProtectSegAssess = 0x08,
        ProtectMasteryAssess = 0x10,
        ProtectLevelAssess = 0x20,
        ProtectStudSet = 0x40,
        ProtectRule = 0x80,
        ProtectAsgnList = 0x100,
    };

    LUMTRAKHeader();
    ~LUMTRAKHeader() override;

    // Type 10 as it is, type 1 widened; type 8 into the heading.
    void ReadHeader(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader);
    // Replaces the heading only after the whole record has been read.
    void ReadHeading(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader);
    static Data Widen(const DataV1& rOld);
    // The other way, for the handheld: what the old layout has no room for
    // is left out.
    static DataV1 Narrow(const Data& rNew);

    // Records who saved last: the current user and the database plug-in's id.
    void Write(LUMTRAKRecordStream& rStream) override;
    // Takes the names as arguments, so a caller can store others than the current user's. It
    // changes heading as well as writing it.
    void WriteHeader(LUMTRAKRecordStream& rStream, const std::wstring& tUserName, const std::wstring& tAuthId);
    uint32_t RecordId() const override { return hdr.Course.uRecordId; }
    // Joins selected header and heading fields, each followed by the separator handling of the
    // KeyAppend helpers, after the fixed start "cs".
    std::wstring KeyString(wchar_t cSeparator) const override;

    static std::wstring PathwayToString(uint32_t ePathway);
    // Null counts as empty text and gives 0; an unknown name throws instead of falling back to 0.
    static uint32_t StringToPathway(const wchar_t* pText);

    bool IsTaskNumberingPadded() const noexcept { return hdr.Course.eTaskNumbering == 1; }
    // Changes the stored bit only and returns its former value. In a read-only course, clearing
    // the bit does not lift the protection.
    bool TaskListWriteProtectSet(bool b) noexcept;
    bool AsgnListWriteProtectSet(bool b) noexcept;
    bool IsHeadingEmpty() const noexcept;
    // 1 to 9 as stored, anything else counts as 4.
    uint32_t AcadLevelCount() const noexcept;

    // A course open read-only is protected whatever the bits say.
    virtual bool IsReadOnly() const { return false; }
    // Queries on the first flag group must go through Protected1 and those on the second through
    // Protected2, since both groups use the same low bit values.
    bool IsTaskListWriteProtected() const { return Protected1(ProtectTaskList); }
    bool IsStudentListWriteProtected() const { return Protected1(ProtectStudentList); }
    bool IsAssessWriteProtected() const { return Protected1(ProtectAssess); }
    bool IsCurrListWriteProtected() const { return Protected1(ProtectCurrList); }
    bool IsCurrCrossWalkWriteProtected() const { return Protected1(ProtectCurrCrossWalk); }
    bool IsTrainWriteProtected() const { return Protected1(ProtectTrain); }
    bool IsTrainAssessWriteProtected() const { return Protected1(ProtectTrainAssess); }
    bool IsGridListWriteProtected() const { return Protected2(ProtectGridList); }
    bool IsGridCrossWalkWriteProtected() const { return Protected2(ProtectGridCrossWalk); }
    bool IsSegWriteProtected() const { return Protected2(ProtectSeg); }
    bool IsSegAssessWriteProtected() const { return Protected2(ProtectSegAssess); }
    bool IsMasteryAssessWriteProtected() const { return Protected2(ProtectMasteryAssess); }
    bool IsLevelAssessWriteProtected() const { return Protected2(ProtectLevelAssess); }
    bool IsStudSetWriteProtected() const { return Protected2(ProtectStudSet); }
    bool IsRuleWriteProtected() const { return Protected2(ProtectRule); }
    bool IsAsgnListWriteProtected() const { return Protected2(ProtectAsgnList); }
    // Has no bit of its own in either group, so only a read-only course protects it.
    bool IsAsgnCrossWalkWriteProtected() const { return IsReadOnly(); }

    Data hdr;
    Heading heading;

private:
    // IsReadOnly is virtual and asked first, so an override takes effect in each query without
    // touching the stored flags.
    bool Protected1(uint32_t uBit) const { return IsReadOnly() || (hdr.Course.eMiscFlags & uBit) != 0; }
    bool Protected2(uint32_t uBit) const { return IsReadOnly() || (hdr.Course.eMiscFlags2 & uBit) != 0; }
};

// The offsets pin the stored layout at compile time. For example, Pathway.tName at 12 takes 60
// two-byte characters, 120 bytes, which puts Course.tName at 132.
static_assert(sizeof(LUMTRAKHeader::Data) == 1881);
static_assert(offsetof(LUMTRAKHeader::Data, Pathway.ePathway) == 8);
static_assert(offsetof(LUMTRAKHeader::Data, Pathway.tName) == 12);
static_assert(offsetof(LUMTRAKHeader::Data, Course.tName) == 132);
static_assert(offsetof(LUMTRAKHeader::Data, Course.tId) == 228);
static_assert(offsetof(LUMTRAKHeader::Data, Course.tSection) == 292);
static_assert(offsetof(LUMTRAKHeader::Data, Course.tInstructor) == 324);
static_assert(offsetof(LUMTRAKHeader::Data, Course.tHostSchool) == 420);
static_assert(offsetof(LUMTRAKHeader::Data, Course.tFacility) == 516);
static_assert(offsetof(LUMTRAKHeader::Data, Course.uRecordId) == 612);
static_assert(offsetof(LUMTRAKHeader::Data, Course.uNextRecordId) == 616);
static_assert(offsetof(LUMTRAKHeader::Data, Course.bDeleteFromPDA) == 620);
static_assert(offsetof(LUMTRAKHeader::Data, Course.tLegend) == 621);
static_assert(offsetof(LUMTRAKHeader::Data, Course.eTaskNumbering) == 855);
static_assert(offsetof(LUMTRAKHeader::Data, Course.eMiscFlags) == 856);
static_assert(offsetof(LUMTRAKHeader::Data, Course.tReserved) == 857);
static_assert(offsetof(LUMTRAKHeader::Data, Course.eMiscFlags2) == 889);
static_assert(offsetof(LUMTRAKHeader::Data, Course.bInactivePlacement) == 893);
static_assert(offsetof(LUMTRAKHeader::Data, Course.byReserved) == 894);

// With one-byte characters the same 60-character name ends at 72 instead of 132. The flags byte at
// 439 is the last, giving 440 bytes.
static_assert(sizeof(LUMTRAKHeader::DataV1) == 440);
static_assert(offsetof(LUMTRAKHeader::DataV1, ePathway) == 8);
static_assert(offsetof(LUMTRAKHeader::DataV1, tPathwayName) == 12);
static_assert(offsetof(LUMTRAKHeader::DataV1, tName) == 72);
static_assert(offsetof(LUMTRAKHeader::DataV1, tId) == 120);
static_assert(offsetof(LUMTRAKHeader::DataV1, tSection) == 152);
static_assert(offsetof(LUMTRAKHeader::DataV1, tInstructor) == 168);
static_assert(offsetof(LUMTRAKHeader::DataV1, tHostSchool) == 216);
static_assert(offsetof(LUMTRAKHeader::DataV1, tFacility) == 264);
static_assert(offsetof(LUMTRAKHeader::DataV1, uRecordId) == 312);
static_assert(offsetof(LUMTRAKHeader::DataV1, uNextRecordId) == 316);
static_assert(offsetof(LUMTRAKHeader::DataV1, bDeleteFromPDA) == 320);
static_assert(offsetof(LUMTRAKHeader::DataV1, tLegend) == 321);
static_assert(offsetof(LUMTRAKHeader::DataV1, eTaskNumbering) == 438);
static_assert(offsetof(LUMTRAKHeader::DataV1, eMiscFlags) == 439);

// Two texts of 256 bytes each follow the 16 bytes of header and counts, and 528 + 508 reserved
// bytes make 1036.
static_assert(sizeof(LUMTRAKHeader::Heading) == 1036);
static_assert(offsetof(LUMTRAKHeader::Heading, uHeadingValue) == 8);
static_assert(offsetof(LUMTRAKHeader::Heading, uAcadLevelCount) == 12);
static_assert(offsetof(LUMTRAKHeader::Heading, WindowsId) == 16);
static_assert(offsetof(LUMTRAKHeader::Heading, AuthId) == 272);
static_assert(offsetof(LUMTRAKHeader::Heading, byReserved) == 528);
