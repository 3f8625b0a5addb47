// A small host of in-place cell editors for the tests: a fake assessment
// column (one proficiency digit per student) edited over column 1 of the
// selected row, with the log of what the host did.
#pragma once

#include <functional>

#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgListViewField.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "tests/framework/ui/QLXUiTest.h"

namespace qlxui {

class HostList;

// One digit of a row: the editor's own buffer, written back to the model in its Term.
class LevelEditor : public QLXDlgListViewString {
public:
    LevelEditor(HostList* pList, const RECT& rCell, int iRow, int iCapacity);
    void Term() override;
    bool Validate() override;

    HostList* pHost;
    int iRow;
    TCHAR cText[8] = {};
};

class HostList : public QLXDlgListView {
public:
    // bVirtual: the wrapper keeps the rows, the control only their count.
    explicit HostList(int iRows, const TCHAR* pTip = nullptr, bool bVirtual = false)
        : QLXDlgListView(50, 10, pTip), vValues(static_cast<size_t>(iRows))
    {
        OwnerDataSet(bVirtual);
    }
    ~HostList() override { EditorDelete(); }

    // After the dialog is up: two columns and the rows.
    void Fill()
    {
        ColAppend(TEXT("Student"));
        ColAppend(TEXT("Level"));
        ColWidthSet(0, 110);
        ColWidthSet(1, 60);
        // Without a redraw per row: a few hundred rows fill at once.
        ::SendMessage(Handle(), WM_SETREDRAW, FALSE, 0);
        for (size_t i = 0; i < vValues.size(); ++i)
            ItemAppend(static_cast<LPARAM>(i));
        ::SendMessage(Handle(), WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(Handle(), nullptr, TRUE);
    }
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM, int iRow) override
    {
        QLXFormat(ppText[0], 4096, TEXT("Student %03d"), iRow);
        QLXFormat(ppText[1], 4096, TEXT("%s"), vValues[static_cast<size_t>(iRow)].c_str());
        return ppText;
    }
    void ToolTipText(NMTTDISPINFO* pRequest, int x, int y) override
    {
        int iRow = HitTest(POINT{x, y});
        QLXFormat(pRequest->szText, QLXCount(pRequest->szText), TEXT("Student %03d"), iRow);
    }
    virtual QLXDlgListViewField* FieldCreate(const RECT& rCell, int iRow)
    {
        auto* p = new LevelEditor(this, rCell, iRow, iCapacity);
        tLog.push_back(QLXStringFormat(64, TEXT("show %d"), iRow));
        return p;
    }
    void EditorDelete()
    {
        if (pEditor == nullptr)
            return;
        pEditor->Destroy();
        delete pEditor;
        pEditor = nullptr;
        int iRow = iEditorRow;
        iEditorRow = -1;
        if (pDlg != nullptr && pDlg->Handle() != nullptr && ::IsWindow(pDlg->Handle()))
            ItemUpdate(iRow);
    }
    void EditorOpen(int iRow)
    {
        if (pEditor != nullptr && iEditorRow != iRow)
            EditorDelete();
        if (iRow == iEditorRow)
            return;
        EnsureVisible(iRow, false);
        RECT r{};
        ItemRect(iRow, &r, LVIR_SELECTBOUNDS);
        r.left = ColWidth(0);
        r.right = r.left + ColWidth(1);
        pEditor = FieldCreate(r, iRow);
        if (pEditor != nullptr)
            iEditorRow = iRow;
    }
    void ItemChanged(NMLISTVIEW* p) override
    {
        if ((p->uChanged & LVIF_STATE) == 0)
            return;
        bool bWas = (p->uOldState & LVIS_SELECTED) != 0;
        bool bIs = (p->uNewState & LVIS_SELECTED) != 0;
        if (bWas && !bIs && p->iItem == iEditorRow)
            EditorDelete();
        else if (!bWas && bIs)
            EditorOpen(p->iItem);
    }
    bool ItemClipColumn(int iColumn, RECT*) override
    {
        if (pEditor == nullptr || iColumn == 0)
            return true;
        pEditor->UpdateWindow();
        return false;
    }
    void Selected(LPARAM, int iRow) override
    {
        iLastSelected = iRow;
        if (pEditor != nullptr && pEditor->Handle() != nullptr)
            ::SetFocus(pEditor->Handle());
    }
    void Scroll(bool bAfter, UINT, WPARAM, LPARAM) override
    {
        if (pEditor == nullptr)
            return;
        if (!bAfter) {
            pEditor->Show(false);
            tLog.push_back(pEditor->IsVisible() ? TEXT("scroll, shown") : TEXT("scroll, hidden"));
            return;
        }
        RECT r{};
        ItemRect(iEditorRow, &r, LVIR_SELECTBOUNDS);
        pEditor->Move(ColWidth(0), r.top);
        pEditor->Show(true);
    }
    LRESULT NextField(const QLXMesg& rMsg) override
    {
        vNext.push_back(rMsg);
        return QLXDlgListView::NextField(rMsg);
    }

    std::vector<QLXString> vValues;
    std::vector<QLXString> tLog;
    std::vector<QLXMesg> vNext;
    QLXDlgListViewField* pEditor = nullptr;
    int iEditorRow = -1;
    int iLastSelected = -1;
    int iCapacity = 2;
    bool bValidate = true;
};

inline LevelEditor::LevelEditor(HostList* pList, const RECT& rCell, int iAt, int iCapacity)
    : QLXDlgListViewString(pList, rCell, cText, iCapacity, 0, 0, iAt, 0), pHost(pList), iRow(iAt)
{
    QLXFormat(cText, QLXCount(cText), TEXT("%s"), pHost->vValues[static_cast<size_t>(iRow)].c_str());
    Create();
}

inline void LevelEditor::Term()
{
    QLXDlgListViewString::Term();
    QLXString& rModel = pHost->vValues[static_cast<size_t>(iRow)];
    if (rModel != cText)
        rModel = cText;
    pHost->tLog.push_back(QLXStringFormat(64, TEXT("store %d="), iRow) + cText);
}

inline bool LevelEditor::Validate()
{
    return pHost->bValidate;
}

// The owner routes the tracking tip's notifications to it, as the main
// window does: the dialog hands a notification to the object bound to its sender.
class TipRoute : public QLXWinBound {
public:
    explicit TipRoute(QLXToolTipTrack* pTrack) : pTip(pTrack) { QLXWinBind(pTip->Handle(), this); }
    ~TipRoute() override { QLXWinUnbind(pTip->Handle()); }
    LRESULT Notify(HWND, UINT, WPARAM, LPARAM lParam, bool* pHandled) override
    {
        *pHandled = true;
        return pTip->Notify(reinterpret_cast<NMHDR*>(lParam));
    }
    QLXToolTipTrack* pTip;
};

} // namespace qlxui
