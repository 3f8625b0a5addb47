// Level numbers of outlines: Roman numerals, letters (A .. Z, AA ..) and
// decimal numbers.  Letters count from 0: 0 is "A", 26 is "AA".
#pragma once

#include "framework/core/QLXString.h"

// 1 to 4999 ("MMMMCMXCIX"); throws QLXFatalError outside.
QLXString QLXRomanNumerals(DWORD uValue);
// At most six letters (321272405 is "ZZZZZZ"); throws "Number too big: %u, %u" beyond.
QLXString QLXNumeralsLetters(DWORD uValue);
QLXString QLXNumeralsLettersLower(DWORD uValue);
QLXString QLXNumeralsDecimal(DWORD uValue);
// The inverse of QLXNumeralsLetters, either case.  Other characters are not
// checked and give meaningless numbers.
DWORD QLXNumeralsLettersValue(const TCHAR* pLetters);
