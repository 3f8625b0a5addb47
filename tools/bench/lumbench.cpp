// The benchmark of the course files: the compressed stream over memory and
// over a file on course records and on random bytes, beside the classic
// 12-bit compressor when it is installed, and saving and loading courses of
// several sizes with varied content from a seeded generator.
//
// Every figure is measured in a fresh process (this program run again with
// a phase argument), so each phase's peak working set is its own, and is the
// median of several runs with their range.  Every load is compared with the
// course that was saved by a digest over its texts, ids and values; any
// mismatch or failed phase makes the exit status non-zero.
//
//   lumbench [--runs N]          everything (the runs of each figure)
//   lumbench --undo              the undo figures only
//   lumbench --assess            the assessment lists' figures only
//   lumbench --phase ...         one phase, for the parent (see Child())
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
bool AssessBench(const QLXString& tFolder);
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

void PhaseStream(const std::wstring& tKind, const std::wstring& tSink, const QLXString& tPath)
{
    const Bytes in = PhaseData(tKind);
    Bytes back(in.size() + 1);
    double tWrite = 0, tRead = 0;
    std::uint64_t uStored = 0;
    std::uint32_t uRead = 0;
    if (tSink == L"memory") {
        QLXWinFile3<QLXWinMemSerial> w;
        double t0 = Now();
        w.Open(TEXT("bench"), false);
        w.KeySet(QLXWinFileKeyCourse);
        w.Write(in.data(), static_cast<std::uint32_t>(in.size()));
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
        uRead = r.Read(back.data(), static_cast<std::uint32_t>(back.size()));
        r.Close();
        tRead = Now() - t0;
    } else {
        LUMTRAKFileStream s;
        double t0 = Now();
        s.OpenWrite(tPath.c_str());
        s.WriteBytes(in.data(), static_cast<std::uint32_t>(in.size()));
        s.Close();
        tWrite = Now() - t0;
        t0 = Now();
        s.OpenRead(tPath.c_str());
        uStored = s.Size();
        uRead = s.ReadBytes(back.data(), static_cast<std::uint32_t>(back.size()));
        s.Close();
        tRead = Now() - t0;
        ::DeleteFile(tPath.c_str());
    }
    back.resize(uRead);
    Print("result write=%.6f read=%.6f bytes=%u stored=%u same=%d peak=%.1f\n", tWrite, tRead, unsigned(in.size()),
          unsigned(uStored), back == in ? 1 : 0, PeakMB());
}

void PhaseRaw(const QLXString& tFolder)
{
    for (const wchar_t* pKind : {L"course", L"random"}) {
        const Bytes b = PhaseData(pKind);
        QLXWinFile f;
        f.OpenShare((tFolder + TEXT("\\") + pKind + TEXT(".raw")).c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL);
        f.Write(b.data(), static_cast<DWORD>(b.size()));
        f.Close();
    }
    Print("result done=1\n");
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
    const double t0 = Now();
    c.Load(true, true);
    const double t1 = Now();
    // The peak of the load itself, before the digest's own strings.
    const double dPeak = PeakMB();
    Print("result load=%.6f digest=%016llx tasks=%u peak=%.1f\n", t1 - t0,
          static_cast<unsigned long long>(BenchCourseDigest(c)), unsigned(c.vTasks.size()), dPeak);
}

int Child(int argc, wchar_t** argv)
{
    const std::wstring tPhase = argc > 2 ? argv[2] : L"";
    if (tPhase == L"stream" && argc == 6)
        PhaseStream(argv[3], argv[4], argv[5]);
    else if (tPhase == L"raw" && argc == 4)
        PhaseRaw(argv[3]);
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

// Times `compress` on one raw file: Wine starts a Linux program without a
// handle to wait on, so the script times itself and leaves its figures in a
// file that appears when it is done.
bool CompressRun(const std::string& tUnixFolder, const QLXString& tFolder, const char* pKind, double& dWrite,
                 double& dRead, double& dStored)
{
    const QLXString tDone = tFolder + TEXT("\\") + QLXStringFromW(Wide(pKind)) + TEXT(".done");
    ::DeleteFile(tDone.c_str());
    const std::string k = pKind;
    const std::string tScript =
        "cd '" + tUnixFolder + "' && s=$(date +%s%N) && compress -c < " + k + ".raw > " + k + ".Z; m=$(date +%s%N); "
        "compress -dc < " + k + ".Z > " + k + ".back; e=$(date +%s%N); "
        "if cmp -s " + k + ".raw " + k + ".back; then same=1; else same=0; fi; "
        "echo $((m-s)) $((e-m)) $(stat -c %s " + k + ".Z) $(stat -c %s " + k + ".raw) $same > " + k + ".tmp; "
        "rm -f " + k + ".Z " + k + ".back; mv " + k + ".tmp " + k + ".done";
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
    unsigned long long uW = 0, uR = 0, uZ = 0, uRaw = 0;
    int iSame = 0;
    const int n = std::fscanf(f, "%llu %llu %llu %llu %d", &uW, &uR, &uZ, &uRaw, &iSame);
    std::fclose(f);
    ::DeleteFile(tDone.c_str());
    if (n != 5 || uW == 0 || uR == 0)
        return false;
    if (!iSame)
        Fail("compress read-back differs");
    dWrite = double(uRaw) / 1e6 / (double(uW) / 1e9);
    dRead = double(uRaw) / 1e6 / (double(uR) / 1e9);
    dStored = double(uZ) / double(uRaw);
    return true;
}

struct CourseFigures {
    Spread save, load, peakSave, peakLoad;
    double dDiskMB = 0;
};

CourseFigures CourseRuns(const char* pName, const Sizes& s, const QLXString& tFolder, int iRuns)
{
    const QLXString tPath = tFolder + TEXT("\\") + QLXStringFromW(Wide(pName)) + TEXT(".lum");
    std::vector<double> vSave, vLoad, vPeakSave, vPeakLoad;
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
        vPeakSave.push_back(Num(rs, "peak"));
        vPeakLoad.push_back(Num(rl, "peak"));
        f.dDiskMB = Num(rs, "disk") / (1 << 20);
    }
    DeleteCourseFiles(tPath);
    f.save = SpreadOf(vSave);
    f.load = SpreadOf(vLoad);
    f.peakSave = SpreadOf(vPeakSave);
    f.peakLoad = SpreadOf(vPeakLoad);
    Print("course  %-8s %6u tasks %4u students %4u assignments %5u elements, %.1f MB on disk:\n"
          "        save %s s, load %s s, peak working set: create+save %s MB, load %s MB\n",
          pName, unsigned(s.nTasks), unsigned(s.nStudents), unsigned(s.nAsgn), unsigned(s.nElems), f.dDiskMB,
          Show(f.save, "%.3f").c_str(), Show(f.load, "%.3f").c_str(), Show(f.peakSave, "%.0f").c_str(),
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

int Parent(int iRuns)
{
    TCHAR aTemp[MAX_PATH + 1];
    DWORD uTemp = ::GetTempPath(static_cast<DWORD>(QLXCount(aTemp)), aTemp);
    const QLXString tFolder = QLXString(aTemp, uTemp < QLXCount(aTemp) ? uTemp : 0) +
                              QLXStringFormat(32, TEXT("lumbench-%u"), unsigned(::GetCurrentProcessId()));
    ::CreateDirectory(tFolder.c_str(), nullptr);
    const double tStart = Now();
    Print("lumbench: %d runs of each figure, each phase in a fresh process; figures are median [min..max]\n", iRuns);

    StreamFigures aStream[2][2];
    const char* const apKinds[] = {"course", "random"};
    for (int s = 0; s < 2; s++)
        for (int k = 0; k < 2; k++)
            aStream[s][k] = StreamRuns(apKinds[k], s == 0 ? "memory" : "file", tFolder, iRuns);

    CourseRuns("typical", kTypical, tFolder, iRuns);
    std::vector<double> vScale, vLoad, vSave;
    CourseFigures large, x8;
    for (std::size_t uScale : {1u, 2u, 4u, 8u}) {
        const Sizes s = {kLarge.nTasks * uScale, kLarge.nStudents, kLarge.nAsgn, kLarge.nElems};
        const std::string tName = "large-x" + std::to_string(uScale);
        CourseFigures f = CourseRuns(tName.c_str(), s, tFolder, iRuns);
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
    // The classic compressor on the same uncompressed records, last: under
    // Wine a phase started after a Linux program now and then never reports
    // its end.
    Spread aCompress[2][2];
    bool bCompress = false;
    const std::string tUnix = UnixPath(tFolder);
    if (!tUnix.empty() && QLXWinFile::Exists(TEXT("Z:\\usr\\bin\\compress")) && !RunChild(L"raw \"" + tFolder + L"\"").empty()) {
        for (int k = 0; k < 2; k++) {
            std::vector<double> vW, vR;
            double dStored = 0;
            for (int i = 0; i < iRuns; i++) {
                double w = 0, r = 0;
                if (CompressRun(tUnix, tFolder, apKinds[k], w, r, dStored)) {
                    vW.push_back(w);
                    vR.push_back(r);
                }
            }
            if (vW.empty()) {
                Fail("compress did not run");
                continue;
            }
            bCompress = true;
            aCompress[k][0] = SpreadOf(vW);
            aCompress[k][1] = SpreadOf(vR);
            Print("compress %-12s written %s MB/s, read %s MB/s, stored %.3f of input; stream over file: %.2fx writing, "
                  "%.2fx reading\n",
                  apKinds[k], Show(aCompress[k][0], "%7.1f").c_str(), Show(aCompress[k][1], "%7.1f").c_str(), dStored,
                  aStream[1][k].write.dMedian / aCompress[k][0].dMedian,
                  aStream[1][k].read.dMedian / aCompress[k][1].dMedian);
        }
        for (const char* pKind : apKinds)
            ::DeleteFile((tFolder + TEXT("\\") + QLXStringFromW(Wide(pKind)) + TEXT(".raw")).c_str());
    } else {
        Print("compress: not installed (Debian's ncompress), no reference figures\n");
    }

    // The whole-course snapshot undo.
    lumbenchUndo(tFolder);
    // Cross-walk pane visits.
    Target("cross-walk pane visits within their targets", CrossWalkBench(tFolder));
    // The assessment lists.
    Target("assessment list fills and mass entries within their targets", AssessBench(tFolder));
    ::RemoveDirectory(tFolder.c_str());

    Target("load slope <= 1.1 over 1x..8x", dLoadSlope <= 1.1);
    Target("8x course loads in < 5 s", x8.load.dMedian > 0 && x8.load.dMedian < 5);
    Target("8x course load peak working set < 800 MB", x8.peakLoad.dMedian > 0 && x8.peakLoad.dMedian < 800);
    Target("large course loads in < 0.3 s", large.load.dMedian > 0 && large.load.dMedian < 0.3);
    Target("large course saves in < 0.3 s", large.save.dMedian > 0 && large.save.dMedian < 0.3);
    if (bCompress) {
        Target("stream on course records >= 1.5x compress writing",
               aStream[1][0].write.dMedian >= 1.5 * aCompress[0][0].dMedian);
        Target("stream on course records >= 1.5x compress reading",
               aStream[1][0].read.dMedian >= 1.5 * aCompress[0][1].dMedian);
        Target("stream on random bytes >= 0.8x compress writing",
               aStream[1][1].write.dMedian >= 0.8 * aCompress[1][0].dMedian);
        Target("stream on random bytes >= 1x compress reading",
               aStream[1][1].read.dMedian >= aCompress[1][1].dMedian);
    }
    Print("lumbench: %.0f s%s\n", Now() - tStart, gFailed ? ", FAILED: a mismatch or a failed phase (see above)" : "");
    return gFailed ? 1 : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        wchar_t aExe[MAX_PATH + 1];
        const DWORD n = ::GetModuleFileNameW(nullptr, aExe, MAX_PATH);
        gExe.assign(aExe, n < MAX_PATH ? n : 0);
        if (argc > 1 && std::wstring(argv[1]) == L"--phase")
            return Child(argc, argv);
        // The snapshot undo's figures alone, in the temporary folder.
        if (argc > 1 && std::wstring(argv[1]) == L"--undo") {
            lumbenchUndo(QLXWinFile::TempDirectory());
            return 0;
        }
        // The assessment lists' figures alone.
        if (argc > 1 && std::wstring(argv[1]) == L"--assess")
            return AssessBench(QLXWinFile::TempDirectory()) ? 0 : 1;
        int iRuns = 3;
        if (argc > 2 && std::wstring(argv[1]) == L"--runs")
            iRuns = std::max(1, _wtoi(argv[2]));
        return Parent(iRuns);
    } catch (QLXError* pError) {
        Print("lumbench: %S %S\n", pError->Location(), pError->Message());
        QLXErrorEnd(pError);
        return 1;
    }
}
