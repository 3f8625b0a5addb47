// What the settings ask of the database and extension plug-in hosts.  No
// plug-in is loaded yet, so each is an empty operation.
#pragma once

class LUMTRAKConfiguration;

void lumtrak7Change() noexcept;
void lumtrakxChange() noexcept;
void lumtrak7Write(LUMTRAKConfiguration& rSettings) noexcept;
void lumtrakxWrite(LUMTRAKConfiguration& rSettings) noexcept;
