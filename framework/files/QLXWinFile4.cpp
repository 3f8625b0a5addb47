/*
 * Out-of-line support for the dictionary coder: raising its errors, and owning the raw tables that
 * the template's Reset has allocated and then fills.
 */
#include "framework/files/QLXWinFile4.h"

#include <cstdarg>
#include <cstdlib>

#include "framework/core/QLXError.h"

namespace {

// QLXFatalError formats from "..." only; this hands our arguments on.
class QLXWinFileError : public QLXFatalError {
public:
    QLXWinFileError(const TCHAR* pLocation, const TCHAR* pFormat, va_list args) noexcept
        : QLXFatalError(EmptyTag{})
    {
        // The base was built through its empty tag, so this call supplies the location and text.
        Init(pLocation, pFormat, args);
    }
};

} // namespace

void QLXWinFileThrow(const TCHAR* pLocation, const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    // The error must be built before va_end, as args is not valid after it.
    QLXFatalError* pError = new QLXWinFileError(pLocation, pFormat, args);
    va_end(args);
    throw pError;
}

// free ignores null, so a set left incomplete by a failed Allocate is released too.
QLXWinFile4Tables::~QLXWinFile4Tables()
{
    std::free(pSlot);
    std::free(pRoot);
    std::free(pByte);
    std::free(pParent);
    std::free(pStack);
    std::free(pLength);
    std::free(pIo);
}

// Blocks already held are kept with their old contents, so repeated resets don't leak; Reset
// clears pSlot and pRoot itself.
void QLXWinFile4Tables::Allocate()
{
    if (pStack == nullptr)
        pStack = static_cast<std::uint8_t*>(std::malloc(StackSize));
    if (pStack == nullptr)
        QLXWinFileThrow(TEXT("QLXWinFile4::Reset()"), TEXT("Unable to allocate input buffer"));
    if (pByte == nullptr)
        pByte = static_cast<std::uint8_t*>(std::malloc(Limit));
    if (pParent == nullptr)
        pParent = static_cast<std::uint16_t*>(std::malloc(Limit * sizeof(std::uint16_t)));
    if (pLength == nullptr)
        pLength = static_cast<std::uint16_t*>(std::malloc(Limit * sizeof(std::uint16_t)));
    // At most 4094 of the 16384 slots fill up, so WriteByte's probing always meets an empty one
    // and ends.
    if (pSlot == nullptr)
        pSlot = static_cast<std::uint32_t*>(std::malloc(Slots * sizeof(*pSlot)));
    if (pRoot == nullptr)
        pRoot = static_cast<std::uint16_t*>(std::malloc(256 * sizeof(*pRoot)));
    // WriteBits adds at most 4 bytes per call and flushes above 4088, so the fill peaks at 4092 of
    // 4096.
    if (pIo == nullptr)
        pIo = static_cast<std::uint8_t*>(std::malloc(IoBytes));
    if (pByte == nullptr || pParent == nullptr || pLength == nullptr || pSlot == nullptr || pRoot == nullptr ||
        pIo == nullptr)
        QLXWinFileThrow(TEXT("QLXWinFile4::Reset()"), TEXT("Unable to allocate dictionary"));
}
