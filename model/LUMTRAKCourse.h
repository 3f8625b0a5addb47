// One course in memory: its header and heading, every record of its file in
// file order and one list per record kind; loading, saving with numbered
// backups, deleting, copying, comparing and the small course queries.
// Record texts are wide and messages and paths the build's type, in both
// builds (the rule is written out in model/LUMTRAKRecord.h).
#pragma once

#include "model/LUMTRAKHierarchy.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/LUMTRAKFile.h"
#include "model/LUMTRAKHeader.h"
#include "model/LUMTRAKRecord.h"

class LUMTRAKCourse;
class LUMTRAKCurrElem;
class LUMTRAKGapElem;
class LUMTRAKGridElem;
class LUMTRAKArtic;
class LUMTRAKAsgnElem;
class LUMTRAKRuleElem;
class LUMTRAKStudSet;
class LUMTRAKStudentRef;
class LUMTRAKTaskMapItem;
class QLXWinFile;

// One record kind of a course file: the types its reader accepts, its
// texts, and how it is read into, counted and written from its list.  Saving
// writes the kinds in table order; loading finds a kind by its type.
struct LUMTRAKCourseKind {
    uint32_t aTypes[3];
    const TCHAR* pLoadText;
    const TCHAR* pSaveText;
    // "Task Without Id" and the like, for kinds whose stored id may not be 0.
    const TCHAR* pWithoutId;
    LUMTRAKRecord* (*pRead)(LUMTRAKCourse& rCourse, LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader);
    void (*pAppend)(LUMTRAKCourse& rCourse, LUMTRAKRecord* pRecord);
    size_t (*pCount)(const LUMTRAKCourse& rCourse);
    void (*pWrite)(LUMTRAKCourse& rCourse, size_t i, LUMTRAKRecordStream& rStream);

    bool Accepts(uint32_t uType) const noexcept
    {
        return uType != 0 && (aTypes[0] == uType || aTypes[1] == uType || aTypes[2] == uType);
    }
};

// The steps of a save, for tests that make one fail or end the process there.
enum class LUMTRAKSaveStep { Create, Write, Flush, Close, MoveToBackup, MoveToCourse, Trim };
using LUMTRAKSaveFault = void (*)(LUMTRAKSaveStep eStep);
// Installs the hook called before each step (null: none); returns the previous one.
LUMTRAKSaveFault LUMTRAKSaveFaultSet(LUMTRAKSaveFault pHook) noexcept;

// Keeps a course's task ids for the scope of a load or a save.
class LUMTRAKTaskIdsScope {
public:
    explicit LUMTRAKTaskIdsScope(LUMTRAKRecordCourse& rCourse) : r(rCourse) { r.TaskIdsKeep(); }
    ~LUMTRAKTaskIdsScope() { r.TaskIdsDrop(); }
    LUMTRAKTaskIdsScope(const LUMTRAKTaskIdsScope&) = delete;
    LUMTRAKTaskIdsScope& operator=(const LUMTRAKTaskIdsScope&) = delete;

private:
    LUMTRAKRecordCourse& r;
};

class LUMTRAKCourse : public LUMTRAKHeader, public LUMTRAKCourseContent, public LUMTRAKFile {
public:
    static constexpr int BackupsKept = 20;

    LUMTRAKCourse(const TCHAR* pPath, const Data* pHeader = nullptr, const Heading* pHeading = nullptr);
    // Frees the lists, not the records: a course is pruned first.
    ~LUMTRAKCourse() override;

    // The task numbering run after every full load instead of the course's own
    // AssignTaskNumbers (tests install one); returns the previous one.
    using TaskNumberer = void (*)(LUMTRAKCourse& rCourse);
    static TaskNumberer TaskNumbererSet(TaskNumberer p) noexcept;

    // The table of record kinds in saving order.
    static const std::vector<LUMTRAKCourseKind>& Kinds();

    // LUMTRAKRecordCourse
    size_t AsgnElemCount() const override;
    uint32_t AsgnElemId(size_t i) const override;
    uint8_t TaskNumbering() const override { return hdr.Course.eTaskNumbering; }
    bool ElemRefEmpty(uint32_t uKind, uint32_t uTaskId) const override;
    bool IsReadOnly() const override { return LUMTRAKFile::IsReadOnly(); }
    // The levels for inclusion on the TRAK report (the proficiency
    // thresholds) and the levels taught to: read-only course, or their bit.
    bool IsMasteryInclusionWriteProtected() const { return IsLevelAssessWriteProtected(); }
    bool IsMasteryTaughtToWriteProtected() const { return IsMasteryAssessWriteProtected(); }

    // Records joining the course; the course owns them.  A record whose id is
    // already in the course is refused ("Duplicate Record: %d").
    void Add(LUMTRAKTask* p);
    // Tasks joining together (a topic and its tasks back from an undo): each
    // student and element takes them in one pass over its values.
    void Add(const std::vector<LUMTRAKTask*>& vJoining);
    void Add(LUMTRAKStudent* p);
    void Add(LUMTRAKStudSet* p);
    void Add(LUMTRAKSeg* p);
    void Add(LUMTRAKTrain* p);
    void Add(LUMTRAKTaskMapItem* p);
    void Add(LUMTRAKCurrElem* p);
    void Add(LUMTRAKAsgnElem* p);
    void Add(LUMTRAKRuleElem* p);
    void Add(LUMTRAKGapElem* p);
    void Add(LUMTRAKGridElem* p);
    void Add(LUMTRAKArtic* p);

    // Loading.  With bFull false only the header is read.  A missing course
    // file with a temporary file or backup beside it is offered for recovery.
    void Load(bool bFull, bool bClose) override;
    void LoadAs(const TCHAR* pPath, bool bFull, bool bClose);
    // The last Load failed once its file was open: what the file holds could
    // not be read (damaged, cut short), as against a file that would not open.
    bool LoadDamaged() const noexcept { return bLoadDamaged; }
    void LoadProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args) override;
    void RecordIdUnique(uint32_t uId);
    uint32_t NextRecordId() noexcept { return uOrdinal++; }
    // The copy a missing course file can be recovered from: a complete
    // temporary file of a save, else the newest backup; empty when none.
    QLXString RecoveryCandidate() const;
    // Offers the candidate (yes/no box); true when the course file is back.
    bool RecoverMissing();

    // Saving.
    void Save() override;
    void Save1();
    // The progress window of a save opens once the save has lasted
    // iMilliseconds (0: at its start); a quicker save shows none.  Returns
    // the previous time.
    static DWORD SaveProgressShowAfter(DWORD iMilliseconds) noexcept;
    void SaveProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args) override;

    // Writes the task list into the worksheet "Overall" of a prepared workbook
    // in the spreadsheet program (one row per task in outline numbering, the
    // mastery grid, cross-walks and segments), then asks the user to save it
    // there (model/LUMSpreadSheet.cpp).  The course's own task numbers are
    // back afterwards, also after a failure.
    void ExportTaskListSpreadSheet(const TCHAR* pWorkbook);

    static QLXString NextNumberedExtension(const TCHAR* pBase);
    void TrimBackupFiles();
    // The course file becomes the newest numbered backup of its name; the
    // newest BackupsKept are kept.
    void MoveToBackup();
    // The numbered backups of a course path, oldest first.
    static QLXStrings BackupFiles(const TCHAR* pCoursePath);
    static QLXString TempFileName(const TCHAR* pCoursePath);

    const TCHAR* TitleString();
    void Prune();
    void TaskMapClear();
    uint32_t HandheldDbId() const noexcept { return uHandheldDbId; }
    void HandheldDbIdSet(uint32_t u) noexcept { uHandheldDbId = u; }
    std::wstring HandheldDbName() const { return sHandheldDbName; }
    void HandheldDbNameSet(const wchar_t* p) { sHandheldDbName = p ? p : L""; }
    bool TaskHasChildren(const LUMTRAKTask* pTask) const;
    bool IsAssessDisabled() const noexcept { return false; }
    // Headings without items become assessable after an import; parent links
    // are clear afterwards.
    void MarkEmptyHeadingsAssessable();
    // A task (not yet added) for a curriculum element imported as a task list.
    LUMTRAKTask* TaskFromCurrElem(const LUMTRAKCurrElem& rElem);
    // An articulation element (not yet added) of rTarget for one of this
    // course's tasks; its id is this file's name and the task's number text.
    LUMTRAKArtic* ArticFromTask(LUMTRAKCourse& rTarget, const LUMTRAKTask& rTask) const;
    // Called when a heading node of these families is deleted; nothing of the
    // course changes.
    void HeadingDeleted(LUMTRAKArtic*) noexcept {}
    void HeadingDeleted(LUMTRAKCurrElem*) noexcept {}
    void HeadingDeleted(LUMTRAKAsgnElem*) noexcept {}
    void HeadingDeleted(LUMTRAKGapElem*) noexcept {}
    void HeadingDeleted(LUMTRAKGridElem*) noexcept {}

    // Deleting: unlinks; the caller keeps the record.
    void Delete(LUMTRAKStudent* p);
    void Delete(LUMTRAKStudSet* p);
    void Delete(LUMTRAKTaskMapItem* p);
    void Delete(LUMTRAKSeg* p);
    void Delete(LUMTRAKTrain* p);
    void Delete(LUMTRAKTask* p);
    void Delete(LUMTRAKCurrElem* p);
    void Delete(LUMTRAKAsgnElem* p);
    void Delete(LUMTRAKRuleElem* p);
    void Delete(LUMTRAKGapElem* p);
    void Delete(LUMTRAKGridElem* p);
    void Delete(LUMTRAKArtic* p);
    void DeleteTaskMapItems();
    void DeleteCourseFile();
    void CreateGapCrossWalk();
    void CreateGridCrossWalk();

    // Updating from another course.
    // Copies students' assessments from a course not yet loaded (path set);
    // the source is loaded, then pruned.
    void UpdateAssessments(LUMTRAKCourse* pSource);
    // Before a new task list is appended: marks the old tasks the new list
    // holds, adds the separator task, renames the segments "old_...", and
    // deletes the old tasks nothing refers to.  bParents: link parents, else clear them.
    void UpdateTaskList(LUMTRAKCourse* pNew, bool bParents);
    // After it: moves the cross-walks and students' assessments of each old
    // task (index below iFirstNew) to the new tasks of the same path, then
    // deletes the old tasks left without them.
    void UpdateTaskListCrossWalks(size_t iFirstNew, bool bParents);
    // Every curriculum element of the subject cross-walks every task that
    // another of the same strand and standard does.
    void UpdateCurriculumCrossWalk(const wchar_t* pSubject);
    using GUIDProgress = std::function<void(size_t iTask, size_t iTasks, LUMTRAKTask* pTask)>;
    void UpdateGUIDInternet(const wchar_t* pAddress, const GUIDProgress& fProgress = {});
    void ScrambleStudents();

    // Copying, comparing and queries.
    LUMTRAKCourse* Clone();
    bool CompareHeader(const wchar_t* pA, const wchar_t* pB, const LUMTRAKCourse& rOther,
                       LUMTRAKCompareReport* pReport) const;
    bool IsFullyWritable(bool bIgnoreStudentList) const;
    bool TaskListWriteProtectFlag() const noexcept { return (hdr.Course.eMiscFlags & ProtectTaskList) != 0; }
    bool AsgnListWriteProtectFlag() const noexcept { return (hdr.Course.eMiscFlags2 & ProtectAsgnList) != 0; }
    LUMTRAKStudent* FindStudent(const wchar_t* pId) const;
    LUMTRAKTask* FindTaskBySourceId(const wchar_t* pId) const;
    LUMTRAKSeg* FindSeg(const wchar_t* pName) const;
    LUMTRAKTrain* FindTrain(const wchar_t* pName) const;
    // Appends a copy of the header and of the student for every student whose
    // name begins with the prefix (any letter case; an empty prefix matches
    // all), in course order; true when any was appended.
    bool FindStudentsByName(const wchar_t* pPrefix, std::vector<LUMTRAKStudentRef>& rResult) const;
    // The same search on the course file without loading it: the header and
    // the students' fixed data are read, nothing is kept but the header, and
    // reading stops where saving puts the records after the students (the
    // find over a year of courses).  The file is closed again.
    bool FindStudentsByNameInFile(const wchar_t* pPrefix, std::vector<LUMTRAKStudentRef>& rResult);
    bool IsSegEmpty() const;
    bool IsTrainEmpty() const;
    bool IsTaskAssessedInSeg(const LUMTRAKTask& rTask) const;
    uint32_t AcademicLevelCount() const noexcept { return AcadLevelCount(); }
    wchar_t MaxAssessChar() const noexcept;
    const wchar_t* MassEntryText(const wchar_t* pSuffix);

    // Element lookups and emptiness, the identity cross-walk, the articulation dump.
    LUMTRAKAsgnElem* FindAsgnElem(const wchar_t* pId) const;
    LUMTRAKAsgnElem* FindAsgnElem(const LUMTRAKAsgnElem* pElem) const;
    LUMTRAKRuleElem* FindRuleElem(uint32_t uType, const wchar_t* pExpr, uint32_t uCatType,
                                  const wchar_t* pCatExpr) const;
    uint32_t GridLevelMax(const LUMTRAKGridElem* pElem) const;
    // The level another course's grid element has here: the highest of the
    // matching grid elements, 0 when none matches.
    uint32_t GridLevel(const LUMTRAKGridElem& rElem) const { return GridLevelMax(&rElem); }
    // The gap analysis's numbering: parents linked, each task's number its
    // place within its level (categories over the course, headings without
    // children within their category, headings within the category or such a
    // heading above them, tasks within their heading) and its outline text in
    // Roman numerals, letters, decimals and lower-case letters; a category
    // without children gets 0 and no text.  AssignTaskNumbers undoes it.
    void AssignTaskNumbersGap()
    {
        AssignParentsTask();
        AssignTaskNumbersOutline();
    }
    bool IsAsgnRefEmpty() const;
    bool IsCurrRefEmpty() const;
    bool IsGridRefEmpty() const;
    bool IsArticEmpty() const;
    // With bFromTaskList the question is whether the course has no tasks.
    bool IsGapRefEmpty(bool bFromTaskList) const;
    bool IsAsgnCrossWalkEmpty(bool bFromTaskList) const;
    bool HasGapElems() const noexcept { return !vGapElems.empty(); }
    bool HasGridElems() const noexcept { return !vGridElems.empty(); }
    void CreateIdentityCrossWalk(size_t iFirst);
    // Writes "artic.txt" in the current folder.
    void DumpArticParents() const;

    // Merging from another course.
    // Called on the destination with the source; nothing is removed, an equal
    // record is reused and a new one is a copy with a fresh record id.
    // References combine by the larger value with their flag bits kept.
    void MergeCurrCrossWalk(LUMTRAKCourse& rSource, bool bReferences);
    void MergeAsgnElems(LUMTRAKCourse& rSource);
    void MergeAsgnCrossWalk(LUMTRAKCourse& rSource);
    void MergeGapCrossWalk(LUMTRAKCourse& rSource, bool bFromTaskList);
    void MergeGridCrossWalk(LUMTRAKCourse& rSource);
    void MergeSegs(LUMTRAKCourse& rSource);
    void MergeTrains(LUMTRAKCourse& rSource);
    void MergeArtics(LUMTRAKCourse& rSource);
    void MergeCurrElems(const LUMTRAKCourse& rSource);
    void MergeCurrReferences(LUMTRAKCourse& rSource);
    // One task pair over every pair of corresponding curriculum elements; a
    // trace file first gets the two tasks' uOrder.
    void MergeCurrReferenceTask(const LUMTRAKTask& rDest, const LUMTRAKCourse& rSource, const LUMTRAKTask& rSourceTask,
                                QLXWinFile* pTrace = nullptr);
    // One source item against the destination items whose category, heading
    // and item are the same tasks; a trace file gets a line per destination task.
    void MergeCurrReferencesWalk(const LUMTRAKCourse& rSource, const LUMTRAKTask* pCategory, const LUMTRAKTask* pHeading,
                                 const LUMTRAKTask& rItem, QLXWinFile* pTrace = nullptr);
    void MergeAsgnReferences(LUMTRAKCourse& rSource);
    void MergeGapElems(LUMTRAKCourse& rSource, bool bFromTaskList);
    void MergeGapReferences(LUMTRAKCourse& rSource);
    void MergeGridElems(const LUMTRAKCourse& rSource);
    void MergeGridReferences(LUMTRAKCourse& rSource);
    // Absent levels are null; each returns the destination element of the last level.
    LUMTRAKCurrElem* MergeFrameworkItem(const LUMTRAKCurrElem* pCategory, const LUMTRAKCurrElem* pHeading,
                                        const LUMTRAKCurrElem* pItem);
    LUMTRAKGridElem* MergeGridItem(const LUMTRAKGridElem* pCategory, const LUMTRAKGridElem* pHeading,
                                   const LUMTRAKGridElem* pItem);
    LUMTRAKGapElem* MergeGapItem(const LUMTRAKGapElem* pCategoryNC, const LUMTRAKGapElem* pCategory,
                                 const LUMTRAKGapElem* pHeadingNC, const LUMTRAKGapElem* pHeading,
                                 const LUMTRAKGapElem* pItem);
    LUMTRAKGapElem* MergeGapItemEnd(const LUMTRAKGapElem* pElem, LUMTRAKGapElem* pBefore);
    LUMTRAKSeg* MergeSegItem(const LUMTRAKSeg* pItem);
    LUMTRAKTrain* MergeTrainItem(const LUMTRAKTrain* pItem);
    LUMTRAKArtic* MergeArticItem(const LUMTRAKArtic* pItem);
    // The in-memory id of a new element; one counter with NextRecordId.
    uint32_t NextRecordIdCurrElem() noexcept { return NextRecordId(); }
    // Never a key an assignment element holds already (its grade key).
    uint32_t NextRecordIdAsgnElem() noexcept
    {
        uint32_t u = NextRecordId();
        while (AsgnKeyTaken(u, nullptr))
            u = NextRecordId();
        return u;
    }
    uint32_t NextRecordIdRuleElem() noexcept { return NextRecordId(); }
    uint32_t NextRecordIdGapElem() noexcept { return NextRecordId(); }
    uint32_t NextRecordIdGridElem() noexcept { return NextRecordId(); }
    uint32_t NextRecordIdArtic() noexcept { return NextRecordId(); }
    // As Add, but just before pBefore in the kind's list (at the end when it is
    // not there).
    void InsertCurrElem(LUMTRAKCurrElem* p, LUMTRAKCurrElem* pBefore);
    void InsertGapElem(LUMTRAKGapElem* p, LUMTRAKGapElem* pBefore);
    void InsertGridElem(LUMTRAKGridElem* p, LUMTRAKGridElem* pBefore);

    std::vector<LUMTRAKRecord*> vRecords;
    std::vector<LUMTRAKStudSet*> vStudSets;
    std::vector<LUMTRAKTaskMapItem*> vTaskMapItems;
    // the element lists are those of LUMTRAKCourseContent

private:
    template <class T>
    void AddTo(T* p, std::vector<T*>& rList);
    template <class T>
    void Unlink(T* p, std::vector<T*>& rList, const QLXString& tFirst, const QLXString& tSecond,
                const TCHAR* pLocation);
    void ReadRecords(LUMTRAKRecordStream& rStream, uint64_t uSize);
    // After a load: the counter above every record's id.  The course's key
    // names the course, not a record, and never counts; a counter once
    // taken from the key (key + 1, far above the records) comes back to them.
    void RaiseNextRecordId();
    bool AsgnKeyTaken(uint32_t uKey, const LUMTRAKAsgnElem* pExcept) const noexcept;
    uint32_t AsgnKeyFree() const noexcept;

    uint32_t uHandheldDbId = 0;
    std::wstring sHandheldDbName;
    volatile long iSaveNesting = -1;
    volatile long lSavePending = 0;
    DWORD dwSaveBegan = 0;
    bool bSaveShown = false;
    QLXString sTitle;
    std::wstring sMassEntry;
    uint32_t uOrdinal = 0;
    std::unordered_set<uint32_t> setIds;
    bool bLoadDamaged = false;
};
