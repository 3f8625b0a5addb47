/*
 * Holds the part of the cross-walk menus that is the same for every record class: building the
 * menu, setting its texts and states, finding the node it was opened on and dropping buffers. Each
 * kind registers a delete function, and LUMNavContextMenuImagesDelete runs them all. MenuTreeSet
 * must run before CommandNode, which looks for the context item in the remembered tree.
 */
#include "nav/LUMNavContextMenu.h"

#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

namespace {

// A local static is made at the first call, so registering works even during static
// initialisation.
std::vector<void (*)()>& Instances() noexcept
{
    static std::vector<void (*)()> v;
    return v;
}

} // namespace

bool CrossWalkAllowed()
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    if (pCourse == nullptr || pCourse->IsReadOnly())
        return false;
    const uint8_t eFlags = pCourse->hdr.Course.eMiscFlags;
    // Either bit alone forbids changes; both must be clear.
    return (eFlags & LUMTRAKHeader::ProtectCurrList) == 0 && (eFlags & LUMTRAKHeader::ProtectCurrCrossWalk) == 0;
}

void LUMNavContextMenuImagesDelete() noexcept
{
    for (void (*pDelete)() : Instances())
        pDelete();
}

void LUMNavContextMenuBase::ImagesRegister(void (*pDelete)()) noexcept
{
    try {
        Instances().push_back(pDelete);
    } catch (...) {
        // Out of memory at the first node of a kind: its buffer is then
        // emptied only by the next copy of that kind.
    }
}

void LUMNavContextMenuBase::MenuTreeSet(LUMNavContextMenuBase* pNode) noexcept
{
    // The mix-in is not itself a LUMNavItem, so the cast crosses to the node's other base. If it
    // fails, the tree remembered earlier stays.
    if (auto* pItem = dynamic_cast<LUMNavItem*>(pNode))
        pMenuTree = pItem->TreeView();
}

LUMNavItem* LUMNavContextMenuBase::CommandNode()
{
    if (pMenuTree == nullptr || pMenuTree->ContextItem() == nullptr)
        return nullptr;
    return pMenuTree->FindItem(pMenuTree->ContextItem());
}

QLXMenu* LUMNavContextMenuBase::MenuCreate(QLXMenuItem*& pCopy, QLXMenuItem*& pCut, QLXMenuItem*& pDelete,
                                           QLXMenuItem*& pPaste, void (*pCopyCommand)(QLXMenuItem*),
                                           void (*pCutCommand)(QLXMenuItem*), void (*pDeleteCommand)(QLXMenuItem*),
                                           void (*pPasteCommand)(QLXMenuItem*))
{
    auto* pMenu = new QLXMenu(true, true);
    // General captions, which ItemsSet later replaces with the kind's own texts.
    pCopy = pMenu->ItemAdd(TEXT("&Copy Item Cross-Walk"), 0, nullptr, pCopyCommand);
    pCut = pMenu->ItemAdd(TEXT("Cu&t Item Cross-Walk"), 0, nullptr, pCutCommand);
    pDelete = pMenu->ItemAdd(TEXT("&Delete Item Cross-Walk"), 0, nullptr, pDeleteCommand);
    pPaste = pMenu->ItemAdd(TEXT("Paste Item Cross-Walk"), 0, nullptr, pPasteCommand);
    return pMenu;
}

void LUMNavContextMenuBase::ImageDrop(CrossWalkImage*& pImage) noexcept
{
    CrossWalkImage* p = pImage;
    // Cleared before the delete, so a failure there leaves no dangling pointer and a second call
    // finds null.
    pImage = nullptr;
    if (p == nullptr)
        return;
    try {
        delete p;
    } catch (...) {
        pQLXApp->Error(TEXT("Error deleting context cross walk image"));
    }
}

void LUMNavContextMenuBase::ItemsSet(QLXMenuItem* const aPopup[4], const LUMNavCrossWalkMenu& rEdit,
                                     const TCHAR* const aTexts[4], bool bRecord, bool bPaste)
{
    QLXMenuItem* const aEdit[4] = {rEdit.pCopy, rEdit.pCut, rEdit.pDelete, rEdit.pPaste};
    for (int i = 0; i < 4; i++) {
        // Copy, cut and delete depend on the record, paste on its own flag: with bRecord false and
        // bPaste true only Paste is enabled.
        const bool bEnable = i < 3 ? bRecord : bPaste;
        for (QLXMenuItem* pItem : {aPopup[i], aEdit[i]}) {
            if (pItem == nullptr)
                continue;
            pItem->TextSet(aTexts[i]);
            pItem->Enable(bEnable);
        }
    }
}

void LUMNavContextMenuBase::SelectAgain(const LUMNavPtr& tSelected) noexcept
{
    try {
        // An exception leaving a noexcept function would end the program, so a failed selection is
        // caught and displayed instead.
        LUMNavMain().ItemSelect(tSelected.Item());
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(TEXT("LUMNavContextMenuBase::SelectAgain()"), TEXT("Uncaught exception"));
        QLXErrorDisplay(pError);
        QLXErrorEnd(pError);
    }
}
