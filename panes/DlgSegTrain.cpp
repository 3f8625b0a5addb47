/*
 * Gathers the values for a new segment or training plan and edits a plan's name with its preamble
 * or suffix. The two New panes keep their values in bound fields; Validate() checks them and
 * AddRecord() hands them over. DlgTrainText serves both text tabs, with bSuffix choosing which one
 * it is. It loads the plan's text as RTF bytes into a buffer on Enable(true) and writes name and
 * text back on Enable(false), unless the course's plans are write-protected. Invalid() checks the
 * name of the plan being shown.
 */
#include "panes/DlgSegTrain.h"

#include <richedit.h>

#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgStringRTF.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeople.h"
#include "nav/LUMNavPeopleNodes.h"
#include "undo/LUMUndoEdit.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgUndoSink.h"

void DlgSegFields::From(const LUMTRAKSeg::Data& d) noexcept
{
    uNumber = d.uNumber;
    uFirstWeek = d.uFirstWeek;
    uLastWeek = d.uLastWeek;
    DlgTextIn(tName, d.tName);
    bIncluded = d.bIncluded != 0;
}

// Touches just these members, so Record() can start from a copy of sData and keep the others.
void DlgSegFields::To(LUMTRAKSeg::Data& d) const noexcept
{
    d.uNumber = static_cast<uint32_t>(uNumber);
    d.uFirstWeek = static_cast<uint32_t>(uFirstWeek);
    d.uLastWeek = static_cast<uint32_t>(uLastWeek);
    DlgTextOut(d.tName, tName);
    d.bIncluded = bIncluded ? 1 : 0;
}

// iOwn marks the caller's own tab as current: 5 for the preamble, -1 for the items, 6 for the
// suffix. Another value would mark none.
std::vector<TabControlItem::Spec> DlgTrainTabs(int iOwn)
{
    return {{TEXT("Preamble"), 5, iOwn == 5}, {TEXT("Items"), -1, iOwn == -1}, {TEXT("Suffix"), 6, iOwn == 6}};
}

namespace dlgsegtrain {

// Another plan of the course than pSelf has the name, in any case.
bool OtherPlanNamed(const LUMTRAKCourse& rCourse, const LUMTRAKTrain* pSelf, const TCHAR* pName)
{
    // The plan itself is skipped, so it may keep its name or change only its case. If another plan
    // is called "Alpha", "ALPHA" is taken.
    for (const LUMTRAKTrain* p : rCourse.vTrains)
        if (p != pSelf && _wcsicmp(p->d.tName.Get().c_str(), pName) == 0)
            return true;
    return false;
}

// An edit or rich-text field the user can read but not change (or can again).
void ReadOnlySet(QLXDlgItem* pField, bool bOn)
{
    // The item's state is set even without a window. EM_SETREADONLY, unlike disabling the window,
    // still lets the user select and scroll.
    pField->DisplayOnlySet(bOn);
    if (HWND h = pField->LiveHandle())
        ::SendMessage(h, EM_SETREADONLY, bOn ? TRUE : FALSE, 0);
}

// A plain text (an imported or older plan) as the rich text the field reads.
std::wstring RtfOf(const std::wstring& t)
{
    // Text that already starts as RTF passes unchanged, and so does an empty one. Shorter texts
    // are fine here, as compare() stops at their end and reports a difference.
    if (t.empty() || t.compare(0, 5, L"{\\rtf") == 0)
        return t;
    std::wstring r = L"{\\rtf1 ";
    for (wchar_t c : t) {
        // Backslash and braces are RTF syntax and need a backslash in front. A line feed becomes
        // \par and a carriage return is dropped, so CR LF gives one paragraph: a{b, CR LF, c
        // becomes {\rtf1 a\{b\par c}.
        if (c == L'\\' || c == L'{' || c == L'}')
            r += L'\\';
        if (c == L'\n') {
            r += L"\\par ";
            continue;
        }
        if (c == L'\r')
            continue;
        r += c;
    }
    return r + L"}";
}

} // namespace dlgsegtrain

using namespace dlgsegtrain;

// New segment --------------------------------------------------------------

DlgSegNew::DlgSegNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgSegNew")) {}

std::vector<TabControlItem::Spec> DlgSegNew::Tabs() const
{
    return {{TEXT("New Segment"), pmDefault, true}};
}

void DlgSegNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    AddLabeled(iColumn, iRow, TEXT("Seg Num: "), new QLXDlgULong(&fields.uNumber, 2, TEXT("Segment Number")));
    auto* pFirst = new QLXDlgULong(&fields.uFirstWeek, 2, TEXT("First Week"));
    AddLabeled(iColumn + CharsToDU(14), iRow, TEXT("First Week: "), pFirst);
    AddLabeled(iColumn + CharsToDU(28), iRow, TEXT("Last Week: "), new DlgLastWeekField(&fields.uLastWeek, pFirst));
    // The three fields above share one row and leave iRow alone, so it is moved on by hand.
    iRow += RowsToDU(1) + iGap;
    pNameField = Row(iRow, iColumn, 1, TEXT("Name: "),
                     new QLXDlgString(fields.tName, 65, iFieldChars - 3, 1, TEXT("Segment Name")));
    FocusItemSet(pNameField);
    Row(iRow, iColumn, 1, nullptr,
        new QLXDlgCheckBoxLeft(&fields.bIncluded, TEXT("Included: "), TEXT("Segment Included For Reference")));
    pAddButton = Row(iRow, iColumn, 1, nullptr, new SegNewAdd(this));
}

void DlgSegNew::Enable(bool bEnable, LUMNavPtr p)
{
    // Set on hiding too, so AddPlaceholder() still has the node afterwards.
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
}

// True means the segment cannot be added. It tests the bound fields as they stand and does not
// store the controls itself. An empty name is refused without a message from here; a name already
// in the course is reported.
bool DlgSegNew::Validate()
{
    if (fields.tName[0] == 0)
        return true;
    if (DlgWeeksRefused(fields.uFirstWeek, fields.uLastWeek))
        return true;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (pCourse->FindSeg(fields.tName) != nullptr) {
        Error(TEXT("Duplicate Segment Name: %s"), fields.tName);
        return true;
    }
    return false;
}

// Only the name is emptied; number, weeks and the included flag stay as the starting values for
// the next segment.
void DlgSegNew::Clear()
{
    std::memset(fields.tName, 0, sizeof(fields.tName));
}

// Works on a copy and leaves sData alone, whereas AddRecord() updates sData and returns a
// reference to it.
LUMTRAKSeg::Data DlgSegNew::Record() const noexcept
{
    LUMTRAKSeg::Data d = sData;
    fields.To(d);
    return d;
}

// New training plan --------------------------------------------------------

DlgTrainNew::DlgTrainNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgTrainNew")) {}

std::vector<TabControlItem::Spec> DlgTrainNew::Tabs() const
{
    return {{TEXT("New Training Plan"), pmDefault, true}};
}

void DlgTrainNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    pNameField = Row(iRow, iColumn, 1, TEXT("Name: "),
                     new QLXDlgString(tName, 65, iFieldChars, 1, TEXT("Training Plan Name")));
    FocusItemSet(pNameField);
    pAddButton = Row(iRow, iColumn, 1, nullptr, new TrainNewAdd(this));
}

void DlgTrainNew::Enable(bool bEnable, LUMNavPtr p)
{
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
}

// As with segments, an empty name is refused silently and a duplicate with a message.
bool DlgTrainNew::Validate()
{
    if (tName[0] == 0)
        return true;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (pCourse->FindTrain(tName) != nullptr) {
        Error(TEXT("Duplicate Training Plan Name: %s"), tName);
        return true;
    }
    return false;
}

void DlgTrainNew::Clear()
{
    std::memset(tName, 0, sizeof(tName));
}

LUMTRAKTrain::Data DlgTrainNew::Record() const noexcept
{
    LUMTRAKTrain::Data d = sData;
    d.tName.Set(tName, LUMTRAKTrain::NameMax);
    return d;
}

// Preamble and suffix ------------------------------------------------------

DlgTrainText::DlgTrainText(DlgPaneMain pMain, const TCHAR* pClassName, bool bSuffix)
    : DlgPaneFrame(pMain, pClassName), bSuffix(bSuffix), pBuffer(new TCHAR[kTextChars]())
{
}

DlgTrainText::~DlgTrainText()
{
    // The buffer comes from new[] in the constructor and belongs to the pane; the rich-text field
    // is only given a pointer to it.
    delete[] pBuffer;
}

std::vector<TabControlItem::Spec> DlgTrainText::Tabs() const
{
    return DlgTrainTabs(bSuffix ? 6 : 5);
}

void DlgTrainText::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int iLeft = CharsToDU(iTreeWidth) + iGapX + 4;
    pName = Row(iRow, iColumn, 1, TEXT("Name: "),
                new QLXDlgString(tName, 65, iFieldChars, 1, TEXT("Training Plan Name")));
    // As wide as the plan's name row of the Items pane.
    const int iWidth = iFieldChars + (iColumn - iLeft) / std::max(1, CharsToDU(1)) - 1;
    // The text starts under the label, so its width is the field's plus the label's in characters,
    // less one. With 60 field characters, 40 units of label and 4 units to a character that is 60
    // + 10 - 1 = 69. The max(1, ...) above prevents a division by zero.
    pText = new QLXDlgStringRTF(pBuffer, kTextChars, iWidth, std::max(2, iRows - 3),
                                bSuffix ? TEXT("Training Plan Suffix") : TEXT("Training Plan Preamble"));
    Add(iLeft, iRow, pText);
    iRow += RowsToDU(std::max(2, iRows - 3)) + iGap;
}

void DlgTrainText::InitFieldsAfterShow()
{
    DlgPaneFrame::InitFieldsAfterShow();
    if (pText != nullptr && pText->LiveHandle() != nullptr) {
        pText->ScrollBarHorzShow(true);
        pText->ScrollBarVertShow(true);
    }
}

void DlgTrainText::Resize()
{
    // Nothing to lay out until the tab control exists.
    if (pTabControl == nullptr)
        return;
    WindowPosResize(pName, true);
    WindowPosResize(pText, true);
    WindowPosResizeTab(pTabControl);
}

// Gives the plain text without its formatting, or an empty string when there is no window. The
// extra character makes room for the terminator, and the final resize drops it.
std::wstring DlgTrainText::ShownText() const
{
    HWND h = pText != nullptr ? pText->LiveHandle() : nullptr;
    if (h == nullptr)
        return {};
    const int n = ::GetWindowTextLengthW(h);
    std::wstring t(static_cast<size_t>(n) + 1, L'\0');
    t.resize(static_cast<size_t>(::GetWindowTextW(h, t.data(), n + 1)));
    return t;
}

// Unlike the rule panes, leaving with a node that is not the bound one just hides the pane.
// Showing while a node is still bound throws.
void DlgTrainText::Enable(bool bEnable, LUMNavPtr p)
{
    const TCHAR* const kLocation = bSuffix ? TEXT("DlgTrainSuffix::Enable()") : TEXT("DlgTrainPreamble::Enable()");
    LUMNavTrain* pTrain = p;
    if (pTrain == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavTrain==NULL"));
    LUMTRAKTrain* pRecord = pTrain->Train();
    if (pRecord == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pTrain==NULL"));
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (bEnable) {
        if (pNode != nullptr)
            throw new QLXFatalError(kLocation, TEXT("this->pLUMNavTrain!=NULL"));
        pNode = pTrain;
        sData = pRecord->d;
        DlgTextIn(tName, sData.tName);
        tName[64] = 0;
        // The rich-text field keeps its RTF as bytes in the buffer; the
        // plan holds the same text one character per byte.
        const std::wstring t = RtfOf(PlanText(*pRecord));
        // At most kTextChars - 1 bytes are copied into a zeroed buffer, so a terminator always
        // follows.
        const size_t n = std::min(t.size(), static_cast<size_t>(kTextChars - 1));
        std::memset(pBuffer, 0, sizeof(TCHAR) * kTextChars);
        auto* pBytes = reinterpret_cast<unsigned char*>(pBuffer);
        // One byte per character: 0xE9 is kept, while 0x20AC, being above 0xFF, and a zero
        // character become question marks.
        for (size_t i = 0; i < n; ++i)
            pBytes[i] = t[i] != 0 && t[i] < 0x100 ? static_cast<unsigned char>(t[i]) : '?';
        try {
            Show(p);
        } catch (...) {
            // A failed Show() must not leave the node bound, or every later Enable(true) would
            // throw.
            pNode = nullptr;
            throw;
        }
        const bool bProtected = pCourse->IsTrainWriteProtected();
        ReadOnlySet(pName, bProtected);
        ReadOnlySet(pText, bProtected);
        // The starting point for the comparison on leaving. It is read back from the control
        // rather than from the plan, so whatever the control alters on loading is not taken for an
        // edit. The modify flag is cleared for the same reason.
        tShown = ShownText();
        if (pText->LiveHandle() != nullptr)
            ::SendMessage(pText->LiveHandle(), EM_SETMODIFY, FALSE, 0);
        return;
    }
    if (pNode != pTrain) {
        Hide();
        return;
    }
    // Its destructor releases the node on each way out below, exceptions included, and only after
    // ItemUpdate() has run.
    struct Unbind {
        DlgTrainText* p;
        ~Unbind() { p->pNode = nullptr; p->bLoaded = false; }
    } unbind{this};
    if (bLoaded && !pCourse->IsTrainWriteProtected()) {
        // Only a text the user changed is taken from the field: a text longer
        // than the field holds stays whole when it was merely shown.
        const bool bTextChanged = ShownText() != tShown ||
                                  (pText->LiveHandle() != nullptr &&
                                   ::SendMessage(pText->LiveHandle(), EM_GETMODIFY, 0, 0) != 0);
        FieldsStore();
        sData.tName.Set(tName, LUMTRAKTrain::NameMax);
        // The undo record is made while the plan still has its old name, before the assignment
        // below.
        if (Changed(sData, pRecord->d))
            UndoSink()->UndoPush(new LUMUndoEdit(pTrain));
        pRecord->d = sData;
        if (bTextChanged) {
            // Read as unsigned char so that bytes from 0x80 up widen correctly: 0xE9 becomes the
            // character 0x00E9, where a signed char would give 0xFFE9. The length is bounded by
            // the buffer's size in bytes.
            const auto* pBytes = reinterpret_cast<const unsigned char*>(pBuffer);
            const size_t n = ::strnlen(reinterpret_cast<const char*>(pBytes), sizeof(TCHAR) * kTextChars);
            PlanText(*pRecord).assign(pBytes, pBytes + n);
        }
    }
    Hide();
    pTrain->ItemUpdate();
}

// Names are compared without regard to case, so "Alpha" and "alpha" count as equal here. The texts
// are not part of this record and are tracked separately.
bool DlgTrainText::Changed(const LUMTRAKTrain::Data& a, const LUMTRAKTrain::Data& b) noexcept
{
    return _wcsicmp(a.tName.Get().c_str(), b.tName.Get().c_str()) != 0 || a.uRecordId != b.uRecordId;
}

// Without an open course, or with its plans write-protected, nothing will be stored and so nothing
// is refused.
bool DlgTrainText::Invalid(LUMNavItem* pItem)
{
    if (pItem == nullptr || pItem != pNode || !bLoaded)
        return false;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    if (pCourse == nullptr || pCourse->IsTrainWriteProtected())
        return false;
    // Fetches the name alone; the text buffer stays as it was loaded until the pane is left.
    pName->ValueGet();
    if (tName[0] == 0) {
        Error(TEXT("Training Plan Name Required"));
        return true;
    }
    if (OtherPlanNamed(*pCourse, pNode->Train(), tName)) {
        Error(TEXT("Duplicate Training Plan Name: %s"), tName);
        return true;
    }
    return false;
}

// What the add buttons take from the New panes.

LUMTRAKSeg::Data& DlgSegNew::AddRecord()
{
    fields.To(sData);
    return sData;
}

LUMNavItem* DlgSegNew::AddPlaceholder() const
{
    return pPlaceholder;
}

// The reference is to the pane's sData, so a later call changes what an earlier caller still
// holds.
LUMTRAKTrain::Data& DlgTrainNew::AddRecord()
{
    sData.tName.Set(tName, LUMTRAKTrain::NameMax);
    return sData;
}

LUMNavItem* DlgTrainNew::AddPlaceholder() const
{
    return pPlaceholder;
}
