// The course, topic, year and instructor panes in the real main dialog over
// the test data folder: what they show, what leaving them writes, the one
// undo record each committed edit makes and what executing it restores, and
// the input they refuse (messages through the test boxes).
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavPaneMode.h"
#include "nav/LUMNavYear.h"
#include "panes/DlgCourse.h"
#include "panes/DlgPanesInstall.h"
#include "panes/DlgStudentPanes.h"
#include "panes/DlgTaskCategory.h"
#include "panes/DlgYear.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/panes/PaneUndoOracle.h"
#include "tests/panes/PaneWindowFixture.h"
#include "undo/LUMUndoEdit.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;
using qlxui::WindowText;

namespace panestest {

TEST_F(PanesWindowTest, CourseEditIsOneUndoStepThatRestoresTheFile)
{
    InMain<DlgCourseEdit>(pgDlgCourseEdit, [&](RecordingMain& dlg, DlgCourseEdit* pPane, HWND hWnd) {
        ToCourse(dlg);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        ASSERT_NE(pPane->OwnTab(), nullptr);
        EXPECT_EQ(QLXString(pPane->OwnTab()->Label()), TEXT("Edit Course"));
        EXPECT_EQ(WindowText(pPane->NameField()->Handle()), TEXT("Fixture Course"));
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_course.bmp"));
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        const std::string sBefore = Saved(pCourse);

        // Leaving without a change pushes nothing.
        dlg.ItemSelect(Topics(dlg));
        EXPECT_TRUE(dlg.vRecords.empty());
        EXPECT_EQ(Saved(pCourse), sBefore);

        // Through the main window's own undo stack and Undo command.
        dlg.bStack = true;
        dlg.ItemSelect(Course(dlg));
        Type(pPane->NameField(), TEXT("Renamed Course"));
        dlg.ItemSelect(Topics(dlg));
        ASSERT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(dlg.UndoItemText(), TEXT("&Undo Edit Course"));
        EXPECT_EQ(pCourse->hdr.Course.tName.Get(), L"Renamed Course");
        const std::string sChanged = Saved(pCourse);
        EXPECT_NE(sChanged, sBefore);

        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(dlg.CurrentPane(), pPane) << "the undo selects the course and its pane shows the old name";
        EXPECT_EQ(WindowText(pPane->NameField()->Handle()), TEXT("Fixture Course"));
        EXPECT_EQ(Saved(pCourse), sBefore);

        // The same change made again gives the same file as the first time;
        // undone while the course pane is on screen, the pane shows the old
        // name and the edit it held is not pushed again.
        Type(pPane->NameField(), TEXT("Renamed Course"));
        dlg.ItemSelect(Topics(dlg));
        EXPECT_EQ(Saved(pCourse), sChanged);
        dlg.ItemSelect(Course(dlg));
        Type(pPane->NameField(), TEXT("Typed, not left"));
        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(dlg.CurrentPane(), pPane);
        EXPECT_EQ(WindowText(pPane->NameField()->Handle()), TEXT("Fixture Course"));
        EXPECT_EQ(Saved(pCourse), sBefore);
        dlg.bStack = false;

        // A field the pane does not compare (the legend, here without a
        // control) is written back without a record.
        dlg.ItemSelect(Course(dlg));
        _tcscpy(pPane->Fields().tLegend, TEXT("New legend"));
        dlg.ItemSelect(Topics(dlg));
        EXPECT_TRUE(dlg.vRecords.empty());
        EXPECT_EQ(pCourse->hdr.Course.tLegend.Get(), L"New legend");
    });
}

// A selection loads and stores the controls of the pane it shows and of the
// pane it leaves, never those of the other panes the main dialog holds: the
// course pane, put away, keeps what its hidden field shows and what its
// buffer holds while other nodes come and go.
TEST_F(PanesWindowTest, ASelectionTouchesOnlyTheControlsOfThePanesItShowsAndLeaves)
{
    InMain<DlgCourseEdit>(pgDlgCourseEdit, [&](RecordingMain& dlg, DlgCourseEdit* pPane, HWND) {
        ToCourse(dlg);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        dlg.ItemSelect(Topics(dlg));
        ASSERT_NE(dlg.CurrentPane(), pPane);
        Type(pPane->NameField(), TEXT("Hidden text"));
        dlg.ItemSelect(Jones(dlg));
        dlg.ItemSelect(Year(dlg));
        EXPECT_EQ(WindowText(pPane->NameField()->Handle()), TEXT("Hidden text")) << "loaded by another pane";
        EXPECT_EQ(QLXString(pPane->Fields().tName), TEXT("Fixture Course")) << "stored by another pane";
    });
}

// With "-ShowIds" the course pane shows who saved the course last; a new
// course starts with the task numbering setting and the built-in host school.
TEST_F(PanesWindowTest, IdRowsWithTheSwitchAndTheNewCoursesDefaults)
{
    const struct {
        bool bShowIds;
        uint32_t eNumbering;
    } k[] = {{false, 0}, {true, 1}};
    for (const auto& c : k) {
        SCOPED_TRACE(c.bShowIds);
        bLUMTRAKShowIds = c.bShowIds;
        pLUMTRAKConfiguration->eTaskNumbering = c.eNumbering;
        RecordingMain dlg;
        pDlgLUMTRAK = &dlg;
        auto* pPane = dynamic_cast<DlgCourseEdit*>(dlg.Page(pgDlgCourseEdit));
        auto* pNew = dynamic_cast<DlgCourseNew*>(dlg.Page(pgDlgCourseNew));
        ASSERT_NE(pPane, nullptr);
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(pNew->Header().Course.eTaskNumbering, c.eNumbering);
        EXPECT_EQ(QLXString(pNew->Fields().tHostSchool), TEXT("Regional Career and Technical Center"));
        EXPECT_EQ(pNew->Header().Course.tHostSchool.Get(), L"Regional Career and Technical Center");
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            ToCourse(dlg);
            ASSERT_EQ(pPane->WindowsIdField() != nullptr, c.bShowIds);
            ASSERT_EQ(pPane->AuthIdField() != nullptr, c.bShowIds);
            if (c.bShowIds) {
                const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
                EXPECT_EQ(QLXStringToW(WindowText(pPane->WindowsIdField()->Handle())), pCourse->heading.WindowsId.Get());
                EXPECT_FALSE(pCourse->heading.WindowsId.IsEmpty());
                EXPECT_EQ(QLXStringToW(WindowText(pPane->AuthIdField()->Handle())), pCourse->heading.AuthId.Get());
                QLXTestSaveWindowPicture(hWnd, TEXT("panes_course_ids.bmp"));
            }
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        pDlgLUMTRAK = nullptr;
    }
    bLUMTRAKShowIds = false;
    pLUMTRAKConfiguration->eTaskNumbering = 0;
}

// A stored pathway outside the pane's table stops the load half-way: the
// pane then writes nothing back, so the fields after the failing one (still
// showing the previous course's values) never reach this course.
TEST_F(PanesWindowTest, ACoursePaneThatFailedToLoadWritesNothingBack)
{
    InMain<DlgCourseEdit>(pgDlgCourseEdit, [&](RecordingMain& dlg, DlgCourseEdit* pPane, HWND) {
        ToCourse(dlg);
        dlg.ItemSelect(Topics(dlg));
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        pCourse->hdr.Pathway.ePathway = 12345;
        const LUMTRAKHeader::Data before = pCourse->hdr;
        const LUMNavPtr p = Course(dlg)->NavPtr();
        EXPECT_EQ(QLXTestThrown([&] { pPane->Enable(true, p); }),
                  TEXT("EnumTypeDlgComboBox::ValueSet()|Unknown Value: 12345"));
        EXPECT_FALSE(pPane->Loaded());
        Type(pPane->NameField(), TEXT("Not this course's name"));
        pPane->Enable(false, p);
        EXPECT_EQ(std::memcmp(&before, &pCourse->hdr, sizeof(before)), 0);
        EXPECT_TRUE(dlg.vRecords.empty());
    });
}

// The bulk commands protect a list through the main dialog: the course, its
// node and the pane's own copy of the header all carry the bit, so leaving
// the pane later writes the new flags back.
TEST_F(PanesWindowTest, ListProtectionReachesTheCourseAndThePanesCopy)
{
    InMain<DlgCourseEdit>(pgDlgCourseEdit, [&](RecordingMain& dlg, DlgCourseEdit* pPane, HWND) {
        ToCourse(dlg);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        dlg.WriteProtectAssignmentList(true);
        dlg.WriteProtectTaskList(true);
        EXPECT_TRUE(pCourse->AsgnListWriteProtectFlag());
        EXPECT_TRUE(pCourse->TaskListWriteProtectFlag());
        EXPECT_NE(pPane->Header().Course.eMiscFlags2 & LUMTRAKHeader::ProtectAsgnList, 0u);
        EXPECT_NE(pPane->Header().Course.eMiscFlags & LUMTRAKHeader::ProtectTaskList, 0);
        dlg.WriteProtectAssignmentList(false);
        dlg.WriteProtectTaskList(false);
        EXPECT_FALSE(pCourse->AsgnListWriteProtectFlag());
        EXPECT_FALSE(pCourse->TaskListWriteProtectFlag());
        EXPECT_EQ(pPane->Header().Course.eMiscFlags2 & LUMTRAKHeader::ProtectAsgnList, 0u);
    });
}

// Numbers typed into the course pane, left through the tree: the refused
// ones keep the course selected, show their message and put the stored
// number back; a legal one renames the file, and its undo renames it back.
TEST_F(PanesWindowTest, CourseNumbersAreCheckedWhenTheCourseIsLeft)
{
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    auto* pPane = dynamic_cast<DlgCourseEdit*>(dlg.Page(pgDlgCourseEdit));
    ASSERT_NE(pPane, nullptr);
    const struct {
        const TCHAR* pPattern;
        const TCHAR* pNumber;
        const TCHAR* pMessage; // null: accepted
        const TCHAR* pFile;    // the course file afterwards, below jones
    } k[] = {
        {TEXT(""), TEXT(""), TEXT("Course Number Required"), TEXT("40404.lum")},
        {TEXT(""), TEXT("AB 12"), TEXT("Bad Course Number: AB 12"), TEXT("40404.lum")},
        {TEXT(""), TEXT("10101"), TEXT("Course File Already Exists: "), TEXT("40404.lum")},
        {TEXT("????"), TEXT("..\\x"), TEXT("Bad Course Number: ..\\x"), TEXT("40404.lum")},
        {TEXT("???"), TEXT("a/b"), TEXT("Bad Course Number: a/b"), TEXT("40404.lum")},
        {TEXT(""), TEXT("AB-12"), nullptr, TEXT("AB-12.lum")},
        {TEXT(""), TEXT("ab-12"), nullptr, TEXT("AB-12.lum")},
    };
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ToCourse(dlg);
        for (const auto& c : k) {
            SCOPED_TRACE(QLXTestNarrow(c.pNumber));
            _tcscpy(pLUMTRAKConfiguration->tFormatCourse, c.pPattern);
            QLXTestBoxes boxes;
            dlg.ItemSelect(Course(dlg));
            const std::wstring tBefore = LUMNavCourse::CurrentCourse(true)->hdr.Course.tId.Get();
            Type(pPane->NumberField(), c.pNumber);
            dlg.ItemSelect(Topics(dlg));
            const bool bRefused = c.pMessage != nullptr;
            EXPECT_EQ(dlg.CurrentPane() == pPane, bRefused);
            ASSERT_EQ(boxes.Count(), bRefused ? 1u : 0u);
            if (bRefused) {
                EXPECT_EQ(boxes.Shown()[0].tText.rfind(c.pMessage, 0), 0u) << QLXTestNarrow(boxes.Shown()[0].tText);
                EXPECT_EQ(WindowText(pPane->NumberField()->Handle()), tBefore);
            }
            EXPECT_TRUE(QLXWinFile::Exists((*pData / TEXT("2007\\jones\\") + c.pFile).c_str()));
        }
        _tcscpy(pLUMTRAKConfiguration->tFormatCourse, TEXT(""));
        // Two records: AB-12 and the case-only change; none for the refusals.
        ASSERT_EQ(dlg.vRecords.size(), 2u);
        dlg.UndoLast();  // ab-12 back to AB-12: nothing renamed
        EXPECT_TRUE(QLXWinFile::Exists((*pData / TEXT("2007\\jones\\AB-12.lum")).c_str()));
        dlg.UndoLast();
        EXPECT_TRUE(QLXWinFile::Exists((*pData / TEXT("2007\\jones\\40404.lum")).c_str()));
        EXPECT_FALSE(QLXWinFile::Exists((*pData / TEXT("2007\\jones\\AB-12.lum")).c_str()));
        EXPECT_EQ(LUMNavCourse::CurrentCourse(true)->hdr.Course.tId.Get(), L"40404");
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

// Another program holds the lock of the new number's file: the rename fails,
// the stored number stays and the name typed with it is still written; the
// one record pushed undoes exactly that.
TEST_F(PanesWindowTest, AFailedRenameKeepsTheNumberAndWritesTheOtherEdits)
{
    InMain<DlgCourseEdit>(pgDlgCourseEdit, [&](RecordingMain& dlg, DlgCourseEdit* pPane, HWND) {
        ToCourse(dlg);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        const std::string sBefore = Saved(pCourse);
        LUMTRAKCourse holder((*pData / TEXT("2007\\jones\\ZZ-9.lum")).c_str());
        ASSERT_TRUE(holder.LockAccessRetry(0));
        QLXTestBoxes boxes;
        Type(pPane->NumberField(), TEXT("ZZ-9"));
        Type(pPane->NameField(), TEXT("Renamed Course"));
        dlg.ItemSelect(Topics(dlg));
        EXPECT_NE(dlg.CurrentPane(), pPane);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Shown()[0].tText.find(TEXT("Unable to lock file")), QLXString::npos);
        EXPECT_EQ(pCourse->hdr.Course.tId.Get(), L"40404");
        EXPECT_EQ(pCourse->hdr.Course.tName.Get(), L"Renamed Course");
        EXPECT_TRUE(QLXWinFile::Exists(CourseFile().c_str()));
        ASSERT_EQ(dlg.vRecords.size(), 1u);
        dlg.UndoLast();
        EXPECT_EQ(pCourse->hdr.Course.tName.Get(), L"Fixture Course");
        EXPECT_EQ(Saved(pCourse), sBefore);
        holder.UnlockAccess();
    });
}

// Another program holds the course's lock: the course opens read-only, the
// pane's fields are display-only, and leaving writes, renames and pushes nothing.
TEST_F(PanesWindowTest, AReadOnlyCoursesPaneWritesNothing)
{
    LUMTRAKCourse holder(CourseFile().c_str());
    ASSERT_TRUE(holder.LockAccessRetry(0));
    const std::string sBefore = QLXTestReadFile(CourseFile());
    InMain<DlgCourseEdit>(pgDlgCourseEdit, [&](RecordingMain& dlg, DlgCourseEdit* pPane, HWND) {
        ToCourse(dlg);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        ASSERT_TRUE(pCourse->IsReadOnly());
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        EXPECT_TRUE(pPane->NameField()->DisplayOnly());
        EXPECT_TRUE(pPane->NumberField()->DisplayOnly());
        QLXTestBoxes boxes;
        Type(pPane->NameField(), TEXT("Not saved"));
        Type(pPane->NumberField(), TEXT("77777"));
        dlg.ItemSelect(Topics(dlg));
        EXPECT_NE(dlg.CurrentPane(), pPane);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_TRUE(dlg.vRecords.empty());
        EXPECT_EQ(pCourse->hdr.Course.tName.Get(), L"Fixture Course");
        EXPECT_EQ(pCourse->hdr.Course.tId.Get(), L"40404");
    });
    EXPECT_EQ(QLXTestReadFile(CourseFile()), sBefore);
    EXPECT_FALSE(QLXWinFile::Exists((*pData / TEXT("2007\\jones\\77777.lum")).c_str()));
    holder.UnlockAccess();
}

TEST_F(PanesWindowTest, TopicEditIsOneUndoStepAndAnEmptyDescriptionKeepsTheTopic)
{
    InMain<DlgTaskCategoryEdit>(pgDlgTaskCategoryEdit, [&](RecordingMain& dlg, DlgTaskCategoryEdit* pPane, HWND hWnd) {
        ToCourse(dlg);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        const std::string sBefore = Saved(pCourse);
        LUMNavItem* pSafety = Child(Topics(dlg), TEXT("Safety"));
        dlg.ItemSelect(pSafety);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        EXPECT_EQ(QLXString(pPane->OwnTab()->Label()), TEXT("Edit Topic"));
        EXPECT_FALSE(::IsWindowEnabled(pPane->MoveUpButton()->Handle())) << "the first topic moves no further up";
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_topic.bmp"));

        {
            QLXTestBoxes boxes;
            Type(pPane->DescriptionField(), TEXT(""));
            dlg.ItemSelect(Topics(dlg));
            EXPECT_EQ(dlg.CurrentPane(), pPane);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Topic Description Required,\nTo Delete Topic, Use the Delete Button"));
            // A tab is refused the same way, and its mode is not taken.
            EXPECT_FALSE(pPane->OwnTab()->SelectChanging(nullptr));
            EXPECT_EQ(boxes.Count(), 2u);
            EXPECT_EQ(dlg.CurrentPane(), pPane);
            EXPECT_TRUE(dlg.vRecords.empty());
        }
        // A chosen tab sets the pane mode and shows the node's pane for it;
        // the mode stays for the next selections.
        TabControlItem edit(TEXT("Edit"), 1);
        Type(pPane->DescriptionField(), TEXT("Safety"));
        edit.Select(true);
        EXPECT_EQ(dlg.SelectSuspended(), 1);
        EXPECT_EQ(dlg.CurrentPane(), pPane);
        dlg.ItemSelect(Topics(dlg));
        dlg.ItemSelect(pSafety);
        EXPECT_EQ(dlg.SelectSuspended(), 1);
        TabControlItem back(TEXT("Default"), -1);
        back.Select(true);
        EXPECT_EQ(dlg.SelectSuspended(), -1);
        EXPECT_TRUE(dlg.vRecords.empty()) << "nothing changed on the way";
        paneundo::UndoOracle oracle(*pCourse);
        oracle.Check(
            [&] {
                dlg.ItemSelect(pSafety);
                Type(pPane->DescriptionField(), TEXT("Safety first"));
                dlg.ItemSelect(Topics(dlg));
                ASSERT_EQ(dlg.vRecords.size(), 1u);
                EXPECT_EQ(dlg.vRecords[0]->Description(), TEXT("Edit Topic"));
            },
            [&] {
                dlg.UndoLast();
                EXPECT_EQ(dlg.CurrentPane(), pPane);
                EXPECT_EQ(WindowText(pPane->DescriptionField()->Handle()), TEXT("Safety"));
            });
        EXPECT_EQ(oracle.Before(), sBefore) << "the refused edits wrote nothing";
        dlg.UndoLast();

        // Move Down is the main dialog's move of the selected topic.
        ASSERT_TRUE(::IsWindowEnabled(pPane->MoveDownButton()->Handle()));
        pPane->MoveDownButton()->Click();
        const std::vector<QLXString> vTopics = TestWindow::Labels(Topics(dlg));
        ASSERT_GE(vTopics.size(), 2u);
        EXPECT_EQ(vTopics[0], TEXT("Welding"));
        EXPECT_EQ(vTopics[1], TEXT("Safety"));
    });
}

TEST_F(PanesWindowTest, YearAndInstructorRenamesMoveFoldersAndUndoMovesThemBack)
{
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    auto* pYearPane = dynamic_cast<DlgYearEdit*>(dlg.Page(pgDlgYearEdit));
    auto* pInstructorPane = dynamic_cast<DlgInstructorEdit*>(dlg.Page(pgDlgInstructorEdit));
    ASSERT_NE(pYearPane, nullptr);
    ASSERT_NE(pInstructorPane, nullptr);
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        LUMNavItem* pYear = Year(dlg);
        dlg.ItemSelect(pYear);
        ASSERT_EQ(dlg.CurrentPane(), pYearPane);
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_year.bmp"));
        const struct {
            const TCHAR* pYear;
            const TCHAR* pMessage;
        } kBad[] = {{TEXT("2001"), TEXT("Bad Year: 2001")}, {TEXT("2100"), TEXT("Bad Year: 2100")},
                    {TEXT("200"), TEXT("Bad Year: 200")},   {TEXT("20a7"), TEXT("Bad Year: 20a7")},
                    {TEXT("2006"), TEXT("Sub-Directory Already Exists: ")}};
        for (const auto& c : kBad) {
            QLXTestBoxes boxes;
            _tcscpy(pYearPane->Year(), c.pYear);
            pYearPane->FieldsLoad();
            dlg.ItemSelect(dlg.NavTree()->Root());
            EXPECT_EQ(dlg.CurrentPane(), pYearPane) << QLXTestNarrow(c.pYear);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Shown()[0].tText.rfind(c.pMessage, 0), 0u) << QLXTestNarrow(boxes.Shown()[0].tText);
            EXPECT_EQ(QLXString(pYearPane->Year()), TEXT("2007"));
        }
        _tcscpy(pYearPane->Year(), TEXT("2008"));
        pYearPane->FieldsLoad();
        dlg.ItemSelect(dlg.NavTree()->Root());
        EXPECT_TRUE(QLXWinFile::Exists((*pData / TEXT("2008\\jones")).c_str()));
        EXPECT_FALSE(QLXWinFile::Exists((*pData / TEXT("2007")).c_str()));
        ASSERT_EQ(dlg.vRecords.size(), 1u);
        EXPECT_EQ(dlg.vRecords[0]->Description(), TEXT("Edit Academic Year"));
        dlg.ItemSelect(Child(dlg.NavTree()->Root(), TEXT("2008-2009")));
        dlg.UndoLast();
        EXPECT_TRUE(QLXWinFile::Exists((*pData / TEXT("2007\\jones\\10101.lum")).c_str()));
        EXPECT_FALSE(QLXWinFile::Exists((*pData / TEXT("2008")).c_str()));

        // The instructor: refused folders, then a legal one and its undo.
        dlg.ItemSelect(Jones(dlg));
        ASSERT_EQ(dlg.CurrentPane(), pInstructorPane);
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_instructor.bmp"));
        for (const TCHAR* pFolder : {TEXT("CON"), TEXT("x."), TEXT("a/b")}) {
            QLXTestBoxes boxes;
            _tcscpy(pInstructorPane->Folder(), pFolder);
            pInstructorPane->FieldsLoad();
            dlg.ItemSelect(Year(dlg));
            EXPECT_EQ(dlg.CurrentPane(), pInstructorPane) << QLXTestNarrow(pFolder);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Shown()[0].tText, QLXString(TEXT("Bad Folder: ")) + pFolder);
            EXPECT_EQ(QLXString(pInstructorPane->Folder()), TEXT("jones"));
        }
        const std::wstring tIni = IniRead(*pData / TEXT("2007\\instruct.ini"));
        _tcscpy(pInstructorPane->Folder(), TEXT("a b_c.d"));
        _tcscpy(pInstructorPane->Name(), TEXT("Mary Smith-Jones"));
        pInstructorPane->FieldsLoad();
        dlg.ItemSelect(Year(dlg));
        EXPECT_TRUE(QLXWinFile::Exists((*pData / TEXT("2007\\a b_c.d\\10101.lum")).c_str()));
        EXPECT_NE(IniRead(*pData / TEXT("2007\\instruct.ini")), tIni);
        ASSERT_EQ(dlg.vRecords.size(), 1u);
        dlg.ItemSelect(Child(Year(dlg), TEXT("Mary Smith-Jones")));
        dlg.UndoLast();
        EXPECT_TRUE(QLXWinFile::Exists((*pData / TEXT("2007\\jones\\10101.lum")).c_str()));
        EXPECT_EQ(QLXString(LUMNavInstructor::CurrentInstructor(true)->Name()), TEXT("Mary Jones"));
        EXPECT_NE(IniRead(*pData / TEXT("2007\\instruct.ini")).find(L"Name=Mary Jones"), std::wstring::npos);
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

} // namespace panestest

namespace panestest {

namespace {
// The controls hidden while the hook is set (WM_SHOWWINDOW with FALSE).
std::vector<HWND> gHidden;
LRESULT CALLBACK HiddenHook(int iCode, WPARAM wParam, LPARAM lParam)
{
    const auto* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (iCode == HC_ACTION && p != nullptr && p->message == WM_SHOWWINDOW && p->wParam == FALSE)
        gHidden.push_back(p->hwnd);
    return ::CallNextHookEx(nullptr, iCode, wParam, lParam);
}
} // namespace

// Save takes what is typed into the pane on screen and not yet left, and the
// pane stays on screen with it (it is not hidden and shown again).
TEST_F(PanesWindowTest, SaveWritesWhatIsTypedAndNotLeftAndKeepsThePaneOnScreen)
{
    struct Case {
        const char* pWhat;
        std::function<LUMNavItem*(DlgLUMTRAK&)> fNode;
        QLXDlgItem* (*fField)(DlgPane*);
        std::wstring (*fSaved)(LUMTRAKCourse&);
    };
    const Case cases[] = {
        {"course", [this](DlgLUMTRAK& r) { return Course(r); },
         [](DlgPane* p) { auto* q = dynamic_cast<DlgCourseEdit*>(p); return q ? q->NameField() : nullptr; },
         [](LUMTRAKCourse& c) { return c.hdr.Course.tName.Get(); }},
        {"student",
         [this](DlgLUMTRAK& r) {
             r.SelectSuspendedSet(pmEdit);
             LUMNavItem* pList = Child(Course(r), TEXT("Students"));
             return pList != nullptr ? Child(pList, TEXT("Ann Lee")) : nullptr;
         },
         [](DlgPane* p) { auto* q = dynamic_cast<DlgStudentEdit*>(p); return q ? q->EditableField(0) : nullptr; },
         [](LUMTRAKCourse& c) { return c.vStudents.at(0)->d.tName.Get(); }},
    };
    RecordingMain dlg;
    dlg.bStack = true;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ToCourse(dlg);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.pWhat);
            LUMNavItem* pNode = k.fNode(dlg);
            ASSERT_NE(pNode, nullptr);
            dlg.ItemSelect(pNode);
            DlgPane* pPane = dlg.CurrentPane();
            QLXDlgItem* pField = k.fField(pPane);
            ASSERT_NE(pField, nullptr);
            ::SetFocus(pField->Handle());
            const QLXString tTyped = QLXString(TEXT("Typed, ")) + QLXStringFromANSI(k.pWhat);
            Type(pField, tTyped.c_str());
            ASSERT_EQ(::GetFocus(), pField->Handle()) << "typed, not left";
            gHidden.clear();
            HHOOK hHook = ::SetWindowsHookEx(WH_CALLWNDPROC, &HiddenHook, nullptr, ::GetCurrentThreadId());
            ASSERT_NE(hHook, nullptr);
            ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.ToolBarHandle()));
            ::UnhookWindowsHookEx(hHook);
            EXPECT_EQ(dlg.CurrentPane(), pPane);
            EXPECT_TRUE(::IsWindowVisible(pField->Handle()));
            EXPECT_EQ(std::count(gHidden.begin(), gHidden.end(), pField->Handle()), 0) << "hidden and shown again";
            EXPECT_EQ(WindowText(pField->Handle()), tTyped);
            EXPECT_NE(QLXString(pNode->Label()).find(tTyped), QLXString::npos) << "the tree shows the new name";
            QLXTestSaveWindowPicture(hWnd, QLXString(TEXT("panes_saved_")) + QLXStringFromANSI(k.pWhat) + TEXT(".bmp"));
            LUMTRAKCourse saved(CourseFile().c_str());
            saved.ShowProgressSet(false);
            saved.Load(true, true);
            EXPECT_EQ(k.fSaved(saved), QLXStringToW(tTyped));
            saved.Prune();
        }
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

} // namespace panestest
