// The cross-instructor find window: a student looked up by name in every
// course of the year.  Only its frame is here so far: the title, the search
// record and a Close button; its fields, search and result list come with
// the data-warehouse features.
#pragma once

#include <vector>

#include "framework/ui/QLXDlg.h"
#include "model/LUMTRAKStudent.h"

class QLXDlgButton;

class DlgFind : public QLXDlg {
public:
    DlgFind();
    ~DlgFind() override;

    void Init() override;
    // Enables or disables the find window's controls (a course is changing).
    void Enable(bool bEnable);
    // Shows the search fields again.
    void Refresh();

    const LUMTRAKStudent::Data& Search() const noexcept { return tSearch; }

private:
    LUMTRAKStudent::Data tSearch{};
    std::vector<LUMTRAKStudentRef> vStudentRef;
    std::vector<QLXString> vInstructors;
    QLXDlgButton* pSearch = nullptr;
    QLXDlgButton* pClose = nullptr;
};
