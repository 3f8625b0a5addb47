// The batch interpreter through a status sink: variable expansion, string
// arguments, every command with its failures, nesting, line reading, and
// what the commands leave in course files loaded back through the model.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/batch/BatchContext.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTaskFixture.h"

namespace {

// Scripts run in a scratch folder while a status sink gathers what they report. A test writes its
// scripts, calls Run, then compares vRows and e and, where courses are involved, the files left
// under tCourses.
class BatchTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        // The sandbox stands in for the real settings, so that creating a course, which writes the
        // id counter, has somewhere harmless to store it.
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pDir = std::make_unique<QLXTestTempDir>();
        tCourses = pDir->Path() + TEXT("\\courses");
        ::CreateDirectory(tCourses.c_str(), nullptr);
        tOldDirectory = QLXWinFile::CurrentDirectoryGet();
        // nested scripts are named relative to the current folder
        QLXWinFile::CurrentDirectorySet(pDir->Path().c_str());
        // A fixed starting id makes the results predictable: the first course created gets 500,
        // the next 501. The object lives through the whole test, so the count carries on from one
        // Run to the next.
        settings.iNextCourseId = 500;
        // The previous sink is kept for TearDown. The new one captures this, so it must not
        // outlive the fixture. A row becomes "file|description", and for a failed command the file
        // part also holds the line, as in "main.bat, Line: 3".
        fOldSink = ExecStatusSinkSet([this](const ExecStatusEntry& r) {
            vRows.push_back(Short(r.tFile) + TEXT("|") + r.tDescription);
            EXPECT_NE(r.dtStamp, QLXDateTime()) << "rows are stamped";
            // Called after the row is stored, so a test can look at the state on disk in the
            // middle of a script.
            if (fOnRow)
                fOnRow(r);
        });
    }
    void TearDown() override
    {
        // The sink goes first because it points into this fixture. The current folder must be
        // restored before pDir is reset, since Windows does not remove a folder that is some
        // process's current directory.
        ExecStatusSinkSet(std::move(fOldSink));
        QLXWinFile::CurrentDirectorySet(tOldDirectory.c_str());
        pDir.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }

    // Cuts the scratch folder off the front of a path, so expected rows need no machine-dependent
    // text. A name without that prefix, such as a nested script named relatively, comes back
    // unchanged; compare copes with a text shorter than the prefix.
    QLXString Short(const QLXString& t) const
    {
        const QLXString tPrefix = pDir->Path() + TEXT("\\");
        return t.compare(0, tPrefix.size(), tPrefix) == 0 ? t.substr(tPrefix.size()) : t;
    }
    void Script(const TCHAR* pName, const std::string& bytes) { QLXTestWriteFile(*pDir / pName, bytes); }

    // Runs main.bat; the rows go to vRows, what it threw to e.
    void Run(const std::string& bytes)
    {
        Script(TEXT("main.bat"), bytes);
        vRows.clear();
        // The context lives inside the lambda, so it is already destroyed when Run returns, even
        // after a throw. Tests rely on this when they look for lock files straight after a run.
        // The catch result also replaces the error of the run before.
        e = QLXTestCatch([&] {
            BatchContext context((*pDir / TEXT("main.bat")).c_str(), settings, tCourses.c_str(), nullptr);
            context.Execute();
        });
    }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<QLXTestTempDir> pDir;
    QLXString tCourses;
    QLXString tOldDirectory;
    // Handed to the contexts, which advance its iNextCourseId; tests read the counter back from
    // here.
    LUMTRAKConfiguration settings;
    ExecStatusSink fOldSink;
    // Optional, empty unless a test sets it. A hook that captures a test's locals must not see
    // rows after the test body ends.
    std::function<void(const ExecStatusEntry&)> fOnRow;
    std::vector<QLXString> vRows;
    QLXTestError e;
};

using BatchRows = std::vector<QLXString>;

// Two kinds of failure are kept apart. A command's error becomes a row with its line number and
// the script goes on; an error while expanding variables leaves Execute as an exception, so no
// "Done" row follows. An unknown command lies between them: it ends the script, but with a row and
// a "Done".
TEST_F(BatchTest, LinesExpandParseAndFailOneByOne)
{
    struct Case {
        const char* pName;
        std::string bytes;
        BatchRows vRows;
        const TCHAR* pThrown;  // what ends the run, or null
    };
    const std::string tLong(1495, 'a');
    const Case cases[] = {
        {"expansion and strings",
         "var A = \"x y\"\r\n"
         "mesg \"%A%\"\r\n"
         "mesg %A%\n"
         "mesg 100%%\r"
         "var E = ''\r\n"
         "mesg a%E%b\r\n"
         "mesg 'say \"hi\"'\r\n"
         "mesg \"open\r\n"
         "mesg\r\n"
         "var B = upper\r\n"
         "var b = lower\r\n"
         "  MeSg %B%%b%\r\n"
         "var X \"v\"\r\n"
         "var X = a b\r\n"
         "; a comment\r\n"
         "\r\n"
         "   \t\r\n"
         "# another\r\n"
         "mesg \"line 19\"\r\n",
         {TEXT("main.bat|Start Executing Batch File"), TEXT("main.bat|%A%"),
          TEXT("main.bat, Line: 3|BatchContext::CmdMesg():Illegal Command Format"), TEXT("main.bat|100%"),
          TEXT("main.bat|ab"), TEXT("main.bat|say \"hi\""),
          TEXT("main.bat, Line: 8|BatchContext::ParseString():String Syntax Error"),
          TEXT("main.bat, Line: 9|BatchContext::ParseString():String Expected"), TEXT("main.bat|upperlower"),
          TEXT("main.bat, Line: 13|BatchContext::CmdVar():Illegal Syntax: \"v\""),
          TEXT("main.bat, Line: 14|BatchContext::CmdVar():Illegal Syntax: b"), TEXT("main.bat|line 19"),
          TEXT("main.bat|Done Executing Batch File")},
         nullptr},
        {"commands without a course, and names outside the folder",
         "close now\r\ncopytitle a\r\nimport a\r\ncreate a b\r\nexec a b\r\nexec \"\"\r\n"
         "create ..\\up\r\ncreate C:drive\r\nimport sub/x\r\ncreate ..\r\ncreate .\r\n"
         "bogus word\r\nmesg never\r\n",
         {TEXT("main.bat|Start Executing Batch File"),
          TEXT("main.bat, Line: 1|BatchContext::CmdClose():Course Not Open"),
          TEXT("main.bat, Line: 2|BatchContext::CmdCopyTitle():No Course Open"),
          TEXT("main.bat, Line: 3|BatchContext::CmdImport():No Course Open"),
          TEXT("main.bat, Line: 4|BatchContext::CmdCreate():Illegal Command Format: b"),
          TEXT("main.bat, Line: 5|BatchContext::CmdExec():Syntax Error: b"),
          TEXT("main.bat, Line: 6|BatchContext::CmdExec():Illegal File Name: ''"),
          TEXT("main.bat, Line: 7|BatchContext::CmdCreate():Illegal File Name: '..\\up'"),
          TEXT("main.bat, Line: 8|BatchContext::CmdCreate():Illegal File Name: 'C:drive'"),
          TEXT("main.bat, Line: 9|BatchContext::CmdImport():Illegal File Name: 'sub/x'"),
          TEXT("main.bat, Line: 10|BatchContext::CmdCreate():Illegal File Name: '..'"),
          TEXT("main.bat, Line: 11|BatchContext::CmdCreate():Illegal File Name: '.'"),
          TEXT("main.bat|Illegal Batch Command, Line: 12, Command: 'bogus word'"),
          TEXT("main.bat|Done Executing Batch File")},
         nullptr},
        {"an unknown word stops its script",
         "var E = \"\"\r\nmesg one\r\n%E%\r\nmesg never\r\n",
         {TEXT("main.bat|Start Executing Batch File"), TEXT("main.bat|one"),
          TEXT("main.bat|Illegal Batch Command, Line: 3, Command: '%E%'"), TEXT("main.bat|Done Executing Batch File")},
         nullptr},
        {"a long line runs as two, a last line without a break does not run",
         "mesg " + tLong + "\r\nmesg last",
         {TEXT("main.bat|Start Executing Batch File"), QLXString(TEXT("main.bat|")) + QLXString(1018, TEXT('a')),
          QLXString(TEXT("main.bat|Illegal Batch Command, Line: 2, Command: '")) + QLXString(477, TEXT('a')) + TEXT("'"),
          TEXT("main.bat|Done Executing Batch File")},
         nullptr},
        {"a percentage in a comment ends the run",
         "mesg a\r\n; 50% of the class\r\nmesg b\r\n",
         {TEXT("main.bat|Start Executing Batch File"), TEXT("main.bat|a")},
         TEXT("BatchContext::ValueExpand()|Syntax Error:  of the class")},
        {"an unclosed reference ends the run", "mesg 50%\r\n", {TEXT("main.bat|Start Executing Batch File")},
         TEXT("BatchContext::ValueExpand()|Syntax Error: ")},
        {"an unknown variable ends the run", "mesg %NOPE%\r\n", {TEXT("main.bat|Start Executing Batch File")},
         TEXT("BatchContext::ValueExpand()|Variable Not Found: NOPE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Each case gets a fresh context, so variables set by one case are unknown to the next.
        Run(c.bytes);
        EXPECT_EQ(vRows, c.vRows);
        // A run that threw nothing compares as an empty text, which matches a null pThrown.
        EXPECT_EQ(e.Text(TEXT("")), QLXString(c.pThrown != nullptr ? c.pThrown : TEXT("")));
    }
}

// A child starts with its caller's variables, but what it sets stays with it: main still prints
// "parent" after child.bat has printed "child". An unknown command ends the child alone, and the
// caller carries on with its next line.
TEST_F(BatchTest, NestedScriptsGetACopyOfTheVariablesAndNoCourse)
{
    Script(TEXT("child.bat"), "mesg %V%\r\nvar V = child\r\nmesg %V%\r\n");
    Script(TEXT("child2.bat"), "close\r\nbogus\r\nmesg never\r\n");
    Script(TEXT("child3.bat"), "mesg %MISSING%\r\nmesg never\r\n");
    // Has to be alive during the run: a script that cannot be opened is reported in a message box,
    // not as a row, and the box is collected here.
    QLXTestBoxes boxes;
    Run("var V = parent\r\nexec child.bat\r\nmesg %V%\r\ncreate one\r\nexec child2.bat\r\nexec child3.bat\r\n"
        "exec missing.bat\r\nmesg after\r\nclose\r\n");
    // The final close in main.bat adds no row. Had a child closed or taken over the course "one",
    // a "Course Not Open" row would stand before the last "Done".
    const BatchRows vExpect = {
        TEXT("main.bat|Start Executing Batch File"), TEXT("child.bat|Start Executing Batch File"),
        TEXT("child.bat|parent"), TEXT("child.bat|child"), TEXT("child.bat|Done Executing Batch File"),
        TEXT("main.bat|parent"), TEXT("child2.bat|Start Executing Batch File"),
        TEXT("child2.bat, Line: 1|BatchContext::CmdClose():Course Not Open"),
        TEXT("child2.bat|Illegal Batch Command, Line: 2, Command: 'bogus'"), TEXT("child2.bat|Done Executing Batch File"),
        TEXT("child3.bat|Start Executing Batch File"),
        TEXT("main.bat, Line: 6|BatchContext::ValueExpand():Variable Not Found: MISSING"), TEXT("main.bat|after"),
        TEXT("main.bat|Done Executing Batch File")};
    EXPECT_EQ(vRows, vExpect);
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    const auto v = boxes.Shown();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].tText, TEXT("Unable to open file: missing.bat"));
    EXPECT_TRUE(QLXTestFileExists(tCourses + TEXT("\\one.lum"))) << "the caller's course stayed open for its close";
}

// Main.bat is level 1 and self.bat fills levels 2 to 16. The exec on level 16 is refused with an
// ordinary error row, so the scripts unwind normally and all sixteen still write their "Done".
TEST_F(BatchTest, AScriptThatRunsItselfStopsAtTheSeventeenthLevel)
{
    Script(TEXT("self.bat"), "exec self.bat\r\n");
    Run("exec self.bat\r\n");
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    size_t iStarts = 0;
    size_t iDones = 0;
    for (const QLXString& t : vRows) {
        // The comparison adds 0 or 1, so a row counts when it contains the text anywhere.
        iStarts += t.find(TEXT("|Start Executing")) != QLXString::npos;
        iDones += t.find(TEXT("|Done Executing")) != QLXString::npos;
    }
    EXPECT_EQ(iStarts, 16u) << "main.bat and fifteen levels of self.bat";
    EXPECT_EQ(iDones, 16u);
    EXPECT_EQ(std::count(vRows.begin(), vRows.end(),
                         QLXString(TEXT("self.bat, Line: 1|BatchContext::CmdExec():Batch Files Nested Too Deeply: self.bat"))),
              1);
}

// A script is read as its editor saved it: with a mark, as UTF-8 without
// one, or in the ANSI code page; its texts come through as typed.
TEST_F(BatchTest, ScriptsOfEveryEncodingKeepTheirTexts)
{
    for (QLXTestEncoding enc : {QLXTestEncoding::UTF8Mark, QLXTestEncoding::UTF8, QLXTestEncoding::UTF16LE,
                                QLXTestEncoding::UTF16BE, QLXTestEncoding::ANSI}) {
        SCOPED_TRACE(QLXTestEncodingName(enc));
        std::wstring tScript;
        BatchRows vExpect = {TEXT("main.bat|Start Executing Batch File")};
        for (const auto* pList : {&QLXTestNamesBeyondASCII(), &QLXTestTaskTextsBeyondASCII()})
            for (const std::wstring& t : *pList) {
                // A character outside the code page could not come back as typed, so such texts
                // are left out of both the script and the expected rows.
                if (enc == QLXTestEncoding::ANSI && !QLXTestFitsANSI(t))
                    continue;
                tScript += L"mesg \"" + t + L"\"\r\n";
                vExpect.push_back(TEXT("main.bat|") + t);
            }
        vExpect.push_back(TEXT("main.bat|Done Executing Batch File"));
        // The whole script is encoded at once, so commands, quotes and line breaks are in the
        // tested encoding as well as the texts.
        Run(QLXTestEncode(tScript, enc));
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_EQ(vRows, vExpect);
    }
}

// Ids run through the test in order of creation: alpha takes 500 and beta 501. The refused "create
// again" uses none, which is why the counter ends at 502.
TEST_F(BatchTest, CommandsCreateFillTitleAndCloseCourseFiles)
{
    lumnavtest::TaskCourseWrite(tCourses + TEXT("\\src.lum"), lumnavtest::TaskRowsDefault());
    const size_t iSource = lumnavtest::TaskRowsDefault().size();
    int32_t iStoredAfterCreate = 0;
    // The script's "mesg check" is a stopping point right after the first create. Reading a second
    // configuration from storage there shows 501 before the script has closed the course.
    fOnRow = [&](const ExecStatusEntry& r) {
        if (r.tDescription == TEXT("check")) {
            QLXTestBoxes boxes;  // the sandbox has no task-list folder to find
            LUMTRAKConfiguration stored;
            stored.Read();
            iStoredAfterCreate = stored.iNextCourseId;
        }
    };
    Run("create alpha\r\nmesg check\r\nimport src\r\nimport src\r\ncopytitle src\r\ncreate again\r\nclose\r\n"
        "create beta\r\nimport src\r\n");
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    const BatchRows vExpect = {TEXT("main.bat|Start Executing Batch File"), TEXT("main.bat|check"),
                          TEXT("main.bat, Line: 6|BatchContext::CmdCreate():Course Already Open"),
                          TEXT("main.bat|Done Executing Batch File")};
    EXPECT_EQ(vRows, vExpect);
    EXPECT_EQ(iStoredAfterCreate, 501) << "the counter is written when a course is created";
    EXPECT_EQ(settings.iNextCourseId, 502);

    CrossWalkTestCourse alpha((tCourses + TEXT("\\alpha.lum")).c_str());
    alpha.Load(true, true);
    EXPECT_EQ(alpha.hdr.Course.uRecordId, 500u);
    EXPECT_EQ(alpha.hdr.Course.tId.Get(), L"alpha");
    EXPECT_EQ(alpha.hdr.Course.tName.Get(), L"Test") << "copytitle";
    // Importing the same source twice appends a second set instead of replacing or merging the
    // first.
    ASSERT_EQ(alpha.vTasks.size(), 2 * iSource);
    std::vector<uint32_t> vIds;
    for (size_t i = 0; i < alpha.vTasks.size(); ++i) {
        // Compares the second set with the first: with 3 source tasks, task 4 is held against task
        // 1.
        EXPECT_EQ(alpha.vTasks[i]->d.tDescription.Get(), alpha.vTasks[i % iSource]->d.tDescription.Get());
        vIds.push_back(alpha.vTasks[i]->d.uRecordId);
    }
    // Sorting puts equal ids side by side, the only place adjacent_find looks.
    std::sort(vIds.begin(), vIds.end());
    EXPECT_EQ(std::adjacent_find(vIds.begin(), vIds.end()), vIds.end()) << "each copy has its own id";
    EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf((tCourses + TEXT("\\alpha.lum")).c_str())));

    // the appended copies are numbered on from the first
    {
        // Commands are given directly here, without Execute, so the open course can be examined in
        // memory. It is never closed; leaving the block destroys the context, which must also
        // remove the lock.
        BatchContext context((*pDir / TEXT("main.bat")).c_str(), settings, tCourses.c_str(), nullptr);
        context.Command(TEXT("create gamma"));
        context.Command(TEXT("import src"));
        context.Command(TEXT("import src"));
        ASSERT_NE(context.OpenCourse(), nullptr);
        const auto& v = context.OpenCourse()->vTasks;
        ASSERT_EQ(v.size(), 2 * iSource);
        uint32_t uFirst = 0;
        uint32_t uAll = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (i < iSource)
                uFirst = std::max(uFirst, v[i]->Number());
            uAll = std::max(uAll, v[i]->Number());
        }
        EXPECT_NE(uFirst, 0u);
        // The second set is shifted by the highest number of the first: if the first ends at 5,
        // the second ends at 10.
        EXPECT_EQ(uAll, 2 * uFirst);
    }
    EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf((tCourses + TEXT("\\gamma.lum")).c_str())));

    // a course open when an expansion error ends the run goes the same way
    Run("create delta\r\nmesg %NOPE%\r\n");
    EXPECT_EQ(e.Text(), TEXT("BatchContext::ValueExpand()|Variable Not Found: NOPE"));
    // The file is there because create writes it at once; the later error does not take it back.
    EXPECT_TRUE(QLXTestFileExists(tCourses + TEXT("\\delta.lum")));
    EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf((tCourses + TEXT("\\delta.lum")).c_str())));

    // beta was still open at the end: released unsaved, its lock gone
    CrossWalkTestCourse beta((tCourses + TEXT("\\beta.lum")).c_str());
    beta.Load(true, true);
    EXPECT_EQ(beta.hdr.Course.uRecordId, 501u);
    // Beta was saved empty by its create. The import changed only the course in memory, and
    // without a close that change is dropped.
    EXPECT_TRUE(beta.vTasks.empty()) << "the import after the creation was not saved";
    EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf((tCourses + TEXT("\\beta.lum")).c_str())));
    EXPECT_FALSE(QLXTestFileExists(tCourses + TEXT("\\again.lum")));
}

} // namespace
