/*
 * Both title functions ask the edition test on each call, so a changed override shows in the next
 * title fetched.
 */
#include "nav/LUMNavEdition.h"

#include "shell/services/LUMTRAKGlobals.h"

namespace {
int gEdition = -1;
} // namespace

bool LUMNavWarehouse() noexcept
{
    // A nonnegative override wins: 0 gives false, 1 gives true.
    return gEdition < 0 ? lumtrakDataWarehouse : gEdition != 0;
}

void LUMNavWarehouseSet(int iEdition) noexcept
{
    gEdition = iEdition;
}

const TCHAR* LUMNavTitlePrefix() noexcept
{
    return LUMNavWarehouse() ? TEXT("LUMTRAK-DW: ") : TEXT("LUMTRAK: ");
}

const TCHAR* LUMNavTitleNone() noexcept
{
    return LUMNavWarehouse() ? TEXT("Data Warehouse") : TEXT("Learner Unit Mastery Tracking Record");
}
