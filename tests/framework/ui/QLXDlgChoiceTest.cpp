// Choice controls in a modeless dialog on the test thread: combo boxes bound
// to an index or to text.
#include "framework/ui/QLXDlgComboBox.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace {

class ChoiceTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Choices"));
        pDialog->ModalSet(false);
    }
    void TearDown() override
    {
        delete pDialog;
        UiTest::TearDown();
    }
    void Show()
    {
        pDialog->Show();
        ASSERT_NE(pDialog->Handle(), nullptr);
        DrainQueue();
    }
    HWND Window(QLXDlgItem* p) { return ::GetDlgItem(pDialog->Handle(), static_cast<int>(p->Id())); }
    TestDlg* pDialog = nullptr;
};

template <class Box>
Box* Filled(Box* pBox)
{
    for (const TCHAR* p : {TEXT("Alpha"), TEXT("Beta"), TEXT("Gamma"), TEXT("Garnet")})
        pBox->StringAdd(p);
    return pBox;
}

TEST_F(ChoiceTest, ComboBoxTypedTextMustMatchAnEntryExactly)
{
    int iChosen = 3;
    auto* pBox = Filled(new QLXDlgComboBox(1, &iChosen, 12, 5));
    pDialog->Add(0, 0, pBox);
    Show();
    HWND h = Window(pBox);
    struct Case {
        const TCHAR* pTyped;
        bool bLeaves;
        int iStored;
        const TCHAR* pReported;
    };
    const Case cases[] = {
        {TEXT("Beta"), true, 1, nullptr},
        {TEXT("Garnet"), true, 3, nullptr},
        {TEXT("beta"), false, 2, TEXT("Illegal Value: beta")},
        {TEXT("Bet"), false, 2, TEXT("Illegal Value: Bet")},
        {TEXT(""), true, -1, nullptr},
    };
    for (const Case& c : cases) {
        QLXTestBoxes tBoxes;
        iChosen = 2;
        pDialog->ValueSet(false);
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ::SetWindowText(h, c.pTyped);
        EXPECT_EQ(pBox->Leave(), c.bLeaves) << c.pTyped;
        EXPECT_EQ(iChosen, 2) << c.pTyped << ": leaving stores nothing";
        pBox->ValueGet();
        EXPECT_EQ(iChosen, c.iStored) << c.pTyped;
        if (c.pReported == nullptr) {
            EXPECT_EQ(tBoxes.Count(), 0u) << c.pTyped;
        } else {
            ASSERT_EQ(tBoxes.Count(), 1u) << c.pTyped;
            EXPECT_EQ(tBoxes.Shown()[0].tText, c.pReported);
        }
    }
}

TEST_F(ChoiceTest, ComboBoxRefusedLeaveBeepsAndKeepsTheFocus)
{
    int iChosen = 0;
    TCHAR other[16] = TEXT("");
    auto* pBox = Filled(new QLXDlgComboBox(1, &iChosen, 12, 5));
    auto* pNext = new QLXDlgString(other, 16, 10);
    pDialog->Add(0, 0, pBox);
    pDialog->Add(2, 0, pNext);
    Show();
    HWND h = Window(pBox);
    ::SetFocus(h);
    DrainQueue();
    ::SetWindowText(h, TEXT("ALPHA"));
    ::SetFocus(Window(pNext));
    DrainQueue();
    HWND hFocus = ::GetFocus();
    EXPECT_TRUE(hFocus == h || ::GetParent(hFocus) == h) << "the focus came back to the combo box";
    ::SetWindowText(h, TEXT("Alpha"));
    ::SetFocus(Window(pNext));
    DrainQueue();
    EXPECT_EQ(::GetFocus(), Window(pNext));
}

TEST_F(ChoiceTest, ComboBoxLoadsListOnceAndTextSelectsByPrefix)
{
    int iChosen = 1;
    TCHAR text[16] = TEXT("Ga");
    auto* pIndexBox = Filled(new QLXDlgComboBox(2, &iChosen, 12, 5));
    auto* pTextBox = Filled(new QLXDlgComboBox(1, text, 16, 12, 5));
    pDialog->Add(0, 0, pIndexBox);
    pDialog->Add(2, 0, pTextBox);
    Show();
    pDialog->ValueSet(false);
    pDialog->ValueSet(false);
    EXPECT_EQ(::SendMessage(Window(pIndexBox), CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(::SendMessage(Window(pIndexBox), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(::SendMessage(Window(pTextBox), CB_GETCURSEL, 0, 0), 2) << "first entry beginning with the text";
    pDialog->ValueGet();
    EXPECT_EQ(QLXString(text), TEXT("Gamma"));
    pIndexBox->UpdateString(0, TEXT("Aleph"));
    EXPECT_EQ(::SendMessage(Window(pIndexBox), CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(pIndexBox->String(0), TEXT("Alpha")) << "the owned string stays";
    pIndexBox->StringsClear();
    EXPECT_EQ(pIndexBox->StringCount(), 0);
    EXPECT_EQ(::SendMessage(Window(pIndexBox), CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ChoiceTest, ColourComboBoxStaysDisplayOnly)
{
    int iChosen = 0;
    QLXDlgComboBox plain(2, &iChosen, 10, 4);
    QLXDlgComboBoxColor colour(2, &iChosen, 10, 4);
    plain.DisplayOnlySet(true);
    EXPECT_TRUE(plain.DisplayOnlySet(false));
    EXPECT_FALSE(plain.DisplayOnly());
    EXPECT_FALSE(colour.DisplayOnlySet(false));
    EXPECT_TRUE(colour.DisplayOnly());
    EXPECT_TRUE(colour.DisplayOnlySet(false));
    EXPECT_TRUE(colour.DisplayOnly());
    EXPECT_EQ(plain.Item().style, 0x50A30800u | CBS_DROPDOWNLIST);
}

} // namespace
