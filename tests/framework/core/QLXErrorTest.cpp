/*
 * Checks how errors carry their text, show themselves and pass between handlers, and that the
 * harness reports failures. The thrown errors are pointers to heap objects: handlers on the way
 * may display and rethrow one, and the last catcher ends it with QLXErrorEnd. A QLXTestBoxes
 * object in scope records the message boxes, so a test can count them and compare their text. The
 * last Harness cases start one disabled test in a child process and judge it by its exit code and
 * output.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/core/QLXError.h"
#include "framework/core/QLXMessageBox.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// A procedure boundary as the toolkit's procedures have it: show, rethrow.
void Procedure(void (*pBody)())
{
    try {
        pBody();
    } catch (QLXFatalError* pError) {
        // Display comes before the rethrow, and the bare throw passes on the same pointer, so an
        // outer handler sees an error that already knows it was shown.
        pError->Display();
        throw;
    }
}

void Failing()
{
    // Ownership travels with the pointer: whoever stops the error must pass it to QLXErrorEnd.
    throw new QLXFatalError(TEXT("Test::Failing()"), TEXT("Code %d"), 5);
}

void Nested()
{
    Procedure(&Failing);
}

// The expected caption starts with the full path of the running executable, so it has to be built
// at run time.
QLXString ModuleCaption()
{
    TCHAR path[MAX_PATH * 2];
    ::GetModuleFileName(nullptr, path, MAX_PATH * 2);
    return QLXString(path) + TEXT(" QLXFatalError Exception");
}

} // namespace

TEST(QLXFatalError, CarriesLocationAndFormattedMessage)
{
    QLXFatalError e(TEXT("QLXApp::ExtractResource()"), TEXT("Unable to find resource: %d %s"), 1813, TEXT("SPLASH"));
    EXPECT_EQ(QLXString(TEXT("QLXApp::ExtractResource()")), e.Location());
    EXPECT_EQ(QLXString(TEXT("Unable to find resource: 1813 SPLASH")), e.Message());
    EXPECT_FALSE(e.Displayed());

    QLXFatalErrorUnknown u(TEXT("pBuffer==NULL %d"), 1);
    EXPECT_EQ(QLXString(TEXT("Unknown Function")), u.Location());
    EXPECT_EQ(QLXString(TEXT("pBuffer==NULL 1")), u.Message());
}

TEST(QLXFatalError, ShownOnceThroughNestedHandlers)
{
    QLXTestBoxes boxes;
    QLXFatalError* pCaught = nullptr;
    try {
        // Nesting gives two handlers: the inner Procedure displays and rethrows, then the outer
        // one does the same. With the direct Display call below, that makes three calls for a
        // single expected box.
        Procedure(&Nested);
    } catch (QLXFatalError* pError) {
        pCaught = pError;
    }
    ASSERT_NE(nullptr, pCaught);
    pCaught->Display();
    QLXErrorEnd(pCaught);

    auto shown = boxes.Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(QLXString(TEXT("Test::Failing() - Code 5")), shown[0].tText);
    EXPECT_EQ(ModuleCaption(), shown[0].tCaption);
    EXPECT_EQ(static_cast<UINT>(MB_TASKMODAL | MB_ICONWARNING | MB_OK), shown[0].uType);
    EXPECT_EQ(nullptr, shown[0].hOwner);
}

TEST(QLXFatalError, LongMessageIsCutAndStillShown)
{
    QLXTestBoxes boxes;
    QLXString tLong(5000, TEXT('m'));
    QLXFatalError e(TEXT("L()"), TEXT("%s"), tLong.c_str());
    // The limit covers the message alone. The box text adds the six characters of "L() - " in
    // front, so 4101 characters are expected there.
    EXPECT_EQ(4095u, QLXString(e.Message()).size());
    e.Display();
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(TEXT("L() - ")) + QLXString(4095, TEXT('m')), boxes.Shown()[0].tText);

    // QLXLogError has a smaller limit than QLXFatalError: 1023 characters instead of 4095.
    QLXLogError l(TEXT("L()"), TEXT("%s"), tLong.c_str());
    EXPECT_EQ(1023u, QLXString(l.Message()).size());
}

TEST(QLXFatalError, TwoThreadsKeepTheirOwnMessages)
{
    QLXString a, b;
    // Each thread overwrites its own string on every pass, so the last try, 199, must remain. A
    // message buffer shared between threads could show the other thread's number. The strings are
    // read only after both joins.
    auto body = [](int n, QLXString* pOut) {
        for (int i = 0; i < 200; ++i) {
            try {
                throw new QLXFatalError(TEXT("T()"), TEXT("thread %d try %d"), n, i);
            } catch (QLXFatalError* p) {
                *pOut = p->Message();
                QLXErrorEnd(p);
            }
        }
    };
    std::thread t1(body, 1, &a), t2(body, 2, &b);
    t1.join();
    t2.join();
    EXPECT_EQ(QLXString(TEXT("thread 1 try 199")), a);
    EXPECT_EQ(QLXString(TEXT("thread 2 try 199")), b);
}

TEST(QLXErrorCurrent, PassesErrorsThroughAndWrapsTheRest)
{
    QLXError* p = nullptr;
    try {
        throw new QLXRegError(TEXT("R()"), TEXT("reg %d"), 2);
    } catch (...) {
        // The call receives no exception object, so it must run inside the handler, while the
        // exception is still current.
        p = QLXErrorCurrent(TEXT("Proc()"), TEXT("Uncaught exception"));
    }
    ASSERT_NE(nullptr, dynamic_cast<QLXRegError*>(p));
    QLXErrorEnd(p);

    try {
        // An int is no QLXError, so a new QLXFatalError is expected, carrying the location and
        // text given by the caller.
        throw 42;
    } catch (...) {
        p = QLXErrorCurrent(TEXT("Proc()"), TEXT("Uncaught exception"));
    }
    auto* pFatal = dynamic_cast<QLXFatalError*>(p);
    ASSERT_NE(nullptr, pFatal);
    EXPECT_EQ(QLXString(TEXT("Proc()")), pFatal->Location());
    EXPECT_EQ(QLXString(TEXT("Uncaught exception")), pFatal->Message());
    QLXErrorEnd(p);
}

// The harness proves on itself that a failure fails the run and says where:
// each case runs one disabled test of this executable in a child process.
TEST(Harness, DISABLED_Crashes)
{
    // volatile keeps the compiler from dropping the write through the null pointer, which has to
    // happen for the child to crash.
    volatile int* p = nullptr;
    *p = 1;
}

TEST(Harness, DISABLED_ShowsABoxNobodyExpected)
{
    // No QLXTestBoxes object is in scope here, which is what makes the box unexpected.
    EXPECT_EQ(IDOK, QLXMessageBox(nullptr, TEXT("Nobody asked for this."), TEXT("Harness Caption"), MB_OK));
}

TEST(Harness, DISABLED_WritesAFixtureWhereNoneCanBe)
{
    QLXTestWriteFile(TEXT("Z:\\qlx-no-such-folder\\fixture.bin"), "x");
}

TEST(Harness, ACrashEndsWithTheExceptionCodeABacktraceAndTheTestsName)
{
    QLXTestChildTests child("Harness.DISABLED_Crashes");
    // The child's exit code is the exception code itself, 0xc0000005, the same number the output
    // must print.
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), child.Wait());
    const std::string tOut = child.Output();
    EXPECT_NE(std::string::npos, tOut.find("*** unhandled exception 0xc0000005 at ")) << tOut;
    EXPECT_NE(std::string::npos, tOut.find("*** in test Harness.DISABLED_Crashes")) << tOut;
    // at least the faulting address and one caller, each named by module and offset
    const std::string tModule = sizeof(TCHAR) == 1 ? "test_core_a.exe+0x" : "test_core_w.exe+0x";
    // The module name follows the character width of the build. The second search starts one
    // character past the first hit, so it needs another frame and can't find the same one again.
    const size_t iFirst = tOut.find(tModule);
    ASSERT_NE(std::string::npos, iFirst) << tOut;
    EXPECT_NE(std::string::npos, tOut.find(tModule, iFirst + 1)) << tOut;
}

TEST(Harness, AnUnexpectedBoxOrAnUnwritableFixtureFailsTheTestThatCausedIt)
{
    struct Case {
        const char* pFilter;
        const char* pSaid;
    };
    const Case cases[] = {
        {"Harness.DISABLED_ShowsABoxNobodyExpected",
         "unexpected message box (flags 0x0) \"Harness Caption\": \"Nobody asked for this.\""},
        {"Harness.DISABLED_WritesAFixtureWhereNoneCanBe",
         "cannot create the fixture Z:\\qlx-no-such-folder\\fixture.bin: error 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pFilter);
        QLXTestChildTests child(c.pFilter);
        // Exit code 1 is what a Google Test run returns after a failed test, which tells this
        // ending apart from a crash.
        EXPECT_EQ(1u, child.Wait());
        const std::string tOut = child.Output();
        EXPECT_NE(std::string::npos, tOut.find(c.pSaid)) << tOut;
        EXPECT_NE(std::string::npos, tOut.find(std::string("[  FAILED  ] ") + c.pFilter)) << tOut;
    }
}
