// A small writer of Zuvi database files (".pdb", big-endian header and
// record list): it collects record objects and writes the 78-byte header,
// one 8-byte list entry per record and the records' bytes back to back.
// Not the handheld's own course database, which the conduit reads and
// writes through the Sync Manager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/QLXString.h"

class PDBFile;
class QLXWinFile;

// One record of the file: its kind goes into the list entry's attribute
// byte (the Zuvi category); Size is the number of bytes Emit writes.
class PDBFileRecord {
public:
    explicit PDBFileRecord(uint8_t bKindIn) noexcept : bKind(bKindIn) {}
    virtual ~PDBFileRecord();
    PDBFileRecord(const PDBFileRecord&) = delete;
    PDBFileRecord& operator=(const PDBFileRecord&) = delete;

    virtual uint8_t Kind() const noexcept { return bKind; }
    virtual void Emit(PDBFile& rFile) = 0;
    virtual uint32_t Size() const = 0;

private:
    uint8_t bKind;
};

// A copy of a byte block, taken when built.
class PDBFileRecordFromData : public PDBFileRecord {
public:
    PDBFileRecordFromData(uint8_t bKind, const void* pData, size_t iLength);
    void Emit(PDBFile& rFile) override;
    uint32_t Size() const override { return static_cast<uint32_t>(vData.size()); }

private:
    std::vector<uint8_t> vData;
};

// A file's bytes and one zero byte after them; the size is taken when built
// (0 when it cannot be read), so Size is that plus 1.
class PDBFileRecordFromFile : public PDBFileRecord {
public:
    PDBFileRecordFromFile(uint8_t bKind, const TCHAR* pPath);
    void Emit(PDBFile& rFile) override;
    uint32_t Size() const override { return uSize + 1; }

    // The module's trace: the constructor shows each file's size.
    static bool bTrace;

private:
    QLXString tPath;
    uint32_t uSize = 0;
};

class PDBFile {
public:
    // The largest record count the header's 16-bit field holds.
    static constexpr size_t MaxRecords = 0xFFFF;
    static constexpr size_t HeaderBytes = 78;
    static constexpr size_t EntryBytes = 8;

    // pName null: the database name is the file path.  Type and creator give
    // the low bytes of their first four characters.
    PDBFile(const TCHAR* pPath, const TCHAR* pName, const TCHAR* pType, const TCHAR* pCreator, uint16_t uAttributes);
    // Frees the records; a stream left open is closed.
    ~PDBFile();
    PDBFile(const PDBFile&) = delete;
    PDBFile& operator=(const PDBFile&) = delete;

    // The file takes the record.
    void Add(PDBFileRecord* pRecord);
    // Records of kind 0 from a byte block (copied) and from a file.
    void Add(const void* pData, size_t iLength);
    void Add(const TCHAR* pPath);
    // Writes the whole file, replacing one that exists.  More records than
    // the header can count are refused before anything is written.
    void Emit();
    // Writes to the open file.
    void Write(const void* pData, size_t iCount);

    const QLXString& Path() const noexcept { return tPath; }
    size_t Records() const noexcept { return vRecords.size(); }

private:
    void HeaderBuild(uint8_t* pHeader) const;

    QLXString tPath;
    QLXString tName;
    QLXString tType;
    QLXString tCreator;
    uint16_t uAttributes;
    std::vector<PDBFileRecord*> vRecords;
    std::unique_ptr<QLXWinFile> pFile;
};
