// The end-of-year archive's record sets for one typical course (250 tasks,
// 35 students, 300 standards elements, two training plans): every builder
// the archive runs for a course, its rows built and the report dropped
// before the engine would start.  The data object the record sets use is
// registered from beside the program for the run.  Printed as seconds per
// course and per 1,000 courses; target: one course in under 0.2 s.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKSeg.h"
#include "reports/EndOfYearReports.h"
#include "tools/bench/BenchCourse.h"

namespace lumbench {

namespace {

// The time each builder took in the last timed run.
double dLast = 0;
void ArchiveEach(const TCHAR* pReport)
{
    const double d = BenchSeconds();
    std::printf("  %-20S %.3f s\n", pReport, d - dLast);
    dLast = d;
}

} // namespace

bool ArchiveBench(const QLXString& tFolder)
{
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) || !BenchDataObject(true)) {
        std::printf("archive record sets: the data object cdo32.dll could not be registered\n");
        return false;
    }
    bool bMet = false;
    {
        BenchCourse c(tFolder + TEXT("\\bench-archive.lum"));
        BenchCourseBuild(c, kBenchTypical, kBenchSeed);
        BenchCourseTrainingPlans(c);
        try {
            EndOfYearReportsRecordSets(c);  // warm: templates' names, fonts, the data object
            const double dStart = BenchSeconds();
            EndOfYearReportsRecordSets(c);
            const double dShown = BenchSeconds() - dStart;
            // The rows alone: on a thread of its own, where the builders'
            // progress windows (the user-interface thread's) stay shut.
            struct Rows {
                BenchCourse* p;
                double d = 0;
                bool bFailed = false;
                static DWORD WINAPI Run(void* pv)
                {
                    auto* r = static_cast<Rows*>(pv);
                    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
                        return 1;
                    try {
                        EndOfYearReportsRecordSets(*r->p);
                        const int iRuns = 5;
                        const double dStart = BenchSeconds();
                        for (int i = 0; i < iRuns; i++)
                            EndOfYearReportsRecordSets(*r->p);
                        r->d = (BenchSeconds() - dStart) / iRuns;
                    } catch (QLXError* pError) {
                        r->bFailed = true;
                        QLXErrorEnd(pError);
                    }
                    ::CoUninitialize();
                    return 0;
                }
            } rows{&c};
            HANDLE h = ::CreateThread(nullptr, 0, &Rows::Run, &rows, 0, nullptr);
            if (h != nullptr) {
                ::WaitForSingleObject(h, INFINITE);
                ::CloseHandle(h);
            }
            std::printf("archive record sets of one typical course (every builder, no engine): %.3f s, "
                        "%.1f s per 1,000 courses; with the builders' progress windows %.3f s\n",
                        rows.d, rows.d * 1000.0, dShown);
            bMet = h != nullptr && !rows.bFailed && rows.d < 0.2;
            std::printf("  by builder, progress windows shown:\n");
            dLast = BenchSeconds();
            EndOfYearReportsRecordSets(c, &ArchiveEach);
        } catch (QLXError* p) {
            std::printf("archive record sets: %S %S\n", p->Location(), p->Message());
            QLXErrorEnd(p);
        }
    }
    BenchDataObject(false);
    ::CoUninitialize();
    std::fflush(stdout);
    return bMet;
}

} // namespace lumbench
