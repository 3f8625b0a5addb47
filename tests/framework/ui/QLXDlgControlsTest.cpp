// Edit fields, number fields, buttons and the list view in a modeless dialog
// on the test thread: binding round trips, refused numbers (unsigned, hex,
// scaled, double, display-only), the class procedure's hook target, ending buttons,
// the order in which an owner-drawn row asks its list, column widths,
// selection and hit tests.
#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <vector>
#include <tchar.h>

#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgButtonCall.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgNumber.h"
#include "framework/ui/QLXDlgText.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_controls_test {

// A modeless dialog shown on the test thread and destroyed with the fixture.
class ControlsTest : public UiTest {
protected:
    // The dialog is made modeless before any window exists. Tests add their controls to pDialog
    // next and call Show() last, because the controls' window handles can be looked up only once
    // the dialog has one.
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Controls"));
        pDialog->ModalSet(false);
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture, in the reverse order of SetUp(). Tests that
        // want a fresh dialog delete pDialog and put the new one in the same member, so this one
        // delete is enough for them too.
        delete pDialog;
        UiTest::TearDown();
    }
    // ASSERT_NE needs a function returning void, and on failure it leaves only this helper, not
    // the test that called it.
    void Show()
    {
        pDialog->Show();
        ASSERT_NE(pDialog->Handle(), nullptr);
        DrainQueue();
    }
    // Looks the window up by control id on each call, so it works only after Show() and gives null
    // for an id the dialog does not have.
    HWND Window(QLXDlgItem* p) { return ::GetDlgItem(pDialog->Handle(), static_cast<int>(p->Id())); }
    // What a control's window tells the dialog, as a click of a button does.
    void Notify(QLXDlgItem* p, WORD uCode)
    {
        ::SendMessage(pDialog->Handle(), WM_COMMAND, MAKEWPARAM(p->Id(), uCode), reinterpret_cast<LPARAM>(Window(p)));
    }
    // Sends each character straight to the window, whatever has the focus. The cast to TBYTE keeps
    // a character above 0x7F positive where TCHAR is a signed char: 0xEB would otherwise widen to
    // a huge WPARAM.
    void Type(HWND h, const TCHAR* pText)
    {
        for (; *pText != 0; ++pText)
            ::SendMessage(h, WM_CHAR, static_cast<WPARAM>(static_cast<TBYTE>(*pText)), 0);
    }
    TestDlg* pDialog = nullptr;
};

TEST_F(ControlsTest, TextEditRoundTripAndLimit)
{
    // The buffer holds 21 characters for a limit of 20, which leaves room for the terminator.
    TCHAR buffer[21] = TEXT("hello");
    auto* pEdit = new QLXDlgString(buffer, 21, 20);
    pDialog->Add(0, 0, pEdit);
    Show();
    HWND h = Window(pEdit);
    EXPECT_EQ(WindowText(h), TEXT("hello"));
    ::SetWindowText(h, TEXT(""));
    // The text is typed, not set with SetWindowText(), because an edit control's length limit
    // stops typed characters but not text set by a program. Of the 26 letters the first 20, a to
    // t, get in.
    Type(h, TEXT("abcdefghijklmnopqrstuvwxyz"));
    pDialog->ValueGet();
    EXPECT_EQ(QLXString(buffer), TEXT("abcdefghijklmnopqrst")) << "20 characters and the terminator";
    // Changes the bound buffer without the field knowing. The window shows the new text only once
    // ValueSet() copies it there.
    QLXFormat(buffer, QLXCount(buffer), TEXT("%s"), TEXT("back"));
    pDialog->ValueSet(false);
    EXPECT_EQ(WindowText(h), TEXT("back"));
}

TEST_F(ControlsTest, LabelledShortcutsPlaceTheLabelBeforeTheField)
{
    TCHAR name[16] = TEXT("Ann");
    // The field stands at column 20, which leaves room to its left for the label. The label is an
    // item with an id of its own, so Window() finds it like any other control.
    auto* pField = pDialog->AddString(0, 20, TEXT("Name:"), name, 10, 16);
    auto* pNote = pDialog->AddText(2, 0, TEXT("Note"), 0);
    Show();
    ASSERT_NE(pField->Label(), nullptr);
    HWND hLabel = Window(pField->Label());
    HWND hField = Window(pField);
    EXPECT_EQ(WindowText(hLabel), TEXT("Name:"));
    EXPECT_EQ(WindowText(hField), TEXT("Ann"));
    EXPECT_EQ(WindowText(Window(pNote)), TEXT("Note"));
    RECT rLabel, rField;
    ::GetWindowRect(hLabel, &rLabel);
    ::GetWindowRect(hField, &rField);
    // One pixel of overlap is tolerated between the two rectangles, which are both in screen
    // coordinates.
    EXPECT_LE(rLabel.right, rField.left + 1) << "the label ends where the field begins";
    ::SetWindowText(hField, TEXT("Bob"));
    pDialog->ValueGet();
    EXPECT_EQ(QLXString(name), TEXT("Bob"));
}

TEST_F(ControlsTest, NumberFieldsStoreOnlyDigitsInRange)
{
    ULONG uLong = 5;
    USHORT uShort = 9;
    auto* pLong = new QLXDlgULong(&uLong, 10);
    auto* pShort = new QLXDlgUShort(&uShort, 5);
    pDialog->Add(0, 0, pLong);
    pDialog->Add(2, 0, pShort);
    Show();
    EXPECT_EQ(WindowText(Window(pLong)), TEXT("5"));
    EXPECT_EQ(WindowText(Window(pShort)), TEXT("9"));

    // uStored counts only when bValid is true. For refused text the expected value is the 777 put
    // there before, so the zeros in those rows are never compared.
    struct Case {
        const TCHAR* pText;
        bool bShort;
        bool bValid;
        ULONG uStored;
    };
    // The limits are tried from both sides: 4294967295 is the largest 32-bit ULONG and one more is
    // refused, while 65535 is the largest USHORT. Empty text is valid in both fields and stores 0.
    const Case cases[] = {
        {TEXT("12"), false, true, 12},
        {TEXT(""), false, true, 0},
        {TEXT("4294967295"), false, true, 4294967295UL},
        {TEXT("4294967296"), false, false, 0},
        {TEXT("-1"), false, false, 0},
        {TEXT("12x"), false, false, 0},
        {TEXT("x"), false, false, 0},
        {TEXT("65535"), true, true, 65535},
        {TEXT("70000"), true, false, 0},
        {TEXT(""), true, true, 0},
    };
    for (const Case& c : cases) {
        // A new box collector for each case, so that the counts below belong to this case alone.
        QLXTestBoxes tBoxes;
        // No case stores 777, so a value left alone can be told from one overwritten with 0.
        uLong = 777;
        uShort = 777;
        // The cast gives both branches of the conditional one type. Through that pointer the short
        // field must still write a USHORT, which the comparison with uShort checks.
        QLXDlgULong* pField = c.bShort ? static_cast<QLXDlgULong*>(pShort) : pLong;
        ::SetWindowText(Window(pField), c.pText);
        pField->ValueGet();
        ULONG uNow = c.bShort ? uShort : uLong;
        EXPECT_EQ(pField->ParseError(), !c.bValid) << c.pText;
        EXPECT_EQ(uNow, c.bValid ? c.uStored : 777UL) << c.pText << ": refused text leaves the value";
        // ParseError() keeps the outcome of ValueGet(), and Validate(true) then returns false for
        // refused text. The two calls together may show one box, not one each.
        EXPECT_EQ(pField->Validate(true), c.bValid) << c.pText;
        if (c.bValid) {
            EXPECT_EQ(tBoxes.Count(), 0u);
        } else {
            ASSERT_EQ(tBoxes.Count(), 1u) << c.pText;
            EXPECT_EQ(tBoxes.Shown()[0].tText, QLXString(TEXT("Illegal Value '")) + c.pText + TEXT("'"));
        }
    }

    // Zero padding is set before the window is shown, so a second dialog is needed. pLong and
    // pShort belong to the deleted one and must not be used from here on. With a width of 4 the
    // value 7 appears as 0007.
    uLong = 7;
    delete pDialog;
    pDialog = new TestDlg(TEXT("Padded"));
    pDialog->ModalSet(false);
    auto* pPadded = new QLXDlgULong(&uLong, 4);
    pPadded->bZeroPad = true;
    pDialog->Add(0, 0, pPadded);
    Show();
    EXPECT_EQ(WindowText(Window(pPadded)), TEXT("0007"));
}

TEST_F(ControlsTest, ACheckedNumberRefusesTextOutsideItsRangeWhenLeftOrStored)
{
    ULONG uLevel = 3;
    auto* pLevel = new QLXDlgULong(&uLevel, 1);
    // Both ends belong to the range: 0 and 4 are taken and 5 is refused. The name given here opens
    // the message of the refusal.
    pLevel->RangeSet(0, 4, TEXT("Level"));
    pDialog->Add(0, 0, pLevel);
    Show();
    struct Case {
        const TCHAR* pText;
        bool bTaken;
    } const cases[] = {{TEXT("0"), true}, {TEXT("4"), true}, {TEXT(""), true},
                       {TEXT("5"), false}, {TEXT("x"), false}, {TEXT("12"), false}};
    // "12" is longer than the field's width of 1, but SetWindowText() is not held to that, so the
    // range check has to catch it.
    for (const Case& c : cases) {
        // Each text is tried on both ways out of the field: Leave() checks it without storing it,
        // and ValueGet() checks and stores.
        for (bool bLeave : {true, false}) {
            QLXTestBoxes tBoxes;
            uLevel = 3;
            // Puts "3" back in the window, since an accepted text from the round before would
            // still be standing there.
            pLevel->ValueSet(false);
            ::SetWindowText(Window(pLevel), c.pText);
            if (bLeave)
                pLevel->Leave();
            else
                pLevel->ValueGet();
            // "4" left behind gives 3, because leaving stores nothing, and "4" stored gives 4.
            // Empty text passes through _tcstoul() as 0, which is also what the field stores.
            EXPECT_EQ(uLevel, c.bTaken && !bLeave ? _tcstoul(c.pText, nullptr, 10) : 3UL) << c.pText;
            if (c.bTaken) {
                EXPECT_EQ(tBoxes.Count(), 0u) << c.pText;
                continue;
            }
            ASSERT_EQ(tBoxes.Count(), 1u) << c.pText;
            EXPECT_EQ(tBoxes.Shown()[0].tText, QLXString(TEXT("Level Must Be from 0 to 4: '")) + c.pText + TEXT("'"));
            EXPECT_EQ(WindowText(Window(pLevel)), TEXT("3")) << "the stored value comes back";
            // The refusal has put "3" back in the window, so a second ValueGet() reads a valid
            // number and the count stays at one. Without that the user would be told of the same
            // mistake twice.
            pLevel->ValueGet();
            EXPECT_EQ(tBoxes.Count(), 1u) << "nothing more to refuse";
        }
    }
}

TEST_F(ControlsTest, DigitsOnlyAndDisplayOnlyAreTheWindowsOwnRules)
{
    TCHAR digits[16] = TEXT("");
    TCHAR shown[16] = TEXT("fixed");
    auto* pDigits = new QLXDlgString(digits, 16, 10);
    pDigits->DigitsOnlySet(true);
    auto* pShown = new QLXDlgString(shown, 16, 10);
    pShown->DisplayOnlySet(true);
    pDialog->Add(0, 0, pDigits);
    pDialog->Add(2, 0, pShown);
    Show();
    // The letter, the minus sign and the carriage return are all dropped, and the three digits
    // stay in the order typed.
    Type(Window(pDigits), TEXT("1a2-3\r"));
    EXPECT_EQ(WindowText(Window(pDigits)), TEXT("123"));
    EXPECT_NE(::GetWindowLongPtr(Window(pShown), GWL_STYLE) & ES_READONLY, 0);
    EXPECT_EQ(::GetWindowLongPtr(Window(pDigits), GWL_STYLE) & ES_READONLY, 0);
    // Made display-only once on screen (a pane over a read-only course),
    // the field takes no more keys; and back.
    pDigits->DisplayOnlySet(true);
    // The style bit is read from the live window, so a change made only in the item's own data
    // would not pass.
    EXPECT_NE(::GetWindowLongPtr(Window(pDigits), GWL_STYLE) & ES_READONLY, 0);
    Type(Window(pDigits), TEXT("45\r"));
    EXPECT_EQ(WindowText(Window(pDigits)), TEXT("123"));
    pDigits->DisplayOnlySet(false);
    // The caret still stands after the 3, so the new digit is appended to the text that the
    // refused keys left alone.
    Type(Window(pDigits), TEXT("4\r"));
    EXPECT_EQ(WindowText(Window(pDigits)), TEXT("1234"));
}

// A read-only field (made so on screen, as a pane over a read-only course
// is) takes the focus when clicked and keeps it: the keys typed after go to
// it and change nothing, and no other control gets them.  Editable again,
// it takes keys as before.
TEST_F(ControlsTest, AClickedReadOnlyFieldTakesTheFocusAndChangesNothing)
{
    TCHAR other[16] = TEXT("");
    // The text has letters outside ASCII, so the comparison below also shows that they come back
    // from the window unchanged.
    TCHAR shown[32] = TEXT("José Peña");
    auto* pOther = new QLXDlgString(other, 16, 10);
    auto* pShown = new QLXDlgString(shown, 32, 20);
    pDialog->Add(0, 0, pOther);
    pDialog->Add(2, 0, pShown);
    Show();
    pShown->DisplayOnlySet(true);
    // The focus is first put on the other field, so that finding it on this one afterwards can
    // only be the work of the click.
    const HWND hShown = Window(pShown);
    ::SetFocus(Window(pOther));
    ::SendMessage(hShown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    ::SendMessage(hShown, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(hShown, ::GetFocus()) << "the click left the focus where it was";
    // The keys go to whichever window has the focus, not to hShown by name. Had the click failed
    // to move the focus, they would land in the other field and its check for empty text would
    // fail.
    Type(::GetFocus(), TEXT("New Name X"));
    ::SendMessage(::GetFocus(), WM_KEYDOWN, VK_DELETE, 0);
    ::SendMessage(::GetFocus(), WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(hShown), TEXT("José Peña"));
    EXPECT_EQ(WindowText(Window(pOther)), TEXT(""));
    pShown->DisplayOnlySet(false);
    ::SetFocus(hShown);
    ::SendMessage(hShown, EM_SETSEL, 0, -1);
    // The whole text has just been selected, so the first letter typed replaces it and the result
    // is the new name alone.
    Type(hShown, TEXT("Zoë"));
    EXPECT_EQ(WindowText(hShown), TEXT("Zoë"));
}

// Counts single and double clicks apart. Neither override calls the base class, so a click has no
// effect beyond its counter.
class CountingButton : public QLXDlgButton {
public:
    using QLXDlgButton::QLXDlgButton;
    void Click() override { ++iClicks; }
    void ClickDouble() override { ++iDouble; }
    int iClicks = 0;
    int iDouble = 0;
};

TEST_F(ControlsTest, ButtonsClickAndEndingButtonsStoreFirst)
{
    TCHAR empty[8] = TEXT("x");
    // The buffer starts as "x" so that later checks see what the buttons stored, not what it began
    // with.
    auto* pEdit = new TestEdit(empty, QLXCount(empty));
    auto* pButton = new CountingButton(TEXT("Find"));
    auto* pOk = new QLXDlgButtonClose(TEXT("OK"), IDOK);
    auto* pCancel = new QLXDlgButtonEnd(TEXT("Cancel"), 0);
    pDialog->Add(0, 0, pEdit);
    pDialog->Add(2, 0, pButton);
    pDialog->Add(2, 10, pOk);
    pDialog->Add(2, 20, pCancel);
    Show();
    EXPECT_EQ(WindowText(Window(pButton)), TEXT("Find"));
    // The button made with IDOK is the dialog's default, the one that Enter presses.
    EXPECT_NE(::GetWindowLongPtr(Window(pOk), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);
    // BN_CLICKED must reach Click() and BN_DOUBLECLICKED must reach ClickDouble(). Both counters
    // end at 1, so a double click is not counted as a single one as well.
    Notify(pButton, BN_CLICKED);
    Notify(pButton, BN_DOUBLECLICKED);
    EXPECT_EQ(pButton->iClicks, 1);
    EXPECT_EQ(pButton->iDouble, 1);
    pButton->SetTitle(TEXT("Again"));
    EXPECT_EQ(WindowText(Window(pButton)), TEXT("Again"));

    // An empty edit refuses validation: OK stores, is refused and stays open.
    ::SetWindowText(Window(pEdit), TEXT(""));
    // The one failed validation shows that OK got as far as asking the edit, and IsEnded() that
    // the refusal stopped it there.
    Notify(pOk, BN_CLICKED);
    EXPECT_FALSE(pDialog->IsEnded());
    EXPECT_EQ(pEdit->iValidateFails, 1);
    // A result of 0 ends without validating, after storing.
    ::SetWindowText(Window(pEdit), TEXT("kept"));
    Notify(pCancel, BN_CLICKED);
    EXPECT_TRUE(pDialog->IsEnded());
    // Ending does not destroy the dialog object: it can still be asked how often it ended, and
    // TearDown() deletes it.
    EXPECT_EQ(pDialog->iEnded, 1);
    EXPECT_EQ(QLXString(empty), TEXT("kept"));
    EXPECT_EQ(pEdit->iValidateFails, 1);
}

TEST_F(ControlsTest, LabelsAndBarsPlaceThemselves)
{
    // Ten characters at the 4 units of iCharWidth make 40, and a border is added on each side.
    int cx = 40 + 2 * ::GetSystemMetrics(SM_CXBORDER);
    // The last argument chooses the alignment, 2 for right and 1 for centre, and the label's x
    // becomes an offset back from the point it is placed at. With a border of 1 pixel cx is 42, so
    // the right-aligned label starts at -42 and the centred one at -21.
    QLXDlgText tRight(TEXT("r"), 1, 10, 2);
    QLXDlgText tCentre(TEXT("c"), 1, 10, 1);
    EXPECT_EQ(tRight.Item().x, -cx);
    EXPECT_EQ(tCentre.Item().x, -(cx + 1) / 2);
    EXPECT_EQ(tRight.Item().style & SS_RIGHT, static_cast<DWORD>(SS_RIGHT));
    // The last two arguments decide the direction: 1 by 2 is upright and 40 by 1 is flat. The two
    // expected styles differ only in the bit 0x4.
    QLXDlgProgressBar tUpright(0, 10, 1, 2);
    QLXDlgProgressBar tFlat(0, 10, 40, 1);
    EXPECT_TRUE(tUpright.IsVertical());
    EXPECT_EQ(tUpright.Item().style, 0x50020005u);
    EXPECT_FALSE(tFlat.IsVertical());
    EXPECT_EQ(tFlat.Item().style, 0x50020001u);
}

// Records what the owner-drawn rows ask.
class TestList : public QLXDlgListView {
public:
    // The choice between stored and virtual is made in the constructor, before there is a window,
    // because a list view control takes its owner-data style at creation and cannot switch later.
    explicit TestList(bool bVirtual = false) : QLXDlgListView(60, 8) { OwnerDataSet(bVirtual); }
    // iData is the Row pointer handed to ItemAppend(), so the rows must outlive the list. One
    // buffer is filled for each of the two columns, with 4096 characters as the bound.
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override
    {
        Record(TEXT("D"), iRow);
        const auto* pRow = reinterpret_cast<const Row*>(iData);
        QLXFormat(ppText[0], 4096, TEXT("%s"), pRow->pName);
        QLXFormat(ppText[1], 4096, TEXT("%d"), pRow->iValue);
        return ppText;
    }
    bool ItemClipColumn(int iColumn, RECT*) override
    {
        Record(TEXT("C"), iColumn);
        return true;
    }
    void FontSelect(HDC, LPARAM, int, int iColumn) override { Record(TEXT("F"), iColumn); }
    void Selected(LPARAM, int iRow) override { Record(TEXT("S"), iRow); }
    // Records a row only when its selected bit differs between the old and the new state. A row
    // going from nothing to selected and focused is recorded, while one that only gains or loses
    // the focus is not.
    void ItemChanged(NMLISTVIEW* p) override
    {
        if ((p->uChanged & LVIF_STATE) != 0 && ((p->uOldState ^ p->uNewState) & LVIS_SELECTED) != 0)
            Record(TEXT("I"), p->iItem);
    }
    // Writes one letter for the kind of call and the row or column number, such as D1 or F0.
    // Sixteen characters hold the letter, the longest int with its sign and the terminator.
    void Record(const TCHAR* pWhat, int i)
    {
        TCHAR t[16];
        QLXFormat(t, QLXCount(t), TEXT("%s%d"), pWhat, i);
        vCalls.push_back(t);
    }
    struct Row {
        const TCHAR* pName;
        int iValue;
    };
    // The calls in the order they came. Tests clear it just before the step they measure, as
    // painting and selecting add to it too.
    std::vector<QLXString> vCalls;
};

// Each list test over a stored list (the control keeps the rows) and a
// virtual one (the wrapper keeps them): the two behave alike.
class ListViewTest : public ControlsTest, public ::testing::WithParamInterface<bool> {
protected:
    // The rows are static, so each call gives the same addresses. Tests can compare item data by
    // pointer, and the pointers stay valid as long as any list.
    static const TestList::Row* Rows()
    {
        static const TestList::Row rows[] = {
            {TEXT("short"), 1}, {TEXT("a much longer name than the rest"), 22}, {TEXT("mid length"), 333}};
        return rows;
    }
    // A shown list of the three rows.
    TestList* Filled()
    {
        auto* pList = new TestList(GetParam());
        pDialog->Add(0, 0, pList);
        // Columns and rows are appended after this, because list operations such as ItemAppend()
        // throw while there is no control window.
        Show();
        pList->ColAppend(TEXT("Name"));
        pList->ColAppend(TEXT("Value"), true);
        for (int i = 0; i < 3; ++i)
            pList->ItemAppend(reinterpret_cast<LPARAM>(&Rows()[i]));
        return pList;
    }
    // The selection changes the list was told of.
    static std::vector<QLXString> Changes(const TestList* pList)
    {
        // Leaves out the drawing records, whose number depends on when Windows paints, and keeps
        // the order of the rest.
        std::vector<QLXString> v;
        for (const QLXString& t : pList->vCalls)
            if (t[0] == TEXT('I'))
                v.push_back(t);
        return v;
    }
};

// The last argument names the two runs, so a failure is reported under Stored or Virtual and not
// under 0 or 1.
INSTANTIATE_TEST_SUITE_P(StoredAndVirtual, ListViewTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Virtual" : "Stored"; });

TEST_P(ListViewTest, RowsDrawSelectAndHitTest)
{
    static const TestList::Row rows[] = {
        {TEXT("short"), 1}, {TEXT("a much longer name than the rest"), 22}, {TEXT("mid length"), 333}};
    auto* pList = new TestList(GetParam());
    pDialog->Add(0, 0, pList);
    Show();
    pList->ColAppend(TEXT("Name"));
    pList->ColAppend(TEXT("Value"), true);
    EXPECT_EQ(pList->ColCount(), 2);
    for (const auto& r : rows)
        pList->ItemAppend(reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(pList->ItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pList->Item(i), reinterpret_cast<LPARAM>(&rows[i])) << "item data keeps the whole pointer";

    int iBefore = pList->ColWidth(0);
    // The column is set to its longest text plus 6 pixels. That text is in row 1, so the whole
    // column has to be measured, not just the first row.
    pList->ColWidthSetLongest(0, 6);
    EXPECT_EQ(pList->ColWidth(0), pList->TextWidth(rows[1].pName) + 6);
    EXPECT_GT(pList->ColWidth(0), iBefore);
    int iWide = pList->ColWidth(0);
    // Widened by 50 pixels beyond what the texts need, so the next call would have to shrink the
    // column to reach its own result.
    pList->ColWidthSet(0, iWide + 50);
    pList->ColWidthSetLongest(0, 6);
    EXPECT_EQ(pList->ColWidth(0), iWide + 50) << "never narrows";
    EXPECT_EQ(pList->TextWidth(TEXT("")), 0);

    HWND hList = Window(pList);
    pList->ItemSelect(1);
    EXPECT_EQ(pList->ItemFindSelected(), 1);
    ::UpdateWindow(hList);
    // The paint left over from the selection has just been done by UpdateWindow(). Cleared any
    // earlier, the record would mix that paint with the one ItemUpdate() causes.
    pList->vCalls.clear();
    pList->ItemUpdate(1);
    // A selected row asks for its texts once, then for the clip and the font of each column in
    // turn, and reports Selected() last, after both columns.
    const std::vector<QLXString> vSelectedRow = {TEXT("D1"), TEXT("C0"), TEXT("F0"), TEXT("C1"), TEXT("F1"),
                                                 TEXT("S1")};
    EXPECT_EQ(pList->vCalls, vSelectedRow);
    pList->vCalls.clear();
    pList->ItemSelect(2);
    EXPECT_TRUE(pList->ItemIsSelected(2));
    EXPECT_FALSE(pList->ItemIsSelected(1));
    std::vector<QLXString> vChanges;
    for (const QLXString& t : pList->vCalls)
        if (t[0] == TEXT('I'))
            vChanges.push_back(t);
    // The old row loses its selection before the new one gains it, so I1 comes first. The drawing
    // records are filtered out because the repaint may or may not have happened yet.
    EXPECT_EQ(vChanges, (std::vector<QLXString>{TEXT("I1"), TEXT("I2")}));
    ::UpdateWindow(hList);
    pList->vCalls.clear();
    pList->ItemUpdate(0);
    EXPECT_EQ(pList->vCalls, (std::vector<QLXString>{TEXT("D0"), TEXT("F0"), TEXT("F1")})) << "unselected: no clip";

    RECT r{};
    // The rectangle and the points made from it are in the list's client coordinates. ptName lies
    // 5 pixels into the first column and ptValue 5 pixels past its right edge, both at half the
    // height of row 1.
    pList->ItemRect(1, &r, LVIR_BOUNDS);
    POINT ptName{r.left + 5, (r.top + r.bottom) / 2};
    POINT ptValue{r.left + pList->ColWidth(0) + 5, ptName.y};
    EXPECT_EQ(pList->HitTest(ptName), 1);
    EXPECT_EQ(pList->HitTestSubItem(1, ptName), 0);
    EXPECT_EQ(pList->HitTestSubItem(1, ptValue), 1);
    EXPECT_EQ(pList->HitTestSubItem(2, ptValue), -1) << "the point is on another row";
    EXPECT_EQ(pList->HitTest(POINT{5, 5000}), -1);
    EXPECT_TRUE(pList->ItemChecked(0)) << "no check boxes";

    pList->ItemSelectNone();
    EXPECT_EQ(pList->ItemFindSelected(), -1);
    pList->ItemDelete(0);
    EXPECT_EQ(pList->Items(), 2);
    // With true the rows are deleted one at a time. The wrapper's two counts and the control's own
    // must all come to 0.
    pList->ItemClear(true);
    EXPECT_EQ(pList->Items(), 0);
    EXPECT_EQ(pList->ItemCount(), 0);
    EXPECT_EQ(ListView_GetItemCount(hList), 0);
}

// What deleting and clearing rows does to the selection, and what the list
// is told of it: a table of steps over the three rows, row 2 or 1 selected.
TEST_P(ListViewTest, DeletingRowsMovesTheSelectionWithItsRow)
{
    // Each step names the row selected before it, the index selected after it, the rows left in
    // order and the changes told. With row 2 selected, deleting row 0 leaves index 1 selected: the
    // same row moved up, so nothing is told. Deleting the selected row tells I1, and so does
    // clearing one by one, while clearing at once tells nothing.
    const struct {
        const TCHAR* pWhat;
        int iSelect;
        std::function<void(TestList*)> fDo;
        int iSelectedAfter;
        std::vector<const TestList::Row*> vRowsAfter;
        std::vector<QLXString> vTold;
    } cases[] = {
        {TEXT("a row above the selected one"), 2, [](TestList* p) { p->ItemDelete(0); }, 1,
         {&Rows()[1], &Rows()[2]}, {}},
        {TEXT("a row below the selected one"), 1, [](TestList* p) { p->ItemDelete(2); }, 1,
         {&Rows()[0], &Rows()[1]}, {}},
        {TEXT("the selected row"), 1, [](TestList* p) { p->ItemDelete(1); }, -1, {&Rows()[0], &Rows()[2]},
         {TEXT("I1")}},
        {TEXT("every row, one by one"), 1, [](TestList* p) { p->ItemClear(true); }, -1, {}, {TEXT("I1")}},
        {TEXT("every row at once"), 1, [](TestList* p) { p->ItemClear(false); }, -1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pWhat);
        // Each case in a dialog of its own.
        delete pDialog;
        // The new dialog goes into the member, so TearDown() deletes the last one. A fresh list
        // also starts without selection, focus or records from the case before.
        pDialog = new TestDlg(TEXT("Controls"));
        pDialog->ModalSet(false);
        TestList* pList = Filled();
        HWND hList = Window(pList);
        pList->ItemSelect(c.iSelect);
        // Selecting has itself recorded a change, which must not count as told by the step.
        pList->vCalls.clear();
        c.fDo(pList);
        EXPECT_EQ(pList->ItemFindSelected(), c.iSelectedAfter);
        EXPECT_EQ(Changes(pList), c.vTold);
        // Fatal on a mismatch, because the loop below asks for each expected row by index.
        ASSERT_EQ(pList->ItemCount(), static_cast<int>(c.vRowsAfter.size()));
        EXPECT_EQ(ListView_GetItemCount(hList), pList->ItemCount());
        EXPECT_EQ(pList->Items(), pList->ItemCount());
        for (size_t i = 0; i < c.vRowsAfter.size(); ++i)
            EXPECT_EQ(pList->Item(static_cast<int>(i)), reinterpret_cast<LPARAM>(c.vRowsAfter[i]));
        // Skipped when no row is selected afterwards, as the focus is then not part of what is
        // promised.
        if (c.iSelectedAfter >= 0) {
            EXPECT_EQ(ListView_GetNextItem(hList, -1, LVNI_FOCUSED), c.iSelectedAfter) << "focus moves with it";
        }
    }
}

// Whoever asks the control finds every row appended, without the list
// being asked anything first; keys move the selection over them, and a
// typed letter finds no row (the texts are drawn, not stored).
TEST_P(ListViewTest, TheControlSeesEveryRowAndKeysMoveOverThem)
{
    TestList* pList = Filled();
    HWND hList = Window(pList);
    // A virtual control does not count rows itself but has to be told their number, so this fails
    // if appending only reaches the wrapper.
    EXPECT_EQ(ListView_GetItemCount(hList), 3);
    pList->ItemSelect(0);
    // Cleared so that only the move by key is recorded. The key release that follows carries a
    // repeat count of 1 and the two top bits that Windows sets on a WM_KEYUP.
    pList->vCalls.clear();
    ::SendMessage(hList, WM_KEYDOWN, VK_DOWN, 0);
    ::SendMessage(hList, WM_KEYUP, VK_DOWN, 0xC0000001);
    EXPECT_EQ(pList->ItemFindSelected(), 1);
    EXPECT_EQ(Changes(pList), (std::vector<QLXString>{TEXT("I0"), TEXT("I1")}));
    ::SendMessage(hList, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(pList->ItemFindSelected(), 2);
    ::SendMessage(hList, WM_CHAR, TEXT('s'), 0);
    // The letter typed is the first of "short" in row 0. Had the control the texts to search, the
    // selection would have jumped there from row 2.
    EXPECT_EQ(pList->ItemFindSelected(), 2) << "a typed letter selects nothing";
    // Sixty more rows make 63, so the last index is 62. It was appended with i at 59, and 59 % 3
    // is 2, hence Rows()[2] below.
    for (int i = 0; i < 60; ++i)
        pList->ItemAppend(reinterpret_cast<LPARAM>(&Rows()[i % 3]));
    ::SendMessage(hList, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(pList->ItemFindSelected(), 62);
    EXPECT_EQ(pList->Item(62), reinterpret_cast<LPARAM>(&Rows()[2]));
    RECT r{};
    pList->ItemRect(62, &r, LVIR_BOUNDS);
    // The hit test uses a point taken from the row's own rectangle, so it also shows that End
    // scrolled the last row to where it can be hit.
    EXPECT_EQ(pList->HitTest(POINT{r.left + 5, (r.top + r.bottom) / 2}), 62);
}

// A column given the rest of the width gets what the other columns, the
// scroll bar and the edges leave; with nothing left it keeps a letter's
// width (a negative width made the list measure every row instead).
TEST_P(ListViewTest, TheRestOfTheWidthGoesToOneColumnAndALetterWhenNoneIsLeft)
{
    TestList* pList = Filled();
    RECT r{};
    ASSERT_TRUE(::GetWindowRect(Window(pList), &r));
    // The window rectangle includes the edges, so one edge on each side and the width of a
    // vertical scroll bar come off before the columns share the rest.
    const int iFrame = ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXEDGE);
    const int iWidth = r.right - r.left;
    // An expected width of 0 stands for the letter's width. The second and third cases lie on
    // either side of the limit: one pixel left is given as one pixel, and none left gives a
    // letter.
    const struct {
        int iOther;
        int iExpected;
    } cases[] = {{20, iWidth - 20 - iFrame}, {iWidth - iFrame - 1, 1}, {iWidth - iFrame, 0}, {iWidth + 100, 0}};
    const int iLetter = pList->TextWidth(TEXT("M"));
    // With a letter one pixel wide, the case with one pixel left and those with none could not be
    // told apart.
    ASSERT_GT(iLetter, 1);
    for (const auto& c : cases) {
        pList->ColWidthSet(0, c.iOther);
        pList->ColWidthSetMax(1);
        EXPECT_EQ(pList->ColWidth(1), c.iExpected > 0 ? c.iExpected : iLetter) << "the other column " << c.iOther << " of " << iWidth;
        // Giving one column the rest must not take anything from the other, even when the other is
        // wider than the list.
        EXPECT_EQ(pList->ColWidth(0), c.iOther);
    }
}

TEST_F(ControlsTest, AVirtualListRefusesCheckBoxes)
{
    auto* pList = new TestList(true);
    pDialog->Add(0, 0, pList);
    Show();
    // The expected text is the throwing function and its message, joined by a bar. The style check
    // that follows shows that the refusal came before the control was changed.
    EXPECT_EQ(QLXTestThrown([&] { pList->CheckBoxSet(true); }),
              TEXT("QLXDlgListView::CheckBoxSet()|A virtual list has no check boxes"));
    EXPECT_EQ(ListView_GetExtendedListViewStyle(Window(pList)) & LVS_EX_CHECKBOXES, 0u);
}

// The rows are owner-drawn, so the list paints its check boxes itself: a
// box on every row, ticked where the row is checked, and the first column's
// text after it.
TEST_F(ControlsTest, ListViewDrawsTheCheckBoxesOfItsRows)
{
    static const TestList::Row rows[] = {{TEXT("ticked"), 1}, {TEXT("not ticked"), 2}};
    // A stored list, the default, since a virtual one refuses check boxes.
    auto* pList = new TestList();
    pDialog->Add(0, 0, pList);
    Show();
    pList->CheckBoxSet(true);
    pList->ColAppend(TEXT("Name"));
    pList->ColAppend(TEXT("Value"));
    for (const auto& r : rows)
        pList->ItemAppend(reinterpret_cast<LPARAM>(&r));
    HWND hList = Window(pList);
    // The tick is set on the control directly, past the wrapper, and ItemChecked() has to find it
    // there.
    ListView_SetCheckState(hList, 0, TRUE);
    EXPECT_TRUE(pList->ItemChecked(0));
    EXPECT_FALSE(pList->ItemChecked(1));
    ::InvalidateRect(hList, nullptr, TRUE);
    ::UpdateWindow(hList);

    // The control keeps its check boxes as state images, and their width sets how far from the
    // left edge to look. Without an image list the small icon size is used. cy is there only
    // because ImageList_GetIconSize() fills both.
    HIMAGELIST hImages = ListView_GetImageList(hList, LVSIL_STATE);
    int cx = ::GetSystemMetrics(SM_CXSMICON);
    int cy = cx;
    if (hImages != nullptr)
        ImageList_GetIconSize(hImages, &cx, &cy);
    // The pixels of a row's box area that are not the window's background.
    HDC hDC = ::GetDC(hList);
    const COLORREF cBack = ::GetSysColor(COLOR_WINDOW);
    // Gives one flag per pixel over the full height of the row and cx pixels of its width. It
    // reads through hDC, so it may be called only until that is released.
    auto marks = [&](int iRow) {
        RECT r{};
        pList->ItemRect(iRow, &r, LVIR_BOUNDS);
        std::vector<bool> v;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.left + cx; ++x)
                v.push_back(::GetPixel(hDC, x, y) != cBack);
        return v;
    };
    const std::vector<bool> vTicked = marks(0), vEmpty = marks(1);
    ::ReleaseDC(hList, hDC);
    QLXTestSaveWindowPicture(hList, TEXT("ui_list_checkboxes.bmp"));
    EXPECT_GT(std::count(vEmpty.begin(), vEmpty.end(), true), 0) << "an unticked row shows its box";
    // The two rows are compared with each other, not with a fixed picture, so the test does not
    // depend on how the system draws a box.
    EXPECT_GT(std::count(vTicked.begin(), vTicked.end(), true), std::count(vEmpty.begin(), vEmpty.end(), true))
        << "a ticked box shows its mark";
}

TEST_F(ControlsTest, ListViewOperationsWithoutWindowThrow)
{
    // This list stands on the stack and is never added to a dialog, so it has no window at all.
    // The two operations report that with different texts.
    TestList tList;
    EXPECT_EQ(QLXTestThrown([&] { tList.ItemAppend(0); }), TEXT("ItemAppend()|Unable to find control"));
    EXPECT_EQ(QLXTestThrown([&] { tList.ItemCount(); }),
              TEXT("QLXDlgListView::ItemCount()|Unable to get control handle"));
}

} // namespace qlx_dlg_controls_test

using namespace qlx_dlg_controls_test;

namespace qlx_dlg_controls_test {

// The value is shown in lower case without leading zeros unless bZeroPad is set: 0xBEEF in a field
// of 8 is "beef", and 0xFF padded to 6 is "0000ff". The width is also the limit for typing.
TEST_F(ControlsTest, HexShowsWidthAndPaddingAndRefusesOtherText)
{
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

    // Digits are read in either case, and leading zeros are harmless. Eight digits fill 32 bits,
    // so 100000000 is one too many. The x of a 0x prefix is not a hex digit and is refused like
    // the g, while empty text counts as 0.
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
        uPlain = 777;
        ::SetWindowText(Window(pPlain), c.pText);
        pPlain->ValueGet();
        EXPECT_EQ(uPlain, c.bValid ? c.uStored : 777UL) << c.pText;
        EXPECT_EQ(pPlain->Validate(true), c.bValid) << c.pText;
        EXPECT_EQ(tBoxes.Count(), c.bValid ? 0u : 1u) << c.pText;
    }
}

TEST_F(ControlsTest, ScaledAcceptsSignAndDecimalsUpToTheScale)
{
    // The number is held as a whole count of parts: -12345 at a scale of 100 is shown as -123.45.
    QLXSCLI tValue(-12345, 100);
    auto* pScaled = new QLXDlgScaled(&tValue, 10);
    pDialog->Add(0, 0, pScaled);
    Show();
    EXPECT_EQ(WindowText(Window(pScaled)), TEXT("-123.45"));

    // Missing decimals are filled up, so -7.5 stores -750, but 1.234 has more than a scale of 100
    // can hold. The negative limit reaches one further than the positive one, as a LONG does.
    // Blanks are allowed around the number but not inside it, and empty text is refused, unlike in
    // the unsigned fields.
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
        // Starts from 777 so that the 0 stored for refused text is seen to be written. The
        // unsigned and hex fields would keep the 777.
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
            ASSERT_EQ(tBoxes.Count(), 1u) << c.pText;
            EXPECT_EQ(tBoxes.Shown()[0].tText, QLXString(TEXT("Illegal Value '")) + c.pText + TEXT("'"));
        }
    }
    // A scale of 1 takes whole numbers only.
    LONG l = 0;
    // Parse() is static and needs no window, so other scales can be tried without a field.
    EXPECT_TRUE(QLXDlgScaled::Parse(TEXT("42"), 1, &l));
    EXPECT_EQ(l, 42);
    EXPECT_FALSE(QLXDlgScaled::Parse(TEXT("4.2"), 1, &l));
}

TEST_F(ControlsTest, DoubleShowsShortestFormAndReadsLeadingNumber)
{
    double d = 2.5;
    auto* pDouble = pDialog->AddDouble(0, 12, TEXT("Rate:"), &d, 12);
    Show();
    EXPECT_EQ(QLXString(pDouble->ClassName()), TEXT("edit"));
    ASSERT_NE(pDouble->Label(), nullptr);
    EXPECT_EQ(WindowText(Window(pDouble)), TEXT("2.5"));
    // Reading stops at the first character that does not belong to the number, so 12x gives 12 and
    // x gives 0. A number too large for a double gives 0, not infinity. The expected values are
    // exact in binary, so they can be compared for equality.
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

TEST_F(ControlsTest, DisplayOnlyFormsStayDisplayOnlyAndSkipTab)
{
    ULONG u = 42;
    QLXSCLI t(5, 10);
    auto* pULong = new QLXDlgULongDO(&u, 6);
    auto* pScaled = new QLXDlgScaledDO(&t, 6);
    // The checks run before the items join the dialog, so they concern the style the windows will
    // be created with. The casts give the two pointers the one type a braced list needs.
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
    // Color() returns the brush and also sets the background colour in the device context, so
    // GetBkColor() has to come after it and on the same context.
    EXPECT_EQ(pULong->Color(hDC), QLXDlgItem::FaceBrush());
    EXPECT_EQ(::GetBkColor(hDC), ::GetSysColor(COLOR_BTNFACE));
    ::ReleaseDC(Window(pULong), hDC);
}

// A bitmap-class control that answers one private message itself.
class HookedItem : public QLXDlgItem {
public:
    HookedItem() : QLXDlgItem(TEXT("HookedItem"), 1, 2, TEXT("tip"), 77)
    {
        pClassName = TEXT("qlxbitmap");
        tItem.cx = 10;
        tItem.cy = 10;
    }
    bool IsANSIControl() override { return sizeof(TCHAR) == 1; }
    // Answers with wParam plus 1, so a message sent with 41 gives 42. That cannot be mistaken for
    // the 0 that default handling returns for a private message.
    LRESULT Command(HWND, UINT uMsg, WPARAM wParam, LPARAM) override
    {
        return uMsg == WM_APP + 7 ? static_cast<LRESULT>(wParam) + 1 : 0;
    }
};

TEST_F(ControlsTest, ClassProcedureConsultsTheHookTargetFirst)
{
    auto* pItem = new HookedItem;
    EXPECT_EQ(QLXString(pItem->ToolTip()), TEXT("tip"));
    EXPECT_EQ(pItem->HelpId(), 77u);
    pDialog->Add(0, 0, pItem);
    Show();
    pItem->SetWindowPtr();
    HWND h = Window(pItem);
    // The item has a window and SetWindowPtr() has been called, yet Command() is not asked until a
    // hook target is set.
    EXPECT_EQ(::SendMessage(h, WM_APP + 7, 41, 0), 0) << "no target: the system class answers";
    pItem->HookTargetSet(pItem);
    EXPECT_EQ(::SendMessage(h, WM_APP + 7, 41, 0), 42);
    // The target is taken back so that messages sent while TearDown() destroys the dialog do not
    // go to Command() through it.
    pItem->HookTargetSet(nullptr);
}

// Needs no dialog, so it does without the fixture, but InitModule() has to run before the metrics
// are read.
TEST(QLXDlgItemModule, MetricsAndColoursAreTheSystems)
{
    QLXDlgItem::InitModule();
    const QLXDlgItem::Metrics& m = QLXDlgItem::ModuleMetrics();
    EXPECT_EQ(m.iSmallIconX, ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(m.iSmallIconY, ::GetSystemMetrics(SM_CYSMICON));
    EXPECT_EQ(m.iBorderX, ::GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(m.iVScrollX, ::GetSystemMetrics(SM_CXVSCROLL));
    // The character width and text height are fixed numbers, unlike the system metrics above. The
    // row unit adds a border above and below: with borders of 1 pixel it is 12.
    EXPECT_EQ(m.iCharWidth, 4);
    EXPECT_EQ(m.iTextHeight, 10);
    EXPECT_EQ(QLXDlgItem::RowUnit(), 10 + 2 * ::GetSystemMetrics(SM_CYBORDER));
    EXPECT_EQ(m.cHighlight, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(m.cGrayText, ::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_NE(QLXDlgItem::MeasureDC(), nullptr);
}

TEST_F(ControlsTest, ValueSetAllShowsEveryBoundValueAgain)
{
    ULONG u = 1;
    QLXSCLI t(1, 1);
    auto* pHex = new QLXDlgHex(&u, 4);
    auto* pScaled = new QLXDlgScaled(&t, 4);
    pDialog->Add(0, 0, pHex);
    pDialog->Add(2, 0, pScaled);
    Show();
    // Both variables change behind their fields. The items keep the addresses, so one call on the
    // dialog is enough to show the new values, and a scale of 1 shows no decimal point.
    u = 0xAB;
    t = QLXSCLI(9, 1);
    pDialog->ValueSetAll(false);
    EXPECT_EQ(WindowText(Window(pHex)), TEXT("ab"));
    EXPECT_EQ(WindowText(Window(pScaled)), TEXT("9"));
}

} // namespace qlx_dlg_controls_test

// This test stands outside the namespace and reaches ControlsTest through the using directive
// above.
TEST_F(ControlsTest, ACallbackButtonHandsEachClickWithItsArgumentsToItsCallback)
{
    std::vector<std::pair<QLXDlgButtonCall*, bool>> vClicks;
    auto* pCall = new QLXDlgButtonCall(TEXT("Find"), [&](const QLXDlgButtonClick& r) {
        vClicks.emplace_back(&r.rButton, r.bDouble);
    });
    // A button without a callback is valid, and clicking it does nothing. The count of two clicks
    // below would show if it reached the other button's callback.
    auto* pBare = new QLXDlgButtonCall(TEXT("Nothing"), nullptr);
    pDialog->Add(0, 0, pCall);
    pDialog->Add(0, 10, pBare);
    Show();
    Notify(pCall, BN_CLICKED);
    Notify(pCall, BN_DOUBLECLICKED);
    Notify(pBare, BN_CLICKED);
    // Fatal, because the next two lines index the vector.
    ASSERT_EQ(vClicks.size(), 2u);
    EXPECT_EQ(vClicks[0], std::make_pair(pCall, false));
    EXPECT_EQ(vClicks[1], std::make_pair(pCall, true));
    // The callback is a member: replaced, the next click goes to the new one.
    int iReplaced = 0;
    // The button reads fOnClick at the time of the click. The old callback must no longer run, so
    // vClicks stays at two entries.
    pCall->fOnClick = [&](const QLXDlgButtonClick&) { ++iReplaced; };
    Notify(pCall, BN_CLICKED);
    EXPECT_EQ(iReplaced, 1);
    EXPECT_EQ(vClicks.size(), 2u);
    EXPECT_EQ(WindowText(Window(pCall)), TEXT("Find"));
}
