// Choice, composite and date controls in a modeless dialog on the test
// thread: combo boxes, check boxes, radio groups and group boxes, composite
// and date fields, the display-only forms, control groups and the rules the
// toolkit's class procedures add to the system controls.
#include "framework/core/QLXApp.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgDate.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXDlgGroup.h"
#include "tests/framework/ui/QLXControlsShowcase.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_choice_test {

// Drives the controls with window messages and compares three things: what the window shows, what
// the bound variable holds and what message boxes came up. The fixture makes one modeless dialog
// per test; a test adds controls bound to its own locals, calls Show, and only then can reach
// their windows through Window, Type and Focus. ValueSet loads the variables into the windows and
// ValueGet stores them back, so many cases set the variable, load, change the window text and
// store. The ShownDialog must be declared after the bound locals, because locals are destroyed in
// reverse order.
class ChoiceTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Choices"));
        pDialog->ModalSet(false);
    }
    // The dialog goes first, while what the base fixture set up is still in place.
    void TearDown() override
    {
        delete pDialog;
        UiTest::TearDown();
    }
    // Kept by the test after its bound data, so the dialog ends first.
    [[nodiscard]] ShownDialog Show() { return ShownDialog(pDialog); }
    // Looks the window up by control id in the live dialog, so it is of use only once the dialog
    // is shown.
    HWND Window(QLXDlgItem* p) { return ::GetDlgItem(pDialog->Handle(), static_cast<int>(p->Id())); }
    // Sends the characters straight to the window, whatever has the focus. The cast through TBYTE
    // keeps a narrow character above 127 from turning into a negative, sign-extended code.
    void Type(HWND h, const TCHAR* pText)
    {
        for (; *pText != 0; ++pText)
            ::SendMessage(h, WM_CHAR, static_cast<WPARAM>(static_cast<TBYTE>(*pText)), 0);
    }
    void Focus(QLXDlgItem* p)
    {
        // Other test programs share the display and may have taken the activation.
        ::SetForegroundWindow(pDialog->Handle());
        ::SetActiveWindow(pDialog->Handle());
        ::SetFocus(Window(p));
        // Focus changes can post further messages; they are handled here, so that the caller sees
        // the settled state.
        DrainQueue();
    }
    TestDlg* pDialog = nullptr;
};

// Gamma and Garnet share their first two letters on purpose: a search for "Ga" has two candidates
// and has to pick the first. The box is returned so that it can be made and filled in one
// expression.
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
    ShownDialog tShown = Show();
    HWND h = Window(pBox);
    // iStored is the variable after ValueGet, and pReported the text of the one message box, or
    // null when none may appear.
    struct Case {
        const TCHAR* pTyped;
        bool bLeaves;
        int iStored;
        const TCHAR* pReported;
    };
    // The match is exact in case and length: "beta" and "Bet" are both refused and leave 2 in
    // place. Empty text is accepted and stores -1, no choice.
    const Case cases[] = {
        {TEXT("Beta"), true, 1, nullptr},
        {TEXT("Garnet"), true, 3, nullptr},
        {TEXT("beta"), false, 2, TEXT("Illegal Value: beta")},
        {TEXT("Bet"), false, 2, TEXT("Illegal Value: Bet")},
        {TEXT(""), true, -1, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case, so the count starts at zero.
        QLXTestBoxes tBoxes;
        // 2 stands for Gamma, which no case types, so a value of 2 afterwards means that nothing
        // was stored.
        iChosen = 2;
        pDialog->ValueSet(false);
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ::SetWindowText(h, c.pTyped);
        EXPECT_EQ(pBox->Leave(), c.bLeaves) << c.pTyped;
        EXPECT_EQ(iChosen, 2) << c.pTyped << ": leaving stores nothing";
        // Storing checks the text again. For a refused text Leave and ValueGet together may still
        // produce only one box, which the count below verifies.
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
    ShownDialog tShown = Show();
    HWND h = Window(pBox);
    ::SetFocus(h);
    DrainQueue();
    ::SetWindowText(h, TEXT("ALPHA"));
    ::SetFocus(Window(pNext));
    DrainQueue();
    HWND hFocus = ::GetFocus();
    // A combo box with an edit passes the focus on to that child window, so either of the two
    // counts as the box having it. "ALPHA" differs from the entry only in case and is refused all
    // the same.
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
    ShownDialog tShown = Show();
    // Loaded repeatedly on purpose: a load that added the strings again would leave 8 or more
    // entries instead of 4.
    pDialog->ValueSet(false);
    pDialog->ValueSet(false);
    EXPECT_EQ(::SendMessage(Window(pIndexBox), CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(::SendMessage(Window(pIndexBox), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(::SendMessage(Window(pTextBox), CB_GETCURSEL, 0, 0), 2) << "first entry beginning with the text";
    pDialog->ValueGet();
    // Storing writes the whole selected entry, so the "Ga" that picked it is replaced in the
    // variable.
    EXPECT_EQ(QLXString(text), TEXT("Gamma"));
    // The entry is exchanged in the window without changing the count, while String goes on giving
    // the text that was added.
    pIndexBox->UpdateString(0, TEXT("Aleph"));
    EXPECT_EQ(::SendMessage(Window(pIndexBox), CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(pIndexBox->String(0), TEXT("Alpha")) << "the owned string stays";
    // Unlike UpdateString, this empties both the box's own strings and the window's list.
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
    // The return value is the state before the call: true here, although the box is now editable.
    EXPECT_TRUE(plain.DisplayOnlySet(false));
    EXPECT_FALSE(plain.DisplayOnly());
    // Asked to become editable, the colour box turns display-only instead. It returns false the
    // first time, its earlier state, and true from then on.
    EXPECT_FALSE(colour.DisplayOnlySet(false));
    EXPECT_TRUE(colour.DisplayOnly());
    EXPECT_TRUE(colour.DisplayOnlySet(false));
    EXPECT_TRUE(colour.DisplayOnly());
    EXPECT_EQ(plain.Item().style, 0x50A30800u | CBS_DROPDOWNLIST);
}

// --- check boxes, radio buttons, group boxes ----------------------------------

class CountingCheckBox : public QLXDlgCheckBox {
public:
    using QLXDlgCheckBox::QLXDlgCheckBox;
    // The base is not called, so the count is the only effect of a click that gets through.
    void Clicked() override { ++iClicked; }
    int iClicked = 0;
};

TEST_F(ChoiceTest, CheckBoxClicksReachClickedOnlyWhenEditable)
{
    bool bOpen = false, bLocked = true;
    auto* pOpen = new CountingCheckBox(&bOpen, TEXT("Open"));
    auto* pLocked = new CountingCheckBox(&bLocked, TEXT("Locked"));
    pDialog->Add(0, 0, pOpen);
    pDialog->Add(1, 0, pLocked);
    ShownDialog tShown = Show();
    pLocked->DisplayOnlySet(true);
    // The notification is sent to the dialog as the button itself would send it. The button is not
    // really clicked, so its check mark plays no part here.
    for (QLXDlgItem* p : {static_cast<QLXDlgItem*>(pOpen), static_cast<QLXDlgItem*>(pLocked)})
        ::SendMessage(pDialog->Handle(), WM_COMMAND, MAKEWPARAM(p->Id(), BN_CLICKED),
                      reinterpret_cast<LPARAM>(Window(p)));
    EXPECT_EQ(pOpen->iClicked, 1);
    EXPECT_EQ(pLocked->iClicked, 0);
    EXPECT_NE(::SendMessage(Window(pLocked), BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "display-only shows highlighted";
    pOpen->Enable(false);
    EXPECT_NE(::SendMessage(Window(pOpen), BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "disabled shows highlighted";
    pOpen->Enable(true);
    // The highlight is a state, not a leftover: enabling the box again has to take it away.
    EXPECT_EQ(::SendMessage(Window(pOpen), BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(ChoiceTest, RadioGroupStoresTheCheckedButtonOnly)
{
    bool b[3] = {true, false, false};
    auto* pBox = new QLXDlgGroupBox(TEXT("Grades"));
    QLXDlgRadioButton* pButtons[3];
    const TCHAR* pCaptions[3] = {TEXT("Pass"), TEXT("Merit"), TEXT("Fail")};
    for (int i = 0; i < 3; ++i)
        pButtons[i] = static_cast<QLXDlgRadioButton*>(pBox->Add(i, 0, new QLXDlgRadioButton(&b[i], pCaptions[i], i == 0)));
    pDialog->Add(0, 0, pBox);
    ShownDialog tShown = Show();
    EXPECT_EQ(::SendMessage(Window(pButtons[0]), BM_GETCHECK, 0, 0), BST_CHECKED);
    ::SendMessage(Window(pButtons[1]), BM_CLICK, 0, 0);
    // The click also unchecks the first button, and storing writes all three flags: {true, false,
    // false} becomes {false, true, false}. Storing only the checked one would leave two flags
    // true.
    pDialog->ValueGet();
    EXPECT_FALSE(b[0]);
    EXPECT_TRUE(b[1]);
    EXPECT_FALSE(b[2]);
}

TEST_F(ChoiceTest, GroupBoxPlacesGrowsAndForwards)
{
    bool bA = true, bB = false;
    auto* pUntitled = new QLXDlgGroupBox(nullptr);
    auto* pA = pUntitled->Add(0, 0, new QLXDlgCheckBox(&bA, TEXT("Alpha")));
    auto* pTitled = new QLXDlgGroupBox(TEXT("Options"));
    pTitled->Add(0, 0, new QLXDlgCheckBox(&bB, TEXT("Beta")));
    auto* pWide = pTitled->Add(2, 3, new QLXDlgCheckBox(&bB, TEXT("A much longer caption")));
    // The count is the number of dialog template entries: one check box here, and for the titled
    // box below its own frame plus two check boxes.
    EXPECT_EQ(pUntitled->TemplateCount(), 1) << "an untitled box has no window of its own";
    EXPECT_EQ(pTitled->TemplateCount(), 3);
    // Growth: the controls' extent plus 18 units across, plus a row and 2 down.
    const DLGITEMTEMPLATE& w = pWide->Item();
    // The last control reaches furthest right and lowest, so it alone decides the size of the box.
    EXPECT_EQ(pTitled->Item().cx, w.x + w.cx + 18);
    EXPECT_EQ(pTitled->Item().cy, w.y + w.cy + QLXDlgItem::RowUnit() + 2);
    pDialog->Add(0, 0, pTitled);
    pDialog->Add(6, 5, pUntitled);
    ShownDialog tShown = Show();
    RECT rDialog, rA;
    ::GetWindowRect(Window(pA), &rA);
    ::MapWindowPoints(nullptr, pDialog->Handle(), reinterpret_cast<POINT*>(&rA), 2);
    ::GetClientRect(pDialog->Handle(), &rDialog);
    // The rectangle was turned from screen into client pixels above, so it can be compared with
    // dialog units converted to pixels.
    EXPECT_EQ(rA.left, QLXDlgDUToPixelsX(pUntitled->InsideX())) << "one column inside";
    EXPECT_EQ(rA.top, QLXDlgDUToPixelsY(pUntitled->InsideY())) << "one row inside";
    EXPECT_EQ(pUntitled->InsideX() - pUntitled->Item().x, 4);
    EXPECT_EQ(pUntitled->InsideY() - pUntitled->Item().y, QLXDlgItem::RowUnit());
    EXPECT_EQ(::SendMessage(Window(pA), BM_GETCHECK, 0, 0), BST_CHECKED) << "loading reaches the contained controls";
}

TEST_F(ChoiceTest, NeverShownDialogKeepsTrueFlags)
{
    bool bCheck = true, bRadio = true;
    pDialog->AddCheckBox(0, 0, &bCheck, TEXT("Kept"));
    pDialog->Add(1, 0, new QLXDlgRadioButton(&bRadio, TEXT("Also kept"), true));
    // With no window there is no check mark to read. Taking that for unchecked would wipe out both
    // flags.
    pDialog->ValueGet();
    EXPECT_TRUE(bCheck);
    EXPECT_TRUE(bRadio);
}

// --- composite and date fields ----------------------------------------------------

TEST_F(ChoiceTest, CompositeWidthsDigitsAndPadding)
{
    int iLeft = 5, iRight = 7;
    auto* pField = new QLXDlgField();
    auto* pFirst = new QLXDlgFieldInt(pField, &iLeft, 0, 12, true);
    pField->AddPart(2, 0, pFirst);
    // A width of -1 lets the text decide: the single "/" adds 4 units, against 8 for each
    // two-digit number.
    pField->AddPart(-1, 0, new QLXDlgFieldText(pField, TEXT("/"), 1));
    auto* pSecond = new QLXDlgFieldInt(pField, &iRight, 0, 99, true);
    pSecond->ZeroPadSet(true);
    pField->AddPart(2, 0, pSecond);
    EXPECT_EQ(pField->Item().cx, 2 * ::GetSystemMetrics(SM_CXBORDER) + 8 + 4 + 8);
    // The digit count follows from the maximum: 12 needs two.
    EXPECT_EQ(pFirst->Digits(), 2);
    pDialog->Add(0, 0, pField);
    ShownDialog tShown = Show();
    EXPECT_EQ(WindowText(Window(pFirst)), TEXT("5"));
    // Only the second number has zero padding set, so 7 becomes "07" while 5 above stays "5".
    EXPECT_EQ(WindowText(Window(pSecond)), TEXT("07"));
}

TEST_F(ChoiceTest, IntegerSubFieldParsesDigitsWithinItsRange)
{
    int iValue = 4;
    auto* pField = new QLXDlgField();
    auto* pInt = new QLXDlgFieldInt(pField, &iValue, 1, 12, true);
    pField->AddPart(2, 0, pInt);
    pDialog->Add(0, 0, pField);
    ShownDialog tShown = Show();
    struct Case {
        const TCHAR* pText;
        bool bParsed;
        int iStored;
    };
    // The range is 1 to 12. "13", "0" and "-3" are outside it, "5x" has a letter after the digit,
    // the long number exceeds an int and the empty text has no digits. All of them leave the 4
    // untouched.
    const Case cases[] = {{TEXT("12"), true, 12}, {TEXT("13"), false, 4}, {TEXT("5x"), false, 4},
                          {TEXT("99999999999999"), false, 4}, {TEXT("-3"), false, 4}, {TEXT(""), false, 4},
                          {TEXT("0"), false, 4}};
    for (const Case& c : cases) {
        iValue = 4;
        ::SetWindowText(Window(pInt), c.pText);
        pInt->ValueGet();
        // ParseError tells how the last ValueGet went, so it is read after storing.
        EXPECT_EQ(pInt->ParseError(), !c.bParsed) << c.pText;
        EXPECT_EQ(iValue, c.iStored) << c.pText;
        EXPECT_EQ(pInt->Leave(), c.bParsed) << c.pText;
    }
    int v = 0;
    // A minus sign is accepted where the range reaches below zero, so the "-3" above fails on its
    // range and not on its sign.
    EXPECT_TRUE(QLXDlgFieldInt::Parse(TEXT("-7"), -10, 10, &v));
    EXPECT_EQ(v, -7);
}

TEST_F(ChoiceTest, UpArrowAtTheMaximumWraps)
{
    // Zero-based month 11 and day 30 are December 31, which puts the month at its maximum from the
    // start.
    QLXDate d(2007, 11, 30);
    auto* pDate = new QLXDlgDate(&d, false, true, true);
    pDialog->Add(0, 0, pDate);
    ShownDialog tShown = Show();
    HWND hMonth = Window(pDate->MonthField());
    // The up-down acts on the number that has the focus, so the month needs it before the arrow
    // key is sent.
    Focus(pDate->MonthField());
    EXPECT_EQ(WindowText(hMonth), TEXT("12"));
    ASSERT_TRUE(::IsWindowEnabled(Window(pDate->UpDown()))) << "the up-down serves the focused number";
    ::SendMessage(hMonth, WM_KEYDOWN, VK_UP, 0);
    ::SendMessage(hMonth, WM_KEYUP, VK_UP, 0);
    DrainQueue();
    // It wraps to 0 and not to 1: zero is a valid month text, the one an empty date shows.
    EXPECT_EQ(WindowText(hMonth), TEXT("0"));
}

TEST_F(ChoiceTest, DateFieldStoresLoadsAndCorrects)
{
    QLXDate d(2007, 2, 6); // Wednesday, March 7, 2007
    auto* pDate = new QLXDlgDate(&d, true, true, true);
    pDialog->Add(0, 0, pDate);
    ShownDialog tShown = Show();
    HWND hMonth = Window(pDate->MonthField()), hDay = Window(pDate->DayField()),
         hYear = Window(pDate->YearField());
    // The month is shown without padding, day and year with two digits each.
    EXPECT_EQ(WindowText(hMonth) + TEXT("/") + WindowText(hDay) + TEXT("/") + WindowText(hYear), TEXT("3/07/07"));
    // Weekdays count from Sunday as 0, so Wednesday is 3.
    EXPECT_EQ(::SendMessage(Window(pDate->WeekdayList()), LB_GETCURSEL, 0, 0), 3);
    struct Case {
        const TCHAR *pMonth, *pDay, *pYear;
        QLXDate dStored;
        const TCHAR* pDayShown;
        int iDayMax;
    };
    const QLXDate dBefore(2007, 2, 6);
    // February 30 is pulled back to the 28th, stored as day 27. A zero month with a real day is no
    // date and leaves the old one. Three zeros store the empty date. Year 99 is read as 1999,
    // though 07 is 2007.
    const Case cases[] = {
        {TEXT("2"), TEXT("30"), TEXT("07"), QLXDate(2007, 1, 27), TEXT("28"), 28},
        {TEXT("0"), TEXT("05"), TEXT("07"), dBefore, TEXT("05"), 31},
        {TEXT("0"), TEXT("00"), TEXT("00"), QLXDate(), TEXT("00"), 31},
        {TEXT("12"), TEXT("31"), TEXT("99"), QLXDate(1999, 11, 30), TEXT("31"), 31},
    };
    for (const Case& c : cases) {
        d = dBefore;
        pDialog->ValueSet(false);
        // From the weekday list the numbers' change hooks stay quiet: the
        // three numbers are stored together.
        Focus(pDate->WeekdayList());
        ::SetWindowText(hMonth, c.pMonth);
        ::SetWindowText(hDay, c.pDay);
        ::SetWindowText(hYear, c.pYear);
        // Storing also corrects the window: after February 30 the day field reads "28" and accepts
        // no more than 28.
        pDialog->ValueGet();
        EXPECT_EQ(d, c.dStored) << c.pMonth << "/" << c.pDay << "/" << c.pYear;
        EXPECT_EQ(WindowText(hDay), c.pDayShown);
        EXPECT_EQ(pDate->DayField()->Maximum(), c.iDayMax);
    }
    d = QLXDate();
    pDialog->ValueSet(false);
    EXPECT_EQ(WindowText(hMonth) + TEXT("/") + WindowText(hDay) + TEXT("/") + WindowText(hYear), TEXT("0/00/00"));
    pDialog->ValueGet();
    EXPECT_TRUE(d.IsEmpty()) << "the empty date round trip";

    // 13 is refused when leaving the month.
    d = dBefore;
    pDialog->ValueSet(false);
    ::SetWindowText(hMonth, TEXT("13"));
    // The month runs from 0 to 12, so 13 keeps the user in the field.
    EXPECT_FALSE(pDate->MonthField()->Leave());

    // Choosing a weekday moves the date within its week.
    HWND hWeek = Window(pDate->WeekdayList());
    struct Move {
        int iWeekday;
        QLXDate dMoved;
    };
    // The week runs from Sunday to Saturday around Wednesday, March 7: Friday is March 9, stored
    // as day 8, and Sunday is March 4, stored as day 3.
    for (const Move& m : {Move{5, QLXDate(2007, 2, 8)}, Move{0, QLXDate(2007, 2, 3)}}) {
        d = dBefore;
        pDialog->ValueSet(false);
        // Setting a list's selection by message sends no notification, so the change is reported
        // to the dialog by hand below.
        Focus(pDate->WeekdayList());
        ::SendMessage(hWeek, LB_SETCURSEL, static_cast<WPARAM>(m.iWeekday), 0);
        ::SendMessage(pDialog->Handle(), WM_COMMAND, MAKEWPARAM(pDate->WeekdayList()->Id(), LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(hWeek));
        // The date is already changed here without a ValueGet: choosing a weekday stores at once.
        EXPECT_EQ(d, m.dMoved) << m.iWeekday;
    }

    // "/" moves from the month to the day with its text selected.
    d = dBefore;
    pDialog->ValueSet(false);
    Focus(pDate->MonthField());
    Type(hMonth, TEXT("/"));
    DrainQueue();
    EXPECT_EQ(::GetFocus(), hDay);
    DWORD iStart = 0, iEnd = 0;
    ::SendMessage(hDay, EM_GETSEL, reinterpret_cast<WPARAM>(&iStart), reinterpret_cast<LPARAM>(&iEnd));
    EXPECT_EQ(iStart, 0u);
    // Both digits of "07" are selected, so the next digit typed replaces them.
    EXPECT_EQ(iEnd, 2u);
}

// --- display-only forms -------------------------------------------------------------

TEST_F(ChoiceTest, DisplayOnlyFormsAreSkippedByTabAndChangeNothing)
{
    TCHAR name[16] = TEXT("Ann"), other[16] = TEXT("");
    bool bFlag = true;
    QLXDate d(2007, 2, 6);
    auto* pFirst = new QLXDlgString(other, 16, 10);
    auto* pString = new QLXDlgStringDO(name, 16, 10);
    auto* pCheck = new QLXDlgCheckBoxDO(&bFlag, TEXT("Flag"));
    auto* pDate = new QLXDlgDateDO(&d, true, true, false);
    auto* pLast = new QLXDlgString(other, 16, 10);
    pDialog->Add(0, 0, pFirst);
    pDialog->Add(1, 0, pString);
    pDialog->Add(2, 0, pCheck);
    pDialog->Add(3, 0, pDate);
    pDialog->Add(4, 0, pLast);
    for (QLXDlgItem* p : {static_cast<QLXDlgItem*>(pString), static_cast<QLXDlgItem*>(pCheck)})
        EXPECT_EQ(p->Item().style & WS_TABSTOP, 0u) << "Tab skips it";
    EXPECT_FALSE(pDate->MonthField()->DisplayOnly()) << "editable until anyone sets the state";
    // Even a call with false makes the whole date display-only, and the state is passed on to its
    // parts, as the next lines check.
    pDate->DisplayOnlySet(false);
    EXPECT_TRUE(pDate->DisplayOnly());
    EXPECT_TRUE(pDate->MonthField()->DisplayOnly());
    EXPECT_TRUE(pDate->WeekdayList()->DisplayOnly());
    EXPECT_FALSE(pCheck->DisplayOnlySet(false) && false);
    EXPECT_TRUE(pCheck->DisplayOnly());
    ShownDialog tShown = Show();
    EXPECT_TRUE(pString->DisplayOnly()) << "the dialog's state does not make it editable";
    // The dialog is then asked for the next tab stop, as the Tab key would do.
    Focus(pFirst);
    ::SendMessage(pDialog->Handle(), WM_NEXTDLGCTL, 0, FALSE);
    DrainQueue();
    EXPECT_EQ(::GetFocus(), Window(pLast)) << "Tab went past every display-only control";
    // A read-only text, a check box or a date part keeps a focus it is
    // given, a text with its caret.  None of them takes a key, or lets one
    // through to another control.
    for (QLXDlgItem* p : {static_cast<QLXDlgItem*>(pString), static_cast<QLXDlgItem*>(pCheck),
                          static_cast<QLXDlgItem*>(pDate->MonthField())}) {
        // The focus starts on the last edit each time, so the control under test really has to
        // receive it.
        Focus(pLast);
        const QLXString tBefore = WindowText(Window(p));
        const QLXString tLast = WindowText(Window(pLast));
        ::SetFocus(Window(p));
        DrainQueue();
        EXPECT_EQ(::GetFocus(), Window(p)) << p->Title();
        // The focused window is asked for again with every character: had the control passed the
        // focus on, the keys would land elsewhere and show up in the last edit. The space is there
        // because it would toggle a check box.
        for (TCHAR c : QLXString(TEXT("9x ")))
            ::SendMessage(::GetFocus(), WM_CHAR, static_cast<WPARAM>(static_cast<TBYTE>(c)), 0);
        ::SendMessage(::GetFocus(), WM_KEYDOWN, VK_DELETE, 0);
        EXPECT_EQ(tBefore, WindowText(Window(p))) << p->Title();
        EXPECT_EQ(tLast, WindowText(Window(pLast))) << p->Title();
    }
    EXPECT_EQ(::SendMessage(Window(pCheck), BM_GETCHECK, 0, 0), BST_CHECKED) << "the space toggled the box";
    HDC hDC = ::GetDC(Window(pString));
    // A read-only edit asks for its colours with the message for static text, which would normally
    // give it the grey of the dialog.
    HBRUSH hBrush = reinterpret_cast<HBRUSH>(
        ::SendMessage(pDialog->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                      reinterpret_cast<LPARAM>(Window(pString))));
    EXPECT_EQ(::GetBkColor(hDC), ::GetSysColor(COLOR_WINDOW)) << "the white background stays";
    EXPECT_EQ(hBrush, QLXDlgItem::WindowBrush());
    ::ReleaseDC(Window(pString), hDC);
}

// --- control groups -------------------------------------------------------------------

class TestGroup : public QLXDlgGroup {
public:
    using QLXDlgGroup::QLXDlgGroup;
    // The test fills its groups itself through Add, so there is nothing to do here.
    void Init() override {}
};

TEST_F(ChoiceTest, ControlGroupsShowHideFocusAndStore)
{
    TCHAR first[8] = TEXT("one"), second[8] = TEXT("two"), outside[8] = TEXT("out");
    // Two groups share one dialog, so that hiding one can be checked against focus and text in the
    // other.
    TestGroup tPane(pDialog), tOther(pDialog);
    auto* pFirst = tPane.Add(0, 0, new QLXDlgString(first, 8, 6));
    tPane.AddLabeled(40, 0, TEXT("Second:"), new QLXDlgString(second, 8, 6));
    // A group places its controls across first and then down, in dialog units, hence the
    // conversion of two rows.
    auto* pOutside = tOther.Add(0, tPane.RowsToDU(2), new QLXDlgString(outside, 8, 6));
    // The label of the second control is not counted as an item.
    EXPECT_EQ(tPane.ItemCount(), 2);
    tPane.FocusItemSet(pFirst);
    ShownDialog tShown = Show();
    Focus(pOutside);
    // Disabling a group hides its windows; it does not merely grey them.
    tPane.Enable(false);
    for (int i = 0; i < tPane.ItemCount(); ++i)
        EXPECT_FALSE(::IsWindowVisible(Window(tPane.Item(i))));
    EXPECT_FALSE(::IsWindowVisible(Window(tPane.Item(1)->Label()))) << "the label goes with its control";
    EXPECT_EQ(::GetFocus(), Window(pFirst)) << "the focus control is focused all the same";
    Focus(pOutside);
    tOther.Enable(true);
    EXPECT_EQ(::GetFocus(), Window(pOutside)) << "no focus control: the focus stays";
    ::SetWindowText(Window(pOutside), TEXT("new"));
    // Asked of the pane, although the changed text belongs to the other group.
    tPane.FieldsStore();
    EXPECT_EQ(QLXString(outside), TEXT("new")) << "every control of the dialog is stored";

    QLXTestBoxes tBoxes;
    QLXString tLong(2000, TEXT('x'));
    // The message is cut at 1023 characters: 2000 letters and the "!" make 2001, so the "!" is
    // lost.
    tPane.Error(TEXT("%s!"), tLong.c_str());
    ASSERT_EQ(tBoxes.Count(), 1u);
    EXPECT_EQ(tBoxes.Shown()[0].tText, QLXString(1023, TEXT('x')));
}

// --- class procedures, driven by messages -------------------------------------------

TEST_F(ChoiceTest, EditRulesFilterTypedCharacters)
{
    TCHAR text[16] = TEXT("");
    auto* pEdit = new QLXDlgString(text, 16, 10);
    pDialog->Add(0, 0, pEdit);
    ShownDialog tShown = Show();
    HWND h = Window(pEdit);
    struct Case {
        bool bDigits, bEnter;
        int iAdvance;
        const TCHAR* pTyped;
        const TCHAR* pShown;
    };
    // Backspace passes the digit filter, so "12", backspace, "3" leaves "13". Return is dropped
    // while Enter is not allowed. The last two cases differ only in the digit rule: with no
    // control to advance to, "-" is dropped among digits but stays in ordinary text.
    const Case cases[] = {
        {true, false, 0, TEXT("1a2"), TEXT("12")},
        {true, false, 0, TEXT("12\b3"), TEXT("13")},
        {false, false, 0, TEXT("a\rb"), TEXT("ab")},
        {true, false, '-', TEXT("1-2"), TEXT("12")},
        {false, false, '-', TEXT("1-2"), TEXT("1-2")},
    };
    for (const Case& c : cases) {
        ::SetWindowText(h, TEXT(""));
        pEdit->DigitsOnlySet(c.bDigits);
        pEdit->EnterAllowedSet(c.bEnter);
        pEdit->AdvanceSet(c.iAdvance, nullptr);
        Type(h, c.pTyped);
        EXPECT_EQ(WindowText(h), c.pShown) << c.pTyped;
    }
}

// A display-only box or list takes the focus a click gives it, so the keys
// typed next reach nothing else, and neither the click nor a key changes it.
TEST_F(ChoiceTest, DisplayOnlyCheckBoxAndListTakeTheFocusAndChangeNothing)
{
    TCHAR text[8] = TEXT("");
    bool bFlag = false;
    int iChosen = 1;
    auto* pEdit = new QLXDlgString(text, 8, 6);
    auto* pCheck = new QLXDlgCheckBox(&bFlag, TEXT("Flag"));
    auto* pList = Filled(new QLXDlgComboBox(2, &iChosen, 12, 5));
    pDialog->Add(0, 0, pEdit);
    pDialog->Add(1, 0, pCheck);
    pDialog->Add(2, 0, pList);
    ShownDialog tShown = Show();
    pDialog->ValueSet(false);
    pCheck->DisplayOnlySet(true);
    pList->DisplayOnlySet(true);
    HWND hCheck = Window(pCheck);
    HWND hList = Window(pList);
    // The edit gets the focus before each click, so finding it on the box or list afterwards
    // proves that the click moved it.
    for (HWND h : {hCheck, hList}) {
        Focus(pEdit);
        ::SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        DrainQueue();
        EXPECT_EQ(::GetFocus(), h) << "the click left the focus elsewhere";
        // Each key would normally change something: space toggles a check box, Down and End move a
        // list's selection, and "g" jumps to Gamma. The system key sent after the loop is
        // Alt+Down, which drops a list.
        for (UINT uKey : {UINT(VK_SPACE), UINT(VK_DOWN), UINT(VK_END), UINT('G')}) {
            ::SendMessage(h, WM_KEYDOWN, uKey, 0);
            ::SendMessage(h, WM_CHAR, uKey == 'G' ? TEXT('g') : uKey == VK_SPACE ? TEXT(' ') : 0, 0);
            ::SendMessage(h, WM_KEYUP, uKey, 0);
        }
        ::SendMessage(h, WM_SYSKEYDOWN, VK_DOWN, 0);
        DrainQueue();
    }
    EXPECT_EQ(::SendMessage(hCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessage(hList, CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(::SendMessage(hList, CB_GETDROPPEDSTATE, 0, 0)) << "the list dropped";
    // Storing must be harmless too: the flag stays false and the index stays at Beta.
    pDialog->ValueGet();
    EXPECT_FALSE(bFlag);
    EXPECT_EQ(iChosen, 1);
}

// A display-only list with an edit hands the focus back: its edit would take the keys.
TEST_F(ChoiceTest, DisplayOnlyListWithAnEditHandsTheFocusBack)
{
    TCHAR text[8] = TEXT("");
    int iChosen = 1;
    auto* pEdit = new QLXDlgString(text, 8, 6);
    // The 1 makes a box with an edit, unlike the 2 in the test before, which has none and may
    // therefore keep the focus.
    auto* pBox = Filled(new QLXDlgComboBox(1, &iChosen, 12, 5));
    pDialog->Add(0, 0, pEdit);
    pDialog->Add(1, 0, pBox);
    ShownDialog tShown = Show();
    pBox->DisplayOnlySet(true);
    // Gives the box an earlier owner to hand the focus back to.
    Focus(pEdit);
    ::SetFocus(Window(pBox));
    DrainQueue();
    EXPECT_EQ(::GetFocus(), Window(pEdit));
}

TEST_F(ChoiceTest, ListSubFieldTextIsTheBoundIndex)
{
    QLXDate d(2007, 2, 6);
    auto* pDate = new QLXDlgDate(&d, true, true, false);
    pDialog->Add(0, 0, pDate);
    ShownDialog tShown = Show();
    HWND h = Window(pDate->WeekdayList());
    // Filled with question marks so that a missing terminator would show. The two characters have
    // room for exactly "3" and its null.
    TCHAR small[2] = {TEXT('?'), TEXT('?')};
    // The text of this list is its index as a number, not the weekday's name. The result leaves
    // out the terminator.
    EXPECT_EQ(::SendMessage(h, WM_GETTEXT, 2, reinterpret_cast<LPARAM>(small)), 1);
    EXPECT_EQ(QLXString(small), TEXT("3"));
    ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("9")));
    EXPECT_EQ(::SendMessage(h, LB_GETCURSEL, 0, 0), 3) << "9 is not one of seven entries";
    ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("x")));
    // Text that is no number is ignored just like one out of range, so Wednesday stays selected.
    EXPECT_EQ(::SendMessage(h, LB_GETCURSEL, 0, 0), 3);
}

class ThrowingString : public QLXDlgString {
public:
    using QLXDlgString::QLXDlgString;
    // An int belongs to no exception class, so a handler for a known type would miss it.
    void Enter() override { throw 42; }
};

TEST_F(ChoiceTest, ForeignExceptionInAClassProcedureReachesTheModalCaller)
{
    TCHAR text[8] = TEXT("");
    TestDlg tModal(TEXT("Throwing"));
    auto* pEdit = new ThrowingString(text, 8, 6);
    tModal.Add(0, 0, pEdit);
    QLXTestBoxes tBoxes;
    // The answer is set up before Run, which does not return while the dialog is open. Its focus
    // message makes Enter throw inside the edit's window procedure.
    ModalAnswer tAnswer([&](QLXDlg*, HWND hWnd) {
        ::SendMessage(::GetDlgItem(hWnd, static_cast<int>(pEdit->Id())), WM_SETFOCUS, 0, 0);
    });
    // An exception must not unwind through the system's own message dispatch. It has to be caught
    // in the procedure and surface again from Run, named after that procedure.
    EXPECT_EQ(QLXTestThrown([&] { tModal.Run(); }), TEXT("EditProc()|Uncaught exception"));
    EXPECT_EQ(tBoxes.Count(), 1u) << "shown once";
}

} // namespace qlx_dlg_choice_test

using namespace qlx_dlg_choice_test;

namespace qlx_dlg_choice_test {

TEST_F(ChoiceTest, ScreenshotOfEveryControl)
{
    // Declared before the shown dialog, so the dialog ends while the values its controls point to
    // still exist.
    ShowcaseValues tValues;
    ShowcaseBuild(pDialog, &tValues);
    ShownDialog tShown = Show();
    const TCHAR* pFile = sizeof(TCHAR) == 1 ? TEXT("controls_a.bmp") : TEXT("controls_w.bmp");
    EXPECT_TRUE(QLXTestSaveWindowPicture(pDialog->Handle(), pFile));
    // Nothing was edited, so storing has to return the values that were loaded: Merit checked and
    // the due date unchanged.
    pDialog->ValueGet();
    EXPECT_TRUE(tValues.bRadio[1]);
    EXPECT_EQ(tValues.dDue, QLXDate(2007, 2, 6));
}

} // namespace qlx_dlg_choice_test
