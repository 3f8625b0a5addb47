// Small shared types of the data-warehouse features: a pair of texts kept as
// a map value (instructor course sets, cross-program reports, database
// drivers), and the context record a cross-program report builder hands to
// its per-course step.
#pragma once

#include <cstdint>

#include "framework/core/QLXString.h"

class QLXCDORecordSet;

class StringPair {
public:
    StringPair(const TCHAR* pFirst, const TCHAR* pSecond) : sFirst(pFirst ? pFirst : TEXT("")),
        sSecond(pSecond ? pSecond : TEXT(""))
    {
    }
    virtual ~StringPair();
    StringPair(const StringPair&) = default;
    StringPair& operator=(const StringPair&) = default;

    const TCHAR* First() const noexcept { return sFirst.c_str(); }
    const TCHAR* Second() const noexcept { return sSecond.c_str(); }

private:
    QLXString sFirst;
    QLXString sSecond;
};

// The builder owns what the record points to.  The record set and the pair
// are pointer-sized so that neither is cut on a 64-bit build; the other
// words are the builder's own counters.
class CrossWalkCounts {
public:
    CrossWalkCounts() noexcept;
    virtual ~CrossWalkCounts();
    CrossWalkCounts(const CrossWalkCounts&) = default;
    CrossWalkCounts& operator=(const CrossWalkCounts&) = default;

    // Left unset by the constructor.
    unsigned char bFlag1;
    unsigned char bFlag2;
    uint32_t uWord1 = 0;
    uint32_t uWord2 = 0;
    uint32_t uWord3 = 0;
    QLXCDORecordSet* pRecordSet = nullptr;
    uint32_t uWord5 = 0;
    uint32_t uWord6 = 0;
    uint32_t uWord7 = 0;
    StringPair* pInstructorCourse = nullptr;
};
