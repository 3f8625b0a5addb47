// The reference task lists and the cross-walk lists over the fixture course
// open in the real main window: which value cells are empty, which rows open
// an editor and which are drawn bold, what the editors store, what they
// refuse (messages through the test boxes), and which pending undo slot a
// commit pushes.
#include <cstring>
#include <memory>
#include <type_traits>

#include "lists/CrossWalkAsgnList.h"
#include "lists/CurrRefList.h"
#include "lists/CurrRefTaskList.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/panes/CrossWalkFixture.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMUndo.h"
#include "undo/LUMUndoRef.h"

using namespace qlxui;

namespace reflisttest {

// A record that only names itself; the test main window keeps what it pushes.
class Marker : public LUMUndo {
public:
    explicit Marker(const TCHAR* p) : LUMUndo(p) {}
    void Execute() override {}
};

// Stands in for the real main window so that a test can see which undo records were pushed. A
// pushed record is reduced to its description, which makes the text of a Marker enough to identify
// the slot it came from.
class PushMain : public DlgLUMTRAK {
public:
    // Takes ownership of the record. The description goes into vPushed before the delete, because
    // the record is gone afterwards and a later check has only the stored text.
    void UndoPush(LUMUndo* pRecord) override
    {
        // A null record goes on to the base class and is not listed, so the size of vPushed counts
        // real records.
        if (pRecord == nullptr) {
            DlgLUMTRAK::UndoPush(nullptr);
            return;
        }
        vPushed.push_back(pRecord->Description());
        delete pRecord;
    }
    std::vector<QLXString> vPushed;
};

// The protected members a list test looks at.
template <class L>
class Open : public L {
public:
    using L::L;
    // Gives one font number for both families of lists, so that Expect can compare them with the
    // same table. Cross-walk lists answer through RowFont and can return 2, while the task lists
    // know only bold or plain and give 1 or 0.
    int Font(LPARAM iData)
    {
        // The branch must be chosen at compile time, since RowFont and BoldRow are looked up in L
        // and the branch not taken is discarded without being instantiated.
        if constexpr (std::is_base_of_v<CrossWalkList, L>) {
            // RowFont needs the course as well as the row. The item data is the element's index in
            // that course, not the row number on screen.
            LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
            return L::RowFont(*pCourse, static_cast<size_t>(iData));
        } else {
            return L::BoldRow(iData) ? 1 : 0;
        }
    }
    bool Tip(LPARAM iData, QLXString& r) { return L::TipFor(iData, r); }
};

// The read-only flag of an open course, as a second user's lock would set it.
class ReadOnlySwitch : public LUMTRAKFile {
public:
    // Must be switched off again before other code relies on a writable course, because the flag
    // stays on the course object that the whole body shares.
    static void Set(LUMTRAKCourse& r, bool bOn)
    {
        // The member pointer is formed through the derived class, which gives access to a
        // protected member, but its type belongs to LUMTRAKFile. It can therefore be applied to a
        // course that is no ReadOnlySwitch.
        unsigned char LUMTRAKFile::*p = &ReadOnlySwitch::bReadOnly;
        r.*p = bOn ? 1 : 0;
    }
};

class RefListsTest : public dlgshelltest::MainWindowFixture {
protected:
    // Prepares the course file on disk before a window opens. The order matters: the base set-up
    // comes first, then the plain fixture course is written, and then the extra cross-walk
    // elements are added to that same file.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const QLXString tPath = *pData / panefixture::kRelative;
        panefixture::PaneCourseWrite(tPath);
        crosswalkfixture::CrossWalkElemsAdd(tPath);
    }

    // Runs fBody with the fixture course open and its extra elements added.
    void InCourse(const std::function<void()>& fBody)
    {
        // The window lives on this stack frame, and both pMain and the global pDlgLUMTRAK point at
        // it, so the two pointers are cleared before the function returns.
        PushMain main;
        pMain = &main;
        pDlgLUMTRAK = &main;
        // Must exist before Run is called, because Run is modal and the whole body is executed
        // from this callback while the window is open. A failed ASSERT in the body returns from
        // the body alone, so the close message below is still sent and Run can end.
        ModalAnswer outer([&](QLXDlg*, HWND hWnd) {
            // The tree is opened step by step, year first, then Jones, then the labelled child.
            // Only after the last selection is the fixture course the current one, and the indexes
            // below are searched in it.
            main.ItemSelect(Year(main));
            main.ItemSelect(Jones(main));
            main.ItemSelect(Child(Jones(main), panefixture::kLabel));
            pCourse = LUMNavCourse::CurrentCourse(true);
            // Finds the first added assignment element by its id. The tests reach the others by
            // offset, for example iAsgn + 2 for the item.
            iAsgn = IndexOf(pCourse->vAsgnElems, [](const LUMTRAKAsgnElem* p) { return p->d.tId.Get() == L"A"; });
            iCurr = IndexOf(pCourse->vCurrElems,
                            [](const LUMTRAKCurrElem* p) { return p->d.tDescription.Get() == L"Reading"; });
            // Runs with the window shown, the course selected and both indexes set, which is what
            // the test bodies depend on.
            fBody();
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        main.Run();
        pDlgLUMTRAK = nullptr;
        pMain = nullptr;
    }

    // Returns the index of the first element that fits. If none does, the test is marked as failed
    // but goes on with index 0, so later failures in the same test may only be a consequence of
    // this one.
    template <class E, class F>
    static size_t IndexOf(const std::vector<E*>& v, F f)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (f(v[i]))
                return i;
        ADD_FAILURE() << "element not in the course";
        return 0;
    }

    // Shows the list with its columns and one row per item data in vRows.
    template <class L>
    void WithList(L* p, int iColumns, size_t iRows, const std::function<void()>& fBody, size_t iFirst = 0)
    {
        // The list is shown in a dialog of its own on top of the open main window, because the
        // editors need real windows and a running message loop.
        TestDlg dlg(TEXT("Cross-walk"));
        dlg.Add(0, 0, p);
        // Acts only for this dialog, so that another modal window opened meanwhile is not filled
        // or closed by mistake.
        ModalAnswer inner([&](QLXDlg* pShown, HWND hWnd) {
            if (pShown != &dlg)
                return;
            {
                // The guard is lifted just for this block, while the columns are appended and
                // sized, and is back in force before the first row is added.
                LUMColumnGuardOff tOff;
                for (int i = 0; i < iColumns; ++i) {
                    p->ColAppend(TEXT("Column"));
                    p->ColWidthSet(i, 80);
                }
            }
            // Row number and item data differ when iFirst is not 0. With iFirst equal to iAsgn,
            // row 2 carries iAsgn + 2, which is the element's index in the course.
            for (size_t i = 0; i < iRows; ++i)
                p->ItemAppend(static_cast<LPARAM>(iFirst + i));
            // Lets messages posted by the filling run out first, so the body starts from a settled
            // list.
            DrainQueue();
            fBody();
            // An editor that the body left open is closed while the list and its dialog still
            // exist, before EndDialog takes them down.
            p->EditClose();
            dlg.EndDialog(hWnd, 0);
        });
        dlg.Run();
    }

    // The list's cell texts and whether each row opens an editor.
    template <class L>
    void Expect(Open<L>* p, int iColumn, const std::vector<QLXString>& vCells, const std::vector<int>& vFonts,
                size_t iFirst = 0)
    {
        // One buffer per column. Three are enough for the task lists with two columns and for the
        // cross-walk lists with three.
        TCHAR aBuffers[3][4096];
        TCHAR* pp[3] = {aBuffers[0], aBuffers[1], aBuffers[2]};
        // The loop runs over vCells, so vFonts must have at least as many entries. A shorter
        // vCells would leave the remaining rows unchecked.
        for (size_t i = 0; i < vCells.size(); ++i) {
            SCOPED_TRACE(testing::Message() << p->ClassName() << " row " << i);
            p->DisplayFields(pp, static_cast<LPARAM>(iFirst + i), static_cast<int>(i));
            EXPECT_EQ(QLXString(pp[iColumn]), vCells[i]);
            // The editor is looked for after the queue has been drained, since opening it may
            // depend on posted messages.
            p->ItemSelect(static_cast<int>(i));
            DrainQueue();
            // A dash counts as a value here: it marks a row that can be edited but holds nothing
            // yet. Only an empty cell means that no editor may open.
            EXPECT_EQ(p->Field() != nullptr, !vCells[i].empty()) << "an editor exactly on rows with a value";
            EXPECT_EQ(p->Font(static_cast<LPARAM>(iFirst + i)), vFonts[i]) << "0 plain, 1 bold, 2 bold italic";
            // Leaves the row again, so that an editor seen in the next round belongs to the next
            // row.
            p->ItemSelectNone();
        }
    }

    // Returns null when no editor is open, which lets callers test for that instead of sending
    // messages to a missing window.
    HWND Editor(LUMListView* p) { return p->Field() != nullptr ? p->Field()->Handle() : nullptr; }
    // Selects the row and types the text over the editor's text, key by key.
    void Type(LUMListView* p, int iRow, const TCHAR* pText)
    {
        // Selecting the row opens its editor, and the handle is fetched after the drain. If no
        // editor opens, the ASSERT leaves this helper without typing, and the calling test goes on
        // with its own checks.
        p->ItemSelect(iRow);
        DrainQueue();
        HWND h = Editor(p);
        ASSERT_NE(h, nullptr);
        ::SendMessage(h, EM_SETSEL, 0, -1);
        ::SendMessage(h, WM_CLEAR, 0, 0);
        // Sends key down, character and key up for each character, so that filters in the editor
        // on either the key or the character take part. An empty text sends nothing and leaves the
        // field as cleared above.
        for (const TCHAR* c = pText; *c; ++c) {
            // Digits have virtual key codes equal to their character codes, but minus and full
            // stop do not. Passed on unchanged, '-' (0x2D) would arrive as the Insert key and '.'
            // (0x2E) as the Delete key.
            const WPARAM k = *c == '-' ? VK_OEM_MINUS : (*c == '.' ? VK_OEM_PERIOD : static_cast<WPARAM>(*c));
            ::SendMessage(h, WM_KEYDOWN, k, 0);
            ::SendMessage(h, WM_CHAR, static_cast<WPARAM>(*c), 0);
            ::SendMessage(h, WM_KEYUP, k, 0xC0000001);
        }
        // Leaving the row is what commits the text, so callers can read the stored value or count
        // the message boxes straight after this call.
        p->ItemSelectNone();
    }

    // Starting point for the node searches in the undo tests. It is meant to be called inside
    // InCourse, after the course node has been selected.
    LUMNavItem* CourseNode() { return LUMNavCourse::pLastSelected; }
    // The course in its saved form as a string, so that two states can be compared byte for byte,
    // flags included.
    static std::string Saved(LUMTRAKCourse* p) { return crosswalkfixture::CourseSaved(p); }

    const std::wstring& tLong = crosswalkfixture::LongDescription();
    // The first of the elements the test adds (the course may hold others).
    size_t iAsgn = 0;
    // First of the four added curriculum elements: iCurr + 1 is the heading, iCurr + 2 the item,
    // and iCurr + 3 the one that takes no cross-reference.
    size_t iCurr = 0;
    // This pointer and pCourse are set by InCourse and are meant to be used only while its body
    // runs.
    PushMain* pMain = nullptr;
    LUMTRAKCourse* pCourse = nullptr;
};

// Task rows of the fixture: 0 and 5 categories, 1, 6 and 8 headings, the rest
// criteria (course numbering 0: a task is assessable when it is no heading).
TEST_F(RefListsTest, ReferenceTaskListsShowAndOpenEditorsByTheTasksFlags)
{
    InCourse([&] {
        // An empty cell means that the row takes no value at all, a dash that it could take one
        // but has none.
        const QLXString e, n = TEXT("-");
        // Bold on rows 0, 1, 5, 6 and 8, the categories and headings. The same table serves the
        // four lists, because the font follows the task and not the kind of reference.
        const std::vector<int> vBold = {1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
        LUMTRAKAsgnElem* pAsgn = pCourse->vAsgnElems[iAsgn + 2];
        LUMTRAKCurrElem* pCurr = pCourse->vCurrElems[iCurr + 2];
        LUMTRAKGapElem* pGap = pCourse->vGapElems[0];
        LUMTRAKGridElem* pGrid = pCourse->vGridElems[0];
        // Weights are kept in hundredths, so 150 must appear as 1.50 in row 3 below.
        pAsgn->AsgnRef(pCourse->vTasks[3]->Id())->ValueSetRaw(150);
        pGap->GapRef(pCourse->vTasks[7]->Id())->ValueSetRaw(3);
        pCurr->CurrRef(pCourse->vTasks[6]->Id())->ValueSetRaw(1);
        const size_t iTasks = pCourse->vTasks.size();
        // The expected tables below have ten entries, one per task. With another number of tasks
        // they would no longer line up, so the body stops here.
        ASSERT_EQ(iTasks, 10u);

        auto* pCurrList = new Open<CurrRefTaskList>(40, 8, false, [&] { return pCurr; });
        WithList(pCurrList, 2, iTasks, [&] {
            // For curriculum references only the categories in rows 0 and 5 are closed. Headings
            // take a value too, which is why row 6 shows yes and rows 1 and 8 a dash.
            Expect(pCurrList, 1, {e, n, n, n, n, e, TEXT("yes"), n, n, n}, vBold);
        });
        auto* pAsgnList = new Open<AsgnRefTaskList>(40, 8, [&] { return pAsgn; });
        WithList(pAsgnList, 2, iTasks, [&] {
            // Assignment weights are closed on headings as well as categories, so rows 0, 1, 5, 6
            // and 8 are empty and the rest can be edited.
            Expect(pAsgnList, 1, {e, e, n, TEXT("1.50"), n, e, e, n, e, n}, vBold);
        });
        auto* pGapList = new Open<GapRefTaskList>(40, 8, [&] { return pGap; });
        WithList(pGapList, 2, iTasks, [&] {
            // The gap cell shows the stored digit along with the yes: 3 on task 7 gives yes(3).
            Expect(pGapList, 1, {e, e, n, n, n, e, e, TEXT("yes(3)"), e, n}, vBold);
        });
        auto* pGridList = new Open<GridRefTaskList>(40, 8, [&] { return pGrid; });
        WithList(pGridList, 2, iTasks, [&] {
            Expect(pGridList, 1, {e, e, n, n, n, e, e, n, e, n}, vBold);
            // An element without children: no row has a value or an editor.
            pGrid->d.bNoChildren = 1;
            // The same list object is asked again after the flag was changed, so the flag has to
            // be read when the cells are produced. The fonts stay as they were, since they depend
            // on the tasks.
            Expect(pGridList, 1, {e, e, e, e, e, e, e, e, e, e}, vBold);
            pGrid->d.bNoChildren = 0;
        });

        // Write-protected cross-walks and a course open read-only show the
        // values and open no editor; the gap list too.
        pCourse->hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectCurrCrossWalk;
        // Differs from the first curriculum list in its third argument, true instead of false,
        // with the protect flag set in the course header as well.
        auto* pLocked = new Open<CurrRefTaskList>(40, 8, true, [&] { return pCurr; });
        WithList(pLocked, 2, iTasks, [&] {
            // Row 2 opened an editor in the unprotected list above, so a missing editor here is
            // due to the protection and not to the row.
            pLocked->ItemSelect(2);
            DrainQueue();
            EXPECT_EQ(pLocked->Field(), nullptr);
        });
        // Clears this one bit and keeps the other flags. The cast is needed because the complement
        // of a small integer is computed as an int.
        pCourse->hdr.Course.eMiscFlags &= static_cast<uint8_t>(~LUMTRAKHeader::ProtectCurrCrossWalk);
        ReadOnlySwitch::Set(*pCourse, true);
        auto* pReadOnly = new Open<GapRefTaskList>(40, 8, [&] { return pGap; });
        WithList(pReadOnly, 2, iTasks, [&] {
            pReadOnly->ItemSelect(2);
            DrainQueue();
            EXPECT_EQ(pReadOnly->Field(), nullptr);
        });
        // Back to writable before the last list, so that its failure can only come from the
        // missing element.
        ReadOnlySwitch::Set(*pCourse, false);

        // Without an element the list fails with the kind's message.
        auto* pNone = new Open<AsgnRefTaskList>(40, 8, [] { return static_cast<LUMTRAKAsgnElem*>(nullptr); });
        // The list gets no rows, so the direct call below is the one that meets the null element
        // and its error can be caught there.
        WithList(pNone, 2, 0, [&] {
            TCHAR a[2][4096];
            TCHAR* pp[2] = {a[0], a[1]};
            EXPECT_EQ(QLXTestThrown([&] { pNone->DisplayFields(pp, 2, 2); }),
                      TEXT("AsgnRefTaskList::DisplayFields()|pAsgnElem==NULL"));
        });
    });
}

TEST_F(RefListsTest, CrossWalkListsShowEveryElementAgainstTheTask)
{
    InCourse([&] {
        const QLXString e, n = TEXT("-");
        LUMTRAKTask* pTask = pCourse->vTasks[2];
        // Also proves that the added elements are the last ones in the course, so iAsgn to iAsgn +
        // 4 are the five rows shown below. The curriculum check does the same for four.
        ASSERT_EQ(pCourse->vAsgnElems.size(), iAsgn + 5);
        ASSERT_EQ(pCourse->vCurrElems.size(), iCurr + 4);
        // Bit 30 is a flag beside the weight. The cell must show 150 as 1.50 and add an r for the
        // flag.
        pCourse->vAsgnElems[iAsgn + 2]->AsgnRef(pTask->Id())->ValueSetRaw(0x40000000 | 150);
        auto* pAsgnList = new Open<CrossWalkAsgnList>(40, 8);
        // This list is given its task by a call, while the curriculum and gap lists ask a function
        // for it. The list without a task further down simply omits this call.
        pAsgnList->TaskSet(pTask);
        WithList(pAsgnList, 3, 5, [&] {
            // Category, heading, item, item without children, long item.
            Expect(pAsgnList, 2, {e, e, TEXT("1.50r"), e, n}, {1, 1, 0, 2, 0}, iAsgn);
            // Column 1 is cut, the tip holds the whole description.
            TCHAR a[3][4096];
            TCHAR* pp[3] = {a[0], a[1], a[2]};
            // The tip is asked for by item data, so the index in the course is passed and not row
            // 4.
            const LPARAM iLong = static_cast<LPARAM>(iAsgn + 4);
            pAsgnList->DisplayFields(pp, iLong, 4);
            // The cell stops at 250 characters, while the tip below has to return the text uncut.
            EXPECT_EQ(std::wstring(pp[1]), tLong.substr(0, 250));
            QLXString tTip;
            EXPECT_TRUE(pAsgnList->Tip(iLong, tTip));
            EXPECT_EQ(tTip, tLong);
        }, iAsgn);
        // Categories and headings are cross-referable; the last item is not.
        auto* pCurrList = new Open<CrossWalkCurrList>(40, 8, false, [&] { return pTask; });
        // Unlike the assignment list, the category and heading rows show a dash here. The last row
        // is empty but plain, so a closed row is not marked by its font in this case.
        WithList(pCurrList, 3, 4, [&] { Expect(pCurrList, 2, {n, n, n, e}, {1, 1, 0, 0}, iCurr); }, iCurr);
        auto* pNoTask = new Open<CrossWalkAsgnList>(40, 8);
        WithList(pNoTask, 3, 0, [&] {
            TCHAR a[3][4096];
            TCHAR* pp[3] = {a[0], a[1], a[2]};
            EXPECT_EQ(QLXTestThrown([&] { pNoTask->DisplayFields(pp, 0, 0); }),
                      TEXT("CrossWalkAsgnList::DisplayFields()|pTask==NULL"));
        });
    });
}

// What typing stores, what it refuses, and which slot the first change pushes.
TEST_F(RefListsTest, EditorsStoreChangedValuesAndPushTheirListsSlotOnce)
{
    InCourse([&] {
        LUMTRAKAsgnElem* pAsgn = pCourse->vAsgnElems[iAsgn + 2];
        // Looks the reference up again on every call, so the checks read what is stored in the
        // course now and not an earlier copy.
        auto Ref = [&](size_t iTask) { return pAsgn->AsgnRef(pCourse->vTasks[iTask]->Id()); };
        // Both slots are filled with records of different names. Whatever reaches vPushed then
        // tells which slot the commit used.
        pMain->UndoStack().UndoPendingAsgnSet(new Marker(TEXT("asgn visit")));
        pMain->UndoStack().UndoPendingSet(new Marker(TEXT("general visit")));
        auto* pList = new Open<AsgnRefTaskList>(40, 8, [&] { return pAsgn; });
        WithList(pList, 2, pCourse->vTasks.size(), [&] {
            // Leaving an unweighted row untouched stores nothing.
            pList->ItemSelect(2);
            DrainQueue();
            // The editor starts with 0.00 where the cell shows a dash. Leaving it must not count
            // as typing a zero, so the raw word stays 0 without even a modified bit.
            EXPECT_EQ(WindowText(Editor(pList)), TEXT("0.00"));
            pList->ItemSelectNone();
            EXPECT_EQ(Ref(2)->ValueRaw(), 0u);
            EXPECT_TRUE(pMain->vPushed.empty());

            Type(pList, 2, TEXT("1.5"));
            EXPECT_EQ(Ref(2)->Value(), 150u);
            EXPECT_TRUE(Ref(2)->IsModified());
            // The first real change pushes the record that was waiting in the assignment slot.
            ASSERT_EQ(pMain->vPushed.size(), 1u);
            EXPECT_EQ(pMain->vPushed[0], TEXT("asgn visit"));
            // 0.125 is 12.5 hundredths and is stored as 12, so the third decimal does not survive.
            Type(pList, 3, TEXT("0.125"));
            EXPECT_EQ(Ref(3)->Value(), 12u);
            Type(pList, 4, TEXT("2"));
            EXPECT_EQ(Ref(4)->Value(), 200u);
            // An emptied field is accepted and stored as 0, not refused as a missing number.
            Type(pList, 2, TEXT(""));
            EXPECT_EQ(Ref(2)->Value(), 0u);
            Type(pList, 7, TEXT("-1"));
            EXPECT_EQ(Ref(7)->Value(), 100u) << "the minus is swallowed";
            // Five changes have been committed by now, on rows 2, 3, 4, 2 again and 7. The first
            // one used up the pending record, so the others had nothing left to push.
            EXPECT_EQ(pMain->vPushed.size(), 1u) << "one visit pushes one record";

            // Created just before the refused entries, so the counts below cover only their
            // messages. Row 4 still holds the 200 typed earlier, which makes a kept value visible.
            QLXTestBoxes boxes;
            Type(pList, 4, TEXT("999999"));
            EXPECT_EQ(Ref(4)->Value(), 200u) << "a weight above the assignment range keeps the stored one";
            EXPECT_EQ(boxes.Count(), 1u);
            // Two decimal points make no number. The value stays at 200 and a second message
            // appears.
            Type(pList, 4, TEXT("1.2.3"));
            EXPECT_EQ(Ref(4)->Value(), 200u);
            EXPECT_EQ(boxes.Count(), 2u);
        });
        EXPECT_NE(pMain->UndoStack().UndoPending(DlgUndoSlot::General), nullptr) << "the task lists leave the general slot";

        // The cross-walk lists push the general slot; an unchanged check box stores nothing.
        LUMTRAKTask* pTask = pCourse->vTasks[2];
        LUMTRAKCurrRef* pRef = pCourse->vCurrElems[iCurr + 2]->CurrRef(pTask->Id());
        auto* pCurrList = new Open<CrossWalkCurrList>(40, 8, false, [&] { return pTask; });
        // Filled from element 0 this time, so row number and element index are the same and iCurr
        // + 2 can be used to select the row.
        WithList(pCurrList, 3, iCurr + 4, [&] {
            // Opens and leaves the check box without touching it. The push count must remain at
            // the one record from the assignment list.
            pCurrList->ItemSelect(static_cast<int>(iCurr + 2));
            DrainQueue();
            pCurrList->ItemSelectNone();
            EXPECT_EQ(pRef->ValueRaw(), 0u);
            EXPECT_EQ(pMain->vPushed.size(), 1u);
            pCurrList->ItemSelect(static_cast<int>(iCurr + 2));
            DrainQueue();
            // Checked first because the next line sends a message to the editor. BM_SETCHECK
            // changes the state without a click notification, so the list has to notice the
            // difference when the row is left.
            ASSERT_NE(Editor(pCurrList), nullptr);
            ::SendMessage(Editor(pCurrList), BM_SETCHECK, BST_CHECKED, 0);
            pCurrList->ItemSelectNone();
            // 0x81 is the value 1 together with the modified bit 0x80.
            EXPECT_EQ(pRef->ValueRaw(), 0x81u);
            ASSERT_EQ(pMain->vPushed.size(), 2u);
            EXPECT_EQ(pMain->vPushed[1], TEXT("general visit"));
        });

        // The gap digit follows the course's highest assessment digit (4).
        LUMTRAKGapElem* pGap = pCourse->vGapElems[0];
        auto* pGapList = new Open<CrossWalkGapList>(40, 8, [&] { return pTask; });
        WithList(pGapList, 3, pCourse->vGapElems.size(), [&] {
            // 5 lies just above the highest digit and leaves the reference at 0, while 4, the
            // highest digit itself, is stored. The pair pins the limit from both sides.
            Type(pGapList, 0, TEXT("5"));
            EXPECT_EQ(pGap->GapRef(pTask->Id())->Value(), 0u);
            Type(pGapList, 0, TEXT("4"));
            EXPECT_EQ(pGap->GapRef(pTask->Id())->Value(), 4u);
        });
    });
}

// Every form a visit reaches: the record is built when the pane would be
// enabled, several references change (the way the editors change them),
// Execute puts the file back byte for byte, modified bits and the flag bit
// 30 included; the same change made again gives the same file.
TEST_F(RefListsTest, EveryReferenceRecordFormRestoresTheFileExactly)
{
    InCourse([&] {
        LUMNavItem* pRoot = CourseNode();
        ASSERT_NE(pRoot, nullptr);
        LUMTRAKCurrElem* pCurr = pCourse->vCurrElems[iCurr + 2];
        LUMTRAKCurrElem* pCurrHeading = pCourse->vCurrElems[iCurr + 1];
        LUMTRAKAsgnElem* pAsgn = pCourse->vAsgnElems[iAsgn + 2];
        LUMTRAKGapElem* pGap = pCourse->vGapElems[0];
        LUMTRAKGridElem* pGrid = pCourse->vGridElems[0];
        LUMTRAKTask* pItem = pCourse->vTasks[2];
        LUMTRAKTask* pHeading = pCourse->vTasks[1];
        // The undo records are built from navigation nodes, but the changes go straight to the
        // elements. Each node is therefore searched by the element or task it carries, so that
        // both sides of a case mean the same reference.
        auto* pCurrItemNode =
            crosswalkfixture::NodeFind<LUMNavCurrItem>(pRoot, [&](LUMNavCurrItem* n) { return n->CurrElem() == pCurr; });
        auto* pCurrHeadingNode =
            crosswalkfixture::NodeFind<LUMNavCurrHeading>(pRoot, [&](LUMNavCurrHeading* n) { return n->CurrElem() == pCurrHeading; });
        auto* pAsgnNode = crosswalkfixture::NodeFind<LUMNavAsgnItem>(pRoot, [&](LUMNavAsgnItem* n) { return n->AsgnElem() == pAsgn; });
        auto* pTaskNode = crosswalkfixture::NodeFind<LUMNavTaskItem>(pRoot, [&](LUMNavTaskItem* n) { return n->Task() == pItem; });
        auto* pHeadingNode =
            crosswalkfixture::NodeFind<LUMNavTaskHeading>(pRoot, [&](LUMNavTaskHeading* n) { return n->Task() == pHeading; });
        ASSERT_NE(pCurrItemNode, nullptr);
        ASSERT_NE(pCurrHeadingNode, nullptr);
        ASSERT_NE(pAsgnNode, nullptr);
        ASSERT_NE(pTaskNode, nullptr);
        ASSERT_NE(pHeadingNode, nullptr);
        // A word with its modified bit set before the visit keeps it.
        pGap->GapRef(pCourse->vTasks[3]->Id())->ValueSetRaw(0x82);
        // Tasks 3 and 7 have odd indexes and are not touched by the changes below, so these two
        // words can be checked unchanged at the end.
        pAsgn->AsgnRef(pCourse->vTasks[7]->Id())->ValueSetRaw(0x40000000 | 250);
        // Calls f with the ids of tasks 2, 4, 6 and 8. That mixes criteria with headings, and
        // leaves gaps between the changed references.
        auto Each = [&](auto f) {
            for (size_t i = 2; i < pCourse->vTasks.size(); i += 2)
                f(pCourse->vTasks[i]->Id());
        };
        // One row for each kind of record and node. The functions capture local variables by
        // reference and are called inside this body. Keeping a function instead of a finished
        // record matters, because the record has to be built right before its change.
        const struct {
            const TCHAR* pName;
            const TCHAR* pDescription;
            std::function<LUMUndo*()> fMake;
            std::function<void()> fChange;
        } k[] = {
            {TEXT("curriculum item"), TEXT("Cross-Walk Curriculum Element"), [&] { return new LUMUndoCurrRef(pCurrItemNode); },
             [&] { Each([&](uint32_t t) { pCurr->CurrRef(t)->ValueSet(1); }); }},
            {TEXT("curriculum heading"), TEXT("Cross-Walk Curriculum Element"),
             [&] { return new LUMUndoCurrRef(pCurrHeadingNode); },
             [&] { Each([&](uint32_t t) { pCurrHeading->CurrRef(t)->ValueSet(1); }); }},
            {TEXT("assignment item"), TEXT("Cross-Walk Asgn Element"), [&] { return new LUMUndoAsgnRef(pAsgnNode); },
             [&] { Each([&](uint32_t t) { pAsgn->AsgnRef(t)->ValueSet(375); }); }},
            {TEXT("curriculum task"), TEXT("Cross-Walk Measurement Criteria"), [&] { return new LUMUndoCurrRef(pTaskNode); },
             [&] {
                 // Seen from a task, the record covers the whole column, so every curriculum
                 // element gets a value for this one task, the added and the existing ones alike.
                 for (LUMTRAKCurrElem* e : pCourse->vCurrElems)
                     e->CurrRef(pItem->Id())->ValueSet(1);
             }},
            {TEXT("curriculum task heading"), TEXT("Cross-Walk Performance Element"),
             [&] { return new LUMUndoCurrRef(pHeadingNode); },
             [&] { pCurr->CurrRef(pHeading->Id())->ValueSet(1); }},
            {TEXT("assignment task"), TEXT("Assignment Cross-Walk"), [&] { return new LUMUndoAsgnRef(pTaskNode); },
             [&] {
                 // As with the curriculum, every assignment element is changed for the one task,
                 // including categories and headings that the list would not let a user edit.
                 for (LUMTRAKAsgnElem* e : pCourse->vAsgnElems)
                     e->AsgnRef(pItem->Id())->ValueSet(100);
             }},
            {TEXT("assignment task heading"), TEXT("Assignment Cross-Walk"),
             [&] { return new LUMUndoAsgnRef(pHeadingNode); },
             [&] { pAsgn->AsgnRef(pHeading->Id())->ValueSet(5); }},
            {TEXT("gap task"), TEXT("Gap Cross-Walk"), [&] { return new LUMUndoGapRef(pTaskNode); },
             [&] { pGap->GapRef(pItem->Id())->ValueSet(2); }},
            {TEXT("grid task"), TEXT("Grid Cross-Walk"), [&] { return new LUMUndoGridRef(pTaskNode); },
             [&] { pGrid->GridRef(pItem->Id())->ValueSet(1); }},
        };
        for (const auto& c : k) {
            SCOPED_TRACE(QLXTestNarrow(c.pName));
            const std::string sBefore = Saved(pCourse);
            // The record must be made before the change, since it is what holds the old values.
            std::unique_ptr<LUMUndo> p(c.fMake());
            EXPECT_EQ(p->Description(), c.pDescription);
            c.fChange();
            const std::string sChanged = Saved(pCourse);
            // Without this check a change that did nothing would let the restore below pass for no
            // reason.
            EXPECT_NE(sChanged, sBefore);
            p->Execute();
            EXPECT_EQ(Saved(pCourse), sBefore);
            // The change is repeated from the restored state. Equal bytes show that Execute left
            // nothing behind that alters the next edit.
            c.fChange();
            EXPECT_EQ(Saved(pCourse), sChanged) << "the change made again";
            // The same record is used a second time. It must still hold the old values: if Execute
            // had swapped them with the new ones, this call would write the change back.
            p->Execute();
            EXPECT_EQ(Saved(pCourse), sBefore);
        }
        // After all the cases the modified bit of the gap word and bit 30 of the assignment word
        // are still in place.
        EXPECT_EQ(pGap->GapRef(pCourse->vTasks[3]->Id())->ValueRaw(), 0x82u);
        EXPECT_EQ(pAsgn->AsgnRef(pCourse->vTasks[7]->Id())->ValueRaw(), 0x40000000u | 250u);
    });
}

// A record that no longer fits the course writes nothing: an element gone,
// another number of tasks, or a task gone.
TEST_F(RefListsTest, ARecordThatNoLongerFitsChangesNothing)
{
    InCourse([&] {
        LUMNavItem* pRoot = CourseNode();
        LUMTRAKAsgnElem* pAsgn = pCourse->vAsgnElems[iAsgn + 2];
        LUMTRAKTask* pItem = pCourse->vTasks[2];
        auto* pAsgnNode = crosswalkfixture::NodeFind<LUMNavAsgnItem>(pRoot, [&](LUMNavAsgnItem* n) { return n->AsgnElem() == pAsgn; });
        auto* pTaskNode = crosswalkfixture::NodeFind<LUMNavTaskItem>(pRoot, [&](LUMNavTaskItem* n) { return n->Task() == pItem; });
        ASSERT_NE(pAsgnNode, nullptr);
        ASSERT_NE(pTaskNode, nullptr);

        // Two records over the same reference, one taken from the element and one from the task.
        // Both remember the value 0 from before the 700 written below.
        LUMUndoAsgnRef rElement(pAsgnNode);
        LUMUndoAsgnRef rTask(pTaskNode);
        pAsgn->AsgnRef(pItem->Id())->ValueSet(700);
        const uint32_t uId = pAsgn->Id();
        // The element's id changes as if it were deleted and another took its place.
        pAsgn->uId = 0x7FFFFFF0;
        // The element's record looks its element up by id and reports the old id as not found.
        EXPECT_EQ(QLXTestThrown([&] { rElement.Execute(); }),
                  QLXStringFormat(128, TEXT("LUMUndoAsgnRef::Execute()|AsgnElem not found: %u"), uId));
        // The task's record goes through the elements in order and compares ids, so it reports the
        // pair, the remembered id first and the present one second.
        EXPECT_EQ(QLXTestThrown([&] { rTask.Execute(); }),
                  QLXStringFormat(128, TEXT("LUMUndoAsgnRef::Execute()|Mismatched Id's: %d, %d"),
                                  static_cast<int>(uId), 0x7FFFFFF0));
        // Still 700, so neither failed call had written the old 0 before it gave up.
        EXPECT_EQ(pAsgn->AsgnRef(pItem->Id())->Value(), 700u);
        // The id is put back first, so that the next failure comes from the number of tasks alone.
        pAsgn->uId = uId;

        // One task fewer: the size no longer matches.
        LUMTRAKTask* pLast = pCourse->vTasks.back();
        // Only the pointer leaves the list, and pLast keeps it so that the same task can be put
        // back at the end. The message then names 9 tasks now against 10 in the record.
        pCourse->vTasks.pop_back();
        EXPECT_EQ(QLXTestThrown([&] { rElement.Execute(); }),
                  QLXStringFormat(128, TEXT("LUMUndoAsgnRef::Execute()|Size Changed: %u, %u"), 9u, 10u));
        EXPECT_EQ(pAsgn->AsgnRef(pItem->Id())->Value(), 700u);
        pCourse->vTasks.push_back(pLast);
        // With ids and size as they were, the record that failed earlier works and restores the 0.
        // A refused Execute does not use the record up.
        rTask.Execute();
        EXPECT_EQ(pAsgn->AsgnRef(pItem->Id())->Value(), 0u);
    });
}

} // namespace reflisttest
