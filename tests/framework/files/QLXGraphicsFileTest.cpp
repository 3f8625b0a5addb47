// The GIF fixtures under gif/ were made once with ImageMagick from a 3 x 2 picture
// (row 0: red, lime, blue; row 1: white, black, red):
//   plain87.gif     convert base.png GIF87:plain87.gif
//   plain89.gif     convert base.png -transparent lime plain89.gif
//   interlaced.gif  convert base.png -interlace GIF interlaced.gif
//   local.gif       convert -delay 10 base.png frame2.png -loop 0 local.gif
//                   (frame2.png: yellow 3 x 2 with a navy pixel at 0,0; written with a local table)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXGraphicsFile.h"
#include "tests/support/QLXTestSupport.h"

namespace {

std::string Fixture(const TCHAR* pName)
{
    return QLXTestReadFile(QLXTestFixture((QLXString(TEXT("framework/files/gif/")) + pName).c_str()));
}

// A copy of the decoded picture that outlives the GDI objects. When bImage is false the vectors
// are empty, so Color and Index must not be called.
struct Decoded {
    std::vector<uint8_t> vBits; // as laid out in the DIB section
    std::vector<RGBQUAD> vColors;
    int iWidth = 0, iHeight = 0, iStride = 0;
    bool b87a = false;
    bool bImage = false;

    // A row starts at y * iStride, not y * iWidth, because rows are padded: with stride 4, pixel
    // (1, 1) is byte 5. That byte is an index into vColors.
    COLORREF Color(int x, int y) const
    {
        const RGBQUAD& q = vColors[vBits[static_cast<size_t>(y) * iStride + x]];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // Gives the raw table index, which tells pixels apart even when their table entries have the
    // same colour.
    int Index(int x, int y) const { return vBits[static_cast<size_t>(y) * iStride + x]; }
};

// Parses GIF bytes held in memory into a bitmap and copies out its pixels and colours. Parse
// errors pass on to the caller after the bitmap and device context are released. The name "pic"
// ends the messages that the tests expect.
Decoded Decode(const std::string& bytes)
{
    Decoded d;
    HDC hDC = CreateCompatibleDC(nullptr);
    QLXGraphicsFileMemory source(L"pic", bytes.data(), bytes.size());
    QLXGraphicsFileBM sink(L"pic", hDC);
    QLXGraphicsFileGIFReader reader(L"pic", source, sink);
    try {
        reader.Parse();
    } catch (...) {
        // A bitmap may already exist when a later part of the stream fails, so it has to be
        // deleted on this path too.
        if (sink.Handle())
            DeleteObject(sink.Handle());
        DeleteDC(hDC);
        throw;
    }
    d.b87a = reader.Version87a();
    // The handle is null when the stream held no image; bImage then stays false and the sizes stay
    // 0.
    if (HBITMAP h = sink.Handle()) {
        d.bImage = true;
        DIBSECTION ds{};
        GetObject(h, sizeof(ds), &ds);
        d.iWidth = ds.dsBm.bmWidth;
        d.iHeight = ds.dsBm.bmHeight;
        d.iStride = ds.dsBm.bmWidthBytes;
        const auto* p = static_cast<const uint8_t*>(ds.dsBm.bmBits);
        // The pixels must be copied before DeleteObject, which frees the memory that bmBits points
        // to.
        d.vBits.assign(p, p + static_cast<size_t>(d.iStride) * d.iHeight);
        // With 256 entries, every possible pixel byte is a valid index, even if the picture's own
        // table is shorter.
        d.vColors.resize(256);
        // GetDIBColorTable reads from the bitmap selected into the context. The old object is
        // selected again afterwards, because a bitmap still selected cannot be deleted.
        HGDIOBJ hOld = SelectObject(hDC, h);
        GetDIBColorTable(hDC, 0, 256, d.vColors.data());
        SelectObject(hDC, hOld);
        DeleteObject(h);
    }
    DeleteDC(hDC);
    return d;
}

// Counts pixels of hand-made LZW streams.
class CountingGIF : public QLXGraphicsFileGIF {
public:
    CountingGIF() : QLXGraphicsFileGIF(L"lzw") {}
    // Reports the end at once, since the decoder tests pass their bytes straight to
    // DecompressByte.
    int ReadByte(bool& bEnd) override { bEnd = true; return 0; }
    void EmitBegin(int, int, int, const RGBQUAD*) override {}
    void EmitPixel(int i) override { vPixels.push_back(i); }
    void EmitEnd() override {}
    std::vector<int> vPixels;
};

// Packs codes least significant bit first with the decoder's width rule.
std::vector<uint8_t> PackCodes(int m, const std::vector<int>& vCodes)
{
    // The width starts at m + 1 bits and the first free code is 2^m + 2, after the clear code 2^m
    // and the end code 2^m + 1. For m = 2 that is 3 bits, clear 4, end 5 and first free 6.
    std::vector<uint8_t> v;
    uint32_t uAcc = 0;
    int iBits = 0, iWidth = m + 1, iNext = (1 << m) + 2;
    bool bFirst = true;
    for (int c : vCodes) {
        // New bits go above those still waiting. With m = 2, codes 4, 1, 6 give 4 + 8 + 384 = 396
        // in 9 bits: byte 0x8C goes out and one bit, value 1, stays.
        uAcc |= static_cast<uint32_t>(c) << iBits;
        iBits += iWidth;
        while (iBits >= 8) { v.push_back(static_cast<uint8_t>(uAcc)); uAcc >>= 8; iBits -= 8; }
        // The clear code itself is written at the old width; the reset applies from the next code.
        // The first code after it adds no table entry, so iNext stays put. Later codes add one
        // each, and for m = 2 the width becomes 4 when iNext reaches 8. Growth ends at 12 bits and
        // 4096 entries, and packer and decoder must agree on this or later codes are misread.
        if (c == (1 << m)) { iWidth = m + 1; iNext = (1 << m) + 2; bFirst = true; }
        else if (bFirst) bFirst = false;
        else if (iNext < 4096) { ++iNext; if (iNext == (1 << iWidth) && iWidth < 12) ++iWidth; }
    }
    // Leftover bits go into a last byte whose upper bits are zero.
    if (iBits) v.push_back(static_cast<uint8_t>(uAcc));
    return v;
}

// DecompressInit must come first, as it sets the code size. Codes can straddle bytes, so the same
// gif object takes the whole stream and collects the pixels.
std::vector<int> Unpack(int m, const std::vector<uint8_t>& vBytes, CountingGIF& gif)
{
    gif.DecompressInit(m);
    bool bEndSeen = false;
    for (uint8_t b : vBytes)
        gif.DecompressByte(b, bEndSeen);
    return gif.vPixels;
}

const COLORREF kRed = RGB(255, 0, 0), kLime = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
               kBlack = RGB(0, 0, 0), kNavy = RGB(0, 0, 128), kYellow = RGB(255, 255, 0);

// Inserts bytes before the first image descriptor.
std::string BeforeImage(std::string bytes, const std::string& insert)
{
    // Looks for the first comma, byte 0x2C, which opens an image descriptor. This works only while
    // the header and colour table before it do not contain that byte.
    bytes.insert(bytes.find(','), insert);
    return bytes;
}

} // namespace

TEST(QLXGraphicsFileGIF, FixturesDecodeToTopDownRows)
{
    struct Case {
        const TCHAR* pFile;
        bool b87a;
        COLORREF aRows[2][3];
    };
    const Case cases[] = {
        {TEXT("plain87.gif"), true, {{kRed, kLime, kBlue}, {kWhite, kBlack, kRed}}},
        // The transparent lime keeps its index; its table entry is the tool's black.
        {TEXT("plain89.gif"), false, {{kRed, kBlack, kBlue}, {kWhite, kBlack, kRed}}},
        // Two frames: the second, with its own table, is the result.
        {TEXT("local.gif"), false, {{kNavy, kYellow, kYellow}, {kYellow, kYellow, kYellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pFile);
        const Decoded d = Decode(Fixture(c.pFile));
        // An assertion, because Color would index empty vectors if there were no image.
        ASSERT_TRUE(d.bImage);
        EXPECT_EQ(c.b87a, d.b87a);
        EXPECT_EQ(3, d.iWidth);
        EXPECT_EQ(2, d.iHeight);
        // Three one-byte pixels are padded to 4, since DIB rows are aligned to 32 bits.
        EXPECT_EQ(4, d.iStride);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(c.aRows[y][x], d.Color(x, y)) << x << "," << y;
    }
    // The transparent pixel has the index named in the graphic control block.
    const Decoded d89 = Decode(Fixture(TEXT("plain89.gif")));
    EXPECT_EQ(4, d89.Index(1, 0));
    // Pixels (1, 0) and (1, 1) both show black, so only their indexes prove that the transparent
    // one was kept apart.
    EXPECT_NE(d89.Index(1, 0), d89.Index(1, 1));
}

TEST(QLXGraphicsFileGIF, ExtensionsAreSkipped)
{
    const std::string plain = Fixture(TEXT("plain87.gif"));
    const Decoded base = Decode(plain);
    // The explicit lengths keep the zero bytes that would otherwise end the string. The literal is
    // split after \x03 because a, b and c are hex digits and would be read as part of the escape.
    const std::string text = std::string("!\x01\x0c", 3) + std::string(12, '\x01') + std::string("\x03" "abc\0", 5);
    const std::string comment = std::string("!\xfe\x02hi\0", 6);
    const std::string graphics = std::string("!\xf9\x04\x00\x00\x00\x00\0", 8);
    const std::string application = std::string("!\xff\x0b", 3) + "NETSCAPE2.0" + std::string("\x03\x01\x00\x00\0", 5);
    // The last entry chains three blocks, which shows that parsing resumes correctly after each
    // one.
    for (const std::string& ext : {text, comment, graphics, application, graphics + comment + application}) {
        const Decoded d = Decode(BeforeImage(plain, ext));
        EXPECT_EQ(base.vBits, d.vBits);
    }
}

TEST(QLXGraphicsFileGIF, FormatErrorsGiveTheirMessages)
{
    const std::string plain = Fixture(TEXT("plain87.gif"));
    std::string wideCodes = plain;
    // The comma is followed by nine descriptor bytes, which puts the minimum code size at offset
    // 10. A size of 12 would start with 13-bit codes, beyond the 12 bits GIF allows.
    wideCodes[wideCodes.find(',') + 10] = 12; // minimum code size
    std::string badVersion = plain;
    // Makes the header read GIF88a: the signature still matches, so the version check is the one
    // that fails.
    badVersion[4] = '8';
    struct Case {
        const char* pWhat;
        std::string bytes;
        const TCHAR* pThrown;
    };
    // The cuts follow the file layout: 13 bytes of header and screen descriptor, then 8 colours of
    // 3 bytes. Cutting at 11 or 20 falls inside one of these parts, while 37 ends exactly after
    // the table and is expected to give no message. Messages are compared whole, so any change to
    // a thrown text must be repeated here.
    const Case cases[] = {
        {"interlaced", Fixture(TEXT("interlaced.gif")),
         TEXT("QLXGraphicsFileGIF::ParseImage()|Interface not currently supported: pic")},
        {"no trailer", plain.substr(0, plain.size() - 1),
         TEXT("QLXGraphicsFileGIF::Parse()|Premature End-Of-File 3: pic")},
        {"header and table only", plain.substr(0, 13 + 8 * 3), TEXT("")},
        {"short descriptor", plain.substr(0, 11), TEXT("QLXGraphicsFileGIF::Parse()|Premature End-Of-File 1: pic")},
        {"short table", plain.substr(0, 20), TEXT("QLXGraphicsFileGIF::Parse()|Premature End-Of-File 2: pic")},
        {"short image", plain.substr(0, plain.find(',') + 5),
         TEXT("QLXGraphicsFileGIF::ParseImage()|Premature End-Of-File 1: pic")},
        {"not a GIF", "PNG89a" + plain.substr(6), TEXT("QLXGraphicsFileGIF::Parse()|File is not a GIF file: pic")},
        {"empty", "", TEXT("QLXGraphicsFileGIF::Parse()|File is not a GIF file: pic")},
        {"version", badVersion, TEXT("GrapicsFileGIF::Parse()|File is not a valid version: pic")},
        {"plain text size", BeforeImage(plain, std::string("!\x01\x0b", 3) + std::string(11, 'x') + std::string(1, '\0')),
         TEXT("QLXGraphicsFileGIF::ParseExtensionText()|Illegal Text Extension Format: pic")},
        {"graphics size", BeforeImage(plain, std::string("!\xf9\x05", 3)),
         TEXT("QLXGraphicsFileGIF::ParseExtensionGraphics()|Illegal Graphics Extension Format: pic")},
        {"application size", BeforeImage(plain, std::string("!\xff\x0a", 3)),
         TEXT("QLXGraphicsFileGIF::ParseExtensionApplication|Illegal Application Extension Format: pic")},
        {"label 0x02", BeforeImage(plain, std::string("!\x02", 2)),
         TEXT("QLXGraphicsFileGIF::ParseExtension()|Illegal Extension Type: pic")},
        {"introducer", BeforeImage(plain, "?"), TEXT("QLXGraphicsFileGIF::Parse()|Illegal Introducer: pic")},
        {"code size 12", wideCodes, TEXT("QLXGraphicsFileGIF::ParseImage()|Illegal Code Size: pic")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QLXString(c.pThrown), QLXTestThrown([&] { Decode(c.bytes); }, TEXT(""))) << c.pWhat;

    // Data that end inside a block: every byte read sees the end, and the
    // parse reports it once it looks for the next block.
    const std::string head = plain.substr(0, plain.find(','));
    // The last two entries announce more than they hold: a comment block of 5 bytes with 2
    // present, and a control block of 4 with 1 present.
    const std::string cuts[] = {
        plain.substr(0, plain.find(',') + 10), // before the minimum code size
        plain.substr(0, plain.find(',') + 11), // before the first sub-block size
        head + "!",
        head + std::string("!\x01", 2),
        head + std::string("!\xf9", 2),
        head + std::string("!\xff", 2),
        head + std::string("!\xfe\x05" "ab", 5),
        head + std::string("!\xf9\x04\x01", 4),
    };
    for (const std::string& t : cuts)
        EXPECT_EQ(QLXString(TEXT("QLXGraphicsFileGIF::Parse()|Premature End-Of-File 3: pic")),
                  QLXTestThrown([&] { Decode(t); }, TEXT("")))
            << t.size();
}

TEST(QLXGraphicsFileGIF, DecoderCodes)
{
    {
        // Without a clear code the table fills, then codes stay 12 bits wide.
        std::vector<int> vCodes(5000, 0);
        // The first 0 adds no entry; the next 4090 fill slots 6 to 4095 with the pair 0 0. Code
        // 4095 therefore gives two pixels, 1 gives one, and the end code 5 gives none.
        vCodes.push_back(4095);
        vCodes.push_back(1);
        vCodes.push_back(5);
        CountingGIF gif;
        const std::vector<int> v = Unpack(2, PackCodes(2, vCodes), gif);
        ASSERT_EQ(5000u + 2u + 1u, v.size());
        EXPECT_EQ(1, v.back());
    }
    {
        // KwKwK: a code equal to the next free one, then clear and start again.
        CountingGIF gif;
        // After clear, 1 gives one pixel. Code 6 is not in the table yet, so it means the previous
        // string plus its own first pixel: 1 1. After the second clear, 2 and 3 stand for
        // themselves and 5 ends the stream.
        EXPECT_EQ((std::vector<int>{1, 1, 1, 2, 3}), Unpack(2, PackCodes(2, {4, 1, 6, 4, 2, 3, 5}), gif));
    }
    struct Bad { std::vector<int> vCodes; const TCHAR* pThrown; };
    // In the first stream 6 is the next free code, so 7 is out of reach. In the second, 6 comes
    // straight after a clear, where no earlier string exists to build it from.
    const Bad bad[] = {
        {{4, 0, 7}, TEXT("QLXGraphicsFileGIF::DecompressByte()|Unexpected Value: lzw")},
        {{4, 6}, TEXT("QLXGraphicsFileGif::EmitCode()|Illegal Code: lzw")},
    };
    for (const Bad& b : bad) {
        // Each stream gets a fresh decoder, so no table or pixels carry over from the one before.
        CountingGIF gif;
        EXPECT_EQ(QLXString(b.pThrown), QLXTestThrown([&] { Unpack(2, PackCodes(2, b.vCodes), gif); }, TEXT("")));
    }
}

TEST(QLXGraphicsFileGIF, FileSourceAndTextPicture)
{
    QLXTestTempDir dir;
    const QLXString tOut = dir / TEXT("pic.txt");
    const std::wstring wIn = QLXStringToW(QLXTestFixture(TEXT("framework/files/gif/plain87.gif")));
    // The same picture decoded through the bitmap sink supplies the indexes for the expected text,
    // so both sinks have to agree.
    const Decoded d = Decode(Fixture(TEXT("plain87.gif")));
    {
        // The block ends the lives of source and sink before the text file is read back below.
        QLXGraphicsFileIO source(wIn.c_str());
        QLXGraphicsFileASCII sink(QLXStringToW(tOut).c_str());
        QLXGraphicsFileGIFReader reader(L"pic", source, sink);
        reader.Parse();
        // The first sink is still alive here, and a second one on the same path must fail to
        // create its file.
        EXPECT_EQ(QLXString(TEXT("QLXGraphicsFileASCII::QLXGraphicsFileASCII()|Unable to create file: ")) + tOut,
                  QLXTestThrown([&] { QLXGraphicsFileASCII again(QLXStringToW(tOut).c_str()); }, TEXT("")));
    }
    std::wstring w = L"iWidth = 3\r\niHeight = 2\r\n";
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int i = d.Index(x, y);
            // Index 0 prints as a blank and 1 as a star; others print their last digit, so 4 gives
            // 4 and 12 would give 2.
            w += i == 0 ? L' ' : i == 1 ? L'*' : static_cast<wchar_t>(L'0' + i % 10);
        }
        w += L"\r\n";
    }
    w += L"\r\n\r\n";
    // Compares raw bytes, two for each Windows wchar_t, so the file must be UTF-16 without a byte
    // order mark.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2), QLXTestReadFile(tOut));
    EXPECT_EQ(QLXString(TEXT("QLXGraphicsFileIO::QLXGraphicsFileIO()|Unable to open file: ")) + tOut + TEXT(".none"),
              QLXTestThrown([&] { QLXGraphicsFileIO s(QLXStringToW(tOut + TEXT(".none")).c_str()); }, TEXT("")));
}

TEST(QLXGraphicsFileGIF, ScreenDescriptor)
{
    // In cPacked, 0x80 announces a global table, the next three bits hold the colour resolution,
    // 0x08 is the sort flag and the low three bits give the table size: 0xfa means 2^(2+1) = 8
    // entries. A stored aspect of 49 is reported as 49 + 15 = 64, while 0 stays 0.
    struct Case { const TCHAR* pFile; char cPacked; char cAspect; bool bSorted; int iAspect; int iBackground; };
    const Case cases[] = {
        {TEXT("plain87.gif"), '\xfa', 0, false, 0, 0},   // an 87a file has no sort flag
        {TEXT("plain89.gif"), '\xfa', 49, true, 64, 0},
        {TEXT("plain89.gif"), '\x72', 0, false, 0, -1},  // no global table: no background, no colours
    };
    for (const Case& c : cases) {
        std::string bytes = Fixture(c.pFile);
        bytes[10] = c.cPacked;
        bytes[12] = c.cAspect;
        // Without the 0x80 flag no table may follow, so its 24 bytes are removed; otherwise the
        // parser would take colour bytes for block introducers.
        if (!(c.cPacked & 0x80))
            bytes.erase(13, 8 * 3);
        QLXGraphicsFileMemory source(L"pic", bytes.data(), bytes.size());
        // The base sink is enough, as only values from the screen descriptor are checked.
        QLXGraphicsFileEmit sink(L"pic");
        QLXGraphicsFileGIFReader reader(L"pic", source, sink);
        reader.Parse();
        EXPECT_EQ(c.bSorted, reader.GlobalSorted()) << c.cPacked;
        EXPECT_EQ(c.iAspect, reader.PixelAspect());
        EXPECT_EQ(c.iBackground, reader.Background());
        EXPECT_EQ(3, reader.ScreenWidth());
        EXPECT_EQ(2, reader.ScreenHeight());
        EXPECT_EQ(128, reader.ColorResolution()); // 2 to the power of the stored 7
    }
}
