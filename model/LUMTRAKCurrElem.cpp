/*
 * Builds curriculum elements from tasks or from file records, converts between the wide and the
 * 8-bit record image, and derives keys, printed ids and category codes from an element. Reading
 * goes through Read, which hands a length check to the shared ReadElem; an old record is widened
 * first, so later code works on one image, d. The value per task lives in the base's map, keyed by
 * task id. Comparisons with another element or a task ignore case in their texts and leave those
 * values out.
 */
#include "model/LUMTRAKCurrElem.h"

#include "framework/core/QLXStr.h"

// Initialised by position, so the order must follow the fields of LUMTRAKElemTexts; two swapped
// texts would still compile. The texts with %u or %d are used as formats with one argument, the
// others are printed through "%s".
const LUMTRAKElemTexts LUMTRAKCurrElem::kTexts = {
    TEXT("LUMTRAKCurrElem"),
    TEXT("CurrRef"),
    TEXT("Unable to find curriculum element reference for task: %u"),
    TEXT("CurrRef doubly assigned: %u"),
    TEXT("CurrRef already exists: %u"),
    TEXT("p==mapCurrRef.end()"),
    TEXT("iBufferSize!=pCourse->vTasks.size()"),
    TEXT("pCurrRef==NULL"),
    TEXT("uVarDataLength!=pCourse->vTasks.size()"),
    TEXT("Illegal Curriculum Element Format: %d"),
};

// Starts from the image zeroed by the base's protected constructor, so strand, level, benchmark
// and uRecordId stay zero here; uIdValue goes to uId alone.
LUMTRAKCurrElem::LUMTRAKCurrElem(const LUMTRAKRecordCourse& rCourse, uint32_t uIdValue, const LUMTRAKTask& rTask,
                                 bool bCrossRefable)
{
    uId = uIdValue;
    d.bIsHeading = rTask.d.bHeading;
    d.bIsCategory = rTask.d.bIsCategory;
    d.bIsModified = rTask.d.bIsModified;
    d.bIsCrossRefable = bCrossRefable ? 1 : 0;
    // Makes IsCrossRefable honour the flag set above; with 0 here, an element that is no category
    // would count as cross-refable whatever bCrossRefable said.
    d.bIsCrossRefableValid = 1;
    // pSource points into this string, so it has to outlive the NextToken call.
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
    // Gives each task of the course the value 0. With an empty map, CurrRef would throw for any
    // task.
    RefInit(rCourse);
}

LUMTRAKCurrElem::~LUMTRAKCurrElem() = default;

// Copies field by field, because the texts differ in width and the offsets part after tId. A field
// added to the images needs a line here and in Widen.
LUMTRAKCurrElem::DataOld LUMTRAKCurrElem::Narrow(const Data& d)
{
    DataOld v;
    // Keeps stack contents out of tReserved, which no line below sets.
    std::memset(&v, 0, sizeof(v));
    v.h = d.h;
    v.uCurrRefCount = d.uCurrRefCount;
    v.uRecordId = d.uRecordId;
    v.bIsHeading = d.bIsHeading;
    v.bIsCategory = d.bIsCategory;
    v.bIsCrossRefable = d.bIsCrossRefable;
    v.bIsModified = d.bIsModified;
    TextToANSI(v.tId, d.tId);
    TextToANSI(v.tSubject, d.tSubject);
    TextToANSI(v.tSubjectAbbrev, d.tSubjectAbbrev);
    TextToANSI(v.tStrand, d.tStrand);
    TextToANSI(v.tStandard, d.tStandard);
    TextToANSI(v.tLevel, d.tLevel);
    TextToANSI(v.tBenchmark, d.tBenchmark);
    TextToANSI(v.tDescription, d.tDescription);
    TextToANSI(v.tSourceId, d.tSourceId);
    v.bNoChildren = d.bNoChildren;
    v.bExcludeAbbrevFromPrintedId = d.bExcludeAbbrevFromPrintedId;
    v.bIsCrossRefableValid = d.bIsCrossRefableValid;
    return v;
}

// ReadElem receives this as its converter and runs it before the length check, so the check and
// the constructor see the wide image for both record types.
LUMTRAKCurrElem::Data LUMTRAKCurrElem::Widen(const DataOld& o)
{
    Data n;
    std::memset(&n, 0, sizeof(n));
    n.h = o.h;
    n.uCurrRefCount = o.uCurrRefCount;
    n.uRecordId = o.uRecordId;
    n.bIsHeading = o.bIsHeading;
    n.bIsCategory = o.bIsCategory;
    n.bIsCrossRefable = o.bIsCrossRefable;
    n.bIsModified = o.bIsModified;
    TextFromANSI(n.tId, o.tId);
    TextFromANSI(n.tSubject, o.tSubject);
    TextFromANSI(n.tSubjectAbbrev, o.tSubjectAbbrev);
    TextFromANSI(n.tStrand, o.tStrand);
    TextFromANSI(n.tStandard, o.tStandard);
    TextFromANSI(n.tLevel, o.tLevel);
    TextFromANSI(n.tBenchmark, o.tBenchmark);
    TextFromANSI(n.tDescription, o.tDescription);
    TextFromANSI(n.tSourceId, o.tSourceId);
    n.bNoChildren = o.bNoChildren;
    n.bExcludeAbbrevFromPrintedId = o.bExcludeAbbrevFromPrintedId;
    // Copied rather than set to 1: an old record with 0 here keeps it, and IsCrossRefable then
    // disregards its bIsCrossRefable.
    n.bIsCrossRefableValid = o.bIsCrossRefableValid;
    return n;
}

LUMTRAKCurrElem* LUMTRAKCurrElem::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                       const LUMTRAKRecordCourse& rCourse)
{
    size_t iTasks = rCourse.vTasks.size();
    // Bytes and tasks compare directly because a value is one byte: a course of 40 tasks takes
    // exactly 40, and both 39 and 41 are refused.
    auto check = [iTasks](const Data& n, uint32_t uLength) {
        if (uLength != iTasks)
            throw new QLXFatalError(TEXT("LUMTRAKCurrElem::Read()"),
                                    TEXT("Not enough references for curriculum element: %s, %s, %s.%s.%s.%s %d, %d"),
                                    QLXStringFromW(n.tId.Get()).c_str(), QLXStringFromW(n.tSubject.Get()).c_str(), QLXStringFromW(n.tStrand.Get()).c_str(),
                                    QLXStringFromW(n.tStandard.Get()).c_str(), QLXStringFromW(n.tLevel.Get()).c_str(), QLXStringFromW(n.tBenchmark.Get()).c_str(),
                                    static_cast<int>(uLength), static_cast<int>(iTasks));
    };
    return ReadElem(rStream, rHeader, rCourse, check);
}

// Neither uId nor the subject goes into the key, so two elements with the same description and
// source id get the same one.
std::wstring LUMTRAKCurrElem::KeyString(wchar_t s) const
{
    std::wstring t = L"ce";
    t += s;
    KeyAppendText(t, d.tDescription, s);
    KeyAppendText(t, d.tSourceId, s);
    return t;
}

// The lookup's result is dropped because its exception is the check: the first course task without
// a value throws. Values for tasks outside the course go unnoticed.
void LUMTRAKCurrElem::CheckIntegrity(const LUMTRAKRecordCourse& rCourse) const
{
    for (const LUMTRAKTask* p : rCourse.vTasks)
        CurrRef(p->Id());
}

// The order of the tests matters. Without a valid flag, a category is refused even if it is also a
// heading; after that a heading is accepted whatever its flag says.
bool LUMTRAKCurrElem::IsCrossRefable() const noexcept
{
    if (!d.bIsCrossRefableValid && IsCategory())
        return false;
    if (IsHeading())
        return true;
    if (!d.bIsCrossRefableValid)
        return true;
    return d.bIsCrossRefable != 0;
}

// Case is ignored, so "alg1" gives "MTH". An abbreviation outside the table comes back as it is
// stored.
std::wstring LUMTRAKCurrElem::CurrCategory() const
{
    static const struct {
        const wchar_t* pAbbrev;
        const wchar_t* pCode;
    } aTable[] = {{L"ELA", L"ELA"},   {L"Alg1", L"MTH"},     {L"Alg2", L"MTH"},     {L"Geom", L"MTH"},
                  {L"PreCalc", L"MTH"}, {L"StaPro", L"MTH"}, {L"K-8 Math", L"MTH"}, {L"6-8 Math", L"MTH"},
                  {L"Bio", L"SCI"},   {L"Chem", L"SCI"},     {L"EaSci", L"SCI"},    {L"Phy", L"SCI"},
                  {L"VPAA", L"OTH"}};
    std::wstring tAbbrev = d.tSubjectAbbrev.Get();
    for (const auto& r : aTable)
        if (TextCompareNoCase(tAbbrev.c_str(), r.pAbbrev) == 0)
            return r.pCode;
    return tAbbrev;
}

// With "Bio", "A" and "2" the result is "Bio.A.2"; an empty strand gives "Bio.2", and printing
// with the abbreviation excluded gives "A.2".
std::wstring LUMTRAKCurrElem::PrintedId(bool bPrinting) const
{
    std::wstring t;
    if (!(bPrinting && d.bExcludeAbbrevFromPrintedId))
        t = d.tSubjectAbbrev.Get();
    for (const std::wstring& f : {d.tStrand.Get(), d.tStandard.Get()}) {
        if (f.empty())
            continue;
        if (!t.empty())
            t += L".";
        t += f;
    }
    return t;
}

std::wstring LUMTRAKCurrElem::PrintedIdAndDescription(bool bPrinting) const
{
    return PrintedId(bPrinting) + L" " + d.tDescription.Get();
}

// A null argument is unequal. Source id, bNoChildren and the cross-reference flags are not
// compared.
bool LUMTRAKCurrElem::IsSameText(const LUMTRAKCurrElem* p) const
{
    return p && d.bIsHeading == p->d.bIsHeading && d.bIsCategory == p->d.bIsCategory &&
           LUMTRAKSameText(d.tId, p->d.tId) && LUMTRAKSameText(d.tSubject, p->d.tSubject) &&
           LUMTRAKSameText(d.tSubjectAbbrev, p->d.tSubjectAbbrev) && LUMTRAKSameText(d.tStrand, p->d.tStrand) &&
           LUMTRAKSameText(d.tStandard, p->d.tStandard) && LUMTRAKSameText(d.tLevel, p->d.tLevel) &&
           LUMTRAKSameText(d.tBenchmark, p->d.tBenchmark) && LUMTRAKSameText(d.tDescription, p->d.tDescription);
}

// Climbs both parent chains in step, and returns true once this element's root has matched. The
// null test covers a null argument as well as the other chain ending first. A cycle in pParent
// would keep the loop running.
bool LUMTRAKCurrElem::IsSamePath(const LUMTRAKCurrElem* pOther) const
{
    const LUMTRAKCurrElem* pThis = this;
    for (;;) {
        if (!pOther)
            return false;
        if (!LUMTRAKSameText(pThis->d.tDescription, pOther->d.tDescription) ||
            pThis->d.bIsHeading != pOther->d.bIsHeading || pThis->d.bIsCategory != pOther->d.bIsCategory ||
            pThis->d.bNoChildren != pOther->d.bNoChildren)
            return false;
        if (!pThis->pParent)
            return true;
        pThis = pThis->pParent;
        pOther = pOther->pParent;
    }
}

// The stored bytes are reduced to bool first, since any nonzero byte means yes.
bool LUMTRAKCurrElem::IsSameAsTask(const LUMTRAKTask& rTask) const
{
    return (d.bIsCategory != 0) == rTask.IsCategory() && (d.bIsHeading != 0) == rTask.IsHeading() &&
           TextCompareNoCase(d.tDescription.Get(), rTask.Description()) == 0;
}
