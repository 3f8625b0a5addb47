// A GIF held in memory (a program resource) decoded into a DIB section for
// one device context.
#pragma once

#include "framework/files/QLXGraphicsFile.h"

class QLXGraphicsFileGIFMemory : public QLXGraphicsFileGIF {
public:
    // The data stay the caller's; pOutputName names the bitmap in messages.
    QLXGraphicsFileGIFMemory(const wchar_t* pName, const void* pData, size_t iLength, const wchar_t* pOutputName,
                             HDC hDC);
    ~QLXGraphicsFileGIFMemory() override;

    int ReadByte(bool& bEnd) override { return pInput->ReadByte(bEnd); }
    void EmitBegin(int w, int h, int n, const RGBQUAD* p) override { pOutput->EmitBegin(w, h, n, p); }
    void EmitPixel(int i) override { pOutput->EmitPixel(i); }
    void EmitEnd() override { pOutput->EmitEnd(); }

    // The decoded bitmap (null before Parse); the caller takes it over.
    HBITMAP Handle() const noexcept { return pOutput->Handle(); }

private:
    std::unique_ptr<QLXGraphicsFileMemory> pInput;
    std::unique_ptr<QLXGraphicsFileBM> pOutput;
};
