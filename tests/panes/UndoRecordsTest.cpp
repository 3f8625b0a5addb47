// The whole-course snapshot and the two-course pair in the real main dialog
// over the test data folder: what a snapshot writes, what its undo puts back
// (file byte-equal, selection, backup), that no snapshot file outlives its
// record, and that a restore failing or killed at any file step leaves a
// course that opens with its earlier or its restored contents.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXToolBar.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKSeg.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "panes/DlgPanesInstall.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "panes/DlgTaskCategory.h"
#include "undo/LUMUndoCourse.h"
#include "undo/LUMUndoEdit.h"
#include "undo/LUMUndoMove.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace undocoursetest {

// The snapshot files of this process's records in the temporary folder.
std::vector<QLXString> Snapshots()
{
    QLXFileList list(QLXWinFile::PathSplice(QLXWinFile::TempDirectory().c_str(), TEXT("lumtrak*")).c_str());
    list.Rebuild();
    std::vector<QLXString> v;
    for (int i = 0; i < list.Count(); i++)
        v.push_back(list.Element(i));
    return v;
}

// The course file as its save writes it.
std::string Saved(LUMTRAKCourse* pCourse)
{
    pCourse->CloseFileHeldOpen();
    pCourse->Save();
    std::string s = QLXTestReadFile(pCourse->PathName());
    pCourse->StreamCreate();
    return s;
}

// A change no record covers: every task's description, saved at once.
void BulkChange(LUMTRAKCourse* pCourse, const wchar_t* pText)
{
    for (LUMTRAKTask* p : pCourse->vTasks)
        p->d.tDescription.Set(pText);
    Saved(pCourse);
}

LUMUndoFileStep gFailAt = LUMUndoFileStep::Lock;
void FailAt(LUMUndoFileStep e)
{
    if (e == gFailAt)
        throw new QLXFatalError(TEXT("test"), TEXT("Injected failure"));
}

LUMUndoFileStep gEndAt = LUMUndoFileStep::Lock;
void EndAt(LUMUndoFileStep e)
{
    if (e == gEndAt)
        ::TerminateProcess(::GetCurrentProcess(), 9);
}

const LUMUndoFileStep kSteps[] = {LUMUndoFileStep::Lock,    LUMUndoFileStep::CopyBeside,
                                  LUMUndoFileStep::Backup,  LUMUndoFileStep::Replace,
                                  LUMUndoFileStep::Reload,  LUMUndoFileStep::DeleteSnapshot};

class UndoCourseTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<DataFolder>();
        panefixture::PaneCourseWrite(CourseFile());
        DlgLUMTRAK::OnceFlagsReset();
        DlgPanesInstall();
        vBefore = Snapshots();
    }
    void TearDown() override
    {
        LUMUndoFileFaultSet(nullptr);
        LUMTRAKFile::OpenReadOnlySet(false);
        DlgPanesUninstall();
        pData.reset();
        pSandbox.reset();
        EXPECT_EQ(Snapshots(), vBefore) << "a snapshot file outlived its record";
        qlxui::UiTest::TearDown();
    }
    static LUMNavItem* Child(LUMNavItem* pParent, const TCHAR* pLabel)
    {
        LUMNavItem* p = pParent != nullptr ? TestWindow::ChildNamed(pParent, pLabel) : nullptr;
        EXPECT_NE(p, nullptr) << QLXTestNarrow(pLabel);
        return p;
    }
    LUMNavItem* Jones(DlgLUMTRAK& r) { return Child(Child(r.NavTree()->Root(), TEXT("2007-2008")), TEXT("Mary Jones")); }
    LUMNavCourse* ToCourse(DlgLUMTRAK& r)
    {
        r.ItemSelect(Child(r.NavTree()->Root(), TEXT("2007-2008")));
        r.ItemSelect(Jones(r));
        r.ItemSelect(Child(Jones(r), panefixture::kLabel));
        return LUMNavCourse::pLastSelected;
    }
    LUMNavItem* FirstTopic(LUMNavCourse* pNode) { return pNode->TaskCategoryList()->Children().front(); }
    QLXString CourseFile() const { return *pData / panefixture::kRelative; }
    // Runs f inside the shown main dialog and closes it afterwards.
    void InMain(const std::function<void(DlgLUMTRAK&)>& f)
    {
        DlgLUMTRAK dlg;
        pDlgLUMTRAK = &dlg;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            f(dlg);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        pDlgLUMTRAK = nullptr;
    }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<DataFolder> pData;
    std::vector<QLXString> vBefore;
};

TEST_F(UndoCourseTest, SnapshotUndoPutsTheFileBackAndSelectsTheNodeAgain)
{
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        LUMTRAKCourse* pCourse = pNode->Course();
        dlg.ItemSelect(FirstTopic(pNode));
        const LUMNavLoc locTopic = dlg.CurrentSelection().NavLoc();
        const std::string sBefore = Saved(pCourse);
        const size_t nBackups = LUMTRAKCourse::BackupFiles(CourseFile().c_str()).size();

        // Two snapshot commands in a row, each with its own file.
        auto* pFirst = new LUMUndoCourse(TEXT("Import Students"));
        const QLXString tFirst = pFirst->TempPath();
        EXPECT_EQ(QLXWinFile::RemoveLastFileName(tFirst.c_str()),
                  QLXWinFile::RemoveLastFileName(QLXWinFile::PathSplice(QLXWinFile::TempDirectory().c_str(), TEXT("x")).c_str()));
        EXPECT_EQ(QLXWinFile::RemovePath(tFirst.c_str()).substr(0, 7), TEXT("lumtrak"));
        EXPECT_EQ(QLXTestReadFile(tFirst), sBefore) << "the snapshot is the course as its save writes it";
        BulkChange(pCourse, L"First change");
        dlg.UndoPush(pFirst);
        const std::string sBetween = Saved(pCourse);
        dlg.UndoPush(new LUMUndoCourse(TEXT("Delete Inactive Students from Course")));
        BulkChange(pCourse, L"Second change");
        const std::string sAfter = Saved(pCourse);
        EXPECT_EQ(dlg.UndoItemText(), TEXT("&Undo Delete Inactive Students from Course"));

        dlg.Undo();
        EXPECT_EQ(QLXTestReadFile(CourseFile()), sBetween);
        EXPECT_EQ(Saved(pNode->Course()), sBetween);
        EXPECT_EQ(dlg.UndoItemText(), TEXT("Undo Import Students"));
        // The replaced file is the newest numbered backup.
        const QLXStrings vBackups = LUMTRAKCourse::BackupFiles(CourseFile().c_str());
        ASSERT_GT(vBackups.size(), nBackups);
        EXPECT_EQ(QLXTestReadFile(vBackups.back()), sAfter);

        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_FALSE(QLXTestFileExists(tFirst));
        EXPECT_EQ(Saved(pNode->Course()), sBefore);
        EXPECT_EQ(pNode->TaskCategoryList()->ChildCount(), 2u) << "the lists are rebuilt";
        EXPECT_EQ(dlg.CurrentSelection().NavLoc().iCategory, locTopic.iCategory);
        EXPECT_EQ(dlg.CurrentSelection().eSelectionType, selLUMNavTaskCategory);

        // Made again after its undo, the change gives the same file.
        dlg.UndoPush(new LUMUndoCourse(TEXT("Import Students")));
        BulkChange(pNode->Course(), L"First change");
        EXPECT_EQ(Saved(pNode->Course()), sBetween);

        // Selecting another course empties the stack and deletes the snapshot.
        dlg.ItemSelect(Jones(dlg));
        dlg.ItemSelect(Child(Jones(dlg), TEXT("Welding I, AM - W1")));
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(Snapshots(), vBefore);
    });
}

// A snapshot that cannot be written leaves neither a record nor a file.
TEST_F(UndoCourseTest, AFailedSnapshotLeavesNoFile)
{
    InMain([&](DlgLUMTRAK& dlg) {
        ASSERT_NE(ToCourse(dlg), nullptr);
        static LUMTRAKSaveStep eStep;
        for (LUMTRAKSaveStep e : {LUMTRAKSaveStep::Create, LUMTRAKSaveStep::Write, LUMTRAKSaveStep::MoveToCourse}) {
            eStep = e;
            auto pOld = LUMTRAKSaveFaultSet([](LUMTRAKSaveStep s) {
                if (s == eStep)
                    throw new QLXFatalError(TEXT("test"), TEXT("Injected failure"));
            });
            EXPECT_EQ(QLXTestThrown([] { delete new LUMUndoCourse(TEXT("Import Students")); }),
                      TEXT("test|Injected failure"));
            LUMTRAKSaveFaultSet(pOld);
            EXPECT_EQ(Snapshots(), vBefore) << static_cast<int>(e);
        }
        // The write bracket was given back: a later snapshot is made as usual.
        delete new LUMUndoCourse(TEXT("Import Students"));
    });
}

// Each file step of the restore made to fail in turn: the undo reports its
// error, the record stays on top, the course opens with its earlier or its
// restored contents, and the record then undoes as usual.
TEST_F(UndoCourseTest, ARestoreFailingAtAnyStepLeavesAnOpenableCourse)
{
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        for (LUMUndoFileStep e : kSteps) {
            SCOPED_TRACE(static_cast<int>(e));
            const std::string sBefore = Saved(pNode->Course());
            dlg.UndoPush(new LUMUndoCourse(TEXT("Import Students")));
            BulkChange(pNode->Course(), L"Changed");
            const std::string sChanged = Saved(pNode->Course());
            gFailAt = e;
            LUMUndoFileFaultSet(&FailAt);
            const QLXTestError r = QLXTestCatch([&] { dlg.Undo(); });
            LUMUndoFileFaultSet(nullptr);
            {
                LUMTRAKCourse check(CourseFile().c_str());
                check.ShowProgressSet(false);
                check.Load(true, true);
                check.Prune();
            }
            const std::string sFile = QLXTestReadFile(CourseFile());
            EXPECT_TRUE(sFile == sBefore || sFile == sChanged);
            if (e == LUMUndoFileStep::DeleteSnapshot) {
                // The course is back; the file goes with the record.
                EXPECT_FALSE(r.bThrown);
                EXPECT_EQ(dlg.UndoCount(), 0u);
            } else {
                EXPECT_TRUE(r.bThrown);
                ASSERT_EQ(dlg.UndoCount(), 1u) << "the record stays on top";
                EXPECT_EQ(Saved(pNode->Course()), sFile) << "the open course is what its file holds";
                dlg.Undo();
                EXPECT_EQ(dlg.UndoCount(), 0u);
            }
            EXPECT_EQ(Saved(pNode->Course()), sBefore);
            EXPECT_EQ(Snapshots(), vBefore);
        }
    });
}

// A course opened read-only is put back in memory; its file is not written.
TEST_F(UndoCourseTest, AReadOnlyCourseIsRestoredInMemoryOnly)
{
    LUMTRAKFile::OpenReadOnlySet(true);
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        ASSERT_TRUE(pNode->Course()->IsReadOnly());
        // Only the opening is read-only: the snapshot's own file takes a write lock.
        LUMTRAKFile::OpenReadOnlySet(false);
        const std::string sFile = QLXTestReadFile(CourseFile());
        const size_t nBackups = LUMTRAKCourse::BackupFiles(CourseFile().c_str()).size();
        const std::wstring tOld = pNode->Course()->vTasks.front()->d.tDescription.Get();
        dlg.UndoPush(new LUMUndoCourse(TEXT("Import Students")));
        for (LUMTRAKTask* p : pNode->Course()->vTasks)
            p->d.tDescription.Set(L"Changed");
        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(pNode->Course()->vTasks.front()->d.tDescription.Get(), tOld);
        EXPECT_EQ(QLXTestReadFile(CourseFile()), sFile);
        EXPECT_EQ(LUMTRAKCourse::BackupFiles(CourseFile().c_str()).size(), nBackups);
    });
}

// The pair puts back the open course and the second course's file; without
// the second course's lock it changes nothing and stays on top.
TEST_F(UndoCourseTest, ThePairRestoresBothCoursesOnlyUnderTheSecondLock)
{
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        const QLXString tOther = *pData / TEXT("2007\\jones\\20202.lum");
        const std::string sBefore = Saved(pNode->Course());
        const std::string sOther = QLXTestReadFile(tOther);
        auto* pPair = new LUMUndoCoursePair(TEXT("Move Student to Course"));
        {
            LUMTRAKCourse other(tOther.c_str());
            other.ShowProgressSet(false);
            ASSERT_TRUE(other.LockAccessRetry(0));
            pPair->SecondCourseSave(&other);
            other.Load(true, true);
            for (LUMTRAKTask* p : other.vTasks)
                p->d.tDescription.Set(L"Moved in");
            other.Save();
            other.UnlockAccess();
            other.Prune();
        }
        const QLXString tCopy = pPair->OtherTempPath();
        EXPECT_EQ(QLXTestReadFile(tCopy), sOther);
        BulkChange(pNode->Course(), L"Moved out");
        const std::string sChanged = Saved(pNode->Course());
        const std::string sOtherChanged = QLXTestReadFile(tOther);
        dlg.UndoPush(pPair);

        // Another program holds the second course: nothing is written.
        LUMTRAKFile::OpenReadOnlySet(true);
        EXPECT_EQ(QLXTestThrown([&] { dlg.Undo(); }),
                  TEXT("LUMUndoCoursePair::Execute()|Course In Use: ") + tOther);
        LUMTRAKFile::OpenReadOnlySet(false);
        EXPECT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(QLXTestReadFile(CourseFile()), sChanged);
        EXPECT_EQ(QLXTestReadFile(tOther), sOtherChanged);

        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(Saved(pNode->Course()), sBefore);
        EXPECT_EQ(QLXTestReadFile(tOther), sOther);
        EXPECT_FALSE(QLXTestFileExists(tCopy));
    });
}

struct MoveCase {
    int iCategory, iHeading, iItem;
    bool bUp;
    const TCHAR* pDescription;
};

// One step of each task level, both directions, within a parent and across
// into the neighbouring one: the record's text, the file byte-equal after
// its undo, the node back in its place, and the same move again giving the
// same file.  A record whose reverse move finds no place fails and stays.
TEST_F(UndoCourseTest, EachMoveUndoesToTheFileBeforeIt)
{
    const MoveCase kCases[] = {
        {0, -1, -1, false, TEXT("Move Topic Down")},
        {1, -1, -1, true, TEXT("Move Topic Up")},
        {1, 0, -1, true, TEXT("Move Performance Element Up")},
        {0, 0, -1, false, TEXT("Move Performance Element Down")},
        {0, 0, 1, true, TEXT("Move Measurement Criteria Up")},
        {0, 0, 0, false, TEXT("Move Measurement Criteria Down")},
        {0, 0, 2, false, TEXT("Move Measurement Criteria Down")},
        {1, 1, 0, true, TEXT("Move Measurement Criteria Up")},
    };
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        auto nodeAt = [&](const MoveCase& c) {
            LUMNavItem* p = pNode->TaskCategoryList()->Children().at(static_cast<size_t>(c.iCategory));
            if (c.iHeading >= 0)
                p = p->Children().at(static_cast<size_t>(c.iHeading));
            if (c.iItem >= 0)
                p = p->Children().at(static_cast<size_t>(c.iItem));
            return p;
        };
        auto move = [&](const MoveCase& c) {
            if (c.bUp)
                dlg.MoveUp();
            else
                dlg.MoveDown();
        };
        for (const MoveCase& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.iCategory << "," << c.iHeading << "," << c.iItem);
            const std::string sBefore = Saved(pNode->Course());
            LUMNavItem* pMoved = nodeAt(c);
            dlg.ItemSelect(pMoved);
            const LUMNavLoc locBefore = pMoved->NavPtr().NavLoc();
            move(c);
            ASSERT_EQ(dlg.UndoCount(), 1u);
            EXPECT_EQ(dlg.UndoItemText(), QLXString(TEXT("&Undo ")) + c.pDescription);
            const std::string sAfter = Saved(pNode->Course());
            EXPECT_NE(sAfter, sBefore);
            dlg.Undo();
            EXPECT_EQ(dlg.UndoCount(), 0u) << "the reverse move is not recorded";
            EXPECT_EQ(Saved(pNode->Course()), sBefore);
            EXPECT_EQ(dlg.CurrentSelection().Item(), pMoved);
            const LUMNavLoc locNow = pMoved->NavPtr().NavLoc();
            EXPECT_EQ(locNow.iCategory, locBefore.iCategory);
            EXPECT_EQ(locNow.iHeading, locBefore.iHeading);
            EXPECT_EQ(locNow.iItem, locBefore.iItem);
            move(c);
            EXPECT_EQ(Saved(pNode->Course()), sAfter);
            dlg.Undo();
            EXPECT_EQ(Saved(pNode->Course()), sBefore);
        }

        // The last topic claimed to have come from further down: it cannot
        // go down, so the undo fails and the record stays on top.
        auto* pLast = static_cast<LUMNavTaskCategory*>(pNode->TaskCategoryList()->Children().at(1)->NavPtr());
        LUMNavLoc locFar = pLast->NavPtr().NavLoc();
        locFar.iCategory = 5;
        dlg.UndoPush(new LUMUndoMove(pLast, locFar, TEXT("Move Topic Up")));
        EXPECT_EQ(QLXTestThrown([&] { dlg.Undo(); }), TEXT("LUMUndoMove::Execute()|Unable to move back: 5, -1, -1"));
        EXPECT_EQ(dlg.UndoCount(), 1u);
        dlg.UndoPush(nullptr);

        // The pane of another topic refuses to let go (its description
        // emptied): the undo of a move says nothing more than the pane,
        // moves nothing and stays; once the pane lets go it runs.
        LUMNavItem* pFirst = pNode->TaskCategoryList()->Children().at(0);
        LUMNavItem* pSecond = pNode->TaskCategoryList()->Children().at(1);
        dlg.ItemSelect(pFirst);
        const std::string sBefore = Saved(pNode->Course());
        dlg.MoveDown();
        ASSERT_EQ(dlg.UndoCount(), 1u);
        const std::string sMoved = Saved(pNode->Course());
        dlg.ItemSelect(pFirst);
        auto* pEdit = dynamic_cast<DlgTaskCategoryEdit*>(dlg.CurrentPane());
        ASSERT_NE(pEdit, nullptr);
        dlg.ItemSelect(pSecond);
        ASSERT_EQ(dlg.SelectedItem(), pSecond);
        TCHAR aText[256] = {};
        ::GetWindowText(pEdit->DescriptionField()->Handle(), aText, 256);
        const QLXString tText = aText;
        ::SetWindowText(pEdit->DescriptionField()->Handle(), TEXT(""));
        {
            QLXTestBoxes shown;
            dlg.Undo();
            ASSERT_EQ(shown.Count(), 1u) << "the pane's message only";
            EXPECT_EQ(shown.Shown()[0].tText, TEXT("Topic Description Required,\nTo Delete Topic, Use the Delete Button"));
        }
        EXPECT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(dlg.SelectedItem(), pSecond);
        EXPECT_EQ(Saved(pNode->Course()), sMoved);
        ::SetWindowText(pEdit->DescriptionField()->Handle(), tText.c_str());
        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(Saved(pNode->Course()), sBefore);
    });
}

struct DeleteCase {
    int iCategory, iHeading, iItem;
    const TCHAR* pDescription;
};

// Deleting each kind of task node, first and last among its siblings, with
// its children, placeholders and the values other records keep for it:
// undone, the course file is byte-equal to the one before; deleted again,
// the file is the same as after the first delete.
TEST_F(UndoCourseTest, EachTaskDeleteUndoesToTheFileBeforeIt)
{
    const DeleteCase kCases[] = {
        {0, -1, -1, TEXT("Delete Topic")},
        {1, -1, -1, TEXT("Delete Topic")},
        {0, 0, -1, TEXT("Delete Performance Element")},
        {1, 1, -1, TEXT("Delete Performance Element")},
        {0, 0, 0, TEXT("Delete Measurement Criteria")},
        {0, 0, 2, TEXT("Delete Measurement Criteria")},
        {1, 0, 0, TEXT("Delete Measurement Criteria")},
    };
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        auto nodeAt = [&](const DeleteCase& c) {
            LUMNavItem* p = pNode->TaskCategoryList()->Children().at(static_cast<size_t>(c.iCategory));
            if (c.iHeading >= 0)
                p = p->Children().at(static_cast<size_t>(c.iHeading));
            if (c.iItem >= 0)
                p = p->Children().at(static_cast<size_t>(c.iItem));
            return p;
        };
        auto labels = [&]() {
            std::vector<QLXString> v;
            std::function<void(LUMNavItem*)> walk = [&](LUMNavItem* p) {
                for (LUMNavItem* pChild : p->Children()) {
                    v.push_back(QLXString(pChild->Bold() ? TEXT("bold ") : TEXT("")) + pChild->Label());
                    walk(pChild);
                }
            };
            walk(pNode->TaskCategoryList());
            return v;
        };
        for (const DeleteCase& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.iCategory << "," << c.iHeading << "," << c.iItem);
            const std::string sBefore = Saved(pNode->Course());
            const std::vector<QLXString> vLabels = labels();
            dlg.ItemSelect(nodeAt(c));
            const LUMNavLoc locBefore = dlg.CurrentSelection().NavLoc();
            dlg.ItemDelete();
            ASSERT_EQ(dlg.UndoCount(), 1u);
            EXPECT_EQ(dlg.UndoItemText(), QLXString(TEXT("&Undo ")) + c.pDescription);
            const std::string sAfter = Saved(pNode->Course());
            EXPECT_NE(sAfter, sBefore);
            dlg.Undo();
            EXPECT_EQ(dlg.UndoCount(), 0u) << "nothing the undo set off is recorded";
            EXPECT_EQ(Saved(pNode->Course()), sBefore);
            EXPECT_EQ(labels(), vLabels) << "nodes, numbers, bold and placeholders as before";
            const LUMNavLoc locNow = dlg.CurrentSelection().NavLoc();
            EXPECT_EQ(locNow.iCategory, locBefore.iCategory);
            EXPECT_EQ(locNow.iHeading, locBefore.iHeading);
            EXPECT_EQ(locNow.iItem, locBefore.iItem);
            dlg.ItemDelete();
            EXPECT_EQ(Saved(pNode->Course()), sAfter);
            dlg.Undo();
            EXPECT_EQ(Saved(pNode->Course()), sBefore);
        }
    });
}

// An unsaved change in the topic's Edit pane is pushed before the delete:
// two undos bring back the topic, then its old description.  A delete whose
// saved values no longer fit the course inserts nothing and stays on top.
TEST_F(UndoCourseTest, ADeleteUndoesAfterThePaneEditAndChecksBeforeInserting)
{
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        auto* pPane = dynamic_cast<DlgTaskCategoryEdit*>(dlg.Page(pgDlgTaskCategoryEdit));
        ASSERT_NE(pPane, nullptr);
        const std::string sBefore = Saved(pNode->Course());
        dlg.ItemSelect(pNode->TaskCategoryList()->Children().front());
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        ::SetWindowText(pPane->DescriptionField()->Handle(), TEXT("Safety first"));
        dlg.ItemDelete();
        ASSERT_EQ(dlg.UndoCount(), 2u);
        EXPECT_EQ(dlg.UndoItemText(), TEXT("&Undo Delete Topic"));
        dlg.Undo();
        EXPECT_EQ(pNode->Course()->vTasks.front()->d.tDescription.Get(), L"Safety first");
        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(Saved(pNode->Course()), sBefore);

        // A student removed meanwhile without a record: the topic's
        // assessments no longer fit, and nothing is inserted.
        dlg.ItemSelect(pNode->TaskCategoryList()->Children().front());
        dlg.ItemDelete();
        const size_t nTasks = pNode->Course()->vTasks.size();
        const size_t nTopics = pNode->TaskCategoryList()->ChildCount();
        dlg.ItemSelect(pNode->ListItem(LUMNavCourseSlot::StudentList)->Children().front());
        ASSERT_EQ(dlg.CurrentSelection().eSelectionType, selLUMNavStudent);
        {
            QLXTestBoxes boxes(IDYES);
            dlg.UndoStack().UndoSuspend(true);
            dlg.ItemDelete();
            dlg.UndoStack().UndoSuspend(false);
        }
        const QLXTestError r = QLXTestCatch([&] { dlg.Undo(); });
        EXPECT_EQ(r.tLocation, TEXT("LUMUndoDelete::Execute()"));
        EXPECT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(pNode->Course()->vTasks.size(), nTasks);
        EXPECT_EQ(pNode->TaskCategoryList()->ChildCount(), nTopics);

        // Given with the toolbar's Undo (its fourth button), the failure is
        // shown once and the record is still there to try again.
        {
            QLXTestBoxes shown;
            ::SendMessage(dlg.WindowHandle(), WM_COMMAND, MAKEWPARAM(4, BN_CLICKED),
                          reinterpret_cast<LPARAM>(dlg.ToolBar()->Window()));
            ASSERT_EQ(shown.Count(), 1u);
            EXPECT_NE(shown.Shown()[0].tText.find(TEXT("Saved values do not fit the course")), QLXString::npos)
                << QLXTestNarrow(shown.Shown()[0].tText);
        }
        EXPECT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(dlg.UndoItemText(), TEXT("&Undo Delete Topic"));
        dlg.UndoPush(nullptr);
    });
}

// A deleted student comes back with its assessments and grades, at its
// former place in the course's student order: an older topic delete, whose
// assessments run by student, then lands on the right students.
TEST_F(UndoCourseTest, AStudentDeleteUndoesToItsFormerPlace)
{
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        QLXTestBoxes boxes(IDYES);
        LUMNavItem* pStudents = pNode->ListItem(LUMNavCourseSlot::StudentList);
        const size_t nStudents = pNode->Course()->vStudents.size();
        ASSERT_GE(nStudents, 2u);
        for (size_t i : {size_t{0}, nStudents - 1}) {
            SCOPED_TRACE(i);
            const std::string sBefore = Saved(pNode->Course());
            dlg.ItemSelect(pNode->TaskCategoryList()->Children().front());
            dlg.ItemDelete();
            LUMNavItem* pStudent = nullptr;
            for (LUMNavItem* p : pStudents->Children()) {
                if (p->SelectionType() == selLUMNavStudent &&
                    static_cast<LUMNavStudent*>(p->NavPtr())->Student() == pNode->Course()->vStudents[i])
                    pStudent = p;
            }
            ASSERT_NE(pStudent, nullptr);
            const QLXString tLabel = pStudent->Label();
            dlg.ItemSelect(pStudent);
            dlg.ItemDelete();
            ASSERT_EQ(dlg.UndoCount(), 2u);
            EXPECT_EQ(dlg.UndoItemText(), TEXT("&Undo Delete Student"));
            dlg.Undo();
            EXPECT_EQ(QLXString(dlg.CurrentSelection().Item()->Label()), tLabel);
            dlg.Undo();
            EXPECT_EQ(dlg.UndoCount(), 0u);
            EXPECT_EQ(Saved(pNode->Course()), sBefore);
        }
    });
}


// The plug-in under which the tree shows the student sets.
class UndoDeleteSetsHost : public LUMTRAKPlugInHost {
public:
    unsigned Flags7() override { return 1u << 2; }
};

// The first node of the type that stands outside the forced categories and
// headings the tree makes for elements without one.
LUMNavItem* UndoDeleteFirst(LUMNavItem* pParent, SelectionType eType)
{
    for (LUMNavItem* p : pParent->Children()) {
        if (std::basic_string_view<TCHAR>(p->Label()).starts_with(TEXT("Forced ")))
            continue;
        if (p->NavPtr().eSelectionType == eType)
            return p;
        if (LUMNavItem* pFound = UndoDeleteFirst(p, eType))
            return pFound;
    }
    return nullptr;
}

struct ElemDeleteCase {
    SelectionType eType;
    const TCHAR* pDescription;
};

// Every other kind with a delete record, categories with their headings and
// items: undone, the file is byte-equal to the one before and the node is
// selected where it stood; deleted again, the file is the same as after the
// first delete.  A second segment and a second plan that come first by name
// but second in the course show that a restored one goes back to its place
// in the course's order, not to the end.
TEST_F(UndoCourseTest, EachOtherDeleteUndoesToTheFileBeforeIt)
{
    const ElemDeleteCase kCases[] = {
        {selLUMNavStudSet, TEXT("Delete Student Set")},
        {selLUMNavSeg, TEXT("Delete Segment")},
        {selLUMNavTrain, TEXT("Delete Training Plan")},
        {selLUMNavCurrCategory, TEXT("Delete Curriculum Category")},
        {selLUMNavCurrHeading, TEXT("Delete Curriculum Heading")},
        {selLUMNavCurrItem, TEXT("Delete Curriculum Item")},
        {selLUMNavAsgnItem, TEXT("Delete Assignment Item")},
        {selLUMNavRuleItem, TEXT("Delete Rule Item")},
        {selLUMNavGapCategory, TEXT("Delete Gap Analysis Category")},
        {selLUMNavGapHeading, TEXT("Delete Gap Analysis Heading")},
        {selLUMNavGapItem, TEXT("Delete Gap Analysis Item")},
        {selLUMNavGridCategory, TEXT("Delete Grid Category")},
        {selLUMNavGridHeading, TEXT("Delete Grid Heading")},
        {selLUMNavGridItem, TEXT("Delete Grid Item")},
        {selLUMNavArticCategory, TEXT("Delete Articulation Category")},
        {selLUMNavArticHeading, TEXT("Delete Articulation Heading")},
        {selLUMNavArticItem, TEXT("Delete Articulation Item")},
    };
    UndoDeleteSetsHost host;
    LUMTRAKPlugInHost* pOld = lumtrakPlugInHostSet(&host);
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        LUMTRAKCourse& c = *pNode->Course();
        LUMTRAKSeg::Data s{};
        s.uNumber = 2;
        s.tName.Set(L"Another term");
        auto* pSeg = new LUMTRAKSeg(c, s, nullptr, 0);
        pSeg->AssessInit(c);
        c.Add(pSeg);
        LUMTRAKTrain::Data t{};
        t.tName.Set(L"Another plan");
        auto* pPlan = new LUMTRAKTrain(c, t, nullptr, 0);
        pPlan->AssessInit(c);
        c.Add(pPlan);
        pNode->RefreshSeg();
        pNode->RefreshTrain();
        pNode->RefreshArtic();
        QLXTestBoxes boxes(IDYES);
        for (const ElemDeleteCase& k : kCases) {
            SCOPED_TRACE(QLXTestNarrow(k.pDescription));
            const std::string sBefore = Saved(&c);
            LUMNavItem* pDeleted = UndoDeleteFirst(pNode, k.eType);
            ASSERT_NE(pDeleted, nullptr);
            // A segment and a plan: the fixture's own, first in the course,
            // which the list's add would put last.
            for (LUMNavItem* p : pDeleted->Parent()->Children()) {
                if (k.eType == selLUMNavSeg && p->SelectionType() == selLUMNavSeg &&
                    static_cast<LUMNavSeg*>(p->NavPtr())->Seg() == c.vSegs.front())
                    pDeleted = p;
                if (k.eType == selLUMNavTrain && p->SelectionType() == selLUMNavTrain &&
                    static_cast<LUMNavTrain*>(p->NavPtr())->Train() == c.vTrains.front())
                    pDeleted = p;
            }
            const QLXString tLabel = pDeleted->Label();
            const size_t nChildren = pDeleted->ChildCount();
            dlg.ItemSelect(pDeleted);
            const LUMNavLoc locBefore = dlg.CurrentSelection().NavLoc();
            dlg.ItemDelete();
            ASSERT_EQ(dlg.UndoCount(), 1u);
            EXPECT_EQ(dlg.UndoItemText(), QLXString(TEXT("&Undo ")) + k.pDescription);
            const std::string sAfter = Saved(&c);
            EXPECT_NE(sAfter, sBefore);
            dlg.Undo();
            EXPECT_EQ(dlg.UndoCount(), 0u) << "nothing the undo set off is recorded";
            EXPECT_TRUE(Saved(&c) == sBefore) << "the file as before";
            LUMNavItem* pBack = dlg.CurrentSelection().Item();
            ASSERT_NE(pBack, nullptr);
            EXPECT_EQ(QLXString(pBack->Label()), tLabel);
            EXPECT_EQ(pBack->ChildCount(), nChildren);
            EXPECT_EQ(dlg.CurrentSelection().eSelectionType, k.eType);
            const LUMNavLoc locNow = dlg.CurrentSelection().NavLoc();
            // The 26 indexes follow each other from iCategory on.
            EXPECT_EQ(std::memcmp(&locNow.iCategory, &locBefore.iCategory, sizeof(int32_t) * 26), 0)
                << "at its old place in the tree";
            dlg.ItemDelete();
            EXPECT_TRUE(Saved(&c) == sAfter) << "deleted again, the same file";
            dlg.Undo();
            ASSERT_EQ(dlg.UndoCount(), 0u);
        }

        // Checks first here too: a task removed meanwhile without a record,
        // the standards' saved values no longer fit and nothing is inserted.
        dlg.ItemSelect(UndoDeleteFirst(pNode, selLUMNavCurrCategory));
        dlg.ItemDelete();
        const size_t nElems = c.vCurrElems.size();
        dlg.ItemSelect(UndoDeleteFirst(pNode, selLUMNavTaskItem));
        dlg.UndoStack().UndoDiscard(true);
        dlg.ItemDelete();
        dlg.UndoStack().UndoDiscard(false);
        const QLXTestError r = QLXTestCatch([&] { dlg.Undo(); });
        EXPECT_EQ(r.tLocation, TEXT("LUMUndoDelete::Execute()"));
        EXPECT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(c.vCurrElems.size(), nElems);
        EXPECT_EQ(UndoDeleteFirst(pNode, selLUMNavCurrCategory), nullptr);
        dlg.UndoPush(nullptr);
    });
    lumtrakPlugInHostSet(pOld);
}

// A standard of no framework shows under a forced category and heading that
// the course does not hold.  A task added after the tree was built, the
// category shown and deleted: its heading, never shown since, takes the new
// task too, and the undo brings the standard back.
TEST_F(UndoCourseTest, AForcedCategoryDeletedAfterATaskWasAddedComesBackWithItsStandard)
{
    QLXTestBoxes boxes(IDYES);
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        LUMTRAKCourse& c = *pNode->Course();
        LUMTRAKCurrElem::Data e;
        std::memset(&e, 0, sizeof(e));
        e.tId.Set(L"LOOSE.1");
        e.tDescription.Set(L"A standard of no framework");
        e.bIsCrossRefable = 1;
        c.Add(new LUMTRAKCurrElem(c, c.NextRecordId(), e));
        std::rotate(c.vCurrElems.begin(), c.vCurrElems.end() - 1, c.vCurrElems.end());
        pNode->RefreshCurriculumFrameworks();
        LUMNavItem* pForced = nullptr;
        for (LUMNavItem* p : pNode->CurrCategoryList()->Children())
            if (pForced == nullptr && p->SelectionType() == selLUMNavCurrCategory &&
                std::basic_string_view<TCHAR>(p->Label()).starts_with(TEXT("Forced ")))
                pForced = p;
        ASSERT_NE(pForced, nullptr);
        ASSERT_FALSE(pForced->Children().empty());
        EXPECT_TRUE(std::basic_string_view<TCHAR>(pForced->Children().front()->Label()).starts_with(TEXT("Forced ")));

        auto t = std::make_unique<LUMTRAKTask::Data>();
        std::memset(t.get(), 0, sizeof(*t));
        t->tDescription.Set(L"Added since");
        c.Add(new LUMTRAKTask(c.NextRecordId(), *t));
        const size_t nElems = c.vCurrElems.size();
        dlg.ItemSelect(pForced);
        EXPECT_EQ(TEXT("(nothing thrown)"), QLXTestThrown([&] { dlg.ItemDelete(); }));
        ASSERT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(c.vCurrElems.size(), nElems - 1) << "the standard went with its category";
        EXPECT_EQ(TEXT("(nothing thrown)"), QLXTestThrown([&] { dlg.Undo(); }));
        EXPECT_EQ(1, std::count_if(c.vCurrElems.begin(), c.vCurrElems.end(),
                                   [](const LUMTRAKCurrElem* q) { return q->d.tId.Get() == L"LOOSE.1"; }))
            << "the standard is back";
        EXPECT_FALSE(Saved(&c).empty());
    });
}

// A student renamed out of the tree's name order, then deleted, comes back
// where it stood when the delete is undone, so the rename's undo finds it
// there and the file is as before both.
TEST_F(UndoCourseTest, ARenamedStudentDeletedAndBroughtBackKeepsItsPlaceForTheRenamesUndo)
{
    QLXTestBoxes boxes(IDYES);
    InMain([&](DlgLUMTRAK& dlg) {
        LUMNavCourse* pNode = ToCourse(dlg);
        ASSERT_NE(pNode, nullptr);
        LUMTRAKCourse& c = *pNode->Course();
        std::vector<LUMNavItem*> vStudents;
        for (LUMNavItem* p : pNode->StudentList()->Children())
            if (p->SelectionType() == selLUMNavStudent)
                vStudents.push_back(p);
        ASSERT_GE(vStudents.size(), 2u);
        LUMNavStudent* pLast = vStudents.back()->NavPtr();
        const int32_t iPlace = LUMNavPtr(pLast).NavLoc().iStudent;
        const std::string sBefore = Saved(&c);
        // As the student pane commits a rename: the record, then the label in place.
        dlg.UndoPush(new LUMUndoEdit(pLast));
        pLast->Student()->d.tName.Set(L"Aaron Abbott");
        pLast->ItemUpdate();
        dlg.ItemSelect(pLast);
        dlg.ItemDelete();
        ASSERT_EQ(dlg.UndoCount(), 2u);
        dlg.Undo();
        LUMNavItem* pBack = dlg.CurrentSelection().Item();
        ASSERT_NE(pBack, nullptr);
        EXPECT_TRUE(std::basic_string_view<TCHAR>(pBack->Label()).starts_with(TEXT("Aaron Abbott")));
        EXPECT_EQ(dlg.CurrentSelection().NavLoc().iStudent, iPlace) << "back where it stood";
        EXPECT_EQ(TEXT("(nothing thrown)"), QLXTestThrown([&] { dlg.Undo(); }));
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_TRUE(Saved(&c) == sBefore) << "the file as before the rename";
    });
}

} // namespace undocoursetest

// The child of the killed-restore test: replaces the course file by the
// snapshot and ends itself at the step named.
QLXTEST_CHILD(UndoCourseReplaceKilled)
{
    undocoursetest::gEndAt = static_cast<LUMUndoFileStep>(std::stoi(vArgs.at(2)));
    LUMUndoFileFaultSet(&undocoursetest::EndAt);
    const QLXString tCourse(vArgs.at(0).begin(), vArgs.at(0).end());
    const QLXString tSnapshot(vArgs.at(1).begin(), vArgs.at(1).end());
    LUMUndoCourseFileReplace(tCourse.c_str(), tSnapshot.c_str());
    return 0;
}

namespace undocoursetest {

// A restore killed at each file step leaves the course file either as it
// was or as the snapshot, never damaged.
TEST(UndoCourseKilled, AKilledReplaceLeavesTheOldOrTheRestoredCourse)
{
    QLXTestTempDir dir;
    const QLXString tCourse = dir / TEXT("40404.lum");
    const QLXString tSnapshot = dir / TEXT("snapshot.lum");
    panefixture::PaneCourseWrite(tCourse);
    const std::string sOld = QLXTestReadFile(tCourse);
    {
        LUMTRAKCourse c(tCourse.c_str());
        c.ShowProgressSet(false);
        c.Load(true, true);
        c.vTasks.front()->d.tDescription.Set(L"Restored");
        c.SaveAs(tSnapshot.c_str());
        c.Prune();
    }
    const std::string sNew = QLXTestReadFile(tSnapshot);
    for (LUMUndoFileStep e : {LUMUndoFileStep::CopyBeside, LUMUndoFileStep::Backup, LUMUndoFileStep::Replace}) {
        SCOPED_TRACE(static_cast<int>(e));
        QLXTestWriteFile(tCourse, sOld);
        QLXTestChild child("UndoCourseReplaceKilled",
                           {QLXTestNarrow(tCourse), QLXTestNarrow(tSnapshot), std::to_string(static_cast<int>(e))});
        EXPECT_EQ(child.Wait(), 9u);
        const std::string sFile = QLXTestReadFile(tCourse);
        EXPECT_EQ(sFile, sOld);
        LUMTRAKCourse c(tCourse.c_str());
        c.ShowProgressSet(false);
        c.Load(true, true);
        c.Prune();
    }
    // Left alone, the same child replaces the file.
    QLXTestChild child("UndoCourseReplaceKilled", {QLXTestNarrow(tCourse), QLXTestNarrow(tSnapshot), "-1"});
    EXPECT_EQ(child.Wait(), 0u);
    EXPECT_EQ(QLXTestReadFile(tCourse), sNew);
}

} // namespace undocoursetest
