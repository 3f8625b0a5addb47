/*
 * Moves checked students, with their grades, from the current course to a target course whose task
 * and assignment lists match. MoveStudents loads the target, compares the lists and runs the
 * dialog, whose Move button calls MoveOneStudent for the checked rows. That function first adds a
 * copy to the target, then selects the original's node in the main window and deletes it there,
 * and takes the copy back if the original could not leave. Move saves the target once after a
 * round that moved someone, and the caller learns of it through pMoved. The target's file and
 * records are released when MoveStudents ends.
 */
#include "panes/DlgMoveStudents.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgButton.h"
#include "lists/LUMListView.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"

namespace {

// When set, it is called after the copy has joined the target and before the source is touched; an
// exception from it takes the same way back as a real failure at that point.
MoveStudentFault pMoveFault = nullptr;

// The 8-bit form of a row's text lives as long as the program.
std::string sMoveRowTextA;

bool IsNodeOf(LUMNavItem* pNode, const LUMTRAKStudent* pStudent) noexcept
{
    // The selection type is tested first, because the static_cast is valid for a student node
    // only.
    return pNode != nullptr && pNode->SelectionType() == selLUMNavStudent &&
           static_cast<LUMNavStudent*>(pNode)->Student() == pStudent;
}

// The target's file closed and its records freed, whatever ends the move.
class MoveTargetRelease {
public:
    explicit MoveTargetRelease(LUMTRAKCourse* p) noexcept : pTarget(p) {}
    ~MoveTargetRelease()
    {
        // Run through QLXRunLogged, since an exception that leaves a destructor ends the program.
        QLXRunLogged(TEXT("MoveTargetRelease::~MoveTargetRelease()"), [&] { pTarget->CloseFileHeldOpen(); });
        pTarget->Prune();
    }
    MoveTargetRelease(const MoveTargetRelease&) = delete;
    MoveTargetRelease& operator=(const MoveTargetRelease&) = delete;

private:
    // Not owned: the course is closed and pruned here but not deleted.
    LUMTRAKCourse* pTarget;
};

// Records pushed while a student leaves the source are destroyed: the move's
// own record restores both courses.
class MoveUndoSuspend {
public:
    explicit MoveUndoSuspend(DlgUndoSink& r) : rMain(r) { rMain.UndoStack().UndoSuspend(true); }
    ~MoveUndoSuspend() { rMain.UndoStack().UndoSuspend(false); }
    MoveUndoSuspend(const MoveUndoSuspend&) = delete;
    MoveUndoSuspend& operator=(const MoveUndoSuspend&) = delete;

private:
    DlgUndoSink& rMain;
};

} // namespace

MoveStudentFault MoveStudentFaultSet(MoveStudentFault pHook) noexcept
{
    MoveStudentFault pOld = pMoveFault;
    pMoveFault = pHook;
    // The former hook is returned so that the caller can put it back.
    return pOld;
}

bool MoveTaskListsMatch(const LUMTRAKCourse& rSource, const LUMTRAKCourse& rTarget)
{
    if (rSource.vTasks.size() != rTarget.vTasks.size())
        return false;
    // Compared position by position, with heading flag and exact description: the tasks A, B
    // against B, A already fail at index 0.
    for (size_t i = 0; i < rSource.vTasks.size(); ++i) {
        const LUMTRAKTask::Data& a = rSource.vTasks[i]->d;
        const LUMTRAKTask::Data& b = rTarget.vTasks[i]->d;
        if (a.bHeading != b.bHeading || a.tDescription.Get() != b.tDescription.Get())
            return false;
    }
    return true;
}

// Grades travel by position: the n-th element's grade becomes the target's
// n-th element's, so both lists must name the same assignments in one order.
bool MoveAsgnListsMatch(const LUMTRAKCourse& rSource, const LUMTRAKCourse& rTarget)
{
    if (rSource.vAsgnElems.size() != rTarget.vAsgnElems.size())
        return false;
    for (size_t i = 0; i < rSource.vAsgnElems.size(); ++i)
        if (_wcsicmp(rSource.vAsgnElems[i]->d.tId.Get().c_str(), rTarget.vAsgnElems[i]->d.tId.Get().c_str()) != 0)
            return false;
    return true;
}

void MoveStudents(LUMTRAKCourse* pTarget, bool* pMoved)
{
    static const TCHAR kLocation[] = TEXT("MoveStudents()");
    if (pMoved == nullptr || pTarget == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pTarget==NULL"));
    *pMoved = false;
    LUMTRAKCourse* pSource = LUMNavCourse::CurrentCourse(true);
    // Stands before Load, so that a load that throws still has the file closed and the records
    // freed.
    MoveTargetRelease release(pTarget);
    pTarget->Load(true, false);
    if (!MoveTaskListsMatch(*pSource, *pTarget)) {
        QLXAppErrorBox(TEXT("Course Task Lists Do Not Match"));
        return;
    }
    if (!MoveAsgnListsMatch(*pSource, *pTarget)) {
        QLXAppErrorBox(TEXT("Course Assignment Lists Do Not Match"));
        return;
    }
    // Declared after the release object and therefore destroyed before it, while the target's
    // records still exist.
    DlgMoveStudentsMatchingTasks dialog(pSource, pTarget, pMoved);
    dialog.Run();
}

// Returns false, after a message, if the id is already in the target or the student's node cannot
// be selected; other failures are thrown. In both false cases the source is unchanged.
bool MoveOneStudent(LUMTRAKCourse* pSource, LUMTRAKStudent* pStudent, LUMTRAKCourse* pTarget)
{
    static const TCHAR kLocation[] = TEXT("MoveOneStudent()");
    if (DlgMainSelection() == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pDlgLUMTRAK==NULL"));
    // Copied out because pStudent is deleted further down, while the messages and the catch block
    // still need the texts.
    const std::wstring wName = pStudent->d.tName.Get();
    const std::wstring wId = pStudent->d.tId.Get();
    if (pTarget->FindStudent(wId.c_str()) != nullptr) {
        QLXAppErrorBox(TEXT("Student with Id Already Exists in Course: %s, %s"), QLXStringFromW(wName).c_str(),
                       QLXStringFromW(wId).c_str());
        return false;
    }
    LUMTRAKStudent::Data tCopy;
    LUMTRAKStudent::DataCopy(tCopy, pStudent->d);
    // Cleared so that the copy does not carry the source's record id into the target.
    tCopy.uRecordId = 0;
    auto pNew = std::make_unique<LUMTRAKStudent>(*pTarget, tCopy, nullptr, 0);
    {
        uint8_t* pBuffer = nullptr;
        size_t iSize = 0;
        pStudent->AssessSave(*pSource, pBuffer, iSize);
        // Takes over the buffer at once, so that it is freed even if AssessRestore throws.
        std::unique_ptr<uint8_t[]> pOwned(pBuffer);
        pNew->AssessRestore(*pTarget, pBuffer, iSize);
    }
    // Kept as a plain pointer because release() gives the ownership away, and leaveTarget needs
    // the student later.
    LUMTRAKStudent* pJoined = pNew.get();
    pTarget->Add(pNew.release());
    // Until it has left the source, the student is taken out of the target
    // again on every failure: it is never in both courses.
    auto leaveTarget = [&]() noexcept {
        QLXRunLogged(TEXT("MoveOneStudent()"), [&] { pTarget->Delete(pJoined); });
        // Delete takes the student out of the course; the object itself is freed here. The same
        // two steps apply to the source student below.
        delete pJoined;
    };
    try {
        if (pMoveFault != nullptr)
            pMoveFault(*pStudent);
        DlgSelection& rMain = *DlgMainSelection();
        MoveUndoSuspend suspend(*DlgMainUndoSink());
        LUMNavItem* pBefore = rMain.CurrentSelection().Item();
        // Worked out before the deletion, after which the student's node can no longer be asked.
        const bool bBeforeMoved = IsNodeOf(pBefore, pStudent);
        rMain.StudentSelect(pStudent);
        // ItemDelete takes no argument and acts on the selection, so the selection must be proved
        // to be this student before it is called.
        if (!IsNodeOf(rMain.SelectedItem(), pStudent)) {
            // The node shown refused to be left: nothing else is deleted.
            leaveTarget();
            QLXAppErrorBox(TEXT("Student Not Moved, Its Entry Could Not Be Selected: %s, %s"),
                           QLXStringFromW(wName).c_str(), QLXStringFromW(wId).c_str());
            return false;
        }
        DlgMainCommandState()->ItemDelete();
        delete pStudent;
        // If the student's own node was selected before, it is gone now, and the student list is
        // selected in its place; otherwise the selection goes back to where it was.
        if (bBeforeMoved || pBefore == nullptr) {
            LUMNavCourse* pCourse = LUMNavCourse::pLastSelected;
            if (pCourse != nullptr && pCourse->StudentList() != nullptr)
                rMain.ItemSelect(pCourse->StudentList());
        } else {
            rMain.ItemSelect(pBefore);
        }
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(kLocation, TEXT("Uncaught exception"));
        // If the student has already left the source, the copy in the target is the remaining one
        // and must stay; this is the case when ItemSelect throws after the deletion.
        if (pSource->FindStudent(wId.c_str()) != nullptr)
            leaveTarget();
        throw pError;
    }
    return true;
}

// The list ------------------------------------------------------------------

DlgMoveStudentList::DlgMoveStudentList(LUMTRAKCourse* pCourse) : QLXDlgListView(40, 8), pSource(pCourse)
{
    pName = TEXT("DlgMoveStudentList");
    // List mode, no columns: Notify answers every text request.
    tItem.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
}

std::wstring DlgMoveStudentList::RowText(size_t iStudent) const
{
    // A negative row value becomes a huge size_t, so this one test covers it as well and yields an
    // empty text.
    if (pSource == nullptr || iStudent >= pSource->vStudents.size())
        return std::wstring();
    const LUMTRAKStudent::Data& d = pSource->vStudents[iStudent]->d;
    return d.tName.Get() + L" - " + d.tId.Get();
}

LRESULT DlgMoveStudentList::Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->code == LVN_GETDISPINFOW) {
        auto* pInfo = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        if ((pInfo->item.mask & LVIF_TEXT) != 0) {
            const std::wstring w = RowText(static_cast<size_t>(Item(pInfo->item.iItem)));
            // Static because the control reads the text after Notify has returned; the next
            // request overwrites it.
            static wchar_t wRowText[256];
            QLXStrCopy(wRowText, 256, w.c_str());
            pInfo->item.pszText = wRowText;
        }
        if (pHandled != nullptr)
            *pHandled = true;
        return 0;
    }
    if (pHeader != nullptr && pHeader->code == LVN_GETDISPINFOA) {
        auto* pInfo = reinterpret_cast<NMLVDISPINFOA*>(lParam);
        if ((pInfo->item.mask & LVIF_TEXT) != 0) {
            std::wstring w = RowText(static_cast<size_t>(Item(pInfo->item.iItem)));
            // Cut to the 255 characters that the wide buffer above has room for beside its
            // terminator.
            if (w.size() > 255)
                w.resize(255);
            sMoveRowTextA = QLXStringToANSI(w);
            pInfo->item.pszText = const_cast<char*>(sMoveRowTextA.c_str());
        }
        if (pHandled != nullptr)
            *pHandled = true;
        return 0;
    }
    return QLXDlgListView::Notify(hWnd, uMsg, wParam, lParam, pHandled);
}

TCHAR** DlgMoveStudentList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    // Supplies no text, since the rows get theirs through Notify.
    QLXAppDebug(TEXT("%s: %d"), TEXT("DlgMoveStudentList::DisplayFields()"), static_cast<int>(iData));
    return ppText;
}

// The dialog ----------------------------------------------------------------

namespace {

class DlgMoveButton : public QLXDlgButton {
public:
    explicit DlgMoveButton(DlgMoveStudentsMatchingTasks* p) : QLXDlgButton(TEXT("Move")), pDialog(p) {}
    void Click() override { pDialog->Move(); }

private:
    DlgMoveStudentsMatchingTasks* pDialog;
};

} // namespace

DlgMoveStudentsMatchingTasks::DlgMoveStudentsMatchingTasks(LUMTRAKCourse* pFrom, LUMTRAKCourse* pTo, bool* pFlag)
    : QLXDlg(TEXT("Move Students to New Course"), pLUMTRAKMainWindow), pSource(pFrom), pTarget(pTo), pMoved(pFlag)
{
}

void DlgMoveStudentsMatchingTasks::Init()
{
    pList = new DlgMoveStudentList(pSource);
    Add(0, 0, pList);
    Add(8, 0, new DlgMoveButton(this));
    Add(8, 12, new QLXDlgButtonClose(TEXT("Close"), 0));
    QLXDlg::Init();
}

void DlgMoveStudentsMatchingTasks::InitFields()
{
    QLXDlg::InitFields();
    DlgCenterOverMain(this);
    // Works on the list's window, so it waits until the fields are initialized.
    ListFill();
}

void DlgMoveStudentsMatchingTasks::ListFill()
{
    pList->CheckBoxSet(true);
    QLXRedrawHold tRedraw(pList->LiveHandle());
    pList->ItemClear(true);
    // Rows are appended in the order of vStudents, so that row i stands for student i; Move relies
    // on this.
    for (size_t i = 0; i < pSource->vStudents.size(); ++i)
        pList->ItemAppend(static_cast<LPARAM>(i));
}

void DlgMoveStudentsMatchingTasks::Move()
{
    int iMoved = 0;
    const int iRows = pList->ItemCount();
    // Runs from the end, because removing a student shifts the ones behind it. With rows 1 and 3
    // checked, 3 goes first and student 1 keeps its index; upwards, removing 1 would turn student
    // 3 into 2 while its check stays on row 3.
    for (int i = static_cast<int>(pSource->vStudents.size()) - 1; i >= 0; --i) {
        if (i >= iRows || !pList->StudentChecked(i))
            continue;
        try {
            if (MoveOneStudent(pSource, pSource->vStudents[static_cast<size_t>(i)], pTarget))
                ++iMoved;
        } catch (...) {
            // This student stays in the source; the others still move.
            QLXError* pError = QLXErrorCurrent(TEXT("DlgMoveStudentsMatchingTasks::Move()"), TEXT("Uncaught exception"));
            QLXErrorDisplay(pError);
            QLXErrorEnd(pError);
        }
    }
    // One save serves the whole round. A later round that moves nobody leaves the flag set, so it
    // speaks for the dialog as a whole.
    if (iMoved > 0) {
        *pMoved = true;
        pTarget->CloseFileHeldOpen();
        pTarget->Save();
        pTarget->StreamCreate();
    }
    // The indexes have shifted after a move, so the rows are built anew before the button can be
    // used again.
    ListFill();
    if (Handle() != nullptr)
        ::SetFocus(Handle());
}
