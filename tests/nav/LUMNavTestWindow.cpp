/*
 * Builds the fixtures for the navigation tests: course files written to a temporary data folder,
 * and a window that stands in for the program's main window. DataFolder points the global
 * configuration at that folder, and TestWindow puts itself in the global main-window pointer. Each
 * keeps the previous pointer and puts it back on destruction, so they have to be nested. Calls
 * coming from the tree are answered from plain member fields, and many are also logged as text in
 * vCalls. WarehouseTest ties the two together, creating the folder before the window and
 * destroying them in reverse.
 */
#include "tests/nav/LUMNavTestWindow.h"

#include <cstring>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavYear.h"
#include "shell/services/LUMTRAKGlobals.h"

// The test programs are the data-warehouse edition unless a test chooses
// (LUMNavWarehouseSet).
extern "C" const bool lumtrakDataWarehouse = true;

namespace lumnavtest {

const std::vector<CourseSpec>& Courses()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<CourseSpec> v = {
        {L"2007\\jones", L"10101.lum", L"Welding I", L"AM", L"W1", true, false},
        {L"2007\\jones", L"20202.lum", L"Auto Body", L"", L"AB2", false, true},
        {L"2007\\smith", L"30303.lum", L"Carpentry", L"", L"C3", false, false},
    };
    return v;
}

namespace {

LUMTRAKTask* Task(LUMTRAKCourse& c, const wchar_t* pText, bool bHeading, bool bCategory)
{
    auto p = std::make_unique<LUMTRAKTask::Data>();
    // Cleared first so that every field not set below is zero rather than leftover memory.
    std::memset(p.get(), 0, sizeof(*p));
    p->tDescription.Set(pText);
    // A category is always a heading too. In CourseWrite, "Safety" ends up with both flags, "Shop
    // safety" with the heading flag only, and "Wear goggles" with neither.
    p->bHeading = bHeading || bCategory;
    p->bIsCategory = bCategory;
    return new LUMTRAKTask(c.NextRecordId(), *p);
}

LUMTRAKStudent* Student(LUMTRAKCourse& c, const wchar_t* pName, const wchar_t* pId)
{
    auto d = std::make_unique<LUMTRAKStudent::Data>();
    std::memset(d.get(), 0, sizeof(*d));
    d->tName.Set(pName);
    d->tId.Set(pId);
    auto* p = new LUMTRAKStudent(c, *d, nullptr, 0);
    p->AssessInit(c);
    return p;
}

void Folder(const QLXString& t)
{
    QLXWinFile::CreateDirectory(t.c_str());
}

} // namespace

void CourseWrite(const QLXString& tPath, const CourseSpec& r)
{
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.hdr.Course.tName.Set(r.pName);
    c.hdr.Course.tSection.Set(r.pSection);
    c.hdr.Course.tId.Set(r.pId);
    if (r.bTasks) {
        c.Add(Task(c, L"Safety", true, true));
        c.Add(Task(c, L"Shop safety", true, false));
        c.Add(Task(c, L"Wear goggles", false, false));
        c.Add(Task(c, L"Clear the bench", false, false));
        c.Add(Student(c, L"Ann Lee", L"A1"));
        c.Add(Student(c, L"Bo Chan", L"B2"));
    }
    if (r.bGrid) {
        auto d = std::make_unique<LUMTRAKGridElem::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->tDescription.Set(L"Grid level");
        c.Add(new LUMTRAKGridElem(c, c.NextRecordId(), *d));
    }
    c.Save();
    c.Prune();
}

void IniWrite(const QLXString& tPath, const std::wstring& tText)
{
    // The byte order mark goes first, then each character low byte first: L'A' (0x0041) becomes
    // the bytes 41 00.
    std::string bytes = "\xFF\xFE";
    for (wchar_t ch : tText) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>((ch >> 8) & 0xFF);
    }
    QLXTestWriteFile(tPath, bytes);
}

// Does not strip the byte order mark, so text read back from an IniWrite file begins with the
// character 0xFEFF.
std::wstring IniRead(const QLXString& tPath)
{
    const std::string bytes = QLXTestReadFile(tPath);
    std::wstring t;
    // Reads whole pairs only: five bytes give two characters and the last byte is dropped. The
    // casts to unsigned char keep bytes from 0x80 up from sign-extending into the high half.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        t += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                  (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return t;
}

void DataWrite(const QLXString& tRoot)
{
    // Parents stand before their children in this list, and all folders are made before the ini
    // and course files that go into them.
    for (const TCHAR* p : {TEXT("2006"), TEXT("2006\\Adams"), TEXT("2007"), TEXT("2007\\jones"), TEXT("2007\\smith"),
                           TEXT("archive"), TEXT("07")})
        Folder(tRoot + TEXT("\\") + p);
    QLXTestWriteFile(tRoot + TEXT("\\readme.txt"), "not a year");
    IniWrite(tRoot + TEXT("\\2007\\instruct.ini"), L"[Instructors]\r\nFolder1=jones\r\nFolder2=smith\r\n"
                                                   L"[jones]\r\nName=Mary Jones\r\n[smith]\r\nName=Tom Smith\r\n");
    for (const CourseSpec& r : Courses())
        CourseWrite(tRoot + TEXT("\\") + r.pFolder + TEXT("\\") + r.pFile, r);
}

DataFolder::DataFolder() : pDir(std::make_unique<QLXTestTempDir>())
{
    tRoot = pDir->Path() + TEXT("\\data");
    QLXWinFile::CreateDirectory(tRoot.c_str());
    DataWrite(tRoot);
    // Kept before the global is replaced, because the destructor needs the old pointer to restore.
    pSaved = pLUMTRAKConfiguration;
    pOwn = std::make_unique<LUMTRAKConfiguration>();
    ::lstrcpyn(pOwn->tPathToFiles, tRoot.c_str(), LUMTRAKConfiguration::TextChars);
    pLUMTRAKConfiguration = pOwn.get();
}

// The body runs before the members are destroyed, so the global no longer points at pOwn when pOwn
// is freed.
DataFolder::~DataFolder()
{
    pLUMTRAKConfiguration = pSaved;
}

// Test window --------------------------------------------------------------------

TestWindow::TestWindow(bool bRoot) : qlxui::TestDlg(TEXT("LUMTRAK Test"))
{
    pPrevious = pLUMNavMainWindow;
    // Installed before the tree is created, so calls the tree makes of the main window from here
    // on reach this object.
    pLUMNavMainWindow = this;
    ModalSet(false);
    pTree = new LUMNavTreeView(60, 24);
    Add(0, 0, pTree);
    Show();
    qlxui::DrainQueue();
    if (bRoot)
        pTree->RootCreate();
}

TestWindow::~TestWindow()
{
    // The course is closed while this window is still installed as the main window. An exception
    // must not leave a destructor, so an error is reported as a test failure and the teardown goes
    // on.
    try {
        LUMNavCourse::Select(nullptr);
    } catch (QLXError* pError) {
        ADD_FAILURE() << "closing the course: " << QLXStringToANSI(pError->Message());
        QLXErrorEnd(pError);
    }
    // These statics outlive the window, so they are cleared lest the next test find nodes of this
    // one's tree.
    LUMNavInstructor::pLastSelected = nullptr;
    LUMNavYear::pLastSelected = nullptr;
    pTree->Reap();
    pLUMNavMainWindow = pPrevious;
}

LUMNavItem* TestWindow::ChildNamed(LUMNavItem* pParent, const TCHAR* pLabel)
{
    for (LUMNavItem* p : pParent->Children())
        if (QLXString(p->Label()) == pLabel)
            return p;
    return nullptr;
}

std::vector<QLXString> TestWindow::Labels(LUMNavItem* pParent)
{
    std::vector<QLXString> v;
    for (LUMNavItem* p : pParent->Children())
        v.push_back(p->Label());
    return v;
}

// Walks the items of the tree control, where Labels reads the node's own child list. Comparing the
// two shows whether control and nodes agree.
std::vector<QLXString> TestWindow::TreeLabels(LUMNavItem* pParent)
{
    std::vector<QLXString> v;
    for (QLXDlgTreeViewItem* p = pTree->FirstChild(pParent); p != nullptr; p = pTree->Next(p))
        v.push_back(p->Label());
    return v;
}

bool TestWindow::Called(const QLXString& t) const
{
    for (const QLXString& s : vCalls)
        if (s == t)
            return true;
    return false;
}

// Logs the request before deciding, so refused ones are recorded too. A positive iUndoSuspended
// refuses everything; otherwise an item that is not a course passes without any lock.
bool TestWindow::SelectAllowed(QLXDlgTreeViewItem* pNewItem)
{
    vCalls.push_back(QLXString(TEXT("SelectAllowed(")) + (pNewItem ? pNewItem->Label() : TEXT("null")) + TEXT(")"));
    if (iUndoSuspended > 0)
        return false;
    auto* pNav = dynamic_cast<LUMNavItem*>(pNewItem);
    if (pNav == nullptr || !pNav->IsCourse())
        return true;
    LUMNavCourse* pCourse = pNav->NavPtr();
    // Tries for full access once, without retries, then settles for read-only. Success leaves
    // pLockedCourse set, and both lock calls throw if it is set already, so the previous course
    // has to be unlocked before another is chosen.
    if (CourseLock(pCourse->Course(), 0) || CourseLockRO(pCourse->Course()))
        return true;
    QLXAppErrorBox(TEXT("Course In Use: %s"), pNav->Label());
    return false;
}

bool TestWindow::CourseLock(LUMTRAKCourse* pCourse, int iTries)
{
    if (pLockedCourse != nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CourseLock()"), TEXT("pLockedCourse!=NULL"));
    if (!pCourse->LockAccessRetry(iTries))
        return false;
    pLockedCourse = pCourse;
    return true;
}

bool TestWindow::CourseLockRO(LUMTRAKCourse* pCourse)
{
    if (pLockedCourse != nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CourseLockRO()"), TEXT("pLockedCourse!=NULL"));
    if (!pCourse->LockAccessReadOnlyRetry(false))
        return false;
    pLockedCourse = pCourse;
    return true;
}

// Does nothing when no course is locked, but a course other than the locked one is an error, so a
// lock cannot be dropped on behalf of the wrong course.
void TestWindow::CourseUnlock(LUMTRAKCourse* pCourse)
{
    if (pLockedCourse == nullptr)
        return;
    if (pLockedCourse != pCourse)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CourseUnlock()"), TEXT("Mismatched Courses: %s, %s"),
                                pLockedCourse->PathName().c_str(), pCourse->PathName().c_str());
    pLockedCourse->UnlockAccess();
    pLockedCourse = nullptr;
}

bool TestWindow::CourseUnlockItem(QLXDlgTreeViewItem* pItem)
{
    auto* pNav = dynamic_cast<LUMNavItem*>(pItem);
    if (pNav != nullptr && pNav->IsCourse())
        CourseUnlock(static_cast<LUMNavCourse*>(pNav->NavPtr())->Course());
    return false;
}

void TestWindow::UndoEnable(bool bEnable)
{
    // A count rather than a flag, so calls nest: two disables and one enable leave 1, and
    // SelectAllowed still refuses.
    iUndoSuspended += bEnable ? -1 : 1;
}

void TestWindow::ItemSelect(LUMNavItem* pItem)
{
    // Logged before the tree acts, so whatever the selection itself records comes after this
    // entry, and "refused" comes last.
    vCalls.push_back(QLXString(TEXT("ItemSelect(")) + (pItem ? pItem->Label() : TEXT("null")) + TEXT(")"));
    // A selection the nodes refuse is no failure: the old one stays.
    if (pItem == nullptr) {
        pTree->SelectNone();
    } else if (!TreeView_SelectItem(pTree->Handle(), pItem->Handle())) {
        vCalls.push_back(TEXT("refused"));
    }
}

void TestWindow::ItemSelect(bool bSelected, LUMNavItem* pItem)
{
    if (pItem == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::ItemSelect()"), TEXT("pItem==NULL"));
    vCalls.push_back(QLXString(TEXT("ItemSelect(")) + (bSelected ? TEXT("1,") : TEXT("0,")) + pItem->Label() +
                     TEXT(")"));
    // Deselecting is only logged. pSelected keeps the old node until another is selected or
    // ItemDestroying clears it.
    if (bSelected)
        pSelected = pItem;
}

void TestWindow::Enable(bool bEnable, LUMNavPtr t)
{
    vCalls.push_back(QLXString(TEXT("Enable(")) + (bEnable ? TEXT("1,") : TEXT("0,")) +
                     LUMNavSelectionName(t.eSelectionType) + TEXT(")"));
}

void TestWindow::ValueGet()
{
    vCalls.push_back(TEXT("ValueGet"));
}

LUMNavPtr TestWindow::CurrentSelection()
{
    return pSelected != nullptr ? pSelected->NavPtr() : LUMNavPtr();
}

bool TestWindow::PaneCheck(LUMNavItem* pItem)
{
    return fPaneCheck ? fPaneCheck(pItem) : false;
}

void TestWindow::FindRefresh()
{
    vCalls.push_back(TEXT("FindRefresh"));
}

void TestWindow::RefreshRoot()
{
    vCalls.push_back(TEXT("RefreshRoot"));
    LUMNavItem* pRoot = pTree->Root();
    // Takes the first child each time instead of iterating, since Delete changes the list being
    // walked. The loop ends because each pass removes one child.
    while (pRoot->ChildCount() != 0) {
        LUMNavItem* p = pRoot->Item(0);
        pRoot->Delete(p);
        pTree->Retire(p);
    }
    pRoot->InitFields();
}

void TestWindow::UndoPush(LUMUndo* pRecord)
{
    vCalls.push_back(pRecord == nullptr ? TEXT("UndoPush(null)") : TEXT("UndoPush"));
    if (pRecord == nullptr)
        iUndoClears++;
}

// Grabbing makes iRetries + 1 attempts of up to iToolTipTryMs each: with 2 retries and the default
// 1000 ms it gives up after about three seconds and throws. Releasing without holding the lock
// throws as well.
void TestWindow::ToolTipLock(bool bGrab, int iRetries)
{
    QLXSemaphore& s = LUMTRAKToolTipSemaphore();
    if (!bGrab) {
        if (!bToolTipHeld)
            throw new QLXFatalError(TEXT("DlgLUMTRAK::ToolTipLock()"), TEXT("Tool tip lock not held"));
        bToolTipHeld = false;
        s.Release();
        return;
    }
    for (int i = 0; i <= iRetries; i++) {
        if (s.GrabTimeout(iToolTipTryMs)) {
            bToolTipHeld = true;
            return;
        }
    }
    throw new QLXFatalError(TEXT("DlgLUMTRAK::ToolTipLock()"), TEXT("Unable to grab tool tip lock"));
}

void TestWindow::TitleSet(const TCHAR* pTitle)
{
    tTitle = pTitle;
    if (hWnd != nullptr)
        ::SetWindowText(hWnd, pTitle);
}

HWND TestWindow::Window()
{
    return hWnd;
}

void TestWindow::ItemDestroying(LUMNavItem* pItem)
{
    // Without this, CurrentSelection would call into a destroyed node.
    if (pSelected == pItem)
        pSelected = nullptr;
}

void TestWindow::ExpandAll(QLXDlgTreeViewItem* pItem)
{
    // Expanded before its children are listed, so items added by the expansion are visited too.
    pTree->Expand(pItem, true);
    for (QLXDlgTreeViewItem* p = pTree->FirstChild(pItem); p != nullptr; p = pTree->Next(p))
        ExpandAll(p);
}

namespace {

constexpr UINT_PTR kMenuOpen = 0x4E31;
constexpr UINT_PTR kMenuGiveUp = 0x4E32;
// A timer callback takes no context argument, so MenuWhileOpen passes the function and gets the
// result through these two variables. The pointer is set only while that call runs.
const std::function<void()>* gWhileOpen = nullptr;
bool gMenuOpened = false;

// Serves both timers. Each kills itself first, so it fires once even if the function run below
// pumps messages. EndMenu is called whether or not a menu was found.
void CALLBACK MenuOpenTimer(HWND hWnd, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(hWnd, idEvent);
    // The popup menu is a window of the menu class of its own.
    gMenuOpened = ::FindWindow(TEXT("#32768"), nullptr) != nullptr;
    if (gMenuOpened && gWhileOpen != nullptr)
        (*gWhileOpen)();
    ::EndMenu();
}

} // namespace

// Sending WM_CONTEXTMENU does not return while a menu is up, so the work has to come from timers
// that the menu's own loop dispatches. The position -1, -1 is how Windows marks a keyboard
// request. Both timers are killed afterwards so that neither fires into later test code.
bool TestWindow::MenuWhileOpen(const std::function<void()>& fWhileOpen)
{
    HWND hTree = pTree->Handle();
    gWhileOpen = &fWhileOpen;
    gMenuOpened = false;
    ::SetTimer(hTree, kMenuOpen, 300, &MenuOpenTimer);
    // Should the menu not see the first timer, the second still ends it.
    ::SetTimer(hTree, kMenuGiveUp, 5000, &MenuOpenTimer);
    ::SendMessage(hTree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hTree), MAKELPARAM(-1, -1));
    ::KillTimer(hTree, kMenuOpen);
    ::KillTimer(hTree, kMenuGiveUp);
    gWhileOpen = nullptr;
    return gMenuOpened;
}

bool PictureKeep(HWND hWnd, const QLXString& tBase)
{
    const QLXString tBitmap = tBase + TEXT(".bmp");
    // The PNG is made from the saved bitmap, so a failed save skips the conversion and returns
    // false.
    return QLXTestSaveWindowPicture(hWnd, tBitmap) && QLXTestPngFromBitmap(tBitmap, tBase + TEXT(".png"));
}

void WarehouseTest::SetUp()
{
    qlxui::UiTest::SetUp();
    pData = std::make_unique<DataFolder>();
    if (bStart)
        Start();
}

// The window goes first: its destructor closes the open course, which needs the data folder and
// its configuration still in place.
void WarehouseTest::TearDown()
{
    pWindow.reset();
    pData.reset();
    qlxui::UiTest::TearDown();
}

bool SemaphoresFree()
{
    bool bFree = true;
    for (QLXSemaphore* p : {&LUMTRAKToolTipSemaphore(), &LUMTRAKAtomicFileSemaphore()}) {
        // A zero timeout tests without waiting, and a semaphore taken here is given back at once.
        // The loop goes on after a busy one.
        if (p->GrabTimeout(0))
            p->Release();
        else
            bFree = false;
    }
    return bFree;
}

} // namespace lumnavtest
