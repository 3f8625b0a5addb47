/*
 * Checks helpers of the dialog module: drawing a cell's text shortened to its width, small
 * character and counting functions, and finding a window by its class. Drawing is judged by
 * comparison: the helper paints on one memory surface, the test paints the expected text on a
 * second one of the same size, and all pixels must agree. The window search runs from a callback
 * inside a modal dialog, because the windows it looks for exist only while that dialog is open.
 */
#include <cstring>
#include <vector>

#include "framework/ui/QLXDlgModule.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_module_test {

class ModuleTest : public UiTest {};

// A memory drawing surface with a fixed-pitch font, so that every character
// has the same width and the expected cut is plain arithmetic.
class Surface {
public:
    Surface(int cx, int cy) : iWidth(cx), iHeight(cy)
    {
        hDC = ::CreateCompatibleDC(nullptr);
        BITMAPINFO tInfo{};
        tInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        tInfo.bmiHeader.biWidth = cx;
        // A negative height makes the bitmap top-down, so the first DWORD is the top left pixel.
        // At 32 bits a pixel fills one DWORD and rows need no padding, which Pixels relies on.
        tInfo.bmiHeader.biHeight = -cy;
        tInfo.bmiHeader.biPlanes = 1;
        tInfo.bmiHeader.biBitCount = 32;
        // pBits points into memory that belongs to the bitmap; it goes away with DeleteObject and
        // must not be freed separately.
        hBitmap = ::CreateDIBSection(hDC, &tInfo, DIB_RGB_COLORS, reinterpret_cast<void**>(&pBits), nullptr, 0);
        hOldBitmap = ::SelectObject(hDC, hBitmap);
        // The negative height asks for a character height rather than a cell height. Without
        // antialiasing, text pixels are plain foreground or background.
        hFont = ::CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN,
                             TEXT("Courier New"));
        hOldFont = ::SelectObject(hDC, hFont);
        ::SetBkColor(hDC, RGB(255, 255, 255));
        ::SetTextColor(hDC, RGB(0, 0, 0));
        // The grey ground differs from the white text background, so a pixel painted outside the
        // cell, or one left unpaintd inside it, shows up in the comparison.
        RECT r{0, 0, cx, cy};
        ::FillRect(hDC, &r, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    }
    // The old font and bitmap are selected back first, because GDI objects should not be deleted
    // while a device context still holds them.
    ~Surface()
    {
        ::SelectObject(hDC, hOldFont);
        ::SelectObject(hDC, hOldBitmap);
        ::DeleteObject(hFont);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hDC);
    }
    int CharWidth() const
    {
        SIZE s{};
        ::GetTextExtentPoint32(hDC, TEXT("M"), 1, &s);
        return s.cx;
    }
    // GDI may hold drawing calls back in a batch, so they are flushed before the bitmap's memory
    // is read directly. The result is a copy.
    std::vector<DWORD> Pixels() const
    {
        ::GdiFlush();
        return std::vector<DWORD>(pBits, pBits + static_cast<size_t>(iWidth) * iHeight);
    }

    HDC hDC = nullptr;
    int iWidth, iHeight;

private:
    HBITMAP hBitmap = nullptr;
    HGDIOBJ hOldBitmap = nullptr;
    HFONT hFont = nullptr;
    HGDIOBJ hOldFont = nullptr;
    DWORD* pBits = nullptr;
};

} // namespace qlx_dlg_module_test

using namespace qlx_dlg_module_test;

TEST_F(ModuleTest, CellTextIsShortenedWithEllipsesAtTheLeftOrRightEnd)
{
    struct Case {
        const char* pName;
        const TCHAR* pText;
        int iCellChars; // cell width in characters of the fixed font
        bool bRight;
        const TCHAR* pShown;
    };
    // In a cell of 8 characters the dots take 3 and leave 5 for text: "abcde..." or, with bRight,
    // "...hijkl". In a cell of 2 not even the dots fit; they are still drawn, clipped at the
    // cell's edge.
    const Case cases[] = {
        {"fits left", TEXT("abcdef"), 10, false, TEXT("abcdef")},
        {"fits right", TEXT("abcdef"), 10, true, TEXT("abcdef")},
        {"cut at the end", TEXT("abcdefghijkl"), 8, false, TEXT("abcde...")},
        {"cut at the beginning", TEXT("abcdefghijkl"), 8, true, TEXT("...hijkl")},
        {"only ellipses", TEXT("abcdefghijkl"), 2, false, TEXT("...")},
        {"empty", TEXT(""), 4, true, TEXT("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        Surface actual(200, 20), expected(200, 20);
        int w = actual.CharWidth();
        ASSERT_GT(w, 0);
        RECT cell{10, 2, 10 + c.iCellChars * w, 18};
        DisplayListViewItem(actual.hDC, c.pText, &cell, c.bRight);

        // The same cell drawn directly with the text it should show.
        int n = static_cast<int>(_tcslen(c.pShown));
        SIZE s{};
        ::GetTextExtentPoint32(expected.hDC, c.pShown, n, &s);
        // Text on the left starts 2 pixels inside the cell, text on the right ends flush with its
        // edge. Eight characters in an 8-character cell therefore lose their last 2 pixels to
        // clipping on the left-aligned side.
        int x = c.bRight ? cell.right - s.cx : cell.left + 2;
        ::ExtTextOut(expected.hDC, x, cell.top + 1, ETO_CLIPPED | ETO_OPAQUE, &cell, c.pShown, static_cast<UINT>(n),
                     nullptr);
        EXPECT_TRUE(actual.Pixels() == expected.Pixels());
    }
}

TEST_F(ModuleTest, SmallHelpers)
{
    EXPECT_TRUE(QLXDlgIsDigit(TEXT('0')));
    EXPECT_TRUE(QLXDlgIsDigit(TEXT('9')));
    EXPECT_FALSE(QLXDlgIsDigit(TEXT('a')));
    // The slash has the code just below '0', so this checks the lower bound of the range.
    EXPECT_FALSE(QLXDlgIsDigit(TEXT('/')));
    // The text has 13 characters, 3 of them ampersands. Both of the doubled pair are left out as
    // well, which gives 10.
    EXPECT_EQ(QLXDlgCountNoAmpersand(TEXT("&File && more")), 10u);
    EXPECT_EQ(QLXDlgCountNoAmpersand(nullptr), 0u);
    // Multiples of four stay as they are and the rest go up: 0 gives 0, 1 gives 4, 5 gives 8.
    for (size_t i : {0u, 1u, 3u, 4u, 5u, 8u})
        EXPECT_EQ(QLXDlgRoundUp4(i), (i + 3) / 4 * 4);
}

TEST_F(ModuleTest, FindsAWindowOfTheThreadByClassAlsoInsideDialogs)
{
    TCHAR value[4] = TEXT("v");
    TestDlg dlg(TEXT("Finder"));
    dlg.Add(0, 0, new TestEdit(value, QLXCount(value)));
    auto* pOk = new TestButton(TEXT("OK"));
    dlg.Add(1, 0, pOk);
    // hMissing starts as a non-null value, so the null expected at the end proves that the search
    // ran and found nothing.
    HWND hFoundDialog = nullptr, hFoundButton = nullptr, hMissing = reinterpret_cast<HWND>(1);
    // The callback runs while Run is still inside the dialog, and its click on OK is what lets Run
    // return IDOK.
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        hFoundDialog = QLXDlgFindWindowByClass(TEXT("#32770"), TEXT(""));
        hFoundButton = QLXDlgFindWindowByClass(TEXT("qlxbutton"), nullptr);
        hMissing = QLXDlgFindWindowByClass(TEXT("qlxnosuchclass"), nullptr);
        EXPECT_EQ(hFoundDialog, hWnd);
        EXPECT_EQ(hFoundButton, pOk->Handle());
        pOk->Click(hWnd);
    });
    EXPECT_EQ(dlg.Run(), IDOK);
    EXPECT_EQ(hMissing, nullptr);
}
