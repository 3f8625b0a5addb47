// The report function library, loaded as the engine loads it, and its job
// list through a copy linked into this test.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/QLXTestSupport.h"
#include "ufl/U2LQLXBlock.h"

namespace {

// The handle sits in a function static, so the load runs once, at the first call, and the library
// stays loaded until the process ends. A failed load leaves null, which the first test asserts on.
HMODULE Library()
{
    static HMODULE h = [] {
        char a[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, a, MAX_PATH);
        std::string s = a;
        // The path starts from the test program's own file, not from the current directory:
        // "C:\b\tests\t.exe" gives "C:\b\tests\..\bin\U2LQLX.dll".
        s = s.substr(0, s.find_last_of('\\')) + "\\..\\bin\\U2LQLX.dll";
        return ::LoadLibraryA(s.c_str());
    }();
    return h;
}

// Nothing checks F against the real function: a wrong signature or calling convention compiles and
// fails at the call. A missing name gives null. The step through void* keeps compilers from
// warning about a cast between unrelated function types.
template <class F>
F Entry(const char* pName)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(Library(), pName)));
}

// A call of a formula with one parameter (or none) into a marked buffer.
struct Call {
    long iResult = -1;
    std::string sText;
};

Call Formula(const char* pName, const double* pValue)
{
    // The text put in beforehand shows whether the formula wrote: after an error the buffer must
    // still read "marker".
    char vBuffer[64] = "marker";
    UFParamNode node{};
    if (pValue != nullptr)
        node.dValue = *pValue;
    UFParamBlock block{};
    block.pResult = vBuffer;
    // With no value the parameter list is empty, which is how the formula sees a call without an
    // argument.
    block.pFirst = pValue != nullptr ? &node : nullptr;
    Call c;
    c.iResult = Entry<UFFormula>(pName)(&block);
    c.sText = vBuffer;
    return c;
}

TEST(U2LQLX, EveryEntryIsFoundByNameAndByItsOrdinal)
{
    ASSERT_NE(nullptr, Library());
    const char* const kNames[] = {"QLXDateToString", "QLXTimeToString", "UFEndJob", "UFErrorRecovery",
                                  "UFGetFunctionDefStrings", "UFGetFunctionExamples", "UFGetFunctionTemplates",
                                  "UFGetVersion", "UFInitialize", "UFStartJob", "UFTerminate"};
    // The bound is the length of kNames, whose order is the ordinal order: index 0 is ordinal 1
    // and index 10 is ordinal 11. A new export needs both changed.
    for (WORD i = 0; i < 11; ++i) {
        FARPROC pByName = ::GetProcAddress(Library(), kNames[i]);
        EXPECT_NE(nullptr, pByName) << kNames[i];
        EXPECT_EQ(pByName, ::GetProcAddress(Library(), MAKEINTRESOURCEA(i + 1))) << kNames[i];
    }
    // One past the last ordinal must find nothing, so an export added as number 12 fails here
    // until the list above knows it.
    EXPECT_EQ(nullptr, ::GetProcAddress(Library(), MAKEINTRESOURCEA(12)));
}

TEST(U2LQLX, DatesAndTimesAsTheProgramWritesThem)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* pFunction;
        double dValue;
        long iResult;
        const char* pText;
    };
    // Dates count hundredths of a day and drop the fraction: 150 is day 1, and day 0 prints as
    // zeros. 73996300 is day 739963 counted from 01/01/01, hence 12/14/26. Times have 10000 units
    // to a second and round to the nearest: 4900 gives 0 s, 5000 gives 1 s. 863995000 would round
    // up to 86400 s, a full day, and is refused. NaN has rows of its own because it compares false
    // with both ends of a range.
    const Case cases[] = {
        {"QLXDateToString", 0, 0, "00/00/00"},       {"QLXDateToString", 99, 0, "00/00/00"},
        {"QLXDateToString", 100, 0, "01/02/01"},     {"QLXDateToString", 150, 0, "01/02/01"},
        {"QLXDateToString", 73996300, 0, "12/14/26"}, {"QLXDateToString", -100, 6, "marker"},
        {"QLXDateToString", kNaN, 6, "marker"},      {"QLXDateToString", kInfinity, 6, "marker"},
        {"QLXDateToString", -kInfinity, 6, "marker"}, {"QLXDateToString", 1e12, 6, "marker"},
        {"QLXTimeToString", 0, 0, "00:00:00"},       {"QLXTimeToString", 4900, 0, "00:00:00"},
        {"QLXTimeToString", 5000, 0, "00:00:01"},    {"QLXTimeToString", 863994900, 0, "23:59:59"},
        {"QLXTimeToString", 863995000, 6, "marker"}, {"QLXTimeToString", -100, 6, "marker"},
        {"QLXTimeToString", kNaN, 6, "marker"},      {"QLXTimeToString", 1e12, 6, "marker"},
    };
    for (const Case& c : cases) {
        // The rows share the same two checks, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.pFunction) + " " + std::to_string(c.dValue));
        const Call r = Formula(c.pFunction, &c.dValue);
        EXPECT_EQ(c.iResult, r.iResult);
        EXPECT_EQ(c.pText, r.sText);
    }
    for (const char* p : {"QLXDateToString", "QLXTimeToString"}) {
        const Call r = Formula(p, nullptr);
        EXPECT_EQ(6, r.iResult) << p << " without a parameter";
        EXPECT_EQ("marker", r.sText);
    }
}

TEST(U2LQLX, TheDescriptionTablesReadThroughTheirListRecords)
{
    using ListFn = UFListRecord*(WINAPI*)();
    const UFListRecord* pDefs = Entry<ListFn>("UFGetFunctionDefStrings")();
    ASSERT_NE(nullptr, pDefs);
    EXPECT_EQ(sizeof(UFListRecord), pDefs->uSize) << "a record holds its own size";
    // The table pointer is untyped, and the entry that returned the record decides the row type:
    // definitions have rows of UFFunctionDef, templates and examples are plain arrays of text
    // pointers.
    const auto* pRow = static_cast<const UFFunctionDef*>(pDefs->pTable);
    EXPECT_STREQ("String QLXDateToString (Number)", pRow[0].pText);
    EXPECT_EQ(reinterpret_cast<void*>(::GetProcAddress(Library(), "QLXDateToString")), pRow[0].pFunction);
    EXPECT_STREQ("String QLXTimeToString (Number)", pRow[1].pText);
    EXPECT_EQ(reinterpret_cast<void*>(::GetProcAddress(Library(), "QLXTimeToString")), pRow[1].pFunction);
    EXPECT_EQ(nullptr, pRow[0].pSpare);
    // The row after the last function is null throughout and marks the end of the table; the text
    // tables below end with a null pointer in the same way.
    EXPECT_TRUE(pRow[2].pText == nullptr && pRow[2].pFunction == nullptr && pRow[2].pSpare == nullptr);
    struct Texts {
        const char* pEntry;
        const char* pFirst;
        const char* pSecond;
    };
    for (const Texts& t : {Texts{"UFGetFunctionTemplates", "QLXDateToString (!)", "QLXTimeToString (!)"},
                           Texts{"UFGetFunctionExamples", "\tQLXDateToString (Number)", "\tQLXTimeToString (Number)"}}) {
        const UFListRecord* p = Entry<ListFn>(t.pEntry)();
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(sizeof(UFListRecord), p->uSize);
        const auto* pTexts = static_cast<const char* const*>(p->pTable);
        EXPECT_STREQ(t.pFirst, pTexts[0]);
        EXPECT_STREQ(t.pSecond, pTexts[1]);
        EXPECT_EQ(nullptr, pTexts[2]);
    }
    EXPECT_EQ(0x100, Entry<WORD(WINAPI*)()>("UFGetVersion")());
    EXPECT_EQ(0, Entry<long(WINAPI*)()>("UFInitialize")());
    EXPECT_EQ(0, Entry<long(WINAPI*)()>("UFTerminate")());
    using RecoveryFn = const char*(WINAPI*)(UFParamBlock*, long);
    // The answer must not depend on the index in the block, up to the largest value a WORD holds.
    for (WORD i : {0, 1, 6, 65535}) {
        UFParamBlock block{};
        block.uErrorIndex = i;
        EXPECT_STREQ("no error", Entry<RecoveryFn>("UFErrorRecovery")(&block, 6)) << i;
    }
}

TEST(U2LQLX, TheJobListKeepsEachStartedJobOnce)
{
    // Walks the list from its head and checks on the way that the next node points back, so a
    // broken back link shows up in whichever step calls this.
    auto jobs = [] {
        std::string s;
        for (const UFJobNode* p = ufJobList; p != nullptr; p = p->pNext) {
            s += std::to_string(p->uJob) + " ";
            if (p->pNext != nullptr) {
                EXPECT_EQ(p, p->pNext->pPrevious);
            }
        }
        return s;
    };
    // These calls change a global list in this process, so the test needs it empty at the start
    // and ends the jobs it started.
    UFStartJob(5);
    UFStartJob(5);
    EXPECT_EQ("5 ", jobs()) << "started twice, kept once";
    UFStartJob(6);
    UFStartJob(7);
    EXPECT_EQ("7 6 5 ", jobs()) << "the newest first";
    UFEndJob(9);
    EXPECT_EQ("7 6 5 ", jobs()) << "an unknown end is ignored";
    // Taking out the middle node must join both neighbours: 7 then leads to 5, and 5 points back
    // to 7.
    UFEndJob(6);
    EXPECT_EQ("7 5 ", jobs());
    // Ending 7 removes the head, so the list must now begin at 5; ending 5 then leaves it null.
    UFEndJob(7);
    UFEndJob(5);
    EXPECT_EQ("", jobs());
    EXPECT_EQ(nullptr, ufJobList);
}

} // namespace
