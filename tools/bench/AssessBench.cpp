// The assessment and grading lists on the benchmark courses, in a window of
// their own: a student's task list and a task's student list filled as
// their panes fill them, ALT+3 over the student's tasks, and one number
// from the Grade Mass Entry dialog over an assignment element's students.
// The fills are the panes' own (drawing off while the rows go in).  Each
// figure includes drawing the visible rows (the window is updated before
// the clock stops); the dialog itself is not timed, nor the process's first
// drawing of list rows (Wine loading its fonts), done once before.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <memory>
#include <string>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlg.h"
#include "lists/AssessLists.h"
#include "lists/LUMListView.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "tools/bench/BenchCourse.h"

// The edition the main window code asks about: the benchmark has none of its
// own and takes the data-warehouse one.
extern "C" const bool lumtrakDataWarehouse = true;

namespace lumbench {

namespace {

// Handles what is waiting on this thread's queue (paints included).
void AssessBenchPump()
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

// The three lists side by side, as large as the panes make them.
class AssessBenchDlg : public QLXDlg {
public:
    AssessBenchDlg() : QLXDlg(TEXT("lumbench: assessment lists"))
    {
        ModalSet(false);
        pTasks = new AssessTaskList(60, 24);
        Add(0, 0, pTasks);
        pStudents = new AssessStudentList(40, 24, false);
        Add(260, 0, pStudents);
        pGrades = new GradeStudentList(40, 24, false);
        Add(440, 0, pGrades);
    }
    void Columns()
    {
        LUMColumnGuardOff tOff;
        pTasks->ColAppend(TEXT("Description"));
        pTasks->ColAppend(TEXT("Assessment"));
        pTasks->ColWidthSet(0, 300);
        for (LUMListView* p : {static_cast<LUMListView*>(pStudents), static_cast<LUMListView*>(pGrades)}) {
            p->ColAppend(TEXT("Id"));
            p->ColAppend(TEXT("Name"));
            p->ColAppend(TEXT("Value"));
        }
    }

    AssessTaskList* pTasks;
    AssessStudentList* pStudents;
    GradeStudentList* pGrades;
};

struct AssessFigures {
    double dTaskFill = 0, dAltMass = 0, dStudentFill = 0, dGradeMass = 0;
    size_t nTaskRows = 0, nStudentRows = 0, nChanged = 0;
    // Rows a mass entry should have set and did not (0 when it did its work).
    size_t nAltMissed = 0, nGradeMissed = 0;
};

// Runs fBody and returns its milliseconds, the list's window drawn.
template <class F>
double AssessBenchTime(LUMListView* pList, F&& fBody)
{
    const double t0 = BenchSeconds();
    fBody();
    ::UpdateWindow(pList->Handle());
    return (BenchSeconds() - t0) * 1000;
}

AssessFigures AssessBenchRun(AssessBenchDlg& dlg, LUMTRAKCourse& c)
{
    AssessFigures f;
    LUMTRAKStudent* pStudent = c.vStudents[c.vStudents.size() / 2];
    LUMTRAKTask* pTask = nullptr;
    for (size_t i = c.vTasks.size() / 2; i < c.vTasks.size() && pTask == nullptr; ++i)
        if (c.vTasks[i]->IsAssessable(c) && !c.vTasks[i]->IsGraded())
            pTask = c.vTasks[i];
    LUMTRAKAsgnElem* pElem = nullptr;
    for (LUMTRAKAsgnElem* p : c.vAsgnElems)
        if (pElem == nullptr && p->IsAssessable(c))
            pElem = p;
    if (pTask == nullptr || pElem == nullptr)
        throw new QLXFatalError(TEXT("lumbench AssessBench()"), TEXT("No assessable task or assignment"));

    // The first text a process draws loads Wine's fonts (the bold one of a
    // heading row too); the program has drawn its main window long before
    // a list fills, so the task list draws a plain and a heading row once,
    // untimed.
    dlg.pTasks->StudentSet(pStudent);
    auto first = [&](bool bHeading) {
        for (size_t i = 0; i < c.vTasks.size(); ++i)
            if (c.vTasks[i]->IsHeading() == bHeading)
                return i;
        return size_t(0);
    };
    dlg.pTasks->ItemAppend(static_cast<LPARAM>(first(true)));
    dlg.pTasks->ItemAppend(static_cast<LPARAM>(first(false)));
    ::UpdateWindow(dlg.pTasks->Handle());
    AssessBenchPump();
    dlg.pTasks->ItemClear(true);
    f.dTaskFill = AssessBenchTime(dlg.pTasks, [&] {
        c.AssignParentsTask();
        dlg.pTasks->StudentSet(pStudent);
        {
            QLXRedrawHold tRedraw(dlg.pTasks->Handle());
            dlg.pTasks->ItemClear(true);
            for (size_t i = 0; i < c.vTasks.size(); ++i)
                dlg.pTasks->ItemAppend(static_cast<LPARAM>(i));
        }
        dlg.pTasks->SelectLast();
    });
    f.nTaskRows = static_cast<size_t>(dlg.pTasks->ItemCount());
    dlg.pTasks->ItemSelect(static_cast<int>(f.nTaskRows / 2));
    AssessBenchPump();
    size_t nBefore = 0;
    for (LUMTRAKTask* p : c.vTasks)
        if (p->IsAssessable(c) && !p->IsGraded() && pStudent->Assess(p->Id())->Value() != 3)
            ++nBefore;
    f.dAltMass = AssessBenchTime(dlg.pTasks, [&] {
        dlg.pTasks->MassEntry(QLXMesg{dlg.pTasks->Handle(), WM_SYSKEYDOWN, TEXT('3'), 0});
    });
    f.nChanged = nBefore;
    for (LUMTRAKTask* p : c.vTasks)
        if (p->IsAssessable(c) && !p->IsGraded() && pStudent->Assess(p->Id())->Value() != 3)
            ++f.nAltMissed;

    f.dStudentFill = AssessBenchTime(dlg.pStudents, [&] {
        dlg.pStudents->TaskSet(pTask);
        QLXRedrawHold tRedraw(dlg.pStudents->Handle());
        dlg.pStudents->ItemClear(true);
        for (size_t i = 0; i < c.vStudents.size(); ++i)
            if (c.vStudents[i]->d.bInactive == 0)
                dlg.pStudents->ItemAppend(static_cast<LPARAM>(i));
    });
    f.nStudentRows = static_cast<size_t>(dlg.pStudents->ItemCount());

    dlg.pGrades->AsgnSet(pElem);
    dlg.pGrades->ItemClear(true);
    for (size_t i = 0; i < c.vStudents.size(); ++i)
        if (c.vStudents[i]->d.bInactive == 0)
            dlg.pGrades->ItemAppend(static_cast<LPARAM>(i));
    AssessBenchPump();
    f.dGradeMass = AssessBenchTime(dlg.pGrades, [&] { dlg.pGrades->MassEntryValue(85); });
    for (const LUMTRAKStudent* p : c.vStudents) {
        const LUMTRAKGrade* pGrade = p->mapGrade.Find(pElem->Id());
        if (p->d.bInactive == 0 && (pGrade == nullptr || pGrade->Value() != 85))
            ++f.nGradeMissed;
    }
    return f;
}

} // namespace

// Prints the milliseconds of each step; false when a target is missed or a
// mass entry left a row it counted unset.  pResult, when given, receives the
// figures as "name=value" pairs for the parent of a fresh process.
bool AssessBench(const QLXString& tFolder, std::string* pResult)
{
    if (pQLXApp == nullptr) {
        static TCHAR aEmpty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), aEmpty, SW_SHOW);
    }
    bool bMet = true;
    const struct {
        const char* pName;
        const BenchSizes* pSizes;
        double dTargetMs;
    } k[] = {{"typical", &kBenchTypical, 100}, {"large", &kBenchLarge, 1000}};
    for (const auto& r : k) {
        auto pBuilt = BenchCourseMake(tFolder + TEXT("\\assess.lum"), *r.pSizes);
        // The lists read the open course from its node, which owns it.
        LUMNavCourse tNode(nullptr, nullptr, pBuilt.release());
        LUMNavCourse::pLastSelected = &tNode;
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        AssessFigures f;
        {
            AssessBenchDlg dlg;
            dlg.Show();
            AssessBenchPump();
            dlg.Columns();
            f = AssessBenchRun(dlg, c);
            dlg.pTasks->EditClose();
            dlg.Destroy();
            AssessBenchPump();
        }
        LUMNavCourse::pLastSelected = nullptr;
        const double dWorst = std::max(std::max(f.dTaskFill, f.dAltMass), std::max(f.dStudentFill, f.dGradeMass));
        const bool bSet = f.nAltMissed == 0 && f.nGradeMissed == 0;
        const bool bOk = dWorst < r.dTargetMs && bSet;
        std::printf("assess  %-8s: student's tasks (%zu rows) filled %.1f ms, ALT+3 %.1f ms (%zu set, %zu left unset); "
                    "task's students (%zu rows) filled %.1f ms; grade mass entry %.1f ms (%zu left unset); "
                    "target < %.0f ms: %s\n",
                    r.pName, f.nTaskRows, f.dTaskFill, f.dAltMass, f.nChanged, f.nAltMissed, f.nStudentRows,
                    f.dStudentFill, f.dGradeMass, f.nGradeMissed, r.dTargetMs, bOk ? "met" : "MISSED");
        std::fflush(stdout);
        if (pResult) {
            char a[512];
            std::snprintf(a, sizeof(a), " %s_tasks=%.3f %s_alt=%.3f %s_students=%.3f %s_grades=%.3f %s_unset=%zu",
                          r.pName, f.dTaskFill, r.pName, f.dAltMass, r.pName, f.dStudentFill, r.pName, f.dGradeMass,
                          r.pName, f.nAltMissed + f.nGradeMissed);
            *pResult += a;
        }
        bMet = bMet && bOk;
    }
    return bMet;
}

} // namespace lumbench
