// The HotSync log stand-in (HSLOG20): entries go to the user's "HotSync.log".
#include <windows.h>

#include <string>

#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXHotSync.h"

// Appends a text and a line break to the running user's log, making the folder first when needed.
// A scripted result replaces all of that, so nothing is written then. Otherwise the result starts
// as a file error and becomes success only once the whole line is written; a null text is a bad
// argument. The type and flags reach only calls.log, where each call that returns is recorded.
extern "C" long LogAddFormattedEntry(int iType, int iFlags, const char* pText)
{
    const std::string sArguments = std::to_string(iType) + " " + std::to_string(iFlags) + " " + qlxhh::Quoted(pText);
    long iResult = 0;
    if (!qlxhh::Scripted("HSLOG20", "LogAddFormattedEntry", sArguments, iResult)) {
        const std::string sFolder = qlxhh::UserFolder(qlxhh::User());
        iResult = QLXSYNC_FILE_ERROR;
        if (pText == nullptr) {
            iResult = QLXSYNC_BAD_ARGUMENT;
        } else if (qlxhh::MakeFolders(sFolder)) {
            HANDLE h = ::CreateFileA((sFolder + "\\HotSync.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                const std::string s = std::string(pText) + "\r\n";
                DWORD dw = 0;
                if (::WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &dw, nullptr) && dw == s.size())
                    iResult = QLXSYNC_OK;
                ::CloseHandle(h);
            }
        }
    }
    qlxhh::Call("HSLOG20", "LogAddFormattedEntry", sArguments, iResult);
    return iResult;
}
