// Places a dialog over the middle of the main window.
#pragma once

#include <windows.h>

// left = main.left + (main width - dialog width) / 2, top likewise; nothing
// without a main window.
void DlgCentreOnMainWindow(HWND hDialog);
// The arithmetic, for one axis.
constexpr int DlgCentreOffset(int iMainStart, int iMainSize, int iDialogSize) noexcept
{
    return iMainStart + (iMainSize - iDialogSize) / 2;
}
