/*
 * Turns the click of an add button into a new model record and a tree node that shows it.
 * kAddClicks pairs button codes with handlers, and DlgAddInstall puts them in place or takes them
 * out. Handlers for elements inside a course go through AddRun, which does the common first and
 * last steps and calls a builder in between; trait classes give the builder templates their
 * record, list and node types. Courses, years and instructors have their own handlers, because
 * they create files or folders. The handlers share the current course, the last selected course
 * node and the main dialog's selection and undo sinks.
 */
#include "panes/DlgAdd.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDate.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"
#include "panes/DlgCourse.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgYear.h"
#include "shell/services/LUMTRAKAtomicFile.h"
#include "shell/services/LUMTRAKNotifierLink.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoAdd.h"

namespace {

// Turns a missing main dialog into a fatal error that names the calling click, so the handlers can
// use the reference without testing it again.
DlgSelection& AddMain(const TCHAR* pLocation)
{
    if (DlgMainSelection() == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pDlgLUMTRAK==NULL"));
    return *DlgMainSelection();
}

// DlgPane and DlgAddSource are separate bases of a New pane, so this is a cast across the
// hierarchy that has to be checked at run time. It fails for a null pane and also for a pane that
// offers another record type, which would mean a click code paired with the wrong handler.
template <class Data>
DlgAddSource<Data>& AddSourceOf(DlgPane* pPane, const TCHAR* pLocation)
{
    auto* p = dynamic_cast<DlgAddSource<Data>*>(pPane);
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pDlgPane==NULL"));
    return *p;
}

// The pane hands out its placeholder as a plain LUMNavItem. The checked cast gives back the
// concrete type, whose owner and tree accessors the builders need, and stops the add if the
// placeholder belongs to another kind.
template <class N>
N* AddPlaceholderOf(LUMNavItem* pItem, const TCHAR* pLocation)
{
    auto* p = dynamic_cast<N*>(pItem);
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pItem==NULL"));
    return p;
}

// The stored id of a new record: the header's counter, then advanced.
uint32_t AddStoredId(LUMTRAKCourse& c) noexcept
{
    // Zero is never handed out as a stored id. A header whose counter is 0 gives 1 to its first
    // record and is left at 2; a counter of 7 gives 7 and is left at 8.
    if (c.hdr.Course.uNextRecordId == 0)
        c.hdr.Course.uNextRecordId = 1;
    return c.hdr.Course.uNextRecordId++;
}

// Tasks need their own overload because their data calls the second flag bHeading, where the other
// families call it bIsHeading. Overload resolution prefers this non-template function for task
// data.
void AddFlags(LUMTRAKTask::Data& d, bool bCategory, bool bHeading) noexcept
{
    d.bIsCategory = bCategory ? 1 : 0;
    d.bHeading = bHeading ? 1 : 0;
}
template <class Data>
void AddFlags(Data& d, bool bCategory, bool bHeading) noexcept
{
    d.bIsCategory = bCategory ? 1 : 0;
    d.bIsHeading = bHeading ? 1 : 0;
}

// A record gets two ids: one from the course, passed to the constructor, and the stored one from
// the header's counter, written into its data afterwards. The GUID step comes last, when the data
// already holds its stored id.
LUMTRAKTask* AddRecordMake(LUMTRAKCourse& c, const LUMTRAKTask::Data& d)
{
    auto* p = new LUMTRAKTask(c.NextRecordId(), d);
    p->d.uRecordId = AddStoredId(c);
    LUMTRAKTask::GUIDLocalCreate(p->d);
    return p;
}
// Assignment elements draw their constructor id from NextRecordIdAsgnElem() instead of the
// course's general NextRecordId(); the stored id comes from the same header counter as for the
// other kinds.
LUMTRAKAsgnElem* AddRecordMake(LUMTRAKCourse& c, const LUMTRAKAsgnElem::Data& d)
{
    auto* p = new LUMTRAKAsgnElem(c, c.NextRecordIdAsgnElem(), d);
    p->d.uRecordId = AddStoredId(c);
    return p;
}
// Covers the record types whose constructor takes the course and an id from NextRecordId(). Rec
// cannot be deduced from the arguments, so the caller has to name it.
template <class Rec>
Rec* AddElemMake(LUMTRAKCourse& c, const typename Rec::Data& d)
{
    auto* p = new Rec(c, c.NextRecordId(), d);
    p->d.uRecordId = AddStoredId(c);
    return p;
}

// What an add leaves for the common last steps.
struct AddDone {
    LUMNavItem* pVisible;  // the new node's placeholder, else the node
    // Made by the builder once the node is in place; AddRun passes it to the undo sink.
    LUMUndo* pRecord;
};

// The steps every element kind shares around fBuild, which makes the
// record and its node, re-sorts and renumbers, and makes the add record.
template <class Data, class F>
void AddRun(DlgPane* pPane, const TCHAR* pLocation, F&& fBuild)
{
    if (pPane == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pDlgPane==NULL"));
    // Both lookups come before the fields are stored, so a wrongly wired pane or a missing main
    // dialog fails before anything has changed.
    DlgAddSource<Data>& rSource = AddSourceOf<Data>(pPane, pLocation);
    DlgSelection& rMain = AddMain(pLocation);
    // Validation and AddRecord() work on the pane's field buffers, so the controls have to be
    // copied there first.
    pPane->FieldsStore();
    // True means stop. The pane has reported the problem itself, or has nothing filled in, so the
    // click ends without a further message.
    if (pPane->Validate())
        return;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // Whatever is added to a course opened read-only is lost when it closes.
    if (pCourse->IsReadOnly())
        return;
    // Null until the pane has been enabled for a node, and without it there is no place in the
    // tree to add to.
    LUMNavItem* pPlaceholder = rSource.AddPlaceholder();
    if (pPlaceholder == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pItem==NULL"));
    // The builder gets a reference to the pane's own record image, not a copy, and sets flags or
    // ids in it before the record is made from it.
    const AddDone r = fBuild(*pCourse, rSource.AddRecord(), pPlaceholder);
    // The buffers are cleared after the record has been built from them. Loading them back then
    // shows the cleared state in the controls, ready for the next entry.
    pPane->Clear();
    pPane->FieldsLoad();
    // The new node, or the placeholder below it, is brought into view first and the placeholder
    // just used second, so the latter has the last word on the scroll position.
    rMain.NavEnsureVisible(r.pVisible);
    rMain.NavEnsureVisible(pPlaceholder);
    // Pushed once the builder has returned, so a builder that throws leaves no undo step for an
    // unfinished add.
    DlgMainUndoSink()->UndoPush(r.pRecord);
    rMain.SelectedYear();
}

// The tree node of the open course, as opposed to its model record. The sorting and numbering
// methods belong to this node.
LUMNavCourse& AddCourseNode(const TCHAR* pLocation)
{
    if (LUMNavCourse::pLastSelected == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pLUMNavCourse==NULL"));
    return *LUMNavCourse::pLastSelected;
}

// The sort and numbering of one family, on the open course node.
struct AddOrder {
    // Pointers to members, so that one Run() serves the families although each has methods of its
    // own on the course node.
    void (LUMNavCourse::*pSort)();
    void (LUMNavCourse::*pNumber)();
    void Run(const TCHAR* pLocation) const
    {
        // The node is looked up at the time of the call, not when the order is defined, which lets
        // the orders below be constants. Sorting has to come before numbering, or the numbers
        // would follow the old sequence.
        LUMNavCourse& r = AddCourseNode(pLocation);
        (r.*pSort)();
        (r.*pNumber)();
    }
};

// Marks the level in d and makes the record from it. The flag pair is 1,1 for a category, 0,1 for
// a heading and 0,0 for an item; both are written each time, so nothing is left over from an
// earlier add with the same image.
template <class Tr>
typename Tr::Record* AddFamilyRecord(LUMTRAKCourse& c, typename Tr::Record::Data& d, bool bCategory, bool bHeading)
{
    AddFlags(d, bCategory, bHeading);
    // Tasks and assignment elements have their own AddRecordMake overloads; other record types
    // take the general template. The choice is made at compile time, so the branch not taken need
    // not compile for the record type.
    if constexpr (std::is_same_v<typename Tr::Record, LUMTRAKTask> ||
                  std::is_same_v<typename Tr::Record, LUMTRAKAsgnElem>)
        return AddRecordMake(c, d);
    else
        return AddElemMake<typename Tr::Record>(c, d);
}

// Adds a top-level node to the family's list. The new category gets a heading placeholder of its
// own at once, as otherwise there would be nothing under it from which to add its first heading.
template <class Tr>
void AddCategory(DlgPane* pPane, const TCHAR* pLocation, AddOrder order)
{
    using Data = typename Tr::Record::Data;
    AddRun<Data>(pPane, pLocation, [&](LUMTRAKCourse& c, Data& d, LUMNavItem* pPlaceholder) {
        auto* pNew = AddPlaceholderOf<typename Tr::CategoryNew>(pPlaceholder, pLocation);
        typename Tr::List* pList = pNew->OwnerNode();
        LUMNavTreeView* pTree = pNew->TreeView();
        // The record is created inside the node's constructor call, so node and record come into
        // being together, with both flags set.
        auto* pNode = new typename Tr::Category(pTree, pList, AddFamilyRecord<Tr>(c, d, true, true));
        pList->Add(pNode);
        pTree->ItemBold(pNode, true);
        // The child is attached before the sort runs and is what AddRun scrolls to, so the user
        // sees where the next level can be added.
        auto* pChild = new typename Tr::HeadingNew(pTree, pNode);
        pNode->Add(pChild);
        // Sorting may move the new node and numbering covers the whole family, so both wait until
        // the node is in its list. The undo record is made after them.
        order.Run(pLocation);
        return AddDone{pChild, new LUMUndoAdd(pNode)};
    });
}

// The middle level, built like AddCategory: the owner is the category that holds the placeholder,
// and the new heading receives an item placeholder.
template <class Tr>
void AddHeading(DlgPane* pPane, const TCHAR* pLocation, AddOrder order)
{
    using Data = typename Tr::Record::Data;
    AddRun<Data>(pPane, pLocation, [&](LUMTRAKCourse& c, Data& d, LUMNavItem* pPlaceholder) {
        auto* pNew = AddPlaceholderOf<typename Tr::HeadingNew>(pPlaceholder, pLocation);
        typename Tr::Category* pCategory = pNew->OwnerNode();
        LUMNavTreeView* pTree = pNew->TreeView();
        // The flags false and true mark a heading that is not a category.
        auto* pNode = new typename Tr::Heading(pTree, pCategory, AddFamilyRecord<Tr>(c, d, false, true));
        pCategory->Add(pNode);
        pTree->ItemBold(pNode, true);
        auto* pChild = new typename Tr::ItemNew(pTree, pNode);
        pNode->Add(pChild);
        order.Run(pLocation);
        return AddDone{pChild, new LUMUndoAdd(pNode)};
    });
}

// bBoldNoChildren: the item shows bold when its record takes no children.
template <class Tr>
void AddItem(DlgPane* pPane, const TCHAR* pLocation, AddOrder order, bool bBoldNoChildren)
{
    using Data = typename Tr::Record::Data;
    // The lowest level gets no placeholder beneath it, so the node itself is what AddRun brings
    // into view.
    AddRun<Data>(pPane, pLocation, [&](LUMTRAKCourse& c, Data& d, LUMNavItem* pPlaceholder) {
        auto* pNew = AddPlaceholderOf<typename Tr::ItemNew>(pPlaceholder, pLocation);
        typename Tr::Heading* pHeading = pNew->OwnerNode();
        LUMNavTreeView* pTree = pNew->TreeView();
        auto* pRecord = AddFamilyRecord<Tr>(c, d, false, false);
        auto* pNode = new typename Tr::Item(pTree, pHeading, pRecord);
        pHeading->Add(pNode);
        // For tasks, curriculum elements and articulation elements the test is left out at compile
        // time, so those record types need not offer NoChildren(). Their table entries pass false
        // for bBoldNoChildren in any case.
        if constexpr (!std::is_same_v<typename Tr::Record, LUMTRAKTask> &&
                      !std::is_same_v<typename Tr::Record, LUMTRAKCurrElem> &&
                      !std::is_same_v<typename Tr::Record, LUMTRAKArtic>)
            if (bBoldNoChildren && pRecord->NoChildren())
                pTree->ItemBold(pNode, true);
        order.Run(pLocation);
        return AddDone{pNode, new LUMUndoAdd(pNode)};
    });
}

// Students, student sets, segments and training plans: the list inserts by
// label; only the stored id is given.
template <class K, class Make>
void AddPeople(DlgPane* pPane, const TCHAR* pLocation, Make&& fMake)
{
    using Data = typename K::Record::Data;
    AddRun<Data>(pPane, pLocation, [&](LUMTRAKCourse& c, Data& d, LUMNavItem* pPlaceholder) {
        auto* pNew = AddPlaceholderOf<typename K::New>(pPlaceholder, pLocation);
        typename K::List* pList = pNew->List();
        // The stored id goes into the image before fMake runs, so the record is constructed with
        // it. The element kinds do this the other way round and write it into the finished record.
        d.uRecordId = AddStoredId(c);
        typename K::Record* pRecord = fMake(c, d);
        auto* pNode = new typename K::Node(pNew->TreeView(), pList, pRecord);
        // No AddOrder follows here: the position comes from the list's own insertion, and these
        // kinds carry no family numbering.
        pList->Add(pNode);
        return AddDone{pNode, new LUMUndoAdd(pNode)};
    });
}

// Rules form a flat list without categories or headings, so this handler does not use the family
// templates. It goes through AddRun all the same and ends with the sort and numbering of the
// rules.
void AddRule(DlgPane* pPane, int)
{
    static const TCHAR kLocation[] = TEXT("RuleItemNewAdd::Click()");
    using Data = LUMTRAKRuleElem::Data;
    AddRun<Data>(pPane, kLocation, [&](LUMTRAKCourse& c, Data& d, LUMNavItem* pPlaceholder) {
        auto* pNew = AddPlaceholderOf<LUMNavRuleItemNew>(pPlaceholder, kLocation);
        LUMNavRuleItemList* pList = pNew->RuleItemList();
        LUMNavTreeView* pTree = pNew->TreeView();
        // Rules take their constructor id from NextRecordIdRuleElem(); the stored id on the next
        // line still comes from the header counter shared with the other kinds.
        auto* pRule = new LUMTRAKRuleElem(c, c.NextRecordIdRuleElem(), d);
        pRule->d.uRecordId = AddStoredId(c);
        auto* pNode = new LUMNavRuleItem(pTree, pList, pRule);
        pList->Add(pNode);
        pTree->ItemBold(pNode, false);
        AddOrder{&LUMNavCourse::SortRuleElems, &LUMNavCourse::AssignRuleNumbers}.Run(kLocation);
        return AddDone{pNode, new LUMUndoAdd(pNode)};
    });
}

// Ends the edit that AddCourse announced to the notifier. Without a notifier there was nothing to
// announce, so nothing is ended.
void AddNotifierEnd()
{
    if (pLUMTRAKNotification != nullptr)
        pLUMTRAKNotification->QLXLUMTRAKEdit(false, nullptr);
}

// Creates a course file on disk first and its tree node second, so a course that cannot be saved
// never shows in the tree. Failures raised as QLXError while saving or adding end in a message box
// instead of leaving the handler.
void AddCourse(DlgPane* pPane, int)
{
    static const TCHAR kLocation[] = TEXT("CourseNewAdd::Click()");
    auto* pNewPane = dynamic_cast<DlgCourseNew*>(pPane);
    if (pNewPane == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pDlgCourseNew==NULL"));
    DlgSelection& rMain = AddMain(kLocation);
    pPane->FieldsStore();
    if (pPane->Validate())
        return;
    LUMNavCourseNew* pPlaceholder = pNewPane->Placeholder();
    if (pPlaceholder == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavCourseNew==NULL"));
    // The notifier may refuse, and then the click ends before a course object or an id has been
    // made. With no notifier the add simply goes on.
    if (pLUMTRAKNotification != nullptr &&
        !pLUMTRAKNotification->QLXLUMTRAKEdit(true, TEXT("Wait for HotSync to Finish Before Adding Course")))
        return;
    const QLXString tPath = pNewPane->FilePath();
    // Held by a unique_ptr so that a failed save frees the course object.
    auto pCourse = std::make_unique<LUMTRAKCourse>(tPath.c_str());
    pNewPane->Fields().To(pCourse->hdr, pCourse->heading);
    // Unique per installation: the handheld pairs courses by it.  The
    // number is used up even when the add fails later.
    if (pLUMTRAKConfiguration != nullptr) {
        // With iNextCourseId at 12 the course gets 12 and the configuration is written with 13,
        // before the course file exists.
        pCourse->hdr.Course.uRecordId = static_cast<uint32_t>(pLUMTRAKConfiguration->iNextCourseId);
        pLUMTRAKConfiguration->iNextCourseId++;
        pLUMTRAKConfiguration->Write();
    }
    // Declared outside the try block so that the message in the handler can name the folder.
    QLXString tFolder;
    try {
        tFolder = QLXWinFile::RemoveLastFileName(tPath.c_str());
        // Tested before the save so that an unwritable folder is reported as such in the log, not
        // as a failure in the middle of writing.
        if (!QLXWinFile::IsDirectoryWritable(tFolder.c_str(), TEXT("lum")))
            throw new QLXFatalError(kLocation, TEXT("Destination Folder is Not Writable: %s"), tFolder.c_str());
        // Switched on around the save and off again on both ways out. The inner handler catches
        // everything, so a failed save cannot leave the setting on for later writes.
        lumtrakAtomicFile(true, kLocation);
        try {
            pCourse->Save();
        } catch (...) {
            lumtrakAtomicFile(false, kLocation);
            throw;
        }
        lumtrakAtomicFile(false, kLocation);
        pCourse->CloseFileHeldOpen();
        LUMNavCourseList* pList = pPlaceholder->CourseList();
        // release() gives the course up to the new node; from here on the unique_ptr no longer
        // deletes it.
        auto* pNode = new LUMNavCourse(pPlaceholder->TreeView(), pList, pCourse.release());
        pList->Add(pNode);
        pPane->Clear();
        pPane->FieldsLoad();
        // The file work is finished, so the notifier is let go before the tree and the selection
        // are refreshed.
        AddNotifierEnd();
        rMain.NavEnsureVisible(pNode);
        rMain.NavEnsureVisible(pPlaceholder);
        // Null in place of a record: adding a course has no undo step, and the steps from before
        // it are dropped.
        DlgMainUndoSink()->UndoPush(nullptr);
        rMain.SelectedYear();
    } catch (QLXError* pError) {
        // The original error goes to the log, while the user gets one general message whatever
        // step failed.
        QLXErrorLogQuiet(pError);
        QLXAppErrorBox(TEXT("Unable to Create New Course, Check Access Rights to Destination Folder: %s"),
                       tFolder.c_str());
        AddNotifierEnd();
    }
}

// A year is a folder below the program's file path. The folder is created first because the node
// is built from its path; a failure there leaves the tree as it was.
void AddYear(DlgPane* pPane, int)
{
    static const TCHAR kLocation[] = TEXT("YearNewAdd::Click()");
    auto* pNewPane = dynamic_cast<DlgYearNew*>(pPane);
    if (pNewPane == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pDlgYearNew==NULL"));
    DlgSelection& rMain = AddMain(kLocation);
    pPane->FieldsStore();
    if (pPane->Validate())
        return;
    LUMNavYearNew* pPlaceholder = pNewPane->Placeholder();
    if (pPlaceholder == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavYearNew==NULL"));
    const QLXString tFolder = QLXWinFile::PathSplice(lumtrakPathToFiles(), pNewPane->Year());
    QLXWinFile::CreateDirectory(tFolder.c_str(), true);
    LUMNavYearList* pList = pPlaceholder->YearList();
    auto* pNode = new LUMNavYear(pPlaceholder->TreeView(), pList, tFolder.c_str());
    pList->Add(pNode);
    pPane->Clear();
    pPane->FieldsLoad();
    rMain.NavEnsureVisible(pNode);
    rMain.NavEnsureVisible(pPlaceholder);
    // As with a course, the null empties the undo stack, since a created folder is not taken back
    // by Undo.
    DlgMainUndoSink()->UndoPush(nullptr);
    rMain.SelectedYear();
}

// Follows AddYear, with the folder placed below the instructor list's own path and the node given
// a display name besides its folder.
void AddInstructor(DlgPane* pPane, int)
{
    static const TCHAR kLocation[] = TEXT("InstructorNewAdd::Click()");
    auto* pNewPane = dynamic_cast<DlgInstructorNew*>(pPane);
    if (pNewPane == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pDlgInstructorNew==NULL"));
    DlgSelection& rMain = AddMain(kLocation);
    pPane->FieldsStore();
    if (pPane->Validate())
        return;
    LUMNavInstructorNew* pPlaceholder = pNewPane->Placeholder();
    if (pPlaceholder == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavInstructorNew==NULL"));
    LUMNavInstructorList* pList = pPlaceholder->InstructorList();
    const QLXString tFolder = QLXWinFile::PathSplice(pList->Path().c_str(), pNewPane->Folder());
    QLXWinFile::CreateDirectory(tFolder.c_str(), true);
    auto* pNode = new LUMNavInstructor(pPlaceholder->TreeView(), pList, tFolder.c_str(), pNewPane->Name());
    pList->Add(pNode);
    pPane->Clear();
    pPane->FieldsLoad();
    rMain.NavEnsureVisible(pNode);
    rMain.NavEnsureVisible(pPlaceholder);
    DlgMainUndoSink()->UndoPush(nullptr);
    rMain.SelectedYear();
    // Unlike the list of years, the instructor list is written out by this handler, which has to
    // wait until the new node is in it.
    pList->Save();
}

// Builds the location text for fatal errors from the button's name: ADD_LOC(SegNewAdd) gives
// "SegNewAdd::Click()". It is undefined again after the table.
#define ADD_LOC(c) TEXT(#c "::Click()")

// Each pair must name the sort and the numbering of the same family. A mixed pair would still
// compile, because the member pointers have the same type.
constexpr AddOrder kTaskOrder{&LUMNavCourse::SortTasks, &LUMNavCourse::AssignTaskNumbers};
constexpr AddOrder kCurrOrder{&LUMNavCourse::SortCurrElems, &LUMNavCourse::AssignCurrNumbers};
constexpr AddOrder kAsgnOrder{&LUMNavCourse::SortAsgnElems, &LUMNavCourse::AssignAsgnNumbers};
constexpr AddOrder kGapOrder{&LUMNavCourse::SortGapElems, &LUMNavCourse::AssignGapNumbers};
constexpr AddOrder kGridOrder{&LUMNavCourse::SortGridElems, &LUMNavCourse::AssignGridNumbers};
constexpr AddOrder kArticOrder{&LUMNavCourse::SortArtics, &LUMNavCourse::AssignArticNumbers};

// One button code and its handler. The handler is a plain function pointer, so the lambdas in the
// table may not capture anything.
struct AddClick {
    DlgPaneClick e;
    DlgPaneClickFn pFn;
};

// A family takes three entries, for category, heading and item, and the type argument, the
// location and the order in an entry have to agree. The last argument of AddItem asks for bold
// items without children; it is true for assignments, gaps and grids.
const AddClick kAddClicks[] = {
    {DlgPaneClick::CourseNewAdd, &AddCourse},
    {DlgPaneClick::YearNewAdd, &AddYear},
    {DlgPaneClick::InstructorNewAdd, &AddInstructor},
    {DlgPaneClick::TaskCategoryNewAdd,
     [](DlgPane* p, int) { AddCategory<LUMNavTaskFamily>(p, ADD_LOC(TaskCategoryNewAdd), kTaskOrder); }},
    {DlgPaneClick::TaskHeadingNewAdd,
     [](DlgPane* p, int) { AddHeading<LUMNavTaskFamily>(p, ADD_LOC(TaskHeadingNewAdd), kTaskOrder); }},
    {DlgPaneClick::TaskItemNewAdd,
     [](DlgPane* p, int) { AddItem<LUMNavTaskFamily>(p, ADD_LOC(TaskItemNewAdd), kTaskOrder, false); }},
    {DlgPaneClick::CurrCategoryNewAdd,
     [](DlgPane* p, int) { AddCategory<LUMNavCurrFamily>(p, ADD_LOC(CurrCategoryNewAdd), kCurrOrder); }},
    {DlgPaneClick::CurrHeadingNewAdd,
     [](DlgPane* p, int) { AddHeading<LUMNavCurrFamily>(p, ADD_LOC(CurrHeadingNewAdd), kCurrOrder); }},
    {DlgPaneClick::CurrItemNewAdd,
     [](DlgPane* p, int) { AddItem<LUMNavCurrFamily>(p, ADD_LOC(CurrItemNewAdd), kCurrOrder, false); }},
    {DlgPaneClick::AsgnCategoryNewAdd,
     [](DlgPane* p, int) { AddCategory<LUMNavAsgnFamily>(p, ADD_LOC(AsgnCategoryNewAdd), kAsgnOrder); }},
    {DlgPaneClick::AsgnHeadingNewAdd,
     [](DlgPane* p, int) { AddHeading<LUMNavAsgnFamily>(p, ADD_LOC(AsgnHeadingNewAdd), kAsgnOrder); }},
    {DlgPaneClick::AsgnItemNewAdd,
     [](DlgPane* p, int) { AddItem<LUMNavAsgnFamily>(p, ADD_LOC(AsgnItemNewAdd), kAsgnOrder, true); }},
    {DlgPaneClick::GapCategoryNewAdd,
     [](DlgPane* p, int) { AddCategory<LUMNavGapFamily>(p, ADD_LOC(GapCategoryNewAdd), kGapOrder); }},
    {DlgPaneClick::GapHeadingNewAdd,
     [](DlgPane* p, int) { AddHeading<LUMNavGapFamily>(p, ADD_LOC(GapHeadingNewAdd), kGapOrder); }},
    {DlgPaneClick::GapItemNewAdd,
     [](DlgPane* p, int) { AddItem<LUMNavGapFamily>(p, ADD_LOC(GapItemNewAdd), kGapOrder, true); }},
    {DlgPaneClick::GridCategoryNewAdd,
     [](DlgPane* p, int) { AddCategory<LUMNavGridFamily>(p, ADD_LOC(GridCategoryNewAdd), kGridOrder); }},
    {DlgPaneClick::GridHeadingNewAdd,
     [](DlgPane* p, int) { AddHeading<LUMNavGridFamily>(p, ADD_LOC(GridHeadingNewAdd), kGridOrder); }},
    {DlgPaneClick::GridItemNewAdd,
     [](DlgPane* p, int) { AddItem<LUMNavGridFamily>(p, ADD_LOC(GridItemNewAdd), kGridOrder, true); }},
    {DlgPaneClick::ArticCategoryNewAdd,
     [](DlgPane* p, int) { AddCategory<LUMNavArticFamily>(p, ADD_LOC(ArticCategoryNewAdd), kArticOrder); }},
    {DlgPaneClick::ArticHeadingNewAdd,
     [](DlgPane* p, int) { AddHeading<LUMNavArticFamily>(p, ADD_LOC(ArticHeadingNewAdd), kArticOrder); }},
    {DlgPaneClick::ArticItemNewAdd,
     [](DlgPane* p, int) { AddItem<LUMNavArticFamily>(p, ADD_LOC(ArticItemNewAdd), kArticOrder, false); }},
    {DlgPaneClick::RuleItemNewAdd, &AddRule},
    {DlgPaneClick::StudentNewAdd,
     [](DlgPane* p, int) {
         // The import date is set in the image before the record is made from it, so a student
         // entered by hand carries today's date. Assessments and grades are then set up against
         // the course, before the node is created.
         AddPeople<LUMNavStudentKind>(p, ADD_LOC(StudentNewAdd), [](LUMTRAKCourse& c, LUMTRAKStudent::Data& d) {
             d.dtLastImported = QLXDate::Today().Value();
             auto* pRecord = new LUMTRAKStudent(c, d, nullptr, 0);
             pRecord->AssessInit(c);
             pRecord->GradesInit(c);
             return pRecord;
         });
     }},
    {DlgPaneClick::StudSetNewAdd,
     [](DlgPane* p, int) {
         // A set needs neither assessment nor grade setup, so construction is all there is.
         AddPeople<LUMNavStudSetKind>(p, ADD_LOC(StudSetNewAdd), [](LUMTRAKCourse& c, LUMTRAKStudSet::Data& d) {
             return new LUMTRAKStudSet(c, d);
         });
     }},
    {DlgPaneClick::SegNewAdd,
     [](DlgPane* p, int) {
         AddPeople<LUMNavSegKind>(p, ADD_LOC(SegNewAdd), [](LUMTRAKCourse& c, LUMTRAKSeg::Data& d) {
             auto* pRecord = new LUMTRAKSeg(c, d, nullptr, 0);
             pRecord->AssessInit(c);
             return pRecord;
         });
     }},
    {DlgPaneClick::TrainNewAdd,
     [](DlgPane* p, int) {
         // Made like a segment, then given two texts that are kept in the record itself, outside
         // its data image.
         AddPeople<LUMNavTrainKind>(p, ADD_LOC(TrainNewAdd), [](LUMTRAKCourse& c, LUMTRAKTrain::Data& d) {
             auto* pRecord = new LUMTRAKTrain(c, d, nullptr, 0);
             pRecord->AssessInit(c);
             // A new plan begins with empty preamble and suffix texts.
             pRecord->tPreamble.clear();
             pRecord->tSuffix.clear();
             return pRecord;
         });
     }},
};

#undef ADD_LOC

} // namespace

// Walks the same table for both directions, so whatever was installed is also removed: false
// stores a null handler for each code.
void DlgAddInstall(bool bInstall)
{
    for (const AddClick& r : kAddClicks)
        DlgPaneClickSet(r.e, bInstall ? r.pFn : nullptr);
}

// Does nothing for a button that is missing or has no window yet. AddRun tests for read-only
// again, so this state is a hint to the user and not the rule itself.
void DlgAddButtonEnable(QLXDlgItem* pButton)
{
    if (pButton == nullptr || pButton->LiveHandle() == nullptr)
        return;
    // Asked with false, the lookup may give null when no course is open, and the button then stays
    // enabled.
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    ::EnableWindow(pButton->LiveHandle(), pCourse != nullptr && pCourse->IsReadOnly() ? FALSE : TRUE);
}
