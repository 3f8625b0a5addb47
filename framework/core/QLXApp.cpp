/*
 * Builds the application object, answers screen and debugger queries, and carries the message
 * boxes and debug output. Error, Info, AreYouSure and the debug methods go through Box, which
 * formats the text, traces it, and then either shows a box or hands it to QLXDebugString. The free
 * box functions format first and then pick the application object or a plain box by pQLXApp. The
 * title given to TitleSet feeds the captions made in Box, so a box shown before that call carries
 * only its default caption.
 */
#include "framework/core/QLXApp.h"
#include "framework/core/QLXDebugString.h"

#include <atomic>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXLogTest.h"
#include "framework/core/QLXMessageBox.h"

QLXApp* pQLXApp = nullptr;

namespace {

std::atomic<bool> gInitialised{false};
UINT gNextId = 1024;
constexpr size_t kBoxTextMax = 1023;

} // namespace

QLXAppMesg::QLXAppMesg(UINT uMsg, QLXAppMesgHandler pFn) noexcept : uMessage(uMsg), pHandler(pFn) {}

QLXAppMesg::~QLXAppMesg() = default;

QLXAppExtension::~QLXAppExtension() = default;

void QLXApp::Init() noexcept
{
    gInitialised = true;
}

QLXApp::QLXApp(HINSTANCE hInst, LPTSTR pCmdLine, int iShow)
{
    Init();
    hInstance = hInst;
    pCommandLine = pCmdLine;
    iShowCommand = iShow;
    pLock = new QLXCriticalSection();
}

// The task-bar state is a member, so it is destroyed after this body has run: an extension's
// destructor finds the lock gone and the handler map empty.
QLXApp::~QLXApp()
{
    delete pLock;
    pLock = nullptr;
    mMesg.clear();
}

// Keeps the pointer, not a copy, so the text must live as long as the object shows boxes.
QLXApp* QLXApp::TitleSet(const TCHAR* pText) noexcept
{
    pTitle = pText;
    return this;
}

UINT QLXApp::NextID() noexcept
{
    return gNextId++;
}

int QLXApp::ScreenWidth() noexcept
{
    return ::GetSystemMetrics(SM_CXSCREEN);
}

int QLXApp::ScreenHeight() noexcept
{
    return ::GetSystemMetrics(SM_CYSCREEN);
}

int QLXApp::WinColors()
{
    HDC hdc = ::GetDC(nullptr);
    HBITMAP hbm = hdc != nullptr ? ::CreateCompatibleBitmap(hdc, 1, 1) : nullptr;
    BITMAP bm{};
    int n = hbm != nullptr ? ::GetObject(hbm, sizeof(bm), &bm) : 0;
    if (hbm != nullptr)
        ::DeleteObject(hbm);
    if (hdc != nullptr)
        ::ReleaseDC(nullptr, hdc);
    if (n == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXApp::WinColors()"), TEXT("Unable to create bitmap"));
    }
    int bits = bm.bmPlanes * bm.bmBitsPixel;
    // A depth of 16 bits gives 65536 colours. At 32 bits the shift would overflow an int, so the
    // largest int stands in.
    return bits < 32 ? (1 << bits) : 2147483647;
}

bool QLXApp::IsDebuggerPresent() noexcept
{
    // The leading :: picks the Windows function; without it the method would call itself.
    return ::IsDebuggerPresent() != FALSE;
}

void QLXApp::DebuggerBreak() noexcept
{
    // Without a debugger the breakpoint exception would normally end the process.
    if (::IsDebuggerPresent())
        ::DebugBreak();
}

// With the title "Demo", an error box is captioned "Demo Error"; with no title, pNoTitle is the
// whole caption.
void QLXApp::Box(const TCHAR* pLocation, const TCHAR* pSuffix, const TCHAR* pNoTitle, UINT uType, int* pResult,
                 const TCHAR* pFormat, va_list args) noexcept
{
    TCHAR text[kBoxTextMax + 1];
    QLXFormatV(text, QLXCount(text), pFormat, args);
    TCHAR caption[512];
    if (pTitle != nullptr)
        QLXFormat(caption, QLXCount(caption), TEXT("%s%s"), pTitle, pSuffix);
    else
        QLXFormat(caption, QLXCount(caption), TEXT("%s"), pNoTitle);
    QLXLogTestTrace(TEXT("%s: %s, %s"), pLocation, caption, text);
    // The type -1 means no box at all: the text goes to the debug output and pResult is left
    // untouched.
    if (uType == static_cast<UINT>(-1)) {
        QLXDebugString(text);
        return;
    }
    int r = QLXMessageBox(nullptr, text, caption, uType);
    if (pResult != nullptr)
        *pResult = r;
}

void QLXApp::Error(const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    Box(TEXT("QLXApp::Error()"), TEXT(" Error"), TEXT("Error"), MB_TASKMODAL, nullptr, pFormat, args);
    va_end(args);
}

void QLXApp::Info(const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    Box(TEXT("QLXApp::Info()"), TEXT(" Information"), TEXT("Information"), MB_TASKMODAL, nullptr, pFormat, args);
    va_end(args);
}

bool QLXApp::AreYouSure(const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    bool b = AreYouSureArgs(pFormat, args);
    va_end(args);
    return b;
}

bool QLXApp::AreYouSureArgs(const TCHAR* pFormat, va_list args) noexcept
{
    int r = 0;
    Box(TEXT("QLXApp::AreYouSure()"), TEXT(" Message"), TEXT(" Message"), MB_TASKMODAL | MB_YESNO, &r, pFormat, args);
    // Any result other than Yes counts as no, including the 0 that r starts with.
    return r == IDYES;
}

void QLXApp::Debug(const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    DebugVA(pFormat, args);
    va_end(args);
}

void QLXApp::DebugVA(const TCHAR* pFormat, va_list args) noexcept
{
    Box(TEXT("QLXApp::Debug()"), TEXT(" Debug"), TEXT("Debug"), MB_TASKMODAL, nullptr, pFormat, args);
}

void QLXApp::WindowsDebugString(const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    Box(TEXT("QLXApp::WindowsDebugString()"), TEXT(" Debug"), TEXT("Debug"), static_cast<UINT>(-1), nullptr, pFormat,
        args);
    va_end(args);
}

namespace {
QLXDebugStringHook pDebugStringHook = nullptr;
} // namespace

// Returns the replaced hook so that a caller can put it back afterwards.
QLXDebugStringHook QLXDebugStringHookSet(QLXDebugStringHook pHook) noexcept
{
    QLXDebugStringHook pPrevious = pDebugStringHook;
    pDebugStringHook = pHook;
    return pPrevious;
}

void QLXDebugString(const TCHAR* pText) noexcept
{
    if (pDebugStringHook != nullptr)
        pDebugStringHook(pText);
    ::OutputDebugString(pText);
}

// Unlike Box it needs no object, writes no trace and uses the caption as given.
int QLXApp::MessageBoxF(HWND hOwner, UINT uType, const TCHAR* pCaption, const TCHAR* pFormat, ...) noexcept
{
    TCHAR text[kBoxTextMax + 1];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    return QLXMessageBox(hOwner, text, pCaption, uType);
}

namespace {

void AppBox(bool bError, const TCHAR* pFormat, va_list args) noexcept
{
    TCHAR text[kBoxTextMax + 1];
    QLXFormatV(text, QLXCount(text), pFormat, args);
    if (pQLXApp == nullptr)
        QLXMessageBox(nullptr, text, bError ? TEXT("Error") : TEXT("Information"), MB_TASKMODAL);
    else if (bError)
        pQLXApp->Error(TEXT("%s"), text);
    else
        pQLXApp->Info(TEXT("%s"), text);
}

} // namespace

void QLXAppErrorBox(const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    AppBox(true, pFormat, args);
    va_end(args);
}

void QLXAppInfoBox(const TCHAR* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    AppBox(false, pFormat, args);
    va_end(args);
}

void QLXAppDebug(const TCHAR* pFormat, ...) noexcept
{
    if (pQLXApp == nullptr)
        return;
    va_list args;
    va_start(args, pFormat);
    pQLXApp->DebugVA(pFormat, args);
    va_end(args);
}
