// What the main window's tests share: the settings sandbox and the test data
// folder for each test, and the nodes of that folder the tests walk to.
#pragma once

#include <memory>

#include "nav/LUMNavItem.h"
#include "nav/LUMNavTreeView.h"
#include "shell/dlg/DlgLUMTRAK.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"

namespace dlgshelltest {

class MainWindowFixture : public qlxui::UiTest {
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

    static LUMNavItem* Child(LUMNavItem* pParent, const TCHAR* pLabel)
    {
        LUMNavItem* p = pParent != nullptr ? lumnavtest::TestWindow::ChildNamed(pParent, pLabel) : nullptr;
        EXPECT_NE(p, nullptr) << QLXTestNarrow(pLabel);
        return p;
    }
    LUMNavItem* Year(DlgLUMTRAK& r) { return Child(r.NavTree()->Root(), TEXT("2007-2008")); }
    LUMNavItem* Jones(DlgLUMTRAK& r) { return Child(Year(r), TEXT("Mary Jones")); }
    LUMNavItem* Welding(DlgLUMTRAK& r) { return Child(Jones(r), TEXT("Welding I, AM - W1")); }
    QLXString WeldingFile() const { return *pData / TEXT("2007\\jones\\10101.lum"); }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<lumnavtest::DataFolder> pData;
};

} // namespace dlgshelltest
