/*
 * Converts the course header and its companion heading between stored records and the in-memory
 * images hdr and heading. Reading accepts the current wide layout or the older 8-bit one, which
 * Widen brings into the current form, so the other methods deal with one layout; Narrow goes the
 * opposite way. Writing stores the header first, then puts the user and id into the heading and
 * writes that only if it holds something. Keys, pathway names and protection bits work on the same
 * images or codes.
 */
#include "model/LUMTRAKHeader.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "model/LUMTRAKAuthId.h"

namespace {

// The position is the stored ePathway code, so reordering entries would change what existing
// records mean; "Health Science" is 4.
const wchar_t* const tPathways[] = {
    L"",
    L"Arts and Communication",
    L"Business, Management, Marketing and Technology",
    L"Engineering/Manufacturing and Industrial Technology",
    L"Health Science",
    L"Human Services",
    L"Agri-Science and Natural Resources",
};

} // namespace

LUMTRAKHeader::LUMTRAKHeader()
{
    // The whole image is later written, reserved bytes included, so nothing may be left
    // uninitialized.
    std::memset(&hdr, 0, sizeof(hdr));
    std::memset(&heading, 0, sizeof(heading));
}

LUMTRAKHeader::~LUMTRAKHeader() = default;

LUMTRAKHeader::DataV1 LUMTRAKHeader::Narrow(const Data& h)
{
    DataV1 v;
    std::memset(&v, 0, sizeof(v));
    // The record header is copied unchanged; it is not adapted to the smaller layout.
    v.h = h.h;
    v.ePathway = h.Pathway.ePathway;
    TextToANSI(v.tPathwayName, h.Pathway.tName);
    TextToANSI(v.tName, h.Course.tName);
    TextToANSI(v.tId, h.Course.tId);
    TextToANSI(v.tSection, h.Course.tSection);
    TextToANSI(v.tInstructor, h.Course.tInstructor);
    TextToANSI(v.tHostSchool, h.Course.tHostSchool);
    TextToANSI(v.tFacility, h.Course.tFacility);
    v.uRecordId = h.Course.uRecordId;
    v.uNextRecordId = h.Course.uNextRecordId;
    v.bDeleteFromPDA = h.Course.bDeleteFromPDA;
    TextToANSI(v.tLegend, h.Course.tLegend);
    v.eTaskNumbering = h.Course.eTaskNumbering;
    v.eMiscFlags = h.Course.eMiscFlags;
    return v;
}

LUMTRAKHeader::Data LUMTRAKHeader::Widen(const DataV1& rOld)
{
    Data n;
    // Fields the old layout lacks, such as eMiscFlags2 and bInactivePlacement, stay zero, so a
    // widened course has none of the second group's protection bits set.
    std::memset(&n, 0, sizeof(n));
    n.h = rOld.h;
    n.Pathway.ePathway = rOld.ePathway;
    TextFromANSI(n.Pathway.tName, rOld.tPathwayName);
    TextFromANSI(n.Course.tName, rOld.tName);
    TextFromANSI(n.Course.tId, rOld.tId);
    TextFromANSI(n.Course.tSection, rOld.tSection);
    TextFromANSI(n.Course.tInstructor, rOld.tInstructor);
    TextFromANSI(n.Course.tHostSchool, rOld.tHostSchool);
    TextFromANSI(n.Course.tFacility, rOld.tFacility);
    n.Course.uRecordId = rOld.uRecordId;
    n.Course.uNextRecordId = rOld.uNextRecordId;
    n.Course.bDeleteFromPDA = rOld.bDeleteFromPDA;
    TextFromANSI(n.Course.tLegend, rOld.tLegend);
    n.Course.eTaskNumbering = rOld.eTaskNumbering;
    n.Course.eMiscFlags = rOld.eMiscFlags;
    return n;
}

void LUMTRAKHeader::ReadHeader(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader)
{
    if (rHeader.uType == LUMTRAKRecordHeaderV1) {
        DataV1 old;
        Read(rStream, rHeader, &old, sizeof(old));
        hdr = Widen(old);
        return;
    }
    if (rHeader.uType != LUMTRAKRecordCourseHeader)
        throw new QLXFatalError(TEXT("LUMTRAKCourse::ReadHeader()"), TEXT("Illegal Format for Header: %d"),
                                static_cast<int>(rHeader.uType));
    Data n;
    // Read into a local and assigned last, so a Read that throws leaves hdr as it was.
    Read(rStream, rHeader, &n, sizeof(n));
    hdr = n;
}

void LUMTRAKHeader::ReadHeading(LUMTRAKRecordStream& rStream, const LUMTRAKRecordHeader& rHeader)
{
    Heading n;
    Read(rStream, rHeader, &n, sizeof(n));
    heading = n;
}

void LUMTRAKHeader::Write(LUMTRAKRecordStream& rStream)
{
    WriteHeader(rStream, QLXStringToW(QLXApp::GetUserNameDisplay()), lumtrak7AuthId());
}

void LUMTRAKHeader::WriteHeader(LUMTRAKRecordStream& rStream, const std::wstring& tUserName,
                                const std::wstring& tAuthId)
{
    WriteFixed(rStream, &hdr, sizeof(hdr), LUMTRAKRecordCourseHeader);
    // Both names are stored before the emptiness test, so a user name or id alone is enough to get
    // the heading written.
    heading.WindowsId.Set(tUserName);
    heading.AuthId.Set(tAuthId);
    if (!IsHeadingEmpty())
        WriteFixed(rStream, &heading, sizeof(heading), LUMTRAKRecordHeading);
}

std::wstring LUMTRAKHeader::KeyString(wchar_t s) const
{
    // Only part of the record feeds the key: a change to the pathway, legend, numbering mode or
    // flags leaves it the same.
    std::wstring t = L"cs";
    t += s;
    KeyAppendText(t, hdr.Course.tName, s);
    KeyAppendText(t, hdr.Course.tId, s);
    KeyAppendText(t, hdr.Course.tSection, s);
    KeyAppendText(t, hdr.Course.tInstructor, s);
    KeyAppendText(t, hdr.Course.tHostSchool, s);
    KeyAppendText(t, hdr.Course.tFacility, s);
    KeyAppendBool(t, hdr.Course.bDeleteFromPDA != 0, s);
    KeyAppendNumber(t, static_cast<int32_t>(heading.uHeadingValue), s);
    KeyAppendNumber(t, static_cast<int32_t>(heading.uAcadLevelCount), s);
    KeyAppendText(t, heading.WindowsId, s);
    KeyAppendText(t, heading.AuthId, s);
    return t;
}

std::wstring LUMTRAKHeader::PathwayToString(uint32_t ePathway)
{
    // Codes 0 to 6 pass; the check keeps a bad code from indexing past the table.
    if (ePathway >= QLXCount(tPathways))
        throw new QLXFatalError(TEXT("LUMTRAKCourse::PathwayToString()"), TEXT("Illegal Pathway: %d"),
                                static_cast<int>(ePathway));
    return tPathways[ePathway];
}

uint32_t LUMTRAKHeader::StringToPathway(const wchar_t* pText)
{
    if (!pText)
        pText = L"";
    // Index 0 is left to the empty-text test below. Case is ignored, so "health science" gives 4.
    for (uint32_t i = 1; i < QLXCount(tPathways); i++)
        if (::lstrcmpiW(pText, tPathways[i]) == 0)
            return i;
    if (*pText == 0)
        return 0;
    throw new QLXFatalError(TEXT("LUMTRAKCourse::StringToPathway()"), TEXT("Unexpected String: %s"),
                            QLXStringFromW(pText).c_str());
}

bool LUMTRAKHeader::TaskListWriteProtectSet(bool b) noexcept
{
    // The earlier state is returned so that a caller can restore it. With flags 0x05 and b false,
    // 0x04 remains and the result is true.
    bool bWas = (hdr.Course.eMiscFlags & ProtectTaskList) != 0;
    hdr.Course.eMiscFlags = b ? (hdr.Course.eMiscFlags | ProtectTaskList) : (hdr.Course.eMiscFlags & ~ProtectTaskList);
    return bWas;
}

bool LUMTRAKHeader::AsgnListWriteProtectSet(bool b) noexcept
{
    bool bWas = (hdr.Course.eMiscFlags2 & ProtectAsgnList) != 0;
    hdr.Course.eMiscFlags2 = b ? (hdr.Course.eMiscFlags2 | ProtectAsgnList) : (hdr.Course.eMiscFlags2 & ~ProtectAsgnList);
    return bWas;
}

bool LUMTRAKHeader::IsHeadingEmpty() const noexcept
{
    // Record header and reserved area count too: one nonzero byte anywhere makes the heading
    // non-empty.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&heading);
    for (size_t i = 0; i < sizeof(heading); i++)
        if (p[i])
            return false;
    return true;
}

uint32_t LUMTRAKHeader::AcadLevelCount() const noexcept
{
    uint32_t n = heading.uAcadLevelCount;
    // A heading still zeroed from construction gives 4, and so does a stored 10.
    return n >= 1 && n <= 9 ? n : 4;
}
