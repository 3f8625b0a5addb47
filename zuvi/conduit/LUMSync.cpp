/*
 * Runs the chosen synchronisation action and keeps the conduit's log. A derived class supplies the
 * handheld and HotSync operations, sets dwAction and calls LUMSyncInit from its constructor;
 * Execute then picks the action and turns whatever it throws into bFailed, a message box and log
 * lines. Log writes to HotSync's log first and then to the file, if one is open.
 */
#include "zuvi/conduit/LUMSync.h"

#include <cstdarg>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXTime.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "zuvi/conduit/LUMCondText.h"

namespace {

// "%s %s\r\n" of today's date and the time now, then sEnd.
std::string DateTimeLine(const char* pEnd)
{
    char aDate[QLXDate::TextChars + 8];
    char aTime[QLXTime::TextChars + 8];
    QLXDate::Today().Text(aDate);
    QLXTime::Now().Text(aTime);
    char aLine[64];
    QLXFormatA(aLine, sizeof(aLine), "%s %s%s", aDate, aTime, pEnd);
    return aLine;
}

} // namespace

HandheldFile::~HandheldFile() = default;

void LUMSyncCourseFree(LUMTRAKCourse* pCourse) noexcept
{
    if (pCourse == nullptr)
        return;
    // LUMSyncCoursePtr frees through this function too, so its courses are also pruned before the
    // delete.
    pCourse->Prune();
    delete pCourse;
}

LUMSync::LUMSync() = default;

LUMSync::~LUMSync()
{
    // There is no file when LUMSyncInit was not called or did not finish.
    if (!pLogFile)
        return;
    try {
        // Written straight to the file: Log would call HotSyncLog, and the derived part of the
        // object is already gone here. The second line break leaves an empty line between runs.
        pLogFile->Write(DateTimeLine("\r\n\r\n").c_str());
        pLogFile->Close();
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    }
}

void LUMSync::LUMSyncInit()
{
    auto pFile = std::make_unique<QLXWinFile>();
    const std::string tPath = PathName() + "XHotSync.log";
    // others may read it while the synchronisation runs
    pFile->OpenShare(tPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    pFile->SeekToEnd();
    pFile->Write(DateTimeLine("\r\n").c_str());
    // Handed over last, so if the open or the opening line fails, pLogFile stays null and the
    // destructor writes nothing.
    pLogFile = std::move(pFile);
}

void LUMSync::Log(const char* pFormat, ...)
{
    char aText[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatVA(aText, sizeof(aText), pFormat, args);
    va_end(args);
    HotSyncLog(aText);
    if (pLogFile) {
        pLogFile->Write(aText);
        pLogFile->Write("\r\n");
    }
}

void LUMSync::LogQuiet(const char* pFormat, ...) noexcept
{
    char aText[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatVA(aText, sizeof(aText), pFormat, args);
    va_end(args);
    try {
        // The text is already formatted, so it goes through "%s"; a percent sign in it, as in "50%
        // done", would otherwise be read as a format.
        Log("%s", aText);
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMSync::Log()"), TEXT("Uncaught exception")));
    }
}

void LUMSync::Execute()
{
    // Reset for each run. HandheldList can set it again without an exception, when it skips a
    // damaged database.
    bFailed = false;
    try {
        switch (dwAction) {
        case 0:
            SynchronizeFast();
            break;
        case 1:
            SynchronizeSlow();
            break;
        case 2:
            OverwritePC();
            break;
        case 3:
            OverwriteHH();
            break;
        default:
            break;
        }
        // Inside the try, so a failure to log counts as a failed run. The line also appears for an
        // action above 3, where nothing ran, and after a skipped database, when Failed() is true.
        Log("OK LUMTRAK");
    } catch (QLXFatalError* pError) {
        bFailed = true;
        // The box waits for the user, so the log lines follow only after it is closed.
        lumcondDebugMessage("%s: %s", pError->Location(), pError->Message());
        LogQuiet("Failure LUMTRAK Error: %s, %s", pError->Location(), pError->Message());
        QLXErrorEnd(pError);
    } catch (QLXError* pError) {
        bFailed = true;
        lumcondDebugMessage("Uncaught Exception");
        LogQuiet("Uncaught Exception");
        QLXErrorEnd(pError);
    } catch (...) {
        bFailed = true;
        lumcondDebugMessage("Uncaught Exception");
        LogQuiet("Uncaught Exception");
    }
}

void LUMSync::SynchronizeSlow()
{
    throw new QLXFatalError(TEXT("LUMSync::SynchronizeSlow()"),
                            TEXT("Synchronization with multiple desktops not currently supported"));
}

void LUMSync::WriteHandheld(LUMTRAKCourse& rCourse)
{
    // SynchronizeCourse deletes the old database itself before it calls this, so no list is
    // needed.
    const HandheldFileList none;
    WriteHandheldDatabase(rCourse, none);
}
