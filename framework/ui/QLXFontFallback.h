// A face for a text the selected font cannot draw whole.
//
// A face draws a box for each character it lacks unless the system links it
// to another face (font linking).  The edit controls escape that through
// Uniscribe's fallback, which draws such a text in another face ("Microsoft
// Sans Serif" for Latin, Greek and Cyrillic; under Wine whatever that name
// maps to, DejaVu Sans here); controls that draw with plain text output (the
// tree, for one) do not, and under Wine Tahoma has no "ễ", "ị", "ầ" or "ứ".
// QLXFontFallback gives, for a text, a font like the one selected in the
// device context (its height, weight, slant) in the first of the fallback
// faces that lacks fewer of the text's characters, and owns the fonts it made.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/core/QLXStr.h"

class QLXFontFallback {
public:
    QLXFontFallback() = default;
    ~QLXFontFallback();
    QLXFontFallback(const QLXFontFallback&) = delete;
    QLXFontFallback& operator=(const QLXFontFallback&) = delete;

    // The font to select in hDC for the text, or null when the selected font
    // draws every character of it or no fallback face lacks fewer (a text no
    // font of the machine has, such as CJK without a CJK font, keeps its face).
    HFONT For(HDC hDC, const TCHAR* pText);
    // Deletes the fonts made; none of them may be selected in a device context.
    void Drop() noexcept;
    size_t FontsMade() const noexcept { return vMade.size(); }

    // How many characters of the text the font selected in hDC lacks; -1
    // when it cannot tell.
    static int Missing(HDC hDC, const std::wstring& tText);
    // The faces tried, in order.
    static const std::vector<std::wstring>& Faces();

private:
    struct Made {
        LOGFONTW tFont;
        HFONT hFont;
    };
    HFONT Font(const LOGFONTW& rLike, const std::wstring& tFace);
    std::vector<Made> vMade;
};
