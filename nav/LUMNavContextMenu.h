// The cross-walk clipboard of the navigation tree.  A node class whose
// record carries cross-walks (task headings and items, curriculum headings
// and items, assignment items, articulation items) has LUMNavContextMenu<T>
// as its first base, T its record class.  Each instance keeps, shared by the
// node classes of its kind, one right-click menu with four items and one
// buffer (CrossWalkImage); copying into the buffer of one kind never enables
// pasting into another.
//
// A kind is described by a specialisation of LUMNavCrossWalkKind<T>:
//   eType                        the CrossWalkImageType of the record (titles)
//   pDeleteName                  what "Delete Cross Walk: " is followed by
//   aTexts[4]                    the four items' texts of the kind
//   static void Parents(LUMTRAKCourse&)        the parent links the image needs
//   static bool HasLinks(LUMTRAKCourse&, T&)   the record has a cross-walk
//   static void Copy(CrossWalkImage&, LUMTRAKCourse*, T*) and Cut, Delete, Paste
//
// The commands Cut, Delete and Paste take a whole-course snapshot first
// (LUMUndoCourseFactory), push it on the main window's undo stack
// after the change and select the node that was selected again.
#pragma once

#include <memory>
#include <string>

#include "framework/core/QLXString.h"
#include "model/CrossWalkImage.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavSelection.h"

class LUMNavItem;
class LUMNavTreeView;
class LUMTRAKCourse;
class QLXMenu;
class QLXMenuItem;

template <class T>
struct LUMNavCrossWalkKind;

// Whether cross-walks may change now: a course is open, writable, and
// neither its curriculum frameworks nor its curriculum cross-walk is
// write-protected.
bool CrossWalkAllowed();

// Empties the buffer of every instance made so far (a course closes).
void LUMNavContextMenuImagesDelete() noexcept;

// The parts of the mix-in that do not depend on the kind.
class LUMNavContextMenuBase {
public:
    virtual ~LUMNavContextMenuBase() = default;

    // The node whose menu is open: the context item of the tree that shows
    // the menu, found from its root; null when none.
    static LUMNavItem* CommandNode();

protected:
    // The tree of the node whose menu is about to open.
    static void MenuTreeSet(LUMNavContextMenuBase* pNode) noexcept;

    static QLXMenu* MenuCreate(QLXMenuItem*& pCopy, QLXMenuItem*& pCut, QLXMenuItem*& pDelete,
                               QLXMenuItem*& pPaste, void (*pCopyCommand)(QLXMenuItem*),
                               void (*pCutCommand)(QLXMenuItem*), void (*pDeleteCommand)(QLXMenuItem*),
                               void (*pPasteCommand)(QLXMenuItem*));
    // Deletes the buffer; a failure is shown ("Error deleting context cross
    // walk image") and the buffer forgotten in any case.
    static void ImageDrop(CrossWalkImage*& pImage) noexcept;
    static void ImagesRegister(void (*pDelete)()) noexcept;
    // Sets the four popup items and the Edit-menu items given.
    static void ItemsSet(QLXMenuItem* const aPopup[4], const LUMNavCrossWalkMenu& rEdit, const TCHAR* const aTexts[4],
                         bool bRecord, bool bPaste);
    // The course change of Cut, Delete and Paste: snapshot, selection
    // cleared, fChange, snapshot pushed, selection back.
    template <class F>
    static void Change(const QLXString& tDescription, F&& fChange);
    // After a failed change: the node selected before, if it can be; a
    // failure here is shown, the change's own error goes on.
    static void SelectAgain(const LUMNavPtr& tSelected) noexcept;

private:
    inline static LUMNavTreeView* pMenuTree = nullptr;
};

template <class T>
class LUMNavContextMenu : public LUMNavContextMenuBase {
public:
    using Kind = LUMNavCrossWalkKind<T>;

    LUMNavContextMenu();
    virtual ~LUMNavContextMenu();
    LUMNavContextMenu(const LUMNavContextMenu&) = delete;
    LUMNavContextMenu& operator=(const LUMNavContextMenu&) = delete;

    // The right-click menu, its items set for this node first.
    virtual QLXMenu* ContextMenu();
    virtual void CrossWalkCopy() = 0;
    virtual void CrossWalkCut() = 0;
    virtual QLXMenu* ContextMenuCreate();
    virtual void CrossWalkDelete() = 0;
    virtual void CrossWalkMenuUpdate(const LUMNavCrossWalkMenu& rItems) = 0;
    virtual void CrossWalkPaste() = 0;

    static void ImageDelete() noexcept { ImageDrop(pCrossWalkImage); }
    static CrossWalkImage* Image() noexcept { return pCrossWalkImage; }

    inline static QLXMenu* pContextMenu = nullptr;
    inline static QLXMenuItem* pMenuItemCopy = nullptr;
    inline static QLXMenuItem* pMenuItemCut = nullptr;
    inline static QLXMenuItem* pMenuItemDelete = nullptr;
    inline static QLXMenuItem* pMenuItemPaste = nullptr;

public:
    // What the node classes' cross-walk operations do with their record.
    static void Copy(T* pRecord);
    static void Cut(T* pRecord);
    static void Delete(T* pRecord);
    static void Paste(T* pRecord);
    static void MenuUpdate(T* pRecord, const LUMNavCrossWalkMenu& rItems);

private:
    static void CommandCopy(QLXMenuItem* pItem);
    static void CommandCut(QLXMenuItem* pItem);
    static void CommandDelete(QLXMenuItem* pItem);
    static void CommandPaste(QLXMenuItem* pItem);
    // A new buffer of the kind, filled by fFill, replaces the old one.
    template <class F>
    static void ImageReplace(bool bCut, F&& fFill);

    inline static CrossWalkImage* pCrossWalkImage = nullptr;
};
