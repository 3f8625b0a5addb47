// The task-list export of the panes' fixture course into the district
// template "x.xls" (LibreOffice made it from tests/model/xlauto/template.fods:
// a sheet "Notes", then "Overall" with 14 styled rows of 20 old cells) over
// the automation stand-in.  The user's save while "Save Spread-Sheet" is up
// goes to xlauto-out/x.xlsx beside the tests, which the export check reads
// back with LibreOffice.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/data/QLXExcel.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKTask.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// What the user does while "Save Spread-Sheet" is up: saves the workbook there.
struct SaveAnswer {
    std::vector<QLXString> vTexts;
    QLXString tSaveTo;
    HRESULT hrSaved = E_PENDING;
};
SaveAnswer gAnswer;

int AnswerBox(HWND, LPCTSTR pText, LPCTSTR, UINT)
{
    gAnswer.vTexts.emplace_back(pText);
    if (QLXString(pText) == TEXT("Save Spread-Sheet") && !gAnswer.tSaveTo.empty()) {
        using SaveFn = HRESULT(WINAPI*)(const wchar_t*);
        HMODULE h = ::GetModuleHandle(TEXT("QLXXLAUTO.DLL"));
        auto pSave = h ? reinterpret_cast<SaveFn>(reinterpret_cast<void*>(::GetProcAddress(h, "QLXXlAutoSaveActive")))
                       : nullptr;
        gAnswer.hrSaved = pSave ? pSave(QLXStringToW(gAnswer.tSaveTo).c_str()) : E_NOINTERFACE;
    }
    return IDOK;
}

class SpreadSheetExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (pQLXApp == nullptr) {
            static TCHAR empty[1] = {0};
            pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
        }
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        tServer = QLXWinFile::GetFullPathNameEx(TEXT("xlauto\\QLXXLAUTO.DLL"));
        tFixtures = QLXWinFile::GetFullPathNameEx(TEXT("xlauto-fixtures"));
        tOut = QLXWinFile::GetFullPathNameEx(TEXT("xlauto-out"));
        ::CreateDirectory(tOut.c_str(), nullptr);
        pPreviousServer = QLXExcelServerSet(tServer.c_str());
        pPreviousBox = QLXMessageBoxHandlerSet(AnswerBox);
        gAnswer = SaveAnswer();

        panefixture::PaneCourseWrite(dir / TEXT("40404.lum"));
        pCourse = std::make_unique<LUMTRAKCourse>((dir / TEXT("40404.lum")).c_str());
        pCourse->ShowProgressSet(false);
        ASSERT_EQ(TEXT(""), QLXTestThrown([&] { pCourse->Load(true, false); }, TEXT("")));
        // A task at each end of the grid, a standard of "ela", one source id.
        for (LUMTRAKTask* p : pCourse->vTasks) {
            p->d.tSourceId.Set(L"");
            if (p->Description() == L"Wear goggles") {
                p->d.iMasteryLevel = 4;
                p->d.tSourceId.Set(L"WG-1");
            }
            if (p->Description() == L"Strike an arc")
                p->d.iMasteryLevel = 7;
        }
        for (LUMTRAKCurrElem* p : pCourse->vCurrElems)
            if (p->d.tId.Get() == L"SCI.2.1")
                p->d.tSubjectAbbrev.Set(L"ela");
        vOwnNumbers = Numbers();
        ASSERT_TRUE(::GetCurrentDirectory(MAX_PATH, aCurrent) > 0);
    }
    void TearDown() override
    {
        ::SetCurrentDirectory(aCurrent);
        if (pCourse) {
            pCourse->CloseFileHeldOpen();
            pCourse->Prune();
            pCourse.reset();
        }
        QLXMessageBoxHandlerSet(pPreviousBox);
        QLXExcelServerSet(pPreviousServer);
        ::CoUninitialize();
    }
    // Exports into a copy of a workbook named "x.xls" in the current folder, as the command does.
    QLXTestError Export(const TCHAR* pWorkbook)
    {
        const QLXString tCopy = dir / TEXT("x.xls");
        EXPECT_TRUE(::CopyFile((tFixtures + TEXT("\\") + pWorkbook).c_str(), tCopy.c_str(), FALSE));
        sTemplate = QLXTestReadFile(tCopy);
        EXPECT_TRUE(::SetCurrentDirectory(dir.Path().c_str()));
        const QLXTestError e = QLXTestCatch([&] { pCourse->ExportTaskListSpreadSheet(TEXT("x.xls")); });
        ::SetCurrentDirectory(aCurrent);
        // Whatever happened, the template is as it was: it is closed without saving.
        EXPECT_EQ(sTemplate, QLXTestReadFile(tCopy));
        return e;
    }
    // The numbers the course shows in its own mode.
    std::vector<std::wstring> Numbers() const
    {
        std::vector<std::wstring> v;
        for (const LUMTRAKTask* p : pCourse->vTasks)
            v.push_back(p->NumberString(pCourse->TaskNumbering()));
        return v;
    }

    QLXTestTempDir dir;
    QLXString tServer;
    QLXString tFixtures;
    QLXString tOut;
    const TCHAR* pPreviousServer = nullptr;
    QLXMessageBoxHandler pPreviousBox = nullptr;
    std::unique_ptr<LUMTRAKCourse> pCourse;
    std::vector<std::wstring> vOwnNumbers;
    std::string sTemplate;
    TCHAR aCurrent[MAX_PATH + 1] = {};
};

TEST_F(SpreadSheetExportTest, TheTaskListFillsTheTemplateAndTheUserSavesIt)
{
    gAnswer.tSaveTo = tOut + TEXT("\\x.xlsx");
    ::DeleteFile(gAnswer.tSaveTo.c_str());
    std::vector<QLXString> vTitles;
    static std::vector<QLXString>* pTitles = nullptr;
    pTitles = &vTitles;
    QLXFileProgressHook h;
    h.pShow = [](const TCHAR* t, bool) { pTitles->push_back(t); };
    h.pStep = [](int, int, const TCHAR* t) { pTitles->push_back(t); };
    const QLXFileProgressHook previous = QLXFileProgressHookSet(&h);
    const QLXTestError e = Export(TEXT("x.xls"));
    QLXFileProgressHookSet(&previous);
    EXPECT_EQ(TEXT("(nothing thrown)"), e.Text());
    EXPECT_EQ((std::vector<QLXString>{TEXT("Save Spread-Sheet")}), gAnswer.vTexts);
    EXPECT_EQ(S_OK, gAnswer.hrSaved);
    EXPECT_TRUE(QLXTestFileExists(gAnswer.tSaveTo));
    ASSERT_EQ(11u, vTitles.size());
    EXPECT_EQ(TEXT("Export Task List as Spread-Sheet ..."), vTitles[0]);
    EXPECT_EQ(TEXT("I: Safety"), vTitles[1]);
    EXPECT_EQ(TEXT("II..1.a: Strike an arc"), vTitles[8]);
    // Afterwards the course numbers its tasks in its own mode again.
    EXPECT_EQ(vOwnNumbers, Numbers());
}

// Without segments the header row ends with "x1", its 17th cell; the
// template's cells right of it go.
TEST_F(SpreadSheetExportTest, ACourseWithoutSegmentsWritesSeventeenColumns)
{
    pCourse->vSegs.clear(); // the records stay in the course's list, which frees them
    gAnswer.tSaveTo = tOut + TEXT("\\x-nosegs.xlsx");
    ::DeleteFile(gAnswer.tSaveTo.c_str());
    EXPECT_EQ(TEXT("(nothing thrown)"), Export(TEXT("x.xls")).Text());
    EXPECT_EQ(S_OK, gAnswer.hrSaved);
    EXPECT_TRUE(QLXTestFileExists(gAnswer.tSaveTo));
}

// A description cut to its field before a character above U+FFFF keeps no
// half of it, and a half that a course file already holds is written as
// U+FFFD: the export check finds each row's every cell in x-astral.xlsx.
TEST_F(SpreadSheetExportTest, TextsWithCharactersAboveUFFFFReachTheWorkbookWhole)
{
    pCourse->vSegs.clear();
    for (LUMTRAKTask* p : pCourse->vTasks) {
        if (p->Description() == L"Wear goggles") {
            const std::wstring t = std::wstring(2046, L'g') + L"\U0001F600 and more";
            p->d.tDescription.Set(t.c_str(), LUMTRAKTask::Data().tDescription.Chars - 1);
            EXPECT_EQ(p->Description(), std::wstring(2046, L'g')) << "the pair goes whole";
        }
        if (p->Description() == L"Strike an arc") {
            const wchar_t aHalf[] = {L'A', L'r', L'c', L' ', 0xD83D, 0};
            std::memcpy(p->d.tDescription.by, aHalf, sizeof(aHalf));
        }
        if (p->Description() == L"Safety")
            p->d.tDescription.Set(L"Safety \U0001F9EF first");
    }
    gAnswer.tSaveTo = tOut + TEXT("\\x-astral.xlsx");
    ::DeleteFile(gAnswer.tSaveTo.c_str());
    EXPECT_EQ(TEXT("(nothing thrown)"), Export(TEXT("x.xls")).Text());
    EXPECT_EQ(S_OK, gAnswer.hrSaved);
    EXPECT_TRUE(QLXTestFileExists(gAnswer.tSaveTo));
}

TEST_F(SpreadSheetExportTest, AWorkbookWithoutTheSheetOverallFailsBeforeAnythingIsWritten)
{
    const QLXTestError e = Export(TEXT("sheets.xls"));
    EXPECT_EQ(TEXT("LUMSpreadSheet::LUMSpreadSheet()|Illegal Worksheet: 'Overall'"), e.Text());
    EXPECT_TRUE(gAnswer.vTexts.empty());
    EXPECT_EQ(vOwnNumbers, Numbers());
}

TEST_F(SpreadSheetExportTest, AFailureOnTheWayLeavesTheCourseNumberedInItsOwnMode)
{
    QLXFileProgressHook h;
    h.pStep = [](int i, int, const TCHAR*) {
        if (i == 3)
            throw new QLXFatalError(TEXT("test"), TEXT("stopped at the fourth task"));
    };
    const QLXFileProgressHook previous = QLXFileProgressHookSet(&h);
    const QLXTestError e = Export(TEXT("x.xls"));
    QLXFileProgressHookSet(&previous);
    EXPECT_EQ(TEXT("test|stopped at the fourth task"), e.Text());
    // No question to save a half-written workbook: it is closed unsaved.
    EXPECT_TRUE(gAnswer.vTexts.empty());
    EXPECT_EQ(vOwnNumbers, Numbers());
}

} // namespace
