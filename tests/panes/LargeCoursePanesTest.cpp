// The panes over a course of thousands of tasks.
#include <cstring>
#include <memory>

#include "lists/CurrRefTaskList.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "panes/DlgAsgnItemAssess.h"
#include "tests/panes/PaneWindowFixture.h"

using qlxui::ModalAnswer;

namespace largecoursetest {

constexpr size_t kExtraTasks = 3000;

// The fixture course with 3,000 more tasks (topics, elements and criteria).
void LargeCourseWrite(const QLXString& tPath)
{
    panefixture::PaneCourseWrite(tPath);
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    auto d = std::make_unique<LUMTRAKTask::Data>();
    for (size_t i = 0; i < kExtraTasks; ++i) {
        std::memset(d.get(), 0, sizeof(*d));
        d->bIsCategory = i % 60 == 0;
        d->bHeading = i % 10 == 0;
        d->tDescription.Set(L"Task number " + std::to_wstring(i) + L" of the large course, described at length");
        c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
    }
    c.Save();
    c.Prune();
}

// What the thread sends one list while a hook is set: every message, the
// rows inserted while the list draws itself, and its redraw switch at the end.
struct InsertWatch {
    static inline HWND hList = nullptr;
    static inline bool bDrawing = true;
    static inline int iDrawnInserts = 0;
    static inline int iMessages = 0;
    static LRESULT CALLBACK Hook(int iCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (iCode == HC_ACTION && p != nullptr && p->hwnd == hList) {
            ++iMessages;
            if (p->message == WM_SETREDRAW)
                bDrawing = p->wParam != 0;
            if (p->message == LVM_INSERTITEMW && bDrawing)
                ++iDrawnInserts;
        }
        return ::CallNextHookEx(nullptr, iCode, wParam, lParam);
    }
};

// The pane fixture with the large course in place of the small one.
class LargeCoursePanesTest : public panestest::PanesWindowTest {
protected:
    void SetUp() override
    {
        PanesWindowTest::SetUp();
        LargeCourseWrite(CourseFile());
    }
};

// A list filled with thousands of rows is drawn once, when it is full: a
// visible list that drew itself (and its scroll bar) for each row kept the
// program busy for minutes.  Nor is it sent a message a row: under Wine each
// costs a tenth of a millisecond or more, a fill of thousands most of a second.
TEST_F(LargeCoursePanesTest, TheWeightListOfTheLargeCourseIsFilledWithoutDrawingEachRow)
{
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        if (pDialog != &dlg)
            return;
        ToCourse(dlg);
        LUMNavItem* pCourse = Course(dlg);
        ASSERT_NE(pCourse, nullptr);
        LUMTRAKCourse* pC = LUMNavCourse::CurrentCourse(true);
        LUMTRAKAsgnElem* pAsgn = nullptr;
        for (LUMTRAKAsgnElem* p : pC->vAsgnElems)
            if (p->d.tId.Get() == L"QZ.1.1")
                pAsgn = p;
        ASSERT_NE(pAsgn, nullptr);
        LUMNavItem* pNode = dlg.FindAsgnElem(pAsgn);
        ASSERT_NE(pNode, nullptr);
        auto* pPane = dynamic_cast<DlgAsgnItemAssess*>(dlg.Page(pgDlgAsgnItemAssess));
        ASSERT_NE(pPane, nullptr);
        int iAssessable = 0;
        for (const LUMTRAKTask* p : pC->vTasks)
            if (p->IsAssessable(*pC))
                ++iAssessable;
        ASSERT_GT(iAssessable, 2000);
        // Twice: the first visit makes the list's window, the second finds it shown.
        for (int iVisit = 0; iVisit < 2; ++iVisit) {
            SCOPED_TRACE(iVisit);
            dlg.ItemSelect(pCourse);
            InsertWatch::hList = pPane->List()->LiveHandle();
            InsertWatch::bDrawing = true;
            InsertWatch::iDrawnInserts = 0;
            InsertWatch::iMessages = 0;
            HHOOK hHook = ::SetWindowsHookEx(WH_CALLWNDPROC, &InsertWatch::Hook, nullptr, ::GetCurrentThreadId());
            ASSERT_NE(hHook, nullptr);
            dlg.ItemSelect(pNode);
            ::UnhookWindowsHookEx(hHook);
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            HWND hList = pPane->List()->LiveHandle();
            ASSERT_NE(hList, nullptr);
            if (InsertWatch::hList == nullptr)
                continue;
            EXPECT_EQ(pPane->List()->ItemCount(), iAssessable);
            EXPECT_EQ(ListView_GetItemCount(hList), iAssessable) << "the control knows every row";
            EXPECT_LT(InsertWatch::iMessages, iAssessable / 10) << "messages to the list for a fill of its rows";
            EXPECT_EQ(InsertWatch::iDrawnInserts, 0) << "rows inserted into a list that draws each one";
            EXPECT_TRUE(InsertWatch::bDrawing) << "the list is left without redraw";
            EXPECT_TRUE(::IsWindowVisible(hList));
        }
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

} // namespace largecoursetest
