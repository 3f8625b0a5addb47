// A toolkit window class made from a system class: the system class's
// information with the toolkit's name, the program's instance, CS_GLOBALCLASS
// removed, optional extra window bytes and the toolkit's procedure.  Each class
// is registered once per process, whichever thread asks first; a failed
// attempt is not repeated.
#pragma once

#include <atomic>
#include <mutex>

#include "framework/core/QLXString.h"
#include "framework/ui/QLXDlgItem.h"

class QLXDlgSuperclass {
public:
    QLXDlgSuperclass(const TCHAR* pName, const TCHAR* pBase, WNDPROC pProc, int iExtraBytes,
                     const TCHAR* pLocation, const TCHAR* pGetError, const TCHAR* pRegisterError) noexcept;

    // Registers the class on the first call; throws the failure of that call.
    void Register();
    // The system class's procedure (DefWindowProc before registration).
    LRESULT CallBase(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) const noexcept;
    const TCHAR* Name() const noexcept { return pName; }

private:
    const TCHAR* pName;
    const TCHAR* pBase;
    WNDPROC pProc;
    int iExtra;
    const TCHAR* pLocation;
    const TCHAR* pGetError;
    const TCHAR* pRegisterError;
    std::atomic<WNDPROC> pBaseProc{nullptr};
    std::atomic<bool> bTried{false};
    std::mutex tLock;
};

// The control's window in its dialog; throws "Unable to find control: %d" at
// pLocation when there is none yet.
HWND QLXDlgControlWindow(QLXDlgItem* pItem, const TCHAR* pLocation);

// What the toolkit's own superclassed controls (tree view, tab control) share:
// their template item and their window.  The control base stays a virtual
// base, so application classes can combine such a control with other bases.
class QLXDlgSuperclassItem : public virtual QLXDlgItem {
protected:
    // Sizes in characters and rows, or in dialog units when bUnitsAsGiven;
    // position (0, 0); the control itself receives its window's messages.
    void Place(const TCHAR* pItemName, const TCHAR* pClass, DWORD iStyle, int cx, int cy, bool bUnitsAsGiven,
               const TCHAR* pTip, DWORD iHelp) noexcept;
    HWND Window(const TCHAR* pLocation) { return QLXDlgControlWindow(this, pLocation); }
};
