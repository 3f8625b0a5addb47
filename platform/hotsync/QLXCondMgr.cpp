// The conduit manager stand-in (CondMgr): four characters to a code, the
// first in the high byte.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXHotSync.h"

extern "C" long QLXCmStringToCode(const char* pText, DWORD* pCode)
{
    const std::string sArguments = qlxhh::Quoted(pText);
    long iResult = 0;
    if (!qlxhh::Scripted("CondMgr", "QLXCmStringToCode", sArguments, iResult)) {
        if (pText == nullptr || pCode == nullptr || std::strlen(pText) != 4) {
            iResult = QLXSYNC_BAD_ARGUMENT;
        } else {
            *pCode = qlxhh::Code(pText);
            iResult = QLXSYNC_OK;
        }
    }
    qlxhh::Call("CondMgr", "QLXCmStringToCode", sArguments, iResult);
    return iResult;
}
