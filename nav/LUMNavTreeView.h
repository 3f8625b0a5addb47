// The navigation tree control of the main window: the toolkit's tree view
// that owns the root node, inserts the tree items of navigation nodes at a
// place given by node, draws in an enlarged font (bold items in a bold one)
// when the user enlarged the font, and destroys nodes detached for good.
#pragma once

#include <vector>

#include "framework/ui/QLXDlgTreeView.h"

class LUMNavItem;

class LUMNavTreeView : public QLXDlgTreeView {
public:
    // Placement in characters and rows, as the toolkit's tree view.
    LUMNavTreeView(int iWidth, int iHeight);
    // Destroys the nodes waiting in Retire; the toolkit deletes the rest.
    ~LUMNavTreeView() override;

    // Creates the root (the year list in the data-warehouse edition, the
    // course list over the data folder in the teacher edition), appends it
    // and fills it.  Once the window exists.
    void RootCreate();
    LUMNavItem* Root() const noexcept { return pRoot; }

    // The node's tree item under its parent's (the top level without a
    // parent): after pAfter (null: last), first, or last.  The tree only;
    // the caller keeps the children vector.
    LUMNavItem* AddAfter(LUMNavItem* pNode, LUMNavItem* pAfter);
    LUMNavItem* AddFirst(LUMNavItem* pNode);
    LUMNavItem* AddLast(LUMNavItem* pNode);
    // Directly before the last tree item under the parent's (a list's
    // placeholder), or first when there is none.
    LUMNavItem* AddBeforeLast(LUMNavItem* pNode);
    // The navigation node that is this tree item, or null.
    LUMNavItem* FindItem(QLXDlgTreeViewItem* pItem);
    // The enlargement changed: the fonts are rebuilt at the next paint.
    // The fonts are made again at the next paint, which comes at once: the
    // rows go back to the control's own height first (the new fonts set theirs).
    void FontChanged() noexcept;

    // Collapses a node just emptied and forgets it was ever expanded, so
    // that expanding it again (its button, or a message) tells it again.
    void CollapseEmptied(LUMNavItem* pNode);

    QLXDlgTreeViewItem* FindByParam(HTREEITEM hItem) override;
    LRESULT CustomDraw(NMTVCUSTOMDRAW* pDraw) override;
    HBRUSH Color(HDC hDC) override;

    // A detached node and its subtree, destroyed once the command that
    // detached them returned (a zero-delay timer of the tree window) or at
    // Reap.  Names are forgotten first: the main window's and the open
    // course's, year's and instructor's.
    void Retire(LUMNavItem* pNode);
    void Reap() noexcept;
    // Once the message that found a course file damaged has been handled (a
    // zero-delay timer of the tree window): every course node of such a file
    // leaves its list (LUMNavCourseList::DropDamaged).
    void DropDamagedLater();
    size_t RetiredCount() const noexcept { return vRetired.size(); }

    // The fonts, for tests: null until drawn with an enlargement.
    HFONT FontNormal() const noexcept { return hFontNormal; }
    HFONT FontBold() const noexcept { return hFontBold; }

private:
    static void CALLBACK ReapTimer(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
    static void CALLBACK DropTimer(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
    void FontsDrop(HDC hDC) noexcept;
    void FontsBuild(HDC hDC);

    LUMNavItem* pRoot = nullptr;
    HFONT hFontNormal = nullptr;
    HFONT hFontSaved = nullptr;
    HFONT hFontBold = nullptr;
    bool bFontsStale = false;
    std::vector<LUMNavItem*> vRetired;
    bool bReapArmed = false;
};
