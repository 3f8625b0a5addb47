#include "shell/services/StringPair.h"

StringPair::~StringPair() = default;

// The two flags stay as the builder's stack left them.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
CrossWalkCounts::CrossWalkCounts() noexcept {}

CrossWalkCounts::~CrossWalkCounts() = default;
