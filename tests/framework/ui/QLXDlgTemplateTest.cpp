/*
 * Builds dialog templates in memory and checks their bytes, sizes and coordinates, then measures
 * one real dialog on the screen. Items go into a QLXDlg by row and column, and Add gives them
 * their place on the grid. TemplateBuild then moves them to the margins and fills in the header,
 * so final places and sizes are read only after it. The bytes are compared with stored fixtures,
 * the numbers with sums written out in the tests.
 */
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgDate.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_template_test {

class TemplateTest : public UiTest {};

// A control that is nothing but its template item.
class TemplateItem : public QLXDlgItem {
public:
    // Fills the template fields directly, so a table row reaches the template without the work of
    // a real control class. The place is left out because Add sets it from the row and column.
    TemplateItem(const TCHAR* pClass, const TCHAR* pText, DWORD iStyle, short cx, short cy, WORD iId)
    {
        pClassName = pClass;
        pTitle = pText;
        tItem.style = iStyle;
        tItem.cx = cx;
        tItem.cy = cy;
        tItem.id = iId;
    }
    bool IsANSIControl() override { return false; }
};

struct ItemRow {
    const TCHAR* pClass;
    const TCHAR* pTitle;
    DWORD iStyle;
    int x, y;
    short cx, cy;
    WORD iId;
};

struct Case {
    const TCHAR* pFixture;
    const TCHAR* pTitle;
    bool bSystemMenu;
    int iMargins[4]; // left, top, right, bottom in dialog units
    std::vector<ItemRow> vItems;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

} // namespace qlx_dlg_template_test

using namespace qlx_dlg_template_test;

TEST_F(TemplateTest, BytesMatchTheFixtures)
{
    // The last case has controls at negative places. Its smallest x is -20 with a left margin of
    // 2, so that label must end at x 2; the edit field at y -30 must end at y 3.
    const Case cases[] = {
        {TEXT("framework/ui/fixtures/template_empty.bin"), TEXT("Empty"), false, {4, 12, 4, 12}, {}},
        {TEXT("framework/ui/fixtures/template_kinds.bin"),
         TEXT("Kinds"),
         true,
         {1, 2, 3, 4},
         {
             {TEXT("qlxbutton"), TEXT("OK"), kChild | WS_TABSTOP, 0, 0, 40, 14, 2000},
             {TEXT("qlxcheckbox"), TEXT("Check"), kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 20, 50, 10, 2001},
             {TEXT("qlxcombobox"), TEXT(""), kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 40, 60, 80, 2002},
             {TEXT("qlxedit"), TEXT("Text"), kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 130, 60, 12, 2003},
             {TEXT("qlxlistbox"), TEXT(""), kChild | WS_BORDER | LBS_NOTIFY, 70, 0, 60, 40, 2004},
             {TEXT("qlxlistview"), TEXT(""), kChild | WS_BORDER | 1, 70, 50, 80, 40, 2005},
             {TEXT("qlxtrackbar"), TEXT(""), kChild, 70, 100, 80, 12, 2006},
             {TEXT("qlxprogressbar"), TEXT(""), kChild, 70, 120, 80, 8, 2007},
             {TEXT("qlxbitmap"), TEXT(""), kChild, 160, 0, 16, 16, 2008},
             {TEXT("static"), TEXT("Label:"), kChild | SS_RIGHT, 160, 20, 24, 10, 2009},
         }},
        {TEXT("framework/ui/fixtures/template_negative.bin"),
         TEXT("Negative"),
         false,
         {2, 3, 4, 5},
         {
             {TEXT("static"), TEXT("Left"), kChild, -20, 8, 30, 10, 3000},
             {TEXT("qlxedit"), TEXT(""), kChild | WS_TABSTOP, 10, -30, 40, 12, 3001},
             {TEXT("qlxbutton"), TEXT("Far"), kChild | WS_TABSTOP, 300, 200, 40, 14, 3002},
         }},
    };
    for (const Case& c : cases) {
        // Tells the cases apart by their number of controls: 0, 10 and 3.
        SCOPED_TRACE(testing::Message() << c.vItems.size() << " controls");
        QLXDlg dlg(c.pTitle);
        // The address type must be set before Margin, which reads its four numbers by the type in
        // force.
        dlg.AddressTypeSet(1);
        dlg.Margin(c.iMargins[0], c.iMargins[1], c.iMargins[2], c.iMargins[3]);
        dlg.SystemMenu = c.bSystemMenu;
        std::vector<TemplateItem*> vAdded;
        // Add takes the row before the column, hence y before x. The pointers are kept to read the
        // places after the build.
        for (const ItemRow& r : c.vItems)
            vAdded.push_back(static_cast<TemplateItem*>(
                dlg.Add(r.y, r.x, new TemplateItem(r.pClass, r.pTitle, r.iStyle, r.cx, r.cy, r.iId))));
        dlg.TemplateBuild(false);

        std::string expected = QLXTestReadFile(QLXTestFixture(c.pFixture));
        std::string actual(reinterpret_cast<const char*>(dlg.TemplateData()), dlg.TemplateBytes());
        // On a mismatch the bytes are saved for comparison with the fixture, under a_ or w_ so
        // that a narrow and a wide build do not overwrite each other's file.
        if (actual != expected)
            QLXTestWriteFile(QLXString(TEXT("actual_")) + (sizeof(TCHAR) == 1 ? TEXT("a_") : TEXT("w_")) + c.pTitle +
                                 TEXT(".bin"),
                             actual);
        EXPECT_EQ(actual.size(), expected.size());
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary strings.
        EXPECT_TRUE(actual == expected) << "template differs; written beside the tests as actual_*.bin";

        // The leftmost and topmost controls sit exactly at the margins.
        if (!vAdded.empty()) {
            // Starts above any 16-bit template coordinate, so the first control replaces both
            // values.
            int iLeft = 1 << 30, iTop = 1 << 30;
            for (TemplateItem* p : vAdded) {
                iLeft = std::min<int>(iLeft, p->Item().x);
                iTop = std::min<int>(iTop, p->Item().y);
            }
            EXPECT_EQ(iLeft, c.iMargins[0]);
            EXPECT_EQ(iTop, c.iMargins[1]);
        }
    }
}

// With no controls only the margins count: 4 + 4 + 1 = 9 wide. With a border one pixel thick a row
// is 10 + 2 = 12, which makes the height 25.
TEST_F(TemplateTest, DefaultMarginsAreOneCharacterAndOneRow)
{
    QLXDlg dlg(TEXT("Margins"));
    dlg.TemplateBuild(false);
    EXPECT_EQ(dlg.Header().cx, 4 + 4 + 1);
    EXPECT_EQ(dlg.Header().cy, 2 * QLXDlgItem::RowUnit() + 1);
    EXPECT_EQ(QLXDlgItem::RowUnit(), 10 + 2 * ::GetSystemMetrics(SM_CYBORDER));

    // An unknown type passes the setter and is reported by Margin. The setter stands outside the
    // try, so a throw from it would fail the test.
    dlg.AddressTypeSet(7);
    QLXError* pError = nullptr;
    try {
        dlg.Margin(1, 1, 1, 1);
    } catch (QLXError* p) {
        pError = p;
    }
    ASSERT_NE(pError, nullptr);
    EXPECT_EQ(QLXString(pError->Message()), QLXString(TEXT("Illegal Address Type: 7")));
    QLXErrorEnd(pError);
}

// Nothing is built here: the places are those Add computes, before any margin. Column 5 gives x
// 20, and row 2 gives y 24 where the border is one pixel.
TEST_F(TemplateTest, RowsAndCharactersPlaceControlsOnTheGrid)
{
    QLXDlg dlg(TEXT("Grid"));
    auto* p = dlg.Add(2, 5, new TemplateItem(TEXT("static"), TEXT(""), kChild, 8, 8, 4000));
    EXPECT_EQ(p->Item().y, 2 * QLXDlgItem::RowUnit());
    EXPECT_EQ(p->Item().x, 5 * 4);
    // Class name and title count two bytes a character whatever the size of TCHAR: 24 + 14 + 4 =
    // 42.
    EXPECT_EQ(QLXDlgItemTemplateSize(TEXT("qlxedit"), TEXT("ab")), 24 + 2 * 7 + 2 * 2);
}

// A date field's up-down control sits beside the field's box: the dialog
// that holds the field holds the arrows too, whichever column is rightmost.
TEST_F(TemplateTest, ADateFieldsArrowsLieInsideItsDialog)
{
    // Cancel starts at column 10, left of the 12 given for the field, or at 40, far to its right.
    for (bool bWithButtonsWider : {false, true}) {
        SCOPED_TRACE(bWithButtonsWider);
        QLXDate dtExit(2026, 6, 12);
        QLXDlg dlg(TEXT("Set All Student Exit Dates"));
        dlg.AddLabeled(0, 12, TEXT("E&xit Date: "), new QLXDlgDate(&dtExit, false, true, true));
        dlg.Add(2, 0, new QLXDlgButtonEnd(TEXT("&Set"), 1));
        dlg.Add(2, bWithButtonsWider ? 40 : 10, new QLXDlgButtonEnd(TEXT("&Cancel"), 0));
        RECT rArrows{}, rClient{};
        bool bFound = false;
        // The windows exist only while Run blocks, so they are measured here and judged
        // afterwards.
        ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
            HWND hArrows = ::FindWindowEx(hWnd, nullptr, UPDOWN_CLASS, nullptr);
            bFound = hArrows != nullptr;
            if (bFound) {
                ::GetWindowRect(hArrows, &rArrows);
                ::GetClientRect(hWnd, &rClient);
                ::MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&rClient), 2);
            }
            // Clicking Cancel ends the dialog with that button's value, the 0 that Run returns.
            for (QLXDlgItem* p : pDialog->Items())
                if (QLXString(p->Title()) == TEXT("&Cancel"))
                    ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(p->Id(), BN_CLICKED),
                                  reinterpret_cast<LPARAM>(p->Handle()));
        });
        EXPECT_EQ(dlg.Run(), 0);
        // Without the arrows both rectangles would still be zero and the comparisons would say
        // nothing.
        ASSERT_TRUE(bFound);
        // Both rectangles are in screen coordinates by now. The strict comparison asks for at
        // least one free pixel at the right edge.
        EXPECT_LT(rArrows.right, rClient.right) << "the arrows are not cut off by the dialog's edge";
        EXPECT_GE(rArrows.left, rClient.left);
        EXPECT_LE(rArrows.bottom, rClient.bottom);
    }
}
