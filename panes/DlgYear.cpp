/*
 * Shows year and instructor nodes in panes, and commits an edit when its pane is left. In the edit
 * panes, Enable(true) copies the node into character buffers, and Enable(false) reads the fields
 * back, moves the folder on disk, updates the node's paths and pushes an undo record.
 * Enable(false) does not check the text itself, so Invalid has to run before it, while bLoaded is
 * still set. The panes for new nodes change nothing on disk here: they check the typed text and
 * remember the placeholder node for the add button that Init gives them.
 */
#include "panes/DlgYear.h"

#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "model/LUMTRAKConfiguration.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavYear.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoEdit.h"

// The length is tested before the digits, so the loop stays inside the text. "2002" and "2099"
// pass, "2100" fails the range and "02005" fails the length.
bool DlgYearLegal(const TCHAR* p) noexcept
{
    if (p == nullptr || _tcslen(p) != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (p[i] < TEXT('0') || p[i] > TEXT('9'))
            return false;
    const long n = _tcstol(p, nullptr, 10);
    return n >= 2002 && n <= 2099;
}

namespace {

// N is deduced from the array, so t must be a real array and not a pointer. Longer text is cut: a
// five-character buffer keeps "2024" of "20245". Null is copied as empty text.
template <size_t N>
void Copy(TCHAR (&t)[N], const TCHAR* p) noexcept
{
    _tcsncpy(t, p != nullptr ? p : TEXT(""), N - 1);
    // _tcsncpy writes no terminator when the source fills all N - 1 places.
    t[N - 1] = 0;
}

// Swaps the last part of a path: a path ending in 2023 and the name "2024" give the same parent
// folder with 2024 at its end.
QLXString Sibling(const QLXString& tPath, const TCHAR* pName)
{
    return QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(tPath.c_str()).c_str(), pName);
}

} // namespace

// Year ---------------------------------------------------------------------

DlgYearEdit::DlgYearEdit(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgYearEdit")) {}

std::vector<TabControlItem::Spec> DlgYearEdit::Tabs() const
{
    return {{TEXT("Edit Year"), pmDefault, true}};
}

void DlgYearEdit::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    pSubDirField = Row(iRow, iColumn, 1, TEXT("Sub-Dir: "),
                       new QLXDlgStringDO(tSubDir, 261, iFieldChars, 1, TEXT("Sub-Directory Where Courses are Stored")));
    // The length 5 is the size of tYear: four digits and the terminator. Change both together.
    FocusItemSet(Row(iRow, iColumn, 1, TEXT("Year: "), new QLXDlgString(tYear, 5, 5, 1, TEXT("First Year of Academic Year"))));
}

// Showing loads the buffers from the node; hiding commits them. A node of another kind arrives as
// null and is a fatal error in both directions.
void DlgYearEdit::Enable(bool bEnable, LUMNavPtr p)
{
    LUMNavYear* pYear = p;
    if (pYear == nullptr)
        throw new QLXFatalError(TEXT("DlgYearEdit::Enable()"), TEXT("pLUMNavYear==NULL"));
    if (bEnable) {
        Copy(tSubDir, pYear->Path().c_str());
        Copy(tYear, pYear->FileNameYear().c_str());
        Show(p);
        return;
    }
    // Nothing was loaded since the last commit, so the buffers must not be written back to the
    // node.
    if (!bLoaded) {
        Hide();
        return;
    }
    // Cleared before anything can throw, so that after a failed move another hide does not try the
    // same rename again.
    bLoaded = false;
    FieldsStore();
    const QLXString tOld = pYear->FileNameYear();
    // Without a new year the folder stays where it is and no undo record is made. Case is ignored
    // in the comparison.
    if (_tcsicmp(tYear, tOld.c_str()) != 0) {
        // The record is made before the move and pushed only once the folder moved.
        auto* pRecord = new LUMUndoEdit(pYear);
        const QLXString tTarget = Sibling(pYear->Path(), tYear);
        try {
            // The target comes first and the present path second.
            QLXWinFile::Move(tTarget.c_str(), pYear->Path().c_str());
        } catch (...) {
            // The record was not pushed yet, so it still belongs to this method. The buffer gets
            // the old year back, because the folder kept its name.
            delete pRecord;
            Copy(tYear, tOld.c_str());
            Hide();
            throw;
        }
        // The node takes the new path once the folder is there, and the instructors below it
        // follow, since their folders moved along with it.
        pYear->PathSet(tTarget.c_str());
        pYear->InstructorPathsUpdate();
        UndoSink()->UndoPush(pRecord);
    }
    pYear->ItemUpdate();
    Hide();
}

// True means the text was refused and the message already shown. A node of another type, or a pane
// that holds no loaded text, has nothing to refuse.
bool DlgYearEdit::Invalid(LUMNavItem* pNode)
{
    if (pNode == nullptr || pNode->SelectionType() != selLUMNavYear || !bLoaded)
        return false;
    LUMNavYear* pYear = pNode->NavPtr();
    const QLXString tOld = pYear->FileNameYear();
    bool bRefused = false;
    if (!DlgYearLegal(tYear)) {
        Error(TEXT("Bad Year: %s"), tYear);
        // An unchanged year skips the existence test below, because its own folder is there
        // already and would be reported as a clash.
        bRefused = true;
    } else if (_tcsicmp(tYear, tOld.c_str()) != 0) {
        const QLXString tPath = QLXWinFile::PathSplice(lumtrakPathToFiles(), tYear);
        if (QLXWinFile::Exists(tPath.c_str())) {
            Error(TEXT("Sub-Directory Already Exists: %s"), tPath.c_str());
            bRefused = true;
        }
    }
    // A refusal puts the node's present year into the buffer, and FieldsLoad brings it to the
    // field, so the pane is left with a value that matches the node.
    if (bRefused) {
        Copy(tYear, tOld.c_str());
        FieldsLoad();
    }
    return bRefused;
}

DlgYearNew::DlgYearNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgYearNew")) {}

std::vector<TabControlItem::Spec> DlgYearNew::Tabs() const
{
    return {{TEXT("New Year"), pmDefault, true}};
}

void DlgYearNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    FocusItemSet(Row(iRow, iColumn, 1, TEXT("Year: "), new QLXDlgString(tYear, 5, 5, 1, TEXT("First Year of Academic Year"))));
    // The add button gets this pane, through which it can reach Year(), Placeholder() and
    // Validate().
    Row(iRow, iColumn, 1, nullptr, new YearNewAdd(this));
}

void DlgYearNew::Enable(bool bEnable, LUMNavPtr p)
{
    // Set on hiding as well as on showing, so Placeholder() gives the node of the latest call.
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
}

// True means refused. The typed text is left as it is, unlike in DlgYearEdit::Invalid, so the user
// can correct it.
bool DlgYearNew::Validate()
{
    if (!DlgYearLegal(tYear)) {
        Error(TEXT("Bad Year Number: %s"), tYear);
        return true;
    }
    const QLXString tPath = QLXWinFile::PathSplice(lumtrakPathToFiles(), tYear);
    if (QLXWinFile::Exists(tPath.c_str())) {
        Error(TEXT("Year Sub-Directory Already Exists: %s"), tPath.c_str());
        return true;
    }
    return false;
}

void DlgYearNew::Clear()
{
    tYear[0] = 0;
}

// Instructor ---------------------------------------------------------------

DlgInstructorEdit::DlgInstructorEdit(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgInstructorEdit")) {}

std::vector<TabControlItem::Spec> DlgInstructorEdit::Tabs() const
{
    return {{TEXT("Edit Instructor"), pmDefault, true}};
}

void DlgInstructorEdit::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                             int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    pSubDirField = Row(iRow, iColumn, 1, TEXT("Sub-Dir: "),
                       new QLXDlgStringDO(tSubDir, 261, iFieldChars, 1, TEXT("Sub-Directory Where Courses are Stored")));
    Row(iRow, iColumn, 1, TEXT("Folder: "), new QLXDlgString(tFolder, 521, iFieldChars, 1, TEXT("Instructor Folder")));
    FocusItemSet(Row(iRow, iColumn, 1, TEXT("Instructor: "),
                     new QLXDlgString(tName, 128, iFieldChars, 1, TEXT("Instructor Name"))));
}

// Same load and commit cycle as DlgYearEdit::Enable, but with two independent values: a new folder
// moves files, while a new name touches just the instructor list.
void DlgInstructorEdit::Enable(bool bEnable, LUMNavPtr p)
{
    LUMNavInstructor* pInstructor = p;
    if (pInstructor == nullptr)
        throw new QLXFatalError(TEXT("DlgInstructorEdit::Enable()"), TEXT("pLUMNavInstructor==NULL"));
    if (bEnable) {
        Copy(tSubDir, pInstructor->Path().c_str());
        Copy(tFolder, pInstructor->Folder().c_str());
        Copy(tName, pInstructor->Name());
        Show(p);
        return;
    }
    if (!bLoaded) {
        Hide();
        return;
    }
    bLoaded = false;
    FieldsStore();
    const bool bChanged = _tcscmp(tName, pInstructor->Name()) != 0 || _tcscmp(tFolder, pInstructor->Folder().c_str()) != 0;
    // Made while the node still holds its old values. It stays null when neither text differs, and
    // then nothing is pushed.
    LUMUndoEdit* pRecord = bChanged ? new LUMUndoEdit(pInstructor) : nullptr;
    bool bWrite = false;
    try {
        if (_tcsicmp(tFolder, pInstructor->Folder().c_str()) != 0) {
            const QLXString tTarget = Sibling(pInstructor->Path(), tFolder);
            QLXWinFile::Move(tTarget.c_str(), pInstructor->Path().c_str());
            // The paths change after the move succeeded, first the instructor's own and then those
            // of the courses below it.
            pInstructor->PathToFilesSet(tTarget.c_str());
            pInstructor->CoursePathsUpdate();
            bWrite = true;
        }
    } catch (...) {
        // Deleting is harmless when no record was made. Name and list are still untouched at this
        // point, because the move comes first.
        delete pRecord;
        Hide();
        throw;
    }
    if (_tcsicmp(tName, pInstructor->Name()) != 0) {
        pInstructor->NameSet(tName);
        bWrite = true;
    }
    // One save covers both changes: "Bio" renamed to "Biology" together with a new name moves one
    // folder, writes the list once and pushes one record.
    if (bWrite)
        pInstructor->InstructorList()->Save();
    if (pRecord != nullptr)
        UndoSink()->UndoPush(pRecord);
    pInstructor->ItemUpdate();
    Hide();
}

// Reports the first problem found and restores just the field that caused it; the other keeps what
// the user typed. The last branch is the accepted case.
bool DlgInstructorEdit::Invalid(LUMNavItem* pNode)
{
    if (pNode == nullptr || pNode->SelectionType() != selLUMNavInstructor || !bLoaded)
        return false;
    LUMNavInstructor* pInstructor = pNode->NavPtr();
    if (tName[0] == 0) {
        // The message comes before the copy in each branch, since the copy overwrites the rejected
        // text it shows.
        Error(TEXT("Bad Instructor: %s"), tName);
        Copy(tName, pInstructor->Name());
    } else if (tFolder[0] == 0 || !QLXWinFile::IsLegalFileName(tFolder)) {
        Error(TEXT("Bad Folder: %s"), tFolder);
        Copy(tFolder, pInstructor->Folder().c_str());
    } else if (_tcsicmp(tFolder, pInstructor->Folder().c_str()) != 0 &&
               QLXWinFile::Exists(QLXWinFile::PathSplice(pInstructor->InstructorList()->Path().c_str(), tFolder).c_str())) {
        Error(TEXT("Sub-Directory Already Exists: %s"),
              QLXWinFile::PathSplice(pInstructor->InstructorList()->Path().c_str(), tFolder).c_str());
        Copy(tFolder, pInstructor->Folder().c_str());
    } else {
        return false;
    }
    FieldsLoad();
    return true;
}

DlgInstructorNew::DlgInstructorNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgInstructorNew")) {}

std::vector<TabControlItem::Spec> DlgInstructorNew::Tabs() const
{
    return {{TEXT("New Instructor"), pmDefault, true}};
}

void DlgInstructorNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                            int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    Row(iRow, iColumn, 1, TEXT("Folder: "), new QLXDlgString(tFolder, 521, iFieldChars, 1, TEXT("Instructor Folder")));
    FocusItemSet(Row(iRow, iColumn, 1, TEXT("Instructor: "),
                     new QLXDlgString(tName, 128, iFieldChars, 1, TEXT("Instructor Name"))));
    Row(iRow, iColumn, 1, nullptr, new InstructorNewAdd(this));
}

void DlgInstructorNew::Enable(bool bEnable, LUMNavPtr p)
{
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
}

// True means refused, as in DlgYearNew::Validate. The name and folder are checked first, as the
// clash test needs a usable folder name.
bool DlgInstructorNew::Validate()
{
    if (tName[0] == 0) {
        Error(TEXT("Bad Instructor Name: %s"), tName);
        return true;
    }
    if (tFolder[0] == 0 || !QLXWinFile::IsLegalFileName(tFolder)) {
        Error(TEXT("Bad Instructor Folder: %s"), tFolder);
        return true;
    }
    // The placeholder leads to the list whose path the new folder will lie in, so Enable must have
    // supplied one before this point.
    if (pPlaceholder == nullptr)
        throw new QLXFatalError(TEXT("DlgInstructorNew::Validate()"), TEXT("pLUMNavInstructorNew==NULL"));
    const QLXString tPath = QLXWinFile::PathSplice(pPlaceholder->InstructorList()->Path().c_str(), tFolder);
    if (QLXWinFile::Exists(tPath.c_str())) {
        Error(TEXT("Instructor Sub-Directory Already Exists: %s"), tPath.c_str());
        return true;
    }
    return false;
}

// Empties the buffers alone; the placeholder stays.
void DlgInstructorNew::Clear()
{
    tFolder[0] = 0;
    tName[0] = 0;
}
