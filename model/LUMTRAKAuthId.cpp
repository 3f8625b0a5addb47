#include "model/LUMTRAKAuthId.h"

#include <string>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "model/LUMTRAKPlugInHost.h"

namespace {
std::wstring tAuthId;
}

// The database plug-in host answers; without one there is no id to report.
const wchar_t* lumtrak7AuthId() noexcept
{
    tAuthId.clear();
    if (LUMTRAKPlugInHost* pHost = lumtrakPlugInHost()) {
        try {
            tAuthId = pHost->AuthId7();
        } catch (...) {
            // The course is saved without the id; the failure is logged.
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrak7AuthId()"), TEXT("Uncaught exception")));
            tAuthId.clear();
        }
    }
    return tAuthId.c_str();
}
