/*
 * Builds small folder trees in a temporary directory and checks what the wildcard list and the
 * recursive tree walk find there. A list gets its pattern at construction and is filled by
 * Rebuild, which returns the count; Sort is a separate step, so tests that skip it compare sorted
 * copies. The walk takes a folder prefix and a pattern, and is read by index after Build.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/core/QLXError.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// Reads through Element so that the result keeps the list's present order, which lets callers
// check the effect of Sort.
QLXStrings Names(QLXFileList& list)
{
    QLXStrings v;
    for (int i = 0; i < list.Count(); ++i)
        v.push_back(list.Element(i));
    return v;
}

// Takes its argument by value, so the caller's names stay as they were.
QLXStrings Sorted(QLXStrings v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(QLXFileList, PatternsFoldersAndSortOrder)
{
    QLXTestTempDir dir;
    QLXTestWriteFile(dir / TEXT("b.lum"), "");
    QLXTestWriteFile(dir / TEXT("A.lum"), "");
    QLXTestWriteFile(dir / TEXT("x.txt"), "");
    QLXWinFile::CreateDirectory((dir / TEXT("sub")).c_str());
    // This folder's name matches *.lum, so the first list can show that a match alone does not
    // bring a folder in.
    QLXWinFile::CreateDirectory((dir / TEXT("old.lum")).c_str());
    QLXString tPrefix = dir.Path() + TEXT("\\");

    QLXFileList files((tPrefix + TEXT("*.lum")).c_str());
    EXPECT_EQ(2, files.Rebuild());
    EXPECT_EQ(Sorted({tPrefix + TEXT("A.lum"), tPrefix + TEXT("b.lum")}), Sorted(Names(files)));
    files.Sort();
    EXPECT_EQ((QLXStrings{tPrefix + TEXT("A.lum"), tPrefix + TEXT("b.lum")}), Names(files));
    EXPECT_EQ(nullptr, files.Element(2));
    EXPECT_EQ(nullptr, files.Element(-1));

    // folders only when asked for, and only when they match
    QLXFileList withFolders((tPrefix + TEXT("*.lum")).c_str(), false, true);
    withFolders.Rebuild();
    withFolders.Sort();
    EXPECT_EQ((QLXStrings{tPrefix + TEXT("A.lum"), tPrefix + TEXT("b.lum"), tPrefix + TEXT("old.lum")}),
              Names(withFolders));
    QLXFileList all((tPrefix + TEXT("*")).c_str(), false, true);
    // The five are A.lum, b.lum, x.txt, sub and old.lum.
    EXPECT_EQ(5, all.Rebuild()) << "never . or ..";

    // case-sensitive order by character values: 'Z' before 'a'
    QLXFileList added(TEXT("none"));
    for (const TCHAR* p : {TEXT("a1"), TEXT("Z1"), TEXT("_"), TEXT("B")})
        added.Add(p);
    added.Sort();
    EXPECT_EQ((QLXStrings{TEXT("B"), TEXT("Z1"), TEXT("_"), TEXT("a1")}), Names(added));
    added.Add(TEXT("B"));
    // Add accepts a name already present and puts it at the end, here index 4.
    EXPECT_EQ(QLXString(TEXT("B")), QLXString(added.Element(4)));
    try {
        added.Sort();
        ADD_FAILURE() << "a name twice sorts";
    } catch (QLXFatalError* pError) {
        EXPECT_EQ(QLXString(TEXT("vFileNameList.size()!=vFileNameListNew.size()")), pError->Message());
        QLXErrorEnd(pError);
    }
    // The failed Sort leaves the list as it was, with the second B still last.
    EXPECT_EQ((QLXStrings{TEXT("B"), TEXT("Z1"), TEXT("_"), TEXT("a1"), TEXT("B")}), Names(added));

    // a pattern without a folder part gives bare names
    QLXString tSaved = QLXWinFile::CurrentDirectoryGet();
    QLXWinFile::CurrentDirectorySet(dir.Path().c_str());
    QLXFileList bare(TEXT("*.txt"));
    bare.Rebuild();
    // The current directory belongs to the whole process, so it is put back as soon as the names
    // are collected.
    QLXWinFile::CurrentDirectorySet(tSaved.c_str());
    EXPECT_EQ((QLXStrings{TEXT("x.txt")}), Names(bare));
}

TEST(QLXFileList, EmptyOrMissingFolderGivesNothing)
{
    QLXTestTempDir dir;
    for (const QLXString& tPattern : {dir / TEXT("*"), dir / TEXT("missing\\*"), dir / TEXT("*.lum")}) {
        QLXFileList list(tPattern.c_str(), false, true);
        EXPECT_EQ(0, list.Rebuild()) << tPattern.c_str();
        EXPECT_EQ(nullptr, list.Element(0));
    }
    // The 300 added characters exceed the classic Windows path limit of 260; the list is expected
    // to stay empty, with no error.
    QLXFileList tooLong((dir.Path() + TEXT("\\") + QLXString(300, TEXT('x'))).c_str());
    EXPECT_EQ(0, tooLong.Rebuild());
}

TEST(QLXFileList, DirectoryPart)
{
    // The result keeps its closing separator, and both slash kinds count. A colon does not, so
    // C:*.lum has an empty folder part.
    struct Case {
        const TCHAR* pIn;
        const TCHAR* pOut;
    } cases[] = {{TEXT("C:\\Data\\*.lum"), TEXT("C:\\Data\\")}, {TEXT("a/b"), TEXT("a/")}, {TEXT("*.lum"), TEXT("")},
                 {TEXT("C:*.lum"), TEXT("")}};
    for (const Case& c : cases)
        EXPECT_EQ(QLXString(c.pOut), QLXFileList::DirectoryPart(c.pIn)) << c.pIn;
}

TEST(QLXFileList, TreeWalkListsEachFolderBeforeItsContents)
{
    QLXTestTempDir dir;
    QLXWinFile::CreateDirectoryPath((dir / TEXT("a\\b\\")).c_str());
    QLXTestWriteFile(dir / TEXT("a\\b\\deep.lum"), "");
    QLXTestWriteFile(dir / TEXT("a\\mid.txt"), "");
    QLXTestWriteFile(dir / TEXT("top.lum"), "");
    QLXString tPrefix = dir.Path() + TEXT("\\");

    QLXFileListRecurEx walk(tPrefix.c_str(), TEXT("*"));
    // An assertion, because the loop below reads five elements and Element throws past the end.
    ASSERT_EQ(5, walk.Build());
    QLXStrings v;
    for (int i = 0; i < 5; ++i)
        v.push_back(walk.Element(i));
    // Gives a name's position in the walk, or 5 when it is absent, which is why the top.lum check
    // compares with 5.
    auto at = [&](const TCHAR* p) { return std::find(v.begin(), v.end(), tPrefix + p) - v.begin(); };
    EXPECT_LT(at(TEXT("a")), at(TEXT("a\\mid.txt")));
    EXPECT_LT(at(TEXT("a")), at(TEXT("a\\b")));
    EXPECT_LT(at(TEXT("a\\b")), at(TEXT("a\\b\\deep.lum")));
    EXPECT_LT(at(TEXT("top.lum")), 5);
    try {
        // Unlike QLXFileList::Element, which returns null out of range, the walk's Element throws.
        walk.Element(5);
        ADD_FAILURE();
    } catch (QLXFatalError* pError) {
        EXPECT_EQ(QLXString(TEXT("iIndex>=vFileNameList.size()")), pError->Message());
        QLXErrorEnd(pError);
    }

    // only folders matching the pattern are entered
    QLXFileListRecurEx lums(tPrefix.c_str(), TEXT("*.lum"));
    // Folder a does not match *.lum, so deep.lum below it is not found although its own name
    // matches.
    EXPECT_EQ(1, lums.Build());
    EXPECT_EQ(tPrefix + TEXT("top.lum"), lums.Element(0));
}
