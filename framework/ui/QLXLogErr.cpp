/*
 * Runs an error-list window on a thread of its own and lets other code feed it through plain
 * functions. Those functions check the caller, reach the single QLXThrFront that holds the window
 * thread, and hand their work to the dialog through ThrLogErr and WithDialog(). A progress or
 * title call opens the window; an error line only goes into a window that is already open, and
 * otherwise to the application's error display. QLXLogErrDone() then waits until the atomic bDone
 * is set, by the button or by an empty list, before it lets the window go.
 */
#include "framework/ui/QLXLogErr.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"

namespace {

// The name buffer is both input and output: it starts with the suggested name and the dialog
// overwrites it with the chosen path. Cancelling or a failing dialog gives an empty string, which
// DlgLogErrWrite::Click() takes as "do nothing".
QLXString DefaultSaveName(HWND hOwner, const TCHAR* pInitial)
{
    TCHAR name[MAX_PATH];
    QLXFormat(name, QLXCount(name), TEXT("%s"), pInitial != nullptr ? pInitial : TEXT(""));
    OPENFILENAME tOpen{};
    tOpen.lStructSize = sizeof(OPENFILENAME);
    tOpen.hwndOwner = hOwner;
    // Pairs of label and pattern, each ended by a null; the literal's own terminator adds the
    // second null that closes the list.
    tOpen.lpstrFilter = TEXT("Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0");
    tOpen.lpstrFile = name;
    // Counted in characters, not bytes, so it stays right in a Unicode build.
    tOpen.nMaxFile = static_cast<DWORD>(QLXCount(name));
    tOpen.lpstrDefExt = TEXT("txt");
    // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory, which Click()
    // reads afterwards as the viewer's working folder.
    tOpen.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    QLXWinCentreNext centre(hOwner);
    if (!::GetSaveFileName(&tOpen))
        return QLXString();
    return name;
}

HINSTANCE DefaultShellOpen(HWND hOwner, const TCHAR* pVerb, const TCHAR* pFile, const TCHAR* pParameters,
                           const TCHAR* pDirectory, int iShow)
{
    return ::ShellExecute(hOwner, pVerb, pFile, pParameters, pDirectory, iShow);
}

// Atomic because a hook may be replaced on one thread while the button loads it on another.
// Neither is ever null, since the setters put the default in place of null; Click() therefore
// calls them without a test.
std::atomic<QLXLogErrSaveNameHook> gSaveName{&DefaultSaveName};
std::atomic<QLXLogErrShellOpenHook> gShellOpen{&DefaultShellOpen};

} // namespace

// Returns the hook that was in force, so a caller can put it back later; null restores the common
// dialog.
QLXLogErrSaveNameHook QLXLogErrSaveNameHookSet(QLXLogErrSaveNameHook pHook) noexcept
{
    return gSaveName.exchange(pHook != nullptr ? pHook : &DefaultSaveName);
}

QLXLogErrShellOpenHook QLXLogErrShellOpenHookSet(QLXLogErrShellOpenHook pHook) noexcept
{
    return gShellOpen.exchange(pHook != nullptr ? pHook : &DefaultShellOpen);
}

DlgLogErrList::DlgLogErrList() : QLXDlgListView(40, 10) {}

void DlgLogErrList::Init()
{
    QLXDlgListView::Init();
    // The order matters: DisplayFields() fills column 0 with the number and column 1 with the
    // message, and DlgLogErr::Fit() measures and widens column 1 by its index.
    ColAppend(TEXT("Num"));
    ColAppend(TEXT("Error Message      "));
    ColWidthSetMax(1);
}

// Finds the text by row, not by the item's LPARAM, so row n must stay the n-th entry of vLines.
// Row 0 is shown as "1". Both buffers in ppText must hold 4096 characters.
TCHAR** DlgLogErrList::DisplayFields(TCHAR** ppText, LPARAM, int iRow)
{
    QLXFormat(ppText[0], 4096, TEXT("%d"), iRow + 1);
    // Held until the text is copied out, because pLine points into a string of vLines and an
    // append on the other thread could move or free it.
    std::lock_guard<std::mutex> guard(mLines);
    const TCHAR* pLine = iRow >= 0 && static_cast<size_t>(iRow) < vLines.size()
                             ? vLines[static_cast<size_t>(iRow)].c_str()
                             : TEXT("");
    // A line is text, never a format.
    QLXFormat(ppText[1], 4096, TEXT("%s"), pLine);
    return ppText;
}

// Stores the line before the row exists, so that a draw caused by the new row already finds its
// text.
void DlgLogErrList::AddLine(const TCHAR* pText)
{
    size_t iRow;
    {
        // The lock ends with this block: ItemAppend() may make the window thread call
        // DisplayFields(), which takes the same non-recursive mutex, and holding it here would
        // leave both threads waiting for each other.
        std::lock_guard<std::mutex> guard(mLines);
        vLines.emplace_back(pText != nullptr ? pText : TEXT(""));
        iRow = vLines.size() - 1;
    }
    ItemAppend(static_cast<LPARAM>(iRow));
    EnsureVisible(static_cast<int>(iRow));
}

// Drops the texts only; DlgLogErr::Clear() removes the rows.
void DlgLogErrList::LinesClear()
{
    std::lock_guard<std::mutex> guard(mLines);
    vLines.clear();
}

// Gives a copy, so the lines can be written to disk without blocking a caller that goes on adding.
std::vector<QLXString> DlgLogErrList::Lines() const
{
    std::lock_guard<std::mutex> guard(mLines);
    return vLines;
}

// The flag belongs to the dialog and must outlive the button.
DlgLogErrCancel::DlgLogErrCancel(std::atomic<bool>* pFlag) : QLXDlgButton(TEXT("Cancel")), pDone(pFlag) {}

// Does the same under either title: it only raises the flag, and whoever polls IsDone() acts on
// it.
void DlgLogErrCancel::Click()
{
    *pDone = true;
    if (pQLXApp != nullptr)
        pQLXApp->WindowsDebugString(TEXT("%s"), TEXT("*pDone = true"));
}

// Works once; nothing here sets bArmed again, so after the first call the button stays "Done",
// even when the list is cleared.
void DlgLogErrCancel::SetDone()
{
    if (!bArmed)
        return;
    bArmed = false;
    SetTitle(TEXT("Done"));
    ::SetCapture(Handle());
}

DlgLogErrWrite::DlgLogErrWrite(DlgLogErrList* pLines) : QLXDlgButton(TEXT("Write ...")), pList(pLines) {}

// Takes a snapshot of the lines, writes them and hands the file to the shell. The inner block
// finishes with the file before the viewer is started.
void DlgLogErrWrite::Click()
{
    HWND hOwner = QLXThrWindowOwner();
    QLXString tName = gSaveName.load()(hOwner, TEXT(".txt"));
    if (tName.empty())
        return;
    {
        QLXWinFile tFile;
        tFile.Open(tName.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        // The byte order mark by which a reader recognises little-endian UTF-16, the layout of
        // wchar_t on Windows.
        static const BYTE kMark[2] = {0xFF, 0xFE};
        tFile.Write(kMark, 2);
        // UTF-16 in both builds: the file's readers expect one layout.
        std::vector<QLXString> vLines = pList != nullptr ? pList->Lines() : std::vector<QLXString>{};
        // Room for a line of QLXLogErrVA(), at most 4095 characters, plus the number, the comma
        // and the line end.
        std::vector<wchar_t> line(4096 + 32);
        for (size_t i = 0; i < vLines.size(); ++i) {
            std::wstring tText = QLXStringToW(vLines[i]);
            size_t n = QLXFormatW(line.data(), line.size(), L"%d,%s\r\n", static_cast<int>(i), tText.c_str());
            // The count is in characters and the write in bytes: for i = 0 and the text "abc" the
            // line has 7 characters with its line end, so 14 bytes are written.
            tFile.Write(line.data(), static_cast<DWORD>(n * sizeof(wchar_t)));
        }
        tFile.Close();
    }
    QLXString tFolder = QLXWinFile::CurrentDirectoryGet();
    HINSTANCE h = gShellOpen.load()(hOwner, TEXT("open"), tName.c_str(), nullptr, tFolder.c_str(), SW_SHOWNORMAL);
    // ShellExecute reports success by a value above 32; anything up to 32 is an error code.
    if (reinterpret_cast<INT_PTR>(h) <= 32 && pQLXApp != nullptr)
        pQLXApp->Error(TEXT("Unable to view file: %s"), tName.c_str());
}

DlgLogErr::DlgLogErr(const QLXString& tTitle) : DlgProgress(tTitle) {}

// Makes the text and the bar itself and goes straight to QLXDlg::Init() once the controls are
// added. The list has to exist before the Write button, which keeps a pointer to it.
void DlgLogErr::Init()
{
    pText = new QLXDlgText(text, 1, 40);
    // Without SS_NOPREFIX an "&" in a progress text, such as a file name, would vanish and
    // underline the next character.
    pText->StyleSet(SS_NOPREFIX, 0);
    Add(0, 0, pText);
    pBar = new QLXDlgProgressBar(0, 0, 40, 1);
    Add(2, 0, pBar);
    pList = new DlgLogErrList();
    Add(4, 0, pList);
    pCancel = new DlgLogErrCancel(&bDone);
    Add(14, 0, pCancel);
    pWrite = new DlgLogErrWrite(pList);
    Add(14, 10, pWrite);
    QLXDlg::Init();
}

void DlgLogErr::InitFields()
{
    QLXDlg::InitFields();
    // Over the window it belongs to, where the user looks, not at the desktop's corner.
    HWND hOwner = ::GetWindow(Handle(), GW_OWNER);
    // With no owner, or a hidden one, the dialog stays where it was placed. GA_ROOTOWNER climbs to
    // the outermost owner, so the dialog is centred over the main window and not over a small one
    // in between.
    if (hOwner != nullptr && ::IsWindowVisible(hOwner))
        QLXWinCentreNext::Centre(Handle(), ::GetAncestor(hOwner, GA_ROOTOWNER));
    bInitialised = true;
    // The button stays hidden until WriteEnable(true) is called.
    pWrite->Show(false);
    ChangesShow();
}

// Before Init() has made the list the line is dropped. The count kept here decides in Finish()
// whether the user must confirm.
void DlgLogErr::AddLine(const TCHAR* pLine)
{
    if (pList == nullptr)
        return;
    pList->AddLine(pLine);
    ++iCount;
    Fit(pLine);
}

namespace {

// The width the title bar needs for the text: the caption font's extent,
// the icon and the buttons, and the frame.
int TitleBarWidth(HWND hWindow)
{
    const int iLength = ::GetWindowTextLength(hWindow);
    // A width of 0 leaves the title without a say in Fit(), since the growth it asks for is then
    // negative.
    if (iLength <= 0)
        return 0;
    // One character more for the terminator; the resize below then cuts the string to what was
    // really copied, which may be shorter than the length announced.
    QLXString tTitle(static_cast<size_t>(iLength) + 1, 0);
    tTitle.resize(static_cast<size_t>(::GetWindowText(hWindow, tTitle.data(), iLength + 1)));
    NONCLIENTMETRICS m{};
    m.cbSize = sizeof(m);
    if (!::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0))
        return 0;
    HFONT hFont = ::CreateFontIndirect(&m.lfCaptionFont);
    HDC hdc = ::GetDC(hWindow);
    SIZE size{};
    if (hdc != nullptr) {
        HGDIOBJ hOld = hFont != nullptr ? ::SelectObject(hdc, hFont) : nullptr;
        ::GetTextExtentPoint32(hdc, tTitle.c_str(), static_cast<int>(tTitle.size()), &size);
        // The old font goes back first, as a font still selected in a device context must not be
        // deleted.
        if (hOld != nullptr)
            ::SelectObject(hdc, hOld);
        ::ReleaseDC(hWindow, hdc);
    }
    if (hFont != nullptr)
        ::DeleteObject(hFont);
    return size.cx + ::GetSystemMetrics(SM_CXSMICON) + 4 * ::GetSystemMetrics(SM_CXSIZE) +
           4 * ::GetSystemMetrics(SM_CXFRAME);
}

} // namespace

// Takes the larger of what the title and the line lack, then limits it to the work area. With a
// window 400 wide, a title needing 450, a line needing 516 in a column of 300 and a work area of
// 600, the wishes are 50 and 216, and the limit makes it 200.
void DlgLogErr::Fit(const TCHAR* pLine)
{
    HWND hWindow = Handle();
    HWND hList = pList != nullptr ? pList->Handle() : nullptr;
    if (hWindow == nullptr || hList == nullptr)
        return;
    RECT rWindow{}, rList{};
    if (!::GetWindowRect(hWindow, &rWindow) || !::GetWindowRect(hList, &rList))
        return;
    int iGrow = TitleBarWidth(hWindow) - (rWindow.right - rWindow.left);
    if (pLine != nullptr && *pLine != 0) {
        // The line and the cell's margins, against the message column's width.
        const int iText = ListView_GetStringWidth(hList, pLine) + 16;
        const int iColumn = ListView_GetColumnWidth(hList, 1);
        iGrow = std::max(iGrow, iText - iColumn);
    }
    RECT rWork{};
    // If the work area cannot be read, the whole primary screen serves as the limit.
    if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &rWork, 0))
        rWork = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    iGrow = std::min(iGrow, static_cast<int>((rWork.right - rWork.left) - (rWindow.right - rWindow.left)));
    if (iGrow <= 0)
        return;
    // With a work area from 0 to 1000, a window at 500 growing to 600 wide moves to 400, so its
    // right edge ends at 1000.
    const int iWidth = rWindow.right - rWindow.left + iGrow;
    // Kept on the screen: moved left as far as it has grown past the right edge.
    const int x = std::max(static_cast<int>(rWork.left), std::min(static_cast<int>(rWindow.left),
                                                                   static_cast<int>(rWork.right) - iWidth));
    ::SetWindowPos(hWindow, nullptr, x, rWindow.top, iWidth, rWindow.bottom - rWindow.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(hList, nullptr, 0, 0, rList.right - rList.left + iGrow, rList.bottom - rList.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The message column takes the whole gain, equal to that of the window and the list, so the
    // number column and the margins keep their size.
    ListView_SetColumnWidth(hList, 1, ListView_GetColumnWidth(hList, 1) + iGrow);
}

// Rows go first and texts second, so a draw in between still finds its line. Deleting from the
// last row down keeps the remaining indices valid.
void DlgLogErr::Clear()
{
    if (pList == nullptr)
        return;
    for (int i = pList->ItemCount() - 1; i >= 0; --i)
        pList->ItemDelete(i);
    pList->LinesClear();
    iCount = 0;
}

// With no line there is nothing to read, so the flag is set at once and the waiting caller goes
// on. An earlier click on Cancel has the same effect, because bDone is not reset.
void DlgLogErr::Finish()
{
    if (pCancel != nullptr)
        pCancel->SetDone();
    if (iCount == 0)
        bDone = true;
}

void DlgLogErr::WriteEnable(bool bShow)
{
    if (pWrite != nullptr)
        pWrite->Show(bShow);
}

ThrLogErr::ThrLogErr(const QLXString& tTitle)
    : QLXThrWindow(tTitle, TEXT("ThrLogErr::Run()"), TEXT("Unable to allocate Timer: %d"),
                   TEXT("Unable to destroy timer: %d"), false)
{
}

// The casts to DlgLogErr in the methods below rely on this being the dialog that is made.
QLXDlg* ThrLogErr::MakeDialog()
{
    return new DlgLogErr(tTitle);
}

void ThrLogErr::LoopDone()
{
    ::ReleaseCapture();
}

void ThrLogErr::Set(int iPosition, int iTotal, const TCHAR* pText)
{
    WithDialog([&](QLXDlg* p) { static_cast<DlgLogErr*>(p)->Set(iPosition, iTotal, pText); });
}

bool ThrLogErr::AddLine(const TCHAR* pText)
{
    // Stays false when WithDialog() has no dialog to pass; QLXLogErrVA() then shows the text
    // another way.
    bool bAdded = false;
    WithDialog([&](QLXDlg* p) {
        static_cast<DlgLogErr*>(p)->AddLine(pText);
        bAdded = true;
    });
    return bAdded;
}

void ThrLogErr::FitTitle()
{
    WithDialog([&](QLXDlg* p) { static_cast<DlgLogErr*>(p)->Fit(nullptr); });
}

void ThrLogErr::Clear()
{
    WithDialog([&](QLXDlg* p) { static_cast<DlgLogErr*>(p)->Clear(); });
}

void ThrLogErr::Finish()
{
    WithDialog([&](QLXDlg* p) { static_cast<DlgLogErr*>(p)->Finish(); });
}

// Also false when there is no dialog, so a loop on it needs a second condition, as Finish() has
// with IsEnded().
bool ThrLogErr::IsDone()
{
    bool b = false;
    WithDialog([&](QLXDlg* p) { b = static_cast<DlgLogErr*>(p)->IsDone(); });
    return b;
}

void ThrLogErr::WriteEnable(bool bShow)
{
    WithDialog([&](QLXDlg* p) { static_cast<DlgLogErr*>(p)->WriteEnable(bShow); });
}

namespace {

// Made on first use and shared by all the functions below; it holds the thread, the title and the
// nesting count.
QLXThrFront& LogErrFront()
{
    static QLXThrFront tFront(TEXT("LogErr"));
    return tFront;
}

QLXThrWindow* MakeLogErr(const QLXString& t)
{
    return new ThrLogErr(t);
}

// The cast holds because MakeLogErr() is the maker passed to Open(). Null while no window is open.
ThrLogErr* LogErrThread()
{
    return static_cast<ThrLogErr*>(LogErrFront().pThread);
}

// Does nothing while an outer operation is still nested. Otherwise it marks the dialog finished,
// waits for the user if asked, and releases the window.
void Finish(bool bWait)
{
    QLXThrFront& f = LogErrFront();
    if (f.iNest > 0)
        return;
    if (ThrLogErr* p = LogErrThread()) {
        p->Finish();
        if (bWait) {
            p->PrioritySetAboveNormal();
            // A window thread that ended can no longer be answered.
            while (!p->IsDone() && !p->IsEnded())
                QLXApp::ExecMessageAvailEx(50, true);
        }
    }
    f.Done();
}

} // namespace

// Does not open the window itself. Text beyond 4095 characters is cut off.
void QLXLogErrVA(const TCHAR* pFormat, va_list args)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXLogErrVA()")))
        return;
    TCHAR text[4096];
    QLXFormatV(text, QLXCount(text), pFormat != nullptr ? pFormat : TEXT(""), args);
    ThrLogErr* p = LogErrThread();
    if (p != nullptr && p->AddLine(text))
        return;
    // Passed through "%s", as a percent sign in the finished text would otherwise be read as a
    // format.
    if (pQLXApp != nullptr)
        pQLXApp->Error(TEXT("%s"), text);
}

void QLXLogErr(const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    // The argument list must be ended on the way out of an exception too; the exception itself
    // goes on unchanged.
    try {
        QLXLogErrVA(pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Behaves exactly like QLXLogErr().
void QLXLogErr2(const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    try {
        QLXLogErrVA(pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Opens the window if needed; when Open() refuses, the progress is dropped without a message.
void QLXLogErrProgressVA(int iPosition, int iTotal, const TCHAR* pFormat, va_list args)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXLogErrProgressVA()")))
        return;
    if (!LogErrFront().Open(&MakeLogErr, false, false))
        return;
    TCHAR text[4096];
    QLXFormatV(text, QLXCount(text), pFormat != nullptr ? pFormat : TEXT(""), args);
    LogErrThread()->Set(iPosition, iTotal, text);
}

void QLXLogErrProgress(int iPosition, int iTotal, const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    try {
        QLXLogErrProgressVA(iPosition, iTotal, pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Stores the title before opening, so that it is there for a new window, then sets it on the
// thread as well for a window already open. The empty progress call also resets the text and the
// bar.
void QLXLogErrTitleVA(const TCHAR* pFormat, va_list args)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXLogErrTitleVA()")))
        return;
    QLXThrFront& f = LogErrFront();
    f.tTitle = QLXStringFormatV(4095, pFormat != nullptr ? pFormat : TEXT(""), args);
    QLXLogErrProgress(0, 0, TEXT(""));
    if (f.pThread != nullptr) {
        f.pThread->TitleSet(f.tTitle.c_str());
        LogErrThread()->FitTitle();
    }
}

void QLXLogErrTitle(const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    try {
        QLXLogErrTitleVA(pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Lowering the count to 0 or below finishes the window as QLXLogErrDone() does, including the wait
// for the user. A refused caller gets 0.
int QLXLogErrNest(bool bRaise)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXLogErrNest()")))
        return 0;
    int i = LogErrFront().Nest(bRaise);
    if (!bRaise && i <= 0)
        QLXLogErrDone();
    return i;
}

void QLXLogErrDone()
{
    if (QLXThrFront::CallerOk(TEXT("QLXLogErrDone()")))
        Finish(true);
}

// Unlike QLXLogErrDone(), does not wait, so the window may go before the user has read the lines.
void QLXLogErrClose()
{
    if (QLXThrFront::CallerOk(TEXT("QLXLogErrClose()")))
        Finish(false);
}

void QLXLogErrClear()
{
    if (!QLXThrFront::CallerOk(TEXT("QLXLogErrClear()")))
        return;
    if (ThrLogErr* p = LogErrThread())
        p->Clear();
}

void QLXLogErrWriteEnable(bool bShow)
{
    if (!QLXThrFront::CallerOk(TEXT("QLXLogErrWriteEnable()")))
        return;
    if (ThrLogErr* p = LogErrThread())
        p->WriteEnable(bShow);
}

HWND QLXLogErrWindow() noexcept
{
    ThrLogErr* p = LogErrThread();
    if (p == nullptr)
        return nullptr;
    // Both null and -1 stand for "no window" here; callers see only null.
    HWND h = p->WindowHandle();
    return h == reinterpret_cast<HWND>(-1) ? nullptr : h;
}
