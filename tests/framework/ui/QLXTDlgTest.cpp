/*
 * Runs a tabbed property sheet for real and checks which pages are validated and stored, how pages
 * are added and removed, and how failures leave it. Run() blocks until the sheet closes, so each
 * test first sets up a ModalAnswer whose callback works the open sheet through property sheet
 * messages and then ends it. Handles, counts and sizes needed later are saved in locals inside the
 * callback, since the windows are gone once Run() returns. The pages count their own calls and
 * keep their text in a buffer, which shows afterwards whether an edit was stored.
 */
#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXTDlg.h"

#include <commctrl.h>
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlxt_dlg_test {

class TDlgTest : public UiTest {};

// A page with one edit bound to its own buffer; counts what the sheet asks of it.
class TestPage : public QLXDlg {
public:
    TestPage(const TCHAR* pTitle, const TCHAR* pValue, short cx = 60) : QLXDlg(pTitle), iWidth(cx)
    {
        // There is no length check: pValue must fit in text, at most 63 characters and the
        // terminator.
        _tcscpy(text, pValue);
    }
    // Adds the edit first and then whatever fAdd brings, so fAdd must be set before the sheet
    // runs.
    void Init() override
    {
        ++iInits;
        pEdit = new TestEdit(text, QLXCount(text), iWidth);
        Add(0, 0, pEdit);
        if (fAdd)
            fAdd(this);
    }
    // Counts the call and leaves the work to the base class; storing is what moves the edit's
    // content into text.
    void ValueGet() override
    {
        ++iStores;
        QLXDlg::ValueGet();
    }
    bool Validate(bool bShow) override
    {
        ++iValidates;
        return QLXDlg::Validate(bShow);
    }
    // Changes the control alone, as a user typing would; text keeps its old value until the page
    // is stored. The edit's window must exist, so a page has to have been shown first.
    void EditTextSet(const TCHAR* p) { ::SetWindowText(pEdit->Handle(), p); }

    TCHAR text[64] = {};
    short iWidth;
    TestEdit* pEdit = nullptr;
    int iInits = 0, iStores = 0, iValidates = 0;
    std::function<void(TestPage*)> fAdd;
};

// A sheet with two pages attached. The members are initialised in the order they are declared, so
// sheet must stay above the pages that attach to it.
struct Sheet {
    QLXTDlg sheet{TEXT("Sheet Test")};
    TestPage* pOne = static_cast<TestPage*>(sheet.PageAttach(new TestPage(TEXT("One"), TEXT("first"))));
    TestPage* pTwo = static_cast<TestPage*>(sheet.PageAttach(new TestPage(TEXT("Two"), TEXT("second"))));
};

// Gives the window of the page in front, which lets a test see whether a page change was carried
// out or refused.
HWND CurrentPage(HWND hFrame)
{
    return reinterpret_cast<HWND>(::SendMessage(hFrame, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void Press(HWND hFrame, int iButton)
{
    ::SendMessage(hFrame, PSM_PRESSBUTTON, static_cast<WPARAM>(iButton), 0);
}

void Select(HWND hFrame, int iPage)
{
    ::SendMessage(hFrame, PSM_SETCURSEL, static_cast<WPARAM>(iPage), 0);
}

// Counts the tabs in the sheet's own tab control, so it reports what the user sees and not the
// sheet's list of pages.
int PageCount(HWND hFrame)
{
    HWND hTabs = reinterpret_cast<HWND>(::SendMessage(hFrame, PSM_GETTABCONTROL, 0, 0));
    return static_cast<int>(::SendMessage(hTabs, TCM_GETITEMCOUNT, 0, 0));
}

// A control that takes the focus back as soon as it loses it.
LRESULT CALLBACK KeepFocus(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    // The message is swallowed, so the edit's own handling of the loss never runs while this
    // subclass is in place.
    if (uMsg == WM_KILLFOCUS) {
        ::SetFocus(hWnd);
        return 0;
    }
    return ::DefSubclassProc(hWnd, uMsg, wParam, lParam);
}

} // namespace qlxt_dlg_test

using namespace qlxt_dlg_test;

TEST_F(TDlgTest, OnlyPagesShownAreValidatedAndStored)
{
    struct Case {
        bool bVisitTwo;
        bool bTwoStored;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        Sheet s;
        // Taken before the run and compared after it: the count must come back to the same value,
        // whatever it was at the start.
        const int iWatchdog = QLXDlgWatchdogCount();
        QLXDlg* pHooked = nullptr;
        HWND hFrame = nullptr;
        // Must exist before Run(), which doesn't return until this callback has pressed a button.
        ModalAnswer answer([&](QLXDlg* pPage, HWND hWnd) {
            pHooked = pPage;
            hFrame = hWnd;
            s.pOne->EditTextSet(TEXT("edited"));
            if (c.bVisitTwo) {
                // Page two must be selected before its text is set, as its edit gets a window only
                // when the page is first shown.
                Select(hWnd, 1);
                s.pTwo->EditTextSet(TEXT("also"));
            }
            EXPECT_EQ(&s.sheet, QLXWinBoundGet(hWnd)) << "the frame is bound to the sheet";
            Press(hWnd, PSBTN_OK);
        });
        EXPECT_TRUE(s.sheet.Run());
        EXPECT_EQ(s.pOne, pHooked) << "the first page binds the frame and meets the seam";
        EXPECT_FALSE(::IsWindow(hFrame));
        EXPECT_EQ(QLXString(TEXT("edited")), QLXString(s.pOne->text));
        // An unvisited page keeps "second": OK stores only pages that were shown.
        EXPECT_EQ(QLXString(c.bTwoStored ? TEXT("also") : TEXT("second")), QLXString(s.pTwo->text));
        // Compares with zero rather than an exact number, since leaving a page and pressing OK may
        // each ask it.
        EXPECT_EQ(c.bVisitTwo, s.pTwo->iStores > 0);
        EXPECT_EQ(c.bVisitTwo, s.pTwo->iValidates > 0);
        EXPECT_FALSE(s.sheet.Cancelled());
        EXPECT_EQ(iWatchdog, QLXDlgWatchdogCount());
    }
}

TEST_F(TDlgTest, CancelMarksTheSheetAndEveryPageAndRunAnswersFalse)
{
    Sheet s;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        s.pOne->EditTextSet(TEXT("dropped"));
        Press(hWnd, PSBTN_CANCEL);
    });
    EXPECT_FALSE(s.sheet.Run());
    EXPECT_TRUE(s.sheet.Cancelled());
    EXPECT_TRUE(s.pOne->Cancelled());
    // Page two was never shown and is marked all the same.
    EXPECT_TRUE(s.pTwo->Cancelled());
    EXPECT_EQ(QLXString(TEXT("first")), QLXString(s.pOne->text));
}

TEST_F(TDlgTest, APageThatKeepsTheFocusOrFailsValidationCannotBeLeft)
{
    // Each row tests one reason to stay: the first has valid text but an edit that won't give up
    // the focus, the second an empty text that fails validation.
    struct Case {
        const TCHAR* pName;
        bool bKeepFocus;
        const TCHAR* pText;
    } cases[] = {{TEXT("keeps the focus"), true, TEXT("fine")}, {TEXT("empty text"), false, TEXT("")}};
    for (const Case& c : cases) {
        Sheet s;
        HWND hStayed = nullptr, hOne = nullptr, hAfter = nullptr;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            HWND hEdit = s.pOne->pEdit->Handle();
            hOne = s.pOne->Handle();
            s.pOne->EditTextSet(c.pText);
            ::SetFocus(hEdit);
            if (c.bKeepFocus)
                ::SetWindowSubclass(hEdit, &KeepFocus, 1, 0);
            Select(hWnd, 1);
            // Still page one when the change was refused. Next the cause is removed and the same
            // selection tried again, to show the page isn't stuck for good.
            hStayed = CurrentPage(hWnd);
            ::RemoveWindowSubclass(hEdit, &KeepFocus, 1);
            s.pOne->EditTextSet(TEXT("fine"));
            Select(hWnd, 1);
            hAfter = CurrentPage(hWnd);
            Press(hWnd, PSBTN_CANCEL);
        });
        s.sheet.Run();
        EXPECT_EQ(hOne, hStayed) << c.pName;
        EXPECT_NE(hOne, hAfter) << c.pName << ": once it lets go the page can be left";
    }
}

TEST_F(TDlgTest, PageAddFitsTheSheetOrIsRefusedAndPagesCanBeRemoved)
{
    Sheet s;
    // The edit widths decide the outcome: the sheet is sized for its 60-wide pages, so 20 fits and
    // 400 does not.
    TestPage small(TEXT("Small"), TEXT("s"), 20);
    TestPage wide(TEXT("Wide"), TEXT("w"), 400);
    QLXString tRefused;
    int iAfterAdd = 0, iAfterRemove = 0;
    short cx = 0, cy = 0;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        // Read while the sheet is open, when the page has its final size; the values go into the
        // expected message below.
        cx = s.pOne->Header().cx;
        cy = s.pOne->Header().cy;
        s.sheet.PageAdd(&small);
        iAfterAdd = PageCount(hWnd);
        // Turns the thrown error into text of the form "source|message".
        tRefused = QLXTestThrown([&] { s.sheet.PageAdd(&wide); });
        small.PageRemove();
        iAfterRemove = PageCount(hWnd);
        Press(hWnd, PSBTN_CANCEL);
    });
    s.sheet.Run();
    EXPECT_EQ(3, iAfterAdd);
    // The two original pages. As wide was tried before this count, it also shows that a refused
    // page leaves no tab behind.
    EXPECT_EQ(2, iAfterRemove);
    EXPECT_EQ(cx, small.Header().cx) << "an added page takes the sheet's size";
    TCHAR expect[160];
    QLXFormat(expect, QLXCount(expect), TEXT("QLXTDlg::PageAdd()|Parent Dialog too small: %d,%d < %d,%d"), cx, cy,
              wide.Header().cx, wide.Header().cy);
    EXPECT_EQ(QLXString(expect), tRefused);
}

TEST_F(TDlgTest, ASecondRunRebuildsTheTemplatesWithoutAddingControlsAgain)
{
    Sheet s;
    // One answer serves both runs and presses OK each time.
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) { Press(hWnd, PSBTN_OK); });
    EXPECT_TRUE(s.sheet.Run());
    size_t n = s.pOne->Items().size();
    short cy = s.pOne->Header().cy;
    EXPECT_TRUE(s.sheet.Run());
    // Init() runs once in the life of a page. Running it again would add a second edit, and the
    // item count and the height below would grow.
    EXPECT_EQ(1, s.pOne->iInits);
    EXPECT_EQ(n, s.pOne->Items().size());
    EXPECT_EQ(cy, s.pOne->Header().cy);
}

TEST_F(TDlgTest, AFailureInAPageReachesTheCallerOfRunAfterTheSheetClosed)
{
    QLXTestBoxes boxes;
    const int iWatchdog = QLXDlgWatchdogCount();
    Sheet s;
    TestButton* pButton = nullptr;
    s.pOne->fAdd = [&](TestPage* pPage) {
        // The error is thrown as a pointer, the form QLXTestThrown turns into text.
        pButton = new TestButton(
            TEXT("Fail"), [] { throw new QLXFatalError(TEXT("Page::Click()"), TEXT("page failed")); }, false);
        pPage->Add(2, 0, pButton);
    };
    HWND hFrame = nullptr;
    ModalAnswer answer([&](QLXDlg* pPage, HWND hWnd) {
        hFrame = hWnd;
        // No sheet button is pressed here: the failure alone has to close the sheet, otherwise
        // Run() would not return.
        pButton->Click(pPage->Handle());
    });
    QLXString t = QLXTestThrown([&] { s.sheet.Run(); });
    EXPECT_EQ(QLXString(TEXT("Page::Click()|page failed")), t);
    EXPECT_FALSE(::IsWindow(hFrame));
    // The error is both shown in a box and passed on to the caller of Run(), but the box must not
    // come up a second time on the way.
    EXPECT_EQ(1u, boxes.Count()) << "shown once";
    EXPECT_EQ(iWatchdog, QLXDlgWatchdogCount());
}

// A page is drawn in the colour its labels are drawn on, whatever texture
// the visual style gives a tab's page: no label shows as a grey box on white.
TEST_F(TDlgTest, APageIsErasedInTheColourOfItsLabels)
{
    Sheet s;
    COLORREF cPage = CLR_INVALID;
    LRESULT iErased = 0;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        HWND hPage = CurrentPage(hWnd);
        HDC hScreen = ::GetDC(hPage);
        HDC hMemory = ::CreateCompatibleDC(hScreen);
        // Made from the screen's context, because a new memory context holds a monochrome bitmap
        // and would give one without colour.
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 8, 8);
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        // Filled white beforehand, so a page that paints nothing leaves a colour the test can tell
        // apart.
        RECT r{0, 0, 8, 8};
        ::FillRect(hMemory, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        iErased = ::SendMessage(hPage, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hMemory), 0);
        // Reads a pixel in the middle of the 8 by 8 bitmap, away from its edges.
        cPage = ::GetPixel(hMemory, 4, 4);
        ::SelectObject(hMemory, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hMemory);
        ::ReleaseDC(hPage, hScreen);
        Press(hWnd, PSBTN_CANCEL);
    });
    s.sheet.Run();
    EXPECT_NE(iErased, 0) << "the page erases itself";
    // The labels' brush is the button face's (QLXDlgItem::FaceBrush).
    EXPECT_EQ(cPage, ::GetSysColor(COLOR_BTNFACE));
    // With a white button face the check above would pass even if nothing had been painted, so
    // white is ruled out.
    EXPECT_NE(cPage, RGB(255, 255, 255));
}
