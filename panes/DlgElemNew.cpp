/*
 * Builds the panes in which a new category, heading or item is described and added. A plain base
 * class owns the layout and the description buffer, while the template on top holds the typed
 * placeholder node and the record to be added. Enable takes the placeholder, AddRecord and
 * AddPlaceholder then hand out the filled record and that node, and Clear empties the text in both
 * places. One list macro generates the page table and the constructors, and the install function
 * registers the table's makers.
 */
#include "panes/DlgElemNew.h"

#include <cstring>

#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "shell/mainwindow/DlgPages.h"

// Only the address of the texts is kept, so they must outlive the pane; the constants below are
// static for that reason.
DlgElemNewPane::DlgElemNewPane(DlgPaneMain pMain, const DlgElemNewTexts& rTexts)
    : DlgPaneFrame(pMain, rTexts.pClassName), pTexts(&rTexts)
{
}

std::vector<TabControlItem::Spec> DlgElemNewPane::Tabs() const
{
    return {{pTexts->pTab, pmDefault, true}};
}

void DlgElemNewPane::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int R = DlgDescriptionRows(iRows);
    pDescription = FocusItemSet(Row(iRow, iColumn, R, TEXT("Description: "),
                                    new QLXDlgString(tDescription, 2049, iFieldChars, R, pTexts->pToolTip)));
    pAdd = Row(iRow, iColumn, 1, nullptr, AddButtonMake());
}

bool DlgElemNewPane::Validate()
{
    // The result is true for an empty description and false as soon as there is a first character,
    // even a blank.
    return tDescription[0] == 0;
}

void DlgElemNewPane::Clear()
{
    // The text exists twice, in the buffer and in the record. The base does not know the record's
    // type, so it clears that copy through the template's override.
    std::memset(tDescription, 0, sizeof(tDescription));
    RecordDescriptionClear();
}

// The placeholder is assigned on leaving as well as on entering, so it keeps the last node passed
// in and is not reset here.
template <class Placeholder, class Data, class Button>
void DlgElemNew<Placeholder, Data, Button>::Enable(bool bEnable, LUMNavPtr p)
{
    // The typed conversion refuses a node of another kind.
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
    if (bEnable)
        DlgAddButtonEnable(AddButton());
}

template <class Placeholder, class Data, class Button>
Data& DlgElemNew<Placeholder, Data, Button>::AddRecord()
{
    // Only the description is refreshed on each call; the other fields of sData keep their values.
    // The caller gets a reference to the pane's own record, which the next call or a Clear
    // changes.
    DlgTextOut(sData.tDescription, tDescription);
    return sData;
}

template <class Placeholder, class Data, class Button>
LUMNavItem* DlgElemNew<Placeholder, Data, Button>::AddPlaceholder() const
{
    return pPlaceholder;
}

template <class Placeholder, class Data, class Button>
void DlgElemNew<Placeholder, Data, Button>::RecordDescriptionClear() noexcept
{
    std::memset(&sData.tDescription, 0, sizeof(sData.tDescription));
}

namespace {

// The names of these constants are fixed: the constructor macro below puts a k before the pane's
// class name, so DlgCurrItemNew looks for kDlgCurrItemNew.
const DlgElemNewTexts kDlgCurrCategoryNew = {TEXT("DlgCurrCategoryNew"), TEXT("New Curriculum Category"),
                                              TEXT("Curriculum Category Description")};
const DlgElemNewTexts kDlgCurrHeadingNew = {TEXT("DlgCurrHeadingNew"), TEXT("New Curriculum Heading"),
                                             TEXT("Curriculum Heading Description")};
const DlgElemNewTexts kDlgCurrItemNew = {TEXT("DlgCurrItemNew"), TEXT("New Curriculum Element"),
                                          TEXT("Curriculum Item Description")};
const DlgElemNewTexts kDlgGapCategoryNew = {TEXT("DlgGapCategoryNew"), TEXT("New Gap Analysis Category"),
                                             TEXT("Gap Analysis Category Description")};
const DlgElemNewTexts kDlgGapHeadingNew = {TEXT("DlgGapHeadingNew"), TEXT("New Gap Analysis Heading"),
                                            TEXT("Gap Analysis Heading Description")};
const DlgElemNewTexts kDlgGapItemNew = {TEXT("DlgGapItemNew"), TEXT("New Gap Analysis Element"),
                                         TEXT("Gap Analysis Item Description")};
const DlgElemNewTexts kDlgGridCategoryNew = {TEXT("DlgGridCategoryNew"), TEXT("New Grid Category"),
                                              TEXT("Grid Category Description")};
const DlgElemNewTexts kDlgGridHeadingNew = {TEXT("DlgGridHeadingNew"), TEXT("New Grid Heading"),
                                             TEXT("Grid Heading Description")};
const DlgElemNewTexts kDlgGridItemNew = {TEXT("DlgGridItemNew"), TEXT("New Grid Element"),
                                          TEXT("Grid Item Description")};
const DlgElemNewTexts kDlgArticCategoryNew = {TEXT("DlgArticCategoryNew"), TEXT("New Articulation Category"),
                                               TEXT("Articulation Category Description")};
const DlgElemNewTexts kDlgArticHeadingNew = {TEXT("DlgArticHeadingNew"), TEXT("New Articulation Heading"),
                                              TEXT("Articulation Heading Description")};
const DlgElemNewTexts kDlgArticItemNew = {TEXT("DlgArticItemNew"), TEXT("New Articulation Item"),
                                           TEXT("Articulation Item Description")};

// A constructor has no address, so this gives each pane an ordinary function to store in the
// table. The caller receives the new pane.
template <class Pane>
DlgPane* ElemNewMake(DlgLUMTRAK* pMain)
{
    return new Pane(pMain);
}

struct ElemNewPage {
    DlgPageId eId;
    DlgPageFactory pMake;
};

// The list macro makes one entry per pane. DlgGapItemNew, for example, becomes pgDlgGapItemNew
// with &ElemNewMake<DlgGapItemNew>, so DlgPageId needs an enumerator of that name.
const ElemNewPage kElemNewPages[] = {
#define DLG_ELEM_NEW_PAGE(c, placeholder, record, add) {pg##c, &ElemNewMake<c>},
    DLG_ELEM_NEW_PANES(DLG_ELEM_NEW_PAGE)
#undef DLG_ELEM_NEW_PAGE
};

} // namespace

// Stands outside the unnamed namespace because it defines members of classes declared in a header.
// Each pane needs its own combination of placeholder, record and button, since the same one may
// not be explicitly instantiated twice.
#define DLG_ELEM_NEW_DEFINE(c, placeholder, record, add) \
    template class DlgElemNew<placeholder, record::Data, add>; \
    c::c(DlgPaneMain pMain) : DlgElemNew(pMain, k##c) {}
DLG_ELEM_NEW_PANES(DLG_ELEM_NEW_DEFINE)
#undef DLG_ELEM_NEW_DEFINE

void DlgElemNewInstall(bool bInstall)
{
    // Uninstalling walks the same ids and sets null, so both directions cover the same pages.
    for (const ElemNewPage& r : kElemNewPages)
        DlgPageFactorySet(r.eId, bInstall ? r.pMake : nullptr);
}
