// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "kernels/test_array.hpp"

#include <cstdio>

#include "kernels/slots.hpp"
#include "platform/heap.hpp"
#include "platform/output.hpp"

namespace tevu {

// Takes each kernel's array from the platform heap and gives it back there; a null result ends the
// run through failRun, so runRows uses the pointer without a check.
void* acquireTestArray(std::uint32_t elementSize)
{
    void* array = heapAlloc(testArrayLength, elementSize);
    if (array == nullptr) {
        char message[128];
        // The byte count is multiplied in 64 bits: 500000 elements of 12 bytes give 6000000.
        std::snprintf(message, sizeof message,
                      "cannot allocate a test array of %u elements of %u bytes (%llu bytes)",
                      static_cast<unsigned>(testArrayLength), static_cast<unsigned>(elementSize),
                      static_cast<unsigned long long>(testArrayLength) * elementSize);
        failRun(message);
    }
    return array;
}

void releaseTestArray(void* array) { heapRelease(array); }

}  // namespace tevu
