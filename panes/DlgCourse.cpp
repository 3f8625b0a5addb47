/*
 * Edits the header data of an existing course and collects the data for a new one. Both panes bind
 * their controls to the buffers of a DlgCourseFields, which From() fills out of a header and
 * heading and To() writes back. The edit pane works on its own copies of both: Enable(true) takes
 * them from the course, and Enable(false) stores the controls, renames the file if the number
 * changed, pushes an undo record and writes the copies back. The course number doubles as the file
 * name, so both panes check that it is legal and that its file does not exist yet.
 */
#include "panes/DlgCourse.h"

#include <memory>

#include "framework/core/QLXUnscramble.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/EnumTypeDlgComboBox.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "panes/DlgPaneControls.h"
#include "panes/LegalNumber.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoEdit.h"

namespace {

// The longest number a user can type. The controls are given one more, 16, for the terminator.
const int kNumberChars = 15;

// The number becomes the file name in the course list's folder, for example A101 gives A101.lum.
// That is why changing a number means renaming a file.
QLXString CoursePath(LUMNavCourseList* pList, const TCHAR* pNumber)
{
    return QLXWinFile::PathSplice(pList->Path().c_str(), pNumber) + TEXT(".lum");
}

// Ignores case, as Windows file names do. Changing ab1 to AB1 therefore counts as the same number:
// no rename and no check for an existing file, though the new spelling is stored.
bool SameText(const TCHAR* a, const TCHAR* b) noexcept
{
    return _tcsicmp(a, b) == 0;
}

// The typed number must fit the 32-character text it is stored in. The first test compares with
// the literal at compile time, the second with the size the text type itself reports.
void NumberSizeCheck()
{
    static_assert(kNumberChars <= 32);
    if (kNumberChars > static_cast<int>(LUMTRAKWText<32>::Chars))
        throw new QLXFatalError(TEXT("DlgCourseEdit::Init()"), TEXT("Course Id Size: %d, %d"), kNumberChars, 32);
}

} // namespace

// Loads the buffers. The names do not all match: the serial number lives in tReserved, and the
// highest assessment value in the heading's uAcadLevelCount. To() has to mirror each line, or a
// value would be lost or overwritten with an old one on leaving the pane.
void DlgCourseFields::From(const LUMTRAKHeader::Data& h, const LUMTRAKHeader::Heading& g) noexcept
{
    ePathway = h.Pathway.ePathway;
    DlgTextIn(tId, h.Course.tId);
    DlgTextIn(tName, h.Course.tName);
    DlgTextIn(tSection, h.Course.tSection);
    DlgTextIn(tInstructor, h.Course.tInstructor);
    DlgTextIn(tHostSchool, h.Course.tHostSchool);
    DlgTextIn(tFacility, h.Course.tFacility);
    DlgTextIn(tSerial, h.Course.tReserved);
    DlgTextIn(tLegend, h.Course.tLegend);
    bDeleteFromPDA = h.Course.bDeleteFromPDA != 0;
    uMaxAssess = g.uAcadLevelCount;
    DlgTextIn(tWindowsId, g.WindowsId);
    DlgTextIn(tAuthId, g.AuthId);
}

// Overwrites the values the buffers stand for and leaves the rest of h and g alone, so the caller
// must pass copies that already hold the course's data.
void DlgCourseFields::To(LUMTRAKHeader::Data& h, LUMTRAKHeader::Heading& g) const noexcept
{
    h.Pathway.ePathway = ePathway;
    DlgTextOut(h.Course.tId, tId);
    DlgTextOut(h.Course.tName, tName);
    DlgTextOut(h.Course.tSection, tSection);
    DlgTextOut(h.Course.tInstructor, tInstructor);
    DlgTextOut(h.Course.tHostSchool, tHostSchool);
    DlgTextOut(h.Course.tFacility, tFacility);
    DlgTextOut(h.Course.tReserved, tSerial);
    DlgTextOut(h.Course.tLegend, tLegend);
    // Only a changed box rewrites the byte, so a stored value other than 1 survives a visit.
    if ((h.Course.bDeleteFromPDA != 0) != bDeleteFromPDA)
        h.Course.bDeleteFromPDA = bDeleteFromPDA ? 1 : 0;
    g.uAcadLevelCount = static_cast<uint32_t>(uMaxAssess);
    DlgTextOut(g.WindowsId, tWindowsId);
    DlgTextOut(g.AuthId, tAuthId);
}

// Edit pane ----------------------------------------------------------------

DlgCourseEdit::DlgCourseEdit(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgCourseEdit")) {}

DlgCourseEdit::~DlgCourseEdit() = default;

std::vector<TabControlItem::Spec> DlgCourseEdit::Tabs() const
{
    return {{TEXT("Edit Course"), pmDefault, true}};
}

// Creates the controls over the buffers in fields, which must live as long as the controls. What
// goes into vEditable is switched off for a read-only course, so a new input control has to be
// added there as well; the file name and the host school are display-only and stay out.
void DlgCourseEdit::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    NumberSizeCheck();
    const int S = iFieldChars;
    pFileField = Row(iRow, iColumn, 1, TEXT("File: "),
                     new QLXDlgStringDO(tFileName, 261, S, 1, TEXT("File Name Where Course and Assessment Data is Stored")));
    auto* pPathway = new EnumTypeDlgComboBox<uint32_t>(&fields.ePathway, kEnumPathway, TEXT("Career Pathway for Course"));
    vEditable.push_back(Row(iRow, iColumn, 1, TEXT("Pathway: "), pPathway));
    pNumberField = new QLXDlgString(fields.tId, kNumberChars + 1, kNumberChars, 1, TEXT("District Assigned Course Number"));
    // Number and check box share a line, so the row is built by hand here and iRow is advanced
    // once, after both have been placed.
    AddLabeled(iColumn, iRow, TEXT("Number: "), pNumberField);
    vEditable.push_back(pNumberField);
    vEditable.push_back(Add(iColumn + CharsToDU(17) + 4, iRow, new QLXDlgCheckBox(&fields.bDeleteFromPDA, TEXT("Delete from PDA"))));
    iRow += RowsToDU(1) + iGap;
    pNameField = Row(iRow, iColumn, 1, TEXT("Name: "), new QLXDlgString(fields.tName, 49, S, 1, TEXT("Course Name")));
    vEditable.push_back(pNameField);
    vEditable.push_back(Row(iRow, iColumn, 1, TEXT("Section: "),
                            new QLXDlgString(fields.tSection, 17, 16, 1, TEXT("Course Section"))));
    vEditable.push_back(Row(iRow, iColumn, 1, TEXT("Instructor: "),
                            new QLXDlgString(fields.tInstructor, 49, S, 1, TEXT("Name of Instructor"))));
    pHostSchoolField = Row(iRow, iColumn, 1, TEXT("Host School: "),
                           new QLXDlgStringDO(fields.tHostSchool, 49, S, 1, TEXT("Name of Host School")));
    vEditable.push_back(Row(iRow, iColumn, 1, TEXT("Facility: "),
                            new QLXDlgString(fields.tFacility, 49, S, 1, TEXT("Name of Facility"))));
    vEditable.push_back(Row(iRow, iColumn, 1, TEXT("Prog S/N: "),
                            new QLXDlgString(fields.tSerial, 17, 6, 1, TEXT("Program Serial Number"))));
    // Without a configuration the optional rows are missing. Their values still pass through
    // From() and To() unchanged, so hiding a row loses nothing.
    const LUMTRAKConfiguration* pConfig = pLUMTRAKConfiguration;
    if (pConfig != nullptr && pConfig->bShowMaxAssessField != 0)
        vEditable.push_back(Row(iRow, iColumn, 1, TEXT("Max Assess: "),
                                new QLXDlgULong(&fields.uMaxAssess, 1, TEXT("Maximum Assessment Value"))));
    // The legend also needs room: it is left out when the pane has fewer than 16 rows.
    if (pConfig != nullptr && pConfig->bShowLegendField != 0 && iRows >= 16)
        vEditable.push_back(Row(iRow, iColumn, 1, TEXT("Legend: "),
                                new QLXDlgString(fields.tLegend, 118, S, 1, TEXT("Report Legend"))));
    // Who saved the course last, for support ("-ShowIds").
    if (bLUMTRAKShowIds) {
        pWindowsIdField = Row(iRow, iColumn, 1, TEXT("Windows Id: "), new QLXDlgStringDO(fields.tWindowsId, 129, 32, 1, nullptr));
        pAuthIdField = Row(iRow, iColumn, 1, TEXT("Auth Id: "), new QLXDlgStringDO(fields.tAuthId, 129, 32, 1, nullptr));
    }
}

void DlgCourseEdit::InitFieldsAfterShow()
{
    // Until this is set, FileToolTipSet() builds the text but has no control to give it to.
    pToolTipField = pFileField;
    FileToolTipSet();
    DlgPaneFrame::InitFieldsAfterShow();
}

void DlgCourseEdit::FileToolTipSet()
{
    // Kept in a member, so the pointer handed to the control stays valid until the next call
    // replaces the text.
    sFileToolTip = QLXString(TEXT("File Name Where Course and Assessment Data is Stored: ")) + tFileName;
    if (pToolTipField != nullptr)
        pToolTipField->ToolTipSet(sFileToolTip.c_str());
}

LUMNavCourse* DlgCourseEdit::NodeOf(LUMNavPtr p) const
{
    LUMNavCourse* pNode = p;
    if (pNode == nullptr || pNode->Course() == nullptr)
        throw new QLXFatalError(TEXT("DlgCourseEdit::Enable()"), TEXT("pLUMNavCourse==NULL"));
    return pNode;
}

// Entering takes fresh copies of header and heading and fills the controls from them. Leaving is
// where edits reach the course, in a strict order: controls to buffers, buffers to copies, number
// check and rename, undo record, and last the copies into the course.
void DlgCourseEdit::Enable(bool bEnable, LUMNavPtr p)
{
    LUMNavCourse* pNode = NodeOf(p);
    LUMTRAKCourse* pCourse = pNode->Course();
    if (bEnable) {
        const QLXString tPath = pCourse->PathName();
        // _tcsncpy writes no terminator when the path fills the buffer, so the last element is set
        // to zero separately.
        _tcsncpy(tFileName, tPath.c_str(), QLXCount(tFileName) - 1);
        tFileName[QLXCount(tFileName) - 1] = 0;
        header = pCourse->hdr;
        heading = pCourse->heading;
        fields.From(header, heading);
        // The numbering has no place in DlgCourseFields. It is held here for the visit and put
        // back into the header on leaving.
        iTaskNumbering = header.Course.eTaskNumbering;
        EditableSet(vEditable, !pCourse->IsReadOnly());
        Show(p);
        FileToolTipSet();
        return;
    }
    // A course open read-only, or a pane whose load failed, writes nothing.
    if (!bLoaded || pCourse->IsReadOnly()) {
        bLoaded = false;
        pNode->ItemUpdate();
        Hide();
        return;
    }
    FieldsStore();
    fields.To(header, heading);
    header.Course.eTaskNumbering = static_cast<uint8_t>(iTaskNumbering & 0xFF);

    // The number is checked here too: imports and deletes leave the course
    // without asking the node.  A refused number or a failed rename keeps the
    // stored one; the other edits are still written.
    const std::wstring tStored = pCourse->hdr.Course.tId.Get();
    if (!SameText(fields.tId, tStored.c_str())) {
        if (NumberRefused(pNode, fields.tId)) {
            // Without this the header would be written with a number that no longer matches the
            // name of the file.
            header.Course.tId = pCourse->hdr.Course.tId;
        } else {
            try {
                // Renamed while the course still has its old header, so that a failure can be
                // undone by taking the stored number back from it.
                pCourse->Rename(CoursePath(pNode->CourseList(), fields.tId).c_str());
            } catch (QLXError* pError) {
                header.Course.tId = pCourse->hdr.Course.tId;
                QLXErrorDisplay(pError);
                QLXErrorEnd(pError);
            }
        }
    }
    // The record is made from the node, so it must be created before the course's header is
    // replaced below; afterwards the old values would be gone.
    if (Changed(header, heading, pCourse->hdr, pCourse->heading))
        UndoSink()->UndoPush(new LUMUndoEdit(pNode));
    // Compared now, because the assignment below makes both sides equal; the renumbering itself
    // waits until the course holds the new setting.
    const bool bRenumber = header.Course.eTaskNumbering != pCourse->hdr.Course.eTaskNumbering;
    // The copy dates from the start of the visit, and the course may have handed out ids since. If
    // the copy says 40 and the course is at 43, writing 40 back would give out ids a second time.
    header.Course.uNextRecordId = pCourse->hdr.Course.uNextRecordId;
    pCourse->hdr = header;
    pCourse->heading = heading;
    if (bRenumber)
        pNode->AssignTaskNumbers();
    bLoaded = false;
    pNode->ItemUpdate();
    Hide();
}

// Decides whether leaving the pane earns an undo record; the header is written whatever the
// answer. A field takes part by being listed here.
bool DlgCourseEdit::Changed(const LUMTRAKHeader::Data& a, const LUMTRAKHeader::Heading& ga,
                            const LUMTRAKHeader::Data& b, const LUMTRAKHeader::Heading& gb)
{
    // Compares the whole storage of a field, so characters behind the end of a text count too.
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    return !same(a.Pathway.ePathway, b.Pathway.ePathway) || !same(a.Pathway.tName, b.Pathway.tName) ||
           !same(a.Course.tName, b.Course.tName) || !same(a.Course.tId, b.Course.tId) ||
           !same(a.Course.tSection, b.Course.tSection) || !same(a.Course.tInstructor, b.Course.tInstructor) ||
           !same(a.Course.tHostSchool, b.Course.tHostSchool) || !same(a.Course.tFacility, b.Course.tFacility) ||
           a.Course.uRecordId != b.Course.uRecordId || a.Course.eTaskNumbering != b.Course.eTaskNumbering ||
           a.Course.bInactivePlacement != b.Course.bInactivePlacement || a.Course.eMiscFlags != b.Course.eMiscFlags ||
           ga.uHeadingValue != gb.uHeadingValue || ga.uAcadLevelCount != gb.uAcadLevelCount;
}

// True when the number cannot be used, with the reason already shown to the user. Legality is
// tested before the path is built, because the number becomes part of that path.
bool DlgCourseEdit::NumberRefused(LUMNavCourse* pNode, const TCHAR* pNumber)
{
    if (pNumber[0] == 0) {
        Error(TEXT("Course Number Required"));
        return true;
    }
    if (!LegalCourseNumber(pNumber)) {
        Error(TEXT("Bad Course Number: %s"), pNumber);
        return true;
    }
    const std::wstring tStored = pNode->Course()->hdr.Course.tId.Get();
    // The course's own file exists under its stored number, so an unchanged number must skip the
    // file test or it would be refused.
    if (!SameText(pNumber, tStored.c_str())) {
        const QLXString tPath = CoursePath(pNode->CourseList(), pNumber);
        if (QLXWinFile::Exists(tPath.c_str())) {
            Error(TEXT("Course File Already Exists: %s"), tPath.c_str());
            return true;
        }
    }
    return false;
}

// Checks the number as it stands in the buffer and does not fetch it from the control. A refused
// number is replaced by the stored one in the buffer, the header copy and, through FieldsLoad(),
// the control. A read-only course or a pane that is not loaded has nothing to check.
bool DlgCourseEdit::NumberCheck(LUMNavCourse* pNode)
{
    LUMTRAKCourse* pCourse = pNode->Course();
    if (pCourse == nullptr || pCourse->IsReadOnly() || !bLoaded)
        return false;
    if (!NumberRefused(pNode, fields.tId))
        return false;
    DlgTextIn(fields.tId, pCourse->hdr.Course.tId);
    header.Course.tId = pCourse->hdr.Course.tId;
    FieldsLoad();
    return true;
}

bool DlgCourseEdit::Invalid(LUMNavItem* pNode)
{
    // The type test is what makes the cast below valid.
    if (pNode == nullptr || pNode->SelectionType() != selLUMNavCourse)
        return false;
    return NumberCheck(static_cast<LUMNavCourse*>(pNode->NavPtr()));
}

namespace {

// The course node the protection goes to: the selected course, else the one
// last opened.
LUMNavCourse* ProtectedCourse(const TCHAR* pLocation)
{
    LUMNavCourse* pNode = nullptr;
    if (DlgMainSelection() != nullptr && DlgMainSelection()->CurrentSelection().eSelectionType == selLUMNavCourse)
        pNode = DlgMainSelection()->CurrentSelection();
    if (pNode == nullptr)
        pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr)
        throw new QLXFatalError(pLocation, TEXT("LUMNavCourse::pLastSelected==NULL"));
    return pNode;
}

} // namespace

// The flag is set in the pane's copy as well as through the node. Leaving the pane writes the
// whole copy into the course, so a copy without the change would bring back the old protection.
void DlgCourseEdit::WriteProtectTaskList(bool bProtect)
{
    if (bProtect)
        header.Course.eMiscFlags |= LUMTRAKHeader::ProtectTaskList;
    else
        header.Course.eMiscFlags &= static_cast<uint8_t>(~LUMTRAKHeader::ProtectTaskList);
    ProtectedCourse(TEXT("DlgCourseEdit::WriteProtectTaskList()"))->WriteProtectTaskList(bProtect);
}

void DlgCourseEdit::WriteProtectAssignmentList(bool bProtect)
{
    // Same double update as for the task list, but this flag lives in eMiscFlags2, not in
    // eMiscFlags.
    if (bProtect)
        header.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectAsgnList;
    else
        header.Course.eMiscFlags2 &= ~static_cast<uint32_t>(LUMTRAKHeader::ProtectAsgnList);
    ProtectedCourse(TEXT("DlgCourseEdit::WriteProtectAssignmentList()"))->WriteProtectAsgnList(bProtect);
}

// New pane -----------------------------------------------------------------

namespace {

constexpr QLXScrambled kHostSchool(L"  Regional Career and Technical Center");

} // namespace

std::wstring DlgCourseHostSchoolDefault()
{
    std::unique_ptr<wchar_t[]> p(QLXUnscramble().Decode(kHostSchool));
    const wchar_t* q = p.get();
    while (*q == L' ')
        ++q;
    // Skipped blanks do not count towards the limit of 47 characters. The string must be copied
    // before the buffer is cleared, and the clearing starts at p, not q, so that it covers the
    // blanks too.
    std::wstring t(q, std::min<size_t>(std::wcslen(q), 47));
    ::SecureZeroMemory(p.get(), std::wcslen(p.get()) * sizeof(wchar_t));
    return t;
}

DlgCourseNew::DlgCourseNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgCourseNew"))
{
    if (pLUMTRAKConfiguration != nullptr)
        header.Course.eTaskNumbering = static_cast<uint8_t>(pLUMTRAKConfiguration->eTaskNumbering & 0xFF);
    // The defaults go into the header first, because From() then copies them to the buffers. The
    // host school field is display-only, so the user cannot change this value in the pane.
    header.Course.tHostSchool.Set(DlgCourseHostSchoolDefault());
    fields.From(header, heading);
}

DlgCourseNew::~DlgCourseNew() = default;

std::vector<TabControlItem::Spec> DlgCourseNew::Tabs() const
{
    return {{TEXT("New Course"), pmDefault, true}};
}

// Needs no list of editable controls, since there is no course yet that could be read-only. The
// focus starts on the number, and the last row holds the button that adds the course.
void DlgCourseNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    NumberSizeCheck();
    const int S = iFieldChars;
    Row(iRow, iColumn, 1, TEXT("Pathway: "),
        new EnumTypeDlgComboBox<uint32_t>(&fields.ePathway, kEnumPathway, TEXT("Career Pathway for Course")));
    FocusItemSet(Row(iRow, iColumn, 1, TEXT("Number: "),
                     new QLXDlgString(fields.tId, kNumberChars + 1, kNumberChars, 1, TEXT("District Assigned Course Number"))));
    Row(iRow, iColumn, 1, TEXT("Name: "), new QLXDlgString(fields.tName, 49, S, 1, TEXT("Course Name")));
    Row(iRow, iColumn, 1, TEXT("Section: "), new QLXDlgString(fields.tSection, 17, 16, 1, TEXT("Course Section")));
    Row(iRow, iColumn, 1, TEXT("Instructor: "), new QLXDlgString(fields.tInstructor, 49, S, 1, TEXT("Name of Instructor")));
    pHostSchoolField = Row(iRow, iColumn, 1, TEXT("Host School: "),
                           new QLXDlgStringDO(fields.tHostSchool, 49, S, 1, TEXT("Name of Host School")));
    Row(iRow, iColumn, 1, TEXT("Facility: "), new QLXDlgString(fields.tFacility, 49, S, 1, TEXT("Name of Facility")));
    const LUMTRAKConfiguration* pConfig = pLUMTRAKConfiguration;
    if (pConfig != nullptr && pConfig->bShowMaxAssessField != 0)
        Row(iRow, iColumn, 1, TEXT("Max Assess: "), new QLXDlgULong(&fields.uMaxAssess, 1, TEXT("Maximum Assessment Value")));
    if (pConfig != nullptr && pConfig->bShowLegendField != 0 && iRows >= 16)
        Row(iRow, iColumn, 1, TEXT("Legend: "), new QLXDlgString(fields.tLegend, 118, S, 1, TEXT("Report Legend")));
    Row(iRow, iColumn, 1, nullptr, new CourseNewAdd(this));
}

void DlgCourseNew::Enable(bool bEnable, LUMNavPtr p)
{
    // Kept because Validate() reaches the course list, and through it the folder of the new file,
    // by way of this node.
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
}

// True means the number is refused and the message has been shown. On false, sFilePath holds the
// path for the new course's file. A missing placeholder is a fatal error, not a refusal.
bool DlgCourseNew::Validate()
{
    if (!LegalCourseNumber(fields.tId)) {
        Error(TEXT("Bad Course Number: %s"), fields.tId);
        return true;
    }
    if (pPlaceholder == nullptr)
        throw new QLXFatalError(TEXT("DlgCourseNew::Validate()"), TEXT("pLUMNavCourseNew==NULL"));
    sFilePath = CoursePath(pPlaceholder->CourseList(), fields.tId);
    if (QLXWinFile::Exists(sFilePath.c_str())) {
        Error(TEXT("Course File Already Exists: %s"), sFilePath.c_str());
        return true;
    }
    return false;
}

// Only the number is emptied, as two courses in a list cannot share one. Name, instructor and the
// other entries stay as a start for the next course.
void DlgCourseNew::Clear()
{
    fields.tId[0] = 0;
}
