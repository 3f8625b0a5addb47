// A conduit that records what HotSync Manager hands it, for the tests of
// hshost: each call appends "entry hex-bytes-of-its-block" to the file named
// by QLX_CONDUIT_LOG.  OpenConduit registers with the Sync Manager found
// beside the host, sends two progress texts, unregisters and answers
// QLX_CONDUIT_ANSWER (a number, 0 when unset) unless the Sync Manager failed;
// CfgConduit and ConfigureConduit choose QLX_CONDUIT_CHOICE ("action,preference").
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/QLXStandInLog.h"
#include "platform/hotsync/QLXHotSync.h"

namespace {

// Every export first appends its line to the log and only then acts, so a call it goes on to
// refuse is on record too, and a block is logged as it arrived, before Choice changes it. The
// answers come from environment variables, which let a test steer the conduit from outside the
// host process. A null block leaves just the entry's name on the line.
void Record(const char* pEntry, const void* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s = pEntry;
    if (p != nullptr) {
        s += ' ';
        for (size_t i = 0; i < n; ++i) {
            const unsigned char b = static_cast<const unsigned char*>(p)[i];
            s += kDigits[b >> 4];
            s += kDigits[b & 0xF];
        }
    }
    QLXStandInRecord("QLX_CONDUIT_LOG", s);
}

// Leaves both values alone when nothing is set. For "3,1" the first strtoul stops at the comma and
// gives 3, and the second starts behind it and gives 1. Base 0 also accepts 0x numbers.
void Choice(DWORD& rAction, DWORD& rPreference)
{
    const std::string s = QLXStandInEnv("QLX_CONDUIT_CHOICE");
    if (s.empty())
        return;
    rAction = static_cast<DWORD>(std::strtoul(s.c_str(), nullptr, 0));
    rPreference = static_cast<DWORD>(std::strtoul(s.c_str() + s.find(',') + 1, nullptr, 0));
}

} // namespace

extern "C" __declspec(dllexport) long CfgConduit(long iType, void* pArgs, DWORD* pSize)
{
    Record("CfgConduit", pArgs, sizeof(CfgConduitInfoType));
    // The type must be 0 and the size exactly that of the structure; otherwise nothing is changed.
    if (pArgs == nullptr || pSize == nullptr || iType != 0 || *pSize != sizeof(CfgConduitInfoType))
        return 4212;
    auto* p = static_cast<CfgConduitInfoType*>(pArgs);
    Choice(p->syncNew, p->syncPref);
    return 0;
}

extern "C" __declspec(dllexport) long ConfigureConduit(CSyncPreference& rPreference)
{
    Record("ConfigureConduit", &rPreference, sizeof(rPreference));
    Choice(rPreference.m_SyncType, rPreference.m_SyncPref);
    return 0;
}

extern "C" __declspec(dllexport) long GetConduitInfo(long iInfo, void* pRequest, void* pOut, DWORD* pSize)
{
    // The offered size becomes part of the entry, so a test can look up "GetConduitInfo 0 255".
    Record(("GetConduitInfo " + std::to_string(iInfo) + " " + std::to_string(pSize ? *pSize : 0)).c_str(), pRequest,
           sizeof(ConduitRequestInfoType));
    if (iInfo == 0) {
        std::strncpy(static_cast<char*>(pOut), "Recording Conduit", *pSize);
        return 0;
    }
    // Apart from the name, the answers are single DWORDs, so another size is refused before
    // anything is written.
    if (*pSize != 4)
        return 4211;
    *static_cast<DWORD*>(pOut) = iInfo == 1 ? 0x10000000 : 0;
    return 0;
}

extern "C" __declspec(dllexport) long GetConduitName(char* pName, WORD wLength)
{
    Record("GetConduitName", nullptr, 0);
    std::strncpy(pName, "Recording Conduit", wLength);
    return 0;
}

extern "C" __declspec(dllexport) DWORD GetConduitVersion()
{
    Record("GetConduitVersion", nullptr, 0);
    return 0x100;
}

extern "C" __declspec(dllexport) long OpenConduit(QLXConduitProgress pProgress, CSyncProperties& rProperties)
{
    Record("OpenConduit", &rProperties, sizeof(rProperties));
    // Base 0 reads "0x4005" as hexadecimal.
    long iResult = std::strtol(QLXStandInEnv("QLX_CONDUIT_ANSWER").c_str(), nullptr, 0);
    // The bare name is found because Windows searches the folder of the running program. If the
    // load fails, the set answer is returned without any progress text.
    if (HMODULE h = ::LoadLibraryA("SYNC20.dll")) {
        using RegisterFn = long (*)(DWORD*);
        using UnregisterFn = long (*)(DWORD);
        auto pRegister = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(::GetProcAddress(h, MAKEINTRESOURCEA(22))));
        auto pUnregister = reinterpret_cast<UnregisterFn>(reinterpret_cast<void*>(::GetProcAddress(h, MAKEINTRESOURCEA(23))));
        DWORD dwHandle = 0;
        const long iRegister = pRegister(&dwHandle);
        // A failed registration ends the call here, before any progress is sent, and takes
        // precedence over the set answer.
        if (iRegister != 0) {
            ::FreeLibrary(h);
            return iRegister;
        }
        if (pProgress != nullptr) {
            pProgress("Recording: first");
            pProgress("Recording: second");
        }
        // Comes after the progress texts, so they have been delivered even if the process ends
        // inside this call. Its failure also replaces the set answer.
        const long iUnregister = pUnregister(dwHandle);
        ::FreeLibrary(h);
        if (iUnregister != 0)
            return iUnregister;
    }
    return iResult;
}

extern "C" __declspec(dllexport) long SubscriptionSupported()
{
    Record("SubscriptionSupported", nullptr, 0);
    return 1;
}
