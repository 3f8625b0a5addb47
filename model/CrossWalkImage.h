// The cross-walk clipboard: the nonzero per-task values that tie one record
// of a course to others, taken from a task or from a curriculum, assignment
// or articulation element and pasted onto another record of the same kind.
//
// Every buffered record is held as a detached copy together with copies of
// its ancestors, so a paste finds its targets by name and place in the
// outline and still works after the originals changed or were deleted.
// Parent links of the course must be current (AssignParentsAll) when
// copying and pasting; cleared links match by the record alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LUMTRAKArtic;
class LUMTRAKAsgnElem;
class LUMTRAKCourse;
class LUMTRAKCurrElem;
class LUMTRAKGapElem;
class LUMTRAKGridElem;
class LUMTRAKRecord;
class LUMTRAKRecordCourse;
class LUMTRAKRuleElem;
class LUMTRAKSeg;
class LUMTRAKTask;
class LUMTRAKTrain;
class QLXSemaphore;

// Made when the main program begins and held until it ends; nothing takes
// it, other programs may look for it.
QLXSemaphore& CrossWalkImageRequestSemaphore();

// One buffered record: its kind, the record it was taken from (never used
// once the copy is made), a detached copy and the item of its parent.
class CrossWalkImageType {
public:
    // Kinds; apart from the task they are the mask bits of LUMTRAKTask::IsRefEmpty.
    enum : uint32_t {
        TypeNone = 0,
        TypeArtic = 1,
        TypeAsgn = 2,
        TypeCurr = 4,
        TypeGap = 8,
        TypeGrid = 16,
        TypeRule = 32,
        TypeSeg = 64,
        TypeTask = 128,
        TypeTrain = 256,
    };

    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKTask* p);
    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKArtic* p);
    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKAsgnElem* p);
    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKCurrElem* p);
    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKGapElem* p);
    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKGridElem* p);
    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKRuleElem* p);
    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKSeg* p);
    CrossWalkImageType(const LUMTRAKRecordCourse& rCourse, LUMTRAKTrain* p);
    // Forgets ItemOrig, deletes ItemCopy, then pParent.  Never throws: a
    // broken item is logged.
    virtual ~CrossWalkImageType();
    CrossWalkImageType(const CrossWalkImageType&) = delete;
    CrossWalkImageType& operator=(const CrossWalkImageType&) = delete;

    // The copy as its own class; the caller knows the kind from eType.
    template <class T>
    T* Copy() const noexcept
    {
        return static_cast<T*>(ItemCopy);
    }

    uint32_t eType = TypeNone;
    LUMTRAKRecord* ItemOrig = nullptr;
    LUMTRAKRecord* ItemCopy = nullptr;
    CrossWalkImageType* pParent = nullptr;

private:
    template <class T>
    void Build(const LUMTRAKRecordCourse& rCourse, T* p, uint32_t uType, LUMTRAKRecord* pCopy);
};

class CrossWalkImage {
public:
    // Masks of the commands: Copy takes every kind, Cut, Delete and Paste
    // every kind but segments.
    static constexpr uint32_t MaskAll = 0xFFFF;
    static constexpr uint32_t MaskAllButSegments = 0xFFBF;

    explicit CrossWalkImage(const wchar_t* pTitle);
    virtual ~CrossWalkImage();
    CrossWalkImage(const CrossWalkImage&) = delete;
    CrossWalkImage& operator=(const CrossWalkImage&) = delete;

    const std::wstring& Title() const noexcept { return tTitle; }
    bool IsEmpty() const noexcept { return vItems.empty(); }

    // Task side: the values every element of a kind in uMask holds for the task.
    void Copy(LUMTRAKCourse* pCourse, LUMTRAKTask* pTask, uint32_t uMask);
    void Cut(LUMTRAKCourse* pCourse, LUMTRAKTask* pTask, uint32_t uMask);
    void Delete(LUMTRAKCourse* pCourse, LUMTRAKTask* pTask, uint32_t uMask);
    // Sets, on the elements that stand where the buffered ones stood, the
    // values for pTask that are still 0; a nonzero value is never overwritten.
    void Paste(LUMTRAKCourse* pCourse, LUMTRAKTask* pTask, uint32_t uMask);

    // Element side: the element's values for the tasks of the course.  An
    // assignment's values set by its rules are taken but never cleared.
    void Copy(LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem);
    void Cut(LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem);
    void Delete(LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem);
    void Paste(LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem);
    void Copy(LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem);
    void Cut(LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem);
    void Delete(LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem);
    void Paste(LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem);
    void Copy(LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem);
    void Cut(LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem);
    void Delete(LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem);
    void Paste(LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem);

    // The titles the navigation commands give their clipboards.
    struct Titles {
        uint32_t eType;
        const wchar_t* pCopy;
        const wchar_t* pCut;
    };
    static const Titles kTitles[4];
    static const wchar_t* TitleFor(uint32_t eType, bool bCut) noexcept;

    std::wstring tTitle;
    CrossWalkImageType* pSource = nullptr;
    std::vector<CrossWalkImageType*> vItems;
    std::vector<uint32_t> vValues;

private:
    void Clear() noexcept;
    void TaskCollect(LUMTRAKCourse& rCourse, LUMTRAKTask& rTask, uint32_t uMask, bool bCut);
    template <class E>
    void ElemCollect(LUMTRAKCourse& rCourse, E& rElem, bool bCut);
    template <class E>
    void ElemPaste(LUMTRAKCourse& rCourse, E& rElem);
};
