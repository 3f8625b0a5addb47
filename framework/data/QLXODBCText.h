// Helpers the ODBC classes share: result codes and wide buffers.
#pragma once

#include <string>

#include "framework/core/QLXStr.h"
#include "framework/data/QLXODBC.h"

namespace qlxodbc {

inline bool Succeeded(SQLRETURN r) noexcept { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

inline SQLWCHAR* Wide(std::wstring& w) noexcept { return reinterpret_cast<SQLWCHAR*>(w.data()); }

// The text of a wide buffer of cch characters, up to its terminator.
inline QLXString FromBuffer(const void* p, size_t cch)
{
    const wchar_t* w = static_cast<const wchar_t*>(p);
    size_t n = 0;
    while (n < cch && w[n] != 0)
        ++n;
    return QLXStringFromW(std::wstring(w, n));
}

} // namespace qlxodbc
