// What the course model asks of the database plug-in host.
#pragma once

// The authorisation id reported by the configured database plug-in, kept in
// one program-wide text valid until the next call; the empty text when no
// plug-in is configured.  Never fails.
const wchar_t* lumtrak7AuthId() noexcept;
