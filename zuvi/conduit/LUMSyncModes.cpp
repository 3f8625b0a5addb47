// The fast synchronisation and the two overwrite modes: not available yet;
// each ends the synchronisation with an error that says so.
#include "zuvi/conduit/LUMSync.h"

#include "framework/core/QLXError.h"

void LUMSync::SynchronizeFast()
{
    throw new QLXFatalError(TEXT("LUMSync::SynchronizeFast()"), TEXT("Fast synchronization is not available yet"));
}

void LUMSync::OverwritePC()
{
    throw new QLXFatalError(TEXT("LUMSync::OverwritePC()"), TEXT("Handheld Overwrites Desktop is not available yet"));
}

void LUMSync::OverwriteHH()
{
    throw new QLXFatalError(TEXT("LUMSync::OverwriteHH()"), TEXT("Desktop Overwrites Handheld is not available yet"));
}
