// Small shared types of the data-warehouse features: a pair of texts kept as
// a map value (instructor course sets, cross-program reports, database
// drivers), and the working record a cross-program report builder hands to
// its per-course step.
#pragma once

#include <cstdint>

#include "framework/core/QLXString.h"

class QLXCDORecordSet;
class QLXCDORow;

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

// The working record of a cross-program report builder, handed to its
// per-course step; all zero at construction.  The builder owns what it
// points to.  The rows and record sets: elements, items and summary.
class CrossWalkCounts {
public:
    CrossWalkCounts() noexcept;
    virtual ~CrossWalkCounts();
    CrossWalkCounts(const CrossWalkCounts&) = default;
    CrossWalkCounts& operator=(const CrossWalkCounts&) = default;

    unsigned char bAssignments = 0;
    unsigned char bNoSummarize = 0;
    QLXCDORow* apRows[3] = {};
    QLXCDORecordSet* apSets[3] = {};
    long iLink = 0;
    const StringPair* pInstructorCourse = nullptr;
};
