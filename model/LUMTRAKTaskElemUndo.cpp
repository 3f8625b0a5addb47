// The undo buffers of a task for the values the elements hold for it.
#include <cstring>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKHierarchy.h"
#include "model/LUMTRAKTask.h"

namespace {

// One value per element in list order, W bytes each, little-endian.
template <size_t W, class Elem>
void SaveWords(const std::vector<Elem*>& v, uint32_t uTaskId, uint8_t*& pBuffer, size_t& iBufferSize)
{
    // Three elements at W = 4 give 12 bytes. The restore compares against this same product.
    iBufferSize = v.size() * W;
    // An empty list reports size 0 but still gets a one-byte buffer, so the caller frees it in the
    // same way as any other.
    pBuffer = new uint8_t[iBufferSize ? iBufferSize : 1];
    for (size_t i = 0; i < v.size(); i++) {
        uint32_t w = static_cast<uint32_t>(v[i]->Find(uTaskId)->ValueRaw());
        // Copies the first W bytes of w, which are its low bytes on a little-endian machine. The
        // value 3 becomes 03 with W = 1 and 03 00 00 00 with W = 4; in the second case element 2
        // starts at byte 8.
        std::memcpy(pBuffer + i * W, &w, W);
    }
}

// Checks the size first so nothing changes on a stale buffer; with bAdd each
// element first makes the task's entry.
template <size_t W, class Elem>
void RestoreWords(const std::vector<Elem*>& v, const LUMTRAKTask& rTask, const uint8_t* pBuffer, size_t iBufferSize,
                  bool bAdd, const TCHAR* pLocation, const TCHAR* pSizeError, const TCHAR* pMissingError)
{
    // Catches a list that has grown or shrunk since the save. A list of equal length in another
    // order passes, so the order has to be kept by the callers.
    if (iBufferSize != v.size() * W)
        throw new QLXFatalError(pLocation, TEXT("%s"), pSizeError);
    for (size_t i = 0; i < v.size(); i++) {
        // Must come before the lookup below, which would otherwise find no entry for a task that
        // is new to the element.
        if (bAdd)
            v[i]->Add(rTask);
        auto* p = v[i]->mapRef.Find(rTask.Id());
        // Reached per element, so the elements before this one already have their values back when
        // it throws. The error is thrown as a pointer and has to be caught as one.
        if (!p)
            throw new QLXFatalError(pLocation, TEXT("%s"), pMissingError);
        // Cleared first because the copy fills only W bytes; with W = 1 the upper three would
        // otherwise be undefined.
        uint32_t w = 0;
        std::memcpy(&w, pBuffer + i * W, W);
        p->ValueSetRaw(w);
    }
}

} // namespace

// Each Save and Restore pair below names the same element list and the same width. Changing the
// width in only one of them makes the size check fail for any list that is not empty.
void LUMTRAKTask::CurrRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    SaveWords<1>(rCourse.vCurrElems, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::CurrRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd)
{
    RestoreWords<1>(rCourse.vCurrElems, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::CurrRefRestore()"),
                    TEXT("iBufferSize!=pCourse->vCurrElems.size()"), TEXT("pCurrRef==NULL"));
}

void LUMTRAKTask::ArticRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    SaveWords<1>(rCourse.vArtics, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::ArticRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize,
                                  bool bAdd)
{
    // The method name and both texts go into the error only; the size test itself is the element
    // count times the width in the template argument.
    RestoreWords<1>(rCourse.vArtics, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::ArticRefRestore()"),
                    TEXT("iBufferSize!=pCourse->vArtics.size() * sizeof(LUMTRAKAssess::ASSESSREF)"),
                    TEXT("pArticRef==NULL"));
}

void LUMTRAKTask::AsgnRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    // Assignment values take a full 32-bit word, so five elements give a 20-byte buffer.
    SaveWords<4>(rCourse.vAsgnElems, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::AsgnRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd)
{
    RestoreWords<4>(rCourse.vAsgnElems, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::AsgnRefRestore()"),
                    TEXT("iBufferSize!=pCourse->vAsgnElems.size() * sizeof(LUMTRAKAsgnRef::ASGNREF)"),
                    TEXT("pAsgnRef==NULL"));
}

void LUMTRAKTask::RuleRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    SaveWords<4>(rCourse.vRuleElems, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::RuleRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd)
{
    // Rules use four bytes like assignments, so their buffers would pass each other's size check
    // when the lists are equally long; the caller has to keep them apart.
    RestoreWords<4>(rCourse.vRuleElems, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::RuleRefRestore()"),
                    TEXT("iBufferSize!=pCourse->vRuleElems.size() * sizeof(LUMTRAKRuleRef::RULEREF)"),
                    TEXT("pRuleRef==NULL"));
}

void LUMTRAKTask::GapRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    SaveWords<1>(rCourse.vGapElems, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::GapRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd)
{
    // The course is not const here because the elements' entries are written, and with bAdd
    // created, while the task itself is only read for its id.
    RestoreWords<1>(rCourse.vGapElems, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::GapRefRestore()"),
                    TEXT("iBufferSize!=pCourse->vGapElems.size()"), TEXT("pGapRef==NULL"));
}

void LUMTRAKTask::GridRefSave(const LUMTRAKCourseContent& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    SaveWords<1>(rCourse.vGridElems, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::GridRefRestore(LUMTRAKCourseContent& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd)
{
    RestoreWords<1>(rCourse.vGridElems, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::GridRefRestore()"),
                    TEXT("iBufferSize!=pCourse->vGridElems.size()"), TEXT("pGridRef==NULL"));
}
