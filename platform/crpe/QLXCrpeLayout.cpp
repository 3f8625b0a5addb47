/*
 * Turns the text of a report template into a QLXCrpeLayout. QLXCrpeLayoutLoad reads the file and
 * hands its text to QLXCrpeLayoutParse, which splits it into lines, and QLXCrpeWords splits a line
 * into words. Header statements are stored directly in the layout until the first "Band" word;
 * from there on BodyStatement takes each statement and adds bands and items. The header has to
 * come first because the drawing part is checked against it: group numbers, sub-report names and
 * the width between the margins. The first bad statement ends the parse with its line number and a
 * message, which is mostly the expected syntax.
 */
#include "platform/crpe/QLXCrpeLayout.h"

#include <windows.h>

#include <cstdlib>

#include "platform/crpe/QLXCrpeFonts.h"

namespace {

// Strict decimal integer: digits with an optional leading minus, so "+5", "5pt" and " 5" are
// refused. On failure r keeps its old value, which lets the callers' defaults stand.
bool Number(const std::string& s, int& r)
{
    // Nine characters at most keep the value within an int (999999999), so atoi cannot overflow.
    if (s.empty() || s.size() > 9)
        return false;
    size_t i = s[0] == '-' ? 1 : 0;
    // A lone "-" has no digits.
    if (i == s.size())
        return false;
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9')
            return false;
    r = std::atoi(s.c_str());
    return true;
}

// An area a sub-report can be placed in, with the code that goes into
// QLXCrpeSubReport::SectionCode.
struct AreaName {
    int iCode;
    const char* pName;
};
// Writer::PlaceArea uses the same codes, so the two must change together. Page headers, page
// footers and the report header are not in the table, so a SubReport statement naming one of them
// is refused.
const AreaName kAreas[] = {{3, "GroupHeader"}, {4, "Details"}, {5, "GroupFooter"}, {8, "ReportFooter"}};

struct BandName {
    QLXCrpeBand::Kind kind;
    const char* pName;
};
// The names are matched exactly, upper and lower case included.
const BandName kBands[] = {{QLXCrpeBand::Kind::ReportHeader, "ReportHeader"},
                           {QLXCrpeBand::Kind::PageHeader, "PageHeader"},
                           {QLXCrpeBand::Kind::GroupHeader, "GroupHeader"},
                           {QLXCrpeBand::Kind::Details, "Details"},
                           {QLXCrpeBand::Kind::SubDetails, "SubDetails"},
                           {QLXCrpeBand::Kind::GroupFooter, "GroupFooter"},
                           {QLXCrpeBand::Kind::PageFooter, "PageFooter"},
                           {QLXCrpeBand::Kind::ReportFooter, "ReportFooter"}};

// One statement of the drawing part; an empty answer when it is sound.
std::string BodyStatement(QLXCrpeLayout& l, const std::vector<std::string>& w, int iLine)
{
    // The parser skips lines without words, so w[0] exists.
    const std::string& k = w[0];
    if (k == "Band") {
        // The band is built aside and joins the layout after all its checks, so later statements
        // find it complete.
        QLXCrpeBand b;
        b.iLine = iLine;
        const BandName* pKind = nullptr;
        for (const BandName& n : kBands)
            if (w.size() > 1 && w[1] == n.pName)
                pKind = &n;
        if (pKind == nullptr)
            return "Band ReportHeader|PageHeader|GroupHeader n|Details|SubDetails name|GroupFooter n|PageFooter|"
                   "ReportFooter height";
        b.kind = pKind->kind;
        // A group header is kept with the band after it from the start; no statement takes this
        // back.
        b.bKeepWithNext = b.kind == QLXCrpeBand::Kind::GroupHeader;
        const bool bGroup = b.kind == QLXCrpeBand::Kind::GroupHeader || b.kind == QLXCrpeBand::Kind::GroupFooter;
        const bool bSub = b.kind == QLXCrpeBand::Kind::SubDetails;
        // The height is the last word, and group and sub-report bands have one word before it:
        // "Band Details 12" has three words, "Band GroupHeader 1 20" four.
        const size_t nWords = bGroup || bSub ? 4 : 3;
        if (w.size() != nWords || !Number(w[nWords - 1], b.iHeight) || b.iHeight < 0 || b.iHeight > l.iPageHeight)
            return std::string("Band ") + pKind->pName + (bGroup ? " group" : bSub ? " sub-report" : "") + " height";
        // Groups count from 1 in the order of the header's Group statements: with two of them, 1
        // and 2 are accepted, 0 and 3 refused.
        if (bGroup && (!Number(w[2], b.iGroup) || b.iGroup < 1 || static_cast<size_t>(b.iGroup) > l.vGroups.size()))
            return "no group " + w[2];
        // A SubDetails band must name a sub-report the header has declared, letter for letter,
        // since the page writer finds the bands by that name.
        if (bSub) {
            bool bKnown = false;
            for (const QLXCrpeSubReport& s : l.vSubReports)
                bKnown = bKnown || s.sName == w[2];
            if (!bKnown)
                return "no sub-report " + w[2];
            b.sSubReport = w[2];
        }
        l.vBands.push_back(b);
        return {};
    }
    // The statements below belong to the latest band. There is one: the parser first comes here on
    // a "Band" word, and a refused band ends the parse.
    QLXCrpeBand& b = l.vBands.back();
    if (k == "ShadeIf") {
        if (w.size() != 4 || !Number(w[3], b.iShade) || b.iShade < 1 || b.iShade > 100)
            return "ShadeIf field value percent";
        // Number has already put the percent into b.iShade; the condition decides per row whether
        // the band is shaded.
        b.shadeIf = {w[1], w[2]};
        return {};
    }
    if (k == "BoldIf") {
        if (w.size() != 3)
            return "BoldIf field value";
        b.boldIf = {w[1], w[2]};
        return {};
    }
    if (k == "SuppressIf") {
        if (w.size() != 2)
            return "SuppressIf field";
        // No value is stored, because suppression tests whether the field is true and compares no
        // text.
        b.suppressIf = {w[1], {}};
        return {};
    }
    if (k == "KeepWithNext") {
        if (w.size() != 1)
            return "KeepWithNext";
        b.bKeepWithNext = true;
        return {};
    }
    if (k == "KeepWithNextIf") {
        if (w.size() < 3)
            return "KeepWithNextIf field value [value...]";
        // The words after the field are alternatives: "KeepWithNextIf Type A B" keeps the band
        // when Type prints as A or as B.
        b.sKeepField = w[1];
        b.vKeepValues.assign(w.begin() + 2, w.end());
        return {};
    }
    QLXCrpeItem it;
    it.iLine = iLine;
    size_t i = 0;
    if (k == "Text" || k == "Field") {
        it.kind = k == "Text" ? QLXCrpeItem::Kind::Text : QLXCrpeItem::Kind::Field;
        // The length is tested first, so the words indexed after it exist. A Text may be empty
        // (""), but a Field needs a name to look up.
        if (w.size() < 5 || !Number(w[1], it.x) || !Number(w[2], it.y) || !Number(w[3], it.w) || it.w < 1 ||
            (it.kind == QLXCrpeItem::Kind::Field && w[4].empty()))
            return k + " x y width " + (k == "Text" ? "text" : "field") + " [options]";
        it.sText = w[4];
        // Options start after the five fixed words.
        i = 5;
    } else if (k == "Rule") {
        it.kind = QLXCrpeItem::Kind::Rule;
        // One point thick unless a fifth word gives 1 to 20.
        it.h = 1;
        if (w.size() < 4 || w.size() > 5 || !Number(w[1], it.x) || !Number(w[2], it.y) || !Number(w[3], it.w) ||
            it.w < 1 || (w.size() == 5 && (!Number(w[4], it.h) || it.h < 1 || it.h > 20)))
            return "Rule x y width [thickness]";
        // Skips the option loop below: rules and boxes take their fixed words and nothing more.
        i = w.size();
    } else if (k == "Box") {
        it.kind = QLXCrpeItem::Kind::Box;
        if ((w.size() != 5 && w.size() != 7) || !Number(w[1], it.x) || !Number(w[2], it.y) || !Number(w[3], it.w) ||
            !Number(w[4], it.h) || it.w < 1 || it.h < 1 ||
            (w.size() == 7 && (w[5] != "Shade" || !Number(w[6], it.iShade) || it.iShade < 1 || it.iShade > 100)))
            return "Box x y width height [Shade percent]";
        i = w.size();
    } else {
        return "unknown statement: " + k;
    }
    // Number accepts a minus sign, so negative places are caught here for all kinds of item.
    if (it.x < 0 || it.y < 0)
        return k + ": a place is never negative";
    // x counts from the left margin, so the limit is the width between the margins: 612 - 36 - 36
    // = 540 with the defaults. An item at 500 may be 40 wide, not 41. Both numbers have at most
    // nine digits, so their sum stays within an int.
    if (it.x + it.w > l.iPageWidth - l.vMargin[0] - l.vMargin[2])
        return k + ": beyond the right margin";
    // Options come in free order, and a repeated one replaces the earlier. An option with a
    // missing or out-of-range operand falls through to the last branch and is reported as unknown.
    for (; i < w.size(); ++i) {
        const std::string& o = w[i];
        if (o == "Helvetica" || o == "Times" || o == "Courier")
            it.iFamily = o == "Helvetica" ? kQLXCrpeHelvetica : o == "Times" ? kQLXCrpeTimes : kQLXCrpeCourier;
        else if (o == "Bold")
            it.bBold = true;
        else if (o == "Italic")
            it.bItalic = true;
        else if (o == "Left" || o == "Center" || o == "Right")
            it.iAlign = o == "Left" ? QLXCrpeItem::Left : o == "Center" ? QLXCrpeItem::Center : QLXCrpeItem::Right;
        else if (o == "Wrap")
            it.bWrap = true;
        else if (o == "Size" && i + 1 < w.size() && Number(w[i + 1], it.iSize) && it.iSize >= 4 && it.iSize <= 72)
            ++i;
        else if (o == "Pitch" && i + 1 < w.size() && Number(w[i + 1], it.iPitch) && it.iPitch >= 1 && it.iPitch <= 72 &&
                 !it.bWrap)
            ++i;
        else if (o == "Formula" && it.kind == QLXCrpeItem::Kind::Field && i + 1 < w.size() &&
                 (w[i + 1] == "QLXDateToString" || w[i + 1] == "QLXTimeToString"))
            it.iFormula = w[++i] == "QLXDateToString" ? QLXCrpeItem::Date : QLXCrpeItem::Time;
        else if (o == "BoldIf" && i + 2 < w.size()) {
            it.boldIf = {w[i + 1], w[i + 2]};
            // Steps over the field and the value; the loop's own ++i then leaves the option word.
            i += 2;
        } else if (o == "SuppressIf" && i + 1 < w.size())
            it.suppressIf = {w[++i], {}};
        else
            return k + ": unknown option " + o;
    }
    b.vItems.push_back(it);
    return {};
}

} // namespace

// The pointers lead into vBands and hold until that vector changes. Bands without a group or
// sub-report carry 0 and an empty name, which are the default arguments, so Bands(Kind::Details)
// finds all detail bands.
std::vector<const QLXCrpeBand*> QLXCrpeLayout::Bands(QLXCrpeBand::Kind kind, int iGroup, const std::string& sSub) const
{
    std::vector<const QLXCrpeBand*> v;
    for (const QLXCrpeBand& b : vBands)
        if (b.kind == kind && b.iGroup == iGroup && b.sSubReport == sSub)
            v.push_back(&b);
    return v;
}

// The parser accepts the Formula option on Field items alone, so a true answer means that some
// field goes through the input's formula callback when it has a number to print.
bool QLXCrpeLayout::UsesFormulas() const noexcept
{
    for (const QLXCrpeBand& b : vBands)
        for (const QLXCrpeItem& i : b.vItems)
            if (i.iFormula != QLXCrpeItem::None)
                return true;
    return false;
}

// Blanks, tabs and carriage returns separate words, so lines ending in CR LF need no extra care.
// Quotes keep blanks inside a word, and "" alone is an empty word. On false, rWords holds the
// words before the unclosed quote.
bool QLXCrpeWords(const std::string& sLine, std::vector<std::string>& rWords)
{
    rWords.clear();
    size_t i = 0;
    const size_t n = sLine.size();
    while (i < n) {
        while (i < n && (sLine[i] == ' ' || sLine[i] == '\t' || sLine[i] == '\r'))
            ++i;
        if (i == n)
            break;
        std::string w;
        if (sLine[i] == '"') {
            ++i;
            bool bClosed = false;
            while (i < n) {
                if (sLine[i] == '"') {
                    // A doubled quote inside quotes stands for one: "say ""hi""" gives the word
                    // say "hi".
                    if (i + 1 < n && sLine[i + 1] == '"') {
                        w += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    bClosed = true;
                    break;
                }
                w += sLine[i++];
            }
            if (!bClosed)
                return false;
        } else {
            // A quote inside an unquoted word is an ordinary character: 5"x stays one word.
            while (i < n && sLine[i] != ' ' && sLine[i] != '\t' && sLine[i] != '\r')
                w += sLine[i++];
        }
        rWords.push_back(w);
    }
    return true;
}

// The code must be written as std::to_string prints it: "4" is Details, "04" is nothing. No area
// has code 0, so 0 is free to mean failure.
int QLXCrpeArea(const std::string& sWord)
{
    for (const AreaName& a : kAreas)
        if (sWord == a.pName || sWord == std::to_string(a.iCode))
            return a.iCode;
    return 0;
}

const char* QLXCrpeAreaName(int iArea)
{
    for (const AreaName& a : kAreas)
        if (a.iCode == iArea)
            return a.pName;
    return "?";
}

bool QLXCrpeLayoutParse(const std::string& sText, QLXCrpeLayout& rLayout, std::string& rError)
{
    // Starts from the defaults, so nothing of an earlier template remains. After a failure rLayout
    // holds what was read up to the bad line.
    rLayout = QLXCrpeLayout();
    rError.clear();
    int iLine = 0;
    bool bBody = false;
    size_t iStart = 0;
    auto fail = [&](const std::string& s) {
        rError = "line " + std::to_string(iLine) + ": " + s;
        return false;
    };
    std::vector<std::string> w;
    // The <= lets the last line through without a line feed, and gives an empty text one empty
    // line. iStart then passes the size and the loop ends.
    while (iStart <= sText.size()) {
        size_t iEnd = sText.find('\n', iStart);
        if (iEnd == std::string::npos)
            iEnd = sText.size();
        const std::string sLine = sText.substr(iStart, iEnd - iStart);
        iStart = iEnd + 1;
        ++iLine;
        // The split comes before the comment test, so quotes in a comment line must be closed too.
        if (!QLXCrpeWords(sLine, w))
            return fail("unclosed quote");
        if (w.empty() || w[0][0] == ';')
            continue;
        const std::string& k = w[0];
        // Until the version is known, no other statement is accepted; blank and comment lines may
        // come before it.
        if (rLayout.iVersion == 0) {
            if (k != "QLXLayout" || w.size() != 2 || !Number(w[1], rLayout.iVersion) || rLayout.iVersion != 1)
                return fail("not a layout: \"QLXLayout 1\" expected");
            continue;
        }
        // This never goes back to false: a header statement after the first band reaches
        // BodyStatement and is an unknown statement there.
        if (!bBody && k == "Band")
            bBody = true;
        if (bBody) {
            const std::string s = BodyStatement(rLayout, w, iLine);
            if (!s.empty())
                return fail(s);
            continue;
        }
        if (k == "Page") {
            if (w.size() != 3 || !Number(w[1], rLayout.iPageWidth) || !Number(w[2], rLayout.iPageHeight) ||
                rLayout.iPageWidth < 72 || rLayout.iPageHeight < 72)
                return fail("Page width height");
        } else if (k == "Margins") {
            if (w.size() != 5)
                return fail("Margins left top right bottom");
            // The order is left, top, right, bottom, which the page writer reads as vMargin[0] to
            // [3].
            for (int i = 0; i < 4; ++i)
                if (!Number(w[static_cast<size_t>(i) + 1], rLayout.vMargin[i]) || rLayout.vMargin[i] < 0)
                    return fail("Margins left top right bottom");
        } else if (k == "Parameter") {
            if (w.size() != 3 || (w[2] != "String" && w[2] != "Boolean") || w[1].empty() || w[1].size() > 254)
                return fail("Parameter name String|Boolean");
            for (const QLXCrpeParameter& p : rLayout.vParameters)
                if (p.sName == w[1])
                    return fail("parameter named twice: " + w[1]);
            rLayout.vParameters.push_back({w[1], w[2] == "Boolean"});
        } else if (k == "Group") {
            if (w.size() != 2 || w[1].empty())
                return fail("Group field");
            // The order is the nesting: the first group is the outermost, and its position plus
            // one is the number the bands use.
            rLayout.vGroups.push_back(w[1]);
        } else if (k == "Title") {
            if (w.size() != 2)
                return fail("Title text");
            rLayout.sTitle = w[1];
        } else if (k == "SubReport") {
            QLXCrpeSubReport s;
            const char* const pUsage = "SubReport area group section number name Link field [Parent field] [Group n]";
            // Eight fixed words, then options in pairs, so an even remainder is needed. The length
            // test stands first because the rest indexes up to w[7].
            if (w.size() < 8 || (w.size() - 8) % 2 != 0 || (s.iArea = QLXCrpeArea(w[1])) == 0 ||
                !Number(w[2], s.iGroup) || !Number(w[3], s.iSection) || !Number(w[4], s.iNumber) || w[5].empty() ||
                w[5].size() > 135 || w[6] != "Link" || s.iGroup < 0 || s.iSection < 0 || s.iNumber < 0)
                return fail(pUsage);
            s.sName = w[5];
            s.sLink = w[7];
            // Defaults that the options below may replace: the parent's field has the link's name,
            // and the bands followed are those of the sub-report's own group.
            s.sParent = w[7];
            s.iBandGroup = s.iGroup;
            for (size_t i = 8; i < w.size(); i += 2) {
                if (w[i] == "Parent" && !w[i + 1].empty())
                    s.sParent = w[i + 1];
                else if (w[i] != "Group" || !Number(w[i + 1], s.iBandGroup) || s.iBandGroup < 1)
                    return fail(pUsage);
            }
            // Names must differ because rows and bands are found by name; places must differ in
            // section code and number together. Area 4, group 0, section 1 has code 4 * 1000 + 0 +
            // 1 * 25 = 4025, and two sub-reports there need different numbers.
            for (const QLXCrpeSubReport& o : rLayout.vSubReports)
                if (o.sName == s.sName || (o.SectionCode() == s.SectionCode() && o.iNumber == s.iNumber))
                    return fail("sub-report named or placed twice: " + s.sName);
            rLayout.vSubReports.push_back(s);
        } else {
            return fail("unknown statement: " + k);
        }
    }
    if (rLayout.iVersion == 0)
        return fail("empty layout");
    return true;
}

bool QLXCrpeLayoutLoad(const char* pPath, QLXCrpeLayout& rLayout, std::string& rError)
{
    // Other readers may have the file open at the same time, but opening fails while another
    // handle has it open for writing.
    HANDLE h = ::CreateFileA(pPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        rError = "cannot open " + std::string(pPath) + ": error " + std::to_string(::GetLastError());
        return false;
    }
    std::string s;
    char a[4096];
    DWORD n = 0;
    while (::ReadFile(h, a, sizeof(a), &n, nullptr) && n > 0 && s.size() < (4u << 20))
        s.append(a, n);
    ::CloseHandle(h);
    return QLXCrpeLayoutParse(s, rLayout, rError);
}
