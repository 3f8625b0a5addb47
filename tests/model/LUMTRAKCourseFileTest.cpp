// A course file of every record kind with varied content keeps its bytes:
// the fixture, written by an earlier writer, loads and saves to the same
// records, and the same course built in memory saves to them too.
//
// The fixture is made by the builder below: run the second test with
// QLX_WRITE_FIXTURE=<path> set to write it there instead of comparing.
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <random>

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKForcedTask.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "model/LUMTRAKTaskMapItem.h"
#include "tests/support/QLXTestSupport.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKCourseFileTestFile {

namespace {

struct Course : LUMTRAKCourse {
    explicit Course(const QLXString& t) : LUMTRAKCourse(t.c_str()) { ShowProgressSet(false); }
    ~Course() override { Prune(); }
};

class Words {
public:
    std::wstring Text(unsigned uMin, unsigned uMax)
    {
        static const wchar_t* const a[] = {L"weld", L"joint", L"torch", L"inspect", L"measure", L"bevel", L"clamp",
                                           L"plate", L"fillet", L"groove", L"überkopf", L"the", L"with", L"safety",
                                           L"procedure", L"électrode", L"blueprint", L"tolerance", L"of", L"to"};
        std::wstring t;
        for (unsigned n = uMin + Below(uMax - uMin + 1); n > 0; n--)
            t += std::wstring(t.empty() ? L"" : L" ") + a[Below(static_cast<unsigned>(std::size(a)))];
        return t;
    }
    unsigned Below(unsigned n) { return static_cast<unsigned>(rng() % n); }

private:
    std::mt19937 rng{7};
};

template <class T, class D = typename T::Data>
T* NewElem(LUMTRAKCourse& c, Words& w, uint32_t uRecordId)
{
    auto p = std::make_unique<D>();
    std::memset(p.get(), 0, sizeof(D));
    if constexpr (requires { p->tDescription; })
        p->tDescription.Set(w.Text(3, 30));
    if constexpr (requires { p->tId; })
        p->tId.Set(w.Text(1, 2));
    if constexpr (requires { p->tExpr; })
        p->tExpr.Set(L"A>" + std::to_wstring(w.Below(100)));
    p->uRecordId = uRecordId;
    auto* e = new T(c, *p, nullptr, 0);
    e->RefInit(c);
    return e;
}

// Every record kind, texts of varied lengths (some beyond ASCII), values of
// every width and the modified bits of some.
void Build(LUMTRAKCourse& c)
{
    Words w;
    c.hdr.Course.tName.Set(L"Welding Technology");
    c.hdr.Course.tId.Set(L"WLD-7");
    c.hdr.Course.tLegend.Set(w.Text(2, 8));
    c.heading.uAcadLevelCount = 3;
    auto d = std::make_unique<LUMTRAKTask::Data>();
    for (int i = 0; i < 14; i++) {
        std::memset(d.get(), 0, sizeof(*d));
        d->bIsCategory = i % 7 == 0;
        d->bHeading = i % 7 == 0 || i % 7 == 3;
        d->tDescription.Set(w.Text(d->bHeading ? 1 : 5, d->bHeading ? 4 : 40));
        d->tSourceId.Set(L"WLD-" + std::to_wstring(100 + i));
        d->wGUID.Set(L"G" + std::to_wstring(w.Below(1000000)));
        d->iMasteryLevel = static_cast<uint16_t>(w.Below(6));
        c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
    }
    for (int i = 0; i < 3; i++) {
        LUMTRAKStudent::Data s;
        std::memset(&s, 0, sizeof(s));
        s.tName.Set(w.Text(2, 2));
        s.tId.Set(L"S" + std::to_wstring(1000 + i));
        s.uHours = w.Below(300);
        auto* p = new LUMTRAKStudent(c, s, nullptr, 0);
        p->AssessInit(c);
        c.Add(p);
    }
    for (int i = 0; i < 2; i++) {
        LUMTRAKSeg::Data s;
        std::memset(&s, 0, sizeof(s));
        s.tName.Set(w.Text(1, 3));
        s.bIncluded = static_cast<uint8_t>(i);
        auto* p = new LUMTRAKSeg(c, s, nullptr, 0);
        p->AssessInit(c);
        c.Add(p);
    }
    LUMTRAKTrain::Data t;
    std::memset(&t, 0, sizeof(t));
    t.tName.Set(w.Text(2, 4));
    auto* pTrain = new LUMTRAKTrain(c, t, nullptr, 0);
    pTrain->AssessInit(c);
    c.Add(pTrain);
    LUMTRAKStudSet::Data ss;
    std::memset(&ss, 0, sizeof(ss));
    ss.tCourseId.Set(L"WLD-7");
    ss.iAcadYear = 2025;
    c.Add(new LUMTRAKStudSet(c, ss));
    auto m = std::make_unique<LUMTRAKTaskMapItem::Data>();
    std::memset(m.get(), 0, sizeof(*m));
    m->Source.tDescription.Set(w.Text(3, 9));
    m->Source.bHeading = 1;
    c.Add(new LUMTRAKTaskMapItem(c, *m));
    c.Add(NewElem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(c, w, 500));
    c.Add(NewElem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(c, w, 501));
    c.Add(NewElem<LUMTRAKRuleElem>(c, w, 0));
    for (int i = 0; i < 3; i++)
        c.Add(NewElem<LUMTRAKCurrElem>(c, w, 0));
    c.Add(NewElem<LUMTRAKGridElem>(c, w, 0));
    c.Add(NewElem<LUMTRAKArtic>(c, w, 0));
    c.Add(NewElem<LUMTRAKGapElem>(c, w, 0));
    c.Add(NewElem<LUMTRAKGapElem>(c, w, 0));

    // Values: some left as read (raw), some edited (modified bit set).
    auto values = [&](auto& rMap, unsigned uRange) {
        for (auto& r : rMap) {
            const unsigned u = w.Below(4);
            if (u == 1)
                r.ValueSet(w.Below(uRange));
            else if (u == 2)
                r.ValueSetRaw(w.Below(uRange));
        }
    };
    for (auto* p : c.vStudents) {
        values(p->mapAssess, 6);
        values(p->mapGrade, 101);
        p->Grade(c.vAsgnElems[0]->Id())->SetNG();
    }
    for (auto* p : c.vSegs)
        values(p->mapAssess, 4);
    for (auto* p : c.vTrains)
        values(p->mapAssess, 4);
    for (auto* p : c.vAsgnElems) {
        values(p->mapRef, 101);
        p->mapRef.begin()->FlagSet(true);
    }
    for (auto* p : c.vRuleElems)
        values(p->mapRef, 5000);
    for (auto* p : c.vCurrElems)
        values(p->mapRef, 4);
    for (auto* p : c.vGridElems)
        values(p->mapRef, 4);
    for (auto* p : c.vArtics)
        values(p->mapRef, 4);
    for (auto* p : c.vGapElems)
        values(p->mapRef, 3);
}

std::vector<uint8_t> FileBytes(const QLXString& tPath)
{
    QLXWinFile f;
    f.OpenShare(tPath.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    std::vector<uint8_t> v(static_cast<size_t>(QLXWinFile::FileSize(tPath.c_str())));
    if (!v.empty())
        f.Read(v.data(), static_cast<DWORD>(v.size()));
    f.Close();
    return v;
}

// The records of a course file, with the saving user's name (stamped on
// every save) blanked and handed back.
std::vector<uint8_t> Records(const QLXString& tPath, std::wstring& tUser)
{
    LUMTRAKFileStream s;
    s.OpenRead(tPath.c_str());
    std::vector<uint8_t> v;
    uint8_t buf[65536];
    for (uint32_t n; (n = s.ReadBytes(buf, sizeof(buf))) > 0;)
        v.insert(v.end(), buf, buf + n);
    s.Close();
    for (size_t i = 0; i + 8 <= v.size();) {
        const uint32_t uSize = TestU32(v, i), uType = TestU32(v, i + 4);
        if (uSize < 8 || uType == LUMTRAKRecordEnd)
            break;
        if (uType == LUMTRAKRecordHeading) {
            const size_t iName = i + offsetof(LUMTRAKHeader::Heading, WindowsId);
            tUser = TestWide(v, iName, decltype(LUMTRAKHeader::Heading::WindowsId)::Chars);
            std::memset(v.data() + iName, 0, sizeof(LUMTRAKHeader::Heading::WindowsId));
        }
        i += uSize;
    }
    return v;
}

const TCHAR kFixture[] = TEXT("model/fixtures/every-kind.lum");

void ExpectSameFile(const QLXString& tExpected, const QLXString& tActual)
{
    std::wstring tUserA, tUserB;
    const std::vector<uint8_t> a = Records(tExpected, tUserA), b = Records(tActual, tUserB);
    ASSERT_GT(a.size(), 14u * sizeof(LUMTRAKTask::Data));
    const auto d = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_TRUE(a == b) << "records differ: " << a.size() << " and " << b.size() << " bytes, first at "
                        << (d.first - a.begin());
    // Saved by the same user, the stored bytes are the same too.
    if (tUserA == tUserB) {
        EXPECT_TRUE(FileBytes(tExpected) == FileBytes(tActual));
    }
}

} // namespace

TEST(LUMTRAKCourseFile, EarlierWritersFileLoadsAndSavesToTheSameRecords)
{
    // The fixture's students carry no last-imported date: built and loaded
    // on a clock that shows none, they keep it.
    TestStudentDay day(0);
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("every-kind.lum");
    ASSERT_TRUE(::CopyFile(QLXTestFixture(kFixture).c_str(), tPath.c_str(), FALSE));
    {
        Course c(tPath);
        c.Load(true, true);
        EXPECT_EQ(14u, c.vTasks.size());
        EXPECT_EQ(3u, c.vStudents.size());
        EXPECT_EQ(3u, c.vCurrElems.size());
        EXPECT_EQ(2u, c.vGapElems.size());
        EXPECT_EQ(1u, c.vTaskMapItems.size());
        c.Save();
    }
    // The same bytes: the file stays and no backup is rotated.
    EXPECT_EQ(0u, LUMTRAKCourse::BackupFiles(tPath.c_str()).size());
    ExpectSameFile(QLXTestFixture(kFixture), tPath);
    // Twice: what the new writer wrote loads and saves to itself.
    {
        Course c(tPath);
        c.Load(true, true);
        c.Save();
    }
    ExpectSameFile(QLXTestFixture(kFixture), tPath);
}

TEST(LUMTRAKCourseFile, BuiltCourseSavesToTheFixturesRecords)
{
    // The fixture's students carry no last-imported date: built and loaded
    // on a clock that shows none, they keep it.
    TestStudentDay day(0);
    TCHAR aOut[MAX_PATH] = TEXT("");
    const bool bWrite = ::GetEnvironmentVariable(TEXT("QLX_WRITE_FIXTURE"), aOut, MAX_PATH) > 0;
    QLXTestTempDir dir;
    const QLXString tPath = bWrite ? QLXString(aOut) : dir / TEXT("built.lum");
    {
        Course c(tPath);
        Build(c);
        // As every full load does: the numbers are part of the task records.
        c.AssignTaskNumbers();
        c.Save();
    }
    if (!bWrite)
        ExpectSameFile(QLXTestFixture(kFixture), tPath);
}

// Every cross-walk value by task position: what a save and load must keep.
std::vector<uint32_t> CrossWalks(const LUMTRAKCourse& c)
{
    std::vector<uint32_t> v;
    for (const LUMTRAKTask* t : c.vTasks) {
        for (const LUMTRAKCurrElem* e : c.vCurrElems)
            v.push_back(e->CurrRef(t->Id())->ValueRaw());
        for (const LUMTRAKAsgnElem* e : c.vAsgnElems)
            v.push_back(e->AsgnRef(t->Id())->ValueRaw());
    }
    return v;
}

// A topic whose first task is no heading, as the tree shows under a forced
// heading: the forced record, never in the course, gets a value of none in
// every element, and the course saves (File > Save) and loads back the same
// cross-walks, its file unchanged by the forced record.
TEST(LUMTRAKCourseFile, AForcedTaskReadsNoCrossWalkAndLeavesTheFileAsItWas)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("forced.lum");
    std::vector<uint32_t> vSaved;
    {
        Course c(tPath);
        const struct {
            bool bCategory, bHeading;
            const wchar_t* pText;
        } kTasks[] = {{true, true, L"Cutting"}, {false, false, L"Cut a bevel"}, {false, true, L"Torch"},
                      {false, false, L"Light the torch"}};
        for (const auto& r : kTasks) {
            auto d = std::make_unique<LUMTRAKTask::Data>();
            std::memset(d.get(), 0, sizeof(*d));
            d->bIsCategory = r.bCategory;
            d->bHeading = r.bHeading;
            d->tDescription.Set(r.pText);
            c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
        }
        for (unsigned i = 0; i < 3; i++) {
            auto e = std::make_unique<LUMTRAKCurrElem::Data>();
            std::memset(e.get(), 0, sizeof(*e));
            e->tDescription.Set(L"Standard " + std::to_wstring(i));
            auto* p = new LUMTRAKCurrElem(c, *e, nullptr, 0);
            p->CurrRefInit(c);
            c.Add(p);
            p->CurrRef(c.vTasks[1 + i]->Id())->ValueSet(1 + i);
            auto a = std::make_unique<LUMTRAKAsgnElem::Data>();
            std::memset(a.get(), 0, sizeof(*a));
            a->tDescription.Set(L"Quiz " + std::to_wstring(i));
            c.Add(new LUMTRAKAsgnElem(c, c.NextRecordId(), *a));
            c.vAsgnElems.back()->AsgnRef(c.vTasks[3 - i]->Id())->ValueSet(10 * (i + 1));
        }
        vSaved = CrossWalks(c);
        // As every full load does: the numbers are part of the task records.
        c.AssignTaskNumbers();
        c.Save();
    }
    for (int iRound = 0; iRound < 2; iRound++) {
        SCOPED_TRACE(iRound);
        Course c(tPath);
        c.Load(true, true);
        EXPECT_EQ(CrossWalks(c), vSaved);
        auto d = std::make_unique<LUMTRAKTask::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->bHeading = 1;
        d->tDescription.Set(L"Forced Heading");
        const LUMTRAKTask forced(c.NextRecordId(), *d);
        LUMTRAKForcedTaskFollow(c, forced);
        LUMTRAKForcedTaskFollow(c, forced);
        for (const LUMTRAKCurrElem* e : c.vCurrElems)
            EXPECT_EQ(0u, e->CurrRef(forced.Id())->Value());
        for (const LUMTRAKAsgnElem* e : c.vAsgnElems)
            EXPECT_EQ(0u, e->AsgnRef(forced.Id())->Value());
        c.CheckIntegrityCurrElems();
        c.Save();
        // Unchanged bytes: the save kept the file and rotated no backup.
        EXPECT_EQ(0u, LUMTRAKCourse::BackupFiles(tPath.c_str()).size());
    }
}

} // namespace LUMTRAKCourseFileTestFile
