/*
 * Holds the tasks of a course: their memory, their reading from three record layouts, their labels
 * and comparisons, and the saving and restoring of the values other records keep for them. Objects
 * come from a pool of zeroed slots, which Read relies on when it loads a current record straight
 * into a new task. Tasks form a tree through pParent, which the path, assessability and child
 * tests follow. The save and restore pairs work by list position, so the course lists must keep
 * their order in between. The last methods keep a list of task ids beside the course's tasks.
 */
#include "model/LUMTRAKTask.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <rpc.h>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"

namespace {

// Tasks live in runs of fresh pages taken from the system, each handed out
// holding zeros.  A task's image is 12 KB, mostly zeros on disk and in
// memory: read into such a slot (Read), its zero runs are never touched,
// and the pages that only they cover take no memory.  A freed slot is
// kept for the next task and cleared when it is handed out again.
class TaskPool {
public:
    // Rounds the size up to a multiple of 16 so that neighbouring slots stay aligned: 12290 would
    // become 12304.
    static constexpr std::size_t Slot = (sizeof(LUMTRAKTask) + 15) & ~std::size_t(15);
    // 2 MiB, taken from the system in one call and cut into slots as needed.
    static constexpr std::size_t Chunk = 2u << 20;

    void* Take()
    {
        std::lock_guard<std::mutex> lock(m);
        // Freed slots form a chain in which the first bytes of each hold the address of the next.
        // That link must be read before the slot is cleared, or the rest of the chain would be
        // lost.
        if (pFree != nullptr) {
            void* p = pFree;
            std::memcpy(&pFree, p, sizeof(pFree));
            std::memset(p, 0, Slot);
            return p;
        }
        // Also true on the first call, when uLeft is 0. A remainder too small for a slot is left
        // behind when a new chunk starts.
        if (uLeft < Slot) {
            // Windows hands out committed pages filled with zeros, so a slot cut from them needs
            // no clearing. Clearing it would touch every page and make it take up memory.
            void* p = ::VirtualAlloc(nullptr, Chunk, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
            if (p == nullptr)
                throw std::bad_alloc();
            pNext = static_cast<uint8_t*>(p);
            uLeft = Chunk;
        }
        void* p = pNext;
        pNext += Slot;
        uLeft -= Slot;
        return p;
    }
    void Give(void* p) noexcept
    {
        std::lock_guard<std::mutex> lock(m);
        // Overwrites the start of the slot, so the task must already be destroyed. The last slot
        // given back is the first to be reused, and chunks are not returned to the system.
        std::memcpy(p, &pFree, sizeof(pFree));
        pFree = p;
    }

private:
    std::mutex m;
    uint8_t* pNext = nullptr;
    std::size_t uLeft = 0;
    void* pFree = nullptr;
};

// Never destroyed: a task may outlive the statics.
TaskPool& Pool()
{
    // The language makes the first call initialise this once, even when several threads arrive
    // together.
    static TaskPool* p = new TaskPool;
    return *p;
}

} // namespace

void* LUMTRAKTask::operator new(std::size_t n)
{
    // Slots fit exactly this class; a request of another size, as a larger derived class would
    // make, goes to the normal heap.
    return n == sizeof(LUMTRAKTask) ? Pool().Take() : ::operator new(n);
}

void LUMTRAKTask::operator delete(void* p, std::size_t n) noexcept
{
    if (p == nullptr)
        return;
    // Must make the same choice as operator new, or heap memory would end up in the pool's chain.
    if (n == sizeof(LUMTRAKTask))
        Pool().Give(p);
    else
        ::operator delete(p);
}

LUMTRAKTask::LUMTRAKTask(uint32_t uIdValue, const Data& rData) : uId(uIdValue), d(rData) {}

LUMTRAKTask::LUMTRAKTask(uint32_t uIdValue, const DataV1& rOld) : uReadType(LUMTRAKRecordTaskV1), uId(uIdValue)
{
    // Fields the old layout lacks must be zero, and a task that is not made in a pool slot would
    // otherwise hold whatever was in memory.
    std::memset(&d, 0, sizeof(d));
    d.h = rOld.h;
    d.bHeading = rOld.bHeading;
    TextFromANSI(d.tDescription, rOld.tDescription);
    d.uNumber = rOld.uNumber;
    d.uRecordId = rOld.uRecordId;
    TextFromANSI(d.tSourceId, rOld.tSourceId);
}

LUMTRAKTask::LUMTRAKTask(uint32_t uIdValue, const DataV2& rOld) : uReadType(LUMTRAKRecordTaskV2), uId(uIdValue)
{
    // As for the first layout, but DataV2 supplies no source id here, so that text stays empty.
    std::memset(&d, 0, sizeof(d));
    d.h = rOld.h;
    d.bHeading = rOld.bHeading;
    TextFromANSI(d.tDescription, rOld.tDescription);
    d.uNumber = rOld.uNumber;
    d.uRecordId = rOld.uRecordId;
}

LUMTRAKTask::DataV2 LUMTRAKTask::NarrowV2() const
{
    DataV2 v;
    // Only the heading flag, description, number and record id go across besides the header; the
    // rest of the task has no place in the result.
    std::memset(&v, 0, sizeof(v));
    v.h = d.h;
    v.bHeading = d.bHeading;
    TextToANSI(v.tDescription, d.tDescription);
    v.uNumber = d.uNumber;
    v.uRecordId = d.uRecordId;
    return v;
}

LUMTRAKTask::~LUMTRAKTask() = default;

LUMTRAKTask* LUMTRAKTask::Read(uint32_t uIdValue, LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader)
{
    // The older layouts pass through a local copy and a converting constructor, which also notes
    // the type that was read.
    switch (rHeader.uType) {
    case LUMTRAKRecordTaskV1: {
        DataV1 old;
        LUMTRAKRecord::Read(rStream, rHeader, &old, sizeof(old));
        return new LUMTRAKTask(uIdValue, old);
    }
    case LUMTRAKRecordTaskV2: {
        DataV2 old;
        LUMTRAKRecord::Read(rStream, rHeader, &old, sizeof(old));
        return new LUMTRAKTask(uIdValue, old);
    }
    case LUMTRAKRecordTask: {
        // Straight into the task: a scratch copy per task would leave the
        // heap a trail of freed blocks just too small for the next task.
        std::unique_ptr<LUMTRAKTask> p(new LUMTRAKTask(uIdValue, ReadTag{}));
        // The pool's slot holds zeros: the image's zero runs stay untouched.
        LUMTRAKRecord::Read(rStream, rHeader, &p->d, sizeof(Data), true);
        // Until here the pointer owns the task, so a failed read destroys it and its slot returns
        // to the pool. From here the caller owns it.
        return p.release();
    }
    default:
        throw new QLXFatalError(TEXT("LUMTRAKTask::Read()"), TEXT("Illegal Format for Task: %d"),
                                static_cast<int>(rHeader.uType));
    }
}

void LUMTRAKTask::Write(LUMTRAKRecordStream& rStream)
{
    // Stores the current type whatever layout the task was read from.
    WriteFixed(rStream, &d, sizeof(d), LUMTRAKRecordTask);
}

const wchar_t* LUMTRAKTask::KindLetter() const noexcept
{
    // Tested first because a task can be category and heading at once; such a task is a "C".
    if (IsCategory())
        return L"C";
    return IsHeading() ? L"H" : L"T";
}

const wchar_t* LUMTRAKTask::KindCode() const noexcept
{
    // Both flags give TH or TP, a heading alone gives KS or PE, and everything else gives MC,
    // including a category that is no heading. NoChildren picks the first code of each pair.
    if (IsCategory() && IsHeading())
        return NoChildren() ? L"TH" : L"TP";
    if (IsHeading())
        return NoChildren() ? L"KS" : L"PE";
    return L"MC";
}

std::wstring LUMTRAKTask::KeyString(wchar_t s) const
{
    // The task's number and record id are left out, so renumbering does not change the key.
    std::wstring t = L"tk";
    t += s;
    KeyAppendText(t, KindCode(), s);
    KeyAppendText(t, d.tDescription, s);
    KeyAppendText(t, d.wCurrRef, s);
    KeyAppendText(t, d.tSourceId, s);
    KeyAppendNumber(t, d.iProficiencyThreshold, s);
    KeyAppendNumber(t, d.iMasteryLevel, s);
    KeyAppendNumber(t, d.iMasteryLevelPostSecondary, s);
    KeyAppendNumber(t, d.iMasteryLevelOther, s);
    KeyAppendBool(t, d.bAssessHeading != 0, s);
    KeyAppendBool(t, d.bGraded != 0, s);
    return t;
}

LUMTRAKTask* LUMTRAKTask::Clone() const
{
    // The copy has the same id and data. Parent, children and number text are not handed over, so
    // the caller must link the copy into its own tree.
    return new LUMTRAKTask(uId, d);
}

std::wstring LUMTRAKTask::NumberString(uint8_t eMode) const
{
    // Modes 1 and 2 show the prepared number text, cut to 256 characters. In other modes
    // categories and headings have no number, and a plain task shows uNumber.
    if (eMode == 1 || eMode == 2)
        return tNumberText.substr(0, 256);
    if (IsCategory() || IsHeading())
        return {};
    return QLXStringFormatW(16, L"%d", static_cast<int>(d.uNumber));
}

std::wstring LUMTRAKTask::NumberAndDescription(uint8_t eMode) const
{
    if (eMode == 1 || eMode == 2)
        return NoChildren() ? Description() : tNumberText + L" " + Description();
    if (IsCategory() || IsHeading())
        return Description();
    // Number 7 with the description "Weld" gives "7. Weld". The longest 32-bit number takes 10
    // digits, so 16 characters are enough.
    return QLXStringFormatW(16, L"%u. ", d.uNumber) + Description();
}

std::wstring LUMTRAKTask::NumberTextAndDescription(uint8_t eMode) const
{
    if (eMode == 1 || eMode == 2)
        return tNumberText + L" " + Description();
    return Description();
}

void LUMTRAKTask::NumberAndDescriptionSplit(uint8_t eMode, std::wstring& tDescriptionOut,
                                            std::wstring& tNumberOut) const
{
    // Unlike NumberString, this gives categories and headings a number in the other modes too. It
    // is padded to four places, so 7 becomes three spaces and a 7.
    tDescriptionOut = Description();
    if (eMode == 1 || eMode == 2)
        tNumberOut = tNumberText;
    else
        tNumberOut = QLXStringFormatW(16, L"%4d", static_cast<int>(d.uNumber));
}

std::wstring LUMTRAKTask::AssessToString(const LUMTRAKAssess& rAssess) const
{
    // A value of 85 reads "85%" for a graded task and "85" otherwise; the doubled percent sign
    // prints one.
    return QLXStringFormatW(16, IsGraded() ? L"%d%%" : L"%d", static_cast<int>(rAssess.Value()));
}

wchar_t* LUMTRAKTask::PathMultiString(size_t& iLength) const
{
    // Parents are reached from the task upwards, so the path is collected first and then walked
    // backwards to put the root in front.
    std::vector<const LUMTRAKTask*> vPath;
    for (const LUMTRAKTask* p = this; p; p = p->pParent)
        vPath.push_back(p);
    std::wstring t;
    for (auto it = vPath.rbegin(); it != vPath.rend(); ++it) {
        t += (*it)->Description();
        t += L'\0';
    }
    // The second null ends the list. A path of "A" and "Bc" takes 2 + 3 + 1 = 6 characters, and
    // iLength counts all of them.
    t += L'\0';
    iLength = t.size();
    // The caller owns the block and returns it through PathMultiStringFree, which uses the
    // matching delete[].
    wchar_t* pBlock = new wchar_t[t.size()];
    std::memcpy(pBlock, t.data(), t.size() * sizeof(wchar_t));
    return pBlock;
}

void LUMTRAKTask::PathMultiStringFree(wchar_t* p)
{
    delete[] p;
}

bool LUMTRAKTask::IsAssessable(const LUMTRAKRecordCourse& rCourse) const
{
    uint8_t eMode = rCourse.TaskNumbering();
    // Outside mode 1 every task that is not a heading can be assessed, whatever its parent.
    if (eMode != 1)
        return !IsHeading();
    // Must come before the heading test, since a category may be a heading as well.
    if (IsCategory())
        return false;
    if (IsHeading())
        return d.bAssessHeading != 0;
    // In mode 1 a plain task must sit under a heading that is not a category. The three checks
    // throw when the tree breaks that rule, and the first also protects the use of pParent below.
    if (!pParent)
        throw new QLXFatalError(TEXT("LUMTRAKTask::IsAssessable()"), TEXT("pParent==NULL, %s, %s"),
                                QLXStringFromW(NumberString(eMode)).c_str(), QLXStringFromW(NumberTextAndDescription(eMode)).c_str());
    if (!pParent->IsHeading())
        throw new QLXFatalError(TEXT("LUMTRAKTask::IsAssessable()"), TEXT("!pParent->IsHeading()"));
    if (pParent->IsCategory())
        throw new QLXFatalError(TEXT("LUMTRAKTask::IsAssessable()"), TEXT("pParent->IsCategory()"));
    // Either the heading is assessed or the tasks under it, never both: the same flag that allows
    // the heading rules out its tasks.
    return pParent->d.bAssessHeading == 0;
}

bool LUMTRAKTask::HasChildren(const LUMTRAKRecordCourse& rCourse) const
{
    // Goes by the parent links of all tasks in the course and not by vChildren, so it costs one
    // pass over the list per call.
    return std::any_of(rCourse.vTasks.begin(), rCourse.vTasks.end(),
                       [this](const LUMTRAKTask* p) { return p->pParent == this; });
}

bool LUMTRAKTask::IsRefEmpty(const LUMTRAKRecordCourse& rCourse, uint32_t uMask) const
{
    // Only the kinds whose bits are set in uMask are looked at, and the first one in use ends the
    // search. A mask of 0 gives true.
    for (uint32_t uKind : {RefArtic, RefAsgn, RefCurr, RefGap, RefGrid, RefRule})
        if ((uMask & uKind) && !rCourse.ElemRefEmpty(uKind, uId))
            return false;
    if ((uMask & RefSeg) && !IsSegRefEmpty(rCourse))
        return false;
    return !(uMask & RefTrain) || IsTrainRefEmpty(rCourse);
}

bool LUMTRAKTask::IsSegRefEmpty(const LUMTRAKRecordCourse& rCourse) const
{
    // Each segment is asked for its entry for this task, and an entry with value 0 counts as no
    // reference. A course without segments gives true.
    return std::none_of(rCourse.vSegs.begin(), rCourse.vSegs.end(),
                        [this](const LUMTRAKSeg* p) { return p->Assess(uId)->Value() != 0; });
}

bool LUMTRAKTask::IsTrainRefEmpty(const LUMTRAKRecordCourse& rCourse) const
{
    return std::none_of(rCourse.vTrains.begin(), rCourse.vTrains.end(),
                        [this](const LUMTRAKTrain* p) { return p->Assess(uId)->Value() != 0; });
}

bool LUMTRAKTask::IsSame(const LUMTRAKTask& rOther) const
{
    // Flags are compared as true or false, so different nonzero bytes are equal. The descriptions
    // are compared without regard to case.
    return (d.bIsCategory != 0) == (rOther.d.bIsCategory != 0) && (d.bHeading != 0) == (rOther.d.bHeading != 0) &&
           (d.bNoChildren != 0) == (rOther.d.bNoChildren != 0) &&
           ::lstrcmpiW(Description().c_str(), rOther.Description().c_str()) == 0;
}

bool LUMTRAKTask::IsSamePath(const LUMTRAKTask* pOther) const
{
    // Climbs both trees one level at a time. A null pOther means the other path ended first, and
    // the paths then differ.
    if (!pOther || !IsSame(*pOther))
        return false;
    if (!pParent)
        return true;
    return pParent->IsSamePath(pOther->pParent);
}

bool LUMTRAKTask::Matches(const LUMTRAKTask& rOther, const std::map<std::wstring, std::wstring>& mAlias) const
{
    if ((d.bIsCategory != 0) != (rOther.d.bIsCategory != 0) || (d.bHeading != 0) != (rOther.d.bHeading != 0) ||
        (d.bNoChildren != 0) != (rOther.d.bNoChildren != 0))
        return false;
    std::wstring tMine = Description();
    std::wstring tOther = rOther.Description();
    if (::lstrcmpiW(tMine.c_str(), tOther.c_str()) == 0)
        return true;
    // The alias is looked up by this task's own description, spelled exactly as in the map, and
    // then compared with the other without regard to case. It works in this direction only.
    auto it = mAlias.find(tMine);
    return it != mAlias.end() && ::lstrcmpiW(it->second.c_str(), tOther.c_str()) == 0;
}

bool LUMTRAKTask::IsSameHeadingAndDescription(const LUMTRAKTask& rOther) const
{
    // Here case counts, unlike in IsSame, and the category and child flags are not compared.
    return (d.bHeading != 0) == (rOther.d.bHeading != 0) && Description() == rOther.Description();
}

void LUMTRAKTask::ChildAdd(LUMTRAKTask* pMaster)
{
    // Adding the same child again does nothing, and the order of first adding is kept.
    if (std::find(vChildren.begin(), vChildren.end(), pMaster) == vChildren.end())
        vChildren.push_back(pMaster);
}

void LUMTRAKTask::GUIDLocalCreate(Data& rData)
{
    UUID uuid;
    RPC_STATUS e = ::UuidCreate(&uuid);
    RPC_WSTR pText = nullptr;
    // Windows reports RPC_S_UUID_LOCAL_ONLY when the id is unique on this computer only. That id
    // is still used, but with the unique flag at 0.
    if ((e == RPC_S_OK || e == RPC_S_UUID_LOCAL_ONLY) && ::UuidToStringW(&uuid, &pText) == RPC_S_OK && pText) {
        rData.bGUIDLocalUnique = e == RPC_S_OK ? 1 : 0;
        rData.wGUIDLocal.Set(reinterpret_cast<const wchar_t*>(pText));
        ::RpcStringFreeW(&pText);
        return;
    }
    // If no id can be made, both fields are reset so that an earlier id does not remain in rData.
    rData.wGUIDLocal.Clear();
    rData.bGUIDLocalUnique = 0;
}

namespace {

// Saves one raw byte per record of a course list, in list order.
template <class Owner>
void SaveBytes(const std::vector<Owner*>& v, uint32_t uTaskId, uint8_t*& pBuffer, size_t& iBufferSize)
{
    iBufferSize = v.size();
    // One byte is allocated for an empty list, so there is a buffer to free. The caller owns it
    // and needs delete[].
    pBuffer = new uint8_t[iBufferSize ? iBufferSize : 1];
    for (size_t i = 0; i < v.size(); i++)
        pBuffer[i] = static_cast<uint8_t>(v[i]->Assess(uTaskId)->ValueRaw());
}

// Restores them: checks the size first so nothing changes on a stale buffer.
template <class Owner>
void RestoreBytes(const std::vector<Owner*>& v, const LUMTRAKTask& rTask, const uint8_t* pBuffer, size_t iBufferSize,
                  bool bAdd, const TCHAR* pLocation, const TCHAR* pSizeError, const TCHAR* pMissingError)
{
    if (iBufferSize != v.size())
        throw new QLXFatalError(pLocation, TEXT("%s"), pSizeError);
    for (size_t i = 0; i < v.size(); i++) {
        // With bAdd the record gets a new entry for the task first; without it the entry must
        // already exist, or the lookup below throws.
        if (bAdd)
            v[i]->Add(rTask);
        LUMTRAKAssess* p = v[i]->mapAssess.Find(rTask.Id());
        if (!p)
            throw new QLXFatalError(pLocation, TEXT("%s"), pMissingError);
        p->ValueSetRaw(pBuffer[i]);
    }
}

} // namespace

void LUMTRAKTask::AssessSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    // Byte i belongs to student i, so no student may be added, removed or moved before the
    // matching restore.
    SaveBytes(rCourse.vStudents, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::AssessRestore(LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd)
{
    RestoreBytes(rCourse.vStudents, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::AssessRestore()"),
                 TEXT("iBufferSize!=pCourse->vStudents.size()"), TEXT("pAssess==NULL"));
}

void LUMTRAKTask::SegRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    SaveBytes(rCourse.vSegs, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::SegRefRestore(LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize, bool bAdd)
{
    RestoreBytes(rCourse.vSegs, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::SegRefRestore()"),
                 TEXT("iBufferSize!=pCourse->vSegs.size() * sizeof(LUMTRAKAssess::ASSESSREF)"),
                 TEXT("pSegRef==NULL"));
}

void LUMTRAKTask::TrainRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    SaveBytes(rCourse.vTrains, uId, pBuffer, iBufferSize);
}

void LUMTRAKTask::TrainRefRestore(LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer, size_t iBufferSize,
                                  bool bAdd)
{
    RestoreBytes(rCourse.vTrains, *this, pBuffer, iBufferSize, bAdd, TEXT("LUMTRAKTask::TrainRefRestore()"),
                 TEXT("iBufferSize!=pCourse->vTrains.size() * sizeof(LUMTRAKAssess::ASSESSREF)"),
                 TEXT("pTrainRef==NULL"));
}

void LUMTRAKRecordCourse::TaskIdsKeep()
{
    vTaskIds.clear();
    bTaskIdsRising = true;
    // Must be set before TaskIdsFollow, which does nothing while it is false. With the list
    // emptied above, that call then takes in all tasks.
    bTaskIdsKept = true;
    vTaskIds.reserve(vTasks.size());
    TaskIdsFollow();
}

void LUMTRAKRecordCourse::TaskIdsFollow()
{
    if (!bTaskIdsKept)
        return;
    // Takes in only tasks appended since the last call. After a removal, an insertion in the
    // middle or a reordering the kept ids no longer match, and TaskIdsKeep has to build them anew.
    for (size_t i = vTaskIds.size(); i < vTasks.size(); i++) {
        const uint32_t uId = vTasks[i]->Id();
        // Ids 3, 5, 4 clear the flag at the 4, and it stays cleared until the next TaskIdsKeep.
        // Equal neighbours leave it set.
        if (!vTaskIds.empty() && uId < vTaskIds.back())
            bTaskIdsRising = false;
        vTaskIds.push_back(uId);
    }
}

void LUMTRAKRecordCourse::TaskIdsDrop() noexcept
{
    // Stops TaskIdsFollow from filling the list again until TaskIdsKeep is called.
    bTaskIdsKept = false;
    vTaskIds.clear();
    vTaskIds.shrink_to_fit();
}
