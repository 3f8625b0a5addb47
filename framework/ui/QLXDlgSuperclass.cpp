/*
 * Derives toolkit window classes from system classes and gives their controls a template item and
 * a window lookup. Register copies the system class, keeps its procedure and installs the
 * toolkit's, which can pass messages on through CallBase. Register has to succeed before a window
 * of the class can be created.
 */
#include "framework/ui/QLXDlgSuperclass.h"

#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXWinBarrier.h"

QLXDlgSuperclass::QLXDlgSuperclass(const TCHAR* pClassName, const TCHAR* pBaseName, WNDPROC pProcedure,
                                   int iExtraBytes, const TCHAR* pWhere, const TCHAR* pGet,
                                   const TCHAR* pRegister) noexcept
    : pName(pClassName), pBase(pBaseName), pProc(pProcedure), iExtra(iExtraBytes), pLocation(pWhere),
      pGetError(pGet), pRegisterError(pRegister)
{
}

void QLXDlgSuperclass::Register()
{
    if (bTried.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(tLock);
    // Asked again under the lock: two threads can both pass the first test, and the second one
    // must not register the name again.
    if (bTried.load(std::memory_order_relaxed))
        return;
    // Set before the attempt: a class that could not be registered is not tried again.
    bTried.store(true, std::memory_order_release);
    WNDCLASS tClass{};
    if (!::GetClassInfo(nullptr, pBase, &tClass)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, pGetError, pName);
    }
    // Stored before RegisterClass, so that CallBase has the system procedure from the first
    // message of the first window.
    pBaseProc.store(tClass.lpfnWndProc, std::memory_order_release);
    tClass.lpszClassName = pName;
    tClass.hInstance = QLXWinInstance();
    tClass.style &= ~static_cast<UINT>(CS_GLOBALCLASS);
    // Added behind the system class's own bytes, whose offsets stay as its procedure expects them.
    tClass.cbWndExtra += iExtra;
    tClass.lpfnWndProc = pProc;
    if (::RegisterClass(&tClass) == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, pRegisterError, pName);
    }
}

LRESULT QLXDlgSuperclass::CallBase(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) const noexcept
{
    WNDPROC p = pBaseProc.load(std::memory_order_acquire);
    if (p == nullptr)
        return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
    // A procedure taken from GetClassInfo may be a handle rather than an address, which
    // CallWindowProc resolves and a direct call would not.
    return ::CallWindowProc(p, hWnd, uMsg, wParam, lParam);
}

HWND QLXDlgControlWindow(QLXDlgItem* pItem, const TCHAR* pLocation)
{
    // The cached handle wins; without one the dialog is searched by id, and a missing dialog
    // counts as a missing window.
    HWND h = pItem->CachedHandle();
    if (h == nullptr) {
        QLXDlg* pDialog = pItem->Dialog();
        HWND hDialog = pDialog != nullptr ? pDialog->Handle() : nullptr;
        h = hDialog != nullptr ? ::GetDlgItem(hDialog, static_cast<int>(pItem->Id())) : nullptr;
    }
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to find control: %d"), e.Int());
    }
    return h;
}

void QLXDlgSuperclassItem::Place(const TCHAR* pItemName, const TCHAR* pClass, DWORD iStyle, int cx, int cy,
                                 bool bUnitsAsGiven, const TCHAR* pTip, DWORD iHelp) noexcept
{
    pName = pItemName;
    pClassName = pClass;
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = iStyle;
    tItem.dwExtendedStyle = 0;
    tItem.x = 0;
    tItem.y = 0;
    tItem.cx = static_cast<short>(bUnitsAsGiven ? cx : cx * ColumnUnit());
    // A row is 10 units high: 5 rows give 50, while 50 units as given stay 50.
    tItem.cy = static_cast<short>(bUnitsAsGiven ? cy : cy * 10);
    pHookTarget = this;
}
