/*
 * Checks bitmaps and image lists by drawing small pictures and reading single pixels back. One
 * helper paints a screen-compatible bitmap from rows of characters, and the other reads a pixel
 * through a memory device context of its own, so the bitmap it is given must not be selected
 * elsewhere at that moment. Handles given to a QLXBitMap are deleted by it, while the contexts,
 * brushes and targets a test makes itself are released by the test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/QLXTestSupport.h"
#include "framework/files/QLXBitMap.h"

namespace {

// A screen-compatible bitmap painted from a picture: '#' black, '.' white, 'r' red.
HBITMAP MakeBitmap(const char* const* pRows, int w, int h)
{
    HDC hScreen = GetDC(nullptr);
    // The bitmap is made from the screen's context because a fresh memory context holds a
    // monochrome bitmap, and one compatible with that would lose the red.
    HBITMAP hBm = CreateCompatibleBitmap(hScreen, w, h);
    HDC hDC = CreateCompatibleDC(hScreen);
    HGDIOBJ hOld = SelectObject(hDC, hBm);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = pRows[y][x];
            SetPixel(hDC, x, y, c == '#' ? RGB(0, 0, 0) : c == 'r' ? RGB(255, 0, 0) : RGB(255, 255, 255));
        }
    // A bitmap can be selected into one context at a time, so it is let go here, before the caller
    // takes it over and selects it again.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    ReleaseDC(nullptr, hScreen);
    return hBm;
}

COLORREF PixelOf(HBITMAP hBm, int x, int y)
{
    HDC hDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hDC, hBm);
    const COLORREF c = GetPixel(hDC, x, y);
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    return c;
}

const char* const kIcon[] = {"#..", ".#."};

} // namespace

TEST(QLXBitMap, DialogUnitsOfPixels)
{
    WORD w = 0, h = 0;
    // A unit is a quarter of the base width and an eighth of the base height: 40*4/8 = 20 and
    // 20*8/16 = 10. In the next call 41*4/8 = 20.5 and 23*8/16 = 11.5 lose their halves.
    QLXBitMapDialogUnits(40, 20, 8, 16, &w, &h);
    EXPECT_EQ(20, w);
    EXPECT_EQ(10, h);
    QLXBitMapDialogUnits(41, 23, 8, 16, &w, &h); // integer division
    EXPECT_EQ(20, w);
    EXPECT_EQ(11, h);

    QLXBitMap bitMap(CreateBitmap(40, 20, 1, 1, nullptr));
    LONG iw = 0, ih = 0;
    bitMap.DimensionGetBits(&iw, &ih);
    EXPECT_EQ(40, iw);
    EXPECT_EQ(20, ih);
    const LONG lUnits = GetDialogBaseUnits();
    bitMap.DimensionGet(&w, &h);
    EXPECT_EQ(40 * 4 / LOWORD(lUnits), w);
    EXPECT_EQ(20 * 8 / HIWORD(lUnits), h);
}

TEST(QLXBitMap, FailuresNameTheirOperation)
{
    EXPECT_EQ(QLXString(TEXT("QLXBitMap::QLXBitMap()|Unable to load bitmap: NOSUCHBITMAP")),
              QLXTestThrown([] { QLXBitMap b(L"NOSUCHBITMAP"); }, TEXT("")));
    QLXImageList list(16, 16);
    EXPECT_EQ(QLXString(TEXT("QLXBitMap::QLXBitMap()|Unable to load bitmap: NOSUCH")),
              QLXTestThrown([&] { list.BitMapAdd(L"NOSUCH"); }, TEXT("")));
    QLXBitMap none(static_cast<HBITMAP>(nullptr));
    WORD w, h;
    EXPECT_EQ(QLXString(TEXT("QLXBitMap::DimensionGet()|Unable to get object")),
              QLXTestThrown([&] { none.DimensionGet(&w, &h); }, TEXT("")));
}

TEST(QLXBitMap, TakenOverHandleIsDeletedByItsOwner)
{
    // The inner block destroys the QLXBitMap, and GetObject returning 0 then shows that the handle
    // went with it.
    HBITMAP hBm = CreateBitmap(4, 4, 1, 1, nullptr);
    { QLXBitMap bitMap(hBm); EXPECT_EQ(hBm, bitMap.Handle()); EXPECT_EQ(nullptr, bitMap.Name()); }
    BITMAP bm;
    EXPECT_EQ(0, GetObject(hBm, sizeof(bm), &bm)); // gone
}

TEST(QLXBitMap, DrawTransparentLeavesTheTargetWhereTheColourIs)
{
    const char* const rows[] = {"#r.", "r#r"};
    QLXBitMap bitMap(MakeBitmap(rows, 3, 2));
    HDC hScreen = GetDC(nullptr);
    HDC hDC = CreateCompatibleDC(hScreen);
    HBITMAP hTarget = CreateCompatibleBitmap(hScreen, 6, 4);
    ReleaseDC(nullptr, hScreen);
    HGDIOBJ hOld = SelectObject(hDC, hTarget);
    HBRUSH hGreen = CreateSolidBrush(RGB(0, 128, 0));
    RECT rc{0, 0, 6, 4};
    FillRect(hDC, &rc, hGreen);
    DeleteObject(hGreen);

    EXPECT_TRUE(bitMap.DrawTransparent(hDC, 1, 1, RGB(255, 0, 0)));
    const COLORREF g = RGB(0, 128, 0), k = RGB(0, 0, 0), wh = RGB(255, 255, 255);
    // Drawn at (1, 1), the picture's first row gives black, the green left standing, and white;
    // its second row gives green, black, green. The rim shows that nothing is painted outside the
    // 3 by 2 pixels.
    const COLORREF expected[4][6] = {
        {g, g, g, g, g, g},
        {g, k, g, wh, g, g},
        {g, g, k, g, g, g},
        {g, g, g, g, g, g},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(expected[y][x], GetPixel(hDC, x, y)) << x << "," << y;

    // The source keeps its own pixels.
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(bitMap.Handle(), 1, 0));
    EXPECT_TRUE(bitMap.Draw(hDC, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(hDC, 1, 0));
    SelectObject(hDC, hOld);
    DeleteObject(hTarget);
    DeleteDC(hDC);
}

TEST(QLXBitMap, TransparentShowsTheSystemColour)
{
    QLXBitMap source(MakeBitmap(kIcon, 3, 2));
    struct Case { COLORREF crColor; COLORREF crBlack; };
    // crColor 0 leaves the black pixels black, and the other value turns them into the system's
    // grey text colour; white becomes the button face in both.
    const Case cases[] = {
        {0, RGB(0, 0, 0)},
        {RGB(1, 1, 1), GetSysColor(COLOR_GRAYTEXT)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QLXBitMap> p(source.Transparent(c.crColor, COLOR_BTNFACE));
        LONG w = 0, h = 0;
        p->DimensionGetBits(&w, &h);
        EXPECT_EQ(3, w);
        EXPECT_EQ(2, h);
        EXPECT_EQ(c.crBlack, PixelOf(p->Handle(), 0, 0)) << c.crColor;
        EXPECT_EQ(c.crBlack, PixelOf(p->Handle(), 1, 1)) << c.crColor;
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelOf(p->Handle(), 1, 0)) << c.crColor;
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelOf(p->Handle(), 2, 1)) << c.crColor;
    }
}

TEST(QLXImageList, ImagesOfTheListsSize)
{
    const int sizes[][2] = {{16, 16}, {32, 32}, {16, 15}};
    for (const auto& s : sizes) {
        QLXImageList list(s[0], s[1]);
        ASSERT_NE(nullptr, list.Handle());
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list.Handle(), &cx, &cy);
        EXPECT_EQ(s[0], cx);
        EXPECT_EQ(s[1], cy);
        // Twice the list's width, so a count of 2 shows that the strip is cut by that width.
        QLXBitMap bitMap(CreateBitmap(s[0] * 2, s[1], 1, 1, nullptr));
        list.BitMapAdd(bitMap, TEXT("here"), TEXT("two"));
        EXPECT_EQ(2, ImageList_GetImageCount(list.Handle())); // a strip of two images
    }
}
