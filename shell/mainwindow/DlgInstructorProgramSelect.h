// The chooser of the cross-program reports: which instructors' courses (and,
// for some reports, which curriculum frameworks) a report covers, and the
// small name dialog under which a choice is kept as an instructor course set.
// The reports, the course sets and the progress objects are the report
// module's; it reaches them through DlgInstructorProgramSeam.
#pragma once

#include <map>
#include <vector>

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgTreeView.h"
#include "shell/services/StringPair.h"

class LUMNavInstructor;
class LUMNavYear;
class LUMTRAKCourse;
class QLXDlgComboBox;
class QLXDlgGroup;
class DlgInstructorProgramSelect;

// The name of an instructor course set: 16 characters with the terminator.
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
    TCHAR tName[NameChars] = {};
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

// The report module's side of the chooser's item operations; null members do nothing.
struct DlgInstructorProgramSeam {
    // A ticked course joins the instructor's course set, an unticked one leaves it.
    void (*pSetAdd)(LUMNavInstructor* pInstructor, const TCHAR* pCoursePath) = nullptr;
    void (*pSetDelete)(LUMNavInstructor* pInstructor, const TCHAR* pCoursePath) = nullptr;
    bool (*pSetHas)(const TCHAR* pSetName, const TCHAR* pCoursePath) = nullptr;
    // One progress object per ticked course, appended to the dialog's course vector.
    void (*pCollect)(DlgInstructorProgramSelect& rDialog, const TCHAR* pCoursePath) = nullptr;
    // The Save button's work once a set name was accepted.
    void (*pSave)(DlgInstructorProgramSelect& rDialog, const TCHAR* pSetName) = nullptr;
};
DlgInstructorProgramSeam DlgInstructorProgramSeamSet(const DlgInstructorProgramSeam& tSeam) noexcept;

// The framework courses of the task-list folder's "Curriculum Frameworks"; the list owns them.
class DlgFrameworkList : public QLXDlgListView {
public:
    DlgFrameworkList() : QLXDlgListView(55, 10) {}
    ~DlgFrameworkList() override;
    void Fill();
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    const std::vector<LUMTRAKCourse*>& Courses() const noexcept { return vCourses; }

private:
    std::vector<LUMTRAKCourse*> vCourses;
};

class DlgInstructorProgramSelect : public QLXDlg {
public:
    DlgInstructorProgramSelect(const TCHAR* pTitle, bool bFrameworksWanted);
    ~DlgInstructorProgramSelect() override;

    void Init() override;
    void InitFields() override;
    // True when the dialog must stay open; the user has been told why.
    bool Validate();
    bool Validate(bool bShow) override { return !Validate() && QLXDlg::Validate(bShow); }
    void ValueGet() override;

    QLXDlgTreeView* Tree() const noexcept { return pTree; }
    DlgFrameworkList* Frameworks() const noexcept { return pFrameworks; }
    const std::vector<DlgInstructorItem*>& Instructors() const noexcept { return vInstructors; }
    // The ticked course items, in tree order.
    std::vector<DlgCourseFileItem*> TickedCourses();
    // The ticked frameworks (course objects of the framework list).
    const std::vector<LUMTRAKCourse*>& ChosenFrameworks() const noexcept { return vFrameworks; }
    // Each ticked course's set membership and progress object through the seam.
    void CourseSetsUpdate();
    void CoursesCollect();
    // What the report builder keeps: the chosen entries and a result text.
    std::map<QLXString, StringPair> mChosen;
    QLXString sResult;
    // The progress objects the seam appends; the report module owns them.
    std::vector<void*> vCourses;
    int iCourseSet = 0;

private:
    void InstructorAdd(LUMNavInstructor* pInstructor);
    void TreeClear();

    QLXString sTitle;
    unsigned char bFrameworksWanted;
    QLXDlgTreeView* pTree = nullptr;
    DlgFrameworkList* pFrameworks = nullptr;
    QLXDlgComboBox* pCourseSet = nullptr;
    std::vector<DlgInstructorItem*> vInstructors;
    std::vector<LUMTRAKCourse*> vFrameworks;
    std::vector<DlgCourseFileItem*> vTicked;
    bool bTickedRead = false;
};

// Adds the check-box and expand-button styles to the tree control of a group.
void DlgTreeCheckBoxStyle(QLXDlgTreeView* pTree);
