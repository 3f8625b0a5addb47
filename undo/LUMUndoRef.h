// The undo records of the cross-walks: one class per standards kind, each
// saving every reference word that one visit of a cross-walk pane can change.
//
// The element form (built for an element's node) saves, for every task of
// the course in task order, the task's id and the element's raw word for it;
// the task form (built for a task item or task heading) saves, for every
// element of the kind in course order, the element's record id and its raw
// word for the task.  Raw words keep their modified bit and, for assignments,
// the flag bits, so an undone reference looks untouched again when it was.
//
// Execute finds the element or task again by id in the open course and
// checks that it is there, that the count matches and that every saved id
// is at its position before it writes a word; then it writes back only the
// words that differ.  It selects nothing and refreshes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "nav/LUMUndo.h"

class LUMNavArticHeading;
class LUMNavArticItem;
class LUMNavAsgnItem;
class LUMNavCurrHeading;
class LUMNavCurrItem;
class LUMNavGapItem;
class LUMNavGridItem;
class LUMNavRuleItem;
class LUMNavTaskHeading;
class LUMNavTaskItem;

// What the six classes save, and their one way to save and restore it.
struct LUMUndoRefWords {
    SelectionType eSavedType = selNone;
    uint32_t uSavedId = 0;
    std::vector<uint32_t> vSavedIds;
    std::vector<uint32_t> vSavedValues;
};

class LUMUndoCurrRef : public LUMUndo {
public:
    explicit LUMUndoCurrRef(LUMNavCurrItem* pNode);
    explicit LUMUndoCurrRef(LUMNavCurrHeading* pNode);
    explicit LUMUndoCurrRef(LUMNavTaskItem* pNode);
    explicit LUMUndoCurrRef(LUMNavTaskHeading* pNode);
    void Execute() override;
    const LUMUndoRefWords& Saved() const noexcept { return w; }

private:
    LUMUndoRefWords w;
};

class LUMUndoAsgnRef : public LUMUndo {
public:
    explicit LUMUndoAsgnRef(LUMNavAsgnItem* pNode);
    explicit LUMUndoAsgnRef(LUMNavTaskItem* pNode);
    explicit LUMUndoAsgnRef(LUMNavTaskHeading* pNode);
    void Execute() override;
    const LUMUndoRefWords& Saved() const noexcept { return w; }

private:
    LUMUndoRefWords w;
};

class LUMUndoRuleRef : public LUMUndo {
public:
    explicit LUMUndoRuleRef(LUMNavRuleItem* pNode);
    void Execute() override;
    const LUMUndoRefWords& Saved() const noexcept { return w; }

private:
    LUMUndoRefWords w;
};

class LUMUndoGapRef : public LUMUndo {
public:
    explicit LUMUndoGapRef(LUMNavGapItem* pNode);
    explicit LUMUndoGapRef(LUMNavTaskItem* pNode);
    void Execute() override;
    const LUMUndoRefWords& Saved() const noexcept { return w; }

private:
    LUMUndoRefWords w;
};

class LUMUndoGridRef : public LUMUndo {
public:
    explicit LUMUndoGridRef(LUMNavGridItem* pNode);
    explicit LUMUndoGridRef(LUMNavTaskItem* pNode);
    void Execute() override;
    const LUMUndoRefWords& Saved() const noexcept { return w; }

private:
    LUMUndoRefWords w;
};

class LUMUndoArticRef : public LUMUndo {
public:
    explicit LUMUndoArticRef(LUMNavArticHeading* pNode);
    explicit LUMUndoArticRef(LUMNavArticItem* pNode);
    void Execute() override;
    const LUMUndoRefWords& Saved() const noexcept { return w; }

private:
    LUMUndoRefWords w;
};
