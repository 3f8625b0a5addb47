#include "model/LUMTRAKGapElem.h"

#include "framework/core/QLXStr.h"

namespace {

const LUMTRAKElemTexts gGapTexts = {
    TEXT("LUMTRAKGapElem"),
    TEXT("GapRef"),
    TEXT("Unable to find gap element reference for task: %u"),
    TEXT("GapRef doubly assigned: %u"),
    TEXT("GapRef already exists: %u"),
    TEXT("p==mapGapRef.end()"),
    TEXT("iBufferSize!=pCourse->vTasks.size()"),
    TEXT("pGapRef==NULL"),
    TEXT("pCourse->vTasks.size()!=uVarDataLength"),
};

const LUMTRAKElemTexts gGridTexts = {
    TEXT("LUMTRAKGridElem"),
    TEXT("GridRef"),
    TEXT("Unable to find grid element reference for task: %u"),
    TEXT("GridRef doubly assigned: %u"),
    TEXT("GridRef already exists: %u"),
    TEXT("p==mapGridRef.end()"),
    TEXT("iBufferSize!=pCourse->vTasks.size()"),
    TEXT("pGridRef==NULL"),
    TEXT("pCourse->vTasks.size()!=uVarDataLength"),
};

// A wrong variable length is the constructor's refusal; none at all is the
// reader's "not enough references".
template <class Elem>
Elem* ReadGapGrid(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader, const LUMTRAKRecordCourse& rCourse,
                  uint32_t uType, uint32_t uOldType, const TCHAR* pClass, const TCHAR* pIllegal, const TCHAR* pShort)
{
    size_t iTasks = rCourse.vTasks.size();
    QLXString tRead = QLXString(pClass) + TEXT("::Read()");
    QLXString tCtor = QLXString(pClass) + TEXT("::") + pClass + TEXT("()");
    auto check = [&](const LUMTRAKGapGridData& n, uint32_t uLength) {
        if (uLength != 0 && uLength != iTasks)
            throw new QLXFatalError(tCtor.c_str(), TEXT("pCourse->vTasks.size()!=uVarDataLength"));
        if (uLength != iTasks)
            throw new QLXFatalError(tRead.c_str(), pShort, QLXStringFromW(n.tId.Get()).c_str(),
                                    QLXStringFromW(n.tSubject.Get()).c_str(), QLXStringFromW(n.tStrand.Get()).c_str(),
                                    QLXStringFromW(n.tStandard.Get()).c_str(), QLXStringFromW(n.tLevel.Get()).c_str(),
                                    QLXStringFromW(n.tBenchmark.Get()).c_str(), static_cast<int>(uLength),
                                    static_cast<int>(iTasks));
    };
    return LUMTRAKElemRead<Elem, LUMTRAKGapGridData, LUMTRAKGapGridDataOld>(
        rStream, rHeader, rCourse, uType, uOldType, tRead.c_str(), pIllegal, LUMTRAKGapGridWiden, check);
}

} // namespace

LUMTRAKGapGridData LUMTRAKGapGridWiden(const LUMTRAKGapGridDataOld& o)
{
    LUMTRAKGapGridData n;
    std::memset(&n, 0, sizeof(n));
    n.h = o.h;
    n.uRefCount = o.uRefCount;
    n.uRecordId = o.uRecordId;
    n.bIsHeading = o.bIsHeading;
    n.bIsCategory = o.bIsCategory;
    n.bIsCrossRefable = o.bIsCrossRefable;
    n.bIsModified = o.bIsModified;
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

LUMTRAKGapElem::LUMTRAKGapElem(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData,
                               uint32_t uVarDataLength)
    : LUMTRAKGapGridElem(gGapTexts, rData)
{
    uId = d.uRecordId;
    RefsFrom(rCourse, pVarData, uVarDataLength);
}

LUMTRAKGapElem::LUMTRAKGapElem(const LUMTRAKRecordCourse& rCourse, uint32_t uIdValue, const Data& rData)
    : LUMTRAKGapGridElem(gGapTexts, rData)
{
    uId = uIdValue;
    RefInit(rCourse);
}

LUMTRAKGapElem::LUMTRAKGapElem(const LUMTRAKRecordCourse& rCourse, const LUMTRAKTask& rTask)
    : LUMTRAKGapGridElem(gGapTexts, Data{})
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
    NextToken(aFirst, pSource, 32, L' ');
    d.tStandard.Set(aFirst);
    d.tDescription = rTask.d.tDescription;
    d.tSourceId = rTask.d.tSourceId;
    d.bNoChildren = rTask.d.bNoChildren;
    d.tDisplayNumber = d.tId;
    RefInit(rCourse);
}

LUMTRAKGapElem::~LUMTRAKGapElem() = default;

LUMTRAKGapElem* LUMTRAKGapElem::Clone(const LUMTRAKRecordCourse& rTarget, const LUMTRAKRecordCourse& rSource) const
{
    std::vector<uint8_t> v = RefBytes(rSource);
    return new LUMTRAKGapElem(rTarget, d, v.data(), static_cast<uint32_t>(v.size()));
}

LUMTRAKGapElem* LUMTRAKGapElem::CloneWithoutRefs(const LUMTRAKRecordCourse& rTarget) const
{
    return new LUMTRAKGapElem(rTarget, d, nullptr, 0);
}

LUMTRAKGapElem* LUMTRAKGapElem::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                     const LUMTRAKRecordCourse& rCourse)
{
    return ReadGapGrid<LUMTRAKGapElem>(rStream, rHeader, rCourse, LUMTRAKRecordGapElem, LUMTRAKRecordGapElemOld,
                                       TEXT("LUMTRAKGapElem"), TEXT("Illegal GapElem Format: %d"),
                                       TEXT("Not enough references for gap element: %s, %s, %s.%s.%s.%s %d, %d"));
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
    return t.substr(0, t.find(L' '));
}

LUMTRAKGridElem::LUMTRAKGridElem(const LUMTRAKRecordCourse& rCourse, const Data& rData, const uint8_t* pVarData,
                                 uint32_t uVarDataLength)
    : LUMTRAKGapGridElem(gGridTexts, rData)
{
    uId = d.uRecordId;
    RefsFrom(rCourse, pVarData, uVarDataLength);
}

LUMTRAKGridElem::LUMTRAKGridElem(const LUMTRAKRecordCourse& rCourse, uint32_t uIdValue, const Data& rData)
    : LUMTRAKGapGridElem(gGridTexts, rData)
{
    uId = uIdValue;
    RefInit(rCourse);
}

LUMTRAKGridElem::~LUMTRAKGridElem() = default;

LUMTRAKGridElem* LUMTRAKGridElem::Clone(const LUMTRAKRecordCourse& rTarget, const LUMTRAKRecordCourse& rSource) const
{
    std::vector<uint8_t> v = RefBytes(rSource);
    return new LUMTRAKGridElem(rTarget, d, v.data(), static_cast<uint32_t>(v.size()));
}

LUMTRAKGridElem* LUMTRAKGridElem::CloneWithoutRefs(const LUMTRAKRecordCourse& rTarget) const
{
    return new LUMTRAKGridElem(rTarget, d, nullptr, 0);
}

LUMTRAKGridElem* LUMTRAKGridElem::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                       const LUMTRAKRecordCourse& rCourse)
{
    return ReadGapGrid<LUMTRAKGridElem>(rStream, rHeader, rCourse, LUMTRAKRecordGridElem, LUMTRAKRecordGridElemOld,
                                        TEXT("LUMTRAKGridElem"), TEXT("Illegal GridElem Format: %d"),
                                        TEXT("Not enough references for grid element: %s, %s, %s.%s.%s.%s %d, %d"));
}

std::wstring LUMTRAKGridElem::KeyString(wchar_t s) const
{
    std::wstring t = L"ge";
    t += s;
    KeyAppendText(t, d.tDescription, s);
    KeyAppendText(t, d.tSourceId, s);
    return t;
}
