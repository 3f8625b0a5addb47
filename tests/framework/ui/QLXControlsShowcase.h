// One dialog showing every choice, composite, date and display-only control
// at once, for the screenshot tests (the navigation tests add their own
// chooser below it).
#pragma once

#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "tests/framework/ui/QLXUiTest.h"

namespace qlxui {

// Fills a dialog with one control of each kind, bound by pointer to the members of ShowcaseValues.
// The caller owns the values and must keep them alive as long as the controls use them. Storing
// the untouched dialog should give the same values back, which lets a test check the round trip as
// well as the picture.
struct ShowcaseValues {
    int iChosen = 1;
    TCHAR tTyped[32] = TEXT("Gamma");
    bool bCheck = true, bLeft = false, bDisabled = true, bLocked = true;
    bool bRadio[3] = {false, true, false};
    // Month and day count from zero: this is March 7, 2007, and dShown is September 4.
    QLXDate dDue = QLXDate(2007, 2, 6);
    QLXDate dShown = QLXDate(2007, 8, 3);
    TCHAR tName[32] = TEXT("Read only text");
};

// Rows 0 to 16 are used.
inline void ShowcaseBuild(QLXDlg* pDialog, ShowcaseValues* v)
{
    auto* pEditable = new QLXDlgComboBox(1, v->tTyped, 32, 16, 5);
    auto* pList = new QLXDlgComboBox(2, &v->iChosen, 16, 5);
    // With these entries index 1 shows Beta in the list, while the editable box starts from the
    // text Gamma.
    for (const TCHAR* p : {TEXT("Alpha"), TEXT("Beta"), TEXT("Gamma")}) {
        pEditable->StringAdd(p);
        pList->StringAdd(p);
    }
    pDialog->AddLabeled(0, 18, TEXT("Editable: "), pEditable);
    pDialog->AddLabeled(2, 18, TEXT("Drop-down list: "), pList);
    pDialog->AddCheckBox(4, 2, &v->bCheck, TEXT("Check box"));
    pDialog->Add(4, 44, new QLXDlgCheckBoxLeft(&v->bLeft, TEXT("Text on the left")));
    auto* pDisabled = pDialog->Add(5, 2, new QLXDlgCheckBox(&v->bDisabled, TEXT("Disabled")));
    auto* pGroup = new QLXDlgGroupBox(TEXT("Grade"));
    const TCHAR* pCaptions[3] = {TEXT("Pass"), TEXT("Merit"), TEXT("Fail")};
    for (int i = 0; i < 3; ++i)
        pGroup->Add(i, 0, new QLXDlgRadioButton(&v->bRadio[i], pCaptions[i], i == 0));
    pDialog->Add(6, 2, pGroup);
    pDialog->AddLabeled(11, 18, TEXT("Due: "), new QLXDlgDate(&v->dDue, true, true, true));
    pDialog->AddLabeled(13, 18, TEXT("String DO: "), new QLXDlgStringDO(v->tName, 32, 16));
    pDialog->Add(14, 2, new QLXDlgCheckBoxDO(&v->bLocked, TEXT("Check box DO")));
    pDialog->AddLabeled(15, 18, TEXT("Date DO: "), new QLXDlgDateDO(&v->dShown, true, true, false));
    auto* pCheck = static_cast<QLXDlgCheckBox*>(pDisabled);
    // Disabling is left to the TestDlg hook; in another kind of dialog the box stays enabled. The
    // lambda copies the pointer, as it runs after this function has returned.
    auto* pTest = dynamic_cast<TestDlg*>(pDialog);
    if (pTest != nullptr)
        pTest->fInitFields = [pCheck] { pCheck->Enable(false); };
}

} // namespace qlxui
