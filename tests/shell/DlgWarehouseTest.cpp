// The small dialogs of the data-warehouse features and the training
// agreement sheet: the builders' working record at a high address, and the
// sheet's pages, fields and write-back.
#include <cstdint>
#include <memory>
#include <new>

#include <commctrl.h>
#include <prsht.h>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgText.h"
#include "framework/ui/QLXTDlg.h"
#include "model/LUMTRAKConfiguration.h"
#include "nav/LUMNavYear.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKTask.h"
#include "shell/services/LUMTRAKCourseProgress2.h"
#include "shell/services/StringPair.h"
#include "shell/services/TrainingAgreementInfo.h"
#include "shell/mainwindow/DlgTrainingAgreementInfo.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace dlgwarehousetest {

// Adds nothing to UiTest; the tests below share only its set-up and tear-down.
class WarehousePiecesTest : public qlxui::UiTest {};

// The labels of a page's controls, in placing order.
std::vector<QLXString> Labels(QLXDlg* pPage)
{
    std::vector<QLXString> v;
    // Items without a label are skipped, so an index into the result is not an index into Items().
    for (QLXDlgItem* p : pPage->Items())
        if (p->Label() != nullptr)
            v.push_back(p->Label()->Title());
    return v;
}

} // namespace dlgwarehousetest

using namespace dlgwarehousetest;

TEST_F(WarehousePiecesTest, TheBuildersContextRecordKeepsWholePointersAboveFourGiB)
{
    BYTE* pHigh = nullptr;
    // VirtualAlloc fails when the wanted address is taken, so the next power of two is tried: 64
    // GiB, 128 GiB and on to 32768 GiB, ten tries at most.
    for (uintptr_t iGiB = 64; iGiB < 64 * 1024 && pHigh == nullptr; iGiB *= 2)
        pHigh = static_cast<BYTE*>(::VirtualAlloc(reinterpret_cast<void*>(iGiB << 30), 1 << 16,
                                                  MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pHigh, nullptr);
    // With bits set above the lower 32, a pointer that passes through a 32-bit field loses its
    // upper half, and the comparisons below then fail.
    ASSERT_GT(reinterpret_cast<uintptr_t>(pHigh), 0xFFFFFFFFull);
    // Both objects are built in the raw block, the pair at offset 0 and the counts at 1024, inside
    // its 65536 bytes. They are not heap objects, so they must never be passed to delete.
    auto* pPair = new (pHigh) StringPair(TEXT("Mary Jones"), TEXT("10101"));
    auto* pCounts = new (pHigh + 1024) CrossWalkCounts();
    EXPECT_EQ(pCounts->bAssignments | pCounts->bNoSummarize, 0);
    EXPECT_EQ(pCounts->iLink, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pCounts->apRows[i], nullptr);
        EXPECT_EQ(pCounts->apSets[i], nullptr);
    }
    EXPECT_EQ(pCounts->pInstructorCourse, nullptr);
    // No record set lives at that address; only the pointer's value is stored and compared, never
    // followed.
    pCounts->apSets[2] = reinterpret_cast<QLXCDORecordSet*>(pHigh + 4096);
    pCounts->pInstructorCourse = pPair;
    EXPECT_EQ(reinterpret_cast<BYTE*>(pCounts->apSets[2]), pHigh + 4096);
    EXPECT_STREQ(pCounts->pInstructorCourse->First(), TEXT("Mary Jones"));
    EXPECT_STREQ(pCounts->pInstructorCourse->Second(), TEXT("10101"));
    // Placement new has no matching delete, so the destructors are called by hand, the counts
    // before the pair they point to and both before the block is released.
    pCounts->~CrossWalkCounts();
    pPair->~StringPair();
    ::VirtualFree(pHigh, 0, MEM_RELEASE);
}

TEST_F(WarehousePiecesTest, TheAgreementSheetCutsLongTextsKeepsEmptyDatesAndAlwaysWritesBack)
{
    // Made outside the loop, so both passes share one set of settings. The OK pass leaves its long
    // texts there, and the Cancel pass can read back "12.50" and an empty program area only if it
    // wrote over them.
    LUMTRAKSettingsSandbox sandbox;
    for (int iButton : {PSBTN_OK, PSBTN_CANCEL}) {
        SCOPED_TRACE(iButton);
        TrainingAgreementInfo info;
        QLXStrCopy(info.tWages, QLXCount(info.tWages), TEXT("12.50"));
        std::vector<QLXString> vSchool, vPlacement, vPages;
        QLXString tTitle;
        // 400 characters exceed the short and the long fields alike, so each edit control has to
        // cut.
        const QLXString tLong(400, TEXT('x'));
        // Runs while the sheet is up inside DlgTrainingAgreementInfoRun(), so it has to exist
        // before that call. It only collects into the locals; they are compared once the sheet has
        // closed.
        ModalAnswer answer([&](QLXDlg* pPage, HWND hFrame) {
            tTitle = qlxui::WindowText(hFrame);
            QLXTDlg* pSheet = pPage->PropertySheet();
            HWND hTabs = reinterpret_cast<HWND>(::SendMessage(hFrame, PSM_GETTABCONTROL, 0, 0));
            for (int i = 0; i < TabCtrl_GetItemCount(hTabs); ++i) {
                TCHAR aText[64] = {};
                TCITEM item{};
                item.mask = TCIF_TEXT;
                item.pszText = aText;
                item.cchTextMax = 64;
                TabCtrl_GetItem(hTabs, i, &item);
                vPages.push_back(aText);
            }
            ::SendMessage(hFrame, PSM_SETCURSEL, 1, 0);
            // The second page was selected just before: a property sheet creates a page's window
            // when it is first shown, and the typing below needs the handles of both pages'
            // controls.
            vSchool = Labels(pSheet->Pages()[0]);
            vPlacement = Labels(pSheet->Pages()[1]);
            // Typed text stops at each field's width less the terminator.
            for (QLXDlg* p : pSheet->Pages())
                for (QLXDlgItem* pItem : p->Items())
                    if (dynamic_cast<QLXDlgString*>(pItem) != nullptr) {
                        ::SendMessage(pItem->Handle(), EM_SETSEL, 0, -1);
                        ::SendMessage(pItem->Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(tLong.c_str()));
                    }
            ::SendMessage(hFrame, PSM_PRESSBUTTON, static_cast<WPARAM>(iButton), 0);
        });
        // Returns only after the callback has pressed the button; true stands for OK and false for
        // Cancel.
        const bool bOk = DlgTrainingAgreementInfoRun(info, nullptr);
        EXPECT_EQ(bOk, iButton == PSBTN_OK);
        EXPECT_EQ(tTitle, TEXT("Training Agreement Info"));
        EXPECT_EQ(vPages, (std::vector<QLXString>{TEXT("School"), TEXT("Placement")}));
        EXPECT_EQ(vSchool, (std::vector<QLXString>{TEXT("Prog. Area: "), TEXT("Prog. S/N: "), TEXT("Comments: ")}));
        EXPECT_EQ(vPlacement,
                  (std::vector<QLXString>{TEXT("Occup. Area: "), TEXT("Begin: "), TEXT("End:   "), TEXT("Wages: "),
                                          TEXT("Duties: "), TEXT("Safety: "), TEXT("Hours: "), TEXT("Comments: ")}));
        TrainingAgreementInfo back;
        back.Read();
        if (iButton == PSBTN_OK) {
            // 400 typed characters come back as 127, a field of 128 less its terminator; the two
            // comment fields hold 255 of 256. The wages' "12.50" is gone because the typing
            // replaced the whole selection.
            for (const TCHAR* p : {back.tProgramArea, back.tProgramSerialNumber, back.tOccupationalArea, back.tWages,
                                   back.tDuties, back.tHours})
                EXPECT_EQ(QLXString(p), tLong.substr(0, 127));
            EXPECT_EQ(QLXString(back.tSchoolComments), tLong.substr(0, 255));
            EXPECT_EQ(QLXString(back.tComments), tLong.substr(0, 255));
        } else {
            // Cancel keeps the texts the page held, and they are still written.
            EXPECT_STREQ(back.tWages, TEXT("12.50"));
            EXPECT_STREQ(back.tProgramArea, TEXT(""));
        }
        // Neither pass touches a date, so an empty date must come through the write and the read
        // as empty, not as some default day.
        EXPECT_TRUE(back.dtBegin.IsEmpty());
        EXPECT_TRUE(back.dtEnd.IsEmpty());
        EXPECT_TRUE(back.dtSafetyTraining.IsEmpty());
    }
}

// The cross-program builders load course after course: the load's progress
// goes to the second field of the two-field window, which stays open for the
// builder's next course.
TEST_F(WarehousePiecesTest, ACourseLoadedForTheBuildersReportsInTheSecondField)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("50505.lum");
    {
        // The course is written and pruned in a scope of its own, so the load below works from the
        // file and not from an object still in memory.
        LUMTRAKCourse c(tPath.c_str());
        // Progress is off for the writer, so the text checked at the end comes from the load.
        c.ShowProgressSet(false);
        c.hdr.Course.tName.Set(L"Progress");
        LUMTRAKTask::Data d{};
        d.tDescription.Set(L"A task");
        c.Add(new LUMTRAKTask(c.NextRecordId(), d));
        c.Save();
        c.Prune();
    }
    LUMTRAKCourseProgress2 c(tPath.c_str());
    c.Load(true, true);
    EXPECT_EQ(c.vTasks.size(), 1u);
    // Asked for after Load() has returned: a handle here means that the load did not close the
    // window.
    HWND h = QLXProgress2Window();
    ASSERT_NE(h, nullptr);
    // Each search starts behind the child given, so the second call finds the next static control.
    // If the first found none, the second starts from the top again, finds none either, and the
    // assertion catches both.
    HWND hFirst = ::FindWindowEx(h, nullptr, TEXT("static"), nullptr);
    HWND hSecond = ::FindWindowEx(h, hFirst, TEXT("static"), nullptr);
    ASSERT_NE(hSecond, nullptr);
    // The first field belongs to the builder; a load that wrote there would overwrite the
    // builder's own text.
    EXPECT_EQ(qlxui::WindowText(hFirst), TEXT(""));
    EXPECT_EQ(qlxui::WindowText(hSecond), TEXT("50505.lum Done!")) << "the load's last step";
    c.Prune();
    EXPECT_EQ(QLXProgress2Done(), 0);
}
