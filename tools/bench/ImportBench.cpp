// The task-list import of 2,000 tasks: a generated course's task list as
// the import reads it (Type, Text, RefId; the same list exported), imported
// by File > Import > Tasks from File into an empty course opened in the
// main window with its panes, each run in a fresh process; the median and
// the worst of the runs.  The target is under 1 s.
//
//   lumbench --import [--runs N]     this figure alone
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/tasks/LUMImportTasks.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXCSVFile.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXDlgModule.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavTreeView.h"
#include "panes/DlgPanesInstall.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "tools/bench/BenchCourse.h"

namespace lumbench {

// Declared with the other phases in lumbench.cpp.
bool ImportBench(const QLXString& tFolder, int iRuns);
int ImportBenchMain(int argc, wchar_t** argv);
extern const char kImportTarget[];
const char kImportTarget[] = "task-list import of 2,000 tasks in < 1 s (median, fresh processes)";

namespace {

constexpr std::size_t kTasks = 2000;
constexpr double kTarget = 1.0;
const TCHAR kCourse[] = TEXT("Bench - B1");

const TCHAR* TypeOf(const LUMTRAKTask& t)
{
    if (t.d.bIsCategory)
        return t.d.bNoChildren ? TEXT("C") : TEXT("TP");
    if (t.d.bHeading)
        return t.d.bNoChildren ? TEXT("KS") : TEXT("PE");
    return TEXT("MC");
}

// The year "2007" with one instructor and the empty course 10101.lum, and
// the generated course's list as the import's CSV file.
void DataWrite(const QLXString& tRoot, const QLXString& tList)
{
    QLXWinFile::CreateDirectoryPath((tRoot + TEXT("\\2007\\bench\\")).c_str());
    QLXWinFile ini;
    ini.Open((tRoot + TEXT("\\2007\\instruct.ini")).c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ini.WriteUnicodeBOM();
    ini.Write(TEXT("[Instructors]\r\nFolder1=bench\r\n[bench]\r\nName=Bench Instructor\r\n"));
    ini.Close();
    {
        BenchCourse empty(tRoot + TEXT("\\2007\\bench\\10101.lum"));
        empty.hdr.Course.tName.Set(L"Bench");
        empty.hdr.Course.tId.Set(L"B1");
        empty.Save();
    }
    BenchCourse c(tRoot + TEXT("\\list.lum"));
    BenchCourseBuild(c, {kTasks, 0, 0, 0});
    // A well-formed list, as a district's is: each category's first row a heading.
    bool bHeading = false;
    for (LUMTRAKTask* t : c.vTasks) {
        if (t->d.bIsCategory)
            bHeading = false;
        else if (!bHeading)
            t->d.bHeading = 1;
        bHeading = bHeading || (t->d.bHeading && !t->d.bIsCategory);
    }
    ::DeleteFile(tList.c_str());
    QLXCSVFile csv(true, TEXT(','));
    csv.Open(tList.c_str(), false);
    for (const TCHAR* p : {TEXT("Type"), TEXT("Text"), TEXT("RefId")})
        csv.FieldAdd(p);
    for (const LUMTRAKTask* t : c.vTasks) {
        QLXCSVRecord r;
        delete r.FieldAdd(TEXT("Type"), TypeOf(*t));
        delete r.FieldAdd(TEXT("Text"), QLXStringFromW(t->d.tDescription.Get()).c_str());
        delete r.FieldAdd(TEXT("RefId"), QLXStringFromW(t->d.tSourceId.Get()).c_str());
        csv.RecordWrite(r, 0);
    }
    csv.Close();
}

LUMNavItem* ChildNamed(LUMNavItem* pParent, const TCHAR* pLabel)
{
    if (pParent != nullptr)
        for (LUMNavItem* p : pParent->Children())
            if (QLXString(p->Label()) == pLabel)
                return p;
    return nullptr;
}

// What the child process measures, once its main window is up.
struct Child {
    QLXString tList;
    double dSeconds = -1;
    std::size_t nAdded = 0;
    DlgLUMTRAK* pMain = nullptr;
};
Child* gChild = nullptr;

BOOL AnswerOpen(OPENFILENAME* pOfn)
{
    ::lstrcpyn(pOfn->lpstrFile, gChild->tList.c_str(), static_cast<int>(pOfn->nMaxFile));
    return TRUE;
}

void OnModal(QLXDlg* pDialog, HWND hWnd, void*)
{
    Child& c = *gChild;
    if (pDialog != c.pMain)
        return;
    DlgLUMTRAK& dlg = *c.pMain;
    LUMNavItem* pYear = ChildNamed(dlg.NavTree()->Root(), TEXT("2007-2008"));
    dlg.ItemSelect(pYear);
    LUMNavItem* pTeacher = ChildNamed(pYear, TEXT("Bench Instructor"));
    dlg.ItemSelect(pTeacher);
    LUMNavItem* pNode = ChildNamed(pTeacher, kCourse);
    if (pNode != nullptr) {
        dlg.ItemSelect(pNode);
        LUMTRAKCourse* pCourse = static_cast<LUMNavCourse*>(pNode->NavPtr())->Course();
        const std::size_t nBefore = pCourse->vTasks.size();
        const double t0 = BenchSeconds();
        DlgCommandRun(DlgCommand::ImportTasksFile, nullptr);
        c.dSeconds = BenchSeconds() - t0;
        c.nAdded = pCourse->vTasks.size() - nBefore;
        dlg.SelectRoot();
    }
    ::SendMessage(hWnd, WM_CLOSE, 0, 0);
}

} // namespace

namespace {

// --import-run <data folder> <list> <result file>: one import in this process.
int ImportBenchChild(int argc, wchar_t** argv)
{
    if (argc < 5)
        return 2;
    if (pQLXApp == nullptr) {
        static TCHAR aEmpty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), aEmpty, SW_SHOW);
    }
    pLUMTRAKConfiguration = new LUMTRAKConfiguration;
    ::lstrcpyn(pLUMTRAKConfiguration->tPathToFiles, QLXStringFromW(argv[2]).c_str(), LUMTRAKConfiguration::TextChars);
    // These settings are the run's own: the main window writes its settings
    // when it closes, and the prefix's (tools/run's) must not become these
    // defaults, "IsConfigured" false among them.
    pLUMTRAKConfiguration->bIgnoreRegistry = 1;
    DlgPanesInstall();
    LUMImportTasksInstall();
    Child c;
    c.tList = QLXStringFromW(argv[3]);
    gChild = &c;
    QLXWinFileDialogSeam tFiles;
    tFiles.pGetOpenFileName = &AnswerOpen;
    QLXWinFileDialogSeamSet(tFiles);
    QLXDlgModalSeam tModal;
    tModal.pHook = &OnModal;
    tModal.iWatchdogMs = 120000;
    QLXDlgModalSeamSet(tModal);
    {
        DlgLUMTRAK dlg;
        c.pMain = &dlg;
        pDlgLUMTRAK = &dlg;
        pLUMTRAKMainWindow = &dlg;
        dlg.Run();
        pLUMTRAKMainWindow = nullptr;
        pDlgLUMTRAK = nullptr;
    }
    QLXDlgModalSeamSet(QLXDlgModalSeam());
    FILE* f = _wfopen(argv[4], L"w");
    if (f == nullptr)
        return 3;
    std::fprintf(f, "%.6f %u\n", c.dSeconds, static_cast<unsigned>(c.nAdded));
    std::fclose(f);
    return c.dSeconds >= 0 && c.nAdded == kTasks ? 0 : 4;
}

} // namespace

// Each run in a fresh process on a fresh copy of the empty course.
bool ImportBench(const QLXString& tFolder, int iRuns)
{
    const QLXString tRoot = tFolder + TEXT("\\import-bench");
    const QLXString tList = tFolder + TEXT("\\import-2000.csv");
    const QLXString tResult = tFolder + TEXT("\\import-result.txt");
    std::vector<double> v;
    bool bFailed = false;
    wchar_t aExe[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, aExe, MAX_PATH);
    for (int i = 0; i < iRuns && !bFailed; i++) {
        if (QLXWinFile::Exists(tRoot.c_str()))
            QLXWinFile::DeleteDirectory(tRoot.c_str());
        DataWrite(tRoot, tList);
        ::DeleteFile(tResult.c_str());
        std::wstring tCommand = std::wstring(L"\"") + aExe + L"\" --import-run \"" + QLXStringToW(tRoot) + L"\" \"" +
                                QLXStringToW(tList) + L"\" \"" + QLXStringToW(tResult) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        DWORD dwCode = 1;
        if (::CreateProcessW(aExe, tCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ::WaitForSingleObject(pi.hProcess, INFINITE);
            ::GetExitCodeProcess(pi.hProcess, &dwCode);
            ::CloseHandle(pi.hProcess);
            ::CloseHandle(pi.hThread);
        }
        double d = -1;
        unsigned n = 0;
        FILE* f = _wfopen(QLXStringToW(tResult).c_str(), L"r");
        if (f != nullptr) {
            if (std::fscanf(f, "%lf %u", &d, &n) != 2)
                d = -1;
            std::fclose(f);
        }
        if (dwCode != 0 || d < 0) {
            std::printf("import  run %d failed (exit %lu, %u of %u tasks)\n", i + 1, static_cast<unsigned long>(dwCode),
                        n, static_cast<unsigned>(kTasks));
            bFailed = true;
        } else {
            v.push_back(d);
        }
    }
    if (QLXWinFile::Exists(tRoot.c_str()))
        QLXWinFile::DeleteDirectory(tRoot.c_str());
    ::DeleteFile(tList.c_str());
    ::DeleteFile(tResult.c_str());
    if (v.empty())
        return false;
    std::sort(v.begin(), v.end());
    const double dMedian = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    std::printf("import  2,000 tasks from CSV through File > Import, fresh process each: median %.3f s, worst %.3f s "
                "(%zu runs)\n",
                dMedian, v.back(), v.size());
    std::fflush(stdout);
    return !bFailed && dMedian < kTarget;
}

} // namespace lumbench

namespace lumbench {

int ImportBenchMain(int argc, wchar_t** argv)
{
    if (std::wstring(argv[1]) == L"--import-run")
        return ImportBenchChild(argc, argv);
    int iRuns = 3;
    if (argc > 3 && std::wstring(argv[2]) == L"--runs")
        iRuns = std::max(1, _wtoi(argv[3]));
    const bool bMet = ImportBench(QLXWinFile::TempDirectory(), iRuns);
    std::printf("target  %-66s %s\n", kImportTarget, bMet ? "met" : "NOT MET");
    return bMet ? 0 : 1;
}

} // namespace lumbench
