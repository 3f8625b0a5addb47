#include "panes/DlgArticMatch.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXLogErr.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCourse.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoCourse.h"

namespace {

const TCHAR* const kArticMatchWhere = TEXT("DlgArticCategoryEditMatch::Click()");

QLXString ArticMatchText(const std::wstring& wText)
{
    QLXString t = QLXStringFromW(wText);
    QLXStr::Trim(t);
    return t;
}

// The main window's surface off for the scope: no tree, toolbar or menu.
class ArticMatchSurfaceOff {
public:
    ArticMatchSurfaceOff()
    {
        if (DlgMainCommandState() == nullptr)
            return;
        DlgMainCommandState()->EnableUI(false);
    }
    ~ArticMatchSurfaceOff()
    {
        if (DlgMainCommandState() == nullptr)
            return;
        QLXRunLogged(TEXT("ArticMatchSurfaceOff::~ArticMatchSurfaceOff()"),
                     [&] { DlgMainCommandState()->EnableUI(true); });
    }
    ArticMatchSurfaceOff(const ArticMatchSurfaceOff&) = delete;
    ArticMatchSurfaceOff& operator=(const ArticMatchSurfaceOff&) = delete;
};

void ArticMatchPush(LUMUndo* pRecord)
{
    if (pRecord == nullptr)
        return;
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoPush(pRecord);
    else
        delete pRecord;
}

void ArticMatchClick(DlgPane*, int)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // A course opened read-only could not take the links to its file, nor
    // the undo step back.
    if (pCourse->IsReadOnly()) {
        if (pQLXApp != nullptr)
            pQLXApp->Error(TEXT("Course is Open Read-Only, Outcomes Cannot be Matched"));
        return;
    }
    LUMNavArticCategory* pNode = nullptr;
    if (DlgMainSelection() != nullptr)
        pNode = DlgMainSelection()->CurrentSelection();
    if (pNode == nullptr)
        throw new QLXFatalError(kArticMatchWhere, TEXT("pLUMNavArticCategory==NULL"));
    const LUMTRAKArtic* pCategory = pNode->ArticElem();
    if (pCategory == nullptr)
        throw new QLXFatalError(kArticMatchWhere, TEXT("pAncestor==NULL"));

    // From the snapshot to the dismissed list nothing else may run: a course
    // chosen meanwhile would close the records this command holds, and an
    // undo would act on the stack the command is about to change.
    ArticMatchSurfaceOff tOff;
    const QLXString tDescription =
        QLXString(TEXT("Match Articulation Course by Task Description: ")) + QLXStringFromW(pCategory->d.tDescription.Get());
    // A snapshot that cannot be written ends the click before anything changed.
    auto* pRecord = new LUMUndoCourse(tDescription.c_str());
    pCourse->AssignParentsTask();
    pCourse->AssignParentsArtic();
    try {
        QLXLogErrTitle(TEXT("Articulate Matching Tasks ..."));
        QLXLogErrWriteEnable(true);
        DlgArticMatchTasks(*pCourse, *pCategory);
    } catch (...) {
        pCourse->AssignParentsTaskNull();
        pCourse->AssignParentsArticNull();
        QLXLogErrClose();
        // What was linked before the failure can still be undone.
        ArticMatchPush(pRecord);
        throw;
    }
    pCourse->AssignParentsTaskNull();
    pCourse->AssignParentsArticNull();
    // On the stack before the list may wait for the user.
    ArticMatchPush(pRecord);
    QLXLogErrDone();
}

} // namespace

int DlgArticMatchTasks(LUMTRAKCourse& rCourse, const LUMTRAKArtic& rCategory)
{
    int iChanged = 0;
    const size_t n = rCourse.vArtics.size();
    for (size_t i = 0; i < n; ++i) {
        LUMTRAKArtic* pElem = rCourse.vArtics[i];
        if (pElem->IsCategory() || !pElem->IsDescendantOf(&rCategory))
            continue;
        QLXLogErrProgress(static_cast<int>(i), static_cast<int>(n), TEXT("%s, %s"),
                          QLXStringFromW(pElem->IdString()).c_str(),
                          QLXStringFromW(pElem->d.tDescription.Get()).c_str());
        const QLXString tElem = ArticMatchText(pElem->d.tDescription.Get());
        for (const LUMTRAKTask* pTask : rCourse.vTasks) {
            if (pTask->IsCategory() || !pTask->IsAssessable(rCourse))
                continue;
            if (::lstrcmpi(tElem.c_str(), ArticMatchText(pTask->d.tDescription.Get()).c_str()) != 0)
                continue;
            LUMTRAKAssess* pValue = pElem->Assess(pTask->Id());
            if (pValue == nullptr)
                throw new QLXFatalError(kArticMatchWhere, TEXT("pAssess==NULL"));
            if (pValue->Value() != 1)
                ++iChanged;
            pValue->ValueSet(1);
        }
    }
    return iChanged;
}

void DlgArticMatchInstall(bool bInstall)
{
    DlgPaneClickSet(DlgPaneClick::DlgArticCategoryEditMatch, bInstall ? &ArticMatchClick : nullptr);
}
