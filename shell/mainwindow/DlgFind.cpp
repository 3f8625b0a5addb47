#include "shell/mainwindow/DlgFind.h"

#include <map>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "framework/ui/QLXRedrawHold.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavYear.h"
#include "shell/mainwindow/DlgCentre.h"
#include "shell/mainwindow/DlgImportSteps.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

namespace {

const int kCellChars = 4096;
// Posted by the result list: the match of the row (wParam) is chosen.
const UINT kChooseMessage = WM_APP + 0x165;

// The progress window over the walk, closed on every path.
class FindProgress {
public:
    FindProgress() { QLXProgressTitle(TEXT("%s"), TEXT("LUMTRAK Find")); }
    ~FindProgress() { QLXProgressDone(); }
    FindProgress(const FindProgress&) = delete;
    FindProgress& operator=(const FindProgress&) = delete;
};

// The failure of an event is shown here: the find window stays open.
template <class F>
void Shown(F&& f)
{
    try {
        f();
    } catch (QLXError* pError) {
        QLXErrorDisplay(pError);
        QLXErrorEnd(pError);
    }
}

// The instructor label of a result row: its name, else its folder.
QLXString InstructorText(LUMNavInstructor* p)
{
    const TCHAR* pLabel = p->Label();
    return pLabel != nullptr && pLabel[0] != 0 ? QLXString(pLabel) : p->Folder();
}

// The find window while its search runs (the owner of the boxes it causes).
HWND gSearchingWindow = nullptr;

class SearchingWindow {
public:
    explicit SearchingWindow(HWND h) noexcept : hBefore(gSearchingWindow) { gSearchingWindow = h; }
    ~SearchingWindow() { gSearchingWindow = hBefore; }
    SearchingWindow(const SearchingWindow&) = delete;
    SearchingWindow& operator=(const SearchingWindow&) = delete;

private:
    HWND hBefore;
};

// The course file's matches appended to rFound; false, with nothing added,
// for a file that cannot be read: it is told of once (as the course lists
// tell of it) and the walk goes on over the other courses.
bool CourseFileMatches(LUMTRAKCourse& c, const wchar_t* pText, std::vector<LUMTRAKStudentRef>& rFound)
{
    const QLXString tPath = c.PathName();
    if (LUMNavCourseKnownDamaged(tPath.c_str()))
        return false;
    std::vector<LUMTRAKStudentRef> v;
    try {
        c.FindStudentsByNameInFile(pText, v);
    } catch (QLXError* pError) {
        // In front of the find window while it searches, so that it stays
        // in front of the main window.
        LUMNavCourseDamaged(tPath.c_str(), pError, gSearchingWindow);
        return false;
    }
    rFound.insert(rFound.end(), v.begin(), v.end());
    return true;
}

} // namespace

bool DlgFindCourseFile(const TCHAR* pPath, const wchar_t* pText, std::vector<LUMTRAKStudentRef>& rFound)
{
    LUMTRAKCourse c(pPath);
    c.ShowProgressSet(false);
    const size_t n = rFound.size();
    CourseFileMatches(c, pText, rFound);
    return rFound.size() != n;
}

bool DlgFindCourse(LUMNavCourse& rNode, const wchar_t* pText, std::vector<LUMTRAKStudentRef>& rFound)
{
    // The open course: its records as the panes left them, unsaved edits too.
    if (&rNode == LUMNavCourse::pLastSelected && rNode.Course() != nullptr)
        return rNode.Course()->FindStudentsByName(pText, rFound);
    return DlgFindCourseFile(rNode.PathName().c_str(), pText, rFound);
}

bool DlgFindFolder(const TCHAR* pFolder, const wchar_t* pText, std::vector<LUMTRAKStudentRef>& rFound)
{
    QLXFileList list(QLXWinFile::PathSplice(pFolder, TEXT("*.lum")).c_str());
    list.Rebuild();
    list.Sort();
    // Each file read once; its matches take the place its node would have.
    std::multimap<std::wstring, std::vector<LUMTRAKStudentRef>> mapByLabel;
    for (int i = 0; i < list.Count(); i++) {
        LUMTRAKCourse c(list.Element(i));
        c.ShowProgressSet(false);
        std::vector<LUMTRAKStudentRef> v;
        if (!CourseFileMatches(c, pText, v))
            continue;
        std::wstring tKey = LUMNavCourseLabel(c);
        QLXStringToLower(tKey.data());
        mapByLabel.emplace(std::move(tKey), std::move(v));
    }
    const size_t n = rFound.size();
    for (auto& e : mapByLabel)
        rFound.insert(rFound.end(), e.second.begin(), e.second.end());
    return rFound.size() != n;
}

// ---- the controls

DlgFindList::DlgFindList(DlgFind* pOwner) : QLXDlgListView(70, 8), pFind(pOwner) {}

TCHAR** DlgFindList::DisplayFields(TCHAR** ppText, LPARAM, int iRow)
{
    pFind->RowText(iRow, ppText);
    return ppText;
}

void DlgFindList::Selected(LPARAM, int iRow)
{
    // Selecting in the tree opens a course: not inside the row's drawing.
    if (iRow == pFind->iChosen || pFind->Handle() == nullptr)
        return;
    pFind->iChosen = iRow;
    ::PostMessage(pFind->Handle(), kChooseMessage, static_cast<WPARAM>(iRow), 0);
}

DlgFindSearch::DlgFindSearch(DlgFind* pOwner) : QLXDlgButton(TEXT("Find")), pFind(pOwner) {}

void DlgFindSearch::Click()
{
    Shown([&] { pFind->Search(); });
}

DlgFindName::DlgFindName(DlgFind* pOwner, TCHAR* pBuffer, int iLength, int iWidth)
    : QLXDlgString(pBuffer, iLength, iWidth), pFind(pOwner)
{
}

LRESULT DlgFindName::EditChange()
{
    // Only a change of the text counts: the dialog showing its own name
    // again (its start, a refresh) is none.
    const QLXString tBefore = pValue;
    ValueGet();
    if (tBefore != pValue)
        Shown([&] { pFind->NameChanged(); });
    return 1;
}

// ---- the dialog

DlgFind::DlgFind() : QLXDlg(TEXT("LUMTRAK Find"), nullptr, CW_USEDEFAULT, CW_USEDEFAULT) {}

DlgFind::~DlgFind() = default;

void DlgFind::Init()
{
    pName = new DlgFindName(this, tName, static_cast<int>(QLXCount(tName)), NameChars + 4);
    // Rows and columns: the name, the list below it, the buttons under the list.
    AddLabeled(0, 7, TEXT("Name: "), pName);
    pList = static_cast<DlgFindList*>(Add(2, 0, new DlgFindList(this)));
    pClose = static_cast<QLXDlgButton*>(Add(11, 0, new QLXDlgButtonClose(TEXT("Close"), IDCANCEL)));
    pSearch = static_cast<DlgFindSearch*>(Add(11, 12, new DlgFindSearch(this)));
    QLXDlg::Init();
}

void DlgFind::InitFields()
{
    QLXDlg::InitFields();
    InitAfterShow();
}

void DlgFind::InitAfterShow()
{
    pList->ColAppend(TEXT("Instructor"));
    pList->ColAppend(TEXT("Student                         "));
    pList->ColAppend(TEXT("Course                                   "));
    // Never placed yet (both 0): over the main window, as the other
    // dialogs open.
    if (pLUMTRAKConfiguration != nullptr &&
        (pLUMTRAKConfiguration->iFindPosX != 0 || pLUMTRAKConfiguration->iFindPosY != 0)) {
        int x = pLUMTRAKConfiguration->iFindPosX;
        int y = pLUMTRAKConfiguration->iFindPosY;
        PositionClamp(&x, &y);
        PositionSet(x, y);
    } else {
        DlgCentreOnMainWindow(Handle());
    }
    FindEnable(true);
}

void DlgFind::Term()
{
    if (Handle() != nullptr && pLUMTRAKConfiguration != nullptr) {
        int x = 0;
        int y = 0;
        PositionGet(&x, &y);
        pLUMTRAKConfiguration->iFindPosX = x;
        pLUMTRAKConfiguration->iFindPosY = y;
        pLUMTRAKConfiguration->Write();
    }
    QLXDlg::Term();
}

INT_PTR DlgFind::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kChooseMessage) {
        // A later row chosen meanwhile wins.
        if (static_cast<int>(wParam) == iChosen)
            Shown([&] { Choose(iChosen); });
        return TRUE;
    }
    return QLXDlg::DialogProc(hWnd, uMsg, wParam, lParam);
}

void DlgFind::FindEnable(bool bEnable)
{
    if (pSearch != nullptr && pSearch->Handle() != nullptr)
        pSearch->Enable(bEnable);
}

void DlgFind::Refresh()
{
    if (Handle() != nullptr)
        ValueSet(false);
}

void DlgFind::AddInstructor(LUMNavInstructor* pInstructor)
{
    vInstructors.push_back(pInstructor);
    if (vInstructors.size() != vStudentRef.size())
        throw new QLXFatalError(TEXT("DlgFind::AddInstructor()"), TEXT("vInstructors.size()!=vStudentRef.size()"));
}

LUMNavInstructor* DlgFind::Instructor(size_t iIndex) const
{
    if (iIndex >= vInstructors.size())
        throw new QLXFatalError(TEXT("DlgFind::Instructor()"), TEXT("iIndex>=vInstructors.size()"));
    return vInstructors[iIndex];
}

const LUMTRAKStudentRef& DlgFind::StudentRef(size_t iIndex) const
{
    if (iIndex >= vStudentRef.size())
        throw new QLXFatalError(TEXT("DlgFind::StudentRef()"), TEXT("iIndex>=vStudentRef.size()"));
    return vStudentRef[iIndex];
}

void DlgFind::ResultsClear()
{
    // The rows go with the matches they show.
    if (pList != nullptr && pList->Handle() != nullptr)
        pList->ItemClear(false);
    vStudentRef.clear();
    vInstructors.clear();
    iChosen = -1;
}

void DlgFind::ResultsShow()
{
    if (pList == nullptr || pList->Handle() == nullptr)
        return;
    // One paint for all the rows.
    QLXRedrawHold hold(pList->Handle());
    pList->ItemClear(false);
    iChosen = -1;
    for (size_t i = 0; i < vStudentRef.size(); ++i)
        pList->ItemAppend(static_cast<LPARAM>(i));
}

void DlgFind::Search()
{
    ValueGet();
    tSearch.tName.Set(QLXStringToW(tName).c_str());
    ResultsClear();
    // What is typed into the open course's pane belongs to the course first.
    if (pDlgLUMTRAK != nullptr) {
        PaneCommit();
        pDlgLUMTRAK->SelectCurrentCourse();
    } else if (pLUMNavMainWindow != nullptr) {
        pLUMNavMainWindow->ValueGet();
    }
    const std::wstring tText = tSearch.tName.Get();
    const SearchingWindow searching(Handle());
    FindProgress progress;
    if (LUMNavInstructor* pOpen = LUMNavInstructor::CurrentInstructor(false)) {
        SearchInstructor(pOpen, tText.c_str());
    } else {
        LUMNavYear* pYear = LUMNavYear::CurrentYear(true);
        for (unsigned i = 0; i < pYear->ChildCount(); ++i) {
            auto* pInstructor = dynamic_cast<LUMNavInstructor*>(pYear->Item(i));
            if (pInstructor == nullptr)
                continue;
            QLXProgress(static_cast<int>(i), static_cast<int>(pYear->ChildCount()), TEXT("%s"),
                        InstructorText(pInstructor).c_str());
            SearchInstructor(pInstructor, tText.c_str());
        }
    }
    ResultsShow();
}

void DlgFind::SearchInstructor(LUMNavInstructor* pInstructor, const wchar_t* pText)
{
    std::vector<LUMTRAKStudentRef> vFound;
    if (pInstructor->ChildCount() == 0) {
        // No course nodes: the tree is left as it is, the folder read.
        DlgFindFolder(pInstructor->Path().c_str(), pText, vFound);
    } else {
        for (unsigned i = 0; i < pInstructor->ChildCount(); ++i)
            if (auto* pCourse = dynamic_cast<LUMNavCourse*>(pInstructor->Item(i)))
                DlgFindCourse(*pCourse, pText, vFound);
    }
    for (const LUMTRAKStudentRef& r : vFound) {
        vStudentRef.push_back(r);
        AddInstructor(pInstructor);
    }
}

void DlgFind::Choose(int iRow)
{
    if (iRow < 0)
        return;
    LUMNavInstructor* pInstructor = Instructor(static_cast<size_t>(iRow));
    const LUMTRAKStudentRef& r = StudentRef(static_cast<size_t>(iRow));
    LUMNavMainWindow& rMain = LUMNavMain();
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->SelectCurrentCourse();
    // The instructor must still be one of the open year's.
    LUMNavYear* pYear = LUMNavYear::CurrentYear(false);
    bool bThere = false;
    for (unsigned i = 0; pYear != nullptr && i < pYear->ChildCount() && !bThere; ++i)
        bThere = pYear->Item(i) == pInstructor;
    if (!bThere)
        return;
    rMain.ItemSelect(pInstructor);
    bool bStudent = false;
    if (LUMNavInstructor::CurrentInstructor(false) == pInstructor) {
        const std::wstring tCourseId = r.h.Course.tId.Get();
        LUMNavCourse* pCourse = nullptr;
        for (unsigned i = 0; i < pInstructor->ChildCount() && pCourse == nullptr; ++i) {
            auto* p = dynamic_cast<LUMNavCourse*>(pInstructor->Item(i));
            if (p != nullptr && p->Course() != nullptr && p->Course()->hdr.Course.tId.Get() == tCourseId)
                pCourse = p;
        }
        if (pCourse != nullptr) {
            rMain.ItemSelect(pCourse);
            LUMNavStudentList* pStudents = LUMNavCourse::pLastSelected == pCourse ? pCourse->StudentList() : nullptr;
            const std::wstring tStudentId = r.d.tId.Get();
            for (unsigned i = 0; pStudents != nullptr && i < pStudents->ChildCount(); ++i) {
                auto* p = dynamic_cast<LUMNavStudent*>(pStudents->Item(i));
                if (p == nullptr || p->Student() == nullptr || p->Student()->d.tId.Get() != tStudentId)
                    continue;
                rMain.ItemSelect(p);
                bStudent = rMain.CurrentSelection().Item() == p;
                break;
            }
        }
    }
    // The instructor's course nodes are the tree's now: they stay.
    FindEnable(!bStudent);
}

void DlgFind::NameChanged()
{
    ResultsClear();
    ResultsShow();
    if (LUMNavYear* pYear = LUMNavYear::CurrentYear(false))
        LUMNavMain().ItemSelect(pYear);
    FindEnable(true);
}

void DlgFind::RowText(int iRow, TCHAR** ppText) const
{
    if (iRow < 0 || static_cast<size_t>(iRow) >= vStudentRef.size() || static_cast<size_t>(iRow) >= vInstructors.size()) {
        for (int i = 0; i < 3; ++i)
            ppText[i][0] = 0;
        return;
    }
    const LUMTRAKStudentRef& r = vStudentRef[static_cast<size_t>(iRow)];
    QLXFormat(ppText[0], kCellChars, TEXT("%s"), InstructorText(vInstructors[static_cast<size_t>(iRow)]).c_str());
    QLXFormat(ppText[1], kCellChars, TEXT("%s - %s"), QLXStringFromW(r.d.tName.Get()).c_str(),
              QLXStringFromW(r.d.tId.Get()).c_str());
    QLXFormat(ppText[2], kCellChars, TEXT("%s - %s"), QLXStringFromW(r.h.Course.tId.Get()).c_str(),
              QLXStringFromW(r.h.Course.tName.Get()).c_str());
}
