// The tracking tool tip over a host list: switched on by the first mouse
// move, placed 5 pixels right of and below the mouse in screen co-ordinates,
// texts asked of the hovered control, and the font made from the delta.
#include "framework/ui/QLXToolTipTrack.h"
#include "tests/framework/ui/QLXHostList.h"

using namespace qlxui;

namespace qlx_tool_tip_track_test {

class ToolTipTest : public UiTest {
protected:
    // The tip needs the handles of the dialog and the list, so both windows are up, and the list
    // filled, before it is made. The final drain keeps messages left over from this out of the
    // test.
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Tips"));
        pDialog->ModalSet(false);
        pList = new HostList(40, TEXT("Levels"));
        pDialog->Add(0, 0, pList);
        pDialog->Show();
        pList->Fill();
        pTip = new QLXToolTipTrack(pDialog->Handle(), 0);
        pRoute = new TipRoute(pTip);
        pTip->Add(pList->Handle());
        DrainQueue();
    }
    void TearDown() override
    {
        // The route was built on the tip, and the tip on the dialog's window, so they go in the
        // reverse order of their making.
        delete pRoute;
        delete pTip;
        delete pDialog;
        UiTest::TearDown();
    }
    // Moves the real cursor as well as passing the message, so both agree on the place. Windows
    // answers a request for a leave notice with WM_MOUSELEAVE at once when the cursor is not over
    // the window.
    bool MouseAt(UINT uMsg, int x, int y)
    {
        POINT pt{x, y};
        ::ClientToScreen(pList->Handle(), &pt);
        ::SetCursorPos(pt.x, pt.y);
        return pTip->MouseEvent(pList, pList->Handle(), uMsg, 0, MAKELPARAM(x, y));
    }
    // Where the tip is: its window corner (Windows) or, where the control
    // puts the border around the point, its client corner (Wine).
    bool TipAt(POINT tAt)
    {
        RECT r{};
        ::GetWindowRect(pTip->Handle(), &r);
        POINT tClient{0, 0};
        ::ClientToScreen(pTip->Handle(), &tClient);
        return (r.left == tAt.x && r.top == tAt.y) || (tClient.x == tAt.x && tClient.y == tAt.y);
    }
    // With the list's client corner at screen (100, 200), the mouse at (30, 20) is at (130, 220)
    // and the tip belongs at (135, 225).
    POINT Expected(int x, int y)
    {
        POINT pt{x, y};
        ::ClientToScreen(pList->Handle(), &pt);
        return POINT{pt.x + 5, pt.y + 5};
    }
    // Asks for the text as the control would. The answer may come back through lpszText or in the
    // szText buffer, so both ways are read.
    QLXString Text()
    {
        NMTTDISPINFO tRequest{};
        tRequest.hdr.hwndFrom = pTip->Handle();
        tRequest.hdr.code = TTN_GETDISPINFO;
        pTip->Notify(&tRequest.hdr);
        return tRequest.lpszText != nullptr && tRequest.lpszText != tRequest.szText ? tRequest.lpszText
                                                                                    : tRequest.szText;
    }

    TestDlg* pDialog = nullptr;
    HostList* pList = nullptr;
    QLXToolTipTrack* pTip = nullptr;
    TipRoute* pRoute = nullptr;
};

TEST_F(ToolTipTest, FollowsTheMouseBesideIt)
{
    EXPECT_TRUE(MouseAt(WM_MOUSELEAVE, 0, 0)) << "a leave while inactive is still handled";
    EXPECT_FALSE(pTip->IsActive());
    EXPECT_FALSE(MouseAt(WM_LBUTTONDOWN, 0, 0));

    // The inner expectation sits in the lambda, so one call checks both the answer and that
    // nothing is thrown.
    EXPECT_EQ(QLXTestThrown([&] { EXPECT_TRUE(MouseAt(WM_MOUSEMOVE, 30, 20)); }), TEXT("(nothing thrown)"));
    EXPECT_TRUE(pTip->IsActive());
    // The mouse-leave notice was asked for: a refused request throws "Unable to track event".
    DrainQueue();
    EXPECT_TRUE(::IsWindowVisible(pTip->Handle()));
    // The x values go up and then down again (30, 60, 5), so the tip has to follow to the left as
    // well.
    for (POINT p : {POINT{30, 20}, POINT{60, 45}, POINT{5, 70}}) {
        MouseAt(WM_MOUSEMOVE, p.x, p.y);
        DrainQueue();
        EXPECT_TRUE(TipAt(Expected(p.x, p.y))) << p.x << "," << p.y;
    }
    EXPECT_TRUE(MouseAt(WM_MOUSELEAVE, 0, 0));
    EXPECT_FALSE(pTip->IsActive());
}

TEST_F(ToolTipTest, TextComesFromTheHoveredControl)
{
    RECT rRow{};
    pList->ItemRect(2, &rRow, LVIR_BOUNDS);
    // A point halfway down row 2: a row from 40 to 56 gives y = 48.
    LPARAM lRow = MAKELPARAM(10, (rRow.top + rRow.bottom) / 2);
    struct Case {
        const char* pWhat;
        std::function<void()> fHover;
        const TCHAR* pText;
    };
    // The first two cases pass the same object and point; the static type alone decides whether
    // the row's text or the control's title is shown. Without a control the text is one blank, not
    // an empty string.
    const Case cases[] = {
        {"list", [&] { pTip->Move(pList, lRow); }, TEXT("Student 002")},
        {"plain control", [&] { pTip->Move(static_cast<QLXDlgItem*>(pList), lRow); }, TEXT("Levels")},
        {"none", [&] { pTip->Reset(); }, TEXT(" ")},
    };
    for (const Case& c : cases) {
        c.fHover();
        EXPECT_EQ(Text(), c.pText) << c.pWhat;
    }
}

TEST_F(ToolTipTest, FontFollowsTheDelta)
{
    HDC hDC = ::CreateCompatibleDC(nullptr);
    // A new memory DC holds the system font, which is the mark for "no font of the tip's own".
    HGDIOBJ hSystem = ::GetCurrentObject(hDC, OBJ_FONT);
    TEXTMETRIC tBase{};
    ::GetTextMetrics(hDC, &tBase);
    NMTTCUSTOMDRAW tDraw{};
    tDraw.nmcd.hdr.hwndFrom = pTip->Handle();
    tDraw.nmcd.hdr.code = NM_CUSTOMDRAW;
    tDraw.nmcd.hdc = hDC;
    const auto draw = [&](DWORD iStage) {
        tDraw.nmcd.dwDrawStage = iStage;
        return pTip->Notify(&tDraw.nmcd.hdr);
    };
    // Reads the font actually selected into the DC. A positive lfHeight is a cell height, so it
    // compares directly with tmHeight: a base of 16 and a delta of 6 give 22.
    const auto height = [&] {
        LOGFONT t{};
        ::GetObject(::GetCurrentObject(hDC, OBJ_FONT), sizeof(LOGFONT), &t);
        return static_cast<int>(t.lfHeight);
    };
    EXPECT_EQ(draw(CDDS_PREPAINT), CDRF_NEWFONT) << "delta 0: the system font, still a new-font answer";
    EXPECT_EQ(::GetCurrentObject(hDC, OBJ_FONT), hSystem);
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT), 0);

    pTip->FontSizeSet(6);
    EXPECT_EQ(draw(CDDS_PREPAINT), CDRF_NEWFONT);
    HGDIOBJ hFirst = ::GetCurrentObject(hDC, OBJ_FONT);
    EXPECT_NE(hFirst, hSystem);
    EXPECT_EQ(height(), tBase.tmHeight + 6);

    // Setting the size leaves the DC alone; the font changes at the next pre-paint. GetObjectType
    // answers 0 for a handle that no longer names an object.
    pTip->FontSizeSet(10);
    EXPECT_EQ(draw(CDDS_PREPAINT), CDRF_NEWFONT);
    EXPECT_EQ(::GetObjectType(hFirst), 0u) << "the old font is deleted at the next drawing";
    EXPECT_EQ(height(), tBase.tmHeight + 10);

    // Going back to 0 also leaves the DC without a font of the tip's when it is deleted.
    pTip->FontSizeSet(0);
    draw(CDDS_PREPAINT);
    EXPECT_EQ(::GetCurrentObject(hDC, OBJ_FONT), hSystem);
    ::DeleteDC(hDC);
}

} // namespace qlx_tool_tip_track_test

using namespace qlx_tool_tip_track_test;
