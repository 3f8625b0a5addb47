// A Simple MAPI library for machines without a mail client.  Each call is
// appended as one line to the file named by QLX_MAPI_LOG; QLX_MAPI_FAIL names
// the call to fail ("logon", "send", "logoff") or "cancel" for a send the
// user abandons.
#include <windows.h>

#include "platform/QLXStandInLog.h"
#include <mapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Env(const char* pName) { return QLXStandInEnv(pName); }

void Record(const std::string& sLine) { QLXStandInRecord("QLX_MAPI_LOG", sLine); }

bool Fails(const char* pCall) { return Env("QLX_MAPI_FAIL") == pCall; }

std::string Text(const char* p) { return p ? p : "(null)"; }

} // namespace

extern "C" ULONG WINAPI MAPILogon(ULONG_PTR, LPSTR pProfile, LPSTR pPassword, FLAGS flFlags, ULONG,
                                  LPLHANDLE pSession)
{
    Record("logon profile=" + Text(pProfile) + " password=" + Text(pPassword) + " flags=" + std::to_string(flFlags));
    if (Fails("logon"))
        return MAPI_E_LOGIN_FAILURE;
    if (pSession)
        *pSession = 0x5150;
    return SUCCESS_SUCCESS;
}

extern "C" ULONG WINAPI MAPISendMail(LHANDLE lhSession, ULONG_PTR, lpMapiMessage pMessage, FLAGS flFlags, ULONG)
{
    std::string s = "send session=" + std::to_string(lhSession) + " flags=" + std::to_string(flFlags);
    if (pMessage) {
        s += " files=" + std::to_string(pMessage->nFileCount);
        for (ULONG i = 0; i < pMessage->nFileCount && pMessage->lpFiles; ++i) {
            const MapiFileDesc& f = pMessage->lpFiles[i];
            s += " position=" + std::to_string(static_cast<long>(f.nPosition)) + " path=" + Text(f.lpszPathName) +
                 " name=" + Text(f.lpszFileName);
            const DWORD dwAttributes = f.lpszPathName ? GetFileAttributesA(f.lpszPathName) : INVALID_FILE_ATTRIBUTES;
            s += dwAttributes == INVALID_FILE_ATTRIBUTES ? " readable=no" : " readable=yes";
        }
    }
    Record(s);
    if (Fails("cancel"))
        return MAPI_E_USER_ABORT;
    if (Fails("send"))
        return MAPI_E_FAILURE;
    return SUCCESS_SUCCESS;
}

extern "C" ULONG WINAPI MAPILogoff(LHANDLE lhSession, ULONG_PTR, FLAGS, ULONG)
{
    Record("logoff session=" + std::to_string(lhSession));
    return Fails("logoff") ? MAPI_E_FAILURE : SUCCESS_SUCCESS;
}
