/*
 * Buffers the nonzero values that tie one record of a course to others, and writes them back onto
 * records matched by place instead of by pointer. On the task side the course's lists are walked
 * kind by kind for one task; on the element side one element is asked for its value for each task.
 * Either way a buffered partner becomes a CrossWalkImageType in vItems and its raw value goes to
 * the same index of vValues, so the two vectors must grow and shrink together. Copy and Cut empty
 * the buffer first; Paste only reads it.
 */
#include "model/CrossWalkImage.h"

#include <memory>
#include <type_traits>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"

QLXSemaphore& CrossWalkImageRequestSemaphore()
{
    // Created by the first call and not at load time, so the name exists only once somebody has
    // called this function.
    static QLXSemaphore s(TEXT("Quillfeather Software LUMTRAK.Request"));
    return s;
}

namespace {

template <class T>
void Require(const T* p, const TCHAR* pLocation, const TCHAR* pCondition)
{
    // The error is thrown as a pointer, so a handler has to catch it by pointer. The condition
    // goes through "%s" so that a percent sign in it is never read as a format.
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("%s"), pCondition);
}

const TCHAR* const kCopy = TEXT("CrossWalkImage::Copy()");
const TCHAR* const kCut = TEXT("CrossWalkImage::Cut()");
const TCHAR* const kDeleteLocation = TEXT("CrossWalkImage::Delete()");
const TCHAR* const kPaste = TEXT("CrossWalkImage::Paste()");

// The course is tested before the record, so when both are null the error names the course.
template <class T>
LUMTRAKCourse& Checked(LUMTRAKCourse* pCourse, const T* p, const TCHAR* pLocation)
{
    Require(pCourse, pLocation, TEXT("pCourse==NULL"));
    Require(p, pLocation, TEXT("pRecord==NULL"));
    return *pCourse;
}

// The value a record holds for a task; a missing one throws the owner's error.
template <class R>
auto* ValueOf(const R* p, uint32_t uTaskId)
{
    // Callers use the result without a null test; they depend on the owner throwing for an unknown
    // task.
    if constexpr (std::is_base_of_v<LUMTRAKTaskLevels, R>)
        return p->Assess(uTaskId);
    else
        return p->Find(uTaskId);
}

// Whether a record of the course stands where the buffered copy stood.
template <class R>
bool Counterpart(const R* pRecord, const R* pCopy)
{
    // The path test is asked from both sides, so a pair matches only when each record accepts the
    // other.
    if constexpr (std::is_base_of_v<LUMTRAKTaskLevels, R>)
        return pRecord->IsEqualSafe(pCopy);
    else
        return pCopy->IsSamePath(pRecord) && pRecord->IsSamePath(pCopy);
}

// The value as a paste may store it: without the flag and modified bits.
template <class V>
void SetIfZero(V* pValue, uint32_t uWord)
{
    // Because a nonzero value stays, the first buffered item that sets a target wins over later
    // items that match the same target.
    if (pValue->Value() == 0)
        pValue->ValueSet(uWord & V::ValueMask);
}

// A value of an assignment set by its rules stays when the element's values are cleared.
template <class V>
bool KeepsOnClear(const V* pValue)
{
    // Only assignment values carry this exception; for other value classes the answer is fixed at
    // compile time and they are cleared.
    if constexpr (std::is_same_v<V, LUMTRAKAsgnRef>)
        return pValue->Flag();
    else
        return false;
}

// The kind in rItem must belong to E, since Copy<E>() casts without a check. The loop does not
// stop at the first match: when several elements stand in the same place, each of them that still
// holds 0 gets the value.
template <class E>
void PasteKind(const std::vector<E*>& vElems, const CrossWalkImageType& rItem, uint32_t uTaskId, uint32_t uWord)
{
    const E* pCopy = rItem.Copy<E>();
    for (E* e : vElems)
        if (Counterpart(e, pCopy))
            SetIfZero(ValueOf(e, uTaskId), uWord);
}

} // namespace

// Fills the item and then climbs: a parent gets an item of its own, whose constructor comes back
// here for the next ancestor until a null parent ends the chain. A record two levels below the top
// thus yields three linked items. Record classes without a pParent member skip the climb at
// compile time.
template <class T>
void CrossWalkImageType::Build(const LUMTRAKRecordCourse& rCourse, T* p, uint32_t uType, LUMTRAKRecord* pCopy)
{
    eType = uType;
    ItemOrig = p;
    ItemCopy = pCopy;
    if constexpr (requires { p->pParent; }) {
        if (p->pParent != nullptr) {
            try {
                pParent = new CrossWalkImageType(rCourse, p->pParent);
            } catch (...) {
                // The destructor does not run for an object whose constructor throws, so the copy
                // made for this level must be released here.
                delete ItemCopy;
                throw;
            }
            // Points the copy at its parent's copy instead of the live parent, so that a path
            // comparison climbs through buffered records only.
            static_cast<T*>(ItemCopy)->pParent = pParent->Copy<T>();
        }
    }
}

// The constructors differ in the kind they record and the clone call they use. The clone is made
// before Build is entered, so if cloning throws, this item owns nothing yet.
CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKTask* p)
{
    Build(rCourse, p, TypeTask, p->Clone());
}

CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKArtic* p)
{
    Build(rCourse, p, TypeArtic, p->CloneWithoutRefs(rCourse));
}

CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKAsgnElem* p)
{
    Build(rCourse, p, TypeAsgn, p->CloneWithoutRefs(rCourse));
}

CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKCurrElem* p)
{
    Build(rCourse, p, TypeCurr, p->CloneWithoutRefs(rCourse));
}

CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKGapElem* p)
{
    Build(rCourse, p, TypeGap, p->CloneWithoutRefs(rCourse));
}

CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKGridElem* p)
{
    Build(rCourse, p, TypeGrid, p->CloneWithoutRefs(rCourse));
}

CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKRuleElem* p)
{
    Build(rCourse, p, TypeRule, p->CloneWithoutRefs(rCourse));
}

CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKSeg* p)
{
    Build(rCourse, p, TypeSeg, p->CloneBare(rCourse));
}

CrossWalkImageType::CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKTrain* p)
{
    Build(rCourse, p, TypeTrain, p->CloneBare(rCourse));
}

CrossWalkImageType::~CrossWalkImageType()
{
    static const TCHAR kLocation[] = TEXT("CrossWalkImageType::~CrossWalkImageType()");
    switch (eType) {
    case TypeArtic:
    case TypeAsgn:
    case TypeCurr:
    case TypeGap:
    case TypeGrid:
    case TypeRule:
    case TypeSeg:
    case TypeTask:
    case TypeTrain:
        break;
    // Each constructor sets a real kind through Build, so this case needs the public eType to have
    // been changed from outside. It is logged and not thrown, because an exception leaving a
    // destructor ends the program.
    case TypeNone:
        if (ItemOrig != nullptr)
            QLXErrorLogQuiet(kLocation, TEXT("ItemOrig.pUnknown!=NULL"));
        if (ItemCopy != nullptr)
            QLXErrorLogQuiet(kLocation, TEXT("ItemCopy.pUnknown!=NULL"));
        break;
    default:
        QLXErrorLogQuiet(kLocation, TEXT("Illegal Type: %d"), static_cast<int>(eType));
        break;
    }
    // The original belongs to the course and is only forgotten. The copy goes before pParent
    // because its parent link points into the record that pParent owns.
    ItemOrig = nullptr;
    // Every copy is a record with a virtual destructor, so it goes whatever the kind says.
    delete ItemCopy;
    delete pParent;
}

const CrossWalkImage::Titles CrossWalkImage::kTitles[4] = {
    {CrossWalkImageType::TypeTask, L"Task to Standards Cross Walk", L"Task to Standards Cross Walk"},
    {CrossWalkImageType::TypeCurr, L"Academic Standard to Task Cross Walk", L"Academic Standard to Task(s) Cross Walk"},
    {CrossWalkImageType::TypeAsgn, L"Assignment to Task Cross Walk", L"Assignment to Task(s) Cross Walk"},
    {CrossWalkImageType::TypeArtic, L"Articulation Standard to Task Cross Walk",
     L"Articulation Standard to Task(s) Cross Walk"},
};

// Kinds outside the table, such as TypeGap, get an empty title and not a null pointer, so the
// result can go straight to the constructor.
const wchar_t* CrossWalkImage::TitleFor(uint32_t eType, bool bCut) noexcept
{
    for (const Titles& r : kTitles)
        if (r.eType == eType)
            return bCut ? r.pCut : r.pCopy;
    return L"";
}

// A std::wstring must not be built from a null pointer, hence the replacement by an empty text.
CrossWalkImage::CrossWalkImage(const wchar_t* pTitle) : tTitle(pTitle != nullptr ? pTitle : L"") {}

CrossWalkImage::~CrossWalkImage()
{
    Clear();
}

void CrossWalkImage::Clear() noexcept
{
    // Each pointer is dropped after its delete because Clear runs again on the next Copy or Cut
    // and once more from the destructor.
    delete pSource;
    pSource = nullptr;
    for (CrossWalkImageType* p : vItems)
        delete p;
    vItems.clear();
    vValues.clear();
}

namespace {

// Task side, one kind: the nonzero values the kind's records hold for the task.
template <class E>
void CollectKind(CrossWalkImage& rImage, const LUMTRAKRecordCourse& rCourse, const std::vector<E*>& vElems,
                 uint32_t uTaskId, bool bCut)
{
    for (E* e : vElems) {
        // Zero means no tie, so such elements take no room in the buffer and a later paste never
        // meets a zero word.
        auto* pValue = ValueOf(e, uTaskId);
        if (pValue->Value() == 0)
            continue;
        // The item is built and stored before a cut zeroes the value, so if cloning throws, this
        // element still holds its value.
        auto pItem = std::make_unique<CrossWalkImageType>(rCourse, e);
        // The raw word is kept with its extra bits; SetIfZero masks them off when pasting.
        rImage.vValues.push_back(pValue->ValueRaw());
        rImage.vItems.push_back(pItem.release());
        if (bCut)
            pValue->ValueSet(0);
    }
}

template <class E>
void ClearKind(const std::vector<E*>& vElems, uint32_t uTaskId)
{
    for (E* e : vElems) {
        auto* pValue = ValueOf(e, uTaskId);
        if (pValue->Value() != 0)
            pValue->ValueSet(0);
    }
}

// Visits the course's lists kind by kind in clipboard order, those in the mask only.
template <class F>
void EachKind(LUMTRAKCourse& c, uint32_t uMask, F f)
{
    // The order of these tests becomes the order of vItems. The lists have different element
    // types, so f must be generic. A mask bit without a list here, such as TypeTask, has no
    // effect, and 0xFFBF lacks bit 64, which leaves out the segments.
    if (uMask & CrossWalkImageType::TypeArtic)
        f(c.vArtics);
    if (uMask & CrossWalkImageType::TypeAsgn)
        f(c.vAsgnElems);
    if (uMask & CrossWalkImageType::TypeCurr)
        f(c.vCurrElems);
    if (uMask & CrossWalkImageType::TypeGap)
        f(c.vGapElems);
    if (uMask & CrossWalkImageType::TypeGrid)
        f(c.vGridElems);
    if (uMask & CrossWalkImageType::TypeRule)
        f(c.vRuleElems);
    if (uMask & CrossWalkImageType::TypeSeg)
        f(c.vSegs);
    if (uMask & CrossWalkImageType::TypeTrain)
        f(c.vTrains);
}

} // namespace

void CrossWalkImage::TaskCollect(LUMTRAKCourse& rCourse, LUMTRAKTask& rTask, uint32_t uMask, bool bCut)
{
    Clear();
    pSource = new CrossWalkImageType(rCourse, &rTask);
    EachKind(rCourse, uMask, [&](auto& v) { CollectKind(*this, rCourse, v, rTask.Id(), bCut); });
}

void CrossWalkImage::Copy(LUMTRAKCourse* pCourse, LUMTRAKTask* pTask, uint32_t uMask)
{
    Checked(pCourse, pTask, kCopy);
    TaskCollect(*pCourse, *pTask, uMask, false);
}

void CrossWalkImage::Cut(LUMTRAKCourse* pCourse, LUMTRAKTask* pTask, uint32_t uMask)
{
    Checked(pCourse, pTask, kCut);
    TaskCollect(*pCourse, *pTask, uMask, true);
}

// Clears the values in the course without touching the buffer, so an earlier Copy or Cut can still
// be pasted afterwards.
void CrossWalkImage::Delete(LUMTRAKCourse* pCourse, LUMTRAKTask* pTask, uint32_t uMask)
{
    Checked(pCourse, pTask, kDeleteLocation);
    EachKind(*pCourse, uMask, [&](auto& v) { ClearKind(v, pTask->Id()); });
}

// Matches each buffered element against the course's present list of its kind and sets the value
// under the id of pTask, which need not be the task copied from.
void CrossWalkImage::Paste(LUMTRAKCourse* pCourse, LUMTRAKTask* pTask, uint32_t uMask)
{
    LUMTRAKCourse& c = Checked(pCourse, pTask, kPaste);
    const uint32_t uTaskId = pTask->Id();
    for (size_t i = 0; i < vItems.size(); ++i) {
        const CrossWalkImageType& r = *vItems[i];
        // The mask is applied again here, as the buffer may have been filled with a wider one: a
        // segment taken with 0xFFFF gives 64 & 0xFFBF = 0 and is skipped.
        if ((r.eType & uMask) == 0)
            continue;
        const uint32_t uWord = vValues[i];
        // Each case has to pair the kind with the list of the same class, because PasteKind casts
        // the copy to the list's element class.
        switch (r.eType) {
        case CrossWalkImageType::TypeArtic:
            PasteKind(c.vArtics, r, uTaskId, uWord);
            break;
        case CrossWalkImageType::TypeAsgn:
            PasteKind(c.vAsgnElems, r, uTaskId, uWord);
            break;
        case CrossWalkImageType::TypeCurr:
            PasteKind(c.vCurrElems, r, uTaskId, uWord);
            break;
        case CrossWalkImageType::TypeGap:
            PasteKind(c.vGapElems, r, uTaskId, uWord);
            break;
        case CrossWalkImageType::TypeGrid:
            PasteKind(c.vGridElems, r, uTaskId, uWord);
            break;
        case CrossWalkImageType::TypeRule:
            PasteKind(c.vRuleElems, r, uTaskId, uWord);
            break;
        case CrossWalkImageType::TypeSeg:
            PasteKind(c.vSegs, r, uTaskId, uWord);
            break;
        case CrossWalkImageType::TypeTrain:
            PasteKind(c.vTrains, r, uTaskId, uWord);
            break;
        default:
            // Tasks of an element's clipboard: nothing on a task to paste them into.
            break;
        }
    }
}

template <class E>
void CrossWalkImage::ElemCollect(LUMTRAKCourse& rCourse, E& rElem, bool bCut)
{
    Clear();
    pSource = new CrossWalkImageType(rCourse, &rElem);
    for (LUMTRAKTask* t : rCourse.vTasks) {
        auto* pValue = rElem.Find(t->Id());
        if (pValue->Value() == 0)
            continue;
        auto pItem = std::make_unique<CrossWalkImageType>(rCourse, t);
        vValues.push_back(pValue->ValueRaw());
        vItems.push_back(pItem.release());
        // A value that KeepsOnClear protects is still buffered, so a cut may take more values than
        // it clears.
        if (bCut && !KeepsOnClear(pValue))
            pValue->ValueSet(0);
    }
}

// Looks at the tasks in vItems and never at pSource, so whether source and target are of the same
// kind is for the caller to settle.
template <class E>
void CrossWalkImage::ElemPaste(LUMTRAKCourse& rCourse, E& rElem)
{
    for (size_t i = 0; i < vItems.size(); ++i) {
        const CrossWalkImageType& r = *vItems[i];
        // A buffer filled from a task holds no task items, so pasting it onto an element changes
        // nothing.
        if (r.eType != CrossWalkImageType::TypeTask)
            continue;
        const LUMTRAKTask* pCopy = r.Copy<LUMTRAKTask>();
        for (LUMTRAKTask* t : rCourse.vTasks)
            if (Counterpart(t, pCopy))
                SetIfZero(rElem.Find(t->Id()), vValues[i]);
    }
}

namespace {
template <class E>
void ElemClear(LUMTRAKCourse& rCourse, E& rElem)
{
    for (LUMTRAKTask* t : rCourse.vTasks) {
        auto* pValue = rElem.Find(t->Id());
        if (pValue->Value() != 0 && !KeepsOnClear(pValue))
            pValue->ValueSet(0);
    }
}
} // namespace


// The element templates are defined in this file, so an element class becomes usable by adding its
// four forwarding functions here.
void CrossWalkImage::Copy(LUMTRAKCourse* c, LUMTRAKArtic* p) { ElemCollect(Checked(c, p, kCopy), *p, false); }
void CrossWalkImage::Cut(LUMTRAKCourse* c, LUMTRAKArtic* p) { ElemCollect(Checked(c, p, kCut), *p, true); }
void CrossWalkImage::Delete(LUMTRAKCourse* c, LUMTRAKArtic* p) { ElemClear(Checked(c, p, kDeleteLocation), *p); }
void CrossWalkImage::Paste(LUMTRAKCourse* c, LUMTRAKArtic* p) { ElemPaste(Checked(c, p, kPaste), *p); }
void CrossWalkImage::Copy(LUMTRAKCourse* c, LUMTRAKAsgnElem* p) { ElemCollect(Checked(c, p, kCopy), *p, false); }
void CrossWalkImage::Cut(LUMTRAKCourse* c, LUMTRAKAsgnElem* p) { ElemCollect(Checked(c, p, kCut), *p, true); }
void CrossWalkImage::Delete(LUMTRAKCourse* c, LUMTRAKAsgnElem* p) { ElemClear(Checked(c, p, kDeleteLocation), *p); }
void CrossWalkImage::Paste(LUMTRAKCourse* c, LUMTRAKAsgnElem* p) { ElemPaste(Checked(c, p, kPaste), *p); }
void CrossWalkImage::Copy(LUMTRAKCourse* c, LUMTRAKCurrElem* p) { ElemCollect(Checked(c, p, kCopy), *p, false); }
void CrossWalkImage::Cut(LUMTRAKCourse* c, LUMTRAKCurrElem* p) { ElemCollect(Checked(c, p, kCut), *p, true); }
void CrossWalkImage::Delete(LUMTRAKCourse* c, LUMTRAKCurrElem* p) { ElemClear(Checked(c, p, kDeleteLocation), *p); }
void CrossWalkImage::Paste(LUMTRAKCourse* c, LUMTRAKCurrElem* p) { ElemPaste(Checked(c, p, kPaste), *p); }
