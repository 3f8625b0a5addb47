#include "exchange/tasks/LUMImportTasks.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/ui/QLXLogErr.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/LUMTRAKMainHooks.h"
#include "shell/dlg/DlgImportSteps.h"
#include "shell/dlg/DlgImports.h"

bool LUMImportItem::IsType(const TCHAR* pCode) const noexcept
{
    return lstrcmpi(tType.c_str(), pCode) == 0;
}

LUMImportContext::LUMImportContext(LUMNavCourse* pNode) : pNavCourse(pNode), pCourse(pNode->Course()) {}

void LUMImportContext::Add(const LUMImportItem& rItem, bool bCounted)
{
    auto pData = std::make_unique<LUMTRAKTask::Data>();
    CheckStructure(rItem);
    if (rItem.IsC()) {
        pData->bIsCategory = 1;
        pData->bHeading = 1;
        pData->bNoChildren = 1;
    } else if (rItem.IsTP()) {
        pData->bIsCategory = 1;
        pData->bHeading = 1;
    } else if (rItem.IsKS()) {
        pData->bHeading = 1;
        pData->bNoChildren = 1;
    } else if (rItem.IsPE()) {
        pData->bHeading = 1;
    } else if (!rItem.IsMC()) {
        throw new QLXFatalError(TEXT("LUMImportContext::Add()"), TEXT("Illegal Task Type: '%s'"), rItem.Type().c_str());
    }
    // each text keeps room for its terminator
    pData->tDescription.Set(rItem.Text().c_str(), pData->tDescription.Chars - 1);
    pData->tSourceId.Set(rItem.RefId().c_str(), pData->tSourceId.Chars - 1);
    pData->uRecordId = dlgimport::StoredIdNext(*pCourse);
    pNavCourse->Import(new LUMTRAKTask(pCourse->NextRecordId(), *pData));
    // the next heading or task goes below the node added last
    dlgimport::ImportedFollow();
    if (bCounted)
        ++iCount;
}

void LUMImportContext::CheckStructure(const LUMImportItem& rItem)
{
    if (rItem.IsC()) {
        bTopic = false;
        bPerformanceElement = false;
    } else if (rItem.IsTP()) {
        bTopic = true;
        bPerformanceElement = false;
    } else if (rItem.IsKS()) {
        if (!bTopic)
            MissingTopic();
        bPerformanceElement = false;
    } else if (rItem.IsPE()) {
        if (!bTopic)
            MissingTopic();
        bPerformanceElement = true;
    } else if (rItem.IsMC()) {
        if (!bTopic)
            MissingTopic();
        if (!bPerformanceElement)
            MissingPerformanceElement();
    }
}

void LUMImportContext::MissingTopic()
{
    Add(LUMImportItem(TEXT("TP"), TEXT("Missing Topic"), QLXString()), false);
    QLXLogErr(TEXT("Missing TOPIC(TP) Near Record: %d"), RecordNumber());
}

void LUMImportContext::MissingPerformanceElement()
{
    Add(LUMImportItem(TEXT("PE"), TEXT("Missing Performance Element"), QLXString()), false);
    QLXLogErr(TEXT("Missing PERFORMANCE ELEMENT(PE) Near Record: %d"), RecordNumber());
}

void LUMImportCSVFile::Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText)
{
    // the bar shows the share read; positions past 32 bits are scaled down together
    while (uSize > 0x7FFFFFFFull) {
        uPosition >>= 1;
        uSize >>= 1;
    }
    QLXLogErrProgress(static_cast<int>(uPosition), static_cast<int>(uSize), TEXT("%s"), pText != nullptr ? pText : TEXT(""));
}

namespace {

// The import after the error list was opened; it closes the list itself on
// its regular ways out.
bool ImportCSV(LUMNavCourse* pNode, const TCHAR* pPath)
{
    auto pFile = std::make_unique<LUMImportCSVFile>();
    pFile->Open(pPath, true);
    QLXCSVHeading* pHeading = pFile->Heading();
    const int iType = pHeading != nullptr ? pHeading->FieldIndex(TEXT("Type")) : -1;
    const int iText = pHeading != nullptr ? pHeading->FieldIndex(TEXT("Text")) : -1;
    const bool bRefId = pHeading != nullptr && pHeading->FieldIndex(TEXT("RefId")) >= 0;
    if (iType < 0 || iText < 0) {
        pFile->Close();
        pFile.reset();
        if (iType < 0 && iText < 0)
            pQLXApp->Error(TEXT("No 'Type' or 'Text' field found in file: %s"), pPath);
        else if (iType < 0)
            pQLXApp->Error(TEXT("No 'Type' field found in file: %s"), pPath);
        else
            pQLXApp->Error(TEXT("No 'Text' field found in file: %s"), pPath);
        QLXLogErrDone();
        return false;
    }
    bool bError = false;
    {
        LUMImportContext context(pNode);
        for (;;) {
            std::unique_ptr<QLXCSVRecord> pRecord(pFile->RecordRead(bError));
            if (pRecord == nullptr)
                break;
            const LUMImportItem item((*pRecord)[TEXT("Type")].Value(), (*pRecord)[TEXT("Text")].Value(),
                                     bRefId ? (*pRecord)[TEXT("RefId")].Value() : QLXString());
            if (item.IsLegal())
                context.Add(item, true);
            else
                QLXLogErr(TEXT("Illegal Task Type Near Record: %d, '%s'"), context.RecordNumber(), item.Type().c_str());
        }
        if (bError) {
            const TCHAR* pError = pFile->ErrorText();
            pQLXApp->Error(TEXT("Error Importing from File: %s, %s"), pPath, pError != nullptr ? pError : TEXT(""));
        }
    }
    pFile->Close();
    QLXLogErrDone();
    pFile.reset();
    pNode->AssignTaskNumbers();
    return true;
}

} // namespace

bool lumtrak9ImportTasksFileCSV(const TCHAR* pPath)
{
    LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr || pNode->Course() == nullptr)
        throw new QLXFatalError(TEXT("lumtrak9ImportTasksFileCSV()"), dlgimport::kNoCourse);
    QLXLogErrTitle(TEXT("Import File: %s"), pPath);
    try {
        return ImportCSV(pNode, pPath);
    } catch (...) {
        // a file that cannot be opened (or any later failure) closes the list too
        QLXLogErrDone();
        throw;
    }
}

void lumtrak9Init() {}

void lumtrak9Term() {}

void LUMImportTasksInstall()
{
    DlgImportSeams tSeams = DlgImportSeamsGet();
    tSeams.pTasksFileCSV = &lumtrak9ImportTasksFileCSV;
    DlgImportSeamsSet(tSeams);
    LUMTRAKMainHooks& rHooks = lumtrakMainHooks();
    rHooks.f9Init = &lumtrak9Init;
    rHooks.f9Term = &lumtrak9Term;
}
