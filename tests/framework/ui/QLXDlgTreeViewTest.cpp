// The tree view in a modeless dialog: the selection protocol recorded as a
// sequence and compared with an expected table, the registry across Delete,
// has-children flags, reordering, expansion, labels on demand, check boxes,
// bold items and the context menu.
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXFontFallback.h"
#include "framework/ui/QLXDlgTreeView.h"
#include "framework/ui/QLXMenu.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_tree_view_test {

using Log = std::vector<QLXString>;

class Node : public QLXDlgTreeViewItem {
public:
    Node(const TCHAR* pName, Log* pRecord, unsigned iChildren = 0) : tName(pName), pLog(pRecord), iCount(iChildren) {}
    unsigned ItemCount() override { return iCount; }
    const TCHAR* Label() override { return tName.c_str(); }
    QLXMenu* ContextMenu() override { return pMenu; }
    bool Expanding(bool bExpand) override
    {
        pLog->push_back(tName + (bExpand ? TEXT(".Expanding(true)") : TEXT(".Expanding(false)")));
        return bExpandAnswer;
    }
    void Select(bool bSelected) override
    {
        pLog->push_back(tName + (bSelected ? TEXT(".Select(true)") : TEXT(".Select(false)")));
    }
    bool SelectChanging(QLXDlgTreeViewItem* pNew) override
    {
        pLog->push_back(tName + TEXT(".SelectChanging(") + (pNew != nullptr ? pNew->Label() : TEXT("null")) +
                        TEXT(")"));
        return bAllow;
    }

    QLXString tName;
    Log* pLog;
    unsigned iCount;
    bool bAllow = true;
    bool bExpandAnswer = true;
    QLXMenu* pMenu = nullptr;
};

class TreeTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Tree"));
        pDialog->ModalSet(false);
    }
    void TearDown() override
    {
        delete pDialog;
        UiTest::TearDown();
    }
    QLXDlgTreeView* Make(bool bCheckBoxes = false, bool bTextCallback = false)
    {
        pTree = new QLXDlgTreeView(40, 12);
        pTree->HasButtonsSet(true);
        pTree->HasLinesSet(true);
        pTree->LinesAtRootSet(true);
        pTree->ShowSelAlwaysSet(true);
        pTree->CheckBoxesSet(bCheckBoxes);
        pTree->TextCallbackSet(bTextCallback);
        pTree->FlagSet(true);
        pDialog->Add(0, 0, pTree);
        pDialog->Show();
        DrainQueue();
        return pTree;
    }
    Node* Add(const TCHAR* pName, Node* pParent = nullptr, unsigned iChildren = 0)
    {
        auto* p = new Node(pName, &tLog, iChildren);
        pTree->Append(pTree, p, pParent);
        return p;
    }
    HWND Window() { return pTree->Handle(); }
    int ChildrenFlag(Node* p)
    {
        TVITEM t{};
        t.mask = TVIF_HANDLE | TVIF_CHILDREN;
        t.hItem = p->Handle();
        TreeView_GetItem(Window(), &t);
        return t.cChildren;
    }
    QLXString Order(Node* pParent)
    {
        QLXString t;
        for (QLXDlgTreeViewItem* p = pParent != nullptr ? pTree->FirstChild(pParent) : pTree->Root(); p != nullptr;
             p = pTree->Next(p))
            t += p->Label();
        return t;
    }

    TestDlg* pDialog = nullptr;
    QLXDlgTreeView* pTree = nullptr;
    Log tLog;
};

TEST_F(TreeTest, SelectionProtocolFollowsTheExpectedSequence)
{
    Make();
    Node* pA = Add(TEXT("A"));
    Node* pB = Add(TEXT("B"));
    Node* pC = Add(TEXT("C"), nullptr, 1);
    Node* pC1 = Add(TEXT("C1"), pC);
    pTree->Expand(pC, true);
    tLog.clear();

    struct Step {
        const char* pWhat;
        std::function<void()> fDo;
        Log tExpected;
        const TCHAR* pThrown;    // message, or null
        QLXDlgTreeViewItem* pSelectedAfter;
    };
    const Step steps[] = {
        {"first selection", [&] { pTree->Select(pA); }, {TEXT("A.Select(true)")}, nullptr, pA},
        {"change", [&] { pTree->Select(pB); },
         {TEXT("A.SelectChanging(B)"), TEXT("A.Select(false)"), TEXT("B.Select(true)")}, nullptr, pB},
        {"refusal", [&] { pB->bAllow = false; pTree->Select(pA); }, {TEXT("B.SelectChanging(A)")},
         TEXT("QLXDlgTreeView::Select()|Unable to select: "), pB},
        {"select none", [&] { pB->bAllow = true; pTree->SelectNone(); },
         {TEXT("B.SelectChanging(null)"), TEXT("B.Select(false)")}, nullptr, nullptr},
        {"select a child", [&] { pTree->Select(pC1); }, {TEXT("C1.Select(true)")}, nullptr, pC1},
        {"delete the selection", [&] { pC1->bAllow = false; pTree->Delete(pC1); },
         {TEXT("C1.Select(false)"), TEXT("C.Select(true)")}, nullptr, pC},
        {"delete a top-level selection", [&] { pTree->Delete(pC); }, {TEXT("C.Select(false)")}, nullptr, nullptr},
    };
    for (const Step& s : steps) {
        tLog.clear();
        QLXString tThrown = QLXTestThrown(s.fDo, TEXT(""));
        EXPECT_EQ(tLog, s.tExpected) << s.pWhat;
        if (s.pThrown != nullptr) {
            // The message ends in the system's error code.
            EXPECT_EQ(tThrown.substr(0, tThrown.find(TEXT(": ")) + 2), s.pThrown) << s.pWhat;
        } else {
            EXPECT_EQ(tThrown, TEXT("")) << s.pWhat;
        }
        EXPECT_EQ(pTree->Selected(), s.pSelectedAfter) << s.pWhat;
    }
    delete pC1;
    delete pC;
}

TEST_F(TreeTest, DeleteForgetsTheWholeSubtree)
{
    Make();
    Node* pA = Add(TEXT("A"), nullptr, 1);
    Node* pB = Add(TEXT("B"), pA, 1);
    Node* pC = Add(TEXT("C"), pB);
    Node* pD = Add(TEXT("D"));
    pTree->Select(pC);
    pTree->Delete(pA);
    EXPECT_EQ(pTree->Registry(), std::vector<QLXDlgTreeViewItem*>{pD});
    for (Node* p : {pA, pB, pC})
        EXPECT_EQ(p->Handle(), nullptr) << p->tName;
    EXPECT_EQ(pTree->Selected(), nullptr) << "the selection left the subtree first";
    // The owner may now destroy the removed items: nothing in the tree names them.
    delete pC;
    delete pB;
    delete pA;
    for (int i = 0; i < 20; ++i)
        Add(TEXT("N"), i % 2 == 0 ? nullptr : pD);
    EXPECT_EQ(pTree->Registry().size(), static_cast<size_t>(TreeView_GetCount(Window())));
    pTree->Select(pD);
    EXPECT_EQ(pTree->Selected(), pD);
}

TEST_F(TreeTest, ChildrenFlagFollowsItemCountAtAdd)
{
    Make();
    Node* pLazy = Add(TEXT("Lazy"), nullptr, 3);
    Node* pLeaf = Add(TEXT("Leaf"));
    EXPECT_EQ(ChildrenFlag(pLazy), 1);
    EXPECT_EQ(ChildrenFlag(pLeaf), 0);
    EXPECT_FALSE(pTree->ItemHasChildrenInTree(pLazy));
    Add(TEXT("Child"), pLeaf);
    EXPECT_EQ(ChildrenFlag(pLeaf), 0) << "the parent's own count still answers 0";
    pLeaf->iCount = 1;
    pTree->ItemUpdate(pLeaf, true);
    EXPECT_EQ(ChildrenFlag(pLeaf), 1);
    EXPECT_TRUE(pTree->ItemHasChildrenInTree(pLeaf));
    // The control clears the flag with the last child; a parent that still
    // counts children gets it back, one that counts none keeps it cleared.
    struct Case {
        unsigned iCount;
        int iFlag;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}}) {
        Node* pParent = Add(TEXT("Parent"), nullptr, c.iCount);
        Node* pOnly = Add(TEXT("Only"), pParent);
        Add(TEXT("Second"), pParent);
        EXPECT_EQ(ChildrenFlag(pParent), static_cast<int>(c.iCount));
        pTree->Delete(pOnly);
        delete pOnly;
        QLXDlgTreeViewItem* pSecond = pTree->FirstChild(pParent);
        pTree->Delete(pSecond);
        delete pSecond;
        EXPECT_EQ(ChildrenFlag(pParent), c.iFlag) << c.iCount;
        Add(TEXT("Again"), pParent);
        EXPECT_EQ(ChildrenFlag(pParent), static_cast<int>(c.iCount)) << c.iCount;
    }
}

// A text-callback tree: the control measures a label when it asks for it;
// a label changed after that is measured again, one it never asked for is
// asked for when the item shows.
TEST_F(TreeTest, LabelsOnDemandAreMeasuredAfterEachChange)
{
    Make(false, true);
    Node* pShown = Add(TEXT("A"), nullptr, 1);
    Node* pHidden = Add(TEXT("B"), pShown);
    auto width = [&](Node* p) {
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = p->Handle();
        if (!::SendMessage(Window(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
            return -1L;
        return r.right - r.left;
    };
    const LONG iShort = width(pShown);
    ASSERT_GT(iShort, 0);
    const QLXString tLong(40, TEXT('W'));
    pShown->tName = tLong;
    pTree->ItemUpdate(pShown);
    EXPECT_GT(width(pShown), iShort + 100) << "the longer label is measured";
    pTree->ItemUpdate(pShown);
    const LONG iLong = width(pShown);
    pShown->tName = TEXT("A");
    pTree->ItemUpdate(pShown);
    EXPECT_LT(width(pShown), iLong) << "and the shorter one again";
    pHidden->tName = tLong;
    pTree->ItemUpdate(pHidden);
    pTree->Expand(pShown, true);
    EXPECT_GT(width(pHidden), iShort + 100);
}

// A changed label on demand is painted again: the control, asked for the
// text when it paints, must be made to paint the item.
TEST_F(TreeTest, LabelsOnDemandArePaintedAgainAfterAChange)
{
    Make(false, true);
    Node* pA = Add(TEXT("Ann"));
    ::UpdateWindow(Window());
    DrainQueue();
    RECT r{};
    ASSERT_FALSE(::GetUpdateRect(Window(), &r, FALSE));
    pA->tName = TEXT("Bo");
    pTree->ItemUpdate(pA);
    EXPECT_TRUE(::GetUpdateRect(Window(), &r, FALSE)) << "the old label would stay on screen";
}

// ItemUpdate shows each changed label; an unchanged one stays as shown.
TEST_F(TreeTest, ItemUpdateShowsEachChangedLabel)
{
    Make();
    Node* pA = Add(TEXT("A"));
    auto shown = [&] {
        TCHAR a[64] = {};
        TVITEM t{};
        t.mask = TVIF_HANDLE | TVIF_TEXT;
        t.hItem = pA->Handle();
        t.pszText = a;
        t.cchTextMax = 63;
        TreeView_GetItem(Window(), &t);
        return QLXString(a);
    };
    for (const TCHAR* pName : {TEXT("1 A"), TEXT("1 A"), TEXT("2 A"), TEXT("A")}) {
        pA->tName = pName;
        pTree->ItemUpdate(pA);
        EXPECT_EQ(shown(), pName);
    }
}

TEST_F(TreeTest, MovesAmongSiblings)
{
    Make();
    Node* pA = Add(TEXT("A"));
    Node* pB = Add(TEXT("B"));
    Node* pC = Add(TEXT("C"));
    const auto reset = [&] {
        pA->OrderSet(0);
        pB->OrderSet(1);
        pC->OrderSet(2);
        pTree->OrderSort(nullptr);
    };
    struct Case {
        std::function<void()> fMove;
        const TCHAR* pOrder;
        const TCHAR* pThrown;
    };
    const TCHAR* pNone = TEXT("(nothing thrown)");
    const Case cases[] = {
        {[&] { pTree->MoveUp(pC); }, TEXT("ACB"), pNone},
        {[&] { pTree->MoveDown(pA); }, TEXT("BAC"), pNone},
        {[&] { pTree->MoveUp(pB); }, TEXT("BAC"), pNone},
        {[&] { pTree->MoveUp(pA); }, TEXT("ABC"), TEXT("QLXDlgTreeView::MoveUp()|Unable to move up")},
        {[&] { pTree->MoveDown(pC); }, TEXT("ABC"), pNone},
        {[&] { pTree->MoveDown(pB); }, TEXT("ACB"), pNone},
    };
    for (const Case& c : cases) {
        reset();
        ASSERT_EQ(Order(nullptr), TEXT("ABC"));
        EXPECT_EQ(QLXTestThrown(c.fMove), c.pThrown);
        EXPECT_EQ(Order(nullptr), c.pOrder);
    }
    reset();
    EXPECT_EQ(pTree->LastSibling(pB), pC);
}

TEST_F(TreeTest, ExpandingCannotBeRefused)
{
    Make();
    Node* pA = Add(TEXT("A"), nullptr, 1);
    Add(TEXT("A1"), pA);
    pA->bExpandAnswer = false;
    tLog.clear();
    pTree->Expand(pA, true);
    EXPECT_EQ(tLog, Log{TEXT("A.Expanding(true)")});
    EXPECT_NE(TreeView_GetItemState(Window(), pA->Handle(), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    pTree->Expand(pA, false);
    EXPECT_EQ(TreeView_GetItemState(Window(), pA->Handle(), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
}

TEST_F(TreeTest, LabelsOnDemandAreCutToTheBuffer)
{
    Make(false, true);
    QLXString tLong(600, TEXT('x'));
    auto* p = new Node(tLong.c_str(), &tLog);
    pTree->Append(pTree, p, nullptr);
    TCHAR buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), TEXT('#'));
    NMTVDISPINFO tInfo{};
    tInfo.hdr.hwndFrom = Window();
    tInfo.hdr.code = TVN_GETDISPINFO;
    tInfo.item.mask = TVIF_TEXT;
    tInfo.item.hItem = p->Handle();
    tInfo.item.lParam = reinterpret_cast<LPARAM>(p);
    tInfo.item.pszText = buffer;
    tInfo.item.cchTextMax = 10;
    bool bHandled = false;
    pTree->Notify(pDialog->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tInfo), &bHandled);
    EXPECT_EQ(QLXString(buffer), QLXString(9, TEXT('x'))) << "cchTextMax characters with the terminator";
    EXPECT_EQ(buffer[10], TEXT('#'));
    // What the control shows comes from the same answer.
    TCHAR shown[1024] = {};
    TVITEM t{};
    t.mask = TVIF_HANDLE | TVIF_TEXT;
    t.hItem = p->Handle();
    t.pszText = shown;
    t.cchTextMax = static_cast<int>(QLXCount(shown));
    ASSERT_TRUE(TreeView_GetItem(Window(), &t));
    EXPECT_GT(_tcslen(shown), 9u);
    EXPECT_EQ(tLong.compare(0, _tcslen(shown), shown), 0);
}

TEST_F(TreeTest, CheckBoxStatesAndBold)
{
    Make(true);
    Node* pA = Add(TEXT("A"));
    struct Case {
        std::function<int()> fDo;
        int iAnswer;
        int iStateAfter;
    };
    const Case cases[] = {
        {[&] { return pTree->CheckStateSet(pA, 1); }, 0, 1},
        {[&] { return pTree->CheckStateSet(pA, 0); }, 1, 0},
        {[&] { return pTree->CheckBoxEnable(pA, true, 1); }, 0, 1},
        {[&] { return pTree->CheckBoxEnable(pA, false, 1); }, 1, -1},
        {[&] { return pTree->CheckBoxEnable(pA, true, 0); }, -1, 0},
    };
    EXPECT_EQ(pTree->CheckStateGet(pA), 0) << "a new item of a check-box tree is unchecked";
    for (const Case& c : cases) {
        EXPECT_EQ(c.fDo(), c.iAnswer);
        EXPECT_EQ(pTree->CheckStateGet(pA), c.iStateAfter);
    }
    // The overlay bits go with the box.
    TreeView_SetItemState(Window(), pA->Handle(), INDEXTOOVERLAYMASK(2), TVIS_OVERLAYMASK);
    pTree->CheckBoxEnable(pA, false, 0);
    EXPECT_EQ(TreeView_GetItemState(Window(), pA->Handle(), 0xFF00), 0u);
    auto bold = [&](QLXDlgTreeViewItem* p) { return TreeView_GetItemState(Window(), p->Handle(), TVIS_BOLD) != 0; };
    for (bool b : {true, true, false, false, true}) {
        pTree->ItemBold(pA, b);
        EXPECT_EQ(bold(pA), b);
        EXPECT_EQ(pA->Bold(), b);
    }
    // Made bold before it is added: the item comes in bold; taken out and
    // added again it comes in plain, as any new item.
    auto* pB = new Node(TEXT("B"), &tLog);
    pTree->ItemBold(pB, true);
    pTree->Append(pTree, pB, nullptr);
    EXPECT_TRUE(bold(pB));
    pTree->Delete(pB);
    pTree->Append(pTree, pB, nullptr);
    EXPECT_FALSE(bold(pB));
    pTree->ItemBold(pB, true);
    EXPECT_TRUE(bold(pB));
}

// While a popup menu is up, the menu loop still dispatches thread timers:
// the timer notes the context item and closes the menu.
QLXDlgTreeView* gMenuTree = nullptr;
std::vector<QLXDlgTreeViewItem*> gSeenWhileOpen;

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND hMenu = ::FindWindow(TEXT("#32768"), nullptr);
    if (hMenu != nullptr && ::IsWindowVisible(hMenu)) {
        gSeenWhileOpen.push_back(gMenuTree->ContextItem());
        ::EndMenu();
    }
}

TEST_F(TreeTest, ContextMenuShowsOnceWithTheContextItem)
{
    Make();
    Node* pA = Add(TEXT("A"));
    Node* pB = Add(TEXT("B"));
    QLXMenu tMenu(true, true, TEXT("Node"));
    tMenu.ItemAdd(TEXT("Rename"), 0, nullptr, nullptr);
    pA->pMenu = &tMenu;
    pB->pMenu = &tMenu;
    pTree->Select(pB);
    gMenuTree = pTree;
    UINT_PTR uTimer = ::SetTimer(nullptr, 0, 50, &CloseMenu);

    struct Case {
        const char* pWhat;
        std::function<void()> fOpen;
        QLXDlgTreeViewItem* pExpected;
    };
    const Case cases[] = {
        {"menu key", [&] { ::SendMessage(Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Window()), MAKELPARAM(-1, -1)); },
         pB},
        {"right click", [&] {
             RECT r{};
             TreeView_GetItemRect(Window(), pA->Handle(), &r, TRUE);
             POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
             POINT ptScreen = pt;
             ::ClientToScreen(Window(), &ptScreen);
             ::SetCursorPos(ptScreen.x, ptScreen.y);
             // The pointer's move reaches the queue a little later; a stale
             // move still waiting would make the tree see a drag.
             for (int i = 0; i < 5; ++i) {
                 ::Sleep(20);
                 DrainQueue();
             }
             ::PostMessage(Window(), WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
             ::SendMessage(Window(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
         },
         pA},
    };
    for (const Case& c : cases) {
        // On a busy machine the display can still deliver a pointer move
        // inside the tree's drag test: a click that became a drag opens no
        // menu at all, and is tried again.
        for (int iTry = 0; iTry < 3; ++iTry) {
            gSeenWhileOpen.clear();
            c.fOpen();
            DrainQueue();
            if (!gSeenWhileOpen.empty())
                break;
        }
        EXPECT_EQ(gSeenWhileOpen, std::vector<QLXDlgTreeViewItem*>{c.pExpected}) << c.pWhat;
        EXPECT_EQ(pTree->ContextItem(), nullptr) << c.pWhat;
    }
    ::KillTimer(nullptr, uTimer);
    gMenuTree = nullptr;
}

// Each label is drawn in a face that has its characters: at an item's paint
// the font the control selected is kept when it has them all, and replaced by
// a fallback face otherwise (Wine's Tahoma has no "ễ", "ị", "ầ", "ứ"; the edit
// fields draw them through Uniscribe's fallback face).  A text no face of the
// machine has (CJK without a CJK font) keeps at least as many glyphs as the
// control's face gives it.  With labels given and labels on demand.
TEST_F(TreeTest, EachLabelIsDrawnInAFaceThatHasItsCharacters)
{
    struct Row {
        const wchar_t* pName;
        bool bEveryGlyph; // a face of this machine has them all
    };
    const Row rows[] = {
        {L"Ann Lee", true},
        {L"Nguy\u1ec5n Th\u1ecb \u00c1nh", true},
        {L"Tr\u1ea7n V\u0103n \u0110\u1ee9c", true},
        {L"Jos\u00e9 Pe\u00f1a", true},
        {L"\u0141ukasz Wi\u015bniewski", true},
        {L"O\u011fuz \u00c7elik", true},
        {L"\u041e\u043b\u044c\u0433\u0430 \u041f\u0435\u0442\u0440\u043e\u0432\u0430", true},
        {L"\u738b\u82b3", false},
    };
    for (bool bOnDemand : {false, true}) {
        Make(false, bOnDemand);
        HDC hDC = ::CreateCompatibleDC(nullptr);
        ASSERT_NE(hDC, nullptr);
        LOGFONTW lf{};
        lf.lfHeight = -11;
        lf.lfCharSet = DEFAULT_CHARSET;
        ::lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
        HFONT hControlFont = ::CreateFontIndirectW(&lf);
        HGDIOBJ hOld = ::SelectObject(hDC, hControlFont);
        bool bHandled = false;
        NMTVCUSTOMDRAW tDraw{};
        tDraw.nmcd.hdr.hwndFrom = Window();
        tDraw.nmcd.hdr.code = NM_CUSTOMDRAW;
        tDraw.nmcd.hdc = hDC;
        tDraw.nmcd.dwDrawStage = CDDS_PREPAINT;
        const LRESULT rPaint = pTree->Notify(pDialog->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tDraw),
                                             &bHandled);
        EXPECT_NE(rPaint & CDRF_NOTIFYITEMDRAW, 0) << "each item is told of";
        for (const Row& r : rows) {
            const QLXString tName = QLXStringFromW(r.pName);
            SCOPED_TRACE(testing::Message() << (bOnDemand ? "on demand: " : "given: ") << QLXStringToW(tName));
            Node* p = Add(tName.c_str());
            ::SelectObject(hDC, hControlFont);
            const int iControlMissing = QLXFontFallback::Missing(hDC, QLXStringToW(tName));
            tDraw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            tDraw.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(p->Handle());
            const LRESULT rItem = pTree->Notify(pDialog->Handle(), WM_NOTIFY, 0,
                                                reinterpret_cast<LPARAM>(&tDraw), &bHandled);
            const int iDrawnMissing = QLXFontFallback::Missing(hDC, QLXStringToW(tName));
            const bool bChanged = ::GetCurrentObject(hDC, OBJ_FONT) != hControlFont;
            EXPECT_EQ(bChanged, (rItem & CDRF_NEWFONT) != 0) << "a font selected is announced";
            if (iControlMissing == 0) {
                EXPECT_FALSE(bChanged) << "a face that has them all is kept";
            }
            if (r.bEveryGlyph && sizeof(TCHAR) > 1) {
                EXPECT_EQ(iDrawnMissing, 0);
            }
            EXPECT_LE(iDrawnMissing, iControlMissing);
            if (bChanged) {
                LOGFONTW lfDrawn{};
                ::GetObjectW(::GetCurrentObject(hDC, OBJ_FONT), sizeof(lfDrawn), &lfDrawn);
                EXPECT_EQ(lfDrawn.lfHeight, lf.lfHeight) << "the fallback face keeps the size";
                EXPECT_EQ(lfDrawn.lfWeight, lf.lfWeight);
            }
        }
        ::SelectObject(hDC, hOld);
        ::DeleteObject(hControlFont);
        ::DeleteDC(hDC);
        delete pDialog;
        pDialog = new TestDlg(TEXT("Tree"));
        pDialog->ModalSet(false);
    }
}

// The control's own messages skip the object; every message the object acts
// on (its Command) still reaches it.
TEST(TreeViewMessages, ControlMessagesGoStraightToTheControl)
{
    struct Case {
        UINT uMsg;
        bool bControl;
    };
    const Case cases[] = {
        {TVM_INSERTITEMW, true}, {TVM_DELETEITEM, true},    {TVM_GETNEXTITEM, true}, {TVM_GETITEMW, true},
        {TVM_SETITEMW, true},    {TVM_EXPAND, true},        {TVM_SELECTITEM, true},  {TVM_SORTCHILDRENCB, true},
        {TVM_ENSUREVISIBLE, true}, {TVM_GETTOOLTIPS, true}, {WM_NOTIFY, false},      {WM_CHAR, false},
        {WM_MOUSEMOVE, false},   {WM_MOUSELEAVE, false},    {WM_CONTEXTMENU, false}, {WM_NCDESTROY, false},
        {LVM_GETITEMCOUNT, false}, {HDM_GETITEMCOUNT, false}, {CCM_SETUNICODEFORMAT, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QLXDlgTreeView::IsControlMessage(c.uMsg), c.bControl) << std::hex << c.uMsg;
}

} // namespace qlx_dlg_tree_view_test

using namespace qlx_dlg_tree_view_test;
