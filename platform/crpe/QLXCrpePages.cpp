/*
 * Lays the rows of a report out on pages as lists of drawing operations. Writer::Run walks the
 * main table once, finds where groups change, and places group footers, group headers, details and
 * joined sub-report rows in that order. A band is first drawn at its own top into a Drawn, which
 * gives its real height; then the page is broken if need be and Put moves the operations to the
 * cursor. Bands kept with the next one are remembered in a Hold, so that BreakPage can carry them
 * to the new page. Page numbers stay as placeholders until the last page is finished, because the
 * page count is not known before.
 */
#include "platform/crpe/QLXCrpePages.h"

#include <algorithm>

#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpeText.h"
#include "platform/crpe/QLXCrpeTrueType.h"

// Group changes, conditions, keep values and sub-report links all compare this text, so its form
// matters: a Boolean meets "BoldIf Done True", not "true" or "1". An empty value gives an empty
// text.
std::string QLXCrpeValue::Text() const
{
    switch (kind) {
    case Kind::Text:
        return sText;
    case Kind::Number:
        return std::to_string(iNumber);
    case Kind::Boolean:
        return iNumber != 0 ? "True" : "False";
    default:
        return std::string();
    }
}

// Splits pitched texts into one operation per character and copies the other operations as they
// are, in the same order. "A B" at x 100 with pitch 12 becomes A at 100 and B at 124.
std::vector<QLXCrpeOp> QLXCrpeUnpitched(const QLXCrpePage& rPage)
{
    std::vector<QLXCrpeOp> v;
    v.reserve(rPage.vOps.size());
    for (const QLXCrpeOp& op : rPage.vOps) {
        if (op.kind != QLXCrpeOp::Kind::Text || op.dPitch <= 0) {
            v.push_back(op);
            continue;
        }
        QLXCrpeOp one = op;
        one.dPitch = 0;
        size_t k = 0;
        // i counts bytes and k characters, since a UTF-8 character may take several bytes but
        // fills one cell. k also advances on the continue below, so a blank is dropped but keeps
        // its cell.
        for (size_t i = 0; i < op.sText.size(); ++k) {
            const size_t b = i;
            QLXCrpeNext(op.sText, i);
            if (op.sText[b] == ' ')
                continue;
            one.sText.assign(op.sText, b, i - b);
            one.x = op.x + static_cast<double>(k) * op.dPitch;
            v.push_back(one);
        }
    }
    return v;
}

// A linear search; the first of two equal names wins.
int QLXCrpeTable::Field(const std::string& sName) const noexcept
{
    for (size_t i = 0; i < vFields.size(); ++i)
        if (vFields[i] == sName)
            return static_cast<int>(i);
    return -1;
}

namespace {

using Band = QLXCrpeBand;
using Item = QLXCrpeItem;

// The row a band is drawn for (none on an empty report's pages).
struct Row {
    // Both pointers are borrowed, so a Row is cheap to copy and must not outlive its table.
    const QLXCrpeTable* pTable = nullptr;
    const std::vector<QLXCrpeValue>* pValues = nullptr;
    // Null when there is no row, the table lacks the field, or the row has fewer values than the
    // table has fields.
    const QLXCrpeValue* Value(const std::string& sField) const noexcept
    {
        if (pTable == nullptr || pValues == nullptr)
            return nullptr;
        const int i = pTable->Field(sField);
        return i >= 0 && static_cast<size_t>(i) < pValues->size() ? &(*pValues)[static_cast<size_t>(i)] : nullptr;
    }
};

// A band drawn at the top of a free area: its ops from its own top, its height.
struct Drawn {
    std::vector<QLXCrpeOp> vOps;
    // The ops whose text holds {Page} or {Pages}, with their item.
    std::vector<std::pair<size_t, const Item*>> vPageRefs;
    // At least the template's height; more when an item reaches below it.
    double dHeight = 0;
};

bool HasPageRef(const std::string& s)
{
    return s.find("{Page}") != std::string::npos || s.find("{Pages}") != std::string::npos;
}

// The search goes on after the inserted text, so a replacement that contains sFrom is not replaced
// again. sFrom must not be empty.
void ReplaceAll(std::string& s, const std::string& sFrom, const std::string& sTo)
{
    for (size_t i = s.find(sFrom); i != std::string::npos; i = s.find(sFrom, i + sTo.size()))
        s.replace(i, sFrom.size(), sTo);
}

// Good for one Run, which moves the document out. It keeps references to the input and its layout,
// so both must outlive it.
class Writer {
public:
    explicit Writer(const QLXCrpeInput& r) : in(r), l(*r.pLayout)
    {
        doc.dWidth = l.iPageWidth;
        doc.dHeight = l.iPageHeight;
        doc.dMarginLeft = l.vMargin[0];
        doc.dMarginTop = l.vMargin[1];
        dLeft = l.vMargin[0];
        dWidth = l.iPageWidth - l.vMargin[0] - l.vMargin[2];
        dTop = l.vMargin[1];
        double dFooter = 0;
        // All page footers count, even ones suppressed later, so the body ends at the same height
        // on every page. With a page of 792, a bottom margin of 36 and 20 points of footers, that
        // is 736.
        for (const Band* b : l.Bands(Band::Kind::PageFooter))
            dFooter += b->iHeight;
        dFooterTop = l.iPageHeight - l.vMargin[3] - dFooter;
    }

    QLXCrpeDocument Run()
    {
        const QLXCrpeTable* t = in.pMain;
        Row none;
        Row last;
        // The first page header may show fields of the first row; the report header below is drawn
        // without a row and can use parameters alone.
        NewPage(t != nullptr && !t->vRows.empty() ? Row{t, &t->vRows[0]} : none);
        Place(Band::Kind::ReportHeader, 0, none);
        const size_t nGroups = l.vGroups.size();
        std::vector<std::string> vPrevious(nGroups);
        const size_t nRows = t != nullptr ? t->vRows.size() : 0;
        for (size_t iRow = 0; iRow < nRows; ++iRow) {
            const Row row{t, &t->vRows[iRow]};
            // k is the outermost group that changed. The first row leaves it at 0, which opens all
            // groups and closes none.
            size_t k = 0;
            if (iRow > 0) {
                // The search stops at the first difference, so a change in an outer group also
                // restarts the inner ones, even when their own text is the same. With three groups
                // and a change in the second, k is 1: footers 3 and 2 print, then headers 2 and 3.
                while (k < nGroups && GroupText(row, k) == vPrevious[k])
                    ++k;
                // Footers close from the inside out and are drawn for the last row of the ending
                // group, not for the row that starts the next.
                for (size_t g = nGroups; g > k; --g)
                    PlaceArea(Band::Kind::GroupFooter, static_cast<int>(g), last);
            }
            for (size_t g = k; g < nGroups; ++g) {
                vPrevious[g] = GroupText(row, g);
                // The heading is found on the page its first band went to.
                iFirstBandPage = -1;
                bLabel = true;
                sLabel.clear();
                PlaceArea(Band::Kind::GroupHeader, static_cast<int>(g) + 1, row);
                bLabel = false;
                // The heading is added after its bands are placed, because its label and page come
                // from them. Without a label the group's own text names it.
                doc.vHeadings.push_back({static_cast<int>(g) + 1, sLabel.empty() ? vPrevious[g] : sLabel,
                                         iFirstBandPage >= 0 ? iFirstBandPage : static_cast<int>(doc.vPages.size()) - 1});
                // A group without a heading of its own starts where its first row goes.
                if (iFirstBandPage < 0 && iPendingHeading == kNone)
                    iPendingHeading = doc.vHeadings.size() - 1;
            }
            PlaceArea(Band::Kind::Details, 0, row);
            last = row;
        }
        // The last groups have no following row to close them. A report without rows had no groups
        // open.
        if (nRows > 0)
            for (size_t g = nGroups; g > 0; --g)
                PlaceArea(Band::Kind::GroupFooter, static_cast<int>(g), last);
        PlaceArea(Band::Kind::ReportFooter, 0, last);
        EndPage(last);
        // Needs the last page complete, since the page count goes into the texts.
        ResolvePageRefs();
        return std::move(doc);
    }

private:
    // A group field the table lacks gives an empty text for each row, so that group never changes.
    std::string GroupText(const Row& row, size_t g) const
    {
        const QLXCrpeValue* v = row.Value(l.vGroups[g]);
        return v != nullptr ? v->Text() : std::string();
    }

    // A condition's field of the row, else a Boolean parameter of its name.
    const QLXCrpeValue* Named(const Row& row, const std::string& sName) const
    {
        // The row comes before the parameters here, the other way round from ExpandNames.
        if (const QLXCrpeValue* v = row.Value(sName))
            return v;
        auto it = in.parameters.find(sName);
        return it != in.parameters.end() ? &it->second : nullptr;
    }

    // An exact comparison of texts. A name found neither in the row nor among the parameters makes
    // the condition false.
    bool Holds(const QLXCrpeCondition& c, const Row& row) const
    {
        if (!c.Present())
            return false;
        const QLXCrpeValue* v = Named(row, c.sField);
        return v != nullptr && v->Text() == c.sValue;
    }

    // Truth is a Boolean or a number other than 0. A text value never suppresses, even when it
    // reads "True".
    bool Suppressed(const QLXCrpeCondition& c, const Row& row) const
    {
        if (!c.Present())
            return false;
        const QLXCrpeValue* v = Named(row, c.sField);
        return v != nullptr && (v->kind == QLXCrpeValue::Kind::Boolean || v->kind == QLXCrpeValue::Kind::Number) &&
               v->iNumber != 0;
    }

    // {name}: a parameter, else a field of the row; {Page} and {Pages} wait for
    // the last page.  A part in brackets prints only when none of its names is
    // empty, so the separator of an empty part goes with it; a text with such
    // parts loses the blanks at its ends.
    std::string Expand(const std::string& s, const Row& row) const
    {
        std::string r;
        bool bParts = false;
        for (size_t i = 0; i < s.size();) {
            // Brackets are sought in the template's text, not in the values put in, so a bracket
            // inside a value prints as it is.
            const size_t b = s.find('[', i);
            const size_t e = b != std::string::npos ? s.find(']', b + 1) : std::string::npos;
            // No complete pair is left: the rest is expanded as plain text, and a lone "[" prints.
            if (e == std::string::npos) {
                bool bEmpty = false;
                r += ExpandNames(s.substr(i), row, bEmpty);
                break;
            }
            bool bEmpty = false;
            r += ExpandNames(s.substr(i, b - i), row, bEmpty);
            const std::string sPart = ExpandNames(s.substr(b + 1, e - b - 1), row, bEmpty);
            if (!bEmpty)
                r += sPart;
            bParts = true;
            i = e + 1;
        }
        if (bParts) {
            // With a City of "Bonn" and an empty State, "{City} [{State}]" gives "Bonn " and is
            // trimmed to "Bonn". A text of blanks alone becomes empty.
            const size_t b = r.find_first_not_of(' ');
            r = b == std::string::npos ? std::string() : r.substr(b, r.find_last_not_of(' ') - b + 1);
        }
        return r;
    }

    // Sets rEmpty when a name has no value or a blank one, and never clears it, so the caller has
    // to start it at false. A "{" without a "}" after it prints as it is.
    std::string ExpandNames(const std::string& s, const Row& row, bool& rEmpty) const
    {
        std::string r;
        for (size_t i = 0; i < s.size(); ++i) {
            const size_t e = s[i] == '{' ? s.find('}', i + 1) : std::string::npos;
            if (e == std::string::npos) {
                r += s[i];
                continue;
            }
            const std::string sName = s.substr(i + 1, e - i - 1);
            std::string sValue;
            if (sName == "Page" || sName == "Pages") {
                // The placeholder is put back as it stood, so it counts as filled and
                // ResolvePageRefs can find it later.
                sValue = s.substr(i, e - i + 1);
            } else if (auto it = in.parameters.find(sName); it != in.parameters.end()) {
                sValue = it->second.Text();
            } else if (const QLXCrpeValue* v = row.Value(sName)) {
                sValue = v->Text();
            }
            if (sValue.find_first_not_of(' ') == std::string::npos)
                rEmpty = true;
            r += sValue;
            // Continues after the closing brace; braces inside the value are not expanded here.
            i = e;
        }
        return r;
    }

    // Looks in the row alone, not among the parameters. With a formula, an empty or absent value
    // prints nothing, while a text value or a missing callback prints "?", since the formula needs
    // a number.
    std::string FieldText(const Item& it, const Row& row) const
    {
        const QLXCrpeValue* v = row.Value(it.sText);
        if (it.iFormula == Item::None)
            return v != nullptr ? v->Text() : std::string();
        if (v == nullptr || v->kind == QLXCrpeValue::Kind::Empty)
            return std::string();
        if (v->kind == QLXCrpeValue::Kind::Text || !in.formula)
            return "?";
        return in.formula(it.iFormula, v->iNumber);
    }

    // The text's lines within the width: a carriage return, a line feed or
    // both end a line; each line is cut at spaces when wrapped, else cut to fit.
    static std::vector<std::string> Lines(const std::string& s, int iFont, double dSize, double dWidth, bool bWrap)
    {
        // Gives at least one line, even for an empty text. "A\r\nB\n" gives A and B; "A\n\nB"
        // gives three lines, and the empty one in the middle keeps its height.
        std::vector<std::string> v;
        size_t i = 0;
        // A text that ends in a line break ends its last line there: no empty line after it.
        do {
            size_t e = s.find_first_of("\r\n", i);
            if (e == std::string::npos)
                e = s.size();
            LineCut(s.substr(i, e - i), iFont, dSize, dWidth, bWrap, v);
            // CR LF is stepped over as one break; other breaks are one character long.
            i = e < s.size() && s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n' ? e + 2 : e + 1;
        } while (i < s.size());
        return v;
    }

    // The characters' advances in thousandths of the size: the standard
    // font's when the whole text is WinAnsi, else its TrueType faces'.
    static void Advances(const std::string& s, int iFont, std::vector<int>& v)
    {
        // The result has one entry per byte of s, so LineCut can use the same index for both.
        v.clear();
        v.reserve(s.size());
        const unsigned short* pW = kQLXCrpeWidths[iFont];
        // Decided once for the whole text, because one character outside WinAnsi switches the
        // font, and so the widths, of all of it.
        const bool bWinAnsi = QLXCrpeIsWinAnsi(s);
        for (size_t i = 0; i < s.size();) {
            const unsigned char b = static_cast<unsigned char>(s[i]);
            if (b < 0x80 && bWinAnsi) {
                v.push_back(pW[b]);
                ++i;
                continue;
            }
            const size_t iStart = i;
            const char32_t c = QLXCrpeNext(s, i);
            const int w = bWinAnsi ? pW[QLXCrpeWinAnsiByte(c) & 0xFF] : QLXCrpeUnicodeWidth(iFont, c);
            // One advance a byte: a character's on its first byte, 0 on the others.
            v.push_back(w);
            for (size_t k = iStart + 1; k < i; ++k)
                v.push_back(0);
        }
    }

    // A byte of the form 10xxxxxx is inside a UTF-8 character; a cut in front of it would split
    // the character. False at the end of the text.
    static bool Continuation(const std::string& s, size_t i) noexcept
    {
        return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    }

    // Appends the pieces of one line to v, at least one. Without wrapping this is one piece, cut
    // where the width ends; with wrapping it is as many as the text needs.
    static void LineCut(const std::string& s, int iFont, double dSize, double dWidth, bool bWrap,
                        std::vector<std::string>& v)
    {
        // Kept from text to text: a long report cuts many; an ASCII text reads the font's widths directly.
        thread_local std::vector<int> vW;
        const unsigned short* pW = kQLXCrpeWidths[iFont];
        bool bAscii = true;
        for (char c : s)
            bAscii = bAscii && static_cast<unsigned char>(c) < 0x80;
        // vW is shared by the calls on a thread and is stale for ASCII texts; advance reads it
        // only when it was filled here.
        if (!bAscii)
            Advances(s, iFont, vW);
        auto advance = [&](size_t k) -> int { return bAscii ? pW[static_cast<unsigned char>(s[k])] : vW[k]; };
        if (!bWrap) {
            double w = 0;
            size_t n = 0;
            while (n < s.size()) {
                w += advance(n) * dSize / 1000.0;
                // The 0.01 point keeps a text that fits exactly from losing its last character to
                // rounding. An advance of 556 at size 10 adds 5.56 points.
                if (w > dWidth + 0.01)
                    break;
                ++n;
            }
            while (Continuation(s, n))
                --n;
            // Blanks at the end go only when the text was cut; a text that fits keeps its own.
            if (n < s.size())
                while (n > 0 && s[n - 1] == ' ')
                    --n;
            v.push_back(s.substr(0, n));
            return;
        }
        // Lines of earlier calls are already in v, so the count tells whether this call added one.
        const size_t iFirst = v.size();
        size_t i = 0;
        while (i < s.size()) {
            size_t e = i;
            size_t iLastSpace = std::string::npos;
            double w = 0;
            while (e < s.size()) {
                const double c = advance(e) * dSize / 1000.0;
                // e > i takes at least one character a line, however narrow the width; without it
                // the outer loop would never end.
                if (w + c > dWidth + 0.01 && e > i && !Continuation(s, e))
                    break;
                if (s[e] == ' ')
                    iLastSpace = e;
                w += c;
                ++e;
            }
            // Cuts at the last blank that fitted. A word too long for the line has none and is cut
            // at the character that no longer fits.
            if (e < s.size() && iLastSpace != std::string::npos && iLastSpace > i) {
                v.push_back(s.substr(i, iLastSpace - i));
                i = iLastSpace + 1;
            } else {
                v.push_back(s.substr(i, e - i));
                i = e;
            }
            // The blanks at a cut belong to neither line, so the next one starts with a word.
            while (i < s.size() && s[i] == ' ')
                ++i;
        }
        // An empty text still makes one line: it draws nothing, but its height counts in Draw.
        if (v.size() == iFirst)
            v.push_back(std::string());
    }

    // With a left margin of 36, an item at 100 that is 80 wide and a text of 30, Right gives 36 +
    // 100 + 80 - 30 = 186, Center 136 + 25 = 161 and Left 136. ResolvePageRefs calls it again once
    // the final text is known.
    double AlignedX(const Item& it, const QLXCrpeOp& op) const
    {
        const double w = QLXCrpeTextWidth(op.iFont, op.sText, op.dSize);
        const double x = dLeft + it.x;
        return it.iAlign == Item::Right ? x + it.w - w : it.iAlign == Item::Center ? x + (it.w - w) / 2 : x;
    }

    // Into d, whose vectors keep their room from band to band.
    void Draw(const Band& b, const Row& row, Drawn& d) const
    {
        d.vOps.clear();
        d.vPageRefs.clear();
        d.dHeight = b.iHeight;
        const bool bBandBold = Holds(b.boldIf, row);
        for (const Item& it : b.vItems) {
            // A suppressed item adds no height either, so the band may come out shorter.
            if (Suppressed(it.suppressIf, row))
                continue;
            QLXCrpeOp op;
            if (it.kind == Item::Kind::Rule || it.kind == Item::Kind::Box) {
                op.kind = it.kind == Item::Kind::Rule ? QLXCrpeOp::Kind::Rule : QLXCrpeOp::Kind::Box;
                op.x = dLeft + it.x;
                op.y = it.y;
                op.w = it.w;
                op.h = it.h;
                // Gray runs from 0 for black to 1 for white, so a shade of 20 percent becomes 0.8.
                if (it.kind == Item::Kind::Box && it.iShade > 0)
                    op.dGray = 1.0 - it.iShade / 100.0;
                d.vOps.push_back(op);
                d.dHeight = std::max(d.dHeight, static_cast<double>(it.y + it.h));
                continue;
            }
            const std::string s = it.kind == Item::Kind::Text ? Expand(it.sText, row) : FieldText(it, row);
            // Bold comes from the item, the band's condition or the item's condition. The font
            // must be settled before the text is cut, because bold changes the widths.
            op.iFont = QLXCrpeFontIndex(it.iFamily, it.bBold || bBandBold || Holds(it.boldIf, row), it.bItalic);
            op.dSize = it.iSize;
            // A text with page numbers stays one uncut line, since its width is not known until
            // the placeholders are replaced. It is also drawn without the item's pitch.
            const bool bPageRef = it.kind == Item::Kind::Text && HasPageRef(s);
            const std::vector<std::string> v = bPageRef || it.iPitch > 0
                                                   ? std::vector<std::string>{s}
                                                   : Lines(s, op.iFont, op.dSize, it.w, it.bWrap);
            const double dLine = QLXCrpeLineHeight(op.dSize);
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i].empty())
                    continue;
                op.y = it.y + i * dLine + QLXCrpeBaseline(op.dSize);
                if (it.iPitch > 0 && !bPageRef) {
                    // One character a cell from the item's left, as many as have a cell inside its width:
                    // one op for the line, none when all of it is blank.
                    const size_t nCells = static_cast<size_t>(std::max(0, it.w / it.iPitch));
                    // Finds the byte where the last cell ends: a width of 100 with pitch 12 has 8
                    // cells, so iEnd stops after at most 8 characters.
                    size_t iEnd = 0;
                    for (size_t k = 0; k < nCells && iEnd < v[i].size(); ++k)
                        QLXCrpeNext(v[i], iEnd);
                    const size_t iLast = iEnd > 0 ? v[i].find_last_not_of(' ', iEnd - 1) : std::string::npos;
                    if (iLast == std::string::npos)
                        continue;
                    size_t iCut = iLast;
                    QLXCrpeNext(v[i], iCut);
                    op.sText.assign(v[i], 0, iCut);
                    op.x = dLeft + it.x;
                    op.dPitch = it.iPitch;
                    d.vOps.push_back(op);
                    op.dPitch = 0;
                    continue;
                }
                op.sText = v[i];
                // Blanks at the ends of a line would pull a centred or right-aligned text aside.
                if (it.iAlign != Item::Left) {
                    const size_t e = op.sText.find_last_not_of(' ');
                    const size_t b = it.iAlign == Item::Center ? op.sText.find_first_not_of(' ') : 0;
                    // Tested before substr, since a line of blanks has no first or last character
                    // to cut at.
                    if (e == std::string::npos)
                        continue;
                    op.sText = op.sText.substr(b, e + 1 - b);
                }
                op.x = AlignedX(it, op);
                // The index is taken before the push, so it is the one the operation is about to
                // get.
                if (bPageRef)
                    d.vPageRefs.push_back({d.vOps.size(), &it});
                d.vOps.push_back(op);
            }
            // Empty lines count as well, so a wrapped text pushes the bands after it down by its
            // full number of lines.
            d.dHeight = std::max(d.dHeight, it.y + v.size() * dLine);
        }
        // Done last, because the shade covers the final height. It goes in front so that the items
        // are drawn over it, and the noted indexes move up by one to match.
        if (Holds(b.shadeIf, row)) {
            QLXCrpeOp op;
            op.kind = QLXCrpeOp::Kind::Box;
            op.x = dLeft;
            op.w = dWidth;
            op.h = d.dHeight;
            op.dGray = 1.0 - b.iShade / 100.0;
            d.vOps.insert(d.vOps.begin(), op);
            for (auto& r : d.vPageRefs)
                ++r.first;
        }
    }

    // Uses d up: its operations are moved onto the last page. References now count from the start
    // of that page, so an operation that was 2 in the band becomes 42 on a page that had 40.
    void Put(Drawn& d, double y)
    {
        std::vector<QLXCrpeOp>& v = doc.vPages.back().vOps;
        const size_t iFirst = v.size();
        for (QLXCrpeOp& op : d.vOps) {
            op.y += y;
            v.push_back(std::move(op));
        }
        for (const auto& r : d.vPageRefs)
            vPageRefs.push_back({doc.vPages.size() - 1, iFirst + r.first, r.second});
    }

    void NewPage(const Row& row)
    {
        // Room for as many ops as the page before had and a little more, so a long report's pages seldom grow.
        const size_t nLast = doc.vPages.empty() ? 0 : doc.vPages.back().vOps.size();
        doc.vPages.emplace_back();
        // After a page of 80 operations this reserves 80 + 10 + 16 = 106.
        doc.vPages.back().vOps.reserve(nLast + nLast / 8 + 16);
        dCursor = dTop;
        for (const Band* b : l.Bands(Band::Kind::PageHeader)) {
            if (Suppressed(b->suppressIf, row))
                continue;
            Draw(*b, row, furniture);
            Put(furniture, dCursor);
            dCursor += furniture.dHeight;
        }
        // Depends on the headers really drawn on this page. A cursor still at this height means
        // that the body is empty.
        dPageBodyTop = dCursor;
    }

    void EndPage(const Row& row)
    {
        // Footers start at the same height on each page. A suppressed one takes no room, so those
        // after it move up.
        double y = dFooterTop;
        for (const Band* b : l.Bands(Band::Kind::PageFooter)) {
            if (Suppressed(b->suppressIf, row))
                continue;
            Draw(*b, row, furniture);
            Put(furniture, y);
            y += furniture.dHeight;
        }
    }

    // The unconditional flag wins; otherwise the field's text must equal one of the listed values.
    bool Keeps(const Band& b, const Row& row) const
    {
        if (b.bKeepWithNext)
            return true;
        if (b.sKeepField.empty())
            return false;
        const QLXCrpeValue* v = Named(row, b.sKeepField);
        return v != nullptr && std::find(b.vKeepValues.begin(), b.vKeepValues.end(), v->Text()) != b.vKeepValues.end();
    }

    // Starts a new page; bands held for the one after them go with it, so a
    // heading never ends a page without a line of its own after it.
    void BreakPage(const Row& row)
    {
        std::vector<QLXCrpeOp> vHeld;
        double dHeld = 0;
        const size_t iOldPage = doc.vPages.size() - 1;
        // Held bands taller than half a page stay: moving them would leave the page half empty.
        const bool bMove = hold.bOn && hold.dTop > dPageBodyTop + 0.01 &&
                           dCursor - hold.dTop <= (dFooterTop - dPageBodyTop) / 2;
        // The held operations run from hold.iOp to the end of the page, so they must come off
        // before EndPage adds the footer behind them. In a body of 700 points, 40 held points move
        // and 400 stay; held bands that already start at the top of the body stay too, as a new
        // page would give them no more room.
        if (bMove) {
            std::vector<QLXCrpeOp>& v = doc.vPages.back().vOps;
            vHeld.assign(std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(hold.iOp)),
                         std::make_move_iterator(v.end()));
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(hold.iOp), v.end());
            dHeld = dCursor - hold.dTop;
        }
        // Taken before the footer and the new header add references of their own, which must keep
        // their places.
        const size_t nRefs = vPageRefs.size();
        // The old page's footer and the new page's header are both drawn for the row of the band
        // that did not fit.
        EndPage(row);
        NewPage(row);
        if (!bMove) {
            hold.bOn = false;
            return;
        }
        std::vector<QLXCrpeOp>& v = doc.vPages.back().vOps;
        const size_t iFirst = v.size();
        // For bands held at 700 and a new cursor at 60 this is -640, so an operation at 712 lands
        // at 72.
        const double dShift = dCursor - hold.dTop;
        for (QLXCrpeOp& op : vHeld) {
            op.y += dShift;
            v.push_back(std::move(op));
        }
        for (size_t i = hold.iPageRef; i < nRefs; ++i)
            if (vPageRefs[i].iPage == iOldPage) {
                vPageRefs[i].iPage = doc.vPages.size() - 1;
                // Keeps the distance from the first held operation: with hold.iOp 90 and iFirst 5,
                // operation 92 becomes 7.
                vPageRefs[i].iOp = vPageRefs[i].iOp - hold.iOp + iFirst;
            }
        // Headings added since the hold began follow their bands to the new page.
        for (size_t i = hold.iHeading; i < doc.vHeadings.size(); ++i)
            if (doc.vHeadings[i].iPage == static_cast<int>(iOldPage))
                doc.vHeadings[i].iPage = static_cast<int>(doc.vPages.size()) - 1;
        // The heading now being placed is not in vHeadings yet; Run takes its page from here.
        if (iFirstBandPage == static_cast<int>(iOldPage))
            iFirstBandPage = static_cast<int>(doc.vPages.size()) - 1;
        // The hold stays on at its new place, so a further band that is kept joins it and a later
        // break can move them all.
        hold.iOp = iFirst;
        hold.dTop = dCursor;
        dCursor += dHeld;
    }

    // The band is drawn before its place is known, because the page break depends on its real
    // height. A suppressed band returns first and leaves cursor, hold and headings alone.
    void PlaceBand(const Band& b, const Row& row)
    {
        if (Suppressed(b.suppressIf, row))
            return;
        Drawn& d = drawn;
        Draw(b, row, d);
        // A band that does not fit goes to a new page, unless it would not fit on any.
        if (dCursor + d.dHeight > dFooterTop + 0.01 && dCursor > dPageBodyTop + 0.01)
            BreakPage(row);
        // Run sets this to -1 before a group's heading, so the first band after that fills it.
        if (iFirstBandPage < 0)
            iFirstBandPage = static_cast<int>(doc.vPages.size()) - 1;
        // This is the first band since those groups began, so it shows the page they start on.
        if (iPendingHeading != kNone) {
            for (size_t i = iPendingHeading; i < doc.vHeadings.size(); ++i)
                doc.vHeadings[i].iPage = static_cast<int>(doc.vPages.size()) - 1;
            iPendingHeading = kNone;
        }
        if (bLabel && b.kind == Band::Kind::GroupHeader && sLabel.empty())
            for (const QLXCrpeOp& op : d.vOps)
                if (op.kind == QLXCrpeOp::Kind::Text && !op.sText.empty()) {
                    // A pitched text's first character drawn.
                    if (op.dPitch > 0) {
                        const size_t b = op.sText.find_first_not_of(' ');
                        size_t e = b;
                        QLXCrpeNext(op.sText, e);
                        sLabel = op.sText.substr(b, e - b);
                    } else {
                        sLabel = op.sText;
                    }
                    break;
                }
        // Taken before Put, so they mark where this band begins if a hold starts with it.
        const size_t iOp = doc.vPages.back().vOps.size();
        const size_t iPageRef = vPageRefs.size();
        Put(d, dCursor);
        // A band that is not kept ends the hold; the first kept one starts it and further ones
        // extend it. The heading index is the current count because Run adds a heading after its
        // bands, so a group's own heading is covered.
        if (!Keeps(b, row))
            hold.bOn = false;
        else if (!hold.bOn)
            hold = Hold{true, iOp, dCursor, doc.vHeadings.size(), iPageRef};
        dCursor += d.dHeight;
    }

    void Place(Band::Kind kind, int iGroup, const Row& row)
    {
        for (const Band* b : l.Bands(kind, iGroup))
            PlaceBand(*b, row);
    }

    // An area's bands, then the rows of its sub-reports that join the row.
    void PlaceArea(Band::Kind kind, int iGroup, const Row& row)
    {
        Place(kind, iGroup, row);
        // These are the codes of kAreas in the layout parser. The report footer is the one other
        // kind Run passes, so it takes the last branch.
        const int iArea = kind == Band::Kind::GroupHeader ? 3
                          : kind == Band::Kind::Details   ? 4
                          : kind == Band::Kind::GroupFooter ? 5
                                                          : 8;
        for (const QLXCrpeSubReport& s : l.vSubReports) {
            // For group headers and footers the sub-report must follow this very group; details
            // and report footer have no group to match.
            if (s.iArea != iArea || ((iArea == 3 || iArea == 5) && s.iBandGroup != iGroup))
                continue;
            auto it = in.subReports.find(s.sName);
            const std::vector<const Band*> vBands = l.Bands(Band::Kind::SubDetails, 0, s.sName);
            // A sub-report without rows supplied or without a SubDetails band prints nothing.
            if (it == in.subReports.end() || it->second == nullptr || vBands.empty())
                continue;
            const QLXCrpeTable& t = *it->second;
            const QLXCrpeValue* pParent = Named(row, s.sParent);
            const int iLink = t.Field(s.sLink);
            // In the report footer a sub-report prints all its rows without a join, so it needs
            // neither parent value nor link field. Elsewhere an empty parent value joins nothing,
            // not even empty links.
            if (iArea != 8 && (pParent == nullptr || pParent->kind == QLXCrpeValue::Kind::Empty || iLink < 0))
                continue;
            // The whole sub-report table is scanned for each parent row, and matches print in
            // table order.
            for (const std::vector<QLXCrpeValue>& r : t.vRows) {
                if (iArea != 8) {
                    const QLXCrpeValue* v = static_cast<size_t>(iLink) < r.size() ? &r[static_cast<size_t>(iLink)] : nullptr;
                    if (v == nullptr || v->kind == QLXCrpeValue::Kind::Empty || v->Text() != pParent->Text())
                        continue;
                }
                // The band gets the sub-report's own row, so its fields come from that table; the
                // parent row's are out of reach, parameters are not.
                for (const Band* b : vBands)
                    PlaceBand(*b, Row{&t, &r});
            }
        }
    }

    void ResolvePageRefs()
    {
        const std::string sPages = std::to_string(doc.vPages.size());
        for (const PageRef& r : vPageRefs) {
            QLXCrpeOp& op = doc.vPages[r.iPage].vOps[r.iOp];
            // Pages are stored from 0 and printed from 1: on the third of five pages, "{Page} of
            // {Pages}" becomes "3 of 5".
            ReplaceAll(op.sText, "{Page}", std::to_string(r.iPage + 1));
            ReplaceAll(op.sText, "{Pages}", sPages);
            // The numbers differ in width from the placeholders, so a centred or right-aligned
            // text is placed anew.
            op.x = AlignedX(*r.pItem, op);
        }
    }

    // Indexes and not pointers to operations, since the vectors of pages and operations grow. The
    // item is in the layout, which does not change.
    struct PageRef {
        size_t iPage;
        size_t iOp;
        const Item* pItem;
    };

    // The bands at the end of the page that wait for the band after them.
    struct Hold {
        // The other members have a meaning only while this is true.
        bool bOn = false;
        size_t iOp = 0;
        double dTop = 0;
        // The first heading, and below it the first page reference, that moves along with the held
        // bands.
        size_t iHeading = 0;
        size_t iPageRef = 0;
    };

    const QLXCrpeInput& in;
    const QLXCrpeLayout& l;
    // The band being placed, and the page header or footer drawn while it waits for a new page.
    Drawn drawn;
    Drawn furniture;
    Hold hold;
    // The first text a group's heading draws names it in the preview's group tree.
    bool bLabel = false;
    std::string sLabel;
    QLXCrpeDocument doc;
    std::vector<PageRef> vPageRefs;
    // Points from the page's top left, y growing downwards. dCursor is where the next band goes;
    // the body lies between dPageBodyTop and dFooterTop.
    double dLeft = 0, dWidth = 0, dTop = 0, dFooterTop = 0, dCursor = 0, dPageBodyTop = 0;
    int iFirstBandPage = -1;
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // The first heading that still waits for a band to show its page; kNone when none waits.
    size_t iPendingHeading = kNone;
};

} // namespace

// Without a layout the document comes back with no pages. With one, a missing or empty main table
// still gives at least one page, with the page and report bands and no groups or details.
QLXCrpeDocument QLXCrpePagesWrite(const QLXCrpeInput& rInput)
{
    if (rInput.pLayout == nullptr)
        return QLXCrpeDocument();
    return Writer(rInput).Run();
}
