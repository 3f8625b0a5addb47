/*
 * Checks QLXWinFile on single files and on path texts: reading lines, reading and writing at a
 * position, the error text and code of failures, and the functions that cut, join and judge names.
 * Most tests write a small file in a temporary folder, act on it through a QLXWinFile and compare
 * the bytes, the position or the thrown error. Errors arrive as pointers to QLXError, which
 * whoever catches them has to delete. The text tests hold in both character widths, so expected
 * sizes and bytes depend on sizeof(TCHAR).
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// The OS code of the error f throws (the error is deleted); ~0 when it returns.
template <class F>
DWORD ThrownCode(F f)
{
    try {
        f();
    } catch (QLXError* pError) {
        // The code is copied out first, because the error is gone after the delete.
        DWORD iCode = pError->Code();
        delete pError;
        return iCode;
    }
    return ~0u;
}

// Returns one entry for each ReadLine call, not for each line: a line longer than the buffer fills
// several entries. cch counts the terminator, so 4 leaves room for 3 characters.
std::vector<QLXString> Lines(const std::string& bytes, size_t cch, bool& bLastEof, const QLXTestTempDir& dir)
{
    QLXString tPath = dir / TEXT("lines.txt");
    QLXTestWriteFile(tPath, bytes);
    QLXWinFile file;
    file.Open(tPath.c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    std::vector<QLXString> v;
    bool bEof = false;
    std::vector<TCHAR> buffer(cch);
    // The call that reports the end still adds its text, so an empty file gives one empty entry
    // and a file ending in a line break gives an empty entry at the end.
    while (!bEof) {
        file.ReadLine(buffer.data(), cch, bEof);
        v.push_back(buffer.data());
    }
    bLastEof = bEof;
    return v;
}

} // namespace

TEST(QLXWinFile, ReadLineEndsLinesAtCrLfAndCrLf)
{
    QLXTestTempDir dir;
    // CR, LF and the pair CR LF each end one line, while LF CR ends two. For pqrstu and LF with
    // room for 3, the calls give pqr, then stu, then an empty text for the LF still waiting, then
    // an empty one at the end of the file.
    struct Case {
        const char* pBytes;
        size_t cch;
        std::vector<QLXString> vLines;
    } cases[] = {
        {"a\r\nb\rc\nd", 100, {TEXT("a"), TEXT("b"), TEXT("c"), TEXT("d")}},
        // a full buffer hands the rest of the line to the next call
        {"pqrstu\n", 4, {TEXT("pqr"), TEXT("stu"), TEXT(""), TEXT("")}},
        {"x\n", 100, {TEXT("x"), TEXT("")}},
        {"", 100, {TEXT("")}},
        {"\r\n\r\n", 100, {TEXT(""), TEXT(""), TEXT("")}},
        {"\r\r", 100, {TEXT(""), TEXT(""), TEXT("")}},
        {"\n\r", 100, {TEXT(""), TEXT(""), TEXT("")}},
        {"a\r", 100, {TEXT("a"), TEXT("")}},
        {"ab", 2, {TEXT("a"), TEXT("b"), TEXT("")}},
    };
    for (const Case& c : cases) {
        bool bEof = false;
        EXPECT_EQ(c.vLines, Lines(c.pBytes, c.cch, bEof, dir)) << c.pBytes;
        EXPECT_TRUE(bEof);
    }
}

TEST(QLXWinFile, ReadLineKeepsHighBytesAsTheirNumbers)
{
    QLXTestTempDir dir;
    bool bEof = false;
    auto v = Lines("\xE9t\xE9\n", 100, bEof, dir);
    ASSERT_EQ(2u, v.size());
    ASSERT_EQ(3u, v[0].size());
    // Goes through the unsigned type because a narrow signed character would otherwise widen to
    // 0xFFFFFFE9 and miss the comparison.
    EXPECT_EQ(0xE9u, static_cast<unsigned>(static_cast<std::make_unsigned_t<TCHAR>>(v[0][0])));
    EXPECT_EQ(TEXT('t'), v[0][1]);
}

// Follows one file through its life, each step relying on the position and content the step before
// left. Inserting or reordering calls changes the numbers expected further down.
TEST(QLXWinFile, OpenWriteReadSeekSize)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("data.bin");
    QLXWinFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Path().empty());
    file.Open(tPath.c_str(), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(tPath, file.Path());
    file.Write("hello", 5);
    file.WriteByte('!');
    EXPECT_EQ(6u, file.Size());
    EXPECT_EQ(6u, file.FilePosition());
    file.Seek(1);
    bool bEof = false;
    // Peeking leaves the position at 1, so the read that follows gets the same byte and is the one
    // that moves it to 2.
    EXPECT_EQ('e', file.PeekByte(bEof));
    EXPECT_EQ('e', file.ReadByte(bEof));
    EXPECT_EQ(2u, file.FilePosition());
    // Zeroed so that the 4 bytes read are followed by a terminator and can be compared as a
    // string.
    char buffer[16] = {};
    // Asking for 16 bytes with 4 left returns 4. Reaching the end is not an error for Read, and
    // the next call returns 0.
    EXPECT_EQ(4u, file.Read(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string("llo!"), buffer);
    EXPECT_EQ(0u, file.Read(buffer, sizeof(buffer)));
    // At the end ReadByte returns 0, which a zero byte in the file would give too, so callers have
    // to look at bEof.
    EXPECT_EQ(0, file.ReadByte(bEof));
    EXPECT_TRUE(bEof);
    file.PeekByte(bEof);
    EXPECT_TRUE(bEof);
    EXPECT_EQ(6u, file.FilePosition());
    file.SeekToBeginning();
    EXPECT_EQ(0u, file.FilePosition());
    EXPECT_EQ(6u, file.SeekToEnd());
    file.Seek(static_cast<LONGLONG>(3));
    EXPECT_EQ(3u, file.FilePosition());
    // Cuts the file from 6 bytes to 2, which leaves "he" for the check after closing.
    file.SizeSet(static_cast<LONGLONG>(2));
    // The high half starts at 7 so that the later 0 proves it was written and not just left alone.
    DWORD dwLow = 0, dwHigh = 7;
    file.Size(dwLow, dwHigh);
    EXPECT_EQ(2u, dwLow);
    EXPECT_EQ(0u, dwHigh);
    file.Flush();
    file.Lock();
    file.Unlock();
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // Close forgets the path as well, whereas a failed OpenTry keeps it.
    EXPECT_TRUE(file.Path().empty());
    EXPECT_EQ(std::string("he"), QLXTestReadFile(tPath));
    EXPECT_EQ(2u, QLXWinFile::FileSize(tPath.c_str()));
    QLXWinFile::FileSize(tPath.c_str(), dwLow, dwHigh);
    EXPECT_EQ(2u, dwLow);
}

TEST(QLXWinFile, TextWritesUseTheBuildsCharacterWidth)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("text.txt");
    {
        // The scope closes the file, which was opened without sharing, before its bytes are read
        // back.
        QLXWinFile file;
        file.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        file.WriteUnicodeBOM();
        file.WriteChar(TEXT('A'));
        file.WriteLine(TEXT("bc"));
        file.Printf(TEXT("%d-%s"), 7, TEXT("x"));
    }
    // The byte order mark is written in both builds. The 8 characters after it take one byte each
    // in a narrow build, 10 bytes in all, or two each in a wide one, 18 in all, with the zero byte
    // second.
    std::string expected = "\xFF\xFE";
    for (char c : std::string("Abc\r\n7-x")) {
        expected += c;
        if (sizeof(TCHAR) == 2)
            expected += '\0';
    }
    EXPECT_EQ(expected, QLXTestReadFile(tPath));
}

// A text that is too long is cut without an error, so a caller with more than 4095 characters
// loses the rest.
TEST(QLXWinFile, PrintfCutsALongTextAt4095Characters)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("long.txt");
    QLXString tLong(5000, TEXT('z'));
    {
        QLXWinFile file;
        file.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        file.Printf(TEXT("%s"), tLong.c_str());
    }
    // Counted in characters, not bytes: the file has 4095 bytes in a narrow build and 8190 in a
    // wide one.
    EXPECT_EQ(4095u * sizeof(TCHAR), QLXTestReadFile(tPath).size());
}

TEST(QLXWinFile, FailuresCarryTheWindowsError)
{
    QLXTestTempDir dir;
    QLXString tMissing = dir / TEXT("missing.txt");
    QLXWinFile file;
    EXPECT_FALSE(file.OpenTry(tMissing.c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    // The path is kept after a failed open, so that a later message can still name the file.
    EXPECT_EQ(tMissing, file.Path());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::Open()|Unable to create file: ")) + tMissing + TEXT(", 2, -2147483648,3,128"),
              QLXTestThrown([&] { file.Open(tMissing.c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL); }));
    // GENERIC_WRITE is 0x40000000, printed as 1073741824. OpenShare puts its own name in front,
    // but the sharing mode is not among the numbers.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::OpenShare()|Unable to create file: ")) + tMissing + TEXT(", 2, 1073741824,3,128"),
              QLXTestThrown([&] { file.OpenShare(tMissing.c_str(), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, 128); }));
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::Delete()|Unable to delete file 2 ")) + tMissing,
              QLXTestThrown([&] { QLXWinFile::Delete(tMissing.c_str()); }));
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::Move()|Unable to move files: 'b' <- '")) + tMissing + TEXT("', 2"),
              QLXTestThrown([&] { QLXWinFile::Move(TEXT("b"), tMissing.c_str()); }));

    // held without sharing: a second open is refused with a sharing violation
    QLXString tHeld = dir / TEXT("held.txt");
    QLXWinFile holder;
    holder.Open(tHeld.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::Open()|Unable to create file: ")) + tHeld + TEXT(", 32, -2147483648,3,128"),
              QLXTestThrown([&] { file.Open(tHeld.c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL); }));

    // reading a file opened for writing only
    char c;
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::Read()|Unable to read data: 5, '")) + tHeld + TEXT("'"),
              QLXTestThrown([&] { holder.Read(&c, 1); }));
    bool bEof = false;
    // ReadByte reports the same code 5, access denied, under its own location and wording, not
    // through the text of Read.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::ReadByte()|Unexpected error reading from file: 5, ")) + tHeld,
              QLXTestThrown([&] { holder.ReadByte(bEof); }));
}

// Code() has to hold the Windows error as a number, so that callers need not search the message
// for it.
TEST(QLXWinFile, FailuresCarryTheOSCodeAsData)
{
    QLXTestTempDir dir;
    QLXString tMissing = dir / TEXT("missing.txt");
    QLXString tNoFolder = dir / TEXT("nofolder\\file.txt");
    QLXString tShared = dir / TEXT("shared.txt");
    // Opened with full sharing so that the second handle can exist beside it. The lock taken below
    // then sets the two handles against each other.
    QLXWinFile first;
    first.OpenShare(tShared.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL);
    first.Write("abc", 3);
    QLXWinFile second;
    second.OpenShare(tShared.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL);
    first.Lock();
    QLXString tFree = dir / TEXT("free.txt");
    // Open for writing, without sharing and not locked, it serves both the unlock case and the
    // case of reading a line.
    QLXWinFile unlocked;
    unlocked.Open(tFree.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    QLXWinFile file;
    // The functions capture the files by reference and run later in the loop, so all handles and
    // the lock have to stay as they are until the loop is done. An iWine of 0 means that no second
    // answer is accepted.
    const struct {
        const char* pCase;
        std::function<void()> f;
        DWORD iCode;
        DWORD iWine = 0;  // where Wine answers otherwise than Windows
    } cases[] = {
        {"open a missing file", [&] { file.Open(tMissing.c_str(), GENERIC_READ, OPEN_EXISTING, 0); },
         ERROR_FILE_NOT_FOUND},
        {"open in a missing folder", [&] { file.Open(tNoFolder.c_str(), GENERIC_READ, OPEN_EXISTING, 0); },
         ERROR_PATH_NOT_FOUND},
        {"open without sharing", [&] { file.Open(tShared.c_str(), GENERIC_READ, OPEN_EXISTING, 0); },
         ERROR_SHARING_VIOLATION},
        {"delete a missing file", [&] { QLXWinFile::Delete(tMissing.c_str()); }, ERROR_FILE_NOT_FOUND},
        {"lock a locked file", [&] { second.Lock(); }, ERROR_LOCK_VIOLATION},
        {"unlock a file nobody locked", [&] { unlocked.Unlock(); }, ERROR_NOT_LOCKED, ERROR_LOCK_VIOLATION},
        {"write to a file open for reading", [&] { second.Write("x", 1); }, ERROR_ACCESS_DENIED},
        {"read a line from a file open for writing", [&] {
             bool bEof = false;
             TCHAR line[8];
             unlocked.ReadLine(line, QLXCount(line), bEof);
         }, ERROR_ACCESS_DENIED},
    };
    for (const auto& k : cases) {
        const DWORD iCode = ThrownCode(k.f);
        // The test for 0 keeps an unset iWine from accepting an error that carries code 0.
        EXPECT_TRUE(iCode == k.iCode || (k.iWine != 0 && iCode == k.iWine)) << k.pCase << ": " << iCode;
    }
    first.Unlock();
}

TEST(QLXWinFile, AShortWriteSaysHowShortInsteadOfError0)
{
    // A pipe end in non-blocking mode takes what fits in the pipe and reports success.
    QLXString tPipe = QLXString(TEXT("\\\\.\\pipe\\")) + QLXTestUniqueName(TEXT("short"));
    // One instance with a 4096-byte input buffer. Nothing reads from the server end, so the pipe
    // fills up and can't take the whole write.
    HANDLE hServer = ::CreateNamedPipe(tPipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 4096, 0,
                                       nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hServer);
    QLXWinFile file;
    file.Open(tPipe.c_str(), GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    // In no-wait mode WriteFile reports success after taking part of the data, or none. Write
    // therefore has to compare the count with the request.
    DWORD dwMode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    ASSERT_TRUE(::SetNamedPipeHandleState(file.Handle(), &dwMode, nullptr, nullptr));
    std::string tBig(1 << 20, 'x');
    QLXString tThrown;
    // Starts at a value other than 0, so that the check for 0 below also fails if nothing was
    // thrown.
    DWORD iCode = ~0u;
    try {
        file.Write(tBig.data(), static_cast<DWORD>(tBig.size()));
    } catch (QLXError* pError) {
        tThrown = QLXString(pError->Location()) + TEXT("|") + pError->Message();
        iCode = pError->Code();
        delete pError;
    }
    const QLXString tStart = QLXString(TEXT("QLXWinFile::Write()|Unable to write to file: ")) + tPipe + TEXT(", short write of ");
    EXPECT_EQ(tStart, tThrown.substr(0, tStart.size()));
    // The ending is 17 characters long, and 1048576 is 1 << 20, the size asked for. The number of
    // bytes actually taken lies between the two compared parts and is left open, since it depends
    // on the pipe.
    EXPECT_EQ(QLXString(TEXT(" of 1048576 bytes")), tThrown.substr(tThrown.size() - 17));
    // Windows reported no error here, so the code is 0 and the message alone explains the failure.
    EXPECT_EQ(0u, iCode);
    file.Close();
    ::CloseHandle(hServer);
}

TEST(QLXWinFile, ReadLineLeavesThePositionRightAfterTheLine)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("after.txt");
    // The long tail means that a reader fetching a block at a time would run far past the line and
    // have to move the position back.
    QLXTestWriteFile(tPath, std::string("one\r\ntwo\rthree") + std::string(1000, 'x'));
    QLXWinFile file;
    file.Open(tPath.c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    TCHAR line[8];
    bool bEof = false;
    file.ReadLine(line, QLXCount(line), bEof);
    EXPECT_STREQ(TEXT("one"), line);
    // Three letters plus CR LF make 5. The next line adds three letters and a single CR, which
    // gives 9.
    EXPECT_EQ(5u, file.FilePosition());
    file.ReadLine(line, QLXCount(line), bEof);
    EXPECT_STREQ(TEXT("two"), line);
    EXPECT_EQ(9u, file.FilePosition());
    file.ReadLine(line, QLXCount(line), bEof);
    // The buffer of 8 holds 7 characters, so the line is cut and the position stops at 9 + 7 = 16,
    // ready for the next call to go on with the same line.
    EXPECT_STREQ(TEXT("threexx"), line);
    EXPECT_EQ(16u, file.FilePosition());
    EXPECT_FALSE(bEof);
}

TEST(QLXWinFile, PathTexts)
{
    // A colon ends the path part just as slashes do, and RemoveLastFileName drops the separator
    // itself, so C:b.lum gives C without its colon. RemoveExtension ignores dots in folder names.
    struct Case {
        QLXString (*pOp)(const TCHAR*);
        const TCHAR* pIn;
        const TCHAR* pOut;
    } cases[] = {
        {&QLXWinFile::RemovePath, TEXT("C:\\a\\b.lum"), TEXT("b.lum")},
        {&QLXWinFile::RemovePath, TEXT("C:b.lum"), TEXT("b.lum")},
        {&QLXWinFile::RemovePath, TEXT("a/b"), TEXT("b")},
        {&QLXWinFile::RemovePath, TEXT("b.lum"), TEXT("b.lum")},
        {&QLXWinFile::RemovePath, TEXT("C:\\a\\"), TEXT("")},
        {&QLXWinFile::RemoveLastFileName, TEXT("C:\\a\\b.lum"), TEXT("C:\\a")},
        {&QLXWinFile::RemoveLastFileName, TEXT("b.lum"), TEXT("")},
        {&QLXWinFile::RemoveLastFileName, TEXT("C:b.lum"), TEXT("C")},
        {&QLXWinFile::RemoveLastFileName, TEXT("a/b\\c"), TEXT("a/b")},
        {&QLXWinFile::RemoveExtension, TEXT("C:\\my.dir\\course"), TEXT("C:\\my.dir\\course")},
        {&QLXWinFile::RemoveExtension, TEXT("course.old.lum"), TEXT("course.old")},
        {&QLXWinFile::RemoveExtension, TEXT("a/b.c/d"), TEXT("a/b.c/d")},
        {&QLXWinFile::RemoveExtension, TEXT("x."), TEXT("x")},
        {&QLXWinFile::NameFromPath, TEXT("C:\\a/b\\c"), TEXT("C:-a-b-c")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QLXString(c.pOut), c.pOp(c.pIn)) << c.pIn;

    // Extension gives the text after the last dot without the dot. An empty result can mean no dot
    // or a dot at the end.
    struct Ext {
        const TCHAR* pIn;
        const TCHAR* pOut;
    } exts[] = {{TEXT("a.b.c"), TEXT("c")}, {TEXT("pqr"), TEXT("")}, {TEXT("x."), TEXT("")}, {TEXT(".lum"), TEXT("lum")}};
    for (const Ext& e : exts)
        EXPECT_EQ(QLXString(e.pOut), QLXString(QLXWinFile::Extension(e.pIn))) << e.pIn;

    // A separator is added only if neither side brings one. If both do, they are kept, giving
    // C:\data\\x.lum, and an empty folder adds nothing, so the name stays relative.
    struct Splice {
        const TCHAR* pFolder;
        const TCHAR* pName;
        const TCHAR* pOut;
    } splices[] = {
        {TEXT("C:\\data"), TEXT("x.lum"), TEXT("C:\\data\\x.lum")},
        {TEXT("C:\\data\\"), TEXT("x.lum"), TEXT("C:\\data\\x.lum")},
        {TEXT(""), TEXT("x.lum"), TEXT("x.lum")},
        {TEXT("C:\\data"), TEXT("\\x.lum"), TEXT("C:\\data\\x.lum")},
        {TEXT("C:\\data\\"), TEXT("\\x.lum"), TEXT("C:\\data\\\\x.lum")},
        {TEXT("C:/data/"), TEXT("x"), TEXT("C:/data/x")},
    };
    for (const Splice& s : splices) {
        EXPECT_EQ(QLXString(s.pOut), QLXWinFile::PathSplice(s.pFolder, s.pName));
        EXPECT_EQ(QLXString(s.pOut), QLXWinFile::PathSplice(QLXString(s.pFolder), s.pName));
    }
    // The cast picks the version that takes a pointer; a null folder throws, unlike an empty one.
    EXPECT_EQ(QLXString(TEXT("QLXWinFile::PathSplice()|pPath==NULL")),
              QLXTestThrown([] { QLXWinFile::PathSplice(static_cast<const TCHAR*>(nullptr), TEXT("x")); }));

    // The extension is matched regardless of case, but a name made of nothing else is left whole
    // instead of becoming empty.
    EXPECT_EQ(QLXString(TEXT("C:\\a\\course")), QLXWinFile::FileExtensionRemove(TEXT("C:\\a\\course.LUM"), TEXT(".lum")));
    EXPECT_EQ(QLXString(TEXT(".lum")), QLXWinFile::FileExtensionRemove(TEXT(".lum"), TEXT(".lum")));
    EXPECT_EQ(QLXString(TEXT("a.txt")), QLXWinFile::FileExtensionRemove(TEXT("a.txt"), TEXT(".lum")));

    EXPECT_TRUE(QLXWinFile::EndsWithSeparator(TEXT("a/")));
    EXPECT_TRUE(QLXWinFile::EndsWithSeparator(TEXT("a\\")));
    EXPECT_FALSE(QLXWinFile::EndsWithSeparator(TEXT("")));
    // A colon does not count as a separator here, although RemovePath cuts after it.
    EXPECT_FALSE(QLXWinFile::EndsWithSeparator(TEXT("a:")));
}

TEST(QLXWinFile, SplitPath)
{
    // The four parts joined give back the path: separators stay with the folder and the dot with
    // the extension. C:course counts as relative because a drive without a leading slash depends
    // on that drive's current folder. A name with just a leading dot is all extension.
    struct Case {
        const TCHAR* pPath;
        const TCHAR* pDrive;
        const TCHAR* pFolder;
        const TCHAR* pName;
        const TCHAR* pExt;
        bool bRelative;
    } cases[] = {
        {TEXT("C:\\a\\b\\course.old.lum"), TEXT("C:"), TEXT("\\a\\b\\"), TEXT("course.old"), TEXT(".lum"), false},
        {TEXT("C:course"), TEXT("C:"), TEXT(""), TEXT("course"), TEXT(""), true},
        {TEXT("a/b/"), TEXT(""), TEXT("a/b/"), TEXT(""), TEXT(""), true},
        {TEXT("\\\\srv\\share\\x.txt"), TEXT(""), TEXT("\\\\srv\\share\\"), TEXT("x"), TEXT(".txt"), false},
        {TEXT("my.dir\\file"), TEXT(""), TEXT("my.dir\\"), TEXT("file"), TEXT(""), true},
        {TEXT(".profile"), TEXT(""), TEXT(""), TEXT(""), TEXT(".profile"), true},
        {TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT(""), true},
    };
    for (const Case& c : cases) {
        // Filled with a question mark so that a part left unset is noticed where an empty text is
        // expected.
        QLXString d = TEXT("?"), f = TEXT("?"), n = TEXT("?"), e = TEXT("?");
        QLXWinFile::SplitPath(c.pPath, d, f, n, e);
        EXPECT_EQ(QLXString(c.pDrive), d) << c.pPath;
        EXPECT_EQ(QLXString(c.pFolder), f) << c.pPath;
        EXPECT_EQ(QLXString(c.pName), n) << c.pPath;
        EXPECT_EQ(QLXString(c.pExt), e) << c.pPath;
        EXPECT_EQ(c.bRelative, QLXWinFile::IsPathRelative(c.pPath)) << c.pPath;
    }
    // each part is cut at 255 characters
    QLXString tLong = QLXString(TEXT("C:\\")) + QLXString(300, TEXT('n')) + TEXT(".") + QLXString(300, TEXT('e'));
    QLXString d, f, n, e;
    QLXWinFile::SplitPath(tLong.c_str(), d, f, n, e);
    // Both parts start out longer: the name has 300 characters and the extension 301 with its dot.
    // They are cut silently, so such a path can't be rebuilt from its parts.
    EXPECT_EQ(255u, n.size());
    EXPECT_EQ(255u, e.size());
}

TEST(QLXWinFile, IsLegalFileName)
{
    // Device names are refused in either case and with an extension, but only as the whole base
    // name, so COM10 and CONSOLE pass. The rule is stricter than Windows': hyphen, comma and
    // accented letters are refused as well. The longest legal name has 259 characters.
    struct Case {
        QLXString tName;
        bool bLegal;
    } cases[] = {
        {TEXT(""), false},
        {QLXString(259, TEXT('a')), true},
        {QLXString(260, TEXT('a')), false},
        {TEXT("course."), false},
        {TEXT("course "), false},
        {TEXT("NUL"), false},
        {TEXT("con"), false},
        {TEXT("com3.txt"), false},
        {TEXT("Lpt1.doc"), false},
        {TEXT("a-b"), false},
        {TEXT("a,b"), false},
        {TEXT("a\\b"), false},
        {TEXT("caf\xE9"), false},
        {TEXT("My Course_1.lum"), true},
        {TEXT("COM10"), true},
        {TEXT("CONSOLE"), true},
        {TEXT("console.txt"), true},
        {TEXT(".lum"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bLegal, QLXWinFile::IsLegalFileName(c.tName.c_str())) << c.tName.c_str();
}
