// Column numbers and their letters as every worksheet reader names them: the
// table the spreadsheet readers' tests share.
#pragma once

#include "framework/core/QLXString.h"

namespace qlxcolumnletters {

struct Case {
    long iNumber;
    const TCHAR* pLetters;
};

inline const Case kCases[] = {
    {1, TEXT("A")},    {26, TEXT("Z")},    {27, TEXT("AA")}, {52, TEXT("AZ")},
    {53, TEXT("BA")},  {256, TEXT("IV")},  {702, TEXT("ZZ")}, {703, TEXT("AAA")},
    {321272406, TEXT("ZZZZZZ")},
};

} // namespace qlxcolumnletters
