// The conduit's texts: the course files' wide texts in the handheld's
// 8-bit fields (the desktop's ANSI code page), and its debug message box.
#pragma once

#include <windows.h>

#include <string>

// A wide text in 8-bit characters for the conduit's own texts; a result of
// more than 1023 characters fails.
std::string QLXCONDString(const wchar_t* pText);

// The text converted whole, then cut to iWidth bytes; the rest of the field
// is zero (a text that fills the field has no terminator).
void lumcondCopyToHandheldText(char* pField, const wchar_t* pText, size_t iWidth);
// At most iWidth bytes, up to the first zero, back to wide text: at most
// iWidth characters, the rest of the field zero.
void lumcondCopyFromHandheldText(wchar_t* pField, const char* pBytes, size_t iWidth);

// Whether a handheld text may name a file of the course folder: not empty, no
// path separators, drive letters, reserved characters or device names.
bool lumcondIsPlainFileName(const std::string& tName);

// A box captioned "LUMTRAK Conduit Debug" with the formatted text (about
// 4 KB at most), no owner window, one OK button; waits for the user.
void lumcondDebugMessage(const char* pFormat, ...) noexcept;
