/*
 * Joins number fields and an optional weekday list into one date entry. The parts edit plain ints
 * in QLXDlgDate, whose ValueGet and ValueSet convert between these and the bound date. Two flags,
 * set as a part is entered, decide whose changes are acted on.
 */
#include "framework/ui/QLXDlgDate.h"

QLXDlgDateNumber::QLXDlgDateNumber(QLXDlgDate* pOwner, int* pBound, int iLow, int iHigh, const TCHAR* pTip,
                                   DWORD iHelp)
    : QLXDlgFieldInt(pOwner, pBound, iLow, iHigh, true, pTip, iHelp), pDate(pOwner)
{
    pName = TEXT("QLXDlgDateNumber");
}

void QLXDlgDateNumber::Enter()
{
    pDate->bNumbersActive = true;
    pDate->bWeekdayActive = false;
    QLXDlgFieldInt::Enter();
}

void QLXDlgDateNumber::Changed()
{
    if (pDate->bNumbersActive)
        pDate->ValueGet();
}

namespace {

// The order matters: the position is used as the day number, counted from Sunday as 0.
const TCHAR* const kWeekdays[] = {TEXT("Sun"), TEXT("Mon"), TEXT("Tue"), TEXT("Wed"),
                                   TEXT("Thu"), TEXT("Fri"), TEXT("Sat")};

} // namespace

QLXDlgDayOfWeek::QLXDlgDayOfWeek(QLXDlgDate* pOwner, int* pBound, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgFieldListBox(pOwner, pBound, 4, pTip, iHelp), pDate(pOwner)
{
    pName = TEXT("QLXDlgDayOfWeek");
    for (const TCHAR* p : kWeekdays)
        StringAdd(p);
}

void QLXDlgDayOfWeek::Enter()
{
    pDate->bWeekdayActive = true;
    pDate->bNumbersActive = false;
    QLXDlgFieldListBox::Enter();
    // Kept as the fixed base for Changed, so that several moves in a row do not add up.
    if (pDate->pValue != nullptr)
        dEntered = *pDate->pValue;
}

// Entered on a Wednesday (3), choosing Friday (5) adds 2 days; choosing Monday (1) next gives 1 -
// 3 = -2, still counted from that Wednesday.
void QLXDlgDayOfWeek::Changed()
{
    if (!pDate->bWeekdayActive || pDate->pValue == nullptr)
        return;
    QLXDlgFieldListBox::ValueGet();
    // A move within the same Sunday-based week.
    *pDate->pValue = dEntered + (pDate->iDayOfWeek - dEntered.DayOfWeek());
    pDate->ValueSet(false);
}

QLXDlgDate::QLXDlgDate(QLXDate* pDate, bool bDayOfWeek, bool bYear, bool bUpDown, const TCHAR* pTip,
                       DWORD iHelp)
    : QLXDlgField(pTip, iHelp), bWithDayOfWeek(bDayOfWeek), bWithYear(bYear), bWithUpDown(bUpDown), pValue(pDate)
{
    pName = TEXT("QLXDlgDate");
    // The minimum of 0 lets the fields show an empty date.
    pMonth = new QLXDlgDateNumber(this, &iMonth, 0, 12, pTip, iHelp);
    AddPart(2, 0, pMonth);
    AddPart(-1, 0, new QLXDlgFieldText(this, TEXT("/"), 1, pTip, iHelp));
    pDay = new QLXDlgDateNumber(this, &iDay, 0, 31, pTip, iHelp);
    pDay->ZeroPadSet(true);
    AddPart(2, 0, pDay);
    pMonth->AdvanceSet(TEXT('/'), pDay);
    // Without a year field, iYear keeps what ValueSet put there, and ValueGet still uses it.
    if (bWithYear) {
        AddPart(-1, 0, new QLXDlgFieldText(this, TEXT("/"), 1, pTip, iHelp));
        pYearField = new QLXDlgDateNumber(this, &iYear, 0, 99, pTip, iHelp);
        pYearField->ZeroPadSet(true);
        AddPart(2, 0, pYearField);
        pDay->AdvanceSet(TEXT('/'), pYearField);
    }
    if (bWithDayOfWeek) {
        auto* pSpacer = new QLXDlgFieldText(this, TEXT("     "), 0, pTip, iHelp);
        // One column wide, so that it does not cover the list after it.
        pSpacer->SizeSetDU(-1, ColumnUnit());
        AddPart(1, 0, pSpacer);
        pWeekday = new QLXDlgDayOfWeek(this, &iDayOfWeek, pTip, iHelp);
        AddPart(4, 0, pWeekday);
    }
    if (bWithUpDown)
        AddUpDown(2, pTip, iHelp);
}

QLXDlgDate::~QLXDlgDate() = default;

void QLXDlgDate::ValueGet()
{
    QLXDlgField::ValueGet();
    if (pValue == nullptr)
        return;
    if (iMonth == 0 && iDay == 0 && iYear == 0) {
        *pValue = QLXDate(0, -1, -1);
        return;
    }
    if (iMonth < 1 || iMonth > 12 || iDay < 1 || iDay > 31)
        return;
    // The full year is needed before the check below, as 29 February depends on it.
    int iFullYear = QLXDate::YearWiden(iYear, QLXDate::Today(), bPastYears);
    bool bLowered = false;
    // Steps down to the last day the month has: 31 April becomes 30. QLXDate counts months and
    // days from 0, hence the - 1.
    while (!QLXDate::IsValid(iFullYear, iMonth - 1, iDay - 1) && iDay > 1) {
        --iDay;
        bLowered = true;
    }
    if (!QLXDate::IsValid(iFullYear, iMonth - 1, iDay - 1))
        return;
    if (bLowered)
        pDay->ValueSet(false);
    *pValue = QLXDate(iFullYear, iMonth - 1, iDay - 1);
    iDayOfWeek = pValue->DayOfWeek();
    if (pWeekday != nullptr)
        pWeekday->ValueSet(false);
    // The day's limit follows the month, so the up-down must refresh its range afterwards.
    pDay->MaximumSet(pValue->DaysInMonth());
    if (UpDown() != nullptr)
        UpDown()->RangeRefresh();
}

bool QLXDlgDate::ValueSet(bool bFlag)
{
    const bool bNumbers = bNumbersActive, bWeekday = bWeekdayActive;
    // With both flags off, the Changed methods ignore the filling of the parts and do not store a
    // half-set date. The flags are restored at the end so that editing goes on.
    bNumbersActive = bWeekdayActive = false;
    QLXDate d = pValue != nullptr ? *pValue : QLXDate();
    int y = 0, m = 0, dd = 0;
    d.Split(&y, &m, &dd);
    // Raised or lowered before the day is shown; an empty date has no month to limit it, so 31
    // applies.
    pDay->MaximumSet(d.IsEmpty() ? 31 : d.DaysInMonth());
    if (UpDown() != nullptr)
        UpDown()->RangeRefresh();
    // All zeros stay 0/0/0 for the empty date. Otherwise 2024, 0, 0 becomes year 24, month 1, day
    // 1.
    if (y != 0 || m != 0 || dd != 0) {
        y %= 100;
        ++m;
        ++dd;
    }
    iYear = y;
    iMonth = m;
    iDay = dd;
    iDayOfWeek = d.DayOfWeek();
    QLXDlgField::ValueSet(bFlag);
    bNumbersActive = bNumbers;
    bWeekdayActive = bWeekday;
    return bFlag;
}
