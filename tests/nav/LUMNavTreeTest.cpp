// The data-warehouse tree over the test data folder: years, instructors,
// courses and report leaves, opening and closing a course.
#include "framework/files/QLXWinFile.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavReport.h"
#include "nav/LUMNavYear.h"
#include "tests/nav/LUMNavTestWindow.h"

using namespace lumnavtest;

namespace lum_nav_tree_test {

// Walks the navigation tree from the year list down to an opened course and back again, comparing
// the labels held by the nodes with those read from the tree control. The three lookups chain by
// label, year to instructor to course, and search anew at each call, so the tests pick a parent
// before they ask for its child. OpenWelding follows that order and leaves the course open with
// its write lock held. The second test then picks the instructor again and checks that the lock,
// the lock file and the report list are gone.
class NavTreeTest : public WarehouseTest {
protected:
    LUMNavItem* Year2007() { return TestWindow::ChildNamed(pWindow->Root(), TEXT("2007-2008")); }
    LUMNavItem* Jones() { return TestWindow::ChildNamed(Year2007(), TEXT("Mary Jones")); }
    LUMNavItem* Welding() { return TestWindow::ChildNamed(Jones(), TEXT("Welding I, AM - W1")); }
    // Year, instructor, course: the path an instructor takes.
    void OpenWelding()
    {
        pWindow->Pick(Year2007());
        // The lookup in each line runs after the pick above it has finished, so a child that the
        // parent's pick brings in can be found.
        pWindow->Pick(Jones());
        pWindow->Pick(Welding());
    }
};

} // namespace lum_nav_tree_test

using namespace lum_nav_tree_test;

TEST_F(NavTreeTest, YearsInstructorsCoursesInOrder)
{
    // The entry for adding a year is a child like the years and stands last; the instructor and
    // course lists below end the same way.
    const std::vector<QLXString> vYears = {TEXT("2006-2007"), TEXT("2007-2008"), TEXT("New Year ...")};
    EXPECT_EQ(vYears, TestWindow::Labels(pWindow->Root()));
    EXPECT_EQ(vYears, pWindow->TreeLabels(pWindow->Root()));
    EXPECT_STREQ(TEXT("Year List"), pWindow->Root()->Label());
    pWindow->Pick(Year2007());
    EXPECT_EQ(Year2007(), static_cast<LUMNavItem*>(LUMNavYear::CurrentYear(true)));
    const std::vector<QLXString> vInstructors = {TEXT("Mary Jones"), TEXT("Tom Smith"), TEXT("New Instructor ...")};
    EXPECT_EQ(vInstructors, TestWindow::Labels(Year2007()));
    pWindow->Pick(Jones());
    const std::vector<QLXString> vCourses = {TEXT("Auto Body - AB2"), TEXT("Welding I, AM - W1"),
                                             TEXT("New Course ...")};
    EXPECT_EQ(vCourses, TestWindow::Labels(Jones()));
    EXPECT_EQ(vCourses, pWindow->TreeLabels(Jones()));
}

TEST_F(NavTreeTest, OpeningACourseLocksItAndShowsItsReports)
{
    OpenWelding();
    auto* pCourse = static_cast<LUMNavCourse*>(Welding()->NavPtr());
    ASSERT_EQ(pCourse, LUMNavCourse::pLastSelected);
    EXPECT_EQ(pCourse->Course(), LUMNavCourse::CurrentCourse(true));
    EXPECT_TRUE(pCourse->Course()->HoldsWriteLock());
    EXPECT_EQ(1, pCourse->Course()->LockCount());
    EXPECT_EQ(nullptr, pWindow->pLockedCourse);
    EXPECT_EQ(TEXT("LUMTRAK-DW: 2007-2008: Welding I, AM - W1"), pWindow->tTitle);
    ASSERT_NE(nullptr, pCourse->ReportList());
    const std::vector<QLXString> vLeaves = {
        TEXT("Task List"),           TEXT("Student Progress"),
        TEXT("TRAK - Learner Unit Mastery Tracking Report"), TEXT("Student Certificate"),
        TEXT("Curriculum Summary"),  TEXT("Curriculum Cross Walk"),
        TEXT("Gap Analysis"),        TEXT("Assignment Cross Walk"),
        TEXT("Segmentation"),        TEXT("Training Plan"),
        TEXT("Academic Competencies")};
    EXPECT_EQ(vLeaves, TestWindow::Labels(pCourse->ReportList()));
    EXPECT_TRUE(SemaphoresFree());

    // back to the list: saved, unlocked, pruned
    pWindow->Pick(Jones());
    EXPECT_EQ(nullptr, LUMNavCourse::pLastSelected);
    // The node and its course object outlive the closing, so pCourse can still be asked here; what
    // goes away is the report list under it.
    EXPECT_EQ(0, pCourse->Course()->LockCount());
    EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(pCourse->PathName().c_str()).c_str()));
    EXPECT_EQ(nullptr, pCourse->ReportList());
    EXPECT_EQ(TEXT("LUMTRAK-DW: Data Warehouse"), pWindow->tTitle);
    EXPECT_TRUE(SemaphoresFree());
}
