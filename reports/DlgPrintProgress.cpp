// The progress reports, the summary and the two segment reports.
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrint.h"
#include "reports/DlgPrintRows.h"
#include "reports/ReportClasses.h"
#include "reports/TaskSummary.h"

// ---- what the builders share

void lumtrakTaskCells(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask, QLXCDORow& rRow)
{
    lumtrakTaskCellsAdd(lumtrakTaskCellTexts(rCourse, rTask), rRow);
}

// Adds four cells by position, so a record set that takes them must declare its type, no-children,
// number and description fields together and in this order, as ExecuteSegmentation does.
void lumtrakTaskCellsAdd(const LUMTaskCellTexts& r, QLXCDORow& rRow)
{
    rRow.Add(r.pType);
    rRow.Add(r.bNoChildren);
    rRow.Add(r.tNumber.c_str());
    rRow.Add(r.tDescription.c_str());
}

// Decides which text goes to the number cell and which to the description. Under numbering 1 or 2
// only a category has its number joined to its description; under the others a heading does too,
// and its number cell stays empty. A plain task 12 then gets "  12." from the four-wide format.
LUMTaskCellTexts lumtrakTaskCellTexts(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    LUMTaskCellTexts r;
    const uint8_t eNumbering = rCourse.hdr.Course.eTaskNumbering;
    const bool bCategory = rTask.IsCategory();
    // The category test comes first, so a task that is both category and heading is typed "C".
    r.pType = bCategory ? L"C" : rTask.IsHeading() ? L"H" : L"T";
    r.bNoChildren = rTask.NoChildren();
    std::wstring& tNumber = r.tNumber;
    std::wstring& tDescription = r.tDescription;
    if (eNumbering == 1 || eNumbering == 2) {
        if (bCategory) {
            tDescription = rTask.NumberAndDescription(eNumbering);
        } else {
            tNumber = rTask.tNumberText;
            tDescription = rTask.Description();
        }
    } else if (bCategory || rTask.IsHeading()) {
        tDescription = rTask.NumberAndDescription(eNumbering);
    } else {
        tNumber = QLXStringFormatW(16, L"%4d.", static_cast<int>(rTask.Number()));
        tDescription = rTask.Description();
    }
    return r;
}

const wchar_t* lumtrakAttendanceText(uint32_t eAttend)
{
    // One buffer serves all calls: the pointer returned is good only until the next call, which
    // overwrites the text, so a caller that needs two texts copies the first. At most 255
    // characters are kept, which leaves room for the closing zero.
    static wchar_t aText[256];
    const std::wstring t = LUMTRAKStudent::AttendanceToString(eAttend);
    const size_t n = std::min<size_t>(t.size(), 255);
    t.copy(aText, n);
    aText[n] = 0;
    return aText;
}

uint32_t lumtrakAssessValue(const LUMTRAKStudent& rStudent, const LUMTRAKTask& rTask)
{
    // A task without an assessment and one whose stored value is 0 both give 0; callers can't tell
    // them apart, and CellString prints dashes for either.
    const LUMTRAKAssess* p = rStudent.Assess(rTask.Id());
    return p != nullptr ? p->Value() : 0;
}

// Holds the course's task parent links for a scope: set here, cleared by the destructor, also when
// a builder leaves by an exception. Guards on the same course don't count each other, so the end
// of an inner one would clear the links under the outer one.
LUMTaskParents::LUMTaskParents(LUMTRAKCourse& rCourseIn) : rCourse(rCourseIn)
{
    rCourse.AssignParentsTask();
}

LUMTaskParents::~LUMTaskParents()
{
    rCourse.AssignParentsTaskNull();
}

LUMProgressClose::~LUMProgressClose()
{
    // A destructor that lets an exception out ends the program, and this one also runs while
    // another exception is unwinding a builder. So a failure to close the progress display is only
    // logged.
    try {
        QLXProgressDone();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMProgressClose::~LUMProgressClose()"), TEXT("Uncaught exception")));
    }
}

namespace {

// Nine strings, one character of each per column, so that every task number
// reads downwards over nine lines.
void TitleStrings(const LUMTRAKCourse& rCourse, const std::vector<int32_t>& vColumns, std::wstring (&aTitles)[9])
{
    const uint8_t e = rCourse.hdr.Course.eTaskNumbering;
    const bool bOutline = e == 1 || e == 2;
    for (int32_t iColumn : vColumns) {
        std::wstring t;
        if (bOutline) {
            if (iColumn >= 0)
                t = rCourse.vTasks[static_cast<size_t>(iColumn)]->tNumberText;
            // Each column must give exactly nine characters, as the loop below reads t[0] to t[8].
            // A gap leaves t empty here and so becomes nine blanks, which keeps the later columns
            // in line.
            if (t.size() < 9)
                t.append(9 - t.size(), L' ');
        } else {
            t = iColumn >= 0 ? QLXStringFormatW(16, L"%3d",
                                                static_cast<int>(rCourse.vTasks[static_cast<size_t>(iColumn)]->Number()))
                             : std::wstring(L"   ");
            t = t.substr(0, 3) + std::wstring(6, L' ');
        }
        for (size_t k = 0; k < 9; k++)
            aTitles[k] += t[k];
    }
}

std::wstring Slice(const std::wstring& t, size_t iFrom, size_t iCount)
{
    // substr throws when its start lies past the end, so such a start gives an empty string
    // instead. A slice that begins inside the text but runs over its end is just shorter.
    return iFrom < t.size() ? t.substr(iFrom, iCount) : std::wstring();
}

// A value's cell, made once for each value and kind a report prints.
class CellTexts {
public:
    explicit CellTexts(size_t iWidth) : iCellWidth(iWidth) {}

    const std::wstring& Of(uint32_t v, bool bGraded)
    {
        // Graded and plain texts need separate maps because the same value prints differently: in
        // a cell of four, 85 is " 85%" graded and "  85" plain. The reference returned stays good
        // while later values are added, since an unordered_map does not move its elements.
        auto [it, bNew] = (bGraded ? graded : plain).try_emplace(v);
        if (bNew) {
            it->second = bGraded ? QLXStringFormatW(32, L"%*d%%", static_cast<int>(iCellWidth) - 1, static_cast<int>(v))
                                 : QLXStringFormatW(32, L"%*d", static_cast<int>(iCellWidth), static_cast<int>(v));
            // Every cell must be exactly iCellWidth long, because the finished string is cut into
            // pages by character position. In a cell of four a graded 100 fits as "100%", but 1000
            // would take five characters and becomes "****".
            if (it->second.size() > iCellWidth)
                it->second.assign(iCellWidth, L'*');
        }
        return it->second;
    }

private:
    size_t iCellWidth;
    std::unordered_map<uint32_t, std::wstring> graded;
    std::unordered_map<uint32_t, std::wstring> plain;
};

// One student's cells: blanks for a gap, dashes for no assessment, the value
// right-aligned (a percent sign after a graded one), or stars when the value
// does not fit its cell.
std::wstring CellString(const LUMTRAKCourse& rCourse, const LUMTRAKStudent& rStudent,
                        const std::vector<int32_t>& vColumns, size_t iCellWidth, StudentCount& rCount,
                        CellTexts& rTexts)
{
    std::wstring t;
    t.reserve(vColumns.size() * iCellWidth);
    for (int32_t iColumn : vColumns) {
        if (iColumn < 0) {
            t.append(iCellWidth, L' ');
            continue;
        }
        const LUMTRAKTask& rTask = *rCourse.vTasks[static_cast<size_t>(iColumn)];
        const uint32_t v = lumtrakAssessValue(rStudent, rTask);
        if (v == 0) {
            t.append(iCellWidth, L'-');
            continue;
        }
        t += rTexts.Of(v, rTask.IsGraded());
        // Counts only tasks that have a value for this student, so gaps and dashes add nothing to
        // the count handed to the report.
        rCount.Add(rTask);
    }
    return t;
}

std::wstring MaskedId(const std::wstring& tId)
{
    // Returning short ids whole also keeps size() - 2 from wrapping below zero. Longer ones show
    // their last two characters: "12345" becomes "***45".
    if (tId.size() <= 2)
        return tId;
    return std::wstring(tId.size() - 2, L'*') + tId.substr(tId.size() - 2);
}

// Builds one row for each active student and page of columns, then runs one of four reports,
// chosen by names and by grading. Both name variants get the same record set, with the full name
// in Name and the masked id in Id; only the report class differs.
void ExecuteProgress1(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                      const std::vector<LUMTRAKSeg*>* pSegments, bool bNames)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteProgress1()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    const LUMTaskParents parents(c);
    StudentCount count;
    auto pSet = std::make_unique<QLXCDORecordSet>();
    const bool bGraded = DlgPrint::ColumnTasksGraded(c, pSegments);
    const size_t iPerPage = bGraded ? 20 : 40;
    // Width 1 is used only when no column is graded, so a percent cell is made only at width 4.
    // The choice and the columns come from the same selection, which is why both calls take the
    // same pSegments.
    const size_t iCellWidth = bGraded ? 4 : 1;
    pSet->Reset();
    // The rows below are filled by position, so the order of these fields must match the order of
    // the row.Add calls: name, id, cells, shade, page, then the nine titles.
    pSet->FieldAdd(TEXT("Name"), TEXT(""));
    pSet->FieldAdd(TEXT("Id"), TEXT(""));
    pSet->FieldAdd(TEXT("Assess"), TEXT(""));
    pSet->FieldAdd(TEXT("BackColor"), 0L);
    pSet->FieldAdd(TEXT("LogPage"), 0L);
    for (int k = 0; k < 9; k++)
        pSet->FieldAdd(QLXStringFormat(16, TEXT("Title%d"), k).c_str(), TEXT(""));
    std::vector<int32_t> vColumns;
    DlgPrint::ColumnTasks(c, vColumns, pSegments);
    std::wstring aTitles[9];
    TitleStrings(c, vColumns, aTitles);
    // Every student's rows carry the same titles, page by page.
    std::vector<std::array<std::wstring, 9>> vPageTitles;
    // Titles hold one character per column whatever the cell width, so they are cut by column
    // count alone. 45 columns at 20 a page give slices starting at 0, 20 and 40, the last one 5
    // long.
    for (size_t p = 0; p < vColumns.size(); p += iPerPage) {
        vPageTitles.emplace_back();
        for (size_t k = 0; k < 9; k++)
            vPageTitles.back()[k] = Slice(aTitles[k], p, iPerPage);
    }
    CellTexts texts(iCellWidth);
    {
        const LUMProgressClose progress;
        QLXProgressTitle(bNames ? TEXT("Generate Progress Report With Names ...")
                                : TEXT("Generate Progress Report Without Names ..."));
        QLXCDORow row;
        const int iStudents = static_cast<int>(c.vStudents.size());
        for (size_t i = 0; i < c.vStudents.size(); i++) {
            const LUMTRAKStudent& s = *c.vStudents[i];
            if (s.d.bInactive)
                continue;
            const std::wstring tName = s.d.tName.Get();
            const std::wstring tId = s.d.tId.Get();
            QLXProgress(static_cast<int>(i), iStudents, TEXT("%s %s"), tId.c_str(), tName.c_str());
            const std::wstring tCells = CellString(c, s, vColumns, iCellWidth, count, texts);
            const std::wstring tMasked = MaskedId(tId);
            // Cells take iCellWidth characters per column, so the cut is scaled: on the second
            // graded page p is 20, and the slice starts at character 80 and runs for 80. With no
            // columns at all the loop adds no row, and the report is run on an empty set.
            for (size_t p = 0; p < vColumns.size(); p += iPerPage) {
                row.Clear();
                row.Add(tName.c_str());
                row.Add(tMasked.c_str());
                row.Add(Slice(tCells, p * iCellWidth, iPerPage * iCellWidth).c_str());
                // The shade comes from the student's index, so all pages of one student share it.
                // The page number after it counts from 1: p = 40 with 20 columns a page gives 3.
                row.Add(static_cast<long>(i & 1));
                row.Add(static_cast<long>(p / iPerPage + 1));
                for (const std::wstring& t : vPageTitles[p / iPerPage])
                    row.Add(t.c_str());
                pSet->Add(row);
            }
        }
    }
    LUMReport* pReport;
    // The two classes of a conditional have no common type of their own, so one side is cast to
    // the base that both share.
    if (bNames)
        pReport = bGraded ? static_cast<LUMReport*>(new ReportProgressGrade(pCourse, pSet.get(), pOutput, &count))
                          : new ReportProgress(pCourse, pSet.get(), pOutput, &count);
    else
        pReport = bGraded ? static_cast<LUMReport*>(
                                new ReportProgressGradeWithoutNames(pCourse, pSet.get(), pOutput, &count))
                          : new ReportProgressWithoutNames(pCourse, pSet.get(), pOutput, &count);
    // Given up only after the report exists: if its allocation or constructor throws, the
    // unique_ptr still deletes the set. From here on this function no longer does.
    pSet.release();
    DlgPrint::Run(pReport, kLocation, pCancelled);
}

} // namespace

// ---- the progress reports

void DlgPrint::ColumnTasks1(const LUMTRAKCourse& rCourse, std::vector<int32_t>& vColumns, const LUMTRAKSeg* pSeg)
{
    // Collects the indexes of runs of passing tasks, with one -1 after a run however many failing
    // tasks follow it. If tasks 1, 2 and 4 of five pass, the result is 1, 2, -1, 4: failing tasks
    // at the start leave no gap, and a run that reaches the end of the list gets none after it.
    const auto& v = rCourse.vTasks;
    const auto passes = [&](size_t i) {
        return v[i]->IsAssessable(rCourse) && (pSeg == nullptr || pSeg->IsTaskAssessed(*v[i]));
    };
    size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && !passes(i))
            i++;
        if (i >= v.size())
            break;
        while (i < v.size() && passes(i))
            vColumns.push_back(static_cast<int32_t>(i++));
        if (i < v.size())
            vColumns.push_back(-1);
    }
}

void DlgPrint::ColumnTasks(LUMTRAKCourse& rCourse, std::vector<int32_t>& vColumns,
                           const std::vector<LUMTRAKSeg*>* pSegments)
{
    // Sets the parent links and leaves them set; the builders here hold a LUMTaskParents that
    // clears them. Columns are appended to whatever vColumns holds. A null pSegments takes all
    // assessable tasks, while an empty list gives no columns. A task assessed in two of the
    // segments gets a column for each.
    rCourse.AssignParentsTask();
    if (pSegments == nullptr) {
        ColumnTasks1(rCourse, vColumns, nullptr);
        return;
    }
    for (const LUMTRAKSeg* pSeg : *pSegments)
        ColumnTasks1(rCourse, vColumns, pSeg);
}

bool DlgPrint::ColumnTasksGraded(LUMTRAKCourse& rCourse, const std::vector<LUMTRAKSeg*>* pSegments)
{
    std::vector<int32_t> v;
    ColumnTasks(rCourse, v, pSegments);
    // One graded task is enough to make the whole report graded. The test for a gap must come
    // first, since -1 cast to size_t would index far outside vTasks.
    return std::any_of(v.begin(), v.end(), [&](int32_t i) {
        return i >= 0 && rCourse.vTasks[static_cast<size_t>(i)]->IsGraded();
    });
}

void DlgPrint::ExecuteProgress(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                               const std::vector<LUMTRAKSeg*>* pSegments)
{
    ExecuteProgress1(pCourse, pOutput, pCancelled, pSegments, true);
}

void DlgPrint::ExecuteProgressWithoutNames(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                           const std::vector<LUMTRAKSeg*>* pSegments)
{
    ExecuteProgress1(pCourse, pOutput, pCancelled, pSegments, false);
}

// ---- the summary

void DlgPrint::ExecuteSummary(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                              const std::vector<LUMTRAKSeg*>* pSegments)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteSummary()");
    static constexpr size_t kPerPage = 40;
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    const LUMTaskParents parents(c);
    StudentCount count;
    TaskSummary overall;
    // Columns are laid out once for the whole course and cut into pages of 40 further down. Each
    // page then repeats the same set of rows: one per level, and four of statistics when a column
    // is graded.
    std::vector<int32_t> vColumns;
    ColumnTasks(c, vColumns, pSegments);
    const bool bGraded = ColumnTasksGraded(c, pSegments);
    std::wstring aTitles[9];
    TitleStrings(c, vColumns, aTitles);
    auto pSet = std::make_unique<QLXCDORecordSet>();
    pSet->Reset();
    // Field order again follows the row order: rowStart fills Id to Total, the loops fill A01 to
    // A40, and rowEnd fills ContentSet.
    pSet->FieldAdd(TEXT("Id"), TEXT(""));
    pSet->FieldAdd(TEXT("Assess"), TEXT(""));
    for (int k = 0; k < 9; k++)
        pSet->FieldAdd(QLXStringFormat(16, TEXT("Title%d"), k).c_str(), TEXT(""));
    pSet->FieldAdd(TEXT("Total"), TEXT(""));
    for (size_t k = 1; k <= kPerPage; k++)
        pSet->FieldAdd(QLXStringFormat(16, TEXT("A%02d"), static_cast<int>(k)).c_str(), TEXT(""));
    pSet->FieldAdd(TEXT("ContentSet"), TEXT(""));

    std::vector<TaskSummary> vSummaries;
    vSummaries.reserve(vColumns.size());
    for (int32_t iColumn : vColumns) {
        if (iColumn < 0) {
            // A gap gets a summary of its own without a task, so that vSummaries[i] belongs to
            // vColumns[i] throughout.
            vSummaries.emplace_back(nullptr);
            continue;
        }
        const LUMTRAKTask& rTask = *c.vTasks[static_cast<size_t>(iColumn)];
        vSummaries.emplace_back(&rTask);
        count.Add(rTask);
        for (const LUMTRAKStudent* pStudent : c.vStudents) {
            if (pStudent->d.bInactive)
                continue;
            const LUMTRAKAssess* p = pStudent->Assess(rTask.Id());
            // A missing assessment goes in as 0, so every active student is passed to the summary
            // for each task. The same value goes to overall, so a task that has columns in two
            // segments is taken into the totals twice.
            const uint32_t v = p != nullptr ? p->Value() : 0;
            vSummaries.back().Assess(v, rTask);
            overall.Assess(v, rTask);
        }
    }

    const std::wstring tId = c.hdr.Course.tId.Get();
    const uint32_t uLevels = c.AcademicLevelCount();
    {
        QLXCDORow row;
        const auto rowStart = [&](const wchar_t* pAssess, size_t p, const std::wstring& tTotal) {
            row.Clear();
            row.Add(tId.c_str());
            row.Add(pAssess);
            for (const std::wstring& t : aTitles)
                row.Add(Slice(t, p, kPerPage).c_str());
            row.Add(tTotal.c_str());
        };
        // Closes the row that rowStart opened; between the two calls exactly kPerPage cells must
        // be added, or ContentSet lands in the wrong field. The page number is text padded to
        // three: p = 40 gives "  2".
        const auto rowEnd = [&](size_t p) {
            row.Add(QLXStringFormat(16, TEXT("%3d"), static_cast<int>(p / kPerPage + 1)).c_str());
            pSet->Add(row);
        };
        for (size_t p = 0; p < vColumns.size(); p += kPerPage) {
            // Runs from the highest level down to 0: with four levels the body sees 4, 3, 2, 1 and
            // 0. The decrement sits in the test because b is unsigned, and a test for b >= 0 would
            // hold forever.
            for (uint32_t b = uLevels + 1; b-- > 0;) {
                const wchar_t* pLegend = TaskSummary::Legend(b, count);
                rowStart(pLegend, p, QLXStringFormatW(16, L"%d", static_cast<int>(overall.AssessTotal(b))));
                for (size_t k = 0; k < kPerPage; k++) {
                    std::wstring t;
                    // The last page is seldom full: with 45 columns it has 5 used cells, and the
                    // other 35 are added empty to keep the row complete. A count of 0 is left
                    // blank too.
                    if (p + k < vColumns.size()) {
                        const uint32_t n = vSummaries[p + k].AssessTotal(b);
                        if (n != 0)
                            t = QLXStringFormatW(16, L"%d", static_cast<int>(n));
                    }
                    row.Add(t.c_str());
                }
                rowEnd(p);
            }
            if (!bGraded)
                continue;
            for (int iStat = 0; iStat < 4; iStat++) {
                static const wchar_t* const kNames[] = {L"Avg", L"Std Dev", L"Avg NZ", L"Std Dev NZ"};
                // The statistics have no overall figure, so the Total cell is filled with an empty
                // text to hold its place.
                rowStart(kNames[iStat], p, std::wstring());
                for (size_t k = 0; k < kPerPage; k++) {
                    std::wstring t;
                    // The bounds test must stay ahead of IsGraded, which reads the summary. Plain
                    // columns on a graded report stay blank in these four rows.
                    if (p + k < vColumns.size() && vSummaries[p + k].IsGraded()) {
                        const TaskSummary& s = vSummaries[p + k];
                        const bool bNonZero = iStat >= 2;
                        // A statistic over no values is left blank. The first two rows look at all
                        // values and the last two only at the nonzero ones, so a column can show
                        // an Avg and no Avg NZ.
                        if ((bNonZero ? s.CountNonZero() : s.Count()) != 0) {
                            switch (iStat) {
                            case 0: t = QLXStringFormatW(16, L"%d", s.Mean()); break;
                            case 1: t = QLXStringFormatW(32, L"%.0f", s.Deviation()); break;
                            case 2: t = QLXStringFormatW(16, L"%d", s.MeanNonZero()); break;
                            default: t = QLXStringFormatW(32, L"%.0f", s.DeviationNonZero()); break;
                            }
                        }
                    }
                    row.Add(t.c_str());
                }
                rowEnd(p);
            }
        }
    }
    auto* pReport = new ReportSummary(pCourse, pSet.get(), pOutput, &count);
    pSet.release();
    Run(pReport, kLocation, pCancelled);
}

// ---- the segment reports

namespace {

std::vector<LUMTRAKSeg*> SegmentsOrAll(const LUMTRAKCourse& rCourse, const std::vector<LUMTRAKSeg*>* pSegments)
{
    // Null means all of the course's segments; an empty list stays empty. Only the pointers are
    // copied, the segments stay the course's.
    if (pSegments != nullptr)
        return *pSegments;
    return std::vector<LUMTRAKSeg*>(rCourse.vSegs.begin(), rCourse.vSegs.end());
}

// Both segment reports give the first 14 segments of the list fields of their own, Seg00 to Seg13,
// and join the rest into the overflow text. Changing it changes the field names the record sets
// offer.
constexpr size_t kNamedSegments = 14;

} // namespace

void DlgPrint::ExecuteSegmentation(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                   const std::vector<LUMTRAKSeg*>* pSegments)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteSegmentation()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    const LUMTaskParents parents(c);
    const std::vector<LUMTRAKSeg*> vSegs = SegmentsOrAll(c, pSegments);
    auto pSet = std::make_unique<QLXCDORecordSet>();
    pSet->Reset();
    pSet->FieldAdd(TEXT("Type"), TEXT(""));
    pSet->FieldAdd(TEXT("NoChildren"), false);
    pSet->FieldAdd(TEXT("TaskItemNumber"), TEXT(""));
    pSet->FieldAdd(TEXT("Description"), TEXT(""));
    pSet->FieldAdd(TEXT("BackColor"), 0L);
    pSet->FieldAdd(TEXT("SegInclCount"), 0L);
    for (size_t k = 0; k < kNamedSegments; k++)
        pSet->FieldAdd(QLXStringFormat(16, TEXT("Seg%02d"), static_cast<int>(k)).c_str(), TEXT(""));
    pSet->FieldAdd(TEXT("SegOverflow"), TEXT(""));
    {
        QLXCDORow row;
        long iStripe = 0;
        for (const LUMTRAKTask* pTask : c.vTasks) {
            const LUMTRAKTask& t = *pTask;
            // A category gets two rows: this one, typed "C" but with empty texts, and then its own
            // below. The loop runs to k <= kNamedSegments to fill 15 cells, the 14 segments and
            // the overflow.
            if (t.IsCategory()) {
                row.Clear();
                row.Add(TEXT("C"));
                row.Add(false);
                row.Add(TEXT(""));
                row.Add(TEXT(""));
                row.Add(0L);
                row.Add(1L);
                for (size_t k = 0; k <= kNamedSegments; k++)
                    row.Add(TEXT(""));
                pSet->Add(row);
            }
            row.Clear();
            lumtrakTaskCells(c, t, row);
            // The stripe starts again at each category, so the first task under it has 0, the next
            // 1, then 0 again.
            if (t.IsCategory()) {
                row.Add(0L);
                iStripe = 0;
            } else {
                row.Add(iStripe);
                iStripe = 1 - iStripe;
            }
            long iIncluding = 0;
            // Counts over all the course's segments, not just the chosen ones, so the count can be
            // higher than the number of segments the row shows.
            for (const LUMTRAKSeg* pSeg : c.vSegs)
                if (pSeg->IsTaskAssessed(t))
                    iIncluding++;
            row.Add(iIncluding);
            for (size_t k = 0; k < kNamedSegments; k++) {
                std::wstring s;
                // With fewer than 14 segments the size test fails first, and the unused cells are
                // added empty.
                if (k < vSegs.size() && vSegs[k]->IsTaskAssessed(t))
                    s = QLXStringFormatW(16, L"%u", vSegs[k]->d.uNumber);
                row.Add(s.c_str());
            }
            std::wstring tOverflow;
            // Segments from the fifteenth on share one cell: if those numbered 15 and 17 assess
            // the task, it reads "15, 17".
            for (size_t k = kNamedSegments; k < vSegs.size(); k++) {
                if (!vSegs[k]->IsTaskAssessed(t))
                    continue;
                if (!tOverflow.empty())
                    tOverflow += L", ";
                tOverflow += QLXStringFormatW(16, L"%u", vSegs[k]->d.uNumber);
            }
            row.Add(tOverflow.c_str());
            pSet->Add(row);
        }
    }
    auto* pReport = new ReportSegmentation(pCourse, pSet.get(), pOutput, &vSegs);
    pSet.release();
    Run(pReport, kLocation, pCancelled);
}

void DlgPrint::ExecuteSegmentedProgress(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                        const std::vector<LUMTRAKSeg*>* pSegments)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteSegmentedProgress()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    LUMTRAKCourse& c = *pCourse;
    const std::vector<LUMTRAKSeg*> vSegs = SegmentsOrAll(c, pSegments);
    auto pSet = std::make_unique<QLXCDORecordSet>();
    {
        // Both guards end with this block, before the report is made and run. The progress display
        // is closed first and the parent links are cleared after it, as locals go in reverse
        // order.
        const LUMTaskParents parents(c);
        const LUMProgressClose progress;
        pSet->Reset();
        pSet->FieldAdd(TEXT("StudentName"), TEXT(""));
        pSet->FieldAdd(TEXT("StudentId"), TEXT(""));
        pSet->FieldAdd(TEXT("BackColor"), 0L);
        pSet->FieldAdd(TEXT("SegInclCount"), 0L);
        // Each named segment has two fields side by side, so the rows must add the summary and the
        // progress text as a pair.
        for (size_t k = 0; k < kNamedSegments; k++) {
            pSet->FieldAdd(QLXStringFormat(16, TEXT("Seg%02d"), static_cast<int>(k)).c_str(), TEXT(""));
            pSet->FieldAdd(QLXStringFormat(16, TEXT("Seg%02dx"), static_cast<int>(k)).c_str(), TEXT(""));
        }
        pSet->FieldAdd(TEXT("SegOverflow"), TEXT(""));
        pSet->FieldAdd(TEXT("SegOverflowX"), TEXT(""));
        QLXProgressTitle(TEXT("Segmented Student Progress Summary ..."));
        QLXCDORow row;
        SegProgSumm summ;
        long iShade = 0;
        const int iStudents = static_cast<int>(c.vStudents.size());
        for (size_t i = 0; i < c.vStudents.size(); i++) {
            const LUMTRAKStudent& s = *c.vStudents[i];
            if (s.d.bInactive)
                continue;
            const std::wstring tName = s.d.tName.Get();
            const std::wstring tId = s.d.tId.Get();
            QLXProgress(static_cast<int>(i), iStudents, TEXT("%s %s"), tId.c_str(), tName.c_str());
            summ.Clear();
            row.Clear();
            row.Add(tName.c_str());
            row.Add(tId.c_str());
            row.Add(iShade);
            // Flipped only for students that are printed, so the shades alternate even where
            // inactive ones were skipped.
            iShade = 1 - iShade;
            row.Add(1L);
            std::wstring tOverflow;
            std::wstring tOverflowX;
            for (size_t k = 0; k < vSegs.size(); k++) {
                for (const LUMTRAKTask* pTask : c.vTasks)
                    if (vSegs[k]->IsTaskAssessed(*pTask))
                        summ.Add(c, *pTask, s);
                if (k < kNamedSegments) {
                    row.Add(summ.Summ().c_str());
                    row.Add(summ.Progress().c_str());
                    continue;
                }
                // The two overflow texts grow in step, segment by segment and in the same order,
                // with a blank between entries.
                if (!tOverflow.empty())
                    tOverflow += L" ";
                tOverflow += summ.Summ();
                if (!tOverflowX.empty())
                    tOverflowX += L" ";
                tOverflowX += summ.Progress();
            }
            // Fills the pairs of named segments that the list doesn't reach: with 3 segments, 11
            // pairs are added empty. Without them the overflow texts would land in a segment's
            // fields.
            for (size_t k = vSegs.size(); k < kNamedSegments; k++) {
                row.Add(TEXT(""));
                row.Add(TEXT(""));
            }
            row.Add(tOverflow.c_str());
            row.Add(tOverflowX.c_str());
            pSet->Add(row);
        }
    }
    auto* pReport = new ReportSegmentedProgress(pCourse, pSet.get(), pOutput, &vSegs);
    pSet.release();
    Run(pReport, kLocation, pCancelled);
}
