#include "tests/session/SessionDriver.h"

#include <commctrl.h>
#include <tchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/core/QLXFormat.h"
#include "tests/support/QLXTestSupport.h"

namespace session {

const TCHAR* const kSettingsKey = TEXT("Software\\Quillfeather Software\\LUMTRAK\\4.0\\Installation");

namespace {

// Answers within this many milliseconds or counts as not answering.
constexpr UINT kAnswerMs = 5000;

LRESULT Send(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR r = 0;
    if (!::SendMessageTimeout(h, uMsg, wParam, lParam, SMTO_NORMAL, kAnswerMs, &r))
        return 0;
    return static_cast<LRESULT>(r);
}

QLXString WithoutAccessKeys(const QLXString& t)
{
    QLXString r;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == TEXT('&') && i + 1 < t.size())
            ++i;
        r += t[i];
    }
    return r;
}

} // namespace

SettingsPointed::SettingsPointed(const QLXString& tData, const QLXString& tTaskList)
    : pKept(std::make_unique<QLXTestValuesKept>(
          kSettingsKey, std::vector<const TCHAR*>{TEXT("PathToFiles"), TEXT("PathToTaskList"), TEXT("IsConfigured"),
                                                  TEXT("LUMTRAKPositionX"), TEXT("LUMTRAKPositionY"),
                                                  TEXT("FontSize")}))
{
    pKept->Set(TEXT("PathToFiles"), tData);
    pKept->Set(TEXT("PathToTaskList"), tTaskList);
    pKept->Set(TEXT("IsConfigured"), TEXT("true"));
}

SettingsPointed::~SettingsPointed() = default;

RemoteMemory::RemoteMemory(HANDLE hProcess, size_t iSize) : hProc(hProcess)
{
    pRemote = ::VirtualAllocEx(hProc, nullptr, iSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (pRemote == nullptr)
        ADD_FAILURE() << "no memory in the program's process: error " << ::GetLastError();
}

RemoteMemory::~RemoteMemory()
{
    if (pRemote != nullptr)
        ::VirtualFreeEx(hProc, pRemote, 0, MEM_RELEASE);
}

void RemoteMemory::Write(size_t iOffset, const void* p, size_t n) const
{
    SIZE_T iDone = 0;
    ::WriteProcessMemory(hProc, At(iOffset), p, n, &iDone);
}

void RemoteMemory::Read(size_t iOffset, void* p, size_t n) const
{
    SIZE_T iDone = 0;
    ::ReadProcessMemory(hProc, At(iOffset), p, n, &iDone);
}

QLXString RemoteMemory::Text(size_t iOffset, size_t iChars) const
{
    std::vector<TCHAR> a(iChars + 1, 0);
    Read(iOffset, a.data(), iChars * sizeof(TCHAR));
    a[iChars] = 0;
    return a.data();
}

QLXString Box::Describe() const
{
    QLXString t = TEXT("\"") + tCaption + TEXT("\": \"") + tText + TEXT("\"");
    // A box that says nothing: what kind of window it is.
    if (tCaption.empty() && tText.empty())
        t += TEXT(" (a window of class ") + tClass + (bOtherThread ? TEXT(", of another thread)") : TEXT(")"));
    return t;
}

Program::Program(const QLXString& tExe, const TCHAR* pMainTitle, const TCHAR* pArguments) : tMainTitle(pMainTitle)
{
    QLXString tLine = TEXT("\"") + tExe + TEXT("\" ") + pArguments;
    STARTUPINFO si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Right after a kill Wine may refuse a new process once (error 1359, an
    // internal error of its own): a start is tried three times.
    for (int iTry = 0; !::CreateProcess(tExe.c_str(), tLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                        &pi);
         ++iTry) {
        dwStartError = ::GetLastError();
        if (iTry == 2) {
            ADD_FAILURE() << "the program does not start: error " << dwStartError;
            return;
        }
        std::printf("session: the program did not start (error %lu); trying again\n",
                    static_cast<unsigned long>(dwStartError));
        std::fflush(stdout);
        ::Sleep(500);
    }
    dwStartError = 0;
    hProcess = pi.hProcess;
    dwId = pi.dwProcessId;
    ::CloseHandle(pi.hThread);
}

Program::~Program()
{
    if (hProcess == nullptr)
        return;
    if (::WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT)
        Kill();
    ::CloseHandle(hProcess);
}

HWND Program::Main(DWORD iMs)
{
    if (hMain != nullptr && ::IsWindow(hMain))
        return hMain;
    hMain = Window(tMainTitle.c_str(), iMs);
    if (hMain != nullptr)
        dwMainThread = ::GetWindowThreadProcessId(hMain, nullptr);
    return hMain;
}

DWORD Program::Wait(DWORD iMs)
{
    // A program that never started is not running: its start's error.
    if (hProcess == nullptr)
        return dwStartError != 0 ? dwStartError : ERROR_INVALID_HANDLE;
    if (::WaitForSingleObject(hProcess, iMs) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD dw = 0;
    ::GetExitCodeProcess(hProcess, &dw);
    return dw;
}

void Program::Kill()
{
    if (hProcess == nullptr)
        return;
    ::TerminateProcess(hProcess, 99);
    ::WaitForSingleObject(hProcess, 10000);
}

bool Program::IsProgress(HWND h) const
{
    if (!Children(h, TEXT("progress"), false).empty())
        return true;
    // The file layer's progress windows ("LUMTRAK File Save ...") may show
    // a line of text only: no button, a caption that ends in " ...".
    const QLXString t = WindowText(h);
    return t.size() > 4 && t.compare(t.size() - 4, 4, TEXT(" ...")) == 0 && Children(h, TEXT("button"), false).empty();
}

bool Program::IsPassing(HWND h, DWORD iMs) const
{
    const DWORD dwStart = ::GetTickCount();
    do {
        if (!::IsWindow(h) || !::IsWindowVisible(h) || IsProgress(h))
            return true;
        ::Sleep(50);
    } while (::GetTickCount() - dwStart < iMs);
    return false;
}

bool Program::Idle(DWORD iMs, double* pSince)
{
    HWND h = Main(0);
    return h != nullptr && WaitIdle(h, iMs, pSince);
}

std::vector<HWND> Program::Others() const
{
    struct Find {
        DWORD dwId;
        HWND hMain;
        std::vector<HWND> v;
    } f{dwId, hMain, {}};
    ::EnumWindows(
        [](HWND h, LPARAM l) -> BOOL {
            auto* p = reinterpret_cast<Find*>(l);
            DWORD dw = 0;
            ::GetWindowThreadProcessId(h, &dw);
            if (dw == p->dwId && h != p->hMain && ::IsWindowVisible(h))
                p->v.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.v;
}

bool Program::BoxShows() const
{
    for (HWND h : Others())
        if (!ClassIs(h, TEXT("tooltips")) && WindowText(h) != TEXT("LUMTRAK Splash"))
            return true;
    return false;
}

HWND Program::Window(const TCHAR* pPrefix, DWORD iMs) const
{
    const DWORD dwStart = ::GetTickCount();
    const size_t n = _tcslen(pPrefix);
    do {
        struct Find {
            DWORD dwId;
            const TCHAR* pPrefix;
            size_t n;
            HWND hFound;
        } f{dwId, pPrefix, n, nullptr};
        ::EnumWindows(
            [](HWND h, LPARAM l) -> BOOL {
                auto* p = reinterpret_cast<Find*>(l);
                DWORD dw = 0;
                ::GetWindowThreadProcessId(h, &dw);
                if (dw != p->dwId || !::IsWindowVisible(h))
                    return TRUE;
                TCHAR t[256] = {};
                ::GetWindowText(h, t, 256);
                if (_tcsncmp(t, p->pPrefix, p->n) == 0) {
                    p->hFound = h;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&f));
        if (f.hFound != nullptr || iMs == 0)
            return f.hFound;
        ::Sleep(100);
    } while (::GetTickCount() - dwStart < iMs);
    return nullptr;
}

Box Program::Read(HWND h) const
{
    Box b;
    b.hWnd = h;
    b.tCaption = WindowText(h);
    b.tClass = ClassOf(h);
    b.bOtherThread = dwMainThread != 0 && ::GetWindowThreadProcessId(h, nullptr) != dwMainThread;
    for (HWND c : Children(h)) {
        const QLXString t = WindowText(c);
        if (ClassIs(c, TEXT("Static")) && !t.empty())
            b.tText += (b.tText.empty() ? TEXT("") : TEXT("\n")) + t;
        else if (ClassIs(c, TEXT("Button")))
            b.vButtons.push_back(WithoutAccessKeys(t));
    }
    return b;
}

QLXString WindowText(HWND h)
{
    TCHAR a[2048] = {};
    DWORD_PTR r = 0;
    if (!::SendMessageTimeout(h, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(a), SMTO_NORMAL, kAnswerMs, &r))
        return QLXString();
    return a;
}

QLXString ClassOf(HWND h)
{
    TCHAR a[128] = {};
    ::GetClassName(h, a, 128);
    return a;
}

bool ClassIs(HWND h, const TCHAR* pKind)
{
    QLXString t = ClassOf(h), k = pKind;
    for (TCHAR& c : t)
        c = static_cast<TCHAR>(_totlower(c));
    for (TCHAR& c : k)
        c = static_cast<TCHAR>(_totlower(c));
    return t.find(k) != QLXString::npos;
}

std::vector<HWND> Children(HWND h, const TCHAR* pClass, bool bVisibleOnly)
{
    struct Find {
        const TCHAR* pClass;
        bool bVisibleOnly;
        std::vector<HWND> v;
    } f{pClass, bVisibleOnly, {}};
    ::EnumChildWindows(
        h,
        [](HWND c, LPARAM l) -> BOOL {
            auto* p = reinterpret_cast<Find*>(l);
            if (p->bVisibleOnly && !::IsWindowVisible(c))
                return TRUE;
            if (p->pClass != nullptr && !ClassIs(c, p->pClass))
                return TRUE;
            p->v.push_back(c);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.v;
}

HWND ChildByText(HWND hParent, const QLXString& tText, const TCHAR* pClass)
{
    for (HWND c : Children(hParent, pClass))
        if (_tcsicmp(WithoutAccessKeys(WindowText(c)).c_str(), WithoutAccessKeys(tText).c_str()) == 0)
            return c;
    return nullptr;
}

FolderBrowser FolderBrowserOf(const Program& rProgram, const QLXString& tWords)
{
    FolderBrowser b;
    for (int i = 0; i < 100 && b.hFolders == nullptr; ++i) {
        for (HWND h : rProgram.Others()) {
            const std::vector<HWND> v = Children(h, TEXT("SysTreeView32"));
            if (!v.empty() && ChildByText(h, tWords) != nullptr) {
                b.hWnd = h;
                b.hFolders = v.front();
            }
        }
        if (b.hFolders == nullptr)
            ::Sleep(100);
    }
    return b;
}

std::vector<QLXString> FolderBrowserLabels(const QLXString& tPath)
{
    std::vector<QLXString> v;
    if (tPath.size() <= 3 || (tPath[0] != TEXT('Z') && tPath[0] != TEXT('z')) || tPath[1] != TEXT(':'))
        return v;
    v.push_back(TEXT("/"));
    for (size_t i = 3; i <= tPath.size();) {
        const size_t k = std::min(tPath.find(TEXT('\\'), i), tPath.size());
        v.push_back(tPath.substr(i, k - i));
        i = k + 1;
    }
    return v;
}

HWND ControlByLabel(HWND hParent, const QLXString& tLabel, const TCHAR* pClass)
{
    HWND hLabel = ChildByText(hParent, tLabel, TEXT("Static"));
    if (hLabel == nullptr)
        return nullptr;
    const RECT rLabel = RectOf(hLabel);
    const int yLabel = (rLabel.top + rLabel.bottom) / 2;
    HWND hBest = nullptr;
    long iBest = 0;
    for (HWND c : Children(::GetParent(hLabel), pClass)) {
        if (::GetParent(c) != ::GetParent(hLabel))
            continue;
        const RECT r = RectOf(c);
        long iDistance = 0;
        if (r.left >= rLabel.left && r.top <= yLabel && r.bottom >= yLabel)
            iDistance = r.left - rLabel.right;  // on the same line, to the right
        else if (r.top >= rLabel.top && r.left <= rLabel.right && r.right >= rLabel.left)
            iDistance = 10000 + (r.top - rLabel.bottom);  // below it
        else if (r.right <= rLabel.left + 2 && r.top <= yLabel && r.bottom >= yLabel)
            iDistance = 20000 + (rLabel.left - r.right);  // on the same line, to the left (a text after its field)
        else
            continue;
        if (hBest == nullptr || iDistance < iBest) {
            hBest = c;
            iBest = iDistance;
        }
    }
    return hBest;
}

RECT RectOf(HWND h)
{
    RECT r{};
    ::GetWindowRect(h, &r);
    return r;
}

double NowMs()
{
    static const LONGLONG iFrequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER t{};
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(iFrequency);
}

namespace {

// Every visible window of the process, each top-level window followed by its
// visible children.
std::vector<HWND> Shown(DWORD dwProcess)
{
    struct Find {
        DWORD dwProcess;
        std::vector<HWND> v;
    } f{dwProcess, {}};
    ::EnumWindows(
        [](HWND h, LPARAM l) -> BOOL {
            auto* p = reinterpret_cast<Find*>(l);
            DWORD dw = 0;
            ::GetWindowThreadProcessId(h, &dw);
            if (dw != p->dwProcess || !::IsWindowVisible(h))
                return TRUE;
            p->v.push_back(h);
            for (HWND c : Children(h))
                p->v.push_back(c);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.v;
}

bool AnyToPaint(const std::vector<HWND>& v)
{
    for (HWND h : v)
        if (::GetUpdateRect(h, nullptr, FALSE))
            return true;
    return false;
}

} // namespace

std::vector<HWND> WithUpdateRegion(DWORD dwProcess)
{
    std::vector<HWND> v;
    for (HWND h : Shown(dwProcess))
        if (::GetUpdateRect(h, nullptr, FALSE))
            v.push_back(h);
    return v;
}

bool WaitIdle(HWND hWnd, DWORD iMs, double* pSince)
{
    // An answer within kQuickMs, kQuickAnswers times in a row, asked every
    // kPauseMs, with nothing left to paint: the queue held nothing else to do.
    // Finding which windows show means asking Wine about each of the
    // program's windows, the thousands of hidden pane controls too (about a
    // tenth of a second): it is done when a run of answers starts and when it
    // ends, not at every answer, so a busy program is seen done within one
    // pause.  The answers between check the windows found at the run's start;
    // the run counts only when the windows showing at its end are those, with
    // nothing to paint.
    constexpr DWORD kQuickMs = 20, kPauseMs = 30;
    constexpr int kQuickAnswers = 3;
    DWORD dwProcess = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcess);
    const double dStart = NowMs();
    std::vector<HWND> vShown;
    double dFirst = 0;
    int iQuick = 0;
    while (NowMs() - dStart < iMs) {
        const double dAsked = NowMs();
        DWORD_PTR r = 0;
        bool bQuick =
            ::SendMessageTimeout(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 200, &r) && NowMs() - dAsked <= kQuickMs;
        if (bQuick) {
            if (iQuick == 0)
                vShown = Shown(dwProcess);
            bQuick = !AnyToPaint(vShown);
        }
        if (!bQuick) {
            iQuick = 0;
        } else {
            if (iQuick == 0)
                dFirst = dAsked;
            if (++iQuick >= kQuickAnswers) {
                // Windows shown or hidden during the run: the program was not idle at its start.
                if (Shown(dwProcess) == vShown && !AnyToPaint(vShown)) {
                    if (pSince != nullptr)
                        *pSince = dFirst;
                    return true;
                }
                iQuick = 0;
            }
        }
        ::Sleep(kPauseMs);
    }
    return false;
}

namespace {

// The screen's pixels inside r (0x00RRGGBB), row by row; empty when the
// screen could not be read.
std::vector<DWORD> ScreenPixels(const RECT& r)
{
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    std::vector<DWORD> v;
    if (cx <= 0 || cy <= 0)
        return v;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(hMem, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap != nullptr) {
        HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
        if (::BitBlt(hMem, 0, 0, cx, cy, hScreen, r.left, r.top, SRCCOPY)) {
            ::GdiFlush();
            const auto* p = static_cast<const DWORD*>(pBits);
            v.assign(p, p + static_cast<size_t>(cx) * static_cast<size_t>(cy));
            for (DWORD& d : v)
                d &= 0x00FFFFFF;
        }
        ::SelectObject(hMem, hOld);
        ::DeleteObject(hBitmap);
    }
    ::DeleteDC(hMem);
    ::ReleaseDC(nullptr, hScreen);
    return v;
}

} // namespace

int UnpaintedPixels(HWND hWnd)
{
    const RECT r = RectOf(hWnd);
    const std::vector<DWORD> vBefore = ScreenPixels(r);
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    WaitIdle(hWnd, 5000);
    const std::vector<DWORD> vAfter = ScreenPixels(r);
    if (vBefore.empty() || vBefore.size() != vAfter.size())
        return -1;
    int n = 0;
    for (size_t i = 0; i < vBefore.size(); ++i)
        n += vBefore[i] != vAfter[i] ? 1 : 0;
    return n;
}

void Click(HWND hButton)
{
    ::PostMessage(::GetParent(hButton), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hButton), BN_CLICKED),
                  reinterpret_cast<LPARAM>(hButton));
}

void MouseClickAt(int x, int y)
{
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT a[3] = {};
    for (INPUT& i : a) {
        i.type = INPUT_MOUSE;
        i.mi.dx = static_cast<LONG>((x * 65535) / (cx - 1));
        i.mi.dy = static_cast<LONG>((y * 65535) / (cy - 1));
    }
    a[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    a[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    a[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    // The pointer gets there first, and the button goes down and up there:
    // on a busy machine the display's own pointer (in the middle of a fresh
    // display) may come back in between, and the click would fall on
    // whatever the program shows there.
    ::SendInput(1, &a[0], sizeof(INPUT));
    for (int i = 0; i < 100; ++i) {
        POINT pt{};
        if (::GetCursorPos(&pt) && std::abs(pt.x - x) <= 1 && std::abs(pt.y - y) <= 1)
            break;
        ::Sleep(10);
    }
    ::SendInput(2, &a[1], sizeof(INPUT));
}

void MouseClick(HWND h)
{
    const RECT r = RectOf(h);
    MouseClickAt(std::min<int>(r.left + 8, (r.left + r.right) / 2), (r.top + r.bottom) / 2);
}

Typed Type(HWND hProgramMain, HWND hControl, const QLXString& tText)
{
    Typed typed;
    const DWORD dwBegin = ::GetTickCount();
    ::SetForegroundWindow(hProgramMain);
    // The old text is selected as a person does it: a click into the field,
    // then all of it selected.  The selection is posted behind the click
    // (the click goes to the control itself: a tool tip over it must not
    // take it), since a sent one would overtake the click, whose button-up
    // then puts the caret in front of the old text.  The caret is put at
    // the start first, so that a whole selection shows the posted one ran.
    const int iLength = static_cast<int>(Send(hControl, WM_GETTEXTLENGTH, 0, 0));
    Send(hControl, EM_SETSEL, 0, 0);
    const LPARAM lAt = MAKELPARAM(4, 4);
    ::PostMessage(hControl, WM_LBUTTONDOWN, MK_LBUTTON, lAt);
    ::PostMessage(hControl, WM_LBUTTONUP, 0, lAt);
    ::PostMessage(hControl, EM_SETSEL, 0, -1);
    // The keys go where the focus is once the click and the selection are
    // taken; none go when the focus never came to the field (they would
    // press whatever has it: a space presses a button).
    const DWORD dwThread = ::GetWindowThreadProcessId(hControl, nullptr);
    for (int i = 0; i < 150 && ::IsWindowEnabled(hControl); ++i) {
        GUITHREADINFO gi{};
        gi.cbSize = sizeof(gi);
        const bool bInfo = ::GetGUIThreadInfo(dwThread, &gi) != FALSE;
        typed.bFocused = bInfo && (gi.hwndFocus == hControl || ::IsChild(hControl, gi.hwndFocus));
        if (bInfo && gi.hwndFocus == hControl && gi.hwndCapture == nullptr) {
            const auto dwSelection = static_cast<DWORD>(Send(hControl, EM_GETSEL, 0, 0));
            if (iLength == 0 || (LOWORD(dwSelection) == 0 && HIWORD(dwSelection) >= std::min(iLength, 0xFFFF)))
                break;
        }
        ::Sleep(20);
    }
    typed.dwFocusMs = ::GetTickCount() - dwBegin;
    // Nothing to type: the old text stays selected, for a key that takes it away.
    if (!typed.bFocused || tText.empty())
        return typed;
    std::vector<INPUT> v;
    auto key = [&](WORD wVk, WORD wScan, DWORD dwFlags) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = wVk;
        i.ki.wScan = wScan;
        i.ki.dwFlags = dwFlags;
        v.push_back(i);
        i.ki.dwFlags = dwFlags | KEYEVENTF_KEYUP;
        v.push_back(i);
    };
    for (TCHAR c : tText)
        key(0, static_cast<WORD>(c), KEYEVENTF_UNICODE);
    // End, then Home: the caret at the start of the line (short of the end)
    // shows that the field has taken every key before them.
    key(VK_END, 0, 0);
    key(VK_HOME, 0, 0);
    ::SendInput(static_cast<UINT>(v.size()), v.data(), sizeof(INPUT));
    auto homed = [&] {
        const int n = std::min(static_cast<int>(Send(hControl, WM_GETTEXTLENGTH, 0, 0)), 0xFFFF);
        const auto dwSelection = static_cast<DWORD>(Send(hControl, EM_GETSEL, 0, 0));
        return n > 0 && LOWORD(dwSelection) == HIWORD(dwSelection) && LOWORD(dwSelection) < n;
    };
    // The keys wait in the input queue behind whatever the program is doing:
    // done once the caret went home, or (a field left empty, or one that
    // lost the focus to a box) once its text has stood still for a while:
    // half a second after a change of an empty field, three seconds
    // otherwise, or either time once the program's thread is idle and has
    // been for a third of a second (its queue held no key then: a thread
    // with input waiting takes it before it waits again).
    QLXString tLast = WindowText(hControl);
    bool bChanged = false;
    DWORD dwSince = ::GetTickCount();
    const DWORD dwStart = dwSince;
    DWORD dwIdleSince = 0;
    while (::GetTickCount() - dwSince < (bChanged && tLast.empty() ? 500u : 3000u) &&
           ::GetTickCount() - dwStart < 10000) {
        ::Sleep(20);
        if ((typed.bHomed = homed()))
            break;
        const QLXString t = WindowText(hControl);
        if (t != tLast) {
            tLast = t;
            bChanged = true;
            dwSince = ::GetTickCount();
            dwIdleSince = 0;
            continue;
        }
        if (!t.empty())
            continue;
        const DWORD dwAsked = ::GetTickCount();
        DWORD_PTR r = 0;
        const bool bQuick = ::SendMessageTimeout(hControl, WM_NULL, 0, 0, SMTO_NORMAL, 200, &r) &&
                            ::GetTickCount() - dwAsked <= 20;
        if (!bQuick)
            dwIdleSince = 0;
        else if (dwIdleSince == 0)
            dwIdleSince = ::GetTickCount();
        else if (::GetTickCount() - dwIdleSince >= 300 && ::GetTickCount() - dwStart >= 300)
            break;
    }
    typed.dwKeysMs = ::GetTickCount() - dwStart;
    return typed;
}

void Keys(const std::vector<WORD>& vKeys)
{
    std::vector<INPUT> v;
    for (WORD k : vKeys) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        v.push_back(i);
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        v.push_back(i);
    }
    ::SendInput(static_cast<UINT>(v.size()), v.data(), sizeof(INPUT));
    ::Sleep(100);
}

void Command(HWND hMain, UINT uId)
{
    ::PostMessage(hMain, WM_COMMAND, MAKEWPARAM(uId, 0), 0);
}

Tree::Tree(const Program& rProgram, HWND hTreeView)
    : hProc(rProgram.Process()), hTree(hTreeView), pMemory(std::make_unique<RemoteMemory>(rProgram.Process(), 4096))
{
}

HTREEITEM Tree::Root(DWORD iMs) const
{
    const DWORD dwStart = ::GetTickCount();
    for (;;) {
        auto h = reinterpret_cast<HTREEITEM>(Send(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        if (h != nullptr || ::GetTickCount() - dwStart >= iMs)
            return h;
        ::Sleep(100);
    }
}

QLXString Tree::Label(HTREEITEM h) const
{
    TVITEM tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = h;
    tv.pszText = static_cast<TCHAR*>(pMemory->At(512));
    tv.cchTextMax = 256;
    pMemory->Write(0, &tv, sizeof(tv));
    Send(hTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pMemory->At(0)));
    return pMemory->Text(512, 256);
}

bool Tree::HasButton(HTREEITEM h) const
{
    TVITEM tv{};
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = h;
    pMemory->Write(0, &tv, sizeof(tv));
    Send(hTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pMemory->At(0)));
    pMemory->Read(0, &tv, sizeof(tv));
    return tv.cChildren != 0;
}

bool Tree::Bold(HTREEITEM h) const
{
    TVITEM tv{};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.stateMask = TVIS_BOLD;
    tv.hItem = h;
    pMemory->Write(0, &tv, sizeof(tv));
    Send(hTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pMemory->At(0)));
    pMemory->Read(0, &tv, sizeof(tv));
    return (tv.state & TVIS_BOLD) != 0;
}

std::vector<HTREEITEM> Tree::ChildrenOf(HTREEITEM h) const
{
    std::vector<HTREEITEM> v;
    auto c = reinterpret_cast<HTREEITEM>(Send(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(h)));
    for (; c != nullptr; c = reinterpret_cast<HTREEITEM>(Send(hTree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                               reinterpret_cast<LPARAM>(c))))
        v.push_back(c);
    return v;
}

HTREEITEM Tree::Child(HTREEITEM h, const QLXString& tLabel, DWORD iMs) const
{
    const DWORD dwStart = ::GetTickCount();
    for (;;) {
        for (HTREEITEM c : ChildrenOf(h)) {
            const QLXString t = Label(c);
            // Numbered elements show their number first ("1.1.1 Wear ...").
            if (t == tLabel || (t.size() > tLabel.size() && t.compare(t.size() - tLabel.size(), tLabel.size(), tLabel) == 0 &&
                                t[t.size() - tLabel.size() - 1] == TEXT(' ') && _istdigit(t[0])))
                return c;
        }
        if (::GetTickCount() - dwStart >= iMs)
            return nullptr;
        ::Sleep(100);
    }
}

HTREEITEM Tree::Open(const std::vector<QLXString>& vPath) const
{
    HTREEITEM h = Root();
    if (h == nullptr)
        return nullptr;
    Select(h);
    for (const QLXString& t : vPath) {
        h = Child(h, t);
        if (h == nullptr)
            return nullptr;
        Select(h);
    }
    return h;
}

void Tree::Select(HTREEITEM h) const
{
    Send(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
}

HTREEITEM Tree::Selected() const
{
    return reinterpret_cast<HTREEITEM>(Send(hTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

HTREEITEM Tree::Parent(HTREEITEM h) const
{
    return reinterpret_cast<HTREEITEM>(Send(hTree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(h)));
}

void Tree::Expand(HTREEITEM h, bool bExpand) const
{
    Send(hTree, TVM_EXPAND, bExpand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(h));
}

Commands::Commands(const Program& rProgram, HWND hMainWindow, const Commands* pKnown) : hMain(hMainWindow)
{
    for (HWND c : Children(hMain, nullptr, false)) {
        if (::GetParent(c) != hMain)
            continue;
        const QLXString t = ClassOf(c);
        if (_tcsicmp(t.c_str(), STATUSCLASSNAME) == 0)
            hStatus = c;
        else if (_tcsicmp(t.c_str(), TOOLBARCLASSNAME) == 0)
            hToolBar = c;
    }
    if (hStatus == nullptr) {
        ADD_FAILURE() << "the main window has no status bar";
        return;
    }
    if (pKnown != nullptr)
        mMenu = pKnown->mMenu;
    // Ids are handed out from 1024 on, to the menu's items first (it is
    // built at the start, in one go), then to controls: the asking stops
    // well past the last item found.
    UINT uLast = 1024;
    for (UINT uId = 1024; uId < 1024 + 6000 && uId < uLast + 500 && pKnown == nullptr; ++uId) {
        Send(hMain, WM_MENUSELECT, MAKEWPARAM(uId, MF_STRING), 0);
        const QLXString t = WindowText(hStatus);
        if (!t.empty() && mMenu.find(t) == mMenu.end()) {
            mMenu[t] = uId;
            uLast = uId;
        }
    }
    Send(hMain, WM_MENUSELECT, MAKEWPARAM(0, 0), 0);

    if (hToolBar != nullptr)
        mButtons = ToolBarButtons(rProgram, hToolBar);
}

std::map<QLXString, int> ToolBarButtons(const Program& rProgram, HWND hToolBar)
{
    std::map<QLXString, int> m;
    RemoteMemory r(rProgram.Process(), 4096);
    const int n = static_cast<int>(Send(hToolBar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        TBBUTTON b{};
        Send(hToolBar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r.At(0)));
        r.Read(0, &b, sizeof(b));
        if ((b.fsStyle & TBSTYLE_SEP) != 0)
            continue;
        r.Write(512, TEXT("\0\0"), 2 * sizeof(TCHAR));
        Send(hToolBar, TB_GETBUTTONTEXT, static_cast<WPARAM>(b.idCommand), reinterpret_cast<LPARAM>(r.At(512)));
        m[r.Text(512, 128)] = b.idCommand;
    }
    return m;
}

bool Commands::Taken(DWORD iMs) const
{
    if (hStatus == nullptr || mMenu.size() < 2)
        return false;
    // Two markers in turn: the one the status bar shows now would prove nothing.
    auto it = mMenu.begin();
    if (WindowText(hStatus) == it->first)
        ++it;
    ::PostMessage(hMain, WM_MENUSELECT, MAKEWPARAM(it->second, MF_STRING), 0);
    const DWORD dwStart = ::GetTickCount();
    bool bShown = false;
    while (!(bShown = WindowText(hStatus) == it->first) && ::GetTickCount() - dwStart < iMs)
        ::Sleep(10);
    ::PostMessage(hMain, WM_MENUSELECT, MAKEWPARAM(0, 0), 0);
    return bShown;
}

UINT Commands::MenuId(const QLXString& tHelp) const
{
    auto it = mMenu.find(tHelp);
    return it != mMenu.end() ? it->second : 0;
}

void Commands::Menu(const QLXString& tHelp) const
{
    const UINT u = MenuId(tHelp);
    if (u == 0) {
        ADD_FAILURE() << "no menu item helps with \"" << tHelp << "\"";
        return;
    }
    Command(hMain, u);
}

bool Commands::ToolBarEnabled(const QLXString& tCaption) const
{
    auto it = mButtons.find(tCaption);
    return it != mButtons.end() && Send(hToolBar, TB_ISBUTTONENABLED, static_cast<WPARAM>(it->second), 0) != 0;
}

bool Commands::ToolBar(const QLXString& tCaption) const
{
    if (!ToolBarEnabled(tCaption))
        return false;
    ::PostMessage(hMain, WM_COMMAND, MAKEWPARAM(mButtons.at(tCaption), BN_CLICKED),
                  reinterpret_cast<LPARAM>(hToolBar));
    return true;
}

ListTexts ReadList(const Program& rProgram, HWND hList, int iMaxRows)
{
    ListTexts r;
    RemoteMemory m(rProgram.Process(), 4096);
    HWND hHeader = reinterpret_cast<HWND>(Send(hList, LVM_GETHEADER, 0, 0));
    r.iColumns = hHeader != nullptr ? static_cast<int>(Send(hHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
    for (int c = 0; c < r.iColumns; ++c) {
        LVCOLUMN col{};
        col.mask = LVCF_TEXT;
        col.pszText = static_cast<TCHAR*>(m.At(512));
        col.cchTextMax = 256;
        m.Write(0, &col, sizeof(col));
        m.Write(512, TEXT("\0"), sizeof(TCHAR));
        Send(hList, LVM_GETCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(m.At(0)));
        r.vHeaders.push_back(m.Text(512, 256));
    }
    const int n = std::min(iMaxRows, static_cast<int>(Send(hList, LVM_GETITEMCOUNT, 0, 0)));
    for (int i = 0; i < n; ++i) {
        std::vector<QLXString> vRow;
        for (int c = 0; c < std::max(1, r.iColumns); ++c) {
            LVITEM it{};
            it.iSubItem = c;
            it.pszText = static_cast<TCHAR*>(m.At(512));
            it.cchTextMax = 256;
            m.Write(0, &it, sizeof(it));
            m.Write(512, TEXT("\0"), sizeof(TCHAR));
            Send(hList, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(m.At(0)));
            vRow.push_back(m.Text(512, 256));
        }
        r.vRows.push_back(vRow);
    }
    return r;
}

std::vector<QLXString> TabCaptions(const Program& rProgram, HWND hTab, int* pSelected)
{
    std::vector<QLXString> v;
    RemoteMemory m(rProgram.Process(), 4096);
    const int n = static_cast<int>(Send(hTab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        TCITEM it{};
        it.mask = TCIF_TEXT;
        it.pszText = static_cast<TCHAR*>(m.At(512));
        it.cchTextMax = 256;
        m.Write(0, &it, sizeof(it));
        m.Write(512, TEXT("\0"), sizeof(TCHAR));
        Send(hTab, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(m.At(0)));
        v.push_back(m.Text(512, 256));
    }
    if (pSelected != nullptr)
        *pSelected = static_cast<int>(Send(hTab, TCM_GETCURSEL, 0, 0));
    return v;
}

bool ClickTab(const Program& rProgram, HWND hTab, const QLXString& tCaption)
{
    const std::vector<QLXString> v = TabCaptions(rProgram, hTab);
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != tCaption)
            continue;
        ::SetForegroundWindow(::GetAncestor(hTab, GA_ROOT));
        RemoteMemory m(rProgram.Process(), 256);
        Send(hTab, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(m.At(0)));
        RECT r{};
        m.Read(0, &r, sizeof(r));
        POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(hTab, &pt);
        // The click goes through the display's input queue: on a busy
        // machine it may reach the program well after this returns, so the
        // tab is waited for, and clicked once more if it never turned. A box
        // that shows instead (the page left refused) is the caller's; the
        // tool tip that stays at the pointer after a click is no box, and
        // must not end the wait before the click is taken. A tab of another
        // pane hides this strip and shows that pane's own, whose rows of
        // tabs may lie otherwise: a second click there would choose another
        // tab.  Nor does it go where the strip is no longer the window under
        // the pointer: a late first click may have put a page's button
        // there.
        for (int iTry = 0; iTry < 2; ++iTry) {
            if (iTry > 0) {
                HWND hAt = ::WindowFromPoint(pt);
                if (hAt != hTab && !ClassIs(hAt, TEXT("tooltips")))
                    return true;
            }
            MouseClickAt(pt.x, pt.y);
            for (int iWait = 0; iWait < 50; ++iWait) {
                if (Send(hTab, TCM_GETCURSEL, 0, 0) == static_cast<LRESULT>(i) || !::IsWindowVisible(hTab) ||
                    rProgram.BoxShows())
                    return true;
                ::Sleep(100);
            }
        }
        return true;
    }
    return false;
}

std::vector<RECT> TabRects(const Program& rProgram, HWND hTab)
{
    std::vector<RECT> v;
    RemoteMemory m(rProgram.Process(), 256);
    const LRESULT iCount = Send(hTab, TCM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < iCount; ++i) {
        RECT r{};
        if (Send(hTab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(m.At(0))) != 0)
            m.Read(0, &r, sizeof(r));
        ::MapWindowPoints(hTab, nullptr, reinterpret_cast<POINT*>(&r), 2);
        v.push_back(r);
    }
    return v;
}

void Picture(HWND h, const QLXString& tFolder, const QLXString& tName)
{
    ::CreateDirectory(tFolder.c_str(), nullptr);
    const QLXString tBitmap = tFolder + TEXT("\\") + tName + TEXT(".bmp");
    if (!QLXTestSaveWindowPicture(h, tBitmap))
        return;
    // ImageMagick is a Unix program: it takes the Unix form of a path on Z:.
    auto unix = [](QLXString t) {
        if (t.size() > 2 && (t[0] == TEXT('Z') || t[0] == TEXT('z')) && t[1] == TEXT(':'))
            t = t.substr(2);
        for (TCHAR& c : t)
            if (c == TEXT('\\'))
                c = TEXT('/');
        return t;
    };
    QLXTestPngFromBitmap(unix(tBitmap), unix(tFolder + TEXT("\\") + tName + TEXT(".png")));
}

namespace {

// Alt with the first access key opens the menu bar's menu; the other keys
// open the submenus on the way (access keys) or walk the bar (arrows).
void MenuOpenKeys(HWND hMain, const std::vector<WORD>& vOpen)
{
    ::SetForegroundWindow(hMain);
    ::Sleep(100);
    // Alt with the first access key opens the menu bar's menu; the others
    // open the submenus on the way.
    std::vector<INPUT> v(4);
    for (INPUT& i : v)
        i.type = INPUT_KEYBOARD;
    v[0].ki.wVk = VK_MENU;
    v[1].ki.wVk = vOpen[0];
    v[2].ki.wVk = vOpen[0];
    v[2].ki.dwFlags = KEYEVENTF_KEYUP;
    v[3].ki.wVk = VK_MENU;
    v[3].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(static_cast<UINT>(v.size()), v.data(), sizeof(INPUT));
    ::Sleep(300);
    for (size_t i = 1; i < vOpen.size(); ++i) {
        Keys({vOpen[i]});
        ::Sleep(200);
    }
}

} // namespace

// The menu by the keyboard, as a person chooses from it.
bool MenuKeys(HWND hMain, const std::vector<WORD>& vOpen, const QLXString& tHelp)
{
    HWND hStatus = nullptr;
    for (HWND c : Children(hMain, STATUSCLASSNAME, false))
        if (::GetParent(c) == hMain)
            hStatus = c;
    if (hStatus == nullptr || vOpen.empty())
        return false;
    MenuOpenKeys(hMain, vOpen);
    const QLXString tFirst = WindowText(hStatus);
    for (int i = 0; i < 80; ++i) {
        const QLXString t = WindowText(hStatus);
        if (t == tHelp) {
            Keys({VK_RETURN});
            return true;
        }
        if (i > 0 && t == tFirst)
            break;
        Keys({VK_DOWN});
        ::Sleep(50);
    }
    Keys({VK_ESCAPE, VK_ESCAPE, VK_ESCAPE, VK_ESCAPE});
    return false;
}

HWND MenuOpen(const Program& rProgram, HWND hMain, const std::vector<WORD>& vOpen)
{
    if (vOpen.empty())
        return nullptr;
    MenuOpenKeys(hMain, vOpen);
    // The open menus are top-level windows of the menu class; the one
    // opened last is the first the system lists.
    for (int i = 0; i < 30; ++i) {
        for (HWND h : rProgram.Others())
            if (ClassOf(h) == TEXT("#32768"))
                return h;
        ::Sleep(100);
    }
    return nullptr;
}

std::map<COLORREF, int> ScreenColours(const RECT& r)
{
    // The screen's pixels are 0x00RRGGBB; a COLORREF is 0x00BBGGRR.
    std::map<COLORREF, int> m;
    for (DWORD p : ScreenPixels(r))
        ++m[RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)];
    return m;
}

} // namespace session
