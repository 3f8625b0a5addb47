#include "model/LUMTRAKConfiguration.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <shlobj.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXProfile.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMGUID.h"

LUMTRAKConfiguration* pLUMTRAKConfiguration = nullptr;

namespace {

const wchar_t* const kUsersIni = L"LUMTRAKUsers.ini";
// Below HKCU\Software; the profile adds the section as the last key.
const wchar_t* const kProfileKey = L"Quillfeather Software\\LUMTRAK\\4.0";
const wchar_t* const kSection = L"Installation";
constexpr DWORD kErrorNotLoggedOn = 1245;

LUMTRAKPlaces gPlaces;

bool IsTilde(const wchar_t* p)
{
    return p[0] == L'~' && p[1] == 0;
}

bool IsSet(const wchar_t* p)
{
    return p[0] != 0 && !IsTilde(p);
}

void CopyCut(wchar_t* pTarget, size_t iSize, const wchar_t* pSource)
{
    if (iSize == 0)
        return;
    size_t n = std::wcslen(pSource);
    if (n >= iSize)
        n = iSize - 1;
    std::wmemcpy(pTarget, pSource, n);
    pTarget[n] = 0;
}

template <size_t N>
void CopyCut(wchar_t (&target)[N], const QLXString& t)
{
    CopyCut(target, N, t.c_str());
}

} // namespace

// The folder and its missing parents; existing or unmakeable folders are tolerated.
void lumtrakCreateFolderLenient(const QLXString& tFolder)
{
    if (tFolder.empty())
        return;
    QLXString t = tFolder;
    if (!QLXWinFile::EndsWithSeparator(t.c_str()))
        t += L"\\";
    QLXWinFile::CreateDirectoryPath(t.c_str());
}

namespace {

QLXString DesktopFolder()
{
    if (gPlaces.pDesktopFolder != nullptr)
        return gPlaces.pDesktopFolder;
    wchar_t path[MAX_PATH + 1] = {};
    try {
        if (QLXShellGetSpecialFolderPath(nullptr, path, CSIDL_DESKTOPDIRECTORY, false))
            return path;
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    }
    return QLXString();
}

QLXString UsersIni()
{
    QLXString tData = QLXWinFile::PathSplice(lumtrakDirectory(L"Data"), kUsersIni);
    if (QLXWinFile::Exists(tData.c_str()))
        return tData;
    QLXString tHere = QLXWinFile::PathSplice(lumtrakDirectory(), kUsersIni);
    if (QLXWinFile::Exists(tHere.c_str()))
        return tHere;
    return QLXString();
}

// The registry half of the settings; null where only an INI file could stand in.
QLXProf* RegistryProfile(bool bWritable)
{
    auto* p = new QLXProf(nullptr, kProfileKey, bWritable);
    if (!p->IsRegistry()) {
        delete p;
        return nullptr;
    }
    p->Section(kSection);
    return p;
}

struct ProfileOwner {
    QLXProf* p;
    ~ProfileOwner() { delete p; }
};

bool SameKey(const wchar_t* a, const wchar_t* b)
{
    return a != nullptr && b != nullptr && _wcsicmp(a, b) == 0;
}

} // namespace

LUMTRAKPlaces lumtrakPlacesSet(const LUMTRAKPlaces* pPlaces) noexcept
{
    LUMTRAKPlaces previous = gPlaces;
    gPlaces = pPlaces != nullptr ? *pPlaces : LUMTRAKPlaces();
    return previous;
}

namespace lumtrakc {

bool UserName(QLXString& rName, DWORD iMax, DWORD& rError)
{
    std::wstring buffer(iMax + 1, L'\0');
    DWORD n = iMax + 1;
    BOOL ok = gPlaces.pUserName != nullptr ? gPlaces.pUserName(buffer.data(), &n) : ::GetUserNameW(buffer.data(), &n);
    if (!ok) {
        rError = ::GetLastError();
        return false;
    }
    buffer[iMax] = 0;
    rName = buffer.c_str();
    rError = 0;
    return true;
}

QLXString AppDataFolder()
{
    if (gPlaces.pAppDataFolder != nullptr)
        return gPlaces.pAppDataFolder;
    wchar_t path[MAX_PATH + 1] = {};
    try {
        if (QLXShellGetSpecialFolderPath(nullptr, path, CSIDL_APPDATA, false))
            return path;
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    }
    return QLXString();
}

QLXString PathToFiles(const LUMTRAKConfiguration& rSettings, const wchar_t* pName)
{
    QLXString tFolder;
    if (IsSet(rSettings.tPathToFiles)) {
        tFolder = rSettings.tPathToFiles;
        lumtrakCreateFolderLenient(tFolder);
    } else {
        QLXString tAppData = AppDataFolder();
        if (!tAppData.empty()) {
            tFolder = QLXWinFile::PathSplice(tAppData, L"QLX");
            QLXWinFile::CreateDirectory(tFolder.c_str());
            tFolder = QLXWinFile::PathSplice(tFolder, L"LUMTRAK");
            QLXWinFile::CreateDirectory(tFolder.c_str());
        } else {
            tFolder = lumtrakDirectory(L"Data");
            QLXWinFile::CreateDirectory(tFolder.c_str());
        }
    }
    if (pName != nullptr && pName[0] != 0)
        tFolder = QLXWinFile::PathSplice(tFolder, pName);
    return tFolder;
}

QLXString PathToReports(const LUMTRAKConfiguration& rSettings)
{
    if (IsSet(rSettings.tPathToReportFile)) {
        QLXString t = rSettings.tPathToReportFile;
        lumtrakCreateFolderLenient(t);
        return t;
    }
    QLXString tDesktop = DesktopFolder();
    if (!tDesktop.empty())
        return tDesktop;
    QLXString t = PathToFiles(rSettings, L"Reports");
    QLXWinFile::CreateDirectory(t.c_str());
    if (t.size() > 520)
        t.resize(520);
    return t;
}

void Error(const wchar_t* pFormat, ...) noexcept
{
    wchar_t text[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    if (pQLXApp != nullptr)
        pQLXApp->Error(L"%s", text);
    else
        QLXMessageBox(nullptr, text, L"Error", MB_TASKMODAL);
}

} // namespace lumtrakc

const wchar_t* lumtrakDirectory(const wchar_t* pName)
{
    static QLXString tResult;
    tResult = gPlaces.pProgramFolder != nullptr ? QLXString(gPlaces.pProgramFolder) : QLXApp::Directory();
    if (pName != nullptr && pName[0] != 0)
        tResult = QLXWinFile::PathSplice(tResult, pName);
    return tResult.c_str();
}

const wchar_t* lumtrakPathToFiles(const wchar_t* pName)
{
    static QLXString tResult;
    LUMTRAKConfiguration empty;
    tResult = lumtrakc::PathToFiles(pLUMTRAKConfiguration != nullptr ? *pLUMTRAKConfiguration : empty, pName);
    return tResult.c_str();
}

const wchar_t* lumtrakPathToReports()
{
    static QLXString tResult;
    LUMTRAKConfiguration empty;
    tResult = lumtrakc::PathToReports(pLUMTRAKConfiguration != nullptr ? *pLUMTRAKConfiguration : empty);
    return tResult.c_str();
}

const wchar_t* lumtrakPathToTaskList()
{
    static QLXString tResult;
    tResult = pLUMTRAKConfiguration != nullptr ? pLUMTRAKConfiguration->tPathToTaskList : L"";
    return tResult.c_str();
}

const wchar_t* lumtrakUsersIniPath()
{
    static QLXString tResult;
    tResult = UsersIni();
    return tResult.c_str();
}

void lumtrakExpandUser(wchar_t* pBuffer, size_t iSize)
{
    if (pBuffer == nullptr || iSize == 0)
        return;
    struct Placeholder {
        const wchar_t* pText;
        const wchar_t* pVariable;  // null: the login name
    };
    static const Placeholder kPlaceholders[] = {
        {L"%USER%", nullptr}, {L"%USERNAME%", L"USERNAME"}, {L"%NWUSERNAME%", L"NWUSERNAME"}};
    std::wstring tOut;
    const wchar_t* p = pBuffer;
    const wchar_t* pEnd = pBuffer + wcsnlen(pBuffer, iSize);
    while (p < pEnd) {
        const Placeholder* pFound = nullptr;
        for (const Placeholder& r : kPlaceholders) {
            size_t n = std::wcslen(r.pText);
            if (static_cast<size_t>(pEnd - p) >= n && _wcsnicmp(p, r.pText, n) == 0) {
                pFound = &r;
                break;
            }
        }
        if (pFound == nullptr) {
            tOut += *p++;
            continue;
        }
        p += std::wcslen(pFound->pText);
        if (pFound->pVariable == nullptr) {
            QLXString tName;
            DWORD iError = 0;
            if (lumtrakc::UserName(tName, 1024, iError))
                tOut += tName;
            else
                lumtrakc::Error(L"Unable to determine network login name");
        } else {
            wchar_t value[1025] = {};
            DWORD n = ::GetEnvironmentVariableW(pFound->pVariable, value, QLXCount(value));
            if (n == 0 || n >= QLXCount(value))
                lumtrakc::Error(L"Unable to get environment variable: %s", pFound->pVariable);
            else
                tOut += value;
        }
    }
    CopyCut(pBuffer, iSize, tOut.c_str());
}

LUMTRAKConfiguration::LUMTRAKConfiguration() noexcept = default;

LUMTRAKConfiguration::~LUMTRAKConfiguration() = default;

void LUMTRAKConfiguration::Defaults() noexcept
{
    bPathToFilesChanged = 0;
    bIgnoreRegistry = 0;
    bIsConfigured = 0;
    for (wchar_t* p : {tSite, tPathToFiles, tPathToInternet, tPathToStudents, tPathToTaskList, tPathToReportFile,
                       tPathToNetworkFiles, tDatabase, tDefaultHostSchool, tDirector})
        p[0] = 0;
    tFormatCourse[0] = 0;
    tFormatStudent[0] = 0;
    uFontSize = 0;
    uForceWidth = 0;
    eTaskNumbering = 0;
    iNextCourseId = 1;
    iPositionX = iPositionY = iFindPosX = iFindPosY = iGapPosX = iGapPosY = 0;
    bCreateMenu = bSkipDLLRegister = bShowLegendField = bShowMaxAssessField = bStudentIdOnCertificate = 0;
    bDontShowMoveDialog = bEnableGap = bEnableGrid = bEnableSendTo = bAddDemoHighSchool = bViewInactive = 0;
    bShowThresholdField = 1;
    bDebug = bDebugLogTest = 0;
    const LUMGUIDSettings tGUID;
    CopyCut(tGUIDHost, TextChars, tGUID.tHost.c_str());
    uGUIDPort = tGUID.iPort;
    uGUIDTries = static_cast<uint32_t>(tGUID.iTries);
}

void LUMTRAKConfiguration::GUIDSettingsApply() const
{
    LUMGUIDSettings& r = LUMGUIDSettings::Current();
    const LUMGUIDSettings tDefault;
    r.tHost = tGUIDHost[0] != 0 ? tGUIDHost : tDefault.tHost.c_str();
    r.iPort = uGUIDPort > 0 && uGUIDPort <= 0xFFFF ? static_cast<INTERNET_PORT>(uGUIDPort) : tDefault.iPort;
    // At least one send, so that a request is made at all.
    r.iTries = static_cast<int>(std::clamp<uint32_t>(uGUIDTries, 1, 1000));
}

void LUMTRAKConfiguration::ReadValues(QLXProf& r)
{
    auto flag = [&r](const wchar_t* pName, uint8_t& rMember) {
        bool b = rMember != 0;
        r.Read(pName, b);
        rMember = b ? 1 : 0;
    };
    auto number = [&r](const wchar_t* pName, uint32_t& rMember) {
        unsigned int u = rMember;
        r.Read(pName, u);
        rMember = u;
    };
    auto signedNumber = [&r](const wchar_t* pName, int32_t& rMember) {
        int i = rMember;
        r.Read(pName, i);
        rMember = i;
    };
    flag(L"IgnoreRegistry", bIgnoreRegistry);
    flag(L"IsConfigured", bIsConfigured);
    r.Read(L"Site", tSite, TextChars);
    r.Read(L"PathToFiles", tPathToFiles, TextChars);
    r.Read(L"PathToInternet", tPathToInternet, TextChars);
    r.Read(L"PathToNetworkFiles", tPathToNetworkFiles, TextChars);
    r.Read(L"PathToStudents", tPathToStudents, TextChars);
    r.Read(L"PathToTaskList", tPathToTaskList, TextChars);
    r.Read(L"PathToReportFile", tPathToReportFile, TextChars);
    r.Read(L"Database", tDatabase, TextChars);
    r.Read(L"DefaultHostSchool", tDefaultHostSchool, TextChars);
    r.Read(L"Director", tDirector, TextChars);
    number(L"FontSize", uFontSize);
    r.Read(L"FormatCourse", tFormatCourse, FormatChars);
    r.Read(L"FormatStudent", tFormatStudent, FormatChars);
    signedNumber(L"LUMTRAKPositionX", iPositionX);
    signedNumber(L"LUMTRAKPositionY", iPositionY);
    signedNumber(L"FindPosX", iFindPosX);
    signedNumber(L"FindPosY", iFindPosY);
    signedNumber(L"GapPosX", iGapPosX);
    signedNumber(L"GapPosY", iGapPosY);
    flag(L"CreateMenu", bCreateMenu);
    number(L"ForceWidth", uForceWidth);
    flag(L"SkipDLLRegister", bSkipDLLRegister);
    flag(L"ShowLegendField", bShowLegendField);
    flag(L"ShowMaxAssessField", bShowMaxAssessField);
    flag(L"ShowThresholdField", bShowThresholdField);
    flag(L"StudentIdOnCertificate", bStudentIdOnCertificate);
    flag(L"DontShowMoveDialog", bDontShowMoveDialog);
    flag(L"EnableGap", bEnableGap);
    flag(L"EnableGrid", bEnableGrid);
    flag(L"EnableSendTo", bEnableSendTo);
    flag(L"AddDemoHighSchool", bAddDemoHighSchool);
    flag(L"ViewInactive", bViewInactive);
    number(L"TaskNumbering", eTaskNumbering);
    signedNumber(L"NextCourseId", iNextCourseId);
    flag(L"Debug", bDebug);
    flag(L"Debug.LogTest", bDebugLogTest);
    r.Read(L"GUIDHost", tGUIDHost, TextChars);
    number(L"GUIDPort", uGUIDPort);
    number(L"GUIDTries", uGUIDTries);

    lumtrakExpandUser(tPathToFiles, TextChars);
    lumtrakExpandUser(tPathToTaskList, TextChars);
    lumtrakExpandUser(tPathToReportFile, TextChars);
    for (wchar_t* p : {tPathToInternet, tPathToStudents, tPathToReportFile, tPathToTaskList, tDatabase,
                       tDefaultHostSchool, tFormatCourse, tFormatStudent})
        if (IsTilde(p))
            p[0] = 0;
    // Always shown: the stored value is kept for older programs only.
    bShowThresholdField = 1;
}

void LUMTRAKConfiguration::WriteValues(QLXProf& r)
{
    auto edited = [this](const wchar_t* pName) { return SameKey(pEditedKey, pName); };
    r.Write(L"IsConfigured", bIsConfigured != 0);
    r.Write(L"Site", tSite);
    if (bPathToFilesChanged)
        r.Write(L"PathToFiles", tPathToFiles);
    r.Write(L"PathToNetworkFiles", tPathToNetworkFiles);
    r.Write(L"PathToTaskList", tPathToTaskList);
    r.Write(L"PathToReportFile", tPathToReportFile);
    r.Write(L"Database", tDatabase);
    r.Write(L"Director", tDirector);
    r.Write(L"FontSize", static_cast<unsigned int>(uFontSize));
    r.Write(L"LUMTRAKPositionX", static_cast<unsigned int>(iPositionX));
    r.Write(L"LUMTRAKPositionY", static_cast<unsigned int>(iPositionY));
    r.Write(L"FindPosX", static_cast<unsigned int>(iFindPosX));
    r.Write(L"FindPosY", static_cast<unsigned int>(iFindPosY));
    r.Write(L"GapPosX", static_cast<unsigned int>(iGapPosX));
    r.Write(L"GapPosY", static_cast<unsigned int>(iGapPosY));
    if (edited(L"ForceWidth"))
        r.Write(L"ForceWidth", static_cast<unsigned int>(uForceWidth));
    if (edited(L"ShowLegendField"))
        r.Write(L"ShowLegendField", bShowLegendField != 0);
    if (edited(L"ShowMaxAssessField"))
        r.Write(L"ShowMaxAssessField", bShowMaxAssessField != 0);
    if (edited(L"ShowThresholdField"))
        r.Write(L"ShowThresholdField", bShowThresholdField != 0);
    if (edited(L"StudentIdOnCertificate"))
        r.Write(L"StudentIdOnCertificate", bStudentIdOnCertificate != 0);
    r.Write(L"DontShowMoveDialog", bDontShowMoveDialog != 0);
    r.Write(L"EnableGap", bEnableGap != 0);
    r.Write(L"EnableGrid", bEnableGrid != 0);
    r.Write(L"EnableSendTo", bEnableSendTo != 0);
    r.Write(L"ViewInactive", bViewInactive != 0);
    r.Write(L"TaskNumbering", static_cast<unsigned int>(eTaskNumbering));
    r.Write(L"NextCourseId", static_cast<unsigned int>(iNextCourseId));
}

void LUMTRAKConfiguration::Read()
{
    Defaults();

    QLXString tIni = QLXWinFile::PathSplice(lumtrakDirectory(L"Data"), kUsersIni);
    if (!QLXWinFile::Exists(tIni.c_str()))
        tIni = QLXWinFile::PathSplice(lumtrakDirectory(), kUsersIni);
    {
        QLXProf ini(tIni.c_str(), nullptr, false);
        ini.Section(L"Default");
        ReadValues(ini);
    }

    QLXString tUser;
    DWORD iError = 0;
    if (!lumtrakc::UserName(tUser, 2048, iError)) {
        if (iError != kErrorNotLoggedOn)
            throw new QLXFatalError(L"LUMTRAKConfiguration::Read()", L"Unable to get user name: %d",
                                    static_cast<int>(iError));
        tUser = L"NotLoggedOn";
    }
    {
        QLXProf ini(tIni.c_str(), nullptr, false);
        ini.Section(tUser.c_str());
        ReadValues(ini);
    }

    if (!bIgnoreRegistry) {
        ProfileOwner reg{RegistryProfile(false)};
        if (reg.p != nullptr)
            ReadValues(*reg.p);
        if (tPathToTaskList[0] == 0) {
            QLXString tTaskList = QLXWinFile::PathSplice(lumtrakDirectory(L"Data"), L"TaskList");
            if (!QLXWinFile::IsDirectory(tTaskList.c_str()))
                tTaskList = lumtrakc::PathToFiles(*this, L"TaskList");
            if (QLXWinFile::IsDirectory(tTaskList.c_str()))
                CopyCut(tPathToTaskList, tTaskList);
            else
                lumtrakc::Error(
                    L"Unable to find path to task list database.  Consultyour system administrator.");
        }
    }

    if (iPositionX < 0 || iPositionX >= QLXApp::ScreenWidth())
        iPositionX = 0;
    if (iPositionY < 0 || iPositionY >= QLXApp::ScreenHeight())
        iPositionY = 0;
    GUIDSettingsApply();
}

void LUMTRAKConfiguration::Write() noexcept
{
    static const wchar_t* const kLocation = L"LUMTRAKConfiguration::Write()";
    try {
        QLXString tIni = UsersIni();
        if (!tIni.empty()) {
            QLXString tUser;
            DWORD iError = 0;
            if (!lumtrakc::UserName(tUser, 2048, iError))
                throw new QLXFatalError(kLocation, L"Unable to get user name: %d", static_cast<int>(iError));
            QLXProf ini(tIni.c_str(), nullptr, true);
            ini.Section(tUser.c_str());
            WriteValues(ini);
        }
        if (!bIgnoreRegistry) {
            ProfileOwner reg{RegistryProfile(true)};
            if (reg.p != nullptr)
                WriteValues(*reg.p);
        }
    } catch (...) {
        // Settings that silently fail to persist come back wrong at the next start: say so, once a run.
        static bool bShown = false;
        QLXError* pError = QLXErrorCurrent(kLocation, L"Uncaught exception");
        wchar_t text[1024];
        QLXFormat(text, QLXCount(text), L"Unable to save the settings: %s - %s", pError->Location(),
                  pError->Message());
        if (pQLXLog != nullptr)
            pQLXLog->Warning(L"%s", text);
        else
            QLXErrorLogQuiet(kLocation, L"%s", text);
        if (!bShown) {
            bShown = true;
            QLXMessageBox(nullptr, text, L"LUMTRAK Configuration", MB_OK | MB_ICONWARNING | MB_TASKMODAL);
        }
        QLXErrorEnd(pError);
    }
}

bool LUMTRAKConfiguration::IsTrueFalse(const wchar_t* pText) noexcept
{
    return pText != nullptr && (_wcsicmp(pText, L"true") == 0 || _wcsicmp(pText, L"false") == 0);
}

bool LUMTRAKConfiguration::TrueFalseValue(const wchar_t* pText)
{
    if (pText != nullptr && _wcsicmp(pText, L"true") == 0)
        return true;
    if (pText != nullptr && _wcsicmp(pText, L"false") == 0)
        return false;
    throw new QLXFatalError(L"LUMTRAKConfiguration::TrueFalseValue()", L"Illegal True/False Value: '%s'",
                            pText != nullptr ? pText : L"");
}

void LUMTRAKConfiguration::SetValue(const wchar_t* pKey, const wchar_t* pValue)
{
    Read();
    const wchar_t* pK = pKey != nullptr ? pKey : L"";
    const wchar_t* pV = pValue != nullptr ? pValue : L"";
    struct Flag {
        const wchar_t* pName;
        uint8_t LUMTRAKConfiguration::*pMember;
    };
    static const Flag kFlags[] = {
        {L"ShowThresholdField", &LUMTRAKConfiguration::bShowThresholdField},
        {L"ShowLegendField", &LUMTRAKConfiguration::bShowLegendField},
        {L"ShowMaxAssessField", &LUMTRAKConfiguration::bShowMaxAssessField},
        {L"StudentIdOnCertificate", &LUMTRAKConfiguration::bStudentIdOnCertificate},
        {L"EnableGap", &LUMTRAKConfiguration::bEnableGap},
        {L"EnableGrid", &LUMTRAKConfiguration::bEnableGrid},
        {L"EnableSendTo", &LUMTRAKConfiguration::bEnableSendTo},
        {L"AddDemoHighSchool", &LUMTRAKConfiguration::bAddDemoHighSchool},
        {L"ViewInactive", &LUMTRAKConfiguration::bViewInactive},
    };
    bool bDone = false;
    for (const Flag& r : kFlags) {
        if (SameKey(pK, r.pName) && IsTrueFalse(pV)) {
            this->*r.pMember = TrueFalseValue(pV) ? 1 : 0;
            bDone = true;
            break;
        }
    }
    if (!bDone && SameKey(pK, L"ForceWidth")) {
        uForceWidth = static_cast<uint32_t>(_wtoi(pV));
        bDone = true;
    } else if (!bDone && SameKey(pK, L"Director")) {
        CopyCut(tDirector, TextChars, pV);
        bDone = true;
    } else if (!bDone && SameKey(pK, L"TaskNumbering")) {
        if (SameKey(pV, L"Sequential")) {
            eTaskNumbering = 0;
            bDone = true;
        } else if (SameKey(pV, L"01.02.03")) {
            eTaskNumbering = 1;
            bDone = true;
        }
    }
    if (!bDone)
        lumtrakc::Error(L"Bad Field/Value: '%s', '%s'", pK, pV);
    pEditedKey = pK;
    Write();
    pEditedKey = nullptr;
}

int lumtrakRegEditArgs(LUMTRAKConfiguration& rSettings, int iCount, wchar_t** ppArgs)
{
    int iTaken = 0;
    for (int i = 1; i < iCount; ++i) {
        if (_wcsicmp(ppArgs[i], L"-regedit") == 0 && i + 2 < iCount) {
            rSettings.SetValue(ppArgs[i + 1], ppArgs[i + 2]);
            i += 2;
            ++iTaken;
        }
    }
    return iTaken;
}
