// The install aide stand-in (InstAide): files queued for a user's next
// synchronisation, in hotsync.ini ([Install <user>] <path>=1).
#include <windows.h>

#include <string>

#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXZuviDesktop.h"

namespace {

// These numbers are what callers get back through PltInstallFile, so changing one changes what the
// caller sees.
constexpr long kUnknownUser = -502;
constexpr long kNoFile = -506;

} // namespace

extern "C" int WINAPI PltInstallFile(const char* pUser, const char* pPath)
{
    return static_cast<int>(qlxhh::Answer("InstAide", "PltInstallFile",
                                          qlxhh::Quoted(pUser) + " " + qlxhh::Quoted(pPath), [&]() -> long {
        // The null test comes first so that a null name never reaches Setting; a user without a
        // value in [Users] is unknown.
        if (pUser == nullptr || qlxhh::Setting("Users", pUser).empty())
            return kUnknownUser;
        // A null path leaves the same way as a missing file, so past the next check pPath is
        // non-null and names a file, not a folder.
        const DWORD dw = pPath != nullptr ? ::GetFileAttributesA(pPath) : INVALID_FILE_ATTRIBUTES;
        if (dw == INVALID_FILE_ATTRIBUTES || (dw & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return kNoFile;
        const std::string sSection = std::string("Install ") + pUser;
        // Any non-empty value counts as queued, so a second call for the same user and path ends
        // here.
        if (!qlxhh::Setting(sSection, pPath).empty())
            return QLXPLT_ALREADY_QUEUED;
        qlxhh::SettingSet(sSection, pPath, "1");
        return 0;
    }));
}
