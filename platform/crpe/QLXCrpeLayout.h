// The report templates of the print-engine stand-in: text files (".rpt")
// of our own, 8-bit, one statement a line, as reports/templates/LAYOUT.md
// describes them.  The header (page, parameters, groups, sub-reports) is
// read here; the drawing part, from the first "Band" or "Begin" statement
// on, is kept line by line for the page writer.
#pragma once

#include <string>
#include <vector>

struct QLXCrpeParameter {
    std::string sName;
    bool bBoolean = false;
};

struct QLXCrpeSubReport {
    int iArea = 0;
    int iGroup = 0;
    int iSection = 0;
    int iNumber = 0;
    std::string sName;
    std::string sLink;
    // area * 1000 + group mod 25 + (section mod 40) * 25, as the program addresses it.
    int SectionCode() const noexcept { return iArea * 1000 + iGroup % 25 + (iSection % 40) * 25; }
};

struct QLXCrpeLayout {
    int iVersion = 0;
    int iPageWidth = 612;
    int iPageHeight = 792;
    int vMargin[4] = {36, 36, 36, 36};
    std::vector<QLXCrpeParameter> vParameters;
    std::vector<std::string> vGroups;
    std::vector<QLXCrpeSubReport> vSubReports;
    // The drawing part: each line's words, with its line number.
    struct Line {
        int iNumber = 0;
        std::vector<std::string> vWords;
    };
    std::vector<Line> vBody;
};

// Splits one line into words (quotes as above); false on an unclosed quote.
bool QLXCrpeWords(const std::string& sLine, std::vector<std::string>& rWords);
// The area's name ("Details") or code ("4"); 0 when it is neither.
int QLXCrpeArea(const std::string& sWord);
const char* QLXCrpeAreaName(int iArea);
// Reads a template's text; false with the reason in rError ("line 3: ...").
bool QLXCrpeLayoutParse(const std::string& sText, QLXCrpeLayout& rLayout, std::string& rError);
// Reads a template file (8-bit path).
bool QLXCrpeLayoutLoad(const char* pPath, QLXCrpeLayout& rLayout, std::string& rError);
