// Driving the real LUMTRAKW.exe from a second process, as a person would:
// its windows found by title and class, the tree's nodes selected through
// tree-view messages, menu commands posted by id, buttons clicked, text
// typed into the focused control, message boxes read and answered, and
// pictures of the main window kept.  Nothing here reaches inside the
// program: every look and every action goes through window messages.
//
// Structures that a message carries (tree items, list texts, tab captions)
// live in memory allocated in the program's process (RemoteMemory).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <memory>
#include <vector>

#include "framework/core/QLXString.h"

class QLXTestValuesKept;

namespace session {

// Where the program keeps its settings (the data folder, the task lists).
extern const TCHAR* const kSettingsKey;

// The settings key's values while alive; the previous ones come back after,
// of the kind they were (the font size and window place are numbers).
class SettingsPointed {
public:
    SettingsPointed(const QLXString& tData, const QLXString& tTaskList);
    ~SettingsPointed();
    SettingsPointed(const SettingsPointed&) = delete;
    SettingsPointed& operator=(const SettingsPointed&) = delete;

private:
    std::unique_ptr<QLXTestValuesKept> pKept;
};

// A block of memory in another process, with the copies in and out.
class RemoteMemory {
public:
    RemoteMemory(HANDLE hProcess, size_t iSize);
    ~RemoteMemory();
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    void* At(size_t iOffset) const { return static_cast<BYTE*>(pRemote) + iOffset; }
    void Write(size_t iOffset, const void* p, size_t n) const;
    void Read(size_t iOffset, void* p, size_t n) const;
    QLXString Text(size_t iOffset, size_t iChars) const;

private:
    HANDLE hProc;
    void* pRemote = nullptr;
};

// A message box or dialog the program shows: its caption, its text (the
// static controls' texts, joined by new lines) and its buttons.
struct Box {
    HWND hWnd = nullptr;
    QLXString tCaption;
    QLXString tText;
    std::vector<QLXString> vButtons;
    QLXString tClass;
    bool bOtherThread = false;  // not of the main window's thread
    QLXString Describe() const;  // "caption": "text"
};

// One run of the program; ended when the object goes while it still runs.
class Program {
public:
    // Starts the executable with the arguments; its main window is the
    // visible top-level window whose title begins with pMainTitle.
    Program(const QLXString& tExe, const TCHAR* pMainTitle, const TCHAR* pArguments = TEXT(""));
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    HANDLE Process() const { return hProcess; }
    DWORD Id() const { return dwId; }
    // The main window, waiting for it up to iMs; null when none shows.
    HWND Main(DWORD iMs = 30000);
    // The exit code after up to iMs, or STILL_ACTIVE.
    DWORD Wait(DWORD iMs);
    void Kill();
    // True when the program waits for the user (WaitIdle on its main
    // window), waiting up to iMs for that; pSince as there.
    bool Idle(DWORD iMs = 10000, double* pSince = nullptr);

    // The visible top-level windows of the process but the main window
    // (boxes, dialogs, the splash), newest first as the system lists them.
    std::vector<HWND> Others() const;
    // One of them is a box or dialog: not a tool tip (one stays shown at the
    // pointer after a click) nor the splash.
    bool BoxShows() const;
    // A visible top-level window whose title begins with pPrefix, waiting up to iMs.
    HWND Window(const TCHAR* pPrefix, DWORD iMs = 10000) const;
    Box Read(HWND h) const;
    // A progress window (it has a progress bar): it goes by itself.
    bool IsProgress(HWND h) const;
    // A window that goes by itself: a progress window, or one that is gone
    // or hidden within iMs (a progress window read while its bar is not yet
    // made or already destroyed).
    bool IsPassing(HWND h, DWORD iMs = 1500) const;

private:
    HANDLE hProcess = nullptr;
    DWORD dwId = 0;
    // Why the program could not be started (0: it was).
    DWORD dwStartError = 0;
    HWND hMain = nullptr;
    DWORD dwMainThread = 0;
    QLXString tMainTitle;
};

// Helpers on windows of any process.
QLXString WindowText(HWND h);
QLXString ClassOf(HWND h);
// The window's class names the kind (case ignored): the program's controls
// are superclasses ("qlxedit" is an edit control, "qlxtabctrl" a tab control).
bool ClassIs(HWND h, const TCHAR* pKind);
// Visible children (all depths) of h whose class names pClass (null: any).
std::vector<HWND> Children(HWND h, const TCHAR* pClass = nullptr, bool bVisibleOnly = true);
// A visible child whose text is tText (the access-key marks and case ignored), or null.
HWND ChildByText(HWND hParent, const QLXString& tText, const TCHAR* pClass = nullptr);
// The shell's folder browser the program shows, known by its words above
// the folder tree: the browser and its tree once it shows (waited for about
// 10 s), both null when it does not.
struct FolderBrowser {
    HWND hWnd = nullptr;
    HWND hFolders = nullptr;
};
FolderBrowser FolderBrowserOf(const Program& rProgram, const QLXString& tWords);
// The labels a folder on drive Z: has in the folder browser's tree below the
// desktop ("/", then each name of its path); empty for a folder elsewhere.
std::vector<QLXString> FolderBrowserLabels(const QLXString& tPath);
// The visible control whose label (a static whose text is tLabel) stands to
// its left or above it, or else just after it on its line, closest first;
// pClass narrows the control's class.
HWND ControlByLabel(HWND hParent, const QLXString& tLabel, const TCHAR* pClass = TEXT("Edit"));
RECT RectOf(HWND h);

// Milliseconds on a steady clock, for timing a step from its input.
double NowMs();
// Waits up to iMs until the window's thread waits for input: it answers
// WM_NULL quickly a few times in a row and no visible window of its process
// has a part left to paint (an update region).  pSince (when given) takes
// the time, on NowMs's clock, of the first of those answers: when the work
// the last input started was done.  False when it never settles.
bool WaitIdle(HWND hWnd, DWORD iMs = 10000, double* pSince = nullptr);
// The visible windows of the process (top-level and children) that have an
// update region: something invalidated that was not painted yet.
std::vector<HWND> WithUpdateRegion(DWORD dwProcess);
// Is the window drawn whole?  Its rectangle is taken from the screen, the
// window redrawn whole (frame, background and every child), its thread
// waited for, and the rectangle taken again: the number of pixels that
// differ.  More than kUnpaintedPixels (a caret's worth, blinking between the
// two pictures) means some of it was not painted after the last change;
// -1 when the screen could not be read.
constexpr int kUnpaintedPixels = 300;
int UnpaintedPixels(HWND hWnd);

// Clicks a button: BN_CLICKED posted to its parent, as the control does.
void Click(HWND hButton);
// A mouse click at a screen point, and near the left of a window's middle
// line, through the input queue.
void MouseClickAt(int x, int y);
void MouseClick(HWND h);
// Gives the control the focus with a click (posted to it, so that no tool tip
// over it takes the click), selects its text and types tText as key strokes
// (each character a Unicode key event); returns once the field has taken them,
// with the time the click and the selection took, the time the keys took, and
// whether the field showed it took them all.  A field that does not take the
// focus gets no keys; an empty text leaves the old text selected.
struct Typed {
    bool bFocused = false;
    DWORD dwFocusMs = 0;
    DWORD dwKeysMs = 0;
    bool bHomed = false;
};
Typed Type(HWND hProgramMain, HWND hControl, const QLXString& tText);
// Key strokes into whichever control has the focus (virtual keys).
void Keys(const std::vector<WORD>& vKeys);
// Posts WM_COMMAND with the id to the window.
void Command(HWND hMain, UINT uId);

// The main window's tree.
class Tree {
public:
    Tree(const Program& rProgram, HWND hTree);
    HWND Handle() const { return hTree; }
    HTREEITEM Root(DWORD iMs = 10000) const;
    QLXString Label(HTREEITEM h) const;
    // The node's children button is shown (the item says it has children).
    bool HasButton(HTREEITEM h) const;
    // The node's label is drawn bold.
    bool Bold(HTREEITEM h) const;
    std::vector<HTREEITEM> ChildrenOf(HTREEITEM h) const;
    // The child of h labelled tLabel, waiting up to iMs for the tree to fill it.
    HTREEITEM Child(HTREEITEM h, const QLXString& tLabel, DWORD iMs = 10000) const;
    // The node reached from the root through the labels, each selected on the
    // way (a node fills its children when selected); null when one is missing.
    HTREEITEM Open(const std::vector<QLXString>& vPath) const;
    void Select(HTREEITEM h) const;
    HTREEITEM Selected() const;
    HTREEITEM Parent(HTREEITEM h) const;
    void Expand(HTREEITEM h, bool bExpand = true) const;

private:
    HANDLE hProc;
    HWND hTree;
    std::unique_ptr<RemoteMemory> pMemory;
};

// The main window's commands: the menu items by their status-bar help text
// (the program shows an item's help while the menu selects it; every id is
// asked once), and the toolbar's buttons by their captions.
class Commands {
public:
    // pKnown: the commands of an earlier run of the same program, whose
    // menu ids are taken over instead of asked again.
    Commands(const Program& rProgram, HWND hMain, const Commands* pKnown = nullptr);
    // The id of the menu item whose help text is tHelp; 0 when none.
    UINT MenuId(const QLXString& tHelp) const;
    void Menu(const QLXString& tHelp) const;
    // Posts the toolbar button's command as the toolbar does; false when the
    // button is missing or greyed.
    bool ToolBar(const QLXString& tCaption) const;
    bool ToolBarEnabled(const QLXString& tCaption) const;
    // Waits up to iMs until the main window has taken every message posted
    // to it so far (and so ran the commands posted): a menu item's help
    // posted after them shows in the status bar.  False when it does not.
    bool Taken(DWORD iMs = 30000) const;

private:
    HWND hMain;
    HWND hStatus = nullptr;
    HWND hToolBar = nullptr;
    std::map<QLXString, UINT> mMenu;
    std::map<QLXString, int> mButtons;
};

// The toolbar's buttons: their command ids by their captions.
std::map<QLXString, int> ToolBarButtons(const Program& rProgram, HWND hToolBar);

// The texts of a list view (rows by columns) and its column count.
struct ListTexts {
    int iColumns = 0;
    std::vector<QLXString> vHeaders;
    std::vector<std::vector<QLXString>> vRows;
};
ListTexts ReadList(const Program& rProgram, HWND hList, int iMaxRows = 50);
// The captions of a tab control's tabs, and the selected one.
std::vector<QLXString> TabCaptions(const Program& rProgram, HWND hTab, int* pSelected = nullptr);
// Clicks the tab captioned tCaption and waits until it is selected or a box
// shows; false when the control has none.
bool ClickTab(const Program& rProgram, HWND hTab, const QLXString& tCaption);
// Where the tab strip draws each of its tabs, in screen pixels, in tab order.
std::vector<RECT> TabRects(const Program& rProgram, HWND hTab);

// A picture of the window as the screen shows it (a bitmap, and a PNG beside
// it when ImageMagick is there).
void Picture(HWND h, const QLXString& tFolder, const QLXString& tName);

// Chooses a menu item with the keyboard: Alt with the first of vOpen's
// access keys opens that menu of the bar, the others open the submenus on
// the way, the arrow keys walk to the item whose status-bar help is tHelp
// and Enter chooses it (a greyed item takes the Enter and runs nothing).
// False, the menus closed, when no item of the last menu has that help.
bool MenuKeys(HWND hMain, const std::vector<WORD>& vOpen, const QLXString& tHelp);

// Opens a menu with the keys as MenuKeys does (an arrow key among vOpen walks
// the menu bar) and leaves it open: its window (the class of menus), or null
// when none shows.  Wine keeps menus per process, so what the menu shows is
// read from the screen.
HWND MenuOpen(const Program& rProgram, HWND hMain, const std::vector<WORD>& vOpen);
// The colours of the screen's pixels inside r, with how many pixels each.
std::map<COLORREF, int> ScreenColours(const RECT& r);

} // namespace session
