// The academic-competencies builder's record sets (no report) over 30
// students, 300 curriculum elements of three subjects and 500 tasks: every
// student, every subject, the assignments.  The data object the record sets
// use is registered from beside the program for the run.  One run in the
// benchmark's process.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <set>

#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKCurrElem.h"
#include "reports/DlgPrint.h"
#include "tools/bench/BenchCourse.h"

namespace lumbench {

bool AcadBench(const QLXString& tFolder)
{
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) || !BenchDataObject(true)) {
        std::printf("academic competencies: the data object cdo32.dll could not be registered\n");
        return false;
    }
    bool bMet = false;
    {
        BenchCourse c(tFolder + TEXT("\\bench-acad.lum"));
        BenchCourseBuild(c, BenchSizes{500, 30, 40, 300}, kBenchSeed);
        static const wchar_t* const kSubjects[3] = {L"ELA", L"Alg1", L"Bio"};
        for (size_t i = 0; i < c.vCurrElems.size(); i++)
            c.vCurrElems[i]->d.tSubjectAbbrev.Set(kSubjects[i % 3]);
        const std::set<QLXString> setSubjects = {TEXT("ELA"), TEXT("Alg1"), TEXT("Bio")};
        try {
            // In the program the main window is up: the first window of the
            // process (display driver, fonts) is not the builder's to pay for.
            QLXProgressTitle(TEXT("%s"), TEXT("Academic competencies"));
            QLXProgress(0, 1, TEXT("%s"), TEXT(""));
            QLXProgressDone();
            // The target is for the page's default (no assignment rows); with
            // them the figure is printed as well.
            for (bool bAssignments : {false, true}) {
                const double dStart = BenchSeconds();
                const size_t n = DlgPrint::AcademicCompetenciesRowCount(c, nullptr, setSubjects, true, bAssignments);
                const double dSeconds = BenchSeconds() - dStart;
                std::printf("academic competencies record sets, 30 students x 300 elements x 500 tasks%s: %.3f s "
                            "(%u elements walked)\n",
                            bAssignments ? " with assignments" : "", dSeconds, static_cast<unsigned>(n));
                if (!bAssignments)
                    bMet = dSeconds < 2.0;
            }
        } catch (QLXError* p) {
            std::printf("academic competencies: %S %S\n", p->Location(), p->Message());
            QLXErrorEnd(p);
        }
    }
    BenchDataObject(false);
    ::CoUninitialize();
    std::fflush(stdout);
    return bMet;
}

} // namespace lumbench
