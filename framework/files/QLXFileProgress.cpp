#include "framework/files/QLXFileProgress.h"

namespace {
QLXFileProgressHook gHook;
}

QLXFileProgressHook QLXFileProgressHookSet(const QLXFileProgressHook* pHook) noexcept
{
    QLXFileProgressHook previous = gHook;
    gHook = pHook != nullptr ? *pHook : QLXFileProgressHook{};
    return previous;
}

QLXFileProgressHook QLXFileProgressHookGet() noexcept
{
    return gHook;
}
