/*
 * Builds the year level of the tree from the folders on disk and controls which year is open, how
 * its contents come and go, and how it is deleted. The list's InitFields makes the year nodes and
 * puts the placeholder after them. Opening and closing go through the static LUMNavYear::Select,
 * which empties the old year before it fills and expands the new one and records it in
 * pLastSelected. The list and the placeholder pass it null, which closes the open year.
 */
#include "nav/LUMNavYear.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

LUMNavYear* LUMNavYear::pLastSelected = nullptr;

// Year list ---------------------------------------------------------------------

LUMNavYearList::LUMNavYearList(LUMNavTreeView* pTreeView) : LUMNavItem(pTreeView, nullptr) {}

LUMNavYearList::~LUMNavYearList() = default;

unsigned LUMNavYearList::ItemCount() { return ChildCount(); }
const TCHAR* LUMNavYearList::Label() { return TEXT("Year List"); }

void LUMNavYearList::Select(bool bSelected)
{
    if (!bSelected)
        return;
    // Closed from the inside out: course, instructor, then year, whose Prune removes the nodes
    // below it.
    LUMNavCourse::Select(nullptr);
    LUMNavInstructor::Select(nullptr);
    LUMNavYear::Select(nullptr);
    LUMNavMain().ItemSelect(true, this);
}

bool LUMNavYearList::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavCourseList::SelectChangingGate(pNewItem);
}

void LUMNavYearList::InitFields()
{
    QLXFileList list(lumtrakPathToFiles(TEXT("????")), false, true);
    list.Rebuild();
    list.Sort();
    for (int i = 0; i < list.Count(); i++) {
        const QLXString tEntry = list.Element(i);
        // The pattern tests only the shape of a name, so each match must also be a directory and
        // pass IsYearFolder.
        if (QLXWinFile::IsDirectory(tEntry.c_str()) && LUMNavInstructorList::IsYearFolder(tEntry.c_str()))
            Append(new LUMNavYear(pNavTreeView, this, tEntry.c_str()));
    }
    // The placeholder has to be the last child, because Add puts new years directly before the
    // last one.
    pYearNew = new LUMNavYearNew(pNavTreeView, this);
    AddLast(pYearNew);
    pNavTreeView->Expand(this, true);
}

bool LUMNavYearList::NewAllowed() { return true; }

void LUMNavYearList::ItemNew()
{
    // Creates no year itself; it only moves the selection to the placeholder.
    LUMNavMain().ItemSelect(pYearNew);
}

LUMNavPtr LUMNavYearList::NavPtr() { return LUMNavPtr(this); }

LUMNavYear* LUMNavYearList::Child(int i)
{
    return ChildAt(i, TEXT("LUMNavYearList::Child()"), TEXT("Unble to find child item"));
}

void LUMNavYearList::Add(LUMNavYear* pYear)
{
    // With 2022, 2023 and the placeholder, a new year becomes the third child. It is not sorted
    // in, unlike the years InitFields reads.
    AddBeforeLastChild(pYear);
}

void LUMNavYearList::Append(LUMNavYear* pYear)
{
    AddLast(pYear);
}

// Year -------------------------------------------------------------------------

LUMNavYear::LUMNavYear(LUMNavTreeView* pTreeView, LUMNavYearList* pList, const TCHAR* pPath)
    : LUMNavInstructorList(pTreeView, pList, pPath), tYearPath(pPath), pYearList(pList)
{
}

LUMNavYear::~LUMNavYear()
{
    // Keeps the static pointer from outliving the node it points to.
    if (pLastSelected == this)
        pLastSelected = nullptr;
}

const TCHAR* LUMNavYear::Label()
{
    const QLXString tName = FileNameYear();
    TCHAR tNext[16];
    // Folder "2023" gives the label "2023-2024". The returned text lives in tLabel, so it holds
    // until the next call or the end of the node.
    QLXFormat(tNext, QLXCount(tNext), TEXT("%4d"), static_cast<int>(std::wcstol(tName.c_str(), nullptr, 10)) + 1);
    tLabel = tName + TEXT("-") + tNext;
    return tLabel.c_str();
}

unsigned LUMNavYear::ItemCount()
{
    return 1;
}

bool LUMNavYear::Expanding(bool bExpand)
{
    if (!FillOnExpand(bExpand))
        Prune();
    return LUMNavItem::Expanding(bExpand);
}

void LUMNavYear::Delete()
{
    LUMNavMainWindow& rMain = LUMNavMain();
    const QLXString tName = FileNameYear();
    const QLXString tText = QLXString(TEXT("Are you sure that you want to delete this academic year ")) +
                            TEXT("and all assessments that it contains?\r") + TEXT("This command can not be undone!!!\r") +
                            TEXT("    ") + tName;
    if (QLXMessageBox(rMain.Window(), tText.c_str(), TEXT("LUMTRAK: Confirm Academic Year Deletion"),
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        rMain.Enable(true, NavPtr());
        return;
    }
    try {
        // Closes the open course and instructor along with the year, before their files are
        // checked and removed.
        if (pLastSelected == this)
            Select(static_cast<LUMNavYear*>(nullptr));
        // Needed for a year that was filled by its expand button but is not the open one, which
        // the Select above leaves alone.
        Prune();
        // Every course of the year must be free: one held by another user
        // keeps the whole year, so nothing is deleted halfway.
        const QLXString tIni = QLXWinFile::PathSplice(tYearPath.c_str(), TEXT("instruct.ini"));
        QLXFileList folders(QLXWinFile::PathSplice(tYearPath.c_str(), TEXT("*")).c_str(), false, true);
        folders.Rebuild();
        std::vector<std::unique_ptr<LUMTRAKCourse>> vHeld;
        auto release = [&] {
            for (auto& p : vHeld)
                p->UnlockAccess();
            vHeld.clear();
        };
        try {
            for (int i = 0; i < folders.Count(); i++) {
                const QLXString tFolder = folders.Element(i);
                if (!QLXWinFile::IsDirectory(tFolder.c_str()))
                    continue;
                QLXFileList courses(QLXWinFile::PathSplice(tFolder.c_str(), TEXT("*.lum")).c_str());
                courses.Rebuild();
                for (int j = 0; j < courses.Count(); j++) {
                    auto p = std::make_unique<LUMTRAKCourse>(courses.Element(j));
                    // Zero is passed as the retry argument. The error thrown here reaches the
                    // outer handler by way of the inner one, which first gives back the locks
                    // already taken.
                    if (!p->LockAccessRetry(0))
                        throw new QLXFatalError(TEXT("LUMNavYear::Delete()"), TEXT("Course In Use: %s"),
                                                p->PathName().c_str());
                    // The lock is kept while the other courses are tried. If the third of three is
                    // in use, the first two are released and the folder is not touched.
                    vHeld.push_back(std::move(p));
                }
            }
        } catch (...) {
            release();
            throw;
        }
        release();
        QLXWinFile::DeleteDirectory(tYearPath.c_str());
        LUMNavItem::Delete();
        // The node cannot be deleted here, as its own method is still running; Retire leaves that
        // to the timer.
        pNavTreeView->Retire(this);
    } catch (QLXError* pError) {
        // After a course in use the year's node is still in the tree, but closed and emptied by
        // the steps above.
        QLXErrorDisplay(pError);
        QLXErrorEnd(pError);
    }
}

void LUMNavYear::Select(bool bSelected)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    if (bSelected) {
        Expanding(false);
        LUMNavCourse::Select(nullptr);
        LUMNavInstructor::Select(nullptr);
        // The pointer argument picks the static overload, which closes another open year and then
        // fills and expands this one.
        Select(this);
        rMain.ItemSelect(true, this);
    }
    // Runs for both directions: losing the selection passes false for the same node.
    rMain.Enable(bSelected, NavPtr());
}

bool LUMNavYear::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ValueGet();
    // PaneCheck is asked only if SelectAllowed accepts the new item. When it fails, true is
    // returned and CourseUnlockItem is not reached.
    if (rMain.SelectAllowed(pNewItem) && !rMain.PaneCheck(this))
        return true;
    rMain.CourseUnlockItem(pNewItem);
    return false;
}

bool LUMNavYear::DeleteAllowed() { return true; }
bool LUMNavYear::IsYear() { return true; }
LUMNavPtr LUMNavYear::NavPtr() { return LUMNavPtr(this); }
bool LUMNavYear::IsCurrentYear() { return false; }

LUMNavYear* LUMNavYear::CurrentYear(bool bRequired)
{
    if (pLastSelected == nullptr && bRequired)
        throw new QLXFatalError(TEXT("LUMNavYear::CurrentYear()"), TEXT("pLastSelected==NULL"));
    return pLastSelected;
}

void LUMNavYear::Select(LUMNavYear* pYear)
{
    LUMNavYear* pOld = pLastSelected;
    // Choosing the year that is already open skips the closing and the filling and only expands it
    // again.
    if (pOld != nullptr && pOld != pYear) {
        LUMNavCourse::Select(nullptr);
        LUMNavInstructor::Select(nullptr);
        pOld->Prune();
        // Cleared before the collapse, so anything that runs during it finds no open year.
        pLastSelected = nullptr;
        pOld->TreeView()->CollapseEmptied(pOld);
        LUMNavMain().UndoPush(nullptr);
    }
    if (pYear != nullptr) {
        // Filled already when its expand button opened it.
        if (pYear != pOld && pYear->ChildCount() == 0)
            pYear->InitFields();
        pYear->TreeView()->Expand(pYear, true);
    }
    // Set last: if InitFields throws, the year is not recorded as open.
    pLastSelected = pYear;
}

void LUMNavOpenAbove(LUMNavItem* pNode)
{
    LUMNavInstructor* pInstructor = nullptr;
    LUMNavYear* pYear = nullptr;
    // Starts at the parent, so pNode itself is never opened. The climb keeps the nearest
    // instructor and ends at the first year.
    for (LUMNavItem* p = pNode != nullptr ? pNode->Parent() : nullptr; p != nullptr && pYear == nullptr;
         p = p->Parent()) {
        if (pInstructor == nullptr)
            pInstructor = dynamic_cast<LUMNavInstructor*>(p);
        pYear = dynamic_cast<LUMNavYear*>(p);
    }
    // The year goes first, since replacing another open year also closes the open instructor. This
    // year already has children, so Select does not refill it and pInstructor stays valid.
    if (pYear != nullptr && pYear != LUMNavYear::pLastSelected)
        LUMNavYear::Select(pYear);
    if (pInstructor != nullptr && pInstructor != LUMNavInstructor::pLastSelected)
        LUMNavInstructor::Select(pInstructor);
}

QLXString LUMNavYear::FileNameYear() const
{
    return QLXWinFile::RemovePath(tPath.c_str());
}

void LUMNavYear::PathSet(const TCHAR* pPath)
{
    // The path is held twice: FileNameYear reads the base class's copy, while Delete and
    // InstructorPathsUpdate read tYearPath. Both must change together.
    LUMNavInstructorList::PathSet(pPath);
    tYearPath = pPath;
}

void LUMNavYear::InstructorPathsUpdate()
{
    for (LUMNavItem* p : vItems) {
        // Passes over children that are not instructors, such as the "New Instructor ..." node.
        if (p->SelectionType() != selLUMNavInstructor)
            continue;
        LUMNavInstructor* pInstructor = p->NavPtr();
        const QLXString tFolder = QLXWinFile::RemovePath(pInstructor->Path().c_str());
        // Only the last part of the old path is kept: instructor folder A1, once under 2023,
        // becomes A1 under 2024 if that is now the year's path.
        pInstructor->PathToFilesSet(QLXWinFile::PathSplice(tYearPath.c_str(), tFolder.c_str()).c_str());
        pInstructor->CoursePathsUpdate();
    }
}

void LUMNavYear::Prune()
{
    PruneChildren();
    // The node it pointed to was one of the children just removed.
    pInstructorNew = nullptr;
}

// Placeholder ------------------------------------------------------------------

LUMNavYearNew::LUMNavYearNew(LUMNavTreeView* pTreeView, LUMNavYearList* pList)
    : LUMNavItem(pTreeView, pList), pYearList(pList)
{
}

const TCHAR* LUMNavYearNew::Label() { return TEXT("New Year ..."); }

void LUMNavYearNew::Select(bool bSelected)
{
    // Runs whether the node gains or loses the selection, and before the main window hears of
    // either.
    LUMNavYear::Select(static_cast<LUMNavYear*>(nullptr));
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ItemSelect(bSelected, this);
    rMain.Enable(bSelected, NavPtr());
}

LUMNavPtr LUMNavYearNew::NavPtr() { return LUMNavPtr(this); }
