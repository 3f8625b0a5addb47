// The notifier's edit gate as the window tests need it: counts the edit
// flags begun and ended, keeps the message of every begin asked for, and
// refuses every begin while bRefuse is set.  Header-only: only the tests of
// the programs that have a notifier link it.
#pragma once

#include <vector>

#include "framework/core/QLXString.h"
#include "shell/services/LUMTRAKNotifierLink.h"

struct LUMTestNotifier : LUMTRAKNotifierLink {
    bool bRefuse = false;
    int iBegins = 0;
    int iEnds = 0;
    std::vector<QLXString> vAsked;
    bool QLXLUMTRAKEdit(bool bBegin, const TCHAR* pMessage) override
    {
        if (!bBegin) {
            ++iEnds;
            return false;
        }
        vAsked.push_back(pMessage != nullptr ? pMessage : TEXT(""));
        if (bRefuse)
            return false;
        ++iBegins;
        return true;
    }
};
