// The end-of-year report archive of the data-warehouse edition, and the
// Generate menu's commands that work across the instructors of one year.
//
// The archive: for every course of every instructor of the selected year the
// standard reports as PDF files in one folder per instructor (named as the
// instructor's folder in the data folder), the index "lumtrak.htm" that
// links them and "AutoRun.inf", so that the archive opens by itself from a
// disc.  Both files are UTF-16 little-endian without a byte-order mark.
//
// The walks never load, prune or unlock the course open in the main window
// (its report reads its records in memory, after the current pane has been
// committed) and never delete course nodes the tree already held: only the
// nodes a walk built for an instructor go again.  Every text written into
// the index is HTML-escaped.  A report whose builder fails is left out of
// the index and listed when the run ends; the run goes on.  The notifier
// gate, the suspended undo recording and the index are released on every
// path.
#pragma once

#include <memory>
#include <vector>

#include "framework/core/QLXString.h"

class LUMNavCourse;
class LUMNavInstructor;
class LUMTRAKCourse;
class QLXMenuItem;
class QLXWinFile;

class EndOfYearReports {
public:
    // pTarget: the target folder, as the folder browser gives it (with or
    // without the closing backslash).
    explicit EndOfYearReports(const TCHAR* pTarget);
    ~EndOfYearReports();
    EndOfYearReports(const EndOfYearReports&) = delete;
    EndOfYearReports& operator=(const EndOfYearReports&) = delete;

    // The whole run over the year of the main window's selection.
    void Generate();
    // All courses of one instructor; all the reports of one course.
    void GenerateInstructor(QLXWinFile& rIndex, LUMNavInstructor* pInstructor, bool* pCancelled,
                            std::vector<QLXString>& vWritten);
    void GenerateCourse(QLXWinFile& rIndex, LUMNavInstructor* pInstructor, LUMNavCourse* pCourse,
                        const QLXString& tFolder, bool* pCancelled, std::vector<QLXString>& vWritten);

    // target\folder\base followed by code and extension.
    QLXString ReportPath(const TCHAR* pFolder, const TCHAR* pBase, const TCHAR* pCode, const TCHAR* pExtension) const;
    // folder\file name of the PDF path.
    static QLXString ReportLink(const TCHAR* pFolder, const TCHAR* pPath);
    // The escaped text, or "&nbsp;" when it is empty.
    static QLXString HtmlText(const TCHAR* pText);
    // &, <, >, " and ' as character references.
    static QLXString HtmlEscape(const TCHAR* pText);
    // A training plan's name as part of a file name: the characters file
    // names may not hold, path separators and ".." become "_".
    static QLXString FileNamePart(const TCHAR* pText);

private:
    struct CourseRun;
    // The course started before: its reports' ends and its index row.
    void CourseEnd(QLXWinFile& rIndex, bool* pCancelled);
    void Write(QLXWinFile& rIndex, const QLXString& t);
    QLXString tTarget;
    std::unique_ptr<CourseRun> pPending;
    class DlgPrintOverlap* pOverlap = nullptr;
    int iTag = 0;
    std::vector<QLXString> vFolders;  // the instructor folders this run created
    std::vector<QLXString> vFailures;
    bool bCancelled = false;
};

// The report builders of one course as the archive runs them, with no
// output (the benchmark: every builder's record sets, no engine).
// pEach, when given, is called after each builder with its report's name.
void EndOfYearReportsRecordSets(LUMTRAKCourse& rCourse, void (*pEach)(const TCHAR* pReport) = nullptr);

// The Generate menu's handlers.
void menuGenerateEndOfYearReports(QLXMenuItem* pItem);
void menuGenerateCourseList(QLXMenuItem* pItem);
// Tests: the course list to a file instead of the preview (null: the
// preview); returns the previous path.
const TCHAR* GenerateCourseListOutputSet(const TCHAR* pPath) noexcept;
