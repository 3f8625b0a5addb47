// The placement and school details printed on a training agreement.  The
// instructor enters them once; they live in the "TrainingAgreement" section
// of "lumtrakt.ini" beside the program when that file exists, else in the
// registry key Software\Quillfeather Software\LUMTRAK\4.0\TrainingAgreement.
// The agreement texts below the stored block are filled per report and never
// stored.
#pragma once

#include "framework/core/QLXDate.h"
#include "framework/core/QLXString.h"

class QLXProf;

class TrainingAgreementInfo {
public:
    TrainingAgreementInfo() noexcept;
    virtual ~TrainingAgreementInfo();
    TrainingAgreementInfo(const TrainingAgreementInfo&) = default;
    TrainingAgreementInfo& operator=(const TrainingAgreementInfo&) = default;

    // Every value empty.
    void Clear() noexcept;
    // Cleared first; a key that is missing keeps its cleared value.
    void Read();
    void Write();
    // The stored values back in memory, every key present afterwards, and the
    // texts of the last agreement cleared.
    void Reset();
    // The caller deletes the profile.
    static QLXProf* Profile(bool bWritable);

    // Stored, in this order.
    TCHAR tOccupationalArea[128];
    QLXDate dtBegin;
    QLXDate dtEnd;
    TCHAR tWages[128];
    TCHAR tDuties[128];
    TCHAR tHours[128];
    QLXDate dtSafetyTraining;
    TCHAR tComments[256];
    TCHAR tProgramArea[128];
    TCHAR tProgramSerialNumber[128];
    TCHAR tSchoolComments[256];

    // Not stored.
    TCHAR tAgreementId[64];
    TCHAR tStudentName[64];
    TCHAR tStudentId[64];
    TCHAR tHomeSchool[128];
    TCHAR tAttendance[64];
    TCHAR tOrganization[128];

private:
    void ClearAgreement() noexcept;
};
