// The session test's fixture: a fresh copy of the sample data written by
// the sample writer, the prefix's settings pointed at it, and the real
// LUMTRAKW.exe started over it and driven from outside.  Every box the
// program shows must be one a row expects: any other fails the row with its
// caption and text, and is answered so the walk goes on.
#pragma once

#include <functional>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include "tests/session/SessionDriver.h"
#include "tests/support/QLXTestSupport.h"

class SessionTest : public testing::Test {
public:
    // The course nodes of the sample, below root, year and instructor.
    static std::vector<QLXString> Course(const TCHAR* pInstructor, const TCHAR* pCourse,
                                         const std::vector<QLXString>& vBelow = {});

protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program (again) and finds its windows; false when it fails.
    bool Start();
    // Ends the program through File > Exit and waits for it.
    void Exit();

    // Selects the node reached by the labels from the root and waits until
    // the program is idle; null (and a failure) when a label is missing.
    HTREEITEM Go(const std::vector<QLXString>& vPath);
    // The pane shown on the right: the tab captions of the visible tab
    // frame, the selected one first ("Edit Student|Assess Student ..."), or
    // "(none)" when no page shows.
    QLXString ShownPanes() const;
    // The visible tab frame of the pane (null: none), a click on one of its
    // tabs, and the visible controls inside it (the pane's page).
    HWND PaneTab() const;
    void ChooseTab(const QLXString& tCaption);
    std::vector<HWND> PaneControls() const;
    // A visible button of the main window by its caption, clicked.
    void Press(const QLXString& tCaption);
    // The control a label names on the shown page.
    HWND Field(const QLXString& tLabel, const TCHAR* pClass = TEXT("Edit")) const;

    // Waits up to iMs for a box whose caption or text holds tWhat; answers
    // it with the button captioned tButton and returns what it said.  Fails
    // when none shows.
    session::Box Expect(const QLXString& tWhat, const QLXString& tButton = TEXT("OK"), DWORD iMs = 10000);
    // Answers every box showing: Box says which button (empty: No, Cancel,
    // OK or Close, the first there is).
    void AnswerAll();
    // The title of a modeless window of the program that a row keeps open
    // (the find window): no box, left alone by AnswerAll.
    QLXString tKeptOpen;
    // A box no row expects: fails the row, naming it.
    virtual QLXString OnBox(const session::Box& rBox);
    // Waits until the program is idle, then AnswerAll.
    void Settle();
    // Waits up to iMs until the program is idle; one that does not come to
    // rest fails the row, naming the step (pAfter), instead of going on as if
    // it were idle.
    static constexpr DWORD kRestMs = 60000;
    bool Rest(const char* pAfter, DWORD iMs = kRestMs);
    // The settings still point at this test's data folder (another program
    // of the prefix may have pointed them elsewhere): a failure when not.
    void SettingsStayOurs();
    // The course file is whole on disk: there, and no temporary file of a
    // save beside it.  A failure naming what is left when not.
    void CourseSaved(const TCHAR* pInstructor, const TCHAR* pFile);
    // A picture of the main window under build/tests/session/.
    void Picture(const TCHAR* pName) const;
    // The same of another window (the desktop: the whole screen).
    void PictureOf(HWND h, const TCHAR* pName) const;
    // Is the window's middle over the main window's middle (within a tenth
    // of the main window's size)?
    bool CentredOverMain(HWND h) const;

    // Answers the save dialog captioned pCaption with the path (typed into its
    // name field, then Save); false, with a failure, when no such dialog shows.
    bool SaveAs(const TCHAR* pCaption, const QLXString& tPath);

    QLXString DataFolder() const { return pData != nullptr ? pData->Path() : tDataFolder; }
    QLXString CoursePath(const TCHAR* pInstructor, const TCHAR* pFile) const;

    // A data folder of the caller's in place of a temporary one (the soak
    // under tools/soak keeps its own beside its run, where a run going on
    // after the Wine server was killed finds it again): set before SetUp.
    // The sample is written into it unless bKeepData says it holds the
    // run's courses already.
    QLXString tDataFolder;
    bool bKeepData = false;
    std::unique_ptr<QLXTestTempDir> pData;
    std::unique_ptr<session::SettingsPointed> pSettings;
    std::unique_ptr<session::Program> pProgram;
    std::unique_ptr<session::Tree> pTree;
    std::unique_ptr<session::Commands> pCommands;
    HWND hMain = nullptr;
    // Start waits for the splash to go (it shows for some seconds, over the
    // main window); a test that works meanwhile through messages and waits
    // for it only before mouse and key input sets this false.
    bool bWaitSplash = true;
    // The program's command line for Start (such as "-ReadOnly").
    QLXString tStartArguments;
};

// Course and year labels of the sample.
namespace sample {
inline const TCHAR* const kYear = TEXT("2026-2027");
inline const TCHAR* const kJones = TEXT("Mary Jones");
inline const TCHAR* const kSmith = TEXT("Tom Smith");
inline const TCHAR* const kWelding = TEXT("Welding I, AM - W1");
inline const TCHAR* const kAutoBody = TEXT("Auto Body Repair, PM - AB2");
} // namespace sample
