// A course saved and the program killed at once: started again, the program
// shows what was saved.  Short, so that it can be run many times over on a
// busy machine (--gtest_repeat).
#include "tests/session/SessionTest.h"

using namespace session;
using namespace sample;

TEST_F(SessionTest, WhatSaveWroteOutlivesAKillAndAStartAgain)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Ann Lee")})));
    ChooseTab(TEXT("Edit Student"));
    HWND hName = Field(TEXT("Name: "));
    ASSERT_NE(nullptr, hName);
    Type(hMain, hName, TEXT("Lee, Ann"));
    ASSERT_TRUE(pCommands->ToolBar(TEXT("Save")));
    Settle();
    CourseSaved(TEXT("jones"), TEXT("10101.lum"));
    pProgram->Kill();
    ASSERT_EQ(99u, pProgram->Wait(30000)) << "the program outlives its kill";
    SettingsStayOurs();
    ASSERT_TRUE(Start());
    EXPECT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Students"), TEXT("Lee, Ann")})));
    Exit();
}
