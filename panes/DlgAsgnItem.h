// The Edit and New panes of an assignment item: its id, description, due
// date and category (and, when the database plug-in supplies the grading,
// its order, reference counts and summary, shown read-only), with the checks
// made when the item is left or added.
#pragma once

#include "framework/core/QLXDate.h"
#include "model/LUMTRAKAsgnElem.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneFrame.h"
#include "shell/mainwindow/DlgPane.h"

class LUMNavAsgnItem;
class LUMNavAsgnItemNew;

// The item texts and values as the controls bind them.
struct DlgAsgnItemFields {
    TCHAR tId[33] = {};
    TCHAR tDescription[2049] = {};
    TCHAR tCategory[49] = {};
    TCHAR tSummarizeTitle[49] = {};
    QLXDate dtDueDate;
    ULONG uOrder = 0;
    ULONG uRefCount = 0;
    ULONG uRefCountExp = 0;
    bool bTruncated = false;
    bool bSummarize = false;

    void From(const LUMTRAKAsgnElem::Data& d) noexcept;
    void To(LUMTRAKAsgnElem::Data& d) const noexcept;
};

class DlgAsgnItemEdit : public DlgPaneFrame, public DlgAsgnErrorType {
public:
    explicit DlgAsgnItemEdit(DlgPaneMain pMain);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;
    bool ErrorType(bool bValue) override;

    static bool Changed(const LUMTRAKAsgnElem::Data& a, const LUMTRAKAsgnElem::Data& b) noexcept;
    DlgAsgnItemFields& Fields() noexcept { return fields; }
    LUMNavAsgnItem* Node() const noexcept { return pNode; }
    // The layout built at start-up: the plug-in's read-only one or the editable one.
    bool PlugInLayout() const noexcept { return bPlugIn; }
    const std::vector<QLXDlgItem*>& Controls() const noexcept { return vControls; }
    QLXDlgItem* IdField() const noexcept { return pId; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    bool Report(const TCHAR* pFormat, const TCHAR* pArgument = nullptr);

    LUMNavAsgnItem* pNode = nullptr;
    LUMTRAKAsgnElem::Data sData{};
    DlgAsgnItemFields fields;
    std::vector<QLXDlgItem*> vControls;
    QLXDlgItem* pId = nullptr;
    QLXDlgItem* pDescription = nullptr;
    bool bPlugIn = false;
    bool bErrorType = true;
};

class DlgAsgnItemNew : public DlgPaneFrame, public DlgAddSource<LUMTRAKAsgnElem::Data> {
public:
    explicit DlgAsgnItemNew(DlgPaneMain pMain);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Validate() override;
    void Clear() override;

    DlgAsgnItemFields& Fields() noexcept { return fields; }
    LUMNavAsgnItemNew* Placeholder() const noexcept { return pPlaceholder; }
    // The buffer the add button turns into a new item (the fields written in).
    const LUMTRAKAsgnElem::Data& Data();
    LUMTRAKAsgnElem::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override;
    QLXDlgItem* IdField() const noexcept { return pId; }
    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    QLXDlgItem* AddButton() const noexcept { return pAdd; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavAsgnItemNew* pPlaceholder = nullptr;
    LUMTRAKAsgnElem::Data sData{};
    DlgAsgnItemFields fields;
    QLXDlgItem* pId = nullptr;
    QLXDlgItem* pDescription = nullptr;
    QLXDlgItem* pAdd = nullptr;
};
