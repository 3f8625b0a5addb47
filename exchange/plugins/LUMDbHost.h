// The database plug-in host: the "lumdb*.dll" libraries beside the program,
// loaded at launch and kept until shut-down, the active one picked afresh by
// the Database setting, its flags, pages, chooser and user id.  While it is
// loaded the host also answers the model's plug-in seam, so the assignment
// rules and the updates on course open run through it.
#pragma once

#include <memory>
#include <vector>

#include "exchange/plugins/LUMDbInterface.h"
#include "framework/core/QLXDLL.h"

class LUMNavCourse;
class LUMTRAKConfiguration;

// One loaded database plug-in library, every entry bound at construction.
class LUMDbDLL : public LUMDbInterface, public QLXDLL {
public:
    // Throws when the library, an entry or its version is missing; the
    // library is then unloaded again.
    LUMDbDLL(const TCHAR* pPath, bool bFlag);
    ~LUMDbDLL() override;

    std::wstring AuthId() override;
    std::wstring Desc() override;
    std::wstring Calc(bool bFlag, void* p) override;
    QLXDlg* Config(QLXWin* pMain) override;
    void ConnectionReset(bool bConnect) override;
    uint32_t Flags() override;
    bool IsConnected() override;
    QLXDlgItem* StudentSetCourse(wchar_t* pCourseId, int iLength, int iWidth, QLXDlgItem** ppAcadYear) override;
    void StudentSetSection() override;
    void UpdateCurriculumBuild(LUMDbSections* pSections) override;
    int UpdateCurriculumCount() override;
    const LUMDbCurrRecord* UpdateCurriculumEnum(int iIndex) override;
    void UpdateCurriculumFree() override;
    void UpdateGradesBuild(LUMDbSections* pSections, LUMDbGradeCallback fGrade) override;
    int UpdateGradesCount() override;
    LUMDbGrade* UpdateGradesEnum(int iIndex) override;
    void UpdateGradesFree() override;
    void UpdateStudentsBuild(LUMDbSections* pSections) override;
    int UpdateStudentsCount() override;
    const LUMDbStudentRecord* UpdateStudentsEnum(int iIndex) override;
    void UpdateStudentsFree() override;
    uint32_t UpdateOnOpen() override;
    void Write() override;

private:
    void Bind();
    void Clear() noexcept;

    LUMDbInfoGetFn pInfoGet = nullptr;
    LUMDbTextFn pAuthId = nullptr;
    LUMDbTextFn pDesc = nullptr;
    LUMDbCalcFn pCalc = nullptr;
    LUMDbConfigFn pConfig = nullptr;
    LUMDbConnectionResetFn pConnectionReset = nullptr;
    LUMDbFlagsFn pFlags = nullptr;
    LUMDbIsConnectedFn pIsConnected = nullptr;
    LUMDbStudentSetCourseFn pStudentSetCourse = nullptr;
    LUMDbStudentSetSectionFn pStudentSetSection = nullptr;
    LUMDbBuildFn pCurrBuild = nullptr;
    LUMDbCountFn pCurrCount = nullptr;
    LUMDbCurrEnumFn pCurrEnum = nullptr;
    LUMDbFreeFn pCurrFree = nullptr;
    LUMDbGradesBuildFn pGradesBuild = nullptr;
    LUMDbCountFn pGradesCount = nullptr;
    LUMDbGradesEnumFn pGradesEnum = nullptr;
    LUMDbFreeFn pGradesFree = nullptr;
    LUMDbBuildFn pStudentsBuild = nullptr;
    LUMDbCountFn pStudentsCount = nullptr;
    LUMDbStudentsEnumFn pStudentsEnum = nullptr;
    LUMDbFreeFn pStudentsFree = nullptr;
    LUMDbUpdateOnOpenFn pUpdateOnOpen = nullptr;
    LUMDbWriteFn pWrite = nullptr;
};

// Loads every "lumdb*.dll" beside the program and installs the host; a
// failure stops the launch (the error reaches the caller).
void lumtrak7Init(LUMTRAKConfiguration& rSettings, bool bFlag = true);
// The same over another folder (the tests' own).
void lumtrak7InitFrom(const QLXString& tFolder, LUMTRAKConfiguration& rSettings, bool bFlag = true);
// Unloads every plug-in and removes the host.
void lumtrak7Term() noexcept;
// The loaded plug-ins in load order.
const std::vector<LUMDbDLL*>& lumtrak7DLLs() noexcept;
// The first loaded plug-in whose description equals pName ignoring case, or null.
LUMDbDLL* lumtrak7FindDLL(const TCHAR* pName);
// The active plug-in: the one the Database setting names, or null.
LUMDbDLL* lumtrak7Active(LUMTRAKConfiguration& rSettings);
// The active plug-in's settings page, or null.
QLXDlg* lumtrak7Config(QLXWin* pParent, LUMTRAKConfiguration& rSettings);
// The active plug-in's user id, unscrambled with the settings' key.
std::wstring lumtrak7AuthIdOf(LUMTRAKConfiguration& rSettings);
// The scrambling of user ids, its own inverse.
std::wstring lumtrak7Unscramble(const std::wstring& tText, const TCHAR* pKey);

// The updates on course open (their own file).
void lumtrak7UpdateOnOpen(LUMTRAKConfiguration& rSettings, LUMNavCourse* pNode, bool bInteractive);
void lumtrak7UpdateStudents(LUMTRAKConfiguration& rSettings, LUMNavCourse* pNode, bool bInteractive);
void lumtrak7UpdateGrades(LUMTRAKConfiguration& rSettings, LUMNavCourse* pNode);
void lumtrak7UpdateCurriculum(LUMTRAKConfiguration& rSettings, LUMNavCourse* pNode);
// One reported grade applied to the course of the grades update running; false otherwise.
bool lumtrak7UpdateGrade(LUMDbGrade* pGrade) noexcept;

// The course commands that work with or without a plug-in (their own file):
// the assignment rules applied to the open course, and every graded task's
// assessments computed from the assignment grades.
void lumtrak7ApplyRulesRun();
void lumtrak7UpdateGradesCalculations(LUMNavCourse* pNode);

// The Database chooser of the settings dialog, or null when no plug-in is loaded.
QLXDlgItem* lumtrak7DatabaseSelectMake(TCHAR* pBuffer, size_t iSize);
