// How the navigation tree and the commands, below the undo records, make
// them: one factory per record kind, keyed by a kind named here (the record
// classes stand above this floor) and called with that record's constructor
// arguments.  The undo records install their makers at start-up; tests
// install recording ones.  A factory without a maker makes nothing (null)
// and says so in the error log: a command that changes the course without a
// record cannot be undone.
//     LUMUndo* p = LUMUndoCourseFactory::Make(TEXT("Cut Cross Walk: ..."));
#pragma once

#include "framework/core/QLXErrorLog.h"

class LUMUndo;
class LUMNavLoc;
class LUMNavPtr;

// The record kinds a factory is keyed by, one per record class of undo/.
namespace LUMUndoKind {
struct Course {};     // LUMUndoCourse: the open course before a change
struct CoursePair {}; // LUMUndoCoursePair: two courses before a student move
struct Move {};       // LUMUndoMove: a node moved within its list
struct Delete {};     // LUMUndoDelete: the selected node before its delete
struct Assess {};     // LUMUndoAssess: a level-assessment node's marks
} // namespace LUMUndoKind

template <class Record, class... Args>
class LUMUndoFactory {
public:
    using Maker = LUMUndo* (*)(Args... args);

    // Installs a maker (null: none); returns the previous one.
    static Maker Set(Maker pNew) noexcept
    {
        Maker pOld = pMaker;
        pMaker = pNew;
        return pOld;
    }
    // Whether a maker is installed (the start-up checks every factory).
    static bool Installed() noexcept { return pMaker != nullptr; }
    // A new record owned by the caller, or null (logged) while no maker is installed.
    static LUMUndo* Make(Args... args)
    {
        if (pMaker != nullptr)
            return pMaker(args...);
        // The function's own name carries the record kind and its arguments.
        QLXErrorLogQuiet(TEXT("LUMUndoFactory::Make()"), TEXT("No undo record maker is installed: %hs"),
                         __PRETTY_FUNCTION__);
        return nullptr;
    }

private:
    inline static Maker pMaker = nullptr;
};

// The factories the tree, the panes and the main window's commands use.
using LUMUndoCourseFactory = LUMUndoFactory<LUMUndoKind::Course, const TCHAR*>;
using LUMUndoCoursePairFactory = LUMUndoFactory<LUMUndoKind::CoursePair, const TCHAR*>;
using LUMUndoMoveFactory = LUMUndoFactory<LUMUndoKind::Move, LUMNavPtr, LUMNavLoc>;
using LUMUndoDeleteFactory = LUMUndoFactory<LUMUndoKind::Delete, LUMNavPtr>;
using LUMUndoAssessFactory = LUMUndoFactory<LUMUndoKind::Assess, LUMNavPtr>;
