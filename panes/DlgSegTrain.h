// The panes of segments and training plans: the New panes of their
// placeholders, the Preamble and Suffix panes of a plan (its name and a
// rich text), and the Items panes in which the tasks of a segment or a plan
// are ticked.
#pragma once

#include <string>

#include "lists/KeyWordFilter.h"
#include "model/LUMTRAKSeg.h"
#include "nav/LUMNavPeople.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneFrame.h"

class LUMNavSeg;
class LUMNavSegNew;
class LUMNavTrain;
class LUMNavTrainNew;
class QLXDlgStringRTF;
class AssessMembers;
class LUMTRAKCourse;
class QLXDlgULong;
class DlgLastWeekField;

// The segment values the controls bind.
struct DlgSegFields {
    unsigned long uNumber = 0;
    unsigned long uFirstWeek = 0;
    unsigned long uLastWeek = 0;
    TCHAR tName[65] = {};
    bool bIncluded = false;

    void From(const LUMTRAKSeg::Data& d) noexcept;
    void To(LUMTRAKSeg::Data& d) const noexcept;
};

class DlgSegNew : public DlgPaneFrame, public DlgAddSource<LUMTRAKSeg::Data> {
public:
    LUMTRAKSeg::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override;
    explicit DlgSegNew(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // True (add nothing) for an empty name, or after its message for a name
    // another segment has in any case.
    bool Validate() override;
    void Clear() override;

    DlgSegFields& Fields() noexcept { return fields; }
    LUMTRAKSeg::Data Record() const noexcept;
    LUMNavSegNew* Placeholder() const noexcept { return pPlaceholder; }
    QLXDlgItem* NameField() const noexcept { return pNameField; }
    QLXDlgItem* AddButton() const noexcept { return pAddButton; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavSegNew* pPlaceholder = nullptr;
    LUMTRAKSeg::Data sData{};
    DlgSegFields fields;
    QLXDlgItem* pNameField = nullptr;
    QLXDlgItem* pAddButton = nullptr;
};

class DlgTrainNew : public DlgPaneFrame, public DlgAddSource<LUMTRAKTrain::Data> {
public:
    LUMTRAKTrain::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override;
    explicit DlgTrainNew(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Validate() override;
    void Clear() override;

    TCHAR* Name() noexcept { return tName; }
    LUMTRAKTrain::Data Record() const noexcept;
    LUMNavTrainNew* Placeholder() const noexcept { return pPlaceholder; }
    QLXDlgItem* NameField() const noexcept { return pNameField; }
    QLXDlgItem* AddButton() const noexcept { return pAddButton; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavTrainNew* pPlaceholder = nullptr;
    LUMTRAKTrain::Data sData{};
    TCHAR tName[65] = {};
    QLXDlgItem* pNameField = nullptr;
    QLXDlgItem* pAddButton = nullptr;
};

// The Preamble (bSuffix false) or Suffix pane of a training plan.
class DlgTrainText : public DlgPaneFrame {
public:
    static constexpr int kTextChars = 98304;

    DlgTrainText(DlgPaneMain pMain, const TCHAR* pClassName, bool bSuffix);
    ~DlgTrainText() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    // The plan's name: not empty, and no other plan of the course has it in any case.
    bool Invalid(LUMNavItem* pNode) override;

    static bool Changed(const LUMTRAKTrain::Data& a, const LUMTRAKTrain::Data& b) noexcept;

    LUMNavTrain* Node() const noexcept { return pNode; }
    QLXDlgItem* NameField() const noexcept { return pName; }
    QLXDlgStringRTF* TextField() const noexcept { return pText; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    std::wstring& PlanText(LUMTRAKTrain& r) const noexcept { return bSuffix ? r.tSuffix : r.tPreamble; }
    std::wstring ShownText() const;

    const bool bSuffix;
    LUMNavTrain* pNode = nullptr;
    LUMTRAKTrain::Data sData{};
    TCHAR tName[67] = {};
    TCHAR* pBuffer;
    QLXDlgItem* pName = nullptr;
    QLXDlgStringRTF* pText = nullptr;
    // The text as shown when the pane was enabled: only a text the user
    // changed goes back into the plan.
    std::wstring tShown;
};

class DlgTrainPreamble : public DlgTrainText {
public:
    explicit DlgTrainPreamble(DlgPaneMain pMain) : DlgTrainText(pMain, TEXT("DlgTrainPreamble"), false) {}
};

class DlgTrainSuffix : public DlgTrainText {
public:
    explicit DlgTrainSuffix(DlgPaneMain pMain) : DlgTrainText(pMain, TEXT("DlgTrainSuffix"), true) {}
};

// What the two Items panes share: the key-word field and its filter, the
// only-list box and the task list with its include column.
class DlgMemberItems : public DlgPaneFrame, public LUMNavRefreshPane {
public:
    DlgMemberItems(DlgPaneMain pMain, const TCHAR* pClassName, bool bTrain);
    ~DlgMemberItems() override;

    void InitFieldsAfterShow() override;
    void Resize() override;
    // Ends a cell edit and redraws every row.
    void ListRefresh();
    void Refresh() override { ListRefresh(); }
    // Whether task i is listed: a member when only members are listed, and
    // matching the key words.
    bool Match(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTaskLevels& rRecord) const;

    AssessMembers* List() const noexcept { return pList; }
    TCHAR* KeyWords() noexcept { return tKeyWords; }
    QLXDlgItem* KeyWordsField() const noexcept { return pKeyWordsField; }
    QLXDlgItem* OnlyListBox() const noexcept { return pOnlyList; }
    bool OnlyListed() const noexcept { return bOnlyListed; }

protected:
    // Key words, filter button, only-list box and list from iRow on.
    void ListRows(int& iRow, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iListRows);
    // Clears and refills the list, reselects the remembered row and arms the visit's undo record.
    void Fill(LUMNavPtr p, const LUMTRAKTaskLevels& rRecord);
    void StatusSet(const TCHAR* pText);

    const bool bTrain;
    TCHAR tKeyWords[257] = {};
    KeyWordFilter filter{tKeyWords};
    bool bOnlyListed = false;
    QLXDlgItem* pKeyWordsField = nullptr;
    QLXDlgItem* pFilter = nullptr;
    QLXDlgItem* pOnlyList = nullptr;
    AssessMembers* pList = nullptr;
    // The name fields, which stretch with the page as the key words do.
    std::vector<QLXDlgItem*> vStretched;
};

class DlgSegItems : public DlgMemberItems {
public:
    explicit DlgSegItems(DlgPaneMain pMain);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // Weeks typed out of order keep the selection on the segment, after one
    // box; the stored weeks come back.
    bool Invalid(LUMNavItem* pItem) override;

    static bool Changed(const LUMTRAKSeg::Data& a, const LUMTRAKSeg::Data& b) noexcept;
    DlgSegFields& Fields() noexcept { return fields; }
    LUMNavSeg* Node() const noexcept { return pNode; }
    const std::vector<QLXDlgItem*>& DisplayOnly() const noexcept { return vDisplayOnly; }
    const std::vector<QLXDlgItem*>& Editable() const noexcept { return vEditable; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavSeg* pNode = nullptr;
    LUMTRAKSeg::Data sData{};
    DlgSegFields fields;
    std::vector<QLXDlgItem*> vDisplayOnly;
    std::vector<QLXDlgItem*> vEditable;
    QLXDlgULong* pFirstWeek = nullptr;
    DlgLastWeekField* pLastWeek = nullptr;
};

class DlgTrainItems : public DlgMemberItems {
public:
    explicit DlgTrainItems(DlgPaneMain pMain);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;

    LUMNavTrain* Node() const noexcept { return pNode; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavTrain* pNode = nullptr;
    LUMTRAKTrain::Data sData{};
    TCHAR tName[67] = {};
    QLXDlgItem* pName = nullptr;
};

// The tab set of a plan's three panes, the own one marked.
std::vector<TabControlItem::Spec> DlgTrainTabs(int iOwn);
