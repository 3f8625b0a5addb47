/*
 * Builds the instructor level of the navigation tree from a folder's instruct.ini and tracks the
 * one open instructor in the static pLastSelected. The list's InitFields turns the file into one
 * node per folder plus the placeholder, and Save writes the nodes back. Selecting a node first
 * goes through the static LUMNavInstructor::Select, which closes the previous instructor and fills
 * the new one; only then is the main window told.
 */
#include "nav/LUMNavInstructor.h"

#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXProfile.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"

LUMNavInstructor* LUMNavInstructor::pLastSelected = nullptr;

namespace {

constexpr const TCHAR* kIni = TEXT("instruct.ini");

// instruct.ini is written whole into a temporary file beside it, flushed and
// moved over the old one: a crash or a full disk leaves the old file.
void IniWrite(const QLXString& tFolder, const std::vector<std::pair<QLXString, QLXString>>& vInstructors,
              bool bSections)
{
    const QLXString tIni = QLXWinFile::PathSplice(tFolder.c_str(), kIni);
    const QLXString tTemp = tIni + TEXT(".tmp");
    try {
        QLXWinFile f;
        f.Open(tTemp.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        f.WriteByte(0xFF);
        f.WriteByte(0xFE);
        f.Printf(TEXT("[Instructors]\r\n"));
        // The counter numbers the keys in vector order, so two instructors give Folder1 and
        // Folder2. InitFields enumerates the keys and does not depend on the numbers.
        int i = 1;
        for (const auto& e : vInstructors)
            f.Printf(TEXT("Folder%d=%s\r\n"), i++, e.first.c_str());
        // Without sections the file holds folders only. InitFields then reads no Name and labels
        // each instructor with its folder.
        if (bSections) {
            for (const auto& e : vInstructors) {
                f.Printf(TEXT("[%s]\r\n"), e.first.c_str());
                f.Printf(TEXT("Name=%s\r\n"), e.second.c_str());
            }
        }
        f.Flush();
        // Closed before the move, since on Windows an open handle can block renaming a file.
        f.Close();
        QLXWinFile::MoveReplace(tIni.c_str(), tTemp.c_str());
    } catch (...) {
        // f belongs to the try block, so it is already destroyed here and its handle does not
        // stand in the way of deleting the temporary file.
        if (QLXWinFile::Exists(tTemp.c_str()))
            ::DeleteFile(tTemp.c_str());
        throw;
    }
}

bool HasLineBreak(const QLXString& t)
{
    return t.find_first_of(TEXT("\r\n")) != QLXString::npos;
}

} // namespace

// Instructor list --------------------------------------------------------------

LUMNavInstructorList::LUMNavInstructorList(LUMNavTreeView* pTreeView, LUMNavItem* pParent, const TCHAR* pPath)
    : LUMNavItem(pTreeView, pParent), tPath(pPath != nullptr ? pPath : TEXT(""))
{
}

LUMNavInstructorList::~LUMNavInstructorList() = default;

unsigned LUMNavInstructorList::ItemCount() { return ChildCount(); }
const TCHAR* LUMNavInstructorList::Label() { return TEXT("Instructor List"); }

// Only selecting acts: the open instructor and its course are closed before the main window shows
// the list. Deselecting changes nothing here.
void LUMNavInstructorList::Select(bool bSelected)
{
    if (!bSelected)
        return;
    LUMNavInstructor::Select(nullptr);
    LUMNavMain().ItemSelect(true, this);
}

bool LUMNavInstructorList::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavCourseList::SelectChangingGate(pNewItem);
}

// Takes a full path or a bare name, since only the last component is tested: "2024" passes, "024"
// and "2024a" do not.
bool LUMNavInstructorList::IsYearFolder(const TCHAR* pPath)
{
    const QLXString t = QLXWinFile::RemovePath(pPath);
    if (t.size() != 4)
        return false;
    for (TCHAR c : t)
        if (c < TEXT('0') || c > TEXT('9'))
            return false;
    return true;
}

// Null counts as empty and is refused. "Smith" passes; "a\b", "C:" and ".." do not, nor does
// "2024", which would be taken for a year.
bool LUMNavInstructorList::IsFolderName(const TCHAR* pFolder)
{
    const QLXString t = pFolder != nullptr ? pFolder : TEXT("");
    if (t.empty() || t == TEXT(".") || t == TEXT(".."))
        return false;
    if (t.find_first_of(TEXT("\\/:")) != QLXString::npos)
        return false;
    return !IsYearFolder(t.c_str());
}

void LUMNavInstructorList::InitFields()
{
    const QLXString tIni = QLXWinFile::PathSplice(tPath.c_str(), kIni);
    // With no file yet, one is made from the subfolders, sorted first so that the numbering
    // follows their order. Year folders are left out: "Adams" and "2024" give only Folder1=Adams.
    // The new file is then read back like an existing one.
    if (!QLXWinFile::Exists(tIni.c_str())) {
        QLXFileList list(QLXWinFile::PathSplice(tPath.c_str(), TEXT("*")).c_str(), false, true);
        list.Rebuild();
        list.Sort();
        std::vector<std::pair<QLXString, QLXString>> v;
        for (int i = 0; i < list.Count(); i++) {
            const QLXString tEntry = list.Element(i);
            if (QLXWinFile::IsDirectory(tEntry.c_str()) && !IsYearFolder(tEntry.c_str()))
                v.emplace_back(QLXWinFile::RemovePath(tEntry.c_str()), QLXString());
        }
        IniWrite(tPath, v, false);
    }

    std::unique_ptr<QLXProf> pProf(new QLXProf(tIni.c_str(), nullptr, false));
    pProf->Section(TEXT("Instructors"));
    const QLXStrings vKeys = pProf->Enum();
    for (const QLXString& tKey : vKeys) {
        // One element longer than the count passed to Read and zeroed for each key, so nothing
        // carries over from the previous entry.
        TCHAR tFolder[522] = {};
        pProf->Read(tKey.c_str(), tFolder, 521);
        if (tFolder[0] == 0)
            continue;
        // A folder value is one plain path component: "..\.." or a drive
        // would send a course list outside the year's folder.
        if (!IsFolderName(tFolder)) {
            QLXErrorLogQuiet(TEXT("LUMNavInstructorList::InitFields()"), TEXT("Bad Folder: %s, %s"), tIni.c_str(),
                             tFolder);
            continue;
        }
        TCHAR tName[522] = {};
        pProf->Section(tFolder);
        pProf->Read(TEXT("Name"), tName, 521);
        // The reader has one current section. Without switching back, the next FolderN key would
        // be looked up in this instructor's own section.
        pProf->Section(TEXT("Instructors"));
        const TCHAR* pName = tName[0] != 0 ? tName : tFolder;
        Append(new LUMNavInstructor(pNavTreeView, this, QLXWinFile::PathSplice(tPath.c_str(), tFolder).c_str(), pName));
    }
    pProf.reset();
    pInstructorNew = new LUMNavInstructorNew(pNavTreeView, this);
    // The placeholder goes in last because Add inserts new instructors before the last tree item.
    AddLast(pInstructorNew);
    ExpandFilled();
}

bool LUMNavInstructorList::NewAllowed() { return true; }
bool LUMNavInstructorList::IsInstructorList() { return true; }

void LUMNavInstructorList::ItemNew()
{
    LUMNavMain().ItemSelect(pInstructorNew);
}

LUMNavPtr LUMNavInstructorList::NavPtr() { return LUMNavPtr(this); }

LUMNavInstructor* LUMNavInstructorList::Child(int i)
{
    return ChildAt(i, TEXT("LUMNavInstructorList::Child()"), TEXT("Unble to find child item"));
}

// The tree and vItems then differ in order: adding C to A, B, placeholder shows A, B, C,
// placeholder, while vItems holds A, B, placeholder, C. Code walking vItems must not assume the
// placeholder is last.
void LUMNavInstructorList::Add(LUMNavInstructor* p)
{
    AddBeforeLastChild(p);
}

void LUMNavInstructorList::Append(LUMNavInstructor* p)
{
    AddLast(p);
}

void LUMNavInstructorList::Save()
{
    std::vector<std::pair<QLXString, QLXString>> v;
    for (LUMNavItem* p : vItems) {
        // Skips the placeholder by type, as its position in vItems is not fixed.
        if (p->SelectionType() != selLUMNavInstructor)
            continue;
        LUMNavInstructor* pInstructor = p->NavPtr();
        const QLXString tFolder = pInstructor->Folder();
        const QLXString tName = pInstructor->Name();
        // A line break would start a line of its own in the file.
        if (HasLineBreak(tFolder) || HasLineBreak(tName))
            throw new QLXFatalError(TEXT("LUMNavInstructorList::Save()"), TEXT("Bad Instructor: %s"), tName.c_str());
        v.emplace_back(tFolder, tName);
    }
    IniWrite(tPath, v, true);
}

// Instructor --------------------------------------------------------------------

LUMNavInstructor::LUMNavInstructor(LUMNavTreeView* pTreeView, LUMNavInstructorList* pList, const TCHAR* pPathToFiles,
                                   const TCHAR* pName)
    : LUMNavCourseList(pTreeView, pList, pPathToFiles), tFolder(QLXWinFile::RemovePath(pPathToFiles)),
      tName(pName != nullptr ? pName : TEXT("")), tPathToFiles(pPathToFiles), pInstructorList(pList)
{
}

// Keeps CurrentInstructor from returning a destroyed node.
LUMNavInstructor::~LUMNavInstructor()
{
    if (pLastSelected == this)
        pLastSelected = nullptr;
}

const TCHAR* LUMNavInstructor::Label() { return tName.c_str(); }

unsigned LUMNavInstructor::ItemCount()
{
    return 1;
}

// A failed fill may leave some children behind; Prune removes them, so the next expansion starts
// from an empty node and fills again.
bool LUMNavInstructor::Expanding(bool bExpand)
{
    if (!FillOnExpand(bExpand))
        Prune();
    return LUMNavItem::Expanding(bExpand);
}

void LUMNavInstructor::Delete()
{
    throw new QLXFatalError(TEXT("LUMNavInstructor::Delete()"), TEXT("true"));
}

void LUMNavInstructor::Select(bool bSelected)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    if (bSelected) {
        // Needed even though the static Select closes the course too: that one does so only when
        // the instructor changes, not on moving from a course up to its own instructor.
        LUMNavCourse::Select(nullptr);
        Select(this);
        rMain.ItemSelect(true, this);
    }
    rMain.Enable(bSelected, NavPtr());
}

bool LUMNavInstructor::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ValueGet();
    // PaneCheck returning true means refusal, and it runs only if the main window allows the new
    // item. Either refusal releases the course lock.
    if (rMain.SelectAllowed(pNewItem) && !rMain.PaneCheck(this))
        return true;
    rMain.CourseUnlockItem(pNewItem);
    return false;
}

bool LUMNavInstructor::DeleteAllowed() { return false; }
LUMNavPtr LUMNavInstructor::NavPtr() { return LUMNavPtr(this); }

LUMNavInstructor* LUMNavInstructor::CurrentInstructor(bool bRequired)
{
    if (pLastSelected == nullptr && bRequired)
        throw new QLXFatalError(TEXT("LUMNavInstructor::CurrentInstructor()"), TEXT("pLastSelected==NULL"));
    return pLastSelected;
}

// Going from A to B closes the course, prunes and collapses A, then fills and expands B. Selecting
// A again only expands it.
void LUMNavInstructor::Select(LUMNavInstructor* pInstructor)
{
    if (pInstructor != nullptr)
        LUMNavOpenAbove(pInstructor);
    LUMNavInstructor* pOld = pLastSelected;
    if (pOld != nullptr && pOld != pInstructor) {
        LUMNavCourse::Select(nullptr);
        pOld->Prune();
        // Cleared before the new instructor is filled, so if InitFields throws, none is current
        // rather than the pruned one.
        pLastSelected = nullptr;
        pOld->TreeView()->CollapseEmptied(pOld);
        LUMNavMain().UndoPush(nullptr);
    }
    if (pInstructor != nullptr) {
        // Filled already when its expand button opened it.
        if (pInstructor != pOld && pInstructor->ChildCount() == 0)
            pInstructor->InitFields();
        // Expanded after filling, so that FillOnExpand finds children and does not fill a second
        // time.
        pInstructor->TreeView()->Expand(pInstructor, true);
    }
    pLastSelected = pInstructor;
}

// The three members must change together: tFolder is the last component of the path, and Save
// writes it as the instructor's folder and section name. Nothing is renamed on disk, and
// instruct.ini changes only at the next Save.
void LUMNavInstructor::PathToFilesSet(const TCHAR* pPath)
{
    tPathToFiles = pPath;
    tPath = pPath;
    tFolder = QLXWinFile::RemovePath(pPath);
}

void LUMNavInstructor::Prune()
{
    PruneList();
}

// Placeholder ------------------------------------------------------------------

LUMNavInstructorNew::LUMNavInstructorNew(LUMNavTreeView* pTreeView, LUMNavInstructorList* pList)
    : LUMNavItem(pTreeView, pList), pInstructorList(pList)
{
}

const TCHAR* LUMNavInstructorNew::Label() { return TEXT("New Instructor ..."); }

// The open instructor is closed on selecting and on deselecting alike; only opening the nodes
// above is limited to selecting.
void LUMNavInstructorNew::Select(bool bSelected)
{
    if (bSelected)
        LUMNavOpenAbove(this);
    LUMNavInstructor::Select(nullptr);
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ItemSelect(bSelected, this);
    rMain.Enable(bSelected, NavPtr());
}

LUMNavPtr LUMNavInstructorNew::NavPtr() { return LUMNavPtr(this); }
