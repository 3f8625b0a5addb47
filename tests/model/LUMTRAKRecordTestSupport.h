// Shared by the record tests: record images built byte by byte from their
// layout tables, a course with tasks and assignment elements, error checks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/core/QLXDate.h"
#include "model/LUMTRAKRecord.h"
#include "model/LUMTRAKStudent.h"
#include "tests/support/QLXTestSupport.h"

// A record image put together at the offsets of a layout table.
class TestBytes {
public:
    explicit TestBytes(size_t n) : v(n, 0) {}

    TestBytes& U8(size_t iOffset, uint8_t u)
    {
        v.at(iOffset) = u;
        return *this;
    }
    TestBytes& U16(size_t iOffset, uint16_t u) { return Raw(iOffset, &u, 2); }
    TestBytes& U32(size_t iOffset, uint32_t u) { return Raw(iOffset, &u, 4); }
    TestBytes& Header(uint32_t uSize, uint32_t uType) { return U32(0, uSize).U32(4, uType); }
    // 8-bit text, copied without its terminator.
    TestBytes& Ansi(size_t iOffset, const std::string& t) { return Raw(iOffset, t.data(), t.size()); }
    // UTF-16 text, copied without its terminator.
    TestBytes& Wide(size_t iOffset, const std::wstring& t) { return Raw(iOffset, t.data(), t.size() * 2); }
    TestBytes& Fill(size_t iOffset, size_t n, uint8_t u)
    {
        for (size_t i = 0; i < n; i++)
            v.at(iOffset + i) = u;
        return *this;
    }
    TestBytes& Append(const std::vector<uint8_t>& vMore)
    {
        v.insert(v.end(), vMore.begin(), vMore.end());
        return *this;
    }
    TestBytes& Raw(size_t iOffset, const void* p, size_t n)
    {
        if (iOffset + n > v.size())
            throw std::out_of_range("TestBytes");
        std::memcpy(v.data() + iOffset, p, n);
        return *this;
    }

    uint32_t U32At(size_t iOffset) const
    {
        uint32_t u;
        std::memcpy(&u, v.data() + iOffset, 4);
        return u;
    }

    std::vector<uint8_t> v;
};

inline uint32_t TestU32(const std::vector<uint8_t>& v, size_t iOffset)
{
    uint32_t u;
    std::memcpy(&u, v.data() + iOffset, 4);
    return u;
}

inline std::wstring TestWide(const std::vector<uint8_t>& v, size_t iOffset, size_t iChars)
{
    std::wstring t(iChars, L'\0');
    std::memcpy(t.data(), v.data() + iOffset, iChars * 2);
    return t.substr(0, t.find(L'\0'));
}

// An expected text given in either width, compared as UTF-16: expected
// messages can name record texts (wide) beside locations (the build's type).
struct TestText {
    TestText(const wchar_t* p) : w(p) {}
    TestText(const std::wstring& t) : w(t) {}
    TestText(const char* p) : w(QLXStringFromANSI(p)) {}
    TestText(const std::string& t) : w(QLXStringFromANSI(t)) {}
    std::wstring w;
};

// Runs f and expects it to throw a QLXFatalError with this location and
// message, and with this operating-system code when one is given.
constexpr DWORD kAnyCode = 0xFFFFFFFF;
inline void ExpectFatal(const std::function<void()>& f, const TestText& tLocation, const TestText& tMessage,
                        DWORD uCode = kAnyCode)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << QLXStringToANSI(tMessage.w);
    } catch (QLXFatalError* pError) {
        std::unique_ptr<QLXFatalError> p(pError);
        EXPECT_EQ(tLocation.w, QLXStringToW(pError->Location()));
        EXPECT_EQ(tMessage.w, QLXStringToW(pError->Message()));
        if (uCode != kAnyCode) {
            EXPECT_EQ(uCode, pError->Code());
        }
    }
}

// The record's own reader applied to bytes: header first, as the loader does.
template <class F>
auto TestReadRecord(const std::vector<uint8_t>& vBytes, F read)
{
    LUMTRAKRecordMemStream s(vBytes);
    LUMTRAKRecordHeader h;
    LUMTRAKRecord::ReadData(s, h);
    return read(s, h);
}

// An element's record as its Write puts it, and an element read back from such bytes.
template <class E>
std::vector<uint8_t> Written(E& r, const LUMTRAKRecordCourse& c)
{
    LUMTRAKRecordMemStream s;
    r.Write(s, c);
    return s.Bytes();
}

template <class E>
std::unique_ptr<E> ReadBack(const std::vector<uint8_t>& v, const LUMTRAKRecordCourse& c)
{
    return std::unique_ptr<E>(
        TestReadRecord(v, [&](LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h) { return E::Read(s, h, c); }));
}

// Students constructed while it lives are dated this day (a stored day
// number), as if the clock showed it.
class TestStudentDay {
public:
    explicit TestStudentDay(DWORD uDay) : pOld(LUMTRAKStudent::ClockSet(&Today)) { Day() = uDay; }
    ~TestStudentDay() { LUMTRAKStudent::ClockSet(pOld); }
    TestStudentDay(const TestStudentDay&) = delete;
    TestStudentDay& operator=(const TestStudentDay&) = delete;

private:
    static DWORD& Day()
    {
        static DWORD u = 0;
        return u;
    }
    static QLXDate Today() { return QLXDate::FromValue(Day()); }
    LUMTRAKStudent::Clock pOld;
};

class LUMTRAKTask;

// A course of n tasks (keys 0..n-1 in list order, unless given) and some
// assignment elements, owning its tasks.
class TestCourse : public LUMTRAKRecordCourse {
public:
    explicit TestCourse(size_t iTasks = 0, std::vector<uint32_t> vAsgn = {}, uint8_t eMode = 0);
    ~TestCourse() override;
    size_t AsgnElemCount() const override { return vAsgnIds.size(); }
    uint32_t AsgnElemId(size_t i) const override { return vAsgnIds.at(i); }
    uint8_t TaskNumbering() const override { return eNumbering; }
    LUMTRAKTask* TaskAdd(uint32_t uId, const std::wstring& tDescription, bool bHeading = false,
                         bool bCategory = false);

    std::vector<uint32_t> vAsgnIds;
    uint8_t eNumbering;
    std::vector<std::unique_ptr<LUMTRAKTask>> vOwned;
};
