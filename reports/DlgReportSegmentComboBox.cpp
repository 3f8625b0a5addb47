/*
 * Fills a drop-down with the included segments of the open course and turns the text picked there
 * back into segments. Fill builds two vectors in step, so that an entry's text and its segment
 * share one index, and Selected searches them for the box's current text. The segment pointers are
 * borrowed from the course, so the entries must be filled again once its segments change. A change
 * of selection also makes the attached pane, if there is one, load itself afresh.
 */
#include "reports/DlgReportSegmentComboBox.h"

#include <algorithm>

#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgPane.h"

namespace {

// Fill adds this text and Selected compares against it, so both must use the same constant. It
// cannot clash with a segment's entry, which starts with a number.
const TCHAR kSegmentAll[] = TEXT("(all)");

} // namespace

DlgReportSegmentComboBox::DlgReportSegmentComboBox(bool bAllowAll, DlgPane* pOwner)
    : QLXDlgComboBox(2, tText, 513, 10, 8, TEXT("Segment")), bAll(bAllowAll), pPane(pOwner)
{
}

std::vector<LUMTRAKSeg*> DlgReportSegmentComboBox::Listed(const LUMTRAKCourse& rCourse)
{
    std::vector<LUMTRAKSeg*> v;
    for (LUMTRAKSeg* p : rCourse.vSegs)
        if (p != nullptr && p->d.bIncluded != 0)
            v.push_back(p);
    // Weeks 1-3 number 4, weeks 1-2 number 7 and weeks 1-2 number 5 come out as 5, 7, 4. Segments
    // equal in all three keys keep the course's order.
    std::stable_sort(v.begin(), v.end(), [](const LUMTRAKSeg* a, const LUMTRAKSeg* b) {
        if (a->d.uFirstWeek != b->d.uFirstWeek)
            return a->d.uFirstWeek < b->d.uFirstWeek;
        if (a->d.uLastWeek != b->d.uLastWeek)
            return a->d.uLastWeek < b->d.uLastWeek;
        return a->d.uNumber < b->d.uNumber;
    });
    return v;
}

void DlgReportSegmentComboBox::Fill()
{
    StringsClear();
    vTexts.clear();
    vSegments.clear();
    vTexts.emplace_back();
    // The null partner of the empty entry keeps both vectors at the same index.
    vSegments.push_back(nullptr);
    if (LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false)) {
        for (LUMTRAKSeg* p : Listed(*pCourse)) {
            TCHAR t[160];
            QLXFormat(t, QLXCount(t), TEXT("%d - %s"), static_cast<int>(p->d.uNumber), p->d.tName.Get().c_str());
            vTexts.emplace_back(t);
            vSegments.push_back(p);
        }
        // The count includes the empty entry, so 3 means two segments; with just one, "(all)"
        // would only repeat it.
        if (bAll && vSegments.size() >= 3) {
            vTexts.emplace_back(kSegmentAll);
            vSegments.push_back(nullptr);
        }
    }
    for (const QLXString& s : vTexts)
        StringAdd(s.c_str());
}

void DlgReportSegmentComboBox::Init()
{
    QLXDlgComboBox::Init();
    Fill();
    // The box is narrow; its dropped list shows the names whole.
    if (HWND h = LiveHandle())
        ::SendMessage(h, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(QLXDlgDUToPixelsX(160)), 0);
}

void DlgReportSegmentComboBox::Selected(std::vector<LUMTRAKSeg*>& v)
{
    v.clear();
    if (tText[0] == 0)
        return;
    // With the empty entry, two segments and "(all)", the size is 4 and the loop takes indexes 1
    // and 2. Writing i + 1 on the left avoids the unsigned wrap that size() - 1 would give on an
    // empty vector.
    if (bAll && _tcsicmp(tText, kSegmentAll) == 0) {
        // Every entry but the empty first one and "(all)" itself.
        for (size_t i = 1; i + 1 < vSegments.size(); ++i)
            v.push_back(vSegments[i]);
        return;
    }
    // The search does not stop at the first hit, so segments with the same number and name are all
    // returned.
    for (size_t i = 0; i < vTexts.size(); ++i)
        if (vSegments[i] != nullptr && _tcsicmp(vTexts[i].c_str(), tText) == 0)
            v.push_back(vSegments[i]);
}

void DlgReportSegmentComboBox::ChangeSelection()
{
    QLXDlgComboBox::ChangeSelection();
    if (pPane == nullptr || DlgMainSelection() == nullptr)
        return;
    const LUMNavPtr p = DlgMainSelection()->CurrentSelection();
    // Switching the pane off and on again makes it reload; both calls get the one selection read
    // beforehand.
    pPane->Enable(false, p);
    pPane->Enable(true, p);
}
