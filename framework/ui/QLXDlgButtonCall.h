// A push button whose clicks go to a callback member instead of a subclass
// of its own: new buttons and menu-like commands hand their work over as a
// function that receives one argument struct saying what happened.
//     auto* p = new QLXDlgButtonCall(TEXT("Find"), [](const QLXDlgButtonClick& r) { ... });
// A button without a callback does nothing when clicked.
#pragma once

#include <functional>

#include "framework/ui/QLXDlgButton.h"

class QLXDlgButtonCall;

// What a click is about.
struct QLXDlgButtonClick {
    QLXDlgButtonCall& rButton; // the button clicked
    bool bDouble;              // a double click
};

class QLXDlgButtonCall : public QLXDlgButton {
public:
    using Callback = std::function<void(const QLXDlgButtonClick& rClick)>;

    QLXDlgButtonCall(const TCHAR* pCaption, Callback fOnClick, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);

    void Click() override;
    void ClickDouble() override;

    // Called for every click and double click; may be replaced at any time.
    Callback fOnClick;
};
