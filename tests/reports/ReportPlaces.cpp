#include "tests/reports/ReportPlaces.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/core/QLXApp.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "platform/crpe/QLXCrpeFonts.h"
#include "tests/reports/ReportTestSupport.h"

namespace reporttest {

namespace {

std::string Inflated(const std::string& s)
{
    std::string r(s.size() * 8 + 4096, '\0');
    for (int i = 0; i < 6; ++i) {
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
    for (++i; i < s.size() && s[i] != ')'; ++i) {
        if (s[i] != '\\') {
            r += s[i];
            continue;
        }
        ++i;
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
    double vPage[3] = {0, 0, 0};
};

int CALLBACK Record(HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam)
{
    auto& r = *reinterpret_cast<Drawn*>(lParam);
    if (pRecord->iType == EMR_GDICOMMENT) {
        const auto* c = reinterpret_cast<const EMRGDICOMMENT*>(pRecord);
        const std::string s(reinterpret_cast<const char*>(c->Data), c->cbData);
        if (s.rfind("QLXCrpePage ", 0) == 0)
            std::sscanf(s.c_str() + 12, "%lf %lf %lf", &r.vPage[0], &r.vPage[1], &r.vPage[2]);
        return 1;
    }
    if (pRecord->iType != EMR_EXTTEXTOUTA && pRecord->iType != EMR_EXTTEXTOUTW)
        return 1;
    const auto* t = reinterpret_cast<const EMREXTTEXTOUTA*>(pRecord);
    const BYTE* p = reinterpret_cast<const BYTE*>(pRecord);
    const EMRTEXT& e = t->emrtext;
    PlacedText x;
    if (pRecord->iType == EMR_EXTTEXTOUTA) {
        x.sText.assign(reinterpret_cast<const char*>(p + e.offString), e.nChars);
    } else {
        std::wstring w(reinterpret_cast<const wchar_t*>(p + e.offString), e.nChars);
        x.sText.resize(w.size() * 2 + 1);
        const int n = ::WideCharToMultiByte(1252, 0, w.data(), static_cast<int>(w.size()), x.sText.data(),
                                            static_cast<int>(x.sText.size()), nullptr, nullptr);
        x.sText.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    const double k = r.vPage[0] > 0 ? r.vPage[0] : 1;
    const INT* pDx = e.offDx != 0 ? reinterpret_cast<const INT*>(p + e.offDx) : nullptr;
    long iPixel = e.ptlReference.x;
    for (size_t i = 0; i < x.sText.size(); ++i) {
        x.vX.push_back((iPixel - r.vPage[1]) / k);
        iPixel += pDx != nullptr ? pDx[i] : 0;
    }
    x.y = (e.ptlReference.y - r.vPage[2]) / k;
    r.vTexts.push_back(x);
    return 1;
}

} // namespace

std::vector<PlacedText> PdfPageTexts(const std::string& sPdf, size_t iPage)
{
    std::vector<PlacedText> v;
    double dHeight = 792;
    const size_t b = sPdf.find("/MediaBox [0 0 ");
    if (b != std::string::npos)
        std::sscanf(sPdf.c_str() + b + 15, "%*f %lf", &dHeight);
    // Each page's content is one compressed stream, in page order.
    size_t i = 0;
    std::string sContent;
    for (size_t n = 0; n <= iPage; ++n) {
        i = sPdf.find("/FlateDecode >>\nstream\n", i);
        if (i == std::string::npos)
            return v;
        i += 23;
        const size_t e = sPdf.find("\nendstream", i);
        if (e == std::string::npos)
            return v;
        if (n == iPage)
            sContent = Inflated(sPdf.substr(i, e - i));
        i = e;
    }
    for (size_t k = sContent.find("BT /F"); k != std::string::npos; k = sContent.find("BT /F", k)) {
        int iFont = 0;
        double dSize = 0, x = 0, y = 0;
        int nRead = 0;
        if (std::sscanf(sContent.c_str() + k, "BT /F%d %lf Tf %lf %lf Td %n", &iFont, &dSize, &x, &y, &nRead) != 4)
            break;
        size_t j = k + static_cast<size_t>(nRead);
        PlacedText t;
        t.sText = Literal(sContent, j);
        t.y = dHeight - y;
        double dX = x;
        for (char c : t.sText) {
            t.vX.push_back(dX);
            dX += QLXCrpeTextWidth(iFont, std::string(1, c), dSize);
        }
        v.push_back(t);
        k = j;
    }
    return v;
}

std::vector<PlacedText> PreviewTexts(HWND hPreview, const QLXString& tMetafile)
{
    ::DeleteFile(tMetafile.c_str());
    if (Engine(("metafile " + QLXTestNarrow(tMetafile)).c_str()) != 1)
        return {};
    ::InvalidateRect(hPreview, nullptr, FALSE);
    HENHMETAFILE h = nullptr;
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
                std::snprintf(s, sizeof(s), "\" at %.1f, %.1f", a.vX.empty() ? 0.0 : a.vX[0], a.y);
                r += std::string("not ") + pWhere + ": \"" + a.sText + s + "\n";
            }
        }
    };
    missing(vPreview, vPdf, "in the PDF");
    missing(vPdf, vPreview, "in the preview");
    return r;
}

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
    EXPECT_GT(vPdf.size(), 5u);
    QLXTestBoxes boxes;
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
        char a[256] = {};
        ::SendDlgItemMessageA(h, 105, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(a));
        vTree.push_back(a);
    }
    if (pPicture != nullptr) {
        const QLXString t = pPicture;
        EXPECT_TRUE(QLXTestSaveWindowPicture(h, (t + TEXT(".bmp")).c_str()));
        QLXTestPngFromBitmap((t + TEXT(".bmp")).c_str(), (t + TEXT(".png")).c_str());
    }
    ::PostMessage(h, WM_CLOSE, 0, 0);
    for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
        QLXApp::ExecMessageAvail(50);
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_EQ(0u, boxes.Count());
    return vTree;
}

} // namespace reporttest
