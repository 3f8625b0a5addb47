// The scoped steps every import and course-wide command is built from: the
// undo step, the lock on another course, the folder of a file dialog, the
// pane taken off the screen and the progress level.  Each undoes itself on
// every way out of the command, a thrown error included.
#pragma once

#include <memory>

#include "framework/core/QLXString.h"

class LUMNavCourse;
class LUMTRAKCourse;
class LUMTRAKUserShare;
class LUMUndo;

namespace dlgimport {

// The location texts of the commands; they are also their errors' locations.
extern const TCHAR* const kNoCourse;  // "pLUMNavCourse==NULL"

// The open course's node, or "pLUMNavCourse==NULL" at pLocation.
LUMNavCourse* OpenNode(const TCHAR* pLocation);

// One undo step: the pane on screen is committed first, then the snapshot
// is taken.  Finish pushes it when something was imported and deletes it
// otherwise; a command left by an error after the course began to change
// pushes it on the way out, so that one Undo returns the course as it was.
class UndoStep {
public:
    explicit UndoStep(const TCHAR* pDescription, bool bCommitPane = true);
    // A snapshot made by the caller (null: none).
    explicit UndoStep(LUMUndo* pRecord) noexcept : pUndo(pRecord) {}
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // From here on a failure leaves the course changed.
    void Changing() noexcept { bChanging = true; }
    void Imported() noexcept { bImported = bChanging = true; }
    bool IsImported() const noexcept { return bImported; }
    LUMUndo* Record() const noexcept { return pUndo; }
    // Pushes (imported) or deletes the snapshot; true when pushed or imported.
    bool Finish();

private:
    LUMUndo* pUndo = nullptr;
    bool bImported = false;
    bool bChanging = false;
};

// The write lock of another course's file, held for the scope (150 tries
// 100 ms apart unless a test shortened them).
class SourceLock {
public:
    explicit SourceLock(LUMTRAKCourse* pCourse);
    ~SourceLock();
    SourceLock(const SourceLock&) = delete;
    SourceLock& operator=(const SourceLock&) = delete;

    bool Held() const noexcept { return bHeld; }
    void Release() noexcept;
    // Who holds the lock when it was not had: "Locked By: ..., On Computer: ...".
    QLXString HolderText() const;

private:
    LUMTRAKCourse* pCourse;
    bool bHeld = false;
    std::unique_ptr<LUMTRAKUserShare> pHolder;
};

// Makes a folder current for the scope (the nearest existing one above it
// when it is missing); the previous one comes back.
class FolderScope {
public:
    explicit FolderScope(const QLXString& tFolder);
    ~FolderScope();
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    QLXString tBefore;
};

// The current pane disabled (its edits committed) for the scope.
class PaneOff {
public:
    PaneOff();
    ~PaneOff();
    PaneOff(const PaneOff&) = delete;
    PaneOff& operator=(const PaneOff&) = delete;
    // Enables it again now.
    void On();

private:
    bool bOff = false;
};

// The main window's menus and toolbar held while rows go in (each node an
// import adds is named the selection); Done sets them once from the node
// named last, as the scope's end does when Done was not reached.
class MenusHeld {
public:
    MenusHeld();
    ~MenusHeld();
    MenusHeld(const MenusHeld&) = delete;
    MenusHeld& operator=(const MenusHeld&) = delete;
    void Done();

private:
    bool bHeld = false;
};

// One progress level, closed on the way out unless Done closed it.
class ProgressLevel {
public:
    ProgressLevel() = default;
    ~ProgressLevel();
    ProgressLevel(const ProgressLevel&) = delete;
    ProgressLevel& operator=(const ProgressLevel&) = delete;
    void Done();

private:
    bool bDone = false;
};

// A course created from a path and loaded completely; its records are
// freed and it is deleted with the scope.
std::unique_ptr<LUMTRAKCourse, void (*)(LUMTRAKCourse*)> SourceLoad(const QLXString& tPath);

// The tree places each imported heading and item below the node imported
// last, which it selects; the main window's current selection follows it
// (the pane stays as it is).
void ImportedFollow();

// Write-protects the open course's task list or assignment list: through
// the course edit pane when there is one, else through the course node.
void ProtectTaskList(LUMNavCourse* pNode);
void ProtectAsgnList(LUMNavCourse* pNode);

// The source's curriculum cross-walk merged by mapped tasks: the task lists
// are mapped, merged, and the maps of both cleared again, also on failure.
void MergeCurrByMappedTasks(LUMTRAKCourse& rOpen, LUMTRAKCourse& rSource);

// Commits the pane on screen (disabled, then enabled again).
void PaneCommit();

// The record counter: the next in-memory id, and the stored id taken from
// the course header (then raised by one).
uint32_t StoredIdNext(LUMTRAKCourse& rCourse) noexcept;

} // namespace dlgimport
