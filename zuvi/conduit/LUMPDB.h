// One open database of the Sync Manager, for the conduit: opened by name or
// created, records added and read by index, closed on every path.  Every
// failure is a fatal error whose text names the database and the Sync
// Manager's result.
#pragma once

#include <windows.h>

#include <string>

class PDB {
public:
    PDB() noexcept = default;
    // Closes an open database; a failure is logged.
    ~PDB();
    PDB(const PDB&) = delete;
    PDB& operator=(const PDB&) = delete;

    void Open(int iCard, const char* pName, unsigned char bMode);
    // False when the Sync Manager refuses to create the database (whatever
    // its reason); a name of 32 bytes or more fails at once.
    bool CreateCond(int iCard, const char* pName, DWORD dwType, DWORD dwAttributes, WORD wVersion);
    void Add(short sCategory, const void* pBytes, DWORD dwSize, unsigned char bAttributes);
    // rSize gives the buffer's capacity on entry and the record's size on
    // return; -1 when no record is at that index, else 0.
    int Read(WORD wIndex, short& rCategory, void* pBuffer, DWORD& rSize, unsigned char& rAttributes,
             DWORD& rRecordId);
    DWORD MaxRecordSize();
    void Close();

    bool IsOpen() const noexcept { return iHandle != -1; }
    const char* Name() const noexcept { return tName.c_str(); }

    // The codes of the creator "LUM*" and the type "data", made once per
    // process through the conduit manager.
    static DWORD CreatorCode();
    static DWORD TypeCode();

private:
    int iHandle = -1;
    std::string tName;
};
