// Shared by the conduit's tests: a course folder in a settings sandbox whose
// "LUMTRAKUsers.ini" points the course files at it, courses written there
// through the model's own save, and the conduit's log without its date-time
// lines.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "platform/hotsync/QLXHandheld.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/zuvi/conduit/LUMConduitTestCourse.h"

class CourseFolder {
public:
    CourseFolder() : tFolder(world.Path(TEXT("courses")))
    {
        world.MakeFolder(tFolder);
        world.WriteText(world.Program() + TEXT("\\LUMTRAKUsers.ini"),
                        "[Default]\r\nIgnoreRegistry=true\r\nPathToFiles=" + tFolder + "\r\n");
        pSaved = pLUMTRAKConfiguration;
        pLUMTRAKConfiguration = &settings;
    }
    ~CourseFolder() { pLUMTRAKConfiguration = pSaved; }
    CourseFolder(const CourseFolder&) = delete;
    CourseFolder& operator=(const CourseFolder&) = delete;

    const std::string& Folder() const { return tFolder; }
    std::string File(const std::string& tName) const { return tFolder + "\\" + tName; }
    // Saves the course as the named file of the folder through the model.
    void Save(LUMTRAKCourse& rCourse, const std::string& tName) const
    {
        rCourse.PathSet(File(tName).c_str());
        rCourse.ShowProgressSet(false);
        rCourse.Save();
    }
    // The whole course of a file of the folder.
    LUMSyncCoursePtr Load(const std::string& tName) const
    {
        LUMSyncCoursePtr p(new LUMTRAKCourse(File(tName).c_str()));
        p->ShowProgressSet(false);
        p->Load(true, true);
        return p;
    }

private:
    LUMTRAKSettingsSandbox world;
    LUMTRAKConfiguration settings;
    LUMTRAKConfiguration* pSaved = nullptr;
    std::string tFolder;
};

// The fixture course with another Course.tId and key.
inline LUMSyncCoursePtr CourseNamed(const wchar_t* pId, uint32_t uKey, bool bDeleteFromPDA = false)
{
    LUMSyncCoursePtr p = FixtureCourse();
    p->hdr.Course.tId.Set(pId);
    p->hdr.Course.uRecordId = uKey;
    p->hdr.Course.bDeleteFromPDA = bDeleteFromPDA ? 1 : 0;
    return p;
}

// A student's stored assessment byte of the course's i-th task.
inline unsigned Assessed(const LUMTRAKCourse& rCourse, size_t iStudent, size_t iTask)
{
    return rCourse.vStudents[iStudent]->Assess(rCourse.vTasks[iTask]->Id())->ValueRaw();
}

// The lines of a log text, without the date-time lines that open and close
// each synchronisation (an empty line stays).
inline std::vector<std::string> LogLines(const std::string& s)
{
    std::vector<std::string> v;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find("\r\n", at);
        if (end == std::string::npos)
            end = s.size();
        const std::string t = s.substr(at, end - at);
        const bool bStamp = t.size() == 17 && t[2] == '/' && t[5] == '/' && t[8] == ' ' && t[11] == ':';
        if (!bStamp)
            v.push_back(t);
        at = end + 2;
    }
    return v;
}

// The record of a handheld database's category (the n-th of them).
inline qlxhh::Record* RecordOf(qlxhh::Database& rDb, short sCategory, size_t n = 0)
{
    for (qlxhh::Record& r : rDb.vRecords)
        if (r.sCategory == sCategory && n-- == 0)
            return &r;
    return nullptr;
}
