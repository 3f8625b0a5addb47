// What the program and the print engine exchange: the engine's entries bound
// by ordinal, the packed records they pass, and the data object's record-set
// interface.  Header-only: the engine library includes it too, so both sides
// agree on every offset.
//
// Every record begins with its own size.  Address fields are pointer-sized:
// a 32-bit build has the engine's documented offsets (pinned below), the
// 64-bit build widens only the addresses.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstddef>
#include <cstdint>

namespace qlxcrpe {

// Ordinals of the engine's entries.
enum Ordinal : WORD {
    OrdOpenEngine = 6,
    OrdCloseEngine = 7,
    OrdOpenJob = 9,
    OrdCloseJob = 10,
    OrdStartJob = 11,
    OrdOutputToWindow = 17,
    OrdErrorCode = 35,
    OrdErrorText = 36,
    OrdHandleText = 37,
    OrdJobStatus = 48,
    OrdTableType = 54,
    OrdExport = 67,
    OrdCanCloseEngine = 135,
    OrdSubReportInSection = 1001,
    OrdSubReportInfo = 1002,
    OrdOpenSubReport = 1004,
    OrdParameterCount = 1008,
    OrdParameterGet = 1009,
    OrdParameterSet = 1010,
    OrdConvertValue = 1116,
    OrdWindowOptions = 1133,
    OrdEventCallback = 1138,
    OrdEventEnableSet = 1154,
    OrdEventEnableGet = 1155,
    OrdTablePrivateGet = 1162,
    OrdTablePrivateSet = 1163,
};

// Error code of a report the user cancelled.
constexpr short kErrorCancelled = 545;
// Value types of a parameter field and a value record.
constexpr WORD kValueBoolean = 2;
constexpr WORD kValueString = 4;
// Job status answers.
constexpr short kStatusInProgress = 2;
constexpr short kStatusCompleted = 3;
constexpr short kStatusCancelled = 5;
// The event the engine sends when the user closed the preview window.
constexpr short kEventWindowClosed = 1;
// Private table information: the data is the address of an IUnknown pointer.
constexpr WORD kPrivateDataBytes = 4;
constexpr DWORD kPrivateTagIUnknown = 3;

#pragma pack(push, 1)

struct EventEnable {
    WORD uSize;
    short vSwitch[10];
};

struct TableType {
    WORD uSize;
    BYTE vRest[322];
};

struct TablePrivate {
    WORD uSize;
    WORD uDataBytes;
    DWORD uTag;
    IUnknown** ppData;
};

struct ParameterField {
    WORD uSize;
    WORD uValueType;
    WORD uReserved;
    WORD uCurrentValueSet;
    char vName[768];
    char vCurrentValue[662];
};

struct ValueInfo {
    WORD uSize;
    WORD uValueType;
    BYTE vReserved[16];
    int32_t iBoolean;
    BYTE vRest[292];
};

struct SubReportInfo {
    WORD uSize;
    char vName[136];
};

struct JobStatus {
    WORD uSize;
    BYTE vRest[22];
};

struct WindowOptions {
    WORD uSize;
    short vOption[15];
};

struct DiskOptions {
    WORD uSize;
    const char* pPath;
};

struct PdfOptions {
    WORD uSize;
    BYTE vRest[22];
};

struct ExportOptions {
    WORD uSize;
    char vFormatLibrary[64];
    DWORD uFormatType;
    void* pFormatOptions;
    char vDestinationLibrary[64];
    DWORD uDestinationType;
    DiskOptions* pDiskOptions;
    WORD uReserved1;
    WORD uReserved2;
};

#pragma pack(pop)

static_assert(sizeof(EventEnable) == 22);
static_assert(sizeof(TableType) == 324);
static_assert(sizeof(ParameterField) == 1438);
static_assert(offsetof(ParameterField, uCurrentValueSet) == 6 && offsetof(ParameterField, vName) == 8 &&
              offsetof(ParameterField, vCurrentValue) == 776);
static_assert(sizeof(ValueInfo) == 316 && offsetof(ValueInfo, iBoolean) == 20);
static_assert(sizeof(SubReportInfo) == 138);
static_assert(sizeof(JobStatus) == 24);
static_assert(sizeof(WindowOptions) == 32);
static_assert(sizeof(PdfOptions) == 24);
static_assert(offsetof(TablePrivate, ppData) == 8);
static_assert(offsetof(ExportOptions, uFormatType) == 66 && offsetof(ExportOptions, pFormatOptions) == 70);
static_assert(offsetof(ExportOptions, vDestinationLibrary) == 70 + sizeof(void*));
static_assert(offsetof(ExportOptions, pDiskOptions) == 138 + sizeof(void*));
#if !defined(_WIN64)
static_assert(sizeof(TablePrivate) == 12);
static_assert(sizeof(ExportOptions) == 150);
static_assert(sizeof(DiskOptions) == 6);
#else
static_assert(sizeof(TablePrivate) == 16);
static_assert(sizeof(ExportOptions) == 158);
static_assert(sizeof(DiskOptions) == 10);
#endif

// The engine's event callback: event number, event parameter, user value.
using EventCallback = BOOL(CALLBACK*)(short iEvent, void* pParam, void* pUser);

// The data object: class, and its dual record-set interface.
// {7C5A4C14-A559-11D0-881A-00AA00BA30B7}
constexpr CLSID kDataObjectClass = {0x7c5a4c14, 0xa559, 0x11d0, {0x88, 0x1a, 0x00, 0xaa, 0x00, 0xba, 0x30, 0xb7}};
// {7C5A4C13-A559-11D0-881A-00AA00BA30B7}
constexpr IID kRecordSetInterface = {0x7c5a4c13, 0xa559, 0x11d0, {0x88, 0x1a, 0x00, 0xaa, 0x00, 0xba, 0x30, 0xb7}};

// Slots 0-6 are IDispatch's; the program calls 8, 9 and 16.
struct IRecordSet : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Slot7() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddRows(VARIANT vRows) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Slot10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Slot11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Slot12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Slot13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Slot14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Slot15() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddField(BSTR bName, VARIANT vType, short* pAdded) = 0;
};

} // namespace qlxcrpe
