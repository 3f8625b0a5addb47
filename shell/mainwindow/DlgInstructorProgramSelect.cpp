/*
 * Lets the user tick course files, grouped by instructor, and optionally curriculum frameworks,
 * then passes the choice to callbacks held in one file-wide seam. Init creates the controls, and
 * InitFields fills them from the children of the main window's current selection and the *.lum
 * files in each instructor's folder. ValueGet copies the ticks into vTicked and vFrameworks, which
 * Validate, CourseSetsUpdate and CoursesCollect work from. The tree items and the framework list
 * own the loaded courses, so the chosen pointers are valid only as long as those exist.
 */
#include "shell/mainwindow/DlgInstructorProgramSelect.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavYear.h"
#include "shell/mainwindow/DlgCentre.h"

namespace {

DlgInstructorProgramSeam tProgramSeam;

// Opens the set-name dialog and, for an accepted name, has the report module save the choice.
class DlgInstructorProgramSelectSave : public QLXDlgButton {
public:
    explicit DlgInstructorProgramSelectSave(DlgInstructorProgramSelect* pOwner)
        : QLXDlgButton(TEXT("Save Instructor Program Set ...")), pSelect(pOwner)
    {
    }
    void Click() override
    {
        // The ticks are read first because CourseSetsUpdate uses vTicked as it stands. A Run
        // result of 0 is Cancel, and a true Validate means the name was refused; both leave the
        // course sets untouched.
        pSelect->ValueGet();
        DlgInstructorCourseSetName dlg;
        if (dlg.Run() == 0 || dlg.Validate())
            return;
        pSelect->CourseSetsUpdate();
        if (tProgramSeam.pSave != nullptr)
            tProgramSeam.pSave(*pSelect, dlg.Name());
    }

private:
    DlgInstructorProgramSelect* pSelect;
};

} // namespace

DlgInstructorProgramSeam DlgInstructorProgramSeamSet(const DlgInstructorProgramSeam& tSeam) noexcept
{
    DlgInstructorProgramSeam tOld = tProgramSeam;
    tProgramSeam = tSeam;
    return tOld;
}

DlgInstructorCourseSetName::DlgInstructorCourseSetName() : QLXDlg(TEXT("Instructor Course Set Name ...")) {}

void DlgInstructorCourseSetName::Init()
{
    AddLabeled(0, 0, TEXT("Name: "), new QLXDlgString(tName, NameChars, NameChars));
    Add(2, 0, new QLXDlgButtonEnd(TEXT("Save"), 1));
    Add(2, 11, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

void DlgInstructorCourseSetName::NameSet(const TCHAR* pName)
{
    QLXStrCopy(tName, QLXCount(tName), pName);
}

bool DlgInstructorCourseSetName::Validate()
{
    // Trimmed through a copy and written back, so Name() later returns the checked text: "  Set A
    // " becomes "Set A", and a name of blanks alone becomes empty and is refused below.
    QLXString t = tName;
    QLXStr::Trim(t);
    NameSet(t.c_str());
    if (tName[0] == 0) {
        pQLXApp->Error(TEXT("No Name Specified"));
        return true;
    }
    if (!QLXWinFile::IsLegalFileName(tName)) {
        pQLXApp->Error(TEXT("Not a Legal File Name: '%s'"), tName);
        return true;
    }
    return false;
}

// The tree owns its items once they are in it.
DlgInstructorItem::~DlgInstructorItem() = default;

const TCHAR* DlgInstructorItem::Label()
{
    return pInstructor->Label();
}

DlgCourseFileItem::DlgCourseFileItem(DlgInstructorItem* pOwner, const TCHAR* pPath)
    : pInstructorItem(pOwner), sPath(pPath)
{
    std::unique_ptr<LUMTRAKCourse> p(new LUMTRAKCourse(pPath));
    p->ShowProgressSet(false);
    p->Load(false, true);
    pCourse = p.release();
}

DlgCourseFileItem::~DlgCourseFileItem()
{
    if (pCourse != nullptr)
        pCourse->Prune();
    delete pCourse;
}

const TCHAR* DlgCourseFileItem::Label()
{
    return pCourse->TitleString();
}

DlgFrameworkList::~DlgFrameworkList()
{
    for (LUMTRAKCourse* p : vCourses) {
        p->Prune();
        delete p;
    }
}

void DlgFrameworkList::Fill()
{
    const QLXString tFolder = QLXWinFile::PathSplice(lumtrakPathToTaskList(), TEXT("Curriculum Frameworks"));
    QLXFileList list(QLXWinFile::PathSplice(tFolder, TEXT("*.lum")).c_str());
    list.Rebuild();
    list.Sort();
    for (int i = 0; i < list.Count(); ++i) {
        const QLXString tPath = list.Element(i);
        std::unique_ptr<LUMTRAKCourse> p(new LUMTRAKCourse(tPath.c_str()));
        p->ShowProgressSet(false);
        // A failed load is pruned here, before the unique_ptr deletes the course. Courses loaded
        // earlier are already in vCourses and are freed by the list's destructor.
        try {
            p->Load(true, true);
        } catch (...) {
            p->Prune();
            throw;
        }
        vCourses.push_back(p.release());
        // The row carries a position in vCourses, not a pointer: the third framework gets 2.
        // DisplayFields and ValueGet turn it back into a course, so vCourses must not be reordered
        // or shortened while rows exist.
        ItemAppend(static_cast<LPARAM>(vCourses.size() - 1));
    }
}

TCHAR** DlgFrameworkList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    const auto i = static_cast<size_t>(iData);
    // ppText[0] must have room for 4096 characters. An index past the end, or a negative one,
    // which the cast turns into a huge number, shows as empty text.
    QLXFormat(ppText[0], 4096, TEXT("%s"), i < vCourses.size() ? vCourses[i]->TitleString() : TEXT(""));
    return ppText;
}

void DlgTreeCheckBoxStyle(QLXDlgTreeView* pTree)
{
    pTree->CheckBoxesSet(true);
    pTree->HasButtonsSet(true);
}

DlgInstructorProgramSelect::DlgInstructorProgramSelect(const TCHAR* pTitle, bool bFrameworks)
    : QLXDlg(nullptr), sTitle(pTitle != nullptr ? pTitle : TEXT("")), bFrameworksWanted(bFrameworks ? 1 : 0)
{
    // The base is built without a title because sTitle does not exist yet at that point. The
    // base's pTitle then points into sTitle's buffer, so sTitle must not change while the dialog
    // uses it.
    this->pTitle = sTitle.c_str();
}

// The tree control deletes the items still in it.
DlgInstructorProgramSelect::~DlgInstructorProgramSelect() = default;

void DlgInstructorProgramSelect::Init()
{
    pTree = new QLXDlgTreeView(bFrameworksWanted ? 25 : 71, 10);
    DlgTreeCheckBoxStyle(pTree);
    Add(0, 0, pTree);
    if (bFrameworksWanted) {
        pFrameworks = new DlgFrameworkList();
        Add(0, 30, pFrameworks);
    }
    Add(10, 0, new QLXDlgButtonEnd(TEXT("Execute"), 1));
    Add(10, 11, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    Add(10, 21, new DlgInstructorProgramSelectSave(this));
    pCourseSet = new QLXDlgComboBox(2, &iCourseSet, 32, 10);
    Add(10, 56, pCourseSet);
    QLXDlg::Init();
}

void DlgInstructorProgramSelect::InitFields()
{
    QLXDlg::InitFields();
    DlgCentreOnMainWindow(Handle());
    LUMNavYear* pYear = pLUMNavMainWindow->CurrentSelection();
    TreeClear();
    // The selection type is what makes the downcast to an instructor valid; other kinds of child
    // are skipped.
    for (LUMNavItem* p : pYear->Children())
        if (p->NavPtr().eSelectionType == selLUMNavInstructor)
            InstructorAdd(static_cast<LUMNavInstructor*>(static_cast<LUMNavCourseList*>(p)));
    if (pFrameworks != nullptr) {
        pFrameworks->CheckBoxSet(true);
        pFrameworks->ColAppend(TEXT("Framework"));
        pFrameworks->Fill();
        pFrameworks->ColWidthSetMax(0);
    }
}

void DlgInstructorProgramSelect::InstructorAdd(LUMNavInstructor* pInstructor)
{
    auto* pItem = new DlgInstructorItem(pInstructor);
    // The instructor goes into the tree before its files, because they name it as their parent.
    pTree->Append(this, pItem, nullptr);
    vInstructors.push_back(pItem);
    QLXFileList list(QLXWinFile::PathSplice(pInstructor->Path(), TEXT("*.lum")).c_str());
    list.Rebuild();
    list.Sort();
    for (int i = 0; i < list.Count(); ++i) {
        auto* pCourse = new DlgCourseFileItem(pItem, list.Element(i));
        pTree->Append(this, pCourse, pItem);
        pItem->vChildren.push_back(pCourse);
    }
}

void DlgInstructorProgramSelect::TreeClear()
{
    for (DlgInstructorItem* p : vInstructors) {
        pTree->Delete(p);
        for (DlgCourseFileItem* q : p->vChildren)
            delete q;
        delete p;
    }
    // vTicked points at the items just deleted, so it is emptied with them, and the cleared flag
    // makes TickedCourses read the new tree.
    vInstructors.clear();
    vTicked.clear();
    bTickedRead = false;
}

void DlgInstructorProgramSelect::ValueGet()
{
    QLXDlg::ValueGet();
    // Without a live tree window the last ticks read stay as they were, so a caller can still ask
    // for them after the window has gone.
    if (pTree == nullptr || pTree->CachedHandle() == nullptr || !::IsWindow(pTree->CachedHandle()))
        return;
    vTicked.clear();
    for (DlgInstructorItem* pInstructor : vInstructors)
        for (DlgCourseFileItem* p : pInstructor->vChildren)
            if (pTree->CheckStateGet(p) == 1)
                vTicked.push_back(p);
    bTickedRead = true;
    vFrameworks.clear();
    if (pFrameworks != nullptr)
        for (int i = 0; i < pFrameworks->ItemCount(); ++i)
            if (pFrameworks->ItemChecked(i))
                vFrameworks.push_back(pFrameworks->Courses()[static_cast<size_t>(pFrameworks->Item(i))]);
}

std::vector<DlgCourseFileItem*> DlgInstructorProgramSelect::TickedCourses()
{
    if (!bTickedRead)
        ValueGet();
    return vTicked;
}

bool DlgInstructorProgramSelect::Validate()
{
    if (vFrameworks.empty() && bFrameworksWanted) {
        pQLXApp->Error(TEXT("No Frameworks Selected"));
        return true;
    }
    if (TickedCourses().empty()) {
        pQLXApp->Error(TEXT("No Courses Selected"));
        return true;
    }
    return false;
}

void DlgInstructorProgramSelect::CourseSetsUpdate()
{
    // Goes through every listed course, not just the ticked ones: with A ticked and B not, pSetAdd
    // gets A and pSetDelete gets B. Needs a ValueGet beforehand, since vTicked is not refreshed
    // here.
    for (DlgInstructorItem* pInstructor : vInstructors)
        for (DlgCourseFileItem* p : pInstructor->vChildren) {
            const bool bTicked = std::find(vTicked.begin(), vTicked.end(), p) != vTicked.end();
            auto* pFn = bTicked ? tProgramSeam.pSetAdd : tProgramSeam.pSetDelete;
            if (pFn != nullptr)
                pFn(pInstructor->pInstructor, p->sPath.c_str());
        }
}

void DlgInstructorProgramSelect::CoursesCollect()
{
    // Loops over the copy TickedCourses returns, so a pCollect that makes the dialog read its
    // ticks again does not disturb the loop.
    for (DlgCourseFileItem* p : TickedCourses())
        if (tProgramSeam.pCollect != nullptr)
            tProgramSeam.pCollect(*this, p->sPath.c_str());
}
