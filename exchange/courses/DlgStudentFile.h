// Choosing a student-information file: "File: " with "Browse ..." and, for
// the student import, the course of the file whose students come in.  The
// two commands over such a file: generating a year's course files and
// importing one course's students into the open course.
#pragma once

#include <set>

#include "exchange/courses/LUMStudentFile.h"
#include "framework/ui/QLXDlg.h"

class LUMNavCourseList;
class LUMNavTreeView;
class QLXDlgComboBox;
class QLXMenuItem;

class DlgStudentFile : public QLXDlg {
public:
    static constexpr int FileChars = 260;
    enum class Form { Generate, Import };

    // pCourseId: the open course's id, whose key the course list preselects.
    DlgStudentFile(const TCHAR* pTitle, Form eFormIn, const TCHAR* pCourseId = nullptr);
    void Init() override;
    // Centres the dialog; the import form reads the settings' student file
    // when it exists.
    void InitFields() override;
    // The import form needs a course.
    bool Validate(bool bShow) override;
    // Reads the file: its course keys fill the course list.
    void ClickRead(const QLXString& tPath);

    QLXString File() const { return tFile; }
    const std::set<QLXString>& Keys() const noexcept { return sKeys; }
    // The chosen course key; empty when none.
    QLXString SelectedKey() const;

    TCHAR tFile[FileChars + 1] = {};

private:
    Form eForm;
    QLXString tCourseId;
    std::set<QLXString> sKeys;
    int iCourse = -1;
    QLXDlgComboBox* pCourses = nullptr;
};

// "Generate Course Files": one course file per course number of the chosen
// file in tFolder, each with its students, added to the course list.
void isdGenerateCourseFiles(const TCHAR* pFolder, LUMNavTreeView* pTree, LUMNavCourseList* pList,
                            const TCHAR* pSiteName);
// "Import ISD Student File": every student of the chosen course goes to
// fRecord; true when the dialog was confirmed.
bool isdLoadStudent(StudentFileCallback fRecord, const wchar_t* pCourseId);
// Adds a student of the file to the course being generated, once per id.
bool isdStudentAdd(const StudentFileEntry& rEntry);
// File > Generate > "&Course Files": the current course list.
void menuGenerateCourseFiles(QLXMenuItem* pItem);
