/*
 * Passes requests about settings, dialog controls and course updates on to one installed host,
 * held in a single pointer, and gives the neutral answer itself when that pointer is null. No
 * other state is kept, so replacing the host takes effect with the next call. Whoever installs a
 * host has to keep it alive until another one or null takes its place.
 */
#include "model/LUMTRAKPlugInHost.h"

namespace {
// Only the user-interface thread reaches the hosts.
LUMTRAKPlugInHost* gHost = nullptr;
} // namespace

LUMTRAKPlugInHost::~LUMTRAKPlugInHost() = default;

LUMTRAKPlugInHost* lumtrakPlugInHost() noexcept
{
    return gHost;
}

// Neither host is deleted here. The returned pointer lets a caller put the former host back with a
// second call.
LUMTRAKPlugInHost* lumtrakPlugInHostSet(LUMTRAKPlugInHost* pHost) noexcept
{
    LUMTRAKPlugInHost* p = gHost;
    gHost = pHost;
    return p;
}

void lumtrak7Change() noexcept
{
    if (gHost != nullptr)
        gHost->Change7();
}

void lumtrakxChange() noexcept
{
    if (gHost != nullptr)
        gHost->ChangeX();
}

// Without a host no database plug-in is loaded whose description could match the setting.
void lumtrak7Write(LUMTRAKConfiguration& rSettings) noexcept
{
    if (gHost != nullptr)
        gHost->Write7(rSettings);
}

void lumtrakxWrite(LUMTRAKConfiguration& rSettings) noexcept
{
    if (gHost != nullptr)
        gHost->WriteX(rSettings);
}

QLXDlg* lumtrak7ConfigPage(QLXWin* pParent, LUMTRAKConfiguration& rSettings)
{
    return gHost != nullptr ? gHost->ConfigPage7(pParent, rSettings) : nullptr;
}

QLXDlg* lumtrakxConfigPage(QLXWin* pParent, LUMTRAKConfiguration& rSettings)
{
    return gHost != nullptr ? gHost->ConfigPageX(pParent, rSettings) : nullptr;
}

QLXDlgItem* lumtrak7DatabaseSelect(TCHAR* pDatabase, size_t iSize)
{
    return gHost != nullptr ? gHost->DatabaseSelect(pDatabase, iSize) : nullptr;
}

QLXDlgItem* lumtrak7StudentSetCourse(TCHAR* pCourseId, int iMax, int iWidth, unsigned long* pAcadYear,
                                     QLXDlgItem** ppAcadYear)
{
    // Cleared before the host is asked, so the caller finds null, not a stale pointer, when there
    // is no host or it supplies no second control.
    if (ppAcadYear != nullptr)
        *ppAcadYear = nullptr;
    return gHost != nullptr ? gHost->StudentSetCourse(pCourseId, iMax, iWidth, pAcadYear, ppAcadYear) : nullptr;
}

namespace {
bool FlagBit(unsigned uBit)
{
    // With flags of 5 (binary 101), bits 0 and 2 give true and bit 1 gives false.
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
