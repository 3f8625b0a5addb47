/*
 * Generates a whole course from a seed and reduces a course to one 64-bit number, so a benchmark
 * can compare contents before and after a save and load. One BenchGenerator feeds all the random
 * content, so each draw depends on the number of draws before it. BenchCourseBuild adds tasks,
 * then students, assignments and elements, and only then fills in the values that link them.
 * BenchCourseDigest walks the same lists in a fixed order and looks up the linked values by
 * position. The remaining functions read the clock, register a library and add training plans.
 */
#include "tools/bench/BenchCourse.h"

#include <cstring>
#include <cwctype>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace lumbench {

// Values stand in the order tasks, students, assignments, elements: the typical course has 40
// assignments and the large one 200.
const BenchSizes kBenchTypical = {250, 35, 40, 300};
const BenchSizes kBenchLarge = {3000, 200, 200, 2000};

namespace {

// Changing the length or order of this table changes the generated texts, but not the number of
// draws, so numbers drawn later stay the same.
const wchar_t* const kWords[] = {
    L"weld",     L"joint",    L"bead",      L"torch",    L"cylinder", L"regulator", L"hose",     L"safety",
    L"inspect",  L"prepare",  L"measure",   L"cut",      L"bevel",    L"grind",     L"clamp",    L"fixture",
    L"plate",    L"pipe",     L"fillet",    L"groove",   L"vertical", L"overhead",  L"flat",     L"horizontal",
    L"electrode", L"filler",  L"rod",       L"wire",     L"feed",     L"amperage",  L"voltage",  L"polarity",
    L"shielding", L"gas",     L"flux",      L"slag",     L"porosity", L"undercut",  L"spatter",  L"penetration",
    L"fusion",   L"root",     L"pass",      L"cap",      L"layer",    L"sequence",  L"blueprint", L"symbol",
    L"dimension", L"tolerance", L"layout",  L"square",   L"level",    L"plumb",     L"drill",    L"tap",
    L"thread",   L"fastener", L"bolt",      L"rivet",    L"solder",   L"braze",     L"heat",     L"treat",
    L"temper",   L"anneal",   L"quench",    L"hardness", L"test",     L"bend",      L"tensile",  L"visual",
    L"record",   L"report",   L"maintain",  L"clean",    L"store",    L"handle",    L"operate",  L"adjust",
    L"select",   L"identify", L"describe",  L"explain",  L"demonstrate", L"perform", L"complete", L"apply",
    L"the",      L"a",        L"of",        L"to",       L"with",     L"and",       L"in",       L"on",
    L"for",      L"using",    L"according", L"standard", L"procedure", L"equipment", L"material", L"steel",
    L"aluminum", L"stainless", L"carbon",   L"mild",     L"thin",     L"thick",     L"gauge",    L"position",
};

} // namespace

std::wstring BenchGenerator::Words(std::uint32_t uMin, std::uint32_t uMax)
{
    // Both ends are included: Words(4, 12) takes 4 + Below(9), which is 4 to 12 words. uMax must
    // not be below uMin.
    const std::uint32_t n = uMin + Below(uMax - uMin + 1);
    std::wstring t;
    for (std::uint32_t i = 0; i < n; i++) {
        if (i)
            t += L' ';
        t += kWords[Below(static_cast<std::uint32_t>(std::size(kWords)))];
    }
    // A uMin of 0 can give no words, and then there is no first letter to raise.
    if (!t.empty())
        t[0] = static_cast<wchar_t>(::towupper(t[0]));
    return t;
}

// Splits the number at its last two digits: Code(L"ST", 1234) gives "ST-012.34".
std::wstring BenchGenerator::Code(const wchar_t* pPrefix, std::uint32_t u)
{
    return QLXStringFormatW(64, L"%s-%03u.%02u", pPrefix, u / 100, u % 100);
}

std::wstring BenchGenerator::Guid()
{
    return QLXStringFormatW(64, L"%08X-%04X-%04X-%04X-%04X%08X", unsigned(rng()), Below(0x10000), Below(0x10000),
                            Below(0x10000), Below(0x10000), unsigned(rng()));
}

// Expects an empty course. Adding, removing or moving a single draw changes the content generated
// after it, and with it the digest.
void BenchCourseBuild(LUMTRAKCourse& c, const BenchSizes& s, unsigned uSeed)
{
    BenchGenerator g(uSeed);
    c.hdr.Course.tName.Set(L"Welding Technology");
    c.hdr.Course.tId.Set(L"WLD-" + std::to_wstring(s.nTasks));
    c.hdr.Course.tSection.Set(L"Period 3");
    c.hdr.Course.tLegend.Set(g.Words(4, 12));
    auto d = std::make_unique<LUMTRAKTask::Data>();
    for (std::size_t i = 0; i < s.nTasks; i++) {
        // The buffer is reused, and some fields are set only for some tasks; without clearing,
        // wCurrRef would carry over from an earlier task.
        std::memset(d.get(), 0, sizeof(*d));
        // Tasks 0, 60, 120 and so on are categories, so 250 tasks hold five. A category always
        // counts as a heading too, and makes no Chance draw for it.
        const bool bCategory = i % 60 == 0;
        const bool bHeading = bCategory || g.Chance(10);
        d->bIsCategory = bCategory ? 1 : 0;
        d->bHeading = bHeading ? 1 : 0;
        d->tDescription.Set(bHeading ? g.Words(2, 6) : g.Words(6, 45));
        d->tSourceId.Set(g.Code(L"WLD", static_cast<std::uint32_t>(i)));
        d->wGUID.Set(g.Guid());
        // Uses the same form as the elements' tId but draws from 0 to 4999, so not every reference
        // has an element: with 300 elements ST-001.20 names one and ST-040.00 does not.
        if (g.Chance(30))
            d->wCurrRef.Set(g.Code(L"ST", g.Below(5000)));
        d->iMasteryLevel = static_cast<std::uint16_t>(1 + g.Below(5));
        d->bGraded = g.Chance(20) ? 1 : 0;
        c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
    }
    for (std::size_t i = 0; i < s.nStudents; i++) {
        LUMTRAKStudent::Data sd;
        std::memset(&sd, 0, sizeof(sd));
        sd.tName.Set(g.Words(1, 1) + L", " + g.Words(1, 1));
        sd.tId.Set(QLXStringFormatW(32, L"S%06u", 100000u + static_cast<unsigned>(i)));
        if (g.Chance(30))
            sd.tCommentPublic.Set(g.Words(2, 5));
        sd.uHours = g.Below(400);
        auto* p = new LUMTRAKStudent(c, sd, nullptr, 0);
        // The course already holds all its tasks here. The value loop further down only walks
        // mapAssess and adds no entries.
        p->AssessInit(c);
        c.Add(p);
    }
    auto e = std::make_unique<LUMTRAKAsgnElem::DATA>();
    for (std::size_t i = 0; i < s.nAsgn; i++) {
        std::memset(e.get(), 0, sizeof(*e));
        e->tDescription.Set(g.Words(3, 20));
        e->tId.Set(QLXStringFormatW(32, L"A%04u", static_cast<unsigned>(i)));
        e->tCategory.Set(g.Words(1, 2));
        // Every assignment is due on a day of the school year (September to
        // December; months and days count from 0), as its pane requires of one
        // it lets the user leave.
        e->dtDueDate = QLXDate(2026, static_cast<int>(8 + i % 4), static_cast<int>(i % 28)).Value();
        e->uRecordId = static_cast<std::uint32_t>(1000000 + i);
        auto* p = new LUMTRAKAsgnElem(c, *e, nullptr, 0);
        p->AsgnRefInit(c);
        c.Add(p);
    }
    auto ce = std::make_unique<LUMTRAKCurrElem::Data>();
    for (std::size_t i = 0; i < s.nElems; i++) {
        std::memset(ce.get(), 0, sizeof(*ce));
        ce->tId.Set(g.Code(L"ST", static_cast<std::uint32_t>(i)));
        ce->tSubject.Set(L"Welding");
        ce->tStrand.Set(g.Words(2, 6));
        // Elements come in tens sharing one standard: element 20 is the heading of standard "2"
        // and 21 to 29 follow it.
        ce->tStandard.Set(QLXStringFormatW(32, L"%u", static_cast<unsigned>(i / 10)));
        ce->tDescription.Set(g.Words(8, 40));
        ce->bIsHeading = i % 10 == 0;
        auto* p = new LUMTRAKCurrElem(c, *ce, nullptr, 0);
        p->CurrRefInit(c);
        c.Add(p);
    }
    // The cross-walk loops index vTasks with this count, so a course with assignments or elements
    // needs at least one task.
    const auto nTasks = static_cast<std::uint32_t>(c.vTasks.size());
    for (auto* p : c.vStudents) {
        // About 70 in 100 entries get a value from 0 to 5; the others keep what AssessInit left.
        for (auto& a : p->mapAssess)
            if (g.Chance(70))
                a.ValueSet(g.Below(6));
        for (auto& r : p->mapGrade) {
            // One draw picks the kind: 0 to 4 gives ValueEx, 5 to 9 gives ValueNG, and the rest
            // take a second draw for a grade from 40 to 100.
            const std::uint32_t u = g.Below(100);
            r.ValueSet(u < 5 ? LUMTRAKGrade::ValueEx() : u < 10 ? LUMTRAKGrade::ValueNG() : 40 + g.Below(61));
        }
    }
    // Each assignment and element cross-walks a handful of tasks.
    for (auto* p : c.vAsgnElems)
        for (std::uint32_t k = 3 + g.Below(20); k > 0; k--)
            p->AsgnRef(c.vTasks[g.Below(nTasks)]->Id())->ValueSet(g.Chance(70) ? 100 : 10 * (1 + g.Below(9)));
    for (auto* p : c.vCurrElems)
        for (std::uint32_t k = 1 + g.Below(12); k > 0; k--)
            p->CurrRef(c.vTasks[g.Below(nTasks)]->Id())->ValueSet(1 + g.Below(3));
}

std::unique_ptr<BenchCourse> BenchCourseMake(const QLXString& tPath, const BenchSizes& s, unsigned uSeed)
{
    auto p = std::make_unique<BenchCourse>(tPath);
    BenchCourseBuild(*p, s, uSeed);
    return p;
}

namespace {

class Digest {
public:
    void Add(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; i++)
            u = (u ^ b[i]) * 0x100000001B3ull;
    }
    // Each number goes in as four bytes, whatever the width of its field.
    void Add(std::uint32_t v) { Add(&v, sizeof(v)); }
    template <std::size_t N>
    void Add(const LUMTRAKWText<N>& t)
    {
        const std::wstring s = t.Get();
        Add(s.data(), s.size() * 2);
        // Marks the end of a text; without it "ab" then "c" would give the same digest as "a" then
        // "bc".
        Add(0xFFFFu);
    }
    std::uint64_t Value() const noexcept { return u; }

private:
    std::uint64_t u = 0xCBF29CE484222325ull;
};

} // namespace

// Due dates, element subjects and training plans are not read, so a difference there does not
// show.
std::uint64_t BenchCourseDigest(const LUMTRAKCourse& c)
{
    Digest g;
    g.Add(c.hdr.Course.tName);
    g.Add(c.hdr.Course.tId);
    g.Add(c.hdr.Course.tSection);
    g.Add(c.hdr.Course.tLegend);
    g.Add(static_cast<std::uint32_t>(c.vTasks.size()));
    for (const LUMTRAKTask* t : c.vTasks) {
        g.Add(t->RecordId());
        g.Add(t->d.tDescription);
        g.Add(t->d.tSourceId);
        g.Add(t->d.wGUID);
        g.Add(t->d.wCurrRef);
        // Packs the flags into separate bits, which relies on each being 0 or 1: a graded heading
        // gives 1 + 4 = 5.
        g.Add(static_cast<std::uint32_t>(t->d.bHeading | t->d.bIsCategory << 1 | t->d.bGraded << 2));
        g.Add(t->d.iMasteryLevel);
    }
    // Values by task position: the in-memory task ids are not stored.
    auto values = [&](const auto& rMap) {
        for (const LUMTRAKTask* t : c.vTasks) {
            const auto* p = rMap.Find(t->Id());
            // A missing record still adds a marker, so it differs from a stored 0 and later values
            // keep their place.
            g.Add(p ? p->ValueRaw() : 0xDEADBEEFu);
        }
    };
    g.Add(static_cast<std::uint32_t>(c.vStudents.size()));
    for (const LUMTRAKStudent* s : c.vStudents) {
        g.Add(s->RecordId());
        g.Add(s->d.tName);
        g.Add(s->d.tId);
        g.Add(s->d.tCommentPublic);
        g.Add(s->d.uHours);
        values(s->mapAssess);
        // Grades follow the order of the assignments, as task values follow the order of the
        // tasks.
        for (const LUMTRAKAsgnElem* a : c.vAsgnElems) {
            const LUMTRAKGrade* p = s->mapGrade.Find(a->Id());
            g.Add(p ? p->ValueRaw() : 0xDEADBEEFu);
        }
    }
    g.Add(static_cast<std::uint32_t>(c.vAsgnElems.size()));
    for (const LUMTRAKAsgnElem* a : c.vAsgnElems) {
        g.Add(a->RecordId());
        g.Add(a->d.tDescription);
        g.Add(a->d.tId);
        g.Add(a->d.tCategory);
        values(a->mapRef);
    }
    g.Add(static_cast<std::uint32_t>(c.vCurrElems.size()));
    for (const LUMTRAKCurrElem* e : c.vCurrElems) {
        g.Add(e->RecordId());
        g.Add(e->d.tId);
        g.Add(e->d.tStrand);
        g.Add(e->d.tStandard);
        g.Add(e->d.tDescription);
        g.Add(e->d.bIsHeading);
        values(e->mapRef);
    }
    return g.Value();
}


// Only the difference between two calls means anything, since the counter has no fixed starting
// point.
double BenchSeconds()
{
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(f.QuadPart);
}

// Calls the library's own registration export. Returns false if the library does not load, lacks
// the export or reports failure.
bool BenchDataObject(bool bRegister)
{
    wchar_t a[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, a, MAX_PATH);
    const QLXString t = QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(a), TEXT("cdo32.dll"));
    HMODULE h = ::LoadLibraryW(t.c_str());
    if (h == nullptr)
        return false;
    using Fn = HRESULT(WINAPI*)();
    auto f = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(h, bRegister ? "DllRegisterServer" : "DllUnregisterServer")));
    // The call must come before FreeLibrary, because the address is valid only while the library
    // is loaded.
    const bool b = f != nullptr && SUCCEEDED(f());
    ::FreeLibrary(h);
    return b;
}

// Call it after BenchCourseBuild, so AssessInit sees the tasks. It draws nothing at random.
void BenchCourseTrainingPlans(LUMTRAKCourse& c)
{
    std::uint32_t uId = 900000;  // above every id the generator gives
    for (const wchar_t* pName : {L"Cooperative placement", L"Summer internship"}) {
        LUMTRAKTrain::Data d;
        std::memset(&d, 0, sizeof(d));
        d.tName.Set(pName);
        d.uRecordId = uId++;
        auto* p = new LUMTRAKTrain(c, d, nullptr, 0);
        p->AssessInit(c);
        c.Add(p);
    }
}

} // namespace lumbench
