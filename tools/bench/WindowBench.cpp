// What a user waits for in the real windows: LUMTRAKW.exe started over a
// district (one year, 50 instructors of 60 courses, the benchmark's large
// course among the first instructor's) and driven from outside through the
// session test's driver, each step timed from its input to the program
// being idle with nothing left to paint (the driver's WaitIdle: the first
// of its quick answers), its window then checked drawn whole.  Each figure
// is the median and the worst of its samples, printed against its target.
//
// The district is written once into the build folder, keyed by kDistrict:
// a later run finds it complete and starts at once.  Its courses are 60
// small ones written through the model, copied into every instructor's
// folder, and the large course.  The end-of-year archive, which walks a
// whole year, runs over a small district of its own (WindowBenchArchive.h).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXWinFile.h"
#include "tests/session/SessionDriver.h"
#include "tools/bench/BenchCourse.h"
#include "tools/bench/WindowBenchArchive.h"
#include "tools/bench/WindowBenchTasks.h"

namespace lumbench {

namespace {

using namespace session;

// A new layout of the district's files gets a new name: an old one is left.
const TCHAR* const kDistrict = TEXT("bench-district-5");
constexpr unsigned kInstructors = 50;
constexpr unsigned kCoursesEach = 60;
const BenchSizes kBenchSmall = {40, 15, 4, 20};
const TCHAR* const kYearFolder = TEXT("2026");
const TCHAR* const kYearLabel = TEXT("2026-2027");
const TCHAR* const kMainTitle = TEXT("LUMTRAK-DW: ");
// A step not done within this long is counted at it, and the run goes on.
constexpr DWORD kStepMs = 30000;

QLXString Folder(const QLXString& t)
{
    return t.substr(0, t.find_last_of(TEXT('\\')));
}

QLXString InstructorFolder(unsigned i)
{
    return QLXStringFormat(32, TEXT("teach%02u"), i + 1);
}

QLXString InstructorName(unsigned i)
{
    return QLXStringFormat(64, TEXT("Instructor %02u"), i + 1);
}

QLXString CourseFile(unsigned i, unsigned j)
{
    return QLXStringFormat(32, TEXT("%05u.lum"), (i + 1) * 100 + j);
}

// One value of an INI file (written in the ANSI code page: the district's
// names are ASCII).
void IniSet(const QLXString& tPath, const TCHAR* pSection, const TCHAR* pKey, const QLXString& tValue)
{
    if (!::WritePrivateProfileString(pSection, pKey, tValue.c_str(), tPath.c_str())) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("lumbench IniSet()"), TEXT("Unable to write file: %s"), tPath.c_str());
    }
}

void MakeFolder(const QLXString& t)
{
    if (!QLXWinFile::Exists(t.c_str()))
        QLXWinFile::CreateDirectory(t.c_str());
}

void Copy(const QLXString& tFrom, const QLXString& tTo)
{
    if (!::CopyFileW(tFrom.c_str(), tTo.c_str(), FALSE)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("lumbench Copy()"), TEXT("Unable to copy %s"), tTo.c_str());
    }
}

// The district under tRoot, written unless a complete one is there.
void DistrictWrite(const QLXString& tRoot)
{
    const QLXString tDone = tRoot + TEXT("\\complete");
    if (QLXWinFile::Exists(tDone.c_str()))
        return;
    const double d0 = BenchSeconds();
    const QLXString tYear = tRoot + TEXT("\\") + kYearFolder;
    for (const QLXString& t : {tRoot, tYear, tRoot + TEXT("\\TaskList")})
        MakeFolder(t);
    const QLXString tIni = tYear + TEXT("\\instruct.ini");
    for (unsigned i = 0; i < kInstructors; i++) {
        IniSet(tIni, TEXT("Instructors"), QLXStringFormat(32, TEXT("Folder%u"), i + 1).c_str(), InstructorFolder(i));
        IniSet(tIni, InstructorFolder(i).c_str(), TEXT("Name"), InstructorName(i));
    }
    // The first instructor's courses through the model, each of its own
    // seed; the others' are copies (the same courses taught elsewhere).
    const QLXString tFirst = tYear + TEXT("\\") + InstructorFolder(0);
    MakeFolder(tFirst);
    for (unsigned j = 0; j < kCoursesEach; j++) {
        const bool bLarge = j == 0;
        BenchCourse c(tFirst + TEXT("\\") + CourseFile(0, j));
        BenchCourseBuild(c, bLarge ? kBenchLarge : kBenchSmall, kBenchSeed + j);
        if (!bLarge)
            c.hdr.Course.tName.Set(QLXStringFormatW(64, L"Course %02u", j));
        c.hdr.Course.tInstructor.Set(InstructorName(0));
        c.hdr.Course.uRecordId = 0x42440001 + j;
        c.Save();
    }
    for (unsigned i = 1; i < kInstructors; i++) {
        const QLXString tFolder = tYear + TEXT("\\") + InstructorFolder(i);
        MakeFolder(tFolder);
        // Their first course is a small one too: one large course in the district.
        for (unsigned j = 0; j < kCoursesEach; j++)
            Copy(tFirst + TEXT("\\") + CourseFile(0, j == 0 ? 1 : j), tFolder + TEXT("\\") + CourseFile(i, j));
    }
    IniSet(tDone, TEXT("District"), TEXT("Courses"), QLXStringFormat(32, TEXT("%u"), kInstructors * kCoursesEach));
    std::printf("window: district of %u courses written in %.1f s\n", kInstructors * kCoursesEach,
                BenchSeconds() - d0);
}

// One figure's samples in seconds.
struct Figure {
    Figure(const char* p, double dMedian, double dWorst) : pWhat(p), dMedianTarget(dMedian), dWorstTarget(dWorst) {}
    const char* pWhat;
    double dMedianTarget;  // 0: the median is not held to a target
    double dWorstTarget;   // 0: the worst is not held to a target
    std::vector<double> v;
    int iUnpainted = 0;    // steps that left part of the window unpainted
    int iTimedOut = 0;     // steps not done within kStepMs (counted at that)
    int iBoxed = 0;        // steps held by a box the program asked (not counted)
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool Report(const Figure& f)
{
    if (f.v.empty()) {
        std::printf("window: %-46s no samples: NOT MET\n", f.pWhat);
        return false;
    }
    const double dMedian = Median(f.v), dWorst = *std::max_element(f.v.begin(), f.v.end());
    const bool bMet = (f.dMedianTarget == 0 || dMedian < f.dMedianTarget) &&
                      (f.dWorstTarget == 0 || dWorst < f.dWorstTarget) && f.iUnpainted == 0;
    QLXString tTarget = f.dMedianTarget > 0 || f.dWorstTarget > 0 ? TEXT("") : TEXT("none");
    if (f.dMedianTarget > 0)
        tTarget += QLXStringFormat(64, TEXT("median < %.1f s"), f.dMedianTarget);
    if (f.dWorstTarget > 0)
        tTarget += QLXStringFormat(64, TEXT("%sworst < %.1f s"), tTarget.empty() ? TEXT("") : TEXT(", "),
                                   f.dWorstTarget);
    std::printf("window: %-46s median %6.3f s, worst %6.3f s (%u)%s%s%s  target %S: %s\n", f.pWhat, dMedian,
                dWorst, static_cast<unsigned>(f.v.size()),
                f.iBoxed ? QLXStringFormatA(64, ", %d held by a box", f.iBoxed).c_str() : "",
                f.iUnpainted ? QLXStringFormatA(64, ", %d left unpainted", f.iUnpainted).c_str() : "",
                f.iTimedOut ? QLXStringFormatA(64, ", %d not done in %u s", f.iTimedOut, unsigned(kStepMs / 1000)).c_str()
                            : "",
                tTarget.c_str(), bMet ? "met" : "NOT MET");
    return bMet;
}

// The program over a data folder, driven from outside.
class Run {
public:
    Run(const QLXString& tExe, const QLXString& tData)
        : settings(tData, tData + TEXT("\\TaskList")), dStart(NowMs()), program(tExe, kMainTitle)
    {
    }

    // Seconds from the start to the main window idle; -1 when it never is.
    double Ready()
    {
        hMain = program.Main(60000);
        double dSince = 0;
        if (hMain == nullptr || !program.Idle(60000, &dSince))
            return -1;
        const double d = (dSince - dStart) / 1000;
        for (HWND c : Children(hMain, TEXT("tree"), false))
            pTree = std::make_unique<Tree>(program, c);
        // The splash stands over the main window for a while: gone before
        // any step's window is pictured.
        for (int i = 0; i < 100 && program.Window(TEXT("LUMTRAK Splash"), 0) != nullptr; ++i)
            ::Sleep(100);
        return d;
    }

    // The input given, then the seconds until the program is idle; the
    // window checked drawn whole after.  tWhat names the sample in its line.
    void Step(Figure& f, const std::function<void()>& fInput, const QLXString& tWhat = QLXString())
    {
        const double d0 = NowMs();
        fInput();
        double dSince = 0;
        const bool bIdle = program.Idle(kStepMs, &dSince);
        if (!bIdle && program.BoxShows()) {
            // The program waits for an answer (a message the data asks for):
            // the step is no sample of how long the program works.
            std::printf("window: %s: held by a box\n", f.pWhat);
            f.iBoxed++;
            AnswerBoxes();
            program.Idle(kStepMs * 5);
            return;
        }
        if (!bIdle) {
            // Counted at the limit: the figure is at least that.
            std::printf("window: %s: the program is not idle after %u s\n", f.pWhat, unsigned(kStepMs / 1000));
            std::fflush(stdout);
            f.v.push_back(kStepMs / 1000.0);
            f.iTimedOut++;
            // A box that holds the step (a failure shown inside it) is answered first.
            AnswerBoxes();
            program.Idle(kStepMs * 5);
            return;
        }
        f.v.push_back(std::max(0.0, dSince - d0) / 1000);
        const int n = UnpaintedPixels(hMain);
        if (n > kUnpaintedPixels)
            f.iUnpainted++;
        // Each sample as it is taken: a run cut short still tells.
        std::printf("window:   %s: %.3f s%s%s%S\n", f.pWhat, f.v.back(),
                    n > kUnpaintedPixels ? QLXStringFormatA(48, ", %d pixels unpainted", n).c_str() : "",
                    tWhat.empty() ? "" : ": ", tWhat.c_str());
        std::fflush(stdout);
        AnswerBoxes();
    }

    // Any box the step showed is answered (and named): the next step must not wait on it.
    void AnswerBoxes()
    {
        for (HWND h : program.Others()) {
            if (ClassIs(h, TEXT("tooltips")) || WindowText(h) == TEXT("LUMTRAK Splash") || program.IsPassing(h, 300))
                continue;
            const Box b = program.Read(h);
            std::printf("window: a box showed: %S\n", b.Describe().c_str());
            std::fflush(stdout);
            ::PostMessage(h, WM_CLOSE, 0, 0);
            program.Idle();
        }
    }

    void End()
    {
        ::PostMessage(hMain, WM_CLOSE, 0, 0);
        for (int i = 0; i < 100 && program.Wait(200) == STILL_ACTIVE; ++i)
            AnswerBoxes();
        program.Kill();
    }

    HWND Main() const { return hMain; }
    Tree& TreeView() { return *pTree; }
    Program& Process() { return program; }

    // The pane's tab frame shown now (null: none).
    HWND PaneTab() const
    {
        const std::vector<HWND> v = Children(hMain, TEXT("tabctrl"));
        return v.empty() ? nullptr : v.front();
    }

private:
    SettingsPointed settings;
    double dStart;
    Program program;
    HWND hMain = nullptr;
    std::unique_ptr<Tree> pTree;
};

LRESULT Send(HWND h, UINT uMsg, WPARAM w, LPARAM l)
{
    DWORD_PTR r = 0;
    // A step's input given up after the step's limit: a box shown inside it
    // is answered once the step is counted.
    ::SendMessageTimeout(h, uMsg, w, l, SMTO_NORMAL, kStepMs, &r);
    return static_cast<LRESULT>(r);
}

// A click on a tab, as the mouse gives it, sent: it returns once the control
// (and the pane, told of the change) has taken it.
void ClickTabAt(Run& r, HWND hTab, int i)
{
    RemoteMemory m(r.Process().Process(), sizeof(RECT));
    Send(hTab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(m.At(0)));
    RECT rc{};
    m.Read(0, &rc, sizeof(rc));
    const LPARAM l = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    Send(hTab, WM_LBUTTONDOWN, MK_LBUTTON, l);
    Send(hTab, WM_LBUTTONUP, 0, l);
}

void SelectAndExpand(Run& r, HTREEITEM h)
{
    Send(r.TreeView().Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
    Send(r.TreeView().Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(h));
}

void Select(Run& r, HTREEITEM h)
{
    Send(r.TreeView().Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
}

struct Figures {
    Figure start{"start over the district (its share)", 1.0, 0};
    Figure startTotal{"start over the district (in all)", 0, 0};
    Figure startEmpty{"start over an empty folder", 0, 0};
    Figure year{"expand the year (50 instructors)", 0.2, 0};
    Figure instructor{"expand an instructor of 60 courses", 0.2, 0};
    Figure open{"open the large course", 0.5, 0};
    Figure select{"select a node of the large course", 0.1, 0.3};
    Figure tab{"switch a pane tab of the large course", 0.1, 0.3};
    Figure cell{"type a digit, move to the next cell", 0.1, 0.3};
    Figure mass{"mass entry over 200 students", 0, 0};
    Figure save{"save the large course", 0.3, 0};
    Figure find{"find over the 3,000 courses", 3.0, 0};
    Figure undo{"undo a topic delete of the large course", 0.1, 0.3};
    Figure report{"progress report of 200 students to PDF", 3.0, 0};
    Figure archive{"end-of-year archive, per course of 4", 0.3, 0};
};

// The large course's nodes in a walk: each list node, then its first
// children down to the deepest, every one a selection timed.
void SelectWalk(Run& r, Figures& f, HTREEITEM hCourse, std::vector<HTREEITEM>& vWithTabs)
{
    Tree& t = r.TreeView();
    for (HTREEITEM hList : t.ChildrenOf(hCourse)) {
        HTREEITEM h = hList;
        for (int iDepth = 0; h != nullptr && iDepth < 5; iDepth++) {
            r.Step(f.select, [&] { Select(r, h); }, t.Label(h));
            HWND hTab = r.PaneTab();
            if (hTab != nullptr && Send(hTab, TCM_GETITEMCOUNT, 0, 0) > 1)
                vWithTabs.push_back(h);
            const std::vector<HTREEITEM> v = t.ChildrenOf(h);
            h = v.empty() ? nullptr : v.front();
        }
    }
}

void TabWalk(Run& r, Figures& f, const std::vector<HTREEITEM>& vWithTabs)
{
    for (HTREEITEM h : vWithTabs) {
        Select(r, h);
        r.Process().Idle();
        HWND hTab = r.PaneTab();
        if (hTab == nullptr)
            continue;
        const int n = static_cast<int>(Send(hTab, TCM_GETITEMCOUNT, 0, 0));
        // Each tab in turn, and back to the first.
        for (int i = 1; i <= n; i++) {
            hTab = r.PaneTab();
            if (hTab == nullptr)
                break;
            const std::vector<QLXString> vTabs = TabCaptions(r.Process(), hTab);
            const size_t iTo = static_cast<size_t>(i % n);
            r.Step(f.tab, [&] { ClickTabAt(r, hTab, i % n); },
                   r.TreeView().Label(h) + TEXT(" > ") + (iTo < vTabs.size() ? vTabs[iTo] : QLXString()));
        }
    }
}

HTREEITEM ChildLabelled(Tree& t, HTREEITEM h, const QLXString& tPrefix)
{
    for (HTREEITEM c : t.ChildrenOf(h))
        if (t.Label(c).rfind(tPrefix, 0) == 0)
            return c;
    return nullptr;
}

// The pane's list with the most rows (null: the pane shows none).
HWND LongestList(Run& r)
{
    HWND hBest = nullptr;
    LRESULT nBest = -1;
    for (HWND h : Children(r.Main(), TEXT("listview"))) {
        const LRESULT n = Send(h, LVM_GETITEMCOUNT, 0, 0);
        if (n > nBest) {
            hBest = h;
            nBest = n;
        }
    }
    return hBest;
}

int Rows(HWND hList)
{
    return hList != nullptr ? static_cast<int>(Send(hList, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// Selects a row of a list as a click would (selected and focused).
void RowSelect(Run& r, HWND hList, int iRow)
{
    RemoteMemory m(r.Process().Process(), sizeof(LVITEM));
    LVITEM it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    m.Write(0, &it, sizeof(it));
    Send(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(iRow), reinterpret_cast<LPARAM>(m.At(0)));
}

// The cell editor open over a row of the list: the list's child that has
// the program's keyboard focus (null: none is open).
HWND CellEditor(Run& r, HWND hList)
{
    GUITHREADINFO g{};
    g.cbSize = sizeof(g);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(r.Main(), nullptr), &g) || g.hwndFocus == nullptr ||
        g.hwndFocus == hList)
        return nullptr;
    return ::GetParent(g.hwndFocus) == hList || ::GetParent(g.hwndFocus) == ::GetParent(hList) ? g.hwndFocus : nullptr;
}

// The editor of the selected row or of one of the next rows (some rows
// take none), iRow left at the row it is on; null when none of them has one.
HWND EditorFrom(Run& r, HWND hList, int& iRow)
{
    for (int k = 0; k < 8 && iRow < Rows(hList); ++k, ++iRow) {
        RowSelect(r, hList, iRow);
        r.Process().Idle();
        if (HWND h = CellEditor(r, hList))
            return h;
    }
    return nullptr;
}

// A node under h whose pane (on any tab beginning with pTab) shows a list
// of at least iRows rows; its list, or null.
HWND NodeWithList(Run& r, HTREEITEM h, const TCHAR* pTab, int iRows)
{
    Select(r, h);
    r.Process().Idle();
    HWND hList = LongestList(r);
    if (Rows(hList) >= iRows)
        return hList;
    HWND hTab = r.PaneTab();
    if (hTab == nullptr)
        return nullptr;
    const std::vector<QLXString> v = TabCaptions(r.Process(), hTab);
    for (size_t i = 0; i < v.size(); i++)
        if (v[i].rfind(pTab, 0) == 0) {
            ClickTabAt(r, hTab, static_cast<int>(i));
            r.Process().Idle();
            hList = LongestList(r);
            if (Rows(hList) >= iRows)
                return hList;
        }
    return nullptr;
}

// The assessment cells of the large course: a digit typed into a student's
// task list and Down to the next cell, then ALT+digit over a task's 200
// students.
void AssessSteps(Run& r, Figures& f, HTREEITEM hCourse)
{
    Tree& t = r.TreeView();
    // Away from the last pane, whatever it asks before it lets go.
    for (int k = 0; k < 3 && t.Selected() != hCourse; k++) {
        Select(r, hCourse);
        r.Process().Idle();
        r.AnswerBoxes();
    }
    HTREEITEM hStudents = ChildLabelled(t, hCourse, TEXT("Students"));
    const std::vector<HTREEITEM> vStudents = hStudents != nullptr ? t.ChildrenOf(hStudents) : std::vector<HTREEITEM>();
    HWND hList = vStudents.empty() ? nullptr : NodeWithList(r, vStudents.front(), TEXT("Assess"), 1000);
    if (hList == nullptr) {
        std::printf("window: no student's task list to type into\n");
    } else {
        int iRow = 1;
        for (int k = 0; k < 10; k++, iRow++) {
            HWND hEdit = CellEditor(r, hList);
            if (hEdit == nullptr)
                hEdit = EditorFrom(r, hList, iRow);
            if (hEdit == nullptr) {
                std::printf("window: no cell editor in the student's task list\n");
                break;
            }
            r.Step(f.cell, [&] {
                Send(hEdit, WM_CHAR, static_cast<WPARAM>(TEXT('0') + k % 2), 1);
                Send(hEdit, WM_KEYDOWN, VK_DOWN, 1);
                Send(hEdit, WM_KEYUP, VK_DOWN, 0xC0000001);
            });
        }
    }
    // A task of the first topic, as deep as the tree goes, with its students listed.
    HTREEITEM hTask = ChildLabelled(t, hCourse, TEXT("Task List"));
    for (int iDepth = 0; hTask != nullptr && iDepth < 3; iDepth++) {
        Select(r, hTask);
        r.Process().Idle();
        const std::vector<HTREEITEM> v = t.ChildrenOf(hTask);
        if (v.empty())
            break;
        hTask = v.front();
    }
    hList = hTask != nullptr ? NodeWithList(r, hTask, TEXT("Assess"), 200) : nullptr;
    if (hList == nullptr) {
        std::printf("window: no task with its 200 students listed\n");
        return;
    }
    for (int k = 0; k < 3; k++) {
        int iRow = 0;
        HWND hEdit = EditorFrom(r, hList, iRow);
        if (hEdit == nullptr) {
            std::printf("window: no cell editor in the task's student list\n");
            return;
        }
        // ALT+digit: the editor hands it to the list, which sets every row.
        r.Step(f.mass, [&] {
            Send(hEdit, WM_SYSKEYDOWN, static_cast<WPARAM>(TEXT('1') + k % 2), 0x20000001);
            Send(hEdit, WM_SYSKEYUP, static_cast<WPARAM>(TEXT('1') + k % 2), 0xE0000001);
        });
    }
}

bool Enabled(const ToolBarButton& b)
{
    return b && Send(b.hBar, TB_ISBUTTONENABLED, b.uId, 0) != 0;
}

void Command(Run& r, const ToolBarButton& b)
{
    Send(r.Main(), WM_COMMAND, MAKEWPARAM(b.uId, BN_CLICKED), reinterpret_cast<LPARAM>(b.hBar));
}

// Save: the course changed first (a student's name), as a user saves.  Each
// reason the step cannot be taken is said: a run without its sample tells why.
void SaveStep(Run& r, Figures& f, int iRun, HTREEITEM hInstructor, HTREEITEM hCourse)
{
    Tree& t = r.TreeView();
    // The Save button is the toolbar's first: its command id is 0.
    const ToolBarButton save = ToolBarFind(r.Process(), r.Main(), TEXT("Save"));
    if (!save) {
        std::printf("window: no Save button on the toolbar\n");
        return;
    }
    // The steps before may have rebuilt the course's nodes: found again by its label.
    HTREEITEM hStudents = ChildLabelled(t, hCourse, TEXT("Students"));
    if (hStudents == nullptr) {
        hCourse = ChildLabelled(t, hInstructor, TEXT("Welding Technology"));
        hStudents = hCourse != nullptr ? ChildLabelled(t, hCourse, TEXT("Students")) : nullptr;
    }
    if (hStudents == nullptr) {
        std::printf("window: no Students node of the large course before Save\n");
        return;
    }
    SelectAndExpand(r, hStudents);
    r.Process().Idle();
    r.AnswerBoxes();
    const std::vector<HTREEITEM> v = t.ChildrenOf(hStudents);
    if (v.empty()) {
        std::printf("window: no student under the Students node before Save\n");
        return;
    }
    Select(r, v.front());
    r.Process().Idle();
    HWND hTab = r.PaneTab();
    const std::vector<QLXString> vTabs = hTab != nullptr ? TabCaptions(r.Process(), hTab) : std::vector<QLXString>();
    for (size_t i = 0; i < vTabs.size(); i++)
        if (vTabs[i] == TEXT("Edit Student"))
            ClickTabAt(r, hTab, static_cast<int>(i));
    r.Process().Idle();
    HWND hName = ControlByLabel(r.Main(), TEXT("Name: "));
    if (hName == nullptr) {
        std::printf("window: no student name field to change before Save (tabs:");
        for (const QLXString& tTab : vTabs)
            std::printf(" \"%S\"", tTab.c_str());
        std::printf(")\n");
        return;
    }
    Type(r.Main(), hName, QLXStringFormat(32, TEXT("Saved, Run %d"), iRun + 1));
    r.Process().Idle();
    r.Step(f.save, [&] { Command(r, save); });
}

// A course of the district: year, instructor, then the course's whole run of steps.
void CourseSteps(Run& r, Figures& f, int iRun, const QLXString& tRoot, int iOnly)
{
    Tree& t = r.TreeView();
    HTREEITEM hRoot = t.Root();
    Select(r, hRoot);
    r.Process().Idle();
    HTREEITEM hYear = t.Child(hRoot, kYearLabel, 60000);
    if (hYear == nullptr) {
        std::printf("window: no year %S in the tree\n", kYearLabel);
        return;
    }
    r.Step(f.year, [&] { SelectAndExpand(r, hYear); });
    HTREEITEM hInstructor = t.Child(hYear, InstructorName(0), 60000);
    if (hInstructor == nullptr) {
        std::printf("window: no instructor in the tree\n");
        return;
    }
    r.Step(f.instructor, [&] { SelectAndExpand(r, hInstructor); });
    HTREEITEM hCourse = ChildLabelled(t, hInstructor, TEXT("Welding Technology"));
    if (hCourse == nullptr) {
        std::printf("window: no large course in the tree\n");
        return;
    }
    r.Step(f.open, [&] { SelectAndExpand(r, hCourse); });
    if (iOnly == 1) {
        for (int k = 0; k < 5; k++)
            SaveStep(r, f, iRun * 5 + k, hInstructor, hCourse);
        return;
    }
    if (iOnly == 3) {
        // Over the tree as the whole phase leaves it: the walk has opened a
        // branch of each list.
        std::vector<HTREEITEM> vWithTabs;
        SelectWalk(r, f, hCourse, vWithTabs);
        WindowBenchUndo(r.Process(), r.Main(), t, hCourse, 5,
                        [&](WindowTask, const auto& fInput) { r.Step(f.undo, fInput); });
        return;
    }
    std::vector<HTREEITEM> vWithTabs;
    SelectWalk(r, f, hCourse, vWithTabs);
    TabWalk(r, f, vWithTabs);
    AssessSteps(r, f, hCourse);
    // Before Save, which keeps what they changed: leaving a changed course asks first.
    WindowBenchTasks(r.Process(), r.Main(), t, hCourse, Folder(tRoot), [&](WindowTask e, const auto& fInput) {
        r.Step(e == WindowTask::UndoTopicDelete ? f.undo : f.report, fInput);
    });
    SaveStep(r, f, iRun, hInstructor, hCourse);
    // Find over the year: the year selected, the find window's name typed, its Find pressed.
    Select(r, hYear);
    r.Process().Idle();
    const ToolBarButton find = ToolBarFind(r.Process(), r.Main(), TEXT("Find"));
    if (!Enabled(find)) {
        std::printf("window: Find is not offered for the year\n");
        return;
    }
    // Posted: the find window runs its own loop until it is closed.
    ::PostMessage(r.Main(), WM_COMMAND, MAKEWPARAM(find.uId, BN_CLICKED), reinterpret_cast<LPARAM>(find.hBar));
    HWND hFind = r.Process().Window(TEXT("LUMTRAK Find"));
    if (hFind == nullptr) {
        std::printf("window: the find window does not show\n");
        return;
    }
    r.Process().Idle();
    HWND hName = ControlByLabel(hFind, TEXT("Name: "));
    HWND hButton = ChildByText(hFind, TEXT("Find"), TEXT("Button"));
    if (hName != nullptr && hButton != nullptr) {
        Type(hFind, hName, TEXT("we"));
        r.Process().Idle();
        r.Step(f.find, [&] {
            Send(::GetParent(hButton), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hButton));
        });
    }
    ::PostMessage(hFind, WM_CLOSE, 0, 0);
    r.Process().Idle();
}

// The end-of-year archive over its own district (one instructor of a few
// courses: the window district's year would be walked whole), the whole
// command timed and counted per course.
void ArchiveSteps(const QLXString& tExe, const QLXString& tData, const QLXString& tTarget, Figures& f)
{
    Run r(tExe, tData);
    if (r.Ready() < 0) {
        std::printf("window: the program is not ready over the archive's district\n");
        r.End();
        return;
    }
    const double d = ArchiveRun(r.Process(), r.Main(), r.TreeView(), kYearLabel, tTarget);
    if (d >= 0) {
        f.archive.v.push_back(d / kArchiveCourses);
        std::printf("window:   %s: %.3f s\n", f.archive.pWhat, f.archive.v.back());
        std::fflush(stdout);
    }
    // The index is shown next: without a viewer the program says so.
    r.Process().Idle(15000);
    r.AnswerBoxes();
    r.End();
}

} // namespace

bool WindowBench(int iRuns, const QLXString& tProgram, int iOnly)
{
    wchar_t aExe[MAX_PATH + 1] = {};
    const DWORD nExe = ::GetModuleFileNameW(nullptr, aExe, MAX_PATH);
    const QLXString tBin = Folder(QLXString(aExe, nExe < MAX_PATH ? nExe : 0));
    const QLXString tExe = tProgram.empty() ? tBin + TEXT("\\LUMTRAKW.exe") : tProgram;
    std::printf("window: %S, %d runs\n", tExe.c_str(), iRuns);
    const QLXString tRoot = Folder(tBin) + TEXT("\\") + kDistrict;
    const QLXString tEmpty = Folder(tBin) + TEXT("\\bench-empty");
    const QLXString tArchive = Folder(tBin) + TEXT("\\bench-archive-2");
    Figures f;
    bool bMet = true;
    try {
        if (iOnly != 2)
            DistrictWrite(tRoot);
        if (iOnly == 0 || iOnly == 2)
            ArchiveDistrictWrite(tArchive);
        MakeFolder(tEmpty);
        MakeFolder(tEmpty + TEXT("\\TaskList"));
        for (int k = 0; k < iRuns; k++) {
            if (iOnly == 2) {
                ArchiveSteps(tExe, tArchive, Folder(tBin) + TEXT("\\bench-archive-out"), f);
                continue;
            }
            {
                Run r(tExe, tEmpty);
                const double d = r.Ready();
                if (d >= 0)
                    f.startEmpty.v.push_back(d);
                r.End();
            }
            Run r(tExe, tRoot);
            const double d = r.Ready();
            if (d < 0) {
                std::printf("window: the program is not ready over the district\n");
                r.End();
                continue;
            }
            f.startTotal.v.push_back(d);
            std::printf("window:   start: %.3f s over the district, %.3f s over an empty folder\n", d,
                        f.startEmpty.v.empty() ? 0.0 : f.startEmpty.v.back());
            std::fflush(stdout);
            if (!f.startEmpty.v.empty())
                f.start.v.push_back(std::max(0.0, d - f.startEmpty.v.back()));
            CourseSteps(r, f, k, tRoot, iOnly);
            r.End();
            if (iOnly == 0)
                ArchiveSteps(tExe, tArchive, Folder(tBin) + TEXT("\\bench-archive-out"), f);
        }
    } catch (QLXError* p) {
        std::printf("window: %S %S\n", p->Location(), p->Message());
        QLXErrorEnd(p);
        bMet = false;
    }
    std::vector<const Figure*> v = {&f.startEmpty, &f.startTotal, &f.start, &f.year, &f.instructor, &f.open,
                                    &f.select, &f.tab, &f.cell, &f.mass, &f.save, &f.undo, &f.report, &f.find,
                                    &f.archive};
    if (iOnly == 1)
        v = {&f.save};
    else if (iOnly == 3)
        v = {&f.undo};
    else if (iOnly == 2)
        v = {&f.archive};
    for (const Figure* p : v)
        bMet = Report(*p) && bMet;
    std::fflush(stdout);
    return bMet;
}

} // namespace lumbench
