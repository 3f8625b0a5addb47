/*
 * Converts and filters the text of weights kept in hundredths, and runs the cell editors that
 * write a changed reference value back into its element. An editor's constructor fills its own
 * buffer from the value and then creates the control. While a text cell is open, WindowProc holds
 * back keys and pastes that do not fit. Term lets the base class finish first, turns the buffer
 * into a number and, if that differs from the value, has Commit store it and flush the undo slot.
 */
#include "lists/CurrRefList.h"

#include <cwctype>

#include "framework/core/QLXFormat.h"
#include "lists/AssessList.h"
#include "framework/core/QLXSCLI.h"
#include "framework/core/QLXStr.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"

namespace refedit {

namespace {

bool IsLetterCode(WPARAM c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsKeyMessage(UINT uMsg) noexcept { return uMsg == WM_KEYDOWN || uMsg == WM_KEYUP || uMsg == WM_CHAR; }

// A minus (the character, or either minus key) never reaches a weight: a
// weight is never negative.
bool IsMinus(UINT uMsg, WPARAM c) noexcept
{
    // The message kind decides first, because the code of '-' as a character, 0x2D, is the Insert
    // key when read as a virtual-key code.
    if (uMsg == WM_CHAR)
        return c == '-';
    return c == VK_OEM_MINUS || c == VK_SUBTRACT;
}

QLXString Trimmed(const TCHAR* p)
{
    QLXString t(p != nullptr ? p : TEXT(""));
    size_t b = t.find_first_not_of(TEXT(" \t"));
    if (b == QLXString::npos)
        return QLXString();
    size_t e = t.find_last_not_of(TEXT(" \t"));
    return t.substr(b, e - b + 1);
}

// A swallowed key beeps on its key-down only.
LRESULT Swallow(UINT uMsg)
{
    if (uMsg == WM_KEYDOWN)
        ::MessageBeep(MB_ICONASTERISK);
    return 0;
}

} // namespace

// Blanks are refused here too, so callers trim first. "1.5", ".5" and "5." pass; "." has no digit
// and "1.2.3" has two periods, so both fail.
bool WeightPasteAllowed(const TCHAR* pText) noexcept
{
    if (pText == nullptr || *pText == 0)
        return false;
    int iPeriods = 0;
    int iDigits = 0;
    for (const TCHAR* p = pText; *p; p++) {
        if (*p == '.')
            iPeriods++;
        else if (*p >= '0' && *p <= '9')
            iDigits++;
        else
            return false;
    }
    return iPeriods <= 1 && iDigits > 0;
}

// uWeight is written only when Stored is returned. "12.345" becomes 12, then 1200, 1230 and 1234;
// the 5 is dropped, not rounded.
WeightRead WeightFromText(const TCHAR* pText, uint32_t uMax, uint32_t& uWeight)
{
    const QLXString t = Trimmed(pText);
    if (t.empty()) {
        uWeight = 0;
        return WeightRead::Stored;
    }
    if (!WeightPasteAllowed(t.c_str()))
        return WeightRead::NotNumber;
    // Whole part and fraction apart, so no digit count can overflow the
    // scaled number: the whole part alone already decides "too large".
    const size_t iPoint = t.find('.');
    const QLXString tWhole = t.substr(0, iPoint);
    const QLXString tFraction = iPoint == QLXString::npos ? QLXString() : t.substr(iPoint + 1);
    uint64_t u = 0;
    for (TCHAR c : tWhole) {
        u = u * 10 + static_cast<uint64_t>(c - '0');
        // Testing after each digit keeps u small enough that the next step fits 64 bits. With the
        // assignment limit of 16777215, 167772 goes on and 167773 stops here.
        if (u * 100 > uMax)
            return WeightRead::TooLarge;
    }
    u *= 100;
    if (!tFraction.empty())
        u += static_cast<uint64_t>(tFraction[0] - '0') * 10;
    if (tFraction.size() > 1)
        u += static_cast<uint64_t>(tFraction[1] - '0');
    // The fraction can still cross a limit that the whole part met: 167772.15 is exactly 16777215,
    // while 167772.16 is one too many.
    if (u > uMax)
        return WeightRead::TooLarge;
    uWeight = static_cast<uint32_t>(u);
    return WeightRead::Stored;
}

QLXString WeightText(uint32_t uWeight)
{
    // The signed cast loses nothing up to kRuleWeightMax, which is the largest LONG.
    return QLXSCLI(static_cast<LONG>(uWeight), 100).Text();
}

bool WeightKeyPasses(UINT uMsg, WPARAM iCode) noexcept
{
    if (!IsKeyMessage(uMsg))
        return true;
    if (IsMinus(uMsg, iCode))
        return false;
    if (uMsg == WM_CHAR)
        return !IsLetterCode(iCode) && (iCode < 0x20 || iCode == '.' || (iCode >= '0' && iCode <= '9'));
    // Key-down and key-up carry virtual-key codes, so only letters stop here. A comma key passes
    // and its character is refused above. A second period passes both tests and is found by
    // WeightFromText in Term.
    return !(iCode >= 'A' && iCode <= 'Z');
}

bool GapKeyPasses(UINT uMsg, WPARAM iCode, TCHAR cMax) noexcept
{
    if (!IsKeyMessage(uMsg))
        return true;
    // Digit characters and the digit keys of the main block share the codes '0' to '9', so one
    // test serves all three messages. With cMax '5', a 3 passes and a 7 does not.
    if (iCode >= '0' && iCode <= '9')
        return iCode <= static_cast<WPARAM>(cMax);
    if (uMsg == WM_CHAR)
        return iCode < 0x20;
    return !(iCode >= 'A' && iCode <= 'Z');
}

bool WeightPasteAllowed()
{
    QLXString t;
    return LUMClipboardText(t) && WeightPasteAllowed(Trimmed(t.c_str()).c_str());
}

void Flush(DlgUndoSlot eSlot)
{
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoStack().UndoPendingFlush(eSlot);
}

template <class Ref>
bool Commit(Ref& rRef, uint32_t v, DlgUndoSlot eSlot)
{
    if (v == rRef.Value())
        return false;
    rRef.ValueSet(v);
    Flush(eSlot);
    return true;
}

// ---- check boxes

template <class Ref>
RefCheckBox<Ref>::RefCheckBox(QLXDlgListView* pList, const RECT& rCell, Ref* pValue, DlgUndoSlot eSlotIn)
    : QLXDlgListViewCheckBox(pList, rCell, &bChecked, 0, 0), bChecked(pValue->Value() != 0), pRef(pValue),
      eSlot(eSlotIn)
{
    // Create waits for the constructor body, since the base class was handed the address of
    // bChecked before that member had its value.
    Create();
}

template <class Ref>
void RefCheckBox<Ref>::Term()
{
    QLXDlgListViewCheckBox::Term();
    Commit(*pRef, bChecked ? 1u : 0u, eSlot);
}

// The member bodies are in this .cpp, so a further Ref type needs its own line here, or the code
// that uses it will not link.
template class RefCheckBox<LUMTRAKCurrRef>;
template class RefCheckBox<LUMTRAKGridRef>;
template class RefCheckBox<LUMTRAKAssess>;

// ---- weights

template <class Ref>
RefWeight<Ref>::RefWeight(QLXDlgListView* pList, const RECT& rCell, Ref* pValue, DlgUndoSlot eSlotIn,
                          uint32_t uMaxIn)
    : QLXDlgListViewString(pList, rCell, tText, 7, 0, 0, 0, 0), pRef(pValue), eSlot(eSlotIn), uMax(uMaxIn)
{
    QLXStrCopy(tText, 32, WeightText(pValue->Value()).c_str());
    Create();
}

// Both throws come before Commit, which is why a refused text leaves the weight alone. An
// untouched cell makes a round trip: 150 is shown as "1.50", read back as 150, and Commit sees no
// change.
template <class Ref>
void RefWeight<Ref>::Term()
{
    QLXDlgListViewString::Term();
    uint32_t v = 0;
    switch (WeightFromText(tText, uMax, v)) {
    case WeightRead::NotNumber:
        throw new QLXFatalError(TEXT("RefWeight::Term()"), TEXT("Weight Is Not a Number: %s"), tText);
    case WeightRead::TooLarge:
        throw new QLXFatalError(TEXT("RefWeight::Term()"), TEXT("Weight Too Large: %s, At Most %s"), tText,
                                WeightText(uMax).c_str());
    case WeightRead::Stored:
        break;
    }
    Commit(*pRef, v, eSlot);
}

template <class Ref>
LRESULT RefWeight<Ref>::WindowProc(const QLXMesg& rMsg)
{
    // A paste does not arrive as key messages, so it needs its own test. WM_KEYDOWN is passed just
    // to make Swallow beep.
    if (rMsg.uMsg == WM_PASTE && !WeightPasteAllowed())
        return Swallow(WM_KEYDOWN);
    if (!IsNavigationMessage(rMsg) && !WeightKeyPasses(rMsg.uMsg, rMsg.wParam))
        return Swallow(rMsg.uMsg);
    return QLXDlgListViewString::WindowProc(rMsg);
}

template class RefWeight<LUMTRAKAsgnRef>;
template class RefWeight<LUMTRAKRuleRef>;

} // namespace refedit

// ---- gap level

GapRefList::GapRefList(QLXDlgListView* pList, const RECT& rCell, LUMTRAKGapRef* pValue, DlgUndoSlot eSlotIn)
    : QLXDlgListViewString(pList, rCell, tText, 4, 0, 0, 0, 0), pRef(pValue), eSlot(eSlotIn),
      cMax(DlgMainCommandState() != nullptr ? DlgMainCommandState()->MaxAssessChar() : TEXT('9'))
{
    QLXFormat(tText, 4, TEXT("%u"), pValue->Value());
    // Term compares against this second copy. Without it, an untouched level of 12 would be read
    // by its first digit and stored as 1.
    QLXStrCopy(tShown, 4, tText);
    Create();
}

void GapRefList::Term()
{
    QLXDlgListViewString::Term();
    // Walking past a row never rewrites the level it holds.
    if (lstrcmp(tText, tShown) == 0)
        return;
    // A level is typed as one digit.
    const uint32_t v = tText[0] >= '0' && tText[0] <= '9' ? static_cast<uint32_t>(tText[0] - '0') : 0;
    // An emptied cell arrives here as 0, so clearing the text clears the level.
    refedit::Commit(*pRef, v, eSlot);
}

LRESULT GapRefList::WindowProc(const QLXMesg& rMsg)
{
    if (rMsg.uMsg == WM_PASTE && !AssessPasteAllowed(cMax))
        return 0;
    if (!IsNavigationMessage(rMsg) && !refedit::GapKeyPasses(rMsg.uMsg, rMsg.wParam, cMax)) {
        if (rMsg.uMsg == WM_KEYDOWN)
            ::MessageBeep(MB_ICONASTERISK);
        return 0;
    }
    return QLXDlgListViewString::WindowProc(rMsg);
}
