// The RTF writer of the print-engine stand-in: the pages' text runs as
// paragraphs, one a line, placed by tab stops and exact line spacing, rules
// as bottom borders, shaded boxes as paragraph shading, each page from a
// page break.  Text in code page 1252, any other character as a Unicode escape.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpePages.h"
#include "platform/crpe/QLXCrpeText.h"

namespace {

// Points to twips, twenty to the point, rounded to the nearest so that sizes do not all drift
// downwards: 10.03 points gives 200.6 and so 201, where a plain cast would give 200.
int Twips(double d)
{
    return static_cast<int>(std::lround(d * 20.0));
}

// A character the code page has as its byte; any other as \uN? (N the
// signed 16-bit code unit, '?' for readers without Unicode), a character
// beyond the basic plane as its two surrogates.
void Escaped(std::string& r, const std::string& s)
{
    char a[24];
    // The loop header has no step: an ASCII byte moves i on by itself, and for the rest
    // QLXCrpeNext has to move it past the whole character.
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            if (b == '\\' || b == '{' || b == '}') {
                r += '\\';
                r += static_cast<char>(b);
            } else if (b < 32) {
                // A raw line break would be dropped by an RTF reader and a tab would jump to a tab
                // stop, so control characters become spaces.
                r += ' ';
            } else {
                r += static_cast<char>(b);
            }
            continue;
        }
        const char32_t c = QLXCrpeNext(s, i);
        if (const int w = QLXCrpeWinAnsiByte(c); w >= 0x80) {
            std::snprintf(a, sizeof(a), "\\'%02x", static_cast<unsigned>(w));
            r += a;
        } else if (c >= 0x10000) {
            std::snprintf(a, sizeof(a), "\\u%d?\\u%d?", static_cast<int>(0xD800 + ((c - 0x10000) >> 10)) - 65536,
                          static_cast<int>(0xDC00 + ((c - 0x10000) & 0x3FF)) - 65536);
            r += a;
        } else {
            // U+4E2D stays 20013, while U+FF21 (65313) turns into -223 through the cast to short.
            std::snprintf(a, sizeof(a), "\\u%d?", static_cast<int>(static_cast<short>(static_cast<unsigned short>(c))));
            r += a;
        }
    }
}

// One paragraph: the text runs of a baseline, or a rule.
struct Line {
    double dTop = 0;
    double dHeight = 0;
    // Points into the page's own list of operations, so a Line may not outlive one turn of the
    // page loop.
    std::vector<const QLXCrpeOp*> vRuns;
    const QLXCrpeOp* pRule = nullptr;
};

} // namespace

std::string QLXCrpeRtf(const QLXCrpeDocument& rDoc)
{
    // The grays of the shaded boxes, as colours 1 up.
    std::map<int, int> grays;
    // The colour table stands before the text, so the grays of the whole document are gathered
    // first. Rounding makes 0.85 the key 217, and equal grays share one entry.
    for (const QLXCrpePage& p : rDoc.vPages)
        for (const QLXCrpeOp& op : p.vOps)
            if (op.kind == QLXCrpeOp::Kind::Box && op.dGray >= 0)
                grays.emplace(static_cast<int>(std::lround(op.dGray * 255)), 0);
    std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                    "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fmodern\\fcharset0 Courier New;}}\n{\\colortbl;";
    int iColour = 1;
    for (auto& g : grays) {
        g.second = iColour++;
        r += "\\red" + std::to_string(g.first) + "\\green" + std::to_string(g.first) + "\\blue" +
             std::to_string(g.first) + ";";
    }
    r += "}\n";
    const int iLeft = Twips(rDoc.dMarginLeft);
    const int iTop = Twips(rDoc.dMarginTop);
    r += "\\paperw" + std::to_string(Twips(rDoc.dWidth)) + "\\paperh" + std::to_string(Twips(rDoc.dHeight)) +
         "\\margl" + std::to_string(iLeft) + "\\margr" + std::to_string(iLeft) + "\\margt" + std::to_string(iTop) +
         "\\margb360\\sectd\n";
    for (size_t iPage = 0; iPage < rDoc.vPages.size(); ++iPage) {
        // vBoxes, vTexts and vLines hold pointers into this list, so it must stay unchanged until
        // the page is written.
        const std::vector<QLXCrpeOp> vOps = QLXCrpeUnpitched(rDoc.vPages[iPage]);
        std::vector<Line> vLines;
        std::vector<const QLXCrpeOp*> vBoxes;
        std::vector<const QLXCrpeOp*> vTexts;
        for (const QLXCrpeOp& op : vOps) {
            if (op.kind == QLXCrpeOp::Kind::Box && op.dGray >= 0)
                vBoxes.push_back(&op);
            else if (op.kind == QLXCrpeOp::Kind::Text)
                vTexts.push_back(&op);
            else if (op.kind == QLXCrpeOp::Kind::Rule) {
                Line l;
                l.dTop = op.y;
                l.dHeight = std::max(1.0, op.h);
                l.pRule = &op;
                vLines.push_back(l);
            }
        }
        // Baselines that round to the same half point are ordered by x, others by y.
        std::stable_sort(vTexts.begin(), vTexts.end(), [](const QLXCrpeOp* a, const QLXCrpeOp* b) {
            return std::lround(a->y * 2) != std::lround(b->y * 2) ? a->y < b->y : a->x < b->x;
        });
        for (const QLXCrpeOp* p : vTexts) {
            Line* pLine = nullptr;
            // A text joins a line whose first run lies within one point of its baseline; a rule is
            // passed over because it has no runs.
            for (Line& l : vLines)
                if (l.pRule == nullptr && std::fabs(l.vRuns.front()->y - p->y) < 1.0)
                    pLine = &l;
            if (pLine == nullptr) {
                vLines.emplace_back();
                pLine = &vLines.back();
            }
            pLine->vRuns.push_back(p);
        }
        for (Line& l : vLines) {
            if (l.pRule != nullptr)
                continue;
            double dSize = 0;
            for (const QLXCrpeOp* p : l.vRuns)
                dSize = std::max(dSize, p->dSize);
            // The tallest run decides the paragraph's top and height, so smaller runs beside it
            // cannot make the line too low.
            l.dTop = l.vRuns.front()->y - QLXCrpeBaseline(dSize);
            l.dHeight = QLXCrpeLineHeight(dSize);
            std::stable_sort(l.vRuns.begin(), l.vRuns.end(),
                             [](const QLXCrpeOp* a, const QLXCrpeOp* b) { return a->x < b->x; });
        }
        std::stable_sort(vLines.begin(), vLines.end(), [](const Line& a, const Line& b) { return a.dTop < b.dTop; });
        double dBottom = rDoc.dMarginTop;
        bool bFirst = true;
        for (const Line& l : vLines) {
            r += "\\pard\\plain";
            if (bFirst && iPage > 0)
                r += "\\pagebb";
            bFirst = false;
            // A line at 100 after a bottom at 88 gets 12 points, \sb240. Overlapping lines would
            // give a negative gap and get 0.
            const int iGap = std::max(0, Twips(l.dTop - dBottom));
            // A negative \sl is an exact height in RTF; a positive one would let the reader
            // stretch the line.
            r += "\\sb" + std::to_string(iGap) + "\\sa0\\sl-" + std::to_string(std::max(20, Twips(l.dHeight))) +
                 "\\slmult0";
            dBottom = std::max(dBottom, l.dTop + l.dHeight);
            if (l.pRule != nullptr) {
                r += "\\brdrb\\brdrs\\brdrw" + std::to_string(std::max(2, Twips(l.pRule->h))) + "\\brsp0\\fs2\\par\n";
                continue;
            }
            for (const QLXCrpeOp* b : vBoxes)
                if (b->y <= l.vRuns.front()->y && l.vRuns.front()->y <= b->y + b->h) {
                    r += "\\cbpat" + std::to_string(grays[static_cast<int>(std::lround(b->dGray * 255))]);
                    break;
                }
            std::vector<int> vTabs;
            for (const QLXCrpeOp* p : l.vRuns) {
                // Tab stops count from the left margin. A run at most 10 twips from it, or not
                // beyond the entry before, is marked -1 and follows without a tab.
                const int t = Twips(p->x) - iLeft;
                vTabs.push_back(t > 10 && (vTabs.empty() || t > vTabs.back()) ? t : -1);
            }
            for (int t : vTabs)
                if (t > 0)
                    r += "\\tx" + std::to_string(t);
            r += ' ';
            for (size_t i = 0; i < l.vRuns.size(); ++i) {
                const QLXCrpeOp& op = *l.vRuns[i];
                if (vTabs[i] > 0)
                    r += "\\tab";
                else if (i > 0)
                    r += ' ';
                // Font number 6 is family 1 with bit 2 set, Times New Roman italic; \fs counts
                // half points, so 9.5 becomes 19.
                r += "{\\f" + std::to_string(op.iFont / 4) + "\\fs" + std::to_string(std::lround(op.dSize * 2));
                if (op.iFont & 1)
                    r += "\\b";
                if (op.iFont & 2)
                    r += "\\i";
                r += ' ';
                Escaped(r, op.sText);
                r += '}';
            }
            r += "\\par\n";
        }
        // A page without lines still needs a paragraph, or its page break would be lost and later
        // pages would move up.
        if (vLines.empty())
            r += std::string("\\pard\\plain") + (iPage > 0 ? "\\pagebb" : "") + "\\par\n";
    }
    r += "}\n";
    return r;
}
