/*
 * Registers the toolkit's own window classes, each built on a system control class, and implements
 * the base of the dialog controls. The first control constructed runs InitModule, which creates
 * the shared font, brushes and metrics and registers the classes. A control begins as a dialog
 * template item in dialog units; once the dialog has a window, Handle finds the control's window
 * by its id and caches it. After SetWindowPtr has bound the object to that window, SuperclassProc
 * hands its messages to the rules of its class, which fall back on the system procedure.
 */
#include "framework/ui/QLXDlgItem.h"

#include <commctrl.h>

#include <array>
#include <atomic>
#include <utility>
#include <cstring>
#include <mutex>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgField.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgModule.h"
#include "framework/ui/QLXDlgStringRTF.h"
#include "framework/ui/QLXWin.h"

namespace {

// One toolkit class. The texts and rules are fixed in the table; pBaseProc and aAtom are filled in
// by Register, and a nonzero aAtom marks a class that TermModule has to unregister.
struct Superclass {
    const TCHAR* pName;
    const TCHAR* pProcName;
    const TCHAR* pBase;
    const TCHAR* pGetError;
    const TCHAR* pRegisterError;
    WNDPROC pBaseProc;
    ATOM aAtom;
    // What the class adds for a bound control; null: the system class alone.
    QLXDlgClassRules pRules;
};

// A class whose control's hook target sees every message first; a nonzero
// answer is the message's result.
LRESULT HookFirst(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg)
{
    if (QLXWinBound* pTarget = pControl->HookTarget()) {
        LRESULT r = pTarget->Command(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
        if (r != 0)
            return r;
    }
    return rMsg.Base();
}

// The position in the table ties an entry to its window procedure: SuperclassProc<N> reads
// gClasses[N]. The last two entries have no rules and behave exactly as their system classes.
Superclass gClasses[] = {
    {TEXT("qlxbitmap"), TEXT("BitMapProc()"), TEXT("static"), TEXT("Unable to get static class"), TEXT("Unable to register bitmap class: %d"),
     nullptr, 0, &HookFirst},
    {TEXT("qlxbutton"), TEXT("ButtonProc()"), TEXT("button"), TEXT("Unable to get button class information - button"),
     TEXT("Unable to register new button class"), nullptr, 0, &QLXDlgButton::ButtonProc},
    {TEXT("qlxcheckbox"), TEXT("CheckBoxProc()"), TEXT("button"), TEXT("Unable to get button class information - button"),
     TEXT("Unable to register new checkbox class"), nullptr, 0, &QLXDlgCheckBox::CheckBoxProc},
    {TEXT("qlxcombobox"), TEXT("ComboBoxProc()"), TEXT("combobox"), TEXT("Unable to get combobox class information"),
     TEXT("Unable to register new combobox class"), nullptr, 0, &QLXDlgComboBox::ComboBoxProc},
    {TEXT("qlxedit"), TEXT("EditProc()"), TEXT("edit"), TEXT("Unable to get edit class information"),
     TEXT("Unable to register new edit class"), nullptr, 0, &QLXDlgEditBase::EditProc},
    {TEXT("qlxlistbox"), TEXT("ListBoxProc()"), TEXT("listbox"), TEXT("Unable to get listbox class information"),
     TEXT("Unable to register new listbox class"), nullptr, 0, &QLXDlgFieldListBox::ListBoxProc},
    {TEXT("qlxlistview"), TEXT("ListViewProc()"), WC_LISTVIEW, TEXT("Unable to get listview class information"),
     TEXT("Unable to register new listview class"), nullptr, 0, &QLXDlgListView::ListProc},
    {TEXT("qlxtrackbar"), TEXT("TrackBarProc()"), TRACKBAR_CLASS, TEXT("Unable to get trackbar class information"),
     TEXT("Unable to register new trackbar class"), nullptr, 0, nullptr},
    {TEXT("qlxprogressbar"), TEXT("ProgressBarProc()"), PROGRESS_CLASS, TEXT("Unable to get progressbar class information"),
     TEXT("Unable to register new progressbar class"), nullptr, 0, nullptr},
};

// State shared by all controls. The starting values stand until InitModule replaces them and
// return after TermModule.
struct Module {
    HDC hMeasure = nullptr;
    int iRowUnit = 12;
    HBRUSH hWindow = nullptr;
    HBRUSH hFace = nullptr;
    QLXDlgItem::Metrics tMetrics{16, 16, 1, 1, 4, 10, 16, 0, 0, 0, 0, 0, 0};
};

Module gModule;
std::mutex gModuleLock;
// Set last by InitModule, so a thread that reads true can use gModule and the classes without
// taking the lock.
std::atomic<bool> gModuleReady{false};
bool gGlobalFlag = false;

Superclass* ClassOf(const TCHAR* pName) noexcept
{
    for (Superclass& c : gClasses)
        if (_tcscmp(c.pName, pName) == 0)
            return &c;
    return nullptr;
}

// The procedure of each toolkit class: what the class adds runs under the
// barrier, the rest goes to the system class it was made from.
template <size_t N>
LRESULT CALLBACK SuperclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A window procedure is given no pointer to its class entry, so the entry's index is compiled
    // into the function.
    const Superclass& c = gClasses[N];
    if (c.pBaseProc == nullptr)
        return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
    return QLXWinBarrier(c.pProcName, 0, [&]() -> LRESULT {
        const QLXDlgProcMsg tMsg{hWnd, uMsg, wParam, lParam, c.pBaseProc};
        // Until the control is bound to its window (and after), the system class alone.
        auto* pControl = c.pRules != nullptr ? dynamic_cast<QLXDlgItem*>(QLXWinBoundGet(hWnd)) : nullptr;
        return pControl != nullptr ? c.pRules(pControl, tMsg) : tMsg.Base();
    });
}

// Expands to one procedure per index: for indexes 0, 1 and 2 the array holds SuperclassProc<0>,
// SuperclassProc<1> and SuperclassProc<2>.
template <size_t... I>
constexpr std::array<WNDPROC, sizeof...(I)> MakeProcs(std::index_sequence<I...>)
{
    return {&SuperclassProc<I>...};
}

constexpr size_t kClasses = sizeof(gClasses) / sizeof(gClasses[0]);
const std::array<WNDPROC, kClasses> gProcs = MakeProcs(std::make_index_sequence<kClasses>());

// Copies the system class's description, swaps in the toolkit's name and procedure, and registers
// the result. Either failure throws and leaves the cleanup to InitModule.
void Register(size_t iIndex)
{
    Superclass& c = gClasses[iIndex];
    WNDCLASS tClass{};
    if (!::GetClassInfo(nullptr, c.pBase, &tClass)) {
        // The code is read at once, before another system call can replace it.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgItem::InitModule()"), c.pGetError);
    }
    // Kept before the class exists, so the first message of a new window already finds its base
    // procedure.
    c.pBaseProc = tClass.lpfnWndProc;
    tClass.lpszClassName = c.pName;
    tClass.hInstance = QLXWinInstance();
    // Without the global bit the class belongs to this module's instance, the same one TermModule
    // names to unregister it.
    tClass.style &= ~static_cast<UINT>(CS_GLOBALCLASS);
    // The extra room comes after the system class's own window bytes, so the offsets its procedure
    // uses stay valid.
    tClass.cbWndExtra += sizeof(LONG_PTR);
    tClass.lpfnWndProc = gProcs[iIndex];
    // The bitmap class redraws fully on a size change and has no background brush, so Windows
    // erases nothing behind the picture.
    if (_tcscmp(c.pName, TEXT("qlxbitmap")) == 0) {
        tClass.style = CS_HREDRAW | CS_VREDRAW;
        tClass.lpszMenuName = nullptr;
        tClass.hIcon = nullptr;
        tClass.hCursor = nullptr;
        tClass.hbrBackground = nullptr;
    }
    c.aAtom = ::RegisterClass(&tClass);
    if (c.aAtom == 0) {
        // Every entry carries the code; only the bitmap's text shows it.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgItem::InitModule()"), c.pRegisterError, e.Int());
    }
}

} // namespace

// Meant for WM_SETFOCUS, whose wParam is the window that lost the focus. That window may be null
// or already destroyed, and then the focus stays where it is.
void QLXDlgFocusBack(const QLXDlgProcMsg& rMsg) noexcept
{
    HWND hLost = reinterpret_cast<HWND>(rMsg.wParam);
    if (hLost != nullptr && hLost != rMsg.hWnd && ::IsWindow(hLost))
        ::SetFocus(hLost);
}

// The request is posted so that it runs after the focus change in progress has finished. The TRUE
// tells the dialog that wParam is a window handle and not a direction, and the parent must be a
// dialog for the message to work.
void QLXDlgFocusRetake(HWND hControl) noexcept
{
    ::PostMessage(::GetParent(hControl), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hControl), TRUE);
}

namespace {

// The units are packed as GetDialogBaseUnits packs them: width in the low word, height in the high
// word.
struct DialogFont {
    HFONT hFont = nullptr;
    LONG iUnits = 0;
};

DialogFont DialogFontMake() noexcept
{
    DialogFont t;
    // The system's units are the starting value, so each early return below still leaves usable
    // numbers.
    t.iUnits = ::GetDialogBaseUnits();
    HDC hScreen = ::GetDC(nullptr);
    const int iDpi = hScreen != nullptr ? ::GetDeviceCaps(hScreen, LOGPIXELSY) : 96;
    if (hScreen != nullptr)
        ::ReleaseDC(nullptr, hScreen);
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading. Ten points at 96
    // dots per inch give 10 * 96 / 72, rounded to 13, so lfHeight is -13.
    lf.lfHeight = -::MulDiv(QLXDlgFontPoints(), iDpi > 0 ? iDpi : 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(lf.lfFaceName, QLXDlgFontFace(), LF_FACESIZE);
    t.hFont = ::CreateFontIndirectW(&lf);
    if (t.hFont == nullptr) {
        // The system font is a stock object, and the units from GetDialogBaseUnits are the ones
        // that describe it.
        t.hFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
        return t;
    }
    // As the dialog manager measures a template's font: the mean width of the
    // 52 Latin letters, rounded, and the cell height.
    HDC hDC = ::CreateCompatibleDC(nullptr);
    if (hDC == nullptr)
        return t;
    HGDIOBJ hOld = ::SelectObject(hDC, t.hFont);
    static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE tSize{};
    TEXTMETRICW tm{};
    // The units change only if both measurements succeed and are positive; a zero would shrink
    // each converted size to nothing. For a text width of 330, 330 / 26 is 12 and (12 + 1) / 2
    // gives a unit width of 6.
    if (::GetTextExtentPoint32W(hDC, kLetters, 52, &tSize) && ::GetTextMetricsW(hDC, &tm) && tSize.cx > 0 &&
        tm.tmHeight > 0)
        t.iUnits = static_cast<LONG>(MAKELONG((tSize.cx / 26 + 1) / 2, tm.tmHeight));
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    return t;
}

const DialogFont& DialogFontGet() noexcept
{
    // Built once on first use, even with several threads, and kept for the life of the process.
    // Callers share the font and must not delete it.
    static const DialogFont t = DialogFontMake();
    return t;
}

} // namespace

const wchar_t* QLXDlgFontFace() noexcept
{
    return L"MS Shell Dlg 2";
}

WORD QLXDlgFontPoints() noexcept
{
    return 10;
}

HFONT QLXDlgFont() noexcept
{
    return DialogFontGet().hFont;
}

LONG QLXDlgBaseUnits() noexcept
{
    return DialogFontGet().iUnits;
}

// With bGive the control receives the dialog font, except for list and tree views, which keep
// theirs. Without it those views are reset to the system's default font and other controls keep
// what they have. Edits lose their side margins in both cases.
void QLXDlgFontFit(HWND hControl, bool bGive) noexcept
{
    wchar_t cClass[64] = {};
    if (hControl == nullptr || ::GetClassNameW(hControl, cClass, 64) == 0)
        return;
    auto is = [&](const wchar_t* pName) { return ::lstrcmpiW(cClass, pName) == 0; };
    // Both the system names and the toolkit names are tested, because a superclassed window
    // reports the toolkit's name.
    if (is(WC_LISTVIEWW) || is(L"qlxlistview") || is(WC_TREEVIEWW) || is(L"qlxtreeview")) {
        if (!bGive)
            ::SendMessageW(hControl, WM_SETFONT, 0, FALSE);
        return;
    }
    if (bGive)
        ::SendMessageW(hControl, WM_SETFONT, reinterpret_cast<WPARAM>(QLXDlgFont()), FALSE);
    if (is(L"Edit") || is(L"qlxedit"))
        ::SendMessageW(hControl, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

// Visits direct children only, and because it passes false it never hands out the dialog font.
void QLXDlgFontFitChildren(HWND hDialog) noexcept
{
    for (HWND h = ::GetWindow(hDialog, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
        QLXDlgFontFit(h, false);
}

// A horizontal dialog unit is a quarter of the base width. With a width of 6, 40 units are 40 * 6
// / 4 = 60 pixels; fractions are dropped, so 3 units give 4.
int QLXDlgDUToPixelsX(int iDU) noexcept
{
    return iDU * LOWORD(QLXDlgBaseUnits()) / 4;
}

// A vertical dialog unit is an eighth of the base height: with a height of 16, 10 units are 20
// pixels.
int QLXDlgDUToPixelsY(int iDU) noexcept
{
    return iDU * HIWORD(QLXDlgBaseUnits()) / 8;
}

// Can be called from each constructor, since after the first success it costs one atomic read. A
// failure undoes the partial work and throws, and the next call starts over.
void QLXDlgItem::InitModule()
{
    if (gModuleReady.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(gModuleLock);
    // Another thread may have finished the work while this one waited for the lock.
    if (gModuleReady.load(std::memory_order_relaxed))
        return;
    INITCOMMONCONTROLSEX tInit{sizeof(INITCOMMONCONTROLSEX),
                               ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&tInit);
    Module m;
    m.hMeasure = ::CreateCompatibleDC(nullptr);
    if (m.hMeasure != nullptr)
        ::SelectObject(m.hMeasure, QLXDlgFont());
    QLXDlgItem::Metrics& t = m.tMetrics;
    t.iSmallIconX = ::GetSystemMetrics(SM_CXSMICON);
    t.iSmallIconY = ::GetSystemMetrics(SM_CYSMICON);
    t.iBorderX = ::GetSystemMetrics(SM_CXBORDER);
    t.iBorderY = ::GetSystemMetrics(SM_CYBORDER);
    t.iVScrollX = ::GetSystemMetrics(SM_CXVSCROLL);
    t.cFace = ::GetSysColor(COLOR_BTNFACE);
    t.cGrayText = ::GetSysColor(COLOR_GRAYTEXT);
    t.cHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    t.cHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    t.cWindow = ::GetSysColor(COLOR_WINDOW);
    t.cWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
    // iTextHeight still has its starting value here, so only the border height makes the row unit
    // vary.
    m.iRowUnit = t.iTextHeight + 2 * t.iBorderY;
    m.hWindow = ::CreateSolidBrush(t.cWindow);
    m.hFace = ::CreateSolidBrush(t.cFace);
    // Published before the classes are registered, because TermModule frees the handles through
    // gModule if a registration fails.
    gModule = m;
    try {
        for (size_t i = 0; i < kClasses; ++i)
            Register(i);
    } catch (...) {
        // TermModule does not take gModuleLock itself, so it can be called while the lock is held
        // here.
        TermModule();
        throw;
    }
    gModuleReady.store(true, std::memory_order_release);
}

// Windows refuses to unregister a class that still has windows, so the dialogs should be gone by
// now. pBaseProc is left in place, and a window that remains still reaches its system procedure.
void QLXDlgItem::TermModule() noexcept
{
    QLXDlgStringRTF::TermModule();
    for (Superclass& c : gClasses) {
        // After a failed InitModule only some classes have an atom; the others are passed over.
        if (c.aAtom != 0)
            ::UnregisterClass(c.pName, QLXWinInstance());
        c.aAtom = 0;
    }
    if (gModule.hMeasure != nullptr)
        ::DeleteDC(gModule.hMeasure);
    if (gModule.hWindow != nullptr)
        ::DeleteObject(gModule.hWindow);
    if (gModule.hFace != nullptr)
        ::DeleteObject(gModule.hFace);
    // With the handles back to null, a second call deletes nothing twice and InitModule can run
    // again.
    gModule = Module{};
    gModuleReady.store(false);
}

int QLXDlgItem::RowUnit() noexcept
{
    return gModule.iRowUnit;
}

HBRUSH QLXDlgItem::WindowBrush() noexcept
{
    return gModule.hWindow;
}

HBRUSH QLXDlgItem::FaceBrush() noexcept
{
    return gModule.hFace;
}

const QLXDlgItem::Metrics& QLXDlgItem::ModuleMetrics() noexcept
{
    return gModule.tMetrics;
}

HDC QLXDlgItem::MeasureDC() noexcept
{
    return gModule.hMeasure;
}

// Null for an unknown name, and also for a class not registered yet. The name is compared with its
// case.
WNDPROC QLXDlgItem::BaseProc(const TCHAR* pClass) noexcept
{
    Superclass* p = ClassOf(pClass);
    return p != nullptr ? p->pBaseProc : nullptr;
}

QLXDlgItem::QLXDlgItem()
{
    InitModule();
    // The id links the template item to its window: Handle and LiveHandle search the dialog by it,
    // so it must be unique within the dialog. The template holds 16 bits, hence the cast.
    tItem.id = static_cast<WORD>(QLXWinNextID());
    tItem.style = WS_CHILD | WS_VISIBLE;
}

// The two unnamed integers are accepted but not used.
QLXDlgItem::QLXDlgItem(const TCHAR* pItemName, int, int, const TCHAR* pToolTipText, DWORD iHelp) : QLXDlgItem()
{
    pName = pItemName;
    pToolTip = pToolTipText;
    iHelpId = iHelp;
}

QLXDlgItem::~QLXDlgItem() = default;

// Reports the notification as not handled, so an override has to set the flag itself.
LRESULT QLXDlgItem::Notify(HWND, UINT, WPARAM, LPARAM, bool* pHandled)
{
    if (pHandled != nullptr)
        *pHandled = false;
    return 0;
}

void QLXDlgItem::SetReturnValue(HWND hTarget, LRESULT iValue)
{
    if (pDlg != nullptr)
        pDlg->SetReturnValue(hTarget, iValue);
}

HBRUSH QLXDlgItem::Color(HDC hDC)
{
    return ColorAsEdit(hDC);
}

LRESULT QLXDlgItem::Command(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

int QLXDlgItem::TemplateCount()
{
    return 1;
}

BYTE* QLXDlgItem::TemplateWrite(BYTE* pBuffer)
{
    return QLXDlgItemTemplateWrite(pBuffer, &tItem, pClassName, pTitle);
}

// The rectangle is in dialog units and comes from the template item, not from the window.
RECT* QLXDlgItem::Rect(RECT* pRect)
{
    pRect->left = tItem.x;
    pRect->top = tItem.y;
    pRect->right = tItem.x + tItem.cx;
    pRect->bottom = tItem.y + tItem.cy;
    return pRect;
}

int QLXDlgItem::TemplateSize()
{
    return QLXDlgItemTemplateSize(pClassName, pTitle);
}

// The flag is written directly, so an override of DisplayOnlySet, such as the edit's style change,
// does not run here. A null dialog leaves the flag as it was.
void QLXDlgItem::DialogSet(QLXDlg* pDialog)
{
    pDlg = pDialog;
    if (pDialog != nullptr)
        bDisplayOnly = pDialog->DisplayOnly();
}

bool QLXDlgItem::DisplayOnlySet(bool bOn)
{
    bool b = bDisplayOnly;
    bDisplayOnly = bOn;
    return b;
}

bool QLXDlgItem::PlainColorsSet(bool bOn)
{
    bool b = bPlainColors;
    bPlainColors = bOn;
    return b;
}

// Needs an existing window, because Handle() throws without one. The label follows its control,
// and the earlier state is returned so that a caller can restore it.
bool QLXDlgItem::Enable(bool bEnable)
{
    bool b = bEnabled;
    bEnabled = bEnable;
    ::EnableWindow(Handle(), bEnable ? TRUE : FALSE);
    if (pLabel != nullptr)
        pLabel->Enable(bEnable);
    return b;
}

bool QLXDlgItem::GlobalFlag()
{
    return gGlobalFlag;
}

void QLXDlgItem::GlobalFlagSet(bool bOn)
{
    gGlobalFlag = bOn;
}

bool QLXDlgItem::Focus(bool bGained)
{
    return bGained;
}

// Forgets the cached handle, so the next Handle() looks the window up again; a handle from an
// earlier window would be stale once the dialog is made anew.
void QLXDlgItem::Init()
{
    hWnd = nullptr;
}

// Address type 0 counts rows and columns, type 1 is plain dialog units, and other types throw.
// With type 0 and a row unit of 12, row 3 becomes y = 36.
void QLXDlgItem::MoveAbs(int iRow, int iColumn)
{
    int x = 0, y = 0;
    int iType = pDlg != nullptr ? pDlg->AddressType() : 0;
    if (iType == 0) {
        y = iRow * RowUnit();
        x = iColumn * ColumnUnit();
    } else if (iType == 1) {
        y = iRow;
        x = iColumn;
    } else {
        throw new QLXFatalError(TEXT("QLXDlgItem::MoveAbs()"), TEXT("Illegal Address Type: %d"), iType);
    }
    tItem.x = static_cast<short>(x);
    tItem.y = static_cast<short>(y);
    // The dialog's offsets shift only the live window; tItem keeps the position without them.
    if (pDlg != nullptr && pDlg->Handle() != nullptr)
        PositionSet(QLXDlgDUToPixelsX(x + pDlg->OffsetX()), QLXDlgDUToPixelsY(y + pDlg->OffsetY()));
}

void QLXDlgItem::MoveRel(int iRows, int iColumns)
{
    int iType = pDlg != nullptr ? pDlg->AddressType() : 0;
    if (iType == 0)
        MoveRelDU(iRows * RowUnit(), iColumns * ColumnUnit());
    else if (iType == 1)
        MoveRelDU(iRows, iColumns);
    else
        throw new QLXFatalError(TEXT("QLXDlgItem::MoveRel()"), TEXT("Illegal Address Type: %d"), iType);
}

void QLXDlgItem::MoveRelDU(int iDY, int iDX)
{
    tItem.x = static_cast<short>(tItem.x + iDX);
    tItem.y = static_cast<short>(tItem.y + iDY);
    if (pDlg != nullptr && pDlg->Handle() != nullptr)
        PositionSet(QLXDlgDUToPixelsX(tItem.x), QLXDlgDUToPixelsY(tItem.y));
}

// Works in pixels on the window alone, so the template position in tItem does not follow.
void QLXDlgItem::MoveWindowRel(int iDX, int iDY)
{
    RECT r{};
    HWND h = Handle();
    ::GetWindowRect(h, &r);
    // GetWindowRect answers in screen coordinates, but a child window is placed in its parent's
    // client coordinates.
    POINT pt{r.left, r.top};
    ::ScreenToClient(::GetParent(h), &pt);
    PositionSet(pt.x + iDX, pt.y + iDY);
}

HWND QLXDlgItem::SetFocus()
{
    return ::SetFocus(Handle());
}

// Before the dialog has a window, the choice is stored as the template's visible bit and takes
// effect when the window is created. Afterwards the window itself is shown or hidden and tItem
// stays as it was.
void QLXDlgItem::Show(bool bShow)
{
    if (pDlg != nullptr && pDlg->Handle() != nullptr)
        ::ShowWindow(Handle(), bShow ? SW_SHOW : SW_HIDE);
    else if (bShow)
        tItem.style |= WS_VISIBLE;
    else
        tItem.style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (pLabel != nullptr)
        pLabel->Show(bShow);
}

void QLXDlgItem::SizeAdjust(short*, short*) {}

void QLXDlgItem::Unbind()
{
    if (hWnd != nullptr)
        QLXWinUnbind(hWnd);
}

bool QLXDlgItem::Validate(bool)
{
    return true;
}

void QLXDlgItem::ValueGet() {}

bool QLXDlgItem::ValueSet(bool bFlag)
{
    return bFlag;
}

void QLXDlgItem::AddToolTip(QLXDlgItem* pToolTipControl)
{
    if (pToolTip == nullptr || pToolTipControl == nullptr || pDlg == nullptr)
        return;
    TOOLINFO tInfo{};
    tInfo.cbSize = sizeof(TOOLINFO);
    tInfo.uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
    tInfo.hwnd = pDlg->Handle();
    // TTF_IDISHWND makes the tool's id a window handle, so the tip covers the whole control.
    tInfo.uId = reinterpret_cast<UINT_PTR>(Handle());
    tInfo.hinst = QLXWinInstance();
    // The tip text is not stored in the tool; the tip control asks the dialog's window for it when
    // the tip is about to show.
    tInfo.lpszText = LPSTR_TEXTCALLBACK;
    if (::SendMessage(pToolTipControl->Handle(), TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tInfo)) == 0)
        throw new QLXFatalError(TEXT("QLXDlgItem::AddToolTip()"), TEXT("Unable to add tool-tip item"));
}

// From here on SuperclassProc finds this object for the window and applies the class rules; before
// that the system procedure handles the messages alone.
void QLXDlgItem::SetWindowPtr()
{
    QLXWinBind(Handle(), this);
}

// Unlike Unbind, this also finds a window whose handle was never cached. It avoids Handle(), which
// would throw when no window is left.
void QLXDlgItem::ClearWindowPtr()
{
    HWND h = hWnd;
    if (h == nullptr && pDlg != nullptr && pDlg->Handle() != nullptr)
        h = ::GetDlgItem(pDlg->Handle(), tItem.id);
    if (h != nullptr)
        QLXWinUnbind(h);
}

// For callers that cannot go on without a window: the first lookup is cached, and a missing dialog
// or control throws. LiveHandle is the counterpart for code that may run before the window exists.
HWND QLXDlgItem::Handle()
{
    if (hWnd != nullptr)
        return hWnd;
    HWND hDialog = pDlg != nullptr ? pDlg->Handle() : nullptr;
    hWnd = hDialog != nullptr ? ::GetDlgItem(hDialog, tItem.id) : nullptr;
    if (hWnd == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgItem::Handle()"), TEXT("Unable to get control handle: %d,%s,%d,%s"),
                                e.Int(), pName != nullptr ? pName : TEXT("(null)"),
                                static_cast<int>(tItem.id), pToolTip != nullptr ? pToolTip : TEXT("(null)"));
    }
    return hWnd;
}

// Takes pixels in the parent's client area and leaves size, stacking order and tItem unchanged.
void QLXDlgItem::PositionSet(int x, int y)
{
    if (!::SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgItem::PositionSet()"), TEXT("Unable to set position"));
    }
}

void QLXDlgItem::SizeSet(int cx, int cy)
{
    if (!::SetWindowPos(Handle(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgItem::SizeSet()"), TEXT("Unable to set size"));
    }
}

// Returns null where Handle() would throw, and does not cache what it finds.
HWND QLXDlgItem::LiveHandle() noexcept
{
    if (hWnd != nullptr)
        return hWnd;
    HWND hDialog = pDlg != nullptr ? pDlg->Handle() : nullptr;
    return hDialog != nullptr ? ::GetDlgItem(hDialog, static_cast<int>(tItem.id)) : nullptr;
}

// A negative value leaves that dimension alone. Only the template changes, so a window already
// made keeps its size.
void QLXDlgItem::SizeSetDU(int iHeight, int iWidth) noexcept
{
    if (iHeight >= 0)
        tItem.cy = static_cast<short>(iHeight);
    if (iWidth >= 0)
        tItem.cx = static_cast<short>(iWidth);
}

// Three rows of 20 characters become 30 by 80 dialog units; -1 passes through as "unchanged".
void QLXDlgItem::SizeSetRows(int iRows, int iChars) noexcept
{
    SizeSetDU(iRows < 0 ? -1 : iRows * 10, iChars < 0 ? -1 : iChars * 4);
}

// Bits are cleared before others are set, so a bit named in both ends up set. Without a window
// only the template style changes.
void QLXDlgItem::StyleSet(DWORD iSet, DWORD iClear)
{
    HWND h = LiveHandle();
    if (h == nullptr) {
        tItem.style = iSet | (tItem.style & ~iClear);
        return;
    }
    // Starts from the window's present style, which may have moved away from the template since
    // creation. The frame is recalculated afterwards, as Windows caches it and a border change
    // would otherwise not appear.
    DWORD iStyle = iSet | (static_cast<DWORD>(::GetWindowLongPtr(h, GWL_STYLE)) & ~iClear);
    tItem.style = iStyle;
    ::SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(iStyle));
    ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Follows the same order as StyleSet, for the extended style.
void QLXDlgItem::ExStyleSet(DWORD iSet, DWORD iClear)
{
    HWND h = LiveHandle();
    if (h == nullptr) {
        tItem.dwExtendedStyle = iSet | (tItem.dwExtendedStyle & ~iClear);
        return;
    }
    DWORD iStyle = iSet | (static_cast<DWORD>(::GetWindowLongPtr(h, GWL_EXSTYLE)) & ~iClear);
    tItem.dwExtendedStyle = iStyle;
    ::SetWindowLongPtr(h, GWL_EXSTYLE, static_cast<LONG_PTR>(iStyle));
    ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void QLXDlgItem::LabelSet(QLXDlgItem* pNewLabel)
{
    // A control takes one label for good, since a replaced one would no longer be shown, hidden or
    // enabled with it.
    if (pLabel != nullptr)
        throw new QLXFatalError(TEXT("QLXDlgItem::LabelSet()"), TEXT("this->pLabel!=0"));
    pLabel = pNewLabel;
}

void QLXDlgItem::UnicodeFormatSet()
{
    ::SendMessage(Handle(), CCM_SETUNICODEFORMAT, 1, 0);
}

// Converted from the template size, so a later SizeSet on the window does not show here.
int QLXDlgItem::WidthPixels() const
{
    return QLXDlgDUToPixelsX(tItem.cx);
}

int QLXDlgItem::HeightPixels() const
{
    return QLXDlgDUToPixelsY(tItem.cy);
}

// Sets the text and background colors on hDC and returns a brush to match. Null, for a control
// without a dialog or a disabled one, means hDC was not touched. The brushes are shared by all
// controls and must not be deleted by the caller.
HBRUSH QLXDlgItem::ColorAsEdit(HDC hDC)
{
    if (pDlg == nullptr)
        return nullptr;
    HWND h = LiveHandle();
    if (h != nullptr && (::GetWindowLongPtr(h, GWL_STYLE) & WS_DISABLED) != 0)
        return nullptr;
    // bPlainColors keeps the editable look even for a display-only control.
    if (!bDisplayOnly || bPlainColors) {
        if (::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT)) == CLR_INVALID)
            throw new QLXFatalError(TEXT("QLXDlgItem::ColorAsEdit()"), TEXT("Unable to set text color"));
        if (::SetBkColor(hDC, ::GetSysColor(COLOR_WINDOW)) == CLR_INVALID)
            throw new QLXFatalError(TEXT("QLXDlgItem::ColorAsEdit()"), TEXT("Unable to set background color"));
        return WindowBrush();
    }
    if (::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlgItem::ColorAsEdit()"), TEXT("Unable to set display only text color"));
    if (::SetBkColor(hDC, ::GetSysColor(COLOR_BTNFACE)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlgItem::ColorAsEdit()"),
                                TEXT("Unable to set display only background color"));
    return FaceBrush();
}

// Differs from ColorAsEdit in the editable case: the text sits on the button face color, so that
// it blends into the dialog.
HBRUSH QLXDlgItem::ColorAsAdorn(HDC hDC)
{
    if (pDlg == nullptr)
        return nullptr;
    HWND h = LiveHandle();
    if (h != nullptr && (::GetWindowLongPtr(h, GWL_STYLE) & WS_DISABLED) != 0)
        return nullptr;
    if (!bDisplayOnly || bPlainColors) {
        if (::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT)) == CLR_INVALID)
            throw new QLXFatalError(TEXT("QLXDlgItem::ColorAsAdorn()"), TEXT("Unable to set text color"));
        if (::SetBkColor(hDC, ::GetSysColor(COLOR_BTNFACE)) == CLR_INVALID)
            throw new QLXFatalError(TEXT("QLXDlgItem::ColorAsAdorn()"), TEXT("Unable to set background color"));
        // A dialog with its own background brush takes precedence here; the display-only case
        // below uses the shared face brush regardless.
        return pDlg->BackgroundBrush() != nullptr ? pDlg->BackgroundBrush() : FaceBrush();
    }
    if (::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlgItem::ColorAsAdorn()"), TEXT("Unable to set display only text color"));
    if (::SetBkColor(hDC, ::GetSysColor(COLOR_BTNFACE)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlgItem::ColorAsAdorn()"),
                                TEXT("Unable to set display only background color"));
    return FaceBrush();
}

void QLXDlgItem::DlgItemTextSet(HWND hDialog, int iId, const TCHAR* pText)
{
    ::SetDlgItemText(hDialog, iId, pText);
}

// Without a window rScreen keeps its earlier contents.
void QLXDlgItem::ScreenRectRead() noexcept
{
    HWND h = LiveHandle();
    if (h != nullptr)
        ::GetWindowRect(h, &rScreen);
}
