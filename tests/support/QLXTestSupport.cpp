/*
 * Gives tests scoped helpers that change something shared and put it back, plus plain functions
 * for files, encodings and window pictures. Message boxes pass through one handler into
 * mutex-guarded lists that QLXTestBoxes fills with answers and reads back. Child bodies enter a
 * map during static initialization; QLXTestChild then starts the same executable with --qlx-child,
 * and that process finds its body in its own copy of the map. Set-up errors are mostly reported as
 * test failures rather than thrown, so QLXTestChild and QLXTestValuesKept may live on with a null
 * handle, which their other methods test for.
 */
#include "tests/support/QLXTestSupport.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/core/QLXMessageBox.h"

namespace {

// Guards the recorded boxes, the script and the default answer, so a box raised on one thread can
// be recorded while the test reads the list on another.
std::mutex gBoxMutex;
std::vector<QLXTestBoxes::Box> gBoxes;
std::deque<int> gAnswers;
int gDefaultAnswer = IDOK;
// There is one set of these globals per process, so only one QLXTestBoxes may be alive at a time:
// a second would empty the first one's record and overwrite the handler saved here.
QLXMessageBoxHandler gPreviousHandler = nullptr;

// Records the box, then takes the next scripted answer. With a script of IDYES, IDNO and a default
// of IDOK, three boxes are answered Yes, No and OK.
int CapturingBox(HWND hOwner, LPCTSTR pText, LPCTSTR pCaption, UINT uType)
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    gBoxes.push_back({hOwner, pText, pCaption, uType});
    if (!gAnswers.empty()) {
        int r = gAnswers.front();
        gAnswers.pop_front();
        return r;
    }
    return gDefaultAnswer;
}

std::map<std::string, QLXTestChildBody>& Children()
{
    // A local static is built on first use. Registrations run while other translation units
    // initialize their statics, in no fixed order between them, so a map at namespace scope might
    // not exist yet.
    static std::map<std::string, QLXTestChildBody> m;
    return m;
}

// Empties the folder depth first, because RemoveDirectory takes only an empty one. Files get
// normal attributes before deletion, since DeleteFile refuses a read-only file.
void RemoveTree(const QLXString& tPath)
{
    WIN32_FIND_DATA fd;
    HANDLE h = ::FindFirstFile((tPath + TEXT("\\*")).c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            QLXString tName = fd.cFileName;
            // Following these two entries would recurse into the same folder again or climb into
            // its parent.
            if (tName == TEXT(".") || tName == TEXT(".."))
                continue;
            QLXString tFull = tPath + TEXT("\\") + tName;
            // A directory that is a reparse point (a junction or link) is not entered: the branch
            // below removes the link itself, so what it points to outside the tree stays.
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(tFull);
            else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ::RemoveDirectory(tFull.c_str());
            else {
                ::SetFileAttributes(tFull.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFile(tFull.c_str());
            }
        } while (::FindNextFile(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectory(tPath.c_str());
}

} // namespace

QLXString QLXTestFixture(const TCHAR* pRelative)
{
    TCHAR root[MAX_PATH * 2];
    DWORD n = ::GetEnvironmentVariable(TEXT("QLX_FIXTURES"), root, static_cast<DWORD>(QLXCount(root)));
    // The call returns 0 for an unset variable and the needed size for a buffer that is too small,
    // so both cases fall back to the current folder.
    QLXString tRoot = (n > 0 && n < QLXCount(root)) ? QLXString(root) : QLXString(TEXT("."));
    QLXString tRel = pRelative;
    for (auto& c : tRel)
        if (c == TEXT('/'))
            c = TEXT('\\');
    for (auto& c : tRoot)
        if (c == TEXT('/'))
            c = TEXT('\\');
    return tRoot + TEXT("\\") + tRel;
}

QLXString QLXTestError::Text(const TCHAR* pNothing) const
{
    if (bThrown)
        return tLocation + TEXT("|") + tMessage;
    return QLXString(pNothing);
}

QLXString QLXTestUniqueName(const TCHAR* pPrefix)
{
    // The process id separates processes running at once, the tick count a later process given the
    // same id, and the counter two calls within one tick. It is atomic so that threads may ask
    // together.
    static std::atomic<unsigned> counter{0};
    TCHAR buf[256];
    QLXFormat(buf, QLXCount(buf), TEXT("%s-%lu-%lu-%u"), pPrefix, ::GetCurrentProcessId(), ::GetTickCount(),
              counter.fetch_add(1));
    return buf;
}

QLXTestValuesKept::QLXTestValuesKept(const TCHAR* pKey, std::vector<const TCHAR*> vNames)
{
    const LSTATUS r =
        ::RegCreateKeyEx(HKEY_CURRENT_USER, pKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
    if (r != ERROR_SUCCESS) {
        ADD_FAILURE() << "the settings key cannot be opened: error " << r;
        hKey = nullptr;
        return;
    }
    for (const TCHAR* p : vNames) {
        // Only the name's pointer is kept and the destructor uses it again, so the names must
        // outlive this object, as string literals do.
        Saved s{p, REG_NONE, {}, false};
        DWORD n = 0;
        // The first query, without a buffer, yields the type and byte count; the second fetches
        // the bytes. An absent value keeps bPresent false, which tells the destructor to delete
        // whatever the test put there.
        if (::RegQueryValueEx(hKey, p, nullptr, &s.dwType, nullptr, &n) == ERROR_SUCCESS) {
            s.vData.resize(n);
            s.bPresent = ::RegQueryValueEx(hKey, p, nullptr, &s.dwType, s.vData.data(), &n) == ERROR_SUCCESS;
            s.vData.resize(n);
        }
        vSaved.push_back(std::move(s));
    }
}

QLXTestValuesKept::~QLXTestValuesKept()
{
    if (hKey == nullptr)
        return;
    // The raw bytes go back with their saved type, so a REG_DWORD returns as a number and not as
    // text.
    for (const Saved& s : vSaved) {
        if (s.bPresent)
            ::RegSetValueEx(hKey, s.pName, 0, s.dwType, s.vData.data(), static_cast<DWORD>(s.vData.size()));
        else
            ::RegDeleteValue(hKey, s.pName);
    }
    ::RegCloseKey(hKey);
}

void QLXTestValuesKept::Set(const TCHAR* pName, const QLXString& tText) const
{
    // REG_SZ data is measured in bytes with its terminator: "abc" in a UNICODE build is (3 + 1) *
    // 2 = 8 bytes.
    if (hKey != nullptr)
        ::RegSetValueEx(hKey, pName, 0, REG_SZ, reinterpret_cast<const BYTE*>(tText.c_str()),
                        static_cast<DWORD>((tText.size() + 1) * sizeof(TCHAR)));
}

QLXTestTempDir::QLXTestTempDir()
{
    TCHAR temp[MAX_PATH + 1];
    DWORD n = ::GetTempPath(static_cast<DWORD>(QLXCount(temp)), temp);
    QLXString tBase = (n > 0 && n < QLXCount(temp)) ? QLXString(temp) : QLXString(TEXT(".\\"));
    // GetTempPath ends its result with a backslash, as the fallback does, so the name is appended
    // directly.
    tPath = tBase + QLXTestUniqueName(TEXT("qlxtest"));
    if (!::CreateDirectory(tPath.c_str(), nullptr)) {
        const QLXOSCode e = QLXLastError();
        ADD_FAILURE() << "cannot create the test folder " << tPath << ": error " << e.Int();
    }
}

QLXTestTempDir::~QLXTestTempDir()
{
    RemoveTree(tPath);
}

void QLXTestVersionInject(DWORD dwPlatform, DWORD dwMajor, DWORD dwMinor, DWORD dwBuild)
{
    OSVERSIONINFO v{};
    v.dwOSVersionInfoSize = sizeof(v);
    v.dwPlatformId = dwPlatform;
    v.dwMajorVersion = dwMajor;
    v.dwMinorVersion = dwMinor;
    v.dwBuildNumber = dwBuild;
    QLXAppVersionInject(&v);
}

void QLXTestWriteFile(const QLXString& tPath, const std::string& bytes)
{
    HANDLE h = ::CreateFile(tPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const QLXOSCode e = QLXLastError();
        ADD_FAILURE() << "cannot create the fixture " << tPath << ": error " << e.Int();
        return;
    }
    DWORD written = 0;
    // An empty text skips the write: the file was already created with no content, and written ==
    // 0 equals the size, so no failure is reported.
    if (!bytes.empty() && !::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        const QLXOSCode e = QLXLastError();
        ADD_FAILURE() << "cannot write the fixture " << tPath << ": error " << e.Int();
    } else if (written != bytes.size()) {
        ADD_FAILURE() << "short write of the fixture " << tPath << ": " << written << " of " << bytes.size()
                      << " bytes";
    }
    ::CloseHandle(h);
}

std::string QLXTestNarrow(const QLXString& t)
{
#ifdef UNICODE
    return QLXStringToANSI(t);
#else
    return t;
#endif
}

std::string QLXTestReadFile(const QLXString& tPath)
{
    std::string bytes;
    // Sharing for writing and deletion lets a file be read while another process still has it open
    // for output. A file that cannot be opened gives the same empty string as an empty one.
    HANDLE h = ::CreateFile(tPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buf[65536];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof(buf), &got, nullptr) && got > 0)
        bytes.append(buf, got);
    ::CloseHandle(h);
    return bytes;
}

bool QLXTestFileExists(const QLXString& tPath)
{
    // A folder has attributes too, so this is also true for a directory.
    return ::GetFileAttributes(tPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool QLXTestUnderWine()
{
    const HMODULE h = ::GetModuleHandle(TEXT("ntdll.dll"));
    // Wine's ntdll exports this function and that of Windows does not.
    return h != nullptr && ::GetProcAddress(h, "wine_get_version") != nullptr;
}

// The lists and the default are set before the handler goes in, so the first box captured already
// meets a clean record and the new default.
QLXTestBoxes::QLXTestBoxes(int iDefaultAnswer)
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    gBoxes.clear();
    gAnswers.clear();
    gDefaultAnswer = iDefaultAnswer;
    gPreviousHandler = QLXMessageBoxHandlerSet(&CapturingBox);
}

QLXTestBoxes::~QLXTestBoxes()
{
    // The handler goes back first, so later boxes no longer land in the lists emptied below.
    QLXMessageBoxHandlerSet(gPreviousHandler);
    std::lock_guard<std::mutex> lock(gBoxMutex);
    gBoxes.clear();
    gAnswers.clear();
}

void QLXTestBoxes::Script(std::vector<int> vAnswers)
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    // Replaces what is left of an earlier script instead of adding to it.
    gAnswers.assign(vAnswers.begin(), vAnswers.end());
}

std::vector<QLXTestBoxes::Box> QLXTestBoxes::Shown() const
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    // Returns a copy made under the lock, so the caller can walk it while further boxes arrive.
    return gBoxes;
}

size_t QLXTestBoxes::Count() const
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    return gBoxes.size();
}

void QLXTestBoxes::Clear()
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    // Forgets only the boxes shown; scripted answers not yet used stay in line.
    gBoxes.clear();
}

bool QLXTestChildRegister(const char* pName, QLXTestChildBody pBody)
{
    // A second body of the same name replaces the first. The constant result exists so that
    // QLXTEST_CHILD can make the call from a static initializer.
    Children()[pName] = pBody;
    return true;
}

// The test main returns this result, so it becomes the exit code that QLXTestChild::Wait sees in
// the parent; 99 marks an unknown name.
int QLXTestRunChild(const char* pName, int argc, char** argv)
{
    auto it = Children().find(pName);
    if (it == Children().end()) {
        std::fprintf(stderr, "no child body named %s\n", pName);
        return 99;
    }
    std::vector<std::string> vArgs(argv, argv + argc);
    return it->second(vArgs);
}

QLXTestChild::QLXTestChild(const char* pName, const std::vector<std::string>& vArgs, bool bCaptureOutput)
{
    wchar_t exe[MAX_PATH * 2];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --qlx-child ";
    // Widens char by char without a code page, so names and arguments should be plain ASCII.
    // Arguments are put in quotes below but not escaped, so they should hold no quotes: "gtest"
    // with {"A.B"} ends the command in --qlx-child gtest "A.B".
    auto widen = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };
    cmd += widen(pName);
    for (const auto& a : vArgs)
        cmd += L" \"" + widen(a) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    HANDLE hOut = INVALID_HANDLE_VALUE;
    if (bCaptureOutput) {
        TCHAR temp[MAX_PATH + 1];
        DWORD n = ::GetTempPath(static_cast<DWORD>(QLXCount(temp)), temp);
        tOutput = ((n > 0 && n < QLXCount(temp)) ? QLXString(temp) : QLXString(TEXT(".\\"))) +
                  QLXTestUniqueName(TEXT("qlxchild")) + TEXT(".txt");
        // The TRUE makes the handle inheritable. The child receives it only because CreateProcessW
        // below is also told to inherit handles; both are needed.
        SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
        hOut = ::CreateFile(tOutput.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hOut == INVALID_HANDLE_VALUE) {
            const QLXOSCode e = QLXLastError();
            ADD_FAILURE() << "cannot create the child's output file " << tOutput << ": error " << e.Int();
            return;
        }
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = hOut;
        // Output and error share one handle and so one file position: their lines follow each
        // other instead of overwriting.
        si.hStdError = hOut;
    }
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, hence the writable buffer from data().
    if (::CreateProcessW(exe, cmd.data(), nullptr, nullptr, bCaptureOutput ? TRUE : FALSE, 0, nullptr, nullptr, &si,
                         &pi)) {
        ::CloseHandle(pi.hThread);
        hProcess = pi.hProcess;
    } else {
        const QLXOSCode e = QLXLastError();
        ADD_FAILURE() << "cannot start the child " << pName << ": error " << e.Int();
    }
    // The child holds its own inherited copy; the parent's must be closed, or the file could not
    // be deleted while it stayed open.
    if (hOut != INVALID_HANDLE_VALUE)
        ::CloseHandle(hOut);
}

std::string QLXTestChild::Output() const
{
    return tOutput.empty() ? std::string() : QLXTestReadFile(tOutput);
}

QLXTestChild::~QLXTestChild()
{
    if (hProcess != nullptr) {
        // A child still running is ended here. TerminateProcess does not wait for the end, so the
        // wait below follows it: the output file can be deleted only after the child's handle to
        // it is gone.
        if (::WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT)
            ::TerminateProcess(hProcess, 1);
        ::WaitForSingleObject(hProcess, 10000);
        ::CloseHandle(hProcess);
    }
    if (!tOutput.empty())
        ::DeleteFile(tOutput.c_str());
}

// Returns 0xFFFFFFFF when the child never started. A child body should not itself return
// STILL_ACTIVE (259), which would look like a timeout.
DWORD QLXTestChild::Wait(DWORD iMilliseconds)
{
    if (hProcess == nullptr)
        return static_cast<DWORD>(-1);
    if (::WaitForSingleObject(hProcess, iMilliseconds) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = 0;
    ::GetExitCodeProcess(hProcess, &code);
    return code;
}

void QLXTestChild::Kill()
{
    // Wait returns 9 after a kill, unless the child had already ended with a code of its own.
    if (hProcess != nullptr) {
        ::TerminateProcess(hProcess, 9);
        ::WaitForSingleObject(hProcess, 10000);
    }
}

QLXTestEvent::QLXTestEvent(const QLXString& tName)
{
    // Manual reset and initially unset: once set it stays set, so a wait that begins later
    // succeeds too. Whichever process comes second opens the existing event, so either may start
    // first.
    hEvent = ::CreateEvent(nullptr, TRUE, FALSE, tName.c_str());
}

QLXTestEvent::~QLXTestEvent()
{
    if (hEvent != nullptr)
        ::CloseHandle(hEvent);
}

void QLXTestEvent::Set()
{
    ::SetEvent(hEvent);
}

bool QLXTestEvent::Wait(DWORD iMilliseconds)
{
    return ::WaitForSingleObject(hEvent, iMilliseconds) == WAIT_OBJECT_0;
}

bool QLXTestSaveWindowPicture(HWND hWnd, const QLXString& tPath)
{
    RECT r{};
    if (!::GetWindowRect(hWnd, &r))
        return false;
    int cx = r.right - r.left, cy = r.bottom - r.top;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    BITMAPINFO tInfo{};
    tInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    tInfo.bmiHeader.biWidth = cx;
    // A positive height stores the rows bottom-up, the order a bitmap file uses, so the bits can
    // be written out unchanged.
    tInfo.bmiHeader.biHeight = cy;
    tInfo.bmiHeader.biPlanes = 1;
    tInfo.bmiHeader.biBitCount = 24;
    tInfo.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    // GDI draws straight into pBits, possibly in batches, so GdiFlush must run before the bytes
    // are read. The memory belongs to the bitmap, so they are copied before DeleteObject.
    HBITMAP hBitmap = ::CreateDIBSection(hMem, &tInfo, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // Let every control paint before the picture is taken.
    for (int i = 0; i < 10; ++i) {
        MSG tMsg;
        while (::PeekMessage(&tMsg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&tMsg);
            ::DispatchMessage(&tMsg);
        }
        ::Sleep(20);
    }
    // What the screen shows, frame included.
    ::BitBlt(hMem, 0, 0, cx, cy, hScreen, r.left, r.top, SRCCOPY);
    ::GdiFlush();
    // Each row is padded to a multiple of 4 bytes: 101 pixels take 303 bytes, and (303 + 3) with
    // the low two bits cleared gives 304.
    size_t iStride = (static_cast<size_t>(cx) * 3 + 3) & ~static_cast<size_t>(3);
    size_t iImage = iStride * static_cast<size_t>(cy);
    BITMAPFILEHEADER tFile{};
    tFile.bfType = 0x4D42;
    // The pixels start after both headers, at 14 + 40 = 54. A picture of 100 by 50 has rows of 300
    // bytes, 15000 in all, and a file size of 15054.
    tFile.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    tFile.bfSize = static_cast<DWORD>(tFile.bfOffBits + iImage);
    std::string bytes(reinterpret_cast<const char*>(&tFile), sizeof(tFile));
    bytes.append(reinterpret_cast<const char*>(&tInfo.bmiHeader), sizeof(BITMAPINFOHEADER));
    bytes.append(static_cast<const char*>(pBits), iImage);
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
    ::ReleaseDC(nullptr, hScreen);
    QLXTestWriteFile(tPath, bytes);
    return true;
}

bool QLXTestPngFromBitmap(const QLXString& tBitmap, const QLXString& tPng)
{
    // Wine maps drive Z: to the Unix root. A tool that is not there shows itself by CreateProcess
    // failing, and the next path is tried.
    for (const TCHAR* pTool : {TEXT("Z:\\usr\\local\\bin\\convert"), TEXT("Z:\\usr\\bin\\convert")}) {
        QLXString tCommand = QLXString(pTool) + TEXT(" ") + tBitmap + TEXT(" ") + tPng;
        STARTUPINFO tStart{};
        tStart.cb = sizeof(STARTUPINFO);
        PROCESS_INFORMATION tProcess{};
        if (!::CreateProcess(pTool, &tCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &tStart, &tProcess))
            continue;
        // A Unix child's handle does not wait for its end: wait for the file.
        ::WaitForSingleObject(tProcess.hProcess, 30000);
        ::CloseHandle(tProcess.hThread);
        ::CloseHandle(tProcess.hProcess);
        // Polls for up to 100 * 100 ms, ten seconds. The result says that the tool was started,
        // not that the picture appeared.
        for (int i = 0; i < 100 && ::GetFileAttributes(tPng.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            ::Sleep(100);
        return true;
    }
    return false;
}

// Walks the table once, matching greedily without going back. For rows A, optional B, C and
// messages A, C, row B is skipped and C matches. An optional row directly before a required one
// for the same message takes the only match, and the required row then fails.
testing::AssertionResult QLXTestMsgRecorder::Matches(const std::vector<QLXTestMsg>& vExpected) const
{
    auto named = [&](UINT uMsg) {
        for (const auto& r : vExpected)
            if (r.uMsg == uMsg)
                return true;
        return false;
    };
    std::vector<QLXTestMsg> vGot;
    for (const auto& m : vSeen)
        if (named(m.uMsg))
            vGot.push_back(m);
    auto list = [](const std::vector<QLXTestMsg>& v) {
        std::string t;
        // The longest entry is a space, 0x, 8 digits, two brackets and 20 digits, 33 characters,
        // so it fits.
        char one[48];
        for (const auto& m : v) {
            std::snprintf(one, sizeof(one), "%s0x%04x(%llu)", t.empty() ? "" : " ", m.uMsg,
                          static_cast<unsigned long long>(m.wParam));
            t += one;
        }
        return t;
    };
    size_t iGot = 0;
    for (size_t i = 0; i < vExpected.size(); ++i) {
        const QLXTestMsg& r = vExpected[i];
        const bool bSame = iGot < vGot.size() && vGot[iGot].uMsg == r.uMsg &&
                           (!(r.uFlags & QLXTestMsg::WParam) || vGot[iGot].wParam == r.wParam);
        if (bSame) {
            ++iGot;
            continue;
        }
        if (r.uFlags & QLXTestMsg::Optional)
            continue;
        return testing::AssertionFailure() << "row " << i << " (message 0x" << std::hex << r.uMsg << std::dec
                                           << ") not matched; expected " << list(vExpected) << ", got " << list(vGot);
    }
    // A named message beyond the last matched row is a failure too, such as one that came twice
    // but is listed once.
    if (iGot != vGot.size())
        return testing::AssertionFailure() << "more messages than expected; expected " << list(vExpected) << ", got "
                                           << list(vGot);
    return testing::AssertionSuccess();
}

const char* QLXTestEncodingName(QLXTestEncoding e)
{
    switch (e) {
    case QLXTestEncoding::UTF8Mark:
        return "UTF-8 with its mark";
    case QLXTestEncoding::UTF8:
        return "UTF-8 without a mark";
    case QLXTestEncoding::UTF16LE:
        return "UTF-16 little-endian";
    case QLXTestEncoding::UTF16BE:
        return "UTF-16 big-endian";
    case QLXTestEncoding::ANSI:
        return "ANSI";
    }
    return "?";
}

std::string QLXTestEncode(const std::wstring& t, QLXTestEncoding e)
{
    auto bytes = [&](UINT uCodePage) {
        const int iLength = static_cast<int>(t.size());
        // WideCharToMultiByte treats a length of 0 as an error, so an empty text is answered here.
        if (iLength == 0)
            return std::string();
        // With an explicit length no terminator is counted or written, so the string holds just
        // the text's bytes.
        const int n = ::WideCharToMultiByte(uCodePage, 0, t.c_str(), iLength, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
        if (n > 0)
            ::WideCharToMultiByte(uCodePage, 0, t.c_str(), iLength, s.data(), n, nullptr, nullptr);
        return s;
    };
    std::string s;
    switch (e) {
    case QLXTestEncoding::UTF8Mark:
        return "\xEF\xBB\xBF" + bytes(CP_UTF8);
    case QLXTestEncoding::UTF8:
        return bytes(CP_UTF8);
    case QLXTestEncoding::UTF16LE:
    case QLXTestEncoding::UTF16BE: {
        const bool bBig = e == QLXTestEncoding::UTF16BE;
        s = bBig ? "\xFE\xFF" : "\xFF\xFE";
        // A wchar_t is one 16-bit unit on Windows, so surrogate pairs pass through as two units.
        // U+00E9 becomes E9 00 little-endian and 00 E9 big-endian.
        for (wchar_t c : t) {
            const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
            s += bBig ? hi : lo;
            s += bBig ? lo : hi;
        }
        return s;
    }
    case QLXTestEncoding::ANSI:
        return bytes(CP_ACP);
    }
    return s;
}

bool QLXTestFitsANSI(const std::wstring& t)
{
    if (t.empty())
        return true;
    const UINT uCodePage = ::GetACP();
    // For these two code pages the call rejects both the no-best-fit flag and the
    // default-character result. They can encode all of Unicode, so a positive length is enough.
    // Elsewhere the flag matters: code page 1252 would otherwise turn Ł into a plain L and report
    // no loss.
    const bool bStrict = uCodePage != CP_UTF8 && uCodePage != 54936;
    BOOL bDefaulted = FALSE;
    const int n = ::WideCharToMultiByte(CP_ACP, bStrict ? WC_NO_BEST_FIT_CHARS : 0, t.c_str(),
                                        static_cast<int>(t.size()), nullptr, 0, nullptr, bStrict ? &bDefaulted : nullptr);
    return n > 0 && !bDefaulted;
}

const std::vector<std::wstring>& QLXTestNamesBeyondASCII()
{
    // The names mix Vietnamese, Polish, Turkish, Cyrillic and Chinese, so no single-byte code page
    // holds them all; QLXTestFitsANSI tells which ones the current one can carry.
    static const std::vector<std::wstring> v = {L"Nguyễn Thị Ánh", L"Trần Văn Đức", L"José Peña", L"Łukasz Wiśniewski",
                                                L"Oğuz Çelik",      L"Ольга Петрова", L"王芳"};
    return v;
}

const std::vector<std::wstring>& QLXTestTaskTextsBeyondASCII()
{
    // The dash, curly apostrophe and euro sign exist in Windows-1252 but not in Latin-1, so mixing
    // up the two shows; the Vietnamese name fits neither.
    static const std::vector<std::wstring> v = {L"Métallurgie – Sécurité", L"Cut at 45° – check ½ inch",
                                                L"Worker’s kit costs 12 €", L"Nguyễn Thị Ánh’s bench"};
    return v;
}
