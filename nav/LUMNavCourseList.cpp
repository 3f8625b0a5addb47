#include "nav/LUMNavCourseList.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/services/LUMTRAKNotifierLink.h"

LUMTRAKCourse* LUMNavCourseHeaderRead(const TCHAR* pPath)
{
    std::unique_ptr<LUMTRAKCourse> p(new LUMTRAKCourse(pPath));
    // One try: a list must not wait on a file another program is writing.
    if (p->LockAccessReadOnlyRetry(false)) {
        try {
            p->Load(false, true);
        } catch (...) {
            p->UnlockAccess();
            throw;
        }
        p->UnlockAccess();
    } else {
        p->hdr.Course.tName.Set(L" FILE IN USE!!! ");
        const QLXString tName = QLXWinFile::RemoveExtension(QLXWinFile::RemovePath(pPath).c_str());
        p->hdr.Course.tId.Set(tName.c_str());
    }
    return p.release();
}

namespace {

// A file's size and last write, to know it again unchanged.
struct FileStamp {
    ULONGLONG uSize = 0;
    ULONGLONG uWritten = 0;
    bool operator==(const FileStamp&) const = default;
};

bool StampOf(const TCHAR* pPath, FileStamp& rStamp) noexcept
{
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!::GetFileAttributesEx(pPath, GetFileExInfoStandard, &a))
        return false;
    rStamp.uSize = (static_cast<ULONGLONG>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
    rStamp.uWritten = (static_cast<ULONGLONG>(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
    return true;
}

std::wstring DamagedKey(const TCHAR* pPath)
{
    std::wstring tKey = QLXStringToW(pPath);
    QLXStringToLower(tKey.data());
    return tKey;
}

// The files found damaged this session, as they were then.
std::map<std::wstring, FileStamp>& Damaged()
{
    static std::map<std::wstring, FileStamp> map;
    return map;
}

} // namespace

bool LUMNavCourseKnownDamaged(const TCHAR* pPath) noexcept
{
    bool bKnown = false;
    QLXRunLogged(TEXT("LUMNavCourseKnownDamaged()"), [&] {
        auto it = Damaged().find(DamagedKey(pPath));
        FileStamp now;
        bKnown = it != Damaged().end() && StampOf(pPath, now) && now == it->second;
    });
    return bKnown;
}

void LUMNavCourseDamaged(const TCHAR* pPath, QLXError* pError, HWND hGivenOwner) noexcept
{
    QLXRunLogged(TEXT("LUMNavCourseDamaged()"), [&] {
        FileStamp now;
        if (StampOf(pPath, now))
            Damaged()[DamagedKey(pPath)] = now;
    });
    QLXRunLogged(TEXT("LUMNavCourseDamaged()"), [&] {
        // The list is built again on every visit: one box per file and session.
        static std::set<std::wstring> setShown;
        if (!setShown.insert(DamagedKey(pPath)).second)
            return;
        const QLXString tCaption =
            pQLXApp != nullptr && pQLXApp->Title() != nullptr ? QLXString(pQLXApp->Title()) + TEXT(" Error") : TEXT("Error");
        // Owned by the main window, so that it stays in front of it.
        HWND hOwner = hGivenOwner;
        if (hOwner == nullptr && pLUMNavMainWindow != nullptr)
            hOwner = pLUMNavMainWindow->Window();
        QLXApp::MessageBoxF(hOwner, MB_OK | MB_ICONWARNING, tCaption.c_str(),
                            TEXT("This course file is damaged and cannot be opened: %s\r\n\r\n%s - %s"), pPath,
                            pError->Location(), pError->Message());
    });
    // The technical text also goes to the log.
    QLXErrorLogQuiet(pError);
}

LUMNavCourseList::LUMNavCourseList(LUMNavTreeView* pTreeView, LUMNavItem* pParent, const TCHAR* pPath)
    : LUMNavItem(pTreeView, pParent), tPath(pPath != nullptr ? pPath : TEXT(""))
{
}

LUMNavCourseList::~LUMNavCourseList() = default;

unsigned LUMNavCourseList::ItemCount() { return ChildCount(); }

const TCHAR* LUMNavCourseList::Label()
{
    return lumtrakSelectedFile != nullptr ? TEXT("Selected File") : TEXT("Course List");
}

void LUMNavCourseList::Select(bool bSelected)
{
    if (!bSelected)
        return;
    LUMNavCourse::Select(nullptr);
    LUMNavMain().ItemSelect(true, this);
}

bool LUMNavCourseList::SelectChangingGate(QLXDlgTreeViewItem* pNewItem)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    if (rMain.SelectAllowed(pNewItem)) {
        auto* pNav = pNewItem != nullptr ? dynamic_cast<LUMNavItem*>(pNewItem) : nullptr;
        if (pLUMTRAKNotification == nullptr || pNav == nullptr || !pNav->IsCourse())
            return true;
        // A flag granted here is the course's: released when no course opens.
        if (LUMNavCourse::EditFlagBegin(TEXT("Wait for HotSync to Finish Before Selecting Course")))
            return true;
    }
    rMain.CourseUnlockItem(pNewItem);
    return false;
}

bool LUMNavCourseList::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return SelectChangingGate(pNewItem);
}

namespace {

// A save that stopped between its two moves (the program ended, the machine
// went down) leaves the course as its temporary file with no course file:
// without this the course would be missing from its list, and the copy could
// only be found by hand.  Each such course is offered back (yes/no) before the
// list is read; a course another program is saving holds its lock and is left
// alone, and a course with backups only (deleted) is not offered.
void CoursesInterruptedOffer(const QLXString& tFolder)
{
    QLXFileList temps(QLXWinFile::PathSplice(tFolder.c_str(), TEXT("*.t*")).c_str());
    temps.Rebuild();
    std::set<QLXString> setBases;
    for (int i = 0; i < temps.Count(); i++)
        setBases.insert(QLXWinFile::RemoveExtension(temps.Element(i)));
    for (const QLXString& tBase : setBases) {
        const QLXString tCourse = tBase + TEXT(".lum");
        if (QLXWinFile::Exists(tCourse.c_str()))
            continue;
        LUMTRAKCourse course(tCourse.c_str());
        if (!course.LockAccessRetry(0))
            continue;
        QLXRunLogged(TEXT("LUMNavCourseList::InitFields()"), [&] {
            const QLXString tFrom = course.RecoveryCandidate();
            const TCHAR* pExt = tFrom.empty() ? TEXT("") : QLXWinFile::Extension(tFrom.c_str());
            if (!QLXWinFile::Exists(tCourse.c_str()) && pExt[0] == TEXT('t'))
                course.RecoverMissing();
        });
        course.UnlockAccess();
    }
}

} // namespace

void LUMNavCourseList::InitFields()
{
    if (lumtrakSelectedFile == nullptr)
        CoursesInterruptedOffer(tPath);
    QLXFileList list(QLXWinFile::PathSplice(tPath.c_str(), TEXT("*.lum")).c_str());
    if (lumtrakSelectedFile != nullptr)
        list.Add(lumtrakSelectedFile);
    else
        list.Rebuild();
    list.Sort();
    std::vector<QLXString> vFiles;
    for (int i = 0; i < list.Count(); i++)
        vFiles.push_back(list.Element(i));

    // Each header is read once, kept for its node; a course whose header
    // cannot be read is reported once and left out, the others are listed
    // by label.
    std::multimap<std::wstring, std::unique_ptr<LUMTRAKCourse>> mapByLabel;
    for (const QLXString& tFile : vFiles) {
        // Told of once already: left out without reading it again.
        if (LUMNavCourseKnownDamaged(tFile.c_str()))
            continue;
        std::unique_ptr<LUMTRAKCourse> p;
        try {
            p.reset(LUMNavCourseHeaderRead(tFile.c_str()));
        } catch (QLXError* pError) {
            LUMNavCourseDamaged(tFile.c_str(), pError);
            continue;
        }
        std::wstring tKey = LUMNavCourseLabel(*p);
        QLXStringToLower(tKey.data());
        mapByLabel.emplace(std::move(tKey), std::move(p));
    }
    for (auto& e : mapByLabel)
        AddLast(new LUMNavCourse(pNavTreeView, this, e.second.release()));
    if (lumtrakSelectedFile == nullptr) {
        pCourseNew = new LUMNavCourseNew(pNavTreeView, this);
        AddLast(pCourseNew);
    }
    ExpandFilled();
}

void LUMNavCourseList::DropDamaged(LUMNavItem* pTop)
{
    if (pTop == nullptr)
        return;
    if (!pTop->IsCourseList()) {
        // Course nodes hold no lists of courses: their subtrees are not walked.
        if (pTop->IsCourse())
            return;
        const std::vector<LUMNavItem*> v = pTop->Children();
        for (LUMNavItem* p : v)
            DropDamaged(p);
        return;
    }
    const std::vector<LUMNavItem*> v = pTop->Children();
    for (LUMNavItem* p : v) {
        if (!p->IsCourse() || p == LUMNavCourse::pLastSelected)
            continue;
        auto* pCourse = static_cast<LUMNavCourse*>(p);
        if (!LUMNavCourseKnownDamaged(pCourse->PathName().c_str()))
            continue;
        // Out of the tree only: no question, the file stays where it is.
        pCourse->LUMNavItem::Delete();
        pCourse->TreeView()->Retire(pCourse);
    }
}

bool LUMNavCourseList::IsCourseList() { return true; }
bool LUMNavCourseList::NewAllowed() { return lumtrakSelectedFile == nullptr; }

void LUMNavCourseList::ItemNew()
{
    LUMNavMain().ItemSelect(pCourseNew);
}

LUMNavPtr LUMNavCourseList::NavPtr() { return LUMNavPtr(this); }

void LUMNavCourseList::Add(LUMNavCourse* pCourse)
{
    // The children keep the tree's order: the placeholder stays last.
    if (!vItems.empty() && vItems.back() == pCourseNew) {
        vItems.insert(vItems.end() - 1, pCourse);
        pNavTreeView->AddBeforeLast(pCourse);
    } else {
        AddBeforeLastChild(pCourse);
    }
}

LUMNavCourse* LUMNavCourseList::Child(int i)
{
    return ChildAt(i, TEXT("LUMNavCourseList::Child()"), TEXT("Unable to find child item"));
}

int LUMNavCourseList::UnselectedCourseCount()
{
    int n = 0;
    for (LUMNavItem* p : vItems)
        if (p->SelectionType() == selLUMNavCourse && p != LUMNavCourse::pLastSelected)
            n++;
    return n;
}

void LUMNavCourseList::CoursePathsUpdate()
{
    for (LUMNavItem* p : vItems) {
        if (p->SelectionType() != selLUMNavCourse)
            continue;
        LUMTRAKCourse* pCourse = static_cast<LUMNavCourse*>(p->NavPtr())->Course();
        const QLXString tName = QLXWinFile::RemovePath(pCourse->PathName().c_str());
        pCourse->PathSet(QLXWinFile::PathSplice(tPath.c_str(), tName.c_str()).c_str());
    }
}

LUMNavYear* LUMNavCourseList::Year()
{
    if (pParentItem == nullptr)
        throw new QLXFatalError(TEXT("LUMNavCourseList::Year()"), TEXT("p==NULL"));
    const LUMNavPtr t = pParentItem->NavPtr();
    if (t.eSelectionType != selLUMNavYear)
        throw new QLXFatalError(TEXT("LUMNavCourseList::Year()"), TEXT("pLUMNavYear==NULL"));
    return t;
}

void LUMNavCourseList::PruneList()
{
    PruneChildren();
    pCourseNew = nullptr;
}

LUMNavCourseNew::LUMNavCourseNew(LUMNavTreeView* pTreeView, LUMNavCourseList* pList)
    : LUMNavItem(pTreeView, pList), pLUMNavCourseList(pList)
{
}

const TCHAR* LUMNavCourseNew::Label() { return TEXT("New Course ..."); }

void LUMNavCourseNew::Select(bool bSelected)
{
    if (bSelected)
        LUMNavOpenAbove(this);
    LUMNavCourse::Select(nullptr);
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ItemSelect(bSelected, this);
    rMain.Enable(bSelected, NavPtr());
}

LUMNavPtr LUMNavCourseNew::NavPtr() { return LUMNavPtr(this); }

LUMNavCourseList* LUMNavCourseNew::CourseList() const
{
    if (pLUMNavCourseList == nullptr)
        throw new QLXFatalError(TEXT("LUMNavCourseNew::CourseList()"), TEXT("pLUMNavCourseList==NULL"));
    return pLUMNavCourseList;
}
