// Quiet logging for places that must not throw: destructors, error handlers,
// the logging code's own fallbacks.  The sink is the program's log object once
// it exists (set by the event-log module); before that, the debugger output.
#pragma once

#include "framework/core/QLXError.h"

using QLXErrorLogSink = void (*)(const TCHAR* pLocation, const TCHAR* pMessage);

// Logs "location: message"; never throws.
void QLXErrorLogQuiet(const TCHAR* pLocation, const TCHAR* pFormat, ...) noexcept;
// Logs the error and ends its propagation (deletes it); never throws.
void QLXErrorLogQuiet(QLXError* pError) noexcept;

// Installs the sink (null: the debugger output); returns the previous one.
QLXErrorLogSink QLXErrorLogSinkSet(QLXErrorLogSink pSink) noexcept;
