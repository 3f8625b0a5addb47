// The print engine's share of the end-of-year archive: a layout of 10,000
// detail rows (about 200 pages) laid out and written to a PDF file, as the
// engine stand-in does for an export.  One run in the benchmark's process.
#include <windows.h>

#include <cstdio>
#include <string>

#include "framework/core/QLXString.h"
#include "platform/crpe/QLXCrpePages.h"
#include "tools/bench/BenchCourse.h"

namespace lumbench {

namespace {

// Parses a fixed layout, fills a table in memory, then times the way from the two to a closed PDF
// file on disk. Parsing and filling come before the clock starts, so they are not in the figure.
// The layout refers to the table's columns by name (Type, Name, Score, Done, Shade), so a column
// renamed in one must be renamed in the other.
const char kLayout[] = "QLXLayout 1\n"
                       "Parameter Title String\n"
                       "Group Type\n"
                       "Band PageHeader 30\n"
                       "Text 0 0 540 \"{Title}\" Size 14 Bold Center\n"
                       "Rule 0 22 540 1\n"
                       "Band GroupHeader 1 18\n"
                       "Field 0 2 300 Type Bold\n"
                       "Band Details 14\n"
                       "ShadeIf Shade 1 10\n"
                       "Field 10 1 300 Name\n"
                       "Field 320 1 100 Score Right\n"
                       "Field 430 1 110 Done Center\n"
                       "Band PageFooter 16\n"
                       "Text 0 4 540 \"Page {Page} of {Pages}\" Right Size 8\n";

} // namespace

bool ReportBench(const QLXString& tFolder)
{
    QLXCrpeLayout layout;
    std::string sError;
    if (!QLXCrpeLayoutParse(kLayout, layout, sError)) {
        std::printf("report  layout: %s\n", sError.c_str());
        return false;
    }
    QLXCrpeTable t;
    // Each row pushed below gives its values in this same order.
    t.vFields = {"Type", "Name", "Score", "Done", "Shade"};
    t.vRows.reserve(10000);
    for (long i = 0; i < 10000; ++i) {
        auto text = [](const std::string& s) {
            QLXCrpeValue v;
            v.kind = QLXCrpeValue::Kind::Text;
            v.sText = s;
            return v;
        };
        QLXCrpeValue score, done, shade;
        score.kind = QLXCrpeValue::Kind::Number;
        // 37 and 101 share no factor, so the scores run through 0 to 100 without a repeat before
        // starting over: row 3 gets 111 % 101 = 10.
        score.iNumber = (i * 37) % 101;
        done.kind = QLXCrpeValue::Kind::Boolean;
        done.iNumber = i % 3 == 0;
        shade.kind = QLXCrpeValue::Kind::Number;
        shade.iNumber = i % 2;
        // Rows of one unit lie together, 500 at a time: rows 0 to 499 are Unit 1, rows 9500 to
        // 9999 Unit 20.
        t.vRows.push_back({text("Unit " + std::to_string(i / 500 + 1)), text("Task " + std::to_string(i + 1) +
                                                                           ": weld a lap joint in the flat position"),
                           score, done, shade});
    }
    QLXCrpeInput in;
    // The input holds the addresses of the layout and the table, so both must outlive the page
    // run.
    in.pLayout = &layout;
    in.parameters["Title"].kind = QLXCrpeValue::Kind::Text;
    in.parameters["Title"].sText = "End-of-year archive";
    in.pMain = &t;
    const QLXString tPath = tFolder + TEXT("\\report-bench.pdf");
    const double dStart = BenchSeconds();
    const QLXCrpeDocument d = QLXCrpePagesWrite(in);
    const std::string s = QLXCrpePdf(d, "End-of-year archive");
    HANDLE h = ::CreateFile(tPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    // A short write counts as a failure too: n must equal the whole size.
    const bool bWritten = h != INVALID_HANDLE_VALUE && ::WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &n, nullptr) &&
                          n == s.size();
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    // Taken after the handle is closed and before the file is deleted, so the deletion is not
    // counted.
    const double dSeconds = BenchSeconds() - dStart;
    ::DeleteFile(tPath.c_str());
    std::printf("report  10000 detail rows to PDF: %.3f s, %u pages, %u KiB%s\n", dSeconds,
                static_cast<unsigned>(d.vPages.size()), static_cast<unsigned>(s.size() / 1024),
                bWritten ? "" : " (NOT WRITTEN)");
    std::fflush(stdout);
    // A complete file is not enough: a run of 2.0 s or more also returns false.
    return bWritten && dSeconds < 2.0;
}

} // namespace lumbench
