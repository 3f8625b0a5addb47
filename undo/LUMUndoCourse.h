// The undo record of a bulk change: the whole open course saved to a
// temporary course file before the change, and put back over the course
// file and reloaded on undo.  The pair record also keeps a byte copy of a
// second course's file (moving students into another course) and puts it
// back too.
//
// A snapshot lives on disk, never in memory: the record holds the location
// of the node that was selected and file paths.  Every file a record writes
// is its own: executing it deletes them, and so does destroying a record
// that still names one, or a constructor that fails half-way.
#pragma once

#include "framework/core/QLXString.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMUndo.h"

class LUMTRAKCourse;

class LUMUndoCourse : public LUMUndo {
public:
    // Takes the snapshot inside the course-file write bracket; a failure
    // leaves no file behind and no record.
    explicit LUMUndoCourse(const TCHAR* pDescription);
    ~LUMUndoCourse() override;

    void Execute() override;

    const QLXString& TempPath() const noexcept { return tTempPath; }

protected:
    // The open course put back from the snapshot: the file replaced the way
    // a save replaces it (a read-only course only in memory), reloaded, its
    // lists rebuilt and the saved node selected again.
    void Restore();

    LUMNavLoc locItem;
    QLXString tTempPath;
};

class LUMUndoCoursePair : public LUMUndoCourse {
public:
    explicit LUMUndoCoursePair(const TCHAR* pDescription);
    ~LUMUndoCoursePair() override;

    // Keeps a byte copy of the second course's file; called once, after the
    // second course has been locked and before it is changed.
    void SecondCourseSave(LUMTRAKCourse* pOther);
    // The second course's lock is taken first (150 tries 100 ms apart):
    // without it "Course In Use: %s" is raised and nothing changes.  Then the
    // open course and the second course's file are put back.
    void Execute() override;

    const QLXString& OtherPath() const noexcept { return tOtherPath; }
    const QLXString& OtherTempPath() const noexcept { return tOtherTempPath; }

private:
    QLXString tOtherPath;
    QLXString tOtherTempPath;
};

// A new name in the per-user temporary folder, beginning with "lumtrak",
// that no file holds yet.
QLXString LUMUndoTempName();

// Replaces a course file by a complete course file the way a save does
// (model/LUMTRAKCourseReplace.h), telling the fault hook of each step.
void LUMUndoCourseFileReplace(const TCHAR* pCoursePath, const TCHAR* pSource);

// The file steps of a restore, for tests that make each one fail (or end the
// process) in turn.
enum class LUMUndoFileStep { Lock, CopyBeside, Backup, Replace, DeleteSnapshot, Reload };
using LUMUndoFileFault = void (*)(LUMUndoFileStep eStep);
LUMUndoFileFault LUMUndoFileFaultSet(LUMUndoFileFault pHook) noexcept;
