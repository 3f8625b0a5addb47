// The task panes' buttons that move the selected task node one step and
// combine topics of one description, and what tests reach of those commands.
//
// A move makes its undo record through
//     LUMUndoMoveFactory::Make(node now, location before)
// and a combine its whole-course snapshot through
//     LUMUndoCourseFactory::Make(TEXT("Combine Topics: ..."))
// (nav/LUMUndoFactory.h); without a maker nothing is pushed.
#pragma once

#include "framework/ui/QLXDlgButton.h"

class DlgMoveUp : public QLXDlgButton {
public:
    DlgMoveUp() : QLXDlgButton(TEXT("Move Up"), TEXT("Move Selected Item Up in List")) {}
    void Click() override;
};

class DlgMoveDown : public QLXDlgButton {
public:
    DlgMoveDown() : QLXDlgButton(TEXT("Move Down"), TEXT("Move Selected Item Down in List")) {}
    void Click() override;
};

class DlgCategoryCombine : public QLXDlgButton {
public:
    DlgCategoryCombine() : QLXDlgButton(TEXT("Combine"), TEXT("Combine Contents of Identical Topics")) {}
    void Click() override;
};

// Called by a combine after each performance element it takes out of its
// topic (1, 2, ...): a test's way to fail half way.  Returns the previous one.
using DlgCombineFaultFn = void (*)(int iHeadingsMoved);
DlgCombineFaultFn DlgCombineFaultSet(DlgCombineFaultFn pFault) noexcept;
