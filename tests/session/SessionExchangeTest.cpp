// The course exchanges' dialogs met from the real program's menus: the
// articulation export, the student import and the course generation.
#include "tests/session/SessionTest.h"

using namespace session;
using namespace sample;

namespace {

// The folder "session" beside the test's executable: a module path of C:\b\tests\t.exe gives
// C:\b\tests\session. The cut takes the last slash of either kind.
QLXString PictureFolder()
{
    TCHAR a[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileName(nullptr, a, MAX_PATH);
    QLXString t(a, n);
    return t.substr(0, t.find_last_of(TEXT("\\/"))) + TEXT("\\session");
}

} // namespace

TEST_F(SessionTest, TheCourseExchangeDialogsThroughTheRealWindows)
{
    ASSERT_TRUE(Start());
    struct Row {
        const TCHAR* pMenu;
        const TCHAR* pTitle;
        const TCHAR* pPicture;
        const TCHAR* pFirstButton;  // pressed first (null: none)
        const TCHAR* pBox;          // the box it answers with
    } rows[] = {
        {TEXT("Task List as Articulation Curriculum"), TEXT("Convert LUM Course File to Articulation File"),
         TEXT("articulation_output"), TEXT("Convert"), TEXT("Select Output Folder")},
        {TEXT("Import Student Records from ISD Data File (CSV)"), TEXT("Import ISD Student File"),
         TEXT("import_students"), TEXT("Import"), TEXT("Please Select a Course, or Click CANCEL")},
        {TEXT("Generate Course Files from Import File"), TEXT("Generate Course Files"), TEXT("generate_course_files"),
         nullptr, nullptr},
    };
    // Every row goes to the same course again, so a menu command does not depend on what the row
    // before left selected.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.pMenu);
        ASSERT_NE(nullptr, Go(Course(kJones, kWelding)));
        Settle();
        pCommands->Menu(r.pMenu);
        HWND h = pProgram->Window(r.pTitle);
        ASSERT_NE(nullptr, h) << "no dialog " << QLXString(r.pTitle);
        pProgram->Idle();
        session::Picture(h, PictureFolder(), r.pPicture);
        if (r.pFirstButton != nullptr) {
            Click(ChildByText(h, r.pFirstButton));
            // The box has to be answered before the dialog is looked for again. Expect records a
            // failure when no such box comes but does not end the test, so the check on h below
            // still runs.
            Expect(r.pBox);
            // the dialog shows again
            h = pProgram->Window(r.pTitle, 3000);
            ASSERT_NE(nullptr, h) << "no dialog after the box";
        }
        // Without this the dialog would still be open at Settle, whose AnswerAll reports it as an
        // unexpected box.
        Click(ChildByText(h, TEXT("Cancel")));
        Settle();
    }
    Exit();
}
