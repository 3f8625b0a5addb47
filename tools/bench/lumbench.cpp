// Writes and reads course-like data and random bytes through the compressed
// stream, over memory and over a file, and prints the throughput and the
// stored size.  Run by hand; the figures depend on the machine.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <psapi.h>
#include <random>
#include <string>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXWinFile3.h"
#include "framework/files/QLXWinMemSerial.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKFileStream.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Print(const char* pFormat, ...)
{
    char line[512];
    va_list args;
    va_start(args, pFormat);
    QLXFormatVA(line, sizeof(line), pFormat, args);
    va_end(args);
    std::fputs(line, stdout);
    std::fflush(stdout);
}

double Now()
{
    static LARGE_INTEGER f = [] {
        LARGE_INTEGER v;
        ::QueryPerformanceFrequency(&v);
        return v;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(f.QuadPart);
}

void PutText(Bytes& out, std::size_t uOffset, std::size_t uWidth, std::size_t uChars, std::mt19937& rng)
{
    static const char aLetters[] = "etaoinshrdlucmfwypvbgkqjxz      ";
    for (std::size_t i = 0; i < uChars && i + 1 < uWidth; ++i) {
        char c = aLetters[rng() % (sizeof(aLetters) - 1)];
        out[uOffset + 2 * i] = static_cast<std::uint8_t>(c);
    }
}

// Records as a course file holds them: large task records that are mostly
// zero-filled UTF-16 fields, student records with one value per task, and a
// header; texts short against their widths.
Bytes CourseLike(std::size_t n, unsigned uSeed)
{
    std::mt19937 rng(uSeed);
    Bytes out;
    out.reserve(n + 13000);
    const std::size_t uTasks = 120;
    while (out.size() < n) {
        std::size_t uStart = out.size();
        if (rng() % 3 != 0) {
            out.resize(uStart + 12520);
            out[uStart] = 11;
            PutText(out, uStart + 9, 2048, 40 + rng() % 300, rng);
            PutText(out, uStart + 4145, 48, rng() % 12, rng);
            PutText(out, uStart + 12241, 40, 36, rng);
            for (int i = 0; i < 16; ++i)
                out[uStart + 4100 + rng() % 8000] = static_cast<std::uint8_t>(rng());
        } else {
            out.resize(uStart + 437 + uTasks);
            out[uStart] = 12;
            PutText(out, uStart + 8, 48, 8 + rng() % 20, rng);
            PutText(out, uStart + 372, 32, 8, rng);
            for (std::size_t i = 0; i < uTasks; ++i)
                out[uStart + 437 + i] = static_cast<std::uint8_t>(rng() % 6);
        }
    }
    out.resize(n);
    return out;
}

Bytes RandomBytes(std::size_t n, unsigned uSeed)
{
    std::mt19937 rng(uSeed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

struct Figures {
    double dWrite = 0, dRead = 0, dStored = 0;
    bool bSame = false;
};

Figures OverMemory(const Bytes& in)
{
    Figures f;
    QLXWinFile3<QLXWinMemSerial> w;
    double t0 = Now();
    w.Open(TEXT("bench"), false);
    w.KeySet(QLXWinFileKeyCourse);
    w.Write(in.data(), static_cast<std::uint32_t>(in.size()));
    w.Flush();
    w.Close();
    double t1 = Now();
    std::uint32_t uStored = 0;
    std::uint8_t* p = w.Buffer(uStored);
    w.BufferDetach();

    QLXWinFile3<QLXWinMemSerial> r;
    r.BufferSet(p, uStored);
    Bytes back(in.size() + 1);
    double t2 = Now();
    r.Open(TEXT("bench"), true);
    r.KeySet(QLXWinFileKeyCourse);
    std::uint32_t uRead = r.Read(back.data(), static_cast<std::uint32_t>(back.size()));
    r.Close();
    double t3 = Now();
    back.resize(uRead);
    f.dWrite = double(in.size()) / (t1 - t0) / 1e6;
    f.dRead = double(in.size()) / (t3 - t2) / 1e6;
    f.dStored = double(uStored) / double(in.size());
    f.bSame = back == in;
    return f;
}

Figures OverFile(const Bytes& in, const QLXString& tPath)
{
    Figures f;
    LUMTRAKFileStream s;
    double t0 = Now();
    s.OpenWrite(tPath.c_str());
    s.WriteBytes(in.data(), static_cast<std::uint32_t>(in.size()));
    s.Close();
    double t1 = Now();
    Bytes back(in.size() + 1);
    double t2 = Now();
    s.OpenRead(tPath.c_str());
    std::uint64_t uStored = s.Size();
    std::uint32_t uRead = s.ReadBytes(back.data(), static_cast<std::uint32_t>(back.size()));
    s.Close();
    double t3 = Now();
    ::DeleteFile(tPath.c_str());
    back.resize(uRead);
    f.dWrite = double(in.size()) / (t1 - t0) / 1e6;
    f.dRead = double(in.size()) / (t3 - t2) / 1e6;
    f.dStored = double(uStored) / double(in.size());
    f.bSame = back == in;
    return f;
}

void Report(const char* pSink, const char* pData, const Figures& f)
{
    Print("%-7s %-12s %9.1f MB/s written %9.1f MB/s read   stored %.3f of input%s\n", pSink, pData, f.dWrite, f.dRead,
          f.dStored, f.bSame ? "" : "   MISMATCH");
}

struct BenchCourse : LUMTRAKCourse {
    explicit BenchCourse(const QLXString& t) : LUMTRAKCourse(t.c_str()) { ShowProgressSet(false); }
    ~BenchCourse() override { Prune(); }
};

double PeakMB()
{
    PROCESS_MEMORY_COUNTERS m{};
    m.cb = sizeof(m);
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &m, sizeof(m)))
        return -1;
    return static_cast<double>(m.PeakWorkingSetSize) / (1 << 20);
}

// A course of the kinds the model holds: tasks under categories and headings,
// students with an assessment of every task and a grade of every assignment,
// assignment and curriculum elements with a value for every task.
void CourseFigures(const char* pName, size_t nTasks, size_t nStudents, size_t nAsgn, size_t nElems,
                   const QLXString& tPath)
{
    double t0 = Now(), t1 = 0, t2 = 0;
    {
        BenchCourse c(tPath);
        c.hdr.Course.tName.Set(L"Bench");
        auto d = std::make_unique<LUMTRAKTask::Data>();
        for (size_t i = 0; i < nTasks; i++) {
            std::memset(d.get(), 0, sizeof(*d));
            d->tDescription.Set(L"Perform the task number " + std::to_wstring(i) + L" to the standard of the trade");
            d->bIsCategory = i % 50 == 0;
            d->bHeading = i % 10 == 0;
            c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
        }
        for (size_t i = 0; i < nStudents; i++) {
            LUMTRAKStudent::Data s;
            std::memset(&s, 0, sizeof(s));
            s.tName.Set(L"Student " + std::to_wstring(i));
            auto* p = new LUMTRAKStudent(c, s, nullptr, 0);
            p->AssessInit(c);
            size_t k = 0;
            for (auto& e : p->mapAssess)
                e.ValueSet(static_cast<uint32_t>((k++ + i) % 5));
            c.Add(p);
        }
        for (size_t i = 0; i < nAsgn; i++) {
            LUMTRAKAsgnElem::DATA e;
            std::memset(&e, 0, sizeof(e));
            e.tDescription.Set(L"Assignment " + std::to_wstring(i));
            e.uRecordId = static_cast<uint32_t>(1000000 + i);
            auto* p = new LUMTRAKAsgnElem(c, e, nullptr, 0);
            p->AsgnRefInit(c);
            c.Add(p);
        }
        auto pElem = std::make_unique<LUMTRAKCurrElem::Data>();
        for (size_t i = 0; i < nElems; i++) {
            std::memset(pElem.get(), 0, sizeof(*pElem));
            pElem->tDescription.Set(L"Standard " + std::to_wstring(i));
            auto* p = new LUMTRAKCurrElem(c, *pElem, nullptr, 0);
            p->CurrRefInit(c);
            c.Add(p);
        }
        t1 = Now();
        c.Save();
        t2 = Now();
    }
    const double tLoad = Now();
    BenchCourse r(tPath);
    r.Load(true, true);
    const double t3 = Now() - tLoad + t2;
    Print("course  %-8s %5u tasks %4u students %4u assignments %5u elements: create %.3f s, save %.3f s, load %.3f s, %.1f MB on "
          "disk, peak working set %.0f MB%s\n",
          pName, unsigned(nTasks), unsigned(nStudents), unsigned(nAsgn), unsigned(nElems), t1 - t0, t2 - t1, t3 - t2,
          static_cast<double>(QLXWinFile::FileSize(tPath.c_str())) / (1 << 20), PeakMB(),
          r.vTasks.size() == nTasks && r.vStudents.size() == nStudents ? "" : "   MISMATCH");
    QLXStrings v = LUMTRAKCourse::BackupFiles(tPath.c_str());
    for (const auto& b : v)
        ::DeleteFile(b.c_str());
    ::DeleteFile(tPath.c_str());
}

} // namespace

int wmain()
{
    try {
        const std::size_t n = 32u << 20;
        Print("lumbench: %u MB of each kind through the compressed stream (course key)\n", unsigned(n >> 20));
        struct Kind {
            const char* pName;
            Bytes data;
        } aKinds[] = {{"course-like", CourseLike(n, 1)}, {"random", RandomBytes(n, 2)}};
        TCHAR aTemp[MAX_PATH + 1];
        DWORD uTemp = ::GetTempPath(static_cast<DWORD>(QLXCount(aTemp)), aTemp);
        QLXString tPath = QLXString(aTemp, uTemp < QLXCount(aTemp) ? uTemp : 0) + TEXT("lumbench.lum");
        for (const Kind& k : aKinds)
            Report("memory", k.pName, OverMemory(k.data));
        for (const Kind& k : aKinds)
            Report("file", k.pName, OverFile(k.data, tPath));
        const QLXString tCourse = QLXString(aTemp, uTemp < QLXCount(aTemp) ? uTemp : 0) + TEXT("lumbench-course.lum");
        CourseFigures("typical", 250, 35, 40, 300, tCourse);
        CourseFigures("large", 3000, 200, 200, 2000, tCourse);
        return 0;
    } catch (QLXError* pError) {
        Print("lumbench: %S %S\n", pError->Location(), pError->Message());
        QLXErrorEnd(pError);
        return 1;
    }
}
