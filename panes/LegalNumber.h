// Course numbers: the number pattern of the FormatCourse setting and the
// rule that a number also names one course file in its folder.
#pragma once

#include "framework/core/QLXString.h"

// Walks text and pattern together: 9 a digit, A a letter, X a digit, letter
// or '-', each followed by an optional '+' (and more of the same); ? any
// character; a blank, '/', ':' or '\' in the pattern refuses everything;
// any other printable character stands for itself.  Both must be used up.
bool LegalNumber(const wchar_t* pText, const wchar_t* pPattern);
// LegalNumber against FormatCourse ("X+" when empty), and the number is one
// file-name component: no \ / : * ? " < > | or control character, not "." or
// "..", no trailing dot or blank, no device name.
bool LegalCourseNumber(const wchar_t* pNumber);
