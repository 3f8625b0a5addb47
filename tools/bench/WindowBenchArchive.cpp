/*
 * Builds a small district of course files on disk, then drives the running program through its
 * end-of-year archive command and times it from outside. The district has to be there before the
 * program lists its years, because ArchiveRun looks the year up in the program's tree. A run
 * empties the target, picks it in the folder browser, then polls the disk and the program's
 * windows until the archive is finished. Failures to write the district are thrown, while a run
 * that goes wrong prints its reason and returns -1.
 */
#include "tools/bench/WindowBenchArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKSeg.h"
#include "tests/session/SessionDriver.h"
#include "tools/bench/BenchCourse.h"

namespace lumbench {

namespace {

using namespace session;

const TCHAR* const kYearFolder = TEXT("2026");
// Used as the course folder under the year, as the instructor's section in instruct.ini, and as
// the folder under the target where the PDFs are counted, so all three change together.
const TCHAR* const kFolder = TEXT("arch01");
const TCHAR* const kInstructor = TEXT("Archive Instructor");
// The whole command's limit: a run not done by then gives no sample.
constexpr DWORD kArchiveMs = 120000;

void IniSet(const QLXString& tPath, const TCHAR* pSection, const TCHAR* pKey, const QLXString& tValue)
{
    if (!::WritePrivateProfileString(pSection, pKey, tValue.c_str(), tPath.c_str())) {
        // The error code is taken first, before building the message can make calls that overwrite
        // it.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("lumbench ArchiveDistrictWrite()"), TEXT("Unable to write file: %s"),
                                tPath.c_str());
    }
}

void MakeFolder(const QLXString& t)
{
    if (!QLXWinFile::Exists(t.c_str()))
        QLXWinFile::CreateDirectory(t.c_str());
}

// Every file of the folder and of its folders, and the folders below it.
void Empty(const QLXString& tFolder)
{
    WIN32_FIND_DATA fd{};
    HANDLE h = ::FindFirstFile((tFolder + TEXT("\\*")).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const QLXString tName = fd.cFileName;
        // The pattern also yields the folder itself and its parent; without this skip the
        // recursion would never end and would reach outside the folder.
        if (tName == TEXT(".") || tName == TEXT(".."))
            continue;
        const QLXString t = tFolder + TEXT("\\") + tName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // RemoveDirectory takes only an empty folder, so the contents go first. A failure is
            // printed and the loop carries on with the next entry.
            Empty(t);
            if (!::RemoveDirectory(t.c_str()))
                std::printf("window: archive: could not remove %S (%lu)\n", t.c_str(), ::GetLastError());
        } else if (!::DeleteFile(t.c_str())) {
            std::printf("window: archive: could not delete %S (%lu)\n", t.c_str(), ::GetLastError());
        }
    } while (::FindNextFile(h, &fd));
    ::FindClose(h);
}

// The archive is done: its autorun file written, and no progress or status window left.
bool Done(const Program& rProgram, const QLXString& tAutoRun)
{
    // Until the file exists a poll costs one lookup on disk, and the program's windows are not
    // asked about.
    if (!QLXWinFile::Exists(tAutoRun.c_str()))
        return false;
    for (HWND h : rProgram.Others())
        if (rProgram.IsProgress(h))
            return false;
    return true;
}

} // namespace

void ArchiveDistrictWrite(const QLXString& tRoot)
{
    // This marker is written last, so a district cut short has none and is written again on the
    // next call.
    const QLXString tDone = tRoot + TEXT("\\complete");
    if (QLXWinFile::Exists(tDone.c_str()))
        return;
    const double d0 = BenchSeconds();
    const QLXString tYear = tRoot + TEXT("\\") + kYearFolder;
    const QLXString tCourses = tYear + TEXT("\\") + kFolder;
    for (const QLXString& t : {tRoot, tYear, tRoot + TEXT("\\TaskList"), tCourses})
        MakeFolder(t);
    const QLXString tIni = tYear + TEXT("\\instruct.ini");
    // Folder1 names the section that holds the instructor: [Instructors] Folder1=arch01, then
    // [arch01] Name=Archive Instructor.
    IniSet(tIni, TEXT("Instructors"), TEXT("Folder1"), kFolder);
    IniSet(tIni, kFolder, TEXT("Name"), kInstructor);
    for (unsigned j = 0; j < kArchiveCourses; j++) {
        // The four courses become 00500.lum to 00503.lum, each with its own seed and record id.
        BenchCourse c(tCourses + QLXStringFormat(32, TEXT("\\%05u.lum"), 500 + j));
        BenchCourseBuild(c, kBenchTypical, kBenchSeed + 100 + j);
        c.hdr.Course.tName.Set(QLXStringFormatW(64, L"Archive Course %u", j + 1));
        c.hdr.Course.tInstructor.Set(kInstructor);
        c.hdr.Course.uRecordId = 0x41520001 + j;
        // Two training plans, as the in-process archive bench's course has.
        BenchCourseTrainingPlans(c);
        c.Save();
    }
    IniSet(tDone, TEXT("District"), TEXT("Courses"), QLXStringFormat(32, TEXT("%u"), kArchiveCourses));
    std::printf("window: archive district of %u courses written in %.1f s\n", kArchiveCourses,
                BenchSeconds() - d0);
}

double ArchiveRun(Program& rProgram, HWND hMain, Tree& rTree, const TCHAR* pYearLabel, const QLXString& tTarget)
{
    // The labels lead from the browser's root down to the target. An empty list ends the run
    // before anything in the target is deleted.
    const std::vector<QLXString> vLabels = FolderBrowserLabels(tTarget);
    if (vLabels.empty()) {
        std::printf("window: archive: the target is not on drive Z: %S\n", tTarget.c_str());
        return -1;
    }
    MakeFolder(tTarget);
    // An AutoRun.inf left by an earlier run would make Done true at once, and old PDFs would be
    // counted as new.
    Empty(tTarget);
    HTREEITEM hYear = rTree.Child(rTree.Root(), pYearLabel, 60000);
    if (hYear == nullptr) {
        std::printf("window: archive: no year %S in the tree\n", pYearLabel);
        return -1;
    }
    rTree.Select(hYear);
    rProgram.Idle();
    if (!MenuKeys(hMain, {'F', 'G'}, TEXT("Generate End-Of-Year Report Image"))) {
        std::printf("window: archive: no Generate > End-Of-Year Reports in the menu\n");
        return -1;
    }
    const FolderBrowser browser = FolderBrowserOf(rProgram, TEXT("Select Target Directory for Report Image"));
    const HWND hBrowse = browser.hWnd, hFolders = browser.hFolders;
    if (hFolders == nullptr) {
        std::printf("window: archive: the folder browser does not show\n");
        return -1;
    }
    rProgram.Idle();
    Tree folders(rProgram, hFolders);
    HTREEITEM hTarget = folders.Root();
    for (const QLXString& t : vLabels) {
        if (hTarget == nullptr)
            break;
        // The shell's browser fills in a folder's children when it is expanded, so this comes
        // before the child is looked up. A label not found leaves hTarget null, which ends the
        // walk.
        folders.Expand(hTarget);
        hTarget = folders.Child(hTarget, t);
    }
    HWND hOk = ChildByText(hBrowse, TEXT("OK"), TEXT("Button"));
    if (hTarget == nullptr || hOk == nullptr) {
        std::printf("window: archive: the target folder is not in the browser's tree\n");
        ::PostMessage(hBrowse, WM_CLOSE, 0, 0);
        return -1;
    }
    folders.Select(hTarget);
    rProgram.Idle();
    const QLXString tAutoRun = tTarget + TEXT("\\AutoRun.inf");
    // The clock starts before the click, so the time the program takes to accept it is counted
    // too.
    const double d0 = NowMs();
    Click(hOk);
    const DWORD dwStart = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFF00 and a
    // present 0x100 give 0x200, or 512 ms.
    while (!Done(rProgram, tAutoRun) && ::GetTickCount() - dwStart < kArchiveMs)
        ::Sleep(5);
    const double d = (NowMs() - d0) / 1000;
    // The loop also ends at the time limit, so the state is asked once more, after the time was
    // taken.
    if (!Done(rProgram, tAutoRun)) {
        std::printf("window: archive: not done after %u s\n", unsigned(kArchiveMs / 1000));
        return -1;
    }
    // Every course's reports are there.
    unsigned nPdf = 0;
    WIN32_FIND_DATA fd{};
    HANDLE h = ::FindFirstFile((tTarget + TEXT("\\") + kFolder + TEXT("\\*.pdf")).c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            nPdf++;
        while (::FindNextFile(h, &fd));
        ::FindClose(h);
    }
    std::printf("window:   archive: %u reports of %u courses in %.3f s\n", nPdf, kArchiveCourses, d);
    std::fflush(stdout);
    // At least ten PDFs a course are required, 40 for the four courses; with 39 the run gives no
    // sample.
    if (nPdf < kArchiveCourses * 10) {
        std::printf("window: archive: only %u reports written\n", nPdf);
        return -1;
    }
    return d;
}

} // namespace lumbench
