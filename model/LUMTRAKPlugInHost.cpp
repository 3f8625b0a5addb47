#include "model/LUMTRAKPlugInHost.h"

void lumtrak7Change() noexcept
{
}

void lumtrakxChange() noexcept
{
}

// No database plug-in is loaded whose description could match the setting.
void lumtrak7Write(LUMTRAKConfiguration&) noexcept
{
}

void lumtrakxWrite(LUMTRAKConfiguration&) noexcept
{
}
