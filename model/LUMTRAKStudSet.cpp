/*
 * Reads, writes and labels student set records, each kept as one fixed memory image. Read checks
 * the type in a header the caller already has, fills the image and returns a new object that the
 * caller owns; Write stores the same image back. Errors are thrown as pointers, so a handler must
 * catch QLXFatalError*.
 */
#include "model/LUMTRAKStudSet.h"

#include "framework/core/QLXStr.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"

namespace {
// The position is the stored eYear value, so reordering the names would change what saved records
// mean.
const wchar_t* const tYears[] = {L"Any", L"First", L"Second", L"Third", L"Fourth"};
}

LUMTRAKStudSet::LUMTRAKStudSet(const LUMTRAKRecordCourse&, const Data& rData) : d(rData) {}

LUMTRAKStudSet::~LUMTRAKStudSet() = default;

LUMTRAKStudSet* LUMTRAKStudSet::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                     const LUMTRAKRecordCourse& rCourse)
{
    if (rHeader.uType != LUMTRAKRecordStudSet)
        throw new QLXFatalError(TEXT("LUMTRAKStudSet::Read()"), TEXT("Invalid StudentSet Format: %d"),
                                static_cast<int>(rHeader.uType));
    Data n;
    std::memset(&n, 0, sizeof(n));
    LUMTRAKRecord::Read(rStream, rHeader, &n, sizeof(n));
    return new LUMTRAKStudSet(rCourse, n);
}

void LUMTRAKStudSet::Write(LUMTRAKRecordStream& rStream)
{
    WriteFixed(rStream, &d, sizeof(d), LUMTRAKRecordStudSet);
}

std::wstring LUMTRAKStudSet::KeyString(wchar_t s) const
{
    std::wstring t = L"ss";
    t += s;
    KeyAppendText(t, d.tCourseId, s);
    KeyAppendNumber(t, d.iAcadYear, s);
    return t;
}

std::wstring LUMTRAKStudSet::SortKey() const
{
    // Course X1 with eYear 2 and academic year 2024 gives "X1 2 2024"; 32 characters cover two
    // numbers of up to 11 characters.
    return d.tCourseId.Get() + L" " +
           QLXStringFormatW(32, L"%d %d", static_cast<int>(d.eYear), static_cast<int>(d.iAcadYear));
}

std::wstring LUMTRAKStudSet::YearToString(uint32_t eYear)
{
    if (eYear >= QLXCount(tYears))
        throw new QLXFatalError(TEXT("LUMTRAKStudSet::YearToString()"), TEXT("Illegal Year Enumeration: %d"),
                                static_cast<int>(eYear));
    return tYears[eYear];
}

uint32_t LUMTRAKStudSet::StringToYear(const wchar_t* pText)
{
    // A null pText skips the loop and ends in the throw below. Case is ignored, so "second" gives
    // 2.
    for (uint32_t i = 0; pText && i < QLXCount(tYears); i++)
        if (::lstrcmpiW(pText, tYears[i]) == 0)
            return i;
    throw new QLXFatalError(TEXT("LUMTRAKStudSet::StringToYear()"), TEXT("Unexpected Year String: '%s'"),
                            QLXStringFromW(pText ? pText : L"").c_str());
}
