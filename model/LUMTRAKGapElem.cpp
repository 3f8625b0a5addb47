/*
 * Fills gap-analysis and grid elements from a record or, for gap elements, from a task, and forms
 * their key and id strings. LUMTRAKGapGridWiden turns an old 8-bit record into the current layout,
 * so the rest of the code knows one layout only. Both Read methods hand ReadElem a check of the
 * record's value count against the course's task count, which means the tasks must be in the
 * course before its elements are read.
 */
#include "model/LUMTRAKGapElem.h"

#include "framework/core/QLXStr.h"

namespace {

// A wrong variable length is the constructor's refusal; none at all is the
// reader's "not enough references".
auto GapGridCheck(const LUMTRAKRecordCourse& rCourse, const TCHAR* pClass, const TCHAR* pShort)
{
    // The count and both names are copied into the returned check, which therefore needs neither
    // rCourse nor pClass later. pShort is kept as a bare pointer and has to outlive the check, as
    // the string literals passed below do.
    const size_t iTasks = rCourse.vTasks.size();
    const QLXString tRead = QLXString(pClass) + TEXT("::Read()");
    const QLXString tCtor = QLXString(pClass) + TEXT("::") + pClass + TEXT("()");
    return [iTasks, tRead, tCtor, pShort](const LUMTRAKGapGridData& n, uint32_t uLength) {
        // With 5 tasks a length of 3 is refused here, 0 goes on to the next test and 5 passes
        // both. A course without tasks accepts 0.
        if (uLength != 0 && uLength != iTasks)
            throw new QLXFatalError(tCtor.c_str(), TEXT("pCourse->vTasks.size()!=uVarDataLength"));
        if (uLength != iTasks)
            throw new QLXFatalError(tRead.c_str(), pShort, QLXStringFromW(n.tId.Get()).c_str(),
                                    QLXStringFromW(n.tSubject.Get()).c_str(), QLXStringFromW(n.tStrand.Get()).c_str(),
                                    QLXStringFromW(n.tStandard.Get()).c_str(), QLXStringFromW(n.tLevel.Get()).c_str(),
                                    QLXStringFromW(n.tBenchmark.Get()).c_str(), static_cast<int>(uLength),
                                    static_cast<int>(iTasks));
    };
}

} // namespace

LUMTRAKGapGridData LUMTRAKGapGridWiden(const LUMTRAKGapGridDataOld& o)
{
    LUMTRAKGapGridData n;
    // tReserved is the one member not copied below, so it holds zeros whatever the old record had
    // there.
    std::memset(&n, 0, sizeof(n));
    n.h = o.h;
    n.uRefCount = o.uRefCount;
    n.uRecordId = o.uRecordId;
    n.bIsHeading = o.bIsHeading;
    n.bIsCategory = o.bIsCategory;
    n.bIsCrossRefable = o.bIsCrossRefable;
    n.bIsModified = o.bIsModified;
    // Old and new texts have the same capacities in characters, so each one goes to its namesake
    // without a change of limits.
    LUMTRAKRecord::TextFromANSI(n.tId, o.tId);
    LUMTRAKRecord::TextFromANSI(n.tSubject, o.tSubject);
    LUMTRAKRecord::TextFromANSI(n.tSubjectAbbrev, o.tSubjectAbbrev);
    LUMTRAKRecord::TextFromANSI(n.tStrand, o.tStrand);
    LUMTRAKRecord::TextFromANSI(n.tStandard, o.tStandard);
    LUMTRAKRecord::TextFromANSI(n.tLevel, o.tLevel);
    LUMTRAKRecord::TextFromANSI(n.tBenchmark, o.tBenchmark);
    LUMTRAKRecord::TextFromANSI(n.tDescription, o.tDescription);
    LUMTRAKRecord::TextFromANSI(n.tSourceId, o.tSourceId);
    n.bNoChildren = o.bNoChildren;
    LUMTRAKRecord::TextFromANSI(n.tDisplayNumber, o.tDisplayNumber);
    n.iMasteryLevel = o.iMasteryLevel;
    return n;
}

const LUMTRAKElemTexts LUMTRAKGapElem::kTexts = {
    TEXT("LUMTRAKGapElem"),
    TEXT("GapRef"),
    TEXT("Unable to find gap element reference for task: %u"),
    TEXT("GapRef doubly assigned: %u"),
    TEXT("GapRef already exists: %u"),
    TEXT("p==mapGapRef.end()"),
    TEXT("iBufferSize!=pCourse->vTasks.size()"),
    TEXT("pGapRef==NULL"),
    TEXT("pCourse->vTasks.size()!=uVarDataLength"),
    TEXT("Illegal GapElem Format: %d"),
};

// The source id serves as id, source id and display number alike. Strand, level, benchmark and
// mastery level are not taken from the task.
LUMTRAKGapElem::LUMTRAKGapElem(const LUMTRAKRecordCourse& rCourse, const LUMTRAKTask& rTask)
{
    d.bIsHeading = rTask.d.bHeading;
    d.bIsCategory = rTask.d.bIsCategory;
    d.bIsModified = rTask.d.bIsModified;
    d.bIsCrossRefable = 1;
    std::wstring tSource = rTask.d.tSourceId.Get();
    d.tId.Set(tSource);
    d.tSubject = rTask.d.tSubject;
    d.tSubjectAbbrev.Set(SubjectAbbrev(rTask.d.tSubject.Get()));
    wchar_t aFirst[32];
    const wchar_t* pSource = tSource.c_str();
    // The standard is the token taken from the source id with a space as separator, through a
    // buffer of 32 characters. tSource has to stay alive until then because pSource points into
    // it.
    NextToken(aFirst, pSource, 32, L' ');
    d.tStandard.Set(aFirst);
    d.tDescription = rTask.d.tDescription;
    d.tSourceId = rTask.d.tSourceId;
    d.bNoChildren = rTask.d.bNoChildren;
    d.tDisplayNumber = d.tId;
    // The references are set up for the tasks of rCourse, the course passed in, not for the list
    // rTask comes from.
    RefInit(rCourse);
}

LUMTRAKGapElem::~LUMTRAKGapElem() = default;

LUMTRAKGapElem* LUMTRAKGapElem::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                     const LUMTRAKRecordCourse& rCourse)
{
    // The message's six %s and two %d must match, in order, the arguments that GapGridCheck
    // passes: the texts from id to benchmark, then the length found and the task count.
    return ReadElem(rStream, rHeader, rCourse,
                    GapGridCheck(rCourse, kTexts.pClass,
                                 TEXT("Not enough references for gap element: %s, %s, %s.%s.%s.%s %d, %d")));
}

std::wstring LUMTRAKGapElem::KeyString(wchar_t s) const
{
    std::wstring t = L"ge";
    t += s;
    return t;
}

std::wstring LUMTRAKGapElem::IdStringFirstWord() const
{
    std::wstring t = IdString();
    // Without a space find gives npos and the whole id is returned. "MA.Number Sense.2" gives
    // "MA.Number".
    return t.substr(0, t.find(L' '));
}

const LUMTRAKElemTexts LUMTRAKGridElem::kTexts = {
    TEXT("LUMTRAKGridElem"),
    TEXT("GridRef"),
    TEXT("Unable to find grid element reference for task: %u"),
    TEXT("GridRef doubly assigned: %u"),
    TEXT("GridRef already exists: %u"),
    TEXT("p==mapGridRef.end()"),
    TEXT("iBufferSize!=pCourse->vTasks.size()"),
    TEXT("pGridRef==NULL"),
    TEXT("pCourse->vTasks.size()!=uVarDataLength"),
    TEXT("Illegal GridElem Format: %d"),
};

LUMTRAKGridElem::~LUMTRAKGridElem() = default;

LUMTRAKGridElem* LUMTRAKGridElem::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                       const LUMTRAKRecordCourse& rCourse)
{
    return ReadElem(rStream, rHeader, rCourse,
                    GapGridCheck(rCourse, kTexts.pClass,
                                 TEXT("Not enough references for grid element: %s, %s, %s.%s.%s.%s %d, %d")));
}

std::wstring LUMTRAKGridElem::KeyString(wchar_t s) const
{
    std::wstring t = L"ge";
    t += s;
    // Description and source id follow the prefix in this order, so changing the order changes the
    // key.
    KeyAppendText(t, d.tDescription, s);
    KeyAppendText(t, d.tSourceId, s);
    return t;
}
