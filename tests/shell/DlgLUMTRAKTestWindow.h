// What the main window's tests share: the settings sandbox and the test data
// folder for each test, and the nodes of that folder the tests walk to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nav/LUMNavItem.h"
#include "nav/LUMNavTreeView.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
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

// A second process of the test executable running the named child (such as
// "HoldCourse": a course's lock held elsewhere) until this object goes.
class Holder {
public:
    Holder(const char* pChild, std::vector<std::string> vArgs)
        : tEvent(QLXTestUniqueName(TEXT("Hold"))), held(tEvent + TEXT(".held")), release(tEvent + TEXT(".release"))
    {
        vArgs.push_back(QLXTestNarrow(tEvent));
        pProcess = std::make_unique<QLXTestChild>(pChild, vArgs);
        bHeld = held.Wait(20000);
    }
    ~Holder()
    {
        release.Set();
        pProcess->Wait(20000);
    }
    bool Held() const { return bHeld; }

private:
    QLXString tEvent;
    QLXTestEvent held;
    QLXTestEvent release;
    std::unique_ptr<QLXTestChild> pProcess;
    bool bHeld = false;
};

} // namespace dlgshelltest
