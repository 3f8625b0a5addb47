// The installation and user settings of a main program, and the folders
// derived from them.
//
// Sources, each overriding the one before key by key: built-in defaults, the
// section "Default" of LUMTRAKUsers.ini, the user's own section of that file,
// and (unless IgnoreRegistry) HKCU\Software\Quillfeather Software\LUMTRAK\4.0
// \Installation.
#pragma once

#include <cstdint>

#include "framework/core/QLXString.h"
#include "model/LUMTRAKProductHost.h"

class QLXProf;

class LUMTRAKConfiguration {
public:
    static constexpr size_t TextChars = 256;
    static constexpr size_t FormatChars = 64;

    LUMTRAKConfiguration() noexcept;
    // Member by member: a copy taken before the settings dialog is compared afterwards.
    LUMTRAKConfiguration(const LUMTRAKConfiguration&) = default;
    LUMTRAKConfiguration& operator=(const LUMTRAKConfiguration&) = default;
    virtual ~LUMTRAKConfiguration();

    // Resets every setting and reads all sources.  Throws when the login
    // name cannot be had for a reason other than nobody being logged on.
    void Read();
    // Writes the user's section (only into an existing LUMTRAKUsers.ini) and
    // the registry section.  Never throws: a failure is logged and shown once.
    void Write() noexcept;
    // Reconciles the install values a new installation left (LUMTRAKConfigurationInit.cpp).
    void Init(bool bInteractive);
    // Runs the settings dialog; defined with the dialog.
    void Edit();
    // The "-regedit" switch: reads, changes one key, writes.
    void SetValue(const TCHAR* pKey, const TCHAR* pValue);

    static bool TrueFalseValue(const TCHAR* pText);
    static bool IsTrueFalse(const TCHAR* pText) noexcept;

    void ReadValues(QLXProf& rProfile);
    void WriteValues(QLXProf& rProfile);
    // Copies the task-id service settings into the service client's.
    void GUIDSettingsApply() const;

    uint8_t bDialogAccepted = 1;
    uint8_t bPathToFilesChanged = 0;
    uint8_t bIgnoreRegistry = 0;
    uint8_t bIsConfigured = 0;
    TCHAR tSite[TextChars] = {};
    TCHAR tPathToFiles[TextChars] = {};
    TCHAR tPathToInternet[TextChars] = {};
    TCHAR tPathToStudents[TextChars] = {};
    TCHAR tPathToTaskList[TextChars] = {};
    TCHAR tPathToReportFile[TextChars] = {};
    TCHAR tPathToNetworkFiles[TextChars] = {};
    TCHAR tDatabase[TextChars] = {};
    TCHAR tDefaultHostSchool[TextChars] = {};
    TCHAR tDirector[TextChars] = {};
    uint32_t uFontSize = 0;
    TCHAR tFormatCourse[FormatChars] = {};
    TCHAR tFormatStudent[FormatChars] = {};
    uint8_t bCreateMenu = 0;
    uint32_t uForceWidth = 0;
    uint8_t bSkipDLLRegister = 0;
    uint8_t bShowLegendField = 0;
    uint8_t bShowMaxAssessField = 0;
    uint8_t bShowThresholdField = 1;
    uint8_t bStudentIdOnCertificate = 0;
    uint8_t bDontShowMoveDialog = 0;
    uint8_t bEnableGap = 0;
    uint8_t bEnableGrid = 0;
    uint8_t bEnableSendTo = 0;
    uint8_t bAddDemoHighSchool = 0;
    uint8_t bViewInactive = 0;
    uint32_t eTaskNumbering = 0;
    int32_t iNextCourseId = 1;
    int32_t iPositionX = 0;
    int32_t iPositionY = 0;
    int32_t iBatchPosX = 0;
    int32_t iBatchPosY = 0;
    int32_t iFindPosX = 0;
    int32_t iFindPosY = 0;
    int32_t iGapPosX = 0;
    int32_t iGapPosY = 0;
    uint8_t bDebug = 0;
    uint8_t bDebugLogTest = 0;
    // Where the task-id service lives and how often a request is sent
    // before giving up; Read hands them to the service client.
    TCHAR tGUIDHost[TextChars] = TEXT(LUMTRAK_PRODUCT_HOST);
    uint32_t uGUIDPort = 80;
    uint32_t uGUIDTries = 11;
    // The ten characters that unscramble the database plug-in's user id.
    static constexpr const TCHAR* AuthIdKeyDefault = TEXT("Qx7Lm2Rk9T");
    TCHAR tAuthIdKey[TextChars] = TEXT("Qx7Lm2Rk9T");
    // The key named by "-regedit" while its Write runs; not owned.
    const TCHAR* pEditedKey = nullptr;

private:
    void Defaults() noexcept;
};

// The program's one settings object, made by the main programs during static
// initialisation; null until then (the folder functions then see empty settings).
extern LUMTRAKConfiguration* pLUMTRAKConfiguration;

// The "-regedit" switch among command-line arguments (the first skipped):
// each "-regedit" (any case) followed by at least two more arguments calls
// SetValue with the next two.  Returns the number of switches taken.
// A folder and its missing parents; folders that exist or cannot be made are tolerated.
void lumtrakCreateFolderLenient(const QLXString& tFolder);

int lumtrakRegEditArgs(LUMTRAKConfiguration& rSettings, int iCount, TCHAR** ppArgs);

// Each returns text owned by the function, valid until its next call.
const TCHAR* lumtrakDirectory(const TCHAR* pName = nullptr);
const TCHAR* lumtrakPathToFiles(const TCHAR* pName = nullptr);
const TCHAR* lumtrakPathToReports();
const TCHAR* lumtrakPathToTaskList();
const TCHAR* lumtrakUsersIniPath();
// Replaces %USER%, %USERNAME% and %NWUSERNAME% (any case) in place, cut to iSize characters.
void lumtrakExpandUser(TCHAR* pBuffer, size_t iSize);

// Where the settings look for the program folder, the shell's folders and
// the login name.  Tests point them at temporary folders; null members mean
// the system's own, an empty folder text that the shell cannot give it.
struct LUMTRAKPlaces {
    const TCHAR* pProgramFolder = nullptr;
    const TCHAR* pAppDataFolder = nullptr;
    const TCHAR* pDesktopFolder = nullptr;
    // As GetUserNameW: true with the name, or false with the error in GetLastError.
    BOOL (*pUserName)(TCHAR* pBuffer, DWORD* pSize) = nullptr;
};
// Installs the places (copied; null restores the system's) and returns the previous ones.
LUMTRAKPlaces lumtrakPlacesSet(const LUMTRAKPlaces* pPlaces) noexcept;

// Internals shared with the install reconciliation.
namespace lumtrakc {
// The login name, or false with the Windows error in rError.
bool UserName(QLXString& rName, DWORD iMax, DWORD& rError);
// The shell's per-user application-data folder, or empty text.
QLXString AppDataFolder();
// The folder functions for a given settings object.
QLXString PathToFiles(const LUMTRAKConfiguration& rSettings, const TCHAR* pName);
QLXString PathToReports(const LUMTRAKConfiguration& rSettings);
} // namespace lumtrakc
