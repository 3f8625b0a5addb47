// How the navigation tree and the commands, below the undo records, make
// them: one factory per record kind, keyed by the record class and called
// with that record's constructor arguments.  The undo records install their
// makers at start-up; tests install recording ones.  A factory without a
// maker makes nothing (null) and says so in the error log: a command that
// changes the course without a record cannot be undone.
//     LUMUndo* p = LUMUndoFactory<LUMUndoCourse, const TCHAR*>::Make(TEXT("Cut Cross Walk: ..."));
#pragma once

#include "framework/core/QLXErrorLog.h"

class LUMUndo;
class LUMUndoCourse;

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
