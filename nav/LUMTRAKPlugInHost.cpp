/*
 * Passes the tree's plug-in questions to the one installed host, held in gHost, and answers false,
 * null or nothing while there is none. The host is only borrowed, so it must be replaced here
 * before it is destroyed.
 */
#include "nav/LUMTRAKPlugInHost.h"

namespace {
// Only the user-interface thread reaches the hosts.
LUMTRAKPlugInHost* gHost = nullptr;
} // namespace

LUMTRAKPlugInHost::~LUMTRAKPlugInHost() = default;

LUMTRAKPlugInHost* lumtrakPlugInHost() noexcept
{
    return gHost;
}

LUMTRAKPlugInHost* lumtrakPlugInHostSet(LUMTRAKPlugInHost* pHost) noexcept
{
    LUMTRAKPlugInHost* p = gHost;
    gHost = pHost;
    return p;
}

QLXDlgItem* lumtrak7StudentSetCourse(TCHAR* pCourseId, int iMax, int iWidth, unsigned long* pAcadYear,
                                     QLXDlgItem** ppAcadYear)
{
    // Cleared first, so the caller never reads a leftover pointer.
    if (ppAcadYear != nullptr)
        *ppAcadYear = nullptr;
    return gHost != nullptr ? gHost->StudentSetCourse(pCourseId, iMax, iWidth, pAcadYear, ppAcadYear) : nullptr;
}

namespace {
bool FlagBit(unsigned uBit)
{
    // If Flags7() returns 5, bits 0 and 2 are on and bit 1 is off.
    return gHost != nullptr && (gHost->Flags7() & (1u << uBit)) != 0;
}
} // namespace

bool lumtrak7FlagBit0() { return FlagBit(0); }
bool lumtrak7FlagBit1() { return FlagBit(1); }
bool lumtrak7FlagBit2() { return FlagBit(2); }
bool lumtrak7FlagBit3() { return FlagBit(3); }
bool lumtrak7FlagBit4() { return FlagBit(4); }

void lumtrak7ApplyRules(LUMNavCourse* pCourse)
{
    if (gHost != nullptr)
        gHost->ApplyRules7(pCourse);
}

void lumtrak7Update(LUMNavCourse* pCourse, bool bFlag)
{
    if (gHost != nullptr)
        gHost->Update7(pCourse, bFlag);
}
