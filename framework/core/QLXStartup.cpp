#include "framework/core/QLXStartup.h"

#include <atomic>

#include "framework/core/QLXErrorLog.h"

namespace {

// Constant-initialised: usable by static constructors of any unit.
std::atomic<QLXError*> gFailure{nullptr};

} // namespace

void QLXStartupFailureSet(QLXError* pError) noexcept
{
    if (pError == nullptr)
        return;
    QLXError* pNone = nullptr;
    if (!gFailure.compare_exchange_strong(pNone, pError))
        QLXErrorLogQuiet(pError);
}

QLXError* QLXStartupFailureTake() noexcept
{
    return gFailure.exchange(nullptr);
}

bool QLXStartupFailed() noexcept
{
    QLXError* pError = QLXStartupFailureTake();
    if (pError == nullptr)
        return false;
    // The log is the program's event log when it was built, else the debugger output.
    QLXErrorLogQuiet(pError->Location(), TEXT("%s"), pError->Message());
    QLXErrorDisplay(pError);
    QLXErrorEnd(pError);
    return true;
}
