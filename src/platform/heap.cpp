// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "platform/heap.hpp"

#include <cstdlib>

#include "platform/barriers.hpp"

namespace tevu {

void* heapAlloc(std::uint32_t count, std::uint32_t size)
{
    // The block escapes, so the pair is carried out even where nothing reads
    // the block and link-time optimisation inlines these functions into the
    // kernels.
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
