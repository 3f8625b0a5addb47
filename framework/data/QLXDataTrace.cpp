// The trace file of a data-source connection.
#include "framework/data/QLXDataTrace.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"

// Creates and tears down a trace file held through the caller's pointer, where null means no trace
// is open; opening over a non-null pointer throws.
void QLXDataTraceOpen(QLXWinFile*& rpFile, const TCHAR* pLocation, const TCHAR* pPath)
{
    if (rpFile != nullptr)
        throw new QLXFatalError(pLocation, TEXT("pFile!=NULL"));
    QLXWinFile* pNew = new QLXWinFile();
    try {
        pNew->Open(pPath, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        pNew->WriteUnicodeBOM();
    } catch (...) {
        delete pNew;
        throw;
    }
    // Assigned only after the open and the byte order mark succeed, so a failure leaves the
    // caller's pointer null.
    rpFile = pNew;
}

void QLXDataTraceClose(QLXWinFile*& rpFile, const TCHAR* pLocation) noexcept
{
    if (rpFile == nullptr)
        return;
    QLXRunLogged(pLocation, [&] {
        if (rpFile->IsOpen())
            rpFile->Close();
    });
    QLXAppDebug(TEXT("File Close: %s"), TEXT("?"));
    delete rpFile;
    // Nulling lets a later open pass its check and makes a repeated close return early.
    rpFile = nullptr;
}
