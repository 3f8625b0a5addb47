// What the print engine hands a user-function library and what the library
// hands back: the parameter block, its parameter nodes and the 6-byte list
// records of the function tables.  The engine (platform/crpe) includes this
// header too.  Packed; a 32-bit build has the engine's offsets, the 64-bit
// build widens only the pointers, and a list record's size field holds the
// record's own size.
#pragma once

#include <windows.h>

#include <cstddef>

#pragma pack(push, 1)

struct UFParamNode {
    WORD uReserved;
    UFParamNode* pNext;
    BYTE vReserved[6];
    double dValue;
};

struct UFParamBlock {
    WORD uReserved;
    // The result buffer of a text function; read as the error index by UFErrorRecovery.
    union {
        char* pResult;
        WORD uErrorIndex;
    };
    BYTE vReserved[20];
    UFParamNode* pFirst;
};

struct UFListRecord {
    WORD uSize;
    const void* pTable;
};

#pragma pack(pop)

static_assert(offsetof(UFParamNode, pNext) == 2 && offsetof(UFParamNode, dValue) == 8 + sizeof(void*));
static_assert(offsetof(UFParamBlock, pResult) == 2 && offsetof(UFParamBlock, pFirst) == 22 + sizeof(void*));
#if !defined(_WIN64)
static_assert(offsetof(UFParamNode, dValue) == 12 && offsetof(UFParamBlock, pFirst) == 26);
static_assert(sizeof(UFListRecord) == 6);
#else
static_assert(sizeof(UFListRecord) == 10);
#endif

// One row of the definition table: its text, the function, a spare null.
struct UFFunctionDef {
    const char* pText;
    void* pFunction;
    void* pSpare;
};

// The error code of a formula function that cannot answer.
constexpr long kUFErrorNoParameter = 6;

using UFFormula = long(WINAPI*)(UFParamBlock*);

// The jobs the engine has started and not ended, newest first.
struct UFJobNode {
    DWORD uJob;
    UFJobNode* pPrevious;
    UFJobNode* pNext;
    DWORD uSpare;
};
extern UFJobNode* ufJobList;

// The library's entries (ordinals 1 to 11 in this order).
extern "C" {
long WINAPI QLXDateToString(UFParamBlock* pBlock);
long WINAPI QLXTimeToString(UFParamBlock* pBlock);
void WINAPI UFEndJob(DWORD uJob);
const char* WINAPI UFErrorRecovery(UFParamBlock* pBlock, long iError);
UFListRecord* WINAPI UFGetFunctionDefStrings();
UFListRecord* WINAPI UFGetFunctionExamples();
UFListRecord* WINAPI UFGetFunctionTemplates();
WORD WINAPI UFGetVersion();
long WINAPI UFInitialize();
void WINAPI UFStartJob(DWORD uJob);
long WINAPI UFTerminate();
}
