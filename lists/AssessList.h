// The numeric cell editors of the assessment and grading lists: a text
// editor of digits only laid over the value cell of the selected row.
//
// - AssessList: a proficiency digit of a task that is not graded (0 to the
//   course's highest level); ALT+digit sets the whole list.
// - AssessListG: a percentage of a graded task (0 to 100, more is cut to 100).
// - AssessListGrade: a grade of an assignment element (up to five digits).
//   ALT+digit in the last two asks for one number in the Grade Mass Entry
//   dialog.
//
// The value is written in the toolkit's commit step (Destroy, through Term),
// never in a destructor, and only when the user changed the cell: a stored
// value whose text does not fit the editor ("Ex", "NG", a digit cell holding
// 12) is shown as its text and stays as it was unless the cell was retyped.
// A changed value sets the value's modified bit and pushes the pane visit's
// pending undo record.  ALT+digit reaches the list as a posted message
// (LUMListView::MassEntryPost); the editor does nothing more after posting.
#pragma once

#include <cstdint>

#include "framework/ui/QLXDlgListViewField.h"
#include "model/LUMTRAKAssess.h"

class LUMTRAKCourse;

class LUMValueEditor : public QLXDlgListViewString {
public:
    // iTypeable: the digits the cell takes.
    LUMValueEditor(QLXDlgListView* pList, const RECT& rCell, int iTypeable, const wchar_t* pShown);
    void Term() override;
    LRESULT WindowProc(const QLXMesg& rMsg) override;

    // What the commit step made of the cell, for tests: true when it wrote.
    bool Wrote() const noexcept { return bWrote; }

protected:
    enum class AltKeys { MassEntry, ValueDialog, PassOn };
    // The highest digit a key may type ('9' for percentages and grades).
    virtual TCHAR MaxTyped() const = 0;
    virtual AltKeys Alt() const = 0;
    // The highest digit ALT may hand to mass entry (AltKeys::MassEntry).
    virtual TCHAR MaxAlt() const { return MaxTyped(); }
    virtual bool PasteAllowed() const = 0;
    virtual uint32_t Current() const = 0;
    // Writes a changed number: the value object's edit, then the pending undo record.
    virtual void Store(uint32_t uValue) = 0;
    // A number typed into the cell as it is stored (percentages are cut to 100).
    virtual uint32_t Clamp(uint32_t uValue) const { return uValue; }

    static constexpr int kShown = 16;
    TCHAR aText[kShown] = {};
    TCHAR aShown[kShown] = {};
    int iTypeable;
    bool bWrote = false;
};

// The clipboard's text (at most 64 characters); false when it holds none.
bool LUMClipboardText(QLXString& rText);
// The clipboard holds text of exactly one digit from '0' to cMax.
bool AssessPasteAllowed(TCHAR cMax);
// The clipboard holds digits only, at most iDigits of them.
bool AssessPasteDigits(int iDigits);

class AssessList : public LUMValueEditor {
public:
    AssessList(QLXDlgListView* pList, const RECT& rCell, LUMTRAKAssess* pAssess, LUMTRAKCourse* pCourse);

protected:
    TCHAR MaxTyped() const override { return cMax; }
    AltKeys Alt() const override { return AltKeys::MassEntry; }
    bool PasteAllowed() const override;
    uint32_t Current() const override { return pValue->Value(); }
    void Store(uint32_t uValue) override;

    LUMTRAKAssess* pValue;
    TCHAR cMax;
};

class AssessListG : public LUMValueEditor {
public:
    AssessListG(QLXDlgListView* pList, const RECT& rCell, LUMTRAKAssess* pAssess, LUMTRAKCourse* pCourse);

protected:
    TCHAR MaxTyped() const override { return TEXT('9'); }
    AltKeys Alt() const override { return AltKeys::ValueDialog; }
    bool PasteAllowed() const override;
    uint32_t Current() const override { return pValue->Value(); }
    void Store(uint32_t uValue) override;
    uint32_t Clamp(uint32_t uValue) const override { return uValue > 100 ? 100 : uValue; }

    LUMTRAKAssess* pValue;
};

class AssessListGrade : public LUMValueEditor {
public:
    AssessListGrade(QLXDlgListView* pList, const RECT& rCell, LUMTRAKGrade* pGrade, LUMTRAKCourse* pCourse);

protected:
    TCHAR MaxTyped() const override { return TEXT('9'); }
    AltKeys Alt() const override;
    bool PasteAllowed() const override;
    uint32_t Current() const override { return pValue->Value(); }
    void Store(uint32_t uValue) override;

    LUMTRAKGrade* pValue;
    LUMTRAKCourse* pGradeCourse;
};

// Puts the makers of the two assessment editors into the main dialog's
// factory (DlgLUMTRAK::AssessListCreate); the program calls it at start-up.
void AssessListInstall();
void AssessListUninstall();
