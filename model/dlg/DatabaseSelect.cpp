/*
 * Fills a drop-down list bound to the caller's buffer: an empty entry, then the descriptions in
 * the order given.
 */
#include "model/dlg/DatabaseSelect.h"

DatabaseSelect::DatabaseSelect(TCHAR* pDatabase, size_t iSize, const QLXStrings& vDescriptions)
    : QLXDlgComboBox(2, pDatabase, static_cast<int>(iSize), 40, 6)
{
    pName = TEXT("DatabaseSelect");
    StringAdd(TEXT(""));
    for (const QLXString& t : vDescriptions)
        StringAdd(t.c_str());
}
