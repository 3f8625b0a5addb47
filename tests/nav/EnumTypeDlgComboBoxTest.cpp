// The enumeration choosers of the editing panes in a modeless test dialog:
// value to list position and back for every item table, unknown values, and
// refilling the items.
#include "nav/EnumTypeDlgComboBox.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace enum_type_dlg_combo_box_test {

// Each test adds its choosers to `pDialog`, shows it through `ShownDialog`, and then moves values
// with `ValueSet` (field to list) and `ValueGet` (list to field).
class EnumComboTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Enumerations"));
        // Being modeless, the dialog lets the test run on after showing it and send messages to
        // its controls.
        pDialog->ModalSet(false);
    }
    void TearDown() override
    {
        // The dialog goes before the base class takes down what it set up.
        delete pDialog;
        UiTest::TearDown();
    }
    // Looks the control up by id in the dialog, so it gives a window only while the dialog is
    // shown.
    HWND Window(QLXDlgItem* p) { return ::GetDlgItem(pDialog->Handle(), static_cast<int>(p->Id())); }
    TestDlg* pDialog = nullptr;
};

// CB_GETLBTEXT is not told the size of the buffer, so an entry must be shorter than 128
// characters.
QLXString Entry(HWND h, LRESULT i)
{
    TCHAR text[128] = {0};
    ::SendMessage(h, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(EnumComboTest, ValuesMapToTheirPositionsAndBack)
{
    struct Case {
        const EnumTypeTable* pTable;
        uint32_t uValue;
        int iPosition;
        const TCHAR* pText;
        int iChosen;       // the position the user then picks
        uint32_t uStored;  // and the value that stores
    };
    // Values and positions differ on purpose. Attendance 0 sits at position 4, and picking
    // position 0 stores 1; a chooser that stored the bare position would fail here.
    const Case cases[] = {
        {&kEnumPathway, 0, 0, TEXT(""), 1, 6},
        {&kEnumPathway, 6, 1, TEXT("Agri-Science and Natural Resources"), 6, 5},
        {&kEnumAttendance, 0, 4, TEXT("Non-Assessed"), 0, 1},
        {&kEnumAttendance, 3, 2, TEXT("Fair"), 4, 0},
        {&kEnumStudentYear, 4, 4, TEXT("Fourth"), 0, 0},
        {&kEnumRuleType, 5, 4, TEXT("Id Is Any Value"), 3, 3},
        {&kEnumRuleCategory, 1, 1, TEXT("Category Is Exactly"), 0, 0},
    };
    // Sized once, before the boxes are made: they hold pointers to the elements, which a later
    // growth of the vector would leave dangling.
    std::vector<uint32_t> vFields(QLXCount(cases));
    std::vector<EnumTypeDlgComboBox<uint32_t>*> vBoxes;
    for (size_t i = 0; i < QLXCount(cases); ++i) {
        vFields[i] = cases[i].uValue;
        vBoxes.push_back(new EnumTypeDlgComboBox<uint32_t>(&vFields[i], *cases[i].pTable));
        pDialog->Add(static_cast<int>(i) * 2, 0, vBoxes.back());
    }
    ShownDialog tShown(pDialog);
    ASSERT_NE(pDialog->Handle(), nullptr);
    pDialog->ValueSet(false);
    for (size_t i = 0; i < QLXCount(cases); ++i) {
        const Case& c = cases[i];
        HWND h = Window(vBoxes[i]);
        EXPECT_EQ(::SendMessage(h, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(c.pTable->iCount));
        EXPECT_EQ(::SendMessage(h, CB_GETCURSEL, 0, 0), c.iPosition) << c.pText;
        EXPECT_EQ(Entry(h, c.iPosition), c.pText);
    }
    // Storing without touching anything must give back the loaded values, so opening and closing a
    // pane changes no data.
    pDialog->ValueGet();
    for (size_t i = 0; i < QLXCount(cases); ++i)
        EXPECT_EQ(vFields[i], cases[i].uValue) << "an unchanged store writes the value back: " << cases[i].pText;
    // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so `ValueGet` has to find the new selection
    // without one.
    for (size_t i = 0; i < QLXCount(cases); ++i)
        ::SendMessage(Window(vBoxes[i]), CB_SETCURSEL, static_cast<WPARAM>(cases[i].iChosen), 0);
    pDialog->ValueGet();
    for (size_t i = 0; i < QLXCount(cases); ++i)
        EXPECT_EQ(vFields[i], cases[i].uStored) << cases[i].pText;
}

TEST_F(EnumComboTest, UnknownValueFailsToLoadAtEitherVariantsLocation)
{
    uint32_t uType = 0, uTypeDO = 0;
    auto* pBox = new EnumTypeDlgComboBox<uint32_t>(&uType, kEnumRuleType);
    auto* pBoxDO = new EnumTypeDlgComboBoxDO<uint32_t>(&uTypeDO, kEnumRuleType);
    pDialog->Add(0, 0, pBox);
    pDialog->Add(2, 0, pBoxDO);
    ShownDialog tShown(pDialog);
    pDialog->ValueSet(false);
    // Set only after a good load, so both boxes already have a selection to keep. In this table
    // positions 3 and 4 hold the values 3 and 5, and 4 falls in the gap between them.
    uType = uTypeDO = 4;
    EXPECT_EQ(QLXTestThrown([&] { pBox->ValueSet(false); }),
              TEXT("EnumTypeDlgComboBox::ValueSet()|Unknown Value: 4"));
    EXPECT_EQ(QLXTestThrown([&] { pBoxDO->ValueSet(false); }),
              TEXT("EnumTypeDlgComboBoxDO::ValueSet()|Unknown Value: 4"));
    EXPECT_EQ(pBox->Index(), 0) << "the selection stays";
    EXPECT_EQ(::SendMessage(Window(pBox), CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(pBoxDO->DisplayOnlySet(false) || pBoxDO->DisplayOnly());
    // Asking this variant to leave display-only mode has no effect: it still reports display-only
    // after the call above.
    EXPECT_TRUE(pBoxDO->DisplayOnly());
}

TEST_F(EnumComboTest, InitTwiceKeepsOneCopyAndNothingChosenKeepsTheField)
{
    uint32_t uYear = 3;
    auto* pBox = new EnumTypeDlgComboBox<uint32_t>(&uYear, kEnumStudentYear);
    pDialog->Add(0, 0, pBox);
    ShownDialog tShown(pDialog);
    // Showing the dialog has already filled the list of five, so an `Init` that appended would
    // leave more than five entries here.
    pBox->Init();
    pBox->Init();
    EXPECT_EQ(pBox->StringCount(), 5);
    EXPECT_EQ(pBox->Values().size(), 5u);
    ::SendMessage(Window(pBox), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The chooser was loaded with 3 and its selection has just been cleared. Changing the field to
    // 2 tells a field left alone from one overwritten with the old value.
    uYear = 2;
    pBox->ValueGet();
    EXPECT_EQ(uYear, 2u);
    // Loading works again after the cleared selection: 2 selects "Second", and the window too
    // holds five entries, not several copies.
    pBox->ValueSet(false);
    EXPECT_EQ(::SendMessage(Window(pBox), CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Entry(Window(pBox), ::SendMessage(Window(pBox), CB_GETCURSEL, 0, 0)), TEXT("Second"));
}

TEST_F(EnumComboTest, AFittedChooserShowsEveryChoiceWhole)
{
    // The tables cover both outcomes, two whose longest choice needs more room than the table's
    // own width and one where that width is enough.
    struct Case {
        const EnumTypeTable* pTable;
        bool bWider;  // its longest choice needs more than the table's width
    };
    const Case cases[] = {{&kEnumRuleCategory, true}, {&kEnumRuleType, true}, {&kEnumAttendance, false}};
    std::vector<uint32_t> vFields(QLXCount(cases));
    std::vector<EnumTypeDlgComboBox<uint32_t>*> vBoxes;
    for (size_t i = 0; i < QLXCount(cases); ++i) {
        vBoxes.push_back(new EnumTypeDlgComboBox<uint32_t>(&vFields[i], *cases[i].pTable, nullptr, 0,
                                                           EnumTypeFitChars(*cases[i].pTable)));
        pDialog->Add(static_cast<int>(i) * 2, 0, vBoxes.back());
    }
    // Only sizes are checked, so no values are loaded into the choosers.
    ShownDialog tShown(pDialog);
    for (size_t i = 0; i < QLXCount(cases); ++i) {
        const EnumTypeTable& t = *cases[i].pTable;
        EXPECT_EQ(cases[i].bWider, EnumTypeFitChars(t) > t.iWidth) << i;
        HWND h = Window(vBoxes[i]);
        // `GetComboBoxInfo` fails unless `cbSize` is set. Its `rcItem` is the part that shows the
        // text, without the drop-down button.
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(::GetComboBoxInfo(h, &info));
        HDC hDC = ::GetDC(h);
        HFONT hFont = reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT, 0, 0));
        // A new device context does not carry the control's font, so it is selected before
        // measuring. WM_GETFONT answers null when the control uses the system font.
        HGDIOBJ hOld = ::SelectObject(hDC, hFont != nullptr ? static_cast<HGDIOBJ>(hFont) : ::GetStockObject(SYSTEM_FONT));
        for (size_t j = 0; j < t.iCount; ++j) {
            const QLXString tText = EnumTypeText(t.pItems[j]);
            SIZE sText{};
            ::GetTextExtentPoint32(hDC, tText.c_str(), static_cast<int>(tText.size()), &sText);
            EXPECT_LE(sText.cx, info.rcItem.right - info.rcItem.left) << tText;
        }
        ::SelectObject(hDC, hOld);
        ::ReleaseDC(h, hDC);
    }
}

} // namespace enum_type_dlg_combo_box_test

using namespace enum_type_dlg_combo_box_test;
