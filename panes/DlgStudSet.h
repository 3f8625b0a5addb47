// The panes of a student set and of the "New Student Set ..." placeholder.
// The database plug-in may supply the course-id control (and with it an
// academic-year control); its flag bits 1 and 0 add the year and the
// academic-year rows.
#pragma once

#include "model/LUMTRAKStudSet.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneFrame.h"

class LUMNavStudSet;
class LUMNavStudSetNew;

// The student-set values the controls bind.
struct DlgStudSetFields {
    TCHAR tCourseId[65] = {};
    uint32_t eYear = 0;
    unsigned long uAcadYear = 0;

    void From(const LUMTRAKStudSet::Data& d) noexcept;
    void To(LUMTRAKStudSet::Data& d) const noexcept;
};

class DlgStudSetEdit : public DlgPaneFrame {
public:
    explicit DlgStudSetEdit(DlgPaneMain pMain);
    ~DlgStudSetEdit() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;

    // True when the user-visible fields differ (the course id ignoring case).
    static bool Changed(const LUMTRAKStudSet::Data& a, const LUMTRAKStudSet::Data& b) noexcept;

    DlgStudSetFields& Fields() noexcept { return fields; }
    LUMNavStudSet* Node() const noexcept { return pNode; }
    const std::vector<QLXDlgItem*>& DisplayOnly() const noexcept { return vDisplayOnly; }
    const std::vector<QLXDlgItem*>& Editable() const noexcept { return vEditable; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavStudSet* pNode = nullptr;
    LUMTRAKStudSet::Data sData{};
    DlgStudSetFields fields;
    std::vector<QLXDlgItem*> vDisplayOnly;
    std::vector<QLXDlgItem*> vEditable;
};

class DlgStudSetNew : public DlgPaneFrame, public DlgAddSource<LUMTRAKStudSet::Data> {
public:
    LUMTRAKStudSet::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override;
    explicit DlgStudSetNew(DlgPaneMain pMain);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // True (add nothing) for an empty course id, or after its message for a
    // missing academic year.
    bool Validate() override;
    void Clear() override;

    DlgStudSetFields& Fields() noexcept { return fields; }
    // The record the add button makes, from the fields.
    LUMTRAKStudSet::Data Record() const noexcept;
    LUMNavStudSetNew* Placeholder() const noexcept { return pPlaceholder; }
    // The course-id control (the plug-in's when it supplies one) and the add button.
    QLXDlgItem* CourseIdField() const noexcept { return pCourseIdField; }
    QLXDlgItem* AddButton() const noexcept { return pAddButton; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavStudSetNew* pPlaceholder = nullptr;
    LUMTRAKStudSet::Data sData{};
    DlgStudSetFields fields;
    QLXDlgItem* pCourseIdField = nullptr;
    QLXDlgItem* pAddButton = nullptr;
};
