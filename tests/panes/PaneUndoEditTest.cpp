// The edit undo record of every node kind that edits a course record, driven
// through the model: the record is made before the fields change (as a pane
// makes it), its Execute gives the file back byte for byte and selects the
// node; making the change again gives the changed file again.
#include <memory>

#include "nav/LUMTRAKPlugInHost.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMNavTask.h"
#include "tests/panes/PaneWindowFixture.h"
#include "undo/LUMUndoEdit.h"

using qlxui::ModalAnswer;

namespace paneundoedit {

using panestest::PanesWindowTest;
using panestest::RecordingMain;

// The first node of the type below pParent, depth first; forced nodes (a
// category or heading the tree makes for elements without one) hold no
// record of the course.
LUMNavItem* FirstOfType(LUMNavItem* pParent, SelectionType eType)
{
    // A node is tested before its children, so the result is the first in pre-order. The rfind
    // with position 0 is a prefix test: it yields 0 only when the label starts with "Forced ". A
    // forced node is passed over but still searched, so a real item below it can be found. Returns
    // null when nothing matches.
    for (LUMNavItem* p : pParent->Children()) {
        if (p->NavPtr().eSelectionType == eType && QLXString(p->Label()).rfind(TEXT("Forced "), 0) != 0)
            return p;
        if (LUMNavItem* pFound = FirstOfType(p, eType))
            return pFound;
    }
    return nullptr;
}

// Each instantiation has the same signature whatever the node class, which lets kCases hold them
// as plain function pointers. The assignment to Node* turns the general pointer into the concrete
// class that LUMUndoEdit is built from.
template <class Node>
std::unique_ptr<LUMUndo> Make(LUMNavPtr p)
{
    Node* pNode = p;
    return std::make_unique<LUMUndoEdit>(pNode);
}

// Returns a reference to the live data of the node's record, so writing through it changes the
// open course. The accessor is chosen at compile time: RuleElem() if the node has one, else
// Task(), else Rec(). A new node class with another accessor needs a branch here.
template <class Node>
auto& DataOf(LUMNavPtr p)
{
    Node* pNode = p;
    if constexpr (requires { pNode->RuleElem(); })
        return pNode->RuleElem()->d;
    else if constexpr (requires { pNode->Task(); })
        return pNode->Task()->d;
    else
        return pNode->Rec()->d;
}

// An element's texts as its edit pane changes them, with the modified flag it sets.
template <class Node>
void Described(LUMNavPtr p)
{
    // Builds on the current text, so it is not repeatable: "Grid item" becomes "Changed Grid
    // item", and a second run without an undo between would give "Changed Changed Grid item". The
    // redo step matches the first change only because the undo has restored the text.
    auto& d = DataOf<Node>(p);
    d.tDescription.Set(L"Changed " + d.tDescription.Get());
    d.bIsModified = 1;
}

// One row of the table the test walks. Both function members are plain pointers, so the lambdas in
// the table cannot capture anything and get at their record only through the node passed in.
struct EditCase {
    SelectionType eType;
    // Compared with the text the undo record gives for itself, and used as the trace label when a
    // case fails.
    const TCHAR* pDescription;
    std::unique_ptr<LUMUndo> (*fMake)(LUMNavPtr);
    void (*fChange)(LUMNavPtr);
};

// Each change has to set at least one value that differs from the fixture's, or the oracle reports
// that the file did not change. The test restores the values after each case, so a row does not
// depend on the ones before it.
const EditCase kCases[] = {
    {selLUMNavCourse, TEXT("Edit Course"), Make<LUMNavCourse>,
     [](LUMNavPtr p) {
         LUMNavCourse* pNode = p;
         pNode->Course()->hdr.Course.tName.Set(L"Renamed Course");
         pNode->Course()->hdr.Course.tHostSchool.Set(L"North High");
         // The fixture saves 4. This field sits in the heading block, apart from the course header
         // changed above, so the undo must restore both.
         pNode->Course()->heading.uAcadLevelCount = 6;
     }},
    {selLUMNavStudent, TEXT("Edit Student"), Make<LUMNavStudent>,
     [](LUMNavPtr p) {
         auto& d = DataOf<LUMNavStudent>(p);
         d.tName.Set(L"Ann Lee-Park");
         d.tId.Set(L"A9");
         d.dtEntry = 20070901;
         d.dtExit = 20080601;
         d.eAttend = 2;
         d.uHours = 120;
         d.bInactive = 1;
     }},
    {selLUMNavStudSet, TEXT("Edit Student Set"), Make<LUMNavStudSet>,
     [](LUMNavPtr p) {
         auto& d = DataOf<LUMNavStudSet>(p);
         // The fixture's set has year 1 and 2007, so both fields change.
         d.eYear = 2;
         d.iAcadYear = 2008;
     }},
    {selLUMNavSeg, TEXT("Edit Segment"), Make<LUMNavSeg>,
     [](LUMNavPtr p) {
         auto& d = DataOf<LUMNavSeg>(p);
         // Differs from the fixture in every field it sets: number 1, "First term", weeks 1 to 9,
         // included.
         d.uNumber = 2;
         d.tName.Set(L"Second term");
         d.uFirstWeek = 10;
         d.uLastWeek = 18;
         d.bIncluded = 0;
     }},
    {selLUMNavTrain, TEXT("Edit Training Plan"), Make<LUMNavTrain>,
     [](LUMNavPtr p) { DataOf<LUMNavTrain>(p).tName.Set(L"Welding plan"); }},
    {selLUMNavTaskCategory, TEXT("Edit Topic"), Make<LUMNavTaskCategory>, Described<LUMNavTaskCategory>},
    {selLUMNavTaskHeading, TEXT("Edit Performance Element"), Make<LUMNavTaskHeading>,
     [](LUMNavPtr p) {
         Described<LUMNavTaskHeading>(p);
         // The fixture gives performance elements a threshold of 3, their level plus 2, so 5 is a
         // real change.
         DataOf<LUMNavTaskHeading>(p).iProficiencyThreshold = 5;
         DataOf<LUMNavTaskHeading>(p).bAssessHeading = 1;
     }},
    {selLUMNavTaskItem, TEXT("Edit Measurement Criteria"), Make<LUMNavTaskItem>,
     [](LUMNavPtr p) {
         Described<LUMNavTaskItem>(p);
         // Measurement criteria start at 4 in the fixture.
         DataOf<LUMNavTaskItem>(p).iProficiencyThreshold = 1;
     }},
    {selLUMNavCurrCategory, TEXT("Edit Curriculum Category"), Make<LUMNavCurrCategory>, Described<LUMNavCurrCategory>},
    {selLUMNavCurrHeading, TEXT("Edit Curriculum Heading"), Make<LUMNavCurrHeading>, Described<LUMNavCurrHeading>},
    {selLUMNavCurrItem, TEXT("Edit Curriculum Item"), Make<LUMNavCurrItem>, Described<LUMNavCurrItem>},
    {selLUMNavAsgnCategory, TEXT("Edit Assignment Category"), Make<LUMNavAsgnCategory>,
     [](LUMNavPtr p) {
         Described<LUMNavAsgnCategory>(p);
         DataOf<LUMNavAsgnCategory>(p).tCategory.Set(L"Tests");
     }},
    {selLUMNavAsgnHeading, TEXT("Edit Assignment Heading"), Make<LUMNavAsgnHeading>,
     [](LUMNavPtr p) {
         Described<LUMNavAsgnHeading>(p);
         DataOf<LUMNavAsgnHeading>(p).tDisplayNumber.Set(L"1.");
     }},
    {selLUMNavAsgnItem, TEXT("Edit Assignment Item"), Make<LUMNavAsgnItem>,
     [](LUMNavPtr p) {
         // Refers to the same data that Described changes on the next line, so the order of the
         // two does not matter.
         auto& d = DataOf<LUMNavAsgnItem>(p);
         Described<LUMNavAsgnItem>(p);
         d.tId.Set(L"QZ.1.9");
         d.dtDueDate = 20071015;
         d.bInactive = 1;
         d.bSummarize = 1;
         d.tSummarizeTitle.Set(L"Quiz total");
         d.iMasteryLevel = 4;
     }},
    {selLUMNavRuleItem, TEXT("Edit Rule Item"), Make<LUMNavRuleItem>,
     [](LUMNavPtr p) {
         auto& d = DataOf<LUMNavRuleItem>(p);
         // The fixture's rule is "begins with QZ.1" in any category; type, text and category test
         // all change here.
         d.uType = LUMTRAKRuleElem::TypeContains;
         d.tExpr.Set(L"quiz");
         d.uCatType = 1; // exactly the category
         d.tCatExpr.Set(L"Quiz");
         d.bIsModified = 1;
         d.bIsInactive = 1;
     }},
    {selLUMNavGapCategory, TEXT("Edit Gap Analysis Category"), Make<LUMNavGapCategory>, Described<LUMNavGapCategory>},
    {selLUMNavGapHeading, TEXT("Edit Gap Analysis Heading"), Make<LUMNavGapHeading>, Described<LUMNavGapHeading>},
    {selLUMNavGapItem, TEXT("Edit Gap Analysis Item"), Make<LUMNavGapItem>, Described<LUMNavGapItem>},
    {selLUMNavGridCategory, TEXT("Edit Grid Category"), Make<LUMNavGridCategory>, Described<LUMNavGridCategory>},
    {selLUMNavGridHeading, TEXT("Edit Grid Heading"), Make<LUMNavGridHeading>, Described<LUMNavGridHeading>},
    {selLUMNavGridItem, TEXT("Edit Grid Item"), Make<LUMNavGridItem>, Described<LUMNavGridItem>},
    {selLUMNavArticCategory, TEXT("Edit Articulation Category"), Make<LUMNavArticCategory>,
     [](LUMNavPtr p) {
         Described<LUMNavArticCategory>(p);
         DataOf<LUMNavArticCategory>(p).tInstitution.Set(L"State College");
     }},
    {selLUMNavArticHeading, TEXT("Edit Articulation Heading"), Make<LUMNavArticHeading>,
     Described<LUMNavArticHeading>},
    {selLUMNavArticItem, TEXT("Edit Articulation Item"), Make<LUMNavArticItem>,
     [](LUMNavPtr p) {
         Described<LUMNavArticItem>(p);
         DataOf<LUMNavArticItem>(p).tIdPrefix.Set(L"WEL");
     }},
};

// The plug-in flag under which the tree shows student sets.
class StudentSetsHost : public LUMTRAKPlugInHost {
public:
    // Bit 2, value 4, is the only one set; the other plug-in flags keep what the base class gives.
    unsigned Flags7() override { return 1u << 2; }
};

TEST_F(PanesWindowTest, EditUndoOfEveryRecordKindGivesTheFileBack)
{
    StudentSetsHost host;
    // The host and the dialog are locals reached through globals, so the old host is kept here and
    // both globals are reset before the function ends.
    LUMTRAKPlugInHost* pOld = lumtrakPlugInHostSet(&host);
    RecordingMain dlg;
    pDlgLUMTRAK = &dlg;
    // Only registers the steps; they run once dlg.Run() below has opened the dialog, and the
    // WM_CLOSE at their end lets Run return.
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ToCourse(dlg);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        LUMNavCourse::pLastSelected->RefreshArtic();
        for (const EditCase& c : kCases) {
            SCOPED_TRACE(QLXTestNarrow(c.pDescription));
            // Away from the node, on a pane that writes nothing back, so
            // that only the record can give the old values back.
            dlg.ItemSelect(Topics(dlg));
            // FirstOfType looks only below the node it is given, so the course node, where the
            // search starts, has to be taken directly.
            LUMNavItem* pNode = c.eType == selLUMNavCourse ? Course(dlg) : FirstOfType(Course(dlg), c.eType);
            ASSERT_NE(pNode, nullptr);
            // Declared outside the lambdas because the change step makes the record, the undo step
            // executes it, and it is executed once more after the check. The redo step repeats
            // only the change, so that same record is still there for the last Execute.
            std::unique_ptr<LUMUndo> pRecord;
            // A new oracle for each case, with the next-record-id counter compared as well: an
            // edit adds no record, so even that must come back unchanged.
            paneundo::UndoOracle oracle(*pCourse);
            oracle.Check(
                [&] {
                    pRecord = c.fMake(pNode->NavPtr());
                    c.fChange(pNode->NavPtr());
                },
                [&] {
                    EXPECT_EQ(QLXString(pRecord->Description()), c.pDescription);
                    pRecord->Execute();
                    // Compares addresses, so the undo must select the very node that was edited,
                    // not a rebuilt one with the same content.
                    EXPECT_EQ(dlg.CurrentSelection().Item(), pNode) << "the undo selects the node";
                },
                [&] { c.fChange(pNode->NavPtr()); });
            // Back to the fixture's values, which the node's pane shows, so
            // that leaving the node writes nothing back.
            pRecord->Execute();
        }
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    lumtrakPlugInHostSet(pOld);
}

} // namespace paneundoedit
