// The update check against the update-server stand-in on 127.0.0.1: URL
// coding, the request as sent, the answers the exchange measures, the
// conversation with its trace, files and counts, and hostile servers.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/web/QLXUpdateStandIn.h"
#include "tests/web/QLXWebTestApp.h"
#include "web/CheckForUpdates.h"

namespace CheckForUpdatesTestFile {

using Fault = QLXUpdateStandIn::Fault;
using Item = QLXUpdateStandIn::Item;

// A global, because the open handler is a plain function without a context argument; SetUp empties
// it for the next test.
std::vector<QLXString> gOpened;

// Takes the place of the shell's open: the name is recorded and nothing is started on the desktop.
void Opened(HWND, const TCHAR*, const TCHAR* pFile)
{
    gOpened.push_back(pFile);
}

// A UTF-16 text as the trace file holds it.
std::string Utf16(const std::wstring& t)
{
    std::string b;
    for (wchar_t c : t) {
        // Low byte first, without a byte order mark: "<" becomes 3C 00. The zero bytes are part of
        // the text, so the result must be handled by its length and not as a C string.
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

// File names without their folder. As a set, two listings compare equal whatever order the files
// were found in.
std::set<std::wstring> Listing(const QLXString& tFolder)
{
    std::set<std::wstring> v;
    QLXFileList list((tFolder + TEXT("\\*")).c_str());
    list.Rebuild();
    for (int i = 0; i < list.Count(); i++)
        v.insert(QLXWinFile::RemovePath(list.Element(i)));
    return v;
}

// Each test runs in a folder of its own as the current directory.
class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLXWebTestApp();
        tOld = QLXWinFile::CurrentDirectoryGet();
        // The code under test uses relative names such as "Update\..." and "CheckUpdate.txt", so
        // this change of directory is what keeps its files in the temporary folder.
        QLXWinFile::CurrentDirectorySet(dir.Path().c_str());
        gOpened.clear();
        pOldOpen = dsp::ShellFileOpenHandlerSet(&Opened);
        CheckForUpdates::ServerSet(TEXT("127.0.0.1"));
    }
    void TearDown() override
    {
        // Windows does not remove a folder that is a process's current directory, so the test must
        // leave it before the member dir is destroyed, which happens after TearDown.
        QLXWinFile::CurrentDirectorySet(tOld.c_str());
        dsp::ShellFileOpenHandlerSet(pOldOpen);
        // Server, port and limit are static settings that outlive the test. They are put back here
        // and not in the test bodies, so that a test left early by an ASSERT does not pass them
        // on.
        CheckForUpdates::ServerSet(nullptr);
        CheckForUpdates::PortSet(80);
        CheckForUpdates::ExchangeLimitSet(0);
    }
    std::string File(const TCHAR* pName) { return QLXTestReadFile(dir / pName); }
    bool Exists(const TCHAR* pName) { return QLXTestFileExists(dir / pName); }

    QLXTestTempDir dir;
    QLXString tOld;
    dsp::ShellFileOpenHandler pOldOpen = nullptr;
    QLXTestBoxes boxes;
};

TEST_F(UpdateTest, URLCoding)
{
    // A byte above 0x7F and a zero byte are included: the coding works on raw bytes by length, and
    // the zero comes out as "%00" instead of ending the text.
    const uint8_t bytes[] = {'A', 'z', '0', ' ', 0xFF, '%', 0x00};
    EXPECT_EQ(std::wstring(L"Az0%20%FF%25%00"), CheckForUpdates::URLEncode(bytes, sizeof(bytes)));
    // Decoding takes hexadecimal digits of either case and does not fail on broken text. "%4g"
    // uses the one digit it finds, giving 4 and then "g"; a "%" with no digit after it stays as
    // itself, 37.
    struct Case {
        const wchar_t* pText;
        std::vector<uint8_t> vBytes;
    } cases[] = {
        {L"Az0%20%ff%25", {'A', 'z', '0', ' ', 0xFF, '%'}},
        {L"%4g", {4, 'g'}},           // one hexadecimal digit
        {L"ab%", {'a', 'b', 37}},     // a last "%"
        {L"%%41", {37, 0x41}},        // a lone "%" before a pair
        {L"%", {37}},
        {L"", {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.vBytes, CheckForUpdates::URLDecode(k.pText, static_cast<uint32_t>(std::wcslen(k.pText)))) << k.pText;
    // 16 is the first value with no hexadecimal digit. Unlike the decoding of a whole text, these
    // helpers report bad input by an exception.
    EXPECT_EQ(std::wstring(L"Illegal Number: 16"), QLXTestCatch([] { CheckForUpdates::HexDigit(16); }).tMessage);
    EXPECT_EQ(std::wstring(L"Illegal Character: g"), QLXTestCatch([] { CheckForUpdates::HexInt(L'g'); }).tMessage);
}

TEST_F(UpdateTest, TheRequestAsSent)
{
    QLXUpdateStandIn server;
    CheckForUpdates::PortSet(server.Port());
    CheckForUpdates c;
    EXPECT_EQ(7, c.ConfBegin());
    ::Sleep(20);
    // The pause before this second request puts it in a later millisecond, which the comparison of
    // random bytes at the end needs.
    EXPECT_EQ(7, c.ConfBegin());
    ASSERT_EQ(2u, server.Heads().size());
    // The expected Content-Length is taken from the body itself, so it must count the leading "r="
    // and the closing line break as well as the coded record.
    const std::string tBody = server.Bodies()[0];
    // The Host header names the update server although the connection went to 127.0.0.1.
    EXPECT_EQ("POST /webupd.dll/UpdateCheck.htm HTTP/1.1\r\nHost: www.lumtrak.com\r\nUser-Agent: LUMTRAK\r\n"
              "Content-Type: application/octet-stream\r\nContent-Length: " +
                  std::to_string(tBody.size()) + "\r\nConnection: Keep-Alive",
              server.Heads()[0]);
    EXPECT_EQ("r=", tBody.substr(0, 2));
    EXPECT_EQ("\r\n", tBody.substr(tBody.size() - 2));
    const std::vector<uint8_t> r = server.Records()[0];
    ASSERT_EQ(308u, r.size());
    // The record's layout as checked here: its own size at 0, 32 random bytes at 4 to 35, two
    // numbers at 36 and 40, and a UTF-16 text from 52. The numbers are copied out because the
    // record is a plain byte vector.
    uint32_t u[3];
    std::memcpy(u, r.data(), 4);
    std::memcpy(u + 1, r.data() + 36, 4);
    std::memcpy(u + 2, r.data() + 40, 4);
    EXPECT_EQ(308u, u[0]);
    EXPECT_EQ(1u, u[1]);
    EXPECT_EQ(1u, u[2]);
    // The length 10 is given because the text holds zero bytes: four UTF-16 characters and their
    // terminator. "\0006" is the zero byte \000 followed by the digit 6, as an octal escape takes
    // at most three digits.
    EXPECT_EQ(std::string("2\0.\0006\0b\0\0\0", 10), std::string(reinterpret_cast<const char*>(r.data() + 52), 10));
    // Requests in different milliseconds carry different random bytes.
    const std::vector<uint8_t> s = server.Records()[1];
    EXPECT_NE(std::vector<uint8_t>(r.begin() + 4, r.begin() + 36), std::vector<uint8_t>(s.begin() + 4, s.begin() + 36));
}

TEST_F(UpdateTest, AnswersTheExchangeMeasures)
{
    struct Case {
        const char* pName;
        Fault e;
        int32_t iHandle;
        // The upper limit catches a needless wait. The lower one matters in the row with 500: a
        // reply one byte short of its length must really wait for the close, and a quicker answer
        // would mean the length was not respected.
        DWORD iMinMs, iMaxMs;
    } cases[] = {
        {"plain", Fault::None, 7, 0, 3000},
        {"interim 100 answer", Fault::Interim100, 7, 0, 3000},
        {"lower-case length", Fault::LowerCaseLength, 7, 0, 3000},
        {"in batches", Fault::Batches, 7, 0, 5000},
        {"reply line at the text's end", Fault::AtTextEnd, 7, 0, 3000},
        // Complete by its length: no wait for a close that never comes (the drain is bounded).
        {"exact length, no close", Fault::NoClose, 7, 0, CheckForUpdatesSocket::CloseDrainMilliseconds + 1500},
        {"one byte short waits for the close", Fault::ShortByOne, 7, 500, 4000},
        {"negative length counts as none", Fault::NegativeLength, 7, 0, 3000},
        {"length past the text", Fault::LengthPastText, 7, 0, 3000},
        {"no length", Fault::NoLength, 7, 0, 3000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pName);
        QLXUpdateStandIn server;
        // Requests are numbered from 0, and request 0 is the one ConfBegin sends.
        server.FaultAt(0, k.e);
        CheckForUpdates::PortSet(server.Port());
        CheckForUpdates c;
        const DWORD t0 = ::GetTickCount();
        EXPECT_EQ(k.iHandle, c.ConfBegin());
        // Unsigned subtraction gives the right span even if the tick count wraps to 0 between the
        // two readings.
        const DWORD iMs = ::GetTickCount() - t0;
        EXPECT_GE(iMs, k.iMinMs);
        EXPECT_LE(iMs, k.iMaxMs);
        // One exchange with code ueNone: the odd answer was accepted at the first try and was not
        // counted as an error.
        EXPECT_EQ(1u, c.Counter(CheckForUpdates::ueNone));
    }
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(UpdateTest, AnAnswerWithoutReplyLineGoesToResponseHtml)
{
    // Twice: the second answer is appended to the first.
    for (int i = 0; i < 2; ++i) {
        QLXUpdateStandIn server;
        server.FaultAt(0, Fault::NoReplyLine);
        CheckForUpdates::PortSet(server.Port());
        CheckForUpdates c;
        EXPECT_EQ(-1, c.ConfBegin());
        EXPECT_EQ(1u, c.Counter(CheckForUpdates::ueNoResponse));
    }
    // Appended after a date and time stamp each time, and opened each time.
    const std::string t = File(TEXT("response.html"));
    // The file mixes two codings: the server's bytes go in as they came, while the stamp before
    // them and the "<br>" after them are UTF-16.
    const std::string tBody = "<html><body>Update server error</body></html>" + Utf16(L"<br>");
    ASSERT_EQ(2u, gOpened.size());
    // The file is written under a relative name but opened by its full path.
    EXPECT_EQ(QLXWinFile::GetFullPathNameEx(TEXT("response.html")), gOpened[0]);
    const size_t i = t.find(tBody);
    ASSERT_NE(std::string::npos, i);
    EXPECT_EQ(Utf16(L" "), t.substr(i - 2, 2));
    // The stamp is 18 characters of two bytes, so the first body starts at byte 36 with no byte
    // order mark before it.
    EXPECT_EQ(2 * (8 + 1 + 8 + 1), i); // "mm/dd/yy hh:mm:ss "
    // Both entries have the same length: the body with its "<br>" is 45 + 8 = 53 bytes, so the
    // file has 2 * (36 + 53) = 178.
    EXPECT_EQ(2 * (i + tBody.size()), t.size());
}

// One scripted server per row: the trace, the files and the counts.
TEST_F(UpdateTest, Conversations)
{
    const std::string tBig(1088, 'a');
    struct Case {
        const char* pName;
        std::vector<Item> vItems;
        std::vector<std::pair<int, Fault>> vFaults;
        // An empty list takes three requests: ConfBegin, ConfNext and ConfEnd. An item adds one
        // more ConfNext, and a wanted one adds a request per chunk, as the reply to FileOpen
        // already brings the first. Three chunks thus make 3 + 1 + 3 = 7. A bad FileOpen reply
        // ends that item but not the conversation, hence 5; a negative handle ends it after
        // request 0.
        uint32_t uRequests, uErrors;
        std::vector<std::pair<const TCHAR*, std::string>> vFiles;  // "" : must not exist
        std::vector<std::wstring> vTrace;
        uint32_t uCode;  // a code counted once, or 0
    };
    // An item's first number picks the folder: 1 is "Update", 2 is "Update\Data\TaskList". In the
    // row with a size, 2178 is the sum of the chunks, 1088 + 1088 + 2. Faults are set by request
    // number, and 2 is the FileOpen of the first item.
    const Case cases[] = {
        {"empty list", {}, {}, 3, 0, {}, {L"*****CheckForUpdates::ConfBegin()-Begin\r\n", L"*****ConfNext: 1,0,\r\n",
                                          L"*****ConfEnd\r\n", L"*****CheckForUpdates::ConfEnd()-End\r\n"}, 0},
        {"skipped item", {{1, L"\\a.txt", 0, true, {"a"}}}, {}, 4, 0, {{TEXT("Update\\a.txt"), ""}},
         {L"*****ConfNext: 1,1,\\a.txt\r\n"}, 0},
        {"one chunk", {{1, L"\\one.txt", 0, false, {"hello"}}}, {}, 5, 0, {{TEXT("Update\\one.txt"), "hello"}},
         {L"*****CheckForUpdates::FileClose()\n"}, 0},
        {"chunks with a size, task-list folder, old file replaced",
         {{2, L"\\x.lum", 2178, false, {tBig, tBig, "cd"}}}, {}, 7, 0,
         {{TEXT("Update\\Data\\TaskList\\x.lum"), tBig + tBig + "cd"}}, {L"*****CheckForUpdates::FileRead()-End\r\n"}, 0},
        {"the same name for the update folder", {{1, L"\\x.lum", 0, false, {"one"}}}, {}, 5, 0,
         {{TEXT("Update\\x.lum"), "one"}}, {}, 0},
        {"size field differs from the bytes", {{1, L"\\x.lum", 0, false, {"one"}}}, {{2, Fault::WrongSizeField}}, 5, 1,
         {{TEXT("Update\\x.lum"), ""}}, {L"*****iLastError = 4\r\n"}, 4},
        {"a 761-byte reply to FileOpen", {{1, L"\\x.lum", 0, false, {"one"}}}, {{2, Fault::WrongSize}}, 5, 1,
         {{TEXT("Update\\x.lum"), ""}}, {L"*****iLastError = 5\r\n"}, 5},
        {"the kind of FileRead to FileOpen", {{1, L"\\x.lum", 0, false, {"one"}}}, {{2, Fault::WrongKind}}, 5, 1,
         {{TEXT("Update\\x.lum"), ""}}, {L"*****iLastError = 6\r\n"}, 6},
        {"no reply", {{1, L"\\x.lum", 0, false, {"one"}}}, {{2, Fault::NoReplyLine}}, 5, 1,
         {{TEXT("Update\\x.lum"), ""}}, {L"*****iLastError = 7\r\n"}, 7},
        {"a chunk above its room", {{1, L"\\x.lum", 0, false, {"one"}}}, {{2, Fault::OversizedChunk}}, 5, 1,
         {{TEXT("Update\\x.lum"), ""}}, {L"*****iLastError = 5\r\n"}, 5},
        {"negative handle", {{1, L"\\x.lum", 0, false, {"one"}}}, {{0, Fault::NegativeHandle}}, 1, 0,
         {{TEXT("Update\\x.lum"), ""}}, {L"*****CheckForUpdates::ConfBegin()-End\r\n"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pName);
        QLXWinFile::CreateDirectoryPath(TEXT("Update\\Data\\TaskList\\"));
        // The old file lies where the row for the task-list folder puts its item, so that row
        // proves a replacement and not just a new file.
        QLXTestWriteFile(dir / TEXT("Update\\Data\\TaskList\\x.lum"), "old");
        QLXUpdateStandIn server(k.vItems);
        for (const auto& f : k.vFaults)
            server.FaultAt(f.first, f.second);
        CheckForUpdates::PortSet(server.Port());
        // The rows share one fixture, so boxes from the row before would spoil the count of two.
        boxes.Clear();
        lumtrakCheckForUpdatesRun();
        ASSERT_EQ(2u, boxes.Count());
        const QLXString tSummary = boxes.Shown()[0].tText;
        // The summary must begin with this text; the counts after "0: " are left open because they
        // differ from row to row.
        EXPECT_EQ(0u, tSummary.find(TEXT("Repeat: 1, Requests: ") + std::to_wstring(k.uRequests) + TEXT(", Errors: ") +
                                    std::to_wstring(k.uErrors) + TEXT("\n0: ")))
            << QLXTestNarrow(tSummary);
        if (k.uCode != 0) {
            // For code 4 this looks for "4: 1,", the start of that code's line in the summary.
            EXPECT_NE(QLXString::npos, tSummary.find(std::to_wstring(k.uCode) + TEXT(": 1,")));
        }
        EXPECT_EQ(QLXString(TEXT("Done checking for updates")), boxes.Shown()[1].tText);
        const std::string tTrace = File(TEXT("CheckUpdate.txt"));
        for (const std::wstring& t : k.vTrace)
            EXPECT_NE(std::string::npos, tTrace.find(Utf16(t))) << QLXTestNarrow(t);
        for (const auto& f : k.vFiles) {
            if (f.second.empty()) {
                EXPECT_FALSE(Exists(f.first)) << QLXTestNarrow(f.first);
            } else {
                EXPECT_EQ(f.second, File(f.first));
            }
        }
        // Only the finished items stay: no temporary file anywhere.
        for (const TCHAR* pFolder : {TEXT("Update"), TEXT("Update\\Data\\TaskList")})
            for (const std::wstring& t : Listing(dir / pFolder))
                EXPECT_NE(0u, t.find(L"upd")) << QLXTestNarrow(t);
        // Several rows use the name x.lum, so a file left by one would upset the next row's check
        // that none exists.
        QLXWinFile::DeleteDirectory((dir / TEXT("Update")).c_str());
    }
}

TEST_F(UpdateTest, TheSummaryText)
{
    QLXUpdateStandIn server;
    CheckForUpdates::PortSet(server.Port());
    lumtrakCheckForUpdatesRun();
    ASSERT_EQ(2u, boxes.Count());
    // Codes with a count of 0 are listed too, in number order, so a new error code changes this
    // text. The three requests are those of an empty list.
    EXPECT_EQ(QLXString(TEXT("Repeat: 1, Requests: 3, Errors: 0\n0: 3,ueNone\n1: 0,ueBadRequestLength\n2: 0,ueBadRequest\n"
                             "3: 0,ueBadRequestParameters\n4: 0,ueBadResponseLength\n5: 0,ueBadResponse\n"
                             "6: 0,ueBadResponseParameters\n7: 0,ueNoResponse\n8: 0,ueBadHandle\n")),
              boxes.Shown()[0].tText);
    EXPECT_EQ(QLXString(TEXT("Web Test Debug")), boxes.Shown()[0].tCaption);
}

TEST_F(UpdateTest, RecordFields)
{
    // A name without terminator ends at the record's end.
    std::vector<uint8_t> v(CheckForUpdates::ItemSize, 0);
    // Fills the name field with "n" as UTF-16, the high bytes staying 0, up to the record's last
    // byte pair: 324 characters in 648 bytes.
    for (size_t i = CheckForUpdates::ItemNameOffset; i + 1 < v.size(); i += 2)
        v[i] = 'n';
    v[48] = 1;
    EXPECT_EQ(QLXString(324, TEXT('n')), CheckForUpdates::ItemName(v.data()));
    // The folder and the name are joined without adding a separator. A name that lacks the leading
    // backslash therefore gives ".\Updatennn...", which lies beside the folder and not in it.
    EXPECT_EQ(QLXString(TEXT(".\\Update")) + QLXString(324, TEXT('n')), CheckForUpdates::ItemPath(v.data()));
    EXPECT_TRUE(CheckForUpdates::ItemPathAllowed(v.data()).empty()) << "no separator: outside the folder";
    // A folder number without a folder of its own leaves the bare name as the path.
    v[48] = 7;
    EXPECT_EQ(QLXString(324, TEXT('n')), CheckForUpdates::ItemPath(v.data()));
    EXPECT_TRUE(CheckForUpdates::ItemWanted(v.data()));
    // A value other than 0 in this field marks the item as not wanted.
    v[112] = 1;
    EXPECT_FALSE(CheckForUpdates::ItemWanted(v.data()));

    struct Case {
        uint64_t uPosition, uSize;
        // 45000000 * 100 is 4.5e9, above the 32-bit limit of about 4.29e9, and a position of 5e9
        // does not fit even before the multiplication. A size of 0 gives 0 percent instead of a
        // division by zero.
        int64_t iPercent;
    } cases[] = {{50, 200, 25}, {45000000, 90000000, 50}, {5000000000ull, 5000000000ull, 100}, {10, 0, 0}};
    // The percentage of positions past 42 MB, where 32 bits would overflow.
    for (const Case& k : cases)
        EXPECT_EQ(k.iPercent, CheckForUpdates::Percent(k.uPosition, k.uSize));
}

// A row per hostile server: nothing is written outside the update folder,
// a cut transfer leaves the old file, a stall and a flood end in time.
TEST_F(UpdateTest, HostileServers)
{
    // Ways to leave the folder: steps up to the parent, a name without separator, a full path, a
    // colon within the name, and a lone backslash that names the folder itself.
    const std::vector<std::wstring> vNames = {L"\\..\\evil.txt", L"\\..\\..\\evil.txt", L"evil.txt",
                                              L"C:\\evil.txt", L"\\x:evil.txt", L"\\"};
    std::vector<Item> vItems;
    for (const auto& t : vNames)
        vItems.push_back({1, t, 0, false, {"evil"}});
    // The same attempt with other folder numbers. For 2 a single step up already leaves the
    // task-list folder, although it still ends below "Update".
    vItems.push_back({0, L"evil.txt", 0, false, {"evil"}});
    vItems.push_back({2, L"\\..\\evil.txt", 0, false, {"evil"}});
    const std::set<std::wstring> vBefore = Listing(dir.Path());
    {
        QLXUpdateStandIn server(vItems);
        CheckForUpdates::PortSet(server.Port());
        lumtrakCheckForUpdatesRun();
        // Eight items cost eight ConfNext requests, and the last ConfNext, ConfBegin and ConfEnd
        // make 11. A fetched item would add at least a FileOpen.
        EXPECT_EQ(vItems.size() + 3, static_cast<size_t>(server.Requests())) << "no item fetched";
    }
    std::set<std::wstring> vAfter = Listing(dir.Path());
    // The trace and the update folder are the two entries a run may create here; with them taken
    // out, the listing must match the one made before.
    vAfter.erase(L"CheckUpdate.txt");
    vAfter.erase(L"Update");
    EXPECT_EQ(vBefore, vAfter);
    EXPECT_FALSE(QLXTestFileExists(dir / TEXT("Update\\evil.txt")));
    const std::string tTrace = File(TEXT("CheckUpdate.txt"));
    for (const auto& t : vNames)
        EXPECT_NE(std::string::npos, tTrace.find(Utf16(L"*****Item Refused: " + t + L"\r\n"))) << QLXTestNarrow(t);

    // A transfer cut at each chunk, or shorter than its size: the old file stays.
    const std::string tBig(1088, 'n');
    // Requests 2, 3 and 4 carry the three chunks, so the first rows cut the transfer at each of
    // them. The last row has no fault but announces 5000 bytes, while the chunks add up to 1088 +
    // 1088 + 3 = 2179.
    struct Cut {
        int iRequest;
        Fault e;
        uint64_t uSize;
    } cuts[] = {{2, Fault::EarlyClose, 0}, {3, Fault::EarlyClose, 0}, {4, Fault::EarlyClose, 0},
                {4, Fault::Stall, 0},      {9, Fault::None, 5000}};
    // Shortens the limit of an exchange so that a stalled server ends in 1.5 s. It stays in force
    // for the servers further down, whose time check counts on the same 1500.
    CheckForUpdates::ExchangeLimitSet(1500);
    for (const Cut& k : cuts) {
        SCOPED_TRACE(k.iRequest);
        QLXWinFile::CreateDirectoryPath(TEXT("Update\\"));
        QLXTestWriteFile(dir / TEXT("Update\\keep.lum"), "old");
        QLXUpdateStandIn server({{1, L"\\keep.lum", k.uSize, false, {tBig, tBig, "end"}}});
        server.FaultAt(k.iRequest, k.e);
        CheckForUpdates::PortSet(server.Port());
        lumtrakCheckForUpdatesRun();
        EXPECT_EQ("old", File(TEXT("Update\\keep.lum")));
        // An exact match of the listing also proves that no partly written file stayed behind. The
        // extra parentheses keep the macro from splitting the braces at a comma.
        EXPECT_EQ((std::set<std::wstring>{L"keep.lum"}), Listing(dir / TEXT("Update")));
    }

    // A stall, a flood and a reply that keeps growing give no reply, in time.
    struct Bad {
        const char* pName;
        Fault e;
    } bad[] = {{"stall", Fault::Stall}, {"flood", Fault::Flood}, {"bomb", Fault::Bomb}};
    for (const Bad& k : bad) {
        SCOPED_TRACE(k.pName);
        QLXUpdateStandIn server;
        server.FaultAt(0, k.e);
        CheckForUpdates::PortSet(server.Port());
        CheckForUpdates c;
        const DWORD t0 = ::GetTickCount();
        EXPECT_EQ(-1, c.ConfBegin());
        // The exchange limit, the time the socket may spend draining at the close, and 2000 ms of
        // slack for a busy machine.
        EXPECT_LE(::GetTickCount() - t0, 1500 + CheckForUpdatesSocket::CloseDrainMilliseconds + 2000);
        EXPECT_EQ(1u, c.Counter(CheckForUpdates::ueNoResponse));
    }
}

} // namespace CheckForUpdatesTestFile

namespace CheckForUpdatesTestFile {

// Called by EnumChildWindows for the children of the progress window; l carries the vector to
// fill. Children without text are left out, and TRUE keeps the enumeration going.
BOOL CALLBACK CollectText(HWND h, LPARAM l)
{
    wchar_t t[256] = {};
    ::GetWindowTextW(h, t, 256);
    if (t[0] != 0)
        reinterpret_cast<std::vector<std::wstring>*>(l)->push_back(t);
    return TRUE;
}

// What the user sees: the two-field progress window over a slow item of many
// chunks, its picture kept as build/tests/update_progress.png.
TEST_F(UpdateTest, TheProgressWindowShowsTheItemAndTheTransfer)
{
    // Six chunks of 1000 bytes make up the 6000 the item announces, so the transfer counts as
    // complete.
    std::vector<std::string> vChunks(6, std::string(1000, 'p'));
    QLXUpdateStandIn server({{1, L"\\Program Files Update.zip", 6000, false, vChunks}});
    // Replies in batches slow the transfer down, which gives the watcher time to find the window
    // still open.
    server.FaultAll(Fault::Batches);
    CheckForUpdates::PortSet(server.Port());
    // The picture goes to the directory the test started from, because the temporary folder does
    // not outlast the test.
    const QLXString tPicture = tOld + TEXT("\\update_progress.bmp");
    std::wstring tTitle;
    std::vector<std::wstring> vTexts;
    // The update runs on the test's own thread until it is done, so a second thread has to look at
    // the window. It waits for six requests, ConfBegin, ConfNext and four chunks, and gives up
    // waiting after 400 * 25 ms = 10 s. Its results are read after the join, so they need no lock.
    std::thread watcher([&] {
        // Mid-transfer: a few chunks read.
        for (int i = 0; i < 400 && server.Requests() < 6; ++i)
            ::Sleep(25);
        HWND h = QLXProgress2Window();
        // Without a window the title and the texts stay empty, and the checks after the join fail.
        if (h == nullptr)
            return;
        wchar_t t[256] = {};
        ::GetWindowTextW(h, t, 256);
        // Reading a window's text from another thread of the same process sends it a message, so
        // this relies on the update handling messages during the transfer.
        tTitle = t;
        ::EnumChildWindows(h, &CollectText, reinterpret_cast<LPARAM>(&vTexts));
        QLXTestSaveWindowPicture(h, tPicture);
    });
    lumtrakCheckForUpdatesRun();
    watcher.join();
    EXPECT_EQ(std::wstring(L"Check for Updates 0/1 ..."), tTitle);
    // Compares just the beginning of a text, since what follows "File Transfer (" changes as the
    // transfer goes on.
    auto has = [&](const std::wstring& t) {
        return std::any_of(vTexts.begin(), vTexts.end(), [&](const std::wstring& s) { return s.find(t) == 0; });
    };
    EXPECT_TRUE(has(L"\\Program Files Update.zip"));
    EXPECT_TRUE(has(L"File Transfer (")) << (vTexts.empty() ? "" : QLXTestNarrow(vTexts.back()));
    // The converter is given names relative to the test folder.
    QLXWinFile::CurrentDirectorySet(tOld.c_str());
    QLXTestPngFromBitmap(TEXT("update_progress.bmp"), TEXT("update_progress.png"));
    // The order and number of the chunks must survive the slow replies; the file is found through
    // dir, so the change of directory above does not matter.
    EXPECT_EQ(std::string(6000, 'p'), File(TEXT("Update\\Program Files Update.zip")));
}

} // namespace CheckForUpdatesTestFile
