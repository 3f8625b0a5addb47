// The cross-walk pane of an assignment item: the course's assessable tasks
// with the item's weight for each, filtered by key words and by the weights
// already set, edited in the list; its "Convert to Rule" button makes the
// rule of the item (panes/RuleConvert.h).
#pragma once

#include <memory>

#include "model/LUMTRAKAsgnElem.h"
#include "panes/DlgPaneFrame.h"

class AsgnRefTaskList;
class DlgReportSegmentComboBox;
class KeyWordFilter;
class LUMTRAKSeg;
class LUMNavAsgnItem;
class LUMTRAKCourse;

class DlgAsgnItemAssess : public DlgPaneFrame {
public:
    explicit DlgAsgnItemAssess(DlgPaneMain pMain);
    ~DlgAsgnItemAssess() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    // The row filter: key words over number and description, assessable,
    // a nonzero weight while only cross-walked tasks are listed, and the
    // segment chosen, when one is.
    bool Match(const LUMTRAKCourse& rCourse, size_t iTask, const LUMTRAKAsgnElem& rAsgn) const;

    AsgnRefTaskList* List() const noexcept { return pList; }
    LUMNavAsgnItem* Node() const noexcept { return pNode; }
    bool& OnlyListed() noexcept { return bOnlyList; }
    TCHAR* KeyWords() noexcept { return tKeyWords; }
    DlgReportSegmentComboBox* SegmentBox() const noexcept { return pSegmentBox; }
    // The one segment the list is filtered by, or null.
    LUMTRAKSeg* Segment() const noexcept { return pSegment; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavAsgnItem* pNode = nullptr;
    TCHAR tLabel[2064] = {};
    TCHAR tKeyWords[257] = {};
    bool bOnlyList = false;
    int iRemembered = -1;
    std::unique_ptr<KeyWordFilter> pFilter;
    AsgnRefTaskList* pList = nullptr;
    DlgReportSegmentComboBox* pSegmentBox = nullptr;
    LUMTRAKSeg* pSegment = nullptr;
    QLXDlgItem* pLabelField = nullptr;
    QLXDlgItem* pKeyWordsField = nullptr;
    QLXDlgItem* pFilterButton = nullptr;
    QLXDlgItem* pOnlyBox = nullptr;
    QLXDlgItem* pConvertButton = nullptr;
};
