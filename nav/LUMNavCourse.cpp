#include "nav/LUMNavCourse.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"
#include "shell/services/LUMTRAKAtomicFile.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/services/LUMTRAKNotifierLink.h"

LUMNavCourse* LUMNavCourse::pLastSelected = nullptr;

namespace {

// Whether this program holds the notifier's edit flag: from the opening of
// the first course until the last one is closed, on every path.
bool gEditFlagHeld = false;

void Trace(const TCHAR* pFormat, const TCHAR* pText) noexcept
{
    if (pQLXApp != nullptr)
        pQLXApp->WindowsDebugString(pFormat, pText);
}

// An empty slot answers null (its typed conversion would throw).
template <class T>
T* SlotAs(const LUMNavPtr& t)
{
    return t.IsNone() ? nullptr : static_cast<T*>(t);
}

struct ListRow {
    LUMNavCourseSlot eSlot;
    bool (*pWanted)(LUMNavCourse& r);
    LUMNavPtr (*pCreate)(LUMNavCourse& r);
};

bool Always(LUMNavCourse&) { return true; }
bool StudSetsWanted(LUMNavCourse&) { return lumtrak7FlagBit2(); }
bool GapWanted(LUMNavCourse& r) { return r.Course()->HasGapElems(); }
bool GridWanted(LUMNavCourse& r) { return r.Course()->HasGridElems(); }

// The lists of an open course, in the tree's order.  The articulation list
// is built by RefreshArtic alone.
const ListRow kListRows[] = {
    {LUMNavCourseSlot::TaskCategoryList, Always, &LUMNavCourse::TaskCategoryListCreate},
    {LUMNavCourseSlot::StudentList, Always, &LUMNavCourse::StudentListCreate},
    {LUMNavCourseSlot::AsgnCategoryList, Always, &LUMNavCourse::AsgnCategoryListCreate},
    {LUMNavCourseSlot::RuleItemList, Always, &LUMNavCourse::RuleItemListCreate},
    {LUMNavCourseSlot::StudSetList, StudSetsWanted, &LUMNavCourse::StudSetListCreate},
    {LUMNavCourseSlot::SegList, Always, &LUMNavCourse::SegListCreate},
    {LUMNavCourseSlot::TrainList, Always, &LUMNavCourse::TrainListCreate},
    {LUMNavCourseSlot::CurrCategoryList, Always, &LUMNavCourse::CurrCategoryListCreate},
    {LUMNavCourseSlot::GapCategoryList, GapWanted, &LUMNavCourse::GapCategoryListCreate},
    {LUMNavCourseSlot::GridCategoryList, GridWanted, &LUMNavCourse::GridCategoryListCreate},
    {LUMNavCourseSlot::ReportList, Always, &LUMNavCourse::ReportListCreate},
};

// The order in which Prune detaches the lists.
const LUMNavCourseSlot kPruneOrder[] = {
    LUMNavCourseSlot::TaskCategoryList, LUMNavCourseSlot::CurrCategoryList, LUMNavCourseSlot::AsgnCategoryList,
    LUMNavCourseSlot::RuleItemList,     LUMNavCourseSlot::GapCategoryList,  LUMNavCourseSlot::GridCategoryList,
    LUMNavCourseSlot::ArticCategoryList, LUMNavCourseSlot::StudentList,     LUMNavCourseSlot::StudSetList,
    LUMNavCourseSlot::SegList,          LUMNavCourseSlot::TrainList,        LUMNavCourseSlot::ReportList,
};

} // namespace

std::wstring LUMNavCourseLabel(const LUMTRAKCourse& r)
{
    std::wstring t = r.hdr.Course.tName.Get();
    if (!r.hdr.Course.tSection.IsEmpty())
        t += L", " + r.hdr.Course.tSection.Get();
    t += L" - " + r.hdr.Course.tId.Get();
    return t;
}

LUMNavCourse::LUMNavCourse(LUMNavTreeView* pTreeView, LUMNavCourseList* pList, LUMTRAKCourse* pCourseObject)
    : LUMNavItem(pTreeView, pList), pLUMNavCourseList(pList), pCourse(pCourseObject)
{
}

LUMNavCourse::~LUMNavCourse()
{
    if (pLastSelected == this)
        pLastSelected = nullptr;
    if (pCourse != nullptr) {
        QLXRunLogged(TEXT("LUMNavCourse::~LUMNavCourse()"), [&] { pCourse->Prune(); });
        delete pCourse;
    }
}

const TCHAR* LUMNavCourse::Label()
{
    tLabel = LUMNavCourseLabel(*pCourse);
    return tLabel.c_str();
}

bool LUMNavCourse::DeleteAllowed() { return pCourse->IsFullyWritable(true); }
bool LUMNavCourse::NewAllowed() { return lumtrakSelectedFile == nullptr; }
bool LUMNavCourse::HasRecord() { return false; }
bool LUMNavCourse::IsCourse() { return true; }

void LUMNavCourse::ItemNew()
{
    CourseList()->ItemNew();
}

LUMNavPtr LUMNavCourse::NavPtr() { return LUMNavPtr(this); }

LUMTRAKCourse* LUMNavCourse::CurrentCourse(bool bRequired)
{
    if (pLastSelected == nullptr) {
        if (bRequired)
            throw new QLXFatalError(TEXT("LUMNavCourse::CurrentCourse()"), TEXT("No course selected"));
        return nullptr;
    }
    return pLastSelected->pCourse;
}

LUMNavCourseList* LUMNavCourse::CourseList() const
{
    if (pLUMNavCourseList == nullptr)
        throw new QLXFatalError(TEXT("LUMNavCourse::CourseList()"), TEXT("pLUMNavCourseList==NULL"));
    return pLUMNavCourseList;
}

QLXString LUMNavCourse::PathName() const
{
    return pCourse->PathName();
}

bool LUMNavCourse::IsCurrentYear()
{
    if (!LUMNavWarehouse())
        return true;
    if (pLUMNavCourseList == nullptr)
        throw new QLXFatalError(TEXT("LUMNavCourse::IsCurrentYear()"), TEXT("pLUMNavCourseList==NULL"));
    LUMNavYear* pYear = pLUMNavCourseList->Year();
    if (pYear == nullptr)
        throw new QLXFatalError(TEXT("LUMNavCourse::IsCurrentYear()"), TEXT("pLUMNavYear==NULL"));
    return pYear->IsCurrentYear();
}

LUMNavTaskCategoryList* LUMNavCourse::TaskCategoryList() const { return SlotAs<LUMNavTaskCategoryList>(List(LUMNavCourseSlot::TaskCategoryList)); }
LUMNavStudentList* LUMNavCourse::StudentList() const { return SlotAs<LUMNavStudentList>(List(LUMNavCourseSlot::StudentList)); }
LUMNavStudSetList* LUMNavCourse::StudSetList() const { return SlotAs<LUMNavStudSetList>(List(LUMNavCourseSlot::StudSetList)); }
LUMNavSegList* LUMNavCourse::SegList() const { return SlotAs<LUMNavSegList>(List(LUMNavCourseSlot::SegList)); }
LUMNavTrainList* LUMNavCourse::TrainList() const { return SlotAs<LUMNavTrainList>(List(LUMNavCourseSlot::TrainList)); }
LUMNavCurrCategoryList* LUMNavCourse::CurrCategoryList() const { return SlotAs<LUMNavCurrCategoryList>(List(LUMNavCourseSlot::CurrCategoryList)); }
LUMNavAsgnCategoryList* LUMNavCourse::AsgnCategoryList() const { return SlotAs<LUMNavAsgnCategoryList>(List(LUMNavCourseSlot::AsgnCategoryList)); }
LUMNavRuleItemList* LUMNavCourse::RuleItemList() const { return SlotAs<LUMNavRuleItemList>(List(LUMNavCourseSlot::RuleItemList)); }
LUMNavGapCategoryList* LUMNavCourse::GapCategoryList() const { return SlotAs<LUMNavGapCategoryList>(List(LUMNavCourseSlot::GapCategoryList)); }
LUMNavGridCategoryList* LUMNavCourse::GridCategoryList() const { return SlotAs<LUMNavGridCategoryList>(List(LUMNavCourseSlot::GridCategoryList)); }
LUMNavArticCategoryList* LUMNavCourse::ArticCategoryList() const { return SlotAs<LUMNavArticCategoryList>(List(LUMNavCourseSlot::ArticCategoryList)); }
LUMNavReportList* LUMNavCourse::ReportList() const { return SlotAs<LUMNavReportList>(List(LUMNavCourseSlot::ReportList)); }


void LUMNavCourse::SlotPrune(LUMNavCourseSlot eSlot)
{
    LUMNavItem* p = ListItem(eSlot);
    if (p == nullptr)
        return;
    SlotSet(eSlot, LUMNavPtr());
    Delete(p);
    pNavTreeView->Retire(p);
}

void LUMNavCourse::Prune()
{
    ContextImagesClear();
    pCourse->Prune();
    for (LUMNavCourseSlot e : kPruneOrder)
        SlotPrune(e);
}

void LUMNavCourse::RefreshCourse()
{
    if (ChildCount() != 0)
        return;
    for (const ListRow& r : kListRows) {
        if (!r.pWanted(*this))
            continue;
        LUMNavPtr t = r.pCreate(*this);
        LUMNavItem* p = t.Item();
        if (p == nullptr)
            continue;
        SlotSet(r.eSlot, t);
        AddLast(p);
        p->InitFields();
    }
}

bool LUMNavCourse::SelectionWithin(LUMNavItem* pList) const
{
    // Without the tree's window nothing is known of its selection: the
    // list is taken to hold it.
    if (pNavTreeView == nullptr || pNavTreeView->CachedHandle() == nullptr)
        return true;
    QLXDlgTreeViewItem* pItem = pNavTreeView->Selected();
    if (pItem == nullptr || pList == nullptr)
        return pItem == nullptr;
    for (LUMNavItem* p = dynamic_cast<LUMNavItem*>(pItem->NavItem()); p != nullptr; p = p->Parent())
        if (p == pList)
            return true;
    return false;
}

void LUMNavCourse::RefreshList(LUMNavCourseSlot eSlot, bool bSelect, const std::function<void(LUMNavItem*)>& fPrune,
                               const std::function<LUMNavPtr(LUMNavCourse&)>& fCreate)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    // The list is selected over its rebuilding only when the selection lies
    // in it (its node goes); a node selected elsewhere (the course itself,
    // after an import) stays selected, and its pane with it.
    if (bSelect && !SelectionWithin(ListItem(eSlot)))
        bSelect = false;
    if (bSelect)
        rMain.ItemSelect(ListItem(eSlot));
    bool bExpand = false;
    LUMNavItem* p = ListItem(eSlot);
    if (p != nullptr) {
        bExpand = p->Expanded();
        fPrune(p);
        p->InitFields();
    } else {
        LUMNavPtr t = fCreate(*this);
        p = t.Item();
        if (p == nullptr)
            return;
        SlotSet(eSlot, t);
        AddLast(p);
        p->InitFields();
    }
    pNavTreeView->Expand(p, bExpand);
    if (bSelect)
        rMain.ItemSelect(p);
}

void LUMNavCourse::AssignArticNumbers() {}
void LUMNavCourse::AssignCurrNumbers() {}
void LUMNavCourse::AssignAsgnNumbers() {}
void LUMNavCourse::AssignGapNumbers() {}
void LUMNavCourse::AssignGridNumbers() {}
void LUMNavCourse::AssignRuleNumbers() {}

bool LUMNavCourse::WriteProtectAsgnList(bool bProtect)
{
    return pCourse->AsgnListWriteProtectSet(bProtect);
}

bool LUMNavCourse::EditFlagBegin(const TCHAR* pMessage)
{
    if (pLUMTRAKNotification == nullptr)
        return true;
    if (!pLUMTRAKNotification->QLXLUMTRAKEdit(true, pMessage))
        return false;
    gEditFlagHeld = true;
    return true;
}

void LUMNavCourse::EditFlagSync() noexcept
{
    if (!gEditFlagHeld || pLastSelected != nullptr)
        return;
    gEditFlagHeld = false;
    if (pLUMTRAKNotification != nullptr)
        QLXRunLogged(TEXT("LUMNavCourse::Select()"), [] { pLUMTRAKNotification->QLXLUMTRAKEdit(false, nullptr); });
}

bool LUMNavCourse::EditFlagHeld() noexcept
{
    return gEditFlagHeld;
}

void LUMNavCourse::SelectNone()
{
    LUMNavMain().ItemSelect(nullptr);
}

// Selection ------------------------------------------------------------------

void LUMNavCourse::Select(bool bSelected)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    if (bSelected) {
        try {
            LUMNavOpenAbove(this);
            Select(this);
        } catch (QLXError* pError) {
            // Shown here: the tree's notification must not end the main
            // window's loop.  The selection goes back to the course that is
            // still open (its save failed), else to the course list.
            LUMNavItem* pBack = pLastSelected != nullptr ? static_cast<LUMNavItem*>(pLastSelected) : Parent();
            if (pLastSelected != this && pCourse->LoadDamaged()) {
                // A file found damaged only now, past its header, is told of
                // as the list tells of a damaged header (one plain box per
                // file and session) and leaves the list once this
                // notification is over.
                rMain.ItemSelect(pBack);
                LUMNavCourseDamaged(pCourse->PathName().c_str(), pError);
                pNavTreeView->DropDamagedLater();
                return;
            }
            QLXErrorDisplay(pError);
            QLXErrorEnd(pError);
            rMain.ItemSelect(pBack);
            return;
        }
        rMain.ItemSelect(true, this);
        rMain.FindRefresh();
        rMain.FindEnable(false);
    }
    rMain.Enable(bSelected, NavPtr());
}

bool LUMNavCourse::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ValueGet();
    if (rMain.SelectAllowed(pNewItem)) {
        if (!rMain.PaneCheck(this))
            return true;
    }
    rMain.CourseUnlockItem(pNewItem);
    return false;
}

void LUMNavCourse::Open()
{
    bool bLocked = false;
    try {
        pCourse->Load(true, false);
        RefreshCourse();
        if (pCourse->IsReadOnly())
            bLocked = pCourse->LockAccessReadOnlyRetry(true);
        else
            bLocked = pCourse->LockAccessRetry(-1);
        if (!bLocked)
            throw new QLXFatalError(TEXT("LUMNavCourse::Select()"), TEXT("Unable to lock file: %s"),
                                    pCourse->PathName().c_str());
        lumtrak7Update(this, false);
    } catch (...) {
        // Nothing of the failed opening stays: no lock, no held file, no records, no lists.
        QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] {
            if (bLocked)
                pCourse->UnlockAccess();
        });
        QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] { Prune(); });
        QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] { pCourse->CloseFileHeldOpen(); });
        QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] { pNavTreeView->Expand(this, false); });
        throw;
    }
}

void LUMNavCourse::Close(bool bSave)
{
    LUMTRAKCourse& c = *pCourse;
    if (c.IsReadOnly() || !bSave) {
        Trace(TEXT("LUMNavCourse::Select(): CloseFileHeldOpen: %s"), c.PathName().c_str());
        c.CloseFileHeldOpen();
    } else {
        Trace(TEXT("LUMNavCourse::Select(): LockAccessAlways: %s"), c.PathName().c_str());
        c.LockAccessAlways();
        try {
            Trace(TEXT("LUMNavCourse::Select(): CloseFileHeldOpen: %s"), c.PathName().c_str());
            c.CloseFileHeldOpen();
            Trace(TEXT("LUMNavCourse::Select(): Save: %s"), c.PathName().c_str());
            c.Save();
        } catch (...) {
            // The course stays open as it was: its lock, its held file, its
            // records and its subtree; leaving it again retries the save.
            QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] { c.UnlockAccess(); });
            QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] { c.StreamCreate(); });
            throw;
        }
        Trace(TEXT("LUMNavCourse::Select(): UnlockAccess: %s"), c.PathName().c_str());
        c.UnlockAccess();
    }
    pLastSelected = nullptr;
    pNavTreeView->Expand(this, false);
    // the lock held since opening; at a count of 0 the lock file goes
    c.UnlockAccess();
    Prune();
    pNavTreeView->Expand(this, false);
    LUMNavMain().UndoPush(nullptr);
}

void LUMNavCourse::TitleUpdate()
{
    if (pLUMNavMainWindow == nullptr)
        return;
    QLXString t = LUMNavTitlePrefix();
    if (pLastSelected != nullptr) {
        if (LUMNavWarehouse()) {
            if (LUMNavYear* pYear = LUMNavYear::CurrentYear(false)) {
                t += pYear->Label();
                t += TEXT(": ");
            }
        }
        t += pLastSelected->Label();
        if (pLastSelected->pCourse->IsReadOnly())
            t += TEXT(" (Read Only)");
    } else {
        t += LUMNavTitleNone();
    }
    pLUMNavMainWindow->TitleSet(t.c_str());
}

void LUMNavCourse::Select(LUMNavCourse* pNew)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    // Closing when nothing is open touches no file: no bracket, no tool-tip lock.
    if (pNew == nullptr && pLastSelected == nullptr) {
        TitleUpdate();
        EditFlagSync();
        return;
    }
    Trace(TEXT("LUMNavCourse::Select(%s) ..."), pNew != nullptr ? pNew->Label() : TEXT("NULL"));
    lumtrakAtomicFile(true, TEXT("LUMNavCourse::Select()"));
    bool bToolTip = false;
    // The course closed here; in command-line mode its closing ends the program.
    LUMTRAKCourse* pClosed = nullptr;
    try {
        rMain.ToolTipLock(true, 60);
        bToolTip = true;
        if (pNew != nullptr && !gEditFlagHeld && !EditFlagBegin(TEXT("Unexpected Error Attempting to Edit Course")))
            throw new QLXFatalError(TEXT("LUMNavCourse::Select()"), TEXT("Unable to set edit flag"));
        LUMNavCourse* pOld = pLastSelected;
        if (pOld != nullptr && pOld != pNew) {
            pOld->Close(true);
            pClosed = pOld->pCourse;
        }
        if (pNew != nullptr) {
            if (pNew != pOld)
                pNew->Open();
            pNew->pNavTreeView->Expand(pNew, true);
            rMain.CourseUnlock(pNew->pCourse);
        }
        pLastSelected = pNew;
        bToolTip = false;
        rMain.ToolTipLock(false, 0);
    } catch (...) {
        // Every resource taken for this selection goes back: the main
        // window's pre-lock of the new course, the tool-tip lock (when it was
        // taken), the write bracket, and the edit flag unless a course is open.
        if (pNew != nullptr && pNew != pLastSelected)
            QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] { rMain.CourseUnlock(pNew->pCourse); });
        if (bToolTip)
            QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] { rMain.ToolTipLock(false, 0); });
        lumtrakAtomicFile(false, TEXT("LUMNavCourse::Select()"));
        Trace(TEXT("... LUMNavCourse::Select(%s) failed"), pNew != nullptr ? pNew->Label() : TEXT("NULL"));
        EditFlagSync();
        QLXRunLogged(TEXT("LUMNavCourse::Select()"), [] { TitleUpdate(); });
        if (pClosed != nullptr && lumtrakSelectedFile != nullptr)
            QLXRunLogged(TEXT("LUMNavCourse::Select()"), [&] { rMain.CheckExit(pClosed); });
        throw;
    }
    lumtrakAtomicFile(false, TEXT("LUMNavCourse::Select()"));
    Trace(TEXT("... LUMNavCourse::Select(%s)"), pNew != nullptr ? pNew->Label() : TEXT("NULL"));
    TitleUpdate();
    EditFlagSync();
    // Outside the file bracket and the tool-tip lock: the main window may
    // ask where the file goes and move it.
    if (pClosed != nullptr && lumtrakSelectedFile != nullptr)
        rMain.CheckExit(pClosed);
}

void LUMNavCourse::SaveSelected()
{
    lumtrakAtomicFile(true, TEXT("LUMNavCourse::SaveSelected()"));
    try {
        if (pLastSelected == nullptr)
            throw new QLXFatalError(TEXT("LUMNavCourse::SaveSelected()"), TEXT("No Course Selected"));
        LUMTRAKCourse& c = *pLastSelected->pCourse;
        c.CloseFileHeldOpen();
        try {
            c.Save();
        } catch (...) {
            QLXRunLogged(TEXT("LUMNavCourse::SaveSelected()"), [&] { c.StreamCreate(); });
            throw;
        }
        c.StreamCreate();
    } catch (...) {
        lumtrakAtomicFile(false, TEXT("LUMNavCourse::SaveSelected()"));
        throw;
    }
    lumtrakAtomicFile(false, TEXT("LUMNavCourse::SaveSelected()"));
    // The title names the course as saved: a rename shows at once.
    TitleUpdate();
}

// Deleting -------------------------------------------------------------------

void LUMNavCourse::Delete()
{
    LUMNavMainWindow& rMain = LUMNavMain();
    const std::wstring tText = std::wstring(L"Are you sure that you want to delete this course and all ") +
                               L"assessments that it contains?\r" + L"This command can not be undone!!!\r" + L"\r" +
                               L"    " + pCourse->hdr.Course.tId.Get() + L", " + pCourse->hdr.Course.tName.Get();
    if (QLXMessageBox(rMain.Window(), tText.c_str(), TEXT("LUMTRAK: Confirm Course Deletion"),
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        rMain.Enable(true, NavPtr());
        return;
    }
    const QLXString tPath = pCourse->PathName();
    if (pLastSelected == this) {
        // Closed without saving: the held file, the lock and its file, the
        // open-course pointer, the edit flag and the undo stack all go first,
        // so nothing holds the file when it moves and nothing saves it later.
        lumtrakAtomicFile(true, TEXT("LUMNavCourse::Delete()"));
        try {
            Close(false);
        } catch (...) {
            lumtrakAtomicFile(false, TEXT("LUMNavCourse::Delete()"));
            throw;
        }
        lumtrakAtomicFile(false, TEXT("LUMNavCourse::Delete()"));
        TitleUpdate();
        EditFlagSync();
    } else {
        Prune();
    }
    LUMNavItem::Delete();
    pNavTreeView->Retire(this);
    if (!QLXWinFile::Exists(tPath.c_str()))
        throw new QLXFatalError(TEXT("LUMNavCourse::Delete()"), TEXT("File Does Not Exist: %s"), tPath.c_str());
    try {
        pCourse->MoveToBackup();
    } catch (QLXError* pError) {
        QLXErrorDisplay(pError);
        QLXErrorEnd(pError);
    }
}
