/*
 * Places navigation nodes in the tree control, paints them in an optional enlarged font and puts
 * off the destruction of detached nodes. Insertions go under the node's own Parent(). Painting
 * runs through CustomDraw, which drops stale fonts, builds new ones from the metrics of the font
 * it finds in the device context, and picks normal or bold per item. Detached nodes go through
 * Retire into vRetired, where Reap, called by a timer or the destructor, deletes them.
 */
#include "nav/LUMNavTreeView.h"

#include <algorithm>
#include <set>

#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXWinBarrier.h"
#include "model/LUMTRAKConfiguration.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavYear.h"

namespace {

// The reaping timer's id on the tree window; the toolkit sets no timers there.
constexpr UINT_PTR kReapTimer = 0x4C4E;
// The timer that drops the nodes of damaged course files.
constexpr UINT_PTR kDropTimer = 0x4C4F;

// Lists a node before its descendants: A with children B and C gives A, B, C. Each needs its own
// entry because Reap deletes entry by entry.
void Collect(LUMNavItem* p, std::vector<LUMNavItem*>& v)
{
    v.push_back(p);
    for (LUMNavItem* pChild : p->Children())
        Collect(pChild, v);
}

} // namespace

LUMNavTreeView::LUMNavTreeView(int iWidth, int iHeight) : QLXDlgTreeView(iWidth, iHeight)
{
    HasButtonsSet(true);
    HasLinesSet(true);
    LinesAtRootSet(true);
    ShowSelAlwaysSet(true);
    TextCallbackSet(true);
    FlagSet(true);
}

LUMNavTreeView::~LUMNavTreeView()
{
    Reap();
}

void LUMNavTreeView::RootCreate()
{
    if (LUMNavWarehouse())
        pRoot = new LUMNavYearList(this);
    else
        pRoot = new LUMNavCourseList(this, nullptr, lumtrakPathToFiles());
    // The root's tree item must exist before InitFields, which inserts children under it.
    AddLast(pRoot);
    pRoot->InitFields();
}

LUMNavItem* LUMNavTreeView::AddAfter(LUMNavItem* pNode, LUMNavItem* pAfter)
{
    Insert(this, pNode, pNode->Parent(), pAfter);
    return pNode;
}

LUMNavItem* LUMNavTreeView::AddFirst(LUMNavItem* pNode)
{
    QLXDlgTreeView::AddFirst(this, pNode, pNode->Parent());
    return pNode;
}

LUMNavItem* LUMNavTreeView::AddLast(LUMNavItem* pNode)
{
    Append(this, pNode, pNode->Parent());
    return pNode;
}

LUMNavItem* LUMNavTreeView::AddBeforeLast(LUMNavItem* pNode)
{
    // With children A, B and a placeholder, pLast is the placeholder and pBefore is B, so the node
    // goes in after B. With the placeholder alone Prev finds nothing, and the node goes first.
    QLXDlgTreeViewItem* pFirst = FirstChild(pNode->Parent());
    QLXDlgTreeViewItem* pLast = pFirst != nullptr ? LastSibling(pFirst) : nullptr;
    QLXDlgTreeViewItem* pBefore = pLast != nullptr ? Prev(pLast) : nullptr;
    if (pBefore != nullptr)
        Insert(this, pNode, pNode->Parent(), pBefore);
    else
        QLXDlgTreeView::AddFirst(this, pNode, pNode->Parent());
    return pNode;
}

LUMNavItem* LUMNavTreeView::FindItem(QLXDlgTreeViewItem* pItem)
{
    return pRoot != nullptr ? pRoot->FindItem(pItem) : nullptr;
}

QLXDlgTreeViewItem* LUMNavTreeView::FindByParam(HTREEITEM hItem)
{
    return pRoot != nullptr ? pRoot->FindByParam(hItem) : nullptr;
}

HBRUSH LUMNavTreeView::Color(HDC hDC)
{
    return ColorAsEdit(hDC);
}

void LUMNavTreeView::FontsDrop(HDC hDC) noexcept
{
    // A font must not be deleted while selected into a device context, so the control's own font
    // goes back in first.
    if (hFontSaved != nullptr) {
        ::SelectObject(hDC, hFontSaved);
        if (hFontNormal != nullptr)
            ::DeleteObject(hFontNormal);
        if (hFontBold != nullptr)
            ::DeleteObject(hFontBold);
    }
    hFontNormal = nullptr;
    hFontSaved = nullptr;
    hFontBold = nullptr;
    bFontsStale = false;
}

void LUMNavTreeView::CollapseEmptied(LUMNavItem* pNode)
{
    if (pNode == nullptr || pNode->Handle() == nullptr || LiveHandle() == nullptr)
        return;
    Expand(pNode, false);
    // Expand alone leaves TVIS_EXPANDEDONCE set, and while it is set an expand message sends no
    // expanding notification, so the node would not be filled again.
    StateWrite(pNode, 0, TVIS_EXPANDED | TVIS_EXPANDEDONCE, TEXT("LUMNavTreeView::CollapseEmptied()"));
}

void LUMNavTreeView::FontChanged() noexcept
{
    // Only marked here: putting the old font back needs a device context, which CustomDraw has.
    bFontsStale = true;
    const HWND hTree = LiveHandle();
    if (hTree == nullptr)
        return;
    // FontsBuild adds to the current row height, so without this reset each change of enlargement
    // would add to the one before.
    TreeView_SetItemHeight(hTree, -1);
    ::InvalidateRect(hTree, nullptr, TRUE);
}

void LUMNavTreeView::FontsBuild(HDC hDC)
{
    const int iEnlarge = pLUMNavMainWindow != nullptr ? pLUMNavMainWindow->FontEnlargement() : 0;
    // Fonts already built are kept until FontsDrop clears them. With no enlargement none are made,
    // and the control draws in its own font.
    if (iEnlarge == 0 || hFontNormal != nullptr)
        return;
    TCHAR tFace[1024];
    TEXTMETRIC tm{};
    if (::GetTextFace(hDC, 1024, tFace) == 0 || !::GetTextMetrics(hDC, &tm))
        return;
    LOGFONT lf{};
    // A positive lfHeight is a cell height, as tmHeight is: a 16-pixel font enlarged by 4 asks for
    // 20.
    lf.lfHeight = tm.tmHeight + iEnlarge;
    lf.lfPitchAndFamily = tm.tmPitchAndFamily;
    ::lstrcpyn(lf.lfFaceName, TEXT("Tahoma"), LF_FACESIZE);
    lf.lfWeight = 300;
    hFontNormal = ::CreateFontIndirect(&lf);
    // hFontNormal stays null, so the next paint tries again.
    if (hFontNormal == nullptr)
        return;
    lf.lfWeight = 700;
    // If this one fails, hFontBold stays null and CustomDraw draws bold items in the normal font.
    hFontBold = ::CreateFontIndirect(&lf);
    SIZE tBefore{};
    SIZE tAfter{};
    ::GetTextExtentPoint32(hDC, TEXT("Gg"), 2, &tBefore);
    hFontSaved = static_cast<HFONT>(::SelectObject(hDC, hFontNormal));
    ::GetTextExtentPoint32(hDC, TEXT("Gg"), 2, &tAfter);
    const HWND hTree = Handle();
    const int iHeightNow = TreeView_GetItemHeight(hTree);
    // Rows grow by twice the growth of the text: if "Gg" goes from 13 to 17 pixels, a row of 16
    // becomes 24.
    TreeView_SetItemHeight(hTree, iHeightNow + 2 * (tAfter.cy - tBefore.cy));
}

LRESULT LUMNavTreeView::CustomDraw(NMTVCUSTOMDRAW* pDraw)
{
    HDC hDC = pDraw->nmcd.hdc;
    // Comes before the stages, so FontsBuild finds no old handles and measures the control's own
    // font.
    if (bFontsStale)
        FontsDrop(hDC);
    auto IsBold = [&]() {
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(pDraw->nmcd.dwItemSpec);
        if (h == nullptr)
            return false;
        // The item knows its state; asking the control costs a search of all its items.
        const QLXDlgTreeViewItem* pItem = ItemFromHandle(h);
        return pItem != nullptr ? pItem->Bold()
                                : (TreeView_GetItemState(Handle(), h, TVIS_BOLD) & TVIS_BOLD) != 0;
    };
    switch (pDraw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        FontsBuild(hDC);
        if (hFontNormal != nullptr)
            ::SelectObject(hDC, IsBold() && hFontBold != nullptr ? hFontBold : hFontNormal);
        // Without CDRF_NOTIFYITEMDRAW the control would not announce the single items, and bold
        // ones could not get their font.
        return CDRF_NEWFONT | CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        if (hFontNormal == nullptr)
            return CDRF_NEWFONT;
        ::SelectObject(hDC, IsBold() && hFontBold != nullptr ? hFontBold : hFontNormal);
        return CDRF_NEWFONT;
    default:
        return CDRF_DODEFAULT;
    }
}

void LUMNavTreeView::Retire(LUMNavItem* pNode)
{
    if (pNode == nullptr)
        return;
    Collect(pNode, vRetired);
    // One timer serves the whole list; nodes retired before it fires just join vRetired.
    if (bReapArmed)
        return;
    const HWND hWnd = LiveHandle();
    // The flag is set only when the timer really started. Otherwise the nodes wait, and the next
    // Retire tries again.
    if (hWnd != nullptr && ::SetTimer(hWnd, kReapTimer, 0, &LUMNavTreeView::ReapTimer) != 0)
        bReapArmed = true;
}

void CALLBACK LUMNavTreeView::ReapTimer(HWND hWnd, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(hWnd, idEvent);
    if (auto* pTree = dynamic_cast<LUMNavTreeView*>(QLXWinBoundGet(hWnd)))
        pTree->Reap();
}

void LUMNavTreeView::DropDamagedLater()
{
    const HWND hWnd = LiveHandle();
    // Setting a timer with the same id replaces the earlier one, so several requests before it
    // fires lead to one drop.
    if (hWnd != nullptr)
        ::SetTimer(hWnd, kDropTimer, 0, &LUMNavTreeView::DropTimer);
}

void CALLBACK LUMNavTreeView::DropTimer(HWND hWnd, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(hWnd, idEvent);
    auto* pTree = dynamic_cast<LUMNavTreeView*>(QLXWinBoundGet(hWnd));
    if (pTree == nullptr || pTree->pRoot == nullptr)
        return;
    QLXRunLogged(TEXT("LUMNavTreeView::DropTimer()"), [&] { LUMNavCourseList::DropDamaged(pTree->pRoot); });
}

void LUMNavTreeView::Reap() noexcept
{
    bReapArmed = false;
    if (vRetired.empty())
        return;
    std::vector<LUMNavItem*> v;
    // The loop works on its own vector: a node retired while others are being destroyed lands in
    // the emptied vRetired and, with bReapArmed already false, can start a new timer.
    v.swap(vRetired);
    std::set<LUMNavItem*> seen;
    for (LUMNavItem* p : v) {
        // A node retired twice would be listed twice; only its first entry is deleted.
        if (!seen.insert(p).second)
            continue;
        try {
            // The static selection pointers are cleared before the delete, or they would point to
            // freed memory.
            if (LUMNavCourse::pLastSelected == p)
                LUMNavCourse::pLastSelected = nullptr;
            if (static_cast<LUMNavItem*>(LUMNavInstructor::pLastSelected) == p)
                LUMNavInstructor::pLastSelected = nullptr;
            if (static_cast<LUMNavItem*>(LUMNavYear::pLastSelected) == p)
                LUMNavYear::pLastSelected = nullptr;
            if (pLUMNavMainWindow != nullptr)
                pLUMNavMainWindow->ItemDestroying(p);
            delete p;
        } catch (...) {
            // Caught inside the loop, so one failure does not stop the remaining nodes from being
            // deleted, and nothing escapes this noexcept method.
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMNavTreeView::Reap()"), TEXT("Uncaught exception")));
        }
    }
}
