/*
 * Runs the trace log against a real file and compares its lines. Call turns plain arguments into
 * the va_list that the trace methods take, and TraceLines reads the file back, checks the time
 * prefix of each line and cuts it off. The log is written to a fixed name in the current folder,
 * so the fixture moves each test into a temporary folder and back. The trace of the whole process
 * is tested in a child process, whose state ends with it.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "framework/core/QLXLogTest.h"
#include "framework/core/QLXToolkit.h"
#include "tests/support/QLXTestSupport.h"

namespace qlx_trace_test {

void Call(void (QLXLogTest::*pMethod)(const TCHAR*, va_list), QLXLogTest& r, const TCHAR* pFormat, ...)
{
    // The list is passed on once only and ended here, as a called method may leave it used up.
    va_list args;
    va_start(args, pFormat);
    (r.*pMethod)(pFormat, args);
    va_end(args);
}

// The trace file's lines with their time prefix checked and removed.
std::vector<std::wstring> TraceLines(const QLXString& tPath)
{
    std::string bytes = QLXTestReadFile(tPath);
    // The file holds two-byte characters, hence half as many characters as bytes. There is no byte
    // order mark, or the prefix check of the first line would fail.
    std::wstring w(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    static const std::wregex prefix(L"^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d ");
    std::vector<std::wstring> v;
    size_t i = 0, j;
    while ((j = w.find(L"\r\n", i)) != std::wstring::npos) {
        std::wstring line = w.substr(i, j - i);
        EXPECT_TRUE(std::regex_search(line, prefix)) << line;
        // The prefix is 8 characters of date, a blank, 8 of time and a blank: 18.
        v.push_back(line.size() >= 18 ? line.substr(18) : line);
        i = j + 2;
    }
    EXPECT_EQ(w.size(), i) << "text after the last line end";
    return v;
}

// Runs with a temporary current folder.
class TraceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::GetCurrentDirectory(MAX_PATH, saved);
        ::SetCurrentDirectory(dir.Path().c_str());
    }
    // Windows does not remove a folder that is a process's current one, so the old folder is
    // restored before dir is destroyed.
    void TearDown() override { ::SetCurrentDirectory(saved); }
    QLXString File() const { return dir / TEXT("logtest.txt"); }

    QLXTestTempDir dir;
    TCHAR saved[MAX_PATH];
};

} // namespace qlx_trace_test

using namespace qlx_trace_test;

TEST_F(TraceTest, OffMakesNoFile)
{
    QLXLogTest trace;
    Call(&QLXLogTest::Trace, trace, TEXT("x %d"), 1);
    Call(&QLXLogTest::LineBegin, trace, TEXT("x"));
    Call(&QLXLogTest::LineEnd, trace, TEXT("y"));
    // With the trace off, the null item must not be touched.
    trace.Menu(nullptr);
    EXPECT_FALSE(trace.Enabled());
    EXPECT_FALSE(QLXTestFileExists(File()));
}

TEST_F(TraceTest, EnablingTruncatesAndBeginsWithCreateAndEnable)
{
    QLXTestWriteFile(File(), "old content of an earlier run");
    {
        QLXLogTest trace;
        trace.Enable(true);
        EXPECT_TRUE(trace.Enabled());
        Call(&QLXLogTest::Trace, trace, TEXT("%s: %s, %s"), TEXT("QLXApp::Info()"), TEXT("LUMTrak Information"),
             TEXT("Saved"));
        trace.Enable(false);
        Call(&QLXLogTest::Trace, trace, TEXT("not written"));
        // Neither truncates the file nor writes Create and Enable again, which is why four lines
        // are expected in all.
        trace.Enable(true);  // still open: no new lines
        Call(&QLXLogTest::Trace, trace, TEXT("%s"), QLXString(5000, TEXT('z')).c_str());
    }
    auto lines = TraceLines(File());
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(L"Create:logtest.txt", lines[0]);
    EXPECT_EQ(L"Enable:true", lines[1]);
    EXPECT_EQ(L"QLXApp::Info(): LUMTrak Information, Saved", lines[2]);
    EXPECT_EQ(std::wstring(4095, L'z'), lines[3]);  // the message is cut at 4095
}

TEST_F(TraceTest, LineBuiltInPieces)
{
    QLXLogTest trace;
    trace.Enable(true);
    Call(&QLXLogTest::LineBegin, trace, TEXT("%s-Select("), TEXT("Students"));
    // The commas come from LineAppend: none stands before the first piece or before the closing
    // text.
    for (const TCHAR* p : {TEXT("Ann"), TEXT("Bob"), TEXT("Cy")})
        Call(&QLXLogTest::LineAppend, trace, TEXT("%s"), p);
    Call(&QLXLogTest::LineEnd, trace, TEXT(")"));
    // Read while the trace is still alive, so its lines must reach the file without waiting for it
    // to be closed.
    auto lines = TraceLines(File());
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(L"Students-Select(Ann,Bob,Cy)", lines[2]);
}

TEST_F(TraceTest, MenuLineUsesTheToolkitsPath)
{
    struct Item : QLXToolkitMenuItem {
        QLXString ToolkitPath() const override { return TEXT("\\File\\Open"); }
    } item;
    QLXLogTest trace;
    trace.Enable(true);
    trace.Menu(&item);
    auto lines = TraceLines(File());
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(L"Menu: \\File\\Open", lines[2]);
}

TEST_F(TraceTest, TwoThreadsWriteWholeLines)
{
    QLXLogTest trace;
    trace.Enable(true);
    auto writer = [&](const TCHAR* pWho) {
        for (int i = 0; i < 200; ++i)
            Call(&QLXLogTest::Trace, trace, TEXT("%s %03d with some words to make the line long"), pWho, i);
    };
    std::thread a(writer, TEXT("A")), b(writer, TEXT("B"));
    a.join();
    b.join();
    auto lines = TraceLines(File());
    // Two opening lines and 2 * 200 from the threads.
    ASSERT_EQ(402u, lines.size());
    int iA = 0, iB = 0;
    for (size_t i = 2; i < lines.size(); ++i) {
        // Who, blank, three digits and the fixed words make 43 characters; a line mixed from both
        // threads would miss this length.
        ASSERT_EQ(43u, lines[i].size()) << lines[i];
        (lines[i][0] == L'A' ? iA : iB)++;
    }
    EXPECT_EQ(200, iA);
    EXPECT_EQ(200, iB);
}

TEST_F(TraceTest, UnwritableFileSwitchesTheTraceOff)
{
    ASSERT_TRUE(::CreateDirectory(File().c_str(), nullptr));  // nothing can be created there
    QLXLogTest trace;
    trace.Enable(true);
    EXPECT_FALSE(trace.Enabled());
    Call(&QLXLogTest::Trace, trace, TEXT("dropped"));
}

QLXTEST_CHILD(trace_global)
{
    QLXString tFolder(vArgs.at(0).begin(), vArgs.at(0).end());
    ::SetCurrentDirectory(tFolder.c_str());
    // Sent before the trace is enabled, so the parent must not find it in the file.
    QLXLogTestTrace(TEXT("before"));
    QLXLogTestEnable(true);
    QLXLogTestTrace(TEXT("Menu: %s"), TEXT("\\Help\\About"));
    QLXLogTestLineBegin(TEXT("L-Select("));
    QLXLogTestLineAppend(TEXT("1"));
    QLXLogTestLineAppend(TEXT("2"));
    QLXLogTestLineEnd(TEXT(")"));
    return QLXLogTestEnabled() ? 0 : 1;
}

TEST_F(TraceTest, TheProcessTraceThroughTheFreeFunctions)
{
    std::string folder(dir.Path().begin(), dir.Path().end());
    QLXTestChild child("trace_global", {folder});
    ASSERT_EQ(0u, child.Wait());
    auto lines = TraceLines(File());
    EXPECT_EQ((std::vector<std::wstring>{L"Create:logtest.txt", L"Enable:true", L"Menu: \\Help\\About", L"L-Select(1,2)"}),
              lines);
}
