/*
 * Saves what a delete in the course tree is about to remove and puts it back on undo. A
 * constructor, chosen by Make from the kind of the node, runs while the node still exists and
 * copies its place, its record bytes and its values, plus those of the headings and items below it
 * in tree order. Execute checks ids and buffer lengths against the course as it now stands, builds
 * new records and nodes at the saved place, and selects the restored node. The value buffers are
 * sized by the course's counts of tasks, students or elements, so a change to those counts has to
 * be undone before this record runs.
 */
#include "undo/LUMUndoDelete.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"
#include "shell/mainwindow/DlgSelection.h"

namespace {

// The source named in errors raised while undoing, including those from the helpers that Execute
// reaches.
const TCHAR kDeleteExecute[] = TEXT("LUMUndoDelete::Execute()");

// A buffer that a model save allocated, kept as a vector.
template <class F>
std::vector<uint8_t> Kept(F&& fSave)
{
    // Both start empty, so a save that allocates nothing gives an empty vector.
    uint8_t* p = nullptr;
    size_t n = 0;
    fSave(p, n);
    // Ownership is taken before the copy: if the vector cannot allocate, the save's buffer is
    // still freed. The save must have used new[], since the array form of delete releases it.
    std::unique_ptr<uint8_t[]> owned(p);
    return std::vector<uint8_t>(p, p + n);
}

// The length each of the nine task buffers must have in the course now.
std::array<size_t, 9> TaskBufferSizes(const LUMTRAKCourse& c)
{
    // The order is that of the aValues slots filled by TaskSave, and Check compares them index by
    // index. Lengths are in bytes: assignments and rules take four for each element, the others
    // one. With 3 assignment elements, slot 5 must hold 12 bytes.
    return {c.vStudents.size(),    c.vSegs.size(),           c.vTrains.size(),
            c.vArtics.size(),      c.vCurrElems.size(),      4 * c.vAsgnElems.size(),
            4 * c.vRuleElems.size(), c.vGapElems.size(),     c.vGridElems.size()};
}

LUMTRAKTask* TaskOfNode(LUMTRAKTask* p)
{
    // Errors here are thrown as pointers to a new QLXFatalError, so a handler has to catch the
    // pointer type, or everything.
    if (p == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoDelete::LUMUndoDelete()"), TEXT("pTask==NULL"));
    return p;
}


// What the delete undo needs of an element family besides its tree traits:
// the one save and restore of an element's values, their length in the
// course now, where a category, heading or item goes back, and the family's
// sort and numbering.  Assignment categories and headings are not restored
// (kTree false): only items.
template <class Fam>
struct UndoDeleteFamily;

// NAME is pasted into member names, so Curr yields CurrCategoryList, AntecedentCurrCategory and
// AssignCurrNumbers; a family whose classes break that naming pattern does not compile. The value
// buffer of these families is one byte per task, which is why Size is the plain task count.
#define UNDO_DELETE_FAMILY(FAM, NAME, SAVE, RESTORE, SORT)                                                         \
    template <>                                                                                                \
    struct UndoDeleteFamily<FAM> {                                                                             \
        using Rec = FAM::Record;                                                                               \
        static constexpr bool kTree = true;                                                                    \
        static constexpr const TCHAR* pIsCategory = TEXT("p" #NAME "->IsCategory()");                          \
        static constexpr const TCHAR* pNoCategory = TEXT("p" #NAME "Category==NULL");                          \
        static constexpr const TCHAR* pNoHeading = TEXT("pLUMNav" #NAME "Heading==NULL");                      \
        static constexpr const TCHAR* pNoList = TEXT("pLUMNav" #NAME "CategoryList==NULL");                    \
        static void Save(const Rec& r, LUMTRAKCourse& c, uint8_t*& p, size_t& n) { r.SAVE(c, p, n); }         \
        static void Restore(Rec& r, LUMTRAKCourse& c, const std::vector<uint8_t>& v)                           \
        {                                                                                                      \
            r.RESTORE(c, v.data(), v.size());                                                                  \
        }                                                                                                      \
        static size_t Size(const LUMTRAKCourse& c) { return c.vTasks.size(); }                                 \
        static FAM::List* List(LUMNavCourse* p) { return p->NAME##CategoryList(); }                            \
        static FAM::Category* Category(const LUMNavLoc& l, LUMNavCourse* p) { return l.NAME##Category(p); }    \
        static FAM::Heading* Heading(const LUMNavLoc& l, LUMNavCourse* p) { return l.NAME##Heading(p); }       \
        static LUMNavItem* AfterCategory(const LUMNavLoc& l, LUMNavCourse* p)                                  \
        {                                                                                                      \
            return l.Antecedent##NAME##Category(p);                                                            \
        }                                                                                                      \
        static LUMNavItem* AfterHeading(const LUMNavLoc& l, LUMNavCourse* p)                                   \
        {                                                                                                      \
            return l.Antecedent##NAME##Heading(p);                                                             \
        }                                                                                                      \
        static LUMNavItem* AfterItem(const LUMNavLoc& l, LUMNavCourse* p, FAM::Heading* h)                     \
        {                                                                                                      \
            return l.Antecedent##NAME##Item(p, h);                                                             \
        }                                                                                                      \
        static void Order(LUMNavCourse* p)                                                                     \
        {                                                                                                      \
            p->SORT();                                                                                         \
            p->Assign##NAME##Numbers();                                                                        \
        }                                                                                                      \
    };

// The save, restore and sort names are passed in full because they follow no single pattern:
// articulations use AssessSave and AssessRestore where the others have a RefSave and RefRestore
// pair.
UNDO_DELETE_FAMILY(LUMNavCurrFamily, Curr, CurrRefSave, CurrRefRestore, SortCurrElems)
UNDO_DELETE_FAMILY(LUMNavGapFamily, Gap, GapRefSave, GapRefRestore, SortGapElems)
UNDO_DELETE_FAMILY(LUMNavGridFamily, Grid, GridRefSave, GridRefRestore, SortGridElems)
UNDO_DELETE_FAMILY(LUMNavArticFamily, Artic, AssessSave, AssessRestore, SortArtics)
#undef UNDO_DELETE_FAMILY

template <>
struct UndoDeleteFamily<LUMNavAsgnFamily> {
    using Rec = LUMTRAKAsgnElem;
    // With false here, ExecuteElem drops its category and heading branches at compile time. That
    // is what allows this specialization to go without List, Category, AfterCategory and
    // AfterHeading.
    static constexpr bool kTree = false;
    static constexpr const TCHAR* pIsCategory = TEXT("pAsgn->IsCategory()");
    static constexpr const TCHAR* pNoHeading = TEXT("pLUMNavAsgnHeading==NULL");
    static void Save(const Rec& r, LUMTRAKCourse& c, uint8_t*& p, size_t& n) { r.AsgnRefSave(c, p, n); }
    static void Restore(Rec& r, LUMTRAKCourse& c, const std::vector<uint8_t>& v)
    {
        r.AsgnRefRestore(c, v.data(), v.size());
    }
    // A weight per task, then each student's grade.
    static size_t Size(const LUMTRAKCourse& c) { return 4 * (c.vTasks.size() + c.vStudents.size()); }
    // The heading is looked up afresh from the saved place at undo time; no node pointer is kept
    // in the record, as the node may have been rebuilt since.
    static LUMNavAsgnHeading* Heading(const LUMNavLoc& l, LUMNavCourse* p) { return l.AsgnHeading(p); }
    static LUMNavItem* AfterItem(const LUMNavLoc& l, LUMNavCourse* p, LUMNavAsgnHeading* h)
    {
        return l.AntecedentAsgnItem(p, h);
    }
    // The sort comes first and the numbers are assigned over the sorted elements.
    static void Order(LUMNavCourse* p)
    {
        p->SortAsgnElems();
        p->AssignAsgnNumbers();
    }
};

// The record image as bytes, and back; the images are plain fixed records.
template <class Data>
std::vector<uint8_t> UndoDeleteBytes(const Data& d)
{
    // Copying raw bytes is valid for trivially copyable types alone. The assertion stops the build
    // if a record's data ever gains a member such as a string, whose bytes would not survive the
    // trip.
    static_assert(std::is_trivially_copyable_v<Data>);
    std::vector<uint8_t> v(sizeof(Data));
    std::memcpy(v.data(), &d, sizeof(Data));
    return v;
}

template <class Data>
Data UndoDeleteData(const std::vector<uint8_t>& v)
{
    static_assert(std::is_trivially_copyable_v<Data>);
    Data d;
    // The length is tested before the copy, because the copy reads sizeof(Data) bytes whatever the
    // vector holds. An empty image is refused here as well.
    if (v.size() != sizeof(Data))
        throw new QLXFatalError(kDeleteExecute, TEXT("Illegal Record Size: %u"), static_cast<unsigned>(v.size()));
    std::memcpy(&d, v.data(), sizeof(Data));
    return d;
}

// A forced category's or heading's record lives outside the course: one not
// shown since a task was added takes that task's value (none) first.
template <class Fam>
LUMUndoDelete::RecordImage UndoDeleteElemImage(LUMTRAKCourse& c, typename Fam::Record* p)
{
    if (p == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoDelete::LUMUndoDelete()"), TEXT("pElem==NULL"));
    // Record types without RefsFollow compile with no call. Where it exists it must run before the
    // values are saved, since UndoDeleteCheck later wants a buffer as long as the course's own
    // count and would refuse a shorter one.
    if constexpr (requires { p->RefsFollow(c); })
        p->RefsFollow(c);
    LUMUndoDelete::RecordImage r;
    r.uId = p->Id();
    r.vData = UndoDeleteBytes(p->d);
    // The values go through the family's own save, so this image and the later Restore use one
    // format.
    r.vValues = Kept([&](uint8_t*& pBuffer, size_t& n) { UndoDeleteFamily<Fam>::Save(*p, c, pBuffer, n); });
    return r;
}

// Nothing of the image may be in the course already, and its values must
// fit the course as it is now.
template <class Rec>
void UndoDeleteCheck(const std::vector<Rec*>& vRecords, const LUMUndoDelete::RecordImage& r, size_t iSize)
{
    // Decoding the data also proves its size, so ExecuteElem and ExecuteRule can decode the same
    // image again after nodes have started to go in without meeting a size error.
    const auto d = UndoDeleteData<typename Rec::Data>(r.vData);
    for (const Rec* p : vRecords) {
        // A match on either number is enough to refuse: the element's id or the record id inside
        // its data.
        if (p->Id() == r.uId || p->d.uRecordId == d.uRecordId)
            throw new QLXFatalError(kDeleteExecute, TEXT("Record already exists: %u"), r.uId);
    }
    // The message has the same three fields as the one for tasks: buffer index, saved length,
    // needed length. An element has a single buffer, so its index is given as 0.
    if (r.vValues.size() != iSize)
        throw new QLXFatalError(kDeleteExecute, TEXT("Saved values do not fit the course: %u, %u, %u"), 0u,
                                static_cast<unsigned>(r.vValues.size()), static_cast<unsigned>(iSize));
}

// What the delete undo needs of a student set, segment or training plan.
template <class Kind>
struct UndoDeletePeople;

// A student set has no values of its own here. Values returns an empty vector and Size returns 0,
// so the length test in ExecutePeople passes without a special case.
template <>
struct UndoDeletePeople<LUMNavStudSetKind> {
    static constexpr const TCHAR* pNoList = TEXT("pLUMNavStudSetList==NULL");
    // A pointer to member lets the shared ExecutePeople read the right index out of the saved
    // place for each kind.
    static constexpr int32_t LUMNavLoc::* kPlace = &LUMNavLoc::iStudSet;
    static LUMNavStudSetList* List(LUMNavCourse* p) { return p->StudSetList(); }
    static LUMTRAKStudSet* Rec(LUMNavItem* p) { return static_cast<LUMNavStudSet*>(p->NavPtr())->StudSet(); }
    static std::vector<uint8_t> Values(LUMTRAKCourse&, const LUMTRAKStudSet&) { return {}; }
    static size_t Size(const LUMTRAKCourse&) { return 0; }
    static LUMTRAKStudSet* Make(LUMTRAKCourse& c, const std::vector<uint8_t>& vData, const std::vector<uint8_t>&)
    {
        return new LUMTRAKStudSet(c, UndoDeleteData<LUMTRAKStudSet::Data>(vData));
    }
};

// Segments and training plans both keep one byte for each task, so they share the same save, size
// and rebuild steps.
template <class R>
struct UndoDeleteLevels {
    static std::vector<uint8_t> Values(LUMTRAKCourse& c, const R& r)
    {
        return Kept([&](uint8_t*& p, size_t& n) { r.AssessSave(c, p, n); });
    }
    static size_t Size(const LUMTRAKCourse& c) { return c.vTasks.size(); }
    // The levels go in before the node, so a buffer that no longer fits
    // leaves the course and the tree as they were.
    static R* Make(LUMTRAKCourse& c, const std::vector<uint8_t>& vData, const std::vector<uint8_t>& vValues)
    {
        // The record is built with no values, initialised for the course and then filled from the
        // saved bytes. Until release the smart pointer owns it, so an error in the restore frees
        // it; afterwards the caller owns it.
        auto p = std::make_unique<R>(c, UndoDeleteData<typename R::Data>(vData), nullptr, 0);
        p->AssessInit(c);
        p->AssessRestore(c, vValues.data(), vValues.size());
        return p.release();
    }
};

template <>
struct UndoDeletePeople<LUMNavSegKind> : UndoDeleteLevels<LUMTRAKSeg> {
    static constexpr const TCHAR* pNoList = TEXT("pLUMNavSegList==NULL");
    static constexpr int32_t LUMNavLoc::* kPlace = &LUMNavLoc::iSeg;
    static LUMNavSegList* List(LUMNavCourse* p) { return p->SegList(); }
    static LUMTRAKSeg* Rec(LUMNavItem* p) { return static_cast<LUMNavSeg*>(p->NavPtr())->Seg(); }
};

template <>
struct UndoDeletePeople<LUMNavTrainKind> : UndoDeleteLevels<LUMTRAKTrain> {
    static constexpr const TCHAR* pNoList = TEXT("pLUMNavTrainList==NULL");
    static constexpr int32_t LUMNavLoc::* kPlace = &LUMNavLoc::iTrain;
    static LUMNavTrainList* List(LUMNavCourse* p) { return p->TrainList(); }
    static LUMTRAKTrain* Rec(LUMNavItem* p) { return static_cast<LUMNavTrain*>(p->NavPtr())->Train(); }
};

// Puts the record the list just appended back at index i of its kind.
template <class R>
void UndoDeleteReplace(std::vector<R*>& v, R* p, size_t i)
{
    // Appending put p last, and this moves it to its old index. With A, C, D, B and i = 1, B is
    // taken off and inserted again to give A, B, C, D. With i = 3 it is already in place, as 3 + 1
    // is not below 4. If the last record is not p, the order is left alone. The insert reuses the
    // slot just freed, so it needs no new memory.
    if (!v.empty() && v.back() == p && i + 1 < v.size()) {
        v.pop_back();
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), p);
    }
}

} // namespace

// The other constructors delegate to this one, so the place and the kind are known before their
// bodies run. ElemSaveTree relies on that when it reads eSavedType, and Execute later uses the
// same value to choose the restore.
LUMUndoDelete::LUMUndoDelete(LUMNavPtr p, const TCHAR* pDescription) : LUMUndo(pDescription)
{
    locItem = p.NavLoc();
    eSavedType = p.eSelectionType;
}

template <class Node>
LUMUndoDelete::TaskImage LUMUndoDelete::NodeSave(LUMTRAKCourse& c, Node& rNode)
{
    // A forced node keeps its id and data but none of the nine value buffers. The flag set here
    // makes Check skip it and ExecuteTask leave its task out of the ones joined to the course, so
    // the empty buffers are never read.
    const LUMTRAKTask& t = *TaskOfNode(rNode.Task());
    if (!rNode.IsForced())
        return TaskSave(c, t);
    TaskImage r;
    r.uId = t.Id();
    r.d = t.d;
    r.bForced = true;
    return r;
}

LUMUndoDelete::LUMUndoDelete(LUMNavTaskCategory* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Topic"))
{
    LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
    tTask = NodeSave(c, *pNode);
    // The subtree is flattened in display order: heading A with items 1 and 2, then heading B with
    // item 3, is stored as A, 1, 2, B, 3. No parent links are kept. ExecuteTask depends on this
    // order to work out which heading an item belongs to.
    for (LUMNavItem* pChild : pNode->Children()) {
        // Rows of another kind, such as the placeholders for a new heading, carry nothing to save;
        // ExecuteTask creates fresh placeholders instead.
        if (pChild->SelectionType() != selLUMNavTaskHeading)
            continue;
        auto* pHeading = static_cast<LUMNavTaskHeading*>(pChild->NavPtr());
        vChildTasks.push_back(NodeSave(c, *pHeading));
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
    tTask = NodeSave(c, *pNode);
    for (LUMNavItem* pChild : pNode->Children()) {
        // Under a heading just the items are stored, so ExecuteTask can treat each child of a
        // restored heading as an item.
        if (pChild->SelectionType() == selLUMNavTaskItem)
            vChildTasks.push_back(TaskSave(c, *TaskOfNode(static_cast<LUMNavTaskItem*>(pChild->NavPtr())->Task())));
    }
}

LUMUndoDelete::LUMUndoDelete(LUMNavTaskItem* pNode)
    : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Measurement Criteria"))
{
    // An item goes straight to TaskSave without a forced test, which is why items always join the
    // course on undo.
    tTask = TaskSave(*LUMNavCourse::CurrentCourse(true), *TaskOfNode(pNode->Task()));
}

LUMUndoDelete::LUMUndoDelete(LUMNavStudent* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Student"))
{
    LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
    const LUMTRAKStudent* pStudent = pNode->Student();
    if (pStudent == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoDelete::LUMUndoDelete()"), TEXT("pStudent==NULL"));
    // The student's data has its own field instead of tRecord, and its values sit beside it in
    // vStudentValues.
    LUMTRAKStudent::DataCopy(dStudent, pStudent->d);
    vStudentValues = Kept([&](uint8_t*& p, size_t& n) { pStudent->AssessSave(c, p, n); });
    // Two positions are remembered because tree order and course order can differ: locItem holds
    // the place in the tree, and this index the place in the course's student vector.
    for (size_t i = 0; i < c.vStudents.size(); i++) {
        if (c.vStudents[i] == pStudent)
            iListIndex = i;
    }
}

// These constructors differ in node type, family and undo text only. ElemSaveTree finds out from
// eSavedType how much of the subtree to collect.
#define UNDO_DELETE_ELEM(NODE, FAM, TEXT_)                                                         \
    LUMUndoDelete::LUMUndoDelete(NODE* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT(TEXT_))             \
    {                                                                                                    \
        ElemSaveTree<FAM>(pNode);                                                                        \
    }
UNDO_DELETE_ELEM(LUMNavCurrCategory, LUMNavCurrFamily, "Delete Curriculum Category")
UNDO_DELETE_ELEM(LUMNavCurrHeading, LUMNavCurrFamily, "Delete Curriculum Heading")
UNDO_DELETE_ELEM(LUMNavCurrItem, LUMNavCurrFamily, "Delete Curriculum Item")
UNDO_DELETE_ELEM(LUMNavAsgnItem, LUMNavAsgnFamily, "Delete Assignment Item")
UNDO_DELETE_ELEM(LUMNavGapCategory, LUMNavGapFamily, "Delete Gap Analysis Category")
UNDO_DELETE_ELEM(LUMNavGapHeading, LUMNavGapFamily, "Delete Gap Analysis Heading")
UNDO_DELETE_ELEM(LUMNavGapItem, LUMNavGapFamily, "Delete Gap Analysis Item")
UNDO_DELETE_ELEM(LUMNavGridCategory, LUMNavGridFamily, "Delete Grid Category")
UNDO_DELETE_ELEM(LUMNavGridHeading, LUMNavGridFamily, "Delete Grid Heading")
UNDO_DELETE_ELEM(LUMNavGridItem, LUMNavGridFamily, "Delete Grid Item")
UNDO_DELETE_ELEM(LUMNavArticCategory, LUMNavArticFamily, "Delete Articulation Category")
UNDO_DELETE_ELEM(LUMNavArticHeading, LUMNavArticFamily, "Delete Articulation Heading")
UNDO_DELETE_ELEM(LUMNavArticItem, LUMNavArticFamily, "Delete Articulation Item")
#undef UNDO_DELETE_ELEM

LUMUndoDelete::LUMUndoDelete(LUMNavRuleItem* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Rule Item"))
{
    const LUMTRAKRuleElem* pRule = pNode->RuleElem();
    if (pRule == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoDelete::LUMUndoDelete()"), TEXT("pRule==NULL"));
    LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
    // Rules have no category or heading level, so the image is filled here directly. Its values
    // must come to four bytes per task to pass the test in ExecuteRule, for example 24 bytes in a
    // course of 6 tasks.
    tRecord.uId = pRule->Id();
    tRecord.vData = UndoDeleteBytes(pRule->d);
    tRecord.vValues = Kept([&](uint8_t*& p, size_t& n) { pRule->RuleRefSave(c, p, n); });
}

LUMUndoDelete::LUMUndoDelete(LUMNavStudSet* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Student Set"))
{
    PeopleSave<LUMNavStudSetKind>(pNode);
}

LUMUndoDelete::LUMUndoDelete(LUMNavSeg* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Segment"))
{
    PeopleSave<LUMNavSegKind>(pNode);
}

LUMUndoDelete::LUMUndoDelete(LUMNavTrain* pNode) : LUMUndoDelete(LUMNavPtr(pNode), TEXT("Delete Training Plan"))
{
    PeopleSave<LUMNavTrainKind>(pNode);
}

template <class Kind>
void LUMUndoDelete::PeopleSave(LUMNavItem* pNode)
{
    using P = UndoDeletePeople<Kind>;
    // The record is read through the kind's traits, so one body serves student sets, segments and
    // training plans.
    LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
    const auto* pRecord = P::Rec(pNode);
    if (pRecord == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoDelete::LUMUndoDelete()"), TEXT("pRecord==NULL"));
    // For these kinds the stored id is the record id from the data, and ExecutePeople likewise
    // looks for duplicates by record id alone.
    tRecord.uId = pRecord->d.uRecordId;
    tRecord.vData = UndoDeleteBytes(pRecord->d);
    tRecord.vValues = P::Values(c, *pRecord);
    const auto& v = Kind::Records(c);
    // The index in the course's vector is kept apart from the tree place in locItem; ExecutePeople
    // needs both.
    for (size_t i = 0; i < v.size(); i++) {
        if (v[i] == pRecord)
            iListIndex = i;
    }
}

// The node, then for a category each heading followed by its items, for a
// heading its items; placeholders and other nodes are passed over.
template <class Fam>
void LUMUndoDelete::ElemSaveTree(LUMNavItem* pNode)
{
    LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
    // Finds the record behind a node of any of the three levels. Whatever is not a category or
    // heading is cast to an item without a test, so callers must filter placeholders out first, as
    // the loops below do by selection type.
    auto rec = [](LUMNavItem* p) -> typename Fam::Record* {
        const LUMNavPtr t = p->NavPtr();
        if (t.eSelectionType == Fam::selCategory)
            return static_cast<typename Fam::Category*>(t)->Rec();
        if (t.eSelectionType == Fam::selHeading)
            return static_cast<typename Fam::Heading*>(t)->Rec();
        return static_cast<typename Fam::Item*>(t)->Rec();
    };
    // The node itself goes in tRecord and its descendants in vChildRecords, so the restore can
    // place the top node by its saved location and simply append the rest.
    tRecord = UndoDeleteElemImage<Fam>(c, rec(pNode));
    auto items = [&](LUMNavItem* pHeading) {
        for (LUMNavItem* p : pHeading->Children()) {
            if (p->SelectionType() == Fam::selItem)
                vChildRecords.push_back(UndoDeleteElemImage<Fam>(c, rec(p)));
        }
    };
    // A category's subtree is stored flat, each heading directly before its items. ExecuteElem
    // starts a new heading whenever it meets one, so changing this order would put items under the
    // wrong heading.
    if (eSavedType == Fam::selCategory) {
        for (LUMNavItem* p : pNode->Children()) {
            if (p->SelectionType() != Fam::selHeading)
                continue;
            vChildRecords.push_back(UndoDeleteElemImage<Fam>(c, rec(p)));
            items(p);
        }
    } else if (eSavedType == Fam::selHeading) {
        // A heading brings its items alone. An item matches neither branch and leaves the child
        // list empty.
        items(pNode);
    }
}

namespace {

template <class Node>
LUMUndo* DeleteOf(LUMNavPtr p)
{
    // The cast picks the constructor overload: the static type Node decides which parts are saved.
    return new LUMUndoDelete(static_cast<Node*>(p));
}

// Each family's traits name the kinds of its own row in the selection table.
template <class Fam>
constexpr bool OfFamily(LUMNavFamilyId e)
{
    return LUMNavFamilyOf(Fam::selCategory) == e && LUMNavFamilyOf(Fam::selHeading) == e &&
           LUMNavFamilyOf(Fam::selItem) == e;
}
// Saving tests a node against the Fam::sel constants, while Execute dispatches on LUMNavFamilyOf.
// If the two disagreed, a record saved as one family would be restored as another, so a mismatch
// fails the build.
static_assert(OfFamily<LUMNavTaskFamily>(famTask) && OfFamily<LUMNavCurrFamily>(famCurr) &&
              OfFamily<LUMNavAsgnFamily>(famAsgn) && OfFamily<LUMNavGapFamily>(famGap) &&
              OfFamily<LUMNavGridFamily>(famGrid) && OfFamily<LUMNavArticFamily>(famArtic));

} // namespace

// Returns a new record that has already taken its image, or null for a kind whose delete cannot be
// undone. It must be called before the node is deleted.
LUMUndo* LUMUndoDelete::Make(LUMNavPtr p)
{
    // The kinds whose delete the selection table gives a record; any other
    // goes with none (an assignment category or heading cannot be undone).
    switch (p.eSelectionType) {
// The table's del column, 1 or 0, is pasted onto the macro name. A row with 1 becomes a case that
// builds the record for its class; a row with 0 expands to nothing and so reaches the default,
// which returns null.
#define LUM_UNDO_DELETE_MAKER(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) LUM_UNDO_DELETE_##del(v, c)
#define LUM_UNDO_DELETE_1(v, c) \
    case v: return DeleteOf<c>(p);
#define LUM_UNDO_DELETE_0(v, c)
        LUMNAV_SELECTION_TABLE(LUM_UNDO_DELETE_MAKER)
#undef LUM_UNDO_DELETE_0
#undef LUM_UNDO_DELETE_1
#undef LUM_UNDO_DELETE_MAKER
    default: return nullptr;
    }
}

LUMUndoDelete::TaskImage LUMUndoDelete::TaskSave(LUMTRAKCourse& c, const LUMTRAKTask& t)
{
    TaskImage r;
    r.uId = t.Id();
    r.d = t.d;
    // The slot numbers are a contract with TaskBufferSizes and TaskRestore: students 0, segments
    // 1, training plans 2, articulations 3, curriculum 4, assignments 5, rules 6, gap 7, grid 8. A
    // new kind of value needs the same slot in all three places and a larger array.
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
    // Each call names its slot, so the calls need not follow the slot order: gap and grid, 7 and
    // 8, come before assignments and rules, 5 and 6. The task must already be in the course;
    // ExecuteTask joins it first.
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
    // Computed once, as the needed lengths are the same for each saved task.
    const std::array<size_t, 9> aSizes = TaskBufferSizes(c);
    // The course's ids once, not its tasks walked for each saved one.
    std::unordered_set<uint32_t> sIds, sRecordIds;
    sIds.reserve(c.vTasks.size());
    sRecordIds.reserve(c.vTasks.size());
    for (const LUMTRAKTask* p : c.vTasks) {
        sIds.insert(p->Id());
        sRecordIds.insert(p->d.uRecordId);
    }
    auto check = [&](const TaskImage& r) {
        // A forced task has no buffers and would fail the length test below. It does not join the
        // course either, so its ids are not compared.
        if (r.bForced)
            return;
        // The comparison is with the tasks in the course; the saved images are not compared with
        // one another.
        if (sIds.count(r.uId) != 0 || sRecordIds.count(r.d.uRecordId) != 0)
            throw new QLXFatalError(kDeleteExecute, TEXT("Record already exists: %u"), r.uId);
        // Suppose 20 students were in the course at the delete and one was added since: slot 0
        // holds 20 bytes but 21 are needed, and the error reads 0, 20, 21. Restoring a buffer of
        // the wrong length would give values to the wrong students or elements.
        for (size_t i = 0; i < aSizes.size(); i++) {
            if (r.aValues[i].size() != aSizes[i])
                throw new QLXFatalError(kDeleteExecute, TEXT("Saved values do not fit the course: %u, %u, %u"),
                                        static_cast<unsigned>(i), static_cast<unsigned>(r.aValues[i].size()),
                                        static_cast<unsigned>(aSizes[i]));
        }
    };
    // The top task and its descendants pass the same test, so one misfit anywhere in the subtree
    // stops the undo before anything is inserted.
    check(tTask);
    for (const TaskImage& r : vChildTasks)
        check(r);
}

void LUMUndoDelete::Execute()
{
    // The undo acts on the course node selected last, which is looked up now and not remembered
    // from the delete.
    LUMNavCourse* pCourseNode = LUMNavCourse::pLastSelected;
    if (pCourseNode == nullptr || pCourseNode->Course() == nullptr)
        throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavCourse==NULL"));
    // The restore of each family; only a kind whose delete the selection
    // table gives a record has one.
    if (!LUMNavDeleteMakesRecord(eSavedType))
        throw new QLXFatalError(kDeleteExecute, TEXT("Unexpected Type: %d"), static_cast<int>(eSavedType));
    switch (LUMNavFamilyOf(eSavedType)) {
    case famTask: ExecuteTask(pCourseNode); return;
    case famStudent: ExecuteStudent(pCourseNode); return;
    case famStudSet: ExecutePeople<LUMNavStudSetKind>(pCourseNode); return;
    case famSeg: ExecutePeople<LUMNavSegKind>(pCourseNode); return;
    case famTrain: ExecutePeople<LUMNavTrainKind>(pCourseNode); return;
    case famCurr: ExecuteElem<LUMNavCurrFamily>(pCourseNode); return;
    case famAsgn: ExecuteElem<LUMNavAsgnFamily>(pCourseNode); return;
    case famRule: ExecuteRule(pCourseNode); return;
    case famGap: ExecuteElem<LUMNavGapFamily>(pCourseNode); return;
    case famGrid: ExecuteElem<LUMNavGridFamily>(pCourseNode); return;
    case famArtic: ExecuteElem<LUMNavArticFamily>(pCourseNode); return;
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
    // Finds the parent and the neighbour to insert after, both from the saved place. A missing
    // parent throws here, before a task or node has been allocated.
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
    // What remains of the task family is the item, whose parent is a heading.
    default:
        pHeading = locItem.TaskHeading(pCourseNode);
        if (pHeading == nullptr)
            throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavTaskHeading==NULL"));
        pAfter = locItem.AntecedentTaskItem(pCourseNode, pHeading);
        break;
    }

    // The setting is read once for the whole restore. The helper adds the row for a new item at
    // the end of a heading, unless placeholders are off or the heading's task allows no children.
    // It accepts null, which happens when the first heading of a category has none before it.
    const bool bPlaceholders = LUMNavTaskFamily::Placeholders(c);
    auto itemNew = [&](LUMNavTaskHeading* p) {
        if (p != nullptr && bPlaceholders && !p->Task()->NoChildren())
            p->Add(new LUMNavTaskItemNew(pTree, p));
    };
    // Each node's bold state goes in with it: a change after it is in the
    // control costs a walk of the shown tree.  Their tasks join the course
    // together once all are placed: each student and element takes them in
    // one pass, where one at a time moved its values along for each.
    std::vector<std::pair<LUMTRAKTask*, const TaskImage*>> vJoining;
    // The second half of each pair points into this record's own images, which stay unchanged
    // until the function ends. The extra one is for the top task.
    vJoining.reserve(vChildTasks.size() + 1);
    LUMNavItem* pTop = nullptr;
    auto* pTask = new LUMTRAKTask(tTask.uId, tTask.d);
    // A restored category or heading is bold unless it was forced. An item is bold only when its
    // task is inactive.
    const bool bTopBold = !tTask.bForced && (eSavedType != selLUMNavTaskItem || pTask->IsInactive());
    if (eSavedType == selLUMNavTaskCategory) {
        pCategory = new LUMNavTaskCategory(pTree, pList, pTask);
        if (tTask.bForced)
            pCategory->ForcedSet();
        pTree->ItemBold(pCategory, bTopBold);
        pList->AddAfter(pCategory, pAfter, false);
        pTop = pCategory;
    } else if (eSavedType == selLUMNavTaskHeading) {
        pHeading = new LUMNavTaskHeading(pTree, pCategory, pTask);
        if (tTask.bForced)
            pHeading->ForcedSet();
        pTree->ItemBold(pHeading, bTopBold);
        pCategory->AddAfter(pHeading, pAfter, false);
        pTop = pHeading;
    } else {
        auto* pItem = new LUMNavTaskItem(pTree, pHeading, pTask);
        pTree->ItemBold(pItem, bTopBold);
        pHeading->AddAfter(pItem, pAfter, false);
        pTop = pItem;
    }
    // A forced task has a node in the tree but no place in the course's task list, so it is not
    // queued.
    if (!tTask.bForced)
        vJoining.emplace_back(pTask, &tTask);
    // Hands the queued tasks to the course in tree order, the top one first. It runs once on
    // either path: from the handler if placing a child fails, or after the loop if none does.
    auto join = [&] {
        std::vector<LUMTRAKTask*> v;
        v.reserve(vJoining.size());
        for (const auto& j : vJoining)
            v.push_back(j.first);
        c.Add(v);
    };

    // The children, in their saved order below the restored node.
    LUMNavTaskHeading* pCurrent = eSavedType == selLUMNavTaskHeading ? pHeading : nullptr;
    // For a restored category no heading is current yet; for a restored heading it is the top
    // node. Taking A, 1, 2, B, 3: A becomes current, 1 and 2 go under it, B first closes A with
    // its placeholder, and 3 goes under B.
    try {
        for (const TaskImage& r : vChildTasks) {
            auto* pChild = new LUMTRAKTask(r.uId, r.d);
            // The level is read from the task itself, as the image does not store it. A category
            // cannot stand inside another, so such an image is refused.
            if (eSavedType == selLUMNavTaskCategory && pChild->IsCategory()) {
                // Until a node has taken the task nothing else owns it, so it has to be deleted by
                // hand before the throw.
                delete pChild;
                throw new QLXFatalError(kDeleteExecute, TEXT("pTask->IsCategory()"));
            }
            if (eSavedType == selLUMNavTaskCategory && pChild->IsHeading()) {
                // The previous heading gets its placeholder now, when its last item is in, so that
                // the placeholder ends up below the items.
                itemNew(pCurrent);
                pCurrent = new LUMNavTaskHeading(pTree, pCategory, pChild);
                if (r.bForced)
                    pCurrent->ForcedSet();
                pTree->ItemBold(pCurrent, !r.bForced);
                pCategory->AddLastJoining(pCurrent);
                if (!r.bForced)
                    vJoining.emplace_back(pChild, &r);
                continue;
            }
            // An item saved ahead of any heading has no parent to go under.
            if (pCurrent == nullptr) {
                delete pChild;
                throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavTaskHeading==NULL"));
            }
            auto* pItem = new LUMNavTaskItem(pTree, pCurrent, pChild);
            // An inactive task shows bold, as the tree builds it.
            pTree->ItemBold(pItem, LUMNavTaskFamily::ItemBold(*pChild));
            pCurrent->AddLastJoining(pItem);
            // No forced test is needed, since items were saved by TaskSave with all their buffers.
            vJoining.emplace_back(pChild, &r);
        }
    } catch (...) {
        // The nodes placed so far hold their records in the course, as a
        // node always does.
        join();
        // The error still reaches the caller; the nodes placed so far stay in the tree.
        throw;
    }
    // Has to come before the restore loop: the students and elements make room for the new tasks
    // here, and the loop then fills that room with the saved values.
    join();
    for (const auto& j : vJoining)
        TaskRestore(c, *j.first, *j.second);
    // The last heading has no successor in the loop to close it, so its placeholder is added here.
    // Restoring a single item adds none.
    if (eSavedType != selLUMNavTaskItem)
        itemNew(pCurrent);
    // The placeholder for a new heading goes in after the restored headings, to stand last in the
    // category.
    if (eSavedType == selLUMNavTaskCategory && bPlaceholders && !pTask->NoChildren())
        pCategory->Add(new LUMNavTaskHeadingNew(pTree, pCategory));

    LUMNavMainWindow& rMain = LUMNavMain();
    // The selection dialog may not exist, in which case the scrolling is left out but the node is
    // still selected.
    if (DlgMainSelection() != nullptr)
        DlgMainSelection()->NavEnsureVisible(pTop);
    rMain.ItemSelect(pTop);
    // Sorting and numbering are done once, when the whole subtree is in place, and not for each
    // task.
    pCourseNode->SortTasks();
    pCourseNode->AssignTaskNumbers();
}

void LUMUndoDelete::ExecuteStudent(LUMNavCourse* pCourseNode)
{
    LUMTRAKCourse& c = *pCourseNode->Course();
    auto* pList = static_cast<LUMNavStudentList*>(pCourseNode->ListItem(LUMNavCourseSlot::StudentList));
    if (pList == nullptr)
        throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavStudentList==NULL"));
    // Duplicates are recognised by record id. The test runs before anything is built, so a refused
    // undo changes nothing.
    for (const LUMTRAKStudent* p : c.vStudents) {
        if (p->d.uRecordId == dStudent.uRecordId)
            throw new QLXFatalError(kDeleteExecute, TEXT("Record already exists: %u"), dStudent.uRecordId);
    }
    // An index equal to the count is allowed, because the deleted student may have been the last.
    // With 4 students left and index 4, the append already puts the student in the right place and
    // UndoDeleteReplace does nothing.
    if (iListIndex > c.vStudents.size())
        throw new QLXFatalError(kDeleteExecute, TEXT("Illegal Item Index: %u, %u"), static_cast<unsigned>(iListIndex),
                                static_cast<unsigned>(c.vStudents.size()));
    // The values go in before the node, so a buffer that no longer fits
    // leaves the course and the tree as they were.
    auto pStudent = std::make_unique<LUMTRAKStudent>(c, dStudent, nullptr, 0);
    // The student starts with no values, and both tables are set up before the saved bytes go in.
    // An error up to this point frees the student through the smart pointer; release then passes
    // it to the node.
    pStudent->AssessInit(c);
    pStudent->GradesInit(c);
    pStudent->AssessRestore(c, vStudentValues.data(), vStudentValues.size());
    auto* pNode = new LUMNavStudent(pCourseNode->TreeView(), pList, pStudent.release());
    // Where it stood in the tree: the records edited before the delete find
    // it there.
    pList->AddAt(pNode, locItem.iStudent);
    // Back to its former place in the course's student order.
    UndoDeleteReplace(c.vStudents, pNode->Student(), iListIndex);
    if (DlgMainSelection() != nullptr)
        DlgMainSelection()->NavEnsureVisible(pNode);
    LUMNavMain().ItemSelect(pNode);
}

template <class Fam>
void LUMUndoDelete::ExecuteElem(LUMNavCourse* pCourseNode)
{
    using F = UndoDeleteFamily<Fam>;
    using Rec = typename Fam::Record;
    LUMTRAKCourse& c = *pCourseNode->Course();
    LUMNavTreeView* pTree = pCourseNode->TreeView();
    // Checks first: nothing is inserted unless the whole image fits.
    std::vector<Rec*>& vRecords = Fam::Records(c);
    // The needed length depends on the course alone, so one value serves the top record and its
    // children.
    const size_t iSize = F::Size(c);
    UndoDeleteCheck(vRecords, tRecord, iSize);
    // Each child is checked before the first insert, so a misfit deep in the subtree cannot leave
    // half of it restored.
    for (const RecordImage& r : vChildRecords)
        UndoDeleteCheck(vRecords, r, iSize);
    typename Fam::List* pList = nullptr;
    typename Fam::Category* pCategory = nullptr;
    typename Fam::Heading* pHeading = nullptr;
    LUMNavItem* pAfter = nullptr;
    // Compiled only for families that restore whole categories and headings. The traits for
    // assignments lack the members used inside.
    if constexpr (F::kTree) {
        if (eSavedType == Fam::selCategory) {
            pList = F::List(pCourseNode);
            if (pList == nullptr)
                throw new QLXFatalError(kDeleteExecute, F::pNoList);
            pAfter = F::AfterCategory(locItem, pCourseNode);
        } else if (eSavedType == Fam::selHeading) {
            pCategory = F::Category(locItem, pCourseNode);
            if (pCategory == nullptr)
                throw new QLXFatalError(kDeleteExecute, F::pNoCategory);
            pAfter = F::AfterHeading(locItem, pCourseNode);
        }
    }
    // Stands outside the compile-time branch because items are restored in each family,
    // assignments included.
    if (eSavedType == Fam::selItem) {
        pHeading = F::Heading(locItem, pCourseNode);
        if (pHeading == nullptr)
            throw new QLXFatalError(kDeleteExecute, F::pNoHeading);
        pAfter = F::AfterItem(locItem, pCourseNode, pHeading);
    } else if (!F::kTree) {
        // For a family without tree restore, anything but an item stops here, before a record is
        // created.
        throw new QLXFatalError(kDeleteExecute, TEXT("Unexpected Type: %d"), static_cast<int>(eSavedType));
    }

    // Each element gets its old id back along with its data.
    auto make = [&](const RecordImage& r) { return new Rec(c, r.uId, UndoDeleteData<typename Rec::Data>(r.vData)); };
    Rec* pRecord = make(tRecord);
    LUMNavItem* pTop = nullptr;
    if constexpr (F::kTree) {
        if (eSavedType == Fam::selCategory) {
            pCategory = new typename Fam::Category(pTree, pList, pRecord);
            pList->AddAfter(pCategory, pAfter);
            pTop = pCategory;
        } else if (eSavedType == Fam::selHeading) {
            pHeading = new typename Fam::Heading(pTree, pCategory, pRecord);
            pCategory->AddAfter(pHeading, pAfter);
            pTop = pHeading;
        }
    }
    if (eSavedType == Fam::selItem) {
        auto* pItem = new typename Fam::Item(pTree, pHeading, pRecord);
        pHeading->AddAfter(pItem, pAfter);
        pTop = pItem;
    }
    // Unlike a student's, the values go in after the node has been added to the tree. The length
    // was compared at the start, so a buffer that does not fit is not discovered this late.
    F::Restore(*pRecord, c, tRecord.vValues);
    // Categories and headings are always bold. For an item the family decides from the record, so
    // this follows the restore of its values.
    pTree->ItemBold(pTop, eSavedType != Fam::selItem || Fam::ItemBold(*pRecord));

    if constexpr (F::kTree) {
        // The children, in their saved order below the restored node.
        typename Fam::Heading* pCurrent = eSavedType == Fam::selHeading ? pHeading : nullptr;
        for (const RecordImage& r : vChildRecords) {
            // The smart pointer frees the child if one of the tests below throws; the node takes
            // it over at release.
            std::unique_ptr<Rec> pChild(make(r));
            if (eSavedType == Fam::selCategory && Fam::IsCategory(*pChild))
                throw new QLXFatalError(kDeleteExecute, F::pIsCategory);
            // The same walk as for tasks: a heading becomes the current parent, and the items
            // after it go under it until the next heading. When a heading was deleted this test is
            // skipped and the children are all items.
            if (eSavedType == Fam::selCategory && Fam::IsHeading(*pChild)) {
                pCurrent = new typename Fam::Heading(pTree, pCategory, pChild.release());
                pCategory->AddLastEx(pCurrent);
                F::Restore(*pCurrent->Rec(), c, r.vValues);
                pTree->ItemBold(pCurrent, true);
                continue;
            }
            // Reached with null if a category's first saved child is an item, since no heading has
            // been created yet.
            if (pCurrent == nullptr)
                throw new QLXFatalError(kDeleteExecute, F::pNoHeading);
            auto* pItem = new typename Fam::Item(pTree, pCurrent, pChild.release());
            pCurrent->AddLastEx(pItem);
            F::Restore(*pItem->Rec(), c, r.vValues);
            if (Fam::ItemBold(*pItem->Rec()))
                pTree->ItemBold(pItem, true);
        }
    }

    if (DlgMainSelection() != nullptr)
        DlgMainSelection()->NavEnsureVisible(pTop);
    LUMNavMain().ItemSelect(pTop);
    // Runs last, when the whole subtree is back, so the new numbers take the restored elements
    // into account.
    F::Order(pCourseNode);
}

void LUMUndoDelete::ExecuteRule(LUMNavCourse* pCourseNode)
{
    LUMTRAKCourse& c = *pCourseNode->Course();
    // Four bytes per task, so a course of 12 tasks needs a 48-byte buffer. An existing id or
    // record id, or another length, stops the undo before the list is touched.
    UndoDeleteCheck(c.vRuleElems, tRecord, 4 * c.vTasks.size());
    LUMNavRuleItemList* pList = pCourseNode->RuleItemList();
    if (pList == nullptr)
        throw new QLXFatalError(kDeleteExecute, TEXT("pLUMNavRuleItemList==NULL"));
    // A rule has no heading above it; its place is found from its neighbour in the one rule list.
    LUMNavItem* pAfter = locItem.AntecedentRuleItem(pCourseNode);
    auto* pRule = new LUMTRAKRuleElem(c, tRecord.uId, UndoDeleteData<LUMTRAKRuleElem::Data>(tRecord.vData));
    auto* pNode = new LUMNavRuleItem(pCourseNode->TreeView(), pList, pRule);
    pList->AddAfter(pNode, pAfter);
    // The rule is in the list before its values are filled in, the same order as in ExecuteElem.
    pRule->RuleRefRestore(c, tRecord.vValues.data(), tRecord.vValues.size());
    if (DlgMainSelection() != nullptr)
        DlgMainSelection()->NavEnsureVisible(pNode);
    LUMNavMain().ItemSelect(pNode);
    pCourseNode->SortRuleElems();
    pCourseNode->AssignRuleNumbers();
}

template <class Kind>
void LUMUndoDelete::ExecutePeople(LUMNavCourse* pCourseNode)
{
    using P = UndoDeletePeople<Kind>;
    using Rec = typename Kind::Record;
    LUMTRAKCourse& c = *pCourseNode->Course();
    auto* pList = P::List(pCourseNode);
    if (pList == nullptr)
        throw new QLXFatalError(kDeleteExecute, P::pNoList);
    std::vector<Rec*>& v = Kind::Records(c);
    // Decoded here for its record id; a wrong-sized image throws at this point, before anything is
    // built.
    const auto d = UndoDeleteData<typename Rec::Data>(tRecord.vData);
    for (const Rec* p : v) {
        if (p->d.uRecordId == d.uRecordId)
            throw new QLXFatalError(kDeleteExecute, TEXT("Record already exists: %u"), d.uRecordId);
    }
    // Equal to the count is valid and means the record was the last of its kind.
    if (iListIndex > v.size())
        throw new QLXFatalError(kDeleteExecute, TEXT("Illegal Item Index: %u, %u"), static_cast<unsigned>(iListIndex),
                                static_cast<unsigned>(v.size()));
    // For student sets both sides are 0. For segments and training plans the saved length must
    // equal the number of tasks now in the course.
    if (tRecord.vValues.size() != P::Size(c))
        throw new QLXFatalError(kDeleteExecute, TEXT("Saved values do not fit the course: %u, %u, %u"), 0u,
                                static_cast<unsigned>(tRecord.vValues.size()), static_cast<unsigned>(P::Size(c)));
    // The record arrives complete with its values, so the steps that follow concern only its node
    // and its position.
    std::unique_ptr<Rec> pRecord(P::Make(c, tRecord.vData, tRecord.vValues));
    auto* pNode = new typename Kind::Node(pCourseNode->TreeView(), pList, pRecord.release());
    // This sets the position in the tree. The position in the course's vector is separate and is
    // set just below.
    pList->AddAt(pNode, locItem.*P::kPlace);
    // Back to its former place in the course's order of its kind.
    UndoDeleteReplace(v, pNode->Rec(), iListIndex);
    if (DlgMainSelection() != nullptr)
        DlgMainSelection()->NavEnsureVisible(pNode);
    LUMNavMain().ItemSelect(pNode);
}
