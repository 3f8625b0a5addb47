// The TrueType faces the print-engine stand-in prints a text through when
// WinAnsi cannot carry it: each family's face on this machine (Arial, Times
// New Roman and Courier New; DejaVu where Wine maps them), read through GDI
// (GetFontData), and for a character the family's face lacks the first face
// on the machine that has it.  A character that no face has prints as the
// replacement character U+FFFD (or '?' where no face has that either).
// The preview draws such texts with the same faces at the same places, and
// the PDF embeds subsets of them.  Faces are read once and kept until
// QLXCrpeFacesReset; every function may be called from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A stretch of a text printed with one face.
struct QLXCrpeRun {
    int iFace = -1;
    // The characters as printed, their glyphs in the face and their advances in thousandths of the size.
    std::u32string sChars;
    std::vector<unsigned short> vGlyphs;
    std::vector<int> vWidths;
};

// What the PDF and the preview need to know of a face.
struct QLXCrpeFaceInfo {
    std::wstring tFace;
    bool bBold = false;
    bool bItalic = false;
    // The PostScript name without blanks ("DejaVuSans-Bold").
    std::string sName;
    int vBox[4] = {0, 0, 0, 0};
    int iAscent = 0, iDescent = 0, iCapHeight = 0, iItalicAngle = 0;
    bool bFixed = false;
    bool bSerif = false;
};

// The runs of a text in the font (QLXCrpeFonts.h index); a text that is
// all WinAnsi is better printed with the standard fonts.
std::vector<QLXCrpeRun> QLXCrpeRuns(int iFont, std::string_view s);
// One character's advance in thousandths of the size, as QLXCrpeRuns prints it.
int QLXCrpeUnicodeWidth(int iFont, char32_t c);
// The width in points of a text as QLXCrpeRuns prints it.
double QLXCrpeUnicodeTextWidth(int iFont, std::string_view s, double dSize);
QLXCrpeFaceInfo QLXCrpeFaceOf(int iFace);
// The glyphs a subset of the used glyphs holds: glyph 0, the used ones and
// the parts of composite ones, in increasing order (the subset's glyph i is vResult[i]).
std::vector<unsigned short> QLXCrpeSubsetGlyphs(int iFace, const std::vector<unsigned short>& vUsed);
// The TrueType file of those glyphs, renumbered in their order; empty when the face cannot be read.
std::string QLXCrpeSubset(int iFace, const std::vector<unsigned short>& vGlyphs);
// True when some face on the machine has the character.
bool QLXCrpeHasGlyph(char32_t c);
// Forgets every face read (the engine's last close).
void QLXCrpeFacesReset();
