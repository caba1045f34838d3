// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernels/alloc.hpp"

#include "platform/heap.hpp"

namespace tevu {

// The slot matters here only through its element size, which allocKernel looks up once and passes
// to every allocCycle.
void allocCycle(std::uint32_t elementSize)
{
    // Ends after 8192: the next doubling gives 16384, above the limit of 9999.
    for (std::uint32_t count = 1; count <= allocCountLimit; count *= 2) {
        heapRelease(heapAlloc(count, elementSize));
    }
}

void allocKernel(Slot slot)
{
    const std::uint32_t elementSize = slotSize(slot);
    for (std::uint32_t cycle = 0; cycle < allocCycles; ++cycle) {
        allocCycle(elementSize);
    }
}

}  // namespace tevu
