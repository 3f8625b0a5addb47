/*
 * Loads, saves, compares and clones segments and training plans. Both keep their levels in a map
 * by task id inside LUMTRAKTaskLevels, which turns them into bytes and back. The bytes carry no
 * ids: byte i belongs to the i-th task of the course, so the task order must be the same on both
 * sides. Read checks lengths before the variable part is fetched, and the constructors check again
 * because clones are built through them too. Write recomputes the lengths in d before storing it.
 */
#include "model/LUMTRAKSeg.h"

#include <algorithm>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKTask.h"

LUMTRAKTaskLevels::~LUMTRAKTaskLevels() = default;

// pClass makes shared code report the concrete class, such as "LUMTRAKSeg::Add()".
QLXString LUMTRAKTaskLevels::Location(const TCHAR* pOperation) const
{
    return QLXStringFormat(256, TEXT("%s::%s()"), pClass, pOperation);
}

// Throws instead of returning null, which is why callers use the result without a test. After
// CloneBare the map is empty, so a lookup throws until levels are set up.
LUMTRAKAssess* LUMTRAKTaskLevels::Assess(uint32_t uTaskId) const
{
    const LUMTRAKAssess* p = mapAssess.Find(uTaskId);
    if (!p)
        throw new QLXFatalError(Location(TEXT("Assess")).c_str(), TEXT("Unable to find assessment for task: %u"),
                                uTaskId);
    return const_cast<LUMTRAKAssess*>(p);
}

// A joining task starts at level 0; one that already has a level is an error, not a reset.
void LUMTRAKTaskLevels::Add(const LUMTRAKTask& rTask)
{
    uint32_t uKey = rTask.Id();
    if (!mapAssess.Insert(uKey, 0))
        throw new QLXFatalError(Location(TEXT("Add")).c_str(), TEXT("Assessment already exists: %u"), uKey);
}

void LUMTRAKTaskLevels::Add(const std::vector<uint32_t>& vTaskIds)
{
    // InsertEach reports the id it refused through uKey, for the message below.
    uint32_t uKey = 0;
    if (!mapAssess.InsertEach(vTaskIds, 0, uKey))
        throw new QLXFatalError(Location(TEXT("Add")).c_str(), TEXT("Assessment already exists: %u"), uKey);
}

void LUMTRAKTaskLevels::Delete(const LUMTRAKTask& rTask)
{
    if (!mapAssess.Erase(rTask.Id()))
        throw new QLXFatalError(Location(TEXT("Delete")).c_str(), TEXT("p==mapAssess.end()"));
}

// Discards the present levels and gives each course task level 0.
void LUMTRAKTaskLevels::AssessInit(const LUMTRAKRecordCourse& rCourse)
{
    mapAssess.Clear();
    mapAssess.Reserve(rCourse.vTasks.size());
    for (const LUMTRAKTask* p : rCourse.vTasks)
        mapAssess.Append(p->Id(), 0);
    uint32_t uTwice = 0;
    // Append adds entries in course order, which need not follow the ids, so the map is put in
    // order once after the last of them.
    mapAssess.Order(uTwice);
}

void LUMTRAKTaskLevels::AssessSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    size_t n = rCourse.vTasks.size();
    // A course without tasks still yields a real one-byte buffer, so the caller has something to
    // delete[] either way. The smart pointer frees it if Assess throws in the loop.
    std::unique_ptr<uint8_t[]> p(new uint8_t[n ? n : 1]);
    for (size_t i = 0; i < n; i++)
        p[i] = static_cast<uint8_t>(Assess(rCourse.vTasks[i]->Id())->ValueRaw());
    // The outputs are set only after the last lookup succeeded.
    pBuffer = p.release();
    iBufferSize = n;
}

void LUMTRAKTaskLevels::AssessRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer,
                                      size_t iBufferSize)
{
    // Tested before AssessInit, so a buffer of the wrong size leaves the present levels untouched.
    if (iBufferSize != rCourse.vTasks.size())
        throw new QLXFatalError(Location(TEXT("AssessRestore")).c_str(), TEXT("iBufferSize!=pCourse->vTasks.size()"));
    // Creates the entry for each task that the loop below then looks up.
    AssessInit(rCourse);
    for (size_t i = 0; i < iBufferSize; i++) {
        LUMTRAKAssess* p = mapAssess.Find(rCourse.vTasks[i]->Id());
        if (!p)
            throw new QLXFatalError(Location(TEXT("AssessRestore")).c_str(), TEXT("pAssess==NULL"));
        // AssessSave stores the raw value, so it has to go back through the raw setter.
        p->ValueSetRaw(pBuffer[i]);
    }
}

// An assessment knows its task by id only, hence the search. One from another course throws unless
// the id also occurs here.
LUMTRAKTask* LUMTRAKTaskLevels::AssessToTask(const LUMTRAKRecordCourse& rCourse, const LUMTRAKAssess& rAssess) const
{
    for (LUMTRAKTask* p : rCourse.vTasks)
        if (p->Id() == rAssess.TaskId())
            return p;
    throw new QLXFatalError(Location(TEXT("AssessToTask")).c_str(), TEXT("Unable to find Task for Assessment"));
}

// Empty means that no task has a nonzero level, not that the map has no entries. A course without
// tasks counts as empty.
bool LUMTRAKTaskLevels::IsEmpty(const LUMTRAKRecordCourse& rCourse) const
{
    return std::none_of(rCourse.vTasks.begin(), rCourse.vTasks.end(),
                        [this](const LUMTRAKTask* p) { return Assess(p->Id())->Value() != 0; });
}

std::vector<uint8_t> LUMTRAKTaskLevels::TaskBytes(const LUMTRAKRecordCourse& rCourse) const
{
    // Starting from zeros covers tasks without an entry: with levels 2 and 1 on the first and
    // third of three tasks, the result is 2, 0, 1.
    std::vector<uint8_t> v(rCourse.vTasks.size(), 0);
    const LUMTRAKTaskIds ids(rCourse);
    // The index handed to the lambda is the position in the course, not in the map, so the bytes
    // come out in course order.
    mapAssess.EachOf(ids, ids.Rising(),
                     [&](size_t i, const LUMTRAKAssess& r) { v[i] = static_cast<uint8_t>(r.ValueRaw()); });
    return v;
}

// iCount must not exceed the number of course tasks, because ids is indexed up to it; pBytes must
// hold as many bytes.
void LUMTRAKTaskLevels::LevelsFrom(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBytes, size_t iCount)
{
    mapAssess.Clear();
    mapAssess.Reserve(iCount);
    const LUMTRAKTaskIds ids(rCourse);
    for (size_t i = 0; i < iCount; i++)
        mapAssess.Append(ids[i], pBytes[i]);
    uint32_t uTwice = 0;
    // Two equal task ids would make the lookup by id ambiguous. Passing pClass as the operation
    // names the constructor, as in "LUMTRAKSeg::LUMTRAKSeg()".
    if (!mapAssess.Order(uTwice))
        throw new QLXFatalError(Location(pClass).c_str(), TEXT("Assessment doubly assigned: %u"), uTwice);
}

// Segments.

LUMTRAKSeg::LUMTRAKSeg(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData,
                       uint32_t uVarLength)
    : LUMTRAKTaskLevels(TEXT("LUMTRAKSeg")), d(rData)
{
    // For a course of 12 tasks, uVarLength and d.uiItemLength must both be 12.
    if (pVarData && uVarLength != rCourse.vTasks.size())
        throw new QLXFatalError(TEXT("LUMTRAKSeg::LUMTRAKSeg()"), TEXT("pCourse->vTasks.size()!=uVarData"));
    // The bare form used by CloneBare and by records without a variable part: d is kept, the map
    // stays empty and uiItemLength is not checked.
    if (uVarLength == 0)
        return;
    if (d.uiItemLength != rCourse.vTasks.size())
        throw new QLXFatalError(TEXT("LUMTRAKSeg::LUMTRAKSeg()"), TEXT("pCourse->vTasks.size()!=d.uiItemLength"));
    LevelsFrom(rCourse, pVarData, d.uiItemLength);
}

LUMTRAKSeg::~LUMTRAKSeg() = default;

LUMTRAKSeg* LUMTRAKSeg::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                             const LUMTRAKRecordCourse& rCourse)
{
    if (rHeader.uType != LUMTRAKRecordSeg)
        throw new QLXFatalError(TEXT("LUMTRAKSeg::Read()"), TEXT("Illegal Format for Segment: %d"),
                                static_cast<int>(rHeader.uType));
    Data n;
    size_t iTasks = rCourse.vTasks.size();
    // Refused before the task bytes are read: they must be one per task.
    auto check = [&](const void*, uint32_t uVarLength) {
        if (uVarLength != 0 && uVarLength != iTasks)
            throw new QLXFatalError(TEXT("LUMTRAKSeg::Read()"), TEXT("pCourse->vTasks.size()!=uVarData"));
        // A record without a variable part loads with no values.
        if (n.uiItemLength != iTasks || (uVarLength != 0 && uVarLength != n.uiItemLength))
            throw new QLXFatalError(TEXT("LUMTRAKSeg::Read()"), TEXT("Not enough tasks for segment: %s, %d, %d"),
                                    QLXStringFromW(n.tName.Get()).c_str(), static_cast<int>(n.uiItemLength),
                                    static_cast<int>(iTasks));
    };
    std::vector<uint8_t> vVar;
    ReadVarSize(rStream, rHeader, &n, sizeof(n), vVar, check);
    // The levels are copied into the map, so vVar may go away on return. The caller owns the new
    // segment.
    return new LUMTRAKSeg(rCourse, n, vVar.empty() ? nullptr : vVar.data(), static_cast<uint32_t>(vVar.size()));
}

// Not const because uiItemLength is brought up to date; Add and Delete change the map without
// touching it.
void LUMTRAKSeg::Write(LUMTRAKRecordStream& rStream, const LUMTRAKRecordCourse& rCourse)
{
    std::vector<uint8_t> v = TaskBytes(rCourse);
    d.uiItemLength = static_cast<uint32_t>(v.size());
    WriteFixedVar(rStream, &d, sizeof(d), LUMTRAKRecordSeg, v.data(), static_cast<uint32_t>(v.size()));
}

// Neither number nor name goes into the key, so segments all share it; IsEqual tells them apart.
std::wstring LUMTRAKSeg::KeyString(wchar_t s) const
{
    std::wstring t = L"sg";
    t += s;
    return t;
}

bool LUMTRAKSeg::IsTaskAssessed(const LUMTRAKTask& rTask) const
{
    return Assess(rTask.Id())->Value() != 0;
}

std::wstring LUMTRAKSeg::Title() const
{
    // Pads to two places: 3 gives " 3 - Name" and 12 gives "12 - Name".
    return QLXStringFormatW(16, L"%2d", static_cast<int>(d.uNumber)) + L" - " + d.tName.Get();
}

// Weeks and levels are not compared, and the case of the name does not count.
bool LUMTRAKSeg::IsEqual(const LUMTRAKSeg& rOther) const
{
    return ::lstrcmpiW(d.tName.Get().c_str(), rOther.d.tName.Get().c_str()) == 0 && d.uNumber == rOther.d.uNumber;
}

// Levels move by position, not by id: old tasks 11 and 12 with levels 2 and 1 become new tasks 41
// and 42 with 2 and 1. The constructor throws if the new course has a different number of tasks.
LUMTRAKSeg* LUMTRAKSeg::Clone(const LUMTRAKRecordCourse& rNewCourse, const LUMTRAKRecordCourse& rOldCourse) const
{
    uint8_t* pBuffer = nullptr;
    size_t iSize = 0;
    AssessSave(rOldCourse, pBuffer, iSize);
    // Frees the buffer with delete[] even if the constructor throws.
    std::unique_ptr<uint8_t[]> pOwned(pBuffer);
    Data n = d;
    // d may still hold a count from before tasks were added or deleted, and the constructor would
    // refuse it.
    n.uiItemLength = static_cast<uint32_t>(iSize);
    return new LUMTRAKSeg(rNewCourse, n, pBuffer, static_cast<uint32_t>(iSize));
}

LUMTRAKSeg* LUMTRAKSeg::CloneBare(const LUMTRAKRecordCourse& rNewCourse) const
{
    return new LUMTRAKSeg(rNewCourse, d, nullptr, 0);
}

// Training plans.

namespace {

// A text of the variable part: even length, terminated inside its length.
bool TextFrom(const uint8_t* p, uint32_t uBytes, std::wstring& t)
{
    // The shortest valid text is 2 bytes, the terminator of an empty one.
    if (uBytes < 2 || uBytes % 2)
        return false;
    size_t n = uBytes / 2;
    std::wstring w(n, L'\0');
    // Copied rather than read through a cast pointer, because a text may start at an odd address:
    // the suffix follows one byte per task.
    std::memcpy(w.data(), p, uBytes);
    size_t iEnd = w.find(L'\0');
    if (iEnd == std::wstring::npos)
        return false;
    // Whatever follows the first terminator is dropped, so "AB", a zero and "C" give "AB". t
    // changes only on success.
    t = w.substr(0, iEnd);
    return true;
}

// The three parts lie inside the variable part; bytes after the suffix,
// which other writers may leave, are not read.
bool LengthsAddUp(const LUMTRAKTrain::Data& r, uint32_t uVarLength)
{
    // The sum is taken in 64 bits: in 32 bits, lengths of 4294967295 and 1 would wrap to 0 and
    // pass.
    return static_cast<uint64_t>(r.uiPreambleLength) + r.uiItemLength + r.uiSuffixLength <= uVarLength;
}

} // namespace

LUMTRAKTrain::LUMTRAKTrain(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData,
                           uint32_t uVarLength)
    : LUMTRAKTaskLevels(TEXT("LUMTRAKTrain")), d(rData)
{
    if ((pVarData || uVarLength) && d.uiItemLength != rCourse.vTasks.size())
        throw new QLXFatalError(TEXT("LUMTRAKTrain::LUMTRAKTrain()"), TEXT("pCourse->vTasks.size()!=d.uiItemLength"));
    if (uVarLength == 0)
        return;
    // Must come before the texts are read, since the pointers below are built from these lengths.
    if (!LengthsAddUp(d, uVarLength))
        throw new QLXFatalError(TEXT("LUMTRAKTrain::LUMTRAKTrain()"),
                                TEXT("Training agreement lengths do not match: %u, %u, %u, %u"), d.uiPreambleLength,
                                d.uiItemLength, d.uiSuffixLength, uVarLength);
    // The parts lie in a row: with a preamble of 6 bytes, 10 tasks and a suffix of 4, the levels
    // start at 6 and the suffix at 16, 20 bytes in all.
    if (!TextFrom(pVarData, d.uiPreambleLength, tPreamble) ||
        !TextFrom(pVarData + d.uiPreambleLength + d.uiItemLength, d.uiSuffixLength, tSuffix))
        throw new QLXFatalError(TEXT("LUMTRAKTrain::LUMTRAKTrain()"),
                                TEXT("Training agreement text without terminator: %u, %u"), d.uiPreambleLength,
                                d.uiSuffixLength);
    LevelsFrom(rCourse, pVarData + d.uiPreambleLength, d.uiItemLength);
}

LUMTRAKTrain::~LUMTRAKTrain() = default;

LUMTRAKTrain* LUMTRAKTrain::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                 const LUMTRAKRecordCourse& rCourse)
{
    if (rHeader.uType != LUMTRAKRecordTrain)
        throw new QLXFatalError(TEXT("LUMTRAKTrain::Read()"), TEXT("Illegal Format for Training Agreement: %d"),
                                static_cast<int>(rHeader.uType));
    Data n;
    size_t iTasks = rCourse.vTasks.size();
    // The three lengths must fit the variable part before it is read.
    auto check = [&](const void*, uint32_t uVarLength) {
        if (!LengthsAddUp(n, uVarLength))
            throw new QLXFatalError(TEXT("LUMTRAKTrain::Read()"),
                                    TEXT("Training agreement lengths do not match: %u, %u, %u, %u"),
                                    n.uiPreambleLength, n.uiItemLength, n.uiSuffixLength, uVarLength);
        // Together with the test above, a plan without a variable part loads only for a course
        // with no tasks; a segment has no such limit.
        if (n.uiItemLength != iTasks)
            throw new QLXFatalError(TEXT("LUMTRAKTrain::Read()"),
                                    TEXT("Not enough tasks for training agreement: %s, %d, %d"),
                                    QLXStringFromW(n.tName.Get()).c_str(), static_cast<int>(n.uiItemLength),
                                    static_cast<int>(iTasks));
    };
    std::vector<uint8_t> vVar;
    ReadVarSize(rStream, rHeader, &n, sizeof(n), vVar, check);
    return new LUMTRAKTrain(rCourse, n, vVar.empty() ? nullptr : vVar.data(), static_cast<uint32_t>(vVar.size()));
}

void LUMTRAKTrain::Write(LUMTRAKRecordStream& rStream, const LUMTRAKRecordCourse& rCourse)
{
    std::vector<uint8_t> vItems = TaskBytes(rCourse);
    d.uiItemLength = static_cast<uint32_t>(vItems.size());
    // Lengths are in bytes and include the terminator, so "Hi" counts (2 + 1) * 2 = 6.
    d.uiPreambleLength = static_cast<uint32_t>((tPreamble.size() + 1) * 2);
    d.uiSuffixLength = static_cast<uint32_t>((tSuffix.size() + 1) * 2);
    // The zero fill supplies both terminators, as the copies below take only the characters.
    std::vector<uint8_t> v(d.uiPreambleLength + d.uiItemLength + d.uiSuffixLength, 0);
    std::memcpy(v.data(), tPreamble.data(), tPreamble.size() * 2);
    // An empty vector may return a null pointer, which memcpy must not be given.
    if (!vItems.empty())
        std::memcpy(v.data() + d.uiPreambleLength, vItems.data(), vItems.size());
    std::memcpy(v.data() + d.uiPreambleLength + d.uiItemLength, tSuffix.data(), tSuffix.size() * 2);
    WriteFixedVar(rStream, &d, sizeof(d), LUMTRAKRecordTrain, v.data(), static_cast<uint32_t>(v.size()));
}

std::wstring LUMTRAKTrain::KeyString(wchar_t s) const
{
    std::wstring t = L"tr";
    t += s;
    KeyAppendText(t, d.tName, s);
    KeyAppendString(t, tPreamble, s);
    KeyAppendString(t, tSuffix, s);
    return t;
}

// Plans with the same name are equal here even if their texts differ, while KeyString tells those
// apart.
bool LUMTRAKTrain::IsEqual(const LUMTRAKTrain& rOther) const
{
    return ::lstrcmpiW(d.tName.Get().c_str(), rOther.d.tName.Get().c_str()) == 0;
}

LUMTRAKTrain* LUMTRAKTrain::Clone(const LUMTRAKRecordCourse& rNewCourse, const LUMTRAKRecordCourse& rOldCourse) const
{
    uint8_t* pBuffer = nullptr;
    size_t iSize = 0;
    AssessSave(rOldCourse, pBuffer, iSize);
    std::unique_ptr<uint8_t[]> pOwned(pBuffer);
    Data n = d;
    n.uiItemLength = static_cast<uint32_t>(iSize);
    // Built bare because the constructor expects texts and levels in one block; they are set one
    // by one below. The text lengths left in n are recomputed by Write.
    auto* p = new LUMTRAKTrain(rNewCourse, n, nullptr, 0);
    // LevelsFrom can throw, and the new plan must not leak then.
    std::unique_ptr<LUMTRAKTrain> pNew(p);
    p->tPreamble = tPreamble;
    p->tSuffix = tSuffix;
    p->LevelsFrom(rNewCourse, pBuffer, iSize);
    return pNew.release();
}

// Only d is carried over: the copy has the name but empty texts and no levels.
LUMTRAKTrain* LUMTRAKTrain::CloneBare(const LUMTRAKRecordCourse& rNewCourse) const
{
    return new LUMTRAKTrain(rNewCourse, d, nullptr, 0);
}

std::wstring lumtrakTextDefault(const wchar_t*, const wchar_t*)
{
    return {};
}
