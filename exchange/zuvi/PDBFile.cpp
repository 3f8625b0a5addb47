/*
 * Collects records in memory or by path and writes them as one database file. Emit first asks each
 * record for its size to work out the offsets, then writes the header, the record list and the
 * records' contents in that order. Records write themselves by calling back into PDBFile::Write,
 * which works only while Emit has the file open. Numbers in the header and list are stored with
 * the high byte first.
 */
#include "exchange/zuvi/PDBFile.h"

#include <cstring>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"

namespace {

// Shifting bytes out makes the result independent of the machine's own byte order: 0x0140 is
// stored as 01 40.
void PutBE16(uint8_t* p, uint16_t u) noexcept
{
    p[0] = static_cast<uint8_t>(u >> 8);
    p[1] = static_cast<uint8_t>(u);
}

void PutBE32(uint8_t* p, uint32_t u) noexcept
{
    p[0] = static_cast<uint8_t>(u >> 24);
    p[1] = static_cast<uint8_t>(u >> 16);
    p[2] = static_cast<uint8_t>(u >> 8);
    p[3] = static_cast<uint8_t>(u);
}

// The low bytes of the first four characters, zero after a shorter text.
void PutCode(uint8_t* p, const QLXString& t) noexcept
{
    for (size_t i = 0; i < 4; ++i)
        p[i] = i < t.size() ? static_cast<uint8_t>(t[i]) : 0;
}

// The name in the ANSI code page, at most 31 bytes: the field always ends in a zero byte.
void PutName(uint8_t* p, const QLXString& t)
{
    const std::wstring w = QLXStringToW(t.c_str());
    char* pAnsi = QLXStringUnicodeToANSI(w.c_str(), -1);
    if (pAnsi == nullptr)
        throw new QLXFatalError(TEXT("PDBFile::Emit()"), TEXT("Unable to convert name: %s"), t.c_str());
    const size_t n = std::strlen(pAnsi);
    // No terminator is copied: the zero after the name comes from HeaderBuild, which clears the
    // whole header first. Of a 40-byte name, 31 bytes are kept.
    std::memcpy(p, pAnsi, n < 31 ? n : 31);
    QLXFree(pAnsi);
}

} // namespace

PDBFileRecord::~PDBFileRecord() = default;

PDBFileRecordFromData::PDBFileRecordFromData(uint8_t bKind, const void* pData, size_t iLength) : PDBFileRecord(bKind)
{
    if (pData == nullptr && iLength != 0)
        throw new QLXFatalError(TEXT("PDBFileRecordFromData::PDBFileRecordFromData()"), TEXT("pData==NULL"));
    const auto* p = static_cast<const uint8_t*>(pData);
    // The bytes are copied, so the caller may change or free its buffer at once. A null pointer is
    // accepted only with length 0.
    vData.assign(p, p + iLength);
}

void PDBFileRecordFromData::Emit(PDBFile& rFile)
{
    rFile.Write(vData.data(), vData.size());
}

bool PDBFileRecordFromFile::bTrace = false;

PDBFileRecordFromFile::PDBFileRecordFromFile(uint8_t bKind, const TCHAR* pPath)
    : PDBFileRecord(bKind), tPath(pPath != nullptr ? pPath : TEXT(""))
{
    WIN32_FILE_ATTRIBUTE_DATA tInfo{};
    // The size is read when the record is made, before any output. The limit on the low part
    // leaves room within 32 bits for the zero byte that Emit adds.
    if (::GetFileAttributesEx(tPath.c_str(), GetFileExInfoStandard, &tInfo) && tInfo.nFileSizeHigh == 0 &&
        tInfo.nFileSizeLow < 0xFFFFFFFFu)
        uSize = tInfo.nFileSizeLow;
    if (bTrace)
        QLXAppDebug(TEXT("Size %s = %d"), tPath.c_str(), static_cast<int>(uSize));
}

void PDBFileRecordFromFile::Emit(PDBFile& rFile)
{
    QLXWinFile in;
    in.OpenShare(tPath.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    std::vector<uint8_t> vBuffer(4096);
    for (;;) {
        const DWORD n = in.Read(vBuffer.data(), static_cast<DWORD>(vBuffer.size()));
        if (n == 0)
            break;
        rFile.Write(vBuffer.data(), n);
    }
    // One zero byte follows the file's contents, also when the file is empty.
    const uint8_t bZero = 0;
    rFile.Write(&bZero, 1);
    in.Close();
}

PDBFile::PDBFile(const TCHAR* pPath, const TCHAR* pName, const TCHAR* pType, const TCHAR* pCreator,
                 uint16_t uAttributesIn)
    : tPath(pPath != nullptr ? pPath : TEXT("")), tName(pName != nullptr ? pName : tPath.c_str()),
      tType(pType != nullptr ? pType : TEXT("")), tCreator(pCreator != nullptr ? pCreator : TEXT("")),
      uAttributes(uAttributesIn)
{
}

PDBFile::~PDBFile()
{
    for (PDBFileRecord* p : vRecords)
        delete p;
}

void PDBFile::Add(PDBFileRecord* pRecord)
{
    if (pRecord == nullptr)
        throw new QLXFatalError(TEXT("PDBFile::Add()"), TEXT("pRecord==NULL"));
    // Takes ownership at once: if push_back throws, the record is freed here and the caller has
    // nothing to clean up. After release the destructor of PDBFile deletes it.
    std::unique_ptr<PDBFileRecord> p(pRecord);
    vRecords.push_back(p.get());
    p.release();
}

void PDBFile::Add(const void* pData, size_t iLength)
{
    Add(new PDBFileRecordFromData(0, pData, iLength));
}

void PDBFile::Add(const TCHAR* pPath)
{
    Add(new PDBFileRecordFromFile(0, pPath));
}

void PDBFile::HeaderBuild(uint8_t* p) const
{
    // Bytes 48 to 59 and 68 to 75 are not written below and keep this zero.
    std::memset(p, 0, HeaderBytes);
    PutName(p, tName);
    PutBE16(p + 32, uAttributes);
    PutBE16(p + 34, 0);
    PutBE32(p + 36, 0xFFFFFFFFu);
    PutBE32(p + 40, 0xFFFFFFFFu);
    PutBE32(p + 44, 0xFFFFFFFFu);
    PutCode(p + 60, tType);
    PutCode(p + 64, tCreator);
    PutBE16(p + 76, static_cast<uint16_t>(vRecords.size()));
}

void PDBFile::Emit()
{
    static const TCHAR kLocation[] = TEXT("PDBFile::Emit()");
    // The header counts records in 16 bits and the offsets are 32-bit: a
    // count or a size beyond them would write a list that no longer matches
    // the data, so such a file is never begun.
    if (vRecords.size() > MaxRecords)
        throw new QLXFatalError(kLocation, TEXT("Too Many Records: %u"), static_cast<unsigned>(vRecords.size()));
    // Data starts right behind the header and the list. With records of 100 and 50 bytes, the
    // second begins 100 bytes after the first. What a record writes must therefore match its Size,
    // or later offsets point to the wrong place.
    uint64_t uOffset = HeaderBytes + EntryBytes * vRecords.size();
    std::vector<uint8_t> vList(EntryBytes * vRecords.size());
    for (size_t i = 0; i < vRecords.size(); ++i) {
        // The sum is kept in 64 bits so that an offset too large for its field is noticed before
        // the cast cuts it.
        if (uOffset > 0xFFFFFFFFull)
            throw new QLXFatalError(kLocation, TEXT("File Too Large: %s"), tPath.c_str());
        PutBE32(&vList[i * EntryBytes], static_cast<uint32_t>(uOffset));
        vList[i * EntryBytes + 4] = vRecords[i]->Kind();
        uOffset += vRecords[i]->Size();
    }
    uint8_t aHeader[HeaderBytes];
    HeaderBuild(aHeader);
    pFile = std::make_unique<QLXWinFile>();
    try {
        // An existing file of that name is emptied here, which is why the limits are checked
        // beforehand.
        pFile->Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        Write(aHeader, sizeof(aHeader));
        Write(vList.data(), vList.size());
        for (PDBFileRecord* p : vRecords)
            p->Emit(*this);
        pFile->Close();
    } catch (...) {
        // Dropping the file object makes later calls to Write throw, and the exception goes on to
        // the caller.
        pFile.reset();
        throw;
    }
    pFile.reset();
}

void PDBFile::Write(const void* pData, size_t iCount)
{
    if (!pFile)
        throw new QLXFatalError(TEXT("PDBFile::Write()"), TEXT("pFile==NULL"));
    const auto* p = static_cast<const uint8_t*>(pData);
    while (iCount > 0) {
        // The file call takes a 32-bit count, so large blocks go out in pieces of at most 256 MB:
        // 600 MB becomes 256, 256 and 88. A count of zero writes nothing.
        const DWORD n = iCount > 0x10000000 ? 0x10000000 : static_cast<DWORD>(iCount);
        pFile->Write(p, n);
        p += n;
        iCount -= n;
    }
}
