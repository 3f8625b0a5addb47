// GDI bitmaps and common-controls image lists.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <string>

#include "framework/core/QLXString.h"

// Pixels to dialog-template units: width * 4 / base x and height * 8 / base y.
void QLXBitMapDialogUnits(LONG iWidth, LONG iHeight, int iBaseX, int iBaseY, WORD* pWidth, WORD* pHeight) noexcept;

class QLXBitMap {
public:
    // Loads the bitmap resource of that name from the program's module.
    explicit QLXBitMap(const wchar_t* pResourceName);
    // Takes over the handle; the object deletes it.
    explicit QLXBitMap(HBITMAP hBitMap) noexcept;
    virtual ~QLXBitMap();
    QLXBitMap(const QLXBitMap&) = delete;
    QLXBitMap& operator=(const QLXBitMap&) = delete;

    HBITMAP Handle() const noexcept { return hBitMap; }
    const wchar_t* Name() const noexcept { return bNamed ? wName.c_str() : nullptr; }

    // Size in dialog-template units.
    void DimensionGet(WORD* pWidth, WORD* pHeight) const;
    // Size in pixels.
    void DimensionGetBits(LONG* pWidth, LONG* pHeight) const;

    bool Draw(HDC hDC, int x, int y, DWORD dwRop = SRCCOPY) const;
    // Pixels of crTransparent leave the target unchanged.
    bool DrawTransparent(HDC hDC, int x, int y, COLORREF crTransparent, DWORD dwRop = SRCCOPY) const;

    // A new bitmap whose white pixels show the system colour iSysColor; with a
    // non-zero crColor the black pixels show the grey-text colour.
    QLXBitMap* Transparent(COLORREF crColor, int iSysColor) const;

private:
    std::wstring wName;
    bool bNamed = false;
    HBITMAP hBitMap = nullptr;
};

class QLXImageList {
public:
    QLXImageList(int iWidth, int iHeight);
    virtual ~QLXImageList();
    QLXImageList(const QLXImageList&) = delete;
    QLXImageList& operator=(const QLXImageList&) = delete;

    void BitMapAdd(const wchar_t* pResourceName);
    void BitMapAddTransparent(const wchar_t* pResourceName, COLORREF crColor, int iSysColor);
    // Adds a bitmap the caller keeps (resource-free callers and tests).
    void BitMapAdd(const QLXBitMap& bitMap, const TCHAR* pLocation, const TCHAR* pName);

    HIMAGELIST Handle() const noexcept { return hImageList; }
    int Width() const noexcept { return iWidth; }
    int Height() const noexcept { return iHeight; }

private:
    int iWidth;
    int iHeight;
    HIMAGELIST hImageList = nullptr;
};
