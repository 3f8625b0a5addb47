/*
 * Converts and reads assignment elements, builds their keys and ids, and saves and restores their
 * values. A saved buffer holds the raw weights in task order and then the raw grades in student
 * order, with no ids in it. AsgnRefRestore therefore needs the same tasks and students in the same
 * order as AsgnRefSave saw. The grades belong to the students and are reached through uId.
 */
#include "model/LUMTRAKAsgnElem.h"

#include "framework/core/QLXStr.h"

#include "model/LUMTRAKStudent.h"

// Filled by position, so the texts must keep the order LUMTRAKElemTexts expects.
const LUMTRAKElemTexts LUMTRAKAsgnElem::kTexts = {
    TEXT("LUMTRAKAsgnElem"),
    TEXT("AsgnRef"),
    TEXT("Unable to find assignment element reference for task: %u"),
    TEXT("AsgnRef doubly assigned: %u"),
    TEXT("AsgnRef already exists: %u"),
    TEXT("p==mapAsgnRef.end()"),
    TEXT("iBufferSize!=uExpectedSize"),
    TEXT("pAsgnRef==NULL"),
    TEXT("pCourse->vTasks.size()*sizeof(LUMTRAKAsgnRef::ASGNREF)!=uVarDataLength"),
    TEXT("Illegal AsgnElem Format: %d"),
};

LUMTRAKAsgnElem::~LUMTRAKAsgnElem() = default;

LUMTRAKAsgnElem::DATA LUMTRAKAsgnElem::Widen(const DATAOLD& o)
{
    DATA n;
    // bAssessHeading has no source in the old record and stays 0, as does the second half of
    // tReserved1.
    std::memset(&n, 0, sizeof(n));
    n.h = o.h;
    n.uAsgnRefCount = o.uAsgnRefCount;
    n.uRecordId = o.uRecordId;
    n.bIsHeading = o.bIsHeading;
    n.bIsCategory = o.bIsCategory;
    n.bIsCrossRefable = o.bIsCrossRefable;
    n.bIsModified = o.bIsModified;
    TextFromANSI(n.tId, o.tId);
    TextFromANSI(n.tCategory, o.tCategory);
    // The size is that of the smaller source: 240 bytes into a field of 480.
    std::memcpy(n.tReserved1, o.tReserved1, sizeof(o.tReserved1));
    TextFromANSI(n.tDescription, o.tDescription);
    TextFromANSI(n.tSourceId, o.tSourceId);
    n.bNoChildren = o.bNoChildren;
    TextFromANSI(n.tDisplayNumber, o.tDisplayNumber);
    n.iMasteryLevel = o.iMasteryLevel;
    n.bInactive = o.bInactive;
    n.dtDueDate = o.dtDueDate;
    n.uOrder = o.uOrder;
    n.uRefCount = o.uRefCount;
    n.uRefCountExp = o.uRefCountExp;
    n.bTruncated = o.bTruncated;
    n.bSummarize = o.bSummarize;
    TextFromANSI(n.tSummarizeTitle, o.tSummarizeTitle);
    n.bManual = o.bManual;
    // Here the target is the smaller one, so its size limits the copy: the first 140 of the old
    // 188 bytes are kept.
    std::memcpy(n.tReserved, o.tReserved, sizeof(n.tReserved));
    return n;
}

LUMTRAKAsgnElem* LUMTRAKAsgnElem::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                       const LUMTRAKRecordCourse& rCourse)
{
    size_t iTasks = rCourse.vTasks.size();
    auto check = [iTasks](const DATA& n, uint32_t uLength) {
        // The length is in bytes at four per weight, so 10 tasks need exactly 40. The message
        // prints bytes beside tasks: "36, 10" means nine weights for ten tasks.
        if (uLength != iTasks * sizeof(LUMTRAKAsgnRef::ASGNREF))
            throw new QLXFatalError(TEXT("LUMTRAKAsgnElem::Read()"),
                                    TEXT("Not enough references for assignment element: %s.%s, %d, %d"),
                                    QLXStringFromW(n.tId.Get()).c_str(), QLXStringFromW(n.tCategory.Get()).c_str(), static_cast<int>(uLength),
                                    static_cast<int>(iTasks));
    };
    return ReadElem(rStream, rHeader, rCourse, check);
}

std::wstring LUMTRAKAsgnElem::KeyString(wchar_t s) const
{
    // The values follow in a fixed order, so moving or adding one changes the key of every
    // element.
    std::wstring t = L"as";
    t += s;
    KeyAppendText(t, d.tId, s);
    KeyAppendText(t, d.tCategory, s);
    KeyAppendText(t, d.tDescription, s);
    KeyAppendBool(t, d.bInactive != 0, s);
    KeyAppendDate(t, d.dtDueDate, s);
    KeyAppendNumber(t, static_cast<int32_t>(d.uRefCount), s);
    KeyAppendNumber(t, static_cast<int32_t>(d.uRefCountExp), s);
    KeyAppendBool(t, d.bTruncated != 0, s);
    return t;
}

void LUMTRAKAsgnElem::AsgnRefSave(const LUMTRAKRecordCourse& rCourse, uint8_t*& pBuffer, size_t& iBufferSize) const
{
    size_t iTasks = rCourse.vTasks.size() * 4;
    // Three tasks and two students take 12 + 8 = 20 bytes, and the second student's grade starts
    // at 12 + 4 = 16.
    size_t n = iTasks + rCourse.vStudents.size() * 4;
    // With no tasks and no students one byte is still allocated, while the size handed back is 0.
    // The unique_ptr frees the block if something throws before the release.
    std::unique_ptr<uint8_t[]> p(new uint8_t[n ? n : 1]);
    for (size_t i = 0; i < rCourse.vTasks.size(); i++) {
        // Each task must have a reference here and each student a grade under uId, as both results
        // are dereferenced directly.
        uint32_t w = AsgnRef(rCourse.vTasks[i]->Id())->ValueRaw();
        std::memcpy(p.get() + i * 4, &w, 4);
    }
    for (size_t i = 0; i < rCourse.vStudents.size(); i++) {
        uint32_t w = rCourse.vStudents[i]->AssessGrade(uId)->ValueRaw();
        std::memcpy(p.get() + iTasks + i * 4, &w, 4);
    }
    // From here the caller owns the block, which came from new[] and needs delete[].
    pBuffer = p.release();
    iBufferSize = n;
}

void LUMTRAKAsgnElem::AsgnRefRestore(const LUMTRAKRecordCourse& rCourse, const uint8_t* pBuffer,
                                     size_t iBufferSize)
{
    QLXString tWhere = Location(TEXT("AsgnRefRestore"));
    size_t iTasks = rCourse.vTasks.size() * 4;
    // Tested before anything changes, so a buffer of the wrong size leaves the element as it was.
    // StoreRaw is given no length and relies on this test.
    if (iBufferSize != iTasks + rCourse.vStudents.size() * 4)
        throw new QLXFatalError(tWhere.c_str(), TEXT("iBufferSize!=uExpectedSize"));
    AsgnRefInit(rCourse);
    StoreRaw(rCourse, pBuffer, tWhere);
    for (size_t i = 0; i < rCourse.vStudents.size(); i++) {
        // Grades are not created here; each student must already hold one for this element.
        LUMTRAKGrade* pGrade = rCourse.vStudents[i]->AssessGrade(uId);
        if (!pGrade)
            throw new QLXFatalError(tWhere.c_str(), TEXT("pStudentGrade==NULL"));
        uint32_t w;
        std::memcpy(&w, pBuffer + iTasks + i * 4, 4);
        // Stores the word as saved, modified bit included; ValueSet would mark a changed grade as
        // modified.
        pGrade->ValueSetRaw(w);
    }
}

std::wstring LUMTRAKAsgnElem::IdString() const
{
    std::wstring t = d.tId.Get();
    // Id "3" with category "A" gives "3.A"; without a category it is just "3".
    if (!d.tCategory.IsEmpty())
        t += L"." + d.tCategory.Get();
    return t;
}

bool LUMTRAKAsgnElem::IsSamePath(const LUMTRAKAsgnElem* pOther) const
{
    const LUMTRAKAsgnElem* pThis = this;
    for (;;) {
        if (!pOther)
            return false;
        // Ids and categories' texts are not compared, so a renumbered element still matches if its
        // description differs at most in case.
        if (TextCompareNoCase(pThis->d.tDescription.Get(), pOther->d.tDescription.Get()) != 0 ||
            pThis->d.bIsHeading != pOther->d.bIsHeading || pThis->d.bIsCategory != pOther->d.bIsCategory ||
            pThis->d.bNoChildren != pOther->d.bNoChildren)
            return false;
        if (!pThis->pParent)
            return true;
        pThis = pThis->pParent;
        pOther = pOther->pParent;
    }
}
