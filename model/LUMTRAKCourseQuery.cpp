/*
 * Answers questions about a loaded course, copies it, and turns its records into ones of another
 * kind. The lookups and emptiness checks walk the course's in-memory element lists from front to
 * back, and share one comparison that ignores letter case. The student search exists twice: once
 * over the loaded list, and once as a forward read of the course file that stops as soon as no
 * more students can follow. Cloning rebuilds the lists in a fixed order, because later elements
 * are matched to tasks and assignment elements already in the copy.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKFileStream.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "model/LUMTRAKTaskMapItem.h"

namespace {

// A null b compares as empty text. The lengths are passed explicitly, and the invariant locale
// keeps the result the same whatever the user's regional settings. A failed comparison returns 0,
// which is not CSTR_EQUAL, and so counts as unequal.
bool EqualNoCase(const std::wstring& a, const wchar_t* b)
{
    const int n = b ? ::lstrlenW(b) : 0;
    return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b ? b : L"",
                            n) == CSTR_EQUAL;
}

// A student's name begins with the prefix, letter case aside.
bool NameBegins(const std::wstring& tName, const std::wstring& tPrefix)
{
    // The size test comes first so that a name shorter than the prefix cannot match on its own
    // length. With the prefix "le", "Leeds" matches through its first two characters; an empty
    // prefix matches every name.
    return tName.size() >= tPrefix.size() && EqualNoCase(tName.substr(0, tPrefix.size()), tPrefix.c_str());
}

// Linear search in list order: when several elements share a key, the earliest one wins. A null
// pText finds the first element whose key is empty. The list keeps ownership of the returned
// element.
template <class T, class F>
T* FindFirst(const std::vector<T*>& v, F key, const wchar_t* pText)
{
    for (T* p : v)
        if (EqualNoCase(key(p), pText))
            return p;
    return nullptr;
}

} // namespace

LUMTRAKCourse* LUMTRAKCourse::Clone()
{
    // Held by unique_ptr until the end, so the half-built course is destroyed if a step throws.
    auto p = std::make_unique<LUMTRAKCourse>(TEXT("clone"), &hdr, &heading);
    LUMTRAKCourse& c = *p;
    // Grades pair with assignment elements: those are cloned before students.
    for (auto* t : vTasks)
        c.Add(t->Clone());
    for (auto* a : vAsgnElems) {
        // The element is copied bare first, then given references for the tasks of the copy, and
        // only then are values carried over. This needs all tasks to be in c already, hence the
        // task loop above.
        auto* n = a->CloneWithoutRefs(c);
        n->AsgnRefInit(c);
        // Source and copy are paired by position, not by id: task i here must correspond to task i
        // in c, so the tasks have to be added in their original order. A task without a reference
        // on either side is passed over.
        for (size_t i = 0; i < vTasks.size(); i++)
            if (auto* pFrom = a->AsgnRef(vTasks[i]->Id()))
                if (auto* pTo = n->AsgnRef(c.vTasks[i]->Id()))
                    pTo->ValueSetRaw(pFrom->ValueRaw());
        c.Add(n);
    }
    for (auto* s : vStudents)
        c.Add(s->Clone(c, *this));
    for (auto* s : vSegs)
        c.Add(s->Clone(c, *this));
    for (auto* t : vTrains)
        c.Add(t->Clone(c, *this));
    for (auto* e : vCurrElems)
        c.Add(e->Clone(c, *this));
    for (auto* e : vGridElems)
        c.Add(e->Clone(c, *this));
    for (auto* e : vArtics)
        c.Add(e->Clone(c, *this));
    for (auto* e : vGapElems)
        c.Add(e->Clone(c, *this));
    for (auto* e : vRuleElems)
        c.Add(e->Clone(c, *this));
    for (auto* m : vTaskMapItems)
        c.Add(m->Clone(c, *this));
    // Ownership passes to the caller, who must delete the course.
    return p.release();
}

// Compares field by field and does not stop at the first difference, so pReport can receive all of
// them in one call. The field names passed as text are labels for the report; a new header field
// needs its own line here or its changes go unnoticed.
bool LUMTRAKCourse::CompareHeader(const wchar_t* pA, const wchar_t* pB, const LUMTRAKCourse& rOther,
                                  LUMTRAKCompareReport* pReport) const
{
    bool bEqual;
    // bEqual has no value before this call, so it must stay ahead of the first comparison.
    CompareBegin(bEqual);
    const auto& a = hdr;
    const auto& b = rOther.hdr;
    auto num = [&](const wchar_t* pField, uint32_t u1, uint32_t u2) {
        CompareNumber(bEqual, pReport, pA, pB, L"Course", pField, u1, u2);
    };
    auto text = [&](const wchar_t* pField, const std::wstring& t1, const std::wstring& t2) {
        CompareText(bEqual, pReport, pA, pB, L"Course", pField, t1, t2);
    };
    num(L"Pathway.ePathway", a.Pathway.ePathway, b.Pathway.ePathway);
    text(L"Pathway.tName", a.Pathway.tName.Get(), b.Pathway.tName.Get());
    text(L"Course.tName", a.Course.tName.Get(), b.Course.tName.Get());
    text(L"Course.tId", a.Course.tId.Get(), b.Course.tId.Get());
    text(L"Course.tSection", a.Course.tSection.Get(), b.Course.tSection.Get());
    text(L"Course.tInstructor", a.Course.tInstructor.Get(), b.Course.tInstructor.Get());
    text(L"Course.tHostSchool", a.Course.tHostSchool.Get(), b.Course.tHostSchool.Get());
    text(L"Course.tFacility", a.Course.tFacility.Get(), b.Course.tFacility.Get());
    num(L"Course.uRecordId", a.Course.uRecordId, b.Course.uRecordId);
    num(L"Course.uNextRecordId", a.Course.uNextRecordId, b.Course.uNextRecordId);
    num(L"Course.bDeleteFromPDA", a.Course.bDeleteFromPDA, b.Course.bDeleteFromPDA);
    text(L"Course.tLegend", a.Course.tLegend.Get(), b.Course.tLegend.Get());
    num(L"Course.eTaskNumbering", a.Course.eTaskNumbering, b.Course.eTaskNumbering);
    num(L"Course.eMiscFlags", a.Course.eMiscFlags, b.Course.eMiscFlags);
    num(L"Course.eMiscFlags2", a.Course.eMiscFlags2, b.Course.eMiscFlags2);
    num(L"Course.bInactivePlacement", a.Course.bInactivePlacement, b.Course.bInactivePlacement);
    return bEqual;
}

// True only when the course is not read-only and no protection bit is set in either flag word.
// With bIgnoreStudentList, the ProtectStudentList bit alone no longer counts against it.
bool LUMTRAKCourse::IsFullyWritable(bool bIgnoreStudentList) const
{
    if (IsReadOnly())
        return false;
    // Only the low seven bits here and the low nine bits of eMiscFlags2 count as protection;
    // higher bits do not affect the answer.
    uint32_t uBits1 = hdr.Course.eMiscFlags & 0x7F;
    if (bIgnoreStudentList)
        uBits1 &= ~static_cast<uint32_t>(ProtectStudentList);
    return uBits1 == 0 && (hdr.Course.eMiscFlags2 & 0x1FF) == 0;
}

LUMTRAKStudent* LUMTRAKCourse::FindStudent(const wchar_t* pId) const
{
    return FindFirst(vStudents, [](LUMTRAKStudent* p) { return p->d.tId.Get(); }, pId);
}

LUMTRAKTask* LUMTRAKCourse::FindTaskBySourceId(const wchar_t* pId) const
{
    return FindFirst(vTasks, [](LUMTRAKTask* p) { return p->d.tSourceId.Get(); }, pId);
}

LUMTRAKSeg* LUMTRAKCourse::FindSeg(const wchar_t* pName) const
{
    return FindFirst(vSegs, [](LUMTRAKSeg* p) { return p->d.tName.Get(); }, pName);
}

LUMTRAKTrain* LUMTRAKCourse::FindTrain(const wchar_t* pName) const
{
    return FindFirst(vTrains, [](LUMTRAKTrain* p) { return p->d.tName.Get(); }, pName);
}

// Matches are appended to rResult, which is not cleared first. The return value therefore tells
// whether this call added something, not whether rResult holds entries.
bool LUMTRAKCourse::FindStudentsByName(const wchar_t* pPrefix, std::vector<LUMTRAKStudentRef>& rResult) const
{
    const std::wstring tPrefix = pPrefix ? pPrefix : L"";
    bool bFound = false;
    for (auto* s : vStudents) {
        if (!NameBegins(s->d.tName.Get(), tPrefix))
            continue;
        rResult.emplace_back(hdr, s->d);
        bFound = true;
    }
    return bFound;
}

// Finds the same matches as FindStudentsByName but reads them from disk, without building the
// course's element lists. It also appends to rResult, so matches found before a throw stay in it.
// Errors are thrown as pointers, and handlers must catch QLXFatalError*.
bool LUMTRAKCourse::FindStudentsByNameInFile(const wchar_t* pPrefix, std::vector<LUMTRAKStudentRef>& rResult)
{
    const TCHAR* pLocation = TEXT("LUMTRAKCourse::FindStudentsByNameInFile()");
    Open(true);
    // Ties StreamDestroy to leaving the function, whether by return or by one of the throws below.
    struct Close {
        LUMTRAKCourse& r;
        ~Close()
        {
            QLXRunLogged(TEXT("LUMTRAKCourse::FindStudentsByNameInFile()"), [&] { r.StreamDestroy(); });
        }
    } tClose{*this};
    // Declared after tClose, so it is destroyed before it; the reader never outlives the stream it
    // was built on.
    LUMTRAKRecordStreamOf<LUMTRAKFileStream> s(*pStream);
    LUMTRAKRecordHeader h;
    ReadData(s, h);
    if (h.uType != LUMTRAKRecordHeaderV1 && h.uType != LUMTRAKRecordCourseHeader)
        throw new QLXFatalError(pLocation, TEXT("Corrupt Course File: %s"), sPath.c_str());
    ReadHeader(s, h);
    // The kinds saved before the students, and the students' own.
    const auto& kinds = Kinds();
    // The position in Kinds() stands for the order of records in the file, which the loop relies
    // on to know when to stop. Kinds() must contain an entry that accepts student records, since
    // itStudents is used directly.
    const auto itStudents = std::find_if(kinds.begin(), kinds.end(),
                                         [](const LUMTRAKCourseKind& k) { return k.Accepts(LUMTRAKRecordStudent); });
    const std::wstring tPrefix = pPrefix ? pPrefix : L"";
    std::vector<uint8_t> vSkip;
    bool bFound = false;
    for (;;) {
        ReadData(s, h);
        if (h.uType == LUMTRAKRecordEnd)
            break;
        if (itStudents->Accepts(h.uType)) {
            const LUMTRAKStudent::Data d = LUMTRAKStudent::ReadFixed(s, h);
            if (NameBegins(d.tName.Get(), tPrefix)) {
                rResult.emplace_back(hdr, d);
                bFound = true;
            }
            continue;
        }
        if (h.uType != LUMTRAKRecordHeading) {
            // A kind listed after the students means the student part is over, and the rest of the
            // file is left unread. If students were at index 2, records of kinds 0 and 1 would be
            // skipped and one of kind 3 would end the search. Headings bypass this lookup.
            const auto it = std::find_if(kinds.begin(), kinds.end(),
                                         [&](const LUMTRAKCourseKind& k) { return k.Accepts(h.uType); });
            if (it == kinds.end())
                throw new QLXFatalError(pLocation, TEXT("Unexpected Record Type: %d"), static_cast<int>(h.uType));
            if (it > itStudents)
                break;
        }
        // uSize counts the record header too. Without this check the subtraction below would wrap
        // around to a huge unsigned length.
        if (h.uSize < sizeof(h))
            throw new QLXFatalError(pLocation, TEXT("Data Size Mismatch: %u, %u"), static_cast<unsigned>(h.uSize),
                                    static_cast<unsigned>(sizeof(h)));
        // Headings and the kinds before the students are read past.
        vSkip.resize(std::min<size_t>(h.uSize - sizeof(h), 64 * 1024));
        // The body is read in pieces of at most 64 KB, so a large size in the file does not cause
        // an equally large allocation. A body of 150000 bytes takes reads of 65536, 65536 and
        // 18928; an empty body takes none.
        for (uint32_t uLeft = h.uSize - static_cast<uint32_t>(sizeof(h)); uLeft > 0;) {
            const uint32_t uPart = std::min<uint32_t>(uLeft, static_cast<uint32_t>(vSkip.size()));
            if (s.ReadBytes(vSkip.data(), uPart) != uPart)
                throw new QLXFatalError(pLocation, TEXT("Corrupt Course File: %s"), sPath.c_str());
            uLeft -= uPart;
        }
    }
    return bFound;
}

// A course with no segments counts as empty, since all_of is true for an empty list. The other
// all_of checks in this file follow the same rule.
bool LUMTRAKCourse::IsSegEmpty() const
{
    return std::all_of(vSegs.begin(), vSegs.end(), [&](LUMTRAKSeg* p) { return p->IsEmpty(*this); });
}

bool LUMTRAKCourse::IsTrainEmpty() const
{
    return std::all_of(vTrains.begin(), vTrains.end(), [&](LUMTRAKTrain* p) { return p->IsEmpty(*this); });
}

// A course without segments treats every task as assessed. Once segments exist, at least one must
// be both included and assess the task, so a course whose segments are all excluded gives false.
bool LUMTRAKCourse::IsTaskAssessedInSeg(const LUMTRAKTask& rTask) const
{
    if (vSegs.empty())
        return true;
    return std::any_of(vSegs.begin(), vSegs.end(),
                       [&](LUMTRAKSeg* p) { return p->d.bIncluded && p->IsTaskAssessed(rTask); });
}

// Highest level as a digit character: 3 levels give '3'. A count of 0 or above 9 does not fit one
// digit and falls back to '4'.
wchar_t LUMTRAKCourse::MaxAssessChar() const noexcept
{
    const uint32_t n = heading.uAcadLevelCount;
    return static_cast<wchar_t>(L'0' + (n >= 1 && n <= 9 ? n : 4));
}

// Lists the levels from 0 up to the count, then the suffix: a count of 2 gives "ALT-0, ALT-1, or
// ALT-2". A count of 0 is taken as 4, but counts above 9 are used as they are, unlike in
// MaxAssessChar. The pointer refers to sMassEntry and is valid only until the next call or the end
// of the course.
const wchar_t* LUMTRAKCourse::MassEntryText(const wchar_t* pSuffix)
{
    const int n = heading.uAcadLevelCount == 0 ? 4 : static_cast<int>(heading.uAcadLevelCount);
    sMassEntry.clear();
    for (int i = 0; i < n; i++) {
        if (i)
            sMassEntry += L", ";
        sMassEntry += QLXStringFormatW(16, L"ALT-%d", i);
    }
    sMassEntry += L", or ";
    sMassEntry += QLXStringFormatW(16, L"ALT-%d", n);
    sMassEntry += pSuffix ? pSuffix : L"";
    return sMassEntry.c_str();
}

LUMTRAKAsgnElem* LUMTRAKCourse::FindAsgnElem(const wchar_t* pId) const
{
    return FindFirst(vAsgnElems, [](LUMTRAKAsgnElem* p) { return p->d.tId.Get(); }, pId);
}

// Matches by id, not by address, so an element of another course, such as a clone, can be used to
// find its counterpart here.
LUMTRAKAsgnElem* LUMTRAKCourse::FindAsgnElem(const LUMTRAKAsgnElem* pElem) const
{
    return pElem ? FindAsgnElem(pElem->d.tId.Get().c_str()) : nullptr;
}

// All four parts must agree. The type numbers are tested before the texts, which avoids string
// comparisons for most mismatches; a null expression matches an empty one.
LUMTRAKRuleElem* LUMTRAKCourse::FindRuleElem(uint32_t uType, const wchar_t* pExpr, uint32_t uCatType,
                                             const wchar_t* pCatExpr) const
{
    for (auto* p : vRuleElems)
        if (p->d.uType == uType && p->d.uCatType == uCatType && EqualNoCase(p->d.tExpr.Get(), pExpr) &&
            EqualNoCase(p->d.tCatExpr.Get(), pCatExpr))
            return p;
    return nullptr;
}

// Yields 0 when no grid element has the same text as pElem.
uint32_t LUMTRAKCourse::GridLevelMax(const LUMTRAKGridElem* pElem) const
{
    uint32_t uMax = 0;
    for (auto* p : vGridElems)
        if (p->IsSameText(pElem))
            uMax = std::max<uint32_t>(uMax, p->d.iMasteryLevel);
    return uMax;
}

bool LUMTRAKCourse::IsAsgnRefEmpty() const
{
    return std::all_of(vAsgnElems.begin(), vAsgnElems.end(), [&](auto* p) { return p->IsAsgnRefEmpty(*this); });
}

bool LUMTRAKCourse::IsCurrRefEmpty() const
{
    return std::all_of(vCurrElems.begin(), vCurrElems.end(), [&](auto* p) { return p->IsCurrRefEmpty(*this); });
}

bool LUMTRAKCourse::IsGridRefEmpty() const
{
    return std::all_of(vGridElems.begin(), vGridElems.end(), [&](auto* p) { return p->IsGridRefEmpty(*this); });
}

bool LUMTRAKCourse::IsArticEmpty() const
{
    return std::all_of(vArtics.begin(), vArtics.end(), [&](auto* p) { return p->IsAssessEmpty(*this); });
}

// With bFromTaskList the gap elements are not consulted at all: the answer depends only on whether
// the course has tasks.
bool LUMTRAKCourse::IsGapRefEmpty(bool bFromTaskList) const
{
    if (bFromTaskList)
        return vTasks.empty();
    return std::all_of(vGapElems.begin(), vGapElems.end(), [&](auto* p) { return p->IsGapRefEmpty(*this); });
}

bool LUMTRAKCourse::IsAsgnCrossWalkEmpty(bool bFromTaskList) const
{
    return bFromTaskList ? vTasks.empty() : IsAsgnRefEmpty();
}

// Tells whether no element of the chosen kind refers to the task. A stored reference with value 0
// counts the same as no reference, and an unknown kind reports empty.
bool LUMTRAKCourse::ElemRefEmpty(uint32_t uKind, uint32_t uTaskId) const
{
    auto none = [&](const auto& v) {
        for (auto* e : v)
            if (auto* p = e->mapRef.Find(uTaskId); p && p->Value() != 0)
                return false;
        return true;
    };
    switch (uKind) {
    case LUMTRAKTask::RefArtic:
        return none(vArtics);
    case LUMTRAKTask::RefAsgn:
        return none(vAsgnElems);
    case LUMTRAKTask::RefCurr:
        return none(vCurrElems);
    case LUMTRAKTask::RefGap:
        return none(vGapElems);
    case LUMTRAKTask::RefGrid:
        return none(vGridElems);
    case LUMTRAKTask::RefRule:
        return none(vRuleElems);
    default:
        return true;
    }
}

// Sets the flag on headings that are not categories, are not marked as having no children, and yet
// have none. It never clears the flag on other tasks.
void LUMTRAKCourse::MarkEmptyHeadingsAssessable()
{
    // TaskHasChildren is asked only between this call and AssignParentsTaskNull; keep the loop
    // inside that pair.
    AssignParentsTask();
    for (LUMTRAKTask* t : vTasks)
        if (t->IsHeading() && t->IsNotCategory() && !t->NoChildren() && !TaskHasChildren(t))
            t->d.bAssessHeading = 1;
    AssignParentsTaskNull();
}

// The new task takes its record id from this course but is not added to vTasks here; the caller
// receives the raw pointer.
LUMTRAKTask* LUMTRAKCourse::TaskFromCurrElem(const LUMTRAKCurrElem& rElem)
{
    // Zeroing the whole block gives every field not copied below a defined value. This requires
    // Data to remain plain data, without members that manage their own memory.
    auto d = std::make_unique<LUMTRAKTask::Data>();
    std::memset(d.get(), 0, sizeof(*d));
    d->bHeading = rElem.d.bIsHeading;
    d->bIsCategory = rElem.d.bIsCategory;
    d->bIsModified = rElem.d.bIsModified;
    d->bNoChildren = rElem.d.bNoChildren;
    d->tDescription = rElem.d.tDescription;
    d->tSourceId = rElem.d.tSourceId;
    return new LUMTRAKTask(NextRecordId(), *d);
}

LUMTRAKArtic* LUMTRAKCourse::ArticFromTask(LUMTRAKCourse& rTarget, const LUMTRAKTask& rTask) const
{
    // The id joins the course's file name, without folder and extension, to the task number:
    // "weld.dat" and "A3" give "weld.A3". The dot is added only when both parts are present.
    std::wstring tId = QLXStringToW(QLXWinFile::RemoveExtension(QLXWinFile::RemovePath(sPath.c_str()).c_str()));
    if (!rTask.tNumberText.empty()) {
        if (!tId.empty())
            tId += L'.';
        tId += rTask.tNumberText;
    }
    auto d = std::make_unique<LUMTRAKArtic::Data>();
    std::memset(d.get(), 0, sizeof(*d));
    d->tId.Set(tId);
    d->tSourceId.Set(tId);
    d->tDescription = rTask.d.tDescription;
    // The header texts come from this course, where the task belongs, while the record id below is
    // drawn from rTarget, which is to hold the result.
    d->tInstitution.Set(hdr.Course.tInstructor.Get());
    d->tIdPrefix.Set(hdr.Course.tFacility.Get());
    d->bIsHeading = rTask.d.bHeading;
    d->bIsCategory = rTask.d.bIsCategory;
    d->bIsModified = rTask.d.bIsModified;
    // The articulation record has no no-children field to take the task's.
    return new LUMTRAKArtic(rTarget, rTarget.NextRecordIdArtic(), *d);
}
