/*
 * Writes a copy of a course whose task-list entries carry new types, working on a clone
 * throughout. The menu command commits the pane and passes the current course to
 * lumtrakArticulationExport, which checks the topic layout, picks the first entry to re-type and
 * repeats the output dialog until a folder is usable or the user cancels. LUMToArtTrans then takes
 * each entry from flags to a code, from that code to another by the transform table, and back to
 * flags through kFlags. The process's current folder is put back when the export or the folder
 * browsing ends.
 */
#include "exchange/courses/LUMArticulation.h"

#include <cstdio>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileText.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgImportSteps.h"

namespace {

const TCHAR kConvert[] = TEXT("LUMToArtTrans::Convert()");

// The process's current folder, put back at the end of the scope; failures
// to change it are ignored.
class CurrentFolderKeep {
public:
    CurrentFolderKeep()
    {
        TCHAR a[MAX_PATH + 1] = {};
        const DWORD n = ::GetCurrentDirectory(static_cast<DWORD>(QLXCount(a)), a);
        // On success the result is the length without the terminator; for a buffer that is too
        // small it is the size needed. Only a complete path is kept, otherwise tBefore stays empty
        // and the destructor leaves the folder alone.
        if (n > 0 && n < QLXCount(a))
            tBefore = a;
    }
    ~CurrentFolderKeep()
    {
        if (!tBefore.empty())
            ::SetCurrentDirectory(tBefore.c_str());
    }
    CurrentFolderKeep(const CurrentFolderKeep&) = delete;
    CurrentFolderKeep& operator=(const CurrentFolderKeep&) = delete;

private:
    QLXString tBefore;
};

struct EntryFlags {
    const TCHAR* pCode;
    uint8_t bIsCategory;
    uint8_t bHeading;
    uint8_t bNoChildren;
};

// The reverse of LUMToArtTrans::Code: the flags that give an entry each code. T and TP differ from
// each other only in bNoChildren, and so do KS and PE. A code missing here makes Convert fail,
// even if the transform table names it.
const EntryFlags kFlags[] = {
    {TEXT("T"), 1, 1, 1}, {TEXT("TP"), 1, 1, 0}, {TEXT("KS"), 0, 1, 1}, {TEXT("PE"), 0, 1, 0}, {TEXT("MC"), 0, 0, 0},
};

// The path as the file system names it, for comparing two names of one file.
QLXString Canonical(const QLXString& tPath)
{
    // Works in stages and returns the last form reached: if a later stage throws, the error is
    // logged and the comparison goes on with what t holds. The long name is asked for only when
    // the file exists, so a path not yet written stays at its full form.
    QLXString t = tPath;
    try {
        t = QLXWinFile::GetFullPathNameEx(t.c_str());
        if (QLXWinFile::Exists(t.c_str()))
            t = QLXWinFile::GetLongPathNameEx(t.c_str());
    } catch (QLXError* e) {
        QLXErrorLogQuiet(e);
    }
    return t;
}

class ArticulationBrowse : public QLXDlgButton {
public:
    explicit ArticulationBrowse(DlgArticulationOutput* pOwner)
        : QLXDlgButton(TEXT("Browse for Output Folder")), pOutput(pOwner)
    {
    }
    void Click() override { pOutput->Browse(); }

private:
    DlgArticulationOutput* pOutput;
};

} // namespace

LUMToArtTrans::LUMToArtTrans(LUMTRAKCourse& rCourseIn, const TCHAR* pDefinitions, unsigned iFirstEntryIn)
    : rCourse(rCourseIn), tDefinitions(pDefinitions != nullptr ? pDefinitions : TEXT("")), iFirstEntry(iFirstEntryIn)
{
    TransInit(pDefinitions);
}

LUMToArtTrans::~LUMToArtTrans() = default;

// Fills the table anew. Without a definitions file, topics of both kinds (T and TP) become KS and
// the other three codes keep their type.
void LUMToArtTrans::TransInit(const TCHAR* pDefinitions)
{
    mTransform.clear();
    if (pDefinitions == nullptr || pDefinitions[0] == 0) {
        mTransform[TEXT("T")] = TEXT("KS");
        mTransform[TEXT("TP")] = TEXT("KS");
        mTransform[TEXT("KS")] = TEXT("KS");
        mTransform[TEXT("PE")] = TEXT("PE");
        mTransform[TEXT("MC")] = TEXT("MC");
        return;
    }
    QLXWinFileText file;
    file.Open(pDefinitions, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    file.ByteOrderMarkFind();
    for (;;) {
        TCHAR aLine[128] = {};
        bool bEof = false;
        file.ReadLine(aLine, QLXCount(aLine), bEof);
        // A last line without a line break arrives together with the end mark, so the loop stops
        // here only if that line is empty; otherwise the line is used first and the test after it
        // ends the loop.
        if (bEof && aLine[0] == 0)
            break;
        TCHAR aFrom[128] = {};
        TCHAR aTo[128] = {};
        // "TP,KS" gives aFrom "TP" and aTo "KS". Blanks before the comma stay part of the key,
        // while the second text ends at white space. An empty line before the end is a syntax
        // error too; its negative result is shown as 0. A repeated code takes its last definition.
        const int n = _stscanf(aLine, TEXT("%127[^,],%127s"), aFrom, aTo);
        if (n != 2)
            throw new QLXFatalError(TEXT("LUMToArtTrans::TransInit()"),
                                    TEXT("Bad Syntax for Transform Definitions: '%s',%d"), aLine, n < 0 ? 0 : n);
        mTransform[aFrom] = aTo;
        if (bEof)
            break;
    }
}

QLXString LUMToArtTrans::Transform(const QLXString& tCode) const
{
    auto it = mTransform.find(tCode);
    return it != mTransform.end() ? it->second : QLXString();
}

const TCHAR* LUMToArtTrans::Code(const LUMTRAKTask& rTask) noexcept
{
    // The category test must come first: T and TP entries carry the heading flag as well in
    // kFlags, and would otherwise be taken for KS or PE.
    if (rTask.IsCategory())
        return rTask.NoChildren() ? TEXT("T") : TEXT("TP");
    if (rTask.IsHeading())
        return rTask.NoChildren() ? TEXT("KS") : TEXT("PE");
    return TEXT("MC");
}

void LUMToArtTrans::Convert(const QLXString& tOutput)
{
    // The clone is pruned and deleted on every way out, including the throws below, so a failed
    // conversion saves nothing and leaves no copy behind.
    auto fRelease = [](LUMTRAKCourse* p) {
        p->Prune();
        delete p;
    };
    std::unique_ptr<LUMTRAKCourse, decltype(fRelease)> pCopy(rCourse.Clone(), fRelease);
    if (!pCopy)
        throw new QLXFatalError(kConvert, TEXT("Unable to copy the course"));
    std::vector<LUMTRAKTask*>& vTasks = pCopy->vTasks;
    // With iFirstEntry equal to the list's size the loop does nothing and the copy keeps its
    // types.
    for (size_t i = iFirstEntry; i < vTasks.size(); i++) {
        LUMTRAKTask::Data& d = vTasks[i]->d;
        const QLXString tTo = Transform(Code(*vTasks[i]));
        const EntryFlags* pFlags = nullptr;
        // Codes are compared without regard to case, so a definitions file may write "ks". A code
        // the table lacks arrives as an empty text, matches no row and ends in the error below.
        for (const EntryFlags& f : kFlags)
            if (::lstrcmpi(f.pCode, tTo.c_str()) == 0)
                pFlags = &f;
        if (pFlags == nullptr)
            throw new QLXFatalError(kConvert, TEXT("Illegal Task Type: %s"), tTo.c_str());
        d.bIsCategory = pFlags->bIsCategory;
        d.bHeading = pFlags->bHeading;
        d.bNoChildren = pFlags->bNoChildren;
    }
    // The first entry has to be able to hold the ones that follow. For a list T, KS, T, MC
    // converted from index 1, the second T becomes KS and the leading T becomes TP, giving TP, KS,
    // KS, MC.
    if (!vTasks.empty() && vTasks.front()->NoChildren())
        vTasks.front()->d.bNoChildren = 0;
    pCopy->SaveAs(tOutput.c_str());
}

DlgArticulationOutput::DlgArticulationOutput() : QLXDlg(TEXT("Convert LUM Course File to Articulation File")) {}

void DlgArticulationOutput::Init()
{
    AddLabeled(0, 9, TEXT("Output: "), new QLXDlgStringDO(tOutput, OutputChars + 1, 60));
    Add(2, 9, new ArticulationBrowse(this));
    Add(4, 9, new QLXDlgButtonEnd(TEXT("Convert"), 1));
    Add(4, 22, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

INT_PTR DlgArticulationOutput::Run(bool bDisplayOnly)
{
    // An empty field is also what makes Browse propose its default folder.
    tOutput[0] = 0;
    return QLXDlg::Run(bDisplayOnly);
}

void DlgArticulationOutput::Browse()
{
    CurrentFolderKeep keep;
    // Proposes a folder next to the task list only while nothing is chosen. The proposal is
    // written into tOutput itself, so it remains there if the user then leaves the browser without
    // a choice.
    if (tOutput[0] == 0) {
        const TCHAR* pTaskList = lumtrakPathToTaskList();
        if (pTaskList != nullptr)
            QLXStrCopy(tOutput, QLXCount(tOutput),
                       QLXWinFile::PathSplice(pTaskList, TEXT("Articulation Task Lists")).c_str());
    }
    for (;;) {
        const QLXString t = QLXWinFile::BrowseForDirectory(Handle(), false, TEXT("Browse for Output Folder"), tOutput);
        // A result that is too long opens the browser again; an empty one ends the loop with
        // tOutput as it was.
        if (t.size() >= static_cast<size_t>(OutputChars)) {
            pQLXApp->Error(TEXT("Directory Name is Too Long"));
            continue;
        }
        if (!t.empty())
            QLXStrCopy(tOutput, QLXCount(tOutput), t.c_str());
        break;
    }
    // tOutput was written directly, behind the display field's back, so the field is told to take
    // its value again.
    for (QLXDlgItem* p : Items())
        if (auto* pField = dynamic_cast<QLXDlgStringDO*>(p))
            pField->ValueSet(false);
}

void lumtrakArticulationExport(LUMTRAKCourse& rCourse)
{
    const std::vector<LUMTRAKTask*>& vTasks = rCourse.vTasks;
    // iA counts the topics without children (T), iB those with children (TP).
    int iA = 0;
    int iB = 0;
    for (const LUMTRAKTask* t : vTasks)
        if (t->IsCategory())
            (t->NoChildren() ? iA : iB)++;
    const bool bFirstCategory = !vTasks.empty() && vTasks.front()->IsCategory();
    // Refused are a list without topics, one that does not start with a topic, and one whose only
    // topic is a T.
    if (iA + iB == 0 || !bFirstCategory || (iA == 1 && iB == 0)) {
        pQLXApp->Error(TEXT("Improper Task List Format, At Least One Topic Required"));
        return;
    }
    // With one topic of each kind the T must stand first; a leading TP is turned away here.
    if (iA == 1 && iB == 1 && !vTasks.front()->NoChildren()) {
        pQLXApp->Error(TEXT("Improper Task List Format, Switch Order of Topics"));
        return;
    }
    // A single TP and no T means the list already has the wanted shape: the index lies past the
    // end and nothing is re-typed. In the other accepted layouts the first topic keeps its place
    // as the parent and re-typing starts at index 1.
    const unsigned iFirst = (iB == 1 && iA == 0) ? static_cast<unsigned>(vTasks.size()) : 1u;

    // Must be set up before the folder changes, so that each return and each throw below restores
    // the caller's folder.
    CurrentFolderKeep keep;
    ::SetCurrentDirectory(lumtrakPathToFiles());
    LUMToArtTrans convert(rCourse, nullptr, iFirst);
    const QLXString tSource = rCourse.PathName();
    // Each refusal starts over with a new, empty dialog. The tests run from cheap to final: folder
    // given, path length, not the source itself, consent to overwrite; only then is anything
    // written.
    for (;;) {
        DlgArticulationOutput dialog;
        if (dialog.Run() != 1)
            return;
        const QLXString tFolder = dialog.Output();
        if (tFolder.empty()) {
            pQLXApp->Error(TEXT("Select Output Folder"));
            continue;
        }
        const QLXString tOutput = QLXWinFile::PathSplice(tFolder, QLXWinFile::RemovePath(tSource.c_str()).c_str());
        // the folder must leave room for the course file's name
        if (tOutput.size() >= static_cast<size_t>(DlgArticulationOutput::OutputChars)) {
            pQLXApp->Error(TEXT("Directory Name is Too Long"));
            continue;
        }
        // The open course is locked and saved by this program: a copy written
        // over it would be lost at its next save.
        if (::lstrcmpi(Canonical(tOutput).c_str(), Canonical(tSource).c_str()) == 0) {
            pQLXApp->Error(TEXT("Destination File Name is Identical to Source File Name: '%s' <- '%s'"),
                           tOutput.c_str(), tSource.c_str());
            continue;
        }
        if (QLXWinFile::Exists(tOutput.c_str()) && !pQLXApp->AreYouSure(TEXT("Overwrite Output File: %s"), tOutput.c_str()))
            continue;
        convert.Convert(tOutput);
        return;
    }
}

void menuExportArticulation(QLXMenuItem*)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    if (pCourse == nullptr)
        throw new QLXFatalError(TEXT("menuExportArticulation()"), dlgimport::kNoCourse);
    // the copy takes what the pane on screen holds
    dlgimport::PaneCommit();
    lumtrakArticulationExport(*pCourse);
}
