// The shell's shared free functions: the nine-digit id check, the course
// file check, the two file-open choosers through the file-dialog seam, and
// the main window's file move offered when a course outside the data folder
// is closed.
#include <memory>
#include <string>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTaskFixture.h"

using namespace lumnavtest;

namespace shellfntest {

// Read before and after a chooser runs, so that a test can see whether the process's working
// folder was put back.
QLXString CurrentFolder()
{
    TCHAR a[MAX_PATH] = {};
    ::GetCurrentDirectory(MAX_PATH, a);
    return a;
}

// What the file dialog was given, and how the test answers it.
struct DialogCall {
    // Descriptions and patterns alternate here, two strings for one choice in the dialog's type
    // list.
    std::vector<QLXString> vFilter;
    DWORD dwFlags = 0;
    DWORD nMaxFile = 0;
    DWORD nFilterIndex = 0;
    QLXString tInitial, tTitle, tFolder, tExtension;
    bool bInstance = false;
};
// At namespace scope because the seam takes the address of a plain function, which cannot capture
// a fixture. AnswerOpen writes it; the test reads it once the chooser has returned.
DialogCall tCall;
QLXString tAnswer;      // empty: the user cancels
QLXString tBrowseTo;    // the folder the user browses to meanwhile
// True makes the chosen file vanish after the pick but before the chooser gets control back.
bool bRemoveAnswer = false;

// Takes the place of the system's open dialog. It records the request first, then acts for the
// user in a fixed order: browse, cancel or choose, and perhaps delete the chosen file.
BOOL AnswerOpen(OPENFILENAME* p)
{
    tCall = DialogCall{};
    // The filter is a run of zero-terminated strings closed by an empty one, so each step passes
    // the string and its terminator: "*.lum" moves f on by 6.
    for (const TCHAR* f = p->lpstrFilter; f != nullptr && *f != 0; f += _tcslen(f) + 1)
        tCall.vFilter.emplace_back(f);
    tCall.dwFlags = p->Flags;
    tCall.nMaxFile = p->nMaxFile;
    tCall.nFilterIndex = p->nFilterIndex;
    tCall.tInitial = p->lpstrFile;
    // A null title, folder or extension is recorded as empty text, because QLXString fields are
    // compared afterwards and a null pointer must not be read as a string.
    tCall.tTitle = p->lpstrTitle != nullptr ? p->lpstrTitle : TEXT("");
    tCall.tFolder = p->lpstrInitialDir != nullptr ? p->lpstrInitialDir : TEXT("");
    tCall.tExtension = p->lpstrDefExt != nullptr ? p->lpstrDefExt : TEXT("");
    tCall.bInstance = p->hInstance != nullptr;
    // The real dialog can change the process's working folder too. This comes before the cancel
    // check, so a cancelled chooser also has a folder to put back.
    if (!tBrowseTo.empty())
        ::SetCurrentDirectory(tBrowseTo.c_str());
    // The buffer still holds the initial name at this point, so the chooser has to go by the FALSE
    // and not by the text.
    if (tAnswer.empty())
        return FALSE;
    // A name shorter than the count is padded with zeros, which wipes what is left of a long
    // initial name.
    _tcsncpy(p->lpstrFile, tAnswer.c_str(), p->nMaxFile - 1);
    if (bRemoveAnswer)
        QLXWinFile::Delete(tAnswer.c_str());
    return TRUE;
}

// Puts AnswerOpen behind the dialog seam for the length of one test. The answers are namespace
// variables that outlive the fixture, so SetUp clears them; tCall is reset by AnswerOpen itself.
class ShellFunctionsTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pDir = std::make_unique<QLXTestTempDir>();
        QLXWinFileDialogSeam s;
        s.pGetOpenFileName = &AnswerOpen;
        // The seam in force before is kept, since it has to be handed back in TearDown.
        tOldSeam = QLXWinFileDialogSeamSet(s);
        tAnswer.clear();
        tBrowseTo.clear();
        bRemoveAnswer = false;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, the base class last.
        QLXWinFileDialogSeamSet(tOldSeam);
        pDir.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }

    // Held by pointer so that both are made after the base SetUp and destroyed before the base
    // TearDown.
    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<QLXTestTempDir> pDir;
    QLXWinFileDialogSeam tOldSeam;
};

} // namespace shellfntest

using namespace shellfntest;

TEST(ShellFunctions, NineDigitIdsAreExactlyNineDecimalDigits)
{
    // Lengths 8 and 10 bracket the rule; the letter, the leading space and U+0660, a digit outside
    // 0 to 9, fail at the right length of 9. That last literal is split because "5678" would
    // otherwise be read as part of the hex escape.
    const struct {
        const TCHAR* pText;
        bool bId;
    } aCases[] = {
        {TEXT("000000000"), true},  {TEXT("123456789"), true},   {TEXT("12345678"), false},
        {TEXT("1234567890"), false}, {TEXT("12345678A"), false}, {TEXT(""), false},
        {TEXT(" 23456789"), false},  {TEXT("1234\x0660" "5678"), false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(lumtrakIsNineDigitId(c.pText), c.bId) << QLXTestNarrow(c.pText);
    // Kept out of the table because the loop also hands the text to QLXTestNarrow.
    EXPECT_FALSE(lumtrakIsNineDigitId(nullptr));
}

TEST_F(ShellFunctionsTest, AFileIsACourseWhenItLoadsAndTheUserIsToldWhyNot)
{
    const QLXString tCourse = *pDir / TEXT("good.lum");
    TaskCourseWrite(tCourse, TaskRowsDefault());
    const QLXString tDamaged = *pDir / TEXT("damaged.lum");
    // Can be opened and read, but is no course: this leads to the format message, not the reading
    // one.
    QLXTestWriteFile(tDamaged, std::string(300, '\x5a'));
    const QLXString tLocked = *pDir / TEXT("locked.lum");
    QLXTestWriteFile(tLocked, "x");
    // Share mode 0 makes a further open fail until hLock is closed, even within this process.
    HANDLE hLock = ::CreateFile(tLocked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hLock, INVALID_HANDLE_VALUE);

    QLXTestBoxes boxes;
    EXPECT_TRUE(lumtrakFileIsCourse(tCourse.c_str()));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(lumtrakFileIsCourse(tDamaged.c_str()));
    EXPECT_FALSE(lumtrakFileIsCourse(tLocked.c_str()));
    ::CloseHandle(hLock);
    const std::vector<QLXTestBoxes::Box> v = boxes.Shown();
    // Asserted, since the two lines below index the vector.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].tText, TEXT("Invalid File Format: ") + tDamaged);
    EXPECT_EQ(v[1].tText, TEXT("Error Reading File: ") + tLocked);
}

TEST_F(ShellFunctionsTest, TheCourseChooserOffersLumFilesAndKeepsTheCurrentFolder)
{
    const QLXString tBefore = CurrentFolder();
    const QLXString tChosen = *pDir / TEXT("chosen.lum");
    QLXTestWriteFile(tChosen, "x");
    tAnswer = tChosen;
    tBrowseTo = pDir->Path();
    // Longer than the 260-character buffer on purpose: 259 characters and the terminator fit.
    const QLXString tLong(300, TEXT('n'));
    EXPECT_EQ(lumtrakGetOpenFileNameLUM(nullptr, tLong.c_str(), TEXT("Pick"), TEXT("C:\\")), tChosen);
    EXPECT_EQ(CurrentFolder(), tBefore);
    EXPECT_EQ(tCall.vFilter,
              (std::vector<QLXString>{TEXT("LUM files {*.lum}"), TEXT("*.lum"), TEXT("All files {*.*}"), TEXT("*.*")}));
    // OFN_NOCHANGEDIR is not among the flags, so the chooser has to restore the working folder
    // itself.
    EXPECT_EQ(tCall.dwFlags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_LONGNAMES | OFN_HIDEREADONLY));
    EXPECT_EQ(tCall.nMaxFile, 260u);
    EXPECT_EQ(tCall.tInitial, tLong.substr(0, 259)) << "the initial name is cut to the buffer";
    EXPECT_EQ(tCall.tTitle, TEXT("Pick"));
    EXPECT_EQ(tCall.tFolder, TEXT("C:\\"));
    EXPECT_EQ(tCall.tExtension, TEXT("lum"));
    EXPECT_TRUE(tCall.bInstance);

    tAnswer.clear();
    // Cancel gives empty text, not the initial "x.lum". tBrowseTo is still set, so the folder is
    // restored on this path as well.
    EXPECT_EQ(lumtrakGetOpenFileNameLUM(nullptr, TEXT("x.lum"), TEXT("Pick"), nullptr), TEXT(""));
    EXPECT_EQ(CurrentFolder(), tBefore);
}

TEST_F(ShellFunctionsTest, TheImportChooserAnswersOnlyAFileThatIsStillThere)
{
    const QLXString tBefore = CurrentFolder();
    const QLXString tChosen = *pDir / TEXT("tasks.csv");
    QLXTestWriteFile(tChosen, "x");
    tAnswer = tChosen;
    tBrowseTo = pDir->Path();
    // The buffer here is 520 characters, so 519 of the 600 remain.
    const QLXString tLong(600, TEXT('n'));
    EXPECT_EQ(GetOpenFileNameImport(nullptr, tLong.c_str(), TEXT("Import")), tChosen);
    EXPECT_EQ(CurrentFolder(), tBefore);
    EXPECT_EQ(tCall.vFilter, (std::vector<QLXString>{TEXT("CSV files {*.csv}"), TEXT("*.csv"), TEXT("LUM files {*.lum}"),
                                                      TEXT("*.lum"), TEXT("TXT files {*.txt}"), TEXT("*.txt"),
                                                      TEXT("XLS files {*.xls}"), TEXT("*.xls"), TEXT("All files {*.*}"),
                                                      TEXT("*.*")}));
    // The index counts from 1, so this preselects the CSV pair.
    EXPECT_EQ(tCall.nFilterIndex, 1u);
    EXPECT_EQ(tCall.dwFlags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST));
    EXPECT_EQ(tCall.nMaxFile, 520u);
    EXPECT_EQ(tCall.tInitial, tLong.substr(0, 519));

    // The dialog still reports success with a full path; the empty answer must come from a look at
    // the disk after it closes.
    bRemoveAnswer = true;
    EXPECT_EQ(GetOpenFileNameImport(nullptr, TEXT("x"), TEXT("Import")), TEXT("")) << "removed before the dialog closed";
    tAnswer.clear();
    EXPECT_EQ(GetOpenFileNameImport(nullptr, TEXT("x"), TEXT("Import")), TEXT(""));
    EXPECT_EQ(CurrentFolder(), tBefore);
}

TEST_F(ShellFunctionsTest, TheCourseFileMovesOnlyWhenTheUserAgreesAndEveryOutcomeIsReported)
{
    // The window is not run; CheckExitMove is called on it directly.
    DlgLUMTRAK dlg;
    const QLXString tFrom = *pDir / TEXT("from");
    const QLXString tTo = *pDir / TEXT("to");
    ::CreateDirectory(tFrom.c_str(), nullptr);
    ::CreateDirectory(tTo.c_str(), nullptr);
    const QLXString tSource = tFrom + TEXT("\\Course.lum");
    const QLXString tDestination = tTo + TEXT("\\Course.lum");
    auto write = [](const QLXString& t, const char* pBytes) { QLXTestWriteFile(t, pBytes); };
    // A file that cannot be opened reads as "(none)", so one comparison covers both presence and
    // contents.
    auto read = [](const QLXString& t) {
        std::string s;
        FILE* f = _wfopen(t.c_str(), L"rb");
        if (f == nullptr)
            return std::string("(none)");
        char a[64];
        size_t n;
        while ((n = fread(a, 1, sizeof(a), f)) > 0)
            s.append(a, n);
        fclose(f);
        return s;
    };
    const QLXString tQuestion = TEXT("A duplicate file already exists.  Are you sure\r"
                                     "that you want to overwrite the following file\r"
                                     "and all of the assessments that it may contain?\r\r    ") +
                                tDestination + TEXT("\r");
    QLXTestBoxes boxes;

    // Into its own folder: nothing moves.
    write(tSource, "source");
    // The first argument is a folder; the file name comes from the source. Here from\Course.lum
    // would go to from\Course.lum.
    dlg.CheckExitMove(tFrom.c_str(), tSource.c_str());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].tText,
              TEXT("Destination File Name is Identical to Source File Name: '") + tSource + TEXT("' <- '") + tSource + TEXT("'"));
    EXPECT_EQ(read(tSource), "source");

    // No to the overwrite question leaves both files.
    boxes.Clear();
    write(tDestination, "older");
    // Answers are given in the order in which the boxes come.
    boxes.Script({IDNO});
    dlg.CheckExitMove(tTo.c_str(), tSource.c_str());
    ASSERT_EQ(boxes.Count(), 1u);
    const QLXTestBoxes::Box q = boxes.Shown()[0];
    EXPECT_EQ(q.tText, tQuestion);
    EXPECT_EQ(q.tCaption, TEXT("LUMTRAK: Confirm File Overwrite"));
    // MB_DEFBUTTON2 puts the default on No, so a bare Enter does not overwrite.
    EXPECT_EQ(q.uType, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    EXPECT_EQ(read(tSource), "source");
    EXPECT_EQ(read(tDestination), "older");

    // Yes replaces it and says so.
    boxes.Clear();
    // IDYES answers the overwrite question, IDOK the report after the move.
    boxes.Script({IDYES, IDOK});
    dlg.CheckExitMove(tTo.c_str(), tSource.c_str());
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Shown()[1].tText,
              TEXT("File Has Been Successfully Moved: '") + tDestination + TEXT("' <- '") + tSource + TEXT("'"));
    EXPECT_EQ(read(tSource), "(none)");
    EXPECT_EQ(read(tDestination), "source");

    // A move that fails is reported and returns.
    boxes.Clear();
    // The move above took the source away, so it is written anew.
    write(tSource, "again");
    // This folder is not created, which is what makes the move fail.
    const QLXString tMissing = *pDir / TEXT("missing");
    dlg.CheckExitMove(tMissing.c_str(), tSource.c_str());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Error Encountered Attempting to Move File: '") + tMissing +
                                          TEXT("\\Course.lum' <- '") + tSource + TEXT("'"));
    EXPECT_EQ(read(tSource), "again");
}
