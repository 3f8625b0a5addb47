/*
 * Supplies what the people-list templates leave open for students, student sets, segments and
 * training plans, and instantiates the templates for them. When a list is built, the kind's Sort
 * runs first, Records then yields the nodes, and Protected decides whether a placeholder follows.
 * Later the nodes call Label for their text and Refuse when the selection is to leave them.
 * Records returns the course's own vectors by reference, so a list sees their present order and
 * not a copy.
 */
#include "nav/LUMNavPeopleNodes.h"

#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavPeopleImpl.h"

// ---- students

std::vector<LUMTRAKStudent*>& LUMNavStudentKind::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vStudents;
}

std::wstring LUMNavStudentKind::Label(const LUMTRAKStudent& r)
{
    std::wstring t = r.d.tName.Get();
    if (r.d.bInactive != 0)
        t += L" - Inactive";
    return t;
}

bool LUMNavStudentKind::Protected(LUMTRAKCourse& rCourse)
{
    // Either condition alone withholds the placeholder.
    return rCourse.IsStudentListWriteProtected() || lumtrak7FlagBit2();
}

void LUMNavStudentKind::Sort(LUMNavCourse& rCourse)
{
    rCourse.SortStudents();
}

bool LUMNavStudentKind::Refuse(LUMNavStudent* pNode)
{
    // Outside the edit page PaneCheck is not called at all, so its message cannot appear there.
    return LUMNavMain().SelectSuspended() == pmEdit && LUMNavMain().PaneCheck(pNode);
}

bool LUMNavStudentKind::DeleteAllowed()
{
    // The same flag bit also withholds the placeholder, so while it is set students can be neither
    // added nor deleted here.
    return !lumtrak7FlagBit2();
}

// ---- student sets

std::vector<LUMTRAKStudSet*>& LUMNavStudSetKind::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vStudSets;
}

std::wstring LUMNavStudSetKind::Label(const LUMTRAKStudSet& r)
{
    std::wstring t = r.d.tCourseId.Get();
    // The flags are independent and the order is fixed. With only bit 1 set, id "X1" and year 2024
    // give "X1 - 2024"; a year of 87 would show as "0087".
    if (lumtrak7FlagBit0())
        t += L" - " + LUMTRAKStudSet::YearToString(r.d.eYear);
    if (lumtrak7FlagBit1())
        t += L" - " + QLXStringFormatW(16, L"%04d", static_cast<int>(r.d.iAcadYear));
    return t;
}

bool LUMNavStudSetKind::Protected(LUMTRAKCourse& rCourse)
{
    return rCourse.IsStudSetWriteProtected();
}

void LUMNavStudSetKind::Sort(LUMNavCourse& rCourse)
{
    rCourse.SortStudSets();
}

bool LUMNavStudSetKind::Refuse(LUMNavStudSet* pNode)
{
    return LUMNavMain().SelectSuspended() == pmEdit && LUMNavMain().PaneCheck(pNode);
}

// ---- segments and training plans

std::vector<LUMTRAKSeg*>& LUMNavSegKind::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vSegs;
}

std::wstring LUMNavSegKind::Label(const LUMTRAKSeg& r)
{
    return r.Title();
}

bool LUMNavSegKind::Protected(LUMTRAKCourse& rCourse)
{
    return rCourse.IsSegWriteProtected();
}

void LUMNavSegKind::Sort(LUMNavCourse& rCourse)
{
    rCourse.SortSegs();
}

std::vector<LUMTRAKTrain*>& LUMNavTrainKind::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vTrains;
}

std::wstring LUMNavTrainKind::Label(const LUMTRAKTrain& r)
{
    return r.d.tName.Get();
}

bool LUMNavTrainKind::Protected(LUMTRAKCourse& rCourse)
{
    return rCourse.IsTrainWriteProtected();
}

void LUMNavTrainKind::Sort(LUMNavCourse& rCourse)
{
    rCourse.SortTrains();
}

// These match the extern template declarations in the header; a kind without its three lines here
// would fail to link.
template class LUMNavPeopleList<LUMNavStudentKind>;
template class LUMNavPeopleNode<LUMNavStudentKind>;
template class LUMNavPeopleNew<LUMNavStudentKind>;
template class LUMNavPeopleList<LUMNavStudSetKind>;
template class LUMNavPeopleNode<LUMNavStudSetKind>;
template class LUMNavPeopleNew<LUMNavStudSetKind>;
template class LUMNavPeopleList<LUMNavSegKind>;
template class LUMNavPeopleNode<LUMNavSegKind>;
template class LUMNavPeopleNew<LUMNavSegKind>;
template class LUMNavPeopleList<LUMNavTrainKind>;
template class LUMNavPeopleNode<LUMNavTrainKind>;
template class LUMNavPeopleNew<LUMNavTrainKind>;

bool LUMNavTrainKind::Refuse(LUMNavTrain* pNode)
{
    // No pane mode is tested here, unlike for students and student sets: PaneCheck itself must
    // tell whether the pane has anything to check.
    return LUMNavMain().PaneCheck(pNode);
}

bool LUMNavSegKind::Refuse(LUMNavSeg* pNode)
{
    return LUMNavMain().PaneCheck(pNode);
}
