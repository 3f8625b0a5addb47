/*
 * Checks how failing start-up steps are caught and told to the user. A sink installed for the
 * length of each test gathers log lines in one shared vector, so that their exact text, order and
 * number can be compared. QLXRunLogged logs a failure at once and returns false, while
 * QLXStartupStep holds the first failure back until QLXStartupFailed is asked and logs later ones
 * as they come.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStartup.h"
#include "tests/support/QLXTestSupport.h"

namespace {

std::vector<QLXString> gLogged;

void RecordingSink(const TCHAR* pLocation, const TCHAR* pMessage)
{
    gLogged.push_back(QLXString(pLocation) + TEXT(": ") + pMessage);
}

// Records what reaches the log while it lives.
class LogRecorder {
public:
    LogRecorder() : pOld(QLXErrorLogSinkSet(&RecordingSink)) { gLogged.clear(); }
    // Puts back the sink found at construction, so nothing logged after the test lands in gLogged.
    ~LogRecorder() { QLXErrorLogSinkSet(pOld); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

private:
    QLXErrorLogSink pOld;
};

} // namespace

TEST(QLXRunLogged, AFailingStepIsLoggedAndStopsNothing)
{
    LogRecorder log;
    int iAfter = 0;
    EXPECT_TRUE(QLXRunLogged(TEXT("Step()"), [&] { ++iAfter; }));
    EXPECT_FALSE(QLXRunLogged(TEXT("Step()"), [] {
        throw new QLXFatalError(QLXCode(5), TEXT("Inner()"), TEXT("Unable to close: %d"), 5);
    }));
    EXPECT_FALSE(QLXRunLogged(TEXT("Other()"), [] { throw 42; }));
    ++iAfter;
    EXPECT_EQ(2, iAfter);
    // The step that succeeded adds no line, so two failures give two entries.
    ASSERT_EQ(2u, gLogged.size());
    // The thrown error keeps its own location; anything else is named after the step.
    EXPECT_EQ(QLXString(TEXT("Inner(): Unable to close: 5")), gLogged[0]);
    EXPECT_EQ(QLXString(TEXT("Other(): Uncaught exception")), gLogged[1]);
}

TEST(QLXStartup, TheFirstFailureIsReportedAtTheEntryAndLaterOnesAreLogged)
{
    LogRecorder log;
    QLXTestBoxes boxes;
    EXPECT_FALSE(QLXStartupFailed());
    EXPECT_TRUE(QLXStartupStep(TEXT("Statics"), [] {}));
    EXPECT_FALSE(QLXStartupStep(TEXT("Statics"), [] {
        throw new QLXFatalError(QLXCode(ERROR_ACCESS_DENIED), TEXT("QLXAppMutex::QLXAppMutex()"),
                                TEXT("Unexpected Mutex Error: %d"), 5);
    }));
    EXPECT_FALSE(QLXStartupStep(TEXT("Statics"), [] { throw 1; }));
    // The access-denied failure came first but is still held; only the thrown 1 is logged. The
    // held one becomes gLogged[1] when QLXStartupFailed() reports it below.
    ASSERT_EQ(1u, gLogged.size());
    EXPECT_EQ(QLXString(TEXT("Statics: Uncaught exception")), gLogged[0]);
    EXPECT_TRUE(boxes.Shown().empty());

    EXPECT_TRUE(QLXStartupFailed());
    ASSERT_EQ(2u, gLogged.size());
    EXPECT_EQ(QLXString(TEXT("QLXAppMutex::QLXAppMutex(): Unexpected Mutex Error: 5")), gLogged[1]);
    auto shown = boxes.Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(QLXString(TEXT("QLXAppMutex::QLXAppMutex() - Unexpected Mutex Error: 5")), shown[0].tText);
    // Reported once.
    EXPECT_FALSE(QLXStartupFailed());
    EXPECT_EQ(nullptr, QLXStartupFailureTake());
}
