/*
 * Runs QLXWinFileText and QLXSTDIO against real files in a temporary directory and compares what
 * they read, write and throw with exact bytes and messages. Reading tests put raw bytes on disk,
 * open the file, let UnicodeTypeSet or ByteOrderMarkFind settle the encoding where it matters, and
 * only then take characters or lines. Writing tests go the other way and check the stored bytes,
 * after the writing object has been closed or has left its block. Errors arrive through
 * QLXTestThrown as one text, the method and its detail joined by a bar, so rewording a message
 * breaks a test.
 */
#include <gtest/gtest.h>

#include "framework/core/QLXError.h"
#include "framework/files/QLXSTDIO.h"
#include "framework/files/QLXWinFileText.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// Goes through the unsigned type of the same width, because a plain char holding 0xE9 is negative
// where char is signed and would widen to 0xFFFFFFE9 instead of 0xE9.
unsigned Code(TCHAR c)
{
    return static_cast<std::make_unsigned_t<TCHAR>>(c);
}

const DWORD kRead = GENERIC_READ;
const DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

} // namespace

// Detection needs up to four bytes: FF FE alone is UTF-16LE, FF FE 00 00 is UTF-32LE, and FF FE 00
// 41 is refused as neither. A file without a mark may still be UTF-8: EF BD B6 shares its first
// byte with the mark EF BB BF but decodes to U+FF76.
TEST(QLXWinFileText, ByteOrderMarks)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("bom.txt");
    struct Case {
        // Contents holding zero bytes are built with an explicit length, since a plain literal
        // would stop at the first zero. Literals are split before an A because it is a hex digit
        // and would be swallowed by the escape in front of it.
        std::string bytes;
        std::uint32_t uEncoding;
        // The message lists the bytes looked at and then the end-of-file flag. A byte that could
        // not be read shows as 0x00, so a lone FF gives "0xff 0x00 1" while FF 41 gives "0xff 0x41
        // 0".
        const TCHAR* pFault;  // the error of UnicodeTypeSet, or null
        int iFirst;           // the first character, -1 for the end of the file
    } cases[] = {
        {"", QLXTextANSI, nullptr, -1},
        {"AB", QLXTextANSI, nullptr, 'A'},
        {std::string("\xFF\xFE" "A\0", 4), QLXTextUTF16LE, nullptr, 'A'},
        {std::string("\xFE\xFF\0A", 4), QLXTextUTF16BE, nullptr, 'A'},
        {std::string("\xFF\xFE\0\0A\0\0\0", 8), QLXTextUTF32LE, nullptr, 'A'},
        {std::string("\0\0\xFE\xFF\0\0\0A", 8), QLXTextUTF32BE, nullptr, 'A'},
        {"\xFF\xFE", QLXTextUTF16LE, nullptr, -1},
        {std::string("\xFF\xFE\xE9\0", 4), QLXTextUTF16LE, nullptr, 0xE9},
        {"\xEF\xBB\xBF" "A", QLXTextUTF8, nullptr, 'A'},
        {"\xEF\xBB\xBF", QLXTextUTF8, nullptr, -1},
        {"A\xC3\xA9", QLXTextUTF8, nullptr, 'A'},
#ifdef UNICODE
        // UTF-8 without a mark that begins like its mark
        {"\xEF\xBD\xB6", QLXTextUTF8, nullptr, 0xFF76},
#endif
        {"A\xE9", QLXTextANSI, nullptr, 'A'},
        {"\xFF" "A", 0, TEXT("Illegal Text File Format: 0xff 0x41 0"), 0},
        {"\xFF", 0, TEXT("Illegal Text File Format: 0xff 0x00 1"), 0},
        {"\xFE" "A", 0, TEXT("Illegal Text File Format: 0xfe 0x41 0"), 0},
        {"\xEF" "A", 0, TEXT("Illegal Text File Format: 0xef 0x41 0"), 0},
        {"\xEF\xBB" "A", 0, TEXT("Illegal Text File Format: 0xef 0xbb 0x41 0"), 0},
        {"\xEF\xBB", 0, TEXT("Illegal Text File Format: 0xef 0xbb 0x00 1"), 0},
        {std::string("\xFF\xFE\0A", 4), 0, TEXT("Illegal Text File Format: 0xff 0xfe 0x00 0x41 0"), 0},
        {std::string("\xFF\xFE\0", 3), 0, TEXT("Illegal Text File Format: 0xff 0xfe 0x00 0x00 1"), 0},
        {std::string("\0A", 2), 0, TEXT("Illegal Text File Format: 0x00 0x41 0"), 0},
        {std::string("\0\0A", 3), 0, TEXT("Illegal Text File Format: 0x00 0x00 0x41 0"), 0},
        {std::string("\0\0\xFE" "A", 4), 0, TEXT("Illegal Text File Format: 0x00 0x00 0xfe 0x41 0"), 0},
    };
    for (const Case& c : cases) {
        QLXTestWriteFile(tPath, c.bytes);
        QLXWinFileText text;
        text.Open(tPath.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (c.pFault != nullptr) {
            EXPECT_EQ(QLXString(TEXT("QLXWinFileText::UnicodeTypeSet()|")) + c.pFault, QLXTestThrown([&] { text.UnicodeTypeSet(); }));
            // A refused mark throws but does not close the file; the object stays open for the
            // caller.
            EXPECT_TRUE(text.IsOpen());
            continue;
        }
        text.UnicodeTypeSet();
        EXPECT_EQ(c.uEncoding, text.Encoding()) << c.bytes.size();
        bool bEof = false;
        TCHAR ch = text.GetChar(bEof);
        // A file holding nothing but its mark has a known encoding and still reports the end on
        // the first GetChar, so the mark is never handed out as a character.
        EXPECT_EQ(c.iFirst < 0, bEof);
        if (c.iFirst >= 0) {
            EXPECT_EQ(static_cast<unsigned>(c.iFirst), Code(ch));
        }
    }
}

// The number in the message counts the bytes left over after the last whole character. The
// UTF-32LE case has 11 bytes: 4 for the mark, 4 for A, and 3 that cannot form another character.
TEST(QLXWinFileText, IncompleteLastCharacter)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("odd.txt");
    struct Case {
        std::string bytes;
        const TCHAR* pFault;
    } cases[] = {
        {std::string("\xFF\xFE" "A\0B", 5), TEXT("Incomplete Character: 1")},
        {std::string("\xFE\xFF\0A\0", 5), TEXT("Incomplete Character: 1")},
        {std::string("\xFF\xFE\0\0A\0\0\0B\0\0", 11), TEXT("Incomplete Character: 3")},
    };
    for (const Case& c : cases) {
        QLXTestWriteFile(tPath, c.bytes);
        QLXWinFileText text;
        text.Open(tPath.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        text.UnicodeTypeSet();
        bool bEof = false;
        EXPECT_EQ(TEXT('A'), text.GetChar(bEof));
        EXPECT_EQ(QLXString(TEXT("QLXWinFileText::ReadChar()|")) + c.pFault, QLXTestThrown([&] { text.GetChar(bEof); }));
        // The flag is set before the exception leaves GetChar, so a caller that catches the error
        // still sees that the file is at its end.
        EXPECT_TRUE(bEof);
    }
}

TEST(QLXWinFileText, ReadsLinesInEveryEncoding)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("lines.txt");
    // Covers CR LF, a lone CR, a lone LF and a last line with no terminator. The closing E9 is an
    // incomplete UTF-8 sequence, which makes the unmarked file come out as ANSI.
    const std::string ascii = "a\r\nb\rc\n\xE9";
    // Pads each byte with zeros to the unit width, its value first for little endian and last for
    // big endian: 'a' at width 2 becomes 61 00 or 00 61. The mark comes with its length because
    // the UTF-32 marks contain zeros.
    auto widen = [&](const char* pMark, size_t cbMark, int iWidth, bool bBig) {
        std::string s(pMark, cbMark);
        for (char ch : ascii) {
            std::string unit(static_cast<size_t>(iWidth), '\0');
            unit[bBig ? unit.size() - 1 : 0] = ch;
            s += unit;
        }
        return s;
    };
    const std::string files[] = {
        ascii,
        widen("\xFF\xFE", 2, 2, false),
        widen("\xFE\xFF", 2, 2, true),
        widen("\xFF\xFE\0\0", 4, 4, false),
        widen("\0\0\xFE\xFF", 4, 4, true),
    };
    const QLXString expected[] = {TEXT("a"), TEXT("b"), TEXT("c"), TEXT("\xE9")};
    for (const std::string& bytes : files) {
        QLXTestWriteFile(tPath, bytes);
        QLXWinFileText text;
        text.Open(tPath.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        text.UnicodeTypeSet();
        TCHAR line[16];
        bool bEof = false;
        for (const QLXString& t : expected) {
            // The end must not be reported before the fourth line and must be reported together
            // with it, so a loop that stops at bEof has to use the line it just received first.
            ASSERT_FALSE(bEof);
            text.ReadLine(line, QLXCount(line), bEof);
            EXPECT_EQ(t, QLXString(line)) << text.Encoding();
        }
        EXPECT_TRUE(bEof);
        // the beginning of the text is past its mark
        text.SeekToBeginning();
        text.ReadLine(line, QLXCount(line), bEof);
        EXPECT_EQ(QLXString(TEXT("a")), QLXString(line)) << text.Encoding();
    }
}

#ifdef UNICODE
// Every text comes back as written, whatever the encoding of its file: a
// mark tells, else UTF-8 when the bytes are UTF-8, else the ANSI code page.
TEST(QLXWinFileText, TextsReadAsWhatTheyAre)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("texts.txt");
    std::vector<std::wstring> vTexts = QLXTestNamesBeyondASCII();
    for (const std::wstring& t : QLXTestTaskTextsBeyondASCII())
        vTexts.push_back(t);
    const struct {
        QLXTestEncoding e;
        std::uint32_t uEncoding;
    } encodings[] = {
        {QLXTestEncoding::UTF8Mark, QLXTextUTF8}, {QLXTestEncoding::UTF8, QLXTextUTF8},
        {QLXTestEncoding::UTF16LE, QLXTextUTF16LE}, {QLXTestEncoding::UTF16BE, QLXTextUTF16BE},
        {QLXTestEncoding::ANSI, QLXTextANSI},
    };
    for (const auto& enc : encodings)
        for (const bool bStrict : {true, false}) {
            SCOPED_TRACE(std::string(QLXTestEncodingName(enc.e)) + (bStrict ? ", UnicodeTypeSet" : ", ByteOrderMarkFind"));
            std::vector<std::wstring> vWritten;
            std::wstring tFile;
            // The ANSI run keeps only texts the current code page can represent; the others could
            // not come back unchanged.
            for (const std::wstring& t : vTexts)
                if (enc.e != QLXTestEncoding::ANSI || QLXTestFitsANSI(t)) {
                    vWritten.push_back(t);
                    tFile += t + L"\r\n";
                }
            // Without this check a code page that fits none of the texts would compare two empty
            // lists and pass.
            ASSERT_FALSE(vWritten.empty());
            QLXTestWriteFile(tPath, QLXTestEncode(tFile, enc.e));
            QLXWinFileText text;
            text.Open(tPath.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
            bStrict ? text.UnicodeTypeSet() : text.ByteOrderMarkFind();
            EXPECT_EQ(enc.uEncoding, text.Encoding());
            std::vector<std::wstring> vRead;
            TCHAR line[256];
            bool bEof = false;
            for (;;) {
                text.ReadLine(line, QLXCount(line), bEof);
                // Both conditions are needed: bEof with text in the buffer is a last line to keep,
                // and an empty line without bEof is an empty line of the file.
                if (bEof && line[0] == 0)
                    break;
                vRead.push_back(line);
            }
            EXPECT_EQ(vRead, vWritten);
        }

    // ANSI: each byte beyond ASCII is its character in the code page, also
    // where a UTF-8 reading would have failed after a good start.
    const std::string ansi = "Pe\xC3\xB1" "a \x96 \x80 \x92";
    QLXTestWriteFile(tPath, ansi);
    QLXWinFileText text;
    text.Open(tPath.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    text.ByteOrderMarkFind();
    EXPECT_EQ(static_cast<std::uint32_t>(QLXTextANSI), text.Encoding());
    TCHAR line[64];
    bool bEof = false;
    text.ReadLine(line, QLXCount(line), bEof);
    std::wstring tExpect;
    // Builds the expected text one byte at a time through the active code page, so the comparison
    // holds on machines with different ANSI settings.
    for (char c : ansi) {
        WCHAR w = 0;
        ASSERT_EQ(1, ::MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1));
        tExpect += w;
    }
    EXPECT_EQ(std::wstring(line), tExpect);
    // On code page 1252 the result is also compared with a fixed text: C3 B1 gives two characters,
    // and 96, 80 and 92 give the dash, the euro and the quote.
    if (::GetACP() == 1252) {
        EXPECT_EQ(std::wstring(line), L"PeÃ±a – € ’") << "never one byte a character";
    }
    // Ends the reading of this path before it is created anew below, and leaves the object free to
    // be opened again.
    text.Close();

    // An ANSI character written comes back: the writer takes the code page too.
    const std::wstring tAnsi = L"Cut – 45° ½ € ’ José Peña";
    if (QLXTestFitsANSI(tAnsi)) {
        {
            QLXWinFileText out;
            out.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
            out.PutString(tAnsi.c_str());
        }
        // Checks the stored bytes before reading them back, so that matching mistakes in writer
        // and reader cannot cancel out.
        EXPECT_EQ(QLXTestReadFile(tPath), QLXTestEncode(tAnsi, QLXTestEncoding::ANSI));
        text.Open(tPath.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        text.UnicodeTypeSet();
        text.ReadLine(line, QLXCount(line), bEof);
        EXPECT_EQ(std::wstring(line), tAnsi);
    }
}
#endif

// Positions count bytes from the start of the file, mark included. Peeking must not move them, and
// peeking at the end leaves the position at the file size, here 3.
TEST(QLXWinFileText, PeekAndPosition)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("peek.txt");
    QLXTestWriteFile(tPath, "abc");
    QLXWinFileText text;
    text.Open(tPath.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    bool bEof = false;
    EXPECT_EQ(0u, text.FilePosition());
    EXPECT_EQ(TEXT('a'), text.GetChar(bEof));
    EXPECT_EQ(1u, text.FilePosition());
    EXPECT_EQ(TEXT('b'), text.PeekChar(bEof));
    EXPECT_EQ(TEXT('b'), text.PeekChar(bEof));
    EXPECT_EQ(1u, text.FilePosition()) << "the position of the peeked character";
    EXPECT_EQ(TEXT('b'), text.GetChar(bEof));
    EXPECT_EQ(2u, text.FilePosition());
    EXPECT_EQ(TEXT('c'), text.GetChar(bEof));
    text.PeekChar(bEof);
    EXPECT_TRUE(bEof);
    EXPECT_EQ(3u, text.FilePosition());
    // Seek after a peek that hit the end must drop that state, or the next GetChar would not
    // deliver b.
    text.Seek(1);
    EXPECT_EQ(1u, text.FilePosition());
    EXPECT_EQ(TEXT('b'), text.GetChar(bEof));
    EXPECT_EQ(3u, text.FileSize());
    text.Close();

    QLXTestWriteFile(tPath, std::string("\xFF\xFE" "a\0b\0", 6));
    text.Open(tPath.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    text.UnicodeTypeSet();
    EXPECT_EQ(2u, text.FilePosition());
    EXPECT_EQ(TEXT('a'), text.PeekChar(bEof));
    // With a wide encoding the position is refused while a peeked character is pending, unlike in
    // the ANSI part above. Taking the character makes it available again: 2 bytes of mark plus 2
    // for a gives 4.
    EXPECT_EQ(QLXString(TEXT("QLXWinFileText::FilePosition()|Unsupported Type: 2")), QLXTestThrown([&] { text.FilePosition(); }));
    EXPECT_EQ(TEXT('a'), text.GetChar(bEof));
    EXPECT_EQ(4u, text.FilePosition());
}

// Reads past the 8192 of the buffer size seen in the Failures test, so the buffer is refilled
// before the switch to writing. The write must go to the logical position 10000, not to wherever
// buffering has moved the file.
TEST(QLXWinFileText, BufferedReadingAndWritingAlternate)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("big.txt");
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += static_cast<char>('a' + i % 26);
    QLXTestWriteFile(tPath, big);
    {
        QLXWinFileText text;
        text.Open(tPath.c_str(), kReadWrite, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        bool bEof = false;
        std::string seen;
        for (int i = 0; i < 10000; ++i)
            seen += static_cast<char>(text.GetChar(bEof));
        EXPECT_EQ(big.substr(0, 10000), seen);
        EXPECT_EQ(10000u, text.FilePosition());
        // a write lands where reading stopped
        text.PutString(TEXT("XYZ"));
        EXPECT_EQ(10003u, text.FilePosition());
        // Reading resumes right behind the written text: offsets 10000 to 10002 held q, r and s,
        // and 10003 holds t, since 10003 % 26 is 19.
        EXPECT_EQ(static_cast<TCHAR>(big[10003]), text.GetChar(bEof));
        text.SeekToEnd();
        text.PutChar(TEXT('!'));
    }
    std::string expected = big;
    expected.replace(10000, 3, "XYZ");
    expected += '!';
    EXPECT_EQ(expected, QLXTestReadFile(tPath));
}

TEST(QLXWinFileText, WritingEncodings)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("out.txt");
    {
        QLXWinFileText text;
        text.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(static_cast<std::uint32_t>(QLXTextANSI), text.Encoding());
        // ANSI is the encoding of a new file, so this character takes one byte, E9.
        text.PutChar(static_cast<TCHAR>(0xE9));
        text.Printf(TEXT("%d;%s"), 12, TEXT("ab"));
    }
    EXPECT_EQ("\xE9" "12;ab", QLXTestReadFile(tPath));

    // a marked file written on in its own encoding
    {
        QLXWinFileText text;
        text.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        text.WriteUnicodeBOM();
    }
    {
        QLXWinFileText text;
        // OPEN_EXISTING keeps the mark written above, and read access is needed for UnicodeTypeSet
        // to find it. Writing then continues behind the mark in UTF-16LE: 2 bytes of mark and four
        // characters of 2 bytes make the 10 expected.
        text.Open(tPath.c_str(), kReadWrite, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        text.UnicodeTypeSet();
        ASSERT_EQ(static_cast<std::uint32_t>(QLXTextUTF16LE), text.Encoding());
        text.PutString(TEXT("H\xE9\r\n"));
    }
    EXPECT_EQ(std::string("\xFF\xFEH\0\xE9\0\r\0\n\0", 10), QLXTestReadFile(tPath));
}

#ifdef UNICODE
TEST(QLXWinFileText, CharactersAboveLatin1GoThroughTheCodePage)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("ansi.txt");
    {
        QLXWinFileText text;
        text.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        text.PutString(L"\x00E9\x0080\x00FF\x20AC\x4E2D");
    }
    std::string bytes = QLXTestReadFile(tPath);
    // Each of the five characters takes one byte, so the offsets below match the characters by
    // position.
    ASSERT_EQ(5u, bytes.size());
    EXPECT_EQ(std::string("\xE9\x80\xFF"), bytes.substr(0, 3)) << "U+0000..U+00FF stay byte-identical";
    EXPECT_NE('\xAC', bytes[3]) << "the euro sign must not keep its low byte";
    // On code page 1252 the euro is byte 80, the same byte U+0080 keeps, and U+4E2D has no place
    // there and becomes a question mark.
    if (::GetACP() == 1252) {
        EXPECT_EQ('\x80', bytes[3]);
        EXPECT_EQ('?', bytes[4]);
    }
}
#endif

TEST(QLXWinFileText, Failures)
{
    QLXTestTempDir dir;
    QLXString tMissing = dir / TEXT("missing.txt");
    QLXWinFileText text;
    // OpenTry reports a missing file by its result, while Open throws with the Windows error code,
    // 2 for a file not found.
    EXPECT_FALSE(text.OpenTry(tMissing.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(QLXString(TEXT("QLXWinFileText::Open()|Unable to open file: ")) + tMissing + TEXT(", 2"),
              QLXTestThrown([&] { text.Open(tMissing.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL); }));

    // An object constructed with true refuses OpenTry by throwing, even for a missing file where
    // the plain object returns false.
    QLXWinFileText checking(true);
    EXPECT_EQ(QLXString(TEXT("QLXWinFileText::OpenCondShare()|bCheckForUnicode")),
              QLXTestThrown([&] { checking.OpenTry(tMissing.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL); }));

    QLXTestWriteFile(tMissing, "x");
    text.Open(tMissing.c_str(), kRead, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    QLXWinFileTextContext* pContext = nullptr;
    text.ContextSave(pContext);
    ASSERT_NE(nullptr, pContext);
    EXPECT_EQ(8192u, pContext->uBufferSize);
    EXPECT_EQ(QLXString(TEXT("QLXWinFileText::ContextRestore()|true")), QLXTestThrown([&] { text.ContextRestore(pContext); }));
    pContext->uBufferSize = 1;
    // The same context now gives another message than before, so the buffer size is compared ahead
    // of the check that raised the first error.
    EXPECT_EQ(QLXString(TEXT("QLXWinFileText::ContextRestore()|p->uBufferSize!=uBufferSize")),
              QLXTestThrown([&] { text.ContextRestore(pContext); }));
    // Neither refused restore takes the context over; the caller frees it, and ContextFree also
    // sets the pointer to null.
    QLXWinFileText::ContextFree(pContext);
    EXPECT_EQ(nullptr, pContext);
}

// A run of CR and LF in any mix counts as one line end, so no empty lines appear between texts. A
// run at the end of the file still yields a final empty line, and so does an empty file.
TEST(QLXSTDIO, ReadsLinesSkippingRunsOfLineEnds)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("stdio.txt");
    struct Case {
        const char* pBytes;
        std::vector<QLXString> vLines;
    } cases[] = {
        {"a\r\n\r\nb", {TEXT("a"), TEXT("b")}},
        {"a\n\n\r\rb\n", {TEXT("a"), TEXT("b"), TEXT("")}},
        {"\xE9", {TEXT("\xE9")}},
        {"", {TEXT("")}},
    };
    for (const Case& c : cases) {
        QLXTestWriteFile(tPath, c.pBytes);
        QLXSTDIO io;
        io.Open(tPath.c_str(), GENERIC_READ, OPEN_EXISTING, 0, false);
        std::vector<QLXString> v;
        bool bEof = false;
        while (!bEof) {
            TCHAR line[32];
            io.ReadLine(line, QLXCount(line), bEof);
            v.push_back(line);
        }
        EXPECT_EQ(c.vLines, v) << c.pBytes;
    }
}

TEST(QLXSTDIO, OpenWriteCloseAndTheirFaults)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("out.bin");
    QLXSTDIO io;
    // The message prints the access mode as a signed number: GENERIC_READ is 0x80000000, hence
    // -2147483648, and CREATE_ALWAYS is 2.
    EXPECT_EQ(QLXString(TEXT("QLXSTDIO::Open()|Illegal Mode Combination: -2147483648, 2")),
              QLXTestThrown([&] { io.Open(tPath.c_str(), GENERIC_READ, CREATE_ALWAYS, 0, false); }));
    // The refused Open has already stored the path, which is why Close can name the file although
    // it was never opened.
    EXPECT_EQ(QLXString(TEXT("QLXSTDIO::Close()|File is not open: ")) + tPath, QLXTestThrown([&] { io.Close(); }));
    QLXString tMissing = dir / TEXT("missing.bin");
    EXPECT_EQ(QLXString(TEXT("QLXSTDIO::Open()|Unable to opoen file: ")) + tMissing + TEXT(", rb"),
              QLXTestThrown([&] { io.Open(tMissing.c_str(), GENERIC_READ, OPEN_EXISTING, 0, false); }));
    EXPECT_FALSE(io.IsOpen());

    io.BufferSizeSet(4096);
    io.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, 0, false);
    EXPECT_TRUE(io.IsOpen());
    io.Write("ab", 2);
    io.Printf(TEXT("%d"), 5);
    // Writing zero bytes counts as a failed write and throws; callers must skip empty data
    // themselves.
    EXPECT_EQ(QLXString(TEXT("QLXSTDIO::Write()|Unable to write data: 0, ")) + tPath, QLXTestThrown([&] { io.Write("", 0); }));
    io.Close();
    // Write stores raw bytes but Printf stores whole TCHAR units, so in a wide build the 5 is
    // followed by a zero byte.
    EXPECT_EQ(sizeof(TCHAR) == 2 ? std::string("ab5\0", 4) : std::string("ab5"), QLXTestReadFile(tPath));

    // Opening an existing file for writing does not empty it: X replaces only the a, and the b
    // behind it is still there when read below.
    io.Open(tPath.c_str(), GENERIC_WRITE, OPEN_EXISTING, 0, false);
    io.Write("X", 1);
    io.Close();
    io.Open(tPath.c_str(), GENERIC_READ, OPEN_EXISTING, 0, false);
    bool bEof = false;
    EXPECT_EQ('X', io.PeekByte(bEof));
    EXPECT_EQ('X', io.GetByte(bEof));
    EXPECT_EQ('b', io.GetByte(bEof));
}

// Both helpers change the value in place. The expected values are those of a little-endian
// machine, where SwabBE reverses the bytes and SwabLE leaves them alone.
TEST(QLXSTDIO, ByteOrder)
{
    std::uint16_t u16 = 0x1234;
    SwabBE(u16);
    EXPECT_EQ(0x3412, u16);
    SwabBE(u16);
    EXPECT_EQ(0x1234, u16);
    SwabLE(u16);
    EXPECT_EQ(0x1234, u16);
    std::uint32_t u32 = 0x12345678;
    SwabBE(u32);
    EXPECT_EQ(0x78563412u, u32);
    SwabLE(u32);
    EXPECT_EQ(0x78563412u, u32);
}
