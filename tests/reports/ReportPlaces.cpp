/*
 * Reads back where texts land in two renderings of one report and compares them. The PDF side
 * searches the file's bytes for the engine's own layout of objects and streams, inflates a page's
 * content and walks its text blocks; it is no general PDF reader. The preview side has the engine
 * write a metafile and collects its text records one by one. Both yield PlacedText in points with
 * y growing downwards, which PlacesDiffer matches regardless of drawing order. PreviewAsPdf drives
 * the whole path for a builder: PDF first, then preview, comparison, and closing the window.
 */
#include "tests/reports/ReportPlaces.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "framework/core/QLXApp.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpeText.h"
#include "tests/reports/ReportTestSupport.h"

namespace reporttest {

namespace {

// The inflated size is not known beforehand, so the buffer starts at eight times the input plus
// 4096 and grows fourfold for each Z_BUF_ERROR, six tries at most. For 1000 bytes the tries are
// 12096, 48384 and so on. Any other zlib error, or running out of tries, gives an empty string.
std::string Inflated(const std::string& s)
{
    std::string r(s.size() * 8 + 4096, '\0');
    for (int i = 0; i < 6; ++i) {
        // uncompress takes the capacity in n and overwrites it with the length produced, so n has
        // to be set afresh for each try.
        uLongf n = static_cast<uLongf>(r.size());
        const int e = uncompress(reinterpret_cast<Bytef*>(r.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
                                 static_cast<uLong>(s.size()));
        if (e == Z_OK) {
            r.resize(n);
            return r;
        }
        if (e != Z_BUF_ERROR)
            break;
        r.resize(r.size() * 4);
    }
    return std::string();
}

// The literal "(...)" at i, its escapes undone; i moves past it.
std::string Literal(const std::string& s, size_t& i)
{
    std::string r;
    // An escaped parenthesis is consumed in the body together with its backslash, so only a bare
    // ")" ends the text.
    for (++i; i < s.size() && s[i] != ')'; ++i) {
        if (s[i] != '\\') {
            r += s[i];
            continue;
        }
        ++i;
        // An octal escape has three digits: "\351" gives 233. i moves by two here and the loop's
        // own step passes the third digit.
        if (i + 2 < s.size() && s[i] >= '0' && s[i] <= '7') {
            r += static_cast<char>(std::strtol(s.substr(i, 3).c_str(), nullptr, 8));
            i += 2;
        } else if (i < s.size()) {
            r += s[i];
        }
    }
    ++i;
    return r;
}

// The texts of a metafile, and the page's place on it (scale, left, top).
struct Drawn {
    std::vector<PlacedText> vTexts;
    // Stays zero until the engine's page comment has been read; Record then takes a scale of 1.
    double vPage[3] = {0, 0, 0};
};

// Called by EnumEnhMetaFile for each record in file order; returning 1 keeps the enumeration
// going. The page comment has to come before the texts, because its scale and origin are applied
// as each text is read.
int CALLBACK Record(HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam)
{
    auto& r = *reinterpret_cast<Drawn*>(lParam);
    if (pRecord->iType == EMR_GDICOMMENT) {
        const auto* c = reinterpret_cast<const EMRGDICOMMENT*>(pRecord);
        // The comment's data is bounded by cbData and need not end in a null, so it is copied into
        // a string before sscanf reads it.
        const std::string s(reinterpret_cast<const char*>(c->Data), c->cbData);
        if (s.rfind("QLXCrpePage ", 0) == 0)
            std::sscanf(s.c_str() + 12, "%lf %lf %lf", &r.vPage[0], &r.vPage[1], &r.vPage[2]);
        return 1;
    }
    if (pRecord->iType != EMR_EXTTEXTOUTA && pRecord->iType != EMR_EXTTEXTOUTW)
        return 1;
    // The A and W records share one structure, so this cast serves both. Its offsets to string and
    // spacing count from the start of the record, hence p.
    const auto* t = reinterpret_cast<const EMREXTTEXTOUTA*>(pRecord);
    const BYTE* p = reinterpret_cast<const BYTE*>(pRecord);
    const EMRTEXT& e = t->emrtext;
    PlacedText x;
    const double k = r.vPage[0] > 0 ? r.vPage[0] : 1;
    // The spacing array holds one advance per code unit, not per character. Without it every
    // character is given the reference point's x.
    const INT* pDx = e.offDx != 0 ? reinterpret_cast<const INT*>(p + e.offDx) : nullptr;
    long iPixel = e.ptlReference.x;
    // The text in UTF-8, each character's left edge (a surrogate pair is one character).
    for (size_t i = 0; i < e.nChars; ++i) {
        char32_t c = 0;
        if (pRecord->iType == EMR_EXTTEXTOUTA) {
            c = QLXCrpeWinAnsiChar(p[e.offString + i]);
        } else {
            const wchar_t* w = reinterpret_cast<const wchar_t*>(p + e.offString);
            c = static_cast<char16_t>(w[i]);
            // The low half of a pair was already joined to its high half in the pass before; only
            // its advance still counts, so that the next character starts at the right place.
            if (c >= 0xDC00 && c <= 0xDFFF) {
                iPixel += pDx != nullptr ? pDx[i] : 0;
                continue;
            }
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < e.nChars)
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(w[i + 1]) - 0xDC00);
        }
        QLXCrpeAppend(x.sText, c);
        // From device units to points on the page: with a scale of 2 and a left of 10, x 50
        // becomes 20.
        x.vX.push_back((iPixel - r.vPage[1]) / k);
        iPixel += pDx != nullptr ? pDx[i] : 0;
    }
    x.y = (e.ptlReference.y - r.vPage[2]) / k;
    r.vTexts.push_back(x);
    return 1;
}

// An embedded face of the PDF: its glyphs' widths and characters.
struct FaceFont {
    // Indexed by glyph code from 0, in thousandths of the font size.
    std::vector<int> vWidths;
    std::map<unsigned, char32_t> chars;
};

// The body of object n.
std::string ObjectOf(const std::string& sPdf, int n)
{
    // The leading line break keeps object 2 from being found inside "12 0 obj".
    const std::string sStart = "\n" + std::to_string(n) + " 0 obj\n";
    const size_t b = sPdf.find(sStart);
    if (b == std::string::npos)
        return std::string();
    const size_t e = sPdf.find("\nendobj", b);
    return sPdf.substr(b + sStart.size(), e == std::string::npos ? std::string::npos : e - b - sStart.size());
}

// The number after the first pKey: "12 0 R" gives 12. A missing key gives 0, which is no usable
// object number in a PDF, so ObjectOf then answers an empty body and a chain of lookups ends
// quietly.
int Reference(const std::string& s, const char* pKey)
{
    const size_t i = s.find(pKey);
    return i == std::string::npos ? 0 : std::atoi(s.c_str() + i + std::strlen(pKey));
}

// Face /U<n> of the pages' resources, read once a PDF.
const FaceFont& Face(const std::string& sPdf, int iFace)
{
    static std::string sLast;
    static std::map<int, FaceFont> faces;
    // The whole PDF is the cache's key. A reference returned earlier stays valid while faces are
    // added, since map nodes do not move, but not after a call with another PDF.
    if (sLast != sPdf) {
        sLast = sPdf;
        faces.clear();
    }
    auto it = faces.find(iFace);
    if (it != faces.end())
        return it->second;
    // The entry is made before anything is parsed, so a face that cannot be found is remembered
    // too, with no widths or characters.
    FaceFont& f = faces[iFace];
    // The blanks on both sides keep /U1 from matching /U12.
    const std::string sKey = " /U" + std::to_string(iFace) + " ";
    const std::string sFont = ObjectOf(sPdf, Reference(sPdf, sKey.c_str()));
    const std::string sCid = ObjectOf(sPdf, Reference(sFont, "/DescendantFonts ["));
    const size_t w = sCid.find("/W [0 [");
    if (w != std::string::npos) {
        const char* p = sCid.c_str() + w + 7;
        char* pEnd = nullptr;
        // strtol leaves pEnd at p when no number follows, which happens at the closing bracket and
        // ends the list.
        for (long n = std::strtol(p, &pEnd, 10); pEnd != p; n = std::strtol(p, &pEnd, 10)) {
            f.vWidths.push_back(static_cast<int>(n));
            p = pEnd;
        }
    }
    const std::string sMap = ObjectOf(sPdf, Reference(sFont, "/ToUnicode "));
    for (size_t i = sMap.find("beginbfchar"); i != std::string::npos && i < sMap.size();) {
        // Each mapping is a line of its own, "<code> <character>". The first "<" that does not
        // begin a line ends the reading.
        const size_t a = sMap.find('<', i);
        if (a == std::string::npos || sMap.compare(a - 1, 1, "\n") != 0)
            break;
        const size_t b = sMap.find('<', a + 1);
        const size_t e = sMap.find('>', b);
        if (b == std::string::npos || e == std::string::npos)
            break;
        const unsigned uCid = static_cast<unsigned>(std::strtoul(sMap.substr(a + 1, 4).c_str(), nullptr, 16));
        char32_t c = static_cast<char32_t>(std::strtoul(sMap.substr(b + 1, 4).c_str(), nullptr, 16));
        // Eight hex digits are a surrogate pair: D835DC00 gives 0x10000 + (0x35 << 10) + 0 =
        // 0x1D400.
        if (e - b - 1 == 8)
            c = 0x10000 + ((c - 0xD800) << 10) + (std::strtoul(sMap.substr(b + 5, 4).c_str(), nullptr, 16) - 0xDC00);
        f.chars[uCid] = c;
        i = e + 1;
        if (sMap.compare(i, 12, "\nendbfchar\n") == 0) {
            i = sMap.find("beginbfchar", i);
            if (i == std::string::npos)
                break;
        }
    }
    return f;
}

} // namespace

std::vector<PlacedText> PdfPageTexts(const std::string& sPdf, size_t iPage)
{
    std::vector<PlacedText> v;
    // Height in points used when no MediaBox is found. Otherwise the first box in the file serves
    // for whichever page is asked for.
    double dHeight = 792;
    const size_t b = sPdf.find("/MediaBox [0 0 ");
    if (b != std::string::npos)
        std::sscanf(sPdf.c_str() + b + 15, "%*f %lf", &dHeight);
    // Each page's content is one compressed stream, in page order.
    size_t i = 0;
    std::string sContent;
    for (size_t n = 0; n <= iPage; ++n) {
        // Pages are found by counting streams, so this holds only while the page contents precede
        // any other stream whose dictionary ends the same way.
        i = sPdf.find("/FlateDecode >>\nstream\n", i);
        if (i == std::string::npos)
            return v;
        i += 23;
        const size_t e = sPdf.find("\nendstream", i);
        if (e == std::string::npos)
            return v;
        // Streams of earlier pages are only stepped over, not inflated.
        if (n == iPage)
            sContent = Inflated(sPdf.substr(i, e - i));
        i = e;
    }
    for (size_t k = sContent.find("BT /"); k != std::string::npos; k = sContent.find("BT /", k)) {
        // Fonts named /U are embedded faces whose text is hex glyph codes; the others carry a
        // literal in the Windows ANSI code page.
        const bool bFace = sContent.compare(k, 5, "BT /U") == 0;
        int iFont = 0;
        double dSize = 0, x = 0, y = 0;
        int nRead = 0;
        // %n is not counted in sscanf's result, so 4 means every field was read, and nRead leads
        // to the string operand. A block of another shape ends the page with the texts found so
        // far.
        if (std::sscanf(sContent.c_str() + k + 5, "%d %lf Tf %lf %lf Td %n", &iFont, &dSize, &x, &y, &nRead) != 4)
            break;
        size_t j = k + 5 + static_cast<size_t>(nRead);
        PlacedText t;
        // PDF measures y up from the bottom edge: on a page 792 high, a baseline at 720 lies 72
        // below the top.
        t.y = dHeight - y;
        double dX = x;
        if (!bFace) {
            t.sText = QLXCrpeFromWinAnsi(Literal(sContent, j));
            // A character may take several UTF-8 bytes; QLXCrpeNext moves i past one of them, and
            // its width places the next.
            for (size_t i = 0; i < t.sText.size();) {
                const size_t b = i;
                QLXCrpeNext(t.sText, i);
                t.vX.push_back(dX);
                dX += QLXCrpeTextWidth(iFont, t.sText.substr(b, i - b), dSize);
            }
        } else {
            const FaceFont& f = Face(sPdf, iFont);
            const size_t e = sContent.find('>', j);
            // Every glyph is four hex digits, the first just after the "<" at j.
            for (size_t i = j + 1; e != std::string::npos && i + 4 <= e; i += 4) {
                const unsigned uCid = static_cast<unsigned>(std::strtoul(sContent.substr(i, 4).c_str(), nullptr, 16));
                auto itChar = f.chars.find(uCid);
                // A glyph without a mapping is passed on as U+0000 instead of being skipped, and
                // its place is still recorded.
                QLXCrpeAppend(t.sText, itChar != f.chars.end() ? itChar->second : U'\0');
                t.vX.push_back(dX);
                // A code beyond the width list counts as a full 1000. A width of 556 at size 12
                // advances 6.672 points.
                dX += (uCid < f.vWidths.size() ? f.vWidths[uCid] : 1000) * dSize / 1000.0;
            }
            j = e == std::string::npos ? sContent.size() : e;
        }
        v.push_back(t);
        // Going on behind the string keeps a "BT /" inside a literal from being taken for a new
        // block.
        k = j;
    }
    return v;
}

std::vector<PlacedText> PreviewTexts(HWND hPreview, const QLXString& tMetafile)
{
    ::DeleteFile(tMetafile.c_str());
    // The old metafile is deleted before this request, so a file that turns up below comes from
    // the new painting.
    if (Engine(("metafile " + QLXTestNarrow(tMetafile)).c_str()) != 1)
        return {};
    ::InvalidateRect(hPreview, nullptr, FALSE);
    HENHMETAFILE h = nullptr;
    // 200 rounds of 50 ms make the ten seconds. The message loop runs meanwhile, and
    // GetEnhMetaFile answers null until a readable file exists.
    for (int i = 0; i < 200 && h == nullptr; ++i) {
        QLXApp::ExecMessageAvail(50);
        h = ::GetEnhMetaFile(tMetafile.c_str());
    }
    Drawn r;
    if (h == nullptr)
        return {};
    ::EnumEnhMetaFile(nullptr, h, &Record, &r, nullptr);
    ::DeleteEnhMetaFile(h);
    return r.vTexts;
}

// Each text needs some partner on the other side, in any order. Two equal texts may share one
// partner, so a difference in number alone goes unreported; PreviewAsPdf compares the counts
// itself.
std::string PlacesDiffer(const std::vector<PlacedText>& vPreview, const std::vector<PlacedText>& vPdf,
                         double dTolerance)
{
    auto same = [&](const PlacedText& a, const PlacedText& b) {
        if (a.sText != b.sText || a.vX.size() != b.vX.size() || std::fabs(a.y - b.y) > dTolerance)
            return false;
        for (size_t i = 0; i < a.vX.size(); ++i)
            if (std::fabs(a.vX[i] - b.vX[i]) > dTolerance)
                return false;
        return true;
    };
    std::string r;
    auto missing = [&](const std::vector<PlacedText>& vFrom, const std::vector<PlacedText>& vIn, const char* pWhere) {
        for (const PlacedText& a : vFrom) {
            bool bFound = false;
            for (const PlacedText& b : vIn)
                bFound = bFound || same(a, b);
            if (!bFound) {
                char s[64];
                // Only the places go through the fixed buffer, so the text may have any length. A
                // line reads: not in the PDF: "Safety" at 72.0, 90.0.
                std::snprintf(s, sizeof(s), "\" at %.1f, %.1f", a.vX.empty() ? 0.0 : a.vX[0], a.y);
                r += std::string("not ") + pWhere + ": \"" + a.sText + s + "\n";
            }
        }
    };
    missing(vPreview, vPdf, "in the PDF");
    missing(vPdf, vPreview, "in the preview");
    return r;
}

// The checks are EXPECTs because gtest's ASSERT macros need a function returning void; where going
// on makes no sense, it returns the empty tree by hand.
std::vector<std::string> PreviewAsPdf(const char* pTitle, const std::function<void(const TCHAR*, bool*)>& fBuild,
                                      const QLXString& tFolder, const TCHAR* pPicture)
{
    SCOPED_TRACE(pTitle);
    std::vector<std::string> vTree;
    const QLXString tPdf = tFolder + TEXT("\\preview.pdf");
    bool bCancelled = true;
    QLXTestError e = QLXTestCatch([&] { fBuild(tPdf.c_str(), &bCancelled); });
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    const std::vector<PlacedText> vPdf = PdfPageTexts(QLXTestReadFile(tPdf));
    // Guards the comparison below, which two empty pages would pass.
    EXPECT_GT(vPdf.size(), 5u);
    QLXTestBoxes boxes;
    // A null output path makes the builder open the preview instead of writing a file.
    e = QLXTestCatch([&] { fBuild(nullptr, &bCancelled); });
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    HWND h = ::FindWindowA("QLXCrpePreview", pTitle);
    EXPECT_NE(nullptr, h);
    if (h == nullptr)
        return vTree;
    const std::vector<PlacedText> vPreview = PreviewTexts(h, tFolder + TEXT("\\preview.emf"));
    EXPECT_EQ(vPdf.size(), vPreview.size());
    EXPECT_EQ("", PlacesDiffer(vPreview, vPdf, 1.0));
    const int n = static_cast<int>(::SendDlgItemMessageA(h, 105, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // LB_GETTEXT is told no buffer size, so an item must stay below 256 characters. Its 255
        // units need at most 765 bytes in UTF-8, which u holds.
        wchar_t a[256] = {};
        ::SendDlgItemMessageW(h, 105, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(a));
        char u[1024] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, a, -1, u, sizeof(u), nullptr, nullptr);
        vTree.push_back(u);
    }
    if (pPicture != nullptr) {
        const QLXString t = pPicture;
        EXPECT_TRUE(QLXTestSaveWindowPicture(h, (t + TEXT(".bmp")).c_str()));
        QLXTestPngFromBitmap((t + TEXT(".bmp")).c_str(), (t + TEXT(".png")).c_str());
    }
    ::PostMessage(h, WM_CLOSE, 0, 0);
    // The preview ends on its own time after the posted WM_CLOSE. Waiting for it keeps a later
    // FindWindow from meeting this window.
    for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
        QLXApp::ExecMessageAvail(50);
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_EQ(0u, boxes.Count());
    return vTree;
}

} // namespace reporttest
