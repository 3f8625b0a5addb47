// What every test executable shares: fixtures, temporary folders, the
// message-box seam answered by the test, and child processes.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// Writes and reads whole files as bytes.
void QLXTestWriteFile(const QLXString& tPath, const std::string& bytes);
// What the screen shows of a window, frame included, as a 24-bit bitmap file;
// the window's messages are pumped first so every control has painted.
bool QLXTestSaveWindowPicture(HWND hWnd, const QLXString& tPath);
std::string QLXTestReadFile(const QLXString& tPath);
bool QLXTestFileExists(const QLXString& tPath);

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
    QLXTestChild(const char* pName, const std::vector<std::string>& vArgs = {});
    ~QLXTestChild();
    QLXTestChild(const QLXTestChild&) = delete;
    QLXTestChild& operator=(const QLXTestChild&) = delete;

    // Waits for the child to end (at most iMilliseconds) and returns its exit
    // code, or STILL_ACTIVE when it is still running.
    DWORD Wait(DWORD iMilliseconds = 60000);
    void Kill();
    HANDLE Process() const { return hProcess; }

private:
    HANDLE hProcess = nullptr;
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

// Runs f and returns "location|message" of the QLXError it throws (the error
// is deleted), or pNothing when it returns normally.
template <class F>
QLXString QLXTestThrown(F f, const TCHAR* pNothing = TEXT("(nothing thrown)"))
{
    try {
        f();
    } catch (QLXError* pError) {
        QLXString t = QLXString(pError->Location()) + TEXT("|") + pError->Message();
        delete pError;
        return t;
    }
    return pNothing;
}
