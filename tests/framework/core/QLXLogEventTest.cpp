/*
 * Checks where a log message ends up: in the system's event log or in error.log in the current
 * folder. Most cases use the LogTest fixture, which puts Recorder in place of the real reporter,
 * so gReported shows what would have been reported and gReportResult decides whether the report
 * succeeds. File contents are read back as UTF-16 and split by Lines and Fields. Mode, reporter
 * and current folder belong to the whole process, so tests that change them must put them back;
 * cases that need a process of their own start a child.
 */
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <mutex>
#include <thread>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXLog.h"
#include "tests/support/QLXTestSupport.h"

namespace qlx_log_event_test {

// Holds what a test needs from one report after the call is over. The SID is judged while the
// report is being made and kept only as two flags.
struct Reported {
    QLXString tSource;
    WORD wType;
    WORD wCategory;
    DWORD dwEventId;
    bool bSid;
    bool bSidIsUser;
    QLXString tText;
};

// There is no lock around this list. The test with two threads switches to file mode before it
// starts them, so Recorder isn't called from both.
std::vector<Reported> gReported;
// Recorder returns this as the outcome of the report: 0 accepts the event, an error code refuses
// it.
DWORD gReportResult = 0;

bool IsCurrentUser(PSID pSid)
{
    HANDLE hToken = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken);
    // The buffer is larger than TOKEN_USER because the SID itself is stored behind the structure,
    // and User.Sid points into this same buffer.
    BYTE buf[512];
    DWORD n = 0;
    bool b = ::GetTokenInformation(hToken, TokenUser, buf, sizeof(buf), &n) &&
             ::EqualSid(reinterpret_cast<TOKEN_USER*>(buf)->User.Sid, pSid);
    ::CloseHandle(hToken);
    return b;
}

DWORD Recorder(const QLXLogReport& r)
{
    gReported.push_back({r.pSource, r.wType, r.wCategory, r.dwEventId, r.pSid != nullptr,
                         r.pSid != nullptr && IsCurrentUser(r.pSid), r.pText});
    return gReportResult;
}

// Two bytes make one character, as wchar_t has on Windows. An odd last byte would be dropped
// silently, so a test that cares must check the byte count first.
std::wstring Utf16(const std::string& bytes)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// Returns only lines closed by a line feed: "a\nb" gives just "a". An unfinished last line
// therefore shows up as a missing one.
std::vector<std::wstring> Lines(const std::wstring& w)
{
    std::vector<std::wstring> v;
    size_t i = 0, j;
    while ((j = w.find(L'\n', i)) != std::wstring::npos) {
        v.push_back(w.substr(i, j - i));
        i = j + 1;
    }
    return v;
}

// Splits at the first three commas only, so a message keeps its own: "a,b,c,d,e" gives "a", "b",
// "c" and "d,e". A line with fewer commas gives fewer fields.
std::vector<std::wstring> Fields(const std::wstring& line)
{
    std::vector<std::wstring> v;
    size_t i = 0, j;
    while (v.size() < 3 && (j = line.find(L',', i)) != std::wstring::npos) {
        v.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    v.push_back(line.substr(i));
    return v;
}

// Uses the system locale's short date without the user's own settings, the form the log's second
// field is compared with.
std::wstring Today()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    wchar_t date[128];
    ::GetDateFormatW(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE | DATE_SHORTDATE, &st, nullptr, date, 128);
    return date;
}

// Runs in a fresh temporary current folder, in the given mode, with the reporter recorded.
class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::GetCurrentDirectory(MAX_PATH, saved);
        ::SetCurrentDirectory(dir.Path().c_str());
        // Both setters return the previous value, which TearDown needs. Tests that want the file
        // switch the mode on after creating their log.
        bSavedMode = QLXLog::FileModeSet(false);
        pSavedReporter = QLXLogReporterSet(&Recorder);
        gReported.clear();
        gReportResult = 0;
    }
    void TearDown() override
    {
        // Runs while dir still exists. The old folder has to be current again before dir is
        // destroyed, because Windows won't remove a folder that is a process's current one.
        QLXLogReporterSet(pSavedReporter);
        QLXLog::FileModeSet(bSavedMode);
        ::SetCurrentDirectory(saved);
    }
    std::wstring ErrorLog() const { return Utf16(QLXTestReadFile(dir / TEXT("error.log"))); }

    QLXTestTempDir dir;
    TCHAR saved[MAX_PATH];
    bool bSavedMode = false;
    QLXLogReporter pSavedReporter = nullptr;
};

} // namespace qlx_log_event_test

using namespace qlx_log_event_test;

TEST_F(LogTest, FileModeAppendsOneUtf16LineEndedByALineFeed)
{
    QLXLog log(TEXT("LUMTrak"));
    QLXLog::FileModeSet(true);
    log.Error(TEXT("Unable to open %s: %d"), TEXT("x.lum"), 5);
    log.Warning(TEXT("second"));
    std::string bytes = QLXTestReadFile(dir / TEXT("error.log"));
    // Checked on the raw bytes, since Utf16 would hide an odd count.
    ASSERT_EQ(0u, bytes.size() % 2);
    EXPECT_NE('\xFF', bytes[0]);  // no byte-order mark
    std::wstring w = Utf16(bytes);
    ASSERT_EQ(L'\n', w.back());
    // A carriage return here would mean the line feed had been translated as in text mode.
    EXPECT_EQ(std::wstring::npos, w.find(L'\r'));
    auto lines = Lines(w);
    ASSERT_EQ(2u, lines.size());
    auto f = Fields(lines[0]);
    ASSERT_EQ(4u, f.size());
    EXPECT_EQ(L"LUMTrak", f[0]);
    EXPECT_EQ(Today(), f[1]);
    EXPECT_FALSE(f[2].empty());
    EXPECT_EQ(L"Unable to open x.lum: 5", f[3]);
    EXPECT_EQ(L"second", Fields(lines[1])[3]);
    EXPECT_TRUE(gReported.empty());
}

TEST_F(LogTest, LongMessageIsCutToALineOf1023)
{
    QLXLog log(TEXT("LUMTrak"));
    QLXLog::FileModeSet(true);
    QLXString tLong(3000, TEXT('m'));
    log.Error(TEXT("%s"), tLong.c_str());
    std::wstring w = ErrorLog();
    // The limit covers the whole line with source, date, time and line feed. The message is what
    // gets shortened, leaving 1022 characters before the line feed.
    EXPECT_EQ(1023u, w.size());
    EXPECT_EQ(L'\n', w.back());
    EXPECT_EQ(L'm', w[w.size() - 2]);
}

TEST_F(LogTest, EventLogModeReportsAndMakesNoFile)
{
    QLXLog log(TEXT("LUMTrak"));
    // The lambdas capture nothing, so they convert to plain function pointers and fit in the
    // table.
    struct Case {
        void (*pLog)(QLXLog&);
        WORD wType;
    } cases[] = {
        {[](QLXLog& l) { l.Error(TEXT("e %d"), 1); }, EVENTLOG_ERROR_TYPE},
        {[](QLXLog& l) { l.Warning(TEXT("e %d"), 1); }, EVENTLOG_WARNING_TYPE},
        {[](QLXLog& l) { l.Information(TEXT("e %d"), 1); }, EVENTLOG_INFORMATION_TYPE},
        {[](QLXLog& l) { l.AuditSuccess(TEXT("e %d"), 1); }, EVENTLOG_AUDIT_SUCCESS},
        {[](QLXLog& l) { l.AuditFailure(TEXT("e %d"), 1); }, EVENTLOG_AUDIT_FAILURE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wType);
        // Starts each case from an empty list, so the count of one belongs to this call alone.
        gReported.clear();
        c.pLog(log);
        ASSERT_EQ(1u, gReported.size());
        const Reported& r = gReported[0];
        EXPECT_EQ(QLXString(TEXT("LUMTrak")), r.tSource);
        EXPECT_EQ(c.wType, r.wType);
        EXPECT_EQ(0, r.wCategory);
        EXPECT_EQ(1000u, r.dwEventId);
        EXPECT_TRUE(r.bSid);
        EXPECT_TRUE(r.bSidIsUser);
        EXPECT_EQ(QLXString(TEXT("e 1")), r.tText);
    }
    EXPECT_FALSE(QLXTestFileExists(dir / TEXT("error.log")));
}

// All three refusals must leave the message in error.log, but only a full or corrupt event log
// also raises a box.
TEST_F(LogTest, RefusedEventFallsBackToTheFile)
{
    QLXLog log(TEXT("LUMTrak"));
    struct Case {
        DWORD dwError;
        const TCHAR* pBox;
    } cases[] = {
        {ERROR_LOG_FILE_FULL, TEXT("Error Log File is Full")},
        {ERROR_EVENTLOG_FILE_CORRUPT, TEXT("Error Log File is Corrupt")},
        {ERROR_ACCESS_DENIED, nullptr},
    };
    // The cases append to one file, so the expected count grows with each pass: one, two, then
    // three lines. The last line must carry that pass's code, such as "lost 5" for
    // ERROR_ACCESS_DENIED.
    size_t iLines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwError);
        // A new recorder for each pass keeps an earlier box out of the count.
        QLXTestBoxes boxes;
        gReportResult = c.dwError;
        log.Error(TEXT("lost %d"), static_cast<int>(c.dwError));
        auto shown = boxes.Shown();
        if (c.pBox != nullptr) {
            ASSERT_EQ(1u, shown.size());
            EXPECT_EQ(QLXString(c.pBox), shown[0].tText);
            EXPECT_EQ(QLXString(TEXT("qlxlog")), shown[0].tCaption);
            EXPECT_EQ(nullptr, shown[0].hOwner);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        auto lines = Lines(ErrorLog());
        ASSERT_EQ(++iLines, lines.size());
        EXPECT_EQ(L"lost " + std::to_wstring(c.dwError), Fields(lines.back())[3]);
    }
}

TEST_F(LogTest, InformationToFileKeepsTheMode)
{
    QLXLog log(TEXT("LUMTrak"));
    log.InformationToFile(TEXT("New Install Over Old MSI"));
    EXPECT_TRUE(gReported.empty());
    EXPECT_EQ(L"New Install Over Old MSI", Fields(Lines(ErrorLog()).at(0))[3]);
    // The setter returns the old mode, so this call also reads it: it would give true if
    // InformationToFile had left file mode on.
    EXPECT_FALSE(QLXLog::FileModeSet(false));
}

TEST_F(LogTest, UnwritableCurrentFolderFallsBackWithoutThrowing)
{
    // "error.log" cannot be created where a folder of that name stands.
    ASSERT_TRUE(::CreateDirectory((dir / TEXT("error.log")).c_str(), nullptr));
    // A unique source gives this run its own fallback file, so the single line expected below
    // can't be joined by lines from elsewhere.
    QLXString tSource = QLXTestUniqueName(TEXT("QLXLogTest"));
    QLXLog log(tSource.c_str());
    QLXString tFallback = log.FallbackPath();
    ASSERT_FALSE(tFallback.empty());
    QLXLog::FileModeSet(true);
    log.Error(TEXT("still logged"));
    // Read before the file is deleted. Its folder goes next, found by cutting the path at the last
    // backslash; RemoveDirectory succeeds only if nothing else is in it.
    std::wstring w = Utf16(QLXTestReadFile(tFallback));
    ::DeleteFile(tFallback.c_str());
    ::RemoveDirectory(tFallback.substr(0, tFallback.rfind(TEXT('\\'))).c_str());
    auto lines = Lines(w);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"still logged", Fields(lines[0])[3]);
}

// Both threads share one log object and one file. If pieces of two messages mixed, a line would
// have the wrong number of fields or the wrong length.
TEST_F(LogTest, TwoThreadsWriteWholeLines)
{
    QLXLog log(TEXT("LUMTrak"));
    QLXLog::FileModeSet(true);
    auto writer = [&](const TCHAR* pWho) {
        for (int i = 0; i < 100; ++i)
            log.Error(TEXT("%s line %03d of a message long enough to be written in more than one piece"), pWho, i);
    };
    std::thread a(writer, TEXT("A")), b(writer, TEXT("B"));
    a.join();
    b.join();
    auto lines = Lines(ErrorLog());
    ASSERT_EQ(200u, lines.size());
    for (const auto& line : lines) {
        auto f = Fields(line);
        ASSERT_EQ(4u, f.size());
        EXPECT_EQ(L"LUMTrak", f[0]);
        EXPECT_EQ(72u, f[3].size()) << f[3];
    }
}

QLXTEST_CHILD(log_writer)
{
    // The folder arrives as narrow text and is converted character by character, which suits plain
    // ASCII paths. It must be current before the first message, because error.log is looked for
    // there.
    QLXString tFolder(vArgs.at(0).begin(), vArgs.at(0).end());
    ::SetCurrentDirectory(tFolder.c_str());
    QLXLog log(TEXT("LUMTrak"));
    QLXLog::FileModeSet(true);
    for (int i = 0; i < 100; ++i)
        log.Error(TEXT("C line %03d of a message long enough to be written in more than one piece"), i);
    return 0;
}

TEST_F(LogTest, TwoProcessesWriteWholeLines)
{
    QLXLog log(TEXT("LUMTrak"));
    QLXLog::FileModeSet(true);
    std::string folder(dir.Path().begin(), dir.Path().end());
    QLXTestChild child("log_writer", {folder});
    for (int i = 0; i < 100; ++i)
        log.Error(TEXT("P line %03d of a message long enough to be written in more than one piece"), i);
    // The file is read only after the child has ended, so its 100 lines are complete beside the
    // 100 written here. Exit code 0 is the value the child's body returns at its end.
    ASSERT_EQ(0u, child.Wait());
    auto lines = Lines(ErrorLog());
    ASSERT_EQ(200u, lines.size());
    for (const auto& line : lines)
        EXPECT_EQ(72u, Fields(line).at(3).size()) << line;
}

TEST_F(LogTest, QuietErrorsGoToTheProgramLog)
{
    QLXLog log(TEXT("LUMTrak"));
    QLXLog* pSaved = pQLXLog;
    // The quiet call takes no log object and uses this global one. The old pointer returns before
    // the first ASSERT, which could leave the function while the global still pointed at a local
    // object.
    pQLXLog = &log;
    QLXErrorLogQuiet(TEXT("QLXThing::~QLXThing()"), TEXT("Unable to close: %d"), 6);
    pQLXLog = pSaved;
    ASSERT_EQ(1u, gReported.size());
    EXPECT_EQ(EVENTLOG_ERROR_TYPE, gReported[0].wType);
    EXPECT_EQ(QLXString(TEXT("QLXThing::~QLXThing(): Unable to close: 6")), gReported[0].tText);
}

TEST_F(LogTest, EventSourceRegistration)
{
    // A source name of its own keeps the test from overwriting, and later deleting, a real
    // registration.
    QLXString tSource = QLXTestUniqueName(TEXT("QLXLogTest"));
    QLXLog log(tSource.c_str());
    log.CreateLogEventSource();
    QLXString tKey = TEXT("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + tSource;
    // path starts empty, so a failed read leaves something the comparison with exe can reject. The
    // sizes passed to RegGetValue are in bytes, hence sizeof.
    TCHAR path[MAX_PATH * 2] = TEXT(""), exe[MAX_PATH * 2];
    DWORD n = sizeof(path), dwTypes = 0, nTypes = sizeof(dwTypes);
    ::GetModuleFileName(nullptr, exe, MAX_PATH * 2);
    // EXPECT rather than ASSERT lets the test go on after a failed read, so the key is still
    // deleted.
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValue(HKEY_LOCAL_MACHINE, tKey.c_str(), TEXT("EventMessageFile"), RRF_RT_REG_SZ,
                                           nullptr, path, &n));
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValue(HKEY_LOCAL_MACHINE, tKey.c_str(), TEXT("TypesSupported"), RRF_RT_REG_DWORD,
                                           nullptr, &dwTypes, &nTypes));
    ::SHDeleteKey(HKEY_LOCAL_MACHINE, tKey.c_str());
    EXPECT_STREQ(exe, path);
    // 7 is the sum of the error (1), warning (2) and information (4) types.
    EXPECT_EQ(7u, dwTypes);
}

// The mode is decided once per process, at the first log object: a fresh process each.
QLXTEST_CHILD(log_mode)
{
    QLXString tFolder(vArgs.at(0).begin(), vArgs.at(0).end());
    ::SetCurrentDirectory(tFolder.c_str());
    if (vArgs.at(1) == "98") {
        // The version, 4.10 for Windows 98, must be in place before the log object is created, as
        // that is when the mode is chosen.
        QLXTestVersionInject(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    }
    QLXLog log(TEXT("LUMTrak"));
    log.Error(TEXT("decided"));
    return 0;
}

TEST(QLXLogMode, TheFileOnlyOutsideTheNTFamily)
{
    for (const char* pSystem : {"nt", "98"}) {
        SCOPED_TRACE(pSystem);
        QLXTestTempDir dir;
        std::string folder(dir.Path().begin(), dir.Path().end());
        QLXTestChild child("log_mode", {folder, pSystem});
        ASSERT_EQ(0u, child.Wait());
        // The file must exist for "98" and must be absent for "nt", so one comparison covers both
        // directions.
        EXPECT_EQ(std::string(pSystem) == "98", QLXTestFileExists(dir / TEXT("error.log")));
    }
}

namespace {

// Whether the Application log holds an event of the source whose first
// string is tText, among its newest records.
bool EventLogHolds(const TCHAR* pSource, const QLXString& tText)
{
    HANDLE h = ::OpenEventLog(nullptr, TEXT("Application"));
    if (h == nullptr)
        return false;
    std::vector<BYTE> buf(64 * 1024);
    bool bFound = false;
    // The limit is tested between reads, so a batch already in the buffer is walked to its end
    // even when that passes 2000 records.
    for (int iRecords = 0; !bFound && iRecords < 2000;) {
        DWORD dwRead = 0, dwNeeded = 0;
        if (!::ReadEventLog(h, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buf.data(),
                            static_cast<DWORD>(buf.size()), &dwRead, &dwNeeded) || dwRead == 0)
            break;
        // One read returns several records of different lengths. The check makes sure a whole
        // fixed header lies inside the bytes read before it is used.
        for (DWORD at = 0; at + sizeof(EVENTLOGRECORD) <= dwRead && !bFound; ++iRecords) {
            const auto* r = reinterpret_cast<const EVENTLOGRECORD*>(buf.data() + at);
            // The source name follows the fixed header directly, while the strings start at an
            // offset counted from the beginning of the record.
            const auto* pName = reinterpret_cast<const TCHAR*>(r + 1);
            const auto* pString = reinterpret_cast<const TCHAR*>(buf.data() + at + r->StringOffset);
            bFound = r->NumStrings > 0 && ::lstrcmpi(pName, pSource) == 0 && tText == pString;
            // A length of zero would keep the walk on the same record.
            if (r->Length == 0)
                break;
            at += r->Length;
        }
    }
    ::CloseEventLog(h);
    return bFound;
}

} // namespace

TEST(QLXLogSystem, TheSystemEventLogKeepsEachKindOfEvent)
{
    QLXLog log(TEXT("LUMTrak"));
    // Set after the log is created, so the event log is used whatever mode was chosen before. No
    // Recorder is installed here, so the reports reach the system.
    bool bSaved = QLXLog::FileModeSet(false);
    TCHAR cwd[MAX_PATH];
    ::GetCurrentDirectory(MAX_PATH, cwd);
    QLXTestTempDir dir;
    ::SetCurrentDirectory(dir.Path().c_str());
    const struct {
        const char* pCase;
        void (*pLog)(QLXLog&, const TCHAR*);
        bool bKept;
        bool bKeptByWine;  // Wine's event log takes every event and keeps none
    } cases[] = {
        {"information", [](QLXLog& l, const TCHAR* p) { l.Information(TEXT("%s"), p); }, true, false},
        {"warning", [](QLXLog& l, const TCHAR* p) { l.Warning(TEXT("%s"), p); }, true, false},
        {"error", [](QLXLog& l, const TCHAR* p) { l.Error(TEXT("%s"), p); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCase);
        // Unique text keeps events left by earlier cases or runs from being taken for this one.
        const QLXString tText = QLXTestUniqueName(TEXT("test event"));
        c.pLog(log, tText.c_str());
        EXPECT_EQ(QLXTestUnderWine() ? c.bKeptByWine : c.bKept, EventLogHolds(TEXT("LUMTrak"), tText))
            << (QLXTestUnderWine() ? "under Wine the log keeps nothing" : "on Windows the log keeps the event");
        // A missing file shows that the report was accepted. This matters most under Wine, where
        // the event can't be found afterwards.
        EXPECT_FALSE(QLXTestFileExists(dir / TEXT("error.log"))) << "the event went to the system's log";
    }
    ::SetCurrentDirectory(cwd);
    QLXLog::FileModeSet(bSaved);
}
