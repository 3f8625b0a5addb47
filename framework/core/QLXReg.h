// Registry keys and typed values.  Every failure that throws, throws a new
// QLXRegError; opening, deleting and reading absent values report through
// their results instead.
#pragma once

#include <cstdint>
#include <map>

#include "framework/core/QLXError.h"
#include "framework/core/QLXString.h"

class QLXRegValue {
public:
    // Copies the data by type: text and bytes into a block of its own (text
    // always terminated, even when stored without), a 32-bit number (exactly
    // 4 bytes) in place; none, expandable text, big-endian numbers, links,
    // multi-texts and resource lists are held without data.
    QLXRegValue(const TCHAR* pName, DWORD dwType, const void* pData, DWORD dwSize);
    virtual ~QLXRegValue();
    QLXRegValue(const QLXRegValue&) = delete;
    QLXRegValue& operator=(const QLXRegValue&) = delete;

    const TCHAR* Name() const noexcept { return pName; }
    DWORD Type() const noexcept { return dwType; }
    const void* Data() const noexcept { return pData; }
    DWORD Size() const noexcept { return dwSize; }
    // The text of a string value (empty for other types).
    const TCHAR* Text() const noexcept;
    // The number of a 32-bit value (0 for other types).
    DWORD Number() const noexcept;

private:
    TCHAR* pName = nullptr;
    DWORD dwType = REG_NONE;
    void* pData = nullptr;
    DWORD dwSize = 0;
    // The number itself, or the value's own heap copy; a pointer does not fit 32 bits.
    uintptr_t uStorage = 0;
};

class QLXRegKey;
using QLXRegKeyMap = std::map<QLXString, QLXRegKey*>;
using QLXRegValueMap = std::map<QLXString, QLXRegValue*>;

class QLXRegKey {
public:
    QLXRegKey(HKEY hKey, const TCHAR* pName, const TCHAR* pClass, const TCHAR* pParentFullName);
    virtual ~QLXRegKey();
    QLXRegKey(const QLXRegKey&) = delete;
    QLXRegKey& operator=(const QLXRegKey&) = delete;

    // Creates or opens a subkey; the caller owns the result.
    QLXRegKey* Create(const TCHAR* pSubKey, REGSAM samAccess, const TCHAR* pClass = nullptr);
    // Opens an existing subkey; null when it cannot be opened.  Never throws.
    QLXRegKey* Open(const TCHAR* pSubKey, REGSAM samAccess) noexcept;
    // Flushes, then closes (the four roots are only flushed).
    void Close();
    bool DeleteKey(const TCHAR* pSubKey) noexcept;
    bool ValueDelete(const TCHAR* pName) noexcept;

    // New maps owned by the caller with their entries (QLXRegEnumFree frees both).
    QLXRegKeyMap* EnumKeys();
    QLXRegValueMap* EnumValues();

    // Null when the value does not exist; the caller owns the result.
    QLXRegValue* ValueGet(const TCHAR* pName);
    // A string value into a buffer of iCapacity bytes; false when absent.
    bool ValueGet(const TCHAR* pName, TCHAR* pBuffer, DWORD iCapacity);
    bool ValueGet(const TCHAR* pName, int& rValue);
    bool ValueGet(const TCHAR* pName, unsigned int& rValue);
    bool ValueGet(const TCHAR* pName, long& rValue);
    bool ValueGet(const TCHAR* pName, unsigned long& rValue);

    void ValueSet(const TCHAR* pName, const TCHAR* pText);
    void ValueSet(const TCHAR* pName, unsigned int uValue);
    void ValueSet(const TCHAR* pName, int iValue);
    void ValueSet(const TCHAR* pName, unsigned long uValue) { ValueSet(pName, static_cast<unsigned int>(uValue)); }
    void ValueSet(const TCHAR* pName, long iValue) { ValueSet(pName, static_cast<int>(iValue)); }
    void ValueSet(const QLXRegValue& rValue);

    HKEY Handle() const noexcept { return hKey; }
    const TCHAR* Name() const noexcept { return pName; }
    const TCHAR* Class() const noexcept { return pClass; }
    const QLXString& FullName() const noexcept { return tFullName; }
    FILETIME LastWriteTime() const noexcept { return ftLastWrite; }

    static QLXRegKey* pClassesRoot;
    static QLXRegKey* pCurrentUser;
    static QLXRegKey* pLocalMachine;
    static QLXRegKey* pUsers;

private:
    bool IsRoot() const noexcept;
    bool Read32(const TCHAR* pName, DWORD& rValue);
    void Write(const TCHAR* pName, DWORD dwType, const void* pData, DWORD dwSize);

    TCHAR* pClass = nullptr;
    TCHAR* pName = nullptr;
    HKEY hKey = nullptr;
    QLXString tFullName;
    FILETIME ftLastWrite{0, 0};
};

void QLXRegEnumFree(QLXRegKeyMap* pMap) noexcept;
void QLXRegEnumFree(QLXRegValueMap* pMap) noexcept;
