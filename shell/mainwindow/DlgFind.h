// The cross-instructor find window: a student looked up by name in every
// course of the year.  Here are its frame and its controls: the "Name: "
// field, the result list, the "Find" button and a Close button, each control
// handing its event to the dialog.  What a search finds, and what choosing
// a match selects, come with the data-warehouse features.
#pragma once

#include <vector>

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgListView.h"
#include "model/LUMTRAKStudent.h"

class DlgFind;

// The result list: one row per match, "Instructor", "Student", "Course".
class DlgFindList : public QLXDlgListView {
public:
    explicit DlgFindList(DlgFind* pOwner);
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    void Selected(LPARAM iData, int iRow) override;

private:
    DlgFind* pFind;
};

// "Find": begins the search.
class DlgFindSearch : public QLXDlgButton {
public:
    explicit DlgFindSearch(DlgFind* pOwner);
    void Click() override;

private:
    DlgFind* pFind;
};

// The name typed to find; every change is the dialog's.
class DlgFindName : public QLXDlgString {
public:
    DlgFindName(DlgFind* pOwner, TCHAR* pBuffer, int iLength, int iWidth, int iRows = 1,
                const TCHAR* pToolTip = nullptr);
    LRESULT EditChange() override;

private:
    DlgFind* pFind;
};

class DlgFind : public QLXDlg {
public:
    DlgFind();
    ~DlgFind() override;

    void Init() override;
    // Passes the flag to the "Find" button (a course is changing).
    void Enable(bool bEnable);
    // Shows the search fields again.
    void Refresh();

    // The controls' events.
    virtual void SearchBegin() {}
    virtual void Chosen(int) {}
    virtual void NameChanged() {}
    // The texts of a result row from the two result lists.
    void RowText(int iRow, TCHAR** ppText) const;

    const LUMTRAKStudent::Data& Search() const noexcept { return tSearch; }
    const TCHAR* Name() const noexcept { return tName; }
    DlgFindList* List() const noexcept { return pList; }
    DlgFindSearch* SearchButton() const noexcept { return pSearch; }
    DlgFindName* NameField() const noexcept { return pName; }

protected:
    LUMTRAKStudent::Data tSearch{};
    std::vector<LUMTRAKStudentRef> vStudentRef;
    std::vector<QLXString> vInstructors;

private:
    TCHAR tName[49] = {};
    DlgFindName* pName = nullptr;
    DlgFindList* pList = nullptr;
    DlgFindSearch* pSearch = nullptr;
    QLXDlgButton* pClose = nullptr;
};
