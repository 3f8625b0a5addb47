// The File menu's imports chosen from the real menus with the keyboard, one
// straight after the other on the same course: a task list from a CSV file,
// from a workbook, from a course file and from another course of the data
// folder (each with its curriculum cross-walks), and the students of a
// student file.  A greyed command takes the Enter and opens nothing, so a
// menu left greyed by the import before fails the next row.
#include "tests/session/SessionTest.h"

#include <algorithm>
#include <fstream>
#include <functional>

using namespace session;
using namespace sample;

namespace {

const std::vector<WORD> kImportMenu = {'F', 'I'};

// A file with the text, in the narrow form the readers take.
void WriteText(const QLXString& tPath, const std::string& tText)
{
    std::ofstream f(QLXTestNarrow(tPath), std::ios::binary);
    f << tText;
}

// The titles of the progress windows still on screen (each goes with its
// operation), one a line.
QLXString ProgressShown(const Program& rProgram)
{
    QLXString t;
    for (HWND h : rProgram.Others())
        if (rProgram.IsProgress(h))
            t += WindowText(h) + TEXT("\n");
    return t;
}

} // namespace

class SessionImportTest : public SessionTest {
protected:
    // The command chosen from File > Import; its dialog (the title's start).
    HWND Choose(const QLXString& tHelp, const TCHAR* pDialog)
    {
        Settle();
        EXPECT_TRUE(MenuKeys(hMain, kImportMenu, tHelp)) << "no item \"" << tHelp << "\" in File > Import";
        HWND h = pProgram->Window(pDialog, 8000);
        EXPECT_NE(nullptr, h) << "\"" << tHelp << "\" opened no \"" << pDialog << "\": greyed?";
        if (h != nullptr)
            pProgram->Idle();
        return h;
    }
    // File > Import's student file dialog (h) and the file chooser its
    // Browse opens (hFile).
    void StudentFileChooser(HWND& h, HWND& hFile)
    {
        h = Choose(TEXT("Import Student Records from ISD Data File (CSV)"), TEXT("Import ISD Student File"));
        ASSERT_NE(nullptr, h);
        Click(ChildByText(h, TEXT("Browse ..."), TEXT("Button")));
        hFile = pProgram->Window(TEXT("Select LUMIS Import File"), 8000);
        ASSERT_NE(nullptr, hFile) << "Browse opens no file dialog";
    }
    // A file dialog answered with the path.
    void OpenFile(HWND hDialog, const QLXString& tPath)
    {
        std::vector<HWND> vEdits = Children(hDialog, TEXT("Edit"));
        ASSERT_FALSE(vEdits.empty()) << "the file dialog has no name field";
        Type(hMain, vEdits.front(), tPath);
        Keys({VK_RETURN});
    }
    // The features chooser of a course with curriculum elements: all kept
    // ticked, Import.
    void ImportFeatures()
    {
        HWND h = pProgram->Window(TEXT("Additional Features"), 15000);
        ASSERT_NE(nullptr, h) << "no Additional Features";
        pProgram->Idle();
        EXPECT_NE(nullptr, ChildByText(h, TEXT("Curriculum Cross-Walks")));
        PictureOf(h, TEXT("import_features"));
        Click(ChildByText(h, TEXT("Import"), TEXT("Button")));
    }
    // After an import: the course node still selected and shown, its
    // page on the right.
    void CourseStays(const TCHAR* pWhat)
    {
        Settle();
        EXPECT_EQ(kAutoBody, pTree->Label(pTree->Selected())) << pWhat;
        EXPECT_EQ(TEXT(""), ProgressShown(*pProgram)) << pWhat << ": a progress window stays";
    }
};

TEST_F(SessionImportTest, ImportsOneAfterAnotherLeaveTheCourseUsable)
{
    ASSERT_TRUE(Start());
    const QLXString tCSV = DataFolder() + TEXT("\\TaskList\\body shop.csv");
    WriteText(tCSV, "Type,Text,RefId\r\nC,Body Shop Safety,BS1\r\nTP,Protective gear,BS2\r\n"
                    "PE,Respirators,BS3\r\nMC,Wear a respirator when spraying,BS4\r\n"
                    "MC,Ground the welder to the frame,BS5\r\n");
    // A workbook the build made from tests/exchange/xls/numbers.csv (beside
    // this test's executable, which runs in the tests folder of the build).
    const QLXString tXLS = DataFolder() + TEXT("\\TaskList\\plumbing.xls");
    ASSERT_TRUE(::CopyFile(TEXT("xls\\numbers.xls"), tXLS.c_str(), FALSE)) << "no workbook: " << ::GetLastError();
    const QLXString tStudents = DataFolder() + TEXT("\\students.csv");
    WriteText(tStudents, "StudentNameLast,StudentNameFirst,StudentNameMiddle,StudentId,EntryDate,ExitDate,"
                         "CourseNumber,CourseName\r\n"
                         "Ortiz,Lena,M,2601501,08/24/2026,,AB2,Auto Body Repair\r\n"
                         "Quinn,Marco,,2601502,08/24/2026,,AB2,Auto Body Repair\r\n");
    ASSERT_NE(nullptr, Go(Course(kJones, kAutoBody)));
    Settle();

    {
        SCOPED_TRACE("a task list from a CSV file");
        HWND h = Choose(TEXT("Import Task List from File"), TEXT("Select Task List File to Import"));
        ASSERT_NE(nullptr, h);
        OpenFile(h, tCSV);
        CourseStays(TEXT("CSV"));
        Picture(TEXT("import_csv"));
        ASSERT_NE(nullptr, Go(Course(kJones, kAutoBody, {TEXT("Task List Topics"), TEXT("Body Shop Safety")})))
            << "the CSV's category is in the tree";
        ASSERT_NE(nullptr, Go(Course(kJones, kAutoBody)));
    }
    {
        SCOPED_TRACE("straight after: a task list from a workbook (XLS), read through the spreadsheet driver");
        HWND h = Choose(TEXT("Import Task List from File"), TEXT("Select Task List File to Import"));
        ASSERT_NE(nullptr, h);
        OpenFile(h, tXLS);
        HWND hSheet = pProgram->Window(TEXT("Worksheet Name"), 15000);
        ASSERT_NE(nullptr, hSheet) << "the workbook's sheet is not asked for";
        pProgram->Idle();
        // The sheet is asked for by name (the file's name at first); the
        // workbook's one sheet is the name of the list it was made from.
        std::vector<HWND> vName = Children(hSheet, TEXT("Edit"));
        ASSERT_FALSE(vName.empty()) << "the sheet's name field";
        EXPECT_EQ(TEXT("plumbing"), WindowText(vName.front()));
        Type(hMain, vName.front(), TEXT("numbers"));
        PictureOf(hSheet, TEXT("import_xls_sheet"));
        Click(ChildByText(hSheet, TEXT("Import"), TEXT("Button")));
        CourseStays(TEXT("XLS"));
        Picture(TEXT("import_xls"));
        const HTREEITEM hTopics = Go(Course(kJones, kAutoBody, {TEXT("Task List Topics")}));
        ASSERT_NE(nullptr, hTopics);
        QLXString tTopics;
        for (HTREEITEM c : pTree->ChildrenOf(hTopics))
            tTopics += pTree->Label(c) + TEXT("|");
        EXPECT_NE(QLXString::npos, tTopics.find(TEXT("Plumbing"))) << "the workbook's topic is not in the tree: "
                                                                   << tTopics;
        ASSERT_NE(nullptr, Go(Course(kJones, kAutoBody)));
    }
    {
        SCOPED_TRACE("straight after: a task list from a course file, with its cross-walks");
        HWND h = Choose(TEXT("Import Task List from File"), TEXT("Select Task List File to Import"));
        ASSERT_NE(nullptr, h);
        OpenFile(h, CoursePath(TEXT("smith"), TEXT("20102.lum")));
        ImportFeatures();
        CourseStays(TEXT("LUM"));
    }
    {
        SCOPED_TRACE("straight after: the tasks of another course, with its cross-walks");
        HWND h = Choose(TEXT("Import Tasks from LUMTRAK Course"), TEXT("Select an Existing Course"));
        ASSERT_NE(nullptr, h);
        // Tom Smith's Electrical Wiring, chosen with the keys.
        const std::vector<HWND> vCombos = Children(h, TEXT("combobox"));
        ASSERT_EQ(2u, vCombos.size()) << pProgram->Read(h).Describe();
        MouseClick(vCombos[0]);
        Keys({VK_ESCAPE, 'T'});
        pProgram->Idle();
        MouseClick(vCombos[1]);
        Keys({VK_ESCAPE, 'E'});
        pProgram->Idle();
        EXPECT_EQ(kSmith, WindowText(vCombos[0]));
        EXPECT_EQ(0u, WindowText(vCombos[1]).find(TEXT("Electrical Wiring"))) << WindowText(vCombos[1]);
        PictureOf(h, TEXT("import_course_chooser"));
        const Box b = pProgram->Read(h);
        ASSERT_FALSE(b.vButtons.empty()) << b.Describe();
        Click(ChildByText(h, b.vButtons.front(), TEXT("Button")));
        ImportFeatures();
        CourseStays(TEXT("course"));
        Picture(TEXT("import_course"));
    }
    {
        SCOPED_TRACE("straight after: students from a student file");
        HWND h = nullptr, hFile = nullptr;
        ASSERT_NO_FATAL_FAILURE(StudentFileChooser(h, hFile));
        pProgram->Idle();
        // The dialog under the chooser is drawn, and the chooser opens over the main window.
        PictureOf(::GetDesktopWindow(), TEXT("import_students_chooser"));
        EXPECT_LE(UnpaintedPixels(h), kUnpaintedPixels) << "the Import ISD Student File dialog is drawn under its chooser";
        EXPECT_TRUE(CentredOverMain(hFile)) << "the chooser opens over the main window";
        OpenFile(hFile, tStudents);
        pProgram->Idle();
        ::Sleep(500);
        EXPECT_EQ(TEXT(""), ProgressShown(*pProgram)) << "the file's reading left its progress window";
        PictureOf(::GetDesktopWindow(), TEXT("import_students_read"));
        Click(ChildByText(h, TEXT("Import"), TEXT("Button")));
        Settle();
        CourseStays(TEXT("students"));
        EXPECT_EQ(hMain, ::GetForegroundWindow()) << "the main window is active again after the import";
        EXPECT_NE(nullptr, Go(Course(kJones, kAutoBody, {TEXT("Students"), TEXT("Ortiz, Lena M.")})));
    }
    Exit();
}

// A task list and a student file as most spreadsheet programs and web tools
// write them, UTF-8 without a mark, with texts and names of many scripts:
// every row of the list stands in the tree under its text as written, and
// every student under the name.
TEST_F(SessionImportTest, TextsAndNamesBeyondASCIIComeInAsWritten)
{
    ASSERT_TRUE(Start());
    const std::vector<std::pair<const wchar_t*, std::wstring>> vRows = {
        {L"TP", L"Métallurgie – Sécurité"},   {L"PE", L"Cut at 45° – check ½ inch"},
        {L"MC", L"Worker’s kit costs 12 €"}, {L"MC", L"Nguyễn Thị Ánh’s bench"},
        {L"KS", L"Ольга Петрова – 王芳"}};
    std::wstring tList = L"Type,Text,RefId\r\n";
    int iRef = 0;
    for (const auto& r : vRows)
        tList += std::wstring(r.first) + L"," + r.second + L",M" + std::to_wstring(++iRef) + L"\r\n";
    const QLXString tCSV = DataFolder() + TEXT("\\TaskList\\metallurgy.csv");
    QLXTestWriteFile(tCSV, QLXTestEncode(tList, QLXTestEncoding::UTF8));
    std::wstring tRoster = L"StudentName,StudentNameLast,StudentNameFirst,StudentNameMiddle,StudentId,EntryDate,"
                           L"ExitDate,CourseNumber,CourseName\r\n";
    int iId = 2601600;
    for (const std::wstring& t : QLXTestNamesBeyondASCII())
        tRoster += L"\"" + t + L"\",,,," + std::to_wstring(++iId) + L",08/24/2026,,AB2,Auto Body Repair\r\n";
    const QLXString tStudents = DataFolder() + TEXT("\\students.csv");
    QLXTestWriteFile(tStudents, QLXTestEncode(tRoster, QLXTestEncoding::UTF8));
    ASSERT_NE(nullptr, Go(Course(kJones, kAutoBody)));
    Settle();

    // The labels below a node, each node selected first (that fills its children).
    std::function<void(HTREEITEM, std::vector<QLXString>&)> fLabels = [&](HTREEITEM h, std::vector<QLXString>& v) {
        pTree->Select(h);
        Rest("selecting a node");
        for (HTREEITEM c : pTree->ChildrenOf(h)) {
            v.push_back(pTree->Label(c));
            fLabels(c, v);
        }
    };
    {
        SCOPED_TRACE("a task list in UTF-8 without a mark");
        HWND h = Choose(TEXT("Import Task List from File"), TEXT("Select Task List File to Import"));
        ASSERT_NE(nullptr, h);
        OpenFile(h, tCSV);
        CourseStays(TEXT("CSV"));
        const HTREEITEM hTopics = Go(Course(kJones, kAutoBody, {TEXT("Task List Topics")}));
        ASSERT_NE(nullptr, hTopics);
        HTREEITEM hTopic = nullptr;
        for (HTREEITEM c : pTree->ChildrenOf(hTopics))
            if (pTree->Label(c).find(vRows[0].second) != QLXString::npos)
                hTopic = c;
        ASSERT_NE(nullptr, hTopic) << "the list's topic is not in the tree";
        std::vector<QLXString> vLabels = {pTree->Label(hTopic)};
        fLabels(hTopic, vLabels);
        pTree->Expand(hTopic);
        pTree->Select(hTopic);
        Settle();
        Picture(TEXT("import_csv_utf8"));
        QLXString tAll;
        for (const QLXString& t : vLabels)
            tAll += t + TEXT("|");
        for (const auto& r : vRows) {
            size_t n = 0;
            for (const QLXString& t : vLabels)
                n += t.size() >= r.second.size() && t.compare(t.size() - r.second.size(), r.second.size(), r.second) == 0;
            EXPECT_EQ(1u, n) << QLXTestNarrow(r.second) << " in " << QLXTestNarrow(tAll);
        }
        // no more rows than the list's (the "New ... ..." entries are no rows)
        const size_t nRows = static_cast<size_t>(std::count_if(vLabels.begin(), vLabels.end(), [](const QLXString& t) {
            return !(t.rfind(TEXT("New "), 0) == 0 && t.size() > 4 && t.compare(t.size() - 4, 4, TEXT(" ...")) == 0);
        }));
        EXPECT_EQ(vRows.size(), nRows) << QLXTestNarrow(tAll);
        ASSERT_NE(nullptr, Go(Course(kJones, kAutoBody)));
    }
    {
        SCOPED_TRACE("students with names of many scripts, UTF-8 without a mark");
        HWND h = nullptr, hFile = nullptr;
        ASSERT_NO_FATAL_FAILURE(StudentFileChooser(h, hFile));
        pProgram->Idle();
        OpenFile(hFile, tStudents);
        pProgram->Idle();
        Click(ChildByText(h, TEXT("Import"), TEXT("Button")));
        Settle();
        CourseStays(TEXT("students"));
        const HTREEITEM hStudents = Go(Course(kJones, kAutoBody, {TEXT("Students")}));
        ASSERT_NE(nullptr, hStudents);
        pTree->Expand(hStudents);
        Settle();
        Picture(TEXT("import_students_names"));
        std::vector<QLXString> vLabels;
        for (HTREEITEM c : pTree->ChildrenOf(hStudents))
            vLabels.push_back(pTree->Label(c));
        for (const std::wstring& t : QLXTestNamesBeyondASCII())
            EXPECT_NE(vLabels.end(), std::find(vLabels.begin(), vLabels.end(), QLXString(t))) << QLXTestNarrow(t);
    }
    Exit();
}
