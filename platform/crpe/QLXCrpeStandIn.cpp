// The report print engine for machines without one ("CRPE32.dll"), bound
// by the program through the ordinals of its definition file.  Engine state
// is kept per thread, so reports run at once on their own threads.  A job
// reads its template (QLXCrpeLayout.h), takes its parameters and the data
// objects of its tables and sub-reports, and on start lays out its pages
// (QLXCrpePages.h): written as PDF, as RTF (also under a ".doc" name) or,
// for a report file, as the job's text image; or drawn in a preview window
// on the calling thread whose closing sends event 1 to the job's callback.
// Formulas call the report function library (U2LQLX.dll) beside the engine.
//
// QLXCrpeTest (by name, for the tests): "cancel" makes the next start
// answer 545, "fail" makes the next call of ordinal n fail, "jobs" counts
// the open jobs of every thread, "objects" the data objects alive and
// "library" answers 1 while the function library is loaded; "export <path>"
// makes the preview's Export to PDF write there without asking; "image
// <path>" makes every preview also write its job's text image there;
// "metafile <path>" makes the next page a preview paints also go into an
// enhanced metafile there, with the page's place in a comment
// ("QLXCrpePage <scale> <x0> <y0>": pixels = x0 + points * scale).
#include <windows.h>
#include <oaidl.h>

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/data/abi/QLXCRPEAbi.h"
#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpeLayout.h"
#include "platform/crpe/QLXCrpePages.h"
#include "platform/crpe/QLXCrpeRows.h"
#include "platform/crpe/QLXCrpeText.h"
#include "platform/crpe/QLXCrpeTrueType.h"
#include "ufl/U2LQLXBlock.h"

namespace {

using namespace qlxcrpe;

// The codes QLXCrpeErrorCode hands out, besides kErrorCancelled. ErrNone in a job means that
// nothing was recorded for it, and the thread's last error is answered in its place.
enum Error : short {
    ErrNone = 0,
    ErrUnknownJob = 501,
    ErrTemplate = 502,
    ErrTable = 503,
    ErrParameter = 504,
    ErrRecord = 505,
    ErrSubReport = 506,
    ErrWrite = 507,
    ErrNoOutput = 508,
    ErrFormat = 509,
    ErrWindow = 510,
    ErrNotOpen = 511,
    ErrFunctions = 512,
    ErrInjected = 599,
};

// Counts sub-report jobs too: one up where a job enters a thread's map, one down in CloseOne.
std::atomic<int> gJobs{0};
// Shared by all threads, so handles come from one sequence although each thread keeps its own map
// of jobs.
std::atomic<short> gNextHandle{0};
// This switch and the next are used once: the call that meets one resets it in the same atomic
// step, so two threads cannot both take it.
std::atomic<bool> gCancelNext{false};
std::atomic<int> gFailOrdinal{0};

// Holds one reference to the data object, taken in QLXCrpeTablePrivateSet and given back when
// another object replaces it or in ReleaseTables.
struct Table {
    IUnknown* pData = nullptr;
};

// The text stays in the bytes the program sent and is turned into UTF-8 when the pages are laid
// out; iBoolean is kept as 0 or 1.
struct ParameterValue {
    bool bSet = false;
    std::string sText;
    int iBoolean = 0;
};

// A print job, owned by the map of the thread that opened it. A sub-report's job has iParent set
// and an empty layout; it serves to carry the sub-report's tables, while output, parameters and
// start belong to the main job.
struct Job {
    short iHandle = 0;
    short iParent = 0;
    std::string sPath;
    QLXCrpeLayout layout;
    // Of these switches the engine reads number 4, which must be 1 for the window-closed event to
    // be sent.
    EventEnable events{};
    EventCallback pCallback = nullptr;
    void* pUser = nullptr;
    std::map<short, Table> tables;
    // Runs parallel to layout.vParameters, the same index in both; QLXCrpeOpenJob gives it its
    // size, and the code that reads it does not check the length again.
    std::vector<ParameterValue> vValues;
    // sub-report name -> its job
    std::map<std::string, short> subs;
    // The later of QLXCrpeOutputToWindow and QLXCrpeExport decides; a job with None cannot start.
    enum class Out { None, Window, Export } out = Out::None;
    std::string sTitle;
    HWND hParent = nullptr;
    // The preview's left, top, width and height (CW_USEDEFAULT: the system's place, a page's size).
    int vPlace[4] = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    WindowOptions options{};
    std::string sFormat;
    std::string sDestination;
    std::string sExportPath;
    short iStatus = 1;
    HWND hWindow = nullptr;
    // The group tree's font when its headings need a TrueType face.
    HFONT hTreeFont = nullptr;
    // The preview's pages and the page it shows.
    QLXCrpeDocument document;
    // Index into document.vPages from 0, kept in range by PreviewShowPage.
    int iShown = 0;
    // The preview's scroll position down the shown page, in pixels.
    int iScroll = 0;
    short iError = ErrNone;
    std::string sError;
};

void CloseWindowOf(struct Job& rJob);
void ReleaseTables(struct Job& rJob);

// What one thread knows of the engine: how often it was opened, its jobs and its last error.
// sErrorCopy also lends its address as the handle that QLXCrpeErrorText gives out.
struct Engine {
    int iOpens = 0;
    std::map<short, std::unique_ptr<Job>> jobs;
    short iError = ErrNone;
    std::string sError;
    std::string sErrorCopy;
    // A thread that ends with jobs open: their windows go without events.
    ~Engine()
    {
        // The callback is cleared first because DestroyWindow runs the window's WM_DESTROY at
        // once, and that would otherwise call into the program while its thread is ending.
        for (auto& j : jobs) {
            j.second->pCallback = nullptr;
            CloseWindowOf(*j.second);
            ReleaseTables(*j.second);
        }
    }
};

// A handle is therefore known on the thread that opened it and nowhere else: on another thread
// Find answers null and the call fails as an unknown job.
thread_local Engine tEngine;

short NewHandle()
{
    // Handles are positive, as 0 stands for failure and for "no parent". After 32767 the atomic
    // counter wraps to -32768; the loop sets it back to 0 and the next turn gives 1.
    for (;;) {
        short h = ++gNextHandle;
        if (h > 0)
            return h;
        gNextHandle = 0;
    }
}

Job* Find(short iJob)
{
    // The pointer is valid until CloseOne erases the job, so it must not be kept across a call
    // that may close it.
    auto it = tEngine.jobs.find(iJob);
    return it == tEngine.jobs.end() ? nullptr : it->second.get();
}

// Records an error in the job, if this thread has it, and in the thread as well. The thread's copy
// serves calls without a job, such as a failed open. It answers FALSE so that an entry can return
// it directly.
BOOL Fail(short iJob, short iCode, const std::string& sText)
{
    if (Job* p = Find(iJob)) {
        p->iError = iCode;
        p->sError = sText;
    }
    tEngine.iError = iCode;
    tEngine.sError = sText;
    return FALSE;
}

// True when the tests asked this ordinal to fail; the failure is recorded.
bool Injected(WORD iOrdinal, short iJob)
{
    // A failed compare-exchange writes the value it found into its first argument, hence a copy of
    // the ordinal. A successful one puts 0 back, so the next call of the ordinal works again.
    int iWanted = iOrdinal;
    if (!gFailOrdinal.compare_exchange_strong(iWanted, 0))
        return false;
    Fail(iJob, ErrInjected, "Injected failure at ordinal " + std::to_string(iOrdinal));
    return true;
}

// The job an entry is called for, or null with the failure recorded.
Job* Entry(WORD iOrdinal, short iJob)
{
    // The test's failure is tried before the job is looked up, so it shows even for a handle that
    // does not exist.
    if (Injected(iOrdinal, iJob))
        return nullptr;
    Job* p = Find(iJob);
    if (p == nullptr)
        Fail(iJob, ErrUnknownJob, "Unknown print job");
    return p;
}

// The records carry their own size. A caller whose record has another layout is turned away before
// its other fields are touched.
bool SizeIs(WORD uSize, size_t iExpected)
{
    return uSize == iExpected;
}

void ReleaseTables(Job& rJob)
{
    // Emptying the map after the releases makes a second call harmless: there is no pointer left
    // to release twice.
    for (auto& t : rJob.tables)
        if (t.second.pData != nullptr)
            t.second.pData->Release();
    rJob.tables.clear();
}

void CloseOne(short iJob);

void CloseWindowOf(Job& rJob)
{
    // The user, or the end of the owner window, may have destroyed the window already. Otherwise
    // DestroyWindow sends WM_DESTROY now, and the job must still be in the map for PreviewProc to
    // find it and report the closing.
    if (rJob.hWindow != nullptr && IsWindow(rJob.hWindow))
        DestroyWindow(rJob.hWindow);
    rJob.hWindow = nullptr;
    // Deleted after the window, since the group tree draws with this font as long as it exists.
    if (rJob.hTreeFont != nullptr)
        DeleteObject(rJob.hTreeFont);
    rJob.hTreeFont = nullptr;
}

void CloseOne(short iJob)
{
    Job* p = Find(iJob);
    if (p == nullptr)
        return;
    // Erasing the job destroys its map of sub-reports, so their handles are copied out first and
    // closed afterwards. A handle that is no longer known ends the call quietly.
    std::vector<short> vSubs;
    for (auto& s : p->subs)
        vSubs.push_back(s.second);
    CloseWindowOf(*p);
    ReleaseTables(*p);
    tEngine.jobs.erase(iJob);
    --gJobs;
    for (short s : vSubs)
        CloseOne(s);
}

// ---- the text image ----

std::string Quoted(const std::string& s)
{
    // An inner quote is doubled, so a"b is written as "a""b" and the end of a text stays clear.
    std::string r = "\"";
    for (char c : s)
        r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

std::string Narrow(const wchar_t* p, UINT uCodePage = CP_ACP)
{
    if (p == nullptr || *p == 0)
        return std::string();
    // The first call measures, the second writes. With length -1 the count includes the
    // terminator: "abc" answers 4, and the last resize leaves 3. A null pointer or a failed
    // conversion gives an empty text.
    const int n = WideCharToMultiByte(uCodePage, 0, p, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(uCodePage, 0, p, -1, s.data(), n, nullptr, nullptr);
    s.resize(static_cast<size_t>(n) - 1);
    return s;
}

const char* KindName(VARTYPE t)
{
    switch (t) {
    case VT_BOOL:
        return "Boolean";
    case VT_I4:
        return "Number";
    case VT_BSTR:
        return "Text";
    default:
        return "Unknown";
    }
}

// Prints the stored value rather than a tidy one: a true VT_BOOL appears as -1, and a type without
// a case shows its number.
std::string ValueText(const VARIANT* p)
{
    if (p == nullptr)
        return "(none)";
    switch (p->vt) {
    case VT_EMPTY:
        return "(empty)";
    case VT_BOOL:
        return std::to_string(static_cast<int>(p->boolVal));
    case VT_I4:
        return std::to_string(static_cast<long>(p->lVal));
    case VT_BSTR:
        return Quoted(Narrow(p->bstrVal));
    default:
        return "(type " + std::to_string(static_cast<int>(p->vt)) + ")";
    }
}

void TableImage(std::string& r, const std::string& sIndent, short iTable, IUnknown* pData)
{
    // A successful QueryInterface adds a reference, which the Release at the end gives back. A
    // missing object and one without this interface both print as "no data".
    IQLXCrpeRows* pRows = nullptr;
    if (pData == nullptr || FAILED(pData->QueryInterface(kQLXCrpeRowsInterface, reinterpret_cast<void**>(&pRows)))) {
        r += sIndent + "Table " + std::to_string(iTable) + ": no data\r\n";
        return;
    }
    const long nFields = pRows->FieldCount();
    const long nRows = pRows->RowCount();
    r += sIndent + "Table " + std::to_string(iTable) + ": " + std::to_string(nFields) + " fields, " +
         std::to_string(nRows) + " rows\r\n";
    r += sIndent + "  Fields:";
    for (long i = 0; i < nFields; ++i)
        r += std::string(i ? ", " : " ") + Narrow(pRows->FieldName(i)) + " " + KindName(pRows->FieldType(i));
    r += "\r\n";
    for (long iRow = 0; iRow < nRows; ++iRow) {
        r += sIndent + "  Row " + std::to_string(iRow + 1) + ":";
        // The number of values is asked row by row, so rows may differ in length from the field
        // list and from one another.
        const long n = pRows->ValueCount(iRow);
        for (long i = 0; i < n; ++i)
            r += std::string(i ? ", " : " ") + ValueText(pRows->Value(iRow, i));
        r += "\r\n";
    }
    pRows->Release();
}

void TablesImage(std::string& r, const std::string& sIndent, const Job& rJob)
{
    if (rJob.tables.empty())
        r += sIndent + "No tables\r\n";
    for (const auto& t : rJob.tables)
        TableImage(r, sIndent, t.first, t.second.pData);
}

// Builds the job's state as plain text with CR LF line ends. Field names and table texts pass
// through the ANSI code page here, whereas the pages get them in UTF-8.
std::string Image(const Job& rJob)
{
    const QLXCrpeLayout& l = rJob.layout;
    std::string r = "Report: " + rJob.sPath + "\r\n";
    r += "Page: " + std::to_string(l.iPageWidth) + " x " + std::to_string(l.iPageHeight) + "\r\n";
    for (size_t i = 0; i < l.vParameters.size(); ++i) {
        const QLXCrpeParameter& p = l.vParameters[i];
        const ParameterValue& v = rJob.vValues[i];
        r += "Parameter " + std::to_string(i + 1) + ": " + p.sName + (p.bBoolean ? " Boolean" : " String") + " = ";
        if (!v.bSet)
            r += "(not set)";
        else if (p.bBoolean)
            r += v.iBoolean ? "True" : "False";
        else
            r += Quoted(v.sText);
        r += "\r\n";
    }
    for (size_t i = 0; i < l.vGroups.size(); ++i)
        r += "Group " + std::to_string(i + 1) + ": " + l.vGroups[i] + "\r\n";
    TablesImage(r, "", rJob);
    for (const QLXCrpeSubReport& s : l.vSubReports) {
        r += "SubReport " + std::string(QLXCrpeAreaName(s.iArea)) + " " + std::to_string(s.iGroup) + " " +
             std::to_string(s.iSection) + " " + std::to_string(s.iNumber) + ": " + s.sName + ", Link " + s.sLink +
             "\r\n";
        auto it = rJob.subs.find(s.sName);
        // A sub-report's job lives in the same thread's map, so the handle kept by name is enough
        // to reach its tables. One that was not opened is named all the same.
        const Job* pSub = it == rJob.subs.end() ? nullptr : Find(it->second);
        if (pSub == nullptr)
            r += "  Not opened\r\n";
        else
            TablesImage(r, "  ", *pSub);
    }
    if (rJob.out == Job::Out::Export) {
        r += "Export: " + rJob.sFormat + " to " + rJob.sDestination + " " + rJob.sExportPath + "\r\n";
    } else {
        // Options 0 and 5 also steer the preview, for its group tree and its export button; option
        // 9 is printed and has no effect on the window.
        const short* o = rJob.options.vOption;
        r += "Window: " + rJob.sTitle + "; group tree " + std::to_string(o[0]) + ", export button " +
             std::to_string(o[5]) + ", search button " + std::to_string(o[9]) + "\r\n";
    }
    return r;
}

// ---- the pages ----

HINSTANCE gSelf = nullptr;

// Texts reach the pages in UTF-8, every character as typed.
std::string Utf8(const wchar_t* p)
{
    // Most of a report's texts are ASCII: they need no conversion.
    size_t n = 0;
    // Counts the leading ASCII characters. If the count stops at the terminator, the text is
    // copied character by character; otherwise the whole text is converted. A null pointer falls
    // to Narrow, which answers an empty text.
    while (p != nullptr && p[n] != 0 && p[n] < 0x80)
        ++n;
    if (p == nullptr || p[n] != 0)
        return Narrow(p, CP_UTF8);
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(p[i]);
    return s;
}

// An 8-bit text from the program (a parameter, a path): UTF-8 when it is
// valid UTF-8 beyond ASCII (what the program sends for a text the ANSI code
// page cannot carry), else text in the ANSI code page.
std::string Utf8OfAnsi(const std::string& s)
{
    // Pure ASCII reads the same either way. An é sent as the single byte E9 is no valid UTF-8 and
    // is converted, while the pair C3 A9 is valid and is kept.
    bool bAscii = true;
    for (unsigned char c : s)
        bAscii = bAscii && c < 0x80;
    if (bAscii || QLXCrpeIsUtf8(s))
        return s;
    // A text has no more UTF-16 units than bytes, so its length and a terminator are room enough.
    // If the conversion fails, the bytes are returned as they came.
    std::wstring w(s.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size()));
    return n > 0 ? Utf8(w.c_str()) : s;
}

std::wstring Wide(const std::string& s)
{
    // Four UTF-8 bytes make at most two UTF-16 units, so the byte count is an upper bound. The
    // resize drops the terminator that was counted, or empties the text after a failure.
    std::wstring w(s.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<size_t>(n) - 1 : 0);
    return w;
}

// Brings a VARIANT down to the three kinds the pages know. VARIANT_TRUE, stored as -1, becomes 1,
// and both integer widths become Number. A null, empty or other value keeps the default kind.
QLXCrpeValue ValueOf(const VARIANT* p)
{
    QLXCrpeValue v;
    if (p == nullptr)
        return v;
    switch (p->vt) {
    case VT_BOOL:
        v.kind = QLXCrpeValue::Kind::Boolean;
        v.iNumber = p->boolVal != VARIANT_FALSE ? 1 : 0;
        break;
    case VT_I4:
        v.kind = QLXCrpeValue::Kind::Number;
        v.iNumber = p->lVal;
        break;
    case VT_I2:
        v.kind = QLXCrpeValue::Kind::Number;
        v.iNumber = p->iVal;
        break;
    case VT_BSTR:
        v.kind = QLXCrpeValue::Kind::Text;
        v.sText = Utf8(p->bstrVal);
        break;
    default:
        break;
    }
    return v;
}

// A job's table 0 as the page writer reads it.
bool TableOf(const Job& rJob, QLXCrpeTable& rTable)
{
    // Copies the whole table, so the layout does not need the data object any more. Number 0 is
    // the one table that QLXCrpeTablePrivateSet accepts. On false nothing was added to rTable.
    auto it = rJob.tables.find(0);
    IQLXCrpeRows* pRows = nullptr;
    if (it == rJob.tables.end() || it->second.pData == nullptr ||
        FAILED(it->second.pData->QueryInterface(kQLXCrpeRowsInterface, reinterpret_cast<void**>(&pRows))))
        return false;
    const long nFields = pRows->FieldCount();
    for (long i = 0; i < nFields; ++i)
        rTable.vFields.push_back(Utf8(pRows->FieldName(i)));
    const long nRows = pRows->RowCount();
    // A count below zero would turn into a huge size in the cast, so it is taken as 0 here and for
    // the values of a row.
    rTable.vRows.resize(static_cast<size_t>(nRows > 0 ? nRows : 0));
    for (long iRow = 0; iRow < nRows; ++iRow) {
        const long n = pRows->ValueCount(iRow);
        std::vector<QLXCrpeValue>& v = rTable.vRows[static_cast<size_t>(iRow)];
        v.reserve(static_cast<size_t>(n > 0 ? n : 0));
        for (long i = 0; i < n; ++i)
            v.push_back(ValueOf(pRows->Value(iRow, i)));
    }
    pRows->Release();
    return true;
}

// The report function library beside the engine, loaded when a layout
// first uses a formula and ended when the last engine closes.
class Functions {
public:
    // Loads the library and checks its two definitions; false with the reason.
    bool Load(std::string& rError)
    {
        // Held during the whole load, so two reports starting together cannot load and initialize
        // the library twice; the second finds h set and returns.
        std::lock_guard<std::mutex> lock(m);
        if (h != nullptr)
            return true;
        char a[MAX_PATH] = {};
        // The path is the engine's own with the file name replaced: C:\App\crpe32.dll leads to
        // C:\App\U2LQLX.dll. With a full path the loader does not search other folders for the
        // library.
        const DWORD n = GetModuleFileNameA(gSelf, a, MAX_PATH);
        std::string sPath(a, n);
        sPath = sPath.substr(0, sPath.find_last_of('\\') + 1) + "U2LQLX.dll";
        HMODULE hLibrary = LoadLibraryA(sPath.c_str());
        if (hLibrary == nullptr) {
            rError = sPath + ": error " + std::to_string(GetLastError());
            return false;
        }
        auto entry = [&](const char* pName) { return reinterpret_cast<void*>(GetProcAddress(hLibrary, pName)); };
        using ListFn = UFListRecord*(WINAPI*)();
        using LongFn = long(WINAPI*)();
        auto pDefinitions = reinterpret_cast<ListFn>(entry("UFGetFunctionDefStrings"));
        auto pInitialize = reinterpret_cast<LongFn>(entry("UFInitialize"));
        // These members are filled before the library is accepted. That does no harm, since the
        // other methods call through them only when h is set, which is the last step of a
        // successful load.
        pStart = reinterpret_cast<void(WINAPI*)(DWORD)>(entry("UFStartJob"));
        pEnd = reinterpret_cast<void(WINAPI*)(DWORD)>(entry("UFEndJob"));
        pRecovery = reinterpret_cast<const char*(WINAPI*)(UFParamBlock*, long)>(entry("UFErrorRecovery"));
        pTerminate = reinterpret_cast<LongFn>(entry("UFTerminate"));
        pDate = pTime = nullptr;
        const UFListRecord* pList = pDefinitions != nullptr ? pDefinitions() : nullptr;
        if (pList != nullptr && pList->uSize == sizeof(UFListRecord) && pList->pTable != nullptr) {
            const auto* pDef = static_cast<const UFFunctionDef*>(pList->pTable);
            // The table ends at an entry without text; 64 bounds the walk if that entry is absent.
            // The whole signature is compared, with result and argument types, because the pointer
            // is then called as a function of exactly that form.
            for (int i = 0; i < 64 && pDef[i].pText != nullptr; ++i) {
                if (std::strcmp(pDef[i].pText, "String QLXDateToString (Number)") == 0)
                    pDate = reinterpret_cast<UFFormula>(pDef[i].pFunction);
                else if (std::strcmp(pDef[i].pText, "String QLXTimeToString (Number)") == 0)
                    pTime = reinterpret_cast<UFFormula>(pDef[i].pFunction);
            }
        }
        // Everything called later is checked here once, so the other methods need not test the
        // entries one by one. Nothing in the library has been initialized yet, so unloading it is
        // enough.
        if (pInitialize == nullptr || pStart == nullptr || pEnd == nullptr || pRecovery == nullptr ||
            pTerminate == nullptr || pDate == nullptr || pTime == nullptr) {
            FreeLibrary(hLibrary);
            rError = sPath + ": not the report function library";
            return false;
        }
        // A library that refuses to start is unloaded without UFTerminate, and because h stays
        // null the next report that needs it tries again.
        if (const long iError = pInitialize(); iError != 0) {
            FreeLibrary(hLibrary);
            rError = sPath + ": initialization answered " + std::to_string(iError);
            return false;
        }
        h = hLibrary;
        return true;
    }

    // Tells the library that a job begins; Document calls it before the pages are written and
    // EndJob after them. Without a loaded library both do nothing.
    void StartJob(DWORD uJob)
    {
        std::lock_guard<std::mutex> lock(m);
        if (h != nullptr)
            pStart(uJob);
    }

    void EndJob(DWORD uJob)
    {
        std::lock_guard<std::mutex> lock(m);
        if (h != nullptr)
            pEnd(uJob);
    }

    // The formula's text of a whole number (the function takes it times 100), "?" when it cannot answer.
    std::string Call(int iFormula, long iValue)
    {
        // The same lock covers the calls, so the library works for one thread at a time even when
        // several reports are laid out at once.
        std::lock_guard<std::mutex> lock(m);
        UFFormula f = iFormula == QLXCrpeItem::Date ? pDate : pTime;
        if (h == nullptr || f == nullptr)
            return "?";
        char vResult[256] = {};
        UFParamNode node{};
        // The argument goes in as a one-node list and the result comes back in the local buffer:
        // 930 is passed as 93000.0.
        node.dValue = static_cast<double>(iValue) * 100.0;
        UFParamBlock block{};
        block.pResult = vResult;
        block.pFirst = &node;
        const long iError = f(&block);
        if (iError != 0) {
            // After an error the result buffer is taken out of the block, UFErrorRecovery is given
            // the code, and the item prints "?" so that one value does not stop the report.
            block.pResult = nullptr;
            block.uErrorIndex = 0;
            pRecovery(&block, iError);
            return "?";
        }
        // A result that fills the buffer might come without a terminator, and the return reads up
        // to one.
        vResult[sizeof(vResult) - 1] = 0;
        return vResult;
    }

    void EngineOpened()
    {
        // Called on a thread's first open only, so nEngines counts threads with an open engine and
        // not the nested opens.
        std::lock_guard<std::mutex> lock(m);
        ++nEngines;
    }

    // The last engine closed: the library ends.
    void EngineClosed()
    {
        std::lock_guard<std::mutex> lock(m);
        // A close without an open must not take the count below zero. As long as another thread
        // has the engine open, the library and the faces stay.
        if (nEngines == 0 || --nEngines != 0)
            return;
        // Faces installed or removed meanwhile count from the next run on.
        QLXCrpeFacesReset();
        // UFTerminate lives in the library and has to run before FreeLibrary unmaps it. Clearing h
        // bars the leftover function pointers from use and lets a later Load start afresh.
        if (h != nullptr) {
            pTerminate();
            FreeLibrary(h);
            h = nullptr;
        }
    }

    bool Loaded()
    {
        std::lock_guard<std::mutex> lock(m);
        return h != nullptr;
    }

private:
    // Guards the members below. It is not recursive, so the methods that take it must not call one
    // another.
    std::mutex m;
    HMODULE h = nullptr;
    int nEngines = 0;
    UFFormula pDate = nullptr;
    UFFormula pTime = nullptr;
    void(WINAPI* pStart)(DWORD) = nullptr;
    void(WINAPI* pEnd)(DWORD) = nullptr;
    const char*(WINAPI* pRecovery)(UFParamBlock*, long) = nullptr;
    long(WINAPI* pTerminate)() = nullptr;
};

// One instance for the process: the library is loaded once, whichever thread needs it first.
Functions gFunctions;

// The job's pages; false with the reason when its formulas have no library.
bool Document(const Job& rJob, QLXCrpeDocument& rDocument, std::string& rError)
{
    const QLXCrpeLayout& l = rJob.layout;
    QLXCrpeInput in;
    in.pLayout = &l;
    // A parameter that was not set is left out of the input altogether, so the page writer can
    // tell it from an empty text or False. The values are filed under the parameter's name.
    for (size_t i = 0; i < l.vParameters.size(); ++i) {
        const ParameterValue& v = rJob.vValues[i];
        if (!v.bSet)
            continue;
        QLXCrpeValue p;
        if (l.vParameters[i].bBoolean) {
            p.kind = QLXCrpeValue::Kind::Boolean;
            p.iNumber = v.iBoolean;
        } else {
            p.kind = QLXCrpeValue::Kind::Text;
            p.sText = Utf8OfAnsi(v.sText);
        }
        in.parameters[l.vParameters[i].sName] = p;
    }
    // The input holds pointers to this table and to those in subs, so both must live until
    // QLXCrpePagesWrite has returned.
    QLXCrpeTable main;
    if (TableOf(rJob, main))
        in.pMain = &main;
    // A std::map does not move its entries when others are added, so an address taken in one turn
    // of the loop is still good in the next. A sub-report without data leaves an empty table here
    // that the input does not mention.
    std::map<std::string, QLXCrpeTable> subs;
    for (const auto& s : rJob.subs)
        if (const Job* pSub = Find(s.second); pSub != nullptr && TableOf(*pSub, subs[s.first]))
            in.subReports[s.first] = &subs[s.first];
    const bool bFormulas = l.UsesFormulas();
    // A template without formulas is laid out even where the function library is missing. One with
    // formulas fails before any page is made.
    if (bFormulas) {
        if (!gFunctions.Load(rError))
            return false;
        in.formula = [](int iFormula, long iValue) { return gFunctions.Call(iFormula, iValue); };
        gFunctions.StartJob(static_cast<DWORD>(rJob.iHandle));
    }
    rDocument = QLXCrpePagesWrite(in);
    if (bFormulas)
        gFunctions.EndJob(static_cast<DWORD>(rJob.iHandle));
    return true;
}

bool WriteFileText(const std::string& sPath, const std::string& s)
{
    // An existing file is replaced, and with a share mode of 0 nobody else can open it until it is
    // written.
    HANDLE h = CreateFileA(sPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    // A write that ends early counts as a failure too, for instance 4096 of 10000 bytes on a full
    // disk.
    const BOOL bOk = WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &n, nullptr) && n == s.size();
    // Callers put GetLastError into their message. CloseHandle could change it, so the code of the
    // write is saved before and set again after.
    const DWORD uError = GetLastError();
    const BOOL bClosed = CloseHandle(h);
    SetLastError(uError);
    return bClosed && bOk;
}

// The PDF's title: the report's own from its layout, else the template's name,
// so a preview's export writes what the export writes.
std::string TitleOf(const Job& rJob)
{
    if (!rJob.layout.sTitle.empty())
        return rJob.layout.sTitle;
    // Takes what follows the last slash of either kind, so C:\Reports\List.rpt gives List.rpt; a
    // bare name is used whole.
    const size_t i = rJob.sPath.find_last_of("\\/");
    return Utf8OfAnsi(i == std::string::npos ? rJob.sPath : rJob.sPath.substr(i + 1));
}

// ---- the preview window ----

const char* const kPreviewClass = "QLXCrpePreview";
// Guards gExportPath, gImagePath and gMetafilePath, which a test may set on one thread while a
// preview reads them on another. The readers copy the path and let go before they write.
std::mutex gExportPathLock;
std::string gExportPath;
std::string gImagePath;

enum PreviewControl { IdPrevious = 101, IdNext = 102, IdExport = 103, IdPage = 104, IdTree = 105 };
// The bar's controls stand 4 pixels down and are 24 high, which leaves 4 below them. The page area
// and the group tree both begin at this height.
constexpr int kBarHeight = 32;
constexpr int kTreeWidth = 160;

// The window carries the job's handle and not a pointer. While the window is being created, after
// WM_DESTROY and once the job is closed the answer is null, and PreviewProc has to allow for that.
Job* PreviewJob(HWND hWnd)
{
    const short iJob = static_cast<short>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    return iJob != 0 ? Find(iJob) : nullptr;
}

void PreviewScrollSet(HWND hWnd, Job& rJob);

void PreviewShowPage(HWND hWnd, Job& rJob, int iPage)
{
    const int n = static_cast<int>(rJob.document.vPages.size());
    // Any number may come in: below 0 shows the first page, beyond the end the last. For an empty
    // document iShown becomes -1, which PreviewPaint does not use because it checks for pages
    // first.
    rJob.iShown = iPage < 0 ? 0 : iPage >= n ? n - 1 : iPage;
    // Set before PreviewScrollSet, which passes the position on to the scroll bar.
    rJob.iScroll = 0;
    const std::string s = "Page " + std::to_string(rJob.iShown + 1) + " of " + std::to_string(n);
    SetDlgItemTextA(hWnd, IdPage, s.c_str());
    EnableWindow(GetDlgItem(hWnd, IdPrevious), rJob.iShown > 0);
    EnableWindow(GetDlgItem(hWnd, IdNext), rJob.iShown + 1 < n);
    PreviewScrollSet(hWnd, rJob);
    InvalidateRect(hWnd, nullptr, FALSE);
}

bool Tree(const Job& rJob)
{
    return rJob.options.vOption[0] == 1;
}

RECT PageArea(HWND hWnd, const Job& rJob)
{
    RECT rc{};
    GetClientRect(hWnd, &rc);
    // The painter, the scroll range and the metafile all start from this rectangle, so the bar and
    // the tree are taken off in one place.
    rc.top = kBarHeight;
    if (Tree(rJob))
        rc.left = kTreeWidth;
    return rc;
}

// Where a page lands in an area: the page's width fills the area's (less a
// border), so its small print stays readable; it scrolls downwards.
struct PageMap {
    // k is pixels per point. Positions are rounded, not sizes, so two boxes that share an edge on
    // the page share a pixel edge on the screen.
    double k = 1;
    int x0 = 0, y0 = 0;
    int X(double x) const { return x0 + static_cast<int>(std::lround(x * k)); }
    int Y(double y) const { return y0 + static_cast<int>(std::lround(y * k)); }
};

constexpr int kPaperBorder = 8;

PageMap MapOf(const RECT& area, const QLXCrpeDocument& doc, int iScroll)
{
    PageMap m;
    // An area 916 pixels wide leaves 900 after the borders; for a page of 600 points k is 1.5, and
    // x = 100 lands at pixel 8 + 150 = 158. The lower limit of 0.1 keeps the scale positive in a
    // very narrow window.
    const double dAreaW = area.right - area.left - 2.0 * kPaperBorder;
    m.k = std::max(0.1, dAreaW / doc.dWidth);
    m.x0 = area.left + kPaperBorder;
    m.y0 = area.top + kPaperBorder - iScroll;
    return m;
}

int PaperHeight(const RECT& area, const QLXCrpeDocument& doc)
{
    // The paper and the border above and below it: 800 points at a scale of 1.5 make 1200 + 16 =
    // 1216 pixels.
    return static_cast<int>(std::lround(doc.dHeight * MapOf(area, doc, 0).k)) + 2 * kPaperBorder;
}

void PreviewScrollSet(HWND hWnd, Job& rJob)
{
    const RECT area = PageArea(hWnd, rJob);
    const int iView = std::max(1, static_cast<int>(area.bottom - area.top));
    const int iMax = std::max(0, PaperHeight(area, rJob.document) - iView);
    // Every scroll position passes through here, so callers may ask for one beyond either end. It
    // also pulls the page back when a larger window leaves less to scroll.
    rJob.iScroll = std::clamp(rJob.iScroll, 0, iMax);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // Windows lets the thumb go up to nMax - nPage + 1. A paper of 1216 pixels in a view of 700
    // has iMax 516 and nMax 1215, and 1215 - 700 + 1 is 516 again. If the paper fits, the range
    // equals the page and the bar disappears.
    si.nMax = iMax + iView - 1;
    si.nPage = static_cast<UINT>(iView);
    si.nPos = rJob.iScroll;
    SetScrollInfo(hWnd, SB_VERT, &si, TRUE);
}

void PreviewScroll(HWND hWnd, Job& rJob, int iTo)
{
    rJob.iScroll = iTo;
    PreviewScrollSet(hWnd, rJob);
    InvalidateRect(hWnd, nullptr, FALSE);
}

// The metafile a test asked for: the next page the preview paints goes there too.
std::string gMetafilePath;

int CALLBACK FaceFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM lParam)
{
    *reinterpret_cast<bool*>(lParam) = true;
    // Zero ends the enumeration: one match is enough to know that the face exists.
    return 0;
}

// The screen face of a family: the standard fonts' metric twins where the
// machine has them (so the shapes match the PDF's too), else the Windows faces.
const char* PreviewFace(int iFamily)
{
    // A local static is set up once, even if two previews paint for the first time together, and
    // the result then holds for the whole process.
    static const std::array<const char*, 3> kFaces = [] {
        static const char* const kCandidates[3][3] = {{"Nimbus Sans", "Arial", nullptr},
                                                      {"Nimbus Roman", "Times New Roman", nullptr},
                                                      {"Nimbus Mono PS", "Courier New", nullptr}};
        std::array<const char*, 3> a = {"Arial", "Times New Roman", "Courier New"};
        HDC hdc = GetDC(nullptr);
        if (hdc == nullptr)
            return a;
        // The first installed candidate of a family wins. If none is reported, or no screen
        // context is to be had, the Windows names set above remain.
        for (size_t f = 0; f < 3; ++f)
            for (const char* const* p = kCandidates[f]; *p != nullptr; ++p) {
                LOGFONTA lf{};
                lf.lfCharSet = DEFAULT_CHARSET;
                lstrcpynA(lf.lfFaceName, *p, LF_FACESIZE);
                bool bFound = false;
                EnumFontFamiliesExA(hdc, &lf, &FaceFound, reinterpret_cast<LPARAM>(&bFound), 0);
                if (bFound) {
                    a[f] = *p;
                    break;
                }
            }
        ReleaseDC(nullptr, hdc);
        return a;
    }();
    // The remainder keeps the index inside the three names whatever family number comes in.
    return kFaces[static_cast<size_t>(iFamily) % 3];
}

// Draws the page as the PDF places it: every character of a text starts
// where the PDF's font widths put it, whatever the screen font's own widths.
void PaintPage(HDC hdc, const RECT& area, const QLXCrpeDocument& doc, const QLXCrpePage& page, int iScroll)
{
    HBRUSH hBack = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(hdc, &area, hBack);
    DeleteObject(hBack);
    // Below 26 pixels there is no room for a page between the borders; the gray background is all
    // that is drawn.
    if (area.right - area.left < 2 * kPaperBorder + 10)
        return;
    const PageMap m = MapOf(area, doc, iScroll);
    // The comment is recorded when hdc belongs to an enhanced metafile, where a test can read the
    // mapping back; on a screen or memory context it leaves no trace.
    char aMap[96];
    const int nMap = std::snprintf(aMap, sizeof(aMap), "QLXCrpePage %.6f %d %d", m.k, m.x0, m.y0);
    GdiComment(hdc, static_cast<UINT>(nMap), reinterpret_cast<const BYTE*>(aMap));
    RECT paper{m.X(0), m.Y(0), m.X(doc.dWidth), m.Y(doc.dHeight)};
    FillRect(hdc, &paper, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    // A text's y is its baseline, so GDI has to place it by the baseline too; with its default
    // alignment the text would hang below it.
    SetTextAlign(hdc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    // Fonts made during this paint, by font number and pixel height, so texts of one style share a
    // handle. Both maps are emptied of their fonts at the end.
    std::map<std::pair<int, int>, HFONT> fonts;
    std::map<std::pair<int, int>, HFONT> faces;
    // The font the context came with, kept at the first selection. The fonts made here can be
    // deleted only after it is selected again.
    HGDIOBJ hOld = nullptr;
    std::vector<INT> vDx;
    for (const QLXCrpeOp& op : QLXCrpeUnpitched(page)) {
        switch (op.kind) {
        case QLXCrpeOp::Kind::Box: {
            RECT r{m.X(op.x), m.Y(op.y), m.X(op.x + op.w), m.Y(op.y + op.h)};
            if (op.dGray >= 0) {
                const BYTE g = static_cast<BYTE>(std::lround(op.dGray * 255));
                HBRUSH hb = CreateSolidBrush(RGB(g, g, g));
                FillRect(hdc, &r, hb);
                DeleteObject(hb);
            } else {
                FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            break;
        }
        case QLXCrpeOp::Kind::Rule: {
            RECT r{m.X(op.x), m.Y(op.y), m.X(op.x + op.w), m.Y(op.y + op.h)};
            // A thin rule can round to nothing: from 10.6 to 11.1 at scale 1 both edges are 11. It
            // then gets one pixel so that it stays visible.
            if (r.bottom <= r.top)
                r.bottom = r.top + 1;
            FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            break;
        }
        default: {
            const int iHeight = std::max(1, static_cast<int>(std::lround(op.dSize * m.k)));
            auto standard = [&]() {
                // A reference to the map's slot: null on first use, and filled by the line below.
                // The negative height asks for the size of the characters without the leading of
                // the cell. If no font can be made, a stock font takes its place.
                HFONT& hf = fonts[{op.iFont, iHeight}];
                if (hf == nullptr)
                    hf = CreateFontA(-iHeight, 0, 0, 0, (op.iFont & 1) ? FW_BOLD : FW_NORMAL,
                                     (op.iFont & 2) ? TRUE : FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, PreviewFace(op.iFont / 4));
                HGDIOBJ h = SelectObject(hdc, hf != nullptr ? static_cast<HGDIOBJ>(hf) : GetStockObject(ANSI_VAR_FONT));
                if (hOld == nullptr)
                    hOld = h;
            };
            // Each character's pixel advance from x, as the widths put them.
            auto advances = [&](double x, const auto& widths, size_t n) {
                // Widths are thousandths of the font size. The running position is rounded, not
                // the single width, so errors do not add up: four characters of 500 at 9 points,
                // scale 1, from 0 advance 5, 4, 5 and 4 pixels, 18 in all. The unrounded end is
                // returned for the next run.
                vDx.assign(n, 0);
                int iPixel = m.X(x);
                for (size_t i = 0; i < n; ++i) {
                    x += widths(i) * op.dSize / 1000.0;
                    const int iNext = m.X(x);
                    vDx[i] = iNext - iPixel;
                    iPixel = iNext;
                }
                return x;
            };
            if (QLXCrpeIsWinAnsi(op.sText)) {
                standard();
                // A font number outside the 12 standard ones reads the first table, which keeps
                // the index within the array.
                const unsigned short* pW = kQLXCrpeWidths[op.iFont >= 0 && op.iFont < 12 ? op.iFont : 0];
                const std::string sBytes = QLXCrpeToWinAnsi(op.sText);
                // ExtTextOutA reads one advance for each byte, so vDx is filled for exactly the
                // bytes that are drawn.
                advances(op.x, [&](size_t i) { return pW[static_cast<unsigned char>(sBytes[i])]; }, sBytes.size());
                ExtTextOutA(hdc, m.X(op.x), m.Y(op.y), 0, nullptr, sBytes.data(), static_cast<UINT>(sBytes.size()),
                            vDx.data());
                break;
            }
            // Beyond WinAnsi: the faces the PDF embeds, character by character where the PDF puts them.
            double x = op.x;
            // x moves on from run to run without rounding. Its value before a run is where that
            // run is drawn, so a change of face leaves no gap or overlap beyond a pixel.
            for (const QLXCrpeRun& run : QLXCrpeRuns(op.iFont, op.sText)) {
                const double xRun = x;
                // A negative face means that the standard font covers these characters; they are
                // then drawn as single bytes, as above.
                if (run.iFace < 0) {
                    standard();
                    std::string sBytes;
                    for (char32_t c : run.sChars)
                        sBytes += static_cast<char>(QLXCrpeWinAnsiByte(c) & 0xFF);
                    x = advances(x, [&](size_t i) { return run.vWidths[i]; }, sBytes.size());
                    ExtTextOutA(hdc, m.X(xRun), m.Y(op.y), 0, nullptr, sBytes.data(),
                                static_cast<UINT>(sBytes.size()), vDx.data());
                    continue;
                }
                // Face numbers and standard font numbers could coincide, so the two kinds of font
                // have separate maps.
                HFONT& hf = faces[{run.iFace, iHeight}];
                if (hf == nullptr) {
                    const QLXCrpeFaceInfo info = QLXCrpeFaceOf(run.iFace);
                    hf = CreateFontW(-iHeight, 0, 0, 0, info.bBold ? FW_BOLD : FW_NORMAL, info.bItalic ? TRUE : FALSE,
                                     FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                                     ANTIALIASED_QUALITY, DEFAULT_PITCH, info.tFace.c_str());
                }
                HGDIOBJ h = SelectObject(hdc, hf != nullptr ? static_cast<HGDIOBJ>(hf) : GetStockObject(ANSI_VAR_FONT));
                if (hOld == nullptr)
                    hOld = h;
                // UTF-16, a character beyond the basic plane as two units, its advance on the first.
                std::wstring w;
                // Grows in step with w, one entry for each UTF-16 unit. U+1F600 with a width of
                // 1000 gives D83D with 1000 and DE00 with 0, so the character's width counts once.
                std::vector<int> vWidths;
                for (size_t i = 0; i < run.sChars.size(); ++i) {
                    const char32_t c = run.sChars[i];
                    if (c >= 0x10000) {
                        w += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
                        w += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                        vWidths.push_back(run.vWidths[i]);
                        vWidths.push_back(0);
                    } else {
                        w += static_cast<wchar_t>(c);
                        vWidths.push_back(run.vWidths[i]);
                    }
                }
                x = advances(x, [&](size_t i) { return vWidths[i]; }, w.size());
                ExtTextOutW(hdc, m.X(xRun), m.Y(op.y), 0, nullptr, w.data(), static_cast<UINT>(w.size()), vDx.data());
            }
            break;
        }
        }
    }
    if (hOld != nullptr)
        SelectObject(hdc, hOld);
    for (auto& f : fonts)
        if (f.second != nullptr)
            DeleteObject(f.second);
    for (auto& f : faces)
        if (f.second != nullptr)
            DeleteObject(f.second);
}

void PreviewMetafile(HDC hdc, const RECT& area, const Job& rJob)
{
    std::string sPath;
    {
        std::lock_guard<std::mutex> lock(gExportPathLock);
        // The swap takes the path and leaves an empty one, so a single paint goes into the
        // metafile. The lock is released before the drawing starts.
        sPath.swap(gMetafilePath);
    }
    if (sPath.empty())
        return;
    HDC hMeta = CreateEnhMetaFileA(hdc, sPath.c_str(), nullptr, nullptr);
    if (hMeta == nullptr)
        return;
    PaintPage(hMeta, area, rJob.document, rJob.document.vPages[static_cast<size_t>(rJob.iShown)], rJob.iScroll);
    // Closing the metafile completes the file on disk; the delete that follows gives back the
    // handle and leaves the file.
    if (HENHMETAFILE h = CloseEnhMetaFile(hMeta))
        DeleteEnhMetaFile(h);
}

void PreviewPaint(HWND hWnd, const Job& rJob)
{
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted, so it is called even if there is no page to
    // show; without it Windows would keep sending WM_PAINT.
    HDC hdc = BeginPaint(hWnd, &ps);
    RECT rc{};
    GetClientRect(hWnd, &rc);
    RECT bar{0, 0, rc.right, kBarHeight};
    FillRect(hdc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    const RECT area = PageArea(hWnd, rJob);
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w > 0 && h > 0 && !rJob.document.vPages.empty()) {
        // The page is drawn in memory and copied in one step, so the user does not see it being
        // built up while scrolling.
        HDC hMem = CreateCompatibleDC(hdc);
        HBITMAP hBitmap = CreateCompatibleBitmap(hdc, w, h);
        HGDIOBJ hOld = SelectObject(hMem, hBitmap);
        // The bitmap starts at 0,0 even when the tree moves the page area to the right; BitBlt
        // puts it in its place. The metafile is drawn with the same rectangle.
        const RECT local{0, 0, w, h};
        PaintPage(hMem, local, rJob.document, rJob.document.vPages[static_cast<size_t>(rJob.iShown)], rJob.iScroll);
        BitBlt(hdc, area.left, area.top, w, h, hMem, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while a context has it selected.
        SelectObject(hMem, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hMem);
        PreviewMetafile(hdc, local, rJob);
    }
    EndPaint(hWnd, &ps);
}

// Export to PDF: the file the test named, else the one the user chooses.
void PreviewExport(HWND hWnd, const Job& rJob)
{
    std::string sPath;
    {
        std::lock_guard<std::mutex> lock(gExportPathLock);
        // Copied, not taken: the path holds for later exports too, until a test changes it.
        sPath = gExportPath;
    }
    // A test names the file: nothing modal shows then.
    const bool bNamed = !sPath.empty();
    if (!bNamed) {
        char a[MAX_PATH] = "Report.pdf";
        OPENFILENAMEA o{};
        o.lStructSize = sizeof(o);
        o.hwndOwner = hWnd;
        o.lpstrFilter = "PDF files (*.pdf)\0*.pdf\0";
        o.lpstrFile = a;
        o.nMaxFile = MAX_PATH;
        o.lpstrDefExt = "pdf";
        o.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        // Also false when the user cancels; nothing is written then.
        if (!GetSaveFileNameA(&o))
            return;
        sPath = a;
    }
    // Writes the pages the preview already holds, so the file shows the data of the start. With a
    // path named by a test a failed write brings no message box, which would wait for a user.
    if (!WriteFileText(sPath, QLXCrpePdf(rJob.document, TitleOf(rJob))) && !bNamed) {
        const std::string s = "Unable to write " + sPath + ": error " + std::to_string(GetLastError());
        MessageBoxA(hWnd, s.c_str(), rJob.sTitle.c_str(), MB_OK | MB_ICONERROR);
    }
}

LRESULT CALLBACK PreviewProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept
{
    // Windows calls this function, and an exception must not pass through its frames; with
    // noexcept it would end the process. A message that throws is answered with 0.
    try {
        Job* p = PreviewJob(hWnd);
        switch (uMsg) {
        case WM_SIZE:
            // There is no such child without a group tree. The tree keeps its width and follows
            // the window's height.
            if (HWND hTree = GetDlgItem(hWnd, IdTree))
                MoveWindow(hTree, 0, kBarHeight, kTreeWidth, HIWORD(lParam) - kBarHeight, TRUE);
            if (p != nullptr)
                PreviewScrollSet(hWnd, *p);
            InvalidateRect(hWnd, nullptr, FALSE);
            return 0;
        case WM_VSCROLL:
            if (p != nullptr) {
                SCROLLINFO si{};
                si.cbSize = sizeof(si);
                si.fMask = SIF_ALL;
                // nTrackPos has the full 32 bits of the thumb's position, while the message itself
                // carries 16, too few for a very tall page.
                GetScrollInfo(hWnd, SB_VERT, &si);
                const int iPage = static_cast<int>(si.nPage);
                int iTo = p->iScroll;
                switch (LOWORD(wParam)) {
                case SB_LINEUP: iTo -= 24; break;
                case SB_LINEDOWN: iTo += 24; break;
                case SB_PAGEUP: iTo -= iPage; break;
                case SB_PAGEDOWN: iTo += iPage; break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: iTo = si.nTrackPos; break;
                case SB_TOP: iTo = 0; break;
                // nMax lies beyond the last position by almost a page; PreviewScrollSet brings it
                // back to the real end.
                case SB_BOTTOM: iTo = si.nMax; break;
                default: break;
                }
                PreviewScroll(hWnd, *p, iTo);
            }
            return 0;
        case WM_MOUSEWHEEL:
            // One notch away from the user is 120 and moves the page up by 72 pixels. Multiplying
            // before dividing keeps the finer steps of some wheels: 40 gives 24.
            if (p != nullptr)
                PreviewScroll(hWnd, *p, p->iScroll - GET_WHEEL_DELTA_WPARAM(wParam) * 72 / WHEEL_DELTA);
            return 0;
        case WM_ERASEBKGND:
            // Says that the background is done. PreviewPaint covers the bar and the page area
            // itself, and an erase before it would flicker.
            return 1;
        case WM_PAINT:
            if (p != nullptr) {
                PreviewPaint(hWnd, *p);
                return 0;
            }
            break;
        case WM_COMMAND:
            if (p == nullptr)
                break;
            if (LOWORD(wParam) == IdPrevious)
                PreviewShowPage(hWnd, *p, p->iShown - 1);
            else if (LOWORD(wParam) == IdNext)
                PreviewShowPage(hWnd, *p, p->iShown + 1);
            else if (LOWORD(wParam) == IdExport)
                PreviewExport(hWnd, *p);
            else if (LOWORD(wParam) == IdTree && HIWORD(wParam) == LBN_SELCHANGE) {
                // The headings were added in their own order to a list that does not sort, so the
                // row number is the index into vHeadings. With no selection the answer is
                // negative.
                const LRESULT i = SendDlgItemMessageA(hWnd, IdTree, LB_GETCURSEL, 0, 0);
                if (i >= 0 && static_cast<size_t>(i) < p->document.vHeadings.size())
                    PreviewShowPage(hWnd, *p, p->document.vHeadings[static_cast<size_t>(i)].iPage);
            }
            return 0;
        case WM_DESTROY:
            // The link to the job is cut first and the job forgets the window, so closing the job
            // later does not try to destroy it again. The callback comes last because the program
            // may close the job in it; p is not used afterwards.
            SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
            if (p != nullptr) {
                p->hWindow = nullptr;
                if (p->pCallback != nullptr && p->events.vSwitch[4] == 1)
                    p->pCallback(kEventWindowClosed, nullptr, p->pUser);
            }
            return 0;
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

bool PreviewOpen(Job& rJob)
{
    static std::atomic<bool> bRegistered{false};
    if (!bRegistered.load()) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PreviewProc;
        wc.hInstance = gSelf;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = nullptr;
        wc.lpszClassName = kPreviewClass;
        // Two threads may both find the flag unset. The second registration then fails because the
        // class exists, which is as good as success.
        if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        bRegistered = true;
    }
    // CW_USEDEFAULT for left and top goes on to Windows, while a default width or height becomes
    // 840 or 760. hParent owns the window, so the preview is destroyed together with it.
    HWND h = CreateWindowExA(0, kPreviewClass, rJob.sTitle.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VSCROLL,
                             rJob.vPlace[0], rJob.vPlace[1], rJob.vPlace[2] == CW_USEDEFAULT ? 840 : rJob.vPlace[2],
                             rJob.vPlace[3] == CW_USEDEFAULT ? 760 : rJob.vPlace[3], rJob.hParent, nullptr, gSelf,
                             nullptr);
    if (h == nullptr)
        return false;
    // Set after creation, so the messages sent during it find no job and take the paths for null.
    SetWindowLongPtrA(h, GWLP_USERDATA, rJob.iHandle);
    HFONT hFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto control = [&](const char* pClass, const char* pText, DWORD uStyle, int x, int w, int iId) {
        HWND c = CreateWindowExA(0, pClass, pText, WS_CHILD | WS_VISIBLE | uStyle, x, 4, w, 24, h,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(iId)), gSelf, nullptr);
        if (c != nullptr)
            SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
        return c;
    };
    control("BUTTON", "Previous", BS_PUSHBUTTON | WS_TABSTOP, 4, 80, IdPrevious);
    control("BUTTON", "Next", BS_PUSHBUTTON | WS_TABSTOP, 88, 80, IdNext);
    int x = 172;
    // The page label follows the last button: it starts at 180 without the export button and at
    // 294 with it.
    if (rJob.options.vOption[5] == 1) {
        control("BUTTON", "Export to PDF", BS_PUSHBUTTON | WS_TABSTOP, x, 110, IdExport);
        x += 114;
    }
    control("STATIC", "", SS_LEFT | SS_CENTERIMAGE, x + 8, 160, IdPage);
    if (Tree(rJob)) {
        RECT rc{};
        GetClientRect(h, &rc);
        // Created as a wide-character list so that headings outside the ANSI code page arrive
        // unchanged.
        HWND t = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, kBarHeight,
                                 kTreeWidth, rc.bottom - kBarHeight, h,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdTree)), gSelf, nullptr);
        if (t != nullptr) {
            // Headings beyond WinAnsi show in the face the pages print them with, at the dialog font's size.
            HFONT hTree = hFont;
            for (const QLXCrpeHeading& g : rJob.document.vHeadings) {
                // A list has one font, so the first heading that needs more than WinAnsi decides
                // for all. If no face is found for it, the dialog font stays.
                if (QLXCrpeIsWinAnsi(g.sText))
                    continue;
                const std::vector<QLXCrpeRun> vRuns = QLXCrpeRuns(kQLXCrpeHelvetica * 4, g.sText);
                LOGFONTW lf{};
                if (vRuns.empty() || vRuns.front().iFace < 0 || GetObjectW(hFont, sizeof(lf), &lf) == 0)
                    break;
                lstrcpynW(lf.lfFaceName, QLXCrpeFaceOf(vRuns.front().iFace).tFace.c_str(), LF_FACESIZE);
                lf.lfCharSet = DEFAULT_CHARSET;
                // Kept in the job because the list goes on using it after this function returns. A
                // job that is started again takes the font it already has.
                if (rJob.hTreeFont == nullptr)
                    rJob.hTreeFont = CreateFontIndirectW(&lf);
                if (rJob.hTreeFont != nullptr)
                    hTree = rJob.hTreeFont;
                break;
            }
            SendMessageA(t, WM_SETFONT, reinterpret_cast<WPARAM>(hTree), FALSE);
            for (const QLXCrpeHeading& g : rJob.document.vHeadings) {
                // Four spaces for each level below the first, so level 3 is indented by eight.
                // iLevel has to be at least 1.
                const std::wstring s = std::wstring(static_cast<size_t>(g.iLevel - 1) * 4, L' ') + Wide(g.sText);
                SendMessageW(t, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
            }
        }
    }
    rJob.hWindow = h;
    // Comes after the controls exist, since it writes the page label and enables the two buttons.
    PreviewShowPage(h, rJob, 0);
    ShowWindow(h, SW_SHOWNORMAL);
    UpdateWindow(h);
    return true;
}

Job* Main(Job* p)
{
    // Parameters belong to the main report, so a call with a sub-report's handle is led to its
    // parent. Null stays null, which lets callers pass the result of Find unchecked.
    return p != nullptr && p->iParent != 0 ? Find(p->iParent) : p;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    // The module handle is needed to register the window class and to find the folder of the
    // function library.
    if (dwReason == DLL_PROCESS_ATTACH)
        gSelf = hInstance;
    return TRUE;
}

extern "C" {

BOOL WINAPI QLXCrpeOpenEngine()
{
    if (Injected(OrdOpenEngine, 0))
        return FALSE;
    // Opens are counted by thread and must be matched by as many closes; the first one reports the
    // thread to gFunctions.
    if (tEngine.iOpens++ == 0) {
        // a thread's engine opened again starts without the last one's error
        tEngine.iError = ErrNone;
        tEngine.sError.clear();
        gFunctions.EngineOpened();
    }
    return TRUE;
}

BOOL WINAPI QLXCrpeCanCloseEngine()
{
    return tEngine.jobs.empty() ? TRUE : FALSE;
}

void WINAPI QLXCrpeCloseEngine()
{
    // A close too many is ignored. At the last one the main jobs are listed first, because
    // CloseOne changes the map; sub-report jobs are left out as they go with their parents.
    if (tEngine.iOpens > 0 && --tEngine.iOpens == 0) {
        std::vector<short> v;
        for (auto& j : tEngine.jobs)
            if (j.second->iParent == 0)
                v.push_back(j.first);
        for (short h : v)
            CloseOne(h);
        // After the jobs, so that no report of this thread remains when the library may be
        // unloaded.
        gFunctions.EngineClosed();
    }
}

short WINAPI QLXCrpeOpenJob(const char* pPath)
{
    if (Injected(OrdOpenJob, 0))
        return 0;
    if (tEngine.iOpens == 0) {
        Fail(0, ErrNotOpen, "The engine is not open");
        return 0;
    }
    // The job joins the map only once its template is loaded, so a failed open leaves no handle
    // behind and the pointer frees it. The error is then filed with the thread, under handle 0.
    auto p = std::make_unique<Job>();
    std::string sError;
    if (pPath == nullptr || !QLXCrpeLayoutLoad(pPath, p->layout, sError)) {
        Fail(0, ErrTemplate, "Unable to open the report template: " + sError);
        return 0;
    }
    p->sPath = pPath;
    p->iHandle = NewHandle();
    p->vValues.resize(p->layout.vParameters.size());
    // Read before the move, after which p is empty.
    const short h = p->iHandle;
    tEngine.jobs[h] = std::move(p);
    ++gJobs;
    return h;
}

BOOL WINAPI QLXCrpeCloseJob(short iJob)
{
    Job* p = Entry(OrdCloseJob, iJob);
    if (p == nullptr)
        return FALSE;
    // A sub-report's job is not closed by this call, though the answer is TRUE: its table is
    // needed when the main job starts, and it goes when that job closes.
    if (p->iParent != 0)
        return TRUE;
    CloseOne(iJob);
    return TRUE;
}

BOOL WINAPI QLXCrpeEventEnableGet(short iJob, EventEnable* pEvents)
{
    Job* p = Entry(OrdEventEnableGet, iJob);
    if (p == nullptr)
        return FALSE;
    if (pEvents == nullptr || !SizeIs(pEvents->uSize, sizeof(EventEnable)))
        return Fail(iJob, ErrRecord, "Wrong event-enable record");
    *pEvents = p->events;
    // The job's record does not hold a size, so the copy above has just overwritten the caller's,
    // and it is put back.
    pEvents->uSize = sizeof(EventEnable);
    return TRUE;
}

BOOL WINAPI QLXCrpeEventEnableSet(short iJob, EventEnable* pEvents)
{
    Job* p = Entry(OrdEventEnableSet, iJob);
    if (p == nullptr)
        return FALSE;
    if (pEvents == nullptr || !SizeIs(pEvents->uSize, sizeof(EventEnable)))
        return Fail(iJob, ErrRecord, "Wrong event-enable record");
    // A switch of -1 means "leave as it is", so a caller can change one event without knowing the
    // others.
    for (int i = 0; i < 10; ++i)
        if (pEvents->vSwitch[i] != -1)
            p->events.vSwitch[i] = pEvents->vSwitch[i];
    return TRUE;
}

BOOL WINAPI QLXCrpeEventCallback(short iJob, EventCallback pCallback, void* pUser)
{
    Job* p = Entry(OrdEventCallback, iJob);
    if (p == nullptr)
        return FALSE;
    // A null callback turns the notice off. pUser is handed back as it came; the engine does not
    // look into it or free it.
    p->pCallback = pCallback;
    p->pUser = pUser;
    return TRUE;
}

BOOL WINAPI QLXCrpeTableType(short iJob, short iTable, TableType* pType)
{
    Job* p = Entry(OrdTableType, iJob);
    if (p == nullptr)
        return FALSE;
    if (pType == nullptr || !SizeIs(pType->uSize, sizeof(TableType)))
        return Fail(iJob, ErrRecord, "Wrong table-type record");
    if (iTable != 0)
        return Fail(iJob, ErrTable, "No table " + std::to_string(iTable));
    return TRUE;
}

BOOL WINAPI QLXCrpeTablePrivateGet(short iJob, short iTable, TablePrivate* pInfo)
{
    Job* p = Entry(OrdTablePrivateGet, iJob);
    if (p == nullptr)
        return FALSE;
    if (pInfo == nullptr || !SizeIs(pInfo->uSize, sizeof(TablePrivate)))
        return Fail(iJob, ErrRecord, "Wrong private table record");
    if (iTable != 0)
        return Fail(iJob, ErrTable, "No table " + std::to_string(iTable));
    pInfo->uDataBytes = 0;
    pInfo->uTag = 0;
    pInfo->ppData = nullptr;
    return TRUE;
}

BOOL WINAPI QLXCrpeTablePrivateSet(short iJob, short iTable, TablePrivate* pInfo)
{
    Job* p = Entry(OrdTablePrivateSet, iJob);
    if (p == nullptr)
        return FALSE;
    // The tag and the byte count have to say that the data is an IUnknown pointer, and both levels
    // of pointer must be there, before the object is touched.
    if (pInfo == nullptr || !SizeIs(pInfo->uSize, sizeof(TablePrivate)) || pInfo->uTag != kPrivateTagIUnknown ||
        pInfo->uDataBytes != kPrivateDataBytes || pInfo->ppData == nullptr || *pInfo->ppData == nullptr)
        return Fail(iJob, ErrRecord, "Wrong private table record");
    if (iTable != 0)
        return Fail(iJob, ErrTable, "No table " + std::to_string(iTable));
    IUnknown* pData = *pInfo->ppData;
    // The new reference is taken before the old one is released. If the same object is set twice,
    // its count cannot reach zero in between.
    pData->AddRef();
    Table& t = p->tables[iTable];
    if (t.pData != nullptr)
        t.pData->Release();
    t.pData = pData;
    return TRUE;
}

short WINAPI QLXCrpeParameterCount(short iJob)
{
    // Failure is -1 here, since 0 is a proper answer for a template without parameters.
    if (Injected(OrdParameterCount, iJob))
        return -1;
    Job* p = Main(Find(iJob));
    if (p == nullptr) {
        Fail(iJob, ErrUnknownJob, "Unknown print job");
        return -1;
    }
    return static_cast<short>(p->layout.vParameters.size());
}

BOOL WINAPI QLXCrpeParameterGet(short iJob, short i, ParameterField* pField)
{
    if (Injected(OrdParameterGet, iJob))
        return FALSE;
    Job* p = Main(Find(iJob));
    if (p == nullptr)
        return Fail(iJob, ErrUnknownJob, "Unknown print job");
    if (pField == nullptr || !SizeIs(pField->uSize, sizeof(ParameterField)))
        return Fail(iJob, ErrRecord, "Wrong parameter-field record");
    if (i < 0 || static_cast<size_t>(i) >= p->layout.vParameters.size())
        return Fail(iJob, ErrParameter, "No parameter " + std::to_string(i));
    const QLXCrpeParameter& d = p->layout.vParameters[static_cast<size_t>(i)];
    const ParameterValue& v = p->vValues[static_cast<size_t>(i)];
    // Clears the whole record, the caller's size included, so the size is written again. A value
    // that was never set is then reported as 0 or an empty text.
    ZeroMemory(pField, sizeof(*pField));
    pField->uSize = sizeof(ParameterField);
    pField->uValueType = d.bBoolean ? kValueBoolean : kValueString;
    pField->uCurrentValueSet = v.bSet ? 1 : 0;
    // Names and texts longer than the field are cut, and lstrcpynA ends them with a zero.
    lstrcpynA(pField->vName, d.sName.c_str(), sizeof(pField->vName));
    if (d.bBoolean)
        CopyMemory(pField->vCurrentValue, &v.iBoolean, sizeof(v.iBoolean));
    else
        lstrcpynA(pField->vCurrentValue, v.sText.c_str(), sizeof(pField->vCurrentValue));
    return TRUE;
}

BOOL WINAPI QLXCrpeConvertValue(ValueInfo* pValue, short iType, char* pTarget)
{
    if (Injected(OrdConvertValue, 0))
        return FALSE;
    // Booleans are the one type converted, and pTarget must have room for four bytes. There is no
    // job in this call, so an error is kept with the thread.
    if (pValue == nullptr || pTarget == nullptr || !SizeIs(pValue->uSize, sizeof(ValueInfo)) ||
        pValue->uValueType != static_cast<WORD>(iType) || iType != kValueBoolean)
        return Fail(0, ErrRecord, "Wrong value record");
    const int32_t i = pValue->iBoolean ? 1 : 0;
    CopyMemory(pTarget, &i, sizeof(i));
    return TRUE;
}

BOOL WINAPI QLXCrpeParameterSet(short iJob, short i, ParameterField* pField)
{
    if (Injected(OrdParameterSet, iJob))
        return FALSE;
    Job* p = Main(Find(iJob));
    if (p == nullptr)
        return Fail(iJob, ErrUnknownJob, "Unknown print job");
    if (pField == nullptr || !SizeIs(pField->uSize, sizeof(ParameterField)))
        return Fail(iJob, ErrRecord, "Wrong parameter-field record");
    if (i < 0 || static_cast<size_t>(i) >= p->layout.vParameters.size())
        return Fail(iJob, ErrParameter, "No parameter " + std::to_string(i));
    const QLXCrpeParameter& d = p->layout.vParameters[static_cast<size_t>(i)];
    // The template decides a parameter's type; a text for a Boolean is refused, and the value set
    // before stays.
    if (pField->uValueType != (d.bBoolean ? kValueBoolean : kValueString))
        return Fail(iJob, ErrParameter, "Wrong value type for " + d.sName);
    ParameterValue& v = p->vValues[static_cast<size_t>(i)];
    // A record marked as not set still has its value stored, but layout and text image pass it
    // over.
    v.bSet = pField->uCurrentValueSet != 0;
    if (d.bBoolean) {
        int32_t b = 0;
        // The value lies in a character field that need not be aligned for an integer, so it is
        // copied out; any value but 0 becomes 1.
        CopyMemory(&b, pField->vCurrentValue, sizeof(b));
        v.iBoolean = b ? 1 : 0;
    } else {
        // Ends a text that fills the whole field. This writes into the caller's record, which
        // therefore must be writable.
        pField->vCurrentValue[sizeof(pField->vCurrentValue) - 1] = 0;
        v.sText = pField->vCurrentValue;
    }
    return TRUE;
}

DWORD WINAPI QLXCrpeSubReportInSection(short iJob, DWORD uSection, short n)
{
    if (Injected(OrdSubReportInSection, iJob))
        return 0;
    Job* p = Find(iJob);
    if (p == nullptr) {
        Fail(iJob, ErrUnknownJob, "Unknown print job");
        return 0;
    }
    const std::vector<QLXCrpeSubReport>& v = p->layout.vSubReports;
    // The answer is the sub-report's place in the layout counted from 1, which leaves 0 for
    // "none". QLXCrpeSubReportInfo takes the same number and subtracts 1.
    for (size_t i = 0; i < v.size(); ++i)
        if (static_cast<DWORD>(v[i].SectionCode()) == uSection && v[i].iNumber == n)
            return static_cast<DWORD>(i + 1);
    Fail(iJob, ErrSubReport, "No sub-report " + std::to_string(n) + " in section " + std::to_string(uSection));
    return 0;
}

BOOL WINAPI QLXCrpeSubReportInfo(short iJob, DWORD uSub, SubReportInfo* pInfo)
{
    Job* p = Entry(OrdSubReportInfo, iJob);
    if (p == nullptr)
        return FALSE;
    if (pInfo == nullptr || !SizeIs(pInfo->uSize, sizeof(SubReportInfo)))
        return Fail(iJob, ErrRecord, "Wrong sub-report record");
    // Zero must be caught on its own: the number is unsigned, and 0 - 1 would become a huge index.
    if (uSub == 0 || uSub > p->layout.vSubReports.size())
        return Fail(iJob, ErrSubReport, "Unknown sub-report");
    lstrcpynA(pInfo->vName, p->layout.vSubReports[uSub - 1].sName.c_str(), sizeof(pInfo->vName));
    return TRUE;
}

short WINAPI QLXCrpeOpenSubReport(short iJob, const char* pName)
{
    if (Injected(OrdOpenSubReport, iJob))
        return 0;
    Job* p = Find(iJob);
    // A sub-report cannot have sub-reports of its own, so a sub-report's handle is refused as if
    // it were unknown.
    if (p == nullptr || p->iParent != 0) {
        Fail(iJob, ErrUnknownJob, "Unknown print job");
        return 0;
    }
    bool bKnown = false;
    for (const QLXCrpeSubReport& s : p->layout.vSubReports)
        bKnown = bKnown || (pName != nullptr && s.sName == pName);
    if (!bKnown) {
        Fail(iJob, ErrSubReport, std::string("No sub-report named ") + (pName != nullptr ? pName : ""));
        return 0;
    }
    // Opening the same sub-report again gives the same handle, so the table set through it is
    // kept.
    auto it = p->subs.find(pName);
    if (it != p->subs.end())
        return it->second;
    auto pSub = std::make_unique<Job>();
    pSub->iHandle = NewHandle();
    pSub->iParent = iJob;
    // The sub-report's name stands in for a path. Its layout stays empty, as its place is
    // described in the parent's template.
    pSub->sPath = pName;
    const short h = pSub->iHandle;
    p->subs[pName] = h;
    tEngine.jobs[h] = std::move(pSub);
    ++gJobs;
    return h;
}

BOOL WINAPI QLXCrpeOutputToWindow(short iJob, const char* pTitle, int iLeft, int iTop, int iWidth, int iHeight, DWORD,
                                  HWND hParent)
{
    if (Injected(OrdOutputToWindow, iJob))
        return FALSE;
    Job* p = Find(iJob);
    if (p == nullptr || p->iParent != 0)
        return Fail(iJob, ErrUnknownJob, "Unknown print job");
    // Replaces an export chosen before. The window is not created until the job starts; the
    // unnamed argument is ignored.
    p->out = Job::Out::Window;
    p->sTitle = pTitle != nullptr ? pTitle : "";
    p->hParent = hParent;
    p->vPlace[0] = iLeft;
    p->vPlace[1] = iTop;
    p->vPlace[2] = iWidth;
    p->vPlace[3] = iHeight;
    return TRUE;
}

BOOL WINAPI QLXCrpeWindowOptions(short iJob, WindowOptions* pOptions)
{
    Job* p = Entry(OrdWindowOptions, iJob);
    if (p == nullptr)
        return FALSE;
    if (pOptions == nullptr || !SizeIs(pOptions->uSize, sizeof(WindowOptions)))
        return Fail(iJob, ErrRecord, "Wrong window-options record");
    // As with the events, -1 keeps the present setting.
    for (int i = 0; i < 15; ++i)
        if (pOptions->vOption[i] != -1)
            p->options.vOption[i] = pOptions->vOption[i];
    return TRUE;
}

BOOL WINAPI QLXCrpeExport(short iJob, ExportOptions* pOptions)
{
    if (Injected(OrdExport, iJob))
        return FALSE;
    Job* p = Find(iJob);
    if (p == nullptr || p->iParent != 0)
        return Fail(iJob, ErrUnknownJob, "Unknown print job");
    if (pOptions == nullptr || !SizeIs(pOptions->uSize, sizeof(ExportOptions)) || pOptions->pDiskOptions == nullptr ||
        !SizeIs(pOptions->pDiskOptions->uSize, sizeof(DiskOptions)) || pOptions->pDiskOptions->pPath == nullptr)
        return Fail(iJob, ErrRecord, "Wrong export record");
    // The name sits in a fixed field that may be full to the last byte, so the search for its end
    // stops at the field's size.
    std::string sFormat(pOptions->vFormatLibrary, strnlen(pOptions->vFormatLibrary, sizeof(pOptions->vFormatLibrary)));
    const bool bPdf = lstrcmpiA(sFormat.c_str(), "Crxf_pdf.dll") == 0;
    // PDF must come with format options and the other formats without; then the PDF record's size
    // is checked. This precedes the test for known formats, so an unknown one with options is
    // reported as wrong options.
    if (bPdf != (pOptions->pFormatOptions != nullptr) ||
        (bPdf && !SizeIs(static_cast<PdfOptions*>(pOptions->pFormatOptions)->uSize, sizeof(PdfOptions))))
        return Fail(iJob, ErrRecord, "Wrong format options");
    if (lstrcmpiA(sFormat.c_str(), "Crxf_pdf.dll") != 0 && lstrcmpiA(sFormat.c_str(), "Crxf_rtf.dll") != 0 &&
        lstrcmpiA(sFormat.c_str(), "u2fwordw.dll") != 0 && lstrcmpiA(sFormat.c_str(), "u2fcr.dll") != 0)
        return Fail(iJob, ErrFormat, "Unknown export format: " + sFormat);
    // The job changes after the last check, so a refused call leaves the output chosen earlier in
    // force.
    p->out = Job::Out::Export;
    p->sFormat = sFormat;
    p->sDestination.assign(pOptions->vDestinationLibrary,
                           strnlen(pOptions->vDestinationLibrary, sizeof(pOptions->vDestinationLibrary)));
    p->sExportPath = pOptions->pDiskOptions->pPath;
    return TRUE;
}

BOOL WINAPI QLXCrpeStartJob(short iJob, BOOL)
{
    if (Injected(OrdStartJob, iJob))
        return FALSE;
    Job* p = Find(iJob);
    if (p == nullptr || p->iParent != 0)
        return Fail(iJob, ErrUnknownJob, "Unknown print job");
    bool bCancel = true;
    // The request is used up by the first start that meets it, on whatever thread. The job remains
    // open and can be started again.
    if (gCancelNext.compare_exchange_strong(bCancel, false)) {
        p->iStatus = kStatusCancelled;
        return Fail(iJob, kErrorCancelled, "The user cancelled the report");
    }
    if (p->out == Job::Out::None)
        return Fail(iJob, ErrNoOutput, "No output chosen");
    // No exception leaves the engine: a report too large for memory fails its job.
    try {
        // The text image is made from the job itself. It needs no pages, so it works without the
        // function library too.
        const bool bImage = p->out == Job::Out::Export && lstrcmpiA(p->sFormat.c_str(), "u2fcr.dll") == 0;
        std::string sError;
        // The pages are stored in the job, because a preview goes on painting and exporting them
        // after this call has returned.
        if (!bImage && !Document(*p, p->document, sError))
            return Fail(iJob, ErrFunctions, "Unable to load the report functions: " + sError);
        if (p->out == Job::Out::Export) {
            const bool bPdf = lstrcmpiA(p->sFormat.c_str(), "Crxf_pdf.dll") == 0;
            // With the image and PDF taken out, the two formats left of those QLXCrpeExport
            // accepts are both written as RTF.
            const std::string sData =
                bImage ? Image(*p) : bPdf ? QLXCrpePdf(p->document, TitleOf(*p)) : QLXCrpeRtf(p->document);
            if (!WriteFileText(p->sExportPath, sData))
                return Fail(iJob, ErrWrite,
                            "Unable to write " + p->sExportPath + ": error " + std::to_string(GetLastError()));
        } else {
            std::string sImagePath;
            {
                std::lock_guard<std::mutex> lock(gExportPathLock);
                // Copied under the lock, so the file is written without holding it; the path stays
                // set for later previews.
                sImagePath = gImagePath;
            }
            if (!sImagePath.empty() && !WriteFileText(sImagePath, Image(*p)))
                return Fail(iJob, ErrWrite,
                            "Unable to write " + sImagePath + ": error " + std::to_string(GetLastError()));
            // Returns once the window is shown. It lives on this thread, so the preview answers
            // the user while the thread dispatches messages.
            if (!PreviewOpen(*p))
                return Fail(iJob, ErrWindow,
                            "Unable to open the preview window: error " + std::to_string(GetLastError()));
        }
    } catch (const std::exception& e) {
        return Fail(iJob, ErrWrite, std::string("Unable to lay out the report: ") + e.what());
    }
    // For a preview this means that the window has opened, not that the user is done with it.
    p->iStatus = kStatusCompleted;
    return TRUE;
}

short WINAPI QLXCrpeJobStatus(short iJob, JobStatus* pStatus)
{
    if (Injected(OrdJobStatus, iJob))
        return 0;
    Job* p = Find(iJob);
    if (p == nullptr) {
        Fail(iJob, ErrUnknownJob, "Unknown print job");
        return 0;
    }
    if (pStatus == nullptr || !SizeIs(pStatus->uSize, sizeof(JobStatus))) {
        Fail(iJob, ErrRecord, "Wrong job-status record");
        return 0;
    }
    return p->iStatus;
}

short WINAPI QLXCrpeErrorCode(short iJob)
{
    // The job's own error comes before the thread's, and a later success does not clear it. No
    // failure can be injected here, so a test can read the code of the one it asked for.
    Job* p = Find(iJob);
    return p != nullptr && p->iError != ErrNone ? p->iError : tEngine.iError;
}

BOOL WINAPI QLXCrpeErrorText(short iJob, HANDLE* pText, short* pLength)
{
    if (Injected(OrdErrorText, iJob))
        return FALSE;
    if (pText == nullptr || pLength == nullptr)
        return FALSE;
    Job* p = Find(iJob);
    // A copy, so that an error recorded before the text is fetched does not change it. The cut at
    // 32000 keeps the length within a short.
    tEngine.sErrorCopy = p != nullptr && p->iError != ErrNone ? p->sError : tEngine.sError;
    if (tEngine.sErrorCopy.size() > 32000)
        tEngine.sErrorCopy.resize(32000);
    *pText = reinterpret_cast<HANDLE>(&tEngine.sErrorCopy);
    *pLength = static_cast<short>(tEngine.sErrorCopy.size());
    return TRUE;
}

BOOL WINAPI QLXCrpeHandleText(HANDLE hText, char* pBuffer, short iLength)
{
    // The handle is the address of this thread's copy, so one obtained on another thread is
    // refused. iLength counts the terminator, and a longer text is cut.
    if (hText != reinterpret_cast<HANDLE>(&tEngine.sErrorCopy) || pBuffer == nullptr || iLength <= 0)
        return FALSE;
    lstrcpynA(pBuffer, tEngine.sErrorCopy.c_str(), iLength);
    return TRUE;
}

int WINAPI QLXCrpeTest(const char* pCommand, int iValue)
{
    // Commands are compared exactly; an unknown or missing one answers -1. What they set holds for
    // the whole process, not just for the calling thread.
    const std::string s = pCommand != nullptr ? pCommand : "";
    if (s == "cancel") {
        // A value of 0 withdraws a request that no start has used yet; for "fail" an ordinal of 0
        // does the same.
        gCancelNext = iValue != 0;
        return 1;
    }
    if (s == "fail") {
        gFailOrdinal = iValue;
        return 1;
    }
    if (s == "jobs")
        return gJobs.load();
    if (s == "library")
        return gFunctions.Loaded() ? 1 : 0;
    if (s.compare(0, 7, "export ") == 0 || s == "export") {
        std::lock_guard<std::mutex> lock(gExportPathLock);
        // The word alone clears the path, and the preview asks the user again; "image" works in
        // the same way.
        gExportPath = s.size() > 7 ? s.substr(7) : std::string();
        return 1;
    }
    if (s.compare(0, 9, "metafile ") == 0) {
        std::lock_guard<std::mutex> lock(gExportPathLock);
        gMetafilePath = s.substr(9);
        return 1;
    }
    if (s.compare(0, 6, "image ") == 0 || s == "image") {
        std::lock_guard<std::mutex> lock(gExportPathLock);
        gImagePath = s.size() > 6 ? s.substr(6) : std::string();
        return 1;
    }
    if (s == "objects") {
        // Finds the data library only if the program has loaded it and does not load it. If it or
        // its counter is missing, the answer is 0 objects.
        HMODULE h = GetModuleHandleA("cdo32.dll");
        using CountFn = LONG(WINAPI*)();
        auto f = h != nullptr ? reinterpret_cast<CountFn>(reinterpret_cast<void*>(GetProcAddress(h, "QLXCdoObjects")))
                              : nullptr;
        return f != nullptr ? static_cast<int>(f()) : 0;
    }
    return -1;
}

} // extern "C"
