// The browser stand-in's controls, for the tests that drive its window
// (in the same process or from another one): a WM_COPYDATA message to the
// window with one of these codes in dwData and, where a text goes with it,
// the UTF-16 text (its terminating zero included) as the data.  Each
// control posts its events to the window's own queue, so they reach the
// program while it pumps messages.
//
// Settings, read from the environment at each call:
//   QLX_BROWSER_LOG   a file that gets one line per call and per event
//                     answer: "<browser number> <call> [<argument>]"
//   QLX_BROWSER_FAIL  "<call>=<HRESULT>[,...]" makes those calls fail
//                     ("create" fails the creation), e.g.
//                     "put_AddressBar=0x80004001"
#pragma once

enum QLXBrowserControl : unsigned {
    // The user clicks a link to the text's URL: BeforeNavigate2 and, unless
    // cancelled, NavigateComplete2, the page's own title and DocumentComplete.
    QLXBrowserClick = 1,
    // The user closes the window: it hides, then OnQuit.
    QLXBrowserClose = 2,
    // The page opens a new window at the text's URL: NewWindow2, NewWindow3.
    QLXBrowserNewWindow = 3,
    // The browser continues in a new process: NewProcess with a second
    // browser object, which sends every later event for this window.
    QLXBrowserNewProcess = 4,
    // The window goes hidden without quitting.
    QLXBrowserHide = 5,
};

// The window class of the stand-in's top-level windows.
#define QLX_BROWSER_WINDOW_CLASS L"QLXBrowserStandIn"
