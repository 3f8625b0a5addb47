/*
 * Builds the small dialogs that ask for one choice and handles the two font commands. Each Init
 * shown here adds its controls and then calls the base Init, and the date, subject and grade
 * controls are given the address or buffer of a dialog member that the caller reads through an
 * accessor. The end value of the pressed button tells the caller which choice was made. The font
 * commands change the size first and then bring the Smaller menu item into line with it.
 */
#include "shell/mainwindow/DlgShellSmall.h"

#include <set>
#include <string>

#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgDate.h"
#include "framework/ui/QLXDlgText.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

namespace {

// Adjacent literals join into one string, so each piece must carry its own line breaks. By this
// text, two items with equal wording under different parents match only in the non-recursive
// comparison.
const TCHAR kCompareText[] =
    TEXT("You must select an option for comparing the items in the two task lists.\n\n")
    TEXT("A RECURSIVE comparison only considers two items equal if the text of\n")
    TEXT("the items and the text of the items in the hierarchy above them are equal.\n\n")
    TEXT("A NON-RECURSIVE comparison considers two items equal if the text\n")
    TEXT("of the two items is equal.\n\n")
    TEXT("The RECURSIVE comparison is more accurate, however, the\n")
    TEXT("NON-RECURSIVE may result in more matches between the task lists.\n\n")
    TEXT("Select the option you want to try by clicking the appropriate button.");

} // namespace

// ---- task-list comparison

DlgTaskListCompare::DlgTaskListCompare() : QLXDlg(TEXT("Update Task List Comparison ..."), pDlgLUMTRAK) {}

void DlgTaskListCompare::Init()
{
    Add(0, 0, new QLXDlgText(kCompareText, 11, 60));
    Add(12, 0, new QLXDlgButtonEnd(TEXT("Recursive"), 1));
    // Here 0 is a real answer, not a cancel: it selects the non-recursive comparison.
    Add(12, 13, new QLXDlgButtonClose(TEXT("Non-Recursive"), 0));
    QLXDlg::Init();
}

// ---- extra features

DlgFeatures::DlgFeatures(LUMTRAKCourse* pSource)
    : QLXDlg(TEXT("Additional Features"), pLUMTRAKMainWindow), pSourceCourse(pSource)
{
}

// ---- exit dates

DlgExitDatesSet::DlgExitDatesSet()
    : QLXDlg(TEXT("Set All Student Exit Dates"), pLUMTRAKMainWindow), dtExit(QLXDate::Today())
{
}

void DlgExitDatesSet::Init()
{
    AddLabeled(0, 12, TEXT("E&xit Date: "), new QLXDlgDate(&dtExit, false, true, true, TEXT("Program Exit Date for Students")));
    // An empty text keeps row 1 blank between the date and the buttons.
    AddText(1, 0, TEXT(""), 0);
    Add(2, 0, new QLXDlgButtonEnd(TEXT("&Set"), 1));
    Add(2, 10, new QLXDlgButtonEnd(TEXT("&Cancel"), 0));
    QLXDlg::Init();
}

void DlgExitDatesSet::InitFields()
{
    QLXDlg::InitFields();
    DlgCenterOverMain(this);
}

// ---- curriculum subject

DlgCurrSubjectSelect::DlgCurrSubjectSelect() : QLXDlg(TEXT("Select Curriculum Subject ..."), pLUMTRAKMainWindow) {}

void DlgCurrSubjectSelect::Init()
{
    // The size passed is a number of characters, not bytes, and has to stay tied to the array the
    // chooser is given.
    pChooser = new QLXDlgComboBox(1, tSubject, static_cast<int>(QLXCount(tSubject)), 40, 8);
    AddLabeled(0, 10, TEXT("Subject: "), pChooser);
    Add(1, 0, new QLXDlgButtonEnd(TEXT("Update"), 1));
    Add(1, 10, new QLXDlgButtonEnd(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

void DlgCurrSubjectSelect::InitFields()
{
    // The set both sorts and removes duplicates: Math, Art, Math gives Art, Math. The comparison
    // is by character code, so capitals come before small letters. Without an open course the set
    // stays empty and the chooser has no entries.
    std::set<std::wstring> sSubjects;
    if (LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false))
        for (const LUMTRAKCurrElem* p : pCourse->vCurrElems)
            sSubjects.insert(p->d.tSubject.Get());
    pChooser->StringsClear();
    for (const std::wstring& t : sSubjects)
        pChooser->StringAdd(t.c_str());
    QLXDlg::InitFields();
    DlgCenterOverMain(this);
}

// ---- grade mass entry

GradeMassEntryField::GradeMassEntryField(ULONG* pValue) : QLXDlgULong(pValue, 3, TEXT("Mass Entry Grade")) {}

void GradeMassEntryField::Enter()
{
    if (!bFirstFocus)
        return;
    // Cleared at the first focus, so later ones return above and leave the selection alone. A
    // start of -1 in EM_SETSEL removes the selection; otherwise the next digit would replace the
    // one already typed. After the key 9, typing 5 gives 95.
    bFirstFocus = 0;
    ::SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

DlgGradeMassEntry::DlgGradeMassEntry(TCHAR cKey)
    : QLXDlg(TEXT("Grade Mass Entry"), pLUMTRAKMainWindow), uValue(static_cast<ULONG>(cKey - TEXT('0')))
{
}

void DlgGradeMassEntry::Init()
{
    pField = new GradeMassEntryField(&uValue);
    AddLabeled(0, 0, TEXT("Grade: "), pField);
    Add(1, 0, new QLXDlgButtonClose(TEXT("Enter"), 1));
    Add(1, 10, new QLXDlgButtonEnd(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

// ---- Font commands

void menuFontBigger(QLXMenuItem*)
{
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->FontBigger();
    // The size is read after the change. Any size above 0 can shrink again, so the other menu item
    // is enabled here, not the one that was clicked.
    if (pLUMTRAKConfiguration != nullptr && pLUMTRAKConfiguration->uFontSize > 0)
        if (QLXMenuItem* pSmaller = DlgMenuSlot(DlgCommand::FontSmaller))
            pSmaller->Enable(true);
}

void menuFontSmaller(QLXMenuItem*)
{
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->FontSmaller();
    // Size 0 is the lower limit: a step of 2 down from 2 reaches it and disables the item.
    if (pLUMTRAKConfiguration != nullptr && pLUMTRAKConfiguration->uFontSize == 0)
        if (QLXMenuItem* pSmaller = DlgMenuSlot(DlgCommand::FontSmaller))
            pSmaller->Enable(false);
}
