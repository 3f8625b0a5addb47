// The small dialogs of the menu commands, each asking for one choice: the
// comparison mode of a task-list update, the extra features of an imported
// task list, an exit date, a curriculum subject and one grade for every row
// of a grade list; and the two Font commands.
#pragma once

#include "framework/core/QLXDate.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgFieldValue.h"

class LUMTRAKCourse;
class QLXDlgComboBox;
class QLXMenuItem;

// "Recursive" ends with 1, "Non-Recursive" and the window's close with 0.
class DlgTaskListCompare : public QLXDlg {
public:
    DlgTaskListCompare();
    void Init() override;
};

// The extra features of an imported task list: one check box, checked at
// first, per kind the task list holds; "Import" ends with 1, "Cancel" with 0.
// Execute merges the checked kinds into the open course.
class DlgFeatures : public QLXDlg {
public:
    explicit DlgFeatures(LUMTRAKCourse* pSource);
    void Init() override;
    void InitFields() override;
    void Execute();

    LUMTRAKCourse* pSourceCourse;
    bool bImportCurr = false;
    bool bImportGap = false;
    bool bImportGrid = false;
    bool bImportSegs = false;
    bool bImportTrains = false;
    bool bImportArtics = false;
    bool bImportAsgns = false;
};

// "Set All Student Exit Dates": one date, today at first.
class DlgExitDatesSet : public QLXDlg {
public:
    DlgExitDatesSet();
    void Init() override;
    void InitFields() override;
    const QLXDate& Date() const noexcept { return dtExit; }

private:
    QLXDate dtExit;
};

// "Select Curriculum Subject ...": each subject of the open course's
// curriculum once, in sorted order.
class DlgCurrSubjectSelect : public QLXDlg {
public:
    DlgCurrSubjectSelect();
    void Init() override;
    void InitFields() override;
    const wchar_t* Subject() const noexcept { return tSubject; }
    QLXDlgComboBox* Chooser() const noexcept { return pChooser; }

private:
    wchar_t tSubject[256] = {};
    QLXDlgComboBox* pChooser = nullptr;
};

// The grade field of the mass entry: the first time it gains the focus it
// leaves the caret after the digit already typed instead of selecting it.
class GradeMassEntryField : public QLXDlgULong {
public:
    explicit GradeMassEntryField(ULONG* pValue);
    void Enter() override;

    unsigned char bFirstFocus = 1;
};

// "Grade Mass Entry", opened by the digit key typed in a grade list; "Enter"
// ends with 1 and the grade in Value().
class DlgGradeMassEntry : public QLXDlg {
public:
    explicit DlgGradeMassEntry(TCHAR cKey);
    void Init() override;
    uint32_t Value() const noexcept { return static_cast<uint32_t>(uValue); }
    GradeMassEntryField* Field() const noexcept { return pField; }

private:
    ULONG uValue;
    GradeMassEntryField* pField = nullptr;
};

// The Font menu's "&Bigger" and "&Smaller": the tree's and tool tips' font
// grows or shrinks by 2, and "&Smaller" is enabled only while it can shrink.
void menuFontBigger(QLXMenuItem* pItem);
void menuFontSmaller(QLXMenuItem* pItem);
