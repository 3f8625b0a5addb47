// The page writer of the print-engine stand-in: a layout's drawing part over
// a job's parameters and rows, laid out into pages of text runs, rules and
// boxes in points from the page's top left.  The PDF and RTF writers and the
// preview window draw the same pages.  Texts are UTF-8 (QLXCrpeText.h).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/crpe/QLXCrpeLayout.h"

struct QLXCrpeValue {
    enum class Kind { Empty, Text, Number, Boolean } kind = Kind::Empty;
    std::string sText;
    long iNumber = 0;
    // As the report prints it: numbers in decimal, booleans "True" and "False".
    std::string Text() const;
};

struct QLXCrpeTable {
    std::vector<std::string> vFields;
    std::vector<std::vector<QLXCrpeValue>> vRows;
    // The field's index, -1 when the table has none of the name.
    int Field(const std::string& sName) const noexcept;
};

struct QLXCrpeOp {
    enum class Kind { Text, Rule, Box } kind = Kind::Text;
    // Text: x and the baseline y; a rule: its left end, y, width and thickness; a box: its rectangle.
    double x = 0, y = 0, w = 0, h = 0;
    int iFont = 0;
    double dSize = 10;
    // A box's fill (1 white, 0 black); below 0 an outline.
    double dGray = -1;
    // A pitched text: character k at x + k * dPitch, blanks not drawn (0: one run).
    double dPitch = 0;
    std::string sText;
};

struct QLXCrpePage {
    std::vector<QLXCrpeOp> vOps;
};

// The page's ops with each pitched text as one text op a drawn character, in their order.
std::vector<QLXCrpeOp> QLXCrpeUnpitched(const QLXCrpePage& rPage);

// A group's heading and the page (from 0) it starts on, for the preview's group tree.
struct QLXCrpeHeading {
    int iLevel = 1;
    std::string sText;
    int iPage = 0;
};

struct QLXCrpeDocument {
    double dWidth = 612;
    double dHeight = 792;
    double dMarginLeft = 36;
    double dMarginTop = 36;
    std::vector<QLXCrpePage> vPages;
    std::vector<QLXCrpeHeading> vHeadings;
};

struct QLXCrpeInput {
    const QLXCrpeLayout* pLayout = nullptr;
    // The parameters by name: a text, or a boolean; a parameter never set is absent.
    std::map<std::string, QLXCrpeValue> parameters;
    const QLXCrpeTable* pMain = nullptr;
    // The sub-reports' rows by sub-report name.
    std::map<std::string, const QLXCrpeTable*> subReports;
    // A formula on a whole number: its text, or "?" when the function cannot answer.
    std::function<std::string(int iFormula, long iValue)> formula;
};

// The line height of a text size, and where its baseline sits below the line's top.
inline double QLXCrpeLineHeight(double dSize) noexcept { return dSize * 1.2; }
inline double QLXCrpeBaseline(double dSize) noexcept { return dSize * 0.9; }

QLXCrpeDocument QLXCrpePagesWrite(const QLXCrpeInput& rInput);

// The PDF 1.4 file of the pages, with the title in its information; the RTF document of the same pages.
std::string QLXCrpePdf(const QLXCrpeDocument& rDocument, const std::string& sTitle);
std::string QLXCrpeRtf(const QLXCrpeDocument& rDocument);
