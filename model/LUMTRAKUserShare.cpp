/*
 * Builds and reads the fixed-size record that names a user, a computer and a moment. New records
 * go through Init, which stamps size and version; FromBytes accepts bytes only when both stamps
 * match, then hands out a heap copy made by the copy constructor.
 */
#include "model/LUMTRAKUserShare.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXStr.h"
#include "framework/core/QLXTime.h"

LUMTRAKUserShare::LUMTRAKUserShare()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    QLXDateTime dtNow = QLXDateTime::Now();
    // The 8-bit build takes the display name too, so both name the user alike.
    Init(QLXApp::GetUserNameDisplay(), QLXApp::GetComputerName(), dtNow.Date().Value(), dtNow.Time().Value());
}

LUMTRAKUserShare::LUMTRAKUserShare(const QLXString& tUser, const QLXString& tComputer, uint32_t dtDate,
                                   uint32_t dtTime)
{
    Init(tUser, tComputer, dtDate, dtTime);
}

void LUMTRAKUserShare::Init(const QLXString& tUser, const QLXString& tComputer, uint32_t dtDate, uint32_t dtTime)
{
    // Bytes() exposes the whole record, so the room behind each name must not carry leftover
    // memory.
    std::memset(&d, 0, sizeof(d));
    d.uSize = Size;
    d.uVersion = Version;
    d.dtDate = dtDate;
    d.dtTime = dtTime;
    d.tUserName.Set(tUser.empty() ? L"Unknown User" : QLXStringToW(tUser));
    d.tComputerName.Set(tComputer.empty() ? L"Unknown Computer" : QLXStringToW(tComputer));
}

LUMTRAKUserShare::LUMTRAKUserShare(const LUMTRAKUserShare& rOther)
{
    std::memset(&d, 0, sizeof(d));
    d.uSize = rOther.d.uSize;
    d.uVersion = rOther.d.uVersion;
    d.dtDate = rOther.d.dtDate;
    d.dtTime = rOther.d.dtTime;
    d.tUserName.Set(rOther.d.tUserName.Get());
    d.tComputerName.Set(rOther.d.tComputerName.Get());
}

LUMTRAKUserShare::~LUMTRAKUserShare() = default;

LUMTRAKUserShare* LUMTRAKUserShare::FromBytes(const void* pBytes, size_t iLength)
{
    uint32_t uSize = 0;
    if (iLength < sizeof(uSize))
        return nullptr;
    std::memcpy(&uSize, pBytes, sizeof(uSize));
    // The stored size must be exactly 2064, while a longer buffer is accepted and its tail
    // ignored.
    if (uSize != Size || iLength < Size)
        return nullptr;
    Data n;
    // Copying into a local record means pBytes needs no particular alignment.
    std::memcpy(&n, pBytes, sizeof(n));
    if (n.uVersion != Version)
        return nullptr;
    // Copied as the copy constructor copies, so stray bytes after a name stay behind.
    LUMTRAKUserShare r(QLXString(), QLXString(), 0, 0);
    // Replaces the "Unknown" texts the constructor just put in; names that are empty in the bytes
    // are not replaced by them.
    r.d = n;
    return new LUMTRAKUserShare(r);
}

QLXString LUMTRAKUserShare::UserName() const
{
    return QLXStringFromW(d.tUserName.Get());
}

QLXString LUMTRAKUserShare::ComputerName() const
{
    return QLXStringFromW(d.tComputerName.Get());
}
