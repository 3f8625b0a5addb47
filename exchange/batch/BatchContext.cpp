/*
 * Runs batch scripts line by line against course files. Execute reads a line; Command expands its
 * variables, splits off the command word and calls the matching handler, which takes its arguments
 * apart. The handlers share pCourse: create sets it, import and copytitle change it in memory,
 * close saves it and lets it go. Command turns a handler's error into a status row and the script
 * goes on, while an expansion error or an unknown word ends that script. An exec line nests a
 * further context with its own course.
 */
#include "exchange/batch/BatchContext.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <tchar.h>

#include "exchange/batch/BatchCommands.h"
#include "exchange/batch/DlgExecStatus.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileText.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "shell/services/LUMTRAKAtomicFile.h"

namespace {

ExecStatusSink gSink;

const TCHAR* SkipBlanks(const TCHAR* p) noexcept
{
    while (*p != 0 && QLXCharIsBlank(static_cast<std::make_unsigned_t<TCHAR>>(*p)))
        ++p;
    return p;
}

QLXString Formatted(const TCHAR* pFormat, ...)
{
    TCHAR text[4096];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    return text;
}

// A course of the script: its lock and its held file go with it, unsaved.
void CourseFree(LUMTRAKCourse* p) noexcept
{
    if (p == nullptr)
        return;
    // Each step has its own QLXRunLogged call, so unlocking, closing and pruning are handled apart
    // from one another. The function is noexcept because it also runs as a deleter while an
    // exception unwinds, where a second one escaping would end the program.
    QLXRunLogged(TEXT("BatchContext::CourseRelease()"), [&] {
        if (p->LockCount() > 0)
            p->UnlockAccess();
    });
    QLXRunLogged(TEXT("BatchContext::CourseRelease()"), [&] { p->CloseFileHeldOpen(); });
    QLXRunLogged(TEXT("BatchContext::CourseRelease()"), [&] { p->Prune(); });
    delete p;
}

using CourseHolder = std::unique_ptr<LUMTRAKCourse, void (*)(LUMTRAKCourse*)>;

CourseHolder Held(LUMTRAKCourse* p)
{
    return CourseHolder(p, [](LUMTRAKCourse* q) { CourseFree(q); });
}

// A save inside the bracket of every course-file write.
void SaveAtomic(LUMTRAKCourse& rCourse, const TCHAR* pLocation)
{
    // The opening call stands outside the try: if it throws, there is no bracket to close. After
    // it, both ways out close the bracket, and the save's error goes on to the caller.
    lumtrakAtomicFile(true, pLocation);
    try {
        rCourse.Save();
    } catch (...) {
        lumtrakAtomicFile(false, pLocation);
        throw;
    }
    lumtrakAtomicFile(false, pLocation);
}

// A single file name: no drive, no folder, not "." or "..".
bool IsPlainName(const QLXString& t) noexcept
{
    if (t.empty() || t == TEXT(".") || t == TEXT(".."))
        return false;
    for (TCHAR c : t)
        if (c == TEXT(':') || c == TEXT('\\') || c == TEXT('/'))
            return false;
    return true;
}

} // namespace

ExecStatusSink ExecStatusSinkSet(ExecStatusSink fSink)
{
    ExecStatusSink fOld = std::move(gSink);
    gSink = std::move(fSink);
    return fOld;
}

void ExecStatusAdd(ExecStatusEntry& rEntry)
{
    rEntry.dtStamp = QLXDateTime::Now();
    if (gSink)
        gSink(rEntry);
    else if (pDlgExecStatus != nullptr)
        pDlgExecStatus->AddEntry(rEntry);
}

BatchContext::BatchContext(const TCHAR* pPath, LUMTRAKConfiguration& rSettingsIn, const TCHAR* pFolder,
                           BatchContext* pParentIn)
    : tPath(pPath != nullptr ? pPath : TEXT("")), pParent(pParentIn), tFolder(pFolder != nullptr ? pFolder : TEXT("")),
      rSettings(rSettingsIn)
{
    // The outermost script has depth 1. CmdExec refuses at 16, so sixteen scripts can be nested
    // and an exec line in the sixteenth fails.
    if (pParent != nullptr)
        uDepth = pParent->uDepth + 1;
    // A nested context finds the window its outermost one opened and adds its rows there. The
    // unique_ptr below frees a new window if creating or placing it throws; the global is set once
    // both have succeeded.
    if (gSink || pDlgExecStatus != nullptr)
        return;
    auto p = std::make_unique<DlgExecStatus>();
    p->Create();
    p->PositionSet(rSettings.iBatchPosX, rSettings.iBatchPosY);
    pDlgExecStatus = p.release();
}

BatchContext::~BatchContext()
{
    CourseRelease();
    if (pParent != nullptr || pDlgExecStatus == nullptr || gSink)
        return;
    // The order matters: WaitClosed stores the window's last position in the settings, so they are
    // written after it. The global is cleared before the delete, so ExecStatusAdd cannot reach a
    // window being destroyed.
    DlgExecStatus* p = pDlgExecStatus;
    QLXRunLogged(TEXT("BatchContext::~BatchContext()"), [&] { p->WaitClosed(rSettings); });
    pDlgExecStatus = nullptr;
    QLXRunLogged(TEXT("BatchContext::~BatchContext()"), [&] { delete p; });
    rSettings.Write();
}

void BatchContext::CourseRelease() noexcept
{
    LUMTRAKCourse* p = pCourse;
    pCourse = nullptr;
    CourseFree(p);
}

void BatchContext::Status(const QLXString& tFile, const QLXString& tDescription)
{
    ExecStatusEntry e;
    e.tFile = tFile;
    e.tDescription = tDescription;
    ExecStatusAdd(e);
}

// A script that cannot be opened shows a box and returns without throwing, so a parent's exec line
// counts as done and the parent goes on. When an expansion error ends the loop, the closing status
// row is not written.
void BatchContext::Execute()
{
    QLXWinFileText file;
    // shared for reading: a script may run itself (down to the nesting limit)
    if (!file.OpenCondShare(tPath.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)) {
        QLXAppErrorBox(TEXT("Unable to open file: %s"), tPath.c_str());
        return;
    }
    // a script names files and texts as its editor saved them: marked, UTF-8 or ANSI
    file.ByteOrderMarkFind();
    Status(tPath, TEXT("Start Executing Batch File"));
    TCHAR line[LineChars + 1];
    while (!bStop) {
        bool bEof = false;
        file.ReadLine(line, QLXCount(line), bEof);
        // a last line that no line break ends is not run
        if (bEof)
            break;
        // uLine moves on after the command, so messages made while it runs carry its own number,
        // starting at 1. A line of 1500 characters is read as two pieces and counts as two.
        Command(line);
        ++uLine;
    }
    file.Close();
    Status(tPath, TEXT("Done Executing Batch File"));
}

// Copies the line, replacing each %name% outside quotes. With n set to math, create %n% becomes
// create math, 5%% becomes 5%, and 5% off throws because a blank follows the sign. Inserted values
// are not scanned again, so a percent sign in one stays as it is. Quotes are kept, for ParseString
// to remove.
QLXString BatchContext::ValueExpand(const TCHAR* pLine) const
{
    static const TCHAR kLocation[] = TEXT("BatchContext::ValueExpand()");
    QLXString t;
    TCHAR cQuote = 0;
    for (const TCHAR* p = pLine; *p != 0; ++p) {
        const TCHAR c = *p;
        if (cQuote != 0) {
            t += c;
            if (c == cQuote)
                cQuote = 0;
            continue;
        }
        if (c == TEXT('\'') || c == TEXT('"')) {
            cQuote = c;
            t += c;
            continue;
        }
        if (c != TEXT('%')) {
            t += c;
            continue;
        }
        const TCHAR* q = p + 1;
        QLXString tName;
        for (; *q != 0 && *q != TEXT('%'); ++q) {
            if (QLXCharIsBlank(static_cast<std::make_unsigned_t<TCHAR>>(*q)))
                throw new QLXFatalError(kLocation, TEXT("Syntax Error: %s"), q);
            tName += *q;
        }
        if (*q == 0)
            throw new QLXFatalError(kLocation, TEXT("Syntax Error: %s"), TEXT(""));
        if (tName.empty()) {
            t += TEXT('%');
        } else {
            auto it = mapVariables.find(tName);
            if (it == mapVariables.end())
                throw new QLXFatalError(kLocation, TEXT("Variable Not Found: %s"), tName.c_str());
            t += it->second;
        }
        p = q;
    }
    return t;
}

// Takes a quoted text, ending at the next quote of the same kind, or a word up to the next blank.
// There is no escape character: a text with an apostrophe goes in double quotes. An empty quoted
// text gives an empty string. The callers here reject what is left in pText, so two words without
// quotes fail.
QLXString BatchContext::ParseString(const TCHAR*& pText)
{
    static const TCHAR kLocation[] = TEXT("BatchContext::ParseString()");
    const TCHAR* p = SkipBlanks(pText);
    if (*p == 0)
        throw new QLXFatalError(kLocation, TEXT("String Expected"));
    QLXString t;
    if (*p == TEXT('"') || *p == TEXT('\'')) {
        const TCHAR cQuote = *p++;
        const TCHAR* pEnd = _tcschr(p, cQuote);
        if (pEnd == nullptr)
            throw new QLXFatalError(kLocation, TEXT("String Syntax Error"));
        t.assign(p, static_cast<size_t>(pEnd - p));
        p = pEnd + 1;
    } else {
        const TCHAR* pEnd = p;
        while (*pEnd != 0 && !QLXCharIsBlank(static_cast<std::make_unsigned_t<TCHAR>>(*pEnd)))
            ++pEnd;
        t.assign(p, static_cast<size_t>(pEnd - p));
        p = pEnd;
    }
    pText = SkipBlanks(p);
    return t;
}

void BatchContext::Command(const TCHAR* pLine)
{
    const TCHAR* p = SkipBlanks(pLine);
    if (*p == 0)
        return;
    // an expansion error ends the script: it is not caught here
    const QLXString tLine = ValueExpand(p);
    // The test sees the expanded line, so a variable whose value starts with ; or # turns the line
    // into a comment.
    if (!tLine.empty() && (tLine[0] == TEXT(';') || tLine[0] == TEXT('#')))
        return;
    size_t iWord = 0;
    while (iWord < tLine.size() && !QLXCharIsBlank(static_cast<std::make_unsigned_t<TCHAR>>(tLine[iWord])))
        ++iWord;
    const QLXString tWord = tLine.substr(0, iWord);
    // pArgs points into tLine, which therefore has to live until the handler returns.
    const TCHAR* pArgs = SkipBlanks(tLine.c_str() + iWord);
    // tried in this order
    static const TCHAR* const kWords[] = {TEXT("mesg"),   TEXT("close"),  TEXT("copytitle"), TEXT("create"),
                                          TEXT("exec"),   TEXT("import"), TEXT("var")};
    // The index found here selects the case in the switch below, so both must keep the same order;
    // var, the last word, is its default.
    size_t iCommand = 0;
    while (iCommand < QLXCount(kWords) && _tcsicmp(tWord.c_str(), kWords[iCommand]) != 0)
        ++iCommand;
    if (iCommand == QLXCount(kWords)) {
        // An unknown word stops this script only: a parent's bStop is untouched. The row quotes
        // the line as read, before expansion.
        Status(tPath, Formatted(TEXT("Illegal Batch Command, Line: %u, Command: '%s'"), uLine, pLine));
        bStop = true;
        return;
    }
    // A failing handler costs one line, not the script: the error becomes a row and Execute reads
    // on. That includes an expansion error from a nested script, which arrives here through
    // CmdExec.
    try {
        switch (iCommand) {
        case 0: CmdMesg(pArgs); break;
        case 1: CmdClose(); break;
        case 2: CmdCopyTitle(pArgs); break;
        case 3: CmdCreate(pArgs); break;
        case 4: CmdExec(pArgs); break;
        case 5: CmdImport(pArgs); break;
        default: CmdVar(pArgs); break;
        }
    } catch (QLXError* pError) {
        const QLXString tFile = tPath + Formatted(TEXT(", Line: %u"), uLine);
        if (dynamic_cast<QLXFatalError*>(pError) != nullptr)
            Status(tFile, QLXString(pError->Location()) + TEXT(":") + pError->Message());
        else
            Status(tFile, TEXT("Uncaught Exception"));
        // Errors are thrown as pointers, so the handler that ends one has to delete it, after
        // copying its texts into the row.
        delete pError;
    } catch (...) {
        Status(tPath + Formatted(TEXT(", Line: %u"), uLine), TEXT("Uncaught Exception"));
    }
}

QLXString BatchContext::CoursePath(const QLXString& tName, const TCHAR* pLocation) const
{
    // A script names courses of its folder only: a drive, a folder or a
    // parent would let one line create or read course files anywhere.
    if (!IsPlainName(tName))
        throw new QLXFatalError(pLocation, TEXT("Illegal File Name: '%s'"), tName.c_str());
    // The extension is added whatever the name: math gives math.lum, and math.lum gives
    // math.lum.lum.
    return QLXWinFile::PathSplice(tFolder, tName.c_str()) + TEXT(".lum");
}

void BatchContext::CmdMesg(const TCHAR* pArgs)
{
    const QLXString t = ParseString(pArgs);
    if (*pArgs != 0)
        throw new QLXFatalError(TEXT("BatchContext::CmdMesg()"), TEXT("Illegal Command Format"));
    Status(tPath, t);
}

// pCourse is cleared only after a successful save. After a failed one it stays set, so a later
// close can try again and a create is still refused.
void BatchContext::CmdClose()
{
    static const TCHAR kLocation[] = TEXT("BatchContext::CmdClose()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("Course Not Open"));
    pCourse->CloseFileHeldOpen();
    try {
        SaveAtomic(*pCourse, kLocation);
    } catch (...) {
        // the course stays open as it was; the script's end releases it
        QLXRunLogged(kLocation, [&] { pCourse->StreamCreate(); });
        throw;
    }
    CourseRelease();
}

void BatchContext::CmdCopyTitle(const TCHAR* pArgs)
{
    static const TCHAR kLocation[] = TEXT("BatchContext::CmdCopyTitle()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("No Course Open"));
    const QLXString tName = ParseString(pArgs);
    if (*pArgs != 0)
        throw new QLXFatalError(kLocation, TEXT("Illegal Command Format: %s"), pArgs);
    const QLXString tSource = CoursePath(tName, kLocation);
    // The holder frees the source on return and on a throw from Load. The title changes in memory
    // and is saved by close.
    CourseHolder pSource = Held(new LUMTRAKCourse(tSource.c_str()));
    pSource->ShowProgressSet(false);
    pSource->Load(false, true);
    pCourse->hdr.Course.tName = pSource->hdr.Course.tName;
}

void BatchContext::CmdCreate(const TCHAR* pArgs)
{
    static const TCHAR kLocation[] = TEXT("BatchContext::CmdCreate()");
    if (pCourse != nullptr)
        throw new QLXFatalError(kLocation, TEXT("Course Already Open"));
    const QLXString tName = ParseString(pArgs);
    if (*pArgs != 0)
        throw new QLXFatalError(kLocation, TEXT("Illegal Command Format: %s"), pArgs);
    const QLXString tCourse = CoursePath(tName, kLocation);
    LUMTRAKHeader::Data tHeader;
    LUMTRAKHeader::Heading tHeading;
    std::memset(&tHeader, 0, sizeof(tHeader));
    std::memset(&tHeading, 0, sizeof(tHeading));
    // unique per installation: the number is used up even when the creation fails later
    tHeader.Course.uRecordId = static_cast<uint32_t>(rSettings.iNextCourseId);
    rSettings.iNextCourseId++;
    tHeader.Course.uNextRecordId = 1;
    tHeader.Course.tId.Set(QLXStringToW(tName.c_str()).c_str());
    rSettings.Write();
    // The new course stays with the holder until it is saved, reloaded and locked. A throw on the
    // way frees it and leaves pCourse null, so a later create line is not refused.
    CourseHolder p = Held(new LUMTRAKCourse(tCourse.c_str(), &tHeader, &tHeading));
    SaveAtomic(*p, kLocation);
    p->Load(true, false);
    // held like a course open in the main window until the script closes it
    if (!p->LockAccessRetry(0))
        throw new QLXFatalError(kLocation, TEXT("Unable to lock file: %s"), tCourse.c_str());
    pCourse = p.release();
}

void BatchContext::CmdExec(const TCHAR* pArgs)
{
    static const TCHAR kLocation[] = TEXT("BatchContext::CmdExec()");
    const QLXString tName = ParseString(pArgs);
    if (*pArgs != 0)
        throw new QLXFatalError(kLocation, TEXT("Syntax Error: %s"), pArgs);
    if (tName.empty())
        throw new QLXFatalError(kLocation, TEXT("Illegal File Name: '%s'"), tName.c_str());
    // a script that runs itself would otherwise nest until the stack overflows
    if (uDepth >= MaxDepth)
        throw new QLXFatalError(kLocation, TEXT("Batch Files Nested Too Deeply: %s"), tName.c_str());
    // What the child sets in its copy of the variables is gone when it ends. It starts without a
    // course and cannot reach the one open here; a course it leaves open is released unsaved.
    BatchContext child(tName.c_str(), rSettings, tFolder.c_str(), this);
    child.mapVariables = mapVariables;
    child.Execute();
}

void BatchContext::CmdImport(const TCHAR* pArgs)
{
    static const TCHAR kLocation[] = TEXT("BatchContext::CmdImport()");
    const QLXString tName = ParseString(pArgs);
    if (*pArgs != 0)
        throw new QLXFatalError(kLocation, TEXT("Illegal Command Format: %s"), pArgs);
    const QLXString tSource = CoursePath(tName, kLocation);
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("No Course Open"));
    CourseHolder pSource = Held(new LUMTRAKCourse(tSource.c_str()));
    pSource->Load(true, true);
    LUMTRAKCourse& c = *pCourse;
    for (const LUMTRAKTask* pFrom : pSource->vTasks) {
        // The copy takes the source's task data but gets its id from the open course's own
        // counter. The unique_ptr lets go only after Add has returned, so a throwing Add still
        // frees the task.
        auto pTask = std::make_unique<LUMTRAKTask>(c.NextRecordId(), pFrom->d);
        pTask->d.uRecordId = c.hdr.Course.uNextRecordId++;
        c.Add(pTask.get());
        pTask.release();
    }
    pSource.reset();
    c.AssignTaskNumbers();
}

// The name ends at a blank or at the equals sign, so a="1" and a = "1" mean the same. Quoted text
// arrives unexpanded: b = "%a%" stores those three characters, not the value of a. Setting a name
// again overwrites its value.
void BatchContext::CmdVar(const TCHAR* pArgs)
{
    static const TCHAR kLocation[] = TEXT("BatchContext::CmdVar()");
    const TCHAR* p = pArgs;
    while (*p != 0 && !QLXCharIsBlank(static_cast<std::make_unsigned_t<TCHAR>>(*p)) && *p != TEXT('='))
        ++p;
    const QLXString tName(pArgs, static_cast<size_t>(p - pArgs));
    p = SkipBlanks(p);
    if (*p != TEXT('='))
        throw new QLXFatalError(kLocation, TEXT("Illegal Syntax: %s"), p);
    ++p;
    const QLXString tValue = ParseString(p);
    if (*p != 0)
        throw new QLXFatalError(kLocation, TEXT("Illegal Syntax: %s"), p);
    mapVariables[tName] = tValue;
}
