// What the toolkit's tests share: the application object, small controls
// bound to buffers, a dialog with hooks, the modal seam answered by a
// function, and a log sink that records.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"
#include "tests/support/QLXTestSupport.h"

namespace qlxui {

// Lines logged through QLXErrorLogQuiet while a LogCapture lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<QLXString> Lines() const;
};

// The application object (made once, kept for the process), a watchdog on
// every modal dialog, and a clean message queue after each test.  A dialog
// the watchdog had to end fails the test that left it open.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    int iWatchdogBefore = 0;
};

// Removes the quit message and anything else waiting on this thread's queue.
bool DrainQueue();

// Runs this thread's messages until fDone answers true or the time is up;
// answers fDone's last word.  For work a timer does: a timer is due 10 ms
// at the soonest, so one drain of the queue may come before it.
bool PumpUntil(const std::function<bool()>& fDone, DWORD iMilliseconds = 5000);

// While alive, every modal dialog of the process is handed to fAnswer once it
// is up; the watchdog ends a dialog left open.
class ModalAnswer {
public:
    using Fn = std::function<void(QLXDlg* pDialog, HWND hWnd)>;
    explicit ModalAnswer(Fn fAnswer, UINT iWatchdogMs = 8000);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

private:
    static void Thunk(QLXDlg* pDialog, HWND hWnd, void* pContext);
    Fn fAnswer;
    QLXDlgModalSeam tPrevious;
};

// A one-line edit bound to a caller's buffer; empty text does not validate.
class TestEdit : public QLXDlgItem {
public:
    TestEdit(TCHAR* pBuffer, size_t iSize, short cx = 60);
    bool IsANSIControl() override { return sizeof(TCHAR) == 1; }
    bool ValueSet(bool bFlag) override;
    void ValueGet() override;
    bool Validate(bool bShow) override;

    TCHAR* pValue;
    size_t iValueSize;
    int iValidateFails = 0;
};

// A push button: runs fClick, then, when it ends the dialog, stores,
// validates (for a non-zero result) and ends it.
class TestButton : public QLXDlgItem {
public:
    TestButton(const TCHAR* pCaption, std::function<void()> fOnClick = {}, bool bEndsDialog = true,
               INT_PTR iEndResult = IDOK);
    bool IsANSIControl() override { return sizeof(TCHAR) == 1; }
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // What a click sends to the dialog.
    void Click(HWND hDialog);

    std::function<void()> fClick;
    bool bEnds;
    INT_PTR iResult;
};

// A dialog with hooks on InitFields, Term and EndDialog.
class TestDlg : public QLXDlg {
public:
    explicit TestDlg(const TCHAR* pTitle = TEXT("Toolkit Test"), QLXWin* pParent = nullptr)
        : QLXDlg(pTitle, pParent)
    {
    }
    void InitFields() override;
    void Term() override;
    bool EndDialog(HWND hWnd, INT_PTR iResult) override;

    int iRefuseClose = 0; // Term refuses this many times
    int iEnded = 0;
    std::function<void()> fInitFields;
};

// Shows a modeless dialog and ends its window and controls when it goes out
// of scope.  Declared after the data the controls are bound to, it ends the
// dialog while that data still lives: a control losing the focus as its
// window goes stores into its data.
class ShownDialog {
public:
    explicit ShownDialog(QLXDlg* pDialog);
    ~ShownDialog();
    ShownDialog(const ShownDialog&) = delete;
    ShownDialog& operator=(const ShownDialog&) = delete;

private:
    QLXDlg* pShown;
};

QLXString WindowText(HWND hWnd);

// Answers the error list while alive: when it waits with "Done" enabled,
// "Write ..." saves its lines to a file and "Done" dismisses it.  Stop
// returns the lines of the last list written, without their first field
// (none when no list waited).
class ErrorListAnswer {
public:
    ErrorListAnswer();
    ~ErrorListAnswer();
    ErrorListAnswer(const ErrorListAnswer&) = delete;
    ErrorListAnswer& operator=(const ErrorListAnswer&) = delete;
    std::vector<QLXString> Stop();

private:
    struct State;
    State* p;
};

} // namespace qlxui
