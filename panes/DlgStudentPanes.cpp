/*
 * Shows one student's record for editing and collects the values of a new one, with
 * DlgStudentFields as the buffer between controls and record. In the edit pane, Enable(true)
 * copies the record into sData and the fields. Enable(false) reads the controls back, makes an
 * undo step if Changed says so, and then overwrites the record. The two calls must alternate,
 * because pLUMNavStudent marks the student being shown. The new-student pane uses the same rows
 * and the same DlgStudentCheck, but hands its values over through Validate, AddRecord and Clear
 * and does not touch the course itself.
 */
#include "panes/DlgStudentPanes.h"

#include <cwctype>

#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgDate.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "model/LUMTRAKCourse.h"
#include "nav/EnumTypeDlgComboBox.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"
#include "undo/LUMUndoEdit.h"


namespace dlgstudentpanes {

bool SameIgnoringCase(const TCHAR* a, const TCHAR* b)
{
    return lstrcmpi(a, b) == 0;
}

template <size_t N>
bool SameText(const LUMTRAKWText<N>& a, const LUMTRAKWText<N>& b)
{
    return SameIgnoringCase(a.Get().c_str(), b.Get().c_str());
}

// The course's student with the id (case ignored), pOwn left out.
bool IdTaken(const TCHAR* pId, const LUMTRAKStudent* pOwn)
{
    // The search covers the current course, whichever student the pane shows. A null pOwn leaves
    // nobody out, which is what a student not yet in the list needs.
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    for (LUMTRAKStudent* p : pCourse->vStudents)
        if (p != pOwn && SameIgnoringCase(p->d.tId.Get().c_str(), pId))
            return true;
    return false;
}

// A value with no entry in kEnumAttendance gives an empty text, so the display-only control stays
// blank instead of the load failing.
QLXString AttendText(uint32_t eAttend)
{
    for (size_t i = 0; i < kEnumAttendance.iCount; ++i)
        if (kEnumAttendance.pItems[i].uValue == eAttend)
            return EnumTypeText(kEnumAttendance.pItems[i]);
    return QLXString();
}

} // namespace dlgstudentpanes

void DlgStudentFields::From(const LUMTRAKStudent::Data& d)
{
    DlgTextIn(tName, d.tName);
    DlgTextIn(tId, d.tId);
    dtEntry = QLXDate::FromValue(d.dtEntry);
    dtExit = QLXDate::FromValue(d.dtExit);
    eAttend = d.eAttend;
    // The size 32 includes the terminator, so at most 31 characters are kept. This text is a copy
    // made at load time: the combo box changes eAttend and leaves tAttend as it was.
    lstrcpyn(tAttend, dlgstudentpanes::AttendText(d.eAttend).c_str(), 32);
    DlgTextIn(tCommentPrivate, d.tCommentPrivate);
    DlgTextIn(tCommentPublic, d.tCommentPublic);
    bInactive = d.bInactive != 0;
    dtLastImported = QLXDate::FromValue(d.dtLastImported);
}

// Members without an editable control, such as uRecordId, uHours and dtLastImported, are not
// written. The caller must therefore pass a d that already holds sensible values for them: the
// edit pane passes a copy of the record, the new pane a zeroed one.
void DlgStudentFields::To(LUMTRAKStudent::Data& d) const noexcept
{
    DlgTextOut(d.tName, tName);
    DlgTextOut(d.tId, tId);
    d.dtEntry = dtEntry.Value();
    d.dtExit = dtExit.Value();
    d.eAttend = eAttend;
    DlgTextOut(d.tCommentPrivate, tCommentPrivate);
    DlgTextOut(d.tCommentPublic, tCommentPublic);
    d.bInactive = bInactive ? 1 : 0;
}

const TCHAR* DlgStudentCheck(const DlgStudentFields& f, bool bNew, const LUMTRAKStudent* pOwn, QLXString& rText,
                             const DlgStudentFields* pStored)
{
    // The returned format doubles as the failure signal, since it is never null here. Callers show
    // rText, which has the argument filled in.
    auto Fail = [&](const TCHAR* pFormat, const TCHAR* pArg) {
        rText = pArg != nullptr ? QLXStringFormat(256, pFormat, pArg) : QLXString(pFormat);
        return pFormat;
    };
    // Without pStored everything counts as edited. lstrcmp respects case, so changing "smith" to
    // "Smith" is an edit and the name is checked again.
    const bool bName = pStored == nullptr || lstrcmp(f.tName, pStored->tName) != 0;
    const bool bId = pStored == nullptr || lstrcmp(f.tId, pStored->tId) != 0;
    // The two dates are judged as a pair: editing either one brings the comparison of both back
    // into force.
    const bool bDatesEdited = pStored == nullptr || f.dtEntry != pStored->dtEntry || f.dtExit != pStored->dtExit;
    if (bName && f.tName[0] == 0)
        return Fail(TEXT("Student Name Required"), nullptr);
    if (bId && f.tId[0] == 0)
        return Fail(TEXT("Student Id Number Required"), nullptr);
    // The empty id was caught above, so it gets its own message instead of being quoted as an
    // illegal number.
    if (bId && !lumtrakIsNineDigitId(f.tId))
        return Fail(TEXT("Illegal Student Id Number: %s"), f.tId);
    // An open entry or exit date passes, and so do equal dates. Entry 5 March with exit 5 March is
    // accepted, exit 4 March is refused.
    const bool bDates = bDatesEdited && !f.dtExit.IsEmpty() && !f.dtEntry.IsEmpty() && f.dtExit < f.dtEntry;
    if (!bNew && bDates)
        return Fail(TEXT("Exit Date Precedes Entry Date"), nullptr);
    if (bId && dlgstudentpanes::IdTaken(f.tId, pOwn))
        return Fail(TEXT("Duplicate Student Id Number: %s"), f.tId);
    // With a duplicate id and reversed dates at once, the new pane has already reported the id,
    // while the edit pane stopped at the dates.
    if (bNew && bDates)
        return Fail(TEXT("Exit Date Precedes Entry Date"), nullptr);
    return nullptr;
}

namespace dlgstudentpanes {

// The rows of both panes: each adds its control(s) for one field.
template <class Pair>
void Rows(DlgPaneFrame& rPane, int& iRow, int iColumn, int iChars, DlgStudentFields& f, Pair&& fPair)
{
    // Callers rely on the order of these calls by position: name is 0, id 1, attendance 4 and the
    // comments 5 and 6. Inserting or moving a row means adjusting DlgStudentEdit::Enable,
    // EditableShown's numbering and DlgStudentNew::Init. Both controls of a pair are created every
    // time, and fPair must take charge of both.
    fPair(iRow, TEXT("Name: "), 1, new QLXDlgStringDO(f.tName, 49, iChars, 1, TEXT("Student Name: Last-Name, First-Name")),
          new QLXDlgString(f.tName, 49, iChars, 1, TEXT("Student Name: Last-Name, First-Name")));
    fPair(iRow, TEXT("Id: "), 1, new QLXDlgStringDO(f.tId, 11, 10, 1, TEXT("Student Id Number")),
          new QLXDlgString(f.tId, 11, 10, 1, TEXT("Student Id Number")));
    fPair(iRow, TEXT("Entry: "), 1, new QLXDlgDateDO(&f.dtEntry, false, true, false, TEXT("Program Entry Date for Student")),
          new QLXDlgDate(&f.dtEntry, false, true, true, TEXT("Program Entry Date for Student")));
    fPair(iRow, TEXT("Exit: "), 1, new QLXDlgDateDO(&f.dtExit, false, true, false, TEXT("Program Exit Date for Student")),
          new QLXDlgDate(&f.dtExit, false, true, true, TEXT("Program Exit Date for Student")));
    // This pair binds two different members: the display-only control shows the text in tAttend,
    // the combo box edits the number in eAttend.
    fPair(iRow, TEXT("Attendance: "), 1, new QLXDlgStringDO(f.tAttend, 32, 15, 1, TEXT("Student Attendance")),
          new EnumTypeDlgComboBox<uint32_t>(&f.eAttend, kEnumAttendance));
    fPair(iRow, TEXT("Private \nComment:"), 2,
          new QLXDlgStringDO(f.tCommentPrivate, 33, iChars, 2, TEXT("Non-Printing Student Comment")),
          new QLXDlgString(f.tCommentPrivate, 33, iChars, 2, TEXT("Non-Printing Student Comment")));
    fPair(iRow, TEXT("Public \nComment:"), 2,
          new QLXDlgStringDO(f.tCommentPublic, 33, iChars, 2, TEXT("Printing Student Comment")),
          new QLXDlgString(f.tCommentPublic, 33, iChars, 2, TEXT("Printing Student Comment")));
    (void)rPane;
    (void)iColumn;
}

} // namespace dlgstudentpanes

// ---- Edit

DlgStudentEdit::DlgStudentEdit(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgStudentEdit")) {}

std::vector<TabControlItem::Spec> DlgStudentEdit::Tabs() const
{
    return {{TEXT("Assess Student"), pmDefault, false},
            {TEXT("Edit Student"), pmEdit, true},
            {TEXT("Grade Student"), pmGrade, false}};
}

void DlgStudentEdit::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    dlgstudentpanes::Rows(*this, iRow, iColumn, iFieldChars, fields,
                          [&](int& r, const TCHAR* pLabel, int iFieldRows, QLXDlgItem* pDO, QLXDlgItem* pEdit) {
                              // Both controls get the same position, and Enable later shows one of
                              // the two. The row advances once per pair, after both are placed.
                              AddLabeled(iColumn, r, pLabel, pDO);
                              Add(iColumn, r, pEdit);
                              // The two vectors grow in step, so one index addresses both controls
                              // of a field.
                              vDisplayOnly.push_back(pDO);
                              vEditable.push_back(pEdit);
                              r += RowsToDU(iFieldRows) + iGap;
                          });
    // The check box pair is added by hand as index 7, because the new pane has no such row. It has
    // no separate label, which is why Enable tests Label() for null.
    auto* pInactiveDO = new QLXDlgCheckBoxDO(&fields.bInactive, TEXT("Inactive"), TEXT("Check if student is no longer active"));
    auto* pInactive = new QLXDlgCheckBox(&fields.bInactive, TEXT("Inactive"), TEXT("Check if student is no longer active"));
    Add(iColumn, iRow, pInactiveDO);
    Add(iColumn, iRow, pInactive);
    vDisplayOnly.push_back(pInactiveDO);
    vEditable.push_back(pInactive);
    // This date shares the check box's row, 14 characters further right. It has no editable twin
    // and so stays out of both vectors; each loop over them must be followed by its own call for
    // it.
    pLastImported = new QLXDlgDateDO(&fields.dtLastImported, false, true, false, TEXT("Last Date Student Imported or Added"));
    Add(iColumn + CharsToDU(14), iRow, pLastImported);
    iRow += RowsToDU(1) + iGap;
}

void DlgStudentEdit::InitFieldsAfterShow()
{
    for (QLXDlgItem* p : vDisplayOnly)
        p->DisplayOnlySet(true);
    pLastImported->DisplayOnlySet(true);
    DlgPaneFrame::InitFieldsAfterShow();
}

bool DlgStudentEdit::EditableShown(int iField) const
{
    // The index is not range-checked: it must be 0 to 7, and Init must have filled the vector.
    // IsWindowVisible also looks at the parent windows, so the answer is false while the whole
    // pane is hidden.
    QLXDlgItem* p = vEditable[static_cast<size_t>(iField)];
    return p->LiveHandle() != nullptr && ::IsWindowVisible(p->LiveHandle());
}

// Binds the pane to a student or releases it. Both directions need a student node with a record
// behind it and throw otherwise, even when the pane is merely being closed.
void DlgStudentEdit::Enable(bool bEnable, LUMNavPtr p)
{
    const TCHAR* pLocation = TEXT("DlgStudentEdit::Enable()");
    LUMNavStudent* pNode = p;
    if (pNode == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pLUMNavStudent==NULL"));
    LUMTRAKStudent* pStudent = pNode->Student();
    if (pStudent == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pStudent==NULL"));
    if (bEnable) {
        // Binding a second student before the first is released would overwrite the fields and
        // lose what was typed, so it is treated as fatal.
        if (pLUMNavStudent != nullptr)
            throw new QLXFatalError(pLocation, TEXT("this->pLUMNavStudent!=NULL"));
        pLUMNavStudent = pNode;
        // The whole record is copied, so the members that have no control come back unchanged when
        // sData is assigned to the student on release.
        sData = pStudent->d;
        fields.From(sData);
        Show(p);
        const bool bLocked = Commands()->StudentListLocked();
        const bool bReadOnly = LUMNavCourse::CurrentCourse(true)->IsReadOnly();
        for (size_t i = 0; i < vEditable.size(); ++i) {
            // Attendance and the comments stay editable while only the list is locked.
            const bool bEdit = (i >= 4 && i <= 6) ? !bReadOnly : !bLocked;
            // The two calls use opposite values, so exactly one control of the pair is asked to
            // show. With the list locked and the course writable, index 0 shows its display-only
            // control and index 4 its combo box.
            vDisplayOnly[i]->Show(!bEdit);
            vEditable[i]->Show(bEdit);
            // The label belongs to the display-only control and serves both.
            if (vDisplayOnly[i]->Label() != nullptr)
                vDisplayOnly[i]->Label()->Show(true);
        }
        pLastImported->Show(true);
        return;
    }
    // Not shown (the pane mode changed while another pane showed the node).
    if (pLUMNavStudent == nullptr) {
        Hide();
        return;
    }
    if (pLUMNavStudent != pNode)
        throw new QLXFatalError(pLocation, TEXT("this->pLUMNavStudent!=pLUMNavStudent"));
    // Clears the binding on every way out below, the early return and exceptions included. If it
    // stayed set, the next Enable(true) would throw.
    struct Unbind {
        DlgStudentEdit* p;
        ~Unbind() { p->pLUMNavStudent = nullptr; }
    } unbind{this};
    FieldsStore();
    // Leaves the record as it was: values from a pane that never loaded, or for a read-only
    // course, must not reach it.
    if (!bLoaded || LUMNavCourse::CurrentCourse(true)->IsReadOnly()) {
        Hide();
        return;
    }
    fields.To(sData);
    // The undo step has to be created while the record still holds the old values, so it comes
    // before the assignment. The assignment itself is unconditional: a name altered from "smith"
    // to "Smith" makes no undo step by itself but is still stored.
    if (Changed(sData, pStudent->d))
        UndoSink()->UndoPush(new LUMUndoEdit(pNode));
    pStudent->d = sData;
    Hide();
    // The node is updated after the assignment, so it finds the new values in the record.
    pNode->ItemUpdate();
}

bool DlgStudentEdit::Changed(const LUMTRAKStudent::Data& a, const LUMTRAKStudent::Data& b) noexcept
{
    // Name and id are compared without regard to case. The record id and the hours have no control
    // here, but callers comparing two arbitrary records get them checked too.
    return !dlgstudentpanes::SameText(a.tName, b.tName) || !dlgstudentpanes::SameText(a.tId, b.tId) ||
           a.dtEntry != b.dtEntry || a.dtExit != b.dtExit || a.eAttend != b.eAttend || a.uRecordId != b.uRecordId ||
           a.bInactive != b.bInactive || a.uHours != b.uHours;
}

// True means the typed values failed a check and the user has been told. A node other than the one
// bound here, or a pane not loaded, is none of this pane's concern and gives false.
bool DlgStudentEdit::Invalid(LUMNavItem* pItem)
{
    if (pLUMNavStudent == nullptr || pItem != static_cast<LUMNavItem*>(pLUMNavStudent) || !bLoaded)
        return false;
    // What shows display-only cannot be mended here: it never holds the node.
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (pCourse->IsReadOnly() || Commands()->StudentListLocked())
        return false;
    // Brings the typed values into the fields for checking; the student's record is not changed
    // here.
    FieldsStore();
    DlgStudentFields stored;
    // The stored side goes through the same From conversion as the fields did, so a value
    // shortened to fit its buffer does not look like an edit.
    stored.From(pLUMNavStudent->Student()->d);
    QLXString tText;
    if (DlgStudentCheck(fields, false, pLUMNavStudent->Student(), tText, &stored) == nullptr)
        return false;
    // The text may quote the typed id, so it is passed as an argument: a percent sign in it is
    // then not read as a format.
    Error(TEXT("%s"), tText.c_str());
    return true;
}

// ---- New

DlgStudentNew::DlgStudentNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgStudentNew")) {}

std::vector<TabControlItem::Spec> DlgStudentNew::Tabs() const
{
    return {{TEXT("New Student"), pmDefault, true}};
}

void DlgStudentNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    int iField = 0;
    dlgstudentpanes::Rows(*this, iRow, iColumn, iFieldChars, fields,
                          [&](int& r, const TCHAR* pLabel, int iFieldRows, QLXDlgItem* pDO, QLXDlgItem* pEdit) {
                              // This pane has no display-only state. The unused control is never
                              // added to the pane, so it is deleted here, and the label goes to
                              // the editable one.
                              delete pDO;
                              AddLabeled(iColumn, r, pLabel, pEdit);
                              // The rows come name first, then the id.
                              if (iField == 0) {
                                  FocusItemSet(pEdit);
                                  pName = pEdit;
                              } else if (iField == 1) {
                                  pId = pEdit;
                              }
                              ++iField;
                              r += RowsToDU(iFieldRows) + iGap;
                          });
    pAdd = new StudentNewAdd(this);
    Add(iColumn, iRow, pAdd);
    iRow += RowsToDU(1) + iGap;
}

void DlgStudentNew::Enable(bool bEnable, LUMNavPtr p)
{
    if (!bEnable) {
        ShowPlaceholder(false, p);
        return;
    }
    LUMNavStudentNew* pNew = p;
    if (pNew == nullptr)
        throw new QLXFatalError(TEXT("DlgStudentNew::Enable()"), TEXT("pLUMNavStudentNew==NULL"));
    // The pointer is kept after the pane is disabled, so AddPlaceholder goes on returning the last
    // placeholder shown.
    pPlaceholder = pNew;
    ShowPlaceholder(true, p);
    // Puts the buffer into the controls, including the dates and attendance that Clear left from
    // the previous student.
    FieldsLoad();
    DlgAddButtonEnable(pAdd);
}

// True tells the caller to add nothing. The fields are read as they stand, without FieldsStore, so
// the controls' contents must have been stored beforehand. Two empty fields are passed over
// silently; a name without an id gets the message "Student Id Number Required".
bool DlgStudentNew::Validate()
{
    if (fields.tName[0] == 0 && fields.tId[0] == 0)
        return true;
    QLXString tText;
    if (DlgStudentCheck(fields, true, nullptr, tText) == nullptr)
        return false;
    Error(TEXT("%s"), tText.c_str());
    return true;
}

// Changes the buffers alone; the controls follow at the next FieldsLoad.
void DlgStudentNew::Clear()
{
    // The dates and the attendance stay for the next student of a group;
    // what was said of one student is never offered for the next.
    std::memset(fields.tName, 0, sizeof(fields.tName));
    std::memset(fields.tId, 0, sizeof(fields.tId));
    std::memset(fields.tCommentPrivate, 0, sizeof(fields.tCommentPrivate));
    std::memset(fields.tCommentPublic, 0, sizeof(fields.tCommentPublic));
}

LUMTRAKStudent::Data& DlgStudentNew::AddRecord()
{
    // sData is reused from call to call, and To skips several members. Zeroing first gives those
    // members a defined start. The returned reference points to this member, so the next call
    // overwrites what it shows.
    std::memset(&sData, 0, sizeof(sData));
    fields.To(sData);
    return sData;
}
