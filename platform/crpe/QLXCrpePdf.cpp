// The PDF writer of the print-engine stand-in: PDF 1.4 written directly,
// the standard Type 1 fonts in WinAnsiEncoding (no font embedded), each
// page's content compressed with zlib.
#include <zlib.h>

#include <cstdio>
#include <set>

#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpePages.h"

namespace {

// A number as PDF writes it: at most two decimals, no trailing zeros.
void Num(std::string& r, double d)
{
    char a[32];
    const long long i = static_cast<long long>(d * 100.0 + (d < 0 ? -0.5 : 0.5));
    const long long whole = i / 100;
    const long long frac = (i < 0 ? -i : i) % 100;
    if (frac == 0)
        std::snprintf(a, sizeof(a), "%lld", whole);
    else if (frac % 10 == 0)
        std::snprintf(a, sizeof(a), "%s%lld.%lld", i < 0 && whole == 0 ? "-" : "", whole, frac / 10);
    else
        std::snprintf(a, sizeof(a), "%s%lld.%02lld", i < 0 && whole == 0 ? "-" : "", whole, frac);
    r += a;
}

void Literal(std::string& r, const std::string& s)
{
    r += '(';
    for (unsigned char c : s) {
        if (c == '(' || c == ')' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            char a[8];
            std::snprintf(a, sizeof(a), "\\%03o", c);
            r += a;
        } else {
            r += static_cast<char>(c);
        }
    }
    r += ')';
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
            r += "BT /F" + std::to_string(op.iFont) + ' ';
            Num(r, op.dSize);
            r += " Tf ";
            Num(r, op.x);
            r += ' ';
            Num(r, dHeight - op.y);
            r += " Td ";
            Literal(r, op.sText);
            r += " Tj ET\n";
            break;
        }
    }
    return r;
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
    void Stream(int n, const std::string& sData)
    {
        uLongf nOut = compressBound(static_cast<uLong>(sData.size()));
        std::string z(nOut, '\0');
        const bool bZipped = compress2(reinterpret_cast<Bytef*>(z.data()), &nOut,
                                       reinterpret_cast<const Bytef*>(sData.data()), static_cast<uLong>(sData.size()),
                                       Z_DEFAULT_COMPRESSION) == Z_OK;
        if (bZipped)
            z.resize(nOut);
        const std::string& body = bZipped ? z : sData;
        Begin(n);
        s += "<< /Length " + std::to_string(body.size()) + (bZipped ? " /Filter /FlateDecode" : "") + " >>\nstream\n";
        s += body;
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
    for (const QLXCrpePage& p : rDoc.vPages)
        for (const QLXCrpeOp& op : p.vOps)
            if (op.kind == QLXCrpeOp::Kind::Text)
                fonts.insert(op.iFont);
    const int iCatalog = 1, iPages = 2, iInfo = 3, iFirstFont = 4;
    const int iFirstPage = iFirstFont + static_cast<int>(fonts.size());
    Pdf pdf;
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
        pdf.Stream(iPage + 1, Content(rDoc.vPages[i], rDoc.dHeight));
    }
    return pdf.Finish(iCatalog, iInfo);
}
