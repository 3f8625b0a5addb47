// A database plug-in for the tests, built apart from the program with the
// same toolchain: every entry answers from its script (LUMTestPlugIns.h).
// Built twice: lumdbtest.dll, and lumdbnowrite.dll without "lumdbWrite".
#include <windows.h>

#include <cwchar>

#include "framework/core/QLXError.h"
#include "tests/exchange/plugins/dll/LUMTestPlugIns.h"

#define LUMDB_EXPORT extern "C" __declspec(dllexport)

namespace {
// Lives in the library's own data, so two copies loaded under different names have separate
// scripts.
LUMDbTestScript gScript;

// Adds one to a decimal number in the process environment, which outlives this library and its
// gScript. An unset variable counts from 0, so the first call stores "1".
void Count(const wchar_t* pVariable)
{
    wchar_t t[32] = L"0";
    ::GetEnvironmentVariableW(pVariable, t, 32);
    const long n = std::wcstol(t, nullptr, 10) + 1;
    std::swprintf(t, 32, L"%ld", n);
    ::SetEnvironmentVariableW(pVariable, t);
}

// Adds one string per Build, with a semicolon after each section: course C1, year 1, academic year
// 2024 gives "C1/1/2024;". An empty list still adds an empty string, so the size of vSections is
// the number of Builds.
void Sections(LUMDbSections* p)
{
    std::wstring t;
    for (const LUMDbSection* s : *p)
        t += s->tCourseId + L"/" + std::to_wstring(s->eYear) + L"/" + s->tAcadYear + L";";
    gScript.vSections.push_back(t);
}

void ThrowIf(int i, const TCHAR* pWhat)
{
    // The callers pass 1 to 4, so the default 0 throws nowhere. The error is thrown as a pointer,
    // so a handler must catch QLXFatalError*.
    if (gScript.iThrowIn == i)
        throw new QLXFatalError(TEXT("lumdbtest"), TEXT("School server refused: %s"), pWhat);
}

template <class T>
T* At(std::vector<T>& v, int i)
{
    // With three records and iNullIndex 1, the indexes 0 and 2 give records and 1 gives null,
    // while the Count entry still answers 3.
    if (i == gScript.iNullIndex || i < 0 || static_cast<size_t>(i) >= v.size())
        return nullptr;
    // Points into the script's own vector, so it holds until the test changes that vector; the
    // Free entries leave the records in place.
    return &v[static_cast<size_t>(i)];
}
} // namespace

LUMDB_EXPORT LUMDbTestScript* lumdbtestScript() { return &gScript; }

LUMDB_EXPORT void lumdbInit(QLXApp*) {}
LUMDB_EXPORT unsigned lumdbVersion()
{
    wchar_t t[16] = L"2";
    ::GetEnvironmentVariableW(L"LUMDBTEST_VERSION", t, 16);
    return static_cast<unsigned>(std::wcstoul(t, nullptr, 10));
}
LUMDB_EXPORT void lumdbTerm() { Count(L"LUMDBTEST_TERMS"); }
LUMDB_EXPORT void lumdbInfoGet() {}
LUMDB_EXPORT const wchar_t* lumdbAuthId() { return gScript.tAuthId.c_str(); }
LUMDB_EXPORT const wchar_t* lumdbDesc() { return gScript.tDesc.c_str(); }
LUMDB_EXPORT const wchar_t* lumdbCalc(bool bFlag, void*)
{
    gScript.bCalcFlag = bFlag;
    return L"";
}
LUMDB_EXPORT QLXDlg* lumdbConfig(QLXWin* pMain)
{
    ++gScript.nConfig;
    // Comes after the count, so a Config call that throws is counted too.
    ThrowIf(4, TEXT("Config"));
    return gScript.fConfig != nullptr ? gScript.fConfig(pMain) : nullptr;
}
LUMDB_EXPORT void lumdbConnectionReset(bool bConnect)
{
    gScript.vResets.push_back(bConnect ? 1 : 0);
    // A reset with false disconnects whatever the script says; one with true connects unless the
    // test has cleared bConnectOnReset.
    gScript.bConnected = bConnect && gScript.bConnectOnReset;
}
LUMDB_EXPORT uint32_t lumdbFlags() { return gScript.uFlags; }
LUMDB_EXPORT bool lumdbIsConnected() { return gScript.bConnected; }
LUMDB_EXPORT QLXDlgItem* lumdbStudentSetCourse(wchar_t*, int, int, QLXDlgItem** ppAcadYear)
{
    if (ppAcadYear != nullptr)
        *ppAcadYear = nullptr;
    return nullptr;
}
LUMDB_EXPORT void lumdbStudentSetSection() {}

LUMDB_EXPORT void lumdbUpdateCurriculumBuild(LUMDbSections* p)
{
    // Recorded before the possible throw, so the test can see which sections a failed Build was
    // asked for.
    Sections(p);
    ThrowIf(3, TEXT("curriculum"));
}
LUMDB_EXPORT int lumdbUpdateCurriculumCount() { return static_cast<int>(gScript.vCurr.size()); }
LUMDB_EXPORT const LUMDbCurrRecord* lumdbUpdateCurriculumEnum(int i) { return At(gScript.vCurr, i); }
LUMDB_EXPORT void lumdbUpdateCurriculumFree() { ++gScript.nFree; }

LUMDB_EXPORT void lumdbUpdateGradesBuild(LUMDbSections* p, LUMDbGradeCallback fGrade)
{
    Sections(p);
    // Runs before the possible throw, so the host has already received these grades when the Build
    // fails. The loop takes references, so a change the host makes through the pointer stays in
    // vCallbackGrades for the test to read.
    for (LUMDbGrade& g : gScript.vCallbackGrades)
        gScript.vCallbackResults.push_back(fGrade(&g));
    ThrowIf(2, TEXT("grades"));
}
LUMDB_EXPORT int lumdbUpdateGradesCount() { return static_cast<int>(gScript.vGrades.size()); }
LUMDB_EXPORT LUMDbGrade* lumdbUpdateGradesEnum(int i) { return At(gScript.vGrades, i); }
LUMDB_EXPORT void lumdbUpdateGradesFree() { ++gScript.nFree; }

LUMDB_EXPORT void lumdbUpdateStudentsBuild(LUMDbSections* p)
{
    Sections(p);
    ThrowIf(1, TEXT("students"));
}
LUMDB_EXPORT int lumdbUpdateStudentsCount() { return static_cast<int>(gScript.vStudents.size()); }
LUMDB_EXPORT const LUMDbStudentRecord* lumdbUpdateStudentsEnum(int i) { return At(gScript.vStudents, i); }
LUMDB_EXPORT void lumdbUpdateStudentsFree() { ++gScript.nFree; }
LUMDB_EXPORT uint32_t lumdbUpdateOnOpen() { return gScript.uOnOpen; }
#ifndef LUMDBTEST_NO_WRITE
LUMDB_EXPORT void lumdbWrite() { ++gScript.nWrite; }
#endif
