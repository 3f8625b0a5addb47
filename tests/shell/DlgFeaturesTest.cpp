// The extra-features chooser of a task-list import, run on a source course
// built in memory over a course opened in the main window.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgShellSmall.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"
#include "tests/support/QLXTestSupport.h"

namespace dlgfeaturestest {

// A course that lives in memory: the tests neither load nor save it, so the file name is just a
// label. Its elements are made with new and handed to Add(), and the destructor calls Prune() so
// that each pass clears its own source.
struct SourceCourse : LUMTRAKCourse {
    SourceCourse() : LUMTRAKCourse(TEXT("features.lum")) { ShowProgressSet(false); }
    ~SourceCourse() override { Prune(); }
};

// A task list with a copy of the open course's first task, one segment
// "Source Segment" and one assignment "Source Quiz" referring to that task.
void Fill(SourceCourse& c, const LUMTRAKCourse& rOpen)
{
    // The data is that of the open course's task, while the record id comes from this course. The
    // task has to be added first, because the assignment below looks up its reference by the id of
    // the first task.
    c.Add(new LUMTRAKTask(c.NextRecordId(), rOpen.vTasks.front()->d));
    LUMTRAKSeg::Data s;
    std::memset(&s, 0, sizeof(s));
    s.tName.Set(L"Source Segment");
    auto* pSeg = new LUMTRAKSeg(c, s, nullptr, 0);
    pSeg->AssessInit(c);
    c.Add(pSeg);
    auto d = std::make_unique<LUMTRAKAsgnElem::Data>();
    std::memset(d.get(), 0, sizeof(*d));
    d->tDescription.Set(L"Source Quiz");
    d->tId.Set(L"Source Quiz");
    auto* pAsgn = new LUMTRAKAsgnElem(c, *d, nullptr, 0);
    pAsgn->RefInit(c);
    c.Add(pAsgn);
    // RefInit() has to come before this, as the looked-up reference is used without a null check.
    // The value 75 is what the test looks for in the merged assignment.
    pAsgn->AsgnRef(c.vTasks.front()->Id())->ValueSetRaw(75);
}

// The text row and caption of each control of a dialog window.  Static texts
// and controls sit a little apart within their rows, so the rows of each are
// counted from the first of its sort: the heading text on row 0, the first
// box on row 2.
struct Placed {
    int iRow;
    std::wstring tText;
    bool operator==(const Placed&) const = default;
};

// Rows are relative, so the expected layout does not depend on the margin above the first control.
// If the first box lies on raw row 3, the base becomes 3 - 2 = 1 and the box is noted on row 2; a
// box on raw row 4 is then noted on row 3.
std::vector<Placed> Layout(QLXDlg& rDlg)
{
    std::vector<Placed> v;
    int iText = -1, iControl = -1;
    for (QLXDlgItem* p : rDlg.Items()) {
        RECT r{};
        ::GetWindowRect(p->Handle(), &r);
        POINT pt{r.left, r.top};
        ::ScreenToClient(rDlg.Handle(), &pt);
        TCHAR t[200] = {};
        ::GetWindowText(p->Handle(), t, static_cast<int>(QLXCount(t)));
        const bool bText = dynamic_cast<QLXDlgCheckBox*>(p) == nullptr && dynamic_cast<QLXDlgButton*>(p) == nullptr;
        // A reference, so the base set below is kept for the later items of the same sort; -1
        // means that none has been met yet.
        int& iFirst = bText ? iText : iControl;
        const int iRow = rDlg.PixelsToRows(pt.y);
        if (iFirst < 0)
            iFirst = iRow - (bText ? 0 : 2);
        v.push_back({iRow - iFirst, std::wstring(t)});
    }
    return v;
}

bool HasSeg(const LUMTRAKCourse& c)
{
    for (const LUMTRAKSeg* p : c.vSegs)
        if (std::wstring(p->d.tName.Get()) == L"Source Segment")
            return true;
    return false;
}

// Gives the first match or null. The element stays with the course.
const LUMTRAKAsgnElem* Quiz(const LUMTRAKCourse& c)
{
    for (const LUMTRAKAsgnElem* p : c.vAsgnElems)
        if (std::wstring(p->d.tDescription.Get()) == L"Source Quiz")
            return p;
    return nullptr;
}

class FeaturesTest : public dlgtest::MainWindowCourseTest {};

} // namespace dlgfeaturestest

using namespace dlgfeaturestest;

// A source with tasks only must offer no box at all. Five passes then run over one open course
// with both kinds on offer: four combinations of boxes with Import, and one with Cancel, where
// both boxes are checked and still nothing may be merged.
TEST_F(FeaturesTest, OffersTheKindsTheTaskListHoldsAndMergesTheCheckedOnes)
{
    // Which boxes the user leaves checked, and the button pressed.
    const struct {
        bool bSegs, bAsgns;
        int iButton;
        INT_PTR iResult;
    } aCases[] = {
        {true, true, 1, 1}, {false, true, 1, 1}, {true, false, 1, 1}, {false, false, 1, 1}, {true, true, 0, 0},
    };
    WithCourse(TEXT("Mary Jones"), TEXT("Welding I, AM - W1"), [&](DlgLUMTRAK&, LUMNavCourse*) {
        LUMTRAKCourse* pOpen = LUMNavCourse::CurrentCourse(true);
        {
            SourceCourse tasksOnly;
            tasksOnly.Add(new LUMTRAKTask(tasksOnly.NextRecordId(), pOpen->vTasks.front()->d));
            DlgFeatures features(&tasksOnly);
            bool bAny = false;
            qlxui::ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
                for (QLXDlgItem* p : features.Items())
                    bAny = bAny || dynamic_cast<QLXDlgCheckBox*>(p) != nullptr;
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
            features.Run();
            EXPECT_FALSE(bAny) << "a task list of tasks only offers no box";
        }
        for (const auto& c : aCases) {
            SCOPED_TRACE(testing::Message() << c.bSegs << c.bAsgns << c.iButton);
            SourceCourse source;
            Fill(source, *pOpen);
            const size_t nSegs = pOpen->vSegs.size(), nAsgns = pOpen->vAsgnElems.size();
            // The open course keeps what earlier passes merged: after the first one it already has
            // the segment and the quiz. So the state before each pass is noted, and the checks ask
            // for "was there or was merged now".
            const bool bHadSeg = HasSeg(*pOpen), bHadQuiz = Quiz(*pOpen) != nullptr;
            std::vector<Placed> vLayout;
            DlgFeatures features(&source);
            qlxui::ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
                vLayout = Layout(features);
                if (c.bSegs && c.bAsgns && c.iButton == 1)
                    QLXTestSaveWindowPicture(hWnd, TEXT("panes_features_chooser.png"));
                for (QLXDlgItem* p : features.Items())
                    if (auto* b = dynamic_cast<QLXDlgCheckBox*>(p)) {
                        TCHAR t[64] = {};
                        ::GetWindowText(b->Handle(), t, static_cast<int>(QLXCount(t)));
                        // A box with another caption than Segments is taken for the assignments;
                        // the layout check below makes sure that these two are the ones offered.
                        const bool bKeep = std::wstring(t) == L"Segments" ? c.bSegs : c.bAsgns;
                        ::SendMessage(b->Handle(), BM_SETCHECK, bKeep ? BST_CHECKED : BST_UNCHECKED, 0);
                    }
                // A second loop, because the click ends the dialog and both boxes must be set by
                // then.
                for (QLXDlgItem* p : features.Items())
                    if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(p); b != nullptr && b->Result() == c.iButton)
                        b->Click();
            });
            const INT_PTR iResult = features.Run();
            EXPECT_EQ(iResult, c.iResult);
            EXPECT_EQ(vLayout, (std::vector<Placed>{{0, L"The selected task list also includes the following feature(s):"},
                                                    {2, L"Segments"},
                                                    {3, L"Assignments"},
                                                    {6, L"Check the additional feature(s) that you would like to import"},
                                                    {7, L"and click the 'Import' button"},
                                                    {9, L"Import"},
                                                    {9, L"Cancel"}}));
            // Kinds the source does not hold must not be marked for import. The segment and
            // assignment flags are left out here, since they depend on the case.
            EXPECT_FALSE(features.bImportCurr || features.bImportGap || features.bImportGrid ||
                         features.bImportTrains || features.bImportArtics);
            // Run() merges nothing by itself; the import happens in Execute(), which is called
            // after the Import button alone. The source is declared before the dialog and so
            // outlives it.
            if (iResult == 1)
                features.Execute();
            const bool bSegs = c.bSegs && c.iButton == 1, bAsgns = c.bAsgns && c.iButton == 1;
            EXPECT_EQ(HasSeg(*pOpen), bHadSeg || bSegs);
            // The size is compared just for an unchecked kind, where it must not move. For a
            // checked kind the checks ask whether the element is present.
            if (!bSegs) {
                EXPECT_EQ(pOpen->vSegs.size(), nSegs) << "an unchecked kind is left as it was";
            }
            if (!bAsgns) {
                EXPECT_EQ(pOpen->vAsgnElems.size(), nAsgns);
            }
            const LUMTRAKAsgnElem* pQuiz = Quiz(*pOpen);
            EXPECT_EQ(pQuiz != nullptr, bHadQuiz || bAsgns);
            if (bAsgns && pQuiz != nullptr) {
                // Its reference came over after the element joined the course.
                EXPECT_EQ(pQuiz->Find(pOpen->vTasks.front()->Id())->Value(), 75u);
            }
        }
    });
}
