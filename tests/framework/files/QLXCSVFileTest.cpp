/*
 * Checks the CSV reader and writer mainly by the bytes on disk. A reading test puts exact bytes
 * into a file of its temporary folder, opens it and takes one record after another through a
 * helper that copies the fields out as name and value pairs or keeps the error text. Writing tests
 * compare the finished file byte for byte, and some read it back. Heading, separator and
 * multi-line mode are settled before a file is opened. A bad line is reported through a flag and
 * reading goes on after it, while misuse of an object throws.
 */
#include <gtest/gtest.h>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXCSVFile.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileText.h"
#include "tests/support/QLXTestSupport.h"

namespace qlxcsv_file_test {

// One record read back: its fields as name=value, or the error text.
struct Read {
    // One of three outcomes holds after a read: bError with tError, bEnd, or a record in vFields.
    // The other members then keep their defaults, so comparing vFields alone also fails on an
    // error or at the end.
    bool bError = false;
    QLXString tError;
    std::vector<std::pair<QLXString, QLXString>> vFields;
    bool bEnd = false;
};

// RecordRead returns null both for a bad line and at the end of the file, so the flag is looked at
// first. A record belongs to the caller, which is why its fields are copied before it is deleted.
// Errors that RecordRead throws pass through to the test.
Read Next(QLXCSVFile& csv)
{
    Read r;
    QLXCSVRecord* p = csv.RecordRead(r.bError);
    if (r.bError) {
        r.tError = csv.ErrorText();
        EXPECT_EQ(nullptr, p);
        return r;
    }
    if (p == nullptr) {
        r.bEnd = true;
        return r;
    }
    for (int i = 0; i < p->Count(); ++i)
        r.vFields.emplace_back(p->FieldName(i), p->Field(i).Value());
    delete p;
    return r;
}

using Fields = std::vector<std::pair<QLXString, QLXString>>;

class CSV : public ::testing::Test {
protected:
    // Writes the bytes unchanged under a name not used before, so one test can hold several files
    // open at once. The length comes from the std::string, which lets a file contain zero bytes.
    QLXString Put(const std::string& bytes)
    {
        QLXString t = dir / QLXTestUniqueName(TEXT("csv"));
        QLXTestWriteFile(t, bytes);
        return t;
    }
    // As a member of the fixture the folder outlives the readers and writers a test body opens in
    // it, so their files are closed before it goes.
    QLXTestTempDir dir;
};

} // namespace qlxcsv_file_test

using namespace qlxcsv_file_test;

TEST_F(CSV, RecordsAgainstTheHeadingRow)
{
    // CRLF and LF line ends are mixed on purpose, and the two blank lines after the first record
    // give no record at all. The lines that follow match the expected entries one for one, good
    // and bad in turn.
    QLXString tPath = Put("a,b,c\r\n"
                          "1,\"x,y\",\"say \"\"hi\"\"\"\r\n"
                          "\r\n\n"
                          "1,2\n"
                          "1,2,3,4\r\n"
                          "1,\"2\"x\n"
                          "1,2\"3\n"
                          "1,\"2\n"
                          ",,\n"
                          "\"\",\"\"\"\"\n"
                          "last,line");
    QLXCSVFile csv(true, TEXT(','));
    csv.Open(tPath.c_str(), true);
    ASSERT_NE(nullptr, csv.Heading());
    EXPECT_EQ(3, csv.Heading()->Count());
    EXPECT_EQ(1, csv.Heading()->IndexOf(TEXT("b")));
    // Names are matched with their case, and an unknown one gives -1.
    EXPECT_EQ(-1, csv.Heading()->IndexOf(TEXT("B")));

    // pError is null for a line that reads well. A short line is filled up with empty fields to
    // the width of the heading, so "1,2" still has a c, while a line with too many fields is an
    // error.
    struct Expect {
        const TCHAR* pError;
        Fields vFields;
    } expected[] = {
        {nullptr, {{TEXT("a"), TEXT("1")}, {TEXT("b"), TEXT("x,y")}, {TEXT("c"), TEXT("say \"hi\"")}}},
        {nullptr, {{TEXT("a"), TEXT("1")}, {TEXT("b"), TEXT("2")}, {TEXT("c"), TEXT("")}}},
        {TEXT("Too Many Fields, Need More Headers"), {}},
        {TEXT("Unexpected Separator"), {}},
        {TEXT("Double-Quote Encountered in Non-Quoted String"), {}},
        {TEXT("No Terminating Double-Quote"), {}},
        {nullptr, {{TEXT("a"), TEXT("")}, {TEXT("b"), TEXT("")}, {TEXT("c"), TEXT("")}}},
        {nullptr, {{TEXT("a"), TEXT("")}, {TEXT("b"), TEXT("\"")}, {TEXT("c"), TEXT("")}}},
        // a last line without a line end is a record too
        {nullptr, {{TEXT("a"), TEXT("last")}, {TEXT("b"), TEXT("line")}, {TEXT("c"), TEXT("")}}},
    };
    // Four bad lines stand in a row here. Each must cost one read and no more, or every later
    // entry would be compared with the wrong line.
    for (const Expect& e : expected) {
        Read r = Next(csv);
        ASSERT_FALSE(r.bEnd);
        EXPECT_EQ(e.pError != nullptr, r.bError);
        if (e.pError != nullptr)
            EXPECT_EQ(QLXString(e.pError), r.tError);
        else
            EXPECT_EQ(e.vFields, r.vFields);
    }
    // Reading past the end is allowed and gives the end again.
    EXPECT_TRUE(Next(csv).bEnd);
    EXPECT_TRUE(Next(csv).bEnd);
    csv.Close();
    EXPECT_EQ(QLXString(TEXT("QLXCSVFile::Close()|File not open")), QLXTestThrown([&] { csv.Close(); }));
}

TEST_F(CSV, WithoutHeadingRowFieldsAreNamedByPosition)
{
    QLXString tPath = Put("p,q\nr,s,t\n");
    QLXCSVFile csv(false, TEXT(','));
    csv.Open(tPath.c_str(), true);
    // The number of fields is not known until a record has been read, so there is no heading yet.
    EXPECT_EQ(nullptr, csv.Heading());
    bool bError = false;
    QLXCSVRecord* p = csv.RecordRead(bError);
    ASSERT_NE(nullptr, p);
    // The index is a text, not a number: the first record names its fields "0", "1" and so on, and
    // the heading takes the same names.
    EXPECT_EQ(QLXString(TEXT("q")), (*p)[TEXT("1")].Value());
    EXPECT_EQ(QLXString(TEXT("p")), (*p)[TEXT("0")].Value());
    ASSERT_NE(nullptr, csv.Heading());
    EXPECT_EQ(QLXString(TEXT("1")), csv.Heading()->FieldName(1));
    delete p;
    // later records are reached by position
    EXPECT_EQ((Fields{{TEXT(""), TEXT("r")}, {TEXT(""), TEXT("s")}, {TEXT(""), TEXT("t")}}), Next(csv).vFields);
}

TEST_F(CSV, LinesLongerThanTheBuffer)
{
    // 4095 characters are the longest line read whole. Of the 5000 in the next line the first read
    // takes 4095 and the second the other 905. The last line is again 4095 long but has no line
    // end, which must not make it count as cut.
    QLXString tFits(4095, TEXT('f'));
    std::string fits(4095, 'f');
    QLXString tPath = Put("h\n" + fits + "\n" + std::string(5000, 'x') + "\nafter\n" + fits);
    QLXCSVFile csv(true, TEXT(','));
    csv.Open(tPath.c_str(), true);
    EXPECT_EQ((Fields{{TEXT("h"), tFits}}), Next(csv).vFields);
    EXPECT_EQ(QLXCSVFile::LinePart::Whole, csv.RecordLinePart());
    // the long line is cut, and its rest read as the next line: nothing after it is lost
    EXPECT_EQ((Fields{{TEXT("h"), QLXString(4095, TEXT('x'))}}), Next(csv).vFields);
    EXPECT_EQ(QLXCSVFile::LinePart::First, csv.RecordLinePart());
    EXPECT_EQ(3, csv.RecordLine());
    EXPECT_EQ((Fields{{TEXT("h"), QLXString(905, TEXT('x'))}}), Next(csv).vFields);
    EXPECT_EQ(QLXCSVFile::LinePart::Rest, csv.RecordLinePart());
    EXPECT_EQ(3, csv.RecordLine());
    EXPECT_EQ((Fields{{TEXT("h"), TEXT("after")}}), Next(csv).vFields);
    EXPECT_EQ(4, csv.RecordLine());
    EXPECT_EQ((Fields{{TEXT("h"), tFits}}), Next(csv).vFields);
    EXPECT_TRUE(Next(csv).bEnd);
}

// Files with a byte-order mark are read in its encoding; files without one
// one byte per character as ever; empty and binary files are refused.
TEST_F(CSV, ByteOrderMarksAndRefusals)
{
    // Puts the byte-order mark first and widens each character with a zero byte, before it for
    // big-endian and after it for little-endian. This works because the texts used here hold
    // nothing above U+00FF, so \xE9 becomes U+00E9.
    auto utf16 = [](const std::string& t, bool bBig) {
        std::string s = bBig ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : t) {
            if (bBig)
                s += '\0';
            s += c;
            if (!bBig)
                s += '\0';
        }
        return s;
    };
    const std::string text = "Type,Text\r\nMC,caf\xE9\r\n";
    struct Case {
        const char* pName;
        std::string bytes;
        const wchar_t* pValue; // of Text in the first record, when it reads
        // Null for a file that opens; otherwise the format of the message, with the path in place
        // of %s.
        const TCHAR* pRefusal;
    };
    // Two literals are given with their length, because a string built from a plain literal would
    // stop at the first zero byte. In the broken sequence the literal is split after \xC3, or the
    // b would be read as another hex digit; each broken piece gives one U+FFFD. A file holding
    // nothing but a mark counts as empty.
    const Case aCases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBFType,Text\nMC,caf\xC3\xA9\n", L"caf\u00E9", nullptr},
#ifdef UNICODE
        {"UTF-8 above U+FFFF", "\xEF\xBB\xBFType,Text\nMC,\xF0\x9F\x98\x80!\n", L"\U0001F600!", nullptr},
        {"UTF-8 broken sequence", "\xEF\xBB\xBFType,Text\nMC,a\xC3" "b\xE2\x82\n", L"a\uFFFDb\uFFFD", nullptr},
#endif
        {"UTF-16 little-endian", utf16(text, false), L"caf\u00E9", nullptr},
        {"UTF-16 big-endian", utf16(text, true), L"caf\u00E9", nullptr},
        {"UTF-16, lone CR line ends", utf16("Type,Text\rMC,x\r", false), L"x", nullptr},
        {"no mark: one byte each", text, L"caf\u00E9", nullptr},
        {"empty", "", L"", TEXT("The file is empty: %s")},
        {"a mark only", "\xEF\xBB\xBF", L"", TEXT("The file is empty: %s")},
        {"binary", std::string("PK\x03\x04\x14\0\0\0Type,Text\n", 17), L"", TEXT("The file is not a text file: %s")},
        {"UTF-16 binary", utf16(std::string("Type\0\n", 6), false), L"", TEXT("The file is not a text file: %s")},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        QLXTestBoxes boxes;
        const QLXString tPath = Put(c.bytes);
        QLXCSVFile csv(true, TEXT(','));
        const QLXString tThrown = QLXTestThrown([&] { csv.Open(tPath.c_str(), true); }, TEXT(""));
        EXPECT_EQ(0u, boxes.Count()) << "the caller tells the user";
        if (c.pRefusal != nullptr) {
            // Refusal keeps the bare format, so a caller can tell the reasons apart without the
            // path, and the thrown message has the path filled in. After a refusal there is
            // nothing to read, hence the continue.
            ASSERT_NE(nullptr, csv.Refusal());
            EXPECT_EQ(QLXString(c.pRefusal), csv.Refusal());
            EXPECT_EQ(QLXString(TEXT("QLXCSVFile::Open()|")) + QLXStringFormat(512, c.pRefusal, tPath.c_str()), tThrown);
            continue;
        }
        ASSERT_EQ(QLXString(), tThrown);
        EXPECT_EQ(nullptr, csv.Refusal());
        // Finding Text under its plain name also shows that the byte-order mark did not end up in
        // the heading.
        EXPECT_EQ(1, csv.Heading()->IndexOf(TEXT("Text")));
        Read r = Next(csv);
        ASSERT_FALSE(r.bError) << QLXTestNarrow(r.tError.c_str());
        ASSERT_EQ(2u, r.vFields.size());
        EXPECT_EQ(QLXString(TEXT("MC")), r.vFields[0].second);
        EXPECT_EQ(QLXStringFromW(c.pValue), r.vFields[1].second);
        EXPECT_TRUE(Next(csv).bEnd);
    }
}

TEST_F(CSV, QuotedFieldsOverSeveralLines)
{
    QLXString tPath = Put("a,b\r\n1,\"two\r\nlines\"\r\n2,\"open\r\n");
    {
        QLXCSVFile csv(true, TEXT(','));
        // MultiLineSet returns the setting it replaces: off at first, then the true set one line
        // earlier.
        EXPECT_FALSE(csv.MultiLineSet(true));
        EXPECT_TRUE(csv.MultiLineSet(true));
        csv.Open(tPath.c_str(), true);
        // the line break stays in the value
        EXPECT_EQ((Fields{{TEXT("a"), TEXT("1")}, {TEXT("b"), TEXT("two\nlines")}}), Next(csv).vFields);
        // The quote opened in the second record is never closed. In this mode the reader goes on
        // looking for its end, and running out of file throws instead of setting the error flag.
        EXPECT_EQ(QLXString(TEXT("QLXCSVFile::FieldRead()|End Of File reached reloading buffer")), QLXTestThrown([&] { Next(csv); }));
    }
    // Without multi-line mode the same record falls apart into two errors: the first line lacks
    // its closing quote, and its second line, read as a record of its own, has a quote inside a
    // plain field.
    QLXCSVFile csv(true, TEXT(','));
    csv.Open(tPath.c_str(), true);
    EXPECT_EQ(QLXString(TEXT("No Terminating Double-Quote")), Next(csv).tError);
    EXPECT_EQ(QLXString(TEXT("Double-Quote Encountered in Non-Quoted String")), Next(csv).tError);
}

TEST_F(CSV, OpeningFaults)
{
    QLXTestBoxes boxes;
    QLXString tMissing = dir / TEXT("missing.csv");
    QLXCSVFile csv(true, TEXT(','));
    // OpenCondShare answers a missing file with false, where Open throws for the same path.
    EXPECT_FALSE(csv.OpenCondShare(tMissing.c_str(), true, 0, false));
    // The message names the current directory, so the expected text has to be built when the test
    // runs. Error 2 is the Windows code for a file that was not found.
    QLXString tFolder = QLXWinFile::CurrentDirectoryGet();
    EXPECT_EQ(QLXString(TEXT("QLXCSVFile::Open()|Unable to open file: CD='")) + tFolder + TEXT("' FN='") + tMissing +
                  TEXT("', bRead: 1, dwError: 2"),
              QLXTestThrown([&] { csv.Open(tMissing.c_str(), true); }));

    // a heading that cannot be read is shown once, logged with its cause, and fails the open
    QLXString tBad = Put(std::string(5000, 'h') + "\n1\n");
    QLXCSVFile bad(true, TEXT(','));
    // Static, so that the lambda below can reach it without a capture. It would keep its entries
    // if the test ran again in the same process, so it is cleared first.
    static QLXStrings vLogged;
    vLogged.clear();
    QLXErrorLogSink pSaved = QLXErrorLogSinkSet([](const TCHAR* pLocation, const TCHAR* pMessage) {
        vLogged.push_back(QLXString(pLocation) + TEXT(": ") + pMessage);
    });
    QLXString t = QLXTestThrown([&] { bad.Open(tBad.c_str(), true); });
    // The sink is put back before the first check, so the failures of later tests do not land in
    // vLogged.
    QLXErrorLogSinkSet(pSaved);
    EXPECT_EQ(QLXStrings{TEXT("QLXCSVFile::HeadingRead(): Line Too Long")}, vLogged);
    QLXString tPrefix = TEXT("QLXCSVFile::Open()|Unable to open file: CD='");
    // Only the beginning is compared, which leaves the directory, the path and the error code
    // open.
    EXPECT_EQ(tPrefix, t.substr(0, tPrefix.size()));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(TEXT("Bad format CSV file: ")) + tBad, boxes.Shown()[0].tText);
    // The failed Open leaves the object holding its file, so opening it again is refused until
    // Close has been called.
    EXPECT_EQ(QLXString(TEXT("QLXCSVFile::OpenCondShare()|File Already Open: ")) + tBad,
              QLXTestThrown([&] { bad.Open(tBad.c_str(), true); }));
    bad.Close();

    // so does a heading with a broken field, and an empty file
    for (const char* pBytes : {"a,b\"c\n", "a;b\"\n", ""}) {
        QLXCSVFile broken(true, TEXT(','));
        EXPECT_FALSE(broken.OpenCondShare(Put(pBytes).c_str(), true, 0, false)) << pBytes;
        EXPECT_EQ(nullptr, broken.Heading());
    }
    // Still the one box of the long heading: the three opens by OpenCondShare above return false
    // without showing another.
    EXPECT_EQ(1u, boxes.Count());

    // an empty first line is a heading of one empty name
    QLXCSVFile empty(true, TEXT(','));
    // A blank line is skipped among the records but not as the heading, where it stands for one
    // field with an empty name.
    empty.Open(Put("\n1\n").c_str(), true);
    ASSERT_NE(nullptr, empty.Heading());
    EXPECT_EQ(0, empty.Heading()->IndexOf(TEXT("")));
    // Fields can be added to the heading while writing, but not to a file opened for reading.
    EXPECT_EQ(QLXString(TEXT("QLXCSVFile::FieldAdd()|Unable to add field to file")), QLXTestThrown([&] { empty.FieldAdd(TEXT("x")); }));
}

TEST_F(CSV, Validation)
{
    QLXTestBoxes boxes;
    struct Case {
        std::string bytes;
        std::vector<const TCHAR*> vRequired;
        const TCHAR* pBox;
    } cases[] = {
        {"id,name\r\n1,ok\x1A\r\n2,caf\xE9\r\n3,\x01\r\n", {TEXT("id")},
         TEXT("Invalid File Format, Illegal Characters in File, Line: 4,0x01")},
        {"id,name\n1,\x7F\n", {}, TEXT("Invalid File Format, Illegal Characters in File, Line: 2,0x7f")},
        {"id,name\n1,\ttab\n", {}, nullptr},
        {"id,name\n1,x\n", {TEXT("id"), TEXT("name"), TEXT("grade"), TEXT("year")}, TEXT("Invalid File Format, Missing Field: grade")},
        {"id,name\n1,x\n", {TEXT("name"), TEXT("id")}, nullptr},
    };
    // CheckFormat is the student files' name for the same check
    for (const bool bCheckFormat : {false, true})
    for (const Case& c : cases) {
        boxes.Clear();
        QLXCSVFile csv(true, TEXT(','));
        csv.Open(Put(c.bytes).c_str(), true);
        std::vector<const TCHAR*> v = c.vRequired;
        // The names not used are filled up with null, which stands for no requirement, so every
        // case can go through the same call with five names.
        v.resize(5, nullptr);
        bool bValid = bCheckFormat ? csv.CheckFormat(v[0], v[1], v[2], v[3], v[4]) : csv.Validate(v[0], v[1], v[2], v[3], v[4]);
        EXPECT_EQ(c.pBox == nullptr, bValid);
        if (c.pBox != nullptr) {
            ASSERT_EQ(1u, boxes.Count());
            EXPECT_EQ(QLXString(c.pBox), boxes.Shown()[0].tText);
        } else {
            EXPECT_EQ(0u, boxes.Count());
        }
        // reading goes on where it was
        EXPECT_EQ(QLXString(TEXT("1")), Next(csv).vFields.at(0).second);
    }
    // without a heading every required name is missing
    boxes.Clear();
    // Without a heading row the id in the file is data, so it does not count as the required
    // field.
    QLXCSVFile plain(false, TEXT(','));
    plain.Open(Put("id\n").c_str(), true);
    EXPECT_FALSE(plain.Validate(TEXT("id"), nullptr));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(TEXT("Invalid File Format, Missing Field: id")), boxes.Shown()[0].tText);
}

#ifdef UNICODE
// The check refuses what marks a file as not text and passes the
// printable characters of every script, in every encoding a file comes in.
TEST_F(CSV, ValidationPassesEveryScriptAndRefusesWhatIsNotText)
{
    QLXTestBoxes boxes;
    std::wstring tNames = L"id,name\r\n";
    for (const std::wstring& t : QLXTestNamesBeyondASCII())
        tNames += L"1,\"" + t + L"\"\r\n";
    for (const std::wstring& t : QLXTestTaskTextsBeyondASCII())
        tNames += L"1,\t" + t + L"\r\n";
    // The first five files must pass whatever their encoding. The others put one doubtful
    // character on a known line: the box gives that line and the value after decoding, so bytes
    // that cannot be decoded show up as 0xfffd, and half a surrogate pair as its own value, while
    // a whole pair passes.
    const struct {
        const char* pName;
        std::string bytes;
        const TCHAR* pBox;
    } cases[] = {
        {"UTF-8 without a mark", QLXTestEncode(tNames, QLXTestEncoding::UTF8), nullptr},
        {"UTF-8 with its mark", QLXTestEncode(tNames, QLXTestEncoding::UTF8Mark), nullptr},
        {"UTF-16 little-endian", QLXTestEncode(tNames, QLXTestEncoding::UTF16LE), nullptr},
        {"UTF-16 big-endian", QLXTestEncode(tNames, QLXTestEncoding::UTF16BE), nullptr},
        {"ANSI", QLXTestEncode(L"id,name\r\n1,José Peña\r\n1,Métallurgie\r\n", QLXTestEncoding::ANSI), nullptr},
        {"a character the message names", QLXTestEncode(L"id,name\r\n1,x\u0001ễ\r\n", QLXTestEncoding::UTF8Mark),
         TEXT("Invalid File Format, Illegal Characters in File, Line: 2,0x01")},
        {"a C1 control character", QLXTestEncode(L"id,name\r\n1,Ánh\r\n1,\u0085\r\n", QLXTestEncoding::UTF16LE),
         TEXT("Invalid File Format, Illegal Characters in File, Line: 3,0x85")},
        {"bytes that decode to nothing", "\xEF\xBB\xBFid,name\r\n1,Nguy\xE1\xBB\r\n",
         TEXT("Invalid File Format, Illegal Characters in File, Line: 2,0xfffd")},
        {"a broken surrogate pair", QLXTestEncode(std::wstring(L"id,name\r\n1,\xD83Dx\r\n"), QLXTestEncoding::UTF16BE),
         TEXT("Invalid File Format, Illegal Characters in File, Line: 2,0xd83d")},
        {"a whole surrogate pair", QLXTestEncode(std::wstring(L"id,name\r\n1,\xD83D\xDE00\r\n"), QLXTestEncoding::UTF16LE),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        boxes.Clear();
        QLXCSVFile csv(true, TEXT(','));
        csv.Open(Put(c.bytes).c_str(), true);
        EXPECT_EQ(c.pBox == nullptr, csv.CheckFormat(TEXT("id"), TEXT("name"), nullptr));
        // Comparing the whole list of texts checks the number of boxes and their wording at once.
        std::vector<QLXString> v;
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            v.push_back(b.tText);
        EXPECT_EQ(v, c.pBox != nullptr ? std::vector<QLXString>{c.pBox} : std::vector<QLXString>{});
        EXPECT_EQ(QLXString(TEXT("1")), Next(csv).vFields.at(0).second) << "reading goes on where it was";
    }
    // the records of the names come back as written
    QLXCSVFile csv(true, TEXT(','));
    // The file has no byte-order mark, yet the names have to come back as the characters they
    // were, not as one character per UTF-8 byte.
    csv.Open(Put(QLXTestEncode(tNames, QLXTestEncoding::UTF8)).c_str(), true);
    for (const std::wstring& t : QLXTestNamesBeyondASCII())
        EXPECT_EQ(Next(csv).vFields.at(1).second, t);
    // The same reader goes on behind the names, so the order of the two loops is the order in
    // which tNames was put together. The leading tab belongs to the value.
    for (const std::wstring& t : QLXTestTaskTextsBeyondASCII())
        EXPECT_EQ(Next(csv).vFields.at(1).second, L"\t" + t);
}
#endif

TEST_F(CSV, FieldIndexMatchesTheExactName)
{
    QLXCSVFile csv(true, TEXT(','));
    csv.Open(Put("Type,Text,RefId\nMC,Saw,7\n").c_str(), true);
    bool bError = false;
    // RecordRead hands the record over, and the unique_ptr frees it even when an ASSERT leaves the
    // test early.
    std::unique_ptr<QLXCSVRecord> pRecord(csv.RecordRead(bError));
    ASSERT_NE(nullptr, pRecord);
    ASSERT_NE(nullptr, csv.Heading());
    // Another case, a trailing blank and the empty name all miss. Record and heading are asked in
    // turn, since both have to give the same position.
    const std::pair<const TCHAR*, int> names[] = {
        {TEXT("Type"), 0}, {TEXT("RefId"), 2}, {TEXT("type"), -1}, {TEXT("TEXT"), -1}, {TEXT("Text "), -1}, {TEXT(""), -1}};
    for (const auto& [pName, i] : names) {
        EXPECT_EQ(i, pRecord->FieldIndex(pName)) << QLXTestNarrow(pName);
        EXPECT_EQ(i, csv.Heading()->FieldIndex(pName)) << QLXTestNarrow(pName);
    }
}

TEST(QLXCSVField, BooleansAndNumbers)
{
    // Yes, no, true, false, 1 and 0 are understood in any case. Nothing is trimmed or guessed: "
    // yes" and "y" are refused, and so is an empty field, which does not count as false.
    struct Bool {
        const TCHAR* pValue;
        int iResult;  // -1: refused
    } bools[] = {{TEXT("YES"), 1}, {TEXT("False"), 0}, {TEXT("1"), 1}, {TEXT("0"), 0}, {TEXT("no"), 0},
                 {TEXT("TRUE"), 1}, {TEXT("y"), -1}, {TEXT(""), -1}, {TEXT(" yes"), -1}};
    for (const Bool& b : bools) {
        QLXCSVField f(TEXT("Passed"), b.pValue);
        if (b.iResult < 0)
            EXPECT_EQ(QLXString(TEXT("QLXCSVField::ValueBool()|Bad Boolean Value Format: ")) + b.pValue + TEXT(", Passed"),
                      QLXTestThrown([&] { f.ValueBool(); }));
        else
            EXPECT_EQ(b.iResult == 1, f.ValueBool()) << b.pValue;
    }
    // Leading blanks and a sign are accepted, trailing characters are not, even a blank. A number
    // too large for an int is not refused but held at the nearest limit, so 99999999999 gives
    // 2147483647.
    struct Int {
        const TCHAR* pValue;
        int iResult;
        bool bRefused;
    } ints[] = {{TEXT(" 42"), 42, false},  {TEXT("-7"), -7, false},   {TEXT("+3"), 3, false},
                {TEXT("99999999999"), 2147483647, false}, {TEXT("-99999999999"), -2147483647 - 1, false},
                {TEXT(""), 0, true},       {TEXT("4x"), 0, true},    {TEXT("42 "), 0, true}, {TEXT(" "), 0, true}};
    for (const Int& i : ints) {
        QLXCSVField f(TEXT("n"), i.pValue);
        if (i.bRefused)
            EXPECT_EQ(QLXString(TEXT("QLXCSVField::ValueInt()|Illegal Format Integer: '")) + i.pValue + TEXT("'"),
                      QLXTestThrown([&] { f.ValueInt(); }));
        else
            EXPECT_EQ(i.iResult, f.ValueInt()) << i.pValue;
    }
    QLXCSVField f(TEXT("n"), TEXT("old"));
    // ValueSet returns the value it replaces.
    EXPECT_EQ(QLXString(TEXT("old")), f.ValueSet(TEXT("new")));
    EXPECT_EQ(QLXString(TEXT("new")), f.Value());
    EXPECT_FALSE(f.IsEmpty());
}

TEST(QLXCSVRecord, AccessAndItsFaults)
{
    QLXCSVRecord r;
    EXPECT_TRUE(r.IsEmpty());
    r.Add(QLXCSVField(TEXT("a"), TEXT("")));
    // The returned object is the caller's to delete. The record keeps its own field, which is
    // still read as 2 further down.
    delete r.FieldAdd(TEXT("b"), TEXT("2"));
    r.Add(QLXCSVField(TEXT("a"), TEXT("again")));
    // One field with a value is enough for the record not to be empty.
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_EQ(3, r.Count());
    EXPECT_EQ(0, r.IndexOf(TEXT("a"))) << "a name twice keeps its first place";
    EXPECT_EQ(-1, r.IndexOf(TEXT("A")));
    EXPECT_EQ(QLXString(TEXT("2")), r[TEXT("b")].Value());
    // The second field called a can be reached by position only, because a search by name stops at
    // the first.
    EXPECT_EQ(QLXString(TEXT("again")), r[2].Value());
    // The last valid index is one less than the count, so 3 is already refused with three fields.
    // Each way in throws with its own method in the message.
    EXPECT_EQ(QLXString(TEXT("QLXCSVRecord::Field()|Illegal Field Index: 3")), QLXTestThrown([&] { r.Field(3); }));
    EXPECT_EQ(QLXString(TEXT("QLXCSVRecord::Field()|Illegal Name: z")), QLXTestThrown([&] { r.Field(TEXT("z")); }));
    EXPECT_EQ(QLXString(TEXT("QLXCSVRecord::operator[]()|Illegal Index: -1")), QLXTestThrown([&] { r[-1]; }));
    EXPECT_EQ(QLXString(TEXT("QLXCSVRecord::operator[]()|Illegal Name: z")), QLXTestThrown([&] { r[TEXT("z")]; }));
    EXPECT_EQ(QLXString(TEXT("QLXCSVRecord::FieldName()|Illegal Index: 9")), QLXTestThrown([&] { r.FieldName(9); }));
    // A heading treats a repeated name as a record does: it is counted twice and found at its
    // first place.
    QLXCSVHeading h;
    h.Add(TEXT("x"));
    h.Add(TEXT("x"));
    EXPECT_EQ(2, h.Count());
    EXPECT_EQ(0, h.IndexOf(TEXT("x")));
    EXPECT_EQ(QLXString(TEXT("QLXCSVHeading::FieldName()|Illegal Index: 2")), QLXTestThrown([&] { h.FieldName(2); }));
}

TEST_F(CSV, WritersAndReadingBack)
{
    // Separator, quote and line break are the values that force quoting; the plain, accented and
    // empty ones do not, which is where the two ways of writing differ.
    const QLXString tTricky[] = {TEXT("plain"), TEXT("a,b"), TEXT("say \"hi\""), TEXT("two\nlines"), TEXT("caf\xE9"), TEXT("")};
    QLXString tQuoted = dir / TEXT("quoted.csv");
    QLXString tNeeded = dir / TEXT("needed.csv");
    // One of the two files exists already, so opening it for writing must replace its contents and
    // not add to them.
    QLXTestWriteFile(tNeeded, "this file is replaced");
    for (const QLXString& tPath : {tQuoted, tNeeded}) {
        QLXCSVFile csv(true, TEXT(','));
        csv.Open(tPath.c_str(), false);
        // The heading is built before the first record is written. From then on it is fixed, as
        // the refused FieldAdd after the loop shows.
        csv.FieldAdd(TEXT("name"));
        csv.FieldAdd(TEXT("note, quoted"));
        for (const QLXString& t : tTricky) {
            QLXCSVRecord r;
            // written in heading order whatever the record's order
            r.Add(QLXCSVField(TEXT("note, quoted"), t));
            r.Add(QLXCSVField(TEXT("name"), TEXT("n")));
            // Called with the record alone, RecordWrite puts every field in quotes; given a count
            // as well, it quotes only the fields that need it. The heading follows the same
            // choice.
            if (tPath == tQuoted)
                csv.RecordWrite(r);
            else
                csv.RecordWrite(r, 0);
        }
        EXPECT_EQ(QLXString(TEXT("QLXCSVFile::FieldAdd()|Unable to add field to file")), QLXTestThrown([&] { csv.FieldAdd(TEXT("x")); }));
        // One field against a heading of two. The record is refused as a whole, and nothing of it
        // appears in the contents compared below.
        QLXCSVRecord wrong;
        wrong.Add(QLXCSVField(TEXT("name"), TEXT("n")));
        EXPECT_EQ(QLXString(TEXT("QLXCSVFile::RecordWrite()|Mismatched Record Size: 2, 1")), QLXTestThrown([&] { csv.RecordWrite(wrong); }));
    }
    // The writers went out of scope at the end of each turn, so both files are finished by now.
    // Lines end in a bare LF, and quotes inside a value are doubled.
    EXPECT_EQ("\"name\",\"note, quoted\"\n"
              "\"n\",\"plain\"\n\"n\",\"a,b\"\n\"n\",\"say \"\"hi\"\"\"\n\"n\",\"two\nlines\"\n\"n\",\"caf\xE9\"\n\"n\",\"\"\n",
              QLXTestReadFile(tQuoted));
    EXPECT_EQ("name,\"note, quoted\"\n"
              "n,plain\nn,\"a,b\"\nn,\"say \"\"hi\"\"\"\nn,\"two\nlines\"\nn,caf\xE9\nn,\n",
              QLXTestReadFile(tNeeded));

    for (const QLXString& tPath : {tQuoted, tNeeded}) {
        QLXCSVFile csv(true, TEXT(','));
        // One of the values contains a line break and would come back as two broken records
        // without this.
        csv.MultiLineSet(true);
        csv.Open(tPath.c_str(), true);
        for (const QLXString& t : tTricky)
            EXPECT_EQ((Fields{{TEXT("name"), TEXT("n")}, {TEXT("note, quoted"), t}}), Next(csv).vFields);
        EXPECT_TRUE(Next(csv).bEnd);
    }
}

TEST_F(CSV, WritersWithoutHeadingRow)
{
    QLXString tPath = dir / TEXT("plain.csv");
    {
        // The block destroys the writer, which completes the file before it is read.
        QLXCSVFile csv(false, TEXT(';'));
        csv.Open(tPath.c_str(), false);
        QLXCSVRecord r;
        r.Add(QLXCSVField(TEXT(""), TEXT("a;b")));
        r.Add(QLXCSVField(TEXT(""), TEXT("c")));
        // Without a heading the count sets the width: two fields and two empty ones make "a;b";c;;
        // with four fields. The second call names no count and still writes four, now all quoted.
        csv.RecordWrite(r, 4);
        csv.RecordWrite(r);
    }
    // a value holding the file's own separator is quoted too
    EXPECT_EQ("\"a;b\";c;;\n\"a;b\";\"c\";\"\";\"\"\n", QLXTestReadFile(tPath));

    // The reader's separator does not matter here; any open file that has no heading will do.
    QLXCSVFile reading(false, TEXT(','));
    reading.Open(tPath.c_str(), true);
    EXPECT_EQ(QLXString(TEXT("QLXCSVFile::EmitHeading()|No Heading")), QLXTestThrown([&] { reading.EmitHeading(reading.Text(), TEXT("")); }));

    QLXString tRaw = dir / TEXT("raw.txt");
    {
        QLXWinFile file;
        file.Open(tRaw.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        // The last argument is written after the value as it stands, so it can be a separator or a
        // line end. Quoting looks at the value alone.
        QLXCSVFieldWrite(&file, TEXT("x,\"y"), TEXT(","));
        QLXCSVFieldWrite(&file, TEXT("z"), TEXT("\r\n"));
        QLXWinFileText text;
        QLXString tText = dir / TEXT("printf.txt");
        text.Open(tText.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        // The formatted text goes out unquoted although it holds a comma and a quote, so a caller
        // has to format only values that need no quoting.
        QLXCSVFieldPrintf(&text, TEXT(","), TEXT("%d,%s"), 5, TEXT("q\""));
        text.Close();
        EXPECT_EQ("5,q\",", QLXTestReadFile(tText));
    }
    std::string expected;
    // QLXWinFile writes characters as they are in memory, two bytes each in a Unicode build, so
    // the expected bytes are widened to match. The file written through QLXWinFileText above has
    // one byte for each.
    for (char c : std::string("\"x,\"\"y\",z\r\n")) {
        expected += c;
        if (sizeof(TCHAR) == 2)
            expected += '\0';
    }
    EXPECT_EQ(expected, QLXTestReadFile(tRaw));
}

TEST_F(CSV, ReadingReportsProgress)
{
    // Progress is virtual, so a derived reader can record the calls. The text is copied into a
    // string because only a pointer is passed in.
    struct Counting : QLXCSVFile {
        Counting() : QLXCSVFile(true, TEXT(',')) {}
        void Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText) override
        {
            vCalls.push_back({uPosition, uSize, pText});
        }
        struct Call {
            ULONGLONG uPosition;
            ULONGLONG uSize;
            QLXString tText;
        };
        std::vector<Call> vCalls;
    } csv;
    csv.Open(Put("a\n1\n22\n").c_str(), true);
    // The heading and the first record take two bytes each and the last record three, which makes
    // 7; the position after the first record is therefore 4.
    EXPECT_EQ(7u, csv.FileSize());
    while (!Next(csv).bEnd) {
    }
    // Three reads were made, two for the records and one that found the end, and each reported
    // once.
    ASSERT_EQ(3u, csv.vCalls.size());
    EXPECT_EQ(4u, csv.vCalls[0].uPosition);
    EXPECT_EQ(7u, csv.vCalls[2].uPosition);
    EXPECT_EQ(7u, csv.vCalls[0].uSize);
    EXPECT_EQ(QLXString(TEXT("Read Record")), csv.vCalls[0].tText);
    csv.vCalls.clear();
    // With no required name only the characters are scanned. The scan covers all 7 although the
    // records have already been read to the end, and one closing call makes 8.
    EXPECT_TRUE(csv.Validate(nullptr));
    ASSERT_EQ(8u, csv.vCalls.size()) << "one per character and one at the end";
    EXPECT_EQ(QLXString(TEXT("Scan File for Legal Characters")), csv.vCalls[0].tText);
}

TEST_F(CSV, ASpreadsheetsFileReadsBack)
{
    QLXCSVFile csv(true, TEXT(','));
    // The comment in the second record runs over two lines.
    csv.MultiLineSet(true);
    csv.Open(QLXTestFixture(TEXT("framework/files/spreadsheet.csv")).c_str(), true);
    Fields heading = {{TEXT("Name"), TEXT("")}, {TEXT("Comment"), TEXT("")}, {TEXT("Score"), TEXT("")}, {TEXT("Passed"), TEXT("")}};
    auto row = [&](const TCHAR* a, const TCHAR* b, const TCHAR* c, const TCHAR* d) {
        return Fields{{TEXT("Name"), a}, {TEXT("Comment"), b}, {TEXT("Score"), c}, {TEXT("Passed"), d}};
    };
    EXPECT_EQ(row(TEXT("Zo\xEB M\xFCller"), TEXT("Said \"hello\", then left"), TEXT("42"), TEXT("yes")), Next(csv).vFields);
    EXPECT_EQ(row(TEXT("O'Brien, Se\xE1n"), TEXT("line one\nline two"), TEXT("-7"), TEXT("FALSE")), Next(csv).vFields);
    // The literal is split because the e after \xE9 would otherwise be taken as a further hex
    // digit.
    EXPECT_EQ(row(TEXT("Ren\xE9" "e"), TEXT(""), TEXT("0"), TEXT("1")), Next(csv).vFields);
    EXPECT_TRUE(Next(csv).bEnd);
}

TEST_F(CSV, FindsTheEncodingWhenAsked)
{
    std::string wide = "\xFF\xFE";
    for (char c : std::string("a,b\r\n\xE9,\"x,y\"\r\n")) {
        wide += c;
        wide += '\0';
    }
    QLXCSVFile csv(true, TEXT(','));
    // Here Open gets a third argument as well, and the two-byte file has to read like one with one
    // byte per character, quoted comma included.
    csv.Open(Put(wide).c_str(), true, true);
    EXPECT_EQ((Fields{{TEXT("a"), TEXT("\xE9")}, {TEXT("b"), TEXT("x,y")}}), Next(csv).vFields);
    EXPECT_TRUE(Next(csv).bEnd);
}

TEST(QLXCSVProgress, ShownAsThousandths)
{
    // Static, because the lambda in the hook captures nothing and still has to reach it.
    static std::vector<std::pair<int, int>> vSteps;
    vSteps.clear();
    QLXFileProgressHook hook;
    hook.pStep = [](int iDone, int iTotal, const TCHAR*) { vSteps.emplace_back(iDone, iTotal); };
    QLXFileProgressHook previous = QLXFileProgressHookSet(&hook);
    QLXCSVFile csv(true, TEXT(','));
    // The steps are scaled to 1000 by integer division, so 1 of 3 is 333. A total of 0 reports 0
    // and must not lead to a division by zero.
    csv.ProgressShow(1, 3, TEXT("Read Record"));
    csv.ProgressShow(5, 0, TEXT("Read Record"));
    QLXFileProgressHookSet(&previous);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{333, 1000}, {0, 1000}}), vSteps);
}

TEST_F(CSV, WritingReplacesTheFileOnlyWhenItEndsWell)
{
    // The four ways for writing to end. Destroy stands for a writer that just goes out of scope,
    // which completes the file like Close; Throw leaves the same scope through an exception, and
    // then the old file has to stay.
    enum class End { Close, Destroy, Discard, Throw };
    const struct {
        End e;
        bool bReplaced;
    } vCases[] = {{End::Close, true}, {End::Destroy, true}, {End::Discard, false}, {End::Throw, false}};
    for (const auto& c : vCases) {
        SCOPED_TRACE(static_cast<int>(c.e));
        // Every case gets a folder of its own, so the listing at the end shows what this case
        // alone left behind.
        QLXTestTempDir here;
        const QLXString tPath = here / TEXT("export.csv");
        QLXTestWriteFile(tPath, "old contents\n");
        try {
            QLXCSVFile csv(true, TEXT(','));
            csv.Open(tPath.c_str(), false);
            csv.FieldAdd(TEXT("name"));
            QLXCSVRecord r;
            r.Add(QLXCSVField(TEXT("name"), TEXT("new")));
            csv.RecordWrite(r);
            // The new contents are kept apart until the end, so a reader of the path still sees
            // the old ones.
            EXPECT_EQ("old contents\n", QLXTestReadFile(tPath)) << "untouched while writing";
            if (c.e == End::Close)
                csv.Close();
            else if (c.e == End::Discard)
                csv.Discard();
            else if (c.e == End::Throw)
                throw 1;
        } catch (int) {
        }
        // The writer is gone by this point in all four cases, so this is the final state of the
        // file.
        EXPECT_EQ(c.bReplaced ? std::string("\"name\"\n\"new\"\n") : std::string("old contents\n"),
                  QLXTestReadFile(tPath));
        // Nothing of the temporary file stays behind.
        WIN32_FIND_DATA d;
        HANDLE h = ::FindFirstFile((here / TEXT("*")).c_str(), &d);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        std::vector<QLXString> vNames;
        // FindFirstFile has already filled in the first entry, so the name is looked at before the
        // next one is fetched. The entries for the folder and its parent begin with a dot and are
        // left out.
        do {
            if (d.cFileName[0] != TEXT('.'))
                vNames.push_back(d.cFileName);
        } while (::FindNextFile(h, &d));
        ::FindClose(h);
        EXPECT_EQ(std::vector<QLXString>{TEXT("export.csv")}, vNames);
    }
}

TEST_F(CSV, WritingIntoAMissingFolderFailsAtOnce)
{
    QLXCSVFile csv(true, TEXT(','));
    // The fault shows when the file is opened, not when the first record is written or the file is
    // closed, and no text file is left behind in the object.
    EXPECT_FALSE(csv.OpenCondShare((dir / TEXT("no\\such\\x.csv")).c_str(), false, 0, false));
    EXPECT_EQ(nullptr, csv.Text());
}
