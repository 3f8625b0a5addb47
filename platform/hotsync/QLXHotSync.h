// What HotSync Manager, its Sync Manager and a conduit exchange: the
// conduit's exports, the structures HotSync Manager passes to them and the
// blocks of the Sync Manager's calls.  Shared by the stand-in of HotSync and
// the conduit.  Byte-packed, little-endian, the fields in their order;
// pointers and handles are pointer-sized, so only they widen in a 64-bit
// build (the sizes below are those of a 32-bit build).
#pragma once

#include <windows.h>

#include <cstddef>

#pragma pack(push, 1)

// The request of GetConduitInfo for the conduit's name.
struct ConduitRequestInfoType {
    DWORD dwVersion;
    DWORD dwSize;
    DWORD dwCreatorId;
    DWORD dwUserId;
    char szUser[64];
};

// The argument of CfgConduit.
struct CfgConduitInfoType {
    DWORD dwVersion;
    DWORD dwSize;
    DWORD dwCreatorId;
    DWORD dwUserId;
    char szUser[64];
    char szLocalDirectory[256];
    DWORD syncPermanent;
    DWORD syncTemporary;
    DWORD syncNew;
    DWORD syncPref;
};

// The argument of the older ConfigureConduit.
struct CSyncPreference {
    char m_PathName[256];
    char m_Registry[256];
    HKEY m_HKey;
    DWORD m_SyncPref;
    DWORD m_SyncType;
};

// The argument of OpenConduit: the action and the user's conduit folder
// (ending with a path separator); the rest is HotSync Manager's own.
struct CSyncProperties {
    DWORD m_SyncType;
    char m_PathName[256];
    unsigned char vReserved[938];
};

// Sync Manager: a search of the databases of one type and creator.
struct QLXSyncSearchBlock {
    unsigned char bOptionFlags;  // 0x80
    unsigned char bSearchFlags;  // 0x80 on the first call of a listing
    DWORD dwType;
    DWORD dwCreator;
};

// Sync Manager: what it tells of one database.
struct QLXSyncDbInfoBlock {
    DWORD dwCard;
    unsigned char vReserved1[6];
    char szName[32];
    unsigned char vReserved2[56];
    DWORD dwMaxRecordSize;
    unsigned char vReserved3[12];
};

// Sync Manager: the request for an open database's information.
struct QLXSyncDbInfoRequest {
    unsigned char bFlags;  // 0xE0
    unsigned char bHandle;
};

// Sync Manager: the creation of a database.
struct QLXSyncCreateBlock {
    unsigned char bHandle;  // 0xFF in, the new handle out
    DWORD dwCreator;
    DWORD dwAttributes;
    unsigned char bCard;
    char szName[32];
    DWORD dwType;
    WORD wVersion;
    DWORD dwReserved;
};

// Sync Manager: one record written or read.
struct QLXSyncRecordBlock {
    unsigned char bHandle;
    DWORD dwRecordId;
    WORD wIndex;
    unsigned char bAttributes;
    short sCategory;
    DWORD dwReserved1;
    DWORD dwSize;        // written: the bytes given; read: the record's size
    WORD wCapacity;      // read: the buffer's capacity
    unsigned char* pBytes;
    DWORD dwReserved2;
};

#pragma pack(pop)

static_assert(sizeof(ConduitRequestInfoType) == 80);
static_assert(sizeof(CfgConduitInfoType) == 352);
static_assert(sizeof(CSyncProperties) == 1198);
static_assert(offsetof(CSyncProperties, m_PathName) == 4);
static_assert(sizeof(QLXSyncSearchBlock) == 10);
static_assert(sizeof(QLXSyncDbInfoBlock) == 114);
static_assert(offsetof(QLXSyncDbInfoBlock, szName) == 10);
static_assert(offsetof(QLXSyncDbInfoBlock, dwMaxRecordSize) == 98);
static_assert(sizeof(QLXSyncDbInfoRequest) == 2);
static_assert(sizeof(QLXSyncCreateBlock) == 52);
static_assert(offsetof(QLXSyncCreateBlock, szName) == 10);
static_assert(offsetof(QLXSyncCreateBlock, dwType) == 42);
static_assert(offsetof(QLXSyncRecordBlock, dwSize) == 14);
static_assert(offsetof(QLXSyncRecordBlock, pBytes) == 20);
static_assert(offsetof(CfgConduitInfoType, syncPermanent) == 336);
static_assert(offsetof(CSyncPreference, m_HKey) == 512);
static_assert(offsetof(CSyncPreference, m_SyncType) == 516 + sizeof(HKEY));
static_assert(sizeof(CSyncPreference) == 524 + sizeof(HKEY) - 4);
static_assert(sizeof(QLXSyncRecordBlock) == 28 + sizeof(void*) - 4);

// Results of the Sync Manager: 0 success; 0x4003 no more databases in a
// listing, no record at an index.  The others are the stand-in's own.
enum : long {
    QLXSYNC_OK = 0,
    QLXSYNC_NOT_FOUND = 0x4003,
    QLXSYNC_BAD_ARGUMENT = 0x4010,
    QLXSYNC_BAD_HANDLE = 0x4011,
    QLXSYNC_EXISTS = 0x4012,
    QLXSYNC_NO_DATABASE = 0x4013,
    QLXSYNC_FILE_ERROR = 0x4014,
    QLXSYNC_TOO_MANY_OPEN = 0x4015,
    QLXSYNC_REGISTERED = 0x4016,
    QLXSYNC_NOT_REGISTERED = 0x4017,
    QLXSYNC_BAD_NAME = 0x4018,
    QLXSYNC_OPEN = 0x4019,
};

// The progress callback HotSync Manager gives OpenConduit.
using QLXConduitProgress = void (*)(const char* pText);

// A conduit's exports, bound by these names.
extern "C" {
using QLXCfgConduitFn = long (*)(long iType, void* pArgs, DWORD* pSize);
using QLXConfigureConduitFn = long (*)(CSyncPreference& rPreference);
using QLXGetConduitInfoFn = long (*)(long iInfo, void* pRequest, void* pOut, DWORD* pSize);
using QLXGetConduitNameFn = long (*)(char* pName, WORD wLength);
using QLXGetConduitVersionFn = DWORD (*)();
using QLXOpenConduitFn = long (*)(QLXConduitProgress pProgress, CSyncProperties& rProperties);
using QLXSubscriptionSupportedFn = long (*)();
}

// The Sync Manager's entries (SYNC20), those bound by ordinal under names of ours.
extern "C" {
long QLXSyncRegisterConduit(DWORD* pHandle);                                               // ordinal 22
long QLXSyncUnregisterConduit(DWORD dwHandle);                                              // ordinal 23
long SyncFindDbByTypeCreator(QLXSyncSearchBlock* pSearch, QLXSyncDbInfoBlock* pInfo);
long QLXSyncOpenDb(const char* pName, int iCard, unsigned char* pHandle, unsigned char bMode);  // ordinal 26
long QLXSyncCreateDb(QLXSyncCreateBlock* pBlock);                                          // ordinal 27
long QLXSyncDeleteDb(const char* pName, int iCard);                                         // ordinal 29
long QLXSyncWriteRecord(QLXSyncRecordBlock* pBlock);                                       // ordinal 32
long QLXSyncReadRecordByIndex(QLXSyncRecordBlock* pBlock);                                 // ordinal 36
long SyncCloseDBEx(unsigned char bHandle, unsigned char bOption);
long SyncReadOpenDbInfo(QLXSyncDbInfoRequest* pRequest, QLXSyncDbInfoBlock* pInfo);
// The HotSync log (HSLOG20).
long LogAddFormattedEntry(int iType, int iFlags, const char* pText);
// The conduit manager (CONDMGR), ordinal 101: four characters to a code.
long QLXCmStringToCode(const char* pText, DWORD* pCode);
}
