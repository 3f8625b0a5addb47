// The articulation export of the open course ("Test - T1" of Mary Jones in
// the test data folder) through File > Export, the output folder chosen
// through the folder-picker seam.
#include <functional>
#include <string>
#include <vector>

#include "exchange/courses/LUMArticulation.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXDlgButton.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "tests/exchange/LUMExchangeCoursesFixture.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"
#include "tests/support/QLXTestFolderPicker.h"

using namespace lumnavtest;
using exchangetest::Press;

namespace {

// What the user does in one showing of the output dialog.
struct Answer {
    const TCHAR* pFolder;  // picked through "Browse for Output Folder"; null: no browse
    bool bConvert;          // "Convert", else "Cancel"
};

// Runs the export against a real main window with scripted answers. Export leaves what happened in
// the members below (the error, the box texts, the output field at each showing), and the tests
// compare those.
class ArticulationTest : public dlgtest::MainWindowCourseTest {
protected:
    void SetUp() override
    {
        dlgtest::MainWindowCourseTest::SetUp();
        pInstalled = std::make_unique<exchangetest::CoursesInstalled>();
        QLXWinFileDialogSeam tSeam;
        tSeam.pBrowseForFolder = &qlxtestpicker::Pick;
        // The picker seam is program-wide, so the old one is kept for TearDown to put back.
        tOldPicker = QLXWinFileDialogSeamSet(tSeam);
        // The picks and titles are globals too; entries left by an earlier test would otherwise be
        // used or counted here.
        qlxtestpicker::gPicks.clear();
        qlxtestpicker::gTitles.clear();
        tOut = *pData / TEXT("out");
        ::CreateDirectory(tOut.c_str(), nullptr);
    }
    void TearDown() override
    {
        QLXWinFileDialogSeamSet(tOldPicker);
        pInstalled.reset();
        dlgtest::MainWindowCourseTest::TearDown();
    }
    QLXString CourseFile() const { return *pData / TEXT("2007\\jones\\50505.lum"); }

    // Exports the open course, answering the output dialog from vAnswers
    // and the boxes from vBoxAnswers; keeps the boxes' texts.
    void Export(const std::vector<TaskRow>& vRows, std::vector<Answer> vAnswers, std::vector<int> vBoxAnswers = {})
    {
        // The file has to be written before WithCourse opens the course from it.
        TaskCourseWrite(CourseFile(), vRows);
        vBoxes.clear();
        vFieldsShown.clear();
        QLXTestBoxes boxes;
        boxes.Script(vBoxAnswers);
        WithCourse(
            TEXT("Mary Jones"), TEXT("Test - T1"),
            [&](DlgLUMTRAK&, LUMNavCourse*) {
                // The bytes are taken once the course is open, so the comparison below covers the
                // export alone and not what opening may have written.
                const std::string before = QLXTestReadFile(CourseFile());
                e = QLXTestCatch([] { DlgCommandRun(DlgCommand::ExportArticulation, nullptr); });
                bCourseUnchanged = QLXTestReadFile(CourseFile()) == before;
            },
            [&](QLXDlg* pDialog, HWND hWnd) {
                auto* p = dynamic_cast<DlgArticulationOutput*>(pDialog);
                // An unexpected dialog, or a showing beyond the scripted answers, is closed so
                // that the test fails on its expectations instead of waiting for a user.
                if (p == nullptr || vAnswers.empty()) {
                    ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return;
                }
                // Noted before the browse changes it, so this is the field as the dialog came up.
                vFieldsShown.push_back(p->tOutput);
                const Answer a = vAnswers.front();
                // Taken off before the button is pressed, so that the next showing finds the next
                // answer.
                vAnswers.erase(vAnswers.begin());
                if (a.pFolder != nullptr) {
                    // The pick must be queued before Browse, which asks the test picker for it
                    // through the seam.
                    qlxtestpicker::gPicks.push_back(a.pFolder);
                    p->Browse();
                }
                Press(*p, a.bConvert ? TEXT("Convert") : TEXT("Cancel"));
            });
        // The script object ends with this function, so the texts are copied out for the tests.
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            vBoxes.push_back(b.tText);
    }
    std::unique_ptr<exchangetest::CoursesInstalled> pInstalled;
    QLXWinFileDialogSeam tOldPicker;
    QLXString tOut;
    QLXTestError e;
    std::vector<QLXString> vBoxes;
    std::vector<QLXString> vFieldsShown;
    bool bCourseUnchanged = false;
};

TEST_F(ArticulationTest, TaskListsWithoutTwoProperTopicsAreRefused)
{
    // The first list, with Reference ahead of a second 'C' row, is the proper one. The second has
    // the same rows with Reference last and is told to switch the order. The last two have a
    // single 'C' row each, alone or behind a heading and a task, and get the same message.
    struct Case {
        std::vector<TaskRow> vRows;
        const TCHAR* pMessage;
    } cases[] = {
        {{{'C', L"Reference", "!"}, {'C', L"Safety"}, {'H', L"Shop"}, {'I', L"Goggles"}}, nullptr},
        {{{'C', L"Safety"}, {'H', L"Shop"}, {'I', L"Goggles"}, {'C', L"Reference", "!"}},
         TEXT("Improper Task List Format, Switch Order of Topics")},
        {{{'C', L"Reference", "!"}}, TEXT("Improper Task List Format, At Least One Topic Required")},
        {{{'H', L"Shop"}, {'I', L"Goggles"}, {'C', L"Safety"}}, TEXT("Improper Task List Format, At Least One Topic Required")},
    };
    for (const Case& c : cases) {
        // The one answer is Cancel: a proper list shows the dialog once and ends without writing a
        // file.
        Export(c.vRows, {{nullptr, false}});
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        if (c.pMessage == nullptr) {
            EXPECT_TRUE(vBoxes.empty());
            EXPECT_EQ(vFieldsShown.size(), 1u) << "a proper list goes on to the output dialog";
        } else {
            EXPECT_EQ(vBoxes, std::vector<QLXString>{c.pMessage});
            EXPECT_TRUE(vFieldsShown.empty());
        }
    }
}

TEST_F(ArticulationTest, TheConvertedCopyReopensAsACourseWithTopicsAfterTheFirstAsHeadings)
{
    // The first showing presses Convert with no folder chosen and gets the "Select Output Folder"
    // box; the second browses first and converts. That makes one box and one picker title.
    Export(TaskRowsDefault(), {{nullptr, true}, {tOut.c_str(), true}});
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_EQ(vBoxes, std::vector<QLXString>{TEXT("Select Output Folder")});
    EXPECT_EQ(qlxtestpicker::gTitles, std::vector<QLXString>{TEXT("Browse for Output Folder")});
    EXPECT_TRUE(bCourseUnchanged) << "the open course stays as it was";
    // The copy takes the source's file name, 50505.lum, in the chosen folder, and is read back
    // through the ordinary course loader.
    CrossWalkTestCourse out((tOut + TEXT("\\50505.lum")).c_str());
    out.Load(true, true);
    ASSERT_EQ(out.vTasks.size(), TaskRowsDefault().size());
    struct Flags {
        int c, h, n;
        bool operator==(const Flags&) const = default;
    };
    std::vector<Flags> v;
    for (const LUMTRAKTask* t : out.vTasks)
        v.push_back({t->d.bIsCategory, t->d.bHeading, t->d.bNoChildren});
    // Safety keeps its flags; Welding and Reference become headings without
    // children; headings and tasks keep their level.
    const std::vector<Flags> vExpect = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0},
                                        {0, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}, {0, 1, 1}};
    EXPECT_TRUE(v == vExpect);
    EXPECT_EQ(out.vTasks[6]->Description(), L"Welding");
    EXPECT_EQ(out.hdr.Course.tName.Get(), L"Test");
}

TEST_F(ArticulationTest, AnExistingOutputIsOverwrittenOnlyWhenTheUserAgrees)
{
    const QLXString tOutput = tOut + TEXT("\\50505.lum");
    QLXTestWriteFile(tOutput, "old");
    // The user picks the folder, answers No to the overwrite box, and cancels the second showing.
    // One box and two showings are therefore expected.
    Export(TaskRowsDefault(), {{tOut.c_str(), true}, {nullptr, false}}, {IDNO});
    EXPECT_EQ(vBoxes, std::vector<QLXString>{TEXT("Overwrite Output File: ") + tOutput});
    ASSERT_EQ(vFieldsShown.size(), 2u);
    EXPECT_EQ(vFieldsShown[1], QLXString()) << "the dialog shows again with an empty field";
    EXPECT_EQ(QLXTestReadFile(tOutput), "old");
    // The old file is still there after the refusal, so the same question comes again, this time
    // with Yes.
    Export(TaskRowsDefault(), {{tOut.c_str(), true}}, {IDYES});
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_NE(QLXTestReadFile(tOutput), "old");
    EXPECT_TRUE(bCourseUnchanged);
}

TEST_F(ArticulationTest, TheOpenCourseAndTooLongFoldersAreRefused)
{
    // The folder of the open course itself: the output name built from it is the source file's
    // own.
    const QLXString tFolder = *pData / TEXT("2007\\jones");
    // Fills the name up to 252 characters: a data path of 40 gets a backslash and 211 times 'x'.
    // With "\50505.lum", 10 characters more, the file name would be 262, beyond MAX_PATH (260).
    // The subtraction is unsigned, so the data path may not be longer than 251.
    QLXString tLong = pData->Path() + TEXT("\\") + QLXString(252 - pData->Path().size() - 1, TEXT('x'));
    ::CreateDirectory(tLong.c_str(), nullptr);
    // Both refusals bring the dialog back, and the third answer cancels it, which gives the three
    // showings counted below.
    Export(TaskRowsDefault(), {{tFolder.c_str(), true}, {tLong.c_str(), true}, {nullptr, false}}, {IDYES});
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    const std::vector<QLXString> vExpect = {TEXT("Destination File Name is Identical to Source File Name: '") +
                                                CourseFile() + TEXT("' <- '") + CourseFile() + TEXT("'"),
                                            TEXT("Directory Name is Too Long")};
    EXPECT_EQ(vBoxes, vExpect);
    EXPECT_EQ(vFieldsShown.size(), 3u);
    EXPECT_TRUE(bCourseUnchanged);
    EXPECT_FALSE(QLXTestFileExists(tLong + TEXT("\\50505.lum")));
}

} // namespace
