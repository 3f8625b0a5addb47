// The toolbar driver over a toolbar window of a modeless dialog: command ids,
// image indexes, states and commands.
#include "framework/ui/QLXToolBar.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_tool_bar_test {

class Button : public QLXToolBarButton {
public:
    Button(QLXToolBarBitmap* pImage, const TCHAR* pCaption, std::vector<int>* pRecord, int iTag)
        : QLXToolBarButton(pImage, pCaption), pLog(pRecord), iMine(iTag)
    {
        // Buttons from Make are thus added enabled; the Delete case takes this back before its
        // Add.
        bEnabled = true;
    }
    // Records the tag and also returns it, so a test sees both which button was reached and that
    // the bar passes the button's answer back.
    int Command(const QLXMesg&) override
    {
        pLog->push_back(iMine);
        return iMine;
    }
    std::vector<int>* pLog;
    int iMine;
};

class ToolBarTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The dialog must be up before the toolbar is made, because its window is the toolbar's
        // parent.
        pDialog = new TestDlg(TEXT("Toolbar"));
        pDialog->ModalSet(false);
        pDialog->Show();
        hBar = ::CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 0, 0, 0, 0,
                                pDialog->Handle(), nullptr, QLXWinInstance(), nullptr);
        ASSERT_NE(hBar, nullptr);
        ::SendMessage(hBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        pBar = new QLXToolBar(hBar);
    }
    void TearDown() override
    {
        // The driver goes before the buttons it was given and before the dialog whose child window
        // it wraps.
        delete pBar;
        for (QLXToolBarButton* p : vOwned)
            delete p;
        delete pDialog;
        UiTest::TearDown();
    }
    // Tags start at 100 to keep them apart from the bar's ids: the second button made has tag 101
    // but id 1. Refused buttons stay in vOwned too, so TearDown deletes them as well.
    Button* Make(QLXToolBarBitmap* pImage, const TCHAR* pCaption = TEXT(""))
    {
        auto* p = new Button(pImage, pCaption, &vCommands, static_cast<int>(vOwned.size()) + 100);
        vOwned.push_back(p);
        return p;
    }

    TestDlg* pDialog = nullptr;
    HWND hBar = nullptr;
    QLXToolBar* pBar = nullptr;
    std::vector<QLXToolBarButton*> vOwned;
    std::vector<int> vCommands;
};

TEST_F(ToolBarTest, IdsImagesStatesAndCommands)
{
    Button* pNew = Make(new QLXToolBarBitmapStd(STD_FILENEW), TEXT("New"));
    pBar->Add(pNew);
    pBar->AddSep();
    Button* pSave = Make(new QLXToolBarBitmapStd(STD_FILESAVE), TEXT("Save"));
    pBar->Add(pSave);
    Button* pList = Make(new QLXToolBarBitmapView(VIEW_LIST));
    pBar->Add(pList);
    // The control's indexes run New 0, separator 1, Save 2, List 3, while the ids skip the
    // separator: 0, 1 and 2.
    EXPECT_EQ(pBar->ButtonToId(pNew), 0);
    EXPECT_EQ(pBar->ButtonToId(pSave), 1);
    EXPECT_EQ(pBar->ButtonToId(pList), 2);
    EXPECT_EQ(::SendMessage(hBar, TB_BUTTONCOUNT, 0, 0), 4) << "the separator is a button of the control";
    EXPECT_EQ(::SendMessage(hBar, TB_COMMANDTOINDEX, 1, 0), 2) << "but takes no id";

    struct Case {
        QLXToolBarBitmap* pImage;
        const TCHAR* pThrown;
    };
    // Texts are compared whole, spelling included. Index 15 is one past STD_PRINT (14), the last
    // standard image.
    const Case refused[] = {
        {new QLXToolBarBitmapStd(15), TEXT("QLXToolBar::Add()|Invalid Std Bit Map Index: 15")},
        {new QLXToolBarBitmapView(12), TEXT("QLXToolBar::Add()|Inavlid View Bit Map Index: 12")},
        {new QLXToolBarBitmap(0, 7), TEXT("QLXToolBar::Add()|Unexpected Tool Bar Bit Map Resource Id: 7")},
    };
    for (const Case& c : refused) {
        Button* p = Make(c.pImage);
        EXPECT_EQ(QLXTestThrown([&] { pBar->Add(p); }), c.pThrown);
        EXPECT_EQ(p->ToolBar(), nullptr);
    }
    EXPECT_EQ(pBar->Buttons().size(), 3u);
    // The last button made is a refused one, so it has no bar to ask for its state.
    EXPECT_EQ(QLXTestThrown([&] { vOwned.back()->StateGet(); }),
              TEXT("QLXToolBarButton::StateGet()|No tool bar defined"));

    // All state bytes false: added disabled.
    Button* pOff = Make(new QLXToolBarBitmapStd(STD_DELETE), TEXT("Delete"));
    pOff->bEnabled = false;
    pBar->Add(pOff);
    EXPECT_EQ(pOff->StateGet() & TBSTATE_ENABLED, 0);
    // False is expected even though the call takes effect, as the state read next shows.
    EXPECT_FALSE(pOff->Enable(true));
    EXPECT_NE(pOff->StateGet() & TBSTATE_ENABLED, 0);
    EXPECT_FALSE(pOff->CheckedSet(true));
    EXPECT_NE(pOff->StateGet() & TBSTATE_CHECKED, 0);
    EXPECT_TRUE(pOff->Checked());

    EXPECT_EQ(pBar->Command(QLXMesg{pDialog->Handle(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(hBar)}),
              pSave->iMine);
    EXPECT_EQ(vCommands, std::vector<int>{pSave->iMine});
    // The four accepted buttons hold ids 0 to 3, so 4 is the first id past them.
    EXPECT_EQ(QLXTestThrown([&] {
                  pBar->Command(QLXMesg{pDialog->Handle(), WM_COMMAND, MAKEWPARAM(4, BN_CLICKED),
                                        reinterpret_cast<LPARAM>(hBar)});
              }),
              TEXT("QLXToolBar::Command()|Illegal Id: 4"));
}

} // namespace qlx_tool_bar_test

using namespace qlx_tool_bar_test;
