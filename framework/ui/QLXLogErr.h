// The error-list window: a text line with a bar, a list of numbered error
// lines, a Cancel button that becomes Done when the operation has finished
// and a "Write ..." button that saves the lines as UTF-16 text and opens the
// file.  At the end the caller waits for Done unless no line was added.
#pragma once

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <vector>

#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXProgress.h"

class DlgLogErrList : public QLXDlgListView {
public:
    DlgLogErrList();
    void Init() override;
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    // The lines are shared by the caller, which appends, and the window
    // thread, which draws and writes them: one lock, never held while a
    // message is sent.
    void AddLine(const TCHAR* pText);
    void LinesClear();
    std::vector<QLXString> Lines() const;

protected:
    mutable std::mutex mLines;
    std::vector<QLXString> vLines;
};

class DlgLogErrCancel : public QLXDlgButton {
public:
    explicit DlgLogErrCancel(std::atomic<bool>* pDone);
    void Click() override;
    void SetDone();

protected:
    std::atomic<bool>* pDone;
    bool bArmed = true;
};

class DlgLogErrWrite : public QLXDlgButton {
public:
    explicit DlgLogErrWrite(DlgLogErrList* pList);
    void Click() override;

protected:
    DlgLogErrList* pList;
};

class DlgLogErr : public DlgProgress {
public:
    explicit DlgLogErr(const QLXString& tTitle);
    void Init() override;
    void InitFields() override;
    void AddLine(const TCHAR* pText);
    void Clear();
    void Finish();
    bool IsDone() const noexcept { return bDone.load(); }
    void WriteEnable(bool bShow);
    DlgLogErrList* List() const noexcept { return pList; }
    // Widens the window and its list so that the title and the line show
    // whole, within the screen's work area; never narrows them.
    void Fit(const TCHAR* pLine);

protected:
    DlgLogErrList* pList = nullptr;
    DlgLogErrCancel* pCancel = nullptr;
    std::atomic<bool> bDone{false};
    int iCount = 0;
    DlgLogErrWrite* pWrite = nullptr;
};

class ThrLogErr : public QLXThrWindow {
public:
    explicit ThrLogErr(const QLXString& tTitle);
    void Set(int iPosition, int iTotal, const TCHAR* pText);
    // False when there is no dialog to take the line.
    bool AddLine(const TCHAR* pText);
    // The window as wide as its title (after TitleSet).
    void FitTitle();
    void Clear();
    void Finish();
    bool IsDone();
    void WriteEnable(bool bShow);

protected:
    QLXDlg* MakeDialog() override;
    void LoopDone() override;
};

void QLXLogErr(const TCHAR* pFormat, ...);
void QLXLogErr2(const TCHAR* pFormat, ...);
void QLXLogErrVA(const TCHAR* pFormat, va_list args);
void QLXLogErrProgress(int iPosition, int iTotal, const TCHAR* pFormat, ...);
void QLXLogErrProgressVA(int iPosition, int iTotal, const TCHAR* pFormat, va_list args);
void QLXLogErrTitle(const TCHAR* pFormat, ...);
void QLXLogErrTitleVA(const TCHAR* pFormat, va_list args);
int QLXLogErrNest(bool bRaise);
void QLXLogErrDone();
void QLXLogErrClose();
void QLXLogErrClear();
void QLXLogErrWriteEnable(bool bShow);
HWND QLXLogErrWindow() noexcept;

// The "Write ..." button asks for a file name and opens the written file
// through these; the defaults are the common save dialog and ShellExecute.
// An empty name means the user cancelled.
using QLXLogErrSaveNameHook = QLXString (*)(HWND hOwner, const TCHAR* pInitialName);
using QLXLogErrShellOpenHook = HINSTANCE (*)(HWND hOwner, const TCHAR* pVerb, const TCHAR* pFile,
                                             const TCHAR* pParameters, const TCHAR* pDirectory, int iShow);
QLXLogErrSaveNameHook QLXLogErrSaveNameHookSet(QLXLogErrSaveNameHook pHook) noexcept;
QLXLogErrShellOpenHook QLXLogErrShellOpenHookSet(QLXLogErrShellOpenHook pHook) noexcept;
