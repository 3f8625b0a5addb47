// The two commands without a menu item, in the real main window: a script
// chosen through the file dialog's seam runs into the "Execute Status"
// window, which waits for Close and remembers its place; with a course open
// the script is refused; the open course exports as a Zuvi database beside
// its file.
#include <string>
#include <vector>

#include "exchange/batch/BatchCommands.h"
#include "exchange/batch/DlgExecStatus.h"
#include "exchange/zuvi/LUMZuviExport.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "tests/model/CrossWalkTestCourse.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

using lumnavtest::TestWindow;

namespace {

// The seam's lambda captures nothing, so the script path it returns and the number of times it was
// asked are kept in globals. A test sets gScript before calling menuBatchExecute.
QLXString gScript;
int gChooserCalls = 0;

class BatchWindowTest : public dlgtest::MainWindowCourseTest {
protected:
    void SetUp() override
    {
        dlgtest::MainWindowCourseTest::SetUp();
        gChooserCalls = 0;
        QLXWinFileDialogSeam s;
        // Answers as if the user had picked gScript and pressed OK. The copy is bounded by
        // nMaxFile, so a longer path would arrive cut off.
        s.pGetOpenFileName = [](OPENFILENAME* pOfn) -> BOOL {
            ++gChooserCalls;
            ::lstrcpyn(pOfn->lpstrFile, gScript.c_str(), static_cast<int>(pOfn->nMaxFile));
            return TRUE;
        };
        tOldSeam = QLXWinFileDialogSeamSet(s);
    }
    void TearDown() override
    {
        // The seam is program-wide, so the old one goes back before the main window fixture is
        // taken down.
        QLXWinFileDialogSeamSet(tOldSeam);
        dlgtest::MainWindowCourseTest::TearDown();
    }

    // The main window with Mary Jones's course list selected and no course
    // open; fStatus answers the status window.
    void WithCourseList(const std::function<void()>& fBody, const std::function<void(DlgExecStatus&, HWND)>& fStatus)
    {
        DlgLUMTRAK dlg;
        // The program's globals point at a local window, so they are valid only while Run lasts
        // and are cleared right after it.
        pDlgLUMTRAK = &dlg;
        pLUMTRAKMainWindow = &dlg;
        qlxui::ModalAnswer answer(
            [&](QLXDlg* pDialog, HWND hWnd) {
                if (pDialog != &dlg) {
                    auto* pStatus = dynamic_cast<DlgExecStatus*>(pDialog);
                    if (pStatus == nullptr)
                        ADD_FAILURE() << "an unexpected dialog";
                    else
                        fStatus(*pStatus, hWnd);
                    return;
                }
                LUMNavItem* pYear = TestWindow::ChildNamed(dlg.NavTree()->Root(), TEXT("2007-2008"));
                dlg.ItemSelect(pYear);
                LUMNavItem* pTeacher = pYear != nullptr ? TestWindow::ChildNamed(pYear, TEXT("Mary Jones")) : nullptr;
                if (pTeacher == nullptr) {
                    ADD_FAILURE() << "no course list";
                } else {
                    dlg.ItemSelect(pTeacher);
                    fBody();
                }
                // Reached even when the course list was not found; without the close that follows,
                // Run would go on waiting for an answer.
                dlg.SelectRoot();
                ::SendMessage(hWnd, WM_CLOSE, 0, 0);
            },
            30000);
        dlg.Run();
        pLUMTRAKMainWindow = nullptr;
        pDlgLUMTRAK = nullptr;
    }

    QLXWinFileDialogSeam tOldSeam;
};

// Returns an empty text if the window has none. The buffer is zeroed and the text is cut to 254
// characters, as the limit of 255 includes the terminator.
QLXString BatchWindowText(HWND h)
{
    TCHAR a[256] = {};
    ::GetWindowText(h, a, 255);
    return a;
}

// Two scripts run one after the other. The first window is checked and moved, the second shows
// whether it opened at that place and whether closing it writes the settings.
TEST_F(BatchWindowTest, AScriptRunsIntoTheStatusWindowWhichRemembersItsPlace)
{
    gScript = *pData / TEXT("year.bat");
    QLXTestWriteFile(gScript, "mesg \"Building\"\r\ncreate batch1\r\nimport 10101\r\ncopytitle 10101\r\nclose\r\n"
                              "create ..\\escape\r\nmesg Finished\r\n");
    std::vector<QLXString> vRows;
    std::vector<QLXString> vTimes;
    QLXString tButton;
    RECT rSecond{};
    int iStatusWindows = 0;
    WithCourseList(
        [&] {
            menuBatchExecute(nullptr);
            // the next window opens where the first was closed
            gScript = *pData / TEXT("again.bat");
            QLXTestWriteFile(gScript, "mesg again\r\n");
            menuBatchExecute(nullptr);
        },
        [&](DlgExecStatus& rStatus, HWND hWnd) {
            ++iStatusWindows;
            if (iStatusWindows == 1) {
                for (unsigned i = 0; i < rStatus.Rows(); ++i) {
                    const QLXString& tFile = rStatus.ScrHist(i).tFile;
                    // Keeps what follows the last backslash, including a ", Line: 6" suffix.
                    // Without a backslash, npos + 1 wraps to 0 and the whole text is kept.
                    vRows.push_back(tFile.substr(tFile.rfind(TEXT('\\')) + 1) + TEXT("|") +
                                    rStatus.ScrHist(i).tDescription);
                    TCHAR a[3][4096];
                    // DisplayFields writes one list row into three column buffers; the first
                    // column is the time, the only one used here.
                    TCHAR* pp[3] = {a[0], a[1], a[2]};
                    rStatus.List()->DisplayFields(pp, 0, static_cast<int>(i));
                    vTimes.push_back(a[0]);
                }
                // Read while the window is still up. The script has finished by now, so the button
                // has already changed from its running label.
                tButton = BatchWindowText(rStatus.Button()->Handle());
                QLXTestSaveWindowPicture(hWnd, TEXT("batch_status.bmp"));
                QLXTestPngFromBitmap(TEXT("batch_status.bmp"), TEXT("batch_status.png"));
                ::SetWindowPos(hWnd, nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            } else {
                ::GetWindowRect(hWnd, &rSecond);
                // only the close writes the settings in a run that creates nothing
                pLUMTRAKConfiguration->iNextCourseId = 777;
            }
            ::SendMessage(rStatus.Button()->Handle(), BM_CLICK, 0, 0);
        });
    // If a window failed to appear, the values gathered in the callback would mean nothing, so the
    // test ends here.
    ASSERT_EQ(iStatusWindows, 2);
    const std::vector<QLXString> vExpect = {
        TEXT("year.bat|Start Executing Batch File"), TEXT("year.bat|Building"),
        TEXT("year.bat, Line: 6|BatchContext::CmdCreate():Illegal File Name: '..\\escape'"),
        TEXT("year.bat|Finished"), TEXT("year.bat|Done Executing Batch File")};
    EXPECT_EQ(vRows, vExpect);
    for (const QLXString& t : vTimes) {
        // The form is hh:mm:ss, eight characters with colons at positions 2 and 5. The length is
        // asserted first because the next line indexes into the text.
        ASSERT_EQ(t.size(), 8u) << QLXTestNarrow(t);
        EXPECT_TRUE(t[2] == TEXT(':') && t[5] == TEXT(':')) << QLXTestNarrow(t);
    }
    EXPECT_EQ(tButton, TEXT("Close"));
    EXPECT_EQ(pDlgExecStatus, nullptr);
    EXPECT_EQ(rSecond.left, 37);
    EXPECT_EQ(rSecond.top, 41);
    EXPECT_EQ(pLUMTRAKConfiguration->iBatchPosX, 37);
    LUMTRAKConfiguration stored;
    {
        QLXTestBoxes boxes;  // the sandbox has no task-list folder to find
        stored.Read();
    }
    // 777 was put into memory while the second window was open, so finding it in storage shows
    // that the close wrote it.
    EXPECT_EQ(stored.iNextCourseId, 777) << "closing the window writes the settings";
    EXPECT_EQ(stored.iBatchPosX, 0) << "the place is kept in memory only";

    // the created course holds the source's tasks and title, and no lock
    const QLXString tCourse = *pData / TEXT("2007\\jones\\batch1.lum");
    CrossWalkTestCourse made(tCourse.c_str());
    made.Load(true, true);
    CrossWalkTestCourse source((*pData / TEXT("2007\\jones\\10101.lum")).c_str());
    source.Load(true, true);
    EXPECT_EQ(made.hdr.Course.tName.Get(), source.hdr.Course.tName.Get());
    EXPECT_EQ(made.hdr.Course.tId.Get(), L"batch1");
    EXPECT_EQ(made.vTasks.size(), source.vTasks.size());
    EXPECT_FALSE(made.vTasks.empty());
    EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf(tCourse.c_str())));
    // One level above the jones folder, where "..\escape" would have led.
    EXPECT_FALSE(QLXTestFileExists(*pData / TEXT("2007\\escape.lum")));
}

// The refusal must come before the file dialog, hence the check that the chooser was never called.
// The export then runs on the same open course, and everything needed for the comparison is copied
// out while that course still exists.
TEST_F(BatchWindowTest, WithACourseOpenNoScriptRunsAndTheCourseExports)
{
    QLXString tShown;
    size_t iBoxes = 0;
    std::string sFile;
    std::string sHeader;
    size_t iExpected = 0;
    WithCourse(TEXT("Mary Jones"), TEXT("Welding I, AM - W1"), [&](DlgLUMTRAK&, LUMNavCourse* pNode) {
        {
            QLXTestBoxes boxes;
            menuBatchExecute(nullptr);
            const auto v = boxes.Shown();
            iBoxes = v.size();
            if (!v.empty())
                tShown = v[0].tText;
        }
        LUMTRAKCourse& c = *pNode->Course();
        menuExportZuvi(nullptr);
        sFile = QLXTestReadFile(c.PathName() + TEXT(".pdb"));
        sHeader.assign(reinterpret_cast<const char*>(&c.hdr), sizeof(c.hdr));
        // One record for the course header, then one for each task and each student.
        const size_t n = 1 + c.vTasks.size() + c.vStudents.size();
        // With 2 tasks and 3 students n is 6: 78 + 48 = 126 bytes come before the course header,
        // 1881 + 2 * 12520 bring it to 27047, and the students add 3 * 437 plus the size of their
        // assessment maps.
        iExpected = 78 + 8 * n + 1881 + 12520 * c.vTasks.size();
        for (const LUMTRAKStudent* p : c.vStudents)
            iExpected += 437 + p->mapAssess.Size();
    });
    EXPECT_EQ(iBoxes, 1u);
    EXPECT_EQ(tShown, TEXT("Unable to Execute Script Becase Course Currently Open"));
    EXPECT_EQ(gChooserCalls, 0) << "no script is asked for";
    ASSERT_EQ(sFile.size(), iExpected);
    // The record count is stored high byte first, so bytes 1 and 2 mean 258. The casts keep a byte
    // above 127 from turning negative where char is signed.
    const size_t n = static_cast<uint8_t>(sFile[76]) << 8 | static_cast<uint8_t>(sFile[77]);
    EXPECT_EQ(sFile.substr(78 + 8 * n, 1881), sHeader);
    // The explicit length of 10 keeps the four zero bytes in the expected text; a plain literal
    // would end after "W1.pdb".
    EXPECT_EQ(sFile.substr(0, 10), std::string("W1.pdb\0\0\0\0", 10));
}

// "Stop " only relabels the button; "Close" ends the window.
class ExecStatusTest : public qlxui::UiTest {};

// The window is created without a modal loop, so each click is handled before SendMessage returns
// and the state can be checked between the two clicks.
TEST_F(ExecStatusTest, TheButtonReadsStopThenCloseAndRowsAreCounted)
{
    DlgExecStatus dlg;
    dlg.Create();
    ExecStatusEntry e;
    e.tFile = TEXT("a.bat");
    e.tDescription = TEXT("one");
    // ExecStatusAdd goes through the program-wide window, and this local one is not registered as
    // such; AddEntry reaches it directly.
    ExecStatusAdd(e);
    EXPECT_EQ(dlg.Rows(), 0u) << "without the program-wide window a row is dropped";
    dlg.AddEntry(e);
    EXPECT_EQ(dlg.List()->ItemCount(), 1);
    // One row means index 0 is the last valid one, so 1 is the nearest index that must throw.
    EXPECT_EQ(QLXTestThrown([&] { dlg.ScrHist(1); }), TEXT("DlgExecStatus::ScrHist()|Illegal Index: 1"));
    EXPECT_EQ(BatchWindowText(dlg.Button()->Handle()), TEXT("Stop "));
    ::SendMessage(dlg.Button()->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(BatchWindowText(dlg.Button()->Handle()), TEXT("Close"));
    EXPECT_FALSE(dlg.Running());
    EXPECT_FALSE(dlg.IsEnded());
    ::SendMessage(dlg.Button()->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(dlg.IsEnded());
    dlg.Stop();
}

} // namespace
