/*
 * Loads and saves the program's settings, and derives from them the folders for data files,
 * reports and the task list. Read() builds the object in layers: built-in defaults, the Default
 * section of LUMTRAKUsers.ini, the section named after the login, then the registry. ReadValues()
 * runs once per layer, so a later layer can override an earlier one. Write() sends the values
 * through WriteValues() to the user's INI section, if that file exists, and then to the registry.
 * The functions that return const TCHAR* each keep their text in a static string, so a result
 * lasts only until the same function is called again.
 */
#include "model/LUMTRAKConfiguration.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <shlobj.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXProfile.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMGUID.h"

// Starts out null. The lumtrakPathTo functions test it before use, so they can be called before
// any configuration is set.
LUMTRAKConfiguration* pLUMTRAKConfiguration = nullptr;

namespace {

const TCHAR* const kUsersIni = TEXT("LUMTRAKUsers.ini");
// Below HKCU\Software; the profile adds the section as the last key.
const TCHAR* const kProfileKey = TEXT("Quillfeather Software\\LUMTRAK\\4.0");
const TCHAR* const kSection = TEXT("Installation");
// Read() tolerates this one login failure and carries on as the user "NotLoggedOn"; with another
// code it throws.
constexpr DWORD kErrorNotLoggedOn = 1245;

// Replacements for the program, desktop and application-data folders and for the login lookup. A
// null member means that the system is asked instead. lumtrakPlacesSet() swaps the whole set.
LUMTRAKPlaces gPlaces;

// A lone "~" is a stored value that stands for "blank"; "~\Data" does not match, because the
// second character must be the terminator.
bool IsTilde(const TCHAR* p)
{
    return p[0] == TEXT('~') && p[1] == 0;
}

bool IsSet(const TCHAR* p)
{
    return p[0] != 0 && !IsTilde(p);
}

// Copies at most iSize - 1 characters and always terminates the target, unless iSize is 0, when
// nothing is written. With iSize 4, "abcdef" has n = 6, which is cut to 3 and leaves "abc". The
// two texts must not overlap, since memcpy does the copying.
void CopyCut(TCHAR* pTarget, size_t iSize, const TCHAR* pSource)
{
    if (iSize == 0)
        return;
    size_t n = _tcslen(pSource);
    if (n >= iSize)
        n = iSize - 1;
    std::memcpy(pTarget, pSource, n * sizeof(TCHAR));
    pTarget[n] = 0;
}

// Takes the size from the array type, so it works for the member arrays but not for a TCHAR
// pointer, which needs the form with an explicit size.
template <size_t N>
void CopyCut(TCHAR (&target)[N], const QLXString& t)
{
    CopyCut(target, N, t.c_str());
}

} // namespace

// The folder and its missing parents; existing or unmakeable folders are tolerated.
void lumtrakCreateFolderLenient(const QLXString& tFolder)
{
    // Without this test an empty name would turn into "\" below and refer to the root of the
    // current drive.
    if (tFolder.empty())
        return;
    QLXString t = tFolder;
    if (!QLXWinFile::EndsWithSeparator(t.c_str()))
        t += TEXT("\\");
    QLXWinFile::CreateDirectoryPath(t.c_str());
}

namespace {

// An empty result means that the desktop could not be found; a thrown error is logged rather than
// passed on. PathToReports() then falls back to a Reports folder.
QLXString DesktopFolder()
{
    if (gPlaces.pDesktopFolder != nullptr)
        return gPlaces.pDesktopFolder;
    TCHAR path[MAX_PATH + 1] = {};
    try {
        if (QLXShellGetSpecialFolderPath(nullptr, path, CSIDL_DESKTOPDIRECTORY, false))
            return path;
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    }
    return QLXString();
}

// Looks in the Data folder first and in the program folder second, and gives an empty text when
// neither holds the file. Write() relies on the empty text to skip the INI half, so saving does
// not start a new users file.
QLXString UsersIni()
{
    QLXString tData = QLXWinFile::PathSplice(lumtrakDirectory(TEXT("Data")), kUsersIni);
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

// Deletes the profile when the scope ends, also when ReadValues() or WriteValues() throws. A null
// p is fine, as deleting null does nothing. Do not copy an instance: both copies would delete the
// same profile.
struct ProfileOwner {
    QLXProf* p;
    ~ProfileOwner() { delete p; }
};

// Ignores case. Null on either side gives false, so while pEditedKey is null no key counts as
// edited.
bool SameKey(const TCHAR* a, const TCHAR* b)
{
    return a != nullptr && b != nullptr && _tcsicmp(a, b) == 0;
}

} // namespace

// Hands back the old set by value, so that a caller can install its own and later restore the
// previous one. Null resets everything to the system's answers. Only the pointers are copied: the
// texts behind them must stay alive as long as the set is installed.
LUMTRAKPlaces lumtrakPlacesSet(const LUMTRAKPlaces* pPlaces) noexcept
{
    LUMTRAKPlaces previous = gPlaces;
    gPlaces = pPlaces != nullptr ? *pPlaces : LUMTRAKPlaces();
    return previous;
}

namespace lumtrakc {

// On success rName holds the login and rError is 0; on failure rName is left untouched and rError
// holds the system's code. The buffer has one place more than iMax for the terminator, so 2048
// gives 2049 characters.
bool UserName(QLXString& rName, DWORD iMax, DWORD& rError)
{
    QLXString buffer(iMax + 1, TEXT('\0'));
    DWORD n = iMax + 1;
    BOOL ok = gPlaces.pUserName != nullptr ? gPlaces.pUserName(buffer.data(), &n) : ::GetUserName(buffer.data(), &n);
    if (!ok) {
        // Must directly follow the failed call, because a further system call could replace the
        // code.
        rError = ::GetLastError();
        return false;
    }
    // Guarantees a terminator within the buffer, whatever the replacement function wrote; the
    // assignment through c_str() then drops the unused tail.
    buffer[iMax] = 0;
    rName = buffer.c_str();
    rError = 0;
    return true;
}

QLXString AppDataFolder()
{
    if (gPlaces.pAppDataFolder != nullptr)
        return gPlaces.pAppDataFolder;
    TCHAR path[MAX_PATH + 1] = {};
    try {
        if (QLXShellGetSpecialFolderPath(nullptr, path, CSIDL_APPDATA, false))
            return path;
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    }
    return QLXString();
}

// Picks the configured folder if it is neither empty nor "~", otherwise QLX\LUMTRAK below the
// application-data folder, and the program's Data folder if that is unknown too. The chosen folder
// is created on the way, but pName is merely appended: a caller that needs the subfolder itself
// has to create it, as PathToReports() does.
QLXString PathToFiles(const LUMTRAKConfiguration& rSettings, const TCHAR* pName)
{
    QLXString tFolder;
    if (IsSet(rSettings.tPathToFiles)) {
        tFolder = rSettings.tPathToFiles;
        lumtrakCreateFolderLenient(tFolder);
    } else {
        QLXString tAppData = AppDataFolder();
        if (!tAppData.empty()) {
            tFolder = QLXWinFile::PathSplice(tAppData, TEXT("QLX"));
            // One level at a time, parent first: QLX has to exist before LUMTRAK can be made
            // inside it. The results are not checked, since the folders normally exist already.
            QLXWinFile::CreateDirectory(tFolder.c_str());
            tFolder = QLXWinFile::PathSplice(tFolder, TEXT("LUMTRAK"));
            QLXWinFile::CreateDirectory(tFolder.c_str());
        } else {
            tFolder = lumtrakDirectory(TEXT("Data"));
            QLXWinFile::CreateDirectory(tFolder.c_str());
        }
    }
    if (pName != nullptr && pName[0] != 0)
        tFolder = QLXWinFile::PathSplice(tFolder, pName);
    return tFolder;
}

// Tries the configured folder, then the desktop, then Reports below the data files. Despite its
// name, tPathToReportFile is treated as a folder here and is created if need be.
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
    QLXString t = PathToFiles(rSettings, TEXT("Reports"));
    QLXWinFile::CreateDirectory(t.c_str());
    if (t.size() > 520)
        t.resize(520);
    return t;
}

} // namespace lumtrakc

// The static text is overwritten before pName is read, so pName must not be an earlier result of
// this function. Callers here splice the result into a string of their own before calling again.
const TCHAR* lumtrakDirectory(const TCHAR* pName)
{
    static QLXString tResult;
    tResult = gPlaces.pProgramFolder != nullptr ? QLXString(gPlaces.pProgramFolder) : QLXApp::Directory();
    if (pName != nullptr && pName[0] != 0)
        tResult = QLXWinFile::PathSplice(tResult, pName);
    return tResult.c_str();
}

// With no configuration set, a freshly constructed one stands in, and the same fallbacks apply as
// for real settings.
const TCHAR* lumtrakPathToFiles(const TCHAR* pName)
{
    static QLXString tResult;
    LUMTRAKConfiguration empty;
    tResult = lumtrakc::PathToFiles(pLUMTRAKConfiguration != nullptr ? *pLUMTRAKConfiguration : empty, pName);
    return tResult.c_str();
}

const TCHAR* lumtrakPathToReports()
{
    static QLXString tResult;
    LUMTRAKConfiguration empty;
    tResult = lumtrakc::PathToReports(pLUMTRAKConfiguration != nullptr ? *pLUMTRAKConfiguration : empty);
    return tResult.c_str();
}

const TCHAR* lumtrakPathToTaskList()
{
    static QLXString tResult;
    tResult = pLUMTRAKConfiguration != nullptr ? pLUMTRAKConfiguration->tPathToTaskList : TEXT("");
    return tResult.c_str();
}

const TCHAR* lumtrakUsersIniPath()
{
    static QLXString tResult;
    tResult = UsersIni();
    return tResult.c_str();
}

void lumtrakExpandUser(TCHAR* pBuffer, size_t iSize)
{
    if (pBuffer == nullptr || iSize == 0)
        return;
    struct Placeholder {
        const TCHAR* pText;
        const TCHAR* pVariable;  // null: the login name
    };
    // The order of the entries does not matter: the closing percent sign belongs to the text, so
    // "%USER%" cannot match the start of "%USERNAME%".
    static const Placeholder kPlaceholders[] = {
        {TEXT("%USER%"), nullptr}, {TEXT("%USERNAME%"), TEXT("USERNAME")}, {TEXT("%NWUSERNAME%"), TEXT("NWUSERNAME")}};
    QLXString tOut;
    const TCHAR* p = pBuffer;
    // The length is bounded by iSize, so a buffer without a terminator is not read past its end.
    const TCHAR* pEnd = pBuffer + _tcsnlen(pBuffer, iSize);
    while (p < pEnd) {
        const Placeholder* pFound = nullptr;
        for (const Placeholder& r : kPlaceholders) {
            size_t n = _tcslen(r.pText);
            if (static_cast<size_t>(pEnd - p) >= n && _tcsnicmp(p, r.pText, n) == 0) {
                pFound = &r;
                break;
            }
        }
        if (pFound == nullptr) {
            tOut += *p++;
            continue;
        }
        // Skips the placeholder before its value is looked up. If the lookup fails, the user is
        // told and the placeholder simply vanishes from the result.
        p += _tcslen(pFound->pText);
        if (pFound->pVariable == nullptr) {
            QLXString tName;
            DWORD iError = 0;
            if (lumtrakc::UserName(tName, 1024, iError))
                tOut += tName;
            else
                QLXAppErrorBox(TEXT("Unable to determine network login name"));
        } else {
            TCHAR value[1025] = {};
            DWORD n = ::GetEnvironmentVariable(pFound->pVariable, value, QLXCount(value));
            // A return of 0 covers a variable that is missing or empty. When the value does not
            // fit, the call returns the size it needs, hence the second test; up to 1024
            // characters are accepted.
            if (n == 0 || n >= QLXCount(value))
                QLXAppErrorBox(TEXT("Unable to get environment variable: %s"), pFound->pVariable);
            else
                tOut += value;
        }
    }
    CopyCut(pBuffer, iSize, tOut.c_str());
}

LUMTRAKConfiguration::LUMTRAKConfiguration() noexcept = default;

LUMTRAKConfiguration::~LUMTRAKConfiguration() = default;

// Resets the object before the layers are read, so that nothing from an earlier Read() shines
// through where no layer has a value.
void LUMTRAKConfiguration::Defaults() noexcept
{
    bPathToFilesChanged = 0;
    bIgnoreRegistry = 0;
    bIsConfigured = 0;
    // Clearing the first character is enough, as these arrays are read as terminated texts.
    for (TCHAR* p : {tSite, tPathToFiles, tPathToInternet, tPathToStudents, tPathToTaskList, tPathToReportFile,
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
    // Taken from a new LUMGUIDSettings, so these defaults are defined in one place and cannot
    // drift apart.
    const LUMGUIDSettings tGUID;
    CopyCut(tGUIDHost, TextChars, QLXStringFromW(tGUID.tHost).c_str());
    uGUIDPort = tGUID.iPort;
    uGUIDTries = static_cast<uint32_t>(tGUID.iTries);
    CopyCut(tAuthIdKey, TextChars, AuthIdKeyDefault);
}

// Copies the GUID settings into the shared LUMGUIDSettings::Current(), replacing unusable values.
// An empty host gives the default host; a port outside 1 to 65535, such as 0 or 70000, gives the
// default port. The tries are held between 1 and 1000, so 0 becomes 1 and 5000 becomes 1000.
void LUMTRAKConfiguration::GUIDSettingsApply() const
{
    LUMGUIDSettings& r = LUMGUIDSettings::Current();
    const LUMGUIDSettings tDefault;
    r.tHost = tGUIDHost[0] != 0 ? QLXStringToW(tGUIDHost) : tDefault.tHost;
    r.iPort = uGUIDPort > 0 && uGUIDPort <= 0xFFFF ? static_cast<INTERNET_PORT>(uGUIDPort) : tDefault.iPort;
    // At least one send, so that a request is made at all.
    r.iTries = static_cast<int>(std::clamp<uint32_t>(uGUIDTries, 1, 1000));
}

// Reads one layer on top of the values already present. It runs up to three times per Read(), so
// the clean-up at its end must be harmless when repeated.
void LUMTRAKConfiguration::ReadValues(QLXProf& r)
{
    // The helpers seed a temporary of the type the profile expects with the member's present
    // value. If the profile leaves it alone, the value of the earlier layer is stored back
    // unchanged.
    auto flag = [&r](const TCHAR* pName, uint8_t& rMember) {
        bool b = rMember != 0;
        r.Read(pName, b);
        rMember = b ? 1 : 0;
    };
    auto number = [&r](const TCHAR* pName, uint32_t& rMember) {
        unsigned int u = rMember;
        r.Read(pName, u);
        rMember = u;
    };
    auto signedNumber = [&r](const TCHAR* pName, int32_t& rMember) {
        int i = rMember;
        r.Read(pName, i);
        rMember = i;
    };
    flag(TEXT("IgnoreRegistry"), bIgnoreRegistry);
    flag(TEXT("IsConfigured"), bIsConfigured);
    r.Read(TEXT("Site"), tSite, TextChars);
    r.Read(TEXT("PathToFiles"), tPathToFiles, TextChars);
    r.Read(TEXT("PathToInternet"), tPathToInternet, TextChars);
    r.Read(TEXT("PathToNetworkFiles"), tPathToNetworkFiles, TextChars);
    r.Read(TEXT("PathToStudents"), tPathToStudents, TextChars);
    r.Read(TEXT("PathToTaskList"), tPathToTaskList, TextChars);
    r.Read(TEXT("PathToReportFile"), tPathToReportFile, TextChars);
    r.Read(TEXT("Database"), tDatabase, TextChars);
    r.Read(TEXT("DefaultHostSchool"), tDefaultHostSchool, TextChars);
    r.Read(TEXT("Director"), tDirector, TextChars);
    number(TEXT("FontSize"), uFontSize);
    r.Read(TEXT("FormatCourse"), tFormatCourse, FormatChars);
    r.Read(TEXT("FormatStudent"), tFormatStudent, FormatChars);
    signedNumber(TEXT("LUMTRAKPositionX"), iPositionX);
    signedNumber(TEXT("LUMTRAKPositionY"), iPositionY);
    signedNumber(TEXT("FindPosX"), iFindPosX);
    signedNumber(TEXT("FindPosY"), iFindPosY);
    signedNumber(TEXT("GapPosX"), iGapPosX);
    signedNumber(TEXT("GapPosY"), iGapPosY);
    flag(TEXT("CreateMenu"), bCreateMenu);
    number(TEXT("ForceWidth"), uForceWidth);
    flag(TEXT("SkipDLLRegister"), bSkipDLLRegister);
    flag(TEXT("ShowLegendField"), bShowLegendField);
    flag(TEXT("ShowMaxAssessField"), bShowMaxAssessField);
    flag(TEXT("ShowThresholdField"), bShowThresholdField);
    flag(TEXT("StudentIdOnCertificate"), bStudentIdOnCertificate);
    flag(TEXT("DontShowMoveDialog"), bDontShowMoveDialog);
    flag(TEXT("EnableGap"), bEnableGap);
    flag(TEXT("EnableGrid"), bEnableGrid);
    flag(TEXT("EnableSendTo"), bEnableSendTo);
    flag(TEXT("AddDemoHighSchool"), bAddDemoHighSchool);
    flag(TEXT("ViewInactive"), bViewInactive);
    number(TEXT("TaskNumbering"), eTaskNumbering);
    signedNumber(TEXT("NextCourseId"), iNextCourseId);
    flag(TEXT("Debug"), bDebug);
    flag(TEXT("Debug.LogTest"), bDebugLogTest);
    r.Read(TEXT("GUIDHost"), tGUIDHost, TextChars);
    number(TEXT("GUIDPort"), uGUIDPort);
    number(TEXT("GUIDTries"), uGUIDTries);
    r.Read(TEXT("AuthIdKey"), tAuthIdKey, TextChars);
    // A key of fewer than ten characters counts as not set, and the default takes its place.
    if (_tcslen(tAuthIdKey) < 10)
        CopyCut(tAuthIdKey, TextChars, AuthIdKeyDefault);

    lumtrakExpandUser(tPathToFiles, TextChars);
    lumtrakExpandUser(tPathToTaskList, TextChars);
    lumtrakExpandUser(tPathToReportFile, TextChars);
    // Turns "~" into an empty text, which lets a later layer blank out what an earlier one
    // supplied. tPathToFiles is not in this list; IsSet() handles its "~" when the folder is
    // worked out.
    for (TCHAR* p : {tPathToInternet, tPathToStudents, tPathToReportFile, tPathToTaskList, tDatabase,
                       tDefaultHostSchool, tFormatCourse, tFormatStudent})
        if (IsTilde(p))
            p[0] = 0;
    // Always shown: the stored value is kept for older programs only.
    bShowThresholdField = 1;
}

// Writes the same selection of keys to whichever profile it is given. Keys guarded by edited() go
// out only while SetValue() is changing that very key, so an ordinary save leaves the stored ones
// alone.
void LUMTRAKConfiguration::WriteValues(QLXProf& r)
{
    auto edited = [this](const TCHAR* pName) { return SameKey(pEditedKey, pName); };
    r.Write(TEXT("IsConfigured"), bIsConfigured != 0);
    r.Write(TEXT("Site"), tSite);
    // The member holds the text after placeholders were expanded. Writing it only on a change
    // keeps an entry such as "D:\%USER%" from being replaced by one user's folder.
    if (bPathToFilesChanged)
        r.Write(TEXT("PathToFiles"), tPathToFiles);
    r.Write(TEXT("PathToNetworkFiles"), tPathToNetworkFiles);
    r.Write(TEXT("PathToTaskList"), tPathToTaskList);
    r.Write(TEXT("PathToReportFile"), tPathToReportFile);
    r.Write(TEXT("Database"), tDatabase);
    r.Write(TEXT("Director"), tDirector);
    r.Write(TEXT("FontSize"), static_cast<unsigned int>(uFontSize));
    r.Write(TEXT("LUMTRAKPositionX"), static_cast<unsigned int>(iPositionX));
    r.Write(TEXT("LUMTRAKPositionY"), static_cast<unsigned int>(iPositionY));
    r.Write(TEXT("FindPosX"), static_cast<unsigned int>(iFindPosX));
    r.Write(TEXT("FindPosY"), static_cast<unsigned int>(iFindPosY));
    r.Write(TEXT("GapPosX"), static_cast<unsigned int>(iGapPosX));
    r.Write(TEXT("GapPosY"), static_cast<unsigned int>(iGapPosY));
    if (edited(TEXT("ForceWidth")))
        r.Write(TEXT("ForceWidth"), static_cast<unsigned int>(uForceWidth));
    if (edited(TEXT("ShowLegendField")))
        r.Write(TEXT("ShowLegendField"), bShowLegendField != 0);
    if (edited(TEXT("ShowMaxAssessField")))
        r.Write(TEXT("ShowMaxAssessField"), bShowMaxAssessField != 0);
    if (edited(TEXT("ShowThresholdField")))
        r.Write(TEXT("ShowThresholdField"), bShowThresholdField != 0);
    if (edited(TEXT("StudentIdOnCertificate")))
        r.Write(TEXT("StudentIdOnCertificate"), bStudentIdOnCertificate != 0);
    r.Write(TEXT("DontShowMoveDialog"), bDontShowMoveDialog != 0);
    r.Write(TEXT("EnableGap"), bEnableGap != 0);
    r.Write(TEXT("EnableGrid"), bEnableGrid != 0);
    r.Write(TEXT("EnableSendTo"), bEnableSendTo != 0);
    r.Write(TEXT("ViewInactive"), bViewInactive != 0);
    r.Write(TEXT("TaskNumbering"), static_cast<unsigned int>(eTaskNumbering));
    r.Write(TEXT("NextCourseId"), static_cast<unsigned int>(iNextCourseId));
}

// Throws a QLXFatalError pointer when the login cannot be determined, except for the not-logged-on
// case. The order of the layers decides which value wins, so it must not be changed.
void LUMTRAKConfiguration::Read()
{
    Defaults();

    QLXString tIni = QLXWinFile::PathSplice(lumtrakDirectory(TEXT("Data")), kUsersIni);
    // The program folder's path is used even if no file is there, unlike in UsersIni(), which
    // would return an empty text.
    if (!QLXWinFile::Exists(tIni.c_str()))
        tIni = QLXWinFile::PathSplice(lumtrakDirectory(), kUsersIni);
    {
        QLXProf ini(tIni.c_str(), nullptr, false);
        ini.Section(TEXT("Default"));
        ReadValues(ini);
    }

    QLXString tUser;
    DWORD iError = 0;
    if (!lumtrakc::UserName(tUser, 2048, iError)) {
        if (iError != kErrorNotLoggedOn)
            throw new QLXFatalError(QLXCode(iError), TEXT("LUMTRAKConfiguration::Read()"),
                                    TEXT("Unable to get user name: %d"), static_cast<int>(iError));
        tUser = TEXT("NotLoggedOn");
    }
    {
        QLXProf ini(tIni.c_str(), nullptr, false);
        ini.Section(tUser.c_str());
        ReadValues(ini);
    }

    // Tested after both INI sections, so either of them can switch the registry off. The search
    // for the task list belongs to this branch as well and does not run when the registry is
    // ignored.
    if (!bIgnoreRegistry) {
        ProfileOwner reg{RegistryProfile(false)};
        if (reg.p != nullptr)
            ReadValues(*reg.p);
        // Tries Data\TaskList in the program folder, then TaskList below the user's files. Neither
        // is created; if both are absent, the member stays empty and the user is told.
        if (tPathToTaskList[0] == 0) {
            QLXString tTaskList = QLXWinFile::PathSplice(lumtrakDirectory(TEXT("Data")), TEXT("TaskList"));
            if (!QLXWinFile::IsDirectory(tTaskList.c_str()))
                tTaskList = lumtrakc::PathToFiles(*this, TEXT("TaskList"));
            if (QLXWinFile::IsDirectory(tTaskList.c_str()))
                CopyCut(tPathToTaskList, tTaskList);
            else
                QLXAppErrorBox(
                    TEXT("Unable to find path to task list database.  Consultyour system administrator."));
        }
    }

    // Brings a window back that was stored on a larger screen. With a width of 1920, positions 0
    // to 1919 stand, while 1920 and -5 become 0.
    if (iPositionX < 0 || iPositionX >= QLXApp::ScreenWidth())
        iPositionX = 0;
    if (iPositionY < 0 || iPositionY >= QLXApp::ScreenHeight())
        iPositionY = 0;
    // Comes last, so that the shared GUID settings receive the outcome of all layers.
    GUIDSettingsApply();
}

// Lets no exception out: failures end in the log and, the first time, in a message box. INI and
// registry share one try block, so a failure in the INI half also skips the registry.
void LUMTRAKConfiguration::Write() noexcept
{
    static const TCHAR* const kLocation = TEXT("LUMTRAKConfiguration::Write()");
    try {
        QLXString tIni = UsersIni();
        if (!tIni.empty()) {
            QLXString tUser;
            DWORD iError = 0;
            if (!lumtrakc::UserName(tUser, 2048, iError))
                throw new QLXFatalError(QLXCode(iError), kLocation, TEXT("Unable to get user name: %d"),
                                        static_cast<int>(iError));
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
        // Works only inside the handler, as it picks up the exception being handled. The text is
        // formatted before QLXErrorEnd() finishes with the error object.
        QLXError* pError = QLXErrorCurrent(kLocation, TEXT("Uncaught exception"));
        TCHAR text[1024];
        QLXFormat(text, QLXCount(text), TEXT("Unable to save the settings: %s - %s"), pError->Location(),
                  pError->Message());
        // The log may not exist yet, for instance early in the start; the error log takes the
        // message then.
        if (pQLXLog != nullptr)
            pQLXLog->Warning(TEXT("%s"), text);
        else
            QLXErrorLogQuiet(kLocation, TEXT("%s"), text);
        if (!bShown) {
            bShown = true;
            QLXMessageBox(nullptr, text, TEXT("LUMTRAK Configuration"), MB_OK | MB_ICONWARNING | MB_TASKMODAL);
        }
        QLXErrorEnd(pError);
    }
}

bool LUMTRAKConfiguration::IsTrueFalse(const TCHAR* pText) noexcept
{
    return pText != nullptr && (_tcsicmp(pText, TEXT("true")) == 0 || _tcsicmp(pText, TEXT("false")) == 0);
}

// Throws for anything but "true" or "false", null included. Test with IsTrueFalse() first where
// other input is possible, as SetValue() does.
bool LUMTRAKConfiguration::TrueFalseValue(const TCHAR* pText)
{
    if (pText != nullptr && _tcsicmp(pText, TEXT("true")) == 0)
        return true;
    if (pText != nullptr && _tcsicmp(pText, TEXT("false")) == 0)
        return false;
    throw new QLXFatalError(TEXT("LUMTRAKConfiguration::TrueFalseValue()"), TEXT("Illegal True/False Value: '%s'"),
                            pText != nullptr ? pText : TEXT(""));
}

// Changes one setting by name and saves at once. Null key or value counts as empty text.
void LUMTRAKConfiguration::SetValue(const TCHAR* pKey, const TCHAR* pValue)
{
    // Needed because Write() stores many keys, not just the edited one: without it, stale members
    // would overwrite stored values. It also means that unsaved changes in this object are lost.
    Read();
    const TCHAR* pK = pKey != nullptr ? pKey : TEXT("");
    const TCHAR* pV = pValue != nullptr ? pValue : TEXT("");
    struct Flag {
        const TCHAR* pName;
        uint8_t LUMTRAKConfiguration::*pMember;
    };
    static const Flag kFlags[] = {
        {TEXT("ShowThresholdField"), &LUMTRAKConfiguration::bShowThresholdField},
        {TEXT("ShowLegendField"), &LUMTRAKConfiguration::bShowLegendField},
        {TEXT("ShowMaxAssessField"), &LUMTRAKConfiguration::bShowMaxAssessField},
        {TEXT("StudentIdOnCertificate"), &LUMTRAKConfiguration::bStudentIdOnCertificate},
        {TEXT("EnableGap"), &LUMTRAKConfiguration::bEnableGap},
        {TEXT("EnableGrid"), &LUMTRAKConfiguration::bEnableGrid},
        {TEXT("EnableSendTo"), &LUMTRAKConfiguration::bEnableSendTo},
        {TEXT("AddDemoHighSchool"), &LUMTRAKConfiguration::bAddDemoHighSchool},
        {TEXT("ViewInactive"), &LUMTRAKConfiguration::bViewInactive},
    };
    bool bDone = false;
    for (const Flag& r : kFlags) {
        // A known flag with another value, such as "yes", does not match here and falls through to
        // the error box below.
        if (SameKey(pK, r.pName) && IsTrueFalse(pV)) {
            this->*r.pMember = TrueFalseValue(pV) ? 1 : 0;
            bDone = true;
            break;
        }
    }
    if (!bDone && SameKey(pK, TEXT("ForceWidth"))) {
        // Text that does not begin with a number gives 0.
        uForceWidth = static_cast<uint32_t>(_ttoi(pV));
        bDone = true;
    } else if (!bDone && SameKey(pK, TEXT("Director"))) {
        CopyCut(tDirector, TextChars, pV);
        bDone = true;
    } else if (!bDone && SameKey(pK, TEXT("TaskNumbering"))) {
        if (SameKey(pV, TEXT("Sequential"))) {
            eTaskNumbering = 0;
            bDone = true;
        } else if (SameKey(pV, TEXT("01.02.03"))) {
            eTaskNumbering = 1;
            bDone = true;
        }
    }
    if (!bDone)
        QLXAppErrorBox(TEXT("Bad Field/Value: '%s', '%s'"), pK, pV);
    // Borrows the caller's text just for the duration of Write(). As Write() is noexcept, the
    // reset is certain to be reached and no pointer to that text remains.
    pEditedKey = pK;
    Write();
    pEditedKey = nullptr;
}

// Applies each "-regedit key value" triple and returns how many were handed to SetValue(), not how
// many were accepted. Other arguments are passed over, and index 0, the program name, is skipped.
int lumtrakRegEditArgs(LUMTRAKConfiguration& rSettings, int iCount, TCHAR** ppArgs)
{
    int iTaken = 0;
    for (int i = 1; i < iCount; ++i) {
        // Both operands must exist. For "prog -regedit EnableGap true", iCount is 4 and i is 1, so
        // 3 < 4 holds; without the value, iCount is 3 and the switch is ignored.
        if (_tcsicmp(ppArgs[i], TEXT("-regedit")) == 0 && i + 2 < iCount) {
            rSettings.SetValue(ppArgs[i + 1], ppArgs[i + 2]);
            // Steps over key and value, so that neither can be taken for a switch.
            i += 2;
            ++iTaken;
        }
    }
    return iTaken;
}
