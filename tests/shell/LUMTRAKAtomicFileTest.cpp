// The course-write bracket while another process holds the semaphore: the
// wait shows with a Cancel button, a cancelled begin holds nothing, and an
// end gives back only what its begin took.
#include <thread>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "shell/services/LUMTRAKAtomicFile.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "tests/nav/LUMNavTestWindow.h"

namespace lumtrakatomictest {

QLXTEST_CHILD(HoldCourseWrites)
{
    QLXSemaphore& s = LUMTRAKAtomicFileSemaphore();
    if (!s.GrabTimeout(10000))
        return 2;
    QLXTestEvent held(QLXStringFromW(QLXStringFromANSI(vArgs.at(0))));
    QLXTestEvent done(QLXStringFromW(QLXStringFromANSI(vArgs.at(1))));
    held.Set();
    done.Wait(60000);
    // Given back before the end: a semaphore left taken would stay taken.
    s.Release();
    return 0;
}

struct Seen {
    int iShown = 0;
    int iClosed = 0;
    int iAsked = 0;
    int iCancelAfter = 1000000;
    QLXString tTitle;
};
Seen* pSeen = nullptr;

class ProgressRecorder {
public:
    explicit ProgressRecorder(Seen& r)
    {
        pSeen = &r;
        QLXFileProgressHook h;
        h.pShow = [](const TCHAR* pTitle, bool) {
            ++pSeen->iShown;
            pSeen->tTitle = pTitle;
        };
        h.pCancelled = [] { return ++pSeen->iAsked >= pSeen->iCancelAfter; };
        h.pClose = [] { ++pSeen->iClosed; };
        previous = QLXFileProgressHookSet(&h);
        iShowAfter = lumtrakAtomicFileShowAfter(200);
    }
    ~ProgressRecorder()
    {
        QLXFileProgressHookSet(&previous);
        lumtrakAtomicFileShowAfter(iShowAfter);
        pSeen = nullptr;
    }

private:
    QLXFileProgressHook previous;
    DWORD iShowAfter = 0;
};

} // namespace lumtrakatomictest

using namespace lumtrakatomictest;

TEST(LUMTRAKAtomicFile, AWaitForAnotherWriterShowsAndCanBeCancelled)
{
    const QLXString tHeld = QLXTestUniqueName(TEXT("held")), tDone = QLXTestUniqueName(TEXT("done"));
    QLXTestEvent held(tHeld), done(tDone);
    QLXTestChild child("HoldCourseWrites", {QLXTestNarrow(tHeld), QLXTestNarrow(tDone)});
    ASSERT_TRUE(held.Wait(30000));
    {
        Seen seen;
        seen.iCancelAfter = 3;
        ProgressRecorder rec(seen);
        const QLXTestError e = QLXTestCatch([] { lumtrakAtomicFile(true, TEXT("LUMNavCourse::SaveSelected()")); });
        EXPECT_EQ(TEXT("lumtrakAtomicFile()|Course Write Cancelled: LUMNavCourse::SaveSelected()"), e.Text());
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), e.iCode);
        EXPECT_EQ(1, seen.iShown);
        EXPECT_EQ(1, seen.iClosed);
        EXPECT_EQ(TEXT("Waiting for Another Program to Finish Writing a Course"), seen.tTitle);
        // The caller's end after a failed begin gives back nothing it did not take.
        lumtrakAtomicFile(false, TEXT("LUMNavCourse::SaveSelected()"));
        EXPECT_FALSE(LUMTRAKAtomicFileSemaphore().GrabTimeout(0)) << "still the other program's";
    }
    {
        // The other writer finishes while the wait is shown: the write goes ahead.
        Seen seen;
        ProgressRecorder rec(seen);
        std::thread t([&] {
            ::Sleep(600);
            done.Set();
        });
        lumtrakAtomicFile(true, TEXT("LUMNavCourse::Select()"));
        t.join();
        EXPECT_EQ(1, seen.iShown);
        EXPECT_EQ(1, seen.iClosed);
        lumtrakAtomicFile(false, TEXT("LUMNavCourse::Select()"));
    }
    EXPECT_EQ(0u, child.Wait(30000));
    EXPECT_TRUE(lumnavtest::SemaphoresFree());
}
