#include "tests/panes/PaneFixtureCourse.h"

#include <memory>

#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace panefixture {

namespace {

struct TaskRow {
    const wchar_t* pText;
    int iLevel; // 0 topic, 1 performance element, 2 measurement criteria
    bool bModified;
    bool bInactive;
};

const TaskRow kTasks[] = {
    {L"Safety", 0, false, false},
    {L"Shop safety", 1, true, false},
    {L"Wear goggles", 2, false, false},
    {L"Clear the bench", 2, true, false},
    {L"Fire drill", 2, false, true},
    {L"Welding", 0, true, false},
    {L"Arc welding", 1, false, false},
    {L"Strike an arc", 2, false, false},
    {L"Gas welding", 1, false, false},
    {L"Light the torch", 2, false, false},
};

template <class T>
void Zero(T& r)
{
    std::memset(&r, 0, sizeof(r));
}

} // namespace

void PaneCourseWrite(const QLXString& tPath)
{
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.hdr.Course.tName.Set(kName);
    c.hdr.Course.tSection.Set(kSection);
    c.hdr.Course.tId.Set(kNumber);
    c.hdr.Course.tInstructor.Set(L"Mary Jones");
    c.hdr.Course.tLegend.Set(L"A legend");
    c.heading.uAcadLevelCount = 4;
    for (const TaskRow& r : kTasks) {
        auto d = std::make_unique<LUMTRAKTask::Data>();
        Zero(*d);
        d->tDescription.Set(r.pText);
        d->bHeading = r.iLevel < 2;
        d->bIsCategory = r.iLevel == 0;
        d->bIsModified = r.bModified;
        d->bInactive = r.bInactive;
        d->iProficiencyThreshold = static_cast<uint16_t>(r.iLevel + 2);
        d->wCurrRef.Set(r.iLevel == 0 ? L"CR-1" : L"");
        // The second element is assessed as a whole: its criterion is no task of its own.
        d->bAssessHeading = std::wcscmp(r.pText, L"Gas welding") == 0;
        c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
    }
    const struct {
        const wchar_t* pName;
        const wchar_t* pId;
        bool bInactive;
    } kStudents[] = {{L"Ann Lee", L"A1", false}, {L"Bo Chan", L"B2", false}, {L"Cy Diaz", L"C3", true}};
    for (const auto& s : kStudents) {
        auto d = std::make_unique<LUMTRAKStudent::Data>();
        Zero(*d);
        d->tName.Set(s.pName);
        d->tId.Set(s.pId);
        d->bInactive = s.bInactive;
        auto* p = new LUMTRAKStudent(c, *d, nullptr, 0);
        p->AssessInit(c);
        c.Add(p);
    }
    auto g = std::make_unique<LUMTRAKGridElem::Data>();
    Zero(*g);
    g->tDescription.Set(L"Grid level");
    c.Add(new LUMTRAKGridElem(c, c.NextRecordId(), *g));
    auto a = std::make_unique<LUMTRAKGapElem::Data>();
    Zero(*a);
    a->tDescription.Set(L"Gap outcome");
    a->bIsModified = 1;
    c.Add(new LUMTRAKGapElem(c, c.NextRecordId(), *a));
    c.Save();
    c.Prune();
}

} // namespace panefixture
