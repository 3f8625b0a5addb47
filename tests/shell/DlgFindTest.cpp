// The student find run from the main window over the test year (2007-2008:
// Mary Jones with Welding (Ann Lee, Bo Chan) and Auto Body; the second
// instructor, its label emptied, with Carpentry and Masonry (ANNA Berg,
// anne Ray, Zoe Ng)): the search by the beginning of a name, choosing a
// match, typing again, and the course open in the main window.
#include <memory>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavYear.h"
#include "shell/mainwindow/DlgFind.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

using namespace lumnavtest;

namespace dlgfindtest {

const TCHAR* const kYear = TEXT("2007-2008");

class FindTest : public dlgtest::MainWindowCourseTest {
protected:
    void SetUp() override
    {
        MainWindowCourseTest::SetUp();
        // The second instructor without a name; a course of three students.
        IniWrite(*pData / TEXT("2007\\instruct.ini"), L"[Instructors]\r\nFolder1=jones\r\nFolder2=smith\r\n"
                                                      L"[jones]\r\nName=Mary Jones\r\n[smith]\r\nName=\r\n");
        LUMTRAKCourse c((*pData / TEXT("2007\\smith\\40404.lum")).c_str());
        c.ShowProgressSet(false);
        c.hdr.Course.tName.Set(L"Masonry");
        c.hdr.Course.tId.Set(L"M4");
        for (auto [pName, pId] : {std::pair{L"ANNA Berg", L"S1"}, {L"anne Ray", L"S2"}, {L"Zoe Ng", L"S3"}}) {
            LUMTRAKStudent::Data d{};
            d.tName.Set(pName);
            d.tId.Set(pId);
            c.Add(new LUMTRAKStudent(c, d, nullptr, 0));
        }
        c.Save();
        c.Prune();
    }

    // Runs the find window from the main window with the year selected (or,
    // bYear false, with the course left open); fFind drives it and ends it.
    void WithFind(bool bYear, const std::function<void(DlgLUMTRAK&, DlgFind&)>& fFind,
                  const std::function<void(DlgLUMTRAK&)>& fBefore = {})
    {
        WithCourse(
            TEXT("Mary Jones"), TEXT("Welding I, AM - W1"),
            [&](DlgLUMTRAK& dlg, LUMNavCourse*) {
                pMain = &dlg;
                if (bYear)
                    dlg.ItemSelect(TestWindow::ChildNamed(dlg.NavTree()->Root(), kYear));
                if (fBefore)
                    fBefore(dlg);
                dlg.Find();
            },
            [&](QLXDlg* pDialog, HWND hWnd) {
                auto* pFind = dynamic_cast<DlgFind*>(pDialog);
                ASSERT_NE(pFind, nullptr);
                bClosed = false;
                fFind(*pMain, *pFind);
                if (!bClosed)
                    pFind->EndDialog(hWnd, IDCANCEL);
            });
    }

    // The rows as shown: "instructor|student|course".
    static std::vector<QLXString> Rows(DlgFind& rFind)
    {
        std::vector<QLXString> v;
        TCHAR a[3][4096];
        TCHAR* pp[3] = {a[0], a[1], a[2]};
        for (int i = 0; i < rFind.List()->ItemCount(); i++) {
            rFind.RowText(static_cast<int>(rFind.List()->Item(i)), pp);
            v.push_back(QLXString(a[0]) + TEXT("|") + a[1] + TEXT("|") + a[2]);
        }
        return v;
    }

    // Types the name (null: none; typing selects the year) and presses "Find".
    static void Search(DlgFind& rFind, const TCHAR* pName)
    {
        if (pName != nullptr)
            ::SetWindowText(rFind.NameField()->Handle(), pName);
        HWND h = rFind.SearchButton()->Handle();
        ::SendMessage(rFind.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(h), BN_CLICKED),
                      reinterpret_cast<LPARAM>(h));
    }

    // Chooses the row as a click does: the list selects it, draws it and
    // reports it; the dialog then selects the match.
    static void Choose(DlgFind& rFind, int iRow)
    {
        rFind.List()->ItemSelect(iRow);
        ::UpdateWindow(rFind.List()->Handle());
        qlxui::DrainQueue();
    }

    DlgLUMTRAK* pMain = nullptr;
    // The driver closed the window itself.
    bool bClosed = false;
};

} // namespace dlgfindtest

using namespace dlgfindtest;

// A prefix in any letter case over every instructor of the year; two matches
// in one course; the nameless instructor shown by its folder; an empty name
// lists everyone; the courses read stay as they were, their nodes gone.
TEST_F(FindTest, FindsStudentsByTheBeginningOfTheirNameOverTheYear)
{
    const QLXString tWelding = TEXT("Mary Jones|Ann Lee - A1|W1 - Welding I");
    const QLXString tAnna = TEXT("smith|ANNA Berg - S1|M4 - Masonry");
    const QLXString tAnne = TEXT("smith|anne Ray - S2|M4 - Masonry");
    const QLXString tBo = TEXT("Mary Jones|Bo Chan - B2|W1 - Welding I");
    const QLXString tZoe = TEXT("smith|Zoe Ng - S3|M4 - Masonry");
    struct Case {
        const TCHAR* pName;
        std::vector<QLXString> vRows;
    } cases[] = {
        {TEXT("an"), {tWelding, tAnna, tAnne}},
        {TEXT("AN"), {tWelding, tAnna, tAnne}},
        {TEXT("Ann Lee"), {tWelding}},
        {TEXT("Ann Lee Junior"), {}},
        {TEXT("zOE"), {tZoe}},
        {TEXT("Lee"), {}},
        {TEXT(""), {tWelding, tBo, tAnna, tAnne, tZoe}},
    };
    const QLXString tMasonry = *pData / TEXT("2007\\smith\\40404.lum");
    const std::string tBefore = QLXTestReadFile(tMasonry);
    WithFind(true, [&](DlgLUMTRAK& dlg, DlgFind& find) {
        EXPECT_EQ(find.List()->ColCount(), 3);
        EXPECT_TRUE(::IsWindowEnabled(find.SearchButton()->Handle()));
        LUMNavItem* pYear = TestWindow::ChildNamed(dlg.NavTree()->Root(), kYear);
        for (const Case& c : cases) {
            SCOPED_TRACE(QLXTestNarrow(c.pName));
            Search(find, c.pName);
            EXPECT_EQ(Rows(find), c.vRows);
            EXPECT_EQ(find.Matches(), c.vRows.size());
            EXPECT_EQ(dlg.SelectedItem(), pYear);
            for (unsigned i = 0; i < pYear->ChildCount(); i++)
                EXPECT_EQ(pYear->Item(i)->ChildCount(), 0u) << "course nodes built for the search are gone";
        }
    });
    EXPECT_EQ(QLXTestReadFile(tMasonry), tBefore);
    EXPECT_FALSE(QLXWinFile::Exists((*pData / TEXT("2007\\smith\\40404.lck")).c_str()));
}

// A course file cut short is skipped with its one box (owned by the find
// window, which stays in front), whether the instructor's course nodes are built or not; the other
// courses' matches are listed.
TEST_F(FindTest, ACourseFileCutShortIsSkippedWithItsOneBox)
{
    const QLXString tMasonry = *pData / TEXT("2007\\smith\\40404.lum");
    std::string bytes = QLXTestReadFile(tMasonry);
    ASSERT_GT(bytes.size(), 150u);
    // Short of the students.
    bytes.resize(bytes.size() / 3);
    QLXTestWriteFile(tMasonry, bytes);
    WithFind(true, [&](DlgLUMTRAK&, DlgFind& find) {
        QLXTestBoxes boxes;
        Search(find, TEXT("an"));
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ(0u, boxes.Shown()[0].tText.find(TEXT("This course file is damaged and cannot be opened: ") + tMasonry))
            << QLXTestNarrow(boxes.Shown()[0].tText);
        EXPECT_EQ(find.Handle(), boxes.Shown()[0].hOwner) << "in front of the find window";
        EXPECT_EQ(Rows(find), (std::vector<QLXString>{TEXT("Mary Jones|Ann Lee - A1|W1 - Welding I")}));
        Search(find, TEXT(""));
        EXPECT_EQ(1u, boxes.Count());
        EXPECT_EQ(Rows(find), (std::vector<QLXString>{TEXT("Mary Jones|Ann Lee - A1|W1 - Welding I"),
                                                      TEXT("Mary Jones|Bo Chan - B2|W1 - Welding I")}));
    });
}

// Choosing a match selects its instructor, course and student and disables
// "Find"; typing again selects the year, empties the list and enables it.
TEST_F(FindTest, ChoosingAMatchSelectsItAndTypingAgainReturnsToTheYear)
{
    WithFind(true, [&](DlgLUMTRAK& dlg, DlgFind& find) {
        Search(find, TEXT("an"));
        ASSERT_EQ(find.Matches(), 3u);
        Choose(find, 2);
        auto* pStudent = dynamic_cast<LUMNavStudent*>(dlg.SelectedItem());
        ASSERT_NE(pStudent, nullptr);
        EXPECT_EQ(pStudent->Student()->d.tId.Get(), L"S2");
        EXPECT_EQ(LUMNavCourse::pLastSelected->Course()->hdr.Course.tId.Get(), L"M4");
        EXPECT_EQ(LUMNavInstructor::CurrentInstructor(false)->Folder(), TEXT("smith"));
        EXPECT_FALSE(::IsWindowEnabled(find.SearchButton()->Handle()));
        EXPECT_EQ(find.Matches(), 3u) << "the results stay";
        EXPECT_TRUE(lumnavtest::PictureKeep(find.Handle(), TEXT("find_chosen")));

        // Choosing another match of the same list moves there.
        Choose(find, 0);
        pStudent = dynamic_cast<LUMNavStudent*>(dlg.SelectedItem());
        ASSERT_NE(pStudent, nullptr);
        EXPECT_EQ(pStudent->Student()->d.tId.Get(), L"A1");
        EXPECT_EQ(LUMNavInstructor::CurrentInstructor(false)->Folder(), TEXT("jones"));

        ::SetWindowText(find.NameField()->Handle(), TEXT("a"));
        EXPECT_EQ(dlg.SelectedItem(), TestWindow::ChildNamed(dlg.NavTree()->Root(), kYear));
        EXPECT_EQ(LUMNavCourse::pLastSelected, nullptr);
        EXPECT_EQ(find.List()->ItemCount(), 0);
        EXPECT_EQ(find.Matches(), 0u);
        EXPECT_TRUE(::IsWindowEnabled(find.SearchButton()->Handle()));
    });
}

// With a course of the selected instructor open and a student's name
// changed, not saved, "Find" pressed with no name typed: the instructor's
// courses are searched, the open one in memory with the new name, the other
// from its file; the open course keeps its records and the change.
TEST_F(FindTest, TheOpenCourseIsSearchedAsEditedAndKeepsItsRecords)
{
    LUMTRAKStudent* pBo = nullptr;
    const QLXString tWelding = *pData / TEXT("2007\\jones\\10101.lum");
    const std::string tBefore = QLXTestReadFile(tWelding);
    WithFind(
        false,
        [&](DlgLUMTRAK&, DlgFind& find) {
            LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
            ASSERT_NE(pNode, nullptr);
            LUMTRAKCourse* pOpen = pNode->Course();
            const unsigned nNodes = pNode->Parent()->ChildCount();
            Search(find, nullptr);
            EXPECT_EQ(Rows(find), (std::vector<QLXString>{TEXT("Mary Jones|Ann Lee - A1|W1 - Welding I"),
                                                          TEXT("Mary Jones|Zed Brown - B2|W1 - Welding I")}));
            EXPECT_EQ(LUMNavCourse::pLastSelected, pNode);
            EXPECT_EQ(pNode->Parent()->ChildCount(), nNodes) << "the instructor's course nodes stay";
            ASSERT_EQ(pOpen->vStudents.size(), 2u) << "the open course keeps its records";
            EXPECT_EQ(pOpen->vStudents[1], pBo);
            EXPECT_EQ(pBo->d.tName.Get(), L"Zed Brown");
            EXPECT_EQ(QLXTestReadFile(tWelding), tBefore) << "the find saves nothing";
            EXPECT_TRUE(lumnavtest::PictureKeep(::GetDesktopWindow(), TEXT("find_open_course")));
        },
        [&](DlgLUMTRAK& dlg) {
            // Bo Chan renamed in the open course, not saved.
            LUMNavCourse* pCourse = LUMNavCourse::pLastSelected;
            ASSERT_NE(pCourse, nullptr);
            LUMNavItem* pNode = TestWindow::ChildNamed(pCourse->StudentList(), TEXT("Bo Chan"));
            ASSERT_NE(pNode, nullptr);
            dlg.ItemSelect(pNode);
            pBo = static_cast<LUMNavStudent*>(pNode)->Student();
            pBo->d.tName.Set(L"Zed Brown");
        });
    // Leaving the course saved it with the change.
    LUMTRAKCourse c(tWelding.c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    ASSERT_NE(c.FindStudent(L"B2"), nullptr);
    EXPECT_EQ(c.FindStudent(L"B2")->d.tName.Get(), L"Zed Brown");
    c.Prune();
}

// The position is the settings' when the window opens and kept there when it
// closes; the consistency checks of the match lists.
TEST_F(FindTest, KeepsItsPlaceAndChecksItsIndexes)
{
    pLUMTRAKConfiguration->iFindPosX = 40;
    pLUMTRAKConfiguration->iFindPosY = 30;
    WithFind(true, [&](DlgLUMTRAK&, DlgFind& find) {
        RECT r{};
        ::GetWindowRect(find.Handle(), &r);
        EXPECT_EQ(r.left, 40);
        EXPECT_EQ(r.top, 30);
        ::SetWindowPos(find.Handle(), nullptr, 70, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        HWND hClose = nullptr;
        for (QLXDlgItem* p : find.Items())
            if (qlxui::WindowText(p->Handle()) == TEXT("Close"))
                hClose = p->Handle();
        ASSERT_NE(hClose, nullptr);
        ::SendMessage(find.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hClose), BN_CLICKED),
                      reinterpret_cast<LPARAM>(hClose));
        bClosed = true;
    });
    EXPECT_EQ(pLUMTRAKConfiguration->iFindPosX, 70);
    EXPECT_EQ(pLUMTRAKConfiguration->iFindPosY, 50);

    DlgFind find;
    struct Check {
        std::function<void()> f;
        const TCHAR* pText;
    } checks[] = {
        {[&] { find.Instructor(0); }, TEXT("iIndex>=vInstructors.size()")},
        {[&] { find.StudentRef(0); }, TEXT("iIndex>=vStudentRef.size()")},
        {[&] { find.AddInstructor(nullptr); }, TEXT("vInstructors.size()!=vStudentRef.size()")},
    };
    for (const Check& c : checks) {
        try {
            c.f();
            ADD_FAILURE() << "no failure: " << QLXTestNarrow(c.pText);
        } catch (QLXError* p) {
            EXPECT_EQ(QLXString(p->Message()), c.pText);
            QLXErrorEnd(p);
        }
    }
}
