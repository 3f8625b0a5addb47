// The tab control in a modeless dialog: positions of new tabs, selection by
// program and by click, refusals, and the items left after DeleteAll.
#include "framework/ui/QLXDlgTabControl.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_tab_control_test {

using Log = std::vector<QLXString>;

// Writes each notification into a shared log as label and call, so a test can compare their order
// and arguments. bAllow is the answer given when the selection is about to leave this tab.
class Tab : public QLXDlgTabControlItem {
public:
    Tab(const TCHAR* pLabel, Log* pRecord) : QLXDlgTabControlItem(pLabel), pLog(pRecord) {}
    void Select(bool bSelected) override
    {
        pLog->push_back(QLXString(Label()) + (bSelected ? TEXT(".Select(true)") : TEXT(".Select(false)")));
    }
    bool SelectChanging(QLXDlgTabControlItem* pNew) override
    {
        pLog->push_back(QLXString(Label()) + TEXT(".SelectChanging(") + (pNew != nullptr ? pNew->Label() : TEXT("null")) +
                        TEXT(")"));
        return bAllow;
    }
    // Not owned. The log is a member of the fixture, so it still exists when TearDown deletes the
    // dialog.
    Log* pLog;
    bool bAllow = true;
};

class TabTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Tabs"));
        pDialog->ModalSet(false);
        pTabs = new QLXDlgTabControl(60, 3);
        pDialog->Add(0, 0, pTabs);
        pDialog->Show();
        DrainQueue();
    }
    void TearDown() override
    {
        delete pDialog;
        UiTest::TearDown();
    }
    // Position -1 puts the tab at the end. The cast holds because Add returns the item it was
    // given, which is a Tab here.
    Tab* Add(const TCHAR* pLabel, int iPosition = -1)
    {
        return static_cast<Tab*>(pTabs->Add(pTabs, new Tab(pLabel, &tLog), iPosition));
    }
    void Click(Tab* p)
    {
        // Clicks the middle of the tab with a button-down and a button-up, so the control makes
        // its own notifications, unlike a call to Select. The item must still have a tab, as
        // FindItem throws otherwise.
        HWND h = pTabs->Handle();
        RECT r{};
        TabCtrl_GetItemRect(h, pTabs->FindItem(p), &r);
        LPARAM lPoint = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
        ::SendMessage(h, WM_LBUTTONUP, 0, lPoint);
    }
    int Current() { return TabCtrl_GetCurSel(pTabs->Handle()); }

    TestDlg* pDialog = nullptr;
    QLXDlgTabControl* pTabs = nullptr;
    Log tLog;
};

TEST_F(TabTest, EdgeCases)
{
    // Notes goes in at the front and moves the others up by one: Edit from 0 to 1, Assess from 1
    // to 2. Edit stays selected, hence the current index 1 after the first step.
    Tab* pFirst = Add(TEXT("Edit"));
    Tab* pSecond = Add(TEXT("Assess"));
    Tab* pFront = Add(TEXT("Notes"), 0);
    const TCHAR* pNone = TEXT("(nothing thrown)");
    struct Step {
        const char* pWhat;
        std::function<void()> fDo;
        Log tExpected;
        QLXString tThrown;
        int iCurrentAfter;
    };
    // The steps build on each other and cannot be reordered. A refused click leaves Assess current
    // at 2; the allowed one moves to Edit at 1, where the tab being left is asked and the new one
    // is told, with no Select(false).
    const Step steps[] = {
        {"positions", [&] {
             EXPECT_EQ(pTabs->FindItem(pFirst), 1);
             EXPECT_EQ(pTabs->FindItem(pFront), 0);
             EXPECT_EQ(pTabs->Items().back(), pFront) << "appended to the items whatever its tab";
         },
         {}, pNone, 1},
        {"select by program tells nobody", [&] { EXPECT_TRUE(pTabs->Select(pSecond)); }, {}, pNone, 2},
        {"select of the current tab", [&] { EXPECT_TRUE(pTabs->Select(pSecond)); }, {}, pNone, 2},
        {"refused click", [&] { pSecond->bAllow = false; Click(pFirst); }, {TEXT("Assess.SelectChanging(null)")}, pNone, 2},
        {"allowed click", [&] { pSecond->bAllow = true; Click(pFirst); },
         {TEXT("Assess.SelectChanging(null)"), TEXT("Edit.Select(true)")}, pNone, 1},
        {"an item without a tab", [&] {
             // Never added to the control, so the test has to delete it itself.
             auto* pLoose = new Tab(TEXT("Loose"), &tLog);
             QLXString t = QLXTestThrown([&] { pTabs->FindItem(pLoose); });
             delete pLoose;
             // The part after the last comma is cut off and not compared. The number is 3 here,
             // with three tabs, and 0 further down, after DeleteAll.
             EXPECT_EQ(t.substr(0, t.rfind(TEXT(','))), TEXT("QLXDlgTabControl::FindItem()|Unable to Get Item: 3"));
         },
         {}, pNone, 1},
        {"after DeleteAll", [&] { pTabs->DeleteAll(); }, {}, pNone, -1},
    };
    for (const Step& s : steps) {
        tLog.clear();
        EXPECT_EQ(QLXTestThrown(s.fDo), s.tThrown) << s.pWhat;
        EXPECT_EQ(tLog, s.tExpected) << s.pWhat;
        EXPECT_EQ(Current(), s.iCurrentAfter) << s.pWhat;
    }
    // DeleteAll took away the tabs but not the items: Assess is still found by its label, with
    // case respected, and its pointer remains usable.
    EXPECT_EQ(pTabs->FindByLabel(TEXT("Assess")), pSecond);
    EXPECT_EQ(pTabs->FindByLabel(TEXT("assess")), nullptr);
    // Select is expected to fail with FindItem's own message, so it must look the tab up there
    // before changing anything.
    for (auto f : {std::function<void()>([&] { pTabs->FindItem(pSecond); }), std::function<void()>([&] { pTabs->Select(pSecond); })}) {
        QLXString t = QLXTestThrown(f);
        EXPECT_EQ(t.substr(0, t.rfind(TEXT(','))), TEXT("QLXDlgTabControl::FindItem()|Unable to Get Item: 0"));
    }
}

TEST_F(TabTest, DeleteRemovesTheTabAndTheItem)
{
    Tab* pA = Add(TEXT("A"));
    Tab* pB = Add(TEXT("B"));
    // Unlike DeleteAll, this also drops the item from Items(), so pA is not used again.
    pTabs->Delete(pA);
    EXPECT_EQ(pTabs->Items(), std::vector<QLXDlgTabControlItem*>{pB});
    EXPECT_EQ(TabCtrl_GetItemCount(pTabs->Handle()), 1);
    EXPECT_EQ(pTabs->FindItem(pB), 0);
    // B has moved from index 1 to 0. The update has to find it at its new place and leave its
    // label as it was.
    pTabs->ItemUpdate(pB);
    TCHAR text[16] = {};
    TCITEM t{};
    t.mask = TCIF_TEXT;
    t.pszText = text;
    t.cchTextMax = static_cast<int>(QLXCount(text));
    TabCtrl_GetItem(pTabs->Handle(), 0, &t);
    EXPECT_EQ(QLXString(text), TEXT("B"));
}

} // namespace qlx_dlg_tab_control_test

using namespace qlx_dlg_tab_control_test;
