/*
 * Brings a course's record lists up to date from another course or from a task-id service.
 * Matching tasks are paired through vChildren: TaskListMarkFound fills it by path,
 * TaskListDeleteUnused spares tasks that have links, and CopyAssessments follows links set before
 * it is called. The bInactive flag joins marking to deletion, since a task without it is not
 * deleted. Results are shown through pQLXApp when that is set, and failures that stop the work are
 * thrown as QLXFatalError pointers.
 */
#include "model/LUMTRAKCourseUpdate.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTaskMap.h"

namespace {
bool SystemInternetAvailable()
{
    return LUMGUID::InternetAvailable();
}

// Ids are compared without regard to case, and the first match wins. The student returned still
// belongs to the course; null means no match.
const LUMTRAKStudent* FindStudent(const LUMTRAKRecordCourse& rCourse, const std::wstring& tId)
{
    for (const LUMTRAKStudent* s : rCourse.vStudents)
        if (::lstrcmpiW(s->d.tId.Get().c_str(), tId.c_str()) == 0)
            return s;
    return nullptr;
}
} // namespace

bool (*LUMTRAKCourseUpdate::pInternetAvailable)() = &SystemInternetAvailable;

size_t LUMTRAKCourseUpdate::CopyAssessments(LUMTRAKRecordCourse& rCurrent, const LUMTRAKRecordCourse& rSource,
                                            std::vector<std::wstring>& vErrors)
{
    static const TCHAR kLocation[] = TEXT("LUMTRAKCourse::UpdateAssessments()");
    uint8_t eMode = rCurrent.TaskNumbering();
    // Mapping problems are reported here once per task. The loop over students skips the same
    // tasks without a word, or each problem would appear once for each student.
    for (const LUMTRAKTask* t : rCurrent.vTasks) {
        if (t->vChildren.size() > 1)
            vErrors.push_back(QLXStringFormatW(4096, L"Destination Task Mapped Too Many Times: '%s'",
                                               t->NumberAndDescription(eMode).c_str()));
        else if (t->vChildren.empty())
            vErrors.push_back(
                QLXStringFormatW(4096, L"Unmapped Destination Task: '%s'", t->NumberAndDescription(eMode).c_str()));
    }
    size_t iCopied = 0;
    for (LUMTRAKStudent* s : rCurrent.vStudents) {
        std::wstring tId = s->d.tId.Get();
        std::wstring tName = s->d.tName.Get();
        const LUMTRAKStudent* pSource = FindStudent(rSource, tId);
        if (pSource == nullptr) {
            vErrors.push_back(QLXStringFormatW(4096, L"Student Not Found: %s, %s", tId.c_str(), tName.c_str()));
            continue;
        }
        std::wstring tSourceName = pSource->d.tName.Get();
        // An equal id is not enough: the name must match too, ignoring case, or the student is
        // reported and left unchanged.
        if (::lstrcmpiW(tName.c_str(), tSourceName.c_str()) != 0) {
            vErrors.push_back(QLXStringFormatW(4096, L"Student Names Do Not Match: %s, %s, %s", tId.c_str(),
                                               tName.c_str(), tSourceName.c_str()));
            continue;
        }
        for (const LUMTRAKTask* t : rCurrent.vTasks) {
            if (t->vChildren.size() != 1)
                continue;
            LUMTRAKAssess* pAssess = s->Assess(t->Id());
            if (pAssess == nullptr)
                throw new QLXFatalError(kLocation, TEXT("pAssess==NULL"));
            const LUMTRAKAssess* pAssessSrc = pSource->Assess(t->vChildren[0]->Id());
            if (pAssessSrc == nullptr)
                throw new QLXFatalError(kLocation, TEXT("pAssessSrc==NULL"));
            // An older course that never assessed the task does not erase
            // what the current one holds.
            if (pAssessSrc->Value() == 0 && pAssess->Value() != 0)
                continue;
            // A source of 2 replaces a current 3, while a source of 0 leaves the 3 alone. Equal
            // values, 0 on 0 included, are set and counted too, so the result is the number of
            // copies, not of changes.
            pAssess->ValueSet(pAssessSrc->Value());
            ++iCopied;
        }
    }
    return iCopied;
}

size_t LUMTRAKCourseUpdate::TaskListMarkFound(LUMTRAKRecordCourse& rCurrent, LUMTRAKRecordCourse& rNew)
{
    // A mark of 1 means not found yet. Clearing it on the first match pairs an old task with one
    // new task at most.
    for (LUMTRAKTask* t : rCurrent.vTasks)
        t->bMark = 1;
    for (size_t i = 0; i < rNew.vTasks.size(); ++i) {
        LUMTRAKTask* q = rNew.vTasks[i];
        QLXFileProgressStep(static_cast<int>(i), static_cast<int>(rNew.vTasks.size()), TEXT("%s"),
                            QLXStringFromW(q->Description()).c_str());
        // The loop does not stop at a match, because several old tasks may have the path of one
        // new task.
        for (LUMTRAKTask* t : rCurrent.vTasks)
            if (t->bMark != 0 && t->IsSamePath(q)) {
                t->bMark = 0;
                t->ChildAdd(q);
                q->ChildAdd(t);
            }
    }
    size_t iFound = 0;
    for (LUMTRAKTask* t : rCurrent.vTasks) {
        // A found task keeps the bInactive it had; only tasks that were not found are changed.
        if (t->bMark != 0)
            t->d.bInactive = 1;
        else
            ++iFound;
    }
    // Counted apart from iFound because the two can differ: two old tasks on the path of one new
    // task give 2 old and 1 new. Links must have been cleared before the call, or old ones would
    // be counted here.
    size_t iNewFound = 0;
    for (const LUMTRAKTask* q : rNew.vTasks)
        if (!q->vChildren.empty())
            ++iNewFound;
    if (pQLXApp != nullptr)
        pQLXApp->Info(TEXT("%d of %d Old Tasks Found in New List\n%d of %d New Tasks Found in Old List"),
                      static_cast<int>(iFound), static_cast<int>(rCurrent.vTasks.size()), static_cast<int>(iNewFound),
                      static_cast<int>(rNew.vTasks.size()));
    return iFound;
}

size_t LUMTRAKCourseUpdate::TaskListDeleteUnused(LUMTRAKRecordCourse& rCurrent,
                                                 const std::function<void(LUMTRAKTask*)>& fDelete)
{
    // The low 16 bits without RefSeg, so references from segments alone do not keep a task.
    const uint32_t uAllButSegments = 0xFFFF & ~static_cast<uint32_t>(LUMTRAKTask::RefSeg);
    auto inUse = [&](const LUMTRAKTask* t) {
        if (t->d.bInactive == 0 || !t->vChildren.empty() || !t->IsRefEmpty(rCurrent, uAllButSegments))
            return true;
        // Students' work on a task keeps it.
        for (const LUMTRAKStudent* s : rCurrent.vStudents) {
            const LUMTRAKAssess* a = s->Assess(t->Id());
            if (a != nullptr && a->Value() != 0)
                return true;
        }
        // Children are found through pParent, so parents must be linked before the call. A parent
        // stays as long as a child of it is in the list.
        for (const LUMTRAKTask* u : rCurrent.vTasks)
            if (u->pParent == t)
                return true;
        return false;
    };
    size_t iDeleted = 0;
    // Deleting a child can free its parent. A parent earlier in the list goes in the same pass;
    // one that stands after its child has to wait for the next.
    for (int iPass = 0; iPass < 3; ++iPass) {
        size_t iThisPass = 0;
        // Walking backwards keeps the index valid while fDelete takes the current task out of
        // vTasks.
        for (size_t i = rCurrent.vTasks.size(); i-- > 0;) {
            LUMTRAKTask* t = rCurrent.vTasks[i];
            if (inUse(t))
                continue;
            fDelete(t);
            ++iThisPass;
        }
        iDeleted += iThisPass;
        if (iThisPass == 0)
            break;
    }
    if (pQLXApp != nullptr)
        pQLXApp->Info(TEXT("%d Inactive Tasks With No Cross Walk (other than Segmentation) were Deleted"),
                      static_cast<int>(iDeleted));
    return iDeleted;
}

void LUMTRAKCourseUpdate::SegmentsRenameOld(LUMTRAKRecordCourse& rCourse)
{
    for (LUMTRAKSeg* p : rCourse.vSegs) {
        std::wstring tName = p->d.tName.Get();
        // The test ignores case and stops a second run from adding the prefix again.
        if (::_wcsnicmp(tName.c_str(), L"old_", 4) == 0)
            continue;
        std::wstring tNew = L"old_" + tName;
        // The name is held to 63 characters: one of 59 still fits with its prefix, one of 60 would
        // make 64 and is cut.
        if (tNew.size() > 63)
            tNew.resize(QLXStrPairCut(tNew.c_str(), 63));
        p->d.tName.Set(tNew);
    }
}

size_t LUMTRAKCourseUpdate::FirstNewTask(size_t iFirstNew, size_t iTasks)
{
    // An index equal to the count is refused too, since at least one new task must follow. With 0
    // as the answer no task counts as old, and UpdateTaskListCrossWalks moves nothing.
    if (iFirstNew < iTasks)
        return iFirstNew;
    if (pQLXApp != nullptr)
        pQLXApp->Error(TEXT("Corrupt Task List in File"));
    return 0;
}

size_t LUMTRAKCourseUpdate::GUIDInternet(LUMTRAKRecordCourse& rCourse, const wchar_t* pAddress,
                                         const Progress& fProgress, const LUMGUIDSettings* pSettings)
{
    if (!pInternetAvailable())
        throw new QLXFatalError(TEXT("LUMTRAKCourse::UpdateGUIDInternet()"), TEXT("LUMGUID is not Available"));
    // The settings are copied, so putting in pAddress as the host does not alter the caller's
    // settings or the current ones.
    LUMGUIDSettings tSettings = pSettings != nullptr ? *pSettings : LUMGUIDSettings::Current();
    if (pAddress != nullptr)
        tSettings.tHost = pAddress;
    LUMGUID tClient(tSettings);

    LUMTRAKTaskMap::Link(rCourse);
    std::vector<LUMGUIDItem> vItems;
    for (LUMTRAKTask* t : rCourse.vTasks) {
        LUMGUIDItem tItem;
        size_t iLength = 0;
        wchar_t* pPath = t->PathMultiString(iLength);
        // The path is a run of zero-terminated strings ended by an empty one: "A", "B" and the
        // empty string give two context entries. They are copied before the buffer is freed.
        for (const wchar_t* p = pPath; p != nullptr && *p != 0; p += std::wcslen(p) + 1)
            tItem.vContext.emplace_back(p);
        LUMTRAKTask::PathMultiStringFree(pPath);
        // The item starts with the task's present id, so writing it back without an answer changes
        // nothing.
        tItem.tId = t->d.wGUIDInternet.Get();
        vItems.push_back(std::move(tItem));
    }
    // Items and tasks share one index, so vTasks must keep its order until the ids are stored.
    size_t iAsked = LUMGUIDUpdate(tClient, vItems, [&](size_t i, size_t n) {
        if (fProgress)
            fProgress(i, n, rCourse.vTasks[i]);
    });
    for (size_t i = 0; i < iAsked; ++i) {
        std::wstring tId = vItems[i].tId;
        if (tId.size() > 39)
            tId.resize(QLXStrPairCut(tId.c_str(), 39));
        rCourse.vTasks[i]->d.wGUIDInternet.Set(tId);
    }
    // The links serve this update only; a caller that needs parents afterwards must assign them
    // again.
    for (LUMTRAKTask* t : rCourse.vTasks)
        t->pParent = t->pNext = t->pChild = nullptr;
    return iAsked;
}
