// What the task-list, people and cross-walk tests share: fixture courses
// written row by row through the model's own save into the data folder of a
// teacher-edition tree, and a test main window that also answers the pane
// mode, the panes shown, the current topic and performance element, and
// keeps the undo records pushed on it.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/model/CrossWalkTestCourse.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "nav/LUMUndo.h"

class LUMNavCourse;

namespace lumnavtest {

// One task of a fixture course: 'C' topic, 'H' performance element, 'I'
// measurement criteria; flags "!" no children, "~" inactive.
struct TaskRow {
    char cKind;
    const wchar_t* pText;
    const char* pFlags = "";
};

// The rows of the course most tests use: two topics with performance
// elements and criteria (one inactive), and a topic that takes no children.
const std::vector<TaskRow>& TaskRowsDefault();

// Writes "Test - T1" as tName "Test", tId "T1" to tPath; fMore adds to the
// course before it is saved (students, elements, cross-walk values...).
void TaskCourseWrite(const QLXString& tPath, const std::vector<TaskRow>& vRows,
                     const std::function<void(CrossWalkTestCourse&)>& fMore = {}, const wchar_t* pName = L"Test",
                     const wchar_t* pId = L"T1");
// Bob, Carl, a student set, a segment and a training plan.
void PeopleAdd(CrossWalkTestCourse& c);

class FamilyWindow : public TestWindow {
public:
    FamilyWindow() : TestWindow(true) {}

    int iPaneMode = 1;
    std::set<LUMNavPane> sPanesShown;
    // The records pushed, owned here; their descriptions in vUndoTexts.
    std::vector<std::unique_ptr<LUMUndo>> vUndo;

    int SelectSuspended() override { return iPaneMode; }
    bool PaneShown(LUMNavPane ePane) override { return sPanesShown.count(ePane) != 0; }
    LUMNavTaskCategory* CurrentCategory() override;
    LUMNavTaskHeading* CurrentHeading() override;
    void UndoPush(LUMUndo* pRecord) override;
};

// The tree under a node as text, one line per tree item in tree order:
// two blanks per level below pNode, the label, " *" when bold.
std::vector<QLXString> TreeDump(LUMNavTreeView* pTree, LUMNavItem* pNode);

// A teacher-edition tree over a data folder holding the test's courses.
class FamilyTest : public qlxui::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "Test - T1" from the rows, shows the tree and opens the course.
    LUMNavCourse* Open(const std::vector<TaskRow>& vRows,
                       const std::function<void(CrossWalkTestCourse&)>& fMore = {});
    // The tree over what is in the folder now, without opening a course.
    void Show();
    LUMNavCourse* CourseNamed(const TCHAR* pLabel);
    QLXString Path(const TCHAR* pFile) const { return *pData / pFile; }
    // The tasks of a course file as stored: "C Safety", "H Shop safety", "I Goggles".
    std::vector<QLXString> StoredTasks(const TCHAR* pFile = TEXT("test.lum"));

    std::unique_ptr<DataFolder> pData;
    std::unique_ptr<FamilyWindow> pWindow;
    LUMNavCourse* pCourse = nullptr;
};

// A pane's Move Up or Move Down button: remembers whether it is enabled.
class PaneButton : public QLXDlgItem {
public:
    bool IsANSIControl() override { return false; }
    bool Enable(bool b) override
    {
        const bool bWas = bOn;
        bOn = b;
        return bWas;
    }
    bool bOn = true;
};

// The node of a label below pParent, searched depth first; null when none.
LUMNavItem* NodeNamed(LUMNavItem* pParent, const TCHAR* pLabel);

} // namespace lumnavtest
