// The panes of the task list's top level, shown to the user as topics: the
// task list node's pane, a topic's Edit pane and the "New Topic ..." pane.
#pragma once

#include "model/LUMTRAKTask.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneFrame.h"

class LUMNavTaskCategory;
class LUMNavTaskCategoryNew;
class QLXDlgButton;

// The topic texts the panes edit, as the controls bind them.
struct DlgTopicFields {
    // The sizes include the terminator, which leaves 2048, 48 and 32 characters of text. The Init
    // methods pass the same numbers to the controls, so both places must change together.
    TCHAR tDescription[2049] = {};
    TCHAR wCurrRef[49] = {};
    TCHAR tSourceId[33] = {};
    bool bIsModified = false;
    bool bInactive = false;

    void From(const LUMTRAKTask::Data& d) noexcept;
    // Writes the two texts the user edits.
    void To(LUMTRAKTask::Data& d) const noexcept;
};

// Edits one topic at a time. Enable(true) binds the pane to a node, and Enable(false) writes the
// edits back and unbinds it.
class DlgTaskCategoryEdit : public DlgPaneFrame {
public:
    explicit DlgTaskCategoryEdit(DlgPaneMain pMain);
    ~DlgTaskCategoryEdit() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // True means that the node may not be left yet, because its description is empty.
    bool Invalid(LUMNavItem* pNode) override;

    bool DescriptionCheck();
    static bool Changed(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) noexcept;

    DlgTopicFields& Fields() noexcept { return fields; }
    // Null while the pane is not bound to a topic.
    LUMNavTaskCategory* Node() const noexcept { return pNode; }
    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    QLXDlgButton* MoveUpButton() const noexcept { return pMoveUp; }
    QLXDlgButton* MoveDownButton() const noexcept { return pMoveDown; }
    QLXDlgButton* CombineButton() const noexcept { return pCombine; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavTaskCategory* NodeOf(LUMNavPtr p) const;

    // The DO members are the display-only twins of the two editable texts.
    QLXDlgItem* pDescriptionDO = nullptr;
    QLXDlgItem* pDescription = nullptr;
    QLXDlgItem* pCurrRefDO = nullptr;
    QLXDlgItem* pCurrRef = nullptr;
    QLXDlgItem* pSourceId = nullptr;
    QLXDlgItem* pModified = nullptr;
    QLXDlgItem* pInactive = nullptr;
    QLXDlgButton* pCombine = nullptr;
    QLXDlgButton* pMoveDown = nullptr;
    QLXDlgButton* pMoveUp = nullptr;
    // In order: Assess PE, Assess MC, Grade All, Comps All.
    QLXDlgButton* apLevel[4] = {};
    // Working copy of the bound task's record. Edits collect here and reach the task when the pane
    // is disabled.
    LUMTRAKTask::Data sData{};
    // The controls hold pointers into this member, so it has to live as long as they do.
    DlgTopicFields fields;
    LUMNavTaskCategory* pNode = nullptr;
};

// Pane of the task list node itself. It edits no record and offers the course-wide switches.
class DlgTaskCategoryList : public DlgPaneFrame {
public:
    explicit DlgTaskCategoryList(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // This pane has no input that could be wrong.
    bool Check() const noexcept { return false; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    QLXDlgButton* apLevel[4] = {};
};

// Collects a new topic and is itself the source its add button reads from: the button gets the
// record, the placeholder and the validation from this class.
class DlgTaskCategoryNew : public DlgPaneFrame, public DlgAddSource<LUMTRAKTask::Data> {
public:
    explicit DlgTaskCategoryNew(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Validate() override;
    void Clear() override;

    DlgTopicFields& Fields() noexcept { return fields; }
    LUMNavTaskCategoryNew* Placeholder() const noexcept { return pPlaceholder; }
    LUMTRAKTask::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override;
    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    QLXDlgItem* AddButton() const noexcept { return pAdd; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavTaskCategoryNew* pPlaceholder = nullptr;
    DlgTopicFields fields;
    // Lasts between adds, and AddRecord hands out a reference to it.
    LUMTRAKTask::Data sNew{};
    QLXDlgItem* pDescription = nullptr;
    QLXDlgItem* pAdd = nullptr;
};
