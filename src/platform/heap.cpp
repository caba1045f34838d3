#include "platform/heap.hpp"

#include <cstdlib>

namespace tevu {

namespace {

// Tells the optimiser that the block escapes to code it cannot see, so an
// allocation/release pair that nothing reads is still carried out (even with
// link-time optimisation inlining these functions into the kernels).
inline void escape(void* block)
{
    asm volatile("" : : "r"(block) : "memory");
}

}  // namespace

void* heapAlloc(std::uint32_t count, std::uint32_t size)
{
    void* block = std::calloc(count, size);
    escape(block);
    return block;
}

void heapRelease(void* block)
{
    escape(block);
    std::free(block);
}

}  // namespace tevu
