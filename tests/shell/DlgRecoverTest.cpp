// File > Recover over the open course of the test data: the versions listed
// (never the lock file, never a damaged version), the chosen one restored as
// one undoable step, and every way of not restoring.
#include <memory>

#include <commctrl.h>

#include "framework/ui/QLXDlgButton.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgRecover.h"
#include "tests/nav/LUMNavTestWindow.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace dlgrecovertest {

std::vector<QLXString> gSnapshots;
// Only the address is used, as a mark for a record. It is no LUMUndo object, so nothing may call
// it or delete it.
char gRecord;
// Stands in for the maker of course snapshots. It notes each description, so the number of entries
// tells how many undo steps were made.
LUMUndo* SnapshotMaker(const TCHAR* pDescription)
{
    gSnapshots.push_back(pDescription);
    return reinterpret_cast<LUMUndo*>(&gRecord);
}

// Presses the button with this exact caption through the message a click would send, and notes a
// failure if the dialog has none. It stops at the first match, as the dialog may be closing by
// then.
void Press(QLXDlg* pDialog, const TCHAR* pCaption)
{
    for (QLXDlgItem* p : pDialog->Items())
        if (dynamic_cast<QLXDlgButton*>(p) != nullptr && QLXString(p->Title()) == pCaption) {
            ::SendMessage(pDialog->Handle(), WM_COMMAND, MAKEWPARAM(p->Id(), BN_CLICKED),
                          reinterpret_cast<LPARAM>(p->Handle()));
            return;
        }
    ADD_FAILURE() << "no button " << QLXTestNarrow(pCaption);
}

// Opens the Welding course and leaves it with three files: the current one named "Welding
// Renamed", one good backup still named "Welding I", and one damaged version.
class RecoverTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pData = std::make_unique<DataFolder>();
        gSnapshots.clear();
        // The earlier maker is kept and put back in TearDown, because the factory setting outlives
        // the test.
        pPreviousMaker = LUMUndoCourseFactory::Set(&SnapshotMaker);
        pWindow = std::make_unique<TestWindow>();
        LUMNavItem* pYear = TestWindow::ChildNamed(pWindow->Root(), TEXT("2007-2008"));
        pWindow->Pick(pYear);
        LUMNavItem* pJones = TestWindow::ChildNamed(pYear, TEXT("Mary Jones"));
        pWindow->Pick(pJones);
        pNode = static_cast<LUMNavCourse*>(TestWindow::ChildNamed(pJones, TEXT("Welding I, AM - W1"))->NavPtr());
        // Picking the node opens the course, which SaveSelected() below needs, since it saves the
        // selected course.
        pWindow->Pick(pNode);
        ASSERT_EQ(LUMNavCourse::pLastSelected, pNode);
        // One version behind the current file: the course renamed and saved.
        Course().hdr.Course.tName.Set(L"Welding Renamed");
        // Saving turns the file as it was into a backup, so the old name is in the version and the
        // new one in the current file.
        const QLXTestError e = QLXTestCatch([] { LUMNavCourse::SaveSelected(); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        vBackups = LUMTRAKCourse::BackupFiles(File().c_str());
        // The tests use vBackups[0] as the version to recover, so exactly one must exist.
        ASSERT_EQ(vBackups.size(), 1u);
        // Written after the backups were listed, so it is not in vBackups. The name follows the
        // versions' pattern, 10101.00077, so the dialog meets it as a candidate and has to reject
        // it by its content.
        QLXTestWriteFile(QLXWinFile::RemoveExtension(File().c_str()) + TEXT(".00077"), "damaged version");
        // Drops the calls made during set-up, so that Pushed() answers only for what the test
        // does.
        pWindow->vCalls.clear();
    }
    void TearDown() override
    {
        pWindow.reset();
        LUMUndoCourseFactory::Set(pPreviousMaker);
        pData.reset();
        qlxui::UiTest::TearDown();
    }
    LUMTRAKCourse& Course() { return *pNode->Course(); }
    QLXString File() const { return *pData / TEXT("2007\\jones\\10101.lum"); }
    bool Pushed() const { return pWindow->Called(TEXT("UndoPush")); }
    // The rows as the list shows them, each "path|date|time|counts...|size".
    static std::vector<QLXString> Rows(DlgRecover& rDialog)
    {
        std::vector<QLXString> v;
        for (int i = 0; i < rDialog.List()->ItemCount(); ++i) {
            // Nine cells make a row: date, time, six counts and the size.
            TCHAR aCells[9][4096];
            TCHAR* aFields[9];
            for (int j = 0; j < 9; ++j)
                aFields[j] = aCells[j];
            rDialog.List()->DisplayFields(aFields, rDialog.List()->Item(i), i);
            QLXWinFileInfo tStamp;
            DlgRecoverCounts aCounts{};
            // The path is in none of the cells, so it comes from Item(). That takes the value
            // stored with the row, not the row's position in the list.
            QLXString t = rDialog.Item(static_cast<int>(rDialog.List()->Item(i)), tStamp, aCounts);
            for (auto& c : aCells)
                t += QLXString(TEXT("|")) + c;
            v.push_back(t);
        }
        // Sorted so that the comparison does not depend on the order the dialog lists the versions
        // in.
        std::sort(v.begin(), v.end());
        return v;
    }
    // What the list should show for a file, from the file itself.
    static QLXString Expected(const QLXString& tPath)
    {
        // Loads the file on its own, apart from the open course, so the numbers do not come from
        // the code under test in the dialog.
        LUMTRAKCourse c(tPath.c_str());
        c.Load(true, true);
        QLXWinFileInfo tStamp;
        QLXWinFile::FileInfo(tPath.c_str(), tStamp);
        QLXString t = tPath + TEXT("|") + tStamp.dtLastWrite.Date().Text() + TEXT("|") +
                      tStamp.dtLastWrite.Time().Text();
        // The counts must stand in the order of the list's columns, as the row is compared as one
        // string.
        for (size_t n : {c.vTasks.size(), c.vStudents.size(), c.vSegs.size(), c.vTrains.size(), c.vCurrElems.size(),
                         c.vGridElems.size()})
            t += TEXT("|") + std::to_wstring(n);
        t += TEXT("|") + std::to_wstring(QLXWinFile::FileSize(tPath.c_str()));
        c.Prune();
        return t;
    }

    std::unique_ptr<DataFolder> pData;
    std::unique_ptr<TestWindow> pWindow;
    LUMNavCourse* pNode = nullptr;
    QLXStrings vBackups;

private:
    LUMUndoCourseFactory::Maker pPreviousMaker = nullptr;
};

} // namespace dlgrecovertest

using namespace dlgrecovertest;

TEST_F(RecoverTest, ListsEveryLoadableVersionAndRestoresTheChosenOneAsOneStep)
{
    // The lock file has to be there, or its absence from the rows would prove nothing.
    ASSERT_TRUE(QLXTestFileExists(LUMTRAKFile::LockPathOf(File().c_str())));
    QLXTestBoxes boxes;
    std::vector<QLXString> vRows;
    QLXString tTitle;
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        auto& r = dynamic_cast<DlgRecover&>(*pDialog);
        tTitle = qlxui::WindowText(hWnd);
        vRows = Rows(r);
        for (int i = 0; i < r.List()->ItemCount(); ++i) {
            QLXWinFileInfo tStamp;
            DlgRecoverCounts aCounts{};
            // The row is found by its path, since its position in the list is not known
            // beforehand.
            if (r.Item(static_cast<int>(r.List()->Item(i)), tStamp, aCounts) == vBackups[0])
                r.List()->ItemSelect(i);
        }
        Press(pDialog, TEXT("Recover"));
    });
    const size_t iStudents = Course().vStudents.size();
    menuRecover();
    EXPECT_EQ(tTitle, TEXT("Recover Prior Version of Course"));
    // Worked out after the recovery but compared with rows read before it, so it also shows that
    // the current file on disk, with its time and size, was not touched: the version is restored
    // in memory only.
    std::vector<QLXString> vExpected{Expected(File()), Expected(vBackups[0])};
    std::sort(vExpected.begin(), vExpected.end());
    EXPECT_EQ(vRows, vExpected) << "the lock file and the damaged version are left out";
    EXPECT_EQ(boxes.Count(), 0u);
    // One entry means one snapshot, so a single undo takes the whole recovery back.
    EXPECT_EQ(gSnapshots, (std::vector<QLXString>{TEXT("Recover File: ") + vBackups[0]}));
    EXPECT_TRUE(Pushed());
    // The name from the version has replaced "Welding Renamed".
    EXPECT_EQ(Course().hdr.Course.tName.Get(), L"Welding I");
    EXPECT_EQ(Course().PathName(), File()) << "the course keeps its own file";
    // The version differs from the current file only in the course name, so the number of students
    // must come out the same.
    EXPECT_EQ(Course().vStudents.size(), iStudents);
    EXPECT_GT(pNode->ChildCount(), 0u) << "the lists are built again";
    EXPECT_TRUE(pWindow->Called(TEXT("Enable(1,selLUMNavCourse)")));
}

TEST_F(RecoverTest, NothingChangesWithoutARowOnCancelOrWhenTheVersionNoLongerLoads)
{
    // The ways to leave without restoring. With "cancel" a row is selected all the same, so the
    // button alone must decide; in the last case the version was good when listed and fails only
    // when loaded again.
    struct Case {
        const char* pName;
        const TCHAR* pButton;
        bool bSelect;
        bool bSpoil;  // the chosen version is overwritten after the listing
        std::vector<QLXString> vCaptions;
    } cases[] = {
        {"no row", TEXT("Recover"), false, false, {TEXT("No File Selected")}},
        {"cancel", TEXT("Cancel"), true, false, {}},
        {"spoiled after listing", TEXT("Recover"), true, true, {TEXT("?")}},
    };
    const std::string backup = QLXTestReadFile(vBackups[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Puts the good version back each round, so a round that spoils it cannot decide the
        // outcome of another.
        QLXTestWriteFile(vBackups[0], backup);
        pWindow->vCalls.clear();
        gSnapshots.clear();
        QLXTestBoxes boxes;
        ModalAnswer answer([&](QLXDlg* pDialog, HWND) {
            auto& r = dynamic_cast<DlgRecover&>(*pDialog);
            if (c.bSelect)
                for (int i = 0; i < r.List()->ItemCount(); ++i) {
                    QLXWinFileInfo tStamp;
                    DlgRecoverCounts aCounts{};
                    if (r.Item(static_cast<int>(r.List()->Item(i)), tStamp, aCounts) == vBackups[0])
                        r.List()->ItemSelect(i);
                }
            // The dialog is open and its rows are already filled here, so the damage can be
            // noticed only when Recover loads the file.
            if (c.bSpoil)
                QLXTestWriteFile(vBackups[0], "garbage written meanwhile");
            Press(pDialog, c.pButton);
        });
        const size_t iStudents = Course().vStudents.size();
        menuRecover();
        std::vector<QLXString> vTexts;
        // Only the message for a missing row is compared word for word. Any other text becomes
        // "?", so for the spoiled version it counts that one box came, not what it says.
        for (const auto& b : boxes.Shown())
            vTexts.push_back(b.tText == TEXT("No File Selected") ? b.tText : QLXString(TEXT("?")));
        EXPECT_EQ(vTexts, c.vCaptions);
        // No push, the current name and the same students together show that a version that fails
        // to load is found out before the open course is changed.
        EXPECT_FALSE(Pushed());
        EXPECT_EQ(Course().hdr.Course.tName.Get(), L"Welding Renamed");
        EXPECT_EQ(Course().vStudents.size(), iStudents) << "the open course is never emptied";
        EXPECT_GT(pNode->ChildCount(), 0u);
    }
}

TEST_F(RecoverTest, ARowPastTheListIsAConsistencyError)
{
    // The dialog is never shown, so its list is empty and already index 0 lies past the end. Hence
    // the two zeros in the message.
    DlgRecover dlg;
    QLXWinFileInfo tStamp;
    DlgRecoverCounts aCounts{};
    EXPECT_EQ(QLXTestThrown([&] { dlg.Item(0, tStamp, aCounts); }),
              TEXT("DlgRecover::Item()|Index too high: 0, 0"));
}
