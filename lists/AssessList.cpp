/*
 * Lays a digits-only text editor over a value cell and writes the number back when the cell is
 * committed. A derived constructor checks its value object, hands the value's text to
 * LUMValueEditor and calls Create last. From then on WindowProc filters keys and pastes by limits
 * the derived class supplies. Term parses the final text, clamps it and calls Store only when the
 * number differs from Current. Store changes the value object and then flushes the pending undo
 * record. AssessListInstall registers the function that picks the digit or the percentage editor.
 */
#include "lists/AssessList.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "lists/LUMListView.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"

namespace {

// Serves key messages and WM_CHAR alike, because the virtual key codes of the top-row digits equal
// the characters '0' to '9'. Numeric keypad keys have other key codes and are caught at their
// WM_CHAR.
bool IsDigitKey(WPARAM w) noexcept
{
    return w >= TEXT('0') && w <= TEXT('9');
}

// Matches letter key codes and upper-case characters. Lower-case characters pass this test and are
// left to the ES_NUMBER style.
bool IsLetterKey(WPARAM w) noexcept
{
    return w >= TEXT('A') && w <= TEXT('Z');
}

void PendingFlush()
{
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoStack().UndoPendingFlush();
}

// The clipboard's Unicode text, or false when there is none.  Failures to
// open or close are shown and the check goes on; a failed lock refuses.
bool ClipboardText(QLXString& rText)
{
    rText.clear();
    const bool bOpen = ::OpenClipboard(nullptr) != 0;
    if (!bOpen) {
        const QLXOSCode e = QLXLastError();
        if (pQLXApp != nullptr)
            pQLXApp->Error(TEXT("Unable to Open Clipboard: %d"), e.Int());
    }
    bool bText = false;
    // GetClipboardData gives null when the clipboard could not be opened, so that case ends as "no
    // text" without a separate return.
    HANDLE h = ::IsClipboardFormatAvailable(CF_UNICODETEXT) ? ::GetClipboardData(CF_UNICODETEXT) : nullptr;
    if (h != nullptr) {
        const auto* p = static_cast<const wchar_t*>(::GlobalLock(h));
        if (p == nullptr) {
            if (pQLXApp != nullptr)
                pQLXApp->Error(TEXT("Unable to Lock Handle"));
        } else {
            const SIZE_T iBytes = ::GlobalSize(h);
            size_t n = 0;
            // The byte size bounds the scan in case the terminating zero is missing. The cut at 64
            // cannot make a long text pass the digit checks, as they accept five characters at
            // most.
            while (n * sizeof(wchar_t) < iBytes && p[n] != 0 && n < 64)
                ++n;
            rText.assign(p, p + n);
            bText = true;
            ::GlobalUnlock(h);
        }
    }
    if (bOpen && !::CloseClipboard()) {
        const QLXOSCode e = QLXLastError();
        if (pQLXApp != nullptr)
            pQLXApp->Error(TEXT("Unable to Close Clipboard: %d"), e.Int());
    }
    return bText;
}

} // namespace

bool LUMClipboardText(QLXString& rText)
{
    return ClipboardText(rText);
}

bool AssessPasteAllowed(TCHAR cMax)
{
    QLXString t;
    return ClipboardText(t) && t.size() == 1 && t[0] >= TEXT('0') && t[0] <= cMax;
}

bool AssessPasteDigits(int iDigits)
{
    QLXString t;
    // An empty text counts as clipboard text, so it is refused here separately. With iDigits 3,
    // "100" passes while "1000", "-5" and "10%" do not.
    if (!ClipboardText(t) || t.empty() || t.size() > static_cast<size_t>(iDigits))
        return false;
    for (TCHAR c : t)
        if (!IsDigitKey(c))
            return false;
    return true;
}

LUMValueEditor::LUMValueEditor(QLXDlgListView* pList, const RECT& rCell, int iDigits, const wchar_t* pShown)
    : QLXDlgListViewString(pList, rCell, aText, iDigits + 1, 0, 0, 0, 0), iTypeable(iDigits)
{
    // pShown points into a temporary string of the derived constructor, so it must be copied now.
    // aShown stays untouched as the reference for Term, while aText is the buffer handed to the
    // base.
    lstrcpyn(aShown, pShown, kShown);
    lstrcpyn(aText, pShown, kShown);
    OptionsAdd(ES_NUMBER);
}

void LUMValueEditor::Term()
{
    // Read here rather than by the base: a shown text longer than the
    // editor takes ("Ex", "12") is no overflow while it stays as it was.
    TCHAR aNow[kShown] = {};
    const int iLength = ::GetWindowTextLength(hWnd);
    // A longer text would be cut by GetWindowText, and the comparison below would then judge only
    // a part of it.
    if (iLength >= kShown)
        return;
    ::GetWindowText(hWnd, aNow, kShown);
    if (lstrcmp(aNow, aShown) == 0)
        return;
    if (iLength > iTypeable)
        return;
    // An emptied cell skips the loop and counts as 0. The length check above keeps the number to
    // five digits, so uValue cannot overflow.
    uint32_t uValue = 0;
    for (int i = 0; i < iLength; ++i) {
        if (!IsDigitKey(aNow[i]))
            return;
        uValue = uValue * 10 + static_cast<uint32_t>(aNow[i] - TEXT('0'));
    }
    lstrcpyn(aText, aNow, kShown);
    uValue = Clamp(uValue);
    // Compares numbers, not texts: "085" over a stored 85 writes nothing. A percentage typed as
    // 150 is clamped to 100 first, and is dropped if 100 is already stored.
    if (uValue == Current())
        return;
    Store(uValue);
    bWrote = true;
}

LRESULT LUMValueEditor::WindowProc(const QLXMesg& rMsg)
{
    switch (rMsg.uMsg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // With a highest level of '4', key 7 is swallowed in all three messages. The beep belongs
        // to the key-down alone, so the key-up and the character stay silent.
        if ((IsDigitKey(rMsg.wParam) && rMsg.wParam > static_cast<WPARAM>(MaxTyped())) || IsLetterKey(rMsg.wParam)) {
            if (rMsg.uMsg == WM_KEYDOWN)
                ::MessageBeep(MB_ICONASTERISK);
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        const AltKeys eAlt = Alt();
        if (eAlt == AltKeys::PassOn)
            break;
        const TCHAR cMaxAlt = eAlt == AltKeys::MassEntry ? MaxAlt() : TEXT('9');
        if (IsDigitKey(rMsg.wParam) && rMsg.wParam <= static_cast<WPARAM>(cMaxAlt)) {
            // Handed over on the key-down only; nothing of this editor is
            // touched after the post, the list may replace it at once.
            if (rMsg.uMsg == WM_SYSKEYDOWN)
                LUMListView::MassEntryPost(pListView->Handle(), static_cast<TCHAR>(rMsg.wParam),
                                           eAlt == AltKeys::ValueDialog);
            return 0;
        }
        // Reached by digits above the mass entry limit, and by letters when ALT+digit opens the
        // value dialog. In mass entry mode ALT+letter goes on to the base class.
        if (IsDigitKey(rMsg.wParam) || (eAlt == AltKeys::ValueDialog && IsLetterKey(rMsg.wParam))) {
            if (rMsg.uMsg == WM_SYSKEYDOWN)
                ::MessageBeep(MB_ICONASTERISK);
            return 0;
        }
        break;
    }
    case WM_PASTE:
        // Judges the clipboard text alone, not what it makes together with text already in the
        // cell. Term checks the length of the result.
        if (!PasteAllowed())
            return 0;
        break;
    default:
        break;
    }
    return QLXDlgListViewString::WindowProc(rMsg);
}

namespace {

QLXString AssessShown(const LUMTRAKAssess* p)
{
    TCHAR a[16] = {};
    QLXFormat(a, 16, TEXT("%u"), static_cast<unsigned>(p->Value()));
    return a;
}

QLXString GradeShown(const LUMTRAKGrade* p)
{
    // The two special grades are stored as numbers, so they must be recognised before the value is
    // formatted as one.
    const uint32_t v = p->Value();
    if (v == LUMTRAKGrade::ValueEx())
        return TEXT("Ex");
    if (v == LUMTRAKGrade::ValueNG())
        return TEXT("NG");
    TCHAR a[16] = {};
    QLXFormat(a, 16, TEXT("%u"), static_cast<unsigned>(v));
    return a;
}

// Runs inside the base class argument, before pValue is set, because AssessShown already
// dereferences the pointer there.
LUMTRAKAssess* Need(LUMTRAKAssess* p, const TCHAR* pLocation)
{
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pAssess==NULL"));
    return p;
}

LUMTRAKGrade* Need(LUMTRAKGrade* p, const TCHAR* pLocation)
{
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pGrade==NULL"));
    return p;
}

} // namespace

AssessList::AssessList(QLXDlgListView* pList, const RECT& rCell, LUMTRAKAssess* pAssess, LUMTRAKCourse* pCourse)
    : LUMValueEditor(pList, rCell, 1, AssessShown(Need(pAssess, TEXT("AssessList::AssessList()"))).c_str()),
      pValue(pAssess), cMax(pCourse != nullptr ? static_cast<TCHAR>(pCourse->MaxAssessChar()) : TEXT('4'))
{
    // Must stay in the constructor body: cMax is initialised after the base class, and MaxTyped
    // and PasteAllowed read it.
    Create();
}

bool AssessList::PasteAllowed() const
{
    return AssessPasteAllowed(cMax);
}

void AssessList::Store(uint32_t uValue)
{
    pValue->ValueSet(uValue);
    PendingFlush();
}

// Takes three digits so that 100 fits. The course is not needed, because the upper limit is fixed;
// a pasted "250" is accepted and then cut by Clamp.
AssessListG::AssessListG(QLXDlgListView* pList, const RECT& rCell, LUMTRAKAssess* pAssess, LUMTRAKCourse*)
    : LUMValueEditor(pList, rCell, 3, AssessShown(Need(pAssess, TEXT("AssessListG::AssessListG()"))).c_str()),
      pValue(pAssess)
{
    Create();
}

bool AssessListG::PasteAllowed() const
{
    return AssessPasteDigits(iTypeable);
}

void AssessListG::Store(uint32_t uValue)
{
    pValue->ValueSet(uValue);
    PendingFlush();
}

AssessListGrade::AssessListGrade(QLXDlgListView* pList, const RECT& rCell, LUMTRAKGrade* pGrade,
                                 LUMTRAKCourse* pCourse)
    : LUMValueEditor(pList, rCell, 5, GradeShown(Need(pGrade, TEXT("AssessListGrade::AssessListGrade()"))).c_str()),
      pValue(pGrade), pGradeCourse(pCourse)
{
    Create();
}

LUMValueEditor::AltKeys AssessListGrade::Alt() const
{
    // Where grades may not be changed, ALT+digit is left to the base class and no mass entry
    // message is posted.
    if ((pGradeCourse != nullptr && pGradeCourse->IsReadOnly()) || lumtrak7FlagBit3())
        return AltKeys::PassOn;
    return AltKeys::ValueDialog;
}

bool AssessListGrade::PasteAllowed() const
{
    return AssessPasteDigits(iTypeable);
}

void AssessListGrade::Store(uint32_t uValue)
{
    pValue->ValueSet(uValue);
    PendingFlush();
}

namespace {

// The signature has to match the seam, hence the unused task. The new editor is handed to the
// caller.
QLXDlgListViewField* MakeAssessEditor(bool bGraded, QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKTask*,
                                      const RECT& rCell, LUMTRAKAssess* pAssess)
{
    if (bGraded)
        return new AssessListG(pList, rCell, pAssess, pCourse);
    return new AssessList(pList, rCell, pAssess, pCourse);
}

} // namespace

void AssessListInstall()
{
    DlgAssessEditorSeamSet(&MakeAssessEditor);
}

void AssessListUninstall()
{
    DlgAssessEditorSeamSet(nullptr);
}
