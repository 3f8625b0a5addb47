// The user data stand-in (UserData): the HotSync users of hotsync.ini
// ([Users] <name>=<id>), in the order of that section.
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXZuviDesktop.h"

namespace {

constexpr long kBadArgument = -501;
constexpr long kUnknownId = -504;
constexpr long kBufferTooSmall = -505;

// Reads the section afresh on each call, so an index or id is looked up in hotsync.ini as it
// stands at that moment.
std::vector<std::pair<std::string, DWORD>> Users()
{
    std::vector<char> a(32768);
    const DWORD n = ::GetPrivateProfileSectionA("Users", a.data(), static_cast<DWORD>(a.size()),
                                                qlxhh::Ini().c_str());
    std::vector<std::pair<std::string, DWORD>> v;
    // The section comes as strings placed one after another, each with its own terminator, and an
    // empty string ends the list.
    for (const char* p = a.data(); p < a.data() + n && *p != 0; p += std::strlen(p) + 1) {
        const std::string s(p);
        const size_t i = s.find('=');
        // Base 0 lets the id be written in decimal or with 0x in hexadecimal: "Ann=0x10" gives id
        // 16. Lines without "=" are skipped and take up no index.
        if (i != std::string::npos)
            v.emplace_back(s.substr(0, i), static_cast<DWORD>(std::strtoul(s.c_str() + i + 1, nullptr, 0)));
    }
    return v;
}

} // namespace

extern "C" {

int WINAPI UmGetUserID(WORD wIndex, DWORD* pId)
{
    return static_cast<int>(qlxhh::Answer("UserData", "UmGetUserID", std::to_string(wIndex), [&]() -> long {
        if (pId == nullptr)
            return kBadArgument;
        const auto v = Users();
        // No users at all is told apart from an index past the last one, so a caller counting
        // upwards can distinguish an empty list from its end.
        if (v.empty())
            return QLXUM_NO_USERS;
        if (wIndex >= v.size())
            return QLXUM_NO_USER_AT_INDEX;
        *pId = v[wIndex].second;
        return 0;
    }));
}

int WINAPI UmGetUserName(DWORD dwId, char* pName, WORD* pSize)
{
    return static_cast<int>(qlxhh::Answer("UserData", "UmGetUserName", qlxhh::Hex(dwId), [&]() -> long {
        if (pName == nullptr || pSize == nullptr)
            return kBadArgument;
        for (const auto& [sName, dwUser] : Users()) {
            if (dwUser != dwId)
                continue;
            // pSize comes in as the buffer size with terminator and goes out as the length without
            // it: a name of 4 characters needs 5 and returns 4.
            if (*pSize <= sName.size())
                return kBufferTooSmall;
            std::memcpy(pName, sName.c_str(), sName.size() + 1);
            *pSize = static_cast<WORD>(sName.size());
            return static_cast<long>(sName.size());
        }
        return kUnknownId;
    }));
}

} // extern "C"
