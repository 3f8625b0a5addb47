// The teacher edition's demonstration courses: copied from the program's
// "Data" folder into the course folder at every launch, so a course the user
// deleted comes back the next time.
#include "shell/services/LUMTRAKDemoCourses.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"

namespace {

// The course under a key of its own from the installation, as a new course
// gets one: the handheld pairs courses by key.  A file that does not load as
// a course is copied as it is (the log says why).
void InstallCourse(const QLXString& tDestination, const QLXString& tSource)
{
    if (pLUMTRAKConfiguration != nullptr) {
        LUMTRAKCourse course(tSource.c_str());
        course.ShowProgressSet(false);
        struct Pruned {
            LUMTRAKCourse& r;
            ~Pruned() { r.Prune(); }
        } pruned{course};
        bool bLoaded = false;
        try {
            course.Load(true, true);
            bLoaded = true;
        } catch (QLXError* pError) {
            QLXErrorLogQuiet(pError);
        }
        if (bLoaded) {
            course.hdr.Course.uRecordId = static_cast<uint32_t>(pLUMTRAKConfiguration->iNextCourseId);
            pLUMTRAKConfiguration->iNextCourseId++;
            course.SaveAs(tDestination.c_str());
            return;
        }
    }
    QLXWinFile::FileCopy(tDestination.c_str(), tSource.c_str());
}

} // namespace

const TCHAR* const kLUMTRAKDemoCourses[kLUMTRAKDemoCourseCount] = {TEXT("07110.lum"), TEXT("26789.lum"),
                                                                    TEXT("62312.lum"), TEXT("12.lum")};

int lumtrakInstallDemoCoursesInto(const QLXString& tProgramFolder, const QLXString& tCourseFolder)
{
    const QLXString tData = QLXWinFile::PathSplice(tProgramFolder, TEXT("Data"));
    int iCopied = 0;
    for (const TCHAR* pName : kLUMTRAKDemoCourses) {
        const QLXString tSource = QLXWinFile::PathSplice(tData, pName);
        const QLXString tDestination = QLXWinFile::PathSplice(tCourseFolder, pName);
        if (!QLXWinFile::Exists(tSource.c_str()) || QLXWinFile::Exists(tDestination.c_str()))
            continue;
        try {
            InstallCourse(tDestination, tSource);
            ++iCopied;
        } catch (QLXError* pError) {
            // Not counted and not shown: the course is offered again at the
            // next launch.  The log keeps why.
            QLXErrorLogQuiet(pError);
        }
    }
    if (iCopied > 0 && pLUMTRAKConfiguration != nullptr)
        pLUMTRAKConfiguration->Write();
    if (iCopied > 0 && pQLXApp != nullptr)
        pQLXApp->Info(TEXT("%d Demo Course(s) Installed"), iCopied);
    return iCopied;
}

void lumtrakInstallDemoCourses()
{
    const QLXString tCourseFolder = lumtrakPathToFiles();
    lumtrakInstallDemoCoursesInto(QLXApp::Directory(), tCourseFolder);
}
