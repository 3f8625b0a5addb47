// What every report class shares: its template beside the program, a copy of
// the course's header taken when the builder creates it, the parameter
// groups and legends of the templates, and the error a failed run showed,
// kept for the builder that waits on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/data/QLXCRPEReportThread.h"
#include "model/LUMTRAKHeader.h"

class LUMTRAKCourse;
class LUMTRAKSeg;
class QLXCDORecordSet;
class QLXCRPEJob;
class QLXFatalError;
class StudentCount;

// A template's file name for a course: the base name, "001" for the two
// outline numberings, ".rpt".
QLXString lumtrakReportName(const LUMTRAKHeader::Data& rHeader, const TCHAR* pBase);
// A file name joined to the running program's folder.
QLXString lumtrakReportFile(const TCHAR* pName);
// A class's template: a name ending in ".rpt" as it is, else the course's
// variant of the base name; beside the program either way.
QLXString lumtrakReportTemplate(const LUMTRAKHeader::Data& rHeader, const TCHAR* pName);
// The pathway's name as reports print it: pathways 1 to 6 are the known ones;
// a course file from elsewhere may hold another number, which prints as none.
std::wstring lumtrakReportPathway(uint32_t ePathway);
// Tests: the folder lumtrakReportFile joins names to (null: the program's).
void lumtrakReportFolderSet(const TCHAR* pFolder);

// Whether the certificate's font, "Vivaldi Italic", is installed.
bool lumtrakHasVivaldi1();
// The font enumeration the test asks (EnumFontFamiliesEx on a screen device
// context by default); tests install their own.  Returns the previous one.
using LUMFontEnumerator = int (*)(const LOGFONT& rWanted, FONTENUMPROC pProc, LPARAM lParam);
LUMFontEnumerator lumtrakFontEnumeratorSet(LUMFontEnumerator p) noexcept;

class LUMReport : public QLXCRPEReportThread {
public:
    // What a run leaves for its builder: the error it showed when it failed.
    class Outcome {
    public:
        Outcome() = default;
        ~Outcome();
        Outcome(const Outcome&) = delete;
        Outcome& operator=(const Outcome&) = delete;
        // The error, now the caller's (null when the run did not fail with one).
        QLXFatalError* Take() noexcept;
        void Keep(QLXFatalError* p) noexcept;

    private:
        QLXFatalError* pError = nullptr;
    };

    ~LUMReport() override;
    // The report thread's run; a failure is shown once here and kept in the
    // outcome, so the thread's own handler has nothing left to show.
    void Run() override;
    std::shared_ptr<Outcome> Result() const noexcept { return pOutcome; }
    const LUMTRAKHeader::Data& Header() const noexcept { return *pHeader; }
    const TCHAR* Title() const noexcept { return pTitle; }

protected:
    // pCourse null: the header area stays zeroed.
    LUMReport(const TCHAR* pTemplateName, const TCHAR* pTitle, const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
              const TCHAR* pOutput);
    LUMReport(const TCHAR* pTemplateName, const TCHAR* pTitle, const LUMTRAKHeader::Data& rHeader,
              QLXCDORecordSet* pMain, const TCHAR* pOutput);

    static void Text(QLXCRPEJob* pJob, const TCHAR* pName, const std::wstring& tValue);
    static void Text(QLXCRPEJob* pJob, const TCHAR* pName, const wchar_t* pValue);
    // Opens sub-report 0 of the section, attaches the set, releases the sub-report.
    static void SubReport(QLXCRPEJob* pJob, short iArea, short iGroup, short iSection, QLXCDORecordSet* pSet);
    // "Course", "Facility", "Instructor", "Number", "HostSchool", "Pathway", "Section".
    void CourseGroup(QLXCRPEJob* pJob) const;
    // "Building", "Course", "Id", "Section", "Teacher", "Legend" by the counter.
    void ProgressGroup(QLXCRPEJob* pJob, const StudentCount* pCount) const;
    // "Seg00" to "Seg13": number and name of the chosen segments.
    static void SegmentSlots(QLXCRPEJob* pJob, const std::vector<LUMTRAKSeg*>* pSegments);
    // A fixed-width text without the blanks that pad it.
    template <size_t N> static std::wstring Field(const LUMTRAKWText<N>& r) { return Trimmed(r.Get()); }
    static std::wstring Trimmed(const std::wstring& t);
    std::wstring Pathway() const;
    std::wstring LegendCounter(const StudentCount* pCount) const;
    std::wstring LegendN() const;
    std::wstring LegendDash() const;

private:
    const TCHAR* pTitle;
    std::unique_ptr<LUMTRAKHeader::Data> pHeader;
    std::shared_ptr<Outcome> pOutcome;
};
