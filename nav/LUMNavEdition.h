// Which tree the program builds: the data-warehouse edition's years and
// instructors, or the teacher edition's one course list.
#pragma once

#include "framework/core/QLXString.h"

// The program's edition (lumtrakDataWarehouse) unless a test chose one.
bool LUMNavWarehouse() noexcept;
// For tests: 1 the data-warehouse edition, 0 the teacher edition, -1 the program's.
void LUMNavWarehouseSet(int iEdition) noexcept;
// "LUMTRAK-DW: " or "LUMTRAK: ".
const TCHAR* LUMNavTitlePrefix() noexcept;
// The title without an open course: "Data Warehouse" or
// "Learner Unit Mastery Tracking Record".
const TCHAR* LUMNavTitleNone() noexcept;
