// A private world for the settings: registry roots below a unique test key,
// program, application-data and desktop folders in a temporary folder, and a
// login name chosen by the test.  A child process can join its parent's.
#pragma once

#include <memory>
#include <string>

#include "framework/core/QLXReg.h"
#include "model/LUMTRAKConfiguration.h"
#include "tests/support/QLXTestSupport.h"

class LUMTRAKSettingsSandbox {
public:
    LUMTRAKSettingsSandbox();
    // Joins the world a parent made (its Arguments()).
    LUMTRAKSettingsSandbox(const std::string& sKey, const std::string& sFolder);
    ~LUMTRAKSettingsSandbox();
    LUMTRAKSettingsSandbox(const LUMTRAKSettingsSandbox&) = delete;
    LUMTRAKSettingsSandbox& operator=(const LUMTRAKSettingsSandbox&) = delete;

    std::vector<std::string> Arguments() const;

    QLXString Program() const { return tFolder + TEXT("\\prog"); }
    QLXString AppData() const { return tFolder + TEXT("\\appdata"); }
    QLXString Desktop() const { return tFolder + TEXT("\\desktop"); }
    QLXString Path(const TCHAR* pName) const { return tFolder + TEXT("\\") + pName; }
    // Folder and file helpers inside the sandbox.
    void MakeFolder(const QLXString& tPath) const;
    void WriteText(const QLXString& tPath, const std::string& sText) const;

    // The Installation keys of the two injected roots (created on demand).
    QLXRegKey& User();
    QLXRegKey& Machine();
    bool UserHas(const TCHAR* pName);
    QLXString UserText(const TCHAR* pName);

    // The login name the settings see; iError nonzero makes it fail with that code.
    static void LoginSet(const TCHAR* pName, DWORD iError = 0);

private:
    void Enter();

    std::unique_ptr<QLXTestTempDir> pTemp;
    bool bOwner = false;
    QLXString tKey;
    QLXString tFolder;
    QLXRegKey* pSavedUser = nullptr;
    QLXRegKey* pSavedMachine = nullptr;
    std::unique_ptr<QLXRegKey> pUserInstall;
    std::unique_ptr<QLXRegKey> pMachineInstall;
    LUMTRAKPlaces savedPlaces;
};
