// The "Segment" drop-down of the report pages and the editing panes: an empty
// entry (no segment), one entry per included segment of the open course in
// week order, and, where allowed and there are two or more, "(all)".  The
// user picks, never types.  A pane given to the constructor is refilled for
// the segment chosen.
#pragma once

#include <vector>

#include "framework/ui/QLXDlgComboBox.h"

class DlgPane;
class LUMTRAKCourse;
class LUMTRAKSeg;

class DlgReportSegmentComboBox : public QLXDlgComboBox {
public:
    DlgReportSegmentComboBox(bool bAllowAll, DlgPane* pPane);

    // Refills the entries from the open course (none: the empty entry only).
    void Init() override;
    // The segments of the chosen entry: none for the empty entry, every one
    // for "(all)" where allowed, else those whose entry text is the box's
    // text, ignoring case.
    void Selected(std::vector<LUMTRAKSeg*>& vSegments);
    void ChangeSelection() override;

    const TCHAR* Text() const noexcept { return tText; }
    // The included segments of a course in the order the box lists them:
    // first week, last week, number.
    static std::vector<LUMTRAKSeg*> Listed(const LUMTRAKCourse& rCourse);

private:
    void Fill();

    TCHAR tText[513] = {};
    bool bAll;
    DlgPane* pPane;
    std::vector<QLXString> vTexts;
    std::vector<LUMTRAKSeg*> vSegments;
};
