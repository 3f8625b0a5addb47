/*
 * Puts extra standards into a course file for the cross-walk tests: it loads the file into a
 * course object of its own, adds elements from two small tables and saves it again. The result
 * reaches a test through the file on disk, so the additions have to be made before the test opens
 * that course. A separate helper returns the bytes an already open course saves; it lets go of the
 * held file first and takes it up again once the bytes are read.
 */
#include "tests/panes/CrossWalkFixture.h"

#include <cstring>
#include <memory>

#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "tests/support/QLXTestSupport.h"

namespace crosswalkfixture {

namespace {

// Clears the record as raw bytes, so T must be a plain data type; whatever the tables below do not
// set then reads as zero.
template <class T>
void Zero(T& r)
{
    std::memset(&r, 0, sizeof(r));
}

} // namespace

const std::wstring& LongDescription()
{
    static const std::wstring t = std::wstring(260, L'w') + L" tail of forty characters, never shown.";
    return t;
}

void CrossWalkElemsAdd(const QLXString& tPath)
{
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    const struct {
        bool bCategory, bHeading, bNoChildren;
        const wchar_t* pId;
    } kAsgn[] = {{true, true, false, L"A"}, {false, true, false, L"A.1"}, {false, false, false, L"A.1.1"},
                 {false, false, true, L"A.1.2"}, {false, false, false, L"A.1.3"}};
    for (const auto& a : kAsgn) {
        auto d = std::make_unique<LUMTRAKAsgnElem::Data>();
        Zero(*d);
        d->bIsCategory = a.bCategory;
        d->bIsHeading = a.bHeading;
        d->bNoChildren = a.bNoChildren;
        d->tId.Set(a.pId);
        // Only A.1.3 takes the long text; A.1.1, for example, becomes "Assignment A.1.1".
        d->tDescription.Set(std::wcscmp(a.pId, L"A.1.3") == 0 ? LongDescription()
                                                              : std::wstring(L"Assignment ") + a.pId);
        c.Add(new LUMTRAKAsgnElem(c, c.NextRecordId(), *d));
    }
    const struct {
        bool bCategory, bHeading, bCrossRefable;
        const wchar_t* pText;
        const wchar_t* pSubject;
        const wchar_t* pId;
    } kCurr[] = {{true, true, false, L"Reading", L"Math", L"R"},
                 {false, true, false, L"Drawings", L"Math", L"R.1"},
                 {false, false, true, L"Read a drawing", L"Math", L"R.1.1"},
                 {false, false, false, L"Name the views", L"Welding", L"W.1.1"}};
    for (const auto& r : kCurr) {
        auto d = std::make_unique<LUMTRAKCurrElem::Data>();
        Zero(*d);
        d->bIsCategory = r.bCategory;
        d->bIsHeading = r.bHeading;
        d->bIsCrossRefable = r.bCrossRefable;
        d->bIsCrossRefableValid = 1;
        d->tDescription.Set(r.pText);
        d->tSubject.Set(r.pSubject);
        d->tId.Set(r.pId);
        // The first two letters: "Math" gives "Ma" and "Welding" gives "We".
        d->tSubjectAbbrev.Set(std::wstring(r.pSubject).substr(0, 2));
        d->tStrand.Set(r.pId);
        c.Add(new LUMTRAKCurrElem(c, c.NextRecordId(), *d));
    }
    c.Save();
    c.Prune();
}

std::string CourseSaved(LUMTRAKCourse* pCourse)
{
    pCourse->CloseFileHeldOpen();
    pCourse->Save();
    std::string t = QLXTestReadFile(pCourse->PathName());
    pCourse->StreamCreate();
    return t;
}

} // namespace crosswalkfixture
