// A dialog that exists only as objects until it runs: controls are added at
// rows and characters (or dialog units), Init builds a dialog template in
// memory from them and runs it modal or modeless.  The dialog procedure binds
// every control to its window, shows and stores the bound values and routes
// messages to the controls and to the virtual handlers.
//
// A failure inside a modal dialog ends the dialog and is thrown on to the
// caller of Run once DialogBoxIndirectParam has returned (QLXWinModalRun).
#pragma once

#include <vector>

#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXWin.h"

#include <prsht.h>

class QLXMenu;
class QLXMenuItem;
class QLXTDlg;

class QLXDlg : public QLXWinBound {
public:
    QLXDlg(const TCHAR* pTitle, QLXWin* pParent = nullptr, int x = CW_USEDEFAULT, int y = CW_USEDEFAULT);
    ~QLXDlg() override;
    QLXDlg(const QLXDlg&) = delete;
    QLXDlg& operator=(const QLXDlg&) = delete;

    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
    void SetReturnValue(HWND hWnd, LRESULT iValue) override;
    virtual bool Cancelled();
    virtual void CancelledSet(bool bOn);
    virtual int ColorBackground();
    virtual int ColorField();
    virtual int ColorText();
    virtual bool EndDialog(HWND hWnd, INT_PTR iResult);
    virtual INT_PTR Run(bool bDisplayOnly = false);
    virtual void EmptyHook();
    virtual void Init();
    virtual void InitFields();
    virtual int Create();
    virtual void Stop();
    virtual void Term();
    virtual void SysMaximize();
    virtual void SysMinimize();
    virtual void SysRestore();
    virtual bool Validate(bool bShow);
    virtual void ValueGet();
    virtual void ValueSet(bool bFlag);
    // Every control shows its bound value again.
    virtual void ValueSetAll(bool bFlag);
    virtual HWND Handle();
    virtual INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void TemplateBuild(bool bChild);
    virtual INT_PTR CreateModal(const void* pTemplate, HWND hOwner, QLXDlg* pDialog);
    virtual HWND CreateNonModal(const void* pTemplate, HWND hOwner, QLXDlg* pDialog);
    virtual LRESULT Activate(const QLXMesg& rMsg);
    virtual INT_PTR MesgInitDialog(HWND hWnd);
    virtual HBRUSH MesgColorDialog(HWND hWnd, HDC hDC);
    virtual HBRUSH MesgColorControl(HWND hWnd, UINT uMsg, HDC hDC, HWND hControl);
    virtual LRESULT MesgCommand(const QLXMesg& rMsg);
    virtual LRESULT MesgDrawItem(HWND hWnd, WPARAM wId, DRAWITEMSTRUCT* pDraw);
    // The owner-drawn control's answer, also as the message result.
    LRESULT MesgCompareItem(HWND hWnd, WPARAM wParam, LPARAM lParam);
    // The character form of this build's notifications.
    INT_PTR MesgNotifyFormat(HWND hWnd);
    virtual LRESULT MesgEraseBackground(const QLXMesg& rMsg);
    virtual LRESULT MesgNotify(const QLXMesg& rMsg, bool* pHandled);

    // The dialog owns every control added.
    QLXDlgItem* Add(int iRow, int iColumn, QLXDlgItem* pItem);
    // A right-aligned label ending at the place, then the control there; the
    // label becomes the control's label.
    QLXDlgItem* AddLabeled(int iRow, int iColumn, const TCHAR* pLabel, QLXDlgItem* pItem);
    // A static text showing the caller's text (read, not copied).
    QLXDlgItem* AddText(int iRow, int iColumn, const TCHAR* pText, int iAlign);
    // A check box bound to the caller's bool, captioned with the text (read, not copied).
    QLXDlgItem* AddCheckBox(int iRow, int iColumn, bool* pValue, const TCHAR* pText);
    // A labelled one-line edit field bound to the caller's buffer of iLength characters.
    QLXDlgItem* AddString(int iRow, int iColumn, const TCHAR* pLabel, TCHAR* pBuffer, int iWidth, int iLength);
    // A labelled edit of a double (a plain system edit, "%g").
    QLXDlgItem* AddDouble(int iRow, int iColumn, const TCHAR* pLabel, double* pValue, int iWidth);
    void Margin(int iLeft, int iTop, int iRight, int iBottom);
    int AddressType() const noexcept { return iAddressType; }
    int AddressTypeSet(int iType) noexcept;

    int RowsToDU(int iRows) const noexcept { return iRows * QLXDlgItem::RowUnit(); }
    int CharsToDU(int iChars) const noexcept { return iChars * 4; }
    int RowsToPixels(int iRows) const noexcept { return DUToPixelsY(RowsToDU(iRows)); }
    int CharsToPixels(int iChars) const noexcept { return DUToPixelsX(CharsToDU(iChars)); }
    static int DUToPixelsX(int iDU) noexcept { return QLXDlgDUToPixelsX(iDU); }
    static int DUToPixelsY(int iDU) noexcept { return QLXDlgDUToPixelsY(iDU); }
    static int PixelsToDUX(int iPixels) noexcept;
    static int PixelsToDUY(int iPixels) noexcept;
    int PixelsToRows(int iPixels) const noexcept;
    int PixelsToChars(int iPixels) const noexcept;

    bool DisplayOnlySet(bool bOn);
    bool DisplayOnly() const noexcept { return bDisplayOnly; }
    HBRUSH BackgroundBrushSet(HBRUSH hBrush) noexcept;
    HBRUSH BackgroundBrush() const noexcept { return hBackground; }

    int Close();
    // Creates the window the first time (running Init), else shows it.
    void Show();
    void Hide();
    void BringToTop();
    void PositionGet(int* pX, int* pY);
    void PositionSet(int x, int y);
    void SizeSet(int cx, int cy);
    DWORD StyleGet();
    DWORD ExStyleGet();
    void StyleSet(DWORD iStyle);
    void ExStyleSet(DWORD iStyle);
    static void PositionClamp(int* pX, int* pY) noexcept;
    void CloseCancel() noexcept { bCloseCancelled = true; }
    void SysMenuAdd(QLXMenuItem* pItem);
    LRESULT MenuPopup(QLXMenu* pMenu, int x, int y);
    bool IsEnded() const noexcept { return bEnded; }
    void RectsUpdate() noexcept;
    void Destroy();

    const std::vector<QLXDlgItem*>& Items() const noexcept { return vItems; }
    const BYTE* TemplateData() const noexcept { return pTemplate; }
    size_t TemplateBytes() const noexcept { return iTemplateSize; }
    const DLGTEMPLATE& Header() const noexcept { return tHeader; }
    INT_PTR ModalResult() const noexcept { return iModalResult; }
    bool IsModal() const noexcept { return bModal; }
    void ModalSet(bool bOn) noexcept { bModal = bOn; }
    bool IsChild() const noexcept { return bChild; }
    int OffsetX() const noexcept { return iOffsetX; }
    int OffsetY() const noexcept { return iOffsetY; }
    QLXTDlg* PropertySheet() const noexcept { return pQLXTDlg; }
    const TCHAR* Title() const noexcept { return pTitle; }
    HPROPSHEETPAGE PageHandle() const noexcept { return hPage; }
    bool IsShownPage() const noexcept { return bShownPage; }
    // For the pages of a property sheet; each throws without a sheet.
    void PageRemove();
    void ValueGetTDlg();
    void ValueSetTDlg(bool bFlag);
    void IconNamesSet(const TCHAR* pLarge, const TCHAR* pSmall) noexcept;

    bool SystemMenu = false;
    bool Caption = true;
    bool Border = true;
    bool ToolTips = false;
    bool ContextHelp = false;

    static INT_PTR CALLBACK DialogProcX(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    // SC_CLOSE and the close box: store, Term (which may refuse through
    // CloseCancel), end.  Returns TRUE when the close was refused.
    INT_PTR CloseLogic(HWND hWnd);

    int iX, iY;
    bool bCloseCancelled = false;
    int iAddressType = 0;
    bool bCancelled = false;
    HBRUSH hBackground = nullptr;
    bool bDisplayOnly = false;
    HWND hWnd = nullptr;
    QLXTDlg* pQLXTDlg = nullptr;
    bool bHidden = false;
    bool bInitialisedOnce = false;
    std::vector<QLXDlgItem*> vItems;
    std::vector<QLXMenuItem*> vSysMenu;
    QLXDlgItem* pToolTipItem = nullptr;
    QLXWin* pParent = nullptr;
    HWND hOwner = nullptr;
    DLGTEMPLATE tHeader{};
    BYTE* pTemplate = nullptr;
    size_t iTemplateSize = 0;
    const TCHAR* pTitle = nullptr;
    INT_PTR iModalResult = 0;
    INT_PTR iModelessResult = 0;
    bool bEnded = false;
    WORD iMarginBottom = 0, iMarginLeft = 0, iMarginRight = 0, iMarginTop = 0;
    const TCHAR* pIconName = nullptr;
    const TCHAR* pIconSmallName = nullptr;
    HICON hIcon = nullptr;
    HICON hIconSmall = nullptr;
    bool bModal = true;
    HPROPSHEETPAGE hPage = nullptr;
    bool bChild = false;
    bool bShownPage = false;
    int iOffsetX = 0, iOffsetY = 0;
    QLXWinModalRun* pRun = nullptr;

    friend class QLXDlgItem;
    friend class QLXTDlg;
};

// The open dialogs of the calling thread, innermost last.
void QLXDlgStackPush(HWND hWnd);
void UnstackThisWindow(HWND hWnd);
// Whether the window is the bottom of its thread's open-dialog stack.
bool QLXDlgStackIsBase(HWND hWnd) noexcept;
// Whether the calling thread holds an open-dialog list (it has none once its
// last dialog has closed).
bool QLXDlgStackHeld() noexcept;
