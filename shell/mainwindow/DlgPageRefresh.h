// What undo records, imports and plug-ins ask of the main window after they
// changed the open course: refresh the tree's families and the pages that
// show them, select a changed record's node, protect its lists.  Each needs
// the open course's node ("pLUMNavCourse==NULL" and the like).  The main
// dialog is one.
#pragma once

class LUMNavItem;
class LUMTRAKAsgnElem;
class LUMTRAKSeg;
class LUMTRAKStudent;
class LUMTRAKTask;
class LUMTRAKTrain;

class DlgPageRefresh {
public:
    virtual void SelectCurrentCourse() = 0;
    // Selects a record's node and reloads its page; a task's assessments
    // have no page to refresh.
    virtual void SelectAndRefresh(LUMTRAKAsgnElem* pElem) = 0;
    virtual void SelectAndRefresh(LUMTRAKStudent* pStudent) = 0;
    virtual void SelectAndRefresh(LUMTRAKSeg* pSeg) = 0;
    virtual void SelectAndRefresh(LUMTRAKTrain* pTrain) = 0;
    virtual void SelectAndRefresh(LUMTRAKTask* pTask) noexcept = 0;
    virtual void AsgnElemSelect(LUMTRAKAsgnElem* pElem) = 0;
    // The category, heading or item node of the element, or null.
    virtual LUMNavItem* FindAsgnElem(LUMTRAKAsgnElem* pElem) = 0;
    virtual void RefreshArtic() = 0;
    virtual void RefreshAsgn() = 0;
    virtual void RefreshCurriculumFrameworks() = 0;
    virtual void RefreshGap() = 0;
    virtual void RefreshGrid() = 0;
    virtual void RefreshRules() = 0;
    virtual void RefreshSeg() = 0;
    virtual void RefreshTask() = 0;
    virtual void RefreshTrain() = 0;
    virtual void ReportListSelect() = 0;
    // Protect or release the open course's task list or assignment list
    // through the course edit pane ("pDlgCourseEdit==NULL" without one).
    virtual void WriteProtectTaskList(bool bProtect) = 0;
    virtual void WriteProtectAssignmentList(bool bProtect) = 0;
    // Sets the assignment item edit pane's error type; returns the previous
    // one ("pDlgAsgnItemEdit==NULL" without that pane).
    virtual bool AsgnErrorType(bool bValue) = 0;

protected:
    ~DlgPageRefresh() = default;
};

// The main window's page refreshes; null while there is no main window.
DlgPageRefresh* DlgMainPageRefresh() noexcept;
