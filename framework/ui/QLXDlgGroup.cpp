/*
 * Keeps a list of controls that belong together in one dialog and passes work on them to the
 * controls or to the dialog. The Add methods place a control through the dialog and then record
 * it, and Enable later walks that list.
 */
#include "framework/ui/QLXDlgGroup.h"

#include <cstdarg>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlg.h"

QLXDlgGroup::QLXDlgGroup(QLXDlg* pDialog) : pDlg(pDialog) {}

QLXDlgGroup::~QLXDlgGroup() = default;

void QLXDlgGroup::Reserved1() {}

// The base has nothing to object to, so its false lets the data be stored.
bool QLXDlgGroup::Validate()
{
    return false;
}

void QLXDlgGroup::Clear() {}

void QLXDlgGroup::Reserved2(void*, void*) {}

QLXDlgItem* QLXDlgGroup::Add(int x, int y, QLXDlgItem* pControl)
{
    // The group takes x before y, but the dialog takes the row first.
    pDlg->Add(y, x, pControl);
    vItems.push_back(pControl);
    return pControl;
}

QLXDlgItem* QLXDlgGroup::AddBordered(int x, int y, QLXDlgItem* pControl)
{
    Add(x, y, pControl);
    pControl->ExStyleSet(WS_EX_CLIENTEDGE, 0);
    return pControl;
}

QLXDlgItem* QLXDlgGroup::AddLabeled(int x, int y, const TCHAR* pLabel, QLXDlgItem* pControl)
{
    pDlg->AddLabeled(y, x, pLabel, pControl);
    pControl->ExStyleSet(WS_EX_CLIENTEDGE, 0);
    // Only the control is recorded; Show on it carries along a label set with LabelSet.
    vItems.push_back(pControl);
    return pControl;
}

int QLXDlgGroup::RowsToDU(int iRows) const noexcept
{
    return pDlg->RowsToDU(iRows);
}

int QLXDlgGroup::CharsToDU(int iChars) const noexcept
{
    return pDlg->CharsToDU(iChars);
}

void QLXDlgGroup::Enable(bool bShow)
{
    for (QLXDlgItem* p : vItems)
        p->Show(bShow);
    SetFocus();
}

void QLXDlgGroup::SetFocus()
{
    if (pFocusItem != nullptr)
        pFocusItem->SetFocus();
}

void QLXDlgGroup::FieldsStore()
{
    pDlg->ValueGet();
}

void QLXDlgGroup::FieldsLoad()
{
    pDlg->ValueSet(false);
}

void QLXDlgGroup::Error(const TCHAR* pFormat, ...) noexcept
{
    // One buffer for the process, as the panes' messages are shown one at a time.
    static TCHAR text[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in it is not read as a format again.
    if (pQLXApp != nullptr)
        pQLXApp->Error(TEXT("%s"), text);
}
