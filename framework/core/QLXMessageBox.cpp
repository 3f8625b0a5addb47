#include "framework/core/QLXMessageBox.h"

#include <atomic>

namespace {

int SystemMessageBox(HWND hOwner, LPCTSTR pText, LPCTSTR pCaption, UINT uType)
{
    return ::MessageBox(hOwner, pText, pCaption, uType);
}

std::atomic<QLXMessageBoxHandler> gHandler{&SystemMessageBox};

} // namespace

int QLXMessageBox(HWND hOwner, LPCTSTR pText, LPCTSTR pCaption, UINT uType) noexcept
{
    try {
        return gHandler.load()(hOwner, pText != nullptr ? pText : TEXT(""),
                               pCaption != nullptr ? pCaption : TEXT(""), uType);
    } catch (...) {
        // a box that cannot be shown is ignored
        return 0;
    }
}

QLXMessageBoxHandler QLXMessageBoxHandlerSet(QLXMessageBoxHandler pHandler) noexcept
{
    return gHandler.exchange(pHandler != nullptr ? pHandler : &SystemMessageBox);
}
