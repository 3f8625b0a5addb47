/*
 * Holds the destructors and the default constructor of the shared types.
 */
#include "shell/services/StringPair.h"

StringPair::~StringPair() = default;

CrossWalkCounts::CrossWalkCounts() noexcept = default;

CrossWalkCounts::~CrossWalkCounts() = default;
