// The conduit's synchronisation between the course files of the desktop's
// course folder and the course databases on the handheld.  LUMSync holds the
// logic and the conduit's own log ("XHotSync.log" in the user folder); the
// handheld, the HotSync log and HotSync Manager's progress display are
// reached through the virtual operations that LUMSyncZuvi implements.
// All texts here are 8-bit.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class LUMTRAKCourse;
class LUMTRAKCurrElem;
class LUMTRAKStudent;
class LUMTRAKTask;
class QLXFileList;
class QLXWinFile;

// One course database on the handheld as the synchronisation sees it.
class HandheldFile {
public:
    virtual ~HandheldFile();
    virtual int Card() const = 0;
    // The card number in decimal, ":" and the name.
    virtual std::string CardName() const = 0;
    virtual const char* Name() const = 0;
    // A new handheld course, which the caller owns (LUMSyncCourseFree);
    // bWhole false reads only the course header.
    virtual LUMTRAKCourse* Read(bool bWhole) = 0;
    // Whether the database holds no record at all: what a write cut short
    // leaves behind.
    virtual bool Empty() = 0;
    // Removes the database from the handheld.
    virtual void Remove() = 0;
    // Copies the records that can still be read, as they are, into a Zuvi
    // database file at tPath (a damaged database's archive).
    virtual void CopyTo(const std::string& tPath) = 0;
};

using HandheldFileList = std::vector<std::unique_ptr<HandheldFile>>;

// Frees a course with its records.
void LUMSyncCourseFree(LUMTRAKCourse* pCourse) noexcept;
struct LUMSyncCourseDeleter {
    void operator()(LUMTRAKCourse* p) const noexcept { LUMSyncCourseFree(p); }
};
using LUMSyncCoursePtr = std::unique_ptr<LUMTRAKCourse, LUMSyncCourseDeleter>;
using LUMSyncCourseList = std::vector<LUMSyncCoursePtr>;

// The clock of the archive stamps: local time now (tests set their own);
// returns the previous one.
using LUMSyncClock = void (*)(SYSTEMTIME& rNow);
LUMSyncClock LUMSyncClockSet(LUMSyncClock pClock) noexcept;

class LUMSync {
public:
    LUMSync();
    // Writes the closing line of the conduit's log and closes it.
    virtual ~LUMSync();
    LUMSync(const LUMSync&) = delete;
    LUMSync& operator=(const LUMSync&) = delete;

    // Appends one HandheldFile for every course database on the handheld.
    virtual void BuildHandheldFileList(HandheldFileList& rList) = 0;
    // Deletes the handheld database recorded in the course.
    virtual void DeletecourseFromHandheld(LUMTRAKCourse& rCourse) = 0;
    // Runs the synchronisation's action and logs how it ended; nothing leaves it.
    virtual void Execute();
    // Whether the last Execute ended with an error or skipped a damaged
    // handheld database: HotSync Manager is told the synchronisation failed.
    bool Failed() const noexcept { return bFailed; }
    // One entry of the user's HotSync log.
    virtual void HotSyncLog(const char* pText) = 0;
    // The user folder, ending with a path separator.
    virtual std::string PathName() const = 0;
    // A printf-style progress text for HotSync Manager.
    virtual void Status(const char* pFormat, ...) = 0;
    // Reads the database recorded in the course into a new handheld course
    // that the caller owns.
    virtual LUMTRAKCourse* ReadHandheldCourse(LUMTRAKCourse& rCourse, bool bWhole) = 0;
    // Writes the course as a handheld database named from its Course.tId; a
    // database of rList with that name is deleted first.  The new database's
    // card and name are recorded in the course.
    virtual void WriteHandheldDatabase(LUMTRAKCourse& rCourse, const HandheldFileList& rList) = 0;

    // Formats a line (cut to 1023 characters) into both logs.
    void Log(const char* pFormat, ...);

    // The actions.
    void SynchronizeFast();
    void SynchronizeSlow();
    void OverwritePC();
    void OverwriteHH();
    // Merges one pair of the fast synchronisation: the desktop course (its
    // header loaded, its lock held) and its handheld partner (header, card
    // and database name).
    void SynchronizeCourse(LUMTRAKCourse& rDesktop, LUMTRAKCourse& rHandheld);

    // WriteHandheldDatabase with an empty list: nothing is deleted first.
    void WriteHandheld(LUMTRAKCourse& rCourse);

    // Reads the installation settings and sets the archive folder, the
    // folder "Archive" of the course folder, which is made when missing.
    void ArchiveFolder();
    // Saves the whole handheld course in the archive folder, removes its
    // database from the handheld and returns the archive path.
    std::string Archive(LUMTRAKCourse& rHandheld);
    // The per-user copy of a course: the user folder and its handheld
    // database name, which must be a plain file name.
    std::string BackupName(const LUMTRAKCourse& rCourse) const;
    // The course files of the course folder (the settings read again).
    static std::unique_ptr<QLXFileList> DesktopFileList();
    // The first course of the list (null entries skipped) with the course's
    // key and Course.tId (in any letter case); -1 when none.  Courses of one
    // key but other ids are never partners.
    static int FindCourse(const LUMTRAKCourse& rCourse, const LUMSyncCourseList& rList);
    // The first of the course's students, tasks or curriculum elements with the same record id.
    static LUMTRAKStudent* FindStudent(const LUMTRAKStudent& rStudent, const LUMTRAKCourse& rCourse);
    static LUMTRAKTask* FindTask(const LUMTRAKTask& rTask, const LUMTRAKCourse& rCourse);
    static LUMTRAKCurrElem* FindCurrElem(const LUMTRAKCurrElem& rElem, const LUMTRAKCourse& rCourse);

    // The action Execute runs: 0 fast, 1 slow, 2 handheld overwrites desktop,
    // 3 desktop overwrites handheld, any other value nothing.
    DWORD Action() const noexcept { return dwAction; }

protected:
    // Opens the conduit's log in the user folder (created when missing), at
    // its end, and writes the opening line; for the derived constructor, once
    // PathName is known.
    void LUMSyncInit();
    // Log for a line written while a failure is handled: a failure of its own
    // goes to the error log.
    void LogQuiet(const char* pFormat, ...) noexcept;
    // The handheld's course databases, those that a cut-short write left
    // without records removed first; with pHeaders each one's course (read
    // whole; the actions use its header).  A database that cannot be read
    // whole is archived as it is, logged once and left out of the lists
    // (pDamaged gets it); the run then counts as failed.
    void HandheldList(HandheldFileList& rList, LUMSyncCourseList* pHeaders = nullptr,
                      HandheldFileList* pDamaged = nullptr);
    // The per-user copy saved at the course's last synchronisation with this
    // handheld (named by the handheld's database), when it is one of the
    // desktop course (same key and Course.tId) and loads; else null.
    LUMSyncCoursePtr LastSynchronized(const LUMTRAKCourse& rDesktop, const LUMTRAKCourse& rHandheld);
    // "Busy File Skipped: %s" in an information box that waits for the user.
    void BusyBox(const std::string& tPath);
    DWORD dwAction = 0;

private:
    bool bFailed = false;

    std::unique_ptr<QLXWinFile> pLogFile;
    std::string tArchiveFolder;
};
