/*
 * Lets the user tick course files and frameworks, then starts the report chosen from the menu with
 * them. While the dialog is open the tick marks are the choice; SyncChecks turns them into the set
 * and back, and works only while the tree has its window. Execute therefore fills the set and the
 * framework objects before the dialog ends, and RunChooser checks and uses those afterwards. Named
 * sets are loaded into the ticks and saved from them.
 */
#include "reports/DlgInstructorProgramSelect.h"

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
#include "shell/services/LUMTRAKCourseProgress2.h"

namespace {

// The set-name box: a chosen name loads its set.
class DlgInstructorSetNames : public QLXDlgComboBox {
public:
    DlgInstructorSetNames(DlgInstructorProgramSelect* pOwner, int* pIndex)
        : QLXDlgComboBox(2, pIndex, 32, 10), pSelect(pOwner)
    {
    }
    void ChangeSelection() override { pSelect->SetNameChanged(); }

private:
    DlgInstructorProgramSelect* pSelect;
};

// "Execute": the choice goes into the set and the frameworks are collected
// while the controls still exist.  A choice that cannot be reported is said
// so and the dialog stays open to be corrected.
class DlgInstructorProgramExecute : public QLXDlgButtonEnd {
public:
    explicit DlgInstructorProgramExecute(DlgInstructorProgramSelect* pOwner)
        : QLXDlgButtonEnd(TEXT("Execute"), 1), pSelect(pOwner)
    {
    }
    void Click() override
    {
        // Validate judges the set and the framework objects, so they are brought up to date first.
        // The base Click comes last because it ends the dialog, after which SyncChecks finds no
        // tree window to read.
        pSelect->ExecuteClosing();
        if (pSelect->Validate())
            return;
        QLXDlgButtonEnd::Click();
    }

private:
    DlgInstructorProgramSelect* pSelect;
};

} // namespace

// Asks for a set name and saves the check marks under an accepted one.
class DlgInstructorProgramSelectSave : public QLXDlgButton {
public:
    explicit DlgInstructorProgramSelectSave(DlgInstructorProgramSelect* pOwner)
        : QLXDlgButton(TEXT("Save Instructor Program Set ...")), pSelect(pOwner)
    {
    }
    void Click() override
    {
        DlgInstructorCourseSetName dlg;
        // Cancel returns 0. The name is validated after its dialog has ended, so a refused one
        // leaves the set unsaved and the user starts again from the button.
        if (dlg.Run() == 0 || dlg.Validate())
            return;
        pSelect->SaveSet(dlg.Name());
    }

private:
    DlgInstructorProgramSelect* pSelect;
};

DlgInstructorCourseSetName::DlgInstructorCourseSetName() : QLXDlg(TEXT("Instructor Course Set Name ...")) {}

void DlgInstructorCourseSetName::Init()
{
    AddLabeled(0, 0, TEXT("Name: "), new QLXDlgString(tName, NameChars + 1, NameChars));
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
    // Trimming comes first so that a name of blanks counts as no name, and a name typed with
    // blanks around it is tested and saved without them.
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
    // The unique_ptr owns the course until the load has succeeded: if Load throws, this object's
    // destructor does not run, and a raw member would leak.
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

void DlgFrameworkList::Fill()
{
    const QLXString tFolder = QLXWinFile::PathSplice(lumtrakPathToTaskList(), TEXT("Curriculum Frameworks"));
    QLXFileList list(QLXWinFile::PathSplice(tFolder, TEXT("*.lum")).c_str());
    list.Rebuild();
    list.Sort();
    for (int i = 0; i < list.Count(); ++i) {
        // A row carries the position of its path in vPaths instead of a pointer, since the vector
        // may move its strings as it grows. Nothing is cleared first, so a second Fill would list
        // the files twice.
        vPaths.push_back(list.Element(i));
        ItemAppend(static_cast<LPARAM>(vPaths.size() - 1));
    }
}

TCHAR** DlgFrameworkList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    const auto i = static_cast<size_t>(iData);
    const QLXString t = i < vPaths.size() ? DlgInstructorProgramSelect::FrameworkText(vPaths[i].c_str()) : QLXString();
    QLXFormat(ppText[0], 257, TEXT("%s"), t.c_str());
    return ppText;
}

QLXString DlgInstructorProgramSelect::FrameworkText(const TCHAR* pPath)
{
    return QLXWinFile::RemoveExtension(QLXWinFile::RemovePath(pPath).c_str());
}

void DlgTreeCheckBoxStyle(QLXDlgTreeView* pTree)
{
    pTree->CheckBoxesSet(true);
    pTree->HasButtonsSet(true);
    pTree->LinesAtRootSet(true);
}

DlgInstructorProgramSelect::DlgInstructorProgramSelect(const TCHAR* pTitle, bool bFrameworks)
    : QLXDlg(nullptr), sTitle(pTitle != nullptr ? pTitle : TEXT("")), bFrameworksRequired(bFrameworks ? 1 : 0)
{
    // The base class is constructed before sTitle, so it gets null and the title is set here. The
    // pointer leads into sTitle, which must not change while the dialog uses it.
    this->pTitle = sTitle.c_str();
}

// The tree control deletes the items still in it.
DlgInstructorProgramSelect::~DlgInstructorProgramSelect()
{
    FrameworksFree();
}

void DlgInstructorProgramSelect::FrameworksFree() noexcept
{
    // Emptying the list after the deletes lets this run repeatedly: CollectFrameworks calls it
    // before each new collection, and the destructor once more.
    for (LUMTRAKCourseProgress2* p : vFrameworks) {
        p->Prune();
        delete p;
    }
    vFrameworks.clear();
}

void DlgInstructorProgramSelect::Init()
{
    // Wide enough for an instructor's course labels beside the check boxes.
    pTree = new QLXDlgTreeView(bFrameworksRequired ? 36 : 71, 10);
    DlgTreeCheckBoxStyle(pTree);
    Add(0, 0, pTree);
    if (bFrameworksRequired) {
        pFrameworks = new DlgFrameworkList();
        Add(0, 41, pFrameworks);
    }
    Add(10, 0, new DlgInstructorProgramExecute(this));
    Add(10, 11, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    Add(10, 21, new DlgInstructorProgramSelectSave(this));
    pSetNames = new DlgInstructorSetNames(this, &iSetName);
    Add(10, 56, pSetNames);
    FillSetNames();
    QLXDlg::Init();
}

void DlgInstructorProgramSelect::InitFields()
{
    QLXDlg::InitFields();
    DlgCentreOnMainWindow(Handle());
    LUMNavYear* pYear = pLUMNavMainWindow->CurrentSelection();
    TreeClear();
    // static_cast checks nothing at run time, so the selection type test is what makes the cast
    // down to an instructor valid.
    for (LUMNavItem* p : pYear->Children())
        if (p->NavPtr().eSelectionType == selLUMNavInstructor)
            AddInstructor(static_cast<LUMNavInstructor*>(static_cast<LUMNavCourseList*>(p)));
    if (pFrameworks != nullptr) {
        pFrameworks->CheckBoxSet(true);
        pFrameworks->ColAppend(TEXT("Framework"));
        pFrameworks->Fill();
        pFrameworks->ColWidthSetMax(0);
    }
}

void DlgInstructorProgramSelect::AddInstructor(LUMNavInstructor* pInstructor)
{
    auto* pItem = new DlgInstructorItem(pInstructor);
    pTree->Append(this, pItem, nullptr);
    vInstructors.push_back(pItem);
    FillCourses(pItem);
}

void DlgInstructorProgramSelect::FillCourses(DlgInstructorItem* pItem)
{
    QLXFileList list(QLXWinFile::PathSplice(pItem->pInstructor->Path(), TEXT("*.lum")).c_str());
    list.Rebuild();
    list.Sort();
    for (int i = 0; i < list.Count(); ++i) {
        // Loads the header of each course file, since the row's label is the course title and not
        // the file name. Opening the dialog therefore takes longer the more files there are.
        auto* pCourse = new DlgCourseFileItem(pItem, list.Element(i));
        pTree->Append(this, pCourse, pItem);
        pItem->vChildren.push_back(pCourse);
    }
    pTree->ItemUpdate(pItem, true);
    // Ticks count on course rows only; SyncChecks does not look at an instructor's own check
    // state.
    pTree->CheckBoxEnable(pItem, false, 0);
    pTree->Expand(pItem, true);
}

void DlgInstructorProgramSelect::TreeClear()
{
    // Children go before their instructor, because its vChildren is what leads to them.
    for (DlgInstructorItem* p : vInstructors) {
        pTree->Delete(p);
        for (DlgCourseFileItem* q : p->vChildren)
            delete q;
        delete p;
    }
    vInstructors.clear();
}

void DlgInstructorProgramSelect::SyncChecks(bool bLoading)
{
    // Without a live tree window nothing changes, so what Execute collected stays in the set after
    // the dialog has closed.
    if (pTree == nullptr || pTree->CachedHandle() == nullptr || !::IsWindow(pTree->CachedHandle()))
        return;
    // A course is identified by its instructor's label and its full path. When the ticks are
    // stored, an unticked course is deleted from the set, but entries for courses not in the tree
    // stay as they are.
    for (DlgInstructorItem* pInstructor : vInstructors)
        for (DlgCourseFileItem* p : pInstructor->vChildren) {
            const TCHAR* pLabel = pInstructor->Label();
            if (bLoading)
                pTree->CheckStateSet(p, Contains(pInstructor->pInstructor, p->pCourse) ? 1 : 0);
            else if (pTree->CheckStateGet(p) == 1)
                set.Add(pLabel, p->pCourse->PathName().c_str());
            else
                set.Delete(pLabel, p->pCourse->PathName().c_str());
        }
}

bool DlgInstructorProgramSelect::Contains(LUMNavInstructor* pInstructor, LUMTRAKCourse* pCourse) const
{
    return set.Contains(pInstructor->Label(), pCourse->PathName().c_str());
}

void DlgInstructorProgramSelect::ListSetNames(std::vector<QLXString>& vNames)
{
    InstructorCourseSet::ListNames(vNames);
}

void DlgInstructorProgramSelect::LoadSet(const TCHAR* pName)
{
    const QLXString tName = pName != nullptr ? pName : TEXT("");
    // Names differing only in case count as the same set. Choosing the present one again returns
    // at once, so ticks changed by hand since then are kept.
    if (::CompareStringOrdinal(tName.c_str(), -1, tSetName.c_str(), -1, TRUE) == CSTR_EQUAL)
        return;
    tSetName = tName;
    set.Clear();
    if (!tName.empty()) {
        SyncChecks(false);
        set.Load(tName.c_str());
    }
    // For the empty name the set is empty here, so every course in the tree is unticked.
    // Afterwards the ticks alone hold the choice; SaveSet and ExecuteClosing fill the set from
    // them again.
    SyncChecks(true);
    set.Clear();
}

void DlgInstructorProgramSelect::SaveSet(const TCHAR* pName)
{
    SyncChecks(false);
    set.Save(pName);
    tSetName = pName;
    if (tSetName.size() > 32)
        tSetName.resize(32);
    FillSetNames();
    // Refilling the box may have moved the names, so the index is looked up anew.
    iSetName = pSetNames->Find(tSetName.c_str());
    pSetNames->ValueSet(false);
}

void DlgInstructorProgramSelect::FillSetNames()
{
    if (pSetNames == nullptr)
        return;
    pSetNames->StringsClear();
    std::vector<QLXString> vNames;
    ListSetNames(vNames);
    for (const QLXString& t : vNames)
        pSetNames->StringAdd(t.c_str());
    pSetNames->StringAdd(TEXT(""));
    pSetNames->StringsLoad();
}

void DlgInstructorProgramSelect::SetNameChanged()
{
    pSetNames->ValueGet();
    // An index outside the list, such as the initial -1, is treated as the empty name.
    LoadSet(iSetName >= 0 && iSetName < pSetNames->StringCount() ? pSetNames->String(iSetName).c_str() : TEXT(""));
}

void DlgInstructorProgramSelect::CollectFrameworks()
{
    // A refused Execute leaves the dialog open, so the next one has to start from an empty list
    // instead of adding to the earlier objects.
    FrameworksFree();
    if (pFrameworks == nullptr)
        return;
    for (int i = 0; i < pFrameworks->ItemCount(); ++i)
        if (pFrameworks->ItemChecked(i)) {
            const auto k = static_cast<size_t>(pFrameworks->Item(i));
            if (k < pFrameworks->Paths().size())
                vFrameworks.push_back(new LUMTRAKCourseProgress2(pFrameworks->Paths()[k].c_str()));
        }
}

void DlgInstructorProgramSelect::ExecuteClosing()
{
    SyncChecks(false);
    CollectFrameworks();
}

bool DlgInstructorProgramSelect::Validate()
{
    if (bFrameworksRequired && vFrameworks.empty()) {
        pQLXApp->Error(TEXT("No Frameworks Selected"));
        return true;
    }
    if (set.Count() == 0) {
        pQLXApp->Error(TEXT("No Courses Selected"));
        return true;
    }
    return false;
}

// ---- the Generate menu's cross-program commands

namespace {

void RunChooser(const TCHAR* pTitle, bool bFrameworks, void (DlgInstructorProgramSelect::*pBuild)())
{
    auto p = std::make_unique<DlgInstructorProgramSelect>(pTitle, bFrameworks);
    // 1 is the value given to the Execute button. Validate still works after the dialog has
    // closed, because it reads the set and vFrameworks and no control. Frameworks the report has
    // not freed go when p is destroyed.
    if (p->Run() == 1 && !p->Validate())
        ((*p).*pBuild)();
}

} // namespace

// Passing true adds the framework list beside a narrower tree and makes Validate insist on at
// least one ticked framework.
void menuGenerateCurrCrossWalkCrossProgram(QLXMenuItem*)
{
    RunChooser(TEXT("Generate Curriculum Cross Walk Across Programs ..."), true,
               &DlgInstructorProgramSelect::ExecuteCrossWalkCrossProgram);
}

void menuGenerateCrossWalkQualityCrossProgram(QLXMenuItem*)
{
    RunChooser(TEXT("Generate Cross Walk Quality Across Programs ..."), false,
               &DlgInstructorProgramSelect::ExecuteCrossWalkQuality);
}

// With false, pFrameworks stays null, CollectFrameworks gathers nothing and Validate asks only for
// courses.
void menuGenerateRecentActivityCrossProgram(QLXMenuItem*)
{
    RunChooser(TEXT("Generate Recent Activity Across Programs ..."), false,
               &DlgInstructorProgramSelect::ExecuteRecentActivity);
}
