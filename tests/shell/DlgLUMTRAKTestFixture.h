// The main window over the test data folder (lumnavtest::DataFolder), for
// tests of the commands that act on an open course: the settings sandbox,
// the data folder, and a run of the main dialog with one course opened
// through the tree (year 2007-2008, the instructor, the course).
#pragma once

#include <functional>
#include <memory>

#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgPages.h"
#include "shell/mainwindow/DlgPane.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTaskFixture.h"

class LUMNavCourse;

namespace dlgtest {

// The course edit page as far as the protection goes: the course node's
// flags (a whole-course undo sets them back).
class CourseProtectPage : public DlgPagePlaceholder, public DlgCourseProtect {
public:
    explicit CourseProtectPage(DlgLUMTRAK* pMain) : DlgPagePlaceholder(pMain, pgDlgCourseEdit) {}
    void WriteProtectTaskList(bool b) override { LUMNavCourse::pLastSelected->WriteProtectTaskList(b); }
    void WriteProtectAssignmentList(bool b) override { LUMNavCourse::pLastSelected->WriteProtectAsgnList(b); }
    static DlgPane* Make(DlgLUMTRAK* pMain) { return new CourseProtectPage(pMain); }
};

class MainWindowCourseTest : public qlxui::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the course of the instructor in the main window and runs fBody
    // with it; fDialog answers every other modal dialog.
    void WithCourse(const TCHAR* pInstructor, const TCHAR* pCourse,
                    const std::function<void(DlgLUMTRAK&, LUMNavCourse*)>& fBody,
                    const std::function<void(QLXDlg*, HWND)>& fDialog = {});

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<lumnavtest::DataFolder> pData;
};

} // namespace dlgtest
