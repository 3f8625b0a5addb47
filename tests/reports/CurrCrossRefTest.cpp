// The curriculum cross-reference's two tables and the task-list report
// batch over a tiny task-list library: two task lists sharing a source id
// in two folders, a "16 Clusters Combined" folder that is skipped, a text
// file passed over, and a chosen task list of another extension read on
// its own; a course file counted against them.  The course open in the
// main window is the pages' window test's (tests/reports/pages).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "platform/crpe/QLXCrpeRows.h"
#include "reports/CurrCrossRef.h"
#include "tests/reports/ReportTestSupport.h"

namespace currcrossref_test {

// The table's rows, values joined by "|" (booleans 1 or 0), with the
// folder prefix given replaced by "~".
std::vector<std::string> Rows(QLXCDORecordSet* pSet, const std::string& sFolder = std::string())
{
    std::vector<std::string> v;
    if (pSet == nullptr)
        return v;
    IUnknown* p = pSet->IUnknownPtr();
    IQLXCrpeRows* pRows = nullptr;
    if (p == nullptr || FAILED(p->QueryInterface(kQLXCrpeRowsInterface, reinterpret_cast<void**>(&pRows)))) {
        ADD_FAILURE() << "no rows interface";
        if (p != nullptr)
            p->Release();
        return v;
    }
    for (long r = 0; r < pRows->RowCount(); r++) {
        std::string s;
        for (long i = 0; i < pRows->ValueCount(r); i++) {
            const VARIANT& x = *pRows->Value(r, i);
            std::string t = x.vt == VT_BSTR  ? QLXTestNarrow(x.bstrVal != nullptr ? x.bstrVal : L"")
                            : x.vt == VT_BOOL ? std::string(x.boolVal != 0 ? "1" : "0")
                                              : std::to_string(x.lVal);
            if (!sFolder.empty() && t.rfind(sFolder, 0) == 0)
                t = "~" + t.substr(sFolder.size());
            s += (i ? "|" : "") + t;
        }
        v.push_back(s);
    }
    pRows->Release();
    p->Release();
    return v;
}

std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> v(1);
    for (char c : s) {
        if (c == '|')
            v.emplace_back();
        else
            v.back() += c;
    }
    return v;
}

class CurrCrossRefTest : public reporttest::ReportTest {
protected:
    void SetUp() override
    {
        reporttest::ReportTest::SetUp();
        pSaved = pLUMTRAKConfiguration;
        pLUMTRAKConfiguration = &settings;
        tLib = dir / TEXT("lib");
        for (const TCHAR* p : {TEXT(""), TEXT("\\A"), TEXT("\\B"), TEXT("\\16 Clusters Combined")})
            ASSERT_TRUE(::CreateDirectory((tLib + p).c_str(), nullptr));
        TaskList(tLib + TEXT("\\A\\welding.lum"),
                 {{L"C Safety", L"S0"}, {L"H Shop safety", L"S1"}, {L"T Wear goggles", L"S2"},
                  {L"T Clear the bench", L"S3"}});
        TaskList(tLib + TEXT("\\B\\arc.lum"), {{L"H Arc welding", L"A1"}, {L"T Wear goggles", L"S2"},
                                               {L"T Strike an arc", L"S4"}});
        TaskList(tLib + TEXT("\\16 Clusters Combined\\all.lum"), {{L"T Weld a joint", L"S9"}});
        QLXTestWriteFile(tLib + TEXT("\\readme.txt"), "not a task list");
        TaskList(dir / TEXT("chosen.tlx"), {{L"C Welding", L"W0"}, {L"H Joints", L"W1"}, {L"T Weld a joint", L"S9"}});
        _tcscpy(settings.tPathToTaskList, tLib.c_str());
    }

    void TearDown() override
    {
        reporttest::CourseFree(pCourse);
        pLUMTRAKConfiguration = pSaved;
        reporttest::ReportTest::TearDown();
    }

    // A task list of the task kinds and source ids given, stored with sequential numbering.
    static void TaskList(const QLXString& tPath, const std::vector<std::pair<std::wstring, std::wstring>>& vTasks)
    {
        std::vector<std::wstring> v;
        for (const auto& t : vTasks)
            v.push_back(t.first);
        std::unique_ptr<LUMTRAKCourse> p = reporttest::TinyCourse(tPath, v);
        for (size_t i = 0; i < vTasks.size(); i++)
            p->vTasks[i]->d.tSourceId.Set(vTasks[i].second.c_str());
        p->ShowProgressSet(false);
        const QLXTestError e = QLXTestCatch([&] { p->Save(); });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        reporttest::CourseFree(p);
    }

    // The course counted: tasks 0 C Safety S0, 1 H Shop safety S1, 2 T Wear
    // goggles S2, 3 T Clear the bench S3 (graded), 4 T Strike an arc S4, 5 T
    // Weld a joint S9 (in the skipped list only), 6 T Grind (no source id);
    // Ann Lee, Bo Chan and Cy Diaz (inactive).
    void Course()
    {
        pCourse = reporttest::TinyCourse(dir / TEXT("shop.lum"),
                                         {L"C Safety", L"H Shop safety", L"T Wear goggles", L"T Clear the bench",
                                          L"T Strike an arc", L"T Weld a joint", L"T Grind"});
        const wchar_t* const kIds[] = {L"S0", L"S1", L"S2", L"S3", L"S4", L"S9", L""};
        for (size_t i = 0; i < pCourse->vTasks.size(); i++)
            pCourse->vTasks[i]->d.tSourceId.Set(kIds[i]);
        pCourse->vTasks[3]->d.bGraded = 1;
        Student(L"Ann Lee", false, {{2, 3}, {3, 85}, {5, 4}});
        Student(L"Bo Chan", false, {{2, 4}});
        Student(L"Cy Diaz", true, {{2, 2}, {4, 9}});
    }

    void Student(const wchar_t* pName, bool bInactive, const std::vector<std::pair<size_t, uint32_t>>& vValues)
    {
        auto d = std::make_unique<LUMTRAKStudent::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->tName.Set(pName);
        d->bInactive = bInactive ? 1 : 0;
        auto* p = new LUMTRAKStudent(*pCourse, *d, nullptr, 0);
        p->AssessInit(*pCourse);
        for (const auto& v : vValues)
            p->Assess(pCourse->vTasks[v.first]->Id())->ValueSet(v.second);
        pCourse->Add(p);
    }

    std::string Lib() const { return QLXTestNarrow(tLib); }

    LUMTRAKConfiguration settings;
    LUMTRAKConfiguration* pSaved = nullptr;
    QLXString tLib;
    std::unique_ptr<LUMTRAKCourse> pCourse;
};

TEST_F(CurrCrossRefTest, TheLibraryGivesEveryTaskARowAndTheCourseItsMatchingUngradedTasks)
{
    CurrCrossRef x;
    x.Exclude(tLib + TEXT("\\16 Clusters Combined"));
    const QLXTestError e = QLXTestCatch([&] { x.Scan(tLib); });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_EQ((std::vector<std::string>{
                  "C||Safety|0|S0|Safety|~\\A\\welding.lum|0",
                  "H||Shop safety|0|S1|Shop safety|~\\A\\welding.lum|0",
                  "T|1|Wear goggles|0|S2|Wear goggles|~\\A\\welding.lum|1",
                  "T|2|Clear the bench|0|S3|Clear the bench|~\\A\\welding.lum|1",
                  "H||Arc welding|0|A1|Arc welding|~\\B\\arc.lum|0",
                  "T|1|Wear goggles|0|S2|Wear goggles|~\\B\\arc.lum|1",
                  "T|2|Strike an arc|0|S4|Strike an arc|~\\B\\arc.lum|1",
              }),
              Rows(x.TaskListTable(), Lib()));
    // "Wear goggles" stands in both lists and has one course row; the graded
    // task assessed at 85, the inactive student's 9, the task of the skipped
    // folder and the task without a source id add nothing.
    Course();
    const QLXTestError e2 = QLXTestCatch([&] { x.CourseRows(*pCourse); });
    ASSERT_FALSE(e2.bThrown) << QLXTestNarrow(e2.Text());
    EXPECT_EQ((std::vector<std::string>{"shop|S2|T|1|Wear goggles|Wear goggles|Mary Jones|1|1|0|0|0",
                                        "shop|S4|T|3|Strike an arc|Strike an arc|Mary Jones|0|0|0|0|2"}),
              Rows(x.CourseTable()));
    for (const LUMTRAKTask* p : pCourse->vTasks)
        EXPECT_EQ(nullptr, p->pParent) << "the parents as they were";
}

TEST_F(CurrCrossRefTest, AChosenTaskListIsReadWhateverItsExtensionAndTheSettingNumbersIt)
{
    settings.eTaskNumbering = 1;
    CurrCrossRef x;
    const QLXTestError e = QLXTestCatch([&] {
        x.Scan(dir / TEXT("chosen.tlx"));
        x.Scan(tLib + TEXT("\\A\\welding.lum"));
    });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    // Number, description and source id.
    std::vector<std::string> v;
    for (const std::string& s : Rows(x.TaskListTable())) {
        const std::vector<std::string> f = Split(s);
        v.push_back(f[1] + "|" + f[2] + "|" + f[4]);
    }
    EXPECT_EQ((std::vector<std::string>{"01|Welding|W0", "01.01|Joints|W1", "01.01.01|Weld a joint|S9", "01|Safety|S0",
                                        "01.01|Shop safety|S1", "01.01.01|Wear goggles|S2",
                                        "01.01.02|Clear the bench|S3"}),
              v);
}

TEST_F(CurrCrossRefTest, AnUngradedValueAboveFourStopsTheRunWithTheRowsBeforeIt)
{
    CurrCrossRef x;
    ASSERT_FALSE(QLXTestCatch([&] { x.Scan(tLib); }).bThrown);
    Course();
    pCourse->vStudents[1]->Assess(pCourse->vTasks[4]->Id())->ValueSet(5);
    const QLXTestError e = QLXTestCatch([&] { x.CourseRows(*pCourse); });
    ASSERT_TRUE(e.bThrown);
    EXPECT_EQ("CurrCrossRef::Course()|Illegal Assessment Value: Strike an arc, 5", QLXTestNarrow(e.Text()));
    EXPECT_EQ(1u, Rows(x.CourseTable()).size()) << "the row before the failure stays";
}

TEST_F(CurrCrossRefTest, TheTaskListReportsArePdfsBesideTheTaskLists)
{
    const QLXTestError e = QLXTestCatch([] { TaskListReports::Run(); });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    for (const TCHAR* p : {TEXT("\\A\\welding.pdf"), TEXT("\\B\\arc.pdf")})
        EXPECT_EQ(0u, QLXTestReadFile(tLib + p).rfind("%PDF-1.4", 0)) << QLXTestNarrow(p);
    EXPECT_FALSE(QLXWinFile::Exists((tLib + TEXT("\\16 Clusters Combined\\all.pdf")).c_str()));
    EXPECT_FALSE(QLXWinFile::Exists((tLib + TEXT("\\readme.pdf")).c_str()));
}

} // namespace currcrossref_test
