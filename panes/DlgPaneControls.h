// The small controls the panes place: the add buttons of the New panes, the
// key-word field with its filter button, the only-list and assess check
// boxes, the subject combo box and the single-purpose buttons.  Each fixes
// its caption and tool tip and overrides one operation; a click whose work
// belongs to a later module does nothing until that module installs it
// (DlgPaneClickSet).  The move and combine buttons are the main dialog's
// (shell/mainwindow/DlgLUMTRAKMove.h).
#pragma once

#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgFieldValue.h"

class DlgPane;

// The add buttons, one per New pane: class, caption, tool tip.
#define DLG_ADD_BUTTONS(X) \
    X(CourseNewAdd, "Add New Course", "Create File for New Course") \
    X(TaskCategoryNewAdd, "Add New Topic", "Add Topic to the Current Course") \
    X(TaskHeadingNewAdd, "Add New Performance Element", "Add Performance Element to the Current Course") \
    X(TaskItemNewAdd, "Add New Measurement Criteria", \
      "Add Measurement Criteria to the Current Course within the Current Performance Element") \
    X(StudentNewAdd, "Add New Student", "Add New Student to the Current Course") \
    X(StudSetNewAdd, "Add New Student Set", "Add New Student Set to the Current Course") \
    X(YearNewAdd, "Add New Year", "Add New Academic Year to the Year List") \
    X(InstructorNewAdd, "Add New Instructor", "Add New Instructor to the Instructor List") \
    X(SegNewAdd, "Add New Segment", "Add New Segment to the Current Course") \
    X(TrainNewAdd, "Add New Training Plan", "Add New Training Plan to the Current Course") \
    X(CurrCategoryNewAdd, "Add New Curriculum Category", "Add Curriculum Category to the Current Course") \
    X(CurrHeadingNewAdd, "Add New Curriculum Heading", "Add Curriculum Heading to the Current Course") \
    X(CurrItemNewAdd, "Add New Curriculum Item", \
      "Add Curriculum Item to the Current Course within the Current Heading") \
    X(GapCategoryNewAdd, "Add New Gap Analysis Category", "Add Gap Analysis Category to the Current Course") \
    X(GapHeadingNewAdd, "Add New Gap Analysis Heading", "Add Gap Analysis Heading to the Current Course") \
    X(GapItemNewAdd, "Add New Gap Analysis Item", \
      "Add Gap Analysis Item to the Current Course within the Current Heading") \
    X(GridCategoryNewAdd, "Add New Grid Category", "Add Grid Category to the Current Course") \
    X(GridHeadingNewAdd, "Add New Grid Heading", "Add Grid Heading to the Current Course") \
    X(GridItemNewAdd, "Add New Grid Item", "Add Grid Item to the Current Course within the Current Heading") \
    X(ArticCategoryNewAdd, "Add New Articulation Category", "Add Articulation Category to the Current Course") \
    X(ArticHeadingNewAdd, "Add New Articulation Heading", "Add Articulation Heading to the Current Course") \
    X(ArticItemNewAdd, "Add New Articulation Item", "Add Articulation Item to the Current Course") \
    X(AsgnCategoryNewAdd, "Add New Assignment Category", "Add Assignment Category to the Current Course") \
    X(AsgnHeadingNewAdd, "Add New Assignment Heading", "Add Assignment Heading to the Current Course") \
    X(AsgnItemNewAdd, "Add New Assignment Item", \
      "Add Assignment Item to the Current Course within the Current Heading") \
    X(RuleItemNewAdd, "Add New Rule Item", "Add Rule Item to the Current Course")

// The clicks other modules own, by control class.
enum class DlgPaneClick {
#define DLG_ADD_CLICK(c, caption, tip) c,
    DLG_ADD_BUTTONS(DLG_ADD_CLICK)
#undef DLG_ADD_CLICK
    DlgArticCategoryEditMatch,
    DlgConvertToRule,
    DlgAssessPE,
    DlgAssessPETopics,
    DlgGradeAll,
    DlgGradeAllTopics,
    AssessPECheckBox,
    SubjectComboBox,
    Count
};
// pPane: the control's pane; iFlag: the level flag of the assess and grade buttons.
using DlgPaneClickFn = void (*)(DlgPane* pPane, int iFlag);
DlgPaneClickFn DlgPaneClickSet(DlgPaneClick e, DlgPaneClickFn pFn) noexcept;
void DlgPaneClickRun(DlgPaneClick e, DlgPane* pPane, int iFlag);

// A button whose click is its class's installed one.
class DlgPaneButton : public QLXDlgButton {
public:
    DlgPaneButton(DlgPaneClick e, const TCHAR* pCaption, const TCHAR* pToolTip, DlgPane* pPane = nullptr,
                  int iFlag = 0);
    void Click() override;
    DlgPaneClick Kind() const noexcept { return eClick; }

private:
    DlgPaneClick eClick;
    DlgPane* pPane;
    int iFlag;
};

#define DLG_ADD_CLASS(c, caption, tip) \
    class c : public DlgPaneButton { \
    public: \
        explicit c(DlgPane* pPane = nullptr) : DlgPaneButton(DlgPaneClick::c, TEXT(caption), TEXT(tip), pPane) {} \
    };
DLG_ADD_BUTTONS(DLG_ADD_CLASS)
#undef DLG_ADD_CLASS

class DlgArticCategoryEditMatch : public DlgPaneButton {
public:
    explicit DlgArticCategoryEditMatch(DlgPane* pPane = nullptr)
        : DlgPaneButton(DlgPaneClick::DlgArticCategoryEditMatch, TEXT("Match Outcomes by Text"), nullptr, pPane)
    {
    }
};
class DlgConvertToRule : public DlgPaneButton {
public:
    explicit DlgConvertToRule(DlgPane* pPane = nullptr)
        : DlgPaneButton(DlgPaneClick::DlgConvertToRule, TEXT("Convert to Rule"), nullptr, pPane)
    {
    }
};
// The assess and grade buttons: flag 1 for the whole performance element
// (grades), 0 for its measurement criteria (competencies).
#define DLG_LEVEL_CLASS(c) \
    class c : public DlgPaneButton { \
    public: \
        c(DlgPane* pPane, int iFlag, const TCHAR* pCaption) \
            : DlgPaneButton(DlgPaneClick::c, pCaption, nullptr, pPane, iFlag) {} \
    };
DLG_LEVEL_CLASS(DlgAssessPE)
DLG_LEVEL_CLASS(DlgAssessPETopics)
DLG_LEVEL_CLASS(DlgGradeAll)
DLG_LEVEL_CLASS(DlgGradeAllTopics)
#undef DLG_LEVEL_CLASS

// Re-enables its pane for the current selection, so the typed key words
// are stored and the list refilled.
class FilterButton : public QLXDlgButton {
public:
    explicit FilterButton(DlgPane* pPane);
    void Click() override;

private:
    DlgPane* pPane;
};

class KeyWordsString : public QLXDlgString {
public:
    KeyWordsString(TCHAR* pText, int iLength, int iWidth);
    void ListSet(void* pList) noexcept { this->pList = pList; }
    void* List() const noexcept { return pList; }

private:
    void* pList = nullptr;
};

class SubjectComboBox : public QLXDlgComboBox {
public:
    SubjectComboBox(TCHAR* pText, int iLength, DlgPane* pPane);
    void ChangeSelection() override;
    void ListSet(void* pList) noexcept { this->pList = pList; }

private:
    DlgPane* pPane;
    void* pList = nullptr;
};

// Re-enables its pane, so the list is refilled under the box's new state.
class OnlyListCheckBox : public QLXDlgCheckBox {
public:
    OnlyListCheckBox(DlgPane* pPane, bool* pValue, const TCHAR* pCaption, const TCHAR* pToolTip = nullptr,
                     DWORD iId = 0);
    void Clicked() override;

private:
    DlgPane* pPane;
};

class AssessPECheckBox : public QLXDlgCheckBox {
public:
    AssessPECheckBox(bool* pValue, const TCHAR* pCaption, DlgPane* pPane);
    void Clicked() override;

private:
    DlgPane* pPane;
};

// The current selection's pane disabled and enabled again.
void DlgPaneReenable(DlgPane* pPane);

// The highest level of the open course's digit scale (4 without a course).
ULONG DlgLevelHighest() noexcept;

// A mastery level, one digit on the open course's scale, checked when it
// is left or stored; pName names the field in the message.
template <class Field, class Value>
class DlgLevelField : public Field {
public:
    DlgLevelField(Value* pValue, const TCHAR* pToolTip, const TCHAR* pName) : Field(pValue, 1, pToolTip), pName(pName)
    {
        Scale();
    }
    bool Leave() override
    {
        Scale();
        return Field::Leave();
    }
    void ValueGet() override
    {
        Scale();
        Field::ValueGet();
    }
    bool Validate(bool bShow) override
    {
        Scale();
        return Field::Validate(bShow);
    }

private:
    void Scale() noexcept { this->RangeSet(0, DlgLevelHighest(), pName); }
    const TCHAR* pName;
};

// A segment's last week, which may not come before its first.  Leaving the
// field with a week before the first week's field shows why and puts the
// stored week back.
class DlgLastWeekField : public QLXDlgULong {
public:
    DlgLastWeekField(ULONG* pValue, QLXDlgULong* pFirstWeek);
    bool Leave() override;

private:
    QLXDlgULong* pFirst;
};
// True, after saying so, when a segment's last week comes before its first.
bool DlgWeeksRefused(ULONG uFirst, ULONG uLast);
