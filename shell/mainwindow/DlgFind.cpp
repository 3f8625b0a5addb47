#include "shell/mainwindow/DlgFind.h"

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"

namespace {

class DlgFindCloseButton : public QLXDlgButton {
public:
    explicit DlgFindCloseButton(DlgFind* pOwner) : QLXDlgButton(TEXT("Close")), pFind(pOwner) {}
    void Click() override { pFind->EndDialog(pFind->Handle(), IDCANCEL); }

private:
    DlgFind* pFind;
};

const int kCellChars = 4096;

} // namespace

DlgFindList::DlgFindList(DlgFind* pOwner) : QLXDlgListView(40, 8), pFind(pOwner) {}

TCHAR** DlgFindList::DisplayFields(TCHAR** ppText, LPARAM, int iRow)
{
    pFind->RowText(iRow, ppText);
    return ppText;
}

void DlgFindList::Selected(LPARAM, int iRow)
{
    pFind->Chosen(iRow);
}

DlgFindSearch::DlgFindSearch(DlgFind* pOwner) : QLXDlgButton(TEXT("Find")), pFind(pOwner) {}

void DlgFindSearch::Click()
{
    pFind->SearchBegin();
}

DlgFindName::DlgFindName(DlgFind* pOwner, TCHAR* pBuffer, int iLength, int iWidth, int iRows, const TCHAR* pToolTip)
    : QLXDlgString(pBuffer, iLength, iWidth, iRows, pToolTip), pFind(pOwner)
{
}

LRESULT DlgFindName::EditChange()
{
    // The dialog reads the name as typed.
    ValueGet();
    pFind->NameChanged();
    return 1;
}

DlgFind::DlgFind() : QLXDlg(TEXT("LUMTRAK Find"), nullptr, CW_USEDEFAULT, CW_USEDEFAULT) {}

DlgFind::~DlgFind() = default;

void DlgFind::Init()
{
    pName = new DlgFindName(this, tName, static_cast<int>(QLXCount(tName)), 30);
    // Rows and columns: the name, the list (40 by 8) below it, the buttons under the list.
    AddLabeled(0, 7, TEXT("Name: "), pName);
    pList = static_cast<DlgFindList*>(Add(2, 0, new DlgFindList(this)));
    pClose = static_cast<QLXDlgButton*>(Add(11, 0, new DlgFindCloseButton(this)));
    pSearch = static_cast<DlgFindSearch*>(Add(11, 12, new DlgFindSearch(this)));
    QLXDlg::Init();
}

void DlgFind::Enable(bool bEnable)
{
    if (pSearch != nullptr)
        pSearch->Enable(bEnable);
}

void DlgFind::Refresh()
{
    if (Handle() != nullptr)
        ValueSet(false);
}

void DlgFind::RowText(int iRow, TCHAR** ppText) const
{
    if (iRow < 0 || static_cast<size_t>(iRow) >= vStudentRef.size() || static_cast<size_t>(iRow) >= vInstructors.size()) {
        for (int i = 0; i < 3; ++i)
            ppText[i][0] = 0;
        return;
    }
    const LUMTRAKStudentRef& r = vStudentRef[static_cast<size_t>(iRow)];
    QLXFormat(ppText[0], kCellChars, TEXT("%s"), vInstructors[static_cast<size_t>(iRow)].c_str());
    QLXFormat(ppText[1], kCellChars, TEXT("%s - %s"), QLXStringFromW(r.d.tName.Get()).c_str(),
              QLXStringFromW(r.d.tId.Get()).c_str());
    QLXFormat(ppText[2], kCellChars, TEXT("%s - %s"), QLXStringFromW(r.h.Course.tId.Get()).c_str(),
              QLXStringFromW(r.h.Course.tName.Get()).c_str());
}
