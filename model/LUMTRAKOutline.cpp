/*
 * Provides two cursors that link tasks fed to them one by one in list order, and small text
 * helpers. A cursor remembers the last category, heading and item between calls, and each Link
 * places the task relative to them; the two differ in how they treat entries without children. The
 * text helpers work on plain wide strings and fixed-size buffers, and SubjectAbbrev builds on the
 * comparison.
 */
#include "model/LUMTRAKOutline.h"

#include "model/LUMTRAKTask.h"

namespace {

wchar_t Fold(wchar_t c) noexcept
{
    // Only A to Z are folded, so accented letters still differ by case, whatever the locale.
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Chained after pLast: pLast's next becomes the task.
void Chain(LUMTRAKTask* pLast, LUMTRAKTask* pTask, bool bLink)
{
    if (bLink && pLast)
        pLast->pNext = pTask;
}

void ChildOf(LUMTRAKTask* pParent, LUMTRAKTask* pTask, bool bLink)
{
    // The parent is set even without bLink; only the sibling and child links depend on it.
    pTask->pParent = pParent;
    if (bLink && pParent && !pParent->pChild)
        pParent->pChild = pTask;
}

} // namespace

void LUMTRAKTaskMapPosition::Link(LUMTRAKTask* pTask, bool bLink)
{
    if (bLink) {
        pTask->pNext = nullptr;
        pTask->pChild = nullptr;
    }
    if (pTask->IsCategory()) {
        Chain(pLastCategory, pTask, bLink);
        pLastCategory = pTask;
        // Forgetting the heading and item keeps the next ones from being chained to those of the
        // previous category.
        pLastHeading = nullptr;
        pLastItem = nullptr;
        pTask->pParent = nullptr;
    } else if (pTask->IsHeading()) {
        Chain(pLastHeading, pTask, bLink);
        pLastHeading = pTask;
        pLastItem = nullptr;
        ChildOf(pLastCategory, pTask, bLink);
    } else {
        Chain(pLastItem, pTask, bLink);
        pLastItem = pTask;
        ChildOf(pLastHeading, pTask, bLink);
    }
}

LUMTRAKTask* LUMTRAKTaskMapPosition::First() const
{
    return pCourse && !pCourse->vTasks.empty() ? pCourse->vTasks.front() : nullptr;
}

void LUMTRAKParentCursor::Link(LUMTRAKTask* pTask, bool bLink)
{
    if (bLink) {
        pTask->pNext = nullptr;
        pTask->pChild = nullptr;
    }
    if (pTask->IsCategory()) {
        if (pTask->NoChildren()) {
            Chain(pLastEmptyCategory, pTask, bLink);
            pLastEmptyCategory = pTask;
            // Headings after a childless category get no parent, and the next category with
            // children starts a new chain.
            pLastCategory = nullptr;
        } else {
            Chain(pLastCategory, pTask, bLink);
            pLastCategory = pTask;
        }
        pLastEmptyHeading = nullptr;
        pLastHeading = nullptr;
        pLastItem = nullptr;
        pTask->pParent = nullptr;
    } else if (pTask->IsHeading()) {
        if (pTask->NoChildren()) {
            Chain(pLastEmptyHeading, pTask, bLink);
            pLastEmptyHeading = pTask;
            // Likewise, items after a childless heading have no parent.
            pLastHeading = nullptr;
        } else {
            Chain(pLastHeading, pTask, bLink);
            pLastHeading = pTask;
        }
        pLastItem = nullptr;
        ChildOf(pLastCategory, pTask, bLink);
    } else {
        Chain(pLastItem, pTask, bLink);
        pLastItem = pTask;
        ChildOf(pLastHeading, pTask, bLink);
    }
}

int TextCompareNoCaseN(const wchar_t* a, const wchar_t* b, size_t n) noexcept
{
    for (size_t i = 0; i < n; i++) {
        wchar_t ca = Fold(a[i]);
        wchar_t cb = Fold(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both characters are equal here, so one test covers the end of both strings.
        if (ca == 0)
            return 0;
    }
    return 0;
}

int TextCompareNoCase(const wchar_t* a, const wchar_t* b) noexcept
{
    // The largest size_t serves as no limit; the terminator ends the comparison.
    return TextCompareNoCaseN(a, b, static_cast<size_t>(-1));
}

void TextCopy(wchar_t* pDest, const wchar_t* pSource, size_t n) noexcept
{
    size_t i = 0;
    for (; i < n && pSource && pSource[i] != 0; i++)
        pDest[i] = pSource[i];
    // The rest is zero-filled, but a source of n or more characters leaves no terminator. A null
    // source clears the whole field.
    for (; i < n; i++)
        pDest[i] = 0;
}

size_t TextLength(const wchar_t* pText) noexcept
{
    size_t n = 0;
    while (pText && pText[n] != 0)
        n++;
    return n;
}

void NextToken(wchar_t* pDest, const wchar_t*& pSource, size_t n, wchar_t cDelimiter) noexcept
{
    if (n == 0)
        return;
    size_t i = 0;
    // One place is kept for the terminator. With n = 3, "abcd" yields "ab", and the next call
    // continues with "cd".
    while (i + 1 < n && *pSource != 0 && *pSource != cDelimiter)
        pDest[i++] = *pSource++;
    pDest[i] = 0;
    // A zero delimiter must not be skipped, or pSource would move past the end of the string.
    if (*pSource == cDelimiter && cDelimiter != 0)
        pSource++;
}

std::wstring SubjectAbbrev(const std::wstring& tSubject)
{
    static const struct {
        const wchar_t* pSubject;
        const wchar_t* pAbbrev;
    } aTable[] = {{L"Foundation", L"Foun"}, {L"Pathway", L"Path"}, {L"Technical", L"Tech"}, {L"Essential", L"Ess"}};
    // The whole name must match, ignoring case: "technical" gives "Tech", while an unlisted
    // subject comes back unchanged.
    for (const auto& r : aTable)
        if (TextCompareNoCase(tSubject.c_str(), r.pSubject) == 0)
            return r.pAbbrev;
    return tSubject;
}
