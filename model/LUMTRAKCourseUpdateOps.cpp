// The course object's updates from another course; the steps that need only
// the record lists are LUMTRAKCourseUpdate's.
#include <cstring>
#include <cwctype>
#include <memory>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileProgress.h"
#include "model/CrossWalkImage.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCourseUpdate.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTaskMap.h"

namespace {

// Sets up the parent links for path comparison. UpdateTaskList passes the same bLink for both
// courses, so that their paths are compared on equal terms.
void Parents(LUMTRAKCourseContent& c, bool bLink)
{
    if (bLink)
        c.AssignParentsAll();
    else
        c.AssignParentsAllNull();
}

// Each student must have an assessment record for the task, even if its value is 0, because the
// result of Assess is used without a test.
bool HasAssessments(const LUMTRAKRecordCourse& c, const LUMTRAKTask& t)
{
    for (const LUMTRAKStudent* s : c.vStudents)
        if (s->Assess(t.Id())->Value() != 0)
            return true;
    return false;
}

// Each student's assessment of the old task goes to every new task that has
// none; the old one is cleared only when every new task now holds it, so a
// differing assessment keeps the old task.
void MoveAssessments(LUMTRAKRecordCourse& c, const LUMTRAKTask& rFrom, const std::vector<LUMTRAKTask*>& vTo)
{
    for (LUMTRAKStudent* s : c.vStudents) {
        LUMTRAKAssess* pFrom = s->Assess(rFrom.Id());
        if (pFrom->Value() == 0)
            continue;
        // With an empty vTo this would stay true and clear the old value, so the caller passes at
        // least one new task.
        bool bEverywhere = true;
        for (const LUMTRAKTask* r : vTo) {
            LUMTRAKAssess* pTo = s->Assess(r->Id());
            if (pTo->Value() == 0)
                pTo->ValueSet(pFrom->Value());
            // Compared after the copy, so a value just filled in counts as held. With 3 on the old
            // task and 0 and 2 on two new ones, the first becomes 3, the second stays 2, and the
            // old task keeps its 3.
            bEverywhere = bEverywhere && pTo->Value() == pFrom->Value();
        }
        if (bEverywhere)
            pFrom->ValueSet(0);
    }
}

std::wstring Trimmed(const std::wstring& t)
{
    size_t b = 0;
    size_t e = t.size();
    // The b < e test comes first, so text of nothing but white space stops at the end and gives an
    // empty string.
    while (b < e && std::iswspace(t[b]))
        ++b;
    while (e > b && std::iswspace(t[e - 1]))
        --e;
    return t.substr(b, e - b);
}

// Prunes the source course however the update ends: its tasks must not outlive it.
struct PruneGuard {
    // The guard holds a reference, so the course must outlive it. An exception that left the
    // destructor during unwinding would end the program, which is why Prune runs through
    // QLXRunLogged.
    LUMTRAKCourse& r;
    ~PruneGuard()
    {
        QLXRunLogged(TEXT("LUMTRAKCourse::UpdateAssessments()"), [&] { r.Prune(); });
    }
};

} // namespace

void LUMTRAKCourse::UpdateAssessments(LUMTRAKCourse* pSource)
{
    static const TCHAR kLocation[] = TEXT("LUMTRAKCourse::UpdateAssessments()");
    if (pSource == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pSource==NULL"));
    size_t iCopied = 0;
    {
        // Set up before Load, so a source that fails halfway through loading is pruned as well.
        // The block ends before the closing message, so the source has been pruned when the box
        // appears.
        PruneGuard tPrune{*pSource};
        pSource->Load(true, true);
        // CopyAssessments accepts exactly one link for each task; one left by an earlier mapping
        // would make a well-mapped task look mapped twice.
        TaskMapClear();
        LUMTRAKTaskMap::MapTasks(*this, *pSource);
        QLXFileLogErrTitle(TEXT("Update Assessments ..."));
        QLXFileLogErrWriteEnable(true);
        const uint8_t eMode = TaskNumbering();
        // This loop only steps the progress display through the tasks; the copying follows in one
        // call.
        for (size_t i = 0; i < vTasks.size(); ++i)
            QLXFileProgressStep(static_cast<int>(i), static_cast<int>(vTasks.size()), TEXT("%s"),
                                QLXStringFromW(vTasks[i]->NumberAndDescription(eMode)).c_str());
        std::vector<std::wstring> vErrors;
        try {
            iCopied = LUMTRAKCourseUpdate::CopyAssessments(*this, *pSource, vErrors);
        } catch (...) {
            // On failure too the links have to go before the guard prunes the source they point
            // into.
            TaskMapClear();
            throw;
        }
        // The links point into the source, which goes now.
        TaskMapClear();
        // The messages are strings of their own, so they can be logged after the links are gone.
        for (const std::wstring& t : vErrors)
            QLXFileLogErr(TEXT("%s"), QLXStringFromW(t).c_str());
    }
    QLXFileProgressClose();
    QLXFileLogErrDone();
    QLXAppInfoBox(TEXT("Successful Assessment Updates: %d"), static_cast<int>(iCopied));
}

void LUMTRAKCourse::UpdateTaskList(LUMTRAKCourse* pNew, bool bParents)
{
    if (pNew == nullptr)
        throw new QLXFatalError(TEXT("LUMTRAKCourse::UpdateTaskList()"), TEXT("pNew==NULL"));
    Parents(*this, bParents);
    Parents(*pNew, bParents);
    // Links left by an earlier mapping would keep old tasks alive.
    TaskMapClear();
    pNew->TaskMapClear();

    QLXFileProgressTitle(TEXT("Verify Tasks in Original Task List ..."));
    LUMTRAKCourseUpdate::TaskListMarkFound(*this, *pNew);

    auto pData = std::make_unique<LUMTRAKTask::Data>();
    std::memset(pData.get(), 0, sizeof(LUMTRAKTask::Data));
    // The separator heading is added after TaskListMarkFound, so it is neither matched nor made
    // inactive. The zeroed data leaves bInactive at 0, which also keeps it from the deletion
    // below.
    pData->bHeading = 1;
    pData->bIsCategory = 1;
    pData->bNoChildren = 1;
    pData->tDescription.Set(L"***** New Task List Follows *****");
    // Owned by the course once Add has put it in the lists.
    Add(new LUMTRAKTask(NextRecordId(), *pData));

    LUMTRAKCourseUpdate::SegmentsRenameOld(*this);
    // Parents are linked here whatever bParents says, because the deletion finds a task's children
    // through them.
    AssignParentsAll();
    pNew->AssignParentsAll();

    QLXFileProgressTitle(TEXT("Remove Inactive Tasks with No Cross Walked Items ..."));
    LUMTRAKCourseUpdate::TaskListDeleteUnused(*this, [this](LUMTRAKTask* t) {
        // The task leaves the course's lists first and is freed second; the other way round Delete
        // would be given a freed pointer.
        Delete(t);
        delete t;
    });
    QLXFileProgressTitle(TEXT("Transfer Cross Walks ..."));
    QLXFileProgressClose();
}

void LUMTRAKCourse::UpdateTaskListCrossWalks(size_t iFirstNew, bool bParents)
{
    TaskMapClear();
    // Tasks before this index are the old list, those from it on the new one. With 5 tasks and a
    // first new index of 3, tasks 0 to 2 are matched against 3 and 4.
    const size_t a = LUMTRAKCourseUpdate::FirstNewTask(iFirstNew, vTasks.size());
    Parents(*this, bParents);

    QLXFileProgressTitle(TEXT("Remapping Tasks ..."));
    std::vector<LUMTRAKTask*> vMoved;
    for (size_t i = 0; i < a; ++i) {
        LUMTRAKTask* t = vTasks[i];
        QLXFileProgressStep(static_cast<int>(i), static_cast<int>(a), TEXT("%s"), QLXStringFromW(t->Description()).c_str());
        // Inactive tasks are passed over, and so are those with neither references other than
        // segments nor assessments, as they have nothing to move.
        if (t->IsInactive() ||
            (t->IsRefEmpty(*this, CrossWalkImage::MaskAllButSegments) && !HasAssessments(*this, *t)))
            continue;
        std::vector<LUMTRAKTask*> vSame;
        for (size_t j = a; j < vTasks.size(); ++j)
            if (t->IsSamePath(vTasks[j]))
                vSame.push_back(vTasks[j]);
        // An old task without a counterpart is left as it is and does not join vMoved, so it is
        // not deleted below.
        if (vSame.empty())
            continue;
        // One cut, pasted into every new task of the path: a second cut would find nothing.
        CrossWalkImage tImage(L"Update");
        tImage.Cut(this, t, CrossWalkImage::MaskAll);
        // The cut took everything, but the paste leaves out segments, so the old task's segment
        // references are not carried over to the new tasks.
        for (LUMTRAKTask* r : vSame)
            tImage.Paste(this, r, CrossWalkImage::MaskAllButSegments);
        MoveAssessments(*this, *t, vSame);
        vMoved.push_back(t);
    }
    AssignParentsAll();
    QLXAppInfoBox(TEXT("%d Active Original Tasks Had Their Cross Walks Moved"), static_cast<int>(vMoved.size()));

    QLXFileProgressTitle(TEXT("Delete Original Tasks After Moving Cross Walks ..."));
    std::vector<bool> vDeleted(vMoved.size(), false);
    // The total allows for three full passes: 4 moved tasks give 12 steps. Skipped tasks are
    // stepped as well, and stopping early leaves the count short of the total.
    const int iSteps = static_cast<int>(3 * vMoved.size());
    int iStep = 0;
    for (int iPass = 0; iPass < 3; ++iPass) {
        size_t iThisPass = 0;
        // Going from last to first removes children that stand after their parents first, so the
        // parents can often go in the same pass.
        for (size_t j = vMoved.size(); j-- > 0;) {
            QLXFileProgressStep(iStep, iSteps, TEXT("%d/%d"), iStep, iSteps);
            ++iStep;
            LUMTRAKTask* t = vMoved[j];
            // vDeleted has to be tested first: vMoved still holds the pointers of freed tasks, and
            // the other two tests would use them. Children or a remaining assessment keep a task.
            if (vDeleted[j] || TaskHasChildren(t) || HasAssessments(*this, *t))
                continue;
            Delete(t);
            delete t;
            vDeleted[j] = true;
            ++iThisPass;
        }
        if (iThisPass == 0)
            break;
    }
    QLXFileProgressClose();
}

void LUMTRAKCourse::UpdateCurriculumCrossWalk(const wchar_t* pSubject)
{
    static const TCHAR kLocation[] = TEXT("LUMTRAKCourse::UpdateCurriculumCrossWalk()");
    const std::wstring tSubject = pSubject != nullptr ? pSubject : L"";
    QLXFileLogErrTitle(TEXT("Update Curriculum CrossWalk ..."));
    QLXFileLogErrWriteEnable(true);
    auto same = [](const auto& a, const auto& b) { return TextCompareNoCase(a.Get(), b.Get()) == 0; };
    const int iCount = static_cast<int>(vCurrElems.size());
    for (int i = 0; i < iCount; ++i) {
        LUMTRAKCurrElem* A = vCurrElems[i];
        if (TextCompareNoCase(A->d.tSubject.Get(), tSubject) != 0)
            continue;
        QLXFileProgressStep(i, iCount, TEXT("%s,%s,%s,%s"), QLXStringFromW(tSubject).c_str(), QLXStringFromW(A->d.tStrand.Get()).c_str(),
                            QLXStringFromW(A->d.tStandard.Get()).c_str(), QLXStringFromW(A->d.tDescription.Get()).c_str());
        // Each pair of elements is met from both sides. With three that belong together, the
        // second misses the third's references on the first round and gets them on its own turn as
        // A.
        for (LUMTRAKCurrElem* B : vCurrElems) {
            // An element is its own partner, which changes nothing.
            if (B == A || !same(A->d.tSubject, B->d.tSubject) || !same(A->d.tStrand, B->d.tStrand) ||
                !same(A->d.tStandard, B->d.tStandard))
                continue;
            uint8_t* p0 = nullptr;
            size_t n0 = 0;
            A->CurrRefSave(*this, p0, n0);
            // The buffer is taken over at once, so it is freed if the second save or the size
            // check throws.
            std::unique_ptr<uint8_t[]> pOwned0(p0);
            uint8_t* p1 = nullptr;
            size_t n1 = 0;
            B->CurrRefSave(*this, p1, n1);
            std::unique_ptr<uint8_t[]> pOwned1(p1);
            // Bytes are paired by position below, which makes sense only for buffers of equal
            // length.
            if (n0 != n1)
                throw new QLXFatalError(kLocation, TEXT("iBufferSize0!=iBufferSize1"));
            bool bChanged = false;
            for (size_t k = 0; k < n0; ++k) {
                // Only the low seven bits decide whether an entry is empty, so 0x80 counts as
                // empty. With 0x00 in p0 and 0x03 in p1, p0 gets 0x81 and p1 keeps its 0x03; when
                // both or neither are empty nothing changes, even if the values differ.
                const bool b0 = (p0[k] & 0x7F) == 0;
                const bool b1 = (p1[k] & 0x7F) == 0;
                if (b0 == b1)
                    continue;
                (b0 ? p0[k] : p1[k]) = 0x81;
                bChanged = true;
            }
            if (!bChanged)
                continue;
            const std::wstring tA = Trimmed(A->d.tDescription.Get());
            const std::wstring tB = Trimmed(B->d.tDescription.Get());
            // Differing descriptions are only logged; the merged references are restored to both
            // elements all the same. Case and outer white space do not count as a difference.
            if (TextCompareNoCase(tA, tB) != 0)
                QLXFileLogErr(TEXT("%s,%s.%s,\r\n%s\r\n%s"), QLXStringFromW(tSubject).c_str(), QLXStringFromW(A->d.tStrand.Get()).c_str(),
                              QLXStringFromW(A->d.tStandard.Get()).c_str(), QLXStringFromW(tA).c_str(), QLXStringFromW(tB).c_str());
            // Both buffers are written back because either side may have been filled in, at
            // different positions.
            A->CurrRefRestore(*this, p0, n0);
            B->CurrRefRestore(*this, p1, n1);
        }
    }
    QLXFileProgressClose();
    QLXFileLogErrDone();
}

void LUMTRAKCourse::UpdateGUIDInternet(const wchar_t* pAddress, const GUIDProgress& fProgress)
{
    // No settings are passed, so the current ones apply, with pAddress as the host if it is not
    // null. The count of tasks asked is dropped here.
    LUMTRAKCourseUpdate::GUIDInternet(*this, pAddress, fProgress);
}

void LUMTRAKCourse::ScrambleStudents()
{
    throw new QLXFatalError(TEXT("LUMTRAKCourse::ScrambleStudents()"), TEXT("Not Implemented"));
}
