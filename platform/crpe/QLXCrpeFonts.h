// The standard Type 1 fonts the print-engine stand-in draws with: Helvetica,
// Times and Courier, each plain, bold, italic and bold italic, their widths
// in WinAnsiEncoding order (thousandths of the size), written at build time
// from the fonts' AFM files.
#pragma once

#include <string>
#include <string_view>

// Font index: family * 4 + bold + italic * 2.
enum QLXCrpeFamily { kQLXCrpeHelvetica = 0, kQLXCrpeTimes = 1, kQLXCrpeCourier = 2 };

extern const unsigned short kQLXCrpeWidths[12][256];

inline int QLXCrpeFontIndex(int iFamily, bool bBold, bool bItalic) noexcept
{
    return iFamily * 4 + (bBold ? 1 : 0) + (bItalic ? 2 : 0);
}

// The PDF name of a font index ("Helvetica-BoldOblique").
inline const char* QLXCrpeFontName(int iFont) noexcept
{
    static const char* const kNames[12] = {
        "Helvetica",   "Helvetica-Bold",   "Helvetica-Oblique",   "Helvetica-BoldOblique",
        "Times-Roman", "Times-Bold",       "Times-Italic",        "Times-BoldItalic",
        "Courier",     "Courier-Bold",     "Courier-Oblique",     "Courier-BoldOblique"};
    return iFont >= 0 && iFont < 12 ? kNames[iFont] : kNames[0];
}

// The width in points of a text (UTF-8) in the font at the size: with the
// standard font's widths when all of it is WinAnsi, else as its TrueType
// faces print it (QLXCrpeTrueType.h).
double QLXCrpeTextWidthOf(int iFont, std::string_view s, double dSize);

inline double QLXCrpeTextWidth(int iFont, const std::string& s, double dSize)
{
    const unsigned short* w = kQLXCrpeWidths[iFont >= 0 && iFont < 12 ? iFont : 0];
    unsigned long n = 0;
    for (unsigned char c : s) {
        if (c >= 0x80)
            return QLXCrpeTextWidthOf(iFont, s, dSize);
        n += w[c];
    }
    return static_cast<double>(n) * dSize / 1000.0;
}
