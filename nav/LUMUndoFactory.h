// How the navigation tree and the commands make undo records before the
// undo records themselves are built: one factory per record kind, keyed by
// the record class and called with that record's constructor arguments.
// Until a maker is installed a factory makes nothing (null), and a command
// then changes the course without pushing a record.  The undo records
// install their makers at start-up; tests install recording ones.
//     LUMUndo* p = LUMUndoFactory<LUMUndoCourse, const TCHAR*>::Make(TEXT("Cut Cross Walk: ..."));
#pragma once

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
    // A new record owned by the caller, or null while no maker is installed.
    static LUMUndo* Make(Args... args) { return pMaker != nullptr ? pMaker(args...) : nullptr; }

private:
    inline static Maker pMaker = nullptr;
};
