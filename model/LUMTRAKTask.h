// One entry of a course's task list: a category, a heading or a task item.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/LUMTRAKAssess.h"
#include "model/LUMTRAKRecord.h"

class LUMTRAKCourseContent;

// Holds the record image in d, laid out as in the file, and around it the links that place the
// task: pParent, pNext and pChild for its own course's outline, vChildren for its matches in
// another course. Two ids exist side by side: uId, given to the constructors and used to look up
// the values that other records hold for the task, and uRecordId, which is part of the record.
class LUMTRAKTask : public LUMTRAKRecord {
public:
#pragma pack(push, 1)
    // Record type 11.
    struct Data {
        LUMTRAKRecordHeader h;
        uint8_t bHeading;
        LUMTRAKWText<2048> tDescription;
        // Lies at the odd offset 4105 because of the 1-byte packing, so read and set it by value,
        // as Number and NumberSet do; an ordinary pointer or reference to it would be misaligned.
        uint32_t uNumber;
        // Takes 32 bytes, 1 + 1 + 20 + 10, which carries the layout from offset 4109 to the record
        // id at 4141.
        struct {
            uint8_t uVersion;
            uint8_t bAssessable;
            LUMTRAKWText<10> tNumber;
            uint8_t byReserved1[10];
        } Zuvi;
        uint32_t uRecordId;
        LUMTRAKWText<48> wCurrRef;
        uint16_t iGapRow;
        LUMTRAKWText<16> wGapId;
        LUMTRAKWText<256> wGapModules;
        // Filler that keeps the GUID fields in place: 4787 + 7293 = 12080. A new field here has to
        // be cut out of this array byte for byte, or everything after it moves and stored records
        // no longer line up.
        uint8_t byReserved[7293];
        LUMTRAKWText<40> wGUIDInternet;
        uint8_t bGUIDLocalUnique;
        LUMTRAKWText<40> wGUIDLocal;
        LUMTRAKWText<40> wGUID;
        uint8_t bIsCategory;
        uint8_t bIsModified;
        LUMTRAKWText<32> tSourceId;
        uint16_t iProficiencyThreshold;
        uint16_t iMasteryLevel;
        uint8_t bNoChildren;
        uint8_t bAssessHeading;
        LUMTRAKWText<32> tSubject;
        uint16_t iMasteryLevelPostSecondary;
        uint16_t iMasteryLevelOther;
        uint8_t bGraded;
        uint8_t bInactive;
        // Rounds the record up to its fixed size, 12463 + 57 = 12520. A field added at the end
        // must shrink this array by its own size.
        uint8_t tReserved[57];
    };
    // Record type 2, 8-bit texts.
    struct DataV1 {
        LUMTRAKRecordHeader h;
        uint8_t bHeading;
        // One byte per character, so the number after it starts at 9 + 254 = 263, where the
        // current layout needs 4096 bytes for the description alone.
        LUMTRAKAText<254> tDescription;
        uint32_t uNumber;
        uint8_t byUnused1[16];
        uint32_t uRecordId;
        // Up to this field the two old layouts agree byte for byte; from offset 287 on they
        // differ, and DataV2 has no field for a source id.
        LUMTRAKAText<32> tSourceId;
        uint8_t byUnused2[8];
    };
    // Record type 5, 8-bit texts.
    struct DataV2 {
        // A task narrowed to this layout loses whatever has no field here, such as the category
        // flag, the source id and the GUIDs, and its description has 254 bytes instead of 2048
        // wide characters.
        LUMTRAKRecordHeader h;
        uint8_t bHeading;
        LUMTRAKAText<254> tDescription;
        uint32_t uNumber;
        uint8_t byUnused1[16];
        uint32_t uRecordId;
        uint8_t byUnused2[540];
    };
#pragma pack(pop)

    LUMTRAKTask(uint32_t uIdValue, const Data& rData);
    // An old record has no category flag, GUIDs or mastery levels, so those parts of d cannot come
    // from rOld.
    LUMTRAKTask(uint32_t uIdValue, const DataV1& rOld);
    LUMTRAKTask(uint32_t uIdValue, const DataV2& rOld);
    // The handheld's layout, the other way from the constructor above.
    DataV2 NarrowV2() const;
    ~LUMTRAKTask() override;
    // From a pool of the task's own (see LUMTRAKTask.cpp); another size
    // (a derived class) from the global heap.
    static void* operator new(std::size_t n);
    // The destructor is virtual, so n is the size of the object really being destroyed, even when
    // it is deleted through a base pointer. That size tells a pooled task from a derived object on
    // the global heap, and must be judged the same way as in operator new.
    static void operator delete(void* p, std::size_t n) noexcept;

    static LUMTRAKTask* Read(uint32_t uIdValue, LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader);
    void Write(LUMTRAKRecordStream& rStream) override;
    // This is the id stored in the record, not uId, which Id returns. The two must not be mixed
    // when looking up references, which go by uId.
    uint32_t RecordId() const override { return d.uRecordId; }
    std::wstring KeyString(wchar_t cSeparator) const override;
    LUMTRAKTask* Clone() const;

    uint32_t Id() const noexcept { return uId; }
    uint32_t ReadType() const noexcept { return uReadType; }
    // The category and heading flags are separate bytes, and each test looks at its own only. Code
    // that wants headings but no categories has to ask both.
    bool IsCategory() const noexcept { return d.bIsCategory != 0; }
    bool IsHeading() const noexcept { return d.bHeading != 0; }
    bool IsNotCategory() const noexcept { return d.bIsCategory == 0; }
    bool NoChildren() const noexcept { return d.bNoChildren != 0; }
    bool IsGraded() const noexcept { return d.bGraded != 0; }
    bool IsInactive() const noexcept { return d.bInactive != 0; }
    uint32_t Number() const noexcept { return d.uNumber; }
    void NumberSet(uint32_t u) noexcept { d.uNumber = u; }
    // Kept beside the record in tNumberText; neither uNumber nor the number text inside Zuvi
    // changes.
    void NumberTextSet(const std::wstring& t) { tNumberText = t; }
    std::wstring Description() const { return d.tDescription.Get(); }
    const wchar_t* KindLetter() const noexcept;
    const wchar_t* KindCode() const noexcept;

    // Texts by the course's numbering mode.
    std::wstring NumberString(uint8_t eMode) const;
    // The task holds no pointer to its course, so the caller passes the numbering mode, as the
    // task mapping does with TaskNumbering() of the course being mapped.
    std::wstring NumberAndDescription(uint8_t eMode) const;
    std::wstring NumberTextAndDescription(uint8_t eMode) const;
    void NumberAndDescriptionSplit(uint8_t eMode, std::wstring& tDescriptionOut, std::wstring& tNumberOut) const;
    std::wstring AssessToString(const LUMTRAKAssess& rAssess) const;
    // Descriptions from the topmost ancestor down, each ended by a zero, then
    // one more zero; the length counts every character.
    wchar_t* PathMultiString(size_t& iLength) const;
    // Takes back the string from PathMultiString. A single zero does not end that string: for the
    // descriptions A and BC it holds A, 0, B, C, 0, 0, which is six characters.
    static void PathMultiStringFree(wchar_t* p);

    // Kinds of record that may reference a task, tested in this order.
    enum : uint32_t {
        // Each kind is one bit, so kinds combine with a bitwise or: RefArtic | RefGap is 0x9 and
        // asks about both in one call of IsRefEmpty.
        RefArtic = 0x1,
        RefAsgn = 0x2,
        RefCurr = 0x4,
        RefGap = 0x8,
        RefGrid = 0x10,
        RefRule = 0x20,
        RefSeg = 0x40,
        // The value 0x80 is not assigned, and this flag does not fit in one byte, so a mask has to
        // be held in a wider type.
        RefTrain = 0x100,
    };
    bool IsRefEmpty(const LUMTRAKRecordCourse& rCourse, uint32_t uMask) const;
    // The flags above add up to 0x17F, so 0xFFFF covers them all and also takes in a new kind up
    // to 0x8000 without a change here.
    bool IsRefEmptyAll(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse, 0xFFFF); }
    bool IsArticRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse, RefArtic); }
    bool IsAsgnRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse, RefAsgn); }
    bool IsCurrRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse, RefCurr); }
    bool IsGapRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse, RefGap); }
    bool IsGridRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse, RefGrid); }
    bool IsRuleRefEmpty(const LUMTRAKRecordCourse& rCourse) const { return IsRefEmpty(rCourse, RefRule); }

    bool IsAssessable(const LUMTRAKRecordCourse& rCourse) const;
    bool HasChildren(const LUMTRAKRecordCourse& rCourse) const;
    bool IsSegRefEmpty(const LUMTRAKRecordCourse& rCourse) const;
    bool IsTrainRefEmpty(const LUMTRAKRecordCourse& rCourse) const;

    bool IsSame(const LUMTRAKTask& rOther) const;
    bool IsSamePath(const LUMTRAKTask* pOther) const;
    bool Matches(const LUMTRAKTask& rOther, const std::map<std::wstring, std::wstring>& mAlias) const;
    bool IsSameHeadingAndDescription(const LUMTRAKTask& rOther) const;
    // Adds to vChildren, the matches in the master course. It does not touch the outline links, so
    // pMaster does not become a child through pChild.
    void ChildAdd(LUMTRAKTask* pMaster);

    // Works on a bare Data, so a record can be given its local GUID before a task object exists
    // for it.
    static void GUIDLocalCreate(Data& rData);

    // Undo buffers of the values other records hold for this task, in course
    // order; the caller frees the buffer with delete[].
    void AssessSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void AssessRestore(LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);
    void SegRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void SegRefRestore(LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);
    // The elements' values for this task (one byte, or one 32-bit word for
    // assignments and rules, per element in list order); the caller frees
    // the buffer with delete[].
    void CurrRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    // The buffer carries values but no element ids, so a restore relies on the element list having
    // the same elements in the same order as at the save. With bAdd each element first gets an
    // entry for this task; without it the entry must already be there.
    void CurrRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);
    void ArticRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void ArticRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);
    void AsgnRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void AsgnRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);
    void RuleRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void RuleRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);
    void GapRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void GapRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);
    void GridRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void GridRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);
    void TrainRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const;
    void TrainRefRestore(LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd);

    uint32_t uReadType = LUMTRAKRecordTask;
    uint32_t uId = 0;
    Data d;
    std::wstring tNumberText;
    LUMTRAKTask* pParent = nullptr;
    // Next task on the same level under the same parent, null at the end. From the first task of a
    // linked course this chain runs over the top level only.
    LUMTRAKTask* pNext = nullptr;
    LUMTRAKTask* pChild = nullptr;
    uint32_t uOrder = 0;
    // Tasks of the master course that this task was matched to, not its outline children. One
    // entry is a settled match, none is unmapped and several are ambiguous. The pointers belong to
    // the other course, so they are of use only while it is loaded.
    std::vector<LUMTRAKTask*> vChildren;
    uint8_t bMark = 0;

private:
    // For Read, which reads the record straight into d.
    struct ReadTag {};
    // Sets uId but leaves filling d to the caller, which spares building a 12520-byte record
    // elsewhere and copying it in. The empty tag type keeps this constructor apart from the public
    // ones.
    LUMTRAKTask(uint32_t uIdValue, ReadTag) noexcept : uId(uIdValue) {}
};

// A course's task ids by position: the list the course keeps while it loads
// or saves, else each task's own id.
class LUMTRAKTaskIds {
public:
    // Keeps a reference to the course's task list and a pointer to its kept ids, so the object
    // must not outlive the course or the kept list. The initialiser of bRising reads pKept, which
    // works because pKept is declared before it.
    explicit LUMTRAKTaskIds(const LUMTRAKRecordCourse& rCourse) noexcept
        : rTasks(rCourse.vTasks), pKept(rCourse.TaskIdsKept()), bRising(pKept && rCourse.TaskIdsKeptRising())
    {
    }
    size_t Size() const noexcept { return rTasks.size(); }
    // Size counts the tasks, not the kept ids, so a kept list must have an entry for each task
    // position.
    uint32_t operator[](size_t i) const noexcept { return pKept ? (*pKept)[i] : rTasks[i]->Id(); }
    // Whether the ids never fall in course order (asks every task when none are kept).
    bool Rising() const noexcept
    {
        // Answers from the flag taken at construction, without a look at the ids.
        if (pKept)
            return bRising;
        // Compares neighbours, and equal ids pass: 3, 5, 5, 9 is rising, while 3, 7, 5 fails at i
        // = 2. Starting at 1 makes an empty list or a single task rising.
        for (size_t i = 1; i < rTasks.size(); i++)
            if (rTasks[i]->Id() < rTasks[i - 1]->Id())
                return false;
        return true;
    }

private:
    const std::vector<LUMTRAKTask*>& rTasks;
    const std::vector<uint32_t>* pKept;
    bool bRising;
};

// The record is read straight into this struct, so size and offsets are part of the file format.
// These checks stop the build when a field, a text length or the packing moves anything.
static_assert(sizeof(LUMTRAKTask::Data) == 12520);
static_assert(offsetof(LUMTRAKTask::Data, bHeading) == 8);
static_assert(offsetof(LUMTRAKTask::Data, tDescription) == 9);
static_assert(offsetof(LUMTRAKTask::Data, uNumber) == 4105);
static_assert(offsetof(LUMTRAKTask::Data, Zuvi) == 4109);
static_assert(offsetof(LUMTRAKTask::Data, Zuvi.bAssessable) == 4110);
static_assert(offsetof(LUMTRAKTask::Data, Zuvi.tNumber) == 4111);
static_assert(offsetof(LUMTRAKTask::Data, Zuvi.byReserved1) == 4131);
static_assert(offsetof(LUMTRAKTask::Data, uRecordId) == 4141);
static_assert(offsetof(LUMTRAKTask::Data, wCurrRef) == 4145);
static_assert(offsetof(LUMTRAKTask::Data, iGapRow) == 4241);
static_assert(offsetof(LUMTRAKTask::Data, wGapId) == 4243);
static_assert(offsetof(LUMTRAKTask::Data, wGapModules) == 4275);
static_assert(offsetof(LUMTRAKTask::Data, byReserved) == 4787);
static_assert(offsetof(LUMTRAKTask::Data, wGUIDInternet) == 12080);
static_assert(offsetof(LUMTRAKTask::Data, bGUIDLocalUnique) == 12160);
static_assert(offsetof(LUMTRAKTask::Data, wGUIDLocal) == 12161);
static_assert(offsetof(LUMTRAKTask::Data, wGUID) == 12241);
static_assert(offsetof(LUMTRAKTask::Data, bIsCategory) == 12321);
static_assert(offsetof(LUMTRAKTask::Data, bIsModified) == 12322);
static_assert(offsetof(LUMTRAKTask::Data, tSourceId) == 12323);
static_assert(offsetof(LUMTRAKTask::Data, iProficiencyThreshold) == 12387);
static_assert(offsetof(LUMTRAKTask::Data, iMasteryLevel) == 12389);
static_assert(offsetof(LUMTRAKTask::Data, bNoChildren) == 12391);
static_assert(offsetof(LUMTRAKTask::Data, bAssessHeading) == 12392);
static_assert(offsetof(LUMTRAKTask::Data, tSubject) == 12393);
static_assert(offsetof(LUMTRAKTask::Data, iMasteryLevelPostSecondary) == 12457);
static_assert(offsetof(LUMTRAKTask::Data, iMasteryLevelOther) == 12459);
static_assert(offsetof(LUMTRAKTask::Data, bGraded) == 12461);
static_assert(offsetof(LUMTRAKTask::Data, bInactive) == 12462);
static_assert(offsetof(LUMTRAKTask::Data, tReserved) == 12463);

// Pins the old layout too, since records already stored in it cannot follow a change: 319 + 8 =
// 327 bytes.
static_assert(sizeof(LUMTRAKTask::DataV1) == 327);
static_assert(offsetof(LUMTRAKTask::DataV1, bHeading) == 8);
static_assert(offsetof(LUMTRAKTask::DataV1, tDescription) == 9);
static_assert(offsetof(LUMTRAKTask::DataV1, uNumber) == 263);
static_assert(offsetof(LUMTRAKTask::DataV1, byUnused1) == 267);
static_assert(offsetof(LUMTRAKTask::DataV1, uRecordId) == 283);
static_assert(offsetof(LUMTRAKTask::DataV1, tSourceId) == 287);
static_assert(offsetof(LUMTRAKTask::DataV1, byUnused2) == 319);

// Shares its offsets with DataV1 up to 283 and then ends in one long filler, 287 + 540 = 827
// bytes.
static_assert(sizeof(LUMTRAKTask::DataV2) == 827);
static_assert(offsetof(LUMTRAKTask::DataV2, bHeading) == 8);
static_assert(offsetof(LUMTRAKTask::DataV2, tDescription) == 9);
static_assert(offsetof(LUMTRAKTask::DataV2, uNumber) == 263);
static_assert(offsetof(LUMTRAKTask::DataV2, byUnused1) == 267);
static_assert(offsetof(LUMTRAKTask::DataV2, uRecordId) == 283);
static_assert(offsetof(LUMTRAKTask::DataV2, byUnused2) == 287);
