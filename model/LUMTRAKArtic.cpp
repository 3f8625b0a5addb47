/*
 * Converts, reads, names and compares articulation elements. Widen turns an 8-bit record into the
 * wide layout that the methods use through d, and Read gives ReadElem the test for the number of
 * levels. IsDescendantOf and IsSamePath climb pParent, so the parents must be linked before either
 * is called.
 */
#include "model/LUMTRAKArtic.h"

#include "framework/core/QLXStr.h"

// Filled by position, so the texts must keep the order LUMTRAKElemTexts expects.
const LUMTRAKElemTexts LUMTRAKArtic::kTexts = {
    TEXT("LUMTRAKArtic"),
    TEXT("Assess"),
    TEXT("Unable to find articulation reference for task: %u"),
    TEXT("Assessment doubly assigned: %u"),
    TEXT("Assessment already exists: %u"),
    TEXT("p==mapAssess.end()"),
    TEXT("iBufferSize!=pCourse->vTasks.size()"),
    TEXT("pAssess==NULL"),
    TEXT("pCourse->vTasks.size()!=uVarDataLength"),
    TEXT("Illegal Articulation Format: %d"),
};

LUMTRAKArtic::~LUMTRAKArtic() = default;

LUMTRAKArtic::Data LUMTRAKArtic::Widen(const DataOld& o)
{
    Data n;
    // tReserved is not copied below, so this is what gives it a defined value.
    std::memset(&n, 0, sizeof(n));
    n.h = o.h;
    n.uAssessCount = o.uAssessCount;
    n.uRecordId = o.uRecordId;
    n.bIsHeading = o.bIsHeading;
    n.bIsCategory = o.bIsCategory;
    n.bIsUpper = o.bIsUpper;
    n.byReserved = o.byReserved;
    n.bIsModified = o.bIsModified;
    TextFromANSI(n.tId, o.tId);
    TextFromANSI(n.tInstitution, o.tInstitution);
    TextFromANSI(n.tIdPrefix, o.tIdPrefix);
    TextFromANSI(n.tDescription, o.tDescription);
    TextFromANSI(n.tSourceId, o.tSourceId);
    return n;
}

LUMTRAKArtic* LUMTRAKArtic::Read(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader,
                                 const LUMTRAKRecordCourse& rCourse)
{
    size_t iTasks = rCourse.vTasks.size();
    // A level is one byte, so the length must equal the task count: for 10 tasks, 10 passes, 7
    // throws at the first test and 0 at the second.
    auto check = [iTasks](const Data& n, uint32_t uLength) {
        if (uLength != 0 && uLength != iTasks)
            throw new QLXFatalError(TEXT("LUMTRAKArtic::LUMTRAKArtic()"), TEXT("pCourse->vTasks.size()!=uVarDataLength"));
        // Only a length of 0 can still differ here, so a record without levels passes only in a
        // course without tasks.
        if (uLength != iTasks)
            throw new QLXFatalError(TEXT("LUMTRAKArtic::Read()"), TEXT("Not enough references for articulation: %s, %s, %d, %d"),
                                    QLXStringFromW(n.tId.Get()).c_str(), QLXStringFromW(n.tInstitution.Get()).c_str(), static_cast<int>(uLength),
                                    static_cast<int>(iTasks));
    };
    return ReadElem(rStream, rHeader, rCourse, check);
}

std::wstring LUMTRAKArtic::KeyString(wchar_t s) const
{
    std::wstring t = L"at";
    t += s;
    return t;
}

std::wstring LUMTRAKArtic::IdString() const
{
    if (IsCategory() || IsHeading())
        return {};
    // Prefix "AB" with id "1.2" gives "AB.1.2"; an empty prefix adds no leading dot.
    std::wstring t = d.tIdPrefix.Get();
    if (!t.empty())
        t += L".";
    return t + d.tId.Get();
}

std::wstring LUMTRAKArtic::IdFirstPart() const
{
    std::wstring t = d.tId.Get();
    // "2.1.3" gives "2"; without a dot find returns npos and the whole id is kept.
    return t.substr(0, t.find(L'.'));
}

const wchar_t* LUMTRAKArtic::TypeCode() const noexcept
{
    if (IsCategory())
        return IsUpper() ? L"CH" : L"CT";
    if (IsHeading())
        return IsUpper() ? L"KS" : L"PE";
    return L"MC";
}

bool LUMTRAKArtic::IsDescendantOf(const LUMTRAKArtic* pElement) const noexcept
{
    // Starts at the parent, so an element is not its own descendant; a null pElement gives false.
    for (const LUMTRAKArtic* p = pParent; p; p = p->pParent)
        if (p == pElement)
            return true;
    return false;
}

bool LUMTRAKArtic::IsSameText(const LUMTRAKArtic* p) const
{
    // Record id, source id and modified flag are left out, so copies that differ only there still
    // match.
    return p && d.bIsHeading == p->d.bIsHeading && d.bIsCategory == p->d.bIsCategory && d.bIsUpper == p->d.bIsUpper &&
           LUMTRAKSameText(d.tId, p->d.tId) && LUMTRAKSameText(d.tInstitution, p->d.tInstitution) &&
           LUMTRAKSameText(d.tIdPrefix, p->d.tIdPrefix) && LUMTRAKSameText(d.tDescription, p->d.tDescription);
}

bool LUMTRAKArtic::IsSamePath(const LUMTRAKArtic* pOther) const
{
    const LUMTRAKArtic* pThis = this;
    for (;;) {
        // Either the caller passed null or the other chain has fewer levels than this one.
        if (!pOther)
            return false;
        const Data& a = pThis->d;
        const Data& b = pOther->d;
        // tId is not compared, so an element that was only renumbered still matches.
        if (!LUMTRAKSameText(a.tInstitution, b.tInstitution) || !LUMTRAKSameText(a.tIdPrefix, b.tIdPrefix) ||
            !LUMTRAKSameText(a.tDescription, b.tDescription) || a.bIsHeading != b.bIsHeading ||
            a.bIsCategory != b.bIsCategory || a.bIsUpper != b.bIsUpper)
            return false;
        if (!pThis->pParent)
            return true;
        pThis = pThis->pParent;
        pOther = pOther->pParent;
    }
}
