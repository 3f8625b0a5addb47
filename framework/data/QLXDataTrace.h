// The trace file of a data-source connection (ODBC or OLE DB): statement
// Debug output goes to it as UTF-16 text.
#pragma once

#include "framework/core/QLXString.h"

class QLXWinFile;

// Creates the file anew (write access, normal attributes) with a UTF-16
// byte-order mark; throws "pFile!=NULL" under pLocation when rpFile is open.
void QLXDataTraceOpen(QLXWinFile*& rpFile, const TCHAR* pLocation, const TCHAR* pPath);
// Closes and deletes the file (a failure is logged) and shows the debug
// message "File Close: ?"; nothing without one.
void QLXDataTraceClose(QLXWinFile*& rpFile, const TCHAR* pLocation) noexcept;
