// The report-style list control: single selection, owner-drawn rows whose
// cell texts a derived list supplies on demand (DisplayFields), pointer-sized
// item data per row, and hooks for clicks, keys, scrolling, selection changes
// and an in-place cell editor.
//
// A list made with OwnerDataSet(true) keeps its rows' item data itself and
// the control keeps only their count, selection and focus (a virtual list):
// a fill of thousands of rows then costs one message instead of one a row.
// The count follows the rows lazily: the first message the control gets
// after rows were added tells it the count, before the message is handled.
#pragma once

#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/ui/QLXDlgItem.h"

#include <commctrl.h>

using QLXMesg = QLXWinMsg;

class QLXDlgListView : public QLXDlgItem {
public:
    // The rules of the "qlxlistview" class: the scroll hooks around the
    // system list, every other message to the hook target first.
    static LRESULT ListProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg);
    // Sizes in dialog units when bDU, else in characters and rows.
    QLXDlgListView(int iWidth, int iHeight, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0, bool bDU = false);
    ~QLXDlgListView() override;

    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Init() override;
    bool IsANSIControl() override;

    virtual void FontSelect(HDC hDC, LPARAM iData, int iRow, int iColumn);
    virtual bool LabelEditAllowed(NMLVDISPINFO* pInfo);
    virtual void Click(NMHDR* pNotify);
    virtual void ClickColumn(NMLISTVIEW* pNotify, int iColumn);
    // One text per column into ppText (4096 characters each).
    virtual TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) = 0;
    virtual void DoubleClick();
    virtual bool KeyDown(NMLVKEYDOWN* pNotify);
    virtual int MassEntry(const QLXMesg& rMsg);
    virtual int MassEntryValue(int iValue);
    virtual LRESULT NextField(const QLXMesg& rMsg);
    virtual void KeyEnter();
    virtual void Scroll(bool bAfter, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void Selected(LPARAM iData, int iRow);
    virtual void ToolTipText(NMTTDISPINFO* pRequest, int x, int y);
    virtual void ItemChanged(NMLISTVIEW* pNotify);
    virtual bool ItemChanging(NMLISTVIEW* pNotify);
    virtual bool ItemClipColumn(int iColumn, RECT* pCell);
    virtual void ItemEditDone();
    virtual LRESULT HeaderNotification(NMHEADER* pNotify, bool* pHandled);

    void CheckBoxesSet(bool bOn);
    // Before the dialog makes the window: a virtual list (see above).  A
    // virtual list has no state-image check boxes.
    void OwnerDataSet(bool bOn);
    bool OwnerData() const noexcept { return bOwnerData; }

    void ColAppend(const TCHAR* pHeading, bool bRight = false);
    int ColCount();
    void ColJustifyRight(int iColumn);
    int ColWidth(int iColumn);
    void ColWidthSet(int iColumn, int iPixels);
    void ColWidthSetLongest(int iColumn, int iExtra);
    void ColWidthSetMax(int iColumn);
    void CheckBoxSet(bool bOn);
    void EnsureVisible(int iRow, bool bPartial = false);
    int HitTest(POINT pt);
    int HitTestSubItem(int iRow, POINT pt);
    LPARAM Item(int iRow);
    void ItemAppend(LPARAM iData);
    bool ItemChecked(int iRow);
    void ItemClear(bool bOneByOne);
    int ItemCount();
    void ItemDelete(int iRow);
    int ItemFindSelected();
    bool ItemIsSelected(int iRow);
    void ItemRange(int* pFirst, int* pLast);
    void ItemRangeDisplay(int iFirst, int iLast);
    void ItemRect(int iRow, RECT* pRect, int iPortion);
    void ItemSelect(int iRow);
    void ItemSelectNone();
    int ItemTop();
    void ItemUpdate(int iRow);
    int TextWidth(const TCHAR* pText);

    int Columns() const noexcept { return iColumns; }
    int Items() const noexcept { return iItems; }
    HWND Header() const noexcept { return hHeader; }

protected:
    HWND Window(const TCHAR* pLocation, const TCHAR* pMissing);
    LRESULT DrawRow(DRAWITEMSTRUCT* pDraw);
    void DisplayFree() noexcept;
    // The item data of a row, from the wrapper (virtual) or the control.
    LPARAM RowData(HWND hList, int iRow, const TCHAR* pLocation);
    // Tells a virtual list's control the count of rows when it lags.
    void CountSync(HWND hList);
    // A virtual list's row deleted, the rows below moving up with their
    // selection and focus as a stored list's do.
    void VirtualDelete(HWND hList, int iRow);
    // A virtual list's item change handed on as a stored list tells it.
    void VirtualChanged(NMLISTVIEW* pNotify);

    int iColumns = 0;
    int iItems = 0;
    TCHAR** ppDisplay = nullptr;
    int iDisplay = 0;
    HWND hHeader = nullptr;
    // The control's handle as Window found it last.
    HWND hFound = nullptr;
    bool bEditLabels = false;
    std::vector<bool> vRightJustify;
    bool bOwnerData = false;
    // A virtual list's rows and the count its control was told last.
    std::vector<LPARAM> vData;
    size_t iCountSent = 0;
    // While set, the control's item-change notifications are not handed on.
    bool bQuiet = false;
    // The row a virtual list's control said it selected last (-1: none).
    int iVirtualSelected = -1;
};
