#include "model/LUMTRAKAuthId.h"

#include <string>

namespace {
std::wstring tAuthId;
}

// No database plug-in is ever loaded yet, so there is no id to report.
const wchar_t* lumtrak7AuthId() noexcept
{
    tAuthId.clear();
    return tAuthId.c_str();
}
