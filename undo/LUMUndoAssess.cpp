#include "undo/LUMUndoAssess.h"

#include <cstring>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "shell/mainwindow/DlgPageRefresh.h"
#include "shell/mainwindow/DlgPaneHost.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgPane.h"

namespace lumundoassess {

constexpr const TCHAR* kExecute = TEXT("LUMUndoAssess::Execute()");
constexpr const TCHAR* kMake = TEXT("LUMUndoAssess::LUMUndoAssess()");

struct Form {
    SelectionType eType;
    const TCHAR* pDescription;
};

const Form kForms[] = {
    {selLUMNavStudent, TEXT("Assess Student")},
    {selLUMNavSeg, TEXT("Assess Segment")},
    {selLUMNavTrain, TEXT("Assess Training Plan")},
    {selLUMNavTaskHeading, TEXT("Assess Performance Element")},
    {selLUMNavTaskItem, TEXT("Assess Measurement Criteria")},
    {selLUMNavAsgnItem, TEXT("Assess Assignment Element")},
    {selLUMNavAsgnHeading, TEXT("Assess Assignment Element")},
    {selLUMNavTaskCategoryLevelAssess, TEXT("Assess Task Mastery Level for Inclusion on TRAK")},
    {selLUMNavTaskMasteryLevelAssess, TEXT("Assess Task Mastery Level Taught To")},
    {selLUMNavAsgnLevelAssess, TEXT("Assess Assignment")},
    {selLUMNavGapLevelAssess, TEXT("Assess Gap")},
    {selLUMNavGridLevelAssess, TEXT("Assess Grid Mastery Level")},
};

bool IsLevelForm(SelectionType e) noexcept
{
    return e == selLUMNavTaskCategoryLevelAssess || e == selLUMNavTaskMasteryLevelAssess ||
           e == selLUMNavAsgnLevelAssess || e == selLUMNavGapLevelAssess || e == selLUMNavGridLevelAssess;
}

const TCHAR* Described(SelectionType e)
{
    const TCHAR* p = LUMUndoAssess::DescriptionOf(e);
    if (p == nullptr)
        throw new QLXFatalError(kMake, TEXT("Unknown Type: %d"), static_cast<int>(e));
    return p;
}

void CountCheck(size_t iSaved, size_t iNow)
{
    if (iSaved != iNow)
        throw new QLXFatalError(kExecute, TEXT("Mismatched Counts: %u, %u"), static_cast<unsigned>(iSaved),
                                static_cast<unsigned>(iNow));
}

template <class V>
void Restore(V* p, uint32_t uRaw) noexcept
{
    if (p != nullptr && p->ValueRaw() != uRaw)
        p->ValueSetRaw(uRaw);
}

// The pane on screen lets go of its list's editor before the values come
// back and redraws its rows afterwards.
struct PaneAround {
    explicit PaneAround(bool bOn)
        : pPane(bOn && DlgMainPaneHost() != nullptr ? DlgMainPaneHost()->CurrentPane() : nullptr)
    {
        if (pPane != nullptr)
            pPane->UndoRefresh(true);
    }
    void Done()
    {
        if (pPane != nullptr)
            pPane->UndoRefresh(false);
        pPane = nullptr;
    }
    DlgPane* pPane;
};

LUMUndo* MakeFresh(LUMNavPtr p)
{
    return new LUMUndoAssess(p);
}

} // namespace lumundoassess


const TCHAR* LUMUndoAssess::DescriptionOf(SelectionType eType) noexcept
{
    for (const lumundoassess::Form& f : lumundoassess::kForms)
        if (f.eType == eType)
            return f.pDescription;
    return nullptr;
}

void LUMUndoAssess::Install()
{
    DlgUndoAssessFactory::Set(&lumundoassess::MakeFresh);
}

void LUMUndoAssess::Uninstall()
{
    DlgUndoAssessFactory::Set(nullptr);
}

LUMUndoAssess::LUMUndoAssess(LUMNavPtr p) : LUMUndo(lumundoassess::Described(p.eSelectionType)), eSelectionType(p.eSelectionType)
{
    LUMTRAKCourse& rCourse = *LUMNavCourse::CurrentCourse(true);
    switch (eSelectionType) {
    case selLUMNavStudent:
    case selLUMNavSeg:
    case selLUMNavTrain:
        SaveStudent(rCourse, p);
        break;
    case selLUMNavTaskHeading:
    case selLUMNavTaskItem:
        SaveTaskForm(rCourse, p);
        break;
    case selLUMNavAsgnItem:
    case selLUMNavAsgnHeading:
        SaveAsgn(rCourse, p);
        break;
    default:
        SaveLevels(rCourse);
        break;
    }
}

void LUMUndoAssess::SaveStudent(LUMTRAKCourse& rCourse, LUMNavPtr p)
{
    // A student, a segment or a training plan: one value per task; a
    // student's grades follow.
    LUMTRAKStudent* pStudent = nullptr;
    LUMTRAKSeg* pSeg = nullptr;
    LUMTRAKTrain* pTrain = nullptr;
    if (eSelectionType == selLUMNavStudent) {
        LUMNavStudent* pNode = p;
        pStudent = pNode != nullptr ? pNode->Student() : nullptr;
        if (pStudent == nullptr)
            throw new QLXFatalError(lumundoassess::kMake, TEXT("pStudent==NULL"));
        uRecordId = pStudent->RecordId();
    } else if (eSelectionType == selLUMNavSeg) {
        LUMNavSeg* pNode = p;
        pSeg = pNode != nullptr ? pNode->Seg() : nullptr;
        if (pSeg == nullptr)
            throw new QLXFatalError(lumundoassess::kMake, TEXT("pSeg==NULL"));
        uRecordId = pSeg->RecordId();
    } else {
        LUMNavTrain* pNode = p;
        pTrain = pNode != nullptr ? pNode->Train() : nullptr;
        if (pTrain == nullptr)
            throw new QLXFatalError(lumundoassess::kMake, TEXT("pTrain==NULL"));
        uRecordId = pTrain->RecordId();
    }
    for (LUMTRAKTask* pTask : rCourse.vTasks) {
        LUMTRAKAssess* pAssess = pStudent != nullptr ? pStudent->Assess(pTask->Id())
                                 : pSeg != nullptr   ? pSeg->Assess(pTask->Id())
                                                     : pTrain->Assess(pTask->Id());
        vId.push_back(pTask->Id());
        vValue.push_back(pAssess->ValueRaw());
    }
    if (pStudent != nullptr)
        for (LUMTRAKAsgnElem* pElem : rCourse.vAsgnElems) {
            vId.push_back(pElem->Id());
            vValue.push_back(pStudent->Grade(pElem->Id())->ValueRaw());
        }
}

void LUMUndoAssess::SaveTaskForm(LUMTRAKCourse& rCourse, LUMNavPtr p)
{
    LUMTRAKTask* pTask = nullptr;
    if (eSelectionType == selLUMNavTaskHeading) {
        LUMNavTaskHeading* pNode = p;
        pTask = pNode != nullptr ? pNode->Task() : nullptr;
    } else {
        LUMNavTaskItem* pNode = p;
        pTask = pNode != nullptr ? pNode->Task() : nullptr;
    }
    if (pTask == nullptr)
        throw new QLXFatalError(lumundoassess::kMake, TEXT("pTask==NULL"));
    uRecordId = pTask->Id();
    for (LUMTRAKStudent* pStudent : rCourse.vStudents) {
        vId.push_back(pStudent->RecordId());
        vValue.push_back(pStudent->Assess(pTask->Id())->ValueRaw());
    }
}

void LUMUndoAssess::SaveAsgn(LUMTRAKCourse& rCourse, LUMNavPtr p)
{
    LUMTRAKAsgnElem* pElem = nullptr;
    if (eSelectionType == selLUMNavAsgnItem) {
        LUMNavAsgnItem* pNode = p;
        pElem = pNode != nullptr ? pNode->AsgnElem() : nullptr;
    } else {
        LUMNavAsgnHeading* pNode = p;
        pElem = pNode != nullptr ? pNode->AsgnElem() : nullptr;
    }
    if (pElem == nullptr)
        throw new QLXFatalError(lumundoassess::kMake, TEXT("pAsgn==NULL"));
    uRecordId = pElem->Id();
    for (LUMTRAKTask* pTask : rCourse.vTasks) {
        LUMTRAKAsgnRef* pRef = pElem->AsgnRef(pTask->Id());
        vId.push_back(pTask->Id());
        vValue.push_back(pRef != nullptr ? pRef->ValueRaw() : 0);
    }
    for (LUMTRAKStudent* pStudent : rCourse.vStudents) {
        vId.push_back(pStudent->RecordId());
        vValue.push_back(pStudent->Grade(pElem->Id())->ValueRaw());
    }
}

void LUMUndoAssess::SaveLevels(LUMTRAKCourse& rCourse)
{
    switch (eSelectionType) {
    case selLUMNavTaskCategoryLevelAssess:
        for (LUMTRAKTask* pTask : rCourse.vTasks) {
            vId.push_back(pTask->Id());
            vLevel.push_back(pTask->d.iProficiencyThreshold);
        }
        break;
    case selLUMNavTaskMasteryLevelAssess:
        for (LUMTRAKTask* pTask : rCourse.vTasks) {
            vId.push_back(pTask->Id());
            vLevelTaught.push_back(pTask->d.iMasteryLevel);
            vLevelPostSecondary.push_back(pTask->d.iMasteryLevelPostSecondary);
            vLevelOther.push_back(pTask->d.iMasteryLevelOther);
            const auto* pBytes = reinterpret_cast<const uint8_t*>(&pTask->d.wCurrRef);
            vCurrRef.emplace_back(pBytes, pBytes + sizeof(pTask->d.wCurrRef));
        }
        break;
    case selLUMNavAsgnLevelAssess:
        for (LUMTRAKAsgnElem* pElem : rCourse.vAsgnElems) {
            vId.push_back(pElem->Id());
            vLevel.push_back(pElem->d.iMasteryLevel);
        }
        break;
    case selLUMNavGapLevelAssess:
        for (LUMTRAKGapElem* pElem : rCourse.vGapElems) {
            vId.push_back(pElem->Id());
            vLevel.push_back(pElem->d.iMasteryLevel);
        }
        break;
    case selLUMNavGridLevelAssess:
        for (LUMTRAKGridElem* pElem : rCourse.vGridElems) {
            vId.push_back(pElem->Id());
            vLevel.push_back(pElem->d.iMasteryLevel);
        }
        break;
    default:
        throw new QLXFatalError(lumundoassess::kMake, TEXT("Unknown Type: %d"), static_cast<int>(eSelectionType));
    }
}

void LUMUndoAssess::Execute()
{
    LUMTRAKCourse& rCourse = *LUMNavCourse::CurrentCourse(true);
    switch (eSelectionType) {
    case selLUMNavStudent:
        RestoreStudent(rCourse);
        break;
    case selLUMNavSeg:
    case selLUMNavTrain:
        RestoreSegOrTrain(rCourse);
        break;
    case selLUMNavTaskHeading:
    case selLUMNavTaskItem:
        RestoreTaskForm(rCourse);
        break;
    case selLUMNavAsgnItem:
    case selLUMNavAsgnHeading:
        RestoreAsgn(rCourse);
        break;
    default:
        if (!lumundoassess::IsLevelForm(eSelectionType))
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Unknown Type: %d"), static_cast<int>(eSelectionType));
        RestoreLevels(rCourse);
        break;
    }
}

void LUMUndoAssess::RestoreStudent(LUMTRAKCourse& rCourse)
{
    LUMTRAKStudent* pStudent = nullptr;
    for (LUMTRAKStudent* p : rCourse.vStudents)
        if (p->RecordId() == uRecordId)
            pStudent = p;
    if (pStudent == nullptr)
        throw new QLXFatalError(lumundoassess::kExecute, TEXT("Student not found: %u"), uRecordId);
    const size_t n = rCourse.vTasks.size();
    lumundoassess::CountCheck(vId.size(), n + rCourse.vAsgnElems.size());
    for (size_t i = 0; i < n; ++i)
        if (rCourse.vTasks[i]->Id() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Id's: %d, %d"), static_cast<int>(vId[i]),
                                    static_cast<int>(rCourse.vTasks[i]->Id()));
    for (size_t j = 0; j < rCourse.vAsgnElems.size(); ++j) {
        LUMTRAKAsgnElem* pElem = rCourse.vAsgnElems[j];
        if (pElem->Id() != vId[n + j])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Id's: %d, %d, %s"), static_cast<int>(vId[n + j]),
                                    static_cast<int>(pElem->Id()), pElem->d.tId.Get().c_str());
    }
    lumundoassess::PaneAround tPane(true);
    for (size_t i = 0; i < n; ++i)
        lumundoassess::Restore(pStudent->Assess(vId[i]), vValue[i]);
    for (size_t j = 0; j < rCourse.vAsgnElems.size(); ++j)
        lumundoassess::Restore(pStudent->Grade(vId[n + j]), vValue[n + j]);
    tPane.Done();
    if (DlgMainPageRefresh() != nullptr)
        DlgMainPageRefresh()->SelectAndRefresh(pStudent);
}

void LUMUndoAssess::RestoreSegOrTrain(LUMTRAKCourse& rCourse)
{
    LUMTRAKSeg* pSeg = nullptr;
    LUMTRAKTrain* pTrain = nullptr;
    if (eSelectionType == selLUMNavSeg) {
        for (LUMTRAKSeg* p : rCourse.vSegs)
            if (p->RecordId() == uRecordId)
                pSeg = p;
        if (pSeg == nullptr)
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Segment Not Found: %u"), uRecordId);
    } else {
        for (LUMTRAKTrain* p : rCourse.vTrains)
            if (p->RecordId() == uRecordId)
                pTrain = p;
        if (pTrain == nullptr)
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Training Plan Not Found: %u"), uRecordId);
    }
    lumundoassess::CountCheck(vId.size(), rCourse.vTasks.size());
    for (size_t i = 0; i < vId.size(); ++i)
        if (rCourse.vTasks[i]->Id() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Id's: %d, %d"), static_cast<int>(vId[i]),
                                    static_cast<int>(rCourse.vTasks[i]->Id()));
    for (size_t i = 0; i < vId.size(); ++i)
        lumundoassess::Restore(pSeg != nullptr ? pSeg->Assess(vId[i]) : pTrain->Assess(vId[i]), vValue[i]);
    if (DlgMainPageRefresh() == nullptr)
        return;
    if (pSeg != nullptr)
        DlgMainPageRefresh()->SelectAndRefresh(pSeg);
    else
        DlgMainPageRefresh()->SelectAndRefresh(pTrain);
}

void LUMUndoAssess::RestoreTaskForm(LUMTRAKCourse& rCourse)
{
    LUMTRAKTask* pTask = nullptr;
    for (LUMTRAKTask* p : rCourse.vTasks)
        if (p->Id() == uRecordId)
            pTask = p;
    if (pTask == nullptr)
        throw new QLXFatalError(lumundoassess::kExecute, TEXT("Task not found: %u"), uRecordId);
    lumundoassess::CountCheck(vId.size(), rCourse.vStudents.size());
    for (size_t i = 0; i < vId.size(); ++i) {
        LUMTRAKStudent* p = rCourse.vStudents[i];
        if (p->RecordId() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Id's: %d, %d, %s"), static_cast<int>(vId[i]),
                                    static_cast<int>(p->RecordId()), p->d.tName.Get().c_str());
    }
    lumundoassess::PaneAround tPane(true);
    for (size_t i = 0; i < vId.size(); ++i)
        lumundoassess::Restore(rCourse.vStudents[i]->Assess(pTask->Id()), vValue[i]);
    tPane.Done();
}

void LUMUndoAssess::RestoreAsgn(LUMTRAKCourse& rCourse)
{
    LUMTRAKAsgnElem* pElem = nullptr;
    for (LUMTRAKAsgnElem* p : rCourse.vAsgnElems)
        if (p->Id() == uRecordId)
            pElem = p;
    if (pElem == nullptr)
        throw new QLXFatalError(lumundoassess::kExecute, TEXT("AsgnElem not Found: %u"), uRecordId);
    const size_t n = rCourse.vTasks.size();
    lumundoassess::CountCheck(vId.size(), n + rCourse.vStudents.size());
    for (size_t i = 0; i < n; ++i) {
        LUMTRAKTask* p = rCourse.vTasks[i];
        if (p->Id() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Task Id's: %d, %d, %s"), static_cast<int>(vId[i]),
                                    static_cast<int>(p->Id()), p->d.tDescription.Get().c_str());
    }
    for (size_t j = 0; j < rCourse.vStudents.size(); ++j) {
        LUMTRAKStudent* p = rCourse.vStudents[j];
        if (p->RecordId() != vId[n + j])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched AsgnElem Id's: %d, %d, %s"),
                                    static_cast<int>(vId[n + j]), static_cast<int>(p->RecordId()),
                                    p->d.tName.Get().c_str());
    }
    lumundoassess::PaneAround tPane(true);
    for (size_t i = 0; i < n; ++i)
        lumundoassess::Restore(pElem->AsgnRef(vId[i]), vValue[i]);
    for (size_t j = 0; j < rCourse.vStudents.size(); ++j)
        lumundoassess::Restore(rCourse.vStudents[j]->Grade(pElem->Id()), vValue[n + j]);
    tPane.Done();
    if (DlgMainPageRefresh() != nullptr)
        DlgMainPageRefresh()->SelectAndRefresh(pElem);
}

void LUMUndoAssess::RestoreLevels(LUMTRAKCourse& rCourse)
{
    // Every id is checked before the pane on screen is told of the undo.
    auto Check = [&](size_t iNow, auto fId, const TCHAR* pCondition) {
        lumundoassess::CountCheck(vId.size(), iNow);
        for (size_t i = 0; i < iNow; ++i)
            if (fId(i) != vId[i])
                throw new QLXFatalError(lumundoassess::kExecute, TEXT("%s"), pCondition);
    };
    switch (eSelectionType) {
    case selLUMNavTaskCategoryLevelAssess:
    case selLUMNavTaskMasteryLevelAssess:
        Check(rCourse.vTasks.size(), [&](size_t i) { return rCourse.vTasks[i]->Id(); }, TEXT("pTask->Id()!=vId[i]"));
        break;
    case selLUMNavAsgnLevelAssess:
        Check(rCourse.vAsgnElems.size(), [&](size_t i) { return rCourse.vAsgnElems[i]->Id(); },
              TEXT("pAsgnElem->Id()!=vId[i]"));
        break;
    case selLUMNavGapLevelAssess:
        Check(rCourse.vGapElems.size(), [&](size_t i) { return rCourse.vGapElems[i]->Id(); },
              TEXT("pGapElem->Id()!=vId[i]"));
        break;
    default:
        Check(rCourse.vGridElems.size(), [&](size_t i) { return rCourse.vGridElems[i]->Id(); },
              TEXT("pGridElem->Id()!=vId[i]"));
        break;
    }
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoAssessRefresh(eSelectionType, true);
    for (size_t i = 0; i < vId.size(); ++i) {
        switch (eSelectionType) {
        case selLUMNavTaskCategoryLevelAssess:
            rCourse.vTasks[i]->d.iProficiencyThreshold = static_cast<uint16_t>(vLevel[i]);
            break;
        case selLUMNavTaskMasteryLevelAssess: {
            LUMTRAKTask::Data& d = rCourse.vTasks[i]->d;
            d.iMasteryLevel = static_cast<uint16_t>(vLevelTaught[i]);
            d.iMasteryLevelPostSecondary = static_cast<uint16_t>(vLevelPostSecondary[i]);
            d.iMasteryLevelOther = static_cast<uint16_t>(vLevelOther[i]);
            std::memcpy(&d.wCurrRef, vCurrRef[i].data(), sizeof(d.wCurrRef));
            break;
        }
        case selLUMNavAsgnLevelAssess:
            rCourse.vAsgnElems[i]->d.iMasteryLevel = vLevel[i];
            break;
        case selLUMNavGapLevelAssess:
            rCourse.vGapElems[i]->d.iMasteryLevel = vLevel[i];
            break;
        default:
            rCourse.vGridElems[i]->d.iMasteryLevel = vLevel[i];
            break;
        }
    }
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoAssessRefresh(eSelectionType, false);
}
