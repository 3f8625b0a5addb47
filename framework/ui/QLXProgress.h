// The worker-thread windows: a progress window (one text line and a bar), a
// status window (one text field) and a two-field progress window, each shown
// by a thread of its own while the user-interface thread works.  Callers use
// the free functions (the front ends) from the user-interface thread only;
// calls nest, and the outermost Done closes the window.  The error-list
// window (QLXLogErr.h) is built on the same thread class.
#pragma once

#include <atomic>
#include <cstdarg>
#include <mutex>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXThread.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgText.h"

// The window thread shared by the four windows.  The dialog belongs to the
// window thread; the caller reaches it only inside WithDialog, which holds
// the lock the window thread takes (pumping) before it deletes the dialog.
class QLXThrWindow : public QLXThread {
public:
    QLXThrWindow(const QLXString& tTitle, const TCHAR* pLocation, const TCHAR* pTimerAlloc, const TCHAR* pTimerFree,
                 bool bQuitEnds);
    ~QLXThrWindow() override;

    void Run() override;
    bool IsReady() const noexcept { return bReady.load(); }
    // Waits up to iMilliseconds for the window to be ready, the thread to
    // end or a message of uWake's kinds for the caller's thread, whichever
    // comes first.
    void ReadyWait(DWORD iMilliseconds, DWORD uWake) noexcept;
    void Close(bool bFlag);
    void TitleSet(const TCHAR* pText);
    // The dialog's window; -1 while there is no dialog, 0 before its window exists.
    HWND WindowHandle() noexcept;

    template <class F>
    void WithDialog(F&& f)
    {
        std::lock_guard<std::mutex> guard(mDialog);
        if (QLXDlg* p = pDialog.load())
            f(p);
    }

protected:
    virtual QLXDlg* MakeDialog() = 0;
    virtual void LoopDone() {}

    QLXString tTitle;

private:
    void DropDialog() noexcept;
    void Pump(HWND h, bool& bQuitSeen);

    const TCHAR* pLocation;
    const TCHAR* pTimerAlloc;
    const TCHAR* pTimerFree;
    bool bQuitEnds;
    std::atomic<bool> bReady{false};
    std::atomic<bool> bClosing{false};
    std::atomic<QLXDlg*> pDialog{nullptr};
    std::mutex mDialog;
    // Set by Close: the window thread's wait ends at once and it closes the
    // window, instead of finding the flag after its next quiet interval.
    HANDLE hWake = nullptr;
    // Set with bReady: a caller waiting for the window wakes as it is shown.
    HANDLE hReady = nullptr;
};

// The dialogs of the window threads: modeless, owned by the program's main
// window (QLXThrWindowOwnerSet), placed where the system likes.
//
// What the caller's thread changes (a step, a status text, a title) it
// stores under mChanges and the window's thread is told without the caller
// waiting for it: a message to another thread's window and its answer cost
// the caller more than its work on a row, and every control would draw
// itself while the caller waited.  The window's thread puts the latest
// values into the controls when it next answers, and once more as soon as
// its fields are first set (for what came while it was building them).
// What a caller reads of the window afterwards, by messages, comes after it.
class QLXThrDlg : public QLXDlg {
public:
    explicit QLXThrDlg(const QLXString& tTitle);
    HWND CreateNonModal(const void* pTemplate, HWND hOwner, QLXDlg* pDialog) override;
    bool IsInitialised() const noexcept { return bInitialised.load(); }
    INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Caller's thread: the window's new title.
    void TitleChange(const TCHAR* pText);

protected:
    // Caller's thread, after storing under mChanges: tells the window's
    // thread once for any number of changes that come before it answers.
    void ChangesPost() noexcept;
    // Window's thread: ChangesApply with mChanges held; the end of every
    // InitFields override, after bInitialised is set.
    void ChangesShow();
    // Window's thread, mChanges held: the stored values into the controls.
    virtual void ChangesApply();

    QLXString tTitleKept;
    std::atomic<bool> bInitialised{false};
    std::mutex mChanges;

private:
    QLXString tTitleNew;
    bool bTitleNew = false;
    std::atomic<bool> bChangesPosted{false};
};

class DlgProgress : public QLXThrDlg {
public:
    explicit DlgProgress(const QLXString& tTitle);
    void Init() override;
    void InitFields() override;
    void Set(int iPosition, int iTotal, const TCHAR* pText);
    const TCHAR* Text() const noexcept { return text; }

protected:
    void ChangesApply() override;

    TCHAR text[4096] = {0};
    QLXDlgText* pText = nullptr;
    QLXDlgProgressBar* pBar = nullptr;
};

class ThrProgress : public QLXThrWindow {
public:
    explicit ThrProgress(const QLXString& tTitle);
    void Set(int iPosition, int iTotal, const TCHAR* pText);

protected:
    QLXDlg* MakeDialog() override;
};

class DlgStatus : public QLXThrDlg {
public:
    explicit DlgStatus(const QLXString& tTitle);
    void Init() override;
    void InitFields() override;
    void Set(const TCHAR* pText);

protected:
    void ChangesApply() override;

    TCHAR text[4096] = {0};
};

class ThrStatus : public QLXThrWindow {
public:
    explicit ThrStatus(const QLXString& tTitle);
    void Set(const TCHAR* pText);

protected:
    QLXDlg* MakeDialog() override;
};

class DlgProgress2 : public QLXThrDlg {
public:
    explicit DlgProgress2(const QLXString& tTitle);
    void Init() override;
    void InitFields() override;
    void ProgressSet(UINT uIndex, int iPosition, int iTotal, const TCHAR* pText);

protected:
    UINT iFields = 2;
    TCHAR text[2][4096] = {{0}, {0}};
    QLXDlgText* pText[2] = {nullptr, nullptr};
    QLXDlgProgressBar* pBar[2] = {nullptr, nullptr};
};

class ThrProgress2 : public QLXThrWindow {
public:
    explicit ThrProgress2(const QLXString& tTitle);
    void Set(UINT uIndex, int iPosition, int iTotal, const TCHAR* pText);

protected:
    QLXDlg* MakeDialog() override;
};

// Progress window.
void QLXProgress(int iPosition, int iTotal, const TCHAR* pFormat, ...);
void QLXProgressVA(int iPosition, int iTotal, const TCHAR* pFormat, va_list args);
void QLXProgressTitle(const TCHAR* pFormat, ...);
int QLXProgressNest(bool bRaise);
int QLXProgressDone();

// One operation's progress window: a window the operation opened (none was
// open when the scope began, and no level holds it) closes when the scope
// ends, also on a failure; a window opened by a caller around it stays.
class QLXProgressScope {
public:
    QLXProgressScope() noexcept;
    ~QLXProgressScope();
    QLXProgressScope(const QLXProgressScope&) = delete;
    QLXProgressScope& operator=(const QLXProgressScope&) = delete;

private:
    bool bOpenBefore;
};

// Status window.
void QLXStatus(const TCHAR* pFormat, ...);
void QLXStatusTitle(const TCHAR* pFormat, ...);
int QLXStatusNest(bool bRaise);
int QLXStatusDone();
// The width in force; a width above 0 replaces it for the next window.
int QLXStatusWidth(int iWidth);

// Two-field progress window.
void QLXProgress2(UINT uField, int iPosition, int iTotal, const TCHAR* pFormat, ...);
void QLXProgress2VA(UINT uField, int iPosition, int iTotal, const TCHAR* pFormat, va_list args);
void QLXProgress2Title(const TCHAR* pFormat, ...);
int QLXProgress2Nest(bool bRaise);
int QLXProgress2Done();

// The windows' handles while they are open (null otherwise), for their owners and tests.
HWND QLXProgressWindow() noexcept;
HWND QLXStatusWindow() noexcept;
HWND QLXProgress2Window() noexcept;

// Start-up: the user-interface thread (the only one that may call the front
// ends; by default the first that does), the main window that owns the
// windows, and the file layer's progress hook filled in.
void QLXThrWindowsInstall(HWND hMainWindow);
void QLXThrWindowOwnerSet(HWND hOwner) noexcept;
HWND QLXThrWindowOwner() noexcept;

// Test seam: runs on the window thread with each new dialog before it is
// built; a throw there makes the window fail to build.
using QLXThrWindowBuildHook = void (*)(QLXDlg* pDialog);
QLXThrWindowBuildHook QLXThrWindowBuildHookSet(QLXThrWindowBuildHook pHook) noexcept;

// What the front ends share: nesting, the window thread and the title.
struct QLXThrFront {
    explicit QLXThrFront(const TCHAR* pDefaultTitle) noexcept;
    virtual ~QLXThrFront();
    QLXThrFront(const QLXThrFront&) = delete;
    QLXThrFront& operator=(const QLXThrFront&) = delete;

    // True when the call may go on (the user-interface thread).
    static bool CallerOk(const TCHAR* pLocation) noexcept;
    // Opens the window when there is none; false when it could not be made.
    bool Open(QLXThrWindow* (*pMake)(const QLXString& tTitle), bool bTrace, bool bPumpAvail);
    int Nest(bool bRaise) noexcept;
    // Closes the window when the level is 0 or below; the level.
    int Done() noexcept;
    void Shut() noexcept;

    QLXCriticalSection cs; // the front ends are used by one thread; nothing enters it
    int iNest = 0;
    QLXThrWindow* pThread = nullptr;
    QLXString tTitle;
    const TCHAR* pDefault;
};
