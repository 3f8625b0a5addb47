// The PDF writer of the print-engine stand-in: PDF 1.4 written directly,
// the standard Type 1 fonts in WinAnsiEncoding (not embedded) for every text
// that WinAnsi carries; a text that holds any other character prints
// through subsets of its TrueType faces (QLXCrpeTrueType.h), embedded as
// CID fonts (Identity-H) with their widths and a ToUnicode map.  Each
// page's content is compressed with zlib.  The pages' streams are made on a
// few threads at once (compression is most of a long report's time); each
// page's bytes depend on its own content only, so the file is the same.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpePages.h"
#include "platform/crpe/QLXCrpeText.h"
#include "platform/crpe/QLXCrpeTrueType.h"

namespace {

// Appends the integer in decimal through std::to_chars, which ignores the locale and writes no
// terminator, hence the append up to e.ptr. A long long needs at most 20 characters with its sign,
// so 24 are enough.
void Whole(std::string& r, long long i)
{
    char a[24];
    const auto e = std::to_chars(a, a + sizeof(a), i);
    r.append(a, e.ptr);
}

// A number as PDF writes it: at most two decimals, no trailing zeros.
void Num(std::string& r, double d)
{
    // Rounds to whole hundredths, halves away from zero: -0.25 becomes -25.5 and is cut to -25. A
    // tiny value such as -0.004 ends as 0 and prints as "0" with no sign.
    const long long i = static_cast<long long>(d * 100.0 + (d < 0 ? -0.5 : 0.5));
    const long long whole = i / 100;
    const long long frac = (i < 0 ? -i : i) % 100;
    // Integer division loses the sign when the whole part is 0, so it is written by hand: -25
    // gives whole 0 and frac 25, printed as "-0.25". For -1.5 the whole part -1 carries the sign
    // itself.
    if (frac != 0 && i < 0 && whole == 0)
        r += '-';
    Whole(r, whole);
    if (frac == 0)
        return;
    r += '.';
    // A frac of 50 prints as ".5", while a frac of 5 keeps its leading zero, so 7.05 does not turn
    // into 7.5.
    if (frac % 10 == 0) {
        r += static_cast<char>('0' + frac / 10);
    } else {
        r += static_cast<char>('0' + frac / 10);
        r += static_cast<char>('0' + frac % 10);
    }
}

// A literal of WinAnsi bytes: a text all WinAnsi, in UTF-8.
void Literal(std::string& r, std::string_view sText)
{
    // Stays empty for a pure ASCII text, which is then read straight from sText. It is declared
    // out here because s may point into it until the loop below ends.
    std::string sBytes;
    std::string_view s = sText;
    for (unsigned char c : sText)
        if (c >= 0x80) {
            sBytes = QLXCrpeToWinAnsi(sText);
            s = sBytes;
            break;
        }
    r += '(';
    for (unsigned char c : s) {
        // Brackets and the backslash have a meaning inside a PDF literal, so they are escaped even
        // when the brackets are balanced.
        if (c == '(' || c == ')' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            // Three octal digits are written each time, so a digit that follows in the text is not
            // taken into the escape: byte 0xE9 gives \351.
            r += '\\';
            r += static_cast<char>('0' + (c >> 6));
            r += static_cast<char>('0' + ((c >> 3) & 7));
            r += static_cast<char>('0' + (c & 7));
        } else {
            r += static_cast<char>(c);
        }
    }
    r += ')';
}

// A text object's start: its font resource (prefix and number), size and place.
void TextStart(std::string& r, char cPrefix, long long iFont, double dSize, double x, double y)
{
    // The text object is left open after Td: the caller has to append the string, Tj and ET. x and
    // y are already PDF coordinates, with y counted from the page's bottom.
    r += "BT /";
    r += cPrefix;
    Whole(r, iFont);
    r += ' ';
    Num(r, dSize);
    r += " Tf ";
    Num(r, x);
    r += ' ';
    Num(r, y);
    r += " Td ";
}

// Prints with a standard font; the resource name F plus the font number must match the names
// QLXCrpePdf puts in the page resources.
void Text(std::string& r, const QLXCrpeOp& op, double x, double y, std::string_view s)
{
    TextStart(r, 'F', op.iFont, op.dSize, x, y);
    Literal(r, s);
    r += " Tj ET\n";
}

// Writes the low 16 bits as four capital hex digits and drops anything above, so callers split
// characters from 0x10000 up into surrogates first.
void Hex4(std::string& r, unsigned v)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (int k = 12; k >= 0; k -= 4)
        r += kDigits[(v >> k) & 15];
}

// The texts that WinAnsi cannot carry, as their faces print them, and the
// faces' subsets: what the pages' streams need, made before them.
struct Unicode {
    // The lookup is by font and exact text, so the drawing side must ask with the same pieces that
    // were handed to Add.
    struct Key {
        int iFont;
        std::string sText;
        bool operator==(const Key& o) const noexcept { return iFont == o.iFont && sText == o.sText; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept { return std::hash<std::string>()(k.sText) ^ static_cast<size_t>(k.iFont); }
    };
    // Filled by Add on one thread before the streams are made. The page threads then only read it,
    // which is why there is no lock.
    std::unordered_map<Key, std::vector<QLXCrpeRun>, KeyHash> texts;
    // A face used: its resource number, its subset's glyphs (the subset's glyph i is vGlyphs[i]), their characters.
    struct Face {
        int iNumber = 0;
        // Gathered as texts are added, so a glyph used in several places appears several times
        // here.
        std::vector<unsigned short> vUsed;
        std::vector<unsigned short> vGlyphs;
        // From the face's own glyph number to its index in vGlyphs, which is the code written into
        // the page content.
        std::map<unsigned short, unsigned short> renumbered;
        // The first character seen for a glyph stays, since emplace does not overwrite; a glyph
        // shared by two characters maps back to the first in ToUnicode.
        std::map<unsigned short, char32_t> chars;
        // Advance widths in thousandths of the text size.
        std::map<unsigned short, int> widths;
    };
    // Keyed by face index and ordered, so numbering and writing the faces walk them in the same
    // order.
    std::map<int, Face> faces;

    void Add(int iFont, std::string_view s)
    {
        Key k{iFont, std::string(s)};
        // A text repeated on many pages is split into runs and counted once only.
        if (texts.count(k) != 0)
            return;
        std::vector<QLXCrpeRun> v = QLXCrpeRuns(iFont, s);
        for (const QLXCrpeRun& run : v) {
            // A run with a negative face has no glyphs to embed; it is drawn later with the
            // standard font.
            if (run.iFace < 0)
                continue;
            Face& f = faces[run.iFace];
            // Relies on a run's glyphs, characters and widths standing in step, one of each at
            // every index.
            for (size_t i = 0; i < run.vGlyphs.size(); ++i) {
                f.vUsed.push_back(run.vGlyphs[i]);
                f.chars.emplace(run.vGlyphs[i], run.sChars[i]);
                f.widths.emplace(run.vGlyphs[i], run.vWidths[i]);
            }
        }
        texts.emplace(std::move(k), std::move(v));
    }

    // Has to run after the last Add and before any drawing: it gives the faces their resource
    // numbers and fills the glyph renumbering that Text looks up.
    void Plan()
    {
        int n = 0;
        for (auto& e : faces) {
            Face& f = e.second;
            f.iNumber = n++;
            f.vGlyphs = QLXCrpeSubsetGlyphs(e.first, f.vUsed);
            for (size_t i = 0; i < f.vGlyphs.size(); ++i)
                f.renumbered.emplace(f.vGlyphs[i], static_cast<unsigned short>(i));
        }
    }

    // The pointer refers into the map and holds as long as no text is added. Null means the text
    // was not added, and the caller prints it as WinAnsi.
    const std::vector<QLXCrpeRun>* Find(int iFont, std::string_view s) const
    {
        auto it = texts.find(Key{iFont, std::string(s)});
        return it != texts.end() ? &it->second : nullptr;
    }
};

// Draws a text as its runs one after another, switching between embedded faces and the standard
// font and moving x on by each run's widths.
void Text(std::string& r, const QLXCrpeOp& op, double x, double y, std::string_view s, const Unicode& u)
{
    // Without any embedded face the lookup is skipped, which saves building a key string for every
    // text of a plain report.
    const std::vector<QLXCrpeRun>* pRuns = u.faces.empty() ? nullptr : u.Find(op.iFont, s);
    if (pRuns == nullptr) {
        Text(r, op, x, y, s);
        return;
    }
    for (const QLXCrpeRun& run : *pRuns) {
        // Literal takes UTF-8, so the run's characters are put back together for the case where
        // the standard font prints them.
        std::string sText;
        for (char32_t c : run.sChars)
            QLXCrpeAppend(sText, c);
        auto itFace = u.faces.find(run.iFace);
        if (run.iFace < 0 || itFace == u.faces.end()) {
            Text(r, op, x, y, sText);
        } else {
            const Unicode::Face& f = itFace->second;
            TextStart(r, 'U', f.iNumber, op.dSize, x, y);
            r += '<';
            for (unsigned short g : run.vGlyphs) {
                auto it = f.renumbered.find(g);
                // These are subset indexes, not the face's glyph numbers, because the font is
                // written with Identity-H and an Identity CIDToGIDMap. A glyph missing from the
                // subset falls back to index 0.
                Hex4(r, it != f.renumbered.end() ? it->second : 0);
            }
            r += "> Tj ET\n";
        }
        // Each width moves the start of the next run: 500 at size 10 adds 5 points. This applies
        // to standard font runs too, so they must carry widths as well.
        for (int w : run.vWidths)
            x += w * op.dSize / 1000.0;
    }
}

// Turns the page's ops into PDF operators in their order, so later ops paint over earlier ones.
// Ops measure y down from the top and PDF measures up from the bottom, hence each y is taken from
// dHeight.
std::string Content(const QLXCrpePage& page, double dHeight, const Unicode& u)
{
    std::string r;
    r.reserve(page.vOps.size() * 48);
    for (const QLXCrpeOp& op : page.vOps) {
        switch (op.kind) {
        case QLXCrpeOp::Kind::Box:
            // The q and Q around boxes and rules keep their colour and line width from reaching
            // the ops after them.
            r += "q ";
            if (op.dGray >= 0) {
                Num(r, op.dGray);
                r += " g ";
            } else {
                r += "0.5 w 0 G ";
            }
            Num(r, op.x);
            r += ' ';
            // PDF wants the lower left corner: on a page 792 high, a box at y 100 with height 20
            // starts at 672.
            Num(r, dHeight - op.y - op.h);
            r += ' ';
            Num(r, op.w);
            r += ' ';
            Num(r, op.h);
            r += op.dGray >= 0 ? " re f Q\n" : " re S Q\n";
            break;
        case QLXCrpeOp::Kind::Rule:
            r += "q ";
            Num(r, op.h);
            r += " w 0 G ";
            Num(r, op.x);
            r += ' ';
            // A stroke spreads to both sides of its path, so the path runs through the rule's
            // middle. With y 100 and thickness 2 on a 792 page it lies at 691 and covers 690 to
            // 692.
            Num(r, dHeight - op.y - op.h / 2);
            r += " m ";
            Num(r, op.x + op.w);
            r += ' ';
            Num(r, dHeight - op.y - op.h / 2);
            r += " l S Q\n";
            break;
        default:
            if (op.dPitch <= 0) {
                Text(r, op, op.x, dHeight - op.y, op.sText, u);
                break;
            }
            // i counts bytes and k characters, so a multibyte character still takes one cell. A
            // blank draws nothing but moves k on: in "é 5" with pitch 6 the 5 lands at x + 12.
            for (size_t i = 0, k = 0; i < op.sText.size(); ++k) {
                const size_t b = i;
                QLXCrpeNext(op.sText, i);
                if (op.sText[b] != ' ')
                    Text(r, op, op.x + static_cast<double>(k) * op.dPitch, dHeight - op.y,
                         std::string_view(op.sText).substr(b, i - b), u);
            }
            break;
        }
    }
    return r;
}

// A page's content stream as the file holds it: deflated, or as written
// when zlib cannot.
struct Stream {
    std::string sBody;
    // Contents reads this to decide whether the stream names the FlateDecode filter; it must agree
    // with what sBody holds.
    bool bZipped = false;
};

// One deflate state kept for many pages; a reset state writes what a new one would.
class Deflater {
public:
    // If zlib cannot start, bReady stays false and Zip hands pages back uncompressed; the
    // destructor then has nothing to end.
    Deflater() noexcept { bReady = deflateInit(&z, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~Deflater() { if (bReady) deflateEnd(&z); }
    // Not copyable, because zlib's inner state is tied to this very z_stream and must be ended
    // once.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    Stream Zip(std::string&& sData)
    {
        Stream r;
        if (bReady && deflateReset(&z) == Z_OK) {
            // deflateBound gives room for the whole result, so a single deflate call with Z_FINISH
            // can complete. The buffer only grows and is reused for the next page.
            const size_t nBound = deflateBound(&z, static_cast<uLong>(sData.size()));
            if (vOut.size() < nBound)
                vOut.resize(nBound);
            z.next_in = reinterpret_cast<Bytef*>(sData.data());
            z.avail_in = static_cast<uInt>(sData.size());
            z.next_out = vOut.data();
            z.avail_out = static_cast<uInt>(vOut.size());
            r.bZipped = deflate(&z, Z_FINISH) == Z_STREAM_END;
        }
        // total_out restarts at deflateReset, so it counts this page alone. On failure the input,
        // which deflate only reads, is moved on as it was.
        if (r.bZipped)
            r.sBody.assign(reinterpret_cast<const char*>(vOut.data()), z.total_out);
        else
            r.sBody = std::move(sData);
        return r;
    }

private:
    z_stream z{};
    bool bReady = false;
    std::vector<Bytef> vOut;
};

// Every page's stream, made by up to eight threads (this one among them);
// a thread that cannot start leaves its share to the others, and the
// first failure is thrown here once all have stopped.
std::vector<Stream> Streams(const QLXCrpeDocument& rDoc, const Unicode& u)
{
    // Sized in advance, so each thread writes its own elements without a lock and nothing is moved
    // meanwhile.
    std::vector<Stream> v(rDoc.vPages.size());
    // The threads draw page numbers from this counter; a long page therefore holds up one thread
    // while the others go on.
    std::atomic<size_t> next{0};
    std::atomic<bool> bStop{false};
    std::exception_ptr pError;
    std::atomic_flag failed = ATOMIC_FLAG_INIT;
    // An exception leaving a thread would end the program, so whatever is thrown is caught in
    // here. The flag lets one thread alone store its exception, and bStop makes the others quit
    // after the page in hand.
    auto work = [&]() noexcept {
        try {
            Deflater zip;
            for (size_t i = next++; i < v.size() && !bStop; i = next++)
                v[i] = zip.Zip(Content(rDoc.vPages[i], rDoc.dHeight, u));
        } catch (...) {
            bStop = true;
            if (!failed.test_and_set())
                pError = std::current_exception();
        }
    };
    // One thread for each started 16 pages, within the processor count and eight: 100 pages ask
    // for 7, and 15 pages stay on the calling thread. The max covers hardware_concurrency
    // answering 0.
    const size_t nWanted = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, v.size() / 16 + 1});
    std::vector<std::thread> vThreads;
    try {
        for (size_t i = 1; i < nWanted; ++i)
            vThreads.emplace_back(work);
    } catch (const std::exception&) {
        // Fewer threads only take longer.
    }
    // The calling thread works too, so the pages get done even if no other thread could start.
    work();
    // Joining comes before the look at pError: it makes the other threads' writes visible, and a
    // thread left unjoined would end the program when vThreads is destroyed.
    for (std::thread& t : vThreads)
        t.join();
    if (pError)
        std::rethrow_exception(pError);
    return v;
}

// Builds the file as one growing string and notes the byte offset where each object begins. Bytes
// already written must not shift, and an object has to be ended before the next begins, or the
// cross-reference table no longer fits.
class Pdf {
public:
    // Starts object n (numbers are handed out in order).
    void Begin(int n)
    {
        if (static_cast<size_t>(n) >= vOffsets.size())
            vOffsets.resize(static_cast<size_t>(n) + 1, 0);
        vOffsets[static_cast<size_t>(n)] = s.size();
        s += std::to_string(n) + " 0 obj\n";
    }
    void End() { s += "endobj\n"; }
    void Object(int n, const std::string& sBody)
    {
        Begin(n);
        s += sBody;
        s += "\n";
        End();
    }
    void Contents(int n, const Stream& r)
    {
        Begin(n);
        s += "<< /Length ";
        // The length covers the body alone; the line break before endstream is not counted.
        s += std::to_string(r.sBody.size());
        s += r.bZipped ? " /Filter /FlateDecode >>\nstream\n" : " >>\nstream\n";
        s += r.sBody;
        s += "\nendstream\n";
        End();
    }
    // Writes the cross-reference table and trailer and moves the string out, so the object is
    // finished after this call. Every number below the highest must have been begun, as unused
    // slots would keep offset 0.
    std::string Finish(int iRoot, int iInfo)
    {
        const size_t iXref = s.size();
        s += "xref\n0 " + std::to_string(vOffsets.size()) + "\n0000000000 65535 f \n";
        char a[24];
        for (size_t i = 1; i < vOffsets.size(); ++i) {
            // A cross-reference entry must be exactly 20 bytes, which is why a blank stands before
            // the line break; 24 characters leave room for the terminator.
            std::snprintf(a, sizeof(a), "%010llu 00000 n \n", static_cast<unsigned long long>(vOffsets[i]));
            s += a;
        }
        s += "trailer\n<< /Size " + std::to_string(vOffsets.size()) + " /Root " + std::to_string(iRoot) +
             " 0 R /Info " + std::to_string(iInfo) + " 0 R >>\nstartxref\n" + std::to_string(iXref) + "\n%%EOF\n";
        return std::move(s);
    }
    // The second line is a comment of four bytes above 127, the customary sign to other programs
    // that the file is binary.
    std::string s = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

private:
    // Slot 0 is the head of the free list, which Finish writes by hand, so real objects count from
    // 1.
    std::vector<size_t> vOffsets{0};
};

} // namespace

namespace {

// A text string of the document's information: WinAnsi as a literal, else UTF-16 with its mark.
void InfoText(std::string& r, const std::string& s)
{
    if (QLXCrpeIsWinAnsi(s)) {
        Literal(r, s);
        return;
    }
    r += "<FEFF";
    for (size_t i = 0; i < s.size();) {
        const char32_t c = QLXCrpeNext(s, i);
        // Characters beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600 after the
        // subtraction and is written as D83D DE00.
        if (c >= 0x10000) {
            Hex4(r, 0xD800 + ((c - 0x10000) >> 10));
            Hex4(r, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            Hex4(r, static_cast<unsigned>(c));
        }
    }
    r += '>';
}

// Compresses in one call; n goes in as the buffer's size and comes back as the size used. If zlib
// fails, the plain bytes are returned and rZipped tells the caller to leave the filter out.
std::string Zipped(const std::string& s, bool& rZipped)
{
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string r(n, '\0');
    rZipped = compress2(reinterpret_cast<Bytef*>(r.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
                        static_cast<uLong>(s.size()), Z_DEFAULT_COMPRESSION) == Z_OK;
    if (!rZipped)
        return s;
    r.resize(n);
    return r;
}

// The five objects of a face from n: the Type0 font, its CID font, the
// descriptor, the subset and the ToUnicode map.
void FaceObjects(Pdf& pdf, int n, int iFace, const Unicode::Face& f)
{
    const QLXCrpeFaceInfo info = QLXCrpeFaceOf(iFace);
    // The subset's tag: six capitals from its glyphs, so another subset of the face is named apart.
    unsigned long uHash = 5381;
    for (unsigned short g : f.vGlyphs)
        uHash = uHash * 33 + g;
    // Mixes in the face's number, so two faces that happen to use the same glyph numbers still get
    // different tags.
    uHash ^= static_cast<unsigned long>(f.iNumber) * 2654435761ul;
    std::string sName;
    for (int k = 0; k < 6; ++k) {
        sName += static_cast<char>('A' + uHash % 26);
        uHash /= 26;
    }
    sName += "+" + (info.sName.empty() ? std::string("Font") : info.sName);
    pdf.Object(n, "<< /Type /Font /Subtype /Type0 /BaseFont /" + sName + " /Encoding /Identity-H /DescendantFonts [" +
                      std::to_string(n + 1) + " 0 R] /ToUnicode " + std::to_string(n + 4) + " 0 R >>");
    // The widths run from code 0 in subset order, such as "[0 [0 667 556]]". A glyph that is in
    // the subset without any text having used it gets 0.
    std::string w = "[0 [";
    for (size_t i = 0; i < f.vGlyphs.size(); ++i) {
        auto it = f.widths.find(f.vGlyphs[i]);
        w += (i ? " " : "") + std::to_string(it != f.widths.end() ? it->second : 0);
    }
    w += "]]";
    pdf.Object(n + 1, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + sName +
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                          std::to_string(n + 2) + " 0 R /CIDToGIDMap /Identity /DW 1000 /W " + w + " >>");
    const std::string sFont = QLXCrpeSubset(iFace, f.vGlyphs);
    // Descriptor flags: 32 nonsymbolic, 1 fixed pitch, 2 serif, 64 italic; a fixed, serif, italic
    // face gives 99.
    int iFlags = 32;
    if (info.bFixed)
        iFlags |= 1;
    if (info.bSerif)
        iFlags |= 2;
    if (info.bItalic || info.iItalicAngle != 0)
        iFlags |= 64;
    // FontFile2 is left out when the subset came back empty. Object n + 3 is written all the same,
    // so the numbers that follow stay as planned.
    pdf.Object(n + 2, "<< /Type /FontDescriptor /FontName /" + sName + " /Flags " + std::to_string(iFlags) +
                          " /FontBBox [" + std::to_string(info.vBox[0]) + " " + std::to_string(info.vBox[1]) + " " +
                          std::to_string(info.vBox[2]) + " " + std::to_string(info.vBox[3]) + "] /ItalicAngle " +
                          std::to_string(info.iItalicAngle) + " /Ascent " + std::to_string(info.iAscent) +
                          " /Descent " + std::to_string(info.iDescent) + " /CapHeight " +
                          std::to_string(info.iCapHeight) + " /StemV " + (info.bBold ? "120" : "80") +
                          (sFont.empty() ? std::string() : " /FontFile2 " + std::to_string(n + 3) + " 0 R") + " >>");
    bool bZipped = false;
    const std::string sBody = Zipped(sFont, bZipped);
    pdf.Begin(n + 3);
    // Length is the size as stored, Length1 the size of the font once unpacked.
    pdf.s += "<< /Length " + std::to_string(sBody.size()) + " /Length1 " + std::to_string(sFont.size()) +
             (bZipped ? " /Filter /FlateDecode" : "") + " >>\nstream\n" + sBody + "\nendstream\n";
    pdf.End();
    std::string m = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Only glyphs with a known character get an entry, under their subset index, the same code the
    // page content uses.
    std::vector<std::pair<unsigned short, char32_t>> vMap;
    for (size_t i = 0; i < f.vGlyphs.size(); ++i)
        if (auto it = f.chars.find(f.vGlyphs[i]); it != f.chars.end())
            vMap.emplace_back(static_cast<unsigned short>(i), it->second);
    // A bfchar block may hold at most 100 entries, so 250 characters go out as blocks of 100, 100
    // and 50.
    for (size_t i = 0; i < vMap.size(); i += 100) {
        const size_t e = std::min(vMap.size(), i + 100);
        m += std::to_string(e - i) + " beginbfchar\n";
        for (size_t k = i; k < e; ++k) {
            m += '<';
            Hex4(m, vMap[k].first);
            m += "> <";
            const char32_t c = vMap[k].second;
            if (c >= 0x10000) {
                Hex4(m, 0xD800 + ((c - 0x10000) >> 10));
                Hex4(m, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                Hex4(m, static_cast<unsigned>(c));
            }
            m += ">\n";
        }
        m += "endbfchar\n";
    }
    m += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    pdf.Begin(n + 4);
    pdf.s += "<< /Length " + std::to_string(m.size()) + " >>\nstream\n" + m + "\nendstream\n";
    pdf.End();
}

} // namespace

// Works in two passes: the first collects fonts and the texts WinAnsi cannot carry, then come the
// subset plan and the page streams, and last the objects are written in number order.
std::string QLXCrpePdf(const QLXCrpeDocument& rDoc, const std::string& sTitle)
{
    std::set<int> fonts;
    // Spares a set lookup for each text op with fonts 0 to 11; any other number goes to the set
    // each time, which drops repeats.
    bool vSeen[12] = {};
    Unicode u;
    for (const QLXCrpePage& p : rDoc.vPages)
        for (const QLXCrpeOp& op : p.vOps)
            if (op.kind == QLXCrpeOp::Kind::Text) {
                if (op.iFont < 0 || op.iFont >= 12)
                    fonts.insert(op.iFont);
                else if (!vSeen[op.iFont])
                    vSeen[op.iFont] = fonts.insert(op.iFont).second;
                // The standard font was registered just above even for texts that go to embedded
                // faces, because runs without a face still print with it.
                if (QLXCrpeIsWinAnsi(op.sText))
                    continue;
                if (op.dPitch <= 0) {
                    u.Add(op.iFont, op.sText);
                    continue;
                }
                // Split into single characters exactly as Content draws them, since Find would not
                // match the whole text.
                for (size_t i = 0; i < op.sText.size();) {
                    const size_t b = i;
                    QLXCrpeNext(op.sText, i);
                    const std::string_view c = std::string_view(op.sText).substr(b, i - b);
                    if (!QLXCrpeIsWinAnsi(c))
                        u.Add(op.iFont, c);
                }
            }
    u.Plan();
    const std::vector<Stream> vStreams = Streams(rDoc, u);
    // Fixed objects come first, then the fonts, two objects a page and five a face. With 2 fonts
    // and 3 pages, the pages are 6, 8 and 10, their contents 7, 9 and 11, and the faces start at
    // 12 and 17.
    const int iCatalog = 1, iPages = 2, iInfo = 3, iFirstFont = 4;
    const int iFirstPage = iFirstFont + static_cast<int>(fonts.size());
    const int iFirstFace = iFirstPage + 2 * static_cast<int>(rDoc.vPages.size());
    Pdf pdf;
    size_t nBytes = 4096;
    for (const Stream& r : vStreams)
        nBytes += r.sBody.size() + 400;
    pdf.s.reserve(nBytes);
    // The page tree's number is spelled out as 2 here and in each page's Parent, so it has to
    // change together with iPages.
    pdf.Object(iCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < rDoc.vPages.size(); ++i)
        kids += (i ? " " : "") + std::to_string(iFirstPage + 2 * static_cast<int>(i)) + " 0 R";
    pdf.Object(iPages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(rDoc.vPages.size()) + " >>");
    std::string info = "<< /Producer (LUMTrak report engine) /Title ";
    InfoText(info, sTitle);
    pdf.Object(iInfo, info + " >>");
    std::string resources = "<< /Font <<";
    int n = iFirstFont;
    // The set is walked once for both the objects and the resource names, and n ends at
    // iFirstPage.
    for (int f : fonts) {
        pdf.Object(n, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + QLXCrpeFontName(f) +
                          " /Encoding /WinAnsiEncoding >>");
        resources += " /F" + std::to_string(f) + ' ' + std::to_string(n++) + " 0 R";
    }
    // These numbers point ahead to objects written after the pages; they hold because Plan fixed
    // each iNumber.
    for (const auto& f : u.faces)
        resources += " /U" + std::to_string(f.second.iNumber) + ' ' +
                     std::to_string(iFirstFace + 5 * f.second.iNumber) + " 0 R";
    resources += " >> >>";
    // The height must be the one given to Content, which measured every y against it.
    std::string box = "[0 0 ";
    Num(box, rDoc.dWidth);
    box += ' ';
    Num(box, rDoc.dHeight);
    box += ']';
    for (size_t i = 0; i < rDoc.vPages.size(); ++i) {
        const int iPage = iFirstPage + 2 * static_cast<int>(i);
        pdf.Object(iPage, "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources " + resources +
                              " /Contents " + std::to_string(iPage + 1) + " 0 R >>");
        pdf.Contents(iPage + 1, vStreams[i]);
    }
    for (const auto& f : u.faces)
        FaceObjects(pdf, iFirstFace + 5 * f.second.iNumber, f.first, f.second);
    return pdf.Finish(iCatalog, iInfo);
}
