#include "reports/DlgPrintOverlap.h"

#include <cstddef>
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
        End(0);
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
    // The reports already over end first, so only the ones still running
    // count: a long one does not hold the caller while shorter ones after it
    // are done.
    for (size_t i = 0; i < vRunning.size();) {
        if (vRunning[i].pReport->IsRunOver())
            End(i);
        else
            i++;
    }
    while (vRunning.size() > nMost + 1)
        End(0);
}

QLXError* DlgPrintOverlap::Wait(int iTag)
{
    for (;;) {
        bool bLeft = false;
        for (const Entry& e : vRunning)
            bLeft = bLeft || e.iTag == iTag;
        if (!bLeft)
            break;
        End(0);
    }
    const auto it = errors.find(iTag);
    if (it == errors.end())
        return nullptr;
    QLXError* pError = it->second;
    errors.erase(it);
    return pError;
}

void DlgPrintOverlap::End(size_t i)
{
    Entry e = std::move(vRunning[i]);
    vRunning.erase(vRunning.begin() + static_cast<std::ptrdiff_t>(i));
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
        pError = QLXErrorCurrent(TEXT("DlgPrintOverlap::End()"), TEXT("Uncaught exception"));
    }
    if (pError == nullptr)
        return;
    // a tag's first error is the one its caller gets
    bool bKept = false;
    try {
        bKept = errors.emplace(e.iTag, pError).second;
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("DlgPrintOverlap::End()"), TEXT("Unable to keep an error")));
    }
    if (!bKept)
        QLXErrorLogQuiet(pError);
}

