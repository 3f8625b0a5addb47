// What the report tests share: the engine stand-in and its data object
// beside the tests, a tiny course built in memory, and the text image an
// export to ".rpt" writes (its parameters, rows and sub-reports).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/QLXString.h"
#include "model/LUMTRAKCourse.h"
#include "tests/support/QLXTestSupport.h"

namespace reporttest {

QLXString TestFolder();
// The stand-in's test entry: "cancel", "fail", "jobs", "objects", "image <path>".
int Engine(const char* pCommand, int iValue = 0);

// Registers the data object for the suite, initialises COM per test and
// checks that no job or data object is left behind.
class ReportTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    QLXTestTempDir dir;
};

// A course held in memory, with header texts and the tasks given as
// "C text", "c text" (a category without children), "H text", "h text"
// (a heading without children) and "T text"; numbered as eNumbering says.
std::unique_ptr<LUMTRAKCourse> TinyCourse(const QLXString& tPath, const std::vector<std::wstring>& vTasks,
                                          uint8_t eNumbering = 0);
// Adds tasks as TinyCourse does and numbers the course.
void TasksAdd(LUMTRAKCourse& rCourse, const std::vector<std::wstring>& vTasks);
// Adds a segment holding the tasks of the given indices (included: marked for reports).
LUMTRAKSeg* SegmentAdd(LUMTRAKCourse& rCourse, uint32_t uNumber, const wchar_t* pName, bool bIncluded,
                       const std::vector<size_t>& vTasks);
// Frees a course built by TinyCourse.
void CourseFree(std::unique_ptr<LUMTRAKCourse>& p);

// The image's lines, without line ends.
std::vector<std::string> ImageLines(const std::string& sImage);
// The rows of the main table ("Row n: ..." without the prefix).
std::vector<std::string> ImageRows(const std::string& sImage);
// The rows of the image's sub-report of that name, likewise.
std::vector<std::string> SubRows(const std::string& sImage, const std::string& sName);

// A pattern for a line of pdftotext: the words of the text in order, any run
// of blanks (or what pBetween says) between them.
std::string PdfWords(const std::string& s, const char* pBetween = " +");
// Runs the builder to "<name>.pdf" beside the tests and writes its patterns
// beside it ("<name>.expect", one a line; "!" before one: no line may match)
// for ReportFiguresPdfCheck.sh.
void PdfWithPatterns(const TCHAR* pName, const std::function<void(const TCHAR*, bool*)>& fBuild,
                     const std::vector<std::string>& vPatterns);

} // namespace reporttest
