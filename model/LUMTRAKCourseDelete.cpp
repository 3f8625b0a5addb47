/*
 * Takes records out of a LUMTRAKCourse, moves its file aside and builds the gap and grid
 * cross-walks. The Delete overloads format their error texts first and hand them to Unlink, which
 * removes the record from vRecords, its typed vector and setIds but does not free it, so the
 * caller still owns the object. Deleting a task or an assignment element then goes on to the
 * records that hold values for it. Both cross-walks run through CrossWalk, which keeps an
 * OutlinePath for tasks and elements while stepping in vector order, so that order carries
 * meaning.
 */
#include <algorithm>
#include <memory>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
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

// Finds p by address, not by content, first in vRecords and then in the typed list; a record
// missing from either raises a fatal error with the text prepared for that list. The object must
// still be alive, because its uRecordId is read at the end to release the id.
template <class T>
void LUMTRAKCourse::Unlink(T* p, std::vector<T*>& rList, const QLXString& tFirst, const QLXString& tSecond,
                           const TCHAR* pLocation)
{
    auto it = std::find(vRecords.begin(), vRecords.end(), static_cast<LUMTRAKRecord*>(p));
    if (it == vRecords.end())
        throw new QLXFatalError(pLocation, TEXT("%s"), tFirst.c_str());
    // From here on jt is looked up separately, since a record's position in vRecords says nothing
    // about its position in the typed list.
    vRecords.erase(it);
    auto jt = std::find(rList.begin(), rList.end(), p);
    if (jt == rList.end())
        throw new QLXFatalError(pLocation, TEXT("%s"), tSecond.c_str());
    rList.erase(jt);
    setIds.erase(p->d.uRecordId);
}

namespace {
const TCHAR* const kDelete = TEXT("LUMTRAKCourse::Delete()");

// The buffer grows with the record's text; the extra 128 characters hold the fixed wording, which
// takes about fifty in the longest message here.
QLXString Text(const TCHAR* pFormat, const std::wstring& t)
{
    return QLXStringFormat(t.size() + 128, pFormat, QLXStringFromW(t).c_str());
}
} // namespace

void LUMTRAKCourse::Delete(LUMTRAKStudent* p)
{
    const std::wstring t = p->d.tName.Get();
    Unlink(p, vStudents, Text(TEXT("Unable to find student in vRecords: %s"), t),
           Text(TEXT("Unable to find student in vStudents: %s"), t), kDelete);
}

void LUMTRAKCourse::Delete(LUMTRAKStudSet* p)
{
    const std::wstring t = p->d.tCourseId.Get();
    const int y = p->d.iAcadYear;
    Unlink(p, vStudSets, QLXStringFormat(256, TEXT("Unable to find StudSet in vRecords: %s, %d"), QLXStringFromW(t).c_str(), y),
           QLXStringFormat(256, TEXT("Unable to find StudSet in vStudSets: %s, %d"), QLXStringFromW(t).c_str(), y), kDelete);
}

void LUMTRAKCourse::Delete(LUMTRAKTaskMapItem* p)
{
    const auto& s = p->d.Source;
    const std::wstring t = s.tDescription.Get();
    Unlink(p, vTaskMapItems,
           QLXStringFormat(t.size() + 128, TEXT("Unable to find TaskMapItem in vRecords: %d.%d.%d %s"),
                           s.bIsCategory, s.bHeading, s.bNoChildren, QLXStringFromW(t).c_str()),
           QLXStringFormat(t.size() + 128, TEXT("Unable to find TaskMapItem in vTaskMapItems: %d.%d.%d, %s"),
                           s.bIsCategory, s.bHeading, s.bNoChildren, QLXStringFromW(t).c_str()),
           TEXT("LUMTRAKCourse::Delete(LUMTRAKTaskMapItem*)"));
}

void LUMTRAKCourse::Delete(LUMTRAKSeg* p)
{
    const std::wstring t = p->d.tName.Get();
    Unlink(p, vSegs, Text(TEXT("Unable to find seg in vRecords: %s"), t), Text(TEXT("Unable to find seg in vSegs: %s"), t),
           kDelete);
}

void LUMTRAKCourse::Delete(LUMTRAKTrain* p)
{
    const std::wstring t = p->d.tName.Get();
    Unlink(p, vTrains, Text(TEXT("Unable to find train in vRecords: %s"), t),
           Text(TEXT("Unable to find train in vTrains: %s"), t), kDelete);
}

void LUMTRAKCourse::Delete(LUMTRAKTask* p)
{
    const std::wstring t = p->Description();
    // Unlinking comes first, so a task that is not registered throws before other records have
    // been touched. Afterwards the owners of per-task values are handed the task itself, which is
    // why the caller may free p only once this method has returned.
    Unlink(p, vTasks, Text(TEXT("Unable to find task in vRecords: %s"), t),
           Text(TEXT("Unable to find task in vTasks: %s"), t), kDelete);
    auto each = [&](auto& v) {
        for (auto* e : v)
            e->Delete(*p);
    };
    each(vStudents);
    each(vCurrElems);
    each(vGridElems);
    each(vSegs);
    each(vTrains);
    each(vArtics);
    each(vAsgnElems);
    each(vRuleElems);
    each(vGapElems);
}

void LUMTRAKCourse::Delete(LUMTRAKCurrElem* p)
{
    const std::wstring t = p->d.tDescription.Get();
    Unlink(p, vCurrElems, Text(TEXT("Unable to find curriculum element in vRecords: %s"), t),
           Text(TEXT("Unable to find curriculum element in vCurrElems: %s"), t), kDelete);
}

void LUMTRAKCourse::Delete(LUMTRAKAsgnElem* p)
{
    const std::wstring t = p->d.tDescription.Get();
    Unlink(p, vAsgnElems, Text(TEXT("Unable to find assignment element in vRecords: %s"), t),
           Text(TEXT("Unable to find assignment element in vAsgnElems: %s"), t), kDelete);
    // Grades are found by the element's Id(), so they have to be removed while p can still be
    // asked for it.
    for (auto* s : vStudents)
        s->DeleteGrade(p->Id());
}

void LUMTRAKCourse::Delete(LUMTRAKRuleElem* p)
{
    const std::wstring e = p->d.tExpr.Get(), c = p->d.tCatExpr.Get();
    const size_t n = e.size() + c.size() + 128;
    Unlink(p, vRuleElems,
           QLXStringFormat(n, TEXT("Unable to find rule element in vRecords: %d.%s, %d.%s"),
                           static_cast<int>(p->d.uType), QLXStringFromW(e).c_str(), static_cast<int>(p->d.uCatType), QLXStringFromW(c).c_str()),
           QLXStringFormat(n, TEXT("Unable to find rule element in vRuleElems: %d.%s, %d.%s"),
                           static_cast<int>(p->d.uType), QLXStringFromW(e).c_str(), static_cast<int>(p->d.uCatType), QLXStringFromW(c).c_str()),
           kDelete);
}

void LUMTRAKCourse::Delete(LUMTRAKGapElem* p)
{
    const std::wstring t = p->d.tDescription.Get();
    Unlink(p, vGapElems, Text(TEXT("Unable to find gap element in vRecords: %s"), t),
           Text(TEXT("Unable to find gap element in vGapElems: %s"), t), kDelete);
}

void LUMTRAKCourse::Delete(LUMTRAKGridElem* p)
{
    const std::wstring t = p->d.tDescription.Get();
    Unlink(p, vGridElems, Text(TEXT("Unable to find grid element in vRecords: %s"), t),
           Text(TEXT("Unable to find grid element in vGridElems: %s"), t), kDelete);
}

void LUMTRAKCourse::Delete(LUMTRAKArtic* p)
{
    const std::wstring t = p->d.tId.Get();
    Unlink(p, vArtics, Text(TEXT("Unable to find articulation in vRecords: %s"), t),
           Text(TEXT("Unable to find articulation in vArtics: %s"), t), kDelete);
}

void LUMTRAKCourse::DeleteTaskMapItems()
{
    // Delete takes the front entry out of the vector, which is what ends the loop. The pointer is
    // fetched beforehand and freed last, because Delete still reads the item's text and record id.
    while (!vTaskMapItems.empty()) {
        LUMTRAKTaskMapItem* p = vTaskMapItems.front();
        Delete(p);
        delete p;
    }
}

void LUMTRAKCourse::DeleteCourseFile()
{
    // Nothing is erased here: the move pairs the course path with the same base name plus a
    // numbered extension. Trimming comes last, so it runs when the move has already been made.
    const QLXString tBase = QLXWinFile::RemoveExtension(sPath.c_str());
    QLXWinFile::Move((tBase + NextNumberedExtension(tBase.c_str())).c_str(), sPath.c_str());
    TrimBackupFiles();
}

namespace {

// The outline above a record as the cross-walks compare it.
struct OutlinePath {
    // These point at text inside the records, so a path is valid only while the records it was
    // stepped over exist.
    const LUMTRAKWText<2048>* pCategoryNoChildren = nullptr;
    const LUMTRAKWText<2048>* pCategory = nullptr;
    const LUMTRAKWText<2048>* pHeadingNoChildren = nullptr;
    const LUMTRAKWText<2048>* pHeading = nullptr;
    const LUMTRAKWText<2048>* pSubHeading = nullptr;

    // True for an item, which the caller matches.
    bool Step(bool bCategory, bool bHeading, bool bNoChildren, const LUMTRAKWText<2048>* pText, bool bSubHeadings)
    {
        // The combined tests stand before the plain ones; otherwise a category without children
        // would be taken for an ordinary one. It starts a new path, while an ordinary category
        // below keeps pCategoryNoChildren and clears just the heading levels.
        if (bCategory && bNoChildren) {
            *this = OutlinePath();
            pCategoryNoChildren = pText;
        } else if (bCategory) {
            pCategory = pText;
            pHeadingNoChildren = pHeading = pSubHeading = nullptr;
        } else if (bHeading && bNoChildren) {
            pHeadingNoChildren = pText;
            pHeading = pSubHeading = nullptr;
        } else if (bHeading) {
            pHeading = pText;
            pSubHeading = nullptr;
        } else if (bSubHeadings && bNoChildren) {
            // With bSubHeadings false, a record that has neither a category nor a heading flag is
            // an item even when bNoChildren is set.
            pSubHeading = pText;
        } else {
            return true;
        }
        return false;
    }
};

bool TextMatch(const LUMTRAKWText<2048>* a, const LUMTRAKWText<2048>* b)
{
    // Two missing levels match, a missing and a present one do not.
    if (!a || !b)
        return !a && !b;
    const std::wstring ta = a->Get(), tb = b->Get();
    // Case is ignored under the invariant locale, so the result does not depend on the user's
    // regional settings. A failed comparison returns 0 and counts as different.
    return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, ta.c_str(), static_cast<int>(ta.size()), tb.c_str(),
                            static_cast<int>(tb.size())) == CSTR_EQUAL;
}

// A gap heading stands for a task category, a gap sub-heading for a task
// heading without children and a gap item for a task heading.
template <class E>
void CrossWalk(const std::vector<LUMTRAKTask*>& vTasks, const std::vector<E*>& vElems, const TCHAR* pMissing,
               const TCHAR* pLocation)
{
    OutlinePath tp;
    for (auto* t : vTasks) {
        if (!tp.Step(t->d.bIsCategory != 0, t->d.bHeading != 0, t->d.bNoChildren != 0, &t->d.tDescription, false))
            continue;
        OutlinePath ep;
        for (auto* e : vElems) {
            if (!ep.Step(e->d.bIsCategory != 0, e->d.bIsHeading != 0, e->d.bNoChildren != 0, &e->d.tDescription, true))
                continue;
            // Levels are compared one step apart. A task under category A, childless heading B and
            // heading C matches the element C that stands under heading A and sub-heading B. A
            // task without a heading matches nothing, because the element's own text is present.
            // Element categories take no part.
            if (!TextMatch(tp.pCategory, ep.pHeading) || !TextMatch(tp.pHeadingNoChildren, ep.pSubHeading) ||
                !TextMatch(tp.pHeading, &e->d.tDescription))
                continue;
            auto* pRef = e->mapRef.Find(t->Id());
            if (!pRef)
                throw new QLXFatalError(pLocation, TEXT("%s"), pMissing);
            // The search goes on after a hit, so several equal elements are all marked for the
            // task.
            pRef->ValueSet(1);
        }
    }
}

} // namespace

void LUMTRAKCourse::CreateGapCrossWalk()
{
    CrossWalk(vTasks, vGapElems, TEXT("pGapRef==NULL"), TEXT("LUMTRAKCourse::CreateGapCrossWalk2()"));
}

void LUMTRAKCourse::CreateGridCrossWalk()
{
    CrossWalk(vTasks, vGridElems, TEXT("pGridRef==NULL"), TEXT("LUMTRAKCourse::CreateGridCrossWalk2()"));
}
