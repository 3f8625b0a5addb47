/*
 * Puts a complete file in the place of a course file by copying it to a temporary name, copying
 * the old course to a numbered backup and moving the temporary file over the course. Temporary
 * names, backup numbers and the backup list come from LUMTRAKCourse, so a replace and a save share
 * one numbering. A failed deletion of an old backup is logged, not thrown, because the new course
 * is in place by then.
 */
#include "model/LUMTRAKCourseReplace.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"

namespace {

void ReplaceDeleteQuietly(const QLXString& tPath) noexcept
{
    try {
        if (QLXWinFile::Exists(tPath.c_str()))
            QLXWinFile::Delete(tPath.c_str());
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrakCourseFileReplace()"), TEXT("Uncaught exception")));
    }
}

} // namespace

void lumtrakCourseFileReplace(const TCHAR* pCoursePath, const TCHAR* pSource,
                              const std::function<void(LUMTRAKReplaceStep)>& fStep)
{
    auto step = [&](LUMTRAKReplaceStep e) {
        if (fStep)
            fStep(e);
    };
    const QLXString tBeside = LUMTRAKCourse::TempFileName(pCoursePath);
    try {
        step(LUMTRAKReplaceStep::CopyBeside);
        QLXWinFile::FileCopy(tBeside.c_str(), pSource);
        // Without an old course file there is nothing to back up, and the copy just takes the
        // name.
        if (QLXWinFile::Exists(pCoursePath)) {
            const QLXString tBase = QLXWinFile::RemoveExtension(pCoursePath);
            const QLXString tBackup = tBase + LUMTRAKCourse::NextNumberedExtension(tBase.c_str());
            step(LUMTRAKReplaceStep::Backup);
            if (QLXWinFile::Exists(tBackup.c_str()))
                QLXWinFile::Delete(tBackup.c_str());
            QLXWinFile::FileCopy(tBackup.c_str(), pCoursePath);
        }
        step(LUMTRAKReplaceStep::Replace);
        QLXWinFile::MoveReplace(pCoursePath, tBeside.c_str());
    } catch (...) {
        ReplaceDeleteQuietly(tBeside);
        throw;
    }
    const QLXStrings vBackups = LUMTRAKCourse::BackupFiles(pCoursePath);
    for (size_t i = 0; i + LUMTRAKCourse::BackupsKept < vBackups.size(); i++)
        ReplaceDeleteQuietly(vBackups[i]);
}
