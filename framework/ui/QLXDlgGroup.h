// A set of controls of one dialog placed, shown, hidden, focused, loaded and
// stored together, without a window of its own: the base of the main
// window's editing panes and of the report option pages.  The dialog owns
// the controls.
#pragma once

#include <vector>

#include "framework/core/QLXString.h"

class QLXDlg;
class QLXDlgItem;

class QLXDlgGroup {
public:
    explicit QLXDlgGroup(QLXDlg* pDialog);
    virtual ~QLXDlgGroup();
    QLXDlgGroup(const QLXDlgGroup&) = delete;
    QLXDlgGroup& operator=(const QLXDlgGroup&) = delete;

    virtual void Reserved1();
    // True when the group's data must not be stored.
    virtual bool Validate();
    virtual void Init() = 0;
    virtual void Clear();
    virtual void Reserved2(void* pFirst, void* pSecond);

    // At (x, y) in dialog units.
    QLXDlgItem* Add(int x, int y, QLXDlgItem* pControl);
    QLXDlgItem* AddBordered(int x, int y, QLXDlgItem* pControl);
    QLXDlgItem* AddLabeled(int x, int y, const TCHAR* pLabel, QLXDlgItem* pControl);
    int RowsToDU(int iRows) const noexcept;
    int CharsToDU(int iChars) const noexcept;
    QLXDlgItem* Item(int iIndex) const { return vItems.at(static_cast<size_t>(iIndex)); }
    int ItemCount() const noexcept { return static_cast<int>(vItems.size()); }
    // Shows or hides every control, then focuses the focus control when one is set.
    void Enable(bool bShow);
    void SetFocus();
    QLXDlgItem* FocusItemSet(QLXDlgItem* pControl) noexcept { return pFocusItem = pControl; }
    QLXDlgItem* DefaultSet(QLXDlgItem* pControl) noexcept { return pDefault = pControl; }
    QLXDlgItem* Default() const noexcept { return pDefault; }
    // Store or load every control of the owning dialog, not only the group's;
    // a group whose values are its own controls' alone may narrow them.
    virtual void FieldsStore();
    virtual void FieldsLoad();
    void TitleSet(const TCHAR* pText) { tTitle = pText != nullptr ? pText : TEXT(""); }
    const QLXString& Title() const noexcept { return tTitle; }
    // A validation message (at most 1,023 characters) through QLXApp::Error.
    void Error(const TCHAR* pFormat, ...) noexcept;

protected:
    std::vector<QLXDlgItem*> vItems;
    QLXDlgItem* pDefault = nullptr;
    QLXDlgItem* pFocusItem = nullptr;
    QLXDlg* pDlg;
    QLXString tTitle;
};
