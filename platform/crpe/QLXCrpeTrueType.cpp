/*
 * Finds, for a font index and a code point, a TrueType face on the machine that can print it, and
 * builds reduced font files from such faces. One shared Faces object holds the loaded faces, the
 * cache of resolved characters and the list of fallback names, with a mutex taken by its public
 * methods. Text goes through QLXCrpeRuns, which yields face indices, glyphs and widths; the glyphs
 * used then go to QLXCrpeSubsetGlyphs, and its result to QLXCrpeSubset. A face index is a position
 * in the list of loaded faces, so it holds until QLXCrpeFacesReset. Font tables are read through
 * GDI into strings and parsed as big-endian numbers.
 */
#include "platform/crpe/QLXCrpeTrueType.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpeText.h"

namespace {

// Reads a big-endian number, or 0 when it would run past the end. The table parsers rely on this:
// a bad offset in a font gives zeros instead of a read outside the string.
unsigned U16(const std::string& s, size_t i) noexcept
{
    return i + 2 <= s.size() ? (static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1]) : 0;
}

int S16(const std::string& s, size_t i) noexcept
{
    return static_cast<short>(static_cast<unsigned short>(U16(s, i)));
}

unsigned long U32(const std::string& s, size_t i) noexcept
{
    return (static_cast<unsigned long>(U16(s, i)) << 16) | U16(s, i + 2);
}

// Overwrites two bytes in place; unlike U16 it checks no bounds, so the caller must know that i +
// 1 lies inside the string.
void Put16(std::string& s, size_t i, unsigned v)
{
    s[i] = static_cast<char>((v >> 8) & 0xFF);
    s[i + 1] = static_cast<char>(v & 0xFF);
}

void Add16(std::string& s, unsigned v)
{
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

void Add32(std::string& s, unsigned long v)
{
    Add16(s, static_cast<unsigned>(v >> 16));
    Add16(s, static_cast<unsigned>(v & 0xFFFF));
}

// GetFontData wants the first letter of the tag in the lowest byte, so "glyf" becomes 0x66796C67,
// the reverse of the byte order inside the font file.
DWORD Tag(const char* p) noexcept
{
    return static_cast<DWORD>(static_cast<unsigned char>(p[0])) | (static_cast<DWORD>(static_cast<unsigned char>(p[1])) << 8) |
           (static_cast<DWORD>(static_cast<unsigned char>(p[2])) << 16) |
           (static_cast<DWORD>(static_cast<unsigned char>(p[3])) << 24);
}

// A face selected into a memory device context of its own.
class Selected {
public:
    // Any early return leaves bOk false, and the destructor releases whatever was created up to
    // then. Callers must test Ok() before they read tables.
    Selected(const std::wstring& tFace, bool bBold, bool bItalic)
    {
        hdc = CreateCompatibleDC(nullptr);
        // LF_FACESIZE counts the closing null, so a name of that length would be cut and could
        // match a different face.
        if (hdc == nullptr || tFace.size() >= LF_FACESIZE)
            return;
        LOGFONTW lf{};
        lf.lfHeight = -1000;
        lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = bItalic ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        lstrcpynW(lf.lfFaceName, tFace.c_str(), LF_FACESIZE);
        hFont = CreateFontIndirectW(&lf);
        if (hFont == nullptr)
            return;
        hOld = SelectObject(hdc, hFont);
        wchar_t a[LF_FACESIZE] = {};
        // GDI silently substitutes another font when the requested one is missing, so the name it
        // really selected is compared with the request. The glyf table must exist as well, because
        // the subset is built from TrueType outlines and not from CFF ones.
        bOk = GetTextFaceW(hdc, LF_FACESIZE, a) > 0 && lstrcmpiW(a, tFace.c_str()) == 0 &&
              GetFontData(hdc, Tag("glyf"), 0, nullptr, 0) != GDI_ERROR;
    }
    ~Selected()
    {
        // The old font goes back first, since a font must not be deleted while it is selected into
        // a device context.
        if (hOld != nullptr)
            SelectObject(hdc, hOld);
        if (hFont != nullptr)
            DeleteObject(hFont);
        if (hdc != nullptr)
            DeleteDC(hdc);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

    bool Ok() const noexcept { return bOk; }

    // The whole table, empty when the face has none.
    std::string Table(const char* pTag) const
    {
        // With no buffer GetFontData returns the table's size; the second call then has to deliver
        // exactly that many bytes.
        const DWORD n = GetFontData(hdc, Tag(pTag), 0, nullptr, 0);
        if (n == GDI_ERROR || n == 0)
            return std::string();
        std::string s(n, '\0');
        if (GetFontData(hdc, Tag(pTag), 0, s.data(), n) != n)
            return std::string();
        return s;
    }

private:
    HDC hdc = nullptr;
    HFONT hFont = nullptr;
    HGDIOBJ hOld = nullptr;
    bool bOk = false;
};

// One loaded face: its tables as raw bytes and the values parsed from them. The caller fills in
// name and style in info, then calls Read; the lookup and metric methods count on its success. The
// outline tables wait for ReadOutlines, so a face used just for measuring never loads them.
struct Face {
    QLXCrpeFaceInfo info;
    std::string head, hhea, maxp, hmtx, cmap, os2, post;
    // Where the chosen character map starts in cmap; Glyph adds its offsets to this.
    size_t iCmap = 0;
    unsigned uCmapFormat = 0;
    unsigned uUnitsPerEm = 1000;
    // Zero also marks a face that could not be read; Open sets it so and then refuses the face.
    unsigned nGlyphs = 0;
    // The number of full advance and bearing pairs in hmtx. Read makes sure it is at least 1,
    // which Advance needs for nMetrics - 1.
    unsigned nMetrics = 0;
    // Read for the first subset.
    bool bOutlines = false;
    std::string loca, glyf, cvt, fpgm, prep;

    bool Read()
    {
        Selected s(info.tFace, info.bBold, info.bItalic);
        if (!s.Ok())
            return false;
        head = s.Table("head");
        hhea = s.Table("hhea");
        maxp = s.Table("maxp");
        hmtx = s.Table("hmtx");
        cmap = s.Table("cmap");
        os2 = s.Table("OS/2");
        post = s.Table("post");
        // The minimum sizes cover the fields read from these tables, such as the loca format at
        // byte 50 of head and the metric count at byte 34 of hhea.
        if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || cmap.size() < 4)
            return false;
        // The lower limit of 16 is the smallest em size TrueType allows, and it keeps the scaling
        // below from dividing by zero.
        uUnitsPerEm = std::max(16u, U16(head, 18));
        nGlyphs = U16(maxp, 4);
        nMetrics = std::min(U16(hhea, 34), nGlyphs);
        if (nMetrics == 0 || hmtx.size() < nMetrics * 4)
            return false;
        // The Unicode subtable: the full repertoire (3,10 format 12), else the basic plane (3,1 or 0,x format 4).
        const unsigned n = U16(cmap, 2);
        size_t iBest = 0;
        int iRank = 0;
        for (unsigned k = 0; k < n; ++k) {
            // The cmap header takes 4 bytes and each subtable record 8: platform, encoding, then a
            // 32-bit offset from the start of cmap.
            const size_t r = 4 + 8 * k;
            const unsigned uPlatform = U16(cmap, r), uEncoding = U16(cmap, r + 2);
            const size_t iOffset = U32(cmap, r + 4);
            const unsigned uFormat = U16(cmap, iOffset);
            int iThis = 0;
            if (uFormat == 12 && (uPlatform == 3 || uPlatform == 0))
                iThis = 3;
            else if (uFormat == 4 && uPlatform == 3 && uEncoding == 1)
                iThis = 2;
            else if (uFormat == 4 && uPlatform == 0)
                iThis = 1;
            // The strict comparison keeps the first subtable among those of equal rank. If the
            // rank stays 0, the face has no Unicode map that Glyph can read, and Read fails.
            if (iThis > iRank) {
                iRank = iThis;
                iBest = iOffset;
            }
        }
        if (iRank == 0)
            return false;
        iCmap = iBest;
        uCmapFormat = U16(cmap, iBest);
        // Font units become thousandths of the em: at 2048 units per em, 1466 turns into 715.8 and
        // is rounded to 716.
        auto scaled = [&](int v) { return static_cast<int>(std::lround(v * 1000.0 / uUnitsPerEm)); };
        info.vBox[0] = scaled(S16(head, 36));
        info.vBox[1] = scaled(S16(head, 38));
        info.vBox[2] = scaled(S16(head, 40));
        info.vBox[3] = scaled(S16(head, 42));
        info.iAscent = scaled(S16(hhea, 4));
        info.iDescent = scaled(S16(hhea, 6));
        // The cap height exists from version 2 of OS/2 on; with an older or shorter table the
        // ascent stands in for it.
        info.iCapHeight = os2.size() >= 90 && U16(os2, 0) >= 2 ? scaled(S16(os2, 88)) : info.iAscent;
        // The angle is a 16.16 fixed-point number, and its upper half alone gives whole degrees,
        // rounded down: -12.5 is read as -13.
        info.iItalicAngle = post.size() >= 16 ? S16(post, 4) : 0;
        info.bFixed = post.size() >= 16 && U32(post, 12) != 0;
        // The family class of OS/2 (1 to 7 are serif classes).
        info.bSerif = os2.size() >= 32 && (U16(os2, 30) >> 8) >= 1 && (U16(os2, 30) >> 8) <= 7;
        info.sName = PostScriptName(s.Table("name"));
        return true;
    }

    // Takes the first record with name ID 6, the PostScript name, that leaves any characters after
    // filtering. A missing or empty table gives a record count of 0, and the name is then put
    // together from the face name.
    std::string PostScriptName(const std::string& name) const
    {
        std::string r;
        const unsigned n = U16(name, 2);
        const size_t iStrings = U16(name, 4);
        for (unsigned k = 0; k < n && r.empty(); ++k) {
            const size_t rec = 6 + 12 * k;
            if (U16(name, rec + 6) != 6)
                continue;
            const unsigned uPlatform = U16(name, rec);
            const size_t iLength = U16(name, rec + 8), iOffset = iStrings + U16(name, rec + 10);
            if (iOffset + iLength > name.size())
                continue;
            // Platforms 3 and 0 store names as two-byte UTF-16 units, other platforms are read as
            // one byte per character.
            const size_t iStep = uPlatform == 3 || uPlatform == 0 ? 2 : 1;
            for (size_t i = 0; i + iStep <= iLength; i += iStep) {
                const unsigned c = iStep == 2 ? U16(name, iOffset + i) : static_cast<unsigned char>(name[iOffset + i]);
                // Spaces, non-ASCII characters and the PostScript delimiters are dropped, as they
                // would end or break a name token.
                if (c > 32 && c < 127 && c != '[' && c != ']' && c != '(' && c != ')' && c != '{' && c != '}' &&
                    c != '<' && c != '>' && c != '/' && c != '%')
                    r += static_cast<char>(c);
            }
        }
        // A bold "Courier New" without a usable record becomes "CourierNew-Bold".
        if (r.empty()) {
            for (wchar_t c : info.tFace)
                if (c > 32 && c < 127)
                    r += static_cast<char>(c);
            if (info.bBold || info.bItalic)
                r += std::string("-") + (info.bBold ? "Bold" : "") + (info.bItalic ? "Italic" : "");
        }
        return r;
    }

    // Returns 0, the missing-glyph index, when the face has no glyph for the character or the map
    // names one at or above nGlyphs. Find takes 0 as the sign to go on to the next face.
    unsigned short Glyph(char32_t c) const noexcept
    {
        const std::string& t = cmap;
        const size_t b = iCmap;
        if (uCmapFormat == 12) {
            // Format 12 has a 16-byte header with the group count at byte 12, followed by sorted
            // groups of 12 bytes: first character, last character, glyph of the first.
            const unsigned long nGroups = U32(t, b + 12);
            unsigned long lo = 0, hi = nGroups;
            while (lo < hi) {
                const unsigned long mid = (lo + hi) / 2;
                const size_t g = b + 16 + 12 * mid;
                const unsigned long uStart = U32(t, g), uEnd = U32(t, g + 4);
                if (c < uStart)
                    hi = mid;
                else if (c > uEnd)
                    lo = mid + 1;
                else {
                    // Glyphs run on within a group: if it starts at 0x4E00 with glyph 100, then
                    // 0x4E05 has glyph 105.
                    const unsigned long id = U32(t, g + 8) + (c - uStart);
                    return id < nGlyphs ? static_cast<unsigned short>(id) : 0;
                }
            }
            return 0;
        }
        // Format 4 holds 16-bit characters, so anything beyond the basic plane has no entry here.
        if (c > 0xFFFF)
            return 0;
        // The header stores twice the segment count. Four parallel arrays follow, and the extra 2
        // in iStarts steps over the padding word after the end codes.
        const unsigned nSeg = U16(t, b + 6) / 2;
        const size_t iEnds = b + 14, iStarts = iEnds + 2 * nSeg + 2, iDeltas = iStarts + 2 * nSeg,
                     iRanges = iDeltas + 2 * nSeg;
        // Finds the first segment whose end is not below c. Segments are sorted by their end, so
        // if this one starts after c, the character falls in a gap between two segments.
        unsigned lo = 0, hi = nSeg;
        while (lo < hi) {
            const unsigned mid = (lo + hi) / 2;
            if (U16(t, iEnds + 2 * mid) < c)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo >= nSeg || U16(t, iStarts + 2 * lo) > c)
            return 0;
        const unsigned uStart = U16(t, iStarts + 2 * lo);
        const unsigned uDelta = U16(t, iDeltas + 2 * lo);
        const unsigned uRange = U16(t, iRanges + 2 * lo);
        unsigned id = 0;
        if (uRange == 0) {
            // The delta works modulo 65536, which lets it act as a negative number: 0x41 with
            // delta 0xFFE3 gives 0x10024, cut to glyph 0x24.
            id = (c + uDelta) & 0xFFFF;
        } else {
            // A range offset counts from the position of its own entry, not from the start of the
            // table, hence iRanges + 2 * lo in the sum. The delta is then added to a nonzero glyph
            // only, so that 0 keeps meaning no glyph.
            const size_t at = iRanges + 2 * lo + uRange + 2 * (c - uStart);
            id = U16(t, at);
            if (id != 0)
                id = (id + uDelta) & 0xFFFF;
        }
        return id < nGlyphs ? static_cast<unsigned short>(id) : 0;
    }

    // Glyphs past the last full pair share its advance, as in fixed-pitch fonts that store one
    // advance for many glyphs.
    unsigned Advance(unsigned short g) const noexcept { return U16(hmtx, 4 * std::min<unsigned>(g, nMetrics - 1)); }

    int Lsb(unsigned short g) const noexcept
    {
        // After the 4-byte pairs come bare 2-byte bearings: with 3 pairs, glyph 5 has its bearing
        // at byte 12 + 2 * 2 = 16.
        return g < nMetrics ? S16(hmtx, 4 * g + 2) : S16(hmtx, 4 * nMetrics + 2 * (g - nMetrics));
    }

    int Width(unsigned short g) const noexcept
    {
        return static_cast<int>(std::lround(Advance(g) * 1000.0 / uUnitsPerEm));
    }

    // Loads the outline tables at the first call and answers from glyf afterwards. The flag is set
    // before loading, so a failure is remembered and not tried again.
    bool ReadOutlines()
    {
        if (bOutlines)
            return !glyf.empty();
        bOutlines = true;
        Selected s(info.tFace, info.bBold, info.bItalic);
        if (!s.Ok())
            return false;
        loca = s.Table("loca");
        glyf = s.Table("glyf");
        cvt = s.Table("cvt ");
        fpgm = s.Table("fpgm");
        prep = s.Table("prep");
        const bool bLong = S16(head, 50) != 0;
        // loca needs one entry more than there are glyphs, since the end of a glyph is the start
        // of the next. A short table discards glyf, which marks the outlines as unusable.
        if (loca.size() < (nGlyphs + 1) * (bLong ? 4u : 2u))
            glyf.clear();
        return !glyf.empty();
    }

    // The glyph's bytes in glyf.
    std::pair<size_t, size_t> Outline(unsigned short g) const noexcept
    {
        const bool bLong = S16(head, 50) != 0;
        // The short format stores half the offset, so an entry of 50 means byte 100. Equal start
        // and end mean a glyph without outline, such as a space; a range outside glyf is turned
        // into the same empty range.
        size_t b = bLong ? U32(loca, 4 * g) : 2 * static_cast<size_t>(U16(loca, 2 * g));
        size_t e = bLong ? U32(loca, 4 * g + 4) : 2 * static_cast<size_t>(U16(loca, 2 * g + 2));
        if (e > glyf.size() || b > e)
            b = e = 0;
        return {b, e};
    }

    // Calls f(offset of the component's glyph index) for each component of a composite glyph.
    template <class F>
    void Components(unsigned short g, F f) const
    {
        const auto [b, e] = Outline(g);
        // A glyph starts with a 10-byte header whose first number is the contour count; a negative
        // count marks a composite.
        if (e - b < 10 || S16(glyf, b) >= 0)
            return;
        size_t i = b + 10;
        for (;;) {
            if (i + 4 > e)
                return;
            const unsigned uFlags = U16(glyf, i);
            // The offset passed on counts from the start of glyf, so a caller that works on a copy
            // of the glyph must subtract the glyph's start.
            f(i + 2);
            // The flags give the record's length: 0x0001 means two 16-bit arguments instead of two
            // bytes, then 0x0008, 0x0040 and 0x0080 add one, two or four 16-bit scale values.
            // 0x0020 says that another component follows.
            i += 4 + ((uFlags & 0x0001) ? 4 : 2);
            if (uFlags & 0x0008)
                i += 2;
            else if (uFlags & 0x0040)
                i += 4;
            else if (uFlags & 0x0080)
                i += 8;
            if (!(uFlags & 0x0020))
                return;
        }
    }
};

// A character resolved for a font: its face (-1: none on the machine), glyph, printed character and advance.
struct Resolved {
    int iFace = -1;
    unsigned short uGlyph = 0;
    char32_t cPrinted = '?';
    int iWidth = 0;
};

int CALLBACK TrueTypeFound(const LOGFONTW* pFont, const TEXTMETRICW*, DWORD uType, LPARAM lParam)
{
    // Names beginning with @ are the variants rotated for vertical writing.
    if ((uType & TRUETYPE_FONTTYPE) && pFont->lfFaceName[0] != L'@')
        reinterpret_cast<std::vector<std::wstring>*>(lParam)->push_back(pFont->lfFaceName);
    // A nonzero result keeps the enumeration going.
    return 1;
}

// The public methods take the mutex and the private ones expect it to be held. The mutex is not
// recursive, so code inside the class must call ResolveLocked and not Resolve.
class Faces {
public:
    Resolved Resolve(int iFont, char32_t c)
    {
        std::lock_guard<std::mutex> lock(m);
        return ResolveLocked(iFont, c);
    }

    QLXCrpeFaceInfo Info(int iFace)
    {
        std::lock_guard<std::mutex> lock(m);
        return iFace >= 0 && static_cast<size_t>(iFace) < vFaces.size() ? vFaces[static_cast<size_t>(iFace)]->info
                                                                         : QLXCrpeFaceInfo();
    }

    // Adds to the used glyphs glyph 0 and the components that composites refer to, directly or
    // through other composites. The set makes the result ascending and free of duplicates, so
    // glyph 0 comes first, where TrueType expects the missing glyph. If the outlines cannot be
    // read, the used glyphs and 0 come back alone.
    std::vector<unsigned short> SubsetGlyphs(int iFace, const std::vector<unsigned short>& vUsed)
    {
        std::lock_guard<std::mutex> lock(m);
        std::set<unsigned short> all(vUsed.begin(), vUsed.end());
        all.insert(0);
        if (iFace < 0 || static_cast<size_t>(iFace) >= vFaces.size() || !vFaces[static_cast<size_t>(iFace)]->ReadOutlines())
            return std::vector<unsigned short>(all.begin(), all.end());
        const Face& f = *vFaces[static_cast<size_t>(iFace)];
        std::vector<unsigned short> vTodo(all.begin(), all.end());
        while (!vTodo.empty()) {
            const unsigned short g = vTodo.back();
            vTodo.pop_back();
            f.Components(g, [&](size_t i) {
                const unsigned short p = static_cast<unsigned short>(U16(f.glyf, i));
                // A glyph is queued only when it is new to the set, so components shared by
                // several glyphs are handled once and circular references come to an end.
                if (p < f.nGlyphs && all.insert(p).second)
                    vTodo.push_back(p);
            });
        }
        return std::vector<unsigned short>(all.begin(), all.end());
    }

    // Builds a font file in which a glyph's new index is its position in vGlyphs: with {0, 5, 9},
    // old glyph 9 becomes 2. The list should come from SubsetGlyphs, so that components are
    // present and glyph 0 stays first. An unknown face or unreadable outlines give an empty
    // string.
    std::string Subset(int iFace, const std::vector<unsigned short>& vGlyphs)
    {
        std::lock_guard<std::mutex> lock(m);
        if (iFace < 0 || static_cast<size_t>(iFace) >= vFaces.size() || !vFaces[static_cast<size_t>(iFace)]->ReadOutlines())
            return std::string();
        const Face& f = *vFaces[static_cast<size_t>(iFace)];
        std::map<unsigned short, unsigned short> renumber;
        for (size_t i = 0; i < vGlyphs.size(); ++i)
            renumber.emplace(vGlyphs[i], static_cast<unsigned short>(i));
        const unsigned n = static_cast<unsigned>(vGlyphs.size());
        std::string glyf, loca, hmtx;
        for (unsigned short g : vGlyphs) {
            Add32(loca, static_cast<unsigned long>(glyf.size()));
            const auto [b, e] = f.Outline(g);
            std::string one = f.glyf.substr(b, e - b);
            if (!one.empty() && S16(one, 0) < 0)
                f.Components(g, [&](size_t i) {
                    auto it = renumber.find(static_cast<unsigned short>(U16(f.glyf, i)));
                    // Composites name their parts by the old index, so the copy is patched to the
                    // new one; a part outside the list is pointed at glyph 0.
                    Put16(one, i - b, it != renumber.end() ? it->second : 0);
                });
            glyf += one;
            while (glyf.size() % 4 != 0)
                glyf += '\0';
            Add16(hmtx, f.Advance(g));
            Add16(hmtx, static_cast<unsigned>(f.Lsb(g)) & 0xFFFF);
        }
        // The closing entry gives the last glyph its end.
        Add32(loca, static_cast<unsigned long>(glyf.size()));
        std::string head = f.head, hhea = f.hhea, maxp = f.maxp;
        Put16(head, 8, 0);
        Put16(head, 10, 0);
        // The new loca has 32-bit offsets whatever the source face used, so head has to announce
        // the long format.
        Put16(head, 50, 1);
        // hmtx was written with a full pair for every glyph, so the metric count equals the glyph
        // count and no bare bearings follow.
        Put16(hhea, 34, n);
        Put16(maxp, 4, n);
        // The directory must be sorted by tag in byte order, which puts the capitals of OS/2
        // first; a new table has to be inserted at its sorted place.
        std::vector<std::pair<const char*, const std::string*>> tables = {
            {"OS/2", &f.os2}, {"cvt ", &f.cvt}, {"fpgm", &f.fpgm}, {"glyf", &glyf}, {"head", &head},
            {"hhea", &hhea},  {"hmtx", &hmtx},  {"loca", &loca},   {"maxp", &maxp}, {"prep", &f.prep}};
        tables.erase(std::remove_if(tables.begin(), tables.end(), [](const auto& t) { return t.second->empty(); }),
                     tables.end());
        const unsigned nTables = static_cast<unsigned>(tables.size());
        // The header's search fields come from the largest power of two not above the table count:
        // 10 tables give 8 and 3, so the fields are 128, 3 and 160 - 128 = 32.
        unsigned uPower = 1, uLog = 0;
        while (uPower * 2 <= nTables) {
            uPower *= 2;
            ++uLog;
        }
        std::string r;
        Add32(r, 0x00010000);
        Add16(r, nTables);
        Add16(r, uPower * 16);
        Add16(r, uLog);
        Add16(r, nTables * 16 - uPower * 16);
        // Table data starts after the 12-byte header and one 16-byte record per table, at byte 172
        // for 10 tables.
        size_t iOffset = 12 + 16 * tables.size();
        std::string body;
        for (const auto& t : tables) {
            std::string data = *t.second;
            // The zero padding lets the checksum run over whole 32-bit words and aligns the next
            // table; the directory still records the unpadded length.
            while (data.size() % 4 != 0)
                data += '\0';
            unsigned long uSum = 0;
            for (size_t i = 0; i < data.size(); i += 4)
                uSum += U32(data, i);
            r.append(t.first, 4);
            Add32(r, uSum & 0xFFFFFFFFul);
            Add32(r, static_cast<unsigned long>(iOffset + body.size()));
            Add32(r, static_cast<unsigned long>(t.second->size()));
            body += data;
        }
        return r + body;
    }

    // Drops faces and cached results together, because the cached entries hold positions in
    // vFaces. Indices and runs obtained earlier must not be used afterwards.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m);
        vFaces.clear();
        resolved.clear();
        bEnumerated = false;
        vOthers.clear();
    }

private:
    // The face of the name and style, read once; -1 when the machine has no such TrueType face.
    int Open(const std::wstring& tFace, bool bBold, bool bItalic)
    {
        for (size_t i = 0; i < vFaces.size(); ++i) {
            const QLXCrpeFaceInfo& f = vFaces[i]->info;
            if (f.bBold == bBold && f.bItalic == bItalic && lstrcmpiW(f.tFace.c_str(), tFace.c_str()) == 0)
                return vFaces[i]->nGlyphs > 0 ? static_cast<int>(i) : -1;
        }
        // A face that fails to load is stored too, with nGlyphs 0, so the machine is asked just
        // once for each missing name and style.
        auto p = std::make_unique<Face>();
        p->info.tFace = tFace;
        p->info.bBold = bBold;
        p->info.bItalic = bItalic;
        if (!p->Read())
            p->nGlyphs = 0;
        vFaces.push_back(std::move(p));
        return vFaces.back()->nGlyphs > 0 ? static_cast<int>(vFaces.size()) - 1 : -1;
    }

    // The family's face for a font index: the first of its candidates the machine has, else another family's.
    int Primary(int iFont)
    {
        static const wchar_t* const kFamilies[3][4] = {{L"Arial", L"DejaVu Sans", L"Liberation Sans", nullptr},
                                                       {L"Times New Roman", L"DejaVu Serif", L"Liberation Serif", nullptr},
                                                       {L"Courier New", L"DejaVu Sans Mono", L"Liberation Mono", nullptr}};
        // Four styles per family: bit 0 is bold and bit 1 italic. Index 6 is family 1 with italic,
        // so Times New Roman is tried first; if that family has no face, Courier New and then
        // Arial families follow. An index outside 0 to 11 uses family 0.
        const int iFamily = (iFont >= 0 && iFont < 12 ? iFont : 0) / 4;
        const bool bBold = (iFont & 1) != 0, bItalic = (iFont & 2) != 0;
        for (int k = 0; k < 3; ++k)
            for (const wchar_t* const* p = kFamilies[(iFamily + k) % 3]; *p != nullptr; ++p)
                if (const int i = Open(*p, bBold, bItalic); i >= 0)
                    return i;
        return -1;
    }

    // The faces tried for a character the family's face lacks, in order; empty names end the list.
    std::wstring Other(size_t i)
    {
        static const wchar_t* const kNamed[] = {
            L"Arial", L"DejaVu Sans", L"Liberation Sans", L"Times New Roman", L"DejaVu Serif", L"Courier New",
            L"Arial Unicode MS", L"Segoe UI", L"Segoe UI Symbol", L"Microsoft YaHei", L"SimSun", L"MS Gothic",
            L"Malgun Gothic", L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei", L"Droid Sans Fallback",
            L"AR PL UMing CN", L"AR PL UKai CN", L"Noto Sans CJK SC"};
        if (!bEnumerated) {
            bEnumerated = true;
            vOthers.assign(std::begin(kNamed), std::end(kNamed));
            // Then every other TrueType face on the machine.
            if (HDC hdc = CreateCompatibleDC(nullptr)) {
                LOGFONTW lf{};
                lf.lfCharSet = DEFAULT_CHARSET;
                std::vector<std::wstring> v;
                EnumFontFamiliesExW(hdc, &lf, &TrueTypeFound, reinterpret_cast<LPARAM>(&v), 0);
                DeleteDC(hdc);
                // Sorting makes the order of fallbacks independent of the order of enumeration,
                // and the search below drops names that are already listed.
                std::sort(v.begin(), v.end());
                for (const std::wstring& t : v)
                    if (std::find(vOthers.begin(), vOthers.end(), t) == vOthers.end())
                        vOthers.push_back(t);
            }
        }
        return i < vOthers.size() ? vOthers[i] : std::wstring();
    }

    Resolved Of(int iFace, char32_t cPrinted, unsigned short uGlyph) const
    {
        Resolved r;
        r.iFace = iFace;
        r.cPrinted = cPrinted;
        r.uGlyph = uGlyph;
        r.iWidth = vFaces[static_cast<size_t>(iFace)]->Width(uGlyph);
        return r;
    }

    // Tries the family's face, then the names from Other in the same style, then U+FFFD, and
    // finally a question mark from the family's face. The result carries the character really
    // printed, which lets a caller notice a replacement.
    Resolved Find(int iFont, char32_t c)
    {
        const int iPrimary = Primary(iFont);
        if (iPrimary < 0) {
            // No TrueType face at all: the standard font prints what WinAnsi has, '?' for the rest.
            Resolved r;
            const int b = QLXCrpeWinAnsiByte(c);
            r.cPrinted = b >= 0x20 ? c : '?';
            r.iWidth = kQLXCrpeWidths[iFont >= 0 && iFont < 12 ? iFont : 0][b >= 0x20 ? b : '?'];
            return r;
        }
        // Control characters are printed as spaces.
        if (c < 0x20)
            c = ' ';
        if (const unsigned short g = vFaces[static_cast<size_t>(iPrimary)]->Glyph(c); g != 0)
            return Of(iPrimary, c, g);
        const bool bBold = (iFont & 1) != 0, bItalic = (iFont & 2) != 0;
        for (size_t k = 0;; ++k) {
            const std::wstring t = Other(k);
            if (t.empty())
                break;
            const int i = Open(t, bBold, bItalic);
            if (i < 0 || i == iPrimary)
                continue;
            if (const unsigned short g = vFaces[static_cast<size_t>(i)]->Glyph(c); g != 0)
                return Of(i, c, g);
        }
        // No face has it: the replacement character, from the family's face when it has one.
        if (c != 0xFFFD) {
            // The test on c limits this to one level of recursion. ResolveLocked caches the result
            // for U+FFFD, which later missing characters of the same font then share.
            Resolved r = ResolveLocked(iFont, 0xFFFD);
            // The printed character is checked because the lookup of U+FFFD may itself have ended
            // at the question mark.
            if (r.iFace >= 0 && r.cPrinted == 0xFFFD)
                return r;
        }
        return Of(iPrimary, '?', vFaces[static_cast<size_t>(iPrimary)]->Glyph('?'));
    }

    // Resolve with the lock held.
    Resolved ResolveLocked(int iFont, char32_t c)
    {
        // The font index sits above the 32 bits of the code point, so the two parts cannot
        // overlap.
        const unsigned long long key = (static_cast<unsigned long long>(iFont & 0xFF) << 32) | c;
        auto it = resolved.find(key);
        if (it != resolved.end())
            return it->second;
        // Find may add an entry of its own for U+FFFD and so rehash the map; the result is
        // therefore held in a local copy and inserted afterwards.
        Resolved r = Find(iFont, c);
        resolved.emplace(key, r);
        return r;
    }

    std::mutex m;
    // Grows at the end until Reset, which keeps indices stable; the pointers keep a Face at its
    // address when the vector grows.
    std::vector<std::unique_ptr<Face>> vFaces;
    std::unordered_map<unsigned long long, Resolved> resolved;
    bool bEnumerated = false;
    std::vector<std::wstring> vOthers;
};

Faces& TheFaces()
{
    static Faces f;
    return f;
}

} // namespace

// Splits the text wherever the face changes. The characters, glyphs and widths of a run grow
// together, so the same position in each belongs to the same character. An empty text gives no
// runs.
std::vector<QLXCrpeRun> QLXCrpeRuns(int iFont, std::string_view s)
{
    std::vector<QLXCrpeRun> v;
    Faces& f = TheFaces();
    for (size_t i = 0; i < s.size();) {
        const Resolved r = f.Resolve(iFont, QLXCrpeNext(s, i));
        if (v.empty() || v.back().iFace != r.iFace)
            v.push_back(QLXCrpeRun{r.iFace, {}, {}, {}});
        QLXCrpeRun& run = v.back();
        run.sChars += r.cPrinted;
        run.vGlyphs.push_back(r.uGlyph);
        run.vWidths.push_back(r.iWidth);
    }
    return v;
}

// Measures text that is all WinAnsi with the standard width tables and asks for no face; a single
// other character sends the whole text to the TrueType widths.
double QLXCrpeTextWidthOf(int iFont, std::string_view s, double dSize)
{
    if (!QLXCrpeIsWinAnsi(s))
        return QLXCrpeUnicodeTextWidth(iFont, s, dSize);
    const unsigned short* w = kQLXCrpeWidths[iFont >= 0 && iFont < 12 ? iFont : 0];
    unsigned long n = 0;
    for (size_t i = 0; i < s.size();)
        n += w[QLXCrpeWinAnsiByte(QLXCrpeNext(s, i)) & 0xFF];
    // Widths are thousandths of the font size: a sum of 1500 at size 12 gives 18.
    return static_cast<double>(n) * dSize / 1000.0;
}

int QLXCrpeUnicodeWidth(int iFont, char32_t c)
{
    return TheFaces().Resolve(iFont, c).iWidth;
}

double QLXCrpeUnicodeTextWidth(int iFont, std::string_view s, double dSize)
{
    long n = 0;
    Faces& f = TheFaces();
    for (size_t i = 0; i < s.size();)
        n += f.Resolve(iFont, QLXCrpeNext(s, i)).iWidth;
    return static_cast<double>(n) * dSize / 1000.0;
}

QLXCrpeFaceInfo QLXCrpeFaceOf(int iFace)
{
    return TheFaces().Info(iFace);
}

std::vector<unsigned short> QLXCrpeSubsetGlyphs(int iFace, const std::vector<unsigned short>& vUsed)
{
    return TheFaces().SubsetGlyphs(iFace, vUsed);
}

std::string QLXCrpeSubset(int iFace, const std::vector<unsigned short>& vGlyphs)
{
    return TheFaces().Subset(iFace, vGlyphs);
}

// Asks for font index 0, but the fallback faces count as well. Comparing the printed character
// rules out replacements, and control characters answer false because they resolve to a space.
bool QLXCrpeHasGlyph(char32_t c)
{
    const Resolved r = TheFaces().Resolve(0, c);
    return r.iFace >= 0 && r.cPrinted == c;
}

void QLXCrpeFacesReset()
{
    TheFaces().Reset();
}
