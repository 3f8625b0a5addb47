// The bodies of LUMNavContextMenu<T> (nav/LUMNavContextMenu.h).  The source
// file of a kind includes this after its LUMNavCrossWalkKind<T> and
// instantiates the instance once:
//     template class LUMNavContextMenu<LUMTRAKTask>;
#pragma once

#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMUndoFactory.h"
#include "nav/LUMUndo.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKCourse.h"

// Carries out cross-walk copy, cut, delete and paste for one record type T, with Kind supplying
// the work specific to that type. Menu clicks arrive at static handlers, which hand the command to
// the node that CommandNode() answers. Copy and Cut fill pCrossWalkImage, which Paste reads later
// and MenuUpdate tests. Cut, Delete and Paste run inside Change, which clears the selection around
// the edit and pushes an undo entry only when the edit succeeds.
template <class F>
void LUMNavContextMenuBase::Change(const QLXString& tDescription, F&& fChange)
{
    // Made before fChange touches the course. If fChange throws, the unique_ptr frees it and
    // nothing reaches the undo stack; a null result just means no undo entry.
    std::unique_ptr<LUMUndo> pUndo(LUMUndoCourseFactory::Make(tDescription.c_str()));
    LUMNavMainWindow& rMain = LUMNavMain();
    const LUMNavPtr tSelected = rMain.CurrentSelection();
    rMain.ItemSelect(nullptr);
    try {
        fChange();
    } catch (...) {
        SelectAgain(tSelected);
        throw;
    }
    if (pUndo != nullptr)
        rMain.UndoPush(pUndo.release());
    rMain.ItemSelect(tSelected.Item());
}

template <class T>
LUMNavContextMenu<T>::LUMNavContextMenu()
{
    // Menu creation and registration of ImageDelete are tied together, so a menu that already
    // exists is neither rebuilt nor registered again.
    if (pContextMenu == nullptr) {
        pContextMenu = ContextMenuCreate();
        ImagesRegister(&LUMNavContextMenu<T>::ImageDelete);
    }
}

template <class T>
LUMNavContextMenu<T>::~LUMNavContextMenu() = default;

template <class T>
QLXMenu* LUMNavContextMenu<T>::ContextMenu()
{
    const LUMNavCrossWalkMenu tNone;
    MenuTreeSet(this);
    CrossWalkMenuUpdate(tNone);
    return pContextMenu;
}

template <class T>
QLXMenu* LUMNavContextMenu<T>::ContextMenuCreate()
{
    return MenuCreate(pMenuItemCopy, pMenuItemCut, pMenuItemDelete, pMenuItemPaste, &CommandCopy, &CommandCut,
                      &CommandDelete, &CommandPaste);
}

template <class T>
template <class F>
void LUMNavContextMenu<T>::ImageReplace(bool bCut, F&& fFill)
{
    // The old image goes before the new one is filled. pCrossWalkImage takes the new image only
    // after fFill returns, so a fill that throws never leaves a half-filled image there.
    ImageDelete();
    auto pNew = std::make_unique<CrossWalkImage>(CrossWalkImage::TitleFor(Kind::eType, bCut));
    fFill(*pNew);
    pCrossWalkImage = pNew.release();
}

template <class T>
void LUMNavContextMenu<T>::Copy(T* pRecord)
{
    // Throws when no course is open. Copying bypasses Change, so it makes no undo entry and leaves
    // the selection alone.
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    Kind::Parents(*pCourse);
    ImageReplace(false, [&](CrossWalkImage& rImage) { Kind::Copy(rImage, pCourse, pRecord); });
}

template <class T>
void LUMNavContextMenu<T>::Cut(T* pRecord)
{
    const QLXString tTitle = CrossWalkImage::TitleFor(Kind::eType, true);
    Change(QLXString(TEXT("Cut Cross Walk: ")) + tTitle, [&]() {
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        Kind::Parents(*pCourse);
        ImageReplace(true, [&](CrossWalkImage& rImage) { Kind::Cut(rImage, pCourse, pRecord); });
    });
}

template <class T>
void LUMNavContextMenu<T>::Delete(T* pRecord)
{
    Change(QLXString(TEXT("Delete Cross Walk: ")) + Kind::pDeleteName, [&]() {
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        Kind::Parents(*pCourse);
        // What is deleted goes into a local image that dies with the lambda, so the content of
        // pCrossWalkImage stays available for a later paste.
        CrossWalkImage tScratch(CrossWalkImage::TitleFor(Kind::eType, true));
        Kind::Delete(tScratch, pCourse, pRecord);
    });
}

template <class T>
void LUMNavContextMenu<T>::Paste(T* pRecord)
{
    // Leaves before Change, so without an image there is no undo entry and no flicker of the
    // selection.
    if (pCrossWalkImage == nullptr)
        return;
    Change(QLXString(TEXT("Paste Cross Walk: ")) + pCrossWalkImage->Title(), [&]() {
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        Kind::Parents(*pCourse);
        Kind::Paste(*pCrossWalkImage, pCourse, pRecord);
    });
}

template <class T>
void LUMNavContextMenu<T>::MenuUpdate(T* pRecord, const LUMNavCrossWalkMenu& rItems)
{
    const bool bAllowed = CrossWalkAllowed();
    // The order of the test matters: CurrentCourse(true) throws without an open course and pRecord
    // is dereferenced, so both wait until CrossWalkAllowed() has agreed.
    const bool bRecord = bAllowed && Kind::HasLinks(*LUMNavCourse::CurrentCourse(true), *pRecord);
    const bool bPaste = bAllowed && pCrossWalkImage != nullptr && !pCrossWalkImage->IsEmpty();
    QLXMenuItem* const aPopup[4] = {pMenuItemCopy, pMenuItemCut, pMenuItemDelete, pMenuItemPaste};
    ItemsSet(aPopup, rItems, Kind::aTexts, bRecord, bPaste);
}

template <class T>
void LUMNavContextMenu<T>::CommandCopy(QLXMenuItem*)
{
    // Without a node the click does nothing; the other three handlers follow the same rule.
    if (LUMNavItem* pNode = CommandNode())
        pNode->CrossWalkCopy();
}

template <class T>
void LUMNavContextMenu<T>::CommandCut(QLXMenuItem*)
{
    if (LUMNavItem* pNode = CommandNode())
        pNode->CrossWalkCut();
}

template <class T>
void LUMNavContextMenu<T>::CommandDelete(QLXMenuItem*)
{
    if (LUMNavItem* pNode = CommandNode())
        pNode->CrossWalkDelete();
}

template <class T>
void LUMNavContextMenu<T>::CommandPaste(QLXMenuItem*)
{
    if (LUMNavItem* pNode = CommandNode())
        pNode->CrossWalkPaste();
}
