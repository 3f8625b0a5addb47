// The cell editors of the cross-walk lists: each edits one reference value
// of one element for one task in place and writes it back when the list
// closes it (Destroy, then delete).
//
// A changed value is stored through the value's own set operation (which
// sets its modified bit) and then the pending undo record that the list's
// pane armed is pushed; an unchanged value stores and pushes nothing.  There
// is no cancel: leaving the cell always commits.
//
// The weight editors take digits and one period only; a weight beyond its
// kind's range, or a text that is no number, is refused with a message and
// the stored weight is kept.  The gap editor takes one digit up to the
// course's highest assessment digit.
#pragma once

#include <cstdint>

#include "framework/ui/QLXDlgListViewField.h"
#include "model/LUMTRAKAssess.h"

enum class DlgUndoSlot : int;

namespace refedit {

// Largest weights in hundredths: an assignment keeps 24 bits, a rule 31.
constexpr uint32_t kAsgnWeightMax = 0x00FFFFFF;
constexpr uint32_t kRuleWeightMax = 0x7FFFFFFF;

enum class WeightRead { Stored, NotNumber, TooLarge };

// The weight a typed text gives in hundredths (blanks trimmed, an empty text
// is 0, further decimals dropped: "1.999" is 199, "2" is 200).
WeightRead WeightFromText(const TCHAR* pText, uint32_t uMax, uint32_t& uWeight);
// A weight's text with two decimals: 150 is "1.50", 0 is "0.00".
QLXString WeightText(uint32_t uWeight);
// Key-down, key-up and character messages a weight editor lets through.
bool WeightKeyPasses(UINT uMsg, WPARAM iCode) noexcept;
// Clipboard text a weight editor takes: digits with at most one period.
bool WeightPasteAllowed(const TCHAR* pText) noexcept;
// The same for the clipboard's text now.
bool WeightPasteAllowed();
// The keys of the gap editor, with cMax the highest assessment digit.
bool GapKeyPasses(UINT uMsg, WPARAM iCode, TCHAR cMax) noexcept;

// Stores v when it differs from the value and pushes the slot's record.
template <class Ref>
bool Commit(Ref& rRef, uint32_t v, DlgUndoSlot eSlot);
// Pushes the slot's waiting record through the main dialog.
void Flush(DlgUndoSlot eSlot);

// The check-box editors: checked when the value is not 0; store 1 or 0.
template <class Ref>
class RefCheckBox : public QLXDlgListViewCheckBox {
public:
    RefCheckBox(QLXDlgListView* pList, const RECT& rCell, Ref* pValue, DlgUndoSlot eSlotIn);
    void Term() override;

private:
    bool bChecked;
    Ref* pRef;
    DlgUndoSlot eSlot;
};

// The text editors: a weight in hundredths, or a gap level.
template <class Ref>
class RefWeight : public QLXDlgListViewString {
public:
    RefWeight(QLXDlgListView* pList, const RECT& rCell, Ref* pValue, DlgUndoSlot eSlotIn, uint32_t uMaxIn);
    void Term() override;
    LRESULT WindowProc(const QLXMesg& rMsg) override;

private:
    TCHAR tText[32] = {};
    Ref* pRef;
    DlgUndoSlot eSlot;
    uint32_t uMax;
};

} // namespace refedit

class CurrRefList : public refedit::RefCheckBox<LUMTRAKCurrRef> {
public:
    using RefCheckBox::RefCheckBox;
};

class GridRefList : public refedit::RefCheckBox<LUMTRAKGridRef> {
public:
    using RefCheckBox::RefCheckBox;
};

class ArticRefList : public refedit::RefCheckBox<LUMTRAKAssess> {
public:
    using RefCheckBox::RefCheckBox;
};

class AsgnRefList : public refedit::RefWeight<LUMTRAKAsgnRef> {
public:
    AsgnRefList(QLXDlgListView* pList, const RECT& rCell, LUMTRAKAsgnRef* pValue, DlgUndoSlot eSlotIn)
        : RefWeight(pList, rCell, pValue, eSlotIn, refedit::kAsgnWeightMax)
    {
    }
};

class RuleRefList : public refedit::RefWeight<LUMTRAKRuleRef> {
public:
    RuleRefList(QLXDlgListView* pList, const RECT& rCell, LUMTRAKRuleRef* pValue, DlgUndoSlot eSlotIn)
        : RefWeight(pList, rCell, pValue, eSlotIn, refedit::kRuleWeightMax)
    {
    }
};

class GapRefList : public QLXDlgListViewString {
public:
    GapRefList(QLXDlgListView* pList, const RECT& rCell, LUMTRAKGapRef* pValue, DlgUndoSlot eSlotIn);
    void Term() override;
    LRESULT WindowProc(const QLXMesg& rMsg) override;

private:
    // The stored level as shown (up to 127); an unchanged text commits nothing.
    TCHAR tText[4] = {};
    TCHAR tShown[4] = {};
    LUMTRAKGapRef* pRef;
    DlgUndoSlot eSlot;
    TCHAR cMax;
};
