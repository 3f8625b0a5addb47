// The pane on screen against the node the tree shows selected, met from the
// real windows: after an import with its additional features and its undo,
// over a course file cut short (opened from the tree, and read by the
// student find), and in a read-only course whose fields are clicked and
// typed into.
#include "tests/session/SessionTest.h"

#include <filesystem>

using namespace session;
using namespace sample;

// Named: the test files are compiled together.
namespace session_selection {

const TCHAR* const kCarpentry = TEXT("Carpentry - C3");

bool HasText(const QLXString& t, const QLXString& tPart)
{
    return t.find(tPart) != QLXString::npos;
}

// Unicode key strokes into whichever control has the focus, as a person
// types them after a click: whether or not the click gave it the focus.
void TypeKeys(const QLXString& tText)
{
    std::vector<INPUT> v;
    for (TCHAR c : tText) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wScan = static_cast<WORD>(c);
        i.ki.dwFlags = KEYEVENTF_UNICODE;
        v.push_back(i);
        i.ki.dwFlags |= KEYEVENTF_KEYUP;
        v.push_back(i);
    }
    ::SendInput(static_cast<UINT>(v.size()), v.data(), sizeof(INPUT));
}

HWND FocusOf(HWND hMain)
{
    GUITHREADINFO gi{};
    gi.cbSize = sizeof(gi);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hMain, nullptr), &gi))
        return nullptr;
    return gi.hwndFocus;
}

// Cuts the file short, as a copy broken off part way leaves it.
void CutShort(const QLXString& tPath, uintmax_t uBytes)
{
    std::filesystem::resize_file(std::filesystem::path(tPath), uBytes);
}

} // namespace session_selection

using namespace session_selection;

class SessionSelectionTest : public SessionTest {
protected:
    // The pane shown is the one of the node the tree shows selected: the
    // node chosen again (after one of its neighbours) shows the same pane.
    void PaneFollowsTree(const char* pAfter)
    {
        SCOPED_TRACE(pAfter);
        Settle();
        const HTREEITEM h = pTree->Selected();
        ASSERT_NE(nullptr, h) << "nothing selected";
        const QLXString tLabel = pTree->Label(h);
        const QLXString tShown = ShownPanes();
        // A course's own list, or the parent of anything else: the course
        // stays open either way.
        const std::vector<HTREEITEM> vBelow = pTree->ChildrenOf(h);
        const HTREEITEM hOther = pTree->Parent(h) != nullptr && !HasText(WindowText(hMain), tLabel)
                                     ? pTree->Parent(h)
                                     : (vBelow.empty() ? nullptr : vBelow.front());
        ASSERT_NE(nullptr, hOther) << tLabel;
        pTree->Select(hOther);
        Settle();
        pTree->Select(h);
        Settle();
        EXPECT_EQ(tShown, ShownPanes()) << "the pane shown for \"" << tLabel << "\" is not its own";
    }

    // The plain box of a damaged course file, waited for up to 10 s.
    HWND DamagedBox() const
    {
        for (int i = 0; i < 100; ++i) {
            for (HWND hOther : pProgram->Others())
                if (HasText(pProgram->Read(hOther).tText, TEXT("This course file is damaged")))
                    return hOther;
            ::Sleep(100);
        }
        return nullptr;
    }
};

// Carpentry takes Welding I's task list with every additional feature: the
// course stays selected with its own pane, and what is typed into it stays.
TEST_F(SessionSelectionTest, AnImportWithItsFeaturesLeavesTheCourseAndItsPane)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go(Course(kSmith, kCarpentry)));
    Settle();
    ASSERT_TRUE(MenuKeys(hMain, {'F', 'I'}, TEXT("Import Tasks from LUMTRAK Course")));
    HWND h = pProgram->Window(TEXT("Select an Existing Course"), 8000);
    ASSERT_NE(nullptr, h);
    pProgram->Idle();
    const std::vector<HWND> vCombos = Children(h, TEXT("combobox"));
    ASSERT_EQ(2u, vCombos.size()) << pProgram->Read(h).Describe();
    MouseClick(vCombos[0]);
    Keys({VK_ESCAPE, 'M'});
    pProgram->Idle();
    MouseClick(vCombos[1]);
    Keys({VK_ESCAPE, 'W'});
    pProgram->Idle();
    ASSERT_EQ(kJones, WindowText(vCombos[0]));
    ASSERT_EQ(0u, WindowText(vCombos[1]).find(TEXT("Welding I"))) << WindowText(vCombos[1]);
    Click(ChildByText(h, TEXT("Import Task List"), TEXT("Button")));
    HWND hFeatures = pProgram->Window(TEXT("Additional Features"), 15000);
    ASSERT_NE(nullptr, hFeatures) << "no Additional Features";
    pProgram->Idle();
    Click(ChildByText(hFeatures, TEXT("Import"), TEXT("Button")));
    Settle();
    Picture(TEXT("selection_after_import"));
    EXPECT_EQ(kCarpentry, pTree->Label(pTree->Selected())) << "the selection left the course";
    EXPECT_EQ(0u, ShownPanes().find(TEXT("Edit Course"))) << ShownPanes();
    HWND hFacility = Field(TEXT("Facility: "));
    ASSERT_NE(nullptr, hFacility);
    Type(hMain, hFacility, TEXT("Shop C – Łódź"));
    const HTREEITEM hStudents = Go(Course(kSmith, kCarpentry, {TEXT("Students")}));
    ASSERT_NE(nullptr, hStudents);
    ASSERT_NE(nullptr, Go(Course(kSmith, kCarpentry)));
    hFacility = Field(TEXT("Facility: "));
    ASSERT_NE(nullptr, hFacility);
    EXPECT_EQ(TEXT("Shop C – Łódź"), WindowText(hFacility)) << "the typed facility was lost";
    PaneFollowsTree("after the import");

    // The import undone: the pane is again the selected node's.
    ASSERT_NE(nullptr, Go(Course(kSmith, kCarpentry)));
    ASSERT_TRUE(pCommands->ToolBar(TEXT("Undo")));
    Settle();
    Picture(TEXT("selection_after_undo"));
    PaneFollowsTree("after its undo");
    Exit();
}

// A course file cut short past its header: listed (its header reads), and
// when it is chosen one plain box owned by the main window says so, no load
// window stays, and the course leaves the list for the session.
TEST_F(SessionSelectionTest, ACourseFileCutShortIsToldOfOnceAndLeavesTheList)
{
    const QLXString tCut = CoursePath(TEXT("jones"), TEXT("10102.lum"));
    CutShort(tCut, 900);
    ASSERT_TRUE(Start());
    const HTREEITEM hJones = Go({kYear, kJones});
    ASSERT_NE(nullptr, hJones);
    Settle();
    const HTREEITEM hCut = pTree->Child(hJones, kAutoBody);
    ASSERT_NE(nullptr, hCut) << "the header reads: the course is listed";
    pTree->Select(hCut);
    const HWND hBox = DamagedBox();
    ASSERT_NE(nullptr, hBox) << "no plain box for the file cut short";
    EXPECT_EQ(hMain, ::GetWindow(hBox, GW_OWNER)) << "the box's owner";
    PictureOf(::GetDesktopWindow(), TEXT("selection_cut_short_box"));
    Expect(TEXT("This course file is damaged and cannot be opened: ") + tCut);
    Settle();
    for (HWND hOther : pProgram->Others())
        EXPECT_NE(0u, WindowText(hOther).find(TEXT("LUMTRAK File Load"))) << "the load's window is left open";
    EXPECT_TRUE(::IsWindowEnabled(hMain));
    EXPECT_EQ(nullptr, pTree->Child(hJones, kAutoBody, 500)) << "the course stays in the list";
    Picture(TEXT("selection_cut_short_list"));
    // The list built again: no box (any would fail the row), still left out.
    ASSERT_NE(nullptr, Go({kYear, kSmith}));
    const HTREEITEM hAgain = Go({kYear, kJones});
    ASSERT_NE(nullptr, hAgain);
    EXPECT_EQ(nullptr, pTree->Child(hAgain, kAutoBody, 500));
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding)));
    EXPECT_EQ(kWelding, pTree->Label(pTree->Selected()));
    Exit();
}

// The student find over the year with one course cut short: its one box,
// then the other courses' matches.
TEST_F(SessionSelectionTest, TheFindSkipsACourseFileCutShort)
{
    const QLXString tCut = CoursePath(TEXT("jones"), TEXT("10102.lum"));
    CutShort(tCut, 900);
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    tKeptOpen = TEXT("LUMTRAK Find");
    ASSERT_TRUE(pCommands->ToolBar(TEXT("Find")));
    HWND hFind = pProgram->Window(TEXT("LUMTRAK Find"));
    ASSERT_NE(nullptr, hFind);
    pProgram->Idle();
    HWND hName = ControlByLabel(hFind, TEXT("Name: "));
    HWND hSearch = ChildByText(hFind, TEXT("Find"), TEXT("Button"));
    const std::vector<HWND> vLists = Children(hFind, TEXT("listview"));
    ASSERT_NE(nullptr, hName);
    ASSERT_NE(nullptr, hSearch);
    ASSERT_FALSE(vLists.empty());
    Type(hFind, hName, TEXT("an"));
    Click(hSearch);
    const HWND hBox = DamagedBox();
    ASSERT_NE(nullptr, hBox) << "no plain box for the file cut short";
    EXPECT_EQ(hFind, ::GetWindow(hBox, GW_OWNER)) << "the box stays with the find window";
    Expect(TEXT("This course file is damaged and cannot be opened: ") + tCut);
    Settle();
    EXPECT_TRUE(::IsWindowVisible(hFind));
    EXPECT_EQ(hFind, ::GetForegroundWindow()) << "the find window went behind";
    const ListTexts rows = ReadList(*pProgram, vLists.front());
    // Ann Lee of Welding I, as over sound files (the rows' texts are the
    // list's own, drawn on demand: the picture shows them).
    EXPECT_EQ(1u, rows.vRows.size()) << "the other courses' matches";
    PictureOf(::GetDesktopWindow(), TEXT("selection_find_cut_short"));
    // Again: no second box.
    Click(hSearch);
    Settle();
    EXPECT_EQ(1u, ReadList(*pProgram, vLists.front()).vRows.size());
    Click(ChildByText(hFind, TEXT("Close"), TEXT("Button")));
    Settle();
    Exit();
}

// A read-only course: a click on a field gives it the focus and the caret,
// a click on a list or a box gives it the focus, and what is typed then
// changes nothing, neither there nor in the tree.
TEST_F(SessionSelectionTest, AClickedReadOnlyFieldTakesTheKeys)
{
    tStartArguments = TEXT("-ReadOnly");
    ASSERT_TRUE(Start());
    const HTREEITEM hCourse = Go(Course(kJones, kWelding));
    ASSERT_NE(nullptr, hCourse);
    Settle();
    ASSERT_TRUE(HasText(WindowText(hMain), TEXT("(Read Only)"))) << WindowText(hMain);
    const struct {
        const TCHAR* pLabel;
        const TCHAR* pClass;
        const TCHAR* pTyped;
    } rows[] = {
        {TEXT("Name: "), TEXT("Edit"), TEXT("New Name X")},
        {TEXT("Facility: "), TEXT("Edit"), TEXT("Nguyễn Thị Ánh")},
        {TEXT("Pathway: "), TEXT("ComboBox"), TEXT("New Name X")},
        {TEXT("Delete from PDA"), TEXT("CheckBox"), TEXT(" New Name X")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pLabel);
        HWND hField = QLXString(r.pClass) == TEXT("CheckBox") ? ChildByText(hMain, r.pLabel, r.pClass)
                                                              : Field(r.pLabel, r.pClass);
        ASSERT_NE(nullptr, hField);
        const QLXString tBefore = WindowText(hField);
        const LRESULT iChecked = ::SendMessage(hField, BM_GETCHECK, 0, 0);
        ::SetForegroundWindow(hMain);
        MouseClick(hField);
        Settle();
        EXPECT_EQ(hField, FocusOf(hMain)) << "the click left the focus elsewhere";
        TypeKeys(r.pTyped);
        Settle();
        EXPECT_EQ(hCourse, pTree->Selected()) << "the keys chose " << pTree->Label(pTree->Selected());
        EXPECT_EQ(tBefore, WindowText(hField)) << "the read-only field took the keys";
        EXPECT_EQ(iChecked, ::SendMessage(hField, BM_GETCHECK, 0, 0)) << "the read-only box changed";
        EXPECT_EQ(0u, ShownPanes().find(TEXT("Edit Course"))) << ShownPanes();
    }
    Picture(TEXT("selection_read_only_focus"));
    Exit();
}
