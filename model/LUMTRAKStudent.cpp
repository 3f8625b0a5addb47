/*
 * Turns student records into objects and back. A record is a fixed image followed by a variable
 * part, which holds one byte per task and then four bytes per assignment element, both in the
 * order of the course. The constructor spreads that part over two maps keyed by task id and
 * element id, and Write and AssessSave gather it again. Because the bytes carry no ids, the course
 * passed in must list its tasks and elements in the order used when the bytes were made.
 */
#include "model/LUMTRAKStudent.h"

#include <atomic>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXDate.h"
#include "framework/core/QLXError.h"
#include "model/LUMTRAKTask.h"

namespace {

const TCHAR* const tVarLengthError =
    TEXT("pCourse->vTasks.size()*sizeof(BYTE)+ pCourse->vAsgnElems.size()*sizeof(LUMTRAKGrade::GRADE)!=uVarDataLength");

// Copies the bytes because grades follow the one-byte assessments and may start at any address:
// after 3 tasks the first grade lies at offset 3.
uint32_t Word(const uint8_t* p)
{
    uint32_t u;
    std::memcpy(&u, p, 4);
    return u;
}

void WordSet(uint8_t* p, uint32_t u)
{
    std::memcpy(p, &u, 4);
}

// The short id of older files stands in for a missing id.
void IdFromOld(LUMTRAKStudent::Data& rData)
{
    // An id that is already present wins; the old one is used only to fill a gap.
    if (rData.tId.IsEmpty() && !rData.tIdOld.IsEmpty())
        rData.tId.Set(rData.tIdOld.Get());
}

// Atomic, so the clock can be swapped while another thread constructs students.
std::atomic<LUMTRAKStudent::Clock> gClock{&QLXDate::Today};

} // namespace

uint64_t LUMTRAKStudent::VarLength(const LUMTRAKRecordCourse& rCourse)
{
    // With 3 tasks, 2 elements and sizes of 1 and 4 bytes this is 3 + 8 = 11. The 64-bit result
    // lets callers compare lengths without first cutting it down.
    return rCourse.vTasks.size() * sizeof(LUMTRAKAssess::ASSESSREF) +
           static_cast<uint64_t>(rCourse.AsgnElemCount()) * sizeof(LUMTRAKGrade::GRADE);
}

LUMTRAKStudent::LUMTRAKStudent(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData,
                               uint32_t uVarLength)
    : d(rData)
{
    // Set before the early return below, so a student without a variable part is dated too.
    d.dtLastImported = gClock.load()().Value();
    // No variable part means a student with both maps empty, even if the course has tasks;
    // AssessInit and GradesInit can fill them later.
    if (uVarLength == 0)
        return;
    // This check must come before the loops, which index pVarData by the counts of the course and
    // not by uVarLength.
    if (uVarLength != VarLength(rCourse))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::LUMTRAKStudent()"), TEXT("%s"), tVarLengthError);
    size_t iTasks = rCourse.vTasks.size();
    uint32_t uTwice = 0;
    mapAssess.Reserve(iTasks);
    const LUMTRAKTaskIds ids(rCourse);
    // Entries are appended in course order and put in order once afterwards. Order also finds a
    // repeated id and hands it back in uTwice for the message.
    for (size_t i = 0; i < iTasks; i++)
        mapAssess.Append(ids[i], pVarData[i]);
    if (!mapAssess.Order(uTwice))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::LUMTRAKStudent()"), TEXT("Assessment doubly assigned: %u"),
                                uTwice);
    mapGrade.Reserve(rCourse.AsgnElemCount());
    // Element j starts after all task bytes: with 3 tasks, element 1 is read from offset 3 + 4 * 1
    // = 7.
    for (size_t j = 0; j < rCourse.AsgnElemCount(); j++)
        mapGrade.Append(rCourse.AsgnElemId(j), Word(pVarData + iTasks + 4 * j));
    if (!mapGrade.Order(uTwice))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::LUMTRAKStudent()"), TEXT("Grade doubly assigned: %u"), uTwice);
}

LUMTRAKStudent::~LUMTRAKStudent() = default;

LUMTRAKStudent::DataV1 LUMTRAKStudent::Narrow(const Data& d)
{
    DataV1 v;
    // Gives the fields that are not copied below a defined value of zero.
    std::memset(&v, 0, sizeof(v));
    v.h = d.h;
    TextToANSI(v.tName, d.tName);
    TextToANSI(v.tIdOld, d.tIdOld);
    v.dtEntry = d.dtEntry;
    v.dtExit = d.dtExit;
    v.eAttend = d.eAttend;
    v.uAssessCount = d.uAssessCount;
    v.uRecordId = d.uRecordId;
    TextToANSI(v.tCommentPrivate, d.tCommentPrivate);
    v.uHours = d.uHours;
    TextToANSI(v.tUIC, d.tUIC);
    TextToANSI(v.tId, d.tId);
    v.bInactive = d.bInactive;
    return v;
}

LUMTRAKStudent::Data LUMTRAKStudent::Widen(const DataV1& rOld)
{
    Data n;
    // The older layout has no counterpart for tReserved, which therefore stays zero.
    std::memset(&n, 0, sizeof(n));
    n.h = rOld.h;
    TextFromANSI(n.tName, rOld.tName);
    TextFromANSI(n.tIdOld, rOld.tIdOld);
    n.dtEntry = rOld.dtEntry;
    n.dtExit = rOld.dtExit;
    n.eAttend = rOld.eAttend;
    n.uAssessCount = rOld.uAssessCount;
    n.uRecordId = rOld.uRecordId;
    TextFromANSI(n.tCommentPrivate, rOld.tCommentPrivate);
    n.uHours = rOld.uHours;
    TextFromANSI(n.tCommentPublic, rOld.tCommentPublic);
    n.dtLastImported = rOld.dtLastImported;
    TextFromANSI(n.tUIC, rOld.tUIC);
    TextFromANSI(n.tId, rOld.tId);
    n.bInactive = rOld.bInactive;
    return n;
}

LUMTRAKStudent* LUMTRAKStudent::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                     const LUMTRAKRecordCourse& rCourse)
{
    if (rHeader.uType != LUMTRAKRecordStudent && rHeader.uType != LUMTRAKRecordStudentV1)
        throw new QLXFatalError(TEXT("LUMTRAKStudent::Read()"), TEXT("Invalid Student Format: %d"),
                                static_cast<int>(rHeader.uType));
    // Both types end up as the current Data, so the code after the read needs only one path.
    bool bOld = rHeader.uType == LUMTRAKRecordStudentV1;
    Data n;
    DataV1 old;
    // The variable part must fit the course before any of it is read.
    auto check = [&](const void*, uint32_t uVarLength) {
        // The lambda looks at n or old when it is called, not when it is made. It works on a copy
        // because the id has not been filled in yet at that point, and the message should still
        // name the student.
        Data named = bOld ? Widen(old) : n;
        IdFromOld(named);
        if (uVarLength != VarLength(rCourse))
            throw new QLXFatalError(TEXT("LUMTRAKStudent::Read()"),
                                    TEXT("Not enough assessments and grades for student: %s, %s, %d, %d"),
                                    QLXStringFromW(named.tName.Get()).c_str(), QLXStringFromW(named.tId.Get()).c_str(), static_cast<int>(uVarLength),
                                    static_cast<int>(rCourse.vTasks.size()));
    };
    std::vector<uint8_t> vVar;
    if (bOld) {
        ReadVarSize(rStream, rHeader, &old, sizeof(old), vVar, check);
        n = Widen(old);
    } else {
        ReadVarSize(rStream, rHeader, &n, sizeof(n), vVar, check);
    }
    // Must follow the read and widening, which overwrite n completely.
    IdFromOld(n);
    return new LUMTRAKStudent(rCourse, n, vVar.data(), static_cast<uint32_t>(vVar.size()));
}

LUMTRAKStudent::Data LUMTRAKStudent::ReadFixed(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader)
{
    if (rHeader.uType != LUMTRAKRecordStudent && rHeader.uType != LUMTRAKRecordStudentV1)
        throw new QLXFatalError(TEXT("LUMTRAKStudent::ReadFixed()"), TEXT("Invalid Student Format: %d"),
                                static_cast<int>(rHeader.uType));
    // Receives the variable part, which is then dropped. No course is at hand here, so no length
    // check is passed and the size is not compared with anything.
    std::vector<uint8_t> vVar;
    Data n;
    if (rHeader.uType == LUMTRAKRecordStudentV1) {
        DataV1 old;
        ReadVarSize(rStream, rHeader, &old, sizeof(old), vVar, nullptr);
        n = Widen(old);
    } else {
        ReadVarSize(rStream, rHeader, &n, sizeof(n), vVar, nullptr);
    }
    IdFromOld(n);
    return n;
}

void LUMTRAKStudent::Write(LUMTRAKRecordStream& rStream, const LUMTRAKRecordCourse& rCourse)
{
    size_t iTasks = rCourse.vTasks.size();
    // Starts as zeros, so a task or element for which the student has no entry is written as 0.
    // AssessSave differs: it throws for a missing entry.
    std::vector<uint8_t> vVar(static_cast<size_t>(VarLength(rCourse)), 0);
    const LUMTRAKTaskIds ids(rCourse);
    // The index i is the place of the task in the course, which is also the offset of its byte.
    mapAssess.EachOf(ids, ids.Rising(),
                     [&](size_t i, const LUMTRAKAssess& r) { vVar[i] = static_cast<uint8_t>(r.ValueRaw()); });
    for (size_t j = 0; j < rCourse.AsgnElemCount(); j++) {
        if (const LUMTRAKGrade* p = mapGrade.Find(rCourse.AsgnElemId(j)))
            WordSet(vVar.data() + iTasks + 4 * j, p->ValueRaw());
    }
    // Always stored as the current type, so a student read from the older layout is upgraded by
    // the next save.
    WriteFixedVar(rStream, &d, sizeof(d), LUMTRAKRecordStudent, vVar.data(), static_cast<uint32_t>(vVar.size()));
}

std::wstring LUMTRAKStudent::KeyString(wchar_t s) const
{
    // Attendance, hours, record id and the assessments and grades are not part of the key.
    std::wstring t = L"st";
    t += s;
    KeyAppendText(t, d.tName, s);
    KeyAppendText(t, d.tId, s);
    KeyAppendDate(t, d.dtEntry, s);
    KeyAppendDate(t, d.dtExit, s);
    KeyAppendText(t, d.tCommentPrivate, s);
    KeyAppendText(t, d.tCommentPublic, s);
    KeyAppendDate(t, d.dtLastImported, s);
    KeyAppendText(t, d.tUIC, s);
    KeyAppendBool(t, d.bInactive != 0, s);
    return t;
}

LUMTRAKStudent* LUMTRAKStudent::Clone(const LUMTRAKRecordCourse& rNewCourse,
                                      const LUMTRAKRecordCourse& rOldCourse) const
{
    uint8_t* pBuffer = nullptr;
    size_t iSize = 0;
    // The bytes are laid out by the old course and read by the new one, so values move by
    // position: the third task of the old course supplies the third task of the new one. The
    // constructor throws if the two lengths differ.
    AssessSave(rOldCourse, pBuffer, iSize);
    // Takes over the buffer before the constructor runs, so it is freed even if that throws.
    std::unique_ptr<uint8_t[]> pOwned(pBuffer);
    return new LUMTRAKStudent(rNewCourse, d, pBuffer, static_cast<uint32_t>(iSize));
}

LUMTRAKStudent::Clock LUMTRAKStudent::ClockSet(Clock pToday)
{
    // Null brings back the real date. Passing the returned clock to a second call restores the
    // earlier state.
    return gClock.exchange(pToday ? pToday : &QLXDate::Today);
}

LUMTRAKAssess* LUMTRAKStudent::Assess(uint32_t uTaskId) const
{
    // Find gives null for an unknown id, which becomes an exception here, so callers can use the
    // result without a check.
    const LUMTRAKAssess* p = mapAssess.Find(uTaskId);
    if (!p)
        throw new QLXFatalError(TEXT("LUMTRAKStudent::Assess()"), TEXT("Unable to find assessment for task: %u"),
                                uTaskId);
    // The entry still belongs to the map, so callers must not delete it. Writing through it
    // changes this student although the method is const.
    return const_cast<LUMTRAKAssess*>(p);
}

LUMTRAKGrade* LUMTRAKStudent::Grade(uint32_t uAsgnId) const
{
    const LUMTRAKGrade* p = mapGrade.Find(uAsgnId);
    if (!p)
        throw new QLXFatalError(TEXT("LUMTRAKStudent::Grade()"), TEXT("Unable to find grade for assignment: %u"),
                                uAsgnId);
    return const_cast<LUMTRAKGrade*>(p);
}

void LUMTRAKStudent::Add(const LUMTRAKTask& rTask)
{
    uint32_t uKey = rTask.Id();
    // A new entry starts with the raw value 0. Insert refuses an id that is already there.
    if (!mapAssess.Insert(uKey, 0))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::Add()"), TEXT("Assessment already exists: %u"), uKey);
}

void LUMTRAKStudent::Add(const std::vector<uint32_t>& vTaskIds)
{
    // Filled in by InsertEach with the id that was refused, for the message.
    uint32_t uKey = 0;
    if (!mapAssess.InsertEach(vTaskIds, 0, uKey))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::Add()"), TEXT("Assessment already exists: %u"), uKey);
}

void LUMTRAKStudent::AddGrade(uint32_t uAsgnId)
{
    if (!mapGrade.Insert(uAsgnId, 0))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::Add()"), TEXT("Grade already exists: %u"), uAsgnId);
}

void LUMTRAKStudent::Delete(const LUMTRAKTask& rTask)
{
    if (!mapAssess.Erase(rTask.Id()))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::Delete()"), TEXT("p==mapAssess.end()"));
}

void LUMTRAKStudent::DeleteGrade(uint32_t uAsgnId)
{
    if (!mapGrade.Erase(uAsgnId))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::Delete()"), TEXT("p==mapGrade.end()"));
}

void LUMTRAKStudent::AssessInit(const LUMTRAKRecordCourse& rCourse)
{
    // Drops all earlier values, then makes a zero entry for each task of the course.
    mapAssess.Clear();
    mapAssess.Reserve(rCourse.vTasks.size());
    for (const LUMTRAKTask* p : rCourse.vTasks)
        mapAssess.Append(p->Id(), 0);
    uint32_t uTwice = 0;
    mapAssess.Order(uTwice);
}

void LUMTRAKStudent::GradesInit(const LUMTRAKRecordCourse& rCourse)
{
    mapGrade.Clear();
    mapGrade.Reserve(rCourse.AsgnElemCount());
    for (size_t j = 0; j < rCourse.AsgnElemCount(); j++)
        mapGrade.Append(rCourse.AsgnElemId(j), 0);
    uint32_t uTwice = 0;
    mapGrade.Order(uTwice);
}

void LUMTRAKStudent::AssessSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    size_t iTasks = rCourse.vTasks.size();
    size_t iSize = static_cast<size_t>(VarLength(rCourse));
    // At least one byte is allocated, so the caller gets a buffer to free even when the size is 0.
    std::unique_ptr<uint8_t[]> p(new uint8_t[iSize ? iSize : 1]);
    // Assess and Grade throw for a missing entry; until release() the unique_ptr frees the buffer
    // in that case, and the caller's arguments stay untouched.
    for (size_t i = 0; i < iTasks; i++)
        p[i] = static_cast<uint8_t>(Assess(rCourse.vTasks[i]->Id())->ValueRaw());
    for (size_t j = 0; j < rCourse.AsgnElemCount(); j++)
        WordSet(p.get() + iTasks + 4 * j, Grade(rCourse.AsgnElemId(j))->ValueRaw());
    pBuffer = p.release();
    iBufferSize = iSize;
}

void LUMTRAKStudent::AssessRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize)
{
    // Checked before anything is cleared, so a buffer of the wrong size leaves the student as it
    // was.
    if (iBufferSize != VarLength(rCourse))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::AssessRestore()"), TEXT("%s"),
                                TEXT("iBufferSize!=pCourse->vTasks.size()*sizeof(BYTE)+ ")
                                    TEXT("pCourse->vAsgnElems.size()*sizeof(LUMTRAKGrade::GRADE)"));
    // Both maps are rebuilt first so that the lookups below find an entry for each id of the
    // course.
    AssessInit(rCourse);
    GradesInit(rCourse);
    size_t iTasks = rCourse.vTasks.size();
    for (size_t i = 0; i < iTasks; i++)
        Assess(rCourse.vTasks[i]->Id())->ValueSetRaw(pBuffer[i]);
    for (size_t j = 0; j < rCourse.AsgnElemCount(); j++)
        Grade(rCourse.AsgnElemId(j))->ValueSetRaw(Word(pBuffer + iTasks + 4 * j));
}

void LUMTRAKStudent::DataCopy(Data& rTo, const Data& rFrom)
{
    // Copies the complete image, header and record id included, but none of the assessments or
    // grades, which live outside Data.
    std::memcpy(&rTo, &rFrom, sizeof(Data));
}

std::wstring LUMTRAKStudent::AttendanceToString(uint32_t eAttend)
{
    // The position is the stored value: 0 gives an empty text, 2 gives "Good", and 5 or more
    // throws.
    static const wchar_t* const tTexts[] = {L"", L"Excellent", L"Good", L"Fair", L"Poor"};
    if (eAttend >= QLXCount(tTexts))
        throw new QLXFatalError(TEXT("LUMTRAKStudent::AttendanceToString()"), TEXT("Unknown attendance type: %d"),
                                static_cast<int>(eAttend));
    return tTexts[eAttend];
}

// Copies both images, so the result stays usable after the course it was found in is gone.
LUMTRAKStudentRef::LUMTRAKStudentRef(const LUMTRAKHeader::Data& rHeader, const LUMTRAKStudent::Data& rStudent)
    : h(rHeader), d(rStudent)
{
}

LUMTRAKStudentRef::~LUMTRAKStudentRef() = default;
