// What the course model asks of the database plug-in host.
#pragma once

#include <string>

// The authorisation id reported by the configured database plug-in, kept in
// one program-wide text valid until the next call; the empty text when no
// plug-in is configured.  Never fails.
const wchar_t* lumtrak7AuthId() noexcept;

// Where the id comes from: the plug-in host, while one is installed.
class LUMTRAKAuthIdSource {
public:
    virtual ~LUMTRAKAuthIdSource();
    // The active database plug-in's user id, unscrambled; empty without one.
    virtual std::wstring AuthId7() { return std::wstring(); }
};
// Installs a source (null: none) and returns the previous one; not owned.
LUMTRAKAuthIdSource* lumtrakAuthIdSourceSet(LUMTRAKAuthIdSource* pSource) noexcept;
