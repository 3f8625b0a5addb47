// The hexadecimal, scaled and double edits and the display-only forms: one
// table of accepted and refused texts per field; the control base's second
// constructor, metrics and hook target; a dialog showing every value again.
#include <cmath>

#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlgNumber.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace {

class NumberTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Numbers"));
        pDialog->ModalSet(false);
    }
    void TearDown() override
    {
        delete pDialog;
        UiTest::TearDown();
    }
    // SetUp only builds the dialog. A test adds its fields first and then calls this, after which
    // Window() can find them by their ids.
    void Show()
    {
        pDialog->Show();
        ASSERT_NE(pDialog->Handle(), nullptr);
        DrainQueue();
    }
    HWND Window(QLXDlgItem* p) { return ::GetDlgItem(pDialog->Handle(), static_cast<int>(p->Id())); }
    TestDlg* pDialog = nullptr;
};

TEST_F(NumberTest, HexShowsWidthAndPaddingAndRefusesOtherText)
{
    // The second constructor argument is the width in digits. It pads 0xFF to "0000ff" when
    // bZeroPad is set and limits typing to 6 characters; without padding 0xBEEF shows as its four
    // digits.
    ULONG uPlain = 0xBEEF, uPadded = 0xFF;
    auto* pPlain = new QLXDlgHex(&uPlain, 8);
    auto* pPadded = new QLXDlgHex(&uPadded, 6);
    pPadded->bZeroPad = true;
    pDialog->Add(0, 0, pPlain);
    pDialog->Add(2, 0, pPadded);
    Show();
    EXPECT_EQ(WindowText(Window(pPlain)), TEXT("beef"));
    EXPECT_EQ(WindowText(Window(pPadded)), TEXT("0000ff"));
    EXPECT_EQ(::SendMessage(Window(pPadded), EM_GETLIMITTEXT, 0, 0), 6);

    // Empty text counts as 0. Nine digits exceed 32 bits, and a prefix, a sign or a letter past f
    // is refused. SetWindowText is not bound by an edit control's typing limit, so the nine digits
    // do reach the parser of a field 8 wide.
    const struct {
        const TCHAR* pText;
        bool bValid;
        ULONG uStored;
    } cases[] = {
        {TEXT("ff"), true, 0xFF},
        {TEXT("FFFFFFFF"), true, 0xFFFFFFFFUL},
        {TEXT("00aB"), true, 0xAB},
        {TEXT(""), true, 0},
        {TEXT("100000000"), false, 0},
        {TEXT("0x10"), false, 0},
        {TEXT("fg"), false, 0},
        {TEXT("-1"), false, 0},
    };
    for (const auto& c : cases) {
        QLXTestBoxes tBoxes;
        // 777 appears in no case, so finding it afterwards proves that refused text left the
        // variable alone. The scaled field behaves differently and stores 0.
        uPlain = 777;
        ::SetWindowText(Window(pPlain), c.pText);
        pPlain->ValueGet();
        EXPECT_EQ(uPlain, c.bValid ? c.uStored : 777UL) << c.pText;
        EXPECT_EQ(pPlain->Validate(true), c.bValid) << c.pText;
        EXPECT_EQ(tBoxes.Count(), c.bValid ? 0u : 1u) << c.pText;
    }
}

TEST_F(NumberTest, ScaledAcceptsSignAndDecimalsUpToTheScale)
{
    // The value is a whole number counted in units of 1/scale: -12345 with scale 100 shows as
    // -123.45.
    QLXSCLI tValue(-12345, 100);
    auto* pScaled = new QLXDlgScaled(&tValue, 10);
    pDialog->Add(0, 0, pScaled);
    Show();
    EXPECT_EQ(WindowText(Window(pScaled)), TEXT("-123.45"));

    // With scale 100, "21474836.47" becomes 2147483647, the largest LONG; one hundredth more is
    // refused, while the same digits with a minus are exactly LONG_MIN. Blanks around the number
    // are accepted, but a minus must touch its digit, a digit must come before the point, and a
    // third decimal has no place in the scale.
    const struct {
        const TCHAR* pText;
        bool bValid;
        LONG lStored;
    } cases[] = {
        {TEXT("12.34"), true, 1234},
        {TEXT("  -7.5\t"), true, -750},
        {TEXT("3"), true, 300},
        {TEXT("3."), true, 300},
        {TEXT("0.05"), true, 5},
        {TEXT("21474836.47"), true, 2147483647L},
        {TEXT("-21474836.48"), true, LONG_MIN},
        {TEXT("21474836.48"), false, 0},
        {TEXT("99999999999"), false, 0},
        {TEXT("1.234"), false, 0},
        {TEXT("+1"), false, 0},
        {TEXT(".5"), false, 0},
        {TEXT("1 2"), false, 0},
        {TEXT("12x"), false, 0},
        {TEXT(""), false, 0},
        {TEXT("- 1"), false, 0},
    };
    for (const auto& c : cases) {
        QLXTestBoxes tBoxes;
        // Starting from 777 shows that the 0 expected for refused text was really written.
        // ParseError() is what tells that 0 from an entered one.
        tValue = QLXSCLI(777, 100);
        ::SetWindowText(Window(pScaled), c.pText);
        pScaled->ValueGet();
        EXPECT_EQ(tValue.Value(), c.lStored) << c.pText << ": refused text stores 0";
        EXPECT_EQ(tValue.Scale(), 100u);
        EXPECT_EQ(pScaled->ParseError(), !c.bValid) << c.pText;
        EXPECT_EQ(pScaled->Validate(true), c.bValid) << c.pText;
        if (c.bValid) {
            EXPECT_EQ(tBoxes.Count(), 0u);
        } else {
            // This must be an ASSERT: Shown()[0] below needs a recorded box.
            ASSERT_EQ(tBoxes.Count(), 1u) << c.pText;
            EXPECT_EQ(tBoxes.Shown()[0].tText, QLXString(TEXT("Illegal Value '")) + c.pText + TEXT("'"));
        }
    }
    // A scale of 1 takes whole numbers only.
    LONG l = 0;
    EXPECT_TRUE(QLXDlgScaled::Parse(TEXT("42"), 1, &l));
    EXPECT_EQ(l, 42);
    EXPECT_FALSE(QLXDlgScaled::Parse(TEXT("4.2"), 1, &l));
}

TEST_F(NumberTest, DoubleShowsShortestFormAndReadsLeadingNumber)
{
    double d = 2.5;
    auto* pDouble = pDialog->AddDouble(0, 12, TEXT("Rate:"), &d, 12);
    Show();
    EXPECT_EQ(QLXString(pDouble->ClassName()), TEXT("edit"));
    ASSERT_NE(pDouble->Label(), nullptr);
    EXPECT_EQ(WindowText(Window(pDouble)), TEXT("2.5"));
    // Reading stops at the first character that does not belong to a number, so "12x" gives 12 and
    // "x" gives 0. "1e999" is beyond the range of a double and stores 0, not infinity. No text is
    // refused here, so 777 never remains.
    const struct {
        const TCHAR* pText;
        double dStored;
    } cases[] = {
        {TEXT("1e3"), 1000}, {TEXT("-0.25"), -0.25}, {TEXT("12x"), 12}, {TEXT("x"), 0}, {TEXT(""), 0}, {TEXT("1e999"), 0},
    };
    for (const auto& c : cases) {
        d = 777;
        ::SetWindowText(Window(pDouble), c.pText);
        pDouble->ValueGet();
        EXPECT_EQ(d, c.dStored) << c.pText;
    }
}

TEST_F(NumberTest, DisplayOnlyFormsStayDisplayOnlyAndSkipTab)
{
    ULONG u = 42;
    QLXSCLI t(5, 10);
    auto* pULong = new QLXDlgULongDO(&u, 6);
    auto* pScaled = new QLXDlgScaledDO(&t, 6);
    // The styles are read before the fields are added or shown, so they must already be right in
    // the item from which the window is made. The casts give the braced list one element type.
    for (QLXDlgItem* p : {static_cast<QLXDlgItem*>(pULong), static_cast<QLXDlgItem*>(pScaled)}) {
        EXPECT_TRUE(p->DisplayOnly());
        EXPECT_TRUE(p->DisplayOnlySet(false));
        EXPECT_TRUE(p->DisplayOnly()) << "asked to leave, it stays";
        EXPECT_EQ(p->Item().style & WS_TABSTOP, 0u);
        EXPECT_NE(p->Item().style & ES_READONLY, 0u);
    }
    pDialog->Add(0, 0, pULong);
    pDialog->Add(2, 0, pScaled);
    Show();
    EXPECT_EQ(WindowText(Window(pULong)), TEXT("42"));
    EXPECT_EQ(WindowText(Window(pScaled)), TEXT("0.5"));
    // The read-only look: button-face background.
    HDC hDC = ::GetDC(Window(pULong));
    // Color does two things that are both checked: it returns the brush for the background and
    // sets the text background colour in the device context. If the two differed, the text would
    // stand in a box of another colour.
    EXPECT_EQ(pULong->Color(hDC), QLXDlgItem::FaceBrush());
    EXPECT_EQ(::GetBkColor(hDC), ::GetSysColor(COLOR_BTNFACE));
    ::ReleaseDC(Window(pULong), hDC);
}

// A bitmap-class control that answers one private message itself.
class HookedItem : public QLXDlgItem {
public:
    HookedItem() : QLXDlgItem(TEXT("HookedItem"), 1, 2, TEXT("tip"), 77)
    {
        // Class name and size are set in the constructor, before the dialog creates the window
        // from them.
        pClassName = TEXT("qlxbitmap");
        tItem.cx = 10;
        tItem.cy = 10;
    }
    bool IsANSIControl() override { return sizeof(TCHAR) == 1; }
    LRESULT Command(HWND, UINT uMsg, WPARAM wParam, LPARAM) override
    {
        // The answer is wParam plus one, 41 giving 42, so it cannot be mistaken for the 0 that
        // comes back when no hook target is set.
        return uMsg == WM_APP + 7 ? static_cast<LRESULT>(wParam) + 1 : 0;
    }
};

TEST_F(NumberTest, ClassProcedureConsultsTheHookTargetFirst)
{
    auto* pItem = new HookedItem;
    EXPECT_EQ(QLXString(pItem->ToolTip()), TEXT("tip"));
    EXPECT_EQ(pItem->HelpId(), 77u);
    pDialog->Add(0, 0, pItem);
    Show();
    pItem->SetWindowPtr();
    HWND h = Window(pItem);
    EXPECT_EQ(::SendMessage(h, WM_APP + 7, 41, 0), 0) << "no target: the system class answers";
    pItem->HookTargetSet(pItem);
    EXPECT_EQ(::SendMessage(h, WM_APP + 7, 41, 0), 42);
    // The target is taken away before TearDown deletes the dialog, so messages sent during
    // destruction are no longer offered to Command.
    pItem->HookTargetSet(nullptr);
}

TEST(QLXDlgItemModule, MetricsAndColoursAreTheSystems)
{
    // A plain TEST without the fixture, so the module is initialised here before its metrics are
    // read.
    QLXDlgItem::InitModule();
    const QLXDlgItem::Metrics& m = QLXDlgItem::ModuleMetrics();
    EXPECT_EQ(m.iSmallIconX, ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(m.iSmallIconY, ::GetSystemMetrics(SM_CYSMICON));
    EXPECT_EQ(m.iBorderX, ::GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(m.iVScrollX, ::GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(m.iCharWidth, 4);
    EXPECT_EQ(m.iTextHeight, 10);
    // A row is the text height plus a border above and below: with a border of 1 that is 10 + 2 =
    // 12.
    EXPECT_EQ(QLXDlgItem::RowUnit(), 10 + 2 * ::GetSystemMetrics(SM_CYBORDER));
    EXPECT_EQ(m.cHighlight, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(m.cGrayText, ::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_NE(QLXDlgItem::MeasureDC(), nullptr);
}

TEST_F(NumberTest, ValueSetAllShowsEveryBoundValueAgain)
{
    ULONG u = 1;
    QLXSCLI t(1, 1);
    auto* pHex = new QLXDlgHex(&u, 4);
    auto* pScaled = new QLXDlgScaled(&t, 4);
    pDialog->Add(0, 0, pHex);
    pDialog->Add(2, 0, pScaled);
    Show();
    // The variables change after the windows were filled, so the old texts stay until ValueSetAll
    // copies the values out again. With scale 1 the 9 shows without a decimal point.
    u = 0xAB;
    t = QLXSCLI(9, 1);
    pDialog->ValueSetAll(false);
    EXPECT_EQ(WindowText(Window(pHex)), TEXT("ab"));
    EXPECT_EQ(WindowText(Window(pScaled)), TEXT("9"));
}

} // namespace
