// "LUMTRAK File Location": where a course file opened from outside the course
// folder should be kept once it is closed.  The modal result is the button's
// value: 0 leave it, 1 store it with the courses, 2 store it with the task
// lists; DontShowAgain() is the check box.
#pragma once

#include "framework/ui/QLXDlg.h"

class DlgFileLocation : public QLXDlg {
public:
    explicit DlgFileLocation(QLXWin* pOwner);
    void Init() override;
    bool DontShowAgain() const noexcept { return bDontShow; }

private:
    bool bDontShow = false;
};
