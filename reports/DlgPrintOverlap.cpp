#include "reports/DlgPrintOverlap.h"

#include <utility>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "reports/DlgPrint.h"
#include "reports/ReportBase.h"

namespace {
DlgPrintOverlap* gCurrent = nullptr;
} // namespace

DlgPrintOverlap::DlgPrintOverlap(size_t nRunning) : nMost(nRunning), pOuter(gCurrent)
{
    gCurrent = this;
}

DlgPrintOverlap::~DlgPrintOverlap()
{
    gCurrent = pOuter;
    while (!vRunning.empty())
        EndOldest();
    for (auto& e : errors)
        QLXErrorLogQuiet(e.second);
}

DlgPrintOverlap* DlgPrintOverlap::Current() noexcept
{
    return gCurrent;
}

void DlgPrintOverlap::Add(LUMReport* pReport, const TCHAR* pLocation, bool* pCancelled)
{
    try {
        vRunning.push_back(Entry{pReport, pLocation, pCancelled, iCurrent});
    } catch (...) {
        // not kept: it ends here
        DlgPrint::RunEnd(pReport, pLocation, pCancelled);
        throw;
    }
    while (vRunning.size() > nMost + 1)
        EndOldest();
}

QLXError* DlgPrintOverlap::Wait(int iTag)
{
    for (;;) {
        bool bLeft = false;
        for (const Entry& e : vRunning)
            bLeft = bLeft || e.iTag == iTag;
        if (!bLeft)
            break;
        EndOldest();
    }
    const auto it = errors.find(iTag);
    if (it == errors.end())
        return nullptr;
    QLXError* pError = it->second;
    errors.erase(it);
    return pError;
}

void DlgPrintOverlap::EndOldest()
{
    Entry e = std::move(vRunning.front());
    vRunning.pop_front();
    QLXError* pError = nullptr;
    try {
        // a report ended later does not take back an earlier one's cancel
        bool bCancelled = false;
        DlgPrint::RunEnd(e.pReport, e.pLocation, &bCancelled);
        if (bCancelled && e.pCancelled != nullptr)
            *e.pCancelled = true;
    } catch (QLXError* p) {
        pError = p;
    } catch (...) {
        pError = QLXErrorCurrent(TEXT("DlgPrintOverlap::EndOldest()"), TEXT("Uncaught exception"));
    }
    if (pError == nullptr)
        return;
    // a tag's first error is the one its caller gets
    bool bKept = false;
    try {
        bKept = errors.emplace(e.iTag, pError).second;
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("DlgPrintOverlap::EndOldest()"), TEXT("Unable to keep an error")));
    }
    if (!bKept)
        QLXErrorLogQuiet(pError);
}

