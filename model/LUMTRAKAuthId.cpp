#include "model/LUMTRAKAuthId.h"

#include <string>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

namespace {
std::wstring tAuthId;
// Only the user-interface thread reaches the source.
LUMTRAKAuthIdSource* gSource = nullptr;
} // namespace

LUMTRAKAuthIdSource::~LUMTRAKAuthIdSource() = default;

LUMTRAKAuthIdSource* lumtrakAuthIdSourceSet(LUMTRAKAuthIdSource* pSource) noexcept
{
    LUMTRAKAuthIdSource* p = gSource;
    gSource = pSource;
    return p;
}

// The database plug-in host answers; without one there is no id to report.
const wchar_t* lumtrak7AuthId() noexcept
{
    tAuthId.clear();
    if (gSource != nullptr) {
        try {
            tAuthId = gSource->AuthId7();
        } catch (...) {
            // The course is saved without the id; the failure is logged.
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrak7AuthId()"), TEXT("Uncaught exception")));
            tAuthId.clear();
        }
    }
    return tAuthId.c_str();
}
