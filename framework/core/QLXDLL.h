// A dynamic library loaded for an object's life, with its init, second and
// term entries bound by name.
//
// Libraries load only by full path: a bare name of a library in the system
// folder from there, every other name from the program's folder.  The current
// folder is never searched, so a library planted there is never picked.
#pragma once

#include "framework/core/QLXString.h"

class QLXApp;

class QLXDLL {
public:
    using InitEntry = void (*)(QLXApp*);
    using SecondEntry = int (*)();
    using TermEntry = void (*)();

    // The entry names are not copied: pass static texts.  A failure (library
    // or entry missing) throws before the init entry runs.
    QLXDLL(const TCHAR* pFile, const wchar_t* pInit = nullptr, const wchar_t* pSecond = nullptr,
           const wchar_t* pTerm = nullptr);
    virtual ~QLXDLL();
    QLXDLL(const QLXDLL&) = delete;
    QLXDLL& operator=(const QLXDLL&) = delete;

    void Load();
    void Unload();
    FARPROC GetEntry(const wchar_t* pEntry);
    HMODULE Handle() const noexcept { return hModule; }
    int Version();
    const TCHAR* File() const noexcept { return pFile; }

private:
    TCHAR* pFile = nullptr;
    HMODULE hModule = nullptr;
    const wchar_t* pInitName = nullptr;
    const wchar_t* pSecondName = nullptr;
    const wchar_t* pTermName = nullptr;
    InitEntry pInitEntry = nullptr;
    SecondEntry pSecondEntry = nullptr;
    TermEntry pTermEntry = nullptr;
};

// The full path a library name loads from: a full path as given; a bare name
// from the system folder when the library is there, else from the program's
// folder; a relative path from the program's folder.
QLXString QLXDLLFullPath(const TCHAR* pFile);

// Loads a library by QLXDLLFullPath; its own dependencies come from its folder
// and the system folder.  Returns null with the Windows error code set.
HMODULE QLXDLLLoadLibrary(const TCHAR* pFile) noexcept;

// At program entry: the process loads libraries from the system folder and
// the program's folder only, never the current folder.
void QLXDLLSearchPathHarden() noexcept;
