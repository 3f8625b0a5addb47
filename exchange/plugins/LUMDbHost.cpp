/*
 * Loads the database plug-in libraries, forwards calls to their exported entries and finds the one
 * the settings name. lumtrak7InitFrom installs the host and builds one LUMDbDLL per library, which
 * checks the version, binds the entries and only then joins the shared list vDbLoaded. Lookups
 * walk that list and compare descriptions on each call, so a changed Database setting takes effect
 * at the next call. The settings chooser draws on the same list. lumtrak7Term empties the list,
 * deletes the libraries and removes the host, after which no pointer taken from the list may be
 * used.
 */
#include "exchange/plugins/LUMDbHost.h"

#include <cwchar>

#include "exchange/plugins/LUMPlugInHosts.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/dlg/DatabaseSelect.h"
#include "shell/mainwindow/DlgWindowFrame.h"

namespace {

// Owns its elements: lumtrak7InitFrom creates them and lumtrak7Term deletes them. The order is
// load order, which decides between equal descriptions.
std::vector<LUMDbDLL*> vDbLoaded;
// The text lumtrak7AuthId handed out last.
std::wstring tAuthIdText;

// F has to match the signature the library exports under pName. The cast accepts any F, so neither
// the compiler nor the loader notices a mismatch.
template <class F>
F DbEntry(QLXDLL& rLibrary, const wchar_t* pName)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(rLibrary.GetEntry(pName)));
}

// Copies the library's text, so the result does not depend on how long the library keeps its
// buffer. Null becomes an empty string.
std::wstring DbText(const wchar_t* p)
{
    return p != nullptr ? std::wstring(p) : std::wstring();
}

} // namespace

LUMDbDLL::LUMDbDLL(const TCHAR* pPath, bool bFlag) : QLXDLL(pPath, L"lumdbInit", L"lumdbVersion", L"lumdbTerm")
{
    // The base is whole here: a failure below runs its destructor, which
    // calls the library's term entry and unloads it.
    const unsigned uVersion = static_cast<unsigned>(Version());
    // The version is a minimum: with kLUMDbVersion at 2, a library reporting 1 is refused while 2
    // and 3 pass. Checking before Bind gives an older library this message instead of one about a
    // missing entry.
    if (uVersion < kLUMDbVersion)
        throw new QLXFatalError(TEXT("LUMDbDLL::LUMDbDLL()"), TEXT("Mismatched Versions: %u / %u"), uVersion,
                                kLUMDbVersion);
    Bind();
    // Calls through pCalc, so it has to follow Bind. The text it returns is dropped.
    Calc(bFlag, nullptr);
}

LUMDbDLL::~LUMDbDLL()
{
    // Runs before the base destructor unloads the library, so no entry pointer outlives the code
    // it points to.
    Clear();
}

// Several entries share a type, such as the three counts or the two texts. Exchanging their names
// would still compile, so each name must be matched to its member with care.
void LUMDbDLL::Bind()
{
    pInfoGet = DbEntry<LUMDbInfoGetFn>(*this, L"lumdbInfoGet");
    pAuthId = DbEntry<LUMDbTextFn>(*this, L"lumdbAuthId");
    pDesc = DbEntry<LUMDbTextFn>(*this, L"lumdbDesc");
    pCalc = DbEntry<LUMDbCalcFn>(*this, L"lumdbCalc");
    pConfig = DbEntry<LUMDbConfigFn>(*this, L"lumdbConfig");
    pConnectionReset = DbEntry<LUMDbConnectionResetFn>(*this, L"lumdbConnectionReset");
    pFlags = DbEntry<LUMDbFlagsFn>(*this, L"lumdbFlags");
    pIsConnected = DbEntry<LUMDbIsConnectedFn>(*this, L"lumdbIsConnected");
    pStudentSetCourse = DbEntry<LUMDbStudentSetCourseFn>(*this, L"lumdbStudentSetCourse");
    pStudentSetSection = DbEntry<LUMDbStudentSetSectionFn>(*this, L"lumdbStudentSetSection");
    pCurrBuild = DbEntry<LUMDbBuildFn>(*this, L"lumdbUpdateCurriculumBuild");
    pCurrCount = DbEntry<LUMDbCountFn>(*this, L"lumdbUpdateCurriculumCount");
    pCurrEnum = DbEntry<LUMDbCurrEnumFn>(*this, L"lumdbUpdateCurriculumEnum");
    pCurrFree = DbEntry<LUMDbFreeFn>(*this, L"lumdbUpdateCurriculumFree");
    pGradesBuild = DbEntry<LUMDbGradesBuildFn>(*this, L"lumdbUpdateGradesBuild");
    pGradesCount = DbEntry<LUMDbCountFn>(*this, L"lumdbUpdateGradesCount");
    pGradesEnum = DbEntry<LUMDbGradesEnumFn>(*this, L"lumdbUpdateGradesEnum");
    pGradesFree = DbEntry<LUMDbFreeFn>(*this, L"lumdbUpdateGradesFree");
    pStudentsBuild = DbEntry<LUMDbBuildFn>(*this, L"lumdbUpdateStudentsBuild");
    pStudentsCount = DbEntry<LUMDbCountFn>(*this, L"lumdbUpdateStudentsCount");
    pStudentsEnum = DbEntry<LUMDbStudentsEnumFn>(*this, L"lumdbUpdateStudentsEnum");
    pStudentsFree = DbEntry<LUMDbFreeFn>(*this, L"lumdbUpdateStudentsFree");
    pUpdateOnOpen = DbEntry<LUMDbUpdateOnOpenFn>(*this, L"lumdbUpdateOnOpen");
    pWrite = DbEntry<LUMDbWriteFn>(*this, L"lumdbWrite");
}

void LUMDbDLL::Clear() noexcept
{
    pInfoGet = nullptr;
    pAuthId = pDesc = nullptr;
    pCalc = nullptr;
    pConfig = nullptr;
    pConnectionReset = nullptr;
    pFlags = nullptr;
    pIsConnected = nullptr;
    pStudentSetCourse = nullptr;
    pStudentSetSection = nullptr;
    pCurrBuild = pStudentsBuild = nullptr;
    pCurrCount = pGradesCount = pStudentsCount = nullptr;
    pCurrEnum = nullptr;
    pCurrFree = pGradesFree = pStudentsFree = nullptr;
    pGradesBuild = nullptr;
    pGradesEnum = nullptr;
    pStudentsEnum = nullptr;
    pUpdateOnOpen = nullptr;
    pWrite = nullptr;
}

// The forwarders call their pointers without a null check, relying on the constructor having bound
// every entry or thrown. Texts come back as copies.
std::wstring LUMDbDLL::AuthId() { return DbText(pAuthId()); }
std::wstring LUMDbDLL::Desc() { return DbText(pDesc()); }
std::wstring LUMDbDLL::Calc(bool bFlag, void* p) { return DbText(pCalc(bFlag, p)); }
QLXDlg* LUMDbDLL::Config(QLXWin* pMain) { return pConfig(pMain); }
void LUMDbDLL::ConnectionReset(bool bConnect) { pConnectionReset(bConnect); }
uint32_t LUMDbDLL::Flags() { return pFlags(); }
bool LUMDbDLL::IsConnected() { return pIsConnected(); }
QLXDlgItem* LUMDbDLL::StudentSetCourse(wchar_t* pCourseId, int iLength, int iWidth, QLXDlgItem** ppAcadYear)
{
    return pStudentSetCourse(pCourseId, iLength, iWidth, ppAcadYear);
}
void LUMDbDLL::StudentSetSection() { pStudentSetSection(); }
void LUMDbDLL::UpdateCurriculumBuild(LUMDbSections* pSections) { pCurrBuild(pSections); }
int LUMDbDLL::UpdateCurriculumCount() { return pCurrCount(); }
// The library's record pointer is passed on as it is, with no copy and no check of the index. The
// grade and student enumerations do the same.
const LUMDbCurrRecord* LUMDbDLL::UpdateCurriculumEnum(int iIndex) { return pCurrEnum(iIndex); }
void LUMDbDLL::UpdateCurriculumFree() { pCurrFree(); }
void LUMDbDLL::UpdateGradesBuild(LUMDbSections* pSections, LUMDbGradeCallback fGrade)
{
    pGradesBuild(pSections, fGrade);
}
int LUMDbDLL::UpdateGradesCount() { return pGradesCount(); }
LUMDbGrade* LUMDbDLL::UpdateGradesEnum(int iIndex) { return pGradesEnum(iIndex); }
void LUMDbDLL::UpdateGradesFree() { pGradesFree(); }
void LUMDbDLL::UpdateStudentsBuild(LUMDbSections* pSections) { pStudentsBuild(pSections); }
int LUMDbDLL::UpdateStudentsCount() { return pStudentsCount(); }
const LUMDbStudentRecord* LUMDbDLL::UpdateStudentsEnum(int iIndex) { return pStudentsEnum(iIndex); }
void LUMDbDLL::UpdateStudentsFree() { pStudentsFree(); }
uint32_t LUMDbDLL::UpdateOnOpen() { return pUpdateOnOpen(); }
void LUMDbDLL::Write() { pWrite(); }

void lumtrak7InitFrom(const QLXString& tFolder, LUMTRAKConfiguration& rSettings, bool bFlag)
{
    // Comes before the loop because constructing a LUMDbDLL already runs plug-in code through
    // Calc, and the host is then in place. It stays installed even when no library matches.
    lumtrakPlugInHostsInstall(rSettings);
    QLXFileList files(QLXWinFile::PathSplice(tFolder, TEXT("lumdb*.dll")).c_str(), false, false);
    files.Rebuild();
    for (int i = 0; i < files.Count(); ++i) {
        const QLXString tPath = files.Element(i);
        // A library that fails stops the launch; those loaded before stay loaded.
        auto* p = new LUMDbDLL(tPath.c_str(), bFlag);
        vDbLoaded.push_back(p);
    }
}

void lumtrak7Init(LUMTRAKConfiguration& rSettings, bool bFlag)
{
    lumtrak7InitFrom(QLXWinFile::RemoveLastFileName(pQLXApp->DLLPathName().c_str()), rSettings, bFlag);
}

void lumtrak7Term() noexcept
{
    std::vector<LUMDbDLL*> v;
    // The shared list is emptied before the first delete, so a lookup made while a library shuts
    // down finds nothing instead of a deleted object. A second call has nothing left to delete.
    v.swap(vDbLoaded);
    for (LUMDbDLL* p : v)
        delete p;
    lumtrakPlugInHostsRemove();
}

// Gives the live list, not a copy, so a reference kept by the caller sees later loads and is empty
// after lumtrak7Term.
const std::vector<LUMDbDLL*>& lumtrak7DLLs() noexcept
{
    return vDbLoaded;
}

LUMDbDLL* lumtrak7FindDLL(const TCHAR* pName)
{
    // A null name is treated as an empty one. Each comparison below calls into the library for its
    // description.
    const std::wstring tName = QLXStringToW(pName != nullptr ? pName : TEXT(""));
    for (LUMDbDLL* p : vDbLoaded)
        if (_wcsicmp(p->Desc().c_str(), tName.c_str()) == 0)
            return p;
    return nullptr;
}

LUMDbDLL* lumtrak7Active(LUMTRAKConfiguration& rSettings)
{
    return vDbLoaded.empty() ? nullptr : lumtrak7FindDLL(rSettings.tDatabase);
}

QLXDlg* lumtrak7Config(QLXWin* pParent, LUMTRAKConfiguration& rSettings)
{
    LUMDbDLL* p = lumtrak7Active(rSettings);
    return p != nullptr ? p->Config(pParent) : nullptr;
}

std::wstring lumtrak7Unscramble(const std::wstring& tText, const TCHAR* pKey)
{
    // A working copy of the key, wiped after use.
    std::wstring tKey = QLXStringToW(pKey != nullptr ? pKey : TEXT(""));
    // The loop below indexes the key modulo 10, so a shorter key is padded with zeros to keep
    // every index in range. Characters after the tenth have no effect.
    if (tKey.size() < 10)
        tKey.resize(10, L'\0');
    std::wstring t = tText;
    // Each character is XORed with FF in the high byte and the low byte of its key character. With
    // text 0x0041 and key character 0x6B the mask is 0xFF6B and the result 0xFF2A; the same mask
    // turns that back into 0x0041.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<wchar_t>(t[i] ^ (0xFF00 + (tKey[i % 10] & 0xFF)));
    for (wchar_t& c : tKey)
        c = L'A';
    return t;
}

std::wstring lumtrak7AuthIdOf(LUMTRAKConfiguration& rSettings)
{
    LUMDbDLL* p = lumtrak7Active(rSettings);
    // Replaced on every call, and emptied when no plug-in is active, so an id from an earlier
    // plug-in does not linger.
    tAuthIdText = p != nullptr ? lumtrak7Unscramble(p->AuthId(), rSettings.tAuthIdKey) : std::wstring();
    return tAuthIdText;
}

namespace {

// The settings page's Database chooser over the loaded plug-ins.  Picking
// one not picked before asks that plug-in once for its page, which the
// chooser keeps (the open dialog does not show it).
class DatabaseSelectPages : public DatabaseSelect {
public:
    // Descriptions is static because it runs as an argument to the base constructor, before this
    // class's own members exist.
    DatabaseSelectPages(TCHAR* pBuffer, size_t iSize) : DatabaseSelect(pBuffer, iSize, Descriptions()) {}
    ~DatabaseSelectPages() override
    {
        // The pages were made by plug-in code, so the chooser has to be destroyed before
        // lumtrak7Term unloads the libraries.
        for (QLXDlg* p : vPages)
            delete p;
    }
    DatabaseSelectPages(const DatabaseSelectPages&) = delete;
    DatabaseSelectPages& operator=(const DatabaseSelectPages&) = delete;

    void ChangeSelection() override
    {
        // The base handles the change first, and the window text is read after it.
        DatabaseSelect::ChangeSelection();
        const QLXString tPicked = WindowText(TEXT("DatabaseSelect::ChangeSelection()"));
        for (const QLXString& t : vPicked)
            if (t == tPicked)
                return;
        // Noted before the plug-in is asked, so one that gives no page is not asked again either.
        // Picking A, B and A again calls Config once for A and once for B.
        vPicked.push_back(tPicked);
        if (LUMDbDLL* p = lumtrak7FindDLL(tPicked.c_str()))
            if (QLXDlg* pPage = p->Config(DlgMainOwner()))
                vPages.push_back(pPage);
    }

private:
    static QLXStrings Descriptions()
    {
        QLXStrings v;
        // The choices are the descriptions themselves, the same text lumtrak7FindDLL compares, so
        // a picked entry leads back to its plug-in.
        for (LUMDbDLL* p : vDbLoaded)
            v.push_back(QLXStringFromW(p->Desc()));
        return v;
    }

    QLXStrings vPicked;
    std::vector<QLXDlg*> vPages;
};

} // namespace

// The list of choices is taken when the chooser is made; libraries loaded later do not appear in
// it.
QLXDlgItem* lumtrak7DatabaseSelectMake(TCHAR* pBuffer, size_t iSize)
{
    if (vDbLoaded.empty())
        return nullptr;
    return new DatabaseSelectPages(pBuffer, iSize);
}
