// Reports that lay out and write their files beside the next report's rows.
//
// While an overlap is alive, an export handed to DlgPrint::Run goes on on
// its own thread as soon as its job is set up, and Run returns to its
// builder, so the user-interface thread fills the next report's record sets
// while the engine lays out the one before.  At most nRunning such reports
// go on at once besides the one just handed over: the ones already over are
// ended as a report comes, then the oldest still running is waited for
// (each one's cancellation noted and reported, its error kept).  Each report belongs
// to the tag set when its Run came; Wait ends a tag's reports and gives their
// first error.  A report that ends before its job is set up, and a preview,
// are run by Run as without an overlap.  User-interface thread only; an
// overlap made while another is alive takes the reports until it goes.
#pragma once

#include <deque>
#include <map>

#include "framework/core/QLXString.h"

class LUMReport;
class QLXError;

class DlgPrintOverlap {
public:
    explicit DlgPrintOverlap(size_t nRunning);
    // Ends every report still running; an error no one took is logged.
    ~DlgPrintOverlap();
    DlgPrintOverlap(const DlgPrintOverlap&) = delete;
    DlgPrintOverlap& operator=(const DlgPrintOverlap&) = delete;

    // The overlap Run hands exports to, null when none is alive.
    static DlgPrintOverlap* Current() noexcept;

    void TagSet(int iTag) noexcept { iCurrent = iTag; }
    // Run's: the report, its job set up, now goes on under the current tag.
    void Add(LUMReport* pReport, const TCHAR* pLocation, bool* pCancelled);
    // Ends the tag's reports still running; the first error of the tag's
    // reports, now the caller's, or null.
    QLXError* Wait(int iTag);

private:
    struct Entry {
        LUMReport* pReport;
        const TCHAR* pLocation;
        bool* pCancelled;
        int iTag;
    };
    // Ends the i-th oldest report still held (waiting for it if it runs).
    void End(size_t i);

    size_t nMost;
    int iCurrent = 0;
    std::deque<Entry> vRunning;
    std::map<int, QLXError*> errors;
    DlgPrintOverlap* pOuter;
};
