// What the handheld changed, counted entry by entry against what arrived on
// the desktop, over whole synchronisations through hshost: the test plays
// the handheld application with the stand-in's database files and the
// desktop program with the course files.  Every row ends with no entry lost
// (each handheld change is on the desktop at its own place, or still marked
// on the handheld, or in an archive copy), none misplaced (no desktop value
// changed that no change was meant for) and every desktop change kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "model/LUMTRAKCurrElem.h"
#include "platform/hotsync/QLXHandheld.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/zuvi/conduit/LUMConduitTestCourse.h"
#include "tests/zuvi/conduit/LUMConduitTestFolder.h"
#include "tests/zuvi/conduit/LUMConduitTestHost.h"
#include "tests/zuvi/conduit/LUMConduitTestRoot.h"

namespace {

// In both kinds of record the values follow the fixed part, one byte per task, so task 1 of a
// student is the byte at 210 + 1 = 211.
constexpr size_t kStudentValuesAt = 210;
constexpr size_t kElemValuesAt = 2548;
// The values: every entry before the row, the handheld's, the desktop's.
constexpr unsigned kBefore = 6;
// The numbers tell the writers apart: 6 was there before, 5 comes from the desktop, and the rows
// enter 3 or 4 on the handheld. Count judges by the value alone, so a new row must not reuse a
// number of another side.
constexpr unsigned kDesktop = 5;

// One entry: an assessment (a student's row) or a curriculum reference (an
// element's row) of one task of one course (by its Course.tId).
struct Spot {
    std::string tCourse;
    bool bRef;
    size_t iRow;
    size_t iTask;
    // Orders by all four fields, since Spot is a map key and two entries that compared equal would
    // share one slot.
    bool operator<(const Spot& o) const
    {
        return std::tie(tCourse, bRef, iRow, iTask) < std::tie(o.tCourse, o.bRef, o.iRow, o.iTask);
    }
};

unsigned DesktopValue(const LUMTRAKCourse& c, const Spot& s)
{
    // The task is looked up by its id but the row by position, so the checks depend on students
    // and elements keeping their order through a synchronisation.
    const uint32_t uTask = c.vTasks[s.iTask]->Id();
    return s.bRef ? c.vCurrElems[s.iRow]->CurrRef(uTask)->Value() : c.vStudents[s.iRow]->Assess(uTask)->Value();
}

void DesktopValueSet(LUMTRAKCourse& c, const Spot& s, unsigned uValue)
{
    const uint32_t uTask = c.vTasks[s.iTask]->Id();
    if (s.bRef)
        c.vCurrElems[s.iRow]->CurrRef(uTask)->ValueSet(uValue);
    else
        c.vStudents[s.iRow]->Assess(uTask)->ValueSet(uValue);
}

// The fixture course with three students and two curriculum elements.
LUMSyncCoursePtr EntriesCourse(const std::string& tId, uint32_t uKey)
{
    LUMSyncCoursePtr p = CourseNamed(QLXStringFromANSI(tId).c_str(), uKey);
    const uint8_t aBytes[] = {0x01, 0x02};
    for (uint32_t i = 1; i < 3; i++) {
        LUMTRAKStudent::Data s = p->vStudents[0]->d;
        // The students get the ids 21, 22 and 23, the elements 31 and 32. They have to differ
        // within their kind, because a duplicate record id makes the read of a handheld course
        // fail.
        s.uRecordId = 21 + i;
        s.tName.Set((L"Student " + std::to_wstring(i)).c_str());
        p->Add(new LUMTRAKStudent(*p, s, aBytes, 2));
    }
    LUMTRAKCurrElem::Data e = p->vCurrElems[0]->d;
    e.uRecordId = 32;
    e.tId.Set(L"CE2");
    p->Add(new LUMTRAKCurrElem(*p, e, aBytes, 2));
    return p;
}

// The run of one row: the courses, hshost, the changes made on each side
// since the last count, and the totals of every count.
class Entries {
public:
    Entries() : host(folder) {}

    // Saves the courses with every entry entered on the desktop (its
    // modified bit set) and synchronises them onto the handheld.
    void Begin(const std::vector<std::pair<std::string, uint32_t>>& vCourses)
    {
        for (const auto& [tId, uKey] : vCourses) {
            LUMSyncCoursePtr p = EntriesCourse(tId, uKey);
            for (const Spot& s : AllSpots(tId))
                DesktopValueSet(*p, s, kBefore);
            folder.Save(*p, tId + ".lum");
            vIds.push_back(tId);
        }
        EXPECT_EQ(0u, Sync());
        // Sets the baseline. Without it mBefore would be empty and the check for misplaced values
        // would pass over every entry.
        Count();
    }
    DWORD Sync(DWORD dwAction = 0) { return host.Sync(dwAction); }

    // The handheld application changes an entry (its modified bit set).
    void Handheld(const Spot& s, unsigned uValue)
    {
        qlxhh::Database db;
        // A failed ASSERT leaves just this method; the row goes on until the check for fatal
        // failures that follows it.
        ASSERT_TRUE(qlxhh::Read(root.Database((s.tCourse + ".pdb").c_str()), db)) << s.tCourse;
        qlxhh::Record* r = RecordOf(db, s.bRef ? 6 : 3, s.iRow);
        ASSERT_NE(nullptr, r);
        // 0x80 is the modified bit, so a 3 is stored as 0x83. The change is noted for Count once
        // the database has been put back.
        r->bytes[(s.bRef ? kElemValuesAt : kStudentValuesAt) + s.iTask] = static_cast<char>(0x80 | uValue);
        root.Put((s.tCourse + ".pdb").c_str(), db);
        mHandheld[s] = uValue;
    }
    // The desktop program changes an entry and saves the course.
    void Desktop(const Spot& s, unsigned uValue)
    {
        LUMSyncCoursePtr p = folder.Load(s.tCourse + ".lum");
        ASSERT_TRUE(p->LockAccessRetry(0));
        DesktopValueSet(*p, s, uValue);
        p->Save();
        p->UnlockAccess();
        mDesktop[s] = uValue;
    }
    // Counts the changes since the last count.
    void Count()
    {
        const std::map<Spot, unsigned> mNow = DesktopValues();
        for (const auto& [s, v] : mHandheld) {
            const auto it = mNow.find(s);
            const bool bArrived = it != mNow.end() && it->second == v;
            // A handheld change needs just one of three places: its own entry on the desktop, the
            // still marked byte on the handheld, or an archived course. A course without a desktop
            // file has no entry in mNow and is left with the other two.
            if (!bArrived && !StillMarked(s, v) && !Archived(s, v)) {
                ++vLost[0];
                ADD_FAILURE() << "lost: " << s.tCourse << (s.bRef ? " ref " : " assess ") << s.iRow << "/" << s.iTask
                              << " = " << v;
            }
        }
        for (const auto& [s, v] : mNow) {
            const auto itBefore = mBefore.find(s);
            if (itBefore == mBefore.end() || itBefore->second == v)
                continue;
            const auto itHh = mHandheld.find(s);
            const auto itPc = mDesktop.find(s);
            // A value may change only to what one of the two sides entered at this very spot. A 3
            // meant for student 0 that lands on student 1 can be counted twice: lost at its own
            // place and misplaced at the other.
            if ((itHh == mHandheld.end() || itHh->second != v) && (itPc == mDesktop.end() || itPc->second != v)) {
                ++vLost[1];
                ADD_FAILURE() << "misplaced: " << s.tCourse << (s.bRef ? " ref " : " assess ") << s.iRow << "/"
                              << s.iTask << " = " << v;
            }
        }
        for (const auto& [s, v] : mDesktop) {
            const auto it = mNow.find(s);
            // Stricter than for the handheld: no archive copy makes up for a desktop change. The
            // rows keep the two sides on different entries, so both can be expected on the desktop
            // together.
            if (it == mNow.end() || it->second != v) {
                ++vLost[2];
                ADD_FAILURE() << "desktop change lost: " << s.tCourse << " " << s.iRow << "/" << s.iTask;
            }
        }
        // The changes are forgotten but the counts in vLost stay, so Totals covers every count of
        // the row.
        mHandheld.clear();
        mDesktop.clear();
        mBefore = mNow;
    }
    // Lost, misplaced, desktop changes lost: all counts so far.
    std::vector<int> Totals() const { return {vLost[0], vLost[1], vLost[2]}; }

    HandheldRoot root;
    CourseFolder folder;
    // Constructed after folder, which its constructor takes, so the order of these members
    // matters.
    Host host;
    std::vector<std::string> vIds;

private:
    static std::vector<Spot> AllSpots(const std::string& tId)
    {
        std::vector<Spot> v;
        // 3 students by 2 tasks and 2 elements by 2 tasks make ten entries a course. The bounds
        // must match EntriesCourse, because the values are fetched by index.
        for (size_t r = 0; r < 3; r++)
            for (size_t t = 0; t < 2; t++)
                v.push_back({tId, false, r, t});
        for (size_t r = 0; r < 2; r++)
            for (size_t t = 0; t < 2; t++)
                v.push_back({tId, true, r, t});
        return v;
    }
    std::map<Spot, unsigned> DesktopValues() const
    {
        std::map<Spot, unsigned> m;
        for (const std::string& tId : vIds) {
            // A course file that is gone adds no entries, so its values show neither as changed
            // nor as arrived.
            if (!QLXTestFileExists(folder.File(tId + ".lum")))
                continue;
            LUMSyncCoursePtr p = folder.Load(tId + ".lum");
            for (const Spot& s : AllSpots(tId))
                m[s] = DesktopValue(*p, s);
        }
        return m;
    }
    bool StillMarked(const Spot& s, unsigned v) const
    {
        qlxhh::Database db;
        if (!qlxhh::Read(root.Database((s.tCourse + ".pdb").c_str()), db))
            return false;
        const qlxhh::Record* r = RecordOf(db, s.bRef ? 6 : 3, s.iRow);
        const size_t iAt = (s.bRef ? kElemValuesAt : kStudentValuesAt) + s.iTask;
        // Value and modified bit must both be there: 0x83 counts for a 3, 0x03 does not. The cast
        // is needed because a signed char holding 0x83 would be negative and never compare equal.
        return r != nullptr && static_cast<unsigned char>(r->bytes[iAt]) == (0x80 | v);
    }
    bool Archived(const Spot& s, unsigned v) const
    {
        QLXFileList list(folder.File("Archive\\" + s.tCourse + "_*.lum").c_str());
        list.Rebuild();
        for (int i = 0; i < list.Count(); i++) {
            LUMSyncCoursePtr p(new LUMTRAKCourse(list.Element(i)));
            p->ShowProgressSet(false);
            p->Load(true, true);
            // Any archived copy with the value at the same spot is enough, also one from an
            // earlier synchronisation of the row.
            if (DesktopValue(*p, s) == v)
                return true;
        }
        return false;
    }

    std::map<Spot, unsigned> mHandheld, mDesktop, mBefore;
    int vLost[3] = {0, 0, 0};
};

TEST(ConduitEntries, NoEntryIsLostOrMisplacedAndTheDesktopKeepsItsChanges)
{
    struct Row {
        const char* pWhat;
        std::function<void(Entries&)> fRun;
    };
    const std::vector<Row> vRows = {
        {"the first sync back after a first sync",
         [](Entries& e) {
             e.Begin({{"07110", 101}, {"26789", 102}});
             // values that the desktop had entered before the first sync
             for (size_t r = 0; r < 3; r++)
                 for (size_t t = 0; t < 2; t++)
                     e.Handheld({r == 2 ? "26789" : "07110", false, r, t}, 3);
             e.Handheld({"07110", true, 0, 1}, 4);
             e.Handheld({"26789", true, 1, 0}, 4);
             e.Desktop({"26789", false, 0, 0}, kDesktop);
             e.Desktop({"07110", true, 1, 1}, kDesktop);
             EXPECT_EQ(0u, e.Sync());
         }},
        {"a reference changed twice from the handheld",
         [](Entries& e) {
             e.Begin({{"07110", 101}});
             e.Handheld({"07110", true, 0, 0}, 3);
             e.Handheld({"07110", false, 1, 1}, 3);
             EXPECT_EQ(0u, e.Sync());
             e.Count();
             // The 3 has been counted and is now the baseline. Entering 4 keeps a left-over 3 from
             // passing as the arrival of the second change.
             e.Handheld({"07110", true, 0, 0}, 4);
             e.Handheld({"07110", false, 1, 1}, 4);
             e.Desktop({"07110", true, 1, 0}, kDesktop);
             EXPECT_EQ(0u, e.Sync());
         }},
        {"a sync ended at a record write",
         [](Entries& e) {
             e.Begin({{"07110", 101}, {"26789", 102}});
             for (const char* p : {"07110", "26789"}) {
                 e.Handheld({p, false, 0, 1}, 3);
                 e.Handheld({p, false, 2, 0}, 4);
                 e.Handheld({p, true, 1, 1}, 3);
             }
             e.Desktop({"26789", false, 1, 1}, kDesktop);
             // the desktop program has the notifier loaded, as HotSync Manager has
             HMODULE h = ::LoadLibraryA(e.host.Notifier().c_str());
             ASSERT_NE(nullptr, h);
             using EditFn = unsigned char (*)(unsigned char, const wchar_t*);
             auto pEdit = reinterpret_cast<EditFn>(reinterpret_cast<void*>(::GetProcAddress(h, "QLXLUMTRAKEdit")));
             ASSERT_NE(nullptr, pEdit);
             // Each course is nine records: course, heading, two tasks, three students and two
             // elements. If both databases are written whole, write 12 is the third record of the
             // second, 12 - 9 = 3, which leaves one done and one begun.
             e.root.Script({"[QLXSyncWriteRecord]", "12=exit"});
             EXPECT_EQ(99u, e.Sync());
             // Without this the next run would be ended at its twelfth write as well.
             e.root.Script({});
             // and is not held off by the synchronisation that was killed
             EXPECT_EQ(1, pEdit(1, L"Wait for HotSync to Finish Before Selecting Course"));
             EXPECT_EQ(0, pEdit(0, nullptr));
             ::FreeLibrary(h);
             EXPECT_EQ(0u, e.Sync());
         }},
        {"a damaged database beside two sound ones",
         [](Entries& e) {
             e.Begin({{"07110", 101}, {"26789", 102}, {"62312", 103}});
             for (const char* p : {"07110", "26789", "62312"}) {
                 e.Handheld({p, false, 1, 0}, 3);
                 e.Handheld({p, true, 0, 1}, 4);
             }
             e.Desktop({"26789", false, 2, 1}, kDesktop);
             const std::string tCut = e.root.Database("26789.pdb");
             const std::string sBytes = QLXTestReadFile(tCut);
             // 100 bytes are less than the last record, the 2550 bytes of element 1. The changed
             // entries, of student 1 and element 0, lie in front of the cut.
             QLXTestWriteFile(tCut, sBytes.substr(0, sBytes.size() - 100));
             const DWORD dwExit = e.Sync();
             EXPECT_NE(0u, dwExit) << "HotSync Manager is told";
             EXPECT_NE(std::string::npos, e.root.Calls().find("hshost HS_Notify 3 "));
             EXPECT_NE(std::string::npos,
                       e.root.ConduitLog().find("  -- Damaged Handheld Database Skipped: 0:26789.pdb"))
                 << e.root.ConduitLog();
             EXPECT_EQ(sBytes.substr(0, sBytes.size() - 100), QLXTestReadFile(tCut)) << "left as it was";
             // The other two databases are still synchronised, which the final Count checks; the
             // damaged one stays in place and one copy of its file goes to the archive.
             QLXFileList archive(e.folder.File("Archive\\26789_*.pdb").c_str());
             archive.Rebuild();
             EXPECT_EQ(1, archive.Count());
         }},
        {"a course deleted on the desktop",
         [](Entries& e) {
             e.Begin({{"12", 104}, {"26789", 102}, {"62312", 103}});
             for (const char* p : {"12", "26789", "62312"}) {
                 e.Handheld({p, false, 0, 1}, 3);
                 e.Handheld({p, true, 1, 0}, 4);
             }
             e.Desktop({"62312", false, 1, 0}, kDesktop);
             ASSERT_TRUE(::DeleteFileA(e.folder.File("12.lum").c_str()));
             EXPECT_EQ(0u, e.Sync());
             // Neither the desktop file nor the database is there now, so the handheld's two
             // entries for this course can pass Count only through an archived copy.
             EXPECT_FALSE(e.root.HasDatabase("12.pdb"));
         }},
        {"two desktop courses with one key",
         [](Entries& e) {
             e.Begin({{"07110", 101}, {"26789", 102}, {"62312", 103}});
             {
                 LUMSyncCoursePtr p = e.folder.Load("26789.lum");
                 ASSERT_TRUE(p->LockAccessRetry(0));
                 p->hdr.Course.uRecordId = 101;
                 p->Save();
                 p->UnlockAccess();
             }
             const std::string s07110 = QLXTestReadFile(e.folder.File("07110.lum"));
             for (const char* p : {"07110", "26789", "62312"})
                 e.Handheld({p, false, 2, 1}, 3);
             const std::string sHandheld = QLXTestReadFile(e.root.Database("07110.pdb"));
             const std::string sOther = QLXTestReadFile(e.root.Database("26789.pdb"));
             // Skipping courses of one key is not reported as a failure, unlike the damaged
             // database. The untouched databases still have their marks, by which Count finds the
             // entries, while 62312 is synchronised as usual.
             EXPECT_EQ(0u, e.Sync());
             EXPECT_NE(std::string::npos,
                       e.root.ConduitLog().find("  -- LUMTRAK, Synchronize Fast, Courses of One Key Skipped: " +
                                                e.folder.File("07110.lum") + ", " + e.folder.File("26789.lum")))
                 << e.root.ConduitLog();
             EXPECT_EQ(s07110, QLXTestReadFile(e.folder.File("07110.lum")));
             EXPECT_EQ(sHandheld, QLXTestReadFile(e.root.Database("07110.pdb")));
             EXPECT_EQ(sOther, QLXTestReadFile(e.root.Database("26789.pdb")));
         }},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.pWhat);
        // A new object for each row, so changes, baseline and totals start empty.
        Entries e;
        row.fRun(e);
        // Counts what the row's last synchronisation did; a row needs a Count of its own only
        // between two steps that change the same entries.
        e.Count();
        EXPECT_EQ((std::vector<int>{0, 0, 0}), e.Totals()) << "lost, misplaced, desktop changes lost";
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace
