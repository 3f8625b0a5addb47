// Fixed-record conversion files: records of one width ended by CR LF, the
// quoted output texts, the copies of record fields, and the check of files
// of 900-byte records.
#include <string>
#include <vector>

#include "exchange/courses/LUMConversionFile.h"
#include "framework/core/QLXError.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// Reads every 8-byte record (6 characters and CR LF) into vRecords and
// writes each as a quoted output field.
class Records : public ConversionFile {
public:
    using ConversionFile::ConversionFile;
    void Begin() override { vCalls.push_back("Begin"); }
    void End() override { vCalls.push_back("End"); }
    // The width passed is the whole record of 8 bytes, CR LF included.
    bool Next() override { return ReadFixedRecord(aRecord, sizeof(aRecord)); }
    void Record() override
    {
        // Taken as a terminated string: the expected "ABCDEF" shows that the text ends before the
        // CR LF.
        vRecords.emplace_back(aRecord);
        // Four characters and the terminator. "Ab  12" gives "Ab  ", which the trimming flag cuts
        // to "Ab".
        TCHAR aName[5];
        Copy(aName, aRecord, 4, true);
        // Without an output path there is nothing to write to, and the records are only collected.
        if (Output() != nullptr)
            Write(aName, TEXT(","));
    }

    char aRecord[8] = {};
    std::vector<std::string> vRecords;
    std::vector<std::string> vCalls;
};

struct ReadBack {
    std::vector<std::string> vRecords;
    QLXString tThrown;
};

ReadBack ReadAll(const QLXString& tPath, const std::string& bytes)
{
    QLXTestWriteFile(tPath, bytes);
    Records file(tPath.c_str(), nullptr);
    ReadBack r;
    // The error text is caught here while the file object lives on, so the records read before a
    // failure can still be compared.
    r.tThrown = QLXTestThrown([&] { file.Run(); }, TEXT(""));
    r.vRecords = file.vRecords;
    return r;
}

} // namespace

TEST(ConversionFile, FixedRecordsEndAtTheFileEndOrAtTheEndByte)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("fixed.dat");
    // A short last record is reported right-aligned to the full width: the 3 bytes "GHI" appear
    // behind 5 blanks. In the last row the size is right, 8 bytes, but a 'G' stands where the CR
    // belongs. The byte 0x1A ends the reading without an error.
    const struct {
        const char* pName;
        std::string bytes;
        std::vector<std::string> vRecords;
        const TCHAR* pThrown;
    } rows[] = {
        {"two records", "ABCDEF\r\nGH  IJ\r\n", {"ABCDEF", "GH  IJ"}, TEXT("")},
        {"the end byte", "ABCDEF\r\n\x1a", {"ABCDEF"}, TEXT("")},
        {"empty", "", {}, TEXT("")},
        {"a short record", "ABCDEF\r\nGHI", {"ABCDEF"},
         TEXT("ConversionFile::ReadFixedRecord()|Illegal Record Size: '     GHI'")},
        {"no CR LF", "ABCDEFG\n", {}, TEXT("ConversionFile::ReadFixedRecord()|Illegal Record Format: 'ABCDEFG\n'")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pName);
        const ReadBack run = ReadAll(tPath, r.bytes);
        EXPECT_EQ(run.vRecords, r.vRecords);
        EXPECT_EQ(run.tThrown, QLXString(r.pThrown));
    }
}

TEST(ConversionFile, OutputTextsAreQuotedAndFieldsCopied)
{
    QLXTestTempDir dir;
    const QLXString tIn = dir / TEXT("in.dat");
    const QLXString tOut = dir / TEXT("out.txt");
    QLXTestWriteFile(tIn, "Ab  12\r\nC\"d 34\r\n");
    {
        // The inner block ends the file object before the output is read back below.
        Records file(tIn.c_str(), tOut.c_str());
        file.Run();
        EXPECT_EQ(file.vCalls, (std::vector<std::string>{"Begin", "End"}));
    }
    // Each text is followed by the separator, the last one too, and the quote inside C"d is
    // written with a backslash before it.
    QLXString tExpect = TEXT("\"Ab\",\"C\\\"d\",");
    std::string expect;
    // Builds the expected bytes by hand. With two-byte characters each one is followed by a zero
    // byte, low byte first, and no byte order mark is expected in front; this works because the
    // texts are plain ASCII.
    for (TCHAR c : tExpect) {
        expect += static_cast<char>(c);
        if (sizeof(TCHAR) == 2)
            expect += '\0';
    }
    EXPECT_EQ(QLXTestReadFile(tOut), expect);

    TCHAR a[6];
    // The count is in source bytes: 5 of the 6 are copied, so the 'z' is left out and the two
    // blanks before it remain unless trimming is asked for. The buffer needs one place more for
    // the terminator.
    ConversionFile::Copy(a, "x y  z", 5, false);
    EXPECT_EQ(QLXString(a), TEXT("x y  "));
    ConversionFile::Copy(a, "x y  z", 5, true);
    EXPECT_EQ(QLXString(a), TEXT("x y"));
    ConversionFile::Copy(a, "     ", 5, true);
    EXPECT_EQ(QLXString(a), TEXT(""));

    // A missing input file is already refused by the constructor; Run is not called here.
    EXPECT_NE(QLXTestThrown([&] { Records missing((dir / TEXT("none.dat")).c_str(), nullptr); }, TEXT("")), QLXString());
}

// Fixed records of names: the widths count bytes, the fields are the texts
// the bytes are, UTF-8 (with or without its mark) or ANSI.
TEST(ConversionFile, FieldsAreTheTextsOfTheFilesEncoding)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("names.dat");
    // 38 bytes of field and the CR LF.
    constexpr DWORD kWidth = 40;
    class Names : public ConversionFile {
    public:
        using ConversionFile::ConversionFile;
        void Begin() override {}
        bool Next() override { return ReadFixedRecord(aRecord, kWidth); }
        void Record() override
        {
            // Sized by bytes, which is enough because a character takes at least one byte in these
            // encodings.
            TCHAR aName[kWidth + 1];
            Copy(aName, aRecord, kWidth - 2, true, CodePage());
            vNames.emplace_back(aName);
        }
        char aRecord[kWidth] = {};
        std::vector<std::wstring> vNames;
    };
    for (const QLXTestEncoding enc : {QLXTestEncoding::UTF8Mark, QLXTestEncoding::UTF8, QLXTestEncoding::ANSI}) {
        SCOPED_TRACE(QLXTestEncodingName(enc));
        std::vector<std::wstring> vWritten;
        // The mark stands before the first record and is not part of its 40 bytes.
        std::string bytes = enc == QLXTestEncoding::UTF8Mark ? "\xEF\xBB\xBF" : "";
        for (const std::wstring& t : QLXTestNamesBeyondASCII()) {
            // Names the ANSI code page cannot hold are left out of both the file and the expected
            // list.
            if (enc == QLXTestEncoding::ANSI && !QLXTestFitsANSI(t))
                continue;
            std::string field = QLXTestEncode(t, enc == QLXTestEncoding::ANSI ? enc : QLXTestEncoding::UTF8);
            ASSERT_LE(field.size(), kWidth - 2);
            // Padded by encoded bytes, not characters: a name of 10 bytes gets 28 blanks and CR
            // LF, 40 in all.
            bytes += field + std::string(kWidth - 2 - field.size(), ' ') + "\r\n";
            vWritten.push_back(t);
        }
        QLXTestWriteFile(tPath, bytes);
        Names file(tPath.c_str(), nullptr);
        // The encoding is known as soon as the file is opened, before Run reads a record.
        EXPECT_EQ(file.CodePage(), enc == QLXTestEncoding::ANSI ? static_cast<UINT>(CP_ACP) : static_cast<UINT>(CP_UTF8));
        EXPECT_EQ(QLXTestThrown([&] { file.Run(); }, TEXT("")), QLXString());
        EXPECT_EQ(file.vNames, vWritten);
    }
}

TEST(ConversionFileBlocks, OnlyWhole900ByteRecordsPass)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("blocks.dat");
    const struct {
        size_t nBytes;
        DWORD dwRecords;
        // The message gives the bytes left over after the whole records: 1817 is two records and
        // 17, and 899 is no record and 899. An empty file passes with a count of 0.
        const TCHAR* pThrown;
    } rows[] = {{0, 0, nullptr}, {900, 1, nullptr}, {2700, 3, nullptr}, {1800 + 17, 0, TEXT("17")}, {899, 0, TEXT("899")}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.nBytes);
        QLXTestWriteFile(tPath, std::string(r.nBytes, 'r'));
        ConversionFileBlocks file(tPath.c_str(), 42);
        // The second constructor argument comes back unchanged from Value.
        EXPECT_EQ(file.Value(), 42);
        DWORD dwRecords = 0;
        const QLXString tThrown = QLXTestThrown([&] { dwRecords = file.Check(); }, TEXT(""));
        if (r.pThrown == nullptr) {
            EXPECT_EQ(tThrown, QLXString());
            EXPECT_EQ(dwRecords, r.dwRecords);
        } else {
            EXPECT_EQ(tThrown, QLXString(TEXT("ConversionFileBlocks::Check()|Pre-Mature End-Of-File: ")) + r.pThrown +
                                   TEXT(", ") + tPath);
        }
    }
}
