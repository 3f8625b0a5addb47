/*
 * Marks the curriculum elements that are identical to tasks of the same course, and writes a
 * diagnostic list of articulation items with their parents. CreateIdentityCrossWalk steps an
 * IdentityPath through the tasks and, for a task item, a second one through the elements from
 * iFirst on; where category, heading and item agree, it sets a bit in the element's reference for
 * that task. DumpArticParents is independent of this and changes nothing in the course.
 */
#include <algorithm>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKTask.h"

namespace {

// The category and heading above a record; the levels without children are
// remembered only so that they end what they stand above.
template <class T>
struct IdentityPath {
    const T* pCategory = nullptr;
    const T* pHeading = nullptr;

    // True for an item.
    bool Step(const T* p)
    {
        if (p->IsCategory()) {
            // A category without children leaves no category in force, so items that follow it
            // directly match nothing until an ordinary category comes.
            pCategory = p->NoChildren() ? nullptr : p;
            pHeading = nullptr;
        } else if (p->IsHeading()) {
            pHeading = p->NoChildren() ? nullptr : p;
        } else {
            return true;
        }
        return false;
    }
};

// Both sides must be present. Items lacking a category or a heading therefore get no mark, unlike
// in the gap and grid cross-walks, where two missing levels agree.
bool Same(const LUMTRAKCurrElem* pElem, const LUMTRAKTask* pTask)
{
    return pElem && pTask && pElem->IsSameAsTask(*pTask);
}

// Closes the progress window however the walk ends.
struct ProgressClose {
    ~ProgressClose() { QLXFileProgressClose(); }
};

} // namespace

void LUMTRAKCourse::CreateIdentityCrossWalk(size_t iFirst)
{
    static const TCHAR* const kLocation = TEXT("LUMTRAKCourse::CreateIdentityCrossWalk2()");
    QLXFileProgressTitle(TEXT("Merge Tasks as Framework References ..."));
    ProgressClose close;
    IdentityPath<LUMTRAKTask> tp;
    const int iCount = static_cast<int>(vTasks.size());
    for (int i = 0; i < iCount; i++) {
        const LUMTRAKTask* t = vTasks[i];
        QLXFileProgressStep(i, iCount, TEXT("%s"), QLXStringFromW(t->Description()).c_str());
        if (!tp.Step(t))
            continue;
        IdentityPath<LUMTRAKCurrElem> ep;
        // Elements before iFirst are not stepped over either, so an item counts as having a
        // category only if that category lies at or after iFirst.
        for (size_t k = iFirst; k < vCurrElems.size(); k++) {
            LUMTRAKCurrElem* e = vCurrElems[k];
            if (!ep.Step(e))
                continue;
            if (!Same(ep.pCategory, tp.pCategory) || !Same(ep.pHeading, tp.pHeading) || !Same(e, t))
                continue;
            LUMTRAKCurrRef* pRef = nullptr;
            // An error from the lookup is logged quietly and leaves pRef null, which then ends the
            // walk with the fatal error below.
            try {
                pRef = e->CurrRef(t->Id());
            } catch (QLXError* p) {
                QLXErrorLogQuiet(p);
            }
            if (!pRef)
                throw new QLXFatalError(kLocation, TEXT("pRef==NULL"));
            // Or-ing keeps the bits already there: 1 becomes 5, and a second run leaves it at 5.
            pRef->ValueSet(pRef->Value() | 4);
        }
    }
}

void LUMTRAKCourse::DumpArticParents() const
{
    QLXWinFile file;
    // The name is relative, so the file lands in the current directory and replaces an earlier
    // one.
    file.Open(TEXT("artic.txt"), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    file.WriteUnicodeBOM();
    for (size_t i = 0; i < vArtics.size(); i++) {
        const LUMTRAKArtic* a = vArtics[i];
        const std::wstring tId = a->d.tId.Get(), tDescription = a->d.tDescription.Get();
        // Sized to the texts: two long descriptions would not fit a fixed buffer.
        size_t n = 128 + tId.size() + tDescription.size();
        std::wstring tLine;
        if (!a->pParent) {
            tLine = QLXStringFormatW(n, L"%d (%s) %s: %s -> NULL\r\n", static_cast<int>(i), a->TypeCode(), tId.c_str(),
                                     tDescription.c_str());
        } else {
            // The parent is searched for by address before it is used; a pointer that is not in
            // vArtics is reported without being followed.
            auto it = std::find(vArtics.begin(), vArtics.end(), a->pParent);
            if (it == vArtics.end()) {
                tLine = QLXStringFormatW(n, L"%d (%s) %s: %s -> ? Bad Ptr ?\r\n", static_cast<int>(i), a->TypeCode(),
                                         tId.c_str(), tDescription.c_str());
            } else {
                const LUMTRAKArtic* p = *it;
                const std::wstring tParentId = p->d.tId.Get(), tParentDescription = p->d.tDescription.Get();
                n += tParentId.size() + tParentDescription.size();
                tLine = QLXStringFormatW(n, L"%d (%s) %s: %s -> %d %s: %s\r\n", static_cast<int>(i), a->TypeCode(),
                                         tId.c_str(), tDescription.c_str(), static_cast<int>(it - vArtics.begin()),
                                         tParentId.c_str(), tParentDescription.c_str());
            }
        }
        // The count is in bytes and leaves out the terminator.
        file.Write(tLine.data(), static_cast<DWORD>(tLine.size() * sizeof(wchar_t)));
    }
    file.Close();
}
