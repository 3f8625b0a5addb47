// The conduit manager stand-in (CondMgr): four characters to a code, the
// first in the high byte (by ordinal, for the conduit), and the named
// entries the installer registers the conduit and the notifier with.
//
// What they register goes to hotsync.ini, where hshost reads it:
//   [Conduit <creator>]  Kind, Name (the conduit library), Directory, File,
//                        Remote, Title, User, Priority, Info
//   [Conduits]           <creator>=the conduit library
//   [Notifiers]          <path>=<path>
//   [HotSync]            Exec: the path CmGetHotSyncExecPath answers (else
//                        hshost.exe of the installation, qlxhh::Home); Version: the library
//                        version (else 4)
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXHotSync.h"
#include "platform/hotsync/QLXZuviDesktop.h"

// Lets the script decide first: a scripted result is returned as it stands and *pCode is not
// written. Otherwise the text must have exactly four characters, and a refusal leaves *pCode as it
// was.
extern "C" long QLXCmStringToCode(const char* pText, DWORD* pCode)
{
    const std::string sArguments = qlxhh::Quoted(pText);
    long iResult = 0;
    if (!qlxhh::Scripted("CondMgr", "QLXCmStringToCode", sArguments, iResult)) {
        if (pText == nullptr || pCode == nullptr || std::strlen(pText) != 4) {
            iResult = QLXSYNC_BAD_ARGUMENT;
        } else {
            *pCode = qlxhh::Code(pText);
            iResult = QLXSYNC_OK;
        }
    }
    // Logged after both branches, so a scripted result and a worked-out one leave the same kind of
    // line.
    qlxhh::Call("CondMgr", "QLXCmStringToCode", sArguments, iResult);
    return iResult;
}

namespace {

// Refusals are negative, which keeps them apart from the count of 0 or 1 that
// CmRemoveConduitByCreatorID returns.
constexpr long kBadArgument = -1001;
constexpr long kNotInstalled = -1006;
constexpr long kBufferTooSmall = -1010;
constexpr long kNotRegistered = -1020;

std::string CreatorSection(const char* pCreator)
{
    return std::string("Conduit ") + pCreator;
}

// The Kind entry is the mark of an installed creator. CmInstallCreator writes it as a number, so
// even kind 0 is stored as "0" and doesn't read back as empty.
bool Installed(const char* pCreator)
{
    return !qlxhh::Setting(CreatorSection(pCreator), "Kind").empty();
}

// Tests for null before strlen; the length must be exactly four, as the code made from a creator
// has four bytes.
bool IsCreator(const char* p)
{
    return p != nullptr && std::strlen(p) == 4;
}

// One creator setting: refused for a creator not installed.
long SetCreator(const char* pEntry, const char* pCreator, const char* pKey, const std::string& sValue,
                const std::string& sArguments)
{
    return qlxhh::Answer("CondMgr", pEntry, sArguments, [&]() -> long {
        // Must come before Installed, which builds a section name from the pointer and can't take
        // null.
        if (!IsCreator(pCreator))
            return kBadArgument;
        if (!Installed(pCreator))
            return kNotInstalled;
        // The pointer from c_str() is not null, so an empty value leaves an entry without text; a
        // null here would delete the key instead.
        qlxhh::SettingSet(CreatorSection(pCreator), pKey, sValue.c_str());
        // The library name is kept in two places, so it is written to both together.
        // CmRemoveConduitByCreatorID clears both again.
        if (std::strcmp(pKey, "Name") == 0)
            qlxhh::SettingSet("Conduits", pCreator, sValue.c_str());
        return 0;
    });
}

// A null value is stored like an empty one, but the argument text still tells them apart: (null)
// against "".
long SetCreatorText(const char* pEntry, const char* pCreator, const char* pKey, const char* pValue)
{
    return SetCreator(pEntry, pCreator, pKey, pValue != nullptr ? pValue : "",
                      qlxhh::Quoted(pCreator) + " " + qlxhh::Quoted(pValue));
}

} // namespace

extern "C" {

// *pSize is the buffer's capacity on entry and the path's length, without the terminator, on
// success. A refusal changes neither buffer nor size.
int WINAPI CmGetHotSyncExecPath(char* pPath, int* pSize)
{
    return static_cast<int>(qlxhh::Answer("CondMgr", "CmGetHotSyncExecPath", "", [&]() -> long {
        std::string s = qlxhh::Setting("HotSync", "Exec");
        // The fallback is looked for in Home, while the Exec setting comes from the ini file in
        // Root; the two folders can differ.
        if (s.empty())
            s = qlxhh::Home() + "\\hshost.exe";
        if (pPath == nullptr || pSize == nullptr)
            return kBadArgument;
        // Equal is too small because the terminator needs a byte as well: a path of 20 characters
        // needs a *pSize of at least 21.
        if (*pSize <= static_cast<int>(s.size()))
            return kBufferTooSmall;
        std::memcpy(pPath, s.c_str(), s.size() + 1);
        *pSize = static_cast<int>(s.size());
        return 0;
    }));
}

WORD WINAPI CmGetLibVersion()
{
    return static_cast<WORD>(qlxhh::Answer("CondMgr", "CmGetLibVersion", "", []() -> long {
        const std::string s = qlxhh::Setting("HotSync", "Version");
        // Base 0 takes the notation from the text: "12" gives 12 and "0x12" gives 18. The default
        // 4 stands in for a missing or empty entry; text that isn't a number gives 0.
        return s.empty() ? 4 : std::strtol(s.c_str(), nullptr, 0);
    }));
}

int WINAPI CmInstallCreator(const char* pCreator, int iKind)
{
    return static_cast<int>(qlxhh::Answer("CondMgr", "CmInstallCreator",
                                          qlxhh::Quoted(pCreator) + " " + std::to_string(iKind), [&]() -> long {
        if (!IsCreator(pCreator))
            return kBadArgument;
        // An installed creator is refused rather than overwritten, so its settings survive; to
        // change the kind, remove the creator first.
        if (Installed(pCreator))
            return QLXCM_CREATOR_IN_USE;
        // Creates the section with this one entry, after which the CmSetCreator calls accept the
        // creator.
        qlxhh::SettingSet(CreatorSection(pCreator), "Kind", std::to_string(iKind).c_str());
        return 0;
    }));
}

// Returns the number of conduits removed, so an unknown creator gives 0 and not an error.
int WINAPI CmRemoveConduitByCreatorID(const char* pCreator)
{
    return static_cast<int>(qlxhh::Answer("CondMgr", "CmRemoveConduitByCreatorID", qlxhh::Quoted(pCreator),
                                          [&]() -> long {
        if (!IsCreator(pCreator))
            return kBadArgument;
        if (!Installed(pCreator))
            return 0;  // none removed
        // A null key deletes the whole section, Kind included, so the creator counts as not
        // installed from here on. The next line deletes a single key by its null value.
        qlxhh::SettingSet(CreatorSection(pCreator), nullptr, nullptr);
        qlxhh::SettingSet("Conduits", pCreator, nullptr);
        return 1;
    }));
}

int WINAPI CmSetCreatorName(const char* pCreator, const char* pValue)
{
    return static_cast<int>(SetCreatorText("CmSetCreatorName", pCreator, "Name", pValue));
}

int WINAPI CmSetCreatorDirectory(const char* pCreator, const char* pValue)
{
    return static_cast<int>(SetCreatorText("CmSetCreatorDirectory", pCreator, "Directory", pValue));
}

int WINAPI CmSetCreatorFile(const char* pCreator, const char* pValue)
{
    return static_cast<int>(SetCreatorText("CmSetCreatorFile", pCreator, "File", pValue));
}

int WINAPI CmSetCreatorInfo(const char* pCreator, const char* pValue)
{
    return static_cast<int>(SetCreatorText("CmSetCreatorInfo", pCreator, "Info", pValue));
}

int WINAPI CmSetCreatorRemote(const char* pCreator, const char* pValue)
{
    return static_cast<int>(SetCreatorText("CmSetCreatorRemote", pCreator, "Remote", pValue));
}

int WINAPI CmSetCreatorTitle(const char* pCreator, const char* pValue)
{
    return static_cast<int>(SetCreatorText("CmSetCreatorTitle", pCreator, "Title", pValue));
}

int WINAPI CmSetCreatorUser(const char* pCreator, const char* pValue)
{
    return static_cast<int>(SetCreatorText("CmSetCreatorUser", pCreator, "User", pValue));
}

// Stored as unsigned decimal, so 0xFFFFFFFF becomes "4294967295" and not "-1".
int WINAPI CmSetCreatorPriority(const char* pCreator, DWORD dwPriority)
{
    const std::string sValue = std::to_string(dwPriority);
    return static_cast<int>(
        SetCreator("CmSetCreatorPriority", pCreator, "Priority", sValue, qlxhh::Quoted(pCreator) + " " + sValue));
}

int WINAPI NmRegister(const char* pNotifier)
{
    return static_cast<int>(qlxhh::Answer("CondMgr", "NmRegister", qlxhh::Quoted(pNotifier), [&]() -> long {
        if (pNotifier == nullptr || *pNotifier == 0)
            return kBadArgument;
        // The path is both key and value, so a registered notifier reads back as non-empty text;
        // this test and the one in NmUnregister depend on that.
        if (!qlxhh::Setting("Notifiers", pNotifier).empty())
            return QLXNM_ALREADY_REGISTERED;
        qlxhh::SettingSet("Notifiers", pNotifier, pNotifier);
        return 0;
    }));
}

int WINAPI NmUnregister(const char* pNotifier)
{
    return static_cast<int>(qlxhh::Answer("CondMgr", "NmUnregister", qlxhh::Quoted(pNotifier), [&]() -> long {
        if (pNotifier == nullptr || *pNotifier == 0)
            return kBadArgument;
        if (qlxhh::Setting("Notifiers", pNotifier).empty())
            return kNotRegistered;
        // The null value deletes the key, so the same path can be registered again.
        qlxhh::SettingSet("Notifiers", pNotifier, nullptr);
        return 0;
    }));
}

} // extern "C"
