// The panes of the task list's lower two levels, shown to the user as
// performance elements (headings) and measurement criteria (items): each
// level's Edit pane and its "New ..." pane.  The Edit panes show the
// description and curr-ref display-only while the task list is protected
// (the mastery rows and the Graded box stay editable then, unless the course
// was opened read-only), mark the task Modified when a committed edit
// changed it, and rebuild their tab row by the course's numbering and the
// heading's assessment flag.  The New panes hold the record an add button
// builds.
#pragma once

#include "framework/ui/QLXDlgCheckBox.h"
#include "model/LUMTRAKTask.h"
#include "panes/DlgAdd.h"
#include "panes/DlgTaskCategory.h"

class LUMNavTaskHeading;
class LUMNavTaskItem;
class QLXDlgButton;

// The task fields the lower levels' panes bind, beyond the topic's texts.
struct DlgTaskFields : DlgTopicFields {
    USHORT uThreshold = 0;
    USHORT uLevel = 0;
    bool bGraded = false;
    bool bAssessHeading = false;

    void From(const LUMTRAKTask::Data& d) noexcept;
    // The texts, the mastery values, Graded and the assessment flag.
    void To(LUMTRAKTask::Data& d) const noexcept;
};

class DlgTaskLevelPane;

// "Assess Performance Element": stores itself and shows or hides its
// pane's mastery rows and tabs at once.
class AssessHeadingCheckBox : public QLXDlgCheckBox {
public:
    AssessHeadingCheckBox(bool* pValue, DlgTaskLevelPane* pPane);
    void Clicked() override;

private:
    DlgTaskLevelPane* pPane;
};

// What the four panes share: the rows, the mastery fields, the tab row.
class DlgTaskLevelPane : public DlgPaneFrame {
public:
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    // Shows or hides the mastery rows and the Graded box (the New panes
    // also zero what they hide), then rebuilds the tab row.
    virtual void AssessFieldsShow(bool bShow) = 0;
    bool AssessHeading() const noexcept { return fields.bAssessHeading; }

    DlgTaskFields& Fields() noexcept { return fields; }
    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    QLXDlgItem* DescriptionDisplay() const noexcept { return pDescriptionDO; }
    QLXDlgItem* CurrRefField() const noexcept { return pCurrRef; }
    QLXDlgItem* ThresholdField() const noexcept { return pThreshold; }
    QLXDlgItem* LevelField() const noexcept { return pLevel; }
    QLXDlgItem* GradedBox() const noexcept { return pGraded; }
    QLXDlgItem* AssessHeadingBox() const noexcept { return pAssessHeading; }
    QLXDlgItem* ModifiedBox() const noexcept { return pModified; }
    QLXDlgItem* AddButton() const noexcept { return pAdd; }

protected:
    DlgTaskLevelPane(DlgPaneMain pMain, const TCHAR* pClassName, bool bHeading, bool bNew);

    // The tab row again from Tabs(), own tab selected (nothing before the
    // window exists).
    void TabsRebuild();
    // The threshold row (field and text), the level row and the Graded box.
    void MasteryShow(bool bThreshold, bool bLevel, bool bGradedBox);
    void MasteryEditable(bool bEditable);
    static bool Padded();

    bool bHeading;
    bool bNew;
    DlgTaskFields fields;
    LUMTRAKTask::Data sData{};
    QLXDlgItem* pDescriptionDO = nullptr;
    QLXDlgItem* pDescription = nullptr;
    QLXDlgItem* pCurrRefDO = nullptr;
    QLXDlgItem* pCurrRef = nullptr;
    QLXDlgItem* pSourceId = nullptr;
    QLXDlgItem* pModified = nullptr;
    QLXDlgItem* pInactive = nullptr;
    QLXDlgButton* pMoveUp = nullptr;
    QLXDlgButton* pMoveDown = nullptr;
    QLXDlgItem* pAssessHeading = nullptr;
    QLXDlgItem* pThreshold = nullptr;
    QLXDlgItem* pThresholdText = nullptr;
    QLXDlgItem* pLevel = nullptr;
    QLXDlgItem* pLevelText = nullptr;
    QLXDlgItem* pGraded = nullptr;
    QLXDlgItem* pAdd = nullptr;
};

// The Edit panes of both levels: the bound task's record copied in when the
// pane is enabled and written back, with one edit record, when it is left.
class DlgTaskLevelEdit : public DlgTaskLevelPane {
public:
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;
    void AssessFieldsShow(bool bShow) override;
    // An empty description refuses the selection change (with its message).
    bool DescriptionCheck();

protected:
    using DlgTaskLevelPane::DlgTaskLevelPane;
    void EnableEdit(bool bEnable, LUMNavPtr p, LUMNavItem* pNode, LUMTRAKTask* pTask);
    virtual bool ChangedFields(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) const noexcept = 0;
    virtual void UndoPushEdit(LUMNavItem* pNode) = 0;
    virtual bool Assessable(LUMNavPtr p) = 0;

    bool bAssessShown = false;
    LUMNavItem* pBound = nullptr;
};

class DlgTaskHeadingEdit : public DlgTaskLevelEdit {
public:
    explicit DlgTaskHeadingEdit(DlgPaneMain pMain);
    void Enable(bool bEnable, LUMNavPtr p) override;
    static bool Changed(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) noexcept;

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;
    bool ChangedFields(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) const noexcept override
    {
        return Changed(a, b);
    }
    void UndoPushEdit(LUMNavItem* pNode) override;
    bool Assessable(LUMNavPtr p) override;
};

class DlgTaskItemEdit : public DlgTaskLevelEdit {
public:
    explicit DlgTaskItemEdit(DlgPaneMain pMain);
    void Enable(bool bEnable, LUMNavPtr p) override;
    static bool Changed(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) noexcept;
    LUMNavTaskItem* Node() const noexcept;

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;
    bool ChangedFields(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) const noexcept override
    {
        return Changed(a, b);
    }
    void UndoPushEdit(LUMNavItem* pNode) override;
    bool Assessable(LUMNavPtr p) override;
};

// The New panes: the add button reads the buffer and the placeholder.
class DlgTaskLevelNew : public DlgTaskLevelPane, public DlgAddSource<LUMTRAKTask::Data> {
public:
    using DlgPane::Enable;
    bool Validate() override;
    void Clear() override;
    LUMTRAKTask::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override { return pPlaceholder; }

protected:
    using DlgTaskLevelPane::DlgTaskLevelPane;
    // Zeroes and hides what does not show (bShow false), or shows it.
    void MasteryShowNew(bool bShow);

    LUMNavItem* pPlaceholder = nullptr;
};

class DlgTaskHeadingNew : public DlgTaskLevelNew {
public:
    explicit DlgTaskHeadingNew(DlgPaneMain pMain);
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    // Reads the buffer: shown only in a course numbered "01.02.03" for a
    // heading assessed as a whole.
    void AssessFieldsShow(bool bShow) override;

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;
};

class DlgTaskItemNew : public DlgTaskLevelNew {
public:
    explicit DlgTaskItemNew(DlgPaneMain pMain);
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    void AssessFieldsShow(bool bShow) override;

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;
};
