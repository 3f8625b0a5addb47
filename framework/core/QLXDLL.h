// A dynamic library loaded for an object's life, with its init, second and
// term entries bound by name.
#pragma once

#include "framework/core/QLXString.h"

class QLXApp;

class QLXDLL {
public:
    using InitEntry = void (*)(QLXApp*);
    using SecondEntry = int (*)();
    using TermEntry = void (*)();

    QLXDLL(const TCHAR* pFile, const wchar_t* pInit = nullptr, const wchar_t* pSecond = nullptr,
           const wchar_t* pTerm = nullptr);
    virtual ~QLXDLL();
    QLXDLL(const QLXDLL&) = delete;
    QLXDLL& operator=(const QLXDLL&) = delete;

    void Load();
    void Unload();
    FARPROC GetEntry(const wchar_t* pEntry);
    HMODULE Handle() const noexcept { return hModule; }
    int Version() { return pSecondEntry(); }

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

// At program entry: libraries are searched in the system folder and the
// program's folder only, never the current folder.
void QLXDLLSearchPathHarden() noexcept;
