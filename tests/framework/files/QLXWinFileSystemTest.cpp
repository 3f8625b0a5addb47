/*
 * Exercises the framework's file layer on real files in temporary folders: moving with retries,
 * copying, creating and deleting folder trees, naming, starting viewers, file times and locking.
 * The usual path is to set up a state on disk, call one operation, then check both the result and
 * what is left behind, including stray temporary files. Failures are compared as text of the form
 * location, a bar, then message, which QLXTestThrown yields, so a changed wording or error code
 * breaks a test. Progress steps, message boxes and log lines are captured through process-wide
 * hooks, which have to be put back before the next test. Several tests also change the current
 * directory or the registry and undo that themselves.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <winioctl.h>

#include <chrono>
#include <thread>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// Records what MoveRetry shows in the progress window.
struct ProgressSpy {
    // The state is static because the hook holds plain function pointers, which carry no object to
    // write to. Two spies alive at once would therefore share and reset each other's records.
    static inline int iShown = 0;
    static inline bool bCancelOffered = false;
    static inline QLXString tTitle;
    static inline std::vector<std::pair<int, int>> vSteps;
    static inline int iClosed = 0;
    static inline int iCancelAfter = -1;  // steps before the user presses Cancel; -1: never

    static void Show(const TCHAR* pTitle, bool bCancel)
    {
        ++iShown;
        tTitle = pTitle;
        bCancelOffered = bCancel;
    }
    static void Step(int iDone, int iTotal, const TCHAR*) { vSteps.emplace_back(iDone, iTotal); }
    // Ties cancelling to the number of recorded steps instead of to time. With iCancelAfter at 3
    // the answer is false after 0, 1 and 2 steps and true from the third on.
    static bool Cancelled() { return iCancelAfter >= 0 && static_cast<int>(vSteps.size()) >= iCancelAfter; }
    static void Close() { ++iClosed; }

    // Clears what an earlier test left in the static members, then installs the four callbacks and
    // keeps the hook that was there before. A spy has to exist before the MoveRetry call it is
    // meant to observe.
    ProgressSpy()
    {
        iShown = 0;
        bCancelOffered = false;
        tTitle.clear();
        vSteps.clear();
        iClosed = 0;
        // Resets the limit too, so a test that wants a cancel has to set iCancelAfter after
        // constructing the spy.
        iCancelAfter = -1;
        QLXFileProgressHook hook;
        hook.pShow = &Show;
        hook.pStep = &Step;
        hook.pCancelled = &Cancelled;
        hook.pClose = &Close;
        previous = QLXFileProgressHookSet(&hook);
    }
    // Puts the earlier hook back even when a failed ASSERT leaves the test early, so later tests
    // don't report into this spy.
    ~ProgressSpy() { QLXFileProgressHookSet(&previous); }
    QLXFileProgressHook previous;
};

void Write(const QLXString& tPath, const std::string& bytes)
{
    QLXTestWriteFile(tPath, bytes);
}

// Counts what the pattern * matches in the folder. Tests compare the count with the files they
// made themselves, so a temporary file left behind shows up as one too many.
int FilesIn(const QLXString& tFolder)
{
    QLXFileList list(QLXWinFile::PathSplice(tFolder, TEXT("*")).c_str(), false, true);
    return list.Rebuild();
}

// A junction (mount point) at tLink pointing at the folder tTarget.
bool MakeJunction(const QLXString& tLink, const QLXString& tTarget)
{
    // Refuses a name that already exists, so an existing folder is not turned into a link and the
    // cleanup below can only remove a folder created here.
    if (!::CreateDirectory(tLink.c_str(), nullptr))
        return false;
    // Windows gives out a handle to a folder only with the backup flag. The reparse flag makes the
    // handle refer to the folder itself, not to whatever a link there would lead to.
    HANDLE h = ::CreateFile(tLink.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // A mount point stores its target as an NT path, hence the prefix. The target has to be a full
    // path, since nothing here resolves a relative one.
    std::wstring tSubstitute = L"\\??\\";
    // Going through the unsigned type keeps a narrow character above 0x7F from being
    // sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (TCHAR c : tTarget)
        tSubstitute += static_cast<wchar_t>(static_cast<std::make_unsigned_t<TCHAR>>(c));
    std::wstring tPrint;
    // tag, data length, reserved; then offsets and lengths of the two names, the names with terminators
    std::vector<BYTE> data(8 + 8 + (tSubstitute.size() + 1 + tPrint.size() + 1) * 2);
    // Stores a 16-bit value low byte first, as the reparse buffer needs. Bits above the sixteenth
    // are dropped, so the names have to stay short enough for their byte counts to fit.
    auto put16 = [&](size_t at, size_t v) { data[at] = BYTE(v & 0xFF); data[at + 1] = BYTE(v >> 8); };
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    memcpy(data.data(), &tag, 4);
    // The data length leaves out the 8 bytes of tag, length and reserved field. For the target
    // C:\t the first name has 8 characters, so the buffer takes 16 + (8 + 1 + 0 + 1) * 2 = 36
    // bytes and 28 is stored here.
    put16(4, data.size() - 8);
    put16(8, 0);
    put16(10, tSubstitute.size() * 2);
    // Lengths leave the terminator out but the second offset steps over it. With an 8-character
    // first name the length is 16 and the print name starts at 18, both counted from the start of
    // the names.
    put16(12, (tSubstitute.size() + 1) * 2);
    put16(14, tPrint.size() * 2);
    memcpy(data.data() + 16, tSubstitute.c_str(), (tSubstitute.size() + 1) * 2);
    memcpy(data.data() + 16 + (tSubstitute.size() + 1) * 2, tPrint.c_str(), (tPrint.size() + 1) * 2);
    DWORD dwReturned = 0;
    BOOL bOk = ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()), nullptr, 0,
                                 &dwReturned, nullptr);
    // Saved at once because closing the handle and removing the folder can overwrite the last
    // error, and the caller prints it in its skip message.
    DWORD dwError = ::GetLastError();
    ::CloseHandle(h);
    // The folder was made before the link could be set, so a refusal has to take it away again or
    // an ordinary folder would stay in the tree.
    if (!bOk) {
        ::RemoveDirectory(tLink.c_str());
        ::SetLastError(dwError);
        return false;
    }
    // Checks the result on disk as well, so a system that accepts the request without producing a
    // reparse point counts as having no junctions.
    DWORD a = ::GetFileAttributes(tLink.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace

// With a limit of 0 seconds the move is attempted and given up at once: no window, no step, and
// both names on disk as they were.
TEST(QLXWinFileMoveRetry, ZeroSecondsTriesOnceWithoutAWindow)
{
    QLXTestTempDir dir;
    QLXString tSource = dir / TEXT("held.lum");
    QLXString tDestination = dir / TEXT("moved.lum");
    QLXWinFile holder;
    // Creates the source and keeps it open without sharing. As long as this holder lives, Windows
    // refuses to move the file, which is what forces the retry path in these tests.
    holder.Open(tSource.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ProgressSpy spy;
    // The message names the destination first, then the source, and carries no Windows code,
    // unlike the one from QLXWinFile::Move.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::MoveRetry()|Unable to move files: '")) + tDestination + TEXT("' <- '") +
                  tSource + TEXT("'"),
              QLXTestThrown([&] { QLXWinFile::MoveRetry(tDestination.c_str(), tSource.c_str(), 0); }));
    EXPECT_EQ(0, spy.iShown);
    EXPECT_TRUE(spy.vSteps.empty());
    EXPECT_TRUE(QLXWinFile::Exists(tSource.c_str()));
    EXPECT_FALSE(QLXWinFile::Exists(tDestination.c_str()));
}

// A limit in seconds turns into ten steps a second: 2 seconds give 20 steps, with a move attempted
// before the first step and after each one, 21 in all.
TEST(QLXWinFileMoveRetry, TwoSecondsTries21TimesShowingProgress)
{
    QLXTestTempDir dir;
    QLXString tSource = dir / TEXT("held.lum");
    QLXString tDestination = dir / TEXT("moved.lum");
    QLXWinFile holder;
    holder.Open(tSource.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ProgressSpy spy;
    // The steady clock is used because a change of the system time during the wait must not affect
    // the measured span.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_NE(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { QLXWinFile::MoveRetry(tDestination.c_str(), tSource.c_str(), 2); }));
    auto elapsed = std::chrono::steady_clock::now() - t0;
    // one first attempt and one after each of the 20 steps
    ASSERT_EQ(20u, spy.vSteps.size());
    // Steps are reported from 1 up to and including the total, so the last one is 20 of 20 and the
    // display ends full.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(std::make_pair(i + 1, 20), spy.vSteps[static_cast<size_t>(i)]);
    EXPECT_EQ(1, spy.iShown);
    // A wait with a fixed end offers no Cancel button; the open-ended wait further down does.
    EXPECT_FALSE(spy.bCancelOffered);
    EXPECT_EQ(QLXString(TEXT("Retry Access to File: ")) + tSource, spy.tTitle);
    EXPECT_EQ(1, spy.iClosed);
    // Twenty steps over 2 seconds are about 100 ms each. The bound is 1900 rather than 2000 ms to
    // allow for sleeps that wake slightly early.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
}

// A limit of -1 keeps retrying until the move works or the user cancels. Here the file is let go
// during the wait, and the call has to return without an error.
TEST(QLXWinFileMoveRetry, SucceedsOnceTheFileIsReleased)
{
    QLXTestTempDir dir;
    QLXString tSource = dir / TEXT("held.lum");
    QLXString tDestination = dir / TEXT("moved.lum");
    // Allocated on the heap so that the other thread can end the hold by deleting the object,
    // while this thread is inside MoveRetry.
    auto* pHolder = new QLXWinFile;
    pHolder->Open(tSource.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ProgressSpy spy;
    // The delay gives the first attempts time to fail; without it the move could succeed at once
    // and no window or step would be recorded.
    std::thread release([pHolder] {
        ::Sleep(350);
        delete pHolder;
    });
    QLXWinFile::MoveRetry(tDestination.c_str(), tSource.c_str(), -1);
    // Joined before the assertions because an ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the process.
    release.join();
    EXPECT_TRUE(QLXWinFile::Exists(tDestination.c_str()));
    EXPECT_FALSE(QLXWinFile::Exists(tSource.c_str()));
    EXPECT_EQ(1, spy.iShown);
    EXPECT_TRUE(spy.bCancelOffered);
    EXPECT_EQ(1, spy.iClosed);
    ASSERT_FALSE(spy.vSteps.empty());
    // The open-ended wait still passes a total, 150. Just the first step is checked, since how
    // many follow depends on timing.
    EXPECT_EQ(150, spy.vSteps[0].second);
}

// The holder stays open for the whole test, so cancelling is the sole way out of this wait.
TEST(QLXWinFileMoveRetry, OpenEndedWaitEndsWhenCancelled)
{
    QLXTestTempDir dir;
    QLXString tSource = dir / TEXT("held.lum");
    QLXString tDestination = dir / TEXT("moved.lum");
    QLXWinFile holder;
    holder.Open(tSource.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ProgressSpy spy;
    spy.iCancelAfter = 3;
    // Cancelling throws the same text as running out of time, so a caller can't tell the two apart
    // by the message.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::MoveRetry()|Unable to move files: '")) + tDestination + TEXT("' <- '") +
                  tSource + TEXT("'"),
              QLXTestThrown([&] { QLXWinFile::MoveRetry(tDestination.c_str(), tSource.c_str(), -1); }));
    // The cancel is noticed after the step that triggers it: the third step is recorded, and no
    // fourth follows.
    EXPECT_EQ(3u, spy.vSteps.size());
    EXPECT_EQ(1, spy.iClosed);
}

TEST(QLXWinFileCopy, ReplacesTheDestinationAndCopiesEveryByte)
{
    QLXTestTempDir dir;
    std::string big(200000, '\0');
    // The i / 251 term shifts the pattern so that it does not simply repeat every 256 bytes. Bytes
    // 0 and 65536 get 0 and 5 (65536 / 251 is 261, and 261 - 256 is 5), so swapped or repeated 64
    // KB blocks would be noticed.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 251);
    // The cases cover a long file, an empty one, a destination that does not exist yet, and a
    // source of exactly 65536 bytes.
    struct Case {
        std::string source;
        bool bDestinationExists;
    } cases[] = {{big, true}, {"", true}, {"short", false}, {std::string(65536, 'x'), true}};
    for (const Case& c : cases) {
        QLXString tSource = dir / TEXT("source.bin");
        QLXString tDestination = dir / TEXT("destination.bin");
        Write(tSource, c.source);
        // The old destination is 300000 bytes, longer than any of the sources, so a copy that
        // overwrote without replacing would leave a tail of 'o'. The other branch deletes the file
        // because the cases share one folder and its names.
        if (c.bDestinationExists)
            Write(tDestination, std::string(300000, 'o'));
        else
            ::DeleteFile(tDestination.c_str());
        QLXWinFile::FileCopy(tDestination.c_str(), tSource.c_str());
        EXPECT_EQ(c.source, QLXTestReadFile(tDestination));
        EXPECT_EQ(c.source, QLXTestReadFile(tSource));
        // Two entries are the source and the destination; a third would be a temporary file of the
        // copy.
        EXPECT_EQ(2, FilesIn(dir.Path())) << "a temporary file was left behind";
    }
}

// Covers three refusals: a source that is not there, a copy onto itself, and a destination folder
// that is not there. The existing content has to survive the first two.
TEST(QLXWinFileCopy, FailuresLeaveTheDestinationAlone)
{
    QLXTestTempDir dir;
    QLXString tDestination = dir / TEXT("destination.txt");
    QLXString tSource = dir / TEXT("missing.txt");
    Write(tDestination, "keep me");
    QLXString t = QLXTestThrown([&] { QLXWinFile::FileCopy(tDestination.c_str(), tSource.c_str()); });
    // The numbers are the Windows code, the access, the creation mode and the attributes.
    // GENERIC_READ is 0x80000000, which prints as -2147483648 when formatted as a signed number; 3
    // is OPEN_EXISTING and 128 FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::Open()|Unable to create file: ")) + tSource + TEXT(", 2, -2147483648,3,128"), t);
    EXPECT_EQ("keep me", QLXTestReadFile(tDestination));
    EXPECT_EQ(1, FilesIn(dir.Path()));

    // the same file under another spelling
    QLXString tOther = dir.Path() + TEXT("/./DESTINATION.TXT");
    t = QLXTestThrown([&] { QLXWinFile::FileCopy(tOther.c_str(), tDestination.c_str()); });
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::FileCopy()|Unable to copy file onto itself: '")) + tOther + TEXT("' <- '") +
                  tDestination + TEXT("'"),
              t);
    EXPECT_EQ("keep me", QLXTestReadFile(tDestination));

    // a destination folder that does not exist
    QLXString tNowhere = dir / TEXT("no\\such\\folder.txt");
    t = QLXTestThrown([&] { QLXWinFile::FileCopy(tNowhere.c_str(), tDestination.c_str()); });
    // Windows answers 3 (path not found), Wine 267 (not a folder)
    QLXString tPrefix = TEXT("QLXWinFile::TempFileNameInPath()|Unable to get temporary file: ");
    // The error comes from TempFileNameInPath, which shows that the copy asks for its temporary
    // file in the destination's folder.
    EXPECT_EQ(tPrefix, t.substr(0, tPrefix.size()));
    EXPECT_EQ(1, FilesIn(dir.Path()));
}

// CreateDirectoryPath makes every folder up to the last separator and takes what follows as a file
// name. A path meant as folders throughout therefore has to end in a separator.
TEST(QLXWinFileFolders, CreateDirectoryPath)
{
    QLXTestTempDir dir;
    QLXWinFile::CreateDirectoryPath((dir / TEXT("a\\b\\c\\")).c_str());
    EXPECT_TRUE(QLXWinFile::IsDirectory((dir / TEXT("a\\b\\c")).c_str()));
    // a trailing name is not a folder
    QLXWinFile::CreateDirectoryPath((dir / TEXT("x/y/file.txt")).c_str());
    EXPECT_TRUE(QLXWinFile::IsDirectory((dir / TEXT("x\\y")).c_str()));
    EXPECT_FALSE(QLXWinFile::Exists((dir / TEXT("x\\y\\file.txt")).c_str()));
    // existing folders are passed over
    QLXWinFile::CreateDirectoryPath((dir / TEXT("a\\b\\c\\d\\")).c_str());
    EXPECT_TRUE(QLXWinFile::IsDirectory((dir / TEXT("a\\b\\c\\d")).c_str()));
    // Without the strict flag an existing folder is accepted silently; 183 in the strict cases
    // below is Windows' code for a name that already exists.
    QLXWinFile::CreateDirectory((dir / TEXT("a")).c_str());

    // strict: the first existing folder throws, so does the final one named again with its separator
    QLXString tExisting = dir / TEXT("a");
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::CreateDirectory()|Unable to create directory: ")) + tExisting + TEXT(", 183"),
              QLXTestThrown([&] { QLXWinFile::CreateDirectory(tExisting.c_str(), true); }));
    // The current directory belongs to the whole process, so it is saved here and restored below.
    // Relative paths are needed because the first folder of an absolute one already exists, which
    // strict mode rejects.
    QLXString tSaved = QLXWinFile::CurrentDirectoryGet();
    QLXWinFile::CurrentDirectorySet(dir.Path().c_str());
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::CreateDirectory()|Unable to create directory: n\\m\\, 183")),
              QLXTestThrown([&] { QLXWinFile::CreateDirectoryPath(TEXT("n\\m\\"), true); }));
    // Here n is left over from the call before, so the very first step throws and n\o is not
    // created.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::CreateDirectory()|Unable to create directory: n, 183")),
              QLXTestThrown([&] { QLXWinFile::CreateDirectoryPath(TEXT("n\\o\\"), true); }));
    QLXWinFile::CurrentDirectorySet(tSaved.c_str());
    EXPECT_TRUE(QLXWinFile::IsDirectory((dir / TEXT("n\\m")).c_str()));
    EXPECT_FALSE(QLXWinFile::IsDirectory((dir / TEXT("n\\o")).c_str()));
    // an absolute path in strict mode stops at its first existing folder
    EXPECT_NE(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { QLXWinFile::CreateDirectoryPath((dir / TEXT("p\\")).c_str(), true); }));

    // CreateDirectory makes a single level. A parent that is not there gives code 3, path not
    // found, and throws without the strict flag too.
    QLXString tDeep = dir / TEXT("missing\\deeper");
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::CreateDirectory()|Unable to create directory: ")) + tDeep + TEXT(", 3"),
              QLXTestThrown([&] { QLXWinFile::CreateDirectory(tDeep.c_str()); }));
}

// The tree has files on three levels and one empty folder, because Windows removes a folder only
// once it is empty and the deletion has to work from the inside out.
TEST(QLXWinFileFolders, DeleteDirectoryRemovesTheTree)
{
    QLXTestTempDir dir;
    QLXString tTree = dir / TEXT("tree");
    QLXWinFile::CreateDirectoryPath((tTree + TEXT("\\a\\b\\")).c_str());
    QLXWinFile::CreateDirectoryPath((tTree + TEXT("\\empty\\")).c_str());
    Write(tTree + TEXT("\\top.txt"), "1");
    Write(tTree + TEXT("\\a\\mid.txt"), "2");
    Write(tTree + TEXT("\\a\\b\\deep.txt"), "3");
    QLXWinFile::DeleteDirectory(tTree.c_str());
    EXPECT_FALSE(QLXWinFile::Exists(tTree.c_str()));
    // Deleting a tree that is already gone is an error, code 2, not a silent success.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::DeleteDirectory()|Unable to delete directory: 2, '")) + tTree + TEXT("'"),
              QLXTestThrown([&] { QLXWinFile::DeleteDirectory(tTree.c_str()); }));
}

// A junction inside the tree looks like a folder, but following it would delete files elsewhere.
// The link itself has to go while the file behind it stays.
TEST(QLXWinFileFolders, DeleteDirectoryRemovesAJunctionNotItsTarget)
{
    QLXTestTempDir dir;
    QLXString tOutside = dir / TEXT("outside");
    QLXString tTree = dir / TEXT("tree");
    QLXWinFile::CreateDirectory(tOutside.c_str());
    QLXWinFile::CreateDirectory(tTree.c_str());
    Write(tOutside + TEXT("\\precious.txt"), "keep");
    QLXString tLink = tTree + TEXT("\\link");
    if (!MakeJunction(tLink, tOutside))
        GTEST_SKIP() << "no junctions here: error " << ::GetLastError();
    // Proves that the link really leads to the outside folder; otherwise the file's survival would
    // say nothing about the deletion.
    ASSERT_EQ("keep", QLXTestReadFile(tLink + TEXT("\\precious.txt")));
    QLXWinFile::DeleteDirectory(tTree.c_str());
    EXPECT_FALSE(QLXWinFile::Exists(tTree.c_str()));
    EXPECT_EQ("keep", QLXTestReadFile(tOutside + TEXT("\\precious.txt")));
}

TEST(QLXWinFileFolders, NamesAndTemporaryFiles)
{
    QLXTestTempDir dir;
    EXPECT_TRUE(QLXWinFile::IsDirectory(dir.Path().c_str()));
    EXPECT_TRUE(QLXWinFile::Exists(dir.Path().c_str()));
    // With the number 0 Windows picks a free name and creates an empty file to reserve it. Three
    // characters of the prefix are used, so abcdef gives a name starting with abc.
    QLXString tFile = QLXWinFile::TempFileNameInPath(dir.Path().c_str(), TEXT("abcdef"), 0);
    EXPECT_TRUE(QLXWinFile::Exists(tFile.c_str()));
    EXPECT_FALSE(QLXWinFile::IsDirectory(tFile.c_str()));
    EXPECT_EQ(0u, QLXWinFile::FileSize(tFile.c_str()));
    EXPECT_EQ(QLXString(TEXT("abc")), QLXWinFile::RemovePath(tFile.c_str()).substr(0, 3));
    EXPECT_EQ(0, ::lstrcmpi(TEXT("TMP"), QLXWinFile::Extension(tFile.c_str())));
    // A number other than 0 is written into the name in hexadecimal, 0x1F giving q1F.TMP, and no
    // file is created, so such a name is not reserved.
    QLXString tFormed = QLXWinFile::TempFileNameInPath(dir.Path().c_str(), TEXT("q"), 0x1F);
    EXPECT_EQ(0, ::lstrcmpi(TEXT("q1F.TMP"), QLXWinFile::RemovePath(tFormed.c_str()).c_str()));
    EXPECT_FALSE(QLXWinFile::Exists(tFormed.c_str()));
    EXPECT_TRUE(QLXWinFile::EndsWithSeparator(QLXWinFile::TempDirectory().c_str()));

    EXPECT_TRUE(QLXWinFile::IsDirectoryWritable(dir.Path().c_str(), TEXT("w")));
    EXPECT_FALSE(QLXWinFile::IsDirectoryWritable((dir / TEXT("missing")).c_str(), TEXT("w")));
    // The one file is tFile from above. The writability probe has to remove whatever it creates.
    EXPECT_EQ(1, FilesIn(dir.Path())) << "the probe left its file";

    QLXString tFolder, tName;
    QLXWinFile::FileNameParse(tFile.c_str(), tFolder, tName);
    // The folder part keeps its separator, so joining the two parts gives back the exact path.
    EXPECT_EQ(tFile, tFolder + tName);
    EXPECT_TRUE(QLXWinFile::EndsWithSeparator(tFolder.c_str()));
    QLXWinFile::FileNameParse((dir.Path() + TEXT("\\")).c_str(), tFolder, tName);
    EXPECT_EQ(QLXString(), tName);

    QLXString tSaved = QLXWinFile::CurrentDirectoryGet();
    QLXWinFile::CurrentDirectorySet(dir.Path().c_str());
    EXPECT_EQ(0, ::lstrcmpi(dir.Path().c_str(), QLXWinFile::CurrentDirectoryGet().c_str()));
    // A bare name is resolved against the current directory, so this works only while that is the
    // test folder.
    EXPECT_EQ(0, ::lstrcmpi(tFile.c_str(), QLXWinFile::GetFullPathNameEx(QLXWinFile::RemovePath(tFile.c_str()).c_str()).c_str()));
    QLXWinFile::CurrentDirectorySet(tSaved.c_str());
    QLXString tMissing = dir / TEXT("none");
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::CurrentDirectorySet()|Unable to set current directory: ")) + tMissing + TEXT(", 2"),
              QLXTestThrown([&] { QLXWinFile::CurrentDirectorySet(tMissing.c_str()); }));

    EXPECT_EQ(0, ::lstrcmpi(tFile.c_str(), QLXWinFile::GetLongPathNameEx(tFile.c_str()).c_str()));
    // Checked just for being non-empty, since whether a volume keeps 8.3 names depends on its
    // settings.
    EXPECT_FALSE(QLXWinFile::GetShortPathNameEx(tFile.c_str()).empty());
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::GetLongPathNameEx()|Unable to get long path name: ")) + tMissing + TEXT(", 2"),
              QLXTestThrown([&] { QLXWinFile::GetLongPathNameEx(tMissing.c_str()); }));
}

TEST(QLXWinFileFolders, LogicalDriveLegal)
{
    EXPECT_TRUE(QLXWinFile::LogicalDriveLegal(TEXT("C:")));
    EXPECT_TRUE(QLXWinFile::LogicalDriveLegal(TEXT("c:")));
    // Bit 0 stands for A and bit 25 for Z. The loop tests the first letter without a drive; if all
    // 26 are taken, that check doesn't run.
    DWORD dwDrives = ::GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if ((dwDrives & (1u << i)) == 0) {
            TCHAR name[3] = {static_cast<TCHAR>(TEXT('A') + i), TEXT(':'), 0};
            EXPECT_FALSE(QLXWinFile::LogicalDriveLegal(name));
            break;
        }
    }
    // The name has to be exactly a letter and a colon. Anything else throws rather than returning
    // false, so false means a well-formed name without a drive.
    for (const TCHAR* p : {TEXT("C:\\"), TEXT("C"), TEXT("1:"), TEXT(""), TEXT("CC")})
        EXPECT_EQ(QLXString(TEXT("QLXWinFile::LogicalDriveLegal()|Illegal Drive Name: '")) + p + TEXT("'"),
                  QLXTestThrown([&] { QLXWinFile::LogicalDriveLegal(p); }));
}

TEST(QLXWinFileShell, ArgumentsReachTheProgramWhole)
{
    // Quotes are added for an empty text, for blanks and for quote marks, not for & or |.
    // Backslashes count double before a quote: a trailing one becomes two, or it would escape the
    // closing quote, and two before an inner quote become 2 * 2 + 1 = 5.
    struct Case {
        const TCHAR* pIn;
        const TCHAR* pOut;
    } cases[] = {
        {TEXT("plain.txt"), TEXT("plain.txt")},
        {TEXT(""), TEXT("\"\"")},
        {TEXT("C:\\My Files\\a.txt"), TEXT("\"C:\\My Files\\a.txt\"")},
        {TEXT("a&b|c.txt"), TEXT("a&b|c.txt")},
        {TEXT("x & del *.*"), TEXT("\"x & del *.*\"")},
        {TEXT("C:\\dir with space\\"), TEXT("\"C:\\dir with space\\\\\"")},
        {TEXT("say \"hi\""), TEXT("\"say \\\"hi\\\"\"")},
        {TEXT("a\\\\\"b c"), TEXT("\"a\\\\\\\\\\\"b c\"")},
    };
    for (const Case& c : cases) {
        QLXString tQuoted = dsp::CommandLineArgument(c.pIn);
        EXPECT_EQ(QLXString(c.pOut), tQuoted) << c.pIn;
#ifdef UNICODE
        // what the started program's own split gives back
        int n = 0;
        // A program name goes in front because CommandLineToArgvW parses the first item by
        // different rules. The argument under test is therefore ppArgs[1], and a count of 2 shows
        // that it was not split.
        QLXString tLine = QLXString(TEXT("viewer.exe ")) + tQuoted;
        LPWSTR* ppArgs = ::CommandLineToArgvW(tLine.c_str(), &n);
        ASSERT_NE(nullptr, ppArgs);
        ASSERT_EQ(2, n) << c.pIn;
        EXPECT_EQ(QLXString(c.pIn), QLXString(ppArgs[1]));
        ::LocalFree(ppArgs);
#endif
    }
}

TEST(QLXWinFileTimes, LocalTimesToTheSecond)
{
    FILETIME zero{};
    EXPECT_TRUE(QLXWinFile::FileTimeLocal(zero) == QLXDateTime()) << "a zero time is an empty date-time";

    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("timed.txt");
    QLXTestWriteFile(tPath, "12345");
    SYSTEMTIME st{};
    // A leap day, with 990 milliseconds to tell cutting from rounding: the result has to be second
    // 30, not 31.
    st.wYear = 2024;
    st.wMonth = 2;
    st.wDay = 29;
    st.wHour = 13;
    st.wMinute = 45;
    st.wSecond = 30;
    st.wMilliseconds = 990;
    FILETIME ftWrite;
    ASSERT_TRUE(::SystemTimeToFileTime(&st, &ftWrite));
    // Reuses the structure with another date, so a mix-up of creation and write time would show.
    st.wYear = 2001;
    st.wMonth = 12;
    st.wDay = 31;
    FILETIME ftCreation;
    ASSERT_TRUE(::SystemTimeToFileTime(&st, &ftCreation));
    {
        // The inner scope closes the handle before the times are read back by path.
        QLXWinFile file;
        file.Open(tPath.c_str(), GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(::SetFileTime(file.Handle(), &ftCreation, &ftWrite, &ftWrite));
    }
    // Repeats the conversion with plain Windows calls as the expected value. QLXDate counts months
    // and days from 0, so 29 February is passed as month 1, day 28.
    auto local = [](const FILETIME& ft) {
        FILETIME l;
        SYSTEMTIME s;
        ::FileTimeToLocalFileTime(&ft, &l);
        ::FileTimeToSystemTime(&l, &s);
        return QLXDateTime(QLXDate(s.wYear, s.wMonth - 1, s.wDay - 1), QLXTime(s.wHour, s.wMinute, s.wSecond));
    };
    QLXDateTime dtWrite = QLXWinFile::DateMod(tPath.c_str());
    EXPECT_TRUE(local(ftWrite) == dtWrite);
    EXPECT_EQ(30, dtWrite.Time().Second()) << "milliseconds are dropped";

    QLXWinFileInfo info;
    QLXWinFile::FileInfo(tPath.c_str(), info);
    EXPECT_EQ(tPath, info.tName);
    EXPECT_EQ(5u, info.uSize);
    EXPECT_EQ(0u, info.dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(dtWrite == info.dtLastWrite);
    EXPECT_TRUE(local(ftWrite) == info.dtLastAccess);
    // Linux file systems keep no creation time that Wine could set: only its presence is checked.
    EXPECT_FALSE(info.dtCreation.Date().IsEmpty());

    QLXString tMissing = dir / TEXT("missing.txt");
    // This message carries the path but no Windows code.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::DateMod()|Unable to open file: ")) + tMissing,
              QLXTestThrown([&] { QLXWinFile::DateMod(tMissing.c_str()); }));
}

namespace shelltest {
// Global because the log sink is a plain function pointer; the test clears it before installing
// the sink.
std::vector<QLXString> gLogged;
void Logged(const TCHAR* pLocation, const TCHAR* pMessage)
{
    gLogged.push_back(QLXString(pLocation) + TEXT("|") + pMessage);
}
} // namespace shelltest

TEST(QLXWinFileShell, AFileThatCannotBeOpenedIsReportedInABox)
{
    QLXTestTempDir dir;
    QLXTestBoxes boxes;
    QLXString tMissing = dir / TEXT("missing & more.txt");
    dsp::ShellFileOpen(nullptr, nullptr, tMissing.c_str());
    dsp::ShellFilePrint(nullptr, TEXT(""), tMissing.c_str());
    // Opening and printing both report in a box instead of throwing, and both with the wording for
    // viewing.
    ASSERT_EQ(2u, boxes.Count());
    // the file first, then why, with the system's code
    const QLXString tSaid =
        QLXString(TEXT("Unable to view file: ")) + tMissing + TEXT("\r\n\r\nThe file is not there. (2)");
    EXPECT_EQ(tSaid, boxes.Shown()[0].tText);
    EXPECT_EQ(tSaid, boxes.Shown()[1].tText);
    // a viewer that cannot be started reports nothing to the user, and its
    // code goes to the log
    shelltest::gLogged.clear();
    QLXErrorLogSink pOld = QLXErrorLogSinkSet(&shelltest::Logged);
    QLXWinFile file;
    // The open is meant to fail. The object keeps the path all the same, which gives ShellFileOpen
    // a file to hand to the viewer.
    file.OpenTry(tMissing.c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(file.ShellFileOpen(nullptr, (dir / TEXT("no viewer.exe")).c_str()));
    // The old sink returns before any ASSERT can leave the test and strand the test's own sink.
    QLXErrorLogSinkSet(pOld);
    EXPECT_EQ(2u, boxes.Count());
    ASSERT_EQ(1u, shelltest::gLogged.size());
    EXPECT_EQ(0u, shelltest::gLogged[0].find(TEXT("dsp:ShellFileOpen()")));
    EXPECT_NE(QLXString::npos, shelltest::gLogged[0].find(TEXT("Unable to start viewer: ")));
    EXPECT_NE(QLXString::npos, shelltest::gLogged[0].find(TEXT(", 2"))) << QLXTestNarrow(shelltest::gLogged[0]);
}

namespace shelltest {

// A file type of the test's own (the extension, and its class named after
// it), opened by a command that ends with the code.  Wine's classes are
// the machine's: the user's own are not merged into them.  The extension
// carries the process id, since both character modes' tests may run at
// once on one machine's classes.
class FileType {
public:
    // The registry class takes the extension without its dot, hence the + 1. In process 1234,
    // .qlxshellfails becomes .qlxshellfails1234 and its class QLXTestqlxshellfails1234.
    FileType(const TCHAR* pExtension, int iExit)
        : tExtension(WithProcess(pExtension)), tClass(QLXString(TEXT("QLXTest")) + (tExtension.c_str() + 1))
    {
        TCHAR system[MAX_PATH] = {};
        ::GetSystemDirectory(system, MAX_PATH);
        TCHAR command[MAX_PATH + 64] = {};
        // The doubled percent sign leaves a literal %1, which the shell replaces with the file's
        // path; cmd.exe then ends with iExit without showing anything.
        QLXFormat(command, QLXCount(command), TEXT("\"%s\\cmd.exe\" /c exit %d \"%%1\""), system, iExit);
        // The extension's default value names the class, and the class's open command says what to
        // run; the shell needs both to find the viewer.
        Set(tExtension, tClass);
        Set(tClass + TEXT("\\shell\\open\\command"), command);
    }
    ~FileType()
    {
        ::RegDeleteTree(HKEY_CLASSES_ROOT, tExtension.c_str());
        ::RegDeleteTree(HKEY_CLASSES_ROOT, tClass.c_str());
    }

    const QLXString& Extension() const { return tExtension; }

private:
    static QLXString WithProcess(const TCHAR* pExtension)
    {
        TCHAR a[64] = {};
        QLXFormat(a, QLXCount(a), TEXT("%s%lu"), pExtension, ::GetCurrentProcessId());
        return a;
    }
    // Writes the key's default value, the one without a name. The size is in bytes and includes
    // the terminator, as REG_SZ data requires.
    static void Set(const QLXString& tKey, const QLXString& tValue)
    {
        HKEY h = nullptr;
        if (::RegCreateKeyEx(HKEY_CLASSES_ROOT, tKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
            ERROR_SUCCESS)
            return;
        ::RegSetValueEx(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(tValue.c_str()),
                        static_cast<DWORD>((tValue.size() + 1) * sizeof(TCHAR)));
        ::RegCloseKey(h);
    }
    // Has to stay declared before tClass: members are initialised in this order, and tClass is
    // built from tExtension.
    QLXString tExtension;
    QLXString tClass;
};

} // namespace shelltest

// The viewer starts properly in both cases, so the exit code alone decides: 0 brings no box, 3
// brings one that quotes the code.
TEST(QLXWinFileShell, AViewerThatEndsAtOnceWithAnErrorIsReportedInABox)
{
    QLXTestTempDir dir;
    QLXTestBoxes boxes;
    const shelltest::FileType failing(TEXT(".qlxshellfails"), 3);
    const shelltest::FileType showing(TEXT(".qlxshellshows"), 0);
    const QLXString tFailing = dir / (TEXT("page") + failing.Extension()).c_str();
    const QLXString tShowing = dir / (TEXT("page") + showing.Extension()).c_str();
    QLXTestWriteFile(tFailing, "x");
    QLXTestWriteFile(tShowing, "x");
    dsp::ShellFileOpen(nullptr, nullptr, tShowing.c_str());
    EXPECT_EQ(0u, boxes.Count()) << "a viewer that ends without an error showed the file: "
                                 << (boxes.Count() > 0 ? QLXTestNarrow(boxes.Shown()[0].tText) : std::string());
    dsp::ShellFileOpen(nullptr, nullptr, tFailing.c_str());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(TEXT("Unable to view file: ")) + tFailing +
                  TEXT("\r\n\r\nNo program on this computer could show it (exit code 3)."),
              boxes.Shown()[0].tText);
}

// Locks the first byte of the file named in the argument: 0 when that worked, else the Windows error.
// (Wine does not refuse reads of a range locked elsewhere, only other locks.)
QLXTEST_CHILD(lock_one_byte)
{
    // Shares reading and writing so that the open succeeds beside the owner's handle and just the
    // lock can be refused.
    HANDLE h = ::CreateFileA(vArgs.at(0).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The offset of 1000 keeps a failed open apart from a failed lock: a file that is not there
    // gives 1002, not 2.
    if (h == INVALID_HANDLE_VALUE)
        return 1000 + static_cast<int>(::GetLastError());
    int iResult = ::LockFile(h, 0, 0, 1, 0) ? 0 : static_cast<int>(::GetLastError());
    ::CloseHandle(h);
    return iResult;
}

TEST(QLXWinFileLock, LocksTheWholeFileAgainstOtherProcesses)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("locked.bin");
    QLXTestWriteFile(tPath, "locked data");
    std::string path8;
    for (TCHAR c : tPath)
        path8 += static_cast<char>(c);
    QLXWinFile owner;
    // Opened with sharing, or the child would fail at its open instead of meeting the lock.
    owner.OpenShare(tPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL);
    owner.Lock();
    EXPECT_EQ(static_cast<DWORD>(ERROR_LOCK_VIOLATION), QLXTestChild("lock_one_byte", {path8}).Wait());
    // Even the handle that holds the lock can't take it a second time, so Lock calls don't nest
    // and one Unlock releases the file.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::Lock()|Unable to lock file: ")) + tPath, QLXTestThrown([&] { owner.Lock(); }));
    owner.Unlock();
    EXPECT_EQ(0u, QLXTestChild("lock_one_byte", {path8}).Wait());
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::Unlock()|Unable to unlock file: ")) + tPath, QLXTestThrown([&] { owner.Unlock(); }));
}
