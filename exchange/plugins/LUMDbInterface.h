// What crosses the boundary between the program and a database plug-in: the
// records the host hands over and gets back, the entries a plug-in library
// exports, and the interface the host binds them to.  A plug-in is built
// apart from the program against this header and the program's own types;
// the layouts and the order of the operations are part of the contract.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKStudent.h"

class QLXApp;
class QLXDlg;
class QLXDlgItem;
class QLXWin;
class QLXWinFile;

// One course section of the course: one per student set, in the course's order.
class LUMDbSection {
public:
    LUMDbSection(std::wstring tCourse, uint32_t uYear, std::wstring tAcad)
        : tCourseId(std::move(tCourse)), eYear(uYear), tAcadYear(std::move(tAcad))
    {
    }
    virtual ~LUMDbSection() = default;

    std::wstring tCourseId;
    uint32_t eYear = 0;
    std::wstring tAcadYear;
};
using LUMDbSections = std::vector<LUMDbSection*>;

// One grade as the plug-in reports it; the plug-in owns it.
struct LUMDbGrade {
    std::wstring tStudentId;
    std::wstring tAsgnId;
    double dGrade = 0;
    uint8_t bNoGrade = 0;
    uint8_t bExcused = 0;
    std::wstring tMessage;
    int32_t iPosition = 0;
    int32_t iTotal = 0;
    QLXWinFile* pTrace = nullptr;
};
using LUMDbGradeCallback = bool (*)(LUMDbGrade* pGrade);

// The records of the curriculum and students updates, laid out as the
// course file's records (types 22 and 12).
using LUMDbCurrRecord = LUMTRAKAsgnElem::Data;
using LUMDbStudentRecord = LUMTRAKStudent::Data;

// The interface version the host needs at least.
constexpr unsigned kLUMDbVersion = 2;

// The entries of a database plug-in, exported by name with the C calling convention.
extern "C" {
using LUMDbInitFn = void (*)(QLXApp* pApp);
using LUMDbVersionFn = unsigned (*)();
using LUMDbTermFn = void (*)();
using LUMDbInfoGetFn = void (*)();
using LUMDbTextFn = const wchar_t* (*)();
using LUMDbCalcFn = const wchar_t* (*)(bool bFlag, void* p);
using LUMDbConfigFn = QLXDlg* (*)(QLXWin* pMain);
using LUMDbConnectionResetFn = void (*)(bool bConnect);
using LUMDbFlagsFn = uint32_t (*)();
using LUMDbIsConnectedFn = bool (*)();
using LUMDbStudentSetCourseFn = QLXDlgItem* (*)(wchar_t* pCourseId, int iLength, int iWidth,
                                                 QLXDlgItem** ppAcadYear);
using LUMDbStudentSetSectionFn = void (*)();
using LUMDbBuildFn = void (*)(LUMDbSections* pSections);
using LUMDbGradesBuildFn = void (*)(LUMDbSections* pSections, LUMDbGradeCallback fGrade);
using LUMDbCountFn = int (*)();
using LUMDbCurrEnumFn = const LUMDbCurrRecord* (*)(int iIndex);
using LUMDbGradesEnumFn = LUMDbGrade* (*)(int iIndex);
using LUMDbStudentsEnumFn = const LUMDbStudentRecord* (*)(int iIndex);
using LUMDbFreeFn = void (*)();
using LUMDbUpdateOnOpenFn = uint32_t (*)();
using LUMDbWriteFn = void (*)();
}

// Bits of lumdbUpdateOnOpen.
constexpr uint32_t kLUMDbUpdateStudents = 1u << 0;
constexpr uint32_t kLUMDbUpdateGrades = 1u << 1;
constexpr uint32_t kLUMDbUpdateCurriculum = 1u << 2;

// One database plug-in as the host sees it; every operation forwards to the
// entry of the same name.
class LUMDbInterface {
public:
    virtual ~LUMDbInterface() = default;
    virtual std::wstring AuthId() = 0;
    virtual std::wstring Desc() = 0;
    virtual std::wstring Calc(bool bFlag, void* p) = 0;
    virtual QLXDlg* Config(QLXWin* pMain) = 0;
    virtual void ConnectionReset(bool bConnect) = 0;
    virtual uint32_t Flags() = 0;
    virtual bool IsConnected() = 0;
    virtual QLXDlgItem* StudentSetCourse(wchar_t* pCourseId, int iLength, int iWidth, QLXDlgItem** ppAcadYear) = 0;
    virtual void StudentSetSection() = 0;
    virtual void UpdateCurriculumBuild(LUMDbSections* pSections) = 0;
    virtual int UpdateCurriculumCount() = 0;
    virtual const LUMDbCurrRecord* UpdateCurriculumEnum(int iIndex) = 0;
    virtual void UpdateCurriculumFree() = 0;
    virtual void UpdateGradesBuild(LUMDbSections* pSections, LUMDbGradeCallback fGrade) = 0;
    virtual int UpdateGradesCount() = 0;
    virtual LUMDbGrade* UpdateGradesEnum(int iIndex) = 0;
    virtual void UpdateGradesFree() = 0;
    virtual void UpdateStudentsBuild(LUMDbSections* pSections) = 0;
    virtual int UpdateStudentsCount() = 0;
    virtual const LUMDbStudentRecord* UpdateStudentsEnum(int iIndex) = 0;
    virtual void UpdateStudentsFree() = 0;
    virtual uint32_t UpdateOnOpen() = 0;
    virtual void Write() = 0;
};
