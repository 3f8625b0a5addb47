/*
 * Links window handles to their C++ objects and carries failures from window callbacks to the code
 * that can throw them on. An object's address is stored twice, in the user data and in a property,
 * and a lookup answers only while both agree. A failure passes from QLXWinBarrierCaught through
 * QLXWinPendingSet into the innermost modal run, whose owner calls Rethrow after its system call
 * has returned. The chain of runs is kept per thread and needs no lock; only the drawing of ids is
 * locked.
 */
#include "framework/ui/QLXWinBarrier.h"

#include <mutex>

#include <prsht.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"

namespace {

// Window properties by atom: no string is looked up per message, and the atom
// lives for the process.
ATOM PropAtom(const TCHAR* pName) noexcept
{
    ATOM a = ::GlobalFindAtom(pName);
    return a != 0 ? a : ::GlobalAddAtom(pName);
}

ATOM BoundAtom() noexcept
{
    static const ATOM a = PropAtom(TEXT("QLXWinBound"));
    return a;
}

ATOM WindowAtom() noexcept
{
    static const ATOM a = PropAtom(TEXT("QLXWinWindow"));
    return a;
}

void* TaggedGet(HWND hWnd, ATOM aTag) noexcept
{
    if (hWnd == nullptr || aTag == 0)
        return nullptr;
    void* pTag = ::GetProp(hWnd, MAKEINTATOM(aTag));
    if (pTag == nullptr)
        return nullptr;
    // Someone may have put other user data in since: then it is not ours.
    void* pData = reinterpret_cast<void*>(::GetWindowLongPtr(hWnd, GWLP_USERDATA));
    return pData == pTag ? pData : nullptr;
}

void TaggedSet(HWND hWnd, ATOM aTag, void* p) noexcept
{
    if (hWnd == nullptr)
        return;
    ::SetWindowLongPtr(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
    // Without an atom the window stays untagged, and TaggedGet then answers null for it.
    if (aTag != 0)
        ::SetProp(hWnd, MAKEINTATOM(aTag), static_cast<HANDLE>(p));
}

void TaggedClear(HWND hWnd, ATOM aTag) noexcept
{
    if (hWnd == nullptr)
        return;
    // The user data is cleared only where this tag is present: calling QLXWinUnbind on a window
    // bound solely through QLXWinBindWindow changes nothing.
    if (aTag != 0 && ::GetProp(hWnd, MAKEINTATOM(aTag)) != nullptr) {
        ::RemoveProp(hWnd, MAKEINTATOM(aTag));
        ::SetWindowLongPtr(hWnd, GWLP_USERDATA, 0);
    }
}

thread_local QLXWinModalRun* tInnermost = nullptr;

std::mutex gIdLock;

} // namespace

QLXWinBound::~QLXWinBound() = default;

LRESULT QLXWinBound::Command(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT QLXWinBound::Notify(HWND, UINT, WPARAM, LPARAM, bool* pHandled)
{
    if (pHandled != nullptr)
        *pHandled = false;
    return 0;
}

void QLXWinBound::SetReturnValue(HWND, LRESULT) {}

void QLXWinBind(HWND hWnd, QLXWinBound* pObject) noexcept
{
    TaggedSet(hWnd, BoundAtom(), pObject);
}

void QLXWinUnbind(HWND hWnd) noexcept
{
    TaggedClear(hWnd, BoundAtom());
}

QLXWinBound* QLXWinBoundGet(HWND hWnd) noexcept
{
    // A void pointer must be cast back to the exact type that went in. QLXWinBind converts to
    // QLXWinBound* before storing, so this also holds for derived objects with several bases.
    return static_cast<QLXWinBound*>(TaggedGet(hWnd, BoundAtom()));
}

void QLXWinBindWindow(HWND hWnd, QLXWin* pWindow) noexcept
{
    // Both kinds of binding share the single user data slot. Binding a different object the other
    // way leaves the older property mismatched, and the older lookup then gives null.
    TaggedSet(hWnd, WindowAtom(), pWindow);
}

void QLXWinUnbindWindow(HWND hWnd) noexcept
{
    TaggedClear(hWnd, WindowAtom());
}

QLXWin* QLXWinWindowGet(HWND hWnd) noexcept
{
    return static_cast<QLXWin*>(TaggedGet(hWnd, WindowAtom()));
}

HINSTANCE QLXWinInstance() noexcept
{
    return pQLXApp != nullptr && pQLXApp->Instance() != nullptr ? pQLXApp->Instance() : ::GetModuleHandle(nullptr);
}

UINT QLXWinNextID() noexcept
{
    std::lock_guard<std::mutex> guard(gIdLock);
    return QLXApp::NextID();
}

QLXWinModalRun::QLXWinModalRun() noexcept : pOuter(tInnermost)
{
    // The destructor restores pOuter, so runs must end in reverse order of their start; keep them
    // as local variables.
    tInnermost = this;
}

QLXWinModalRun::~QLXWinModalRun()
{
    tInnermost = pOuter;
    // A destructor cannot throw the failure on, so one that nobody took goes to the log.
    if (pPending != nullptr)
        QLXErrorLogQuiet(pPending);
}

QLXError* QLXWinModalRun::Take() noexcept
{
    // Clearing the field hands over ownership: a second Take gives null, and the destructor has
    // nothing left to log.
    QLXError* p = pPending;
    pPending = nullptr;
    return p;
}

void QLXWinModalRun::Rethrow()
{
    if (QLXError* p = Take())
        throw p;
}

QLXWinModalRun* QLXWinModalRun::Current() noexcept
{
    return tInnermost;
}

void QLXWinPendingSet(QLXError* pError) noexcept
{
    if (pError == nullptr)
        return;
    QLXWinModalRun* pRun = tInnermost;
    if (pRun == nullptr || pRun->pPending != nullptr) {
        QLXErrorEnd(pError);
        return;
    }
    pRun->pPending = pError;
    // A run without a live dialog only records the failure; its owner has to ask for it with Take
    // or Rethrow.
    if (pRun->hDialog == nullptr || !::IsWindow(pRun->hDialog))
        return;
    // The sheet's own loop ignores EndDialog; it ends on its Cancel button,
    // pressed once the failing procedure has returned.
    if (pRun->bSheetFrame)
        ::PostMessage(pRun->hDialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    else
        ::EndDialog(pRun->hDialog, 0);
}

void QLXWinBarrierCaught(const TCHAR* pLocation) noexcept
{
    QLXError* pError = QLXErrorCurrent(pLocation, TEXT("Uncaught exception"));
    if (pError == nullptr)
        return;
    QLXErrorDisplay(pError);
    // The message goes through "%s" so that a percent sign in it is not read as a format.
    QLXErrorLogQuiet(pError->Location(), TEXT("%s"), pError->Message());
    QLXWinPendingSet(pError);
}
