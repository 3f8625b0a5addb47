// hshost: HotSync Manager for one user a run, driving the registered
// notifiers and the conduit of the creator "LUM*" as HotSync Manager does.
//   hshost sync <user>        one synchronisation
//   hshost config <user>      the conduit's action dialog through CfgConduit
//   hshost configure <user>   the same through the older ConfigureConduit
//   hshost user <user>        makes the user (a new id) unless it is there,
//                             as a first synchronisation of a handheld does
// Exit code: the conduit's result; 1 a wrong command line or an unknown
// user, 2 a notifier refused, 3 the conduit could not be loaded or bound.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXHotSync.h"

namespace {

// Carries one user's command from hotsync.ini through the conduit and back into hotsync.ini and
// the logs. Configure stores the action chosen in the conduit's dialog; a later Sync picks it up
// through NextAction, passes it to OpenConduit and clears the one-time part. Both load and bind
// the conduit through LoadConduit first and free it last. Sync also brackets its work with
// notifier calls, so each accepted notifier hears how the run ended before it is unloaded. The
// user must already be listed under [Users], which the user command sees to.
constexpr const char* kHost = "hshost";
constexpr const char* kCreator = "LUM*";

std::string Ini()
{
    return qlxhh::Root() + "\\hotsync.ini";
}

std::string Setting(const std::string& sSection, const std::string& sKey)
{
    // Holds 1023 characters and the terminator; a longer value arrives cut. A missing key and an
    // empty value both give "", and callers treat the two alike.
    char a[1024] = {};
    ::GetPrivateProfileStringA(sSection.c_str(), sKey.c_str(), "", a, sizeof(a), Ini().c_str());
    return a;
}

void SettingSet(const std::string& sSection, const std::string& sKey, const char* pValue)
{
    ::WritePrivateProfileStringA(sSection.c_str(), sKey.c_str(), pValue, Ini().c_str());
}

// key=value lines of a section, in order.
std::vector<std::pair<std::string, std::string>> Section(const char* pSection)
{
    std::vector<char> a(32768);
    const DWORD n = ::GetPrivateProfileSectionA(pSection, a.data(), static_cast<DWORD>(a.size()), Ini().c_str());
    std::vector<std::pair<std::string, std::string>> v;
    // The section arrives as null-terminated lines one after another, with an empty one at the
    // end. The bound on n stops the walk as well, so it stays within what was filled in.
    for (const char* p = a.data(); p < a.data() + n && *p != 0; p += std::strlen(p) + 1) {
        const std::string s(p);
        const size_t i = s.find('=');
        // Split at the first '=' only: "a=b=c" gives the key "a" and the value "b=c". Lines
        // without '=' are dropped.
        if (i != std::string::npos)
            v.emplace_back(s.substr(0, i), s.substr(i + 1));
    }
    return v;
}

// The progress callback receives nothing but a text, so the path reaches it through this global.
// Sync sets it before the conduit can call Progress.
std::string gProgressLog;

void Progress(const char* pText)
{
    // Opened and closed for each text, so the lines already written remain if the conduit ends the
    // process. Append access puts each write at the end of the file.
    HANDLE h = ::CreateFileA(gProgressLog.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    const std::string s = std::string(pText != nullptr ? pText : "(null)") + "\r\n";
    DWORD dw = 0;
    ::WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &dw, nullptr);
    ::CloseHandle(h);
}

// One line of the user's HotSync log, as HotSync Manager adds its own after
// the conduits' entries.
void HotSyncLogLine(const std::string& sUser, const std::string& sLine)
{
    const std::string sPath = qlxhh::UserFolder(sUser) + "\\HotSync.log";
    HANDLE h = ::CreateFileA(sPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hshost: cannot write %s: %lu\n", sPath.c_str(), ::GetLastError());
        return;
    }
    const std::string s = sLine + "\r\n";
    DWORD dw = 0;
    // A short write counts as a failure too. Either way only stderr hears of it; the exit code
    // stays the conduit's.
    if (!::WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &dw, nullptr) || dw != s.size())
        std::fprintf(stderr, "hshost: cannot write %s: %lu\n", sPath.c_str(), ::GetLastError());
    ::CloseHandle(h);
}

// What the conduit's OpenConduit returned, for the log: 0 is a synchronisation
// that went well, anything else one that failed.
std::string ResultLine(const char* pConduit, long iResult)
{
    char a[160];
    // A conduit that gave no name appears under its creator code: an empty name and the result 5
    // give "LUM* Returned: 5 (Failed)".
    std::snprintf(a, sizeof(a), "%s Returned: %ld (%s)", pConduit[0] != 0 ? pConduit : kCreator, iResult,
                  iResult == 0 ? "OK" : "Failed");
    return a;
}

// One loaded notifier library. pNotify points into h, so the library must stay loaded until the
// last event is sent; entries in Sync's list have both set.
struct Notifier {
    HMODULE h = nullptr;
    int (*pNotify)(int) = nullptr;
};

struct Conduit {
    HMODULE h = nullptr;
    QLXCfgConduitFn pCfg = nullptr;
    QLXConfigureConduitFn pConfigure = nullptr;
    QLXGetConduitInfoFn pInfo = nullptr;
    QLXGetConduitNameFn pName = nullptr;
    QLXGetConduitVersionFn pVersion = nullptr;
    QLXOpenConduitFn pOpen = nullptr;
    QLXSubscriptionSupportedFn pSubscription = nullptr;
};

template <class T>
bool Bind(HMODULE h, const char* pName, T& rFn)
{
    rFn = reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(h, pName)));
    return rFn != nullptr;
}

bool LoadConduit(Conduit& c)
{
    const std::string sPath = Setting("Conduits", kCreator);
    c.h = sPath.empty() ? nullptr : ::LoadLibraryA(sPath.c_str());
    qlxhh::Call(kHost, "LoadConduit", qlxhh::Quoted(sPath.c_str()), c.h != nullptr ? 0 : ::GetLastError());
    if (c.h == nullptr)
        return false;
    // The single & is deliberate in effect: unlike &&, it evaluates each Bind, so every pointer is
    // looked up even after one is missing. One missing export still makes the whole conduit
    // unusable. On that failure c.h stays loaded, and the caller must free it.
    const bool bBound = Bind(c.h, "CfgConduit", c.pCfg) & Bind(c.h, "ConfigureConduit", c.pConfigure) &
                        Bind(c.h, "GetConduitInfo", c.pInfo) & Bind(c.h, "GetConduitName", c.pName) &
                        Bind(c.h, "GetConduitVersion", c.pVersion) & Bind(c.h, "OpenConduit", c.pOpen) &
                        Bind(c.h, "SubscriptionSupported", c.pSubscription);
    qlxhh::Call(kHost, "BindConduit", "", bBound ? 0 : 1);
    return bBound;
}

void NotifyAll(std::vector<Notifier>& v, int iEvent)
{
    // Answers to these later events are logged but change nothing; only the answer to event 0,
    // asked in Sync, can stop a run.
    for (Notifier& n : v)
        qlxhh::Call(kHost, "HS_Notify", std::to_string(iEvent), n.pNotify(iEvent));
}

void Unload(std::vector<Notifier>& v)
{
    for (Notifier& n : v)
        ::FreeLibrary(n.h);
    v.clear();
}

// The action of the next synchronisation: the next action, else the default.
DWORD NextAction(const std::string& sUser, DWORD dwConduitDefault)
{
    const std::string sNext = Setting("User " + sUser, "Next");
    const std::string sDefault = Setting("User " + sUser, "Default");
    // Base 0 accepts decimal and "0x" forms. With no Next and a Default of "3" the result is 3,
    // whatever the conduit's own default is; that one counts only when both keys are empty. The
    // temporary text lives until the whole expression ends, so its pointer is still valid inside
    // strtoul.
    return static_cast<DWORD>(std::strtoul(!sNext.empty() ? sNext.c_str() : !sDefault.empty()
                                               ? sDefault.c_str() : std::to_string(dwConduitDefault).c_str(),
                                           nullptr, 0));
}

DWORD DefaultAction(const std::string& sUser)
{
    // Without a stored default, strtoul reads an empty text and gives 0.
    return static_cast<DWORD>(std::strtoul(Setting("User " + sUser, "Default").c_str(), nullptr, 0));
}

// The conduit's folder for the user: the user folder, the creator's directory
// and a separator; made when missing.
std::string ConduitFolder(const std::string& sUser)
{
    std::string s = qlxhh::UserFolder(sUser);
    const std::string sDirectory = Setting(std::string("Conduit ") + kCreator, "Directory");
    if (!sDirectory.empty())
        s += "\\" + sDirectory;
    qlxhh::MakeFolders(s);
    // The separator belongs to the contract of OpenConduit's m_PathName, so a conduit can append a
    // file name directly.
    return s + "\\";
}

void StoreChoice(const std::string& sUser, DWORD dwPref, DWORD dwNew)
{
    const std::string sValue = std::to_string(dwNew);
    // Preference 1 is a permanent choice: it also removes Next, which would otherwise override the
    // new default once. Preference 2 changes only the next synchronisation. With any other value
    // nothing is stored.
    if (dwPref == 1) {
        SettingSet("User " + sUser, "Default", sValue.c_str());
        SettingSet("User " + sUser, "Next", nullptr);
    } else if (dwPref == 2) {
        SettingSet("User " + sUser, "Next", sValue.c_str());
    }
}

void CopyText(char* pField, size_t iWidth, const std::string& s)
{
    std::memset(pField, 0, iWidth);
    // At most iWidth - 1 bytes are copied over the zeroed field, so the text is always terminated:
    // a 64-byte szUser takes 63 bytes of a longer name.
    std::memcpy(pField, s.data(), std::min(s.size(), iWidth - 1));
}

// The head that the conduit's request blocks share: version 1, their size,
// the creator, the user's id and name.
template <class Block>
void Identify(Block& r, const std::string& sUser)
{
    r.dwVersion = 1;
    r.dwSize = sizeof(r);
    r.dwCreatorId = qlxhh::Code(kCreator);
    // The id comes from [Users], where AddUser put it; an unlisted user would get 0, but main
    // turns those away first.
    r.dwUserId = static_cast<DWORD>(std::strtoul(Setting("Users", sUser).c_str(), nullptr, 0));
    CopyText(r.szUser, sizeof(r.szUser), sUser);
}

// The files queued for the user go to the handheld first, and leave the
// queue; how many there were.
size_t InstallQueued(const std::string& sUser)
{
    const std::string sSection = "Install " + sUser;
    size_t n = 0;
    for (const auto& [sPath, sValue] : Section(sSection.c_str())) {
        // A file that is gone is logged with -506 yet still counts, and leaves the queue with the
        // rest when the section is deleted below.
        const bool bThere = ::GetFileAttributesA(sPath.c_str()) != INVALID_FILE_ATTRIBUTES;
        qlxhh::Call(kHost, "InstallFile", qlxhh::Quoted(sPath.c_str()), bThere ? 0 : -506);
        ++n;
    }
    ::WritePrivateProfileStringA(sSection.c_str(), nullptr, nullptr, Ini().c_str());
    return n;
}

int Sync(const std::string& sUser)
{
    gProgressLog = qlxhh::UserFolder(sUser) + "\\progress.log";
    std::vector<Notifier> vNotifiers;
    for (const auto& [sKey, sPath] : Section("Notifiers")) {
        Notifier n;
        n.h = ::LoadLibraryA(sPath.c_str());
        qlxhh::Call(kHost, "LoadNotifier", qlxhh::Quoted(sPath.c_str()), n.h != nullptr ? 0 : ::GetLastError());
        if (n.h == nullptr)
            continue;
        if (!Bind(n.h, "HS_Notify", n.pNotify)) {
            ::FreeLibrary(n.h);
            continue;
        }
        // Event 0 asks whether the synchronisation may start, and 0 is the refusal. The refusing
        // notifier is freed without another call, while those that had agreed get event 3, the one
        // also sent after a failure. The queue is untouched at this point and waits for the next
        // run.
        const int iResult = n.pNotify(0);
        qlxhh::Call(kHost, "HS_Notify", "0", iResult);
        if (iResult == 0) {
            ::FreeLibrary(n.h);
            NotifyAll(vNotifiers, 3);
            Unload(vNotifiers);
            std::printf("hshost: %s: not synchronised: the notifier %s refused\n", sUser.c_str(), sPath.c_str());
            return 2;
        }
        vNotifiers.push_back(n);
    }
    // Must come after all notifiers have agreed, since it empties the queue. It precedes loading
    // the conduit, so the files are handed over even when no conduit can run.
    const size_t nQueued = InstallQueued(sUser);
    Conduit c;
    if (!LoadConduit(c)) {
        if (c.h != nullptr)
            ::FreeLibrary(c.h);
        NotifyAll(vNotifiers, 3);
        Unload(vNotifiers);
        std::printf("hshost: %s: no conduit to run; %zu queued file(s) handed over\n", sUser.c_str(), nQueued);
        return 3;
    }
    ConduitRequestInfoType request{};
    Identify(request, sUser);
    char vName[256] = {};
    // One byte less than the buffer, which starts zeroed, so a name filling the stated size still
    // ends in a null.
    DWORD dwSize = sizeof(vName) - 1;
    long iResult = c.pInfo(0, &request, vName, &dwSize);
    qlxhh::Call(kHost, "GetConduitInfo", "0 " + qlxhh::Quoted(vName), iResult);
    DWORD dwVersion = 0, dwDefault = 0;
    // The size is passed by pointer and the conduit may change it, so it is set again before each
    // request. A request that fills in nothing leaves its value at 0; the results are logged and
    // do not stop the run.
    dwSize = 4;
    iResult = c.pInfo(1, &request, &dwVersion, &dwSize);
    qlxhh::Call(kHost, "GetConduitInfo", "1 " + qlxhh::Hex(dwVersion), iResult);
    dwSize = 4;
    iResult = c.pInfo(2, &request, &dwDefault, &dwSize);
    qlxhh::Call(kHost, "GetConduitInfo", "2 " + std::to_string(dwDefault), iResult);
    qlxhh::Call(kHost, "GetConduitVersion", "", static_cast<long>(c.pVersion()));

    CSyncProperties properties;
    std::memset(&properties, 0, sizeof(properties));
    properties.m_SyncType = NextAction(sUser, dwDefault);
    CopyText(properties.m_PathName, sizeof(properties.m_PathName), ConduitFolder(sUser));
    iResult = c.pOpen(&Progress, properties);
    qlxhh::Call(kHost, "OpenConduit", std::to_string(properties.m_SyncType) + " " +
                qlxhh::Quoted(properties.m_PathName), iResult);
    // Written before the notifiers hear of the end, so one that reads the log finds this line
    // there.
    HotSyncLogLine(sUser, ResultLine(vName, iResult));
    NotifyAll(vNotifiers, iResult == 0 ? 2 : 3);
    // The one-time action is used up even when the conduit failed; the default applies to the next
    // run. Runs that stopped before OpenConduit keep it.
    SettingSet("User " + sUser, "Next", nullptr);
    ::FreeLibrary(c.h);
    Unload(vNotifiers);
    std::printf("hshost: %s: \"%s\" %s; %zu queued file(s) handed over; its log: %s\\HotSync.log\n", sUser.c_str(),
                vName, iResult == 0 ? "synchronised" : ("failed (" + std::to_string(iResult) + ")").c_str(), nQueued,
                qlxhh::UserFolder(sUser).c_str());
    return static_cast<int>(iResult);
}

int Configure(const std::string& sUser, bool bOlder)
{
    Conduit c;
    if (!LoadConduit(c)) {
        if (c.h != nullptr)
            ::FreeLibrary(c.h);
        return 3;
    }
    const std::string sFolder = ConduitFolder(sUser);
    long iResult = 0;
    if (!bOlder) {
        CfgConduitInfoType info{};
        Identify(info, sUser);
        CopyText(info.szLocalDirectory, sizeof(info.szLocalDirectory), sFolder);
        info.syncPermanent = DefaultAction(sUser);
        // With Default 1 and Next 4 the dialog receives permanent 1, temporary 4 and new 4;
        // without Next all three are 1.
        info.syncTemporary = NextAction(sUser, info.syncPermanent);
        info.syncNew = info.syncTemporary;
        DWORD dwSize = sizeof(info);
        iResult = c.pCfg(0, &info, &dwSize);
        qlxhh::Call(kHost, "CfgConduit", std::to_string(info.syncNew) + " " + std::to_string(info.syncPref),
                    iResult);
        // Only a result of 0 stores the choice. The block started zeroed, so a conduit that leaves
        // syncPref alone stores nothing either.
        if (iResult == 0)
            StoreChoice(sUser, info.syncPref, info.syncNew);
    } else {
        CSyncPreference preference;
        std::memset(&preference, 0, sizeof(preference));
        CopyText(preference.m_PathName, sizeof(preference.m_PathName), sFolder);
        // This older block has one field for the action, both in and out: it carries the current
        // action to the dialog and the chosen one back.
        preference.m_SyncType = NextAction(sUser, DefaultAction(sUser));
        iResult = c.pConfigure(preference);
        qlxhh::Call(kHost, "ConfigureConduit",
                    std::to_string(preference.m_SyncType) + " " + std::to_string(preference.m_SyncPref), iResult);
        if (iResult == 0)
            StoreChoice(sUser, preference.m_SyncPref, preference.m_SyncType);
    }
    ::FreeLibrary(c.h);
    return static_cast<int>(iResult);
}

} // namespace

// A new user with the next id after the highest one.
int AddUser(const std::string& sUser)
{
    // The name becomes both a key in hotsync.ini and a folder name, so it has to be fit for a file
    // name.
    if (!qlxhh::PlainName(sUser)) {
        std::fprintf(stderr, "hshost: not a user name: %s\n", sUser.c_str());
        return 1;
    }
    if (Setting("Users", sUser).empty()) {
        // Ids start at 1001. With 1001 and 1005 present the next is 1006; gaps are not filled. A
        // user already listed keeps the id, which is simply printed.
        unsigned long uId = 1000;
        for (const auto& [sName, sId] : Section("Users"))
            uId = std::max(uId, std::strtoul(sId.c_str(), nullptr, 0));
        SettingSet("Users", sUser, std::to_string(uId + 1).c_str());
        qlxhh::MakeFolders(qlxhh::UserFolder(sUser));
        qlxhh::MakeFolders(qlxhh::HandheldFolder(sUser));
    }
    std::printf("%s %s\n", sUser.c_str(), Setting("Users", sUser).c_str());
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hshost sync|config|configure|user <user>\n");
        return 1;
    }
    const std::string sCommand = argv[1], sUser = argv[2];
    if (sCommand == "user") {
        // Writing hotsync.ini creates the file but not its folder, so the root has to exist before
        // AddUser.
        qlxhh::MakeFolders(qlxhh::Root());
        return AddUser(sUser);
    }
    if (Setting("Users", sUser).empty()) {
        std::fprintf(stderr, "hshost: unknown user %s\n", sUser.c_str());
        return 1;
    }
    ::SetEnvironmentVariableA("QLX_HOTSYNC_USER", sUser.c_str());
    // The progress and HotSync logs are opened with calls that create files but no folders, so
    // this comes before either command.
    qlxhh::MakeFolders(qlxhh::UserFolder(sUser));
    if (sCommand == "sync")
        return Sync(sUser);
    if (sCommand == "config" || sCommand == "configure")
        return Configure(sUser, sCommand == "configure");
    std::fprintf(stderr, "hshost: unknown command %s\n", sCommand.c_str());
    return 1;
}
