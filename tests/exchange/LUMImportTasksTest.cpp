// Task lists from comma-separated files imported into the open course of the
// main window ("Test - T1" of Mary Jones in the test data folder): the rows,
// the placeholders of the hierarchy rule, the error-list lines and the
// File menu's undo step.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "exchange/tasks/LUMImportTasks.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXLogErr.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImports.h"
#include "nav/LUMUndo.h"
#include "undo/LUMUndoCourse.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

using namespace lumnavtest;

namespace {

using qlxui::ErrorListAnswer;

// An undo step that carries a description and nothing else: Execute does nothing, so a test can
// count steps and read their text without the course being put back.
class Snapshot : public LUMUndo {
public:
    explicit Snapshot(const TCHAR* p) : LUMUndo(p) {}
    void Execute() override {}
};

// Has the signature that LUMUndoCourseFactory::Set takes, so it can stand in as the maker of undo
// steps while a test runs.
LUMUndo* MakeSnapshot(const TCHAR* pDescription)
{
    return new Snapshot(pDescription);
}

// One task as the import made it.
struct Made {
    // The two texts are copies, so they can still be compared after the course and its tasks are
    // closed.
    std::wstring tText;
    std::wstring tSourceId;
    // The three flags together tell the kind of task: 1,1,1 for C, 1,1,0 for TP, 0,1,1 for KS,
    // 0,1,0 for PE and 0,0,0 for MC.
    int iCategory;
    int iHeading;
    int iNoChildren;
    // Compares all five fields, which lets the tests check a whole vector of tasks with one
    // EXPECT_EQ.
    bool operator==(const Made&) const = default;
};

// Gives GoogleTest a readable form for failures. The flags run together without separators: the
// task Knots with id 2 and flags 0, 1, 1 prints as "Knots/2 011".
std::ostream& operator<<(std::ostream& o, const Made& m)
{
    return o << QLXTestNarrow(m.tText.c_str()) << "/" << QLXTestNarrow(m.tSourceId.c_str()) << " " << m.iCategory
             << m.iHeading << m.iNoChildren;
}

// File > Import > "Tasks from File (CSV,LUM,TXT,XLS)" with the readers
// installed, its file dialog answering tPath and starting in the task-list
// folder; all set back at the end.
class FileMenuImport {
public:
    // The seams are saved in the initializer list because the body then replaces them; saved any
    // later, tOld would hold the readers installed here and the destructor would restore those.
    FileMenuImport(const QLXString& tPath, const QLXString& tFolder) : tOld(DlgImportSeamsGet())
    {
        LUMImportTasksInstall();
        // Must be set before the import command runs, since the replaced file dialog reads it at
        // the moment it is called.
        tAnswer = tPath;
        QLXWinFileDialogSeam s;
        // Stands for the user picking a file and confirming. The path goes into the caller's own
        // buffer, cut to nMaxFile characters with its terminator, and TRUE reports a choice.
        s.pGetOpenFileName = [](OPENFILENAME* pOfn) -> BOOL {
            ::lstrcpyn(pOfn->lpstrFile, tAnswer.c_str(), static_cast<int>(pOfn->nMaxFile));
            return TRUE;
        };
        // Setting a seam hands back the one in force before, which the destructor needs.
        tOldFile = QLXWinFileDialogSeamSet(s);
        ::lstrcpyn(pLUMTRAKConfiguration->tPathToTaskList, tFolder.c_str(), LUMTRAKConfiguration::TextChars);
    }
    ~FileMenuImport()
    {
        QLXWinFileDialogSeamSet(tOldFile);
        DlgImportSeamsSet(tOld);
    }
    // A copy would run the destructor's restoring a second time, possibly after another test has
    // set seams of its own.
    FileMenuImport(const FileMenuImport&) = delete;
    FileMenuImport& operator=(const FileMenuImport&) = delete;

private:
    // Static because a lambda that becomes a plain function pointer cannot capture the object. The
    // answer is therefore shared by all instances, so two of them must not be in use at once.
    static inline QLXString tAnswer;
    DlgImportSeams tOld;
    QLXWinFileDialogSeam tOldFile;
};

// Runs an import against the open course and leaves its outcome in members, so a test can check it
// after the main window's run has ended. The members describe the latest run; a test that compares
// two runs must copy them in between.
class TasksCSVTest : public dlgtest::MainWindowCourseTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the data folder used below comes from it.
        dlgtest::MainWindowCourseTest::SetUp();
        TaskCourseWrite(*pData / TEXT("2007\\jones\\50505.lum"), TaskRowsDefault());
        tFile = *pData / TEXT("list.csv");
    }

    // Imports the file's bytes into the open course; keeps the result, the
    // boxes, the error-list lines and the tasks added.
    void Import(const std::string& bytes)
    {
        QLXTestWriteFile(tFile, bytes);
        Capture([&] { return lumtrak9ImportTasksFileCSV(tFile.c_str()); });
    }

    // Runs an import into the open course and keeps what it did.
    void Capture(const std::function<bool()>& fImport, const std::function<void(QLXDlg*, HWND)>& fDialog = {})
    {
        // Tests call this in loops, so nothing may remain from the run before. The result is reset
        // as well, because an import that throws never assigns it.
        vBoxes.clear();
        vMade.clear();
        vLines.clear();
        vStoredIds.clear();
        vNumbers.clear();
        bResult = false;
        WithCourse(TEXT("Mary Jones"), TEXT("Test - T1"), [&](DlgLUMTRAK&, LUMNavCourse* pNode) {
            LUMTRAKCourse* p = pNode->Course();
            // New tasks are recognised by position: whatever stands at this index or later after
            // the import counts as made by it. This relies on the import appending to vTasks.
            const size_t iBefore = p->vTasks.size();
            // Read before the import moves the counter on, so that the ids of the new tasks can be
            // expressed as distances from it.
            const uint32_t uNextBefore = p->hdr.Course.uNextRecordId;
            // Both helpers must exist before the import starts and stay alive through it, as
            // message boxes and the error list come up while it runs.
            QLXTestBoxes boxes;
            ErrorListAnswer answer;
            // A throw is kept as a value, so the collecting below still happens and the test can
            // decide whether the throw was expected.
            e = QLXTestCatch([&] { bResult = fImport(); });
            vLines = answer.Stop();
            for (const QLXTestBoxes::Box& b : boxes.Shown())
                vBoxes.push_back(b.tText);
            // Looked at inside the main window's run and after the answering has stopped, so it
            // shows whether the import left its error list open.
            bListClosed = QLXLogErrWindow() == nullptr;
            for (size_t i = iBefore; i < p->vTasks.size(); i++) {
                const LUMTRAKTask::Data& d = p->vTasks[i]->d;
                vMade.push_back({d.tDescription.Get(), d.tSourceId.Get(), d.bIsCategory, d.bHeading, d.bNoChildren});
                // Kept relative to the counter, so the first new task gives 0 and the next 1,
                // whatever ids the course already used.
                vStoredIds.push_back(d.uRecordId - uNextBefore);
                vNumbers.push_back(p->vTasks[i]->Number());
            }
        }, fDialog);
    }

    // The file that Import writes and reads. A test may point it at another path, as the encoding
    // test does to reach the TXT name.
    QLXString tFile;
    // Outcome of the guarded call; bThrown tells whether it threw.
    QLXTestError e;
    bool bResult = false;
    bool bListClosed = false;
    std::vector<QLXString> vBoxes;
    std::vector<QLXString> vLines;
    std::vector<Made> vMade;
    // Distances from the header's next record id as it was before the import, not the ids
    // themselves.
    std::vector<uint32_t> vStoredIds;
    std::vector<uint32_t> vNumbers;
};

TEST_F(TasksCSVTest, RowsBecomeAWellFormedTaskListWithPlaceholders)
{
    // Both lengths lie beyond what a task keeps: the text comes back cut from 3000 to 2047
    // characters, the id from 40 to 31.
    const std::string tLong(3000, 'x');
    const std::string tLongId(40, '9');
    // Covers one case per row: KS straight after C lacks a topic, MC under KS lacks a performance
    // element, " MC" with a leading space is refused while lower-case "mc" is taken, and the last
    // row has no RefId field.
    Import("Type,Text,RefId\r\n"
           "C,Safety,1\r\nKS,Knots,2\r\nMC,Tie,3\r\nTP,Framing,4\r\nPE,Walls,5\r\nMC,Studs,6\r\n"
           " MC,Blank,x\r\nmc," + tLong + "," + tLongId + "\r\nKS,Roofs,8\r\nMC,Shingles\r\n");
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_TRUE(bResult);
    EXPECT_TRUE(vBoxes.empty());
    // Records count from 1 after the heading line. The refused row is reported as 7 but does not
    // advance the count, so Shingles, the tenth row, is reported near record 9.
    const std::vector<QLXString> vExpectLines = {
        TEXT("Missing TOPIC(TP) Near Record: 2"), TEXT("Missing PERFORMANCE ELEMENT(PE) Near Record: 3"),
        TEXT("Illegal Task Type Near Record: 7, ' MC'"), TEXT("Missing PERFORMANCE ELEMENT(PE) Near Record: 9")};
    EXPECT_EQ(vLines, vExpectLines);
    const std::wstring w2047(2047, L'x');
    const std::wstring w31(31, L'9');
    // Ten rows give twelve tasks: nine accepted rows plus three placeholders. A placeholder stands
    // directly before the row that needed it and has an empty source id.
    const std::vector<Made> vExpect = {
        {L"Safety", L"1", 1, 1, 1}, {L"Missing Topic", L"", 1, 1, 0}, {L"Knots", L"2", 0, 1, 1},
        {L"Missing Performance Element", L"", 0, 1, 0}, {L"Tie", L"3", 0, 0, 0}, {L"Framing", L"4", 1, 1, 0},
        {L"Walls", L"5", 0, 1, 0}, {L"Studs", L"6", 0, 0, 0}, {w2047, w31, 0, 0, 0}, {L"Roofs", L"8", 0, 1, 1},
        {L"Missing Performance Element", L"", 0, 1, 0}, {L"Shingles", L"", 0, 0, 0}};
    // Stops the test here on a mismatch, because the loop indexes both vectors by the same i.
    ASSERT_EQ(vMade.size(), vExpect.size());
    for (size_t i = 0; i < vExpect.size(); i++) {
        EXPECT_EQ(vMade[i], vExpect[i]) << i;
        // The id distance equals the position, so placeholders take ids from the same counter as
        // the rows and no number is skipped, not even for the refused row.
        EXPECT_EQ(vStoredIds[i], i) << "stored ids come from the course header's counter";
    }
    EXPECT_NE(vNumbers.back(), 0u) << "the task list is renumbered";
    EXPECT_TRUE(bListClosed);
}

TEST_F(TasksCSVTest, HeadingsAndReadErrors)
{
    // Headings are matched with their case, so "type,text" finds neither column, and by name, so
    // "Text,Type" works in that order. A file with headings alone succeeds and makes nothing. In
    // the last row the blank line is passed over, the row with three fields under two headings
    // ends the reading, and the two tasks before it stay.
    struct Row {
        const char* pBytes;
        bool bResult;
        const TCHAR* pBox;  // followed by the path, or by the path and the reader's text
        // Number of tasks added to the course, placeholders included.
        size_t iMade;
    } rows[] = {
        {"type,text\r\nMC,x\r\n", false, TEXT("No 'Type' or 'Text' field found in file: "), 0},
        {"Type,Name\r\nMC,x\r\n", false, TEXT("No 'Text' field found in file: "), 0},
        {"Kind,Text\r\nMC,x\r\n", false, TEXT("No 'Type' field found in file: "), 0},
        {"Type,Text\r\n", true, nullptr, 0},
        {"Text,Type\r\nSaw,TP\r\n\r\nCut,PE\r\nDeep,MC,extra\r\nLater,MC\r\n", true, TEXT("Error Importing from File: "), 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pBytes);
        vBoxes.clear();
        vMade.clear();
        Import(r.pBytes);
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_EQ(bResult, r.bResult);
        if (r.pBox == nullptr) {
            EXPECT_TRUE(vBoxes.empty());
        } else {
            ASSERT_EQ(vBoxes.size(), 1u);
            // Among these rows, a box together with a true result means reading stopped part of
            // the way; that box adds the reader's reason after the path.
            QLXString t = r.pBox + tFile;
            if (r.bResult)
                t += TEXT(", Too Many Fields, Need More Headers");
            EXPECT_EQ(vBoxes[0], t);
        }
        EXPECT_EQ(vMade.size(), r.iMade) << "rows before a read error stay";
        EXPECT_TRUE(bListClosed);
    }
}

// Files the import once cut short, misread or refused with a wrong reason,
// each the smallest that shows it.
TEST_F(TasksCSVTest, LongLinesMarksAndRefusalsLoseNoRow)
{
    const std::string x5000(5000, 'x');
    const std::wstring w2047(2047, L'x');
    const std::string head = "Type,Text,RefId\nTP,T,1\nPE,P,2\n";
    // Little-endian UTF-16 made by putting a zero byte after each character. It holds for
    // characters below 256, so the single byte E9 becomes U+00E9.
    auto utf16 = [](const std::string& t) {
        std::string s = "\xFF\xFE";
        for (char c : t)
            s += {c, '\0'};
        return s;
    };
    struct Case {
        const char* pName;
        std::string bytes;
        // False where the file is refused as a whole; a line that is too long still leaves the
        // import successful.
        bool bResult;
        std::vector<std::wstring> vTexts; // of the tasks made
        std::vector<QLXString> vLines;
        const TCHAR* pBox; // followed by the path
    };
    // An unquoted line that is too long keeps its row, with the text cut to 2047 characters, while
    // a quoted one loses it; either way the next row is read. For the surrogate pair, 2046 letters
    // plus two units make 2048: a cut at 2047 would halve the pair, so both units go. The binary
    // bytes need their length of 8 given, since a zero byte would otherwise end the string after
    // four.
    const Case aCases[] = {
        {"a line over 4095 characters", head + "MC," + x5000 + ",R\nMC,after,4\n", true, {L"T", L"P", w2047, L"after"},
         {TEXT("Line Too Long Near Record: 3, Line: 4")}, nullptr},
        {"a quoted text over 4095 characters", head + "MC,\"" + x5000 + "\",R\nMC,after,4\n", true, {L"T", L"P", L"after"},
         {TEXT("Line Too Long Near Record: 3, Line: 4")}, nullptr},
        {"a UTF-8 mark", "\xEF\xBB\xBF" + head + "MC,Caf\xC3\xA9\n", true, {L"T", L"P", L"Caf\u00E9"}, {}, nullptr},
        {"a UTF-16 mark", utf16(head + "MC,Caf\xE9\r\n"), true, {L"T", L"P", L"Caf\u00E9"}, {}, nullptr},
        {"a cut inside a surrogate pair", "\xEF\xBB\xBF" + head + "MC," + std::string(2046, 'x') + "\xF0\x9F\x98\x80\n", true,
         {L"T", L"P", std::wstring(2046, L'x')}, {}, nullptr},
        {"an empty file", "", false, {}, {}, TEXT("The file is empty: ")},
        {"a binary file", std::string("\xD0\xCF\x11\xE0\0\0\x01\0", 8), false, {}, {}, TEXT("The file is not a text file: ")},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        Import(c.bytes);
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_EQ(bResult, c.bResult);
        // Only the texts are compared here; flags and ids have their own test.
        std::vector<std::wstring> vTexts;
        for (const Made& m : vMade)
            vTexts.push_back(m.tText);
        EXPECT_EQ(vTexts, c.vTexts);
        EXPECT_EQ(vLines, c.vLines);
        if (c.pBox == nullptr)
            EXPECT_TRUE(vBoxes.empty()) << QLXTestNarrow(vBoxes.empty() ? QLXString() : vBoxes[0]);
        else
            EXPECT_EQ(vBoxes, std::vector<QLXString>{c.pBox + tFile});
        EXPECT_TRUE(bListClosed);
    }
}

// Task texts beyond ASCII come back as written, through the CSV and the TXT
// path and in every encoding a list comes in: in the course, every row, and
// in the tree's labels.  ANSI lists hold the texts that the code page has.
TEST_F(TasksCSVTest, TextsOfEveryScriptInEveryEncodingAndPath)
{
    // One list holds task texts and names alike, so both kinds go through the same checks.
    std::vector<std::wstring> vAll = QLXTestTaskTextsBeyondASCII();
    for (const std::wstring& t : QLXTestNamesBeyondASCII())
        vAll.push_back(t);
    // The loop points tFile at each path in turn; this copy lets the end of the test put it back.
    const QLXString tCSV = tFile;
    const QLXString tTXT = *pData / TEXT("list.txt");
    // Five encodings times two paths: ten imports, each with a freshly written course and list.
    for (const QLXTestEncoding enc : {QLXTestEncoding::UTF8Mark, QLXTestEncoding::UTF8, QLXTestEncoding::UTF16LE,
                                      QLXTestEncoding::UTF16BE, QLXTestEncoding::ANSI})
        for (const QLXString& tPath : {tCSV, tTXT}) {
            SCOPED_TRACE(std::string(QLXTestEncodingName(enc)) + ", " + QLXTestNarrow(tPath));
            std::vector<std::wstring> vTexts;
            for (const std::wstring& t : vAll)
                if (enc != QLXTestEncoding::ANSI || QLXTestFitsANSI(t))
                    vTexts.push_back(t);
            // Fewer than three would leave no MC row, as the first text becomes the topic and the
            // second the performance element.
            ASSERT_GE(vTexts.size(), 3u);
            // a topic, its performance element and its tasks: no placeholder
            std::wstring tList = L"Type,Text,RefId\r\n";
            // The quotes keep a comma inside a text from splitting the row. The id is the row's
            // position from 1, so the last id equals the number of rows.
            for (size_t i = 0; i < vTexts.size(); i++)
                tList += std::wstring(i == 0 ? L"TP" : i == 1 ? L"PE" : L"MC") + L",\"" + vTexts[i] + L"\"," +
                         std::to_wstring(i + 1) + L"\r\n";
            // Each round starts from the default rows, whatever the round before left in the
            // course file.
            TaskCourseWrite(*pData / TEXT("2007\\jones\\50505.lum"), TaskRowsDefault());
            tFile = tPath;
            QLXTestWriteFile(tFile, QLXTestEncode(tList, enc));
            std::vector<std::wstring> vLabels;
            // The labels are read within the captured call, while the course is still open and its
            // nodes have their handles in the tree control.
            Capture([&] {
                const bool b = lumtrak9ImportTasksFileCSV(tFile.c_str());
                // the labels the tree control holds for the rows just made
                LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
                // Gathers three levels in tree order: topics, their headings and the headings'
                // tasks. The course's earlier tasks are among them, which the check below allows
                // for by looking up each text.
                std::vector<LUMNavItem*> vNodes;
                for (LUMNavItem* pTopic : pNode->TaskCategoryList()->Children()) {
                    vNodes.push_back(pTopic);
                    for (LUMNavItem* pHeading : pTopic->Children()) {
                        vNodes.push_back(pHeading);
                        for (LUMNavItem* pTask : pHeading->Children())
                            vNodes.push_back(pTask);
                    }
                }
                // Asks the Windows control for the text instead of the node, so a character lost
                // on the way into the control shows up. A label that cannot be read is left out
                // and fails the count below.
                for (LUMNavItem* p : vNodes) {
                    TCHAR text[512] = {};
                    TVITEM item{};
                    item.mask = TVIF_TEXT;
                    item.hItem = p->Handle();
                    item.pszText = text;
                    item.cchTextMax = static_cast<int>(QLXCount(text));
                    if (TreeView_GetItem(p->TreeView()->Handle(), &item))
                        vLabels.push_back(text);
                }
                return b;
            });
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
            EXPECT_TRUE(bResult);
            EXPECT_TRUE(vBoxes.empty()) << QLXTestNarrow(vBoxes.empty() ? QLXString() : vBoxes[0]);
            EXPECT_TRUE(vLines.empty()) << QLXTestNarrow(vLines.empty() ? QLXString() : vLines[0]);
            std::vector<std::wstring> vMadeTexts, vMadeIds;
            for (const Made& m : vMade) {
                vMadeTexts.push_back(m.tText);
                vMadeIds.push_back(m.tSourceId);
            }
            // Equal lists in equal order also prove that no placeholder was put in.
            EXPECT_EQ(vMadeTexts, vTexts);
            ASSERT_EQ(vMadeIds.size(), vTexts.size());
            EXPECT_EQ(vMadeIds.back(), std::to_wstring(vTexts.size()));
            // every row stands in the tree under its own text
            for (const std::wstring& t : vTexts) {
                // A label may have something in front of the task's text, so just its end is
                // compared. The length test comes first because the subtraction would wrap around
                // for a label shorter than the text.
                const size_t n = static_cast<size_t>(std::count_if(vLabels.begin(), vLabels.end(), [&](const std::wstring& l) {
                    return l.size() >= t.size() && l.compare(l.size() - t.size(), t.size(), t) == 0;
                }));
                EXPECT_EQ(n, 1u) << QLXTestNarrow(QLXStringFromW(t));
            }
        }
    tFile = tCSV;
}

// What the import made, read back from the course file after a save.
TEST_F(TasksCSVTest, TheImportedRowsComeBackFromTheSavedCourseFile)
{
    // Longer than the 2047 characters kept, so the saved file must hold the cut text.
    const std::string tLong(2100, 'L');
    // The rows end in CRLF, LF and a lone CR to show that each ends a record. They also hold a
    // comma within quotes, doubled quotes, an id with leading zeros and one starting with "=",
    // which must stay plain text, a missing third field and an empty one.
    QLXTestWriteFile(tFile, "Type,Text,RefId\r\n"
                            "TP,\"Framing, walls\",007\r\n"
                            "PE,\"Say \"\"plumb\"\"\",=1+1\n"
                            "MC,Studs\r"
                            "KS,\"" + tLong + "\",0042\n"
                            "C,Clean up,\n");
    // Holds copies of the task data, so the comparison does not depend on the course that was open
    // during the import.
    std::vector<LUMTRAKTask::Data> vImported;
    const QLXString tCourse = *pData / TEXT("2007\\jones\\50505.lum");
    size_t iBefore = 0;
    // Capture is not used because the save must happen in the same run as the import, before the
    // course is closed.
    WithCourse(TEXT("Mary Jones"), TEXT("Test - T1"), [&](DlgLUMTRAK&, LUMNavCourse* pNode) {
        LUMTRAKCourse* p = pNode->Course();
        iBefore = p->vTasks.size();
        ErrorListAnswer answer;
        e = QLXTestCatch([&] { bResult = lumtrak9ImportTasksFileCSV(tFile.c_str()); });
        answer.Stop();
        for (size_t i = iBefore; i < p->vTasks.size(); i++)
            vImported.push_back(p->vTasks[i]->d);
        // Comes after the copies are taken, so they show what the import made and not what saving
        // may have changed. From here on e tells of the save.
        e = QLXTestCatch([&] { LUMNavCourse::SaveSelected(); });
    });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    ASSERT_EQ(vImported.size(), 5u);
    // A second course object reads the file from disk, so the values below come from what was
    // saved and not from the main window's memory.
    CrossWalkTestCourse loaded(tCourse.c_str());
    loaded.Load(true, true);
    // Needed before the loop, which reaches the imported tasks by their offset behind the old
    // ones.
    ASSERT_EQ(loaded.vTasks.size(), iBefore + vImported.size());
    const std::vector<std::pair<std::wstring, std::wstring>> vExpect = {
        {L"Framing, walls", L"007"}, {L"Say \"plumb\"", L"=1+1"}, {L"Studs", L""},
        {std::wstring(2047, L'L'), L"0042"}, {L"Clean up", L""}};
    for (size_t i = 0; i < vImported.size(); i++) {
        SCOPED_TRACE(i);
        // The imported rows follow the old tasks in the file too, so row i is found at iBefore +
        // i.
        const LUMTRAKTask::Data& d = loaded.vTasks[iBefore + i]->d;
        EXPECT_EQ(d.tDescription.Get(), vExpect[i].first);
        EXPECT_EQ(d.tSourceId.Get(), vExpect[i].second);
        // every field the import fills, as it made it
        const LUMTRAKTask::Data& m = vImported[i];
        EXPECT_EQ(d.tDescription.Get(), m.tDescription.Get());
        EXPECT_EQ(d.tSourceId.Get(), m.tSourceId.Get());
        EXPECT_EQ(d.bHeading, m.bHeading);
        EXPECT_EQ(d.bIsCategory, m.bIsCategory);
        EXPECT_EQ(d.bNoChildren, m.bNoChildren);
        EXPECT_EQ(d.uRecordId, m.uRecordId);
        EXPECT_EQ(d.uNumber, m.uNumber);
        EXPECT_EQ(d.iMasteryLevel, m.iMasteryLevel);
    }
}

TEST_F(TasksCSVTest, AFileThatCannotBeOpenedIsThrownAndClosesTheErrorList)
{
    // The CSV reader throws for a file that is not there, while a missing workbook is reported in
    // a box. Nothing answers the error list here, so the import itself has to close it on its way
    // out.
    WithCourse(TEXT("Mary Jones"), TEXT("Test - T1"), [&](DlgLUMTRAK&, LUMNavCourse* pNode) {
        const size_t iBefore = pNode->Course()->vTasks.size();
        e = QLXTestCatch([&] { lumtrak9ImportTasksFileCSV((tFile + TEXT(".missing")).c_str()); });
        bListClosed = QLXLogErrWindow() == nullptr;
        EXPECT_EQ(pNode->Course()->vTasks.size(), iBefore);
    });
    EXPECT_TRUE(e.bThrown);
    EXPECT_TRUE(bListClosed);
}

TEST_F(TasksCSVTest, TheFileMenuImportsACSVFileAsOneUndoStep)
{
    // Set returns the maker in force before, which is put back after the run so that later tests
    // get it again.
    LUMUndo* (*pOldMaker)(const TCHAR*) = LUMUndoCourseFactory::Set(&MakeSnapshot);
    FileMenuImport menu(tFile, pData->Path());
    // Topic, performance element and task in order: no placeholder is needed, so three rows add
    // exactly three tasks.
    QLXTestWriteFile(tFile, "Type,Text\nTP,Plumbing\nPE,Pipes\nMC,Solder\n");
    size_t iAdded = 0;
    size_t iUndo = 0;
    QLXString tTop;
    std::vector<QLXString> vShown;
    WithCourse(TEXT("Mary Jones"), TEXT("Test - T1"), [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        const size_t iBefore = pNode->Course()->vTasks.size();
        QLXTestBoxes boxes;
        DlgCommandRun(DlgCommand::ImportTasksFile, nullptr);
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            vShown.push_back(b.tText);
        iAdded = pNode->Course()->vTasks.size() - iBefore;
        iUndo = dlg.UndoCount();
        // The stack may be empty, in which case the description stays empty and the comparison
        // below reports it. The text is copied because the stack belongs to the window.
        tTop = dlg.UndoStack().UndoTop() != nullptr ? dlg.UndoStack().UndoTop()->Description() : QLXString();
    });
    LUMUndoCourseFactory::Set(pOldMaker);
    EXPECT_TRUE(vShown.empty()) << (vShown.empty() ? "" : QLXTestNarrow(vShown[0]));
    EXPECT_EQ(iAdded, 3u);
    EXPECT_EQ(iUndo, 1u);
    EXPECT_EQ(tTop, TEXT("Import Task List from File"));
}


// A node's children as the tree control holds them.
std::vector<LUMNavItem*> TreeChildren(LUMNavItem* pOwner)
{
    // Walks the siblings in the control itself, independent of the node's own Children() list, so
    // the two can be compared. The cast is unchecked: each item below pOwner must be a LUMNavItem.
    std::vector<LUMNavItem*> v;
    LUMNavTreeView* pTree = pOwner->TreeView();
    for (QLXDlgTreeViewItem* p = pTree->FirstChild(pOwner); p != nullptr; p = pTree->Next(p))
        v.push_back(static_cast<LUMNavItem*>(p));
    return v;
}

// The greyed and checked state of every command's menu item, in command order.
std::vector<UINT> MenuStates()
{
    // The position in the result is the command's number, so two snapshots can be compared element
    // by element.
    std::vector<UINT> v;
    for (int i = 0; i < static_cast<int>(DlgCommand::Count); i++) {
        // A command without a menu item gets 0xFFFF, a value the masked state cannot take. A state
        // of 0 means offered and not checked.
        QLXMenuItem* p = DlgMenuSlot(static_cast<DlgCommand>(i));
        v.push_back(p != nullptr && p->Menu() != nullptr
                        ? ::GetMenuState(p->Menu()->Handle(), p->Id(), MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED)
                        : 0xFFFFu);
    }
    return v;
}

// The rows imported into a course that has tasks: the tree shows them in
// file order after the old ones (topics and headings bold, new tasks not),
// each node's own list of children is the tree's, and the menus and the
// selection end on the tree's selected node as a fresh selection sets them.
TEST_F(TasksCSVTest, ImportedNodesTakeTheirPlacesAmongTheCourseTasksNodeByNode)
{
    FileMenuImport menu(tFile, pData->Path());
    // Starts with a heading that has no topic and later has one directly after another's tasks, a
    // C topic without children and a TP topic with two headings.
    QLXTestWriteFile(tFile, "Type,Text\nKS,Knots\nPE,Walls\nMC,Studs\nMC,Joists\nC,Paint\nTP,Prep\nPE,Sand\n"
                            "MC,Rough\nMC,Fine\nKS,Clean\n");
    // The default rows as the tree shows them from top to bottom, each topic followed by its
    // headings and their tasks.
    const std::vector<const wchar_t*> vOld = {L"Safety", L"Shop safety", L"Wear goggles", L"Clear the bench",
                                              L"Fire", L"Use the extinguisher", L"Welding", L"Arc welding",
                                              L"Strike an arc", L"Reference"};
    // A file's first heading without a topic opens a topic of its own: the
    // rows go after the old ones whatever node is selected.
    const std::vector<const wchar_t*> vNew = {L"Missing Topic", L"Knots", L"Walls", L"Studs", L"Joists",
                                              L"Paint", L"Prep", L"Sand", L"Rough", L"Fine", L"Clean"};
    struct Case {
        const char* pName;
        const wchar_t* pSelect; // the node selected before the import (null: the course)
    };
    const Case aCases[] = {{"the course selected", nullptr}, {"a heading of the first topic selected", L"Shop safety"}};
    // The menu bar's items, not attached: the main window sets their states.
    const std::unique_ptr<QLXMenu, void (*)(QLXMenu*)> pBar(DlgMenuBarBuild(DlgMenuBarOptions{}), &DlgMenuBarDelete);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        // The case before has imported into the course, so the default rows are written again.
        TaskCourseWrite(*pData / TEXT("2007\\jones\\50505.lum"), TaskRowsDefault());
        std::vector<std::wstring> vTree;
        std::vector<std::wstring> vCourse;
        bool bSelectedIsTree = false;
        std::vector<UINT> vMenus;
        std::vector<UINT> vMenusFresh;
        WithCourse(TEXT("Mary Jones"), TEXT("Test - T1"), [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            // The label is searched for the text, not compared as a whole, since it may hold more
            // than the text.
            if (c.pSelect != nullptr)
                for (LUMNavItem* pCategory : pNode->TaskCategoryList()->Children())
                    for (LUMNavItem* pHeading : pCategory->Children())
                        if (QLXString(pHeading->Label()).find(QLXStringFromW(c.pSelect)) != QLXString::npos)
                            dlg.ItemSelect(pHeading);
            QLXTestBoxes boxes;
            ErrorListAnswer answer;
            DlgCommandRun(DlgCommand::ImportTasksFile, nullptr);
            answer.Stop();
            EXPECT_TRUE(boxes.Shown().empty());
            LUMNavItem* pList = pNode->TaskCategoryList();
            // The control may hold other kinds of nodes under the list, so just the topics are
            // compared with the list's own children.
            std::vector<LUMNavItem*> vCategories;
            for (LUMNavItem* p : TreeChildren(pList))
                if (p->SelectionType() == selLUMNavTaskCategory)
                    vCategories.push_back(p);
            EXPECT_EQ(pList->Children(), vCategories);
            // The three node classes are tried in turn because each has its own Task(). A node of
            // another class gives null, which the callers for headings and tasks check.
            auto fText = [](LUMNavItem* p) -> const LUMTRAKTask* {
                if (auto* q = dynamic_cast<LUMNavTaskCategory*>(p))
                    return q->Task();
                if (auto* q = dynamic_cast<LUMNavTaskHeading*>(p))
                    return q->Task();
                if (auto* q = dynamic_cast<LUMNavTaskItem*>(p))
                    return q->Task();
                return nullptr;
            };
            // Topics and headings are bold, tasks are not.
            auto fBold = [](LUMNavItem* p) {
                return (TreeView_GetItemState(p->TreeView()->Handle(), p->Handle(), TVIS_BOLD) & TVIS_BOLD) != 0;
            };
            // Visits a topic, then each heading followed by its tasks. That turns the tree into a
            // flat list which can be compared directly with the order of the course's vTasks.
            for (LUMNavItem* pCategory : vCategories) {
                vTree.push_back(fText(pCategory)->d.tDescription.Get());
                EXPECT_TRUE(fBold(pCategory)) << QLXTestNarrow(pCategory->Label());
                EXPECT_EQ(pCategory->Children(), TreeChildren(pCategory)) << QLXTestNarrow(pCategory->Label());
                for (LUMNavItem* pHeading : pCategory->Children()) {
                    // A node without a task adds no text, but its children are still checked
                    // below.
                    if (const LUMTRAKTask* t = fText(pHeading)) {
                        vTree.push_back(t->d.tDescription.Get());
                        EXPECT_TRUE(fBold(pHeading)) << QLXTestNarrow(pHeading->Label());
                    }
                    EXPECT_EQ(pHeading->Children(), TreeChildren(pHeading)) << QLXTestNarrow(pHeading->Label());
                    for (LUMNavItem* pItem : pHeading->Children())
                        if (const LUMTRAKTask* t = fText(pItem)) {
                            vTree.push_back(t->d.tDescription.Get());
                            // The comparison is between a std::wstring and a C string, so it goes
                            // by content and not by pointer.
                            const bool bImported =
                                std::find(vNew.begin(), vNew.end(), vTree.back()) != vNew.end();
                            // The rule against bold applies to the imported tasks alone; the
                            // earlier ones may be bold.
                            EXPECT_FALSE(bImported && fBold(pItem)) << QLXTestNarrow(pItem->Label());
                        }
                }
            }
            for (const LUMTRAKTask* t : pNode->Course()->vTasks)
                vCourse.push_back(t->d.tDescription.Get());
            LUMNavItem* pShown = static_cast<LUMNavItem*>(dlg.NavTree()->Selected());
            // The tree's selection and the window's idea of the selected item must be the same
            // node after the import.
            bSelectedIsTree = pShown != nullptr && dlg.SelectedItem() == pShown;
            // Taken before the node is selected again, so it shows the menus as the import left
            // them. Selecting the same node and reading once more gives the states they must
            // match.
            vMenus = MenuStates();
            if (pShown != nullptr)
                dlg.ItemSelect(true, pShown);
            vMenusFresh = MenuStates();
        });
        std::vector<std::wstring> vExpect(vOld.begin(), vOld.end());
        vExpect.insert(vExpect.end(), vNew.begin(), vNew.end());
        EXPECT_EQ(vTree, vExpect);
        EXPECT_EQ(vCourse, vTree) << "the course's order is the tree's";
        EXPECT_TRUE(bSelectedIsTree);
        // Guards the comparison below, which would also hold if both snapshots showed every
        // command as greyed or without an item.
        EXPECT_NE(std::count(vMenus.begin(), vMenus.end(), 0u), 0) << "some commands are offered";
        EXPECT_EQ(vMenus, vMenusFresh);
    }
}

// ---- workbooks (made by LibreOffice from the CSV files of tests/exchange/xls)

// A workbook fixture's full path.
QLXString Workbook(const TCHAR* pName)
{
    // The path is resolved against the current directory. GetFullPathName does not look whether
    // the file exists, so a test can also ask for a workbook that is missing.
    TCHAR a[MAX_PATH] = {};
    ::GetFullPathName((QLXString(TEXT("xls\\")) + pName + TEXT(".xls")).c_str(), MAX_PATH, a, nullptr);
    return a;
}

// Answers the worksheet dialog (inside the main window's run): types the
// name (none: keeps the preset one) and presses "Import", or presses
// "Cancel"; keeps the title and the preset name.
struct WorksheetAnswer {
    // Null keeps the preset name, which the dialog takes from the workbook's file name.
    const TCHAR* pName = nullptr;
    bool bCancel = false;
    QLXString tTitle;
    QLXString tPreset;

    // Called with the dialog open. It writes into its own members, so it must be handed over by
    // std::ref; a copy would keep the title and preset to itself.
    void operator()(QLXDlg*, HWND hWnd)
    {
        TCHAR a[256] = {};
        ::GetWindowText(hWnd, a, 255);
        tTitle = a;
        // Stays null if no child window has the field's class, which is reported below.
        HWND hEdit = nullptr;
        ::EnumChildWindows(
            hWnd,
            [](HWND h, LPARAM l) -> BOOL {
                TCHAR c[64] = {};
                ::GetClassName(h, c, 63);
                // Returning TRUE goes on to the next child and FALSE ends the search, so the first
                // field found is the one used.
                if (::lstrcmpi(c, TEXT("qlxedit")) != 0)
                    return TRUE;
                *reinterpret_cast<HWND*>(l) = h;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&hEdit));
        // A missing field is reported without leaving the function, so the button is still pressed
        // and the dialog does not stay open.
        if (hEdit == nullptr)
            ADD_FAILURE() << "no name field";
        if (hEdit != nullptr) {
            ::GetWindowText(hEdit, a, 255);
            // Read before the new name is typed, otherwise the preset would be lost.
            tPreset = a;
            if (pName != nullptr)
                ::SetWindowText(hEdit, pName);
        }
        // The button is found by class and caption. Its click is posted rather than sent, so this
        // call returns before the dialog acts on it.
        HWND hButton = ::FindWindowEx(hWnd, nullptr, TEXT("qlxbutton"), bCancel ? TEXT("Cancel") : TEXT("Import"));
        ::PostMessage(hButton, BM_CLICK, 0, 0);
    }
};

// Reuses Capture, so a workbook's outcome lands in the same members as a CSV file's and the two
// can be compared.
class TasksXLSTest : public TasksCSVTest {
protected:
    // A null pSheet accepts the preset worksheet name. With bCancel the name is still filled in,
    // but the dialog is left by "Cancel".
    void ImportXLS(const QLXString& tPath, const TCHAR* pSheet, bool bCancel = false)
    {
        WorksheetAnswer sheet;
        sheet.pName = pSheet;
        sheet.bCancel = bCancel;
        Capture([&] { return lumtrak9ImportTasksFileXLS(tPath.c_str()); }, std::ref(sheet));
        // Copied out because the answering object ends with this method. Both stay empty if the
        // dialog never came up.
        tTitle = sheet.tTitle;
        tPreset = sheet.tPreset;
    }
    QLXString tTitle;
    QLXString tPreset;
};

TEST_F(TasksXLSTest, AWorksheetImportsAsItsCSVFileDoes)
{
    ImportXLS(Workbook(TEXT("worked")), nullptr);
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_TRUE(bResult);
    EXPECT_EQ(tTitle, TEXT("Worksheet Name"));
    EXPECT_EQ(tPreset, TEXT("worked")) << "the file's name without folder and extension";
    EXPECT_TRUE(vBoxes.empty()) << (vBoxes.empty() ? "" : QLXTestNarrow(vBoxes[0]));
    // The same four lines as for the CSV list, so the workbook goes through the same hierarchy
    // rule and the same record count.
    const std::vector<QLXString> vExpectLines = {
        TEXT("Missing TOPIC(TP) Near Record: 2"), TEXT("Missing PERFORMANCE ELEMENT(PE) Near Record: 3"),
        TEXT("Illegal Task Type Near Record: 7, ' MC'"), TEXT("Missing PERFORMANCE ELEMENT(PE) Near Record: 9")};
    EXPECT_EQ(vLines, vExpectLines);
    const std::wstring w2047(2047, L'x');
    // One letter and thirty digits make 31 characters, the most a source id keeps.
    const std::wstring w31 = L"R" + std::wstring(30, L'9');
    const std::vector<Made> vExpect = {
        {L"Safety", L"S1", 1, 1, 1}, {L"Missing Topic", L"", 1, 1, 0}, {L"Knots", L"S2", 0, 1, 1},
        {L"Missing Performance Element", L"", 0, 1, 0}, {L"Tie", L"S3", 0, 0, 0}, {L"Framing", L"S4", 1, 1, 0},
        {L"Walls", L"S5", 0, 1, 0}, {L"Studs", L"S6", 0, 0, 0}, {w2047, w31, 0, 0, 0}, {L"Roofs", L"S8", 0, 1, 1},
        {L"Missing Performance Element", L"", 0, 1, 0}, {L"Shingles", L"", 0, 0, 0}};
    EXPECT_EQ(vMade, vExpect);
    EXPECT_TRUE(bListClosed);
}

TEST_F(TasksXLSTest, NumericSourceIdsAndAPathWithSeparatorsMatchTheCSVFile)
{
    const std::string csv = QLXTestReadFile(QLXTestFixture(TEXT("exchange/xls/numbers.csv")));
    Import(csv);
    ASSERT_TRUE(bResult);
    // A copy, because the workbook's import clears vMade.
    const std::vector<Made> vFromCSV = vMade;
    ASSERT_EQ(vFromCSV.size(), 5u);
    EXPECT_EQ(vFromCSV[4].tSourceId, L"104.5");
    // the workbook under a name holding ";" and "}"
    const QLXString tOdd = *pData / TEXT("a;b}c.xls");
    // FALSE lets the copy replace a file of that name.
    ASSERT_TRUE(::CopyFile(Workbook(TEXT("numbers")).c_str(), tOdd.c_str(), FALSE));
    // The sheet has to be named here, since the preset would follow the copy's odd file name and
    // not the worksheet inside.
    ImportXLS(tOdd, TEXT("numbers"));
    EXPECT_TRUE(bResult);
    EXPECT_TRUE(vBoxes.empty()) << (vBoxes.empty() ? "" : QLXTestNarrow(vBoxes[0]));
    EXPECT_EQ(vMade, vFromCSV) << "101, not 101.000000; an empty cell, empty";
}

TEST_F(TasksXLSTest, HeadingsSheetsAndCancel)
{
    struct Row {
        const TCHAR* pBook;
        const TCHAR* pSheet;
        bool bCancel;
        bool bResult;
        // Null where no box may appear, which includes cancelling: that returns false without a
        // message.
        const TCHAR* pBox;  // the start of the one box shown
        size_t iMade;
    } rows[] = {
        {TEXT("lower"), nullptr, false, true, nullptr, 2},
        {TEXT("empty"), nullptr, false, true, nullptr, 0},
        {TEXT("numbers"), nullptr, true, false, nullptr, 0},
        {TEXT("numbers"), TEXT("Nothing"), false, false, TEXT("Error Importing Spreadsheet: "), 0},
        {TEXT("numbers"), TEXT("numbers$]; x]"), false, false, TEXT("Error Importing Spreadsheet: "), 0},
        {TEXT("workbook"), TEXT("Other sheet"), false, false, TEXT("No 'Type' and 'Text' Columns Defined"), 0},
        {TEXT("missing"), nullptr, false, false, TEXT("Error Importing Spreadsheet: "), 0},
    };
    // A sheet that does not exist, a sheet name with brackets in it and a missing workbook all end
    // in a box and a false result, not in a throw.
    for (const Row& r : rows) {
        SCOPED_TRACE(QLXTestNarrow(QLXString(r.pBook) + TEXT("/") + (r.pSheet != nullptr ? r.pSheet : TEXT("-"))));
        ImportXLS(Workbook(r.pBook), r.pSheet, r.bCancel);
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_EQ(bResult, r.bResult);
        if (r.pBox == nullptr) {
            EXPECT_TRUE(vBoxes.empty()) << (vBoxes.empty() ? "" : QLXTestNarrow(vBoxes[0]));
        } else {
            ASSERT_EQ(vBoxes.size(), 1u);
            // Just the beginning is compared; the text after it is not fixed by this table.
            EXPECT_EQ(vBoxes[0].substr(0, ::lstrlen(r.pBox)), r.pBox) << QLXTestNarrow(vBoxes[0]);
        }
        EXPECT_EQ(vMade.size(), r.iMade);
        if (r.bResult) {
            EXPECT_TRUE(bListClosed);
        }
    }
}

TEST(TasksXLSText, ConnectionAndStatementQuoteTheirNames)
{
    // Inside the braces a ";" is plain text, but a "}" would end the value, so it is doubled: "b}"
    // becomes "b}}". The path also loses its extension.
    EXPECT_EQ(LUMImportXLSConnection(TEXT("C:\\a;b}\\list.xls")),
              TEXT("DRIVER={Microsoft Excel Driver (*.xls)};ReadOnly=False;FIRSTROWHASNAMES=TRUE;DRIVERID=790;")
              TEXT("DBQ={C:\\a;b}}\\list};"));
    EXPECT_EQ(LUMImportXLSStatement(TEXT("Tasks")), TEXT("SELECT * FROM [Tasks$];"));
    // A "]" in the name is doubled, so the name cannot end its bracket early; "[" stays single.
    // The "$" that marks a worksheet is added once, after the whole name.
    EXPECT_EQ(LUMImportXLSStatement(TEXT("a]$; DROP [x")), TEXT("SELECT * FROM [a]]$; DROP [x$];"));
}

TEST_F(TasksXLSTest, TheFileMenuImportsAWorkbookAndUndoTakesItBack)
{
    // Uses the real course step, since this test runs Undo and expects the tasks to go; the empty
    // Snapshot would leave them in place.
    LUMUndo* (*pOldMaker)(const TCHAR*) = LUMUndoCourseFactory::Set(
        [](const TCHAR* p) -> LUMUndo* { return new LUMUndoCourse(p); });
    const DlgPageFactory pOldPage = DlgPageFactorySet(pgDlgCourseEdit, &dlgtest::CourseProtectPage::Make);
    FileMenuImport menu(Workbook(TEXT("numbers")), pData->Path());
    size_t iBefore = 0, iAdded = 0, iUndone = 0, iUndo = 0;
    std::vector<QLXString> vShown, vTopics;
    bool bPicture = false;
    // Left at its defaults, it accepts the preset name and presses "Import". It is passed by
    // reference and so must outlive the run.
    WorksheetAnswer sheet;
    WithCourse(TEXT("Mary Jones"), TEXT("Test - T1"), [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        iBefore = pNode->Course()->vTasks.size();
        QLXTestBoxes boxes;
        DlgCommandRun(DlgCommand::ImportTasksFile, nullptr);
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            vShown.push_back(b.tText);
        // The current course is asked for after the import and again after Undo, so no pointer is
        // carried across a command that may exchange it.
        LUMTRAKCourse* p = LUMNavCourse::CurrentCourse(true);
        iAdded = p->vTasks.size() - iBefore;
        iUndo = dlg.UndoCount();
        // Opens the course, its task list and each topic, so the imported rows are visible in the
        // picture taken below.
        if (LUMNavItem* pList = pNode->ListItem(LUMNavCourseSlot::TaskCategoryList)) {
            dlg.NavTree()->Expand(pNode, true);
            dlg.NavTree()->Expand(pList, true);
            for (LUMNavItem* pCategory : pList->Children()) {
                dlg.NavTree()->Expand(pCategory, true);
                vTopics.push_back(pCategory->Label());
            }
        }
        // Has to come before Undo, which takes the imported rows out of the tree.
        bPicture = QLXTestSaveWindowPicture(dlg.Handle(), TEXT("exchange_import_xls.bmp"));
        DlgCommandRun(DlgCommand::Undo, nullptr);
        iUndone = LUMNavCourse::CurrentCourse(true)->vTasks.size();
    }, std::ref(sheet));
    DlgPageFactorySet(pgDlgCourseEdit, pOldPage);
    LUMUndoCourseFactory::Set(pOldMaker);
    EXPECT_TRUE(vShown.empty()) << (vShown.empty() ? "" : QLXTestNarrow(vShown[0]));
    EXPECT_EQ(iAdded, 5u);
    EXPECT_EQ(iUndo, 1u);
    // Searches within the labels, as a label may hold more than the topic's text.
    EXPECT_TRUE(std::any_of(vTopics.begin(), vTopics.end(),
                            [](const QLXString& t) { return t.find(TEXT("Plumbing")) != QLXString::npos; }))
        << "the tree shows the imported topic";
    EXPECT_TRUE(bPicture);
    QLXTestPngFromBitmap(TEXT("exchange_import_xls.bmp"), TEXT("exchange_import_xls.png"));
    EXPECT_EQ(iUndone, iBefore) << "one Undo removes the import";
}

} // namespace
