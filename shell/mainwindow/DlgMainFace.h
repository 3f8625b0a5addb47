// A stand-in for one face of the main window.  While one is installed, the
// face's accessor (DlgMainUndoSink(), DlgMainSelection(), DlgMainPaneHost(),
// DlgMainPageRefresh(), DlgMainCommandState(), DlgMainWindowFrame()) answers
// it instead of the main dialog, so code that needs one face can run against
// that face alone (a test's fake) without the whole main window.
#pragma once

class DlgCommandState;
class DlgPageRefresh;
class DlgPaneHost;
class DlgSelection;
class DlgUndoSink;
class DlgWindowFrame;

// Installs pFace (null: none) as the stand-in for Face and answers the one
// installed before; defined for the six faces above.
template <class Face>
Face* DlgMainFaceStandInSet(Face* pFace) noexcept;

// Installs rFace for its lifetime and puts back the one before.
template <class Face>
class DlgMainFaceStandIn {
public:
    explicit DlgMainFaceStandIn(Face& rFace) noexcept : pBefore(DlgMainFaceStandInSet<Face>(&rFace)) {}
    ~DlgMainFaceStandIn() { DlgMainFaceStandInSet<Face>(pBefore); }
    DlgMainFaceStandIn(const DlgMainFaceStandIn&) = delete;
    DlgMainFaceStandIn& operator=(const DlgMainFaceStandIn&) = delete;

private:
    Face* const pBefore;
};
