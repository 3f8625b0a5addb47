// The course object over real files: locks between objects and processes,
// loading, saving with backups, failures and crashes in the middle of a save,
// deleting, copying, comparing and the course queries.
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <set>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "model/LUMTRAKTaskMapItem.h"
#include "model/LUMTRAKUserShare.h"
#include "tests/support/QLXTestSupport.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKCourseTestFile {

namespace {

// Test courses show no progress window. The course looks after the records that joined it, and
// Prune in the destructor lets them go, so a test only deletes records that were refused or that
// Delete took out again.
struct Course : LUMTRAKCourse {
    explicit Course(const QLXString& t) : LUMTRAKCourse(t.c_str()) { ShowProgressSet(false); }
    ~Course() override { Prune(); }
};

// Makes a task without adding it; until the course's Add takes it, the caller owns it. The cleared
// struct leaves the record id at 0, which Add replaces with the next free one. A category is also
// marked as a heading, and the source id is the text with S- in front, which the query test
// searches for.
LUMTRAKTask* NewTask(LUMTRAKCourse& c, const std::wstring& t, bool bHeading = false, bool bCategory = false)
{
    auto p = std::make_unique<LUMTRAKTask::Data>();
    std::memset(p.get(), 0, sizeof(*p));
    p->tDescription.Set(t);
    p->bHeading = bHeading || bCategory;
    p->bIsCategory = bCategory;
    p->tSourceId.Set(L"S-" + t);
    return new LUMTRAKTask(c.NextRecordId(), *p);
}

// AssessInit gives the student a value for each task the course has at this moment. Tasks that
// join later get their value from the course's own Add.
LUMTRAKStudent* NewStudent(LUMTRAKCourse& c, const std::wstring& tName, const std::wstring& tId)
{
    LUMTRAKStudent::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tName.Set(tName);
    d.tId.Set(tId);
    auto* p = new LUMTRAKStudent(c, d, nullptr, 0);
    p->AssessInit(c);
    return p;
}

// Included by default, because IsTaskAssessedInSeg passes over segments whose bIncluded is 0.
LUMTRAKSeg* NewSeg(LUMTRAKCourse& c, const std::wstring& tName, uint8_t bIncluded = 1)
{
    LUMTRAKSeg::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tName.Set(tName);
    d.bIncluded = bIncluded;
    auto* p = new LUMTRAKSeg(c, d, nullptr, 0);
    p->AssessInit(c);
    return p;
}

LUMTRAKTrain* NewTrain(LUMTRAKCourse& c, const std::wstring& tName)
{
    LUMTRAKTrain::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tName.Set(tName);
    auto* p = new LUMTRAKTrain(c, d, nullptr, 0);
    p->AssessInit(c);
    return p;
}

LUMTRAKStudSet* NewStudSet(LUMTRAKCourse& c, const std::wstring& tId, int iYear)
{
    LUMTRAKStudSet::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tCourseId.Set(tId);
    d.iAcadYear = iYear;
    return new LUMTRAKStudSet(c, d);
}

LUMTRAKTaskMapItem* NewMapItem(LUMTRAKCourse& c, const std::wstring& t)
{
    auto p = std::make_unique<LUMTRAKTaskMapItem::Data>();
    std::memset(p.get(), 0, sizeof(*p));
    p->Source.tDescription.Set(t);
    p->Source.bHeading = 1;
    return new LUMTRAKTaskMapItem(c, *p);
}

// An element of kind T with values for every task of the course.
template <class T, class D = typename T::Data>
T* NewElem(LUMTRAKCourse& c, const std::wstring& tText, uint32_t uId = 0)
{
    // D is a parameter of its own because LUMTRAKAsgnElem calls its struct DATA and the other
    // kinds call it Data.
    auto p = std::make_unique<D>();
    std::memset(p.get(), 0, sizeof(D));
    // Each requires test is settled at compile time for the kind at hand, so the text goes into
    // whichever of the three fields that kind has and the other branches are not compiled.
    if constexpr (requires { p->tDescription; })
        p->tDescription.Set(tText);
    if constexpr (requires { p->tId; })
        p->tId.Set(tText);
    if constexpr (requires { p->tExpr; })
        p->tExpr.Set(tText);
    p->uRecordId = uId;
    auto* e = new T(c, *p, nullptr, 0);
    e->RefInit(c);
    return e;
}

// A small course of every kind; iMark varies the values.
void Fill(LUMTRAKCourse& c, int iMark, size_t nTasks = 4)
{
    c.hdr.Course.tName.Set(L"Welding I");
    c.hdr.Course.tId.Set(L"W1");
    c.hdr.Course.tLegend.Set(L"legend " + std::to_wstring(iMark));
    // Tasks come first: the helpers below fill their lists from the tasks the course already has.
    // Task 0 is the only heading, and with four tasks the texts run from Task 0 to Task 3.
    for (size_t i = 0; i < nTasks; i++)
        c.Add(NewTask(c, L"Task " + std::to_wstring(i), i == 0, false));
    c.Add(NewStudent(c, L"Ann Lee", L"A1"));
    c.Add(NewStudent(c, L"Bo Chan", L"B2"));
    c.Add(NewSeg(c, L"Fall"));
    c.Add(NewTrain(c, L"Plan"));
    c.Add(NewStudSet(c, L"Set", 2009));
    c.Add(NewMapItem(c, L"Map"));
    c.Add(NewElem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(c, L"Quiz", 500));
    c.Add(NewElem<LUMTRAKRuleElem>(c, L"Rule"));
    c.Add(NewElem<LUMTRAKCurrElem>(c, L"Curr"));
    c.Add(NewElem<LUMTRAKGridElem>(c, L"Grid"));
    c.Add(NewElem<LUMTRAKArtic>(c, L"Artic"));
    c.Add(NewElem<LUMTRAKGapElem>(c, L"Gap"));
    // Values depend on iMark and the task, so a value that lands on the wrong task changes the
    // fingerprint. With iMark 1, a task with id 0 gets 25 and one with id 1 gets 50.
    for (auto* a : c.vAsgnElems)
        for (auto* t : c.vTasks)
            a->AsgnRef(t->Id())->ValueSet(static_cast<uint32_t>(25 * (iMark + t->Id())));
    // The remainder keeps the values within 0 to 4: with iMark 3, ids 0, 1 and 2 give 3, 4 and 0.
    for (auto* s : c.vStudents)
        for (auto* t : c.vTasks)
            s->Assess(t->Id())->ValueSet(static_cast<uint32_t>((iMark + t->Id()) % 5));
}

// Everything a save must keep, as one text.
std::wstring Fingerprint(const LUMTRAKCourse& c)
{
    // The legend is added by hand because the course key does not contain it. Lists are walked in
    // their stored order, so a changed order counts as a difference too. The key does contain the
    // heading's user, which WriteHeader fills in, so tests that compare with a file take this text
    // from a course that has been saved.
    std::wstring t = c.KeyString(L'|') + L"#" + c.hdr.Course.tLegend.Get() + L"#";
    auto add = [&](const auto& v) {
        for (auto* p : v)
            t += p->KeyString(L'|') + L";";
    };
    add(c.vTasks);
    add(c.vStudents);
    add(c.vStudSets);
    add(c.vSegs);
    add(c.vTrains);
    add(c.vTaskMapItems);
    add(c.vAsgnElems);
    add(c.vRuleElems);
    add(c.vCurrElems);
    add(c.vGridElems);
    add(c.vArtics);
    add(c.vGapElems);
    // Numbers are added one by one through the lookup by id. The result is used unchecked, so
    // every task and assignment element must have its entry in these lists.
    for (auto* a : c.vAsgnElems)
        for (auto* k : c.vTasks)
            t += L"," + std::to_wstring(a->AsgnRef(k->Id())->Value());
    for (auto* s : c.vStudents)
        for (auto* a : c.vAsgnElems)
            t += L"g" + std::to_wstring(s->Grade(a->Id())->Value());
    for (auto* s : c.vStudents)
        for (auto* k : c.vTasks)
            t += std::to_wstring(s->Assess(k->Id())->Value());
    return t;
}

// Loads through a fresh object that closes the file again, so the text comes from the file alone
// and nothing keeps it open for the next save.
std::wstring Saved(const QLXString& tPath)
{
    Course c(tPath);
    c.Load(true, true);
    return Fingerprint(c);
}

// A course loaded with its file kept open holds it against moving, and a save moves the old file
// to a backup name. The hold therefore ends first.
void SaveBracketed(LUMTRAKCourse& c)
{
    c.CloseFileHeldOpen();
    c.Save();
}

std::set<std::wstring> Names(const QLXTestTempDir& d)
{
    std::set<std::wstring> v;
    QLXFileList list((d.Path() + TEXT("\\*")).c_str());
    list.Rebuild();
    for (int i = 0; i < list.Count(); i++)
        v.insert(QLXStringToW(QLXWinFile::RemovePath(list.Element(i))));
    return v;
}

// Writes raw records through the course file stream.
void WriteRaw(const QLXString& tPath, const std::vector<std::vector<uint8_t>>& vRecords)
{
    // Nothing is checked or added on the way, which is how the tests get broken files. A loadable
    // file needs a header first and kEnd last.
    LUMTRAKFileStream s;
    s.OpenWrite(tPath.c_str());
    for (const auto& r : vRecords)
        s.WriteBytes(r.data(), static_cast<uint32_t>(r.size()));
    s.Close();
}

// A bare header: a name and, at 616, the counter for the next record id. With the counter left at
// 0 it stands behind the ids of the records that follow.
std::vector<uint8_t> HeaderBytes(uint32_t uNext = 0)
{
    return TestBytes(1881).Header(1881, 10).Wide(132, L"Raw").U32(616, uNext).v;
}

std::vector<uint8_t> TaskBytes(uint32_t uId)
{
    return TestBytes(12520).Header(12520, 11).Wide(9, L"T").U32(4141, uId).v;
}

// Record type 0 ends a course file; without it Load runs on into missing data and fails.
const std::vector<uint8_t> kEnd = TestBytes(8).Header(8, 0).v;

} // namespace

namespace {
// Lives outside the test because the function given to TaskNumbererSet captures nothing.
int gNumbered = 0;
}

// The conduit (8-bit) and the main programs (wide) read and write the same
// course files: both builds save this course to the checked-in bytes, and
// load them back with every text intact, non-ASCII letters included.
TEST(LUMTRAKCourse, BothBuildsSaveAndLoadTheSameBytes)
{
    // The fixture's students carry no last-imported date (see OtherWritersRecordsLoad).
    TestStudentDay day(0);
    const std::wstring tName = L"Soudure \u00e9l\u00e9mentaire \u20ac \u00df";
    const std::string tFixture = QLXTestReadFile(QLXTestFixture(TEXT("model/fixtures/course-both-builds.lum")));
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("course.lum");
    std::wstring tSaved;
    {
        Course c(tPath);
        Fill(c, 3);
        c.hdr.Course.tName.Set(tName);
        c.vTasks.back()->d.tDescription.Set(L"Schwei\u00dfen: \u00e9tape \u20ac");
        c.vStudents.back()->d.tName.Set(L"Ren\u00e9e Gro\u00df");
        // numbered, as a full load numbers them
        c.AssignTaskNumbers();
        SaveBracketed(c);
        tSaved = Fingerprint(c);
    }
    EXPECT_TRUE(QLXTestReadFile(tPath) == tFixture) << "the saved bytes differ from the fixture";

    QLXTestWriteFile(tPath, tFixture);
    Course c(tPath);
    c.Load(true, true);
    EXPECT_EQ(tSaved, Fingerprint(c));
    EXPECT_EQ(tName, c.hdr.Course.tName.Get());
    EXPECT_EQ(std::wstring(L"Schwei\u00dfen: \u00e9tape \u20ac"), c.vTasks.back()->Description());
    EXPECT_EQ(std::wstring(L"Ren\u00e9e Gro\u00df"), c.vStudents.back()->d.tName.Get());
    EXPECT_EQ(tName + L" - W1", QLXStringToW(c.TitleString()));

    // Loaded and saved again, the course is the same bytes.
    SaveBracketed(c);
    EXPECT_TRUE(QLXTestReadFile(tPath) == tFixture) << "a load and save changed the bytes";
}

TEST(LUMTRAKCourse, SaveLoadRoundTripHeaderOnlyAndHeldOpen)
{
    // The numberer is one hook for all courses, so the old one is put back at the end. This one
    // only adds up the tasks it is called for. The final count of 4 comes from the one full load
    // of four tasks; filling, saving and header reads add nothing.
    auto old = LUMTRAKCourse::TaskNumbererSet([](LUMTRAKCourse& c) { gNumbered += static_cast<int>(c.vTasks.size()); });
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("course.lum");
    std::wstring tSaved;
    {
        Course c(tPath);
        Fill(c, 1);
        SaveBracketed(c);
        tSaved = Fingerprint(c);
        EXPECT_EQ(0, c.LockCount());
        EXPECT_FALSE(QLXWinFile::Exists(c.LockPath().c_str()));
    }
    {
        Course c(tPath);
        c.Load(true, false);
        EXPECT_EQ(tSaved, Fingerprint(c));
        EXPECT_TRUE(c.IsFileHeldOpen());
        EXPECT_EQ(4u, c.vTasks.size());
        // Ids count from 0 in file order after a load. They are not the record ids, which start at
        // 1.
        EXPECT_EQ(0u, c.vTasks[0]->Id());
        EXPECT_EQ(3u, c.vTasks[3]->Id());
        // Held open for reading: nobody can replace the file meanwhile.
        QLXWinFile w;
        EXPECT_FALSE(w.OpenShareTry(tPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, 0));
    }
    Course h(tPath);
    h.Load(false, false);
    EXPECT_EQ(std::wstring(L"Welding I - W1"), QLXStringToW(h.TitleString()));
    EXPECT_TRUE(h.vRecords.empty());
    EXPECT_TRUE(h.vTasks.empty());
    // A header read stays open for reading unless asked to close.
    EXPECT_TRUE(h.IsFileHeldOpen());
    h.CloseFileHeldOpen();
    Course hc(tPath);
    hc.Load(false, true);
    EXPECT_FALSE(hc.IsFileHeldOpen());
    // Only full loads number the tasks.
    EXPECT_EQ(4, gNumbered);
    LUMTRAKCourse::TaskNumbererSet(old);
}

TEST(LUMTRAKCourse, RecordIdsAndDuplicates)
{
    Course c(TEXT("x.lum"));
    auto* t = NewTask(c, L"A");
    c.Add(t);
    EXPECT_EQ(1u, t->RecordId());
    EXPECT_EQ(2u, c.hdr.Course.uNextRecordId);
    auto* u = NewTask(c, L"B");
    // The id is taken by the first task. Add must refuse before it stores the pointer, since the
    // test frees the task straight afterwards and the course would be left with a dangling one.
    u->d.uRecordId = 1;
    ExpectFatal([&] { c.Add(u); }, TEXT("LUMTRAKCourse::RecordIdUnique()"), TEXT("Duplicate Record: 1"));
    delete u;
    EXPECT_EQ(1u, c.vTasks.size());
    // Tasks joining together: one taken id refuses them all, the first
    // too, and every student keeps a value for exactly the course's tasks.
    c.Add(NewStudent(c, L"Ann Lee", L"A1"));
    auto* v = NewTask(c, L"C");
    auto* w = NewTask(c, L"D");
    // The taken id sits in the second of the pair, so a course that added tasks one at a time
    // would already hold the first when it failed.
    w->d.uRecordId = c.vStudents[0]->d.uRecordId;
    ExpectFatal([&] { c.Add(std::vector<LUMTRAKTask*>{v, w}); }, TEXT("LUMTRAKCourse::RecordIdUnique()"),
                QLXStringFormat(32, TEXT("Duplicate Record: %u"), w->d.uRecordId).c_str());
    EXPECT_EQ(1u, c.vTasks.size());
    EXPECT_FALSE(c.vStudents[0]->mapAssess.Contains(v->Id())) << "C did not join";
    w->d.uRecordId = 0;
    c.Add(std::vector<LUMTRAKTask*>{w, v});
    ASSERT_EQ(3u, c.vTasks.size());
    for (const LUMTRAKTask* p : c.vTasks)
        EXPECT_TRUE(c.vStudents[0]->mapAssess.Contains(p->Id())) << p->Id();

    c.hdr.Course.tSection.Set(L"AM");
    // The lambda sets name and id before it builds the title; the section goes between them, after
    // a comma.
    EXPECT_EQ(std::wstring(L"Welding I, AM - W1"), [&] {
        c.hdr.Course.tName.Set(L"Welding I");
        c.hdr.Course.tId.Set(L"W1");
        return QLXStringToW(c.TitleString());
    }());
}

// The course's key is no record id: loading never raises the counter to it,
// and a counter once raised to key + 1 comes back to the records' ids, unless
// records may have taken ids from it.
TEST(LUMTRAKCourse, CourseKeyIsNoRecordId)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("Łukasz Wiśniewski.lum");
    constexpr uint32_t kKey = 0x4C530001;
    const struct {
        const char* pName;
        // The small-key case is the exception to watch: its counter of 41 is also key + 1, yet it
        // stays, because such a value may just as well come from records that were deleted.
        uint32_t uKey;
        uint32_t uStored;
        std::vector<uint32_t> vIds;
        // What the counter must be after loading. With the large key, a stored counter of exactly
        // key + 1 falls back to the highest record id plus one, 33 + 1 = 34, or to 1 without
        // records. At key + 3 it stays, since ids above the key may have been given out. A counter
        // behind the records moves up, from 20 to 34.
        uint32_t uLoaded;
    } cases[] = {
        {"sound counter", kKey, 34, {1, 2, 33}, 34},
        {"counter raised from the key", kKey, kKey + 1, {1, 2, 33}, 34},
        {"raised from the key, no records", kKey, kKey + 1, {}, 1},
        {"above the key: ids may have been given", kKey, kKey + 3, {1, 2, 33}, kKey + 3},
        {"records took ids from it", kKey, kKey + 3, {1, kKey + 1, kKey + 2}, kKey + 3},
        {"small key: ids of deleted records", 40, 41, {1, 2, 33}, 41},
        {"counter behind the records", kKey, 20, {1, 2, 33}, 34},
        {"key above the records, counter behind", kKey, 2, {1, 7}, 8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pName);
        std::vector<std::vector<uint8_t>> v = {TestBytes(1881).Header(1881, 10).Wide(132, L"Raw").U32(612, k.uKey)
                                                   .U32(616, k.uStored).v};
        for (uint32_t u : k.vIds)
            v.push_back(TaskBytes(u));
        v.push_back(kEnd);
        WriteRaw(tPath, v);
        Course c(tPath);
        c.Load(true, true);
        EXPECT_EQ(k.uLoaded, c.hdr.Course.uNextRecordId);
        EXPECT_EQ(k.uKey, c.hdr.Course.uRecordId);
        // Saved and loaded again, the counter stays where loading left it.
        ASSERT_TRUE(c.LockAccessRetry(0));
        // The lock is already held here, so Save runs inside it; the UnlockAccess that follows
        // gives back the outer lock.
        c.Save();
        c.UnlockAccess();
        Course again(tPath);
        again.Load(true, true);
        EXPECT_EQ(k.uLoaded, again.hdr.Course.uNextRecordId);
    }
}

// Grades are keyed by the element's key: new elements keyed 0, or by the
// run-time counter that also numbers tasks, must never meet a key in use.
TEST(LUMTRAKCourse, NewAssignmentElementsNeverShareAGradeKey)
{
    Course c(TEXT("x.lum"));
    c.Add(NewTask(c, L"A"));
    c.Add(NewStudent(c, L"Ann Lee", L"A1"));
    LUMTRAKAsgnElem::DATA d;
    std::memset(&d, 0, sizeof(d));
    auto* pLoaded = new LUMTRAKAsgnElem(c, 50, d); // as read from a file: key = record id
    pLoaded->d.uRecordId = 50;
    c.Add(pLoaded);
    // Newcomers whose keys clash: two ask for 0 and one for 50, which the loaded element has. Add
    // has to tell them apart, since a student's grades are looked up by that key alone.
    auto* pZero1 = new LUMTRAKAsgnElem(c, 0, d);
    auto* pZero2 = new LUMTRAKAsgnElem(c, 0, d);
    auto* pCounter = new LUMTRAKAsgnElem(c, 50, d); // the counter met the loaded key
    c.Add(pZero1);
    c.Add(pZero2);
    c.Add(pCounter);
    std::set<uint32_t> sKeys;
    for (auto* e : c.vAsgnElems) {
        EXPECT_TRUE(sKeys.insert(e->Id()).second) << e->Id();
        EXPECT_NE(nullptr, c.vStudents[0]->Grade(e->Id()));
    }
    // The element that came first keeps its key, because grades stored under 50 belong to it.
    EXPECT_EQ(50u, pLoaded->Id());
    uint32_t u = c.NextRecordIdAsgnElem();
    EXPECT_EQ(0u, sKeys.count(u));
}

TEST(LUMTRAKCourse, CorruptFilesGiveTheirErrors)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("bad.lum");
    struct Case {
        const char* pName;
        std::vector<std::vector<uint8_t>> vRecords;
        std::wstring tLocation;
        // Only the beginning of the message is compared, since some messages go on with a value
        // that depends on the file.
        std::wstring tMessagePrefix;
    };
    const Case cases[] = {
        {"first record a task", {TaskBytes(7), kEnd}, L"LUMTRAKCourse::Load()", QLXStringToW(TEXT("Corrupt Course File: ") + tPath)},
        {"header in the middle", {HeaderBytes(), HeaderBytes(), kEnd}, L"LUMTRAKCourse::Load()",
         L"Unexpected Record Type: 1, 0x"},
        {"duplicate id", {HeaderBytes(), TaskBytes(7), TaskBytes(7), kEnd}, L"LUMTRAKCourse::RecordIdUnique()",
         L"Duplicate Record: 7"},
        {"task without id", {HeaderBytes(), TaskBytes(0), kEnd}, L"LUMTRAKCourse::Load()", L"Task Without Id"},
        {"no end record", {HeaderBytes(), TaskBytes(7)}, L"LUMTRAKRecord::ReadData()", L"Unable to read data: "},
        {"type 23", {HeaderBytes(), TestBytes(16).Header(16, 23).v, kEnd}, L"LUMTRAKCourse::Load()",
         L"Unexpected Record Type: 23, 0x"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pName);
        auto v = k.vRecords;
        // The row in the table repeats a type 10 header; here it is swapped for one of type 1, the
        // type that the expected message names.
        if (std::string(k.pName) == "header in the middle")
            v[1] = TestBytes(440).Header(440, 1).v;
        WriteRaw(tPath, v);
        Course c(tPath);
        // QLXTestThrown gives location and message joined by a bar, so finding the expected text
        // at position 0 checks both.
        QLXString t = QLXTestThrown([&] { c.Load(true, true); });
        EXPECT_EQ(0u, QLXStringToW(t).find(k.tLocation + L"|" + k.tMessagePrefix)) << std::string(t.begin(), t.end());
    }
}

// Records that other writers (older versions, the handheld side) leave in a
// course file load: a segment without task bytes, a training plan with bytes
// after its suffix, a student saved on an earlier day, a record-id counter
// behind the records.
TEST(LUMTRAKCourse, OtherWritersRecordsLoad)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("other.lum");
    // Day numbers, one apart. TestStudentDay sets the day the load works with, so the result does
    // not depend on the date of the test run.
    const DWORD uSaved = 739963, uLoaded = uSaved + 1;
    TestStudentDay day(uLoaded);
    // uSize is the stored size only. 674 makes a complete record without task bytes; 676 serves as
    // the expected record after two zero bytes have been appended to it.
    auto seg = [](uint32_t uSize) {
        return TestBytes(674).Header(uSize, 19).U32(8, 2).Wide(12, L"Spring").U32(153, 9).U32(158, 2).v;
    };
    auto text = [](const std::wstring& t) {
        std::vector<uint8_t> v((t.size() + 1) * 2, 0);
        std::memcpy(v.data(), t.data(), t.size() * 2);
        return v;
    };
    // vExtra counts in the size of the record but in none of the three lengths: with three extra
    // bytes the record is 669 + 6 + 2 + 4 + 3 = 684 long, while the lengths account for 681.
    auto plan = [&](const std::vector<uint8_t>& vExtra) {
        std::vector<uint8_t> vPre = text(L"ab"), vSuf = text(L"z"), vTasks = {0x81, 2};
        return TestBytes(669)
            .Header(static_cast<uint32_t>(669 + vPre.size() + vTasks.size() + vSuf.size() + vExtra.size()), 9)
            .Wide(8, L"Plan").U32(140, 9).U32(145, 6).U32(149, 2).U32(153, 4)
            .Append(vPre).Append(vTasks).Append(vSuf).Append(vExtra).v;
    };
    auto student = [&](uint32_t uDay) {
        return TestBytes(437).Header(437 + 2, 12).Wide(8, L"Ann Lee").U32(140, 9).U32(304, uDay).Append({0x84, 3}).v;
    };
    auto written = [&](auto& r, const LUMTRAKCourse& c) {
        LUMTRAKRecordMemStream s;
        r.Write(s, c);
        return s.Bytes();
    };
    struct Case {
        const char* pName;
        std::vector<uint8_t> vRecord;
        std::function<void(Course&)> check;
    };
    const Case cases[] = {
        {"segment without task bytes", seg(674),
         [&](Course& c) {
             ASSERT_EQ(1u, c.vSegs.size());
             EXPECT_TRUE(c.vSegs[0]->mapAssess.Empty());
             // Saved with a zero byte for each task.
             std::vector<uint8_t> v = seg(676);
             v.insert(v.end(), {0, 0});
             EXPECT_EQ(v, written(*c.vSegs[0], c));
         }},
        {"training plan with bytes after its suffix", plan({0x5A, 0x5A, 0x5A}),
         [&](Course& c) {
             ASSERT_EQ(1u, c.vTrains.size());
             LUMTRAKTrain& r = *c.vTrains[0];
             EXPECT_EQ(L"ab", r.tPreamble);
             EXPECT_EQ(L"z", r.tSuffix);
             EXPECT_EQ(0x81u, r.Assess(c.vTasks[0]->Id())->ValueRaw());
             EXPECT_EQ(2u, r.Assess(c.vTasks[1]->Id())->ValueRaw());
             // The bytes after the suffix are not kept.
             EXPECT_EQ(plan({}), written(r, c));
         }},
        {"student saved the day before", student(uSaved),
         [&](Course& c) {
             ASSERT_EQ(1u, c.vStudents.size());
             // Loading moves the day forward to the day of the load, and the student is saved with
             // it; the other bytes stay.
             EXPECT_EQ(uLoaded, c.vStudents[0]->d.dtLastImported);
             EXPECT_EQ(student(uLoaded), written(*c.vStudents[0], c));
         }},
        {"counter behind the records", TaskBytes(9),
         [&](Course& c) {
             // The header says 2 while ids 7, 8 and 9 are in use, so loading raises the counter to
             // 10. Ids handed out from 2 upwards would in time collide with them.
             EXPECT_EQ(10u, c.hdr.Course.uNextRecordId);
             auto* p = NewTask(c, L"new");
             c.Add(p);
             std::set<uint32_t> ids;
             for (auto* r : c.vRecords)
                 EXPECT_TRUE(ids.insert(r->RecordId()).second) << r->RecordId();
             EXPECT_EQ(10u, p->RecordId());
             EXPECT_EQ(11u, c.hdr.Course.uNextRecordId);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pName);
        // Two tasks (ids 7 and 8) before the record, a counter of 2 in the header.
        WriteRaw(tPath, {HeaderBytes(2), TaskBytes(7), TaskBytes(8), k.vRecord, kEnd});
        Course c(tPath);
        c.Load(true, true);
        k.check(c);
    }
}

TEST(LUMTRAKCourse, TruncatedFilesFailAndNeverLoadPart)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("course.lum");
    {
        Course c(tPath);
        Fill(c, 2, 30);
        SaveBracketed(c);
    }
    const std::string whole = QLXTestReadFile(tPath);
    const QLXString tCut = d / TEXT("cut.lum");
    // Steps of just over a fortieth of the size make at most 40 cuts, from the empty file on. Each
    // cut loses at least the last byte, so the end record is never whole and no cut may load.
    for (size_t n = 0; n < whole.size(); n += 1 + whole.size() / 40) {
        SCOPED_TRACE(n);
        QLXTestWriteFile(tCut, whole.substr(0, n));
        Course c(tCut);
        QLXString t = QLXTestThrown([&] { c.Load(true, true); });
        EXPECT_NE(QLXString(TEXT("(nothing thrown)")), t);
    }
}

TEST(LUMTRAKCourse, BackupNumbering)
{
    struct Case {
        const char* pName;
        std::vector<std::wstring> vBefore;
        std::wstring tCreated;
        std::vector<std::wstring> vGone;
    };
    // 25 names in the first list; 20 in the second, from 99985 to 99999 and on from 0 to 4, as
    // after the number has wrapped.
    std::vector<std::wstring> v0to24, v99985to4;
    for (int i = 0; i <= 24; i++)
        v0to24.push_back(QLXStringFormatW(16, L"c.%05d", i));
    for (int i = 99985; i <= 99999; i++)
        v99985to4.push_back(QLXStringFormatW(16, L"c.%05d", i));
    for (int i = 0; i <= 4; i++)
        v99985to4.push_back(QLXStringFormatW(16, L"c.%05d", i));
    // A save that replaces a course adds one backup and keeps 20. From 25 old ones the new c.00025
    // makes 26, so the six lowest go. In the wrapped list the new number is 5, and the 21st file
    // pushes out 99985, the oldest, although 0 is the smallest number.
    const Case cases[] = {
        {"first save", {}, L"c.00000", {}},
        {"keeps 20", v0to24, L"c.00025", {L"c.00000", L"c.00001", L"c.00002", L"c.00003", L"c.00004", L"c.00005"}},
        {"ignores letters", {L"c.12x", L"c.tmp", L"c.t0"}, L"c.00000", {}},
        {"wraps, oldest by age", v99985to4, L"c.00005", {L"c.99985"}},
        {"wraps at the top", {L"c.99998", L"c.99999"}, L"c.00000", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pName);
        QLXTestTempDir d;
        for (const auto& t : k.vBefore)
            QLXTestWriteFile(d / QLXStringFromW(t), "x");
        Course c(d / TEXT("c.lum"));
        Fill(c, 1);
        // The first save finds no earlier course file and so makes no backup. The changed legend
        // makes the second save differ, and that one moves the first file to the new number.
        SaveBracketed(c);
        c.hdr.Course.tLegend.Set(L"changed");
        SaveBracketed(c);
        auto names = Names(d);
        EXPECT_TRUE(names.count(k.tCreated)) << "created";
        for (const auto& t : k.vGone)
            EXPECT_FALSE(names.count(t)) << std::string(t.begin(), t.end());
        size_t nNumbered = 0;
        for (const auto& t : names)
            if (t.size() == 7 && std::all_of(t.begin() + 2, t.end(), iswdigit))
                nNumbered++;
        EXPECT_LE(nNumbered, 20u);
        EXPECT_TRUE(names.count(L"c.lum"));
        // Only the two long lists hold enough files to reach the limit exactly; the others just
        // have to stay within it.
        if (k.vBefore.size() > 2 && std::string(k.pName) != "ignores letters") {
            EXPECT_EQ(20u, nNumbered);
        }
    }
}

TEST(LUMTRAKCourse, UnchangedSaveRotatesNoBackup)
{
    QLXTestTempDir d;
    Course c(d / TEXT("c.lum"));
    Fill(c, 1);
    SaveBracketed(c);
    c.hdr.Course.tLegend.Set(L"second");
    SaveBracketed(c);
    ASSERT_EQ(1u, LUMTRAKCourse::BackupFiles(c.PathName().c_str()).size());
    // twenty visits that change nothing keep the one real earlier version
    for (int i = 0; i < 21; i++)
        SaveBracketed(c);
    // 21 rotations would have been one more than the 20 backups kept, enough to push out the only
    // real earlier version.
    const QLXStrings v = LUMTRAKCourse::BackupFiles(c.PathName().c_str());
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ(d / TEXT("c.00000"), v[0]);
    EXPECT_FALSE(QLXTestFileExists(d / TEXT("c.tmp")));
    EXPECT_EQ(0, c.LockCount());
}

TEST(LUMTRAKCourse, MoveToBackupMakesTheNewestBackup)
{
    QLXTestTempDir d;
    // Twenty backups are the full number, so the move below must also drop the oldest.
    for (int i = 0; i < 20; i++)
        QLXTestWriteFile(d / QLXStringFormat(16, TEXT("c.%05d"), i), "x");
    Course c(d / TEXT("c.lum"));
    Fill(c, 1);
    SaveBracketed(c);
    const std::string bytes = QLXTestReadFile(c.PathName());
    c.MoveToBackup();
    EXPECT_FALSE(QLXTestFileExists(c.PathName()));
    // BackupFiles lists from oldest to newest; the last entry is the file just moved, with its
    // bytes unchanged, and c.00000 has made room for it.
    const QLXStrings v = LUMTRAKCourse::BackupFiles(c.PathName().c_str());
    ASSERT_EQ(20u, v.size());
    EXPECT_EQ(d / TEXT("c.00020"), v.back());
    EXPECT_EQ(bytes, QLXTestReadFile(v.back()));
    EXPECT_FALSE(QLXTestFileExists(d / TEXT("c.00000")));
}

TEST(LUMTRAKCourse, TemporaryNamesCarryALetter)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    // TempFileName only picks a name that is free and creates nothing, so the test puts each file
    // there itself before asking again. The letter keeps these names apart from numbered backups,
    // which have digits only.
    EXPECT_EQ(d / TEXT("c.tmp"), LUMTRAKCourse::TempFileName(tPath.c_str()));
    QLXTestWriteFile(d / TEXT("c.tmp"), "");
    EXPECT_EQ(d / TEXT("c.t0"), LUMTRAKCourse::TempFileName(tPath.c_str()));
    QLXTestWriteFile(d / TEXT("c.t0"), "");
    EXPECT_EQ(d / TEXT("c.t1"), LUMTRAKCourse::TempFileName(tPath.c_str()));
}

namespace {
// Counts the saves that write; asks for one more save from inside the first.
struct NestedSaver : Course {
    using Course::Course;
    int iWrites = 0;
    bool bAsk = true;
    // Position 0 opens each write, so writes are counted there. At position 1 the first write is
    // under way and Save is called again: that call must return without writing, and the course
    // makes up for it once the first save is done.
    void SaveProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args) override
    {
        if (uPosition == 0)
            iWrites++;
        if (bAsk && uPosition == 1) {
            // Cleared before Save, so that the second write does not ask for a third.
            bAsk = false;
            Save();
            EXPECT_EQ(1, iWrites);
        }
        Course::SaveProgress(uPosition, uTotal, pFormat, args);
    }
};
} // namespace

TEST(LUMTRAKCourse, SaveAskedDuringASaveRunsOnceMore)
{
    QLXTestTempDir d;
    NestedSaver c(d / TEXT("c.lum"));
    Fill(c, 1);
    c.Save();
    EXPECT_EQ(2, c.iWrites);
    // the second write found nothing changed: no backup
    EXPECT_FALSE(QLXTestFileExists(d / TEXT("c.00000")));
    EXPECT_TRUE(QLXTestFileExists(d / TEXT("c.lum")));
}

TEST(LUMTRAKCourse, ReadOnlyCourseRefusesToSave)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    {
        Course c(tPath);
        Fill(c, 1);
        SaveBracketed(c);
    }
    Course c(tPath);
    ASSERT_TRUE(c.LockAccessReadOnlyRetry(false));
    c.Load(true, false);
    EXPECT_TRUE(c.IsReadOnly());
    // Read-only protects the task list in effect, but the stored flag stays clear:
    // IsTaskListWriteProtected looks at both, TaskListWriteProtectFlag at the flag alone.
    EXPECT_TRUE(c.IsTaskListWriteProtected());
    EXPECT_FALSE(c.TaskListWriteProtectFlag());
    EXPECT_FALSE(c.IsFullyWritable(false));
    ExpectFatal([&] { c.Save(); }, TEXT("LUMTRAKCourse::Save1()"), TEXT("Unable to save a read-only course: ") + tPath);
    c.UnlockAccess();
}

TEST(LUMTRAKFile, LocksWithinOneProgram)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    QLXTestWriteFile(tPath, "x");
    Course a(tPath), b(tPath);
    ASSERT_TRUE(a.LockAccessRetry(0));
    bool bRetry = false;
    LUMTRAKUserShare* pHolder = nullptr;
    // A refused LockAccess hands out the holder's details in an object the caller has to delete.
    // Both courses run in this program, so the holder is the current user.
    EXPECT_FALSE(b.LockAccess(false, bRetry, pHolder));
    ASSERT_NE(nullptr, pHolder);
    EXPECT_EQ(LUMTRAKUserShare().UserName(), pHolder->UserName());
    delete pHolder;
    // Locks nest within one object: two more requests, even a read-only one, raise the count to 3,
    // and the lock file stays until the third UnlockAccess.
    EXPECT_TRUE(a.LockAccessRetry(0));
    EXPECT_TRUE(a.LockAccessReadOnlyRetry(false));
    EXPECT_EQ(3, a.LockCount());
    a.UnlockAccess();
    a.UnlockAccess();
    EXPECT_TRUE(QLXWinFile::Exists(a.LockPath().c_str()));
    {
        Course e(tPath);
        // A reader may join while another object holds the write lock, and stays read-only. Its
        // own lock also makes LockMove fail, which refuses a file object that already holds one.
        ASSERT_TRUE(e.LockAccessReadOnlyRetry(false));
        EXPECT_TRUE(e.IsReadOnly());
        EXPECT_TRUE(QLXWinFile::Exists(a.LockPath().c_str()));
        ExpectFatal([&] { e.LockMove(b); }, TEXT("LUMTRAKFile::LockMove()"), TEXT("iLockCount!=0"));
    }
    a.UnlockAccess();
    EXPECT_FALSE(QLXWinFile::Exists(a.LockPath().c_str()));

    // A lock file nobody holds is replaced by the next writer.
    QLXTestWriteFile(LUMTRAKFile::LockPathOf(tPath.c_str()), "stale");
    EXPECT_TRUE(b.LockAccessRetry(0));
    b.UnlockAccess();

    // A setting for the whole program: while it is on, write locks are refused even on a free
    // file, and LockAccessAlways fails instead of waiting. It is switched off again so that later
    // tests can lock.
    LUMTRAKFile::OpenReadOnlySet(true);
    EXPECT_FALSE(b.LockAccessRetry(-1));
    ExpectFatal([&] { b.LockAccessAlways(); }, TEXT("LUMTRAKFile::LockAccessAlways()"),
                TEXT("Unable to lock file: ") + LUMTRAKFile::LockPathOf(tPath.c_str()));
    LUMTRAKFile::OpenReadOnlySet(false);
}

TEST(LUMTRAKFile, LockHolderReadAndWrite)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lck");
    {
        // Written where the file stands, read back from its beginning.
        QLXWinFile f;
        ASSERT_TRUE(f.OpenShareTry(tPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0));
        LUMTRAKFile::LockHolderWrite(f);
        std::unique_ptr<LUMTRAKUserShare> p(LUMTRAKFile::LockHolderRead(f));
        ASSERT_NE(nullptr, p);
        LUMTRAKUserShare me;
        EXPECT_EQ(me.UserName(), p->UserName());
        EXPECT_EQ(me.ComputerName(), p->ComputerName());
    }
    const std::string tGood = QLXTestReadFile(tPath);
    // The record is 2064 bytes, 0x0810, and starts with that size in four bytes, lowest byte
    // first; the version follows at byte 4. The case that begins with 11 08 therefore claims
    // 0x0811, 2065 bytes.
    ASSERT_EQ(2064u, tGood.size());
    std::string tVersion2 = tGood;
    tVersion2[4] = 2;
    const struct {
        const char* pName;
        std::string tBytes;
        // False means that LockHolderRead returns null and does not throw, so a reader can cope
        // with a lock file that is empty or only partly written.
        bool bHolder;
    } k[] = {
        {"as written", tGood, true},
        {"empty", "", false},
        {"size only", tGood.substr(0, 4), false},
        {"one byte short", tGood.substr(0, 2063), false},
        {"other size", std::string("\x11\x08\0\0", 4) + tGood.substr(4), false},
        {"other version", tVersion2, false},
    };
    for (const auto& r : k) {
        SCOPED_TRACE(r.pName);
        QLXTestWriteFile(tPath, r.tBytes);
        QLXWinFile f;
        ASSERT_TRUE(f.OpenShareTry(tPath.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
        std::unique_ptr<LUMTRAKUserShare> p(LUMTRAKFile::LockHolderRead(f));
        EXPECT_EQ(r.bHolder, p != nullptr);
    }
}

// A second program holding a course: takes the write lock, says so, waits.
QLXTEST_CHILD(course_holder)
{
    // Widens the argument character by character, which is only right for ASCII; paths with other
    // letters go through PathArg.
    QLXString tPath(vArgs.at(0).begin(), vArgs.at(0).end());
    QLXString tReady(vArgs.at(1).begin(), vArgs.at(1).end());
    QLXString tDone(vArgs.at(2).begin(), vArgs.at(2).end());
    Course c(tPath);
    if (!c.LockAccessRetry(0))
        return 2;
    // The parent passes the names of these events. ready is set only once the lock is held, so the
    // parent does not race the lock. The wait ends after a minute even if the parent is gone.
    QLXTestEvent ready(tReady), done(tDone);
    ready.Set();
    done.Wait(60000);
    return 0;
}

TEST(LUMTRAKFile, SecondProgramIsRefusedAndReadsTheHolder)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    QLXTestWriteFile(tPath, "x");
    const QLXString tReady = QLXTestUniqueName(TEXT("ready")), tDone = QLXTestUniqueName(TEXT("done"));
    // Both events exist before the child starts, so neither side can miss the other's signal.
    QLXTestEvent ready(tReady), done(tDone);
    QLXTestChild child("course_holder", {QLXTestNarrow(tPath), QLXTestNarrow(tReady), QLXTestNarrow(tDone)});
    ASSERT_TRUE(ready.Wait(30000));

    Course c(tPath);
    bool bRetry = false;
    LUMTRAKUserShare* pHolder = nullptr;
    EXPECT_FALSE(c.LockAccess(false, bRetry, pHolder));
    // True tells the caller that waiting can help: the file is locked by someone else and may come
    // free.
    EXPECT_TRUE(bRetry);
    ASSERT_NE(nullptr, pHolder);
    LUMTRAKUserShare me;
    EXPECT_EQ(me.UserName(), pHolder->UserName());
    EXPECT_EQ(me.ComputerName(), pHolder->ComputerName());
    delete pHolder;
    EXPECT_FALSE(c.LockAccessRetry(1));

    // Read-only beside the holder, whose lock file stays.
    EXPECT_TRUE(c.LockAccessReadOnlyRetry(false));
    EXPECT_TRUE(c.IsReadOnly());
    EXPECT_TRUE(QLXWinFile::Exists(c.LockPath().c_str()));
    c.UnlockAccess();
    done.Set();
    EXPECT_EQ(0u, child.Wait());

    // The holder ended: the lock is free again.
    EXPECT_TRUE(c.LockAccessRetry(0));
    c.UnlockAccess();
}

TEST(LUMTRAKFile, LockLeftByADeadProgramIsTakenOver)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    QLXTestWriteFile(tPath, "x");
    const QLXString tReady = QLXTestUniqueName(TEXT("ready")), tDone = QLXTestUniqueName(TEXT("done"));
    QLXTestEvent ready(tReady), done(tDone);
    {
        QLXTestChild child("course_holder", {QLXTestNarrow(tPath), QLXTestNarrow(tReady), QLXTestNarrow(tDone)});
        ASSERT_TRUE(ready.Wait(30000));
        // Kill ends the child without any of its cleanup, so the lock file remains. Wait makes
        // sure the process is gone, and with it the handle that kept the file locked.
        child.Kill();
        child.Wait();
    }
    // The file alone is no lock: it still exists here, and the next course takes the lock all the
    // same. A normal unlock then removes it.
    EXPECT_TRUE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tPath.c_str()).c_str()));
    Course c(tPath);
    EXPECT_TRUE(c.LockAccessRetry(0));
    c.UnlockAccess();
    EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tPath.c_str()).c_str()));
}

// A path of any characters through a child's narrow command line: its
// UTF-16 units in hexadecimal.
static std::string PathArg(const QLXString& t)
{
    // Each character becomes exactly four hexadecimal digits, the letter a for example 0061, so
    // PathOfArg can cut the text into groups of four without separators.
    std::string s;
    for (wchar_t c : QLXStringToW(t))
        s += QLXTestNarrow(QLXStringFormat(8, TEXT("%04x"), static_cast<unsigned>(c)));
    return s;
}

static QLXString PathOfArg(const std::string& s)
{
    std::wstring t;
    for (size_t i = 0; i + 4 <= s.size(); i += 4)
        t += static_cast<wchar_t>(std::stoul(s.substr(i, 4), nullptr, 16));
    return QLXStringFromW(t);
}

// A third program: opens the course file for writing, or moves it to a name
// beside it and back; 0 when it could, else the system's error.
QLXTEST_CHILD(course_intruder)
{
    const QLXString tPath = PathOfArg(vArgs.at(0));
    if (vArgs.at(1) == "write") {
        // Shares everything on its own side, so a sharing violation can only come from how the
        // holder opened the file.
        HANDLE h = ::CreateFile(tPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return static_cast<int>(::GetLastError());
        ::CloseHandle(h);
        return 0;
    }
    // Moves back after a success, so the course is in its place for the next step. 1000 marks a
    // failed way back, apart from the system errors that stand for a refused move.
    const QLXString tAway = tPath + TEXT(".away");
    if (!::MoveFile(tPath.c_str(), tAway.c_str()))
        return static_cast<int>(::GetLastError());
    return ::MoveFile(tAway.c_str(), tPath.c_str()) ? 0 : 1000;
}

// Another writer: takes the lock, says so, and on its second event loads and
// saves the course (its numbered backup), says so, then waits to end.
QLXTEST_CHILD(course_saving_holder)
{
    auto wide = [&](size_t i) { return QLXString(vArgs.at(i).begin(), vArgs.at(i).end()); };
    Course c(PathOfArg(vArgs.at(0)));
    if (!c.LockAccessRetry(0))
        return 2;
    QLXTestEvent ready(wide(1)), save(wide(2)), saved(wide(3)), done(wide(4));
    ready.Set();
    if (!save.Wait(60000))
        return 3;
    // The course is loaded only after the parent's signal, so the view is already open by the time
    // of the save. Exit codes 2 and 3 tell a missing lock from a missing signal.
    c.Load(true, false);
    c.hdr.Course.tLegend.Set(L"Oğuz Çelik");
    SaveBracketed(c);
    saved.Set();
    done.Wait(60000);
    return 0;
}

// A read-only view beside another writer holds the course file as a
// writable course does: no third program writes into what it shows.  The
// lock's holder still saves meanwhile, so moves stay allowed.
TEST(LUMTRAKFile, ReadOnlyViewHoldsItsFileAgainstOtherWriters)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("Nguyễn Thị Ánh 王芳.lum");
    {
        Course c(tPath);
        Fill(c, 1);
        SaveBracketed(c);
    }
    auto intruder = [&](const char* pWhat) {
        QLXTestChild child("course_intruder", {PathArg(tPath), pWhat});
        return child.Wait();
    };
    // Writable and held: neither a write nor a move gets through.
    {
        Course w(tPath);
        ASSERT_TRUE(w.LockAccessRetry(0));
        w.Load(true, false);
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), intruder("write"));
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), intruder("move"));
        w.CloseFileHeldOpen();
        w.UnlockAccess();
    }
    const QLXString tReady = QLXTestUniqueName(TEXT("ready")), tSave = QLXTestUniqueName(TEXT("save")),
                    tSaved = QLXTestUniqueName(TEXT("saved")), tDone = QLXTestUniqueName(TEXT("done"));
    QLXTestEvent ready(tReady), save(tSave), saved(tSaved), done(tDone);
    QLXTestChild holder("course_saving_holder", {PathArg(tPath), QLXTestNarrow(tReady), QLXTestNarrow(tSave),
                                                 QLXTestNarrow(tSaved), QLXTestNarrow(tDone)});
    ASSERT_TRUE(ready.Wait(30000));
    Course v(tPath);
    ASSERT_FALSE(v.LockAccessRetry(0));
    ASSERT_TRUE(v.LockAccessReadOnlyRetry(false));
    ASSERT_TRUE(v.IsReadOnly());
    v.Load(true, false);
    // The intruder's plain CreateFile knows nothing of lock files, so only this open handle can
    // turn it away.
    EXPECT_TRUE(v.IsFileHeldOpen());
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), intruder("write"));
    // A second viewer still reads it.
    {
        Course v2(tPath);
        ASSERT_TRUE(v2.LockAccessReadOnlyRetry(false));
        v2.Load(true, false);
        EXPECT_EQ(4u, v2.vTasks.size());
        v2.CloseFileHeldOpen();
        v2.UnlockAccess();
    }
    // The holder saves while the view is up: the old file becomes its backup.
    save.Set();
    EXPECT_TRUE(saved.Wait(60000));
    // The first save of this course made no backup, so the holder's save makes number 00000 out of
    // the file the view still has open.
    EXPECT_TRUE(QLXWinFile::Exists((QLXWinFile::RemoveExtension(tPath.c_str()) + TEXT(".00000")).c_str()));
    done.Set();
    EXPECT_EQ(0u, holder.Wait());
    {
        Course after(tPath);
        after.Load(false, true);
        EXPECT_EQ(std::wstring(L"Oğuz Çelik"), after.hdr.Course.tLegend.Get());
    }
    // Leaving the view lets go of the file.
    v.CloseFileHeldOpen();
    v.UnlockAccess();
    EXPECT_EQ(0u, intruder("write"));
}

namespace {
// Shared with the hook functions below, which capture nothing. gShown goes up on show and down on
// close, so 0 at the end means every window was closed again.
bool gCancel = false;
int gShown = 0;
QLXString gTitle;
} // namespace

TEST(LUMTRAKFile, EndlessWaitIsCancelledFromItsWindow)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    QLXTestWriteFile(tPath, "x");
    Course a(tPath), b(tPath);
    ASSERT_TRUE(a.LockAccessRetry(0));
    QLXFileProgressHook hook;
    hook.pShow = [](const TCHAR* p, bool) {
        gShown++;
        gTitle = p;
    };
    hook.pStep = [](int, int, const TCHAR*) {};
    hook.pCancelled = [] { return gCancel; };
    hook.pClose = [] { gShown--; };
    // Set before the wait begins, so the first look at the cancel state already ends it and the
    // test does not hang.
    gCancel = true;
    QLXFileProgressHook old = QLXFileProgressHookSet(&hook);
    ExpectFatal([&] { b.LockAccessAlways(); }, TEXT("LUMTRAKFile::LockAccessRetry()"),
                TEXT("Unable to lock file: ") + LUMTRAKFile::LockPathOf(tPath.c_str()));
    QLXFileProgressHookSet(&old);
    EXPECT_EQ(0, gShown);
    // The title proves that a window did open; the count alone would also be 0 if none had.
    EXPECT_EQ(TEXT("Retry Access to File: ") + tPath, gTitle);
    EXPECT_EQ(0, b.LockCount());
    a.UnlockAccess();
}

TEST(LUMTRAKFile, RenameMovesTheLockAndSaveAsTakesTheDestinations)
{
    QLXTestTempDir d;
    const QLXString tOld = d / TEXT("a.lum"), tNew = d / TEXT("b.lum");
    Course c(tOld);
    Fill(c, 1);
    SaveBracketed(c);
    ASSERT_TRUE(c.LockAccessRetry(0));
    c.StreamCreate();
    c.Rename(tNew.c_str());
    EXPECT_EQ(tNew, c.PathName());
    // Rename carries the lock along: the count stays 1, the lock file changes its name with the
    // course, and another object is refused at the new path.
    EXPECT_EQ(1, c.LockCount());
    EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tOld.c_str()).c_str()));
    EXPECT_TRUE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tNew.c_str()).c_str()));
    {
        Course other(tNew);
        EXPECT_FALSE(other.LockAccessRetry(0));
    }
    c.CloseFileHeldOpen();

    // Another holder of the destination refuses the save under its name.
    const QLXString tThird = d / TEXT("c.lum");
    Course holder(tThird);
    ASSERT_TRUE(holder.LockAccessRetry(0));
    // Refused before anything is written: the destination file must not exist afterwards.
    EXPECT_NE(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { c.SaveAs(tThird.c_str()); }));
    EXPECT_FALSE(QLXTestFileExists(tThird));
    holder.UnlockAccess();
    // A save under another name leaves the object where it was: path and lock count are unchanged,
    // and the lock taken on the destination is given back.
    c.SaveAs(tThird.c_str());
    EXPECT_EQ(tNew, c.PathName());
    EXPECT_EQ(1, c.LockCount());
    EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tThird.c_str()).c_str()));
    EXPECT_EQ(Fingerprint(c), Saved(tThird));
    c.UnlockAccess();
}

namespace {
// Picks the step for both fault hooks; FailAt throws there, DieAt ends the process there.
LUMTRAKSaveStep gFailAt;
void FailAt(LUMTRAKSaveStep e)
{
    if (e == gFailAt)
        throw new QLXFatalError(TEXT("test"), TEXT("injected %d"), static_cast<int>(e));
}
// TerminateProcess runs no destructors or other cleanup, which is as near as a test gets to a
// crash. The parent recognises the death by exit code 99.
void DieAt(LUMTRAKSaveStep e)
{
    if (e == gFailAt)
        ::TerminateProcess(::GetCurrentProcess(), 99);
}
// Listed in the order of a save. Both tests that walk this list run once per entry, so a step
// missing here is not tested. Between MoveToBackup and MoveToCourse no file stands under the
// course's own name.
const LUMTRAKSaveStep kSteps[] = {LUMTRAKSaveStep::Create,       LUMTRAKSaveStep::Write,
                                  LUMTRAKSaveStep::Close,        LUMTRAKSaveStep::Flush,
                                  LUMTRAKSaveStep::MoveToBackup, LUMTRAKSaveStep::MoveToCourse,
                                  LUMTRAKSaveStep::Trim};
} // namespace

TEST(LUMTRAKCourse, EveryFailingStepOfASaveKeepsOldOrNew)
{
    for (auto e : kSteps) {
        SCOPED_TRACE(static_cast<int>(e));
        QLXTestTempDir d;
        const QLXString tPath = d / TEXT("c.lum");
        std::wstring tOld, tNew;
        {
            Course c(tPath);
            Fill(c, 1);
            SaveBracketed(c);
            tOld = Fingerprint(c);
        }
        Course c(tPath);
        c.Load(true, false);
        c.hdr.Course.tLegend.Set(L"changed");
        c.Add(NewTask(c, L"more"));
        tNew = Fingerprint(c);
        gFailAt = e;
        LUMTRAKSaveFaultSet(&FailAt);
        QLXString t = QLXTestThrown([&] { SaveBracketed(c); });
        LUMTRAKSaveFaultSet(nullptr);
        // The injected error itself must come out, not one from the cleanup that follows it.
        EXPECT_EQ(0u, t.find(TEXT("test|injected")));
        EXPECT_EQ(tPath, c.PathName());
        EXPECT_EQ(0, c.LockCount());
        EXPECT_FALSE(QLXWinFile::Exists(c.LockPath().c_str()));
        // Answers any question that Load asks about a missing course file with yes.
        QLXTestBoxes boxes(IDYES);
        const std::wstring tNow = Saved(tPath);
        EXPECT_TRUE(tNow == tOld || tNow == tNew);
        // The next save succeeds whatever was left behind.
        SaveBracketed(c);
        EXPECT_EQ(tNew, Saved(tPath));
    }
}

namespace {
// The save's progress window as its hook sees it: "show", the run of steps
// as one "steps", the last step's text up to its colon, "close".
struct SaveWindowLog {
    // Static, because the hook functions capture nothing and have no object to write to. Only one
    // log can be in use at a time.
    static inline std::wstring t;
    static inline std::wstring tLast;
    QLXFileProgressHook previous;
    SaveWindowLog()
    {
        t.clear();
        QLXFileProgressHook h;
        h.pShow = [](const TCHAR* p, bool) { t += L"show " + QLXStringToW(p) + L"|"; };
        h.pStep = [](int, int, const TCHAR* p) {
            // Only a first step after something else adds the word; 6 is the length of steps and
            // its bar.
            if (t.size() < 6 || t.compare(t.size() - 6, 6, L"steps|") != 0)
                t += L"steps|";
            tLast = QLXStringToW(p);
        };
        h.pClose = [] { t += L"last " + tLast.substr(0, tLast.find(L':')) + L"|close"; };
        previous = QLXFileProgressHookSet(&h);
    }
    ~SaveWindowLog() { QLXFileProgressHookSet(&previous); }
};
void SlowWrite(LUMTRAKSaveStep e)
{
    // Sleeps 150 ms, longer than the 50 of the slow row and far below the 60000 of the quick ones.
    if (e == LUMTRAKSaveStep::Write)
        ::Sleep(150);
}
} // namespace

TEST(LUMTRAKCourse, ASaveShowsItsProgressWindowOnlyOnceItLastsLongEnough)
{
    struct Case {
        const char* pWhat;
        DWORD iShowAfter;
        LUMTRAKSaveFault pFault;
        // An empty text means that no window was shown at all. A failing save that did show one
        // must close it too, after a last step that tells of the abort.
        const wchar_t* pExpected;
    };
    const Case cases[] = {
        {"quick", 60000, nullptr, L""},
        {"shown from the start", 0, nullptr, L"show LUMTRAK File Save ...|steps|last Close|close"},
        {"slow", 50, &SlowWrite, L"show LUMTRAK File Save ...|steps|last Close|close"},
        {"failing, shown", 0, &FailAt, L"show LUMTRAK File Save ...|steps|last Abort File Save|close"},
        {"failing, quick", 60000, &FailAt, L""},
    };
    const DWORD iBefore = LUMTRAKCourse::SaveProgressShowAfter(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pWhat);
        QLXTestTempDir d;
        Course c(d / TEXT("c.lum"));
        Fill(c, 1);
        c.ShowProgressSet(true);
        LUMTRAKCourse::SaveProgressShowAfter(k.iShowAfter);
        gFailAt = LUMTRAKSaveStep::Close;
        LUMTRAKSaveFaultSet(k.pFault);
        SaveWindowLog log;
        const QLXString tThrown = QLXTestThrown([&] { SaveBracketed(c); });
        LUMTRAKSaveFaultSet(nullptr);
        // Both sides are truth values: an error is expected exactly in the rows that use FailAt.
        EXPECT_EQ(k.pFault == &FailAt, tThrown != QLXString(TEXT("(nothing thrown)"))) << tThrown.c_str();
        EXPECT_EQ(std::wstring(k.pExpected), SaveWindowLog::t);
    }
    LUMTRAKCourse::SaveProgressShowAfter(iBefore);
}

QLXTEST_CHILD(course_save_dies)
{
    QLXString tPath(vArgs.at(0).begin(), vArgs.at(0).end());
    gFailAt = static_cast<LUMTRAKSaveStep>(std::stoi(vArgs.at(1)));
    Course c(tPath);
    c.Load(true, false);
    c.hdr.Course.tLegend.Set(L"changed");
    c.Add(NewTask(c, L"more"));
    // Set after loading, right before the save. The return below is reached only if the chosen
    // step never ran, and the parent would then see 0 instead of 99.
    LUMTRAKSaveFaultSet(&DieAt);
    SaveBracketed(c);
    return 0;
}

TEST(LUMTRAKCourse, ProcessDyingAtEveryStepOfASaveLosesNothing)
{
    for (auto e : kSteps) {
        SCOPED_TRACE(static_cast<int>(e));
        QLXTestTempDir d;
        const QLXString tPath = d / TEXT("c.lum");
        std::wstring tOld, tNew;
        {
            Course c(tPath);
            Fill(c, 1);
            SaveBracketed(c);
            tOld = Fingerprint(c);
            c.hdr.Course.tLegend.Set(L"changed");
            c.Add(NewTask(c, L"more"));
            tNew = Fingerprint(c);
        }
        QLXTestChild child("course_save_dies", {QLXTestNarrow(tPath), std::to_string(static_cast<int>(e))});
        EXPECT_EQ(99u, child.Wait());
        QLXTestBoxes boxes(IDYES);
        Course c(tPath);
        // The dead child's lock file may still be there; taking the lock must work all the same.
        ASSERT_TRUE(c.LockAccessRetry(0));
        c.Load(true, true);
        const std::wstring tNow = Fingerprint(c);
        EXPECT_TRUE(tNow == tOld || tNow == tNew);
        // The old file is already the backup and the finished new one still has its temporary
        // name, so no course file is found. Load asks once, and after the yes the new state is
        // there: the completed copy goes before the backup.
        if (e == LUMTRAKSaveStep::MoveToCourse) {
            EXPECT_EQ(1u, boxes.Count());
            EXPECT_EQ(tNew, tNow);
        }
        c.UnlockAccess();
    }
}

TEST(LUMTRAKCourse, MissingFileWithoutCopyOrDeclinedFails)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    {
        Course c(tPath);
        Fill(c, 1);
        SaveBracketed(c);
        // The second save is needed for a backup: it leaves c.00000 with the first legend.
        c.hdr.Course.tLegend.Set(L"changed");
        SaveBracketed(c);
    }
    QLXWinFile::Delete(tPath.c_str());
    {
        QLXTestBoxes boxes(IDNO);
        Course c(tPath);
        EXPECT_NE(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { c.Load(true, true); }));
        EXPECT_EQ(1u, boxes.Count());
    }
    QLXTestBoxes boxes(IDYES);
    Course c(tPath);
    c.Load(true, true);
    EXPECT_EQ(4u, c.vTasks.size());
    EXPECT_TRUE(QLXTestFileExists(d / TEXT("c.00000")));
}

TEST(LUMTRAKCourse, DeletingKeepsEveryPerTaskListConsistent)
{
    Course c(TEXT("x.lum"));
    Fill(c, 1);
    // Held in a local because Delete only takes the task out of the course and does not free it.
    // The checks below read its id afterwards, and the second Delete its name, before the test
    // deletes it.
    LUMTRAKTask* t = c.vTasks[1];
    EXPECT_EQ(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { c.Delete(t); }));
    for (auto* s : c.vStudents) {
        EXPECT_EQ(3u, s->mapAssess.Size());
        EXPECT_EQ(0u, s->mapAssess.Contains(t->Id()));
    }
    for (auto* s : c.vSegs)
        EXPECT_EQ(3u, s->mapAssess.Size());
    for (auto* s : c.vTrains)
        EXPECT_EQ(3u, s->mapAssess.Size());
    // The element kinds have different types, but each keeps its values in mapRef, so one generic
    // lambda checks them all: three entries for the three tasks left.
    auto three = [](const auto& v) {
        for (auto* e : v)
            EXPECT_EQ(3u, e->mapRef.Size());
    };
    three(c.vAsgnElems);
    three(c.vRuleElems);
    three(c.vCurrElems);
    three(c.vGridElems);
    three(c.vArtics);
    three(c.vGapElems);
    LUMTRAKAsgnElem* a = c.vAsgnElems[0];
    c.Delete(a);
    for (auto* s : c.vStudents)
        EXPECT_TRUE(s->mapGrade.Empty());
    delete a;
    EXPECT_EQ(QLXString(TEXT("LUMTRAKCourse::Delete()|Unable to find task in vRecords: Task 1")),
              QLXTestThrown([&] { c.Delete(t); }));
    delete t;

    struct Case {
        // Calls, not values: fDelete runs twice, once to succeed and once to fail, and fCount has
        // to read the list anew each time.
        std::function<void()> fDelete;
        std::wstring tLocation, tSecondTime;
        std::function<size_t()> fCount;
    };
    LUMTRAKStudent* s = c.vStudents[0];
    LUMTRAKStudSet* ss = c.vStudSets[0];
    LUMTRAKSeg* g = c.vSegs[0];
    LUMTRAKTrain* tr = c.vTrains[0];
    LUMTRAKTaskMapItem* m = c.vTaskMapItems[0];
    const Case cases[] = {
        {[&] { c.Delete(s); }, L"LUMTRAKCourse::Delete()", L"Unable to find student in vRecords: Ann Lee",
         [&] { return c.vStudents.size(); }},
        {[&] { c.Delete(ss); }, L"LUMTRAKCourse::Delete()", L"Unable to find StudSet in vRecords: Set, 2009",
         [&] { return c.vStudSets.size(); }},
        {[&] { c.Delete(g); }, L"LUMTRAKCourse::Delete()", L"Unable to find seg in vRecords: Fall",
         [&] { return c.vSegs.size(); }},
        {[&] { c.Delete(tr); }, L"LUMTRAKCourse::Delete()", L"Unable to find train in vRecords: Plan",
         [&] { return c.vTrains.size(); }},
        {[&] { c.Delete(m); }, L"LUMTRAKCourse::Delete(LUMTRAKTaskMapItem*)",
         L"Unable to find TaskMapItem in vRecords: 0.1.0 Map", [&] { return c.vTaskMapItems.size(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.tSecondTime.begin(), k.tSecondTime.end()));
        const size_t nRecords = c.vRecords.size(), nList = k.fCount();
        // Deleting must not turn the counter back, or a later record could get the id of a deleted
        // one.
        const uint32_t uNext = c.hdr.Course.uNextRecordId;
        EXPECT_EQ(QLXString(TEXT("(nothing thrown)")), QLXTestThrown(k.fDelete));
        EXPECT_EQ(nRecords - 1, c.vRecords.size());
        EXPECT_EQ(nList - 1, k.fCount());
        EXPECT_EQ(uNext, c.hdr.Course.uNextRecordId);
        EXPECT_EQ(k.tLocation + L"|" + k.tSecondTime, QLXStringToW(QLXTestThrown(k.fDelete)));
    }
    delete s;
    delete ss;
    delete g;
    delete tr;
    delete m;
    c.Add(NewMapItem(c, L"a"));
    c.Add(NewMapItem(c, L"b"));
    EXPECT_EQ(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { c.DeleteTaskMapItems(); }));
    EXPECT_TRUE(c.vTaskMapItems.empty());
    c.DeleteTaskMapItems();
}

TEST(LUMTRAKCourse, DeleteCourseFileMakesItTheNewestBackup)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    Course c(tPath);
    Fill(c, 1);
    SaveBracketed(c);
    // The course file is not destroyed but moved to the next backup number, 00000 as there is none
    // yet. Saved then reads it like any course file, under its numbered name.
    c.DeleteCourseFile();
    EXPECT_FALSE(QLXTestFileExists(tPath));
    EXPECT_TRUE(QLXTestFileExists(d / TEXT("c.00000")));
    EXPECT_EQ(Fingerprint(c), Saved(d / TEXT("c.00000")));
}

namespace {
struct Lines : LUMTRAKCompareReport {
    std::vector<std::wstring> v;
    void Write(const std::wstring& t) override { v.push_back(t); }
};
} // namespace

TEST(LUMTRAKCourse, CloneCompareAndQueries)
{
    Course c(TEXT("x.lum"));
    Fill(c, 3);
    std::unique_ptr<LUMTRAKCourse> k(c.Clone());
    EXPECT_EQ(QLXString(TEXT("clone")), k->PathName());
    // Student sets stay behind.
    std::wstring tExpected = Fingerprint(c);
    // 13 is the length of the set's part, its closing semicolon included. Everything else must be
    // the same in the clone.
    tExpected.erase(tExpected.find(L"ss|Set|2009|;"), 13);
    EXPECT_EQ(tExpected, Fingerprint(*k));
    Lines lines;
    EXPECT_TRUE(c.CompareHeader(L"A", L"B", *k, &lines));
    k->hdr.Course.tLegend.Set(L"other");
    EXPECT_FALSE(c.CompareHeader(L"A", L"B", *k, &lines));
    ASSERT_EQ(1u, lines.v.size());
    EXPECT_EQ(L"Error,\"A\",\"B\",\"Course\",\"Course.tLegend\",\"'legend 3'!='other'\"\r\n", lines.v[0]);
    k->hdr.Course.eMiscFlags2 = 5;
    k->hdr.Course.uNextRecordId = 99;
    EXPECT_FALSE(c.CompareHeader(L"A", L"B", *k, &lines));
    // One line from the comparison before, three from this one: legend, flags and next record id.
    EXPECT_EQ(4u, lines.v.size());
    // The clone is a plain LUMTRAKCourse, so the Prune in the destructor of this file's Course
    // does not run for it.
    k->Prune();

    EXPECT_EQ(c.vStudents[1], c.FindStudent(L"b2"));
    // The id must match as a whole: b alone does not find B2, though letter case is ignored.
    EXPECT_EQ(nullptr, c.FindStudent(L"b"));
    EXPECT_EQ(c.vTasks[2], c.FindTaskBySourceId(L"s-task 2"));
    EXPECT_EQ(c.vSegs[0], c.FindSeg(L"FALL"));
    EXPECT_EQ(c.vTrains[0], c.FindTrain(L"plan"));
    // The name search: a prefix in any letter case, the whole course for none.
    struct NameCase {
        const wchar_t* pPrefix;
        std::vector<std::wstring> vIds;
    } names[] = {
        {L"ann", {L"A1"}}, {L"aN", {L"A1"}}, {L"Ann Lee", {L"A1"}}, {L"Ann Lee2", {}}, {L"Lee", {}},
        {L"", {L"A1", L"B2"}}, {L"Zed", {}},
    };
    for (const NameCase& n : names) {
        std::vector<LUMTRAKStudentRef> found;
        EXPECT_EQ(!n.vIds.empty(), c.FindStudentsByName(n.pPrefix, found)) << n.pPrefix;
        std::vector<std::wstring> vIds;
        for (const LUMTRAKStudentRef& r : found) {
            vIds.push_back(r.d.tId.Get());
            EXPECT_EQ(std::wstring(L"Welding I"), r.h.Course.tName.Get());
        }
        EXPECT_EQ(n.vIds, vIds) << n.pPrefix;
    }

    // A segment exists, but its values are all 0, and that counts as empty.
    EXPECT_TRUE(c.IsSegEmpty());
    EXPECT_FALSE(c.IsTaskAssessedInSeg(*c.vTasks[0]));
    c.vSegs[0]->Assess(c.vTasks[0]->Id())->ValueSet(2);
    EXPECT_FALSE(c.IsSegEmpty());
    EXPECT_TRUE(c.IsTaskAssessedInSeg(*c.vTasks[0]));
    c.vSegs[0]->d.bIncluded = 0;
    EXPECT_FALSE(c.IsTaskAssessedInSeg(*c.vTasks[0]));
    // With no segment at all the outcome turns round: the task counts as assessed.
    Course empty(TEXT("y.lum"));
    auto* t = NewTask(empty, L"t");
    empty.Add(t);
    EXPECT_TRUE(empty.IsTaskAssessedInSeg(*t));

    EXPECT_TRUE(c.IsFullyWritable(false));
    // The argument true overlooks protection of the student list, but not that of the assignment
    // list set next.
    c.hdr.Course.eMiscFlags = LUMTRAKHeader::ProtectStudentList;
    EXPECT_FALSE(c.IsFullyWritable(false));
    EXPECT_TRUE(c.IsFullyWritable(true));
    c.hdr.Course.eMiscFlags2 = LUMTRAKHeader::ProtectAsgnList;
    EXPECT_FALSE(c.IsFullyWritable(true));
    EXPECT_TRUE(c.AsgnListWriteProtectFlag());

    struct Entry {
        uint32_t uCount;
        const wchar_t* pSuffix;
        std::wstring tText;
        // The digit MaxAssessChar must give. A count of 2 lists the keys 0 to 2 and gives '2'; a
        // count of 0 is taken as 4 in both. For 12 the text lists all thirteen keys, while the
        // character falls back to '4'.
        wchar_t cMax;
    };
    const Entry entries[] = {
        {0, L"", L"ALT-0, ALT-1, ALT-2, ALT-3, or ALT-4", L'4'},
        {2, L" key", L"ALT-0, ALT-1, or ALT-2 key", L'2'},
        {12, L"", L"ALT-0, ALT-1, ALT-2, ALT-3, ALT-4, ALT-5, ALT-6, ALT-7, ALT-8, ALT-9, ALT-10, ALT-11, or ALT-12",
         L'4'},
    };
    for (const auto& e : entries) {
        c.heading.uAcadLevelCount = e.uCount;
        EXPECT_EQ(e.tText, std::wstring(c.MassEntryText(e.pSuffix)));
        EXPECT_EQ(e.cMax, c.MaxAssessChar());
    }
}

TEST(LUMTRAKCourse, GapAndGridCrossWalksFollowTheOutline)
{
    Course c(TEXT("x.lum"));
    c.Add(NewTask(c, L"Safety", false, true));
    c.Add(NewTask(c, L"Welds", true));
    c.Add(NewTask(c, L"Tack a joint"));
    c.Add(NewTask(c, L"Other", true));
    c.Add(NewTask(c, L"Grind"));
    auto gap = [&](const std::wstring& t, uint8_t bHeading, uint8_t bNoChildren) {
        auto* e = NewElem<LUMTRAKGapElem>(c, t);
        e->d.bIsHeading = bHeading;
        e->d.bNoChildren = bNoChildren;
        return e;
    };
    c.Add(gap(L"SAFETY", 1, 0));
    LUMTRAKGapElem* pWelds = gap(L"welds", 0, 0);
    c.Add(pWelds);
    LUMTRAKGapElem* pUnder = gap(L"Sub", 0, 1);
    c.Add(gap(L"Sub", 0, 1));
    c.Add(gap(L"Other", 0, 0));
    c.CreateGapCrossWalk();
    // Only the item under the matching heading is linked; a sub-heading blocks the rest.
    const uint32_t expected[][5] = {{0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    // Rows are gap elements, columns tasks. The only link is welds with Tack a joint, the item
    // under the heading Welds; Sub, made with bNoChildren, stands between it and Other, so Grind
    // is not linked.
    for (size_t i = 0; i < c.vGapElems.size(); i++)
        for (size_t k = 0; k < c.vTasks.size(); k++)
            EXPECT_EQ(expected[i][k], c.vGapElems[i]->GapRef(c.vTasks[k]->Id())->Value()) << i << "," << k;
    delete pUnder;

    // Joins after the gap cross-walk, with the same title as a heading. The grid cross-walk leaves
    // its value at 0 for the very item that the gap element was linked to.
    auto* g = NewElem<LUMTRAKGridElem>(c, L"Welds");
    c.Add(g);
    c.CreateGridCrossWalk();
    EXPECT_EQ(0u, g->Find(c.vTasks[2]->Id())->Value());
}

} // namespace LUMTRAKCourseTestFile
