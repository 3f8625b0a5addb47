// A scripted folder browser for QLXWinFileDialogSeam::pBrowseForFolder:
// each call records its title and answers the next scripted folder; an
// empty one, or none left, is the browser cancelled.  Header-only: only the
// tests that browse link the shell's id-list call.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <vector>

#include "framework/core/QLXString.h"

namespace qlxtestpicker {

inline std::vector<QLXString> gPicks;
inline std::vector<QLXString> gTitles;

inline PIDLIST_ABSOLUTE Pick(BROWSEINFO* pInfo)
{
    gTitles.push_back(pInfo->lpszTitle);
    if (gPicks.empty())
        return nullptr;
    const QLXString t = gPicks.front();
    gPicks.erase(gPicks.begin());
    return t.empty() ? nullptr : SHSimpleIDListFromPath(t.c_str());
}

} // namespace qlxtestpicker
