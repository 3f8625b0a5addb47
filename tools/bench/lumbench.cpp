// The benchmark of the course files: the compressed stream over memory and
// over a file on course records and on random bytes, beside the classic
// 12-bit compressor when it is installed, and saving and loading courses of
// several sizes with varied content from a seeded generator.
//
// Every figure is measured in a fresh process (this program run again with
// a phase argument), so each phase's peak working set is its own, and is the
// median of several runs with their range; the few figures taken in this
// process once say so.  The stream over a file and `compress -b12` are timed
// in alternating pairs within one phase, and their verdicts are the median
// of the per-pair ratios.  In-process figures exclude Wine's start, which the
// start-up line shows.  Every load is compared with the course that was
// saved by a digest over its texts, ids and values; any mismatch or failed
// phase makes the exit status non-zero.
//
// Its options are the table kOptions at the end of this file; `lumbench
// --help` prints them, and an option it does not know is refused.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <psapi.h>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFile3.h"
#include "framework/files/QLXWinMemSerial.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKFileStream.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "tools/bench/BenchCourse.h"

// The whole-course snapshot's costs (tools/bench/UndoBench.cpp).
void lumbenchUndo(const QLXString& tFolder);
namespace lumbench {
// Cross-walk pane visits (CrossWalkBench.cpp).
bool CrossWalkBench(const QLXString& tFolder);
// The assessment and grading lists in a window (AssessBench.cpp).
bool AssessBench(const QLXString& tFolder, std::string* pResult = nullptr);
// The print engine writing a 10,000-row report to PDF (ReportBench.cpp).
bool ReportBench(const QLXString& tFolder);
// The academic-competencies builder's record sets (AcadBench.cpp).
bool AcadBench(const QLXString& tFolder);
// The real program's windows over a district, driven from outside (WindowBench.cpp).
// iOnly: 0 every step, 1 the Save of the large course only, 2 the archive only, 3 the
// Undo of a topic delete only.
bool WindowBench(int iRuns, const QLXString& tProgram, int iOnly = 0);
// The end-of-year archive's record sets of one course (ArchiveBench.cpp).
bool ArchiveBench(const QLXString& tFolder);
// The student find over a year of 500 courses (FindBench.cpp).
bool FindBench(const QLXString& tFolder);
// The 2,000-task import, each run in a fresh process (ImportBench.cpp).
bool ImportBench(const QLXString& tFolder, int iRuns);
int ImportBenchMain(int argc, wchar_t** argv);
extern const char kImportTarget[];
} // namespace lumbench

namespace {

using namespace lumbench;
using Sizes = BenchSizes;
using Bytes = std::vector<std::uint8_t>;

void Print(const char* pFormat, ...)
{
    char line[1024];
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

// This thread's processor seconds: beside the clock's, a figure that a busy
// machine stretches much less.
double CpuSeconds()
{
    FILETIME c, e, k, u;
    if (!::GetThreadTimes(::GetCurrentThread(), &c, &e, &k, &u))
        return std::nan("");
    auto v = [](const FILETIME& f) { return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7; };
    return v(k) + v(u);
}

// Seconds since this process was made: Wine's start, the program's own and
// whatever it did since.
double SinceStart()
{
    FILETIME c, e, k, u, now;
    if (!::GetProcessTimes(::GetCurrentProcess(), &c, &e, &k, &u))
        return std::nan("");
    ::GetSystemTimeAsFileTime(&now);
    auto v = [](const FILETIME& f) { return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7; };
    return v(now) - v(c);
}

double PeakMB()
{
    PROCESS_MEMORY_COUNTERS m{};
    m.cb = sizeof(m);
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &m, sizeof(m)))
        return -1;
    return static_cast<double>(m.PeakWorkingSetSize) / (1 << 20);
}

std::string Narrow(const std::wstring& t)
{
    return std::string(t.begin(), t.end());
}

std::wstring Wide(const std::string& t)
{
    return std::wstring(t.begin(), t.end());
}

// The records a save writes, uncompressed: what the stream and the classic
// compressor are given.
Bytes Records(LUMTRAKCourse& c)
{
    LUMTRAKRecordMemStream s;
    c.Write(s);
    for (const auto& k : LUMTRAKCourse::Kinds())
        for (std::size_t i = 0, n = k.pCount(c); i < n; i++)
            k.pWrite(c, i, s);
    LUMTRAKRecordHeader end{8, LUMTRAKRecordEnd};
    s.WriteBytes(&end, sizeof(end));
    return s.Bytes();
}

// The Linux path of a folder of ours, when running under Wine.
std::string UnixPath(const QLXString& tWindows)
{
    using Fn = char*(CDECL*)(const wchar_t*);
    auto f = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!f)
        return std::string();
    char* p = f(QLXStringToW(tWindows).c_str());
    if (!p)
        return std::string();
    std::string t = p;
    ::HeapFree(::GetProcessHeap(), 0, p);
    return t;
}

// Runs a shell script in the Linux folder and returns what it printed.  Wine
// starts a Linux program without a handle to wait on, so the script leaves
// its output in a file that appears when it is done.
bool ShellRun(const std::string& tUnixFolder, const QLXString& tFolder, const std::string& tName,
              const std::string& tBody, std::string& tOut)
{
    const QLXString tDone = tFolder + TEXT("\\") + QLXStringFromW(Wide(tName)) + TEXT(".done");
    ::DeleteFile(tDone.c_str());
    const std::string tScript = "cd '" + tUnixFolder + "' && { " + tBody + "; } > " + tName + ".tmp 2>&1; mv " +
                                tName + ".tmp " + tName + ".done";
    std::wstring tCommand = L"/bin/sh -c \"" + Wide(tScript) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(L"Z:\\bin\\sh", tCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hProcess) {
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
    for (int i = 0; i < 24000 && !QLXWinFile::Exists(tDone.c_str()); i++)
        ::Sleep(5);
    FILE* f = _wfopen(QLXStringToW(tDone).c_str(), L"r");
    if (!f)
        return false;
    tOut.clear();
    char buf[512];
    while (std::fgets(buf, sizeof(buf), f))
        tOut += buf;
    std::fclose(f);
    ::DeleteFile(tDone.c_str());
    return true;
}

// Times `compress -b12` (the classic 12-bit compressor, the same code width
// as the stream's) on one raw file of the folder: MB/s writing and reading.
bool CompressRun(const std::string& tUnixFolder, const QLXString& tFolder, const char* pKind, double& dWrite,
                 double& dRead, double& dStored, bool& bSame)
{
    const std::string k = pKind;
    const std::string tBody =
        "s=$(date +%s%N) && compress -b12 -c < " + k + ".raw > " + k + ".Z; m=$(date +%s%N); "
        "compress -dc < " + k + ".Z > " + k + ".back; e=$(date +%s%N); "
        "if cmp -s " + k + ".raw " + k + ".back; then same=1; else same=0; fi; "
        "echo $((m-s)) $((e-m)) $(stat -c %s " + k + ".Z) $(stat -c %s " + k + ".raw) $same; "
        "rm -f " + k + ".Z " + k + ".back";
    std::string tOut;
    if (!ShellRun(tUnixFolder, tFolder, "compress-" + k, tBody, tOut))
        return false;
    unsigned long long uW = 0, uR = 0, uZ = 0, uRaw = 0;
    int iSame = 0;
    const int n = std::sscanf(tOut.c_str(), "%llu %llu %llu %llu %d", &uW, &uR, &uZ, &uRaw, &iSame);
    if (n != 5 || uW == 0 || uR == 0)
        return false;
    bSame = iSame != 0;
    dWrite = double(uRaw) / 1e6 / (double(uW) / 1e9);
    dRead = double(uRaw) / 1e6 / (double(uR) / 1e9);
    dStored = double(uZ) / double(uRaw);
    return true;
}

// ---------------------------------------------------------------------------
// Phases, each run in a child process; each prints one "result" line.

const Sizes kLarge = kBenchLarge;
const Sizes kTypical = kBenchTypical;
constexpr unsigned kCourseSeed = kBenchSeed;
constexpr std::size_t kRandomBytes = 32u << 20;

Bytes LargeRecords()
{
    BenchCourse c(TEXT("bench-records.lum"));
    BenchCourseBuild(c, kLarge, kCourseSeed);
    return Records(c);
}

Bytes RandomBytes(std::size_t n)
{
    std::mt19937 rng(2);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes PhaseData(const std::wstring& tKind)
{
    return tKind == L"course" ? LargeRecords() : RandomBytes(kRandomBytes);
}

void PhaseStream(const std::wstring& tKind, const std::wstring& tSink)
{
    const Bytes in = PhaseData(tKind);
    Bytes back(in.size() + 1);
    double tWrite = 0, tRead = 0;
    std::uint64_t uStored = 0;
    std::uint32_t uRead = 0;
    // Over a file the stream is timed in pairs with compress (PhasePair).
    if (tSink != L"memory") {
        Print("lumbench: the stream phase runs over memory only\n");
        return;
    }
    {
        QLXWinFile3<QLXWinMemSerial> w;
        double t0 = Now();
        w.Open(TEXT("bench"), false);
        w.KeySet(QLXWinFileKeyCourse);
        w.WriteBlock(in.data(), static_cast<std::uint32_t>(in.size()));
        w.Flush();
        w.Close();
        tWrite = Now() - t0;
        std::uint32_t u = 0;
        std::uint8_t* p = w.Buffer(u);
        w.BufferDetach();
        uStored = u;
        QLXWinFile3<QLXWinMemSerial> r;
        r.BufferSet(p, u);
        t0 = Now();
        r.Open(TEXT("bench"), true);
        r.KeySet(QLXWinFileKeyCourse);
        uRead = r.ReadBlock(back.data(), static_cast<std::uint32_t>(back.size()));
        r.Close();
        tRead = Now() - t0;
    }
    back.resize(uRead);
    Print("result write=%.6f read=%.6f bytes=%u stored=%u same=%d peak=%.1f\n", tWrite, tRead, unsigned(in.size()),
          unsigned(uStored), back == in ? 1 : 0, PeakMB());
}

// The stream over a file: writes and reads back in; seconds of each.
bool StreamFileRun(const Bytes& in, const QLXString& tPath, double& dWrite, double& dRead, std::uint64_t& uStored)
{
    Bytes back(in.size() + 1);
    LUMTRAKFileStream s;
    double t0 = Now();
    s.OpenWrite(tPath.c_str());
    s.WriteBytes(in.data(), static_cast<std::uint32_t>(in.size()));
    s.Close();
    dWrite = Now() - t0;
    t0 = Now();
    s.OpenRead(tPath.c_str());
    uStored = s.Size();
    const std::uint32_t uRead = s.ReadBytes(back.data(), static_cast<std::uint32_t>(back.size()));
    s.Close();
    dRead = Now() - t0;
    ::DeleteFile(tPath.c_str());
    back.resize(uRead);
    return back == in;
}

std::string List(const std::vector<double>& v)
{
    std::string t;
    for (double d : v) {
        char a[32];
        QLXFormatA(a, sizeof(a), "%.3f", d);
        t += (t.empty() ? "" : ",") + std::string(a);
    }
    return t;
}

// The stream over a file and compress -b12 on the same bytes, in pairs whose
// order alternates, so both meet the same moment of a busy machine.
void PhasePair(const std::wstring& tKind, const QLXString& tFolder, int iRuns)
{
    const Bytes in = PhaseData(tKind);
    const QLXString tRaw = tFolder + TEXT("\\") + QLXStringFromW(tKind) + TEXT(".raw");
    {
        QLXWinFile f;
        f.OpenShare(tRaw.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        f.Write(in.data(), static_cast<DWORD>(in.size()));
        f.Close();
    }
    const std::string tUnix = UnixPath(tFolder);
    const double dMB = double(in.size()) / 1e6;
    std::vector<double> vSW, vSR, vCW, vCR;
    std::uint64_t uStored = 0;
    double dStored = 0;
    bool bSame = true, bCompressSame = true;
    bool bCompress = !tUnix.empty() && QLXWinFile::Exists(TEXT("Z:\\usr\\bin\\compress"));
    for (int i = 0; i < iRuns; i++) {
        double sw = 0, sr = 0, cw = 0, cr = 0;
        bool bStream = false, bOne = true;
        for (int j = 0; j < 2; j++) {
            if ((j == 0) == (i % 2 == 0))
                bStream = StreamFileRun(in, tFolder + TEXT("\\pair.lum"), sw, sr, uStored);
            else if (bCompress)
                bCompress = CompressRun(tUnix, tFolder, Narrow(tKind).c_str(), cw, cr, dStored, bOne);
        }
        bSame = bSame && bStream;
        bCompressSame = bCompressSame && bOne;
        vSW.push_back(dMB / sw);
        vSR.push_back(dMB / sr);
        vCW.push_back(cw);
        vCR.push_back(cr);
    }
    ::DeleteFile(tRaw.c_str());
    Print("result compress=%d sw=%s sr=%s cw=%s cr=%s stored=%.3f cstored=%.3f same=%d csame=%d peak=%.1f\n",
          bCompress ? 1 : 0, List(vSW).c_str(), List(vSR).c_str(), List(vCW).c_str(), List(vCR).c_str(),
          double(uStored) / double(in.size()), dStored, bSame ? 1 : 0, bCompressSame ? 1 : 0, PeakMB());
}

void DeleteCourseFiles(const QLXString& tPath)
{
    for (const auto& b : LUMTRAKCourse::BackupFiles(tPath.c_str()))
        ::DeleteFile(b.c_str());
    ::DeleteFile(tPath.c_str());
}

void PhaseSave(const Sizes& s, const QLXString& tPath)
{
    DeleteCourseFiles(tPath);
    BenchCourse c(tPath);
    const double t0 = Now();
    BenchCourseBuild(c, s, kCourseSeed);
    const double t1 = Now();
    c.Save();
    const double t2 = Now();
    Print("result create=%.6f save=%.6f digest=%016llx disk=%llu tasks=%u peak=%.1f\n", t1 - t0, t2 - t1,
          static_cast<unsigned long long>(BenchCourseDigest(c)),
          static_cast<unsigned long long>(QLXWinFile::FileSize(tPath.c_str())), unsigned(c.vTasks.size()),
          PeakMB());
}

void PhaseLoad(const QLXString& tPath)
{
    BenchCourse c(tPath);
    const double c0 = CpuSeconds();
    const double t0 = Now();
    c.Load(true, true);
    const double t1 = Now();
    const double c1 = CpuSeconds();
    // The peak of the load itself, before the digest's own strings.
    const double dPeak = PeakMB();
    Print("result load=%.6f cpu=%.6f digest=%016llx tasks=%u peak=%.1f\n", t1 - t0, c1 - c0,
          static_cast<unsigned long long>(BenchCourseDigest(c)), unsigned(c.vTasks.size()), dPeak);
}

// A load with the course file out of the page cache first (written out and
// dropped by the kernel), where the machine allows it: pages is what
// remained in the cache, -1 when it could not be asked.
void PhaseCold(const QLXString& tPath)
{
    const QLXString tFolder = QLXWinFile::RemoveLastFileName(tPath.c_str());
    const std::string tUnix = UnixPath(tFolder), tUnixFile = UnixPath(tPath);
    long iPages = -1;
    std::string tOut;
    if (!tUnix.empty() && !tUnixFile.empty() &&
        ShellRun(tUnix, tFolder, "cold",
                 "dd of='" + tUnixFile + "' oflag=nocache conv=notrunc,fdatasync count=0 status=none && dd if='" +
                     tUnixFile + "' iflag=nocache count=0 status=none && fincore -n -o PAGES '" + tUnixFile + "'",
                 tOut) &&
        std::sscanf(tOut.c_str(), "%ld", &iPages) != 1)
        iPages = -1;
    BenchCourse c(tPath);
    const double t0 = Now();
    c.Load(true, true);
    const double t1 = Now();
    Print("result load=%.6f pages=%ld digest=%016llx tasks=%u\n", t1 - t0, iPages,
          static_cast<unsigned long long>(BenchCourseDigest(c)), unsigned(c.vTasks.size()));
}

// A fresh process opening a course: the seconds from its start until the
// course is loaded.
void PhaseOpen(const QLXString& tPath)
{
    BenchCourse c(tPath);
    c.Load(true, true);
    const double d = SinceStart();
    Print("result since=%.6f tasks=%u\n", d, unsigned(c.vTasks.size()));
}

void PhaseAssess(const QLXString& tFolder)
{
    std::string t;
    const bool bMet = AssessBench(tFolder, &t);
    Print("result met=%d%s\n", bMet ? 1 : 0, t.c_str());
}

int Child(int argc, wchar_t** argv)
{
    const std::wstring tPhase = argc > 2 ? argv[2] : L"";
    if (tPhase == L"stream" && argc == 6)
        PhaseStream(argv[3], argv[4]);
    else if (tPhase == L"pair" && argc == 6)
        PhasePair(argv[3], argv[4], std::max(1, _wtoi(argv[5])));
    else if (tPhase == L"cold" && argc == 4)
        PhaseCold(argv[3]);
    else if (tPhase == L"empty" && argc == 3)
        Print("result since=%.6f\n", SinceStart());
    else if (tPhase == L"open" && argc == 4)
        PhaseOpen(argv[3]);
    else if (tPhase == L"assess" && argc == 4)
        PhaseAssess(argv[3]);
    else if (tPhase == L"save" && argc == 8)
        PhaseSave({std::wcstoul(argv[3], nullptr, 10), std::wcstoul(argv[4], nullptr, 10),
                   std::wcstoul(argv[5], nullptr, 10), std::wcstoul(argv[6], nullptr, 10)},
                  argv[7]);
    else if (tPhase == L"load" && argc == 4)
        PhaseLoad(argv[3]);
    else {
        Print("lumbench: unknown phase\n");
        return 2;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The parent: runs the phases, gathers the figures

using Result = std::map<std::string, std::string>;

std::wstring gExe;
bool gFailed = false;

void Fail(const char* pWhat)
{
    Print("MISMATCH/FAILURE: %s\n", pWhat);
    gFailed = true;
}

// Runs this program with the phase arguments and parses its "result" line;
// empty when the child failed.
Result RunChild(const std::wstring& tArgs)
{
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    if (!::CreatePipe(&hRead, &hWrite, &sa, 0)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("lumbench RunChild()"), TEXT("Unable to create pipe: %d"), e.Int());
    }
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = hWrite;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring tCommand = L"\"" + gExe + L"\" --phase " + tArgs;
    // Under a busy Wine a start now and then fails with an internal error: try again.
    BOOL bStarted = FALSE;
    for (int i = 0; i < 5 && !bStarted; i++) {
        bStarted = ::CreateProcessW(gExe.c_str(), tCommand.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                                    &pi);
        if (!bStarted)
            ::Sleep(200);
    }
    if (!bStarted) {
        const QLXOSCode e = QLXLastError();
        ::CloseHandle(hRead);
        ::CloseHandle(hWrite);
        throw new QLXFatalError(e, TEXT("lumbench RunChild()"), TEXT("Unable to start phase: %d"), e.Int());
    }
    ::CloseHandle(hWrite);
    // Reads while the child runs and stops when it has ended and the pipe is
    // empty: under Wine the pipe's end is not always seen after the child exits.
    std::string tOut;
    char buf[4096];
    for (bool bEnded = false;;) {
        DWORD uAvailable = 0, n = 0;
        if (!::PeekNamedPipe(hRead, nullptr, 0, nullptr, &uAvailable, nullptr))
            break;
        if (uAvailable > 0) {
            if (!::ReadFile(hRead, buf, sizeof(buf), &n, nullptr) || n == 0)
                break;
            tOut.append(buf, n);
            continue;
        }
        if (bEnded)
            break;
        bEnded = ::WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0;
    }
    ::CloseHandle(hRead);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD uCode = 1;
    ::GetExitCodeProcess(pi.hProcess, &uCode);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    Result r;
    const std::size_t iAt = tOut.find("result ");
    if (uCode != 0 || iAt == std::string::npos) {
        Print("phase %s failed (exit %u): %s\n", Narrow(tArgs).c_str(), unsigned(uCode), tOut.c_str());
        gFailed = true;
        return r;
    }
    std::string tLine = tOut.substr(iAt + 7, tOut.find('\n', iAt) - iAt - 7);
    std::size_t i = 0;
    while (i < tLine.size()) {
        std::size_t j = tLine.find(' ', i);
        if (j == std::string::npos)
            j = tLine.size();
        const std::string tPair = tLine.substr(i, j - i);
        const std::size_t k = tPair.find('=');
        if (k != std::string::npos)
            r[tPair.substr(0, k)] = tPair.substr(k + 1);
        i = j + 1;
    }
    return r;
}

double Num(const Result& r, const char* pKey)
{
    auto it = r.find(pKey);
    return it == r.end() ? std::nan("") : std::atof(it->second.c_str());
}

std::string Text(const Result& r, const char* pKey)
{
    auto it = r.find(pKey);
    return it == r.end() ? std::string() : it->second;
}

// The median and range of one figure over the runs.
struct Spread {
    double dMedian = 0, dMin = 0, dMax = 0;
};

Spread SpreadOf(std::vector<double> v)
{
    Spread s;
    v.erase(std::remove_if(v.begin(), v.end(), [](double d) { return std::isnan(d); }), v.end());
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    s.dMedian = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.dMin = v.front();
    s.dMax = v.back();
    return s;
}

std::string Show(const Spread& s, const char* pFormat)
{
    char a[64], b[64], c[64];
    QLXFormatA(a, sizeof(a), pFormat, s.dMedian);
    QLXFormatA(b, sizeof(b), pFormat, s.dMin);
    QLXFormatA(c, sizeof(c), pFormat, s.dMax);
    return std::string(a) + " [" + b + ".." + c + "]";
}

struct StreamFigures {
    Spread write, read;   // MB/s
};

StreamFigures StreamRuns(const char* pKind, const char* pSink, const QLXString& tFolder, int iRuns)
{
    std::vector<double> vW, vR;
    double dStored = 0, dPeak = 0;
    for (int i = 0; i < iRuns; i++) {
        Result r = RunChild(Wide(std::string("stream ") + pKind + " " + pSink + " \"") + tFolder +
                            L"\\stream.lum\"");
        if (r.empty())
            continue;
        if (Text(r, "same") != "1")
            Fail("stream read-back differs from what was written");
        const double dMB = Num(r, "bytes") / 1e6;
        vW.push_back(dMB / Num(r, "write"));
        vR.push_back(dMB / Num(r, "read"));
        dStored = Num(r, "stored") / Num(r, "bytes");
        dPeak = std::max(dPeak, Num(r, "peak"));
    }
    StreamFigures f{SpreadOf(vW), SpreadOf(vR)};
    Print("stream  %-6s %-7s written %s MB/s, read %s MB/s, stored %.3f of input, peak %.0f MB\n", pSink, pKind,
          Show(f.write, "%7.1f").c_str(), Show(f.read, "%7.1f").c_str(), dStored, dPeak);
    return f;
}

struct CourseFigures {
    Spread save, load, loadCpu, peakSave, peakLoad;
    double dDiskMB = 0;
};

// bKeep leaves the course file of the last run for the figures that follow.
CourseFigures CourseRuns(const char* pName, const Sizes& s, const QLXString& tFolder, int iRuns, bool bKeep = false)
{
    const QLXString tPath = tFolder + TEXT("\\") + QLXStringFromW(Wide(pName)) + TEXT(".lum");
    std::vector<double> vSave, vLoad, vLoadCpu, vPeakSave, vPeakLoad;
    CourseFigures f;
    for (int i = 0; i < iRuns; i++) {
        Result rs = RunChild(QLXStringFormatW(128, L"save %u %u %u %u \"", unsigned(s.nTasks), unsigned(s.nStudents),
                                              unsigned(s.nAsgn), unsigned(s.nElems)) +
                             tPath + L"\"");
        Result rl = RunChild(L"load \"" + tPath + L"\"");
        if (rs.empty() || rl.empty())
            continue;
        if (Text(rs, "digest") != Text(rl, "digest") || Text(rl, "tasks") != Text(rs, "tasks"))
            Fail((std::string("course ") + pName + " loaded differs from the course saved").c_str());
        vSave.push_back(Num(rs, "save"));
        vLoad.push_back(Num(rl, "load"));
        vLoadCpu.push_back(Num(rl, "cpu"));
        vPeakSave.push_back(Num(rs, "peak"));
        vPeakLoad.push_back(Num(rl, "peak"));
        f.dDiskMB = Num(rs, "disk") / (1 << 20);
    }
    if (!bKeep)
        DeleteCourseFiles(tPath);
    f.save = SpreadOf(vSave);
    f.load = SpreadOf(vLoad);
    f.loadCpu = SpreadOf(vLoadCpu);
    f.peakSave = SpreadOf(vPeakSave);
    f.peakLoad = SpreadOf(vPeakLoad);
    Print("course  %-8s %6u tasks %4u students %4u assignments %5u elements, %.1f MB on disk:\n"
          "        save %s s, load %s s (processor %s s), peak working set: create+save %s MB, load %s MB\n",
          pName, unsigned(s.nTasks), unsigned(s.nStudents), unsigned(s.nAsgn), unsigned(s.nElems), f.dDiskMB,
          Show(f.save, "%.3f").c_str(), Show(f.load, "%.3f").c_str(), Show(f.loadCpu, "%.3f").c_str(),
          Show(f.peakSave, "%.0f").c_str(),
          Show(f.peakLoad, "%.0f").c_str());
    return f;
}

// Least-squares slope of log(time) against log(scale).
double Slope(const std::vector<double>& vScale, const std::vector<double>& vTime)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(vScale.size());
    for (std::size_t i = 0; i < vScale.size(); i++) {
        const double x = std::log(vScale[i]), y = std::log(vTime[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void Target(const char* pWhat, bool bMet)
{
    Print("target  %-66s %s\n", pWhat, bMet ? "met" : "NOT MET");
}

std::vector<double> Numbers(const std::string& t)
{
    std::vector<double> v;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t j = t.find(',', i);
        if (j == std::string::npos)
            j = t.size();
        v.push_back(std::atof(t.substr(i, j - i).c_str()));
        i = j + 1;
    }
    return v;
}

struct PairFigures {
    bool bCompress = false;
    Spread write, read;   // per-pair ratios, stream over compress
};

// The stream over a file beside compress -b12, in alternating pairs within
// one phase; the verdicts take the median of the per-pair ratios.
PairFigures PairRuns(const char* pKind, const QLXString& tFolder, int iRuns)
{
    PairFigures f;
    Result r = RunChild(Wide(std::string("pair ") + pKind + " \"") + tFolder + L"\" " + std::to_wstring(iRuns));
    if (r.empty())
        return f;
    if (Text(r, "same") != "1")
        Fail("stream read-back differs from what was written");
    const std::vector<double> vSW = Numbers(Text(r, "sw")), vSR = Numbers(Text(r, "sr"));
    Print("stream  file   %-7s written %s MB/s, read %s MB/s, stored %.3f of input, peak %.0f MB\n", pKind,
          Show(SpreadOf(vSW), "%7.1f").c_str(), Show(SpreadOf(vSR), "%7.1f").c_str(), Num(r, "stored"),
          Num(r, "peak"));
    if (Text(r, "compress") != "1") {
        Print("compress: not installed (Debian's ncompress) or not run, no reference figures\n");
        return f;
    }
    if (Text(r, "csame") != "1")
        Fail("compress read-back differs");
    const std::vector<double> vCW = Numbers(Text(r, "cw")), vCR = Numbers(Text(r, "cr"));
    std::vector<double> vW, vR;
    for (std::size_t i = 0; i < vSW.size() && i < vCW.size() && i < vSR.size() && i < vCR.size(); i++) {
        vW.push_back(vSW[i] / vCW[i]);
        vR.push_back(vSR[i] / vCR[i]);
    }
    f.bCompress = !vW.empty();
    f.write = SpreadOf(vW);
    f.read = SpreadOf(vR);
    Print("compress -b12 %-7s written %s MB/s, read %s MB/s, stored %.3f of input; stream over file, median of %zu "
          "pairs: %s writing, %s reading\n",
          pKind, Show(SpreadOf(vCW), "%7.1f").c_str(), Show(SpreadOf(vCR), "%7.1f").c_str(), Num(r, "cstored"),
          vW.size(), Show(f.write, "%.2fx").c_str(), Show(f.read, "%.2fx").c_str());
    return f;
}

// A fresh process, empty and opening the large course, in alternating
// pairs, each timed from its start until it is ready (its end not counted):
// the difference of a pair is the course's share of the start.
Spread StartupRuns(const QLXString& tPath, int iRuns)
{
    std::vector<double> vEmpty, vOpen, vShare;
    for (int i = 0; i < iRuns; i++) {
        double dEmpty = std::nan(""), dOpen = std::nan("");
        for (int j = 0; j < 2; j++) {
            if ((j == 0) == (i % 2 == 0))
                dEmpty = Num(RunChild(L"empty"), "since");
            else
                dOpen = Num(RunChild(L"open \"" + tPath + L"\""), "since");
        }
        if (std::isnan(dEmpty) || std::isnan(dOpen))
            continue;
        vEmpty.push_back(dEmpty);
        vOpen.push_back(dOpen);
        vShare.push_back(dOpen - dEmpty);
    }
    const Spread share = SpreadOf(vShare);
    Print("startup fresh process (Wine's start included) until ready: empty %s s, the large course opened %s s; "
          "the course's share, median of per-pair differences, %s s\n",
          Show(SpreadOf(vEmpty), "%.3f").c_str(), Show(SpreadOf(vOpen), "%.3f").c_str(), Show(share, "%.3f").c_str());
    return share;
}

// The large course loaded with its file out of the page cache.
void ColdRuns(const QLXString& tPath, const std::string& tDigest, const Spread& warm, int iRuns)
{
    std::vector<double> vLoad;
    long iPages = -1;
    for (int i = 0; i < iRuns; i++) {
        Result r = RunChild(L"cold \"" + tPath + L"\"");
        if (r.empty())
            continue;
        if (Text(r, "digest") != tDigest)
            Fail("course large-x1 loaded cold differs from the course saved");
        iPages = std::max(iPages, static_cast<long>(Num(r, "pages")));
        vLoad.push_back(Num(r, "load"));
    }
    if (iPages != 0) {
        Print("course  large-x1 cold load: the file could not be taken out of the page cache here (%ld pages stayed)"
              "; warm load %s s\n",
              iPages, Show(warm, "%.3f").c_str());
        return;
    }
    Print("course  large-x1 load with the file out of the page cache %s s, warm %s s\n",
          Show(SpreadOf(vLoad), "%.3f").c_str(), Show(warm, "%.3f").c_str());
}

// The assessment lists in fresh processes; every run must meet its targets.
bool AssessRuns(const QLXString& tFolder, int iRuns)
{
    std::map<std::string, std::vector<double>> m;
    bool bEvery = true;
    int iDone = 0;
    for (int i = 0; i < iRuns; i++) {
        Result r = RunChild(L"assess \"" + tFolder + L"\"");
        if (r.empty()) {
            bEvery = false;
            continue;
        }
        ++iDone;
        bEvery = bEvery && Text(r, "met") == "1";
        for (const auto& [k, v] : r)
            if (k != "met")
                m[k].push_back(std::atof(v.c_str()));
    }
    for (const char* pSize : {"typical", "large"}) {
        const std::string t = pSize;
        auto show = [&](const char* pKey) { return Show(SpreadOf(m[t + "_" + pKey]), "%.1f"); };
        const Spread unset = SpreadOf(m[t + "_unset"]);
        Print("assess  %-8s (%d fresh processes) student's tasks filled %s ms, ALT+3 %s ms, task's students filled "
              "%s ms, grade mass entry %s ms; rows a mass entry left unset: at most %.0f\n",
              pSize, iDone, show("tasks").c_str(), show("alt").c_str(), show("students").c_str(), show("grades").c_str(),
              unset.dMax);
    }
    return bEvery && iDone == iRuns;
}

int Parent(int iRuns)
{
    TCHAR aTemp[MAX_PATH + 1];
    DWORD uTemp = ::GetTempPath(static_cast<DWORD>(QLXCount(aTemp)), aTemp);
    const QLXString tFolder = QLXString(aTemp, uTemp < QLXCount(aTemp) ? uTemp : 0) +
                              QLXStringFormat(32, TEXT("lumbench-%u"), unsigned(::GetCurrentProcessId()));
    ::CreateDirectory(tFolder.c_str(), nullptr);
    const double tStart = Now();
    Print("lumbench: %d runs of each figure, each phase in a fresh process; figures are median [min..max];\n"
          "          in-process figures (stream, save, load, lists) exclude Wine's start: see the startup line\n",
          iRuns);

    const char* const apKinds[] = {"course", "random"};
    for (const char* pKind : apKinds)
        StreamRuns(pKind, "memory", tFolder, iRuns);

    CourseRuns("typical", kTypical, tFolder, iRuns);
    std::vector<double> vScale, vLoad, vSave;
    CourseFigures large, x8;
    const QLXString tLarge = tFolder + TEXT("\\large-x1.lum");
    std::string tLargeDigest;
    for (std::size_t uScale : {1u, 2u, 4u, 8u}) {
        const Sizes s = {kLarge.nTasks * uScale, kLarge.nStudents, kLarge.nAsgn, kLarge.nElems};
        const std::string tName = "large-x" + std::to_string(uScale);
        CourseFigures f = CourseRuns(tName.c_str(), s, tFolder, iRuns, uScale == 1);
        if (f.load.dMedian > 0 && f.save.dMedian > 0) {
            vScale.push_back(double(uScale));
            vLoad.push_back(f.load.dMedian);
            vSave.push_back(f.save.dMedian);
        }
        if (uScale == 1)
            large = f;
        if (uScale == 8)
            x8 = f;
    }
    double dLoadSlope = 99, dSaveSlope = 99;
    if (vScale.size() == 4) {
        dLoadSlope = Slope(vScale, vLoad);
        dSaveSlope = Slope(vScale, vSave);
        Print("growth  1x..8x the large course's tasks: log-log slope %.2f loading, %.2f saving\n", dLoadSlope,
              dSaveSlope);
    }
    tLargeDigest = Text(RunChild(L"load \"" + tLarge + L"\""), "digest");
    const Spread startup = StartupRuns(tLarge, iRuns);
    const bool bAssess = AssessRuns(tFolder, iRuns);

    // The phases that start Linux programs come last: under Wine a phase
    // started after a Linux program now and then never reports its end.
    PairFigures aPair[2];
    for (int k = 0; k < 2; k++)
        aPair[k] = PairRuns(apKinds[k], tFolder, iRuns);
    ColdRuns(tLarge, tLargeDigest, large.load, iRuns);
    DeleteCourseFiles(tLarge);

    // Taken once in this process.
    lumbenchUndo(tFolder);
    Target("cross-walk pane visits within their targets (one run)", CrossWalkBench(tFolder));
    Target("report of 10,000 detail rows to PDF in < 2 s (one run)", ReportBench(tFolder));
    Target("academic competencies record sets (30 students, 300 elements, 500 tasks) in < 2 s (one run)",
           AcadBench(tFolder));
    Target("archive record sets of one typical course in < 0.2 s (one run)", ArchiveBench(tFolder));
    Target("student find over 3,000 courses in < 10 s (500 timed, one run)", FindBench(tFolder));
    Target(kImportTarget, ImportBench(tFolder, iRuns));
    ::RemoveDirectory(tFolder.c_str());

    Target("load slope <= 1.1 over 1x..8x", dLoadSlope <= 1.1);
    Target("8x course loads in < 5 s", x8.load.dMedian > 0 && x8.load.dMedian < 5);
    Target("8x course load peak working set < 600 MiB", x8.peakLoad.dMedian > 0 && x8.peakLoad.dMedian < 600);
    Target("large course loads in < 0.3 s", large.load.dMedian > 0 && large.load.dMedian < 0.3);
    Target("large course saves in < 0.3 s", large.save.dMedian > 0 && large.save.dMedian < 0.3);
    Target("fresh process opening the large course: its share < 0.5 s", startup.dMedian > 0 && startup.dMedian < 0.5);
    Target("assessment lists < 100 ms typical, < 1 s large, in every run; mass entries set every row", bAssess);
    if (aPair[0].bCompress) {
        Target("stream on course records >= 1.5x compress -b12 writing (paired)", aPair[0].write.dMedian >= 1.5);
        Target("stream on course records >= 1.5x compress -b12 reading (paired)", aPair[0].read.dMedian >= 1.5);
    }
    if (aPair[1].bCompress) {
        Target("stream on random bytes >= 0.8x compress -b12 writing (paired)", aPair[1].write.dMedian >= 0.8);
        Target("stream on random bytes >= 1x compress -b12 reading (paired)", aPair[1].read.dMedian >= 1.0);
    }
    Print("lumbench: %.0f s%s\n", Now() - tStart, gFailed ? ", FAILED: a mismatch or a failed phase (see above)" : "");
    return gFailed ? 1 : 0;
}


QLXString Temp()
{
    return QLXWinFile::TempDirectory();
}

int RunAll(int argc, wchar_t** argv)
{
    return Parent(argc > 2 ? _wtoi(argv[2]) : 3);
}

int Status(bool bMet)
{
    return bMet ? 0 : 1;
}

int Usage(int, wchar_t**);

// Every option of the benchmark, one a row: its name, the arguments it takes
// (at least, at most; -1: any), its words in the usage text and what runs.
struct Option {
    const wchar_t* pName;
    int iMin;
    int iMax;
    const char* pArgs;
    const char* pWhat;
    int (*fRun)(int argc, wchar_t** argv);
};

const Option kOptions[] = {
    {L"--runs", 1, 1, " N", "everything, each figure the median of N runs (without options: 3)", RunAll},
    {L"--undo", 0, 0, "", "the whole-course snapshot's undo figures only",
     [](int, wchar_t**) { lumbenchUndo(Temp()); return 0; }},
    {L"--assess", 0, 0, "", "the assessment lists' figures only", [](int, wchar_t**) { return Status(AssessBench(Temp())); }},
    {L"--report", 0, 0, "", "the print engine's 10,000-row PDF only", [](int, wchar_t**) { return Status(ReportBench(Temp())); }},
    {L"--acad", 0, 0, "", "the academic-competencies builder's record sets only",
     [](int, wchar_t**) { return Status(AcadBench(Temp())); }},
    {L"--archive", 0, 0, "", "the end-of-year archive's record sets of one course only",
     [](int, wchar_t**) { return Status(ArchiveBench(Temp())); }},
    {L"--find", 0, 0, "", "the student find over a year of 500 courses only",
     [](int, wchar_t**) { return Status(FindBench(Temp())); }},
    {L"--window", 0, 2, " [RUNS [EXE]]", "the real program's windows over a district (EXE: another LUMTRAKW.exe to drive)",
     [](int argc, wchar_t** argv) {
         return Status(WindowBench(argc > 2 ? std::max(1, _wtoi(argv[2])) : 3, argc > 3 ? argv[3] : L""));
     }},
    {L"--window-save", 0, 2, " [RUNS [EXE]]", "the window phase's Save of the large course only (5 saves a run)",
     [](int argc, wchar_t** argv) {
         return Status(WindowBench(argc > 2 ? std::max(1, _wtoi(argv[2])) : 3, argc > 3 ? argv[3] : L"", 1));
     }},
    {L"--window-archive", 0, 2, " [RUNS [EXE]]", "the window phase's end-of-year archive only",
     [](int argc, wchar_t** argv) {
         return Status(WindowBench(argc > 2 ? std::max(1, _wtoi(argv[2])) : 3, argc > 3 ? argv[3] : L"", 2));
     }},
    {L"--window-undo", 0, 2, " [RUNS [EXE]]", "the window phase's Undo of a topic delete only (5 a run)",
     [](int argc, wchar_t** argv) {
         return Status(WindowBench(argc > 2 ? std::max(1, _wtoi(argv[2])) : 3, argc > 3 ? argv[3] : L"", 3));
     }},
    {L"--import", 0, 2, " [--runs N]", "the 2,000-task import, each run in a fresh process", ImportBenchMain},
    {L"--import-run", 3, 3, " DATA LIST RESULT", "one import in this process, for the benchmark itself", ImportBenchMain},
    {L"--phase", 1, -1, " NAME ...", "one phase in a process of its own, for the benchmark itself", Child},
    {L"--help", 0, 0, "", "this text", Usage},
};

void UsagePrint(FILE* pOut)
{
    std::fputs("usage: lumbench [OPTION]\n", pOut);
    for (const Option& r : kOptions) {
        char aName[64];
        QLXFormatA(aName, sizeof(aName), "%S%s", r.pName, r.pArgs);
        std::fprintf(pOut, "  %-18s %s\n", aName, r.pWhat);
    }
    std::fflush(pOut);
}

int Usage(int, wchar_t**)
{
    UsagePrint(stdout);
    return 0;
}

// The option's row, or null when there is none of that name.
const Option* OptionFind(const wchar_t* pName)
{
    for (const Option& r : kOptions)
        if (std::wcscmp(r.pName, pName) == 0)
            return &r;
    return nullptr;
}

// Refuses what the benchmark cannot run: an option it does not know, one
// with too few or too many arguments, or a count of runs that is no number.
int Refuse(const char* pWhy, const wchar_t* pOption)
{
    std::fprintf(stderr, "lumbench: %s: %S\n", pWhy, pOption);
    UsagePrint(stderr);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        wchar_t aExe[MAX_PATH + 1];
        const DWORD n = ::GetModuleFileNameW(nullptr, aExe, MAX_PATH);
        gExe.assign(aExe, n < MAX_PATH ? n : 0);
        if (argc < 2)
            return Parent(3);
        const Option* p = OptionFind(argv[1]);
        if (p == nullptr)
            return Refuse("unknown option", argv[1]);
        const int iArgs = argc - 2;
        if (iArgs < p->iMin || (p->iMax >= 0 && iArgs > p->iMax))
            return Refuse(iArgs < p->iMin ? "missing argument of" : "too many arguments of", argv[1]);
        if (p->fRun == RunAll && _wtoi(argv[2]) < 1)
            return Refuse("not a count of runs", argv[2]);
        return p->fRun(argc, argv);
    } catch (QLXError* pError) {
        Print("lumbench: %S %S\n", pError->Location(), pError->Message());
        QLXErrorEnd(pError);
        return 1;
    }
}
