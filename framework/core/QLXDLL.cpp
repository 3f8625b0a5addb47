#include "framework/core/QLXDLL.h"

// Placeholder until library binding lands.
void QLXDLLSearchPathHarden() noexcept {}
