// The report list, last list of an open course, and its leaves: one per
// kind of course report.  Selecting a leaf shows that report's option page.
#pragma once

#include "nav/LUMNavItem.h"

class LUMNavReportList : public LUMNavItem {
public:
    LUMNavReportList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse);

    unsigned ItemCount() override;
    const TCHAR* Label() override;
    void Select(bool bSelected) override;
    // Creates the leaves, in tree order.
    void InitFields() override;
    bool NewAllowed() override;
    LUMNavPtr NavPtr() override;

    // Adds the leaf as the last tree child, then to the children.
    void AddLast(LUMNavReport* pLeaf);
    LUMNavCourse* Course() const noexcept { return pLUMNavCourse; }

private:
    LUMNavCourse* pLUMNavCourse;
};

class LUMNavReport : public LUMNavItem {
public:
    LUMNavReport(LUMNavTreeView* pTreeView, LUMNavReportList* pList);

    const TCHAR* Label() override;
    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;
    LUMNavReportList* ReportList() const noexcept { return pReportList; }

private:
    LUMNavReportList* pReportList;
};

#define LUMNAV_REPORT_LEAF(c)                                                \
    class c : public LUMNavReport {                                          \
    public:                                                                  \
        c(LUMNavTreeView* pTreeView, LUMNavReportList* pList);               \
        ~c() override;                                                       \
        const TCHAR* Label() override;                                       \
        void Select(bool bSelected) override;                                \
        LUMNavPtr NavPtr() override;                                         \
    };
LUMNAV_REPORT_LEAF(LUMNavReportTaskList)
LUMNAV_REPORT_LEAF(LUMNavReportProgress)
LUMNAV_REPORT_LEAF(LUMNavReportTRAK)
LUMNAV_REPORT_LEAF(LUMNavReportCertificate)
LUMNAV_REPORT_LEAF(LUMNavReportSummary)
LUMNAV_REPORT_LEAF(LUMNavReportCrossWalk)
LUMNAV_REPORT_LEAF(LUMNavReportCrossWalkAsgn)
LUMNAV_REPORT_LEAF(LUMNavReportGapAnalysis)
LUMNAV_REPORT_LEAF(LUMNavReportMastery)
LUMNAV_REPORT_LEAF(LUMNavReportSegmentation)
LUMNAV_REPORT_LEAF(LUMNavReportTrainPlan)
LUMNAV_REPORT_LEAF(LUMNavReportAcadComp)
#undef LUMNAV_REPORT_LEAF
