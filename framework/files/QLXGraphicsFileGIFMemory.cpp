#include "framework/files/QLXGraphicsFileGIFMemory.h"

QLXGraphicsFileGIFMemory::QLXGraphicsFileGIFMemory(const wchar_t* pName, const void* pData, size_t iLength,
                                                   const wchar_t* pOutputName, HDC hDC)
    : QLXGraphicsFileGIF(pName),
      pInput(std::make_unique<QLXGraphicsFileMemory>(pName, pData, iLength)),
      pOutput(std::make_unique<QLXGraphicsFileBM>(pOutputName, hDC))
{
}

// The output goes first, then the input, then the reader itself.
QLXGraphicsFileGIFMemory::~QLXGraphicsFileGIFMemory()
{
    pOutput.reset();
    pInput.reset();
}
