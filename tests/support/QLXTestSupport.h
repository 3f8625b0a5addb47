// What every test executable shares: fixtures, temporary folders, the
// message-box seam answered by the test, and child processes.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/QLXError.h"
#include "framework/core/QLXString.h"

// Full path of a fixture kept beside the tests: rel is relative to tests/,
// such as TEXT("framework/files/quoted.csv").  The harness hands the root in QLX_FIXTURES.
QLXString QLXTestFixture(const TCHAR* pRelative);

// A new empty folder under %TEMP%, removed with its contents at the end of scope.
class QLXTestTempDir {
public:
    QLXTestTempDir();
    ~QLXTestTempDir();
    QLXTestTempDir(const QLXTestTempDir&) = delete;
    QLXTestTempDir& operator=(const QLXTestTempDir&) = delete;

    const QLXString& Path() const { return tPath; }
    // Path of a name inside the folder.
    QLXString operator/(const QLXString& tName) const { return tPath + TEXT("\\") + tName; }

private:
    QLXString tPath;
};

// A name unique to this process and call, for registry keys and kernel objects.
QLXString QLXTestUniqueName(const TCHAR* pPrefix);

// The named values of a key of HKEY_CURRENT_USER as they are now, of
// whatever kind and size, put back so when it goes (a value that was not
// there is deleted): a test that points shared settings elsewhere leaves
// them as it found them, numbers as numbers.
class QLXTestValuesKept {
public:
    QLXTestValuesKept(const TCHAR* pKey, std::vector<const TCHAR*> vNames);
    ~QLXTestValuesKept();
    QLXTestValuesKept(const QLXTestValuesKept&) = delete;
    QLXTestValuesKept& operator=(const QLXTestValuesKept&) = delete;

    // The key, open for writing (null when it could not be made).
    HKEY Key() const { return hKey; }
    // A text value set while alive.
    void Set(const TCHAR* pName, const QLXString& tText) const;

private:
    struct Saved {
        const TCHAR* pName;
        DWORD dwType;
        std::vector<BYTE> vData;
        bool bPresent;
    };
    HKEY hKey = nullptr;
    std::vector<Saved> vSaved;
};

// Makes the framework see this Windows version (QLXAppVersionInject) until
// QLXAppVersionInject(nullptr).
void QLXTestVersionInject(DWORD dwPlatform, DWORD dwMajor, DWORD dwMinor, DWORD dwBuild = 0);

// Writes and reads whole files as bytes.  A file that cannot be written
// fails the running test, naming the path and the OS code.
void QLXTestWriteFile(const QLXString& tPath, const std::string& bytes);
// What the screen shows of a window, frame included, as a 24-bit bitmap file;
// the window's messages are pumped first so every control has painted.
bool QLXTestSaveWindowPicture(HWND hWnd, const QLXString& tPath);
// A PNG beside a bitmap file through ImageMagick's convert, when there is
// one (Wine starts Unix programs); false without it.
bool QLXTestPngFromBitmap(const QLXString& tBitmap, const QLXString& tPng);
std::string QLXTestReadFile(const QLXString& tPath);
// A text in the 8-bit characters of the ANSI code page (program arguments, paths).
std::string QLXTestNarrow(const QLXString& t);
bool QLXTestFileExists(const QLXString& tPath);
// One frame of a backtrace: the address, its module and the offset in it.
void QLXTestPrintAddress(const void* p);
// From now on a test of this process that runs longer than iSeconds prints
// its name and where its thread waits, and ends the process (status 4).
// Called by the thread that runs the tests, before they run.
void QLXTestWatchStart(int iSeconds);
// Whether the tests run under Wine, which answers some calls otherwise than
// Windows (a case table marks where).
bool QLXTestUnderWine();

// While alive, every message box goes to this object: it records what was
// asked and answers from the script (then the default answer).
class QLXTestBoxes {
public:
    struct Box {
        HWND hOwner;
        QLXString tText;
        QLXString tCaption;
        UINT uType;
    };

    explicit QLXTestBoxes(int iDefaultAnswer = IDOK);
    ~QLXTestBoxes();
    QLXTestBoxes(const QLXTestBoxes&) = delete;
    QLXTestBoxes& operator=(const QLXTestBoxes&) = delete;

    // Answers for the next boxes, in order.
    void Script(std::vector<int> vAnswers);
    std::vector<Box> Shown() const;
    size_t Count() const;
    void Clear();
};

// Child processes: a test registers a body by name with QLXTEST_CHILD and
// starts it as a second process of the same test executable.
using QLXTestChildBody = int (*)(const std::vector<std::string>& vArgs);
bool QLXTestChildRegister(const char* pName, QLXTestChildBody pBody);
#define QLXTEST_CHILD(name)                                                               \
    static int QLXTestChild_##name(const std::vector<std::string>& vArgs);               \
    static const bool bQLXTestChildRegistered_##name = QLXTestChildRegister(#name, &QLXTestChild_##name); \
    static int QLXTestChild_##name([[maybe_unused]] const std::vector<std::string>& vArgs)

class QLXTestChild {
public:
    // With bCaptureOutput the child's standard output and error go to a
    // file that Output() reads once the child has ended.
    QLXTestChild(const char* pName, const std::vector<std::string>& vArgs = {}, bool bCaptureOutput = false);
    ~QLXTestChild();
    QLXTestChild(const QLXTestChild&) = delete;
    QLXTestChild& operator=(const QLXTestChild&) = delete;

    // Waits for the child to end (at most iMilliseconds) and returns its exit
    // code, or STILL_ACTIVE when it is still running.
    DWORD Wait(DWORD iMilliseconds = 60000);
    void Kill();
    HANDLE Process() const { return hProcess; }
    std::string Output() const;

private:
    HANDLE hProcess = nullptr;
    QLXString tOutput;
};

// The test executable itself run as a child on the named tests (a GoogleTest
// filter; disabled tests included), its output captured: how the harness
// shows on itself that a failing or crashing test fails the run.
class QLXTestChildTests : public QLXTestChild {
public:
    explicit QLXTestChildTests(const char* pFilter) : QLXTestChild("gtest", {pFilter}, true) {}
};

// The messages a window received, compared with a table in order, as
// conformance tests of window systems do.  Only the messages the table names
// are compared, so unrelated traffic does not break the order check; a row
// flagged Optional may be missing, a row flagged WParam also compares wParam.
struct QLXTestMsg {
    enum : unsigned { Optional = 1, WParam = 2 };
    UINT uMsg;
    unsigned uFlags = 0;
    WPARAM wParam = 0;
};

class QLXTestMsgRecorder {
public:
    void Record(UINT uMsg, WPARAM wParam) { vSeen.push_back({uMsg, 0, wParam}); }
    void Clear() { vSeen.clear(); }
    const std::vector<QLXTestMsg>& Seen() const { return vSeen; }
    // Success when the recorded messages named by vExpected come in its order.
    testing::AssertionResult Matches(const std::vector<QLXTestMsg>& vExpected) const;

private:
    std::vector<QLXTestMsg> vSeen;
};

// Runs the child named on the command line; used by the test main.
int QLXTestRunChild(const char* pName, int argc, char** argv);

// An event shared with a child process: named so both can open it.
class QLXTestEvent {
public:
    explicit QLXTestEvent(const QLXString& tName);
    ~QLXTestEvent();
    void Set();
    bool Wait(DWORD iMilliseconds);

private:
    HANDLE hEvent = nullptr;
};

// What a call threw: location, message and OS code of the QLXError (the
// error is deleted), or bThrown false when it returned normally.
struct QLXTestError {
    bool bThrown = false;
    QLXString tLocation;
    QLXString tMessage;
    DWORD iCode = 0;

    // "location|message", or pNothing when nothing was thrown.  Out of line:
    // inlined over a short literal, GCC 12 warns of a copy it never makes.
    QLXString Text(const TCHAR* pNothing = TEXT("(nothing thrown)")) const;
};

template <class F>
QLXTestError QLXTestCatch(F&& f)
{
    QLXTestError r;
    try {
        f();
    } catch (QLXError* pError) {
        r.bThrown = true;
        r.tLocation = pError->Location();
        r.tMessage = pError->Message();
        r.iCode = pError->Code();
        QLXErrorEnd(pError);
    }
    return r;
}

// QLXTestCatch(f).Text(pNothing): "location|message" of what f threw.
template <class F>
QLXString QLXTestThrown(F&& f, const TCHAR* pNothing = TEXT("(nothing thrown)"))
{
    return QLXTestCatch(std::forward<F>(f)).Text(pNothing);
}

// The encodings a text file arrives in: UTF-8 with and without its mark,
// UTF-16 either way round (with the mark) and the system's ANSI code page.
enum class QLXTestEncoding { UTF8Mark, UTF8, UTF16LE, UTF16BE, ANSI };
const char* QLXTestEncodingName(QLXTestEncoding e);
// The bytes of a text in an encoding, its mark first where it has one.
// ANSI: the code page's bytes ('?' for a character it lacks).
std::string QLXTestEncode(const std::wstring& t, QLXTestEncoding e);
// Whether every character of the text has a byte form of its own in the
// ANSI code page (no best fit, no default character).
bool QLXTestFitsANSI(const std::wstring& t);
// Names and texts beyond ASCII, as imports and reports must keep them.
const std::vector<std::wstring>& QLXTestNamesBeyondASCII();
const std::vector<std::wstring>& QLXTestTaskTextsBeyondASCII();
