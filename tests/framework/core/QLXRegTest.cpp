/*
 * Exercises the registry wrapper classes against the real registry, under a scratch key that each
 * test creates and removes. Values are written through QLXRegKey and read back either into plain
 * variables or as QLXRegValue objects. Where a test needs a type or size that the typed setters do
 * not produce, Raw() goes straight to the Windows API. Absent keys and values are reported as null
 * or false, while wrong types, wrong sizes and refused writes throw, and the tests check the exact
 * message. Key and value objects returned by pointer belong to the caller, and enumeration maps go
 * back through QLXRegEnumFree.
 */
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <cstring>
#include <functional>
#include <memory>

#include "framework/core/QLXReg.h"
#include "tests/support/QLXTestSupport.h"

namespace qlx_reg_test {

// A key of its own under HKCU\Software\QLXTest, removed with its subkeys afterwards.
class RegKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        tPath = QLXString(TEXT("Software\\QLXTest\\")) + QLXTestUniqueName(TEXT("reg"));
        pKey.reset(QLXRegKey::pCurrentUser->Create(tPath.c_str(), KEY_ALL_ACCESS));
    }
    void TearDown() override
    {
        // The handle is closed before the key is deleted, since Windows keeps a deleted key around
        // until its last handle is closed.
        pKey.reset();
        ::SHDeleteKey(HKEY_CURRENT_USER, tPath.c_str());
    }
    // Writes the bytes exactly as given, bypassing the class under test. A failed assertion here
    // returns from Raw() only, so the calling test carries on.
    void Raw(const TCHAR* pName, DWORD dwType, const void* pData, DWORD dwSize)
    {
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueEx(pKey->Handle(), pName, 0, dwType, static_cast<const BYTE*>(pData), dwSize));
    }
    template <class F>
    QLXString Fails(F f)
    {
        // A call that throws nothing yields "(no error)", so a missing exception shows up as an
        // ordinary mismatch with the expected message.
        const QLXTestError r = QLXTestCatch(f);
        return r.bThrown ? r.tMessage : QLXString(TEXT("(no error)"));
    }
    QLXString tPath;
    std::unique_ptr<QLXRegKey> pKey;
};

} // namespace qlx_reg_test

using namespace qlx_reg_test;

TEST_F(RegKeyTest, NamesAndOpening)
{
    EXPECT_EQ(QLXString(TEXT("\\HKEY_CURRENT_USER")), QLXRegKey::pCurrentUser->FullName());
    EXPECT_EQ(TEXT("\\HKEY_CURRENT_USER\\") + tPath, pKey->FullName());
    std::unique_ptr<QLXRegKey> pSub(pKey->Create(TEXT("Sub"), KEY_ALL_ACCESS, TEXT("MyClass")));
    EXPECT_EQ(TEXT("\\HKEY_CURRENT_USER\\") + tPath + TEXT("\\Sub"), pSub->FullName());
    EXPECT_STREQ(TEXT("MyClass"), pSub->Class());

    // A missing key gives null and not an exception, so the result of Open has to be checked
    // before use.
    EXPECT_EQ(nullptr, pKey->Open(TEXT("Missing"), KEY_READ));
    std::unique_ptr<QLXRegKey> pOpened(pKey->Open(TEXT("Sub"), KEY_READ));
    ASSERT_NE(nullptr, pOpened);
    EXPECT_STREQ(TEXT("Sub"), pOpened->Name());
}

TEST_F(RegKeyTest, RootCloseOnlyFlushes)
{
    QLXRegKey::pCurrentUser->Close();
    EXPECT_EQ(HKEY_CURRENT_USER, QLXRegKey::pCurrentUser->Handle());
    std::unique_ptr<QLXRegKey> pAgain(QLXRegKey::pCurrentUser->Open(tPath.c_str(), KEY_READ));
    EXPECT_NE(nullptr, pAgain);
    // An ordinary key does give up its handle on Close, unlike the predefined root, whose handle
    // stays usable.
    pKey->Close();
    EXPECT_EQ(nullptr, pKey->Handle());
}

TEST_F(RegKeyTest, TypedRoundTrips)
{
    pKey->ValueSet(TEXT("Text"), TEXT("Hello, w\u00f6rld"));
    pKey->ValueSet(TEXT("Empty"), TEXT(""));
    // This value has the top bit set and would read as -2 in a signed type, so it shows that all
    // 32 bits come back unchanged.
    pKey->ValueSet(TEXT("Unsigned"), 0xFFFFFFFEu);
    pKey->ValueSet(TEXT("Signed"), -5);
    pKey->ValueSet(TEXT("Long"), 7L);
    pKey->ValueSet(TEXT("DWORD"), static_cast<DWORD>(9));

    TCHAR buf[64] = TEXT("x");
    // The capacity is passed in bytes, hence sizeof and not a character count.
    EXPECT_TRUE(pKey->ValueGet(TEXT("Text"), buf, sizeof(buf)));
    EXPECT_STREQ(TEXT("Hello, w\u00f6rld"), buf);
    // The buffer still holds the previous text here, so the empty result proves that a terminator
    // was written.
    EXPECT_TRUE(pKey->ValueGet(TEXT("Empty"), buf, sizeof(buf)));
    EXPECT_STREQ(TEXT(""), buf);
    EXPECT_FALSE(pKey->ValueGet(TEXT("Absent"), buf, sizeof(buf)));

    unsigned u = 0;
    int i = 0;
    long l = 0;
    unsigned long ul = 0;
    EXPECT_TRUE(pKey->ValueGet(TEXT("Unsigned"), u));
    EXPECT_EQ(0xFFFFFFFEu, u);
    EXPECT_TRUE(pKey->ValueGet(TEXT("Signed"), i));
    EXPECT_EQ(-5, i);
    EXPECT_TRUE(pKey->ValueGet(TEXT("Signed"), l));
    EXPECT_EQ(-5L, l);
    EXPECT_TRUE(pKey->ValueGet(TEXT("Long"), ul));
    EXPECT_EQ(7ul, ul);
    EXPECT_TRUE(pKey->ValueGet(TEXT("DWORD"), u));
    EXPECT_EQ(9u, u);
    // A failed read must leave the caller's variable alone; 11 is a value that no earlier read
    // produced.
    i = 11;
    EXPECT_FALSE(pKey->ValueGet(TEXT("Absent"), i));
    EXPECT_EQ(11, i);
}

// What a value object holds for each registry type.
TEST_F(RegKeyTest, ValueObjectsByType)
{
    const BYTE bytes[] = {0, 1, 2, 0xFF, 0};
    const DWORD dw = 0x12345678;
    // The literal adds its own terminator, so the array is a, 0, b, 0, 0: two texts and the
    // closing zero that REG_MULTI_SZ needs. The "Expand" case takes the first two characters,
    // which form the text "a".
    const TCHAR multi[] = TEXT("a\0b\0");
    struct Case {
        const TCHAR* pName;
        DWORD dwType;
        const void* pData;
        DWORD dwSize;
        bool bHeld;  // data kept by the value
    } cases[] = {
        {TEXT("Bin"), REG_BINARY, bytes, sizeof(bytes), true},
        {TEXT("EmptyBin"), REG_BINARY, bytes, 0, true},
        {TEXT("Num"), REG_DWORD, &dw, sizeof(dw), true},
        {TEXT("None"), REG_NONE, bytes, 2, false},
        {TEXT("Expand"), REG_EXPAND_SZ, multi, 2 * sizeof(TCHAR), false},
        {TEXT("Multi"), REG_MULTI_SZ, multi, sizeof(multi), false},
        {TEXT("BigEndian"), REG_DWORD_BIG_ENDIAN, &dw, sizeof(dw), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwType);
        Raw(c.pName, c.dwType, c.pData, c.dwSize);
        std::unique_ptr<QLXRegValue> p(pKey->ValueGet(c.pName));
        ASSERT_NE(nullptr, p);
        EXPECT_STREQ(c.pName, p->Name());
        EXPECT_EQ(c.dwType, p->Type());
        // For types whose data is not kept, the object still reports the right name and type but
        // has size 0 and no data.
        if (c.bHeld) {
            // The size is settled first, so that memcmp does not read past what the value holds.
            ASSERT_EQ(c.dwSize, p->Size());
            EXPECT_EQ(0, std::memcmp(c.pData, p->Data(), c.dwSize));
        } else {
            EXPECT_EQ(0u, p->Size());
            EXPECT_EQ(nullptr, p->Data());
        }
        // and back through the value's own write
        pKey->ValueSet(*p);
    }
    // "Num" was written back from its own value object in the loop, so reading it again checks
    // that the number survived the round trip.
    std::unique_ptr<QLXRegValue> pNum(pKey->ValueGet(TEXT("Num")));
    EXPECT_EQ(dw, pNum->Number());
    EXPECT_EQ(nullptr, pKey->ValueGet(TEXT("Absent")));

    // A REG_DWORD takes exactly 4 bytes, so the constructor refuses 2.
    EXPECT_EQ(QLXString(TEXT("Illegal value size 'Short'")), Fails([&] { QLXRegValue v(TEXT("Short"), REG_DWORD, &dw, 2); }));
    // REG_QWORD is type 11, which value objects do not support. The delete inside the lambda would
    // free the object if the call returned one after all.
    const unsigned long long q = 1;
    Raw(TEXT("Quad"), REG_QWORD, &q, sizeof(q));
    EXPECT_EQ(QLXString(TEXT("Illegal Type: 11")), Fails([&] { delete pKey->ValueGet(TEXT("Quad")); }));
}

TEST_F(RegKeyTest, TextCapacityCountsBytesWithTheTerminator)
{
    const DWORD iCapacity = 32;
    const size_t nFits = iCapacity / sizeof(TCHAR) - 1;  // 15 wide characters
    pKey->ValueSet(TEXT("Fits"), QLXString(nFits, TEXT('f')).c_str());
    pKey->ValueSet(TEXT("Over"), QLXString(nFits + 1, TEXT('o')).c_str());
    // In bytes the buffer is larger than iCapacity in a wide build, so the overflow for 16
    // characters (34 bytes with the terminator) has to come from the capacity passed in.
    TCHAR buf[32];
    EXPECT_TRUE(pKey->ValueGet(TEXT("Fits"), buf, iCapacity));
    EXPECT_EQ(QLXString(nFits, TEXT('f')), buf);
    EXPECT_EQ(QLXString(TEXT("Value overflow 'Over'")), Fails([&] { pKey->ValueGet(TEXT("Over"), buf, iCapacity); }));

    // A text of 600 characters in a buffer of its size.
    QLXString t600(600, TEXT('x'));
    pKey->ValueSet(TEXT("Long"), t600.c_str());
    // 600 characters plus the terminator.
    TCHAR big[601];
    EXPECT_TRUE(pKey->ValueGet(TEXT("Long"), big, sizeof(big)));
    EXPECT_EQ(t600, big);
}

TEST_F(RegKeyTest, TextStoredWithoutTerminatorIsTerminated)
{
    const TCHAR abc[] = {TEXT('a'), TEXT('b'), TEXT('c')};
    Raw(TEXT("Bare"), REG_SZ, abc, sizeof(abc));
    std::unique_ptr<QLXRegValue> p(pKey->ValueGet(TEXT("Bare")));
    EXPECT_STREQ(TEXT("abc"), p->Text());
    TCHAR buf[8];
    // Filling the buffer with nonzero bytes makes a missing terminator visible as extra characters
    // after "abc".
    std::memset(buf, 0x7F, sizeof(buf));
    EXPECT_TRUE(pKey->ValueGet(TEXT("Bare"), buf, sizeof(buf)));
    EXPECT_STREQ(TEXT("abc"), buf);
    // exactly filling the buffer leaves no room for the terminator
    EXPECT_EQ(QLXString(TEXT("Value overflow 'Bare'")), Fails([&] { pKey->ValueGet(TEXT("Bare"), buf, sizeof(abc)); }));
}

TEST_F(RegKeyTest, NumberFromOtherTypes)
{
    // a text of exactly 4 bytes, terminator included
    pKey->ValueSet(TEXT("Four"), QLXString(4 / sizeof(TCHAR) - 1, TEXT('4')).c_str());
    // "12345" needs more than 4 bytes in either character width, so it fails on size before its
    // type matters. "Four" has exactly the size of a number, which leaves the type as the sole
    // reason to refuse it.
    pKey->ValueSet(TEXT("Text"), TEXT("12345"));
    unsigned u = 0;
    EXPECT_EQ(QLXString(TEXT("Mismatched types 'Four'")), Fails([&] { pKey->ValueGet(TEXT("Four"), u); }));
    EXPECT_EQ(QLXString(TEXT("Value overflow 'Text'")), Fails([&] { pKey->ValueGet(TEXT("Text"), u); }));
    pKey->ValueSet(TEXT("Num"), 3);
    TCHAR buf[32];
    EXPECT_EQ(QLXString(TEXT("Mismatched types 'Num'")), Fails([&] { pKey->ValueGet(TEXT("Num"), buf, sizeof(buf)); }));
}

TEST_F(RegKeyTest, Deletes)
{
    pKey->ValueSet(TEXT("V"), 1);
    // Deleting reports whether something was there, so a second delete gives false and does not
    // throw.
    EXPECT_TRUE(pKey->ValueDelete(TEXT("V")));
    EXPECT_FALSE(pKey->ValueDelete(TEXT("V")));
    // This deletes the wrapper object and so closes the handle; the registry key stays until
    // DeleteKey removes it.
    delete pKey->Create(TEXT("K"), KEY_ALL_ACCESS);
    EXPECT_TRUE(pKey->DeleteKey(TEXT("K")));
    EXPECT_FALSE(pKey->DeleteKey(TEXT("K")));
    EXPECT_EQ(nullptr, pKey->Open(TEXT("K"), KEY_READ));
}

TEST_F(RegKeyTest, Enumerations)
{
    // With nothing to list, the result is an empty map and not null, and it still has to be freed.
    QLXRegKeyMap* pNoKeys = pKey->EnumKeys();
    QLXRegValueMap* pNoValues = pKey->EnumValues();
    EXPECT_TRUE(pNoKeys->empty());
    EXPECT_TRUE(pNoValues->empty());
    QLXRegEnumFree(pNoKeys);
    QLXRegEnumFree(pNoValues);

    // Beta is created first so that finding Alpha at the front of the map shows the ordering by
    // name.
    delete pKey->Create(TEXT("Beta"), KEY_ALL_ACCESS, TEXT("Cls"));
    delete pKey->Create(TEXT("Alpha"), KEY_ALL_ACCESS);
    pKey->ValueSet(TEXT("n"), 4);
    pKey->ValueSet(TEXT("t"), TEXT("text"));
    std::string big(5000, 'b');  // larger than any fixed enumeration buffer
    Raw(TEXT("big"), REG_BINARY, big.data(), static_cast<DWORD>(big.size()));

    QLXRegKeyMap* pKeys = pKey->EnumKeys();
    ASSERT_EQ(2u, pKeys->size());
    EXPECT_EQ(QLXString(TEXT("Alpha")), pKeys->begin()->first);
    // The names must match those created above, because operator[] would insert a null pointer for
    // an unknown one.
    QLXRegKey* pBeta = (*pKeys)[TEXT("Beta")];
    // Enumerated keys are descriptions and are not opened: the handle is null, while class, last
    // write time and full name are filled in.
    EXPECT_EQ(nullptr, pBeta->Handle());
    EXPECT_STREQ(TEXT("Cls"), pBeta->Class());
    EXPECT_NE(0u, pBeta->LastWriteTime().dwHighDateTime);
    EXPECT_EQ(pKey->FullName() + TEXT("\\Beta"), pBeta->FullName());
    QLXRegEnumFree(pKeys);

    QLXRegValueMap* pValues = pKey->EnumValues();
    ASSERT_EQ(3u, pValues->size());
    EXPECT_EQ(4u, (*pValues)[TEXT("n")]->Number());
    EXPECT_STREQ(TEXT("text"), (*pValues)[TEXT("t")]->Text());
    EXPECT_EQ(5000u, (*pValues)[TEXT("big")]->Size());
    QLXRegEnumFree(pValues);
}

TEST_F(RegKeyTest, FailuresCarryTheRegistryResult)
{
    std::unique_ptr<QLXRegKey> pReadOnly(QLXRegKey::pCurrentUser->Open(tPath.c_str(), KEY_READ));
    ASSERT_NE(nullptr, pReadOnly);
    delete pKey->Create(TEXT("Gone"), KEY_ALL_ACCESS);
    // This handle stays open while the key is deleted beneath it. Later calls through it then fail
    // with ERROR_KEY_DELETED, which is 1018.
    std::unique_ptr<QLXRegKey> pGone(pKey->Open(TEXT("Gone"), KEY_ALL_ACCESS));
    ASSERT_NE(nullptr, pGone);
    ASSERT_TRUE(pKey->DeleteKey(TEXT("Gone")));
    const struct {
        const char* pCase;
        std::function<void()> f;
        DWORD iCode;
        const TCHAR* pMessage;
    } cases[] = {
        {"write through a read-only key", [&] { pReadOnly->ValueSet(TEXT("v"), 1u); }, ERROR_ACCESS_DENIED,
         TEXT("Unable to set value 'v'")},
        {"create under a deleted key", [&] { delete pGone->Create(TEXT("Sub"), KEY_ALL_ACCESS); },
         ERROR_KEY_DELETED, TEXT("Unable to create key: 1018 'Sub'")},
        {"write to a deleted key", [&] { pGone->ValueSet(TEXT("v"), 1u); }, ERROR_KEY_DELETED,
         TEXT("Unable to set value 'v'")},
    };
    for (const auto& c : cases) {
        // Both results are reset for each case, so a call that throws nothing leaves code 0 and an
        // empty message, which match no entry in the table.
        DWORD iCode = 0;
        QLXString tMessage;
        try {
            c.f();
        } catch (QLXRegError* pError) {
            iCode = pError->Code();
            tMessage = pError->Message();
            // The error is thrown as a pointer, so whoever catches it has to delete it.
            delete pError;
        }
        EXPECT_EQ(c.iCode, iCode) << c.pCase;
        EXPECT_EQ(QLXString(c.pMessage), tMessage) << c.pCase;
    }
}

TEST(QLXRegError, MessageIsCutAt1023)
{
    QLXString tLong(3000, TEXT('e'));
    // The long text goes in as an argument to "%s", so the cut applies to the formatted message
    // and not to the format string.
    QLXRegError e(TEXT("QLXRegKey::ValueGet()"), TEXT("%s"), tLong.c_str());
    EXPECT_EQ(1023u, QLXString(e.Message()).size());
    EXPECT_STREQ(TEXT("QLXRegKey::ValueGet()"), e.Location());
}
