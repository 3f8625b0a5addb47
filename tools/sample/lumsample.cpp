// lumsample: writes a small data folder a new user can look around in, each
// course saved through the model's own save:
//   2026\instruct.ini            two instructors
//   2026\jones\, 2026\smith\     two courses each, every one with topics,
//                                performance elements and measurement
//                                criteria, students with assessments and
//                                curriculum elements cross-walked to tasks.
//                                The first course also has two terms marked
//                                for reports, a training plan with its
//                                preamble and suffix, and two graded quizzes.
//   TaskList\                    with the folders the import commands open.
// Every value is one the windows accept: nine-digit student ids, levels
// within the course's scale.
// Beside this program (the build's bin folder, where LUMTRAK.exe looks for
// them) it also writes the teacher edition's demonstration courses
// "07110.lum", "26789.lum", "62312.lum" and "12.lum" into the folder "Data".
// Usage: lumsample.exe FOLDER (made when missing; existing courses are kept).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace {

struct Topic {
    const wchar_t* pTopic;
    const wchar_t* pElements[2];
    const wchar_t* pCriteria[2][3];
};

struct Sample {
    const wchar_t* pFolder;
    const wchar_t* pFile;
    const wchar_t* pName;
    const wchar_t* pSection;
    const wchar_t* pId;
    const wchar_t* pInstructor;
    std::vector<Topic> vTopics;
    std::vector<const wchar_t*> vStudents;
    std::vector<const wchar_t*> vStandards;
    // Terms, a training plan and graded quizzes (ReportsAdd).
    bool bReports = false;
};

const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> v = {
        {L"2026\\jones", L"10101.lum", L"Welding I", L"AM", L"W1", L"Mary Jones",
         {{L"Shop Safety",
           {L"Protective equipment", L"Work area"},
           {{L"Wear approved eye protection", L"Select gloves for the process", L"Inspect the welding helmet"},
            {L"Keep the bench clear of flammables", L"Ventilate the booth", L"Store cylinders upright"}}},
          {L"Arc Welding",
           {L"Machine set-up", L"Flat position welds"},
           {{L"Set amperage for the electrode", L"Attach the work clamp", L"Strike and hold an arc"},
            {L"Run a stringer bead", L"Weld a lap joint", L"Weld a T-joint"}}}},
         {L"Ann Lee", L"Bo Chan", L"Carla Diaz", L"Dev Patel"},
         {L"Apply workplace safety rules", L"Produce sound welds"},
         true},
        {L"2026\\jones", L"10102.lum", L"Auto Body Repair", L"PM", L"AB2", L"Mary Jones",
         {{L"Surface Preparation",
           {L"Damage analysis", L"Sanding"},
           {{L"Identify the point of impact", L"Measure panel deformation", L"Write a repair plan"},
            {L"Feather-edge the paint", L"Block-sand the filler", L"Clean with wax remover"}}},
          {L"Refinishing",
           {L"Spray gun use", L"Colour matching"},
           {{L"Adjust the spray pattern", L"Keep the gun perpendicular", L"Clean the spray gun"},
            {L"Read the paint code", L"Spray a test card", L"Blend into the panel"}}}},
         {L"Eli Novak", L"Fay Ortiz", L"Gus Reyes"},
         {L"Prepare surfaces for refinishing", L"Apply finishes"}},
        {L"2026\\smith", L"20101.lum", L"Carpentry", L"", L"C3", L"Tom Smith",
         {{L"Hand Tools",
           {L"Measuring", L"Cutting"},
           {{L"Read a tape measure to 1/16 inch", L"Square a board", L"Lay out a stair stringer"},
            {L"Cut to a line with a hand saw", L"Cut a mitre joint", L"Sharpen a chisel"}}},
          {L"Framing",
           {L"Walls", L"Floors"},
           {{L"Lay out studs 16 inches on centre", L"Frame a window opening", L"Plumb and brace a wall"},
            {L"Install floor joists", L"Fasten subflooring", L"Frame a floor opening"}}}},
         {L"Hana Kim", L"Ivan Petrov", L"Jo Quinn", L"Kai Ross"},
         {L"Use hand tools safely", L"Frame walls and floors"}},
        {L"2026\\smith", L"20102.lum", L"Electrical Wiring", L"", L"E4", L"Tom Smith",
         {{L"Electrical Safety",
           {L"Lockout", L"Testing"},
           {{L"Apply a lockout tag", L"Verify the circuit is dead", L"Remove the lockout"},
            {L"Use a multimeter", L"Measure voltage", L"Test continuity"}}},
          {L"Residential Circuits",
           {L"Receptacles", L"Switches"},
           {{L"Wire a duplex receptacle", L"Install a GFCI receptacle", L"Box fill calculation"},
            {L"Wire a single-pole switch", L"Wire three-way switches", L"Label the panel"}}}},
         {L"Lena Sato", L"Max Tran", L"Nia Upton"},
         {L"Work safely with electricity", L"Install residential circuits"}},
    };
    return v;
}

LUMTRAKTask* NewTask(LUMTRAKCourse& c, const wchar_t* pText, bool bHeading, bool bCategory)
{
    auto p = std::make_unique<LUMTRAKTask::Data>();
    std::memset(p.get(), 0, sizeof(*p));
    p->tDescription.Set(pText);
    p->bHeading = bHeading || bCategory;
    p->bIsCategory = bCategory;
    return new LUMTRAKTask(c.NextRecordId(), *p);
}

// Two terms marked for reports (a topic's criteria each), a training plan
// over the first performance element with its preamble and suffix, and two
// graded quizzes cross-walked to the first criteria.
void ReportsAdd(LUMTRAKCourse& c, const std::vector<LUMTRAKTask*>& vItems)
{
    for (uint32_t k = 0; k < 2; ++k) {
        LUMTRAKSeg::Data d;
        std::memset(&d, 0, sizeof(d));
        d.uNumber = k + 1;
        d.tName.Set(k == 0 ? L"First term" : L"Second term");
        d.uFirstWeek = 1 + 9 * k;
        d.uLastWeek = 9 + 9 * k;
        d.bIncluded = 1;
        auto* p = new LUMTRAKSeg(c, d, nullptr, 0);
        p->AssessInit(c);
        for (size_t i = 6 * k; i < vItems.size() && i < 6 * (k + 1); ++i)
            p->Assess(vItems[i]->Id())->ValueSet(1);
        c.Add(p);
    }
    LUMTRAKTrain::Data t;
    std::memset(&t, 0, sizeof(t));
    t.tName.Set(L"Shop safety plan");
    auto* pPlan = new LUMTRAKTrain(c, t, nullptr, 0);
    pPlan->AssessInit(c);
    for (size_t i = 0; i < 3 && i < vItems.size(); ++i)
        pPlan->Assess(vItems[i]->Id())->ValueSet(1);
    pPlan->tPreamble = L"The student will learn these tasks at the placement, under the supervision of the employer.";
    pPlan->tSuffix = L"Progress on the plan is reviewed with the instructor every four weeks.";
    c.Add(pPlan);
    // The category and heading a new course's assignment list starts with,
    // then the quizzes under them.
    for (bool bCategory : {true, false}) {
        auto d = std::make_unique<LUMTRAKAsgnElem::DATA>();
        std::memset(d.get(), 0, sizeof(*d));
        d->bIsCategory = bCategory ? 1 : 0;
        d->bIsHeading = 1;
        d->bManual = 1;
        d->tId.Set(bCategory ? L"." : L"..");
        d->tDescription.Set(bCategory ? L"Assignments" : L"Manually Entered Assignments");
        c.Add(new LUMTRAKAsgnElem(c, c.NextRecordId(), *d));
    }
    for (uint32_t k = 0; k < 2 && k < vItems.size(); ++k) {
        auto d = std::make_unique<LUMTRAKAsgnElem::DATA>();
        std::memset(d.get(), 0, sizeof(*d));
        const std::wstring tId = L"QZ" + std::to_wstring(k + 1);
        d->tId.Set(tId.c_str());
        d->tDescription.Set(k == 0 ? L"Safety quiz" : L"Tools quiz");
        d->tCategory.Set(L"Quiz");
        // An assignment item needs its due date: its pane lets no one leave it without one.
        d->dtDueDate = QLXDate(2026, 9, 18 + 7 * static_cast<int>(k)).Value();
        auto* p = new LUMTRAKAsgnElem(c, c.NextRecordId(), *d);
        p->Find(vItems[k]->Id())->ValueSet(100);
        c.Add(p);
        uint32_t uGrade = 95 - 5 * k;
        for (LUMTRAKStudent* pStudent : c.vStudents) {
            pStudent->mapGrade.Find(p->Id())->ValueSet(uGrade);
            uGrade -= 7;
        }
    }
}

// Each course's key (header uRecordId), by which the handheld pairs courses:
// one of its own for every course, the same whenever it is written again.
// The folder is written before any installation counts keys, so these come
// from a range of their own, far above those an installation hands out from
// its NextCourseId (from 1); the demonstration courses get the installation's
// own when they are installed.
constexpr uint32_t kSampleKeys = 0x4C530001;
constexpr uint32_t kDemoKeys = 0x4C530101;

void Write(const QLXString& tPath, const Sample& s, uint32_t uKey)
{
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.hdr.Course.uRecordId = uKey;
    c.hdr.Course.tName.Set(s.pName);
    c.hdr.Course.tSection.Set(s.pSection);
    c.hdr.Course.tId.Set(s.pId);
    c.hdr.Course.tInstructor.Set(s.pInstructor);
    std::vector<LUMTRAKTask*> vItems;
    std::vector<LUMTRAKTask*> vElements;
    for (const Topic& t : s.vTopics) {
        c.Add(NewTask(c, t.pTopic, true, true));
        for (int e = 0; e < 2; ++e) {
            LUMTRAKTask* pElement = NewTask(c, t.pElements[e], true, false);
            c.Add(pElement);
            vElements.push_back(pElement);
            for (int i = 0; i < 3; ++i) {
                LUMTRAKTask* pItem = NewTask(c, t.pCriteria[e][i], false, false);
                c.Add(pItem);
                vItems.push_back(pItem);
            }
        }
    }
    int iStudent = 0;
    for (const wchar_t* pName : s.vStudents) {
        auto d = std::make_unique<LUMTRAKStudent::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->tName.Set(pName);
        // Nine digits: the year, the course file's number, the student's.
        ++iStudent;
        const std::wstring tId = L"26" + std::wstring(s.pFile).substr(0, 5) + (iStudent < 10 ? L"0" : L"") +
                                 std::to_wstring(iStudent);
        d->tId.Set(tId.c_str());
        auto* p = new LUMTRAKStudent(c, *d, nullptr, 0);
        p->AssessInit(c);
        // Further along the list, fewer criteria assessed; proficiency from 1
        // to the course's highest level.
        const uint32_t uLevels = static_cast<uint32_t>(c.MaxAssessChar() - L'0');
        for (size_t i = 0; i < vItems.size(); ++i)
            if (i < vItems.size() - static_cast<size_t>(iStudent) * 2)
                p->Assess(vItems[i]->Id())->ValueSet(static_cast<uint32_t>(1 + (i + iStudent) % uLevels));
        c.Add(p);
    }
    // The standards under a category and a heading of their own, as a
    // framework imported into a course has them.
    auto standard = [&c](const wchar_t* pText, bool bCategory, bool bHeading, const std::wstring& tNumber) {
        auto d = std::make_unique<LUMTRAKCurrElem::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->tDescription.Set(pText);
        d->bIsCategory = bCategory;
        d->bIsHeading = bHeading;
        // Under a named subject, so that the framework lists and the
        // cross-walk reports name it.
        d->tSubject.Set(L"State Standards");
        d->tSubjectAbbrev.Set(L"SS");
        d->tStandard.Set(tNumber.c_str());
        return new LUMTRAKCurrElem(c, c.NextRecordIdCurrElem(), *d);
    };
    if (!s.vStandards.empty()) {
        c.Add(standard(L"State Standards", true, true, L""));
        c.Add(standard(L"Technical Skills", false, true, L""));
    }
    size_t iStandard = 0;
    for (const wchar_t* pStandard : s.vStandards) {
        auto* p = standard(pStandard, false, false, L"STD " + std::to_wstring(iStandard + 1));
        // Each standard covers the criteria of one topic.
        for (size_t i = iStandard * 6; i < vItems.size() && i < (iStandard + 1) * 6; ++i)
            p->Find(vItems[i]->Id())->ValueSet(1);
        c.Add(p);
        ++iStandard;
    }
    if (s.bReports)
        ReportsAdd(c, vItems);
    c.Save();
    c.Prune();
}

void IniWrite(const QLXString& tPath, const std::wstring& tText)
{
    HANDLE h = ::CreateFileW(tPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("lumsample:IniWrite()"), TEXT("Unable to create file: %s"), tPath.c_str());
    }
    const std::wstring t = L"\xFEFF" + tText;
    DWORD dw = 0;
    const BOOL bWritten = ::WriteFile(h, t.data(), static_cast<DWORD>(t.size() * sizeof(wchar_t)), &dw, nullptr);
    const QLXOSCode e = QLXLastError();
    ::CloseHandle(h);
    if (!bWritten || dw != t.size() * sizeof(wchar_t))
        throw new QLXFatalError(e, TEXT("lumsample:IniWrite()"), TEXT("Unable to write file: %s"), tPath.c_str());
}

// The teacher edition's four demonstration courses, copied from the program's
// "Data" folder into a new user's course folder.
const std::vector<Sample>& DemoSamples()
{
    static const std::vector<Sample> v = {
        {L"", L"07110.lum", L"Culinary Arts", L"", L"07110", L"Demo Instructor",
         {{L"Kitchen Safety and Sanitation",
           {L"Food safety", L"Equipment"},
           {{L"Wash hands to code", L"Hold foods at safe temperatures", L"Label and date stored food"},
            {L"Operate a commercial mixer", L"Sharpen and store knives", L"Clean a slicer"}}},
          {L"Food Preparation",
           {L"Knife skills", L"Cooking methods"},
           {{L"Cut a small dice", L"Julienne vegetables", L"Chiffonade herbs"},
            {L"Saute vegetables", L"Braise a tough cut", L"Prepare a white stock"}}}},
         {L"Ava Brooks", L"Ben Carter", L"Cleo Dunn"},
         {L"Apply food safety practices", L"Prepare foods by standard methods"}},
        {L"", L"26789.lum", L"Automotive Technology", L"", L"26789", L"Demo Instructor",
         {{L"Shop Practices",
           {L"Safety", L"Service information"},
           {{L"Lift a vehicle safely", L"Use jack stands", L"Handle used fluids"},
            {L"Find a service procedure", L"Read a wiring diagram", L"Record a repair order"}}},
          {L"Brakes",
           {L"Inspection", L"Service"},
           {{L"Measure rotor thickness", L"Inspect brake hoses", L"Check pedal travel"},
            {L"Replace disc pads", L"Bleed the brake system", L"Machine a rotor"}}}},
         {L"Drew Ellis", L"Eva Fox", L"Finn Gray", L"Gia Hart"},
         {L"Work safely in the shop", L"Service brake systems"}},
        {L"", L"62312.lum", L"Health Science", L"", L"62312", L"Demo Instructor",
         {{L"Patient Care",
           {L"Vital signs", L"Infection control"},
           {{L"Measure a pulse", L"Measure blood pressure", L"Record respirations"},
            {L"Put on protective equipment", L"Perform hand hygiene", L"Dispose of sharps"}}},
          {L"Communication",
           {L"Medical terms", L"Records"},
           {{L"Spell common terms", L"Use word parts", L"Read an abbreviation list"},
            {L"Chart an observation", L"Keep records private", L"Report to a supervisor"}}}},
         {L"Hugo Ince", L"Iris Jain", L"Jack Kerr"},
         {L"Provide basic patient care", L"Communicate in health care"}},
        {L"", L"12.lum", L"Introduction to Technology", L"", L"12", L"Demo Instructor",
         {{L"Computers",
           {L"Hardware", L"Files"},
           {{L"Name the parts of a computer", L"Connect a printer", L"Start and shut down"},
            {L"Create a folder", L"Copy a file", L"Back up a folder"}}},
          {L"Documents",
           {L"Word processing", L"Spreadsheets"},
           {{L"Format a letter", L"Insert a table", L"Check spelling"},
            {L"Enter a formula", L"Sort a list", L"Chart a range"}}}},
         {L"Kim Lowe", L"Leo Moss", L"Mia Nash", L"Ned Owen"},
         {L"Use a computer", L"Produce documents"}},
    };
    return v;
}

// The demonstration courses into <folder of this program>\Data, each when missing.
void DemoCoursesWrite()
{
    wchar_t a[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, a, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("lumsample:DemoCoursesWrite()"), TEXT("Unable to get module file name"));
    }
    const QLXString tData = QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(a), TEXT("Data"));
    if (!QLXWinFile::Exists(tData.c_str()))
        QLXWinFile::CreateDirectory(tData.c_str());
    // Several runs may share this folder (the tests start one each, at once,
    // each in a Wine server of its own, whose process ids may be the same):
    // each course is saved in a folder this run claims as new, then moved
    // into place whole, and a course another run placed first is kept.
    QLXString tOwn;
    auto own = [&] {
        if (!tOwn.empty())
            return;
        for (unsigned k = 0;; k++) {
            const std::wstring tName = L"~lumsample-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(k);
            const QLXString t = QLXWinFile::PathSplice(tData, tName.c_str());
            if (::CreateDirectoryW(t.c_str(), nullptr)) {
                tOwn = t;
                return;
            }
            const QLXOSCode e = QLXLastError();
            if (e.Int() != ERROR_ALREADY_EXISTS || k >= 1000)
                throw new QLXFatalError(e, TEXT("lumsample:DemoCoursesWrite()"),
                                        TEXT("Unable to create directory: '%s'"), t.c_str());
        }
    };
    uint32_t uKey = kDemoKeys;
    for (const Sample& s : DemoSamples()) {
        const QLXString tPath = QLXWinFile::PathSplice(tData, s.pFile);
        if (!QLXWinFile::Exists(tPath.c_str())) {
            own();
            const QLXString tMine = QLXWinFile::PathSplice(tOwn, s.pFile);
            Write(tMine, s, uKey);
            if (!::MoveFileW(tMine.c_str(), tPath.c_str())) {
                const QLXOSCode e = QLXLastError();
                if (!QLXWinFile::Exists(tPath.c_str()))
                    throw new QLXFatalError(e, TEXT("lumsample:DemoCoursesWrite()"),
                                            TEXT("Unable to move files: '%s' <- '%s'"), tPath.c_str(), tMine.c_str());
                // Another run's course came first: this one's copy goes.
                QLXWinFile::Delete(tMine.c_str());
            }
        }
        uKey++;
    }
    if (!tOwn.empty())
        QLXWinFile::DeleteDirectory(tOwn.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumsample FOLDER\n");
        return 2;
    }
    const QLXString tRoot = argv[1];
    try {
        for (const wchar_t* p : {L"", L"\\2026", L"\\2026\\jones", L"\\2026\\smith", L"\\TaskList",
                                 L"\\TaskList\\Curriculum Frameworks", L"\\TaskList\\Work Keys",
                                 L"\\TaskList\\Mastery Level Grids"}) {
            const QLXString t = tRoot + p;
            if (!QLXWinFile::Exists(t.c_str()))
                QLXWinFile::CreateDirectory(t.c_str());
        }
        const QLXString tIni = tRoot + TEXT("\\2026\\instruct.ini");
        if (!QLXWinFile::Exists(tIni.c_str()))
            IniWrite(tIni, L"[Instructors]\r\nFolder1=jones\r\nFolder2=smith\r\n"
                           L"[jones]\r\nName=Mary Jones\r\n[smith]\r\nName=Tom Smith\r\n");
        uint32_t uKey = kSampleKeys;
        for (const Sample& s : Samples()) {
            const QLXString tPath = tRoot + TEXT("\\") + s.pFolder + TEXT("\\") + s.pFile;
            if (!QLXWinFile::Exists(tPath.c_str()))
                Write(tPath, s, uKey);
            uKey++;
        }
        DemoCoursesWrite();
    } catch (QLXError* pError) {
        std::fwprintf(stderr, L"lumsample: %ls: %ls\n", pError->Location(), pError->Message());
        QLXErrorEnd(pError);
        return 1;
    }
    return 0;
}
