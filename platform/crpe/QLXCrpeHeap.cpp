// The engine's own allocations.  Several reports are laid out and written at
// once, each with a few threads deflating its pages, beside the program that
// fills the next report's rows: on the one heap of the C library every
// allocation of all of them waits on one lock, which under some systems
// costs more than the work.  Here each thread allocates from one of a few
// heaps of the engine, picked by its thread id, so threads seldom share
// one.  A block remembers its heap, so any thread may free it.  The heaps
// live as long as the process: what a report freed serves the next one.
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr unsigned kHeaps = 16;
HANDLE gHeaps[kHeaps] = {};

// In front of every block: its heap, and room that keeps the block as
// aligned as the heap's own (16 bytes).
struct alignas(16) Header {
    HANDLE hHeap;
};
static_assert(sizeof(Header) == 16, "a block's header keeps its alignment");

HANDLE HeapOfThread() noexcept
{
    // Thread ids are multiples of four.
    const unsigned i = (::GetCurrentThreadId() >> 2) % kHeaps;
    HANDLE h = gHeaps[i];
    if (h != nullptr)
        return h;
    HANDLE hNew = ::HeapCreate(0, 0, 0);
    if (hNew == nullptr)
        return ::GetProcessHeap();
    // Two threads may race for one slot: the first heap stays, the other goes.
    HANDLE hOld = ::InterlockedCompareExchangePointer(&gHeaps[i], hNew, nullptr);
    if (hOld != nullptr) {
        ::HeapDestroy(hNew);
        return hOld;
    }
    return hNew;
}

void* Allocate(std::size_t n) noexcept
{
    if (n > static_cast<std::size_t>(-1) - sizeof(Header))
        return nullptr;
    HANDLE h = HeapOfThread();
    auto* p = static_cast<Header*>(::HeapAlloc(h, 0, n + sizeof(Header)));
    if (p == nullptr)
        return nullptr;
    p->hHeap = h;
    return p + 1;
}

void Free(void* p) noexcept
{
    if (p == nullptr)
        return;
    Header* pHeader = static_cast<Header*>(p) - 1;
    ::HeapFree(pHeader->hHeap, 0, pHeader);
}

void* AllocateOrThrow(std::size_t n)
{
    for (;;) {
        if (void* p = Allocate(n))
            return p;
        std::new_handler f = std::get_new_handler();
        if (f == nullptr)
            throw std::bad_alloc();
        f();
    }
}

} // namespace

void* operator new(std::size_t n)
{
    return AllocateOrThrow(n);
}

void* operator new[](std::size_t n)
{
    return AllocateOrThrow(n);
}

void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return AllocateOrThrow(n);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return AllocateOrThrow(n);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept
{
    Free(p);
}

void operator delete[](void* p) noexcept
{
    Free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    Free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    Free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
