/*
 * Gives settings tests their own registry keys, folders and login name in place of the user's.
 * Enter saves the global registry roots and places and puts the test's own in; the destructor puts
 * the saved ones back, so sandboxes that overlap must end in reverse order. Arguments returns the
 * key and folder names from which the second constructor enters the same sandbox again. The
 * registry tree is deleted only by a sandbox that has bOwner set.
 */
#include "tests/model/LUMTRAKSettingsSandbox.h"

#include <cstring>
#include <tchar.h>

#include "framework/core/QLXApp.h"
#include "framework/files/QLXWinFile.h"

namespace {

const TCHAR* const kInstall = TEXT("Software\\Quillfeather Software\\LUMTRAK\\4.0\\Installation");
TCHAR gLogin[256] = TEXT("tester");
DWORD gLoginError = 0;

// Stands in for the system's login query. The size counts the terminator, so "tester" needs room
// for 7 characters; a smaller buffer fails and nothing is copied.
BOOL FakeLogin(TCHAR* pBuffer, DWORD* pSize)
{
    if (gLoginError != 0) {
        ::SetLastError(gLoginError);
        return FALSE;
    }
    DWORD n = static_cast<DWORD>(_tcslen(gLogin)) + 1;
    if (*pSize < n) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pBuffer, gLogin, n * sizeof(TCHAR));
    *pSize = n;
    return TRUE;
}

QLXString Wide(const std::string& s)
{
    return QLXString(s.begin(), s.end());
}

} // namespace

LUMTRAKSettingsSandbox::LUMTRAKSettingsSandbox() : pTemp(new QLXTestTempDir), bOwner(true)
{
    // The key name must be set before Enter, which builds the registry root from it.
    tKey = QLXTestUniqueName(TEXT("Settings"));
    tFolder = pTemp->Path();
    for (const QLXString& t : {Program(), AppData(), Desktop()})
        MakeFolder(t);
    Enter();
}

LUMTRAKSettingsSandbox::LUMTRAKSettingsSandbox(const std::string& sKey, const std::string& sFolder)
    : tKey(Wide(sKey)), tFolder(Wide(sFolder))
{
    Enter();
}

void LUMTRAKSettingsSandbox::Enter()
{
    // An application object is made only if there is none yet, and it stays in place when the
    // sandbox ends.
    if (pQLXApp == nullptr) {
        static TCHAR empty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
    }
    pSavedUser = QLXRegKey::pCurrentUser;
    pSavedMachine = QLXRegKey::pLocalMachine;
    QLXString tRoot = TEXT("Software\\QLXTest\\") + tKey;
    QLXRegKey::pCurrentUser = pSavedUser->Create((tRoot + TEXT("\\HKCU")).c_str(), KEY_ALL_ACCESS);
    // The machine root is also created below the real current user, so no administrator rights are
    // needed. It goes through pSavedUser because pCurrentUser already points into the sandbox.
    QLXRegKey::pLocalMachine = pSavedUser->Create((tRoot + TEXT("\\HKLM")).c_str(), KEY_ALL_ACCESS);
    LUMTRAKPlaces places;
    // Static, because places holds bare pointers to these texts and they are needed after Enter
    // returns.
    static QLXString tProgram, tAppData, tDesktop;
    tProgram = Program();
    tAppData = AppData();
    tDesktop = Desktop();
    places.pProgramFolder = tProgram.c_str();
    places.pAppDataFolder = tAppData.c_str();
    places.pDesktopFolder = tDesktop.c_str();
    places.pUserName = &FakeLogin;
    savedPlaces = lumtrakPlacesSet(&places);
    LoginSet(TEXT("tester"));
}

LUMTRAKSettingsSandbox::~LUMTRAKSettingsSandbox()
{
    // The installation keys are closed before the roots they were created from, and all of them
    // before the tree is deleted.
    pUserInstall.reset();
    pMachineInstall.reset();
    lumtrakPlacesSet(&savedPlaces);
    delete QLXRegKey::pCurrentUser;
    delete QLXRegKey::pLocalMachine;
    QLXRegKey::pCurrentUser = pSavedUser;
    QLXRegKey::pLocalMachine = pSavedMachine;
    if (bOwner)
        ::RegDeleteTree(HKEY_CURRENT_USER, (TEXT("Software\\QLXTest\\") + tKey).c_str());
}

std::vector<std::string> LUMTRAKSettingsSandbox::Arguments() const
{
    return {QLXTestNarrow(tKey), QLXTestNarrow(tFolder)};
}

void LUMTRAKSettingsSandbox::MakeFolder(const QLXString& tPath) const
{
    QLXWinFile::CreateDirectoryPath((tPath + TEXT("\\")).c_str());
}

void LUMTRAKSettingsSandbox::WriteText(const QLXString& tPath, const std::string& sText) const
{
    MakeFolder(QLXWinFile::RemoveLastFileName(tPath.c_str()));
    QLXTestWriteFile(tPath, sText);
}

QLXRegKey& LUMTRAKSettingsSandbox::User()
{
    // The key is created on first use and then kept open until the sandbox ends.
    if (!pUserInstall)
        pUserInstall.reset(QLXRegKey::pCurrentUser->Create(kInstall, KEY_ALL_ACCESS));
    return *pUserInstall;
}

QLXRegKey& LUMTRAKSettingsSandbox::Machine()
{
    if (!pMachineInstall)
        pMachineInstall.reset(QLXRegKey::pLocalMachine->Create(kInstall, KEY_ALL_ACCESS));
    return *pMachineInstall;
}

bool LUMTRAKSettingsSandbox::UserHas(const TCHAR* pName)
{
    std::unique_ptr<QLXRegValue> p(User().ValueGet(pName));
    return p != nullptr;
}

QLXString LUMTRAKSettingsSandbox::UserText(const TCHAR* pName)
{
    std::unique_ptr<QLXRegValue> p(User().ValueGet(pName));
    // The marker keeps a missing value apart from one that holds an empty text.
    return p ? QLXString(p->Text()) : QLXString(TEXT("(absent)"));
}

void LUMTRAKSettingsSandbox::LoginSet(const TCHAR* pName, DWORD iError)
{
    _tcsncpy(gLogin, pName, 255);
    // _tcsncpy adds no terminator when the name has 255 characters or more.
    gLogin[255] = 0;
    // Any code but 0 makes FakeLogin fail with it before the name is looked at.
    gLoginError = iError;
}
