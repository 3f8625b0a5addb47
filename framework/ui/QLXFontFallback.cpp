/*
 * Finds a font that can show characters the selected one lacks. For counts the missing glyphs,
 * tries each face of a fixed list at the same size and style, and answers the best. Fonts made on
 * the way are kept in vMade until Drop, so the caller must not delete the one it gets.
 */
#include "framework/ui/QLXFontFallback.h"

#include <cstring>

QLXFontFallback::~QLXFontFallback()
{
    Drop();
}

void QLXFontFallback::Drop() noexcept
{
    for (Made& m : vMade)
        ::DeleteObject(m.hFont);
    vMade.clear();
}

const std::vector<std::wstring>& QLXFontFallback::Faces()
{
    // Uniscribe's own face for Latin, Greek and Cyrillic first: what the edit
    // controls draw such a text in.
    static const std::vector<std::wstring> v = {L"Microsoft Sans Serif", L"Segoe UI", L"Arial Unicode MS",
                                                L"Lucida Sans Unicode"};
    return v;
}

int QLXFontFallback::Missing(HDC hDC, const std::wstring& tText)
{
    if (tText.empty())
        return 0;
    std::vector<WORD> vGlyphs(tText.size());
    // The -1 means that the count is unknown; For gives up when it comes from the selected font
    // and passes over a fallback that yields it.
    if (::GetGlyphIndicesW(hDC, tText.c_str(), static_cast<int>(tText.size()), vGlyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return -1;
    int iMissing = 0;
    for (size_t i = 0; i < tText.size(); ++i) {
        const wchar_t c = tText[i];
        // Controls and the halves of a pair have no glyph of their own.
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        if (vGlyphs[i] == 0xFFFF)
            ++iMissing;
    }
    return iMissing;
}

HFONT QLXFontFallback::Font(const LOGFONTW& rLike, const std::wstring& tFace)
{
    LOGFONTW lf = rLike;
    // The original font's character set could make GDI choose another face than the one named.
    lf.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(lf.lfFaceName, tFace.c_str(), LF_FACESIZE);
    // Each distinct font is created once; the whole structure is compared, so another height or
    // weight makes a new entry.
    for (const Made& m : vMade)
        if (std::memcmp(&m.tFont, &lf, sizeof(LOGFONTW)) == 0)
            return m.hFont;
    HFONT h = ::CreateFontIndirectW(&lf);
    if (h != nullptr)
        vMade.push_back(Made{lf, h});
    return h;
}

HFONT QLXFontFallback::For(HDC hDC, const TCHAR* pText)
{
    if (hDC == nullptr || pText == nullptr)
        return nullptr;
    const std::wstring tText = QLXStringToW(pText);
    bool bPlain = true;
    for (wchar_t c : tText)
        bPlain = bPlain && c < 0x80;
    // Pure ASCII text is answered without asking GDI for glyphs.
    if (bPlain)
        return nullptr;
    int iBest = Missing(hDC, tText);
    if (iBest <= 0)
        return nullptr;
    HGDIOBJ hSelected = ::GetCurrentObject(hDC, OBJ_FONT);
    LOGFONTW lf{};
    if (hSelected == nullptr || ::GetObjectW(hSelected, sizeof(LOGFONTW), &lf) == 0)
        return nullptr;
    HFONT hBest = nullptr;
    for (const std::wstring& tFace : Faces()) {
        HFONT h = Font(lf, tFace);
        if (h == nullptr)
            continue;
        ::SelectObject(hDC, h);
        const int iMissing = Missing(hDC, tText);
        ::SelectObject(hDC, hSelected);
        // Only a strict improvement counts, so the earlier face wins a tie: with 5 missing at
        // first and faces lacking 2, 2 and 0, the first and then the third are taken. Null is
        // answered when no face improves.
        if (iMissing >= 0 && iMissing < iBest) {
            iBest = iMissing;
            hBest = h;
            if (iBest == 0)
                break;
        }
    }
    return hBest;
}
