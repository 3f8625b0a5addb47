/*
 * Runs two timed steps on an open course by sending window messages to the program from outside:
 * undoing a topic delete, and writing a progress report to PDF. Each step finds its controls and
 * sets up the program first, then hands fTimed just the input to be measured. When something
 * needed is not found, the step prints a line and returns without a sample; nothing is returned to
 * the caller. Boxes the program raises along the way are answered so that they do not block what
 * follows.
 */
#include "tools/bench/WindowBenchTasks.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "tests/session/SessionDriver.h"

namespace lumbench {

namespace {

using namespace session;

// Waits at most two minutes, where a plain SendMessage would wait for ever on a hung program. The
// callers here ignore the result, so a timeout passes unnoticed by them.
LRESULT SendWait(HWND h, UINT uMsg, WPARAM w, LPARAM l)
{
    DWORD_PTR r = 0;
    ::SendMessageTimeout(h, uMsg, w, l, SMTO_NORMAL, 120000, &r);
    return static_cast<LRESULT>(r);
}

HTREEITEM ChildStarting(Tree& t, HTREEITEM h, const QLXString& tPrefix)
{
    // rfind from position 0 matches at the start of the label alone: "Reports" finds "Reports (3)"
    // but not "All Reports". The first match wins.
    for (HTREEITEM c : t.ChildrenOf(h))
        if (t.Label(c).rfind(tPrefix, 0) == 0)
            return c;
    return nullptr;
}

void Select(Tree& t, HTREEITEM h)
{
    // The item handle is a plain value, so it can be sent to another process without sharing
    // memory.
    SendWait(t.Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
}

// The command, sent: it returns once the program has done it.
void ToolBarSend(HWND hMain, const ToolBarButton& b)
{
    SendWait(hMain, WM_COMMAND, MAKEWPARAM(b.uId, BN_CLICKED), reinterpret_cast<LPARAM>(b.hBar));
}

// The button, or null with the reason said.
ToolBarButton ToolBarNamed(Program& rProgram, HWND hMain, const TCHAR* pCaption)
{
    const ToolBarButton b = ToolBarFind(rProgram, hMain, pCaption);
    if (!b)
        std::printf("window: no toolbar button %S\n", pCaption);
    return b;
}

// Any box a step left is answered with its default button.
void BoxesAnswered(Program& rProgram)
{
    // Answering one box can bring up another, hence the rounds; the limit of five keeps a box that
    // will not close from holding up the benchmark.
    for (int i = 0; i < 5 && rProgram.BoxShows(); ++i) {
        for (HWND h : rProgram.Others()) {
            if (ClassIs(h, TEXT("tooltips")) || rProgram.IsPassing(h, 300))
                continue;
            std::printf("window: a box showed: %S\n", rProgram.Read(h).Describe().c_str());
            ::PostMessage(h, WM_COMMAND, IDOK, 0);
        }
        rProgram.Idle();
    }
}

// The large course's first topic deleted, then the delete undone (timed).
void UndoTopicDelete(Program& rProgram, HWND hMain, Tree& t, HTREEITEM hCourse, const WindowTimed& fTimed)
{
    HTREEITEM hTopics = ChildStarting(t, hCourse, TEXT("Task List Topics"));
    // A missing heading gives an empty list as well, so one check covers both cases.
    const std::vector<HTREEITEM> v = hTopics != nullptr ? t.ChildrenOf(hTopics) : std::vector<HTREEITEM>();
    if (v.empty()) {
        std::printf("window: no topic to delete\n");
        return;
    }
    Select(t, v.front());
    rProgram.Idle();
    const ToolBarButton del = ToolBarNamed(rProgram, hMain, TEXT("Delete"));
    if (!del)
        return;
    ToolBarSend(hMain, del);
    rProgram.Idle();
    BoxesAnswered(rProgram);
    const ToolBarButton undo = ToolBarNamed(rProgram, hMain, TEXT("Undo"));
    // The input refers to local variables, so fTimed has to run it before it returns.
    if (undo)
        fTimed(WindowTask::UndoTopicDelete, [&] { ToolBarSend(hMain, undo); });
}

// Whether the file at tPath is a whole PDF (its end marker written).
bool PdfWritten(const QLXString& tPath)
{
    // Sharing read, write and delete lets this open succeed while the program is still writing,
    // and does not get in the writer's way.
    HANDLE h = ::CreateFile(tPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER n{};
    std::string s(64, '\0');
    DWORD dwRead = 0;
    bool b = false;
    // A file of 64 bytes or fewer counts as unfinished. For 10,000 bytes the read starts at 9,936,
    // and the marker may stand anywhere in that tail, since line ends can follow it.
    if (::GetFileSizeEx(h, &n) && n.QuadPart > 64) {
        LARGE_INTEGER at{};
        at.QuadPart = n.QuadPart - 64;
        b = ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::ReadFile(h, s.data(), 64, &dwRead, nullptr) &&
            s.find("%%EOF") != std::string::npos;
    }
    ::CloseHandle(h);
    return b;
}

// The course's "Student Progress" report of all its students into a PDF
// file: timed from the save dialog's OK to the file written whole.
void ProgressReport(Program& rProgram, HWND hMain, Tree& t, HTREEITEM hCourse, const QLXString& tFolder,
                    const WindowTimed& fTimed)
{
    HTREEITEM hReports = ChildStarting(t, hCourse, TEXT("Reports"));
    HTREEITEM hProgress = hReports != nullptr ? t.Child(hReports, TEXT("Student Progress")) : nullptr;
    if (hProgress == nullptr) {
        std::printf("window: no Student Progress report\n");
        return;
    }
    Select(t, hReports);
    rProgram.Idle();
    Select(t, hProgress);
    rProgram.Idle();
    // The button is optional: without it the report goes on with the students already chosen.
    if (HWND hAll = ChildByText(hMain, TEXT("All Students"), TEXT("button"))) {
        MouseClick(hAll);
        rProgram.Idle();
    }
    HWND hFile = ChildByText(hMain, TEXT(" Generate Report to File "), TEXT("button"));
    if (hFile == nullptr) {
        std::printf("window: no Generate Report to File button\n");
        return;
    }
    // A file from an earlier run is removed, or PdfWritten would accept it straight away.
    const QLXString tPdf = tFolder + TEXT("\\Progress of 200 students.pdf");
    ::DeleteFile(tPdf.c_str());
    Click(hFile);
    HWND hSave = rProgram.Window(TEXT("Save Report File As"), 60000);
    // The name field is looked for under two control ids in turn. Without a dialog hName stays
    // null, so the check below covers both failures.
    HWND hName = hSave != nullptr ? ::GetDlgItem(hSave, 0x480) : nullptr;
    if (hName == nullptr && hSave != nullptr)
        hName = ::GetDlgItem(hSave, 0x47c);
    if (hName == nullptr) {
        std::printf("window: the report's save dialog does not show\n");
        return;
    }
    // Windows copies the text of WM_SETTEXT across processes, so a pointer of ours works here.
    // Being sent, it has been handled before OK is posted.
    SendWait(hName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tPdf.c_str()));
    fTimed(WindowTask::ProgressReport, [&] {
        ::PostMessage(hSave, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Looks every 20 ms, up to 3000 times, so it gives up after about 60 s plus the time of
        // the checks.
        for (int i = 0; i < 3000 && !PdfWritten(tPdf); ++i)
            ::Sleep(20);
    });
    if (!PdfWritten(tPdf))
        std::printf("window: the progress report's PDF is not written\n");
    // The shell opens the file; without a viewer it says so.
    BoxesAnswered(rProgram);
}

} // namespace

ToolBarButton ToolBarFind(const Program& rProgram, HWND hMain, const TCHAR* pCaption)
{
    for (HWND c : Children(hMain, TOOLBARCLASSNAME, false)) {
        // The caption has to match exactly, and the first bar that has it gives the button.
        const std::map<QLXString, int> m = ToolBarButtons(rProgram, c);
        auto it = m.find(pCaption);
        if (it != m.end())
            return ToolBarButton{c, static_cast<UINT>(it->second)};
    }
    return ToolBarButton{};
}

void WindowBenchUndo(Program& rProgram, HWND hMain, Tree& rTree, HTREEITEM hCourse, int iTimes,
                     const WindowTimed& fTimed)
{
    // Each pass looks the first topic up again, so no item handle is carried over from before a
    // delete.
    for (int k = 0; k < iTimes; k++)
        UndoTopicDelete(rProgram, hMain, rTree, hCourse, fTimed);
}

void WindowBenchTasks(Program& rProgram, HWND hMain, Tree& rTree, HTREEITEM hCourse, const QLXString& tFolder,
                      const WindowTimed& fTimed)
{
    UndoTopicDelete(rProgram, hMain, rTree, hCourse, fTimed);
    ProgressReport(rProgram, hMain, rTree, hCourse, tFolder, fTimed);
}

} // namespace lumbench
