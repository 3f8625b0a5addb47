// The base of every control of the toolkit.  A control describes its window
// as one item of a dialog template (style, place and size in dialog units,
// class, title), writes that item into its dialog's template, is bound to the
// window when the dialog starts and then receives the window's commands,
// notifications and colour requests.
#pragma once

#include <vector>

#include "framework/core/QLXString.h"
#include "framework/ui/QLXWinBarrier.h"

class QLXDlg;
class QLXDlgItem;

// One message to a toolkit control's window, as its class procedure sees it.
struct QLXDlgProcMsg {
    HWND hWnd;
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
    WNDPROC pBase;
    // The system class's handling of the message.
    LRESULT Base() const { return ::CallWindowProc(pBase, hWnd, uMsg, wParam, lParam); }
};

// What a toolkit class adds to its system class for a bound control's window;
// it hands on what it does not consume with rMsg.Base().
using QLXDlgClassRules = LRESULT (*)(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg);

// A display-only control's window hands the focus straight back to the window
// that lost it (WM_SETFOCUS's wParam), when that is known and another window.
void QLXDlgFocusBack(const QLXDlgProcMsg& rMsg) noexcept;
// A control that refused to lose the focus takes it back once the focus change
// is over: taking it inside the change confuses the system, and two refusing
// fields would take it from each other.
void QLXDlgFocusRetake(HWND hControl) noexcept;

class QLXDlgItem : public QLXWinBound {
public:
    QLXDlgItem();
    // The name shows in the handle-lookup error; the two values are kept for
    // callers of the older form and read by nothing.
    QLXDlgItem(const TCHAR* pItemName, int iUnused1, int iUnused2, const TCHAR* pToolTipText, DWORD iHelp);
    ~QLXDlgItem() override;
    QLXDlgItem(const QLXDlgItem&) = delete;
    QLXDlgItem& operator=(const QLXDlgItem&) = delete;

    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
    void SetReturnValue(HWND hWnd, LRESULT iValue) override;
    virtual HBRUSH Color(HDC hDC);
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    virtual int TemplateCount();
    virtual BYTE* TemplateWrite(BYTE* pBuffer);
    virtual RECT* Rect(RECT* pRect);
    virtual int TemplateSize();
    virtual void DialogSet(QLXDlg* pDialog);
    virtual bool DisplayOnlySet(bool bOn);
    virtual bool PlainColorsSet(bool bOn);
    virtual bool Enable(bool bEnable);
    virtual bool GlobalFlag();
    virtual void GlobalFlagSet(bool bOn);
    virtual bool Focus(bool bGained);
    virtual void Init();
    virtual bool IsANSIControl() = 0;
    virtual void MoveAbs(int iRow, int iColumn);
    virtual void MoveRel(int iRows, int iColumns);
    virtual void MoveRelDU(int iDY, int iDX);
    virtual void MoveWindowRel(int iDX, int iDY);
    virtual HWND SetFocus();
    virtual void Show(bool bShow);
    virtual void SizeAdjust(short* pWidth, short* pHeight);
    virtual void Unbind();
    virtual bool Validate(bool bShow);
    virtual void ValueGet();
    virtual bool ValueSet(bool bFlag);
    virtual void AddToolTip(QLXDlgItem* pToolTip);
    virtual void SetWindowPtr();
    virtual void ClearWindowPtr();

    // The control's window: cached, else looked up in the dialog by id.
    HWND Handle();
    HWND CachedHandle() const noexcept { return hWnd; }
    // The live window when there is one yet (a page never shown has none); never throws.
    HWND LiveHandle() noexcept;
    void PositionSet(int x, int y);
    void SizeSet(int cx, int cy);
    void StyleSet(DWORD iSet, DWORD iClear);
    void ExStyleSet(DWORD iSet, DWORD iClear);
    void LabelSet(QLXDlgItem* pNewLabel);
    QLXDlgItem* Label() const noexcept { return pLabel; }
    void ToolTipSet(const TCHAR* pText) noexcept { pToolTip = pText; }
    const TCHAR* ToolTip() const noexcept { return pToolTip; }
    void UnicodeFormatSet();
    int WidthPixels() const;
    int HeightPixels() const;
    HBRUSH ColorAsEdit(HDC hDC);
    HBRUSH ColorAsAdorn(HDC hDC);
    static void DlgItemTextSet(HWND hDialog, int iId, const TCHAR* pText);

    UINT Id() const noexcept { return tItem.id; }
    void IdSet(WORD iId) noexcept { tItem.id = iId; }
    QLXDlg* Dialog() const noexcept { return pDlg; }
    bool DisplayOnly() const noexcept { return bDisplayOnly; }
    const DLGITEMTEMPLATE& Item() const noexcept { return tItem; }
    const TCHAR* ClassName() const noexcept { return pClassName; }
    const TCHAR* Title() const noexcept { return pTitle; }
    RECT ScreenRect() const noexcept { return rScreen; }
    void ScreenRectRead() noexcept;
    DWORD HelpId() const noexcept { return iHelpId; }
    // The object the control's class procedure consults before the system
    // class: the control itself, or the value part of an edit; null for none.
    QLXWinBound* HookTarget() const noexcept { return pHookTarget; }
    void HookTargetSet(QLXWinBound* pTarget) noexcept { pHookTarget = pTarget; }
    // Template size in dialog units, or in rows (10) and characters (4); a
    // negative value keeps the current one.
    void SizeSetDU(int iHeight, int iWidth) noexcept;
    void SizeSetRows(int iRows, int iChars) noexcept;

    // The toolkit's metrics, classes and brushes; set up once per process,
    // whichever thread asks first.
    static void InitModule();
    static void TermModule() noexcept;
    static int RowUnit() noexcept;
    static int ColumnUnit() noexcept { return 4; }
    static HBRUSH WindowBrush() noexcept;
    static HBRUSH FaceBrush() noexcept;
    // Metrics in pixels and dialog units, and the system colours, as the
    // module found them.
    struct Metrics {
        int iSmallIconX, iSmallIconY;
        int iBorderX, iBorderY;
        int iCharWidth;  // DU
        int iTextHeight; // DU
        int iVScrollX;
        COLORREF cFace, cGrayText, cHighlight, cHighlightText, cWindow, cWindowText;
    };
    static const Metrics& ModuleMetrics() noexcept;
    static HDC MeasureDC() noexcept;
    // The system class procedure a toolkit class was made from.
    static WNDPROC BaseProc(const TCHAR* pClass) noexcept;

protected:
    const TCHAR* pName = nullptr;
    HWND hWnd = nullptr;
    bool bEnabled = true;
    RECT rScreen{};
    QLXDlg* pDlg = nullptr;
    bool bDisplayOnly = false;
    bool bPlainColors = false;
    DWORD iHelpId = 0;
    QLXDlgItem* pLabel = nullptr;
    const TCHAR* pToolTip = nullptr;
    QLXWinBound* pHookTarget = nullptr;
    DLGITEMTEMPLATE tItem{};
    const TCHAR* pClassName = TEXT("static");
    const TCHAR* pTitle = TEXT("");
};

// The font every dialog of the toolkit asks for in its template: the face
// "MS Shell Dlg 2" (Tahoma on Windows and under Wine) at 10 points, whose
// line is the system font's (16 pixels at 96 dots an inch), so the windows
// keep their size (under Wine its dialog units are the system font's, 7 x 16
// pixels).  The system font itself is not asked for: Wine draws it as a
// squeezed Tahoma Bold whose slashes and some letters carry wide right
// bearings, so its labels read "Z:\ tmp\ ceo" and "S/ N".
const wchar_t* QLXDlgFontFace() noexcept;
WORD QLXDlgFontPoints() noexcept;
// The font made of them, for the process's lifetime (never null: the system
// font when it cannot be made), and its dialog base units in the form
// GetDialogBaseUnits gives (width LOWORD, height HIWORD), as the dialog
// manager measures them for a template with that font.
HFONT QLXDlgFont() noexcept;
LONG QLXDlgBaseUnits() noexcept;
// Fits one control made from a template to the dialog font: bGive gives it
// the font (a window made by the toolkit; the dialog manager has given it to
// a dialog's).  List views and tree views keep (get back) their own font, the
// system's icon-title face, whose bold their bold rows and items are made of:
// Wine's Tahoma Bold draws as the regular face from 13 pixels up.  An edit
// keeps the margins it had without a font set, which its width was made for.
void QLXDlgFontFit(HWND hControl, bool bGive) noexcept;
// The same for every direct child of a dialog, at WM_INITDIALOG.
void QLXDlgFontFitChildren(HWND hDialog) noexcept;
// Dialog-unit and pixel conversions of the dialog font.
int QLXDlgDUToPixelsX(int iDU) noexcept;
int QLXDlgDUToPixelsY(int iDU) noexcept;
