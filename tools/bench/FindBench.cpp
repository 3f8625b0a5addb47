// The student find over a district year: 50 instructor folders of 10
// typical courses each (500 courses, each of its own seed, saved through the
// model), then the find's work on every instructor as the find window does
// it when the year is selected: every course file of the instructor's folder
// read (header and students) and searched for a two-letter prefix, and for
// an empty name (every student).  Printed in seconds per 1,000 courses; the target is a
// year of 3,000 courses in under 10 s.  One run in the benchmark's process.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKStudent.h"
#include "shell/mainwindow/DlgFind.h"
#include "tools/bench/BenchCourse.h"

namespace lumbench {

namespace {

constexpr unsigned kInstructors = 50;
constexpr unsigned kCoursesEach = 10;

QLXString InstructorFolder(const QLXString& tYear, unsigned i)
{
    return tYear + QLXStringFormat(32, TEXT("\\teacher%02u"), i);
}

// The year's course files.
void YearWrite(const QLXString& tYear)
{
    ::CreateDirectory(tYear.c_str(), nullptr);
    for (unsigned i = 0; i < kInstructors; i++) {
        const QLXString tFolder = InstructorFolder(tYear, i);
        ::CreateDirectory(tFolder.c_str(), nullptr);
        for (unsigned j = 0; j < kCoursesEach; j++) {
            const QLXString tPath = tFolder + QLXStringFormat(32, TEXT("\\%05u.lum"), i * 100 + j);
            BenchCourse c(tPath);
            BenchCourseBuild(c, kBenchTypical, kBenchSeed + i * kCoursesEach + j);
            c.hdr.Course.tId.Set(QLXStringFormatW(16, L"C%03u-%u", i, j));
            c.Save();
        }
    }
}

void YearDelete(const QLXString& tYear)
{
    for (unsigned i = 0; i < kInstructors; i++) {
        const QLXString tFolder = InstructorFolder(tYear, i);
        QLXFileList list(QLXWinFile::PathSplice(tFolder.c_str(), TEXT("*")).c_str());
        list.Rebuild();
        for (int k = 0; k < list.Count(); k++)
            ::DeleteFile(list.Element(k));
        ::RemoveDirectory(tFolder.c_str());
    }
    ::RemoveDirectory(tYear.c_str());
}

// One find over the year as the find window walks it with no instructor
// open: every instructor's folder; the courses read and the matches found.
void FindOnce(const QLXString& tYear, const wchar_t* pText, size_t& nCourses, size_t& nMatches)
{
    std::vector<LUMTRAKStudentRef> vFound;
    for (unsigned i = 0; i < kInstructors; i++) {
        DlgFindFolder(InstructorFolder(tYear, i).c_str(), pText, vFound);
        nCourses += kCoursesEach;
    }
    nMatches = vFound.size();
}

} // namespace

bool FindBench(const QLXString& tFolder)
{
    const QLXString tYear = tFolder + TEXT("\\find-2026");
    bool bMet = false;
    try {
        const double dWrite0 = BenchSeconds();
        YearWrite(tYear);
        const double dWrite = BenchSeconds() - dWrite0;
        std::printf("student find: a year of %u courses (%u instructors) written in %.1f s\n",
                    kInstructors * kCoursesEach, kInstructors, dWrite);
        // A first walk fills the page cache as a district server's would be.
        size_t nCourses = 0, nMatches = 0;
        FindOnce(tYear, L"sa", nCourses, nMatches);
        for (const wchar_t* pText : {L"sa", L""}) {
            nCourses = nMatches = 0;
            const double d0 = BenchSeconds();
            FindOnce(tYear, pText, nCourses, nMatches);
            const double d = BenchSeconds() - d0;
            const double dPerThousand = nCourses ? d * 1000.0 / double(nCourses) : 0;
            std::printf("student find \"%S\" over %u courses: %.2f s, %.2f s per 1,000 courses, %u matches\n", pText,
                        static_cast<unsigned>(nCourses), d, dPerThousand, static_cast<unsigned>(nMatches));
            if (pText[0] != 0)
                bMet = nCourses > 0 && dPerThousand * 3 < 10.0;
        }
    } catch (QLXError* p) {
        std::printf("student find: %S %S\n", p->Location(), p->Message());
        QLXErrorEnd(p);
        bMet = false;
    }
    YearDelete(tYear);
    std::fflush(stdout);
    return bMet;
}

} // namespace lumbench
