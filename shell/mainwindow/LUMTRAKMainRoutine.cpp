/*
 * Runs the program from command line to exit code. The arguments are handled first and may end the
 * run; then settings, support libraries and hooks are set up, and either a report is written
 * without a main window or the splash, menu bar and main dialog come up. MainInit0 and MainInit1
 * do the setup and MainTerm undoes it, while Guarded turns an escaped error into a false result.
 * State passes between these steps in globals such as pDlgLUMTRAK and bLUMTRAKDLLsRegistered, so
 * their order matters.
 */
#include "shell/mainwindow/LUMTRAKMainRoutine.h"

#include <objbase.h>
#include <ole2.h>

#include "exchange/cdburn/QLXCDBurn.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXDebugString.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXLogTest.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/dlg/DlgConfiguration.h"
#include "nav/LUMNavEdition.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/services/LUMTRAKNotification.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgSplash.h"

namespace {

const TCHAR* const kSupportLibraries[] = {TEXT("cdo32.dll"), TEXT("expmod.dll"), TEXT("ExportModeller.dll"),
                                          TEXT("crtslv.dll")};

// Without a log the message is dropped, so handlers can call this at any stage of the run.
void Log(const TCHAR* pLocation, const TCHAR* pMessage) noexcept
{
    if (pQLXLog != nullptr)
        pQLXLog->Error(TEXT("%s: %s"), pLocation, pMessage);
}

// Runs one step under the routine's five handlers: false when an error
// escaped it (logged and shown once).
template <class F>
bool Guarded(F&& f) noexcept
{
    // Errors are thrown as pointers, and each typed handler must read location and message before
    // QLXErrorEnd finishes with the object. Only the fatal kind displays itself; the others go
    // through QLXAppDebug. Any other type thrown ends in the last handler, which has no object to
    // end.
    try {
        f();
        return true;
    } catch (QLXFatalError* pError) {
        Log(pError->Location(), pError->Message());
        pError->Display();
        QLXErrorEnd(pError);
    } catch (QLXLogError* pError) {
        Log(pError->Location(), pError->Message());
        QLXAppDebug(TEXT("%s - %s"), pError->Location(), pError->Message());
        QLXErrorEnd(pError);
    } catch (QLXRegError* pError) {
        Log(pError->Location(), pError->Message());
        QLXAppDebug(TEXT("%s - %s"), pError->Location(), pError->Message());
        QLXErrorEnd(pError);
    } catch (QLXServiceError* pError) {
        Log(pError->Location(), pError->Message());
        QLXAppDebug(TEXT("%s - %s"), pError->Location(), pError->Message());
        QLXErrorEnd(pError);
    } catch (...) {
        Log(TEXT("QLXApp::Main()"), TEXT("Uncaught Exception"));
        QLXAppDebug(TEXT("%s"), TEXT("Uncaught exception"));
    }
    return false;
}

void Trace(const TCHAR* pText) noexcept
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    if (pQLXApp != nullptr)
        pQLXApp->WindowsDebugString(TEXT("%s"), pText);
    else
        QLXDebugString(pText);
}

void RegisterSupportLibraries(bool bRegister) noexcept
{
    try {
        ::OleInitialize(nullptr);
        // The first library whose hook throws ends the loop: the error is logged quietly and the
        // libraries after it are skipped.
        for (const TCHAR* p : kSupportLibraries)
            lumtrakMainHooks().fRegisterServerDll(p, bRegister);
        ::OleUninitialize();
    } catch (...) {
        ::OleUninitialize();
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("MainInit0()"), TEXT("Uncaught exception")));
    }
}

// The course file's base name: path and extension removed.
QLXString BaseName(const QLXString& tPath)
{
    // "C:\courses\MA101 - Basic Math.crs" gives "MA101 - Basic Math". A path without a separator
    // or without a dot is handled too.
    const size_t iSlash = tPath.find_last_of(TEXT("\\/:"));
    QLXString t = iSlash == QLXString::npos ? tPath : tPath.substr(iSlash + 1);
    const size_t iDot = t.find_last_of(TEXT('.'));
    return iDot == QLXString::npos ? t : t.substr(0, iDot);
}

QLXString WithoutExtension(const QLXString& tPath)
{
    const size_t iSlash = tPath.find_last_of(TEXT("\\/:"));
    const size_t iDot = tPath.find_last_of(TEXT('.'));
    // A dot before the last separator belongs to a folder: "C:\v1.2\Course" comes back whole,
    // while "C:\v1.2\Course.crs" loses ".crs".
    return iDot == QLXString::npos || (iSlash != QLXString::npos && iDot < iSlash) ? tPath : tPath.substr(0, iDot);
}

// Handles one course of a report run. For the summary report it just adds the path to vSummary and
// loads nothing; for other names it loads the course, fills in an empty number or name and runs
// the matching cross-walk.
void ReportHeadlessCourse(const TCHAR* pPath, const TCHAR* pName, std::vector<QLXString>& vSummary)
{
    const bool bSummary = _tcsicmp(pName, TEXT("CurrCrossWalkSummary")) == 0;
    std::unique_ptr<LUMTRAKCourse> pCourse;
    // Declared after pCourse, so it is destroyed first and prunes the course while it still
    // exists, also when a later step throws.
    struct PruneOnExit {
        std::unique_ptr<LUMTRAKCourse>& r;
        ~PruneOnExit()
        {
            if (r != nullptr)
                r->Prune();
        }
    } prune{pCourse};
    if (!bSummary) {
        pCourse = std::make_unique<LUMTRAKCourse>(pPath);
        pCourse->Load(true, true);
    }
    // "C:\x\MA101.crs" with the report "CurrCrossWalk" gives "C:\x\MA101-CurrCrossWalk.pdf",
    // beside the course file.
    const QLXString tOutput = WithoutExtension(pPath) + TEXT("-") + pName + TEXT(".pdf");
    if (pCourse != nullptr) {
        // An empty number or name is taken from the file name. "MA101 - Basic Math" gives the
        // number "MA101", up to the first space, and the name "Basic Math", from the first
        // non-space after the first dash. Without a space the whole base name becomes the number;
        // without a dash the name stays empty.
        const std::wstring wBase = QLXStringToW(BaseName(pPath));
        if (pCourse->hdr.Course.tId.IsEmpty())
            pCourse->hdr.Course.tId.Set(wBase.substr(0, wBase.find(L' ')).c_str(), 31);
        if (pCourse->hdr.Course.tName.IsEmpty()) {
            const size_t iDash = wBase.find(L'-');
            if (iDash != std::wstring::npos) {
                const size_t iFirst = wBase.find_first_not_of(L' ', iDash + 1);
                if (iFirst != std::wstring::npos)
                    pCourse->hdr.Course.tName.Set(wBase.substr(iFirst).c_str(), 47);
            }
        }
    }
    struct Report {
        const TCHAR* pName;
        int iA, iB, iC;
    };
    // "CurrCrossWalk-Summary" here is a report on one course; "CurrCrossWalkSummary", without the
    // dash, is the one over all the collected courses.
    static const Report kReports[] = {{TEXT("CurrCrossWalk"), 1, 1, 1},
                                      {TEXT("CurrCrossWalk-Condensed"), 0, 1, 0},
                                      {TEXT("CurrCrossWalk-Summary"), 0, 0, 0}};
    bool bKnown = false;
    // pCourse is null for the summary report. No name in the table may equal
    // "CurrCrossWalkSummary", or the call below would dereference that null.
    for (const Report& r : kReports) {
        if (_tcsicmp(pName, r.pName) == 0) {
            lumtrakMainHooks().fExecuteCrossWalk(*pCourse, tOutput.c_str(), r.iA, r.iB, r.iC);
            bKnown = true;
        }
    }
    if (bSummary)
        vSummary.emplace_back(pPath);
    else if (!bKnown)
        QLXAppErrorBox(TEXT("Illegal Report Name: %s"), pName);
    if (!bSummary)
        QLXApp::ExecMessageAvailEx(1000, true);
}

// The teacher edition's argument that is no switch: the first names the
// command-line course, any further one is refused.
void CommandLineCourse(QLXApp& rApp, const TCHAR* pArgument)
{
    if (lumtrakSelectedFile != nullptr) {
        rApp.Debug(TEXT("Illegal Argument: %s"), pArgument);
        return;
    }
    // Arguments are taken in order, so "-Report" counts here only when it stands before the path.
    // After the path, the path must already have named an existing file.
    const bool bReport = !tLUMTRAKReportName.empty();
    QLXString tPath;
    try {
        tPath = QLXWinFile::GetFullPathNameEx(pArgument);
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
        // The report run resolves the argument itself (a file or a pattern).
        if (bReport)
            tPath = pArgument;
    }
    // After "-Report" the path may be a pattern for the report run; alone it
    // must name a file that exists.
    if (!tPath.empty() && (bReport || QLXWinFile::Exists(tPath.c_str())))
        lumtrakSelectedFileSet(tPath.c_str());
    else
        rApp.Debug(TEXT("Illegal Argument: '%s'"), pArgument);
}

} // namespace

// Returns -1 when the program should go on starting and 0 when an update switch has done the whole
// job. Arguments after such a switch are not looked at.
int lumtrakProcessArgs(QLXApp& rApp, const TCHAR* pCommandLine)
{
    int iCount = 0;
    TCHAR** ppArgs = QLXCommandLineToArgv(pCommandLine, &iCount);
    // Frees the argument array on the early returns and on exceptions as well.
    struct Free {
        TCHAR** pp;
        ~Free() { QLXCommandLineFree(pp); }
    } freeArgs{ppArgs};
    LUMTRAKMainHooks& h = lumtrakMainHooks();
    for (int i = 1; i < iCount; ++i) {
        const TCHAR* a = ppArgs[i];
        // The number of arguments after this one. For "lumtrak -regedit A B" at i = 1 it is 4 - 1
        // - 1 = 2, just enough. A switch short of its values matches no branch of its own and
        // falls to the last two, as a course argument or an illegal one.
        const int iLeft = iCount - i - 1;
        if (_tcscmp(a, TEXT("-p")) == 0)
            continue;
        if (_tcsicmp(a, TEXT("-ReadOnly")) == 0) {
            LUMTRAKFile::OpenReadOnlySet(true);
        } else if (_tcsicmp(a, TEXT("-regedit")) == 0 && iLeft >= 2) {
            pLUMTRAKConfiguration->SetValue(ppArgs[i + 1], ppArgs[i + 2]);
            i += 2;
        } else if (_tcsicmp(a, TEXT("-Report")) == 0 && iLeft >= 1) {
            tLUMTRAKReportName = ppArgs[++i];
        } else if (_tcsicmp(a, TEXT("-ShowIds")) == 0) {
            bLUMTRAKShowIds = true;
        } else if (_tcsicmp(a, TEXT("-Update")) == 0) {
            h.fCheckForUpdatesRun(true);
            return 0;
        } else if (_tcsicmp(a, TEXT("-UpdateServer")) == 0 && iLeft >= 1) {
            h.fUpdateServerSet(ppArgs[i + 1]);
            h.fCheckForUpdatesRun(true);
            return 0;
        } else if (!LUMNavWarehouse()) {
            CommandLineCourse(rApp, a);
        } else {
            rApp.Debug(TEXT("Illegal Argument: %s"), a);
        }
    }
    return -1;
}

void MainInit0()
{
    static const TCHAR* const kLocation = TEXT("MainInit0()");
    LUMTRAKConfiguration& rSettings = *pLUMTRAKConfiguration;
    lumtrakFirstRun(rSettings);
    constexpr int kCourseNumberChars = static_cast<int>(decltype(LUMTRAKHeader::Data::Course.tId)::Chars);
    constexpr int kStudentIdChars = static_cast<int>(decltype(LUMTRAKStudent::Data::tId)::Chars);
    // Both sizes are fixed when the program is built. The checks stop it at startup if the fields
    // were declared shorter than 15 and 10 characters.
    if (kCourseNumberChars < 15)
        throw new QLXFatalError(kLocation, TEXT("Illegal Course Number Configuration: %d, %d"), 15, kCourseNumberChars);
    if (kStudentIdChars < 10)
        throw new QLXFatalError(kLocation, TEXT("Illegal Student Id Configuration: %d, %d"), 10, kStudentIdChars);
    // A probe that throws is logged and does not stop startup; it leads to the support libraries
    // being registered instead.
    bool bProbeFailed = false;
    try {
        lumtrakMainHooks().fReportEngineProbe();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(kLocation, TEXT("Uncaught exception")));
        bProbeFailed = true;
    }
    // bSkipDLLRegister holds back only this setting of the flag: a flag that is already true still
    // registers below. The same flag makes MainTerm unregister the libraries.
    if (bProbeFailed && !rSettings.bSkipDLLRegister)
        bLUMTRAKDLLsRegistered = true;
    if (bLUMTRAKDLLsRegistered)
        RegisterSupportLibraries(true);
    lumtrakMainHooks().fxInit(rSettings, true);
    lumtrakMainHooks().fyInit(rSettings, true);
}

void MainInit1()
{
    // The program's own folder: a library planted beside a course file never runs.
    if (QLXWinFile::Exists(LUMTRAKNotification::Path().c_str()))
        pLUMTRAKNotification = new LUMTRAKNotification;
    lumtrakMainHooks().f7Init(*pLUMTRAKConfiguration);
    lumtrakMainHooks().f9Init();
}

void MainTerm()
{
    // Open previews close with their report threads before the engine's libraries go.
    QLXCRPEReportThread::PreviewsEnd();
    // f9 ends first although it was started last, and f7 ends after fx and fy. Libraries are
    // unregistered after all four.
    LUMTRAKMainHooks& h = lumtrakMainHooks();
    h.f9Term();
    h.fxTerm();
    h.fyTerm();
    h.f7Term();
    if (bLUMTRAKDLLsRegistered)
        RegisterSupportLibraries(false);
    Trace(TEXT("lumtrak.cpp:2252"));
    if (pDlgLUMTRAK != nullptr) {
        pDlgLUMTRAK->Stop();
        // The dialog is stopped but not deleted. With the global cleared, code that tests it, such
        // as LUMExHost, sees no main window from here on.
        pDlgLUMTRAK = nullptr;
        QLXThrWindowOwnerSet(nullptr);
    }
    Trace(TEXT("lumtrak.cpp:2261"));
    if (pLUMTRAKNotification != nullptr) {
        delete pLUMTRAKNotification;
        pLUMTRAKNotification = nullptr;
    }
}

// Runs a report for one file or for each file matching a pattern; a null path counts as empty. The
// summary report only collects paths in that pass and is written once at the end, under a relative
// name and so in the current directory.
void lumtrakReportHeadless(const TCHAR* pPath, const TCHAR* pName)
{
    std::vector<QLXString> vSummary;
    const QLXString tPath = pPath != nullptr ? pPath : TEXT("");
    if (tPath.find_first_of(TEXT("*?")) != QLXString::npos) {
        QLXFileList list(tPath.c_str());
        list.Rebuild();
        for (int i = 0; i < list.Count(); ++i) {
            const QLXString tFile = list.Element(i);
            ReportHeadlessCourse(tFile.c_str(), pName, vSummary);
        }
    } else {
        ReportHeadlessCourse(tPath.c_str(), pName, vSummary);
    }
    if (_tcsicmp(pName, TEXT("CurrCrossWalkSummary")) == 0) {
        lumtrakMainHooks().fExecuteCrossWalkSummary(vSummary, TEXT("CurrCrossWalkSummary.pdf"));
        QLXApp::ExecMessageAvailEx(1000, true);
    }
}

// Returns 1 when an error escaped a guarded step, otherwise 0. While iExit is -1 the run goes on;
// a value of 0 or more ends it.
int lumtrakMainRoutine(QLXApp& rApp, const TCHAR* pCommandLine)
{
    int iExit = -1;
    // A switch's own operation runs under the same handlers as the steps after it.
    if (!Guarded([&] { iExit = lumtrakProcessArgs(rApp, pCommandLine); }))
        return 1;
    if (iExit >= 0)
        return iExit;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // This thread is the user-interface thread; the worker windows get their
    // owner once the main window shows.
    QLXThrWindowsInstall(nullptr);

    LUMTRAKMainHooks& h = lumtrakMainHooks();
    // These pointers live outside the guarded step because the closing step needs them after the
    // modal loop has returned.
    ThrSplash* pSplash = nullptr;
    QLXMenu* pMenuBar = nullptr;
    // Stopped by MainTerm but kept; it must forget the menu bar before that goes.
    DlgLUMTRAK* pMain = nullptr;
    const bool bStarted = Guarded([&] {
        pLUMTRAKCDBurn = new QLXCDBurn;
        rApp.TitleSet(TEXT("LUMTrak"));
        pLUMTRAKConfiguration->Init(true);
        pLUMTRAKConfiguration->Read();
        QLXLogTestEnable(pLUMTRAKConfiguration->bDebugLogTest != 0);
        MainInit0();
        if (!h.fCommonControlsCurrent()) {
            rApp.Error(TEXT("Please install a newer version of COMCTL32.DLL"));
            iExit = 0;
            return;
        }
        // The report run needs both a course and a report name. It does its own teardown and sets
        // iExit, so the closing step further down is not reached and nothing is ended twice.
        if (lumtrakSelectedFile != nullptr && *lumtrakSelectedFile != 0 && !tLUMTRAKReportName.empty()) {
            MainInit1();
            lumtrakReportHeadless(lumtrakSelectedFile, tLUMTRAKReportName.c_str());
            MainTerm();
            delete pLUMTRAKCDBurn;
            pLUMTRAKCDBurn = nullptr;
            ::CoUninitialize();
            iExit = 0;
            return;
        }
        // Started ahead of the steps that build the main window; its thread waits for that window
        // by itself.
        pSplash = new ThrSplash;
        pSplash->Start();
        if (!LUMNavWarehouse())
            h.fInstallDemoCourses();
        // This hook and fMenuBarDestroy are tested separately, so they must be set or left out
        // together, or the menu bar is deleted by code that did not build it.
        if (h.fMenuBarBuild) {
            pMenuBar = h.fMenuBarBuild();
        } else {
            DlgMenuBarOptions options;
            options.bBurner = pLUMTRAKCDBurn->HasBurner();
            options.bWarehouse = LUMNavWarehouse();
            pMenuBar = DlgMenuBarBuild(options);
        }
        // The second read makes MainInit1 and the main dialog work with the settings as stored
        // after the demo course and menu steps.
        pLUMTRAKConfiguration->Read();
        MainInit1();
        // Kept in pMain as well, since MainTerm clears pDlgLUMTRAK and the menu bar must still be
        // detached afterwards.
        pDlgLUMTRAK = pMain = new DlgLUMTRAK;
        pLUMTRAKMainWindow = pDlgLUMTRAK;
        pDlgLUMTRAK->IconSet(TEXT("A"));
        if (pMenuBar != nullptr)
            pDlgLUMTRAK->MenuSet(pMenuBar);
        // The modal loop; the dialog is stopped by MainTerm, in its turn.
        pDlgLUMTRAK->Create();
    });
    if (!bStarted)
        return 1;
    if (iExit >= 0)
        return iExit;

    const bool bEnded = Guarded([&] {
        MainTerm();
        if (pSplash != nullptr) {
            // The thread is stopped before its object is deleted, because Run works on members of
            // that object.
            pSplash->Stop();
            delete pSplash;
            pSplash = nullptr;
        }
        QLXApp::ExecMessageAvail(100);
        delete pLUMTRAKCDBurn;
        pLUMTRAKCDBurn = nullptr;
        ::CoUninitialize();
        if (pMain != nullptr)
            pMain->MenuSet(nullptr);
        if (h.fMenuBarDestroy)
            h.fMenuBarDestroy(pMenuBar);
        else
            DlgMenuBarDelete(pMenuBar);
    });
    return bEnded ? 0 : 1;
}

int QLXApp::Main()
{
    // The full command line starts with the program's name, which is why lumtrakProcessArgs begins
    // at index 1.
    return lumtrakMainRoutine(*this, ::GetCommandLine());
}
