// The date entry: month, day and two-digit year numbers separated by "/"
// texts, optionally a day-of-week list and an up-down.  Storing corrects a
// day that does not exist in its month; a month or day of 0 (other than the
// all-zero empty date) stores nothing.
#pragma once

#include "framework/core/QLXDate.h"
#include "framework/ui/QLXDlgField.h"

class QLXDlgDate;

class QLXDlgDateNumber : public QLXDlgFieldInt {
public:
    QLXDlgDateNumber(QLXDlgDate* pDate, int* pValue, int iMin, int iMax, const TCHAR* pToolTip, DWORD iHelpId);
    void Enter() override;
    void Changed() override;

protected:
    QLXDlgDate* pDate;
};

class QLXDlgDayOfWeek : public QLXDlgFieldListBox {
public:
    QLXDlgDayOfWeek(QLXDlgDate* pDate, int* pIndex, const TCHAR* pToolTip, DWORD iHelpId);
    void Enter() override;
    void Changed() override;

protected:
    QLXDlgDate* pDate;
    QLXDate dEntered;
};

class QLXDlgDate : public QLXDlgField {
public:
    QLXDlgDate(QLXDate* pDate, bool bDayOfWeek, bool bYear, bool bUpDown, const TCHAR* pToolTip = nullptr,
               DWORD iHelpId = 0);
    ~QLXDlgDate() override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;

    QLXDlgDateNumber* MonthField() const noexcept { return pMonth; }
    QLXDlgDateNumber* DayField() const noexcept { return pDay; }
    QLXDlgDateNumber* YearField() const noexcept { return pYearField; }
    QLXDlgDayOfWeek* WeekdayList() const noexcept { return pWeekday; }
    QLXDate* Bound() const noexcept { return pValue; }
    void PastYearsSet(bool bOn) noexcept { bPastYears = bOn; }

protected:
    friend class QLXDlgDateNumber;
    friend class QLXDlgDayOfWeek;

    bool bWithDayOfWeek;
    bool bWithYear;
    bool bWithUpDown;
    QLXDate* pValue;
    int iMonth = 0;
    int iDay = 0;
    int iYear = 0;
    int iDayOfWeek = 0;
    QLXDlgDateNumber* pMonth = nullptr;
    QLXDlgDateNumber* pDay = nullptr;
    QLXDlgDateNumber* pYearField = nullptr;
    QLXDlgDayOfWeek* pWeekday = nullptr;
    bool bNumbersActive = false;
    bool bWeekdayActive = false;
    bool bPastYears = false;
};
