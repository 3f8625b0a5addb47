/*
 * Writes a course with gap, grid and articulation outlines to disk, opens it in a test window and
 * hands its node to the test. OpenAll fills the file through FixedElemsAdd, finds the node by its
 * label and selects it by way of the root. FixedWindow answers the current category and heading
 * from whatever node is selected. The read-only switch belongs to LUMTRAKFile as a whole, so
 * TearDown turns it off for the next test.
 */
#include "tests/nav/LUMNavFixedFixture.h"

#include "model/LUMTRAKFile.h"
#include "nav/LUMNavCourse.h"

namespace lumnavtest {

// "LONG." takes 5 characters and the strand the other 35. GapGridAdd therefore stores the subject
// LONG and the strand kLongId + 5, and the node label joins them to this id again.
const wchar_t* const kLongId = L"LONG.abcdefghijklmnopqrstuvwxyz012345678";

namespace {

template <class T>
T* GapGrid(CrossWalkTestCourse& c, const wchar_t* pText, TestLevel e, const wchar_t* pAbbrev = L"",
           const wchar_t* pStrand = L"", bool bNoChildren = false)
{
    T* p = c.Elem<T>(pText, e);
    p->d.tSubjectAbbrev.Set(pAbbrev);
    p->d.tSubject.Set(pAbbrev);
    p->d.tStrand.Set(pStrand);
    p->d.bNoChildren = bNoChildren ? 1 : 0;
    return p;
}

template <class T>
void GapGridAdd(CrossWalkTestCourse& c, const wchar_t* pWord)
{
    GapGrid<T>(c, (std::wstring(pWord) + L" orphan").c_str(), LevelItem, L"OR", L"0");
    GapGrid<T>(c, (std::wstring(pWord) + L" reading").c_str(), LevelCategory);
    GapGrid<T>(c, L"Comprehension", LevelHeading);
    GapGrid<T>(c, L"Main idea", LevelItem, L"RD", L"1.2", true);
    GapGrid<T>(c, L"Long id", LevelItem, L"LONG", kLongId + 5);
    GapGrid<T>(c, (std::wstring(pWord) + L" writing").c_str(), LevelCategory);
}

} // namespace

void FixedElemsAdd(CrossWalkTestCourse& c)
{
    GapGridAdd<LUMTRAKGapElem>(c, L"Gap");
    GapGridAdd<LUMTRAKGridElem>(c, L"Grid");
    c.Elem<LUMTRAKArtic>(L"Artic orphan");
    c.Elem<LUMTRAKArtic>(L"Agreement", LevelCategory);
    c.Elem<LUMTRAKArtic>(L"Program outcomes", LevelHeading);
    c.Elem<LUMTRAKArtic>(L"Empty id", LevelItem);
    LUMTRAKArtic* p = c.Elem<LUMTRAKArtic>(L"Outcome one", LevelItem);
    p->d.tId.Set(L"AC.1");
    p->d.tIdPrefix.Set(L"CC");
    // The result of FindTask is used at once, so the task rows must be in the course before this
    // runs.
    p->Find(c.FindTask(L"Wear goggles")->Id())->ValueSetRaw(3);
    c.Elem<LUMTRAKArtic>(L"Outcome two", LevelItem)->d.tId.Set(L"AC.2");
}

LUMNavArticCategory* FixedWindow::CurrentCategoryArtic()
{
    return pSelected != nullptr ? pSelected->ArticCategory() : nullptr;
}

LUMNavArticHeading* FixedWindow::CurrentHeadingArtic()
{
    return pSelected != nullptr ? pSelected->ArticHeading() : nullptr;
}

void FixedTest::SetUp()
{
    FamilyTest::SetUp();
}

void FixedTest::TearDown()
{
    LUMTRAKFile::OpenReadOnlySet(false);
    FamilyTest::TearDown();
}

LUMNavCourse* FixedTest::OpenAll(bool bReadOnly)
{
    TaskCourseWrite(Path(TEXT("test.lum")), TaskRowsDefault(), [](CrossWalkTestCourse& c) {
        PeopleAdd(c);
        FixedElemsAdd(c);
    });
    pWindow = std::make_unique<FixedWindow>();
    pCourse = CourseNamed(TEXT("Test - T1"));
    if (pCourse == nullptr) {
        ADD_FAILURE() << "no course node \"Test - T1\"";
        return nullptr;
    }
    // Set after the course file is written and before the node is picked, since the course opened
    // by the pick must take this mode.
    LUMTRAKFile::OpenReadOnlySet(bReadOnly);
    pWindow->Pick(pWindow->Root());
    pWindow->Pick(pCourse);
    EXPECT_EQ(pCourse, LUMNavCourse::pLastSelected);
    EXPECT_EQ(bReadOnly, pCourse->Course()->IsReadOnly());
    pCourse->RefreshArtic();
    return pCourse;
}

} // namespace lumnavtest
