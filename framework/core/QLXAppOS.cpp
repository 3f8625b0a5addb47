#include "framework/core/QLXApp.h"

// Placeholder until the version table lands.
void QLXAppCheckOS() {}
