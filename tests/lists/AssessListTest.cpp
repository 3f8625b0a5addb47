// The value cell editors over a small list of the list base: what each key
// does with course maxima 3 and 4, pastes, the commit step (unchanged,
// changed, emptied, cut to 100, values that do not fit shown as text),
// ALT+digit handed to the list only after the editor's message returned,
// the Grade Mass Entry dialog answered through the modal seam, and the
// column guard, a commit that fails, and the font a drawn row leaves.
#include <windowsx.h>

#include "framework/ui/QLXDlgButton.h"
#include "lists/AssessList.h"
#include "lists/LUMListView.h"
#include "model/LUMTRAKCourse.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"

using namespace qlxui;

namespace lumlisttest {

// Selects the editor that EditorMake builds; Failing is a digit editor with a Store that throws.
enum class Kind { Digit, Percent, Grade, Failing };

// A digit editor whose store fails, as a full course or a lost record would.
class FailingAssess : public AssessList {
public:
    using AssessList::AssessList;

protected:
    // Throws before anything is written, so the cell's raw word must remain as it was.
    void Store(uint32_t) override { throw new QLXFatalError(TEXT("FailingAssess::Store()"), TEXT("Store refused")); }
};

class ReadOnlyCourse : public LUMTRAKCourse {
public:
    explicit ReadOnlyCourse(bool bOn) : LUMTRAKCourse(TEXT("lists.lum")) { bReadOnly = bOn ? 1 : 0; }
};

// Rows of values edited by one kind of editor.
class ValueList : public LUMListView {
public:
    using QLXDlgListView::DrawRow;
    ValueList(Kind e, LUMTRAKCourse* p) : LUMListView(40, 10, TEXT("ValueList")), eKind(e), pCourse(p)
    {
        // Both vectors are filled whatever the kind, so a test can set the same row in each
        // without asking which one is in use. Editors hold the address of an element, so the
        // vectors must not grow while an editor is open.
        for (uint32_t i = 0; i < 6; ++i) {
            vAssess.emplace_back(i, 0);
            vGrade.emplace_back(i, 0);
        }
    }
    // Needs the list's window, so it is called once the dialog is up and not from the constructor.
    void Fill()
    {
        ColAppend(TEXT("Row"));
        ColAppend(TEXT("Value"));
        {
            // Changing a width raises the header notifications that the guard refuses, so it is
            // lifted for these two calls and set again when the block ends.
            LUMColumnGuardOff tOff;
            ColWidthSet(0, 90);
            ColWidthSet(1, 60);
        }
        for (int i = 0; i < 6; ++i)
            ItemAppend(i);
    }
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int) override
    {
        // The caller's buffer for this column must hold 4096 characters. The value column is left
        // empty, since the tests read values from the editor or the vectors.
        QLXFormat(ppText[0], 4096, TEXT("Row %d"), static_cast<int>(iData));
        ppText[1][0] = 0;
        return ppText;
    }
    // The row's item data is its index, so a commit writes straight into vAssess or vGrade, where
    // the test reads it back.
    QLXDlgListViewField* EditorMake(int, LPARAM iData, const RECT& rCell) override
    {
        const size_t i = static_cast<size_t>(iData);
        switch (eKind) {
        case Kind::Digit:
            return new AssessList(this, rCell, &vAssess[i], pCourse);
        case Kind::Percent:
            return new AssessListG(this, rCell, &vAssess[i], pCourse);
        case Kind::Failing:
            return new FailingAssess(this, rCell, &vAssess[i], pCourse);
        default:
            return new AssessListGrade(this, rCell, &vGrade[i], pCourse);
        }
    }
    int MassEntry(const QLXMesg& rMsg) override
    {
        // Copies the message and notes which editor is open at that moment, so a test can tell
        // whether the call came before or after an editor was replaced.
        vMass.push_back(rMsg);
        vFieldAtMass.push_back(pField);
        return 0;
    }
    int MassEntryValue(int iValue) override
    {
        vMassValue.push_back(iValue);
        return 0;
    }
    // Row 1 alone is bold, so drawing rows 1 and 2 covers both fonts.
    bool BoldRow(LPARAM iData) override { return iData == 1; }

    Kind eKind;
    LUMTRAKCourse* pCourse;
    std::vector<LUMTRAKAssess> vAssess;
    std::vector<LUMTRAKGrade> vGrade;
    std::vector<QLXMesg> vMass;
    // For comparison only: an editor may have been deleted since its pointer was stored.
    std::vector<QLXDlgListViewField*> vFieldAtMass;
    std::vector<int> vMassValue;
};

// The value list in a small dialog over the real main window, one per Open.
class EditorTest : public dlgshelltest::MainWindowFixture {
protected:
    // Runs fBody once the main window is up, then closes it.
    void InMain(const std::function<void()>& fBody)
    {
        DlgLUMTRAK main;
        // The global points at a local object, so it is cleared again before main goes out of
        // scope.
        pDlgLUMTRAK = &main;
        // Has to be in place before Run, which does not return until the window closes. The body
        // therefore runs inside the main window's modal loop, and the WM_CLOSE after it lets Run
        // return.
        ModalAnswer outer([&](QLXDlg*, HWND hWnd) {
            fBody();
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        main.Run();
        pDlgLUMTRAK = nullptr;
    }
    // Shows the list of one kind of editor and runs fBody while it is up.
    void WithList(Kind e, uint32_t uMax, bool bReadOnly, const std::function<void()>& fBody)
    {
        // Replaces the course of the previous call, whose dialog has already gone, so no living
        // list still points at the old one.
        pCourse = std::make_unique<ReadOnlyCourse>(bReadOnly);
        // The highest digit the digit editor accepts: with 3, the key 3 is typed and 4 is
        // swallowed.
        pCourse->heading.uAcadLevelCount = uMax;
        TestDlg dlg(TEXT("Assess"));
        pList = new ValueList(e, pCourse.get());
        dlg.Add(0, 0, pList);
        ModalAnswer inner([&](QLXDlg* p, HWND hWnd) {
            // The answer can be called for a dialog other than the list's own, which must not be
            // filled or ended here.
            if (p != &dlg)
                return;
            pList->Fill();
            // Lets messages posted while filling run out before the body starts counting or
            // selecting.
            DrainQueue();
            fBody();
            // Closes the editor while the list and its dialog still have their windows.
            pList->EditClose();
            dlg.EndDialog(hWnd, 0);
        });
        dlg.Run();
        pList = nullptr;
    }

    // Asked anew for each message, because moving to another row replaces the editor and its
    // handle. Null when no editor is open.
    HWND Editor() { return pList->Field() != nullptr ? pList->Field()->Handle() : nullptr; }
    // Selecting a row opens its editor. The assertion leaves only this helper when it fails, not
    // the test that called it.
    void Edit(int iRow)
    {
        pList->ItemSelect(iRow);
        DrainQueue();
        ASSERT_NE(Editor(), nullptr);
    }
    // Key down, character, key up of one key, the old text selected.
    void Press(TCHAR c)
    {
        ::SendMessage(Editor(), EM_SETSEL, 0, -1);
        ::SendMessage(Editor(), WM_KEYDOWN, c, 0);
        ::SendMessage(Editor(), WM_CHAR, c, 0);
        ::SendMessage(Editor(), WM_KEYUP, c, 0xC0000001);
    }
    // Bit 29 of lParam, 0x20000000, marks ALT as held. Messages sent directly skip
    // TranslateMessage, so no WM_SYSCHAR follows and the key-down alone must trigger the action.
    void Alt(TCHAR c)
    {
        ::SendMessage(Editor(), WM_SYSKEYDOWN, c, 0x20000000);
        ::SendMessage(Editor(), WM_SYSKEYUP, c, 0xE0000001);
    }
    // Leaves the row: the commit step runs.
    void Leave() { pList->ItemSelectNone(); }
    static void Clipboard(const TCHAR* pText)
    {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        if (pText != nullptr) {
            // Size in bytes with the ending zero: "34" takes (2 + 1) * 2 = 6 with wide characters,
            // which CF_UNICODETEXT requires.
            const size_t n = (lstrlen(pText) + 1) * sizeof(TCHAR);
            // The clipboard needs a movable block and owns it after SetClipboardData, so it is not
            // freed here.
            HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
            std::memcpy(::GlobalLock(h), pText, n);
            ::GlobalUnlock(h);
            ::SetClipboardData(CF_UNICODETEXT, h);
        } else {
            // Puts something other than text on the clipboard, which differs from an empty string:
            // a paste then finds no text format at all.
            HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, 4);
            ::SetClipboardData(CF_PRIVATEFIRST, h);
        }
        ::CloseClipboard();
    }

    std::unique_ptr<ReadOnlyCourse> pCourse;
    ValueList* pList = nullptr;
};

TEST_F(EditorTest, EachKeyIsTypedSwallowedOrHandedToMassEntry)
{
    enum Does { Typed, Swallowed, Mass, Dialog, PassedOn };
    struct Row {
        Kind eKind;
        uint32_t uMax;
        bool bAlt;
        TCHAR cKey;
        Does eDoes;
    } rows[] = {
        {Kind::Digit, 3, false, TEXT('0'), Typed},     {Kind::Digit, 3, false, TEXT('3'), Typed},
        {Kind::Digit, 3, false, TEXT('4'), Swallowed}, {Kind::Digit, 3, false, TEXT('9'), Swallowed},
        {Kind::Digit, 3, false, TEXT('A'), Swallowed}, {Kind::Digit, 4, false, TEXT('4'), Typed},
        {Kind::Digit, 4, false, TEXT('5'), Swallowed}, {Kind::Digit, 3, true, TEXT('3'), Mass},
        {Kind::Digit, 3, true, TEXT('4'), Swallowed},  {Kind::Digit, 4, true, TEXT('4'), Mass},
        {Kind::Digit, 4, true, TEXT('7'), Swallowed},  {Kind::Digit, 4, true, TEXT('X'), PassedOn},
        {Kind::Percent, 3, false, TEXT('9'), Typed},   {Kind::Percent, 3, false, TEXT('Q'), Swallowed},
        {Kind::Percent, 3, true, TEXT('7'), Dialog},   {Kind::Grade, 4, false, TEXT('8'), Typed},
        {Kind::Grade, 4, false, TEXT('Z'), Swallowed}, {Kind::Grade, 4, true, TEXT('5'), Dialog},
    };
    InMain([&] {
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(r.eKind) << " max " << r.uMax << " alt " << r.bAlt
                                        << " key " << static_cast<char>(r.cKey));
        // Each row gets a fresh list, so vMass and vMassValue start empty.
        WithList(r.eKind, r.uMax, false, [&] {
        // The starting text is "1", a key that no row presses, so a typed key can be told from an
        // unchanged cell.
        pList->vAssess[2].ValueSetRaw(1);
        pList->vGrade[2].ValueSetRaw(1);
        Edit(2);
        int iDialogs = 0;
        // Ends up with the text of the focused control, because the caption read first is
        // overwritten. The digit pressed with ALT should already stand there.
        TCHAR cDialogText[8] = {};
        {
            ModalAnswer answer([&](QLXDlg* pShown, HWND hWnd) {
                ++iDialogs;
                ::GetWindowText(hWnd, cDialogText, 8);
                ::GetWindowText(::GetFocus(), cDialogText, 8);
                // Ends with 0, the cancelled result, so no value may reach MassEntryValue.
                pShown->EndDialog(hWnd, 0);
            });
            if (r.bAlt)
                Alt(r.cKey);
            else
                Press(r.cKey);
            // Checked before the queue is drained: the editor only posts the request, so the list
            // cannot replace the editor while that editor is still handling its key.
            EXPECT_TRUE(pList->vMass.empty()) << "nothing reaches the list inside the editor's message";
            // Stays inside the scope of answer, so a dialog opened by a posted message is answered
            // and does not wait for a user.
            DrainQueue();
        }
        const QLXString tText = WindowText(Editor());
        const QLXString tKey(1, r.cKey);
        // Press selects the old text, so a typed key replaces "1" instead of being added to it.
        EXPECT_EQ(tText, r.eDoes == Typed ? tKey : QLXString(TEXT("1")));
        EXPECT_EQ(pList->vMass.size(), r.eDoes == Mass ? 1u : 0u);
        if (r.eDoes == Mass) {
            // The list receives the original key message: ALT+3 with maximum 3 arrives as
            // WM_SYSKEYDOWN with '3', while ALT+4 sends nothing.
            EXPECT_EQ(pList->vMass[0].uMsg, static_cast<UINT>(WM_SYSKEYDOWN));
            EXPECT_EQ(pList->vMass[0].wParam, static_cast<WPARAM>(r.cKey));
        }
        EXPECT_EQ(iDialogs, r.eDoes == Dialog ? 1 : 0);
        if (r.eDoes == Dialog) {
            EXPECT_EQ(QLXString(cDialogText), tKey);
        }
        EXPECT_TRUE(pList->vMassValue.empty()) << "a cancelled dialog enters nothing";
        });
    }
    });
}

TEST_F(EditorTest, ReadOnlyCourseLetsAltThroughInTheGradeEditor)
{
    InMain([&] {
    WithList(Kind::Grade, 4, true, [&] {
    Edit(1);
    int iDialogs = 0;
    ModalAnswer answer([&](QLXDlg* p, HWND h) {
        ++iDialogs;
        p->EndDialog(h, 0);
    });
    // In a writable course the same key opens the dialog for this editor; here no dialog may
    // appear and the stored 0 stays on show.
    Alt(TEXT('5'));
    DrainQueue();
    EXPECT_EQ(iDialogs, 0);
    EXPECT_EQ(WindowText(Editor()), TEXT("0"));
    });
    });
}

TEST_F(EditorTest, GradeMassEntryHandsTheAcceptedNumberToTheList)
{
    InMain([&] {
    // One number within the percent range and one above it: 150 must arrive as 150, not as 100.
    for (const TCHAR* pTyped : {TEXT("95"), TEXT("150")}) {
        WithList(Kind::Percent, 4, false, [&] {
        Edit(0);
        ModalAnswer answer([&](QLXDlg* p, HWND) {
            ::SetWindowText(::GetFocus(), pTyped);
            // Accepts through the real button, found by its result of 1, so the dialog's own
            // reading of the field is tested. The digit from ALT+9 has been replaced by then.
            for (QLXDlgItem* pItem : p->Items())
                if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(pItem); b != nullptr && b->Result() == 1) {
                    // Leaves the loop at once, since the click ends the dialog whose items are
                    // being walked.
                    b->Click();
                    break;
                }
        });
        Alt(TEXT('9'));
        DrainQueue();
        ASSERT_EQ(pList->vMassValue.size(), 1u) << QLXTestNarrow(pTyped);
        EXPECT_EQ(pList->vMassValue[0], std::stoi(pTyped)) << "the list clamps, the dialog does not";
        });
    }
    });
}

TEST_F(EditorTest, PastesPassOnlyDigitsThatFitTheCell)
{
    struct Row {
        Kind eKind;
        const TCHAR* pClip;  // null: no text on the clipboard
        // A paste is taken whole or refused whole. With maximum 4, "34" is too long for a digit
        // cell although both digits are allowed; a grade takes the five digits of "12345" but does
        // not cut "123456", nor does it pick the 8 out of "8x".
        bool bPasted;
    } rows[] = {
        {Kind::Digit, TEXT("3"), true},      {Kind::Digit, TEXT("5"), false},    {Kind::Digit, TEXT("34"), false},
        {Kind::Digit, TEXT(""), false},      {Kind::Digit, TEXT("word"), false}, {Kind::Digit, nullptr, false},
        {Kind::Percent, TEXT("34"), true},   {Kind::Percent, TEXT("word"), false}, {Kind::Percent, TEXT(""), false},
        {Kind::Grade, TEXT("12345"), true},  {Kind::Grade, TEXT("123456"), false}, {Kind::Grade, TEXT("8x"), false},
    };
    InMain([&] {
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(r.eKind) << " "
                                        << (r.pClip != nullptr ? QLXTestNarrow(r.pClip) : std::string("(none)")));
        WithList(r.eKind, 4, false, [&] {
        pList->vAssess[0].ValueSetRaw(1);
        pList->vGrade[0].ValueSetRaw(1);
        Edit(0);
        Clipboard(r.pClip);
        ::SendMessage(Editor(), EM_SETSEL, 0, -1);
        ::SendMessage(Editor(), WM_PASTE, 0, 0);
        // The whole text was selected, so a refusal must come before the selection is removed, or
        // "1" would be lost. The row with a null pClip expects no paste, so no string is built
        // from null.
        EXPECT_EQ(WindowText(Editor()), r.bPasted ? QLXString(r.pClip) : QLXString(TEXT("1")));
        });
    }
    });
}

TEST_F(EditorTest, CommitWritesOnlyWhatTheUserChanged)
{
    const uint32_t kEx = LUMTRAKGrade::ValueEx(), kNG = LUMTRAKGrade::ValueNG();
    struct Row {
        Kind eKind;
        uint32_t uStored;   // raw word before
        const TCHAR* pShown;
        const TCHAR* pTyped; // null: left untouched
        // A changed value carries an extra bit, 0x80 for assessments and 0x80000000 for grades.
        // Typing 3 over 2 gives 3 | 0x80 = 131, and 250 percent is cut to 100 and stored as 228.
        // Retyping 2, or emptying a cell that holds 0, changes no value and sets no bit.
        uint32_t uAfter;    // raw word after
    } rows[] = {
        {Kind::Digit, 2, TEXT("2"), nullptr, 2},
        {Kind::Digit, 2, TEXT("2"), TEXT("2"), 2},
        {Kind::Digit, 2, TEXT("2"), TEXT("3"), 3 | 0x80},
        {Kind::Digit, 2, TEXT("2"), TEXT(""), 0 | 0x80},
        {Kind::Digit, 0, TEXT("0"), TEXT(""), 0},
        {Kind::Digit, 12, TEXT("12"), nullptr, 12},
        {Kind::Digit, 12, TEXT("12"), TEXT("1"), 1 | 0x80},
        {Kind::Percent, 85, TEXT("85"), nullptr, 85},
        {Kind::Percent, 85, TEXT("85"), TEXT("250"), 100 | 0x80},
        {Kind::Percent, 85, TEXT("85"), TEXT(""), 0 | 0x80},
        {Kind::Grade, 7, TEXT("7"), TEXT("12345"), 12345 | 0x80000000},
        {Kind::Grade, kEx, TEXT("Ex"), nullptr, kEx},
        {Kind::Grade, kNG, TEXT("NG"), nullptr, kNG},
        {Kind::Grade, 123456, TEXT("123456"), nullptr, 123456},
        {Kind::Grade, kNG, TEXT("NG"), TEXT("90"), 90 | 0x80000000},
    };
    InMain([&] {
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(r.eKind) << " " << r.uStored << " typed "
                                        << (r.pTyped != nullptr ? QLXTestNarrow(r.pTyped) : std::string("-")));
        WithList(r.eKind, 4, false, [&] {
        // Set before Edit, because the editor takes its text from the value when it opens.
        pList->vAssess[4].ValueSetRaw(r.uStored);
        pList->vGrade[4].ValueSetRaw(r.uStored);
        Edit(4);
        EXPECT_EQ(WindowText(Editor()), QLXString(r.pShown));
        // Null leaves the cell untouched, while an empty string clears it and types nothing; the
        // two give different results for a stored 2.
        if (r.pTyped != nullptr) {
            ::SendMessage(Editor(), EM_SETSEL, 0, -1);
            ::SendMessage(Editor(), WM_CLEAR, 0, 0);
            // Sent one character at a time, so each passes the editor's key filter. That filter
            // lets "250" through, and the limit of 100 is applied at the commit.
            for (const TCHAR* p = r.pTyped; *p != 0; ++p)
                ::SendMessage(Editor(), WM_CHAR, *p, 0);
        }
        // Walking on to the next row commits.
        pList->ItemSelect(5);
        DrainQueue();
        const uint32_t uAfter = r.eKind == Kind::Grade ? pList->vGrade[4].ValueRaw() : pList->vAssess[4].ValueRaw();
        EXPECT_EQ(uAfter, r.uAfter);
        // The commit must not hold up the move: the editor is now on the next row.
        EXPECT_EQ(pList->FieldItem(), 5);
        });
    }
    });
}

TEST_F(EditorTest, ColumnDragIsRefusedWhileTheGuardIsSet)
{
    InMain([&] {
    WithList(Kind::Digit, 4, false, [&] {
    struct Row {
        UINT uCode;
        bool bGuard;
        bool bHandled;
        // Value returned to the header control, where nonzero refuses the change. Refusals apply
        // to starting, tracking and changing; notifications about something already done return 0.
        LRESULT r;
    } rows[] = {
        {HDN_BEGINTRACKW, true, true, 1},   {HDN_TRACKW, true, true, 1},      {HDN_ITEMCHANGINGW, true, true, 1},
        {HDN_BEGINTRACKW, false, false, 0}, {HDN_ENDTRACKW, true, true, 0},    {HDN_DIVIDERDBLCLICKW, false, true, 0},
        {HDN_ITEMCHANGEDW, true, true, 0},  {NM_CLICK, true, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.uCode << " guard " << r.bGuard);
        // Lifts the guard for one pass only, as the pointer's destructor sets it again before the
        // next row.
        std::unique_ptr<LUMColumnGuardOff> pOff;
        if (!r.bGuard)
            pOff = std::make_unique<LUMColumnGuardOff>();
        NMHEADER tHeader{};
        tHeader.hdr.code = r.uCode;
        // Starts as the opposite of what is expected, so the check also fails if
        // HeaderNotification leaves it unwritten.
        bool bHandled = !r.bHandled;
        EXPECT_EQ(pList->HeaderNotification(&tHeader, &bHandled), r.r);
        EXPECT_EQ(bHandled, r.bHandled);
    }
    // Each lift has ended by now, so the guard must be back on.
    EXPECT_TRUE(bLUMListColumnGuard);
    });
    });
}

} // namespace lumlisttest

namespace lumlisttest {

TEST_F(EditorTest, AltDigitWhileTheEditorIsReplacedReachesTheList)
{
    InMain([&] {
        WithList(Kind::Digit, 4, false, [&] {
            Edit(1);
            Alt(TEXT('2'));
            // The editor that posted is committed and deleted before the post arrives.
            pList->ItemSelect(3);
            EXPECT_EQ(pList->FieldItem(), 3);
            DrainQueue();
            // The request survives the deletion of the editor that made it; a message posted to
            // that editor's own window would have been lost.
            ASSERT_EQ(pList->vMass.size(), 1u);
            // The editor open on arrival is the one of row 3, not the one on row 1 where ALT+2 was
            // pressed.
            EXPECT_EQ(pList->vFieldAtMass[0], pList->Field());
            EXPECT_EQ(pList->FieldItem(), 3);
        });
    });
}

} // namespace lumlisttest

namespace lumlisttest {

TEST_F(EditorTest, AFailedCommitIsShownOnceAndTheListGoesOn)
{
    InMain([&] {
        WithList(Kind::Failing, 4, false, [&] {
            pList->vAssess[2].ValueSetRaw(1);
            Edit(2);
            // Changes 1 to 3, because an unchanged cell would not call Store.
            Press(TEXT('3'));
            // Set up just before the move, so it counts the box of the failed commit.
            QLXTestBoxes boxes;
            pList->ItemSelect(4);
            DrainQueue();
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_NE(boxes.Shown()[0].tText.find(TEXT("Store refused")), QLXString::npos);
            // Still the plain 1, without the 0x80 bit of a changed value.
            EXPECT_EQ(pList->vAssess[2].ValueRaw(), 1u) << "the value stays as it was";
            EXPECT_EQ(pList->FieldItem(), 4);
            // The failure does not block the list: row 4 gets a working editor.
            ASSERT_NE(Editor(), nullptr);
            // Leaving an unchanged cell stores nothing, so nothing fails.
            pList->ItemSelect(5);
            DrainQueue();
            EXPECT_EQ(boxes.Count(), 1u);
        });
    });
}

// A drawn row leaves the drawing context with the font it came with, the
// bold row's font included.
TEST_F(EditorTest, DrawingARowGivesTheContextItsFontBack)
{
    InMain([&] {
        WithList(Kind::Digit, 4, false, [&] {
            HDC hDC = ::CreateCompatibleDC(nullptr);
            HDC hScreen = ::GetDC(nullptr);
            // A new memory context holds a monochrome bitmap, so compatibility is taken from the
            // screen to get a colour one.
            HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 200, 20);
            ::ReleaseDC(nullptr, hScreen);
            // The old bitmap goes back in before cleanup, since a bitmap still selected into a
            // context cannot be deleted.
            HGDIOBJ hBitmapWas = ::SelectObject(hDC, hBitmap);
            // A stock font serves as the marker, as it needs no deletion and its handle can be
            // compared afterwards.
            HGDIOBJ hFont = ::GetStockObject(ANSI_FIXED_FONT);
            HGDIOBJ hFontWas = ::SelectObject(hDC, hFont);
            for (const UINT uRow : {1u, 2u}) {
                SCOPED_TRACE(uRow);
                // Zeroed, so the row is drawn without the selected or focus state.
                DRAWITEMSTRUCT tDraw{};
                tDraw.CtlType = ODT_LISTVIEW;
                tDraw.itemAction = ODA_DRAWENTIRE;
                tDraw.itemID = uRow;
                tDraw.hwndItem = pList->Handle();
                tDraw.hDC = hDC;
                // 150 is the sum of the column widths 90 and 60, and 18 fits the bitmap's height
                // of 20.
                tDraw.rcItem = RECT{0, 0, 150, 18};
                pList->DrawRow(&tDraw);
                // Checked after each row, because a font left behind by the bold row would become
                // the starting font of the next one.
                EXPECT_EQ(::GetCurrentObject(hDC, OBJ_FONT), hFont);
            }
            ::SelectObject(hDC, hFontWas);
            ::SelectObject(hDC, hBitmapWas);
            ::DeleteObject(hBitmap);
            ::DeleteDC(hDC);
        });
    });
}

// The user's drag of a column divider on the list's own header is refused
// while the guard is set, and moves the divider once code lifted it.
TEST_F(EditorTest, DraggingAColumnDividerIsRefused)
{
    InMain([&] {
        WithList(Kind::Digit, 4, false, [&] {
            HWND hHeader = ListView_GetHeader(pList->Handle());
            ASSERT_NE(hHeader, nullptr);
            for (const bool bGuard : {true, false}) {
                SCOPED_TRACE(bGuard);
                std::unique_ptr<LUMColumnGuardOff> pOff;
                if (!bGuard)
                    pOff = std::make_unique<LUMColumnGuardOff>();
                // Measured anew on each pass, so the comparison covers that pass's drag alone.
                const int iBefore = ListView_GetColumnWidth(pList->Handle(), 0);
                RECT r{};
                // The rectangle is in the header's own coordinates, as the mouse messages are. The
                // button goes down one pixel inside the right edge, where the divider can be
                // grabbed, and the drag then runs 31 pixels to the right.
                Header_GetItemRect(hHeader, 0, &r);
                const int y = (r.top + r.bottom) / 2;
                ::SendMessage(hHeader, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 1, y));
                ::SendMessage(hHeader, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 30, y));
                ::SendMessage(hHeader, WM_LBUTTONUP, 0, MAKELPARAM(r.right + 30, y));
                DrainQueue();
                const int iAfter = ListView_GetColumnWidth(pList->Handle(), 0);
                // With the guard set, the refusal when tracking begins keeps the drag from
                // starting. Without it, only growth is checked, not an exact width.
                if (bGuard)
                    EXPECT_EQ(iAfter, iBefore);
                else
                    EXPECT_GT(iAfter, iBefore) << "the drag reached the header";
            }
        });
    });
}

} // namespace lumlisttest
