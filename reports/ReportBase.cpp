/*
 * Gives the report classes their common ground: it finds the template's path, copies the course
 * header, turns header fields into template parameters and catches what a run throws. The
 * constructor picks the template from the header and keeps its own copy, which the parameter
 * methods read instead of the course. Run shows a failure and leaves it in an outcome that is
 * shared, so it can outlive the report. The folder override and the font enumerator belong to the
 * whole process and should be set before a report thread starts.
 */
#include "reports/ReportBase.h"

#include <cstring>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXCRPE.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "reports/ReportSummaries.h"

namespace {

// Counts only while bFolderOverride is true; the separate flag lets an empty folder name be an
// override too.
QLXString tFolderOverride;
bool bFolderOverride = false;

int DefaultFontEnumerator(const LOGFONT& rWanted, FONTENUMPROC pProc, LPARAM lParam)
{
    // Without a device context the result is 0 and the callback never runs, so the font counts as
    // not installed.
    HDC hDC = ::GetDC(nullptr);
    if (hDC == nullptr)
        return 0;
    // EnumFontFamiliesEx wants a pointer to non-const, hence the copy.
    LOGFONT lf = rWanted;
    const int i = ::EnumFontFamiliesEx(hDC, &lf, pProc, lParam, 0);
    ::ReleaseDC(nullptr, hDC);
    return i;
}

LUMFontEnumerator pFontEnumerator = &DefaultFontEnumerator;

// The API passes an ENUMLOGFONTEX behind the LOGFONT pointer, which makes the cast valid.
// Returning 1 goes on to the next font, 0 ends the enumeration; lParam carries the address of the
// caller's bool.
int CALLBACK VivaldiFound(const LOGFONT* pFont, const TEXTMETRIC*, DWORD dwType, LPARAM lParam)
{
    const auto* p = reinterpret_cast<const ENUMLOGFONTEX*>(pFont);
    // The full name, but Windows 9x names a font that is not TrueType by its face only.
    const TCHAR* pName = QLXApp::IsWin9x() && (dwType & TRUETYPE_FONTTYPE) == 0
                             ? p->elfLogFont.lfFaceName
                             : reinterpret_cast<const TCHAR*>(p->elfFullName);
    if (::lstrcmpi(pName, TEXT("Vivaldi Italic")) != 0)
        return 1;
    *reinterpret_cast<bool*>(lParam) = true;
    return 0;
}

bool EndsWithRpt(const QLXString& t)
{
    return t.size() >= 4 && ::lstrcmpi(t.c_str() + t.size() - 4, TEXT(".rpt")) == 0;
}

} // namespace

// With eTaskNumbering 1 or 2 the base "lumprog" becomes "lumprog001.rpt"; with another value it
// becomes "lumprog.rpt".
QLXString lumtrakReportName(const LUMTRAKHeader::Data& rHeader, const TCHAR* pBase)
{
    QLXString t = pBase;
    const uint8_t e = rHeader.Course.eTaskNumbering;
    if (e == 1 || e == 2)
        t += TEXT("001");
    return t + TEXT(".rpt");
}

QLXString lumtrakReportFile(const TCHAR* pName)
{
    if (bFolderOverride)
        return QLXWinFile::PathSplice(tFolderOverride, pName);
    TCHAR a[261] = {};
    const DWORD n = ::GetModuleFileName(nullptr, a, 261);
    // A path too long for the buffer comes back cut with n equal to 261, so that counts as failure
    // as well and gets a fixed error code.
    if (n == 0 || n >= 261) {
        const QLXOSCode e = n == 0 ? QLXLastError() : QLXCode(ERROR_INSUFFICIENT_BUFFER);
        throw new QLXFatalError(e, TEXT("lumtrak:ReportFile()"), TEXT("Unable to get module name: %d"), e.Int());
    }
    return QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(a), pName);
}

// "lumgap2.rpt" is used as it is under any numbering, while "lumgap" under numbering 2 becomes
// "lumgap001.rpt".
QLXString lumtrakReportTemplate(const LUMTRAKHeader::Data& rHeader, const TCHAR* pName)
{
    if (EndsWithRpt(pName))
        return lumtrakReportFile(pName);
    return lumtrakReportFile(lumtrakReportName(rHeader, pName).c_str());
}

void lumtrakReportFolderSet(const TCHAR* pFolder)
{
    bFolderOverride = pFolder != nullptr;
    tFolderOverride = pFolder != nullptr ? pFolder : TEXT("");
}

bool lumtrakHasVivaldi1()
{
    LOGFONT lf = {};
    // With this character set and a face name, the API goes through that face in all its character
    // sets.
    lf.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpyn(lf.lfFaceName, TEXT("Vivaldi"), LF_FACESIZE);
    bool bFound = false;
    pFontEnumerator(lf, &VivaldiFound, reinterpret_cast<LPARAM>(&bFound));
    return bFound;
}

LUMFontEnumerator lumtrakFontEnumeratorSet(LUMFontEnumerator p) noexcept
{
    LUMFontEnumerator pOld = pFontEnumerator;
    pFontEnumerator = p != nullptr ? p : &DefaultFontEnumerator;
    return pOld;
}

LUMReport::Outcome::~Outcome()
{
    delete pError;
}

QLXFatalError* LUMReport::Outcome::Take() noexcept
{
    QLXFatalError* p = pError;
    pError = nullptr;
    return p;
}

// Takes ownership and deletes an error kept earlier, so p must not be the pointer already held.
void LUMReport::Outcome::Keep(QLXFatalError* p) noexcept
{
    delete pError;
    pError = p;
}

namespace {

// Stands in as the header when there is no course. Its numbering is 0, so a base name gets no
// "001".
const LUMTRAKHeader::Data& Zeroed()
{
    static const LUMTRAKHeader::Data d = [] {
        LUMTRAKHeader::Data z;
        std::memset(&z, 0, sizeof(z));
        return z;
    }();
    return d;
}

} // namespace

LUMReport::LUMReport(const TCHAR* pTemplateName, const TCHAR* pTitleText, const LUMTRAKCourse* pCourse,
                     QLXCDORecordSet* pMain, const TCHAR* pOutput)
    : LUMReport(pTemplateName, pTitleText, pCourse != nullptr ? pCourse->hdr : Zeroed(), pMain, pOutput)
{
}

// The title is kept as a pointer, not copied, so its text must outlive the report; string literals
// do.
LUMReport::LUMReport(const TCHAR* pTemplateName, const TCHAR* pTitleText, const LUMTRAKHeader::Data& rHeader,
                     QLXCDORecordSet* pMain, const TCHAR* pOutput)
    : QLXCRPEReportThread(lumtrakReportTemplate(rHeader, pTemplateName).c_str(), pTitleText, pMain, true, pOutput),
      pTitle(pTitleText), pHeader(std::make_unique<LUMTRAKHeader::Data>(rHeader)), pOutcome(std::make_shared<Outcome>())
{
}

LUMReport::~LUMReport() = default;

void LUMReport::Run()
{
    try {
        QLXCRPEReportThread::Run();
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(TEXT("LUMReport::Run()"), TEXT("Uncaught Exception"));
        // Only a QLXFatalError can be displayed and kept; another kind is logged and replaced by a
        // general one. If even that allocation fails, pFatal is null and nothing is shown, but no
        // exception leaves the handler.
        auto* pFatal = dynamic_cast<QLXFatalError*>(pError);
        if (pFatal == nullptr) {
            QLXErrorLogQuiet(pError);
            pFatal = new (std::nothrow) QLXFatalError(TEXT("QLXThread::ThreadRun()"), TEXT("Uncaught Exception"));
        }
        if (pFatal != nullptr) {
            // Displayed before Keep, because afterwards the error belongs to the outcome and its
            // holder may take and delete it.
            pFatal->Display();
            pOutcome->Keep(pFatal);
        }
    }
}

void LUMReport::Text(QLXCRPEJob* pJob, const TCHAR* pName, const std::wstring& tValue)
{
    pJob->ParameterSet(pName, tValue.c_str());
}

void LUMReport::Text(QLXCRPEJob* pJob, const TCHAR* pName, const wchar_t* pValue)
{
    pJob->ParameterSet(pName, pValue);
}

void LUMReport::SubReport(QLXCRPEJob* pJob, short iArea, short iGroup, short iSection, QLXCDORecordSet* pSet)
{
    std::unique_ptr<QLXCREPSubReport> p(pJob->SectionSubReport(iArea, iGroup, iSection, 0));
    p->AttachData(pSet);
}

std::wstring LUMReport::Trimmed(const std::wstring& t)
{
    // Blank text returns early, as substr would throw on npos. For "  ab " b is 2, the last
    // character is at 3 and the length comes to 2.
    const size_t b = t.find_first_not_of(L" \t");
    return b == std::wstring::npos ? std::wstring() : t.substr(b, t.find_last_not_of(L" \t") - b + 1);
}

std::wstring lumtrakReportPathway(uint32_t ePathway)
{
    return LUMTRAKHeader::PathwayToString(ePathway <= 6 ? ePathway : 0);
}

std::wstring LUMReport::Pathway() const
{
    return lumtrakReportPathway(pHeader->Pathway.ePathway);
}

void LUMReport::CourseGroup(QLXCRPEJob* pJob) const
{
    // Parameter names differ by group: tId is "Number" here but "Id" in ProgressGroup, and
    // tInstructor is "Instructor" here but "Teacher" there. A report must call the group its
    // template was made for.
    const auto& c = pHeader->Course;
    Text(pJob, TEXT("Course"), Field(c.tName));
    Text(pJob, TEXT("Facility"), Field(c.tFacility));
    Text(pJob, TEXT("Instructor"), Field(c.tInstructor));
    Text(pJob, TEXT("Number"), Field(c.tId));
    Text(pJob, TEXT("HostSchool"), Field(c.tHostSchool));
    Text(pJob, TEXT("Pathway"), Pathway());
    Text(pJob, TEXT("Section"), Field(c.tSection));
}

void LUMReport::ProgressGroup(QLXCRPEJob* pJob, const StudentCount* pCount) const
{
    const auto& c = pHeader->Course;
    Text(pJob, TEXT("Building"), Field(c.tHostSchool));
    Text(pJob, TEXT("Course"), Field(c.tName));
    Text(pJob, TEXT("Id"), Field(c.tId));
    Text(pJob, TEXT("Section"), Field(c.tSection));
    Text(pJob, TEXT("Teacher"), Field(c.tInstructor));
    Text(pJob, TEXT("Legend"), LegendCounter(pCount));
}

void LUMReport::SegmentSlots(QLXCRPEJob* pJob, const std::vector<LUMTRAKSeg*>* pSegments)
{
    // All 14 slots are set, unused ones to empty text, and segments past the 14th are left out. A
    // first segment with number 3 and name Safety gives Seg00 the text "3 - Safety".
    for (size_t i = 0; i < 14; i++) {
        std::wstring t;
        if (pSegments != nullptr && i < pSegments->size()) {
            const LUMTRAKSeg* p = (*pSegments)[i];
            t = QLXStringFormatW(16, L"%u", p->d.uNumber) + L" - " + p->d.tName.Get();
        }
        Text(pJob, QLXStringFormat(16, TEXT("Seg%02d"), static_cast<int>(i)).c_str(), t);
    }
}

// Without a counter a default-made StudentCount words the legend.
std::wstring LUMReport::LegendCounter(const StudentCount* pCount) const
{
    return pCount != nullptr ? pCount->Legend(Field(pHeader->Course.tLegend))
                             : StudentCount().Legend(Field(pHeader->Course.tLegend));
}

std::wstring LUMReport::LegendN() const
{
    // The course's own legend wins; blanks alone count as none, since Field trims them.
    const std::wstring t = Field(pHeader->Course.tLegend);
    return t.empty() ? lumlegend::kN : t;
}

std::wstring LUMReport::LegendDash() const
{
    const std::wstring t = Field(pHeader->Course.tLegend);
    return t.empty() ? lumlegend::kDash : t;
}
