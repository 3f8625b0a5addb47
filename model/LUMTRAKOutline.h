// Outline cursors over a course's task list, and the text functions with
// which the record classes compare, copy and split their fixed-width fields.
#pragma once

#include <cstddef>
#include <string>

#include "model/LUMTRAKRecord.h"

class LUMTRAKTask;

// Links a task list, given in file order, into categories, headings and items.
// Copied by value by the task mapping.
class LUMTRAKTaskMapPosition {
public:
    explicit LUMTRAKTaskMapPosition(const LUMTRAKRecordCourse* pCourseValue) : pCourse(pCourseValue) {}
    virtual ~LUMTRAKTaskMapPosition() = default;

    // bLink false sets parents only; pNext and pChild are left as they are.
    void Link(LUMTRAKTask* pTask, bool bLink);
    LUMTRAKTask* First() const;

    const LUMTRAKRecordCourse* pCourse;
    LUMTRAKTask* pLastCategory = nullptr;
    LUMTRAKTask* pLastHeading = nullptr;
    LUMTRAKTask* pLastItem = nullptr;
};

// As above, with categories and headings without children on chains of their
// own: they are never parents.
class LUMTRAKParentCursor {
public:
    explicit LUMTRAKParentCursor(const LUMTRAKRecordCourse* pCourseValue) : pCourse(pCourseValue) {}
    virtual ~LUMTRAKParentCursor() = default;

    void Link(LUMTRAKTask* pTask, bool bLink);

    const LUMTRAKRecordCourse* pCourse;
    LUMTRAKTask* pLastEmptyCategory = nullptr;
    LUMTRAKTask* pLastCategory = nullptr;
    LUMTRAKTask* pLastEmptyHeading = nullptr;
    LUMTRAKTask* pLastHeading = nullptr;
    LUMTRAKTask* pLastItem = nullptr;
};

// Only A to Z fold, so every build and locale orders field texts alike.
int TextCompareNoCase(const wchar_t* a, const wchar_t* b) noexcept;
int TextCompareNoCaseN(const wchar_t* a, const wchar_t* b, size_t n) noexcept;
inline int TextCompareNoCase(const std::wstring& a, const std::wstring& b) noexcept
{
    return TextCompareNoCase(a.c_str(), b.c_str());
}
// At most n characters, the rest of the n zero; a full field keeps no terminator.
void TextCopy(wchar_t* pDest, const wchar_t* pSource, size_t n) noexcept;
size_t TextLength(const wchar_t* pText) noexcept;
// Copies up to the delimiter or the end, at most n - 1 characters, always
// terminated; the source moves past a delimiter it stopped at.
void NextToken(wchar_t* pDest, const wchar_t*& pSource, size_t n, wchar_t cDelimiter) noexcept;
std::wstring SubjectAbbrev(const std::wstring& tSubject);
