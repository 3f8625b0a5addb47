// In-place cell editors over a host list of a few hundred rows: the limit of
// the bound buffer, the commit before the next editor shows, a commit that
// fails, focus kept by Validate, wheel scrolling, keys that go to the list
// and an editor window destroyed elsewhere; each over a stored list and a
// virtual one.
#include "tests/framework/ui/QLXHostList.h"

using namespace qlxui;

namespace qlx_dlg_list_view_field_test {

// GetParam() goes straight into the HostList constructor: false is the run named Stored, true the
// one named Virtual. Each test body runs once for either kind, so an expectation added here has to
// hold for both.
class CellEditorTest : public UiTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Assess"));
        // With a modal dialog Show would not hand control back to the test; modeless, the test
        // body sends the messages itself and drains the queue where posted work has to finish
        // first.
        pDialog->ModalSet(false);
        pList = new HostList(300, nullptr, GetParam());
        pDialog->Add(0, 0, pList);
        pDialog->Show();
        pList->Fill();
        DrainQueue();
    }
    void TearDown() override
    {
        // A test that ends while bValidate is false leaves an editor that clings to the focus, so
        // the flag goes back to true before the dialog is destroyed.
        pList->bValidate = true;
        delete pDialog;
        UiTest::TearDown();
    }
    // Looked up afresh on each call, since a move to another row can change the editor. Null when
    // the list has no editor or its window is gone.
    HWND Editor() { return pList->pEditor != nullptr ? pList->pEditor->Handle() : nullptr; }
    void Type(const TCHAR* pText)
    {
        // The step through TBYTE keeps a character above 0x7F from being sign-extended into WPARAM
        // in a build where TCHAR is a signed char.
        for (; *pText != 0; ++pText)
            ::SendMessage(Editor(), WM_CHAR, static_cast<WPARAM>(static_cast<TBYTE>(*pText)), 0);
    }
    void Key(WPARAM iKey)
    {
        // The key-down goes to the editor present now, while the key-up asks Editor() again,
        // because the key-down may already have moved the list to another row. The key-up's lParam
        // has bits 30 and 31 set, as for a key that was down and is released.
        HWND h = Editor();
        ::SendMessage(h, WM_KEYDOWN, iKey, 0);
        ::SendMessage(Editor(), WM_KEYUP, iKey, 0xC0000001);
    }
    RECT EditorRect()
    {
        // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points brings
        // both corners into the list's client area, where the row rectangles it is compared with
        // are measured.
        RECT r{};
        ::GetWindowRect(Editor(), &r);
        ::MapWindowPoints(nullptr, pList->Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    TestDlg* pDialog = nullptr;
    HostList* pList = nullptr;
};

INSTANTIATE_TEST_SUITE_P(StoredAndVirtual, CellEditorTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Virtual" : "Stored"; });

TEST_P(CellEditorTest, EditorCoversColumnOneAndTakesOneDigit)
{
    pList->vValues[3] = TEXT("2");
    pList->ItemSelect(3);
    DrainQueue();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(pList->iEditorRow, 3);
    EXPECT_EQ(::GetFocus(), Editor());
    EXPECT_EQ(WindowText(Editor()), TEXT("2"));
    RECT rRow{};
    pList->ItemRect(3, &rRow, LVIR_SELECTBOUNDS);
    RECT r = EditorRect();
    EXPECT_EQ(r.left, pList->ColWidth(0));
    EXPECT_EQ(r.top, rRow.top);
    EXPECT_EQ(r.right - r.left, pList->ColWidth(1));
    // With room for one character, the 4 can get in only by replacing the 2 already there; the 5
    // then finds the field full.
    Type(TEXT("45"));
    EXPECT_EQ(WindowText(Editor()), TEXT("4")) << "capacity 2: one character and the terminator";
}

TEST_P(CellEditorTest, UpAndDownStoreTheRowLeftBeforeTheNextEditorShows)
{
    pList->ItemSelect(3);
    DrainQueue();
    Type(TEXT("4"));
    struct Step {
        WPARAM iKey;
        std::vector<QLXString> tLog;
        int iRowAfter;
    };
    // Both steps expect the store of the row being left before the show of the row entered. Row 4
    // was never typed into, so its store has nothing after the equals sign.
    const Step steps[] = {
        {VK_DOWN, {TEXT("store 3=4"), TEXT("show 4")}, 4},
        {VK_UP, {TEXT("store 4="), TEXT("show 3")}, 3},
    };
    for (const Step& s : steps) {
        pList->tLog.clear();
        Key(s.iKey);
        DrainQueue();
        EXPECT_EQ(pList->tLog, s.tLog);
        EXPECT_EQ(pList->iEditorRow, s.iRowAfter);
    }
    EXPECT_EQ(pList->vValues[3], TEXT("4"));
    EXPECT_EQ(WindowText(Editor()), TEXT("4")) << "the stored digit comes back";
}

TEST_P(CellEditorTest, CharactersWithNavigationCodesGoToTheList)
{
    pList->ItemSelect(5);
    DrainQueue();
    pList->vNext.clear();
    // These characters have the same codes as navigation keys: '(' is 0x28 like VK_DOWN, '&' 0x26
    // like VK_UP, and '!', '"', '#' and '$' are 0x21 to 0x24 like Page Up, Page Down, End and
    // Home. All six must reach the list as WM_CHAR and leave the editor empty.
    Type(TEXT("(&!\"#$"));
    EXPECT_EQ(WindowText(Editor()), TEXT(""));
    ASSERT_EQ(pList->vNext.size(), 6u);
    EXPECT_EQ(pList->vNext[0].uMsg, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(pList->vNext[0].wParam, static_cast<WPARAM>('('));
    Type(TEXT("3"));
    EXPECT_EQ(WindowText(Editor()), TEXT("3"));
    EXPECT_EQ(pList->vNext.size(), 6u);
}

TEST_P(CellEditorTest, CommitThatFailsIsShownOnceAndStoresNothing)
{
    QLXTestBoxes tBoxes;
    // Row 10's editor is opened with capacity 0, and the capacity goes back to 2 before row 11 is
    // selected. So just the commit of row 10 overflows: one digit and its terminator need 2 where
    // 0 are bound.
    pList->iCapacity = 0;
    pList->vValues[10] = TEXT("3");
    pList->ItemSelect(10);
    DrainQueue();
    EXPECT_EQ(WindowText(Editor()), TEXT("3"));
    pList->tLog.clear();
    pList->iCapacity = 2;
    pList->ItemSelect(11);
    DrainQueue();
    ASSERT_EQ(tBoxes.Count(), 1u);
    EXPECT_NE(tBoxes.Shown()[0].tText.find(TEXT("Text string overflow: 2, 0")), QLXString::npos);
    EXPECT_EQ(pList->vValues[10], TEXT("3"));
    EXPECT_EQ(pList->tLog, std::vector<QLXString>{TEXT("show 11")});
    EXPECT_EQ(pList->iEditorRow, 11) << "the list goes on";
}

TEST_P(CellEditorTest, ValidateFalseKeepsTheFocus)
{
    pList->ItemSelect(2);
    DrainQueue();
    // The queue is not drained before the check: the focus must be back in the editor by the time
    // SetFocus returns.
    pList->bValidate = false;
    ::SetFocus(pList->Handle());
    EXPECT_EQ(::GetFocus(), Editor());
    pList->bValidate = true;
    ::SetFocus(pList->Handle());
    EXPECT_EQ(::GetFocus(), pList->Handle());
}

TEST_P(CellEditorTest, WheelScrollHidesAndShowsTheEditorOverTheSameRow)
{
    pList->ItemSelect(4);
    DrainQueue();
    // The high word of wParam is the signed wheel distance; three notches below zero scroll
    // towards later rows. The log shows the editor hidden during the scroll, and the checks after
    // the drain find it visible again at the new position of row 4.
    pList->tLog.clear();
    ::SendMessage(pList->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)), 0);
    DrainQueue();
    EXPECT_GT(pList->ItemTop(), 0);
    EXPECT_EQ(pList->tLog, std::vector<QLXString>{TEXT("scroll, hidden")});
    EXPECT_TRUE(::IsWindowVisible(Editor()));
    RECT rRow{};
    pList->ItemRect(4, &rRow, LVIR_SELECTBOUNDS);
    EXPECT_EQ(EditorRect().top, rRow.top);
    EXPECT_EQ(pList->iEditorRow, 4);
}

TEST_P(CellEditorTest, WindowDestroyedElsewhere)
{
    pList->ItemSelect(1);
    DrainQueue();
    Type(TEXT("5"));
    ::DestroyWindow(Editor());
    // The object outlives its window: the handle reads as null, UpdateWindow does not throw and
    // Destroy still reports success. The typed 5 is lost, because it was only in the window's
    // text.
    EXPECT_EQ(pList->pEditor->Handle(), nullptr);
    EXPECT_EQ(QLXTestThrown([&] { pList->pEditor->UpdateWindow(); }), TEXT("(nothing thrown)"));
    EXPECT_TRUE(pList->pEditor->Destroy());
    EXPECT_EQ(pList->vValues[1], TEXT("")) << "nothing to read back";
}

TEST_P(CellEditorTest, CheckBoxEditorRoundTrip)
{
    RECT r{};
    pList->ItemRect(0, &r, LVIR_SELECTBOUNDS);
    r.left = pList->ColWidth(0);
    r.right = r.left + 20;
    // Both start values are tried, since a commit that stored the same value whatever the box
    // showed would pass with one of them.
    for (bool bStart : {true, false}) {
        bool bValue = bStart;
        QLXDlgListViewCheckBox tBox(pList, r, &bValue, 0, 0);
        tBox.Create();
        EXPECT_EQ(::SendMessage(tBox.Handle(), BM_GETCHECK, 0, 0), bStart ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(::SendMessage(tBox.Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
        ::SendMessage(tBox.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(bValue, bStart) << "stored only at the commit";
        EXPECT_TRUE(tBox.Destroy());
        EXPECT_EQ(bValue, !bStart);
        EXPECT_EQ(tBox.Handle(), nullptr);
    }
}

} // namespace qlx_dlg_list_view_field_test

using namespace qlx_dlg_list_view_field_test;
