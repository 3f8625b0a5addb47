/*
 * Reads task lists from a CSV file or an Excel worksheet and adds them to the selected course.
 * Both routes turn each row into a LUMImportItem and hand the legal ones to one LUMImportContext,
 * which remembers the current topic and performance element and inserts placeholders where a
 * parent is missing. Rows therefore have to arrive in file order. While they go in, the tree is
 * kept from redrawing, and the tasks are numbered once at the end. Messages about single rows go
 * to the error list, which must be open before the rows are read and closed on each way out.
 */
#include "exchange/tasks/LUMImportTasks.h"

#include <cmath>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXODBC.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXLogErr.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavTreeView.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/DlgImportSteps.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgWindowFrame.h"

bool LUMImportItem::IsType(const TCHAR* pCode) const noexcept
{
    return lstrcmpi(tType.c_str(), pCode) == 0;
}

// The node must exist and have a course: both importers check this before they make a context.
LUMImportContext::LUMImportContext(LUMNavCourse* pNode) : pNavCourse(pNode), pCourse(pNode->Course()) {}

// CheckStructure runs before the row is stored and may call Add again for a placeholder, so
// parents enter the tree ahead of the row. If the very first row is an "MC", the course receives a
// "TP", a "PE" and then the "MC", but the record count rises only by one.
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
        // The flags alone tell the levels apart: "C" sets all three, "TP" category and heading,
        // "KS" heading and no children, "PE" heading only. An "MC" passes through the chain with
        // none of them set.
        pData->bHeading = 1;
    } else if (!rItem.IsMC()) {
        throw new QLXFatalError(TEXT("LUMImportContext::Add()"), TEXT("Illegal Task Type: '%s'"), rItem.Type().c_str());
    }
    // each text keeps room for its terminator
    pData->tDescription.Set(rItem.Text().c_str(), pData->tDescription.Chars - 1);
    pData->tSourceId.Set(rItem.RefId().c_str(), pData->tSourceId.Chars - 1);
    // Two numbers are drawn for each task: this one is stored in its data, while NextRecordId
    // supplies the one given to the constructor.
    pData->uRecordId = dlgimport::StoredIdNext(*pCourse);
    pNavCourse->Import(new LUMTRAKTask(pCourse->NextRecordId(), *pData));
    // the next heading or task goes below the node added last
    dlgimport::ImportedFollow();
    if (bCounted)
        ++iCount;
}

// Updates the two parent flags as the row's type demands. A "C" ends the current topic, and a
// "TP", "KS" or "C" ends the current performance element. After "TP", "PE", "KS", a following "MC"
// thus gets a new placeholder "PE" instead of joining the earlier one. An unknown type changes
// nothing here and is refused by Add.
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
    // The nested Add sets bTopic through CheckStructure, so the recursion ends after one step. The
    // placeholder is not counted, and the message below therefore shows the number of the row that
    // lacked its parent.
    Add(LUMImportItem(TEXT("TP"), TEXT("Missing Topic"), QLXString()), false);
    QLXLogErr(TEXT("Missing TOPIC(TP) Near Record: %d"), RecordNumber());
}

void LUMImportContext::MissingPerformanceElement()
{
    // Called only once a topic is known to exist, so the nested "PE" row cannot ask for another
    // topic.
    Add(LUMImportItem(TEXT("PE"), TEXT("Missing Performance Element"), QLXString()), false);
    QLXLogErr(TEXT("Missing PERFORMANCE ELEMENT(PE) Near Record: %d"), RecordNumber());
}

void LUMImportProgress::Show(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText)
{
    const DWORD dwNow = ::GetTickCount();
    // The first call and the one that reaches the full size are shown whatever the time. The
    // unsigned subtraction stays right when the tick count wraps to zero.
    if (bShown && uPosition < uSize && dwNow - dwShown < 50)
        return;
    bShown = true;
    dwShown = dwNow;
    // the bar shows the share read; positions past 32 bits are scaled down together
    while (uSize > 0x7FFFFFFFull) {
        // Halving both values keeps their ratio while bringing them into the range of int: a size
        // of 0x180000000 is halved twice, to 0x60000000, and the position with it.
        uPosition >>= 1;
        uSize >>= 1;
    }
    QLXLogErrProgress(static_cast<int>(uPosition), static_cast<int>(uSize), TEXT("%s"), pText != nullptr ? pText : TEXT(""));
}

void LUMImportCSVFile::Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText)
{
    tProgress.Show(uPosition, uSize, pText);
}

namespace {

// The tree draws nothing while the rows go in, and all of them at the end.
class TreeQuiet {
public:
    // A node without a tree view gives a null handle, and then both ends of the object's life do
    // nothing.
    explicit TreeQuiet(LUMNavCourse* pNode) : hTree(pNode->TreeView() != nullptr ? pNode->TreeView()->Handle() : nullptr)
    {
        if (hTree != nullptr)
            ::SendMessage(hTree, WM_SETREDRAW, FALSE, 0);
    }
    // Running in the destructor, this turns drawing on again also when an exception ends the
    // import. The repaint is needed because changes made meanwhile were not drawn.
    ~TreeQuiet()
    {
        if (hTree == nullptr)
            return;
        ::SendMessage(hTree, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(hTree, nullptr, TRUE);
    }
    TreeQuiet(const TreeQuiet&) = delete;
    TreeQuiet& operator=(const TreeQuiet&) = delete;

private:
    HWND hTree;
};

// The import after the error list was opened; it closes the list itself on
// its regular ways out.
bool ImportCSV(LUMNavCourse* pNode, const TCHAR* pPath)
{
    auto pFile = std::make_unique<LUMImportCSVFile>();
    try {
        pFile->Open(pPath, true);
    } catch (QLXError* pError) {
        // an empty or binary file: an ordinary box says what is wrong
        if (pFile->Refusal() == nullptr)
            throw;
        QLXErrorLogQuiet(pError);
        pQLXApp->Error(pFile->Refusal(), pPath);
        pFile.reset();
        QLXLogErrDone();
        return false;
    }
    // Without a heading both indexes stay -1, which ends in the message that names both fields.
    // "RefId" may be absent, and the items then get an empty one.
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
        // Declared first and so destroyed last: the tree draws again only after the menus and the
        // context are done with.
        TreeQuiet quiet(pNode);
        dlgimport::MenusHeld menus;
        LUMImportContext context(pNode);
        // The line last reported as too long. A long line can arrive in several parts, and
        // comparing with this number gives it a single message.
        int iCutLine = 0;
        for (;;) {
            std::unique_ptr<QLXCSVRecord> pRecord(pFile->RecordRead(bError));
            // A line too long for the reader is one error-list line; its first
            // part is imported when it reads as a row, its rest is not a row.
            const QLXCSVFile::LinePart ePart = pFile->RecordLinePart();
            if (ePart != QLXCSVFile::LinePart::Whole) {
                if (pFile->RecordLine() != iCutLine)
                    QLXLogErr(TEXT("Line Too Long Near Record: %d, Line: %d"), context.RecordNumber(),
                              pFile->RecordLine());
                iCutLine = pFile->RecordLine();
                // Clearing bError lets the import go on: an unreadable first part or a leftover
                // part costs only this line, not the rows behind it. A first part that was read
                // well falls through and is treated like any other row.
                if (bError || ePart == QLXCSVFile::LinePart::Rest) {
                    bError = false;
                    continue;
                }
            }
            // No record means either the end of the file or a read error. bError tells them apart
            // after the loop.
            if (pRecord == nullptr)
                break;
            const LUMImportItem item((*pRecord)[TEXT("Type")].Value(), (*pRecord)[TEXT("Text")].Value(),
                                     bRefId ? (*pRecord)[TEXT("RefId")].Value() : QLXString());
            // Refused rows do not advance the record number. With four rows accepted, two illegal
            // ones in succession are both reported near record 5.
            if (item.IsLegal())
                context.Add(item, true);
            else
                QLXLogErr(TEXT("Illegal Task Type Near Record: %d, '%s'"), context.RecordNumber(), item.Type().c_str());
        }
        // Numbered while the tree still draws nothing: no label it shows changes after.
        pNode->AssignTaskNumbers();
        menus.Done();
        // The rows added before the error stay in the course and are already numbered, and the
        // function still returns true.
        if (bError) {
            const TCHAR* pError = pFile->ErrorText();
            pQLXApp->Error(TEXT("Error Importing from File: %s, %s"), pPath, pError != nullptr ? pError : TEXT(""));
        }
    }
    pFile->Close();
    QLXLogErrDone();
    pFile.reset();
    return true;
}

} // namespace

bool lumtrak9ImportTasksFileCSV(const TCHAR* pPath)
{
    LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr || pNode->Course() == nullptr)
        throw new QLXFatalError(TEXT("lumtrak9ImportTasksFileCSV()"), dlgimport::kNoCourse);
    // The list is opened here, outside the try block. ImportCSV closes it when it returns, so the
    // handler below closes it only for exceptions.
    QLXLogErrTitle(TEXT("Import File: %s"), pPath);
    try {
        return ImportCSV(pNode, pPath);
    } catch (...) {
        // a file that cannot be opened (or any later failure) closes the list too
        QLXLogErrDone();
        throw;
    }
}

DlgWorksheetName::DlgWorksheetName(const TCHAR* pPath) : QLXDlg(TEXT("Worksheet Name"), pLUMTRAKMainWindow)
{
    // The extension goes first and then the folders, so "C:\Lists\Unit1.xls" proposes "Unit1". The
    // copy is cut to fit tName and always ends in a zero.
    const QLXString tBase = QLXWinFile::RemovePath(QLXWinFile::RemoveExtension(pPath).c_str());
    ::lstrcpyn(tName, tBase.c_str(), static_cast<int>(QLXCount(tName)));
}

void DlgWorksheetName::Init()
{
    AddLabeled(0, 12, TEXT("Name: "), new QLXDlgString(tName, static_cast<int>(QLXCount(tName)), 32));
    Add(1, 12, new QLXDlgButtonEnd(TEXT("Import"), 1));
    Add(1, 22, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

void DlgWorksheetName::InitFields()
{
    QLXDlg::InitFields();
    DlgCenterOverMain(this);
}

QLXString LUMImportXLSConnection(const TCHAR* pPath)
{
    // braced, so that a path holding ";" or "}" adds no attribute
    QLXString tPath = QLXWinFile::RemoveExtension(pPath);
    QLXString tQuoted;
    // Inside braces a closing brace is written twice: the path "D:\a}b.xls" loses its extension
    // and becomes "DBQ={D:\a}}b};".
    for (TCHAR c : tPath) {
        tQuoted += c;
        if (c == TEXT('}'))
            tQuoted += c;
    }
    return QLXString(TEXT("DRIVER={Microsoft Excel Driver (*.xls)};ReadOnly=False;FIRSTROWHASNAMES=TRUE;DRIVERID=790;")) +
           TEXT("DBQ={") + tQuoted + TEXT("};");
}

QLXString LUMImportXLSStatement(const TCHAR* pSheet)
{
    // one bracketed name whatever was typed: each "]" doubled
    QLXString tQuoted;
    for (const TCHAR* p = pSheet; *p != 0; ++p) {
        tQuoted += *p;
        if (*p == TEXT(']'))
            tQuoted += *p;
    }
    // The "$" after the name marks a whole worksheet for the Excel driver. A sheet typed as
    // "Unit]1" gives "SELECT * FROM [Unit]]1$];".
    return TEXT("SELECT * FROM [") + tQuoted + TEXT("$];");
}

namespace {

// A cell of the current row as text: whole numbers of a numeric column
// without decimals (as the same list's CSV file writes them), empty cells empty.
QLXString CellText(QLXODBCCol* pCol)
{
    // A null column is an accepted argument: it stands for a worksheet without "RefId" and reads
    // as empty text.
    if (pCol == nullptr || pCol->Length() == SQL_NULL_DATA)
        return QLXString();
    switch (pCol->Type()) {
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: {
        const double d = pCol->ValueDouble();
        // 12.0 becomes "12" and 2.5 stays "2.5". Below 1e15 a double holds whole numbers exactly,
        // so "%.0f" prints no false digits. Larger values, infinities and NaN take the "%.15g"
        // form.
        const bool bWhole = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15;
        return QLXStringFormat(64, bWhole ? TEXT("%.0f") : TEXT("%.15g"), d);
    }
    default:
        return pCol->ValueString();
    }
}

// The rows after the column check: the error list is open.
void ImportXLSRows(QLXODBCStmt& rStmt, QLXODBCCol* pType, QLXODBCCol* pText, QLXODBCCol* pRefId)
{
    LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr || pNode->Course() == nullptr)
        throw new QLXFatalError(TEXT("lumtrak9ImportTasksFileXLS()"), dlgimport::kNoCourse);
    {
        TreeQuiet quiet(pNode);
        dlgimport::MenusHeld menus;
        LUMImportContext context(pNode);
        LUMImportProgress progress;
        // An exception from a fetch or an Add leaves the error list open. The caller knows this
        // from bListOpen and closes it.
        while (rStmt.Fetch()) {
            // The number of rows is not known in advance, so the bar runs from 0 to 99 and starts
            // again. It never reaches 100 here, which leaves all showings after the first subject
            // to the 50 ms limit.
            progress.Show(static_cast<ULONGLONG>(context.RecordNumber() % 100), 100, TEXT(""));
            const LUMImportItem item(CellText(pType), CellText(pText), CellText(pRefId));
            if (item.IsLegal())
                context.Add(item, true);
            else
                QLXLogErr(TEXT("Illegal Task Type Near Record: %d, '%s'"), context.RecordNumber(), item.Type().c_str());
        }
        pNode->AssignTaskNumbers();
        menus.Done();
    }
    QLXLogErrDone();
}

} // namespace

bool lumtrak9ImportTasksFileXLS(const TCHAR* pPath)
{
    QLXString tSheet;
    {
        // The dialog lives only in this block, so the sheet name is copied out before it goes. Any
        // result other than 1 counts as a cancel.
        DlgWorksheetName dlg(pPath);
        if (dlg.Run() != 1)
            return false;
        tSheet = dlg.tName;
    }
    bool bResult = false;
    // True only while ImportXLSRows is at work. That function closes the list itself when it
    // succeeds, so the clean-up at the end must do so only after a failure.
    bool bListOpen = false;
    std::unique_ptr<QLXODBC> pODBC;
    std::unique_ptr<QLXODBCStmt> pStmt;
    try {
        pODBC = std::make_unique<QLXODBC>();
        pODBC->Connect();
        pODBC->ConnectDriver(LUMImportXLSConnection(pPath).c_str());
        pStmt.reset(pODBC->Execute(LUMImportXLSStatement(tSheet.c_str()).c_str()));
        QLXODBCCol* pType = pStmt->Col(TEXT("Type"));
        QLXODBCCol* pText = pStmt->Col(TEXT("Text"));
        QLXODBCCol* pRefId = pStmt->Col(TEXT("RefId"));
        // Checked before the error list is opened, so these two ways out have no list to close.
        if (pType == nullptr || pText == nullptr) {
            if (pType == nullptr && pText == nullptr)
                pQLXApp->Error(TEXT("No '%s' and '%s' Columns Defined"), TEXT("Type"), TEXT("Text"));
            else
                pQLXApp->Error(TEXT("No '%s' Column Defined"), pType == nullptr ? TEXT("Type") : TEXT("Text"));
            pStmt.reset();
            pODBC->Disconnect();
            return false;
        }
        bResult = true;
        QLXLogErrTitle(TEXT("Import From File: %s"), pPath);
        bListOpen = true;
        ImportXLSRows(*pStmt, pType, pText, pRefId);
        bListOpen = false;
        pStmt.reset();
        pODBC->Disconnect();
        return true;
    } catch (QLXError* pError) {
        // The message belongs to the error object and has to be shown before QLXErrorEnd. Unlike
        // the CSV import, failures from connecting onwards are reported here and not passed to the
        // caller.
        pQLXApp->Error(TEXT("Error Importing Spreadsheet: %s"), pError->Message());
        QLXErrorEnd(pError);
    } catch (...) {
        pQLXApp->Error(TEXT("Uncaught Error Importing Spreadsheet"));
    }
    // the statement goes before its connection
    pStmt.reset();
    pODBC.reset();
    if (bListOpen)
        QLXLogErrDone();
    return bResult;
}

void lumtrak9Init() {}

void lumtrak9Term() {}

void LUMImportTasksInstall()
{
    // Starts from the current seams so that the Apply Grades entry set by the plug-in hosts is
    // kept.
    DlgImportSeams tSeams = DlgImportSeamsGet();
    tSeams.pTasksFileCSV = &lumtrak9ImportTasksFileCSV;
    tSeams.pTasksFileXLS = &lumtrak9ImportTasksFileXLS;
    DlgImportSeamsSet(tSeams);
    LUMTRAKMainHooks& rHooks = lumtrakMainHooks();
    rHooks.f9Init = &lumtrak9Init;
    rHooks.f9Term = &lumtrak9Term;
}
