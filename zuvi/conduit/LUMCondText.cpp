/*
 * Converts texts between the desktop's wide characters and 8-bit ones, leaving the fixed-width
 * handheld fields to LUMTRAKRecord, and shows formatted debug messages.
 */
#include "zuvi/conduit/LUMCondText.h"

#include <cstdarg>
#include <cstring>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXStr.h"
#include "model/LUMTRAKRecord.h"

std::string QLXCONDString(const wchar_t* pText)
{
    // A null text counts as empty. The limit applies to the converted bytes, not the wide
    // characters: 1023 bytes pass, 1024 throw.
    std::string s = QLXStringToANSI(pText != nullptr ? pText : L"");
    if (s.size() >= 1024)
        throw new QLXFatalError(TEXT("QLXCONDString()"), TEXT("_tcslen(pTemp)>=NUMELEM(aBuffer)"));
    return s;
}

void lumcondCopyToHandheldText(char* pField, const wchar_t* pText, size_t iWidth)
{
    LUMTRAKRecord::TextToANSI(pField, pText, iWidth);
}

void lumcondCopyFromHandheldText(wchar_t* pField, const char* pBytes, size_t iWidth)
{
    LUMTRAKRecord::TextFromANSI(pField, pBytes, iWidth, iWidth);
}

void lumcondDebugMessage(const char* pFormat, ...) noexcept
{
    char aText[4096];
    va_list args;
    va_start(args, pFormat);
    QLXFormatVA(aText, sizeof(aText), pFormat, args);
    va_end(args);
    QLXMessageBox(nullptr, aText, "LUMTRAK Conduit Debug", MB_OK);
}
