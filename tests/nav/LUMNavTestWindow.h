// What the navigation tests share: a data folder made through the model's
// own save, and a test main window that hosts a navigation tree and answers
// every call the tree makes of the main window, recording each.
//
// Add a test source: put a .cpp file in tests/nav/ (the test_nav executable
// globs the folder) and include this header.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/QLXString.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"
#include "tests/framework/ui/QLXUiTest.h"

class LUMTRAKConfiguration;

// The data folder of the tests, written by the model's own save:
//   2006\            Adams\ (no instruct.ini: made on first open)
//   2007\            instruct.ini: jones "Mary Jones", smith "Tom Smith"
//        jones\      10101.lum "Welding I, AM - W1" (a topic, a performance
//                    element, two criteria, two students), 20202.lum
//                    "Auto Body - AB2" (one mastery-grid element)
//        smith\      30303.lum "Carpentry - C3"
//   archive\, 07\    not years; readme.txt a file
namespace lumnavtest {

struct CourseSpec {
    const wchar_t* pFolder; // below the data folder
    const wchar_t* pFile;
    const wchar_t* pName;
    const wchar_t* pSection;
    const wchar_t* pId;
    bool bTasks;
    bool bGrid;
};
const std::vector<CourseSpec>& Courses();

// Writes the whole folder into tRoot (which exists).
void DataWrite(const QLXString& tRoot);
// One course file written through the model's save.
void CourseWrite(const QLXString& tPath, const CourseSpec& rSpec);
// instruct.ini bytes: BOM, CR LF, then the text as given (UTF-16 LE).
void IniWrite(const QLXString& tPath, const std::wstring& tText);
std::wstring IniRead(const QLXString& tPath);

// The data folder for the program's settings while alive (lumtrakPathToFiles).
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    const QLXString& Path() const { return tRoot; }
    QLXString operator/(const TCHAR* pRelative) const { return tRoot + TEXT("\\") + pRelative; }

private:
    std::unique_ptr<QLXTestTempDir> pDir;
    QLXString tRoot;
    LUMTRAKConfiguration* pSaved = nullptr;
    std::unique_ptr<LUMTRAKConfiguration> pOwn;
};

// The test main window: a modeless dialog with the navigation tree.  It
// installs itself as the program's main window while alive.
class TestWindow : public qlxui::TestDlg, public LUMNavMainWindow {
public:
    // bRoot: create the tree's root once the window shows.
    explicit TestWindow(bool bRoot = true);
    ~TestWindow() override;

    LUMNavTreeView* Tree() const { return pTree; }
    LUMNavItem* Root() const { return pTree->Root(); }
    // Selects the node through the tree (the selection protocol).
    void Pick(LUMNavItem* pItem) { ItemSelect(pItem); }
    // The first child whose label is pLabel, or null.
    static LUMNavItem* ChildNamed(LUMNavItem* pParent, const TCHAR* pLabel);
    // Labels of the node's children, in children order.
    static std::vector<QLXString> Labels(LUMNavItem* pParent);
    // The labels of the tree items under the node's item, in tree order.
    std::vector<QLXString> TreeLabels(LUMNavItem* pParent);
    // Expands the node's tree item and every item below it.
    void ExpandAll(QLXDlgTreeViewItem* pItem);
    // Opens the right-click menu of the selected node as the keyboard does,
    // runs fWhileOpen inside the menu's own loop, then closes the menu.
    // False when no menu opened (fWhileOpen is not run).
    bool MenuWhileOpen(const std::function<void()>& fWhileOpen);

    // Recorded calls: "ItemSelect(1,label)", "Enable(0,type)", "UndoPush(null)" ...
    std::vector<QLXString> vCalls;
    bool Called(const QLXString& t) const;

    // Scripted answers.
    std::function<bool(LUMNavItem*)> fPaneCheck; // true refuses
    int iUndoSuspended = 0;
    int iFontEnlargement = 0;
    DWORD iToolTipTryMs = 1000;
    bool bTaskListProtected = false;

    // State the tests read.
    QLXString tTitle;
    LUMTRAKCourse* pLockedCourse = nullptr;
    LUMNavItem* pSelected = nullptr;
    int iUndoClears = 0;
    bool bToolTipHeld = false;

    // LUMNavMainWindow
    bool SelectAllowed(QLXDlgTreeViewItem* pNewItem) override;
    bool CourseLock(LUMTRAKCourse* pCourse, int iTries) override;
    bool CourseLockRO(LUMTRAKCourse* pCourse) override;
    void CourseUnlock(LUMTRAKCourse* pCourse) override;
    bool CourseUnlockItem(QLXDlgTreeViewItem* pItem) override;
    void UndoEnable(bool bEnable) override;
    void ItemSelect(LUMNavItem* pItem) override;
    void ItemSelect(bool bSelected, LUMNavItem* pItem) override;
    void Enable(bool bEnable, LUMNavPtr tSelection) override;
    int SelectSuspended() override { return 1; }
    void ValueGet() override;
    LUMNavPtr CurrentSelection() override;
    bool PaneShown(LUMNavPane) override { return false; }
    bool PaneCheck(LUMNavItem* pItem) override;
    LUMNavTaskCategory* CurrentCategory() override { return nullptr; }
    LUMNavTaskHeading* CurrentHeading() override { return nullptr; }
    LUMNavCurrCategory* CurrentCategoryCurr() override { return nullptr; }
    LUMNavCurrHeading* CurrentHeadingCurr() override { return nullptr; }
    LUMNavAsgnCategory* CurrentCategoryAsgn() override { return nullptr; }
    LUMNavAsgnHeading* CurrentHeadingAsgn() override { return nullptr; }
    LUMNavArticCategory* CurrentCategoryArtic() override { return nullptr; }
    LUMNavArticHeading* CurrentHeadingArtic() override { return nullptr; }
    bool TaskListProtected() override { return bTaskListProtected; }
    void FindRefresh() override;
    void RefreshRoot() override;
    void UndoPush(LUMUndo* pRecord) override;
    void ToolTipLock(bool bGrab, int iRetries) override;
    int FontEnlargement() override { return iFontEnlargement; }
    void TitleSet(const TCHAR* pTitle) override;
    HWND Window() override;
    void ItemDestroying(LUMNavItem* pItem) override;

private:
    LUMNavTreeView* pTree;
    LUMNavMainWindow* pPrevious;
};

// A data-warehouse tree over the test data folder: the folder, then the
// test main window, at once or (bStartAtOnce false) when the test calls Start.
class WarehouseTest : public qlxui::UiTest {
protected:
    explicit WarehouseTest(bool bStartAtOnce = true) : bStart(bStartAtOnce) {}
    void SetUp() override;
    void TearDown() override;
    void Start() { pWindow = std::make_unique<TestWindow>(); }

    std::unique_ptr<DataFolder> pData;
    std::unique_ptr<TestWindow> pWindow;

private:
    bool bStart;
};

// Both program-wide semaphores are free (each can be taken and given back).
bool SemaphoresFree();

// What the screen shows of the window (the desktop: the whole screen),
// kept as <tBase>.bmp and <tBase>.png beside the test programs.
bool PictureKeep(HWND hWnd, const QLXString& tBase);

} // namespace lumnavtest
