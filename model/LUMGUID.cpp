/*
 * Fetches an id for a task by posting the task's texts to a web service and cutting the id out of
 * the reply. A client connects in its constructor and uses that one connection for all its
 * requests, each retried with growing pauses. LUMGUIDUpdate runs a list of items through one
 * client and uses the answered flag to tell an unusable reply from a dead service.
 */
#include "model/LUMGUID.h"

#include <cstdlib>
#include <cwctype>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

namespace {
const TCHAR kLocation[] = TEXT("LUMGUID::GUIDInternet()");
const wchar_t kPrefix[] = L"lumguid:";
const size_t kPrefixChars = 8;
const size_t kAfterPrefix = 38;

} // namespace

// Returned by reference so that a change reaches clients made afterwards; a living client keeps
// the copy it took.
LUMGUIDSettings& LUMGUIDSettings::Current() noexcept
{
    static LUMGUIDSettings tCurrent;
    return tCurrent;
}

LUMGUID::LUMGUID(const wchar_t* pServer) : tSettings(LUMGUIDSettings::Current())
{
    if (pServer != nullptr)
        tSettings.tHost = pServer;
    pRequest = new QLXWWWRequest();
    try {
        pRequest->Connect(tSettings.tHost.c_str(), tSettings.iPort, nullptr, nullptr);
    } catch (...) {
        // The destructor will not run when the constructor throws, so the request is deleted by
        // hand.
        delete pRequest;
        throw;
    }
}

LUMGUID::LUMGUID(const LUMGUIDSettings& rSettings) : tSettings(rSettings)
{
    pRequest = new QLXWWWRequest();
    try {
        pRequest->Connect(tSettings.tHost.c_str(), tSettings.iPort, nullptr, nullptr);
    } catch (...) {
        delete pRequest;
        throw;
    }
}

LUMGUID::~LUMGUID()
{
    try {
        pRequest->ConnectClose();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMGUID::~LUMGUID()"), TEXT("Uncaught exception")));
    }
    delete pRequest;
}

// The texts "AB" and "C" become A B 0 C 0 0, six characters. An empty context gives a single zero.
std::vector<wchar_t> LUMGUID::Body(const std::vector<std::wstring>& vContext)
{
    std::vector<wchar_t> vBody;
    for (const std::wstring& t : vContext) {
        // A text stops at its first zero, as the service reads it.
        vBody.insert(vBody.end(), t.c_str(), t.c_str() + std::wcslen(t.c_str()));
        vBody.push_back(0);
    }
    vBody.push_back(0);
    return vBody;
}

// Characters are built low byte first, and an odd last byte is ignored. The text must have exactly
// 8 + 38 = 46 characters, with the prefix in either case; characters 8 to 43 are returned and the
// last two are dropped unchecked.
std::wstring LUMGUID::ParseReply(const unsigned char* pReply, size_t iLength)
{
    if (pReply == nullptr)
        return {};
    // Read only the characters the reply holds, up to its first zero.
    size_t iChars = iLength / 2;
    std::wstring tText;
    for (size_t i = 0; i < iChars; ++i) {
        wchar_t c = static_cast<wchar_t>(pReply[2 * i] | (pReply[2 * i + 1] << 8));
        if (c == 0)
            break;
        tText += c;
    }
    if (tText.size() != kPrefixChars + kAfterPrefix)
        return {};
    if (::_wcsnicmp(tText.c_str(), kPrefix, kPrefixChars) != 0)
        return {};
    return tText.substr(kPrefixChars, IdChars);
}

std::wstring LUMGUID::GUIDInternet(const std::vector<std::wstring>& vContext, bool* pAnswered) noexcept
{
    if (pAnswered != nullptr)
        *pAnswered = false;
    unsigned char* pReply = nullptr;
    try {
        std::vector<wchar_t> vBody = Body(vContext);
        DWORD iBodyBytes = static_cast<DWORD>(vBody.size() * sizeof(wchar_t));
        if (iBodyBytes > 4096)
            QLXAppDebug(TEXT("%s: dwContextSize:%d"), kLocation, static_cast<int>(iBodyBytes));

        DWORD iReplyLength = 0;
        bool bReceived = false;
        // With the default settings the pauses run 50, 100, 200, 400, 800, 1600 and then 2000 ms
        // four times, about 11 seconds before the eleventh try fails.
        DWORD iPause = tSettings.iBackoffMs;
        for (int iTry = 0; iTry < tSettings.iTries && !bReceived; ++iTry) {
            if (iTry > 0) {
                // Back off so that a busy or restarting server gets a moment.
                ::Sleep(iPause);
                iPause = iPause * 2 > tSettings.iBackoffMaxMs ? tSettings.iBackoffMaxMs : iPause * 2;
            }
            ++iSends;
            try {
                pRequest->Request(L"POST", L"lumguid/lumguid.dll/lumguid", nullptr, nullptr, vBody.data(),
                                  iBodyBytes, &pReply, &iReplyLength);
                bReceived = true;
            } catch (...) {
                QLXErrorLogQuiet(QLXErrorCurrent(kLocation, TEXT("Uncaught exception")));
                // A failed try may have left a buffer behind; resetting the pointer keeps the
                // later free calls from releasing it twice.
                std::free(pReply);
                pReply = nullptr;
            }
        }
        if (!bReceived)
            QLXAppDebug(TEXT("Retries Exhaused, No Response"));

        std::wstring tId;
        if (bReceived) {
            tId = ParseReply(pReply, iReplyLength);
            // Set even when tId is empty, so that one odd reply does not stop an update.
            if (pAnswered != nullptr)
                *pAnswered = true;
        }
        std::free(pReply);
        return tId;
    } catch (QLXError* pError) {
        std::free(pReply);
        QLXErrorDisplay(pError);
        QLXErrorEnd(pError);
    } catch (...) {
        std::free(pReply);
        QLXAppDebug(TEXT("Uncaught Exception: %s"), kLocation);
    }
    return {};
}

size_t LUMGUIDUpdate(LUMGUID& rClient, std::vector<LUMGUIDItem>& vItems,
                     const std::function<void(size_t, size_t)>& fProgress)
{
    for (size_t i = 0; i < vItems.size(); ++i) {
        if (fProgress)
            fProgress(i, vItems.size());
        bool bAnswered = false;
        std::wstring tId = rClient.GUIDInternet(vItems[i].vContext, &bAnswered);
        if (!tId.empty())
            vItems[i].tId = tId;
        // The failed item counts as asked: if the third of five fails, 3 is returned and the last
        // two keep their ids.
        if (!bAnswered)
            return i + 1;
    }
    return vItems.size();
}
