/*
 * Reads a LUMIS student text file to create course files or to import students into a course. One
 * dialog serves both: ClickRead runs the file once without a callback to collect its course keys,
 * and then isdGenerateCourseFiles walks over the keys or isdLoadStudent takes the one selected.
 * Generating saves a new course, reads the file again with isdStudentAdd as callback, and saves
 * again. pGenerating carries the course to that callback, so it must be set for just the length of
 * that reading. menuGenerateCourseFiles starts the generation for the current course list.
 */
#include "exchange/courses/DlgStudentFile.h"

#include <cstring>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXLogErr.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavTreeView.h"
#include "shell/services/LUMTRAKAtomicFile.h"
#include "shell/mainwindow/DlgCentre.h"
#include "shell/mainwindow/DlgSelection.h"

namespace {

// The course that Generate fills, for isdStudentAdd.
LUMTRAKCourse* pGenerating = nullptr;

class DlgFileBrowse : public QLXDlgButton {
public:
    explicit DlgFileBrowse(DlgStudentFile* pOwner) : QLXDlgButton(TEXT("Browse ...")), pFileDialog(pOwner) {}
    void Click() override
    {
        if (pFileDialog->tFile[0] == 0)
            QLXStrCopy(pFileDialog->tFile, QLXCount(pFileDialog->tFile), TEXT("LUMIS.TXT"));
        const QLXString t = QLXWinFile::GetOpenFileNameTXT(pFileDialog->Handle(), pFileDialog->tFile,
                                                           TEXT("Select LUMIS Import File"));
        ::SetFocus(pFileDialog->Handle());
        if (!t.empty())
            pFileDialog->ClickRead(t);
    }

private:
    DlgStudentFile* pFileDialog;
};

// Saves the course with the course files' crash guard around it.
void SaveGuarded(LUMTRAKCourse& rCourse, const TCHAR* pLocation)
{
    // The guard is switched off on both ways out; a failed save still reaches the caller.
    lumtrakAtomicFile(true, pLocation);
    try {
        rCourse.Save();
    } catch (...) {
        lumtrakAtomicFile(false, pLocation);
        throw;
    }
    lumtrakAtomicFile(false, pLocation);
}

// The node of the course file in the list, or null.
LUMNavCourse* NodeOf(LUMNavCourseList& rList, const QLXString& tPath)
{
    // Paths are compared without regard to case, as Windows file names are; nodes without a course
    // are skipped.
    for (LUMNavItem* p : rList.Children())
        if (auto* pNode = dynamic_cast<LUMNavCourse*>(p))
            if (pNode->Course() != nullptr && ::lstrcmpi(pNode->Course()->PathName().c_str(), tPath.c_str()) == 0)
                return pNode;
    return nullptr;
}

} // namespace

DlgStudentFile::DlgStudentFile(const TCHAR* pTitle, Form eFormIn, const TCHAR* pCourseId)
    : QLXDlg(pTitle), eForm(eFormIn), tCourseId(pCourseId != nullptr ? pCourseId : TEXT(""))
{
}

void DlgStudentFile::Init()
{
    AddLabeled(0, 9, TEXT("File: "), new QLXDlgString(tFile, FileChars + 1, 50));
    Add(0, 61, new DlgFileBrowse(this));
    if (eForm == Form::Generate) {
        Add(2, 9, new QLXDlgButtonEnd(TEXT("Generate"), 1));
        Add(2, 22, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    } else {
        // Only the Import form has a combo box, so a null pCourses marks the Generate form for
        // SelectedKey and ClickRead.
        pCourses = new QLXDlgComboBox(2, &iCourse, 50, 10);
        AddLabeled(2, 9, TEXT("Course: "), pCourses);
        Add(4, 9, new QLXDlgButtonEnd(TEXT("Import"), 1));
        Add(4, 22, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    }
    QLXDlg::Init();
}

void DlgStudentFile::InitFields()
{
    QLXDlg::InitFields();
    DlgCentreOnMainWindow(Handle());
    if (eForm == Form::Import && pLUMTRAKConfiguration != nullptr) {
        const QLXString t = pLUMTRAKConfiguration->tPathToStudents;
        if (!t.empty() && QLXWinFile::Exists(t.c_str()) && !QLXWinFile::IsDirectory(t.c_str()))
            ClickRead(t);
    }
}

bool DlgStudentFile::Validate(bool bShow)
{
    if (!QLXDlg::Validate(bShow))
        return false;
    if (eForm == Form::Import && SelectedKey().empty()) {
        pQLXApp->Error(TEXT("Please Select a Course, or Click CANCEL"));
        return false;
    }
    return true;
}

QLXString DlgStudentFile::SelectedKey() const
{
    // Covers the -1 that ClickRead sets for a file without keys; Validate turns the empty key into
    // a message.
    if (pCourses == nullptr || iCourse < 0 || iCourse >= pCourses->StringCount())
        return QLXString();
    return pCourses->String(iCourse);
}

void DlgStudentFile::ClickRead(const QLXString& tPath)
{
    try {
        if (tPath.size() >= static_cast<size_t>(FileChars))
            throw new QLXFatalError(TEXT("DlgFileBrowse::ClickRead()"), TEXT("File Name Overflow: %u, %s"),
                                    static_cast<unsigned>(FileChars + 1), tPath.c_str());
        QLXStrCopy(tFile, QLXCount(tFile), tPath.c_str());
        std::set<QLXString> sRead;
        {
            // The inner block ends the file object before the status is closed and the dialog
            // refreshed, so the keys are copied out of it. A file that fails Validate is not run,
            // and its name is cleared from the field.
            StudentFileProgress file(tFile, nullptr, nullptr, TEXT(""));
            if (file.Validate())
                file.Run();
            else
                tFile[0] = 0;
            sRead = file.Keys();
        }
        // Replaced only after the reading went through: an exception above leaves the earlier keys
        // in place.
        sKeys = sRead;
        QLXStatusDone();
        for (QLXDlgItem* p : Items())
            if (auto* pField = dynamic_cast<QLXDlgString*>(p))
                pField->ValueSet(false);
        if (pCourses == nullptr)
            return;
        pCourses->StringsClear();
        iCourse = sKeys.empty() ? -1 : 0;
        for (const QLXString& k : sKeys)
            pCourses->StringAdd(k.c_str());
        // the first key that begins with the open course's id, else the first
        for (int i = 0; !tCourseId.empty() && i < static_cast<int>(sKeys.size()); i++)
            if (_tcsnicmp(pCourses->String(i).c_str(), tCourseId.c_str(), tCourseId.size()) == 0) {
                // With the id c10 and keys beginning C09, C10 and C101, in that order, the loop
                // stops at 1. Only the beginning is compared, so C101 would match too if it came
                // first.
                iCourse = i;
                break;
            }
        pCourses->ValueSet(false);
    } catch (QLXFatalError* e) {
        QLXStatusDone();
        pQLXApp->Error(TEXT("Error Reading Text File: %s, %s"), tPath.c_str(), e->Message());
        QLXErrorLogQuiet(e);
    } catch (QLXError* e) {
        QLXStatusDone();
        pQLXApp->Error(TEXT("Error Reading Text File: %s"), tPath.c_str());
        QLXErrorLogQuiet(e);
    }
}

// Returns false for a student whose id the course already has, before a record id is taken, so
// duplicates in the file use up no numbers.
bool isdStudentAdd(const StudentFileEntry& rEntry)
{
    LUMTRAKCourse* pCourse = pGenerating;
    if (pCourse == nullptr)
        throw new QLXFatalError(TEXT("isdStudentAdd()"), TEXT("pCourse==NULL"));
    // The length is bounded by the array, so text that fills it without a terminating zero is
    // still read correctly.
    const std::wstring tId(rEntry.tId, wcsnlen(rEntry.tId, QLXCount(rEntry.tId)));
    if (pCourse->FindStudent(tId.c_str()) != nullptr)
        return false;
    const std::wstring tName(rEntry.tName, wcsnlen(rEntry.tName, QLXCount(rEntry.tName)));
    LUMTRAKStudent::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tName.Set(tName);
    d.tId.Set(tId);
    d.dtEntry = rEntry.dtEntry.Value();
    d.dtExit = rEntry.dtExit.Value();
    d.dtLastImported = QLXDate::Today().Value();
    // The student takes the current number and the header moves on: at 7 the student gets 7 and
    // the next one 8.
    d.uRecordId = pCourse->hdr.Course.uNextRecordId++;
    auto pStudent = std::make_unique<LUMTRAKStudent>(*pCourse, d, nullptr, 0);
    pStudent->AssessInit(*pCourse);
    pCourse->Add(pStudent.get());
    // Given up only after Add returned: if AssessInit or Add throws, the pointer still deletes the
    // student.
    pStudent.release();
    return true;
}

void isdGenerateCourseFiles(const TCHAR* pFolder, LUMNavTreeView* pTree, LUMNavCourseList* pList,
                            const TCHAR* pSiteName)
{
    static const TCHAR kLocation[] = TEXT("isd:isdGenerateCourseFiles()");
    DlgStudentFile dialog(TEXT("Generate Course Files"), DlgStudentFile::Form::Generate);
    if (dialog.Run() != 1)
        return;
    {
        // Checked in a block of its own, so that this object is gone before the same file is read
        // again for each course.
        StudentFile2 check(dialog.tFile, nullptr, nullptr, TEXT(""));
        if (!check.Validate())
            return;
    }
    QLXStatusNest(true);
    struct StatusClose {
        ~StatusClose()
        {
            // Runs on every way out, exceptions included, so that pGenerating does not keep
            // pointing at a course that has been deleted.
            pGenerating = nullptr;
            QLXStatusNest(false);
            QLXStatusDone();
        }
    } statusClose;
    QLXStatusTitle(TEXT("Generate Course Files ..."));
    std::set<QLXString> sDone;
    for (const QLXString& tKey : dialog.Keys()) {
        QLXString tNumber;
        QLXString tName;
        StudentFileCourseKeySplit(tKey, tNumber, tName);
        // Two keys can share a number and differ in name; the first one names the course and the
        // others are skipped, as both would lead to the same file.
        if (!sDone.insert(tNumber).second)
            continue;
        QLXStatus(TEXT("%s"), tName.c_str());
        // a key split from a typed name may carry what the reader refused
        if (!StudentFile2::IsLegalCourseNumber(tNumber))
            throw new QLXFatalError(kLocation, TEXT("Illegal Course Number: %s"), tNumber.c_str());
        auto pHeader = std::make_unique<LUMTRAKHeader::Data>();
        auto pHeading = std::make_unique<LUMTRAKHeader::Heading>();
        std::memset(pHeader.get(), 0, sizeof(LUMTRAKHeader::Data));
        std::memset(pHeading.get(), 0, sizeof(LUMTRAKHeader::Heading));
        pHeader->Course.tName.Set(QLXStringToW(tName).c_str(), 47);
        pHeader->Course.tId.Set(QLXStringToW(tNumber).c_str(), 31);
        pHeader->Course.tHostSchool.Set(QLXStringToW(pSiteName != nullptr ? pSiteName : TEXT("")).c_str(), 47);
        const QLXString tPath = QLXWinFile::PathSplice(pFolder, tNumber.c_str()) + TEXT(".lum");
        // The open course is held and saved by this program: a course
        // generated over it would be lost at its next save.
        if (const LUMTRAKCourse* pOpen = LUMNavCourse::CurrentCourse(false);
            pOpen != nullptr && ::lstrcmpi(pOpen->PathName().c_str(), tPath.c_str()) == 0) {
            pQLXApp->Error(TEXT("Course In Use: %s"), tPath.c_str());
            continue;
        }
        // Prune comes before delete also when an exception ends the round.
        auto fRelease = [](LUMTRAKCourse* p) {
            p->Prune();
            delete p;
        };
        std::unique_ptr<LUMTRAKCourse, decltype(fRelease)> pCourse(
            new LUMTRAKCourse(tPath.c_str(), pHeader.get(), pHeading.get()), fRelease);
        if (pLUMTRAKConfiguration != nullptr) {
            // With iNextCourseId at 12 the course gets 12 and 13 is written at once, so a later
            // failure in this round cannot hand 12 out again.
            pCourse->hdr.Course.uRecordId = static_cast<uint32_t>(pLUMTRAKConfiguration->iNextCourseId);
            pLUMTRAKConfiguration->iNextCourseId++;
            pLUMTRAKConfiguration->Write();
        }
        // The first save puts the course on disk before Load; the second, after the reading,
        // stores the students.
        SaveGuarded(*pCourse, kLocation);
        pCourse->ShowProgressSet(true);
        pCourse->Load(true, true);
        pGenerating = pCourse.get();
        StudentFileProgress students(dialog.tFile, nullptr, &isdStudentAdd, tNumber.c_str());
        students.Run();
        pGenerating = nullptr;
        SaveGuarded(*pCourse, kLocation);
        pCourse->StreamDestroy();
        pCourse->Prune();
        if (pList != nullptr) {
            // An existing node keeps its own course object, which loads again, and the one built
            // here is deleted at the end of the round. A new node gets the pointer by release, so
            // fRelease must not run on it.
            if (LUMNavCourse* pOld = NodeOf(*pList, tPath)) {
                // generated again: the node shows the new header
                pOld->Course()->Load(false, true);
                if (pTree != nullptr)
                    pTree->ItemUpdate(pOld);
            } else {
                pList->Add(new LUMNavCourse(pTree, pList, pCourse.release()));
            }
        }
        QLXApp::ExecMessageAvail(0);
    }
}

bool isdLoadStudent(StudentFileCallback fRecord, const wchar_t* pCourseId)
{
    const QLXString tId = pCourseId != nullptr ? QLXStringFromW(pCourseId) : QLXString();
    DlgStudentFile dialog(TEXT("Import ISD Student File"), DlgStudentFile::Form::Import, tId.c_str());
    if (dialog.Run() != 1)
        return false;
    const QLXString tPath = dialog.File();
    StudentFileProgress::LogErrSet(true);
    QLXLogErrTitle(TEXT("LUMTRAK Import Student Progress ..."));
    // Errors of these two types stop here, so the log and status calls below still run. The result
    // true therefore means that the dialog was confirmed, not that the import succeeded.
    try {
        StudentFileProgress file(tPath.c_str(), nullptr, fRecord, dialog.SelectedKey().c_str());
        file.Run();
    } catch (QLXFatalError* e) {
        pQLXApp->Error(TEXT("Error Importing From Text File: %s, %s"), tPath.c_str(), e->Message());
        QLXErrorLogQuiet(e);
    } catch (QLXError* e) {
        QLXErrorLogQuiet(e);
    }
    QLXLogErrDone();
    StudentFileProgress::LogErrSet(false);
    QLXStatusDone();
    return true;
}

void menuGenerateCourseFiles(QLXMenuItem*)
{
    LUMNavCourseList* pList = DlgMainSelection() != nullptr ? DlgMainSelection()->CurrentCourseList(true) : nullptr;
    if (pList == nullptr)
        throw new QLXFatalError(TEXT("menuGenerateCourseFiles()"), TEXT("pLUMNavCourseList==NULL"));
    // the host school every generated course gets: the setting, leading blanks removed
    TCHAR aSite[256] = {};
    if (pLUMTRAKConfiguration != nullptr)
        QLXStrCopy(aSite, QLXCount(aSite), pLUMTRAKConfiguration->tDefaultHostSchool);
    const TCHAR* pSite = aSite;
    // A setting of two blanks and "North" is passed from its N on; one of blanks alone becomes an
    // empty name.
    while (*pSite == TEXT(' '))
        pSite++;
    // pSite points into aSite, so the buffer may be cleared only after the call has ended, by
    // return or by exception.
    try {
        isdGenerateCourseFiles(pList->Path().c_str(), pList->TreeView(), pList, pSite);
    } catch (...) {
        ::SecureZeroMemory(aSite, sizeof(aSite));
        throw;
    }
    ::SecureZeroMemory(aSite, sizeof(aSite));
}
