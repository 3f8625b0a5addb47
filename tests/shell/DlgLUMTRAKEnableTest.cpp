// Which page serves each selection in each pane mode, and what Delete does.
#include <gtest/gtest.h>

#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// The main dialog with the course's and the nodes' answers scripted.
struct Facts {
    // With no flags set, nothing is assessed or protected, the assignment can be deleted and the
    // course is writable. bAsgnDeletable is the one fact that starts true, so its letter X
    // switches it off while the other letters switch theirs on.
    bool bHeadingAssessed = false, bItemAssessable = false, bAsgnAssessable = false;
    bool bTaskProtected = false, bStudentProtected = false, bAsgnProtected = false;
    bool bAsgnDeletable = true, bReadOnly = false;
};

// Enable asks these virtual questions while it picks a page and a Delete state. Answering them
// from f lets the test run with no course open. The node argument is ignored, so an answer depends
// on the flags alone and f can be replaced between two calls of Enable on the same dialog.
class FactsDlg : public DlgLUMTRAK {
public:
    Facts f;

private:
    bool TaskHeadingAssessed(LUMNavPtr) override { return f.bHeadingAssessed; }
    bool TaskItemAssessable(LUMNavPtr) override { return f.bItemAssessable; }
    bool AsgnItemAssessable(LUMNavPtr) override { return f.bAsgnAssessable; }
    bool TaskListProtected() override { return f.bTaskProtected; }
    bool StudentListProtected() override { return f.bStudentProtected; }
    bool AsgnListProtected(LUMNavPtr) override { return f.bAsgnProtected; }
    bool AsgnItemDeletable(LUMNavPtr) override { return f.bAsgnDeletable; }
    bool CourseReadOnly() override { return f.bReadOnly; }
};

// Sets nothing but the selection type. That is enough here because the overridden questions above
// never look into the pointer they are given.
LUMNavPtr Of(SelectionType e)
{
    LUMNavPtr p;
    p.eSelectionType = e;
    return p;
}

using D = DlgPageChoice;
// Page indexes run from 0 to pgCount - 1, so -1 matches none of them, and a row with kNone demands
// that no page at all is called.
constexpr int kNone = -1;
// The value must lie outside the modes the test loops over. -1 would not do, since it is itself
// one of the modes under test.
constexpr int kAny = 100;  // every mode from -1 to 9

// A row holds for the modes named (kAny: all) with the facts as set by
// the row's flags.
struct Row {
    SelectionType eType;
    int iMode;
    int iPage;
    // On and Off demand that state whatever it was before; AsSet demands that Enable leaves the
    // state as it found it.
    D::Delete eDelete;
    const char* pFacts = "";  // which facts are true: H I A T S G R, X = assignment not deletable
};

// Starts from the defaults and applies one letter at a time, so the order of the letters does not
// matter and "" yields the defaults. A letter without a case is passed over silently: a new fact
// needs its own case here, or its rows would run with the defaults.
Facts FactsOf(const char* p)
{
    Facts f;
    for (; *p; ++p) {
        switch (*p) {
        case 'H': f.bHeadingAssessed = true; break;
        case 'I': f.bItemAssessable = true; break;
        case 'A': f.bAsgnAssessable = true; break;
        case 'T': f.bTaskProtected = true; break;
        case 'S': f.bStudentProtected = true; break;
        case 'G': f.bAsgnProtected = true; break;
        case 'X': f.bAsgnDeletable = false; break;
        case 'R': f.bReadOnly = true; break;
        }
    }
    return f;
}

// Rows with the same type and mode differ in their facts, which shows what the choice hangs on. A
// task heading in mode -1 goes to the assess page with Delete off under "H", but to the edit page
// with Delete on without it. A mode that no row names for a type is not checked, so a new mode
// rule needs a row of its own.
const Row kRows[] = {
    {selNone, kAny, kNone, D::AsSet},
    {selLUMNavCourseList, kAny, kNone, D::AsSet},
    {selLUMNavStudentList, kAny, kNone, D::AsSet},
    {selLUMNavStudSetList, kAny, kNone, D::AsSet},
    {selLUMNavSegList, kAny, kNone, D::AsSet},
    {selLUMNavTrainList, kAny, kNone, D::AsSet},
    {selLUMNavCurrCategoryList, kAny, kNone, D::AsSet},
    {selLUMNavAsgnCategoryList, kAny, kNone, D::AsSet},
    {selLUMNavGapCategoryList, kAny, kNone, D::AsSet},
    {selLUMNavGridCategoryList, kAny, kNone, D::AsSet},
    {selLUMNavArticCategoryList, kAny, kNone, D::AsSet},
    {selLUMNavCourse, kAny, pgDlgCourseEdit, D::AsSet},
    {selLUMNavCourseNew, kAny, pgDlgCourseNew, D::AsSet},
    {selLUMNavYear, kAny, pgDlgYearEdit, D::AsSet},
    {selLUMNavYearNew, kAny, pgDlgYearNew, D::AsSet},
    {selLUMNavInstructor, kAny, pgDlgInstructorEdit, D::AsSet},
    {selLUMNavInstructorNew, kAny, pgDlgInstructorNew, D::AsSet},
    {selLUMNavTaskCategory, kAny, pgDlgTaskCategoryEdit, D::AsSet},
    {selLUMNavTaskCategoryList, kAny, pgDlgTaskCategoryList, D::AsSet},
    {selLUMNavTaskCategoryNew, kAny, pgDlgTaskCategoryNew, D::AsSet},
    {selLUMNavTaskCategoryLevelAssess, kAny, pgDlgTaskLevelAssess, D::AsSet},
    {selLUMNavTaskMasteryLevelAssess, kAny, pgDlgTaskMasteryAssess, D::AsSet},
    {selLUMNavTaskHeading, 1, pgDlgTaskHeadingEdit, D::On},
    {selLUMNavTaskHeading, 1, pgDlgTaskHeadingEdit, D::Off, "T"},
    {selLUMNavTaskHeading, 2, pgDlgTaskHeadingCrossWalkCurr, D::Off},
    {selLUMNavTaskHeading, 7, pgDlgTaskHeadingCrossWalkAsgn, D::Off},
    {selLUMNavTaskHeading, -1, pgDlgTaskHeadingAssess, D::Off, "H"},
    {selLUMNavTaskHeading, 3, pgDlgTaskHeadingAssess, D::Off, "H"},
    {selLUMNavTaskHeading, -1, pgDlgTaskHeadingEdit, D::On},
    {selLUMNavTaskHeading, 9, pgDlgTaskHeadingEdit, D::Off, "T"},
    {selLUMNavTaskHeadingNew, kAny, pgDlgTaskHeadingNew, D::AsSet},
    {selLUMNavTaskItemNew, kAny, pgDlgTaskItemNew, D::AsSet},
    {selLUMNavTaskItem, 1, pgDlgTaskItemEdit, D::On, "I"},
    {selLUMNavTaskItem, 1, pgDlgTaskItemEdit, D::Off, "T"},
    {selLUMNavTaskItem, 2, pgDlgTaskItemCrossWalkCurr, D::Off},
    {selLUMNavTaskItem, 7, pgDlgTaskItemCrossWalkAsgn, D::Off},
    {selLUMNavTaskItem, 3, pgDlgTaskItemCrossWalkGap, D::Off},
    {selLUMNavTaskItem, 4, pgDlgTaskItemCrossWalkGrid, D::Off},
    {selLUMNavTaskItem, -1, pgDlgTaskItemAssess, D::Off, "I"},
    {selLUMNavTaskItem, 8, pgDlgTaskItemAssess, D::Off, "I"},
    {selLUMNavTaskItem, -1, pgDlgTaskItemEdit, D::On},
    {selLUMNavTaskItem, 5, pgDlgTaskItemEdit, D::Off, "T"},
    {selLUMNavStudent, 1, pgDlgStudentEdit, D::On},
    {selLUMNavStudent, 1, pgDlgStudentEdit, D::Off, "S"},
    {selLUMNavStudent, 8, pgDlgStudentGrade, D::Off},
    {selLUMNavStudent, -1, pgDlgStudentAssess, D::Off},
    {selLUMNavStudent, 9, pgDlgStudentAssess, D::Off},
    {selLUMNavStudentNew, kAny, pgDlgStudentNew, D::AsSet},
    {selLUMNavStudSet, kAny, pgDlgStudSetEdit, D::AsSet},
    {selLUMNavStudSetNew, kAny, pgDlgStudSetNew, D::AsSet},
    {selLUMNavSeg, kAny, pgDlgSegItems, D::AsSet},
    {selLUMNavSegNew, kAny, pgDlgSegNew, D::AsSet},
    {selLUMNavTrain, 5, pgDlgTrainPreamble, D::On},
    {selLUMNavTrain, 6, pgDlgTrainSuffix, D::On},
    {selLUMNavTrain, 5, pgDlgTrainPreamble, D::Off, "R"},
    {selLUMNavTrain, 6, pgDlgTrainSuffix, D::Off, "R"},
    {selLUMNavTrain, -1, pgDlgTrainItems, D::Off},
    {selLUMNavTrain, 1, pgDlgTrainItems, D::Off},
    {selLUMNavTrainNew, kAny, pgDlgTrainNew, D::AsSet},
    {selLUMNavCurrCategory, kAny, pgDlgCurrCategoryEdit, D::AsSet},
    {selLUMNavCurrCategoryNew, kAny, pgDlgCurrCategoryNew, D::AsSet},
    {selLUMNavCurrHeadingNew, kAny, pgDlgCurrHeadingNew, D::AsSet},
    {selLUMNavCurrItemNew, kAny, pgDlgCurrItemNew, D::AsSet},
    {selLUMNavCurrHeading, 1, pgDlgCurrHeadingEdit, D::Off},
    {selLUMNavCurrHeading, -1, pgDlgCurrHeadingAssess, D::Off},
    {selLUMNavCurrItem, 1, pgDlgCurrItemEdit, D::Off},
    {selLUMNavCurrItem, 2, pgDlgCurrItemAssess, D::Off},
    {selLUMNavAsgnCategory, kAny, pgDlgAsgnCategoryEdit, D::AsSet},
    {selLUMNavAsgnCategoryNew, kAny, pgDlgAsgnCategoryNew, D::AsSet},
    {selLUMNavAsgnHeadingNew, kAny, pgDlgAsgnHeadingNew, D::AsSet},
    {selLUMNavAsgnItemNew, kAny, pgDlgAsgnItemNew, D::AsSet},
    {selLUMNavAsgnLevelAssess, kAny, pgDlgAsgnLevelAssess, D::AsSet},
    {selLUMNavAsgnHeading, kAny, pgDlgAsgnHeadingEdit, D::On},
    {selLUMNavAsgnHeading, kAny, pgDlgAsgnHeadingEdit, D::Off, "G"},
    {selLUMNavAsgnItem, 1, pgDlgAsgnItemEdit, D::On},
    {selLUMNavAsgnItem, 1, pgDlgAsgnItemEdit, D::Off, "X"},
    {selLUMNavAsgnItem, 1, pgDlgAsgnItemEdit, D::Off, "R"},
    {selLUMNavAsgnItem, 8, pgDlgAsgnItemAssessGrade, D::Off, "A"},
    {selLUMNavAsgnItem, 8, pgDlgAsgnItemEdit, D::Off},
    {selLUMNavAsgnItem, -1, pgDlgAsgnItemAssess, D::Off, "A"},
    {selLUMNavAsgnItem, 9, pgDlgAsgnItemAssess, D::Off},
    {selLUMNavRuleItem, 9, pgDlgRuleItemMatch, D::Off},
    {selLUMNavRuleItem, -1, pgDlgRuleItemEdit, D::On},
    {selLUMNavRuleItem, 1, pgDlgRuleItemEdit, D::On},
    {selLUMNavRuleItem, 1, pgDlgRuleItemEdit, D::Off, "R"},
    {selLUMNavRuleItemNew, kAny, pgDlgRuleItemNew, D::AsSet},
    {selLUMNavGapCategory, kAny, pgDlgGapCategoryEdit, D::AsSet},
    {selLUMNavGapCategoryNew, kAny, pgDlgGapCategoryNew, D::AsSet},
    {selLUMNavGapHeading, kAny, pgDlgGapHeadingEdit, D::AsSet},
    {selLUMNavGapHeadingNew, kAny, pgDlgGapHeadingNew, D::AsSet},
    {selLUMNavGapItemNew, kAny, pgDlgGapItemNew, D::AsSet},
    {selLUMNavGapLevelAssess, kAny, pgDlgGapLevelAssess, D::AsSet},
    {selLUMNavGapItem, 1, pgDlgGapItemEdit, D::Off},
    {selLUMNavGapItem, 3, pgDlgGapItemAssess, D::Off},
    {selLUMNavGridCategory, kAny, pgDlgGridCategoryEdit, D::AsSet},
    {selLUMNavGridCategoryNew, kAny, pgDlgGridCategoryNew, D::AsSet},
    {selLUMNavGridHeading, kAny, pgDlgGridHeadingEdit, D::AsSet},
    {selLUMNavGridHeadingNew, kAny, pgDlgGridHeadingNew, D::AsSet},
    {selLUMNavGridItemNew, kAny, pgDlgGridItemNew, D::AsSet},
    {selLUMNavGridLevelAssess, kAny, pgDlgGridLevelAssess, D::AsSet},
    {selLUMNavGridItem, 1, pgDlgGridItemEdit, D::Off},
    {selLUMNavGridItem, 4, pgDlgGridItemAssess, D::Off},
    {selLUMNavArticCategory, kAny, pgDlgArticCategoryEdit, D::AsSet},
    {selLUMNavArticCategoryNew, kAny, pgDlgArticCategoryNew, D::AsSet},
    {selLUMNavArticHeadingNew, kAny, pgDlgArticHeadingNew, D::AsSet},
    {selLUMNavArticItemNew, kAny, pgDlgArticItemNew, D::AsSet},
    {selLUMNavArticHeading, 1, pgDlgArticHeadingEdit, D::Off},
    {selLUMNavArticHeading, 0, pgDlgArticHeadingAssess, D::Off},
    {selLUMNavArticItem, 1, pgDlgArticItemEdit, D::Off},
    {selLUMNavArticItem, -1, pgDlgArticItemAssess, D::Off},
    {selLUMNavReportTaskList, kAny, pgDlgReportTaskList, D::AsSet},
    {selLUMNavReportTrainAgreement, kAny, pgDlgReportTrainAgreement, D::AsSet},
    {selLUMNavReportArtic, kAny, pgDlgReportArtic, D::AsSet},
};

// Text for failure messages. A type without a name gives "?" instead of a null pointer, and each
// wide character is narrowed on its own, which keeps ASCII names readable.
std::string Name(SelectionType e)
{
    const TCHAR* p = LUMNavSelectionName(e);
    const QLXString t = p != nullptr ? p : TEXT("?");
    return std::string(t.begin(), t.end());
}

// The cast gives null for a page that is not a placeholder, and the tests use the result without a
// check. They therefore need a dialog in which each page is still a DlgPagePlaceholder.
DlgPagePlaceholder* Placeholder(DlgLUMTRAK& rDlg, int iPage)
{
    return dynamic_cast<DlgPagePlaceholder*>(rDlg.Page(static_cast<DlgPageId>(iPage)));
}

} // namespace

// Each row is run as a pair of calls, Enable(true) and then Enable(false), with the same
// selection. The expected page must have recorded exactly these two calls in this order, and the
// other pages none.
TEST(DlgLUMTRAKEnable, EverySelectionReachesThePageOfItsTypeAndModeWithItsDeleteState)
{
    // Declared before the dialog, so it is in place when the dialog is built and is destroyed
    // after it.
    LUMTRAKSettingsSandbox sandbox;
    FactsDlg dlg;
    for (const Row& r : kRows) {
        for (int iMode = -1; iMode <= 9; ++iMode) {
            // A kAny row runs eleven times, for modes -1 to 9, while a row with mode 7 runs once.
            if (r.iMode != kAny && r.iMode != iMode)
                continue;
            const std::string tWhere = Name(r.eType) + " mode " + std::to_string(iMode) + " " + r.pFacts;
            // Both the facts and the mode have to be set before Enable, which chooses the page
            // from them.
            dlg.f = FactsOf(r.pFacts);
            dlg.SelectSuspendedSet(iMode);
            // One dialog serves all rows, so the pages still hold the calls of the run before.
            // Clearing after the mode is set also keeps anything recorded up to this point out of
            // the count.
            for (int i = 0; i < pgCount; ++i)
                Placeholder(dlg, i)->CallsClear();
            // A state Enable must either keep or replace.
            const bool bBefore = iMode % 2 == 0;
            // Even modes start with Delete on, odd ones with it off; -1 % 2 is -1 in C++, so mode
            // -1 counts as odd. A kAny row thus meets both starting states, and its AsSet is shown
            // to keep each of them.
            dlg.DeleteEnabledSet(bBefore);
            dlg.Enable(true, Of(r.eType));
            const bool bDelete = r.eDelete == D::AsSet ? bBefore : r.eDelete == D::On;
            // Compared before Enable(false), so that only the effect of enabling is measured.
            EXPECT_EQ(dlg.DeleteEnabled(), bDelete) << tWhere;
            // Disabling has to find the same page again from the same selection, mode and facts;
            // otherwise the page enabled before would stay enabled.
            dlg.Enable(false, Of(r.eType));
            for (int i = 0; i < pgCount; ++i) {
                const std::vector<DlgPageCall>& v = Placeholder(dlg, i)->Calls();
                // Looking at every page, not just the expected one, catches a selection that
                // reaches a second page as well. For a kNone row this branch is taken for each i.
                if (i != r.iPage) {
                    EXPECT_TRUE(v.empty()) << tWhere << ": " << i << " was called";
                    continue;
                }
                // Must be an ASSERT: the lines below index v[0] and v[1], which would be out of
                // range after a miscount.
                ASSERT_EQ(v.size(), 2u) << tWhere;
                EXPECT_TRUE(v[0].eKind == DlgPageCall::Enable && v[0].bEnable) << tWhere;
                EXPECT_EQ(v[0].iSelectionType, static_cast<int>(r.eType)) << tWhere;
                EXPECT_TRUE(v[1].eKind == DlgPageCall::Enable && !v[1].bEnable) << tWhere;
            }
            // Checked after Enable(false), so this also shows that disabling a page leaves it the
            // current pane. Rows without a page make no demand on the current pane.
            if (r.iPage != kNone) {
                EXPECT_EQ(dlg.CurrentPane(), dlg.Page(static_cast<DlgPageId>(r.iPage))) << tWhere;
            }
        }
    }
}

// The report selections and the report pages must be numbered in the same order without gaps,
// since both are reached by adding i to the first one. For i = 3, selLUMNavReportTaskList + 3 has
// to open pgDlgReportTaskList + 3. Inserting a report into only one of the two enumerations breaks
// the pairing from there on.
TEST(DlgLUMTRAKEnable, TheSixteenReportLeavesReachTheirPagesInOrderAndOthersHaveNone)
{
    LUMTRAKSettingsSandbox sandbox;
    FactsDlg dlg;
    for (int i = 0; i < 16; ++i) {
        dlg.Enable(true, Of(static_cast<SelectionType>(selLUMNavReportTaskList + i)));
        EXPECT_TRUE(Placeholder(dlg, pgDlgReportTaskList + i)->IsEnabled()) << i;
        EXPECT_EQ(dlg.CurrentPane(), dlg.Page(static_cast<DlgPageId>(pgDlgReportTaskList + i)));
    }
    // These types have no page. The last two are bare numbers, which shows that the message is
    // built from the numeric value and not from a name: for -1 it ends in ": -1".
    for (int iType : {static_cast<int>(selLUMNavRuleItemList), static_cast<int>(selLUMNavYearList),
                      static_cast<int>(selLUMNavInstructorList), static_cast<int>(selLUMNavReport),
                      static_cast<int>(selLUMNavReportList), 90, -1}) {
        EXPECT_EQ(QLXTestThrown([&] { dlg.Enable(true, Of(static_cast<SelectionType>(iType))); }),
                  TEXT("DlgLUMTRAK::Enable()|Illegal Pointer Type: ") + std::to_wstring(iType));
    }
}

// Init and after-show walk the pages in two different tables, and each table must be a permutation
// of the page ids, or a page would be left out or handled twice.
TEST(DlgLUMTRAKEnable, TheTableNamesNinetySevenPagesAndBothOrdersNameEachOnce)
{
    // Samples that the table's position and the page id agree. An entry added to kDlgPages in
    // another place than in the enumeration would shift the names after it.
    EXPECT_STREQ(kDlgPages[pgDlgYearEdit].pName, TEXT("DlgYearEdit"));
    EXPECT_STREQ(kDlgPages[pgDlgTaskItemAssess].pName, TEXT("DlgTaskItemAssess"));
    EXPECT_STREQ(kDlgPages[pgDlgPrint].pName, TEXT("DlgPrint"));
    for (const DlgPageId* pOrder : {kDlgPageInitOrder, kDlgPageAfterShowOrder}) {
        // With pgCount entries, all in range and none repeated, each page must occur exactly once.
        // For three pages 2, 0, 1 would pass, while 2, 0, 2 would fail at i = 2 and so reveal that
        // 1 is missing.
        bool bSeen[pgCount] = {};
        for (int i = 0; i < pgCount; ++i) {
            // The range is asserted first because the value is then used as an index into bSeen.
            ASSERT_GE(pOrder[i], 0);
            ASSERT_LT(pOrder[i], pgCount);
            EXPECT_FALSE(bSeen[pOrder[i]]) << i;
            bSeen[pOrder[i]] = true;
        }
    }
    // An edit page is placed before the assess page of its kind.
    auto at = [](DlgPageId e) {
        // Gives the page's position in the init order. The -1 cannot come up once the loop above
        // has passed, as each page is then in the table.
        for (int i = 0; i < pgCount; ++i)
            if (kDlgPageInitOrder[i] == e)
                return i;
        return -1;
    };
    EXPECT_LT(at(pgDlgTaskItemEdit), at(pgDlgTaskItemAssess));
    EXPECT_LT(at(pgDlgTrainItems), at(pgDlgTrainPreamble));
    EXPECT_LT(at(pgDlgGridItemEdit), at(pgDlgGridItemAssess));
    EXPECT_EQ(kDlgPageAfterShowOrder[pgCount - 1], pgDlgPrint);
}
