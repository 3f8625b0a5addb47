// The student find met from the real program's toolbar: a name typed, the
// matches listed, one chosen and found in the tree, typing again going back
// to the year, and the main window drawn behind the find window all along.
#include "tests/session/SessionTest.h"

#include <commctrl.h>

using namespace session;
using namespace sample;

namespace {

// The screen rectangle of a list row, read in the program's memory.
RECT RowRect(const Program& rProgram, HWND hList, int iRow)
{
    RemoteMemory m(rProgram.Process(), sizeof(RECT));
    RECT r{};
    r.left = LVIR_BOUNDS;
    m.Write(0, &r, sizeof(r));
    DWORD_PTR uResult = 0;
    ::SendMessageTimeout(hList, LVM_GETITEMRECT, static_cast<WPARAM>(iRow), reinterpret_cast<LPARAM>(m.At(0)),
                         SMTO_NORMAL, 5000, &uResult);
    m.Read(0, &r, sizeof(r));
    ::MapWindowPoints(hList, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int RowCount(HWND hList)
{
    DWORD_PTR r = 0;
    ::SendMessageTimeout(hList, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 5000, &r);
    return static_cast<int>(r);
}

} // namespace

TEST_F(SessionTest, TheStudentFindThroughTheRealWindows)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    tKeptOpen = TEXT("LUMTRAK Find");
    ASSERT_TRUE(pCommands->ToolBar(TEXT("Find"))) << "Find is offered for the year";
    HWND hFind = pProgram->Window(TEXT("LUMTRAK Find"));
    ASSERT_NE(nullptr, hFind);
    pProgram->Idle();
    HWND hName = ControlByLabel(hFind, TEXT("Name: "));
    HWND hList = Children(hFind, TEXT("listview")).empty() ? nullptr : Children(hFind, TEXT("listview")).front();
    HWND hSearch = ChildByText(hFind, TEXT("Find"), TEXT("Button"));
    ASSERT_NE(nullptr, hName);
    ASSERT_NE(nullptr, hList);
    ASSERT_NE(nullptr, hSearch);
    const ListTexts columns = ReadList(*pProgram, hList);
    ASSERT_EQ(3, columns.iColumns);
    EXPECT_EQ(TEXT("Instructor"), columns.vHeaders[0]);
    EXPECT_EQ(0u, columns.vHeaders[1].rfind(TEXT("Student"), 0));
    EXPECT_EQ(0u, columns.vHeaders[2].rfind(TEXT("Course"), 0));
    // The whole screen: the main window is drawn behind the find window.
    ::Sleep(300);
    PictureOf(::GetDesktopWindow(), TEXT("find_open"));

    struct Row {
        const TCHAR* pTyped;
        int iRows;
    } rows[] = {
        {TEXT("an"), 1}, {TEXT("ANN LEE"), 1}, {TEXT("Zoe"), 0}, {TEXT("Ann Lee Junior"), 0}, {TEXT(""), 14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "typed \"" << r.pTyped << "\"");
        Type(hFind, hName, r.pTyped);
        if (r.pTyped[0] == 0)
            Keys({VK_DELETE});  // the text selected goes
        Click(hSearch);
        Settle();
        EXPECT_EQ(r.iRows, RowCount(hList));
    }

    // "an" again, the match chosen with the mouse: Ann Lee of Welding I.
    Type(hFind, hName, TEXT("an"));
    Click(hSearch);
    Settle();
    ASSERT_EQ(1, RowCount(hList));
    const RECT rRow = RowRect(*pProgram, hList, 0);
    MouseClickAt(rRow.left + 20, (rRow.top + rRow.bottom) / 2);
    Settle();
    HTREEITEM hSelected = pTree->Selected();
    EXPECT_EQ(TEXT("Ann Lee"), pTree->Label(hSelected));
    EXPECT_EQ(kWelding, pTree->Label(pTree->Parent(pTree->Parent(hSelected))));
    EXPECT_EQ(kJones, pTree->Label(pTree->Parent(pTree->Parent(pTree->Parent(hSelected)))));
    EXPECT_FALSE(::IsWindowEnabled(hSearch)) << "Find waits for a new name";
    PictureOf(::GetDesktopWindow(), TEXT("find_chosen"));

    // Typing again goes back to the year, with no rows.
    Type(hFind, hName, TEXT("b"));
    Settle();
    EXPECT_EQ(kYear, pTree->Label(pTree->Selected()));
    EXPECT_EQ(0, RowCount(hList));
    EXPECT_TRUE(::IsWindowEnabled(hSearch));

    Click(ChildByText(hFind, TEXT("Close"), TEXT("Button")));
    Settle();
    EXPECT_FALSE(::IsWindow(hFind) && ::IsWindowVisible(hFind));
    Exit();
}
