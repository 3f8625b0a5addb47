/*
 * Holds the program-wide main-window pointer and its accessor, which throws a heap-allocated
 * QLXFatalError while the pointer is null.
 */
#include "nav/LUMNavMain.h"

#include "framework/core/QLXError.h"

LUMNavMainWindow::~LUMNavMainWindow() = default;

LUMNavMainWindow* pLUMNavMainWindow = nullptr;

LUMNavMainWindow& LUMNavMain()
{
    if (pLUMNavMainWindow == nullptr)
        throw new QLXFatalError(TEXT("LUMNavMain()"), TEXT("pDlgLUMTRAK==NULL"));
    return *pLUMNavMainWindow;
}
