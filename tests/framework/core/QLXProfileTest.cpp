/*
 * Runs QLXProf against an INI file and against a registry key and checks that callers get the same
 * answers from both, then pins the places where the two stores differ. The fixture gives each test
 * a temporary directory and a uniquely named key, and its Ini() and Reg() helpers open either
 * store. Script() plays one fixed sequence of writes, reads and an enumeration and returns the
 * answers as a flat list, so two stores can be compared in a single step. Later tests cover
 * enumeration, missing keys, type mismatches, binary data, deletion and copies on another section.
 */
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <functional>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXProfile.h"
#include "tests/support/QLXTestSupport.h"

namespace qlx_profile_test {

// One profile over an INI file and one over a registry key of their own.
class ProfTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The key is held relative to Software because that is how QLXProf takes it; code here
        // that touches the registry directly has to put "Software\\" in front.
        tKey = QLXString(TEXT("QLXTest\\")) + QLXTestUniqueName(TEXT("prof"));
        tIni = dir / TEXT("test.ini");
    }
    // SHDeleteKey removes subkeys too, so every section written below the key goes with it. Its
    // result is ignored because a test that used just the INI file has no key to delete.
    void TearDown() override { ::SHDeleteKey(HKEY_CURRENT_USER, (TEXT("Software\\") + tKey).c_str()); }
    // The store follows from which argument is null: a file name without a key gives the INI file,
    // a key without a file name gives the registry.
    std::unique_ptr<QLXProf> Ini(bool bWritable = true) { return std::make_unique<QLXProf>(tIni.c_str(), nullptr, bWritable); }
    std::unique_ptr<QLXProf> Reg(bool bWritable = true) { return std::make_unique<QLXProf>(nullptr, tKey.c_str(), bWritable); }

    QLXTestTempDir dir;
    QLXString tKey;
    QLXString tIni;
};

// What a profile answers to a fixed script of calls.
QLXStrings Script(QLXProf& p)
{
    QLXStrings v;
    // The buffer starts as "pqr", so a read that finds nothing shows up in the list as "pqr"
    // instead of as an empty text.
    auto text = [&](const TCHAR* pName, DWORD nChars) {
        TCHAR buf[2048] = TEXT("pqr");
        p.Read(pName, buf, nChars);
        v.push_back(buf);
    };
    // The type of the starting value picks the Read overload: 0u reads unsigned, 0 reads int.
    // Widening to long long before formatting keeps 4000000000 positive, where a signed 32-bit
    // format would print a negative number.
    auto number = [&](auto value, const TCHAR* pName) {
        p.Read(pName, value);
        TCHAR t[32];
        QLXFormat(t, QLXCount(t), TEXT("%I64d"), static_cast<long long>(value));
        v.push_back(t);
    };
    // The starting value matters as much as the stored one. Where a value should be understood,
    // the call passes the opposite of the expected answer, so an untouched flag fails; "Empty" is
    // read from both starting values to show that it leaves either one alone.
    auto flag = [&](bool b, const TCHAR* pName) {
        p.Read(pName, b);
        v.push_back(b ? TEXT("T") : TEXT("F"));
    };
    p.Section(TEXT("Main"));
    // written in name order, the registry's enumeration order
    p.Write(TEXT("Count"), 4000000000u);
    p.Write(TEXT("Delta"), -17);
    p.Write(TEXT("Empty"), TEXT(""));
    p.Write(TEXT("Long"), QLXString(600, TEXT('L')).c_str());
    p.Write(TEXT("Name"), TEXT("Ada Lovelace"));
    p.Write(TEXT("Off"), false);
    p.Write(TEXT("On"), true);
    p.Write(TEXT("One"), TEXT("1"));
    p.Write(TEXT("Other"), TEXT("yes"));
    p.Write(TEXT("Zero"), TEXT("0"));
    text(TEXT("Name"), 64);
    // The count includes the terminator, so 4 leaves room for "Ada".
    text(TEXT("Name"), 4);  // cut to the buffer
    text(TEXT("Missing"), 64);
    text(TEXT("Long"), 2048);
    number(0u, TEXT("Count"));
    number(0, TEXT("Delta"));
    number(5, TEXT("Missing"));
    flag(false, TEXT("On"));
    flag(true, TEXT("Off"));
    flag(false, TEXT("One"));
    flag(true, TEXT("Zero"));
    flag(true, TEXT("Other"));
    flag(true, TEXT("Empty"));
    flag(false, TEXT("Empty"));
    flag(true, TEXT("Missing"));
    // Enum() runs while "Main" is still selected, so it gives the value names of that section and
    // not a list of sections.
    for (const auto& t : p.Enum())
        v.push_back(TEXT("enum:") + t);
    p.Section(TEXT("MAIN"));  // same section, other case
    text(TEXT("Name"), 64);
    return v;
}

} // namespace qlx_profile_test

using namespace qlx_profile_test;

TEST_F(ProfTest, IniAndRegistryGiveTheSameAnswers)
{
    auto pIni = Ini();
    auto pReg = Reg();
    EXPECT_FALSE(pIni->IsRegistry());
    EXPECT_TRUE(pReg->IsRegistry());
    QLXStrings vIni = Script(*pIni);
    QLXStrings vReg = Script(*pReg);
    // Comparing the whole lists first means that the checks on vIni below hold for the registry as
    // well.
    EXPECT_EQ(vIni, vReg);
    // 4 texts, 3 numbers, 8 flags, the 10 names, the text read again
    ASSERT_EQ(26u, vIni.size());
    EXPECT_EQ(QLXString(TEXT("Ada Lovelace")), vIni[0]);
    EXPECT_EQ(QLXString(TEXT("Ada")), vIni[1]);
    EXPECT_EQ(QLXString(TEXT("pqr")), vIni[2]);
    EXPECT_EQ(QLXString(600, TEXT('L')), vIni[3]);
    EXPECT_EQ(QLXString(TEXT("4000000000")), vIni[4]);
    EXPECT_EQ(QLXString(TEXT("-17")), vIni[5]);
    EXPECT_EQ(QLXString(TEXT("5")), vIni[6]);
    // "yes" reads as false, even from a starting value of true, while the empty text and the
    // missing name keep whatever the caller passed in.
    const TCHAR* flags[] = {TEXT("T"), TEXT("F"), TEXT("T"), TEXT("F"), TEXT("F"), TEXT("T"), TEXT("F"), TEXT("T")};
    // The flags start at index 7, after 4 texts and 3 numbers. The names follow at 7 + 8 = 15, and
    // the repeated text sits at 15 + 10 = 25.
    for (size_t i = 0; i < QLXCount(flags); ++i)
        EXPECT_EQ(QLXString(flags[i]), vIni[7 + i]) << i;
    const TCHAR* names[] = {TEXT("Count"), TEXT("Delta"), TEXT("Empty"), TEXT("Long"),  TEXT("Name"),
                            TEXT("Off"),   TEXT("On"),    TEXT("One"),   TEXT("Other"), TEXT("Zero")};
    for (size_t i = 0; i < QLXCount(names); ++i)
        EXPECT_EQ(QLXString(TEXT("enum:")) + names[i], vIni[15 + i]) << i;
    EXPECT_EQ(QLXString(TEXT("Ada Lovelace")), vIni[25]);
}

TEST_F(ProfTest, EnumerationGrowsPastItsFirstBuffer)
{
    auto pIni = Ini();
    auto pReg = Reg();
    // 500 names of 24 characters: more than the first buffer holds in either width.
    for (auto* p : {pIni.get(), pReg.get()}) {
        p->Section(TEXT("Big"));
        for (int i = 0; i < 500; ++i) {
            TCHAR name[32];
            // The zero-padded number makes name order equal to writing order, which the comparison
            // of the two lists relies on. Each name has 23 characters plus a terminator, so 500 of
            // them need 12000 characters.
            QLXFormat(name, QLXCount(name), TEXT("Key%03d_abcdefghijklmnop"), i);
            p->Write(name, i);
        }
    }
    QLXStrings vIni = pIni->Enum();
    // This has to stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(500u, vIni.size());
    EXPECT_EQ(QLXString(TEXT("Key499_abcdefghijklmnop")), vIni.back());
    EXPECT_EQ(vIni, pReg->Enum());
}

TEST_F(ProfTest, IniEnumWithoutSectionGivesTheSections)
{
    auto p = Ini();
    p->Section(TEXT("A"));
    p->Write(TEXT("k1"), 1);
    p->Write(TEXT("k2"), 2);
    p->Section(TEXT("B"));
    p->Write(TEXT("k3"), 3);
    // A null section leaves the INI profile with no section selected, and Enum() then answers with
    // section names instead of value names.
    p->Section(nullptr);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments.
    EXPECT_EQ((QLXStrings{TEXT("A"), TEXT("B")}), p->Enum());
    p->Section(TEXT("A"));
    EXPECT_EQ((QLXStrings{TEXT("k1"), TEXT("k2")}), p->Enum());
}

TEST_F(ProfTest, RegistryEnumListsSubkeysThenValues)
{
    auto p = Reg();
    // No section is named, so the values land directly in the profile's own key. "v2" is written
    // before "v1" to show that the result follows name order and not writing order.
    p->Write(TEXT("v2"), 1);
    p->Write(TEXT("v1"), 1);
    // KeyCreate hands back a key object that the caller owns. Deleting the object leaves the
    // subkey itself in the registry, where Enum() finds it.
    delete QLXProf::KeyCreate((TEXT("Software\\") + tKey + TEXT("\\Sub")).c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ((QLXStrings{TEXT("Sub"), TEXT("v1"), TEXT("v2")}), p->Enum());
}

TEST_F(ProfTest, ReadOnlyProfileOnAMissingKeyCreatesIt)
{
    // Asking for a read-only profile still gives a writable one when the key had to be created
    // first.
    auto p = Reg(false);
    EXPECT_TRUE(p->IsWritable());
    std::unique_ptr<QLXRegKey> pKey(QLXRegKey::pCurrentUser->Open((TEXT("Software\\") + tKey).c_str(), KEY_READ));
    EXPECT_NE(nullptr, pKey);
    auto pAgain = Reg(false);  // exists now: stays read-only
    EXPECT_FALSE(pAgain->IsWritable());
}

TEST_F(ProfTest, RegistryValueOfAnotherTypeReadsAsAbsent)
{
    auto p = Reg();
    p->Section(TEXT("S"));
    p->Write(TEXT("Number"), 3);
    p->Write(TEXT("Text"), TEXT("abc"));
    // The lambda below captures nothing, so it can reach this list only because the list is
    // static. It is cleared because a static keeps its entries if the test is repeated in the same
    // process.
    static QLXStrings vLogged;
    vLogged.clear();
    QLXErrorLogSink pSaved = QLXErrorLogSinkSet([](const TCHAR* pLocation, const TCHAR* pMessage) {
        vLogged.push_back(QLXString(pLocation) + TEXT(": ") + pMessage);
    });
    TCHAR buf[16] = TEXT("pqr");
    p->Read(TEXT("Number"), buf, static_cast<DWORD>(QLXCount(buf)));
    EXPECT_STREQ(TEXT("pqr"), buf);
    int i = 9;
    p->Read(TEXT("Text"), i);
    EXPECT_EQ(9, i);
    // The sink is global state and has to go back before the test ends, or later messages would
    // land in this list. A fatal assertion placed above this line would skip the restore.
    QLXErrorLogSinkSet(pSaved);
    EXPECT_EQ((QLXStrings{TEXT("QLXProf::Read(): Mismatched types 'Number'"), TEXT("QLXProf::Read(): Mismatched types 'Text'")}),
              vLogged);
}

TEST_F(ProfTest, SectionAgainReopensTheKey)
{
    auto p = Reg();
    p->Section(TEXT("S"));
    // the key goes away behind the profile's back; naming the section again brings it back
    ::SHDeleteKey(HKEY_CURRENT_USER, (TEXT("Software\\") + tKey + TEXT("\\S")).c_str());
    p->Section(TEXT("s"));
    // The new spelling "s" selects the same section but does not replace the name first given.
    EXPECT_STREQ(TEXT("S"), p->Section());
    p->Write(TEXT("x"), 1);
    int x = 0;
    // Reading the value back shows that the profile is working on a live key and not on a handle
    // to the deleted one.
    p->Read(TEXT("x"), x);
    EXPECT_EQ(1, x);
}

TEST_F(ProfTest, OnlyTheOldestSystemsKeepAKeyedProfileInTheFile)
{
    struct Case {
        DWORD dwPlatform, dwMajor, dwMinor;
        bool bRegistry;
    } cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, false},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, true},
        {VER_PLATFORM_WIN32_NT, 3, 51, true},
    };
    // Each profile gets both a file and a key, so the platform decides which of them is used; only
    // the Win32s case falls back to the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwPlatform);
        QLXTestVersionInject(c.dwPlatform, c.dwMajor, c.dwMinor);
        QLXProf p(tIni.c_str(), tKey.c_str(), true);
        // The injected version is cleared before the check, so the answer has to come from the
        // choice made while p was constructed.
        QLXAppVersionInject(nullptr);
        EXPECT_EQ(c.bRegistry, p.IsRegistry());
    }
}

namespace qlx_profile_test {

TEST_F(ProfTest, BinaryValuesDeletingAndDoublesInTheRegistry)
{
    auto p = Reg();
    p->Section(TEXT("S"));
    const BYTE vBytes[] = {0, 1, 2, 0xFF, 0};
    p->WriteBinary(TEXT("Blob"), vBytes, sizeof(vBytes));
    BYTE* pData = nullptr;
    DWORD n = 0;
    // The buffer comes from ReadBinary and belongs to the caller, who releases it with free.
    ASSERT_TRUE(p->ReadBinary(TEXT("Blob"), &pData, &n));
    // The bytes contain zeros, so both strings are built with explicit lengths; one comparison
    // then covers length and content.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(vBytes), sizeof(vBytes)),
              std::string(reinterpret_cast<const char*>(pData), n));
    std::free(pData);
    EXPECT_FALSE(p->ReadBinary(TEXT("Missing"), &pData, &n));
    p->WriteBinary(TEXT("Blob"), vBytes, 0);
    EXPECT_FALSE(p->ReadBinary(TEXT("Blob"), &pData, &n)) << "zero bytes delete the value";

    // Doubles are stored as text, which is why the checks read them back through the text
    // overload.
    p->Write(TEXT("Rate"), 2.5);
    p->Write(TEXT("Tiny"), 1e-7);
    TCHAR buf[32] = TEXT("");
    p->Read(TEXT("Rate"), buf, static_cast<DWORD>(QLXCount(buf)));
    EXPECT_STREQ(TEXT("2.5"), buf);
    p->Read(TEXT("Tiny"), buf, static_cast<DWORD>(QLXCount(buf)));
    EXPECT_STREQ(TEXT("1e-007"), buf) << "the Microsoft printf form";

    p->DeleteValue(TEXT("Rate"));
    TCHAR kept[8] = TEXT("pqr");
    p->Read(TEXT("Rate"), kept, static_cast<DWORD>(QLXCount(kept)));
    EXPECT_STREQ(TEXT("pqr"), kept);

    // These cases depend on the steps above: "Rate" has just been deleted, and "Tiny" still holds
    // a text, whose registry type REG_SZ is the 1 in the message.
    const struct {
        const char* pWhat;
        std::function<void()> f;
        const TCHAR* pThrown;
    } vCases[] = {
        {"delete absent", [&] { p->DeleteValue(TEXT("Rate")); },
         TEXT("QLXProf::DeleteValue()|Unable to delete value: Rate")},
        {"text as bytes", [&] { p->ReadBinary(TEXT("Tiny"), &pData, &n); },
         TEXT("QLXProf::ReadBinary()|Binary value required: 1")},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(QLXString(c.pThrown), QLXTestThrown(c.f)) << c.pWhat;
}

TEST_F(ProfTest, IniRefusesBinaryAndDeletingButTakesDoubles)
{
    auto p = Ini();
    p->Section(TEXT("S"));
    p->Write(TEXT("Rate"), 0.125);
    TCHAR buf[32] = TEXT("");
    p->Read(TEXT("Rate"), buf, static_cast<DWORD>(QLXCount(buf)));
    EXPECT_STREQ(TEXT("0.125"), buf);
    BYTE* pData = nullptr;
    DWORD n = 0;
    const BYTE b = 1;
    // "Rate" exists at this point, so the refusals come from the INI store itself and not from a
    // missing value.
    const struct {
        std::function<void()> f;
        const TCHAR* pThrown;
    } vCases[] = {
        {[&] { p->DeleteValue(TEXT("Rate")); }, TEXT("QLXProf::DeleteValue()|Not supported")},
        {[&] { p->ReadBinary(TEXT("Rate"), &pData, &n); }, TEXT("QLXProf::ReadBinary()|Binary read unimplemented")},
        {[&] { p->WriteBinary(TEXT("Rate"), &b, 1); },
         TEXT("QLXProf::WriteBinary()|Binary profile not implemented")},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(QLXString(c.pThrown), QLXTestThrown(c.f));
}

TEST_F(ProfTest, SectionCopyOpensTheSameStoreOnAnotherSection)
{
    for (bool bRegistry : {true, false}) {
        SCOPED_TRACE(bRegistry);
        auto p = bRegistry ? Reg() : Ini();
        p->Section(TEXT("A"));
        p->Write(TEXT("x"), 1);
        // SectionCopy returns a new profile owned by the caller and leaves the section of the
        // original as it was.
        std::unique_ptr<QLXProf> q(p->SectionCopy(TEXT("B")));
        EXPECT_STREQ(TEXT("B"), q->Section());
        EXPECT_STREQ(TEXT("A"), p->Section());
        EXPECT_EQ(bRegistry, q->IsRegistry());
        q->Write(TEXT("y"), 2);
        // Both start at 0 and a read of an absent name changes nothing, so a 0 afterwards means
        // that the value was not visible from the other section.
        int x = 0, y = 0;
        q->Read(TEXT("x"), x);
        p->Read(TEXT("y"), y);
        EXPECT_EQ(0, x) << "x lives in A only";
        EXPECT_EQ(0, y);
        // A copy made from the copy leads back to section A, where x is found again.
        std::unique_ptr<QLXProf> r(q->SectionCopy(TEXT("A")));
        r->Read(TEXT("x"), x);
        EXPECT_EQ(1, x);
    }
}

} // namespace qlx_profile_test
