/*
 * Checks that the files of a Send To folder become a submenu and that picking an entry by name
 * delivers a file to its target. The fixture points the folder and the mail library at test
 * copies, and two environment variables tell the library where to log and which step to fail. A
 * test then builds the menu or calls QLXSendToFile or QLXSendMail directly, and compares the log
 * text and the recorded message boxes with what it expects. Folder, library and variables are
 * process-wide, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXSendTo.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/support/QLXTestSupport.h"

namespace qlxui {
namespace qlx_send_to_test {

void Handler(QLXMenuItem*) {}

// Five names of which four become entries: desktop.ini is left out. An entry's name ends at the
// first dot, so Backup.v2.lnk shows as "Backup", not "Backup.v2".
const TCHAR* const kSendTo[] = {TEXT("desktop.ini"), TEXT("Mail Recipient.MAPIMail"), TEXT("Notes.lnk"),
                                TEXT("Backup.v2.lnk"), TEXT("Compressed (zipped) Folder.ZFSendToTarget")};

// A Send To folder of our own (a copy of the fixture, so a test may change it)
// and the stand-in mail library recording into a file of the folder.
class SendToTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        for (const TCHAR* p : kSendTo)
            ASSERT_TRUE(CopyFile(QLXTestFixture((QLXString(TEXT("framework/ui/fixtures/sendto/")) + p).c_str()).c_str(),
                                 (sendTo / p).c_str(), FALSE));
        // The setter returns the folder in force before, which TearDown hands back to it.
        tOldFolder = QLXSendToFolderSet(sendTo.Path().c_str());
        TCHAR a[MAX_PATH];
        GetModuleFileName(nullptr, a, MAX_PATH);
        // The library is looked for in a mapi32 folder beside the test executable, so the result
        // doesn't depend on the current directory.
        tOldLibrary = QLXSendMailLibrarySet(
            (QLXWinFile::RemoveLastFileName(a) + TEXT("\\mapi32\\QLXMAPI32.DLL")).c_str());
        tLog = work / TEXT("mapi.log");
        SetEnvironmentVariable(TEXT("QLX_MAPI_LOG"), tLog.c_str());
        // A null value removes the variable, so a failure mode set earlier in the process cannot
        // leak into this test.
        SetEnvironmentVariable(TEXT("QLX_MAPI_FAIL"), nullptr);
    }
    void TearDown() override
    {
        SetEnvironmentVariable(TEXT("QLX_MAPI_LOG"), nullptr);
        SetEnvironmentVariable(TEXT("QLX_MAPI_FAIL"), nullptr);
        QLXSendToFolderSet(tOldFolder.c_str());
        QLXSendMailLibrarySet(tOldLibrary.c_str());
        UiTest::TearDown();
    }
    // Hands over what the library has logged since the last call and deletes the file, so each
    // case sees its own calls alone. No file means no call was made and gives an empty string.
    std::string Calls()
    {
        std::string s = QLXTestFileExists(tLog) ? QLXTestReadFile(tLog) : std::string();
        DeleteFile(tLog.c_str());
        return s;
    }

    QLXTestTempDir sendTo, work;
    QLXString tOldFolder, tOldLibrary, tLog;
};

} // namespace qlx_send_to_test

using namespace qlx_send_to_test;

TEST_F(SendToTest, SubmenuMirrorsTheFolder)
{
    QLXMenu menu(true, true);
    QLXMenu* pPopup = QLXAddSendTo(&menu, &Handler);
    // A popup other than the menu itself means a submenu was added; with nothing to show, the same
    // function returns the menu it was given.
    ASSERT_NE(&menu, pPopup);
    ASSERT_EQ(1u, menu.Count());
    EXPECT_EQ(QLXString(TEXT("Send To")), QLXString(menu.MenuItem(0)->Name()));
    EXPECT_EQ(QLXString(TEXT("Send to Course Files to a Destination")), QLXString(menu.MenuItem(0)->Help()));
    std::vector<QLXString> vNames, vHelp;
    for (size_t i = 0; i < pPopup->Count(); ++i) {
        vNames.push_back(pPopup->MenuItem(i)->Name());
        vHelp.push_back(pPopup->MenuItem(i)->Help());
        EXPECT_EQ(&Handler, pPopup->MenuItem(i)->Callback());
    }
    // Sorting makes the result independent of the order in which the folder is read. Names and
    // help are sorted apart, yet "Send To Backup" still comes first, because the help texts share
    // their prefix.
    std::sort(vNames.begin(), vNames.end());
    std::sort(vHelp.begin(), vHelp.end());
    EXPECT_EQ((std::vector<QLXString>{TEXT("Backup"), TEXT("Compressed (zipped) Folder"), TEXT("Mail Recipient"),
                                      TEXT("Notes")}),
              vNames);
    EXPECT_EQ(QLXString(TEXT("Send To Backup")), vHelp[0]);

    // An empty or missing folder adds nothing.
    QLXTestTempDir empty;
    // The two ways to have no targets: a folder that exists without files, and a path that doesn't
    // exist.
    for (const QLXString& tFolder : {empty.Path(), empty / TEXT("none")}) {
        QLXSendToFolderSet(tFolder.c_str());
        QLXMenu other(true, true);
        EXPECT_EQ(&other, QLXAddSendTo(&other, &Handler));
        EXPECT_EQ(0u, other.Count());
    }
}

TEST_F(SendToTest, MailRecipientReachesTheMailLibrary)
{
    const QLXString tCourse = work / TEXT("Course 2027.lum");
    QLXTestWriteFile(tCourse, "course");
    const std::string sPath = QLXTestNarrow(tCourse);
    const std::string sLogon = "logon profile=(null) password=(null) flags=1\n";
    // The library gets the full path plus the bare file name, and reports whether it could open
    // the file. The space in the name checks that neither is cut there.
    const std::string sSend = "send session=20816 flags=8 files=1 position=-1 path=" + sPath +
                              " name=Course 2027.lum readable=yes\n";
    const std::string sLogoff = "logoff session=20816\n";
    struct Case {
        const TCHAR* pEntry;
        const TCHAR* pFail;
        std::string sCalls;
        const TCHAR* pBox; // the one error shown, or none
    };
    // The first three rows show that the entry is found whatever its case. A cancelled send shows
    // no box. A failed logon stops before send and logoff, as there is no session to close; a
    // failed send still logs off.
    const Case cases[] = {
        {TEXT("Mail Recipient"), nullptr, sLogon + sSend + sLogoff, nullptr},
        {TEXT("mail recipient"), nullptr, sLogon + sSend + sLogoff, nullptr},
        {TEXT("MAIL RECIPIENT"), nullptr, sLogon + sSend + sLogoff, nullptr},
        {TEXT("Mail Recipient"), TEXT("cancel"), sLogon + sSend + sLogoff, nullptr},
        {TEXT("Mail Recipient"), TEXT("logon"), sLogon, TEXT("Unable to log on to mail: 3")},
        {TEXT("Mail Recipient"), TEXT("send"), sLogon + sSend + sLogoff, TEXT("Unable to send mail: 2")},
        {TEXT("Mail Recipient"), TEXT("logoff"), sLogon + sSend + sLogoff, TEXT("Unable to log off from mail: 2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << QLXTestNarrow(c.pEntry) << " " << (c.pFail ? QLXTestNarrow(c.pFail) : "-"));
        SetEnvironmentVariable(TEXT("QLX_MAPI_FAIL"), c.pFail);
        // A recorder made anew for each case keeps one case's box from being counted in the next.
        QLXTestBoxes boxes;
        // No menu has been built in this test: the entry name alone is enough to find the target
        // in the folder.
        QLXSendToFile(c.pEntry, tCourse.c_str());
        EXPECT_EQ(c.sCalls, Calls());
        if (c.pBox) {
            ASSERT_EQ(1u, boxes.Count());
            EXPECT_EQ(QLXString(c.pBox), boxes.Shown()[0].tText);
        } else {
            EXPECT_EQ(0u, boxes.Count());
        }
    }
}

#ifdef UNICODE
TEST_F(SendToTest, MailGetsAPathItCanOpen)
{
    // A name outside the 8-bit code page reaches the library by its short form.
    const QLXString tCourse = work / L"\x0416\x0443\x0440\x043d\x0430\x043b.lum";
    QLXTestWriteFile(tCourse, "course");
    // Calls the mail step directly, without going through a folder entry. The test needs wide
    // strings, as the Cyrillic name has no form in a narrow build's literals.
    QLXSendMail(tCourse.c_str());
    const std::string s = Calls();
    EXPECT_NE(std::string::npos, s.find("readable=yes")) << s;
}
#endif

TEST_F(SendToTest, ATargetDeletedAfterTheMenuWasBuilt)
{
    QLXMenu menu(true, true);
    QLXAddSendTo(&menu, &Handler);
    // Deletes the copy in the temporary folder; the fixture file is untouched.
    ASSERT_TRUE(DeleteFile((sendTo / TEXT("Notes.lnk")).c_str()));
    const QLXString tCourse = work / TEXT("course.lum");
    QLXTestWriteFile(tCourse, "course");
    QLXTestBoxes boxes;
    QLXSendToFile(TEXT("Notes"), tCourse.c_str());
    ASSERT_EQ(1u, boxes.Count());
    // The target is looked up again at send time, so the missing file gives one box naming both
    // the course and the target rather than a silent loss.
    EXPECT_EQ(TEXT("Unable to send file: '") + tCourse + TEXT("', Target Not Found: 'Notes'"), boxes.Shown()[0].tText);
    EXPECT_EQ(std::string(), Calls());
}

} // namespace qlxui

namespace qlxui {

TEST_F(SendToTest, DropOnAFolderTarget)
{
    // A plain subfolder is a target too, and "archive" below finds it in spite of the case.
    ASSERT_TRUE(CreateDirectory((sendTo / TEXT("Archive")).c_str(), nullptr));
    const QLXString tCourse = work / TEXT("course.lum");
    QLXTestWriteFile(tCourse, "course");
    {
        QLXTestBoxes boxes;
        QLXSendToFile(TEXT("archive"), tCourse.c_str());
        EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? QLXTestNarrow(boxes.Shown()[0].tText) : "");
        // Windows copies the file into the folder; Wine's folder drop target
        // takes the drop and copies nothing.
        EXPECT_EQ(!QLXTestUnderWine(), QLXTestFileExists(sendTo / TEXT("Archive\\course.lum")))
            << (QLXTestUnderWine() ? "under Wine nothing arrives" : "on Windows the course arrives");
    }
    {
        // A file at a drive's root is looked for in the root folder itself.
        QLXTestBoxes boxes;
        QLXSendToFile(TEXT("Archive"), TEXT("C:\\qlx-no-such-course.lum"));
        ASSERT_EQ(1u, boxes.Count());
        // The folder part must keep its backslash: "C:" alone would mean the current directory of
        // that drive, not its root.
        EXPECT_EQ(QLXString(TEXT("Unable to send file: 'C:\\qlx-no-such-course.lum', File Not Found: 'C:\\', "
                                 "'qlx-no-such-course.lum'")),
                  boxes.Shown()[0].tText);
    }
}

} // namespace qlxui
