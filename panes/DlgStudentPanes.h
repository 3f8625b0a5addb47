// A student's Edit pane and the "New Student" pane: the student's fixed
// record shown in a display-only and an editable control per field (the
// student list locked shows the first, attendance and the comments stay
// editable unless the course is read-only), its checks, and the buffer the
// "Add New Student" button reads.
#pragma once

#include "framework/core/QLXDate.h"
#include "model/LUMTRAKStudent.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneFrame.h"

class LUMNavStudent;

// The record's texts and values as the controls bind them.
struct DlgStudentFields {
    TCHAR tName[49] = {};
    TCHAR tId[33] = {};
    QLXDate dtEntry;
    QLXDate dtExit;
    uint32_t eAttend = 0;
    TCHAR tAttend[32] = {};
    TCHAR tCommentPrivate[33] = {};
    TCHAR tCommentPublic[33] = {};
    bool bInactive = false;
    QLXDate dtLastImported;

    void From(const LUMTRAKStudent::Data& d);
    void To(LUMTRAKStudent::Data& d) const noexcept;
};

// The first failing check of a student's fields, or null; the message is
// formatted into rText.  bNew: the New pane's order (duplicate before dates)
// and pOwn: the student whose own id does not count.  With pStored (what the
// record holds) only the fields that differ from it are checked: a stored
// value the pane would refuse never keeps the user on a record he did not change.
const TCHAR* DlgStudentCheck(const DlgStudentFields& f, bool bNew, const LUMTRAKStudent* pOwn, QLXString& rText,
                             const DlgStudentFields* pStored = nullptr);

class DlgStudentEdit : public DlgPaneFrame {
public:
    explicit DlgStudentEdit(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;

    static bool Changed(const LUMTRAKStudent::Data& a, const LUMTRAKStudent::Data& b) noexcept;
    DlgStudentFields& Fields() noexcept { return fields; }
    LUMNavStudent* Node() const noexcept { return pLUMNavStudent; }
    // Whether the editable control of the field is the one shown (0 name,
    // 1 id, 2 entry, 3 exit, 4 attendance, 5 private, 6 public, 7 inactive).
    bool EditableShown(int iField) const;
    QLXDlgItem* EditableField(int iField) const { return vEditable.at(static_cast<size_t>(iField)); }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavStudent* pLUMNavStudent = nullptr;
    LUMTRAKStudent::Data sData{};
    DlgStudentFields fields;
    std::vector<QLXDlgItem*> vDisplayOnly;
    std::vector<QLXDlgItem*> vEditable;
    QLXDlgItem* pLastImported = nullptr;
};

class DlgStudentNew : public DlgPaneFrame, public DlgAddSource<LUMTRAKStudent::Data> {
public:
    explicit DlgStudentNew(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Validate() override;
    void Clear() override;
    LUMTRAKStudent::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override { return pPlaceholder; }
    DlgStudentFields& Fields() noexcept { return fields; }
    QLXDlgItem* NameField() const noexcept { return pName; }
    QLXDlgItem* IdField() const noexcept { return pId; }
    QLXDlgItem* AddButton() const noexcept { return pAdd; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavItem* pPlaceholder = nullptr;
    QLXDlgItem* pName = nullptr;
    QLXDlgItem* pId = nullptr;
    LUMTRAKStudent::Data sData{};
    DlgStudentFields fields;
    QLXDlgItem* pAdd = nullptr;
};
