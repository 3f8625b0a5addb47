// Undo checked against the course file: the open course is saved before a
// change, after it, after its undo (the same bytes as before) and after the
// change is made again (the same bytes as the first time).  A test that adds
// records may ignore the header's next-record-id counter, which an undo does
// not wind back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class LUMTRAKCourse;

namespace paneundo {

// The bytes of the course file as the save of the open course writes them;
// the file the course holds open is closed around the save.
std::string CourseSaved(LUMTRAKCourse& rCourse);

class UndoOracle {
public:
    explicit UndoOracle(LUMTRAKCourse& rCourse, bool bIgnoreNextRecordId = false);

    // fChange must change the file; fRedo makes the change again (fChange
    // when it is not given).  Failures are reported with the caller's trace.
    void Check(const std::function<void()>& fChange, const std::function<void()>& fUndo,
               const std::function<void()>& fRedo = nullptr);

    // The course saved now; when the counter is ignored it is saved at its
    // value when the oracle was made.
    std::string Saved() const;
    const std::string& Before() const noexcept { return sBefore; }
    const std::string& Changed() const noexcept { return sChanged; }

private:
    LUMTRAKCourse& rCourse;
    bool bIgnoreNextId;
    uint32_t uNextId;
    std::string sBefore;
    std::string sChanged;
};

} // namespace paneundo
