// Failures before the program entry.  An object a program builds during
// static initialisation must not let an error leave its constructor (that
// ends in std::terminate with nothing logged): it runs each step through
// QLXStartupStep, which keeps the first failure, and the program entry
// reports it like any start-up failure (the log, then the user's box) and
// ends the program.
#pragma once

#include "framework/core/QLXError.h"

// Keeps pError as the start-up failure; a later one while the first is
// kept goes to the log only.  Takes ownership; never throws.
void QLXStartupFailureSet(QLXError* pError) noexcept;
// The kept failure, now the caller's (null when start-up went well).
QLXError* QLXStartupFailureTake() noexcept;

// Runs one start-up step; whatever it throws becomes the start-up failure.
// Answers whether the step ran through.
template <class F>
bool QLXStartupStep(const TCHAR* pLocation, F&& f) noexcept
{
    try {
        f();
        return true;
    } catch (...) {
        QLXStartupFailureSet(QLXErrorCurrent(pLocation, TEXT("Uncaught exception")));
        return false;
    }
}

// For the program entry: when a start-up step failed, logs the failure,
// shows it and answers true (the program then ends with exit code 1).
bool QLXStartupFailed() noexcept;

// Every program that takes this library's entry defines it: installs each
// part the program is made of (hooks, makers, hosts) in one place and throws
// when one is missing.  The entry runs it once, after the static objects and
// before the application object; what it throws ends the program as a
// start-up failure.  Never run during static initialisation.
void QLXProgramWire();
