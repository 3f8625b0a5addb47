// The workbook reader on the host, over the LibreOffice-made copy of
// workbook.fods (its path is the first argument): the cells of both sheets,
// a text long enough to continue over several records, a formula's result,
// the font and fill of a marked cell; and files that are no workbook.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/xls/QLXXlsBook.h"

namespace {

std::string gPath;

std::string Bytes()
{
    std::ifstream in(gPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(QLXXlsBookTest, CellsOfBothSheets)
{
    const QLXXlsBook book = QLXXlsBook::Open(gPath);
    ASSERT_EQ(book.Sheets().size(), 2u);
    EXPECT_EQ(book.Sheets()[0].Name(), u"Tasks");
    EXPECT_EQ(book.Find(u"other SHEET"), &book.Sheets()[1]) << "names match in any case";
    EXPECT_EQ(book.Find(u"Other"), nullptr);
    const QLXXlsSheet& s = book.Sheets()[0];
    EXPECT_EQ(s.Columns(), 4u);
    const std::u16string tLong = book.Sheets()[0].At(3, 1).tText;
    std::u16string tExpect = u"Long text \u00e9 ";
    while (tExpect.size() < 5000)
        tExpect += u"abcdefghij";
    tExpect.resize(5000);
    EXPECT_EQ(tLong, tExpect) << "a wide text continued over several records";
    struct Case {
        uint32_t iRow, iColumn;
        QLXXlsKind eKind;
        const char16_t* pDisplay;
    } cases[] = {
        {0, 0, QLXXlsKind::Text, u"Type"},   {1, 1, QLXXlsKind::Text, u"Framing"},
        {1, 2, QLXXlsKind::Number, u"101"},  {1, 3, QLXXlsKind::Number, u"2.5"},
        {2, 3, QLXXlsKind::Empty, u""},      {4, 0, QLXXlsKind::Empty, u""},
        {5, 1, QLXXlsKind::Text, u"Studs \u00e9"},
        {5, 3, QLXXlsKind::Number, u"5"},    // a formula's result
        {99, 99, QLXXlsKind::Empty, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iRow << "," << c.iColumn);
        EXPECT_EQ(s.At(c.iRow, c.iColumn).eKind, c.eKind);
        EXPECT_EQ(s.At(c.iRow, c.iColumn).Display(), c.pDisplay);
    }
    const QLXXlsSheet& o = book.Sheets()[1];
    EXPECT_EQ(o.At(1, 1).dNumber, -7.0);
    EXPECT_EQ(o.At(2, 1).Display(), u"many");
}

TEST(QLXXlsBookTest, FontsAndFills)
{
    const QLXXlsBook book = QLXXlsBook::Open(gPath);
    const QLXXlsSheet& s = book.Sheets()[0];
    const QLXXlsCell& marked = s.At(2, 1);
    EXPECT_TRUE(book.FontOf(marked).Bold());
    EXPECT_TRUE(book.FontOf(marked).bItalic);
    EXPECT_EQ(book.StyleOf(marked).iFillPattern, 1) << "solid";
    EXPECT_EQ(book.Rgb(book.StyleOf(marked).iFillColor), 0xFFFF00u);
    const QLXXlsCell& plain = s.At(1, 1);
    EXPECT_FALSE(book.FontOf(plain).Bold());
    EXPECT_EQ(book.StyleOf(plain).iFillPattern, 0);
    EXPECT_FALSE(book.FontOf(plain).tName.empty());
}

TEST(QLXXlsBookTest, WhatIsNoWorkbookIsAnError)
{
    std::string bytes = Bytes();
    ASSERT_GT(bytes.size(), 1024u);
    const std::string cases[] = {
        std::string(),
        "Type,Text\r\nMC,x\r\n",
        bytes.substr(0, 700),  // the header and a little more
    };
    for (const std::string& c : cases)
        EXPECT_THROW(QLXXlsBook::Read(c), QLXXlsError) << c.size();
    // every sector chain cut: an error, never a crash
    for (size_t i = 512; i + 4 < bytes.size(); i += 509) {
        std::string cut = bytes;
        cut[i] = '\xFF';
        cut[i + 1] = '\xFF';
        try {
            QLXXlsBook::Read(cut);
        } catch (const QLXXlsError&) {
        }
    }
    EXPECT_THROW(QLXXlsBook::Open(gPath + ".missing"), QLXXlsError);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: test_xls_native workbook.xls\n");
        return 2;
    }
    gPath = argv[1];
    return RUN_ALL_TESTS();
}
