// Client of the task-id service: asks the product web server for a
// server-issued id for one task, given the task's text and its headings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/LUMTRAKProductHost.h"
#include "web/request/QLXWWWRequest.h"

// Where the task-id service lives, and how hard to try.  Tests point it at a
// stand-in on the loopback address.
struct LUMGUIDSettings {
    std::wstring tHost = L"" LUMTRAK_PRODUCT_HOST;
    INTERNET_PORT iPort = INTERNET_DEFAULT_HTTP_PORT;
    int iTries = 11;
    // Pause before the second try; doubled for each further try, capped.
    DWORD iBackoffMs = 50;
    DWORD iBackoffMaxMs = 2000;

    static LUMGUIDSettings& Current() noexcept;
};

class LUMGUID {
public:
    static constexpr size_t IdChars = 36;

    // A null server means the configured task-id server.
    explicit LUMGUID(const wchar_t* pServer = nullptr);
    explicit LUMGUID(const LUMGUIDSettings& rSettings);
    virtual ~LUMGUID();
    LUMGUID(const LUMGUID&) = delete;
    LUMGUID& operator=(const LUMGUID&) = delete;

    // The context is the task's text and its headings' texts, outermost first.
    // Returns the 36-character id, or empty text when none could be had.
    // bAnswered (when given) tells a reply that was received, however odd,
    // from every try failing.
    std::wstring GUIDInternet(const std::vector<std::wstring>& vContext, bool* pAnswered = nullptr) noexcept;

    // The id inside a reply of iLength bytes; empty when the reply is not one.
    static std::wstring ParseReply(const unsigned char* pReply, size_t iLength);
    // The request body: each text with its terminator, then one more zero.
    static std::vector<wchar_t> Body(const std::vector<std::wstring>& vContext);

    static bool InternetAvailable() noexcept { return QLXWWWRequest::InternetAvailable(); }

    int Sends() const noexcept { return iSends; }

private:
    LUMGUIDSettings tSettings;
    QLXWWWRequest* pRequest = nullptr;
    int iSends = 0;
};

// One task of an id update: its context (see GUIDInternet) and its id.
struct LUMGUIDItem {
    std::vector<std::wstring> vContext;
    std::wstring tId;
};

// Asks for every item's id in order.  An item whose exchange gives no id
// keeps the id it had.  After the first item for which every try failed the
// update stops, with the client's one message, and later items are not
// asked.  fProgress (when set) gets (index, count) before each request.
// Returns the number of items asked.
size_t LUMGUIDUpdate(LUMGUID& rClient, std::vector<LUMGUIDItem>& vItems,
                     const std::function<void(size_t, size_t)>& fProgress = {});
