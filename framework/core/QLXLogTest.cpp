#include "framework/core/QLXLogTest.h"

// Placeholder until the trace file writer lands: the trace stays off.

void QLXLogTestEnable(bool) noexcept {}
bool QLXLogTestEnabled() noexcept { return false; }
void QLXLogTestTrace(const TCHAR*, ...) noexcept {}
void QLXLogTestLineBegin(const TCHAR*, ...) noexcept {}
void QLXLogTestLineAppend(const TCHAR*, ...) noexcept {}
void QLXLogTestLineEnd(const TCHAR*, ...) noexcept {}
void QLXLogTestMenu(QLXMenuItem*) noexcept {}
