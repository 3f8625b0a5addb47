/*
 * Puts a rich-edit control into dialogs and moves its formatted text between the window and a
 * caller's fixed buffer. InitModule registers a window class built on the system's RichEdit, with
 * StringRTFProc in front of the original procedure. ValueSet and ValueGet hand the control a
 * callback and the field's own address; the control then calls StreamInData or StreamOutData,
 * block by block, before SendMessage returns. Both directions share iStreamPosition, so the
 * matching Begin method has to run before each stream.
 */
#include "framework/ui/QLXDlgStringRTF.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"

namespace {

const TCHAR* const kClass = TEXT("qlxstringrtf");
const TCHAR* const kInitLocation = TEXT("qlxdlg9:InitModule()");

std::mutex gClassLock;
bool gRegistered = false;
int gVersion = 0;
WNDPROC gBaseProc = nullptr;

// Null when no field is bound to the window or the bound object is of another class; StringRTFProc
// then behaves like the plain control.
QLXDlgStringRTF* FieldOf(HWND hWnd) noexcept
{
    return dynamic_cast<QLXDlgStringRTF*>(QLXWinBoundGet(hWnd));
}

LRESULT CallBase(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A window procedure taken from class info must go through CallWindowProc, because it may be a
    // handle for character-set conversion and not a real address.
    return gBaseProc != nullptr ? ::CallWindowProc(gBaseProc, hWnd, uMsg, wParam, lParam)
                                : ::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK StringRTFProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return QLXWinBarrier(TEXT("StringRTFProc()"), 0, [&]() -> LRESULT {
        QLXDlgStringRTF* pField = FieldOf(hWnd);
        if (pField == nullptr)
            return CallBase(hWnd, uMsg, wParam, lParam);
        switch (uMsg) {
        case WM_SETFOCUS:
            // A display-only field passes the focus back: wParam is the window that just lost it,
            // and the base procedure is not told of the change.
            if (pField->DisplayOnly()) {
                if (wParam != 0)
                    ::SetFocus(reinterpret_cast<HWND>(wParam));
                return 0;
            }
            pField->Enter();
            break;
        case WM_KILLFOCUS:
            if (!pField->Leave()) {
                ::MessageBeep(MB_OK);
                ::SetFocus(hWnd);
                return 0;
            }
            break;
        case WM_SETTEXT: {
            // The base runs first, so Changed finds the new text already in the window.
            LRESULT r = CallBase(hWnd, uMsg, wParam, lParam);
            pField->Changed();
            return r;
        }
        case WM_CHAR:
            // The filter has the first say, Tab included. A Tab that moved the focus is used up
            // here, so the control inserts none.
            if (pField->CharFilter(hWnd, wParam))
                return 0;
            if (QLXDlgItemProcessTab(static_cast<TCHAR>(wParam), pField))
                return 1;
            break;
        default:
            break;
        }
        return CallBase(hWnd, uMsg, wParam, lParam);
    });
}

// The rich-edit stream callbacks: nothing may leave them.
template <auto Data>
DWORD StreamCall(DWORD_PTR iCookie, LPBYTE pBytes, LONG iCount, LONG* pTransferred, const TCHAR* pLocation)
{
    if (iCookie == 0)
        return 0;
    try {
        // The cookie is the field's address, set by ValueGet or ValueSet, since a plain callback
        // has no object of its own.
        return (reinterpret_cast<QLXDlgStringRTF*>(iCookie)->*Data)(pBytes, iCount, pTransferred);
    } catch (...) {
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("%s: Exception"), pLocation);
        return 0;
    }
}

DWORD CALLBACK StringRTFStreamInProc(DWORD_PTR iCookie, LPBYTE pBytes, LONG iCount, LONG* pTransferred)
{
    return StreamCall<&QLXDlgStringRTF::StreamInData>(iCookie, pBytes, iCount, pTransferred,
                                                      TEXT("StringRTFStreamInProc()"));
}

DWORD CALLBACK StringRTFStreamOutProc(DWORD_PTR iCookie, LPBYTE pBytes, LONG iCount, LONG* pTransferred)
{
    return StreamCall<&QLXDlgStringRTF::StreamOutData>(iCookie, pBytes, iCount, pTransferred,
                                                       TEXT("StringRTFStreamOutProc()"));
}

} // namespace

void QLXDlgStringRTF::InitModule()
{
    std::lock_guard<std::mutex> guard(gClassLock);
    // Each constructor comes through here. A failure below throws with gRegistered still false, so
    // the next field tries again.
    if (gRegistered)
        return;
    // Loaded for good: every field of the process needs the class.
    if (::LoadLibrary(TEXT("Riched32.dll")) == nullptr) {
        const QLXOSCode e = QLXLastError();
        gVersion = 0;
        throw new QLXFatalError(e, kInitLocation, TEXT("No known RTF implementation"));
    }
    gVersion = 1;
    WNDCLASS tClass{};
    if (!::GetClassInfo(nullptr, TEXT("RichEdit"), &tClass)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kInitLocation, TEXT("Unable to get class info: %s, %d, %d"), TEXT("RichEdit"),
                                gVersion, e.Int());
    }
    gBaseProc = tClass.lpfnWndProc;
    tClass.lpszClassName = kClass;
    tClass.hInstance = QLXWinInstance();
    // Without this flag the class is local to the module that registers it, and TermModule takes
    // it back with the same instance.
    tClass.style &= ~static_cast<UINT>(CS_GLOBALCLASS);
    // The added bytes lie behind those of the RichEdit class, whose own offsets stay as they were.
    tClass.cbWndExtra += sizeof(LONG_PTR);
    tClass.lpfnWndProc = &StringRTFProc;
    if (::RegisterClass(&tClass) == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kInitLocation, TEXT("Unable to register class: %s"), kClass);
    }
    gRegistered = true;
}

void QLXDlgStringRTF::TermModule() noexcept
{
    std::lock_guard<std::mutex> guard(gClassLock);
    if (!gRegistered)
        return;
    ::UnregisterClass(kClass, QLXWinInstance());
    gRegistered = false;
}

QLXDlgStringRTF::QLXDlgStringRTF(TCHAR* pBound, int iBoundLength, int iChars, int iRows, const TCHAR* pTip,
                                 DWORD iHelp)
    : pBuffer(pBound), iLength(iBoundLength), iWidth(iChars == 0 ? iBoundLength : iChars)
{
    InitModule();
    pName = TEXT("QLXDlgStringRTF");
    pClassName = kClass;
    // The content arrives by streaming (ValueSet), never as the window's title.
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_DISABLENOSCROLL | ES_AUTOHSCROLL;
    if (iRows >= 2)
        tItem.style |= ES_MULTILINE | ES_AUTOVSCROLL;
    SizeChars(iWidth, iRows < 1 ? 1 : iRows);
}

QLXDlgStringRTF::~QLXDlgStringRTF() = default;

void QLXDlgStringRTF::Init()
{
    // The class's own procedure applies the focus and character rules.
    QLXDlgItem::Init();
}

bool QLXDlgStringRTF::IsANSIControl()
{
    return false;
}

void QLXDlgStringRTF::StreamInBegin()
{
    iStreamPosition = 0;
}

DWORD QLXDlgStringRTF::StreamInData(BYTE* pDestination, LONG iCount, LONG* pTransferred)
{
    const BYTE* pBytes = reinterpret_cast<const BYTE*>(pBuffer);
    size_t iSize = 0;
    if (pBytes != nullptr) {
        // The text ends at the first zero byte, not the first zero TCHAR, since the stream is
        // handled as bytes; without one the whole capacity counts.
        const void* pZero = std::memchr(pBytes, 0, Capacity());
        iSize = pZero != nullptr ? static_cast<size_t>(static_cast<const BYTE*>(pZero) - pBytes) : Capacity();
    }
    LONG iCopied = 0;
    if (iStreamPosition < iSize && iCount > 0) {
        // If the control asks for 4096 bytes at a time, a text of 5000 goes out as 4096, then 904,
        // then 0, and the 0 tells it that the stream has ended.
        iCopied = static_cast<LONG>(std::min<size_t>(static_cast<size_t>(iCount), iSize - iStreamPosition));
        std::memcpy(pDestination, pBytes + iStreamPosition, static_cast<size_t>(iCopied));
        iStreamPosition += static_cast<DWORD>(iCopied);
    }
    *pTransferred = iCopied;
    return 0;
}

bool QLXDlgStringRTF::StreamInEnd()
{
    return false;
}

void QLXDlgStringRTF::StreamOutBegin()
{
    iStreamPosition = 0;
    bCut = false;
    // Empties the buffer first, so an older text does not survive when the control sends nothing.
    if (pBuffer != nullptr && iLength > 0)
        std::memset(pBuffer, 0, sizeof(TCHAR));
}

DWORD QLXDlgStringRTF::StreamOutData(const BYTE* pSource, LONG iCount, LONG* pTransferred)
{
    // The control is never stopped early: what does not fit is cut.
    *pTransferred = iCount;
    const size_t iCapacity = Capacity();
    if (pBuffer == nullptr || iCapacity == 0 || iCount <= 0)
        return 0;
    BYTE* pBytes = reinterpret_cast<BYTE*>(pBuffer);
    // One byte is kept for the final zero: with a capacity of 10, 12 incoming bytes are cut to 9.
    // The comparison comes first because the unsigned subtraction would otherwise wrap.
    const size_t iRoom = iStreamPosition + 1 < iCapacity ? iCapacity - 1 - iStreamPosition : 0;
    const size_t iCopied = std::min<size_t>(static_cast<size_t>(iCount), iRoom);
    if (iCopied < static_cast<size_t>(iCount))
        bCut = true;
    std::memcpy(pBytes + iStreamPosition, pSource, iCopied);
    iStreamPosition += static_cast<DWORD>(iCopied);
    // Zero bytes through the end of the next whole character, as far as the
    // buffer goes, so no byte of an older text follows this one.
    const size_t iChar = sizeof(TCHAR);
    // With two-byte characters and 3 bytes stored, ((3 + 1) / 2 + 1) * 2 = 6, so bytes 3 to 5 are
    // cleared and the next block overwrites them. At 9 bytes of 10 the formula gives 12 and the
    // capacity limits it to 10.
    const size_t iEnd = std::min(iCapacity, ((iStreamPosition + iChar - 1) / iChar + 1) * iChar);
    std::memset(pBytes + iStreamPosition, 0, iEnd - iStreamPosition);
    return 0;
}

void QLXDlgStringRTF::StreamOutEnd()
{
    // Reported after the stream, once, however many blocks were cut.
    if (bCut && pQLXApp != nullptr)
        pQLXApp->Error(TEXT("The formatted text is too long to be stored; only its first %d bytes were kept."),
                       static_cast<int>(iStreamPosition));
    bCut = false;
}

void QLXDlgStringRTF::ValueGet()
{
    if (pBuffer == nullptr || iLength <= 0 || pDlg == nullptr || pDlg->Handle() == nullptr)
        return;
    // A property-sheet page never shown has no window to read.
    HWND h = ::GetDlgItem(pDlg->Handle(), static_cast<int>(Id()));
    if (h == nullptr)
        return;
    EDITSTREAM tStream{};
    tStream.dwCookie = reinterpret_cast<DWORD_PTR>(this);
    tStream.pfnCallback = &StringRTFStreamOutProc;
    StreamOutBegin();
    ::SendMessage(h, EM_STREAMOUT, SF_RTF | SF_UNICODE, reinterpret_cast<LPARAM>(&tStream));
    StreamOutEnd();
}

bool QLXDlgStringRTF::ValueSet(bool)
{
    EDITSTREAM tStream{};
    tStream.dwCookie = reinterpret_cast<DWORD_PTR>(this);
    tStream.pfnCallback = &StringRTFStreamInProc;
    StreamInBegin();
    ::SendMessage(Handle(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&tStream));
    return StreamInEnd();
}

void QLXDlgStringRTF::ScrollBarHorzShow(bool bShow)
{
    ::SendMessage(Handle(), EM_SHOWSCROLLBAR, SB_HORZ, bShow ? TRUE : FALSE);
}

void QLXDlgStringRTF::ScrollBarVertShow(bool bShow)
{
    ::SendMessage(Handle(), EM_SHOWSCROLLBAR, SB_VERT, bShow ? TRUE : FALSE);
}

void QLXDlgStringRTF::WantReturnSet(bool bOn)
{
    // The operation combines the mask with the present options, so only ECO_WANTRETURN changes: OR
    // sets it, AND with its complement clears it.
    if (bOn)
        ::SendMessage(Handle(), EM_SETOPTIONS, ECOOP_OR, ECO_WANTRETURN);
    else
        ::SendMessage(Handle(), EM_SETOPTIONS, ECOOP_AND, ~static_cast<LPARAM>(ECO_WANTRETURN));
}
