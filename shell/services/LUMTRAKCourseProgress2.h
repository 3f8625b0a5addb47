// A course whose load progress goes to the second field of the two-field
// progress window: the cross-program builders load one course after another
// while the first field counts the courses.  The window stays open after a
// load; its owner ends it (QLXProgress2Done).
#pragma once

#include "model/LUMTRAKCourse.h"

class LUMTRAKCourseProgress2 : public LUMTRAKCourse {
public:
    explicit LUMTRAKCourseProgress2(const TCHAR* pPath);
    ~LUMTRAKCourseProgress2() override;

    void LoadProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args) override;
};
