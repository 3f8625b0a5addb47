// The course of the gap, grid, articulation and location tests: the task
// list and people of the family tests, and gap, grid and articulation
// elements, each outline beginning with an orphan item (a forced category
// and heading in the tree), one id of 40 characters, an articulation item
// with an empty id text and one whose value for "Wear goggles" is set.
#pragma once

#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavGap.h"
#include "tests/nav/LUMNavTaskFixture.h"

namespace lumnavtest {

// The 40-character id of the second gap and grid item.
extern const wchar_t* const kLongId;

void FixedElemsAdd(CrossWalkTestCourse& c);

// A family window that answers the current articulation category and heading
// from the selection.
class FixedWindow : public FamilyWindow {
public:
    LUMNavArticCategory* CurrentCategoryArtic() override;
    LUMNavArticHeading* CurrentHeadingArtic() override;
};

class FixedTest : public FamilyTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens "Test - T1" with the default rows, people and the elements
    // (read-only with bReadOnly), then builds the articulation list.
    LUMNavCourse* OpenAll(bool bReadOnly = false);
    FixedWindow& Window() { return static_cast<FixedWindow&>(*pWindow); }
    LUMNavItem* Gap() { return pCourse->ListItem(LUMNavCourseSlot::GapCategoryList); }
    LUMNavItem* Grid() { return pCourse->ListItem(LUMNavCourseSlot::GridCategoryList); }
    LUMNavItem* Artic() { return pCourse->ListItem(LUMNavCourseSlot::ArticCategoryList); }
};

} // namespace lumnavtest
