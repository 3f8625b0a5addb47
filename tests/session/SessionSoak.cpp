// A soak of random commands through the real windows: seeded steps of what
// a person does (select any node, type into a field, add from a "New ..."
// row, delete, move, undo, assess, switch tabs, save, change the font, open
// and cancel a dialog, leave a course for another), with kills (of the
// program, and under tools/soak of the Wine server with the driver in it)
// and File > Exit at random points.  A shadow holds what must be on disk: the
// tree's filled part of a course as it first opens, and after each save that
// wrote the course file (Save, leaving the course, Exit) that part again and
// the pages edited since the last save
// (the fields typed into, the assessments entered) with the last few read
// before.  After a kill or an exit the program starts again and every
// shadowed course must open writable and show that state
// (or, after a kill during a save, the state being saved, never a mix of
// the two), every shadowed page must show what it showed, and its numbered
// backups must load as courses.  A course whose files hold the bytes last
// found so, and that no program left locked, shows the same again: it is
// not opened again.
//
// Faults: a box whose caption or text says "Fatal" or "Exception", a box no
// step expects, a window that does not answer for 10 s, a program that ends
// by itself, a course that does not open after a kill, a saved edit missing,
// a backup that does not load.  Each prints the seed and the last 30 steps.
//
// QLX_SOAK_SEED and QLX_SOAK_STEPS choose the run (tools/soak sets them);
// CTest runs a short run of seed 1.  Under tools/soak QLX_SOAK_DATA names
// the courses' folder, QLX_SOAK_STATE the file of the run's state that a
// driver started again after the Wine server was killed goes on from, and
// QLX_SOAK_KILL_SERVER the file whose making asks tools/soak for the kill.
#include <tchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKFile.h"
#include "tests/session/SessionTest.h"

using namespace session;
using namespace sample;

namespace soak {

int EnvNumber(const TCHAR* pName, int iDefault)
{
    TCHAR a[64] = {};
    if (::GetEnvironmentVariable(pName, a, 64) == 0 || a[0] == 0)
        return iDefault;
    return _ttoi(a);
}

QLXString EnvText(const TCHAR* pName)
{
    TCHAR a[1024] = {};
    const DWORD n = ::GetEnvironmentVariable(pName, a, 1024);
    return n > 0 && n < 1024 ? QLXString(a, n) : QLXString();
}

std::string Utf8(const QLXString& t)
{
    if (t.empty())
        return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, t.c_str(), static_cast<int>(t.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, t.c_str(), static_cast<int>(t.size()), s.data(), n, nullptr, nullptr);
    return s;
}

QLXString Wide(const std::string& s)
{
    if (s.empty())
        return QLXString();
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    QLXString t(static_cast<size_t>(n), TEXT('\0'));
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), t.data(), n);
    return t;
}

// The run's state in a file (under tools/soak, which kills the Wine server
// and with it the driver, then starts the driver again to go on): one item
// a line, in UTF-8, a backslash and a line end escaped.
class StateOut {
public:
    void Raw(const std::string& s)
    {
        for (char c : s) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }
        out += '\n';
    }
    void Text(const QLXString& t) { Raw(Utf8(t)); }
    void Num(long long n) { Raw(std::to_string(n)); }
    void Texts(const std::vector<QLXString>& v)
    {
        Num(static_cast<long long>(v.size()));
        for (const QLXString& t : v)
            Text(t);
    }
    std::string out;
};

class StateIn {
public:
    explicit StateIn(const std::string& s)
    {
        std::string t;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\n') {
                vItems.push_back(t);
                t.clear();
            } else if (s[i] == '\\' && i + 1 < s.size()) {
                ++i;
                t += s[i] == 'n' ? '\n' : s[i] == 'r' ? '\r' : s[i];
            } else {
                t += s[i];
            }
        }
    }
    std::string Raw()
    {
        if (iNext >= vItems.size()) {
            bBad = true;
            return std::string();
        }
        return vItems[iNext++];
    }
    QLXString Text() { return Wide(Raw()); }
    long long Num() { return std::atoll(Raw().c_str()); }
    // A count; one past what the file can hold marks the file bad.
    size_t Count()
    {
        const long long n = Num();
        if (n < 0 || static_cast<size_t>(n) > vItems.size()) {
            bBad = true;
            return 0;
        }
        return static_cast<size_t>(n);
    }
    std::vector<QLXString> Texts()
    {
        std::vector<QLXString> v(Count());
        for (QLXString& t : v)
            t = Text();
        return v;
    }
    bool bBad = false;

private:
    std::vector<std::string> vItems;
    size_t iNext = 0;
};

bool Has(const QLXString& t, const TCHAR* p)
{
    return t.find(p) != QLXString::npos;
}

bool StartsWith(const QLXString& t, const TCHAR* p)
{
    return t.compare(0, _tcslen(p), p) == 0;
}

// Where a run's time goes (--trace prints it): the milliseconds spent in a
// part and its calls, a nested part counted in each that holds it.
struct Spent {
    DWORD dwMs = 0;
    int iCalls = 0;
};
using SpentMap = std::map<std::string, Spent>;
class Timing {
public:
    Timing(SpentMap& r, const char* pName) : rMap(r), pPart(pName), dwStart(::GetTickCount()) {}
    ~Timing()
    {
        Spent& s = rMap[pPart];
        s.dwMs += ::GetTickCount() - dwStart;
        ++s.iCalls;
    }
    Timing(const Timing&) = delete;
    Timing& operator=(const Timing&) = delete;

private:
    SpentMap& rMap;
    const char* pPart;
    DWORD dwStart;
};

// Labels below a course node as a fault names them: " > A > B".
QLXString PathText(const std::vector<QLXString>& v)
{
    QLXString t;
    for (const QLXString& s : v)
        t += TEXT(" > ") + s;
    return t;
}

// A "New ..." row of the tree: its page is the form of the next node.
bool IsNewRow(const QLXString& t)
{
    return StartsWith(t, TEXT("New ")) && t.size() > 4 && t.compare(t.size() - 3, 3, TEXT("...")) == 0;
}

// The courses the soak works in: their tree labels and files.
struct SoakCourse {
    const TCHAR* pInstructor;
    const TCHAR* pLabel;
    const TCHAR* pFolder;
    const TCHAR* pFile;
};
const SoakCourse kCourses[] = {
    {kJones, kWelding, TEXT("jones"), TEXT("10101.lum")},
    {kJones, kAutoBody, TEXT("jones"), TEXT("10102.lum")},
    {kSmith, TEXT("Carpentry - C3"), TEXT("smith"), TEXT("20101.lum")},
};
constexpr int kCourseCount = static_cast<int>(sizeof(kCourses) / sizeof(kCourses[0]));

// Boxes a step may bring up, and the answer: the checks of what was typed,
// the confirmations of a delete.  Caption and text are matched by part.
struct ExpectedBox {
    const TCHAR* pCaption;
    const TCHAR* pText;
    const TCHAR* pAnswer;
};
const ExpectedBox kExpected[] = {
    {TEXT("Confirm"), TEXT(""), TEXT("Yes")},
    {TEXT("LUMTRAK Recover Course"), TEXT(""), TEXT("Yes")},
    {TEXT(""), TEXT("Illegal"), TEXT("OK")},
    {TEXT(""), TEXT("Required"), TEXT("OK")},
    {TEXT(""), TEXT("must"), TEXT("OK")},
    {TEXT(""), TEXT("Must"), TEXT("OK")},
    {TEXT(""), TEXT("Invalid"), TEXT("OK")},
    {TEXT(""), TEXT("range"), TEXT("OK")},
    // The checks of a rule's or an assignment's summary title, of ids and
    // of week numbers.
    {TEXT(""), TEXT("Summarization Title"), TEXT("OK")},
    {TEXT(""), TEXT("Duplicate"), TEXT("OK")},
    {TEXT(""), TEXT("White Space"), TEXT("OK")},
    {TEXT(""), TEXT("Precedes"), TEXT("OK")},
};

// What a course's tree shows: the sorted labels of the children of each
// filled node, by the labels leading to it below the course node.
using Shape = std::map<std::vector<QLXString>, std::vector<QLXString>>;

// What a page of a node shows: the texts of its fields, then its list's
// rows (a student's assessments), by the node's labels below the course
// node and the caption of the page's tab.
using PageKey = std::pair<std::vector<QLXString>, QLXString>;
using Pages = std::map<PageKey, std::vector<QLXString>>;
void Put(StateOut& o, const std::map<int, Shape>& m)
{
    o.Num(static_cast<long long>(m.size()));
    for (const auto& c : m) {
        o.Num(c.first);
        o.Num(static_cast<long long>(c.second.size()));
        for (const auto& e : c.second) {
            o.Texts(e.first);
            o.Texts(e.second);
        }
    }
}

void Put(StateOut& o, const std::map<int, Pages>& m)
{
    o.Num(static_cast<long long>(m.size()));
    for (const auto& c : m) {
        o.Num(c.first);
        o.Num(static_cast<long long>(c.second.size()));
        for (const auto& e : c.second) {
            o.Texts(e.first.first);
            o.Text(e.first.second);
            o.Texts(e.second);
        }
    }
}

void Get(StateIn& in, std::map<int, Shape>* pMap)
{
    pMap->clear();
    for (size_t n = in.Count(); n > 0 && !in.bBad; --n) {
        Shape& r = (*pMap)[static_cast<int>(in.Num())];
        for (size_t k = in.Count(); k > 0 && !in.bBad; --k) {
            std::vector<QLXString> vKey = in.Texts();
            r[vKey] = in.Texts();
        }
    }
}

void Get(StateIn& in, std::map<int, Pages>* pMap)
{
    pMap->clear();
    for (size_t n = in.Count(); n > 0 && !in.bBad; --n) {
        Pages& r = (*pMap)[static_cast<int>(in.Num())];
        for (size_t k = in.Count(); k > 0 && !in.bBad; --k) {
            PageKey key;
            key.first = in.Texts();
            key.second = in.Text();
            r[key] = in.Texts();
        }
    }
}

// The steps of the run CTest makes: under three minutes on two cores, with
// another test beside it.
constexpr int kCISteps = 150;
// The pages a save reads again besides those edited since the last one.
constexpr size_t kPagesKept = 2;

// A course file's last write, to tell whether a step wrote it.
struct Stamp {
    FILETIME ft{};
    DWORD dwSize = 0;
    bool operator==(const Stamp& o) const
    {
        return ft.dwLowDateTime == o.ft.dwLowDateTime && ft.dwHighDateTime == o.ft.dwHighDateTime &&
               dwSize == o.dwSize;
    }
};

// What a page read shows in place of the rows of a list its key words filter.
const TCHAR* const kFilteredRows = TEXT("rows filtered by key words");

// Two reads of a page show the same, the rows of a filtered list left out.
bool SamePage(const std::vector<QLXString>& a, const std::vector<QLXString>& b)
{
    const bool bFiltered = std::find(a.begin(), a.end(), kFilteredRows) != a.end() ||
                           std::find(b.begin(), b.end(), kFilteredRows) != b.end();
    if (!bFiltered)
        return a == b;
    auto fields = [](const std::vector<QLXString>& v) {
        std::vector<QLXString> r;
        for (const QLXString& t : v)
            if (t != kFilteredRows && !StartsWith(t, TEXT("row | ")) && t != TEXT("row"))
                r.push_back(t);
        return r;
    };
    return fields(a) == fields(b);
}

// Texts typed into fields: valid and invalid numbers, letters, long text,
// non-ASCII letters.
const TCHAR* const kTexts[] = {
    TEXT("3"), TEXT("0"), TEXT("12"), TEXT("abc"), TEXT("-1"), TEXT("99999999999"), TEXT("x7"),
    TEXT("123456789"), TEXT("Zo\u00eb M\u00fcller-\u0141ukasz"), TEXT("\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8"),
    TEXT("  "), TEXT("O'Brien & \"Sons\" <tag> 100%"), TEXT("2026-09-01"), TEXT("09/01/2026"), TEXT("4.5"),
};

} // namespace soak

using namespace soak;

class SoakTest : public SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QLXString OnBox(const Box& rBox) override;

    // One step of the run, chosen by weight.
    void Step();
    // Records a fault of the kind, with the seed and the last steps.
    void Fault(const char* pKind, const QLXString& tWhat);
    int FaultCount() const;
    // The faults by kind, for the progress line and the summary.
    std::string FaultsText() const;
    void Log(const QLXString& t);

    // Waits until the program is idle and answers its boxes; a hang or an
    // end of the program is a fault and starts it again.  False then.
    bool Calm();
    bool Alive() const { return pProgram != nullptr && pProgram->Wait(0) == STILL_ACTIVE; }
    // Starts the program; its splash is waited for only by SplashGone.
    bool StartProgram();
    // The splash of a start shows over the main window for some seconds:
    // keys, and clicks that it covers, wait until it has come and gone.
    void SplashGone();
    // The splash shows over the window (or will: the start is recent).
    bool SplashOver(HWND h) const;
    // Starts the program after a kill or an exit, and checks every
    // shadowed course.
    void Restart(const char* pWhy);
    // True when the course opened in the later state (the one a save in
    // flight was writing).
    bool Check(int iCourse, const Shape* pLater, const Pages* pLaterPages);

    // The course the title names as open, or -1.
    int OpenCourse() const;
    // The course a node lies in (its ancestor three levels down), or -1.
    int CourseOf(HTREEITEM h) const;
    int Depth(HTREEITEM h) const;
    HTREEITEM CourseNode(int iCourse, bool bQuiet = true);
    Shape ShapeOf(int iCourse) const;
    Stamp StampOf(int iCourse) const;
    // The bytes of a course's file and of its numbered backups, hashed.
    size_t ContentOf(int iCourse) const;
    // Selects a node as a person clicks it.  Leaving the open course saves
    // it: first its own node is selected (which commits the pane), the tree
    // read, then the node; a written file moves the shadow.
    void SelectNode(HTREEITEM h);
    // A course open for the first time holds what its file holds: until the
    // soak saves it, that is the state a kill must leave it in.
    void FirstOpened();
    // The nodes of the tree the program has filled so far.
    struct Node {
        HTREEITEM h;
        int iDepth;
        int iCourse;  // -1 above the courses and in others
        QLXString tLabel;
    };
    std::vector<Node> Nodes() const;
    std::vector<HWND> PaneOf(const TCHAR* pClass) const;
    // The edits: a page typed into or assessed is marked; before a save the
    // marked pages of the course and the last ones read are read (each node
    // selected, its tab shown), and once the save wrote the file they are
    // what the course must show after a restart.
    void Touch();
    Pages ReadPages(int iCourse);
    void Saved(int iCourse, const Shape& rShape, Pages&& rPages);
    // The node at the labels below the course node, each selected on the
    // way so that the tree fills it; null when one is missing.
    HTREEITEM NodeAt(int iCourse, const std::vector<QLXString>& vPath);
    // The labels below the course node that lead to h; false when a label
    // on the way is shared by a sibling (no path leads there for certain).
    bool PathOf(HTREEITEM h, std::vector<QLXString>* pPath) const;
    QLXString ShownTab() const;
    // Selects the node and shows the page of its tab (none: the page the
    // node shows); Restarted when the program had to start again.
    enum class Shown { Yes, No, Restarted };
    Shown ShowPage(HTREEITEM h, const QLXString& tTab);
    std::vector<QLXString> ReadPage() const;
    HWND ButtonStarting(const TCHAR* pPrefix) const;

    // After a pane refused what was typed, the field typed into last gets
    // back the text it had, as a person mends what the message names.
    void PutBack();
    HWND hTyped = nullptr;
    HTREEITEM hTypedNode = nullptr;
    QLXString tTypedBefore;
    bool bRefused = false;

    bool DoSelect();
    bool DoType();
    bool DoAdd();
    bool DoDelete();
    bool DoMove();
    bool DoUndo();
    bool DoAssess();
    bool DoTab();
    bool DoSave(bool bKillDuring);
    bool DoSave() { return DoSave(false); }
    bool DoSaveKilled() { return DoSave(true); }
    bool DoFont();
    bool DoDialog();
    bool DoLeave();
    bool DoKill();
    // Kills the Wine server (tools/soak does, asked through a file), now or
    // during a save, with the driver in it: the run's state is written
    // first, and the driver started again goes on from it.
    bool DoServerKill();
    bool DoExit();
    void WriteState();
    bool ReadState();
    QLXString tStateFile;
    QLXString tKillFile;
    bool bResumed = false;
    int iFirstStep = 1;
    int iFaultsBefore = 0;
    DWORD dwElapsedBefore = 0;

    std::mt19937 rng;
    int Random(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    unsigned uSeed = 1;
    bool bTrace = false;
    DWORD dwStarted = 0;
    bool bSplashGone = false;
    bool bExiting = false;
    bool bAssessing = false;
    DWORD dwBegin = ::GetTickCount();
    int iSteps = 0;
    int iStep = 0;
    int iNames = 0;
    std::deque<std::string> vLast;
    std::map<std::string, int> mFaults;
    std::map<std::string, int> mCounts;
    mutable SpentMap mSpent;
    // The last state written of each course, and the state a save in flight
    // was writing when the program was killed.
    std::map<int, Shape> mShadow;
    std::map<int, Shape> mLater;
    std::map<int, Stamp> mStamp;
    std::map<int, Pages> mPages;
    std::map<int, Pages> mLaterPages;
    // What a course's file and backups held when a start again last found
    // them as the shadow says.  A course whose files hold that still, and
    // that no program left locked, shows the same when opened again: its
    // check is not repeated.
    std::map<int, size_t> mChecked;
    // The pages edited since the course was last saved.
    struct Touched {
        HTREEITEM h;
        std::vector<QLXString> vPath;
        QLXString tTab;
    };
    std::map<int, std::vector<Touched>> mTouched;
    // The courses a step may have changed since they were last saved (or
    // opened after a start): only their pages and tree are read again
    // before a save.
    std::set<int> setChanged;
    void Changing() { setChanged.insert(OpenCourse()); }
    // The pages and tree (pShape: null, none) a save of the open course
    // will write, read unless nothing changed them; false when the program
    // started again meanwhile or the course is no longer open.
    bool Saving(int iCourse, Pages* pPages, Shape* pShape);
    // A step that is no save may write the open course too (a report node
    // shown saves it first): what it shows now is then what was written.
    void WrittenBy(const char* pStep);
    // The program pumps messages while it writes a course, its tree and
    // commands greyed: a marker posted after a command shows once the
    // command has begun, and the writing has ended once the tree is on again.
    void WritesEnded();
    std::set<HTREEITEM> setDeleted;
};

void SoakTest::SetUp()
{
    // Under tools/soak the courses live beside the run, and a state file
    // left by a driver that the Wine server took with it says where to go on.
    tStateFile = EnvText(TEXT("QLX_SOAK_STATE"));
    tKillFile = EnvText(TEXT("QLX_SOAK_KILL_SERVER"));
    tDataFolder = EnvText(TEXT("QLX_SOAK_DATA"));
    bKeepData = !tDataFolder.empty() && !tStateFile.empty() &&
                ::GetFileAttributes(tStateFile.c_str()) != INVALID_FILE_ATTRIBUTES;
    SessionTest::SetUp();
    uSeed = static_cast<unsigned>(EnvNumber(TEXT("QLX_SOAK_SEED"), 1));
    iSteps = EnvNumber(TEXT("QLX_SOAK_STEPS"), kCISteps);
    bTrace = EnvNumber(TEXT("QLX_SOAK_TRACE"), 0) != 0;
    rng.seed(uSeed);
    bWaitSplash = false;
    if (bKeepData) {
        bResumed = ReadState();
        ::DeleteFile(tStateFile.c_str());
        ASSERT_TRUE(bResumed) << "the state file of the run does not read: " << tStateFile;
    }
}

void SoakTest::WriteState()
{
    StateOut o;
    o.Raw("soak state 2");
    o.Num(uSeed);
    o.Num(iStep);
    o.Num(iNames);
    o.Num(static_cast<long long>(dwElapsedBefore + (::GetTickCount() - dwBegin)));
    std::ostringstream rngText;
    rngText << rng;
    o.Raw(rngText.str());
    for (const std::map<std::string, int>* p : {&mCounts, &mFaults}) {
        o.Num(static_cast<long long>(p->size()));
        for (const auto& e : *p) {
            o.Raw(e.first);
            o.Num(e.second);
        }
    }
    o.Num(static_cast<long long>(vLast.size()));
    for (const std::string& t : vLast)
        o.Raw(t);
    Put(o, mShadow);
    Put(o, mLater);
    Put(o, mPages);
    Put(o, mLaterPages);
    o.Num(static_cast<long long>(mChecked.size()));
    for (const auto& e : mChecked) {
        o.Num(e.first);
        o.Raw(std::to_string(e.second));
    }
    o.Raw("end");
    // Whole or not at all: written aside, then put in place.
    const QLXString tNew = tStateFile + TEXT(".new");
    HANDLE h = ::CreateFile(tNew.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    const bool bWritten = h != INVALID_HANDLE_VALUE &&
                          ::WriteFile(h, o.out.data(), static_cast<DWORD>(o.out.size()), &n, nullptr) &&
                          n == o.out.size();
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    if (!bWritten || !::MoveFileEx(tNew.c_str(), tStateFile.c_str(), MOVEFILE_REPLACE_EXISTING))
        ADD_FAILURE() << "the state file of the run is not written: " << tStateFile;
}

bool SoakTest::ReadState()
{
    HANDLE h = ::CreateFile(tStateFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::string s;
    char a[65536];
    DWORD n = 0;
    while (::ReadFile(h, a, sizeof(a), &n, nullptr) && n > 0)
        s.append(a, n);
    ::CloseHandle(h);
    StateIn in(s);
    if (in.Raw() != "soak state 2" || static_cast<unsigned>(in.Num()) != uSeed)
        return false;
    iStep = static_cast<int>(in.Num());
    iNames = static_cast<int>(in.Num());
    dwElapsedBefore = static_cast<DWORD>(in.Num());
    std::istringstream rngText(in.Raw());
    rngText >> rng;
    for (std::map<std::string, int>* p : {&mCounts, &mFaults}) {
        p->clear();
        for (size_t k = in.Count(); k > 0 && !in.bBad; --k) {
            const std::string tName = in.Raw();
            (*p)[tName] = static_cast<int>(in.Num());
        }
    }
    vLast.clear();
    for (size_t k = in.Count(); k > 0 && !in.bBad; --k)
        vLast.push_back(in.Raw());
    Get(in, &mShadow);
    Get(in, &mLater);
    Get(in, &mPages);
    Get(in, &mLaterPages);
    mChecked.clear();
    for (size_t k = in.Count(); k > 0 && !in.bBad; --k) {
        const int iCourse = static_cast<int>(in.Num());
        mChecked[iCourse] = static_cast<size_t>(std::strtoull(in.Raw().c_str(), nullptr, 10));
    }
    if (in.bBad || in.Raw() != "end" || !rngText)
        return false;
    iFirstStep = iStep + 1;
    for (const auto& e : mFaults)
        iFaultsBefore += e.second;
    return true;
}

bool SoakTest::StartProgram()
{
    Timing timing(mSpent, "start");
    bSplashGone = false;
    const bool b = Start();
    dwStarted = ::GetTickCount();
    return b;
}

void SoakTest::SplashGone()
{
    if (bSplashGone || !Alive())
        return;
    Timing timing(mSpent, "splash");
    // It shows once the main window has: a splash not seen within a few
    // seconds of that is gone already.
    bool bSeen = false;
    for (const DWORD dwStart = ::GetTickCount(); ::GetTickCount() - dwStart < 30000 && Alive(); ::Sleep(50)) {
        const bool bShows = pProgram->Window(TEXT("LUMTRAK Splash"), 0) != nullptr;
        bSeen = bSeen || bShows;
        if (!bShows && (bSeen || ::GetTickCount() - dwStarted > 3000))
            break;
    }
    bSplashGone = true;
}

bool SoakTest::SplashOver(HWND h) const
{
    if (bSplashGone || !Alive())
        return false;
    HWND hSplash = pProgram->Window(TEXT("LUMTRAK Splash"), 0);
    if (hSplash == nullptr)
        return ::GetTickCount() - dwStarted < 3000;
    RECT r{};
    const RECT a = RectOf(hSplash), b = RectOf(h);
    return ::IntersectRect(&r, &a, &b) != FALSE;
}

void SoakTest::TearDown()
{
    std::printf("soak: seed %u, %d steps; saves %d, kills %d (of the Wine server %d), exits %d, restarts %d, "
                "leaves %d, adds %d, boxes answered %d, pages checked %d (not shown %d), courses found unchanged %d\n",
                uSeed, std::min(iStep, iSteps), mCounts["save"], mCounts["kill"], mCounts["server kill"],
                mCounts["exit"], mCounts["restart"],
                mCounts["leave"], mCounts["add"], mCounts["box"], mCounts["page"], mCounts["unread"],
                mCounts["unchanged"]);
    std::printf("soak: faults: %s\n", FaultsText().c_str());
    if (bTrace)
        for (const auto& e : mSpent)
            std::printf("soak: time in %-12s %8.1f s, %5d calls\n", e.first.c_str(), e.second.dwMs / 1000.0,
                        e.second.iCalls);
    SessionTest::TearDown();
}

int SoakTest::FaultCount() const
{
    int n = 0;
    for (const auto& e : mFaults)
        n += e.second;
    return n;
}

std::string SoakTest::FaultsText() const
{
    std::string s;
    for (const char* p : {"fatal", "unexpected", "hang", "crash", "unopened", "lost", "backup"}) {
        auto it = mFaults.find(p);
        s += std::string(s.empty() ? "" : ", ") + p + " " + std::to_string(it != mFaults.end() ? it->second : 0);
    }
    return s;
}

void SoakTest::Log(const QLXString& t)
{
    vLast.push_back(std::to_string(iStep) + ": " + Utf8(t));
    if (bTrace)
    {
        std::printf("%7.1f s  %s\n", (::GetTickCount() - dwBegin) / 1000.0, vLast.back().c_str());
        std::fflush(stdout);
    }
    if (vLast.size() > 30)
        vLast.pop_front();
}

void SoakTest::Fault(const char* pKind, const QLXString& tWhat)
{
    ++mFaults[pKind];
    std::string s;
    for (const std::string& t : vLast)
        s += "  " + t + "\n";
    ADD_FAILURE() << "soak fault (" << pKind << ") at step " << iStep << ": " << tWhat << "\n  replay: tools/soak --seed "
                  << uSeed << " --steps " << iSteps << "\n  the last steps:\n"
                  << s;
}

QLXString SoakTest::OnBox(const Box& b)
{
    // A window going away with the program answers nothing: no box.
    if (b.tCaption.empty() && b.tText.empty() && b.vButtons.empty()) {
        Log(TEXT("  an empty window"));
        return QLXString();
    }
    // While the program ends, a window without a button (a tool tip of
    // the tree, a progress window) is going with it.
    if (bExiting && b.vButtons.empty()) {
        Log(TEXT("  a window going with the program: ") + b.Describe());
        return QLXString();
    }
    ++mCounts["box"];
    if (Has(b.tCaption, TEXT("Fatal")) || Has(b.tCaption, TEXT("Exception")) || Has(b.tText, TEXT("Fatal")) ||
        Has(b.tText, TEXT("Exception"))) {
        Fault("fatal", b.Describe());
        return TEXT("OK");
    }
    for (const ExpectedBox& e : kExpected)
        if (Has(b.tCaption, e.pCaption) && Has(b.tText, e.pText)) {
            Log(TEXT("  box ") + b.Describe() + TEXT(" -> ") + e.pAnswer);
            // A check of what was typed: the pane keeps the node selected
            // until its fields are fixed.
            if (_tcscmp(e.pAnswer, TEXT("OK")) == 0)
                bRefused = true;
            return e.pAnswer;
        }
    // An assessment key may open the value dialog of the list: cancelled.
    if (bAssessing) {
        Log(TEXT("  assessment dialog ") + b.Describe() + TEXT(" -> Cancel"));
        return TEXT("Cancel");
    }
    Fault("unexpected", b.Describe());
    return QLXString();
}

bool SoakTest::Calm()
{
    Timing timing(mSpent, "calm");
    for (int iRound = 0; iRound < 20; ++iRound) {
        if (!Alive()) {
            Fault("crash", QLXStringFormat(64, TEXT("the program ended by itself (exit code %lu)"),
                                           static_cast<unsigned long>(pProgram->Wait(0))));
            Restart("after a crash");
            return false;
        }
        bool bProgress = false;
        for (HWND h : pProgram->Others())
            bProgress = bProgress || pProgram->IsProgress(h);
        bool bIdle = false;
        {
            Timing timing(mSpent, "idle");
            bIdle = pProgram->Idle(bProgress ? 30000 : 10000);
        }
        if (!bIdle) {
            Fault("hang", TEXT("the main window does not answer for 10 s: ") + WindowText(hMain));
            pProgram->Kill();
            Restart("after a hang");
            return false;
        }
        bool bBox = false;
        for (HWND h : pProgram->Others()) {
            const Box b = pProgram->Read(h);
            if (b.tCaption != TEXT("LUMTRAK Splash") && !pProgram->IsProgress(h) && !ClassIs(h, TEXT("tooltips")))
                bBox = true;
        }
        if (!bBox)
            return true;
        if (iRound < 3) {
            Timing timing(mSpent, "answer");
            AnswerAll();
            continue;
        }
        // A box that none of its buttons ends: closed as the system would.
        for (HWND h : pProgram->Others())
            if (!pProgram->IsProgress(h) && !ClassIs(h, TEXT("tooltips")))
                ::PostMessage(h, WM_CLOSE, 0, 0);
        ::Sleep(200);
    }
    Fault("hang", TEXT("a box does not go"));
    return true;
}

int SoakTest::Depth(HTREEITEM h) const
{
    int n = 0;
    while (h != nullptr && (h = pTree->Parent(h)) != nullptr)
        ++n;
    return n;
}

int SoakTest::CourseOf(HTREEITEM h) const
{
    int n = Depth(h);
    if (n < 3)
        return -1;
    for (; n > 3; --n)
        h = pTree->Parent(h);
    const QLXString t = pTree->Label(h);
    for (int i = 0; i < kCourseCount; ++i)
        if (t == kCourses[i].pLabel)
            return i;
    return -1;
}

int SoakTest::OpenCourse() const
{
    QLXString t = WindowText(hMain);
    const QLXString tReadOnly = TEXT(" (Read Only)");
    if (t.size() > tReadOnly.size() && t.compare(t.size() - tReadOnly.size(), tReadOnly.size(), tReadOnly) == 0)
        t = t.substr(0, t.size() - tReadOnly.size());
    for (int i = 0; i < kCourseCount; ++i) {
        const QLXString tLabel = QLXString(TEXT(": ")) + kCourses[i].pLabel;
        if (t.size() >= tLabel.size() && t.compare(t.size() - tLabel.size(), tLabel.size(), tLabel) == 0)
            return i;
    }
    return -1;
}

HTREEITEM SoakTest::CourseNode(int iCourse, bool bQuiet)
{
    HTREEITEM h = pTree->Root(2000);
    for (const TCHAR* p : {sample::kYear, kCourses[iCourse].pInstructor, kCourses[iCourse].pLabel}) {
        if (h == nullptr)
            break;
        HTREEITEM c = pTree->Child(h, p, 0);
        if (c == nullptr && !bQuiet) {
            // The year or instructor node fills its children when selected;
            // selecting it leaves the open course, which saves it.
            SelectNode(h);
            c = pTree->Child(h, p, 3000);
        }
        h = c;
    }
    return h;
}

Shape SoakTest::ShapeOf(int iCourse) const
{
    Timing timing(mSpent, "shape");
    Shape s;
    HTREEITEM hCourse = const_cast<SoakTest*>(this)->CourseNode(iCourse);
    if (hCourse == nullptr)
        return s;
    std::function<void(HTREEITEM, const std::vector<QLXString>&)> walk = [&](HTREEITEM h,
                                                                              const std::vector<QLXString>& vPath) {
        std::vector<QLXString> v;
        const std::vector<HTREEITEM> vChildren = pTree->ChildrenOf(h);
        for (HTREEITEM c : vChildren)
            v.push_back(pTree->Label(c));
        if (v.empty())
            return;
        std::vector<QLXString> vSorted = v;
        std::sort(vSorted.begin(), vSorted.end());
        s[vPath] = vSorted;
        if (vPath.size() >= 3)
            return;
        for (size_t i = 0; i < vChildren.size(); ++i) {
            // A label two siblings share leads nowhere certain.
            if (std::count(v.begin(), v.end(), v[i]) != 1)
                continue;
            std::vector<QLXString> vNext = vPath;
            vNext.push_back(v[i]);
            walk(vChildren[i], vNext);
        }
    };
    walk(hCourse, {});
    return s;
}

size_t SoakTest::ContentOf(int iCourse) const
{
    Timing timing(mSpent, "content");
    const QLXString tCourse = CoursePath(kCourses[iCourse].pFolder, kCourses[iCourse].pFile);
    std::string s;
    QLXStrings vFiles = LUMTRAKCourse::BackupFiles(tCourse.c_str());
    vFiles.insert(vFiles.begin(), tCourse);
    for (const QLXString& t : vFiles) {
        s += Utf8(t);
        s += '\0';
        HANDLE h = ::CreateFile(t.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            s += "(unread)";
            continue;
        }
        char a[65536];
        DWORD n = 0;
        while (::ReadFile(h, a, sizeof(a), &n, nullptr) && n > 0)
            s.append(a, n);
        ::CloseHandle(h);
        s += '\0';
    }
    return std::hash<std::string>()(s);
}

Stamp SoakTest::StampOf(int iCourse) const
{
    Stamp s;
    WIN32_FILE_ATTRIBUTE_DATA d{};
    if (::GetFileAttributesEx(CoursePath(kCourses[iCourse].pFolder, kCourses[iCourse].pFile).c_str(),
                              GetFileExInfoStandard, &d)) {
        s.ft = d.ftLastWriteTime;
        s.dwSize = d.nFileSizeLow;
    }
    return s;
}

std::vector<SoakTest::Node> SoakTest::Nodes() const
{
    std::vector<Node> v;
    std::function<void(HTREEITEM, int, int)> walk = [&](HTREEITEM h, int iDepth, int iCourse) {
        const QLXString t = pTree->Label(h);
        if (iDepth == 3) {
            iCourse = -1;
            for (int i = 0; i < kCourseCount; ++i)
                if (t == kCourses[i].pLabel)
                    iCourse = i;
        }
        v.push_back({h, iDepth, iCourse, t});
        // Other courses hold nothing the soak works in.
        if (iDepth < 3 || iCourse >= 0)
            for (HTREEITEM c : pTree->ChildrenOf(h))
                walk(c, iDepth + 1, iCourse);
    };
    if (HTREEITEM h = pTree->Root(2000))
        walk(h, 0, -1);
    return v;
}

std::vector<HWND> SoakTest::PaneOf(const TCHAR* pClass) const
{
    std::vector<HWND> v;
    for (HWND h : PaneControls())
        if (ClassIs(h, pClass) && ::IsWindowEnabled(h))
            v.push_back(h);
    std::sort(v.begin(), v.end(), [](HWND a, HWND b) {
        const RECT ra = RectOf(a), rb = RectOf(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    return v;
}

HWND SoakTest::ButtonStarting(const TCHAR* pPrefix) const
{
    for (HWND h : Children(hMain, TEXT("button")))
        if (StartsWith(WindowText(h), pPrefix) && ::IsWindowEnabled(h))
            return h;
    return nullptr;
}

bool SoakTest::PathOf(HTREEITEM h, std::vector<QLXString>* pPath) const
{
    pPath->clear();
    int n = Depth(h);
    if (n < 4)
        return n == 3;
    for (; n > 3; --n) {
        HTREEITEM hParent = pTree->Parent(h);
        const QLXString t = pTree->Label(h);
        int iSame = 0;
        for (HTREEITEM c : pTree->ChildrenOf(hParent))
            iSame += pTree->Label(c) == t ? 1 : 0;
        if (iSame != 1)
            return false;
        pPath->insert(pPath->begin(), t);
        h = hParent;
    }
    return true;
}

HTREEITEM SoakTest::NodeAt(int iCourse, const std::vector<QLXString>& vPath)
{
    HTREEITEM h = CourseNode(iCourse);
    for (const QLXString& t : vPath) {
        if (h == nullptr)
            return nullptr;
        HTREEITEM c = pTree->Child(h, t, 0);
        if (c == nullptr) {
            pTree->Select(h);
            if (!Calm())
                return nullptr;
            c = pTree->Child(h, t, 500);
        }
        h = c;
    }
    return h;
}

QLXString SoakTest::ShownTab() const
{
    HWND hTab = PaneTab();
    if (hTab == nullptr)
        return QLXString();
    int iSelected = -1;
    const std::vector<QLXString> v = TabCaptions(*pProgram, hTab, &iSelected);
    return iSelected >= 0 && iSelected < static_cast<int>(v.size()) ? v[static_cast<size_t>(iSelected)] : QLXString();
}

std::vector<QLXString> SoakTest::ReadPage() const
{
    std::vector<QLXString> v;
    // The key words beside a "Filter" button choose what a list shows:
    // the pane keeps them while the program runs, the course does not.
    std::vector<RECT> vFilters;
    for (HWND h : PaneControls())
        if (ClassIs(h, TEXT("button")) && WindowText(h) == TEXT("Filter"))
            vFilters.push_back(RectOf(h));
    bool bFiltered = false;
    for (HWND h : PaneOf(TEXT("edit"))) {
        const RECT r = RectOf(h);
        if (std::none_of(vFilters.begin(), vFilters.end(),
                         [&](const RECT& f) { return f.left >= r.right && f.top < r.bottom && r.top < f.bottom; }))
            v.push_back(WindowText(h));
        else if (!WindowText(h).empty())
            bFiltered = true;
    }
    // A list filtered by key words shows some of its rows only, and after
    // a start again (no key words) all of them: its rows say nothing.
    if (bFiltered) {
        v.push_back(kFilteredRows);
        return v;
    }
    for (HWND h : PaneOf(TEXT("listview")))
        for (const std::vector<QLXString>& vRow : ReadList(*pProgram, h).vRows) {
            QLXString t = TEXT("row");
            for (const QLXString& c : vRow)
                t += TEXT(" | ") + c;
            v.push_back(t);
        }
    return v;
}

void SoakTest::Touch()
{
    HTREEITEM h = pTree->Selected();
    const int iCourse = h != nullptr ? CourseOf(h) : -1;
    // A "New ..." row's page is a form for the next node: it is not kept.
    if (iCourse < 0 || !Alive() || IsNewRow(pTree->Label(h)))
        return;
    Touched t{h, {}, ShownTab()};
    if (!PathOf(h, &t.vPath))
        return;
    std::vector<Touched>& v = mTouched[iCourse];
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Touched& o) { return o.h == h && o.tTab == t.tTab; }),
            v.end());
    v.push_back(t);
    // The last few edited pages: reading each again costs a selection.
    if (v.size() > 3)
        v.erase(v.begin());
}

SoakTest::Shown SoakTest::ShowPage(HTREEITEM h, const QLXString& tTab)
{
    // A click the program did not take yet (a window just started, a tool
    // tip in the way) is given again.
    for (int iTry = 0; iTry < 2; ++iTry) {
        if (pTree->Selected() != h) {
            pTree->Select(h);
            if (!Calm())
                return Shown::Restarted;
            if (pTree->Selected() != h)
                continue;
        }
        if (tTab.empty() || ShownTab() == tTab)
            return Shown::Yes;
        if (HWND hTab = PaneTab()) {
            if (SplashOver(hTab))
                SplashGone();
            ClickTab(*pProgram, hTab, tTab);
        }
        if (!Calm())
            return Shown::Restarted;
        if (ShownTab() == tTab)
            return Shown::Yes;
        ::Sleep(300);
    }
    Log(TEXT("  the page does not show: ") + pTree->Label(h) + TEXT(" [") + tTab + TEXT("]; the selection is ") +
        (pTree->Selected() != nullptr ? pTree->Label(pTree->Selected()) : QLXString(TEXT("(none)"))) +
        TEXT(", the tab [") + ShownTab() + TEXT("]"));
    ++mCounts["unread"];
    return Shown::No;
}

Pages SoakTest::ReadPages(int iCourse)
{
    Timing timing(mSpent, "read pages");
    Pages pages;
    std::set<HTREEITEM> setLive;
    for (const Node& n : Nodes())
        if (n.iCourse == iCourse && setDeleted.count(n.h) == 0)
            setLive.insert(n.h);
    // The pages edited since the last save, then those read then.
    std::vector<Touched> v;
    for (const Touched& t : mTouched[iCourse])
        v.push_back(setLive.count(t.h) ? t : Touched{nullptr, t.vPath, t.tTab});
    size_t iKept = 0;
    for (auto it = mPages[iCourse].rbegin(); it != mPages[iCourse].rend() && iKept < kPagesKept; ++it, ++iKept)
        v.push_back({nullptr, it->first.first, it->first.second});
    for (const Touched& t : v) {
        HTREEITEM h = t.h != nullptr ? t.h : NodeAt(iCourse, t.vPath);
        if (!Alive() || OpenCourse() != iCourse)
            break;
        if (h == nullptr)
            continue;
        const Shown e = ShowPage(h, t.tTab);
        if (e == Shown::Restarted)
            break;
        PageKey key{{}, t.tTab};
        if (e == Shown::No || !PathOf(h, &key.first) || pages.count(key))
            continue;
        pages[key] = ReadPage();
    }
    return pages;
}

void SoakTest::Saved(int iCourse, const Shape& rShape, Pages&& rPages)
{
    mShadow[iCourse] = rShape;
    mStamp[iCourse] = StampOf(iCourse);
    mPages[iCourse] = std::move(rPages);
    mTouched.erase(iCourse);
    setChanged.erase(iCourse);
    mChecked.erase(iCourse);
}

bool SoakTest::Saving(int iCourse, Pages* pPages, Shape* pShape)
{
    if (setChanged.count(iCourse) == 0 && mShadow.count(iCourse) != 0) {
        // Nothing changed it: it shows what was last saved or checked.
        *pPages = mPages[iCourse];
        if (pShape != nullptr)
            *pShape = mShadow[iCourse];
        return true;
    }
    const int iRestarts = mCounts["restart"];
    // The pane is committed through the course's own node first: an edit
    // that names its node (a topic's description) shows in the tree's
    // labels then, so the pages read are known by the labels the save writes.
    if (HTREEITEM h = CourseNode(iCourse)) {
        pTree->Select(h);
        if (!Calm())
            return false;
    }
    if (mCounts["restart"] != iRestarts || OpenCourse() != iCourse)
        return false;
    *pPages = ReadPages(iCourse);
    if (mCounts["restart"] != iRestarts || OpenCourse() != iCourse)
        return false;
    if (pShape != nullptr)
        *pShape = ShapeOf(iCourse);
    return true;
}

void SoakTest::WritesEnded()
{
    Timing timing(mSpent, "write wait");
    pCommands->Taken();
    int i = 0;
    for (; i < 1500 && Alive() && !::IsWindowEnabled(pTree->Handle()); ++i)
        ::Sleep(20);
    if (i == 1500)
        Log(TEXT("  the tree is still greyed after 30 s"));
}

void SoakTest::WrittenBy(const char* pStep)
{
    const int iOpen = OpenCourse();
    if (iOpen < 0 || !Alive() || mStamp.count(iOpen) == 0 || StampOf(iOpen) == mStamp[iOpen])
        return;
    Log(QLXString(TEXT("  the step wrote ")) + kCourses[iOpen].pLabel + TEXT(" (") +
        QLXString(pStep, pStep + std::strlen(pStep)) + TEXT(")"));
    Pages pages;
    Shape s;
    if (Saving(iOpen, &pages, &s))
        Saved(iOpen, s, std::move(pages));
}

void SoakTest::SelectNode(HTREEITEM h)
{
    const int iOpen = OpenCourse();
    const int iTarget = CourseOf(h);
    if (iOpen >= 0 && iOpen != iTarget) {
        // Leaving the open course saves it.
        Pages pages;
        Shape s;
        const bool bChanged = setChanged.count(iOpen) != 0;
        if (!Saving(iOpen, &pages, &s))
            return;
        const Stamp before = StampOf(iOpen);
        pTree->Select(h);
        // The program may finish the change after it answers: wait for the
        // title to name where the selection went, which it does once the
        // course left is saved (or for a box to ask), then for the file.
        Timing timing(mSpent, "leave wait");
        for (int i = 0; i < 50 && OpenCourse() != iTarget; ++i) {
            bool bBox = false;
            for (HWND o : pProgram->Others())
                bBox = bBox || (!pProgram->IsProgress(o) && !ClassIs(o, TEXT("tooltips")));
            if (bBox || !Alive())
                break;
            ::Sleep(100);
        }
        WritesEnded();
        if (!Calm())
            return;
        // A course changed whose save ended before the marker showed: its
        // file, a moment later.  A course nothing changed is not written again.
        for (int i = 0; i < 10 && bChanged && OpenCourse() != iOpen && StampOf(iOpen) == before; ++i)
            ::Sleep(100);
        if (!(StampOf(iOpen) == before)) {
            Saved(iOpen, s, std::move(pages));
            ++mCounts["leave"];
            Log(QLXString(TEXT("  left and saved ")) + kCourses[iOpen].pLabel);
        }
        FirstOpened();
        return;
    }
    pTree->Select(h);
    if (Calm())
        FirstOpened();
}

void SoakTest::FirstOpened()
{
    const int i = OpenCourse();
    if (i < 0 || mShadow.count(i) != 0 || setChanged.count(i) != 0 || !Alive())
        return;
    mShadow[i] = ShapeOf(i);
    mStamp[i] = StampOf(i);
    mPages[i].clear();
}

void SoakTest::PutBack()
{
    if (!bRefused)
        return;
    bRefused = false;
    if (hTyped == nullptr || !Alive() || pTree->Selected() != hTypedNode || !::IsWindow(hTyped) || !::IsWindowVisible(hTyped) ||
        !::IsWindowEnabled(hTyped) || WindowText(hTyped) == tTypedBefore)
        return;
    Log(TEXT("put back \"") + tTypedBefore.substr(0, 40) + TEXT("\""));
    SplashGone();
    Type(hMain, hTyped, tTypedBefore);
    if (tTypedBefore.empty())
        Keys({VK_DELETE});
    Calm();
}

bool SoakTest::DoSelect()
{
    // Mostly a node of the open course, now and then any node.
    const int iOpen = OpenCourse();
    const bool bAny = iOpen < 0 || Random(8) == 0;
    std::vector<Node> v;
    for (const Node& n : Nodes())
        if (setDeleted.count(n.h) == 0 && (bAny ? n.iDepth < 3 || n.iCourse >= 0 : n.iCourse == iOpen && n.iDepth > 3))
            v.push_back(n);
    if (v.empty())
        return false;
    const Node& n = v[static_cast<size_t>(Random(static_cast<int>(v.size())))];
    Log(TEXT("select ") + n.tLabel);
    SelectNode(n.h);
    return true;
}

bool SoakTest::DoType()
{
    HTREEITEM h = pTree->Selected();
    // The course, instructor and year fields rename what the soak finds its way by.
    if (h == nullptr || Depth(h) < 4)
        return false;
    // A display-only field never takes the focus (and Tab passes it by): a
    // person types only into the others.
    std::vector<HWND> v;
    for (HWND hEdit : PaneOf(TEXT("edit")))
        if ((::GetWindowLongPtr(hEdit, GWL_STYLE) & WS_TABSTOP) != 0)
            v.push_back(hEdit);
    if (v.empty())
        return false;
    HWND hField = v[static_cast<size_t>(Random(static_cast<int>(v.size())))];
    QLXString t;
    switch (Random(4)) {
    case 0: t = QLXStringFormat(64, TEXT("Soak %d \u00c5ngstr\u00f6m"), ++iNames); break;
    case 1: t = QLXString(static_cast<size_t>(200 + Random(400)), TEXT('W')); break;
    default: t = kTexts[Random(static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0])))]; break;
    }
    Log(TEXT("type into ") + pTree->Label(h) + TEXT(": \"") + t.substr(0, 40) + TEXT("\""));
    Changing();
    SplashGone();
    hTyped = hField;
    hTypedNode = h;
    tTypedBefore = WindowText(hField);
    bRefused = false;
    Typed typed;
    {
        Timing timing(mSpent, "type keys");
        typed = Type(hMain, hField, t);
    }
    Log(QLXStringFormat(96, TEXT("  focus %lu ms%s, keys %lu ms%s"), static_cast<unsigned long>(typed.dwFocusMs),
                        typed.bFocused ? TEXT("") : TEXT(" (not taken: no keys)"),
                        static_cast<unsigned long>(typed.dwKeysMs), typed.bHomed ? TEXT("") : TEXT(", not seen taken")) +
        TEXT(": \"") + WindowText(hField).substr(0, 40) + TEXT("\""));
    if (Calm())
        Touch();
    return true;
}

bool SoakTest::DoAdd()
{
    std::vector<HTREEITEM> v;
    for (const Node& n : Nodes()) {
        if (setDeleted.count(n.h) == 0 && IsNewRow(n.tLabel) && n.iCourse >= 0)
            v.push_back(n.h);
    }
    if (v.empty())
        return false;
    HTREEITEM h = v[static_cast<size_t>(Random(static_cast<int>(v.size())))];
    Log(TEXT("add at ") + pTree->Label(h));
    SelectNode(h);
    if (!Alive() || pTree->Selected() != h)
        return false;
    Changing();
    SplashGone();
    const std::vector<HWND> vFields = PaneOf(TEXT("edit"));
    if (!vFields.empty())
        Type(hMain, vFields.front(), QLXStringFormat(64, TEXT("Soak %d n\u00e9e"), ++iNames));
    if (HWND hAdd = ButtonStarting(TEXT("Add"))) {
        Log(TEXT("  press ") + WindowText(hAdd));
        Click(hAdd);
        ++mCounts["add"];
    }
    Calm();
    return true;
}

bool SoakTest::DoDelete()
{
    HTREEITEM h = pTree->Selected();
    // Years, instructors, courses and their lists stay.
    if (h == nullptr || Depth(h) < 5 || StartsWith(pTree->Label(h), TEXT("New ")))
        return false;
    if (!pCommands->ToolBarEnabled(TEXT("Delete")))
        return false;
    // The last assignment category takes the course's whole assignment
    // list with it, and the next build of the tree gives an empty list the
    // category and heading a new course starts with: a state no save wrote,
    // which the shadow does not hold.
    if (Depth(h) == 5) {
        const HTREEITEM hList = pTree->Parent(h);
        int iCategories = 0;
        for (HTREEITEM k : pTree->ChildrenOf(hList))
            iCategories += IsNewRow(pTree->Label(k)) ? 0 : 1;
        if (pTree->Label(hList) == TEXT("Assignments") && iCategories < 2)
            return false;
    }
    Log(TEXT("delete ") + pTree->Label(h));
    Changing();
    pCommands->ToolBar(TEXT("Delete"));
    if (Calm() && pTree->Selected() != h)
        setDeleted.insert(h);
    return true;
}

bool SoakTest::DoMove()
{
    HWND h = ButtonStarting(Random(2) == 0 ? TEXT("Move Up") : TEXT("Move Down"));
    if (h == nullptr)
        return false;
    Log(TEXT("press ") + WindowText(h));
    Changing();
    Click(h);
    Calm();
    return true;
}

bool SoakTest::DoUndo()
{
    if (!pCommands->ToolBarEnabled(TEXT("Undo")))
        return false;
    Log(TEXT("undo"));
    Changing();
    pCommands->ToolBar(TEXT("Undo"));
    Calm();
    // Undo may rebuild what it restores: the handles of deleted nodes mean nothing now.
    setDeleted.clear();
    return true;
}

bool SoakTest::DoAssess()
{
    HWND hTab = PaneTab();
    if (hTab == nullptr)
        return false;
    for (const QLXString& t : TabCaptions(*pProgram, hTab))
        if (StartsWith(t, TEXT("Assess"))) {
            SplashGone();
            ClickTab(*pProgram, hTab, t);
            if (!Calm())
                return false;
            break;
        }
    const std::vector<HWND> vLists = PaneOf(TEXT("listview"));
    if (vLists.empty())
        return false;
    SplashGone();
    HWND hList = vLists.front();
    const RECT r = RectOf(hList);
    // A row below the header, then a digit, an ALT+digit (mass entry) or a letter.
    const int y = r.top + 30 + Random(std::max<int>(1, static_cast<int>(r.bottom - r.top) - 40));
    Changing();
    ::SetForegroundWindow(hMain);
    MouseClickAt(r.left + 20 + Random(std::max<int>(1, static_cast<int>(r.right - r.left) - 40)), y);
    ::Sleep(150);
    const WORD wDigit = static_cast<WORD>('0' + Random(7));
    bAssessing = true;
    switch (Random(3)) {
    case 0:
        Log(TEXT("assess with ALT+") + QLXString(1, static_cast<TCHAR>(wDigit)));
        {
            INPUT a[4] = {};
            for (INPUT& i : a)
                i.type = INPUT_KEYBOARD;
            a[0].ki.wVk = VK_MENU;
            a[1].ki.wVk = wDigit;
            a[2].ki.wVk = wDigit;
            a[2].ki.dwFlags = KEYEVENTF_KEYUP;
            a[3].ki.wVk = VK_MENU;
            a[3].ki.dwFlags = KEYEVENTF_KEYUP;
            ::SendInput(4, a, sizeof(INPUT));
            ::Sleep(100);
        }
        break;
    case 1:
        Log(TEXT("assess with ") + QLXString(1, static_cast<TCHAR>(wDigit)));
        Keys({wDigit, VK_RETURN});
        break;
    default:
        Log(TEXT("assess with x"));
        Keys({'X', VK_DOWN});
        break;
    }
    if (Calm())
        Touch();
    bAssessing = false;
    return true;
}

bool SoakTest::DoTab()
{
    HWND hTab = PaneTab();
    if (hTab == nullptr)
        return false;
    const std::vector<QLXString> v = TabCaptions(*pProgram, hTab);
    if (v.empty())
        return false;
    const QLXString t = v[static_cast<size_t>(Random(static_cast<int>(v.size())))];
    Log(TEXT("tab ") + t);
    if (SplashOver(hTab))
        SplashGone();
    ClickTab(*pProgram, hTab, t);
    Calm();
    return true;
}

bool SoakTest::DoSave(bool bKillDuring)
{
    const int iOpen = OpenCourse();
    if (iOpen < 0 || !pCommands->ToolBarEnabled(TEXT("Save")))
        return false;
    Pages pages;
    Shape s;
    // The state being saved; a save that runs to its end writes the tree it finds.
    if (!Saving(iOpen, &pages, bKillDuring ? &s : nullptr))
        return true;
    const Stamp before = StampOf(iOpen);
    if (bKillDuring) {
        const int iMs = Random(400);
        Log(QLXStringFormat(64, TEXT("save and kill after %d ms"), iMs));
        pCommands->ToolBar(TEXT("Save"));
        ::Sleep(static_cast<DWORD>(iMs));
        pProgram->Kill();
        ++mCounts["kill"];
        mLater[iOpen] = s;
        mLaterPages[iOpen] = std::move(pages);
        Restart("after a kill during a save");
        return true;
    }
    Log(TEXT("save"));
    pCommands->ToolBar(TEXT("Save"));
    // The command is posted: the program may answer before it takes it.
    WritesEnded();
    if (!Calm())
        return false;
    Log(StampOf(iOpen) == before ? TEXT("  the file is not written") : TEXT("  written"));
    if (!(StampOf(iOpen) == before)) {
        ++mCounts["save"];
        Saved(iOpen, ShapeOf(iOpen), std::move(pages));
    }
    return true;
}

bool SoakTest::DoFont()
{
    const TCHAR* p = Random(2) == 0 ? TEXT("Select Bigger Font") : TEXT("Select Smaller Font");
    Log(p);
    pCommands->Menu(p);
    Calm();
    return true;
}

bool SoakTest::DoDialog()
{
    struct Dialog {
        const TCHAR* pHelp;
        const TCHAR* pCaption;
    };
    static const Dialog kDialogs[] = {{TEXT("Display Copyright"), TEXT("About LUMTRAK")},
                                      {TEXT("Configure LUMTRAK Installation Parameters"), TEXT("Configuration")}};
    const Dialog& d = kDialogs[Random(2)];
    Log(QLXString(TEXT("open and cancel: ")) + d.pHelp);
    // The dialog is the window of its caption that shows after the command.
    // Others may show with it: a progress window of a course still loading,
    // or the check of a field left as the dialog takes the focus ("... Must
    // Be from 0 to 4"), answered as any box while the dialog is waited for.
    if (!Calm())
        return false;
    const std::vector<HWND> vBefore = pProgram->Others();
    pCommands->Menu(d.pHelp);
    HWND hDialog = nullptr;
    tKeptOpen = d.pCaption;
    for (int i = 0; i < 50 && hDialog == nullptr; ++i) {
        for (HWND h : pProgram->Others())
            if (std::find(vBefore.begin(), vBefore.end(), h) == vBefore.end() && WindowText(h) == d.pCaption &&
                !Children(h, TEXT("button"), false).empty())
                hDialog = h;
        if (hDialog == nullptr) {
            ::Sleep(100);
            AnswerAll();
        }
    }
    tKeptOpen.clear();
    if (hDialog == nullptr) {
        Fault("unexpected", QLXString(TEXT("no dialog shows for ")) + d.pHelp);
        Calm();
        return false;
    }
    HWND hButton = nullptr;
    for (const TCHAR* pCaption : {TEXT("Cancel"), TEXT("Close"), TEXT("OK")})
        if (hButton == nullptr)
            hButton = ChildByText(hDialog, pCaption, TEXT("Button"));
    if (hButton != nullptr)
        Click(hButton);
    else
        ::PostMessage(hDialog, WM_CLOSE, 0, 0);
    for (int i = 0; i < 50 && ::IsWindow(hDialog) && ::IsWindowVisible(hDialog); ++i)
        ::Sleep(100);
    Calm();
    return true;
}

bool SoakTest::DoLeave()
{
    const int iOpen = OpenCourse();
    int iTarget = Random(kCourseCount);
    if (iTarget == iOpen)
        iTarget = (iTarget + 1) % kCourseCount;
    HTREEITEM h = CourseNode(iTarget, false);
    if (h == nullptr)
        return false;
    Log(QLXString(TEXT("open course ")) + kCourses[iTarget].pLabel);
    SelectNode(h);
    return true;
}

bool SoakTest::DoKill()
{
    Log(TEXT("kill"));
    pProgram->Kill();
    ++mCounts["kill"];
    Restart("after a kill");
    return true;
}

bool SoakTest::DoServerKill()
{
    if (tKillFile.empty() || tStateFile.empty())
        return false;
    const int iOpen = OpenCourse();
    const bool bDuringSave = iOpen >= 0 && Random(2) == 0 && pCommands->ToolBarEnabled(TEXT("Save"));
    const int iMs = Random(400);
    if (bDuringSave) {
        Pages pages;
        Shape s;
        if (!Saving(iOpen, &pages, &s))
            return true;
        mLater[iOpen] = s;
        mLaterPages[iOpen] = std::move(pages);
        Log(QLXStringFormat(64, TEXT("save and kill the Wine server after %d ms"), iMs));
    } else {
        Log(TEXT("kill the Wine server"));
    }
    ++mCounts["kill"];
    ++mCounts["server kill"];
    WriteState();
    if (bDuringSave) {
        pCommands->ToolBar(TEXT("Save"));
        ::Sleep(static_cast<DWORD>(iMs));
    }
    HANDLE h = ::CreateFile(tKillFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    // The server takes this process with it; one still here after a minute
    // goes on as after a kill of the program.
    ::Sleep(60000);
    ::DeleteFile(tKillFile.c_str());
    ::DeleteFile(tStateFile.c_str());
    Fault("hang", TEXT("the Wine server was not killed"));
    pProgram->Kill();
    Restart("after a kill");
    return true;
}

bool SoakTest::DoExit()
{
    const int iOpen = OpenCourse();
    Shape s;
    Stamp before;
    Pages pages;
    if (iOpen >= 0) {
        if (!Saving(iOpen, &pages, &s))
            return Alive();
        before = StampOf(iOpen);
    }
    Log(TEXT("File > Exit"));
    pCommands->Menu(TEXT("Exit LUMTRAK Application"));
    DWORD dw = STILL_ACTIVE;
    bExiting = true;
    bRefused = false;
    // A field the open pane refuses keeps the course open, and so the
    // program: it has said why, and stays.
    for (int i = 0; i < 100 && !bRefused && (dw = pProgram->Wait(200)) == STILL_ACTIVE; ++i)
        AnswerAll();
    if (bRefused && (dw = pProgram->Wait(2000)) == STILL_ACTIVE)
        AnswerAll();
    bExiting = false;
    if (dw == STILL_ACTIVE && bRefused) {
        Log(TEXT("  a field is refused: the program stays"));
        pProgram->Kill();
    } else if (dw == STILL_ACTIVE) {
        Fault("hang", TEXT("File > Exit does not end the program"));
        pProgram->Kill();
    } else if (dw != 0) {
        Fault("crash", QLXStringFormat(64, TEXT("File > Exit ends with %lu"), static_cast<unsigned long>(dw)));
    }
    if (iOpen >= 0 && !(StampOf(iOpen) == before))
        Saved(iOpen, s, std::move(pages));
    ++mCounts["exit"];
    Restart("after File > Exit");
    return true;
}

void SoakTest::Restart(const char* pWhy)
{
    Timing timing(mSpent, "restart");
    ++mCounts["restart"];
    Log(QLXString(TEXT("start again ")) + QLXString(pWhy, pWhy + std::strlen(pWhy)));
    setDeleted.clear();
    hTyped = nullptr;
    hTypedNode = nullptr;
    bRefused = false;
    // What was edited and not saved went with the program.
    mTouched.clear();
    setChanged.clear();
    if (Alive())
        pProgram->Kill();
    if (!StartProgram()) {
        Fault("unopened", TEXT("the program does not start again"));
        // A program up without its main window takes no further step.
        if (Alive())
            pProgram->Kill();
        return;
    }
    std::map<int, Shape> mLaterNow;
    mLaterNow.swap(mLater);
    std::map<int, Pages> mLaterPagesNow;
    mLaterPagesNow.swap(mLaterPages);
    for (int i = 0; i < kCourseCount; ++i) {
        if (mShadow.count(i) == 0 && mLaterNow.count(i) == 0)
            continue;
        if (!Alive())
            return;
        auto itLater = mLaterNow.find(i);
        const bool bLater = itLater != mLaterNow.end();
        const QLXString tCourse = CoursePath(kCourses[i].pFolder, kCourses[i].pFile);
        if (!bLater && mChecked.count(i) != 0 &&
            ::GetFileAttributes(LUMTRAKFile::LockPathOf(tCourse.c_str()).c_str()) == INVALID_FILE_ATTRIBUTES &&
            ContentOf(i) == mChecked[i]) {
            Log(QLXString(TEXT("  unchanged since its last check: ")) + kCourses[i].pLabel);
            ++mCounts["unchanged"];
            continue;
        }
        const int iFaults = FaultCount();
        // What the check found is now the state on disk: the file may be
        // written again by the recovery of the killed save whichever state
        // it keeps, so the state that matched tells, not the file's stamp.
        if (Check(i, bLater ? &itLater->second : nullptr, bLater ? &mLaterPagesNow[i] : nullptr))
            Saved(i, itLater->second, std::move(mLaterPagesNow[i]));
        else
            mStamp[i] = StampOf(i);
        if (FaultCount() == iFaults && Alive())
            mChecked[i] = ContentOf(i);
    }
}

bool SoakTest::Check(int iCourse, const Shape* pLater, const Pages* pLaterPages)
{
    Timing timing(mSpent, "check");
    const SoakCourse& c = kCourses[iCourse];
    auto pTiming = std::make_unique<Timing>(mSpent, "check open");
    HTREEITEM hCourse = CourseNode(iCourse, false);
    if (hCourse == nullptr) {
        Fault("unopened", QLXString(TEXT("no course node ")) + c.pLabel);
        return false;
    }
    SelectNode(hCourse);
    // The title follows once the course has opened.
    for (int i = 0; i < 50 && Alive() && OpenCourse() != iCourse; ++i)
        ::Sleep(100);
    Calm();
    if (OpenCourse() != iCourse || Has(WindowText(hMain), TEXT("(Read Only)"))) {
        Fault("unopened", QLXString(TEXT("the course does not open writable after a restart: ")) + c.pLabel +
                              TEXT(": the title says ") + WindowText(hMain));
        return false;
    }
    pTiming = std::make_unique<Timing>(mSpent, "check nodes");
    const Shape* pSaved = mShadow.count(iCourse) ? &mShadow[iCourse] : nullptr;
    // The course as it opens now, over the nodes either state knows.
    Shape now;
    std::set<std::vector<QLXString>> setKeys;
    for (const Shape* p : {pSaved, pLater})
        if (p != nullptr)
            for (const auto& e : *p)
                setKeys.insert(e.first);
    // Parents come before their children in the set's order: each node is
    // selected once, below the node of its parent's path.
    std::map<std::vector<QLXString>, HTREEITEM> mNodes;
    mNodes[{}] = hCourse;
    // A node whose children show already as a state holds them is not
    // selected: only one that differs is, so that it fills its children.
    auto childrenOf = [&](HTREEITEM h) {
        std::vector<QLXString> v;
        for (HTREEITEM k : pTree->ChildrenOf(h))
            v.push_back(pTree->Label(k));
        std::sort(v.begin(), v.end());
        return v;
    };
    auto known = [&](const std::vector<QLXString>& vPath, const std::vector<QLXString>& v) {
        for (const Shape* p : {pSaved, pLater}) {
            if (p == nullptr)
                continue;
            auto it = p->find(vPath);
            if (it != p->end() && it->second == v)
                return true;
        }
        return false;
    };
    for (const std::vector<QLXString>& vPath : setKeys) {
        HTREEITEM h = nullptr;
        if (vPath.empty()) {
            h = hCourse;
        } else {
            auto it = mNodes.find(std::vector<QLXString>(vPath.begin(), vPath.end() - 1));
            if (it != mNodes.end() && it->second != nullptr && (h = pTree->Child(it->second, vPath.back(), 500)) &&
                !known(vPath, childrenOf(h))) {
                pTree->Select(h);
                if (!Calm())
                    return false;
            }
        }
        mNodes[vPath] = h;
        if (h == nullptr)
            continue;
        now[vPath] = childrenOf(h);
    }
    // The edited pages as they show now, over the pages either state knows.
    pTiming = std::make_unique<Timing>(mSpent, "check pages");
    const Pages* pSavedPages = mPages.count(iCourse) ? &mPages[iCourse] : nullptr;
    Pages nowPages;
    // The pages found whose page does not show: nothing to compare.
    std::set<PageKey> unread;
    std::set<PageKey> setPages;
    for (const Pages* p : {pSavedPages, pLaterPages})
        if (p != nullptr)
            for (const auto& e : *p)
                setPages.insert(e.first);
    for (const PageKey& key : setPages) {
        HTREEITEM h = NodeAt(iCourse, key.first);
        if (!Alive())
            return false;
        if (h == nullptr)
            continue;
        const Shown e = ShowPage(h, key.second);
        if (e == Shown::Restarted)
            return false;
        if (e == Shown::No) {
            unread.insert(key);
            continue;
        }
        nowPages[key] = ReadPage();
        ++mCounts["page"];
    }
    auto pagesMatch = [&](const Pages* p, QLXString* pWhy) {
        if (p == nullptr)
            return true;
        for (const auto& e : *p) {
            auto it = nowPages.find(e.first);
            if ((it != nowPages.end() && SamePage(it->second, e.second)) || unread.count(e.first))
                continue;
            if (pWhy != nullptr) {
                const QLXString tPath = PathText(e.first.first) + TEXT(" [") + e.first.second + TEXT("]");
                QLXString tWas, tHas = TEXT("(no such page)");
                if (it != nowPages.end()) {
                    tHas.clear();
                    for (size_t i = 0; i < std::max(e.second.size(), it->second.size()); ++i) {
                        const QLXString a = i < e.second.size() ? e.second[i] : TEXT("(none)");
                        const QLXString b = i < it->second.size() ? it->second[i] : TEXT("(none)");
                        if (a != b) {
                            tWas = QLXStringFormat(32, TEXT("field %d \""), static_cast<int>(i)) + a.substr(0, 80) +
                                   TEXT("\"");
                            tHas = TEXT("\"") + b.substr(0, 80) + TEXT("\"");
                            break;
                        }
                    }
                }
                *pWhy = tPath + TEXT(": saved ") + tWas + TEXT(", found ") + tHas;
                if (it != nowPages.end())
                    *pWhy += QLXStringFormat(64, TEXT(" (fields: %d saved, %d found)"), static_cast<int>(e.second.size()),
                                             static_cast<int>(it->second.size()));
            }
            return false;
        }
        return true;
    };
    auto matches = [&](const Shape* p, const Pages* pPages, QLXString* pWhy) {
        if (p == nullptr)
            return false;
        for (const auto& e : *p) {
            auto it = now.find(e.first);
            if (it != now.end() && it->second == e.second)
                continue;
            if (pWhy != nullptr) {
                const QLXString tPath = PathText(e.first);
                QLXString tHas, tWas;
                for (const QLXString& t : e.second)
                    tWas += TEXT("[") + t + TEXT("]");
                if (it == now.end())
                    tHas = TEXT("(no such node)");
                else
                    for (const QLXString& t : it->second)
                        tHas += TEXT("[") + t + TEXT("]");
                *pWhy = tPath + TEXT(": saved ") + tWas + TEXT(", found ") + tHas;
            }
            return false;
        }
        return pagesMatch(pPages, pWhy);
    };
    QLXString tWhy;
    const bool bSaved = matches(pSaved, pSavedPages, &tWhy);
    const bool bLater = !bSaved && matches(pLater, pLaterPages, pSaved == nullptr ? &tWhy : nullptr);
    if (!bSaved && !bLater) {
        Fault("lost", QLXString(c.pLabel) + TEXT(" after the restart") + tWhy);
        // Told once: what opened is what the next checks hold to.
        mShadow[iCourse] = now;
        mStamp[iCourse] = StampOf(iCourse);
        mPages[iCourse] = nowPages;
    }

    // Every numbered backup loads as a course (a copy of it: the program
    // keeps the course's lock beside the file).
    pTiming = std::make_unique<Timing>(mSpent, "backups");
    const QLXString tCourse = CoursePath(c.pFolder, c.pFile);
    for (const QLXString& tBackup : LUMTRAKCourse::BackupFiles(tCourse.c_str())) {
        const QLXString tCopy = DataFolder() + TEXT("\\soak-backup.lum");
        ::CopyFile(tBackup.c_str(), tCopy.c_str(), FALSE);
        const QLXString tError = QLXTestThrown(
            [&] {
                LUMTRAKCourse k(tCopy.c_str());
                k.ShowProgressSet(false);
                k.Load(true, true);
            },
            TEXT(""));
        ::DeleteFile(tCopy.c_str());
        if (!tError.empty())
            Fault("backup", tBackup + TEXT(" does not load: ") + tError);
    }
    return bLater;
}

void SoakTest::Step()
{
    struct Weighted {
        int iWeight;
        bool (SoakTest::*pDo)();
        const char* pName;
    };
    static const Weighted kSteps[] = {
        {24, &SoakTest::DoSelect, "select"},  {16, &SoakTest::DoType, "type"},
        {7, &SoakTest::DoAdd, "add"},         {4, &SoakTest::DoDelete, "delete"},
        {4, &SoakTest::DoMove, "move"},       {5, &SoakTest::DoUndo, "undo"},
        {7, &SoakTest::DoAssess, "assess"},   {8, &SoakTest::DoTab, "tab"},
        {7, &SoakTest::DoSave, "save"},       {1, &SoakTest::DoSaveKilled, "save killed"},
        {2, &SoakTest::DoFont, "font"},       {2, &SoakTest::DoDialog, "dialog"},
        {3, &SoakTest::DoLeave, "leave"},     {1, &SoakTest::DoKill, "kill"},
        {1, &SoakTest::DoExit, "exit"},       {1, &SoakTest::DoServerKill, "server kill"},
    };
    PutBack();
    // Outside a course most commands have nothing to work on: open one.
    if (OpenCourse() < 0 && Random(2) == 0 && DoLeave())
        return;
    int iTotal = 0;
    for (const Weighted& w : kSteps)
        iTotal += w.iWeight;
    // A step that finds nothing to do (no Undo to take, no field to type
    // in) gives way to another draw, never to a kill or an exit.
    for (int iTry = 0; iTry < 8 && Alive(); ++iTry) {
        int r = Random(iTotal);
        for (const Weighted& w : kSteps) {
            if (r < w.iWeight) {
                if (iTry > 0 && (w.pDo == &SoakTest::DoKill || w.pDo == &SoakTest::DoExit ||
                                 w.pDo == &SoakTest::DoSaveKilled || w.pDo == &SoakTest::DoServerKill))
                    break;
                Timing timing(mSpent, w.pName);
                if ((this->*w.pDo)()) {
                    WrittenBy(w.pName);
                    return;
                }
                break;
            }
            r -= w.iWeight;
        }
    }
}

TEST_F(SoakTest, RandomCommandsThroughTheRealWindows)
{
    const DWORD dwStart = ::GetTickCount() - dwElapsedBefore;
    if (bResumed) {
        // The Wine server was killed with the program and the driver in it.
        iStep = iFirstStep - 1;
        Restart("after the Wine server was killed");
    } else {
        Log(TEXT("start"));
        ASSERT_TRUE(StartProgram());
        Log(TEXT("started"));
        // The first course open, so the first steps have something to work in.
        SelectNode(CourseNode(0, false));
    }
    for (iStep = iFirstStep; iStep <= iSteps; ++iStep) {
        if (!Alive()) {
            Restart("before a step");
            if (!Alive())
                break;
        }
        Step();
        if (iStep % 50 == 0) {
            std::printf("soak: step %d of %d, %lu s, saves %d, kills %d (of the Wine server %d), restarts %d, "
                        "faults %d (%s)\n",
                        iStep, iSteps, static_cast<unsigned long>((::GetTickCount() - dwStart) / 1000),
                        mCounts["save"], mCounts["kill"], mCounts["server kill"], mCounts["restart"], FaultCount(),
                        FaultsText().c_str());
            std::fflush(stdout);
        }
    }
    // The end: everything saved through File > Exit, started again, checked.
    if (Alive())
        DoExit();
    if (Alive())
        Exit();
    EXPECT_EQ(iFaultsBefore, 0) << "faults were found before the Wine server was last killed (above)";
}
