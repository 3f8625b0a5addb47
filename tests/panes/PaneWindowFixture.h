// The fixture of the pane window tests: the real main dialog over the test
// data folder with the fixture course written into it (Mary Jones, 2007),
// the panes installed, and the records it pushes kept aside for the test.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/QLXDlgItem.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "panes/DlgPanesInstall.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/panes/PaneUndoOracle.h"
#include "nav/LUMUndo.h"

namespace panestest {

using lumnavtest::DataFolder;
using lumnavtest::TestWindow;

// The main dialog with the records pushed kept aside (unless bStack), so a
// test can undo them whatever selections empty the stack meanwhile; pushes
// while an undo runs are discarded, as the undo stack does.
class RecordingMain : public DlgLUMTRAK {
public:
    void UndoLast()
    {
        ASSERT_FALSE(vRecords.empty());
        bRunning = true;
        try {
            vRecords.back()->Execute();
        } catch (...) {
            bRunning = false;
            throw;
        }
        bRunning = false;
        vRecords.pop_back();
    }
    void UndoPush(LUMUndo* pRecord) override
    {
        if (pRecord == nullptr || bStack) {
            DlgLUMTRAK::UndoPush(pRecord);
            return;
        }
        if (bRunning || UndoStack().UndoDiscarding() > 0) {
            delete pRecord;
            return;
        }
        vRecords.emplace_back(pRecord);
    }
    std::vector<std::unique_ptr<LUMUndo>> vRecords;
    bool bRunning = false;
    bool bStack = false;
};

class PanesWindowTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<DataFolder>();
        panefixture::PaneCourseWrite(CourseFile());
        DlgLUMTRAK::OnceFlagsReset();
        DlgPanesInstall();
    }
    void TearDown() override
    {
        DlgPanesUninstall();
        pData.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }

    static LUMNavItem* Child(LUMNavItem* pParent, const TCHAR* pLabel)
    {
        LUMNavItem* p = pParent != nullptr ? TestWindow::ChildNamed(pParent, pLabel) : nullptr;
        EXPECT_NE(p, nullptr) << QLXTestNarrow(pLabel);
        return p;
    }
    LUMNavItem* Year(DlgLUMTRAK& r) { return Child(r.NavTree()->Root(), TEXT("2007-2008")); }
    LUMNavItem* Jones(DlgLUMTRAK& r) { return Child(Year(r), TEXT("Mary Jones")); }
    // The open course once it is open: its label follows its edits.
    LUMNavItem* Course(DlgLUMTRAK& r)
    {
        if (LUMNavCourse::pLastSelected != nullptr)
            return LUMNavCourse::pLastSelected;
        return Child(Jones(r), panefixture::kLabel);
    }
    LUMNavItem* Topics(DlgLUMTRAK& r) { return Child(Course(r), TEXT("Task List Topics")); }
    QLXString CourseFile() const { return *pData / panefixture::kRelative; }
    void ToCourse(DlgLUMTRAK& r)
    {
        r.ItemSelect(Year(r));
        r.ItemSelect(Jones(r));
        r.ItemSelect(Course(r));
    }
    static void Type(QLXDlgItem* pField, const TCHAR* pText) { ::SetWindowText(pField->Handle(), pText); }
    // The main dialog over the test folder and its pane of page iPage: fBody
    // runs while the dialog shows, and the dialog closes after it.
    template <class Pane>
    static void InMain(DlgPageId iPage, const std::function<void(RecordingMain&, Pane*, HWND)>& fBody)
    {
        RecordingMain dlg;
        pDlgLUMTRAK = &dlg;
        auto* pPane = dynamic_cast<Pane*>(dlg.Page(iPage));
        ASSERT_NE(pPane, nullptr);
        qlxui::ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            fBody(dlg, pPane, hWnd);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        pDlgLUMTRAK = nullptr;
    }
    static std::string Saved(LUMTRAKCourse* pCourse) { return paneundo::CourseSaved(*pCourse); }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<DataFolder> pData;
};

} // namespace panestest
