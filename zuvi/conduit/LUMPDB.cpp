/*
 * Wraps one Sync Manager database handle and turns result codes into QLXFatalError exceptions.
 * Open or CreateCond stores the handle and name, Add, Read and MaxRecordSize use them, and Close
 * or the destructor gives the handle back. An object holds one handle at a time, so Close comes
 * before a second Open or CreateCond.
 */
#include "zuvi/conduit/LUMPDB.h"

#include <cstring>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "platform/hotsync/QLXHotSync.h"

namespace {

struct Codes {
    DWORD dwCreator = 0;
    DWORD dwType = 0;
    Codes()
    {
        // the conduit manager's result is not consulted: a code it leaves is 0
        QLXCmStringToCode("LUM*", &dwCreator);
        QLXCmStringToCode("data", &dwType);
    }
};

const Codes& ConduitCodes()
{
    // A function-local static: the codes are made at the first call, not while the library is
    // being loaded.
    static const Codes codes;
    return codes;
}

} // namespace

DWORD PDB::CreatorCode()
{
    return ConduitCodes().dwCreator;
}

DWORD PDB::TypeCode()
{
    return ConduitCodes().dwType;
}

PDB::~PDB()
{
    // An exception leaving a destructor would end the process, so a failed Close is only logged
    // here. Callers that must know of it call Close themselves.
    try {
        Close();
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    }
}

void PDB::Open(int iCard, const char* pName, unsigned char bMode)
{
    unsigned char bHandle = 0xFF;
    const long iResult = QLXSyncOpenDb(pName, iCard, &bHandle, bMode);
    if (iResult != 0)
        throw new QLXFatalError(QLXCode(iResult), TEXT("PDB::Open()"), TEXT("Unable to open file: %s, 0x%08x"), pName,
                                static_cast<unsigned>(iResult));
    // Stored only after success, so a failed Open leaves the object as it was. The handle is a
    // byte, 0 to 255, which keeps -1 free to mean closed.
    iHandle = bHandle;
    tName = pName;
}

bool PDB::CreateCond(int iCard, const char* pName, DWORD dwType, DWORD dwAttributes, WORD wVersion)
{
    QLXSyncCreateBlock block;
    std::memset(&block, 0, sizeof(block));
    const size_t n = std::strlen(pName);
    // The name needs room for its terminator, which the cleared block supplies: 31 characters fit,
    // 32 throw.
    if (n >= sizeof(block.szName))
        throw new QLXFatalError(TEXT("PDB::CreateCond()"), TEXT("File Name Overflow: %s"), pName);
    block.bHandle = 0xFF;
    block.dwCreator = CreatorCode();
    block.dwAttributes = dwAttributes;
    block.bCard = static_cast<unsigned char>(iCard);
    std::memcpy(block.szName, pName, n);
    block.dwType = dwType;
    block.wVersion = wVersion;
    if (QLXSyncCreateDb(&block) != 0)
        return false;
    iHandle = block.bHandle;
    tName = pName;
    return true;
}

void PDB::Add(short sCategory, const void* pBytes, DWORD dwSize, unsigned char bAttributes)
{
    QLXSyncRecordBlock block;
    std::memset(&block, 0, sizeof(block));
    block.bHandle = static_cast<unsigned char>(iHandle);
    block.bAttributes = bAttributes;
    block.sCategory = sCategory;
    block.dwSize = dwSize;
    // The block's pointer is not const because reads fill the buffer through the same structure.
    block.pBytes = static_cast<unsigned char*>(const_cast<void*>(pBytes));
    const long iResult = QLXSyncWriteRecord(&block);
    if (iResult != 0)
        throw new QLXFatalError(QLXCode(iResult), TEXT("PDB::Add()"), TEXT("Unable to add record: %s, 0x%08x"),
                                tName.c_str(), static_cast<unsigned>(iResult));
}

int PDB::Read(WORD wIndex, short& rCategory, void* pBuffer, DWORD& rSize, unsigned char& rAttributes,
              DWORD& rRecordId)
{
    QLXSyncRecordBlock block;
    std::memset(&block, 0, sizeof(block));
    const DWORD dwCapacity = rSize;
    block.bHandle = static_cast<unsigned char>(iHandle);
    block.wIndex = wIndex;
    // wCapacity is 16 bits wide. Without the limit a buffer of 70000 bytes would be announced as
    // 70000 - 65536 = 4464; with it, as 65535.
    block.wCapacity = static_cast<WORD>(dwCapacity > 0xFFFF ? 0xFFFF : dwCapacity);
    block.pBytes = static_cast<unsigned char*>(pBuffer);
    const long iResult = QLXSyncReadRecordByIndex(&block);
    // The normal end of a loop over the indexes; none of the output arguments has been touched.
    if (iResult == QLXSYNC_NOT_FOUND)
        return -1;
    if (iResult != 0)
        throw new QLXFatalError(QLXCode(iResult), TEXT("PDB::Read()"), TEXT("Unable to read record: %s, 0x%08x"),
                                tName.c_str(), static_cast<unsigned>(iResult));
    // A record larger than the buffer is an error, not a shortened read: capacity 100 and size 150
    // throw.
    if (block.dwSize > block.wCapacity)
        throw new QLXFatalError(TEXT("PDB::Read()"), TEXT("Insufficient Buffer for Record: %d, %s, %d, %d"),
                                static_cast<int>(wIndex), tName.c_str(), static_cast<int>(block.wCapacity),
                                static_cast<int>(block.dwSize));
    rCategory = block.sCategory;
    // Replaces the capacity the caller passed in, so a loop has to set rSize again before each
    // Read, or a short record would shrink the limit for the next.
    rSize = block.dwSize;
    rAttributes = block.bAttributes;
    rRecordId = block.dwRecordId;
    return 0;
}

DWORD PDB::MaxRecordSize()
{
    QLXSyncDbInfoRequest request{0xE0, static_cast<unsigned char>(iHandle)};
    QLXSyncDbInfoBlock info;
    std::memset(&info, 0, sizeof(info));
    const long iResult = SyncReadOpenDbInfo(&request, &info);
    if (iResult != 0)
        throw new QLXFatalError(QLXCode(iResult), TEXT("PDB::MaxRecordSize()"), TEXT("Unable to read info: %s, 0x%08x"),
                                tName.c_str(), static_cast<unsigned>(iResult));
    return info.dwMaxRecordSize;
}

void PDB::Close()
{
    if (iHandle == -1)
        return;
    const unsigned char bHandle = static_cast<unsigned char>(iHandle);
    // Cleared before the call, so a failed close is not tried again by the destructor, and a
    // second Close does nothing. The name stays for the error text.
    iHandle = -1;
    const long iResult = SyncCloseDBEx(bHandle, 0x40);
    if (iResult != 0)
        throw new QLXFatalError(QLXCode(iResult), TEXT("PDB::Close()"), TEXT("Unable to close database: %s, %d"),
                                tName.c_str(), static_cast<int>(iResult));
}
