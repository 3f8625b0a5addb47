// The main programs' parts go in at the program entry, all in one place, and
// the start-up refuses to go on with any slot left empty: nothing is
// installed during static initialisation (the libraries of both programs are
// linked here, and before the wiring every slot is empty), every slot is
// filled after it, and emptying any one of them makes the check fail with
// its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "editions/LUMTRAKWiring.h"
#include "framework/core/QLXError.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgPages.h"
#include "shell/mainwindow/DlgSplash.h"
#include "shell/services/LUMTRAKMainHooks.h"

namespace {

bool Names(const std::vector<QLXString>& v, const QLXString& t)
{
    return std::find(v.begin(), v.end(), t) != v.end();
}

// The check's message, empty when it passed.
QLXString CheckMessage()
{
    try {
        LUMTRAKWiringCheck();
    } catch (QLXFatalError* pError) {
        QLXString t = pError->Message();
        QLXErrorEnd(pError);
        return t;
    }
    return QLXString();
}

} // namespace

TEST(Wiring, NothingBeforeTheEntryEverySlotAfterItAndAnEmptiedSlotFailsByName)
{
    // Before the entry's wiring: the static objects of every library ran, and
    // no maker, page, seam or hook of a part is installed.
    const std::vector<QLXString> vBefore = LUMTRAKWiringMissing();
    EXPECT_TRUE(Names(vBefore, TEXT("undo maker LUMUndoCourse")));
    EXPECT_TRUE(Names(vBefore, TEXT("undo maker LUMUndoMove")));
    EXPECT_TRUE(Names(vBefore, TEXT("page DlgYearEdit")));
    EXPECT_TRUE(Names(vBefore, TEXT("import seam pMoveStudents")));
    EXPECT_TRUE(Names(vBefore, TEXT("main routine hook f7Init")));
    const QLXString tAbout = QLXString(TEXT("command ")) + DlgCommandCaption(DlgCommand::About);
    EXPECT_TRUE(Names(vBefore, tAbout));
    EXPECT_FALSE(CheckMessage().empty());

    LUMTRAKWire();
    const std::vector<QLXString> vAfter = LUMTRAKWiringMissing();
    EXPECT_TRUE(vAfter.empty()) << (vAfter.empty() ? "" : testing::PrintToString(vAfter));
    EXPECT_EQ(QLXString(), CheckMessage());
    EXPECT_EQ(&menuAbout, DlgCommandHandler(DlgCommand::About)) << "Help > About is installed with the parts";

    // Each kind of slot, emptied and put back: the check names it.
    struct Case {
        const TCHAR* pMissing;
        std::function<std::function<void()>()> fEmpty; // empties the slot, answers how to put it back
    };
    const Case vCases[] = {
        {TEXT("undo maker LUMUndoCourse"),
         [] {
             auto p = LUMUndoCourseFactory::Set(nullptr);
             return std::function<void()>([p] { LUMUndoCourseFactory::Set(p); });
         }},
        {TEXT("undo maker LUMUndoAssess"),
         [] {
             auto p = LUMUndoAssessFactory::Set(nullptr);
             return std::function<void()>([p] { LUMUndoAssessFactory::Set(p); });
         }},
        {TEXT("page DlgPrint"),
         [] {
             auto p = DlgPageFactorySet(pgDlgPrint, nullptr);
             return std::function<void()>([p] { DlgPageFactorySet(pgDlgPrint, p); });
         }},
        {TEXT("import seam pTasksWeb"),
         [] {
             const DlgImportSeams tBefore = DlgImportSeamsGet();
             DlgImportSeams t = tBefore;
             t.pTasksWeb = nullptr;
             DlgImportSeamsSet(t);
             return std::function<void()>([tBefore] { DlgImportSeamsSet(tBefore); });
         }},
        {TEXT("main routine hook fExecuteCrossWalk"),
         [] {
             const LUMTRAKMainHooks tBefore = lumtrakMainHooks();
             lumtrakMainHooksReset();
             return std::function<void()>([tBefore] { lumtrakMainHooks() = tBefore; });
         }},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.pMissing);
        const std::function<void()> fRestore = c.fEmpty();
        EXPECT_TRUE(Names(LUMTRAKWiringMissing(), c.pMissing));
        const QLXString t = CheckMessage();
        EXPECT_EQ(0u, t.find(TEXT("Not installed at start-up: "))) << testing::PrintToString(t);
        EXPECT_NE(QLXString::npos, t.find(c.pMissing));
        fRestore();
        EXPECT_TRUE(LUMTRAKWiringMissing().empty());
    }
    // A command's entry emptied: named by its caption.
    const DlgCommandFn pWeb = DlgCommandSeamSet(DlgCommand::ImportGapCrossWalkWeb, nullptr);
    const QLXString tCommand = QLXString(TEXT("command ")) + DlgCommandCaption(DlgCommand::ImportGapCrossWalkWeb);
    EXPECT_TRUE(Names(LUMTRAKWiringMissing(), tCommand));
    EXPECT_NE(QLXString::npos, CheckMessage().find(tCommand));
    DlgCommandSeamSet(DlgCommand::ImportGapCrossWalkWeb, pWeb);
    EXPECT_EQ(QLXString(), CheckMessage());
}
