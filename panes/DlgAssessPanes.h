// The panes in which values are entered in a list: a student assessed task by
// task ("Assess Student") and graded element by element ("Grade Student"),
// and a task heading or task item assessed for every active student of the
// course.  Each visit arms one undo record of every value its list can
// change; the list's first committed change pushes it.
#pragma once

#include "model/LUMTRAKStudent.h"
#include "panes/DlgPaneFrame.h"

class AssessStudentList;
class AssessTaskList;
class GradeAsgnList;
class LUMListView;
class LUMNavStudent;
class LUMTRAKTask;

// What the two list panes of a student share: the id and name shown above
// the list, the columns and the undo record of the visit.
class DlgStudentListPane : public DlgPaneFrame {
public:
    DlgStudentListPane(DlgPaneMain pMain, const TCHAR* pClassName);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    void UndoRefresh(bool bBefore) override;

    LUMNavStudent* Node() const noexcept { return pNode; }
    LUMListView* List() const noexcept { return pList; }
    const TCHAR* IdText() const noexcept { return tId; }
    const TCHAR* NameText() const noexcept { return tName; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;
    virtual LUMListView* ListMake(int iWidth, int iHeight) = 0;
    virtual const TCHAR* ValueHeading() const = 0;
    // Rows, the fixed record given to the list, the remembered row.
    virtual void Fill(LUMTRAKCourse& rCourse, LUMTRAKStudent* pStudent) = 0;
    virtual const TCHAR* Hint(LUMTRAKCourse& rCourse) = 0;
    virtual const TCHAR* Location() const = 0;

    LUMListView* pList = nullptr;

private:
    LUMNavStudent* NodeOf(LUMNavPtr p) const;

    LUMNavStudent* pNode = nullptr;
    LUMTRAKStudent::Data sData{};
    TCHAR tId[33] = {};
    TCHAR tName[49] = {};
    QLXDlgItem* pIdField = nullptr;
    QLXDlgItem* pNameField = nullptr;
};

class DlgStudentAssess : public DlgStudentListPane {
public:
    explicit DlgStudentAssess(DlgPaneMain pMain);
    AssessTaskList* TaskList() const;

protected:
    LUMListView* ListMake(int iWidth, int iHeight) override;
    const TCHAR* ValueHeading() const override { return TEXT("Assessment"); }
    void Fill(LUMTRAKCourse& rCourse, LUMTRAKStudent* pStudent) override;
    const TCHAR* Hint(LUMTRAKCourse& rCourse) override;
    const TCHAR* Location() const override { return TEXT("DlgStudentAssess::Enable()"); }
};

class DlgStudentGrade : public DlgStudentListPane {
public:
    explicit DlgStudentGrade(DlgPaneMain pMain);
    GradeAsgnList* GradeList() const;

protected:
    LUMListView* ListMake(int iWidth, int iHeight) override;
    const TCHAR* ValueHeading() const override { return TEXT("Grade"); }
    void Fill(LUMTRAKCourse& rCourse, LUMTRAKStudent* pStudent) override;
    const TCHAR* Hint(LUMTRAKCourse& rCourse) override;
    const TCHAR* Location() const override { return TEXT("DlgStudentGrade::Enable()"); }
};

// A task heading's or task item's students.
class DlgTaskAssessPane : public DlgPaneFrame {
public:
    DlgTaskAssessPane(DlgPaneMain pMain, bool bHeading);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    void UndoRefresh(bool bBefore) override;

    AssessStudentList* StudentList() const noexcept { return pList; }
    LUMNavItem* Node() const noexcept { return pNode; }
    const TCHAR* LabelText() const noexcept { return tLabel; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMTRAKTask* TaskOf(LUMNavPtr p, LUMNavItem*& rNode) const;

    bool bHeading;
    LUMNavItem* pNode = nullptr;
    TCHAR tLabel[2065] = {};
    QLXDlgItem* pDescription = nullptr;
    AssessStudentList* pList = nullptr;
    // The item pane's gap and grid tabs, decided when the tabs are built.
    bool bGapTab = false;
    bool bGridTab = false;
};

class DlgTaskHeadingAssess : public DlgTaskAssessPane {
public:
    explicit DlgTaskHeadingAssess(DlgPaneMain pMain) : DlgTaskAssessPane(pMain, true) {}
};

class DlgTaskItemAssess : public DlgTaskAssessPane {
public:
    explicit DlgTaskItemAssess(DlgPaneMain pMain) : DlgTaskAssessPane(pMain, false) {}
};
