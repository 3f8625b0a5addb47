// The counters the builders fill and the texts they turn them into: task
// summaries, the legend counter, cross-walk quality and summaries, segment
// progress, summarized assignment elements and articulation averages.
#include <cmath>
#include <cstring>

#include "framework/core/QLXError.h"
#include "framework/data/QLXCDORecordSet.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrint.h"
#include "reports/ReportClasses.h"
#include "reports/TaskSummary.h"
#include "tests/reports/ReportTestSupport.h"

namespace {

// Both kinds of task are built from zeroed Data with the same first argument and description, so
// they differ in bGraded alone. That lets a test put any difference in banding down to that flag.
std::unique_ptr<LUMTRAKTask> Task(bool bGraded)
{
    auto d = std::make_unique<LUMTRAKTask::Data>();
    std::memset(d.get(), 0, sizeof(*d));
    d->bGraded = bGraded ? 1 : 0;
    d->tDescription.Set(L"Task");
    return std::make_unique<LUMTRAKTask>(1, *d);
}

TEST(TaskSummaryTest, BandsCountsMeansAndDeviations)
{
    const auto pGraded = Task(true);
    const auto pDigit = Task(false);
    struct Case {
        uint32_t uValue;
        uint32_t uBand;
    };
    TaskSummary g(pGraded.get());
    EXPECT_TRUE(g.IsGraded());
    // The values sit on both sides of the band edges: 0 alone is band 0, 1-69 band 1, 70-79 band
    // 2, 80-89 band 3, and 90 upward band 4, with 150 still landing there. A fresh summary checks
    // one value in isolation while g gathers all ten, giving 1, 2, 2, 2, 3. Band 5 stays at 0
    // because no percentage reaches it.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{69, 1}, Case{70, 2}, Case{79, 2}, Case{80, 3}, Case{89, 3},
                          Case{90, 4}, Case{100, 4}, Case{150, 4}}) {
        TaskSummary one(pGraded.get());
        one.Assess(c.uValue, *pGraded);
        EXPECT_EQ(1u, one.AssessTotal(c.uBand)) << c.uValue;
        g.Assess(c.uValue, *pGraded);
    }
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 2, 2, 3, 0}),
              (std::vector<uint32_t>{g.AssessTotal(0), g.AssessTotal(1), g.AssessTotal(2), g.AssessTotal(3),
                                     g.AssessTotal(4), g.AssessTotal(5)}));
    EXPECT_EQ(10u, g.Total());

    // Digits: 5 is the top band, 6 is refused and leaves the tallies as they were.
    TaskSummary d;
    EXPECT_FALSE(d.IsGraded());
    // The mean is (0+2+4)/3 = 2; leaving out the zero it is (2+4)/2 = 3. Deviations divide by the
    // count, not the count less one: sqrt((4+0+4)/3) over all three values, and sqrt((1+1)/2) = 1
    // over the two nonzero ones.
    for (uint32_t v : {0u, 2u, 4u})
        d.Assess(v, *pDigit);
    EXPECT_EQ(3u, d.Count());
    EXPECT_EQ(2, d.Mean());
    EXPECT_EQ(2u, d.CountNonZero());
    EXPECT_EQ(3, d.MeanNonZero());
    EXPECT_NEAR(std::sqrt(8.0 / 3.0), d.Deviation(), 1e-12);
    EXPECT_NEAR(1.0, d.DeviationNonZero(), 1e-12);
    d.Assess(5, *pDigit);
    EXPECT_EQ(1u, d.AssessTotal(5));
    EXPECT_EQ(TEXT("TaskSummary::Assess()|Illegal Assessment: 6, 0-5, 0"),
              QLXTestThrown([&] { d.Assess(6, *pDigit); }));
    // Three digits plus the accepted 5 make four; the refused 6 must not have been counted before
    // the throw.
    EXPECT_EQ(4u, d.Count());
    EXPECT_EQ(TEXT("TaskSummary::AssessTotal()|Illegal Assessment: 6, 0-5"), QLXTestThrown([&] { d.AssessTotal(6); }));
    // Halves of the mean go up.
    TaskSummary h;
    // (1+2)/2 = 1.5, which is reported as 2.
    h.Assess(1, *pDigit);
    h.Assess(2, *pDigit);
    EXPECT_EQ(2, h.Mean());
}

TEST(TaskSummaryTest, LegendsFollowTheKindsOfTasksCounted)
{
    const auto pGraded = Task(true);
    const auto pDigit = Task(false);
    StudentCount ungraded;
    ungraded.Add(*pDigit);
    StudentCount graded;
    graded.Add(*pGraded);
    // Copied while ungraded holds only the digit task, so adding the graded one afterwards makes
    // mixed without touching ungraded.
    StudentCount mixed = ungraded;
    mixed.Add(*pGraded);
    // Rows are the kind of count and columns the band 0 to 5. The row order has to match aCounts
    // below, since k indexes both.
    const std::vector<std::vector<std::wstring>> vExpected = {
        {L"-", L"1", L"2", L"3", L"4", L"5"},
        {L"0%", L"1-69%", L"70-79%", L"80-89%", L"90-100%", L"?%"},
        {L"0% or -", L"1-69% or 1", L"70-79% or 2", L"80-89% or 3", L"90-100% or 4", L"5"},
    };
    const StudentCount* aCounts[] = {&ungraded, &graded, &mixed};
    for (size_t k = 0; k < 3; k++)
        for (uint32_t b = 0; b < 6; b++)
            EXPECT_EQ(vExpected[k][b], TaskSummary::Legend(b, *aCounts[k])) << k << " band " << b;
    EXPECT_EQ(TEXT("TaskSummary::Legend()|uiAssessment>=NUMELEM(tLegendMixed)"),
              QLXTestThrown([&] { TaskSummary::Legend(6, mixed); }));

    // The report legend: the course's own, else by what was counted.
    EXPECT_EQ(lumlegend::kDash, StudentCount().Legend(L""));
    EXPECT_EQ(lumlegend::kDash, ungraded.Legend(L""));
    EXPECT_EQ(lumlegend::kPercent, graded.Legend(L""));
    EXPECT_EQ(lumlegend::kDashOrPercent, mixed.Legend(L""));
    EXPECT_EQ(L"Our legend", mixed.Legend(L"Our legend"));
    EXPECT_EQ(1u, mixed.Graded());
    EXPECT_EQ(1u, mixed.Proficiency());
}

TEST(ReportCountersTest, QualityPercentsRoundHalvesUp)
{
    struct Case {
        uint32_t uBoth;
        uint32_t uAssessable;
        const wchar_t* pText;
    };
    // 2/3 is 66.7 and shows 67, 1/8 is 12.5 and shows 13, 1/200 is 0.5 and shows 1. The number is
    // padded to three places so the texts line up, and a zero divisor gives dashes instead of a
    // division.
    for (const Case& c : {Case{2, 3, L" 67% (2/3)"}, Case{1, 8, L" 13% (1/8)"}, Case{1, 200, L"  1% (1/200)"},
                          Case{0, 5, L"  0% (0/5)"}, Case{7, 7, L"100% (7/7)"}, Case{0, 0, L"---"}}) {
        CrossWalkQualityCount q;
        // The first uBoth items are tallied as aligned and the rest as not, all of them
        // assessable.
        for (uint32_t i = 0; i < c.uAssessable; i++)
            q.Tally(i < c.uBoth, true);
        // An aligned item that is not assessable raises uItems and uAligned by one but stays out
        // of the percentage. In the 0/0 case it is the only item, and the text is still dashes.
        q.Tally(true, false);
        EXPECT_EQ(c.pText, q.PercentText());
        EXPECT_EQ(c.uAssessable + 1, q.uItems);
        EXPECT_EQ(c.uBoth + 1, q.uAligned);
        q.Clear();
        EXPECT_EQ(L"---", q.PercentText());
    }
}

TEST(ReportCountersTest, SegmentProgressCountsGradedAssessableTasks)
{
    auto pCourse = reporttest::TinyCourse(TEXT("C:\\nowhere\\seg.lum"), {L"C Shop", L"T Weld", L"T Cut", L"T Read"});
    pCourse->vTasks[1]->d.bGraded = 1;
    pCourse->vTasks[2]->d.bGraded = 1;
    LUMTRAKStudent::Data s;
    std::memset(&s, 0, sizeof(s));
    s.tName.Set(L"Ann Lee");
    auto* pStudent = new LUMTRAKStudent(*pCourse, s, nullptr, 0);
    // Runs before the Assess(id) lookups below, whose results are dereferenced without a check.
    pStudent->AssessInit(*pCourse);
    pCourse->Add(pStudent);
    SegProgSumm p;
    for (const LUMTRAKTask* t : pCourse->vTasks)
        p.Add(*pCourse, *t, *pStudent);
    EXPECT_EQ(4u, p.uOffered);
    // Zeros do not count as a 0% average: the summary shows dashes until something is assessed,
    // while the progress still reports the two graded tasks as the total.
    EXPECT_EQ(L"---", p.Summ()) << "graded tasks all at 0";
    EXPECT_EQ(L"0/2", p.Progress());
    pStudent->Assess(pCourse->vTasks[1]->Id())->ValueSetRaw(85);
    pStudent->Assess(pCourse->vTasks[2]->Id())->ValueSetRaw(90);
    // This digit belongs to the task left ungraded, so it must affect neither text. Averaged in,
    // it would pull the result down to (85+90+3)/3, about 59.
    pStudent->Assess(pCourse->vTasks[3]->Id())->ValueSetRaw(3);
    // Add accumulates, so without this the second pass would be counted on top of the first.
    p.Clear();
    for (const LUMTRAKTask* t : pCourse->vTasks)
        p.Add(*pCourse, *t, *pStudent);
    EXPECT_EQ(L" 88%", p.Summ()) << "87.5 goes up";
    EXPECT_EQ(L"2/2", p.Progress());
    reporttest::CourseFree(pCourse);
}

TEST(ReportCountersTest, SummarizedElementsWeighTheirGrades)
{
    auto pCourse = reporttest::TinyCourse(TEXT("C:\\nowhere\\asgn.lum"), {L"T Weld"});
    LUMTRAKStudent::Data s;
    std::memset(&s, 0, sizeof(s));
    auto* pStudent = new LUMTRAKStudent(*pCourse, s, nullptr, 0);
    pStudent->AssessInit(*pCourse);
    pCourse->Add(pStudent);
    // Makes a summarized element, hands it to the course and then sets pStudent's grade under the
    // same id. The ids must differ between calls, or two elements would share one grade.
    const auto elem = [&](uint32_t uId, const wchar_t* pTitle, uint32_t uGrade) {
        auto d = std::make_unique<LUMTRAKAsgnElem::DATA>();
        std::memset(d.get(), 0, sizeof(*d));
        d->bSummarize = 1;
        d->tSummarizeTitle.Set(pTitle);
        d->uRecordId = uId;
        auto* p = new LUMTRAKAsgnElem(*pCourse, uId, *d);
        pCourse->Add(p);
        pStudent->AssessGrade(uId)->ValueSetRaw(uGrade);
        return p;
    };
    LUMTRAKAsgnElem* pA = elem(101, L"Quizzes", 80);
    LUMTRAKAsgnElem* pB = elem(102, L"Quizzes", 100);
    LUMTRAKAsgnElem* pC = elem(103, L"Labs", LUMTRAKGrade::ValueEx());
    // The second number is the weight in hundredths: 50 prints as 0.50 and 150 as 1.50.
    const LUMTRAKAsgnRef r50(1, 50);
    const LUMTRAKAsgnRef r150(1, 150);
    AsgnElemSumm sum;
    sum.Init();
    // Init may not be repeated while the summary is open; Term has to come first.
    EXPECT_EQ(TEXT("AsgnElemSumm::Init()|bInit"), QLXTestThrown([&] { sum.Init(); }));
    // Elements with the same title merge into one item. Quizzes gets weight 50+150 = 200, shown as
    // 2.00, and grade (80*50 + 100*150)/200 = 95; a plain average would give 90.
    sum.Summarize(*pA, &r50, pStudent);
    sum.Summarize(*pB, &r150, pStudent);
    sum.Summarize(*pC, &r150, pStudent);
    ASSERT_EQ(2u, sum.ItemCount());
    // Items come out by title, not in the order they were added: Labs went in last and is first.
    AsgnElemSummItem& labs = sum.Item(0);
    AsgnElemSummItem& quizzes = sum.Item(1);
    EXPECT_EQ(L"Labs ( x 1 )", labs.Title());
    // An "Ex" grade adds its weight to the item, 1.50 here, but gives no grade to average, so the
    // text is empty rather than 0%.
    EXPECT_EQ(L"", labs.GradeText()) << "\"Ex\" only";
    EXPECT_EQ(L"1.50", labs.WeightText());
    EXPECT_EQ(L"Quizzes ( x 2 )", quizzes.Title());
    EXPECT_EQ(L"95%", quizzes.GradeText());
    EXPECT_EQ(L"2.00", quizzes.WeightText());
    EXPECT_EQ(L"2.00", quizzes.WeightGradedText());
    EXPECT_EQ(200u, quizzes.WeightValue());
    EXPECT_EQ(TEXT("AsgnElemSumm::Item()|uIndex>=ItemCount()"), QLXTestThrown([&] { sum.Item(2); }));
    // Without a student nothing is graded; overflowing sums show question marks.
    AsgnElemSummItem big(L"Big");
    // pA has a grade of 80 for pStudent, yet with a null student none is looked up and the grade
    // text stays empty.
    big.Add(*pA, &r50, nullptr);
    EXPECT_EQ(L"", big.GradeText());
    // Three billion does not fit a signed 32-bit number. The texts then turn to question marks,
    // while WeightValue is held at the largest such value, 2147483647.
    big.uWeightAll = 3000000000ULL;
    big.uWeightedGrade = 3000000000ULL;
    EXPECT_EQ(L"???.??", big.WeightText());
    EXPECT_EQ(L"??%", big.GradeText());
    EXPECT_EQ(2147483647u, big.WeightValue());
    // Term drops the items, so labs and quizzes must not be used past this point. A second Term is
    // refused, as the second Init was.
    sum.Term();
    EXPECT_EQ(0u, sum.ItemCount());
    EXPECT_EQ(TEXT("AsgnElemSumm::Term()|!bInit"), QLXTestThrown([&] { sum.Term(); }));
    reporttest::CourseFree(pCourse);
}

TEST(ReportCountersTest, ArticulationAveragesRoundTheirGroups)
{
    const auto pGraded = Task(true);
    const auto pDigit = Task(false);
    ArticGradeAverage a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(L"", a.Text());
    EXPECT_STREQ(L"", a.GroupText());
    for (uint32_t v : {80u, 90u})
        a.Add(*pGraded, v);
    // The digit task is passed over: the open group still averages (80+90)/2 = 85.
    a.Add(*pDigit, 4);
    EXPECT_STREQ(L"85%", a.GroupText());
    a.CloseGroup();
    // Closes a group that has received nothing since the last close, which must leave uGroups and
    // the average alone.
    a.CloseGroup();
    a.Add(*pGraded, 90);
    a.CloseGroup();
    EXPECT_EQ(2u, a.uGroups) << "an empty group is not counted";
    // Groups weigh the same whatever their size: (85+90)/2 = 87.5, rounded up to 88. Averaging the
    // three grades directly would give 87.
    EXPECT_EQ(88u, a.Average());
    EXPECT_EQ(L"88%", a.Text());
    EXPECT_FALSE(a.IsEmpty());
}

class CrossWalkSummaryTest : public reporttest::ReportTest {};

// Groups in ordinal order of their names, through the cross-walk summary
// report's table; the invariants refuse a tally that does not add up.
TEST_F(CrossWalkSummaryTest, GroupsAreWrittenInOrdinalOrderAndChecked)
{
    auto pCourse = reporttest::TinyCourse(dir / TEXT("xw.lum"), {});
    // Both cross-reference flags are set so the element can count as alignable; only heading or
    // standard varies.
    const auto curr = [&](bool bHeading) {
        auto d = std::make_unique<LUMTRAKCurrElem::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->bIsHeading = bHeading ? 1 : 0;
        d->bIsCrossRefable = 1;
        d->bIsCrossRefableValid = 1;
        return std::make_unique<LUMTRAKCurrElem>(*pCourse, 1, *d);
    };
    const auto pHeading = curr(true);
    const auto pStandard = curr(false);
    CrossWalkSummary x;
    // A group gets one heading and one standard, and both are passed to AddAlignable and
    // AddAligned, even with 0 alignments. Only the Math standard has any, 3, so Math ends with 2
    // items, 1 aligned and 3 alignments. The two spellings of science stay separate groups, and
    // capitals sort before small letters.
    for (const wchar_t* g : {L"science", L"Science", L"Math"}) {
        x.AddAlignable(g, *pHeading);
        x.AddAligned(g, 0, *pHeading);
        x.AddAlignable(g, *pStandard);
        x.AddAligned(g, g[0] == L'M' ? 3 : 0, *pStandard);
    }
    auto pSet = std::make_unique<QLXCDORecordSet>();
    pSet->Reset();
    // The order in which fields are added is the column order of the rows expected below, and the
    // default value, text or 0L, sets the kind of field.
    for (const TCHAR* p : {TEXT("Program"), TEXT("Subject")})
        pSet->FieldAdd(p, TEXT(""));
    for (const TCHAR* p : {TEXT("Items"), TEXT("ItemsAligned"), TEXT("TotalAlignments"), TEXT("TotalItemsAlignable")})
        pSet->FieldAdd(p, 0L);
    pSet->FieldAdd(TEXT("Headings"), TEXT(""));
    pSet->FieldAdd(TEXT("Standards"), TEXT(""));
    pSet->FieldAdd(TEXT("TotalStandards"), 0L);
    pSet->FieldAdd(TEXT("TotalStandardsAligned"), 0L);
    // Empty text means nothing was thrown. It is an ASSERT because the report below prints the
    // rows this call writes.
    ASSERT_EQ(TEXT(""), QLXTestThrown([&] { x.Generate(*pSet, L"Welding I"); }, TEXT("")));
    // The folder setting outlives this call, so it is pointed at the test's directory, where the
    // layout is written, and reset to null once the report has run.
    lumtrakReportFolderSet(dir.Path().c_str());
    QLXTestWriteFile(dir / TEXT("lumxwal7.rpt"), "QLXLayout 1\r\n");
    const QLXString tOut = dir / TEXT("out.rpt");
    // pSet is released to the report and is null from here on, which is why the checks below use a
    // record set of their own.
    DlgPrint::Run(new ReportCrossWalkSummary(nullptr, pSet.release(), tOut.c_str()), TEXT("test"), nullptr);
    lumtrakReportFolderSet(nullptr);
    EXPECT_EQ((std::vector<std::string>{"\"Welding I\", \"Math\", 2, 1, 3, 2, \"0 / 1\", \"1 / 1\", 1, 1",
                                        "\"Welding I\", \"Science\", 2, 0, 0, 2, \"0 / 1\", \"0 / 1\", 1, 0",
                                        "\"Welding I\", \"science\", 2, 0, 0, 2, \"0 / 1\", \"0 / 1\", 1, 0"}),
              reporttest::ImageRows(QLXTestReadFile(tOut)));

    // Tallies that do not add up.
    auto pOther = std::make_unique<QLXCDORecordSet>();
    pOther->Reset();
    // Math sorts first, so its tally is the first to be checked. The counters are broken one at a
    // time and put back in between, so that only the intended check can fire.
    CrossWalkSummaryData* p = x.Groups().at(L"Math");
    // Now 2 items stand against 1 heading + 2 standards.
    p->iTotalStandards++;
    EXPECT_EQ(TEXT("CrossWalkSummary::Generate()|q->iItems!=q->iTotalHeadings+q->iTotalStandards"),
              QLXTestThrown([&] { x.Generate(*pOther, nullptr); }));
    p->iTotalStandards--;
    // Now 1 aligned item stands against 1 aligned heading + 1 aligned standard.
    p->iTotalHeadingsAligned++;
    EXPECT_EQ(
        TEXT("CrossWalkSummary::Generate()|q->iItemsAligned!=q->iTotalHeadingsAligned+ q->iTotalStandardsAligned"),
        QLXTestThrown([&] { x.Generate(*pOther, nullptr); }));
    p->iTotalHeadingsAligned--;
    // Without the matching AddAligned call the group has 3 alignable items but only 2 counted
    // ones; the two calls have to be made in pairs.
    x.AddAlignable(L"Math", *pStandard);
    EXPECT_EQ(TEXT("CrossWalkSummaryData::TotalAlignableItems()|iItemsAlignableTotal!=iItems"),
              QLXTestThrown([&] { x.Generate(*pOther, nullptr); }));
    reporttest::CourseFree(pCourse);
}

} // namespace
