/*
 * Moves the placement and school details of a training agreement between fixed text buffers and
 * one profile section. Read and Write both go through Profile, which chooses between the ini file
 * and the registry anew on each call, and both release the profile when they leave. The
 * per-agreement texts are only ever cleared here. A key's name must be the same in Read and Write,
 * or its value does not come back.
 */
#include "shell/services/TrainingAgreementInfo.h"

#include <memory>

#include "framework/core/QLXProfile.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"

namespace {

const TCHAR* const kIniName = TEXT("lumtrakt.ini");
const TCHAR* const kKey = TEXT("Quillfeather Software\\LUMTRAK\\4.0");
const TCHAR* const kSection = TEXT("TrainingAgreement");

// N is deduced from the array, so the size given is the buffer's length in characters, not bytes;
// a plain pointer would not compile.
template <size_t N>
void ReadText(QLXProf& rProfile, const TCHAR* pName, TCHAR (&tBuffer)[N])
{
    rProfile.Read(pName, tBuffer, static_cast<DWORD>(N));
}

void ReadDate(QLXProf& rProfile, const TCHAR* pName, QLXDate& rDate)
{
    // The current date is the starting value, so a read that leaves uValue alone gives the same
    // date back.
    unsigned int uValue = rDate.Value();
    rProfile.Read(pName, uValue);
    rDate = QLXDate::FromValue(uValue);
}

} // namespace

TrainingAgreementInfo::TrainingAgreementInfo() noexcept
{
    Clear();
}

TrainingAgreementInfo::~TrainingAgreementInfo() = default;

// Texts are emptied by their first character alone; the characters behind it stay in the buffer.
void TrainingAgreementInfo::Clear() noexcept
{
    tOccupationalArea[0] = 0;
    dtBegin = QLXDate();
    dtEnd = QLXDate();
    tWages[0] = 0;
    tDuties[0] = 0;
    tHours[0] = 0;
    dtSafetyTraining = QLXDate();
    tComments[0] = 0;
    tProgramArea[0] = 0;
    tProgramSerialNumber[0] = 0;
    tSchoolComments[0] = 0;
    ClearAgreement();
    tOrganization[0] = 0;
}

// Leaves tOrganization alone; that one is emptied by Clear only.
void TrainingAgreementInfo::ClearAgreement() noexcept
{
    tAgreementId[0] = 0;
    tStudentName[0] = 0;
    tStudentId[0] = 0;
    tHomeSchool[0] = 0;
    tAttendance[0] = 0;
}

QLXProf* TrainingAgreementInfo::Profile(bool bWritable)
{
    QLXString tIni = QLXWinFile::PathSplice(lumtrakDirectory(), kIniName);
    QLXProf* p = QLXWinFile::Exists(tIni.c_str()) ? new QLXProf(tIni.c_str(), nullptr, bWritable)
                                                    : new QLXProf(kIniName, kKey, bWritable);
    // Nothing owns the profile yet, so it is deleted here when the section cannot be set.
    try {
        p->Section(kSection);
    } catch (...) {
        delete p;
        throw;
    }
    return p;
}

void TrainingAgreementInfo::Read()
{
    Clear();
    std::unique_ptr<QLXProf> p(Profile(false));
    ReadText(*p, TEXT("Placement.tOccupationalArea"), tOccupationalArea);
    ReadDate(*p, TEXT("Placement.dtBegin"), dtBegin);
    ReadDate(*p, TEXT("Placement.dtEnd"), dtEnd);
    ReadText(*p, TEXT("Placement.tWages"), tWages);
    ReadText(*p, TEXT("Placement.tDuties"), tDuties);
    ReadText(*p, TEXT("Placement.tHours"), tHours);
    ReadDate(*p, TEXT("Placement.dtSafetyTraining"), dtSafetyTraining);
    ReadText(*p, TEXT("Placement.tComments"), tComments);
    ReadText(*p, TEXT("School.tProgramArea"), tProgramArea);
    ReadText(*p, TEXT("School.tProgramSerialNumber"), tProgramSerialNumber);
    ReadText(*p, TEXT("School.tComments"), tSchoolComments);
}

void TrainingAgreementInfo::Write()
{
    std::unique_ptr<QLXProf> p(Profile(true));
    p->Write(TEXT("Placement.tOccupationalArea"), tOccupationalArea);
    p->Write(TEXT("Placement.dtBegin"), static_cast<unsigned int>(dtBegin.Value()));
    p->Write(TEXT("Placement.dtEnd"), static_cast<unsigned int>(dtEnd.Value()));
    p->Write(TEXT("Placement.tWages"), tWages);
    p->Write(TEXT("Placement.tDuties"), tDuties);
    p->Write(TEXT("Placement.tHours"), tHours);
    p->Write(TEXT("Placement.dtSafetyTraining"), static_cast<unsigned int>(dtSafetyTraining.Value()));
    p->Write(TEXT("Placement.tComments"), tComments);
    p->Write(TEXT("School.tProgramArea"), tProgramArea);
    p->Write(TEXT("School.tProgramSerialNumber"), tProgramSerialNumber);
    p->Write(TEXT("School.tComments"), tSchoolComments);
}

// When Read throws, Write is not reached and nothing is stored.
void TrainingAgreementInfo::Reset()
{
    Read();
    ClearAgreement();
    Write();
}
