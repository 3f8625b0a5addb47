#include "shell/services/LUMTRAKCourseProgress2.h"

#include "framework/ui/QLXProgress.h"

LUMTRAKCourseProgress2::LUMTRAKCourseProgress2(const TCHAR* pPath) : LUMTRAKCourse(pPath) {}

LUMTRAKCourseProgress2::~LUMTRAKCourseProgress2() = default;

void LUMTRAKCourseProgress2::LoadProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args)
{
    if (!ShowProgress())
        return;
    // The bar counts in int: a file beyond 2 GiB is counted in coarser steps.
    const uint64_t uScale = uTotal > 0x7FFFFFFF ? (uTotal >> 31) + 1 : 1;
    QLXProgress2VA(1, static_cast<int>(uPosition / uScale), static_cast<int>(uTotal / uScale), pFormat, args);
}
