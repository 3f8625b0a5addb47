// The report engine's user-function library: two formula functions that
// turn the program's date and time numbers into text, and the entries the
// engine asks of such a library.  Every entry keeps to itself: no error
// leaves it into the engine.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <new>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXTime.h"
#include "ufl/U2LQLXBlock.h"

namespace {

HINSTANCE hUFModule = nullptr;

// The null entry ends the table. The list records below carry no entry count, so a new function
// goes in before it, and its template and example go into the two tables that follow.
UFFunctionDef ufFunctionDefs[] = {
    {"String QLXDateToString (Number)", reinterpret_cast<void*>(&QLXDateToString), nullptr},
    {"String QLXTimeToString (Number)", reinterpret_cast<void*>(&QLXTimeToString), nullptr},
    {nullptr, nullptr, nullptr},
};
const char* const ufFunctionTemplates[] = {"QLXDateToString (!)", "QLXTimeToString (!)", nullptr};
const char* const ufFunctionExamples[] = {"\tQLXDateToString (Number)", "\tQLXTimeToString (Number)", nullptr};
const char* const ufErrorTable[] = {"no error"};

// The size stored here is that of the record itself, not of the table it points to.
UFListRecord ufDefList = {sizeof(UFListRecord), ufFunctionDefs};
UFListRecord ufTemplateList = {sizeof(UFListRecord), ufFunctionTemplates};
UFListRecord ufExampleList = {sizeof(UFListRecord), ufFunctionExamples};

// Counts from 1: n = 3 follows two links from the first node. A list shorter than n gives null,
// and an n below 1 gives the first node.
UFParamNode* ufNthParameter(UFParamBlock* pBlock, short n)
{
    if (pBlock == nullptr)
        return nullptr;
    UFParamNode* p = pBlock->pFirst;
    for (short i = 1; i < n && p != nullptr; ++i)
        p = p->pNext;
    return p;
}

// The first parameter divided by 100 as a whole number from 0 to below
// 2^31; false for anything else (none, NaN, infinite, negative, huge).
bool WholeHundredth(UFParamBlock* pBlock, DWORD& rValue)
{
    const UFParamNode* p = ufNthParameter(pBlock, 1);
    if (p == nullptr || pBlock->pResult == nullptr)
        return false;
    // 4599.0 becomes 45.99 and is stored as 45. The range is checked before the cast, because
    // converting a double that does not fit the integer type is undefined.
    const double d = p->dValue / 100.0;
    if (!std::isfinite(d) || d < 0.0 || d >= 2147483648.0)
        return false;
    rValue = static_cast<DWORD>(d);
    return true;
}

// Relies on WholeHundredth having already refused a null block or a null result pointer, so call
// it only after that check has passed.
void Copy(UFParamBlock* pBlock, const char* pText)
{
    lstrcpyA(pBlock->pResult, pText);
}

} // namespace

UFJobNode* ufJobList = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD, LPVOID)
{
    hUFModule = hInstance;
    return TRUE;
}

extern "C" {

long WINAPI QLXDateToString(UFParamBlock* pBlock)
{
    DWORD uDay = 0;
    if (!WholeHundredth(pBlock, uDay))
        return kUFErrorNoParameter;
    char a[QLXDate::TextChars] = {};
    QLXDate::FromValue(uDay).Text(a);
    Copy(pBlock, a);
    return 0;
}

long WINAPI QLXTimeToString(UFParamBlock* pBlock)
{
    DWORD uTime = 0;
    if (!WholeHundredth(pBlock, uTime))
        return kUFErrorNoParameter;
    int h = 0, m = 0, s = 0;
    try {
        TimeToHMS(&h, &m, &s, uTime);
    } catch (QLXError* pError) {
        // a time of 24 hours or more: no text
        QLXErrorEnd(pError);
        return kUFErrorNoParameter;
    } catch (...) {
        return kUFErrorNoParameter;
    }
    // Hours stay below 24 here, so 9, 5 and 0 give "09:05:00": eight characters and the
    // terminator.
    char a[16] = {};
    wsprintfA(a, "%02d:%02d:%02d", h, m, s);
    Copy(pBlock, a);
    return 0;
}

void WINAPI UFEndJob(DWORD uJob)
{
    for (UFJobNode* p = ufJobList; p != nullptr; p = p->pNext) {
        if (p->uJob != uJob)
            continue;
        // The head has no previous node, so removing it moves ufJobList on instead.
        if (p->pPrevious != nullptr)
            p->pPrevious->pNext = p->pNext;
        else
            ufJobList = p->pNext;
        if (p->pNext != nullptr)
            p->pNext->pPrevious = p->pPrevious;
        delete p;
        // UFStartJob keeps one node per job number, so the first match is the only one. The loop
        // also could not go on from a deleted node.
        return;
    }
}

const char* WINAPI UFErrorRecovery(UFParamBlock* pBlock, long)
{
    const WORD i = pBlock != nullptr ? pBlock->uErrorIndex : 0;
    // An index past the table falls back to entry 0, as does a null block.
    return i < sizeof(ufErrorTable) / sizeof(ufErrorTable[0]) ? ufErrorTable[i] : ufErrorTable[0];
}

UFListRecord* WINAPI UFGetFunctionDefStrings() { return &ufDefList; }
UFListRecord* WINAPI UFGetFunctionExamples() { return &ufExampleList; }
UFListRecord* WINAPI UFGetFunctionTemplates() { return &ufTemplateList; }
WORD WINAPI UFGetVersion() { return 0x100; }
long WINAPI UFInitialize() { return 0; }

void WINAPI UFStartJob(DWORD uJob)
{
    // A job started twice keeps its first node.
    for (const UFJobNode* p = ufJobList; p != nullptr; p = p->pNext)
        if (p->uJob == uJob)
            return;
    // The nothrow form gives null when memory runs out, so no exception reaches the engine. The
    // job is then not listed, and UFEndJob finds nothing to remove for it.
    auto* p = new (std::nothrow) UFJobNode{uJob, nullptr, ufJobList, 0};
    if (p == nullptr)
        return;
    // The old head gets its back link while ufJobList still points to it.
    if (ufJobList != nullptr)
        ufJobList->pPrevious = p;
    ufJobList = p;
}

long WINAPI UFTerminate() { return 0; }

} // extern "C"
