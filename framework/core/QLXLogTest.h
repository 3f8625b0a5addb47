// The activity trace: one time-stamped line per user action and per message
// shown, in "logtest.txt" in the current folder.  Off until enabled; every
// call but QLXLogTestEnable returns at once while it is off.  Tracing never
// throws to its caller: after its first failure it switches itself off.
#pragma once

#include "framework/core/QLXString.h"

class QLXMenuItem;

void QLXLogTestEnable(bool bOn) noexcept;
bool QLXLogTestEnabled() noexcept;
void QLXLogTestTrace(const TCHAR* pFormat, ...) noexcept;
void QLXLogTestLineBegin(const TCHAR* pFormat, ...) noexcept;
void QLXLogTestLineAppend(const TCHAR* pFormat, ...) noexcept;
void QLXLogTestLineEnd(const TCHAR* pFormat, ...) noexcept;
void QLXLogTestMenu(QLXMenuItem* pItem) noexcept;
