// The chooser of the cross-program reports (the Generate menu's curriculum
// cross-walk, cross-walk quality and recent activity across programs): a
// checked tree of the selected year's instructors and their course files,
// for the curriculum cross-walk a list of the task-list folder's curriculum
// frameworks, and the named instructor course sets a choice is kept under.
// Its report operations read the chosen courses into private course objects
// and free them again: no course file is written, and the course open in the
// main window and its tree nodes are left alone.
#pragma once

#include <map>
#include <vector>

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgTreeView.h"
#include "reports/InstructorCourseSet.h"
#include "shell/services/StringPair.h"

class LUMNavInstructor;
class LUMTRAKCourse;
class LUMTRAKCourseProgress2;
class LUMTRAKCurrElem;
class QLXDlgComboBox;
class QLXMenuItem;

// The name of an instructor course set: at most 16 characters.
class DlgInstructorCourseSetName : public QLXDlg {
public:
    static constexpr int NameChars = 16;
    DlgInstructorCourseSetName();
    void Init() override;
    // True when the name must be refused; the user has been told why.  The
    // name is trimmed in place first.
    bool Validate();
    using QLXDlg::Validate;
    const TCHAR* Name() const noexcept { return tName; }
    void NameSet(const TCHAR* pName);

private:
    TCHAR tName[NameChars + 1] = {};
};

// A tree item of the chooser: an instructor with its course files.
class DlgInstructorItem : public QLXDlgTreeViewItem {
public:
    explicit DlgInstructorItem(LUMNavInstructor* pNode) : pInstructor(pNode) {}
    ~DlgInstructorItem() override;
    const TCHAR* Label() override;
    unsigned ItemCount() override { return static_cast<unsigned>(vChildren.size()); }

    LUMNavInstructor* pInstructor;
    std::vector<class DlgCourseFileItem*> vChildren;
};

// A course file under its instructor, its header read.
class DlgCourseFileItem : public QLXDlgTreeViewItem {
public:
    DlgCourseFileItem(DlgInstructorItem* pOwner, const TCHAR* pPath);
    ~DlgCourseFileItem() override;
    const TCHAR* Label() override;
    unsigned ItemCount() override { return 0; }

    DlgInstructorItem* pInstructorItem;
    QLXString sPath;
    LUMTRAKCourse* pCourse = nullptr;
};

// The course files of the task-list folder's "Curriculum Frameworks", by file name.
class DlgFrameworkList : public QLXDlgListView {
public:
    DlgFrameworkList() : QLXDlgListView(55, 10) {}
    void Fill();
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    const QLXStrings& Paths() const noexcept { return vPaths; }

private:
    QLXStrings vPaths;
};

class DlgInstructorProgramSelect : public QLXDlg {
public:
    DlgInstructorProgramSelect(const TCHAR* pTitle, bool bFrameworksRequired);
    // Frees the chosen frameworks a builder has not freed.
    ~DlgInstructorProgramSelect() override;

    void Init() override;
    void InitFields() override;
    // Shows "No Frameworks Selected" or "No Courses Selected" and answers
    // true when the choice cannot be reported; false when it can.
    bool Validate();
    using QLXDlg::Validate;

    void AddInstructor(LUMNavInstructor* pInstructor);
    void FillCourses(DlgInstructorItem* pItem);
    // bLoading: the set becomes the check marks; else the check marks the set.
    void SyncChecks(bool bLoading);
    bool Contains(LUMNavInstructor* pInstructor, LUMTRAKCourse* pCourse) const;
    static void ListSetNames(std::vector<QLXString>& vNames);
    void LoadSet(const TCHAR* pName);
    void SaveSet(const TCHAR* pName);
    void FillSetNames();
    void SetNameChanged();
    // A framework row's text: its file's name without folder and extension.
    static QLXString FrameworkText(const TCHAR* pPath);
    // One progress course object per ticked framework row, in row order.
    void CollectFrameworks();
    // What "Execute" does before the dialog ends.
    void ExecuteClosing();

    // The report operations over the set's courses (reports/DlgPrintCrossProgram.cpp).
    void ExecuteCrossWalkCrossProgram();
    void ExecuteCrossWalkCrossProgram1(CrossWalkCounts& rCounts);
    void ExecuteCrossWalkQuality();
    void ExecuteCrossWalkQuality1(CrossWalkCounts& rCounts);
    void ExecuteRecentActivity();
    // The inventory's files of a course: the course file and its numbered
    // backups (five-digit extensions), in the order the folder lists them.
    static QLXStrings InventoryFiles(const TCHAR* pCoursePath);

    QLXDlgTreeView* Tree() const noexcept { return pTree; }
    DlgFrameworkList* Frameworks() const noexcept { return pFrameworks; }
    QLXDlgComboBox* SetNames() const noexcept { return pSetNames; }
    const std::vector<DlgInstructorItem*>& Instructors() const noexcept { return vInstructors; }
    InstructorCourseSet& Set() noexcept { return set; }
    const std::vector<LUMTRAKCourseProgress2*>& ChosenFrameworks() const noexcept { return vFrameworks; }
    const QLXString& SetName() const noexcept { return tSetName; }

private:
    void TreeClear();
    void FrameworksFree() noexcept;

    QLXString sTitle;
    unsigned char bFrameworksRequired;
    InstructorCourseSet set;
    std::vector<LUMTRAKCourseProgress2*> vFrameworks;
    QLXString tSetName;
    // While the curriculum builder runs: each framework element's link number and stripe.
    struct ElemMark {
        long iLink = 0;
        long iStripe = 1;
    };
    std::map<const LUMTRAKCurrElem*, ElemMark> mapMarks;
    QLXDlgTreeView* pTree = nullptr;
    DlgFrameworkList* pFrameworks = nullptr;
    QLXDlgComboBox* pSetNames = nullptr;
    int iSetName = -1;
    std::vector<DlgInstructorItem*> vInstructors;
};

// Adds the check-box and expand-button styles to the tree control of a group.
void DlgTreeCheckBoxStyle(QLXDlgTreeView* pTree);

// The Generate menu's three cross-program commands.
void menuGenerateCurrCrossWalkCrossProgram(QLXMenuItem* pItem);
void menuGenerateCrossWalkQualityCrossProgram(QLXMenuItem* pItem);
void menuGenerateRecentActivityCrossProgram(QLXMenuItem* pItem);
