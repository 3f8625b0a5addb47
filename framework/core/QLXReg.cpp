/*
 * Wraps registry keys and values in objects that own what they hold. Access starts at four root
 * objects, made early by a static Roots object; Create and Open on a key return further keys,
 * which close their handles when deleted. The typed reads fetch a QLXRegValue through the
 * one-argument ValueGet, then check its size and type before converting; the ValueSet overloads
 * all end in Write. The enumerations collect new objects in maps sorted by name, which the caller
 * releases with QLXRegEnumFree.
 */
#include "framework/core/QLXReg.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/core/QLXErrorLog.h"

namespace {

// The copy comes from malloc, so the destructors release it with free, not delete. Null gives
// null, and so does a failed allocation; a caller that must tell them apart tests its argument
// first.
TCHAR* RegCopy(const TCHAR* p)
{
    if (p == nullptr)
        return nullptr;
    size_t n = (_tcslen(p) + 1) * sizeof(TCHAR);
    auto* q = static_cast<TCHAR*>(std::malloc(n));
    if (q != nullptr)
        std::memcpy(q, p, n);
    return q;
}

const TCHAR* Shown(const TCHAR* p)
{
    return p != nullptr ? p : TEXT("");
}

// The roots live from static initialisation to process exit.
struct Roots {
    // The roots have no parent name, so their full names begin with a backslash: Software opened
    // below the current user becomes \HKEY_CURRENT_USER\Software.
    Roots()
    {
        QLXRegKey::pClassesRoot = new QLXRegKey(HKEY_CLASSES_ROOT, TEXT("HKEY_CLASSES_ROOT"), nullptr, nullptr);
        QLXRegKey::pCurrentUser = new QLXRegKey(HKEY_CURRENT_USER, TEXT("HKEY_CURRENT_USER"), nullptr, nullptr);
        QLXRegKey::pLocalMachine = new QLXRegKey(HKEY_LOCAL_MACHINE, TEXT("HKEY_LOCAL_MACHINE"), nullptr, nullptr);
        QLXRegKey::pUsers = new QLXRegKey(HKEY_USERS, TEXT("HKEY_USERS"), nullptr, nullptr);
    }
    // Deleting a root only flushes it, because Close leaves the predefined handles open. The
    // pointers are null from here on.
    ~Roots()
    {
        for (QLXRegKey** pp : {&QLXRegKey::pClassesRoot, &QLXRegKey::pCurrentUser, &QLXRegKey::pLocalMachine,
                               &QLXRegKey::pUsers}) {
            delete *pp;
            *pp = nullptr;
        }
    }
};

} // namespace

// These null values are constant initialisation, which comes before any constructor runs, so they
// cannot overwrite what Roots stores here.
QLXRegKey* QLXRegKey::pClassesRoot = nullptr;
QLXRegKey* QLXRegKey::pCurrentUser = nullptr;
QLXRegKey* QLXRegKey::pLocalMachine = nullptr;
QLXRegKey* QLXRegKey::pUsers = nullptr;

// Before ordinary static objects, which may read settings while they are made.
static Roots gRoots __attribute__((init_priority(1000)));

// ---------------------------------------------------------------- values

QLXRegValue::QLXRegValue(const TCHAR* pValueName, DWORD dwValueType, const void* pBytes, DWORD dwBytes)
    : dwType(dwValueType)
{
    static const TCHAR* const kLocation = TEXT("QLXRegValue::QLXRegValue()");
    if (pValueName != nullptr) {
        pName = RegCopy(pValueName);
        if (pName == nullptr)
            throw new QLXRegError(kLocation, TEXT("Unable to allocate value '%s'"), pValueName);
    }
    switch (dwType) {
    case REG_SZ:
    case REG_BINARY: {
        // Room for a terminator the stored text may lack.
        size_t iBlock = static_cast<size_t>(dwBytes) + 2 * sizeof(TCHAR);
        // The block is zeroed and two characters longer than the data, which covers an odd byte
        // count too. With 2-byte characters, 5 stored bytes get a 9-byte block, and the character
        // at bytes 6 and 7 is a whole terminator.
        void* p = std::calloc(iBlock, 1);
        if (p == nullptr) {
            // The destructor does not run for an object whose constructor throws, so the name is
            // freed by hand before each throw.
            std::free(pName);
            throw new QLXRegError(kLocation, TEXT("Unable to allocate value '%s'"), Shown(pValueName));
        }
        if (dwBytes > 0 && pBytes != nullptr)
            std::memcpy(p, pBytes, dwBytes);
        uStorage = reinterpret_cast<uintptr_t>(p);
        pData = p;
        // The size leaves out the padding, so ValueSet writes back the same number of bytes that
        // were read.
        dwSize = pBytes != nullptr ? dwBytes : 0;
        break;
    }
    case REG_DWORD:
        if (dwBytes != sizeof(DWORD) || pBytes == nullptr) {
            std::free(pName);
            throw new QLXRegError(kLocation, TEXT("Illegal value size '%s'"), Shown(pValueName));
        }
        {
            DWORD dw = 0;
            std::memcpy(&dw, pBytes, sizeof(dw));
            uStorage = dw;
        }
        // Data() points into the object itself here. On little-endian Windows the low four bytes
        // of the wider field are the number.
        pData = &uStorage;
        dwSize = sizeof(DWORD);
        break;
    // These types keep a null data pointer and size 0, so one of them does not stop an
    // enumeration. A type not named in the switch, such as REG_QWORD, throws.
    case REG_NONE:
    case REG_EXPAND_SZ:
    case REG_DWORD_BIG_ENDIAN:
    case REG_LINK:
    case REG_MULTI_SZ:
    case REG_RESOURCE_LIST:
        break;
    default:
        std::free(pName);
        throw new QLXRegError(kLocation, TEXT("Illegal Type: %d"), static_cast<int>(dwType));
    }
}

QLXRegValue::~QLXRegValue()
{
    // Only for these two types is uStorage a heap address; for REG_DWORD it is the number and must
    // not be freed.
    if (dwType == REG_SZ || dwType == REG_BINARY)
        std::free(reinterpret_cast<void*>(uStorage));
    std::free(pName);
}

const TCHAR* QLXRegValue::Text() const noexcept
{
    return dwType == REG_SZ && pData != nullptr ? static_cast<const TCHAR*>(pData) : TEXT("");
}

DWORD QLXRegValue::Number() const noexcept
{
    return dwType == REG_DWORD ? static_cast<DWORD>(uStorage) : 0;
}

// ---------------------------------------------------------------- keys

QLXRegKey::QLXRegKey(HKEY hHandle, const TCHAR* pKeyName, const TCHAR* pKeyClass, const TCHAR* pParentFullName)
    : pClass(RegCopy(pKeyClass)), pName(RegCopy(pKeyName != nullptr ? pKeyName : TEXT(""))), hKey(hHandle)
{
    tFullName = pParentFullName != nullptr ? pParentFullName : TEXT("");
    tFullName += TEXT("\\");
    tFullName += Shown(pKeyName);
}

QLXRegKey::~QLXRegKey()
{
    if (hKey != nullptr) {
        // A destructor must not let an exception out, as that would end the process, so an error
        // from Close is logged instead.
        try {
            Close();
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXRegKey::~QLXRegKey()"), TEXT("Uncaught exception")));
        }
    }
    std::free(pClass);
    std::free(pName);
}

// Compares handle values, so a key counts as a root only while it holds one of the predefined
// handles.
bool QLXRegKey::IsRoot() const noexcept
{
    return hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE ||
           hKey == HKEY_USERS;
}

// The new object takes over the handle and closes it when deleted. Its full name extends this
// key's, so pSubKey may itself be a path of several levels.
QLXRegKey* QLXRegKey::Create(const TCHAR* pSubKey, REGSAM samAccess, const TCHAR* pKeyClass)
{
    HKEY h = nullptr;
    LONG r = ::RegCreateKeyEx(hKey, pSubKey, 0, const_cast<LPTSTR>(pKeyClass), REG_OPTION_NON_VOLATILE, samAccess,
                              nullptr, &h, nullptr);
    if (r != ERROR_SUCCESS)
        throw new QLXRegError(QLXCode(r), TEXT("QLXRegKey::Create()"), TEXT("Unable to create key: %d '%s'"),
                              static_cast<int>(r), Shown(pSubKey));
    return new QLXRegKey(h, pSubKey, pKeyClass, tFullName.c_str());
}

QLXRegKey* QLXRegKey::Open(const TCHAR* pSubKey, REGSAM samAccess) noexcept
{
    HKEY h = nullptr;
    if (hKey == nullptr || ::RegOpenKeyEx(hKey, pSubKey, 0, samAccess, &h) != ERROR_SUCCESS)
        return nullptr;
    auto* p = new (std::nothrow) QLXRegKey(h, pSubKey, nullptr, tFullName.c_str());
    // No object took over the handle, so it has to be closed here.
    if (p == nullptr)
        ::RegCloseKey(h);
    return p;
}

void QLXRegKey::Close()
{
    if (hKey == nullptr)
        return;
    const LONG rFlush = ::RegFlushKey(hKey);
    if (rFlush != ERROR_SUCCESS)
        throw new QLXRegError(QLXCode(rFlush), TEXT("QLXRegKey::Close"), TEXT("Unable to flush key '%s'"), pName);
    // A root keeps its handle and can be used after Close. For other keys a second Close does
    // nothing.
    if (IsRoot())
        return;
    // The member is cleared before the result is known, so after a failed close the destructor
    // does not try the same handle again.
    HKEY h = hKey;
    hKey = nullptr;
    const LONG rClose = ::RegCloseKey(h);
    if (rClose != ERROR_SUCCESS)
        throw new QLXRegError(QLXCode(rClose), TEXT("QLXRegKey::Close"), TEXT("Unable to close key '%s'"), pName);
}

// On NT-based Windows a key that still has subkeys is not deleted. False does not tell that apart
// from an absent key.
bool QLXRegKey::DeleteKey(const TCHAR* pSubKey) noexcept
{
    return hKey != nullptr && ::RegDeleteKey(hKey, pSubKey) == ERROR_SUCCESS;
}

bool QLXRegKey::ValueDelete(const TCHAR* pValueName) noexcept
{
    return hKey != nullptr && ::RegDeleteValue(hKey, pValueName) == ERROR_SUCCESS;
}

// The entries are descriptions without an open handle: name, class, full name and last write time.
// To read below one, open it by name from this key.
QLXRegKeyMap* QLXRegKey::EnumKeys()
{
    static const TCHAR* const kLocation = TEXT("QLXRegKey::EnumKeys()");
    auto* pMap = new QLXRegKeyMap();
    try {
        std::vector<TCHAR> vName(1024), vClass(1024);
        for (DWORD i = 0;;) {
            // Both lengths go in as capacities and come back as lengths used, so they are set
            // again on each turn.
            DWORD nName = static_cast<DWORD>(vName.size()), nClass = static_cast<DWORD>(vClass.size());
            FILETIME ft{0, 0};
            LONG r = ::RegEnumKeyEx(hKey, i, vName.data(), &nName, nullptr, vClass.data(), &nClass, &ft);
            // The same index is tried again with doubled buffers. From 1024 characters six
            // doublings reach 65536, after which the error is thrown.
            if (r == ERROR_MORE_DATA && vName.size() < 65536) {
                vName.resize(vName.size() * 2);
                vClass.resize(vClass.size() * 2);
                continue;
            }
            if (r == ERROR_NO_MORE_ITEMS)
                break;
            if (r != ERROR_SUCCESS)
                throw new QLXRegError(QLXCode(r), kLocation, TEXT("Error enumerating keys for key '%s'"), pName);
            auto* pKey = new QLXRegKey(nullptr, vName.data(), vClass.data(), tFullName.c_str());
            pKey->ftLastWrite = ft;
            auto& rSlot = (*pMap)[vName.data()];
            // A name can come up twice if keys change during the loop; the later entry replaces
            // the earlier. Deleting the null of a new slot does nothing.
            delete rSlot;
            rSlot = pKey;
            ++i;
        }
    } catch (...) {
        // Frees the map with the entries gathered so far, then passes on the same exception.
        QLXRegEnumFree(pMap);
        throw;
    }
    return pMap;
}

QLXRegValueMap* QLXRegKey::EnumValues()
{
    static const TCHAR* const kLocation = TEXT("QLXRegKey::EnumValues()");
    auto* pMap = new QLXRegValueMap();
    try {
        // Sized from the key's largest name and value, so no value is too big.
        DWORD nMaxName = 0, nMaxData = 0;
        // The reported name length leaves out the terminator, hence the + 1 where the buffers are
        // sized.
        auto sizes = [&]() {
            const LONG r = ::RegQueryInfoKey(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             &nMaxName, &nMaxData, nullptr, nullptr);
            if (r != ERROR_SUCCESS)
                throw new QLXRegError(QLXCode(r), kLocation, TEXT("Error enumerating values for key '%s'"), pName);
        };
        sizes();
        std::vector<TCHAR> vName(std::max<DWORD>(nMaxName + 1, 1024));
        std::vector<BYTE> vData(std::max<DWORD>(nMaxData, 1024));
        int iRetries = 0;
        for (DWORD i = 0;;) {
            DWORD nName = static_cast<DWORD>(vName.size()), nData = static_cast<DWORD>(vData.size()), dwType = 0;
            LONG r = ::RegEnumValue(hKey, i, vName.data(), &nName, nullptr, &dwType, vData.data(), &nData);
            // One index gets at most seven retries; the eighth failure in a row falls through to
            // the throw below. The count restarts after each value that is read.
            if (r == ERROR_MORE_DATA && ++iRetries < 8) {
                // a value grew while we looked
                sizes();
                vName.resize(std::max<size_t>(vName.size(), nMaxName + 1));
                // Doubling makes the buffer grow even when the reported maximum has not changed.
                vData.resize(std::max<size_t>(vData.size() * 2, nMaxData));
                continue;
            }
            if (r == ERROR_NO_MORE_ITEMS)
                break;
            if (r != ERROR_SUCCESS)
                throw new QLXRegError(QLXCode(r), kLocation, TEXT("Error enumerating values for key '%s'"), pName);
            auto* pValue = new QLXRegValue(vName.data(), dwType, vData.data(), nData);
            auto& rSlot = (*pMap)[vName.data()];
            delete rSlot;
            rSlot = pValue;
            ++i;
            iRetries = 0;
        }
    } catch (...) {
        QLXRegEnumFree(pMap);
        throw;
    }
    return pMap;
}

// Asks for the size first, then reads the data. Null stands for any failed query, not just an
// absent value, but a type or size that the QLXRegValue constructor rejects throws.
QLXRegValue* QLXRegKey::ValueGet(const TCHAR* pValueName)
{
    if (hKey == nullptr)
        return nullptr;
    DWORD dwType = 0, nData = 0;
    if (::RegQueryValueEx(hKey, pValueName, nullptr, &dwType, nullptr, &nData) != ERROR_SUCCESS)
        return nullptr;
    for (int iTry = 0; iTry < 8; ++iTry) {
        // At least one byte, because a null data pointer would turn the read into another size
        // query.
        std::vector<BYTE> vData(nData > 0 ? nData : 1);
        DWORD n = static_cast<DWORD>(vData.size());
        LONG r = ::RegQueryValueEx(hKey, pValueName, nullptr, &dwType, vData.data(), &n);
        // The value grew between the two calls; n now holds the size needed. After eight such
        // tries the value is reported as absent.
        if (r == ERROR_MORE_DATA) {
            nData = n;
            continue;
        }
        if (r != ERROR_SUCCESS)
            return nullptr;
        return new QLXRegValue(pValueName, dwType, vData.data(), n);
    }
    return nullptr;
}

// The buffer is written only on success. Overflow is tested before type, so a binary value larger
// than the buffer is reported as an overflow.
bool QLXRegKey::ValueGet(const TCHAR* pValueName, TCHAR* pBuffer, DWORD iCapacity)
{
    static const TCHAR* const kLocation = TEXT("QLXRegKey::ValueGet()");
    QLXRegValue* pValue = ValueGet(pValueName);
    if (pValue == nullptr)
        return false;
    bool bOverflow = pValue->Size() > iCapacity;
    bool bMismatch = pValue->Type() != REG_SZ;
    // Counts up to the first terminator. With 2-byte characters, "abc" stored without one has 6
    // bytes and passes the size test for a 6-byte buffer, but needs 8 and so overflows.
    size_t nChars = _tcslen(pValue->Text());
    // A text stored without its terminator must still leave room for one.
    if (!bMismatch && (nChars + 1) * sizeof(TCHAR) > iCapacity)
        bOverflow = true;
    if (!bOverflow && !bMismatch)
        std::memcpy(pBuffer, pValue->Text(), (nChars + 1) * sizeof(TCHAR));
    // Freed before either throw, which is why the messages use the caller's name and not the
    // value's.
    delete pValue;
    if (bOverflow)
        throw new QLXRegError(kLocation, TEXT("Value overflow '%s'"), Shown(pValueName));
    if (bMismatch)
        throw new QLXRegError(kLocation, TEXT("Mismatched types '%s'"), Shown(pValueName));
    return true;
}

// Accepts only a REG_DWORD. Any size other than 4 is reported as overflow first, so a mismatch
// means a 4-byte value of another type. rValue changes only on success.
bool QLXRegKey::Read32(const TCHAR* pValueName, DWORD& rValue)
{
    static const TCHAR* const kLocation = TEXT("QLXRegKey::ValueGet()");
    QLXRegValue* pValue = ValueGet(pValueName);
    if (pValue == nullptr)
        return false;
    bool bOverflow = pValue->Size() != sizeof(DWORD);
    bool bMismatch = pValue->Type() != REG_DWORD;
    DWORD dw = pValue->Number();
    delete pValue;
    if (bOverflow)
        throw new QLXRegError(kLocation, TEXT("Value overflow '%s'"), Shown(pValueName));
    if (bMismatch)
        throw new QLXRegError(kLocation, TEXT("Mismatched types '%s'"), Shown(pValueName));
    rValue = dw;
    return true;
}

bool QLXRegKey::ValueGet(const TCHAR* pValueName, unsigned int& rValue)
{
    DWORD dw = 0;
    if (!Read32(pValueName, dw))
        return false;
    rValue = dw;
    return true;
}

bool QLXRegKey::ValueGet(const TCHAR* pValueName, int& rValue)
{
    DWORD dw = 0;
    if (!Read32(pValueName, dw))
        return false;
    rValue = static_cast<int>(dw);
    return true;
}

bool QLXRegKey::ValueGet(const TCHAR* pValueName, unsigned long& rValue)
{
    DWORD dw = 0;
    if (!Read32(pValueName, dw))
        return false;
    rValue = dw;
    return true;
}

bool QLXRegKey::ValueGet(const TCHAR* pValueName, long& rValue)
{
    DWORD dw = 0;
    if (!Read32(pValueName, dw))
        return false;
    // Going through int keeps the sign where long is wider than 32 bits: 0xFFFFFFFF becomes -1,
    // not 4294967295.
    rValue = static_cast<long>(static_cast<int>(dw));
    return true;
}

void QLXRegKey::Write(const TCHAR* pValueName, DWORD dwType, const void* pData, DWORD dwSize)
{
    const LONG r = ::RegSetValueEx(hKey, pValueName, 0, dwType, static_cast<const BYTE*>(pData), dwSize);
    if (r != ERROR_SUCCESS)
        throw new QLXRegError(QLXCode(r), TEXT("QLXRegKey::ValueSet()"), TEXT("Unable to set value '%s'"),
                              Shown(pValueName));
}

void QLXRegKey::ValueSet(const TCHAR* pValueName, const TCHAR* pText)
{
    const TCHAR* p = Shown(pText);
    // The size is in bytes and includes the terminator: "ab" in 2-byte characters is stored as 6
    // bytes. Null text is stored as empty text.
    Write(pValueName, REG_SZ, p, static_cast<DWORD>((_tcslen(p) + 1) * sizeof(TCHAR)));
}

void QLXRegKey::ValueSet(const TCHAR* pValueName, unsigned int uValue)
{
    DWORD dw = uValue;
    Write(pValueName, REG_DWORD, &dw, sizeof(dw));
}

void QLXRegKey::ValueSet(const TCHAR* pValueName, int iValue)
{
    // A negative number is stored as its 32-bit pattern, -1 as 0xFFFFFFFF, and the int read turns
    // it back.
    DWORD dw = static_cast<DWORD>(iValue);
    Write(pValueName, REG_DWORD, &dw, sizeof(dw));
}

void QLXRegKey::ValueSet(const QLXRegValue& rValue)
{
    Write(rValue.Name(), rValue.Type(), rValue.Data(), rValue.Size());
}

// Enumerated keys hold no handle, so deleting them makes no registry call. Keys kept from the map
// are invalid afterwards.
void QLXRegEnumFree(QLXRegKeyMap* pMap) noexcept
{
    if (pMap == nullptr)
        return;
    for (auto& [name, pKey] : *pMap)
        delete pKey;
    delete pMap;
}

void QLXRegEnumFree(QLXRegValueMap* pMap) noexcept
{
    if (pMap == nullptr)
        return;
    for (auto& [name, pValue] : *pMap)
        delete pValue;
    delete pMap;
}
