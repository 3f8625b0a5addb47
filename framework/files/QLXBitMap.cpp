/*
 * Loads, measures and draws GDI bitmaps, recolours them for a given background and collects them
 * in common-controls image lists. A bitmap object owns its handle until it is destroyed, and the
 * drawing methods select that handle into memory contexts for the length of a call. Small scope
 * guards undo this work in reverse order of declaration, so a guard that selects an object has to
 * be declared after the guards that own the object and the context. Image lists are filled from
 * resources, either as loaded or after a pass through Transparent(). Failures are thrown as
 * pointers to heap objects, except in the destructors, which log them.
 */
#include "framework/files/QLXBitMap.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"

namespace {

// Falls back to the module of the running executable while no application object exists, so a
// bitmap can be loaded that early.
HINSTANCE BitMapInstance() noexcept
{
    return pQLXApp ? pQLXApp->Instance() : GetModuleHandle(nullptr);
}

// Memory contexts and GDI objects made for one drawing, released on every path.
struct ScopedDC {
    // Null after a failed create; the drawing methods test it before they use the context.
    HDC h;
    explicit ScopedDC(HDC hDC) noexcept : h(hDC) {}
    ~ScopedDC() { if (h) DeleteDC(h); }
    // A copy would delete the same handle a second time.
    ScopedDC(const ScopedDC&) = delete;
    ScopedDC& operator=(const ScopedDC&) = delete;
};

struct ScopedObject {
    HGDIOBJ h;
    explicit ScopedObject(HGDIOBJ hObject) noexcept : h(hObject) {}
    // A GDI object should not be deleted while a context still has it selected, so the matching
    // ScopedSelect must end first.
    ~ScopedObject() { if (h) DeleteObject(h); }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;
};

// Selects an object for the scope and puts the previous one back.
struct ScopedSelect {
    HDC hDC;
    HGDIOBJ hOld;
    // SelectObject() returns the object it replaced, which the destructor needs to restore the
    // context.
    ScopedSelect(HDC hContext, HGDIOBJ hObject) noexcept : hDC(hContext), hOld(SelectObject(hContext, hObject)) {}
    // Null means that the selection failed and nothing was replaced.
    ~ScopedSelect() { if (hOld) SelectObject(hDC, hOld); }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
};

} // namespace

// Multiplies before dividing, so precision is lost just once: 33 pixels at base x 8 give 33 * 4 /
// 8 = 16, the fraction dropped. A base of zero gives 0 instead of a division by zero, and the cast
// keeps the low 16 bits.
void QLXBitMapDialogUnits(LONG iWidth, LONG iHeight, int iBaseX, int iBaseY, WORD* pWidth, WORD* pHeight) noexcept
{
    *pWidth = static_cast<WORD>(iBaseX ? iWidth * 4 / iBaseX : 0);
    *pHeight = static_cast<WORD>(iBaseY ? iHeight * 8 / iBaseY : 0);
}

// The name is copied as text, so it must be a real string and not a MAKEINTRESOURCE value.
QLXBitMap::QLXBitMap(const wchar_t* pResourceName) : wName(pResourceName ? pResourceName : L""), bNamed(true)
{
    hBitMap = LoadBitmapW(BitMapInstance(), wName.c_str());
    if (!hBitMap) {
        // Taken before the exception is built, since allocation and string work can change the
        // thread's last error.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXBitMap::QLXBitMap()"), TEXT("Unable to load bitmap: %s"),
                                QLXStringFromW(wName).c_str());
    }
}

// bNamed stays false, so Name() gives null for a bitmap made this way.
QLXBitMap::QLXBitMap(HBITMAP hHandle) noexcept : hBitMap(hHandle) {}

QLXBitMap::~QLXBitMap()
{
    // Logs instead of throwing, because an exception leaving a destructor ends the program.
    if (hBitMap && !DeleteObject(hBitMap))
        QLXErrorLogQuiet(TEXT("QLXBitMap::QLXBitMap()"), TEXT("Unable to delete object: %d, %d"),
                         static_cast<int>(reinterpret_cast<INT_PTR>(hBitMap)), static_cast<int>(GetLastError()));
}

void QLXBitMap::DimensionGet(WORD* pWidth, WORD* pHeight) const
{
    BITMAP bm{};
    if (!GetObject(hBitMap, sizeof(bm), &bm)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXBitMap::DimensionGet()"), TEXT("Unable to get object"));
    }
    // The base units are those of the system font, horizontal in the low word and vertical in the
    // high word. A dialog with another font has other units.
    const LONG lUnits = GetDialogBaseUnits();
    QLXBitMapDialogUnits(bm.bmWidth, bm.bmHeight, LOWORD(lUnits), HIWORD(lUnits), pWidth, pHeight);
}

void QLXBitMap::DimensionGetBits(LONG* pWidth, LONG* pHeight) const
{
    BITMAP bm{};
    if (!GetObject(hBitMap, sizeof(bm), &bm)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXBitMap::DimensionGetBits()"), TEXT("Unable to get bitmap"));
    }
    *pWidth = bm.bmWidth;
    *pHeight = bm.bmHeight;
}

bool QLXBitMap::Draw(HDC hDC, int x, int y, DWORD dwRop) const
{
    ScopedDC mem(CreateCompatibleDC(hDC));
    if (!mem.h) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXBitMap::Draw()"), TEXT("CreateCompatibleDC() error"));
    }
    // Declared after mem, so the bitmap is deselected before the context is deleted.
    ScopedSelect sel(mem.h, hBitMap);
    // Both contexts need the same mapping mode, because BitBlt() takes its sizes in logical units.
    SetMapMode(mem.h, GetMapMode(hDC));
    BITMAP bm{};
    GetObject(hBitMap, sizeof(bm), &bm);
    POINT size{bm.bmWidth, bm.bmHeight};
    // Turns the pixel size into the target's logical units; in MM_TEXT with default origins 32 by
    // 32 stays 32 by 32.
    DPtoLP(hDC, &size, 1);
    POINT origin{0, 0};
    DPtoLP(mem.h, &origin, 1);
    BitBlt(hDC, x, y, size.x, size.y, mem.h, origin.x, origin.y, dwRop);
    return true;
}

bool QLXBitMap::DrawTransparent(HDC hDC, int x, int y, COLORREF crTransparent, DWORD dwRop) const
{
    BITMAP bm{};
    if (!GetObject(hBitMap, sizeof(bm), &bm)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXBitMap::DrawTransparent()"), TEXT("Unable to get object"));
    }
    const int w = bm.bmWidth, h = bm.bmHeight;

    // A memory context holds one bitmap at a time, so the source, the two masks, the composed
    // picture and the saved pixels each need their own.
    ScopedDC dcTemp(CreateCompatibleDC(hDC)), dcBack(CreateCompatibleDC(hDC)), dcObject(CreateCompatibleDC(hDC)),
        dcMem(CreateCompatibleDC(hDC)), dcSave(CreateCompatibleDC(hDC));
    if (!dcTemp.h || !dcBack.h || !dcObject.h || !dcMem.h || !dcSave.h)
        throw new QLXFatalError(TEXT("QLXBitMap::DrawTransparent()"), TEXT("CreateCompatibleDC() error"));
    ScopedSelect selSource(dcTemp.h, hBitMap);
    SetMapMode(dcTemp.h, GetMapMode(hDC));

    // The masks have one bit per pixel. The other two are made compatible with hDC and not with a
    // new memory context, which would give monochrome bitmaps.
    ScopedObject bmBack(CreateBitmap(w, h, 1, 1, nullptr)), bmObject(CreateBitmap(w, h, 1, 1, nullptr)),
        bmMem(CreateCompatibleBitmap(hDC, w, h)), bmSave(CreateCompatibleBitmap(hDC, w, h));
    if (!bmBack.h || !bmObject.h || !bmMem.h || !bmSave.h)
        throw new QLXFatalError(TEXT("QLXBitMap::DrawTransparent()"), TEXT("Unable to create bitmap"));
    // Declared last, so these selections end before the bitmaps and contexts above are deleted.
    ScopedSelect s1(dcBack.h, bmBack.h), s2(dcObject.h, bmObject.h), s3(dcMem.h, bmMem.h), s4(dcSave.h, bmSave.h);
    SetMapMode(dcTemp.h, GetMapMode(hDC));

    // Keep the bitmap's own pixels: the mask steps below overwrite them.
    BitBlt(dcSave.h, 0, 0, w, h, dcTemp.h, 0, 0, SRCCOPY);

    // Mask white where the bitmap has the transparent colour, and its inverse.
    const COLORREF crOld = SetBkColor(dcTemp.h, crTransparent);
    // Copying colour to monochrome turns pixels of the source's background colour white and the
    // others black, which makes this copy the mask.
    BitBlt(dcObject.h, 0, 0, w, h, dcTemp.h, 0, 0, SRCCOPY);
    SetBkColor(dcTemp.h, crOld);
    BitBlt(dcBack.h, 0, 0, w, h, dcObject.h, 0, 0, NOTSRCCOPY);

    // Target area with holes where the bitmap shows, then the bitmap laid over.
    BitBlt(dcMem.h, 0, 0, w, h, hDC, x, y, SRCCOPY);
    // White in the mask keeps the target and black clears it: under a red pixel the target becomes
    // black, under a transparent one it stays.
    BitBlt(dcMem.h, 0, 0, w, h, dcObject.h, 0, 0, SRCAND);
    // Blackens the transparent pixels in the bitmap itself, so that the OR below adds nothing
    // there: red OR black gives red, black OR target gives the target.
    BitBlt(dcTemp.h, 0, 0, w, h, dcBack.h, 0, 0, SRCAND);
    BitBlt(dcMem.h, 0, 0, w, h, dcTemp.h, 0, 0, SRCPAINT);
    BitBlt(hDC, x, y, w, h, dcMem.h, 0, 0, dwRop);

    // Puts the saved pixels back; without this the next drawing would start from the blackened
    // bitmap.
    BitBlt(dcTemp.h, 0, 0, w, h, dcSave.h, 0, 0, SRCCOPY);
    return true;
}

// Composes on a bitmap filled with the system colour. The caller owns the returned object and must
// delete it.
QLXBitMap* QLXBitMap::Transparent(COLORREF crColor, int iSysColor) const
{
    static const TCHAR* const kLocation = TEXT("QLXBitMap::Transparent()");
    BITMAP bm{};
    GetObject(hBitMap, sizeof(bm), &bm);
    const int w = bm.bmWidth, h = bm.bmHeight;

    HDC hDCSource = CreateCompatibleDC(nullptr);
    if (!hDCSource) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to create device context"));
    }
    HDC hDCResult = CreateCompatibleDC(nullptr);
    if (!hDCResult) {
        DeleteDC(hDCSource);
        throw new QLXFatalError(kLocation, TEXT("Unable to create bitmap device context"));
    }
    HBITMAP hResult = nullptr;
    // Holds the reason of a failure until the handles are released, since the throw comes after
    // the cleanup.
    const TCHAR* pFailure = nullptr;
    {
        HDC hScreen = GetDC(nullptr);
        // Made from the screen, because a new memory context holds a monochrome bitmap and would
        // pass that format on.
        hResult = CreateCompatibleBitmap(hScreen, w, h);
        ReleaseDC(nullptr, hScreen);
    }
    if (!hResult) {
        pFailure = TEXT("Unable to create bitmap");
    } else {
        ScopedSelect selSource(hDCSource, hBitMap);
        ScopedSelect selResult(hDCResult, hResult);
        const COLORREF crSys = GetSysColor(iSysColor);
        ScopedObject pen(CreatePen(PS_SOLID, 1, crSys));
        if (!pen.h) {
            pFailure = TEXT("Unable to create pen");
        } else {
            ScopedSelect selPen(hDCResult, pen.h);
            // System colour brushes belong to the system, so this one is selected but not deleted.
            ScopedSelect selBrush(hDCResult, GetSysColorBrush(iSysColor));
            Rectangle(hDCResult, 0, 0, w, h);
            // These colours decide how a monochrome source is turned into colour: set bits white,
            // clear bits black.
            SetBkColor(hDCResult, RGB(255, 255, 255));
            SetTextColor(hDCResult, RGB(0, 0, 0));
            SetBkColor(hDCSource, RGB(255, 255, 255));
            SetTextColor(hDCSource, RGB(0, 0, 0));
            // The three copies leave background AND source. For a background byte 0xC0, white
            // gives 0xC0 ^ 0xFF = 0x3F, AND 0xFF = 0x3F, ^ 0xFF = 0xC0, the background again;
            // black gives 0xC0, then 0, then 0.
            BitBlt(hDCResult, 0, 0, w, h, hDCSource, 0, 0, SRCINVERT);
            BitBlt(hDCResult, 0, 0, w, h, hDCSource, 0, 0, SRCAND);
            BitBlt(hDCResult, 0, 0, w, h, hDCSource, 0, 0, SRCINVERT);
            // The value serves as a switch, so RGB(0, 0, 0) means no grey step.
            if (crColor != 0) {
                // White where the source is black, tinted grey-text, laid over the result.
                HDC hDCMask = CreateCompatibleDC(hDCResult);
                HBITMAP hMask = CreateCompatibleBitmap(hDCResult, w, h);
                if (hDCMask && hMask) {
                    ScopedSelect selMask(hDCMask, hMask);
                    PatBlt(hDCMask, 0, 0, w, h, BLACKNESS);
                    BitBlt(hDCMask, 0, 0, w, h, hDCSource, 0, 0, NOTSRCCOPY);
                    ScopedSelect selGrey(hDCMask, GetSysColorBrush(COLOR_GRAYTEXT));
                    PatBlt(hDCMask, 0, 0, w, h, 0x00A000C9); // PATAND: mask AND grey-text field
                    BitBlt(hDCResult, 0, 0, w, h, hDCMask, 0, 0, SRCPAINT);
                }
                // Comes after the inner block, whose end deselects the mask.
                if (hMask) DeleteObject(hMask);
                if (hDCMask) DeleteDC(hDCMask);
            }
        }
    }
    // Wrap first so the result is deleted once, whatever fails after.
    std::unique_ptr<QLXBitMap> pResult(hResult && !pFailure ? new QLXBitMap(hResult) : nullptr);
    // On failure no object has taken over the handle, so it is deleted here.
    if (hResult && pFailure)
        DeleteObject(hResult);
    const bool bSourceDeleted = DeleteDC(hDCSource) != 0;
    const bool bResultDeleted = DeleteDC(hDCResult) != 0;
    // The first failure is reported ahead of any trouble in the cleanup.
    if (pFailure)
        throw new QLXFatalError(kLocation, pFailure);
    if (!bSourceDeleted)
        throw new QLXFatalError(kLocation, TEXT("Unable to delete DC"));
    if (!bResultDeleted)
        throw new QLXFatalError(kLocation, TEXT("Unable to delete hDCBitMap"));
    return pResult.release();
}

QLXImageList::QLXImageList(int iImageWidth, int iImageHeight) : iWidth(iImageWidth), iHeight(iImageHeight)
{
    // ILC_COLOR keeps no mask, so a background has to be part of the pixels, as Transparent()
    // makes it.
    hImageList = ImageList_Create(iWidth, iHeight, ILC_COLOR, 1, 0);
    if (!hImageList) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXImageList::QLXImageList()"), TEXT("Unable to create image list: %d"),
                                e.Int());
    }
}

QLXImageList::~QLXImageList()
{
    if (hImageList && !ImageList_Destroy(hImageList))
        QLXErrorLogQuiet(TEXT("QLXImageList::~QLXImageList()"), TEXT("Unable to delete image list: %d"),
                         static_cast<int>(GetLastError()));
}

void QLXImageList::BitMapAdd(const QLXBitMap& bitMap, const TCHAR* pLocation, const TCHAR* pName)
{
    // A bitmap wider than one image is cut into several: 48 pixels in a list of width 16 add
    // three. The list copies the pixels, so the caller may delete the bitmap afterwards.
    if (ImageList_Add(hImageList, bitMap.Handle(), nullptr) < 0)
        throw new QLXFatalError(pLocation, TEXT("Unable to add bit-map to list: %s"), pName);
}

void QLXImageList::BitMapAdd(const wchar_t* pResourceName)
{
    QLXBitMap bitMap(pResourceName);
    BitMapAdd(bitMap, TEXT("QLXImageList::BitMapAdd()"), QLXStringFromW(pResourceName).c_str());
}

void QLXImageList::BitMapAddTransparent(const wchar_t* pResourceName, COLORREF crColor, int iSysColor)
{
    QLXBitMap bitMap(pResourceName);
    // Holds the recoloured bitmap so that it is deleted even when BitMapAdd() throws.
    std::unique_ptr<QLXBitMap> pTransparent(bitMap.Transparent(crColor, iSysColor));
    BitMapAdd(*pTransparent, TEXT("QLXImageList::BitMapAddTransparent()"), QLXStringFromW(pResourceName).c_str());
}
