// What the main window's tests share: for each test a settings sandbox, the
// test data folder of the tree's tests and the main dialog's once-flags
// cleared.
#pragma once

#include <memory>

#include "shell/dlg/DlgLUMTRAK.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"

namespace dlgtest {

class MainDialogTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<lumnavtest::DataFolder>();
        DlgLUMTRAK::OnceFlagsReset();
    }
    void TearDown() override
    {
        pData.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<lumnavtest::DataFolder> pData;
};

} // namespace dlgtest
