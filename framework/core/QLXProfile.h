// Named settings in sections, kept either below HKCU\Software\<key> or in a
// private INI file, behind one interface.  Reading an absent value leaves
// the caller's value as it was (its content is the default).
#pragma once

#include "framework/core/QLXReg.h"
#include "framework/core/QLXString.h"

class QLXProf {
public:
    // With a key the values live in the registry (on every system but the
    // oldest), otherwise in the INI file.
    QLXProf(const TCHAR* pFile, const TCHAR* pKey, bool bWritable);
    virtual ~QLXProf();
    QLXProf(const QLXProf&) = delete;
    QLXProf& operator=(const QLXProf&) = delete;

    void Section(const TCHAR* pName);
    const TCHAR* Section() const noexcept { return pSection; }

    // Text into a buffer of nChars characters, cut to fit and terminated.
    void Read(const TCHAR* pName, TCHAR* pBuffer, DWORD nChars);
    void Read(const TCHAR* pName, unsigned int& rValue);
    void Read(const TCHAR* pName, int& rValue);
    void Read(const TCHAR* pName, unsigned long& rValue);
    void Read(const TCHAR* pName, long& rValue);
    // "true" (any case) or "1" is true, any other text false; empty or absent: unchanged.
    void Read(const TCHAR* pName, bool& rValue);

    void Write(const TCHAR* pName, const TCHAR* pText);
    void Write(const TCHAR* pName, unsigned int uValue);
    void Write(const TCHAR* pName, int iValue);
    void Write(const TCHAR* pName, unsigned long uValue) { Write(pName, static_cast<unsigned int>(uValue)); }
    void Write(const TCHAR* pName, long iValue) { Write(pName, static_cast<int>(iValue)); }
    void Write(const TCHAR* pName, bool bValue);
    // As text, "%g".
    void Write(const TCHAR* pName, double dValue);

    // Registry only.  A raw byte value: false when absent; *ppData is a
    // malloc'd copy the caller frees.  Writing zero bytes deletes the value.
    bool ReadBinary(const TCHAR* pName, BYTE** ppData, DWORD* pSize);
    void WriteBinary(const TCHAR* pName, const void* pData, DWORD iSize);
    void DeleteValue(const TCHAR* pName);

    // A new profile on the same file or key, opened on another section; the
    // caller deletes it.
    QLXProf* SectionCopy(const TCHAR* pOtherSection) const;

    // Registry: the subkeys, then the values, each in name order.  INI: the
    // keys of the section in file order, or every section without one.
    QLXStrings Enum();

    static QLXRegKey* KeyCreate(const TCHAR* pPath, REGSAM samAccess);

    bool IsRegistry() const noexcept { return bRegistry != 0; }
    bool IsWritable() const noexcept { return bWritable != 0; }

private:
    void KeyOpen();
    // The open key of registry mode, reopened when an earlier open failed.
    QLXRegKey& Key();
    void KeyClose() noexcept;
    // The value as text, or false when absent (or of another type, which is logged).
    bool RegText(const TCHAR* pName, QLXString& rText);
    bool RegNumber(const TCHAR* pName, DWORD& rValue);
    bool ReadNumber(const TCHAR* pName, DWORD& rValue);

    TCHAR* pFile = nullptr;
    TCHAR* pKey = nullptr;
    TCHAR* pSection = nullptr;
    unsigned char bRegistry = 0;
    QLXRegKey* pOpenKey = nullptr;
    unsigned char bWritable = 0;
};
