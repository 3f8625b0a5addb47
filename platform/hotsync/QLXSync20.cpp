// The Sync Manager stand-in (SYNC20): the handheld's databases as files of
// the state folder, one process's open databases and listing in memory.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXHotSync.h"

namespace {

// One open database: the content read at opening plus the file it came from. Writes go to the file
// and to db alike, so reads are served from memory.
struct OpenDb {
    std::string sName;
    std::string sPath;
    int iCard = 0;
    qlxhh::Database db;
};

// One hit of a search, copied out so that the databases read during the search need not stay
// loaded.
struct Listed {
    std::string sName;
    int iCard = 0;
    DWORD dwMaxRecordSize = 0;
};

// 0 means that no conduit is registered, so the handle given out must be nonzero.
DWORD gRegistered = 0;
// Keyed by the handle the caller holds, 1 to 254. A path appears once, because OpenPath refuses
// one that is already here.
std::map<unsigned char, OpenDb> gOpen;
std::vector<Listed> gListing;
// Index in gListing of the hit the next search call returns. It must go back to 0 whenever the
// listing is rebuilt.
size_t gNextListed = 0;

constexpr const char* kLibrary = "SYNC20";

// A size in the header wins; 0 there means none was set, and the longest record present counts
// instead. Records of 10, 40 and 25 bytes give 40, no records give 0.
DWORD LargestRecord(const qlxhh::Database& rDb)
{
    if (rDb.header.dwMaxRecordSize != 0)
        return rDb.header.dwMaxRecordSize;
    DWORD dw = 0;
    for (const qlxhh::Record& r : rDb.vRecords)
        dw = std::max(dw, static_cast<DWORD>(r.bytes.size()));
    return dw;
}

// The field may fill all 32 bytes without a terminator, so the length is bounded here instead of
// reading on past the field.
std::string Name32(const char* p)
{
    return std::string(p, strnlen(p, 32));
}

// Runs one entry: the script first, then the work; the call goes to calls.log.
template <class F>
long Entry(const char* pEntry, const std::string& sArguments, F&& work)
{
    long iResult = 0;
    // When the script answers, work does not run: no state changes and no output parameter is
    // filled, only the result is returned.
    if (!qlxhh::Scripted(kLibrary, pEntry, sArguments, iResult))
        iResult = work();
    // Logged after the work, with its final result, so refused calls appear in the log too.
    qlxhh::Call(kLibrary, pEntry, sArguments, iResult);
    return iResult;
}

// The pointer is into gOpen and holds only until that entry is erased by SyncCloseDBEx.
OpenDb* Opened(unsigned char bHandle)
{
    auto it = gOpen.find(bHandle);
    return it == gOpen.end() ? nullptr : &it->second;
}

bool IsOpen(const std::string& sPath)
{
    return std::any_of(gOpen.begin(), gOpen.end(), [&](const auto& r) { return r.second.sPath == sPath; });
}

// The smallest free handle, 0 when every one is taken (0xFF is never one).
unsigned char FreeHandle()
{
    // A handle is free again as soon as it is closed: with 1, 2 and 4 in use the next one is 3.
    for (unsigned i = 1; i < 0xFF; ++i)
        if (gOpen.count(static_cast<unsigned char>(i)) == 0)
            return static_cast<unsigned char>(i);
    return 0;
}

// Shared by QLXSyncOpenDb and QLXSyncCreateDb. rHandle is written only on success, and nothing
// enters gOpen before every check has passed.
long OpenPath(const std::string& sName, int iCard, unsigned char& rHandle)
{
    // The name becomes part of a file path, so it is checked before the path is built.
    if (!qlxhh::PlainName(sName))
        return QLXSYNC_BAD_NAME;
    OpenDb o;
    o.sName = sName;
    o.iCard = iCard;
    o.sPath = qlxhh::DatabasePath(qlxhh::User(), sName);
    // A database on another card is reported like a missing one. This test comes before the one
    // for being open, so a wrong card gives QLXSYNC_NO_DATABASE even for an open database.
    if (!qlxhh::Read(o.sPath, o.db) || o.db.header.wCard != iCard)
        return QLXSYNC_NO_DATABASE;
    if (IsOpen(o.sPath))
        return QLXSYNC_OPEN;
    const unsigned char b = FreeHandle();
    if (b == 0)
        return QLXSYNC_TOO_MANY_OPEN;
    // o is moved from here on; its path and card must not be used after this line.
    gOpen[b] = std::move(o);
    rHandle = b;
    return QLXSYNC_OK;
}

} // namespace

extern "C" long QLXSyncRegisterConduit(DWORD* pHandle)
{
    return Entry("QLXSyncRegisterConduit", "", [&]() -> long {
        if (pHandle == nullptr)
            return QLXSYNC_BAD_ARGUMENT;
        // One registration at a time: a second one fails until QLXSyncUnregisterConduit has been
        // called with the first handle.
        if (gRegistered != 0)
            return QLXSYNC_REGISTERED;
        gRegistered = 0x51;
        *pHandle = gRegistered;
        return QLXSYNC_OK;
    });
}

extern "C" long QLXSyncUnregisterConduit(DWORD dwHandle)
{
    return Entry("QLXSyncUnregisterConduit", qlxhh::Hex(dwHandle), [&]() -> long {
        // The test for 0 keeps a handle of 0 from matching the unregistered state.
        if (gRegistered == 0 || dwHandle != gRegistered)
            return QLXSYNC_NOT_REGISTERED;
        gRegistered = 0;
        return QLXSYNC_OK;
    });
}

// A search runs over several calls. One with bit 0x80 set reads all databases and builds the
// listing; each call, that one included, then returns the next hit, until QLXSYNC_NOT_FOUND ends
// it.
extern "C" long SyncFindDbByTypeCreator(QLXSyncSearchBlock* pSearch, QLXSyncDbInfoBlock* pInfo)
{
    // The arguments are put into text before Entry runs, so a null block has to be caught here as
    // well as inside the work.
    std::string sArguments = "(null)";
    if (pSearch != nullptr)
        sArguments = qlxhh::Hex(pSearch->bOptionFlags) + " " + qlxhh::Hex(pSearch->bSearchFlags) + " " +
                     qlxhh::Hex(pSearch->dwType) + " " + qlxhh::Hex(pSearch->dwCreator);
    long iResult = Entry("SyncFindDbByTypeCreator", sArguments, [&]() -> long {
        if (pSearch == nullptr || pInfo == nullptr)
            return QLXSYNC_BAD_ARGUMENT;
        // Without this bit the type and creator in pSearch are not looked at: the call goes on
        // through the listing already built. Databases created or deleted since then do not change
        // it.
        if (pSearch->bSearchFlags & 0x80) {
            gListing.clear();
            gNextListed = 0;
            const std::string sUser = qlxhh::User();
            for (const std::string& sName : qlxhh::List(sUser)) {
                qlxhh::Database db;
                // Names that are not plain, files that cannot be read and databases of another
                // type or creator are passed over without ending the search.
                if (!qlxhh::PlainName(sName) || !qlxhh::Read(qlxhh::DatabasePath(sUser, sName), db) ||
                    db.header.dwCreator != pSearch->dwCreator || db.header.dwType != pSearch->dwType)
                    continue;
                gListing.push_back({sName, db.header.wCard, LargestRecord(db)});
            }
        }
        if (gNextListed >= gListing.size())
            return QLXSYNC_NOT_FOUND;
        const Listed& l = gListing[gNextListed++];
        pInfo->dwCard = static_cast<DWORD>(l.iCard);
        std::memset(pInfo->szName, 0, sizeof(pInfo->szName));
        // One byte less than the field is copied, so the zeroes set before always leave a
        // terminator; a longer name is cut.
        std::memcpy(pInfo->szName, l.sName.data(), std::min(l.sName.size(), sizeof(pInfo->szName) - 1));
        pInfo->dwMaxRecordSize = l.dwMaxRecordSize;
        return QLXSYNC_OK;
    });
    return iResult;
}

// bMode goes to the log only; the database opens the same way whatever it says.
extern "C" long QLXSyncOpenDb(const char* pName, int iCard, unsigned char* pHandle, unsigned char bMode)
{
    return Entry("QLXSyncOpenDb", qlxhh::Quoted(pName) + " " + std::to_string(iCard) + " " + qlxhh::Hex(bMode),
                 [&]() -> long {
                     if (pName == nullptr || pHandle == nullptr)
                         return QLXSYNC_BAD_ARGUMENT;
                     return OpenPath(pName, iCard, *pHandle);
                 });
}

// Creates the file and opens it at once, so on success bHandle holds an open handle that the
// caller has to close.
extern "C" long QLXSyncCreateDb(QLXSyncCreateBlock* pBlock)
{
    std::string sArguments = "(null)";
    if (pBlock != nullptr)
        sArguments = qlxhh::Quoted(Name32(pBlock->szName).c_str()) + " " + std::to_string(pBlock->bCard) + " " +
                     qlxhh::Hex(pBlock->dwCreator) + " " + qlxhh::Hex(pBlock->dwType) + " " +
                     qlxhh::Hex(pBlock->dwAttributes) + " " + std::to_string(pBlock->wVersion);
    return Entry("QLXSyncCreateDb", sArguments, [&]() -> long {
        if (pBlock == nullptr)
            return QLXSYNC_BAD_ARGUMENT;
        // No terminator within 32 bytes means the name is too long; 31 characters are the most
        // that pass.
        if (strnlen(pBlock->szName, 32) == 32)
            return QLXSYNC_BAD_NAME;
        const std::string sName = Name32(pBlock->szName);
        if (!qlxhh::PlainName(sName))
            return QLXSYNC_BAD_NAME;
        const std::string sUser = qlxhh::User();
        if (!qlxhh::MakeFolders(qlxhh::HandheldFolder(sUser)))
            return QLXSYNC_FILE_ERROR;
        // a name is one database, whatever its letter case
        for (const std::string& s : qlxhh::List(sUser))
            if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, s.c_str(), -1, sName.c_str(), -1) == CSTR_EQUAL)
                return QLXSYNC_EXISTS;
        qlxhh::Header h;
        h.dwCreator = pBlock->dwCreator;
        h.dwType = pBlock->dwType;
        h.dwAttributes = pBlock->dwAttributes;
        h.wVersion = pBlock->wVersion;
        h.wCard = pBlock->bCard;
        // Checked before the file is written, so that a full handle table does not leave a new
        // database behind with no handle to it.
        if (FreeHandle() == 0)
            return QLXSYNC_TOO_MANY_OPEN;
        if (!qlxhh::Create(qlxhh::DatabasePath(sUser, sName), h))
            return QLXSYNC_FILE_ERROR;
        unsigned char b = 0;
        // Reads the new file back through the usual opening path, so creating and opening share
        // the same checks and the same entry in gOpen.
        const long iOpen = OpenPath(sName, pBlock->bCard, b);
        if (iOpen == QLXSYNC_OK)
            pBlock->bHandle = b;
        return iOpen;
    });
}

extern "C" long QLXSyncDeleteDb(const char* pName, int iCard)
{
    return Entry("QLXSyncDeleteDb", qlxhh::Quoted(pName) + " " + std::to_string(iCard), [&]() -> long {
        if (pName == nullptr)
            return QLXSYNC_BAD_ARGUMENT;
        if (!qlxhh::PlainName(pName))
            return QLXSYNC_BAD_NAME;
        const std::string sPath = qlxhh::DatabasePath(qlxhh::User(), pName);
        qlxhh::Database db;
        if (!qlxhh::Read(sPath, db) || db.header.wCard != iCard)
            return QLXSYNC_NO_DATABASE;
        // An open database keeps its file, since later writes through its handle append to that
        // path.
        if (IsOpen(sPath))
            return QLXSYNC_OPEN;
        return ::DeleteFileA(sPath.c_str()) ? QLXSYNC_OK : QLXSYNC_FILE_ERROR;
    });
}

// Appends one record to the file and to the open copy. dwRecordId is both input and output: 0 asks
// for a new id, and the id used is written back. wIndex is only logged.
extern "C" long QLXSyncWriteRecord(QLXSyncRecordBlock* pBlock)
{
    std::string sArguments = "(null)";
    if (pBlock != nullptr)
        sArguments = std::to_string(pBlock->bHandle) + " id " + std::to_string(pBlock->dwRecordId) + " index " +
                     std::to_string(pBlock->wIndex) + " category " + std::to_string(pBlock->sCategory) +
                     " attributes " + qlxhh::Hex(pBlock->bAttributes) + " size " + std::to_string(pBlock->dwSize);
    return Entry("QLXSyncWriteRecord", sArguments, [&]() -> long {
        if (pBlock == nullptr || (pBlock->pBytes == nullptr && pBlock->dwSize != 0))
            return QLXSYNC_BAD_ARGUMENT;
        OpenDb* p = Opened(pBlock->bHandle);
        if (p == nullptr)
            return QLXSYNC_BAD_HANDLE;
        qlxhh::Record r;
        r.sCategory = pBlock->sCategory;
        r.bAttributes = pBlock->bAttributes;
        r.dwId = pBlock->dwRecordId;
        // A new id is one above the largest in use, starting at 1: ids 3 and 7 give 8, an empty
        // database gives 1.
        if (r.dwId == 0) {
            r.dwId = 1;
            for (const qlxhh::Record& o : p->db.vRecords)
                r.dwId = std::max(r.dwId, o.dwId + 1);
        }
        if (pBlock->dwSize != 0)
            r.bytes.assign(reinterpret_cast<const char*>(pBlock->pBytes), pBlock->dwSize);
        // The file comes first: if appending fails, neither the open copy nor the caller's id has
        // changed.
        if (!qlxhh::Append(p->sPath, r))
            return QLXSYNC_FILE_ERROR;
        pBlock->dwRecordId = r.dwId;
        p->db.vRecords.push_back(std::move(r));
        return QLXSYNC_OK;
    });
}

extern "C" long QLXSyncReadRecordByIndex(QLXSyncRecordBlock* pBlock)
{
    std::string sArguments = "(null)";
    if (pBlock != nullptr)
        sArguments = std::to_string(pBlock->bHandle) + " index " + std::to_string(pBlock->wIndex) + " capacity " +
                     std::to_string(pBlock->wCapacity);
    return Entry("QLXSyncReadRecordByIndex", sArguments, [&]() -> long {
        if (pBlock == nullptr || (pBlock->pBytes == nullptr && pBlock->wCapacity != 0))
            return QLXSYNC_BAD_ARGUMENT;
        OpenDb* p = Opened(pBlock->bHandle);
        if (p == nullptr)
            return QLXSYNC_BAD_HANDLE;
        const size_t i = pBlock->wIndex;
        // bCut makes the index just past the last record a file error, so a reader counting
        // upwards does not take a cut file for its normal end. Indexes beyond that are simply not
        // found.
        if (i >= p->db.vRecords.size())
            return p->db.bCut && i == p->db.vRecords.size() ? QLXSYNC_FILE_ERROR : QLXSYNC_NOT_FOUND;
        const qlxhh::Record& r = p->db.vRecords[i];
        pBlock->dwRecordId = r.dwId;
        pBlock->bAttributes = r.bAttributes;
        pBlock->sCategory = r.sCategory;
        // The full size is reported even when the buffer is smaller: a record of 100 bytes read
        // with capacity 64 copies 64 bytes and still gives 100, which tells the caller that it was
        // cut.
        pBlock->dwSize = static_cast<DWORD>(r.bytes.size());
        std::memcpy(pBlock->pBytes, r.bytes.data(), std::min<size_t>(r.bytes.size(), pBlock->wCapacity));
        return QLXSYNC_OK;
    });
}

extern "C" long SyncCloseDBEx(unsigned char bHandle, unsigned char bOption)
{
    return Entry("SyncCloseDBEx", std::to_string(bHandle) + " " + qlxhh::Hex(bOption), [&]() -> long {
        // Erasing drops only the copy in memory; each write reached the file when it was made, so
        // nothing is left to save. bOption is only logged.
        if (gOpen.erase(bHandle) == 0)
            return QLXSYNC_BAD_HANDLE;
        return QLXSYNC_OK;
    });
}

extern "C" long SyncReadOpenDbInfo(QLXSyncDbInfoRequest* pRequest, QLXSyncDbInfoBlock* pInfo)
{
    std::string sArguments = "(null)";
    if (pRequest != nullptr)
        sArguments = qlxhh::Hex(pRequest->bFlags) + " " + std::to_string(pRequest->bHandle);
    return Entry("SyncReadOpenDbInfo", sArguments, [&]() -> long {
        if (pRequest == nullptr || pInfo == nullptr)
            return QLXSYNC_BAD_ARGUMENT;
        OpenDb* p = Opened(pRequest->bHandle);
        if (p == nullptr)
            return QLXSYNC_BAD_HANDLE;
        // Clearing the whole block also provides the terminator of szName, which is filled to one
        // byte less than its size at most.
        std::memset(pInfo, 0, sizeof(*pInfo));
        pInfo->dwCard = static_cast<DWORD>(p->iCard);
        std::memcpy(pInfo->szName, p->sName.data(), std::min(p->sName.size(), sizeof(pInfo->szName) - 1));
        pInfo->dwMaxRecordSize = LargestRecord(p->db);
        return QLXSYNC_OK;
    });
}
