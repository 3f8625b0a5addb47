// Deleting the selected node: the one delete path of the program (the
// toolbar's and the Edit menu's Delete, the undo of an added node).
#include "shell/mainwindow/DlgLUMTRAK.h"

#include "nav/LUMNavItem.h"
#include "nav/LUMUndo.h"

namespace {

// What the undo stack gets for a deleted node of a kind.
enum class DlgDeleteUndo {
    Record,  // a delete record, made before the node goes
    None,    // nothing: the node's own Delete asks first (course, year)
    Clear    // nothing can restore it, and older records may name nodes
             // after it by position: the stack is emptied
};

struct DlgDeleteRow {
    SelectionType eType;
    DlgDeleteUndo eUndo;
};

constexpr DlgDeleteRow kDlgDeleteRows[] = {
    {selLUMNavStudent, DlgDeleteUndo::Record},       {selLUMNavStudSet, DlgDeleteUndo::Record},
    {selLUMNavSeg, DlgDeleteUndo::Record},           {selLUMNavTrain, DlgDeleteUndo::Record},
    {selLUMNavTaskCategory, DlgDeleteUndo::Record},  {selLUMNavTaskHeading, DlgDeleteUndo::Record},
    {selLUMNavTaskItem, DlgDeleteUndo::Record},      {selLUMNavCurrCategory, DlgDeleteUndo::Record},
    {selLUMNavCurrHeading, DlgDeleteUndo::Record},   {selLUMNavCurrItem, DlgDeleteUndo::Record},
    {selLUMNavAsgnCategory, DlgDeleteUndo::Clear},   {selLUMNavAsgnHeading, DlgDeleteUndo::Clear},
    {selLUMNavAsgnItem, DlgDeleteUndo::Record},      {selLUMNavRuleItem, DlgDeleteUndo::Record},
    {selLUMNavGapCategory, DlgDeleteUndo::Record},   {selLUMNavGapHeading, DlgDeleteUndo::Record},
    {selLUMNavGapItem, DlgDeleteUndo::Record},       {selLUMNavGridCategory, DlgDeleteUndo::Record},
    {selLUMNavGridHeading, DlgDeleteUndo::Record},   {selLUMNavGridItem, DlgDeleteUndo::Record},
    {selLUMNavArticCategory, DlgDeleteUndo::Record}, {selLUMNavArticHeading, DlgDeleteUndo::Record},
    {selLUMNavArticItem, DlgDeleteUndo::Record},     {selLUMNavCourse, DlgDeleteUndo::None},
    {selLUMNavYear, DlgDeleteUndo::None},
};

const DlgDeleteRow* DlgDeleteRowOf(SelectionType e) noexcept
{
    for (const DlgDeleteRow& r : kDlgDeleteRows)
        if (r.eType == e)
            return &r;
    return nullptr;
}

} // namespace

void DlgLUMTRAK::ItemDelete()
{
    static const TCHAR kLocation[] = TEXT("DlgLUMTRAK::ItemDelete()");
    LUMNavItem* pNode = pSelectedItem;
    if (pNode == nullptr)
        throw new QLXFatalError(kLocation, TEXT("Unable to delete item"));
    const LUMNavPtr p = pNode->NavPtr();
    const DlgDeleteRow* pRow = DlgDeleteRowOf(p.eSelectionType);
    // A node of a kind that cannot be deleted (a list, a page of levels)
    // keeps everything as it is; the command is simply off for it.
    if (pRow == nullptr) {
        DeleteButtonSet(false);
        return;
    }
    // The pane commits what it still holds first (an edit pushes its own
    // record), so the delete record saves the committed node.
    Enable(false, p);
    if (pRow->eUndo == DlgDeleteUndo::Record) {
        if (LUMUndo* pRecord = DlgUndoDeleteFactory::Make(p))
            UndoPush(pRecord);
    }
    pNode->Delete();
    if (pRow->eUndo == DlgDeleteUndo::Clear)
        UndoPush(nullptr);
}
