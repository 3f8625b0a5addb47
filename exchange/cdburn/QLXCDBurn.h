// The shell's CD-burning service: files copied into its staging folder are
// written to a recordable disc by the shell's own wizard.  QLXCDBurn hides
// whether the service exists: without it every call answers "no burner".
#pragma once

#include "framework/core/QLXString.h"

class QLXCDBurnEx;

class QLXCDBurn {
public:
    // Never fails: when the shell's class cannot be created the object holds none.
    QLXCDBurn() noexcept;
    virtual ~QLXCDBurn();
    QLXCDBurn(const QLXCDBurn&) = delete;
    QLXCDBurn& operator=(const QLXCDBurn&) = delete;

    // True only with the shell's class present and a recordable drive reported.
    bool HasBurner() noexcept;
    // Starts the shell's burn of the staging folder over hOwner; true when the shell took it.
    bool Burn(HWND hOwner) noexcept;
    // The staging folder, or empty when the shell knows none (with or without the class).
    static QLXString BurnArea();

    // The last answer of the shell's class (S_OK before any call or without a class).
    long LastResult() const noexcept;
    bool HasService() const noexcept { return pEx != nullptr; }

private:
    QLXCDBurnEx* pEx = nullptr;
};

// Where the burning class comes from: null (the default) asks COM for the
// shell's class; a library path creates it from that in-process library's
// class factory instead (the tests' stand-in).  Returns the previous path.
const TCHAR* QLXCDBurnServerSet(const TCHAR* pLibrary) noexcept;
// The staging folder BurnArea answers: null (the default) asks the shell; the
// tests name a folder of theirs (Wine's shell knows none).  Returns the previous one.
const TCHAR* QLXCDBurnAreaSet(const TCHAR* pFolder) noexcept;
