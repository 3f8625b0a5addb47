// The teacher edition's demonstration courses: copied from the program's
// "Data" folder into the course folder at every launch, so a course the user
// deleted comes back the next time.
#include "shell/services/LUMTRAKDemoCourses.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"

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
            QLXWinFile::FileCopy(tDestination.c_str(), tSource.c_str());
            ++iCopied;
        } catch (QLXError* pError) {
            // Not counted and not shown: the course is offered again at the
            // next launch.  The log keeps why.
            QLXErrorLogQuiet(pError);
        }
    }
    if (iCopied > 0 && pQLXApp != nullptr)
        pQLXApp->Info(TEXT("%d Demo Course(s) Installed"), iCopied);
    return iCopied;
}

void lumtrakInstallDemoCourses()
{
    const QLXString tCourseFolder = lumtrakPathToFiles();
    lumtrakInstallDemoCoursesInto(QLXApp::Directory(), tCourseFolder);
}
