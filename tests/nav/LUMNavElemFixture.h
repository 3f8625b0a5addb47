// What the curriculum, assignment and rule tests share: a course with a
// short curriculum framework (a category whose item has no heading), two
// assignment headings (items with complete and incomplete reference counts,
// an inactive and a truncated one) and three rules; a main window that also
// answers the current curriculum and assignment nodes and records grading
// pane refreshes; a plug-in host that supplies the grading.
#pragma once

#include "nav/LUMTRAKPlugInHost.h"
#include "tests/nav/LUMNavTaskFixture.h"

namespace lumnavtest {

// While alive with true, a database plug-in supplies the grading.
class GradingHost : public LUMTRAKPlugInHost {
public:
    explicit GradingHost(bool bOn) : pPrevious(bOn ? lumtrakPlugInHostSet(this) : nullptr), bInstalled(bOn) {}
    ~GradingHost() override
    {
        if (bInstalled)
            lumtrakPlugInHostSet(pPrevious);
    }
    unsigned Flags7() override { return 0x08; }

private:
    LUMTRAKPlugInHost* pPrevious;
    bool bInstalled;
};

class ElemWindow : public FamilyWindow {
public:
    LUMNavCurrCategory* CurrentCategoryCurr() override;
    LUMNavCurrHeading* CurrentHeadingCurr() override;
    LUMNavAsgnCategory* CurrentCategoryAsgn() override;
    LUMNavAsgnHeading* CurrentHeadingAsgn() override;
    // Recorded as "PaneRefresh(heading)" or "PaneRefresh(item)".
    void PaneRefresh(LUMNavPane ePane) override;
};

// The elements above, added to a course that has TaskRowsDefault's tasks;
// "Add fractions" is cross-walked to "Wear goggles", and so is "Q1".
void ElemsAdd(CrossWalkTestCourse& c);
// The three lists as TreeDump shows them once built.
std::vector<QLXString> ElemTreeCurr();
std::vector<QLXString> ElemTreeAsgn();
std::vector<QLXString> ElemTreeRule();

class ElemTest : public FamilyTest {
protected:
    // "Test - T1" with the default tasks and the elements, opened in an ElemWindow.
    LUMNavCourse* OpenElems();
    // The stored elements: "C Mathematics", "H ...", "I ...", then the
    // assignments likewise, then "R " and each rule's label.
    std::vector<QLXString> StoredElems();
};

} // namespace lumnavtest
