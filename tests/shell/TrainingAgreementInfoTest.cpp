/*
 * Checks where TrainingAgreementInfo keeps its values: in a registry key, or in lumtrakt.ini once
 * that file stands in the program's folder. Each test first sets up a settings sandbox, then fills
 * a record, writes it and reads it back through a second object or the same one. RegText looks
 * into the registry without going through the class, so a test can tell which store was really
 * written.
 */
#include <memory>

#include <gtest/gtest.h>

#include "framework/core/QLXReg.h"
#include "shell/services/TrainingAgreementInfo.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"

namespace {

const TCHAR* const kKey = TEXT("Software\\Quillfeather Software\\LUMTRAK\\4.0\\TrainingAgreement");

// Sets just five fields; dtEnd and tHours stay untouched so that a test can expect them empty
// after a round trip. pTag marks which write a value came from.
void Fill(TrainingAgreementInfo& r, const TCHAR* pTag)
{
    _tcscpy(r.tOccupationalArea, pTag);
    _tcscpy(r.tWages, TEXT("12.50"));
    _tcscpy(r.tSchoolComments, TEXT("\x00e9t\x00e9 school"));
    r.dtBegin = QLXDate(2026, 9, 1);
    r.dtSafetyTraining = QLXDate(2026, 8, 20);
}

// The two bracketed markers keep a missing key or value apart from a value that exists but is
// empty.
QLXString RegText(const TCHAR* pName)
{
    std::unique_ptr<QLXRegKey> p(QLXRegKey::pCurrentUser->Open(kKey, KEY_READ));
    if (!p)
        return TEXT("(no key)");
    std::unique_ptr<QLXRegValue> v(p->ValueGet(pName));
    return v ? QLXString(v->Text()) : QLXString(TEXT("(absent)"));
}

} // namespace

TEST(TrainingAgreementInfo, WithoutTheIniFileTheDetailsLiveInTheRegistryKey)
{
    LUMTRAKSettingsSandbox sandbox;
    TrainingAgreementInfo info;
    Fill(info, TEXT("Welding"));
    info.Write();
    EXPECT_EQ(RegText(TEXT("Placement.tOccupationalArea")), QLXString(TEXT("Welding")));

    TrainingAgreementInfo back;
    back.Read();
    EXPECT_STREQ(back.tOccupationalArea, TEXT("Welding"));
    EXPECT_STREQ(back.tSchoolComments, TEXT("\x00e9t\x00e9 school"));
    EXPECT_EQ(back.dtBegin, QLXDate(2026, 9, 1));
    EXPECT_EQ(back.dtSafetyTraining, QLXDate(2026, 8, 20));
    EXPECT_TRUE(back.dtEnd.IsEmpty());
    EXPECT_STREQ(back.tHours, TEXT(""));
}

TEST(TrainingAgreementInfo, AnIniFileBesideTheProgramTakesOverAndStartsEmpty)
{
    LUMTRAKSettingsSandbox sandbox;
    TrainingAgreementInfo info;
    Fill(info, TEXT("Registry"));
    info.Write();

    // The file is empty, so its mere presence switches the store; the values just written to the
    // registry must not show through.
    sandbox.WriteText(sandbox.Program() + TEXT("\\lumtrakt.ini"), "");
    TrainingAgreementInfo fromFile;
    // Filled beforehand so that the empty results below prove Read clears old contents rather than
    // skipping missing entries.
    Fill(fromFile, TEXT("stale"));
    fromFile.Read();
    EXPECT_STREQ(fromFile.tOccupationalArea, TEXT(""));
    EXPECT_TRUE(fromFile.dtBegin.IsEmpty());

    _tcscpy(fromFile.tOccupationalArea, TEXT("File"));
    fromFile.Write();
    EXPECT_EQ(RegText(TEXT("Placement.tOccupationalArea")), QLXString(TEXT("Registry")));
    TrainingAgreementInfo again;
    again.Read();
    EXPECT_STREQ(again.tOccupationalArea, TEXT("File"));
}

TEST(TrainingAgreementInfo, ResetPutsBackTheStoredValuesAndClearsTheAgreementTexts)
{
    LUMTRAKSettingsSandbox sandbox;
    TrainingAgreementInfo info;
    info.Reset();
    // Every key is present afterwards, even on a first run.
    EXPECT_TRUE(RegText(TEXT("School.tProgramSerialNumber")).empty());
    // Checks presence only, whatever text an empty date is stored as.
    EXPECT_NE(RegText(TEXT("Placement.dtEnd")), QLXString(TEXT("(absent)")));

    Fill(info, TEXT("Stored"));
    info.Write();
    // Changed after Write, so "Stored" coming back shows that Reset rereads the store, while the
    // three agreement texts end up empty.
    _tcscpy(info.tOccupationalArea, TEXT("Unsaved"));
    _tcscpy(info.tAgreementId, TEXT("A-17"));
    _tcscpy(info.tStudentName, TEXT("Pat"));
    _tcscpy(info.tAttendance, TEXT("Full"));
    info.Reset();
    EXPECT_STREQ(info.tOccupationalArea, TEXT("Stored"));
    EXPECT_STREQ(info.tAgreementId, TEXT(""));
    EXPECT_STREQ(info.tStudentName, TEXT(""));
    EXPECT_STREQ(info.tAttendance, TEXT(""));
    EXPECT_EQ(RegText(TEXT("Placement.tOccupationalArea")), QLXString(TEXT("Stored")));
}
