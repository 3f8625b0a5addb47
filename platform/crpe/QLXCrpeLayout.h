// The report templates of the print-engine stand-in: text files (".rpt")
// of our own, 8-bit, one statement a line, as reports/templates/LAYOUT.md
// describes them: the header (page, parameters, groups, sub-reports) and,
// from the first "Band" statement on, the drawing part (bands and their
// texts, fields, rules, boxes and conditions) that the page writer draws.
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
    // The sub-report's field that joins its rows to the parent row.
    std::string sLink;
    // The parent row's field (or a parameter) it is compared with: the link's own name unless said.
    std::string sParent;
    // The group whose header or footer bands it follows (1 for the first "Group"): its group unless said.
    int iBandGroup = 0;
    // area * 1000 + group mod 25 + (section mod 40) * 25, as the program addresses it.
    int SectionCode() const noexcept { return iArea * 1000 + iGroup % 25 + (iSection % 40) * 25; }
};

// A condition on a field of the row (or a Boolean parameter): "BoldIf Type C"
// holds when the field's text is "C"; "SuppressIf Done" when it is true.
struct QLXCrpeCondition {
    std::string sField;
    std::string sValue;
    bool Present() const noexcept { return !sField.empty(); }
};

// One thing a band draws, placed from the band's top left in points.
struct QLXCrpeItem {
    enum class Kind { Text, Field, Rule, Box } kind = Kind::Text;
    enum Align { Left = 0, Center = 1, Right = 2 };
    enum Formula { None = 0, Date = 1, Time = 2 };
    int x = 0, y = 0, w = 0;
    // A box's height, a rule's thickness.
    int h = 0;
    // Text: the words with {parameter}, {field}, {Page} and {Pages}; Field: the field's name.
    std::string sText;
    int iFamily = 0;
    int iSize = 10;
    bool bBold = false;
    bool bItalic = false;
    int iAlign = Left;
    bool bWrap = false;
    int iFormula = None;
    // Pitch: one character every so many points (0: the font's own widths).
    int iPitch = 0;
    // A box's shade in percent of black (0: an outline).
    int iShade = 0;
    QLXCrpeCondition boldIf;
    QLXCrpeCondition suppressIf;
    int iLine = 0;
};

struct QLXCrpeBand {
    enum class Kind { ReportHeader, PageHeader, GroupHeader, Details, SubDetails, GroupFooter, PageFooter, ReportFooter };
    Kind kind = Kind::Details;
    // Kept on one page with the band after it (a group's heading always is).
    bool bKeepWithNext = false;
    // Kept with the next band when the field prints as one of the values.
    std::string sKeepField;
    std::vector<std::string> vKeepValues;
    // The group of a group band (1 for the first).
    int iGroup = 0;
    // The sub-report of a SubDetails band.
    std::string sSubReport;
    int iHeight = 0;
    std::vector<QLXCrpeItem> vItems;
    QLXCrpeCondition shadeIf;
    int iShade = 0;
    QLXCrpeCondition boldIf;
    QLXCrpeCondition suppressIf;
    int iLine = 0;
};

struct QLXCrpeLayout {
    int iVersion = 0;
    int iPageWidth = 612;
    int iPageHeight = 792;
    int vMargin[4] = {36, 36, 36, 36};
    // The report's title, as the PDF's information names it.
    std::string sTitle;
    std::vector<QLXCrpeParameter> vParameters;
    std::vector<std::string> vGroups;
    std::vector<QLXCrpeSubReport> vSubReports;
    // The drawing part, in the order of the template.
    std::vector<QLXCrpeBand> vBands;
    // The bands of a kind (a group's, a sub-report's), in order.
    std::vector<const QLXCrpeBand*> Bands(QLXCrpeBand::Kind kind, int iGroup = 0, const std::string& sSub = {}) const;
    bool UsesFormulas() const noexcept;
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
