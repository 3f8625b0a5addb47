// The whole-course snapshot's costs: taking one (the course saved under a
// temporary name) and restoring it (the course file replaced the way a save
// does, then the course loaded again), for the typical and the large course.
#include <cstdio>
#include <cstring>

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCourseReplace.h"
#include "tools/bench/BenchCourse.h"

namespace {

double UndoBenchNow()
{
    LARGE_INTEGER f;
    LARGE_INTEGER v;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&v);
    return static_cast<double>(v.QuadPart) / static_cast<double>(f.QuadPart);
}

void UndoBenchOne(const char* pName, const lumbench::BenchSizes& s, const QLXString& tFolder, double dTarget)
{
    const QLXString tCourse = tFolder + TEXT("\\undo-") + QLXString(pName, pName + std::strlen(pName)) + TEXT(".lum");
    const QLXString tSnapshot = tFolder + TEXT("\\lumtrak-undo-snapshot.lum");
    auto pCourse = lumbench::BenchCourseMake(tCourse, s);
    pCourse->Save();
    const double t0 = UndoBenchNow();
    pCourse->SaveAs(tSnapshot.c_str());
    const double t1 = UndoBenchNow();
    pCourse->LockAccessRetry(0);
    lumtrakCourseFileReplace(tCourse.c_str(), tSnapshot.c_str());
    pCourse->Prune();
    pCourse->Load(true, true);
    pCourse->UnlockAccess();
    const double t2 = UndoBenchNow();
    std::printf("undo    %-8s snapshot taken in %.3f s, restored in %.3f s (%u tasks)\n", pName, t1 - t0, t2 - t1,
                static_cast<unsigned>(pCourse->vTasks.size()));
    std::printf("target  %-8s snapshot taken and restored in < %.1f s each: %s\n", pName, dTarget,
                t1 - t0 < dTarget && t2 - t1 < dTarget ? "met" : "MISSED");
    std::fflush(stdout);
    pCourse.reset();
    ::DeleteFile(tSnapshot.c_str());
    for (const auto& b : LUMTRAKCourse::BackupFiles(tCourse.c_str()))
        ::DeleteFile(b.c_str());
    ::DeleteFile(tCourse.c_str());
}

} // namespace

void lumbenchUndo(const QLXString& tFolder)
{
    UndoBenchOne("typical", lumbench::kBenchTypical, tFolder, 0.2);
    UndoBenchOne("large", lumbench::kBenchLarge, tFolder, 3.0);
}
