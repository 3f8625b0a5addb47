// The New panes of the element trees: curriculum standards, gap analysis,
// mastery grid and articulation, each with a category, a heading and an
// item pane.  A New pane shows for the placeholder at the end of its level:
// one editable description bound into the new-record buffer, and below it
// the kind's add button, which makes the element from the buffer
// (panes/DlgAdd.cpp).  The pane neither loads nor stores its fields when it
// is shown or left, so text typed and not added stays for the next visit.
// An empty description adds nothing and says nothing; after an add only the
// description is emptied.  On a course opened read-only the add button is
// disabled.
#pragma once

#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPaneFrame.h"

class LUMNavCurrCategoryNew;
class LUMNavCurrHeadingNew;
class LUMNavCurrItemNew;
class LUMNavGapCategoryNew;
class LUMNavGapHeadingNew;
class LUMNavGapItemNew;
class LUMNavGridCategoryNew;
class LUMNavGridHeadingNew;
class LUMNavGridItemNew;
class LUMNavArticCategoryNew;
class LUMNavArticHeadingNew;
class LUMNavArticItemNew;

// The texts that set one New pane apart from the others of its family.
struct DlgElemNewTexts {
    const TCHAR* pClassName;  // the pane's title
    const TCHAR* pTab;        // its one tab
    const TCHAR* pToolTip;    // the description field's
};

// What the twelve panes share: the description field with the add button
// below it, the one tab, the refusal of an empty description and the clear.
class DlgElemNewPane : public DlgPaneFrame {
public:
    DlgElemNewPane(DlgPaneMain pMain, const DlgElemNewTexts& rTexts);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    // True (add nothing, silently) while the description is empty.
    bool Validate() override;
    // Empties the description only; the other bytes of the buffer stay.
    void Clear() override;

    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    QLXDlgItem* AddButton() const noexcept { return pAdd; }
    const TCHAR* Description() const noexcept { return tDescription; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;
    // The kind's add button, made once by Init.
    virtual QLXDlgItem* AddButtonMake() = 0;
    // The description of the new-record buffer, emptied by Clear.
    virtual void RecordDescriptionClear() noexcept = 0;

    TCHAR tDescription[2049] = {};

private:
    const DlgElemNewTexts* pTexts;
    QLXDlgItem* pDescription = nullptr;
    QLXDlgItem* pAdd = nullptr;
};

// Placeholder: the placeholder node kind the pane serves; Data: the record
// image of the element kind; Button: the kind's add button.
template <class Placeholder, class Data, class Button>
class DlgElemNew : public DlgElemNewPane, public DlgAddSource<Data> {
public:
    DlgElemNew(DlgPaneMain pMain, const DlgElemNewTexts& rTexts) : DlgElemNewPane(pMain, rTexts) {}

    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;

    // The buffer with the typed description written in.
    Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override;

    Placeholder* PlaceholderNode() const noexcept { return pPlaceholder; }
    // The new-record buffer as the add button will take it.
    Data& Record() noexcept { return sData; }

protected:
    QLXDlgItem* AddButtonMake() override { return new Button(this); }
    void RecordDescriptionClear() noexcept override;

private:
    Placeholder* pPlaceholder = nullptr;
    Data sData{};
};

// The twelve panes: class, placeholder kind, record kind, add button.
#define DLG_ELEM_NEW_PANES(X) \
    X(DlgCurrCategoryNew, LUMNavCurrCategoryNew, LUMTRAKCurrElem, CurrCategoryNewAdd) \
    X(DlgCurrHeadingNew, LUMNavCurrHeadingNew, LUMTRAKCurrElem, CurrHeadingNewAdd) \
    X(DlgCurrItemNew, LUMNavCurrItemNew, LUMTRAKCurrElem, CurrItemNewAdd) \
    X(DlgGapCategoryNew, LUMNavGapCategoryNew, LUMTRAKGapElem, GapCategoryNewAdd) \
    X(DlgGapHeadingNew, LUMNavGapHeadingNew, LUMTRAKGapElem, GapHeadingNewAdd) \
    X(DlgGapItemNew, LUMNavGapItemNew, LUMTRAKGapElem, GapItemNewAdd) \
    X(DlgGridCategoryNew, LUMNavGridCategoryNew, LUMTRAKGridElem, GridCategoryNewAdd) \
    X(DlgGridHeadingNew, LUMNavGridHeadingNew, LUMTRAKGridElem, GridHeadingNewAdd) \
    X(DlgGridItemNew, LUMNavGridItemNew, LUMTRAKGridElem, GridItemNewAdd) \
    X(DlgArticCategoryNew, LUMNavArticCategoryNew, LUMTRAKArtic, ArticCategoryNewAdd) \
    X(DlgArticHeadingNew, LUMNavArticHeadingNew, LUMTRAKArtic, ArticHeadingNewAdd) \
    X(DlgArticItemNew, LUMNavArticItemNew, LUMTRAKArtic, ArticItemNewAdd)

#define DLG_ELEM_NEW_CLASS(c, placeholder, record, add) \
    class c : public DlgElemNew<placeholder, record::Data, add> { \
    public: \
        explicit c(DlgPaneMain pMain); \
    };
DLG_ELEM_NEW_PANES(DLG_ELEM_NEW_CLASS)
#undef DLG_ELEM_NEW_CLASS

// Installs the twelve panes' factories (DlgPanesInstall calls it) or removes them.
void DlgElemNewInstall(bool bInstall);
