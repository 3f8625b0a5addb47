/*
 * Moves courses between the desktop's course objects and the databases on the handheld.
 * BuildHandheldFileList() wraps what the Sync Manager finds in HandheldDatabase objects, which
 * hand their reading back to the LUMSyncZuvi that made them. ReadHandheldDatabase() checks a
 * record's category, size and place before one of the smaller Read functions copies it into the
 * course, and WriteHandheldDatabase() does the reverse through WriteRecords(). Tasks have to come
 * before students and curriculum elements in both directions, because the trailing bytes of those
 * records are matched to tasks by position alone. Errors are thrown as pointers and ended by the
 * code that catches them.
 */
#include "zuvi/conduit/LUMSyncZuvi.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "zuvi/conduit/LUMCondText.h"
#include "zuvi/conduit/LUMPDB.h"

namespace {

// Categories and sizes of the records.
enum : short { kCourse = 1, kTask = 2, kStudent = 3, kCurrElem = 6, kHeadingOld = 7, kHeading = 8 };
constexpr DWORD kCourseSize = sizeof(LUMTRAKHeader::DataV1);        // 440
constexpr DWORD kHeadingSize = sizeof(LUMTRAKHeader::Heading);      // 1036
constexpr DWORD kTaskSize = sizeof(LUMTRAKTask::DataV2);            // 827
constexpr DWORD kTaskSizeOld = sizeof(LUMTRAKTask::DataV1);         // 327
constexpr DWORD kStudentSize = sizeof(LUMTRAKStudent::DataV1);      // 210 + one byte per task
constexpr DWORD kCurrElemSize = sizeof(LUMTRAKCurrElem::DataOld);   // 2548 + one byte per task
// These sizes are the format on the handheld: the reader compares record lengths with them and
// finds the per-task bytes right behind them. A new member or a change of packing stops the build
// here.
static_assert(kCourseSize == 440 && kHeadingSize == 1036 && kTaskSize == 827 && kTaskSizeOld == 327);
static_assert(kStudentSize == 210 && kCurrElemSize == 2548);

// Used for a newly created database and again in the header that CopyTo() writes, so that an
// archive carries the same values.
constexpr DWORD kAttributes = 0x140;
constexpr WORD kVersion = 1;
// Masks bit 7 out of a raw value on writing: 0x85 goes out as 0x05.
constexpr unsigned char kValueBits = 0x7F;

const TCHAR* const kRead = TEXT("LUMSyncZuvi::ReadHandheldDatabase()");

// Runs f; an error of the course model (a record id twice, say) comes out
// with the database's name after its message.
template <class F>
void NamingDatabase(const char* pName, F&& f)
{
    try {
        f();
    } catch (QLXError* pError) {
        // The new error is built while the old one still exists, because it takes the code,
        // location and message from it; the old one is ended after that.
        auto* pNamed =
            new QLXFatalError(QLXCode(pError->Code()), pError->Location(), TEXT("%s, %s"), pError->Message(), pName);
        QLXErrorEnd(pError);
        throw pNamed;
    }
}
const TCHAR* const kWrite = TEXT("LUMSyncZuvi::WriteHandheldDatabase()");

// Turns a non-zero result into a thrown error that names the card, the database and the code.
// pLocation is the calling operation, so that the message points there and not to this helper.
// WriteHandheldDatabase() deletes without it, as it words its failures differently and must not
// throw while it cleans up.
void DeleteDatabase(const char* pName, int iCard, const TCHAR* pLocation)
{
    const long iResult = QLXSyncDeleteDb(pName, iCard);
    if (iResult != 0)
        throw new QLXFatalError(QLXCode(iResult), pLocation, TEXT("Unable to delete handheld database: %d:%s, %d"),
                                iCard, pName, static_cast<int>(iResult));
}

} // namespace

// Decides whether a name from the handheld may become a file name in a Windows folder, by refusing
// what Windows would read as something else. "MATH 1" passes; "", "a..b", "a/b" and "x." do not.
// ReadCourse() asks it before building a path.
bool lumcondIsPlainFileName(const std::string& tName)
{
    // Windows drops dots and spaces at the end of a name, so two different names could otherwise
    // reach the same file.
    if (tName.empty() || tName.back() == '.' || tName.back() == ' ' || tName.find("..") != std::string::npos)
        return false;
    // The character is unsigned so that bytes above 127 do not count as control characters; as
    // negative signed values they would be less than 32.
    for (unsigned char c : tName)
        if (c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr)
            return false;
    // A device name stays a device name with an extension, so the part before the first dot
    // decides. "Con .txt" gives "Con ", then "Con" and at last "con", which is refused.
    std::string tStem = tName.substr(0, tName.find('.'));
    while (!tStem.empty() && tStem.back() == ' ')
        tStem.pop_back();
    // Lowering just A to Z by hand keeps the result independent of the current locale, and the
    // device names need no more.
    std::transform(tStem.begin(), tStem.end(), tStem.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    static const char* const kDevices[] = {"con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4",
                                           "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3",
                                           "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9", "clock$"};
    return std::none_of(std::begin(kDevices), std::end(kDevices), [&](const char* p) { return tStem == p; });
}

// Keeps a reference to the synchronisation, which therefore has to outlive this object: Read()
// calls back into it. A null name is held as an empty string.
HandheldDatabase::HandheldDatabase(LUMSyncZuvi& rOwnerValue, const char* pName, int iCardValue)
    : rOwner(rOwnerValue), tName(pName != nullptr ? pName : ""), iCard(iCardValue)
{
}

HandheldDatabase::~HandheldDatabase() = default;

std::string HandheldDatabase::CardName() const
{
    // Card 0 and the name MATH.pdb give "0:MATH.pdb".
    return std::to_string(iCard) + ":" + tName;
}

LUMTRAKCourse* HandheldDatabase::Read(bool bWhole)
{
    return rOwner.ReadHandheldDatabase(tName.c_str(), iCard, bWhole);
}

// Asks for record 0 alone; -1 means that there is no record at that index, so the database is
// empty. An error thrown by the read goes on to the caller and is not taken for emptiness.
bool HandheldDatabase::Empty()
{
    PDB db;
    db.Open(iCard, tName.c_str(), 0xE0);
    // If the largest record size is 0, one byte still gives the read a real buffer address.
    std::vector<unsigned char> vBuffer(std::max<DWORD>(db.MaxRecordSize(), 1));
    short sCategory = 0;
    unsigned char bAttributes = 0;
    DWORD dwSize = static_cast<DWORD>(vBuffer.size());
    DWORD dwRecordId = 0;
    const bool bEmpty = db.Read(0, sCategory, vBuffer.data(), dwSize, bAttributes, dwRecordId) == -1;
    db.Close();
    return bEmpty;
}

// The archive of a damaged database: a Zuvi database file (big-endian: a
// 78-byte header, an 8-byte entry per record with its category in the low
// bits of the attributes, two bytes of gap, then the records) holding every
// record before the first that cannot be read, as it was read.
void HandheldDatabase::CopyTo(const std::string& tPath)
{
    struct Kept {
        short sCategory;
        DWORD dwId;
        std::vector<unsigned char> vBytes;
    };
    // The records are collected first and the file is laid out afterwards, since the header needs
    // their count and the index their sizes. The inner block also ends the use of the handheld
    // database before the file is made.
    std::vector<Kept> vKept;
    {
        PDB db;
        db.Open(iCard, tName.c_str(), 0xE0);
        std::vector<unsigned char> vBuffer(std::max<DWORD>(db.MaxRecordSize(), 1));
        // Read() gets the index as a WORD. Counting in a DWORD lets the loop end after 0xFFFF,
        // where a WORD would wrap to 0 and start again.
        for (DWORD i = 0; i <= 0xFFFF; i++) {
            short sCategory = 0;
            unsigned char bAttributes = 0;
            DWORD dwSize = static_cast<DWORD>(vBuffer.size());
            DWORD dwId = 0;
            try {
                if (db.Read(static_cast<WORD>(i), sCategory, vBuffer.data(), dwSize, bAttributes, dwId) == -1)
                    break;
            } catch (QLXError* pError) {
                // An unreadable record ends the copy without failing it: the error is logged and
                // the records before it are still archived.
                QLXErrorLogQuiet(pError);
                break;
            }
            vKept.push_back({sCategory, dwId, std::vector<unsigned char>(vBuffer.begin(), vBuffer.begin() + dwSize)});
        }
        db.Close();
    }
    std::vector<unsigned char> v(78, 0);
    // Stores the low iBytes bytes of dw, highest first: put(32, 0x140, 2) writes 0x01 at 32 and
    // 0x40 at 33. It does not enlarge v, so the room must be there already.
    auto put = [&](size_t iAt, DWORD dw, int iBytes) {
        for (int k = 0; k < iBytes; k++)
            v[iAt + static_cast<size_t>(k)] = static_cast<unsigned char>(dw >> (8 * (iBytes - 1 - k)));
    };
    // At most 31 bytes of the name go into the zeroed header, which leaves byte 31 as the
    // terminator.
    std::memcpy(v.data(), tName.data(), std::min<size_t>(tName.size(), 31));
    put(32, kAttributes, 2);
    put(34, kVersion, 2);
    put(60, PDB::TypeCode(), 4);
    put(64, PDB::CreatorCode(), 4);
    put(76, static_cast<DWORD>(vKept.size()), 2);
    // The place of the first record's bytes. With two records it is 78 + 16 + 2 = 96; if the first
    // record has 440 bytes, the second begins at 536.
    DWORD dwOffset = static_cast<DWORD>(78 + 8 * vKept.size() + 2);
    for (const Kept& k : vKept) {
        // The entry goes to the current end of v. The offsets advance in the order in which the
        // last loop appends the bytes, so both loops must walk vKept the same way.
        const size_t iAt = v.size();
        v.resize(iAt + 8, 0);
        put(iAt, dwOffset, 4);
        v[iAt + 4] = static_cast<unsigned char>(k.sCategory & 0x0F);
        // An entry has three bytes for the id, so 0x00123456 is stored as 12 34 56 and a higher
        // byte is cut off.
        put(iAt + 5, k.dwId & 0xFFFFFF, 3);
        dwOffset += static_cast<DWORD>(k.vBytes.size());
    }
    v.resize(v.size() + 2, 0);
    for (const Kept& k : vKept)
        v.insert(v.end(), k.vBytes.begin(), k.vBytes.end());
    QLXWinFile file;
    // CREATE_NEW refuses an existing file, so an earlier archive at this path is not overwritten.
    file.Open(tPath.c_str(), GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    file.Write(v.data(), static_cast<DWORD>(v.size()));
    file.Close();
}

void HandheldDatabase::Remove()
{
    DeleteDatabase(tName.c_str(), iCard, TEXT("HandheldDatabase::Remove()"));
}

// The properties are copied, so PathName() does not depend on the caller's structure afterwards.
// LUMSyncInit() runs last, with the properties and dwAction already in place.
LUMSyncZuvi::LUMSyncZuvi(DWORD dwHandleValue, const CSyncProperties& rProperties, QLXConduitProgress pCallbackValue)
    : dwHandle(dwHandleValue), pCallback(pCallbackValue)
{
    Init();
    std::memcpy(&properties, &rProperties, sizeof(properties));
    dwAction = properties.m_SyncType;
    LUMSyncInit();
}

LUMSyncZuvi::~LUMSyncZuvi() = default;

void LUMSyncZuvi::Init()
{
    PDB::CreatorCode();
}

void LUMSyncZuvi::BuildHandheldFileList(HandheldFileList& rList)
{
    // The search block carries the search from one call to the next, so it is filled once, outside
    // the loop; the info block is cleared for each result.
    QLXSyncSearchBlock search;
    std::memset(&search, 0, sizeof(search));
    search.bOptionFlags = 0x80;
    search.bSearchFlags = 0x80;
    search.dwType = PDB::TypeCode();
    search.dwCreator = PDB::CreatorCode();
    for (;;) {
        QLXSyncDbInfoBlock info;
        std::memset(&info, 0, sizeof(info));
        const long iResult = SyncFindDbByTypeCreator(&search, &info);
        // This is the normal end of the search, also when nothing was found; the list then stays
        // as it came in.
        if (iResult == QLXSYNC_NOT_FOUND)
            return;
        if (iResult != 0)
            throw new QLXFatalError(QLXCode(iResult), TEXT("LUMSyncZuvi::BuildHandheldFileList()"),
                                    TEXT("Unexpected Error: %d"), static_cast<int>(iResult));
        // The length is bounded by the field, in case a name fills it without a terminator.
        const std::string tName(info.szName, QLXStrLenA(info.szName, sizeof(info.szName)));
        rList.push_back(std::make_unique<HandheldDatabase>(*this, tName.c_str(), static_cast<int>(info.dwCard)));
        // 0x80 is given on the first call alone; with 0 the next call continues the search instead
        // of starting it over.
        search.bSearchFlags = 0;
    }
}

void LUMSyncZuvi::DeletecourseFromHandheld(LUMTRAKCourse& rCourse)
{
    // The course's handheld id is the card number of its database, as ReadCourse() and
    // WriteHandheldDatabase() set it. The course object keeps its name and card after the
    // deletion.
    DeleteDatabase(QLXStringToANSI(rCourse.HandheldDbName()).c_str(), static_cast<int>(rCourse.HandheldDbId()),
                   TEXT("LUMSyncZuvi::DeletecourseFromHandheld()"));
}

void LUMSyncZuvi::HotSyncLog(const char* pText)
{
    // the HotSync log's own result is no concern of the synchronisation
    LogAddFormattedEntry(-1, 0, pText);
}

std::string LUMSyncZuvi::PathName() const
{
    return std::string(properties.m_PathName, QLXStrLenA(properties.m_PathName, sizeof(properties.m_PathName)));
}

void LUMSyncZuvi::Status(const char* pFormat, ...)
{
    // The callback gets the address of this local buffer, so the text is valid only during the
    // call. With no callback the text is dropped.
    char aText[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatVA(aText, sizeof(aText), pFormat, args);
    va_end(args);
    if (pCallback != nullptr)
        pCallback(aText);
}

LUMTRAKCourse* LUMSyncZuvi::ReadHandheldCourse(LUMTRAKCourse& rCourse, bool bWhole)
{
    // Reads a separate new course from the database that rCourse names. rCourse itself is not
    // changed, and the result belongs to the caller.
    const std::string tName = QLXStringToANSI(rCourse.HandheldDbName());
    return ReadHandheldDatabase(tName.c_str(), static_cast<int>(rCourse.HandheldDbId()), bWhole);
}

// Writing ---------------------------------------------------------------

void LUMSyncZuvi::WriteCourse(PDB& rDb, const LUMTRAKCourse& rCourse)
{
    // The header is converted to its 8-bit layout, while the heading goes out as its image in
    // memory. The header must be the first record, because ReadHandheldDatabase() refuses a
    // database in which another record precedes it.
    const LUMTRAKHeader::DataV1 v = LUMTRAKHeader::Narrow(rCourse.hdr);
    rDb.Add(kCourse, &v, sizeof(v), 0);
    rDb.Add(kHeading, &rCourse.heading, sizeof(rCourse.heading), 0);
}

void LUMSyncZuvi::WriteTask(PDB& rDb, const LUMTRAKTask& rTask)
{
    const LUMTRAKTask::DataV2 v = rTask.NarrowV2();
    rDb.Add(kTask, &v, sizeof(v), 0);
}

void LUMSyncZuvi::WriteStudent(PDB& rDb, const LUMTRAKCourse& rCourse, const LUMTRAKStudent& rStudent)
{
    // One byte per course task follows the fixed part: with 12 tasks the record has 222 bytes, and
    // the byte for vTasks[4] is at 214. No task id is stored with it, so the position in vTasks is
    // the sole link.
    std::vector<unsigned char> vRecord(kStudentSize + rCourse.vTasks.size(), 0);
    const LUMTRAKStudent::DataV1 v = LUMTRAKStudent::Narrow(rStudent.d);
    std::memcpy(vRecord.data(), &v, sizeof(v));
    for (size_t i = 0; i < rCourse.vTasks.size(); i++) {
        const LUMTRAKAssess* p = rStudent.Assess(rCourse.vTasks[i]->Id());
        // A student without an assessment for this task gets 0, which keeps the bytes for the
        // later tasks at their places.
        vRecord[kStudentSize + i] = p != nullptr ? static_cast<unsigned char>(p->ValueRaw() & kValueBits) : 0;
    }
    rDb.Add(kStudent, vRecord.data(), static_cast<DWORD>(vRecord.size()), 0);
}

void LUMSyncZuvi::WriteCurrElem(PDB& rDb, const LUMTRAKCourse& rCourse, const LUMTRAKCurrElem& rElem)
{
    // Laid out like a student's record but with a longer fixed part: 12 tasks make 2548 + 12 =
    // 2560 bytes.
    std::vector<unsigned char> vRecord(kCurrElemSize + rCourse.vTasks.size(), 0);
    const LUMTRAKCurrElem::DataOld v = LUMTRAKCurrElem::Narrow(rElem.d);
    std::memcpy(vRecord.data(), &v, sizeof(v));
    for (size_t i = 0; i < rCourse.vTasks.size(); i++) {
        const LUMTRAKCurrRef* p = rElem.CurrRef(rCourse.vTasks[i]->Id());
        vRecord[kCurrElemSize + i] = p != nullptr ? static_cast<unsigned char>(p->ValueRaw() & kValueBits) : 0;
    }
    rDb.Add(kCurrElem, vRecord.data(), static_cast<DWORD>(vRecord.size()), 0);
}

void LUMSyncZuvi::WriteRecords(PDB& rDb, LUMTRAKCourse& rCourse)
{
    // This order is the one the reader demands: it refuses a task that comes after a student or an
    // element. The per-task bytes also follow vTasks, so the list must not change between these
    // loops.
    WriteCourse(rDb, rCourse);
    for (const LUMTRAKTask* p : rCourse.vTasks)
        WriteTask(rDb, *p);
    for (const LUMTRAKStudent* p : rCourse.vStudents)
        WriteStudent(rDb, rCourse, *p);
    for (const LUMTRAKCurrElem* p : rCourse.vCurrElems)
        WriteCurrElem(rDb, rCourse, *p);
}

void LUMSyncZuvi::WriteHandheldDatabase(LUMTRAKCourse& rCourse, const HandheldFileList& rList)
{
    const std::string tBase = QLXCONDString(rCourse.hdr.Course.tId.Get().c_str());
    std::string tName = tBase + ".pdb";

    // a listed database of the name, in any letter case, makes way
    for (const auto& p : rList) {
        if (p == nullptr || ::lstrcmpiA(p->Name(), tName.c_str()) != 0)
            continue;
        const long iResult = QLXSyncDeleteDb(p->Name(), p->Card());
        if (iResult != 0)
            throw new QLXFatalError(QLXCode(iResult), kWrite,
                                    TEXT("Unexpected Error Deleting Handheld Database: %s,%d, 0x%08x"), p->Name(),
                                    p->Card(), static_cast<unsigned>(iResult));
        Log("  -- Delete Handheld Database: %s", p->Name());
        // The first match is enough. If the name is still taken after that, the letters below find
        // another one.
        break;
    }

    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
    PDB db;
    // For the base MATH the names tried are MATH.pdb, MATHa.pdb and so on to MATHz.pdb, 27 in all.
    // The error is thrown when the last of them cannot be created either.
    for (size_t iLetter = 0; !db.CreateCond(0, tName.c_str(), PDB::TypeCode(), kAttributes, kVersion); iLetter++) {
        if (iLetter == sizeof(kLetters) - 1)
            throw new QLXFatalError(kWrite, TEXT("Unable to create unique file name: %s"), tName.c_str());
        tName = tBase + kLetters[iLetter] + ".pdb";
    }

    // Kept for the failure path, which gives the course back the database it pointed to before
    // this call.
    const uint32_t uOldId = rCourse.HandheldDbId();
    const std::wstring tOldName = rCourse.HandheldDbName();
    // Card 0 is the card that CreateCond() was given above.
    rCourse.HandheldDbIdSet(0);
    rCourse.HandheldDbNameSet(QLXStringFromANSI(tName).c_str());
    try {
        WriteRecords(db, rCourse);
        db.Close();
    } catch (...) {
        // A half-written database must not stand for the course: a later
        // overwrite of the desktop would replace the course by it.
        try {
            // The database is closed before it is deleted. A failure to close is logged, because
            // letting it out would skip the deletion and hide the error that led here.
            db.Close();
        } catch (QLXError* pError) {
            QLXErrorLogQuiet(pError);
        }
        const long iResult = QLXSyncDeleteDb(tName.c_str(), 0);
        // Logged and not thrown for the same reason: the original error is the one to pass on.
        if (iResult != 0)
            LogQuiet("  -- Unable to delete handheld database: %d:%s, %d", 0, tName.c_str(), static_cast<int>(iResult));
        rCourse.HandheldDbIdSet(uOldId);
        rCourse.HandheldDbNameSet(tOldName.c_str());
        throw;
    }
}

// Reading ---------------------------------------------------------------

LUMTRAKCourse* LUMSyncZuvi::ReadCourse(const unsigned char* pRecord, const char* pName, int iCard)
{
    // Expects kCourseSize bytes, which the caller has checked. Copying into a local structure
    // avoids reading members straight from a byte buffer that need not be aligned for them.
    LUMTRAKHeader::DataV1 v;
    std::memcpy(&v, pRecord, sizeof(v));
    const LUMTRAKHeader::Data d = LUMTRAKHeader::Widen(v);
    // A course id from the handheld names a file of the course folder only
    // when it is a plain file name; otherwise the course has no file.
    const std::string tId = QLXStringToANSI(d.Course.tId.Get());
    const std::string tPath = lumcondIsPlainFileName(tId) ? lumtrakPathToFiles((tId + ".lum").c_str()) : "";
    auto* pCourse = new LUMTRAKCourse(tPath.c_str(), &d);
    pCourse->ShowProgressSet(false);
    // The card and the name let ReadHandheldCourse() and DeletecourseFromHandheld() find this
    // database again.
    pCourse->HandheldDbIdSet(static_cast<uint32_t>(iCard));
    pCourse->HandheldDbNameSet(QLXStringFromANSI(pName).c_str());
    return pCourse;
}

void LUMSyncZuvi::ReadTask(LUMTRAKCourse& rCourse, const unsigned char* pRecord, DWORD dwSize)
{
    LUMTRAKTask* pTask = nullptr;
    // 327 bytes select the old layout; the caller has made sure that the other case has 827. In
    // both cases the task gets a new record id from the course.
    if (dwSize == kTaskSizeOld) {
        LUMTRAKTask::DataV1 v;
        std::memcpy(&v, pRecord, sizeof(v));
        // Both unused areas are cleared so that leftover bytes from the handheld do not reach the
        // course.
        std::memset(v.byUnused1, 0, sizeof(v.byUnused1));
        std::memset(v.byUnused2, 0, sizeof(v.byUnused2));
        pTask = new LUMTRAKTask(rCourse.NextRecordId(), v);
    } else {
        LUMTRAKTask::DataV2 v;
        std::memcpy(&v, pRecord, sizeof(v));
        pTask = new LUMTRAKTask(rCourse.NextRecordId(), v);
    }
    // The pointer frees the task if Add() throws, for a duplicate id for instance. After a
    // successful Add() the course holds the task, so release() gives it up without deleting it.
    // Students and elements are handed over in the same way.
    std::unique_ptr<LUMTRAKTask> p(pTask);
    rCourse.Add(p.get());
    p.release();
}

void LUMSyncZuvi::ReadStudent(LUMTRAKCourse& rCourse, const unsigned char* pRecord)
{
    LUMTRAKStudent::DataV1 v;
    std::memcpy(&v, pRecord, sizeof(v));
    // bytes 122 to 144 are not read
    std::memset(v.tCommentPublic.by, 0, sizeof(v.tCommentPublic.by));
    v.dtLastImported = 0;
    const LUMTRAKStudent::Data d = LUMTRAKStudent::Widen(v);
    const uint32_t uTasks = static_cast<uint32_t>(rCourse.vTasks.size());
    // The constructor gets the bytes from 210 on and the number of tasks read so far; the caller's
    // size check guarantees one byte for each of them.
    std::unique_ptr<LUMTRAKStudent> p(new LUMTRAKStudent(rCourse, d, pRecord + kStudentSize, uTasks));
    // Set once more on the finished object, so that it is 0 whatever the widening and the
    // constructor made of it.
    p->d.dtLastImported = 0;
    rCourse.Add(p.get());
    p.release();
}

void LUMSyncZuvi::ReadCurrElem(LUMTRAKCourse& rCourse, const unsigned char* pRecord)
{
    LUMTRAKCurrElem::DataOld v;
    std::memcpy(&v, pRecord, sizeof(v));
    std::memset(v.tReserved, 0, sizeof(v.tReserved));
    const LUMTRAKCurrElem::Data d = LUMTRAKCurrElem::Widen(v);
    const uint32_t uTasks = static_cast<uint32_t>(rCourse.vTasks.size());
    std::unique_ptr<LUMTRAKCurrElem> p(new LUMTRAKCurrElem(rCourse, d, pRecord + kCurrElemSize, uTasks));
    rCourse.Add(p.get());
    p.release();
}

LUMTRAKCourse* LUMSyncZuvi::ReadHandheldDatabase(const char* pName, int iCard, bool bWhole)
{
    PDB db;
    db.Open(iCard, pName, 0xE0);
    std::vector<unsigned char> vBuffer;
    try {
        // A size the memory cannot hold raises a standard exception, which is turned into the
        // error type thrown elsewhere here, with the database's name.
        vBuffer.resize(db.MaxRecordSize());
    } catch (const std::bad_alloc&) {
        throw new QLXFatalError(kRead, TEXT("Unable to allocate buffer: %s"), pName);
    } catch (const std::length_error&) {
        throw new QLXFatalError(kRead, TEXT("Unable to allocate buffer: %s"), pName);
    }

    // Holds the course until release() at the end, so that an error in a later record does not
    // leave a partly read course behind.
    LUMSyncCoursePtr pCourse;
    bool bStudents = false;
    bool bCurrElems = false;
    for (DWORD i = 0; i <= 0xFFFF; i++) {
        short sCategory = 0;
        unsigned char bAttributes = 0;
        // Goes in as the buffer's size and comes back as the record's length, so it has to be set
        // again before each read.
        DWORD dwSize = static_cast<DWORD>(vBuffer.size());
        DWORD dwRecordId = 0;
        if (db.Read(static_cast<WORD>(i), sCategory, vBuffer.data(), dwSize, bAttributes, dwRecordId) == -1)
            break;
        const unsigned char* pRecord = vBuffer.data();
        // Tasks are refused after the first student or element, so this count is final when those
        // records are checked against it. With 12 tasks a student must have exactly 222 bytes.
        const int iTasks = pCourse ? static_cast<int>(pCourse->vTasks.size()) : 0;
        switch (sCategory) {
        case kCourse:
            if (pCourse)
                throw new QLXFatalError(kRead, TEXT("File Format Error-1: %s"), pName);
            if (dwSize != kCourseSize)
                throw new QLXFatalError(kRead, TEXT("File Format Error-2: %s, %d, %d"), pName,
                                        static_cast<int>(dwSize), static_cast<int>(kCourseSize));
            pCourse.reset(ReadCourse(pRecord, pName, iCard));
            break;
        case kTask:
            if (!pCourse)
                throw new QLXFatalError(kRead, TEXT("File Format Error-3: %s"), pName);
            // A task arriving now would leave the students already read without a byte for it, and
            // the same holds for elements below.
            if (bStudents)
                throw new QLXFatalError(kRead, TEXT("File Format Error-5a: %s"), pName);
            if (bCurrElems)
                throw new QLXFatalError(kRead, TEXT("File Format Error-5b: %s"), pName);
            if (dwSize != kTaskSizeOld && dwSize != kTaskSize)
                throw new QLXFatalError(kRead, TEXT("File Format Error-4: %s, %d"), pName, static_cast<int>(dwSize));
            NamingDatabase(pName, [&] { ReadTask(*pCourse, pRecord, dwSize); });
            break;
        case kStudent:
            if (!pCourse)
                throw new QLXFatalError(kRead, TEXT("File Format Error-6: %s"), pName);
            if (bCurrElems)
                throw new QLXFatalError(kRead, TEXT("File Format Error-7.5: %s"), pName);
            if (dwSize != kStudentSize + static_cast<DWORD>(iTasks))
                throw new QLXFatalError(kRead, TEXT("File Format Error-7: %s, %d, %d, %d"), pName,
                                        static_cast<int>(dwSize), static_cast<int>(kStudentSize), iTasks);
            NamingDatabase(pName, [&] { ReadStudent(*pCourse, pRecord); });
            bStudents = true;
            break;
        case kCurrElem:
            if (!pCourse)
                throw new QLXFatalError(kRead, TEXT("File Format Error-13: %s"), pName);
            if (dwSize != kCurrElemSize + static_cast<DWORD>(iTasks))
                throw new QLXFatalError(kRead, TEXT("File Format Error-14: %s, %d, %d, %d"), pName,
                                        static_cast<int>(dwSize), static_cast<int>(kCurrElemSize), iTasks);
            NamingDatabase(pName, [&] { ReadCurrElem(*pCourse, pRecord); });
            bCurrElems = true;
            break;
        // Both categories are read as the same 1036-byte image. A heading may stand anywhere after
        // the course record, and a later one replaces an earlier one.
        case kHeadingOld:
        case kHeading:
            if (!pCourse)
                throw new QLXFatalError(kRead, TEXT("File Format Error-16: %s"), pName);
            if (dwSize != kHeadingSize)
                throw new QLXFatalError(kRead, TEXT("File Format Error-17: %s, %d, %d"), pName,
                                        static_cast<int>(dwSize), static_cast<int>(kHeadingSize));
            std::memcpy(&pCourse->heading, pRecord, kHeadingSize);
            break;
        default:
            throw new QLXFatalError(kRead, TEXT("File Format Error-9: %s"), pName);
        }
        // Without bWhole this ends the loop after the first record, since a record other than a
        // course has thrown by then. The result has no tasks, students or elements from the
        // database, and its heading is not read.
        if (!bWhole && pCourse)
            break;
    }
    // Reached without a course only when there is no record at index 0, because another kind of
    // first record has already thrown.
    if (!pCourse)
        throw new QLXFatalError(kRead, TEXT("No Records: %s"), pName);
    db.Close();
    return pCourse.release();
}
