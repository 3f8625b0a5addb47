// A look around, printed: every node of the sample with the panes it shows.
// Disabled: run by hand with --gtest_also_run_disabled_tests when a new
// table row needs the program's own names.
#include "tests/session/SessionTest.h"

using namespace session;

TEST_F(SessionTest, DISABLED_PrintsEveryNodeAndItsPanes)
{
    ASSERT_TRUE(Start());
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM h, int iDepth) {
        pTree->Select(h);
        pProgram->Idle();
        const QLXString tLabel = pTree->Label(h);
        std::wstring tPad(static_cast<size_t>(iDepth) * 2, L' ');
        std::wcout << tPad << tLabel << (pTree->HasButton(h) ? L" [+]" : L"") << L"  =>  " << ShownPanes()
                   << std::endl;
        for (HWND b : pProgram->Others())
            std::wcout << tPad << L"  BOX " << pProgram->Read(b).Describe() << std::endl;
        AnswerAll();
        if (iDepth < 6)
            for (HTREEITEM c : pTree->ChildrenOf(h))
                walk(c, iDepth + 1);
    };
    walk(pTree->Root(), 0);
}
