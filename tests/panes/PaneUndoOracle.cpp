/*
 * Compares whole saved files to judge a change, its undo and its redo. Check drives the three
 * callbacks and calls Saved after each step; Saved goes through CourseSaved, which really writes
 * the course to its own path, so a check leaves the redone state on disk.
 */
#include "tests/panes/PaneUndoOracle.h"

#include <gtest/gtest.h>

#include "model/LUMTRAKCourse.h"
#include "tests/support/QLXTestSupport.h"

namespace paneundo {

std::string CourseSaved(LUMTRAKCourse& rCourse)
{
    // The held-open file is closed before the save and the read, and StreamCreate then opens the
    // course's stream again.
    rCourse.CloseFileHeldOpen();
    rCourse.Save();
    std::string s = QLXTestReadFile(rCourse.PathName());
    rCourse.StreamCreate();
    return s;
}

UndoOracle::UndoOracle(LUMTRAKCourse& r, bool bIgnoreNextRecordId)
    : rCourse(r), bIgnoreNextId(bIgnoreNextRecordId), uNextId(r.hdr.Course.uNextRecordId)
{
}

std::string UndoOracle::Saved() const
{
    if (!bIgnoreNextId)
        return CourseSaved(rCourse);
    // The file is not plain bytes: the counter is saved at the value it had
    // when the oracle was made, then put back.
    uint32_t& rNext = rCourse.hdr.Course.uNextRecordId;
    const uint32_t uNow = rNext;
    // If the counter was 40 at construction and is 41 now, the file is written with 40 and the
    // course goes on with 41.
    rNext = uNextId;
    std::string s;
    try {
        s = CourseSaved(rCourse);
    } catch (...) {
        // A failed save must not leave the open course with the old counter.
        rNext = uNow;
        throw;
    }
    rNext = uNow;
    return s;
}

void UndoOracle::Check(const std::function<void()>& fChange, const std::function<void()>& fUndo,
                       const std::function<void()>& fRedo)
{
    sBefore = Saved();
    fChange();
    // Kept as the reference for the redo, which must reproduce these bytes.
    sChanged = Saved();
    EXPECT_NE(sChanged, sBefore) << "the change changed nothing in the file";
    fUndo();
    EXPECT_EQ(Saved(), sBefore) << "the undo did not give the file back";
    (fRedo ? fRedo : fChange)();
    EXPECT_EQ(Saved(), sChanged) << "the change made again gave another file";
}

} // namespace paneundo
