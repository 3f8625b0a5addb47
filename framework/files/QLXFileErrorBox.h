// The error box of the file layer: the application object's error box when
// there is one, else the same task-modal box through the message-box seam.
#pragma once

#include "framework/core/QLXString.h"

void QLXFileErrorBox(const TCHAR* pFormat, ...) noexcept;
