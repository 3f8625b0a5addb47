/*
 * Drives the print engine in CRPE32.dll through a table of functions bound by ordinal, which
 * Engine() fills on first use. QLXCRPE opens and closes the engine and makes a job from a report's
 * path. A job is given its record sets and parameters, then a window or an export file as output,
 * then started; after that JobEnded polls it or WindowClosedWait waits for its window. Texts
 * become 8-bit strings on their way to the engine. Failed calls throw QLXFatalError, in some cases
 * after the engine's own message went to QLXAppDebug.
 */
#include "framework/data/QLXCRPE.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXCDORecordSet.h"

namespace {

using namespace qlxcrpe;

// The engine's entries, bound once per process.
struct Entries {
    // The signatures must match the engine's in calling convention and argument sizes: Bind casts
    // a bare address to them, so the compiler cannot notice a mismatch.
    BOOL(WINAPI* pOpenEngine)();
    BOOL(WINAPI* pCanCloseEngine)();
    void(WINAPI* pCloseEngine)();
    short(WINAPI* pOpenJob)(const char*);
    BOOL(WINAPI* pEventEnableGet)(short, EventEnable*);
    BOOL(WINAPI* pEventEnableSet)(short, EventEnable*);
    BOOL(WINAPI* pEventCallback)(short, EventCallback, void*);
    BOOL(WINAPI* pTableType)(short, short, TableType*);
    BOOL(WINAPI* pTablePrivateGet)(short, short, TablePrivate*);
    BOOL(WINAPI* pTablePrivateSet)(short, short, TablePrivate*);
    short(WINAPI* pParameterCount)(short);
    BOOL(WINAPI* pParameterGet)(short, short, ParameterField*);
    BOOL(WINAPI* pConvertValue)(ValueInfo*, short, char*);
    BOOL(WINAPI* pParameterSet)(short, short, ParameterField*);
    DWORD(WINAPI* pSubReportInSection)(short, DWORD, short);
    BOOL(WINAPI* pSubReportInfo)(short, DWORD, SubReportInfo*);
    short(WINAPI* pOpenSubReport)(short, const char*);
    BOOL(WINAPI* pOutputToWindow)(short, const char*, int, int, int, int, DWORD, HWND);
    BOOL(WINAPI* pWindowOptions)(short, WindowOptions*);
    BOOL(WINAPI* pExport)(short, ExportOptions*);
    BOOL(WINAPI* pStartJob)(short, BOOL);
    short(WINAPI* pJobStatus)(short, JobStatus*);
    BOOL(WINAPI* pCloseJob)(short);
    short(WINAPI* pErrorCode)(short);
    BOOL(WINAPI* pErrorText)(short, HANDLE*, short*);
    BOOL(WINAPI* pHandleText)(HANDLE, char*, short);
};

// F is deduced from the field passed in, so each address takes that field's signature. Nothing
// checks that ordinal and field belong together; the pairs listed in Engine() have to be right.
template <class F>
void Bind(HMODULE h, F& rEntry, WORD iOrdinal)
{
    // The ordinal travels in the low word of the name pointer, which makes GetProcAddress look up
    // by number instead of by name.
    FARPROC p = ::GetProcAddress(h, MAKEINTRESOURCEA(iOrdinal));
    if (p == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXCRPE::Open()"), TEXT("Unable to find engine entry: %d"),
                                static_cast<int>(iOrdinal));
    }
    rEntry = reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

const Entries& Engine()
{
    // The lock makes threads that arrive together bind once. After bLoaded is set the table no
    // longer changes, so callers may use the returned reference without the lock. A throw leaves
    // bLoaded false, and the next call tries again.
    static std::mutex mLoad;
    static Entries entries{};
    static bool bLoaded = false;
    std::lock_guard<std::mutex> lock(mLoad);
    if (bLoaded)
        return entries;
    // Kept for the process's life: the engine holds per-thread state.
    HMODULE h = QLXDLLLoadLibrary(TEXT("CRPE32.dll"));
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXCRPE::Open()"), TEXT("Unable to load engine: %s, %d"),
                                TEXT("CRPE32.dll"), e.Int());
    }
    // Bound into a local table first, so a missing entry never leaves the shared one half filled.
    Entries n{};
    Bind(h, n.pOpenEngine, OrdOpenEngine);
    Bind(h, n.pCanCloseEngine, OrdCanCloseEngine);
    Bind(h, n.pCloseEngine, OrdCloseEngine);
    Bind(h, n.pOpenJob, OrdOpenJob);
    Bind(h, n.pEventEnableGet, OrdEventEnableGet);
    Bind(h, n.pEventEnableSet, OrdEventEnableSet);
    Bind(h, n.pEventCallback, OrdEventCallback);
    Bind(h, n.pTableType, OrdTableType);
    Bind(h, n.pTablePrivateGet, OrdTablePrivateGet);
    Bind(h, n.pTablePrivateSet, OrdTablePrivateSet);
    Bind(h, n.pParameterCount, OrdParameterCount);
    Bind(h, n.pParameterGet, OrdParameterGet);
    Bind(h, n.pConvertValue, OrdConvertValue);
    Bind(h, n.pParameterSet, OrdParameterSet);
    Bind(h, n.pSubReportInSection, OrdSubReportInSection);
    Bind(h, n.pSubReportInfo, OrdSubReportInfo);
    Bind(h, n.pOpenSubReport, OrdOpenSubReport);
    Bind(h, n.pOutputToWindow, OrdOutputToWindow);
    Bind(h, n.pWindowOptions, OrdWindowOptions);
    Bind(h, n.pExport, OrdExport);
    Bind(h, n.pStartJob, OrdStartJob);
    Bind(h, n.pJobStatus, OrdJobStatus);
    Bind(h, n.pCloseJob, OrdCloseJob);
    Bind(h, n.pErrorCode, OrdErrorCode);
    Bind(h, n.pErrorText, OrdErrorText);
    Bind(h, n.pHandleText, OrdHandleText);
    entries = n;
    bLoaded = true;
    return entries;
}

int Code(short iJob)
{
    return Engine().pErrorCode(iJob);
}

std::string Ansi(const TCHAR* pText)
{
#ifdef UNICODE
    return QLXStringToANSI(pText != nullptr ? pText : L"");
#else
    return pText != nullptr ? pText : "";
#endif
}

#ifdef UNICODE
// True when the bytes are valid UTF-8 and hold a byte above 0x7F.
bool IsUtf8(const std::string& s) noexcept
{
    // Stays false for plain ASCII, which has the same bytes in both encodings and so leaves
    // nothing to tell apart.
    bool bHigh = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        bHigh = true;
        // The number of bytes that must follow this lead byte: 0xC3 gives 1, 0xE2 gives 2, 0xF0
        // gives 3. Bytes 0x80 to 0xC1 and those above 0xF4 start no character and give 0.
        const size_t n = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
        // Also refuses a character cut off by the end: a lead byte 0xC3 at index 4 of a 5-byte
        // text gives 4 + 1 >= 5.
        if (n == 0 || i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return bHigh;
}
#endif

// A parameter's text as the engine takes it: in the ANSI code page when
// that carries every character (and cannot be read as UTF-8), else UTF-8,
// which the engine tells apart; either cut to the record's 255 bytes at a
// character's start.
std::string ParameterText(const TCHAR* pText)
{
#ifdef UNICODE
    const wchar_t* p = pText != nullptr ? pText : L"";
    std::string s;
    BOOL bLost = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a character missing from the code page could turn into a
    // similar one without bLost being set, and the text would change unnoticed.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, p, -1, nullptr, 0, nullptr, &bLost);
    if (n > 0) {
        s.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, p, -1, s.data(), n, nullptr, &bLost);
        // With a length of -1 the count includes the terminator, which must not become part of the
        // string.
        s.resize(static_cast<size_t>(n) - 1);
    }
    // ANSI bytes can look like UTF-8 by chance: under code page 1252 the text "Ã©" is C3 A9, which
    // is also the UTF-8 form of "é". Such a text is sent as UTF-8 so that it has only one reading.
    bool bUtf8 = bLost || n <= 0 || IsUtf8(s);
    if (bUtf8) {
        const int m = WideCharToMultiByte(CP_UTF8, 0, p, -1, nullptr, 0, nullptr, nullptr);
        // When the conversion fails, the single zero byte put here is removed again below, and the
        // result is an empty text.
        s.assign(m > 0 ? static_cast<size_t>(m) : 1, '\0');
        if (m > 0)
            WideCharToMultiByte(CP_UTF8, 0, p, -1, s.data(), m, nullptr, nullptr);
        s.resize(s.size() - 1);
    }
    if (s.size() > 255) {
        size_t i = 255;
        // s[i] is the first byte to be cut off. If it continues a character, the cut moves back to
        // that character's start: with a two-byte character at 254 and 255, i goes from 255 to 254
        // and the whole character is left out.
        while (bUtf8 && i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            --i;
        s.resize(i);
    }
    return s;
#else
    return Ansi(pText);
#endif
}

// A path as the engine's 8-bit calls take it: in the ANSI code page, or,
// where that cannot carry one of its characters (a folder named after
// "Łukasz" under code page 1252), its short form, which the file system
// keeps within the code page. A file to be written is made first, so that
// it has a short form.
std::string EnginePath(const TCHAR* pPath, bool bWrite)
{
#ifdef UNICODE
    static const TCHAR kLocation[] = TEXT("QLXCRPE:EnginePath()");
    const wchar_t* p = pPath != nullptr ? pPath : L"";
    auto ansi = [](const wchar_t* pText, bool& bLost) {
        BOOL bDefault = FALSE;
        std::string s;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, pText, -1, nullptr, 0, nullptr, &bDefault);
        if (n > 0) {
            s.resize(static_cast<size_t>(n));
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, pText, -1, s.data(), n, nullptr, &bDefault);
            s.resize(static_cast<size_t>(n) - 1);
        }
        // A failed conversion counts as lost too, so its empty result is not returned as a path.
        bLost = n <= 0 || bDefault != FALSE;
        return s;
    };
    bool bLost = false;
    std::string s = ansi(p, bLost);
    if (!bLost)
        return s;
    if (bWrite && ::GetFileAttributesW(p) == INVALID_FILE_ATTRIBUTES) {
        // CREATE_NEW fails if the file has appeared since the check, so an existing file is never
        // emptied here.
        HANDLE h = ::CreateFileW(p, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, kLocation, TEXT("Unable to create file: %s, %d"), p, e.Int());
        }
        ::CloseHandle(h);
    }
    const DWORD n = ::GetShortPathNameW(p, nullptr, 0);
    // The first call returns the size with the terminator. The buffer is therefore one longer than
    // the text, and the resize to wcslen below takes the extra character off.
    std::wstring tShort(n > 0 ? n : 1, L'\0');
    if (n == 0 || ::GetShortPathNameW(p, tShort.data(), n) == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to find the short path of: %s, %d"), p, e.Int());
    }
    tShort.resize(wcslen(tShort.c_str()));
    // Where the volume keeps no short names the path can come back in its long form, so the result
    // is tested again; a path with replaced characters would name another file.
    s = ansi(tShort.c_str(), bLost);
    if (bLost)
        throw new QLXFatalError(kLocation, TEXT("Path Beyond the ANSI Code Page: %s"), p);
    return s;
#else
    (void)bWrite;
    return Ansi(pPath);
#endif
}

QLXString FromAnsi(const char* pText)
{
#ifdef UNICODE
    return QLXStringFromANSI(pText);
#else
    return pText;
#endif
}

BOOL CALLBACK JobCallback(short iEvent, void* pParam, void* pUser)
{
    // pUser is the job that registered itself in its constructor. A C++ exception must not unwind
    // through the engine's own frames, so it is shown here and the engine gets FALSE.
    try {
        return static_cast<QLXCRPEJob*>(pUser)->EventHandler(iEvent, pParam) ? TRUE : FALSE;
    } catch (...) {
        QLXErrorDisplay(QLXErrorCurrent(TEXT("QLXCRPEJob::EventHandler()"), TEXT("Uncaught exception")));
        return FALSE;
    }
}

} // namespace

// Gets the text of the job's last error in two steps, first a handle and a length, then the
// characters. It throws when the text cannot be had, and then the exception its caller was about
// to throw is never reached.
void qlxcrpeDisplayErrorMessage(const TCHAR* pLocation, short iJob)
{
    (void)pLocation;
    const Entries& e = Engine();
    // Read before the calls below, which could change the job's error state.
    const short iCode = e.pErrorCode(iJob);
    HANDLE hText = nullptr;
    short iLength = 0;
    if (!e.pErrorText(iJob, &hText, &iLength) || iLength < 0)
        throw new QLXFatalError(TEXT("qlxcrpe:DisplayErrorMessage()"), TEXT("Unable to get error text: %d"),
                                static_cast<int>(iCode));
    // One zeroed byte more than the text, so the string is terminated; a length of 0 still gives a
    // valid empty string.
    char* p = static_cast<char*>(std::calloc(static_cast<size_t>(iLength) + 1, 1));
    if (p == nullptr)
        throw new QLXFatalError(TEXT("qlxcrpe:DisplayErrorMessage()"), TEXT("Unable to get error text: %d"),
                                static_cast<int>(iCode));
    if (!e.pHandleText(hText, p, static_cast<short>(iLength + 1))) {
        std::free(p);
        throw new QLXFatalError(TEXT("qlxcrpe:DisplayErrorMessage()"), TEXT("Unable to get error text: %d"),
                                static_cast<int>(iCode));
    }
    QLXString t;
    // p comes from calloc and has no owner object, so a throw from the conversion must free it as
    // well.
    try {
        t = FromAnsi(p);
    } catch (...) {
        std::free(p);
        throw;
    }
    std::free(p);
    QLXAppDebug(TEXT("CRPE Error: %d, %s"), static_cast<int>(iCode), t.c_str());
}

void QLXCRPE::Open()
{
    if (!Engine().pOpenEngine())
        throw new QLXFatalError(TEXT("QLXCRPE::Open()"), TEXT("Unable to open engine"));
}

void QLXCRPE::Close()
{
    const Entries& e = Engine();
    // Returns only once the engine agrees to close; between two tries the program's waiting
    // messages get their turn.
    while (!e.pCanCloseEngine())
        QLXApp::ExecMessageAvailEx(0, true);
    e.pCloseEngine();
}

QLXCRPEJob* QLXCRPE::OpenJob(const TCHAR* pPath)
{
    const Entries& e = Engine();
    const short iJob = e.pOpenJob(EnginePath(pPath, false).c_str());
    // A job number of 0 means that the engine did not open the report. The caller gets null for
    // this and must test for it, while a failure after this point throws.
    if (iJob == 0)
        return nullptr;
    try {
        return new QLXCRPEJob(pPath, iJob);
    } catch (...) {
        // the job object never existed: nobody else would close the engine's job
        e.pCloseJob(iJob);
        throw;
    }
}

// The option records of one export, laid end to end, and the path they point to. The job keeps
// them until a later export replaces them or the job object is deleted, so pointers handed to the
// engine are still valid when Start runs.
struct QLXCRPEJob::Export {
    std::vector<unsigned char> vRecord;
    std::string sPath;
};

QLXCRPEJob::QLXCRPEJob(const TCHAR* pPath, short iJobHandle) : tPath(pPath != nullptr ? pPath : TEXT("")), iJob(iJobHandle)
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEJob::QLXCRPEJob()");
    const Entries& e = Engine();
    EventEnable events{};
    // uSize is set before the engine sees the record; the other engine records filled in this code
    // follow the same rule.
    events.uSize = sizeof(events);
    if (!e.pEventEnableGet(iJob, &events))
        throw new QLXFatalError(kLocation, TEXT("Unable to get EventInfo: %d"), Code(iJob));
    for (int i = 0; i < 8; ++i)
        events.vSwitch[i] = -1;
    events.vSwitch[4] = 1;
    if (!e.pEventEnableSet(iJob, &events))
        throw new QLXFatalError(kLocation, TEXT("Unable to enable Events: %d"), Code(iJob));
    // Hands this to the engine as the pointer that JobCallback casts back, so the object has to
    // exist for as long as the engine may report events of this job.
    if (!e.pEventCallback(iJob, &JobCallback, this))
        throw new QLXFatalError(kLocation, TEXT("Unable to enable callback: %d"), Code(iJob));
}

QLXCRPEJob::~QLXCRPEJob()
{
    // Gives back the references AttachTo took. The engine's job is not closed here: that is what
    // Stop is for, and it has to be called while the object still exists.
    for (IUnknown* p : vData)
        p->Release();
    vData.clear();
    delete pExport;
    pExport = nullptr;
}

bool QLXCRPEJob::EventHandler(short iEvent, void*)
{
    // This flag is what ends the loop in WindowClosedWait. Other events change nothing, and true
    // is the answer to all of them.
    if (iEvent == kEventWindowClosed)
        bWindowClosed = 1;
    return true;
}

void QLXCRPEJob::AttachData(short iTable, QLXCDORecordSet* pRecordSet)
{
    AttachTo(iTable, pRecordSet, TEXT("QLXCRPEJob::AttachData()"));
}

void QLXCREPSubReport::AttachData(QLXCDORecordSet* pRecordSet)
{
    // A subreport's data goes to its table 0, whereas a main report's caller names the table.
    AttachTo(0, pRecordSet, TEXT("QLXCREPSubReport::AttachData()"));
}

void QLXCRPEJob::AttachTo(short iTable, QLXCDORecordSet* pRecordSet, const TCHAR* pLocation)
{
    // No record set means nothing to attach, and this is not an error.
    if (pRecordSet == nullptr)
        return;
    const Entries& e = Engine();
    // The type is not used afterwards, but a table the engine cannot describe ends the call before
    // a reference is taken.
    TableType type{};
    type.uSize = sizeof(type);
    if (!e.pTableType(iJob, iTable, &type)) {
        qlxcrpeDisplayErrorMessage(pLocation, iJob);
        throw new QLXFatalError(pLocation, TEXT("Unable to get table type"));
    }
    TablePrivate info{};
    info.uSize = sizeof(info);
    if (!e.pTablePrivateGet(iJob, iTable, &info)) {
        qlxcrpeDisplayErrorMessage(pLocation, iJob);
        throw new QLXFatalError(pLocation, TEXT("Unable to get private table info"));
    }
    // Room is made before the reference is taken, so push_back cannot throw and lose it.
    vData.reserve(vData.size() + 1);
    IUnknown* pUnknown = pRecordSet->IUnknownPtr();
    // From here the job owns the reference, even if the set call below fails. It keeps the data
    // object alive when the caller deletes the record set before the report has run.
    vData.push_back(pUnknown);
    info.uDataBytes = kPrivateDataBytes;
    info.uTag = kPrivateTagIUnknown;
    info.ppData = &pUnknown;
    if (!e.pTablePrivateSet(iJob, iTable, &info)) {
        qlxcrpeDisplayErrorMessage(pLocation, iJob);
        throw new QLXFatalError(pLocation, TEXT("Unable to set private table info"));
    }
}

// Reads the parameters in turn until one has the name, compared byte for byte with upper and lower
// case distinct. The index is returned and the matching record stays in rField, so that
// ParameterSet can change its value and send the rest back as it was. With -1 as the result,
// rField holds no match.
short QLXCRPEJob::ParameterGet(const TCHAR* pName, ParameterField& rField)
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEJob::ParameterGet()");
    const Entries& e = Engine();
    const std::string sName = Ansi(pName);
    const short n = e.pParameterCount(iJob);
    if (n == -1)
        throw new QLXFatalError(kLocation, TEXT("Unable to get parameter field count: %d"), Code(iJob));
    std::memset(&rField, 0, sizeof(rField));
    rField.uSize = sizeof(rField);
    for (short i = 0; i < n; ++i) {
        if (!e.pParameterGet(iJob, i, &rField))
            throw new QLXFatalError(kLocation, TEXT("Unable to get parameter: %d, %d"), static_cast<int>(i),
                                    Code(iJob));
        // Ends the name inside its array, even if the engine filled it to the last byte, before it
        // is compared as a string.
        rField.vName[sizeof(rField.vName) - 1] = 0;
        if (sName == rField.vName)
            return i;
    }
    return -1;
}

void QLXCRPEJob::ParameterSet(const TCHAR* pName, const TCHAR* pValue)
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEJob::ParameterSet()");
    const std::string sValue = ParameterText(pValue);
    ParameterField field;
    const short i = ParameterGet(pName, field);
    if (i < 0)
        throw new QLXFatalError(kLocation, TEXT("Parameter not found: %s"), pName);
    // The bytes of the value are read according to the parameter's type, so a text is not written
    // into a parameter of another type.
    if (field.uValueType != kValueString)
        throw new QLXFatalError(kLocation, TEXT("Parameter is not a string: %s"), pName);
    field.uCurrentValueSet = 1;
    // Needed for the ANSI build, where ParameterText returns the text uncut; 255 bytes and the
    // terminator are the most that is stored.
    const size_t n = sValue.size() < 255 ? sValue.size() : 255;
    std::memcpy(field.vCurrentValue, sValue.data(), n);
    field.vCurrentValue[n] = 0;
    if (!Engine().pParameterSet(iJob, i, &field))
        throw new QLXFatalError(kLocation, TEXT("Unable to set parameter: %s, %d"), pName, Code(iJob));
}

void QLXCRPEJob::ParameterSet(const TCHAR* pName, bool bValue)
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEJob::ParameterSet()");
    const Entries& e = Engine();
    ParameterField field;
    const short i = ParameterGet(pName, field);
    if (i < 0)
        throw new QLXFatalError(kLocation, TEXT("Unable to find parameter: %s"), pName);
    if (field.uValueType != kValueBoolean)
        throw new QLXFatalError(kLocation, TEXT("Parameter is not a boolean: %s"), pName);
    // A boolean is not copied in like a text: the engine itself converts the ValueInfo into the
    // bytes that vCurrentValue has to hold.
    ValueInfo value{};
    value.uSize = sizeof(value);
    value.uValueType = kValueBoolean;
    value.iBoolean = bValue ? 1 : 0;
    if (!e.pConvertValue(&value, static_cast<short>(field.uValueType), field.vCurrentValue))
        throw new QLXFatalError(kLocation, TEXT("Unable to convert value info: %s"), pName);
    field.uCurrentValueSet = 1;
    if (!e.pParameterSet(iJob, i, &field)) {
        const int iCode = Code(iJob);
        qlxcrpeDisplayErrorMessage(kLocation, iJob);
        throw new QLXFatalError(kLocation, TEXT("Unable to set parameter: %s, %d"), pName, iCode);
    }
}

// Takes three steps, each needing the one before: section and index give a handle, the handle
// gives the subreport's name, and the name opens a job. The caller owns the object returned.
QLXCREPSubReport* QLXCRPEJob::SectionSubReport(short iArea, short iGroup, short iSection, short iSubReport)
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEJob::SectionSubReport()");
    const Entries& e = Engine();
    const int iCode = SectionCode(iArea, iGroup, iSection);
    const DWORD hSub = e.pSubReportInSection(iJob, static_cast<DWORD>(iCode), iSubReport);
    if (hSub == 0) {
        // Saved first, because qlxcrpeDisplayErrorMessage makes more engine calls before the
        // exception is built.
        const int iError = Code(iJob);
        qlxcrpeDisplayErrorMessage(kLocation, iJob);
        throw new QLXFatalError(kLocation, TEXT("Unable to get subreport: %d, %d"), static_cast<int>(iSubReport),
                                iError);
    }
    SubReportInfo info{};
    info.uSize = sizeof(info);
    if (!e.pSubReportInfo(iJob, hSub, &info)) {
        const int iError = Code(iJob);
        qlxcrpeDisplayErrorMessage(kLocation, iJob);
        throw new QLXFatalError(kLocation, TEXT("Unable to get subreport info: %d"), iError);
    }
    info.vName[sizeof(info.vName) - 1] = 0;
    // The subreport gets a job number of its own, so its tables and parameters are reached through
    // the new object and not through this one.
    const short iSubJob = e.pOpenSubReport(iJob, info.vName);
    if (iSubJob == 0) {
        const int iError = Code(iJob);
        qlxcrpeDisplayErrorMessage(kLocation, iJob);
        throw new QLXFatalError(kLocation, TEXT("Unable to open job: %d"), iError);
    }
    return new QLXCREPSubReport(FromAnsi(info.vName).c_str(), iSubJob);
}

// Only stores the choice, which OutputToWindow reads, so it has to be called before that. The old
// setting is returned for a caller that wants to restore it; the next two setters work the same
// way.
bool QLXCRPEJob::ExportButtonSet(bool b) noexcept
{
    const bool bOld = bExportButton != 0;
    bExportButton = b ? 1 : 0;
    return bOld;
}

bool QLXCRPEJob::GroupTreeSet(bool b) noexcept
{
    const bool bOld = bGroupTree != 0;
    bGroupTree = b ? 1 : 0;
    return bOld;
}

bool QLXCRPEJob::SearchButtonSet(bool b) noexcept
{
    const bool bOld = bSearchButton != 0;
    bSearchButton = b ? 1 : 0;
    return bOld;
}

void QLXCRPEJob::OutputToWindow(const TCHAR* pTitle)
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEJob::OutputToWindow()");
    const Entries& e = Engine();
    const std::string sTitle = Ansi(pTitle);
    if (!e.pOutputToWindow(iJob, sTitle.c_str(), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0,
                           nullptr))
        throw new QLXFatalError(kLocation, TEXT("Unable to output to window: %d"), Code(iJob));
    WindowOptions options{};
    options.uSize = sizeof(options);
    for (short& o : options.vOption)
        o = -1;
    // Slots 0, 5 and 9 take the choices stored by GroupTreeSet, ExportButtonSet and
    // SearchButtonSet. They are copied now, so a setter called later does not reach this window.
    options.vOption[0] = bGroupTree ? 1 : 0;
    options.vOption[1] = 1;
    options.vOption[5] = bExportButton ? 1 : 0;
    options.vOption[9] = bSearchButton ? 1 : 0;
    options.vOption[10] = 1;
    options.vOption[14] = 0;
    if (!e.pWindowOptions(iJob, &options))
        throw new QLXFatalError(kLocation, TEXT("Unable to set window Options: %d"), Code(iJob));
}

void QLXCRPEJob::OutputToExport(ExportOptions* pOptions)
{
    if (!Engine().pExport(iJob, pOptions))
        throw new QLXFatalError(TEXT("QLXCRPEJob::OutputToExport()"), TEXT("Unable to export report: %d"),
                                Code(iJob));
}

void QLXCRPEJob::ExportTo(const char* pFormatLibrary, bool bPdf, const TCHAR* pPath)
{
    auto* pNew = new Export;
    try {
        // One zeroed block holds ExportOptions, then PdfOptions for a PDF only, then DiskOptions.
        // Without PDF iPdf is 0, so the disk record follows the first one directly and
        // pFormatOptions stays null.
        const size_t iPdf = bPdf ? sizeof(PdfOptions) : 0;
        pNew->vRecord.assign(sizeof(ExportOptions) + iPdf + sizeof(DiskOptions), 0);
        pNew->sPath = EnginePath(pPath, true);
        unsigned char* pBase = pNew->vRecord.data();
        auto* pOptions = reinterpret_cast<ExportOptions*>(pBase);
        pOptions->uSize = sizeof(ExportOptions);
        // lstrcpynA cuts the name to the size of the array and still terminates it.
        lstrcpynA(pOptions->vFormatLibrary, pFormatLibrary, sizeof(pOptions->vFormatLibrary));
        lstrcpynA(pOptions->vDestinationLibrary, "u2ddisk.dll", sizeof(pOptions->vDestinationLibrary));
        if (bPdf) {
            auto* pPdf = reinterpret_cast<PdfOptions*>(pBase + sizeof(ExportOptions));
            pPdf->uSize = sizeof(PdfOptions);
            pOptions->pFormatOptions = pPdf;
        }
        auto* pDisk = reinterpret_cast<DiskOptions*>(pBase + sizeof(ExportOptions) + iPdf);
        pDisk->uSize = sizeof(DiskOptions);
        // The record keeps a bare pointer, so it must point to the string stored in pNew and not
        // to a temporary; sPath must not change after this.
        pDisk->pPath = pNew->sPath.c_str();
        pOptions->pDiskOptions = pDisk;
        OutputToExport(pOptions);
    } catch (...) {
        delete pNew;
        throw;
    }
    // The previous export goes only after the engine has accepted the new one. If that fails, the
    // old records stay in place and the new ones are deleted.
    delete pExport;
    pExport = pNew;
}

void QLXCRPEJob::OutputToPDF(const TCHAR* pPath) { ExportTo("Crxf_pdf.dll", true, pPath); }
void QLXCRPEJob::OutputToRTF(const TCHAR* pPath) { ExportTo("Crxf_rtf.dll", false, pPath); }
void QLXCRPEJob::OutputToDOC(const TCHAR* pPath) { ExportTo("u2fwordw.dll", false, pPath); }
void QLXCRPEJob::OutputToRPT(const TCHAR* pPath) { ExportTo("u2fcr.dll", false, pPath); }

void QLXCRPEJob::Start(bool& rCancelled)
{
    static const TCHAR* const kLocation = TEXT("QLXCRPEJob::Start()");
    rCancelled = false;
    // Cleared for each start, or a job cancelled earlier would still be reported as ended.
    bEnded = 0;
    if (Engine().pStartJob(iJob, TRUE))
        return;
    const int iCode = Code(iJob);
    // Cancelling is an outcome and not a failure: the caller learns of it through rCancelled, and
    // bEnded lets JobEnded answer without asking the engine.
    if (iCode == kErrorCancelled) {
        rCancelled = true;
        bEnded = 1;
        return;
    }
    qlxcrpeDisplayErrorMessage(kLocation, iJob);
    throw new QLXFatalError(kLocation, TEXT("Unable to start print job: %d"), iCode);
}

bool QLXCRPEJob::JobEnded()
{
    if (bEnded)
        return true;
    JobStatus status{};
    status.uSize = sizeof(status);
    const short s = Engine().pJobStatus(iJob, &status);
    if (s == kStatusInProgress)
        return false;
    // A cancelled job has ended too, so true does not mean that the report was completed. A status
    // other than these three throws.
    if (s == kStatusCompleted || s == kStatusCancelled)
        return true;
    throw new QLXFatalError(TEXT("QLXCRPEJob::JobEnded()"), TEXT("Unable to get job status: %d"), Code(iJob));
}

bool QLXCRPEJob::WindowClosedWait()
{
    // GetMessage sleeps until a message comes, and the flag is tested again after each one, once
    // EventHandler has had the chance to set it.
    while (!bWindowClosed) {
        MSG msg{};
        const BOOL r = ::GetMessage(&msg, nullptr, 0, 0);
        // WM_QUIT: the program is ending while the window is still open. The message has been
        // taken off the queue, so the caller has to act on false.
        if (r == 0)
            return false;
        // GetMessage returns -1 on an error, and then msg holds nothing to dispatch.
        if (r > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    return true;
}

void QLXCRPEJob::Stop()
{
    // Closes the engine's job but leaves this object and its references in place; deleting the
    // object remains the owner's task.
    if (!Engine().pCloseJob(iJob))
        throw new QLXFatalError(TEXT("QLXCRPEJob::Stop()"), TEXT("Unable to close print job: %d"), Code(iJob));
}
