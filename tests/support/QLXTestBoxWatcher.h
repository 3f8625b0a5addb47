// Message boxes and dialogs of another process, on the test display: finds
// them as they appear, records caption and text and presses the button the
// test names.  A box that no test waits for, or none in time, fails the test.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "framework/core/QLXString.h"

class QLXTestBoxWatcher {
public:
    struct Box {
        HWND hWnd = nullptr;
        QLXString tCaption;
        QLXString tText;  // the texts of its static controls, one line each
    };

    // The process's dialogs open already (a splash window) are not watched.
    explicit QLXTestBoxWatcher(DWORD dwProcessId) : dwProcess(dwProcessId), vSeen(Open()) {}
    // Fails the test for every box of the process still open that no test
    // waited for.
    ~QLXTestBoxWatcher();
    QLXTestBoxWatcher(const QLXTestBoxWatcher&) = delete;
    QLXTestBoxWatcher& operator=(const QLXTestBoxWatcher&) = delete;

    // The next box of the process not yet seen, waited for at most
    // iMilliseconds; the running test fails when none comes (hWnd null).
    Box Next(DWORD iMilliseconds = 30000);
    // Presses the button iId (IDOK, IDCANCEL...) of a box found by Next and
    // waits until the box is gone; fails the test when it stays.
    void Press(const Box& rBox, int iId);
    // Fails the test when the process shows a box within iMilliseconds.
    void ExpectNone(DWORD iMilliseconds);

private:
    std::vector<HWND> Open() const;

    DWORD dwProcess;
    std::vector<HWND> vSeen;
};
