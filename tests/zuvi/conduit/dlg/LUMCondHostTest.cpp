// Whole synchronisations: hshost in a child process loads the built conduit
// and notifier and runs each action against the stand-in's handheld and a
// course folder, which the test edits in between as the handheld
// application and the desktop program would.
#include <cstdlib>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXStr.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKUserShare.h"
#include "platform/hotsync/QLXHandheld.h"
#include "tests/support/QLXTestBoxWatcher.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/zuvi/conduit/LUMConduitTestCourse.h"
#include "tests/zuvi/conduit/LUMConduitTestFolder.h"
#include "tests/zuvi/conduit/LUMConduitTestHost.h"
#include "tests/zuvi/conduit/LUMConduitTestRoot.h"
#include "zuvi/conduit/LUMSyncZuvi.h"

namespace {

// Runs the conduit end to end: a course is saved in a folder, a child process synchronises it with
// a handheld kept as files, and the tests then read logs, course and database back. HandheldRoot
// holds the handheld side, CourseFolder the desktop side, and Host starts the runs with an action
// number. Between runs the tests change either side directly, marking handheld changes with bit
// 0x80. Nothing is shared in memory with the child, so changes must be written and locks released
// before a run that needs them. The interruption test repeats this with the host stopped at chosen
// calls.
constexpr size_t kAssessAt = 210;
// Offsets in a handheld record: the assessments in category 3 and the references in category 6.
// The byte for task t lies t bytes further on.
constexpr size_t kRefAt = 2548;

// Every paired value: the desktop's against the handheld's bytes, the
// modified bits apart, and no student that the desktop lacks.
void ExpectBothSidesAgree(const HandheldRoot& root, const CourseFolder& folder, const char* pDb,
                          const std::string& tFile)
{
    // Both sides are read afresh from their files, so the comparison covers what the run stored.
    LUMSyncCoursePtr p = folder.Load(tFile);
    qlxhh::Database db;
    ASSERT_TRUE(qlxhh::Read(root.Database(pDb), db)) << pDb;
    for (size_t s = 0; s < p->vStudents.size(); s++) {
        // The mark is masked off the desktop's value only: 0x84 there agrees with 0x04 on the
        // handheld, while a handheld byte still at 0x84 fails. A finished run must therefore leave
        // the handheld's bytes unmarked.
        const qlxhh::Record* r = RecordOf(db, 3, s);
        ASSERT_NE(nullptr, r);
        for (size_t t = 0; t < p->vTasks.size(); t++)
            EXPECT_EQ(Assessed(*p, s, t) & 0x7F, static_cast<unsigned char>(r->bytes[kAssessAt + t])) << s << t;
    }
    // Asks for the record one past the last student; finding one means the handheld kept a student
    // that the desktop doesn't have.
    EXPECT_EQ(nullptr, RecordOf(db, 3, p->vStudents.size()));
    for (size_t e = 0; e < p->vCurrElems.size(); e++)
        for (size_t t = 0; t < p->vTasks.size(); t++)
            EXPECT_EQ(p->vCurrElems[e]->CurrRef(p->vTasks[t]->Id())->Value(),
                      static_cast<unsigned char>(RecordOf(db, 6, e)->bytes[kRefAt + t]));
}

class ConduitHost : public ::testing::Test {
protected:
    // The conduit's log lines of the last synchronisation.
    std::vector<std::string> LastRun() const
    {
        // Runs are separated by an empty line in the log. A trailing empty entry is dropped first,
        // then the walk goes back to the separator: from "a", "", "b", "c", "" it returns "b" and
        // "c". Without the drop the result would be empty.
        std::vector<std::string> v = LogLines(root.ConduitLog());
        if (!v.empty() && v.back().empty())
            v.pop_back();
        size_t i = v.size();
        while (i > 0 && !v[i - 1].empty())
            --i;
        return std::vector<std::string>(v.begin() + static_cast<long>(i), v.end());
    }
    void ExpectBothSidesAgree(const char* pDb, const std::string& tFile) const
    {
        ::ExpectBothSidesAgree(root, folder, pDb, tFile);
    }
    template <class F>
    void Edit(const char* pName, F&& f) const
    {
        // Reads the whole database, lets the callback change it and puts it back. When reading
        // fails, the callback isn't run and nothing is written.
        qlxhh::Database db;
        ASSERT_TRUE(qlxhh::Read(root.Database(pName), db));
        f(db);
        root.Put(pName, db);
    }

    HandheldRoot root;
    CourseFolder folder;
};

TEST_F(ConduitHost, EachActionRunsThroughHotSyncAndBringsBothSidesTogether)
{
    LUMSyncCoursePtr pCourse = FixtureCourse();
    folder.Save(*pCourse, "07110.lum");
    Host host(folder);
    const std::string sPath = folder.File("07110.lum");

    // Desktop Overwrites Handheld fills the handheld
    ASSERT_EQ(0u, host.Sync(3));
    EXPECT_EQ((std::vector<std::string>{"  -- LUMTRAK, Overwrite Handheld",
                                        "  -- Created Handheld Database: 0:07110.pdb, from PC Database: " + sPath,
                                        "OK LUMTRAK"}),
              LastRun());
    ExpectBothSidesAgree("07110.pdb", "07110.lum");

    // the handheld application: an assessment set to 3, a reference, a student;
    // the desktop program: the other assessment
    Edit("07110.pdb", [](qlxhh::Database& db) {
        qlxhh::Record* pStudent = RecordOf(db, 3);
        // Value 3 with the modified bit 0x80. The bit is what tells the synchronisation that the
        // handheld changed this byte.
        pStudent->bytes[kAssessAt + 1] = static_cast<char>(0x83);
        RecordOf(db, 6)->bytes[kRefAt] = static_cast<char>(0x85);
        // A copy, since inserting into the vector may move the records and leave pStudent
        // dangling. For the same reason the position is worked out as an index in the insert
        // call's argument.
        qlxhh::Record added = *pStudent;
        // An id of its own makes the copy a different student. It goes right behind the original,
        // so that records of one category stay together.
        const uint32_t uId = 99;
        std::memcpy(&added.bytes[offsetof(LUMTRAKStudent::DataV1, uRecordId)], &uId, 4);
        db.vRecords.insert(db.vRecords.begin() + (pStudent - db.vRecords.data()) + 1, added);
    });
    {
        LUMSyncCoursePtr p = folder.Load("07110.lum");
        // The course is changed and saved under its lock, and the lock is released before the host
        // starts, as the child has to open the same course.
        ASSERT_TRUE(p->LockAccessRetry(0));
        // The desktop changes task 0 and the handheld task 1, so the two edits don't compete and
        // both must survive the run.
        p->vStudents[0]->Assess(p->vTasks[0]->Id())->ValueSet(4);
        p->Save();
        p->UnlockAccess();
    }
    ASSERT_EQ(0u, host.Sync(0));
    EXPECT_EQ((std::vector<std::string>{"  -- LUMTRAK, Synchronize Fast",
                                        "  -- Fast-Synchronized " + sPath + " with 0:07110.pdb", "OK LUMTRAK"}),
              LastRun());
    LUMSyncCoursePtr pBack = folder.Load("07110.lum");
    EXPECT_EQ(0x04u, Assessed(*pBack, 0, 0));
    EXPECT_EQ(0x03u, Assessed(*pBack, 0, 1));
    // The student added on the handheld isn't taken over, and the comparison below checks that it
    // is gone from the handheld too.
    EXPECT_EQ(1u, pBack->vStudents.size());
    // The raw value keeps the mark on the desktop: 0x85 here against a plain 0x05 on the handheld.
    EXPECT_EQ(0x85u, pBack->vCurrElems[0]->CurrRef(pBack->vTasks[0]->Id())->ValueRaw());
    ExpectBothSidesAgree("07110.pdb", "07110.lum");
    EXPECT_NE(std::string::npos, root.HotSyncLog().find("  -- Fast-Synchronized " + sPath));
    const std::string sProgress = QLXTestReadFile(qlxhh::UserFolder("Ann") + "\\progress.log");
    EXPECT_NE(std::string::npos, sProgress.find("Synchronizing LUMTRAK Files: 07110\r\n")) << sProgress;
    // The notifier gets 2 after a run that succeeded; the damaged database further down leads to
    // 3.
    EXPECT_NE(std::string::npos, root.Calls().find("hshost HS_Notify 2 -> 0x0001"));

    // Handheld Overwrites Desktop takes the handheld's course whole
    Edit("07110.pdb", [](qlxhh::Database& db) { RecordOf(db, 3)->bytes[kAssessAt] = static_cast<char>(0x82); });
    ASSERT_EQ(0u, host.Sync(2));
    EXPECT_EQ((std::vector<std::string>{
                  "  -- LUMTRAK, Overwrite Desktop", "  -- Delete Desktop Database: " + sPath,
                  "  -- Delete Handheld Database: 07110.pdb",
                  "  -- Created Desktop Database: " + sPath + ", from Handheld Database: 0:07110.pdb", "OK LUMTRAK"}),
              LastRun());
    EXPECT_EQ(0x02u, Assessed(*folder.Load("07110.lum"), 0, 0));
    ExpectBothSidesAgree("07110.pdb", "07110.lum");
    // No next action is left set after the runs.
    EXPECT_EQ("(none)", host.Setting("Next"));
}

TEST_F(ConduitHost, ConfigSetsTheNextActionThroughTheDialog)
{
    Host host(folder);
    // Started without waiting, because the child stays in its dialog until this test presses a
    // button there.
    HANDLE h = host.Start("config Ann");
    {
        QLXTestBoxWatcher watcher(::GetProcessId(h));
        const QLXTestBoxWatcher::Box box = watcher.Next();
        EXPECT_EQ("Change HotSync Action", box.tCaption);
        EXPECT_NE(std::string::npos, box.tText.find("Next HotSync Action:")) << box.tText;
        HWND hRadio = nullptr, hOk = nullptr;
        // The dialog belongs to another process, so its buttons are looked up by walking the
        // direct children and comparing their texts.
        for (HWND c = ::GetWindow(box.hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
            char a[128] = {};
            ::GetWindowTextA(c, a, sizeof(a));
            if (std::string(a) == "H&andheld Overwrites Desktop")
                hRadio = c;
            if (std::string(a) == "  Ok  ")
                hOk = c;
        }
        ASSERT_NE(nullptr, hRadio);
        // The radio click is sent and has taken effect when the call returns; the click on Ok is
        // posted, so this test doesn't wait inside a dialog that is closing.
        ASSERT_NE(nullptr, hOk);
        ::SendMessageA(hRadio, BM_CLICK, 0, 0);
        ::PostMessageA(hOk, BM_CLICK, 0, 0);
    }
    EXPECT_EQ(0u, Host::Wait(h));
    // The chosen radio button stands for action 2, which the host keeps as the next action.
    EXPECT_EQ("2", host.Setting("Next"));
    EXPECT_NE(std::string::npos, root.Calls().find("hshost CfgConduit 2 2 -> 0x0000")) << root.Calls();
}

TEST_F(ConduitHost, ADamagedDatabaseFailsTheRunForHotSyncAndABusyCourseIsShownInItsBox)
{
    LUMSyncCoursePtr pCourse = FixtureCourse();
    folder.Save(*pCourse, "07110.lum");
    Host host(folder);
    ASSERT_EQ(0u, host.Sync(3));
    // Appends a second copy of a category 2 record behind the last record. The conduit reports the
    // result as a file format error.
    Edit("07110.pdb", [](qlxhh::Database& db) { db.vRecords.push_back(*RecordOf(db, 2)); });
    // Both files are kept as bytes, to prove at the end that the failed run changed neither side.
    const std::string sDamaged = QLXTestReadFile(root.Database("07110.pdb"));
    const std::string sDesktop = QLXTestReadFile(folder.File("07110.lum"));
    {
        // no box waits for the user: the run ends, and HotSync Manager is told it failed
        host.Next(0);
        HANDLE h = host.Start("sync Ann");
        QLXTestBoxWatcher watcher(::GetProcessId(h));
        // Waiting for the exit first shows that the run ended without an answer from anyone; a box
        // would have held it.
        EXPECT_NE(0u, Host::Wait(h));
        watcher.ExpectNone(500);
    }
    const std::vector<std::string> vRun = LastRun();
    ASSERT_GE(vRun.size(), 2u);
    // A search limited to position 0 means "starts with". The archive's name that follows isn't
    // compared.
    EXPECT_EQ(0u, vRun[1].rfind("  -- Damaged Handheld Database Skipped: 0:07110.pdb, Archived As: ", 0)) << vRun[1];
    EXPECT_NE(std::string::npos, vRun[1].find(", File Format Error-5a: 07110.pdb")) << vRun[1];
    EXPECT_NE(std::string::npos, root.HotSyncLog().find("  -- Damaged Handheld Database Skipped: 0:07110.pdb"));
    // HotSync Manager's log says what the conduit returned, after the conduit's own lines
    EXPECT_EQ("LUMTRAK Conduit Returned: -1 (Failed)", LogLines(root.HotSyncLog()).back()) << root.HotSyncLog();
    EXPECT_NE(std::string::npos, root.Calls().find("hshost HS_Notify 3 -> 0x0001")) << root.Calls();
    EXPECT_EQ(sDamaged, QLXTestReadFile(root.Database("07110.pdb")));
    EXPECT_EQ(sDesktop, QLXTestReadFile(folder.File("07110.lum")));

    // a desktop program holds the course and writes it
    ::DeleteFileA(root.Database("07110.pdb").c_str());
    // The lock is taken by this process, so the child meets a course locked by somebody else, and
    // the box can be checked against this process's own user and computer.
    LUMTRAKCourse holder(folder.File("07110.lum").c_str());
    ASSERT_TRUE(holder.LockAccessRetry(0));
    // Kept open for writing during the whole run, in addition to the lock. The sharing flags still
    // let others read and write the file.
    HANDLE hWriting = ::CreateFileA(folder.File("07110.lum").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    {
        host.Next(0);
        HANDLE h = host.Start("sync Ann");
        QLXTestBoxWatcher watcher(::GetProcessId(h));
        // while the conduit waits it shows whom it waits for
        const QLXTestBoxWatcher::Box retry = watcher.Next(60000);
        EXPECT_EQ("Retry Access to File: " + folder.File("07110.lum"), retry.tCaption);
        const LUMTRAKUserShare me;
        EXPECT_NE(std::string::npos, retry.tText.find("Locked By: " + me.UserName() +
                                                      ", On Computer: " + me.ComputerName()))
            << retry.tText;
        // with no main window to stand over, in the middle of the screen
        RECT rRetry{}, rScreen{};
        ::GetWindowRect(retry.hWnd, &rRetry);
        ::GetWindowRect(::GetDesktopWindow(), &rScreen);
        // Compares the midpoints, with two pixels allowed for the rounding of the halves.
        EXPECT_LE(std::abs((rRetry.left + rRetry.right) / 2 - (rScreen.left + rScreen.right) / 2), 2);
        EXPECT_LE(std::abs((rRetry.top + rRetry.bottom) / 2 - (rScreen.top + rScreen.bottom) / 2), 2);
        // The second box comes once the conduit gives up the retries. It waits for Ok, so the run
        // can't end before it is pressed.
        const QLXTestBoxWatcher::Box box = watcher.Next(60000);
        EXPECT_EQ("LUMTRAK Conduit Information", box.tCaption);
        EXPECT_EQ("Busy File Skipped: " + folder.File("07110.lum"), box.tText);
        watcher.Press(box, IDOK);
        // A skipped busy course is no failure: the exit code is 0 and the log ends with OK, unlike
        // the damaged database above.
        EXPECT_EQ(0u, Host::Wait(h));
        watcher.ExpectNone(500);
    }
    ::CloseHandle(hWriting);
    holder.UnlockAccess();
    EXPECT_EQ("OK LUMTRAK", LastRun().back());
    EXPECT_EQ("LUMTRAK Conduit Returned: 0 (OK)", LogLines(root.HotSyncLog()).back());
    // The handheld's database was deleted before this run, and a course that was skipped must not
    // be created there.
    EXPECT_FALSE(root.HasDatabase("07110.pdb"));
}

// Two courses on both sides, each changed on the handheld only (a value with
// its modified bit), the first also on the desktop.
void TwoChangedCourses(const HandheldRoot& root, const CourseFolder& folder)
{
    for (const wchar_t* pId : {L"07110", L"Other"}) {
        LUMSyncCoursePtr p = CourseNamed(pId, pId[0] == L'0' ? 0x01020304u : 0x77u);
        {
            CSyncProperties properties{};
            const std::string tFolder = root.Folder();
            std::memcpy(properties.m_PathName, tFolder.data(), tFolder.size());
            properties.m_SyncType = 6;
            // Writes the handheld's database from the test process itself, without a host run.
            // These calls reach the same call log, which is why SyncCalls has to skip them.
            LUMSyncZuvi sync(0x51, properties, nullptr);
            sync.WriteHandheld(*p);
        }
        // Set after the handheld was written and before the course is saved, so the 5 exists on
        // the desktop alone.
        if (pId[0] == L'0')
            p->vStudents[0]->Assess(p->vTasks[0]->Id())->ValueSet(5);
        folder.Save(*p, QLXStringToANSI(pId) + ".lum");
        const std::string tDb = QLXStringToANSI(pId) + ".pdb";
        qlxhh::Database db;
        ASSERT_TRUE(qlxhh::Read(root.Database(tDb.c_str()), db));
        // Value 4 with its modified bit, on task 1. The desktop's change is on task 0, so a
        // correct synchronisation keeps both.
        RecordOf(db, 3)->bytes[kAssessAt + 1] = static_cast<char>(0x84);
        root.Put(tDb.c_str(), db);
    }
}

// The Sync Manager's calls of the host's run (after the test's own), each as
// its entry and its count among that entry's calls: "[entry]" and "n" of the
// stand-in's script.
std::vector<std::pair<std::string, int>> SyncCalls(const std::string& sCalls)
{
    std::vector<std::pair<std::string, int>> v;
    std::map<std::string, int> mSeen;
    bool bHost = false;
    for (const std::string& s : LogLines(sCalls)) {
        // Counting starts at the host's first GetConduitVersion line. Earlier calls are the test's
        // own and would shift the numbers that the script refers to.
        bHost = bHost || s.rfind("hshost GetConduitVersion", 0) == 0;
        if (!bHost || s.rfind("SYNC20 ", 0) != 0)
            continue;
        // Takes the word after the seven characters of "SYNC20 ": a line "SYNC20 QLXSyncCreateDb
        // ..." gives "QLXSyncCreateDb".
        const std::string sEntry = s.substr(7, s.find(' ', 7) - 7);
        v.emplace_back(sEntry, ++mSeen[sEntry]);
    }
    // Each call that removes or makes a database, and the first and the last
    // of every other entry: the runs around each course's writes (a host run
    // is slow under Wine).
    std::vector<std::pair<std::string, int>> vChosen;
    // The map holds the final totals by now, so n equal to the total means the last call. Of an
    // entry called five times, calls 1 and 5 are chosen; an entry called once is chosen once.
    for (const auto& [sEntry, n] : v)
        if (sEntry == "QLXSyncDeleteDb" || sEntry == "QLXSyncCreateDb" || n == 1 || n == mSeen[sEntry])
            vChosen.emplace_back(sEntry, n);
    return vChosen;
}

TEST(ConduitInterrupted, ASynchronisationEndedAtAnySyncManagerCallLosesNothingAndTheNextRunMends)
{
    for (DWORD dwAction : {0u, 2u, 3u}) {
        std::vector<std::pair<std::string, int>> vCalls;
        {
            // An undisturbed run on the same two courses supplies the list of calls. Its folders
            // go out of scope before the interrupted runs make their own.
            HandheldRoot root;
            CourseFolder folder;
            TwoChangedCourses(root, folder);
            Host host(folder);
            ASSERT_EQ(0u, host.Sync(dwAction));
            vCalls = SyncCalls(root.Calls());
        }
        // With an empty or very short list the loop below would prove next to nothing and still
        // pass.
        ASSERT_GT(vCalls.size(), 10u);
        for (const auto& [sEntry, n] : vCalls) {
            SCOPED_TRACE(std::to_string(dwAction) + ": " + sEntry + " " + std::to_string(n));
            // A fresh pair of sides for every call, so that the traces of one interruption can't
            // hide or cause another's failure.
            HandheldRoot root;
            CourseFolder folder;
            TwoChangedCourses(root, folder);
            Host host(folder);
            root.Script({"[" + sEntry + "]", std::to_string(n) + "=exit"});
            // The exit code 99 shows that the scripted exit was really reached; a run that
            // finished would return something else.
            EXPECT_EQ(99u, host.Sync(dwAction));
            root.Script({});

            // every course loads and can be locked; a change made only on the
            // handheld is on the desktop or still marked on the handheld
            for (const char* pName : {"07110", "Other"}) {
                LUMSyncCoursePtr p = folder.Load(std::string(pName) + ".lum");
                EXPECT_TRUE(p->LockAccessRetry(0)) << pName;
                p->UnlockAccess();
                qlxhh::Database db;
                // The unmarked 4 means that the change has arrived. If the handheld's database is
                // missing or unreadable, bMarked is false and the desktop must have it already.
                const bool bOnDesktop = Assessed(*p, 0, 1) == 0x04;
                const bool bMarked = qlxhh::Read(root.Database((std::string(pName) + ".pdb").c_str()), db) &&
                                     RecordOf(db, 3) != nullptr &&
                                     static_cast<unsigned char>(RecordOf(db, 3)->bytes[kAssessAt + 1]) == 0x84;
                // Action 3 overwrites the handheld, so a change made there may be lost by
                // intention.
                if (dwAction != 3) {
                    EXPECT_TRUE(bOnDesktop || bMarked) << pName;
                }
            }

            // The script was cleared, and the mending run is a plain synchronisation whatever
            // action was interrupted.
            ASSERT_EQ(0u, host.Sync(0));
            // The log ends with a line break, so the list's last entry is empty and the closing
            // line is the one before it.
            EXPECT_EQ("OK LUMTRAK", LogLines(root.ConduitLog()).end()[-2]);
            for (const char* pName : {"07110", "Other"}) {
                const std::string tName(pName);
                ExpectBothSidesAgree(root, folder, (tName + ".pdb").c_str(), tName + ".lum");
                if (dwAction != 3) {
                    EXPECT_EQ(0x04u, Assessed(*folder.Load(tName + ".lum"), 0, 1)) << pName;
                }
            }
            // Action 2 replaces the desktop's course, and its own change with it. After 0 and 3
            // the desktop's 5 must still be there.
            if (dwAction != 2) {
                EXPECT_EQ(0x05u, Assessed(*folder.Load("07110.lum"), 0, 0));
            }
            // Ends the whole test at the first call that fails, as every further one costs two
            // more host runs.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

} // namespace

namespace {

// No single-byte code page holds all these names, so the handheld's eight-bit texts can't carry
// them unchanged. Index 4 is renamed later on the handheld, and index 6 is the last student.
const wchar_t* const kNames[] = {L"Nguy\u1ec5n Th\u1ecb \u00c1nh", L"Tr\u1ea7n V\u0103n \u0110\u1ee9c",
                                 L"Jos\u00e9 Pe\u00f1a",            L"\u0141ukasz Wi\u015bniewski",
                                 L"O\u011fuz \u00c7elik",           L"\u041e\u043b\u044c\u0433\u0430 "
                                                                    L"\u041f\u0435\u0442\u0440\u043e\u0432\u0430",
                                 L"\u738b\u82b3"};

// A course of the key and Course.tId of the sample's "W1", saved under a
// file name of its own: a category, two headings and their tasks, texts with
// characters of the ANSI code page and beyond it, the seven students.
LUMSyncCoursePtr NamesCourse()
{
    LUMTRAKHeader::Data h;
    std::memset(&h, 0, sizeof(h));
    h.h = {1881, 10};
    h.Pathway.tName.Set(L"Manufacturing \u2013 M\u00e9tallurgie");
    h.Course.tName.Set(L"Welding I \u2013 \u0141\u00f3d\u017a");
    h.Course.tId.Set(L"W1");
    h.Course.tInstructor.Set(L"Tr\u1ea7n V\u0103n \u0110\u1ee9c");
    h.Course.tFacility.Set(L"Shop \u2019C\u2019 \u00bd");
    h.Course.uRecordId = 0x4C530001;
    h.Course.uNextRecordId = 100;
    h.Course.tLegend.Set(L"\u20ac \u00b0 \u2013");
    LUMSyncCoursePtr p(new LUMTRAKCourse(TEXT(""), &h));
    struct Entry {
        bool bCategory, bHeading;
        const wchar_t* pText;
    };
    const Entry aTasks[] = {{true, false, L"M\u00e9tallurgie \u2013 S\u00e9curit\u00e9"},
                            {false, true, L"Soudure \u2019MIG\u2019 \u00bd"},
                            {false, false, L"Pr\u00e9chauffer \u00e0 150 \u00b0C"},
                            {false, false, L"Co\u00fbt 5 \u20ac \u2013 \u00bd h"},
                            {false, true, L"Contr\u00f4le \u2013 \u0141\u00f3d\u017a"},
                            {false, false, L"Ol\u2019ga\u2019s \u041f\u0435\u0442\u0440\u043e\u0432\u0430 \u00b0"}};
    // The ids written into the records run from 11 to 24: six task entries, seven students and one
    // element. They stay below the course's next id of 100.
    uint32_t uId = 11;
    for (const Entry& e : aTasks) {
        LUMTRAKTask::Data d;
        std::memset(&d, 0, sizeof(d));
        d.h = {12520, 11};
        d.bIsCategory = e.bCategory ? 1 : 0;
        d.bHeading = e.bHeading ? 1 : 0;
        d.tDescription.Set(e.pText);
        // Uses the id before the next line raises it, so the six entries are numbered 1 to 6, the
        // category and headings included.
        d.uNumber = uId - 10;
        d.uRecordId = uId++;
        p->Add(new LUMTRAKTask(p->NextRecordId(), d));
    }
    // One value of 1 for every task entry, headings included. An assessment that nobody touched is
    // later expected to be 0x01.
    const std::vector<uint8_t> vAssess(std::size(aTasks), 1);
    for (const wchar_t* pName : kNames) {
        LUMTRAKStudent::Data s;
        std::memset(&s, 0, sizeof(s));
        s.h = {437, 12};
        s.tName.Set(pName);
        s.tCommentPrivate.Set(L"\u2019\u00bd\u00b0\u20ac\u2013");
        s.tCommentPublic.Set(pName);
        s.uRecordId = uId++;
        p->Add(new LUMTRAKStudent(*p, s, vAssess.data(), static_cast<uint32_t>(vAssess.size())));
    }
    LUMTRAKCurrElem::Data e;
    std::memset(&e, 0, sizeof(e));
    e.h = {4948, 13};
    e.uRecordId = uId++;
    e.bIsCategory = 1;
    e.tId.Set(L"CE\u2013\u0141");
    e.tStrand.Set(L"Strand \u20ac \u00bd \u00b0");
    e.tDescription.Set(L"\u738b\u82b3\u2019s measure \u2013 \u00bd");
    p->Add(new LUMTRAKCurrElem(*p, e, vAssess.data(), static_cast<uint32_t>(vAssess.size())));
    return p;
}

// Every text of a course the handheld carries, and the outline: one line
// per record, the kind of each task entry with its text.
std::vector<std::wstring> TextsAndOutline(const LUMTRAKCourse& c)
{
    const auto& k = c.hdr.Course;
    std::vector<std::wstring> v = {c.hdr.Pathway.tName.Get(), k.tName.Get(), k.tId.Get(), k.tInstructor.Get(),
                                   k.tFacility.Get(), k.tLegend.Get()};
    // A category is tested before a heading, so an entry with both flags counts as a category. The
    // kind in front of the text makes a lost outline show up even when the text is right.
    for (const LUMTRAKTask* p : c.vTasks)
        v.push_back(std::wstring(p->IsCategory() ? L"category " : p->IsHeading() ? L"heading " : L"task ") +
                    p->d.tDescription.Get());
    // The name comes first and is followed by " | ", which the last test relies on to replace a
    // name without touching the same text in the public comment.
    for (const LUMTRAKStudent* p : c.vStudents)
        v.push_back(p->d.tName.Get() + L" | " + p->d.tCommentPrivate.Get() + L" | " + p->d.tCommentPublic.Get());
    for (const LUMTRAKCurrElem* p : c.vCurrElems)
        v.push_back(p->d.tId.Get() + L" | " + p->d.tStrand.Get() + L" | " + p->d.tDescription.Get());
    return v;
}

std::vector<std::string> CourseFiles(const CourseFolder& folder)
{
    std::vector<std::string> v;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(folder.File("*.lum").c_str(), &fd);
    // Finding no file at all is reported this way too, and gives an empty list.
    if (h == INVALID_HANDLE_VALUE)
        return v;
    // The first name is already in fd when the loop starts, so it is stored before the next one is
    // asked for.
    do
        v.push_back(fd.cFileName);
    while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return v;
}

TEST_F(ConduitHost, TheHandheldsEightBitTextsNeverReplaceTheDesktopsOwnAndItsOverwriteKeepsTheCourseFile)
{
    {
        LUMSyncCoursePtr p = NamesCourse();
        // The file's name differs from the course's id W1 on purpose: the handheld's database is
        // named after the id, and the course file must keep its own name through every run.
        folder.Save(*p, "10101.lum");
    }
    // Taken from the saved file and not from the course in memory, so that later comparisons are
    // between two loaded courses.
    const std::vector<std::wstring> vBefore = TextsAndOutline(*folder.Load("10101.lum"));
    Host host(folder);
    const std::string sPath = folder.File("10101.lum");

    // the first synchronisation writes the course to the handheld
    ASSERT_EQ(0u, host.Sync(0));
    ASSERT_TRUE(root.HasDatabase("W1.pdb")) << root.ConduitLog();

    // an assessment changed on the handheld, taken by the fast synchronisation
    Edit("W1.pdb", [](qlxhh::Database& db) { RecordOf(db, 3, 0)->bytes[kAssessAt + 2] = static_cast<char>(0x83); });
    ASSERT_EQ(0u, host.Sync(0));
    EXPECT_EQ((std::vector<std::string>{"  -- LUMTRAK, Synchronize Fast",
                                        "  -- Fast-Synchronized " + sPath + " with 0:W1.pdb", "OK LUMTRAK"}),
              LastRun());
    EXPECT_EQ(0x03u, Assessed(*folder.Load("10101.lum"), 0, 2));
    EXPECT_EQ(vBefore, TextsAndOutline(*folder.Load("10101.lum")));

    // another one, then Handheld Overwrites Desktop
    Edit("W1.pdb", [](qlxhh::Database& db) { RecordOf(db, 3, 6)->bytes[kAssessAt + 5] = static_cast<char>(0x84); });
    ASSERT_EQ(0u, host.Sync(2));
    EXPECT_EQ((std::vector<std::string>{
                  "  -- LUMTRAK, Overwrite Desktop", "  -- Delete Desktop Database: " + sPath,
                  "  -- Delete Handheld Database: W1.pdb",
                  "  -- Created Desktop Database: " + sPath + ", from Handheld Database: 0:W1.pdb", "OK LUMTRAK"}),
              LastRun());
    // One file, still with the old name: the overwrite must neither leave a second course nor name
    // the new one after the id.
    EXPECT_EQ((std::vector<std::string>{"10101.lum"}), CourseFiles(folder));
    LUMSyncCoursePtr pAfter = folder.Load("10101.lum");
    EXPECT_EQ(vBefore, TextsAndOutline(*pAfter));
    // The value taken by the earlier run, the one just changed and an untouched neighbour: the
    // overwrite must bring the whole row over and not just the marked byte.
    EXPECT_EQ(0x03u, Assessed(*pAfter, 0, 2));
    EXPECT_EQ(0x04u, Assessed(*pAfter, 6, 5));
    EXPECT_EQ(0x01u, Assessed(*pAfter, 6, 4));
    ExpectBothSidesAgree("W1.pdb", "10101.lum");

    // a text changed on the handheld itself is a change: taken as the
    // handheld holds it, the other texts stay whole
    Edit("W1.pdb", [](qlxhh::Database& db) {
        // The student's name starts at byte 8 of the record. Its 48 bytes are cleared first, so
        // that nothing of the longer stored text is left behind the ten new characters.
        char* pName = &RecordOf(db, 3, 4)->bytes[8];
        std::memset(pName, 0, 48);
        std::memcpy(pName, "Oguz Celik", 10);
    });
    ASSERT_EQ(0u, host.Sync(2));
    EXPECT_EQ((std::vector<std::string>{"10101.lum"}), CourseFiles(folder));
    std::vector<std::wstring> vExpected = vBefore;
    const std::wstring tOld = std::wstring(kNames[4]) + L" |";
    // Replaces the name at the start of that student's line and keeps the rest. The public comment
    // holds the same original name and must stay as it was, since the handheld's text for it did
    // not change.
    for (std::wstring& t : vExpected)
        if (t.rfind(tOld, 0) == 0)
            t = L"Oguz Celik |" + t.substr(tOld.size());
    EXPECT_EQ(vExpected, TextsAndOutline(*folder.Load("10101.lum")));
}

} // namespace
