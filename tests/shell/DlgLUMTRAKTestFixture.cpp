/*
 * Runs the real main dialog modally and drives it from inside its own message loop, so a test body
 * works on a course opened by tree selection. SetUp makes the settings sandbox before the data
 * folder, and TearDown drops them in reverse. WithCourse publishes its dialog through two globals
 * for as long as Run lasts, then clears them.
 */
#include "tests/shell/DlgLUMTRAKTestFixture.h"

#include "nav/LUMNavCourse.h"

using lumnavtest::TestWindow;

namespace dlgtest {

void MainWindowCourseTest::SetUp()
{
    qlxui::UiTest::SetUp();
    pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
    pData = std::make_unique<lumnavtest::DataFolder>();
    DlgLUMTRAK::OnceFlagsReset();
}

void MainWindowCourseTest::TearDown()
{
    pData.reset();
    pSandbox.reset();
    qlxui::UiTest::TearDown();
}

void MainWindowCourseTest::WithCourse(const TCHAR* pInstructor, const TCHAR* pCourse,
                                      const std::function<void(DlgLUMTRAK&, LUMNavCourse*)>& fBody,
                                      const std::function<void(QLXDlg*, HWND)>& fDialog)
{
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    pLUMTRAKMainWindow = &dlg;
    qlxui::ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        if (pDialog != &dlg) {
            if (fDialog)
                fDialog(pDialog, hWnd);
            return;
        }
        LUMNavItem* pYear = TestWindow::ChildNamed(dlg.NavTree()->Root(), TEXT("2007-2008"));
        dlg.ItemSelect(pYear);
        LUMNavItem* pTeacher = pYear != nullptr ? TestWindow::ChildNamed(pYear, pInstructor) : nullptr;
        dlg.ItemSelect(pTeacher);
        LUMNavItem* pNode = pTeacher != nullptr ? TestWindow::ChildNamed(pTeacher, pCourse) : nullptr;
        // A missing year or instructor also ends here, because the null is passed down to pNode.
        if (pNode == nullptr) {
            ADD_FAILURE() << "no course " << QLXTestNarrow(pCourse);
        } else {
            dlg.ItemSelect(pNode);
            fBody(dlg, static_cast<LUMNavCourse*>(pNode->NavPtr()));
        }
        // Reached after a failed lookup too: the WM_CLOSE below is what lets Run return.
        dlg.SelectRoot();
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pLUMTRAKMainWindow = nullptr;
    pDlgLUMTRAK = nullptr;
}

} // namespace dlgtest
