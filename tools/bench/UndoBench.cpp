// The whole-course snapshot's costs: taking one (the course saved under a
// temporary name) and restoring it (the course file replaced the way a save
// does, then the course loaded again), for the typical and the large course.
// Then the model's share of deleting a topic of the large course and taking
// the delete back (not the command through the main window).  Each figure
// is one run in the benchmark's own process; the restored course is
// checked against the one saved by its digest.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCourseReplace.h"
#include "model/LUMTRAKTask.h"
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
    const uint64_t uDigest = lumbench::BenchCourseDigest(*pCourse);
    const double t0 = UndoBenchNow();
    pCourse->SaveAs(tSnapshot.c_str());
    const double t1 = UndoBenchNow();
    pCourse->LockAccessRetry(0);
    lumtrakCourseFileReplace(tCourse.c_str(), tSnapshot.c_str());
    pCourse->Prune();
    pCourse->Load(true, true);
    pCourse->UnlockAccess();
    const double t2 = UndoBenchNow();
    const bool bSame = lumbench::BenchCourseDigest(*pCourse) == uDigest;
    std::printf("undo    %-8s snapshot taken in %.3f s, restored in %.3f s (%u tasks), course %s (one run)\n", pName,
                t1 - t0, t2 - t1, static_cast<unsigned>(pCourse->vTasks.size()),
                bSame ? "as before" : "CHANGED");
    std::printf("target  %-8s snapshot taken and restored in < %.1f s each: %s\n", pName, dTarget,
                bSame && t1 - t0 < dTarget && t2 - t1 < dTarget ? "met" : "NOT MET");
    std::fflush(stdout);
    pCourse.reset();
    ::DeleteFile(tSnapshot.c_str());
    for (const auto& b : LUMTRAKCourse::BackupFiles(tCourse.c_str()))
        ::DeleteFile(b.c_str());
    ::DeleteFile(tCourse.c_str());
}

// One task as the delete undo keeps it: id, record image and the nine
// value buffers (its assessments, then the segments', plans', articulation,
// curriculum, assignment, rule, gap and grid values for it).
struct UndoBenchTask {
    uint32_t uId = 0;
    LUMTRAKTask::Data d{};
    std::array<std::vector<uint8_t>, 9> aValues;
};

template <class F>
std::vector<uint8_t> UndoBenchKept(F&& fSave)
{
    uint8_t* p = nullptr;
    size_t n = 0;
    fSave(p, n);
    std::unique_ptr<uint8_t[]> owned(p);
    return std::vector<uint8_t>(p, p + n);
}

// The topic with the most tasks below it, deleted with everything below it
// and restored: the image saved, the records removed from the course; then
// the records made again with their ids, their values written back and the
// tasks put back at their place in the course's order.  The course's
// digest before and after must agree.
void UndoBenchDeleteTopic(const QLXString& tFolder)
{
    auto pCourse = lumbench::BenchCourseMake(tFolder + TEXT("\\undo-delete.lum"), lumbench::kBenchLarge);
    LUMTRAKCourse& c = *pCourse;
    const uint64_t uDigest = lumbench::BenchCourseDigest(c);
    size_t iFirst = 0, iEnd = 0;
    for (size_t i = 0; i < c.vTasks.size();) {
        size_t j = i + 1;
        while (j < c.vTasks.size() && !c.vTasks[j]->IsCategory())
            j++;
        if (j - i > iEnd - iFirst) {
            iFirst = i;
            iEnd = j;
        }
        i = j;
    }
    const double t0 = UndoBenchNow();
    std::vector<UndoBenchTask> vImage;
    for (size_t i = iFirst; i < iEnd; i++) {
        const LUMTRAKTask& t = *c.vTasks[i];
        UndoBenchTask r;
        r.uId = t.Id();
        r.d = t.d;
        r.aValues[0] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.AssessSave(c, p, n); });
        r.aValues[1] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.SegRefSave(c, p, n); });
        r.aValues[2] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.TrainRefSave(c, p, n); });
        r.aValues[3] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.ArticRefSave(c, p, n); });
        r.aValues[4] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.CurrRefSave(c, p, n); });
        r.aValues[5] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.AsgnRefSave(c, p, n); });
        r.aValues[6] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.RuleRefSave(c, p, n); });
        r.aValues[7] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.GapRefSave(c, p, n); });
        r.aValues[8] = UndoBenchKept([&](uint8_t*& p, size_t& n) { t.GridRefSave(c, p, n); });
        vImage.push_back(std::move(r));
    }
    while (iEnd > iFirst) {
        LUMTRAKTask* p = c.vTasks[--iEnd];
        c.Delete(p);
        delete p;
    }
    const double t1 = UndoBenchNow();
    for (const UndoBenchTask& r : vImage) {
        auto* p = new LUMTRAKTask(r.uId, r.d);
        c.Add(p);
        auto at = [&](size_t i) { return r.aValues[i].data(); };
        auto size = [&](size_t i) { return r.aValues[i].size(); };
        p->AssessRestore(c, at(0), size(0), false);
        p->SegRefRestore(c, at(1), size(1), false);
        p->TrainRefRestore(c, at(2), size(2), false);
        p->ArticRefRestore(c, at(3), size(3), false);
        p->CurrRefRestore(c, at(4), size(4), false);
        p->GapRefRestore(c, at(7), size(7), false);
        p->GridRefRestore(c, at(8), size(8), false);
        p->AsgnRefRestore(c, at(5), size(5), false);
        p->RuleRefRestore(c, at(6), size(6), false);
    }
    // Appended last: back to the topic's place, as the tree's order has it.
    std::rotate(c.vTasks.begin() + static_cast<std::ptrdiff_t>(iFirst),
                c.vTasks.end() - static_cast<std::ptrdiff_t>(vImage.size()), c.vTasks.end());
    const double t2 = UndoBenchNow();
    const bool bSame = lumbench::BenchCourseDigest(c) == uDigest;
    std::printf("undo    large    topic of %u tasks, the model's share only: deleted in %.3f s, undone in %.3f s, "
                "course %s (one run)\n",
                static_cast<unsigned>(vImage.size()), t1 - t0, t2 - t1, bSame ? "as before" : "CHANGED");
    std::printf("target  large    topic deleted and undone in < 3.0 s each: %s\n",
                bSame && t1 - t0 < 3.0 && t2 - t1 < 3.0 ? "met" : "NOT MET");
    std::fflush(stdout);
}

} // namespace

void lumbenchUndo(const QLXString& tFolder)
{
    UndoBenchOne("typical", lumbench::kBenchTypical, tFolder, 0.2);
    UndoBenchOne("large", lumbench::kBenchLarge, tFolder, 3.0);
    UndoBenchDeleteTopic(tFolder);
}
