/*
 * Keeps the records of a course in memory, loads them from its file and looks for a substitute
 * when that file is missing. A record sits both in vRecords, through which Prune deletes it, and
 * in the list of its kind, while setIds holds the ids in use across the kinds. Load reads the
 * header and leaves the rest to ReadRecords, which finds a row of the Kinds table by record type
 * and lets it read and append. Records made at run time enter through the Add overloads, which
 * number them from the counter in the header; adding a task or an assignment element also updates
 * other records.
 */
#include "model/LUMTRAKCourse.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKForcedTask.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "model/LUMTRAKTaskMapItem.h"

namespace {

// The generic parts of a kind's table row, for a list of the course.
template <class T, class Owner, std::vector<T*> Owner::*L>
struct KindOps {
    // The cast is unchecked. It holds because a row of the table pairs this function with a Read
    // that makes the same type T.
    static void Append(LUMTRAKCourse& c, LUMTRAKRecord* p) { (c.*L).push_back(static_cast<T*>(p)); }
    static size_t Count(const LUMTRAKCourse& c) { return (c.*L).size(); }
};

// Elements with per-task values: read and written against the course.
template <class T, std::vector<T*> LUMTRAKCourseContent::*L>
struct ElemOps {
    static LUMTRAKRecord* Read(LUMTRAKCourse& c, LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h)
    {
        return T::Read(s, h, c);
    }
    // The index counts within the list that Count of the same row measures, so it must be below
    // that count.
    static void Write(LUMTRAKCourse& c, size_t i, LUMTRAKRecordStream& s) { (c.*L)[i]->Write(s, c); }
};

// Unlike the other readers, this one hands over a record id obtained from the course and not the
// course itself.
LUMTRAKRecord* ReadTask(LUMTRAKCourse& c, LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h)
{
    return LUMTRAKTask::Read(c.NextRecordId(), s, h);
}
void WriteTask(LUMTRAKCourse& c, size_t i, LUMTRAKRecordStream& s)
{
    c.vTasks[i]->Write(s);
}

LUMTRAKRecord* ReadStudent(LUMTRAKCourse& c, LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h)
{
    return LUMTRAKStudent::Read(s, h, c);
}
void WriteStudent(LUMTRAKCourse& c, size_t i, LUMTRAKRecordStream& s)
{
    c.vStudents[i]->Write(s, c);
}

LUMTRAKRecord* ReadStudSet(LUMTRAKCourse& c, LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h)
{
    return LUMTRAKStudSet::Read(s, h, c);
}
void WriteStudSet(LUMTRAKCourse& c, size_t i, LUMTRAKRecordStream& s)
{
    c.vStudSets[i]->Write(s);
}

LUMTRAKRecord* ReadSeg(LUMTRAKCourse& c, LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h)
{
    return LUMTRAKSeg::Read(s, h, c);
}
void WriteSeg(LUMTRAKCourse& c, size_t i, LUMTRAKRecordStream& s)
{
    c.vSegs[i]->Write(s, c);
}

LUMTRAKRecord* ReadTrain(LUMTRAKCourse& c, LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h)
{
    return LUMTRAKTrain::Read(s, h, c);
}
void WriteTrain(LUMTRAKCourse& c, size_t i, LUMTRAKRecordStream& s)
{
    c.vTrains[i]->Write(s, c);
}

LUMTRAKRecord* ReadTaskMapItem(LUMTRAKCourse& c, LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h)
{
    return LUMTRAKTaskMapItem::Read(s, h, c);
}
void WriteTaskMapItem(LUMTRAKCourse& c, size_t i, LUMTRAKRecordStream& s)
{
    c.vTaskMapItems[i]->Write(s);
}

} // namespace

namespace {
// Atomic because it is shared by all courses: one thread may exchange it while another is at the
// end of a load. Null selects the course's own AssignTaskNumbers.
std::atomic<LUMTRAKCourse::TaskNumberer> gNumberer{nullptr};

// The hourglass while a course loads.  The cursor belongs to the calling
// thread, so a load off the window thread changes nothing on screen.
class WaitCursorScope {
public:
    // SetCursor returns the cursor it replaces, which is kept for Restore. The hourglass is a
    // shared system cursor and needs no freeing.
    WaitCursorScope() noexcept : hPrevious(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursorScope() { Restore(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
    // Can be called more than once: Load calls it before the tasks are numbered, and the
    // destructor then finds bShown false.
    void Restore() noexcept
    {
        if (bShown)
            ::SetCursor(hPrevious);
        bShown = false;
    }

private:
    HCURSOR hPrevious;
    bool bShown = true;
};

// A load that fails part way leaves nothing of its own behind: the progress
// window it showed goes (else it stays on top of everything, unpainted) and
// the file it opened is closed.  The records read so far are the caller's.
class LoadFailScope {
public:
    // Holds references only, so the course must outlive the scope. Load creates it after Open has
    // succeeded, so there is a stream to close from the first moment.
    LoadFailScope(LUMTRAKFile& rFile, bool& rDamaged) noexcept : r(rFile), bDamaged(rDamaged) {}
    ~LoadFailScope()
    {
        if (bDone)
            return;
        bDamaged = true;
        if (bProgressShown) {
            const QLXFileProgressHook hook = QLXFileProgressHookGet();
            // A destructor that lets an exception out ends the program, and this one may run while
            // another exception is under way. Both clean-up calls therefore go through
            // QLXRunLogged, and trouble in the first does not keep the stream open.
            if (hook.pClose)
                QLXRunLogged(TEXT("LUMTRAKCourse::Load()"), [&] { hook.pClose(); });
        }
        QLXRunLogged(TEXT("LUMTRAKCourse::Load()"), [&] { r.StreamDestroy(); });
    }
    LoadFailScope(const LoadFailScope&) = delete;
    LoadFailScope& operator=(const LoadFailScope&) = delete;
    void Done() noexcept { bDone = true; }
    // The load's progress window is open (shown and not yet closed by it).
    void ProgressShown(bool b) noexcept { bProgressShown = b; }

private:
    LUMTRAKFile& r;
    bool& bDamaged;
    bool bProgressShown = false;
    bool bDone = false;
};
} // namespace

LUMTRAKCourse::TaskNumberer LUMTRAKCourse::TaskNumbererSet(TaskNumberer p) noexcept
{
    // Returns the previous numberer, so that a caller can put it back.
    return gNumberer.exchange(p);
}

const std::vector<LUMTRAKCourseKind>& LUMTRAKCourse::Kinds()
{
    using R = LUMTRAKRecordCourse;
    using C = LUMTRAKCourse;
    using E = LUMTRAKCourseContent;
    // Built on the first call and shared from then on. A row lists up to three accepted record
    // types, filled up with 0, then the load and save texts, the error text for a missing id, and
    // the read, append, count and write functions. A null error text means that id 0 is not
    // refused as missing, though it still passes the duplicate check. A new kind needs its row
    // here, or ReadRecords rejects its records as unexpected.
    static const std::vector<LUMTRAKCourseKind> v = {
        {{LUMTRAKRecordTaskV1, LUMTRAKRecordTaskV2, LUMTRAKRecordTask}, TEXT("Tasks ..."), TEXT("Saving Tasks ..."),
         TEXT("Task Without Id"), &ReadTask, &KindOps<LUMTRAKTask, R, &R::vTasks>::Append,
         &KindOps<LUMTRAKTask, R, &R::vTasks>::Count, &WriteTask},
        {{LUMTRAKRecordAsgnElemOld, LUMTRAKRecordAsgnElem, 0}, TEXT("Assignment Elements ..."), TEXT("Saving Assignments ..."), nullptr, &ElemOps<LUMTRAKAsgnElem, &E::vAsgnElems>::Read,
         &KindOps<LUMTRAKAsgnElem, E, &E::vAsgnElems>::Append, &KindOps<LUMTRAKAsgnElem, E, &E::vAsgnElems>::Count, &ElemOps<LUMTRAKAsgnElem, &E::vAsgnElems>::Write},
        {{LUMTRAKRecordRuleElemOld, LUMTRAKRecordRuleElem, 0}, TEXT("Rule Elements ..."), TEXT("Saving Rules ..."), nullptr, &ElemOps<LUMTRAKRuleElem, &E::vRuleElems>::Read,
         &KindOps<LUMTRAKRuleElem, E, &E::vRuleElems>::Append, &KindOps<LUMTRAKRuleElem, E, &E::vRuleElems>::Count, &ElemOps<LUMTRAKRuleElem, &E::vRuleElems>::Write},
        {{LUMTRAKRecordStudentV1, LUMTRAKRecordStudent, 0}, TEXT("Students ..."), TEXT("Saving Students ..."),
         TEXT("Student Without Id"), &ReadStudent, &KindOps<LUMTRAKStudent, R, &R::vStudents>::Append,
         &KindOps<LUMTRAKStudent, R, &R::vStudents>::Count, &WriteStudent},
        {{LUMTRAKRecordStudSet, 0, 0}, TEXT("Student Set ..."), TEXT("Saving Student Sets ..."), nullptr,
         &ReadStudSet, &KindOps<LUMTRAKStudSet, C, &C::vStudSets>::Append,
         &KindOps<LUMTRAKStudSet, C, &C::vStudSets>::Count, &WriteStudSet},
        {{LUMTRAKRecordCurrElemOld, LUMTRAKRecordCurrElem, 0}, TEXT("Curriculum Elements ..."), TEXT("Saving Curriculum ..."), nullptr, &ElemOps<LUMTRAKCurrElem, &E::vCurrElems>::Read,
         &KindOps<LUMTRAKCurrElem, E, &E::vCurrElems>::Append, &KindOps<LUMTRAKCurrElem, E, &E::vCurrElems>::Count, &ElemOps<LUMTRAKCurrElem, &E::vCurrElems>::Write},
        {{LUMTRAKRecordGridElemOld, LUMTRAKRecordGridElem, 0}, TEXT("Grid Elements ..."), TEXT("Saving Grid ..."), nullptr, &ElemOps<LUMTRAKGridElem, &E::vGridElems>::Read,
         &KindOps<LUMTRAKGridElem, E, &E::vGridElems>::Append, &KindOps<LUMTRAKGridElem, E, &E::vGridElems>::Count, &ElemOps<LUMTRAKGridElem, &E::vGridElems>::Write},
        {{LUMTRAKRecordSeg, 0, 0}, TEXT("Segments ..."), TEXT("Save Segments ..."), nullptr, &ReadSeg,
         &KindOps<LUMTRAKSeg, R, &R::vSegs>::Append, &KindOps<LUMTRAKSeg, R, &R::vSegs>::Count, &WriteSeg},
        {{LUMTRAKRecordTrain, 0, 0}, TEXT("Training Plans ..."), TEXT("Save Training Plans ..."), nullptr,
         &ReadTrain, &KindOps<LUMTRAKTrain, R, &R::vTrains>::Append, &KindOps<LUMTRAKTrain, R, &R::vTrains>::Count,
         &WriteTrain},
        {{LUMTRAKRecordArticOld, LUMTRAKRecordArtic, 0}, TEXT("Articulation Elements ..."), TEXT("Save Articulation Items ..."), nullptr, &ElemOps<LUMTRAKArtic, &E::vArtics>::Read,
         &KindOps<LUMTRAKArtic, E, &E::vArtics>::Append, &KindOps<LUMTRAKArtic, E, &E::vArtics>::Count, &ElemOps<LUMTRAKArtic, &E::vArtics>::Write},
        {{LUMTRAKRecordGapElemOld, LUMTRAKRecordGapElem, 0}, TEXT("Gap Elements ..."), TEXT("Saving Gap Analysis ..."), nullptr, &ElemOps<LUMTRAKGapElem, &E::vGapElems>::Read,
         &KindOps<LUMTRAKGapElem, E, &E::vGapElems>::Append, &KindOps<LUMTRAKGapElem, E, &E::vGapElems>::Count, &ElemOps<LUMTRAKGapElem, &E::vGapElems>::Write},
        {{LUMTRAKRecordTaskMapItemOld, LUMTRAKRecordTaskMapItem, 0}, TEXT("Task Map Items ..."),
         TEXT("Saving Task Map Items ..."), nullptr, &ReadTaskMapItem,
         &KindOps<LUMTRAKTaskMapItem, C, &C::vTaskMapItems>::Append,
         &KindOps<LUMTRAKTaskMapItem, C, &C::vTaskMapItems>::Count, &WriteTaskMapItem},
    };
    return v;
}

LUMTRAKCourse::LUMTRAKCourse(const TCHAR* pPath, const Data* pHeader, const Heading* pHeading) : LUMTRAKFile(pPath)
{
    // Cleared first, so that a missing header or heading leaves zeros. A zero id counter is turned
    // into 1 by AddTo.
    std::memset(&hdr, 0, sizeof(hdr));
    std::memset(&heading, 0, sizeof(heading));
    if (pHeader)
        hdr = *pHeader;
    if (pHeading)
        heading = *pHeading;
}

LUMTRAKCourse::~LUMTRAKCourse() = default;

size_t LUMTRAKCourse::AsgnElemCount() const
{
    return vAsgnElems.size();
}

uint32_t LUMTRAKCourse::AsgnElemId(size_t i) const
{
    // An index past the end raises a fatal error instead of reading beyond the vector.
    if (i >= vAsgnElems.size())
        throw new QLXFatalError(TEXT("LUMTRAKCourse::AsgnElemId()"), TEXT("No assignment element: %u"),
                                static_cast<unsigned>(i));
    return vAsgnElems[i]->Id();
}

void LUMTRAKCourse::RecordIdUnique(uint32_t uId)
{
    // The insertion is the test: it fails when the id is there already. The set is common to all
    // kinds, so a student cannot share the id of a task.
    if (!setIds.insert(uId).second)
        throw new QLXFatalError(TEXT("LUMTRAKCourse::RecordIdUnique()"), TEXT("Duplicate Record: %d"),
                                static_cast<int>(uId));
}

// The common part of the Add overloads. A record with id 0 is numbered from the counter: at 12 it
// gets 12 and the counter goes to 13. A record that brings id 40 keeps it and lifts the counter to
// 41. For the highest 32-bit id the counter is left alone, since adding 1 would wrap it to 0.
template <class T>
void LUMTRAKCourse::AddTo(T* p, std::vector<T*>& rList)
{
    if (hdr.Course.uNextRecordId == 0)
        hdr.Course.uNextRecordId = 1;
    if (p->d.uRecordId == 0)
        p->d.uRecordId = hdr.Course.uNextRecordId++;
    // Comes before both insertions, so a duplicate id is refused while the lists are still
    // unchanged.
    RecordIdUnique(p->d.uRecordId);
    // A counter that fell behind an id given elsewhere never hands it out again.
    if (hdr.Course.uNextRecordId <= p->d.uRecordId && p->d.uRecordId != UINT32_MAX)
        hdr.Course.uNextRecordId = p->d.uRecordId + 1;
    vRecords.push_back(p);
    rList.push_back(p);
}

namespace {

// f(owner) for every record that keeps a value for each task.
template <class F>
void EachTaskOwner(LUMTRAKCourse& c, F f)
{
    // Generic because the lists hold different types; what they need in common is only what f
    // calls on them.
    auto each = [&](auto& v) {
        for (auto* e : v)
            f(*e);
    };
    each(c.vStudents);
    each(c.vCurrElems);
    each(c.vAsgnElems);
    each(c.vRuleElems);
    each(c.vGridElems);
    each(c.vSegs);
    each(c.vTrains);
    each(c.vArtics);
    each(c.vGapElems);
}

} // namespace

void LUMTRAKCourse::Add(LUMTRAKTask* p)
{
    AddTo(p, vTasks);
    // Follows AddTo, so the task has its record id by the time the other records take it in.
    EachTaskOwner(*this, [&](auto& e) { e.Add(*p); });
}

// Adds many tasks with one pass over the students and elements, where the overload for a single
// task makes one pass per task. The checks all run first, and nothing in the course changes until
// they have passed.
void LUMTRAKCourse::Add(const std::vector<LUMTRAKTask*>& vJoining)
{
    std::vector<uint32_t> vIds;
    vIds.reserve(vJoining.size());
    for (LUMTRAKTask* p : vJoining)
        vIds.push_back(p->Id());
    // Equal ids have to stand side by side for adjacent_find: 7, 3, 7 becomes 3, 7, 7 and is
    // refused. The owners below receive the ids in this ascending order.
    std::sort(vIds.begin(), vIds.end());
    if (std::adjacent_find(vIds.begin(), vIds.end()) != vIds.end())
        throw new QLXFatalError(TEXT("LUMTRAKCourse::Add()"), TEXT("A task joins twice"));
    // A record id taken refuses them all before any joins: a task in the
    // course must have its value in every student and element.
    std::unordered_set<uint32_t> sJoining;
    for (const LUMTRAKTask* p : vJoining) {
        const uint32_t u = p->d.uRecordId;
        // Id 0 is left out of the check, since several new tasks may carry it until AddTo numbers
        // them.
        if (u != 0 && (setIds.count(u) != 0 || !sJoining.insert(u).second))
            throw new QLXFatalError(TEXT("LUMTRAKCourse::RecordIdUnique()"), TEXT("Duplicate Record: %d"),
                                    static_cast<int>(u));
    }
    for (LUMTRAKTask* p : vJoining)
        AddTo(p, vTasks);
    EachTaskOwner(*this, [&](auto& e) { e.Add(vIds); });
}

// Gives the elements, segments and training plans an entry of 0 for the task where they have none.
// A value that is already there stays, so calling it twice does no harm. Students are not touched.
void LUMTRAKForcedTaskFollow(LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    const uint32_t uKey = rTask.Id();
    auto follow = [uKey](auto& rMap) {
        if (!rMap.Contains(uKey))
            rMap.Insert(uKey, 0);
    };
    auto each = [&](auto& v) {
        for (auto* p : v) {
            // Decided at compile time for each element type: those with a mapRef use it, the
            // others their mapAssess. An ordinary if would not compile, because both members would
            // have to exist in each type.
            if constexpr (requires { p->mapRef; })
                follow(p->mapRef);
            else
                follow(p->mapAssess);
        }
    };
    each(rCourse.vCurrElems);
    each(rCourse.vAsgnElems);
    each(rCourse.vRuleElems);
    each(rCourse.vGridElems);
    each(rCourse.vArtics);
    each(rCourse.vGapElems);
    each(rCourse.vSegs);
    each(rCourse.vTrains);
}

void LUMTRAKCourse::Add(LUMTRAKCurrElem* p)
{
    AddTo(p, vCurrElems);
}

void LUMTRAKCourse::Add(LUMTRAKAsgnElem* p)
{
    AddTo(p, vAsgnElems);
    // Grades are keyed by uId.  A key another element holds already (a new
    // element keyed 0, or by the run-time counter, which also numbers the
    // tasks) gives way to the record id, or to a key above every other.
    if (AsgnKeyTaken(p->uId, p)) {
        // An element arriving with key 0 while another holds 0 takes its record id, say 41. If the
        // keys in use are 0, 41 and 90, that is taken too, and AsgnKeyFree gives 91. The key must
        // be settled before the loop below, which files the grades under it.
        p->uId = p->d.uRecordId;
        if (AsgnKeyTaken(p->uId, p))
            p->uId = AsgnKeyFree();
    }
    // Declared outside the try block, so that the handler knows how many students were finished
    // and takes the grade back from those alone.
    size_t iGraded = 0;
    try {
        for (; iGraded < vStudents.size(); iGraded++)
            vStudents[iGraded]->AddGrade(p->Id());
    } catch (...) {
        // A refused element leaves no student half-graded and the course as it was.
        for (size_t j = 0; j < iGraded; j++)
            vStudents[j]->DeleteGrade(p->Id());
        // AddTo put the element last in both lists, so removing the last entry of each takes out
        // exactly this one. The element is not deleted; after the exception it still belongs to
        // the caller.
        vAsgnElems.pop_back();
        vRecords.pop_back();
        setIds.erase(p->d.uRecordId);
        throw;
    }
}

// pExcept is the element being added. It is in the list already and would otherwise clash with
// itself.
bool LUMTRAKCourse::AsgnKeyTaken(uint32_t uKey, const LUMTRAKAsgnElem* pExcept) const noexcept
{
    for (const LUMTRAKAsgnElem* e : vAsgnElems)
        if (e != pExcept && e->Id() == uKey)
            return true;
    return false;
}

// One above the highest key in use, or 1 when there are no elements.
uint32_t LUMTRAKCourse::AsgnKeyFree() const noexcept
{
    uint32_t uMax = 0;
    for (const LUMTRAKAsgnElem* e : vAsgnElems)
        uMax = std::max(uMax, e->Id());
    return uMax + 1;
}

// This overload and those below it need no step beyond AddTo.
void LUMTRAKCourse::Add(LUMTRAKRuleElem* p)
{
    AddTo(p, vRuleElems);
}

void LUMTRAKCourse::Add(LUMTRAKGapElem* p)
{
    AddTo(p, vGapElems);
}

void LUMTRAKCourse::Add(LUMTRAKGridElem* p)
{
    AddTo(p, vGridElems);
}

void LUMTRAKCourse::Add(LUMTRAKArtic* p)
{
    AddTo(p, vArtics);
}

void LUMTRAKCourse::Add(LUMTRAKStudent* p)
{
    // No task values or grades are filled in here; the student keeps those it was given before the
    // call.
    AddTo(p, vStudents);
}

void LUMTRAKCourse::Add(LUMTRAKStudSet* p)
{
    AddTo(p, vStudSets);
}

void LUMTRAKCourse::Add(LUMTRAKSeg* p)
{
    AddTo(p, vSegs);
}

void LUMTRAKCourse::Add(LUMTRAKTrain* p)
{
    AddTo(p, vTrains);
}

void LUMTRAKCourse::Add(LUMTRAKTaskMapItem* p)
{
    AddTo(p, vTaskMapItems);
}

// Drives the whole life of the window from the position alone: 0 shows it, and a position at or
// past the total closes it. The args list is used up by the one formatting call.
void LUMTRAKCourse::LoadProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args)
{
    if (!bShowProgress)
        return;
    const QLXFileProgressHook hook = QLXFileProgressHookGet();
    if (uPosition == 0 && hook.pShow)
        hook.pShow(TEXT("LUMTRAK File Load ..."), false);
    if (hook.pStep) {
        TCHAR text[1024];
        QLXFormatV(text, QLXCount(text), pFormat, args);
        // The hook takes int, so large files are scaled down. For 6 GB, 0x180000000 shifted right
        // by 31 is 3, the scale becomes 4, and the total passed on is 0x60000000, which fits.
        const uint64_t uScale = uTotal > 0x7FFFFFFF ? (uTotal >> 31) + 1 : 1;
        hook.pStep(static_cast<int>(uPosition / uScale), static_cast<int>(uTotal / uScale), text);
    }
    if (uPosition >= uTotal && hook.pClose)
        hook.pClose();
}

void LUMTRAKCourse::RaiseNextRecordId()
{
    // Ids are counted out one record at a time from 1: none gets past 24 bits.
    constexpr uint32_t kCountedIdsTop = 0x00FFFFFF;
    // Taken over vRecords and not the single lists, because ids are unique across the kinds.
    uint32_t uMax = 0;
    for (auto* p : vRecords)
        uMax = std::max(uMax, p->RecordId());
    // One above this id would wrap to 0, so the counter stays as it was read.
    if (uMax == UINT32_MAX)
        return;
    uint32_t& uNext = hdr.Course.uNextRecordId;
    // With a highest id of 57, a counter of 10 becomes 58. A counter of 100 is merely ahead and
    // stays. The second branch needs three signs together: a gap above the records, a value beyond
    // 24 bits, and a value exactly one above the course's own record id.
    if (uNext <= uMax) {
        uNext = uMax + 1;
    } else if (uNext > uMax + 1 && uNext > kCountedIdsTop && uNext - 1 == hdr.Course.uRecordId) {
        // Raised once from the course's key by mistake and saved so: no
        // record took an id from it (none lies above the records), so the
        // records' own ids give the counter back.
        uNext = uMax + 1;
    }
}

// Reads records until the end record, which is the only regular way out. They are appended to what
// the lists hold, so the lists have to be empty beforehand.
void LUMTRAKCourse::ReadRecords(LUMTRAKRecordStream& rStream, uint64_t uSize)
{
    const auto& kinds = Kinds();
    LUMTRAKTaskIdsScope ids(*this);
    for (;;) {
        // Noted before the header is read, so that the progress and the error text point to the
        // start of the record.
        const uint32_t uPosition = pStream->Position();
        LUMTRAKRecordHeader h;
        ReadData(rStream, h);
        if (h.uType == LUMTRAKRecordEnd) {
            LoadProgressF(uPosition, uSize, TEXT("End of File ..."));
            return;
        }
        // The heading belongs to the course itself and not to a list, so it has no row in the
        // table.
        if (h.uType == LUMTRAKRecordHeading) {
            LoadProgressF(uPosition, uSize, TEXT("Course Heading ..."));
            ReadHeading(rStream, h);
            continue;
        }
        auto it = std::find_if(kinds.begin(), kinds.end(), [&](const LUMTRAKCourseKind& k) { return k.Accepts(h.uType); });
        if (it == kinds.end())
            throw new QLXFatalError(TEXT("LUMTRAKCourse::Load()"), TEXT("Unexpected Record Type: %d, 0x%08x"),
                                    static_cast<int>(h.uType), static_cast<unsigned>(uPosition));
        LoadProgressF(uPosition, uSize, it->pLoadText);
        std::unique_ptr<LUMTRAKRecord> p(it->pRead(*this, rStream, h));
        if (it->pWithoutId && p->RecordId() == 0)
            throw new QLXFatalError(TEXT("LUMTRAKCourse::Load()"), it->pWithoutId);
        // Must come before the record enters vRecords. Until then the unique_ptr alone owns it and
        // frees it when the id is refused; afterwards the record would have two owners.
        RecordIdUnique(p->RecordId());
        vRecords.push_back(p.get());
        // Released only now that vRecords holds the pointer, so from here on Prune can reach it.
        it->pAppend(*this, p.release());
        TaskIdsFollow();
    }
}

// With bFull false only the header is read, and the recovery, the records, the progress and the
// numbering are left out. With bClose false the stream stays open and holds the file.
void LUMTRAKCourse::Load(bool bFull, bool bClose)
{
    if (bFull && !QLXWinFile::Exists(sPath.c_str()))
        RecoverMissing();
    WaitCursorScope cursor;
    // Reset before Open; the guard created after it sets the flag again if anything fails before
    // Done is called.
    bLoadDamaged = false;
    Open(true);
    LoadFailScope failed(*this, bLoadDamaged);
    uOrdinal = 0;
    const uint64_t uSize = pStream->Size();
    LUMTRAKRecordStreamOf<LUMTRAKFileStream> s(*pStream);
    if (bFull) {
        LoadProgressF(pStream->Position(), uSize, TEXT("Course Header ..."));
        // Shown at the start, closed by the load only at the file's end.
        failed.ProgressShown(ShowProgress() && uSize > 0);
    }
    LUMTRAKRecordHeader h;
    ReadData(s, h);
    if (h.uType != LUMTRAKRecordHeaderV1 && h.uType != LUMTRAKRecordCourseHeader)
        throw new QLXFatalError(TEXT("LUMTRAKCourse::Load()"), TEXT("Corrupt Course File: %s"), sPath.c_str());
    ReadHeader(s, h);
    // ReadRecords fills the set anew, and ids left from before would make the file's records look
    // like duplicates.
    setIds.clear();
    if (bFull) {
        ReadRecords(s, uSize);
        // Needs all records in memory, since it measures the counter from the file against their
        // highest id.
        RaiseNextRecordId();
        // Position and total are equal here, which makes LoadProgress close the window.
        LoadProgressF(uSize, uSize, TEXT("%s Done!"), QLXWinFile::RemovePath(sPath.c_str()).c_str());
    }
    failed.Done();
    // A read-only view holds its file as well: no other program writes
    // what it shows (Open chose the sharing).
    if (bClose) {
        StreamDestroy();
    } else {
        if (pFileHeldOpen)
            throw new QLXFatalError(TEXT("LUMTRAKCourse::Load()"), TEXT("this->pFileHeldOpen!=NULL"));
        // The open stream changes owner, and the course gets a fresh one in its place, so that
        // later work with pStream does not disturb the held file.
        pFileHeldOpen = pStream;
        pStream = new LUMTRAKFileStream;
    }
    cursor.Restore();
    if (bFull) {
        // Comes after the file is dealt with and outside the guard: an exception from the
        // numbering does not mark the load as damaged.
        if (TaskNumberer p = gNumberer.load())
            p(*this);
        else
            AssignTaskNumbers();
    }
}

// Reads another file into this course while the course keeps its own path. The path is restored on
// both ways out, so a failed load does not leave a later save aimed at the other file.
void LUMTRAKCourse::LoadAs(const TCHAR* pPath, bool bFull, bool bClose)
{
    const QLXString tKeep = sPath;
    sPath = pPath;
    try {
        Load(bFull, bClose);
    } catch (...) {
        sPath = tKeep;
        throw;
    }
    sPath = tKeep;
}

QLXString LUMTRAKCourse::RecoveryCandidate() const
{
    // A temporary file is complete only when it loads whole; the newest such
    // file wins, else the newest backup that loads.
    const QLXString tBase = QLXWinFile::RemoveExtension(sPath.c_str());
    // A trial load into a separate course, without a progress window. Load is called with bFull
    // true, and its own search for a missing file does not start because the candidates were found
    // on disk. Prune frees the trial's records.
    auto loads = [](const QLXString& tPath) {
        try {
            LUMTRAKCourse c(tPath.c_str());
            c.ShowProgressSet(false);
            c.Load(true, true);
            c.Prune();
            return true;
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKCourse::RecoveryCandidate()"), TEXT("Uncaught exception")));
            return false;
        }
    };
    // Joins the two halves into one number that can be compared. A file that cannot be queried
    // gives 0 and so ranks as the oldest.
    auto writeTime = [](const QLXString& tPath) {
        WIN32_FILE_ATTRIBUTE_DATA a{};
        if (!::GetFileAttributesEx(tPath.c_str(), GetFileExInfoStandard, &a))
            return 0ULL;
        return (static_cast<unsigned long long>(a.ftLastWriteTime.dwHighDateTime) << 32) |
               a.ftLastWriteTime.dwLowDateTime;
    };
    std::vector<QLXString> vTemps;
    if (QLXWinFile::Exists((tBase + TEXT(".tmp")).c_str()))
        vTemps.push_back(tBase + TEXT(".tmp"));
    // Stops at the first number that is not there: with .t0, .t1 and .t3 on disk, .t3 is not
    // considered.
    for (int i = 0; i < 1000; i++) {
        QLXString t = tBase + QLXStringFormat(16, TEXT(".t%d"), i);
        if (!QLXWinFile::Exists(t.c_str()))
            break;
        vTemps.push_back(t);
    }
    // Newest first; files with equal times keep their order, which puts .tmp ahead of the numbered
    // ones.
    std::stable_sort(vTemps.begin(), vTemps.end(),
                     [&](const QLXString& a, const QLXString& b) { return writeTime(a) > writeTime(b); });
    QLXStrings vBackups = BackupFiles(sPath.c_str());
    // A temporary file older than the newest backup is an earlier failure.
    const unsigned long long uNewestBackup = vBackups.empty() ? 0 : writeTime(vBackups.back());
    // The cheap time test stands first and spares a full load of files that are too old.
    for (const auto& t : vTemps)
        if (writeTime(t) >= uNewestBackup && loads(t))
            return t;
    for (auto it = vBackups.rbegin(); it != vBackups.rend(); ++it)
        if (loads(*it))
            return *it;
    return QLXString();
}

// Returns true only when a file has been put at sPath. When nothing loads or the user declines,
// the disk is left as it is and Load goes on to try the missing file.
bool LUMTRAKCourse::RecoverMissing()
{
    const QLXString tFrom = RecoveryCandidate();
    if (tFrom.empty())
        return false;
    TCHAR text[2048];
    QLXFormat(text, QLXCount(text), TEXT("The course file %s is missing.\r\n\r\nOpen the copy saved as %s?"),
              sPath.c_str(), tFrom.c_str());
    if (QLXMessageBox(nullptr, text, TEXT("LUMTRAK Recover Course"), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) !=
        IDYES)
        return false;
    // A backup stays a backup: it is copied; a temporary file is moved.
    const QLXString tExt = QLXWinFile::Extension(tFrom.c_str());
    // The temporary names end in .tmp or .t0, .t1 and so on, so the first letter of the extension
    // tells them apart.
    if (!tExt.empty() && tExt[0] == TEXT('t'))
        QLXWinFile::Move(sPath.c_str(), tFrom.c_str());
    else
        QLXWinFile::FileCopy(sPath.c_str(), tFrom.c_str());
    return true;
}

// Gives "Gunnery, B - C101" for that name, section and id, and "Gunnery - C101" when the section
// is empty. The text lives in sTitle and changes with the next call.
const TCHAR* LUMTRAKCourse::TitleString()
{
    std::wstring t = hdr.Course.tName.Get();
    if (!hdr.Course.tSection.IsEmpty())
        t += L", " + hdr.Course.tSection.Get();
    t += L" - " + hdr.Course.tId.Get();
    sTitle = QLXStringFromW(t);
    return sTitle.c_str();
}

// Deletes through vRecords alone; the lists of the kinds hold the same pointers and are only
// emptied. The header with its id counter stays, so records added later go on from there.
void LUMTRAKCourse::Prune()
{
    for (auto* p : vRecords)
        delete p;
    vRecords.clear();
    vTasks.clear();
    vStudents.clear();
    vSegs.clear();
    vTrains.clear();
    vStudSets.clear();
    vTaskMapItems.clear();
    vCurrElems.clear();
    vGridElems.clear();
    vArtics.clear();
    vAsgnElems.clear();
    vRuleElems.clear();
    vGapElems.clear();
    setIds.clear();
}

// Empties the child lists only. The pParent links stay, so the answers of TaskHasChildren do not
// change.
void LUMTRAKCourse::TaskMapClear()
{
    for (auto* t : vTasks)
        t->vChildren.clear();
}

bool LUMTRAKCourse::TaskHasChildren(const LUMTRAKTask* pTask) const
{
    // Looks for a task that names pTask as its parent and does not use vChildren. With a null
    // pTask it tells whether some task has no parent.
    return std::any_of(vTasks.begin(), vTasks.end(), [&](const LUMTRAKTask* t) { return t->pParent == pTask; });
}
