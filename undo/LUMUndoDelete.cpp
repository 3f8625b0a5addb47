#include "undo/LUMUndoDelete.h"

#include <memory>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"
#include "shell/dlg/DlgLUMTRAK.h"

namespace {

const TCHAR kDeleteExecute[] = TEXT("LUMUndoDelete::Execute()");

// A buffer that a model save allocated, kept as a vector.
template <class F>
std::vector<uint8_t> Kept(F&& fSave)
{
    uint8_t* p = nullptr;
    size_t n = 0;
    fSave(p, n);
    std::unique_ptr<uint8_t[]> owned(p);
    return std::vector<uint8_t>(p, p + n);
}

// The length each of the nine task buffers must have in the course now.
std::array<size_t, 9> TaskBufferSizes(const LUMTRAKCourse& c)
{
    return {c.vStudents.size(),    c.vSegs.size(),           c.vTrains.size(),
            c.vArtics.size(),      c.vCurrElems.size(),      4 * c.vAsgnElems.size(),
            4 * c.vRuleElems.size(), c.vGapElems.size(),     c.vGridElems.size()};
}

LUMTRAKTask* TaskOfNode(LUMTRAKTask* p)
{
    if (p == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoDelete::LUMUndoDelete()"), TEXT("pTask==NULL"));
    return p;
}

} // namespace

LUMUndoDelete::LUMUndoDelete(LUMNavPtr p, const TCHAR* pDescription) : LUMUndo(pDescription)
{
    locItem = p.NavLoc();
    eSavedType = p.eSelectionType;
}

LUMUndoDelete::LUMUndoDelete(LUMNavTaskCategory* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Topic"))
{
    LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
    tTask = TaskSave(c, *TaskOfNode(pNode->Task()));
    for (LUMNavItem* pChild : pNode->Children()) {
        if (pChild->SelectionType() != selLUMNavTaskHeading)
            continue;
        auto* pHeading = static_cast<LUMNavTaskHeading*>(pChild->NavPtr());
        vChildTasks.push_back(TaskSave(c, *TaskOfNode(pHeading->Task())));
        for (LUMNavItem* pGrand : pHeading->Children()) {
            if (pGrand->SelectionType() == selLUMNavTaskItem)
                vChildTasks.push_back(
                    TaskSave(c, *TaskOfNode(static_cast<LUMNavTaskItem*>(pGrand->NavPtr())->Task())));
        }
    }
}

LUMUndoDelete::LUMUndoDelete(LUMNavTaskHeading* pNode)
    : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Performance Element"))
{
    LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
    tTask = TaskSave(c, *TaskOfNode(pNode->Task()));
    for (LUMNavItem* pChild : pNode->Children()) {
        if (pChild->SelectionType() == selLUMNavTaskItem)
            vChildTasks.push_back(TaskSave(c, *TaskOfNode(static_cast<LUMNavTaskItem*>(pChild->NavPtr())->Task())));
    }
}

LUMUndoDelete::LUMUndoDelete(LUMNavTaskItem* pNode)
    : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Measurement Criteria"))
{
    tTask = TaskSave(*LUMNavCourse::CurrentCourse(true), *TaskOfNode(pNode->Task()));
}

LUMUndoDelete::LUMUndoDelete(LUMNavStudent* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Student"))
{
    LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
    const LUMTRAKStudent* pStudent = pNode->Student();
    if (pStudent == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoDelete::LUMUndoDelete()"), TEXT("pStudent==NULL"));
    LUMTRAKStudent::DataCopy(dStudent, pStudent->d);
    vStudentValues = Kept([&](uint8_t*& p, size_t& n) { pStudent->AssessSave(c, p, n); });
    for (size_t i = 0; i < c.vStudents.size(); i++) {
        if (c.vStudents[i] == pStudent)
            iStudentIndex = i;
    }
}

LUMUndo* LUMUndoDelete::Make(LUMNavPtr p)
{
    switch (p.eSelectionType) {
    case selLUMNavStudent:
        return new LUMUndoDelete(static_cast<LUMNavStudent*>(p));
    case selLUMNavTaskCategory:
        return new LUMUndoDelete(static_cast<LUMNavTaskCategory*>(p));
    case selLUMNavTaskHeading:
        return new LUMUndoDelete(static_cast<LUMNavTaskHeading*>(p));
    case selLUMNavTaskItem:
        return new LUMUndoDelete(static_cast<LUMNavTaskItem*>(p));
    default:
        return nullptr;
    }
}

LUMUndoDelete::TaskImage LUMUndoDelete::TaskSave(LUMTRAKCourse& c, const LUMTRAKTask& t)
{
    TaskImage r;
    r.uId = t.Id();
    r.d = t.d;
    r.aValues[0] = Kept([&](uint8_t*& p, size_t& n) { t.AssessSave(c, p, n); });
    r.aValues[1] = Kept([&](uint8_t*& p, size_t& n) { t.SegRefSave(c, p, n); });
    r.aValues[2] = Kept([&](uint8_t*& p, size_t& n) { t.TrainRefSave(c, p, n); });
    r.aValues[3] = Kept([&](uint8_t*& p, size_t& n) { t.ArticRefSave(c, p, n); });
    r.aValues[4] = Kept([&](uint8_t*& p, size_t& n) { t.CurrRefSave(c, p, n); });
    r.aValues[5] = Kept([&](uint8_t*& p, size_t& n) { t.AsgnRefSave(c, p, n); });
    r.aValues[6] = Kept([&](uint8_t*& p, size_t& n) { t.RuleRefSave(c, p, n); });
    r.aValues[7] = Kept([&](uint8_t*& p, size_t& n) { t.GapRefSave(c, p, n); });
    r.aValues[8] = Kept([&](uint8_t*& p, size_t& n) { t.GridRefSave(c, p, n); });
    return r;
}

void LUMUndoDelete::TaskRestore(LUMTRAKCourse& c, LUMTRAKTask& t, const TaskImage& r)
{
    auto at = [&](size_t i) { return r.aValues[i].data(); };
    auto size = [&](size_t i) { return r.aValues[i].size(); };
    t.AssessRestore(c, at(0), size(0), false);
    t.SegRefRestore(c, at(1), size(1), false);
    t.TrainRefRestore(c, at(2), size(2), false);
    t.ArticRefRestore(c, at(3), size(3), false);
    t.CurrRefRestore(c, at(4), size(4), false);
    t.GapRefRestore(c, at(7), size(7), false);
    t.GridRefRestore(c, at(8), size(8), false);
    t.AsgnRefRestore(c, at(5), size(5), false);
    t.RuleRefRestore(c, at(6), size(6), false);
}

void LUMUndoDelete::Check(LUMTRAKCourse& c) const
{
    const std::array<size_t, 9> aSizes = TaskBufferSizes(c);
    auto check = [&](const TaskImage& r) {
        for (const LUMTRAKTask* p : c.vTasks) {
            if (p->Id() == r.uId || p->d.uRecordId == r.d.uRecordId)
                throw new QLXFatalError(kDeleteExecute, TEXT("Record already exists: %u"), r.uId);
        }
        for (size_t i = 0; i < aSizes.size(); i++) {
            if (r.aValues[i].size() != aSizes[i])
                throw new QLXFatalError(kDeleteExecute, TEXT("Saved values do not fit the course: %u, %u, %u"),
                                        static_cast<unsigned>(i), static_cast<unsigned>(r.aValues[i].size()),
                                        static_cast<unsigned>(aSizes[i]));
        }
    };
    check(tTask);
    for (const TaskImage& r : vChildTasks)
        check(r);
}

void LUMUndoDelete::Execute()
{
    LUMNavCourse* pCourseNode = LUMNavCourse::pLastSelected;
    if (pCourseNode == nullptr || pCourseNode->Course() == nullptr)
        throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavCourse==NULL"));
    switch (eSavedType) {
    case selLUMNavTaskCategory:
    case selLUMNavTaskHeading:
    case selLUMNavTaskItem:
        ExecuteTask(pCourseNode);
        return;
    case selLUMNavStudent:
        ExecuteStudent(pCourseNode);
        return;
    default:
        throw new QLXFatalError(kDeleteExecute, TEXT("Unexpected Type: %d"), static_cast<int>(eSavedType));
    }
}

void LUMUndoDelete::ExecuteTask(LUMNavCourse* pCourseNode)
{
    LUMTRAKCourse& c = *pCourseNode->Course();
    LUMNavTreeView* pTree = pCourseNode->TreeView();
    // Checks first: nothing is inserted unless the whole image fits.
    Check(c);
    LUMNavTaskCategoryList* pList = nullptr;
    LUMNavTaskCategory* pCategory = nullptr;
    LUMNavTaskHeading* pHeading = nullptr;
    LUMNavItem* pAfter = nullptr;
    switch (eSavedType) {
    case selLUMNavTaskCategory:
        pList = pCourseNode->TaskCategoryList();
        if (pList == nullptr)
            throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavTaskCategoryList==NULL"));
        pAfter = locItem.AntecedentTaskCategory(pCourseNode);
        break;
    case selLUMNavTaskHeading:
        pCategory = locItem.TaskCategory(pCourseNode);
        if (pCategory == nullptr)
            throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavTaskCategory==NULL"));
        pAfter = locItem.AntecedentTaskHeading(pCourseNode);
        break;
    default:
        pHeading = locItem.TaskHeading(pCourseNode);
        if (pHeading == nullptr)
            throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavTaskHeading==NULL"));
        pAfter = locItem.AntecedentTaskItem(pCourseNode, pHeading);
        break;
    }

    const bool bPlaceholders = LUMNavTaskFamily::Placeholders(c);
    auto itemNew = [&](LUMNavTaskHeading* p) {
        if (p != nullptr && bPlaceholders && !p->Task()->NoChildren())
            p->Add(new LUMNavTaskItemNew(pTree, p));
    };
    LUMNavItem* pTop = nullptr;
    auto* pTask = new LUMTRAKTask(tTask.uId, tTask.d);
    if (eSavedType == selLUMNavTaskCategory) {
        pCategory = new LUMNavTaskCategory(pTree, pList, pTask);
        pList->AddAfter(pCategory, pAfter);
        pTop = pCategory;
    } else if (eSavedType == selLUMNavTaskHeading) {
        pHeading = new LUMNavTaskHeading(pTree, pCategory, pTask);
        pCategory->AddAfter(pHeading, pAfter);
        pTop = pHeading;
    } else {
        auto* pItem = new LUMNavTaskItem(pTree, pHeading, pTask);
        pHeading->AddAfter(pItem, pAfter);
        pTop = pItem;
    }
    TaskRestore(c, *pTask, tTask);
    pTree->ItemBold(pTop, eSavedType != selLUMNavTaskItem || pTask->IsInactive());

    // The children, in their saved order below the restored node.
    LUMNavTaskHeading* pCurrent = eSavedType == selLUMNavTaskHeading ? pHeading : nullptr;
    for (const TaskImage& r : vChildTasks) {
        auto* pChild = new LUMTRAKTask(r.uId, r.d);
        if (eSavedType == selLUMNavTaskCategory && pChild->IsCategory()) {
            delete pChild;
            throw new QLXFatalError(kDeleteExecute, TEXT("pTask->IsCategory()"));
        }
        if (eSavedType == selLUMNavTaskCategory && pChild->IsHeading()) {
            itemNew(pCurrent);
            pCurrent = new LUMNavTaskHeading(pTree, pCategory, pChild);
            pCategory->AddLastEx(pCurrent);
            TaskRestore(c, *pChild, r);
            pTree->ItemBold(pCurrent, true);
            continue;
        }
        if (pCurrent == nullptr) {
            delete pChild;
            throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavTaskHeading==NULL"));
        }
        auto* pItem = new LUMNavTaskItem(pTree, pCurrent, pChild);
        pCurrent->AddLastEx(pItem);
        TaskRestore(c, *pChild, r);
    }
    if (eSavedType != selLUMNavTaskItem)
        itemNew(pCurrent);
    if (eSavedType == selLUMNavTaskCategory && bPlaceholders && !pTask->NoChildren())
        pCategory->Add(new LUMNavTaskHeadingNew(pTree, pCategory));

    LUMNavMainWindow& rMain = LUMNavMain();
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->NavEnsureVisible(pTop);
    rMain.ItemSelect(pTop);
    pCourseNode->SortTasks();
    pCourseNode->AssignTaskNumbers();
}

void LUMUndoDelete::ExecuteStudent(LUMNavCourse* pCourseNode)
{
    LUMTRAKCourse& c = *pCourseNode->Course();
    auto* pList = static_cast<LUMNavStudentList*>(pCourseNode->ListItem(LUMNavCourseSlot::StudentList));
    if (pList == nullptr)
        throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavStudentList==NULL"));
    for (const LUMTRAKStudent* p : c.vStudents) {
        if (p->d.uRecordId == dStudent.uRecordId)
            throw new QLXFatalError(kDeleteExecute, TEXT("Record already exists: %u"), dStudent.uRecordId);
    }
    if (iStudentIndex > c.vStudents.size())
        throw new QLXFatalError(kDeleteExecute, TEXT("Illegal Item Index: %u, %u"), static_cast<unsigned>(iStudentIndex),
                                static_cast<unsigned>(c.vStudents.size()));
    // The values go in before the node, so a buffer that no longer fits
    // leaves the course and the tree as they were.
    auto pStudent = std::make_unique<LUMTRAKStudent>(c, dStudent, nullptr, 0);
    pStudent->AssessInit(c);
    pStudent->GradesInit(c);
    pStudent->AssessRestore(c, vStudentValues.data(), vStudentValues.size());
    auto* pNode = new LUMNavStudent(pCourseNode->TreeView(), pList, pStudent.release());
    pList->Add(pNode);
    // Back to its former place in the course's student order.
    auto& v = c.vStudents;
    if (!v.empty() && v.back() == pNode->Student() && iStudentIndex + 1 < v.size()) {
        v.pop_back();
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(iStudentIndex), pNode->Student());
    }
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->NavEnsureVisible(pNode);
    LUMNavMain().ItemSelect(pNode);
}
