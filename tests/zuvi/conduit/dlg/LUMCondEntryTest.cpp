// The conduit's entries in this 8-bit process: the results of the checks in
// their order, the application object the first entry makes, and "Change
// HotSync Action" answered through the modal seam.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/zuvi/conduit/LUMConduitTestRoot.h"
#include "zuvi/conduit/DlgAction.h"
#include "zuvi/conduit/LUMCondEntry.h"

using namespace qlxui;

namespace {

// Calls the conduit's entries directly in the test process and compares their result codes, output
// bytes and written choices with tables of cases. For the dialog tests a ModalAnswer is set up
// before the entry is called, since the entry returns after the dialog has ended; its callback
// gets the dialog's window, reads the state, and clicks buttons that Control finds by their exact
// text. The argument block then shows what the click wrote. Unwritten fields are recognised by
// marker values such as 0x77 or 0x55 put there beforehand. The last tests open the conduit against
// a scripted handheld and read its logs and calls.
class ConduitEntry : public UiTest {};

// Carries the wanted text in and the window out through the single LPARAM of EnumChildWindows. The
// window stays null when no child matches.
struct Found {
    std::string tText;
    HWND hWnd = nullptr;
};

// Compares the whole text, so ampersands and the spaces in "  Ok  " count. Returning FALSE ends
// the enumeration, which makes the first match the result.
BOOL CALLBACK FindText(HWND hWnd, LPARAM lParam)
{
    auto& r = *reinterpret_cast<Found*>(lParam);
    // Zeroed, so a window whose text can't be read compares as empty. Text of 256 characters or
    // more is cut and can't match its full form.
    char a[256] = {};
    ::GetWindowTextA(hWnd, a, sizeof(a));
    if (r.tText == a) {
        r.hWnd = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The dialog's control with the text.
HWND Control(HWND hDialog, const char* pText)
{
    Found f{pText};
    ::EnumChildWindows(hDialog, &FindText, reinterpret_cast<LPARAM>(&f));
    return f.hWnd;
}

// The index here is what the case tables use as preselection and choice; it is not the action's
// number. Indexes 0, 1, 2 and 3 stand for actions 0, 3, 2 and 6. The ampersands belong to the
// window text and keep these buttons apart from plain labels with the same words.
const char* const kRadios[] = {"&Synchronize the Files", "&Desktop Overwrites Handheld",
                               "H&andheld Overwrites Desktop", "Do &Nothing"};

// Which radio button is checked, -1 for none.
int Checked(HWND hDialog)
{
    for (int i = 0; i < 4; i++)
        if (::SendMessageA(Control(hDialog, kRadios[i]), BM_GETCHECK, 0, 0) == BST_CHECKED)
            return i;
    return -1;
}

// The dialog's picture as the screen shows it, for a look at its layout.
void Picture(HWND hDialog, const char* pPng)
{
    RECT r{};
    ::GetWindowRect(hDialog, &r);
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    // The pixels are copied from the screen itself, so the dialog is redrawn at once before the
    // copy; otherwise unpainted parts would be in the picture.
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
    // The bitmap that was in the context is kept to be selected back, because GetDIBits needs the
    // new bitmap out of any device context.
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::RedrawWindow(hDialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::BitBlt(hMemory, 0, 0, cx, cy, hScreen, r.left, r.top, SRCCOPY);
    ::SelectObject(hMemory, hOld);
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), cx, cy, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // A bitmap row is padded to a multiple of four bytes. A width of 5 needs 15 bytes: 15 + 3 =
    // 18, and clearing the two low bits gives 16.
    std::string tPixels(((static_cast<size_t>(cx) * 3 + 3) & ~size_t{3}) * static_cast<size_t>(cy), '\0');
    ::GetDIBits(hMemory, hBitmap, 0, static_cast<UINT>(cy), tPixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                DIB_RGB_COLORS);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    // 0x4D42 is "BM" in little-endian order. The pixels start after both headers, 14 + 40 = 54
    // bytes into the file.
    BITMAPFILEHEADER file{0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    file.bfSize = static_cast<DWORD>(file.bfOffBits + tPixels.size());
    std::string tBytes(reinterpret_cast<const char*>(&file), sizeof(file));
    tBytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    QLXTestWriteFile("conduit_action.bmp", tBytes + tPixels);
    QLXTestPngFromBitmap("conduit_action.bmp", pPng);
}

// Makes a block that passes the version and size checks; tests spoil single fields of it
// afterwards. The dialog's two output fields get 0x77, which is no action the tests expect, so a
// cancelled dialog can be told from one that wrote 0.
CfgConduitInfoType Block(DWORD dwCreator, DWORD dwPermanent, DWORD dwTemporary)
{
    CfgConduitInfoType info;
    std::memset(&info, 0, sizeof(info));
    info.dwVersion = 1;
    info.dwSize = sizeof(info);
    info.dwCreatorId = dwCreator;
    std::strcpy(info.szUser, "Ann");
    info.syncPermanent = dwPermanent;
    info.syncTemporary = dwTemporary;
    info.syncNew = 0x77;
    info.syncPref = 0x77;
    return info;
}

TEST_F(ConduitEntry, TheFirstEntryMakesTheApplicationObjectAndLaterOnesNone)
{
    // The global pointer is set aside and cleared, so that the first entry called finds no
    // application object and has to make one.
    QLXApp* pKept = pQLXApp;
    pQLXApp = nullptr;
    EXPECT_EQ(0x100u, lumcondGetConduitVersion());
    QLXApp* pMade = pQLXApp;
    ASSERT_NE(nullptr, pMade);
    EXPECT_STREQ("LUMTRAK Conduit", pMade->Title());
    EXPECT_EQ(1, lumcondSubscriptionSupported());
    // Filled with x to show what is written. A length of 5 leaves room for four characters and the
    // terminator, hence "LUMT".
    char aName[8] = "xxxxxxx";
    EXPECT_EQ(0, lumcondGetConduitName(aName, 5));
    EXPECT_STREQ("LUMT", aName) << "ended inside the caller's length";
    EXPECT_EQ(pMade, pQLXApp);
    // The object made by the entry is deleted here, and the former pointer goes back for whatever
    // runs later in this process.
    delete pMade;
    pQLXApp = pKept;
}

TEST_F(ConduitEntry, GetConduitInfoChecksInTheirOrder)
{
    ConduitRequestInfoType request{};
    request.dwVersion = 1;
    request.dwSize = 80;
    // A copy that differs from the accepted request in one field, so the refusal can come from
    // that field alone. The copy with size 79 works the same way.
    ConduitRequestInfoType version2 = request;
    version2.dwVersion = 2;
    ConduitRequestInfoType size79 = request;
    size79.dwSize = 79;
    struct Case {
        long iInfo;
        void* pRequest;
        DWORD dwSize;
        long iResult;
        std::string sOut;  // the output's bytes afterwards
    };
    const std::string sUntouched(20, 'x');
    const DWORD dwKit = 0x10000000, dwZero = 0;
    // Info 0 needs a request and cuts the name to the buffer: with 8 bytes, "LUMTRAK" and its
    // terminator fit and the other 12 bytes stay x. Infos 1 and 2 need four bytes of room and
    // answer 4211 for two; info 2 does without a request. Info 3 is unknown and gives 4208.
    // Refused calls leave the output untouched.
    const std::vector<Case> vCases = {
        {0, nullptr, 20, 4212, sUntouched},
        {0, &version2, 20, 4213, sUntouched},
        {0, &size79, 20, 4213, sUntouched},
        {0, &request, 20, 0, std::string("LUMTRAK Conduit\0xxxx", 20)},
        {0, &request, 8, 0, std::string("LUMTRAK\0", 8) + std::string(12, 'x')},
        {1, &request, 2, 4211, sUntouched},
        {1, &request, 4, 0, std::string(reinterpret_cast<const char*>(&dwKit), 4) + std::string(16, 'x')},
        {2, nullptr, 2, 4211, sUntouched},
        {2, nullptr, 4, 0, std::string(reinterpret_cast<const char*>(&dwZero), 4) + std::string(16, 'x')},
        {3, &request, 4, 4208, sUntouched},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(std::to_string(c.iInfo) + " " + std::to_string(c.dwSize));
        std::string sOut(20, 'x');
        // A copy goes in by address, so that a changed size would show against the table's value.
        DWORD dwSize = c.dwSize;
        EXPECT_EQ(c.iResult, lumcondGetConduitInfo(c.iInfo, c.pRequest, sOut.data(), &dwSize));
        EXPECT_EQ(c.sOut, sOut);
        EXPECT_EQ(c.dwSize, dwSize) << "the size is never changed";
    }
}

TEST_F(ConduitEntry, CfgConduitRefusesWrongArgumentsBeforeItShowsTheDialog)
{
    struct Case {
        long iType;
        bool bArgs;
        bool bSize;
        DWORD dwSize;
        DWORD dwVersion;
        DWORD dwBlockSize;
        long iResult;
    };
    // The third case has a wrong type, version and both sizes, yet expects 4217: the type is
    // checked before the others. The two 4218 cases differ in which size is 351, the one passed
    // beside the block or the one inside it.
    const Case vCases[] = {
        {0, false, true, 352, 1, 352, 4212}, {0, true, false, 352, 1, 352, 4216}, {1, true, true, 351, 2, 351, 4217},
        {0, true, true, 351, 1, 352, 4218},  {0, true, true, 352, 2, 352, 4219},  {0, true, true, 352, 1, 351, 4218},
    };
    int iShown = 0;
    // Should a dialog come up after all, it is counted and closed, so that a failing check ends in
    // an error and not in a test that waits for a user.
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ++iShown;
        ::PostMessageA(hWnd, WM_CLOSE, 0, 0);
    });
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.iResult);
        CfgConduitInfoType info = Block(0x4C554D2A, 0, 0);
        info.dwVersion = c.dwVersion;
        info.dwSize = c.dwBlockSize;
        // Kept to compare byte by byte: a refused call must not write to the caller's block.
        const CfgConduitInfoType before = info;
        DWORD dwSize = c.dwSize;
        EXPECT_EQ(c.iResult, lumcondCfgConduit(c.iType, c.bArgs ? &info : nullptr, c.bSize ? &dwSize : nullptr));
        EXPECT_EQ(0, std::memcmp(&before, &info, sizeof(info)));
    }
    EXPECT_EQ(0, iShown);
}

TEST_F(ConduitEntry, TheActionDialogPreselectsTheNextActionAndWritesTheChoice)
{
    struct Case {
        DWORD dwCreator;
        DWORD dwTemporary;
        int iPreselected;
        // An index into kRadios, as is the choice below.
        int iChoice;     // a radio button to press, -1 none
        bool bDefault;   // press "Se&t as Default"
        bool bOk;        // "  Ok  ", else "Cancel"
        DWORD dwNew;
        DWORD dwPref;
    };
    // In the first case action 3 preselects radio 1, then radio 3 and the default button give
    // action 6 with preference 1. Plain Ok gives preference 2. Action 1 preselects the same radio
    // as 0 and is written back as 0, and 7 lands on "Do Nothing". In the last case Cancel keeps
    // both 0x77 marks although a radio and the default button were pressed before it.
    const Case vCases[] = {
        {0x4C554D2A, 3, 1, 3, true, true, 6, 1},   {0x4C554D2A, 1, 0, -1, false, true, 0, 2},
        {0, 2, 2, 1, false, true, 3, 2},           {0, 7, 3, 2, true, true, 2, 1},
        {0x4C554D2A, 0, 0, 3, true, false, 0x77, 0x77},
    };
    bool bPicture = false;
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.dwTemporary);
        CfgConduitInfoType info = Block(c.dwCreator, 2, c.dwTemporary);
        std::string tTitle, tGroup;
        // Checked never returns -2, so a dialog that did not appear can't pass for one without a
        // selection.
        int iPreselected = -2;
        bool bHasCurrent = false;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            char a[128] = {};
            ::GetWindowTextA(hWnd, a, sizeof(a));
            tTitle = a;
            // Read before the clicks below, which change the selection.
            iPreselected = Checked(hWnd);
            // The current settings name the permanent action, 2 in every block here. Without an
            // ampersand the text can't match the radio button of the same words. With creator 0
            // this part must be missing.
            bHasCurrent = Control(hWnd, "Ann's CurrentSettings") != nullptr &&
                          Control(hWnd, "Handheld Overwrites Desktop") != nullptr;
            ASSERT_NE(nullptr, Control(hWnd, "HotSync Action for LUMTRAK"));
            RECT rGroup{}, rOk{};
            ::GetWindowRect(Control(hWnd, "HotSync Action for LUMTRAK"), &rGroup);
            ::GetWindowRect(Control(hWnd, "  Ok  "), &rOk);
            EXPECT_EQ(rGroup.top, rOk.top) << "the buttons begin at the action group's row";
            // One picture is enough, taken of the first case that shows the current settings and
            // before its buttons are pressed.
            if (c.dwCreator != 0 && !bPicture) {
                bPicture = true;
                Picture(hWnd, "conduit_action.png");
            }
            if (c.iChoice >= 0)
                ::SendMessageA(Control(hWnd, kRadios[c.iChoice]), BM_CLICK, 0, 0);
            if (c.bDefault)
                ::SendMessageA(Control(hWnd, "Se&t as Default"), BM_CLICK, 0, 0);
            ::SendMessageA(Control(hWnd, c.bOk ? "  Ok  " : "Cancel"), BM_CLICK, 0, 0);
        });
        DWORD dwSize = sizeof(info);
        EXPECT_EQ(0, lumcondCfgConduit(0, &info, &dwSize));
        EXPECT_EQ("Change HotSync Action", tTitle);
        EXPECT_EQ(c.iPreselected, iPreselected);
        EXPECT_EQ(c.dwCreator != 0, bHasCurrent);
        EXPECT_EQ(c.dwNew, info.syncNew);
        EXPECT_EQ(c.dwPref, info.syncPref);
    }
    EXPECT_TRUE(bPicture);
}

TEST_F(ConduitEntry, ConfigureConduitShowsTheDialogOnTheOlderPreference)
{
    struct Case {
        DWORD dwType;
        int iPreselected;
        int iChoice;
        bool bOk;
        DWORD dwType2;
        DWORD dwPref;
    };
    // Type 2 preselects radio 2; pressing radio 0 and Ok writes type 0 and preference 2. In the
    // second case radio 0 is pressed too, but Cancel keeps type 3 and the 0x55 mark.
    const Case vCases[] = {{2, 2, 0, true, 0, 2}, {3, 1, 0, false, 3, 0x55}};
    for (const Case& c : vCases) {
        CSyncPreference preference;
        std::memset(&preference, 0, sizeof(preference));
        preference.m_SyncType = c.dwType;
        preference.m_SyncPref = 0x55;
        int iPreselected = -2;
        // Starts as true, so the check for false below also proves that the callback ran.
        bool bCurrent = true;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            iPreselected = Checked(hWnd);
            bCurrent = Control(hWnd, "Default HotSync Action:") != nullptr;
            ::SendMessageA(Control(hWnd, kRadios[c.iChoice]), BM_CLICK, 0, 0);
            ::SendMessageA(Control(hWnd, c.bOk ? "  Ok  " : "Cancel"), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(0, lumcondConfigureConduit(preference));
        EXPECT_EQ(c.iPreselected, iPreselected);
        EXPECT_FALSE(bCurrent);
        EXPECT_EQ(c.dwType2, preference.m_SyncType);
        EXPECT_EQ(c.dwPref, preference.m_SyncPref);
    }
}

TEST(ConduitOpen, OpenConduitRegistersRunsAndUnregistersOrAnswersWhyNot)
{
    HandheldRoot root;
    QLXTestBoxes boxes;
    // The folder is copied without its terminator; the zeroed structure supplies it, so the folder
    // must be shorter than m_PathName.
    auto properties = [&](const std::string& tFolder) {
        CSyncProperties p;
        std::memset(&p, 0, sizeof(p));
        p.m_SyncType = 6;
        std::memcpy(p.m_PathName, tFolder.data(), tFolder.size());
        return p;
    };
    // a refused registration is the answer; nothing runs, nothing is logged
    root.Script({"[QLXSyncRegisterConduit]", "1=result 0x4005"});
    CSyncProperties p = properties(root.Folder());
    EXPECT_EQ(0x4005, lumcondOpenConduit(nullptr, p));
    EXPECT_EQ("", root.ConduitLog());
    // A registration that was refused must not be given back.
    EXPECT_EQ(std::string::npos, root.Calls().find("QLXSyncUnregisterConduit"));
    root.Script({});

    // the conduit's log cannot be opened: said in the HotSync log, unregistered, -1
    CSyncProperties pMissing = properties(root.Folder() + "missing\\");
    EXPECT_EQ(-1, lumcondOpenConduit(nullptr, pMissing));
    EXPECT_NE(std::string::npos, root.HotSyncLog().find("Failure LUMTRAK Error: ")) << root.HotSyncLog();
    EXPECT_NE(std::string::npos, root.HotSyncLog().find("XHotSync.log")) << root.HotSyncLog();
    // The call log grows through the whole test: one unregistration after this failure, two after
    // the run that follows.
    EXPECT_EQ(1u, Count(root.Calls(), "QLXSyncUnregisterConduit"));
    EXPECT_EQ(0u, lumcondSyncHandle());

    // a synchronisation: its log, the handle given back
    EXPECT_EQ(0, lumcondOpenConduit(nullptr, p));
    EXPECT_NE(std::string::npos, root.ConduitLog().find("OK LUMTRAK\r\n"));
    EXPECT_EQ(2u, Count(root.Calls(), "QLXSyncUnregisterConduit"));
    EXPECT_EQ(0u, lumcondSyncHandle());
    EXPECT_EQ(0u, boxes.Count());
}

// Actions 0 and 1 share a name, and 4, which no radio button yields, falls to "Do Nothing".
TEST(ConduitActionNames, EachActionHasItsName)
{
    EXPECT_STREQ("Synchronize the Files", lumcondActionName(0));
    EXPECT_STREQ("Synchronize the Files", lumcondActionName(1));
    EXPECT_STREQ("Handheld Overwrites Desktop", lumcondActionName(2));
    EXPECT_STREQ("Desktop Overwrites Handheld", lumcondActionName(3));
    EXPECT_STREQ("Do Nothing", lumcondActionName(6));
    EXPECT_STREQ("Do Nothing", lumcondActionName(4));
}

} // namespace
