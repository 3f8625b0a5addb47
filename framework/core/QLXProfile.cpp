/*
 * Reads and writes named settings, either under "Software\<key>" of the current user's registry or
 * in a section of a profile file. The constructor fixes the choice in bRegistry, and the other
 * methods branch on it. Registry access goes through Key(), which opens the key on demand; Section
 * closes and reopens it for the new path. Reads take the caller's present value as the default and
 * leave it when nothing suitable is stored. Many failures are thrown as QLXFatalError pointers.
 */
#include "framework/core/QLXProfile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"

namespace {

// Null stays null, so an absent name remains distinct from an empty one. The copy is released with
// std::free.
TCHAR* ProfCopy(const TCHAR* p)
{
    if (p == nullptr)
        return nullptr;
    size_t n = (_tcslen(p) + 1) * sizeof(TCHAR);
    auto* q = static_cast<TCHAR*>(std::malloc(n));
    if (q == nullptr)
        throw new QLXFatalError(TEXT("QLXProf::QLXProf()"), TEXT("Unable to allocate buffer: %u"),
                                static_cast<unsigned>(n));
    std::memcpy(q, p, n);
    return q;
}

// Ignores case, as registry and profile names do. Null matches only null, not an empty text.
bool SameName(const TCHAR* a, const TCHAR* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return _tcsicmp(a, b) == 0;
}

// Names from a list of zero-terminated texts ended by an empty one.
void Split(const TCHAR* p, size_t n, QLXStrings& v)
{
    // For "a", 0, "bc", 0, 0 the index goes 0, 2, 5 and stops at the empty text.
    size_t i = 0;
    while (i < n && p[i] != 0) {
        QLXString t(p + i);
        i += t.size() + 1;
        v.push_back(std::move(t));
    }
}

} // namespace

QLXProf::QLXProf(const TCHAR* pFileName, const TCHAR* pKeyPath, bool bWrite) : bWritable(bWrite ? 1 : 0)
{
    pFile = ProfCopy(pFileName);
    try {
        pKey = ProfCopy(pKeyPath);
        bool bRegistryOS = QLXApp::IsWinNT() || QLXApp::VersionGet(nullptr, nullptr, nullptr) >= 4;
        // Without a key path the object works on the file, even on a system where the registry
        // would be used.
        bRegistry = pKey != nullptr && bRegistryOS ? 1 : 0;
        if (bRegistry)
            KeyOpen();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the copies are
        // freed here.
        std::free(pFile);
        std::free(pKey);
        throw;
    }
}

QLXProf::~QLXProf()
{
    KeyClose();
    std::free(pFile);
    std::free(pKey);
    std::free(pSection);
}

void QLXProf::KeyClose() noexcept
{
    delete pOpenKey;  // closing never throws out of the key's destructor
    pOpenKey = nullptr;
}

// Key "Abc" with section "View" opens "Software\Abc\View"; without a section it opens
// "Software\Abc".
void QLXProf::KeyOpen()
{
    QLXString tPath = TEXT("Software\\");
    tPath += pKey;
    if (pSection != nullptr && pSection[0] != 0) {
        tPath += TEXT("\\");
        tPath += pSection;
    }
    REGSAM samWrite = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
    REGSAM sam = KEY_READ | (bWritable ? samWrite : 0);
    if (QLXRegKey::pCurrentUser == nullptr)
        throw new QLXFatalError(TEXT("QLXProf::KeyOpen()"), TEXT("(*pCreate)==NULL"));
    pOpenKey = QLXRegKey::pCurrentUser->Open(tPath.c_str(), sam);
    if (pOpenKey == nullptr) {
        // A missing key is created even for a read-only object. Creating asks for write access,
        // and bWritable is set so that later opens ask for it too.
        pOpenKey = QLXRegKey::pCurrentUser->Create(tPath.c_str(), sam | samWrite);
        bWritable = 1;
    }
}

QLXRegKey& QLXProf::Key()
{
    if (pOpenKey == nullptr)
        KeyOpen();
    return *pOpenKey;
}

void QLXProf::Section(const TCHAR* pName)
{
    if (!SameName(pName, pSection)) {
        // Copied before the old name is freed: if the copy throws, the section stays as it was.
        TCHAR* pNew = ProfCopy(pName);
        std::free(pSection);
        pSection = pNew;
    }
    // Reopens even when the name has not changed. If opening throws, pOpenKey is null and the next
    // Key() tries again.
    if (bRegistry) {
        KeyClose();
        KeyOpen();
    }
}

// Accepts only REG_SZ. A value of another type is logged and then treated like a missing one; a
// missing one is not logged.
bool QLXProf::RegText(const TCHAR* pName, QLXString& rText)
{
    QLXRegValue* pValue = Key().ValueGet(pName);
    if (pValue == nullptr)
        return false;
    bool bText = pValue->Type() == REG_SZ;
    if (bText)
        rText = pValue->Text();
    delete pValue;
    if (!bText)
        QLXErrorLogQuiet(TEXT("QLXProf::Read()"), TEXT("Mismatched types '%s'"), pName);
    return bText;
}

bool QLXProf::RegNumber(const TCHAR* pName, DWORD& rValue)
{
    QLXRegValue* pValue = Key().ValueGet(pName);
    if (pValue == nullptr)
        return false;
    bool bNumber = pValue->Type() == REG_DWORD;
    if (bNumber)
        rValue = pValue->Number();
    delete pValue;
    if (!bNumber)
        QLXErrorLogQuiet(TEXT("QLXProf::Read()"), TEXT("Mismatched types '%s'"), pName);
    return bNumber;
}

// On entry the buffer must hold the default, since a missing value leaves it in place.
void QLXProf::Read(const TCHAR* pName, TCHAR* pBuffer, DWORD nChars)
{
    if (pBuffer == nullptr || nChars == 0)
        return;
    if (bRegistry) {
        // Read whole, whatever its length, and cut to the caller's buffer.
        QLXString t;
        if (!RegText(pName, t))
            return;
        // With nChars 5, a stored "abcdefg" is cut to 4 characters and the zero goes to index 4.
        size_t n = t.size() < nChars - 1 ? t.size() : nChars - 1;
        std::memcpy(pBuffer, t.data(), n * sizeof(TCHAR));
        pBuffer[n] = 0;
        return;
    }
    // The default is read as zero-terminated text, so an end is forced first; a default filling
    // the whole buffer loses its last character.
    pBuffer[nChars - 1] = 0;
    // The buffer is both the default and the output, hence the separate copy.
    QLXString tDefault = pBuffer;
    ::GetPrivateProfileString(pSection, pName, tDefault.c_str(), pBuffer, nChars, pFile);
}

// In file mode the result is true even for a missing entry, because rValue then comes back as the
// default passed in.
bool QLXProf::ReadNumber(const TCHAR* pName, DWORD& rValue)
{
    if (bRegistry)
        return RegNumber(pName, rValue);
    rValue = ::GetPrivateProfileInt(pSection, pName, static_cast<INT>(rValue), pFile);
    return true;
}

void QLXProf::Read(const TCHAR* pName, unsigned int& rValue)
{
    DWORD dw = rValue;
    if (ReadNumber(pName, dw))
        rValue = dw;
}

void QLXProf::Read(const TCHAR* pName, int& rValue)
{
    // A negative default survives the trip through DWORD: -1 becomes 0xFFFFFFFF and is cast back
    // to -1.
    DWORD dw = static_cast<DWORD>(rValue);
    if (ReadNumber(pName, dw))
        rValue = static_cast<int>(dw);
}

void QLXProf::Read(const TCHAR* pName, unsigned long& rValue)
{
    DWORD dw = rValue;
    if (ReadNumber(pName, dw))
        rValue = dw;
}

void QLXProf::Read(const TCHAR* pName, long& rValue)
{
    DWORD dw = static_cast<DWORD>(rValue);
    if (ReadNumber(pName, dw))
        rValue = static_cast<int>(dw);
}

// "TRUE" and "1" give true, and other text such as "yes" gives false. Empty or missing text leaves
// rValue alone, and so does a registry value stored as a number.
void QLXProf::Read(const TCHAR* pName, bool& rValue)
{
    TCHAR text[33] = TEXT("");
    Read(pName, text, static_cast<DWORD>(QLXCount(text)));
    if (text[0] == 0)
        return;
    rValue = _tcsicmp(text, TEXT("true")) == 0 || _tcscmp(text, TEXT("1")) == 0;
}

void QLXProf::Write(const TCHAR* pName, const TCHAR* pText)
{
    // In the file branch null becomes an empty text, because WritePrivateProfileString would take
    // null as an order to delete the entry.
    if (bRegistry)
        Key().ValueSet(pName, pText);
    else
        ::WritePrivateProfileString(pSection, pName, pText != nullptr ? pText : TEXT(""), pFile);
}

void QLXProf::Write(const TCHAR* pName, unsigned int uValue)
{
    if (bRegistry) {
        Key().ValueSet(pName, uValue);
        return;
    }
    TCHAR text[16];
    QLXFormat(text, QLXCount(text), TEXT("%lu"), static_cast<unsigned long>(uValue));
    ::WritePrivateProfileString(pSection, pName, text, pFile);
}

void QLXProf::Write(const TCHAR* pName, int iValue)
{
    if (bRegistry) {
        Key().ValueSet(pName, iValue);
        return;
    }
    // Room enough for the longest int, "-2147483648", which is 11 characters and the zero.
    TCHAR text[16];
    QLXFormat(text, QLXCount(text), TEXT("%d"), iValue);
    ::WritePrivateProfileString(pSection, pName, text, pFile);
}

// Stored as text in the registry too, which is the form the bool Read expects.
void QLXProf::Write(const TCHAR* pName, bool bValue)
{
    Write(pName, bValue ? TEXT("true") : TEXT("false"));
}

void QLXProf::Write(const TCHAR* pName, double dValue)
{
    TCHAR text[64];
    // %g keeps six significant digits: 3.14159265 is stored as "3.14159".
    QLXFormat(text, QLXCount(text), TEXT("%g"), dValue);
    Write(pName, text);
}

// On true the caller owns *ppData and releases it with std::free. When the value is missing both
// outputs are left untouched.
bool QLXProf::ReadBinary(const TCHAR* pName, BYTE** ppData, DWORD* pSize)
{
    static const TCHAR kLocation[] = TEXT("QLXProf::ReadBinary()");
    if (!bRegistry)
        throw new QLXFatalError(kLocation, TEXT("Binary read unimplemented"));
    std::unique_ptr<QLXRegValue> pValue(Key().ValueGet(pName));
    if (!pValue)
        return false;
    if (pValue->Type() != REG_BINARY)
        throw new QLXFatalError(kLocation, TEXT("Binary value required: %d"), static_cast<int>(pValue->Type()));
    const DWORD n = pValue->Size();
    // An empty value still gets one byte, since malloc(0) may return null and would look like a
    // failure.
    auto* p = static_cast<BYTE*>(std::malloc(n > 0 ? n : 1));
    if (p == nullptr) {
        const QLXOSCode e = QLXCode(ERROR_NOT_ENOUGH_MEMORY);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to allocate memory for value: %d"), static_cast<int>(n));
    }
    if (n > 0)
        std::memcpy(p, pValue->Data(), n);
    *ppData = p;
    *pSize = n;
    return true;
}

void QLXProf::WriteBinary(const TCHAR* pName, const void* pData, DWORD iSize)
{
    static const TCHAR kLocation[] = TEXT("QLXProf::WriteBinary()");
    if (!bRegistry)
        throw new QLXFatalError(kLocation, TEXT("Binary profile not implemented"));
    // Writing no bytes deletes the value, so a later ReadBinary finds it missing, not empty.
    if (iSize == 0) {
        Key().ValueDelete(pName);
        return;
    }
    const LSTATUS r = ::RegSetValueEx(Key().Handle(), pName, 0, REG_BINARY, static_cast<const BYTE*>(pData), iSize);
    if (r != ERROR_SUCCESS) {
        const QLXOSCode e = QLXCode(r);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to create binary value"));
    }
}

// Deleting a value that does not exist also throws, as RegDeleteValue reports it as an error.
void QLXProf::DeleteValue(const TCHAR* pName)
{
    static const TCHAR kLocation[] = TEXT("QLXProf::DeleteValue()");
    if (!bRegistry)
        throw new QLXFatalError(kLocation, TEXT("Not supported"));
    const LSTATUS r = ::RegDeleteValue(Key().Handle(), pName);
    if (r != ERROR_SUCCESS) {
        const QLXOSCode e = QLXCode(r);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to delete value: %s"), pName);
    }
}

QLXProf* QLXProf::SectionCopy(const TCHAR* pOtherSection) const
{
    // A null key path keeps the copy in file mode when this object is. The smart pointer frees the
    // copy if Section throws; after release the caller owns it.
    auto p = std::make_unique<QLXProf>(pFile, bRegistry ? pKey : nullptr, bWritable != 0);
    p->Section(pOtherSection);
    return p.release();
}

// In the registry this lists the names of subkeys, then of values. In file mode it lists the
// entries of the current section or, with no section set, the names of the sections.
QLXStrings QLXProf::Enum()
{
    QLXStrings v;
    if (bRegistry) {
        QLXRegKeyMap* pKeys = Key().EnumKeys();
        for (const auto& [name, pRecord] : *pKeys)
            v.push_back(name);
        QLXRegEnumFree(pKeys);
        QLXRegValueMap* pValues = Key().EnumValues();
        for (const auto& [name, pValue] : *pValues)
            v.push_back(name);
        QLXRegEnumFree(pValues);
        return v;
    }
    const TCHAR* pFrom = pSection != nullptr && pSection[0] != 0 ? pSection : nullptr;
    size_t nBytes = 8192;
    for (;;) {
        std::vector<TCHAR> buf;
        try {
            buf.resize(nBytes / sizeof(TCHAR));
        } catch (...) {
            throw new QLXFatalError(TEXT("QLXProf::Enum()"), TEXT("Unable to allocate buffer: %u"),
                                    static_cast<unsigned>(nBytes));
        }
        DWORD nChars = static_cast<DWORD>(buf.size());
        DWORD n = ::GetPrivateProfileString(pFrom, nullptr, TEXT(""), buf.data(), nChars, pFile);
        // A cut list comes back as the buffer's size less one or two.
        if (n + 2 >= nChars && nBytes < (1u << 30)) {
            nBytes *= 2;
            continue;
        }
        Split(buf.data(), n, v);
        return v;
    }
}

// The path is taken from the current user's root as given; unlike KeyOpen, nothing puts
// "Software\" in front.
QLXRegKey* QLXProf::KeyCreate(const TCHAR* pPath, REGSAM samAccess)
{
    QLXRegKey* pCreate = QLXRegKey::pCurrentUser;
    if (pCreate == nullptr)
        throw new QLXFatalError(TEXT("QLXProf::KeyCreate()"), TEXT("(*pCreate)==NULL"));
    return pCreate->Create(pPath, samAccess);
}
