// The main program's link to the HotSync notifier library: one call that
// every operation on course files brackets itself with.  The link exists only
// when the library was found at start-up; while the pointer is null every
// gate lets its operation run.
#pragma once

#include "framework/core/QLXString.h"

class LUMTRAKNotifierLink {
public:
    virtual ~LUMTRAKNotifierLink();
    // The notifier's edit flag: begin true sets it unless a HotSync runs (the
    // notifier then shows pMessage); false clears it.  Answers the flag.
    virtual bool QLXLUMTRAKEdit(bool bBegin, const TCHAR* pMessage) = 0;
};

// Null until the main routine links the notifier.
extern LUMTRAKNotifierLink* pLUMTRAKNotification;
