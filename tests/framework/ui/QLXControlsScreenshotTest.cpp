// The new controls together on screen: a toolbar (three buttons and a
// separator) over a dialog with a tree (bold items, check boxes), a tab
// control and a list with a text editor open over column 1, the tracking tip
// beside the mouse.  A screenshot of the display is kept as
// build/tests/QLXControls.png.
#include "framework/ui/QLXDlgTabControl.h"
#include "framework/ui/QLXToolBar.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "tests/framework/ui/QLXHostList.h"

using namespace qlxui;

namespace qlx_controls_screenshot_test {

// Puts a modeless dialog with a tree, a tab control and a list on the real display, hangs a
// toolbar inside it, and copies the screen rectangle around dialog and tip into a bitmap and a
// PNG. Named hands the tree its labels and child counts from plain members. Settle lets the
// windows work through their messages wherever the test is about to read or photograph a result.
// Screenshot comes last, because it copies whatever the screen shows at that moment.
class Named : public QLXDlgTreeViewItem {
public:
    // The child count is declared, not counted: the course passes 3 and later gets Task List,
    // Students and Reports. Appending another child means raising the number too.
    Named(const TCHAR* pText, unsigned iChildren = 0) : tText(pText), iCount(iChildren) {}
    // The pointer leads into tText, so it holds only while the item lives and its text is
    // unchanged.
    const TCHAR* Label() override { return tText.c_str(); }
    unsigned ItemCount() override { return iCount; }
    QLXString tText;
    unsigned iCount;
};

// The screen's picture of a rectangle, read back through GDI, as a 24-bit
// bitmap file; then a PNG beside it through ImageMagick's convert when there
// is one (Wine starts Unix programs).
bool Screenshot(const RECT& rArea, const TCHAR* pBitmap, const TCHAR* pPng)
{
    int cx = rArea.right - rArea.left, cy = rArea.bottom - rArea.top;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    // Made compatible with the screen, since a fresh memory context holds a monochrome bitmap and
    // would yield another one.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
    // The old bitmap is put back after the copy, because GetDIBits needs the bitmap not to be
    // selected into a context.
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, cx, cy, hScreen, rArea.left, rArea.top, SRCCOPY);
    ::SelectObject(hMemory, hOld);
    BITMAPINFOHEADER tInfo{};
    tInfo.biSize = sizeof(BITMAPINFOHEADER);
    tInfo.biWidth = cx;
    // A positive height asks for the rows bottom up, the order in which they are then written to
    // the file.
    tInfo.biHeight = cy;
    tInfo.biPlanes = 1;
    tInfo.biBitCount = 24;
    tInfo.biCompression = BI_RGB;
    // Bitmap rows are padded to four bytes: 401 pixels take 1203 bytes, and (1203 + 3) & ~3 gives
    // 1204.
    size_t iStride = (static_cast<size_t>(cx) * 3 + 3) & ~static_cast<size_t>(3);
    std::string tPixels(iStride * static_cast<size_t>(cy), '\0');
    ::GetDIBits(hMemory, hBitmap, 0, static_cast<UINT>(cy), &tPixels[0], reinterpret_cast<BITMAPINFO*>(&tInfo),
                DIB_RGB_COLORS);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    BITMAPFILEHEADER tFile{};
    tFile.bfType = 0x4D42;
    // A 24-bit bitmap has no colour table, so the pixels follow the two headers directly.
    tFile.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    tFile.bfSize = static_cast<DWORD>(tFile.bfOffBits + tPixels.size());
    std::string tBytes(reinterpret_cast<const char*>(&tFile), sizeof(tFile));
    tBytes.append(reinterpret_cast<const char*>(&tInfo), sizeof(tInfo));
    tBytes += tPixels;
    QLXTestWriteFile(pBitmap, tBytes);
    return QLXTestPngFromBitmap(pBitmap, pPng);
}

// Six rounds of draining and sleeping take about 300 ms, which gives timers and later messages a
// chance to arrive between drains.
void Settle()
{
    for (int i = 0; i < 6; ++i) {
        DrainQueue();
        ::Sleep(50);
    }
}

class ScreenshotTest : public UiTest {};

TEST_F(ScreenshotTest, ToolbarTreeTabsListEditorAndTip)
{
    auto* pDialog = new TestDlg(TEXT("Course"));
    pDialog->ModalSet(false);
    auto* pTree = new QLXDlgTreeView(34, 14);
    pTree->HasButtonsSet(true);
    pTree->HasLinesSet(true);
    pTree->LinesAtRootSet(true);
    pTree->ShowSelAlwaysSet(true);
    pTree->CheckBoxesSet(true);
    pDialog->Add(4, 1, pTree);
    auto* pTabs = new QLXDlgTabControl(52, 2);
    pDialog->Add(4, 37, pTabs);
    auto* pList = new HostList(60, TEXT("Levels"));
    pDialog->Add(7, 37, pList);
    pDialog->Show();
    pList->Fill();
    HWND hDialog = pDialog->Handle();
    ::SetWindowPos(hDialog, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    HWND hBar = ::CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST, 0,
                                 0, 0, 0, hDialog, nullptr, QLXWinInstance(), nullptr);
    // The size message below has to precede the first button, as the control learns from it which
    // TBBUTTON layout it is given.
    ASSERT_NE(hBar, nullptr);
    ::SendMessage(hBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    QLXToolBar tBar(hBar);
    QLXToolBarButton tNew(new QLXToolBarBitmapStd(STD_FILENEW), TEXT("New"));
    QLXToolBarButton tDelete(new QLXToolBarBitmapStd(STD_DELETE), TEXT("Delete"));
    QLXToolBarButton tUndo(new QLXToolBarBitmapStd(STD_UNDO), TEXT("Undo"));
    for (QLXToolBarButton* p : {&tNew, &tDelete, &tUndo})
        p->bEnabled = true;
    tBar.Add(&tNew);
    tBar.Add(&tDelete);
    tBar.AddSep();
    tBar.Add(&tUndo);
    ::SendMessage(hBar, TB_AUTOSIZE, 0, 0);

    // The last argument is the parent, null for a root, so each parent is appended before its
    // children.
    auto* pCourse = pTree->Append(pTree, new Named(TEXT("Welding Technology"), 3), nullptr);
    auto* pTasks = pTree->Append(pTree, new Named(TEXT("Task List"), 2), pCourse);
    pTree->Append(pTree, new Named(TEXT("Safety")), pTasks);
    pTree->Append(pTree, new Named(TEXT("Arc Welding")), pTasks);
    auto* pStudents = pTree->Append(pTree, new Named(TEXT("Students"), 1), pCourse);
    pTree->Append(pTree, new Named(TEXT("New Student ...")), pStudents);
    pTree->Append(pTree, new Named(TEXT("Reports")), pCourse);
    pTree->ItemBold(pCourse, true);
    pTree->ItemBold(pStudents, true);
    // Expanded only now, since a tree view item without children does not expand.
    pTree->Expand(pCourse, true);
    pTree->Expand(pTasks, true);
    pTree->Expand(pStudents, true);
    pTree->CheckStateSet(pTasks, 1);
    EXPECT_EQ(pTree->CheckStateGet(pTasks), 1);
    for (const TCHAR* p : {TEXT("Edit"), TEXT("Assess"), TEXT("Cross-walk")})
        pTabs->Add(pTabs, new QLXDlgTabControlItem(p), -1);
    pTabs->Select(pTabs->FindByLabel(TEXT("Assess")));

    // Rows 0 to 5 get 1, 2, 3, 4, 1, 2.
    for (int i = 0; i < 6; ++i)
        pList->vValues[static_cast<size_t>(i)] = QLXString(1, static_cast<TCHAR>(TEXT('1') + i % 4));
    // Selecting the row is what opens the editor, which is looked for once the messages have run.
    pList->ItemSelect(2);
    Settle();
    ASSERT_NE(pList->pEditor, nullptr);
    // Read a second time to show that the check mark outlasts the messages handled since it was
    // set.
    EXPECT_EQ(pTree->CheckStateGet(pTasks), 1);
    ::SetWindowText(pList->pEditor->Handle(), TEXT("3"));

    QLXToolTipTrack tTip(hDialog, 0);
    TipRoute tRoute(&tTip);
    tTip.Add(pList->Handle());
    RECT rRow{};
    pList->ItemRect(4, &rRow, LVIR_BOUNDS);
    // Halfway down row 4, in the list's client coordinates: a row from 64 to 80 gives 72.
    int x = 40, y = (rRow.top + rRow.bottom) / 2;
    POINT pt{x, y};
    ::ClientToScreen(pList->Handle(), &pt);
    ::SetCursorPos(pt.x, pt.y);
    // The move is handed over directly, at the same point where the real cursor was just placed.
    tTip.MouseEvent(pList, pList->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Settle();
    EXPECT_TRUE(::IsWindowVisible(tTip.Handle()));
    RECT rTip{};
    ::GetWindowRect(tTip.Handle(), &rTip);
    // The tip belongs 5 pixels right of and below the cursor, give or take one: a cursor at 200
    // allows 204 to 206.
    EXPECT_LE(std::abs(rTip.left - (pt.x + 5)), 1);
    EXPECT_LE(std::abs(rTip.top - (pt.y + 5)), 1);

    RECT rArea{};
    ::GetWindowRect(hDialog, &rArea);
    // The tip may stick out to the right or below, so the larger edge counts. It starts right of
    // and below a point in the list, so left and top come from the dialog alone.
    rArea.right = std::max(rArea.right, rTip.right) + 8;
    rArea.bottom = std::max(rArea.bottom, rTip.bottom) + 8;
    rArea.left -= 8;
    rArea.top -= 8;
    // Narrow and wide builds write different names and so do not overwrite each other's pictures.
    const TCHAR* pBitmap = sizeof(TCHAR) == 1 ? TEXT("QLXControls_a.bmp") : TEXT("QLXControls_w.bmp");
    const TCHAR* pPng = sizeof(TCHAR) == 1 ? TEXT("QLXControls_a.png") : TEXT("QLXControls_w.png");
    // A false result, as when no converter is there, does not fail the test; a true one must have
    // left the PNG behind.
    if (Screenshot(rArea, pBitmap, pPng)) {
        EXPECT_NE(::GetFileAttributes(pPng), INVALID_FILE_ATTRIBUTES);
    }
    // Switched off while the dialog it was created for still exists.
    tTip.Activate(false);
    delete pDialog;
}

} // namespace qlx_controls_screenshot_test

using namespace qlx_controls_screenshot_test;
