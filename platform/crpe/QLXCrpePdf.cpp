// The PDF writer of the print-engine stand-in: PDF 1.4 written directly,
// the standard Type 1 fonts in WinAnsiEncoding (no font embedded), each
// page's content compressed with zlib.  The pages' streams are made on a
// few threads at once (compression is most of a long report's time); each
// page's bytes depend on its own content only, so the file is the same.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <exception>
#include <set>
#include <string_view>
#include <thread>

#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpePages.h"

namespace {

void Whole(std::string& r, long long i)
{
    char a[24];
    const auto e = std::to_chars(a, a + sizeof(a), i);
    r.append(a, e.ptr);
}

// A number as PDF writes it: at most two decimals, no trailing zeros.
void Num(std::string& r, double d)
{
    const long long i = static_cast<long long>(d * 100.0 + (d < 0 ? -0.5 : 0.5));
    const long long whole = i / 100;
    const long long frac = (i < 0 ? -i : i) % 100;
    if (frac != 0 && i < 0 && whole == 0)
        r += '-';
    Whole(r, whole);
    if (frac == 0)
        return;
    r += '.';
    if (frac % 10 == 0) {
        r += static_cast<char>('0' + frac / 10);
    } else {
        r += static_cast<char>('0' + frac / 10);
        r += static_cast<char>('0' + frac % 10);
    }
}

void Literal(std::string& r, std::string_view s)
{
    r += '(';
    for (unsigned char c : s) {
        if (c == '(' || c == ')' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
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

void Text(std::string& r, const QLXCrpeOp& op, double x, double y, std::string_view s)
{
    r += "BT /F";
    Whole(r, op.iFont);
    r += ' ';
    Num(r, op.dSize);
    r += " Tf ";
    Num(r, x);
    r += ' ';
    Num(r, y);
    r += " Td ";
    Literal(r, s);
    r += " Tj ET\n";
}

std::string Content(const QLXCrpePage& page, double dHeight)
{
    std::string r;
    r.reserve(page.vOps.size() * 48);
    for (const QLXCrpeOp& op : page.vOps) {
        switch (op.kind) {
        case QLXCrpeOp::Kind::Box:
            r += "q ";
            if (op.dGray >= 0) {
                Num(r, op.dGray);
                r += " g ";
            } else {
                r += "0.5 w 0 G ";
            }
            Num(r, op.x);
            r += ' ';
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
            Num(r, dHeight - op.y - op.h / 2);
            r += " m ";
            Num(r, op.x + op.w);
            r += ' ';
            Num(r, dHeight - op.y - op.h / 2);
            r += " l S Q\n";
            break;
        default:
            if (op.dPitch <= 0) {
                Text(r, op, op.x, dHeight - op.y, op.sText);
                break;
            }
            for (size_t k = 0; k < op.sText.size(); ++k)
                if (op.sText[k] != ' ')
                    Text(r, op, op.x + static_cast<double>(k) * op.dPitch, dHeight - op.y,
                         std::string_view(op.sText).substr(k, 1));
            break;
        }
    }
    return r;
}

// A page's content stream as the file holds it: deflated, or as written
// when zlib cannot.
struct Stream {
    std::string sBody;
    bool bZipped = false;
};

// One deflate state kept for many pages; a reset state writes what a new one would.
class Deflater {
public:
    Deflater() noexcept { bReady = deflateInit(&z, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~Deflater() { if (bReady) deflateEnd(&z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    Stream Zip(std::string&& sData)
    {
        Stream r;
        if (bReady && deflateReset(&z) == Z_OK) {
            const size_t nBound = deflateBound(&z, static_cast<uLong>(sData.size()));
            if (vOut.size() < nBound)
                vOut.resize(nBound);
            z.next_in = reinterpret_cast<Bytef*>(sData.data());
            z.avail_in = static_cast<uInt>(sData.size());
            z.next_out = vOut.data();
            z.avail_out = static_cast<uInt>(vOut.size());
            r.bZipped = deflate(&z, Z_FINISH) == Z_STREAM_END;
        }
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
std::vector<Stream> Streams(const QLXCrpeDocument& rDoc)
{
    std::vector<Stream> v(rDoc.vPages.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> bStop{false};
    std::exception_ptr pError;
    std::atomic_flag failed = ATOMIC_FLAG_INIT;
    auto work = [&]() noexcept {
        try {
            Deflater zip;
            for (size_t i = next++; i < v.size() && !bStop; i = next++)
                v[i] = zip.Zip(Content(rDoc.vPages[i], rDoc.dHeight));
        } catch (...) {
            bStop = true;
            if (!failed.test_and_set())
                pError = std::current_exception();
        }
    };
    const size_t nWanted = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, v.size() / 16 + 1});
    std::vector<std::thread> vThreads;
    try {
        for (size_t i = 1; i < nWanted; ++i)
            vThreads.emplace_back(work);
    } catch (const std::exception&) {
        // Fewer threads only take longer.
    }
    work();
    for (std::thread& t : vThreads)
        t.join();
    if (pError)
        std::rethrow_exception(pError);
    return v;
}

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
        s += std::to_string(r.sBody.size());
        s += r.bZipped ? " /Filter /FlateDecode >>\nstream\n" : " >>\nstream\n";
        s += r.sBody;
        s += "\nendstream\n";
        End();
    }
    std::string Finish(int iRoot, int iInfo)
    {
        const size_t iXref = s.size();
        s += "xref\n0 " + std::to_string(vOffsets.size()) + "\n0000000000 65535 f \n";
        char a[24];
        for (size_t i = 1; i < vOffsets.size(); ++i) {
            std::snprintf(a, sizeof(a), "%010llu 00000 n \n", static_cast<unsigned long long>(vOffsets[i]));
            s += a;
        }
        s += "trailer\n<< /Size " + std::to_string(vOffsets.size()) + " /Root " + std::to_string(iRoot) +
             " 0 R /Info " + std::to_string(iInfo) + " 0 R >>\nstartxref\n" + std::to_string(iXref) + "\n%%EOF\n";
        return std::move(s);
    }
    std::string s = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

private:
    std::vector<size_t> vOffsets{0};
};

} // namespace

std::string QLXCrpePdf(const QLXCrpeDocument& rDoc, const std::string& sTitle)
{
    std::set<int> fonts;
    bool vSeen[12] = {};
    for (const QLXCrpePage& p : rDoc.vPages)
        for (const QLXCrpeOp& op : p.vOps)
            if (op.kind == QLXCrpeOp::Kind::Text) {
                if (op.iFont < 0 || op.iFont >= 12)
                    fonts.insert(op.iFont);
                else if (!vSeen[op.iFont])
                    vSeen[op.iFont] = fonts.insert(op.iFont).second;
            }
    const std::vector<Stream> vStreams = Streams(rDoc);
    const int iCatalog = 1, iPages = 2, iInfo = 3, iFirstFont = 4;
    const int iFirstPage = iFirstFont + static_cast<int>(fonts.size());
    Pdf pdf;
    size_t nBytes = 4096;
    for (const Stream& r : vStreams)
        nBytes += r.sBody.size() + 400;
    pdf.s.reserve(nBytes);
    pdf.Object(iCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < rDoc.vPages.size(); ++i)
        kids += (i ? " " : "") + std::to_string(iFirstPage + 2 * static_cast<int>(i)) + " 0 R";
    pdf.Object(iPages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(rDoc.vPages.size()) + " >>");
    std::string info = "<< /Producer (LUMTrak report engine) /Title ";
    Literal(info, sTitle);
    pdf.Object(iInfo, info + " >>");
    std::string resources = "<< /Font <<";
    int n = iFirstFont;
    for (int f : fonts) {
        pdf.Object(n, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + QLXCrpeFontName(f) +
                          " /Encoding /WinAnsiEncoding >>");
        resources += " /F" + std::to_string(f) + ' ' + std::to_string(n++) + " 0 R";
    }
    resources += " >> >>";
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
    return pdf.Finish(iCatalog, iInfo);
}
