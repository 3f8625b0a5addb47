/*
 * Edits the course id, year and academic year of a student set, and collects the same values for a
 * new one. Controls bind to a DlgStudSetFields buffer, which From fills from a record and To
 * writes back. The edit pane loads it in Enable(true, p), checks it in Invalid and returns it to
 * the record in Enable(false, p), pushing an undo record if something changed. The New pane keeps
 * its own buffer, checks it in Validate and hands the result over through AddRecord. A plug-in may
 * supply the course id control, and two flags decide whether the year rows exist.
 */
#include "panes/DlgStudSet.h"

#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXDlgNumber.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "nav/EnumTypeDlgComboBox.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeople.h"
#include "nav/LUMNavPeopleNodes.h"
#include "undo/LUMUndoEdit.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgUndoSink.h"

namespace dlgstudset {

// Lowest academic year accepted when that field is in use: 2007 is refused and 2008 passes.
constexpr int kFirstAcadYear = 2008;

// A labelled control, and the label kept visible whichever of a pair shows.
void Place(DlgPaneFrame& rPane, int x, int y, const TCHAR* pLabel, QLXDlgItem* pControl)
{
    if (pLabel != nullptr)
        rPane.AddLabeled(x, y, pLabel, pControl);
    else
        rPane.Add(x, y, pControl);
}

} // namespace dlgstudset

using namespace dlgstudset;

void DlgStudSetFields::From(const LUMTRAKStudSet::Data& d) noexcept
{
    DlgTextIn(tCourseId, d.tCourseId);
    eYear = d.eYear;
    // The signed year goes through uint32_t so that its bits survive both ways: a stored -1
    // appears as 4294967295, and To turns that back into -1.
    uAcadYear = static_cast<unsigned long>(static_cast<uint32_t>(d.iAcadYear));
}

void DlgStudSetFields::To(LUMTRAKStudSet::Data& d) const noexcept
{
    // Only these three members are written; the rest of d stays as the caller had it, so callers
    // pass a copy of the record's data.
    DlgTextOut(d.tCourseId, tCourseId);
    d.eYear = eYear;
    d.iAcadYear = static_cast<int32_t>(static_cast<uint32_t>(uAcadYear));
}

// Edit pane ----------------------------------------------------------------

DlgStudSetEdit::DlgStudSetEdit(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgStudSetEdit")) {}

DlgStudSetEdit::~DlgStudSetEdit() = default;

std::vector<TabControlItem::Spec> DlgStudSetEdit::Tabs() const
{
    return {{TEXT("Edit Student Set"), pmEdit, true}};
}

void DlgStudSetEdit::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int iStep = RowsToDU(1) + iGap;
    // The course id: the plug-in's control (asked once per list) or our own.
    QLXDlgItem* apAcad[2] = {};
    QLXDlgItem* apCourse[2] = {};
    // Asked twice because the pane needs two sets of controls: index 0 becomes the display-only
    // set and index 1 the editable one.
    for (int i = 0; i < 2; ++i)
        apCourse[i] = lumtrak7StudentSetCourse(fields.tCourseId, 64, iFieldChars, &fields.uAcadYear, &apAcad[i]);
    // One course control from the plug-in is enough to leave out the built-in pair.
    if (apCourse[0] != nullptr || apCourse[1] != nullptr) {
        int iExtra = 0;
        for (int i = 0; i < 2; ++i) {
            std::vector<QLXDlgItem*>& v = i == 0 ? vDisplayOnly : vEditable;
            // Both sets start at the same iRow and lie over each other, so iRow itself must not
            // move inside the loop. With iRow 30 and a step of 16, the academic year stands at 30
            // and the course id at 46; iExtra is then 16, counted once and not per set.
            int iAt = iRow;
            if (apAcad[i] != nullptr) {
                Place(*this, iColumn, iAt, TEXT("Acad Year: "), apAcad[i]);
                v.push_back(apAcad[i]);
                iAt += iStep;
                iExtra = std::max(iExtra, iStep);
            }
            if (apCourse[i] != nullptr) {
                Place(*this, iColumn, iAt, TEXT("Course Id: "), apCourse[i]);
                v.push_back(apCourse[i]);
            }
        }
        iRow += iExtra;
    } else {
        QLXDlgItem* pDO = new QLXDlgStringDO(fields.tCourseId, 65, iFieldChars, 1, TEXT("Course Id"));
        QLXDlgItem* pEdit = new QLXDlgString(fields.tCourseId, 65, iFieldChars, 1, TEXT("Course Id"));
        Place(*this, iColumn, iRow, TEXT("Course Id: "), pDO);
        Add(iColumn, iRow, pEdit);
        vDisplayOnly.push_back(pDO);
        vEditable.push_back(pEdit);
        FocusItemSet(pEdit);
    }
    // Accounts for the course id row in both branches; a plug-in's academic year row was already
    // added through iExtra.
    iRow += iStep;
    // Without the flag no year control is made, and eYear passes through From and To unchanged.
    if (lumtrak7FlagBit1()) {
        QLXDlgItem* pDO = new EnumTypeDlgComboBoxDO<uint32_t>(&fields.eYear, kEnumStudentYear, TEXT("Student Year"));
        QLXDlgItem* pEdit = new EnumTypeDlgComboBox<uint32_t>(&fields.eYear, kEnumStudentYear, TEXT("Student Year"));
        Place(*this, iColumn, iRow, TEXT("Year: "), pDO);
        Add(iColumn, iRow, pEdit);
        vDisplayOnly.push_back(pDO);
        vEditable.push_back(pEdit);
        iRow += iStep;
    }
    if (lumtrak7FlagBit0()) {
        QLXDlgItem* pDO = new QLXDlgULongDO(&fields.uAcadYear, 4, TEXT("Academic Year"));
        QLXDlgItem* pEdit = new QLXDlgULong(&fields.uAcadYear, 4, TEXT("Academic Year"));
        Place(*this, iColumn, iRow, TEXT("Acad Year: "), pDO);
        Add(iColumn, iRow, pEdit);
        vDisplayOnly.push_back(pDO);
        vEditable.push_back(pEdit);
        iRow += iStep;
    }
}

void DlgStudSetEdit::InitFieldsAfterShow()
{
    for (QLXDlgItem* p : vDisplayOnly)
        p->DisplayOnlySet(true);
    DlgPaneFrame::InitFieldsAfterShow();
}

void DlgStudSetEdit::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgStudSetEdit::Enable()");
    LUMNavStudSet* pSet = p;
    if (pSet == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavStudSet==NULL"));
    LUMTRAKStudSet* pRecord = pSet->StudSet();
    if (pRecord == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pStudSet==NULL"));
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (bEnable) {
        // A pane still bound to a set must be released with Enable(false, p) before it is bound
        // again, even to the same set.
        if (pNode != nullptr)
            throw new QLXFatalError(kLocation, TEXT("this->pLUMNavStudSet!=NULL"));
        pNode = pSet;
        // Keeps the whole data block, so that members without a control, such as uRecordId,
        // survive when the block is assigned back.
        sData = pRecord->d;
        fields.From(sData);
        // pNode is cleared if Show throws, or the next Enable(true, p) would fail on the check
        // above.
        try {
            Show(p);
        } catch (...) {
            pNode = nullptr;
            throw;
        }
        const bool bProtected = pCourse->IsStudSetWriteProtected();
        for (QLXDlgItem* pItem : vDisplayOnly)
            pItem->Show(bProtected);
        for (QLXDlgItem* pItem : vEditable)
            pItem->Show(!bProtected);
        // The label hangs on the display-only control, so it is shown again in case that control
        // has just been hidden.
        for (QLXDlgItem* pItem : vDisplayOnly)
            if (pItem->Label() != nullptr)
                pItem->Label()->Show(true);
        return;
    }
    // Asked to let go of a set it does not show (the pane was put away
    // already): nothing of the pane belongs to that set.
    if (pNode != pSet) {
        Hide();
        return;
    }
    // Runs when the scope is left, also by an exception, so the next Enable(true, p) finds pNode
    // empty.
    struct Unbind {
        DlgStudSetEdit* p;
        ~Unbind() { p->pNode = nullptr; p->bLoaded = false; }
    } unbind{this};
    // A protected set shows display-only fields: nothing of the pane goes back.
    if (bLoaded && !pCourse->IsStudSetWriteProtected()) {
        // The order counts: the controls are stored into fields, then fields into sData, and only
        // then can sData be compared with the record.
        FieldsStore();
        fields.To(sData);
        // The undo record is made before the record is overwritten, while the old values are still
        // there.
        if (Changed(sData, pRecord->d))
            UndoSink()->UndoPush(new LUMUndoEdit(pSet));
        pRecord->d = sData;
    }
    Hide();
    // Called after the record has its new data, so the tree item is refreshed from the current
    // values.
    pSet->ItemUpdate();
}

bool DlgStudSetEdit::Changed(const LUMTRAKStudSet::Data& a, const LUMTRAKStudSet::Data& b) noexcept
{
    return _wcsicmp(a.tCourseId.Get().c_str(), b.tCourseId.Get().c_str()) != 0 || a.uRecordId != b.uRecordId ||
           a.eYear != b.eYear || static_cast<uint32_t>(a.iAcadYear) != static_cast<uint32_t>(b.iAcadYear);
}

bool DlgStudSetEdit::Invalid(LUMNavItem* pItem)
{
    // Only the set that is bound and loaded is checked; for another item the fields would hold the
    // wrong values.
    if (pItem == nullptr || pItem != pNode || !bLoaded)
        return false;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    if (pCourse == nullptr || pCourse->IsStudSetWriteProtected())
        return false;
    // Brings the typed text into fields first, as the checks below read the buffer and not the
    // controls.
    FieldsStore();
    // The course id is checked first, so with both values lacking the user gets one message and
    // not two.
    if (fields.tCourseId[0] == 0) {
        Error(TEXT("Course Id Required"));
        return true;
    }
    if (lumtrak7FlagBit0() && fields.uAcadYear < kFirstAcadYear) {
        Error(TEXT("Academic Year Required"));
        return true;
    }
    return false;
}

// New pane -----------------------------------------------------------------

DlgStudSetNew::DlgStudSetNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgStudSetNew")) {}

std::vector<TabControlItem::Spec> DlgStudSetNew::Tabs() const
{
    return {{TEXT("New Student Set"), pmDefault, true}};
}

void DlgStudSetNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int iStep = RowsToDU(1) + iGap;
    QLXDlgItem* pAcad = nullptr;
    // A new set is always editable, so one control is asked for here instead of a pair.
    QLXDlgItem* pCourseId = lumtrak7StudentSetCourse(fields.tCourseId, 64, iFieldChars, &fields.uAcadYear, &pAcad);
    if (pAcad != nullptr) {
        Place(*this, iColumn, iRow, TEXT("Acad Year: "), pAcad);
        iRow += iStep;
    }
    // The built-in field steps in when the plug-in gives no course control, even if it gave an
    // academic year control.
    if (pCourseId == nullptr) {
        pCourseId = new QLXDlgString(fields.tCourseId, 65, iFieldChars, 1, TEXT("Course Id"));
        FocusItemSet(pCourseId);
    }
    Place(*this, iColumn, iRow, TEXT("Course Id: "), pCourseId);
    pCourseIdField = pCourseId;
    iRow += iStep;
    if (lumtrak7FlagBit1()) {
        Place(*this, iColumn, iRow, TEXT("Year: "),
              new EnumTypeDlgComboBox<uint32_t>(&fields.eYear, kEnumStudentYear, TEXT("Student Year")));
        iRow += iStep;
    }
    if (lumtrak7FlagBit0()) {
        Place(*this, iColumn, iRow, TEXT("Acad Year: "), new QLXDlgULong(&fields.uAcadYear, 4, TEXT("Academic Year")));
        iRow += RowsToDU(2) + iGap;
    }
    pAddButton = new StudSetNewAdd(this);
    Add(iColumn, iRow, pAddButton);
    iRow += iStep;
}

void DlgStudSetNew::Enable(bool bEnable, LUMNavPtr p)
{
    // Set on hiding as well as on showing, so AddPlaceholder returns the node of the latest call.
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
}

bool DlgStudSetNew::Validate()
{
    // An empty course id returns true without a message, unlike a year that is too low, which is
    // reported.
    if (fields.tCourseId[0] == 0)
        return true;
    if (lumtrak7FlagBit0() && fields.uAcadYear < kFirstAcadYear) {
        Error(TEXT("Academic Year Required"));
        return true;
    }
    return false;
}

void DlgStudSetNew::Clear()
{
    // Only the course id is emptied; the year and academic year stay, ready for the next set.
    std::memset(fields.tCourseId, 0, sizeof(fields.tCourseId));
}

LUMTRAKStudSet::Data DlgStudSetNew::Record() const noexcept
{
    // Works on a copy, so asking for the record leaves sData as it was.
    LUMTRAKStudSet::Data d = sData;
    fields.To(d);
    return d;
}

LUMTRAKStudSet::Data& DlgStudSetNew::AddRecord()
{
    // Returns the pane's own sData, so the next call overwrites what the reference shows; a caller
    // that needs the values longer must copy them.
    fields.To(sData);
    return sData;
}

LUMNavItem* DlgStudSetNew::AddPlaceholder() const
{
    return pPlaceholder;
}
